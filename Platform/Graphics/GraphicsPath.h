#pragma once

#include "Platform/Graphics/AffineTransform.h"
#include "Platform/Graphics/Geometry.h"

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace plat {

/// How the inside of a path is decided where it crosses itself.
enum class WindingRule : int { NonZero = 0, EvenOdd = 1 };

enum class PathElementType : int { MoveTo = 0, LineTo = 1, CurveTo = 2, ClosePath = 3 };

/// One element: move and line use points[0]; a cubic curve has control points 0 and 1 and ends at
/// point 2; close uses none.
struct PathElement {
    PathElementType type { PathElementType::MoveTo };
    std::array<Point, 3> points {};
    friend bool operator==(const PathElement&, const PathElement&) = default;
    std::size_t pointCount() const;
};

/// An immutable path: a list of elements shared between copies, cheap to copy and pass by value.
/// Made from a bezier path (`BezierPath::graphicsPath`) or from elements; drawn by graphics contexts.
class GraphicsPath {
public:
    GraphicsPath() = default;
    explicit GraphicsPath(std::vector<PathElement> elements);

    const std::vector<PathElement>& elements() const;
    std::size_t elementCount() const { return m_elements ? m_elements->size() : 0; }
    bool isEmpty() const { return elementCount() == 0; }

    /// The smallest rectangle holding every point, control points included; zero for an empty path.
    Rect controlPointBounds() const;
    /// The smallest rectangle holding the drawn outline (curve extremes, not control points).
    Rect bounds() const;
    /// Whether `point` is inside under the rule; open subpaths count as closed.
    bool containsPoint(Point point, WindingRule rule = WindingRule::NonZero) const;
    GraphicsPath transformed(const AffineTransform& transform) const;

    friend bool operator==(const GraphicsPath& a, const GraphicsPath& b) { return a.elements() == b.elements(); }

private:
    std::shared_ptr<const std::vector<PathElement>> m_elements;
};

} // namespace plat
