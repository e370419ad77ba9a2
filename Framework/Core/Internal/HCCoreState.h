#pragma once

#include <functional>
#include <string_view>

namespace hccore {

/// The main bundle identifier that selects the consumer look (a build setting).
std::string_view consumerHostBundleIdentifier();

/// Registers a function that forgets one piece of the core's process-wide state (kept bundle,
/// appearances, colours, cursors), for `resetStateForTesting`.
void addStateReset(std::function<void()> reset);

/// Forgets everything the core made once and keeps, so a test can change the framework or main
/// bundle, the environment or the class registry and see the first-use behaviour again. Never
/// called by the framework itself.
void resetStateForTesting();

} // namespace hccore
