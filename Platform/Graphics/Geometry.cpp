/*
 * Combines, tests and rounds rectangles by working on their edges, and converts geometry to and
 * from text through shared pair and quad helpers.
 */
#include "Platform/Graphics/Geometry.h"

#include "Platform/Foundation/Value.h"

#include <algorithm>
#include <cmath>

namespace plat {

Rect unionRect(const Rect& a, const Rect& b) noexcept
{
    // An empty rectangle is skipped whatever its origin; otherwise a zero rectangle would stretch
    // the union to (0, 0). When both are empty, b is returned unchanged.
    if (isEmpty(a))
        return b;
    if (isEmpty(b))
        return a;
    double x0 = std::min(minX(a), minX(b));
    double y0 = std::min(minY(a), minY(b));
    double x1 = std::max(maxX(a), maxX(b));
    double y1 = std::max(maxY(a), maxY(b));
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

Rect intersectionRect(const Rect& a, const Rect& b) noexcept
{
    double x0 = std::max(minX(a), minX(b));
    double y0 = std::max(minY(a), minY(b));
    double x1 = std::min(maxX(a), maxX(b));
    double y1 = std::min(maxY(a), maxY(b));
    // The negated tests also catch an edge that is not a number. Spans 0 to 10 and 10 to 20 give
    // x0 = x1 = 10, hence no overlap.
    if (!(x1 > x0) || !(y1 > y0))
        return {};
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

bool intersectsRect(const Rect& a, const Rect& b) noexcept
{
    return !isEmpty(intersectionRect(a, b));
}

bool containsPoint(const Rect& r, Point p) noexcept
{
    // With half-open ranges, a point on the edge shared by two adjoining rectangles belongs to
    // just one of them.
    return p.x >= minX(r) && p.x < maxX(r) && p.y >= minY(r) && p.y < maxY(r);
}

Rect integralRect(const Rect& r) noexcept
{
    if (isEmpty(r))
        return {};
    // The edges are rounded, not the size: x 0.5 with width 1 spans 0.5 to 1.5 and becomes 0 to 2,
    // width 2.
    double x0 = std::floor(minX(r));
    double y0 = std::floor(minY(r));
    double x1 = std::ceil(maxX(r));
    double y1 = std::ceil(maxY(r));
    return makeRect(x0, y0, x1 - x0, y1 - y0);
}

std::string stringFromPoint(Point p)
{
    return stringFromPair(p.x, p.y);
}

std::string stringFromSize(Size s)
{
    return stringFromPair(s.width, s.height);
}

std::string stringFromRect(const Rect& r)
{
    return stringFromQuad(r.origin.x, r.origin.y, r.size.width, r.size.height);
}

std::optional<Point> pointFromString(std::string_view text)
{
    auto pair = pairFromString(text);
    if (!pair)
        return std::nullopt;
    return Point { pair->first, pair->second };
}

std::optional<Size> sizeFromString(std::string_view text)
{
    auto pair = pairFromString(text);
    if (!pair)
        return std::nullopt;
    return Size { pair->first, pair->second };
}

std::optional<Rect> rectFromString(std::string_view text)
{
    auto quad = quadFromString(text);
    if (!quad)
        return std::nullopt;
    return makeRect((*quad)[0], (*quad)[1], (*quad)[2], (*quad)[3]);
}

} // namespace plat
