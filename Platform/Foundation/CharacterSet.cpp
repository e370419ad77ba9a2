/*
 * Builds code-point sets as sorted, disjoint, non-touching interval lists and answers membership
 * from them. Tables, literals, strings and unions pass through normalize before reaching the
 * private constructor, which takes its list as is; fromRange and inverted skip that step because
 * what they build already has this form. The constructor also derives the ASCII bitmap, so
 * contains() needs the binary search only from U+0080 up. Named sets are function-local statics,
 * built on first use and returned as copies sharing one list.
 */
#include "Platform/Foundation/CharacterSet.h"

#include "Platform/Foundation/Internal/UnicodeTables.h"

#include <algorithm>
#include <span>

namespace plat {

namespace {

    using Interval = CharacterSet::Interval;

    // Sorts and merges overlapping or touching intervals; drops inverted ones and cuts at U+10FFFF.
    std::vector<Interval> normalize(std::vector<Interval> intervals)
    {
        // Must run before the clamp below: cutting { 0x110000, 0x110005 } to the maximum would
        // leave an inverted interval.
        std::erase_if(
            intervals, [](const Interval& i) { return i.first > i.last || i.first > CharacterSet::maximumCodePoint; });
        for (auto& i : intervals)
            i.last = std::min(i.last, CharacterSet::maximumCodePoint);
        std::sort(
            intervals.begin(), intervals.end(), [](const Interval& a, const Interval& b) { return a.first < b.first; });
        std::vector<Interval> merged;
        merged.reserve(intervals.size());
        for (const auto& i : intervals) {
            // The + 1 also joins touching intervals: { 9, 9 } and { 0xA, 0xD } become { 9, 0xD }.
            // It cannot wrap, since last was clamped. The max keeps the longer end when one
            // interval lies inside another.
            if (!merged.empty() && i.first <= merged.back().last + 1)
                merged.back().last = std::max(merged.back().last, i.last);
            else
                merged.push_back(i);
        }
        return merged;
    }

    std::vector<Interval> fromTable(std::span<const unicode::CodePointRange> table)
    {
        std::vector<Interval> intervals;
        intervals.reserve(table.size());
        for (const auto& r : table)
            intervals.push_back({ r.first, r.last });
        return intervals;
    }

    std::vector<Interval> whitespaceIntervals()
    {
        return { { 0x0009, 0x0009 }, { 0x0020, 0x0020 }, { 0x00A0, 0x00A0 }, { 0x1680, 0x1680 }, { 0x2000, 0x200A },
            { 0x202F, 0x202F }, { 0x205F, 0x205F }, { 0x3000, 0x3000 } };
    }

    std::vector<Interval> newlineIntervals()
    {
        return { { 0x000A, 0x000D }, { 0x0085, 0x0085 }, { 0x2028, 0x2029 } };
    }

} // namespace

CharacterSet::CharacterSet()
{
    // Default-constructed sets share one empty list, so m_intervals is never null here and the
    // bitmap stays zero.
    static const auto s_empty = std::make_shared<const std::vector<Interval>>();
    m_intervals = s_empty;
}

CharacterSet::CharacterSet(std::vector<Interval> normalized)
    : m_intervals(std::make_shared<const std::vector<Interval>>(std::move(normalized)))
{
    for (const auto& i : *m_intervals) {
        if (i.first >= 128)
            break;
        // Clips an interval that crosses U+007F. For 'A' (65), this sets bit 1 of word 1.
        for (char32_t c = i.first; c <= std::min<char32_t>(i.last, 127); ++c)
            m_ascii[c >> 6] |= std::uint64_t(1) << (c & 63);
    }
}

CharacterSet CharacterSet::decimalDigits()
{
    static const CharacterSet s_set(normalize(fromTable(unicode::decimalDigitRanges)));
    return s_set;
}

CharacterSet CharacterSet::whitespace()
{
    static const CharacterSet s_set(normalize(whitespaceIntervals()));
    return s_set;
}

CharacterSet CharacterSet::newlines()
{
    static const CharacterSet s_set(normalize(newlineIntervals()));
    return s_set;
}

CharacterSet CharacterSet::whitespaceAndNewlines()
{
    static const CharacterSet s_set = whitespace().unionWith(newlines());
    return s_set;
}

CharacterSet CharacterSet::letters()
{
    static const CharacterSet s_set(normalize(fromTable(unicode::letterRanges)));
    return s_set;
}

CharacterSet CharacterSet::alphanumerics()
{
    static const CharacterSet s_set(normalize(fromTable(unicode::alphanumericRanges)));
    return s_set;
}

CharacterSet CharacterSet::punctuation()
{
    static const CharacterSet s_set(normalize(fromTable(unicode::punctuationRanges)));
    return s_set;
}

CharacterSet CharacterSet::fromString(std::string_view characters)
{
    std::vector<Interval> intervals;
    // The loop has no increment of its own: decodeUTF8 advances i. Repeated characters collapse in
    // normalize.
    for (std::size_t i = 0; i < characters.size();) {
        char32_t cp = decodeUTF8(characters, i);
        intervals.push_back({ cp, cp });
    }
    return CharacterSet(normalize(std::move(intervals)));
}

CharacterSet CharacterSet::fromRange(Range range)
{
    // An empty range must leave here, as the - 1 below would wrap at location 0.
    if (range.length == 0 || range.location > maximumCodePoint)
        return CharacterSet();
    std::uint64_t last = std::min<std::uint64_t>(maxRange(range) - 1, maximumCodePoint);
    return CharacterSet({ { static_cast<char32_t>(range.location), static_cast<char32_t>(last) } });
}

CharacterSet CharacterSet::unionWith(const CharacterSet& other) const
{
    std::vector<Interval> all = *m_intervals;
    all.insert(all.end(), other.m_intervals->begin(), other.m_intervals->end());
    return CharacterSet(normalize(std::move(all)));
}

CharacterSet CharacterSet::inverted() const
{
    std::vector<Interval> gaps;
    // The lowest code point not yet accounted for. { 0x30, 0x39 } yields 0-0x2F and 0x3A-0x10FFFF;
    // an empty set yields the full range.
    char32_t next = 0;
    for (const auto& i : *m_intervals) {
        if (i.first > next)
            gaps.push_back({ next, i.first - 1 });
        next = i.last + 1;
    }
    // Skipped when the last interval ends at the maximum, which leaves next at 0x110000.
    if (next <= maximumCodePoint)
        gaps.push_back({ next, maximumCodePoint });
    return CharacterSet(std::move(gaps));
}

bool CharacterSet::containsSlow(char32_t codePoint) const noexcept
{
    const auto& list = *m_intervals;
    // Finds the first interval starting beyond codePoint; as intervals are disjoint, only the one
    // before it can hold the value.
    auto after = std::upper_bound(
        list.begin(), list.end(), codePoint, [](char32_t cp, const Interval& i) { return cp < i.first; });
    return after != list.begin() && codePoint <= (after - 1)->last;
}

} // namespace plat
