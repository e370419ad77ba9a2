#pragma once

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

enum class Repeats : bool { No, Yes };

/// A callback, or a selector sent to a target with the timer as argument, that the main run loop
/// runs at the fire date, once or every `timeInterval` seconds, in the modes it was added to.
/// The run loop holds a scheduled timer, and the timer its target, callback and user info, until
/// it is invalidated; a one-shot timer invalidates itself after its callback.
///
/// A repeating timer that fell behind (a long callback, a loop running another mode, a clock that
/// jumped) fires once in the next turn of one of its modes, then moves its fire date to the first
/// whole interval after the current time: missed firings are dropped, never made up in a burst.
class Timer : public Object {
    PLAT_OBJECT(Timer, Object)
public:
    using Callback = std::function<void(Timer&)>;

    /// A timer that is not scheduled yet (`RunLoop::addTimer`); it first fires `interval` seconds
    /// from now. Negative and NaN intervals count as 0; a repeating timer fires at most every
    /// 0.1 ms, so a zero interval cannot hold the loop.
    static Ref<Timer> create(double interval, Repeats repeats, Callback callback);
    static Ref<Timer> create(
        double interval, Repeats repeats, Ref<Object> target, Selector selector, Ref<Object> userInfo = nullptr);
    /// Made and added to the main run loop in its default mode.
    static Ref<Timer> scheduled(double interval, Repeats repeats, Callback callback);
    static Ref<Timer> scheduled(
        double interval, Repeats repeats, Ref<Object> target, Selector selector, Ref<Object> userInfo = nullptr);

    double timeInterval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    /// Absolute date of the next firing (seconds since 2001-01-01 00:00:00 UTC). Setting it moves
    /// the next firing; a date in the past fires in the next turn. An invalid timer ignores it.
    double fireDate() const;
    void setFireDate(double date);
    /// Kept for callers that set it; firing is never deferred by it.
    double tolerance() const { return m_tolerance; }
    void setTolerance(double tolerance) { m_tolerance = tolerance; }
    const Ref<Object>& userInfo() const { return m_userInfo; }
    const Ref<Object>& target() const { return m_target; }
    Selector selector() const { return m_selector; }

    bool isValid() const { return m_valid; }
    /// Stops the timer for good: it leaves the run loop and releases its target, callback and user
    /// info. Safe inside the timer's own callback.
    void invalidate();

    std::string description() const override;

protected:
    Timer(double interval, Repeats repeats, Callback callback, Ref<Object> target, Selector selector,
        Ref<Object> userInfo);

private:
    friend class RunLoop;

    double m_interval {};
    bool m_repeats {};
    double m_tolerance {};
    Callback m_callback;
    Ref<Object> m_target;
    Selector m_selector;
    Ref<Object> m_userInfo;
    // Run-loop state. A repeating timer fires at m_anchorTime + n * m_interval (no drift from
    // adding intervals up); times are monotonic.
    double m_fireTime {};
    double m_anchorTime {};
    std::vector<std::string> m_modes;
    std::uint64_t m_sequence {};
    bool m_valid { true };
    bool m_scheduled {};
    bool m_firing {};
};

} // namespace plat
