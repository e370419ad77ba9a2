/*
 * Draws a translucent material: a blurred copy of what lies beneath, with a tint over it.
 * drawRect() settles the material and tint, takes its source either from behind the window or from
 * what the window has already drawn, and blurs the part under the view. When there is nothing to
 * blur it fills with the opaque tint instead. Each setter marks the view for redrawing, since
 * material, mode, state and emphasis are read at drawing time.
 */
#include "Platform/UI/VisualEffectView.h"

#include "Platform/Display/WindowServer.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/ImageBlur.h"
#include "Platform/UI/Window.h"

#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(VisualEffectView)

namespace {

    struct Tint {
        double r, g, b, a;
    };

    // The colour laid over the blur, by material; drawn at full strength where nothing is blurred.
    Tint tintFor(VisualEffectMaterial material, bool dark)
    {
        switch (material) {
        case VisualEffectMaterial::UltraDark:
            return { 0.045, 0.045, 0.055, 0.74 };
        case VisualEffectMaterial::Dark:
            return { 0.15, 0.15, 0.16, 0.68 };
        case VisualEffectMaterial::Light:
            return { 0.965, 0.965, 0.97, 0.72 };
        case VisualEffectMaterial::MediumLight:
            return { 0.86, 0.86, 0.87, 0.72 };
        case VisualEffectMaterial::Selection:
            return { 0.17, 0.42, 0.84, 0.78 };
        default: // title bar, menu, popover and sidebar follow the look
            return dark ? Tint { 0.17, 0.17, 0.18, 0.72 } : Tint { 0.95, 0.95, 0.955, 0.76 };
        }
    }

    bool isDark(const View& view)
    {
        const Ref<Appearance> appearance = view.effectiveAppearance();
        return appearance && appearance->isDark();
    }

} // namespace

void VisualEffectView::setMaterial(VisualEffectMaterial material)
{
    m_material = material;
    setNeedsDisplay(true);
}

void VisualEffectView::setBlendingMode(VisualEffectBlendingMode mode)
{
    m_blendingMode = mode;
    setNeedsDisplay(true);
}

void VisualEffectView::setState(VisualEffectState state)
{
    m_state = state;
    setNeedsDisplay(true);
}

void VisualEffectView::setEmphasized(bool emphasized)
{
    m_emphasized = emphasized;
    setNeedsDisplay(true);
}

VisualEffectMaterial VisualEffectView::effectiveMaterial() const
{
    if (m_material != VisualEffectMaterial::AppearanceBased)
        return m_material;
    const Ref<Appearance> appearance = effectiveAppearance();
    // The appearance picks by blending mode, and 0 stands for no choice. Any number outside 1 to
    // UltraDark is rejected before the cast, and the look then decides between Dark and Light.
    const std::int64_t chosen = appearance
        ? appearance->_internalVisualEffectMaterialForBlendingMode(static_cast<std::int64_t>(m_blendingMode))
        : 0;
    if (chosen > 0 && chosen <= static_cast<std::int64_t>(VisualEffectMaterial::UltraDark))
        return static_cast<VisualEffectMaterial>(chosen);
    return isDark(*this) ? VisualEffectMaterial::Dark : VisualEffectMaterial::Light;
}

bool VisualEffectView::isBlurring() const
{
    switch (m_state) {
    case VisualEffectState::Active:
        return true;
    case VisualEffectState::Inactive:
        return false;
    default: {
        Ref<Window> w = window();
        // In the remaining states blurring follows the window's active controls; a view in no
        // window does not blur.
        return w && w->_hasActiveControls();
    }
    }
}

void VisualEffectView::drawRect(const Rect&)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    const Rect b = bounds();
    const Tint tint = tintFor(effectiveMaterial(), isDark(*this));
    Ref<Bitmap> blurred;
    Ref<Window> w = window();
    if (isBlurring() && w) {
        const double scale = w->backingScaleFactor();
        Ref<Bitmap> under;
        Rect device;
        if (m_blendingMode == VisualEffectBlendingMode::BehindWindow) {
            // What the screen shows behind the window, from the window's top-left corner.
            under = w->windowNumber() > 0 ? WindowServer::shared().windowBackdrop(w->windowNumber()) : nullptr;
            const Rect base = convertRectToView(b, nullptr);
            // Window coordinates run upwards and bitmap rows downwards, so the top is measured
            // from the window's height. In a window 400 high, a view from y = 350 to 390 at scale
            // 2 starts at row (400 - 390) * 2 = 20 and is 80 rows high.
            device = makeRect(minX(base) * scale, (w->frame().size.height - maxY(base)) * scale,
                base.size.width * scale, base.size.height * scale);
        } else if (const Ref<Bitmap>& target = context->bitmap()) {
            // What the window has drawn so far under the view.
            under = target;
            // The transform already yields pixels, so no scale is applied here; only the y axis is
            // turned over, against the bitmap's height.
            const Rect pixels = context->ctm().apply(b);
            device = makeRect(minX(pixels), static_cast<double>(target->height()) - maxY(pixels), pixels.size.width,
                pixels.size.height);
        }
        // The origin is rounded down and the size up, to whole pixels. The radius grows with the
        // scale, so the blur covers the same distance in points on any display.
        if (under)
            blurred = blurredCopy(*under,
                { static_cast<std::ptrdiff_t>(std::floor(minX(device))),
                    static_cast<std::ptrdiff_t>(std::floor(minY(device))),
                    static_cast<std::size_t>(std::ceil(device.size.width)),
                    static_cast<std::size_t>(std::ceil(device.size.height)) },
                BlurRadius * scale);
    }
    if (!blurred) {
        // No alpha is passed, unlike in the tint at the end, because there is no blurred image for
        // it to cover.
        context->setFillColor(*Color::sRGB(tint.r, tint.g, tint.b));
        context->fillRect(b);
        return;
    }
    context->saveGraphicsState();
    // Mirrors the y axis about the middle of the bounds, so the image still lands on them: for y
    // from 10 to 40, y becomes 50 - y, which swaps 10 and 40.
    if (isFlipped()) {
        // Images come out upright in y-up space.
        context->translate(0, b.size.height + 2 * b.origin.y);
        context->scale(1, -1);
    }
    context->drawImage(*blurred->makeImage(), b);
    context->restoreGraphicsState();
    // Emphasis makes the tint 0.1 more opaque, 0.74 becoming 0.84, and never more than 1.
    context->setFillColor(*Color::sRGB(tint.r, tint.g, tint.b, m_emphasized ? std::min(1.0, tint.a + 0.1) : tint.a));
    context->fillRect(b);
}

} // namespace plat
