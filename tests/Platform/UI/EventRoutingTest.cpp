/*
 * Injects keys, clicks, drags and pointer moves and checks who receives them: views, the responder
 * chain, delegates, the main menu, a modal run or the cursor rects. The recording views write to
 * one log owned by the fixture, so the order of calls across views can be compared. Injected
 * events wait in a queue until handleEvents or a modal run takes them off. What counts is
 * therefore the state at that time, such as the first responder, not the state at injection.
 */
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Records what reaches it as "name: what".
class RecordingView : public View {
    PLAT_OBJECT(RecordingView, View)
public:
    // The log is borrowed, not owned: the vector must outlive the view. Here it is a member of the
    // fixture.
    static Ref<RecordingView> create(
        const Rect& frame, std::vector<std::string>* log, std::string name, bool acceptsFirst = true)
    {
        return makeObject<RecordingView>(frame, log, std::move(name), acceptsFirst);
    }
    bool acceptsFirstResponder() const override { return m_acceptsFirst; }
    void mouseDown(const Ref<Event>& e) override
    {
        // The point is in window coordinates, so a press in the right-hand view is logged with x
        // 150, not 50.
        note("mouseDown " + stringFromPoint(e->locationInWindow()));
        // The entry is written before the callback runs, so the log holds the click even when the
        // callback ends a modal run.
        if (onMouseDown)
            onMouseDown();
    }
    void mouseDragged(const Ref<Event>& e) override { note("mouseDragged " + stringFromPoint(e->locationInWindow())); }
    void mouseUp(const Ref<Event>&) override { note("mouseUp"); }
    void keyDown(const Ref<Event>& e) override { note("keyDown " + e->characters()); }
    void keyUp(const Ref<Event>& e) override { note("keyUp " + e->characters()); }
    // The delta is cut to a whole number, so a fraction of a line would be logged as 0.
    void scrollWheel(const Ref<Event>& e) override { note("scroll " + std::to_string(int(e->deltaY()))); }
    // Setting `enabled` to false makes a menu item that targets this view fail validation, and its
    // key equivalent then no longer matches.
    bool validateUserInterfaceItem(const Ref<Object>&) override { return enabled; }
    // Not an override: it is reached through the selector "copy:", once registerActions has tied
    // the two together.
    void copy(const Ref<Object>&) { note("copy:"); }
    std::function<void()> onMouseDown;
    bool enabled { true };

protected:
    RecordingView(const Rect& frame, std::vector<std::string>* log, std::string name, bool acceptsFirst)
        : View(frame)
        , m_log(log)
        , m_name(std::move(name))
        , m_acceptsFirst(acceptsFirst)
    {
    }

private:
    void note(const std::string& text) { m_log->push_back(m_name + ": " + text); }
    std::vector<std::string>* m_log;
    std::string m_name;
    bool m_acceptsFirst;
};

// A target outside the responder chain.
class Target : public Object {
    PLAT_OBJECT(Target, Object)
public:
    static Ref<Target> create() { return makeObject<Target>(); }
    // Counts calls instead of logging them, so a test can tell which of several targets got the
    // action.
    void paste(const Ref<Object>&) { ++pastes; }
    int pastes {};
};

// Takes the keyboard and clicks, and leaves key-downs to the responder chain.
class KeyView : public View {
    PLAT_OBJECT(KeyView, View)
public:
    static Ref<KeyView> create() { return makeObject<KeyView>(makeRect(0, 0, 10, 10)); }
    // Needed for the Tab steps: a view that does not accept first responder is skipped. keyDown is
    // left alone on purpose of the tests, so Tab and space travel on up the chain.
    bool acceptsFirstResponder() const override { return true; }
    void performClick(const Ref<Object>&) { ++clicks; }
    int clicks {};

protected:
    using View::View;
};

PLAT_DEFINE_CLASS(RecordingView)
PLAT_DEFINE_CLASS(KeyView)
PLAT_DEFINE_CLASS(Target)

void registerActions()
{
    // This runs in each SetUp, but the actions are added to the classes once per process. The
    // KeyView action is registered inside RecordingView's block and so depends on that block
    // having run.
    RecordingView::staticClass().initializeOnce([] {
        RecordingView::staticClass().addAction(Selector("copy:"), &RecordingView::copy);
        KeyView::staticClass().addAction(Selector("performClick:"), &KeyView::performClick);
    });
    Target::staticClass().initializeOnce([] { Target::staticClass().addAction(Selector("paste:"), &Target::paste); });
}

class EventRoutingTest : public test::UITest {
protected:
    void SetUp() override
    {
        test::UITest::SetUp();
        registerActions();
        window = makeWindow(makeRect(100, 100, 200, 150));
        // The two views split the 200 point wide window at x 100, so the x of an event decides
        // which one is hit.
        left = RecordingView::create(makeRect(0, 0, 100, 150), &log, "left");
        right = RecordingView::create(makeRect(100, 0, 100, 150), &log, "right");
        window->contentView()->addSubview(left);
        window->contentView()->addSubview(right);
        window->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override
    {
        window->orderOut(nullptr);
        // The views and the window are released before the base fixture is torn down.
        left = right = nullptr;
        window = nullptr;
        test::UITest::TearDown();
    }

    std::vector<std::string> log;
    Ref<Window> window;
    Ref<RecordingView> left;
    Ref<RecordingView> right;
};

} // namespace

TEST_F(EventRoutingTest, AnInjectedKeyPressReachesTheFirstResponder)
{
    ASSERT_TRUE(window->makeFirstResponder(right));
    inject().pressKey(*window, "j");
    // One press queues a key-down and a key-up; nothing has been delivered yet.
    EXPECT_EQ(pendingEventCount(), 2u);
    handleEvents();
    EXPECT_EQ(log, (std::vector<std::string> { "right: keyDown j", "right: keyUp j" }));
    EXPECT_EQ(beepCount(), 0u);
}

TEST_F(EventRoutingTest, AKeyNobodyHandlesBeeps)
{
    // No view has been made first responder, so neither recording view sees the key. The press has
    // two events but gives one beep.
    inject().pressKey(*window, "j");
    handleEvents();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(beepCount(), 1u);
}

TEST_F(EventRoutingTest, ClicksFocusTheViewAndDragsFollowIt)
{
    // Two steps from x 150 to x 20 pass through (150 + 20) / 2 = 85. Both drag points lie over the
    // left view, yet the right one gets them, because it took the mouse-down.
    inject().drag(*window, { 150, 10 }, { 20, 10 }, 2);
    handleEvents();
    EXPECT_EQ(window->firstResponder(), right);
    EXPECT_EQ(log,
        (std::vector<std::string> { "right: mouseDown {150, 10}", "right: mouseDragged {85, 10}",
            "right: mouseDragged {20, 10}", "right: mouseUp" }));
    EXPECT_EQ(Event::currentPressedMouseButtons(), 0u);
    // The last point (20, 10) plus the window's origin (100, 100).
    EXPECT_EQ(stringFromPoint(Event::currentMouseLocation()), "{120, 110}");

    log.clear();
    // A scroll goes to the view under the pointer, here the left one, although the right one is
    // still first responder.
    inject().scroll(*window, { 10, 10 }, 0, 3);
    handleEvents();
    EXPECT_EQ(log, (std::vector<std::string> { "left: scroll 3" }));
}

TEST_F(EventRoutingTest, AClickThatActivatesTheWindowIsNotDelivered)
{
    Ref<Window> other = makeWindow(makeRect(400, 100, 100, 100));
    // This takes the key status away from the fixture's window, so the next click there is an
    // activating one.
    other->makeKeyAndOrderFront(nullptr);
    inject().click(*window, { 10, 10 });
    handleEvents();
    EXPECT_TRUE(window->isKeyWindow());
    // The click still moves the focus to the view under it, even though that view never hears a
    // mouseDown.
    EXPECT_EQ(window->firstResponder(), left);
    EXPECT_TRUE(log.empty()) << "the first click only activates";
    other->orderOut(nullptr);
}

TEST_F(EventRoutingTest, ActionsWithoutTargetFindTheResponderChain)
{
    window->makeFirstResponder(right);
    // With no target given, the search starts at the first responder of the key window.
    EXPECT_EQ(app->targetForAction(Selector("copy:"), nullptr, nullptr), right);
    EXPECT_TRUE(app->sendAction(Selector("copy:"), nullptr, nullptr));
    EXPECT_EQ(log, (std::vector<std::string> { "right: copy:" }));

    // Nobody answers: NO, and nothing happens.
    EXPECT_FALSE(app->sendAction(Selector("paste:"), nullptr, nullptr));
    EXPECT_EQ(app->targetForAction(Selector("paste:"), nullptr, nullptr), nullptr);
    // An empty selector is refused like an action nobody answers.
    EXPECT_FALSE(app->sendAction(Selector(), nullptr, nullptr));

    // The window's delegate, then the application's delegate, come after the chain.
    Ref<Target> windowDelegate = Target::create();
    window->setDelegate(windowDelegate);
    EXPECT_TRUE(app->sendAction(Selector("paste:"), nullptr, nullptr));
    EXPECT_EQ(windowDelegate->pastes, 1);
    // The window's delegate is removed so that the next "paste:" has to get as far as the
    // application's delegate.
    window->setDelegate(nullptr);
    Ref<Target> appDelegate = Target::create();
    app->setDelegate(appDelegate);
    EXPECT_TRUE(app->sendAction(Selector("paste:"), nullptr, nullptr));
    EXPECT_EQ(appDelegate->pastes, 1);

    // A given target must answer itself.
    EXPECT_FALSE(app->sendAction(Selector("copy:"), appDelegate, nullptr));
    EXPECT_TRUE(app->sendAction(Selector("paste:"), appDelegate, nullptr));
    EXPECT_EQ(appDelegate->pastes, 2);
    // The application's own actions are found last in the chain.
    EXPECT_EQ(app->targetForAction(Selector("hide:"), nullptr, nullptr), app);
    // The main window's chain is searched when the key window does not answer.
    Ref<Panel> panel = Panel::create(makeRect(0, 0, 50, 50), StandardStyle);
    // The panel becomes key without becoming main, which gives the two windows separate chains to
    // search.
    panel->makeKeyAndOrderFront(nullptr);
    EXPECT_EQ(app->keyWindow(), panel);
    EXPECT_EQ(app->mainWindow(), window);
    EXPECT_EQ(app->targetForAction(Selector("copy:"), nullptr, nullptr), right);
    panel->orderOut(nullptr);
}

TEST_F(EventRoutingTest, TryToPerformWalksTheChain)
{
    Ref<View> plain = View::create(makeRect(0, 0, 10, 10));
    // The plain view has no "copy:" of its own, so the action has to climb to its superview.
    right->addSubview(plain);
    EXPECT_TRUE(plain->tryToPerform(Selector("copy:"), nullptr));
    EXPECT_EQ(log, (std::vector<std::string> { "right: copy:" }));
    // Here "paste:" finds no taker in the chain, and the failure is reported through the result.
    EXPECT_FALSE(plain->tryToPerform(Selector("paste:"), nullptr));
}

TEST_F(EventRoutingTest, KeyEquivalentsGoThroughTheMainMenuBeforeTheWindow)
{
    Ref<Menu> mainMenu = Menu::create("Main");
    Ref<MenuItem> editItem = MenuItem::create("Edit");
    Ref<Menu> edit = Menu::create("Edit");
    editItem->setSubmenu(edit);
    mainMenu->addItem(editItem);
    // A lower-case "c" stands for Command-C, while the upper-case "C" of the next item also asks
    // for Shift. Both send the same action, so the log looks alike for either.
    Ref<MenuItem> copy = MenuItem::create("Copy", Selector("copy:"), "c");
    edit->addItem(copy);
    Ref<MenuItem> shifted = MenuItem::create("Copy Style", Selector("copy:"), "C");
    edit->addItem(shifted);
    app->setMainMenu(mainMenu);
    window->makeFirstResponder(right);
    EXPECT_EQ(edit->supermenu(), mainMenu);

    inject().pressKeyEquivalent(*window, "c");
    handleEvents();
    // The menu takes the key-down, so the view gets the action in its place. The key-up is not
    // part of the equivalent and still reaches the first responder.
    EXPECT_EQ(log, (std::vector<std::string> { "right: copy:", "right: keyUp c" }));
    // The flash is counted on the submenu that holds the item, not on the main menu.
    EXPECT_EQ(edit->titleFlashCount(), 1u);

    // Without the Command key the key goes to the first responder.
    log.clear();
    inject().pressKey(*window, "c");
    handleEvents();
    EXPECT_EQ(log, (std::vector<std::string> { "right: keyDown c", "right: keyUp c" }));

    // An upper-case equivalent wants Shift; a disabled target's item does not match.
    log.clear();
    inject().keyDown(*window, "C", ModifierFlag::Command | ModifierFlag::Shift);
    handleEvents();
    EXPECT_EQ(log, (std::vector<std::string> { "right: copy:" }));
    log.clear();
    // The item has no target, so validation asks the view that would receive the action, the first
    // responder.
    right->enabled = false;
    inject().keyDown(*window, "c", ModifierFlag::Command);
    handleEvents();
    // With the item disabled, the menu lets the key pass and it arrives as a plain key-down. Just
    // the key-down was injected, so no key-up follows.
    EXPECT_EQ(log, (std::vector<std::string> { "right: keyDown c" }));
    EXPECT_FALSE(copy->isEnabled());
    // The main menu belongs to the application, not to the fixture, so it is taken away again
    // here.
    app->setMainMenu(nullptr);
}

TEST_F(EventRoutingTest, AModalRunEndsFromAPostedEvent)
{
    Ref<Window> dialog = makeWindow(makeRect(300, 300, 100, 100));
    Ref<RecordingView> button = RecordingView::create(makeRect(0, 0, 100, 100), &log, "button");
    dialog->contentView()->addSubview(button);
    // Called from inside the modal loop while it delivers the mouse-down; the code 42 becomes the
    // result of runModalForWindow.
    button->onMouseDown = [this] { app->stopModalWithCode(42); };
    dialog->orderFront(nullptr);
    // A click on the other window is held back; the dialog's first click reaches the button,
    // which accepts first mice through being in the key window by then.
    inject().click(*window, { 10, 10 });
    // The dialog is made key before the run starts, so the click on it is delivered instead of
    // being used up for activation.
    dialog->makeKeyWindow();
    inject().click(*dialog, { 50, 50 });
    // The queue now holds down and up for the outer window, then down and up for the dialog. The
    // first pair gives one beep and no log entry, the third event ends the run, and the fourth is
    // left over.
    const std::int64_t response = app->runModalForWindow(dialog);
    EXPECT_EQ(response, 42);
    EXPECT_EQ(log, (std::vector<std::string> { "button: mouseDown {50, 50}" }));
    EXPECT_EQ(beepCount(), 1u) << "the click outside the modal window beeps";
    EXPECT_TRUE(app->modalSessions().empty());
    // The click's mouse-up stays queued for the loop around the modal run.
    handleEvents();
    EXPECT_EQ(log.back(), "button: mouseUp");
    dialog->orderOut(nullptr);
}

TEST_F(EventRoutingTest, ATimerCanAbortAModalRunThatWaits)
{
    Ref<Window> dialog = makeWindow(makeRect(300, 300, 100, 100));
    Ref<Timer> timer = Timer::create(2.0, Repeats::No, [this](Timer&) { app->abortModal(); });
    // The timer has to be added for the modal mode, since that is the mode the loop waits in
    // during the run.
    RunLoop::main().addTimer(timer, { ModalPanelRunLoopMode });
    const double start = Clock::current().monotonic();
    EXPECT_EQ(app->runModalForWindow(dialog), ModalResponse::Abort);
    // Compared exactly, without a tolerance, so the clock has to stand at the timer's fire date
    // and no later when the run returns.
    EXPECT_EQ(Clock::current().monotonic() - start, 2.0);
    EXPECT_TRUE(app->modalSessions().empty());
    // Aborting must not leave an event behind that a later loop would pick up.
    EXPECT_TRUE(EventQueue::shared().events().empty());
    dialog->orderOut(nullptr);
}

TEST_F(EventRoutingTest, AModalRunThatNothingCanEndIsAborted)
{
    Ref<Window> dialog = makeWindow(makeRect(300, 300, 100, 100));
    // The test queues no event and adds no timer, so a plain wait would hang; the run gives up and
    // returns Abort instead.
    EXPECT_EQ(app->runModalForWindow(dialog), ModalResponse::Abort);
    dialog->orderOut(nullptr);
}

TEST_F(EventRoutingTest, ModalSessionsHandleWhatIsQueuedWithoutWaiting)
{
    Ref<Window> dialog = makeWindow(makeRect(300, 300, 100, 100));
    Ref<RecordingView> button = RecordingView::create(makeRect(0, 0, 100, 100), &log, "button");
    dialog->contentView()->addSubview(button);
    Ref<ModalSession> session = app->beginModalSessionForWindow(dialog);
    EXPECT_EQ(app->modalWindow(), dialog);
    // Nothing is queued, and the call still returns at once with Continue, leaving the session
    // open.
    EXPECT_EQ(app->runModalSession(session), ModalResponse::Continue);
    inject().pressKey(*dialog, "x");
    window->makeFirstResponder(left);
    // The key was injected before the button became first responder, but it is delivered by the
    // runModalSession below and so reaches the button.
    dialog->makeFirstResponder(button);
    EXPECT_EQ(app->runModalSession(session), ModalResponse::Continue);
    EXPECT_EQ(log, (std::vector<std::string> { "button: keyDown x", "button: keyUp x" }));
    app->stopModal();
    // stopModal does not close the session; it changes what the next runModalSession returns. The
    // modal window is gone after endModalSession.
    EXPECT_EQ(app->runModalSession(session), ModalResponse::Stop);
    app->endModalSession(session);
    EXPECT_EQ(app->modalWindow(), nullptr);
    dialog->orderOut(nullptr);
}

TEST_F(EventRoutingTest, KeyboardInterfaceKeysStepAndClickWhenNobodyTakesThem)
{
    // Views that take the keyboard but leave key-downs to the chain; a plain view between them
    // cannot become key view and is skipped.
    Ref<KeyView> first = KeyView::create();
    Ref<View> plain = View::create(makeRect(0, 0, 10, 10));
    Ref<KeyView> second = KeyView::create();
    for (const Ref<View>& v : std::vector<Ref<View>> { first, plain, second })
        window->contentView()->addSubview(v);
    // The links form a ring: first, plain, second and back to first.
    first->setNextKeyView(plain);
    plain->setNextKeyView(second);
    second->setNextKeyView(first);
    window->setInitialFirstResponder(first);
    // With no view as first responder, the window itself holds that place, so the first Tab starts
    // from there.
    window->makeFirstResponder(nullptr);

    inject().keyDown(*window, "\t");
    handleEvents();
    EXPECT_EQ(window->firstResponder(), first) << "from the window itself, the initial first responder";
    inject().keyDown(*window, "\t");
    handleEvents();
    EXPECT_EQ(window->firstResponder(), second);
    inject().keyDown(*window, "\t", ModifierFlag::Shift);
    handleEvents();
    EXPECT_EQ(window->firstResponder(), first);
    // The backward link still names the plain view. Skipping it happens while stepping with Tab or
    // Shift-Tab, not in the links themselves.
    EXPECT_EQ(second->previousKeyView(), plain);

    // The space bar clicks the first object of the chain that answers performClick:.
    inject().keyDown(*window, " ");
    handleEvents();
    EXPECT_EQ(first->clicks, 1);
    EXPECT_EQ(beepCount(), 0u);
    // Now the chain starts at the window and no longer passes through a KeyView, so
    // "performClick:" finds no taker.
    window->makeFirstResponder(nullptr);
    inject().keyDown(*window, " ");
    handleEvents();
    EXPECT_EQ(beepCount(), 1u) << "nothing to click: the key beeps";
}

namespace {

class IBeamView : public View {
    PLAT_OBJECT(IBeamView, View)
public:
    static Ref<IBeamView> create(const Rect& frame) { return makeObject<IBeamView>(frame); }
    // Called when the window needs the rects made anew; the counter shows how often. The rect is
    // in the view's own coordinates and covers a corner of it, not the whole view.
    void resetCursorRects() override
    {
        ++resets;
        addCursorRect(makeRect(0, 0, 20, 20), Cursor::IBeamCursor());
    }
    int resets {};

protected:
    using View::View;
};

PLAT_DEFINE_CLASS(IBeamView)

} // namespace

TEST_F(EventRoutingTest, MovingThePointerSetsTheCursorOfTheRectUnderIt)
{
    // The view sits at (10, 10), so its cursor rect covers 10 to 30 in the window. The point (15,
    // 15) is inside it; (45, 45) is still inside the view but outside the rect, and so gets the
    // arrow.
    Ref<IBeamView> text = IBeamView::create(makeRect(10, 10, 50, 50));
    left->addSubview(text);
    inject().moveMouse(*window, { 15, 15 });
    handleEvents();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());
    EXPECT_EQ(text->resets, 1);
    inject().moveMouse(*window, { 45, 45 });
    handleEvents();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
    EXPECT_EQ(text->resets, 1) << "rects are re-made only when invalid";
    text->setFrameSize({ 60, 60 });
    // While cursor rects are disabled, moving onto the rect leaves the arrow in place. After they
    // are enabled again, the same move sets the I-beam, and the rects have been made a second
    // time.
    window->disableCursorRects();
    inject().moveMouse(*window, { 15, 15 });
    handleEvents();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::arrowCursor());
    window->enableCursorRects();
    inject().moveMouse(*window, { 15, 15 });
    handleEvents();
    EXPECT_EQ(Cursor::currentCursor(), Cursor::IBeamCursor());
    EXPECT_EQ(text->resets, 2);
    // The current cursor is shared by the whole process, so the arrow is put back for the tests
    // that follow.
    Cursor::arrowCursor()->set();
}
