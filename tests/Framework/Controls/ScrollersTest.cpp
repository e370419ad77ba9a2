// The framework's scrollers, scroll view and zoom scroller: overlay knob offsets, the painted
// corner, the overlay set-up, and the zoom knob's geometry, proportions and drags.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCScrollView.h"
#include "Framework/Controls/HCScroller.h"
#include "Framework/Controls/HCZoomScroller.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace plat;

namespace {

// A host's scroller subclass.
class HostScroller : public HCScroller {
    // Adds no behaviour. What matters is its own class object, which differs from that of
    // HCScroller.
    PLAT_OBJECT(HostScroller, HCScroller)
public:
    static Ref<HostScroller> create(const Rect& frame) { return makeControl<HostScroller>(frame); }

protected:
    explicit HostScroller(const Rect& frame)
        : HCScroller(frame)
    {
    }
};
PLAT_DEFINE_CLASS(HostScroller)

// The target of a zoom scroller: records, in order, the start and end calls, the actions with the
// scroller's proportion and value at the time, and double actions.
class ZoomTarget : public Object, public HCZoomScrollerTarget {
    PLAT_OBJECT(ZoomTarget, Object)
public:
    static Ref<ZoomTarget> create()
    {
        // The selectors and actions belong to the class, not to one target, so they are registered
        // once, when the first target is created.
        staticClass().initializeOnce([] {
            staticClass().addSelector(Selector("startZoomScrollerAction:withPart:"));
            staticClass().addSelector(Selector("endZoomScrollerAction:withPart:"));
            // The receiver can be cast without a check because the handler is registered on this
            // class. The sender must be an HCZoomScroller, since the cast result is used without a
            // null test.
            staticClass().addAction(Selector("zoomed:"), [](Object& receiver, const Ref<Object>& sender) {
                auto& target = static_cast<ZoomTarget&>(receiver);
                auto scroller = objectCast<HCZoomScroller>(sender);
                target.calls.push_back("action");
                target.proportions.push_back(scroller->knobProportion());
                target.values.push_back(scroller->doubleValue());
                return Ref<Object>();
            });
            staticClass().addAction(Selector("doubleClicked:"), [](Object& receiver, const Ref<Object>&) {
                static_cast<ZoomTarget&>(receiver).calls.push_back("double");
                return Ref<Object>();
            });
        });
        return makeObject<ZoomTarget>();
    }
    void startZoomScrollerAction(HCZoomScroller&, ScrollerPart part) override
    {
        // The part goes in as its number: a drag of the leading handle records "start 7", one of
        // the knob's middle "start 2".
        calls.push_back("start " + std::to_string(part));
    }
    void endZoomScrollerAction(HCZoomScroller&, ScrollerPart part) override
    {
        calls.push_back("end " + std::to_string(part));
    }
    std::vector<std::string> calls;
    // Grows together with values, one entry for each "action" in calls. Clearing calls leaves both
    // as they are.
    std::vector<double> proportions;
    std::vector<double> values;

protected:
    ZoomTarget() = default;
};
PLAT_DEFINE_CLASS(ZoomTarget)

class ScrollersTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Comes after the base set-up, and TearDown runs the other way round: the window is
        // ordered out and released before the base fixture goes.
        window = makeWindow(makeRect(100, 100, 500, 300));
        window->makeKeyAndOrderFront(nullptr);
    }
    void TearDown() override
    {
        window->orderOut(nullptr);
        window = nullptr;
        ControlsTest::TearDown();
    }
    // Returns the view with its own type, so that a test can create, place and keep it in one
    // expression.
    template <class T> Ref<T> place(Ref<T> view)
    {
        window->contentView()->addSubview(view);
        return view;
    }
    // Presses at a point of the view, drags by the offsets in turn and releases at the last one,
    // each event with the modifiers.
    void pressAndDrag(const View& view, Point from, const std::vector<Point>& by, ModifierFlags modifiers = 0)
    {
        const Point start = view.convertPointToView(from, nullptr);
        inject().mouseDown(*window, start, modifiers);
        Point last = start;
        // Offsets count from the press, not from the step before: { 1, 0 }, { 2, 0 }, { 3, 0 } is
        // a drag in one-point steps.
        for (Point step : by) {
            // View coordinates are flipped, window ones are not.
            last = { start.x + step.x, start.y - step.y };
            m_server->injectEvent(Event::mouseEvent(EventType::LeftMouseDragged, last, modifiers,
                Clock::current().monotonic(), window->windowNumber(), 0, 1, 1.0f));
        }
        inject().mouseUp(*window, last, modifiers);
        // Events are handled only after the release has been injected, so the tracking that the
        // press starts finds the rest of the gesture waiting.
        handleEvents();
    }

    // Proportion and value are set before the target, so setting them up leaves nothing in its
    // records. Each call makes a new target, so a test that loops over rows starts each row with
    // empty lists.
    Ref<HCZoomScroller> zoomScroller(double proportion, double value)
    {
        Ref<HCZoomScroller> scroller = HCZoomScroller::create(makeRect(0, 0, 400, 15));
        scroller->setKnobProportion(proportion);
        scroller->setDoubleValue(value);
        target = ZoomTarget::create();
        scroller->setTarget(target);
        scroller->setAction(Selector("zoomed:"));
        return place(scroller);
    }
    // The knob's length in the zoom drag's terms, from the proportion it set (no minimum).
    static double zoomLength(double proportion) { return 48 + proportion * (399 - 48); }

    Ref<Window> window;
    Ref<ZoomTarget> target;
};

TEST_F(ScrollersTest, AScrollerIsHorizontalOnlyWhenWiderThanHigh)
{
    // A square counts as vertical, because the width must exceed the height.
    EXPECT_FALSE(isHorizontal(*HCScroller::create(makeRect(0, 0, 15, 15))));
    EXPECT_FALSE(isHorizontal(*HCScroller::create(makeRect(0, 0, 15, 100))));
    EXPECT_TRUE(isHorizontal(*HCScroller::create(makeRect(0, 0, 100, 15))));
}

TEST_F(ScrollersTest, OnlyTheFrameworkScrollerItselfIsOverlayCompatible)
{
    // The answer depends on the exact class: deriving from HCScroller is not enough, be it the
    // framework's own zoom scroller or a host's subclass.
    EXPECT_TRUE(HCScroller::isCompatibleWithOverlayScrollers(HCScroller::staticClass()));
    EXPECT_FALSE(HCScroller::isCompatibleWithOverlayScrollers(HCZoomScroller::staticClass()));
    EXPECT_FALSE(HCScroller::isCompatibleWithOverlayScrollers(HostScroller::staticClass()));
}

TEST_F(ScrollersTest, OverlayKnobsMoveTowardsTheContentByStyleAndScale)
{
    SKIP_UNLESS_HEADLESS();
    // The fixture's window at x 100 lies on the first screen, at scale 1. The window made next
    // starts at x 1100 and so lies on the second, at scale 2.
    headless()->setScreens({ { makeRect(0, 0, 1000, 800), makeRect(0, 0, 1000, 780), 1, "plain" },
        { makeRect(1000, 0, 800, 600), makeRect(1000, 0, 800, 600), 2, "fine" } });
    Ref<Window> fine = makeWindow(makeRect(1100, 100, 200, 200));
    struct Row {
        const char* name;
        bool overlay;
        ScrollerStyle style;
        double width; // of the scroller: the overlay knob is 6 narrower, the legacy one 4
        bool onFineScreen;
        // The knob's expected x offset from the platform's knob; negative is to the left, towards
        // the content.
        double moved;
    };
    // With the overlay style a 14-point scroller has an 8-point knob, which moves by 1 at scale 1
    // and by 1.5 at scale 2, while the 12-point knob of an 18-point scroller stays put. With the
    // legacy style the move is 1 at either scale.
    const Row rows[] = {
        { "not an overlay scroller", false, ScrollerStyle::Overlay, 14, true, 0 },
        { "legacy style", true, ScrollerStyle::Legacy, 15, false, -1 },
        { "legacy style on a fine screen", true, ScrollerStyle::Legacy, 15, true, -1 },
        { "an 8-point knob at scale 1", true, ScrollerStyle::Overlay, 14, false, -1 },
        { "an 8-point knob at scale 2", true, ScrollerStyle::Overlay, 14, true, -1.5 },
        { "a 12-point knob", true, ScrollerStyle::Overlay, 18, true, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The scroller is put in a window before it is measured, because the offset depends on the
        // scale of the window's screen.
        Ref<HCScroller> scroller = HCScroller::create(makeRect(0, 0, row.width, 150));
        (row.onFineScreen ? fine : window)->contentView()->addSubview(scroller);
        scroller->setIsOverlayScroller(row.overlay);
        scroller->setScrollerStyle(row.style);
        scroller->setKnobProportion(0.5);
        // The qualified call passes by the override and gives the platform's own rectangle, the
        // baseline for the offset.
        const Rect platformKnob = scroller->Scroller::rectForPart(ScrollerParts::Knob);
        EXPECT_EQ(platformKnob.size.width, row.width - (row.style == ScrollerStyle::Overlay ? 6 : 4));
        EXPECT_EQ(scroller->rectForPart(ScrollerParts::Knob).origin.x - platformKnob.origin.x, row.moved);
        // Only the knob moves; the slot stays where the platform has it.
        EXPECT_EQ(
            scroller->rectForPart(ScrollerParts::KnobSlot), scroller->Scroller::rectForPart(ScrollerParts::KnobSlot));
        scroller->removeFromSuperview();
    }
}

TEST_F(ScrollersTest, TheCornerIsPaintedInTheProfessionalLookOnly)
{
    struct Row {
        const char* name;
        std::string identifier;
        std::uint64_t border;
        bool colours;
    };
    const Row rows[] = {
        { "professional", "org.example.Editor", 1, true },
        { "consumer", std::string(hccore::consumerHostBundleIdentifier()), 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The look follows from the host's bundle identifier. The new host comes first, then the
        // reset of the shared state, then the view, so that nothing from the previous row decides
        // its corner.
        useHost(hostInfo(row.identifier));
        hccore::resetStateForTesting();
        Ref<HCScrollView> view = HCScrollView::create(makeRect(0, 0, 200, 150));
        // The consumer host gets a border of 0 and null colours, which is why the colour values
        // are compared only in the professional row.
        EXPECT_EQ(view->cornerBorderWidth(), row.border);
        EXPECT_EQ(view->cornerBackgroundColor() != nullptr, row.colours);
        EXPECT_EQ(view->cornerBorderColor() != nullptr, row.colours);
        if (row.colours) {
            EXPECT_TRUE(view->cornerBackgroundColor()->isEqual(*Color::sRGB(0.11, 0.11, 0.11, 1)));
            EXPECT_TRUE(view->cornerBorderColor()->isEqual(*Color::sRGB(0.08, 0.08, 0.08, 1)));
        }
    }
}

TEST_F(ScrollersTest, TheCornerShowsBorderAndFillOnlyWhileBothScrollersShow)
{
    // The white background makes a pixel outside a painted corner clearly different from the dark
    // fill and border.
    auto make = [&](bool horizontal) {
        Ref<HCScrollView> view = HCScrollView::create(makeRect(0, 0, 200, 150));
        view->setHasVerticalScroller(true);
        view->setHasHorizontalScroller(horizontal);
        view->setDocumentView(View::create(makeRect(0, 0, 600, 600)));
        view->setBackgroundColor(Color::sRGB(1, 1, 1));
        return place(view);
    };
    Ref<HCScrollView> view = make(true);
    // Scrollers 15 points thick leave the corner at 200 - 15 = 185 and 150 - 15 = 135.
    ASSERT_EQ(view->scrollerCornerRect(), makeRect(185, 135, 15, 15));
    // The pixel of a point of the scroll view, rows counted from the window's top.
    auto pixel = [&](const View& in, double x, double y) {
        // Draws again before each reading, so a change such as hiding a scroller shows in the
        // pixels.
        window->display();
        // The half point aims at the middle of the pixel: x 192 becomes 192.5, which the cast
        // below cuts to 192, instead of lying on an edge. Subtracting from the window's height
        // turns the upward y into a row counted from the top.
        const Point base = in.convertPointToView({ x + 0.5, y + 0.5 }, nullptr);
        return window->backingStore()->pixelAt(
            static_cast<std::size_t>(base.x), static_cast<std::size_t>(window->frame().size.height - base.y));
    };
    // Alpha comes first. The fill is 0.11 × 255 = 28.05, stored as 28; the border below is 0.08 ×
    // 255 = 20.4, stored as 20.
    const std::array<std::uint8_t, 4> fillPixel { 255, 28, 28, 28 };
    const std::array<std::uint8_t, 4> borderPixel { 255, 20, 20, 20 };
    EXPECT_EQ(pixel(*view, 192, 142), fillPixel) << "the middle";
    // The border is 1 point wide, so the square is the single pixel at 185, 135, and the strips
    // are row 149 and column 199.
    EXPECT_EQ(pixel(*view, 185, 135), borderPixel) << "the b × b square at the minimum corner";
    EXPECT_EQ(pixel(*view, 190, 149), borderPixel) << "the strip along the maximum y";
    EXPECT_EQ(pixel(*view, 199, 140), borderPixel) << "the strip along the maximum x";
    EXPECT_EQ(pixel(*view, 190, 135), fillPixel) << "no strip along the minimum y";

    view->horizontalScroller()->setHidden(true);
    EXPECT_NE(pixel(*view, 192, 142), fillPixel) << "a hidden scroller: no corner";
    // The next view takes the same place in the window, so this one has to go first.
    view->removeFromSuperview();

    Ref<HCScrollView> vertical = make(false);
    EXPECT_NE(pixel(*vertical, 192, 142), fillPixel) << "only a vertical scroller: no corner";
    EXPECT_NE(pixel(*vertical, 192, 149), borderPixel);
}

TEST_F(ScrollersTest, OverlaySetUpHappensOnceAndKeepsTheOverlayStyle)
{
    Ref<HCScrollView> view = HCScrollView::create(makeRect(0, 0, 200, 150));
    view->setHasVerticalScroller(true);
    view->setHasHorizontalScroller(true);
    view->setDocumentView(View::create(makeRect(0, 0, 600, 600)));
    place(view);
    // Taken before the set-up, to compare with the frame the small scrollers get.
    const Rect verticalFrame = view->verticalScroller()->frame();
    view->setupWithOverlayScrollers();
    // After the set-up both scrollers must be HCScroller objects; a failed cast gives null, which
    // the assertion stops before they are used.
    Ref<HCScroller> vertical = objectCast<HCScroller>(view->verticalScroller());
    Ref<HCScroller> horizontal = objectCast<HCScroller>(view->horizontalScroller());
    ASSERT_TRUE(vertical && horizontal);
    EXPECT_TRUE(view->isOverlayScrollView());
    EXPECT_TRUE(vertical->isOverlayScroller());
    EXPECT_EQ(vertical->controlSize(), ControlSize::Small);
    EXPECT_FALSE(view->drawsBackground());
    EXPECT_EQ(view->scrollerStyle(), ScrollerStyle::Overlay);
    EXPECT_EQ(vertical->scrollerStyle(), ScrollerStyle::Overlay);
    EXPECT_NE(vertical->frame(), verticalFrame) << "laid out again for the small overlay scrollers";
    view->setupWithOverlayScrollers();
    // Compares the objects themselves, not their settings.
    EXPECT_EQ(view->verticalScroller(), vertical) << "the second call replaces nothing";
    EXPECT_EQ(view->horizontalScroller(), horizontal);

    // The scroll view goes on reporting the overlay style, but its scrollers do take the legacy
    // one. Their knob offset then follows the legacy rule, 1 point towards the content.
    view->setScrollerStyle(ScrollerStyle::Legacy);
    EXPECT_EQ(view->scrollerStyle(), ScrollerStyle::Overlay);
    EXPECT_EQ(vertical->scrollerStyle(), ScrollerStyle::Legacy);
    EXPECT_EQ(vertical->rectForPart(ScrollerParts::Knob).origin.x,
        vertical->Scroller::rectForPart(ScrollerParts::Knob).origin.x - 1.0);
}

TEST_F(ScrollersTest, AScrollerFrameChangeRedisplaysTheWholeScrollView)
{
    Ref<HCScrollView> view = HCScrollView::create(makeRect(0, 0, 200, 150));
    view->setHasVerticalScroller(true);
    view->setDocumentView(View::create(makeRect(0, 0, 185, 600)));
    place(view);
    // Drawing clears the dirty area left by the set-up, so what is dirty afterwards comes from the
    // frame change alone.
    window->display();
    EXPECT_FALSE(view->needsDisplay());
    view->verticalScroller()->setFrameSize({ 15, 140 });
    // The whole bounds, not just the strip the scroller covers.
    EXPECT_EQ(view->dirtyRect(), view->bounds());
}

TEST_F(ScrollersTest, ZoomKnobLengthsFollowTheProportionAndTheMinimum)
{
    // With no minimum set, the length is 48 + rint(proportion × 351), so the proportions 0 and 1
    // give 48 and the full 399 of the track, which starts at x 1.
    Ref<HCZoomScroller> scroller = zoomScroller(0, 0);
    EXPECT_EQ(scroller->_drawingRectForPart(ScrollerParts::Knob), makeRect(1, 0, 48, 15)) << "exactly 48 points";
    scroller->setKnobProportion(1);
    EXPECT_EQ(scroller->_drawingRectForPart(ScrollerParts::Knob), makeRect(1, 0, 399, 15)) << "the whole track";
    scroller->setKnobProportion(0.5);
    scroller->setDoubleValue(1);
    // At value 1 the knob uses up all the room left: 399 - 224 = 175, added to the track's start
    // at 1.
    EXPECT_EQ(scroller->_drawingRectForPart(ScrollerParts::Knob), makeRect(1 + 175, 0, 224, 15))
        << "48 + rint(175.5) = 224 long (ties to even), at the end";

    scroller->setMinimumKnobProportion(0.25f);
    // Once a minimum is set, the stored proportion itself is raised, here from 0.1 to 0.25. The
    // value is still 1, so the 99-point knob ends at x 400 and starts at 301.
    scroller->setKnobProportion(0.1);
    EXPECT_DOUBLE_EQ(scroller->knobProportion(), 0.25) << "a quarter of 400 points";
    EXPECT_EQ(scroller->_drawingRectForPart(ScrollerParts::Knob), makeRect(301, 2, 99, 11))
        << "rint(0.25 × 400) long less 1, as high as the platform's knob, centred";
    scroller->setFrameSize({ 150, 15 });
    // Sets the value to 0.5 and the proportion to 0.1, which passes through the same adjustment.
    // On 150 points the 48-point minimum is 0.32, more than the 0.25 set above; on 400 points it
    // was just 0.12.
    scroller->setFloatValue(0.5f, 0.1);
    EXPECT_DOUBLE_EQ(scroller->knobProportion(), 48.0 / 150) << "the 48-point minimum wins";
    // 0.6 of 150 points is 90, above both limits, so it is kept.
    scroller->setKnobProportion(0.6);
    EXPECT_DOUBLE_EQ(scroller->knobProportion(), 0.6) << "long enough already";
}

TEST_F(ScrollersTest, ZoomSettersLimitTheirValues)
{
    Ref<HCZoomScroller> scroller = zoomScroller(0, 0);
    struct Row {
        const char* name;
        double given;
        // Kept as a float while the playhead is a double, so that 0.4 can be compared exactly in
        // the type each getter returns.
        float minimum;
        double playhead;
    };
    const Row rows[] = {
        { "above 1", 1.5, 1.0f, 1.0 },
        { "below 0", -1, 0.0f, 0.0 },
        { "NaN", std::nan(""), 0.0f, 0.0 },
        { "inside", 0.4, 0.4f, 0.4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        scroller->setMinimumKnobProportion(static_cast<float>(row.given));
        EXPECT_EQ(scroller->minimumKnobProportion(), row.minimum);
        scroller->setPlayHeadProportion(row.given);
        EXPECT_EQ(scroller->playHeadProportion(), row.playhead);
    }
    scroller->setPlayHeadProportion(2.0);
    EXPECT_EQ(scroller->playHeadProportion(), 1.0);
}

TEST_F(ScrollersTest, TheProportionAdjustmentWaitsForASlotAndTakesNaNAsZero)
{
    // Before the first layout the scroller has no size: nothing to divide by.
    Ref<HCZoomScroller> scroller = HCZoomScroller::create(Rect {});
    scroller->setMinimumKnobProportion(0.25f);
    // The minimum of 0.25 is not applied yet: with no width the given 0.1 comes back unchanged.
    // NaN is turned into 0 even then.
    EXPECT_EQ(scroller->_adjustZoomKnobProportion(0.1), 0.1);
    scroller->setKnobProportion(0.1);
    EXPECT_DOUBLE_EQ(scroller->knobProportion(), 0.1);
    EXPECT_EQ(scroller->_adjustZoomKnobProportion(std::nan("")), 0.0);
    // With 400 points the adjustment has a slot to work with. The set minimum of 0.25 exceeds 48 /
    // 400 = 0.12 and decides the result.
    scroller->setFrameSize({ 400, 15 });
    EXPECT_EQ(scroller->_adjustZoomKnobProportion(std::nan("")), 0.25) << "NaN is 0, then the minimum";
    scroller->setKnobProportion(std::nan(""));
    EXPECT_DOUBLE_EQ(scroller->knobProportion(), 0.25);
}

TEST_F(ScrollersTest, ThePlayheadMarkerSitsOnTheTrackInsideTheHandles)
{
    Ref<HCZoomScroller> scroller = zoomScroller(0.5, 0);
    // The slot from x 1, 399 wide, inset by 18 on each side, then moved 4 left: x 15, 363 wide.
    EXPECT_EQ(scroller->rectForPlayhead(), makeRect(15, 1, 9, 13));
    // Clears the dirty area first; otherwise it would still hold more than the two marker
    // positions compared below.
    window->display();
    scroller->setPlayHeadProportion(0.5);
    // Half of the 363 points is 181.5; the marker is expected on the whole point x 196.
    EXPECT_EQ(scroller->rectForPlayhead(), makeRect(15 + 181, 1, 9, 13));
    EXPECT_TRUE(scroller->needsDisplay());
    const Rect dirty = scroller->dirtyRect();
    EXPECT_EQ(dirty, unionRect(makeRect(15, 1, 9, 13), makeRect(196, 1, 9, 13))) << "the old and the new marker";
}

TEST_F(ScrollersTest, ZoomHandlesAreFoundInTheKnob)
{
    Ref<HCZoomScroller> scroller = zoomScroller(0.5, 0.5);
    // The platform's knob spans x 101 to 299 here, and each handle takes 19 points at one of its
    // ends.
    const Rect knob = scroller->rectForPart(ScrollerParts::Knob);
    EXPECT_EQ(scroller->rectForPart(HCZoomScroller::LeadingZoomHandle),
        makeRect(minX(knob), minY(knob), 19, knob.size.height));
    EXPECT_EQ(scroller->rectForPart(HCZoomScroller::TrailingZoomHandle),
        makeRect(maxX(knob) - 19, minY(knob), 19, knob.size.height));
    // testPart takes window coordinates, so the points are converted; y 7 is about the middle of
    // the 15-point height.
    auto at = [&](double x) { return scroller->convertPointToView({ x, 7 }, nullptr); };
    EXPECT_EQ(scroller->testPart(at(minX(knob) + 3)), HCZoomScroller::LeadingZoomHandle);
    EXPECT_EQ(scroller->testPart(at(maxX(knob) - 3)), HCZoomScroller::TrailingZoomHandle);
    EXPECT_EQ(scroller->testPart(at(midX(knob))), ScrollerParts::Knob);
    // 20 points before the knob is still on the track, where a hit means paging, not zooming.
    EXPECT_EQ(scroller->testPart(at(minX(knob) - 20)), ScrollerParts::DecrementPage);
}

TEST_F(ScrollersTest, DraggingTheLeadingHandleMovesTheStartAndStopsAtTheLimits)
{
    // The platform's knob: 198 long from x 101 (track 396 from x 2); the zoom track is x 1 to 400.
    struct Row {
        const char* name;
        double by;
        double length;
        double start;
    };
    // The knob's end stays at 299 in all rows. Dragging by 40 gives 299 - 141 = 158; by 400 the
    // length stops at 48, with the start at 299 - 48 = 251; by -400 the start stops at 1, which
    // leaves 298.
    const Row rows[] = {
        { "right shortens from the start", 40, 158, 141 },
        { "never below 48 points", 400, 48, 251 },
        { "left stops the start at the track start", -400, 298, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<HCZoomScroller> scroller = zoomScroller(0.5, 0.5);
        // The press at x 105 is inside the leading handle, which spans 101 to 120.
        pressAndDrag(*scroller, { 105, 7 }, { { row.by, 0 } });
        ASSERT_FALSE(target->proportions.empty());
        // Press, drag and release each send an action, so the last entry holds the final state.
        const double length = zoomLength(target->proportions.back());
        EXPECT_NEAR(length, row.length, 1e-9);
        // The value is the distance from the track's start divided by the room the knob leaves: in
        // the first row 140 / (399 - 158).
        EXPECT_NEAR(target->values.back(), (row.start - 1) / (399 - row.length), 1e-9);
        // Each row places its scroller on the same spot, so the old one must not stay there to
        // catch the next press.
        scroller->removeFromSuperview();
    }
}

TEST_F(ScrollersTest, ShiftMovesBothEndsAndOptionSlowsTheDrag)
{
    struct Row {
        const char* name;
        ScrollerPart handle;
        double value;
        std::vector<Point> by;
        ModifierFlags modifiers;
        double length;
        double start;
    };
    // With Shift a move of 10 adds 10 at each end: 198 + 20 = 218, from 91. In the second row the
    // knob spans 2 to 200; the end goes to 350 and the start stops at 1, so the length is 349.
    // Option halves each step and rounds it: 6 gives 3, but 1 gives 0.5 and so nothing. The last
    // row shows that the rounding is per step, since 4 points taken together would have moved it
    // by 2.
    const Row rows[] = {
        { "shift widens by twice the move", HCZoomScroller::TrailingZoomHandle, 0.5, { { 10, 0 } }, ModifierFlag::Shift,
            218, 91 },
        { "shift stops at both ends", HCZoomScroller::TrailingZoomHandle, 0, { { 150, 0 } }, ModifierFlag::Shift, 349,
            1 },
        { "option: one point moves nothing", HCZoomScroller::TrailingZoomHandle, 0.5, { { 1, 0 } },
            ModifierFlag::Option, 198, 101 },
        { "option: six points move three", HCZoomScroller::TrailingZoomHandle, 0.5, { { 6, 0 } }, ModifierFlag::Option,
            201, 101 },
        { "option: one-point steps each round to nothing", HCZoomScroller::LeadingZoomHandle, 0.5,
            { { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 } }, ModifierFlag::Option, 198, 101 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<HCZoomScroller> scroller = zoomScroller(0.5, row.value);
        // Asked for in each row, because the handle's place depends on the row's value.
        const Rect handle = scroller->rectForPart(row.handle);
        pressAndDrag(*scroller, { midX(handle), 7 }, row.by, row.modifiers);
        ASSERT_FALSE(target->proportions.empty());
        const double length = zoomLength(target->proportions.back());
        EXPECT_NEAR(length, row.length, 1e-9);
        const double room = 399 - length;
        // Turns the value back into a position: room is what the knob leaves free, and the track
        // starts at 1.
        EXPECT_NEAR(target->values.back() * room + 1, row.start, 1e-9);
        scroller->removeFromSuperview();
    }
}

TEST_F(ScrollersTest, AClickOnAHandleTellsTheTargetAroundTheDrag)
{
    Ref<HCZoomScroller> scroller = zoomScroller(0.5, 0.5);
    // Set in addition to the action, so that the records can tell a double click from a drag.
    scroller->setDoubleAction(Selector("doubleClicked:"));
    const Rect handle = scroller->rectForPart(HCZoomScroller::LeadingZoomHandle);
    const Point press = scroller->convertPointToView({ midX(handle), 7 }, nullptr);
    inject().mouseDown(*window, press);
    // The key goes in between press and drag, where it reaches the scroller's tracking; an extra
    // "action" would show that it was taken for a move.
    inject().keyDown(*window, "a");
    m_server->injectEvent(Event::mouseEvent(EventType::LeftMouseDragged, { press.x + 5, press.y }, 0,
        Clock::current().monotonic(), window->windowNumber(), 0, 1, 1.0f));
    inject().mouseUp(*window, { press.x + 5, press.y });
    handleEvents();
    EXPECT_EQ(target->calls, (std::vector<std::string> { "start 7", "action", "action", "action", "end 7" }))
        << "the press, the drag and the release each set the knob; the key between is ignored";
    EXPECT_EQ(scroller->hitPart(), ScrollerParts::NoPart) << "the zoom part is cleared afterwards";

    // Emptied before each further part, so that its records stand alone.
    target->calls.clear();
    // The last argument is the click count. No "start", "action" or "end" may join the single
    // "double".
    inject().mouseDown(*window, press, 0, 2);
    inject().mouseUp(*window, press, 0, 2);
    handleEvents();
    EXPECT_EQ(target->calls, (std::vector<std::string> { "double" })) << "a double click starts no tracking";

    target->calls.clear();
    // With tracking off even a single click on the handle must leave the target without a call.
    scroller->setTrackingEnabled(false);
    inject().click(*window, press);
    handleEvents();
    EXPECT_TRUE(target->calls.empty());
}

TEST_F(ScrollersTest, AClickOnTheKnobMiddleScrollsInsteadOfZooming)
{
    Ref<HCZoomScroller> scroller = zoomScroller(0.5, 0.5);
    const double proportion = scroller->knobProportion();
    // x 200 is the middle of the knob, which spans 101 to 299, well away from both handles.
    pressAndDrag(*scroller, { 200, 7 }, { { 30, 0 } });
    // The first and last calls are compared, which leaves open how many actions come between.
    EXPECT_EQ(target->calls.front(), "start 2");
    EXPECT_EQ(target->calls.back(), "end 2");
    EXPECT_EQ(scroller->knobProportion(), proportion);
    // The platform's track is 396 long and the knob 198, which leaves 198 points of travel; 30
    // points therefore add 30 / 198 to the value.
    EXPECT_NEAR(scroller->doubleValue(), 0.5 + 30.0 / 198, 1e-9);
}

} // namespace
