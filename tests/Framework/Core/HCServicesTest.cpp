/*
 * Checks the questions that HCServices answers on behalf of subsystems it knows only through sets
 * of callbacks. Tests that need a subsystem install callbacks returning local fakes, ask the
 * question, then look at the answer and at what reached the fake. Several also count how often a
 * callback ran, because some questions must not bring a shared object into being. The installed
 * callbacks are static state, so the fixture clears them after each test. Recognising scrubbers
 * and tab modules needs no callbacks, only the object's type.
 */
#include "Framework/Core/HCServices.h"
#include "Platform/Foundation/Event.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// A layout manager whose reading state is set by the test. It gets its applyLayout: action in the
// test that looks for a target.
class FakeLayoutManager : public Object, public HCModuleLayoutManagerInterface {
    PLAT_OBJECT(FakeLayoutManager, Object)
public:
    static Ref<FakeLayoutManager> create() { return makeObject<FakeLayoutManager>(); }
    bool isReadingLayout() const override { return reading; }
    // Does nothing, since the lookup only needs an action to find.
    void applyLayout(const Ref<Object>&) { }
    bool reading {};

protected:
    FakeLayoutManager() = default;
};

// Counts menu scans, records the key events it is given and answers with whatever the test put in
// consumes.
class FakeCommands : public Object, public HCCommandsControllerInterface {
    PLAT_OBJECT(FakeCommands, Object)
public:
    static Ref<FakeCommands> create() { return makeObject<FakeCommands>(); }
    void _scanMainMenus() override { ++scans; }
    bool _handleKeyEquivalent(const Event& event) override
    {
        // Keeps only the address, so the event has to outlive the comparison at the end of the
        // test.
        seen.push_back(&event);
        return consumes;
    }
    int scans {};
    bool consumes {};
    std::vector<const Event*> seen;

protected:
    FakeCommands() = default;
};

// An editor that has no window until the test gives it one, and that only counts the requests to
// save and quit.
class FakeEditor : public Object, public HCCommandsUIControllerInterface {
    PLAT_OBJECT(FakeEditor, Object)
public:
    static Ref<FakeEditor> create() { return makeObject<FakeEditor>(); }
    Ref<Window> window() const override { return editorWindow; }
    void saveCommandSetAndQuit() override { ++asked; }
    Ref<Window> editorWindow;
    int asked {};

protected:
    FakeEditor() = default;
};

class FakeAboutPanel : public Object, public HCAboutPanelInterface {
    PLAT_OBJECT(FakeAboutPanel, Object)
public:
    static Ref<FakeAboutPanel> create() { return makeObject<FakeAboutPanel>(); }
    // Stores null senders as well, so the list shows both that the call arrived and what it passed
    // on.
    void orderFrontAboutPanel(const Ref<Object>& sender) override { senders.push_back(sender); }
    std::vector<Ref<Object>> senders;

protected:
    FakeAboutPanel() = default;
};

class FakeScrubber : public Responder, public HCSegmentedScrubberInterface {
    PLAT_OBJECT(FakeScrubber, Responder)
public:
    static Ref<FakeScrubber> create() { return makeObject<FakeScrubber>(); }

protected:
    FakeScrubber() = default;
};

// Gets the scrubber interface only through its base class, so recognising it shows that subclasses
// count.
class FakeTimecodeScrubber : public FakeScrubber {
    PLAT_OBJECT(FakeTimecodeScrubber, FakeScrubber)
public:
    static Ref<FakeTimecodeScrubber> create() { return makeObject<FakeTimecodeScrubber>(); }

protected:
    FakeTimecodeScrubber() = default;
};

class FakeTabModule : public Object, public HCTabModuleInterface {
    PLAT_OBJECT(FakeTabModule, Object)
public:
    static Ref<FakeTabModule> create() { return makeObject<FakeTabModule>(); }

protected:
    FakeTabModule() = default;
};

PLAT_DEFINE_CLASS(FakeLayoutManager)
PLAT_DEFINE_CLASS(FakeCommands)
PLAT_DEFINE_CLASS(FakeEditor)
PLAT_DEFINE_CLASS(FakeAboutPanel)
PLAT_DEFINE_CLASS(FakeScrubber)
PLAT_DEFINE_CLASS(FakeTimecodeScrubber)
PLAT_DEFINE_CLASS(FakeTabModule)

// A shared manager made on the first request and released for good at "will-terminate", as the
// module system keeps its own.
struct LayoutManagerSubsystem {
    Ref<FakeLayoutManager> manager;
    // Separates "not made yet" from "gone for good": both have a null manager, but only the first
    // may create one.
    bool released {};
    // Shows whether a question created the manager, which its answer alone would not tell.
    int made {};

    // The callbacks capture this object, so they may be called only while it lives. Asking for the
    // instance may create it; asking whether it exists never does.
    HCModuleLayoutManagerService service()
    {
        return {
            .sharedInstance = [this]() -> Ref<Object> {
                // Creates at most one manager. After termination the condition stays false and the
                // callers get null.
                if (!manager && !released) {
                    manager = FakeLayoutManager::create();
                    ++made;
                }
                return manager;
            },
            .sharedInstanceExists = [this] { return manager != nullptr; },
        };
    }
    void willTerminate()
    {
        manager = nullptr;
        released = true;
    }
};

class HCServicesTest : public test::UITest {
protected:
    // The services outlast the test while their callbacks refer to its local variables, so they
    // are replaced with empty ones before the next test can call them.
    void TearDown() override
    {
        HCServices::setModuleLayoutManagerService({});
        HCServices::setCommandsService({});
        HCServices::setShellService({});
        test::UITest::TearDown();
    }
};

} // namespace

// No callbacks are installed here, so each question has to manage without them: null for objects,
// false for conditions.
TEST_F(HCServicesTest, WithoutTheSubsystemsEveryQuestionGetsTheNeutralAnswer)
{
    Ref<Event> key = Event::create({ .type = EventType::KeyDown });
    EXPECT_EQ(HCServices::moduleLayoutManager(), nullptr);
    EXPECT_FALSE(HCServices::moduleLayoutManagerExists());
    EXPECT_FALSE(HCServices::isReadingLayout());
    EXPECT_EQ(HCServices::moduleLayoutManagerTargetForAction(Selector("applyLayout:")), nullptr);
    EXPECT_FALSE(HCServices::canUseCommands());
    EXPECT_EQ(HCServices::commandsController(), nullptr);
    // Has no result to check; it only has to return when there is no controller to scan with.
    HCServices::scanMainMenus();
    EXPECT_FALSE(HCServices::handleKeyEquivalentWithCommands(*key));
    EXPECT_FALSE(HCServices::commandsEditorDefersTermination());
    EXPECT_FALSE(HCServices::orderFrontAboutPanel(nullptr));
    HCServices::configureCoachTipStatesWithLayout(nullptr);
}

// The decision rests on the object's type: a subclass is accepted, while a plain responder, null
// and an object with the other interface are refused.
TEST_F(HCServicesTest, SubclassesOfTheScrubberAndTheTabModuleAreRecognised)
{
    Ref<FakeScrubber> scrubber = FakeScrubber::create();
    Ref<FakeTimecodeScrubber> timecodeScrubber = FakeTimecodeScrubber::create();
    Ref<Responder> plain = Responder::create();
    EXPECT_TRUE(HCServices::isSegmentedScrubber(scrubber.get()));
    EXPECT_TRUE(HCServices::isSegmentedScrubber(timecodeScrubber.get()));
    EXPECT_FALSE(HCServices::isSegmentedScrubber(plain.get()));
    EXPECT_FALSE(HCServices::isSegmentedScrubber(nullptr));
    EXPECT_TRUE(HCServices::isTabModule(FakeTabModule::create().get()));
    EXPECT_FALSE(HCServices::isTabModule(scrubber.get()));
}

TEST_F(HCServicesTest, TheLayoutManagerIsTheLastResortTargetOnlyWhileItExists)
{
    // Gives the class the action that the target lookup asks for, once per process.
    FakeLayoutManager::staticClass().initializeOnce(
        [] { FakeLayoutManager::staticClass().addAction(Selector("applyLayout:"), &FakeLayoutManager::applyLayout); });
    LayoutManagerSubsystem layouts;
    HCServices::setModuleLayoutManagerService(layouts.service());

    // Looking for a target never makes the manager.
    EXPECT_EQ(HCServices::moduleLayoutManagerTargetForAction(Selector("applyLayout:")), nullptr);
    // The lookup returned null and the count is still 0, so it asked whether a manager exists and
    // did not request one.
    EXPECT_EQ(layouts.made, 0);

    EXPECT_FALSE(HCServices::isReadingLayout()); // made by the question
    // Unlike the target lookup, this question goes through the shared instance and so creates it.
    EXPECT_EQ(layouts.made, 1);
    layouts.manager->reading = true;
    EXPECT_TRUE(HCServices::isReadingLayout());
    EXPECT_EQ(HCServices::moduleLayoutManager(), layouts.manager);
    // Three questions have used the manager by now and it was still made only once.
    EXPECT_EQ(layouts.made, 1);

    EXPECT_EQ(HCServices::moduleLayoutManagerTargetForAction(Selector("applyLayout:")), layouts.manager);
    // The manager exists but has no such action, so it is not offered as a target.
    EXPECT_EQ(HCServices::moduleLayoutManagerTargetForAction(Selector("resetCurrentLayout:")), nullptr);

    layouts.willTerminate();
    EXPECT_FALSE(HCServices::moduleLayoutManagerExists());
    EXPECT_EQ(HCServices::moduleLayoutManagerTargetForAction(Selector("applyLayout:")), nullptr);
    // Asking for the manager directly does not bring it back after termination, and the count
    // below stays at 1.
    EXPECT_EQ(HCServices::moduleLayoutManager(), nullptr);
    EXPECT_FALSE(HCServices::isReadingLayout());
    EXPECT_EQ(layouts.made, 1);
}

// Permission is checked first. While commands cannot be used the controller is not even requested,
// because that alone could create it.
TEST_F(HCServicesTest, KeyEventsAndMenuScansReachTheCommandControllerOnlyWhenCommandsCanBeUsed)
{
    Ref<FakeCommands> commands = FakeCommands::create();
    bool canUse = false;
    int controllerRequests = 0;
    // The callbacks read the local variables by reference, so changing canUse later takes effect
    // without installing the service again.
    HCServices::setCommandsService({
        .canUseCommands = [&] { return canUse; },
        .sharedController = [&]() -> Ref<Object> {
            ++controllerRequests;
            return commands;
        },
    });
    Ref<Event> key = Event::create({ .type = EventType::KeyDown });

    HCServices::scanMainMenus();
    EXPECT_FALSE(HCServices::handleKeyEquivalentWithCommands(*key));
    EXPECT_EQ(HCServices::commandsController(), nullptr);
    // Three questions were asked above and none got as far as the controller.
    EXPECT_EQ(controllerRequests, 0);

    canUse = true;
    HCServices::scanMainMenus();
    EXPECT_EQ(commands->scans, 1);
    // The event does reach the controller; false is the controller's own answer that it did not
    // use it.
    EXPECT_FALSE(HCServices::handleKeyEquivalentWithCommands(*key));
    commands->consumes = true;
    EXPECT_TRUE(HCServices::handleKeyEquivalentWithCommands(*key));
    // Two entries for the two calls made with commands enabled. The earlier call, made while they
    // were disabled, left none.
    EXPECT_EQ(commands->seen, (std::vector<const Event*> { key.get(), key.get() }));
    EXPECT_EQ(HCServices::commandsController(), commands);
}

// Termination waits only if commands can be used, the editor is loaded, it has a window and that
// window has unsaved edits. The first row meets all four conditions, and each later row fails at
// least one.
TEST_F(HCServicesTest, OnlyUnsavedCommandEditsDeferTermination)
{
    struct Row {
        const char* name;
        bool canUseCommands;
        bool editorLoaded;
        bool hasWindow;
        bool edited;
        bool defers;
    };
    static constexpr Row rows[] = {
        { "unsaved edits", true, true, true, true, true },
        { "nothing edited", true, true, true, false, false },
        { "editor never made", true, false, true, true, false },
        { "editor without a window", true, true, false, false, false },
        { "host without commands", false, true, true, true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<FakeEditor> editor = FakeEditor::create();
        // Without a window there is nothing to mark as edited, so the editor's window stays null
        // and the edited column has no effect.
        if (row.hasWindow) {
            editor->editorWindow = makeWindow();
            editor->editorWindow->setDocumentEdited(row.edited);
        }
        int editorRequests = 0;
        // The shared controller is left empty because this question concerns only the editor.
        HCServices::setCommandsService({
            .canUseCommands = [&] { return row.canUseCommands; },
            .sharedController = {},
            .editorIsLoaded = [&] { return row.editorLoaded; },
            .sharedEditor = [&]() -> Ref<Object> {
                ++editorRequests;
                return editor;
            },
        });
        EXPECT_EQ(HCServices::commandsEditorDefersTermination(), row.defers);
        // Deferring is more than an answer: the editor is asked once to save and quit. In the
        // other rows it is not asked at all.
        EXPECT_EQ(editor->asked, row.defers ? 1 : 0);
        // The question never makes an editor that was not made yet.
        if (!row.editorLoaded) {
            EXPECT_EQ(editorRequests, 0);
        }
    }
}

TEST_F(HCServicesTest, TheAboutPanelIsShownThroughTheShell)
{
    Ref<FakeAboutPanel> panel = FakeAboutPanel::create();
    HCServices::setShellService({ .sharedAboutPanel = [&]() -> Ref<Object> { return panel; } });
    EXPECT_TRUE(HCServices::orderFrontAboutPanel(nullptr));
    // The null sender is handed on to the panel unchanged, and exactly one call was made.
    EXPECT_EQ(panel->senders, (std::vector<Ref<Object>> { nullptr }));

    // A shared object that is not an about panel shows nothing.
    HCServices::setShellService({ .sharedAboutPanel = [] { return Ref<Object>(Responder::create()); } });
    // The result tells whether a panel was shown, so an object of the wrong type gives false, just
    // as a missing service does.
    EXPECT_FALSE(HCServices::orderFrontAboutPanel(nullptr));
}
