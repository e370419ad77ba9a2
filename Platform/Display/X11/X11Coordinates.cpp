/*
 * Converts points and rectangles between X pixels and platform points by shifting to the first
 * screen's edges, flipping y and dividing or multiplying by the scale.
 */
#include "Platform/Display/X11/X11Coordinates.h"

#include <algorithm>
#include <cmath>

namespace plat {

// A scale that is zero, negative or not finite becomes 1, so the divisions below stay defined.
X11Coordinates::X11Coordinates(const XRect& firstScreen, double scale)
    : m_left(firstScreen.x)
    , m_bottom(double(firstScreen.y) + firstScreen.height)
    , m_top(firstScreen.y)
    , m_scale(std::isfinite(scale) && scale > 0 ? scale : 1)
{
}

Point X11Coordinates::toPlatform(double x, double y) const
{
    return { (x - m_left) / m_scale, (m_bottom - y) / m_scale };
}

Point X11Coordinates::toX(Point point) const
{
    return { m_left + point.x * m_scale, m_bottom - point.y * m_scale };
}

// The origin moves from the top-left to the bottom-left corner, hence the height subtracted.
Rect X11Coordinates::toPlatform(const XRect& rect) const
{
    const Point topLeft = toPlatform(rect.x, rect.y);
    const Size size { rect.width / m_scale, rect.height / m_scale };
    return { { topLeft.x, topLeft.y - size.height }, size };
}

namespace {

    std::int32_t pixel(double value)
    {
        constexpr double limit = 1 << 30;
        return static_cast<std::int32_t>(std::lround(std::clamp(value, -limit, limit)));
    }

} // namespace

// Rounds edges, not sizes: at scale 1.5, columns 0 to 1 and 1 to 2 become pixels 0 to 2 and 2 to
// 3.
XRect X11Coordinates::toX(const Rect& rect) const
{
    const Point topLeft = toX(Point { minX(rect), maxY(rect) });
    const Point bottomRight = toX(Point { maxX(rect), minY(rect) });
    const std::int32_t left = pixel(topLeft.x);
    const std::int32_t top = pixel(topLeft.y);
    return { left, top, std::max(1, pixel(bottomRight.x) - left), std::max(1, pixel(bottomRight.y) - top) };
}

Point X11Coordinates::displayToX(Point displayPoint) const
{
    return { m_left + displayPoint.x * m_scale, m_top + displayPoint.y * m_scale };
}

} // namespace plat
