/*
 * Finds the active module of a window and reaches a document's modules in the shared
 * HCModuleRegistry. The window helpers ask the window's controller and then its delegate through
 * HCActiveModuleProvider; the document helpers hand the document on as the registry context, so no
 * state is kept here.
 */
#include "Framework/Tessera/HCTesseraExtensions.h"

#include "Framework/Tessera/HCModuleInterfaces.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

using plat::Ref;

Ref<HCViewModule> activeModule(const plat::Window& window)
{
    for (const Ref<plat::Object>& asked : { window.windowController(), window.delegate() }) {
        // The first object that implements the interface settles the answer: when the controller
        // implements it and returns null, the delegate is not asked.
        if (auto* provider = dynamic_cast<HCActiveModuleProvider*>(asked.get()))
            return provider->activeModule();
    }
    return nullptr;
}

Ref<HCViewModule> keyWindowActiveModule(const plat::Application& application)
{
    Ref<plat::Window> window = application.keyWindow();
    return window ? activeModule(*window) : nullptr;
}

Ref<HCViewModule> mainWindowActiveModule(const plat::Application& application)
{
    Ref<plat::Window> window = application.mainWindow();
    return window ? activeModule(*window) : nullptr;
}

Ref<HCViewModule> moduleWithIdentifier(const Ref<plat::Object>& document, const plat::Value& identifier)
{
    return HCModuleRegistry::sharedInstance()->moduleWithIdentifier(identifier, document);
}

void registerModule(const Ref<plat::Object>& document, const Ref<HCViewModule>& module)
{
    HCModuleRegistry::sharedInstance()->registerModule(module, document);
}

void unregisterModule(const Ref<plat::Object>& document, const Ref<HCViewModule>& module)
{
    // A document that is gone names no context, which must not turn into "every context".
    if (document)
        HCModuleRegistry::sharedInstance()->unregisterModule(module, document);
}

std::optional<std::vector<Ref<HCViewModule>>> registeredModules(const Ref<plat::Object>& document)
{
    // For a null context the registry answers an empty list; here it becomes nullopt, the same
    // answer as for a document without modules.
    if (!document)
        return std::nullopt;
    return HCModuleRegistry::sharedInstance()->registeredModulesInContext(document);
}
