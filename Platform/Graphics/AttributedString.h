#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/ParagraphStyle.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class TextAttachment;

/// Underline styles, numbered as archives expect.
enum class UnderlineStyle : int { None = 0, Single = 1, Thick = 2, Double = 9 };

/// How a run of text looks. A missing font means the 13-point system font, a missing colour black.
struct TextAttributes {
    Ref<Font> font;
    Ref<Color> color;
    UnderlineStyle underline { UnderlineStyle::None };
    /// Extra space between characters, in points (may be negative).
    double kern {};
    /// The style of the paragraphs whose first character carries it.
    ParagraphStyle paragraphStyle;
    /// Where the run links to (a URL as text); empty for no link. Text only carries it: opening
    /// links is the business of the views that show them.
    std::string link;
    /// The attachment the run's object replacement character stands for; null for plain text.
    Ref<TextAttachment> attachment;

    /// Fonts and colours compare by value, attachments by identity.
    friend bool operator==(const TextAttributes& a, const TextAttributes& b);
};

/// Text in runs of attributes, measured and drawn with pango. A plain value: copies are
/// independent. Locations and lengths count UTF-16 units; ill-formed UTF-8 is kept as U+FFFD.
/// Edits cut ranges to the text, so a range past the end reaches to the end; runs of equal
/// attributes are kept joined (attachments always stand alone).
class AttributedString {
public:
    struct Run {
        std::size_t location {};
        std::size_t length {};
        TextAttributes attributes;
    };

    AttributedString() = default;
    AttributedString(std::string_view text, TextAttributes attributes = {});
    /// One object replacement character carrying the attachment, with the other attributes.
    static AttributedString withAttachment(const Ref<TextAttachment>& attachment, TextAttributes attributes = {});

    /// Adds text with its own attributes at the end; empty text adds nothing.
    void append(std::string_view text, const TextAttributes& attributes);
    void append(const AttributedString& other);

    const std::string& string() const { return m_text; }
    std::size_t length() const { return m_length; }
    const std::vector<Run>& runs() const { return m_runs; }

    // Reading attributes.

    /// The attributes of the character at `index` and, through `effectiveRange`, the run that
    /// holds them; past the end, the last character's (default attributes for empty text, with
    /// the range {length, 0}).
    const TextAttributes& attributesAtIndex(std::uint64_t index, Range* effectiveRange = nullptr) const;
    /// The link at `index` and, through `effectiveRange`, the whole stretch of text linking there
    /// (across runs that differ in other attributes); empty with {NotFound, 0} where there is none.
    std::string linkAtIndex(std::uint64_t index, Range* effectiveRange = nullptr) const;
    /// The characters of `range` with their attributes.
    AttributedString attributedSubstring(Range range) const;

    // Range edits.

    /// Replaces the characters with `text`, which takes the attributes of the first replaced
    /// character, or for an insertion those of the character before (after, at the start); an
    /// attachment is not passed on to text.
    void replaceCharacters(Range range, std::string_view text);
    void replaceCharacters(Range range, const AttributedString& replacement);
    void insert(const AttributedString& text, std::uint64_t index) { replaceCharacters({ index, 0 }, text); }
    void deleteCharacters(Range range) { replaceCharacters(range, AttributedString()); }
    /// Gives the characters of `range` these attributes alone.
    void setAttributes(const TextAttributes& attributes, Range range);
    /// Changes the attributes of every run in `range` with `change` (which sets what it adds and
    /// keeps the rest), as in `modifyAttributes(r, [&](auto& a) { a.font = bold; })`.
    void modifyAttributes(Range range, const std::function<void(TextAttributes&)>& change);

    /// The size of the text on unbounded lines (line breaks start new ones).
    Size size() const;
    /// The size of the text wrapped at word boundaries to `width` (0 or less: unbounded).
    Size sizeWithWidth(double width) const;

    /// Draws into the current context with the top-left of the text at `point` in a flipped space
    /// and the bottom-left in an unflipped one; nothing without a context.
    void drawAtPoint(Point point) const;
    /// Draws from the top of the rectangle, wrapping to its width (paragraph styles align the
    /// lines in it) and clipped to it.
    void drawInRect(const Rect& rect) const;

private:
    struct Piece {
        std::string text;
        TextAttributes attributes;
    };
    struct ByteRange {
        std::size_t start {};
        std::size_t length {};
    };

    std::string runText(std::size_t run) const;
    /// The runs' pieces of `range` (already cut to the text), split where the range ends fall.
    void appendPieces(std::vector<Piece>& out, Range range) const;
    void assign(std::vector<Piece>&& pieces);
    Range clamp(Range range) const;
    void draw(const Rect& rect, bool wrap) const;

    std::string m_text;
    std::size_t m_length {};
    std::vector<Run> m_runs;
    std::vector<ByteRange> m_bytes;
};

} // namespace plat
