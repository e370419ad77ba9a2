/*
 * Lays attributed text out as one pango layout per paragraph and answers questions about the
 * result: caret stops, words, rectangles, hit tests and drawing. layOut splits the UTF-8 text at
 * its separators, then fills m_paragraphs and m_lines, which the queries and draw read afterwards,
 * so it has to run before them. Callers' indices count UTF-16 units over the whole text, while
 * pango counts bytes within a paragraph; the paragraph's bytes table translates between the two.
 * Positions are points with y growing down, and draw flips them for a context whose y grows up.
 * Attachments travel inside pango shape attributes and are painted by a callback that finds the
 * current drawing through s_drawing.
 */
#include "Platform/Graphics/Internal/TextLayout.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Internal/FontSystem.h"
#include "Platform/Graphics/TextAttachment.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <utility>

namespace plat::detail {

namespace {

    // Bits or-ed together in a paragraph's flags, one byte per UTF-16 unit, so they have to stay
    // distinct powers of two.
    constexpr std::uint8_t CursorFlag = 1;
    constexpr std::uint8_t WordStartFlag = 2;
    constexpr std::uint8_t WordEndFlag = 4;

    // One point is PANGO_SCALE (1024) pango units, as the contexts run at 72 dpi: 1536 units give
    // 1.5 points.
    constexpr double toPoints(int pangoUnits)
    {
        return double(pangoUnits) / PANGO_SCALE;
    }
    // Distances beyond a million points (and ones that are not numbers) mean nothing on a line.
    int toPango(double points)
    {
        // The clamp comes before the conversion so the result fits an int: a million points times
        // 1024 is about 1.02e9, under the 32-bit limit of about 2.15e9.
        return std::isfinite(points) ? static_cast<int>(std::lround(std::clamp(points, -1.0e6, 1.0e6) * PANGO_SCALE))
                                     : 0;
    }

    // The style with every distance a finite number, so archived nonsense lays out as zero.
    ParagraphStyle sanitized(ParagraphStyle style)
    {
        // The style came in by value, so these pointers change the copy and leave the caller's
        // style alone.
        for (double* v : { &style.firstLineHeadIndent, &style.headIndent, &style.tailIndent, &style.lineSpacing,
                 &style.paragraphSpacing, &style.paragraphSpacingBefore, &style.defaultTabInterval }) {
            if (!std::isfinite(*v))
                *v = 0;
        }
        std::erase_if(style.tabStops, [](const TextTab& tab) { return !std::isfinite(tab.location); });
        return style;
    }

    // The origin, in points, moves the position; the size is converted without it.
    Rect rectFromPango(const PangoRectangle& r, Point origin)
    {
        return { { origin.x + toPoints(r.x), origin.y + toPoints(r.y) }, { toPoints(r.width), toPoints(r.height) } };
    }

    // Colour components from 0 to 1 become pango's 16-bit ones: 0.5 gives 32767.5, rounded to
    // 32768, and values outside the range are clamped.
    guint16 channel(double v)
    {
        return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
    }

    // Thick is drawn as a single line. The return after the switch catches values outside the
    // enumeration.
    PangoUnderline pangoUnderline(UnderlineStyle style)
    {
        switch (style) {
        case UnderlineStyle::None:
            return PANGO_UNDERLINE_NONE;
        case UnderlineStyle::Single:
        case UnderlineStyle::Thick:
            return PANGO_UNDERLINE_SINGLE;
        case UnderlineStyle::Double:
            return PANGO_UNDERLINE_DOUBLE;
        }
        return PANGO_UNDERLINE_NONE;
    }

    // The byte range is set before the insertion because the list sorts by start index. The end is
    // exclusive, and the list takes ownership of the attribute.
    void insert(PangoAttrList* list, PangoAttribute* attribute, std::uint32_t start, std::uint32_t end)
    {
        attribute->start_index = start;
        attribute->end_index = end;
        pango_attr_list_insert(list, attribute);
    }

    // Attachments ride in their shape attributes; the attribute owns a reference to its attachment.
    gpointer copyAttachment(gconstpointer data)
    {
        // Pango calls this whenever it copies the attribute, so the copy holds its own heap Ref
        // and can be released independently of the first.
        return new Ref<TextAttachment>(*static_cast<const Ref<TextAttachment>*>(data));
    }
    void releaseAttachment(gpointer data)
    {
        delete static_cast<Ref<TextAttachment>*>(data);
    }

    // What the attachment renderer needs while a layout draws: the user space the caller drew in.
    struct AttachmentDrawing {
        // The matrix in force when draw was called, before the layout's own translation and flip.
        cairo_matrix_t callerMatrix;
        Object* controlView {};
    };
    // Points at a local of the running draw call and is null outside one, in which case
    // renderAttachment paints nothing.
    AttachmentDrawing* s_drawing = nullptr;

    // Called by pangocairo where a shape attribute stands in for a character, with the current
    // point on the baseline. When doPath is set a path is being built, not painted, so the cell is
    // left out.
    void renderAttachment(cairo_t* cr, PangoAttrShape* shape, gboolean doPath, gpointer)
    {
        auto* attachment = shape->data ? static_cast<Ref<TextAttachment>*>(shape->data)->get() : nullptr;
        TextAttachmentCell* cell = attachment ? attachment->cellInterface() : nullptr;
        if (doPath || !cell || !s_drawing)
            return;
        // The shape's logical box around the current point, taken to device space and back into the
        // caller's user space, where the cell draws as a view would.
        double x = 0, y = 0;
        cairo_get_current_point(cr, &x, &y);
        double left = x + toPoints(shape->logical_rect.x), top = y + toPoints(shape->logical_rect.y);
        double right = left + toPoints(shape->logical_rect.width), bottom = top + toPoints(shape->logical_rect.height);
        cairo_user_to_device(cr, &left, &top);
        cairo_user_to_device(cr, &right, &bottom);
        // The matrix is swapped just for the cell; the restore below gives pango back the one it
        // draws the rest of the layout with.
        cairo_save(cr);
        cairo_set_matrix(cr, &s_drawing->callerMatrix);
        cairo_device_to_user(cr, &left, &top);
        cairo_device_to_user(cr, &right, &bottom);
        // Where the caller's y grows up, a box 10 high standing on a baseline at 50 comes back
        // with top 60 and bottom 50; min and abs turn that into origin 50, height 10.
        Rect frame { { std::min(left, right), std::min(top, bottom) },
            { std::abs(right - left), std::abs(bottom - top) } };
        cell->drawWithFrame(frame, s_drawing->controlView);
        cairo_restore(cr);
    }

    PangoAlignment pangoAlignment(TextAlignment alignment, WritingDirection direction)
    {
        switch (alignment) {
        case TextAlignment::Right:
            return PANGO_ALIGN_RIGHT;
        case TextAlignment::Center:
            return PANGO_ALIGN_CENTER;
        // With a natural base direction this gives left, and the layout's automatic direction
        // makes pango swap left and right for a paragraph it finds to run right to left.
        case TextAlignment::Natural:
            return direction == WritingDirection::RightToLeft ? PANGO_ALIGN_RIGHT : PANGO_ALIGN_LEFT;
        // Justified starts from the left as well; pango_layout_set_justify does the stretching
        // separately.
        case TextAlignment::Left:
        case TextAlignment::Justified:
            return PANGO_ALIGN_LEFT;
        }
        return PANGO_ALIGN_LEFT;
    }

    PangoTabAlign pangoTabAlign(TextTabType type)
    {
        switch (type) {
        case TextTabType::Left:
            return PANGO_TAB_LEFT;
        case TextTabType::Right:
            return PANGO_TAB_RIGHT;
        case TextTabType::Center:
            return PANGO_TAB_CENTER;
        case TextTabType::Decimal:
            return PANGO_TAB_DECIMAL;
        }
        return PANGO_TAB_LEFT;
    }

    // Tab positions count from the layout's left edge, which sits `indent` into the line's text.
    PangoTabArray* tabArray(const ParagraphStyle& style, double indent)
    {
        if (style.tabStops.empty()) {
            // Null means no tab array is set, which leaves pango its built-in tab width.
            if (style.defaultTabInterval <= 0)
                return nullptr;
            // Pango repeats the last gap beyond the final stop, so one stop at 28 also gives 56,
            // 84 and so on. FALSE means the positions are in pango units, not pixels.
            PangoTabArray* tabs = pango_tab_array_new(1, FALSE);
            pango_tab_array_set_tab(tabs, 0, PANGO_TAB_LEFT, toPango(style.defaultTabInterval));
            return tabs;
        }
        std::vector<const TextTab*> stops;
        for (const TextTab& tab : style.tabStops) {
            // Stops at or before the layout's edge are dropped, since pango positions start there:
            // with an indent of 20, a stop at 72 becomes 52 and one at 20 goes.
            if (tab.location - indent > 0)
                stops.push_back(&tab);
        }
        if (stops.empty())
            return nullptr;
        PangoTabArray* tabs = pango_tab_array_new(static_cast<gint>(stops.size()), FALSE);
        for (std::size_t i = 0; i < stops.size(); ++i) {
            auto index = static_cast<gint>(i);
            pango_tab_array_set_tab(tabs, index, pangoTabAlign(stops[i]->type), toPango(stops[i]->location - indent));
            // Set explicitly, as pango would otherwise align on the decimal point of the current
            // locale.
            if (stops[i]->type == TextTabType::Decimal)
                pango_tab_array_set_decimal_point(tabs, index, '.');
        }
        return tabs;
    }

    // The characters that end a paragraph. U+2028 is not among them, so it stays inside its
    // paragraph, where pango breaks the line at it.
    bool isSeparator(char32_t c)
    {
        return c == U'\n' || c == U'\r' || c == 0x2029;
    }

} // namespace

TextLayout::~TextLayout()
{
    clear();
}

// The new object has no layouts yet, so the clear in the assignment releases nothing.
TextLayout::TextLayout(TextLayout&& other) noexcept
{
    *this = std::move(other);
}

TextLayout& TextLayout::operator=(TextLayout&& other) noexcept
{
    // Without this test, assigning an object to itself would release its layouts first and lose
    // the text.
    if (this != &other) {
        clear();
        m_paragraphs = std::move(other.m_paragraphs);
        m_lines = std::move(other.m_lines);
        m_length = other.m_length;
        m_usedRect = other.m_usedRect;
        m_hasExtraLine = other.m_hasExtraLine;
        // The layouts now belong to this object. Emptying the other's tables keeps its destructor
        // from releasing the same layouts again.
        other.m_paragraphs.clear();
        other.m_lines.clear();
    }
    return *this;
}

// Each paragraph owns one reference to its layout, given up here before the table goes.
void TextLayout::clear()
{
    for (Paragraph& paragraph : m_paragraphs)
        g_object_unref(paragraph.layout);
    m_paragraphs.clear();
    m_lines.clear();
    m_length = 0;
    m_usedRect = {};
    m_hasExtraLine = false;
}

// Works in two passes: the first cuts the text into paragraphs and maps units to bytes, the second
// builds a pango layout for each and records its lines and flags. Padding is taken off both sides
// of the width. The defaults are used for empty text, which has no attributes of its own.
void TextLayout::layOut(const AttributedString& text, double width, double padding, const TextAttributes& defaults)
{
    clear();
    m_length = text.length();
    // A width of zero or less counts as unbounded, as does one of UnboundedWidth or more.
    const bool unbounded = !(width > 0) || width >= UnboundedWidth;
    // A width of 200 with a padding of 5 leaves 190 for text.
    const double available
        = unbounded ? std::max(width, UnboundedWidth) - 2 * padding : std::max(0.0, width - 2 * padding);
    const std::string& utf8 = text.string();
    Ref<Font> systemFont = Font::systemFontOfSize(Font::systemFontSize());

    // Split into paragraphs, recording each unit's byte offset within its paragraph.
    struct Span {
        // Where a paragraph's text lies in the whole string, without its separator.
        std::size_t byteStart {};
        std::size_t byteLength {};
    };
    std::vector<Span> spans;
    {
        // Keeps bytes at one entry per unit plus a last one for the end of the text, so any local
        // index from 0 to length can be looked up. "a😀b" gives 0, 1, 1, 5, 6 with a length of 4.
        Paragraph current;
        std::size_t paragraphByte = 0;
        std::uint64_t unit = 0;
        for (std::size_t offset = 0; offset < utf8.size();) {
            std::size_t start = offset;
            char32_t c = decodeUTF8(utf8, offset);
            if (isSeparator(c)) {
                // The end entry is the separator's first byte. The separator is counted in units
                // but not in length: in "ab\r\ncd" the first paragraph has length 2 and separator
                // 2, and the second starts at unit 4.
                current.bytes.push_back(static_cast<std::uint32_t>(start - paragraphByte));
                current.separator = 1;
                // A carriage return and line feed make one break of two units; taken apart they
                // would yield an extra empty paragraph.
                if (c == U'\r' && offset < utf8.size() && utf8[offset] == '\n') {
                    ++offset;
                    current.separator = 2;
                }
                spans.push_back({ paragraphByte, start - paragraphByte });
                unit += current.separator;
                m_paragraphs.push_back(std::move(current));
                // The move leaves current in an unspecified state, so it is rebuilt before the
                // next paragraph uses it.
                current = Paragraph {};
                current.location = unit;
                paragraphByte = offset;
                continue;
            }
            auto local = static_cast<std::uint32_t>(start - paragraphByte);
            current.bytes.push_back(local);
            // Characters beyond U+FFFF take two UTF-16 units, both given the same byte offset.
            // That repeated offset is how the later code recognises a pair.
            if (c > 0xFFFF) {
                current.bytes.push_back(local);
                ++current.length;
                ++unit;
            }
            ++current.length;
            ++unit;
        }
        // The last paragraph is added even when empty, so empty text and text ending in a
        // separator still have one to hold the caret.
        current.bytes.push_back(static_cast<std::uint32_t>(utf8.size() - paragraphByte));
        spans.push_back({ paragraphByte, utf8.size() - paragraphByte });
        m_paragraphs.push_back(std::move(current));
    }

    double y = 0;
    for (std::size_t i = 0; i < m_paragraphs.size(); ++i) {
        Paragraph& p = m_paragraphs[i];
        // The paragraph's style comes from its first character. An empty last paragraph has none
        // and takes the attributes of the text's last character: for "ab\n" it starts at 3 and
        // reads index 2.
        const TextAttributes& first = m_length == 0 ? defaults
            : p.location < m_length                 ? text.attributesAtIndex(p.location)
                                                    : text.attributesAtIndex(m_length - 1);
        const ParagraphStyle style = sanitized(first.paragraphStyle);
        const bool rightToLeft = style.baseWritingDirection == WritingDirection::RightToLeft;
        FontSystem& fonts = FontSystem::shared();
        p.layout = pango_layout_new(rightToLeft ? fonts.rightToLeftContext() : fonts.measuringContext());
        // Natural lets pango find the direction from the text; otherwise the base direction of the
        // chosen context has to stand.
        pango_layout_set_auto_dir(p.layout, style.baseWritingDirection == WritingDirection::Natural);
        pango_layout_set_text(p.layout, utf8.data() + spans[i].byteStart, static_cast<int>(spans[i].byteLength));
        // Gives an empty paragraph its line height, as no run reaches into it to set a font.
        pango_layout_set_font_description(p.layout, (first.font ? *first.font : *systemFont).pangoDescription());

        PangoAttrList* list = pango_attr_list_new();
        const std::uint64_t end = p.location + p.length;
        for (const AttributedString::Run& run : text.runs()) {
            const std::uint64_t runEnd = run.location + run.length;
            if (runEnd <= p.location || run.location >= end)
                continue;
            const TextAttributes& a = run.attributes;
            // Cuts the run to the paragraph and turns it into bytes. For a paragraph of length 3
            // at 4 and a run from 2 to 6, the local units are 0 and 2.
            std::uint32_t s = p.bytes[std::max<std::uint64_t>(run.location, p.location) - p.location];
            std::uint32_t e = p.bytes[std::min(runEnd, end) - p.location];
            // A run that covers just one half of a surrogate pair has equal offsets and would make
            // an empty attribute.
            if (s >= e)
                continue;
            insert(list, pango_attr_font_desc_new((a.font ? *a.font : *systemFont).pangoDescription()), s, e);
            // Text with no colour, or one without sRGB components, is drawn in opaque black.
            auto rgba = a.color ? a.color->sRGBComponents() : std::nullopt;
            insert(list,
                pango_attr_foreground_new(
                    channel(rgba ? (*rgba)[0] : 0), channel(rgba ? (*rgba)[1] : 0), channel(rgba ? (*rgba)[2] : 0)),
                s, e);
            // Pango takes an alpha of 0 for none set and draws opaque: the least alpha it takes
            // as set draws nothing, as a clear colour must.
            const guint16 alpha = channel(rgba ? (*rgba)[3] : 1);
            insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(alpha, 1)), s, e);
            if (a.underline != UnderlineStyle::None)
                insert(list, pango_attr_underline_new(pangoUnderline(a.underline)), s, e);
            if (a.kern != 0)
                insert(list, pango_attr_letter_spacing_new(toPango(a.kern)), s, e);
            if (a.attachment) {
                // An attachment without a cell keeps this zero size and takes up no room.
                Size size;
                Point offset;
                if (TextAttachmentCell* cell = a.attachment->cellInterface()) {
                    size = cell->cellSize();
                    offset = cell->cellBaselineOffset();
                }
                // Pango measures the box down from the baseline, while the cell's offset counts
                // upwards. A cell 16 high with an offset of -4 gets y -12, so 12 points stand
                // above the baseline and 4 hang below.
                PangoRectangle box { toPango(offset.x), -toPango(size.height + offset.y), toPango(size.width),
                    toPango(size.height) };
                // Each replacement character of the run is one attachment's box.
                const std::string_view paragraphText(utf8.data() + spans[i].byteStart, spans[i].byteLength);
                for (std::size_t b = s; b < e;) {
                    // decodeUTF8 moves b past the character, so its start is kept here to bound
                    // the attribute. Other characters in the run keep their glyphs.
                    const std::size_t at = b;
                    if (decodeUTF8(paragraphText, b) == TextAttachment::Character)
                        insert(list,
                            pango_attr_shape_new_with_data(
                                &box, &box, new Ref<TextAttachment>(a.attachment), copyAttachment, releaseAttachment),
                            static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(b));
                }
            }
        }
        pango_layout_set_attributes(p.layout, list);
        // The layout holds its own reference to the list, so the one from its creation is given
        // up.
        pango_attr_list_unref(list);

        // Indents: the layout starts at the smaller of the two, pango indents the first line by
        // the difference (a negative indent indents the others).
        const double base = std::max(0.0, std::min(style.firstLineHeadIndent, style.headIndent));
        // A positive tail indent is measured from the leading side, otherwise it is taken back
        // from the far side: with 300 available, 250 ends lines at 250 and -20 ends them at 280.
        const double right = style.tailIndent > 0 ? style.tailIndent : available + style.tailIndent;
        const double lineWidth = std::max(0.0, right - base);
        pango_layout_set_indent(p.layout, toPango(style.firstLineHeadIndent - style.headIndent));
        const bool wraps = style.lineBreakMode == LineBreakMode::ByWordWrapping
            || style.lineBreakMode == LineBreakMode::ByCharWrapping;
        const bool truncates = !wraps && style.lineBreakMode != LineBreakMode::ByClipping;
        // Clipped lines, and lines at least UnboundedWidth wide, get no pango width. They keep
        // their natural length and are aligned by the shift below.
        const bool pangoWidth = (wraps || truncates) && lineWidth < UnboundedWidth;
        if (pangoWidth) {
            pango_layout_set_width(p.layout, toPango(lineWidth));
            // PANGO_WRAP_WORD_CHAR breaks inside a word when the word alone is wider than the
            // line.
            pango_layout_set_wrap(p.layout,
                style.lineBreakMode == LineBreakMode::ByCharWrapping ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
            if (truncates) {
                // A height of -1 asks pango for one line per paragraph, which makes the ellipsis
                // appear on the first line instead of after wrapping.
                pango_layout_set_height(p.layout, -1);
                pango_layout_set_ellipsize(p.layout,
                    style.lineBreakMode == LineBreakMode::ByTruncatingHead       ? PANGO_ELLIPSIZE_START
                        : style.lineBreakMode == LineBreakMode::ByTruncatingTail ? PANGO_ELLIPSIZE_END
                                                                                 : PANGO_ELLIPSIZE_MIDDLE);
            }
        }
        pango_layout_set_alignment(p.layout, pangoAlignment(style.alignment, style.baseWritingDirection));
        pango_layout_set_justify(p.layout, style.alignment == TextAlignment::Justified);
        pango_layout_set_spacing(p.layout, toPango(style.lineSpacing));
        // The array is built relative to base, the layout's left edge. Pango keeps its own copy,
        // so this one is freed.
        if (PangoTabArray* tabs = tabArray(style, base)) {
            pango_layout_set_tabs(p.layout, tabs);
            pango_tab_array_free(tabs);
        }

        // A layout without a width aligns its lines among themselves; the whole block then moves
        // along the line as the alignment says, never before the line's start.
        double shift = 0;
        PangoRectangle logical;
        pango_layout_get_extents(p.layout, nullptr, &logical);
        if (!pangoWidth) {
            PangoLayoutLine* firstLine = pango_layout_get_line_readonly(p.layout, 0);
            // The direction pango settled on, which decides the side for natural alignment when
            // the writing direction is left to the text.
            const bool resolvedRTL = firstLine && firstLine->resolved_dir == PANGO_DIRECTION_RTL;
            double factor = 0;
            switch (style.alignment) {
            case TextAlignment::Right:
                factor = 1;
                break;
            case TextAlignment::Center:
                factor = 0.5;
                break;
            case TextAlignment::Natural:
                factor = resolvedRTL ? 1 : 0;
                break;
            case TextAlignment::Left:
            case TextAlignment::Justified:
                break;
            }
            // An 80 point text centred in 200 moves by 60. Text wider than the line gives a
            // negative value, held at 0 so that it overflows at the end and not at the start.
            shift = std::max(0.0, (lineWidth - toPoints(logical.width)) * factor);
        }

        // The first paragraph takes no space before it, so the text begins at the top.
        const double before = i > 0 ? style.paragraphSpacingBefore : 0;
        p.origin = { padding + base + shift, y + before };
        p.firstLine = m_lines.size();

        // Lines.
        PangoLayoutIter* iter = pango_layout_get_iter(p.layout);
        int lineNumber = 0;
        // Pango gives even an empty layout one line, so lineCount is at least 1, which draw relies
        // on to find the last line.
        do {
            PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
            PangoRectangle extents;
            pango_layout_iter_get_line_extents(iter, nullptr, &extents);
            const double baseline = p.origin.y + toPoints(pango_layout_iter_get_baseline(iter));
            Line out;
            out.paragraph = i;
            out.lineInParagraph = lineNumber++;
            Rect textRect = rectFromPango(extents, p.origin);
            // The first line's fragment begins where the previous paragraph ended, so the space
            // before the paragraph belongs to it and lineIndexForY finds no gap there.
            const double top = out.lineInParagraph == 0 ? y : textRect.origin.y;
            const bool last = pango_layout_iter_at_last_line(iter);
            double bottom = textRect.origin.y + textRect.size.height + style.lineSpacing;
            if (last)
                bottom += style.paragraphSpacing;
            // The fragment spans the full width for stacking and hit tests, while the used
            // rectangle hugs the text plus its padding.
            out.fragment = { { 0, top }, { unbounded ? available + 2 * padding : width, bottom - top } };
            out.used = { { textRect.origin.x - padding, textRect.origin.y },
                { textRect.size.width + 2 * padding, textRect.size.height } };
            // Stored relative to the fragment's top, as location returns it.
            out.baseline = baseline - top;
            std::uint64_t startUnit = unitForByte(p, line->start_index);
            std::uint64_t endUnit = unitForByte(p, line->start_index + line->length);
            // The paragraph's last line also takes the separator, so the lines' ranges follow one
            // another without a hole: "ab\r\n" has a first line of 4 units.
            if (last)
                endUnit = p.length + p.separator;
            out.characters = { p.location + startUnit, endUnit - startUnit };
            m_lines.push_back(out);
            y = bottom;
        } while (pango_layout_iter_next_line(iter));
        pango_layout_iter_free(iter);
        p.lineCount = m_lines.size() - p.firstLine;

        // Caret and word boundaries, from pango's per-character attributes.
        p.flags.assign(p.length + 1, 0);
        gint count = 0;
        const PangoLogAttr* attrs = pango_layout_get_log_attrs_readonly(p.layout, &count);
        std::uint64_t unit = 0;
        for (gint c = 0; c < count && unit <= p.length; ++c) {
            // Pango has one entry per code point and one for the end, while flags counts units.
            // For "a😀b" unit goes 0, 1, 3, 4, and the pair's second half at 2 keeps no flags, so a
            // caret cannot stop there.
            p.flags[unit] = static_cast<std::uint8_t>((attrs[c].is_cursor_position ? CursorFlag : 0)
                | (attrs[c].is_word_start ? WordStartFlag : 0) | (attrs[c].is_word_end ? WordEndFlag : 0));
            unit += unit + 1 < p.bytes.size() && p.bytes[unit + 1] == p.bytes[unit] ? 2 : 1;
        }
        // Both ends of a paragraph are caret stops whatever pango reports, an empty paragraph
        // included.
        p.flags[0] |= CursorFlag;
        p.flags[p.length] |= CursorFlag;
    }

    const Paragraph& lastParagraph = m_paragraphs.back();
    // True for empty text or text ending in a separator, when the last line holds no characters
    // and stands for the end of the text.
    m_hasExtraLine = lastParagraph.length == 0 && (m_paragraphs.size() > 1 || m_length == 0);
    // Lines without text still count with their height.
    double left = m_lines.front().used.origin.x, top = m_lines.front().used.origin.y;
    double right = maxX(m_lines.front().used), bottom = maxY(m_lines.front().used);
    for (const Line& line : m_lines) {
        left = std::min(left, line.used.origin.x);
        top = std::min(top, line.used.origin.y);
        right = std::max(right, maxX(line.used));
        bottom = std::max(bottom, maxY(line.used));
    }
    m_usedRect = { { left, top }, { right - left, bottom - top } };
}

// Positions ---------------------------------------------------------------------------------------

std::size_t TextLayout::paragraphIndex(std::uint64_t index) const
{
    // Finds the last paragraph that starts at or before the index, so a separator belongs to the
    // paragraph it ends. With "ab\ncd", index 2 gives paragraph 0 and index 3 gives 1.
    auto it = std::upper_bound(m_paragraphs.begin(), m_paragraphs.end(), index,
        [](std::uint64_t i, const Paragraph& p) { return i < p.location; });
    return it == m_paragraphs.begin() ? 0 : static_cast<std::size_t>(it - m_paragraphs.begin() - 1);
}

std::uint64_t TextLayout::unitForByte(const Paragraph& paragraph, int byte) const
{
    // The lower bound lands on the first unit of a surrogate pair, and the result is capped at the
    // paragraph's length.
    auto it = std::lower_bound(paragraph.bytes.begin(), paragraph.bytes.end(), static_cast<std::uint32_t>(byte));
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(it - paragraph.bytes.begin()), paragraph.length);
}

std::uint64_t TextLayout::unitsAfter(const Paragraph& paragraph, std::uint64_t local, int codePoints) const
{
    // Counts in code points, as pango does, so a surrogate pair advances by two units and the
    // result does not split it.
    for (int i = 0; i < codePoints && local < paragraph.length; ++i)
        local += local + 1 < paragraph.length && paragraph.bytes[local + 1] == paragraph.bytes[local] ? 2 : 1;
    return local;
}

std::uint8_t TextLayout::flagsAt(std::uint64_t index) const
{
    const Paragraph& p = m_paragraphs[paragraphIndex(index)];
    // Indices beyond the paragraph's end, such as the line feed of a "\r\n", have no entry and
    // report no flags.
    return index - p.location <= p.length ? p.flags[index - p.location] : 0;
}

std::size_t TextLayout::lineIndexForCharacter(std::uint64_t index) const
{
    if (m_lines.empty())
        return 0;
    if (index >= m_length)
        return m_lines.size() - 1;
    // The index where a wrapped line begins goes to that line, not to the end of the one before.
    auto it = std::upper_bound(m_lines.begin(), m_lines.end(), index,
        [](std::uint64_t i, const Line& l) { return i < l.characters.location; });
    return it == m_lines.begin() ? 0 : static_cast<std::size_t>(it - m_lines.begin() - 1);
}

std::size_t TextLayout::lineIndexForY(double y) const
{
    // A point above the text gives the first line and one below it the last.
    auto it = std::upper_bound(
        m_lines.begin(), m_lines.end(), y, [](double value, const Line& l) { return value < l.fragment.origin.y; });
    return it == m_lines.begin() ? 0 : static_cast<std::size_t>(it - m_lines.begin() - 1);
}

std::uint64_t TextLayout::nextCursorPosition(std::uint64_t index) const
{
    if (index >= m_length)
        return m_length;
    const Paragraph& p = m_paragraphs[paragraphIndex(index)];
    const std::uint64_t end = p.location + p.length;
    // Steps over the whole separator at once: in "ab\r\ncd" both 2 and 3 lead to 4.
    if (index >= end)
        return std::min(m_length, end + p.separator);
    for (std::uint64_t local = index - p.location + 1; local < p.length; ++local) {
        if (p.flags[local] & CursorFlag)
            return p.location + local;
    }
    return end;
}

std::uint64_t TextLayout::previousCursorPosition(std::uint64_t index) const
{
    index = std::min(index, m_length);
    if (index == 0)
        return 0;
    std::size_t i = paragraphIndex(index);
    const Paragraph& p = m_paragraphs[i];
    // From a paragraph's start the caret goes to the end of the previous text, before the
    // separator: in "ab\r\ncd" from 4 to 2.
    if (index == p.location)
        return i > 0 ? m_paragraphs[i - 1].location + m_paragraphs[i - 1].length : 0;
    // Between the two units of a "\r\n" the caret falls back to the end of the text.
    if (index > p.location + p.length)
        return p.location + p.length;
    for (std::uint64_t local = index - p.location; local-- > 0;) {
        if (p.flags[local] & CursorFlag)
            return p.location + local;
    }
    return p.location;
}

std::uint64_t TextLayout::nextWordEnd(std::uint64_t index) const
{
    // Starts one past the index, so a caret already at a word's end moves on to the next word.
    for (std::uint64_t i = index + 1; i < m_length; ++i) {
        if (flagsAt(i) & WordEndFlag)
            return i;
    }
    return m_length;
}

std::uint64_t TextLayout::previousWordStart(std::uint64_t index) const
{
    // The decrement comes before the test, so a caret at a word's start goes to the word before
    // it.
    for (std::uint64_t i = std::min(index, m_length); i-- > 0;) {
        if (flagsAt(i) & WordStartFlag)
            return i;
    }
    return 0;
}

Range TextLayout::wordRange(std::uint64_t index) const
{
    if (m_length == 0)
        return {};
    index = std::min(index, m_length - 1);
    const Paragraph& p = m_paragraphs[paragraphIndex(index)];
    // On a separator the result is the separator itself, both units of a "\r\n" included.
    if (index >= p.location + p.length)
        return { p.location + p.length, p.separator };
    const std::uint64_t local = index - p.location;
    bool inWord = false;
    for (std::uint64_t u = 0; u <= local; ++u) {
        // The end is tested before the start because one position can both close a word and open
        // the next, and then counts as inside the new one.
        if (p.flags[u] & WordEndFlag)
            inWord = false;
        if (p.flags[u] & WordStartFlag)
            inWord = true;
    }
    // Outside a word the roles swap, so the gap between two words is returned. In "ab cd", index 1
    // gives 0 to 2 and index 2 gives the space, 2 to 3.
    const std::uint8_t startFlag = inWord ? WordStartFlag : WordEndFlag;
    const std::uint8_t endFlag = inWord ? WordEndFlag : WordStartFlag;
    std::uint64_t start = local;
    while (start > 0 && !(p.flags[start] & startFlag))
        --start;
    std::uint64_t end = local + 1;
    while (end < p.length && !(p.flags[end] & endFlag))
        ++end;
    return { p.location + start, end - start };
}

Range TextLayout::clusterRange(Range range) const
{
    std::uint64_t start = std::min(range.location, m_length);
    std::uint64_t end = std::min(maxRange(range), m_length);
    // The start moves back and the end forward, so a cluster partly covered is taken whole. An
    // empty range inside a "\r\n" grows to both units.
    if (!(flagsAt(start) & CursorFlag))
        start = previousCursorPosition(start);
    if (end < m_length && !(flagsAt(end) & CursorFlag))
        end = nextCursorPosition(end);
    return { start, end - start };
}

Range TextLayout::lineCaretRange(std::size_t lineIndex) const
{
    if (m_lines.empty())
        return {};
    const Line& line = m_lines[std::min(lineIndex, m_lines.size() - 1)];
    const Paragraph& p = m_paragraphs[line.paragraph];
    // Leaves the separator out, as the caret stops before it.
    std::uint64_t end = std::min(maxRange(line.characters), p.location + p.length);
    const bool wrapped = static_cast<std::size_t>(line.lineInParagraph) + 1 < p.lineCount;
    // The position after a wrapped line's last space is also the next line's start, so the caret
    // has to stop before that space. If "ab cd" wraps after the space, the first line has the
    // range 0 to 3 and the caret range 0 to 2. A line broken inside a word keeps its end.
    if (wrapped && end > line.characters.location) {
        std::uint64_t before = previousCursorPosition(end);
        const char* bytes = pango_layout_get_text(p.layout);
        unsigned char c = static_cast<unsigned char>(bytes[p.bytes[before - p.location]]);
        if (c == ' ' || c == '\t')
            end = before;
    }
    return { line.characters.location, end - line.characters.location };
}

// Geometry ----------------------------------------------------------------------------------------

Rect TextLayout::caretRect(std::uint64_t index) const
{
    index = std::min(index, m_length);
    const Paragraph& p = m_paragraphs[paragraphIndex(index)];
    // An index within a separator shows the caret at the end of the paragraph's text.
    const std::uint64_t local = std::min(index - p.location, p.length);
    PangoRectangle strong;
    pango_layout_get_cursor_pos(p.layout, static_cast<int>(p.bytes[local]), &strong, nullptr);
    Rect rect = rectFromPango(strong, p.origin);
    rect.size.width = 0;
    return rect;
}

std::vector<Rect> TextLayout::rects(Range range) const
{
    std::vector<Rect> out;
    const std::uint64_t start = std::min(range.location, m_length);
    const std::uint64_t end = std::min(maxRange(range), m_length);
    if (start >= end)
        return out;
    for (std::size_t i = paragraphIndex(start); i < m_paragraphs.size(); ++i) {
        const Paragraph& p = m_paragraphs[i];
        if (p.location >= end)
            break;
        const std::uint64_t localStart = start > p.location ? start - p.location : 0;
        // Separators have no rectangle, so a range holding nothing else of the paragraph is
        // skipped here.
        const std::uint64_t localEnd = std::min(end - p.location, p.length);
        if (localStart >= localEnd)
            continue;
        const int byteStart = static_cast<int>(p.bytes[localStart]);
        const int byteEnd = static_cast<int>(p.bytes[localEnd]);
        for (std::size_t l = 0; l < p.lineCount; ++l) {
            PangoLayoutLine* line = pango_layout_get_line_readonly(p.layout, static_cast<int>(l));
            const int s = std::max(byteStart, line->start_index);
            const int e = std::min(byteEnd, line->start_index + line->length);
            if (s >= e)
                continue;
            // Pango's line l and m_lines[p.firstLine + l] are the same line, as layOut recorded
            // them in order. Its height leaves out the line spacing.
            const Rect& used = m_lines[p.firstLine + l].used;
            int* ranges = nullptr;
            int count = 0;
            // In text of mixed direction one stretch of bytes can show as several pieces on the
            // line, hence a list of left and right pairs. The array belongs to the caller and is
            // freed below.
            pango_layout_line_get_x_ranges(line, s, e, &ranges, &count);
            for (int r = 0; r < count; ++r) {
                const double left = p.origin.x + toPoints(ranges[2 * r]);
                const double right = p.origin.x + toPoints(ranges[2 * r + 1]);
                out.push_back({ { left, used.origin.y }, { right - left, used.size.height } });
            }
            g_free(ranges);
        }
    }
    return out;
}

Rect TextLayout::boundingRect(Range range) const
{
    if (range.length == 0 || range.location >= m_length)
        return caretRect(range.location);
    std::vector<Rect> all = rects(range);
    // A range of separators alone has no rectangles, so the caret's place stands in for it.
    if (all.empty())
        return caretRect(range.location);
    Rect bounds = all.front();
    for (const Rect& r : all)
        bounds = unionRect(bounds, r);
    return bounds;
}

Point TextLayout::location(std::uint64_t index) const
{
    index = std::min(index, m_length);
    const Line& line = m_lines[lineIndexForCharacter(index)];
    const Paragraph& p = m_paragraphs[line.paragraph];
    const std::uint64_t local = std::min(index - p.location, p.length);
    // A character's left edge; past the paragraph's last one, where the caret stands.
    double x = 0;
    if (local < p.length) {
        PangoRectangle pos;
        pango_layout_index_to_pos(p.layout, static_cast<int>(p.bytes[local]), &pos);
        // Pango gives a right-to-left character a negative width from its leading edge, so the
        // left edge is the smaller of the two ends.
        x = p.origin.x + toPoints(std::min(pos.x, pos.x + pos.width));
    } else {
        x = caretRect(index).origin.x;
    }
    return { x - line.fragment.origin.x, line.baseline };
}

std::uint64_t TextLayout::characterIndexForPoint(Point point, double* fraction) const
{
    // Cleared first, so the early returns below leave 0 behind.
    if (fraction)
        *fraction = 0;
    const Line& line = m_lines[lineIndexForY(point.y)];
    if (m_hasExtraLine && &line == &m_lines.back())
        return m_length;
    const Paragraph& p = m_paragraphs[line.paragraph];
    int byte = 0, trailing = 0;
    // Hit tests use the middle of the line already chosen, so a point in the spacing between lines
    // or above the text still lands on that line.
    const double lineY = line.used.origin.y + line.used.size.height / 2 - p.origin.y;
    pango_layout_xy_to_index(p.layout, toPango(point.x - p.origin.x), toPango(lineY), &byte, &trailing);
    const std::uint64_t local = unitForByte(p, byte);
    if (local >= p.length)
        return p.location + p.length;
    if (fraction) {
        PangoRectangle pos;
        pango_layout_index_to_pos(p.layout, byte, &pos);
        const double left = p.origin.x + toPoints(std::min(pos.x, pos.x + pos.width));
        const double width = toPoints(std::abs(pos.width));
        // For a character from 10 to 18, a point at 12 gives 0.25. The fraction runs from the
        // leading edge, so the same spot in a right-to-left character gives 0.75.
        double f = width > 0 ? std::clamp((point.x - left) / width, 0.0, 1.0) : 0;
        *fraction = pos.width < 0 ? 1 - f : f;
    }
    return p.location + local;
}

std::uint64_t TextLayout::insertionIndexForPoint(Point point) const
{
    const std::size_t lineIndex = lineIndexForY(point.y);
    const Line& line = m_lines[lineIndex];
    if (m_hasExtraLine && lineIndex + 1 == m_lines.size())
        return m_length;
    const Paragraph& p = m_paragraphs[line.paragraph];
    int byte = 0, trailing = 0;
    const double lineY = line.used.origin.y + line.used.size.height / 2 - p.origin.y;
    pango_layout_xy_to_index(p.layout, toPango(point.x - p.origin.x), toPango(lineY), &byte, &trailing);
    // When the point is on a character's trailing half, trailing holds how many code points to
    // step to get behind it.
    const std::uint64_t index = p.location + unitsAfter(p, unitForByte(p, byte), trailing);
    const Range caret = lineCaretRange(lineIndex);
    // Keeps the caret on the line that was hit: beyond the end of a line wrapped after "ab ", the
    // index 3 would belong to the next line and becomes 2.
    return std::clamp(index, caret.location, maxRange(caret));
}

// Drawing -----------------------------------------------------------------------------------------

void TextLayout::draw(GraphicsContext& context, Point origin, Range range, Object* controlView) const
{
    cairo_t* cr = context.cairoContext();
    cairo_save(cr);
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    // A positive determinant means the matrix does not mirror, so y grows down as on the device. A
    // vertical flip gives -1 times the scales.
    const bool yDown = matrix.xx * matrix.yy - matrix.xy * matrix.yx > 0;
    double clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    cairo_clip_extents(cr, &clipLeft, &clipTop, &clipRight, &clipBottom);
    AttachmentDrawing drawing { matrix, controlView };
    // A cell may draw a text layout of its own while this one draws, so the outer state is kept
    // and put back at the end.
    AttachmentDrawing* outer = std::exchange(s_drawing, &drawing);

    const double alpha = context.alpha();
    // A translucent text is first drawn opaque into a group and then painted once, so that
    // overlapping glyphs do not show through each other.
    if (alpha < 1)
        cairo_push_group(cr);
    else
        context.applyFillSource(); // sets the operation; the runs bring their own colours
    for (const Paragraph& p : m_paragraphs) {
        // The range selects whole paragraphs; those it touches are drawn in full.
        if (p.location > maxRange(range) || p.location + p.length + p.separator < range.location)
            continue;
        const Line& firstLine = m_lines[p.firstLine];
        const Line& lastLine = m_lines[p.firstLine + p.lineCount - 1];
        // The paragraph's extent in user space, to skip what the clip hides.
        double top = yDown ? origin.y + firstLine.fragment.origin.y : origin.y - maxY(lastLine.fragment);
        double bottom = yDown ? origin.y + maxY(lastLine.fragment) : origin.y - firstLine.fragment.origin.y;
        if (bottom < clipTop || top > clipBottom)
            continue;
        cairo_save(cr);
        // Puts the origin on the layout's top left corner. Pango draws downwards, so a space whose
        // y grows up is mirrored next to keep glyphs upright.
        cairo_translate(cr, origin.x + p.origin.x, yDown ? origin.y + p.origin.y : origin.y - p.origin.y);
        if (!yDown)
            cairo_scale(cr, 1, -1);
        // The renderer belongs to the pango context, which layouts share, so the state of this
        // drawing goes through s_drawing and not through the data pointer.
        pango_cairo_context_set_shape_renderer(pango_layout_get_context(p.layout), renderAttachment, nullptr, nullptr);
        cairo_move_to(cr, 0, 0);
        pango_cairo_show_layout(cr, p.layout);
        cairo_restore(cr);
    }
    if (alpha < 1) {
        cairo_pattern_t* group = cairo_pop_group(cr);
        // Called for the operation it sets; the colour it brings is replaced by the group on the
        // next line.
        context.applyFillSource();
        cairo_set_source(cr, group);
        cairo_paint_with_alpha(cr, alpha);
        cairo_pattern_destroy(group);
    }
    s_drawing = outer;
    cairo_restore(cr);
}

} // namespace plat::detail
