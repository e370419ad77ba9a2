/*
 * Stores UTF-8 text with a list of attribute runs, and reads, edits, measures and draws it. Ranges
 * count UTF-16 units, while `m_bytes` holds the byte slice of each run, so `m_runs` and `m_bytes`
 * must keep the same size and order. `append` is where runs are made and merged. Edits cut the
 * string into pieces, alter them and rebuild everything through `assign`, which goes back to
 * `append`. Measuring and drawing lay the text out anew on each call.
 */
#include "Platform/Graphics/AttributedString.h"

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Internal/FontSystem.h"
#include "Platform/Graphics/Internal/TextLayout.h"
#include "Platform/Graphics/TextAttachment.h"

#include <cairo.h>

#include <algorithm>

namespace plat {

namespace {

    template <class T> bool sameObject(const Ref<T>& a, const Ref<T>& b)
    {
        // Two nulls are equal, one null is not, and distinct objects count as the same when
        // `isEqual` says so.
        return a == b || (a && b && a->isEqual(*b));
    }

    const TextAttributes& defaultAttributes()
    {
        // Static because `attributesAtIndex` returns a reference to it for an empty string.
        static const TextAttributes s_defaults;
        return s_defaults;
    }

} // namespace

bool operator==(const TextAttributes& a, const TextAttributes& b)
{
    return sameObject(a.font, b.font) && sameObject(a.color, b.color) && a.underline == b.underline && a.kern == b.kern
        && a.paragraphStyle == b.paragraphStyle && a.link == b.link && a.attachment == b.attachment;
}

AttributedString::AttributedString(std::string_view text, TextAttributes attributes)
{
    append(text, attributes);
}

AttributedString AttributedString::withAttachment(const Ref<TextAttachment>& attachment, TextAttributes attributes)
{
    // The attachment sits on a character of its own, so it has a position that ranges can cover,
    // copy or delete.
    attributes.attachment = attachment;
    std::string character;
    appendUTF8(character, TextAttachment::Character);
    return AttributedString(character, std::move(attributes));
}

void AttributedString::append(std::string_view text, const TextAttributes& attributes)
{
    if (text.empty())
        return;
    // Repaired before it is measured, so that the unit and byte counts describe exactly the text
    // that is stored.
    std::string wellFormed = detail::wellFormedUTF8(text);
    auto units = static_cast<std::size_t>(utf16Length(wellFormed));
    // Text with an attachment starts a new run even after one with equal attributes, so each
    // appended attachment keeps its own run.
    if (!m_runs.empty() && !attributes.attachment && m_runs.back().attributes == attributes) {
        m_runs.back().length += units;
        m_bytes.back().length += wellFormed.size();
    } else {
        // `m_length` and `m_text.size()` still hold the old totals, which are where the new run
        // starts. Adding U+00E9 after "ab" records {2, 1} in units and {2, 2} in bytes.
        m_runs.push_back({ m_length, units, attributes });
        m_bytes.push_back({ m_text.size(), wellFormed.size() });
    }
    m_text += wellFormed;
    m_length += units;
}

void AttributedString::append(const AttributedString& other)
{
    for (std::size_t i = 0; i < other.m_runs.size(); ++i)
        append(other.runText(i), other.m_runs[i].attributes);
}

// Reading -----------------------------------------------------------------------------------------

std::string AttributedString::runText(std::size_t run) const
{
    return m_text.substr(m_bytes[run].start, m_bytes[run].length);
}

const TextAttributes& AttributedString::attributesAtIndex(std::uint64_t index, Range* effectiveRange) const
{
    if (m_runs.empty()) {
        if (effectiveRange)
            *effectiveRange = { m_length, 0 };
        return defaultAttributes();
    }
    // An index past the end reads the last run. The empty string has already returned, so the
    // subtraction cannot wrap there.
    index = std::min<std::uint64_t>(index, m_length - 1);
    // Finds the first run that starts after the index; the one before it holds the index. With
    // runs at 0 and 3, index 2 gives the first and index 3 the second. The first run starts at 0,
    // so `it - 1` is valid.
    auto it = std::upper_bound(
        m_runs.begin(), m_runs.end(), index, [](std::uint64_t i, const Run& run) { return i < run.location; });
    const Run& run = *(it - 1);
    if (effectiveRange)
        *effectiveRange = { run.location, run.length };
    return run.attributes;
}

std::string AttributedString::linkAtIndex(std::uint64_t index, Range* effectiveRange) const
{
    // Set up front so that the early returns below all report "no link".
    if (effectiveRange)
        *effectiveRange = { NotFound, 0 };
    if (index >= m_length)
        return {};
    Range run;
    std::string link = attributesAtIndex(index, &run).link;
    if (link.empty())
        return {};
    if (effectiveRange) {
        // A link may span several runs that differ in font or colour, so the range grows both ways
        // over neighbours with the same link. Runs {0, 2} and {2, 2} sharing one link answer {0,
        // 4} for index 1.
        auto first = static_cast<std::size_t>(std::upper_bound(m_runs.begin(), m_runs.end(), index,
                                                  [](std::uint64_t i, const Run& r) { return i < r.location; })
            - m_runs.begin() - 1);
        std::size_t last = first;
        while (first > 0 && m_runs[first - 1].attributes.link == link)
            --first;
        while (last + 1 < m_runs.size() && m_runs[last + 1].attributes.link == link)
            ++last;
        *effectiveRange
            = { m_runs[first].location, m_runs[last].location + m_runs[last].length - m_runs[first].location };
    }
    return link;
}

Range AttributedString::clamp(Range range) const
{
    // Each end is limited on its own: with length 5, {3, 10} becomes {3, 2} and {9, 4} becomes {5,
    // 0}.
    std::uint64_t start = std::min<std::uint64_t>(range.location, m_length);
    std::uint64_t end = std::min<std::uint64_t>(maxRange(range), m_length);
    return { start, end - start };
}

void AttributedString::appendPieces(std::vector<Piece>& out, Range range) const
{
    const std::uint64_t end = maxRange(range);
    for (std::size_t i = 0; i < m_runs.size(); ++i) {
        const Run& run = m_runs[i];
        const std::uint64_t runEnd = run.location + run.length;
        if (runEnd <= range.location || run.location >= end)
            continue;
        std::string text = runText(i);
        if (run.location < range.location || runEnd > end) {
            // `substring` counts from the start of the run, so the bounds are made relative to it.
            // Range {2, 4} over a run {1, 3} takes {1, 2}. An empty range inside a run yields an
            // empty piece, which `append` later drops.
            const std::uint64_t from = std::max<std::uint64_t>(range.location, run.location) - run.location;
            const std::uint64_t to = std::min(end, runEnd) - run.location;
            text = substring(text, { from, to - from });
        }
        out.push_back({ std::move(text), run.attributes });
    }
}

AttributedString AttributedString::attributedSubstring(Range range) const
{
    std::vector<Piece> pieces;
    appendPieces(pieces, clamp(range));
    AttributedString out;
    out.assign(std::move(pieces));
    return out;
}

// Edits -------------------------------------------------------------------------------------------

void AttributedString::assign(std::vector<Piece>&& pieces)
{
    m_text.clear();
    m_length = 0;
    m_runs.clear();
    m_bytes.clear();
    // Going through `append` joins neighbours whose attributes have become equal, so edits do not
    // leave needless run borders. The pieces must own their text, as the string they were cut from
    // is already cleared.
    for (Piece& piece : pieces)
        append(piece.text, piece.attributes);
}

void AttributedString::replaceCharacters(Range range, std::string_view text)
{
    range = clamp(range);
    TextAttributes attributes;
    if (m_length > 0) {
        // Replacing takes the attributes of the first replaced character; inserting takes those of
        // the character before, or of the one after at the very start. {2, 2} and {3, 0} both read
        // index 2.
        std::uint64_t from = range.length > 0 || range.location == 0 ? range.location : range.location - 1;
        attributes = attributesAtIndex(from);
        // Otherwise plain text typed over or after an attachment would carry that attachment too.
        attributes.attachment = nullptr;
    }
    replaceCharacters(range, AttributedString(text, std::move(attributes)));
}

void AttributedString::replaceCharacters(Range range, const AttributedString& replacement)
{
    range = clamp(range);
    std::vector<Piece> pieces;
    appendPieces(pieces, { 0, range.location });
    // The replacement is copied into pieces before `assign` clears this string, so a string can be
    // put into itself.
    for (std::size_t i = 0; i < replacement.m_runs.size(); ++i)
        pieces.push_back({ replacement.runText(i), replacement.m_runs[i].attributes });
    appendPieces(pieces, { maxRange(range), m_length - maxRange(range) });
    assign(std::move(pieces));
}

void AttributedString::setAttributes(const TextAttributes& attributes, Range range)
{
    modifyAttributes(range, [&](TextAttributes& a) { a = attributes; });
}

void AttributedString::modifyAttributes(Range range, const std::function<void(TextAttributes&)>& change)
{
    range = clamp(range);
    if (range.length == 0)
        return;
    std::vector<Piece> pieces;
    appendPieces(pieces, { 0, range.location });
    // Marks where the range's pieces begin. The tail is added only after the loop, so `change`
    // reaches nothing outside the range.
    std::size_t changed = pieces.size();
    appendPieces(pieces, range);
    for (std::size_t i = changed; i < pieces.size(); ++i)
        change(pieces[i].attributes);
    appendPieces(pieces, { maxRange(range), m_length - maxRange(range) });
    assign(std::move(pieces));
}

// Measuring and drawing ---------------------------------------------------------------------------

Size AttributedString::size() const
{
    return sizeWithWidth(0);
}

Size AttributedString::sizeWithWidth(double width) const
{
    detail::TextLayout layout;
    layout.layOut(*this, width, 0, {});
    return layout.usedRect().size;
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
    detail::TextLayout layout;
    layout.layOut(*this, wrap ? rect.size.width : 0, 0, {});
    cairo_t* cr = context->cairoContext();
    cairo_save(cr);
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    // The determinant's sign tells whether the space is mirrored against cairo's y-down device
    // space. Scales 1 and -1 give -1, a y-up space; a half turn gives 1 and still counts as
    // y-down, which testing `yy` alone would miss.
    const bool yDown = m.xx * m.yy - m.xy * m.yx > 0;
    if (wrap) {
        // The clip cuts off lines that do not fit, and `cairo_restore` below lifts it again.
        cairo_rectangle(cr, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
        cairo_clip(cr);
    }
    // The text's top edge: the rectangle's top, or for a point in a y-up space the text's height above it.
    const double height = wrap ? rect.size.height : layout.usedRect().size.height;
    layout.draw(*context, { rect.origin.x, yDown ? rect.origin.y : rect.origin.y + height }, { 0, m_length }, nullptr);
    cairo_restore(cr);
}

} // namespace plat
