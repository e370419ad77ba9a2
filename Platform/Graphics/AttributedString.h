#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Underline styles, numbered as archives expect.
enum class UnderlineStyle : int { None = 0, Single = 1, Thick = 2, Double = 9 };

/// How a run of text looks. A missing font means the 13-point system font, a missing colour black.
struct TextAttributes {
    Ref<Font> font;
    Ref<Color> color;
    UnderlineStyle underline { UnderlineStyle::None };
    /// Extra space between characters, in points (may be negative).
    double kern {};
};

/// Text in runs of attributes, measured and drawn with pango. A plain value: copies are
/// independent. Locations and lengths count UTF-16 units; ill-formed UTF-8 is kept as U+FFFD.
class AttributedString {
public:
    struct Run {
        std::size_t location {};
        std::size_t length {};
        TextAttributes attributes;
    };

    AttributedString() = default;
    AttributedString(std::string_view text, TextAttributes attributes = {});

    /// Adds text with its own attributes at the end; empty text adds nothing.
    void append(std::string_view text, const TextAttributes& attributes);
    void append(const AttributedString& other);

    const std::string& string() const { return m_text; }
    std::size_t length() const { return m_length; }
    const std::vector<Run>& runs() const { return m_runs; }

    /// The size of the text on unbounded lines (line breaks start new ones).
    Size size() const;
    /// The size of the text wrapped at word boundaries to `width` (0 or less: unbounded).
    Size sizeWithWidth(double width) const;

    /// Draws into the current context with the top-left of the text at `point` in a flipped space
    /// and the bottom-left in an unflipped one; nothing without a context.
    void drawAtPoint(Point point) const;
    /// Draws from the top of the rectangle, wrapping to its width and clipped to it.
    void drawInRect(const Rect& rect) const;

private:
    struct ByteRange {
        std::size_t start {};
        std::size_t length {};
    };

    void draw(const Rect& rect, bool wrap) const;

    std::string m_text;
    std::size_t m_length {};
    std::vector<Run> m_runs;
    std::vector<ByteRange> m_bytes;
};

} // namespace plat
