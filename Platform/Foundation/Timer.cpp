/*
 * Makes timers, converts their monotonic firing times to calendar dates and back, and takes them
 * apart when they are invalidated. A new timer is not scheduled; the scheduled variants also hand
 * it to the main run loop, in the default mode. The firing time and the anchor of a repeating
 * series start out equal and are moved together when the date is set. Once invalidated, a timer
 * stays so, since nothing here makes it valid again.
 */
#include "Platform/Foundation/Timer.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Value.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(Timer)

namespace {

    // Keeps a zero-interval repeating timer from firing in every turn without end.
    constexpr double MinimumRepeatInterval = 0.0001;

    double sanitizedInterval(double interval, Repeats repeats)
    {
        // Negated so that NaN, which fails the comparison, also becomes 0; a repeating timer is
        // then raised to 0.0001.
        if (!(interval > 0))
            interval = 0;
        return repeats == Repeats::Yes ? std::max(interval, MinimumRepeatInterval) : interval;
    }

} // namespace

Timer::Timer(
    double interval, Repeats repeats, Callback callback, Ref<Object> target, Selector selector, Ref<Object> userInfo)
    : m_interval(sanitizedInterval(interval, repeats))
    , m_repeats(repeats == Repeats::Yes)
    , m_callback(std::move(callback))
    , m_target(std::move(target))
    , m_selector(selector)
    , m_userInfo(std::move(userInfo))
    , m_fireTime(Clock::current().monotonic() + m_interval)
    , m_anchorTime(m_fireTime)
{
}

Ref<Timer> Timer::create(double interval, Repeats repeats, Callback callback)
{
    return makeObject<Timer>(interval, repeats, std::move(callback), nullptr, Selector(), nullptr);
}

Ref<Timer> Timer::create(double interval, Repeats repeats, Ref<Object> target, Selector selector, Ref<Object> userInfo)
{
    return makeObject<Timer>(interval, repeats, Callback(), std::move(target), selector, std::move(userInfo));
}

Ref<Timer> Timer::scheduled(double interval, Repeats repeats, Callback callback)
{
    auto timer = create(interval, repeats, std::move(callback));
    RunLoop::main().addTimer(timer, { DefaultRunLoopMode });
    return timer;
}

Ref<Timer> Timer::scheduled(
    double interval, Repeats repeats, Ref<Object> target, Selector selector, Ref<Object> userInfo)
{
    auto timer = create(interval, repeats, std::move(target), selector, std::move(userInfo));
    RunLoop::main().addTimer(timer, { DefaultRunLoopMode });
    return timer;
}

double Timer::fireDate() const
{
    const Clock& clock = Clock::current();
    // With now 1000, monotonic 50 and m_fireTime 53 the date is 1003. A change to the calendar
    // clock moves this date, not the wait.
    return clock.now() + (m_fireTime - clock.monotonic());
}

void Timer::setFireDate(double date)
{
    if (!m_valid || std::isnan(date))
        return;
    const Clock& clock = Clock::current();
    m_fireTime = clock.monotonic() + (date - clock.now());
    // Later repeats count from the new date, not from the old series.
    m_anchorTime = m_fireTime;
    if (m_scheduled)
        m_sequence = RunLoop::main().nextSequence();
}

void Timer::invalidate()
{
    if (!m_valid)
        return;
    // Cleared first, so a nested call, say from a destructor run by the releases below, returns at
    // the check above.
    m_valid = false;
    // The run loop may hold the last reference; keep the timer alive until its state is dropped.
    auto keep = selfAs<Timer>();
    if (m_scheduled)
        RunLoop::main().forgetTimer(*this);
    m_callback = nullptr;
    m_target = nullptr;
    m_userInfo = nullptr;
}

std::string Timer::description() const
{
    std::string text = Object::description();
    // Drops the last character of the base text; the closing bracket is added after the timer's
    // own details.
    text.pop_back();
    text += " interval " + formatReal(m_interval) + (m_repeats ? ", repeating" : ", once")
        + (m_valid ? ", fires " + formatReal(fireDate()) : ", invalid") + ">";
    return text;
}

} // namespace plat
