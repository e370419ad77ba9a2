/*
 * Keeps one process-wide weak pointer to the registry, so current() gives null once the last owner
 * lets go, without an uninstall call.
 */
#include "Framework/Commands/Internal/HCCommandSetRegistry.h"

namespace {

std::weak_ptr<HCCommandSetRegistry>& currentRegistry()
{
    static std::weak_ptr<HCCommandSetRegistry> s_registry;
    return s_registry;
}

} // namespace

std::shared_ptr<HCCommandSetRegistry> HCCommandSetRegistry::current()
{
    return currentRegistry().lock();
}

void HCCommandSetRegistry::setCurrent(std::weak_ptr<HCCommandSetRegistry> registry)
{
    currentRegistry() = std::move(registry);
}
