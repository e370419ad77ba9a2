/*
 * Checks that injected input acts when it arrives, not when it is queued: the target window,
 * modifier flags, pressed buttons and application activation are settled as the queue is worked
 * off. The tests inject first and then either let handleEvents dispatch everything or pull events
 * one at a time to look at the state in between. Views that note their mouse-downs show which
 * window was hit and at what point. The last test follows pointer position and mouse deltas
 * separately while the two are disconnected.
 */
#include "Platform/Display/EventInjector.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// Notes the mouse-downs it gets and may run something on the first one.
class ClickView : public View {
    PLAT_OBJECT(ClickView, View)
public:
    static Ref<ClickView> create(const Rect& frame, std::string name)
    {
        return makeObject<ClickView>(frame, std::move(name));
    }
    void mouseDown(const Ref<Event>& event) override
    {
        notes->push_back(m_name + " " + stringFromPoint(event->locationInWindow()));
        // The exchange empties the callback before running it, so a click that arrives while it
        // runs, or later, does not start it again.
        if (auto run = std::exchange(onMouseDown, nullptr))
            run();
    }
    // Not owned. It has to be set before the first click, because mouseDown uses it without a null
    // check; windowWithView points it at the fixture's list.
    std::vector<std::string>* notes {};
    std::function<void()> onMouseDown;

protected:
    ClickView(const Rect& frame, std::string name)
        : View(frame)
        , m_name(std::move(name))
    {
    }

private:
    std::string m_name;
};
PLAT_DEFINE_CLASS(ClickView)

class InjectionTest : public test::UITest {
protected:
    Ref<Window> windowWithView(const Rect& frame, const std::string& name)
    {
        Ref<Window> window = makeWindow(frame, WindowStyleMask::Borderless);
        // The view covers the whole content area, starting at its origin, so a click inside the
        // window lands on it and its window point is the screen point minus the frame origin.
        auto view = ClickView::create(makeRect(0, 0, frame.size.width, frame.size.height), name);
        view->notes = &notes;
        window->contentView()->addSubview(view);
        return window;
    }
    // Relies on windowWithView having added the click view as the first subview; on another window
    // the cast result would be dereferenced unchecked.
    ClickView& viewOf(const Window& window) { return *objectCast<ClickView>(window.contentView()->subviews()[0]); }
    std::vector<std::string> notes;
};

} // namespace

TEST_F(InjectionTest, AScreenPointEventGoesToTheWindowThereWhenItArrives)
{
    Ref<Window> opener = windowWithView(makeRect(100, 100, 200, 100), "opener");
    Ref<Window> popUp = windowWithView(makeRect(500, 500, 100, 100), "pop-up");
    opener->makeKeyAndOrderFront(nullptr);
    // The second click is aimed where the pop-up will be once the first click has opened it.
    viewOf(*opener).onMouseDown = [&] { popUp->orderFront(nullptr); };
    // All three clicks are queued before any is handled. With the opener at {100, 100}, {120, 130}
    // becomes {20, 30}; with the pop-up at {500, 500}, {550, 560} becomes {50, 60}. The third
    // point is outside both frames, so it adds no note and just moves the pointer.
    inject().clickAtScreenPoint({ 120, 130 });
    inject().clickAtScreenPoint({ 550, 560 });
    inject().clickAtScreenPoint({ 900, 800 });
    handleEvents();
    EXPECT_EQ(notes, (std::vector<std::string> { "opener {20, 30}", "pop-up {50, 60}" }));
    EXPECT_EQ(stringFromPoint(Event::currentMouseLocation()), "{900, 800}") << "the last click hit no window";
    popUp->orderOut(nullptr);
    opener->orderOut(nullptr);
}

TEST_F(InjectionTest, WindowsThatIgnoreTheMouseAreClickedThrough)
{
    Ref<Window> below = windowWithView(makeRect(0, 0, 300, 300), "below");
    Ref<Window> glass = windowWithView(makeRect(0, 0, 300, 300), "glass");
    below->makeKeyAndOrderFront(nullptr);
    glass->orderFront(nullptr);
    // Both windows have the same frame and the glass is in front, so without this flag it would
    // take the click.
    glass->setIgnoresMouseEvents(true);
    inject().clickAtScreenPoint({ 10, 20 });
    handleEvents();
    EXPECT_EQ(notes, (std::vector<std::string> { "below {10, 20}" }));
    glass->orderOut(nullptr);
    below->orderOut(nullptr);
}

TEST_F(InjectionTest, InputStateChangesAsEachEventArrives)
{
    Ref<Window> window = windowWithView(makeRect(100, 100, 200, 100), "w");
    window->makeKeyAndOrderFront(nullptr);
    inject().flagsChanged(ModifierFlag::Option);
    inject().mouseDown(*window, { 5, 5 }, ModifierFlag::Option);
    inject().flagsChanged(0);
    EXPECT_EQ(Event::currentModifierFlags(), 0u) << "nothing has arrived yet";

    std::vector<std::string> states;
    // DistantPast makes the call return at once when the queue is empty, which ends the loop. The
    // state is read after the event is dequeued but before sendEvent, so it is arrival that
    // changes it, not dispatch.
    while (Ref<Event> event = app->nextEvent(AnyEventMask, DistantPast, DefaultRunLoopMode, Dequeue::Yes)) {
        states.push_back(format("%@ flags %llx buttons %llu", eventTypeName(event->type()),
            static_cast<unsigned long long>(Event::currentModifierFlags()),
            static_cast<unsigned long long>(Event::currentPressedMouseButtons())));
        app->sendEvent(event);
    }
    // Flags print in hexadecimal, so Option shows as 80000. The button stays at 1 in the last
    // entry because no mouse-up was injected.
    EXPECT_EQ(states,
        (std::vector<std::string> { "FlagsChanged flags 80000 buttons 0", "LeftMouseDown flags 80000 buttons 1",
            "FlagsChanged flags 0 buttons 1" }));
    EXPECT_EQ(stringFromPoint(Event::currentMouseLocation()), "{105, 105}");
    window->orderOut(nullptr);
}

TEST_F(InjectionTest, TheWindowServerActivatesAndDeactivates)
{
    Ref<Window> palette = makeWindow();
    palette->setHidesOnDeactivate(true);
    palette->orderFront(nullptr);
    app->activateIgnoringOtherApps(true);
    // Activation changes are queued like other input, so each one needs handleEvents before the
    // application and the palette can be checked.
    inject().deactivateApplication();
    handleEvents();
    EXPECT_FALSE(app->isActive());
    EXPECT_FALSE(palette->isVisible());
    inject().activateApplication();
    handleEvents();
    EXPECT_TRUE(app->isActive());
    EXPECT_TRUE(palette->isVisible());
    palette->orderOut(nullptr);
}

TEST_F(InjectionTest, AHeldPointerStaysWhileTheMouseMovesInDeltas)
{
    Ref<Window> window = windowWithView(makeRect(100, 100, 200, 100), "w");
    window->makeKeyAndOrderFront(nullptr);
    handleEvents();
    std::vector<std::string> seen;
    // Drains the queue into a fresh list without dispatching, so each check sees just the mouse
    // events injected since the last one. Other event types are dropped.
    auto arrive = [&] {
        seen.clear();
        while (Ref<Event> event = app->nextEvent(AnyEventMask, DistantPast, DefaultRunLoopMode, Dequeue::Yes)) {
            if (isMouseEventType(event->type()))
                seen.push_back(format("%@ %@ %g %g", eventTypeName(event->type()),
                    stringFromPoint(event->locationInWindow()), event->deltaX(), event->deltaY()));
        }
    };
    inject().mouseDown(*window, { 10, 10 });
    // The press is at screen {110, 110}, so going to {120, 115} is 10 right and 5 up. Up counts as
    // negative in deltas, hence -5.
    inject().dragMouseToScreenPoint({ 120, 115 });
    arrive();
    EXPECT_EQ(seen, (std::vector<std::string> { "LeftMouseDown {10, 10} 0 0", "LeftMouseDragged {20, 15} 10 -5" }))
        << "y runs down in deltas";

    WindowServer& server = WindowServer::shared();
    // From here the mouse position and the pointer part ways: {120, 115} to {130, 105} still
    // reports deltas of 10 and 10, while the event location remains {20, 15}.
    server.setPointerAssociated(false);
    inject().dragMouseToScreenPoint({ 130, 105 });
    arrive();
    EXPECT_EQ(seen, (std::vector<std::string> { "LeftMouseDragged {20, 15} 10 10" }));
    EXPECT_EQ(stringFromPoint(Event::currentMouseLocation()), "{120, 115}") << "the pointer stays";

    // A warp moves where it is held and is no movement of the mouse.
    const double height = Screen::mainDisplayBounds().size.height;
    // The warp takes display points with y down, so height - 105 means y 105 in screen
    // coordinates, which is {50, 5} in the window. The next drag's delta is 0 10, measured from
    // the last mouse point {130, 105} and not from the warped pointer.
    server.warpPointer({ 150, height - 105 });
    inject().dragMouseToScreenPoint({ 130, 95 });
    inject().mouseUpAtScreenPoint({ 130, 95 });
    arrive();
    EXPECT_EQ(seen, (std::vector<std::string> { "LeftMouseDragged {50, 5} 0 10", "LeftMouseUp {50, 5} 0 0" }));

    server.setPointerAssociated(true);
    // Once associated again, the pointer jumps to the mouse's own point. The delta is still
    // counted from {130, 95}: 10 right and 55 up.
    inject().moveMouseToScreenPoint({ 140, 150 });
    arrive();
    EXPECT_EQ(seen, (std::vector<std::string> { "MouseMoved {40, 50} 10 -55" }));
    EXPECT_EQ(stringFromPoint(Event::currentMouseLocation()), "{140, 150}");
    window->orderOut(nullptr);
}
