#pragma once

#include "Platform/Graphics/Geometry.h"

namespace plat {

/// Distances in points by which a rectangle's edges move inwards (negative values move them
/// outwards). Top and bottom are in the rectangle's own sense: in a flipped view top is the
/// lower y, otherwise the higher one.
struct EdgeInsets {
    double top {};
    double left {};
    double bottom {};
    double right {};
    friend constexpr bool operator==(const EdgeInsets&, const EdgeInsets&) = default;

    /// `rect` with the insets taken off; `flipped` says whether y grows downwards. A rectangle
    /// that would get a negative width or height keeps the value (callers clamp where they need).
    constexpr Rect inset(Rect rect, bool flipped = false) const noexcept
    {
        double lowY = flipped ? top : bottom;
        double highY = flipped ? bottom : top;
        return { { rect.origin.x + left, rect.origin.y + lowY },
            { rect.size.width - left - right, rect.size.height - lowY - highY } };
    }
};

} // namespace plat
