/*
 * Resolves a request for a font to a family, size, weight and traits, and measures the result with
 * Pango and HarfBuzz. The named constructors and the variants with other traits or sizes all go
 * through create, which normalises the request before the object is built. The constructor then
 * makes the Pango description and caches the metrics, so reading them later needs no font lookup.
 * Text is measured with that same description and the shared measuring context.
 */
#include "Platform/Graphics/Font.h"

#include "Platform/Foundation/NumberText.h"
#include "Platform/Graphics/Internal/FontSystem.h"

#include <hb-ot.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace plat {

PLAT_DEFINE_CLASS(Font)

namespace {

    double normalizedSize(double size)
    {
        // Zero, negative, infinite and not-a-number sizes all become the system size of 13, so
        // equality and hashing never meet a size that differs from itself.
        return std::isfinite(size) && size > 0 ? size : Font::systemFontSize();
    }

    // The OpenType value in points, or the fallback harfbuzz computes when the font has none.
    double otMetric(hb_font_t* font, hb_ot_metrics_tag_t tag, double pointSize)
    {
        hb_position_t position = 0;
        hb_ot_metrics_get_position_with_fallback(font, tag, &position);
        int xScale = 0, yScale = 0;
        hb_font_get_scale(font, &xScale, &yScale);
        // The position is in the font's own scale, so dividing by the vertical scale gives a
        // fraction of the em: position 1024 at scale 2048 and 13 points gives 6.5. A zero scale
        // gives 0 rather than a division by zero.
        return yScale ? double(position) / yScale * pointSize : 0.0;
    }

} // namespace

Font::Font(std::string family, double size, FontWeight weight, unsigned traits)
    : m_family(std::move(family))
    , m_size(size)
    , m_weight(weight)
    , m_traits(traits)
{
    m_description = pango_font_description_new();
    pango_font_description_set_family(m_description, m_family.c_str());
    // An absolute size is not multiplied by the context's resolution, so one point stays one unit:
    // 13 is stored as 13 × 1024 = 13312.
    pango_font_description_set_absolute_size(m_description, m_size * PANGO_SCALE);
    // The numbers carry over directly, as Pango also uses 400 for normal and 700 for bold.
    pango_font_description_set_weight(m_description, static_cast<PangoWeight>(static_cast<int>(m_weight)));
    pango_font_description_set_style(m_description, isItalic() ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);

    PangoContext* context = detail::FontSystem::shared().measuringContext();
    PangoFont* font = pango_context_load_font(context, m_description);
    // Without a loaded font the metrics keep their zero defaults, while the description remains
    // usable.
    if (!font)
        return;
    PangoFontMetrics* metrics = pango_font_get_metrics(font, pango_language_from_string("en"));
    m_ascender = double(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
    // Pango gives the descent as a positive distance; the sign is turned because descender() is
    // negative below the baseline.
    m_descender = -double(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
    double height = double(pango_font_metrics_get_height(metrics)) / PANGO_SCALE;
    // With ascent 12, descent 3 and height 16 the leading is 16 − 15 = 1. Pango answers height 0
    // when it knows none, and the clamp keeps that from making the leading negative.
    m_leading = std::max(0.0, height - (m_ascender - m_descender));
    pango_font_metrics_unref(metrics);
    // The HarfBuzz font belongs to the Pango font, so it is not released here and must not be used
    // after the unref below.
    if (hb_font_t* hb = pango_font_get_hb_font(font)) {
        m_capHeight = otMetric(hb, HB_OT_METRICS_TAG_CAP_HEIGHT, m_size);
        m_xHeight = otMetric(hb, HB_OT_METRICS_TAG_X_HEIGHT, m_size);
    }
    g_object_unref(font);
}

Font::~Font()
{
    pango_font_description_free(m_description);
}

Ref<Font> Font::create(std::string_view family, double size, FontWeight weight, unsigned traits)
{
    std::string name = family.empty() ? std::string() : detail::FontSystem::shared().familyNamed(std::string(family));
    if (name.empty())
        name = detail::FontSystem::systemFamily;
    // Bold only raises the weight: 400 becomes 700, while 800 stays.
    if (traits & BoldFontMask)
        weight = std::max(weight, FontWeight::Bold);
    // Unknown trait bits are dropped, since they would make otherwise equal fonts compare unequal:
    // 5 is kept as 1.
    return makeObject<Font>(std::move(name), normalizedSize(size), weight, traits & (ItalicFontMask | BoldFontMask));
}

Ref<Font> Font::systemFontOfSize(double size)
{
    return create(detail::FontSystem::systemFamily, size);
}

Ref<Font> Font::boldSystemFontOfSize(double size)
{
    return create(detail::FontSystem::systemFamily, size, FontWeight::Bold, BoldFontMask);
}

Ref<Font> Font::monospacedDigitSystemFontOfSize(double size, FontWeight weight)
{
    return create(detail::FontSystem::systemFamily, size, weight);
}

Ref<Font> Font::menuFontOfSize(double size)
{
    return systemFontOfSize(size);
}

double Font::systemFontSizeForControlSize(ControlSize size)
{
    switch (size) {
    case ControlSize::Regular:
        return 13;
    case ControlSize::Small:
        return 11;
    case ControlSize::Mini:
        return 9;
    }
    // Reached only by a number cast to ControlSize that matches no enumerator.
    return 13;
}

Ref<Font> Font::withTraits(unsigned traits) const
{
    return create(m_family, m_size, m_weight, m_traits | traits);
}

Ref<Font> Font::withSize(double size) const
{
    return create(m_family, size, m_weight, m_traits);
}

double Font::_ascenderDeltaForBehavior(int) const
{
    return 0;
}

Size Font::sizeOfString(std::string_view text) const
{
    PangoLayout* layout = pango_layout_new(detail::FontSystem::shared().measuringContext());
    pango_layout_set_font_description(layout, m_description);
    // Pango requires valid UTF-8, so the text is repaired before it reaches the layout.
    std::string wellFormed = detail::wellFormedUTF8(text);
    pango_layout_set_text(layout, wellFormed.data(), static_cast<int>(wellFormed.size()));
    PangoRectangle logical;
    // The logical extents, unlike the ink extents, count spaces and the full line height. No width
    // is set on the layout, so lines break only where the text does.
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    return { double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE };
}

bool Font::isEqual(const Object& other) const
{
    // The cast also accepts subclasses, so a FontProxy and the font it wraps are equal in both
    // directions.
    auto* font = dynamic_cast<const Font*>(&other);
    return font && font->m_family == m_family && font->m_size == m_size && font->m_weight == m_weight
        && font->m_traits == m_traits;
}

std::size_t Font::hash() const
{
    return std::hash<std::string> {}(m_family) ^ (std::hash<double> {}(m_size) << 1)
        ^ (static_cast<std::size_t>(m_weight) << 8) ^ m_traits;
}

std::string Font::description() const
{
    return "<" + className() + ": " + m_family + " " + formatGeneral(m_size) + " pt weight "
        + std::to_string(static_cast<int>(m_weight)) + (isItalic() ? " italic>" : ">");
}

} // namespace plat
