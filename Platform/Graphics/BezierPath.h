#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/AffineTransform.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/GraphicsPath.h"

#include <vector>

namespace plat {

enum class ArcDirection { Counterclockwise, Clockwise };

/// A mutable path with its own stroke settings, drawn into the current graphics context. Built
/// from moves, lines, cubic curves and closes, or from rectangles, ovals, rounded rectangles and
/// arcs; `graphicsPath` gives the immutable form. Angles are in degrees, counter-clockwise in a
/// y-up space; quarter circles are cubic curves with control points 0.55228475 × radius along the
/// tangents.
class BezierPath : public Object {
    PLAT_OBJECT(BezierPath, Object)
public:
    static Ref<BezierPath> create();
    static Ref<BezierPath> createWithRect(const Rect& rect);
    static Ref<BezierPath> createWithOvalInRect(const Rect& rect);
    /// Radii are clamped to half the width and half the height; zero radii give a plain rectangle.
    static Ref<BezierPath> createWithRoundedRect(const Rect& rect, double xRadius, double yRadius);
    static Ref<BezierPath> createWithGraphicsPath(const GraphicsPath& path);

    /// The line width paths get when made; 1.
    static constexpr double defaultLineWidth = 1.0;

    void moveTo(Point point);
    /// Without a current point, lines and curves start with a move to (0, 0).
    void lineTo(Point point);
    void curveTo(Point end, Point control1, Point control2);
    /// Closes the current subpath; the current point goes back to its start.
    void closePath();
    void removeAllPoints();

    /// Rectangle: moves to the origin, then counter-clockwise (in y-up space) round the corners, closed.
    void appendRect(const Rect& rect);
    /// Starts at the right middle point and runs counter-clockwise in four quarter curves, closed.
    void appendOvalInRect(const Rect& rect);
    /// Starts at the bottom edge after the bottom-left corner and runs counter-clockwise, closed.
    void appendRoundedRect(const Rect& rect, double xRadius, double yRadius);
    /// An arc from `startAngle` to `endAngle` in the direction given, in curves of at most 90°;
    /// preceded by a line from the current point to the arc's start (a move when the path is
    /// empty). Arcs are at most a full circle; equal angles add only the start point.
    void appendArc(Point center, double radius, double startAngle, double endAngle,
        ArcDirection direction = ArcDirection::Counterclockwise);
    void appendPath(const BezierPath& path);
    void appendPath(const GraphicsPath& path);

    std::size_t elementCount() const { return m_elements.size(); }
    /// The element at `index`; raises a range exception past the end.
    const PathElement& elementAtIndex(std::size_t index) const;
    bool isEmpty() const { return m_elements.empty(); }
    /// The end of the last element; (0, 0) for an empty path.
    Point currentPoint() const;
    /// Every point, control points included.
    Rect controlPointBounds() const;
    /// The outline's extent (curve extremes, not control points).
    Rect bounds() const;
    /// Whether the point is inside under the path's winding rule.
    bool containsPoint(Point point) const;
    void transformUsingAffineTransform(const AffineTransform& transform);

    WindingRule windingRule() const { return m_windingRule; }
    void setWindingRule(WindingRule rule) { m_windingRule = rule; }
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width) { m_lineWidth = width; }
    LineCap lineCapStyle() const { return m_lineCap; }
    void setLineCapStyle(LineCap cap) { m_lineCap = cap; }
    LineJoin lineJoinStyle() const { return m_lineJoin; }
    void setLineJoinStyle(LineJoin join) { m_lineJoin = join; }
    double miterLimit() const { return m_miterLimit; }
    void setMiterLimit(double limit) { m_miterLimit = limit; }
    const std::vector<double>& lineDash() const { return m_dash; }
    double lineDashPhase() const { return m_dashPhase; }
    void setLineDash(std::vector<double> lengths, double phase = 0);

    /// Fill with the current context's fill source and the path's winding rule.
    void fill() const;
    /// Stroke with the path's line settings.
    void stroke() const;
    /// Narrows the current context's clip to the path.
    void addClip() const;

    /// The immutable form of the elements.
    GraphicsPath graphicsPath() const { return GraphicsPath(m_elements); }
    Ref<Object> clone() const override;

protected:
    BezierPath() = default;

private:
    void ensureCurrentPoint();

    std::vector<PathElement> m_elements;
    Point m_subpathStart;
    WindingRule m_windingRule { WindingRule::NonZero };
    double m_lineWidth { defaultLineWidth };
    LineCap m_lineCap { LineCap::Butt };
    LineJoin m_lineJoin { LineJoin::Miter };
    double m_miterLimit { 10 };
    std::vector<double> m_dash;
    double m_dashPhase {};
};

} // namespace plat
