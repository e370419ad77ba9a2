#pragma once

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <vector>

typedef struct _PangoLayout PangoLayout;

namespace plat {
class GraphicsContext;
}

namespace plat::detail {

/// Text laid out in lines by pango, the one engine under attributed-string drawing and the
/// layout manager. Each paragraph (text up to a line feed, carriage return, CR LF or U+2029) is
/// its own pango layout with the style of its first character; the paragraphs stack downwards.
/// Coordinates are those of a text container: from its top-left corner, y down, with the
/// line-fragment padding at both ends of every line. Everything is computed by `layOut` and only
/// read afterwards. Positions count UTF-16 units; a unit inside a surrogate pair or a separator
/// reads as the position before it. Main thread only.
class TextLayout {
public:
    /// One line fragment.
    struct Line {
        /// The line's characters, with the paragraph separator on a paragraph's last line.
        Range characters;
        /// The whole width of the container, from the line's top to the next line's.
        Rect fragment;
        /// The part holding text, padding included, without spacing before or after it.
        Rect used;
        /// The baseline, down from the fragment's top.
        double baseline {};
        std::size_t paragraph {};
        int lineInParagraph {};
    };

    TextLayout() = default;
    ~TextLayout();
    TextLayout(TextLayout&& other) noexcept;
    TextLayout& operator=(TextLayout&& other) noexcept;
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    /// Widths this large (and larger) never wrap: alignment still measures against them.
    static constexpr double UnboundedWidth = 1.0e6;

    /// Lays the text out in a container `width` wide (0 or less: unbounded) with `padding` at
    /// both ends of each line. `defaults` stands for the attributes of an empty text.
    void layOut(const AttributedString& text, double width, double padding, const TextAttributes& defaults);

    std::uint64_t length() const { return m_length; }
    /// Every line fragment, the extra one last when there is one.
    const std::vector<Line>& lines() const { return m_lines; }
    /// Whether the last line is the extra fragment after a final separator (or of an empty
    /// text), which holds no characters.
    bool hasExtraLine() const { return m_hasExtraLine; }
    /// The line holding the character (the line after a final separator for the text's end).
    std::size_t lineIndexForCharacter(std::uint64_t index) const;
    /// The line at the height, the first above all lines and the last below them.
    std::size_t lineIndexForY(double y) const;
    /// The union of the lines' used rectangles; the extra line's counts.
    Rect usedRect() const { return m_usedRect; }

    /// Where a caret before the character stands: zero width, the line's text height.
    Rect caretRect(std::uint64_t index) const;
    /// One rectangle per line and direction run that the range's characters cover, the line's
    /// text height high; none for an empty range. Separators take no room.
    std::vector<Rect> rects(Range range) const;
    /// The union of `rects`; the caret rectangle for an empty range.
    Rect boundingRect(Range range) const;
    /// The character's left edge and baseline, from its line fragment's origin.
    Point location(std::uint64_t index) const;
    /// The character nearest the point and, through `fraction`, how far across it the point lies
    /// (0 to 1). The extra line answers the text's length.
    std::uint64_t characterIndexForPoint(Point point, double* fraction) const;
    /// The caret position nearest the point.
    std::uint64_t insertionIndexForPoint(Point point) const;

    /// Caret positions: between whole clusters (a surrogate pair, a letter and its marks), and
    /// before and after every separator.
    std::uint64_t nextCursorPosition(std::uint64_t index) const;
    std::uint64_t previousCursorPosition(std::uint64_t index) const;
    /// The end of the word at or after the index; the text's length when none follows.
    std::uint64_t nextWordEnd(std::uint64_t index) const;
    /// The start of the word before the index; 0 when none precedes.
    std::uint64_t previousWordStart(std::uint64_t index) const;
    /// The word holding the character, or the run of other characters between two words; a
    /// separator alone.
    Range wordRange(std::uint64_t index) const;
    /// The range grown to whole clusters.
    Range clusterRange(Range range) const;
    /// Where the line holding the caret position starts and where a caret at its end stands
    /// (before the separator, and before the space a wrapped line ends with).
    Range lineCaretRange(std::size_t line) const;

    /// Draws the paragraphs that meet the range and the clip into the context, with the
    /// container's top-left corner at `origin` in the context's user space (the text mirrored
    /// upright where y is up). Attachment cells draw with `controlView`.
    void draw(GraphicsContext& context, Point origin, Range range, Object* controlView) const;

private:
    struct Paragraph {
        std::uint64_t location {};
        std::uint64_t length {};
        std::uint64_t separator {};
        PangoLayout* layout {};
        /// The layout's top-left corner in the container.
        Point origin;
        /// The byte offset of each unit position, length + 1 of them.
        std::vector<std::uint32_t> bytes;
        /// Caret and word flags of each unit position, length + 1 of them.
        std::vector<std::uint8_t> flags;
        std::size_t firstLine {};
        std::size_t lineCount {};
    };

    void clear();
    std::size_t paragraphIndex(std::uint64_t index) const;
    std::uint8_t flagsAt(std::uint64_t index) const;
    std::uint64_t unitForByte(const Paragraph& paragraph, int byte) const;
    std::uint64_t unitsAfter(const Paragraph& paragraph, std::uint64_t local, int codePoints) const;

    std::vector<Paragraph> m_paragraphs;
    std::vector<Line> m_lines;
    std::uint64_t m_length {};
    Rect m_usedRect;
    bool m_hasExtraLine {};
};

} // namespace plat::detail
