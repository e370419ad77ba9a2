/*
 * Sets up the process-wide Pango font map and two contexts for laying out text, one of them with a
 * right-to-left base direction. The constructor tries to restrict the map to a fixed set of font
 * files and records in m_pinned whether that worked. Both contexts get the same settings from
 * configure, so they measure alike. Helpers repair text to valid UTF-8 and look up family names.
 */
#include "Platform/Graphics/Internal/FontSystem.h"

#include "Platform/Foundation/Text.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <strings.h>
#include <unistd.h>

namespace plat::detail {

namespace {

    // Looked up by name in fontFolder. Files that can't be read or added are skipped, and one
    // success is enough to pin the map.
    constexpr const char* pinnedFiles[]
        = { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf" };

    // Italic requests on upright faces get a slanted matrix, as the system's configuration would do.
    constexpr const char* syntheticRules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="font">
    <test name="slant" compare="eq"><const>roman</const></test>
    <test target="pattern" name="slant" compare="not_eq"><const>roman</const></test>
    <edit name="matrix" mode="assign">
      <times><name>matrix</name><matrix><double>1</double><double>0.2</double><double>0</double><double>1</double></matrix></times>
    </edit>
    <edit name="slant" mode="assign"><const>oblique</const></edit>
  </match>
</fontconfig>
)";

    void configure(PangoContext* context)
    {
        // At 72 dots per inch a point equals one user-space unit, so a 12 point font is 12 units
        // in size.
        pango_cairo_context_set_resolution(context, 72);
        // Unrounded positions, together with hinting switched off below, let advances grow in
        // proportion to the font size instead of snapping to whole pixels.
        pango_context_set_round_glyph_positions(context, FALSE);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        pango_cairo_context_set_font_options(context, options);
        // The context holds its own copy of the options, so this one has to be released here.
        cairo_font_options_destroy(options);
    }

} // namespace

std::string wellFormedUTF8(std::string_view text)
{
    if (isValidUTF8(text))
        return std::string(text);
    std::string out;
    // Has no step of its own: decodeUTF8 moves offset forward, and the loop depends on that to
    // end. Valid text never gets here and is copied unchanged.
    for (std::size_t offset = 0; offset < text.size();)
        appendUTF8(out, decodeUTF8(text, offset));
    return out;
}

FontSystem& FontSystem::shared()
{
    // Initialisation of a local static runs once, even if several threads make the first call
    // together.
    static FontSystem* s_shared = new FontSystem; // lives for the process, like the fonts it holds
    return *s_shared;
}

FontSystem::FontSystem()
{
    m_fontMap = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
    // Starts empty, without the system's fonts, so a map given this configuration sees only the
    // files added below.
    FcConfig* config = FcConfigCreate();
    int added = 0;
    for (const char* file : pinnedFiles) {
        std::string path = std::string(fontFolder) + "/" + file;
        if (access(path.c_str(), R_OK) == 0
            && FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(path.c_str())))
            ++added;
    }
    // If no file was added, the map keeps its default configuration and m_pinned isn't set here;
    // an empty configuration would leave it without fonts.
    if (added > 0 && m_fontMap && PANGO_IS_FC_FONT_MAP(m_fontMap)) {
        FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(syntheticRules), FcFalse);
        pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m_fontMap), config);
        m_pinned = true;
    }
    FcConfigDestroy(config); // the font map keeps its own reference
    // Created after the configuration is in place, so both contexts work with the final set of
    // fonts.
    m_measuring = pango_font_map_create_context(m_fontMap);
    m_rightToLeft = pango_font_map_create_context(m_fontMap);
    configure(m_measuring);
    configure(m_rightToLeft);
    pango_context_set_base_dir(m_rightToLeft, PANGO_DIRECTION_RTL);
}

// Ignores case and returns the font map's own spelling, so "dejavu sans" can yield "DejaVu Sans".
// The result is empty when no family matches.
std::string FontSystem::familyNamed(const std::string& family) const
{
    PangoFontFamily** families = nullptr;
    int count = 0;
    pango_font_map_list_families(m_fontMap, &families, &count);
    std::string found;
    for (int i = 0; i < count && found.empty(); ++i) {
        const char* name = pango_font_family_get_name(families[i]);
        if (strcasecmp(name, family.c_str()) == 0)
            found = name;
    }
    // Frees only the array; the families and their names belong to the font map, and the match was
    // already copied into found.
    g_free(families);
    return found;
}

} // namespace plat::detail
