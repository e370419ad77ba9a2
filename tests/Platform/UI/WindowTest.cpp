/*
 * Checks how windows and panels behave toward the application, screens, user defaults,
 * notifications and their own views. Windows come from the fixture's makeWindow, which takes a
 * content rectangle, while frame() and setFrame() deal in the outer frame, 22 points taller for a
 * titled window. Small recording classes stand on the receiving side: a view that can refuse
 * focus, a delegate, a notification log and a view that logs live resizes. They append to counters
 * or string lists as the window calls them, so the tests pin down the order of calls as well as
 * the final state. Coordinates run upward, so a title bar lies above its content.
 */
#include "Platform/UI/Window.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextView.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// A view that can be first responder, with switches to refuse.
class FocusView : public View {
    PLAT_OBJECT(FocusView, View)
public:
    static Ref<FocusView> create(const Rect& frame = makeRect(0, 0, 20, 20)) { return makeObject<FocusView>(frame); }
    bool acceptsFirstResponder() const override { return accepts; }
    // Counts the question, not the success: the counter rises even when becomes is false and the
    // view refuses. A count of zero therefore proves that the window turned the view away before
    // asking it.
    bool becomeFirstResponder() override
    {
        ++becomeCount;
        return becomes;
    }
    // Counts refusals too, so tests compare this with an earlier reading rather than treating it
    // as the number of times focus was lost.
    bool resignFirstResponder() override
    {
        ++resignCount;
        return resigns;
    }
    // The three switches are separate because the window consults them at different moments:
    // resigns on the view losing focus, accepts and becomes on the one gaining it.
    bool accepts { true };
    bool becomes { true };
    bool resigns { true };
    int becomeCount {};
    int resignCount {};

protected:
    using View::View;
};

PLAT_DEFINE_CLASS(FocusView)

class Delegate : public Object, public WindowDelegate {
    PLAT_OBJECT(Delegate, Object)
public:
    static Ref<Delegate> create() { return makeObject<Delegate>(); }
    bool windowShouldClose(Window&) override
    {
        calls.push_back("shouldClose");
        return allowClose;
    }
    // Logs the size as it was asked for, then caps the height at 300 and lets the width through. A
    // request for 120 by 500 is logged as {120, 500} but returns 120 by 300, so the log and the
    // resulting frame differ on purpose.
    Size windowWillResize(Window&, Size toSize) override
    {
        calls.push_back("willResize " + stringFromSize(toSize));
        return { toSize.width, std::min(toSize.height, 300.0) };
    }
    void windowDidResize(const Notification&) override { calls.push_back("didResize"); }
    void windowWillClose(const Notification&) override { calls.push_back("willClose"); }
    void windowDidBecomeKey(const Notification&) override { calls.push_back("didBecomeKey"); }
    void windowDidResignKey(const Notification&) override { calls.push_back("didResignKey"); }
    std::vector<std::string> calls;
    // Answer given by windowShouldClose. The question is logged whichever way it is answered, so a
    // refused close still leaves a "shouldClose" entry.
    bool allowClose { true };
};

PLAT_DEFINE_CLASS(Delegate)

// Records the window notices of interest, "name title".
class NoticeLog {
public:
    // The observers capture this, so a log must stay where it was built: a copied or moved one
    // would keep filling the original. Build it before the windows change state, since earlier
    // notices are not recorded.
    NoticeLog()
    {
        for (std::string_view name : { WindowDidBecomeKeyNotification, WindowDidResignKeyNotification,
                 WindowDidBecomeMainNotification, WindowDidResignMainNotification, WindowWillCloseNotification }) {
            // The null object filter takes notices from every window, which lets one list show how
            // the notices of two windows interleave.
            m_tokens.push_back(
                NotificationCenter::defaultCenter()->addObserver(name, nullptr, [this](const Notification& n) {
                    // The title is read when the notice arrives, so windows need distinct titles
                    // before they are shown. A sender that is not a Window is logged as "?".
                    auto window = objectCast<Window>(n.object());
                    lines.push_back(n.name() + " " + (window ? window->title() : "?"));
                }));
        }
    }
    std::vector<std::string> lines;

private:
    std::vector<ObserverToken> m_tokens;
};

} // namespace

using WindowTest = test::UITest;

TEST_F(WindowTest, ContentSitsUnderTheFrameViewBelowTheTitleBar)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 200, 150));
    // The 150 points asked for are content height; the title bar adds 22 and the frame becomes 172
    // high. The origin stays put because the bar is added at the top.
    EXPECT_EQ(stringFromRect(window->frame()), "{{100, 100}, {200, 172}}");
    ASSERT_TRUE(window->contentView());
    EXPECT_EQ(window->contentView()->superview(), window->frameView());
    EXPECT_EQ(stringFromRect(window->contentView()->frame()), "{{0, 0}, {200, 150}}");
    // Links the view chain to the window, so an event no view handles can go on from the frame
    // view to the window.
    EXPECT_EQ(window->frameView()->nextResponder(), window);
    EXPECT_TRUE(window->standardWindowButton(WindowButton::Close));
    EXPECT_TRUE(window->standardWindowButton(WindowButton::Miniaturize)->isHidden());

    Ref<View> replacement = View::create();
    window->setContentView(replacement);
    EXPECT_EQ(replacement->superview(), window->frameView());
    EXPECT_EQ(stringFromRect(replacement->frame()), "{{0, 0}, {200, 150}}");
    // setFrame takes the outer size, so 222 leaves 222 - 22 = 200 for the content. The replaced
    // content view must follow the resize just as the first one would.
    window->setFrame(makeRect(100, 100, 300, 222), false);
    EXPECT_EQ(stringFromRect(replacement->frame()), "{{0, 0}, {300, 200}}");

    // Without a title bar the content and frame rectangles are the same, there is no close button
    // to return, and the window cannot take key status.
    Ref<Window> borderless = makeWindow(makeRect(0, 0, 50, 50), WindowStyleMask::Borderless);
    EXPECT_EQ(stringFromRect(borderless->frame()), "{{0, 0}, {50, 50}}");
    EXPECT_FALSE(borderless->standardWindowButton(WindowButton::Close));
    EXPECT_FALSE(borderless->canBecomeKeyWindow());
}

TEST_F(WindowTest, NumbersComeWhenTheServerFirstShowsTheWindow)
{
    Ref<Window> deferred = makeWindow();
    // A deferred window has no server window yet and reports -1, so its number must not be used
    // for lookup or relative ordering before it has been shown.
    EXPECT_EQ(deferred->windowNumber(), -1);
    deferred->orderFront(nullptr);
    EXPECT_GT(deferred->windowNumber(), 0);
    EXPECT_EQ(Window::windowWithNumber(deferred->windowNumber()), deferred);
    Ref<Window> undeferred
        = Window::create(makeRect(0, 0, 10, 10), StandardStyle, BackingStoreType::Buffered, Defer::No);
    // With Defer::No the number is assigned at creation, although the window is still not visible.
    // Numbers grow in the order they are handed out, not in the order the windows were created.
    EXPECT_GT(undeferred->windowNumber(), deferred->windowNumber());
    EXPECT_FALSE(undeferred->isVisible());
    deferred->orderOut(nullptr);
    // Ordering out keeps the number, so it stays valid while the window is hidden.
    EXPECT_GT(deferred->windowNumber(), 0);
}

TEST_F(WindowTest, KeyAndMainChangesPostInOrder)
{
    NoticeLog log;
    Ref<Window> first = makeWindow();
    first->setTitle("first");
    Ref<Window> second = makeWindow();
    second->setTitle("second");

    first->makeKeyAndOrderFront(nullptr);
    EXPECT_TRUE(first->isKeyWindow());
    EXPECT_TRUE(first->isMainWindow());
    // Key status moves completely before main status does, and within each the old holder resigns
    // before the new one takes over. No observer is told of a new key window before the old one
    // has been announced as resigned.
    second->makeKeyAndOrderFront(nullptr);
    EXPECT_EQ(log.lines,
        (std::vector<std::string> {
            "WindowDidBecomeKeyNotification first",
            "WindowDidBecomeMainNotification first",
            "WindowDidResignKeyNotification first",
            "WindowDidBecomeKeyNotification second",
            "WindowDidResignMainNotification first",
            "WindowDidBecomeMainNotification second",
        }));
    EXPECT_EQ(app->keyWindow(), second);

    // Closing the key window hands key and main to the next window in front.
    log.lines.clear();
    // Closing hands over in the opposite order to ordering front: main moves first, then key. The
    // close notice comes before both, while the window still holds its roles.
    second->close();
    EXPECT_EQ(log.lines,
        (std::vector<std::string> {
            "WindowWillCloseNotification second",
            "WindowDidResignMainNotification second",
            "WindowDidBecomeMainNotification first",
            "WindowDidResignKeyNotification second",
            "WindowDidBecomeKeyNotification first",
        }));
    EXPECT_EQ(app->keyWindow(), first);
    first->close();
    // With no window left to take over, both roles become null instead of staying on the closed
    // window.
    EXPECT_EQ(app->keyWindow(), nullptr);
    EXPECT_EQ(app->mainWindow(), nullptr);
}

TEST_F(WindowTest, DelegateHearsResizeCloseAndKeyCalls)
{
    Ref<Window> window = makeWindow(makeRect(0, 0, 100, 100));
    Ref<Delegate> delegate = Delegate::create();
    window->setDelegate(delegate);
    // The delegate is consulted before the frame is applied, and its answer wins: 500 is cut to
    // 300. The later "didResize" is sent for the size that was really set.
    window->setFrame(makeRect(0, 0, 120, 500), false);
    EXPECT_EQ(window->frame().size.height, 300);
    window->makeKeyAndOrderFront(nullptr);
    delegate->allowClose = false;
    // performClose asks the delegate first. A refusal ends it there, so the window stays visible
    // and no "willClose" appears between the two "shouldClose" entries.
    window->performClose(nullptr);
    EXPECT_TRUE(window->isVisible());
    delegate->allowClose = true;
    window->performClose(nullptr);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(delegate->calls,
        (std::vector<std::string> { "willResize {120, 500}", "didResize", "didBecomeKey", "shouldClose", "shouldClose",
            "willClose", "didResignKey" }));
}

TEST_F(WindowTest, FirstResponderChangesAskBothSides)
{
    Ref<Window> window = makeWindow();
    Ref<FocusView> a = FocusView::create();
    Ref<FocusView> b = FocusView::create();
    window->contentView()->addSubview(a);
    window->contentView()->addSubview(b);
    // The window is its own first responder when no view has focus, so firstResponder() is not
    // null here.
    EXPECT_EQ(window->firstResponder(), window);

    EXPECT_TRUE(window->makeFirstResponder(a));
    EXPECT_EQ(window->firstResponder(), a);
    // Asking for the current first responder succeeds without a resign and become round, so the
    // count stays at one.
    EXPECT_TRUE(window->makeFirstResponder(a));
    EXPECT_EQ(a->becomeCount, 1);

    a->resigns = false;
    // The old responder is asked first, and its refusal stops the change before anything has
    // moved.
    EXPECT_FALSE(window->makeFirstResponder(b));
    EXPECT_EQ(window->firstResponder(), a);
    a->resigns = true;

    // Here the old view has already given up focus when the new one is turned down. The call
    // returns false, yet the first responder has changed, so false does not mean that nothing
    // happened.
    b->accepts = false;
    EXPECT_FALSE(window->makeFirstResponder(b));
    EXPECT_EQ(window->firstResponder(), window) << "after the old one resigned the window takes over";
    b->accepts = true;
    b->becomes = false;
    EXPECT_FALSE(window->makeFirstResponder(b));
    b->becomes = true;

    EXPECT_TRUE(window->makeFirstResponder(b));
    // Taking the focused view out of the window must clear it as first responder, or keys would go
    // to a view that is no longer there.
    b->removeFromSuperview();
    EXPECT_EQ(window->firstResponder(), window);
    EXPECT_TRUE(window->makeFirstResponder(a));
    EXPECT_TRUE(window->endEditing());
    EXPECT_EQ(window->firstResponder(), window);
}

TEST_F(WindowTest, OnlyItsOwnViewsBecomeFirstResponderAndKeysFallBackToTheWindow)
{
    Ref<Window> window = makeWindow();
    Ref<Window> other = makeWindow();
    Ref<FocusView> inside = FocusView::create();
    Ref<FocusView> elsewhere = FocusView::create();
    window->contentView()->addSubview(inside);
    other->contentView()->addSubview(elsewhere);
    ASSERT_TRUE(window->makeFirstResponder(inside));

    Ref<FocusView> loose = FocusView::create();
    // One outsider sits in another window and one in no window at all. Both must be refused before
    // they are asked, which the zero becomeCount shows, and the current responder must keep its
    // place.
    for (const Ref<FocusView>& outsider : { elsewhere, loose }) {
        EXPECT_FALSE(window->makeFirstResponder(outsider));
        EXPECT_EQ(outsider->becomeCount, 0);
        EXPECT_EQ(window->firstResponder(), inside);
    }

    // The field editor belongs to the window before it is placed in a view.
    Ref<View> editor = window->fieldEditor(true, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(window->makeFirstResponder(editor));
    ASSERT_TRUE(window->makeFirstResponder(inside));

    // The last one asked is released, then a key comes.
    int resigned = inside->resignCount;
    // The loop's list held its own references, but they ended with the loop, so this drops the
    // last one the test has. The window must not have remembered the refused view, because the key
    // press below would then reach a freed object.
    loose = nullptr;
    window->makeKeyAndOrderFront(nullptr);
    inject().pressKey(*window, "j");
    handleEvents();
    EXPECT_EQ(window->firstResponder(), inside);
    EXPECT_EQ(inside->resignCount, resigned);
    window->orderOut(nullptr);
}

TEST_F(WindowTest, FrameAutosaveWritesAndRestoresTheDefaults)
{
    {
        Ref<Window> window = makeWindow(makeRect(10, 20, 200, 150));
        // A name belongs to one window at a time: the second window is refused while the first
        // still holds it.
        EXPECT_TRUE(window->setFrameAutosaveName("Inspector"));
        Ref<Window> other = makeWindow();
        EXPECT_FALSE(other->setFrameAutosaveName("Inspector"));
        // Once a name is set, a frame change is written to the defaults at once, with no separate
        // save call. The stored string begins with the outer frame, as origin and then size.
        window->setFrame(makeRect(30, 40, 250, 180), false);
        EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("NSWindow Frame Inspector"),
            "30 40 250 180 0 0 1440 900");
    }
    // The block above has released both earlier windows, so the name is free again. Setting it
    // also applies the stored frame, which replaces the 10 by 10 one given here. The height
    // returns as 180 with no title bar added, since the string holds a frame and not a content
    // rectangle.
    Ref<Window> restored = makeWindow(makeRect(0, 0, 10, 10));
    EXPECT_TRUE(restored->setFrameAutosaveName("Inspector"));
    EXPECT_EQ(stringFromRect(restored->frame()), "{{30, 40}, {250, 180}}");
}

TEST_F(WindowTest, SavedFramesThatDoNotReadLeaveTheFrameAlone)
{
    struct Row {
        const char* name;
        const char* text;
        bool accepted;
    };
    // A string is taken only with exactly four or eight numbers and a positive size. Negative
    // origins are fine, since a window may lie partly off the main screen. Text that merely starts
    // well, such as "40x", and values that parse but are unusable, such as nan or 1e300, are
    // refused as a whole.
    static constexpr Row rows[] = {
        { "four numbers", "1 2 30 40", true },
        { "eight numbers", "1 2 30 40 0 0 1440 900", true },
        { "negative origin", "-100 -5 30 40", true },
        { "empty", "", false },
        { "three numbers", "1 2 3", false },
        { "five numbers", "1 2 3 4 5", false },
        { "nine numbers", "1 2 3 4 5 6 7 8 9", false },
        { "zero width", "1 2 0 40", false },
        { "negative height", "1 2 30 -40", false },
        { "letters", "a b c d", false },
        { "trailing junk", "1 2 30 40x", false },
        { "not a number", "1 2 nan 40", false },
        { "huge", "1 2 1e300 40", false },
    };
    Ref<Window> window = makeWindow(makeRect(5, 5, 50, 50));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Accepted rows move the window, so the frame is put back before each row. The height is
        // 72 because the 50 points of content gain the 22 point title bar.
        window->setFrame(makeRect(5, 5, 50, 72), false);
        EXPECT_EQ(window->setFrameFromString(row.text), row.accepted);
        if (!row.accepted) {
            EXPECT_EQ(stringFromRect(window->frame()), "{{5, 5}, {50, 72}}");
        }
    }
    // A stored value of the wrong type is treated like an unreadable string: the lookup fails and
    // returns false.
    UserDefaults::standardUserDefaults()->setObject(Value(std::int64_t(42)), "NSWindow Frame Odd");
    EXPECT_FALSE(window->setFrameUsingName("Odd"));
}

TEST_F(WindowTest, OrderingFollowsLevelsAndRelativePositions)
{
    Ref<Window> a = makeWindow();
    Ref<Window> b = makeWindow();
    Ref<Panel> floating = Panel::create(makeRect(0, 0, 50, 50), StandardStyle);
    floating->setFloatingPanel(true);
    floating->orderFront(nullptr);
    a->orderFront(nullptr);
    b->orderFront(nullptr);
    // The list runs from front to back. The floating panel was ordered front before the other two
    // but still leads, because its level counts before the order of the calls.
    EXPECT_EQ(app->orderedWindows(), (std::vector<Ref<Window>> { floating, b, a }));
    // The other window is named by its number, which exists because that window has been shown.
    // The move swaps the two ordinary windows and leaves the panel alone.
    a->orderWindow(WindowOrderingMode::Above, b->windowNumber());
    EXPECT_EQ(app->orderedWindows(), (std::vector<Ref<Window>> { floating, a, b }));
    a->orderBack(nullptr);
    EXPECT_EQ(app->orderedWindows(), (std::vector<Ref<Window>> { floating, b, a }));
    floating->orderOut(nullptr);
    a->orderOut(nullptr);
    b->orderOut(nullptr);
    EXPECT_TRUE(app->orderedWindows().empty());
}

TEST_F(WindowTest, PanelsNeverBecomeMainAndHideOnDeactivation)
{
    Ref<Panel> panel = Panel::create(makeRect(0, 0, 50, 50), StandardStyle);
    EXPECT_TRUE(panel->hidesOnDeactivate());
    panel->makeKeyAndOrderFront(nullptr);
    EXPECT_TRUE(panel->isKeyWindow());
    EXPECT_FALSE(panel->isMainWindow());
    // The application has to be active first, so that deactivate() is a real change of state.
    app->activateIgnoringOtherApps(true);
    app->deactivate();
    EXPECT_FALSE(panel->isVisible());
    app->activateIgnoringOtherApps(true);
    // A panel hidden by deactivation comes back on its own when the application is active again,
    // with no orderFront call.
    EXPECT_TRUE(panel->isVisible());
    panel->orderOut(nullptr);

    Ref<Panel> borderless = Panel::create(makeRect(0, 0, 50, 50), WindowStyleMask::Borderless);
    EXPECT_FALSE(borderless->canBecomeKeyWindow());
}

TEST_F(WindowTest, SheetsAttachAndEndWithTheirCode)
{
    Ref<Window> parent = makeWindow(makeRect(100, 100, 400, 300));
    parent->makeKeyAndOrderFront(nullptr);
    Ref<Window> sheet = makeWindow(makeRect(0, 0, 200, 100));
    // The completion handler writes to this local by reference, so it must outlive the sheet.
    std::int64_t code = 0;
    parent->beginSheet(sheet, [&](std::int64_t c) { code = c; });
    EXPECT_EQ(parent->attachedSheet(), sheet);
    EXPECT_EQ(sheet->sheetParent(), parent);
    EXPECT_TRUE(sheet->isKeyWindow());
    // The sheet hangs from the bottom of the parent's title bar. The parent's frame is 300 + 22 =
    // 322 high and starts at 100, so its top is at 422, and 422 - 22 = 400.
    EXPECT_EQ(maxY(sheet->frame()), 400);
    // The handler runs inside this call with the code passed here, so the result can be checked
    // without handling events. Key status returns to the parent in the same step.
    parent->endSheet(sheet, 7);
    EXPECT_EQ(code, 7);
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_TRUE(parent->isKeyWindow());
    parent->orderOut(nullptr);
}

TEST_F(WindowTest, ScreensAreConfigurable)
{
    SKIP_UNLESS_HEADLESS();
    // The test replaces the screen list, which is possible only with the headless server. The
    // first screen listed becomes the main one, and the second starts at x = 1000, where the first
    // ends.
    headless()->setScreens({ { makeRect(0, 0, 1000, 800), makeRect(0, 0, 1000, 780), 1, "left" },
        { makeRect(1000, 0, 800, 600), makeRect(1000, 0, 800, 600), 2, "right" } });
    const auto screens = Screen::screens();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[1]->localizedName(), "right");
    EXPECT_EQ(Screen::mainScreen()->localizedName(), "left");
    // x = 1100 lies within the second screen, which spans 1000 to 1800, so the window takes its
    // name and its scale of 2 from there.
    Ref<Window> window = makeWindow(makeRect(1100, 100, 200, 100));
    EXPECT_EQ(window->screen()->localizedName(), "right");
    EXPECT_EQ(window->backingScaleFactor(), 2);
    window->center();
    // Centering uses the window's own screen, not the main one: 1000 + 800 / 2 = 1400.
    EXPECT_EQ(midX(window->frame()), 1400);
    EXPECT_EQ(stringFromRect(Screen::mainDisplayBounds()), "{{0, 0}, {1000, 800}}");
    EXPECT_EQ(stringFromRect(screens[1]->convertRectToBacking(makeRect(1, 1, 2, 2))), "{{2, 2}, {4, 4}}");
}

TEST_F(WindowTest, ChildWindowsFollowTheirParent)
{
    Ref<Window> parent = makeWindow(makeRect(100, 100, 300, 200));
    Ref<Window> child = makeWindow(makeRect(120, 120, 50, 50));
    Ref<Window> other = makeWindow();
    parent->orderFront(nullptr);
    parent->addChildWindow(child, WindowOrderingMode::Above);
    // Attaching a child to a visible parent shows the child without a separate order call.
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->parentWindow(), parent);
    // The reverse link would form a loop in which moving or ordering either window never ended, so
    // the call is ignored.
    child->addChildWindow(parent, WindowOrderingMode::Above);
    EXPECT_TRUE(child->childWindows().empty()) << "a parent cannot become its child's child";

    other->orderFront(nullptr);
    // Ordering the parent front brings the child along and keeps it above the parent, so both pass
    // the other window.
    parent->orderFront(nullptr);
    EXPECT_EQ(app->orderedWindows(), (std::vector<Ref<Window>> { child, parent, other }));
    // The child keeps its offset: the parent moves by +10 and -10, which takes the child from 120,
    // 120 to 130, 110.
    parent->setFrameOrigin({ 110, 90 });
    EXPECT_EQ(stringFromPoint(child->frame().origin), "{130, 110}");
    parent->orderOut(nullptr);
    EXPECT_FALSE(child->isVisible());
    parent->removeChildWindow(child);
    EXPECT_EQ(child->parentWindow(), nullptr);
    other->orderOut(nullptr);
}

TEST_F(WindowTest, AnAnimatedFrameChangeStepsThereOnTheClock)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 200, 100));
    std::vector<std::string> frames;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(WindowDidMoveNotification, window,
        [&](const Notification&) { frames.push_back(stringFromRect(window->frame())); });
    // Off screen, and without animation, the frame changes at once.
    window->setFrame(makeRect(100, 250, 200, 100), false, true);
    window->orderFront(nullptr);
    window->setFrame(makeRect(100, 100, 200, 100), true, false);
    EXPECT_EQ(frames, (std::vector<std::string> { "{{100, 250}, {200, 100}}", "{{100, 100}, {200, 100}}" }));

    // 150 points take 0.2 s: twelve frames, the last one the frame asked for.
    frames.clear();
    const double start = Clock::current().monotonic();
    // The call returns only when the last step is done, so the clock has advanced by the whole
    // duration by then.
    window->setFrame(makeRect(250, 100, 200, 100), true, true);
    EXPECT_NEAR(Clock::current().monotonic() - start, 0.2, 1e-9);
    ASSERT_EQ(frames.size(), 12u);
    // The steps are evenly timed, and the sixth of twelve lies halfway: 100 + 150 / 2 = 175.
    EXPECT_EQ(frames[5], "{{175, 100}, {200, 100}}");
    EXPECT_EQ(frames.back(), "{{250, 100}, {200, 100}}");
    token.reset();
    window->orderOut(nullptr);
}

TEST_F(WindowTest, ThePointerLocationOutsideTheEventStreamIsInBaseCoordinates)
{
    Ref<Window> window = makeWindow(makeRect(100, 200, 300, 100));
    window->orderFront(nullptr);
    inject().moveMouseToScreenPoint({ 130, 250 });
    // The injected move must be handled before the location is read. Base coordinates subtract the
    // window origin, so 130, 250 becomes 30, 50.
    handleEvents();
    EXPECT_EQ(window->mouseLocationOutsideOfEventStream(), (Point { 30, 50 }));
    // A warp tells no event, yet the pointer is there.
    WindowServer::shared().warpPointer({ 150, Screen::mainDisplayBounds().size.height - 260 });
    EXPECT_EQ(window->mouseLocationOutsideOfEventStream(), (Point { 50, 60 }));
    window->orderOut(nullptr);
}

TEST_F(WindowTest, MiniaturisingTakesTheWindowOffScreen)
{
    Ref<Window> plain = makeWindow();
    plain->orderFront(nullptr);
    // A window whose style lacks Miniaturizable ignores the request and stays on screen, which
    // lets it take over as key window further down.
    plain->miniaturize(nullptr);
    EXPECT_FALSE(plain->isMiniaturized()) << "the style has no miniaturise button";
    Ref<Window> window = makeWindow(makeRect(0, 0, 100, 100), StandardStyle | WindowStyleMask::Miniaturizable);
    window->makeKeyAndOrderFront(nullptr);
    int notices = 0;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
        WindowDidMiniaturizeNotification, window, [&](const Notification&) { ++notices; });
    window->miniaturize(nullptr);
    EXPECT_TRUE(window->isMiniaturized());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(notices, 1);
    // Miniaturising gives up key status to the next visible window, and deminiaturising below
    // takes it back.
    EXPECT_EQ(app->keyWindow(), plain);
    window->deminiaturize(nullptr);
    EXPECT_FALSE(window->isMiniaturized());
    EXPECT_TRUE(window->isKeyWindow());
    window->orderOut(nullptr);
    plain->orderOut(nullptr);
}

// Hears the live-resize notices and what it can see of the resize meanwhile.
class ResizeLog : public View {
    PLAT_OBJECT(ResizeLog, View)
public:
    static Ref<ResizeLog> create(std::string name, std::vector<std::string>& log)
    {
        return makeObject<ResizeLog>(std::move(name), log);
    }
    // Logs what inLiveResize() says during the call itself, which shows whether the window changes
    // its state before or after telling the views.
    void viewWillStartLiveResize() override { m_log.push_back(m_name + " start " + (inLiveResize() ? "live" : "-")); }
    void viewDidEndLiveResize() override
    {
        m_log.push_back(m_name + " end " + (inLiveResize() ? "live" : "-"));
        // Runs after the entry is logged and may change the view tree while the window is still
        // going through it.
        if (onEnd)
            onEnd();
    }
    std::function<void()> onEnd;

protected:
    ResizeLog(std::string name, std::vector<std::string>& log)
        : View(makeRect(0, 0, 10, 10))
        , m_name(std::move(name))
        , m_log(log)
    {
    }

private:
    std::string m_name;
    // Shared by the views of one test to get a single sequence. It is a reference, so the vector
    // must outlive the views.
    std::vector<std::string>& m_log;
};
PLAT_DEFINE_CLASS(ResizeLog)

TEST_F(WindowTest, EveryViewHearsTheStartAndTheEndOfALiveResizeOnce)
{
    Ref<Window> window = makeWindow(makeRect(0, 0, 200, 150));
    std::vector<std::string> log;
    Ref<ResizeLog> outer = ResizeLog::create("outer", log);
    Ref<ResizeLog> inner = ResizeLog::create("inner", log);
    outer->addSubview(inner);
    window->contentView()->addSubview(outer);
    // A view that leaves the tree as it hears the end: the walk goes on with the others.
    outer->onEnd = [&] { inner->removeFromSuperview(); };

    window->endLiveResize(); // none running: nothing
    EXPECT_FALSE(outer->inLiveResize());
    window->startLiveResize();
    // Starts do not nest. The second one sends nothing, and a single end finishes the resize.
    window->startLiveResize();
    EXPECT_TRUE(inner->inLiveResize());
    window->setFrame(makeRect(0, 0, 260, 180), false);
    window->endLiveResize();
    EXPECT_FALSE(window->inLiveResize());
    // Parents hear before their children. The state is already set when the start is told and
    // already cleared when the end is told, hence "live" and then "-".
    EXPECT_EQ(log, (std::vector<std::string> { "outer start live", "inner start live", "outer end -", "inner end -" }));
    EXPECT_FALSE(ResizeLog::create("alone", log)->inLiveResize()) << "a view without a window";
}
