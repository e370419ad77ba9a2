/*
 * Keeps a tree of drawable layers and paints it into a graphics context. Setters store a value and
 * call `changed`, which looks up an action through the delegate or the default, runs it, and marks
 * the view hosting the root for redisplay. Drawing starts at `renderInContext`, which places the
 * layer, lays it out, paints background, contents, own drawing, sublayers and border in that
 * order, and recurses into the sublayers. Shape and text layers plug into that path by overriding
 * `drawInContext`. Point and rectangle conversions use the same geometry as drawing, going through
 * the common root of the two layers.
 */
#include "Platform/UI/Layer.h"

#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat {

PLAT_DEFINE_CLASS(LayerAction)
PLAT_DEFINE_CLASS(Layer)
PLAT_DEFINE_CLASS(ShapeLayer)
PLAT_DEFINE_CLASS(TextLayer)

void LayerAction::runActionForKey(std::string_view, Layer&)
{
}

void LayerDelegate::drawLayer(Layer&, GraphicsContext&)
{
}
Ref<LayerAction> LayerDelegate::actionForLayer(Layer&, std::string_view)
{
    // Null means no opinion, so `actionForKey` goes on to the default action.
    return nullptr;
}
bool LayerDelegate::layerShouldInheritContentsScale(Layer&, double, Window&)
{
    return false;
}

namespace {

    // Zero, negative, infinite and NaN values all give the fallback, so a stored scale stays
    // finite and above zero.
    double positiveOr(double value, double fallback)
    {
        return std::isfinite(value) && value > 0 ? value : fallback;
    }

    // The anchor point in the layer's own bounds coordinates.
    Point anchorInBounds(const Layer& layer)
    {
        const Rect& b = layer.bounds();
        // With bounds origin (10, 0), size 200 by 100 and anchor (0.5, 0.5), the result is (110,
        // 50).
        return { b.origin.x + layer.anchorPoint().x * b.size.width,
            b.origin.y + layer.anchorPoint().y * b.size.height };
    }

} // namespace

// Properties -----------------------------------------------------------------------------------------

void Layer::changed(std::string_view key)
{
    // Comes before the action lookup because `actionForKey` asks the transaction whether actions
    // are disabled.
    Transaction::ensureOpen();
    if (Ref<LayerAction> action = actionForKey(key))
        action->runActionForKey(key, *this);
    // Only the root of a tree carries the host view, so climb to it. A tree without a host still
    // runs its action but marks nothing for display.
    Ref<Layer> root = selfAs<Layer>();
    while (Ref<Layer> parent = root->superlayer())
        root = parent;
    if (Ref<View> view = root->hostView())
        view->setNeedsDisplay(true);
}

void Layer::setBounds(const Rect& bounds)
{
    if (bounds == m_bounds)
        return;
    // Compared before the assignment below overwrites the old size. A change of origin alone
    // shifts what is drawn but does not ask for layout.
    const bool resized = bounds.size != m_bounds.size;
    m_bounds = bounds;
    if (resized)
        m_needsLayout = true;
    changed("bounds");
}

void Layer::setPosition(Point position)
{
    if (position == m_position)
        return;
    m_position = position;
    changed("position");
}

void Layer::setAnchorPoint(Point anchor)
{
    if (anchor == m_anchorPoint)
        return;
    m_anchorPoint = anchor;
    changed("anchorPoint");
}

// Derived on each call, not stored. Position (60, 40), anchor (0.5, 0.5) and size 100 by 40 give
// an origin of (10, 20).
Rect Layer::frame() const
{
    return { { m_position.x - m_anchorPoint.x * m_bounds.size.width,
                 m_position.y - m_anchorPoint.y * m_bounds.size.height },
        m_bounds.size };
}

void Layer::setFrame(const Rect& frame)
{
    // Keeps the bounds origin and takes only the size. The position is then solved so that `frame`
    // gives the rectangle back: origin (10, 20) and size 100 by 40 with a centred anchor give
    // position (60, 40). Up to two changes are reported, and the action for "bounds" still sees
    // the old position.
    setBounds({ m_bounds.origin, frame.size });
    setPosition(
        { frame.origin.x + m_anchorPoint.x * frame.size.width, frame.origin.y + m_anchorPoint.y * frame.size.height });
}

void Layer::setZPosition(double z)
{
    if (z == m_zPosition)
        return;
    m_zPosition = z;
    changed("zPosition");
}

void Layer::setSublayerTransform(const AffineTransform& transform)
{
    // No equality test here, so setting the same transform again still runs the action and asks
    // for display.
    m_sublayerTransform = transform;
    changed("sublayerTransform");
}

void Layer::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    changed("hidden");
}

void Layer::setOpacity(double opacity)
{
    // NaN has to be replaced first, since clamping would let it through. It becomes fully opaque;
    // 1.5 becomes 1 and -0.2 becomes 0.
    opacity = std::clamp(std::isnan(opacity) ? 1.0 : opacity, 0.0, 1.0);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    changed("opacity");
}

void Layer::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    changed("backgroundColor");
}

void Layer::setBorderColor(Ref<Color> color)
{
    m_borderColor = std::move(color);
    changed("borderColor");
}

void Layer::setBorderWidth(double width)
{
    // Unusable widths become 0, which `renderInContext` treats as no border.
    m_borderWidth = std::isfinite(width) && width > 0 ? width : 0;
    changed("borderWidth");
}

void Layer::setCornerRadius(double radius)
{
    // A radius of 0 selects plain rectangle drawing and clipping instead of a rounded path.
    m_cornerRadius = std::isfinite(radius) && radius > 0 ? radius : 0;
    changed("cornerRadius");
}

void Layer::setMasksToBounds(bool masks)
{
    m_masksToBounds = masks;
    changed("masksToBounds");
}

void Layer::setContents(Ref<BitmapImage> contents)
{
    m_contents = std::move(contents);
    changed("contents");
}

void Layer::setContentsScale(double scale)
{
    // Normalised before the comparison, so passing 0 to a layer whose scale is already 1 changes
    // nothing.
    scale = positiveOr(scale, 1);
    if (scale == m_contentsScale)
        return;
    m_contentsScale = scale;
    changed("contentsScale");
}

void Layer::setRasterizationScale(double scale)
{
    scale = positiveOr(scale, 1);
    if (scale == m_rasterizationScale)
        return;
    m_rasterizationScale = scale;
    changed("rasterizationScale");
}

void Layer::setShouldRasterize(bool rasterize)
{
    m_shouldRasterize = rasterize;
    changed("shouldRasterize");
}

// Tree -----------------------------------------------------------------------------------------------

void Layer::addSublayer(const Ref<Layer>& layer)
{
    insertSublayer(layer, m_sublayers.size());
}

void Layer::insertSublayer(const Ref<Layer>& layer, std::size_t index)
{
    if (!layer || layer.get() == this)
        return;
    // Refuses to insert an ancestor of this layer. That would close a loop, and the walks up to
    // the root and down through the sublayers would not end.
    for (Ref<Layer> ancestor = superlayer(); ancestor; ancestor = ancestor->superlayer()) {
        if (ancestor == layer)
            return;
    }
    // The argument may refer to an element of a `sublayers()` vector, which the removal below
    // erases. The local copy keeps the layer alive and the reference valid.
    Ref<Layer> keep = layer;
    keep->removeFromSuperlayer();
    // Clamped after the removal, because moving a layer within the same parent shortens the list
    // first. Moving A to index 3 in [A, B, C] clamps to 2 and gives [B, C, A]; index 1 gives [B,
    // A, C].
    index = std::min(index, m_sublayers.size());
    m_sublayers.insert(m_sublayers.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->m_superlayer = selfAs<Layer>();
    changed("sublayers");
}

void Layer::removeFromSuperlayer()
{
    Ref<Layer> parent = superlayer();
    if (!parent)
        return;
    // The parent's list may hold the last owning reference, so without this the erase could
    // destroy the layer while its method is running.
    Ref<Layer> keep = selfAs<Layer>();
    std::erase(parent->m_sublayers, keep);
    m_superlayer.reset();
    // Reported on the parent, since this layer no longer has a path to the hosting view.
    parent->changed("sublayers");
}

Ref<View> Layer::hostView() const
{
    return m_hostView.lock();
}

// Actions and drawing --------------------------------------------------------------------------------

Ref<LayerAction> Layer::defaultActionForKey(std::string_view)
{
    // One action object is shared by all layers that fall back to the default, so it must hold no
    // state for a particular layer.
    static const Ref<LayerAction> s_default = LayerAction::create();
    return s_default;
}

Ref<LayerAction> Layer::actionForKey(std::string_view key)
{
    // Tested first, so the delegate is not even asked while actions are disabled.
    if (Transaction::disableActions())
        return nullptr;
    // The layer holds its delegate weakly; this strong reference keeps it alive through the call.
    // A delegate that does not implement `LayerDelegate` is passed over.
    Ref<Object> keepDelegate = delegate();
    if (auto* d = dynamic_cast<LayerDelegate*>(keepDelegate.get())) {
        if (Ref<LayerAction> action = d->actionForLayer(*this, key))
            return action;
    }
    return defaultActionForKey(key);
}

void Layer::setNeedsDisplay()
{
    m_needsDisplay = true;
    changed("contents");
}

void Layer::renderInContext(GraphicsContext& context, const std::function<void()>& drawHostContent)
{
    // Skips the whole subtree, including its layout, and leaves the display flag as it was.
    if (m_hidden || m_opacity <= 0)
        return;
    Ref<Layer> keep = selfAs<Layer>();
    context.saveGraphicsState();
    const Rect placed = frame();
    // Moves the bounds origin onto the frame origin, so later drawing can use bounds coordinates.
    // With frame origin (10, 20) and bounds origin (0, 5), the shift is (10, 15).
    context.translate(placed.origin.x - m_bounds.origin.x, placed.origin.y - m_bounds.origin.y);
    // Multiplies into the alpha already set, so opacity builds up down the tree: a layer at 0.5
    // inside a parent at 0.5 draws at 0.25.
    context.setAlpha(context.alpha() * m_opacity);
    const Ref<BezierPath> outline
        = m_cornerRadius > 0 ? BezierPath::createWithRoundedRect(m_bounds, m_cornerRadius, m_cornerRadius) : nullptr;
    // The clip lasts until the final restore, so it also limits the host content, the sublayers
    // and the border.
    if (m_masksToBounds) {
        if (outline)
            context.clipToPath(outline->graphicsPath());
        else
            context.clipToRect(m_bounds);
    }
    // Must run before the sublayers are copied and drawn, as layout may move, add or remove them.
    layoutIfNeeded();
    if (m_backgroundColor) {
        context.setFillColor(*m_backgroundColor);
        if (outline)
            context.fillPath(outline->graphicsPath());
        else
            context.fillRect(m_bounds);
    }
    if (m_contents)
        context.drawImage(*m_contents, m_bounds);
    drawInContext(context);
    if (drawHostContent)
        drawHostContent();
    m_needsDisplay = false;
    if (!m_sublayers.empty()) {
        // A nested save confines the sublayer transform to the sublayers; the border below is
        // drawn without it.
        context.saveGraphicsState();
        const Point anchor = anchorInBounds(*this);
        // Moves the anchor to the origin, applies the transform, then moves back, so the anchor
        // stays fixed. With the anchor at (50, 50) and a scale of 2, (60, 50) lands on (70, 50).
        context.concatCTM(AffineTransform::translation(-anchor.x, -anchor.y)
                              .concat(m_sublayerTransform)
                              .concat(AffineTransform::translation(anchor.x, anchor.y)));
        // Sorting a copy leaves the tree's own order alone and keeps the loop valid if drawing
        // code changes the sublayers. The stable sort draws layers of equal z in tree order, later
        // ones on top.
        std::vector<Ref<Layer>> ordered = m_sublayers;
        std::stable_sort(ordered.begin(), ordered.end(),
            [](const Ref<Layer>& a, const Ref<Layer>& b) { return a->zPosition() < b->zPosition(); });
        for (const Ref<Layer>& sub : ordered)
            sub->renderInContext(context);
        context.restoreGraphicsState();
    }
    // Drawn last, so the border lies over the sublayers.
    if (m_borderColor && m_borderWidth > 0) {
        context.setFillColor(*m_borderColor);
        context.frameRect(m_bounds, m_borderWidth);
    }
    context.restoreGraphicsState();
}

void Layer::drawInContext(GraphicsContext& context)
{
    Ref<Object> keepDelegate = delegate();
    if (auto* d = dynamic_cast<LayerDelegate*>(keepDelegate.get()))
        d->drawLayer(*this, context);
}

// Layout -------------------------------------------------------------------------------------------

void Layer::layoutSublayers()
{
}

void Layer::setNeedsLayout()
{
    // A pending request is not reported again.
    if (m_needsLayout)
        return;
    m_needsLayout = true;
    changed("needsLayout");
}

void Layer::layoutIfNeeded()
{
    Ref<Layer> keep = selfAs<Layer>();
    // The flag is cleared before the call, so a request made during layout survives for the next
    // pass.
    if (std::exchange(m_needsLayout, false))
        layoutSublayers();
    // Sublayers come after their parent, because the parent's layout may resize them and so set
    // their flags. The copy guards the loop against changes to the list.
    for (const Ref<Layer>& sub : std::vector<Ref<Layer>>(m_sublayers))
        sub->layoutIfNeeded();
}

// Conversions --------------------------------------------------------------------------------------

AffineTransform Layer::transformToSuperlayer() const
{
    // Position (60, 40) with an anchor at (50, 20) in the bounds gives a shift of (10, 20). The
    // parent's sublayer transform is then applied about the parent's anchor, as in drawing.
    const Point anchor = anchorInBounds(*this);
    AffineTransform t = AffineTransform::translation(m_position.x - anchor.x, m_position.y - anchor.y);
    if (Ref<Layer> parent = superlayer()) {
        const Point a = anchorInBounds(*parent);
        t = t.concat(AffineTransform::translation(-a.x, -a.y))
                .concat(parent->m_sublayerTransform)
                .concat(AffineTransform::translation(a.x, a.y));
    }
    return t;
}

AffineTransform Layer::transformToRoot(const Layer** root) const
{
    // Starts as the identity and adds one step per superlayer. The root's own placement is left
    // out, so the result is in the root's bounds coordinates.
    AffineTransform t;
    const Layer* layer = this;
    for (;;) {
        Ref<Layer> parent = layer->superlayer();
        if (!parent)
            break;
        t = t.concat(layer->transformToSuperlayer());
        layer = parent.get();
    }
    *root = layer;
    return t;
}

Point Layer::convertPointFromLayer(Point point, const Layer* layer) const
{
    if (!layer || layer == this)
        return point;
    const Layer* ownRoot = nullptr;
    const Layer* otherRoot = nullptr;
    const AffineTransform own = transformToRoot(&ownRoot);
    const AffineTransform other = layer->transformToRoot(&otherRoot);
    // Layers with different roots share no coordinate space, so the point is returned unchanged.
    if (ownRoot != otherRoot)
        return point;
    // Goes up from the other layer to the root, then down into this one. A transform that cannot
    // be inverted, such as a sublayer scale of 0, leaves the point unchanged.
    const std::optional<AffineTransform> back = own.inverted();
    return back ? back->apply(other.apply(point)) : point;
}

Point Layer::convertPointToLayer(Point point, const Layer* layer) const
{
    // The same conversion with the roles swapped, so its fallbacks apply here too.
    return layer ? layer->convertPointFromLayer(point, this) : point;
}

Rect Layer::convertRectFromLayer(const Rect& rect, const Layer* layer) const
{
    if (!layer || layer == this)
        return rect;
    const Layer* ownRoot = nullptr;
    const Layer* otherRoot = nullptr;
    const AffineTransform own = transformToRoot(&ownRoot);
    const AffineTransform other = layer->transformToRoot(&otherRoot);
    if (ownRoot != otherRoot)
        return rect;
    // Same route and same fallback as for points.
    const std::optional<AffineTransform> back = own.inverted();
    return back ? back->apply(other.apply(rect)) : rect;
}

Rect Layer::convertRectToLayer(const Rect& rect, const Layer* layer) const
{
    return layer ? layer->convertRectFromLayer(rect, this) : rect;
}

// Shape layer --------------------------------------------------------------------------------------

ShapeLayer::ShapeLayer()
    : m_fillColor(Color::sRGB(0, 0, 0))
{
}

void ShapeLayer::setPath(const Ref<BezierPath>& path)
{
    // Null clears the path, after which only the delegate's drawing remains.
    m_path = path ? BezierPath::createWithGraphicsPath(path->graphicsPath()) : nullptr;
    changed("path");
}

void ShapeLayer::setFillColor(Ref<Color> color)
{
    m_fillColor = std::move(color);
    changed("fillColor");
}

void ShapeLayer::setStrokeColor(Ref<Color> color)
{
    m_strokeColor = std::move(color);
    changed("strokeColor");
}

void ShapeLayer::setLineWidth(double width)
{
    // A width of 0 turns the stroke off even when a stroke colour is set.
    m_lineWidth = std::isfinite(width) && width > 0 ? width : 0;
    changed("lineWidth");
}

void ShapeLayer::setLineCap(LineCap cap)
{
    m_lineCap = static_cast<int>(cap);
    changed("lineCap");
}

LineCap ShapeLayer::lineCap() const
{
    return static_cast<LineCap>(m_lineCap);
}

void ShapeLayer::drawInContext(GraphicsContext& context)
{
    // Runs the delegate's drawing first, so it lies beneath the path.
    Layer::drawInContext(context);
    if (!m_path)
        return;
    const GraphicsPath path = m_path->graphicsPath();
    if (m_fillColor) {
        context.setFillColor(*m_fillColor);
        context.fillPath(path);
    }
    // Stroked after the fill, so the line covers the fill's edge. The save keeps colour, width and
    // cap from reaching later drawing.
    if (m_strokeColor && m_lineWidth > 0) {
        context.saveGraphicsState();
        context.setStrokeColor(*m_strokeColor);
        context.setLineWidth(m_lineWidth);
        context.setLineCap(static_cast<LineCap>(m_lineCap));
        context.strokePath(path);
        context.restoreGraphicsState();
    }
}

// Text layer ---------------------------------------------------------------------------------------

void TextLayer::setString(std::string string)
{
    m_string = std::move(string);
    changed("string");
}

void TextLayer::setFont(Ref<Font> font)
{
    m_font = std::move(font);
    changed("font");
}

void TextLayer::setFontSize(double size)
{
    // An unusable size returns to 36 points, not to the previous size.
    m_fontSize = std::isfinite(size) && size > 0 ? size : DefaultFontSize;
    changed("fontSize");
}

void TextLayer::setForegroundColor(Ref<Color> color)
{
    m_foregroundColor = std::move(color);
    changed("foregroundColor");
}

void TextLayer::setAlignmentMode(TextLayerAlignment alignment)
{
    m_alignment = alignment;
    changed("alignmentMode");
}

void TextLayer::setWrapped(bool wrapped)
{
    m_wrapped = wrapped;
    changed("wrapped");
}

void TextLayer::drawInContext(GraphicsContext& context)
{
    Layer::drawInContext(context);
    if (m_string.empty())
        return;
    TextAttributes attributes;
    // The font supplies only the face; its own size is replaced by the layer's.
    attributes.font = m_font ? m_font->withSize(m_fontSize) : Font::systemFontOfSize(m_fontSize);
    attributes.color = m_foregroundColor ? m_foregroundColor : Color::sRGB(1, 1, 1);
    switch (m_alignment) {
    case TextLayerAlignment::Right:
        attributes.paragraphStyle.alignment = TextAlignment::Right;
        break;
    case TextLayerAlignment::Center:
        attributes.paragraphStyle.alignment = TextAlignment::Center;
        break;
    case TextLayerAlignment::Justified:
        attributes.paragraphStyle.alignment = TextAlignment::Justified;
        break;
    // Natural and Left both end up here, so natural alignment does not depend on the text's
    // direction.
    default:
        attributes.paragraphStyle.alignment = TextAlignment::Left;
        break;
    }
    if (!m_wrapped)
        attributes.paragraphStyle.lineBreakMode = LineBreakMode::ByClipping;
    // Text draws into the current context.
    GraphicsContext::push(context.selfAs<GraphicsContext>());
    AttributedString(m_string, attributes).drawInRect(bounds());
    // Must match the push above, or later drawing would still find this context as the current
    // one.
    GraphicsContext::pop();
}

void Layer::windowBackingScaleChanged(Window& window, double scale)
{
    Ref<Layer> keep = selfAs<Layer>();
    Ref<Object> keepDelegate = delegate();
    // Only a delegate that agrees changes this layer's scales; with no delegate they stay as they
    // are. The sublayers are visited either way, each asking its own delegate.
    if (auto* d = dynamic_cast<LayerDelegate*>(keepDelegate.get());
        d && d->layerShouldInheritContentsScale(*this, scale, window)) {
        setContentsScale(scale);
        setRasterizationScale(scale);
    }
    for (const Ref<Layer>& sub : std::vector<Ref<Layer>>(m_sublayers))
        sub->windowBackingScaleChanged(window, scale);
}

} // namespace plat
