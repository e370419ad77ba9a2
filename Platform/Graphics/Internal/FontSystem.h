#pragma once

#include <string>
#include <string_view>

typedef struct _PangoContext PangoContext;
typedef struct _PangoFontMap PangoFontMap;
typedef struct _cairo cairo_t;

namespace plat::detail {

/// The text with each ill-formed UTF-8 sequence replaced by U+FFFD, as pango wants it.
std::string wellFormedUTF8(std::string_view text);

/// The text system's private fonts: a fontconfig configuration that sees only the pinned font
/// files, a pango font map over it, and two pango contexts at 72 dpi without hinting (one kept for
/// measuring, one updated for each drawing), so measurements agree everywhere. Nothing here
/// touches the process's default fontconfig or pango state. Main thread only.
class FontSystem {
public:
    static FontSystem& shared();

    /// The family every system font uses.
    static constexpr const char* systemFamily = "DejaVu Sans";
    /// Where the pinned font files are looked for.
    static constexpr const char* fontFolder = "/usr/share/fonts/truetype/dejavu";

    PangoContext* measuringContext() const { return m_measuring; }
    /// The drawing context, updated to the cairo context's transform.
    PangoContext* drawingContext(cairo_t* cairo);
    /// Whether the pinned files were found; without them the system's fonts are used.
    bool hasPinnedFonts() const { return m_pinned; }
    /// The text system's own spelling of the family (matched without regard to case); empty
    /// when it has no such family.
    std::string familyNamed(const std::string& family) const;

private:
    FontSystem();

    PangoFontMap* m_fontMap {};
    PangoContext* m_measuring {};
    PangoContext* m_drawing {};
    bool m_pinned {};
};

} // namespace plat::detail
