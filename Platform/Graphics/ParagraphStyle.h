#pragma once

#include <vector>

namespace plat {

/// Horizontal alignment of text in its line, numbered as archives and cells expect.
enum class TextAlignment : int { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

/// The direction a paragraph is written in; natural takes it from the paragraph's first strong
/// character.
enum class WritingDirection : int { Natural = -1, LeftToRight = 0, RightToLeft = 1 };

/// What happens to a paragraph wider than its line: wrapped at words or characters, clipped, or
/// kept on one line with an ellipsis at the head, tail or middle.
enum class LineBreakMode : int {
    ByWordWrapping = 0,
    ByCharWrapping = 1,
    ByClipping = 2,
    ByTruncatingHead = 3,
    ByTruncatingTail = 4,
    ByTruncatingMiddle = 5,
};

/// How text lines up at a tab stop: its start, its end, its centre, or its decimal point.
enum class TextTabType : int { Left = 0, Right = 1, Center = 2, Decimal = 3 };

struct TextTab {
    TextTabType type { TextTabType::Left };
    /// Points from the start of the line's text (after the line-fragment padding).
    double location {};

    friend bool operator==(const TextTab&, const TextTab&) = default;
};

/// The layout of one paragraph: alignment, indents, spacing, tab stops, direction and line
/// breaking. A plain value; text takes the style of each paragraph's first character. Distances
/// are in points.
struct ParagraphStyle {
    TextAlignment alignment { TextAlignment::Natural };
    /// Indent of the paragraph's first line from the start of the line's text.
    double firstLineHeadIndent {};
    /// Indent of the other lines.
    double headIndent {};
    /// Above 0: the length of the lines measured from their start; 0 or less: the distance the
    /// lines end before the end of the container's line (so 0 uses the whole line).
    double tailIndent {};
    /// Extra space after each line.
    double lineSpacing {};
    /// Extra space after the paragraph's last line.
    double paragraphSpacing {};
    /// Extra space before the paragraph's first line (not for the first paragraph of a text).
    double paragraphSpacingBefore {};
    /// Stops in increasing order, from the start of the line's text. Tabs beyond the last stop go
    /// on at the spacing of the last two stops (of one stop, at its distance from the start).
    std::vector<TextTab> tabStops;
    /// Without stops, a stop every this many points (28); 0 or less: every eight spaces.
    double defaultTabInterval { 28 };
    WritingDirection baseWritingDirection { WritingDirection::Natural };
    LineBreakMode lineBreakMode { LineBreakMode::ByWordWrapping };

    friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

} // namespace plat
