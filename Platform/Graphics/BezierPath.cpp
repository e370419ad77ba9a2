/*
 * Builds outlines as a flat list of move, line, curve and close elements and hands them to the
 * current graphics context. Rectangles, ovals, rounded rectangles, arcs and appended paths are
 * broken down into moveTo, lineTo, curveTo and closePath, the only methods that push elements.
 * m_subpathStart is kept beside the list because a close element carries no point of its own.
 * Bounds, hit tests and drawing first turn the list into a GraphicsPath and leave the work to that
 * or to the context.
 */
#include "Platform/Graphics/BezierPath.h"

#include "Platform/Foundation/Exception.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

PLAT_DEFINE_CLASS(BezierPath)

namespace {

    // Equals 4/3 × (√2 − 1) to eight places, the ratio appendArc gets from its tangent formula for
    // a 90° step.
    constexpr double kappa = 0.55228475;

    // Exact for multiples of 90°, so arcs through the axes land on whole numbers.
    void cosSinDegrees(double degrees, double& cosine, double& sine)
    {
        double quarters = degrees / 90;
        if (quarters == std::round(quarters)) {
            static constexpr double cosines[] = { 1, 0, -1, 0 };
            static constexpr double sines[] = { 0, 1, 0, -1 };
            // Reduced to within one turn before the cast, so large angles fit too. fmod keeps the
            // sign: -90 gives -1, shifted to 3, so cosine 0 and sine -1.
            auto q = static_cast<long long>(std::fmod(std::round(quarters), 4.0));
            if (q < 0)
                q += 4;
            cosine = cosines[q];
            sine = sines[q];
            return;
        }
        double radians = degrees * std::numbers::pi / 180;
        cosine = std::cos(radians);
        sine = std::sin(radians);
    }

    Point endPoint(const PathElement& e)
    {
        // Curves keep their end last, after both control points. A close has no point to give, so
        // currentPoint handles closes before calling this.
        return e.type == PathElementType::CurveTo ? e.points[2] : e.points[0];
    }

} // namespace

Ref<BezierPath> BezierPath::create()
{
    return makeObject<BezierPath>();
}

Ref<BezierPath> BezierPath::createWithRect(const Rect& rect)
{
    auto path = create();
    path->appendRect(rect);
    return path;
}

Ref<BezierPath> BezierPath::createWithOvalInRect(const Rect& rect)
{
    auto path = create();
    path->appendOvalInRect(rect);
    return path;
}

Ref<BezierPath> BezierPath::createWithRoundedRect(const Rect& rect, double xRadius, double yRadius)
{
    auto path = create();
    path->appendRoundedRect(rect, xRadius, yRadius);
    return path;
}

Ref<BezierPath> BezierPath::createWithGraphicsPath(const GraphicsPath& graphicsPath)
{
    auto path = create();
    path->appendPath(graphicsPath);
    return path;
}

void BezierPath::moveTo(Point point)
{
    m_elements.push_back({ PathElementType::MoveTo, { point } });
    m_subpathStart = point;
}

void BezierPath::ensureCurrentPoint()
{
    // Makes the implied move explicit, so every subpath in the list starts with a MoveTo. A line
    // added right after a close therefore adds two elements: a move to the closed subpath's start,
    // then the line.
    if (m_elements.empty())
        moveTo({ 0, 0 });
    else if (m_elements.back().type == PathElementType::ClosePath)
        moveTo(m_subpathStart);
}

void BezierPath::lineTo(Point point)
{
    ensureCurrentPoint();
    m_elements.push_back({ PathElementType::LineTo, { point } });
}

void BezierPath::curveTo(Point end, Point control1, Point control2)
{
    ensureCurrentPoint();
    // The end comes first in the parameters but last in the element; endPoint and appendPath rely
    // on this stored order.
    m_elements.push_back({ PathElementType::CurveTo, { control1, control2, end } });
}

void BezierPath::closePath()
{
    // Closing an empty or already closed path adds nothing, so two closes never stand side by
    // side.
    if (m_elements.empty() || m_elements.back().type == PathElementType::ClosePath)
        return;
    m_elements.push_back({ PathElementType::ClosePath, {} });
}

void BezierPath::removeAllPoints()
{
    // Only the outline goes; winding rule, line settings and dash stay for the next one.
    m_elements.clear();
    m_subpathStart = {};
}

void BezierPath::appendRect(const Rect& r)
{
    double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    moveTo({ x0, y0 });
    lineTo({ x1, y0 });
    lineTo({ x1, y1 });
    lineTo({ x0, y1 });
    closePath();
}

void BezierPath::appendOvalInRect(const Rect& r)
{
    double rx = r.size.width / 2, ry = r.size.height / 2;
    double cx = r.origin.x + rx, cy = r.origin.y + ry;
    double kx = rx * kappa, ky = ry * kappa;
    // For a rectangle at (0, 0) of 100 × 50 the start is (100, 25), and the first quarter ends at
    // (50, 50) with controls near (100, 38.8) and (77.6, 50).
    moveTo({ cx + rx, cy });
    curveTo({ cx, cy + ry }, { cx + rx, cy + ky }, { cx + kx, cy + ry });
    curveTo({ cx - rx, cy }, { cx - kx, cy + ry }, { cx - rx, cy + ky });
    curveTo({ cx, cy - ry }, { cx - rx, cy - ky }, { cx - kx, cy - ry });
    curveTo({ cx + rx, cy }, { cx + kx, cy - ry }, { cx + rx, cy - ky });
    closePath();
}

void BezierPath::appendRoundedRect(const Rect& r, double xRadius, double yRadius)
{
    // std::clamp needs an upper bound no lower than the lower one, hence the absolute size. A
    // radius of 15 on both axes in a 100 × 20 rectangle becomes 15 across and 10 down.
    double rx = std::clamp(xRadius, 0.0, std::abs(r.size.width) / 2);
    double ry = std::clamp(yRadius, 0.0, std::abs(r.size.height) / 2);
    if (rx == 0 || ry == 0) {
        appendRect(r);
        return;
    }
    double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
    double kx = rx * kappa, ky = ry * kappa;
    moveTo({ x0 + rx, y0 });
    lineTo({ x1 - rx, y0 });
    curveTo({ x1, y0 + ry }, { x1 - rx + kx, y0 }, { x1, y0 + ry - ky });
    lineTo({ x1, y1 - ry });
    curveTo({ x1 - rx, y1 }, { x1, y1 - ry + ky }, { x1 - rx + kx, y1 });
    lineTo({ x0 + rx, y1 });
    curveTo({ x0, y1 - ry }, { x0 + rx - kx, y1 }, { x0, y1 - ry + ky });
    lineTo({ x0, y0 + ry });
    curveTo({ x0 + rx, y0 }, { x0, y0 + ry - ky }, { x0 + rx - kx, y0 });
    closePath();
}

void BezierPath::appendArc(Point center, double radius, double startAngle, double endAngle, ArcDirection direction)
{
    // A NaN or infinite value would spread into every point and the segment count, so such an arc
    // adds nothing, not even its start point.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(radius))
        return;
    double c, s;
    cosSinDegrees(startAngle, c, s);
    Point start { center.x + radius * c, center.y + radius * s };
    if (m_elements.empty())
        moveTo(start);
    else
        lineTo(start);
    // The sweep, signed by direction and at most a full turn.
    double sweep = endAngle - startAngle;
    // A sweep against the direction is wrapped to the other way round: 90 to 0 counterclockwise is
    // -90, which becomes 270. One that already runs the right way is only capped, so 0 to 720 is a
    // single full circle.
    if (direction == ArcDirection::Counterclockwise) {
        if (sweep < 0)
            sweep = std::fmod(sweep, 360.0) + 360.0;
        sweep = std::min(sweep, 360.0);
    } else {
        if (sweep > 0)
            sweep = std::fmod(sweep, 360.0) - 360.0;
        sweep = std::max(sweep, -360.0);
    }
    if (sweep == 0)
        return;
    // The small subtraction keeps rounding noise from adding a segment: a sweep a hair over 90
    // still takes one curve. A sweep of 270 takes three.
    int segments = static_cast<int>(std::ceil(std::abs(sweep) / 90.0 - 1e-9));
    double step = sweep / segments;
    // Control distance for one step of the arc. It is negative for clockwise steps, which turns
    // the tangents round, so the curve below needs no case for direction.
    double k = 4.0 / 3.0 * std::tan(step * std::numbers::pi / 180 / 4) * radius;
    double angle = startAngle;
    for (int i = 0; i < segments; ++i) {
        double c0, s0, c1, s1;
        cosSinDegrees(angle, c0, s0);
        // The last step ends on the exact end angle instead of the sum of rounded steps, so whole
        // quarter turns still reach the exact branch of cosSinDegrees.
        double next = i + 1 == segments ? startAngle + sweep : angle + step;
        cosSinDegrees(next, c1, s1);
        Point p0 { center.x + radius * c0, center.y + radius * s0 };
        Point p1 { center.x + radius * c1, center.y + radius * s1 };
        curveTo(p1, { p0.x - k * s0, p0.y + k * c0 }, { p1.x + k * s1, p1.y - k * c1 });
        angle = next;
    }
}

void BezierPath::appendPath(const BezierPath& path)
{
    appendPath(path.graphicsPath());
}

void BezierPath::appendPath(const GraphicsPath& path)
{
    // Replays the elements through the building methods, so m_subpathStart stays right and a line
    // or curve that follows a close gets its move.
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            moveTo(e.points[0]);
            break;
        case PathElementType::LineTo:
            lineTo(e.points[0]);
            break;
        case PathElementType::CurveTo:
            curveTo(e.points[2], e.points[0], e.points[1]);
            break;
        case PathElementType::ClosePath:
            closePath();
            break;
        }
    }
}

const PathElement& BezierPath::elementAtIndex(std::size_t index) const
{
    if (index >= m_elements.size()) {
        Exception::raise(std::string(ExceptionName::Range),
            "elementAtIndex: index (" + std::to_string(index) + ") beyond bounds (" + std::to_string(m_elements.size())
                + ")");
    }
    // The reference points into the element list; adding or removing elements can leave it
    // dangling.
    return m_elements[index];
}

Point BezierPath::currentPoint() const
{
    if (m_elements.empty())
        return {};
    if (m_elements.back().type == PathElementType::ClosePath)
        return m_subpathStart;
    return endPoint(m_elements.back());
}

Rect BezierPath::controlPointBounds() const
{
    return graphicsPath().controlPointBounds();
}

Rect BezierPath::bounds() const
{
    return graphicsPath().bounds();
}

bool BezierPath::containsPoint(Point point) const
{
    return graphicsPath().containsPoint(point, m_windingRule);
}

void BezierPath::transformUsingAffineTransform(const AffineTransform& transform)
{
    for (PathElement& e : m_elements) {
        for (std::size_t i = 0; i < e.pointCount(); ++i)
            e.points[i] = transform.apply(e.points[i]);
    }
    // The start must move with the points, or currentPoint after a close, and the move put in
    // before the next line, would use the old place.
    m_subpathStart = transform.apply(m_subpathStart);
}

void BezierPath::setLineDash(std::vector<double> lengths, double phase)
{
    m_dash = std::move(lengths);
    m_dashPhase = phase;
}

void BezierPath::fill() const
{
    if (Ref<GraphicsContext> context = GraphicsContext::current())
        context->fillPath(graphicsPath(), m_windingRule);
}

void BezierPath::stroke() const
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    // The saved state keeps this path's width, cap, join, miter limit and dash from leaking into
    // later drawing in the same context.
    context->saveGraphicsState();
    context->setLineWidth(m_lineWidth);
    context->setLineCap(m_lineCap);
    context->setLineJoin(m_lineJoin);
    context->setMiterLimit(m_miterLimit);
    context->setLineDash(m_dash, m_dashPhase);
    context->strokePath(graphicsPath());
    context->restoreGraphicsState();
}

void BezierPath::addClip() const
{
    if (Ref<GraphicsContext> context = GraphicsContext::current())
        context->clipToPath(graphicsPath(), m_windingRule);
}

Ref<Object> BezierPath::clone() const
{
    // Copies field by field, so a new member has to be added here too. The subpath start is
    // included so that a copy of a closed path continues from the same point.
    auto path = create();
    path->m_elements = m_elements;
    path->m_subpathStart = m_subpathStart;
    path->m_windingRule = m_windingRule;
    path->m_lineWidth = m_lineWidth;
    path->m_lineCap = m_lineCap;
    path->m_lineJoin = m_lineJoin;
    path->m_miterLimit = m_miterLimit;
    path->m_dash = m_dash;
    path->m_dashPhase = m_dashPhase;
    return path;
}

} // namespace plat
