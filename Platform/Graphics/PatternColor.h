#pragma once

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"

namespace plat {

/// A colour that paints by tiling a bitmap image at one pixel per point. It has no components and
/// converts to no other space. The framework's pattern colour derives from it.
class PatternColor : public Color {
    PLAT_OBJECT(PatternColor, Color)
public:
    /// Null without an image.
    static Ref<PatternColor> create(Ref<BitmapImage> image, double alpha = 1.0);

    const Ref<BitmapImage>& patternImage() const { return m_image; }
    /// The tiling: the unit square scaled to the image's pixel size, at the colour's alpha.
    Pattern pattern() const;

    Ref<Color> colorWithAlphaComponent(double alpha) const override;
    /// The receiver for the pattern space; null for every other space.
    Ref<Color> colorUsingColorSpace(const Ref<ColorSpace>& space) const override;
    void setFill() const override;
    void setStroke() const override;
    /// Equal when the other is a pattern colour over the very same image with the same alpha.
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;
    /// "<PatternColor: (32x16) Pattern>".
    std::string description() const override;

protected:
    PatternColor(Ref<BitmapImage> image, double alpha);

private:
    Ref<BitmapImage> m_image;
};

} // namespace plat
