/*
 * Paints with a repeated bitmap by handing the current graphics context a pattern built from the
 * image. The three setters share one path: they pick the kept pattern for the screen or a new one
 * elsewhere, then pass it on with flags for fill and stroke. Alpha stays out of the pattern and is
 * applied to the context, which is why one kept pattern serves whatever alpha the colour has.
 * Image identity decides equality and hash.
 */
#include "Framework/Core/HCCGPatternColor.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <functional>

HC_DEFINE_CLASS(HCCGPatternColor)

using plat::Ref;

HCCGPatternColor::HCCGPatternColor(Ref<plat::BitmapImage> image)
    : plat::PatternColor(std::move(image), 1.0)
{
}

Ref<HCCGPatternColor> HCCGPatternColor::create(Ref<plat::BitmapImage> image)
{
    // Later methods read the image's width and height without a null test, so a colour without an
    // image must not get past this point.
    if (!image)
        return nullptr;
    return plat::makeObject<HCCGPatternColor>(std::move(image));
}

Ref<HCCGPatternColor> HCCGPatternColor::createWithCoder(plat::Coder&)
{
    plat::Exception::raise("** Illegal attempt to unarchive HCCGPatternColor **", "");
}

void HCCGPatternColor::encodeWithCoder(plat::Coder&) const
{
    plat::Exception::raise("** Illegal attempt to archive HCCGPatternColor **", "");
}

plat::Pattern HCCGPatternColor::newCGPattern() const
{
    // For a 32 by 16 image the matrix stretches the unit square to 32 wide and 16 high, so one
    // tile covers one copy of the image.
    const Ref<plat::BitmapImage>& image = patternImageRef();
    return { image,
        plat::AffineTransform::scaling(static_cast<double>(image->width()), static_cast<double>(image->height())),
        1.0 };
}

const plat::Pattern& HCCGPatternColor::pattern() const
{
    // Never needs to be reset: the image cannot change after construction, and the pattern's own
    // alpha is 1.0 whatever `setAlpha` stored.
    if (!m_pattern)
        m_pattern = newCGPattern();
    return *m_pattern;
}

void HCCGPatternColor::setPatternSources(const plat::Pattern& tiling, bool fill, bool stroke) const
{
    Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    if (fill)
        context->setFillPattern(tiling);
    if (stroke)
        context->setStrokePattern(tiling);
}

void HCCGPatternColor::set() const
{
    Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    // Only the screen keeps a prepared pattern and fades with the colour; printing and export
    // draw a fresh one at full strength.
    if (context->isDrawingToScreen()) {
        setPatternSources(pattern(), true, true);
        // The context keeps this value for later drawing: a colour with alpha 0.5 leaves it at 0.5
        // here, but at 1.0 in the other branch.
        context->setAlpha(m_alpha);
    } else {
        setPatternSources(newCGPattern(), true, true);
        // Set explicitly because the context may still carry an alpha from earlier drawing.
        context->setAlpha(1.0);
    }
}

void HCCGPatternColor::setFill() const
{
    // Unlike `set`, this leaves the context's alpha and stroke pattern as they were.
    Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (context)
        setPatternSources(context->isDrawingToScreen() ? pattern() : newCGPattern(), true, false);
}

void HCCGPatternColor::setStroke() const
{
    Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (context)
        setPatternSources(context->isDrawingToScreen() ? pattern() : newCGPattern(), false, true);
}

const std::string& HCCGPatternColor::colorSpaceName() const
{
    return plat::ColorSpace::pattern()->name();
}

Ref<plat::Color> HCCGPatternColor::colorUsingColorSpaceName(std::string_view name, const plat::Dictionary*) const
{
    if (name != colorSpaceName())
        return nullptr;
    // Hands out this very object, not a copy, so a later `setAlpha` on the result also changes the
    // receiver; the cast is needed because the method is const.
    return std::const_pointer_cast<HCCGPatternColor>(selfAs<HCCGPatternColor>());
}

Ref<plat::Image> HCCGPatternColor::patternImage() const
{
    const Ref<plat::BitmapImage>& image = patternImageRef();
    return plat::Image::create({ static_cast<double>(image->width()), static_cast<double>(image->height()) });
}

Ref<plat::Color> HCCGPatternColor::colorWithAlphaComponent(double alpha) const
{
    // The new colour shares the image but starts without a kept pattern and builds its own on
    // first screen use; the receiver keeps its alpha.
    Ref<HCCGPatternColor> color = create(patternImageRef());
    color->setAlpha(alpha);
    return color;
}

bool HCCGPatternColor::isEqual(const plat::Object& other) const
{
    if (&other == this)
        return true;
    auto* color = dynamic_cast<const HCCGPatternColor*>(&other);
    return color && color->colorSpaceName() == colorSpaceName() && color->patternImageRef() == patternImageRef();
}

std::size_t HCCGPatternColor::hash() const
{
    // Alpha is left out, so `setAlpha` cannot change the hash of a colour already stored in a
    // hashed collection.
    return std::hash<const void*> {}(patternImageRef().get());
}

std::string HCCGPatternColor::description() const
{
    const Ref<plat::BitmapImage>& image = patternImageRef();
    return "HCCGPatternColor: (" + std::to_string(image->width()) + "x" + std::to_string(image->height()) + ") "
        + colorSpaceName();
}
