/*
 * Exercises the module tree through its public calls: inserting, moving, replacing, removing,
 * searching and limiting depth, then labels and key-value properties. Most tests start from one
 * small tree whose construction has been wiped from the journal, so the journal shows only what
 * the test itself caused. After changes, a recursive check confirms that parent links and child
 * lists agree.
 */
#include "ModuleTestSupport.h"

#include "Framework/Tessera/HCTesseraClasses.h"
#include "Platform/Foundation/Predicate.h"

#include <gtest/gtest.h>

using namespace moduletest;
using plat::Ref;

namespace {

using Modules = std::vector<Ref<HCViewModule>>;
using Names = std::vector<std::string>;

Names namesOf(const Modules& modules)
{
    Names names;
    for (const Ref<HCViewModule>& module : modules)
        names.push_back(module->identifier().stringValue());
    return names;
}

// Checks the tree's own rules at every module: each child names its parent, occurs once, and no
// module is its own ancestor.
::testing::AssertionResult treeIsSound(const Ref<HCViewModule>& root)
{
    for (const Ref<HCViewModule>& child : root->submodules()) {
        // Child list and parent link are stored on different modules, so both directions are
        // compared.
        if (child->supermodule() != root)
            return ::testing::AssertionFailure() << child->identifier().stringValue() << " names another parent";
        if (std::count(root->submodules().begin(), root->submodules().end(), child) != 1)
            return ::testing::AssertionFailure() << child->identifier().stringValue() << " occurs twice";
        // Tested before the recursion, so a child that is also above its parent is reported
        // instead of being followed round for ever. A module counts as its own ancestor, so a root
        // listed among its own children is caught too.
        if (child->isAncestorOfModule(root.get()))
            return ::testing::AssertionFailure() << child->identifier().stringValue() << " is below itself";
        // The first failure found below is passed up unchanged, so the message names the module
        // where the rule broke.
        if (auto below = treeIsSound(child); !below)
            return below;
    }
    return ::testing::AssertionSuccess();
}

// Keeps its own list, apart from the journal, so a test can tell what the delegate was told from
// what the modules heard.
class RecordingDelegate : public plat::Object, public HCViewModuleDelegate {
    PLAT_OBJECT(RecordingDelegate, plat::Object)
public:
    static Ref<RecordingDelegate> create() { return plat::makeObject<RecordingDelegate>(); }
    void moduleDidAddSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& submodule) override
    {
        heard.push_back("add " + submodule->identifier().stringValue() + " to " + module->identifier().stringValue());
    }
    void moduleWillRemoveSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& submodule) override
    {
        heard.push_back(
            "remove " + submodule->identifier().stringValue() + " from " + module->identifier().stringValue());
    }
    Names heard;

protected:
    RecordingDelegate() = default;
};
PLAT_DEFINE_CLASS(RecordingDelegate)

class ModuleTreeTest : public ModuleTest {
protected:
    // Builds root with the children browser and viewer, and timeline below viewer. The base setup
    // goes first because it registers the module classes, and the journal is cleared last because
    // each insertion writes to it.
    void SetUp() override
    {
        ModuleTest::SetUp();
        root = RecordingModule::named("root");
        browser = RecordingModule::named("browser");
        viewer = RecordingModule::named("viewer");
        timeline = RecordingModule::named("timeline");
        root->addSubmodule(browser);
        root->addSubmodule(viewer);
        viewer->addSubmodule(timeline);
        journal().clear();
    }

public:
    // Public because the lambdas in the table of refused insertions reach these through a
    // ModuleTreeTest reference, which protected access would not allow from a derived test class.
    Ref<RecordingModule> root, browser, viewer, timeline;
};

TEST_F(ModuleTreeTest, InsertionSetsTheParentAndEveryAncestorHearsOfIt)
{
    auto delegate = RecordingDelegate::create();
    // The delegate is set on the root only, while the insertion happens two levels further down.
    root->setDelegate(delegate);
    auto scopes = RecordingModule::named("scopes");
    timeline->addSubmodule(scopes);

    EXPECT_EQ(scopes->supermodule(), timeline);
    // The news climbs from the changed module to the root; browser is on another branch and hears
    // nothing.
    EXPECT_EQ(journal(),
        (Names { "timeline: heard scopes added to timeline", "viewer: heard scopes added to timeline",
            "root: heard scopes added to timeline" }));
    EXPECT_EQ(delegate->heard, (Names { "add scopes to timeline" }));
    EXPECT_TRUE(treeIsSound(root));
}

TEST_F(ModuleTreeTest, InsertionsThatWouldBreakTheTreeChangeNothing)
{
    struct Row {
        const char* name;
        std::function<void(ModuleTreeTest&)> insert;
    };
    // Covers a null module, a module into itself, and ancestors placed one and two levels below
    // themselves, by both addSubmodule() and insertSubmodule().
    const Row rows[] = {
        { "none", [](ModuleTreeTest& t) { t.viewer->addSubmodule(nullptr); } },
        { "the module itself", [](ModuleTreeTest& t) { t.viewer->addSubmodule(t.viewer); } },
        { "its parent", [](ModuleTreeTest& t) { t.viewer->addSubmodule(t.root); } },
        { "an ancestor under a descendant", [](ModuleTreeTest& t) { t.timeline->insertSubmodule(t.root, 0); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All rows run on the same tree, so the checks after each one also establish the starting
        // state for the next.
        row.insert(*this);
        EXPECT_EQ(namesOf(root->submodules()), (Names { "browser", "viewer" }));
        EXPECT_EQ(namesOf(viewer->submodules()), (Names { "timeline" }));
        EXPECT_TRUE(timeline->submodules().empty());
        EXPECT_EQ(root->supermodule(), nullptr);
        EXPECT_TRUE(journal().empty());
        EXPECT_TRUE(treeIsSound(root));
    }
}

TEST_F(ModuleTreeTest, ReinsertingAChildAtAnotherIndexMovesIt)
{
    root->insertSubmodule(viewer, 0);
    EXPECT_EQ(namesOf(root->submodules()), (Names { "viewer", "browser" }));
    // Adding a module that is already a child moves it to the end: viewer goes from index 0 back
    // to 1.
    root->addSubmodule(viewer);
    EXPECT_EQ(namesOf(root->submodules()), (Names { "browser", "viewer" }));
    // An index past the end means the last place, so 99 moves browser from index 0 to 1.
    root->reorderSubmodule(browser, 99);
    EXPECT_EQ(namesOf(root->submodules()), (Names { "viewer", "browser" }));
    EXPECT_TRUE(journal().empty()) << "a move is no addition";
    EXPECT_TRUE(treeIsSound(root));
}

TEST_F(ModuleTreeTest, AChildOfAnotherModuleLeavesItFirst)
{
    // Index 5 lies beyond browser's empty list, and timeline is still accepted.
    browser->insertSubmodule(timeline, 5);
    EXPECT_EQ(timeline->supermodule(), browser);
    EXPECT_TRUE(viewer->submodules().empty());
    // The old ancestors hear of the departure before the new ones hear of the arrival. The root is
    // above both parents, so it hears both.
    EXPECT_EQ(journal(),
        (Names { "viewer: heard timeline leaving viewer", "root: heard timeline leaving viewer",
            "browser: heard timeline added to browser", "root: heard timeline added to browser" }));
    EXPECT_TRUE(treeIsSound(root));
}

TEST_F(ModuleTreeTest, RemovalAndReplacement)
{
    // timeline is a grandchild of root, and removal looks at direct children only.
    root->removeSubmodule(timeline);
    EXPECT_EQ(timeline->supermodule(), viewer) << "not a child of root: ignored";
    EXPECT_TRUE(journal().empty());

    auto inspector = RecordingModule::named("inspector");
    // The newcomer takes over the index of the module it replaces, so inspector stands before
    // viewer.
    root->replaceSubmodule(browser, inspector);
    EXPECT_EQ(namesOf(root->submodules()), (Names { "inspector", "viewer" }));
    EXPECT_EQ(browser->supermodule(), nullptr);

    timeline->removeFromSupermodule();
    EXPECT_TRUE(viewer->submodules().empty());
    root->removeSubmodules({ inspector, viewer });
    EXPECT_TRUE(root->submodules().empty());
    EXPECT_TRUE(treeIsSound(root));
}

TEST_F(ModuleTreeTest, SearchesAndAncestry)
{
    auto scopes = RecordingModule::named("scopes");
    browser->addSubmodule(scopes);
    // Identifiers need not be unique in a tree. This twin sits under browser, the root's first
    // child, so a search from the root meets it before the timeline under viewer.
    auto twin = RecordingModule::named("timeline");
    browser->addSubmodule(twin);

    EXPECT_EQ(root->submoduleWithIdentifier("timeline"), twin) << "depth first: the browser's subtree comes first";
    EXPECT_EQ(viewer->submoduleWithIdentifier("timeline"), timeline);
    EXPECT_EQ(root->submoduleWithIdentifier("root"), nullptr) << "the module itself is not searched";
    EXPECT_EQ(root->submoduleWithIdentifier(plat::Value()), nullptr);

    EXPECT_TRUE(root->isAncestorOfModule(timeline.get()));
    // A module counts as its own ancestor, which is also why viewer and timeline share viewer
    // itself below.
    EXPECT_TRUE(timeline->isAncestorOfModule(timeline.get()));
    EXPECT_FALSE(timeline->isAncestorOfModule(root.get()));
    EXPECT_FALSE(root->isAncestorOfModule(nullptr));
    // timeline climbs through viewer and scopes through browser, so root is the first module on
    // both paths.
    EXPECT_EQ(timeline->ancestorSharedWithModule(scopes), root);
    EXPECT_EQ(viewer->ancestorSharedWithModule(timeline), viewer);
    EXPECT_EQ(timeline->ancestorSharedWithModule(RecordingModule::named("elsewhere")), nullptr);
    EXPECT_EQ(timeline->ancestorSharedWithModule(nullptr), nullptr);
}

TEST_F(ModuleTreeTest, RecursivelyPerformingASelectorVisitsTheTreeInOrder)
{
    root->recursivelyPerformSelector(plat::Selector("update"));
    // Each parent comes before its children, and siblings follow in list order.
    EXPECT_EQ(journal(), (Names { "root: update", "browser: update", "viewer: update", "timeline: update" }));
}

TEST_F(ModuleTreeTest, TreesDeeperThanTheCapAreRefused)
{
    // A chain as deep as allowed, then one module more, directly and as a subtree.
    Ref<HCViewModule> bottom = timeline;
    // root, viewer and timeline already fill three levels, so with a limit of 128 the loop adds
    // 125 modules and bottom ends on level 128.
    for (std::size_t depth = 3; depth < HCViewModule::MaximumTreeDepth; ++depth) {
        auto next = HCViewModule::create();
        bottom->addSubmodule(next);
        // Stops at once if an insertion is refused; otherwise the chain would go on growing from a
        // detached module.
        ASSERT_EQ(next->supermodule(), bottom);
        bottom = next;
    }
    auto extra = RecordingModule::named("extra");
    m_log.expect("WARNING: Cannot insert module " + extra->description() + " into " + bottom->description()
        + ": the module tree would be deeper than 128 levels.");
    bottom->addSubmodule(extra);
    EXPECT_EQ(extra->supermodule(), nullptr);

    auto pair = RecordingModule::named("pair");
    pair->addSubmodule(RecordingModule::named("inner"));
    // above is on level 127. The pair needs two levels and would reach 129, so it is refused as a
    // whole, while the single extra module reaches exactly 128.
    auto above = bottom->supermodule();
    m_log.expect("WARNING: Cannot insert module " + pair->description() + " into " + above->description()
        + ": the module tree would be deeper than 128 levels.");
    above->addSubmodule(pair);
    EXPECT_EQ(pair->supermodule(), nullptr);
    above->addSubmodule(extra);
    EXPECT_EQ(extra->supermodule(), above) << "a single module still fits there";
}

TEST_F(ModuleTreeTest, IdentityAndLabels)
{
    auto controller = FakeWindowController::create();
    auto window = plat::Window::create(plat::makeRect(0, 0, 200, 100), 0);
    window->setWindowController(controller);
    // Only the root gets a view in the window, so a label change on viewer has to climb to find
    // the window controller.
    root->setView(plat::View::create());
    window->contentView()->addSubview(root->view());

    int identifierNotices = 0;
    auto token = viewer->observe("identifier", plat::KeyValueObservingOptions::New,
        [&](const std::string&, const plat::KeyValueChange&) { ++identifierNotices; });
    // The setup already gave viewer this identifier, yet observers are still notified.
    viewer->setIdentifier("viewer");
    EXPECT_EQ(identifierNotices, 1) << "set even when equal";

    viewer->setLabel("Viewer");
    EXPECT_EQ(controller->titleSynchronisations, 1) << "the change climbs to the root's window controller";
    viewer->setLabel("Viewer");
    EXPECT_EQ(controller->titleSynchronisations, 1) << "an equal label changes nothing";
    // The label is the last path component, while the full path is kept as the represented file
    // name.
    viewer->setLabelAsFilename("/media/Reel 1.mov");
    EXPECT_EQ(viewer->label(), "Reel 1.mov");
    EXPECT_EQ(viewer->representedFilename(), "/media/Reel 1.mov");
    EXPECT_EQ(controller->titleSynchronisations, 2);
    // The label text is the same as before, but the represented file name goes away, so this still
    // counts as a change and the count rises from 2 to 3.
    viewer->setLabel("Reel 1.mov");
    EXPECT_EQ(viewer->representedFilename(), std::nullopt) << "no file name removes it";
    EXPECT_EQ(controller->titleSynchronisations, 3);

    EXPECT_EQ(viewer->tag(), 0);
    viewer->setTag(7);
    EXPECT_EQ(viewer->valueForKey("tag").integerValue(), 7);
    EXPECT_EQ(viewer->windowTitle(), "Reel 1.mov");
    EXPECT_EQ(viewer->tabLabel(), "Reel 1.mov");
    root->view()->removeFromSuperview();
}

TEST_F(ModuleTreeTest, KeyValuePropertiesServeConditions)
{
    struct Row {
        const char* format;
        bool holds;
    };
    viewer->setLabel("Viewer");
    viewer->setTag(3);
    // viewer has no installed view, so it reads as hidden, not visible and not active. Its nib
    // name falls back to the class name, and the third row follows a key path through the parent.
    const Row rows[] = {
        { "identifier == 'viewer'", true },
        { "label == 'Viewer' AND tag == 3", true },
        { "supermodule.identifier == 'root'", true },
        { "hidden == YES", true },
        { "visible == NO", true },
        { "active == NO", true },
        { "viewInstalled == NO", true },
        { "moduleNibName == 'RecordingModule'", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        EXPECT_EQ(plat::Predicate::predicateWithFormat(row.format)->evaluateWithObject(viewer), row.holds);
    }
}

} // namespace
