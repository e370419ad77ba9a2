/*
 * Fixes the results of the rectangle arithmetic and of turning points, sizes and rectangles into
 * text and back. Rectangles are written as an origin and a size, and one without a positive width
 * and height counts as empty, which decides several of the cases.
 */
#include "Platform/Graphics/Geometry.h"

#include <gtest/gtest.h>

namespace {

using plat::makeRect;

TEST(Geometry, EdgesAndCentres)
{
    plat::Rect r = makeRect(10, 20, 30, 40);
    EXPECT_EQ(plat::minX(r), 10);
    EXPECT_EQ(plat::maxX(r), 40);
    EXPECT_EQ(plat::midX(r), 25);
    EXPECT_EQ(plat::minY(r), 20);
    EXPECT_EQ(plat::maxY(r), 60);
    EXPECT_EQ(plat::midY(r), 40);
    // A positive inset moves both edges inwards and a negative one outwards: the width becomes 30
    // - 2 * 5 = 20, the height 40 + 2 * 5 = 50.
    EXPECT_EQ(plat::insetRect(r, 5, -5), makeRect(15, 15, 20, 50));
    EXPECT_EQ(plat::offsetRect(r, -10, 1), makeRect(0, 21, 30, 40));
}

TEST(Geometry, EmptinessUnionAndIntersection)
{
    struct Row {
        const char* name;
        plat::Rect a, b, unite, common;
    };
    const Row rows[] = {
        { "overlapping", makeRect(0, 0, 10, 10), makeRect(5, 5, 10, 10), makeRect(0, 0, 15, 15), makeRect(5, 5, 5, 5) },
        { "touching edges do not intersect", makeRect(0, 0, 10, 10), makeRect(10, 0, 5, 10), makeRect(0, 0, 15, 10),
            {} },
        { "empty adds nothing", makeRect(0, 0, 10, 10), makeRect(100, 100, 0, 5), makeRect(0, 0, 10, 10), {} },
        { "negative size is empty", makeRect(3, 3, -4, 4), makeRect(1, 1, 2, 2), makeRect(1, 1, 2, 2), {} },
        { "apart", makeRect(0, 0, 1, 1), makeRect(5, 5, 1, 1), makeRect(0, 0, 6, 6), {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::unionRect(row.a, row.b), row.unite);
        EXPECT_EQ(plat::intersectionRect(row.a, row.b), row.common);
        // Derived from the expected intersection, so the two functions cannot disagree: rectangles
        // that merely touch do not intersect.
        EXPECT_EQ(plat::intersectsRect(row.a, row.b), !plat::isEmpty(row.common));
    }
    EXPECT_TRUE(plat::isEmpty(makeRect(0, 0, 0, 10)));
    EXPECT_FALSE(plat::isEmpty(makeRect(0, 0, 1, 1)));
}

TEST(Geometry, ContainsLowerEdgesOnly)
{
    plat::Rect r = makeRect(0, 0, 10, 10);
    EXPECT_TRUE(plat::containsPoint(r, { 0, 0 }));
    EXPECT_TRUE(plat::containsPoint(r, { 9.999, 9.999 }));
    EXPECT_FALSE(plat::containsPoint(r, { 10, 5 }));
    EXPECT_FALSE(plat::containsPoint(r, { 5, 10 }));
    // With no width, not even its own origin lies inside.
    EXPECT_FALSE(plat::containsPoint(makeRect(0, 0, 0, 10), { 0, 0 }));
}

TEST(Geometry, Integral)
{
    // Edges move outwards to whole numbers: x from 0.5..10.5 to 0..11, y from 1.2..3.3 to 1..4.
    EXPECT_EQ(plat::integralRect(makeRect(0.5, 1.2, 10, 2.1)), makeRect(0, 1, 11, 3));
    EXPECT_EQ(plat::integralRect(makeRect(-0.5, -0.5, 1, 1)), makeRect(-1, -1, 2, 2));
    // An empty rectangle loses its position too.
    EXPECT_EQ(plat::integralRect(makeRect(5, 5, 0, 3)), plat::Rect {});
}

TEST(Geometry, TextForms)
{
    EXPECT_EQ(plat::stringFromRect(makeRect(1, 2.5, 300, 4)), "{{1, 2.5}, {300, 4}}");
    EXPECT_EQ(plat::stringFromSize({ 300, 200 }), "{300, 200}");
    EXPECT_EQ(plat::stringFromPoint({ -1, 0 }), "{-1, 0}");
    EXPECT_EQ(plat::rectFromString("{{1, 2.5}, {300, 4}}"), makeRect(1, 2.5, 300, 4));
    // Spaces are optional, but the braces are not, as the failing cases below show.
    EXPECT_EQ(plat::sizeFromString(" {3,4}"), (plat::Size { 3, 4 }));
    EXPECT_EQ(plat::pointFromString("{7, 8}"), (plat::Point { 7, 8 }));
    EXPECT_FALSE(plat::sizeFromString("3, 4").has_value());
    EXPECT_FALSE(plat::rectFromString("{1, 2}").has_value());
    EXPECT_FALSE(plat::pointFromString("").has_value());
}

} // namespace
