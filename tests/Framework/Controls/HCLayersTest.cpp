/*
 * Checks the framework's selection marquee, its circular progress dial and the shared caption
 * arbitrator without drawing anything. The dial tests work out points with onDial() and compare
 * them with the start and current points of the arcs' paths. The marquee test makes one
 * ActionGiver the delegate of both layers, so that a property change which asks for an animation
 * leaves its key in a single list. Frames are read after layoutIfNeeded(), since changing a size
 * does not by itself place the sublayers.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCCaptionSupportArbitrator.h"
#include "Framework/Controls/HCCircularProgressIndicatorLayer.h"
#include "Framework/Controls/HCSelectionMarqueeLayer.h"
#include "Framework/Core/HCColor.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Layer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plat;

namespace {

constexpr double Pi = std::numbers::pi;

// Runs and records the actions asked of the layers it is the delegate of.
class RecordingAction : public LayerAction {
    PLAT_OBJECT(RecordingAction, LayerAction)
public:
    static Ref<RecordingAction> create() { return makeObject<RecordingAction>(); }
    // The key is copied into a string, because the view passed in need not outlive the call.
    void runActionForKey(std::string_view key, Layer&) override { keys.emplace_back(key); }
    std::vector<std::string> keys;

protected:
    RecordingAction() = default;
};
PLAT_DEFINE_CLASS(RecordingAction)

class ActionGiver : public Object, public LayerDelegate {
    PLAT_OBJECT(ActionGiver, Object)
public:
    static Ref<ActionGiver> create() { return makeObject<ActionGiver>(); }
    // The same action is returned for whichever layer and key is asked about, so keys from several
    // layers gather in one list in the order of the changes.
    Ref<LayerAction> actionForLayer(Layer&, std::string_view) override { return action; }
    Ref<RecordingAction> action = RecordingAction::create();

protected:
    ActionGiver() = default;
};
PLAT_DEFINE_CLASS(ActionGiver)

// The point on the dial's circle at the angle.
Point onDial(double angle)
{
    // The dial is 100 by 100, so its centre is (50, 50) and its radius 50. Angle 0 points right
    // and larger angles turn towards larger y: onDial(-Pi / 2) is (50, 0), the middle of the gap.
    return { 50 + 50 * std::cos(angle), 50 + 50 * std::sin(angle) };
}

void expectNear(Point actual, Point expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6);
    EXPECT_NEAR(actual.y, expected.y, 1e-6);
}

Point startOf(const BezierPath& path)
{
    // The first element is the move that opens the path, so its first point is where the arc
    // begins.
    return path.elementAtIndex(0).points[0];
}

using HCLayersTest = controlstest::ControlsTest;

TEST_F(HCLayersTest, TheMarqueeMovesAtOnceWithItsShadowLineJustOutside)
{
    Ref<HCSelectionMarqueeLayer> marquee = HCSelectionMarqueeLayer::create();
    EXPECT_EQ(marquee->borderWidth(), 1.0);
    EXPECT_TRUE(marquee->borderColor()->isEqual(*HCColor::marqueeStroke()));
    EXPECT_TRUE(marquee->backgroundColor()->isEqual(*HCColor::marqueeFill()));
    // Stops the test if there is no sublayer, because front() needs one.
    ASSERT_EQ(marquee->sublayers().size(), 1u);
    Ref<Layer> shadow = marquee->sublayers().front();
    ASSERT_TRUE(objectCast<_HCSelectionMarqueeOuterShadowLayer>(shadow));
    EXPECT_TRUE(shadow->borderColor()->isEqual(*HCColor::marqueeOuterShadow()));
    EXPECT_FALSE(shadow->backgroundColor());
    EXPECT_EQ(shadow->borderWidth(), 1.0);

    Ref<ActionGiver> giver = ActionGiver::create();
    marquee->setDelegate(giver);
    shadow->setDelegate(giver);
    // The shadow's frame is in the marquee's coordinates: one point further out on each side makes
    // a 10 by 10 marquee's shadow 12 by 12 from (-1, -1).
    marquee->setFrame(makeRect(0, 0, 10, 10));
    marquee->layoutIfNeeded();
    EXPECT_EQ(shadow->frame(), makeRect(-1, -1, 12, 12));
    // Moved and resized together. The shadow's origin stays at (-1, -1), because it is relative to
    // the marquee, and its size becomes 30 + 2 by 5 + 2.
    marquee->setFrame(makeRect(40, 20, 30, 5));
    marquee->layoutIfNeeded();
    EXPECT_EQ(shadow->frame(), makeRect(-1, -1, 32, 7));
    EXPECT_TRUE(giver->action->keys.empty()) << "position and bounds never animate";
    // Opacity does ask the delegate for an action. This shows that the list was empty above
    // because the frame changes asked for none, not because the delegate went unheard.
    marquee->setOpacity(0.5);
    shadow->setOpacity(0.5);
    EXPECT_EQ(giver->action->keys, (std::vector<std::string> { "opacity", "opacity" })) << "other properties do";
}

TEST_F(HCLayersTest, TheDialShowsTheValueFromTheGapsLeftEdgeClockwise)
{
    Ref<HCCircularProgressIndicatorLayer> dial = HCCircularProgressIndicatorLayer::create();
    EXPECT_EQ(dial->value(), 0);
    // The default gap is Pi / 4, centred on -Pi / 2, so each arc end lies Pi / 8 to one side of
    // it.
    EXPECT_DOUBLE_EQ(dial->dialGapAngle(), 0.7853981633974483);
    EXPECT_EQ(dial->dialLineWidth(), 5.0);
    EXPECT_EQ(dial->valueTextLayer()->string(), "0");
    EXPECT_EQ(dial->percentSignLayer()->string(), "%");
    EXPECT_EQ(dial->dialLayer()->bounds(), makeRect(0, 0, 100, 100));
    EXPECT_EQ(dial->dialTrackLayer()->lineWidth(), 5.0);
    EXPECT_FALSE(dial->dialTrackLayer()->fillColor());
    ASSERT_TRUE(dial->dialIndicatorLayer()->strokeColor());
    EXPECT_EQ(dial->dialIndicatorLayer()->strokeColor()->greenComponent(), 1.0);
    // The track runs clockwise from the gap's left edge round to its right edge.
    expectNear(startOf(*dial->dialTrackLayer()->path()), onDial(-Pi / 2 - Pi / 8));
    expectNear(dial->dialTrackLayer()->path()->currentPoint(), onDial(-Pi / 2 + Pi / 8));
    // At 0 the arc is empty.
    expectNear(dial->dialIndicatorLayer()->path()->currentPoint(), onDial(-Pi / 2 - Pi / 8));

    struct Row {
        double value;
        const char* text;
        double endAngle;
    };
    // The arc starts at -5 Pi / 8 and sweeps value times 7 Pi / 4 clockwise, that is, towards
    // smaller angles. At 0.5 it sweeps 7 Pi / 8 and ends at -3 Pi / 2, opposite the gap. At 1 it
    // ends at -19 Pi / 8, the same point as -3 Pi / 8, the gap's right edge. At 0.004 the text
    // reads 0 although the arc is no longer empty.
    const Row rows[] = {
        { 0.5, "50", -3 * Pi / 2 },
        { 1.0, "100", -Pi / 2 + Pi / 8 },
        { 0.004, "0", -Pi / 2 - Pi / 8 - 0.004 * (2 * Pi - Pi / 4) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        dial->setValue(row.value);
        EXPECT_EQ(dial->value(), row.value) << "not clamped";
        EXPECT_EQ(dial->valueTextLayer()->string(), row.text);
        expectNear(startOf(*dial->dialIndicatorLayer()->path()), onDial(-Pi / 2 - Pi / 8));
        expectNear(dial->dialIndicatorLayer()->path()->currentPoint(), onDial(row.endAngle));
    }
    // Past 1 the arc runs on over the gap: the whole circle.
    dial->setValue(1.5);
    EXPECT_EQ(dial->valueTextLayer()->string(), "150");
    // At 1.5 the sweep is 21 Pi / 8, more than a full turn of 16 Pi / 8. An arc that stopped at
    // the gap would reach down to about y = 3.8, so a lowest point near 0 proves that it crosses
    // the gap.
    const Rect ring = dial->dialIndicatorLayer()->path()->bounds();
    EXPECT_NEAR(ring.origin.y, 0, 0.05) << "it crosses the bottom, where the gap is";
    EXPECT_NEAR(ring.size.width, 100, 0.05);
    // The path object itself is kept for comparison, so a rebuilt path of equal shape would not
    // pass.
    const Ref<BezierPath> path = dial->dialIndicatorLayer()->path();
    dial->setValue(1.5);
    EXPECT_EQ(dial->dialIndicatorLayer()->path(), path) << "the same value again changes nothing";
}

TEST_F(HCLayersTest, ANewGapAndLineWidthReachBothArcs)
{
    Ref<HCCircularProgressIndicatorLayer> dial = HCCircularProgressIndicatorLayer::create();
    dial->setBounds(makeRect(0, 0, 100, 100));
    // Clears the layout pending so far, so that the one found below comes from the setters called
    // after this.
    dial->layoutIfNeeded();
    dial->setValue(0.5);
    // The gap's half grows from Pi / 8 to Pi / 4, which moves the start from -5 Pi / 8 to -3 Pi /
    // 4. The indicator is read with no layout in between.
    dial->setDialGapAngle(Pi / 2);
    // The indicator follows at once, from the new gap's left edge.
    expectNear(startOf(*dial->dialIndicatorLayer()->path()), onDial(-Pi / 2 - Pi / 4));
    // The new width marks the layer for layout, and both arcs' line widths are read after that
    // layout has run.
    dial->setDialLineWidth(8);
    EXPECT_TRUE(dial->needsLayout());
    dial->layoutIfNeeded();
    EXPECT_EQ(dial->dialTrackLayer()->lineWidth(), 8);
    EXPECT_EQ(dial->dialIndicatorLayer()->lineWidth(), 8);
    expectNear(startOf(*dial->dialTrackLayer()->path()), onDial(-Pi / 2 - Pi / 4));
    expectNear(dial->dialTrackLayer()->path()->currentPoint(), onDial(-Pi / 2 + Pi / 4));
}

TEST_F(HCLayersTest, TheLayoutScalesTheDialToTheSmallerSideLessThePercentSign)
{
    struct Row {
        Rect bounds;
        double fontSize;
        double scale;
        Rect dial, number, sign;
    };
    // The dial's scale is the smaller side less the font size, over 100: (136 - 36) / 100 = 1,
    // (120 - 20) / 100 = 1 and (80 - 10) / 100 = 0.7. The dial layer stays 100 by 100 around the
    // centre of the bounds, so in the last row, centred on (50, 60), it starts at (0, 10). The
    // number is one font size high across the middle, here from 60 - 5 = 55, and the percent sign
    // has the same height from the lower edge.
    const Row rows[] = {
        { makeRect(0, 0, 136, 136), 36, 1.0, makeRect(18, 18, 100, 100), makeRect(0, 50, 136, 36),
            makeRect(0, 0, 136, 36) },
        { makeRect(0, 0, 300, 120), 20, 1.0, makeRect(100, 10, 100, 100), makeRect(0, 50, 300, 20),
            makeRect(0, 0, 300, 20) },
        { makeRect(10, 20, 80, 80), 10, 0.7, makeRect(0, 10, 100, 100), makeRect(10, 55, 80, 10),
            makeRect(10, 20, 80, 10) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fontSize);
        Ref<HCCircularProgressIndicatorLayer> dial = HCCircularProgressIndicatorLayer::create();
        dial->setBounds(row.bounds);
        dial->setFontSize(row.fontSize);
        EXPECT_EQ(dial->fontSize(), row.fontSize);
        EXPECT_EQ(dial->percentSignLayer()->fontSize(), row.fontSize);
        dial->layoutIfNeeded();
        // The scale is applied to the dial's sublayers, x in a and y in d. That is why the dial's
        // own frame keeps its 100 by 100 size even at 0.7.
        EXPECT_NEAR(dial->dialLayer()->sublayerTransform().a, row.scale, 1e-12);
        EXPECT_NEAR(dial->dialLayer()->sublayerTransform().d, row.scale, 1e-12);
        EXPECT_EQ(dial->dialLayer()->frame(), row.dial);
        EXPECT_EQ(dial->valueTextLayer()->frame(), row.number);
        EXPECT_EQ(dial->percentSignLayer()->frame(), row.sign);
    }
    Ref<HCCircularProgressIndicatorLayer> dial = HCCircularProgressIndicatorLayer::create();
    Ref<Font> font = Font::boldSystemFontOfSize(14);
    // The percent sign takes the font at once, while the arrangement of the layers waits for the
    // next layout.
    dial->setFont(font);
    EXPECT_EQ(dial->font(), font);
    EXPECT_EQ(dial->percentSignLayer()->font(), font);
    EXPECT_TRUE(dial->needsLayout());
}

TEST_F(HCLayersTest, CaptionSupportIsDecidedOnceAndOn)
{
    // Bound to the accessor's own reference, so the second call has to yield the very same object.
    const Ref<HCCaptionSupportArbitrator>& shared = HCCaptionSupportArbitrator::sharedInstance();
    ASSERT_TRUE(shared);
    EXPECT_EQ(HCCaptionSupportArbitrator::sharedInstance(), shared);
    EXPECT_TRUE(shared->captionSupportEnabled());
}

} // namespace
