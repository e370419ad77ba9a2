#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Run-loop modes. A timer, perform or observer runs only in turns of a mode it was added to;
/// `CommonRunLoopModes` stands for the three modes below and is never run itself.
inline constexpr std::string_view DefaultRunLoopMode = "DefaultRunLoopMode";
inline constexpr std::string_view ModalPanelRunLoopMode = "ModalPanelRunLoopMode";
inline constexpr std::string_view EventTrackingRunLoopMode = "EventTrackingRunLoopMode";
inline constexpr std::string_view CommonRunLoopModes = "CommonRunLoopModes";

using RunLoopModes = std::vector<std::string_view>;

/// How one `runMode` call ended.
enum class RunResult {
    Finished, ///< nothing could ever happen in the mode (no timer, no input), so it did not wait
    Stopped, ///< `stop` was called during the turn
    TimedOut, ///< the date came and nothing was handled
    Handled, ///< timers, performs or input were handled, or the loop was woken
};

/// Where window-server input enters the loop (the display layer attaches one). Each turn asks it,
/// in every mode, to move arrived input into the event queue; when the turn has nothing to do it
/// waits through the source, so input can end the wait.
class InputSource {
public:
    virtual ~InputSource() = default;
    /// Moves input that has arrived into the event queue; answers whether there was any.
    virtual bool processPendingInput() = 0;
    /// Waits on `Clock::current()` until input may have arrived or `seconds` have passed (infinity:
    /// no limit), and answers true. Answers false at once when no input can arrive (a headless
    /// display with nothing scripted); the loop then sleeps on the clock itself, or, without a
    /// limit, ends the turn as `Finished` instead of hanging.
    virtual bool waitForInput(double seconds) = 0;
};

/// A callback run in each turn of its modes just before the loop would wait. A one-shot observer
/// invalidates itself after running once. The run loop holds it until it is removed from its
/// last mode or invalidated.
class RunLoopObserver : public Object {
    PLAT_OBJECT(RunLoopObserver, Object)
public:
    using Callback = std::function<void(RunLoopObserver&)>;

    /// Lower orders run first; ordered performs share the same order numbers.
    static Ref<RunLoopObserver> create(Repeats repeats, std::int64_t order, Callback callback);

    bool repeats() const { return m_repeats; }
    std::int64_t order() const { return m_order; }
    bool isValid() const { return m_valid; }
    /// Removes the observer from the run loop and releases its callback; safe inside the callback.
    void invalidate();

protected:
    RunLoopObserver(Repeats repeats, std::int64_t order, Callback callback);

private:
    friend class RunLoop;

    bool m_repeats {};
    std::int64_t m_order {};
    Callback m_callback;
    std::vector<std::string> m_modes;
    std::uint64_t m_sequence {};
    bool m_valid { true };
    bool m_scheduled {};
    bool m_firing {};
};

/// The process's one run loop; everything runs on the main thread. A turn of a mode (`runMode`)
///   1. fires the due timers and delayed performs of that mode, earliest first;
///   2. lets the input source move arrived input into the event queue;
///   3. runs the mode's observers and ordered performs, lower order first;
///   4. when nothing was handled, waits until the mode's next timer, the date, input or `wakeUp`,
///      then fires what became due (on a virtual clock the wait advances it).
/// Work added while a step runs is left for a later step: a zero-delay perform that a timer or
/// another perform schedules runs in the next turn at the earliest. A callback may run the loop again in another mode
/// (mouse tracking inside a default-mode handler); the inner turns stack on the outer one, which continues when they
/// return. Exceptions from callbacks pass through `runMode`, leaving the loop consistent.
class RunLoop {
public:
    static RunLoop& main();
    static RunLoop& current() { return main(); }
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    /// The mode of the innermost turn running; empty outside any turn. The text lives as long as
    /// the process.
    std::string_view currentMode() const;

    /// Schedules a valid timer in the given modes, adding to those it is in already.
    void addTimer(const Ref<Timer>& timer, const RunLoopModes& modes);
    void addObserver(const Ref<RunLoopObserver>& observer, const RunLoopModes& modes);
    /// Takes the observer out of one mode; out of its last mode it leaves the loop (still valid).
    void removeObserver(const Ref<RunLoopObserver>& observer, std::string_view mode);

    /// Sends `selector` to `target` with `argument` after `delay` seconds (0, negative or NaN: the
    /// next turn) in a turn of one of the modes. Target and argument are held until the perform
    /// has run or is cancelled. An empty mode list or a null target schedules nothing.
    void performSelector(Ref<Object> target, Selector selector, Ref<Object> argument, double delay,
        const RunLoopModes& modes = { DefaultRunLoopMode });
    /// Cancels the pending delayed performs of that target (by identity), selector and argument
    /// (the same object, both null, or equal by `isEqual`).
    void cancelPreviousPerformRequests(const Object* target, Selector selector, const Object* argument);
    /// Cancels every pending delayed perform aimed at the target.
    void cancelPreviousPerformRequests(const Object* target);

    /// Sends `selector` to `target` in the observer step of the next turn of one of the modes
    /// (before the loop waits), lower order first, in the order of scheduling within one order.
    void performSelectorOrdered(
        Ref<Object> target, Selector selector, Ref<Object> argument, std::int64_t order, const RunLoopModes& modes);
    /// Cancels pending ordered performs, matched as `cancelPreviousPerformRequests` does.
    void cancelPerformSelector(const Object* target, Selector selector, const Object* argument);
    void cancelPerformSelectors(const Object* target);

    /// Runs one turn of `mode`, waiting at most until `limitDate` (absolute seconds; `DistantPast`
    /// does not wait, `DistantFuture` has no limit). Running `CommonRunLoopModes` or an empty
    /// mode is a programming error and answers Finished.
    RunResult runMode(std::string_view mode, double limitDate);
    /// Runs turns of `mode` until `condition` holds (checked before each turn), `timeout` seconds
    /// have passed, or nothing can happen any more; answers the condition's last value. At least
    /// one turn runs when the condition does not already hold.
    bool runUntil(const std::function<bool()>& condition, std::string_view mode, double timeout);
    /// Runs the default mode until `stop`, or until nothing can happen any more.
    void run();
    /// Makes the innermost `run` return after the current turn; nothing outside `run`.
    void stop();

    /// Attaches the display's input source (null detaches it).
    void setInputSource(std::shared_ptr<InputSource> source) { m_inputSource = std::move(source); }
    const std::shared_ptr<InputSource>& inputSource() const { return m_inputSource; }
    /// Ends the current wait and keeps the running turn from waiting: something changed (an event
    /// was posted) that the caller of `runMode` should look at.
    void wakeUp() { ++m_wakeCount; }

    /// Absolute date of the mode's earliest timer or delayed perform; none when there is none.
    std::optional<double> nextFireDate(std::string_view mode) const;
    /// Scheduled timers, pending performs (delayed and ordered), attached observers.
    std::size_t timerCount() const { return m_timers.size(); }
    std::size_t performCount() const { return m_delayedPerforms.size() + m_orderedPerforms.size(); }
    std::size_t observerCount() const { return m_observers.size(); }
    /// Invalidates every timer and observer and drops every perform; for test teardown, never
    /// while a turn runs.
    void reset();

private:
    struct PerformRequest;
    friend class Timer;
    friend class RunLoopObserver;
    friend class EventQueue;

    RunLoop();
    ~RunLoop();

    void forgetTimer(Timer& timer);
    void forgetObserver(RunLoopObserver& observer);
    void schedulePerform(std::vector<std::shared_ptr<PerformRequest>>& list, Ref<Object> target, Selector selector,
        Ref<Object> argument, double fireTime, std::int64_t order, const RunLoopModes& modes);
    static void cancelPerforms(std::vector<std::shared_ptr<PerformRequest>>& list, const Object* target,
        const Selector* selector, const Object* argument);
    static void firePerform(const std::shared_ptr<PerformRequest>& request);
    /// `runMode` with the limit already on the monotonic clock (infinite: none).
    RunResult runTurn(std::string_view mode, double deadline);
    /// The monotonic time at which an absolute date falls; the far dates give infinities.
    static double deadlineForDate(double limitDate);
    bool fireDueTimers(std::string_view mode);
    bool runObservers(std::string_view mode);
    bool processInput();
    void fireTimer(const Ref<Timer>& timer, double now);
    double nextFireTime(std::string_view mode) const;
    std::uint64_t nextSequence() { return ++m_sequence; }

    std::vector<Ref<Timer>> m_timers;
    std::vector<Ref<RunLoopObserver>> m_observers;
    std::vector<std::shared_ptr<PerformRequest>> m_delayedPerforms;
    std::vector<std::shared_ptr<PerformRequest>> m_orderedPerforms;
    std::vector<std::string_view> m_modeStack;
    std::shared_ptr<InputSource> m_inputSource;
    std::uint64_t m_sequence {};
    std::uint64_t m_wakeCount {};
    int m_runDepth {};
    bool m_stopRequested {};
};

} // namespace plat
