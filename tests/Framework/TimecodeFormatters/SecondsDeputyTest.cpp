/*
 * Checks the deputy that shows a time as one decimal number of seconds and edits that number in
 * groups of up to three digits. Values go in through secs() and come back through seconds(), so
 * most results are compared as times, with the text checked on its own. FakeFormatter takes the
 * place of the formatter that the deputy asks for the current value and for leave to show a minus
 * sign. Segment tags count powers of a thousand: 0 is the units group, higher tags lie to its
 * left, and negative tags lie right of the decimal separator.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCOneDTimeTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;

// The deputy gets this as a pointer on each call, so a test can change a field between two calls.
// Tests that parse text set current first, because signed text is added to it.
class FakeFormatter : public HCFormatDeputyFormatter {
public:
    Value current;
    bool negatives {};
    Value currentTimecode() const override { return current; }
    bool allowsNegative() const override { return negatives; }
    std::int64_t SMPTEStringInterpretation() const override { return 0; }
};

// A value held in seconds, so decimals stay exact enough to compare.
plat::Ref<HCVideoTimecode> secs(double seconds)
{
    return HCVideoTimecode::createWithTimecodeNumberValue(Value(seconds), HCTimecodeUseSeconds, HCSMPTETimecodeMode_25);
}

double seconds(const Value& value)
{
    auto tc = value.objectAs<HCVideoTimecode>();
    // A value that holds no timecode yields a number no test expects, so the comparison fails and
    // no null reference is followed.
    return tc ? tc->seconds() : -99999;
}

class SecondsDeputyTest : public tctest::TimecodeTest {
protected:
    // Members are built in order of declaration, so the dot is in force before the deputy is
    // created.
    test::ScopedFormatterLocale m_dot { "." };
    plat::Ref<HCOneDTimeTimecodeFormatDeputy> deputy = HCOneDTimeTimecodeFormatDeputy::create();
};

TEST_F(SecondsDeputyTest, TextAndNilSymbol)
{
    FakeFormatter formatter;
    EXPECT_EQ(deputy->secondsDecimalPlaces(), 6);
    EXPECT_EQ(deputy->stringForObjectValue(Value(secs(1234.5)), &formatter), "1234.500000");
    // While negatives are refused the sign is dropped and the magnitude stays: -2.25 reads as
    // 2.250000, not as zero.
    EXPECT_EQ(deputy->stringForObjectValue(Value(secs(-2.25)), &formatter), "2.250000");
    formatter.negatives = true;
    EXPECT_EQ(deputy->stringForObjectValue(Value(secs(-2.25)), &formatter), "-2.250000");
    // The nil symbol has a dash on each side of the separator. With no decimals there is no
    // separator, and a single dash is left.
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014.\u2014");
    deputy->setSecondsDecimalPlaces(0);
    // With no decimals 2.5 becomes 3, so a half is rounded away from zero, neither cut off nor
    // taken to the even digit.
    EXPECT_EQ(deputy->stringForObjectValue(Value(secs(2.5)), &formatter), "3");
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014");
    deputy->setSecondsDecimalPlaces(-4);
    EXPECT_EQ(deputy->secondsDecimalPlaces(), 0) << "a negative count is stored as 0";
    // A plain number is no timecode, and the answer is empty text.
    EXPECT_EQ(deputy->stringForObjectValue(Value(7), &formatter), "");
}

TEST_F(SecondsDeputyTest, SegmentsOfSixDecimals)
{
    const Value value(secs(1234.5));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 4);
    // The text is "1234.500000": "1" at 0, "234" at 1, the separator at 4, "500" at 5 and "000" at
    // 8. Indexes run from left to right while tags fall, so index 0 has tag 1 here and would have
    // another tag for a shorter number.
    const std::int64_t tags[] = { 1, 0, -1, -2 };
    const plat::Range ranges[] = { { 0, 1 }, { 1, 3 }, { 5, 3 }, { 8, 3 } };
    for (std::int64_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(deputy->segmentTagForIndex(i, value), tags[i]);
        EXPECT_EQ(deputy->segmentIndexForTag(tags[i], value), i);
        EXPECT_EQ(deputy->substringRangeForSegmentWithTag(tags[i], value), ranges[i]);
    }
    EXPECT_EQ(deputy->segmentFieldWidthForTag(3, value), 0);
    // The minus sign belongs to the leading group, so "-1" is two wide.
    EXPECT_EQ(deputy->segmentFieldWidthForTag(1, Value(secs(-1234.5))), 2);
    bool left = true, right = false;
    deputy->segmentWithTag(1, &left, &right, value);
    EXPECT_TRUE(right);
    // The call before left right at true, so the false found now must have been written by this
    // call.
    deputy->segmentWithTag(0, &left, &right, value);
    EXPECT_FALSE(right);
    EXPECT_FALSE(left);

    Value out;
    // A step is worth one unit of its group: 1000 for tag 1, and 0.000001 for tag -2 with six
    // decimals.
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 1, 1, value);
    EXPECT_DOUBLE_EQ(seconds(out), 2234.5) << "a thousand seconds";
    deputy->getObjectValueIncrementingSegmentWithTag(&out, -2, 1, value);
    EXPECT_NEAR(seconds(out), 1234.500001, 1e-9);
    // The leading group may carry a sign and takes the formatter without a minimum. The groups
    // after it take one that holds exactly three digits and starts at 0.
    EXPECT_EQ(deputy->formatterForSegmentTag(1, value), sharedDeputyLeadingIntegerNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(-2, value), sharedDeputyFollowingThreeDigitNumberFormatter());
}

TEST_F(SecondsDeputyTest, AShortLastGroup)
{
    // Four decimals make 1.5 read "1.5000", in the groups "1", "500" and "0". The last group has
    // one digit, at index 5, so its step is 0.0001 and its formatter is the one for a single
    // digit.
    deputy->setSecondsDecimalPlaces(4);
    const Value value(secs(1.5));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 3);
    EXPECT_EQ(deputy->segmentFieldWidthForTag(-2, value), 1);
    EXPECT_DOUBLE_EQ(deputy->privateScaleFactorForSegmentTag(-2, value), 0.0001);
    EXPECT_DOUBLE_EQ(deputy->privateScaleOfSegmentWithTag(-2, value), 10);
    EXPECT_EQ(deputy->formatterForSegmentTag(-2, value), sharedDeputyOneDigitNumberFormatter());
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(-2, value), (plat::Range { 5, 1 }));
    Value out;
    deputy->getObjectValueIncrementingSegmentWithTag(&out, -2, 3, value);
    EXPECT_NEAR(seconds(out), 1.5003, 1e-9);
    // Five decimals leave 5 - 3 = 2 digits for the last group, and the formatter changes with that
    // width.
    deputy->setSecondsDecimalPlaces(5);
    EXPECT_EQ(deputy->formatterForSegmentTag(-2, value), sharedDeputyFollowingTwoDigitNumberFormatter());
}

TEST_F(SecondsDeputyTest, SteppingAcrossZeroKeepsTheLowerDigits)
{
    Value out;
    // Plain addition would give -0.75 here and 1.75 below. The step moves the units and the sign,
    // and the .25 below them is kept.
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 0, -2, Value(secs(1.25)));
    EXPECT_DOUBLE_EQ(seconds(out), -1.25);
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 0, 3, Value(secs(-1.25)));
    EXPECT_DOUBLE_EQ(seconds(out), 1.25);
    // No digits lie below the lowest group, so plain addition holds: 0.000001 less two steps is
    // -0.000001.
    deputy->getObjectValueIncrementingSegmentWithTag(&out, -2, -2, Value(secs(0.000001)));
    EXPECT_NEAR(seconds(out), -0.000001, 1e-12) << "the lowest group just steps";
}

TEST_F(SecondsDeputyTest, TextCompletesTheCurrentValue)
{
    struct Row {
        const char* text;
        double current;
        bool ok;
        double expected;
        const char* error;
    };
    // Text without a sign replaces the current value, and a sign makes the number an offset: 10
    // and "-12" give -2. The deputy returns that -2 although this formatter refuses negatives.
    // Empty text and a lone sign keep the current value, and words after the number are ignored.
    static constexpr Row rows[] = {
        { "2.5", -10, true, 2.5, "" },
        { "+1.5", 10, true, 11.5, "" },
        { "-12", 10, true, -2, "" },
        { "+-1", 10, true, 9, "" },
        { "", 10, true, 10, "" },
        { "-", 10, true, 10, "" },
        { "4 seconds", 10, true, 4, "" },
        { "x", 10, false, 0, "Illegal characters." },
        { "--1", 10, false, 0, "Excess + or -'s" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        FakeFormatter formatter;
        formatter.current = Value(secs(row.current));
        // Text is no timecode, so a call that reports success without writing out would fail the
        // comparison below.
        Value out("untouched");
        std::string error;
        EXPECT_EQ(deputy->getObjectValue(&out, row.text, &formatter, &error), row.ok);
        EXPECT_EQ(error, row.error);
        if (row.ok) {
            EXPECT_DOUBLE_EQ(seconds(out), row.expected);
        }
    }
}

// This is a plain TEST because the fixture would put the dot in force before the body runs. The
// comma has to be set before the deputy is created.
TEST(SecondsDeputyLocale, CommaSeparator)
{
    test::ScopedFormatterLocale comma(",");
    auto deputy = HCOneDTimeTimecodeFormatDeputy::create();
    FakeFormatter formatter;
    formatter.current = Value(secs(0));
    Value out;
    ASSERT_TRUE(deputy->getObjectValue(&out, "1,5", &formatter, nullptr));
    EXPECT_DOUBLE_EQ(seconds(out), 1.5);
    ASSERT_TRUE(deputy->getObjectValue(&out, "1.5", &formatter, nullptr));
    EXPECT_DOUBLE_EQ(seconds(out), 1.0) << "a dot ends the number";
    EXPECT_EQ(deputy->stringForObjectValue(Value(secs(1.5)), &formatter), "1,500000");
    EXPECT_TRUE(deputy->legalCharacterSet()->contains(U','));
    EXPECT_FALSE(deputy->legalCharacterSet()->contains(U'.'));
}

TEST_F(SecondsDeputyTest, TypingIntoAGroup)
{
    struct Row {
        const char* name;
        double value;
        std::int64_t tag;
        const char* text;
        double expected;
    };
    // The typed number replaces the whole group and leaves the others: 234 becomes 7 in 1234.5,
    // giving 1007.5. Decimals are read as a count of thousandths, so "25" means .025 and not .25.
    // A negative value keeps its sign.
    static constexpr Row rows[] = {
        { "units group", 1234.5, 0, "7", 1007.5 },
        { "units group of a negative value", -1234.5, 0, "7", -1007.5 },
        { "thousands", 1234.5, 1, "3", 3234.5 },
        { "first decimals", 1234.5, -1, "25", 1234.025 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value value(secs(row.value));
        Value out;
        ASSERT_TRUE(deputy->getObjectValueForString(&out, row.text, row.tag, value, nullptr));
        EXPECT_NEAR(seconds(out), row.expected, 1e-9);
        // The timecode inside value is edited as well, so a caller that still needs the old time
        // has to copy it first.
        EXPECT_NEAR(seconds(value), row.expected, 1e-9) << "changed in place";
    }
    Value out("untouched");
    std::string error;
    EXPECT_FALSE(deputy->getObjectValueForString(&out, "x", 0, Value(secs(1)), &error));
    // One second shows only the tags 0, -1 and -2.
    EXPECT_FALSE(deputy->getObjectValueForString(&out, "1", 5, Value(secs(1)), &error)) << "a tag not shown";
}

TEST_F(SecondsDeputyTest, ArchivesCopiesAndStoresNegativeCountsAsZero)
{
    // Registration comes before the round trips, which must give back an object of the deputy's
    // own class.
    registerTimecodeFormatterClasses();
    deputy->setSecondsDecimalPlaces(3);
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data
            = keyed ? plat::KeyedArchiver::archivedData(Value(deputy)) : plat::Archiver::archivedData(Value(deputy));
        ASSERT_TRUE(data);
        const Value decoded = keyed
            ? plat::KeyedUnarchiver::unarchivedObjectOfClass(HCOneDTimeTimecodeFormatDeputy::staticClass(), *data)
            : plat::Unarchiver::unarchivedObject(*data);
        auto copy = decoded.objectAs<HCOneDTimeTimecodeFormatDeputy>();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->secondsDecimalPlaces(), 3);
    }
    auto archiver = plat::KeyedArchiver::create();
    // Writing the key by hand goes round the setter, so this shows that decoding turns a negative
    // count into 0 by itself.
    archiver->encodeInteger(-5, "QTTFSecondsDecimalPlaces");
    auto unarchiver = plat::KeyedUnarchiver::create(*archiver->encodedData());
    ASSERT_TRUE(unarchiver);
    EXPECT_EQ(HCOneDTimeTimecodeFormatDeputy::createWithCoder(*unarchiver)->secondsDecimalPlaces(), 0);
    auto copy = plat::objectCast<HCOneDTimeTimecodeFormatDeputy>(deputy->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->secondsDecimalPlaces(), 3);
}

} // namespace
