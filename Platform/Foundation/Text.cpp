/*
 * Measures, slices, searches, converts and compares UTF-8 text whose positions are counted in
 * UTF-16 units. One decoder underlies the work: it reads a code point at a byte offset and moves
 * the offset on by at least one byte, which is what makes the loops around it end. Counting and
 * slicing keep a byte offset and a unit counter in step, taking ASCII in bulk because there one
 * byte is one unit. Case-insensitive search and ordering share a folding step built on the same
 * per-unit mapping as the case conversions. State lives in arguments and locals, so calls need no
 * particular order.
 */
#include "Platform/Foundation/Text.h"

#include "Platform/Foundation/CharacterSet.h"
#include "Platform/Foundation/Internal/UnicodeTables.h"

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <span>

namespace plat {

namespace {

    constexpr char32_t replacementCharacter = 0xFFFD;
    constexpr std::string_view replacementUTF8 = "\xEF\xBF\xBD";

    // Decodes one code point; `ok` tells a real U+FFFD from a replaced ill-formed subsequence.
    // Follows the well-formed byte table of the Unicode standard, consuming the maximal subpart of an
    // ill-formed sequence.
    inline char32_t decode(std::string_view text, std::size_t& i, bool& ok) noexcept
    {
        // Plain char may be signed; without the cast, bytes from 0x80 up could turn negative and
        // fail the range tests below.
        auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
        unsigned char lead = byte(i++);
        ok = true;
        if (lead < 0x80)
            return lead;
        int need = 0;
        char32_t cp = 0;
        // These bounds apply to the next byte. Some leads narrow them for the second byte only;
        // the loop then widens them to the full continuation range 0x80 to 0xBF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
        if (lead >= 0xC2 && lead <= 0xDF) {
            need = 1;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            need = 2;
            cp = lead & 0x0F;
            // After 0xE0 a second byte below 0xA0 would be an overlong form of something under
            // U+0800; after 0xED one above 0x9F would encode a surrogate.
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            need = 3;
            cp = lead & 0x07;
            // After 0xF0 a second byte below 0x90 would encode something under U+10000; after 0xF4
            // one above 0x8F would pass U+10FFFF.
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            // A stray continuation byte or an impossible lead is consumed alone, so the next call
            // starts on the byte after it.
            ok = false;
            return replacementCharacter;
        }
        for (int k = 0; k < need; ++k) {
            // The offending byte is not consumed, since it may start a character of its own: E2 82
            // 41 gives one U+FFFD for E2 82, and the next call reads "A".
            if (i >= text.size() || byte(i) < low || byte(i) > high) {
                ok = false;
                return replacementCharacter;
            }
            // Each continuation byte adds six bits. For E2 82 AC, cp goes from 0x2 to 0x82 to
            // 0x20AC, the euro sign.
            cp = (cp << 6) | (byte(i++) & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        return cp;
    }

    inline char32_t decode(std::string_view text, std::size_t& i) noexcept
    {
        bool ok;
        return decode(text, i, ok);
    }

    // True when the 8 bytes at `p` are all ASCII.
    inline bool asciiWord(const char* p) noexcept
    {
        // Copying into a word avoids an unaligned read. The mask tests the top bit of each byte,
        // so byte order does not matter; the caller must make sure that 8 bytes are there.
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        return (word & 0x8080808080808080ull) == 0;
    }

    inline bool isASCII(char c) noexcept
    {
        return static_cast<unsigned char>(c) < 0x80;
    }

    inline bool isContinuation(char c) noexcept
    {
        return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
    }

    // Needs cp at or above 0x10000, or the subtraction wraps. U+1F600 leaves 0xF600, whose upper
    // bits are 0x3D, giving 0xD83D; `lowSurrogate` turns the lower ten bits, 0x200, into 0xDE00.
    inline char16_t highSurrogate(char32_t cp) noexcept
    {
        return static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
    }

    inline char16_t lowSurrogate(char32_t cp) noexcept
    {
        return static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    }

    // Appends the text, replacing ill-formed subsequences, so every text we make is well-formed.
    void appendWellFormed(std::string& out, std::string_view text)
    {
        // Text that is already well-formed is copied whole; the slower loop runs only when
        // something has to be replaced.
        if (isValidUTF8(text)) {
            out.append(text);
            return;
        }
        for (std::size_t i = 0; i < text.size();) {
            std::size_t start = i;
            bool ok;
            decode(text, i, ok);
            // Testing `ok` rather than the code point lets a genuine U+FFFD in the input be copied
            // like any other character.
            if (ok)
                out.append(text.substr(start, i - start));
            else
                out.append(replacementUTF8);
        }
    }

    std::string wellFormed(std::string_view text)
    {
        std::string out;
        // Only a starting size: a single stray byte grows to the three bytes of U+FFFD, so the
        // result can be longer than the input.
        out.reserve(text.size());
        appendWellFormed(out, text);
        return out;
    }

    // Looks a unit up in a table of runs, which must be sorted by `first` for the binary search. A
    // unit that no run covers comes back unchanged.
    char16_t mapUnit(char16_t unit, std::span<const unicode::CaseRun> runs) noexcept
    {
        // This finds the first run that starts after the unit, so the one before it is the only
        // candidate; when there is none before it, the unit lies below the whole table.
        auto after = std::upper_bound(
            runs.begin(), runs.end(), unit, [](char16_t u, const unicode::CaseRun& run) { return u < run.first; });
        if (after == runs.begin())
            return unit;
        const auto& run = *(after - 1);
        // A stride above 1 covers alternating letters. In a run with first 0x100, stride 2 and
        // delta 1, 0x102 maps to 0x103, while 0x103 sits at offset 3 and stays.
        if (unit > run.last || (unit - run.first) % run.stride != 0)
            return unit;
        return static_cast<char16_t>(unit + run.delta);
    }

    inline char32_t foldCodePoint(char32_t cp) noexcept
    {
        if (cp < 0x80)
            return cp >= 'A' && cp <= 'Z' ? cp + 32 : cp;
        if (cp >= 0x10000)
            return cp;
        // Going up and then down makes units that share an upper-case partner fold alike, which
        // lowercasing alone would not ensure. The result is still one unit, so folding does not
        // shift positions.
        return lowercaseUnit(uppercaseUnit(static_cast<char16_t>(cp)));
    }

    // A key whose order is that of the code point's UTF-16 units: characters outside the basic plane
    // (high surrogate first) sort between U+D7FF and U+E000.
    inline std::uint32_t unitOrderKey(char32_t cp) noexcept
    {
        if (cp < 0xD800)
            return cp;
        // U+10FFFF gets 0x10D7FF and U+E000 gets 0x10E000, so the shifted ranges stay in order and
        // do not overlap.
        if (cp >= 0x10000)
            return 0xD800 + (cp - 0x10000);
        return cp + 0x100000;
    }

    // For keys already known to differ; equal ones would come out as Descending.
    inline ComparisonResult order(std::uint32_t a, std::uint32_t b) noexcept
    {
        return a < b ? ComparisonResult::Ascending : ComparisonResult::Descending;
    }

    // The units the search functions see: ill-formed input reads as U+FFFD, optionally case-folded.
    std::u16string searchUnits(std::string_view text, bool fold)
    {
        std::u16string units;
        // Units never outnumber bytes: one to three bytes make one unit and four make two, so this
        // reservation is enough.
        units.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            char32_t cp = decode(text, i);
            if (fold)
                cp = foldCodePoint(cp);
            if (cp >= 0x10000) {
                units.push_back(highSurrogate(cp));
                units.push_back(lowSurrogate(cp));
            } else {
                units.push_back(static_cast<char16_t>(cp));
            }
        }
        return units;
    }

    // Maps one unit at a time, so the length in UTF-16 units stays the same even where the byte
    // length changes. `map` must keep ASCII within ASCII, because that branch stores its result in
    // a single byte.
    template <class MapUnit> std::string mapCase(std::string_view text, MapUnit map)
    {
        std::string out;
        out.reserve(text.size());
        for (std::size_t i = 0; i < text.size();) {
            char c = text[i];
            if (isASCII(c)) {
                out.push_back(static_cast<char>(map(static_cast<char16_t>(c))));
                ++i;
                continue;
            }
            char32_t cp = decode(text, i);
            appendUTF8(out, cp < 0x10000 ? map(static_cast<char16_t>(cp)) : cp);
        }
        return out;
    }

    inline bool isDigit(char c) noexcept
    {
        return c >= '0' && c <= '9';
    }

} // namespace

bool isValidUTF8(std::string_view bytes) noexcept
{
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // The bounds test has to come first, since `asciiWord` reads 8 bytes whatever is left.
        if (i + 8 <= n && asciiWord(bytes.data() + i)) {
            i += 8;
            continue;
        }
        if (isASCII(bytes[i])) {
            ++i;
            continue;
        }
        bool ok;
        decode(bytes, i, ok);
        if (!ok)
            return false;
    }
    return true;
}

char32_t decodeUTF8(std::string_view text, std::size_t& offset) noexcept
{
    return decode(text, offset);
}

void appendUTF8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // Surrogates have no well-formed UTF-8 encoding, so they are caught before the three-byte
        // form is written.
        if (cp >= 0xD800 && cp < 0xE000) {
            out.append(replacementUTF8);
            return;
        }
        // U+20AC splits into 0x2, 0x02 and 0x2C, written as E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x110000) {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.append(replacementUTF8);
    }
}

std::uint64_t utf16Length(std::string_view text) noexcept
{
    const std::size_t n = text.size();
    std::uint64_t units = 0;
    std::size_t i = 0;
    while (i < n) {
        if (i + 8 <= n && asciiWord(text.data() + i)) {
            i += 8;
            units += 8;
            continue;
        }
        if (isASCII(text[i])) {
            ++i;
            ++units;
            continue;
        }
        // Four-byte characters count as a surrogate pair; an ill-formed subsequence decodes to
        // U+FFFD and counts one.
        units += decode(text, i) >= 0x10000 ? 2 : 1;
    }
    return units;
}

char16_t characterAt(std::string_view text, std::uint64_t index) noexcept
{
    const std::size_t n = text.size();
    std::uint64_t unit = 0;
    std::size_t i = 0;
    while (i < n) {
        // The skip may land on `index` but not pass it: with index 8 the first word is skipped and
        // unit 8 is read next, while with index 7 the bytes are stepped singly.
        if (i + 8 <= n && unit + 8 <= index && asciiWord(text.data() + i)) {
            i += 8;
            unit += 8;
            continue;
        }
        if (isASCII(text[i])) {
            if (unit == index)
                return static_cast<char16_t>(text[i]);
            ++i;
            ++unit;
            continue;
        }
        char32_t cp = decode(text, i);
        if (cp < 0x10000) {
            if (unit == index)
                return static_cast<char16_t>(cp);
            ++unit;
        } else {
            if (unit == index)
                return highSurrogate(cp);
            // The index points at the second half of the pair. Both halves are tested before
            // `unit` moves on by two.
            if (unit + 1 == index)
                return lowSurrogate(cp);
            unit += 2;
        }
    }
    return 0;
}

std::string substring(std::string_view text, Range range)
{
    const std::uint64_t start = range.location;
    // `maxRange` saturates, so a huge length means "to the end" instead of wrapping to a small
    // value.
    const std::uint64_t end = maxRange(range);
    std::string out;
    if (start >= end)
        return out;
    const std::size_t n = text.size();
    std::uint64_t unit = 0;
    std::size_t i = 0;
    // Finds the byte where the range starts. A pair straddling the start is consumed whole here,
    // leaving `unit` one past `start`, so the copying loop below does not see it.
    while (i < n && unit < start) {
        if (i + 8 <= n && unit + 8 <= start && asciiWord(text.data() + i)) {
            i += 8;
            unit += 8;
            continue;
        }
        if (isASCII(text[i])) {
            ++i;
            ++unit;
            continue;
        }
        char32_t cp = decode(text, i);
        unit += cp >= 0x10000 ? 2 : 1;
        if (unit == start + 1 && cp >= 0x10000)
            out.append(replacementUTF8); // the range starts on the low half
    }
    while (i < n && unit < end) {
        // Copy runs of ASCII in one go.
        std::size_t run = i;
        // The limit on `unit` stops the run at the end of the range even when more ASCII follows.
        while (run < n && unit + (run - i) < end && isASCII(text[run]))
            ++run;
        if (run > i) {
            out.append(text.substr(i, run - i));
            unit += run - i;
            i = run;
            continue;
        }
        std::size_t first = i;
        bool ok;
        char32_t cp = decode(text, i, ok);
        if (!ok)
            out.append(replacementUTF8);
        else if (cp >= 0x10000 && unit + 2 > end)
            out.append(replacementUTF8); // the range ends on the high half
        else
            out.append(text.substr(first, i - first));
        // A split pair still counts two, which takes `unit` past `end` and finishes the loop.
        unit += cp >= 0x10000 ? 2 : 1;
    }
    return out;
}

std::string substringFrom(std::string_view text, std::uint64_t index)
{
    // The length is chosen so that location plus length is exactly the largest unsigned value,
    // whatever the index.
    return substring(text, { index, ~std::uint64_t(0) - index });
}

std::string substringTo(std::string_view text, std::uint64_t index)
{
    return substring(text, { 0, index });
}

std::optional<std::u16string> toUTF16(std::string_view text)
{
    std::u16string units;
    units.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool ok;
        char32_t cp = decode(text, i, ok);
        // `ok` is what separates ill-formed input, which gives up here, from a real U+FFFD, which
        // converts normally.
        if (!ok)
            return std::nullopt;
        if (cp >= 0x10000) {
            units.push_back(highSurrogate(cp));
            units.push_back(lowSurrogate(cp));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

std::string fromUTF16(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        char32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The extra increment then
            // skips the low half just used.
            appendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            appendUTF8(out, u); // a lone surrogate appends U+FFFD
        }
    }
    return out;
}

Range rangeOfString(std::string_view text, std::string_view needle, SearchOptions options)
{
    const Range notFound { NotFound, 0 };
    if (needle.empty())
        return notFound;
    const bool backwards = hasOption(options, SearchOptions::Backwards);
    const bool anchored = hasOption(options, SearchOptions::Anchored);
    const bool caseInsensitive = hasOption(options, SearchOptions::CaseInsensitive);

    // Well-formed UTF-8 matches exactly where its units do, so an exact search can use the bytes.
    if (!caseInsensitive && isValidUTF8(text) && isValidUTF8(needle)) {
        std::size_t at = std::string_view::npos;
        if (anchored && backwards)
            at = hasSuffix(text, needle) ? text.size() - needle.size() : at;
        else if (anchored)
            at = hasPrefix(text, needle) ? 0 : at;
        else
            at = backwards ? text.rfind(needle) : text.find(needle);
        if (at == std::string_view::npos)
            return notFound;
        // The search gave a byte offset, which must be turned into units: "=" in "é=1" is found at
        // byte 2, but only one unit precedes it, so the answer is {1, 1}.
        return { utf16Length(text.substr(0, at)), utf16Length(needle) };
    }

    // Folded or ill-formed searches run on units, so the positions found need no conversion.
    // Searching "Say HI" for "hi" without case gives {4, 2}.
    std::u16string haystack = searchUnits(text, caseInsensitive);
    std::u16string pattern = searchUnits(needle, caseInsensitive);
    // Without this test the subtraction for a backwards anchored search would wrap, and `compare`
    // throws when its start is past the end.
    if (pattern.size() > haystack.size())
        return notFound;
    std::size_t at = std::u16string::npos;
    if (anchored && backwards)
        at = haystack.compare(haystack.size() - pattern.size(), pattern.size(), pattern) == 0
            ? haystack.size() - pattern.size()
            : at;
    else if (anchored)
        at = haystack.compare(0, pattern.size(), pattern) == 0 ? 0 : at;
    else
        at = backwards ? haystack.rfind(pattern) : haystack.find(pattern);
    if (at == std::u16string::npos)
        return notFound;
    return { at, pattern.size() };
}

bool hasPrefix(std::string_view text, std::string_view prefix) noexcept
{
    // `substr` cuts to what is there, so a text shorter than the prefix simply compares unequal.
    // An empty prefix matches.
    return text.substr(0, prefix.size()) == prefix;
}

bool hasSuffix(std::string_view text, std::string_view suffix) noexcept
{
    // The size test must come first: the subtraction would otherwise wrap and `substr` would throw
    // inside a noexcept function.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool containsString(std::string_view text, std::string_view needle) noexcept
{
    return !needle.empty() && text.find(needle) != std::string_view::npos;
}

std::string replaceOccurrences(std::string_view text, std::string_view target, std::string_view replacement)
{
    // An empty target would be found again and again at the same place and the loop below would
    // not end.
    if (target.empty())
        return wellFormed(text);
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    // The search resumes in the original text after the match, so replacements are not searched
    // again: "aa" replaced by "b" in "aaa" gives "ba".
    for (std::size_t at; (at = text.find(target, from)) != std::string_view::npos; from = at + target.size()) {
        out.append(text.substr(from, at - from));
        out.append(replacement);
    }
    out.append(text.substr(from));
    // Checked on the joined result, because a target or replacement that is only part of a
    // character can break or complete a sequence across the joins.
    return isValidUTF8(out) ? out : wellFormed(out);
}

std::string trimCharacters(std::string_view text, const CharacterSet& set)
{
    // One forward pass is enough: `keepStart` is the first character outside the set and `keepEnd`
    // the byte after the last one. Trimming blanks from "  a b " ends with 2 and 5, which keeps
    // the inner space.
    std::size_t keepStart = std::string_view::npos;
    std::size_t keepEnd = 0;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t first = i;
        char32_t cp = decode(text, i);
        if (!set.contains(cp)) {
            if (keepStart == std::string_view::npos)
                keepStart = first;
            keepEnd = i;
        }
    }
    if (keepStart == std::string_view::npos)
        return {};
    return wellFormed(text.substr(keepStart, keepEnd - keepStart));
}

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator)
{
    std::vector<std::string> pieces;
    if (separator.empty()) {
        pieces.push_back(wellFormed(text));
        return pieces;
    }
    std::size_t from = 0;
    for (std::size_t at; (at = text.find(separator, from)) != std::string_view::npos; from = at + separator.size())
        pieces.push_back(wellFormed(text.substr(from, at - from)));
    // What follows the last separator is added even when empty, so "a," gives "a" and "", and an
    // empty text gives one empty piece.
    pieces.push_back(wellFormed(text.substr(from)));
    return pieces;
}

std::vector<std::string> componentsSeparatedByWhitespace(std::string_view text)
{
    const CharacterSet blanks = CharacterSet::whitespaceAndNewlines();
    std::vector<std::string> pieces;
    // npos means that no piece is open. A blank closes an open piece, and further blanks find
    // nothing to close, which is how empty pieces are skipped.
    std::size_t pieceStart = std::string_view::npos;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t first = i;
        char32_t cp = decode(text, i);
        if (blanks.contains(cp)) {
            if (pieceStart != std::string_view::npos)
                pieces.push_back(wellFormed(text.substr(pieceStart, first - pieceStart)));
            pieceStart = std::string_view::npos;
        } else if (pieceStart == std::string_view::npos) {
            pieceStart = first;
        }
    }
    // A piece that reaches the end of the text has no blank after it to close it.
    if (pieceStart != std::string_view::npos)
        pieces.push_back(wellFormed(text.substr(pieceStart)));
    return pieces;
}

char16_t uppercaseUnit(char16_t unit) noexcept
{
    if (unit < 0x80)
        return unit >= 'a' && unit <= 'z' ? static_cast<char16_t>(unit - 32) : unit;
    return mapUnit(unit, unicode::uppercaseRuns);
}

char16_t lowercaseUnit(char16_t unit) noexcept
{
    if (unit < 0x80)
        return unit >= 'A' && unit <= 'Z' ? static_cast<char16_t>(unit + 32) : unit;
    return mapUnit(unit, unicode::lowercaseRuns);
}

std::string uppercaseString(std::string_view text)
{
    return mapCase(text, uppercaseUnit);
}

std::string lowercaseString(std::string_view text)
{
    return mapCase(text, lowercaseUnit);
}

ComparisonResult compare(std::string_view a, std::string_view b) noexcept
{
    // Skip the common bytes, then step back to a position where both texts start a code point
    // (a byte that is no continuation byte starts one however the text before it decodes).
    std::size_t common = std::min(a.size(), b.size());
    std::size_t p = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + common, b.begin()).first - a.begin());
    if (p == a.size() && p == b.size())
        return ComparisonResult::Same;
    // The first differing byte may lie inside a character: "é" (C3 A9) and "è" (C3 A8) differ at
    // byte 1, so both go back to byte 0 and decode whole.
    while (p > 0 && ((p < a.size() && isContinuation(a[p])) || (p < b.size() && isContinuation(b[p]))))
        --p;
    std::size_t i = p;
    std::size_t j = p;
    while (i < a.size() && j < b.size()) {
        std::uint32_t x = unitOrderKey(decode(a, i));
        std::uint32_t y = unitOrderKey(decode(b, j));
        if (x != y)
            return order(x, y);
    }
    // One text is a prefix of the other here, and the shorter one sorts first.
    if (i < a.size())
        return ComparisonResult::Descending;
    if (j < b.size())
        return ComparisonResult::Ascending;
    return ComparisonResult::Same;
}

ComparisonResult caseInsensitiveCompare(std::string_view a, std::string_view b) noexcept
{
    // Each text has its own offset, because characters that fold alike may take different numbers
    // of bytes.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        std::uint32_t x = unitOrderKey(foldCodePoint(decode(a, i)));
        std::uint32_t y = unitOrderKey(foldCodePoint(decode(b, j)));
        if (x != y)
            return order(x, y);
    }
    if (i < a.size())
        return ComparisonResult::Descending;
    if (j < b.size())
        return ComparisonResult::Ascending;
    return ComparisonResult::Same;
}

ComparisonResult localizedStandardCompare(std::string_view a, std::string_view b) noexcept
{
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            // Compare the runs' values without converting them, so any length works: fewer
            // significant digits is smaller, then digit by digit.
            while (i < a.size() && a[i] == '0')
                ++i;
            while (j < b.size() && b[j] == '0')
                ++j;
            // Leading zeros are already behind, so a run of zeros alone has no significant digits
            // and "0" ties with "00". "007" against "12" compares one digit with two and sorts
            // first.
            std::size_t runA = i;
            std::size_t runB = j;
            while (i < a.size() && isDigit(a[i]))
                ++i;
            while (j < b.size() && isDigit(b[j]))
                ++j;
            if (i - runA != j - runB)
                return i - runA < j - runB ? ComparisonResult::Ascending : ComparisonResult::Descending;
            // With equal lengths, byte order is numeric order, as in "19" before "21".
            int digits = a.substr(runA, i - runA).compare(b.substr(runB, j - runB));
            if (digits != 0)
                return digits < 0 ? ComparisonResult::Ascending : ComparisonResult::Descending;
            // Both runs were passed completely, so the comparison goes on with whatever follows
            // the numbers.
            continue;
        }
        std::uint32_t x = unitOrderKey(foldCodePoint(decode(a, i)));
        std::uint32_t y = unitOrderKey(foldCodePoint(decode(b, j)));
        if (x != y)
            return order(x, y);
    }
    if (i < a.size())
        return ComparisonResult::Descending;
    if (j < b.size())
        return ComparisonResult::Ascending;
    // Reached when only case or leading zeros may differ. "File01" goes before "file1" because "F"
    // is below "f".
    return compare(a, b);
}

std::string precomposedString(std::string_view text)
{
    // Declared outside the block because `text` may be pointed at it and is read until the end. It
    // hides the function of the same name in this body.
    std::string wellFormed;
    if (!isValidUTF8(text)) {
        wellFormed.reserve(text.size());
        for (std::size_t offset = 0; offset < text.size();)
            appendUTF8(wellFormed, decodeUTF8(text, offset));
        text = wellFormed;
    }
    // glib stops at a NUL even when given the length; NUL composes with nothing, so each run
    // between NULs is normalised on its own.
    std::string out;
    out.reserve(text.size());
    for (std::size_t start = 0;;) {
        // Without a further NUL, `find` gives npos and the minimum turns that into the end of the
        // text, making this the last run.
        std::size_t end = std::min(text.find('\0', start), text.size());
        if (end > start) {
            gchar* composed = g_utf8_normalize(text.data() + start, static_cast<gssize>(end - start), G_NORMALIZE_NFC);
            // Only ill-formed input gives none, and the text was made well-formed above.
            if (composed)
                out += composed;
            else
                out += text.substr(start, end - start);
            // The normalised string is newly allocated and owned here; `g_free` also accepts null.
            g_free(composed);
        }
        if (end == text.size())
            break;
        // Puts back the NUL that separated two runs. If it was the last character, one more pass
        // finds an empty run and stops.
        out += '\0';
        start = end + 1;
    }
    return out;
}

} // namespace plat
