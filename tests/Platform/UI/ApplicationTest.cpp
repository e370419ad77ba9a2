/*
 * Checks the life of the shared application: creation by class name, launching, termination,
 * hiding, activation, event handling and menu validation. Tests that need their own subclass drop
 * the fixture's app, reset the shared instance, register the class and create it by name, in that
 * order. Delegates and notification observers write down what they hear, so the expected lists pin
 * the order of calls as well as their number. Termination ends in an exit handler that only
 * counts, which lets a test go on afterwards.
 */
#include "Platform/UI/Application.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// An application whose hooks can be steered and counted. refuseQuit is the application's own veto
// on quitting, separate from the delegate's reply.
class HostApplication : public Application {
    PLAT_OBJECT(HostApplication, Application)
public:
    static Ref<HostApplication> create() { return makeObject<HostApplication>(); }
    bool refuseQuit {};
    int keyEquivalentPasses {};

protected:
    HostApplication() = default;
    bool _shouldTerminate() override { return !refuseQuit; }
    bool _handleKeyEquivalent(const Ref<Event>& event) override
    {
        // Counts and then forwards, so the normal handling still decides whether the key was
        // taken.
        ++keyEquivalentPasses;
        return Application::_handleKeyEquivalent(event);
    }
};

class QuitDelegate : public Object, public ApplicationDelegate {
    PLAT_OBJECT(QuitDelegate, Object)
public:
    static Ref<QuitDelegate> create() { return makeObject<QuitDelegate>(); }
    TerminateReply applicationShouldTerminate(Application&) override
    {
        calls.push_back("shouldTerminate");
        return reply;
    }
    void applicationWillFinishLaunching(const Notification&) override { calls.push_back("willFinish"); }
    void applicationDidFinishLaunching(const Notification&) override { calls.push_back("didFinish"); }
    void applicationWillTerminate(const Notification&) override { calls.push_back("willTerminate"); }
    // The answer to the next applicationShouldTerminate. Tests change it between calls to
    // terminate().
    TerminateReply reply { TerminateReply::Now };
    std::vector<std::string> calls;
};

PLAT_DEFINE_CLASS(HostApplication)
PLAT_DEFINE_CLASS(QuitDelegate)

// Records application notices by name.
class AppNotices {
public:
    AppNotices()
    {
        // An empty name and a null sender match every notification, so the callback filters.
        // Searching backwards from position 0 finds "Application" only at the very start of the
        // name. The callback holds this, so the recorder must stay where it was created.
        m_token = NotificationCenter::defaultCenter()->addObserver({}, nullptr, [this](const Notification& n) {
            if (n.name().rfind("Application", 0) == 0)
                names.push_back(n.name());
        });
    }
    std::vector<std::string> names;

private:
    ObserverToken m_token;
};

class ApplicationTest : public test::UITest {
protected:
    void SetUp() override
    {
        test::UITest::SetUp();
        // Replaces the real exit, which would end the test process. terminate() then returns to
        // its caller and the count shows that it got this far.
        Application::setExitHandler([this] { ++exits; });
    }
    void TearDown() override
    {
        // The handler holds this fixture, so it must be gone before the fixture is.
        Application::setExitHandler(nullptr);
        test::UITest::TearDown();
    }
    int exits {};
};

} // namespace

TEST_F(ApplicationTest, TheSharedApplicationComesFromANamedClass)
{
    // Without this and the reset, createShared would hand back the existing application instead of
    // making one from the named class.
    app = nullptr;
    Application::resetShared();
    ClassRegistry::registerClass(HostApplication::staticClass());
    Error error;
    EXPECT_EQ(Application::createShared("NoSuchApplication", &error), nullptr);
    EXPECT_EQ(error.localizedDescription(), "The class \"NoSuchApplication\" is not a registered application class.");
    EXPECT_EQ(Application::createShared("Window", &error), nullptr) << "a class of another kind is never made";
    Ref<Application> made = Application::createShared("HostApplication");
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->isKindOf<HostApplication>());
    EXPECT_EQ(Application::shared(), made);
    EXPECT_EQ(Application::createShared("Application"), made) << "an existing application stays";
    // Gives the fixture the new application in place of the null set above.
    app = made;
}

TEST_F(ApplicationTest, LaunchingPostsOnceAndActivates)
{
    Ref<QuitDelegate> delegate = QuitDelegate::create();
    app->setDelegate(delegate);
    // Created before launching so that it hears the first notice.
    AppNotices notices;
    app->finishLaunching();
    // The second call must post nothing, neither to the delegate nor to the observers.
    app->finishLaunching();
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "willFinish", "didFinish" }));
    // Activation happens inside launching, between the "will" and the "did" notice.
    EXPECT_EQ(notices.names,
        (std::vector<std::string> { "ApplicationWillFinishLaunchingNotification",
            "ApplicationWillBecomeActiveNotification", "ApplicationDidBecomeActiveNotification",
            "ApplicationDidFinishLaunchingNotification" }));
    EXPECT_TRUE(app->isActive());
}

TEST_F(ApplicationTest, TerminationAsksTheDelegateThenTheHook)
{
    app = nullptr;
    Application::resetShared();
    ClassRegistry::registerClass(HostApplication::staticClass());
    // The static cast is valid because the name given to createShared is that of HostApplication
    // itself.
    Ref<HostApplication> host = std::static_pointer_cast<HostApplication>(Application::createShared("HostApplication"));
    app = host;
    Ref<QuitDelegate> delegate = QuitDelegate::create();
    host->setDelegate(delegate);

    delegate->reply = TerminateReply::Cancel;
    host->terminate(nullptr);
    EXPECT_EQ(exits, 0);

    delegate->reply = TerminateReply::Now;
    // The delegate now agrees but the application's own hook refuses. Both have to agree before
    // anything exits.
    host->refuseQuit = true;
    host->terminate(nullptr);
    EXPECT_EQ(exits, 0);

    // Later leaves the decision open until replyToApplicationShouldTerminate. A reply of false
    // ends that attempt, so terminate() has to be called again before the reply of true can lead
    // to an exit.
    delegate->reply = TerminateReply::Later;
    host->refuseQuit = false;
    host->terminate(nullptr);
    EXPECT_EQ(exits, 0);
    host->replyToApplicationShouldTerminate(false);
    EXPECT_EQ(exits, 0);
    host->terminate(nullptr);
    host->replyToApplicationShouldTerminate(true);
    EXPECT_EQ(exits, 1);
    // Four calls to terminate() ask four times: Cancel, Now with a refusing hook, and Later twice.
    // The late replies do not ask again, and only the attempt that goes through says
    // "willTerminate".
    EXPECT_EQ(delegate->calls,
        (std::vector<std::string> {
            "shouldTerminate", "shouldTerminate", "shouldTerminate", "shouldTerminate", "willTerminate" }));

    // The application's actions are reached through the target search.
    EXPECT_TRUE(host->sendAction(Selector("orderFrontStandardAboutPanel:"), nullptr, nullptr));
    EXPECT_EQ(host->standardAboutPanelRequests(), 1u);
    delegate->reply = TerminateReply::Now;
    EXPECT_TRUE(host->sendAction(Selector("terminate:"), nullptr, nullptr));
    // The earlier exit only counted, so the same application can be terminated again, this time
    // through its action.
    EXPECT_EQ(exits, 2);
}

TEST_F(ApplicationTest, RunHandlesEventsUntilStopped)
{
    Ref<Window> window = makeWindow();
    window->makeKeyAndOrderFront(nullptr);
    int fired = 0;
    Ref<Timer> timer = Timer::create(1.0, Repeats::No, [&](Timer&) {
        ++fired;
        app->stop(nullptr);
    });
    // Must be added before run(), which does not return until the timer's callback calls stop().
    RunLoop::main().addTimer(timer, { DefaultRunLoopMode });
    app->run();
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(app->isRunning());
    // finishLaunching was not called here, so run() did the launching.
    EXPECT_TRUE(app->isLaunched());
    window->orderOut(nullptr);
}

TEST_F(ApplicationTest, HidingAndDeactivationOrderWindowsOutAndBack)
{
    Ref<Window> document = makeWindow();
    Ref<Window> palette = makeWindow();
    // Only the palette follows activation. The document must stay visible when the application is
    // deactivated.
    palette->setHidesOnDeactivate(true);
    document->orderFront(nullptr);
    palette->orderFront(nullptr);
    // Done before the recorder exists, so this activation is not among the expected notices.
    app->activateIgnoringOtherApps(true);
    AppNotices notices;

    app->hide(nullptr);
    EXPECT_TRUE(app->isHidden());
    EXPECT_FALSE(document->isVisible());
    app->unhide(nullptr);
    EXPECT_TRUE(document->isVisible());
    // The palette was ordered in last and is in front. Unhiding must bring back that order, not
    // just the windows.
    EXPECT_EQ(app->orderedWindows(), (std::vector<Ref<Window>> { palette, document }));

    // The platform's deactivation event deactivates.
    app->postEvent(Event::otherEvent(
        EventType::PlatformDefined, {}, 0, 0, 0, PlatformDefinedSubtype::ApplicationDeactivated, 0, 0));
    // Posting only queues the event. The application resigns its active state when the event is
    // handled.
    handleEvents();
    EXPECT_FALSE(app->isActive());
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(document->isVisible());
    app->activateIgnoringOtherApps(true);
    EXPECT_TRUE(palette->isVisible());
    EXPECT_EQ(notices.names,
        (std::vector<std::string> { "ApplicationWillHideNotification", "ApplicationDidHideNotification",
            "ApplicationWillUnhideNotification", "ApplicationDidUnhideNotification",
            "ApplicationWillResignActiveNotification", "ApplicationDidResignActiveNotification",
            "ApplicationWillBecomeActiveNotification", "ApplicationDidBecomeActiveNotification" }));
    document->orderOut(nullptr);
    palette->orderOut(nullptr);
}

TEST_F(ApplicationTest, WindowsUpdateAfterTheEventWhenAsked)
{
    Ref<Window> window = makeWindow();
    window->orderFront(nullptr);
    int updates = 0;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
        WindowDidUpdateNotification, window, [&](const Notification&) { ++updates; });
    // The flag has not been set yet, so an event alone brings no update notice.
    app->postEvent(Event::otherEvent(EventType::ApplicationDefined, {}, 0, 0, 0, 0, 0, 0));
    handleEvents();
    EXPECT_EQ(updates, 0);
    // Has to be set before the event is handled, because the update comes after that event.
    app->setWindowsNeedUpdate(true);
    app->postEvent(Event::otherEvent(EventType::ApplicationDefined, {}, 0, 0, 0, 0, 0, 0));
    handleEvents();
    EXPECT_EQ(updates, 1);
    window->orderOut(nullptr);
}

TEST_F(ApplicationTest, KeyEquivalentHookRunsForKeyDownsOnly)
{
    app = nullptr;
    Application::resetShared();
    ClassRegistry::registerClass(HostApplication::staticClass());
    Ref<HostApplication> host = std::static_pointer_cast<HostApplication>(Application::createShared("HostApplication"));
    app = host;
    Ref<Window> window = makeWindow();
    window->makeKeyAndOrderFront(nullptr);
    inject().pressKey(*window, "k", ModifierFlag::Command);
    handleEvents();
    // One key press makes one pass through the hook. As the hook forwards to the base class and
    // nobody takes the key, the press ends in a beep.
    EXPECT_EQ(host->keyEquivalentPasses, 1);
    EXPECT_EQ(beepCount(), 1u) << "nobody took the key";
    window->orderOut(nullptr);
}

TEST_F(ApplicationTest, MenusKeepTheirItemsAndPostChanges)
{
    Ref<Menu> menu = Menu::create("File");
    std::vector<std::string> notices;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver({}, menu, [&](const Notification& n) {
        // Not every notice need carry an index, so it is added only when present, as in
        // "MenuDidAddItemNotification 0".
        auto index = n.userInfo().find(std::string(MenuItemIndexKey));
        notices.push_back(
            n.name() + (index != n.userInfo().end() ? " " + std::to_string(index->second.integerValue()) : ""));
    });
    Ref<MenuItem> open = MenuItem::create("Open", Selector("openDocument:"), "o");
    Ref<MenuItem> close = MenuItem::create("Close", Selector("performClose:"), "w");
    menu->addItem(open);
    menu->insertItem(close, 0);
    // An index past the end is brought back to the end: with two items present the separator lands
    // at 2, as its notice shows.
    menu->insertItem(MenuItem::separatorItem(), 99);
    EXPECT_EQ(menu->indexOfItem(*open), 1u);
    EXPECT_EQ(menu->itemAtIndex(0), close);
    EXPECT_EQ(menu->itemWithTitle("Open"), open);
    close->setState(ControlStateValue::On);
    // "Open" was pushed from 0 to 1 when "Close" was inserted before it, hence the index 1 in the
    // removal notice. The item itself lives on through the local reference, but no longer names a
    // menu.
    menu->removeItem(*open);
    EXPECT_EQ(open->menu(), nullptr);
    EXPECT_EQ(menu->indexOfItem(*open), static_cast<std::size_t>(NotFound));
    EXPECT_EQ(notices,
        (std::vector<std::string> { "MenuDidAddItemNotification 0", "MenuDidAddItemNotification 0",
            "MenuDidAddItemNotification 2", "MenuDidChangeItemNotification 0", "MenuDidRemoveItemNotification 1" }));

    // Without a target that answers, items are disabled by validation.
    menu->update();
    EXPECT_FALSE(close->isEnabled());
    // "Close" has no target of its own, so its validation depends on the key window. Once there is
    // one that answers the action, the next update enables the item.
    Ref<Window> window = makeWindow();
    window->makeKeyAndOrderFront(nullptr);
    menu->update();
    EXPECT_TRUE(close->isEnabled()) << "the key window answers performClose:";
    // The action goes the same way as the validation did, to the key window, which closes.
    menu->performActionForItemAtIndex(0);
    EXPECT_FALSE(window->isVisible());

    // Catches the assertion that the next step is expected to raise. "Close" still belongs to the
    // first menu, so the second refuses it and stays empty.
    test::ScopedAssertionRecorder recorder;
    Ref<Menu> other = Menu::create();
    other->addItem(close);
    EXPECT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(other->numberOfItems(), 0u);
}

namespace {

// On mouse-down hands an object to the release queue, then tracks the mouse to its release as
// a control does, and notes whether the object outlived the tracking loop.
class HandingView : public View {
    PLAT_OBJECT(HandingView, View)
public:
    static Ref<HandingView> create(const Rect& frame) { return makeObject<HandingView>(frame); }
    void mouseDown(const Ref<Event>&) override
    {
        Ref<Object> object = Menu::create("handed over");
        handedOver = object;
        // The move gives the queue the only strong reference. The weak one left in handedOver then
        // tells whether the queue has let the object go.
        ReleaseQueue::releaseLater(std::move(object));
        Ref<Window> w = window();
        // DistantPast means not to wait: the loop takes what is already queued and also ends when
        // nothing matches. The mouse events therefore have to be queued before the mouse-down is
        // handled.
        while (Ref<Event> e = w->nextEvent(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged), DistantPast,
                   EventTrackingRunLoopMode, Dequeue::Yes)) {
            if (e->type() == EventType::LeftMouseUp)
                break;
        }
        aliveAfterTracking = !handedOver.expired();
    }
    Weak<Object> handedOver;
    bool aliveAfterTracking {};

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(HandingView)

} // namespace

TEST_F(ApplicationTest, WhatAnEventHandsOverLivesUntilTheEventIsDone)
{
    Ref<Window> window = makeWindow();
    Ref<HandingView> view = HandingView::create(makeRect(0, 0, 200, 150));
    window->contentView()->addSubview(view);
    window->makeKeyAndOrderFront(nullptr);
    // Queues the whole drag up front, so the view's tracking loop finds the drags and the release
    // waiting.
    inject().drag(*window, { 10, 10 }, { 40, 40 }, 3);
    handleEvents();
    EXPECT_TRUE(view->aliveAfterTracking) << "the tracking loop's turns ran inside the event";
    // The queue lets go once the outer event is done, so the object is gone when handleEvents
    // returns.
    EXPECT_TRUE(view->handedOver.expired());
    window->orderOut(nullptr);
}
