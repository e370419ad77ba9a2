/*
 * Checks how a tree of modules turns hide and unhide requests into state changes and
 * announcements. The tests build the tree top down with makeRoot and child, clear the journal so
 * that setup entries drop out, make a request and then compare what was recorded. Three records
 * serve for this: the journal of module callbacks in order, the count of "visible" changes per
 * module, and the strings a parent's delegate heard. How far a request travels depends on the
 * parent: a PaneParentModule hides a single child, while a RecordingModule passes the request up
 * for its only child and leaves things unchanged when it has two.
 */
#include "ModuleTestSupport.h"

#include "Framework/Core/HCPlatformExtensions.h"

#include <gtest/gtest.h>

#include <map>

using namespace moduletest;
using plat::Ref;

namespace {

using Names = std::vector<std::string>;

/// The view that hosts one pane of a container and names the pane's module.
class PaneHostView : public plat::View, public HCContainerItemViewInterface, public HCDockedModuleHost {
    PLAT_OBJECT(PaneHostView, plat::View)
public:
    static Ref<PaneHostView> create() { return plat::makeObject<PaneHostView>(); }
    bool hasSuperContainerView() const override { return true; }
    bool superContainerViewUsesLayerBacking() const override { return false; }
    // The weak reference is locked on each call, so the host does not keep its pane alive and
    // returns null once the module is gone.
    Ref<HCDockedModule> dockedModule() const override { return module.lock(); }
    plat::Weak<HCViewModule> module;

protected:
    PaneHostView()
        : View(plat::makeRect(0, 0, 100, 100))
    {
    }
};
PLAT_DEFINE_CLASS(PaneHostView)

class ParentDelegate : public plat::Object, public HCViewModuleDelegate {
    PLAT_OBJECT(ParentDelegate, plat::Object)
public:
    static Ref<ParentDelegate> create() { return plat::makeObject<ParentDelegate>(); }
    void moduleDidHideSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& hidden) override
    {
        // The entry puts the notifying module first and the affected one second. Both can be the
        // same module, which gives "root hid root".
        heard.push_back(module->identifier().stringValue() + " hid " + hidden->identifier().stringValue());
    }
    void moduleDidUnhideSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& shown) override
    {
        heard.push_back(module->identifier().stringValue() + " unhid " + shown->identifier().stringValue());
    }
    Names heard;

protected:
    ParentDelegate() = default;
};
PLAT_DEFINE_CLASS(ParentDelegate)

class ModuleVisibilityTest : public ModuleTest {
protected:
    // A module with a view of its own, installed under `parent`.
    template <class T> Ref<T> child(Ref<T> module, const Ref<HCViewModule>& parent)
    {
        // The order matters: the module gets its view before it joins the parent, and the view is
        // installed last. The parent must already have a view of its own, since the new view goes
        // under it.
        module->setView(plat::View::create(plat::makeRect(0, 0, 100, 100)));
        parent->addSubmodule(module);
        install(module, parent->view());
        return module;
    }

    // Passing false starts the tree with a root that is not shown, so modules added below it are
    // hidden from the start. The name is "root" in either case, which is how its journal entries
    // read.
    Ref<RootModule> makeRoot(bool shown = true)
    {
        auto root = RootModule::named("root", shown);
        root->setView(plat::View::create(plat::makeRect(0, 0, 400, 300)));
        return root;
    }

    // Counts the did-change notices of "visible" each module sends.
    void countVisibleNotices(const Ref<HCViewModule>& module)
    {
        // The name is copied into the callback, so the observer holds no reference to the module
        // it watches.
        const std::string name = module->identifier().stringValue();
        m_tokens.push_back(module->observe("visible", plat::KeyValueObservingOptions::Prior,
            [this, name](const std::string&, const plat::KeyValueChange& change) {
                // With the Prior option a change is reported twice, before and after. Skipping the
                // first report makes one change count as 1. A module that sends nothing gets no
                // map entry, which lets tests compare the whole map.
                if (!change.isPrior)
                    ++notices[name];
            }));
    }

    std::map<std::string, int> notices;

private:
    // Declared after notices and therefore destroyed before it, so the tokens go while the map
    // their callbacks write to still exists.
    std::vector<plat::KeyValueObservationToken> m_tokens;
};

TEST_F(ModuleVisibilityTest, ADetachedModuleIsHidden)
{
    auto module = RecordingModule::named("module");
    EXPECT_TRUE(module->isHidden());
    EXPECT_FALSE(module->isVisible());
    // Validation follows the current state: a hidden module refuses "hide:" and accepts the unhide
    // action. An action unrelated to visibility, such as "copy:", is accepted regardless.
    EXPECT_FALSE(module->validateAction(plat::Selector("hide:")));
    EXPECT_TRUE(module->validateAction(plat::Selector("unhideWithoutActivation:")));
    EXPECT_TRUE(module->validateAction(plat::Selector("copy:")));
    module->hide(nullptr);
    EXPECT_TRUE(journal().empty()) << "hiding a hidden module does nothing";
}

TEST_F(ModuleVisibilityTest, AChildIsHiddenWhenItsViewIsNotShown)
{
    auto root = makeRoot();
    auto viewer = child(RecordingModule::named("viewer"), root);
    EXPECT_FALSE(viewer->isHidden());
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_FALSE(viewer->validateAction(plat::Selector("unhideWithoutActivation:")));
    EXPECT_TRUE(viewer->validateAction(plat::Selector("hide:")));

    root->view()->setHidden(true);
    EXPECT_TRUE(viewer->isHidden()) << "a hidden superview hides it";
    // The superview is shown again first, so the hidden state checked next can come only from the
    // removal notice.
    root->view()->setHidden(false);
    viewer->viewWillBeRemoved();
    EXPECT_TRUE(viewer->isHidden()) << "a view that is not installed hides it";
    // The viewer has no submodules, hence null. The root still names the viewer as its visible
    // submodule even though the viewer now reports itself hidden.
    EXPECT_EQ(viewer->visibleSubmodule(), nullptr);
    EXPECT_EQ(root->visibleSubmodule(), viewer);
}

TEST_F(ModuleVisibilityTest, HidingTheOnlyChildHidesTheParentOnce)
{
    auto root = makeRoot();
    auto viewer = child(RecordingModule::named("viewer"), root);
    auto meter = child(RecordingModule::named("meter"), viewer);
    auto delegate = ParentDelegate::create();
    root->setDelegate(delegate);
    for (const auto& module : std::vector<Ref<HCViewModule>> { root, viewer, meter })
        countVisibleNotices(module);
    journal().clear();

    // The meter is the viewer's only child and the viewer is the root's only child, so neither
    // level has anything else to show and the request ends at the root.
    meter->hide(nullptr);
    EXPECT_FALSE(root->shown) << "the request climbed to the root, the only parent that could hide";
    EXPECT_TRUE(meter->isHidden());
    // The root is ordered out before any callback runs. The callbacks then go from the top down,
    // ending with the module that was asked to hide.
    EXPECT_EQ(journal(), (Names { "root: ordered out", "root: did hide", "viewer: did hide", "meter: did hide" }));
    EXPECT_EQ(notices, (std::map<std::string, int> { { "root", 1 }, { "viewer", 1 }, { "meter", 1 } }));
    // The delegate is told about the module that really hid, not about the meter that was asked.
    EXPECT_EQ(delegate->heard, (Names { "root hid root" }));
    EXPECT_FALSE(meter->validateAction(plat::Selector("hide:")));

    journal().clear();
    meter->unhideWithoutActivation(nullptr);
    EXPECT_TRUE(root->shown);
    EXPECT_EQ(journal(), (Names { "root: ordered in", "root: did unhide", "viewer: did unhide", "meter: did unhide" }));
    // The counts are not reset between the two halves: 1 from the hide plus 1 from the unhide
    // gives 2 for each module.
    EXPECT_EQ(notices, (std::map<std::string, int> { { "root", 2 }, { "viewer", 2 }, { "meter", 2 } }));
    EXPECT_EQ(delegate->heard, (Names { "root hid root", "root unhid root" }));
    meter->unhideWithoutActivation(nullptr);
    EXPECT_EQ(notices["meter"], 2) << "unhiding a visible module does nothing";
}

TEST_F(ModuleVisibilityTest, AParentThatCanHideOneChildHidesOnlyThatOne)
{
    auto root = makeRoot();
    // This parent type can hide a single child, so the request stops here and the root records
    // nothing.
    auto tabs = child(PaneParentModule::named("tabs"), root);
    auto browser = child(RecordingModule::named("browser"), tabs);
    auto viewer = child(RecordingModule::named("viewer"), tabs);
    auto delegate = ParentDelegate::create();
    tabs->setDelegate(delegate);
    countVisibleNotices(browser);
    countVisibleNotices(viewer);
    journal().clear();

    viewer->hide(nullptr);
    EXPECT_TRUE(viewer->isHidden());
    EXPECT_FALSE(browser->isHidden());
    EXPECT_EQ(journal(), (Names { "viewer: did hide" }));
    // The browser is observed too. Its absence from the map shows that it sent no change while its
    // sibling was hidden.
    EXPECT_EQ(notices, (std::map<std::string, int> { { "viewer", 1 } }));
    EXPECT_EQ(delegate->heard, (Names { "tabs hid viewer" }));

    viewer->unhideWithoutActivation(nullptr);
    EXPECT_FALSE(viewer->isHidden());
    EXPECT_EQ(notices, (std::map<std::string, int> { { "viewer", 2 } }));
}

TEST_F(ModuleVisibilityTest, AParentThatCannotHideOneChildAnnouncesNothing)
{
    auto root = makeRoot();
    auto split = child(RecordingModule::named("split"), root);
    auto left = child(RecordingModule::named("left"), split);
    child(RecordingModule::named("right"), split);
    countVisibleNotices(left);
    journal().clear();
    // The split has a second child to show and cannot hide just one, so the request is dropped
    // without a state change, a callback or a notice.
    left->hide(nullptr);
    EXPECT_FALSE(left->isHidden());
    EXPECT_TRUE(journal().empty());
    EXPECT_TRUE(notices.empty());
}

TEST_F(ModuleVisibilityTest, InsertionAndRemovalAnnounceVisibility)
{
    auto root = makeRoot();
    auto viewer = RecordingModule::named("viewer");
    viewer->setView(plat::View::create());
    // Unlike in child, the view is installed before the module joins the root. Joining is then the
    // step that makes the module visible, and the unhide callback appears right after the add
    // notice.
    root->view()->addSubview(viewer->view());
    viewer->viewWasInstalled();
    journal().clear();

    root->addSubmodule(viewer);
    EXPECT_EQ(journal(), (Names { "root: heard viewer added to root", "viewer: did unhide" }));
    journal().clear();
    root->removeSubmodule(viewer);
    // Both leaving notices come before the hide callback, which is sent last.
    EXPECT_EQ(
        journal(), (Names { "viewer: view of viewer leaving", "root: heard viewer leaving root", "viewer: did hide" }));

    journal().clear();
    auto hiddenRoot = makeRoot(false);
    hiddenRoot->addSubmodule(RecordingModule::named("late"));
    EXPECT_EQ(journal(), (Names { "root: heard late added to root" })) << "a hidden child is not announced";
}

TEST_F(ModuleVisibilityTest, AHideWaitsForThePanesRevealAnimation)
{
    auto root = makeRoot();
    auto container = child(PaneParentModule::named("container"), root);
    auto pane = RecordingModule::named("pane");
    // The reveal style is set before the pane joins its container. Together with a host view that
    // names the pane, it makes a hide wait for the end of the animation.
    pane->revealStyle = 1;
    auto host = PaneHostView::create();
    host->module = pane;
    container->view()->addSubview(host);
    pane->setView(plat::View::create());
    container->addSubmodule(pane);
    host->addSubview(pane->view());
    pane->viewWasInstalled();
    // A second child, so that the pane is not the only thing the container has to show.
    child(RecordingModule::named("other"), container);
    countVisibleNotices(pane);
    journal().clear();

    pane->hide(nullptr);
    // The state changes at once; just the announcement is held back. Code that reads isHidden can
    // therefore see the new value before observers hear of it.
    EXPECT_TRUE(pane->isHidden());
    EXPECT_TRUE(notices.empty()) << "nothing until the animation ends";
    pane->moduleDidFinishRevealAnimation();
    EXPECT_EQ(journal(), (Names { "pane: did hide" }));
    // The waiting hide was used up by the first call, so a repeated finish adds nothing and the
    // count stays at 1.
    pane->moduleDidFinishRevealAnimation();
    EXPECT_EQ(notices["pane"], 1);

    // The count stands at 1 here. The two unhides add one each, giving 3, and the hide between
    // them adds none, even when the finish call arrives afterwards.
    pane->unhideWithoutActivation(nullptr);
    pane->hide(nullptr);
    pane->unhideWithoutActivation(nullptr);
    pane->moduleDidFinishRevealAnimation();
    EXPECT_EQ(notices["pane"], 3) << "an unhide before the end clears the waiting hide";
}

TEST_F(ModuleVisibilityTest, MakingADeepModuleVisibleAnnouncesFromTheLowestChangedAncestor)
{
    auto root = makeRoot();
    auto outer = child(PaneParentModule::named("outer"), root);
    auto inner = child(PaneParentModule::named("inner"), outer);
    child(RecordingModule::named("sibling"), outer);
    auto leaf = child(RecordingModule::named("leaf"), inner);
    child(RecordingModule::named("leaf2"), inner);
    // Hiding this one view hides the leaf and leaf2 through their ancestor, while outer and
    // sibling stay visible.
    inner->view()->setHidden(true);
    ASSERT_TRUE(leaf->isHidden());
    journal().clear();

    EXPECT_EQ(leaf->makeVisible(), nullptr);
    EXPECT_FALSE(leaf->isHidden());
    // Announcements start at inner, the module whose view had been hidden, and go down. The leaf2
    // module is listed although it was not asked for, because it became visible too; outer and
    // root did not change and are absent.
    EXPECT_EQ(journal(), (Names { "inner: did unhide", "leaf: did unhide", "leaf2: did unhide" }));

    journal().clear();
    leaf->makeVisible();
    EXPECT_TRUE(journal().empty()) << "already visible";
}

} // namespace
