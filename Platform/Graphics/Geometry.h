#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

/// Plain geometry in points, passed by value.
struct Point {
    double x {};
    double y {};
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    double width {};
    double height {};
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

constexpr Rect makeRect(double x, double y, double width, double height) noexcept
{
    return { { x, y }, { width, height } };
}

// Edges and centres. A rectangle with a negative size still answers its stored origin as min.
constexpr double minX(const Rect& r) noexcept
{
    return r.origin.x;
}
constexpr double minY(const Rect& r) noexcept
{
    return r.origin.y;
}
constexpr double maxX(const Rect& r) noexcept
{
    return r.origin.x + r.size.width;
}
constexpr double maxY(const Rect& r) noexcept
{
    return r.origin.y + r.size.height;
}
constexpr double midX(const Rect& r) noexcept
{
    return r.origin.x + r.size.width / 2;
}
constexpr double midY(const Rect& r) noexcept
{
    return r.origin.y + r.size.height / 2;
}

/// A rectangle without area: width or height zero or negative (or not a number).
constexpr bool isEmpty(const Rect& r) noexcept
{
    return !(r.size.width > 0) || !(r.size.height > 0);
}

/// Moves the edges inward by dx on the left and right and dy at top and bottom; negative values
/// grow the rectangle. The result may have a negative size.
constexpr Rect insetRect(const Rect& r, double dx, double dy) noexcept
{
    return { { r.origin.x + dx, r.origin.y + dy }, { r.size.width - 2 * dx, r.size.height - 2 * dy } };
}
constexpr Rect offsetRect(const Rect& r, double dx, double dy) noexcept
{
    return { { r.origin.x + dx, r.origin.y + dy }, r.size };
}

/// The smallest rectangle holding both; an empty rectangle adds nothing.
Rect unionRect(const Rect& a, const Rect& b) noexcept;
/// The common part; the zero rectangle when they do not overlap (touching edges do not).
Rect intersectionRect(const Rect& a, const Rect& b) noexcept;
bool intersectsRect(const Rect& a, const Rect& b) noexcept;
/// Lower edges inside, upper edges outside: x in [minX, maxX), y in [minY, maxY).
bool containsPoint(const Rect& r, Point p) noexcept;
/// The smallest rectangle with whole-number edges that holds `r`; the zero rectangle for an
/// empty one.
Rect integralRect(const Rect& r) noexcept;

/// "{x, y}", "{w, h}" and "{{x, y}, {w, h}}". Reading answers nullopt when the text does not
/// hold the numbers in braces.
std::string stringFromPoint(Point p);
std::string stringFromSize(Size s);
std::string stringFromRect(const Rect& r);
std::optional<Point> pointFromString(std::string_view text);
std::optional<Size> sizeFromString(std::string_view text);
std::optional<Rect> rectFromString(std::string_view text);

} // namespace plat
