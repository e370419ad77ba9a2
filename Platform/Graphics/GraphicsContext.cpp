/*
 * Draws shapes, images and gradients into a bitmap through cairo. Graphics state is split in two:
 * cairo holds the transform, clip and line settings, while `m_state` holds the sources, operation,
 * alpha and interpolation, so saving and restoring move both stacks together. The split state is
 * handed to cairo just before each paint. Fills, frames and clearing all go through
 * `paintClippedTo`, which clips to the shape and paints inside it, whereas strokes, images and
 * gradients set up their own clip and source. A separate static slot and list track which context
 * is current.
 */
#include "Platform/Graphics/GraphicsContext.h"

#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(GraphicsContext)

namespace {

    // A static inside a function is built on first use, so the slot is ready even for code that
    // runs during static initialisation.
    Ref<GraphicsContext>& currentSlot()
    {
        static Ref<GraphicsContext> s_current;
        return s_current;
    }

    // Contexts displaced by `push`, latest last. Entries may be null, since pushing with no
    // current context records that too.
    std::vector<Ref<GraphicsContext>>& pushedContexts()
    {
        static std::vector<Ref<GraphicsContext>> s_pushed;
        return s_pushed;
    }

    cairo_operator_t cairoOperator(CompositingOperation operation)
    {
        // Without a default case, compilers can warn when an enumerator is left out. A number
        // outside the enum, which a cast from an integer can produce, leaves the switch and draws
        // as source-over.
        switch (operation) {
        case CompositingOperation::Clear:
            return CAIRO_OPERATOR_CLEAR;
        case CompositingOperation::Copy:
            return CAIRO_OPERATOR_SOURCE;
        case CompositingOperation::SourceOver:
            return CAIRO_OPERATOR_OVER;
        case CompositingOperation::SourceIn:
            return CAIRO_OPERATOR_IN;
        case CompositingOperation::SourceOut:
            return CAIRO_OPERATOR_OUT;
        case CompositingOperation::SourceAtop:
            return CAIRO_OPERATOR_ATOP;
        case CompositingOperation::DestinationOver:
            return CAIRO_OPERATOR_DEST_OVER;
        case CompositingOperation::DestinationIn:
            return CAIRO_OPERATOR_DEST_IN;
        case CompositingOperation::DestinationOut:
            return CAIRO_OPERATOR_DEST_OUT;
        case CompositingOperation::DestinationAtop:
            return CAIRO_OPERATOR_DEST_ATOP;
        case CompositingOperation::XOR:
            return CAIRO_OPERATOR_XOR;
        case CompositingOperation::PlusDarker:
            return CAIRO_OPERATOR_DARKEN;
        case CompositingOperation::Highlight:
            return CAIRO_OPERATOR_OVER;
        case CompositingOperation::PlusLighter:
            return CAIRO_OPERATOR_ADD;
        case CompositingOperation::Multiply:
            return CAIRO_OPERATOR_MULTIPLY;
        case CompositingOperation::Screen:
            return CAIRO_OPERATOR_SCREEN;
        case CompositingOperation::Overlay:
            return CAIRO_OPERATOR_OVERLAY;
        case CompositingOperation::Darken:
            return CAIRO_OPERATOR_DARKEN;
        case CompositingOperation::Lighten:
            return CAIRO_OPERATOR_LIGHTEN;
        case CompositingOperation::ColorDodge:
            return CAIRO_OPERATOR_COLOR_DODGE;
        case CompositingOperation::ColorBurn:
            return CAIRO_OPERATOR_COLOR_BURN;
        case CompositingOperation::SoftLight:
            return CAIRO_OPERATOR_SOFT_LIGHT;
        case CompositingOperation::HardLight:
            return CAIRO_OPERATOR_HARD_LIGHT;
        case CompositingOperation::Difference:
            return CAIRO_OPERATOR_DIFFERENCE;
        case CompositingOperation::Exclusion:
            return CAIRO_OPERATOR_EXCLUSION;
        case CompositingOperation::Hue:
            return CAIRO_OPERATOR_HSL_HUE;
        case CompositingOperation::Saturation:
            return CAIRO_OPERATOR_HSL_SATURATION;
        case CompositingOperation::Color:
            return CAIRO_OPERATOR_HSL_COLOR;
        case CompositingOperation::Luminosity:
            return CAIRO_OPERATOR_HSL_LUMINOSITY;
        }
        return CAIRO_OPERATOR_OVER;
    }

    // Operators whose result outside the source's coverage is not the destination.
    bool reachesOutsideShape(CompositingOperation operation)
    {
        // Only `strokePath` asks this. Fills are clipped to their own shape before painting, so no
        // operator can change pixels beyond it.
        switch (operation) {
        case CompositingOperation::Clear:
        case CompositingOperation::Copy:
        case CompositingOperation::SourceIn:
        case CompositingOperation::SourceOut:
        case CompositingOperation::DestinationIn:
        case CompositingOperation::DestinationAtop:
            return true;
        default:
            return false;
        }
    }

    cairo_filter_t cairoFilter(ImageInterpolation interpolation)
    {
        // `Default` shares the filter of `Medium`, and so does a number outside the enum.
        switch (interpolation) {
        case ImageInterpolation::None:
            return CAIRO_FILTER_NEAREST;
        case ImageInterpolation::Low:
            return CAIRO_FILTER_FAST;
        case ImageInterpolation::Medium:
        case ImageInterpolation::Default:
            return CAIRO_FILTER_GOOD;
        case ImageInterpolation::High:
            return CAIRO_FILTER_BEST;
        }
        return CAIRO_FILTER_GOOD;
    }

    cairo_matrix_t toCairo(const AffineTransform& t)
    {
        cairo_matrix_t m;
        // cairo takes xx, yx, xy, yy, x0, y0, which is the order of a, b, c, d, tx, ty here, so
        // nothing is transposed.
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        return m;
    }

    AffineTransform fromCairo(const cairo_matrix_t& m)
    {
        // `yx` comes before `xy` to mirror `toCairo`. Swapping them would turn rotations the other
        // way.
        return { m.xx, m.yx, m.xy, m.yy, m.x0, m.y0 };
    }

    // Sets `pixelToUser` (inverted) as the pattern's matrix; false for a degenerate mapping.
    bool setPatternMatrix(cairo_pattern_t* pattern, const AffineTransform& pixelToUser)
    {
        // cairo's pattern matrix runs from user space to pattern pixels, the reverse of what
        // callers work out, hence the inversion. On false the pattern keeps the matrix it had.
        auto inverse = pixelToUser.inverted();
        if (!inverse)
            return false;
        cairo_matrix_t m = toCairo(*inverse);
        cairo_pattern_set_matrix(pattern, &m);
        return true;
    }

    bool isEmptyRect(const Rect& r)
    {
        // Negated comparisons make NaN sides count as empty, along with zero and negative ones.
        return !(r.size.width > 0) || !(r.size.height > 0);
    }

    GraphicsPath rectPath(const Rect& r)
    {
        // Corners run (x0, y0), (x1, y0), (x1, y1), (x0, y1). Every rectangle with positive sides
        // therefore winds the same way, which `frameRect` has to allow for.
        double x0 = r.origin.x, y0 = r.origin.y, x1 = x0 + r.size.width, y1 = y0 + r.size.height;
        return GraphicsPath({ { PathElementType::MoveTo, { Point { x0, y0 } } },
            { PathElementType::LineTo, { Point { x1, y0 } } }, { PathElementType::LineTo, { Point { x1, y1 } } },
            { PathElementType::LineTo, { Point { x0, y1 } } }, { PathElementType::ClosePath, {} } });
    }

    // Answers the pattern it was given, so that creation can be wrapped in the call; the caller
    // still owns it. Stops without a colour, or whose colour has no sRGB form, are skipped, and a
    // gradient left with no stops is transparent.
    cairo_pattern_t* gradientStops(
        cairo_pattern_t* pattern, const std::vector<GradientStop>& stops, GradientExtent extent)
    {
        for (const GradientStop& stop : stops) {
            if (!stop.color)
                continue;
            auto rgba = stop.color->sRGBComponents();
            if (!rgba)
                continue;
            cairo_pattern_add_color_stop_rgba(
                pattern, std::clamp(stop.location, 0.0, 1.0), (*rgba)[0], (*rgba)[1], (*rgba)[2], (*rgba)[3]);
        }
        // cairo has a single extend mode for both ends, so a one-sided extent pads both here.
        // `drawLinearGradient` clips the unwanted side away.
        cairo_pattern_set_extend(pattern, extent == GradientExtent::None ? CAIRO_EXTEND_NONE : CAIRO_EXTEND_PAD);
        return pattern;
    }

} // namespace

// `m_bitmap` is declared before `m_cairo` and so is initialised first. The cairo context has to be
// made from the member, because the parameter has been moved from by then. The bitmap must not be
// null, which `create` checks.
GraphicsContext::GraphicsContext(Ref<Bitmap> bitmap, CoordinateOrigin origin, DrawingDestination destination)
    : m_bitmap(std::move(bitmap))
    , m_origin(origin)
    , m_destination(destination)
    , m_cairo(cairo_create(m_bitmap->cairoSurface()))
{
    if (origin == CoordinateOrigin::BottomLeft) {
        cairo_matrix_t flip;
        // Maps y to height - y, because cairo's rows run downwards: on a bitmap 100 high, user y =
        // 0 lands on the bottom edge at 100 and y = 100 on the top edge at 0.
        cairo_matrix_init(&flip, 1, 0, 0, -1, 0, static_cast<double>(m_bitmap->height()));
        cairo_set_matrix(m_cairo, &flip);
    }
    // cairo itself starts with a width of 2.
    cairo_set_line_width(m_cairo, 1.0);
}

GraphicsContext::~GraphicsContext()
{
    // The body runs before the members are destroyed, so the cairo context goes while `m_bitmap`
    // still holds the bitmap it draws on.
    cairo_destroy(m_cairo);
}

Ref<GraphicsContext> GraphicsContext::create(
    Ref<Bitmap> bitmap, CoordinateOrigin origin, DrawingDestination destination)
{
    if (!bitmap)
        return nullptr;
    return makeObject<GraphicsContext>(std::move(bitmap), origin, destination);
}

Ref<GraphicsContext> GraphicsContext::current()
{
    return currentSlot();
}

void GraphicsContext::setCurrent(Ref<GraphicsContext> context)
{
    // Leaves the pushed list alone, so a later `pop` brings back the context from before the last
    // `push`, not the one replaced here.
    currentSlot() = std::move(context);
}

void GraphicsContext::push(Ref<GraphicsContext> context)
{
    // A null current context is recorded as well, which keeps each `pop` paired with its `push`.
    pushedContexts().push_back(currentSlot());
    currentSlot() = std::move(context);
}

void GraphicsContext::pop()
{
    auto& pushed = pushedContexts();
    // A `pop` with nothing pushed leaves no context current.
    if (pushed.empty()) {
        currentSlot() = nullptr;
        return;
    }
    currentSlot() = std::move(pushed.back());
    pushed.pop_back();
}

void GraphicsContext::saveGraphicsState()
{
    // The two stacks must grow and shrink together. If only one moved, a restore would pair the
    // clip and transform of one level with the colours and alpha of another.
    cairo_save(m_cairo);
    m_stack.push_back(m_state);
}

void GraphicsContext::restoreGraphicsState()
{
    // An unmatched `cairo_restore` would put the cairo context into a lasting error state, so this
    // test must come first.
    if (m_stack.empty())
        return;
    cairo_restore(m_cairo);
    m_state = std::move(m_stack.back());
    m_stack.pop_back();
}

void GraphicsContext::setFillColor(const Color& color)
{
    // The colour is converted once, when it is set, and `m_state` keeps plain sRGB numbers instead
    // of the colour object.
    auto rgba = color.sRGBComponents();
    if (!rgba)
        return;
    // The colour's own alpha is stored apart from the context's alpha, and the two are multiplied
    // when painting: 0.5 and 0.5 draw at 0.25. The empty pattern lets go of any image set before.
    m_state.fill = Source { Source::Kind::Color, { (*rgba)[0], (*rgba)[1], (*rgba)[2], (*rgba)[3] }, {} };
}

void GraphicsContext::setStrokeColor(const Color& color)
{
    auto rgba = color.sRGBComponents();
    if (!rgba)
        return;
    m_state.stroke = Source { Source::Kind::Color, { (*rgba)[0], (*rgba)[1], (*rgba)[2], (*rgba)[3] }, {} };
}

void GraphicsContext::setFillPattern(const Pattern& pattern)
{
    // A pattern without an image leaves the earlier source in place.
    if (pattern.image)
        m_state.fill = Source { Source::Kind::Pattern, {}, pattern };
}

void GraphicsContext::setStrokePattern(const Pattern& pattern)
{
    if (pattern.image)
        m_state.stroke = Source { Source::Kind::Pattern, {}, pattern };
}

void GraphicsContext::setAlpha(double alpha)
{
    // NaN is caught first because `std::clamp` is not defined for it; it counts as fully opaque.
    m_state.alpha = std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0);
}

void GraphicsContext::setShouldAntialias(bool antialias)
{
    // Kept twice: `m_state` answers the getter and cairo does the drawing. Both copies are saved
    // and restored together, so they stay in agreement.
    m_state.antialias = antialias;
    cairo_set_antialias(m_cairo, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
}

double GraphicsContext::lineWidth() const
{
    return cairo_get_line_width(m_cairo);
}

void GraphicsContext::setLineWidth(double width)
{
    // The order of arguments matters: with 0.0 first, `std::max` answers 0 for NaN as well as for
    // negative widths.
    cairo_set_line_width(m_cairo, std::max(0.0, width));
}

void GraphicsContext::setLineCap(LineCap cap)
{
    // Indexed by the enum's number, so the order must stay butt, round, square.
    static constexpr cairo_line_cap_t caps[] = { CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE };
    cairo_set_line_cap(m_cairo, caps[static_cast<int>(cap)]);
}

void GraphicsContext::setLineJoin(LineJoin join)
{
    // Indexed by number as well: miter, round, bevel.
    static constexpr cairo_line_join_t joins[]
        = { CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_BEVEL };
    cairo_set_line_join(m_cairo, joins[static_cast<int>(join)]);
}

void GraphicsContext::setMiterLimit(double limit)
{
    cairo_set_miter_limit(m_cairo, limit);
}

void GraphicsContext::setLineDash(const std::vector<double>& lengths, double phase)
{
    // cairo refuses negative lengths and an all-zero pattern; those draw solid.
    bool valid = std::all_of(lengths.begin(), lengths.end(), [](double v) { return v >= 0; })
        && std::any_of(lengths.begin(), lengths.end(), [](double v) { return v > 0; });
    // An empty list passes `all_of` but fails `any_of`, so it ends up here and resets the line to
    // solid. A list such as 0, 3 has one positive length and is kept.
    if (!valid) {
        cairo_set_dash(m_cairo, nullptr, 0, 0);
        return;
    }
    cairo_set_dash(m_cairo, lengths.data(), static_cast<int>(lengths.size()), phase);
}

AffineTransform GraphicsContext::ctm() const
{
    cairo_matrix_t m;
    cairo_get_matrix(m_cairo, &m);
    // From cairo's y-down pixels to y-up pixels.
    auto toUp = AffineTransform { 1, 0, 0, -1, 0, static_cast<double>(m_bitmap->height()) };
    // Points go to cairo's pixels first and are then flipped. In a fresh bottom-left context 100
    // high, y = 30 becomes 70 and then 30 again, which gives the identity.
    return fromCairo(m).concat(toUp);
}

void GraphicsContext::concatCTM(const AffineTransform& transform)
{
    if (!transform.inverted())
        return; // a singular transform would put cairo in an error state for good
    cairo_matrix_t m = toCairo(transform);
    cairo_transform(m_cairo, &m);
}

void GraphicsContext::appendPath(const GraphicsPath& path)
{
    // Replaces cairo's current path; nothing is added to an earlier one. cairo transforms points
    // as they arrive, so the transform has to be in place before this is called.
    cairo_new_path(m_cairo);
    for (const PathElement& e : path.elements()) {
        switch (e.type) {
        case PathElementType::MoveTo:
            cairo_move_to(m_cairo, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::LineTo:
            cairo_line_to(m_cairo, e.points[0].x, e.points[0].y);
            break;
        case PathElementType::CurveTo:
            cairo_curve_to(
                m_cairo, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x, e.points[2].y);
            break;
        case PathElementType::ClosePath:
            cairo_close_path(m_cairo);
            break;
        }
    }
}

void GraphicsContext::clipToRect(const Rect& rect)
{
    // Unlike the fills, this does not skip empty rectangles: one of zero width or height leaves a
    // clip with no area, and nothing draws until the state is restored.
    clipToPath(rectPath(rect));
}

void GraphicsContext::clipToPath(const GraphicsPath& path, WindingRule rule)
{
    appendPath(path);
    // cairo's fill rule governs clipping too, and it stays set afterwards, so it is chosen anew
    // for each path given by a caller.
    cairo_set_fill_rule(m_cairo, rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Intersects with the clip already there and also discards the path, so none of it is left for
    // the next drawing call.
    cairo_clip(m_cairo);
}

Rect GraphicsContext::clipBoundingBox() const
{
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cairo, &x1, &y1, &x2, &y2);
    // Taking minimum and absolute difference keeps the size from being negative, whichever way
    // round the corners come.
    return { { std::min(x1, x2), std::min(y1, y2) }, { std::abs(x2 - x1), std::abs(y2 - y1) } };
}

// Only a solid colour takes `alpha` in here. For an image pattern it is ignored, and the caller
// has to apply the fading when it paints.
void GraphicsContext::setSource(const Source& source, double alpha)
{
    // A pattern whose image has no surface also takes this path. The pattern setters leave `rgba`
    // all zero, so it paints as transparent.
    if (source.kind == Source::Kind::Color || !source.pattern.image || !source.pattern.image->cairoSurface()) {
        cairo_set_source_rgba(m_cairo, source.rgba[0], source.rgba[1], source.rgba[2], source.rgba[3] * alpha);
        return;
    }
    const BitmapImage& image = *source.pattern.image;
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image.cairoSurface());
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, cairoFilter(m_state.interpolation));
    auto w = static_cast<double>(image.width());
    auto h = static_cast<double>(image.height());
    // Maps image pixels to the unit square with the first row at the top. For a 20 by 10 image,
    // pixel (0, 0) goes to (0, 1) and (20, 10) to (1, 0).
    AffineTransform pixelToUnit { 1 / w, 0, 0, -1 / h, 0, 1 };
    setPatternMatrix(pattern, pixelToUnit.concat(source.pattern.matrix));
    // cairo fixes the pattern to the user space in force at this call, so the transform must
    // already be set. It also takes its own reference, which is why ours can be dropped next.
    cairo_set_source(m_cairo, pattern);
    cairo_pattern_destroy(pattern);
}

double GraphicsContext::applyFillSource()
{
    setSource(m_state.fill, m_state.alpha);
    cairo_set_operator(m_cairo, cairoOperator(m_state.operation));
    // `setSource` has already multiplied the context's alpha into a solid colour, and applying it
    // again would fade twice. For a pattern, a context alpha of 0.5 and a pattern alpha of 0.5
    // answer 0.25.
    return m_state.fill.kind == Source::Kind::Color ? 1.0 : m_state.alpha * m_state.fill.pattern.alpha;
}

void GraphicsContext::paintClippedTo(
    const GraphicsPath& path, WindingRule rule, const Source& source, CompositingOperation operation)
{
    // Clips to the shape and paints the whole clip in place of `cairo_fill`, because operators
    // such as source-in would otherwise change pixels outside the shape. The save and restore drop
    // this clip again, along with the source and operator.
    cairo_save(m_cairo);
    appendPath(path);
    cairo_set_fill_rule(m_cairo, rule == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(m_cairo);
    setSource(source, m_state.alpha);
    cairo_set_operator(m_cairo, cairoOperator(operation));
    // A solid colour already carries the context's alpha from `setSource`; a pattern gets both of
    // its alphas here.
    if (source.kind == Source::Kind::Pattern)
        cairo_paint_with_alpha(m_cairo, m_state.alpha * source.pattern.alpha);
    else
        cairo_paint(m_cairo);
    cairo_restore(m_cairo);
}

void GraphicsContext::fillRect(const Rect& rect)
{
    fillRect(rect, m_state.operation);
}

void GraphicsContext::fillRect(const Rect& rect, CompositingOperation operation)
{
    // The operation holds for this one call, and `m_state.operation` stays as it was.
    if (!isEmptyRect(rect))
        paintClippedTo(rectPath(rect), WindingRule::NonZero, m_state.fill, operation);
}

void GraphicsContext::fillPath(const GraphicsPath& path, WindingRule rule)
{
    if (!path.isEmpty())
        paintClippedTo(path, rule, m_state.fill, m_state.operation);
}

void GraphicsContext::strokePath(const GraphicsPath& path)
{
    if (path.isEmpty())
        return;
    cairo_save(m_cairo);
    appendPath(path);
    // These operators would reach everything inside the current clip, so the clip is first
    // narrowed to the stroke's bounding box.
    if (reachesOutsideShape(m_state.operation)) {
        double x1, y1, x2, y2;
        // The extents depend on the path and on the line width, joins and caps, so they are
        // measured while the stroke's path is still current.
        cairo_stroke_extents(m_cairo, &x1, &y1, &x2, &y2);
        // Removes the stroke's path so that the box alone becomes the clip.
        cairo_new_path(m_cairo);
        cairo_rectangle(m_cairo, x1, y1, x2 - x1, y2 - y1);
        cairo_clip(m_cairo);
        // `cairo_clip` used up the current path, so the outline is built again for the stroke
        // itself.
        appendPath(path);
    }
    cairo_set_operator(m_cairo, cairoOperator(m_state.operation));
    if (m_state.stroke.kind == Source::Kind::Color) {
        setSource(m_state.stroke, m_state.alpha);
        cairo_stroke(m_cairo);
    } else {
        // Patterns carry their alpha separately, so the stroke is drawn as a mask first.
        cairo_path_t* outline = cairo_copy_path(m_cairo);
        // Redirects drawing to a transparent temporary surface. The stroke goes there at full
        // strength with plain source-over, so the real operator and the alphas apply once, to the
        // finished stroke.
        cairo_push_group(m_cairo);
        cairo_new_path(m_cairo);
        cairo_append_path(m_cairo, outline);
        cairo_set_operator(m_cairo, CAIRO_OPERATOR_OVER);
        setSource(m_state.stroke, 1.0);
        cairo_stroke(m_cairo);
        cairo_pop_group_to_source(m_cairo);
        cairo_path_destroy(outline);
        // The group drew with source-over; the requested operator has to be in force for the paint
        // that brings the result onto the bitmap.
        cairo_set_operator(m_cairo, cairoOperator(m_state.operation));
        cairo_paint_with_alpha(m_cairo, m_state.alpha * m_state.stroke.pattern.alpha);
    }
    cairo_restore(m_cairo);
}

void GraphicsContext::strokeRect(const Rect& rect)
{
    // Empty rectangles are not skipped: one with zero height still has an outline and strokes as a
    // line.
    strokePath(rectPath(rect));
}

void GraphicsContext::frameRect(const Rect& rect, double width)
{
    if (isEmptyRect(rect) || !(width > 0))
        return;
    std::vector<PathElement> elements = rectPath(rect).elements();
    // A 10 by 10 rectangle at the origin with width 1 gets a hole of 8 by 8 at (1, 1).
    Rect inner { { rect.origin.x + width, rect.origin.y + width },
        { rect.size.width - 2 * width, rect.size.height - 2 * width } };
    // Once the width reaches half the shorter side no hole is left, and the whole rectangle is
    // filled: 10 across with width 5 leaves 0.
    if (!isEmptyRect(inner)) {
        // Held in a variable because `hole` refers to elements inside it.
        GraphicsPath holePath = rectPath(inner);
        const auto& hole = holePath.elements();
        elements.insert(elements.end(), hole.begin(), hole.end());
    }
    // Both outlines wind the same way, so the non-zero rule would count 2 inside the hole and fill
    // it. Even-odd leaves it open.
    paintClippedTo(GraphicsPath(std::move(elements)), WindingRule::EvenOdd, m_state.fill, m_state.operation);
}

// The source given here does not matter, since clear ignores it, and the context's alpha has no
// effect for the same reason.
void GraphicsContext::clearRect(const Rect& rect)
{
    if (!isEmptyRect(rect))
        paintClippedTo(rectPath(rect), WindingRule::NonZero, Source {}, CompositingOperation::Clear);
}

void GraphicsContext::drawImage(const BitmapImage& image, const Rect& rect)
{
    cairo_surface_t* surface = image.cairoSurface();
    if (!surface || isEmptyRect(rect))
        return;
    cairo_save(m_cairo);
    appendPath(rectPath(rect));
    // Needed because the padded pattern below repeats its edge pixels without end; the clip stops
    // them at the rectangle.
    cairo_clip(m_cairo);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
    // Padding keeps smoothed edges from fading into transparency.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, cairoFilter(m_state.interpolation));
    auto w = static_cast<double>(image.width());
    auto h = static_cast<double>(image.height());
    // Maps image pixels to user space with the first row at the rectangle's maximum y. A 20 by 10
    // image drawn into a 40 by 20 rectangle at (5, 5) scales by 2 and -2, so row 0 lies at y = 25
    // and the bottom edge at y = 5.
    AffineTransform pixelToUser { rect.size.width / w, 0, 0, -rect.size.height / h, rect.origin.x,
        rect.origin.y + rect.size.height };
    setPatternMatrix(pattern, pixelToUser);
    cairo_set_source(m_cairo, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(m_cairo, cairoOperator(m_state.operation));
    cairo_paint_with_alpha(m_cairo, m_state.alpha);
    cairo_restore(m_cairo);
}

void GraphicsContext::drawLinearGradient(
    const std::vector<GradientStop>& stops, Point start, Point end, GradientExtent extent)
{
    if (stops.empty())
        return;
    cairo_save(m_cairo);
    if (extent == GradientExtent::BeforeStart || extent == GradientExtent::AfterEnd) {
        // One side only: clip to the half plane through the end that is not extended.
        double dx = end.x - start.x, dy = end.y - start.y;
        double length = std::hypot(dx, dy);
        // With start and end at the same point there is no direction to cut along, so no extra
        // clip is made.
        if (length > 0) {
            double ux = dx / length, uy = dy / length;
            Point edge = extent == GradientExtent::AfterEnd ? start : end;
            // Far enough to cover the clip, near enough for cairo's fixed-point coordinates.
            Rect clip = clipBoundingBox();
            // The clip's diagonal plus the distance from the edge point to its origin reaches past
            // every corner. A 30 by 40 clip at (0, 0) with the edge point there gives 50 + 0 + 1 =
            // 51.
            double far = std::hypot(clip.size.width, clip.size.height)
                + std::hypot(edge.x - clip.origin.x, edge.y - clip.origin.y) + 1;
            // The kept side lies along the gradient's direction for `AfterEnd` and against it for
            // `BeforeStart`.
            double sign = extent == GradientExtent::AfterEnd ? 1 : -1;
            cairo_new_path(m_cairo);
            // The first two corners lie on the line through `edge` at right angles to the
            // gradient, and the other two are moved `far` into the kept side. For `AfterEnd` from
            // (0, 0) to (10, 0) with `far` 51, they are (0, 51), (0, -51), (51, -51) and (51, 51).
            cairo_move_to(m_cairo, edge.x - uy * far, edge.y + ux * far);
            cairo_line_to(m_cairo, edge.x + uy * far, edge.y - ux * far);
            cairo_line_to(m_cairo, edge.x + uy * far + sign * ux * far, edge.y - ux * far + sign * uy * far);
            cairo_line_to(m_cairo, edge.x - uy * far + sign * ux * far, edge.y + ux * far + sign * uy * far);
            cairo_close_path(m_cairo);
            cairo_clip(m_cairo);
        }
    }
    cairo_pattern_t* pattern
        = gradientStops(cairo_pattern_create_linear(start.x, start.y, end.x, end.y), stops, extent);
    cairo_set_source(m_cairo, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(m_cairo, cairoOperator(m_state.operation));
    // Paints everything inside the clip. With no extent the source is transparent past the ends,
    // which source-over leaves alone but copy, at full alpha, wipes.
    cairo_paint_with_alpha(m_cairo, m_state.alpha);
    cairo_restore(m_cairo);
}

// Each circle has its own centre, so the two need not be concentric. Negative and NaN radii count
// as 0.
void GraphicsContext::drawRadialGradient(const std::vector<GradientStop>& stops, Point startCenter, double startRadius,
    Point endCenter, double endRadius, GradientExtent extent)
{
    if (stops.empty())
        return;
    cairo_save(m_cairo);
    // cairo extends radial gradients on both sides or neither; one side asked for extends both.
    cairo_pattern_t* pattern
        = gradientStops(cairo_pattern_create_radial(startCenter.x, startCenter.y, std::max(0.0, startRadius),
                            endCenter.x, endCenter.y, std::max(0.0, endRadius)),
            stops, extent);
    cairo_set_source(m_cairo, pattern);
    cairo_pattern_destroy(pattern);
    cairo_set_operator(m_cairo, cairoOperator(m_state.operation));
    // No clip is added for the circles, so the paint covers whatever clip the caller has set.
    cairo_paint_with_alpha(m_cairo, m_state.alpha);
    cairo_restore(m_cairo);
}

} // namespace plat
