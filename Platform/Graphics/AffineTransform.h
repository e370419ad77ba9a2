#pragma once

#include "Platform/Graphics/Geometry.h"

#include <optional>

namespace plat {

/// A 2-D affine transform, mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
///
/// Building steps (`translated`, `scaled`, `rotated`) prepend: the new step applies to points
/// first, then the receiver, the way a drawing context's current transform accumulates.
/// `concat(other)` applies the receiver first, then `other`.
struct AffineTransform {
    double a { 1 };
    double b {};
    double c {};
    double d { 1 };
    double tx {};
    double ty {};
    friend constexpr bool operator==(const AffineTransform&, const AffineTransform&) = default;

    static constexpr AffineTransform identity() noexcept { return {}; }
    static constexpr AffineTransform translation(double x, double y) noexcept { return { 1, 0, 0, 1, x, y }; }
    static constexpr AffineTransform scaling(double sx, double sy) noexcept { return { sx, 0, 0, sy, 0, 0 }; }
    /// Counter-clockwise in a y-up space; `radians` may be any value. Exact for multiples of 90°.
    static AffineTransform rotation(double radians) noexcept;

    constexpr bool isIdentity() const noexcept { return *this == AffineTransform {}; }

    /// The receiver, then `next`.
    constexpr AffineTransform concat(const AffineTransform& next) const noexcept
    {
        return { a * next.a + b * next.c, a * next.b + b * next.d, c * next.a + d * next.c, c * next.b + d * next.d,
            tx * next.a + ty * next.c + next.tx, tx * next.b + ty * next.d + next.ty };
    }
    constexpr AffineTransform translated(double x, double y) const noexcept { return translation(x, y).concat(*this); }
    constexpr AffineTransform scaled(double sx, double sy) const noexcept { return scaling(sx, sy).concat(*this); }
    AffineTransform rotated(double radians) const noexcept { return rotation(radians).concat(*this); }

    constexpr double determinant() const noexcept { return a * d - b * c; }
    /// The inverse; nullopt for a singular transform (determinant 0).
    constexpr std::optional<AffineTransform> inverted() const noexcept
    {
        double det = determinant();
        if (det == 0)
            return std::nullopt;
        return AffineTransform { d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det,
            (b * tx - a * ty) / det };
    }

    constexpr Point apply(Point p) const noexcept { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    /// Sizes are vectors: no translation.
    constexpr Size apply(Size s) const noexcept { return { a * s.width + c * s.height, b * s.width + d * s.height }; }
    /// The smallest upright rectangle holding the transformed corners.
    Rect apply(const Rect& r) const noexcept;
};

} // namespace plat
