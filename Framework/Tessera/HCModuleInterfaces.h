#pragma once

#include "Platform/Foundation/Forward.h"

#include <memory>

class HCViewModule;

// The small interfaces through which modules reach their delegates, their window's controller and
// the application's documents. Each is adopted by an object of its own class; a module asks for
// the interface with `dynamic_cast` and treats an object without it as one that does not answer.

/// Adopted by a module's delegate, which hears of submodules added, removed, hidden and unhidden
/// anywhere below its module. Every call is optional and does nothing by default. Modules hold
/// their delegates weakly.
class HCViewModuleDelegate {
public:
    virtual ~HCViewModuleDelegate() = default;
    /// `module` is the delegate's module; `submodule` the module added somewhere below it.
    virtual void moduleDidAddSubmodule(const plat::Ref<HCViewModule>&, const plat::Ref<HCViewModule>&) { }
    /// Sent before `submodule` leaves the tree below `module`.
    virtual void moduleWillRemoveSubmodule(const plat::Ref<HCViewModule>&, const plat::Ref<HCViewModule>&) { }
    /// `hidden` (at or below `module`) became hidden or visible.
    virtual void moduleDidHideSubmodule(const plat::Ref<HCViewModule>&, const plat::Ref<HCViewModule>&) { }
    virtual void moduleDidUnhideSubmodule(const plat::Ref<HCViewModule>&, const plat::Ref<HCViewModule>&) { }
};

/// Answers the active module of a window; adopted by the window's controller or its delegate,
/// asked by `activeModule(window)`.
class HCActiveModuleProvider {
public:
    virtual ~HCActiveModuleProvider() = default;
    /// The module that takes the window's actions first; null when none.
    virtual plat::Ref<HCViewModule> activeModule() const = 0;
};

/// What a module asks of its window's controller. The window module's controller adopts it; a
/// host's own window controller may too. The defaults answer as a controller without documents.
class HCModuleWindowController : public HCActiveModuleProvider {
public:
    /// The controller's document; null without one.
    virtual plat::Ref<plat::Object> document() const { return nullptr; }
    /// Where a module's `showWindow:` goes; the default does nothing.
    virtual void showWindow(const plat::Ref<plat::Object>&) { }
    /// Asked when the label of the window's root module changed; the default does nothing.
    virtual void synchronizeWindowTitleWithDocumentName() { }
    /// A module of the window set or cleared its needs-update flag while installed, or was
    /// installed or removed; the controller runs the updates after the next window update.
    virtual void moduleUpdateStatusDidChange(const plat::Ref<HCViewModule>&) { }
};

/// Where modules find the application's current document when their window's controller has
/// none: the document controller adopts it and sets itself. Until then no document is current.
/// Main thread only.
class HCModuleDocumentContext {
public:
    virtual ~HCModuleDocumentContext() = default;
    /// The document the user works in now; null when there is none.
    virtual plat::Ref<plat::Object> currentDocument() const = 0;

    /// The context asked; null until one is set.
    static const std::shared_ptr<HCModuleDocumentContext>& current();
    /// Replaces the context; null removes it.
    static void setCurrent(std::shared_ptr<HCModuleDocumentContext> context);
};
