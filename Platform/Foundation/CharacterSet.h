#pragma once

#include "Platform/Foundation/Text.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace plat {

/// An immutable set of Unicode code points, a value type: copies share one sorted list of
/// ranges, and ASCII membership is a bit test. The named sets follow the Unicode general
/// categories of the tables in Internal/UnicodeTables.h.
class CharacterSet {
public:
    /// The empty set.
    CharacterSet();

    /// Decimal digits of every script (general category Nd); ASCII 0-9 among them.
    static CharacterSet decimalDigits();
    /// Spaces and tabs: category Zs and U+0009.
    static CharacterSet whitespace();
    /// U+000A-U+000D, U+0085, U+2028, U+2029.
    static CharacterSet newlines();
    /// `whitespace` and `newlines`.
    static CharacterSet whitespaceAndNewlines();
    /// Letters and marks (categories L and M).
    static CharacterSet letters();
    /// Letters, marks and numbers (categories L, M and N).
    static CharacterSet alphanumerics();
    /// Category P.
    static CharacterSet punctuation();
    /// The characters of a text; ill-formed UTF-8 contributes U+FFFD.
    static CharacterSet fromString(std::string_view characters);
    /// The code points [range.location, maxRange(range)), cut at U+10FFFF.
    static CharacterSet fromRange(Range range);

    /// Membership of a code point.
    bool contains(char32_t codePoint) const noexcept
    {
        if (codePoint < 128)
            return (m_ascii[codePoint >> 6] >> (codePoint & 63)) & 1;
        return containsSlow(codePoint);
    }
    /// Membership of one UTF-16 unit; a surrogate counts as the code point of the same value.
    bool containsUnit(char16_t unit) const noexcept { return contains(unit); }

    CharacterSet unionWith(const CharacterSet& other) const;
    /// Every code point up to U+10FFFF that this set lacks.
    CharacterSet inverted() const;
    bool isEmpty() const noexcept { return m_intervals->empty(); }

    friend bool operator==(const CharacterSet& a, const CharacterSet& b)
    {
        return a.m_intervals == b.m_intervals || *a.m_intervals == *b.m_intervals;
    }

    static constexpr char32_t maximumCodePoint = 0x10FFFF;

    /// Inclusive code-point bounds; a set keeps them sorted, disjoint and not touching.
    struct Interval {
        char32_t first;
        char32_t last;
        friend bool operator==(const Interval&, const Interval&) = default;
    };

private:
    explicit CharacterSet(std::vector<Interval> normalized);
    bool containsSlow(char32_t codePoint) const noexcept;

    std::shared_ptr<const std::vector<Interval>> m_intervals;
    std::array<std::uint64_t, 2> m_ascii {};
};

} // namespace plat
