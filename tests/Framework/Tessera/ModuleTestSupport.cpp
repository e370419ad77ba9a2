/*
 * Implements the module kinds, fake window controller and fixture that module tests are built
 * from. Hooks of the recording kinds append "identifier: event" lines to one shared journal, so a
 * test can check the order of events across several modules. The fixture's setup registers classes
 * and actions before it empties the journal, and its teardown resets shared state before it drains
 * the release queue. A test that builds a tree first and cares only about later events has to
 * clear the journal itself.
 */
#include "ModuleTestSupport.h"

#include "Framework/Core/Internal/HCCoreState.h"
#include "Framework/Tessera/HCTesseraClasses.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/UI/Nib.h"

namespace moduletest {

PLAT_DEFINE_CLASS(RecordingModule)
PLAT_DEFINE_CLASS(ActionModule)
PLAT_DEFINE_CLASS(RootModule)
PLAT_DEFINE_CLASS(PaneParentModule)
PLAT_DEFINE_CLASS(FakeWindowController)
PLAT_DEFINE_CLASS(FocusView)

std::vector<std::string>& journal()
{
    // The list lives as long as the process, so lines would carry over from one test to the next
    // if the fixture did not clear it.
    static std::vector<std::string> s_journal;
    return s_journal;
}

namespace {

    // Keeps the concrete type T, so a named() function can return its own kind without a cast.
    template <class T> plat::Ref<T> withIdentifier(plat::Ref<T> module, std::string identifier)
    {
        module->setIdentifier(std::move(identifier));
        return module;
    }

    void note(const RecordingModule& module, const std::string& what)
    {
        journal().push_back(module.name() + ": " + what);
    }

    std::string nameOf(const plat::Ref<HCViewModule>& module)
    {
        // A null reference is reported as "(none)" instead of being followed.
        return module ? module->identifier().stringValue() : "(none)";
    }

} // namespace

plat::Ref<RecordingModule> RecordingModule::named(std::string identifier)
{
    return withIdentifier(create(), std::move(identifier));
}

std::vector<plat::Ref<HCViewModule>> RecordingModule::targetModules() const
{
    // Counted even when the list is empty; the counter is mutable because this override is const.
    ++targetRequests;
    return targets;
}

void RecordingModule::moduleDidHide()
{
    // Noted before the base class runs, so lines the base call may cause come after this one.
    note(*this, "did hide");
    HCViewModule::moduleDidHide();
}

void RecordingModule::moduleDidUnhide()
{
    note(*this, "did unhide");
    HCViewModule::moduleDidUnhide();
}

void RecordingModule::moduleViewWasInstalled(const plat::Ref<HCViewModule>& module)
{
    note(*this, "view of " + nameOf(module) + " installed");
}

void RecordingModule::moduleViewWillBeRemoved(const plat::Ref<HCViewModule>& module)
{
    note(*this, "view of " + nameOf(module) + " leaving");
}

void RecordingModule::moduleDidAddSubmodule(
    const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule)
{
    // The prefix is the module that hears, not the one that changed: viewer hearing of an addition
    // below it gives "viewer: heard scopes added to timeline".
    note(*this, "heard " + nameOf(submodule) + " added to " + nameOf(module));
    HCViewModule::moduleDidAddSubmodule(module, submodule);
}

void RecordingModule::moduleWillRemoveSubmodule(
    const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule)
{
    note(*this, "heard " + nameOf(submodule) + " leaving " + nameOf(module));
    HCViewModule::moduleWillRemoveSubmodule(module, submodule);
}

void RecordingModule::viewWillLoad()
{
    note(*this, "view will load");
}

void RecordingModule::viewDidLoad()
{
    note(*this, "view did load");
}

void RecordingModule::update()
{
    note(*this, "update");
    HCViewModule::update();
}

plat::Ref<ActionModule> ActionModule::named(std::string identifier)
{
    return withIdentifier(create(), std::move(identifier));
}

void ActionModule::declareActions()
{
    // SetUp comes here before each test, so the registration is guarded instead of adding the same
    // actions again.
    staticClass().initializeOnce([] {
        for (const char* action : { "copyFrame:", "pasteFrame:" }) {
            // The captured pointer refers to a string literal, so it stays valid after the loop
            // has ended.
            staticClass().addAction(plat::Selector(action),
                [action](plat::Object& receiver, const plat::Ref<plat::Object>&) -> plat::Ref<plat::Object> {
                    // The unchecked cast relies on the action being added to ActionModule's own
                    // class, which makes the receiver one of its instances.
                    static_cast<ActionModule&>(receiver).performed.push_back(action);
                    return nullptr;
                });
        }
    });
}

plat::Ref<RootModule> RootModule::named(std::string identifier, bool shown)
{
    auto root = withIdentifier(create(), std::move(identifier));
    root->shown = shown;
    return root;
}

plat::Ref<HCViewModule> RootModule::_hide()
{
    // Null means nothing changed, so a second call in a row leaves no journal line; otherwise the
    // module answers itself.
    if (!shown)
        return nullptr;
    shown = false;
    note(*this, "ordered out");
    return selfAs<HCViewModule>();
}

plat::Ref<HCViewModule> RootModule::_unhide()
{
    if (shown)
        return nullptr;
    shown = true;
    note(*this, "ordered in");
    return selfAs<HCViewModule>();
}

plat::Ref<PaneParentModule> PaneParentModule::named(std::string identifier)
{
    return withIdentifier(create(), std::move(identifier));
}

bool PaneParentModule::hideSubmodule(const plat::Ref<HCViewModule>& submodule)
{
    plat::Ref<plat::View> view = submodule->view();
    // True is answered only for a real change: a child without a view, or with one already hidden,
    // gives false.
    if (!view || view->isHidden())
        return false;
    view->setHidden(true);
    return true;
}

bool PaneParentModule::unhideSubmodule(const plat::Ref<HCViewModule>& submodule)
{
    plat::Ref<plat::View> view = submodule->view();
    if (!view || !view->isHidden())
        return false;
    view->setHidden(false);
    return true;
}

plat::Ref<HCViewModule> PaneParentModule::makeSubmoduleVisible(const plat::Ref<HCViewModule>& submodule)
{
    // The parent is made visible before the child's view is unhidden, and null is returned
    // whatever unhideSubmodule() answers.
    makeVisible();
    unhideSubmodule(submodule);
    return nullptr;
}

void FakeWindowController::moduleUpdateStatusDidChange(const plat::Ref<HCViewModule>& module)
{
    // The flag is read at the moment of the call, so each report keeps the state of that time.
    updateReports.push_back(nameOf(module) + (module->needsUpdate() ? " needs update" : " up to date"));
}

void install(const plat::Ref<HCViewModule>& module, const plat::Ref<plat::View>& into)
{
    // The view needs its superview before the module is told, because the module then takes its
    // place in the responder chain between the two.
    into->addSubview(module->view());
    module->viewWasInstalled();
}

void ModuleTest::SetUp()
{
    test::UITest::SetUp();
    registerTesseraClasses();
    ActionModule::declareActions();
    journal().clear();
}

void ModuleTest::TearDown()
{
    plat::Nib::unregisterAllBuilders();
    HCModuleDocumentContext::setCurrent(nullptr);
    hccore::resetStateForTesting();
    // Drained after the resets, so objects they released into the queue go now; the journal is
    // cleared afterwards to drop lines written meanwhile.
    plat::ReleaseQueue::drainUnscoped();
    journal().clear();
    test::UITest::TearDown();
}

} // namespace moduletest
