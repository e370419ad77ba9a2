/*
 * Runs the main loop one turn at a time: a turn fires due timers and delayed performs, polls the
 * input source, runs observers and ordered performs, then waits if nothing was handled. Scheduling
 * calls only add entries to the lists; `runTurn` takes them up, and `runMode`, `runUntil` and
 * `run` are built on it. Callbacks may schedule, cancel or run a nested loop, so each pass works
 * on a sorted snapshot and checks every entry again just before firing it. Flags on the entries
 * (`m_firing`, `m_valid`, `done`) carry that state between nested passes. Fire times are on the
 * monotonic clock, dates are converted at the edges.
 */
#include "Platform/Foundation/RunLoop.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ReleaseQueue.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace plat {

PLAT_DEFINE_CLASS(RunLoopObserver)

struct RunLoop::PerformRequest {
    // Target and argument are held strongly until the request runs or is cancelled; both are
    // emptied then, though a snapshot may still hold the request itself.
    Ref<Object> target;
    Selector selector;
    Ref<Object> argument;
    std::vector<std::string> modes;
    double fireTime {}; // monotonic; delayed performs only
    std::int64_t order {}; // ordered performs only
    // Breaks ties: requests with equal fire time or order run in the order they were scheduled.
    std::uint64_t sequence {};
    bool done {}; // ran or was cancelled
};

namespace {

    constexpr double Infinity = std::numeric_limits<double>::infinity();

    bool isCommonMode(std::string_view mode)
    {
        return mode == DefaultRunLoopMode || mode == ModalPanelRunLoopMode || mode == EventTrackingRunLoopMode;
    }

    // An entry matches by its own name, and the common modes entry also stands for the three modes
    // above. A timer added for the common modes thus fires while event tracking, one added for the
    // default mode does not.
    bool inMode(const std::vector<std::string>& modes, std::string_view mode)
    {
        return std::any_of(modes.begin(), modes.end(), [mode](const std::string& entry) {
            return entry == mode || (entry == CommonRunLoopModes && isCommonMode(mode));
        });
    }

    // Adds to what is there, skipping empty names and duplicates, so scheduling the same timer or
    // observer again widens its modes and never lists a mode twice.
    void addModes(std::vector<std::string>& to, const RunLoopModes& modes)
    {
        for (std::string_view mode : modes) {
            if (!mode.empty() && std::find(to.begin(), to.end(), mode) == to.end())
                to.emplace_back(mode);
        }
    }

    // Identity first, which also makes two nulls equal; a null and an object never match, and
    // `isEqual` is called only with both present.
    bool sameArgument(const Object* a, const Object* b)
    {
        return a == b || (a && b && a->isEqual(*b));
    }

    // Seconds on the monotonic clock at which an absolute date falls; the far dates mean "no limit"
    // and "do not wait" exactly, whatever the clock reads.
    double monotonicDeadline(double limitDate)
    {
        // NaN is caught here because every comparison with it is false: as a deadline it would
        // never be reached.
        if (std::isnan(limitDate) || limitDate <= DistantPast)
            return -Infinity;
        if (limitDate >= DistantFuture)
            return Infinity;
        const Clock& clock = Clock::current();
        // The distance from now carries over: with the date clock at 5000 and the monotonic clock
        // at 100, a limit of 5003 becomes 103.
        return clock.monotonic() + (limitDate - clock.now());
    }

    // Mode names live for the whole process, so `currentMode` views never dangle.
    std::string_view internMode(std::string_view mode)
    {
        // Set nodes do not move when others are added, so the returned views stay valid as the set
        // grows.
        static std::set<std::string, std::less<>> s_modes;
        auto it = s_modes.find(mode);
        if (it == s_modes.end())
            it = s_modes.emplace(mode).first;
        return *it;
    }

    // Runs the function when the scope is left, by return or by exception. The functions used here
    // capture locals by reference, so those must be declared before the guard.
    template <class F> class ScopeExit {
    public:
        explicit ScopeExit(F f)
            : m_f(std::move(f))
        {
        }
        ~ScopeExit() { m_f(); }
        ScopeExit(const ScopeExit&) = delete;
        ScopeExit& operator=(const ScopeExit&) = delete;

    private:
        F m_f;
    };

    // Removes by identity and does nothing when the item is absent. This drops the list's
    // reference, so a caller that goes on using the item must hold its own.
    template <class T> void eraseOne(std::vector<T>& list, const typename T::element_type* item)
    {
        auto it = std::find_if(list.begin(), list.end(), [item](const T& entry) { return entry.get() == item; });
        if (it != list.end())
            list.erase(it);
    }

} // namespace

// MARK: - Observer

RunLoopObserver::RunLoopObserver(Repeats repeats, std::int64_t order, Callback callback)
    : m_repeats(repeats == Repeats::Yes)
    , m_order(order)
    , m_callback(std::move(callback))
{
}

Ref<RunLoopObserver> RunLoopObserver::create(Repeats repeats, std::int64_t order, Callback callback)
{
    return makeObject<RunLoopObserver>(repeats, order, std::move(callback));
}

void RunLoopObserver::invalidate()
{
    if (!m_valid)
        return;
    m_valid = false;
    // The loop may hold the last reference, and `forgetObserver` drops it; without this one the
    // lines below could touch a destroyed object.
    auto keep = selfAs<RunLoopObserver>();
    if (m_scheduled)
        RunLoop::main().forgetObserver(*this);
    m_modes.clear();
    // Breaks reference cycles through captured objects. During a callback this member is already
    // empty, since `runObservers` moved the function out, so the running function is not
    // destroyed.
    m_callback = nullptr;
}

// MARK: - Scheduling

RunLoop::RunLoop() = default;
RunLoop::~RunLoop() = default;

RunLoop& RunLoop::main()
{
    // Never destroyed: objects released at exit may still cancel their performs.
    static RunLoop* s_main = new RunLoop;
    return *s_main;
}

std::string_view RunLoop::currentMode() const
{
    return m_modeStack.empty() ? std::string_view() : m_modeStack.back();
}

void RunLoop::addTimer(const Ref<Timer>& timer, const RunLoopModes& modes)
{
    if (!timer || !timer->m_valid)
        return;
    addModes(timer->m_modes, modes);
    // The flag keeps a timer in the list once, however often it is added. A timer left without any
    // mode is not listed at all.
    if (!timer->m_scheduled && !timer->m_modes.empty()) {
        timer->m_scheduled = true;
        timer->m_sequence = nextSequence();
        m_timers.push_back(timer);
    }
}

void RunLoop::forgetTimer(Timer& timer)
{
    eraseOne(m_timers, &timer);
    timer.m_scheduled = false;
}

void RunLoop::addObserver(const Ref<RunLoopObserver>& observer, const RunLoopModes& modes)
{
    if (!observer || !observer->m_valid)
        return;
    addModes(observer->m_modes, modes);
    if (!observer->m_scheduled && !observer->m_modes.empty()) {
        observer->m_scheduled = true;
        observer->m_sequence = nextSequence();
        m_observers.push_back(observer);
    }
}

void RunLoop::removeObserver(const Ref<RunLoopObserver>& observer, std::string_view mode)
{
    if (!observer || !observer->m_scheduled)
        return;
    auto& modes = observer->m_modes;
    modes.erase(std::remove(modes.begin(), modes.end(), mode), modes.end());
    if (modes.empty()) {
        // The parameter may refer to the list's own entry, which is about to be erased, so a
        // separate reference keeps the observer alive. It stays valid and can be added again.
        auto keep = observer;
        forgetObserver(*observer);
    }
}

void RunLoop::forgetObserver(RunLoopObserver& observer)
{
    eraseOne(m_observers, &observer);
    observer.m_scheduled = false;
}

void RunLoop::schedulePerform(std::vector<std::shared_ptr<PerformRequest>>& list, Ref<Object> target, Selector selector,
    Ref<Object> argument, double fireTime, std::int64_t order, const RunLoopModes& modes)
{
    if (!target || selector.isNull())
        return;
    auto request = std::make_shared<PerformRequest>();
    addModes(request->modes, modes);
    // A request without a mode could never run and would hold its target for good, so it is
    // dropped.
    if (request->modes.empty())
        return;
    request->target = std::move(target);
    request->selector = selector;
    request->argument = std::move(argument);
    request->fireTime = fireTime;
    request->order = order;
    request->sequence = nextSequence();
    list.push_back(std::move(request));
}

void RunLoop::performSelector(
    Ref<Object> target, Selector selector, Ref<Object> argument, double delay, const RunLoopModes& modes)
{
    // Written as a negation so that NaN becomes zero along with negative delays. Even a zero delay
    // does not call the target here: the request waits for a later pass over the timers.
    if (!(delay > 0))
        delay = 0;
    schedulePerform(m_delayedPerforms, std::move(target), selector, std::move(argument),
        Clock::current().monotonic() + delay, 0, modes);
}

void RunLoop::performSelectorOrdered(
    Ref<Object> target, Selector selector, Ref<Object> argument, std::int64_t order, const RunLoopModes& modes)
{
    schedulePerform(m_orderedPerforms, std::move(target), selector, std::move(argument), 0, order, modes);
}

// A null `selector` matches every request of the target, whatever its argument. The target is
// compared by address only and never dereferenced, so a destructor may pass its own object.
void RunLoop::cancelPerforms(std::vector<std::shared_ptr<PerformRequest>>& list, const Object* target,
    const Selector* selector, const Object* argument)
{
    if (!target)
        return;
    auto matches = [&](const std::shared_ptr<PerformRequest>& request) {
        return request->target.get() == target
            && (!selector || (request->selector == *selector && sameArgument(request->argument.get(), argument)));
    };
    // The requests to keep move to the front in their old order; the rest are moved out before the
    // erase, so that erasing releases no target.
    auto kept = std::stable_partition(list.begin(), list.end(), [&](const auto& request) { return !matches(request); });
    std::vector<std::shared_ptr<PerformRequest>> cancelled(
        std::make_move_iterator(kept), std::make_move_iterator(list.end()));
    list.erase(kept, list.end());
    // Released only now that the list is consistent: a target's destructor may cancel more.
    for (auto& request : cancelled) {
        request->done = true;
        request->target = nullptr;
        request->argument = nullptr;
    }
}

void RunLoop::cancelPreviousPerformRequests(const Object* target, Selector selector, const Object* argument)
{
    cancelPerforms(m_delayedPerforms, target, &selector, argument);
}

void RunLoop::cancelPreviousPerformRequests(const Object* target)
{
    cancelPerforms(m_delayedPerforms, target, nullptr, nullptr);
}

void RunLoop::cancelPerformSelector(const Object* target, Selector selector, const Object* argument)
{
    cancelPerforms(m_orderedPerforms, target, &selector, argument);
}

void RunLoop::cancelPerformSelectors(const Object* target)
{
    cancelPerforms(m_orderedPerforms, target, nullptr, nullptr);
}

void RunLoop::reset()
{
    // Iterates over a copy because invalidating takes entries out of the member list.
    auto timers = m_timers;
    for (auto& timer : timers)
        timer->invalidate();
    auto observers = m_observers;
    for (auto& observer : observers)
        observer->invalidate();
    // The lists are emptied before any target is released, which happens when these locals go away
    // at the end; a destructor that cancels performs then finds consistent lists.
    auto delayed = std::move(m_delayedPerforms);
    auto ordered = std::move(m_orderedPerforms);
    m_delayedPerforms.clear();
    m_orderedPerforms.clear();
    for (auto* list : { &delayed, &ordered }) {
        // A pass still under way further up the stack may hold these requests in its snapshot; the
        // flag makes it skip them.
        for (auto& request : *list)
            request->done = true;
    }
    m_stopRequested = false;
}

// MARK: - Running

double RunLoop::nextFireTime(std::string_view mode) const
{
    double earliest = Infinity;
    for (const auto& timer : m_timers) {
        // A timer whose callback is running cannot fire in a nested loop. Counting a one-shot
        // timer, whose time is already past, would keep that loop from ever waiting.
        if (!timer->m_firing && inMode(timer->m_modes, mode))
            earliest = std::min(earliest, timer->m_fireTime);
    }
    for (const auto& request : m_delayedPerforms) {
        if (inMode(request->modes, mode))
            earliest = std::min(earliest, request->fireTime);
    }
    return earliest;
}

std::optional<double> RunLoop::nextFireDate(std::string_view mode) const
{
    const double time = nextFireTime(mode);
    if (std::isinf(time))
        return std::nullopt;
    const Clock& clock = Clock::current();
    return clock.now() + (time - clock.monotonic());
}

void RunLoop::firePerform(const std::shared_ptr<PerformRequest>& request)
{
    // Marked before the call, so a nested loop or an outer snapshot cannot run it twice. The
    // locals keep target and argument alive during the call even if the target cancels its
    // requests.
    request->done = true;
    Ref<Object> target = std::move(request->target);
    Ref<Object> argument = std::move(request->argument);
    target->perform(request->selector, argument);
}

void RunLoop::fireTimer(const Ref<Timer>& timer, double now)
{
    timer->m_firing = true;
    // The next time is set before the callback runs, so a nested loop computes its wait from it
    // and a change the callback makes is not overwritten.
    if (timer->m_repeats) {
        // The first whole interval after now: a timer that fell behind skips what it missed.
        const double interval = timer->m_interval;
        const double anchor = timer->m_anchorTime;
        double next = timer->m_fireTime + interval;
        if (std::isfinite(interval)) {
            // Counting from the anchor keeps delays from adding up. With anchor 10, interval 2 and
            // now 15, n is floor(2.5) + 1 = 3 and the next time is 16; 12 and 14 are skipped. The
            // loop below covers rounding that lands at or before now. An infinite interval leaves
            // the next time infinite.
            double n = std::floor((now - anchor) / interval) + 1;
            next = anchor + n * interval;
            while (next <= now)
                next = anchor + ++n * interval;
        }
        timer->m_fireTime = next;
        timer->m_sequence = nextSequence();
    }
    // Moved out so that invalidating inside the callback cannot destroy the running function.
    Timer::Callback callback = std::move(timer->m_callback);
    Ref<Object> target = timer->m_target;
    ScopeExit done([&] {
        timer->m_firing = false;
        if (!timer->m_valid)
            return;
        // The function goes back only if the callback did not install another one; an invalidated
        // timer has returned above and its function dies with this call.
        if (!timer->m_callback)
            timer->m_callback = std::move(callback);
        if (!timer->m_repeats)
            timer->invalidate();
    });
    if (callback)
        callback(*timer);
    else if (target)
        target->perform(timer->m_selector, timer);
}

bool RunLoop::fireDueTimers(std::string_view mode)
{
    // One reading serves the whole pass. A repeating timer moves beyond it when it fires, so a
    // short interval cannot keep the pass going.
    const double now = Clock::current().monotonic();
    struct Due {
        double time;
        std::uint64_t sequence;
        Ref<Timer> timer;
        std::shared_ptr<PerformRequest> perform;
    };
    // Timers and delayed performs share one list, so they fire in a common time order. What
    // callbacks add during the pass is not in it and waits for the next one.
    std::vector<Due> due;
    for (const auto& timer : m_timers) {
        if (!timer->m_firing && timer->m_fireTime <= now && inMode(timer->m_modes, mode))
            due.push_back({ timer->m_fireTime, timer->m_sequence, timer, nullptr });
    }
    for (const auto& request : m_delayedPerforms) {
        if (request->fireTime <= now && inMode(request->modes, mode))
            due.push_back({ request->fireTime, request->sequence, nullptr, request });
    }
    std::sort(due.begin(), due.end(),
        [](const Due& a, const Due& b) { return a.time != b.time ? a.time < b.time : a.sequence < b.sequence; });

    bool handled = false;
    for (const Due& item : due) {
        // Earlier callbacks (and loops they ran) may have invalidated, cancelled or moved it.
        if (item.timer) {
            const Timer& timer = *item.timer;
            // The time is compared again because a nested loop may have fired this timer already
            // and moved it on.
            if (!timer.m_valid || !timer.m_scheduled || timer.m_firing || timer.m_fireTime > now)
                continue;
            fireTimer(item.timer, now);
        } else {
            if (item.perform->done)
                continue;
            // Taken off the list before the call, so a nested loop does not find it; the snapshot
            // keeps the request alive.
            eraseOne(m_delayedPerforms, item.perform.get());
            firePerform(item.perform);
        }
        handled = true;
    }
    return handled;
}

bool RunLoop::runObservers(std::string_view mode)
{
    struct Item {
        std::int64_t order;
        std::uint64_t sequence;
        Ref<RunLoopObserver> observer;
        std::shared_ptr<PerformRequest> perform;
    };
    std::vector<Item> items;
    for (const auto& observer : m_observers) {
        if (!observer->m_firing && inMode(observer->m_modes, mode))
            items.push_back({ observer->m_order, observer->m_sequence, observer, nullptr });
    }
    for (const auto& request : m_orderedPerforms) {
        if (inMode(request->modes, mode))
            items.push_back({ request->order, request->sequence, nullptr, request });
    }
    // Observers and ordered performs interleave: order -1 runs before 0, and equal orders run by
    // sequence.
    std::sort(items.begin(), items.end(),
        [](const Item& a, const Item& b) { return a.order != b.order ? a.order < b.order : a.sequence < b.sequence; });

    bool handled = false;
    for (const Item& item : items) {
        if (item.observer) {
            RunLoopObserver& observer = *item.observer;
            // The mode is checked again since an earlier callback may have removed the observer
            // from this mode alone.
            if (!observer.m_valid || !observer.m_scheduled || observer.m_firing || !inMode(observer.m_modes, mode))
                continue;
            observer.m_firing = true;
            RunLoopObserver::Callback callback = std::move(observer.m_callback);
            ScopeExit done([&] {
                observer.m_firing = false;
                if (!observer.m_valid)
                    return;
                if (!observer.m_callback)
                    observer.m_callback = std::move(callback);
                if (!observer.m_repeats)
                    observer.invalidate();
            });
            if (callback)
                callback(observer);
        } else {
            if (item.perform->done)
                continue;
            eraseOne(m_orderedPerforms, item.perform.get());
            firePerform(item.perform);
            // Only performs count as handled. An observer that ran leaves the turn free to wait
            // for input.
            handled = true;
        }
    }
    return handled;
}

bool RunLoop::processInput()
{
    auto source = m_inputSource;
    return source && source->processPendingInput();
}

double RunLoop::deadlineForDate(double limitDate)
{
    return monotonicDeadline(limitDate);
}

RunResult RunLoop::runMode(std::string_view mode, double limitDate)
{
    return runTurn(mode, monotonicDeadline(limitDate));
}

RunResult RunLoop::runTurn(std::string_view mode, double deadline)
{
    // The common set is a way to register, not a mode to run in. Returning `Finished` makes
    // `runUntil` give up instead of spinning.
    if (mode.empty() || mode == CommonRunLoopModes) {
        assertionFailureInFunction("RunLoop::runMode", "Platform/Foundation/RunLoop", __LINE__,
            "the loop runs in one named mode, not in the common modes set");
        return RunResult::Finished;
    }
    m_modeStack.push_back(internMode(mode));
    // Declared before the release scope, so it is undone after it: destructors run at the end of
    // the turn still see this mode as current.
    ScopeExit popMode([this] { m_modeStack.pop_back(); });
    // What the turn's timers, performs and observers hand over lives until the turn ends.
    ReleaseQueue::Scope releaseScope;
    // Read before any work, so a wake-up arriving during the first pass also keeps the turn from
    // waiting.
    const std::uint64_t wakeCount = m_wakeCount;
    const bool stopRequested = m_stopRequested;

    bool handled = fireDueTimers(mode);
    // `|=` does not short-circuit: input is polled and observers run even when a timer has fired.
    handled |= processInput();
    handled |= runObservers(mode);
    while (!handled && m_wakeCount == wakeCount) {
        const double now = Clock::current().monotonic();
        // Checked only after a full pass, so a limit in the past still polls everything once
        // without waiting.
        if (now >= deadline)
            return RunResult::TimedOut;
        const double seconds = std::min(nextFireTime(mode), deadline) - now;
        if (seconds > 0) {
            auto source = m_inputSource;
            if (!(source && source->waitForInput(seconds))) {
                // No timer, no limit and no source that waited: nothing could end the wait, so the
                // loop reports that it is finished instead of sleeping forever.
                if (std::isinf(seconds))
                    return RunResult::Finished;
                Clock::current().sleep(seconds);
            }
        }
        // Observers are left out here: they run once per turn, before the wait.
        handled = fireDueTimers(mode);
        handled |= processInput();
    }
    // Only a stop asked for during this turn counts; one still pending from earlier does not turn
    // later nested turns into `Stopped`.
    return m_stopRequested && !stopRequested ? RunResult::Stopped : RunResult::Handled;
}

bool RunLoop::runUntil(const std::function<bool()>& condition, std::string_view mode, double timeout)
{
    if (!(timeout > 0))
        timeout = 0;
    const double deadline = Clock::current().monotonic() + timeout;
    bool ranOnce = false;
    while (!condition()) {
        // At least one turn runs even with a zero timeout, so work that is already due can make
        // the condition true.
        if (ranOnce && Clock::current().monotonic() >= deadline)
            return false;
        if (runTurn(mode, deadline) == RunResult::Finished)
            return condition();
        ranOnce = true;
    }
    return true;
}

void RunLoop::run()
{
    ++m_runDepth;
    ScopeExit leave([this] { --m_runDepth; });
    for (;;) {
        const RunResult result = runMode(DefaultRunLoopMode, DistantFuture);
        // The flag is tested, not the result, so a stop that was pending before the turn also ends
        // the loop. Clearing it means one stop ends only the innermost `run`.
        if (m_stopRequested) {
            m_stopRequested = false;
            return;
        }
        if (result == RunResult::Finished)
            return;
    }
}

void RunLoop::stop()
{
    // Without a `run` to consume it the flag would linger and end the next one after its first
    // turn.
    if (m_runDepth == 0)
        return;
    m_stopRequested = true;
    wakeUp();
}

} // namespace plat
