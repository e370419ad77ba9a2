/*
 * Stores a path as a shared, immutable list of elements and answers geometric questions about it.
 * Bounds come from feeding points into an Extent: controlPointBounds takes all stored points,
 * while bounds takes end points plus the places where a curve turns, found by cubicExtremes and
 * evaluated by cubicAt. Hit testing goes through forEachSegment, which reduces the path to
 * straight segments and closes each subpath before a ray is counted against them. Nothing changes
 * an existing path; transformed builds a new one.
 */
#include "Platform/Graphics/GraphicsPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plat {

// The loops over e.points rely on this count to skip slots the element doesn't use. A value
// outside the enumeration counts as no points.
std::size_t PathElement::pointCount() const
{
    switch (type) {
    case PathElementType::MoveTo:
    case PathElementType::LineTo:
        return 1;
    case PathElementType::CurveTo:
        return 3;
    case PathElementType::ClosePath:
        return 0;
    }
    return 0;
}

GraphicsPath::GraphicsPath(std::vector<PathElement> elements)
    : m_elements(std::make_shared<const std::vector<PathElement>>(std::move(elements)))
{
}

// A default-constructed path has no list, so one static empty vector stands in and callers can
// iterate without a null check. Otherwise the reference is valid only while some copy of the path
// keeps the shared list alive.
const std::vector<PathElement>& GraphicsPath::elements() const
{
    static const std::vector<PathElement> s_none;
    return m_elements ? *m_elements : s_none;
}

namespace {

    // Starts inside out, with the minimum at +infinity and the maximum at -infinity, so the first
    // point added sets all four sides and no "first" flag is needed.
    struct Extent {
        double minX = std::numeric_limits<double>::infinity();
        double minY = std::numeric_limits<double>::infinity();
        double maxX = -std::numeric_limits<double>::infinity();
        double maxY = -std::numeric_limits<double>::infinity();
        void add(Point p)
        {
            minX = std::min(minX, p.x);
            minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        Rect rect() const
        {
            // Still inside out means no point was added; without this the subtraction below would
            // give an infinite rectangle. A single point passes and gives a zero-sized rectangle
            // at its place.
            if (minX > maxX)
                return {};
            return { { minX, minY }, { maxX - minX, maxY - minY } };
        }
    };

    Point cubicAt(Point p0, Point p1, Point p2, Point p3, double t)
    {
        double u = 1 - t;
        // Bernstein weights, which sum to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and 1/8; at t = 1
        // only d is left, so the result lands on p3.
        double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        return { a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y };
    }

    // Parameters in (0, 1) where one coordinate of a cubic has a zero derivative.
    void cubicExtremes(double p0, double p1, double p2, double p3, double out[2], int& count)
    {
        // The derivative divided by 3 is a·t² + b·t + c. For 0, 1, 1, 0 this gives a = 0, b = -2,
        // c = 1, so t = 0.5, where the curve reaches 0.75 although its control points reach 1.
        double a = -p0 + 3 * p1 - 3 * p2 + p3;
        double b = 2 * (p0 - 2 * p1 + p2);
        double c = p1 - p0;
        count = 0;
        auto keep = [&](double t) {
            if (t > 0 && t < 1)
                out[count++] = t;
        };
        // With a near zero the quadratic formula would divide by almost nothing, so the linear
        // equation is solved instead. If b vanishes too, the coordinate has no single turning
        // point to report.
        if (std::abs(a) < 1e-12) {
            if (std::abs(b) > 1e-12)
                keep(-c / b);
            return;
        }
        double disc = b * b - 4 * a * c;
        if (disc < 0)
            return;
        double root = std::sqrt(disc);
        keep((-b + root) / (2 * a));
        keep((-b - root) / (2 * a));
    }

    // Walks the path as line segments (curves flattened), closing every subpath.
    template <class F> void forEachSegment(const std::vector<PathElement>& elements, F&& segment)
    {
        Point start {}, current {};
        bool open = false;
        // Emits the closing segment only if the pen is away from the start, then returns the pen
        // there. A line following a ClosePath without a MoveTo therefore continues from the closed
        // subpath's start.
        auto close = [&] {
            if (open && (current.x != start.x || current.y != start.y))
                segment(current, start);
            current = start;
            open = false;
        };
        for (const PathElement& e : elements) {
            switch (e.type) {
            case PathElementType::MoveTo:
                close();
                start = current = e.points[0];
                open = true;
                break;
            case PathElementType::LineTo:
                segment(current, e.points[0]);
                current = e.points[0];
                open = true;
                break;
            case PathElementType::CurveTo: {
                constexpr int steps = 32;
                Point previous = current;
                for (int i = 1; i <= steps; ++i) {
                    // Every step evaluates from the curve's own start, so current must stay
                    // unchanged until the loop ends. The last step has t = 32/32 = 1 and meets the
                    // end point without a gap.
                    Point next = cubicAt(current, e.points[0], e.points[1], e.points[2], double(i) / steps);
                    segment(previous, next);
                    previous = next;
                }
                current = e.points[2];
                open = true;
                break;
            }
            case PathElementType::ClosePath:
                close();
                break;
            }
        }
        close();
    }

} // namespace

Rect GraphicsPath::controlPointBounds() const
{
    Extent extent;
    for (const PathElement& e : elements()) {
        for (std::size_t i = 0; i < e.pointCount(); ++i)
            extent.add(e.points[i]);
    }
    return extent.rect();
}

Rect GraphicsPath::bounds() const
{
    Extent extent;
    Point current {};
    for (const PathElement& e : elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
        case PathElementType::LineTo:
            current = e.points[0];
            extent.add(current);
            break;
        case PathElementType::CurveTo: {
            extent.add(e.points[2]);
            double ts[2];
            int count;
            cubicExtremes(current.x, e.points[0].x, e.points[1].x, e.points[2].x, ts, count);
            // The point at an extreme of x lies on the curve, so adding its y as well can't make
            // the box too large. The same holds for the y extremes below.
            for (int i = 0; i < count; ++i)
                extent.add(cubicAt(current, e.points[0], e.points[1], e.points[2], ts[i]));
            cubicExtremes(current.y, e.points[0].y, e.points[1].y, e.points[2].y, ts, count);
            for (int i = 0; i < count; ++i)
                extent.add(cubicAt(current, e.points[0], e.points[1], e.points[2], ts[i]));
            current = e.points[2];
            break;
        }
        case PathElementType::ClosePath:
            break;
        }
    }
    return extent.rect();
}

bool GraphicsPath::containsPoint(Point p, WindingRule rule) const
{
    int winding = 0;
    int crossings = 0;
    forEachSegment(elements(), [&](Point a, Point b) {
        // A ray to the right of p; the half-open test counts a vertex once.
        if ((a.y <= p.y) != (b.y <= p.y)) {
            // The test above holds only when a.y and b.y differ, so the division is never by zero
            // and horizontal segments are skipped.
            double x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (x > p.x) {
                ++crossings;
                winding += b.y > a.y ? 1 : -1;
            }
        }
    });
    // For a square traced twice in the same direction, an inner point has 2 crossings and a
    // winding of 2 or -2: outside under even-odd, inside under non-zero.
    return rule == WindingRule::EvenOdd ? (crossings % 2) == 1 : winding != 0;
}

GraphicsPath GraphicsPath::transformed(const AffineTransform& transform) const
{
    // Works on a copy, as the list may be shared with other paths. Mapping the control points is
    // enough, because an affine map of a cubic is the cubic of the mapped points.
    std::vector<PathElement> out = elements();
    for (PathElement& e : out) {
        for (std::size_t i = 0; i < e.pointCount(); ++i)
            e.points[i] = transform.apply(e.points[i]);
    }
    return GraphicsPath(std::move(out));
}

} // namespace plat
