/*
 * Builds rotation matrices and finds the upright box around a transformed rectangle.
 */
#include "Platform/Graphics/AffineTransform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

AffineTransform AffineTransform::rotation(double radians) noexcept
{
    // Quarter turns come out exact, so rotated pixel grids stay on whole numbers.
    double turns = radians / (std::numbers::pi / 2);
    double cosine;
    double sine;
    if (turns == std::round(turns)) {
        static constexpr double cosines[] = { 1, 0, -1, 0 };
        static constexpr double sines[] = { 0, 1, 0, -1 };
        // Reducing before the cast keeps huge angles within the integer's range. `fmod` keeps the
        // sign: -90° gives -1, then 3 after adding 4, so the cosine is 0 and the sine -1.
        auto quarter = static_cast<long long>(std::fmod(std::round(turns), 4.0));
        if (quarter < 0)
            quarter += 4;
        cosine = cosines[quarter];
        sine = sines[quarter];
    } else {
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }
    return { cosine, sine, -sine, cosine, 0, 0 };
}

Rect AffineTransform::apply(const Rect& r) const noexcept
{
    Point corners[] = { apply(r.origin), apply(Point { r.origin.x + r.size.width, r.origin.y }),
        apply(Point { r.origin.x, r.origin.y + r.size.height }),
        apply(Point { r.origin.x + r.size.width, r.origin.y + r.size.height }) };
    // Any corner can become an extreme after a rotation or flip. A 2 by 1 rectangle at the origin,
    // turned by 90°, spans x from -1 to 0 and y from 0 to 2.
    double minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return { { minX, minY }, { maxX - minX, maxY - minY } };
}

} // namespace plat
