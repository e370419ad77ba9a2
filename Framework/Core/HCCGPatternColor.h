#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/PatternColor.h"

#include <optional>
#include <string>
#include <string_view>

namespace plat {
class Coder;
}

/// A colour that paints by tiling one bitmap image at its pixel size: set as the current colour,
/// fills and strokes repeat the image across what they paint. The image is fixed for the colour's
/// life; only the drawing alpha changes. Equal colours tile the very same image (identity, not
/// equal pixels), and hash alike. The colour cannot be archived: both directions raise.
class HCCGPatternColor : public plat::PatternColor {
    PLAT_OBJECT(HCCGPatternColor, plat::PatternColor)
public:
    /// Shares the image; alpha 1.0; the pattern is made on first use. Null without an image.
    static plat::Ref<HCCGPatternColor> create(plat::Ref<plat::BitmapImage> image);
    /// Raises "** Illegal attempt to unarchive HCCGPatternColor **"; never answers a colour.
    static plat::Ref<HCCGPatternColor> createWithCoder(plat::Coder& coder);

    /// A new tiling of the image: the unit square scaled to its pixel size, at full alpha.
    plat::Pattern newCGPattern() const;
    /// The tiling kept for drawing to the screen, made by `newCGPattern` on the first call.
    const plat::Pattern& pattern() const;

    /// Makes the pattern the fill and stroke of the current context, and sets the context's alpha:
    /// to this colour's alpha on the screen (with the kept pattern), to 1.0 elsewhere (printing,
    /// export; with a fresh pattern).
    void set() const override;
    void setFill() const override;
    void setStroke() const override;

    /// The pattern colour space's name.
    const std::string& colorSpaceName() const;
    /// The receiver for the pattern space's name, else null; the device description is not read.
    plat::Ref<plat::Color> colorUsingColorSpaceName(std::string_view name, const plat::Dictionary* device) const;
    using plat::Color::colorUsingColorSpaceName;

    const plat::Ref<plat::BitmapImage>& patternImageRef() const { return plat::PatternColor::patternImage(); }
    /// A new, empty image (no representations) of the tiled image's pixel size. (The tiled image
    /// itself is `patternImageRef`.)
    plat::Ref<plat::Image> patternImage() const;

    double alpha() const { return m_alpha; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    double alphaComponent() const override { return m_alpha; }
    /// A pattern colour over the same image with that alpha.
    plat::Ref<plat::Color> colorWithAlphaComponent(double alpha) const override;

    /// The same object, or a pattern colour of this class (or a derived one) over the same image
    /// in the same colour space; the alpha does not count.
    bool isEqual(const plat::Object& other) const override;
    /// The image's identity, so equal colours hash equal.
    std::size_t hash() const override;
    /// "HCCGPatternColor: (32x16) Pattern".
    std::string description() const override;

    /// Raises "** Illegal attempt to archive HCCGPatternColor **"; nothing is written.
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    explicit HCCGPatternColor(plat::Ref<plat::BitmapImage> image);

private:
    void setPatternSources(const plat::Pattern& pattern, bool fill, bool stroke) const;

    mutable std::optional<plat::Pattern> m_pattern;
    double m_alpha { 1.0 };
};
