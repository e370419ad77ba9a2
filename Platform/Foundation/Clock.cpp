/*
 * Provides the real clock and holds the one shared pointer that decides which clock the process
 * reads. `setCurrent` swaps that pointer and hands back the old clock, which `ScopedClock` keeps
 * and reinstalls when destroyed, so nested scopes must end in reverse order.
 */
#include "Platform/Foundation/Clock.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace plat {

namespace {

    class SystemClock final : public Clock {
    public:
        double now() const override
        {
            auto sinceUnix = std::chrono::system_clock::now().time_since_epoch();
            // `system_clock` counts from 1970, so the offset shifts the reading to the 2001 epoch.
            return std::chrono::duration<double>(sinceUnix).count() - Date::referenceDateOffsetFromUnix;
        }

        double monotonic() const override
        {
            return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
        }

        void sleep(double seconds) override
        {
            // Written as a negated comparison so that NaN, which compares false with everything,
            // returns too.
            if (!(seconds > 0) || std::isinf(seconds))
                return;
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        }
    };

    std::shared_ptr<Clock>& installed()
    {
        static std::shared_ptr<Clock> s_clock = Clock::system();
        return s_clock;
    }

} // namespace

const std::shared_ptr<Clock>& Clock::system()
{
    static const std::shared_ptr<Clock> s_system = std::make_shared<SystemClock>();
    return s_system;
}

Clock& Clock::current()
{
    return *installed();
}

std::shared_ptr<Clock> Clock::setCurrent(std::shared_ptr<Clock> clock)
{
    // The move leaves the slot null until the next line refills it; `current` dereferences it
    // unchecked, so null must become the system clock.
    auto previous = std::move(installed());
    installed() = clock ? std::move(clock) : system();
    return previous;
}

void VirtualClock::advance(double seconds)
{
    if (!(seconds > 0) || std::isinf(seconds))
        return;
    m_monotonic += seconds;
}

ScopedClock::ScopedClock(std::shared_ptr<Clock> clock)
    : m_previous(Clock::setCurrent(std::move(clock)))
{
}

ScopedClock::~ScopedClock()
{
    Clock::setCurrent(std::move(m_previous));
}

// `m_clock` is declared before `m_scope`, so it exists when the scope installs it.
ScopedVirtualClock::ScopedVirtualClock(double start)
    : m_clock(std::make_shared<VirtualClock>(start))
    , m_scope(m_clock)
{
}

} // namespace plat
