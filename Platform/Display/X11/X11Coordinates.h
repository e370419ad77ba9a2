#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>

namespace plat {

/// A rectangle of X pixels: y down from the root window's top-left corner.
struct XRect {
    std::int32_t x {};
    std::int32_t y {};
    std::int32_t width {};
    std::int32_t height {};
    bool operator==(const XRect&) const = default;
};

/// The one conversion between X and the platform: X counts pixels y down from the root window's
/// top-left corner; the platform counts points y up from the first screen's bottom-left corner.
/// The first screen is the X monitor at `firstScreen`; a point is `scale` pixels.
class X11Coordinates {
public:
    X11Coordinates() = default;
    X11Coordinates(const XRect& firstScreen, double scale);

    double scale() const { return m_scale; }

    Point toPlatform(double x, double y) const;
    /// A platform point as X pixels (unrounded).
    Point toX(Point point) const;
    Rect toPlatform(const XRect& rect) const;
    /// The pixels a platform rectangle covers: edges rounded to the nearest pixel, so adjacent
    /// rectangles stay adjacent; at least one pixel wide and high.
    XRect toX(const Rect& rect) const;
    /// A point of the display space (points, y down from the first screen's top-left corner) as
    /// X pixels.
    Point displayToX(Point displayPoint) const;

private:
    double m_left {};
    double m_bottom {};
    double m_top {};
    double m_scale { 1 };
};

} // namespace plat
