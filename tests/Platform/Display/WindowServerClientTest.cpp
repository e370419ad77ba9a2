// The seam between window servers and the UI layer: servers reach windows only by number through
// the client, and the headless server records pointer control.
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Answers for windows it is told about and counts what servers tell it.
class RecordingClient final : public WindowServerClient {
public:
    // Builds a default description for whatever number is asked about and changes just the
    // pass-through flag, for the one number in passThrough. No window object is needed behind a
    // number.
    WindowDescription describeWindow(std::int64_t number) const override
    {
        ++described;
        WindowDescription description;
        description.ignoresMouseEvents = number == passThrough;
        return description;
    }
    std::int64_t keyWindowNumber() const override { return 0; }
    void screensChanged() override { ++screenChanges; }
    void windowFrameChanged(std::int64_t, const Rect&) override { }
    void windowCloseRequested(std::int64_t) override { }
    void windowActivated(std::int64_t) override { }

    std::int64_t passThrough {};
    // Mutable because describeWindow is const and still has to count its calls.
    mutable int described {};
    int screenChanges {};
};

class WindowServerClientTest : public test::UITest { };

} // namespace

TEST_F(WindowServerClientTest, TheHeadlessServerAsksAndTellsTheClientByNumber)
{
    SKIP_UNLESS_HEADLESS();
    auto client = std::make_shared<RecordingClient>();
    // The client is shared by the whole process, so the previous one is kept and put back at the
    // end. The checks in between are EXPECTs, which carry on after a failure, so the restore is
    // still reached; a failing ASSERT would skip it and leave this client installed for later
    // tests.
    std::shared_ptr<WindowServerClient> previous = WindowServer::setClient(client);
    HeadlessDisplay& display = *headless();
    const std::int64_t back = display.createWindow(makeRect(0, 0, 100, 100), WindowLevel::Normal);
    const std::int64_t front = display.createWindow(makeRect(0, 0, 100, 100), WindowLevel::Normal);
    // Ordered in one after the other, so the second window ends up on top of the first. Their
    // frames are identical, which leaves stacking and the client's answer to decide the hit.
    display.orderWindow(back, WindowOrderingMode::Above, 0);
    display.orderWindow(front, WindowOrderingMode::Above, 0);
    EXPECT_EQ(display.windowNumberAtScreenPoint({ 50, 50 }), front);
    // The hit test has to ask the client again on the next call: a description remembered from the
    // first one would still name the front window.
    client->passThrough = front;
    EXPECT_EQ(display.windowNumberAtScreenPoint({ 50, 50 }), back) << "the client says the front one lets it through";
    EXPECT_GT(client->described, 0);
    display.setScreens({ HeadlessDisplay::defaultScreen() });
    EXPECT_EQ(client->screenChanges, 1);
    // These windows were created on the display itself and have no Window object to clean up after
    // them, so they are destroyed by number, while the recording client is still installed.
    display.destroyWindow(front);
    display.destroyWindow(back);
    WindowServer::setClient(previous);
}

TEST_F(WindowServerClientTest, TheUILayerDescribesItsWindows)
{
    Ref<Window> document = makeWindow();
    document->setTitle("Document");
    document->makeKeyAndOrderFront(nullptr);
    Ref<Panel> panel = Panel::create(makeRect(10, 10, 50, 50), WindowStyleMask::Titled);
    panel->setFloatingPanel(true);
    panel->orderFront(nullptr);
    WindowServerClient& client = WindowServer::client();
    // Held by value, so this description keeps what was true at the time of the call, before the
    // panel and the frame change below are examined.
    const WindowDescription described = client.describeWindow(document->windowNumber());
    EXPECT_EQ(described.title, "Document");
    EXPECT_EQ(described.styleMask, StandardStyle);
    EXPECT_TRUE(described.canBecomeKey);
    EXPECT_FALSE(described.panel);
    const WindowDescription panelDescription = client.describeWindow(panel->windowNumber());
    EXPECT_TRUE(panelDescription.panel);
    EXPECT_TRUE(panelDescription.floating);
    EXPECT_EQ(panelDescription.transientFor, document->windowNumber()) << "a panel belongs to the main window";
    EXPECT_EQ(client.keyWindowNumber(), document->windowNumber());
    EXPECT_EQ(client.describeWindow(987654).title, "") << "unknown numbers get the defaults";

    // What the window system does reaches the windows.
    client.windowFrameChanged(document->windowNumber(), makeRect(300, 200, 200, 172));
    EXPECT_EQ(document->frame(), makeRect(300, 200, 200, 172));
    // Activation reported by the window system makes the panel the key window, although the
    // document was key until then.
    client.windowActivated(panel->windowNumber());
    EXPECT_EQ(app->keyWindow(), panel);
    // A close request does not close the window inside the call. The document is still visible
    // right after it and goes away once handleEvents has run.
    client.windowCloseRequested(document->windowNumber());
    EXPECT_TRUE(document->isVisible()) << "closing waits for a turn of its own";
    handleEvents();
    EXPECT_FALSE(document->isVisible());
    panel->orderOut(nullptr);
}

TEST_F(WindowServerClientTest, TheHeadlessServerRecordsPointerControl)
{
    SKIP_UNLESS_HEADLESS();
    HeadlessDisplay& display = *headless();
    // Display points start at the top, so y 50 on a screen 900 high is y 850 for Event, which
    // counts from the bottom.
    display.warpPointer({ 100, 50 });
    EXPECT_EQ(display.pointerWarps(), (std::vector<Point> { { 100, 50 } }));
    EXPECT_EQ(Event::currentMouseLocation(), (Point { 100, 850 })) << "display points are y down";
    display.setPointerAssociated(false);
    EXPECT_FALSE(display.isPointerAssociated());
    // Hides are counted: two hides and one show leave 1. The two further shows stop at 0; if the
    // count fell to -1, the next hide would only bring it back to 0 and the cursor would stay
    // visible.
    display.hideCursor();
    display.hideCursor();
    display.unhideCursor();
    EXPECT_EQ(display.cursorHideCount(), 1);
    display.unhideCursor();
    display.unhideCursor();
    EXPECT_EQ(display.cursorHideCount(), 0) << "a show too many does not hide the next hide";
    display.hideCursor();
    EXPECT_EQ(display.cursorHideCount(), 1);
}

TEST_F(WindowServerClientTest, TheCursorClassHidesThePointerCountedOrUntilItMoves)
{
    SKIP_UNLESS_HEADLESS();
    HeadlessDisplay& display = *headless();
    // The same counting, now through the Cursor class, which passes its calls on to the display's
    // count.
    Cursor::hide();
    Cursor::hide();
    Cursor::unhide();
    EXPECT_EQ(display.cursorHideCount(), 1);
    Cursor::unhide();
    Cursor::unhide();
    EXPECT_TRUE(display.isCursorVisible()) << "an unhide too many is ignored";

    Ref<Window> window = makeWindow();
    window->orderFront(nullptr);
    struct Row {
        const char* name;
        std::function<void(EventInjector&)> input;
        bool showsAgain;
    };
    // The order of the rows matters. The drag ends at {40, 30} and the key press does not move the
    // pointer, so the click at {40, 30} happens in place. Moving the click row up, or changing the
    // end of the drag, would turn it into a movement and show the cursor again.
    const Row rows[] = {
        { "a move",
            [&](EventInjector& in) {
                in.moveMouse(*window, { 20, 20 });
            },
            true },
        { "a drag",
            [&](EventInjector& in) {
                in.drag(*window, { 20, 20 }, { 40, 30 }, 1);
            },
            true },
        { "a key", [&](EventInjector& in) { in.pressKey(*window, "a"); }, false },
        { "a click in place",
            [&](EventInjector& in) {
                in.click(*window, { 40, 30 });
            },
            false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Hides the cursor afresh for each row, since a row that moves the mouse ends this kind of
        // hiding.
        Cursor::setHiddenUntilMouseMoves(true);
        EXPECT_FALSE(display.isCursorVisible());
        row.input(inject());
        handleEvents();
        EXPECT_EQ(display.isCursorVisible(), row.showsAgain);
        // The key and click rows leave the cursor hidden, so the state is cleared here to keep it
        // from reaching the next row.
        Cursor::setHiddenUntilMouseMoves(false);
    }
    // The two kinds of hiding are separate and both are in force here. The move lifts the one that
    // waits for movement, while the counted one keeps the cursor hidden until its matching unhide.
    Cursor::hide();
    Cursor::setHiddenUntilMouseMoves(true);
    inject().moveMouse(*window, { 60, 60 });
    handleEvents();
    EXPECT_FALSE(display.isCursorVisible()) << "a counted hide outlasts the move";
    EXPECT_FALSE(display.isCursorHiddenUntilMouseMoves());
    Cursor::unhide();
    EXPECT_TRUE(display.isCursorVisible());
    window->orderOut(nullptr);
}
