// The X11 window server on a real X display (Xvfb under scripts/test): windows, drawing, input
// through XTEST, the window manager's requests, screens, the keyboard and the clipboard. X round
// trips do not follow the virtual clock, so every wait here is a bounded real one for a condition.
#include "Platform/Display/X11/X11Display.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Display/X11/Internal/X11Support.h"
#include "Platform/Display/X11/Internal/XKBHeader.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SegmentedControl.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/TextView.h"
#include "Support/UITestFixture.h"
#include "X11TestSupport.h"

#include <xcb/xfixes.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace plat;

namespace {

// A view of one colour that counts its drawing.
class PaintView : public View {
    // Painted by the same code under the headless and the X server, so a snapshot from one can be
    // compared with the other's screen.
    PLAT_OBJECT(PaintView, View)
public:
    static Ref<PaintView> create(const Rect& frame, Ref<Color> color)
    {
        return makeObject<PaintView>(frame, std::move(color));
    }
    void drawRect(const Rect&) override
    {
        // Counted so that a repaint from the backing store, which must not come here, can be told
        // from a real redraw.
        ++draws;
        GraphicsContext::current()->setFillColor(*m_color);
        GraphicsContext::current()->fillRect(bounds());
        // A round shape gives antialiased edges to compare.
        GraphicsContext::current()->setFillColor(*Color::sRGB(1, 1, 1));
        // Inset by 8 on each side, so the 140 by 100 view made by paintedWindow() gets an oval of
        // 124 by 84 with the flat colour around it.
        BezierPath::createWithOvalInRect(insetRect(bounds(), 8, 8))->fill();
    }
    int draws {};

protected:
    PaintView(const Rect& frame, Ref<Color> color)
        : View(frame)
        , m_color(std::move(color))
    {
    }

private:
    Ref<Color> m_color;
};

// A plain view that acts as a button: a click inside it sends its action to its target.
class ClickView : public View {
    // Keeps what it receives instead of reacting to it, so a test can wait until something has
    // arrived and then look at the order and contents.
    PLAT_OBJECT(ClickView, View)
public:
    static Ref<ClickView> create(const Rect& frame) { return makeObject<ClickView>(frame); }
    bool acceptsFirstMouse(const Ref<Event>&) const override { return true; }
    bool acceptsFirstResponder() const override { return true; }
    // The click count is part of the entry, which is how "down 1" and "down 2" tell a single click
    // from the second half of a double one.
    void mouseDown(const Ref<Event>& event) override { log.push_back("down " + std::to_string(event->clickCount())); }
    void mouseUp(const Ref<Event>& event) override
    {
        // Logged before the hit check: a release outside the bounds still leaves "up" in the log
        // but sends no action.
        log.push_back("up");
        // The event's location is in window coordinates. Converting from the null view, which
        // stands for the window, brings it into this view's own coordinates before it is compared
        // with the bounds.
        if (containsPoint(bounds(), convertPointFromView(event->locationInWindow(), nullptr)))
            Application::shared()->sendAction(action, target.lock(), self());
    }
    void mouseMoved(const Ref<Event>& event) override { moves.push_back(event); }
    void scrollWheel(const Ref<Event>& event) override { scrolls.push_back(event); }
    Selector action;
    // Weak, so the test keeps ownership of the target; lock() gives null once it is gone.
    Weak<Object> target;
    std::vector<std::string> log;
    std::vector<Ref<Event>> moves;
    std::vector<Ref<Event>> scrolls;

protected:
    using View::View;
};

class Target : public Object {
    // Receives the "press:" action, which SetUp() registers on the class. Each call appends its
    // sender, so the length of the list is a running count that waits can use.
    PLAT_OBJECT(Target, Object)
public:
    static Ref<Target> create() { return makeObject<Target>(); }
    void press(const Ref<Object>& sender) { senders.push_back(sender); }
    std::vector<Ref<Object>> senders;
};

class RefusingDelegate : public Object, public WindowDelegate {
    // Answers each close request with no and counts it, so a test can tell a request that was
    // refused from one that never arrived.
    PLAT_OBJECT(RefusingDelegate, Object)
public:
    static Ref<RefusingDelegate> create() { return makeObject<RefusingDelegate>(); }
    bool windowShouldClose(Window&) override
    {
        ++asked;
        return false;
    }
    int asked {};
};

PLAT_DEFINE_CLASS(PaintView)
PLAT_DEFINE_CLASS(ClickView)
PLAT_DEFINE_CLASS(Target)
PLAT_DEFINE_CLASS(RefusingDelegate)

class X11DisplayTest : public test::UITest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since x11() is asked for its display straight afterwards.
        test::UITest::SetUp();
        // A skip here keeps the test body from running, but googletest still calls TearDown(),
        // which then finds no windows to put away.
        if (!x11())
            GTEST_SKIP() << "runs on an X display, with HALCYON_DISPLAY=x11 (scripts/test starts Xvfb for it)";
        // A fatal failure in SetUp() also stops the test body, so the tests can use the second
        // connection without checking it again.
        ASSERT_TRUE(other.connected());
        // The class object is shared by all tests in the process while SetUp() runs for each of
        // them, hence the registration that happens once.
        Target::staticClass().initializeOnce(
            [] { Target::staticClass().addAction(Selector("press:"), &Target::press); });
    }

    // Puts away whatever the test left in `windows`, also after a failed assertion has ended its
    // body early. The windows go before the base fixture is torn down.
    void TearDown() override
    {
        for (const Ref<Window>& window : windows)
            window->orderOut(nullptr);
        windows.clear();
        test::UITest::TearDown();
    }

    /// Handles events until the condition holds, for at most `seconds` of real time.
    bool waitFor(const std::function<bool()>& condition, double seconds = 5)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            handleEvents();
            if (condition())
                return true;
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            // A short slice instead of the whole remaining time: some conditions ask the X server
            // about its state, and that can change without an event arriving here to end the wait.
            x11()->waitForEvents(0.05);
        }
    }

    // Makes a window, enters it for TearDown() and returns once the X server has mapped it. The
    // mapping is checked with EXPECT because googletest's ASSERT macros return nothing and so do
    // not compile in a function with a result; the window is returned even when that check fails.
    Ref<Window> show(const Rect& content, std::uint64_t style = StandardStyle)
    {
        Ref<Window> window = makeWindow(content, style);
        windows.push_back(window);
        window->makeKeyAndOrderFront(nullptr);
        EXPECT_TRUE(waitFor([&] { return x11()->isWindowMapped(window->windowNumber()); })) << "mapped";
        return window;
    }

    // The platform's window numbers and the X server's window ids are different sets of numbers.
    // What is asked through `other` needs the X id.
    std::uint32_t xWindow(const Window& window) const { return x11()->xWindow(window.windowNumber()); }

    /// The X pixel at a point of the window (base coordinates).
    plat::Point xPoint(const Window& window, plat::Point point) const
    {
        // Two steps: base to screen coordinates, which count y upward, then to X, which counts it
        // downward. On the 900 pixel high screen, point (90, 55) of a window at (200, 200) is
        // (290, 255) on the screen and (290, 645) in X.
        return x11()->coordinates().toX(window.convertPointToScreen(point));
    }

    // Moves the pointer first, so that the press and release land on the point. Nothing is handled
    // here: the events reach the application in the caller's next waitFor() or handleEvents().
    void clickAt(const Window& window, plat::Point point)
    {
        const plat::Point at = xPoint(window, point);
        other.moveTo(int(at.x), int(at.y));
        other.button(1, true);
        other.button(1, false);
    }

    // A second client with its own connection to the X server. The server keeps requests in order
    // within one connection but not between two, which is why tests sync one side before relying
    // on it from the other.
    test::OtherProgram other;
    // A window that was not made by show() has to be added here by the test, or TearDown() will
    // not order it out.
    std::vector<Ref<Window>> windows;
};

} // namespace

TEST_F(X11DisplayTest, WindowsReachTheWindowManagerWithWhatTheyAre)
{
    Ref<Window> document = show(makeRect(100, 100, 300, 200));
    // The dash is three bytes in UTF-8 and has no code in Latin-1, so it comes through whole in
    // _NET_WM_NAME and as a single question mark in WM_NAME.
    document->setTitle("Viewer \xE2\x80\x94 one");
    document->displayIfNeeded();
    handleEvents();
    const xcb_window_t documentX = xWindow(*document);
    EXPECT_EQ(other.property(documentX, other.atom("_NET_WM_NAME")), "Viewer \xE2\x80\x94 one");
    EXPECT_EQ(other.property(documentX, XCB_ATOM_WM_NAME), "Viewer ? one") << "Latin-1 for old window managers";
    const std::optional<std::string> classes = other.property(documentX, XCB_ATOM_WM_CLASS);
    ASSERT_TRUE(classes);
    // WM_CLASS holds two strings, instance and class, each ended by a NUL. Two empty strings would
    // take exactly 2 bytes, so a longer value has some text in it.
    EXPECT_TRUE(classes->ends_with(std::string("Halcyon") + '\0') || classes->size() > 2) << *classes;
    EXPECT_EQ(other.words(documentX, other.atom("_NET_WM_WINDOW_TYPE")),
        std::vector<std::uint32_t> { other.atom("_NET_WM_WINDOW_TYPE_NORMAL") });
    // Looks at the first protocol alone; the window may list others after it.
    EXPECT_EQ(other.words(documentX, other.atom("WM_PROTOCOLS")).front(), other.atom("WM_DELETE_WINDOW"));
    // The title bar adds 22 to the content's height of 200, so the frame is 222 high with its top
    // at 322 from the bottom. In X that top edge is at 900 - 322 = 578.
    EXPECT_EQ(other.geometry(documentX), x11()->coordinates().toX(document->frame()));
    EXPECT_EQ(other.geometry(documentX), (XRect { 100, 900 - 322, 300, 222 })) << "y down from the top";
    // Without override-redirect the window manager may place and decorate the window, unlike the
    // menu below.
    EXPECT_FALSE(other.overrideRedirect(documentX));

    Ref<Panel> panel = Panel::create(makeRect(500, 300, 120, 80), WindowStyleMask::Titled);
    panel->setFloatingPanel(true);
    windows.push_back(panel);
    // Ordered front without being made key, so the document stays the main window, and that is the
    // window WM_TRANSIENT_FOR is expected to name.
    panel->orderFront(nullptr);
    ASSERT_TRUE(waitFor([&] { return x11()->isWindowMapped(panel->windowNumber()); }));
    const xcb_window_t panelX = xWindow(*panel);
    EXPECT_EQ(other.words(panelX, other.atom("_NET_WM_WINDOW_TYPE")),
        std::vector<std::uint32_t> { other.atom("_NET_WM_WINDOW_TYPE_UTILITY") });
    const std::vector<std::uint32_t> states = other.words(panelX, other.atom("_NET_WM_STATE"));
    // The states form a set in no promised order, so the one wanted is searched for instead of
    // compared by position.
    EXPECT_NE(std::find(states.begin(), states.end(), other.atom("_NET_WM_STATE_ABOVE")), states.end());
    EXPECT_EQ(other.words(panelX, XCB_ATOM_WM_TRANSIENT_FOR), std::vector<std::uint32_t> { documentX })
        << "a panel belongs to the main window";

    Ref<Window> menu = makeWindow(makeRect(120, 400, 100, 60), WindowStyleMask::Borderless);
    menu->setLevel(WindowLevel::PopUpMenu);
    // An X window's depth is fixed when it is created, so this is settled before the window is
    // first shown.
    menu->setOpaque(false);
    windows.push_back(menu);
    menu->orderFront(nullptr);
    ASSERT_TRUE(waitFor([&] { return x11()->isWindowMapped(menu->windowNumber()); }));
    const xcb_window_t menuX = xWindow(*menu);
    EXPECT_TRUE(other.overrideRedirect(menuX)) << "menus are placed by us";
    EXPECT_EQ(other.depth(menuX), 32) << "a window that is not opaque has an alpha channel";
    EXPECT_EQ(other.words(menuX, other.atom("_NET_WM_WINDOW_TYPE")),
        std::vector<std::uint32_t> { other.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU") });
    // The opaque window, for contrast: the 32 bits above come from setOpaque(false), not from a
    // default that all windows share.
    EXPECT_EQ(other.depth(documentX), 24);
}

TEST_F(X11DisplayTest, TheXStackingFollowsTheWindowOrder)
{
    Ref<Window> a = show(makeRect(100, 100, 100, 100));
    Ref<Window> b = show(makeRect(150, 150, 100, 100));
    Ref<Window> c = show(makeRect(200, 200, 100, 100));
    // Reads the order back from the server instead of from our own list, so comparing the two
    // shows whether they have drifted apart.
    auto xOrder = [&] {
        // Ours, front to back, as the X server stacks them.
        std::vector<std::int64_t> numbers;
        const std::vector<xcb_window_t> stacking = other.stacking();
        // The server's list runs from the bottom up, so it is walked backwards to get the front
        // window first.
        for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
            // The number is 0 for a window that is not ours. The other two checks pass over
            // numbers that no longer have a window and windows that are ordered out.
            if (const std::int64_t number = x11()->windowNumber(*it);
                number && Window::windowWithNumber(number) && Window::windowWithNumber(number)->isVisible())
                numbers.push_back(number);
        }
        return numbers;
    };
    EXPECT_EQ(xOrder(), x11()->orderedWindowNumbers());
    // Each show() orders its window to the front, so the last one shown comes first.
    EXPECT_EQ(x11()->orderedWindowNumbers(),
        (std::vector<std::int64_t> { c->windowNumber(), b->windowNumber(), a->windowNumber() }));
    // Front to back the order is c, b, a. Moving a directly above b gives c, a, b, with c still in
    // front.
    a->orderWindow(WindowOrderingMode::Above, b->windowNumber());
    other.sync();
    EXPECT_EQ(xOrder(), (std::vector<std::int64_t> { c->windowNumber(), a->windowNumber(), b->windowNumber() }));
    // Takes c from the front to the back: c, a, b becomes a, b, c.
    c->orderBack(nullptr);
    other.sync();
    EXPECT_EQ(xOrder(), (std::vector<std::int64_t> { a->windowNumber(), b->windowNumber(), c->windowNumber() }));
    EXPECT_EQ(xOrder(), x11()->orderedWindowNumbers());
}

TEST_F(X11DisplayTest, AWindowManagersStackingAndWorkAreaAreFollowed)
{
    Ref<Window> a = show(makeRect(100, 100, 100, 100));
    Ref<Window> b = show(makeRect(150, 150, 100, 100));
    // The other program says it manages windows (its check window names itself), as EWMH has it.
    const xcb_window_t check = other.makeWindow({ -10, -10, 1, 1 });
    // EWMH has the root window name a check window and the check window name itself in the same
    // property. A client can thus tell a running window manager from a property left behind by one
    // that has gone.
    const xcb_atom_t supporting = other.atom("_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t stacking = other.atom("_NET_CLIENT_LIST_STACKING");
    const xcb_atom_t workArea = other.atom("_NET_WORKAREA");
    // The check window's own property and the work area are set before the root names the check
    // window, so whoever reacts to that last change finds the rest in place.
    xcb_change_property(other.connection(), XCB_PROP_MODE_REPLACE, check, supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    // X, y, width and height in X coordinates: a strip of 30 pixels is kept free at the top. The
    // usable part ends at 30 + 870 = 900, the bottom of the screen, so its origin is (0, 0) in our
    // upward coordinates.
    const std::uint32_t area[] = { 0, 30, 1440, 870 };
    xcb_change_property(
        other.connection(), XCB_PROP_MODE_REPLACE, other.root(), workArea, XCB_ATOM_CARDINAL, 32, 4, area);
    xcb_change_property(
        other.connection(), XCB_PROP_MODE_REPLACE, other.root(), supporting, XCB_ATOM_WINDOW, 32, 1, &check);
    other.sync();
    ASSERT_TRUE(waitFor([&] { return Screen::screens().front()->visibleFrame() == makeRect(0, 0, 1440, 870); }))
        << "a panel along the top";
    // A click raised the first window: the window manager lists it on top.
    const std::uint32_t bottomToTop[] = { xWindow(*b), xWindow(*a) };
    // EWMH lists the bottom window first, so a, the last entry, is on top. Since b was shown last
    // and had been in front, a can come to the front here only by following the list.
    xcb_change_property(
        other.connection(), XCB_PROP_MODE_REPLACE, other.root(), stacking, XCB_ATOM_WINDOW, 32, 2, bottomToTop);
    other.sync();
    // Kept in a variable and checked further down: the root window's properties belong to the
    // whole server, so they are taken off before the result is judged.
    const bool followed = waitFor([&] { return app->orderedWindows().front() == a; });
    for (xcb_atom_t property : { supporting, stacking, workArea })
        xcb_delete_property(other.connection(), other.root(), property);
    other.destroyWindow(check);
    EXPECT_TRUE(followed);
    // With the work area gone the visible frame grows back to the whole screen. Waiting for that
    // also lets the application take in the removal before the next test.
    ASSERT_TRUE(waitFor([&] { return Screen::screens().front()->visibleFrame() == makeRect(0, 0, 1440, 900); }));
}

namespace {

// Builds the same window under any server: a coloured view with a round shape in it.
Ref<Window> paintedWindow(Ref<PaintView>* view)
{
    // The window is returned and the view handed out through the pointer. It is not shown yet,
    // because each caller first chooses the window server it is created under.
    Ref<Window> window = Window::create(makeRect(240, 180, 160, 120), WindowStyleMask::Titled);
    *view = PaintView::create(makeRect(10, 10, 140, 100), Color::sRGB(0.2, 0.45, 0.85));
    window->contentView()->addSubview(*view);
    return window;
}

// The largest difference of one sample between the image and the screen's pixels at `origin`.
int largestDifference(const BitmapImage& expected, const Bitmap& screen, XRect origin)
{
    // Walks the image from its top left corner and the screen from `origin`, which is in X pixels.
    // Origin plus image size must lie within the screen. Red, green and blue are compared and
    // alpha is left out; a difference of 0.01 gives 2.55 and rounds to 3, just over the limit of 2
    // that the tests allow.
    int largest = 0;
    for (std::size_t y = 0; y < expected.height(); ++y) {
        for (std::size_t x = 0; x < expected.width(); ++x) {
            const Ref<Color> want = expected.colorAtX(x, y);
            const Ref<Color> got = screen.colorAtX(std::size_t(origin.x) + x, std::size_t(origin.y) + y);
            for (int i = 0; i < 3; ++i)
                largest = std::max(largest,
                    int(std::lround(
                        std::abs(want->components()[std::size_t(i)] - got->components()[std::size_t(i)]) * 255)));
        }
    }
    return largest;
}

} // namespace

class X11PixelTest : public X11DisplayTest, public ::testing::WithParamInterface<bool> {
protected:
    // Picks the display for both values of the parameter. Without HALCYON_DISPLAY=x11 the server
    // is a headless one, and SetUp() skips the test.
    std::shared_ptr<WindowServer> makeDisplay() override
    {
        // The variable is tested for null first, since a string_view must not be made from a null
        // pointer.
        if (!std::getenv("HALCYON_DISPLAY") || std::string_view(std::getenv("HALCYON_DISPLAY")) != "x11")
            return HeadlessDisplay::create();
        X11Display::Options options;
        options.sharedMemory = GetParam();
        return X11Display::connect(options);
    }
};

TEST_P(X11PixelTest, TheXWindowShowsTheSamePixelsAsTheHeadlessSnapshot)
{
    // The headless server's picture of the window first.
    Ref<BitmapImage> snapshot;
    {
        // setShared() hands back the server it replaces. The X server is held here while the
        // headless one stands in, and put back at the end of the block.
        std::shared_ptr<WindowServer> x = WindowServer::setShared(HeadlessDisplay::create());
        Ref<PaintView> view;
        Ref<Window> window = paintedWindow(&view);
        window->orderFront(nullptr);
        snapshot = window->backingStore()->makeImage();
        // The window is ordered out and released while the headless server is still the shared
        // one, so it does not outlive the server it was made under.
        window->orderOut(nullptr);
        window = nullptr;
        WindowServer::setShared(x);
    }
    // Guards the parameter: if shared memory were asked for but not in use, both runs would test
    // the same drawing path and still pass.
    EXPECT_EQ(x11()->usesSharedMemory(), GetParam());
    Ref<PaintView> view;
    Ref<Window> window = paintedWindow(&view);
    windows.push_back(window);
    // Ordered front but not made key, just as the headless window was, so both title bars are
    // drawn in the same state.
    window->orderFront(nullptr);
    ASSERT_TRUE(waitFor([&] { return x11()->isWindowMapped(window->windowNumber()); }));
    // Waits until the server has carried out what was sent, so the screen is not read before the
    // drawing has reached it.
    x11()->sync();
    Ref<Bitmap> screen = x11()->screenComposite(0);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->width(), 1440u);
    // The frame is 160 by 142 with the title bar, so its top left corner in X is (240, 900 - 180 -
    // 142), that is (240, 578).
    const XRect at = x11()->coordinates().toX(window->frame());
    EXPECT_LE(largestDifference(*snapshot, *screen, at), 2);

    // Covered by another program's window and uncovered, it is repainted without being drawn.
    const int draws = view->draws;
    // The cover lies over part of the painted view. When it is destroyed, the server reports the
    // area as exposed, and its contents have to be sent again.
    const xcb_window_t cover = other.makeWindow({ at.x + 20, at.y + 20, 60, 60 });
    other.destroyWindow(cover);
    // The exposure arrives at a time of its own, so each round handles events, syncs and takes a
    // new picture of the screen until the pixels match.
    ASSERT_TRUE(waitFor([&] {
        x11()->sync();
        Ref<Bitmap> now = x11()->screenComposite(0);
        return largestDifference(*snapshot, *now, at) <= 2;
    })) << "the exposed part came back from the backing store";
    EXPECT_EQ(view->draws, draws);
}

// Bool() yields false and true, so each TEST_P body runs twice, once on either drawing path.
INSTANTIATE_TEST_SUITE_P(SharedMemoryOrCairo, X11PixelTest, ::testing::Bool());

namespace {

// The same window of the platform's controls under any server: a button, a text field, a
// segmented control and a box with a check box.
struct ControlsWindow {
    // Holds the controls that tests click or inspect. The box itself is left out; it stays
    // reachable through the view tree, with the check box inside it.
    Ref<Window> window;
    Ref<Button> button;
    Ref<TextField> field;
    Ref<SegmentedControl> segments;
    Ref<Button> check;
};

ControlsWindow controlsWindow(const Ref<Object>& target)
{
    ControlsWindow c;
    c.window = Window::create(makeRect(240, 180, 360, 200), WindowStyleMask::Titled);
    const Ref<View>& content = c.window->contentView();
    c.button = Button::create(makeRect(20, 150, 100, 26));
    c.button->setTitle("Press");
    c.field = TextField::create(makeRect(140, 152, 200, 22));
    c.field->setStringValue("Clip");
    c.segments = SegmentedControl::create(makeRect(20, 110, 240, 24));
    // The count comes before the labels, which are set by index and need their segments to exist.
    c.segments->setSegmentCount(3);
    for (std::int64_t i = 0; i < 3; ++i)
        c.segments->setLabel(std::array { "List", "Grid", "Filmstrip" }[std::size_t(i)], i);
    c.segments->setSelectedSegment(0);
    Ref<Box> box = Box::create(makeRect(20, 14, 320, 84));
    box->setTitle("Options");
    c.check = Button::create(makeRect(8, 20, 160, 20));
    c.check->setButtonType(ButtonType::Switch);
    c.check->setTitle("Include audio");
    // The check box belongs to the box's content view, so its frame of (8, 20) is measured from
    // there and not from the window.
    box->contentView()->addSubview(c.check);
    // The same target and action for the four controls; a test tells them apart by the sender it
    // receives.
    for (const Ref<Control>& control : std::initializer_list<Ref<Control>> { c.button, c.field, c.segments, c.check }) {
        control->setTarget(target);
        control->setAction(Selector("press:"));
    }
    // The box is added here in place of the check box, which comes along as its descendant.
    for (const Ref<View>& view : std::initializer_list<Ref<View>> { c.button, c.field, c.segments, box })
        content->addSubview(view);
    return c;
}

} // namespace

TEST_P(X11PixelTest, ControlsShowTheSamePixelsAsTheirHeadlessSnapshot)
{
    Ref<Target> target = Target::create();
    Ref<BitmapImage> snapshot;
    {
        std::shared_ptr<WindowServer> x = WindowServer::setShared(HeadlessDisplay::create());
        ControlsWindow headless = controlsWindow(target);
        // Made key in both settings, because controls and title bar can look different in a window
        // that is not key. The X half waits for the same state before it is compared.
        headless.window->makeKeyAndOrderFront(nullptr);
        headless.window->displayIfNeeded();
        snapshot = headless.window->backingStore()->makeImage();
        headless.window->orderOut(nullptr);
        // Empties the struct, letting go of the window and its controls before the X server
        // becomes the shared one again.
        headless = {};
        WindowServer::setShared(x);
    }
    ControlsWindow shown = controlsWindow(target);
    windows.push_back(shown.window);
    shown.window->makeKeyAndOrderFront(nullptr);
    ASSERT_TRUE(waitFor([&] { return x11()->isWindowMapped(shown.window->windowNumber()); }));
    ASSERT_TRUE(waitFor([&] { return app->keyWindow() == shown.window; })) << "key, as the headless one was";
    // Becoming key may have marked parts for redrawing, so they are drawn before the screen is
    // first compared.
    shown.window->displayIfNeeded();
    x11()->sync();
    const XRect at = x11()->coordinates().toX(shown.window->frame());
    // A screen that cannot be read counts as not matching yet, and the next round tries again.
    ASSERT_TRUE(waitFor([&] {
        x11()->sync();
        Ref<Bitmap> screen = x11()->screenComposite(0);
        return screen && largestDifference(*snapshot, *screen, at) <= 2;
    })) << "the controls look on the X screen as they do off screen";
}

TEST_F(X11DisplayTest, ControlsAnswerClicksAndTyping)
{
    ControlsWindow c = controlsWindow(Target::create());
    Ref<Target> target = Target::create();
    // Replaces the target that the helper was given, before the first click. The local one stays
    // alive to the end of the test and can be asked for its senders.
    for (const Ref<Control>& control : std::initializer_list<Ref<Control>> { c.button, c.field, c.segments, c.check })
        control->setTarget(target);
    windows.push_back(c.window);
    c.window->makeKeyAndOrderFront(nullptr);
    ASSERT_TRUE(waitFor([&] { return app->keyWindow() == c.window; }));
    // Converting to the null view gives window coordinates whatever the nesting, so this serves
    // the check box inside the box too. The button at (20, 150), 100 by 26, has its centre at (70,
    // 163).
    auto centre = [](const View& view) {
        const Rect frame = view.convertRectToView(view.bounds(), nullptr);
        return plat::Point { midX(frame), midY(frame) };
    };

    // The button tracks the press through the X events and sends its action on the release.
    clickAt(*c.window, centre(*c.button));
    // The sender count serves as a step counter for the whole test: button 1, field 2, segments 3,
    // check box 4. An action sent twice would make one of the later counts wrong.
    ASSERT_TRUE(waitFor([&] { return target->senders.size() == 1; }));
    EXPECT_EQ(target->senders.back(), c.button);

    // A click in the field gives it the field editor; what is typed shows, Return sends.
    clickAt(*c.window, centre(*c.field));
    ASSERT_TRUE(waitFor([&] { return c.field->currentEditor() != nullptr; }));
    // The caret goes to the end, to {4, 0} for "Clip", because the click may have put it elsewhere
    // in the text. The typed space and 2 then give "Clip 2".
    c.field->currentEditor()->setSelectedRange({ c.field->currentEditor()->length(), 0 });
    for (std::uint16_t code : { KeyCode::Space, KeyCode::Two })
        other.pressKey(x11::xKeyCode(code));
    // Looks at the editor, which holds the text while it is being typed. The field's own value is
    // checked after Return.
    ASSERT_TRUE(waitFor([&] { return c.field->currentEditor()->string() == "Clip 2"; }))
        << c.field->currentEditor()->string();
    other.pressKey(x11::xKeyCode(KeyCode::Return));
    ASSERT_TRUE(waitFor([&] { return target->senders.size() == 2; }));
    EXPECT_EQ(target->senders.back(), c.field);
    EXPECT_EQ(c.field->stringValue(), "Clip 2");

    // The segment under the pointer is selected; the check box turns on.
    const Rect segments = c.segments->convertRectToView(c.segments->bounds(), nullptr);
    // Five sixths of the width is the middle of the last of three equal segments: 200 of 240, in
    // the segment that runs from 160 to 240. Segment 0 was selected before, so the 2 comes from
    // the click.
    clickAt(*c.window, { segments.origin.x + segments.size.width * 5 / 6, midY(segments) });
    ASSERT_TRUE(waitFor([&] { return target->senders.size() == 3; }));
    EXPECT_EQ(c.segments->selectedSegment(), 2);
    clickAt(*c.window, centre(*c.check));
    ASSERT_TRUE(waitFor([&] { return target->senders.size() == 4; }));
    EXPECT_EQ(c.check->state(), ControlStateValue::On);
}

TEST_F(X11DisplayTest, AClickOnAButtonSendsItsAction)
{
    Ref<Window> window = show(makeRect(200, 200, 240, 160));
    Ref<ClickView> button = ClickView::create(makeRect(40, 40, 100, 30));
    Ref<Target> target = Target::create();
    button->action = Selector("press:");
    button->target = target;
    window->contentView()->addSubview(button);
    handleEvents();
    // The centre of the button: 40 + 100 / 2 across and 40 + 30 / 2 up.
    clickAt(*window, { 90, 55 });
    ASSERT_TRUE(waitFor([&] { return !target->senders.empty(); }));
    EXPECT_EQ(target->senders.front(), button);
    // Compares the whole log, so a press delivered twice or a release before the press would show.
    EXPECT_EQ(button->log, (std::vector<std::string> { "down 1", "up" }));
    // A second click at once is a double click.
    clickAt(*window, { 90, 55 });
    // Four entries mean that the second release has arrived as well, so no part of this click is
    // still on its way.
    ASSERT_TRUE(waitFor([&] { return button->log.size() == 4; }));
    EXPECT_EQ(button->log[2], "down 2");
    // The window's origin of (200, 200) plus (90, 55) makes (290, 255). The pointer was sent there
    // in X pixels, so this checks the conversion in both directions.
    const plat::Point at = window->convertPointToScreen({ 90, 55 });
    EXPECT_EQ(Event::currentMouseLocation(), at);
}

TEST_F(X11DisplayTest, AWindowThatLetsTheMouseThroughPassesClicksBelow)
{
    Ref<Window> below = show(makeRect(200, 200, 240, 160));
    Ref<ClickView> button = ClickView::create(makeRect(0, 0, 240, 160));
    // Fills the content, so wherever a click passes through the overlay it lands on this view.
    below->contentView()->addSubview(button);
    Ref<Window> overlay = makeWindow(makeRect(220, 220, 100, 100), WindowStyleMask::Borderless);
    overlay->setIgnoresMouseEvents(true);
    windows.push_back(overlay);
    overlay->orderFront(nullptr);
    ASSERT_TRUE(waitFor([&] { return x11()->isWindowMapped(overlay->windowNumber()); }));
    // The test depends on this: were the overlay not in front, the lower window would get the
    // click anyway.
    ASSERT_EQ(app->orderedWindows().front(), overlay);
    // (50, 50) in the lower window is (250, 250) on the screen, inside the overlay that covers 220
    // to 320 both ways.
    clickAt(*below, { 50, 50 });
    ASSERT_TRUE(waitFor([&] { return button->log.size() == 2; })) << "the overlay took no part";
}

TEST_F(X11DisplayTest, TypingIntoATextViewShowsTheText)
{
    Ref<Window> window = show(makeRect(200, 200, 300, 100));
    Ref<TextView> text = TextView::create(makeRect(10, 10, 280, 60));
    window->contentView()->addSubview(text);
    // Keys go to the first responder, so without this the text view would not get them.
    window->makeFirstResponder(text);
    EXPECT_EQ(Keyboard::currentInputSource().identifier, "us") << "the layout comes from the X server";
    // The key window has the X focus once a turn has passed.
    handleEvents();
    other.sync();
    const std::uint32_t shift = x11::xKeyCode(KeyCode::Shift);
    // Shift is held around the H alone, giving a capital there and a small i after it.
    other.key(shift, true);
    other.pressKey(x11::xKeyCode(KeyCode::H));
    other.key(shift, false);
    for (std::uint16_t code : { KeyCode::I, KeyCode::Space, KeyCode::Two })
        other.pressKey(x11::xKeyCode(code));
    ASSERT_TRUE(waitFor([&] { return text->string() == "Hi 2"; })) << text->string();
    // This key erases the character before the caret, so the 2 goes and the space stays.
    other.pressKey(x11::xKeyCode(KeyCode::Delete));
    ASSERT_TRUE(waitFor([&] { return text->string() == "Hi "; })) << text->string();
}

TEST_F(X11DisplayTest, AKeyEquivalentReachesItsMenuItem)
{
    Ref<Target> target = Target::create();
    Ref<Menu> mainMenu = Menu::create("Main");
    Ref<MenuItem> fileItem = MenuItem::create("File");
    Ref<Menu> file = Menu::create("File");
    fileItem->setSubmenu(file);
    mainMenu->addItem(fileItem);
    // The key equivalent is a small k, so the shortcut takes no Shift. The item sits in a submenu,
    // which means the search has to go down from the main menu.
    Ref<MenuItem> mark = MenuItem::create("Mark", Selector("press:"), "k");
    mark->setTarget(target);
    file->addItem(mark);
    app->setMainMenu(mainMenu);
    Ref<Window> window = show(makeRect(200, 200, 200, 100));
    handleEvents();
    other.sync();
    // Control, as Linux programs' shortcuts use it, stands for Command.
    const std::uint32_t control = x11::xKeyCode(KeyCode::Control);
    // Control stays down across the K and is let go at once, so the server is not left with a
    // modifier held that would change later key presses.
    other.key(control, true);
    other.pressKey(x11::xKeyCode(KeyCode::K));
    other.key(control, false);
    // The main menu belongs to the application, so it is taken off before the assertion can end
    // the test.
    const bool reached = waitFor([&] { return !target->senders.empty(); });
    app->setMainMenu(nullptr);
    ASSERT_TRUE(reached);
    EXPECT_EQ(target->senders.front(), mark);
}

TEST_F(X11DisplayTest, AWindowMovedByTheServerReportsItsNewFrame)
{
    Ref<Window> window = show(makeRect(100, 100, 200, 150));
    int moves = 0;
    int resizes = 0;
    // Observes this window alone. The callbacks hold the counters by reference; the tokens are
    // declared after the counters and so leave scope before them.
    ObserverToken moved = NotificationCenter::defaultCenter()->addObserver(
        std::string(WindowDidMoveNotification), window, [&](const Notification&) { ++moves; });
    ObserverToken resized = NotificationCenter::defaultCenter()->addObserver(
        std::string(WindowDidResizeNotification), window, [&](const Notification&) { ++resizes; });
    // The rectangle is in X coordinates and covers the whole frame. Its bottom edge is at 200 +
    // 172 = 372 from the top, so the frame's origin is at 900 - 372 = 528.
    other.configure(xWindow(*window), { 300, 200, 260, 172 });
    ASSERT_TRUE(waitFor([&] { return window->frame() == makeRect(300, 528, 260, 172); }))
        << stringFromRect(window->frame());
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(resizes, 1);
    // Our own moves come back from the X server as they were asked: no second notice.
    window->setFrameOrigin({ 50, 60 });
    handleEvents();
    other.sync();
    // A y of 60 with a height of 172 puts the top at 900 - 60 - 172 = 668 in X.
    ASSERT_TRUE(waitFor([&] { return other.geometry(xWindow(*window)) == XRect { 50, 668, 260, 172 }; }));
    // Takes in the server's report of that move. If the report were treated as news, the count
    // below would be 3.
    handleEvents();
    EXPECT_EQ(window->frame(), makeRect(50, 60, 260, 172));
    // One move from the server and one of our own.
    EXPECT_EQ(moves, 2);
}

TEST_F(X11DisplayTest, TheWindowManagersCloseButtonAsksTheWindow)
{
    Ref<Window> window = show(makeRect(100, 100, 200, 150));
    Ref<RefusingDelegate> delegate = RefusingDelegate::create();
    window->setDelegate(delegate);
    other.askToClose(xWindow(*window));
    // Waits for the question itself. Checking visibility alone would also pass before the request
    // had arrived.
    ASSERT_TRUE(waitFor([&] { return delegate->asked == 1; }));
    EXPECT_TRUE(window->isVisible()) << "the delegate keeps it";
    // With no delegate to refuse, the same request now closes the window.
    window->setDelegate(nullptr);
    other.askToClose(xWindow(*window));
    ASSERT_TRUE(waitFor([&] { return !window->isVisible(); }));
}

TEST_F(X11DisplayTest, FocusGivenByTheServerMakesWindowsKeyAndTheApplicationActive)
{
    app->activateIgnoringOtherApps(true);
    Ref<Window> first = show(makeRect(100, 100, 200, 150));
    Ref<Window> second = show(makeRect(400, 100, 200, 150));
    // The server's focus events for the first window may still be on their way.
    ASSERT_TRUE(waitFor([&] { return app->keyWindow() == second; }));
    // The first window is not the key one at this point, so the change can come only from the
    // server's focus.
    other.focus(xWindow(*first));
    ASSERT_TRUE(waitFor([&] { return app->keyWindow() == first; }));
    EXPECT_EQ(app->mainWindow(), first);

    const xcb_window_t elsewhere = other.makeWindow({ 700, 500, 50, 50 });
    other.focus(elsewhere);
    ASSERT_TRUE(waitFor([&] { return !app->isActive(); })) << "another program has the keyboard";
    // Focus returns to the second window although the first was key last, which shows that the
    // application follows the server and not its own memory.
    other.focus(xWindow(*second));
    ASSERT_TRUE(waitFor([&] { return app->isActive() && app->keyWindow() == second; }));
    other.destroyWindow(elsewhere);
}

TEST_F(X11DisplayTest, ScreensAreTheMonitorsScaledByXftDpi)
{
    ASSERT_EQ(Screen::screens().size(), 1u);
    EXPECT_EQ(stringFromRect(Screen::screens().front()->frame()), "{{0, 0}, {1440, 900}}");
    Ref<Window> window = show(makeRect(100, 100, 200, 150));
    // Taken at scale 1, in pixels, to show later that the change of scale leaves the X window
    // alone.
    const XRect pixels = other.geometry(xWindow(*window));

    const xcb_atom_t resources = XCB_ATOM_RESOURCE_MANAGER;
    // Saved because the resource string is on the root window and outlasts the test. It may be
    // missing altogether, in which case restoring it means deleting it.
    const std::optional<std::string> before = other.property(other.root(), resources);
    // 96 dots per inch is scale 1, so 192 is scale 2: the 1440 by 900 pixels become 720 by 450
    // points.
    other.setProperty(other.root(), resources, XCB_ATOM_STRING, "Xft.dpi:\t192\n");
    ASSERT_TRUE(waitFor([&] { return window->backingScaleFactor() == 2; }));
    EXPECT_EQ(stringFromRect(Screen::screens().front()->frame()), "{{0, 0}, {720, 450}}");
    // The frame was 200 by 172 with its title bar. It covers the same pixels at two to the point,
    // hence 100 by 86.
    EXPECT_EQ(window->frame().size, (Size { 100, 86 })) << "the window stays where it is on the monitor";
    EXPECT_EQ(other.geometry(xWindow(*window)), pixels);
    if (before)
        other.setProperty(other.root(), resources, XCB_ATOM_STRING, *before);
    else
        other.deleteProperty(other.root(), resources);
    ASSERT_TRUE(waitFor([&] { return window->backingScaleFactor() == 1; }));

    // How several monitors become screens is X11Screens' part: Xvfb lists one monitor only.
}

TEST_F(X11DisplayTest, TheKeyboardLayoutFollowsTheXServer)
{
    const xcb_atom_t names = other.atom("_XKB_RULES_NAMES");
    const std::optional<std::string> namesBefore = other.property(other.root(), names);
    // Ends the test before anything on the server is changed, since without the old names the
    // layout could not be put back.
    ASSERT_TRUE(namesBefore);
    Ref<Window> window = show(makeRect(200, 200, 300, 100));
    Ref<TextView> text = TextView::create(makeRect(10, 10, 280, 60));
    window->contentView()->addSubview(text);
    window->makeFirstResponder(text);
    handleEvents();

    // A second group on the Q key (a French keyboard's A), and the names of both layouts.
    const std::uint32_t q = x11::xKeyCode(KeyCode::Q);
    xcb_connection_t* c = other.connection();
    // xcb replies are allocated with malloc, so they are released with free. This one is kept to
    // the end because it holds the key's real mapping, which is restored below.
    std::unique_ptr<xcb_get_keyboard_mapping_reply_t, decltype(&std::free)> original(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, xcb_keycode_t(q), 1), nullptr), &std::free);
    ASSERT_TRUE(original);
    // Four keysyms for one key: plain and shifted for the first group, then plain and shifted for
    // the second.
    const xcb_keysym_t twoGroups[] = { 'q', 'Q', 'a', 'A' };
    xcb_change_keyboard_mapping(c, 1, xcb_keycode_t(q), 4, twoGroups);
    using namespace std::string_literals;
    // The names are five strings, each ended by a NUL: rules, model, layouts, variants and
    // options. The s suffix keeps the embedded NULs; as a plain C string the value would stop
    // after "evdev".
    other.setProperty(other.root(), names, XCB_ATOM_STRING, "evdev\0pc105\0us,fr\0,\0\0"s);
    // Lock the second group, as a layout switch does.
    auto lockGroup = [&](std::uint8_t group) {
        // A client must announce the extension on its own connection before it sends other XKB
        // requests. The reply itself is not needed.
        xcb_xkb_use_extension_reply_t* use = xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr);
        std::free(use);
        // Changes the locked group and nothing else: the zeros leave modifier locks and latches as
        // they are. Groups count from 0, so 1 is the second layout, "fr".
        xcb_xkb_latch_lock_state(c, XCB_XKB_ID_USE_CORE_KBD, 0, 0, 1, group, 0, 0, 0);
        other.sync();
    };
    lockGroup(1);
    // This result and the next are stored instead of asserted, because the group, the key and the
    // names have to be put back whatever happened.
    const bool french = waitFor([&] { return Keyboard::currentInputSource().identifier == "fr"; });
    other.pressKey(q);
    const bool typed = waitFor([&] { return text->string() == "a"; });

    lockGroup(0);
    // Uses the number of keysyms the server gave for the key, which need not be the four set
    // above.
    xcb_change_keyboard_mapping(
        c, 1, xcb_keycode_t(q), original->keysyms_per_keycode, xcb_get_keyboard_mapping_keysyms(original.get()));
    other.setProperty(other.root(), names, XCB_ATOM_STRING, *namesBefore);
    EXPECT_TRUE(french) << Keyboard::currentInputSource().identifier;
    EXPECT_TRUE(typed) << text->string();
    // Waits for the first layout to return, so the next test does not start on the second one.
    ASSERT_TRUE(waitFor([&] { return Keyboard::currentInputSource().identifier == "us"; }));
    EXPECT_EQ(Keyboard::currentInputSource().layoutIndex, 0u);
}

TEST_F(X11DisplayTest, TheGeneralPasteboardIsTheClipboard)
{
    Ref<Window> window = show(makeRect(100, 100, 200, 150));
    Ref<Pasteboard> general = Pasteboard::generalPasteboard();
    // Ours to another program, small and in pieces.
    for (const std::string& text : { std::string("caf\xC3\xA9 \xE2\x80\x94 copied"), std::string(700000, 'x') }) {
        general->declareTypes({ std::string(PasteboardType::String) }, nullptr);
        // The first text has characters outside ASCII, the second is 700000 bytes, large enough to
        // be handed over in several parts.
        general->setString(text);
        handleEvents();
        // This thread is both the reader and, through our event loop, the owner that must answer.
        // The callback handles our events while the other side waits; without it the read could
        // not complete.
        const std::optional<std::string> read = other.readClipboard([&] { handleEvents(); });
        ASSERT_TRUE(read) << text.size();
        EXPECT_EQ(read->size(), text.size());
        // Compared inside EXPECT_TRUE so that a failure does not print several hundred thousand
        // characters.
        EXPECT_TRUE(*read == text) << "the text as copied";
    }

    // Another program's to ours: it answers from a thread of its own, as a program would.
    for (const std::string& text : { std::string("from elsewhere"), std::string(600000, 'y') }) {
        // A connection of its own for each text, because the thread below takes the events from
        // it.
        test::OtherProgram owner;
        const xcb_window_t window2 = owner.makeWindow({ -10, -10, 1, 1 });
        const xcb_atom_t clipboard = owner.atom("CLIPBOARD");
        const xcb_atom_t utf8 = owner.atom("UTF8_STRING");
        const xcb_atom_t incr = owner.atom("INCR");
        xcb_set_selection_owner(owner.connection(), window2, clipboard, XCB_CURRENT_TIME);
        owner.sync();
        ASSERT_TRUE(waitFor([&] {
            return general->availableTypeFromArray({ std::string(PasteboardType::String) })
                && general->changeCount() != 0;
        }));
        // Set by this thread and read by the serving one, hence atomic.
        std::atomic<bool> done { false };
        std::thread serve([&] {
            xcb_connection_t* oc = owner.connection();
            // Remembered from the request for the steps that follow it. While they are 0, no
            // transfer in parts is under way.
            xcb_window_t requestor = 0;
            xcb_atom_t property = 0;
            std::size_t sent = 0;
            // A text shorter than this goes in one property. The 600000 bytes go as six parts of
            // 100000, followed by an empty one.
            const std::size_t piece = 100000;
            while (!done) {
                // Polls instead of blocking, so the loop comes back to look at `done`. A blocking
                // wait with no further event would leave join() hanging.
                xcb_generic_event_t* event = xcb_poll_for_event(oc);
                if (!event) {
                    std::this_thread::yield();
                    continue;
                }
                // The top bit marks an event sent by another client and is not part of the type,
                // so it is masked off.
                const std::uint8_t type = event->response_type & 0x7F;
                if (type == XCB_SELECTION_REQUEST) {
                    const auto& request = *reinterpret_cast<xcb_selection_request_event_t*>(event);
                    // Zeroed, so the property stays None unless it is filled in below. That is how
                    // a selection owner refuses, and the answer here for each target other than
                    // UTF8_STRING.
                    xcb_selection_notify_event_t notify {};
                    notify.response_type = XCB_SELECTION_NOTIFY;
                    notify.requestor = request.requestor;
                    notify.selection = request.selection;
                    notify.target = request.target;
                    notify.time = request.time;
                    if (request.target == utf8) {
                        notify.property = request.property;
                        if (text.size() < piece) {
                            xcb_change_property(oc, XCB_PROP_MODE_REPLACE, request.requestor, request.property, utf8, 8,
                                std::uint32_t(text.size()), text.data());
                        } else {
                            requestor = request.requestor;
                            property = request.property;
                            const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                            // Selected before the INCR property is written, so the requestor's
                            // deletion of it, the signal to begin, cannot be missed. Event masks
                            // are kept per client, so the requestor's own choice of events is
                            // unaffected.
                            xcb_change_window_attributes(oc, requestor, XCB_CW_EVENT_MASK, &watch);
                            const auto size = std::uint32_t(text.size());
                            // The marker carries the total size as a hint and none of the text.
                            // The data starts once the requestor deletes it.
                            xcb_change_property(oc, XCB_PROP_MODE_REPLACE, requestor, property, incr, 32, 1, &size);
                        }
                    }
                    // Sent after the property has been written, since the requestor reads the
                    // property as soon as it is notified.
                    xcb_send_event(oc, 0, request.requestor, 0, reinterpret_cast<const char*>(&notify));
                    xcb_flush(oc);
                } else if (type == XCB_PROPERTY_NOTIFY) {
                    const auto& notify = *reinterpret_cast<xcb_property_notify_event_t*>(event);
                    // A deletion means the requestor has taken what was there and is ready for
                    // more. The first one is for the INCR marker and brings out the first part.
                    if (notify.window == requestor && notify.atom == property && notify.state == XCB_PROPERTY_DELETE
                        && sent <= text.size()) {
                        const std::size_t length = std::min(piece, text.size() - sent);
                        xcb_change_property(oc, XCB_PROP_MODE_REPLACE, requestor, property, utf8, 8,
                            std::uint32_t(length), text.data() + sent);
                        xcb_flush(oc);
                        // A part of length 0 ends the transfer. Once 600000 bytes are sent, the
                        // next deletion writes that empty part and moves `sent` to 600001, past
                        // the size, so the deletion of the empty part is not answered again.
                        sent += length == 0 ? 1 : length;
                    }
                }
                std::free(event);
            }
        });
        // Waits on this thread for the owner's answer, which is why the owner has to run on
        // another.
        const std::optional<std::string> pasted = general->stringForType();
        // The thread is stopped and joined before the assertions: one that returned early would
        // destroy a thread still running, which terminates the program.
        done = true;
        serve.join();
        ASSERT_TRUE(pasted) << text.size();
        EXPECT_EQ(pasted->size(), text.size());
        EXPECT_TRUE(*pasted == text) << "the text as the other program gave it";
    }
    (void)window;
}

TEST_F(X11DisplayTest, ThePointerWarpsHidesAndHoldsStill)
{
    Ref<Window> window = show(makeRect(100, 100, 400, 300));
    Ref<ClickView> view = ClickView::create(makeRect(0, 0, 400, 300));
    window->contentView()->addSubview(view);
    window->setAcceptsMouseMovedEvents(true);
    window->makeFirstResponder(view);
    handleEvents();

    // Takes X pixels: 600 down from the top is 300 up from the bottom on a screen 900 high.
    x11()->warpPointer({ 300, 600 });
    // The other program asks the server on its own connection: the warp must have been handled.
    x11()->sync();
    EXPECT_EQ(other.pointer(), (std::pair<int, int>(300, 600)));
    EXPECT_EQ(Event::currentMouseLocation(), (plat::Point { 300, 300 }));

    // Held still: the mouse's movement comes as deltas while the pointer stays.
    x11()->setPointerAssociated(false);
    // The raw motion the application now asks for must be selected before the other program
    // moves the mouse.
    x11()->sync();
    other.sync();
    handleEvents();
    // Drops what the warp may have delivered, so the events found next belong to the movement made
    // below.
    view->moves.clear();
    other.moveBy(15, 0);
    ASSERT_TRUE(waitFor([&] {
        // Looks for a movement with a delta, as motion without one may arrive too.
        return std::any_of(
            view->moves.begin(), view->moves.end(), [](const Ref<Event>& e) { return e->deltaX() != 0; });
    }));
    const Ref<Event>& moved = view->moves.back();
    // The full 15 is reported as movement, while the location stays at the point where the pointer
    // is held.
    EXPECT_EQ(moved->deltaX(), 15);
    EXPECT_EQ(window->convertPointToScreen(moved->locationInWindow()), (plat::Point { 300, 300 }));
    ASSERT_TRUE(waitFor([&] { return other.pointer() == std::pair<int, int>(300, 600); })) << "back where it is held";
    x11()->setPointerAssociated(true);

    // Hiding is counted: after two hides and one unhide the cursor is still hidden, and the second
    // unhide shows it.
    x11()->hideCursor();
    x11()->hideCursor();
    x11()->unhideCursor();
    EXPECT_TRUE(x11()->isCursorHidden());
    x11()->unhideCursor();
    // One unhide more than there were hides; the surplus must leave the cursor shown.
    x11()->unhideCursor();
    EXPECT_FALSE(x11()->isCursorHidden());
    // Whatever the warps back still have on the way arrives before the next motion is awaited.
    x11()->sync();
    handleEvents();

    // Hidden until the mouse moves: the next motion shows it again.
    x11()->setCursorHiddenUntilMouseMoves(true);
    EXPECT_TRUE(x11()->isCursorHidden());
    // Cleared so that the wait is for the new motion and not met by an event from before.
    view->moves.clear();
    other.moveBy(5, 0);
    ASSERT_TRUE(waitFor([&] { return !view->moves.empty(); }));
    EXPECT_FALSE(x11()->isCursorHidden());
}

TEST_F(X11DisplayTest, TheCursorIsTheProjectsImage)
{
    Ref<Window> window = show(makeRect(100, 100, 400, 300));
    // In X pixels; on our side this is (300, 400), a point inside the window.
    other.moveTo(300, 500);
    // The move reaches the application first, which sets the cursor of where the pointer is.
    ASSERT_TRUE(waitFor([&] { return Event::currentMouseLocation() == plat::Point { 300, 400 }; }));
    Cursor::IBeamCursor()->set();
    handleEvents();
    // XFixes expects a client to state the version it knows before it makes other requests. The
    // answer is freed unread.
    std::free(xcb_xfixes_query_version_reply(
        other.connection(), xcb_xfixes_query_version(other.connection(), 5, 0), nullptr));
    std::unique_ptr<xcb_xfixes_get_cursor_image_reply_t, decltype(&std::free)> image(
        xcb_xfixes_get_cursor_image_reply(other.connection(), xcb_xfixes_get_cursor_image(other.connection()), nullptr),
        &std::free);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    // The server keeps the hot spot in whole pixels, so ours is rounded before it is compared.
    EXPECT_EQ(image->xhot, std::uint16_t(std::lround(Cursor::IBeamCursor()->hotSpot().x)));
    Cursor::arrowCursor()->set();
    handleEvents();
}

TEST_F(X11DisplayTest, WheelClicksScrollALine)
{
    Ref<Window> window = show(makeRect(100, 100, 400, 300));
    Ref<ClickView> view = ClickView::create(makeRect(0, 0, 400, 300));
    window->contentView()->addSubview(view);
    handleEvents();
    const plat::Point at = xPoint(*window, { 200, 150 });
    other.moveTo(int(at.x), int(at.y));
    // The X protocol has no wheel event of its own: button 4 is one step up, sent as a press and a
    // release.
    other.button(4, true);
    other.button(4, false);
    ASSERT_TRUE(waitFor([&] { return !view->scrolls.empty(); }));
    // Handles what is left after the first scroll event, so a step reported a second time is added
    // to the total.
    handleEvents();
    double total = 0;
    // Brings both kinds of delta to lines: a precise delta counts ten to the line, so 10 there and
    // a plain 1 both add 1.
    for (const Ref<Event>& e : view->scrolls)
        total += e->hasPreciseScrollingDeltas() ? e->deltaY() / 10 : e->deltaY();
    EXPECT_EQ(total, 1) << "up by one step, counted once";
}
