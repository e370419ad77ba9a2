/*
 * Builds outlines and draws shapes, images and single lines of text into whichever graphics
 * context is current. The drawing functions look that context up themselves and do nothing when
 * there is none, so callers need no check of their own. Paths come from the two builders and go to
 * the fill and stroke functions, while text is measured with lineSize first and that size is
 * handed to drawLine. Work that needs a clip or a changed transform is bracketed by a save and a
 * restore of the graphics state.
 */
#include "Platform/UI/Internal/CellDrawing.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Internal/PictureCache.h"

#include <algorithm>
#include <cmath>

namespace plat::detail {

namespace {

    // The control-point distance that makes a cubic curve follow a quarter circle.
    constexpr double QuarterCircle = 0.5522847498;

    PathElement moveTo(double x, double y)
    {
        return { PathElementType::MoveTo, { Point { x, y } } };
    }

    PathElement lineTo(double x, double y)
    {
        return { PathElementType::LineTo, { Point { x, y } } };
    }

    PathElement curveTo(Point c1, Point c2, Point end)
    {
        return { PathElementType::CurveTo, { c1, c2, end } };
    }

} // namespace

GraphicsPath roundedRectPath(const Rect& rect, double radius)
{
    if (isEmpty(rect))
        return {};
    // A 100 by 20 rectangle with radius 50 gets r = 10: the corners of each short side then meet
    // and the straight piece between them has no length. A negative radius becomes 0.
    const double r = std::clamp(radius, 0.0, std::min(rect.size.width, rect.size.height) / 2);
    const double x0 = minX(rect), y0 = minY(rect), x1 = maxX(rect), y1 = maxY(rect);
    if (r <= 0)
        return GraphicsPath(
            { moveTo(x0, y0), lineTo(x1, y0), lineTo(x1, y1), lineTo(x0, y1), { PathElementType::ClosePath, {} } });
    // The control points lie k beyond the start of each corner and k before its end, along the
    // edges. With r = 10, k is about 5.52.
    const double k = r * QuarterCircle;
    return GraphicsPath({
        moveTo(x0 + r, y0),
        lineTo(x1 - r, y0),
        curveTo({ x1 - r + k, y0 }, { x1, y0 + r - k }, { x1, y0 + r }),
        lineTo(x1, y1 - r),
        curveTo({ x1, y1 - r + k }, { x1 - r + k, y1 }, { x1 - r, y1 }),
        lineTo(x0 + r, y1),
        curveTo({ x0 + r - k, y1 }, { x0, y1 - r + k }, { x0, y1 - r }),
        lineTo(x0, y0 + r),
        curveTo({ x0, y0 + r - k }, { x0 + r - k, y0 }, { x0 + r, y0 }),
        { PathElementType::ClosePath, {} },
    });
}

GraphicsPath ovalPath(const Rect& rect)
{
    if (isEmpty(rect))
        return {};
    // Four quarter curves, starting at the point of largest x. Separate distances per axis let the
    // circle's constant serve an ellipse too.
    const double cx = midX(rect), cy = midY(rect);
    const double rx = rect.size.width / 2, ry = rect.size.height / 2;
    const double kx = rx * QuarterCircle, ky = ry * QuarterCircle;
    return GraphicsPath({
        moveTo(cx + rx, cy),
        curveTo({ cx + rx, cy + ky }, { cx + kx, cy + ry }, { cx, cy + ry }),
        curveTo({ cx - kx, cy + ry }, { cx - rx, cy + ky }, { cx - rx, cy }),
        curveTo({ cx - rx, cy - ky }, { cx - kx, cy - ry }, { cx, cy - ry }),
        curveTo({ cx + kx, cy - ry }, { cx + rx, cy - ky }, { cx + rx, cy }),
        { PathElementType::ClosePath, {} },
    });
}

void fillPath(const GraphicsPath& path, const Color& color)
{
    if (Ref<GraphicsContext> context = GraphicsContext::current()) {
        // The colour stays set in the context afterwards, as no state is saved here; strokePath,
        // by contrast, puts colour and line width back.
        context->setFillColor(color);
        context->fillPath(path);
    }
}

void fillPathWithGradient(const GraphicsPath& path, const Rect& bounds, const Ref<Color>& top, const Ref<Color>& bottom)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context || path.isEmpty() || !top || !bottom)
        return;
    // Restoring is what takes the clip away again; without the pair, later drawing would stay
    // confined to this path.
    context->saveGraphicsState();
    context->clipToPath(path);
    // The bounds decide where the colours run and the path only where they show, so a path over
    // the upper half of the bounds shows half of the blend.
    context->drawLinearGradient(
        { { 0, top }, { 1, bottom } }, { midX(bounds), minY(bounds) }, { midX(bounds), maxY(bounds) });
    context->restoreGraphicsState();
}

void strokePath(const GraphicsPath& path, const Color& color, double width)
{
    if (Ref<GraphicsContext> context = GraphicsContext::current()) {
        context->saveGraphicsState();
        context->setStrokeColor(color);
        context->setLineWidth(width);
        context->strokePath(path);
        context->restoreGraphicsState();
    }
}

void fillRect(const Rect& rect, const Color& color)
{
    if (Ref<GraphicsContext> context = GraphicsContext::current()) {
        context->setFillColor(color);
        context->fillRect(rect);
    }
}

bool currentSpaceIsFlipped()
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return false;
    // The determinant's sign tells a mirroring from a rotation: a flip with a = 1 and d = -1 gives
    // -1, while a half turn with a = -1 and d = -1 gives 1 and counts as not flipped.
    const AffineTransform m = context->ctm();
    // The device space runs upwards, so a user space that runs downwards has a mirrored transform.
    return m.a * m.d - m.b * m.c < 0;
}

Rect scaledImageRect(Size imageSize, const Rect& rect, ImageScaling scaling)
{
    // The negated comparisons also catch NaN, and they keep zero out of the divisions below.
    if (!(imageSize.width > 0) || !(imageSize.height > 0) || isEmpty(rect))
        return {};
    Size size = imageSize;
    switch (scaling) {
    case ImageScaling::AxesIndependently:
        return rect;
    // The image keeps its own size and may reach past the rectangle on both sides, since nothing
    // here clips it.
    case ImageScaling::None:
        break;
    case ImageScaling::ProportionallyDown:
    case ImageScaling::ProportionallyUpOrDown: {
        // The tighter side decides, so the whole image fits. A 200 by 100 image in a 100 by 100
        // rectangle has ratios 0.5 and 1, which makes it 100 by 50 with 25 points free above and
        // below. A 50 by 50 image there has factor 2, which ProportionallyDown limits to 1.
        double factor = std::min(rect.size.width / imageSize.width, rect.size.height / imageSize.height);
        if (scaling == ImageScaling::ProportionallyDown)
            factor = std::min(factor, 1.0);
        size = { imageSize.width * factor, imageSize.height * factor };
        break;
    }
    }
    return { { midX(rect) - size.width / 2, midY(rect) - size.height / 2 }, size };
}

void drawImage(const Image& image, const Rect& rect, double fraction)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context || isEmpty(rect))
        return;
    if (!currentSpaceIsFlipped()) {
        image.drawInRect(rect, {}, CompositingOperation::SourceOver, fraction, ImageFlipping::IgnoreFlipped);
        return;
    }
    // Mirror about the rectangle's middle so the image's top stays at the top.
    context->saveGraphicsState();
    // Together with the scale this maps y to 2 * minY + height - y. For a rectangle from y 10 to
    // 30 the shift is 40, so 10 and 30 trade places and the image still fills the same rectangle.
    context->translate(0, 2 * minY(rect) + rect.size.height);
    context->scale(1, -1);
    image.drawInRect(rect, {}, CompositingOperation::SourceOver, fraction, ImageFlipping::IgnoreFlipped);
    context->restoreGraphicsState();
}

Size lineSize(std::string_view text, const Ref<Font>& font)
{
    // Empty text still takes up a line's height, so a layout based on it does not collapse;
    // without a font the height is 0 as well.
    if (text.empty())
        return { 0, font ? font->lineHeight() : 0 };
    return AttributedString(text, { font, nullptr }).size();
}

Rect drawLine(std::string_view text, Size size, const Ref<Font>& font, const Ref<Color>& color, const Rect& rect,
    TextAlignment alignment)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context || text.empty() || isEmpty(rect))
        return {};
    // A line wider than the rectangle would start left of it when centred or right-aligned, so the
    // start is held at the left edge and the text loses its end instead. In a rectangle from x 10,
    // 40 wide, a centred line of 60 gives 0, which becomes 10.
    double x = minX(rect);
    if (alignment == TextAlignment::Center)
        x = midX(rect) - size.width / 2;
    else if (alignment == TextAlignment::Right)
        x = maxX(rect) - size.width;
    // Whole points keep the glyphs as sharp as the text system draws them.
    x = std::round(std::max(x, minX(rect)));
    const double y = std::round(midY(rect) - size.height / 2);
    // This is the full line even when it is clipped, so the answer can reach beyond the rectangle.
    const Rect line { { x, y }, size };
    const bool clip = size.width > rect.size.width || size.height > rect.size.height;
    if (clip) {
        context->saveGraphicsState();
        context->clipToRect(rect);
    }
    // The point is the line's top-left in a flipped space and its bottom-left otherwise: the
    // smaller y either way.
    drawTextLine(text, font, color, { x, y });
    if (clip)
        context->restoreGraphicsState();
    return line;
}

} // namespace plat::detail
