#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"

#include <string>
#include <string_view>

typedef struct _PangoFontDescription PangoFontDescription;

namespace plat {

/// Control sizes, numbered as archives expect.
enum class ControlSize : int { Regular = 0, Small = 1, Mini = 2 };

enum class FontWeight : int {
    UltraLight = 100,
    Thin = 200,
    Light = 300,
    Regular = 400,
    Medium = 500,
    Semibold = 600,
    Bold = 700,
    Heavy = 800,
    Black = 900,
};

/// Trait bits; italic is 1 as archives and hosts expect.
enum FontTraitMask : unsigned { ItalicFontMask = 1, BoldFontMask = 2 };

/// An immutable font: family, point size, weight and italic trait, laid out by pango over the text
/// system's pinned font files. Every system font is DejaVu Sans, so sizes measured anywhere agree
/// (regular, small and mini controls use 13, 11 and 9 points). Families that are not installed in
/// the text system fall back to the system family; italic upright faces are slanted, and weights
/// without a face of their own draw with the nearest face (the font still reports the weight asked for).
class Font : public Object {
    PLAT_OBJECT(Font, Object)
public:
    ~Font() override;

    static Ref<Font> systemFontOfSize(double size);
    static Ref<Font> boldSystemFontOfSize(double size);
    /// The system family at the weight; its digits are all one width.
    static Ref<Font> monospacedDigitSystemFontOfSize(double size, FontWeight weight);
    /// The menu font; size 0 means the regular system font size.
    static Ref<Font> menuFontOfSize(double size);
    /// A font of the family (matched without regard to case), or of the system family when the
    /// text system has no such family. Sizes of 0 or less mean the system font size.
    static Ref<Font> create(
        std::string_view family, double size, FontWeight weight = FontWeight::Regular, unsigned traits = 0);

    /// 13 points.
    static double systemFontSize() { return 13; }
    /// 11 points.
    static double smallSystemFontSize() { return 11; }
    /// 13, 11 and 9 points for regular, small and mini.
    static double systemFontSizeForControlSize(ControlSize size);

    /// The family in use, after any fallback.
    const std::string& familyName() const { return m_family; }
    double pointSize() const { return m_size; }
    FontWeight weight() const { return m_weight; }
    unsigned traits() const { return m_traits; }
    bool isItalic() const { return (m_traits & ItalicFontMask) != 0; }
    bool isBold() const { return static_cast<int>(m_weight) >= static_cast<int>(FontWeight::Semibold); }

    /// The same font with the trait bits added (bold raises the weight to bold).
    Ref<Font> withTraits(unsigned traits) const;
    Ref<Font> withSize(double size) const;

    /// Above the baseline, positive.
    double ascender() const { return m_ascender; }
    /// Below the baseline, negative.
    double descender() const { return m_descender; }
    /// Extra space between lines; 0 or more.
    double leading() const { return m_leading; }
    double capHeight() const { return m_capHeight; }
    double xHeight() const { return m_xHeight; }
    /// The distance from one baseline to the next: ascender − descender + leading.
    double lineHeight() const { return m_ascender - m_descender + m_leading; }

    /// The size of the text set in this font on one line (more for line breaks), in points.
    Size sizeOfString(std::string_view text) const;

    /// How far the text system moves this font's baseline for a typesetter behaviour (see
    /// `LayoutManager`). Pango sets every behaviour alike, so a font answers 0 for each; a font
    /// that stands in for another may answer a delta of its own.
    virtual double _ascenderDeltaForBehavior(int behavior) const;
    /// The font whose face draws the glyphs: the receiver; a stand-in answers the font it wraps.
    virtual const Font& _backingCGSFont() const { return *this; }

    /// Equal family, size, weight and traits.
    bool isEqual(const Object& other) const override;
    std::size_t hash() const override;
    /// "<Font: DejaVu Sans 13 pt weight 400>", with " italic" for italic fonts.
    std::string description() const override;

    /// Writes the family, size, weight and traits.
    void encodeWithCoder(Coder& coder) const override;
    /// The font the archive names, through `create` (so an unknown family falls back); sizes and
    /// weights outside what fonts have read as the system size and the nearest weight.
    static Ref<Font> createWithCoder(Coder& coder);

    /// The pango description of the font (owned by the font).
    const PangoFontDescription* pangoDescription() const { return m_description; }

protected:
    Font(std::string family, double size, FontWeight weight, unsigned traits);

private:
    std::string m_family;
    double m_size {};
    FontWeight m_weight { FontWeight::Regular };
    unsigned m_traits {};
    PangoFontDescription* m_description {};
    double m_ascender {};
    double m_descender {};
    double m_leading {};
    double m_capHeight {};
    double m_xHeight {};
};

} // namespace plat
