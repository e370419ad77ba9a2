/*
 * Draws a view and its subviews into a bitmap instead of the window.
 * bitmapImageRepForCachingDisplayInRect() makes a bitmap of fitting size, and cacheDisplayInRect()
 * maps the rectangle onto the whole bitmap, pushes it as the current context and lets
 * drawSubtree() recurse.
 */
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/View.h"

#include <cmath>

namespace plat {

namespace {

    // The view's content and its subviews, in the context's current coordinates (the view's bounds).
    void drawSubtree(View& view, GraphicsContext& context, const Rect& dirty)
    {
        const Rect part = intersectionRect(dirty, view.bounds());
        if (isEmpty(part))
            return;
        Ref<View> keep = view.selfAs<View>();
        context.saveGraphicsState();
        context.clipToRect(view.bounds());
        if (const Ref<Layer>& layer = view.layer())
            layer->renderInContext(context, [&view, part] { view.drawRect(part); });
        else
            view.drawRect(part);
        // Iterates over a copy, so drawing code that changes the subviews cannot invalidate the
        // loop.
        for (const Ref<View>& sub : std::vector<Ref<View>>(view.subviews())) {
            if (sub->isHidden() || isEmpty(sub->frame()))
                continue;
            context.saveGraphicsState();
            context.concatCTM(sub->transformToSuperview());
            // Opacity multiplies down the tree: 0.5 inside 0.5 draws at 0.25.
            context.setAlpha(context.alpha() * sub->alphaValue());
            drawSubtree(*sub, context, sub->convertRectFromView(part, &view));
            context.restoreGraphicsState();
        }
        context.restoreGraphicsState();
    }

} // namespace

Ref<Bitmap> View::bitmapImageRepForCachingDisplayInRect(const Rect& rect) const
{
    if (isEmpty(rect))
        return nullptr;
    const double scale = backingScaleFactor();
    // Rounds up to whole pixels: 10.3 points at scale 2 give 21.
    return Bitmap::create(static_cast<std::size_t>(std::ceil(rect.size.width * scale)),
        static_cast<std::size_t>(std::ceil(rect.size.height * scale)));
}

void View::cacheDisplayInRect(const Rect& rect, const Ref<Bitmap>& bitmap)
{
    if (!bitmap || isEmpty(rect))
        return;
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap);
    GraphicsContext::push(context);
    context->scale(static_cast<double>(bitmap->width()) / rect.size.width,
        static_cast<double>(bitmap->height()) / rect.size.height);
    // A flipped view needs its y axis reversed. For y from 10 to 30, y = 10 maps to 20, the top,
    // and y = 30 to 0.
    if (isFlipped()) {
        context->translate(-rect.origin.x, maxY(rect));
        context->scale(1, -1);
    } else {
        context->translate(-rect.origin.x, -rect.origin.y);
    }
    context->clipToRect(rect);
    context->setAlpha(alphaValue());
    drawSubtree(*this, *context, rect);
    GraphicsContext::pop();
}

} // namespace plat
