/*
 * Drives an application object through launching, menu tracking, key events, action sending and
 * quitting, and checks who was called and in what order. Targets and the action delegate write to
 * one shared journal, so a test can compare the whole sequence at once; SetUp empties it. Optional
 * subsystems are plugged in as sets of callbacks through HCServices. The menu, and any service
 * that launching consults, must be in place before finishLaunching, because that call appends the
 * diagnostics item and lets the command registry scan.
 */
#include "Framework/Controls/HCApplication.h"

#include "ControlsTestSupport.h"
#include "Framework/Controls/HCDynamicUpdateMenuDelegate.h"
#include "Framework/Controls/HCMenu.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Color.h"

#include <gtest/gtest.h>

using namespace plat;
using controlstest::FakeCommands;
using controlstest::FakeEditor;

namespace {

// The list is created on first use and outlives each test, so entries would leak from one test to
// the next if SetUp did not clear it.
std::vector<std::string>& journal()
{
    static std::vector<std::string> s_journal;
    return s_journal;
}

// Answers "open:" and notes it; the layout manager's stand-in answers "applyLayout:".
class Responding : public Object {
    PLAT_OBJECT(Responding, Object)
public:
    static Ref<Responding> create(std::string name) { return makeObject<Responding>(std::move(name)); }
    // Registers the actions on the class, not on an instance. SetUp calls this for every test, and
    // initializeOnce keeps the handlers from being added again.
    static void declareActions()
    {
        staticClass().initializeOnce([] {
            // Each handler keeps only the pointer, which stays valid because it points to a string
            // literal.
            for (const char* action : { "open:", "applyLayout:" }) {
                staticClass().addAction(
                    Selector(action), [action](Object& receiver, const Ref<Object>&) -> Ref<Object> {
                        journal().push_back(static_cast<Responding&>(receiver).m_name + " " + action);
                        // A null result does not mean the action was refused: sendAction still
                        // answers true for it.
                        return nullptr;
                    });
            }
        });
    }

protected:
    explicit Responding(std::string name)
        : m_name(std::move(name))
    {
    }

private:
    std::string m_name;
};
PLAT_DEFINE_CLASS(Responding)

class ActionWatcher : public Object, public HCApplicationActionDelegate {
    PLAT_OBJECT(ActionWatcher, Object)
public:
    static Ref<ActionWatcher> create() { return makeObject<ActionWatcher>(); }
    void willSendAction(Selector action, const Ref<Object>&, const Ref<Object>&) override
    {
        // Written before the delegate may be cleared, so the journal shows that the first call did
        // arrive.
        journal().push_back("will " + action.name());
        if (clearsItselfBeforeSending)
            HCApplication::_setActionDelegate(nullptr);
    }
    void didSendAction(Selector action, const Ref<Object>&, const Ref<Object>&) override
    {
        journal().push_back("did " + action.name());
    }
    bool clearsItselfBeforeSending {};

protected:
    ActionWatcher() = default;
};
PLAT_DEFINE_CLASS(ActionWatcher)

class CopyrightDelegate : public Object, public HCCopyrightYearSource {
    PLAT_OBJECT(CopyrightDelegate, Object)
public:
    static Ref<CopyrightDelegate> create() { return makeObject<CopyrightDelegate>(); }
    // A fixed year, so that finding it in the application's answer proves the delegate was asked.
    std::string copyrightYearString() const override { return "2031"; }

protected:
    CopyrightDelegate() = default;
};
PLAT_DEFINE_CLASS(CopyrightDelegate)

class HCApplicationTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        controlstest::ControlsTest::SetUp();
        Responding::declareActions();
        journal().clear();
        // Terminating then only raises a counter and returns, which lets a test go on after
        // quitting and quit again.
        Application::setExitHandler([this] { ++exits; });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it has to be removed before the fixture is
        // destroyed.
        Application::setExitHandler(nullptr);
        controlstest::ControlsTest::TearDown();
    }

    // A main menu of "App", "File" and a last menu, "Help" unless given.
    Ref<Menu> mainMenuWithLast(Ref<Menu> last = Menu::create("Help"))
    {
        Ref<Menu> main = Menu::create("Main");
        for (Ref<Menu> submenu : { Menu::create("Editor"), Menu::create("File"), last }) {
            Ref<MenuItem> item = MenuItem::create(submenu->title());
            // Every submenu starts with one item. A count of 2 after launching therefore means one
            // item was appended, and 1 means none was.
            submenu->addItem(MenuItem::create("Something", Selector("open:")));
            // The title was read above because this move empties `submenu`. It is the loop's own
            // copy, so `last` can still be returned.
            item->setSubmenu(std::move(submenu));
            main->addItem(item);
        }
        app->setMainMenu(main);
        return last;
    }

    // The callbacks hold their own references, so the fakes live as long as the service stays
    // installed. Without an editor, editorIsLoaded answers false.
    void useCommands(const Ref<FakeCommands>& commands, const Ref<FakeEditor>& editor = nullptr)
    {
        HCServices::setCommandsService({
            .canUseCommands = [] { return true; },
            .sharedController = [commands]() -> Ref<Object> { return commands; },
            .editorIsLoaded = [editor] { return editor != nullptr; },
            .sharedEditor = [editor]() -> Ref<Object> { return editor; },
        });
    }

    // Opens the last menu, runs `script` from inside the loop (timers on the virtual clock), and
    // answers, for each look taken, whether the diagnostics item was shown.
    std::vector<std::string> trackLastMenu(const std::vector<std::function<void()>>& script)
    {
        Ref<Menu> last = app->mainMenu()->items().back()->submenu();
        // Takes the last item as the diagnostics one, so finishLaunching must have run before this
        // is called.
        Ref<MenuItem> item = last->items().back();
        std::vector<std::string> looks;
        std::size_t step = 0;
        // Each tick looks first and acts afterwards, so a look shows the effect of the step before
        // it and the first look shows the menu as it opened. A script of three steps that closes
        // the menu in its last one gives three looks, plus the one after closing.
        Ref<Timer> timer = Timer::create(0.5, Repeats::Yes, [&](Timer& t) {
            looks.push_back(item->isHidden() ? "hidden" : "shown");
            if (step < script.size())
                script[step++]();
            else
                t.invalidate();
        });
        // Registered for the tracking mode alone, the mode in which the open menu runs the loop,
        // so the script cannot start before the menu is open.
        RunLoop::main().addTimer(timer, { EventTrackingRunLoopMode });
        last->popUpMenuPositioningItem(nullptr, { 300, 700 }, nullptr);
        // The last step usually closes the menu before the timer can end itself. It must not fire
        // again, as its callback refers to local variables of this call.
        timer->invalidate();
        looks.push_back(std::string("after closing ") + (item->isHidden() ? "hidden" : "shown"));
        return looks;
    }

    int exits {};
};

} // namespace

TEST_F(HCApplicationTest, LaunchingAppendsAHiddenDiagnosticsItemToTheLastMenu)
{
    Ref<Menu> help = mainMenuWithLast();
    app->finishLaunching();
    // Launching a second time must not append a second item.
    app->finishLaunching();
    ASSERT_EQ(help->numberOfItems(), 2u) << "added once";
    Ref<MenuItem> item = help->items().back();
    EXPECT_TRUE(item->isKindOf<HCMenuItem>());
    EXPECT_EQ(item->title(), "Gather Diagnostics…");
    EXPECT_EQ(item->action(), Selector("_gatherAppDiagnosticsFromMenuItem:"));
    EXPECT_EQ(item->target(), app);
    EXPECT_EQ(item->keyEquivalent(), "");
    EXPECT_TRUE(item->isHidden());
    ASSERT_TRUE(application()->_helpMenuDynamicUpdateAdapter());
    // The menu had no delegate of its own, so the adapter could take the place.
    EXPECT_EQ(help->delegate(), application()->_helpMenuDynamicUpdateAdapter());
}

TEST_F(HCApplicationTest, ALastMenuWithADelegateShowsTheItemAndOneWithoutSubmenuHasNone)
{
    Ref<Menu> help = mainMenuWithLast();
    Ref<Object> someDelegate = Responding::create("delegate");
    help->setDelegate(someDelegate);
    app->finishLaunching();
    ASSERT_EQ(help->numberOfItems(), 2u);
    // No adapter is made when the menu already has a delegate, so the item stays visible instead
    // of waiting for the Option key.
    EXPECT_FALSE(help->items().back()->isHidden());
    EXPECT_FALSE(application()->_helpMenuDynamicUpdateAdapter());
    EXPECT_EQ(help->delegate(), someDelegate);
}

TEST_F(HCApplicationTest, ALastTopLevelItemWithoutSubmenuGetsNoItem)
{
    mainMenuWithLast();
    // This item is now the last at the top level. Having no submenu, it ends the search: the menu
    // before it, at index 2, keeps its single item.
    app->mainMenu()->addItem(MenuItem::create("Loose"));
    app->finishLaunching();
    EXPECT_FALSE(application()->_helpMenuDynamicUpdateAdapter());
    EXPECT_EQ(app->mainMenu()->items()[2]->submenu()->numberOfItems(), 1u);
}

TEST_F(HCApplicationTest, AMissingTitleShowsTheKey)
{
    test::TempDir framework;
    // The bundle has an identifier but no string table, so looking up the title finds nothing and
    // yields the key itself.
    framework.write("Info.plist",
        "<plist "
        "version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>org.halcyon.Halcyon</string></dict></plist>");
    // The bundle is swapped and the state reset before launching, since the item gets its title
    // then.
    Bundle::setFrameworkBundle(Bundle::bundleWithPath(framework.str()));
    hccore::resetStateForTesting();
    Ref<Menu> help = mainMenuWithLast();
    app->finishLaunching();
    EXPECT_EQ(help->items().back()->title(), "HCGatherAppDiagnosticsMenuItem");
}

TEST_F(HCApplicationTest, OptionRevealsTheItemWhileTheMenuIsOpen)
{
    mainMenuWithLast();
    app->finishLaunching();
    const std::vector<std::string> looks = trackLastMenu({
        [this] { inject().flagsChanged(ModifierFlag::Option); },
        [this] { inject().flagsChanged(0); },
        [this] { inject().pressKey("\x1B"); },
    });
    // Releasing Option hides the item again while the menu is still open. The last entry shows
    // that closing leaves it unhidden, although the look before was hidden.
    EXPECT_EQ(looks, (std::vector<std::string> { "hidden", "shown", "hidden", "after closing shown" }));

    // Opened with Option already held, the item shows at once.
    handleEvents();
    // Sets the state directly and sends no event, so the menu has to read the held key as it
    // opens. The Escape below carries the same flag, so Option still counts as held.
    Event::setCurrentModifierFlags(ModifierFlag::Option);
    EXPECT_EQ(trackLastMenu({ [this] { inject().pressKey("\x1B", ModifierFlag::Option); } }),
        (std::vector<std::string> { "shown", "after closing shown" }));
}

TEST_F(HCApplicationTest, TheItemFollowsOptionWhenAnotherSubsystemTakesTheLastMenusDelegate)
{
    // The Windows menu is last; the command registry makes itself its delegate while scanning.
    Ref<Menu> windows = mainMenuWithLast(Menu::create("Window"));
    app->setWindowsMenu(windows);
    Ref<FakeCommands> commands = FakeCommands::create();
    commands->takesDelegateOf = windows;
    // Installed before launching, because the registry scans the menus during that call and takes
    // the delegate then.
    useCommands(commands);
    app->finishLaunching();
    ASSERT_EQ(windows->delegate(), commands) << "the adapter is no longer the delegate";
    EXPECT_EQ(commands->scans, 1);
    // The same script as with the adapter as delegate, and the same looks expected: revealing the
    // item must not depend on delegate calls from the menu.
    const std::vector<std::string> looks = trackLastMenu({
        [this] { inject().flagsChanged(ModifierFlag::Option); },
        [this] { inject().flagsChanged(0); },
        [this] { inject().pressKey("\x1B"); },
    });
    EXPECT_EQ(looks, (std::vector<std::string> { "hidden", "shown", "hidden", "after closing shown" }));
}

TEST_F(HCApplicationTest, WithoutCommandsKeysGoStraightToThePlatform)
{
    Ref<Menu> file = Menu::create("File");
    Ref<Responding> target = Responding::create("file");
    Ref<MenuItem> open = MenuItem::create("Open", Selector("open:"), "o");
    open->setTarget(target);
    file->addItem(open);
    Ref<MenuItem> fileItem = MenuItem::create("File");
    fileItem->setSubmenu(file);
    Ref<Menu> main = Menu::create("Main");
    main->addItem(fileItem);
    app->setMainMenu(main);
    Ref<Window> window = makeWindow();
    window->makeKeyAndOrderFront(nullptr);

    inject().pressKeyEquivalent(*window, "o");
    handleEvents();
    EXPECT_EQ(journal(), (std::vector<std::string> { "file open:" }));

    // The registry takes the key first; a consumed key never reaches the menus.
    Ref<FakeCommands> commands = FakeCommands::create();
    // Consuming means the registry reports the key as handled, so the menu item with the same
    // equivalent must stay silent.
    commands->consumes = true;
    useCommands(commands);
    journal().clear();
    inject().pressKeyEquivalent(*window, "o");
    handleEvents();
    EXPECT_TRUE(journal().empty());
    EXPECT_EQ(commands->keys, (std::vector<std::string> { "KeyDown o" }));
    // Declined, the platform goes on.
    commands->consumes = false;
    // The journal is still empty from the consumed press, so the single entry expected below
    // belongs to this one.
    inject().pressKeyEquivalent(*window, "o");
    handleEvents();
    EXPECT_EQ(journal(), (std::vector<std::string> { "file open:" }));
    window->orderOut(nullptr);
}

TEST_F(HCApplicationTest, KeyUpsReachingTheApplicationGoToTheRegistryOnly)
{
    // Pressed with no command service installed, to show that keys pass without one. The registry
    // is made only afterwards, so it must list just the second press.
    inject().pressKey("k");
    handleEvents();
    Ref<FakeCommands> commands = FakeCommands::create();
    useCommands(commands);
    inject().pressKey("k");
    handleEvents();
    EXPECT_EQ(commands->keys, (std::vector<std::string> { "KeyDown k", "KeyUp k" }));
}

TEST_F(HCApplicationTest, TheActionDelegateWatchesEverySend)
{
    Ref<Responding> target = Responding::create("target");
    EXPECT_TRUE(app->sendAction(Selector("open:"), target, nullptr));
    EXPECT_EQ(journal(), (std::vector<std::string> { "target open:" })) << "no delegate, no calls";

    Ref<ActionWatcher> watcher = ActionWatcher::create();
    HCApplication::_setActionDelegate(watcher);
    journal().clear();
    // An action nobody answers is still announced before and after; only the result, false, tells
    // that it went nowhere.
    EXPECT_FALSE(app->sendAction(Selector("nobodyAnswers:"), nullptr, nullptr));
    EXPECT_TRUE(app->sendAction(Selector("open:"), target, nullptr));
    EXPECT_EQ(journal(),
        (std::vector<std::string> {
            "will nobodyAnswers:", "did nobodyAnswers:", "will open:", "target open:", "did open:" }));

    journal().clear();
    // The delegate removes itself during the first call. The target still gets the action, but the
    // second call is not made, so the sender must not hold on to the delegate it began with.
    watcher->clearsItselfBeforeSending = true;
    app->sendAction(Selector("open:"), target, nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string> { "will open:", "target open:" }));

    journal().clear();
    // Set again because the send above cleared it. The next line then drops the test's own
    // reference; had the delegate survived, "will open:" would appear in the journal.
    HCApplication::_setActionDelegate(watcher);
    watcher = nullptr;
    app->sendAction(Selector("open:"), target, nullptr);
    EXPECT_EQ(journal(), (std::vector<std::string> { "target open:" })) << "the delegate is not kept alive";
}

TEST_F(HCApplicationTest, TheLayoutManagerIsTheLastResortTarget)
{
    Ref<Responding> manager;
    bool exists = false;
    // Asking for the shared instance creates it, while sharedInstanceExists only reports. The
    // "never made" row depends on that difference: looking for a target must not bring a manager
    // into being.
    HCServices::setModuleLayoutManagerService({
        .sharedInstance = [&]() -> Ref<Object> {
            if (!manager)
                manager = Responding::create("manager");
            exists = true;
            return manager;
        },
        .sharedInstanceExists = [&] { return exists; },
    });
    Ref<Responding> explicitTarget = Responding::create("explicit");
    struct Row {
        const char* name;
        const char* action;
        bool managerExists;
        bool explicitTo;
        const char* expected;
    };
    const Row rows[] = {
        { "never made", "applyLayout:", false, false, "none" },
        { "exists and answers", "applyLayout:", true, false, "manager" },
        { "exists, does not answer", "resetEverything:", true, false, "none" },
        { "an explicit target that does not answer", "applyLayout:", true, true, "none" },
        { "no action", "", true, false, "none" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set anew for every row, so that a manager made for one row does not count as existing in
        // another.
        exists = row.managerExists;
        if (exists && !manager)
            manager = Responding::create("manager");
        // An empty name becomes a selector without an action. The explicit target is an
        // ActionWatcher because it declares no actions, so it cannot answer; the manager must not
        // step in for it.
        Ref<Object> found = app->targetForAction(row.action[0] ? Selector(row.action) : Selector(),
            row.explicitTo ? Ref<Object>(ActionWatcher::create()) : nullptr, nullptr);
        // "other" keeps a wrong target apart from no target in the failure message.
        EXPECT_EQ(found ? (found == manager ? "manager" : "other") : "none", std::string(row.expected));
    }
    EXPECT_EQ(app->targetForAction(Selector("open:"), explicitTarget, nullptr), explicitTarget);
    // A responder of the chain answers before the manager.
    Ref<Window> window = makeWindow();
    window->makeKeyAndOrderFront(nullptr);
    // The key window's delegate takes part in the responder chain. The manager answers this action
    // too and exists by now, so the result shows which of them comes first.
    window->setDelegate(explicitTarget);
    EXPECT_EQ(app->targetForAction(Selector("applyLayout:"), nullptr, nullptr), explicitTarget);
    window->orderOut(nullptr);
}

TEST_F(HCApplicationTest, QuittingPostsTheNoticeAndWaitsForUnsavedCommandEdits)
{
    int notices = 0;
    // Registered for this application as the sender, with the token held to the end of the test
    // because the callback refers to `notices`.
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
        HCBeginAppTerminateNotification, app, [&](const Notification&) { ++notices; });

    Ref<FakeEditor> editor = FakeEditor::create();
    editor->editorWindow = makeWindow();
    editor->editorWindow->setDocumentEdited(true);
    useCommands(FakeCommands::create(), editor);
    // The notice goes out before it is known whether the application will quit, so it is counted
    // even though the unsaved edits hold the quit back.
    EXPECT_TRUE(app->sendAction(Selector("terminate:"), nullptr, nullptr));
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(editor->asked, 1) << "the editor offers to save";
    EXPECT_EQ(exits, 0) << "and the application does not quit";

    editor->editorWindow->setDocumentEdited(false);
    // A direct call takes the same path as the action. With nothing left to save, the exit handler
    // runs and the editor is not asked again.
    app->terminate(nullptr);
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(exits, 1);

    // Without commands the editor is never asked.
    HCServices::setCommandsService({});
    // The window has unsaved edits again, yet with the service emptied the quit goes through and
    // `asked` stays at 1.
    editor->editorWindow->setDocumentEdited(true);
    app->terminate(nullptr);
    EXPECT_EQ(editor->asked, 1);
    EXPECT_EQ(exits, 2);
}

TEST_F(HCApplicationTest, ColoursSheetsAndTheAboutPanel)
{
    const Ref<Color> background = Color::systemColorNamed("windowBackgroundColor");
    // Compares the colours by value, so the application may return a different object.
    EXPECT_TRUE(application()->paneBackgroundColor()->isEqual(*background));
    EXPECT_TRUE(application()->paneInactiveBackgroundColor()->isEqual(*background));
    EXPECT_EQ(application()->presentingWindowForSheetWindow(), nullptr);

    EXPECT_EQ(application()->copyrightYearString(), "");
    Ref<CopyrightDelegate> delegate = CopyrightDelegate::create();
    // The application asks its delegate for the year on demand, so the new answer shows as soon as
    // the delegate is set.
    app->setDelegate(delegate);
    EXPECT_EQ(application()->copyrightYearString(), "2031");

    app->sendAction(Selector("orderFrontStandardAboutPanel:"), nullptr, nullptr);
    // The action is sent by name, as a menu item would send it, and a count of 0 shows that it did
    // not end at the platform's own panel.
    EXPECT_EQ(app->standardAboutPanelRequests(), 0u) << "the platform's panel never shows";
}

TEST(HCApplicationNames, TheExportedNotificationNames)
{
    // Observers match on the string, so its value must hold even where it differs from the
    // constant's name, as here: the value starts with QM and the constant with HC.
    EXPECT_EQ(HCBeginAppTerminateNotification, "QMBeginAppTerminateNotification");
    EXPECT_EQ(HCApplicationWillBeginModalSessionNotification, "HCApplicationWillBeginModalSessionNotification");
    EXPECT_EQ(HCApplicationDidEndModalSessionNotification, "HCApplicationDidEndModalSessionNotification");
}
