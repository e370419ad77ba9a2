#pragma once

#include "Platform/Foundation/Object.h"

#include <optional>
#include <vector>

class HCViewModule;

namespace plat {
class Application;
class Window;
} // namespace plat

// What the module system adds to the platform's windows, application and documents. A document
// here is any object the application treats as one; its modules are registered in the module
// registry with the document as context.

/// The window controller's active module when the controller answers it, else the window
/// delegate's when the delegate answers it; null otherwise.
plat::Ref<HCViewModule> activeModule(const plat::Window& window);
/// The active module of the key (main) window; null without one.
plat::Ref<HCViewModule> keyWindowActiveModule(const plat::Application& application);
plat::Ref<HCViewModule> mainWindowActiveModule(const plat::Application& application);

/// The document's registered module with that identifier; null when none.
plat::Ref<HCViewModule> moduleWithIdentifier(const plat::Ref<plat::Object>& document, const plat::Value& identifier);
void registerModule(const plat::Ref<plat::Object>& document, const plat::Ref<HCViewModule>& module);
void unregisterModule(const plat::Ref<plat::Object>& document, const plat::Ref<HCViewModule>& module);
/// The document's modules in registration order; nullopt when it has none registered.
std::optional<std::vector<plat::Ref<HCViewModule>>> registeredModules(const plat::Ref<plat::Object>& document);
