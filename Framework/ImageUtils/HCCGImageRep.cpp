/*
 * Draws a held bitmap into the current graphics context. `draw` places the whole image itself;
 * `drawInRect` and `stretchToRect` settle the source rectangle and the flip, then leave the work
 * to `_drawFromRect`. That one scales the whole image so that the wanted part falls on the
 * destination, and clips away the rest. Changes to the context stay between a save and a restore
 * of its state.
 */
#include "Framework/ImageUtils/HCCGImageRep.h"

#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>

PLAT_DEFINE_CLASS(HCCGImageRep)

HCCGImageRep::HCCGImageRep(plat::Ref<plat::BitmapImage> image)
    : plat::ImageRep({ static_cast<double>(image->width()), static_cast<double>(image->height()) })
    , m_image(std::move(image))
{
}

plat::Ref<HCCGImageRep> HCCGImageRep::createWithImageRef(plat::Ref<plat::BitmapImage> image)
{
    // This test has to come before construction, because the constructor reads the image's width
    // and height without checking the reference.
    if (!image)
        return nullptr;
    return plat::makeObject<HCCGImageRep>(std::move(image));
}

plat::Ref<plat::Object> HCCGImageRep::clone() const
{
    plat::Ref<HCCGImageRep> rep = createWithImageRef(m_image);
    // A new representation starts with its pixel size, so a size set later must be carried over: a
    // 200 by 100 pixel image shown at 100 by 50 points would otherwise double in its copy.
    rep->setSize(size());
    return rep;
}

bool HCCGImageRep::draw()
{
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    // Written as "not greater than zero" so that a NaN size is turned away along with zero and
    // negative ones.
    if (!context || !(size().width > 0) || !(size().height > 0))
        return true;
    context->saveGraphicsState();
    context->setCompositingOperation(plat::CompositingOperation::Copy);
    context->drawImage(*m_image, { { 0, 0 }, size() });
    context->restoreGraphicsState();
    return true;
}

bool HCCGImageRep::drawInRect(const plat::Rect& to, const plat::Rect& from, plat::CompositingOperation operation,
    double alpha, plat::ImageFlipping flipping)
{
    // Without a context this call answers false, unlike `_drawFromRect`, which answers true in
    // that case; the test here decides which answer the caller sees.
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return false;
    // An empty source rectangle stands for the whole representation. Passed on as it is, it would
    // make `_drawFromRect` draw nothing.
    plat::Rect source = plat::isEmpty(from) ? plat::Rect { { 0, 0 }, size() } : from;
    bool flipped = flipping == plat::ImageFlipping::RespectFlipped && context->isFlipped();
    return _drawFromRect(source, to, operation, alpha, false, flipped, false);
}

bool HCCGImageRep::stretchToRect(
    const plat::Rect& rect, plat::CompositingOperation operation, double alpha, bool flipped)
{
    return _drawFromRect({ { 0, 0 }, size() }, rect, operation, alpha, true, flipped, true);
}

bool HCCGImageRep::_drawFromRect(const plat::Rect& from, const plat::Rect& to, plat::CompositingOperation operation,
    double alpha, bool compositing, bool flipped, bool)
{
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    // The later divisions rely on this test: the representation's size and the source's size are
    // both divisors.
    if (!context || plat::isEmpty(from) || plat::isEmpty(to) || !(size().width > 0) || !(size().height > 0))
        return true;
    const plat::AffineTransform m = context->ctm();
    // The two sizes may differ: with 200 pixels over 100 points the factor is 2, so a source
    // starting at 10 points starts at pixel 20.
    const double pixelsWideD = static_cast<double>(pixelsWide());
    const double pixelsHighD = static_cast<double>(pixelsHigh());
    // Points of the representation to pixels of the image.
    plat::Rect source { { from.origin.x * pixelsWideD / size().width, from.origin.y * pixelsHighD / size().height },
        { from.size.width * pixelsWideD / size().width, from.size.height * pixelsHighD / size().height } };
    if (compositing && m.d < 0)
        source.origin.y = -source.origin.y;

    // Where the whole image goes so that the source part lands on the destination.
    const double sx = to.size.width / source.size.width;
    const double sy = to.size.height / source.size.height;
    // Take an image 400 pixels wide, a source from pixel 100 with width 200, and a destination at
    // 10 with width 100. The scale is 0.5, so the image goes to 10 − 50 = −40 with width 200;
    // pixel 100 lands at 10 and pixel 300 at 110, the destination's two edges.
    plat::Rect imageRect { { to.origin.x - source.origin.x * sx, to.origin.y - source.origin.y * sy },
        { pixelsWideD * sx, pixelsHighD * sy } };
    plat::Rect clip = to;

    context->saveGraphicsState();
    if (compositing) {
        // A matrix that can't be inverted skips the alignment, and the image is drawn at its
        // unrounded place.
        if (auto inverse = m.inverted()) {
            // Halves go up on both sides of zero: 2.5 gives 3 and −2.5 gives −2, where
            // `std::round` would give −3.
            auto round = [](double v) { return std::floor(v + 0.5); };
            plat::Point origin = m.apply(imageRect.origin);
            imageRect = { { round(origin.x), round(origin.y) },
                { round(imageRect.size.width), round(imageRect.size.height) } };
            // Cancels the current matrix, so that coordinates now count in device space. The
            // origins of image and clip must therefore both go through `m`, the matrix saved
            // before this change.
            context->concatCTM(*inverse);
            clip.origin = m.apply(clip.origin);
        }
    }
    if (flipped) {
        // Mirrors about the clip rectangle's horizontal centre line.
        context->scale(1, -1);
        // The translation applies to a point before the scale does, so y becomes 2 · origin +
        // height − y. For a clip at 10 with height 20, 10 becomes 30 and 30 becomes 10: the clip
        // rectangle maps onto itself and can still be set after the flip.
        context->translate(0, -(2 * clip.origin.y + clip.size.height));
    }
    context->clipToRect(plat::integralRect(clip));
    context->setAlpha(alpha);
    // `Highlight` is drawn as plain source-over; other operations pass unchanged.
    context->setCompositingOperation(
        operation == plat::CompositingOperation::Highlight ? plat::CompositingOperation::SourceOver : operation);
    context->drawImage(*m_image, imageRect);
    context->restoreGraphicsState();
    return true;
}
