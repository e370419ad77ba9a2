#pragma once

#include "Platform/Foundation/Badge.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/AttributedString.h"

#include <functional>
#include <memory>

namespace plat {

class TextContainer;
class TextStorage;
namespace detail {
    class TextLayout;
}

/// Lays a text storage out in its text container with pango and answers where text is: line
/// fragments, glyph locations and rectangles, and the character under a point. The layout is
/// made again whenever the storage or the container changes, so every query only reads it.
///
/// Glyph indices are character indices (UTF-16 units): a cluster that pango shapes as one unit
/// (a surrogate pair, a letter with its marks, a ligature) answers the same place for each of its
/// units, and glyph ranges grow to whole clusters. Rectangles and points are in the container's
/// coordinates: from its top-left corner, y down. A manager without a container lays out nothing.
/// The storage owns its managers; a manager owns its container.
class LayoutManager : public Object {
    PLAT_OBJECT(LayoutManager, Object)
public:
    static Ref<LayoutManager> create() { return makeObject<LayoutManager>(); }

    Ref<TextStorage> textStorage() const { return m_storage.lock(); }
    const Ref<TextContainer>& textContainer() const { return m_container; }
    /// A manager lays its text out in one container; the one it had is given up.
    void setTextContainer(Ref<TextContainer> container);
    /// The typesetter behaviour callers key their layouts on (-1 the latest; 4 and below older
    /// ones). Pango has one typesetter, so every behaviour lays out alike.
    int typesetterBehavior() const { return m_typesetterBehavior; }
    void setTypesetterBehavior(int behavior) { m_typesetterBehavior = behavior; }
    /// The attributes an empty text is laid out with (its line height and paragraph style); a
    /// text view keeps them equal to its typing attributes.
    const TextAttributes& defaultAttributes() const { return m_defaultAttributes; }
    void setDefaultAttributes(TextAttributes attributes);

    // Glyphs and characters.
    std::uint64_t numberOfGlyphs() const;
    /// The glyphs of the characters, grown to whole clusters; `actualCharacterRange` receives the
    /// characters they stand for.
    Range glyphRangeForCharacterRange(Range characterRange, Range* actualCharacterRange = nullptr) const;
    Range characterRangeForGlyphRange(Range glyphRange, Range* actualGlyphRange = nullptr) const;

    // Line fragments.
    /// The number of line fragments holding text (the extra fragment after a final line break, or
    /// of an empty text, does not count).
    std::size_t lineFragmentCount() const;
    /// The fragment holding the glyph: the container's whole width, from the line's top to the
    /// next line's. `effectiveGlyphRange` receives the fragment's glyphs. The glyph count (the end)
    /// answers the last fragment.
    Rect lineFragmentRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange = nullptr) const;
    /// The part of that fragment its text takes, the line-fragment padding included.
    Rect lineFragmentUsedRectForGlyphAtIndex(std::uint64_t glyphIndex, Range* effectiveGlyphRange = nullptr) const;
    /// Calls `body` with each fragment holding glyphs of the range, in order: its rectangle, used
    /// rectangle and glyph range. `body` answers NO to stop.
    void enumerateLineFragmentsForGlyphRange(Range glyphRange,
        const std::function<bool(const Rect& rect, const Rect& usedRect, Range glyphRange)>& body) const;
    /// The fragment after a final line break (or of an empty text), where a caret at the end
    /// stands; the zero rectangle when the text ends inside a line.
    Rect extraLineFragmentRect() const;
    Rect extraLineFragmentUsedRect() const;
    /// What the text takes of the container, the extra fragment included.
    Rect usedRectForTextContainer() const;

    // Glyph geometry.
    /// The glyph's left edge and its baseline, from its line fragment's origin.
    Point locationForGlyphAtIndex(std::uint64_t glyphIndex) const;
    /// The smallest rectangle around the glyphs, each line's text height tall; for an empty range
    /// a zero-width rectangle where a caret before it stands.
    Rect boundingRectForGlyphRange(Range glyphRange) const;
    /// One rectangle per line (and per direction run) the characters cover, in order; none for
    /// an empty range. Line breaks take no room.
    std::vector<Rect> rectsForCharacterRange(Range characterRange) const;
    /// Where a caret before the character stands: zero width, as tall as its line's text.
    Rect insertionPointRectForCharacterIndex(std::uint64_t characterIndex) const;
    /// The glyph extents of the characters: the bounding rectangle of their glyphs (whole
    /// clusters), as `boundingRectForGlyphRange` gives it.
    Rect boundingRectForCharacterRange(Range characterRange) const;

    /// Where a line of `font` starts in a container `width` points wide (line-fragment padding
    /// 2) with the alignment: the position of an empty line's first glyph, x from the container's
    /// left edge, y its baseline from the container's top. Lays one line out on every call;
    /// callers that ask often keep the answers.
    static Point lineOriginForFont(
        const Ref<Font>& font, TextAlignment alignment, double width, int typesetterBehavior = -1);
    /// How many times the managers of the process laid their text out so far; benchmarks count
    /// text measurements with it.
    static std::uint64_t layoutPassCount();

    // Points to characters.
    /// The glyph nearest the point and, through `fraction`, how far across it the point lies (0 at
    /// its leading edge, 1 at its trailing edge). Below the last line, the glyph count when the text
    /// ends with a line break (or is empty).
    std::uint64_t glyphIndexForPoint(Point point, double* fraction = nullptr) const;
    /// The same, as a character index.
    std::uint64_t characterIndexForPoint(Point point, double* fraction = nullptr) const;
    /// The caret position nearest the point: at the end of a line for points beyond it, before
    /// a line's first character for points before it.
    std::uint64_t insertionIndexForPoint(Point point) const;

    // Caret positions and words, as the text's clusters and word breaks give them.
    /// The caret position after the index (whole clusters; a CR LF pair is one step).
    std::uint64_t nextInsertionIndex(std::uint64_t index) const;
    std::uint64_t previousInsertionIndex(std::uint64_t index) const;
    /// The end of the next word after the index; the text's length when none follows.
    std::uint64_t nextWordEnd(std::uint64_t index) const;
    /// The start of the word before the index; 0 when none precedes.
    std::uint64_t previousWordStart(std::uint64_t index) const;
    /// The word holding the character, or the stretch of other characters between two words; a
    /// line break alone.
    Range wordRangeAtIndex(std::uint64_t index) const;
    /// Where the line fragment holding the character starts, and where a caret at its end stands
    /// (before the line break, and before the space a wrapped line ends with).
    Range lineCaretRangeForCharacterIndex(std::uint64_t index) const;
    /// The line fragment a caret at the index stands in (the extra fragment for the end after a
    /// final line break), counting from 0.
    std::size_t lineIndexForCharacterIndex(std::uint64_t index) const;
    /// That fragment's rectangle; the same numbering, the extra fragment last.
    Rect lineFragmentRectAtIndex(std::size_t lineIndex) const;
    std::size_t lineIndexForPoint(Point point) const;

    /// Draws the text of the paragraphs meeting the glyph range (and the clip) into the current
    /// graphics context, with the container's top-left corner at `origin`. Attachment cells draw
    /// with `controlView`.
    void drawGlyphsForGlyphRange(Range glyphRange, Point origin, Object* controlView = nullptr) const;

    /// The storage's text changed, or the container's geometry: lay it out again.
    void setTextStorage(Badge<TextStorage>, const Ref<TextStorage>& storage);
    void textStorageEdited(Badge<TextStorage>) { layOut(); }
    void textContainerChanged(Badge<TextContainer>) { layOut(); }

    ~LayoutManager() override;

protected:
    LayoutManager();

private:
    void layOut();

    Weak<TextStorage> m_storage;
    Ref<TextContainer> m_container;
    TextAttributes m_defaultAttributes;
    std::unique_ptr<detail::TextLayout> m_layout;
    int m_typesetterBehavior { -1 };
};

} // namespace plat
