/*
 * Checks the deputy that turns clock-time values into text such as "01:02:03.500" and back. The
 * tests build a value from seconds with clock(), hand it to a deputy created for that test, and
 * compare the text, the segment data or the resulting seconds. Parsing whole texts also needs a
 * formatter, which supplies the current value that typed text completes; stepping and typing into
 * one segment take that value as an argument. Segment tags 0 to 3 stand for hours, minutes,
 * seconds and decimals. A set decimal separator keeps the expected strings independent of the
 * machine's locale.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCHMSTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecode.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using plat::Value;
using D = HCHMSTimecodeFormatDeputy;

// Supplies the three answers a deputy asks of its formatter, with the current value and the sign
// permission open for each test to set.
class FakeFormatter : public HCFormatDeputyFormatter {
public:
    Value current;
    bool negatives {};
    // An object is handed out as a clone, so whatever the deputy does to the result cannot reach
    // `current`.
    Value currentTimecode() const override { return current.object() ? Value(current.object()->clone()) : current; }
    bool allowsNegative() const override { return negatives; }
    std::int64_t SMPTEStringInterpretation() const override { return 0; }
};

// A clock-time value held in seconds.
plat::Ref<HCTimecode> clock(double seconds)
{
    return HCTimecode::createWithTimecodeNumberValue(
        Value(seconds), HCTimecodeUseSeconds, HCSMPTETimecodeMode_25, 48000);
}

double secondsOf(const Value& value)
{
    // A value of another type gives -99999, far from any expected result, so a missing object
    // fails the comparison instead of crashing.
    auto tc = value.objectAs<HCTimecode>();
    return tc ? tc->seconds() : -99999;
}

class HMSDeputyTest : public tctest::TimecodeTest {
protected:
    // Members are constructed in order of declaration, so the dot is in force before the deputy is
    // created.
    test::ScopedFormatterLocale m_dot { "." };
    plat::Ref<D> deputy = D::create();
    FakeFormatter formatter;

    std::string text(double seconds) { return deputy->stringForObjectValue(Value(clock(seconds)), &formatter); }
};

TEST_F(HMSDeputyTest, TextAndNilSymbol)
{
    EXPECT_EQ(deputy->secondsDecimalPlaces(), 3);
    EXPECT_FALSE(deputy->has24HourRollover());
    EXPECT_EQ(text(0), "00:00:00.000");
    EXPECT_EQ(text(3723.5), "01:02:03.500");
    // At three decimals 59.9999 rounds to 60.000, which must become a new minute rather than the
    // text "00:00:60.000".
    EXPECT_EQ(text(59.9999), "00:01:00.000") << "seconds that round to 60 carry";
    // 360000 / 3600 is 100 hours; without the rollover the hours field grows to a third digit.
    EXPECT_EQ(text(360000), "100:00:00.000");
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014:\u2014:\u2014.\u2014");
    deputy->setHas24HourRollover(true);
    // 25 hours wrap to 25 - 24 = 1 hour.
    EXPECT_EQ(text(25 * 3600), "01:00:00.000");
    // With no decimals the fourth segment, its separator and its number formatter all disappear,
    // which the next checks rely on.
    deputy->setSecondsDecimalPlaces(0);
    EXPECT_EQ(text(59.6), "00:01:00") << "rounded to the next minute";
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014:\u2014:\u2014");
    EXPECT_EQ(deputy->segmentCountInObjectValue(Value(clock(0))), 3);
    EXPECT_FALSE(deputy->secondsDecimalPlacesFormatter());
    deputy->setSecondsDecimalPlaces(-2);
    EXPECT_EQ(deputy->secondsDecimalPlaces(), 0) << "a negative count is stored as 0";

    // The sign needs the formatter's permission, so this is switched on before the negative value
    // is formatted. The plain number below is no timecode and gives the empty text.
    formatter.negatives = true;
    auto negative = clock(-5);
    EXPECT_EQ(deputy->stringForObjectValue(Value(negative), &formatter), "-00:00:05");
    EXPECT_EQ(deputy->stringForObjectValue(Value(3), &formatter), "");
}

// Uses no fixture, because the fixture would set the dot; the comma is set before the deputy is
// created.
TEST(HMSDeputyLocale, DecimalComma)
{
    test::ScopedFormatterLocale comma(",");
    auto deputy = D::create();
    FakeFormatter formatter;
    EXPECT_EQ(deputy->stringForObjectValue(Value(clock(3723.5)), &formatter), "01:02:03,500");
}

TEST_F(HMSDeputyTest, SegmentLayout)
{
    const Value value(clock(3723.5));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 4);
    EXPECT_EQ(deputy->segmentTagForIndex(2, value), 2);
    EXPECT_EQ(deputy->segmentIndexForTag(3, value), 3);
    EXPECT_EQ(deputy->defaultSelectedSegmentTagInObjectValue(value), 2);
    // Positions in "01:02:03.500": two-digit fields start at 0, 3 and 6, and the three decimals
    // start at 9.
    const plat::Range ranges[] = { { 0, 2 }, { 3, 2 }, { 6, 2 }, { 9, 3 } };
    for (std::int64_t tag = 0; tag < 4; ++tag)
        EXPECT_EQ(deputy->substringRangeForSegmentWithTag(tag, value), ranges[tag]);
    // -360000 seconds reads "-100:00:00.000", so the hours take positions 0 to 3, the colon 4, and
    // the minutes move to 5.
    const Value long_(clock(-360000));
    EXPECT_EQ(deputy->segmentFieldWidthForTag(0, long_), 4) << "three hour digits and the sign";
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(1, long_), (plat::Range { 5, 2 }));
    struct Padding {
        std::int64_t tag;
        bool left, right;
    };
    // Padding belongs on the sides that face a colon. The dot between seconds and decimals gets
    // none, and the unknown tag 7 must have both flags cleared.
    static constexpr Padding paddings[]
        = { { 0, false, true }, { 1, true, true }, { 2, true, false }, { 3, false, false }, { 7, false, false } };
    for (const Padding& p : paddings) {
        SCOPED_TRACE(p.tag);
        // Both flags start as the opposite of the expected result, so a flag that the deputy
        // leaves unwritten fails the test.
        bool left = !p.left, right = !p.right;
        deputy->segmentWithTag(p.tag, &left, &right, value);
        EXPECT_EQ(left, p.left);
        EXPECT_EQ(right, p.right);
    }
    EXPECT_EQ(deputy->formatterForSegmentTag(0, value), sharedDeputyLeadingIntegerNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(2, value), sharedDeputyFollowingTwoDigitNumberFormatter());
    // The formatter is held across the change to two decimals below, which shows that the same
    // object is updated and callers need not fetch it again.
    auto decimals = deputy->secondsDecimalPlacesFormatter();
    ASSERT_TRUE(decimals);
    EXPECT_EQ(deputy->formatterForSegmentTag(3, value), decimals);
    EXPECT_EQ(decimals->minimumIntegerDigits(), 3);
    EXPECT_EQ(decimals->stringForObjectValue(Value(0)), "000");
    EXPECT_EQ(decimals->minimum(), 0.0);
    deputy->setSecondsDecimalPlaces(2);
    EXPECT_EQ(decimals->maximumIntegerDigits(), 2) << "reconfigured at once";
}

// Digits typed without separators are split into fields, listed from the left. With three
// decimals, a run of six or more gives its last three digits to the decimals and is cut into pairs
// from the right: "123456" is 1, 23, 456. Shorter runs fill two digits of seconds first, and the
// rest is a fraction: "123" is 12 and .3, stored as 300 thousandths.
TEST_F(HMSDeputyTest, DigitRuns)
{
    struct Row {
        const char* name;
        std::int64_t decimals;
        const char* digits;
        std::vector<std::int64_t> fields;
    };
    const Row rows[] = {
        { "one digit", 3, "5", { 5, 0 } },
        { "three digits", 3, "123", { 12, 300 } },
        { "five digits", 3, "12345", { 12, 345 } },
        { "six digits", 3, "123456", { 1, 23, 456 } },
        { "eight digits", 3, "12345678", { 1, 23, 45, 678 } },
        { "no decimals", 0, "1234", { 12, 34 } },
        { "extra digits are ignored", 0, "1234567890", { 12, 34, 56, 78 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deputy->setSecondsDecimalPlaces(row.decimals);
        std::array<std::int64_t, 4> fields {};
        std::int64_t count = 0;
        ASSERT_TRUE(deputy->privateScanHMSNumberString(row.digits, fields, 4, &count));
        // Only the first `count` entries are compared, since the array has room for four fields
        // whatever the row fills.
        EXPECT_EQ(std::vector<std::int64_t>(fields.begin(), fields.begin() + count), row.fields);
    }
    // A text that starts with a separator has no leading digits to split, so the scan fails; the
    // count pointer may be null here.
    std::array<std::int64_t, 4> fields {};
    EXPECT_FALSE(deputy->privateScanHMSNumberString(":1", fields, 4, nullptr));
}

// Typed fields are matched from the right and the untyped ones on the left come from the current
// value. 500 seconds is 8:20, so "1:30" is read as 1 second and .30 and keeps the 8 minutes: 480 +
// 1.3 = 481.3. A dot marks the decimals, so "1:30.5" is 1 minute 30.5 seconds. A leading sign
// makes the text an offset: 10 with "-2" gives 8. Extra decimals are rounded, and empty text over
// -10 gives 10, without the sign.
TEST_F(HMSDeputyTest, TextCompletesTheCurrentValue)
{
    struct Row {
        const char* text;
        double current;
        bool ok;
        double expected;
    };
    static constexpr Row rows[] = {
        { "1:30", 0, true, 1.3 },
        { "1:30", 500, true, 481.3 },
        { "1:02:03", 500, true, 62.03 },
        { "1:30.5", 500, true, 90.5 },
        { "90", 0, true, 90 },
        { "1:2:3:4", 0, true, 3723.4 },
        { "0:0:1.2345", 0, true, 1.235 },
        { "+1.5", 10, true, 11.5 },
        { "-2", 10, true, 8 },
        { "", -10, true, 10 },
        { "1a", 10, false, 0 },
        { "--1", 10, false, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        formatter.current = Value(clock(row.current));
        Value out;
        std::string error;
        EXPECT_EQ(deputy->getObjectValue(&out, row.text, &formatter, &error), row.ok);
        // The result is read only after a successful parse; a failed one is judged by its error
        // text.
        if (row.ok) {
            EXPECT_NEAR(secondsOf(out), row.expected, 1e-9);
        } else {
            EXPECT_EQ(error, "Illegal characters.");
        }
    }
}

// 26 hours are shown as 02:00:00.000 with the rollover. Typing that same text back must return 26
// hours, not 2, or confirming an unchanged field would lose a day.
TEST_F(HMSDeputyTest, TypedHoursKeepWholeDaysWithTheRollover)
{
    deputy->setHas24HourRollover(true);
    formatter.current = Value(clock(26 * 3600));
    Value out;
    ASSERT_TRUE(deputy->getObjectValue(&out, "2:00:00.000", &formatter, nullptr));
    EXPECT_NEAR(secondsOf(out), 26 * 3600, 1e-9);
}

// A step adds to one field and leaves the smaller ones as they are, even when the sign flips. So
// 0.25 less one second is -1.25, not -0.75, and 30 seconds less one minute is -90. From zero, two
// hours down lands on -1 hour. One step of the decimals is 0.001 at three places.
TEST_F(HMSDeputyTest, Stepping)
{
    struct Row {
        const char* name;
        double value;
        std::int64_t tag;
        std::int64_t increment;
        double expected;
    };
    static constexpr Row rows[] = {
        { "decimals", 1.5, 3, 1, 1.501 },
        { "seconds", 1.5, 2, 2, 3.5 },
        { "minutes", 1.5, 1, 1, 61.5 },
        { "seconds across zero keep the fraction", 0.25, 2, -1, -1.25 },
        { "whole seconds across zero", 1, 2, -2, -1 },
        { "minutes across zero keep the seconds", 30, 1, -1, -90 },
        { "hours across zero from zero", 0, 0, -2, -3600 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value out;
        deputy->getObjectValueIncrementingSegmentWithTag(&out, row.tag, row.increment, Value(clock(row.value)));
        EXPECT_NEAR(secondsOf(out), row.expected, 1e-9);
    }
}

TEST_F(HMSDeputyTest, TypingIntoOneSegment)
{
    auto value = clock(3723.5);
    Value out;
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "09", 2, Value(value), nullptr));
    EXPECT_NEAR(secondsOf(out), 3729.5, 1e-9) << "the seconds keep their fraction";
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "250", 3, Value(value), nullptr));
    EXPECT_NEAR(secondsOf(out), 3729.25, 1e-9);
    EXPECT_NEAR(secondsOf(Value(value)), 3729.25, 1e-9) << "changed in place";
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "5", 1, Value(value), nullptr));
    EXPECT_NEAR(secondsOf(out), 3600 + 300 + 9.25, 1e-9);
    EXPECT_FALSE(deputy->getObjectValueForString(&out, "x", 1, Value(value), nullptr));
}

// Both settings differ from the defaults of 3 places and no rollover, so a copy that fell back to
// defaults would be noticed. The same checks run for both archive formats.
TEST_F(HMSDeputyTest, ArchivesAndCopies)
{
    registerTimecodeFormatterClasses();
    deputy->setSecondsDecimalPlaces(5);
    deputy->setHas24HourRollover(true);
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data
            = keyed ? plat::KeyedArchiver::archivedData(Value(deputy)) : plat::Archiver::archivedData(Value(deputy));
        ASSERT_TRUE(data);
        const Value decoded = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(D::staticClass(), *data)
                                    : plat::Unarchiver::unarchivedObject(*data);
        auto copy = decoded.objectAs<D>();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->secondsDecimalPlaces(), 5);
        EXPECT_TRUE(copy->has24HourRollover());
    }
    // The archive is written by hand because the setter would store 0 for a negative count.
    // Decoding has to apply the same lower limit itself.
    auto archiver = plat::KeyedArchiver::create();
    archiver->encodeInteger(-7, "QHTFSecondsDecimalPlaces");
    auto unarchiver = plat::KeyedUnarchiver::create(*archiver->encodedData());
    ASSERT_TRUE(unarchiver);
    EXPECT_EQ(D::createWithCoder(*unarchiver)->secondsDecimalPlaces(), 0)
        << "a damaged archive cannot ask for negative decimals";
    auto copy = plat::objectCast<D>(deputy->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->secondsDecimalPlaces(), 5);
}

} // namespace
