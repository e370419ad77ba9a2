// The segmented scrubber control with its cell under the pointer and the keys: presses, drags
// with the pointer held still, stepping with keys and the wheel, action bracketing, the selected
// state, typing into a segment, and the hover overlay.
#include "ScrubbersTestSupport.h"

#include "Framework/Scrubbers/HCScrubbingArrowsView.h"
#include "Framework/Scrubbers/HCSegmentedScrubber.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

using namespace plat;

namespace {

using scrubberstest::timecode;

// Notes the start, action and end messages it gets.
class Target : public Object {
    PLAT_OBJECT(Target, Object)
public:
    static Ref<Target> create()
    {
        // The selectors are registered on the class, not on one target, so they go in once however
        // many targets the tests create.
        staticClass().initializeOnce([] {
            const Class& cls = staticClass();
            cls.addAction(Selector("changed:"), [](Object& self, const Ref<Object>&) -> Ref<Object> {
                auto& target = static_cast<Target&>(self);
                target.log.push_back("action");
                // Stamped with the same clock the tests read, so a test can subtract its own
                // reading and get the delay of each action.
                target.times.push_back(Clock::current().monotonic());
                // Called while the action is still being sent, so a test can sample state that is
                // put back by the time the sender returns.
                if (target.onAction)
                    target.onAction();
                return nullptr;
            });
            cls.addAction(
                Selector("startSegmentedScrubberAction:"), [](Object& self, const Ref<Object>&) -> Ref<Object> {
                    static_cast<Target&>(self).log.push_back("start");
                    return nullptr;
                });
            cls.addAction(Selector("endSegmentedScrubberAction:"), [](Object& self, const Ref<Object>&) -> Ref<Object> {
                static_cast<Target&>(self).log.push_back("end");
                return nullptr;
            });
        });
        return makeObject<Target>();
    }
    std::vector<std::string> log;
    // The clock's monotonic time of each action.
    std::vector<double> times;
    // Empty unless a test sets it. A callback that captures locals by reference must be cleared
    // before those locals go out of scope.
    std::function<void()> onAction;
};
PLAT_DEFINE_CLASS(Target)

class SegmentedScrubberControlTest : public scrubberstest::ScrubberTest {
protected:
    // Each test starts with a timecode of 01:02:03;04 in a key window of the active application.
    // The events are handled at the end, so the activation is dealt with before the test body
    // injects any of its own.
    void SetUp() override
    {
        ScrubberTest::SetUp();
        window = makeWindow(makeRect(200, 200, 400, 200));
        scrubber = HCSegmentedScrubber::create(makeRect(20, 20, 200, 24));
        window->contentView()->addSubview(scrubber);
        cell()->setFormatterType(HCSegmentedScrubberCell::TimecodeFormatterType);
        scrubber->setObjectValue(Value(timecode(1, 2, 3, 4)));
        target = Target::create();
        scrubber->setTarget(target);
        scrubber->setAction(Selector("changed:"));
        app->activateIgnoringOtherApps(true);
        window->makeKeyAndOrderFront(nullptr);
        handleEvents();
    }
    // The base class is torn down last, after the window has been ordered out and both references
    // to the interface have been dropped.
    void TearDown() override
    {
        scrubber.reset();
        window->orderOut(nullptr);
        window.reset();
        ScrubberTest::TearDown();
    }
    HCSegmentedScrubberCell* cell() const { return scrubber->scrubberCell(); }
    std::string text() const { return scrubber->stringValue(); }
    // A point of the segment at `index` in window coordinates.
    Point segmentPoint(std::int64_t index)
    {
        // The frames come from the cell's layout, which is brought up to date first because tests
        // change the style, the font and the value. For the same reason a point should be asked
        // for again after such a change, not kept.
        cell()->updateSegmentLayoutWithFrame(scrubber->bounds(), true);
        const Rect r = cell()->segmentFrameForIndex(index);
        return scrubber->convertPointToView({ midX(r), midY(r) }, nullptr);
    }

    // The points of `rect` (control coordinates) that the window drew in another colour than most
    // of the rectangle's: the glyphs over their background.
    std::size_t inkIn(const Rect& rect)
    {
        // Draws first, so the backing store holds the control as it is now and not as it was
        // before the last change.
        window->display();
        const Ref<Bitmap>& store = window->backingStore();
        std::vector<std::array<std::uint8_t, 4>> pixels;
        for (double y = minY(rect); y < maxY(rect); ++y)
            for (double x = minX(rect); x < maxX(rect); ++x) {
                // The half point added on each axis samples the middle of a point and keeps the
                // later truncation to whole pixels away from an edge.
                const Point base = scrubber->convertPointToView({ x + 0.5, y + 0.5 }, nullptr);
                // Window y grows upwards while the bitmap's rows count from the top, so y is
                // turned over by the frame's height: in a frame 200 high, y 150.5 gives 49.5 and
                // so row 49. One pixel per point is assumed.
                pixels.push_back(store->pixelAt(
                    static_cast<std::size_t>(base.x), static_cast<std::size_t>(window->frame().size.height - base.y)));
            }
        std::map<std::array<std::uint8_t, 4>, std::size_t> counts;
        for (const auto& p : pixels)
            ++counts[p];
        // The commonest colour is taken for the background, which holds as long as the glyphs
        // cover less of the rectangle than any single background shade does.
        const auto background
            = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) { return a.second < b.second; });
        // The first of the four bytes is not compared. One of the others must differ by more than
        // 20, so a difference of 20 is still background and 21 is ink; slight shading does not
        // count as drawing.
        auto far = [&](const std::array<std::uint8_t, 4>& p) {
            for (int c = 1; c < 4; ++c)
                if (std::abs(int(p[c]) - int(background->first[c])) > 20)
                    return true;
            return false;
        };
        return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(), far));
    }

    Ref<Window> window;
    Ref<HCSegmentedScrubber> scrubber;
    Ref<Target> target;
};

} // namespace

TEST_F(SegmentedScrubberControlTest, AClickSelectsTheControlAndFocusesTheSegment)
{
    // The press makes the control first responder first, so the click focuses the segment.
    scrubber->setContinuous(false);
    // Index 1 is the minutes: the hours come first in 01:02:03;04.
    const Point minutes = segmentPoint(1);
    inject().click(*window, minutes);
    handleEvents();
    EXPECT_EQ(window->firstResponder(), scrubber);
    EXPECT_TRUE(cell()->hasFocus());
    EXPECT_TRUE(cell()->hasSegmentFocus());
    EXPECT_EQ(cell()->selectedSegmentIndex(), 1);
    // A press that moves less than the drag tolerance is a click: the value stays and a cell that
    // is not continuous sends one action, bracketed by the control.
    target->log.clear();
    inject().mouseDown(*window, minutes);
    inject().dragMouseToScreenPoint(window->convertPointToScreen({ minutes.x + 2, minutes.y + 2 }));
    inject().mouseUpAtScreenPoint(window->convertPointToScreen({ minutes.x + 2, minutes.y + 2 }));
    handleEvents();
    EXPECT_EQ(text(), "01:02:03;04");
    EXPECT_EQ(target->log, (std::vector<std::string> { "start", "action", "end" }));
}

TEST_F(SegmentedScrubberControlTest, ADragScrubsTheSegmentWithThePointerHeldAtThePress)
{
    // The pointer's warps, its association and the cursor's hide count can only be read from the
    // headless platform.
    SKIP_UNLESS_HEADLESS();
    const Point minutes = segmentPoint(1);
    inject().click(*window, minutes);
    handleEvents();
    // Starts from a known state, so the check after the release shows that the drag gave the
    // pointer back.
    headless()->setPointerAssociated(true);
    // Upwards (y grows up in the window): twelve points with Option at 0.1 make one step.
    inject().mouseDown(*window, minutes, ModifierFlag::Option);
    // Sixteen moves of one point each. By the expectation below 13 of them count, which leaves 3
    // used up before the scrub starts; 13 times 0.1 is 1.3, rounded to 1, and the minutes go from
    // 02 to 03.
    for (int i = 1; i <= 16; ++i)
        inject().dragMouseToScreenPoint(
            window->convertPointToScreen({ minutes.x, minutes.y + i }), ModifierFlag::Option);
    inject().mouseUpAtScreenPoint(window->convertPointToScreen({ minutes.x, minutes.y + 16 }), ModifierFlag::Option);
    handleEvents();
    EXPECT_EQ(text(), "01:03:03;04") << "13 points past the start at 0.1 round to one step";
    const Point screen = window->convertPointToScreen(minutes);
    ASSERT_EQ(headless()->pointerWarps().size(), 1u);
    // The warp is recorded with y counted from the top of the main display, while the window's
    // screen point counts it from the bottom, hence the subtraction. A single warp to the place of
    // the press is expected for the whole drag.
    EXPECT_EQ(headless()->pointerWarps()[0], (Point { screen.x, Screen::mainDisplayBounds().size.height - screen.y }));
    EXPECT_TRUE(headless()->isPointerAssociated()) << "given back at the release";
    // Zero means that each hiding of the cursor during the drag was matched by a showing.
    EXPECT_EQ(headless()->cursorHideCount(), 0);
    EXPECT_EQ(target->log.back(), "end");
    EXPECT_EQ(std::count(target->log.begin(), target->log.end(), "start"), 1) << "one bracket round the drag";
}

TEST_F(SegmentedScrubberControlTest, KeysStepMoveAndEscape)
{
    // Only the control gets the focus here, no segment is clicked or focused by the test. The
    // first Up therefore has to bring the segment focus as well as the step.
    window->makeFirstResponder(scrubber);
    inject().pressKey(*window, std::string("\xEF\x9C\x80")); // Up
    handleEvents();
    EXPECT_TRUE(cell()->hasSegmentFocus());
    const std::string stepped = text();
    EXPECT_NE(stepped, "01:02:03;04");
    EXPECT_EQ(target->log, (std::vector<std::string> { "start", "action", "end" }));
    inject().pressKey(*window, std::string("\xEF\x9C\x82")); // Left
    inject().pressKey(*window, std::string("\xEF\x9C\x80")); // Up
    handleEvents();
    EXPECT_NE(text(), stepped);
    // Escape is checked for giving up the segment focus while no text is being edited; Escape
    // within an edit is covered by the separator test.
    inject().pressKey(*window, "\x1B");
    handleEvents();
    EXPECT_FALSE(cell()->hasSegmentFocus());
}

TEST_F(SegmentedScrubberControlTest, EveryWheelDeltaStepsOnceAtLeast)
{
    window->makeFirstResponder(scrubber);
    cell()->focusDefaultSegment();
    // Kept to show at the end that scrolling changes the value of the focused segment and never
    // which segment is focused.
    const std::int64_t tag = cell()->selectedSegmentTag();
    const Point p = segmentPoint(cell()->selectedSegmentIndex());
    // A delta of 0.3 would round to no step at all, yet it must move the value by one. The
    // opposite delta has to undo exactly that, and a delta of zero must do nothing.
    inject().scroll(*window, p, 0, 0.3);
    handleEvents();
    const std::string up = text();
    EXPECT_NE(up, "01:02:03;04");
    inject().scroll(*window, p, 0, -0.3);
    handleEvents();
    EXPECT_EQ(text(), "01:02:03;04") << "back down by one";
    inject().scroll(*window, p, 0, 0);
    handleEvents();
    EXPECT_EQ(text(), "01:02:03;04");
    EXPECT_EQ(cell()->selectedSegmentTag(), tag);
}

TEST_F(SegmentedScrubberControlTest, TypingADigitEditsTheSegmentWithThatDigit)
{
    window->makeFirstResponder(scrubber);
    cell()->focusDefaultSegment();
    cell()->setSelectedSegmentTag(cell()->segmentBounds().empty() ? 0 : cell()->selectedSegmentTag(), false);
    // The key itself starts the edit, as nothing here calls enterEditStateInFrame. The digit must
    // both open the editor and end up in it, replacing the old text of the segment.
    inject().pressKey(*window, "5");
    handleEvents();
    ASSERT_TRUE(cell()->isEditing());
    Ref<TextView> editor = window->fieldEditor(false, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->string(), "5") << "the digit arrives as the first typed character";
    inject().pressKey(*window, "\r");
    handleEvents();
    EXPECT_FALSE(cell()->isEditing());
}

TEST_F(SegmentedScrubberControlTest, TheOverlayComesWithThePointerAndGoesWithItOrTheWindow)
{
    SKIP_UNLESS_HEADLESS();
    // The middle of the 200 by 24 control, well away from its edges.
    const Point inside = window->convertPointToScreen(scrubber->convertPointToView({ 100, 12 }, nullptr));
    const Point outside = window->convertPointToScreen({ 120, 150 });
    // The pointer is put outside first, so that the next move crosses into the control wherever an
    // earlier test left it.
    inject().moveMouseToScreenPoint(outside);
    inject().moveMouseToScreenPoint(inside);
    handleEvents();
    ASSERT_TRUE(scrubber->isOverlayUISetup());
    ASSERT_TRUE(scrubber->overlayWindow());
    EXPECT_EQ(scrubber->overlayWindow()->parentWindow(), window);
    EXPECT_EQ(app->orderedWindows().front(), scrubber->overlayWindow()) << "above the control's window";
    // The inset of -4 in y makes the rectangle larger: 4 points are added above and below, so the
    // 24 point high control gets an overlay 32 high and just as wide as itself.
    const Rect expected
        = window->convertRectToScreen(scrubber->convertRectToView(insetRect(scrubber->bounds(), 0, -4), nullptr));
    EXPECT_EQ(scrubber->overlayWindow()->frame(), expected);

    // Out of the control: the timer's next tick takes the overlay away.
    inject().moveMouseToScreenPoint(outside);
    handleEvents();
    // Moving out does not have to remove the overlay at once. The clock is taken past the timer's
    // next tick, and the events are handled again so that the tick can run.
    Clock::current().sleep(0.6);
    handleEvents();
    EXPECT_FALSE(scrubber->isOverlayUISetup());
    EXPECT_FALSE(scrubber->overlayWindow());

    // Back in, then the control leaves its window: the overlay and its timer go with it.
    inject().moveMouseToScreenPoint(inside);
    handleEvents();
    ASSERT_TRUE(scrubber->isOverlayUISetup());
    // Holds its own reference, since the scrubber lets go of the overlay when it leaves the window
    // and the test still has to ask whether that window is visible.
    Ref<Window> overlay = scrubber->overlayWindow();
    scrubber->removeFromSuperview();
    EXPECT_FALSE(scrubber->isOverlayUISetup());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(scrubber->hasMouse()) << "no window, no pointer";
}

TEST_F(SegmentedScrubberControlTest, NoOverlayWhileAnotherApplicationIsActive)
{
    SKIP_UNLESS_HEADLESS();
    // Placed outside while the application is still active, so the later move is a real entry into
    // the control and only the inactive application can keep the overlay away.
    inject().moveMouseToScreenPoint(window->convertPointToScreen({ 120, 150 }));
    inject().deactivateApplication();
    handleEvents();
    inject().moveMouseToScreenPoint(window->convertPointToScreen(scrubber->convertPointToView({ 100, 12 }, nullptr)));
    handleEvents();
    EXPECT_FALSE(scrubber->isOverlayUISetup());
    // Leaves the application active again, as the test found it.
    inject().activateApplication();
    handleEvents();
}

TEST_F(SegmentedScrubberControlTest, SeparatorsTabAndBacktabMoveTheSegmentEdit)
{
    window->makeFirstResponder(scrubber);
    cell()->focusDefaultSegment();
    // The segment is selected and focused before the edit starts, because the edit of a single
    // segment works on the selected one.
    cell()->selectFirstSegment();
    cell()->focusSelectedSegment();
    cell()->enterEditStateInFrame(scrubber->bounds(), true);
    ASSERT_TRUE(cell()->isEditing());
    EXPECT_EQ(cell()->selectedSegmentIndex(), 0);
    Ref<TextView> editor = window->fieldEditor(false, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->string(), "01");
    EXPECT_EQ(editor->selectedRange().length, 2u) << "the whole segment selected";

    // The 5 replaces the selected "01", and the separator then commits it as 05 before it moves
    // on. The separator itself must not turn up in the text.
    inject().typeText(*window, "5.");
    handleEvents();
    EXPECT_EQ(text(), "05:02:03;04");
    EXPECT_EQ(cell()->selectedSegmentIndex(), 1) << "\".\" moves on to the minutes";
    EXPECT_TRUE(cell()->isEditing());
    inject().pressKey(*window, "\t", ModifierFlag::Shift, 0, "\x19");
    handleEvents();
    EXPECT_EQ(cell()->selectedSegmentIndex(), 0);
    inject().pressKey(*window, "\t", ModifierFlag::Shift, 0, "\x19");
    handleEvents();
    EXPECT_EQ(cell()->selectedSegmentIndex(), 0) << "Backtab in the first keeps editing the first";
    EXPECT_TRUE(cell()->isEditing());
    // One Tab more than there are segments to move to: from 0 the first three reach 1, 2 and 3,
    // and the fourth has nowhere to go.
    for (int i = 0; i < 4; ++i)
        inject().pressKey(*window, "\t");
    handleEvents();
    EXPECT_EQ(cell()->selectedSegmentIndex(), 3) << "Tab in the last keeps editing the last";
    EXPECT_TRUE(cell()->isEditing());

    // Escape puts back the text from before and ends the edit.
    inject().typeText(*window, "9");
    inject().pressKey(*window, "\x1B");
    handleEvents();
    EXPECT_FALSE(cell()->isEditing());
    EXPECT_EQ(text(), "05:02:03;04");
}

TEST_F(SegmentedScrubberControlTest, ANumberFormatterEditsTheWholeValue)
{
    // The formatter is changed before the number is set, so the value of 42 replaces the fixture's
    // timecode under the formatter that is to show it.
    cell()->setFormatterType(HCSegmentedScrubberCell::DigitFormatterType);
    scrubber->setObjectValue(Value(42.0));
    window->makeFirstResponder(scrubber);
    cell()->focusDefaultSegment();
    // Asks for the edit of a single segment, which the number formatter must turn into an edit of
    // the whole value. The typed 17 then replaces all of the 42.
    cell()->enterEditStateInFrame(scrubber->bounds(), true);
    ASSERT_TRUE(cell()->isEditing());
    EXPECT_FALSE(cell()->editingSegment()) << "number segments are not edited alone";
    inject().typeText(*window, "17\r");
    handleEvents();
    EXPECT_FALSE(cell()->isEditing());
    EXPECT_EQ(scrubber->doubleValue(), 17);
}

TEST_F(SegmentedScrubberControlTest, ALargeDisplayScrubberScrollsUnderThePointerOnly)
{
    SKIP_UNLESS_HEADLESS();
    cell()->setStyle(HCSegmentedScrubberCell::DisplayStyle);
    const Point p = segmentPoint(1);
    // The two sizes lie on either side of the limit: at 23.5 points the wheel is ignored without
    // focus, at 24 it steps the segment under the pointer.
    for (double size : { 23.5, 24.0 }) {
        cell()->setFont(Font::monospacedDigitSystemFontOfSize(size, FontWeight::Regular));
        scrubber->setObjectValue(Value(timecode(1, 2, 3, 4)));
        // Taken anew in each round, since the font's size changes where the segments lie.
        const Point over = segmentPoint(1);
        inject().moveMouse(*window, over);
        inject().scroll(*window, over, 0, 1);
        handleEvents();
        EXPECT_EQ(text() != "01:02:03;04", size >= 24.0) << size << " points, not focused";
    }
    // Over no segment a large control hands the event on.
    scrubber->setObjectValue(Value(timecode(1, 2, 3, 4)));
    inject().moveMouse(*window, { 5, 5 });
    inject().scroll(*window, { 5, 5 }, 0, 1);
    handleEvents();
    EXPECT_EQ(text(), "01:02:03;04");
    (void)p;
}

TEST_F(SegmentedScrubberControlTest, NoOverlayWhileAnotherWindowIsModal)
{
    // Builds the entry event by hand and passes it straight to the control, so the same event can
    // be tried inside and outside the modal loop without moving the pointer.
    auto entered = [&] {
        Event::Fields fields;
        fields.type = EventType::MouseEntered;
        fields.windowNumber = window->windowNumber();
        fields.trackingArea = scrubber->mainTrackingArea();
        return Event::create(std::move(fields));
    };
    Ref<Window> modal = makeWindow(makeRect(700, 100, 100, 100));
    // Starts as true, so the test also fails if the timer never runs.
    bool setUpDuringModal = true;
    Ref<Timer> during = Timer::create(0, Repeats::No, [&](Timer&) {
        scrubber->mouseEntered(entered());
        setUpDuringModal = scrubber->isOverlayUISetup();
        app->stopModal();
    });
    // Added for the modal mode, the one that runs inside runModalForWindow. The timer also ends
    // that loop; without its stopModal the call below would not return.
    RunLoop::main().addTimer(during, { ModalPanelRunLoopMode });
    app->runModalForWindow(modal);
    modal->orderOut(nullptr);
    EXPECT_FALSE(setUpDuringModal);
    scrubber->mouseEntered(entered());
    EXPECT_TRUE(scrubber->isOverlayUISetup()) << "without the modal window it comes";
    // Takes down the overlay that the last entry set up, together with its timer, before the
    // fixture ends.
    scrubber->removeFromSuperview();
}

TEST_F(SegmentedScrubberControlTest, PropertiesAreTheCells)
{
    // Each value is set through the control and read from the cell, which shows that the control
    // keeps no copy that could drift from the cell's.
    scrubber->setDragTolerance(5);
    scrubber->setFineSensitivity(0.25);
    scrubber->setAutorepeat(true);
    scrubber->setFormatterType(HCSegmentedScrubberCell::DigitFormatterType);
    EXPECT_EQ(cell()->dragTolerance(), 5);
    EXPECT_EQ(cell()->fineSensitivity(), 0.25);
    EXPECT_TRUE(cell()->autorepeat());
    EXPECT_EQ(cell()->formatterType(), HCSegmentedScrubberCell::DigitFormatterType);
    scrubber->setSegmentedScrubberStyle(HCSegmentedScrubberCell::DisplayStyle);
    EXPECT_TRUE(scrubber->isDisplayStyle());
    EXPECT_EQ(scrubber->textColor(), cell()->textColor());
    // 9 is 1001 in binary; its lower three bits are 001, so 1 is left.
    scrubber->setTintIndex(9);
    EXPECT_EQ(scrubber->tintIndex(), 1u) << "three bits";
}

TEST_F(SegmentedScrubberControlTest, TheCursorIsTheArrowUntilTheTextIsEdited)
{
    const Point p = segmentPoint(1);
    window->resetCursorRects();
    EXPECT_EQ(window->cursorAtPoint(p), Cursor::arrowCursor());
    window->makeFirstResponder(scrubber);
    cell()->enterEditStateInFrame(scrubber->bounds(), false);
    ASSERT_TRUE(cell()->isEditing());
    // The window keeps the rectangles it built before the edit, so they have to be built again for
    // the I-beam to show.
    window->resetCursorRects();
    EXPECT_EQ(window->cursorAtPoint(p), Cursor::IBeamCursor());
}

TEST_F(SegmentedScrubberControlTest, TheCellLeavesTheEditedSegmentToTheFieldEditor)
{
    struct Case {
        const char* name;
        std::uint64_t style;
    };
    const Case cases[]
        = { { "bezel", HCSegmentedScrubberCell::BezelStyle }, { "display", HCSegmentedScrubberCell::DisplayStyle } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cell()->setStyle(c.style);
        window->makeFirstResponder(scrubber);
        cell()->updateSegmentLayoutWithFrame(scrubber->bounds(), true);
        // The inset of one point keeps the outermost points of the segment, where a neighbour or a
        // border may draw, out of the count.
        const Rect hours = insetRect(cell()->segmentFrameForIndex(0), 1, 1);
        const Rect minutes = insetRect(cell()->segmentFrameForIndex(1), 1, 1);
        // Without ink before the edit, finding none during it would prove nothing.
        ASSERT_GT(inkIn(minutes), 0u) << "the minutes drawn before the edit";
        // The first segment is selected and then the one to its right, which makes the minutes the
        // edited segment whatever was selected before.
        cell()->selectFirstSegment();
        cell()->moveSelectedSegmentRight();
        cell()->focusSelectedSegment();
        cell()->enterEditStateInFrame(scrubber->bounds(), true);
        ASSERT_TRUE(cell()->editingSegment());
        inject().typeText(*window, "4");
        handleEvents();
        // Only the cell's own drawing: with the editor aside nothing may show in the edited segment.
        Ref<TextView> editor = window->fieldEditor(false, nullptr);
        ASSERT_TRUE(editor && editor->superview());
        const Rect editing = editor->frame();
        // Moved out of sight rather than removed, since removing the editor could end the edit
        // that is being tested. Its origin is restored before Return commits the text.
        editor->setFrameOrigin({ -1000, -1000 });
        EXPECT_EQ(inkIn(minutes), 0u) << "the old minutes under the editor";
        EXPECT_GT(inkIn(hours), 0u) << "the other segments stay";
        editor->setFrameOrigin(editing.origin);
        inject().pressKey(*window, "\r");
        handleEvents();
        EXPECT_FALSE(cell()->isEditing());
        EXPECT_EQ(text(), "01:04:03;04");
        // Back to the starting value, so the second style begins with the same minutes of 02.
        scrubber->setObjectValue(Value(timecode(1, 2, 3, 4)));
    }
}

TEST_F(SegmentedScrubberControlTest, AHeldStepButtonRepeatsAfterHalfASecondThenEveryTenth)
{
    const Rect button = cell()->incrementButtonRectForBounds(scrubber->bounds());
    const Point centre = scrubber->convertPointToView({ midX(button), midY(button) }, nullptr);
    // Read before the press is injected, so the first action is expected at a delay of 0.
    const double pressed = Clock::current().monotonic();
    inject().mouseDown(*window, centre);
    // The release comes while the button waits for its next repeat.
    RunLoop::main().addTimer(
        Timer::create(0.75, Repeats::No, [&](Timer&) { inject().mouseUp(*window, centre); }), { CommonRunLoopModes });
    // Handles the press, the repeats and the release together. The release at 0.75 falls between
    // the repeats at 0.7 and 0.8, so four actions are sent, at 0, 0.5, 0.6 and 0.7, and the frames
    // go from 04 to 08. The timer is in the common modes so that it can fire while the button is
    // tracked.
    handleEvents();
    EXPECT_EQ(target->log, (std::vector<std::string> { "start", "action", "action", "action", "action", "end" }));
    const std::vector<double> expected { 0, 0.5, 0.6, 0.7 };
    ASSERT_EQ(target->times.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(target->times[i] - pressed, expected[i], 1e-9) << "action " << i;
    EXPECT_EQ(text(), "01:02:03;08") << "four frames on";
}

TEST_F(SegmentedScrubberControlTest, TheFocusLeavingASegmentEditHidesThePointerUntilTheEditEnds)
{
    SKIP_UNLESS_HEADLESS();
    struct Case {
        const char* name;
        bool single;
        // The cursor's hide count expected while the action is being sent: 1 when a single segment
        // was edited, 0 for the whole value.
        int hiddenAtTheAction;
    };
    const Case cases[] = { { "one segment", true, 1 }, { "the whole value", false, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window->makeFirstResponder(scrubber);
        cell()->focusDefaultSegment();
        cell()->enterEditStateInFrame(scrubber->bounds(), c.single);
        ASSERT_TRUE(cell()->isEditing());
        ASSERT_EQ(cell()->editingSegment(), c.single);
        // No hide count is expected to be negative, so -1 left in place means that no action was
        // sent.
        int hidden = -1;
        target->onAction = [&] { hidden = headless()->cursorHideCount(); };
        // The window asks the field editor to resign: the edit ends and sends its action.
        window->makeFirstResponder(nullptr);
        // The callback refers to a local of this round and must not outlive it.
        target->onAction = nullptr;
        EXPECT_FALSE(cell()->isEditing());
        EXPECT_EQ(hidden, c.hiddenAtTheAction);
        EXPECT_EQ(headless()->cursorHideCount(), 0) << "shown again once";
    }
}

TEST_F(SegmentedScrubberControlTest, UpdatingTheCellRedisplaysAndRenewsTheCursorRects)
{
    const Point p = segmentPoint(1);
    window->resetCursorRects();
    ASSERT_EQ(window->cursorAtPoint(p), Cursor::arrowCursor());
    // The cell now counts as editing, which the window's cursor rects do not know yet.
    ASSERT_TRUE(window->fieldEditor(true, scrubber));
    cell()->setIsEditingFlag(true);
    ASSERT_TRUE(cell()->isEditing());
    // Setting the flag renews nothing by itself. This shows that the change of cursor further down
    // comes from updateCellInside.
    EXPECT_EQ(window->cursorAtPoint(p), Cursor::arrowCursor());
    scrubber->updateCellInside(scrubber->cell());
    EXPECT_EQ(window->cursorAtPoint(p), Cursor::IBeamCursor()) << "renewed for the edit";
    // The flag was set by hand with no edit behind it, so it is also taken back by hand.
    cell()->setIsEditingFlag(false);

    // Without a focus ring any cell's update redisplays the control.
    cell()->setStyle(HCSegmentedScrubberCell::DisplayStyle);
    ASSERT_EQ(cell()->focusRingType(), FocusRingType::None);
    window->display();
    ASSERT_FALSE(scrubber->needsDisplay());
    // A new cell that does not belong to the control. In the display style, which has no focus
    // ring, even that must mark the control for display; in the bezel style below it must not.
    scrubber->updateCell(HCSegmentedScrubberCell::create());
    EXPECT_TRUE(scrubber->needsDisplay());
    cell()->setStyle(HCSegmentedScrubberCell::BezelStyle);
    // Clears the need for display that changing the style may have left, so the last check sees
    // only the effect of updateCell.
    window->display();
    scrubber->updateCell(HCSegmentedScrubberCell::create());
    EXPECT_FALSE(scrubber->needsDisplay()) << "the platform's: only its own cell";
}

TEST_F(SegmentedScrubberControlTest, PreparingForTheInterfaceDesignerSizesTheControlToFit)
{
    scrubber->setFrameSize({ 500, 60 });
    scrubber->prepareForInterfaceBuilder();
    const Size fitted = scrubber->frame().size;
    EXPECT_LT(fitted.width, 500);
    // Back to the same oversized frame, so that sizeToFit has to do the work itself and cannot
    // pass just by leaving the size as it was.
    scrubber->setFrameSize({ 500, 60 });
    scrubber->sizeToFit();
    EXPECT_EQ(scrubber->frame().size, fitted);
}
