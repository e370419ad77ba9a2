/*
 * Checks how a scanner reads numbers, strings and character runs from a text, and where it stands
 * afterwards. Most tests go through a table: each row makes a new scanner, scans once and compares
 * the result, the out-value and the location. Two rules run through all of them: a failed scan
 * changes neither the out-value nor the location, and locations count UTF-16 units rather than
 * bytes or code points. Characters in the skip set are passed before a scan, and numbers too large
 * for their type saturate instead of failing. The localized tests change a global decimal
 * separator, so they use a fixture that puts it back.
 */
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t int32Min = std::numeric_limits<std::int32_t>::min();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Restores the environment's decimal separator after a test that overrides it.
class LocalizedScanner : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so the override cannot reach a later test.
    void TearDown() override { plat::Locale::setDecimalSeparatorForTesting({}); }
};

} // namespace

TEST(Scanner, Integers)
{
    struct Row {
        const char* name;
        const char* text;
        bool scans;
        std::int64_t value; // when it scans
        // The units consumed, including skipped blanks: in " \t\n-17x" three blanks and "-17" give
        // 6. It stays 0 when the scan fails.
        std::uint64_t location;
    };
    // Saturating rows still consume all their digits, so the next scan does not start in the
    // middle of a number. A sign counts only when a digit follows directly, so "- 5" fails and
    // leaves even the sign unread. Digits of other scripts are refused.
    static constexpr Row rows[] = {
        { "digits", "42", true, 42, 2 },
        { "blanks and sign first", " \t\n-17x", true, -17, 6 },
        { "plus sign", "+5", true, 5, 2 },
        { "stops at a decimal point", "3.9", true, 3, 1 },
        { "leading zeros", "007", true, 7, 3 },
        { "largest", "9223372036854775807", true, int64Max, 19 },
        { "one past the largest saturates", "9223372036854775808", true, int64Max, 19 },
        { "smallest", "-9223372036854775808", true, int64Min, 20 },
        { "below the smallest saturates", "-9223372036854775809", true, int64Min, 20 },
        { "overflow consumes every digit", "123456789012345678901234567890abc", true, int64Max, 30 },
        { "sign alone", "-", false, 0, 0 },
        { "sign then blank", "- 5", false, 0, 0 },
        { "letters", "abc", false, 0, 0 },
        { "only blanks", "   ", false, 0, 0 },
        { "empty", "", false, 0, 0 },
        { "other scripts' digits", "\u0663", false, 0, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Scanner scanner(row.text);
        // A value no row expects, so a write on failure would show up.
        std::int64_t value = -99;
        EXPECT_EQ(scanner.scanLongLong(&value), row.scans);
        EXPECT_EQ(value, row.scans ? row.value : -99) << "failures leave the out-value alone";
        EXPECT_EQ(scanner.scanLocation(), row.location);

        // The first scanner has moved, so scanInteger gets a new one. It must agree with
        // scanLongLong on success, value and failure alike.
        plat::Scanner again(row.text);
        std::int64_t integer = -99;
        EXPECT_EQ(again.scanInteger(&integer), row.scans);
        EXPECT_EQ(integer, value);
    }
}

TEST(Scanner, ThirtyTwoBitIntegersSaturateAtTheirOwnLimits)
{
    struct Row {
        const char* text;
        std::int32_t value;
        std::uint64_t location;
    };
    // The limits are those of 32 bits, not of the wider scan: 2147483648 fits in 64 bits but gives
    // int32Max. "-99999999999" is read to its end, a sign and eleven digits, so 12.
    static constexpr Row rows[] = {
        { "2147483647", int32Max, 10 },
        { "2147483648", int32Max, 10 },
        { "-2147483648", int32Min, 11 },
        { "-99999999999", int32Min, 12 },
        { "12:", 12, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        plat::Scanner scanner(row.text);
        std::int32_t value = 0;
        EXPECT_TRUE(scanner.scanInt(&value));
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(scanner.scanLocation(), row.location);
    }
    // Passing null still moves the scanner, which is a way to skip over a number.
    plat::Scanner scanner("7");
    EXPECT_TRUE(scanner.scanInt(nullptr)) << "the out-value may be absent";
    EXPECT_TRUE(scanner.isAtEnd());
}

TEST(Scanner, HexIntegers)
{
    struct Row {
        const char* text;
        bool scans;
        std::uint32_t value;
        std::uint64_t location;
    };
    // The prefix is optional and counts only when a hexadecimal digit follows. In "0xg" the scan
    // therefore takes the "0" alone and stops before the "x", at 1. Nine F digits exceed 32 bits
    // and saturate, with all nine consumed. No sign is accepted.
    static constexpr Row rows[] = {
        { "0x1F", true, 0x1F, 4 },
        { " ff", true, 0xFF, 3 },
        { "0XaB", true, 0xAB, 4 },
        { "0xg", true, 0, 1 },
        { "FFFFFFFFF", true, 0xFFFFFFFF, 9 },
        { "g", false, 0, 0 },
        { "-1", false, 0, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        plat::Scanner scanner(row.text);
        // Stays in place for the rows that fail, whose expected value in the table is not used.
        std::uint32_t value = 77;
        EXPECT_EQ(scanner.scanHexInt(&value), row.scans);
        EXPECT_EQ(value, row.scans ? row.value : 77u);
        EXPECT_EQ(scanner.scanLocation(), row.location);
    }
}

TEST(Scanner, Reals)
{
    struct Row {
        const char* name;
        const char* text;
        bool scans;
        double value;
        std::uint64_t location;
    };
    // An exponent is taken only together with its digits, so "1e+" ends at 1 and leaves "e+"
    // unread. Overflow gives infinity and underflow gives zero, and both count as scanned. A zero
    // stays zero with a huge exponent; multiplying it by an overflowed power of ten would give NaN
    // instead. One digit on either side of the point is enough, but a point alone is not.
    static constexpr Row rows[] = {
        { "decimal", "3.25", true, 3.25, 4 },
        { "sign, blanks and exponent", " -0.5e2x", true, -50, 7 },
        { "plus exponent", "1.5E+3", true, 1500, 6 },
        { "exponent without digits stays unread", "1e", true, 1, 1 },
        { "exponent sign without digits stays unread", "1e+", true, 1, 1 },
        { "fraction only", ".5", true, 0.5, 2 },
        { "trailing point", "5.", true, 5, 2 },
        { "leading zeros", "00012.50", true, 12.5, 8 },
        { "second point ends it", "1.2.3", true, 1.2, 3 },
        { "comma is no separator here", "1,5", true, 1, 1 },
        { "no hexadecimal", "0x1A", true, 0, 1 },
        { "overflow", "1e400", true, infinity, 5 },
        { "negative overflow", "-1e400", true, -infinity, 6 },
        { "many digits overflow", "123456789e999999999999999", true, infinity, 25 },
        { "underflow", "1e-400", true, 0, 6 },
        { "zero with a huge exponent", "0e999999", true, 0, 8 },
        { "point alone", ".", false, 0, 0 },
        { "sign and point", "-.", false, 0, 0 },
        { "sign alone", "+", false, 0, 0 },
        { "no infinity word", "inf", false, 0, 0 },
        { "exponent alone", "e5", false, 0, 0 },
        { "blanks only", " \n", false, 0, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Scanner scanner(row.text);
        double value = -1234.5;
        EXPECT_EQ(scanner.scanDouble(&value), row.scans);
        // Compared exactly, so 1.2 must come out as the same double as the literal, and the
        // infinite rows can be compared at all.
        EXPECT_EQ(value, row.scans ? row.value : -1234.5);
        EXPECT_EQ(scanner.scanLocation(), row.location);
    }
    // Zero and negative zero compare equal, so the sign has to be checked by itself.
    plat::Scanner scanner("-0");
    double zero = 1;
    EXPECT_TRUE(scanner.scanDouble(&zero));
    EXPECT_TRUE(std::signbit(zero));
}

TEST_F(LocalizedScanner, UsesTheLocaleDecimalSeparator)
{
    struct Row {
        const char* name;
        const char* separator;
        const char* text;
        double value;
        std::uint64_t location;
    };
    // The locale's separator replaces the point and is not added to it: with a comma set, "1.5"
    // ends after the 1. The last separator takes two bytes in UTF-8 but one UTF-16 unit, so the
    // location after "3", separator and "5" is 3.
    static constexpr Row rows[] = {
        { "decimal comma", ",", "1,5", 1.5, 3 },
        { "point is not the separator", ",", "1.5", 1, 1 },
        { "sign and fraction only", ",", "-,25", -0.25, 4 },
        { "comma with exponent", ",", "2,5e1", 25, 5 },
        { "point locale", ".", "1.5", 1.5, 3 },
        { "separator of two bytes, one unit", "\u066B",
            "3\u066B"
            "5",
            3.5, 3 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the scanner is made, which then reports the same separator.
        plat::Locale::setDecimalSeparatorForTesting(row.separator);
        auto scanner = plat::Scanner::localizedScannerWithString(row.text);
        EXPECT_EQ(scanner.decimalSeparator(), row.separator);
        double value = 0;
        EXPECT_TRUE(scanner.scanDouble(&value));
        EXPECT_DOUBLE_EQ(value, row.value);
        EXPECT_EQ(scanner.scanLocation(), row.location);
    }
    plat::Locale::setDecimalSeparatorForTesting(",");
    // Made while the comma override is active, yet it keeps the point. Only the localized factory
    // takes up the locale.
    plat::Scanner plain("1,5");
    EXPECT_EQ(plain.decimalSeparator(), ".") << "a plain scanner ignores the locale";
}

TEST(Scanner, SkipSetsAndEnd)
{
    // Two blanks and two digits put the location at 4. The three characters after them belong to
    // the default skip set.
    plat::Scanner scanner("  12 \t\n");
    EXPECT_FALSE(scanner.isAtEnd());
    std::int32_t value = 0;
    EXPECT_TRUE(scanner.scanInt(&value));
    EXPECT_EQ(scanner.scanLocation(), 4u);
    EXPECT_TRUE(scanner.isAtEnd()) << "only skipped characters remain";
    EXPECT_EQ(scanner.scanLocation(), 4u) << "asking does not move";

    // With an empty skip set the trailing blanks become content, so the same location is no longer
    // the end.
    scanner.setCharactersToBeSkipped(plat::CharacterSet());
    EXPECT_FALSE(scanner.isAtEnd()) << "nothing is skipped now";
    EXPECT_TRUE(plat::Scanner("").isAtEnd());

    // Without skipping, the leading blank itself stops the number. The out-value still holds 12
    // from the scan above.
    plat::Scanner strict(" 5");
    strict.setCharactersToBeSkipped(plat::CharacterSet());
    EXPECT_FALSE(strict.scanInt(&value));
    EXPECT_EQ(value, 12);

    // A custom set replaces the default one, so any character can act as filler before a value.
    plat::Scanner colons(":::7");
    colons.setCharactersToBeSkipped(plat::CharacterSet::fromString(":"));
    EXPECT_TRUE(colons.scanInt(&value));
    EXPECT_EQ(value, 7);

    plat::Scanner blankFailure("   x");
    EXPECT_FALSE(blankFailure.scanInt(&value));
    EXPECT_EQ(blankFailure.scanLocation(), 0u) << "a failed scan does not even pass the blanks";
}

TEST(Scanner, StringsAndSets)
{
    std::string text;
    plat::Scanner scanner("HELLO world");
    EXPECT_TRUE(scanner.scanString("hello", &text)) << "case-insensitive by default";
    EXPECT_EQ(text, "HELLO") << "the scanned text's own spelling";
    scanner.setCaseSensitive(true);
    // The scanner stands at 5, before the blank. The blank is not passed when the match fails, so
    // the location stays at 5.
    EXPECT_FALSE(scanner.scanString("WORLD", &text));
    EXPECT_EQ(scanner.scanLocation(), 5u);
    // The out-value can be left out when only the match matters.
    EXPECT_TRUE(scanner.scanString("world"));
    EXPECT_FALSE(scanner.scanString("", &text)) << "nothing to scan";
    EXPECT_EQ(text, "HELLO");

    // The emoji needs a surrogate pair, so it moves the location by 2, and the dash moves it by 1.
    // In UTF-8 they take four and three bytes.
    plat::Scanner units("\U0001F600\u2014x");
    EXPECT_TRUE(units.scanString("\U0001F600"));
    EXPECT_EQ(units.scanLocation(), 2u);
    EXPECT_TRUE(units.scanString("\u2014"));
    EXPECT_EQ(units.scanLocation(), 3u);

    plat::Scanner digits("0123:45");
    EXPECT_TRUE(digits.scanCharactersFromSet(plat::CharacterSet::decimalDigits(), &text));
    EXPECT_EQ(text, "0123");
    // The scanner now stands at ":", so the run would be empty. An empty run is a failure, and the
    // text and location stay as they were.
    EXPECT_FALSE(digits.scanCharactersFromSet(plat::CharacterSet::decimalDigits(), &text));
    EXPECT_EQ(text, "0123");
    EXPECT_EQ(digits.scanLocation(), 4u);

    // A run of pairs is one run of code points.
    plat::Scanner emoji("\U0001F600\U0001F601!");
    EXPECT_TRUE(emoji.scanCharactersFromSet(plat::CharacterSet::fromString("\U0001F600\U0001F601"), &text));
    EXPECT_EQ(text, "\U0001F600\U0001F601");
    // Two code points of two units each.
    EXPECT_EQ(emoji.scanLocation(), 4u);

    // The sign trimming of the timecode deputies: a run of "+", else a run of "-".
    plat::Scanner signs("  --5");
    // This failure leaves the blanks unread, and the next scan passes them again before it takes
    // "--".
    EXPECT_FALSE(signs.scanCharactersFromSet(plat::CharacterSet::fromString("+"), &text));
    EXPECT_TRUE(signs.scanCharactersFromSet(plat::CharacterSet::fromString("-"), &text));
    EXPECT_EQ(text, "--");
}

TEST(Scanner, ScanningUpToAStop)
{
    std::string text;
    plat::Scanner scanner("key = value; next");
    // Stops in front of the "=" without consuming it, so the separator has to be scanned on its
    // own afterwards.
    EXPECT_TRUE(scanner.scanUpToString("=", &text));
    EXPECT_EQ(text, "key ") << "blanks inside the run stay";
    EXPECT_FALSE(scanner.scanUpToString("=", &text)) << "the stop stands at the location";
    EXPECT_EQ(text, "key ");
    EXPECT_TRUE(scanner.scanString("="));
    // The blank after "=" is skipped before the run starts, so the text is "value" without it.
    EXPECT_TRUE(scanner.scanUpToCharactersFromSet(plat::CharacterSet::fromString(";"), &text));
    EXPECT_EQ(text, "value");
    EXPECT_TRUE(scanner.scanString(";"));
    EXPECT_TRUE(scanner.scanUpToString("missing", &text)) << "no stop: the rest of the text";
    EXPECT_EQ(text, "next");
    EXPECT_TRUE(scanner.isAtEnd());
    // At the end there is nothing before the stop, so the scan fails although the same call
    // accepts a missing stop when text remains.
    EXPECT_FALSE(scanner.scanUpToString("x", &text));

    plat::Scanner caseless("abcXYZ");
    // The search for the stop ignores case by default, like scanString.
    EXPECT_TRUE(caseless.scanUpToString("xyz", &text));
    EXPECT_EQ(text, "abc");
}

TEST(Scanner, LocationCountsUnits)
{
    // The emoji takes units 0 and 1, the blank unit 2 and the digits units 3 and 4, so the end is
    // 5.
    plat::Scanner scanner("\U0001F600 42");
    std::int64_t value = 0;
    // The emoji is no number and is not skipped, so the scanner stays at 0.
    EXPECT_FALSE(scanner.scanInteger(&value));
    // Puts the scanner just behind the pair, on the blank, which the scan then passes.
    scanner.setScanLocation(2);
    EXPECT_TRUE(scanner.scanInteger(&value));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(scanner.scanLocation(), 5u);
    // Goes from 5 to 4, the unit of the "2", so the scan sees that digit alone.
    scanner.setScanLocation(scanner.scanLocation() - 1);
    EXPECT_TRUE(scanner.scanInteger(&value)) << "stepping back one unit reads the last digit again";
    EXPECT_EQ(value, 2);
    scanner.setScanLocation(99);
    EXPECT_EQ(scanner.scanLocation(), 5u) << "clamped to the end";
    EXPECT_EQ(scanner.string(), "\U0001F600 42");
}
