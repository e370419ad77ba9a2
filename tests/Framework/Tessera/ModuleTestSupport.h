#pragma once

#include "Framework/Tessera/HCModuleInterfaces.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Support/UITestFixture.h"

#include <string>
#include <vector>

namespace moduletest {

/// What the recording modules heard, in order, shared by every module of a test.
std::vector<std::string>& journal();

/// A module that records its hooks in the journal under its identifier, and whose targets and
/// local actions a test sets; counts how often its targets were asked for.
class RecordingModule : public HCViewModule {
    PLAT_OBJECT(RecordingModule, HCViewModule)
public:
    static plat::Ref<RecordingModule> create() { return plat::makeObject<RecordingModule>(); }
    static plat::Ref<RecordingModule> named(std::string identifier);

    std::vector<plat::Ref<HCViewModule>> targetModules() const override;
    std::vector<std::string> localModuleActions() const override { return localActions; }
    void moduleDidHide() override;
    void moduleDidUnhide() override;
    void moduleViewWasInstalled(const plat::Ref<HCViewModule>& module) override;
    void moduleViewWillBeRemoved(const plat::Ref<HCViewModule>& module) override;
    void moduleDidAddSubmodule(
        const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule) override;
    void moduleWillRemoveSubmodule(
        const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule) override;
    void viewWillLoad() override;
    void viewDidLoad() override;
    void update() override;
    bool moduleEnforcesViewMinSize() const override { return enforcesMinSize; }
    plat::Size viewMinSize() const override { return minSize; }
    std::optional<bool> wantsFooterBar() const override
    {
        return footerBar ? footerBar : HCViewModule::wantsFooterBar();
    }
    std::optional<std::int64_t> revealAnimationStyle() const override
    {
        return revealStyle ? revealStyle : HCViewModule::revealAnimationStyle();
    }

    /// The identifier's text, for journal lines.
    std::string name() const { return identifier().stringValue(); }

    std::vector<plat::Ref<HCViewModule>> targets;
    std::vector<std::string> localActions;
    mutable int targetRequests {};
    bool enforcesMinSize {};
    plat::Size minSize { 0, 0 };
    std::optional<bool> footerBar;
    std::optional<std::int64_t> revealStyle;

protected:
    RecordingModule() = default;
};

/// A module whose class implements "copyFrame:" and "pasteFrame:", recording each one performed.
class ActionModule : public RecordingModule {
    PLAT_OBJECT(ActionModule, RecordingModule)
public:
    static plat::Ref<ActionModule> create() { return plat::makeObject<ActionModule>(); }
    static plat::Ref<ActionModule> named(std::string identifier);
    static void declareActions();
    std::vector<std::string> performed;

protected:
    ActionModule() = default;
};

/// A root standing in for a window module: hidden while "ordered out", and able to hide and unhide
/// itself when its only child is hidden.
class RootModule : public RecordingModule {
    PLAT_OBJECT(RootModule, RecordingModule)
public:
    static plat::Ref<RootModule> create() { return plat::makeObject<RootModule>(); }
    static plat::Ref<RootModule> named(std::string identifier, bool shown = true);

    bool isHidden() const override { return !shown; }
    bool isVisible() const override { return shown; }
    plat::Ref<HCViewModule> _hide() override;
    plat::Ref<HCViewModule> _unhide() override;

    bool shown { true };

protected:
    RootModule() = default;
};

/// A parent that can hide and unhide one child by hiding its view, as tab and container kinds do.
class PaneParentModule : public RecordingModule {
    PLAT_OBJECT(PaneParentModule, RecordingModule)
public:
    static plat::Ref<PaneParentModule> create() { return plat::makeObject<PaneParentModule>(); }
    static plat::Ref<PaneParentModule> named(std::string identifier);

    bool hideSubmodule(const plat::Ref<HCViewModule>& submodule) override;
    bool unhideSubmodule(const plat::Ref<HCViewModule>& submodule) override;
    /// Shows the child's view as a tab module selects the tab.
    plat::Ref<HCViewModule> makeSubmoduleVisible(const plat::Ref<HCViewModule>& submodule) override;

protected:
    PaneParentModule() = default;
};

/// A window controller that answers the active module and records update reports.
class FakeWindowController : public plat::Object, public HCModuleWindowController {
    PLAT_OBJECT(FakeWindowController, plat::Object)
public:
    static plat::Ref<FakeWindowController> create() { return plat::makeObject<FakeWindowController>(); }
    plat::Ref<HCViewModule> activeModule() const override { return active.lock(); }
    plat::Ref<plat::Object> document() const override { return ownDocument; }
    void showWindow(const plat::Ref<plat::Object>&) override { ++showWindowCalls; }
    void synchronizeWindowTitleWithDocumentName() override { ++titleSynchronisations; }
    void moduleUpdateStatusDidChange(const plat::Ref<HCViewModule>& module) override;

    plat::Weak<HCViewModule> active;
    plat::Ref<plat::Object> ownDocument;
    std::vector<std::string> updateReports;
    int showWindowCalls {};
    int titleSynchronisations {};

protected:
    FakeWindowController() = default;
};

/// A view that takes the keyboard focus, as a text field does.
class FocusView : public plat::View {
    PLAT_OBJECT(FocusView, plat::View)
public:
    static plat::Ref<FocusView> create(const plat::Rect& frame) { return plat::makeObject<FocusView>(frame); }
    bool acceptsFirstResponder() const override { return true; }

protected:
    explicit FocusView(const plat::Rect& frame)
        : View(frame)
    {
    }
};

/// Installs `module`'s view in `parent`'s view (or in the window's content view) and installs it in
/// the responder chain, as a parent kind does.
void install(const plat::Ref<HCViewModule>& module, const plat::Ref<plat::View>& into);

/// Every module test runs on a fresh display and application with the module classes registered,
/// the journal empty and a fresh module registry; nibs registered by a test are forgotten after it.
class ModuleTest : public test::UITest {
protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace moduletest
