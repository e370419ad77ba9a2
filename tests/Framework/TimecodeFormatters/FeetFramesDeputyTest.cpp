/*
 * Checks how the feet-and-frames deputy turns film values into text, splits that text into
 * segments, and reads typed or stepped input back. Values are built with `film` and results are
 * read with `fields`, which takes them from the timecode itself, so neither leans on the deputy.
 * `parse` puts a current value into the fake formatter and hands text to the deputy. Settings stay
 * on the deputy for the rest of a test, so the order of the statements matters.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCFFTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Format.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using plat::Value;
using D = HCFFTimecodeFormatDeputy;

class FakeFormatter : public HCFormatDeputyFormatter {
public:
    Value current;
    bool negatives {};
    // Clones a held object, so that edits made to the result cannot reach `current`; a value that
    // holds no object is passed on as it is.
    Value currentTimecode() const override { return current.object() ? Value(current.object()->clone()) : current; }
    bool allowsNegative() const override { return negatives; }
    std::int64_t SMPTEStringInterpretation() const override { return 0; }
};

plat::Ref<HCExtendedTimecode> film(
    std::int64_t feet, std::int64_t frames, std::int64_t quarters = 0, bool negative = false)
{
    auto tc = HCExtendedTimecode::create();
    tc->setFFFeet(feet);
    tc->setFFFrames(frames);
    tc->setFFQuarterFrames(quarters);
    tc->setIsNegative(negative);
    return tc;
}

// Writes the fields without padding and independently of the deputy's settings: 12 feet 5 frames
// gives "12+5/0". The sign is a separate flag, so "-0+1/2" is possible.
std::string fields(const Value& value)
{
    auto tc = value.objectAs<HCExtendedTimecode>();
    if (!tc)
        return "(none)";
    std::int64_t feet, frames, quarters;
    tc->getFFFeet(&feet, &frames, &quarters);
    return plat::format("%s%ld+%ld/%ld", tc->isNegative() ? "-" : "", feet, frames, quarters);
}

class FeetFramesDeputyTest : public tctest::TimecodeTest {
protected:
    // Must stay ahead of `deputy`: members are built in order and destroyed in reverse, so the
    // locale is set before the deputy exists and restored after it is gone.
    test::ScopedFormatterLocale m_dot { "." };
    plat::Ref<D> deputy = D::create();
    FakeFormatter formatter;

    std::string parse(std::string_view text, const plat::Ref<HCExtendedTimecode>& current)
    {
        formatter.current = Value(current);
        Value out;
        std::string error;
        if (!deputy->getObjectValue(&out, text, &formatter, &error))
            return "error: " + error;
        return fields(out);
    }
};

TEST_F(FeetFramesDeputyTest, TextAndNilSymbol)
{
    EXPECT_EQ(deputy->separator(), 1);
    EXPECT_EQ(deputy->stringForObjectValue(Value(film(0, 0)), &formatter), "0000+00");
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014+\u2014");
    EXPECT_EQ(deputy->stringForObjectValue(Value(film(12, 5)), &formatter), "0012+05");
    // Four digits are a minimum width for the feet, not a limit.
    EXPECT_EQ(deputy->stringForObjectValue(Value(film(12345, 0)), &formatter), "12345+00");
    deputy->setDisplaysQuarterFrames(true);
    EXPECT_EQ(deputy->stringForObjectValue(Value(film(12, 5, 2)), &formatter), "0012+05/2");
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014+\u2014/\u2014");
    deputy->setDisplaysQuarterFrames(false);
    deputy->setSeparator(0);
    // Separator 0 pads the frames with a space, giving ". 7", where separator 2 pads with a zero,
    // giving ".07".
    EXPECT_EQ(deputy->stringForObjectValue(Value(film(12, 7)), &formatter), "0012. 7");
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014.\u2014");
    deputy->setSeparator(2);
    EXPECT_EQ(deputy->stringForObjectValue(Value(film(12, 7)), &formatter), "0012.07");
    formatter.negatives = true;
    EXPECT_EQ(deputy->stringForObjectValue(Value(film(1, 2, 0, true)), &formatter), "-0001.02");
    EXPECT_EQ(deputy->stringForObjectValue(Value(3), &formatter), "");
}

TEST_F(FeetFramesDeputyTest, SegmentLayout)
{
    const Value value(film(12345, 6));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 2);
    // Feet take at least four places, and a minus sign takes one more: 12345 gives 5, -12345 gives
    // 6 and 3 gives 4.
    EXPECT_EQ(deputy->segmentFieldWidthForTag(0, value), 5);
    EXPECT_EQ(deputy->segmentFieldWidthForTag(0, Value(film(12345, 6, 0, true))), 6);
    EXPECT_EQ(deputy->segmentFieldWidthForTag(0, Value(film(3, 0))), 4);
    // The text is "12345+06": five digits and the separator put the frames at offset 6. An unknown
    // tag gets the empty range.
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(1, value), (plat::Range { 6, 2 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(7, value), (plat::Range { 0, 0 }));
    // Tag 2, the quarter frames, has no index until they are displayed.
    EXPECT_EQ(deputy->segmentIndexForTag(2, value), -1);
    EXPECT_EQ(deputy->segmentIndexForTag(3, value), -1);
    EXPECT_EQ(deputy->defaultSelectedSegmentTagInObjectValue(value), 1);
    deputy->setDisplaysQuarterFrames(true);
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 3);
    EXPECT_EQ(deputy->segmentIndexForTag(2, value), 2);
    // The frames start at 6 and take two digits, and the slash takes one place, so the quarter
    // frames start at 9.
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(2, value), (plat::Range { 9, 1 }));
    bool left = false, right = false;
    deputy->segmentWithTag(1, &left, &right, value);
    EXPECT_TRUE(left && right);
    deputy->segmentWithTag(0, &left, &right, value);
    EXPECT_FALSE(left);
    EXPECT_TRUE(right);
    left = right = true;
    deputy->segmentWithTag(5, &left, &right, value);
    EXPECT_TRUE(left && right) << "unwritten for other tags";
    EXPECT_EQ(deputy->formatterForSegmentTag(0, value), sharedDeputyLeadingIntegerNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(1, value), sharedDeputyFollowingTwoDigitNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(2, value), sharedDeputyOneDigitNumberFormatter());
    EXPECT_FALSE(deputy->formatterForSegmentTag(3, value));
    EXPECT_TRUE(deputy->legalCharacterSet()->contains(U'/'));
    EXPECT_FALSE(deputy->legalCharacterSet()->contains(U':'));
}

TEST_F(FeetFramesDeputyTest, DigitRuns)
{
    struct Row {
        const char* name;
        const char* digits;
        std::optional<std::int64_t> quarters;
        std::vector<std::int64_t> fields;
    };
    // Without a separator the last two digits are the frames and the digits before them the feet,
    // so "123" is 1 and 23. Quarter frames do not come from the digits; when passed in they are
    // added as the last field.
    const Row rows[] = {
        { "frames only", "5", std::nullopt, { 5 } },
        { "feet and frames", "123", std::nullopt, { 1, 23 } },
        { "four digits", "1205", std::nullopt, { 12, 5 } },
        { "with quarter frames", "1205", 2, { 12, 5, 2 } },
        { "frames and quarter frames", "5", 3, { 5, 3 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::array<std::int64_t, 3> fields {};
        std::int64_t count = 0;
        ASSERT_TRUE(deputy->privateScanFFNumberString(row.digits, fields, 3, &count, row.quarters));
        EXPECT_EQ(std::vector<std::int64_t>(fields.begin(), fields.begin() + count), row.fields);
    }
    std::array<std::int64_t, 3> fields {};
    EXPECT_FALSE(deputy->privateScanFFNumberString("+", fields, 3, nullptr, std::nullopt));
    EXPECT_FALSE(deputy->privateScanFFNumberString("1", fields, 4, nullptr, std::nullopt));
    EXPECT_TRUE(failed("-[HCFFTimecodeFormatDeputy privateScanFFNumberString:intoFieldArray:length:indexAtEnd:] "
                       "unexpected value for fieldLen"));
    deputy->setDisplaysQuarterFrames(true);
    // With quarter frames shown, two separators are expected; "12+5" has one, so a dot is added at
    // the end.
    EXPECT_EQ(deputy->privateNumberStringWithNormalizedSeparatorCount("12+5"), "12+5.");
    EXPECT_EQ(deputy->privateNumberStringWithNormalizedSeparatorCount("12+5/1"), "12+5/1");
}

TEST_F(FeetFramesDeputyTest, TextCompletesTheCurrentValue)
{
    EXPECT_EQ(parse("12+5", film(3, 4)), "12+5/0");
    EXPECT_EQ(parse("1205", film(3, 4)), "12+5/0");
    // A lone number replaces the frames only, so the 3 feet stay.
    EXPECT_EQ(parse("7", film(3, 4)), "3+7/0");
    EXPECT_EQ(parse("+3", film(3, 4)), "3+7/0");
    EXPECT_EQ(parse("-1+00", film(3, 4)), "2+4/0");
    // Empty text gives back the current fields, but without their minus sign.
    EXPECT_EQ(parse("", film(3, 4, 0, true)), "3+4/0");
    EXPECT_EQ(parse("x", film(3, 4)), "error: Illegal characters.");
    EXPECT_EQ(parse("--1", film(3, 4)), "error: Illegal characters.");

    deputy->setDisplaysQuarterFrames(true);
    // Digits without a separator keep the current 2 quarter frames, while "12+5" with its
    // separator sets the ones it leaves out to 0.
    EXPECT_EQ(parse("1205", film(3, 4, 2)), "12+5/2") << "the current quarter frames";
    EXPECT_EQ(parse("12+5", film(3, 4, 2)), "12+5/0");
    EXPECT_EQ(parse("12+5/3", film(3, 4, 2)), "12+5/3");
    EXPECT_EQ(parse("+1", film(3, 4, 2)), "3+5/2") << "a sign takes quarter frame 0";
}

TEST_F(FeetFramesDeputyTest, SteppingAndTyping)
{
    Value out;
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 0, -1, Value(film(0, 0)));
    EXPECT_EQ(fields(out), "-1+0/0");
    // Only the feet cross zero. Plain arithmetic would give 5 - 16 = -11 frames, but the 5 stays
    // as it was shown.
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 0, -1, Value(film(0, 5)));
    EXPECT_EQ(fields(out), "-1+5/0") << "the frames keep their digits";
    // 2 feet 14 frames are 2 * 16 + 14 = 46 frames; 3 more make 49, which is 3 * 16 + 1.
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 1, 3, Value(film(2, 14)));
    EXPECT_EQ(fields(out), "3+1/0") << "16 frames to the foot";
    deputy->setDisplaysQuarterFrames(true);
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 1, -1, Value(film(0, 0, 2)));
    EXPECT_EQ(fields(out), "-0+1/2");

    auto value = film(3, 4);
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "09", 1, Value(value), nullptr));
    EXPECT_EQ(fields(out), "3+9/0");
    EXPECT_EQ(fields(Value(value)), "3+9/0") << "changed in place";
    // The 9 frames are left from the typing above, which changed `value` itself.
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "-12", 0, Value(value), nullptr));
    EXPECT_EQ(fields(out), "-12+9/0");
    EXPECT_FALSE(deputy->getObjectValueForString(&out, "1", 4, Value(value), nullptr)) << "no formatter, no value";
}

TEST_F(FeetFramesDeputyTest, ArchivesAndCopies)
{
    registerTimecodeFormatterClasses();
    // Both settings differ from a new deputy's, separator 1 and no quarter frames, so a round trip
    // that dropped them would fail.
    deputy->setSeparator(0);
    deputy->setDisplaysQuarterFrames(true);
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data
            = keyed ? plat::KeyedArchiver::archivedData(Value(deputy)) : plat::Archiver::archivedData(Value(deputy));
        ASSERT_TRUE(data);
        const Value decoded = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(D::staticClass(), *data)
                                    : plat::Unarchiver::unarchivedObject(*data);
        auto copy = decoded.objectAs<D>();
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->separator(), 0);
        EXPECT_TRUE(copy->displaysQuarterFrames());
    }
    auto copy = plat::objectCast<D>(deputy->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->separator(), 0);
}

} // namespace
