/*
 * Keeps a process-wide list of reset functions, which stores add on first use and
 * resetStateForTesting runs, and answers the host identifier set by the build.
 */
#include "Framework/Core/Internal/HCCoreState.h"

#include <mutex>
#include <vector>

#ifndef HALCYON_CONSUMER_HOST_IDENTIFIER
#error "HALCYON_CONSUMER_HOST_IDENTIFIER is set by the build"
#endif

namespace hccore {

namespace {

    struct Resets {
        std::mutex mutex;
        std::vector<std::function<void()>> functions;
    };

    Resets& resets()
    {
        static Resets s_resets;
        return s_resets;
    }

} // namespace

std::string_view consumerHostBundleIdentifier()
{
    return HALCYON_CONSUMER_HOST_IDENTIFIER;
}

void addStateReset(std::function<void()> reset)
{
    std::lock_guard lock(resets().mutex);
    resets().functions.push_back(std::move(reset));
}

void resetStateForTesting()
{
    std::vector<std::function<void()>> functions;
    {
        std::lock_guard lock(resets().mutex);
        // Copied so the functions run without the lock: a reset that calls addStateReset would
        // otherwise block on this mutex.
        functions = resets().functions;
    }
    for (auto& reset : functions)
        reset();
}

} // namespace hccore
