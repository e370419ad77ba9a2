/*
 * Checks how a module finds the module that takes an action: first itself, then its targets, which
 * take part with the actions they list as local. The answer drives respondsToSelector, perform,
 * validation and the responder chain, and is cached until the module tree below changes or the
 * cache is cleared. The fixture gives the viewer two targets, itself and an editor, and the tests
 * vary the lists and count how often targets are requested. Routing belongs to the main thread,
 * and one test runs it elsewhere to pin down the report.
 */
#include "ModuleTestSupport.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Threading.h"
#include "Platform/UI/Menu.h"

#include <gtest/gtest.h>

#include <thread>

using namespace moduletest;
using plat::Ref;
using plat::Selector;

namespace {

const Selector CopyFrame("copyFrame:");
const Selector PasteFrame("pasteFrame:");
const Selector Unhandled("trimClip:");

class ModuleRoutingTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        viewer = RecordingModule::named("viewer");
        editor = ActionModule::named("editor");
        // The viewer is among its own targets, so ordinary searches already have to cope with a
        // module that names itself. TearDown clears the list to break this cycle.
        viewer->targets = { viewer, editor };
    }
    void TearDown() override
    {
        viewer->targets.clear();
        ModuleTest::TearDown();
    }

    Ref<RecordingModule> viewer;
    Ref<ActionModule> editor;
};

TEST_F(ModuleRoutingTest, ATargetTakesTheActionsItListsAsLocal)
{
    editor->localActions = { "copyFrame:" };
    EXPECT_TRUE(viewer->respondsToSelector(CopyFrame));
    EXPECT_EQ(viewer->moduleForAction(CopyFrame), editor);
    viewer->perform(CopyFrame);
    EXPECT_EQ(editor->performed, (std::vector<std::string> { "copyFrame:" }));

    // The editor implements pasteFrame: too, but does not offer it.
    EXPECT_FALSE(viewer->respondsToSelector(PasteFrame));
    EXPECT_EQ(viewer->moduleForAction(PasteFrame), nullptr);
    try {
        viewer->perform(PasteFrame);
        ADD_FAILURE() << "an action no module takes is refused";
    } catch (const plat::Exception& exception) {
        EXPECT_EQ(exception.name(), plat::ExceptionName::UnrecognizedSelector);
    }
    // Still the one entry from copyFrame:, so the refused action never reached the editor.
    EXPECT_EQ(editor->performed.size(), 1u);
}

TEST_F(ModuleRoutingTest, TheModuleItselfComesFirst)
{
    auto other = ActionModule::named("other");
    other->localActions = { "copyFrame:" };
    editor->targets = { other };
    EXPECT_EQ(editor->moduleForAction(CopyFrame), editor);
    // The editor lists no local actions here, yet takes copyFrame: itself. Listing matters when a
    // module is asked as a target, not when it is asked directly, and its targets are not even
    // requested.
    EXPECT_EQ(editor->targetRequests, 0);
    editor->perform(CopyFrame);
    EXPECT_EQ(editor->performed.size(), 1u);
    EXPECT_TRUE(other->performed.empty());
}

TEST_F(ModuleRoutingTest, AnswersAreCachedUntilTheTreeBelowChanges)
{
    EXPECT_FALSE(viewer->respondsToSelector(Unhandled));
    EXPECT_FALSE(viewer->respondsToSelector(Unhandled));
    EXPECT_EQ(viewer->targetRequests, 1) << "the second ask consults no target";
    // A negative answer is cached as well: the entry exists although no module takes the action.
    ASSERT_EQ(viewer->actionCache().count(Unhandled), 1u);

    // A change of the local actions is not seen while the answer is cached.
    editor->localActions = { "copyFrame:" };
    // Called for its side effect: it stores the editor as the answer before the list is emptied
    // again.
    viewer->moduleForAction(CopyFrame);
    editor->localActions.clear();
    EXPECT_EQ(viewer->moduleForAction(CopyFrame), editor);

    // Adding any module below clears the cache.
    auto child = RecordingModule::named("child");
    viewer->addSubmodule(child);
    // Added two levels below the viewer, whose cache must be cleared all the same.
    child->addSubmodule(RecordingModule::named("grandchild"));
    const int asked = viewer->targetRequests;
    // The editor's list is empty by now, so a fresh search finds nobody. The stale answer would
    // have been the editor, and the request count proves that targets were asked again.
    EXPECT_EQ(viewer->moduleForAction(CopyFrame), nullptr);
    EXPECT_EQ(viewer->targetRequests, asked + 1);

    // A removal drops only the answers naming the leaving subtree.
    auto grandchild = std::static_pointer_cast<RecordingModule>(child->submodules().front());
    auto slate = ActionModule::named("slate");
    // The slate joins the tree before the lookups below, since adding it later would clear the
    // whole cache and leave nothing for the removal to be tested on.
    grandchild->addSubmodule(slate);
    slate->localActions = { "pasteFrame:" };
    viewer->targets = { slate, editor };
    editor->localActions = { "copyFrame:" };
    EXPECT_EQ(viewer->moduleForAction(PasteFrame), slate);
    EXPECT_EQ(viewer->moduleForAction(CopyFrame), editor);
    viewer->removeSubmodule(child);
    // The slate leaves with child and grandchild, so the answer naming it goes. The editor is
    // outside that subtree and its answer stays.
    EXPECT_EQ(viewer->actionCache().count(PasteFrame), 0u);
    EXPECT_EQ(viewer->actionCache().count(CopyFrame), 1u);

    viewer->clearActionCache();
    EXPECT_TRUE(viewer->actionCache().empty());
}

TEST_F(ModuleRoutingTest, AnActionIsRoutedOnlyOnTheMainThread)
{
    editor->localActions = { "copyFrame:" };
    test::ScopedAssertionRecorder recorder;
    // Both flags start at the opposite of what is expected, so a call that never ran would fail
    // the test. Joining the thread orders its writes before the checks.
    bool respondsElsewhere = true;
    bool ownActionElsewhere = false;
    Ref<HCViewModule> routedElsewhere;
    std::thread([&] {
        respondsElsewhere = viewer->respondsToSelector(CopyFrame);
        ownActionElsewhere = editor->respondsToSelector(CopyFrame);
        routedElsewhere = viewer->moduleForAction(CopyFrame);
    }).join();
    EXPECT_FALSE(respondsElsewhere) << "answers as if no target existed";
    EXPECT_TRUE(ownActionElsewhere) << "the class's own actions are still answered";
    // Three calls were made off the main thread, but only moduleForAction: reports.
    // respondsToSelector quietly leaves the targets out.
    ASSERT_EQ(recorder.failures().size(), 1u) << "one report per routing";
    const auto& failure = recorder.failures().front();
    EXPECT_EQ(failure.description, "Invalid parameter not satisfying: [NSThread isMainThread]");
    EXPECT_EQ(failure.file, "Framework/Tessera/HCViewModule");
    EXPECT_EQ(failure.name, "moduleForAction:");
    EXPECT_EQ(failure.className, "RecordingModule");
    EXPECT_EQ(routedElsewhere, editor) << "with a handler that returns, the routing goes on";
}

TEST_F(ModuleRoutingTest, ValidationFollowsTheModuleThatTakesTheAction)
{
    editor->localActions = { "copyFrame:" };
    // The two validations differ when nobody takes the action or there is none: the interface item
    // is refused, while the toolbar button stays valid.
    struct Row {
        const char* name;
        Selector action;
        bool item;
        bool toolbarButton;
    };
    const Row rows[] = {
        { "taken by a target", CopyFrame, true, true },
        { "taken by nobody", Unhandled, false, true },
        { "no action", Selector(), false, true },
        { "the module's own action", Selector("hide:"), true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto item = plat::MenuItem::create("Item", row.action);
        EXPECT_EQ(viewer->validateUserInterfaceItem(item), row.item);
        EXPECT_EQ(viewer->validateToolbarButton(item), row.toolbarButton);
    }
}

TEST_F(ModuleRoutingTest, AMenuActionWithoutTargetReachesTheTargetModuleThroughTheChain)
{
    editor->localActions = { "copyFrame:" };
    auto window = plat::Window::create(plat::makeRect(0, 0, 300, 200), plat::WindowStyleMask::Titled);
    viewer->setView(plat::View::create(plat::makeRect(0, 0, 300, 200)));
    install(viewer, window->contentView());
    auto field = FocusView::create(plat::makeRect(10, 10, 50, 20));
    viewer->view()->addSubview(field);
    window->makeKeyAndOrderFront(nullptr);
    // The field lies inside the viewer's view, so an action without a target starts there and
    // climbs the responder chain to the viewer.
    window->makeFirstResponder(field);

    auto item = plat::MenuItem::create("Copy Frame", CopyFrame);
    // The application stops at the viewer, which responds on behalf of its target. The viewer then
    // passes the action on, so the editor is the one that performs it.
    EXPECT_EQ(app->targetForAction(CopyFrame, nullptr, item), viewer);
    EXPECT_TRUE(app->sendAction(CopyFrame, nullptr, item));
    EXPECT_EQ(editor->performed, (std::vector<std::string> { "copyFrame:" }));
    window->orderOut(nullptr);
}

TEST_F(ModuleRoutingTest, TargetsThatNameEachOtherEndTheSearch)
{
    auto timeline = ActionModule::named("timeline");
    viewer->targets = { timeline };
    timeline->targets = { viewer };
    timeline->localActions = { "copyFrame:" };
    // Neither module takes the action, so the search follows the loop between them and must end
    // with null instead of recursing forever.
    EXPECT_EQ(viewer->moduleForAction(Unhandled), nullptr);
    EXPECT_EQ(timeline->moduleForAction(Unhandled), nullptr);
    EXPECT_EQ(viewer->moduleForAction(CopyFrame), timeline);
    EXPECT_EQ(viewer->targetModuleActions(), (std::vector<std::string> { "copyFrame:" }));
    // Breaks the timeline's half of the loop; TearDown clears the viewer's half.
    timeline->targets.clear();
}

TEST_F(ModuleRoutingTest, ActionListsConcatenateInTargetOrder)
{
    auto slate = ActionModule::named("slate");
    slate->localActions = { "pasteFrame:" };
    editor->localActions = { "copyFrame:" };
    editor->targets = { slate };
    viewer->targets = { editor, slate };
    viewer->localActions = { "zoomIn:" };
    // The editor contributes its target's "pasteFrame:" and then its own "copyFrame:", after which
    // the slate adds "pasteFrame:" again. Duplicates stay, and the viewer's own "zoomIn:" is left
    // out here but comes last in allModuleActions.
    EXPECT_EQ(viewer->targetModuleActions(), (std::vector<std::string> { "pasteFrame:", "copyFrame:", "pasteFrame:" }));
    EXPECT_EQ(viewer->allModuleActions(),
        (std::vector<std::string> { "pasteFrame:", "copyFrame:", "pasteFrame:", "zoomIn:" }));
}

TEST_F(ModuleRoutingTest, ATargetAnswersOptionalPaneQuestionsItOffers)
{
    auto footer = RecordingModule::named("footer");
    footer->footerBar = true;
    viewer->targets = { footer };
    // The footer already has a value, but it does not count until the question is listed among its
    // local actions. Nullopt means that nobody answers, which is different from false.
    EXPECT_EQ(viewer->wantsFooterBar(), std::nullopt) << "not offered";
    footer->localActions = { "wantsFooterBar" };
    // The new list takes effect at once, without clearing the action cache in between.
    EXPECT_EQ(viewer->wantsFooterBar(), true);
    EXPECT_EQ(viewer->wantsFocusIndicator(), std::nullopt);
    EXPECT_EQ(HCViewModule::create()->wantsHeaderBar(), std::nullopt);
}

} // namespace
