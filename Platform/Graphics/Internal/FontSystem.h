#pragma once

#include <string>
#include <string_view>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;

namespace plat::detail {

/// The text with each ill-formed UTF-8 sequence replaced by U+FFFD, as pango wants it.
std::string wellFormedUTF8(std::string_view text);

/// The text system's private fonts: a fontconfig configuration that sees only the pinned font
/// files, a pango font map over it, and pango contexts at 72 dpi without hinting (one per base
/// direction). Text is drawn from the layouts measured in them, so it lands where it was measured
/// at every scale. Nothing here
/// touches the process's default fontconfig or pango state. Main thread only.
class FontSystem {
public:
    static FontSystem& shared();

    /// The family every system font uses.
    static constexpr const char* systemFamily = "DejaVu Sans";
    /// Where the pinned font files are looked for.
    static constexpr const char* fontFolder = "/usr/share/fonts/truetype/dejavu";

    PangoContext* measuringContext() const { return m_measuring; }
    /// A measuring context whose base direction is right to left, for paragraphs written so.
    PangoContext* rightToLeftContext() const { return m_rightToLeft; }
    /// Whether the pinned files were found; without them the system's fonts are used.
    bool hasPinnedFonts() const { return m_pinned; }
    /// The text system's own spelling of the family (matched without regard to case); empty
    /// when it has no such family.
    std::string familyNamed(const std::string& family) const;

private:
    FontSystem();

    PangoFontMap* m_fontMap {};
    PangoContext* m_measuring {};
    PangoContext* m_rightToLeft {};
    bool m_pinned {};
};

} // namespace plat::detail
