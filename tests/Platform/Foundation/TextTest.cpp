/*
 * Checks the plat text functions, mainly through tables of inputs and expected results. Texts are
 * UTF-8 strings, while lengths, positions and ranges count UTF-16 units, so the tables mix
 * characters of different byte and unit sizes. Ill-formed bytes and halves of surrogate pairs read
 * as U+FFFD, except in isValidUTF8 and toUTF16, which refuse bad bytes. Where one expected value
 * could mislead, results are checked a second way: against slices of units, with the operands
 * swapped, or by applying the function again.
 */
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/CharacterSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plat::ComparisonResult;
using plat::Range;
using plat::SearchOptions;

// "a", em dash (one unit), U+1F600 (two units), "b": five units.
const std::string mixed = "a\u2014\U0001F600b";

std::string units(std::u16string_view u)
{
    return plat::fromUTF16(u);
}

} // namespace

TEST(Text, UTF16LengthAndUnits)
{
    struct Probe {
        std::uint64_t index;
        // Zero stands for no unit: it is expected at an index equal to the length and at those
        // beyond it.
        char16_t unit;
    };
    struct Row {
        const char* name;
        const char* text;
        std::uint64_t length;
        std::vector<Probe> probes;
    };
    // The U+FFFD counts follow from where a sequence stops being possible. E2 80 is a proper start
    // of a character, so both bytes give one U+FFFD. C0 can start nothing, A0 cannot follow ED and
    // 90 cannot follow F4, so in those rows each byte counts alone, giving 2, 3 and 4.
    const Row rows[] = {
        { "empty", "", 0, { { 0, 0 } } },
        { "ascii", "abc", 3, { { 0, 'a' }, { 2, 'c' }, { 3, 0 } } },
        { "em dash is one unit", "a\u2014b", 3, { { 1, 0x2014 }, { 2, 'b' } } },
        { "emoji is a surrogate pair", "x\U0001F600y", 4, { { 1, 0xD83D }, { 2, 0xDE00 }, { 3, 'y' } } },
        { "combining mark is its own unit", "e\u0301", 2, { { 0, 'e' }, { 1, 0x0301 } } },
        { "long ascii run before a pair", "abcdefghijklmnop\U0001F600q", 19,
            { { 15, 'p' }, { 16, 0xD83D }, { 17, 0xDE00 }, { 18, 'q' }, { 19, 0 } } },
        { "past the end", "ab", 2, { { 2, 0 }, { plat::NotFound, 0 } } },
        // Ill-formed input: each maximal ill-formed subsequence is one U+FFFD.
        { "stray byte",
            "a\xFF"
            "b",
            3, { { 1, 0xFFFD }, { 2, 'b' } } },
        { "truncated sequence",
            "\xE2\x80"
            "A",
            2, { { 0, 0xFFFD }, { 1, 'A' } } },
        { "overlong slash", "\xC0\xAF", 2, { { 0, 0xFFFD }, { 1, 0xFFFD } } },
        { "encoded surrogate", "\xED\xA0\x80", 3, { { 0, 0xFFFD }, { 2, 0xFFFD } } },
        { "above U+10FFFF", "\xF4\x90\x80\x80", 4, { { 0, 0xFFFD } } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::utf16Length(row.text), row.length);
        for (const auto& probe : row.probes)
            EXPECT_EQ(plat::characterAt(row.text, probe.index), probe.unit) << "index " << probe.index;
    }
}

TEST(Text, ConversionsRefuseIllFormedInput)
{
    // utf16Length accepts several of these same bytes and counts replacements; the conversion
    // answers with an empty optional instead.
    for (const char* bad : { "\xFF", "a\xE2\x80", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80" }) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(plat::isValidUTF8(bad));
        EXPECT_FALSE(plat::toUTF16(bad).has_value());
    }
    // The third text is U+FFFD itself, correctly encoded. Finding that character in a text is
    // therefore no sign that its bytes were ill-formed.
    for (const std::string& good : { std::string(), mixed, std::string("\xEF\xBF\xBD"), std::string("\U0010FFFF") }) {
        SCOPED_TRACE(good);
        EXPECT_TRUE(plat::isValidUTF8(good));
        auto u = plat::toUTF16(good);
        // Stops here on failure, because the lines below dereference the optional.
        ASSERT_TRUE(u.has_value());
        EXPECT_EQ(u->size(), plat::utf16Length(good));
        EXPECT_EQ(plat::fromUTF16(*u), good);
    }
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, added to 0xD800 give 0xD83D, and
    // its lower ten, 0x200, added to 0xDC00 give 0xDE00.
    EXPECT_EQ(*plat::toUTF16(mixed), (std::u16string { u'a', 0x2014, 0xD83D, 0xDE00, u'b' }));

    // Lone surrogates cannot be UTF-8.
    EXPECT_EQ(units(u"\xD800"), "\uFFFD");
    // The literal is split because "b" is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_EQ(units(u"a\xDC00"
                    "b"),
        "a\uFFFD"
        "b");
    // A low half followed by a high half is not a pair, so each is replaced by itself.
    EXPECT_EQ(units(u"\xDE00\xD83D"), "\uFFFD\uFFFD");
}

TEST(Text, SubstringRanges)
{
    struct Row {
        const char* name;
        Range range;
        const char* expected;
    };
    // In mixed, "a" is unit 0, the dash unit 1, the emoji units 2 and 3, and "b" unit 4. A range
    // that cuts the emoji yields U+FFFD for the half it covers: { 3, 2 } takes the low half and
    // "b". Ranges reaching past unit 5 are shortened rather than refused.
    static const Row rows[] = {
        { "first unit", { 0, 1 }, "a" },
        { "em dash", { 1, 1 }, "\u2014" },
        { "whole pair", { 2, 2 }, "\U0001F600" },
        { "dash and pair", { 1, 3 }, "\u2014\U0001F600" },
        { "high half alone", { 2, 1 }, "\uFFFD" },
        { "low half alone", { 3, 1 }, "\uFFFD" },
        { "from the low half", { 3, 2 },
            "\uFFFD"
            "b" },
        { "cut at the end", { 4, 100 }, "b" },
        { "at the end", { 5, 3 }, "" },
        { "past the end", { 10, 2 }, "" },
        { "empty", { 1, 0 }, "" },
        { "length overflowing", { 1, plat::NotFound * 2 },
            "\u2014\U0001F600"
            "b" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::substring(mixed, row.range), row.expected);
    }
    EXPECT_EQ(plat::substringFrom(mixed, 2),
        "\U0001F600"
        "b");
    EXPECT_EQ(plat::substringFrom(mixed, 9), "");
    EXPECT_EQ(plat::substringTo(mixed, 2), "a\u2014");
    EXPECT_EQ(plat::substringTo(mixed, 99), mixed);

    // Every range of a text with ASCII runs, pairs and three-byte characters agrees with slicing units.
    const std::string text = "ab\U0001F600cdefghij\u2014klm\U0001F601";
    const std::u16string u = *plat::toUTF16(text);
    // The text has 18 units, so both loops run from 0 to 19 and try 400 ranges, including starts
    // at and beyond the end.
    for (std::uint64_t location = 0; location <= u.size() + 1; ++location) {
        for (std::uint64_t length = 0; length <= u.size() + 1; ++length) {
            // u16string::substr throws for a start beyond the end, where substring answers an
            // empty text; the condition bridges that difference. A halved pair in the slice
            // becomes U+FFFD in fromUTF16, matching what substring must do.
            std::u16string slice = location < u.size() ? u.substr(location, length) : std::u16string();
            ASSERT_EQ(plat::substring(text, { location, length }), plat::fromUTF16(slice))
                << "{" << location << ", " << length << "}";
        }
    }

    // The bad byte counts as one unit, so { 0, 3 } covers the whole text. The result is still not
    // a plain copy, as that byte turns into the three bytes of U+FFFD.
    EXPECT_EQ(plat::substring("a\xFF"
                              "b",
                  { 0, 3 }),
        "a\uFFFD"
        "b")
        << "texts made are well-formed";
}

TEST(Text, RangeHelpers)
{
    EXPECT_EQ(plat::maxRange({ 3, 4 }), 7u);
    // Plain 64-bit addition would wrap around to 3.
    EXPECT_EQ(plat::maxRange({ ~0ull - 1, 5 }), ~0ull) << "saturates";
    // A range includes its start and excludes its end, so { 3, 1 } holds just 3 and an empty range
    // holds nothing, not even its own location.
    EXPECT_TRUE(plat::locationInRange(3, { 3, 1 }));
    EXPECT_FALSE(plat::locationInRange(4, { 3, 1 }));
    EXPECT_FALSE(plat::locationInRange(3, { 3, 0 }));
    EXPECT_FALSE(plat::locationInRange(2, { 3, 5 }));
    // The later start is 3 and the earlier end is 5, which leaves length 2.
    EXPECT_EQ(plat::intersectionRange({ 0, 5 }, { 3, 5 }), (Range { 3, 2 }));
    EXPECT_EQ(plat::intersectionRange({ 0, 3 }, { 3, 5 }), (Range {})) << "touching ranges share nothing";
    EXPECT_EQ(plat::intersectionRange({ 10, 3 }, { 0, 2 }), (Range {}));
    // The union is one covering span, so it also takes in 2 to 9, which belong to neither range.
    EXPECT_EQ(plat::unionRange({ 10, 3 }, { 0, 2 }), (Range { 0, 13 }));
    EXPECT_NE((Range { 1, 2 }), (Range { 1, 3 }));
}

TEST(Text, Search)
{
    // A failed search answers this whole value; the length has to be 0 as well.
    const Range none { plat::NotFound, 0 };
    // Lower-casing both sides would not be enough for the sigma row: U+03A3 lower-cases to U+03C3,
    // while U+03C2 stays as it is. The two do share the upper-case form U+03A3.
    const auto ci = SearchOptions::CaseInsensitive;
    const auto back = SearchOptions::Backwards;
    const auto anchored = SearchOptions::Anchored;
    struct Row {
        const char* name;
        const char* text;
        const char* needle;
        SearchOptions options;
        Range expected;
    };
    // Positions are neither bytes nor characters. In the row with a leading emoji the dash is at
    // 2, because the pair takes units 0 and 1; its byte offset would be 4 and its character index
    // 1. Backwards changes which match is chosen, or which end Anchored refers to, but the answer
    // still counts from the start of the text.
    const Row rows[] = {
        { "first", "Hello World", "o", SearchOptions::None, { 4, 1 } },
        { "last", "Hello World", "o", back, { 7, 1 } },
        { "case matters by default", "Hello World", "world", SearchOptions::None, none },
        { "case-insensitive", "Hello World", "wORLD", ci, { 6, 5 } },
        { "literal changes nothing", "Hello", "ll", SearchOptions::Literal, { 2, 2 } },
        { "anchored at the start", "Hello World", "Hello", anchored, { 0, 5 } },
        { "anchored misses later text", "Hello World", "World", anchored, none },
        { "anchored backwards is a suffix", "Hello World", "World", anchored | back, { 6, 5 } },
        { "anchored backwards misses", "Hello World", "Hello", anchored | back, none },
        { "empty needle", "Hello", "", SearchOptions::None, none },
        { "needle longer than text", "ab", "abc", ci, none },
        { "positions count units after a pair", "\U0001F600\u2014x\u2014", "\u2014", SearchOptions::None, { 2, 1 } },
        { "backwards after a pair", "\U0001F600\u2014x\u2014", "\u2014", back, { 4, 1 } },
        { "pair as needle", "ab\U0001F600", "\U0001F600", SearchOptions::None, { 2, 2 } },
        { "accented case-insensitive", "L'\u00C9COLE", "\u00E9cole", ci, { 2, 5 } },
        { "Greek final sigma folds with sigma", "\u039F\u03A3", "\u03BF\u03C2", ci, { 0, 2 } },
        { "Cyrillic case-insensitive backwards", "\u0416\u0436", "\u0436", ci | back, { 1, 1 } },
        { "sharp s is one unit, not SS", "STRASSE", "stra\u00DFe", ci, none },
        { "ill-formed text reads U+FFFD",
            "a\xFF"
            "b",
            "b", SearchOptions::None, { 2, 1 } },
        { "ill-formed case-insensitive",
            "a\xFF"
            "B",
            "b", ci, { 2, 1 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::rangeOfString(row.text, row.needle, row.options), row.expected);
    }
}

TEST(Text, AffixesReplacementTrimAndSplit)
{
    EXPECT_TRUE(plat::hasPrefix("NSQor", "NS"));
    // An empty prefix matches, whereas searching for an empty string finds nothing, as the
    // containsString check below shows.
    EXPECT_TRUE(plat::hasPrefix("x", ""));
    EXPECT_FALSE(plat::hasPrefix("N", "NS"));
    EXPECT_TRUE(plat::hasSuffix("file.plist", ".plist"));
    EXPECT_FALSE(plat::hasSuffix("plist", "a.plist"));
    EXPECT_TRUE(plat::containsString("a\u2014b", "\u2014"));
    EXPECT_FALSE(plat::containsString("abc", ""));

    // The match at 0 consumes two letters and the search resumes at 2, where a single "a" remains
    // and is copied.
    EXPECT_EQ(plat::replaceOccurrences("aaa", "aa", "b"), "ba") << "left to right, no overlaps";
    EXPECT_EQ(plat::replaceOccurrences("a.b.c", ".", "\u2014"), "a\u2014b\u2014c");
    EXPECT_EQ(plat::replaceOccurrences("a", "a", "aa"), "aa") << "the replacement is not searched again";
    // An empty target leaves the text alone; it does not match between the letters.
    EXPECT_EQ(plat::replaceOccurrences("abc", "", "x"), "abc");
    EXPECT_EQ(plat::replaceOccurrences("12.5", ".", ","), "12,5");

    const auto blanks = plat::CharacterSet::whitespaceAndNewlines();
    EXPECT_EQ(plat::trimCharacters("  \t hi there \n", blanks), "hi there");
    EXPECT_EQ(plat::trimCharacters(" \n ", blanks), "");
    // The ideographic space U+3000 and the no-break space U+00A0 both count as whitespace.
    EXPECT_EQ(plat::trimCharacters("\u3000x\u00A0", plat::CharacterSet::whitespace()), "x");
    // The string supplies a set of characters, not a sequence, so dash and hyphen are trimmed in
    // either order.
    EXPECT_EQ(plat::trimCharacters("\u2014-x-\u2014", plat::CharacterSet::fromString("-\u2014")), "x");
    EXPECT_EQ(plat::trimCharacters("x", plat::CharacterSet()), "x");

    using List = std::vector<std::string>;
    // A run of blanks acts as one separator, and blanks at the ends add no empty parts. U+2028,
    // the line separator, splits as well.
    EXPECT_EQ(plat::componentsSeparatedByWhitespace(" Ordering  keyA\tkeyB\n\u2028keyC "),
        (List { "Ordering", "keyA", "keyB", "keyC" }));
    EXPECT_EQ(plat::componentsSeparatedByWhitespace(""), List {});
    EXPECT_EQ(plat::componentsSeparatedByWhitespace(" \t\n"), List {});
    EXPECT_EQ(plat::componentsSeparatedByString("a,,b", ","), (List { "a", "", "b" }));
    // Unlike the whitespace version, each separator splits here, so n separators give n + 1 parts,
    // empty ones included.
    EXPECT_EQ(plat::componentsSeparatedByString(",", ","), (List { "", "" }));
    EXPECT_EQ(plat::componentsSeparatedByString("a:b", ","), (List { "a:b" }));
    EXPECT_EQ(plat::componentsSeparatedByString("a,b", ""), (List { "a,b" }));
    EXPECT_EQ(plat::componentsSeparatedByString("1\u20142\u20143", "\u2014"), (List { "1", "2", "3" }));
}

TEST(Text, OneUnitCaseMapping)
{
    struct Row {
        const char* name;
        char16_t unit;
        char16_t upper;
        char16_t lower;
    };
    // One unit maps to one unit, which explains the odd rows. Sharp s would need two units, "SS",
    // so it stays. The mappings need not undo each other: U+0131 upper-cases to "I", and U+1E9E
    // lower-cases to U+00DF, which does not go back. Half a pair has no case, so mapping unit by
    // unit leaves an emoji intact.
    static constexpr Row rows[] = {
        { "ascii lower", u'a', u'A', u'a' },
        { "ascii upper", u'Z', u'Z', u'z' },
        { "digit", u'1', u'1', u'1' },
        { "sharp s is never upper-cased", 0x00DF, 0x00DF, 0x00DF },
        { "capital sharp s lower-cases to sharp s", 0x1E9E, 0x1E9E, 0x00DF },
        { "e acute", 0x00E9, 0x00C9, 0x00E9 },
        { "division sign has no case", 0x00F7, 0x00F7, 0x00F7 },
        { "multiplication sign has no case", 0x00D7, 0x00D7, 0x00D7 },
        { "y diaeresis leaves Latin-1", 0x00FF, 0x0178, 0x00FF },
        { "micro sign upper-cases to Greek mu", 0x00B5, 0x039C, 0x00B5 },
        { "dotless i", 0x0131, u'I', 0x0131 },
        { "dotted capital I", 0x0130, 0x0130, u'i' },
        { "l stroke", 0x0142, 0x0141, 0x0142 },
        { "dz digraph title case", 0x01C5, 0x01C4, 0x01C6 },
        { "Greek sigma", 0x03C3, 0x03A3, 0x03C3 },
        { "Greek final sigma", 0x03C2, 0x03A3, 0x03C2 },
        { "Greek tonos", 0x0386, 0x0386, 0x03AC },
        { "Cyrillic zhe", 0x0436, 0x0416, 0x0436 },
        { "Cyrillic io", 0x0401, 0x0401, 0x0451 },
        { "Cyrillic shha", 0x04BB, 0x04BA, 0x04BB },
        { "fullwidth a", 0xFF41, 0xFF21, 0xFF41 },
        { "em dash", 0x2014, 0x2014, 0x2014 },
        { "surrogate unit", 0xD83D, 0xD83D, 0xD83D },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::uppercaseUnit(row.unit), row.upper);
        EXPECT_EQ(plat::lowercaseUnit(row.unit), row.lower);
    }
    // The whole-string versions follow the same one-unit rule, so sharp s stays here too instead
    // of lengthening the text.
    EXPECT_EQ(plat::uppercaseString("stra\u00DFe \u00E9t\u00E9 \U0001F600 \u0436"),
        "STRA\u00DFE \u00C9T\u00C9 \U0001F600 \u0416");
    EXPECT_EQ(plat::lowercaseString("\u00C0\u00C9\u00CE ABC \u0391"), "\u00E0\u00E9\u00EE abc \u03B1");
    EXPECT_EQ(plat::uppercaseString("a\xFF"), "A\uFFFD");
}

TEST(Text, Comparisons)
{
    struct Row {
        const char* name;
        const char* a;
        const char* b;
        // Order of the UTF-16 units as they stand; the next field is the order once case is
        // ignored.
        ComparisonResult literal;
        ComparisonResult caseless;
    };
    const auto asc = ComparisonResult::Ascending;
    const auto same = ComparisonResult::Same;
    const auto desc = ComparisonResult::Descending;
    // U+1F600 starts with the unit 0xD83D, which is below 0xFFFD, so U+FFFD sorts after it.
    // Comparing code points or UTF-8 bytes would give the opposite answer. The rows with common
    // leading bytes differ in the middle of a character: U+00E9 and U+00E8 share their first byte
    // and differ in the second.
    const Row rows[] = {
        { "equal", "abc", "abc", same, same },
        { "empty first", "", "a", asc, asc },
        { "prefix first", "ab", "abc", asc, asc },
        { "case only", "ABC", "abc", asc, same },
        { "case hides order", "apple", "Banana", desc, asc },
        { "accented case", "\u00C9t\u00E9", "\u00E9T\u00C9", asc, same },
        { "units, not code points: U+FFFD after a pair", "\uFFFD", "\U0001F600", desc, desc },
        { "pair after U+D7FF", "\U0001F600", "\uD7FF", desc, desc },
        { "difference after a common multibyte prefix", "\u2014a", "\u2014b", asc, asc },
        { "common lead byte, different characters", "\u00E9", "\u00E8", desc, desc },
        { "sigma forms", "\u03A3", "\u03C2", asc, same },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::compare(row.a, row.b), row.literal);
        // Counts on Ascending and Descending being negatives of each other and on Same being zero.
        EXPECT_EQ(plat::compare(row.b, row.a), ComparisonResult(-int(row.literal)));
        EXPECT_EQ(plat::caseInsensitiveCompare(row.a, row.b), row.caseless);
        EXPECT_EQ(plat::caseInsensitiveCompare(row.b, row.a), ComparisonResult(-int(row.caseless)));
    }
}

// Digit runs compare by value, so 2 comes before 10, even for numbers too long for 64 bits. Case
// and leading zeros break ties: "file2a" precedes "File2b" because "a" and "b" decide first, and
// "file10.txt" precedes "file010b" because 10 and 010 are equal in value. Between otherwise equal
// names, the capital and the extra zero come first.
TEST(Text, LocalizedStandardCompareOrdersNamesAsPeopleExpect)
{
    // In the expected order; every pair must compare that way both ways round.
    const std::vector<std::string> ordered = {
        "",
        "2 files",
        "10 files",
        "a",
        "B",
        "c",
        "file",
        "File1",
        "file01",
        "file1",
        "file2",
        "file2a",
        "File2b",
        "file10",
        "file10.txt",
        "file010b",
        "x99999999999999999999999",
        "x100000000000000000000000",
    };
    // All 18 names are compared with each other and with themselves. A rule that works for
    // neighbours but is inconsistent across the list would fail here, and std::sort below needs a
    // consistent order.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        for (std::size_t j = 0; j < ordered.size(); ++j) {
            auto expected = i < j ? ComparisonResult::Ascending
                : i > j           ? ComparisonResult::Descending
                                  : ComparisonResult::Same;
            ASSERT_EQ(plat::localizedStandardCompare(ordered[i], ordered[j]), expected)
                << '"' << ordered[i] << "\" vs \"" << ordered[j] << '"';
        }
    }
    std::vector<std::string> shuffled(ordered.rbegin(), ordered.rend());
    // True for Ascending alone, so equal names answer false both ways, as std::sort requires.
    std::sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
        return plat::localizedStandardCompare(a, b) == ComparisonResult::Ascending;
    });
    EXPECT_EQ(shuffled, ordered);
}

TEST(Text, PrecomposedString)
{
    struct Row {
        const char* name;
        // A std::string rather than a C string, so that the row with a NUL in the middle keeps its
        // full length.
        std::string text;
        std::string composed;
    };
    // Canonical composition: marks are sorted by class and then merged where a composed form is
    // allowed. The three jamo have indexes 0, 0 and 1, which gives U+AC00 + 1 = U+AC01. The ohm
    // sign becomes omega and is not restored. In the NUL row, 7 bytes shrink to 5, as each "e"
    // with its mark goes from three bytes to two.
    const Row rows[] = {
        { "empty", "", "" },
        { "ascii unchanged", "Edit Layout 2", "Edit Layout 2" },
        { "already composed", "Caf\u00e9", "Caf\u00e9" },
        { "e and combining acute", "Cafe\u0301", "Caf\u00e9" },
        { "two marks in canonical order", "a\u0323\u0302", "\u1EAD" },
        // Canonical ordering first: the dot below (class 220) goes before the circumflex (230).
        { "two marks out of order", "a\u0302\u0323", "\u1EAD" },
        { "hangul jamo", "\u1100\u1161\u11A8", "\uAC01" },
        { "singleton decomposes: ohm sign", "\u2126", "\u03A9" },
        { "composition exclusion stays apart", "\u0915\u093C", "\u0915\u093C" },
        { "compatibility characters are kept", "\uFB01", "\uFB01" },
        { "mark with nothing to compose", "\u0301x", "\u0301x" },
        { "outside the basic plane", "\U0001F600e\u0301", "\U0001F600\u00e9" },
        { "NUL kept, each side composed", std::string("e\u0301\0e\u0301", 7), std::string("\u00e9\0\u00e9", 5) },
        { "ill-formed byte reads as U+FFFD",
            "a\xFF"
            "e\u0301",
            "a\uFFFD\u00e9" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::precomposedString(row.text), row.composed);
        // Composed text is a fixed point.
        EXPECT_EQ(plat::precomposedString(row.composed), row.composed);
    }
}
