/*
 * Checks how a tree of modules is read from layout dictionaries and written back: keys, order of
 * reading, reuse policies, sublayouts and wrong file data. Most tests give an array of
 * dictionaries to configureSubmodules, or one dictionary to applyLayoutDictionary, then compare
 * the children, the written dictionary and the log. Dictionaries name their classes as text, so
 * the fixture registers the module classes defined here before a test reads anything. Those
 * classes note their hooks in a shared journal, which shows the order across parent and child.
 */
#include "LayoutTestSupport.h"
#include "ModuleTestSupport.h"

#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace moduletest;
using plat::Array;
using plat::Dictionary;
using plat::Ref;
using plat::Value;

namespace {

using Names = std::vector<std::string>;

/// A module that makes its view in code when asked to, and records what it reads in the journal.
class LayoutModule : public HCViewModule {
    PLAT_OBJECT(LayoutModule, HCViewModule)
public:
    static Ref<LayoutModule> create() { return plat::makeObject<LayoutModule>(); }

    bool loadView() override
    {
        if (!makesView)
            return HCViewModule::loadView();
        setView(plat::View::create(plat::makeRect(0, 0, 50, 40)));
        return true;
    }
    void takeContentLayoutFromDictionary(const Dictionary* content) override
    {
        // A null content is noted as "(none)" and an empty dictionary as "{}", so the journal
        // tells the two apart.
        journal().push_back(name() + ": content " + (content ? Value(*content).description() : "(none)"));
        HCViewModule::takeContentLayoutFromDictionary(content);
    }
    void preLayout(const Dictionary&) override { journal().push_back(name() + ": pre-layout"); }
    void postLayout(const Dictionary&) override { journal().push_back(name() + ": post-layout"); }
    std::string name() const { return identifier().isNull() ? "(none)" : identifier().stringValue(); }

    // Shared by all modules of these classes, so a test that sets it changes modules made before
    // and after alike. SetUp turns it off again, since the value would otherwise carry over into
    // the next test.
    inline static bool makesView {};

protected:
    LayoutModule() = default;
};
PLAT_DEFINE_CLASS(LayoutModule)

/// Leaves its parent at the end of its reading, as a window module left without children does.
class LeavingModule : public LayoutModule {
    PLAT_OBJECT(LeavingModule, LayoutModule)
public:
    static Ref<LeavingModule> create() { return plat::makeObject<LeavingModule>(); }
    // Runs while the parent is still going through its array, so the parent's list of children
    // shrinks in the middle of its reading. The journal gets no post-layout entry from this class.
    void postLayout(const Dictionary&) override { removeFromSupermodule(); }

protected:
    LeavingModule() = default;
};
PLAT_DEFINE_CLASS(LeavingModule)

/// Reads its sublayouts from the bundle its class names, as a host's plug-in module does.
class PluginModule : public LayoutModule {
    PLAT_OBJECT(PluginModule, LayoutModule)
public:
    static Ref<PluginModule> create() { return plat::makeObject<PluginModule>(); }

protected:
    PluginModule() = default;
};
PLAT_DEFINE_CLASS(PluginModule)

class PluginChildModule : public PluginModule {
    // Is given no bundle identifier of its own, so a sublayout in the plug-in's bundle is found
    // for it just when the lookup climbs to its superclass.
    PLAT_OBJECT(PluginChildModule, PluginModule)
public:
    static Ref<PluginChildModule> create() { return plat::makeObject<PluginChildModule>(); }

protected:
    PluginChildModule() = default;
};
PLAT_DEFINE_CLASS(PluginChildModule)

Value module(const std::string& cls, const std::string& identifier, Array submodules = {}, Dictionary extra = {})
{
    // The extra entries go in first, so "Class", "Submodules" and a non-empty identifier replace
    // entries of the same name. A test that needs a wrong "Submodules" value must therefore build
    // its dictionary by hand.
    Dictionary dictionary = std::move(extra);
    dictionary["Class"] = cls;
    if (!identifier.empty())
        dictionary["Identifier"] = identifier;
    // Set even when the array is empty, because a module without children writes an empty array
    // too. This lets a dictionary made here be compared directly with what a module writes back.
    dictionary["Submodules"] = std::move(submodules);
    return dictionary;
}

// Lets a test pass a temporary array: configureSubmodules wants a pointer, and the reference keeps
// the array alive until the call returns.
void configure(const Ref<HCViewModule>& parent, const Array& dictionaries)
{
    parent->configureSubmodules(&dictionaries);
}

// Lists the children in order. A null identifier becomes "(none)", so a child without one still
// takes its place in the comparison.
Names identifiersOf(const Ref<HCViewModule>& parent)
{
    Names names;
    for (const Ref<HCViewModule>& child : parent->submodules())
        names.push_back(child->identifier().isNull() ? "(none)" : child->identifier().stringValue());
    return names;
}

// Holds the root module that most tests fill, along with the scoped manager, the two recorders and
// a temporary folder. The root is made in SetUp, after its class is registered, and let go in
// TearDown, while the manager and the recorders are still there.
class ModuleLayoutDictionaryTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        // A class named in a dictionary is looked up by its text, so "LayoutModule" and the others
        // must be registered before any reading.
        for (const plat::Class* cls : { &LayoutModule::staticClass(), &LeavingModule::staticClass(),
                 &PluginModule::staticClass(), &PluginChildModule::staticClass() })
            plat::ClassRegistry::registerClass(*cls);
        LayoutModule::makesView = false;
        root = LayoutModule::create();
        root->setIdentifier("root");
    }

    void TearDown() override
    {
        // Let go before the base class cleans up, so that the tree does not outlive what that step
        // takes down.
        root = nullptr;
        plat::Bundle::setMainBundle(nullptr);
        // The main bundle and a class's bundle identifier are shared by the whole process. Left
        // set, they would let a later test find sublayouts it did not write.
        PluginModule::staticClass().setBundleIdentifier({});
        ModuleTest::TearDown();
    }

    /// Makes the test's folder the main bundle and writes a sublayout file below its "Sublayouts".
    void writeSublayout(const std::string& relative, const Array& modules,
        const std::string& bounds = "{{0, 0}, {0, 0}}", const std::filesystem::path& bundle = {})
    {
        // A relative name may hold folders: "Editing/Timeline" ends up as
        // Resources/Sublayouts/Editing/Timeline.moduleLayout, which is why the parent folders are
        // made first.
        const std::filesystem::path folder = bundle.empty() ? m_folder.path() : bundle;
        const std::filesystem::path path = folder / "Resources" / "Sublayouts" / (relative + ".moduleLayout");
        std::filesystem::create_directories(path.parent_path());
        // A failed assertion here leaves this helper but not the test that called it. The display
        // name is set to "ignored" because a sublayout goes by its path, and a test that saw this
        // word would have taken the wrong name.
        ASSERT_TRUE(plat::PropertyList::writeFile(path.string(),
            Dictionary { { "Layouts", modules }, { "Bounds", bounds }, { "Display Name", "ignored" } },
            plat::PropertyList::Format::XML));
        // Done after the file is in place. When the caller names a bundle, the main bundle stays
        // as it is, so a test can fill another bundle without changing where the lookup starts.
        if (bundle.empty())
            plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath(m_folder.str()));
    }

    Ref<LayoutModule> root;
    test::ScopedLayoutManager manager;
    test::ScopedAssertionRecorder assertions;
    test::LogCapture log;
    test::TempDir m_folder;
};

TEST_F(ModuleLayoutDictionaryTest, AClassAloneMakesAPlainModuleAndWritesBackEmptySubmodules)
{
    configure(root, Array { module("LayoutModule", "") });
    ASSERT_EQ(root->submodules().size(), 1u);
    const Ref<HCViewModule>& child = root->submodules()[0];
    EXPECT_EQ(child->tag(), 0);
    EXPECT_TRUE(child->identifier().isNull());
    EXPECT_TRUE(child->submodules().empty());
    // A tag of 0 and a null identifier are left out, while "Submodules" is written even when
    // empty.
    EXPECT_EQ(child->layoutDictionary(), (Dictionary { { "Class", "LayoutModule" }, { "Submodules", Array {} } }));
    EXPECT_TRUE(assertions.failures().empty());
}

TEST_F(ModuleLayoutDictionaryTest, WritesItsKeysAndReadsThemBack)
{
    LayoutModule::makesView = true;
    auto viewer = LayoutModule::create();
    viewer->setIdentifier("viewer");
    viewer->setTag(-7);
    // Asking for the view loads it, and from then on the module has a frame to write.
    ASSERT_TRUE(viewer->view());
    viewer->view()->setFrame(plat::makeRect(10, 20, 300, 200));
    // Its view never loaded, so it has no geometry to write.
    auto timeline = LayoutModule::create();
    // An identifier may be a number, and it must come back as the integer 42, not as the text
    // "42".
    timeline->setIdentifier(Value(std::int64_t { 42 }));
    viewer->addSubmodule(timeline);
    root->addSubmodule(viewer);

    const Dictionary written = viewer->layoutDictionary();
    const Dictionary expected { { "Class", "LayoutModule" }, { "Tag", std::int64_t { -7 } }, { "Identifier", "viewer" },
        { "Geometry", Dictionary { { "Frame", "{{10, 20}, {300, 200}}" } } },
        { "Submodules",
            Array { Dictionary {
                { "Class", "LayoutModule" }, { "Identifier", std::int64_t { 42 } }, { "Submodules", Array {} } } } } };
    // Compared as text, so that a failure prints both dictionaries in full.
    EXPECT_EQ(Value(written).description(), Value(expected).description());

    // Read into a new tree, the dictionary comes back the same.
    auto other = LayoutModule::create();
    configure(other, Array { written });
    ASSERT_EQ(other->submodules().size(), 1u);
    const Ref<HCViewModule> copy = other->submodules()[0];
    EXPECT_EQ(copy->tag(), -7);
    // Loads the view of the copy but not that of its child, so the child still writes no
    // "Geometry", just as the expected dictionary has it.
    copy->view();
    EXPECT_EQ(copy->view()->frame(), plat::makeRect(10, 20, 300, 200)) << "the frame waited for the view";
    EXPECT_EQ(Value(copy->layoutDictionary()).description(), Value(expected).description());
}

TEST_F(ModuleLayoutDictionaryTest, HooksAndTheOrderOfReading)
{
    LayoutModule::makesView = true;
    auto loaded = LayoutModule::create();
    loaded->setIdentifier("loaded");
    loaded->view();
    // Loading the view may itself add entries, and these must not mix with those of the reading
    // below.
    journal().clear();
    // The child is read completely, hooks included, between the parent's pre-layout and its
    // content. Content that refers to children therefore finds them in place, and post-layout
    // comes last, when all is read.
    loaded->applyLayoutDictionary(Dictionary { { "Class", "LayoutModule" }, { "Content", Dictionary { { "a", 1 } } },
        { "Submodules", Array { module("LayoutModule", "child") } } });
    EXPECT_EQ(journal(),
        (Names { "loaded: pre-layout", "child: pre-layout", "child: post-layout", "loaded: content {a = 1; }",
            "loaded: post-layout" }));

    // Without "Content" a loaded module is given none; a module whose view is not loaded yet gets
    // an empty content once it loads.
    journal().clear();
    loaded->applyLayoutDictionary(Dictionary { { "Class", "LayoutModule" } });
    EXPECT_EQ(journal(), (Names { "loaded: pre-layout", "loaded: content (none)", "loaded: post-layout" }));
    auto waiting = LayoutModule::create();
    waiting->setIdentifier("waiting");
    waiting->applyLayoutDictionary(Dictionary { { "Class", "LayoutModule" } });
    // Cleared after the reading, so the entry below can come from the loading of the view alone.
    journal().clear();
    waiting->view();
    EXPECT_EQ(journal(), (Names { "waiting: content {}" }));
}

TEST_F(ModuleLayoutDictionaryTest, AModuleWithoutItsViewWritesBackWhatItWasGiven)
{
    // "Host Geometry" is a key the module does not write itself. It shows below whether the stored
    // dictionary is returned or a new one is made from the view.
    const Dictionary geometry { { "Frame", "{{1, 2}, {3, 4}}" }, { "Host Geometry", Array { 1, 2 } } };
    const Dictionary content { { "ActiveTab", 2 }, { "Nested", Dictionary { { "x", true } } } };
    const Value given = module("LayoutModule", "pane", {}, { { "Geometry", geometry }, { "Content", content } });
    configure(root, Array { given });
    const Ref<HCViewModule> pane = root->submodules().at(0);
    EXPECT_FALSE(pane->isNibLoaded());
    EXPECT_EQ(pane->geometryLayoutDictionary(), geometry);
    EXPECT_EQ(pane->contentLayoutDictionary(), content);
    EXPECT_EQ(Value(pane->layoutDictionary()), given);

    // Once the view loads, the module writes what its view says.
    LayoutModule::makesView = true;
    journal().clear();
    pane->view();
    EXPECT_EQ(journal(), (Names { "pane: content {ActiveTab = 2; Nested = {x = 1; }; }" }));
    EXPECT_EQ(pane->view()->frame(), plat::makeRect(1, 2, 3, 4));
    // With the view loaded, the geometry is made from its frame, so "Host Geometry" is gone. The
    // frame is the same since it was applied when the view loaded.
    EXPECT_EQ(pane->geometryLayoutDictionary(), (Dictionary { { "Frame", "{{1, 2}, {3, 4}}" } }));
    // The content was handed over on loading and is no longer kept. LayoutModule adds nothing to
    // the written content, so the result is empty.
    EXPECT_EQ(pane->contentLayoutDictionary(), Dictionary {});
}

TEST_F(ModuleLayoutDictionaryTest, GeometryWithoutAFrameFillsTheSuperview)
{
    LayoutModule::makesView = true;
    auto parentView = plat::View::create(plat::makeRect(0, 0, 640, 480));
    auto pane = LayoutModule::create();
    parentView->addSubview(pane->view());
    pane->view()->setFrameOrigin({ 5, 6 });
    for (const Dictionary& geometry : { Dictionary {}, Dictionary { { "Other", 1 } } }) {
        // Shrunk before each reading, so that a size left over from the previous round cannot pass
        // for a new result. The origin is not touched: filling takes the size 640 by 480 from the
        // superview but leaves the view at (5, 6).
        pane->view()->setFrameSize({ 1, 1 });
        pane->takeGeometryLayoutFromDictionary(&geometry);
        EXPECT_EQ(pane->view()->frame(), plat::makeRect(5, 6, 640, 480));
    }
    pane->view()->setFrameSize({ 1, 1 });
    pane->takeGeometryLayoutFromDictionary(nullptr);
    EXPECT_EQ(pane->view()->frame(), plat::makeRect(5, 6, 640, 480));
}

TEST_F(ModuleLayoutDictionaryTest, UnderPolicyZeroEachReadingMakesNewChildren)
{
    const Array children { module("LayoutModule", "a"), module("LayoutModule", "b") };
    root->configureSubmodules(&children);
    // A copy that keeps the first children alive after they leave. Without it a new module could
    // be made at the address of an old one and compare equal to it, and their parents could not be
    // asked for below.
    const auto first = root->submodules();
    root->configureSubmodules(&children);
    ASSERT_EQ(identifiersOf(root), (Names { "a", "b" }));
    EXPECT_NE(root->submodules()[0], first[0]);
    EXPECT_NE(root->submodules()[1], first[1]);
    EXPECT_EQ(first[0]->supermodule(), nullptr) << "the first ones left";
    EXPECT_EQ(first[1]->supermodule(), nullptr);
}

TEST_F(ModuleLayoutDictionaryTest, RegisteredModulesMoveToTheParentThatNamesThemNext)
{
    const Value shared = module("LayoutModule", "inspector", {}, { { "Reuse Policy", 2 } });
    auto window1 = LayoutModule::create();
    auto window2 = LayoutModule::create();
    // No "inspector" is registered yet, so this reading makes the module and registers it; later
    // readings find that one.
    configure(window1, Array { shared, module("LayoutModule", "other") });
    const Ref<HCViewModule> inspector = window1->submodules().at(0);
    EXPECT_EQ(inspector->reusePolicy(), HCReuseRegisteredModule);
    auto registry = HCModuleRegistry::sharedInstance();
    EXPECT_EQ(registry->moduleWithIdentifier("inspector", manager->context), inspector) << "kept by the manager";

    // The registered module leaves window1 and takes the second place in window2, as this array
    // has it. A module has one parent at a time.
    configure(window2, Array { module("LayoutModule", "first"), shared });
    EXPECT_EQ(identifiersOf(window2), (Names { "first", "inspector" }));
    EXPECT_EQ(window2->submodules()[1], inspector);
    EXPECT_EQ(identifiersOf(window1), (Names { "other" }));
    EXPECT_EQ(inspector->layoutDictionary().at("Reuse Policy"), Value(std::int64_t { 2 }));

    // Reading the same array again keeps the children it reuses and their order.
    configure(window2, Array { shared, module("LayoutModule", "second") });
    // The array decides the order: the inspector was second and is now first, while "first" is no
    // longer named and has left.
    EXPECT_EQ(identifiersOf(window2), (Names { "inspector", "second" }));
    EXPECT_EQ(window2->submodules()[0], inspector);
}

TEST_F(ModuleLayoutDictionaryTest, DocumentModulesNeedTheLayoutDocument)
{
    const Value dictionary = module("LayoutModule", "notes", {}, { { "Reuse Policy", 1 } });
    // The manager's document is still null at this point. Policy 1 looks modules up by document,
    // so the entry is logged and left out instead of becoming a plain new module.
    log.expect("Cannot create submodule \"notes\" from dictionary. Reuse policy is HCReuseExistingModuleInDocument "
               "but document is nil.");
    configure(root, Array { module("LayoutModule", "kept"), dictionary });
    EXPECT_EQ(identifiersOf(root), (Names { "kept" })) << "the parent keeps its other children";

    // A plain responder stands for the document. It is the context under which the module is
    // registered, as the lookup below shows.
    manager->document = plat::Responder::create();
    configure(root, Array { dictionary });
    const Ref<HCViewModule> notes = root->submodules().at(0);
    auto registry = HCModuleRegistry::sharedInstance();
    EXPECT_EQ(registry->moduleWithIdentifier("notes", manager->document), notes);
    auto other = LayoutModule::create();
    // With the same document the second parent gets the very same module, taken over from the
    // root.
    configure(other, Array { dictionary });
    EXPECT_EQ(other->submodules().at(0), notes);

    // Another document has modules of its own.
    manager->document = plat::Responder::create();
    configure(other, Array { dictionary });
    EXPECT_NE(other->submodules().at(0), notes);
    EXPECT_TRUE(assertions.failures().empty());
}

TEST_F(ModuleLayoutDictionaryTest, TheSharedIdentifierGivesTheSharedInstanceWhateverThePolicy)
{
    const std::string shared = HCViewModule::sharedInstanceIdentifier(LayoutModule::staticClass());
    EXPECT_EQ(shared, "LayoutModule-shared instance");
    // Policy 1 without a document and the unexpected policy 9 would each log a line for an
    // ordinary identifier. The empty log at the end shows that the shared identifier is dealt with
    // before the policy matters.
    for (std::int64_t policy : { 0, 1, 2, 9 }) {
        SCOPED_TRACE(policy);
        configure(root, Array { module("LayoutModule", shared, {}, { { "Reuse Policy", policy } }) });
        EXPECT_EQ(root->submodules().at(0), HCViewModule::sharedInstance(LayoutModule::staticClass()));
    }
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ModuleLayoutDictionaryTest, AChildThatLeavesWhileReadingKeepsTheInsertionIndex)
{
    // "b" is entry 2 of the array, but with "gone" removed there is just one child when its turn
    // comes, so it belongs at index 1. Taking the array position as the insertion index would go
    // past the end of the list.
    configure(
        root, Array { module("LayoutModule", "a"), module("LeavingModule", "gone"), module("LayoutModule", "b") });
    EXPECT_EQ(identifiersOf(root), (Names { "a", "b" }));
}

TEST_F(ModuleLayoutDictionaryTest, UnknownKeysAreWrittenBack)
{
    // One key is unknown to the module and two belong to container modules. The unknown one is
    // kept and written back; the other two are dropped, even though this module does not use them.
    const Value given = module("LayoutModule", "pane", {},
        { { "Host Key", Dictionary { { "x", 1 } } }, { "containersLayout", Dictionary { { "root", Dictionary {} } } },
            { "showWindowFooter", true } });
    configure(root, Array { given });
    const Dictionary written = root->submodules().at(0)->layoutDictionary();
    EXPECT_EQ(written.at("Host Key"), (Value(Dictionary { { "x", 1 } })));
    EXPECT_EQ(written.count("containersLayout"), 0u) << "container modules write their own keys";
    EXPECT_EQ(written.count("showWindowFooter"), 0u);

    // A new reading replaces what was kept.
    root->submodules().at(0)->applyLayoutDictionary(Dictionary { { "Class", "LayoutModule" } });
    EXPECT_EQ(root->submodules().at(0)->layoutDictionary().count("Host Key"), 0u);
}

// File data never reaches the assertion handler: each wrong value is logged and counts as absent,
// each child that cannot be made is logged and left out, and the reading goes on.
TEST_F(ModuleLayoutDictionaryTest, WrongValuesAreLoggedAndSkipped)
{
    const std::string ofRoot = "WARNING: layout of LayoutModule \"root\": ignored ";
    // One wrong child for the root, always followed by a good sibling "x". The log must hold
    // exactly the listed lines, so a wrong value may not be reported twice or cause other
    // messages.
    struct Row {
        const char* name;
        Value child;
        Names log;
        Names children; // the identifiers the root has afterwards, "x" being the good sibling
    };
    // In the first five rows no module can be made, so "x" is left alone. In the others the module
    // is made and just the wrong value counts as absent. The tag of 1 shifted by 40 is
    // 1099511627776, too large for 32 bits; it is reported, not cut down to its lower half, which
    // would be 0.
    const Row rows[] = {
        { "no class", Dictionary { { "Identifier", "p" } },
            { "Cannot create submodule from dictionary. The \"Class\" key is missing from the dictionary: "
              "{Identifier = p; }" },
            { "x" } },
        { "class not a text", Dictionary { { "Class", 5 } },
            { ofRoot + "\"Class\" of a submodule: expected class name, found integer." }, { "x" } },
        { "unknown class", Dictionary { { "Class", "NoSuchModule" } },
            { "Cannot create submodule from dictionary. Module class \"NoSuchModule\" does not exist. The dictionary "
              "is: {Class = NoSuchModule; }" },
            { "x" } },
        { "class of no module", Dictionary { { "Class", "HCModuleRegistry" } },
            { "Cannot create submodule from dictionary. Class \"HCModuleRegistry\" is not a module class. The "
              "dictionary is: {Class = HCModuleRegistry; }" },
            { "x" } },
        { "not a dictionary", Value("LayoutModule"),
            { ofRoot + "\"Submodules.0\": expected module dictionary, found string." }, { "x" } },
        { "unexpected policy", module("LayoutModule", "p", {}, { { "Reuse Policy", 7 } }),
            { "Cannot instantiate module \"LayoutModule\" from dictionary. Dictionary specified an unexpected reuse "
              "policy 7." },
            { "p", "x" } },
        { "policy not a number", module("LayoutModule", "p", {}, { { "Reuse Policy", "2" } }),
            { ofRoot + "\"Reuse Policy\" of a submodule: expected integer, found string." }, { "p", "x" } },
        { "registered without identifier", Dictionary { { "Class", "LayoutModule" }, { "Reuse Policy", 2 } },
            { "Error in module configuration. Identifier must be non-nil when the reuse policy is "
              "HCReuseRegisteredModule: {Class = LayoutModule; \"Reuse Policy\" = 2; }" },
            { "(none)", "x" } },
        { "document without identifier", Dictionary { { "Class", "LayoutModule" }, { "Reuse Policy", 1 } },
            { "Error in module configuration. Identifier must be non-nil when the reuse policy is "
              "HCReuseExistingModuleInDocument: {Class = LayoutModule; \"Reuse Policy\" = 1; }" },
            { "(none)", "x" } },
        { "tag not a number", module("LayoutModule", "p", {}, { { "Tag", "3" } }),
            { "WARNING: layout of LayoutModule \"p\": ignored \"Tag\": expected integer, found string." },
            { "p", "x" } },
        { "tag too large", module("LayoutModule", "p", {}, { { "Tag", std::int64_t { 1 } << 40 } }),
            { "WARNING: layout of LayoutModule \"p\": ignored \"Tag\": expected 32-bit integer, found integer." },
            { "p", "x" } },
        { "geometry an array", module("LayoutModule", "p", {}, { { "Geometry", Array { 1 } } }),
            { "WARNING: layout of LayoutModule \"p\": ignored \"Geometry\": expected dictionary, found array." },
            { "p", "x" } },
        { "content a text", module("LayoutModule", "p", {}, { { "Content", "x" } }),
            { "WARNING: layout of LayoutModule \"p\": ignored \"Content\": expected dictionary, found string." },
            { "p", "x" } },
        { "submodules a text", Dictionary { { "Class", "LayoutModule" }, { "Identifier", "p" }, { "Submodules", "q" } },
            { "WARNING: layout of LayoutModule \"p\": ignored \"Submodules\": expected array, found string." },
            { "p", "x" } },
        { "sublayout a number", module("LayoutModule", "p", {}, { { "Sublayout", 3 } }),
            { "WARNING: layout of LayoutModule \"p\": ignored \"Sublayout\": expected sublayout name, found integer." },
            { "p", "x" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one root and one capture. Clearing leaves each row its own lines, and the
        // children of the row before are replaced by the new reading.
        log.clear();
        configure(root, Array { row.child, module("LayoutModule", "x") });
        EXPECT_EQ(log.lines(), row.log);
        EXPECT_EQ(identifiersOf(root), row.children);
        // Wherever a policy was wrong or could not be followed, the module falls back to the plain
        // one, so a later reading makes a new child instead of reusing this one.
        for (const Ref<HCViewModule>& child : root->submodules())
            EXPECT_EQ(child->reusePolicy(), HCCreateModule);
    }
    EXPECT_TRUE(assertions.failures().empty()) << "file data reached the assertion handler";
    // The lines were already compared row by row, so what the capture still holds from the last
    // row needs no expectation of its own.
    log.allowAny();
}

TEST_F(ModuleLayoutDictionaryTest, WrongGeometryOfALoadedViewIsLoggedAndTheViewFillsItsSuperview)
{
    LayoutModule::makesView = true;
    auto parentView = plat::View::create(plat::makeRect(0, 0, 640, 480));
    auto pane = LayoutModule::create();
    pane->setIdentifier("pane");
    parentView->addSubview(pane->view());
    const std::string ignored = "WARNING: layout of LayoutModule \"pane\": ignored \"Frame\" of its geometry: ";
    // The first frame is a string but has "nan" for its width, so it is refused as rectangle text
    // although its type is right. The second is refused for its type.
    log.expect(ignored + "expected rectangle text, found string.");
    log.expect(ignored + "expected rectangle text, found integer.");
    for (const Value& frame : { Value("{{0, 0}, {nan, 1}}"), Value(12) }) {
        // Sets a known frame before each reading. A refused frame counts as none, so the origin
        // (1, 1) stays and the size becomes that of the superview.
        pane->view()->setFrame(plat::makeRect(1, 1, 1, 1));
        pane->applyLayoutDictionary(
            Dictionary { { "Class", "LayoutModule" }, { "Geometry", Dictionary { { "Frame", frame } } } });
        EXPECT_EQ(pane->view()->frame(), plat::makeRect(1, 1, 640, 480));
    }
}

TEST_F(ModuleLayoutDictionaryTest, ModulesThatCannotBecomeChildrenReadNothing)
{
    // A registered module named as a child of its own child: the tree stays as it was, and the
    // dictionary meant for a child is not read by the ancestor.
    auto top = LayoutModule::create();
    top->setIdentifier("top");
    // Registered by hand under the manager's context, which is where policy 2 looks, so the
    // dictionary below finds this module instead of making a new one.
    HCModuleRegistry::sharedInstance()->registerModule(top, manager->context);
    top->addSubmodule(root);
    root->addSubmodule(LayoutModule::create());
    log.expect("WARNING: layout of LayoutModule \"root\": ignored \"Submodules.0\": LayoutModule \"top\" cannot become "
               "its submodule.");
    // Adding "top" below the root would close a circle, since the root is already its child. The
    // entry is refused, and the unnamed child added above leaves because the array does not name
    // it.
    configure(root, Array { module("LayoutModule", "top", {}, { { "Reuse Policy", 2 } }) });
    EXPECT_EQ(root->supermodule(), top);
    EXPECT_EQ(identifiersOf(top), (Names { "root" }));
    EXPECT_TRUE(root->submodules().empty()) << "children not named leave";
}

TEST_F(ModuleLayoutDictionaryTest, ReadingStopsSixtyFourDictionariesDown)
{
    // Ten thousand levels of submodules: the tree is built 64 levels deep and the rest is skipped
    // with one line; nothing is thrown and nothing overflows.
    Value chain = module("LayoutModule", "bottom");
    for (int level = 0; level < 10000; ++level) {
        Array below;
        // Moved and not copied, so that wrapping one more level does not copy the whole chain
        // built so far.
        below.push_back(std::move(chain));
        chain = module("LayoutModule", "", std::move(below));
    }
    log.expect("WARNING: layout of LayoutModule: submodules nested deeper than 64 levels are ignored.");
    // The root reads the outermost dictionary itself, so it takes up the first of the 64 levels.
    root->applyLayoutDictionary(*chain.dictionaryIf());
    // Starts at 1 because the root counts as a level: 64 means the root and 63 modules below it.
    std::size_t depth = 1;
    for (Ref<HCViewModule> module = root; !module->submodules().empty(); module = module->submodules()[0])
        ++depth;
    EXPECT_EQ(depth, 64u);
    EXPECT_TRUE(assertions.failures().empty());
    // Dismantled level by level, so the test's own clean-up stays shallow too.
    for (Array* below = chain.dictionaryIf()->at("Submodules").arrayIf(); below && !below->empty();) {
        // Taken out into a local first, because the inner dictionary lives inside chain, and
        // assigning to chain destroys the array that held it.
        Value next = std::move(below->front());
        chain = std::move(next);
        // The pointer must be fetched again, since the old array went with the old chain. Each
        // level was made by module(), which sets "Submodules", so the key is found down to the
        // bottom, whose empty array ends the loop.
        below = chain.dictionaryIf()->at("Submodules").arrayIf();
    }
}

TEST_F(ModuleLayoutDictionaryTest, SublayoutsSupplyTheChildrenAndAreWrittenBackByTheirPath)
{
    writeSublayout("Editing/Timeline", Array { module("LayoutModule", "ruler"), module("LayoutModule", "tracks") },
        "{{0, 0}, {800, 300}}");
    // Each notice notes the sublayout's name and the number of children at that moment, which
    // shows on which side of the change it was sent.
    std::vector<std::string> notices;
    auto center = plat::NotificationCenter::defaultCenter();
    auto will = center->addObserver(HCModuleSubLayoutWillChangeNotification, root, [&](const plat::Notification& n) {
        notices.push_back("will " + n.userInfo().at("Layout").objectAs<HCModuleLayout>()->sublayoutName() + " "
            + std::to_string(identifiersOf(root).size()));
    });
    auto did = center->addObserver(HCModuleSubLayoutDidChangeNotification, root, [&](const plat::Notification& n) {
        EXPECT_EQ(n.object(), root);
        notices.push_back("did " + n.userInfo().at("Layout").objectAs<HCModuleLayout>()->sublayoutName() + " "
            + std::to_string(identifiersOf(root).size()));
    });

    // Names both a sublayout and submodules. The sublayout is found, so it supplies the children
    // and "unused" is not made.
    const Dictionary given { { "Class", "LayoutModule" }, { "Identifier", "root" }, { "Sublayout", "Editing/Timeline" },
        { "Submodules", Array { module("LayoutModule", "unused") } } };
    root->applyLayoutDictionary(given);
    EXPECT_EQ(identifiersOf(root), (Names { "ruler", "tracks" }));
    // The first notice comes before any child is there and the second after both are, so an
    // observer can act on the old and on the new children.
    EXPECT_EQ(notices, (Names { "will Editing/Timeline 0", "did Editing/Timeline 2" }));
    ASSERT_TRUE(root->currentSubLayout());
    EXPECT_EQ(root->currentSubLayout()->sublayoutName(), "Editing/Timeline");
    const Dictionary written = root->layoutDictionary();
    EXPECT_EQ(written.at("Sublayout"), Value("Editing/Timeline"));
    // The children belong to the sublayout's file, so the module writes the name and not a second
    // copy of them.
    EXPECT_EQ(written.count("Submodules"), 0u);

    // Read back, the subfolder's sublayout is found again.
    auto again = LayoutModule::create();
    again->applyLayoutDictionary(written);
    EXPECT_EQ(identifiersOf(again), (Names { "ruler", "tracks" }));
    // The new module began without an identifier, so equal dictionaries also show that
    // "Identifier" was read along with the sublayout.
    EXPECT_EQ(again->layoutDictionary(), written);
}

TEST_F(ModuleLayoutDictionaryTest, AMissingSublayoutFallsBackToTheSubmodules)
{
    // Gives the main bundle a sublayout folder, so "Absent" is missing from a place that does
    // exist.
    writeSublayout("Present", Array { module("LayoutModule", "from sublayout") });
    const Dictionary given { { "Class", "LayoutModule" }, { "Sublayout", "Absent" },
        { "Submodules", Array { module("LayoutModule", "from submodules") } } };
    log.expect("WARNING: layout of LayoutModule \"root\": sublayout \"Absent\" not found; its \"Submodules\" are read "
               "instead.");
    root->applyLayoutDictionary(given);
    EXPECT_EQ(identifiersOf(root), (Names { "from submodules" }));
    EXPECT_FALSE(root->currentSubLayout());
    // The name that was not found is not kept, so the next reading goes straight to the written
    // submodules.
    EXPECT_EQ(root->layoutDictionary().count("Sublayout"), 0u);

    // The children a dictionary names replace those of a sublayout applied before, and the module
    // writes them, not the sublayout's name.
    root->applySubLayout(root->subLayoutWithName("Present"));
    // Confirms that the sublayout's child is in place, so that the reading below has something to
    // replace.
    EXPECT_EQ(identifiersOf(root), (Names { "from sublayout" }));
    root->applyLayoutDictionary(Dictionary {
        { "Class", "LayoutModule" }, { "Submodules", Array { module("LayoutModule", "from submodules") } } });
    // If the sublayout stayed current, the module would write its name again and the children just
    // read would be lost from the written dictionary.
    EXPECT_FALSE(root->currentSubLayout());
    EXPECT_EQ(root->layoutDictionary().at("Submodules").arrayValue().size(), 1u);
}

TEST_F(ModuleLayoutDictionaryTest, SublayoutsAreReadAtTheSizeTheyWereSavedWith)
{
    LayoutModule::makesView = true;
    writeSublayout("Sized", Array { module("LayoutModule", "pane") }, "{{0, 0}, {800, 300}}");
    // Differs from the saved size of 800 by 300, so the two can be told apart in the notices.
    root->view()->setFrameSize({ 120, 90 });
    std::vector<plat::Size> seen;
    auto center = plat::NotificationCenter::defaultCenter();
    auto will = center->addObserver(HCModuleSubLayoutWillChangeNotification, root,
        [&](const plat::Notification&) { seen.push_back(root->view()->frame().size); });
    auto did = center->addObserver(HCModuleSubLayoutDidChangeNotification, root,
        [&](const plat::Notification&) { seen.push_back(root->view()->frame().size); });
    root->applySubLayout(root->subLayoutWithName("Sized"));
    // The view has the saved size by the time of the first notice and its own size again by the
    // second. In between, the children are read at the size their frames were saved for.
    EXPECT_EQ(seen, (std::vector<plat::Size> { { 800, 300 }, { 120, 90 } }));

    // Nothing happens for none or for a sublayout without modules.
    writeSublayout("Empty", Array {});
    seen.clear();
    root->applySubLayout(nullptr);
    root->applySubLayout(root->subLayoutWithName("Empty"));
    EXPECT_TRUE(seen.empty());
    // Neither call sent a notice, and neither cleared the sublayout applied before.
    EXPECT_EQ(root->currentSubLayout()->sublayoutName(), "Sized");
}

TEST_F(ModuleLayoutDictionaryTest, SublayoutsAreLookedForInTheBundlesOfTheSuperclasses)
{
    // The plug-in's bundle holds the sublayout; the main bundle comes first.
    const std::filesystem::path plugin = m_folder.path() / "Plugin.bundle";
    std::filesystem::create_directories(plugin);
    ASSERT_TRUE(plat::PropertyList::writeFile((plugin / "Info.plist").string(),
        Dictionary { { "CFBundleIdentifier", "org.halcyon.test-plugin" } }, plat::PropertyList::Format::XML));
    writeSublayout("Panel", Array { module("LayoutModule", "from plugin") }, "{{0, 0}, {0, 0}}", plugin);
    ASSERT_TRUE(plat::Bundle::bundleWithPath(plugin.string()));
    PluginModule::staticClass().setBundleIdentifier("org.halcyon.test-plugin");
    // The host's folder is not made yet, so the main bundle has no "Panel" to offer and the lookup
    // has to go on to the plug-in.
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath((m_folder.path() / "Host").string()));

    auto child = PluginChildModule::create();
    // The identifier was set on PluginModule, while this module is of its subclass, so the file is
    // reached through the superclass.
    Ref<HCModuleLayout> found = child->subLayoutWithName("Panel");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->layoutArray().at(0)["Identifier"], Value("from plugin"));
    EXPECT_FALSE(root->subLayoutWithName("Panel")) << "a module of another class does not look there";

    std::filesystem::create_directories(m_folder.path() / "Host");
    writeSublayout(
        "Panel", Array { module("LayoutModule", "from host") }, "{{0, 0}, {0, 0}}", m_folder.path() / "Host");
    // Set anew now that the folder and its file exist. Both bundles hold a "Panel" from here on,
    // and the host's must win.
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath((m_folder.path() / "Host").string()));
    EXPECT_EQ(child->subLayoutWithName("Panel")->layoutArray().at(0)["Identifier"], Value("from host"));
}

TEST_F(ModuleLayoutDictionaryTest, ASublayoutNamingItselfEndsAtTheDepthBound)
{
    // The file's single module names the same file again, so each level read asks for one more,
    // and nothing in the data itself ends the chain.
    writeSublayout("Loop", Array { Dictionary { { "Class", "LayoutModule" }, { "Sublayout", "Loop" } } });
    log.expect("WARNING: layout of LayoutModule: submodules nested deeper than 64 levels are ignored.");
    root->applyLayoutDictionary(Dictionary { { "Class", "LayoutModule" }, { "Sublayout", "Loop" } });
    std::size_t depth = 1;
    for (Ref<HCViewModule> module = root; !module->submodules().empty(); module = module->submodules()[0])
        ++depth;
    // Levels that come from sublayouts count like those from written submodules: the bound is
    // again the root and 63 modules below it.
    EXPECT_EQ(depth, 64u);
}

} // namespace
