// Sliders: knob geometry along the bar and on the dial, tick marks and their values, and the knob
// loop with the tracking steps in order.
#include "Platform/UI/Slider.h"
#include "ControlTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include <string>
#include <vector>

using namespace plat;

namespace test {

// A slider cell that records its tracking steps.
class StepRecordingSliderCell : public SliderCell {
    PLAT_OBJECT(StepRecordingSliderCell, SliderCell)
public:
    static Ref<StepRecordingSliderCell> create()
    {
        // The cell is set up in two steps: initSliderCell has to run on the new object before the
        // cell is handed to a slider. The constructor is protected, so tests get their cell from
        // here.
        auto cell = makeObject<StepRecordingSliderCell>();
        cell->initSliderCell();
        return cell;
    }
    // Each override records its step before it calls the base class. Steps that the base call sets
    // off in turn therefore land later in the list, and the list reads in the order the calls
    // began.
    bool startTrackingAt(Point startPoint, View* controlView) override
    {
        steps.push_back("start");
        return SliderCell::startTrackingAt(startPoint, controlView);
    }
    bool continueTracking(Point lastPoint, Point currentPoint, View* controlView) override
    {
        steps.push_back("continue");
        return SliderCell::continueTracking(lastPoint, currentPoint, controlView);
    }
    void stopTracking(Point lastPoint, Point stopPoint, View* controlView, bool mouseIsUp) override
    {
        // The release is told apart from tracking that ends with the button still down, so a test
        // can see which of the two the knob loop reported.
        steps.push_back(mouseIsUp ? "stop up" : "stop");
        SliderCell::stopTracking(lastPoint, stopPoint, controlView, mouseIsUp);
    }
    bool _sendActionFrom(const Ref<Object>& sender) override
    {
        steps.push_back("action");
        return SliderCell::_sendActionFrom(sender);
    }
    std::vector<std::string> steps;

protected:
    StepRecordingSliderCell() = default;
};
PLAT_DEFINE_CLASS(StepRecordingSliderCell)

namespace {

    class SliderTest : public ControlTest {
    protected:
        // With the default range of 0 to 100 and a frame 120 wide, one unit of value is one point
        // of knob travel, which keeps the expected numbers easy to check by hand.
        Ref<Slider> slider(const Rect& frame, double min = 0, double max = 100)
        {
            Ref<Slider> s = Slider::create(frame);
            s->setMinValue(min);
            s->setMaxValue(max);
            s->setTarget(recorder);
            s->setAction(ActionRecorder::action());
            return place(s);
        }
    };

    TEST_F(SliderTest, TheKnobTravelsTheBarLessItsThickness)
    {
        Ref<Slider> s = slider(makeRect(10, 10, 120, 21));
        Ref<SliderCell> cell = s->sliderCell();
        ASSERT_TRUE(cell);
        // Every horizontal position below follows from this 20: the travel is 120 - 20 = 100
        // points, and the knob sits (21 - 20) / 2 = 0.5 from the top.
        EXPECT_EQ(cell->knobThickness(), 20);
        struct Row {
            const char* name;
            double value;
            Rect knob;
        };
        // NaN needs its own row because it compares false with both ends of the range, so a clamp
        // built on plain comparisons could let it through into the geometry.
        const Row rows[] = {
            { "minimum", 0, makeRect(0, 0.5, 20, 20) },
            { "middle", 50, makeRect(50, 0.5, 20, 20) },
            { "maximum", 100, makeRect(100, 0.5, 20, 20) },
            { "beyond the maximum is the maximum", 250, makeRect(100, 0.5, 20, 20) },
            { "NaN is the minimum", std::nan(""), makeRect(0, 0.5, 20, 20) },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            s->setDoubleValue(row.value);
            EXPECT_EQ(cell->knobRectFlipped(true), row.knob);
        }
        // The bar starts and ends half a knob inside the bounds, at x 10 and 110, which are the
        // knob's middle at the minimum and maximum. Its 4 points of height are centred: (21 - 4) /
        // 2 = 8.5.
        EXPECT_EQ(cell->barRectForFrame(s->bounds()), makeRect(10, 8.5, 100, 4));
        s->setDoubleValue(25);
        EXPECT_EQ(cell->knobRectFlipped(false).origin.y, 21 - 0.5 - 20) << "mirrored for an unflipped drawing";
    }

    TEST_F(SliderTest, AVerticalSliderHasItsMinimumAtTheBottom)
    {
        Ref<Slider> s = slider(makeRect(10, 10, 21, 120));
        // Nothing sets the orientation; it comes from the frame being taller than it is wide.
        EXPECT_TRUE(s->isVertical());
        s->setDoubleValue(0);
        // In flipped coordinates y grows downwards, so the minimum has the largest y: 120 - 20 =
        // 100.
        EXPECT_EQ(s->sliderCell()->knobRectFlipped(true), makeRect(0.5, 100, 20, 20));
        s->setDoubleValue(100);
        EXPECT_EQ(s->sliderCell()->knobRectFlipped(true), makeRect(0.5, 0, 20, 20));
    }

    TEST_F(SliderTest, TickMarksSpreadEvenlyAndCanHoldTheValue)
    {
        Ref<Slider> s = slider(makeRect(10, 10, 120, 30));
        s->setNumberOfTickMarks(5);
        EXPECT_EQ(s->tickMarkValueAtIndex(0), 0);
        EXPECT_EQ(s->tickMarkValueAtIndex(3), 75);
        EXPECT_EQ(s->tickMarkValueAtIndex(5), 0) << "outside the marks: the minimum";
        // Marks are centred on the knob's middle for their value: mark i is at x 10 + 25 * i, less
        // half its 1-point width. The knob ends at y 20, and the marks begin one point below it.
        EXPECT_EQ(s->rectOfTickMarkAtIndex(0), makeRect(9.5, 21, 1, 4))
            << "below the knob, whose line is 10 under the top";
        EXPECT_EQ(s->rectOfTickMarkAtIndex(4), makeRect(109.5, 21, 1, 4));
        EXPECT_EQ(s->rectOfTickMarkAtIndex(-1), Rect {});
        // Mark 2 stands at x 60, so 62 is near enough to hit it, even though y 5 lies well above
        // the mark itself. In the next check, 45 is 10 points from the mark at 35 and 15 from the
        // one at 60.
        EXPECT_EQ(s->indexOfTickMarkAtPoint({ 62, 5 }), 2u);
        EXPECT_EQ(s->indexOfTickMarkAtPoint({ 45, 5 }), NotFound) << "between the marks";
        // The marks are 25 apart, so the choice flips at 62.5: 60 is nearer to 50, while 63 is 12
        // from 75 and 13 from 50.
        EXPECT_EQ(s->closestTickMarkValueToValue(60), 50);
        EXPECT_EQ(s->closestTickMarkValueToValue(63), 75);
        s->setDoubleValue(63);
        EXPECT_EQ(s->doubleValue(), 63) << "free until held to the marks";
        // Turning this on is enough to move a value already set; no new setDoubleValue is needed.
        s->setAllowsTickMarkValuesOnly(true);
        EXPECT_EQ(s->doubleValue(), 75);
        s->setTickMarkPosition(TickMarkPosition::Above);
        EXPECT_EQ(s->rectOfTickMarkAtIndex(0), makeRect(9.5, 5, 1, 4)) << "above a knob 10 over the bottom";
        s->setNumberOfTickMarks(-3);
        EXPECT_EQ(s->numberOfTickMarks(), 0);
    }

    TEST_F(SliderTest, DraggingTheKnobKeepsItsHoldWithTheStepsInOrder)
    {
        Ref<Slider> s = slider(makeRect(10, 10, 120, 21));
        Ref<StepRecordingSliderCell> cell = StepRecordingSliderCell::create();
        // The range, target and action given by the helper went to the cell being replaced, so
        // they are set again after the swap.
        s->setCell(cell);
        s->setMinValue(0);
        s->setMaxValue(100);
        s->setTarget(recorder);
        s->setAction(ActionRecorder::action());
        s->setDoubleValue(0);
        // Taken 5 points right of its middle and moved 50 points: half of the 100 points of travel.
        const Point grab = s->convertPointToView({ 15, 10 }, nullptr);
        inject().mouseDown(*window, grab);
        dragTo({ grab.x + 25, grab.y });
        dragTo({ grab.x + 50, grab.y });
        inject().mouseUp(*window, { grab.x + 50, grab.y });
        run();
        // The 5-point hold is kept: the pointer ends at x 65, the knob's middle at 60, and (60 -
        // 10) / 100 gives 50. Centring the knob under the pointer would give 55.
        EXPECT_EQ(s->doubleValue(), 50);
        // The press sends no action of its own; each move sends one after its continue step, and
        // the release sends the last after tracking has stopped.
        EXPECT_EQ(cell->steps,
            (std::vector<std::string> { "start", "continue", "action", "continue", "action", "stop up", "action" }));
        EXPECT_EQ(recorder->received.size(), 3u) << "at each move and once at the release";
    }

    TEST_F(SliderTest, APressOnTheBarCentresTheKnobUnderThePointer)
    {
        Ref<Slider> s = slider(makeRect(10, 10, 120, 21));
        s->setDoubleValue(0);
        // The knob covers x 0 to 20 here, so this press misses it and there is no hold to keep,
        // unlike in a drag that starts on the knob.
        inject().click(*window, s->convertPointToView({ 85, 10 }, nullptr));
        run();
        EXPECT_EQ(s->doubleValue(), 75) << "the knob's middle at x 85 is three quarters of the way";
    }

    TEST_F(SliderTest, ACircularSliderTurnsClockwiseFromTheTop)
    {
        // A range of 0 to 360 makes the value equal to the angle in degrees, with the dial's
        // centre at (20, 20).
        Ref<Slider> s = slider(makeRect(10, 10, 40, 40), 0, 360);
        s->setSliderType(SliderType::Circular);
        Ref<SliderCell> cell = s->sliderCell();
        struct Row {
            const char* name;
            Point click;
            double value;
        };
        // The top is where the turn both starts and ends; it has to read as 0, not 360.
        const Row rows[] = {
            { "top", { 20, 2 }, 0 },
            { "right", { 38, 20 }, 90 },
            { "bottom", { 20, 38 }, 180 },
            { "left", { 2, 20 }, 270 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            inject().click(*window, s->convertPointToView(row.click, nullptr));
            run();
            EXPECT_NEAR(s->doubleValue(), row.value, 1e-9);
        }
        s->setDoubleValue(90);
        const Rect knob = cell->knobRectFlipped(true);
        // At 90 degrees the knob's middle lies straight right of the centre, at a radius of 20 - 7
        // = 13.
        EXPECT_NEAR(midX(knob), 20 + 13, 1e-9) << "7 points inside the rim of a 40-point dial";
        EXPECT_NEAR(midY(knob), 20, 1e-9);
        EXPECT_EQ(knob.size.width, 8);
    }

    TEST_F(SliderTest, AnEmptyRangeLeavesTheKnobAtTheStart)
    {
        // With both ends at 5 the range has no length, so the value's share of it would be a
        // division by zero; the knob must still get a usable position.
        Ref<Slider> s = slider(makeRect(10, 10, 120, 21), 5, 5);
        s->setDoubleValue(7);
        EXPECT_EQ(s->doubleValue(), 5);
        EXPECT_EQ(s->sliderCell()->knobRectFlipped(true).origin.x, 0);
        // Drawing is run as well, so the empty range also passes through the display code.
        window->display();
    }

} // namespace
} // namespace test
