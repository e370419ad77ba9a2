/*
 * Checks the number formatter behind a single timecode segment: its defaults, the text it accepts
 * while a user is still typing, and its copies and archives. The shared instances come from free
 * functions and live as long as the process, so a setting changed on one reaches its later users,
 * other tests included. Tests that depend on a separator set the locale before they touch a
 * formatter.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Platform/Foundation/Archive.h"

#include <gtest/gtest.h>

namespace {

using Getter = const plat::Ref<HCTimecodeSegmentNumberFormatter>& (*)();

// Gives only the verdict. The replacement pointer is null, so these calls also show that a caller
// may leave it out.
bool partialValid(HCTimecodeSegmentNumberFormatter& f, std::string_view text)
{
    std::string error = "kept";
    return f.isPartialStringValid(text, nullptr, &error);
}

TEST(SegmentNumberFormatter, NewFormatterIsDecimalWithoutGrouping)
{
    test::ScopedFormatterLocale dot(".");
    auto f = HCTimecodeSegmentNumberFormatter::create();
    EXPECT_EQ(f->numberStyle(), plat::NumberFormatter::Style::Decimal);
    EXPECT_FALSE(f->usesGroupingSeparator());
    // Five integer digits are enough for a grouping separator to appear if grouping were on.
    EXPECT_EQ(f->stringForObjectValue(plat::Value(12345.5)), "12345.5");
}

TEST(SegmentNumberFormatter, SharedInstancesHaveTheirDigitsAndMinimum)
{
    test::ScopedFormatterLocale dot(".");
    struct Row {
        const char* name;
        Getter getter;
        std::int64_t integerDigits; // 0: the platform's
        // No minimum means that a minus sign may be typed; 0 and 1 both keep it out.
        std::optional<double> minimum;
    };
    const Row rows[] = {
        { "leading two", sharedDeputyLeadingTwoDigitNumberFormatter, 2, std::nullopt },
        { "following two", sharedDeputyFollowingTwoDigitNumberFormatter, 2, 0.0 },
        { "two, minimum one", sharedDeputyTwoDigitMinimumOneNumberFormatter, 2, 1.0 },
        { "one", sharedDeputyOneDigitNumberFormatter, 1, 0.0 },
        { "following three", sharedDeputyFollowingThreeDigitNumberFormatter, 3, 0.0 },
        { "following four", sharedDeputyFollowingFourDigitNumberFormatter, 4, 0.0 },
        { "leading integer", sharedDeputyLeadingIntegerNumberFormatter, 0, std::nullopt },
        { "following integer", sharedDeputyFollowingIntegerNumberFormatter, 0, 0.0 },
    };
    // Supplies the platform's digit counts for the rows that give 0, so the test need not state
    // those numbers.
    const auto fresh = HCTimecodeSegmentNumberFormatter::create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto& f = row.getter();
        ASSERT_TRUE(f);
        EXPECT_EQ(f.get(), row.getter().get()) << "one instance for the process";
        EXPECT_EQ(f->minimumIntegerDigits(), row.integerDigits ? row.integerDigits : fresh->minimumIntegerDigits());
        EXPECT_EQ(f->maximumIntegerDigits(), row.integerDigits ? row.integerDigits : fresh->maximumIntegerDigits());
        EXPECT_EQ(f->minimumFractionDigits(), 0);
        EXPECT_EQ(f->maximumFractionDigits(), 0);
        // The row for the leading two digits expects no minimum. A test that sets one on that
        // shared instance has to clear it again, or this fails when it runs later in the same
        // process.
        EXPECT_EQ(f->minimum(), row.minimum);
        EXPECT_FALSE(f->maximum());
    }
    // Both hold two digits but differ in their minimum, so they can't be one object.
    EXPECT_NE(sharedDeputyLeadingTwoDigitNumberFormatter().get(), sharedDeputyFollowingTwoDigitNumberFormatter().get());
}

TEST(SegmentNumberFormatter, PartialTextOfTwoDigitSegments)
{
    test::ScopedFormatterLocale dot(".");
    auto& following = *sharedDeputyFollowingTwoDigitNumberFormatter();
    struct Row {
        const char* text;
        bool valid;
    };
    // Empty text passes, so a field can be cleared while editing. Spaces are allowed around the
    // digits but not between them. "123" exceeds two digits, and "1." fails because no fraction
    // digits are allowed.
    static constexpr Row rows[] = {
        { "", true },
        { "0", true },
        { "12", true },
        { " 12 ", true },
        { "-1", false },
        { "123", false },
        { "1.", false },
        { "1a", false },
        { "1 2", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(partialValid(following, row.text), row.valid);
    }

    // The leftmost segment takes a minus sign until it is given a minimum of 0, and the change
    // stays on the shared instance.
    auto& leading = *sharedDeputyLeadingTwoDigitNumberFormatter();
    EXPECT_TRUE(partialValid(leading, "-1"));
    EXPECT_TRUE(partialValid(leading, "-"));
    EXPECT_FALSE(partialValid(leading, "--1"));
    leading.setMinimum(0.0);
    // Asking the getter again returns the instance just changed, so the new minimum already
    // applies.
    EXPECT_FALSE(partialValid(*sharedDeputyLeadingTwoDigitNumberFormatter(), "-1"));
    leading.setMinimum(-0.5);
    EXPECT_FALSE(partialValid(leading, "-1")) << "only a minimum whose integer part is negative lets a sign in";
    leading.setMinimum(-1.0);
    EXPECT_TRUE(partialValid(leading, "-1"));
    // Puts the shared instance back to having no minimum, as other tests expect it.
    leading.setMinimum(std::nullopt);
}

TEST(SegmentNumberFormatter, PartialTextWithFractionsAndGrouping)
{
    test::ScopedFormatterLocale comma(",");
    auto f = HCTimecodeSegmentNumberFormatter::create();
    f->setMinimumIntegerDigits(1);
    f->setMaximumIntegerDigits(3);
    f->setMaximumFractionDigits(2);
    struct Row {
        const char* text;
        bool valid;
    };
    // Only upper limits count while typing: ",5" passes with no integer digit although the minimum
    // is 1. "1,256" has three decimals where two are allowed, and "1.5" fails because the dot is
    // neither the decimal separator nor, with grouping off, a legal one.
    static constexpr Row fractions[] = {
        { "1,", true },
        { "1,25", true },
        { ",5", true },
        { "123,45", true },
        { "1,256", false },
        { "1234", false },
        { "1,2,3", false },
        { "1.5", false },
    };
    for (const Row& row : fractions) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(partialValid(*f, row.text), row.valid);
    }

    // The limit of three integer digits would refuse grouped text such as "12.345.678,5", which
    // has eight.
    f->setMaximumIntegerDigits(plat::NumberFormatter::maximumDigitCount);
    f->setUsesGroupingSeparator(true);
    ASSERT_EQ(f->groupingSeparator(), ".");
    // Whatever follows a run closes it, and a closed run after a separator needs exactly three
    // digits. So "1.2345" passes but "1.2345,5" doesn't, and "1234.567" fails on its first run of
    // four. Text with no separators at all is accepted.
    static constexpr Row grouped[] = {
        // A run of another length may still end the text.
        { "1.234", true },
        { "12.345.678,5", true },
        { "1234", true },
        { "1.23", true },
        { "1.2345", true },
        { "1.23.456", false },
        { "1234.567", false },
        { "1.2345,5", false },
        { "1..234", false },
    };
    for (const Row& row : grouped) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(partialValid(*f, row.text), row.valid);
    }
}

TEST(SegmentNumberFormatter, ValidPartialTextClearsTheErrorRefusalLeavesIt)
{
    test::ScopedFormatterLocale dot(".");
    auto& f = *sharedDeputyFollowingThreeDigitNumberFormatter();
    std::string error = "old", replacement = "kept";
    EXPECT_TRUE(f.isPartialStringValid("12", &replacement, &error));
    EXPECT_EQ(error, "");
    error = "old";
    EXPECT_FALSE(f.isPartialStringValid("1234", &replacement, &error));
    // After a refusal error may still hold an older message, so callers have to go by the returned
    // bool. The replacement is left alone by both outcomes.
    EXPECT_EQ(error, "old");
    EXPECT_EQ(replacement, "kept");
}

TEST(SegmentNumberFormatter, CopiesAndArchivesAsItsOwnClass)
{
    registerTimecodeFormatterClasses();
    auto f = HCTimecodeSegmentNumberFormatter::create();
    f->setMinimumIntegerDigits(3);
    f->setMaximumIntegerDigits(3);
    f->setMinimum(0.0);
    auto copy = plat::objectCast<HCTimecodeSegmentNumberFormatter>(f->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->maximumIntegerDigits(), 3);
    // The minimum of 0 came along with the copy, or the sign would be accepted.
    EXPECT_FALSE(partialValid(*copy, "-1"));

    auto data = plat::KeyedArchiver::archivedData(plat::Value(f));
    ASSERT_TRUE(data);
    auto decoded
        = plat::objectCast<HCTimecodeSegmentNumberFormatter>(plat::KeyedUnarchiver::unarchivedObject(*data).object());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->minimum(), 0.0);
    // The two leading zeros show that the minimum of three integer digits survived the archive.
    EXPECT_EQ(decoded->stringForObjectValue(plat::Value(7)), "007");
}

} // namespace
