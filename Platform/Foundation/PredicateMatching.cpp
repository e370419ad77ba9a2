/*
 * Folds text for comparison and matches it against wildcard patterns, both by decoded code points.
 * A pattern is compiled once into bit sets, one bit per pattern position, for stars, question
 * marks and each distinct literal; matching then carries a set of reachable positions across the
 * text and only reads the compiled pattern. The pattern does no folding itself, so callers have to
 * fold pattern and text alike.
 */
#include "Platform/Foundation/Internal/PredicateMatching.h"

#include "Platform/Foundation/Internal/PredicateFoldingTables.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>

namespace plat::predicate {

namespace {

    // The ranges have to be sorted and must not overlap: the search finds the first one starting
    // after `c`, so only the range before it can contain `c`.
    bool isNonspacingMark(char32_t c)
    {
        const auto& ranges = unicode::nonspacingMarkRanges;
        auto it = std::upper_bound(
            ranges.begin(), ranges.end(), c, [](char32_t value, const auto& range) { return value < range.first; });
        return it != ranges.begin() && c <= std::prev(it)->last;
    }

    char32_t baseCharacter(char32_t c)
    {
        const auto& bases = unicode::diacriticBases;
        auto it = std::lower_bound(bases.begin(), bases.end(), c,
            [](const auto& mapping, char32_t value) { return mapping.codePoint < value; });
        return it != bases.end() && it->codePoint == c ? it->base : c;
    }

    void setBit(std::vector<std::uint64_t>& bits, std::size_t position)
    {
        bits[position / 64] |= std::uint64_t(1) << (position % 64);
    }

} // namespace

std::string fold(std::string_view text, Folding folding)
{
    if (!folding.any())
        return std::string(text);
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t offset = 0; offset < text.size();) {
        char32_t c = decodeUTF8(text, offset);
        if (folding.diacriticInsensitive) {
            if (isNonspacingMark(c))
                continue;
            c = baseCharacter(c);
        }
        // Runs after the base lookup, so a capital base is lowered too. Characters from 0x10000 up
        // do not fit the single UTF-16 unit passed here and keep their case.
        if (folding.caseInsensitive && c < 0x10000)
            c = lowercaseUnit(static_cast<char16_t>(c));
        appendUTF8(folded, c);
    }
    return folded;
}

WildcardPattern::WildcardPattern(std::string_view pattern)
{
    std::u32string characters;
    for (std::size_t offset = 0; offset < pattern.size();) {
        char32_t c = decodeUTF8(pattern, offset);
        // A run of stars matches what one star matches; keeping one lets a single pass close the
        // reachable set over the stars.
        if (c == U'*' && !characters.empty() && characters.back() == U'*')
            continue;
        // Tested before adding, so exactly `MaximumLength` characters still fit. The early return
        // leaves the bit sets unbuilt, which is why `matches` has to test `m_tooLong` first.
        if (characters.size() == MaximumLength) {
            m_tooLong = true;
            return;
        }
        characters.push_back(c);
    }
    m_length = characters.size();
    // The end position needs a bit of its own: 63 characters fit one word, 64 take two.
    m_words = (m_length + 1 + 63) / 64;
    m_stars.assign(m_words, 0);
    m_anyOne.assign(m_words, 0);
    std::vector<std::pair<char32_t, std::size_t>> literals;
    for (std::size_t i = 0; i < m_length; ++i) {
        if (characters[i] == U'*')
            setBit(m_stars, i);
        else if (characters[i] == U'?')
            setBit(m_anyOne, i);
        else
            literals.emplace_back(characters[i], i);
    }
    // Sorting puts equal characters side by side, so each gets one entry, and leaves
    // `m_characters` ordered for the binary search in `positionsOf`. For "a*ba", `a` gets bits 0
    // and 3.
    std::sort(literals.begin(), literals.end());
    for (const auto& [character, position] : literals) {
        if (m_characters.empty() || m_characters.back().first != character)
            m_characters.emplace_back(character, Bits(m_words, 0));
        setBit(m_characters.back().second, position);
    }
}

const WildcardPattern::Bits* WildcardPattern::positionsOf(char32_t character) const
{
    auto it = std::lower_bound(m_characters.begin(), m_characters.end(), character,
        [](const auto& entry, char32_t value) { return entry.first < value; });
    return it != m_characters.end() && it->first == character ? &it->second : nullptr;
}

bool WildcardPattern::matches(std::string_view text) const
{
    if (m_tooLong)
        return false;
    // Bit i of `reached` says the text read so far can end where pattern position i begins. A star
    // at i also reaches i + 1 (it may match nothing); no star follows another, so one pass closes.
    auto closeOverStars = [this](Bits& reached) {
        std::uint64_t carry = 0;
        for (std::size_t w = 0; w < m_words; ++w) {
            std::uint64_t fromStars = reached[w] & m_stars[w];
            reached[w] |= (fromStars << 1) | carry;
            carry = fromStars >> 63;
        }
    };
    Bits reached(m_words, 0);
    Bits next(m_words, 0);
    reached[0] = 1;
    // Lets a leading star match nothing, so "*" accepts empty text.
    closeOverStars(reached);
    // For "a*b" and "axb" the reached positions go from {0} to {1, 2} after `a`, stay there after
    // `x` and become {1, 2, 3} after `b`; 3 is the end, so the text matches.
    for (std::size_t offset = 0; offset < text.size();) {
        const Bits* literal = positionsOf(decodeUTF8(text, offset));
        std::uint64_t carry = 0;
        std::uint64_t alive = 0;
        for (std::size_t w = 0; w < m_words; ++w) {
            // A star keeps its position; "?" and the same character step past theirs.
            std::uint64_t stepping = reached[w] & (m_anyOne[w] | (literal ? (*literal)[w] : 0));
            next[w] = (reached[w] & m_stars[w]) | (stepping << 1) | carry;
            carry = stepping >> 63;
            alive |= next[w];
        }
        if (!alive)
            return false;
        closeOverStars(next);
        reached.swap(next);
    }
    // No star or character sits at the end position, so its bit is set only when the pattern is
    // used up exactly as the text ends.
    return (reached[m_length / 64] >> (m_length % 64)) & 1;
}

} // namespace plat::predicate
