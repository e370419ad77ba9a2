/*
 * Exercises building, measuring, editing and drawing Bezier paths. The geometry tests compare
 * stored elements, bounds and containment with values worked out by hand, using a helper that
 * prints the element it found when the comparison fails. The last test draws into a small bitmap
 * through the current context and compares the pixels with letter pictures.
 */
#include "DrawingSupport.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;
using test::hasPixels;

namespace {

// The usual factor 4/3 × (√2 − 1), about 0.55228475, times the radius.
constexpr double k10 = 5.5228475; // control distance of a quarter circle of radius 10

::testing::AssertionResult elementIs(
    const BezierPath& path, std::size_t index, PathElementType type, std::vector<Point> points)
{
    const PathElement& e = path.elementAtIndex(index);
    // The counts are compared before the coordinates, so the loop only indexes points that both
    // sides have.
    bool same = e.type == type && e.pointCount() == points.size();
    for (std::size_t i = 0; same && i < points.size(); ++i)
        same = std::abs(e.points[i].x - points[i].x) < 1e-6 && std::abs(e.points[i].y - points[i].y) < 1e-6;
    if (same)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "element " << index << " is type " << static_cast<int>(e.type) << " with";
    for (std::size_t i = 0; i < e.pointCount(); ++i)
        failure << " (" << e.points[i].x << ", " << e.points[i].y << ")";
    return failure;
}

} // namespace

TEST(BezierPathTest, RectOvalAndRoundedRectElements)
{
    // The close stands in for the fourth side, which makes five elements. Element 2 is the corner
    // opposite the origin: 1 + 3 = 4 and 2 + 4 = 6.
    auto rect = BezierPath::createWithRect({ { 1, 2 }, { 3, 4 } });
    ASSERT_EQ(rect->elementCount(), 5u);
    EXPECT_TRUE(elementIs(*rect, 0, PathElementType::MoveTo, { { 1, 2 } }));
    EXPECT_TRUE(elementIs(*rect, 2, PathElementType::LineTo, { { 4, 6 } }));
    EXPECT_TRUE(elementIs(*rect, 4, PathElementType::ClosePath, {}));

    // A move, four pairs of line and curve, and a close make ten. The last curve, element 8, ends
    // on the starting point.
    auto rounded = BezierPath::createWithRoundedRect({ { 0, 0 }, { 100, 50 } }, 10, 10);
    ASSERT_EQ(rounded->elementCount(), 10u);
    EXPECT_TRUE(elementIs(*rounded, 0, PathElementType::MoveTo, { { 10, 0 } }));
    EXPECT_TRUE(elementIs(*rounded, 1, PathElementType::LineTo, { { 90, 0 } }));
    // The control points lie on the sides of the rectangle, k10 from each end of the corner: x is
    // 90 + 5.52 on the first side and y is 10 − 5.52 on the second.
    EXPECT_TRUE(elementIs(*rounded, 2, PathElementType::CurveTo, { { 90 + k10, 0 }, { 100, 10 - k10 }, { 100, 10 } }));
    EXPECT_TRUE(elementIs(*rounded, 8, PathElementType::CurveTo, { { 0, 10 - k10 }, { 10 - k10, 0 }, { 10, 0 } }));
    // One zero radius is enough to drop the corners, even though the other is 4.
    EXPECT_EQ(BezierPath::createWithRoundedRect({ { 0, 0 }, { 10, 10 } }, 0, 4)->elementCount(), 5u)
        << "no radius: a rect";
    // The radii of 50 shrink to 5 and 2; unclamped, the corners would reach outside the rectangle.
    EXPECT_EQ(
        BezierPath::createWithRoundedRect({ { 0, 0 }, { 10, 4 } }, 50, 50)->bounds(), (Rect { { 0, 0 }, { 10, 4 } }))
        << "radii clamp to half the sides";

    // A move to the middle of the side at x = 20, four quarter curves and a close.
    auto oval = BezierPath::createWithOvalInRect({ { 0, 0 }, { 20, 10 } });
    ASSERT_EQ(oval->elementCount(), 6u);
    EXPECT_TRUE(elementIs(*oval, 0, PathElementType::MoveTo, { { 20, 5 } }));
    EXPECT_EQ(oval->bounds(), (Rect { { 0, 0 }, { 20, 10 } }));
    // The control points of the quarter curves lie on the sides of the rectangle, so both kinds of
    // bounds agree here.
    EXPECT_EQ(oval->controlPointBounds(), (Rect { { 0, 0 }, { 20, 10 } }));
}

TEST(BezierPathTest, Arcs)
{
    struct Row {
        const char* name;
        double start, end;
        ArcDirection direction;
        std::size_t curves;
        Point last;
    };
    // Each curve covers at most 90 degrees and the sweep is brought within one turn. Clockwise
    // from 0 to 90 travels 270 degrees, so three curves; counter-clockwise from 270 to 0 travels
    // 90, so one; 720 is held to 360, so four. Equal angles sweep nothing and leave only the start
    // point.
    const Row rows[] = {
        { "quarter counter-clockwise", 0, 90, ArcDirection::Counterclockwise, 1, { 0, 10 } },
        { "three quarters clockwise", 0, 90, ArcDirection::Clockwise, 3, { 0, 10 } },
        { "full turn", 0, 360, ArcDirection::Counterclockwise, 4, { 10, 0 } },
        { "more than a turn stays a turn", 0, 720, ArcDirection::Counterclockwise, 4, { 10, 0 } },
        { "wraps below zero", 270, 0, ArcDirection::Counterclockwise, 1, { 10, 0 } },
        { "small arc", 10, 20, ArcDirection::Counterclockwise, 1,
            { 10 * std::cos(20 * M_PI / 180), 10 * std::sin(20 * M_PI / 180) } },
        { "equal angles", 45, 45, ArcDirection::Counterclockwise, 0, { 10 * std::sqrt(0.5), 10 * std::sqrt(0.5) } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto path = BezierPath::create();
        path->appendArc({ 0, 0 }, 10, row.start, row.end, row.direction);
        // One more than the curves, for the move to the start of the arc.
        ASSERT_EQ(path->elementCount(), row.curves + 1);
        EXPECT_EQ(path->elementAtIndex(0).type, PathElementType::MoveTo);
        EXPECT_NEAR(path->currentPoint().x, row.last.x, 1e-9);
        EXPECT_NEAR(path->currentPoint().y, row.last.y, 1e-9);
    }

    auto quarter = BezierPath::create();
    // The direction is left out, and the default turns counter-clockwise, from (10, 0) to (0, 10).
    quarter->appendArc({ 0, 0 }, 10, 0, 90);
    EXPECT_TRUE(elementIs(*quarter, 1, PathElementType::CurveTo, { { 10, k10 }, { k10, 10 }, { 0, 10 } }));
    // A tight bound for the outline; the control points reach further.
    auto hump = BezierPath::create();
    hump->moveTo({ 0, 0 });
    // The end point is passed first and the two control points after it, although the element
    // stores the end last. With y values of 0, 10, 10 and 0 the curve peaks halfway, at 3/8 × 10 +
    // 3/8 × 10 = 7.5.
    hump->curveTo({ 10, 0 }, { 0, 10 }, { 10, 10 });
    EXPECT_NEAR(hump->bounds().size.height, 7.5, 1e-9);
    EXPECT_EQ(hump->controlPointBounds().size.height, 10);

    // After a point, the arc is joined by a line.
    auto joined = BezierPath::create();
    joined->moveTo({ -5, 0 });
    joined->appendArc({ 0, 0 }, 10, 0, 90);
    EXPECT_TRUE(elementIs(*joined, 1, PathElementType::LineTo, { { 10, 0 } }));
}

TEST(BezierPathTest, ContainmentFollowsTheWindingRule)
{
    // The inner square spans 3 to 7, so (5, 5) is wound twice: inside by the default rule, outside
    // by even-odd. At (1, 5) only the outer square counts, so both rules agree.
    auto ring = BezierPath::createWithRect({ { 0, 0 }, { 10, 10 } });
    ring->appendRect({ { 3, 3 }, { 4, 4 } });
    EXPECT_TRUE(ring->containsPoint({ 5, 5 })) << "same-direction squares wind twice";
    ring->setWindingRule(WindingRule::EvenOdd);
    EXPECT_FALSE(ring->containsPoint({ 5, 5 }));
    EXPECT_TRUE(ring->containsPoint({ 1, 5 }));
    EXPECT_FALSE(ring->containsPoint({ 11, 5 }));

    auto circle = BezierPath::createWithOvalInRect({ { 0, 0 }, { 10, 10 } });
    EXPECT_TRUE(circle->containsPoint({ 5, 5 }));
    // The point is about 6.4 from the centre, and the radius is 5.
    EXPECT_FALSE(circle->containsPoint({ 0.5, 0.5 })) << "the corner is outside the curve";

    // An open subpath counts as closed.
    auto open = BezierPath::create();
    // The implied closing edge runs from (10, 10) back to (0, 0), so the inside is where x is
    // greater than y.
    open->moveTo({ 0, 0 });
    open->lineTo({ 10, 0 });
    open->lineTo({ 10, 10 });
    EXPECT_TRUE(open->containsPoint({ 8, 2 }));
    EXPECT_FALSE(open->containsPoint({ 2, 8 }));
}

TEST(BezierPathTest, ElementsEditingAndTransforms)
{
    auto path = BezierPath::create();
    EXPECT_EQ(path->currentPoint(), (Point { 0, 0 }));
    path->curveTo({ 10, 10 }, { 0, 5 }, { 5, 10 });
    EXPECT_TRUE(elementIs(*path, 0, PathElementType::MoveTo, { { 0, 0 } }))
        << "a curve without a point starts at the origin";
    path->closePath();
    path->closePath();
    EXPECT_EQ(path->elementCount(), 3u) << "a second close adds nothing";
    // Closing returns to the start of the subpath, not to the end of the curve at (10, 10).
    EXPECT_EQ(path->currentPoint(), (Point { 0, 0 }));
    // Index 3 is one past the last element. The inner handler checks the exception's name and
    // throws it on, because EXPECT_THROW must still see it.
    EXPECT_THROW(
        {
            try {
                path->elementAtIndex(3);
            } catch (const Exception& e) {
                EXPECT_EQ(e.name(), ExceptionName::Range);
                throw;
            }
        },
        Exception);

    auto copy = std::static_pointer_cast<BezierPath>(path->clone());
    copy->transformUsingAffineTransform(AffineTransform::translation(1, 2));
    EXPECT_TRUE(elementIs(*copy, 1, PathElementType::CurveTo, { { 1, 7 }, { 6, 12 }, { 11, 12 } }));
    EXPECT_TRUE(elementIs(*path, 1, PathElementType::CurveTo, { { 0, 5 }, { 5, 10 }, { 10, 10 } }))
        << "the copy is independent";

    GraphicsPath frozen = path->graphicsPath();
    path->lineTo({ 99, 99 });
    EXPECT_EQ(frozen.elementCount(), 3u) << "the immutable form does not follow edits";
    EXPECT_EQ(BezierPath::createWithGraphicsPath(frozen)->graphicsPath(), frozen);

    auto both = BezierPath::createWithRect({ { 0, 0 }, { 1, 1 } });
    // The appended path keeps its own move and close, so the counts add up, 5 + 5, and the bounds
    // grow to cover both squares.
    both->appendPath(*BezierPath::createWithRect({ { 5, 5 }, { 1, 1 } }));
    EXPECT_EQ(both->elementCount(), 10u);
    EXPECT_EQ(both->bounds(), (Rect { { 0, 0 }, { 6, 6 } }));
    both->removeAllPoints();
    EXPECT_TRUE(both->isEmpty());
    EXPECT_EQ(both->bounds(), (Rect {}));
}

TEST(BezierPathTest, FillStrokeAndClipDrawIntoTheCurrentContext)
{
    Ref<Bitmap> bitmap = Bitmap::create(6, 6);
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap);
    // Without smoothing a pixel is either painted or not, so exact pictures can be compared.
    context->setShouldAntialias(false);
    // Colours, fills, strokes and clips below find their target through the current context, so
    // the push must be matched by the pop at the end. The checks in between are not fatal, so a
    // failing one does not skip that pop.
    GraphicsContext::push(context);

    Color::sRGB(1, 0, 0)->set();
    // With radius 2 only the corner pixels drop out: their centres are about 2.12 from the centre
    // of the corner's circle, those of their neighbours about 1.58.
    BezierPath::createWithRoundedRect({ { 0, 0 }, { 6, 6 } }, 2, 2)->fill();
    EXPECT_TRUE(hasPixels(*bitmap, { ".RRRR.", "RRRRRR", "RRRRRR", "RRRRRR", "RRRRRR", ".RRRR." }));

    bitmap->clear();
    auto line = BezierPath::create();
    line->moveTo({ 0, 3 });
    line->lineTo({ 6, 3 });
    // Half the width falls on each side of y = 3, which covers rows 2 and 3 completely.
    line->setLineWidth(2);
    line->stroke();
    EXPECT_TRUE(hasPixels(*bitmap, { "......", "......", "RRRRRR", "RRRRRR", "......", "......" }));
    EXPECT_EQ(context->lineWidth(), 1.0) << "the path's settings do not stay in the context";

    bitmap->clear();
    // Saved before clipping, so that restoring takes the clip away again.
    context->saveGraphicsState();
    auto hole = BezierPath::createWithRect({ { 0, 0 }, { 6, 6 } });
    hole->appendRect({ { 1, 1 }, { 4, 4 } });
    // Even-odd turns the inner square into a hole, so the full fill below only reaches the border,
    // one pixel wide.
    hole->setWindingRule(WindingRule::EvenOdd);
    hole->addClip();
    Color::sRGB(0, 0, 1)->setFill();
    context->fillRect({ { 0, 0 }, { 6, 6 } });
    context->restoreGraphicsState();
    EXPECT_TRUE(hasPixels(*bitmap, { "BBBBBB", "B....B", "B....B", "B....B", "B....B", "BBBBBB" }));
    GraphicsContext::pop();
}
