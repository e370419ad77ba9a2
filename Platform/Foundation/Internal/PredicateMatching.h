#pragma once

#include "Platform/Foundation/Value.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat::predicate {

/// The comparison options of a predicate: [c] and [d].
struct Folding {
    bool caseInsensitive {};
    bool diacriticInsensitive {};
    bool any() const { return caseInsensitive || diacriticInsensitive; }
};

/// The text as the options compare it: with [d] letters lose their marks (a precomposed letter
/// becomes its base letter, nonspacing marks go), with [c] each unit takes its one-unit lower
/// case. Without options the text is answered unchanged.
std::string fold(std::string_view text, Folding folding);

/// The value of one key of an object (by key-value coding) or a dictionary; null for keys the
/// object does not know and for any other value.
Value valueForKeyOf(const Value& value, const std::string& key);
/// The order of two values of one comparable kind (numbers by value, strings by their folded
/// units, dates by time); none for other pairs and for NaN.
std::optional<int> orderOfValues(const Value& a, const Value& b, Folding folding);

/// A LIKE pattern: "*" matches any run of characters (also none), "?" exactly one, everything
/// else itself; the whole text must match. Matching keeps the set of pattern positions reachable
/// so far as a bit set and steps it once per character of the text, so it costs the text's length
/// times the pattern's length in 64-bit words, whatever the pattern, and never backtracks.
class WildcardPattern {
public:
    /// Patterns longer than this (in characters) match nothing, which keeps the bit sets small.
    static constexpr std::size_t MaximumLength = 4096;

    /// `pattern` is UTF-8 text already folded by the comparison's options.
    explicit WildcardPattern(std::string_view pattern);
    /// `text` must be folded the same way.
    bool matches(std::string_view text) const;

private:
    using Bits = std::vector<std::uint64_t>;

    const Bits* positionsOf(char32_t character) const;

    bool m_tooLong {};
    // Pattern positions 0..m; position m is "all matched".
    std::size_t m_length {};
    std::size_t m_words {};
    Bits m_stars;
    Bits m_anyOne;
    // The positions of each literal character, sorted by character.
    std::vector<std::pair<char32_t, Bits>> m_characters;
};

} // namespace plat::predicate
