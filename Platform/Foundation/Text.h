#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class CharacterSet;

/// "Not found" in text positions and list indices, also where the field is unsigned.
inline constexpr std::uint64_t NotFound = 9223372036854775807ull;

/// The value of an ASCII hexadecimal digit (either case); -1 for anything else.
constexpr int hexDigitValue(char32_t c) noexcept
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<int>(c - 'A' + 10);
    return -1;
}

/// A span of UTF-16 units of a text (or of items of a list): [location, location + length).
/// A failed search answers {NotFound, 0}.
struct Range {
    std::uint64_t location {};
    std::uint64_t length {};

    friend constexpr bool operator==(const Range&, const Range&) = default;
};

/// location + length, saturating at the largest unsigned value.
constexpr std::uint64_t maxRange(Range range) noexcept
{
    std::uint64_t end = range.location + range.length;
    return end < range.location ? ~std::uint64_t(0) : end;
}

/// True when `location` lies in [range.location, maxRange(range)); an empty range holds nothing.
constexpr bool locationInRange(std::uint64_t location, Range range) noexcept
{
    return location >= range.location && location - range.location < range.length;
}

/// The overlap of two ranges; {0, 0} when they do not overlap.
constexpr Range intersectionRange(Range a, Range b) noexcept
{
    std::uint64_t start = a.location > b.location ? a.location : b.location;
    std::uint64_t endA = maxRange(a);
    std::uint64_t endB = maxRange(b);
    std::uint64_t end = endA < endB ? endA : endB;
    if (start >= end)
        return {};
    return { start, end - start };
}

/// The smallest range that covers both.
constexpr Range unionRange(Range a, Range b) noexcept
{
    std::uint64_t start = a.location < b.location ? a.location : b.location;
    std::uint64_t endA = maxRange(a);
    std::uint64_t endB = maxRange(b);
    return { start, (endA > endB ? endA : endB) - start };
}

// Texts are UTF-8; positions, lengths and ranges count UTF-16 units, so an em dash (U+2014) is one
// unit and a character outside the basic plane (an emoji) two.
//
// Ill-formed UTF-8: conversions that must produce exact units (`toUTF16`) answer none. The other
// functions read each maximal ill-formed subsequence (a stray byte, or a truncated or overlong
// sequence as far as it goes) as one U+FFFD unit, except that prefix, suffix, containment and
// replacement compare bytes; texts they make are always well-formed.

/// True for well-formed UTF-8: no overlong forms, no encoded surrogates, nothing above U+10FFFF.
bool isValidUTF8(std::string_view bytes) noexcept;
/// Decodes the code point at byte `offset` (which must be below the size) and moves `offset`
/// past it; an ill-formed subsequence gives U+FFFD.
char32_t decodeUTF8(std::string_view text, std::size_t& offset) noexcept;
/// Appends a code point as UTF-8; surrogates and values above U+10FFFF append U+FFFD.
void appendUTF8(std::string& out, char32_t codePoint);

/// The number of UTF-16 units.
std::uint64_t utf16Length(std::string_view text) noexcept;
/// The UTF-16 unit at `index` (half of a surrogate pair where the index falls on one); 0 when
/// the index is not below the length.
char16_t characterAt(std::string_view text, std::uint64_t index) noexcept;
/// The units of `range`, cut to the text's length. A surrogate pair split by either end leaves
/// its lone half, which becomes U+FFFD.
std::string substring(std::string_view text, Range range);
/// The units from `index` to the end (empty when the index is at or past the end).
std::string substringFrom(std::string_view text, std::uint64_t index);
/// The first `index` units (the whole text when it is shorter).
std::string substringTo(std::string_view text, std::uint64_t index);

/// The UTF-16 units of a well-formed text; none for ill-formed input.
std::optional<std::u16string> toUTF16(std::string_view text);
/// UTF-8 of UTF-16 units; a lone surrogate becomes U+FFFD.
std::string fromUTF16(std::u16string_view units);

/// Search options; combine with `|`.
enum class SearchOptions : unsigned {
    None = 0,
    /// Units compare after one-unit case folding.
    CaseInsensitive = 1,
    /// Unit-by-unit comparison. Searches always compare units exactly (no canonical
    /// equivalence), so this flag is accepted and changes nothing.
    Literal = 2,
    /// The last occurrence instead of the first.
    Backwards = 4,
    /// Only at the start (at the end when searching backwards).
    Anchored = 8,
};
constexpr SearchOptions operator|(SearchOptions a, SearchOptions b) noexcept
{
    return static_cast<SearchOptions>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool hasOption(SearchOptions options, SearchOptions option) noexcept
{
    return (static_cast<unsigned>(options) & static_cast<unsigned>(option)) != 0;
}

/// Where `needle` occurs in `text`, in UTF-16 units; {NotFound, 0} when it does not, or when the
/// needle is empty.
Range rangeOfString(std::string_view text, std::string_view needle, SearchOptions options = SearchOptions::None);
bool hasPrefix(std::string_view text, std::string_view prefix) noexcept;
bool hasSuffix(std::string_view text, std::string_view suffix) noexcept;
/// False for the empty needle.
bool containsString(std::string_view text, std::string_view needle) noexcept;
/// Every non-overlapping occurrence of `target`, left to right, replaced; an empty target
/// changes nothing.
std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement);
/// The text without the leading and trailing characters that `set` holds.
std::string trimCharacters(std::string_view text, const CharacterSet& set);
/// The pieces between occurrences of `separator` (empty pieces kept); the whole text when the
/// separator is empty or absent.
std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);
/// The pieces between runs of white space and newlines, empty pieces skipped.
std::vector<std::string> componentsSeparatedByWhitespace(std::string_view text);

/// One-unit case mapping of the basic plane: a unit whose case partner is a single unit maps to
/// it; anything else (U+00DF among them, whose upper case is two letters) stays as it is.
char16_t uppercaseUnit(char16_t unit) noexcept;
char16_t lowercaseUnit(char16_t unit) noexcept;
/// The same, applied to every unit; characters outside the basic plane stay as they are.
std::string uppercaseString(std::string_view text);
std::string lowercaseString(std::string_view text);

/// The text in Unicode normalisation form C, canonical composition: "e" followed by U+0301
/// COMBINING ACUTE ACCENT becomes "\u00e9", and precomposed text comes back unchanged. Names that
/// reach us from file systems and files are compared in this form. Ill-formed UTF-8 is read as
/// U+FFFD first; NUL characters are kept where they are.
std::string precomposedString(std::string_view text);

/// Order of two items: the values hosts and sort descriptors compare against.
enum class ComparisonResult : int { Ascending = -1, Same = 0, Descending = 1 };

/// Order of the UTF-16 units (so U+FFFF sorts after a character outside the basic plane).
ComparisonResult compare(std::string_view a, std::string_view b) noexcept;
/// The same after one-unit case folding.
ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b) noexcept;
/// The order a person expects of names in a list: case-insensitive, and runs of ASCII digits
/// compared by their value, so "file2" sorts before "file10". Texts that tie ("File01" and
/// "file1") are ordered by `compare`, so the order is total.
ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b) noexcept;

} // namespace plat
