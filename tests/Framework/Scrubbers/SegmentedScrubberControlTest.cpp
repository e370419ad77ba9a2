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
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/TextView.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

using scrubberstest::timecode;

// Notes the start, action and end messages it gets.
class Target : public Object {
    PLAT_OBJECT(Target, Object)
public:
    static Ref<Target> create()
    {
        staticClass().initializeOnce([] {
            const Class& cls = staticClass();
            cls.addAction(Selector("changed:"), [](Object& self, const Ref<Object>&) -> Ref<Object> {
                static_cast<Target&>(self).log.push_back("action");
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
};
PLAT_DEFINE_CLASS(Target)

class SegmentedScrubberControlTest : public scrubberstest::ScrubberTest {
protected:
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
        cell()->updateSegmentLayoutWithFrame(scrubber->bounds(), true);
        const Rect r = cell()->segmentFrameForIndex(index);
        return scrubber->convertPointToView({ midX(r), midY(r) }, nullptr);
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
    SKIP_UNLESS_HEADLESS();
    const Point minutes = segmentPoint(1);
    inject().click(*window, minutes);
    handleEvents();
    headless()->setPointerAssociated(true);
    // Upwards (y grows up in the window): twelve points with Option at 0.1 make one step.
    inject().mouseDown(*window, minutes, ModifierFlag::Option);
    for (int i = 1; i <= 16; ++i)
        inject().dragMouseToScreenPoint(
            window->convertPointToScreen({ minutes.x, minutes.y + i }), ModifierFlag::Option);
    inject().mouseUpAtScreenPoint(window->convertPointToScreen({ minutes.x, minutes.y + 16 }), ModifierFlag::Option);
    handleEvents();
    EXPECT_EQ(text(), "01:03:03;04") << "13 points past the start at 0.1 round to one step";
    const Point screen = window->convertPointToScreen(minutes);
    ASSERT_EQ(headless()->pointerWarps().size(), 1u);
    EXPECT_EQ(headless()->pointerWarps()[0], (Point { screen.x, Screen::mainDisplayBounds().size.height - screen.y }));
    EXPECT_TRUE(headless()->isPointerAssociated()) << "given back at the release";
    EXPECT_EQ(headless()->cursorHideCount(), 0);
    EXPECT_EQ(target->log.back(), "end");
    EXPECT_EQ(std::count(target->log.begin(), target->log.end(), "start"), 1) << "one bracket round the drag";
}

TEST_F(SegmentedScrubberControlTest, KeysStepMoveAndEscape)
{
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
    inject().pressKey(*window, "\x1B");
    handleEvents();
    EXPECT_FALSE(cell()->hasSegmentFocus());
}

TEST_F(SegmentedScrubberControlTest, EveryWheelDeltaStepsOnceAtLeast)
{
    window->makeFirstResponder(scrubber);
    cell()->focusDefaultSegment();
    const std::int64_t tag = cell()->selectedSegmentTag();
    const Point p = segmentPoint(cell()->selectedSegmentIndex());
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
    const Point inside = window->convertPointToScreen(scrubber->convertPointToView({ 100, 12 }, nullptr));
    const Point outside = window->convertPointToScreen({ 120, 150 });
    inject().moveMouseToScreenPoint(outside);
    inject().moveMouseToScreenPoint(inside);
    handleEvents();
    ASSERT_TRUE(scrubber->isOverlayUISetup());
    ASSERT_TRUE(scrubber->overlayWindow());
    EXPECT_EQ(scrubber->overlayWindow()->parentWindow(), window);
    EXPECT_EQ(app->orderedWindows().front(), scrubber->overlayWindow()) << "above the control's window";
    const Rect expected
        = window->convertRectToScreen(scrubber->convertRectToView(insetRect(scrubber->bounds(), 0, -4), nullptr));
    EXPECT_EQ(scrubber->overlayWindow()->frame(), expected);

    // Out of the control: the timer's next tick takes the overlay away.
    inject().moveMouseToScreenPoint(outside);
    handleEvents();
    Clock::current().sleep(0.6);
    handleEvents();
    EXPECT_FALSE(scrubber->isOverlayUISetup());
    EXPECT_FALSE(scrubber->overlayWindow());

    // Back in, then the control leaves its window: the overlay and its timer go with it.
    inject().moveMouseToScreenPoint(inside);
    handleEvents();
    ASSERT_TRUE(scrubber->isOverlayUISetup());
    Ref<Window> overlay = scrubber->overlayWindow();
    scrubber->removeFromSuperview();
    EXPECT_FALSE(scrubber->isOverlayUISetup());
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_FALSE(scrubber->hasMouse()) << "no window, no pointer";
}

TEST_F(SegmentedScrubberControlTest, NoOverlayWhileAnotherApplicationIsActive)
{
    SKIP_UNLESS_HEADLESS();
    inject().moveMouseToScreenPoint(window->convertPointToScreen({ 120, 150 }));
    inject().deactivateApplication();
    handleEvents();
    inject().moveMouseToScreenPoint(window->convertPointToScreen(scrubber->convertPointToView({ 100, 12 }, nullptr)));
    handleEvents();
    EXPECT_FALSE(scrubber->isOverlayUISetup());
    inject().activateApplication();
    handleEvents();
}

TEST_F(SegmentedScrubberControlTest, SeparatorsTabAndBacktabMoveTheSegmentEdit)
{
    window->makeFirstResponder(scrubber);
    cell()->focusDefaultSegment();
    cell()->selectFirstSegment();
    cell()->focusSelectedSegment();
    cell()->enterEditStateInFrame(scrubber->bounds(), true);
    ASSERT_TRUE(cell()->isEditing());
    EXPECT_EQ(cell()->selectedSegmentIndex(), 0);
    Ref<TextView> editor = window->fieldEditor(false, nullptr);
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->string(), "01");
    EXPECT_EQ(editor->selectedRange().length, 2u) << "the whole segment selected";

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
    cell()->setFormatterType(HCSegmentedScrubberCell::DigitFormatterType);
    scrubber->setObjectValue(Value(42.0));
    window->makeFirstResponder(scrubber);
    cell()->focusDefaultSegment();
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
    for (double size : { 23.5, 24.0 }) {
        cell()->setFont(Font::monospacedDigitSystemFontOfSize(size, FontWeight::Regular));
        scrubber->setObjectValue(Value(timecode(1, 2, 3, 4)));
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
    auto entered = [&] {
        Event::Fields fields;
        fields.type = EventType::MouseEntered;
        fields.windowNumber = window->windowNumber();
        fields.trackingArea = scrubber->mainTrackingArea();
        return Event::create(std::move(fields));
    };
    Ref<Window> modal = makeWindow(makeRect(700, 100, 100, 100));
    bool setUpDuringModal = true;
    Ref<Timer> during = Timer::create(0, Repeats::No, [&](Timer&) {
        scrubber->mouseEntered(entered());
        setUpDuringModal = scrubber->isOverlayUISetup();
        app->stopModal();
    });
    RunLoop::main().addTimer(during, { ModalPanelRunLoopMode });
    app->runModalForWindow(modal);
    modal->orderOut(nullptr);
    EXPECT_FALSE(setUpDuringModal);
    scrubber->mouseEntered(entered());
    EXPECT_TRUE(scrubber->isOverlayUISetup()) << "without the modal window it comes";
    scrubber->removeFromSuperview();
}

TEST_F(SegmentedScrubberControlTest, PropertiesAreTheCells)
{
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
    window->resetCursorRects();
    EXPECT_EQ(window->cursorAtPoint(p), Cursor::IBeamCursor());
}
