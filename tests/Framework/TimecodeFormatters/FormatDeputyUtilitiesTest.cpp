/*
 * Tests the free functions the deputies share: cutting text into number fields, joining a fraction
 * to a whole number, and small rewrites of number text. The decimal separator is cached for the
 * whole process, so the tests that touch it hold a ScopedFormatterLocale, which sets it, forgets
 * the cache and puts the old separator back at the end.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCFormatDeputyUtilities.h"
#include "Platform/Foundation/CharacterSet.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace {

TEST(FormatDeputyUtilities, SharedTexts)
{
    EXPECT_EQ(formatDeputyEmDash(), "\u2014");
    // Compares addresses: the dash is one shared string, not a new one per call.
    EXPECT_EQ(&formatDeputyEmDash(), &formatDeputyEmDash());
    EXPECT_EQ(MDivisionsPlaceHolder(), " ");
}

TEST(FormatDeputyUtilities, DecimalSeparatorIsFixedAtFirstUse)
{
    test::ScopedFormatterLocale comma(",");
    EXPECT_EQ(formatDeputyDecimalSeparator(), ",");
    // Changes the locale but not the cache, so the comma stays in use here and in the localizing
    // function until the reset below.
    plat::Locale::setDecimalSeparatorForTesting(".");
    EXPECT_EQ(formatDeputyDecimalSeparator(), ",") << "kept from the first call";
    EXPECT_EQ(stringWithLocalizedDecimalSeparatorForDot("12.5"), "12,5");
    resetFormatDeputyCachesForTesting();
    EXPECT_EQ(formatDeputyDecimalSeparator(), ".");
}

struct FieldRow {
    const char* name;
    const char* text;
    std::int64_t maximum;
    std::vector<std::int64_t> fields;
};

TEST(FormatDeputyUtilities, FieldScanner)
{
    const auto colon = plat::CharacterSet::fromString(":");
    // A separator with no number before it counts as a 0 field, and so does the end of the text
    // after "1:". That gives "1:" two fields, but "::" also has two, not three.
    const FieldRow rows[] = {
        { "three fields", "1:2:3", 4, { 1, 2, 3 } },
        { "leading separator", ":12", 4, { 0, 12 } },
        { "double separator between fields", "1::2", 4, { 1, 0, 2 } },
        { "trailing separator", "1:", 4, { 1, 0 } },
        { "separators only", "::", 4, { 0, 0 } },
        { "white space around", " 1 : 2 ", 4, { 1, 2 } },
        { "stops at the maximum", "1:2:3", 2, { 1, 2 } },
        { "zeros never pass the maximum", ":::", 2, { 0, 0 } },
        { "stops at another character", "1:2a3", 4, { 1, 2 } },
        { "no field", "a1", 4, {} },
        { "empty", "", 4, {} },
        { "saturates", "99999999999999999999:1", 4, { std::numeric_limits<std::int64_t>::max(), 1 } },
        { "no room", "1:2", 0, {} },
    };
    for (const FieldRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::array<std::int64_t, 4> fields {};
        // -1 marks the slots the scanner has not written.
        fields.fill(-1);
        std::int64_t count = -1;
        const bool found = privateScanStringIntoFieldArray(row.text, fields, row.maximum, &count, colon);
        EXPECT_EQ(found, !row.fields.empty());
        // Has to stop the test on a wrong count, as the lines below use it to read from the array.
        ASSERT_EQ(count, static_cast<std::int64_t>(row.fields.size()));
        EXPECT_EQ(std::vector<std::int64_t>(fields.begin(), fields.begin() + count), row.fields);
        if (count < 4) {
            EXPECT_EQ(fields[static_cast<std::size_t>(count)], -1) << "nothing written past the fields found";
        }
    }

    // A maximum larger than the array never writes past it.
    std::array<std::int64_t, 2> small {};
    std::int64_t count = 0;
    EXPECT_TRUE(privateScanStringIntoFieldArray("1:2:3:4", small, 10, &count, colon));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(privateScanStringIntoFieldArray("7", small, 2, nullptr, colon));
    EXPECT_EQ(small[0], 7);
}

TEST(FormatDeputyUtilities, DecimalJoiner)
{
    // The last argument is the number of decimal places: 5 at two places is 5 / 100, giving 12.05.
    // With 0 places the 4 is divided by 1, giving 7 + 4 = 11.
    EXPECT_DOUBLE_EQ(privateDoubleFromIntegerPartAndFractionalPart(12, 5, 2), 12.05);
    EXPECT_DOUBLE_EQ(privateDoubleFromIntegerPartAndFractionalPart(3, 25, 2), 3.25);
    EXPECT_DOUBLE_EQ(privateDoubleFromIntegerPartAndFractionalPart(3, -25, 2), 3.0)
        << "a negative fraction counts as 0";
    EXPECT_DOUBLE_EQ(privateDoubleFromIntegerPartAndFractionalPart(7, 4, 0), 11.0);
}

TEST(FormatDeputyUtilities, UnsignedLongLongValue)
{
    struct Row {
        const char* text;
        std::uint64_t value;
    };
    // Leading white space is skipped and reading ends at the first other character that is not a
    // digit, so "-5" gives 0. Numbers too large for 64 bits give the maximum rather than wrapping.
    static constexpr Row rows[] = {
        { "", 0 },
        { "abc", 0 },
        { "  42xyz", 42 },
        { "007", 7 },
        { "-5", 0 },
        { "18446744073709551609", 18446744073709551609ull },
        { "18446744073709551615", 18446744073709551615ull },
        { "18446744073709551610", 18446744073709551615ull },
        { "99999999999999999999999", 18446744073709551615ull },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(unsignedLongLongValue(row.text), row.value);
    }
}

TEST(FormatDeputyUtilities, StringHelpers)
{
    struct Row {
        const char* text;
        const char* spaced;
        const char* localized; // with "," as separator
        const char* leadingDigits; // null: none
    };
    // Blanks replace leading zeros only in a run at the very start, and its last digit stays, so
    // "000" keeps one 0 and " 05" is unchanged. Only the last dot is localized, as "12..5" shows.
    static constexpr Row rows[] = {
        { "000123", "   123", "000123", "000123" },
        { "000", "  0", "000", "000" },
        { "00.5", " 0.5", "00,5", "00" },
        { "120", "120", "120", "120" },
        { "12.5", "12.5", "12,5", "12" },
        { "12..5", "12..5", "12.,5", "12" },
        { ".5", ".5", ",5", nullptr },
        { "0123:45", " 123:45", "0123:45", "0123" },
        { " 05", " 05", " 05", "05" },
        { "", "", "", nullptr },
    };
    test::ScopedFormatterLocale comma(",");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stringWithDigitSpacesForLeadingZeroes(row.text), row.spaced);
        EXPECT_EQ(stringWithLocalizedDecimalSeparatorForDot(row.text), row.localized);
        EXPECT_EQ(stringByTrimmingNondecimalsFromEnd(row.text),
            row.leadingDigits ? std::optional<std::string>(row.leadingDigits) : std::nullopt);
    }
}

} // namespace
