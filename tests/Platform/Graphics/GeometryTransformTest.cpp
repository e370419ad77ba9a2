/*
 * Pushes known points, sizes and rectangles through affine transforms and edge insets. Results
 * that pick up rounding are compared through near; the others use EXPECT_EQ, so the slightest
 * error fails there. The tests share no state.
 */
#include "Platform/Graphics/AffineTransform.h"
#include "Platform/Graphics/EdgeInsets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace plat;

namespace {

::testing::AssertionResult near(Point actual, Point expected)
{
    if (std::abs(actual.x - expected.x) < 1e-9 && std::abs(actual.y - expected.y) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") != (" << expected.x << ", "
                                         << expected.y << ")";
}

} // namespace

TEST(AffineTransformTest, BuildingStepsApplyInTheOrderOfAContext)
{
    // Translate then scale, as a drawing context would: the scale applies to points first.
    AffineTransform t = AffineTransform::identity().translated(10, 20).scaled(2, 3);
    EXPECT_TRUE(near(t.apply(Point { 1, 1 }), { 12, 23 }));
    // concat: the receiver first, then the argument.
    AffineTransform u = AffineTransform::scaling(2, 3).concat(AffineTransform::translation(10, 20));
    EXPECT_EQ(t, u);
}

TEST(AffineTransformTest, QuarterTurnsAreExact)
{
    // A plain std::cos of pi / 2 gives about 6e-17, not 0, so exact equality needs quarter turns
    // to be recognised; five quarters must land on the same values as one.
    struct Row {
        const char* name;
        double radians;
        Point expected;
    };
    const Row rows[] = {
        { "quarter", std::numbers::pi / 2, { 0, 1 } },
        { "half", std::numbers::pi, { -1, 0 } },
        { "minus quarter", -std::numbers::pi / 2, { 0, -1 } },
        { "five quarters", 5 * std::numbers::pi / 2, { 0, 1 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Point p = AffineTransform::rotation(row.radians).apply(Point { 1, 0 });
        EXPECT_EQ(p, row.expected);
    }
    EXPECT_TRUE(near(
        AffineTransform::rotation(std::numbers::pi / 4).apply(Point { 1, 0 }), { std::sqrt(0.5), std::sqrt(0.5) }));
}

TEST(AffineTransformTest, InverseUndoesAndSingularHasNone)
{
    AffineTransform t = AffineTransform::identity().translated(5, -7).rotated(0.3).scaled(2, 0.5);
    auto inverse = t.inverted();
    ASSERT_TRUE(inverse);
    EXPECT_TRUE(near(inverse->apply(t.apply(Point { 3, 4 })), { 3, 4 }));
    // A zero x scale sends every x to 0, so no transform can bring it back.
    EXPECT_FALSE(AffineTransform::scaling(0, 1).inverted());
}

TEST(AffineTransformTest, SizesIgnoreTranslationAndRectsTakeTheBoundingBox)
{
    AffineTransform t = AffineTransform::translation(100, 100).scaled(2, 2);
    EXPECT_EQ(t.apply(Size { 3, 4 }), (Size { 6, 8 }));
    // (x, y) turns to (-y, x), so corner (10, 5) lands on (-5, 10) and the box spans x -5 to 0, y
    // 0 to 10.
    Rect r = AffineTransform::rotation(std::numbers::pi / 2).apply(Rect { { 0, 0 }, { 10, 5 } });
    EXPECT_EQ(r, (Rect { { -5, 0 }, { 5, 10 } }));
}

TEST(EdgeInsetsTest, InsetFollowsTheFlippedSense)
{
    // Top 1, left 2, bottom 3, right 4: the size shrinks to 100 - 2 - 4 by 50 - 1 - 3, and the
    // origin moves up by the bottom inset, or by the top one when flipped.
    EdgeInsets insets { 1, 2, 3, 4 };
    EXPECT_EQ(insets.inset(Rect { { 0, 0 }, { 100, 50 } }), (Rect { { 2, 3 }, { 94, 46 } }));
    EXPECT_EQ(insets.inset(Rect { { 0, 0 }, { 100, 50 } }, true), (Rect { { 2, 1 }, { 94, 46 } }));
}
