/*
 * A colour that paints with an image: it builds a Pattern from the image and its own alpha and
 * hands that to the current graphics context as fill or stroke. The image is shared between
 * colours, and its identity decides equality and hash.
 */
#include "Platform/Graphics/PatternColor.h"

#include "Platform/Graphics/BitmapImage.h"

#include <functional>

namespace plat {

PLAT_DEFINE_CLASS(PatternColor)

PatternColor::PatternColor(Ref<BitmapImage> image, double alpha)
    : Color(ColorSpace::pattern(), {}, alpha)
    , m_image(std::move(image))
{
}

// A null image gives a null colour, so the other methods use m_image unchecked.
Ref<PatternColor> PatternColor::create(Ref<BitmapImage> image, double alpha)
{
    if (!image)
        return nullptr;
    return makeObject<PatternColor>(std::move(image), alpha);
}

Pattern PatternColor::pattern() const
{
    // Scales the unit square to the image's size: a 16 by 8 image gives a cell 16 wide and 8 high.
    return { m_image,
        AffineTransform::scaling(static_cast<double>(m_image->width()), static_cast<double>(m_image->height())),
        alphaComponent() };
}

Ref<Color> PatternColor::colorWithAlphaComponent(double alpha) const
{
    return create(m_image, alpha);
}

// Only the pattern space itself, compared by identity, returns this colour; another space or null
// gives null.
Ref<Color> PatternColor::colorUsingColorSpace(const Ref<ColorSpace>& space) const
{
    if (space && space.get() == ColorSpace::pattern().get())
        return std::const_pointer_cast<Color>(selfAs<Color>());
    return nullptr;
}

void PatternColor::setFill() const
{
    if (Ref<GraphicsContext> context = GraphicsContext::current())
        context->setFillPattern(pattern());
}

void PatternColor::setStroke() const
{
    if (Ref<GraphicsContext> context = GraphicsContext::current())
        context->setStrokePattern(pattern());
}

bool PatternColor::isEqual(const Object& other) const
{
    auto* color = dynamic_cast<const PatternColor*>(&other);
    return color && color->m_image == m_image && color->alphaComponent() == alphaComponent();
}

// Alpha is left out, which still gives equal colours equal hashes, as they share one image.
std::size_t PatternColor::hash() const
{
    return std::hash<const void*> {}(m_image.get());
}

std::string PatternColor::description() const
{
    return "<" + className() + ": (" + std::to_string(m_image->width()) + "x" + std::to_string(m_image->height()) + ") "
        + colorSpace()->name() + ">";
}

} // namespace plat
