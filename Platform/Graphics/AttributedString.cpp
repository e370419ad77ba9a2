#include "Platform/Graphics/AttributedString.h"

#include "Platform/Foundation/Text.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Internal/FontSystem.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {

    guint16 channel(double v)
    {
        return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
    }

    PangoUnderline pangoUnderline(UnderlineStyle style)
    {
        switch (style) {
        case UnderlineStyle::None:
            return PANGO_UNDERLINE_NONE;
        case UnderlineStyle::Single:
            return PANGO_UNDERLINE_SINGLE;
        case UnderlineStyle::Thick:
            return PANGO_UNDERLINE_SINGLE;
        case UnderlineStyle::Double:
            return PANGO_UNDERLINE_DOUBLE;
        }
        return PANGO_UNDERLINE_NONE;
    }

    void insert(PangoAttrList* list, PangoAttribute* attribute, std::size_t start, std::size_t length)
    {
        attribute->start_index = static_cast<guint>(start);
        attribute->end_index = static_cast<guint>(start + length);
        pango_attr_list_insert(list, attribute);
    }

} // namespace

AttributedString::AttributedString(std::string_view text, TextAttributes attributes)
{
    append(text, attributes);
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes)
{
    if (text.empty())
        return;
    std::string wellFormed = detail::wellFormedUTF8(text);
    auto units = static_cast<std::size_t>(utf16Length(wellFormed));
    m_runs.push_back({ m_length, units, attributes });
    m_bytes.push_back({ m_text.size(), wellFormed.size() });
    m_text += wellFormed;
    m_length += units;
}

void AttributedString::append(const AttributedString& other)
{
    for (std::size_t i = 0; i < other.m_runs.size(); ++i)
        append(std::string_view(other.m_text).substr(other.m_bytes[i].start, other.m_bytes[i].length),
            other.m_runs[i].attributes);
}

namespace {

    // A layout of the text in `context` with every run's attributes; the caller unrefs it.
    PangoLayout* makeLayout(PangoContext* context, const std::string& text,
        const std::vector<AttributedString::Run>& runs, const std::vector<std::pair<std::size_t, std::size_t>>& bytes)
    {
        PangoLayout* layout = pango_layout_new(context);
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        Ref<Font> fallback = Font::systemFontOfSize(Font::systemFontSize());
        pango_layout_set_font_description(layout, fallback->pangoDescription());
        PangoAttrList* list = pango_attr_list_new();
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const TextAttributes& a = runs[i].attributes;
            auto [start, length] = bytes[i];
            const Font& font = a.font ? *a.font : *fallback;
            insert(list, pango_attr_font_desc_new(font.pangoDescription()), start, length);
            auto rgba = a.color ? a.color->sRGBComponents() : std::nullopt;
            double r = rgba ? (*rgba)[0] : 0, g = rgba ? (*rgba)[1] : 0, b = rgba ? (*rgba)[2] : 0;
            double alpha = rgba ? (*rgba)[3] : 1;
            insert(list, pango_attr_foreground_new(channel(r), channel(g), channel(b)), start, length);
            insert(list, pango_attr_foreground_alpha_new(channel(alpha)), start, length);
            if (a.underline != UnderlineStyle::None)
                insert(list, pango_attr_underline_new(pangoUnderline(a.underline)), start, length);
            if (a.kern != 0)
                insert(list, pango_attr_letter_spacing_new(static_cast<int>(std::lround(a.kern * PANGO_SCALE))), start,
                    length);
        }
        pango_layout_set_attributes(layout, list);
        pango_attr_list_unref(list);
        return layout;
    }

    Size layoutSize(PangoLayout* layout)
    {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return { double(logical.width) / PANGO_SCALE, double(logical.height) / PANGO_SCALE };
    }

} // namespace

Size AttributedString::size() const
{
    return sizeWithWidth(0);
}

Size AttributedString::sizeWithWidth(double width) const
{
    std::vector<std::pair<std::size_t, std::size_t>> bytes;
    for (const ByteRange& r : m_bytes)
        bytes.emplace_back(r.start, r.length);
    PangoLayout* layout = makeLayout(detail::FontSystem::shared().measuringContext(), m_text, m_runs, bytes);
    if (width > 0) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    }
    Size size = layoutSize(layout);
    g_object_unref(layout);
    return size;
}

void AttributedString::drawAtPoint(Point point) const
{
    draw({ point, {} }, false);
}

void AttributedString::drawInRect(const Rect& rect) const
{
    if (rect.size.width > 0 && rect.size.height > 0)
        draw(rect, true);
}

void AttributedString::draw(const Rect& rect, bool wrap) const
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context || m_text.empty())
        return;
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    // Pango lays out downwards; in a y-up user space the text is mirrored about its top edge.
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    bool yDown = m.xx * m.yy - m.xy * m.yx > 0;
    std::vector<std::pair<std::size_t, std::size_t>> bytes;
    for (const ByteRange& r : m_bytes)
        bytes.emplace_back(r.start, r.length);
    PangoLayout* layout = makeLayout(detail::FontSystem::shared().drawingContext(cr), m_text, m_runs, bytes);
    if (wrap) {
        pango_layout_set_width(layout, static_cast<int>(rect.size.width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
    }
    Size size = layoutSize(layout);
    double top = wrap ? (yDown ? rect.origin.y : rect.origin.y + rect.size.height)
                      : (yDown ? rect.origin.y : rect.origin.y + size.height);
    cairo_translate(cr, rect.origin.x, top);
    if (!yDown)
        cairo_scale(cr, 1, -1);
    pango_cairo_update_layout(cr, layout);
    double alpha = context->alpha();
    if (alpha < 1)
        cairo_push_group(cr);
    else
        context->applyFillSource(); // sets the operation; the runs bring their own colours
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    if (alpha < 1) {
        cairo_pattern_t* group = cairo_pop_group(cr);
        context->applyFillSource();
        cairo_set_source(cr, group);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(group);
    }
    g_object_unref(layout);
    cairo_restore(cr);
}

} // namespace plat
