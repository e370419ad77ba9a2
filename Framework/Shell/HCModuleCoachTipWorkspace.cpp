/*
 * Answers the selection's questions by casting plain objects to the module or layout type and
 * asking the registry, the application or the layout manager. An object of another type gives an
 * empty string or null, so callers need not check types first.
 */
#include "Framework/Shell/HCModuleCoachTipWorkspace.h"

#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Framework/Tessera/HCTesseraExtensions.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Platform/UI/Application.h"

plat::Ref<plat::Object> HCModuleCoachTipWorkspace::moduleWithIdentifier(const std::string& identifier)
{
    return HCModuleRegistry::sharedInstance()->moduleInAnyContextWithIdentifier(identifier);
}

plat::Ref<plat::Object> HCModuleCoachTipWorkspace::keyWindowActiveModule()
{
    plat::Ref<plat::Application> application = plat::Application::sharedIfExists();
    // The leading :: reaches the free function; the bare name would find this member, which takes
    // no argument.
    return application ? ::keyWindowActiveModule(*application) : nullptr;
}

std::string HCModuleCoachTipWorkspace::identifierOfModule(const plat::Object& module)
{
    const auto* viewModule = dynamic_cast<const HCViewModule*>(&module);
    return viewModule ? viewModule->identifier().stringValue() : std::string();
}

plat::Ref<plat::Object> HCModuleCoachTipWorkspace::supermoduleOfModule(const plat::Object& module)
{
    const auto* viewModule = dynamic_cast<const HCViewModule*>(&module);
    return viewModule ? viewModule->supermodule() : nullptr;
}

std::string HCModuleCoachTipWorkspace::displayNameOfLayout(const plat::Object& layout)
{
    const auto* moduleLayout = dynamic_cast<const HCModuleLayout*>(&layout);
    return moduleLayout ? moduleLayout->displayName()->stringValue() : std::string();
}

plat::Ref<plat::Object> HCModuleCoachTipWorkspace::sourceLayoutOfLayout(const plat::Object& layout)
{
    const auto* moduleLayout = dynamic_cast<const HCModuleLayout*>(&layout);
    // The source name is optional and is dereferenced below, so a layout derived from no other
    // must leave here.
    if (!moduleLayout || !moduleLayout->sourceName())
        return nullptr;
    // Fetched anew on each call, so a manager that appears or goes away later is respected.
    plat::Ref<HCModuleLayoutManaging> manager = HCModuleLayoutManaging::current();
    return manager ? manager->moduleLayoutWithIdentifier(*moduleLayout->sourceName()) : nullptr;
}
