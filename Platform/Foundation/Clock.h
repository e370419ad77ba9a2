#pragma once

#include "Platform/Foundation/Value.h"

#include <memory>

namespace plat {

/// Absolute dates far enough away to mean "never" and "already": a wait until `DistantFuture` has
/// no limit, one until `DistantPast` does not block. Seconds since 2001-01-01 00:00:00 UTC.
inline constexpr double DistantFuture = 63113904000.0;
inline constexpr double DistantPast = -63114076800.0;

/// Where the process reads the time. Two readings: absolute time for dates, and a monotonic time
/// that never goes back, for timers, delays and event time stamps. Everything asks
/// `Clock::current()`, so a test installs a `VirtualClock` and nothing waits for real.
class Clock {
public:
    virtual ~Clock() = default;

    /// Absolute time: seconds since 2001-01-01 00:00:00 UTC (the epoch of `plat::Date`).
    virtual double now() const = 0;
    /// Seconds from an arbitrary origin, never going back.
    virtual double monotonic() const = 0;
    /// Blocks the caller for `seconds`; zero, negative, infinite and NaN durations return at once.
    /// A virtual clock advances instead of blocking.
    virtual void sleep(double seconds) = 0;

    Date date() const { return Date { now() }; }

    /// The installed clock; the system clock unless a test installed another.
    static Clock& current();
    /// Installs a clock; null restores the system clock. Answers the previous one.
    static std::shared_ptr<Clock> setCurrent(std::shared_ptr<Clock> clock);
    static const std::shared_ptr<Clock>& system();
};

/// A clock that moves only when told to: `advance` and `sleep` move both readings at once, so
/// absolute time is always the start date plus the monotonic reading (which starts at 0).
class VirtualClock final : public Clock {
public:
    /// 2025-01-01 00:00:00 UTC.
    static constexpr double DefaultStart = 757382400.0;

    explicit VirtualClock(double start = DefaultStart)
        : m_start(start)
    {
    }

    double now() const override { return m_start + m_monotonic; }
    double monotonic() const override { return m_monotonic; }
    void sleep(double seconds) override { advance(seconds); }

    /// Moves time forward; zero, negative, infinite and NaN amounts are ignored.
    void advance(double seconds);

private:
    double m_start {};
    double m_monotonic {};
};

/// Installs a clock for the life of the object and restores the previous one after.
class ScopedClock {
public:
    explicit ScopedClock(std::shared_ptr<Clock> clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    std::shared_ptr<Clock> m_previous;
};

/// A fresh `VirtualClock`, installed for the life of the object.
class ScopedVirtualClock {
public:
    explicit ScopedVirtualClock(double start = VirtualClock::DefaultStart);

    VirtualClock& clock() { return *m_clock; }
    VirtualClock* operator->() { return m_clock.get(); }

private:
    std::shared_ptr<VirtualClock> m_clock;
    ScopedClock m_scope;
};

} // namespace plat
