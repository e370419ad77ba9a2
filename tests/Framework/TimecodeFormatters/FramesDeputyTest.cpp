/*
 * Tests the deputies that show a timecode as one plain number, a count of video frames or audio
 * samples. The digits are edited in groups of three: 1234567 is cut into 1, 234 and 567, with tags
 * counted from the right and indexes from the left. `frames` builds a value and `shown` reads its
 * count and sign from the timecode, apart from the deputy. Stepping returns a changed copy and
 * leaves its input alone, whereas typing changes the input as well.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCOneDAudioTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCOneDVideoTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecode.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;

// The formatter side a deputy reads: a current value and the negative policy.
class FakeFormatter : public HCFormatDeputyFormatter {
public:
    Value current;
    bool negatives {};
    // Hands out the stored value itself, not a clone; each parsing row below starts with a
    // formatter and a value of its own.
    Value currentTimecode() const override { return current; }
    bool allowsNegative() const override { return negatives; }
    std::int64_t SMPTEStringInterpretation() const override { return 0; }
};

// The count is unsigned, and the sign is a separate flag on the timecode.
plat::Ref<HCVideoTimecode> frames(std::uint64_t count, bool negative = false)
{
    auto tc = tctest::atFrame(HCSMPTETimecodeMode_25, count);
    tc->setIsNegative(negative);
    return tc;
}

std::string shown(const Value& value)
{
    auto tc = value.objectAs<HCVideoTimecode>();
    if (!tc)
        return "(none)";
    return (tc->isNegative() ? "-" : "") + std::to_string(tc->videoFrames());
}

class FramesDeputyTest : public tctest::TimecodeTest {
protected:
    // Declared first, so the locale is in place before the deputy is built and is restored after
    // it is gone.
    test::ScopedFormatterLocale m_dot { "." };
    plat::Ref<HCOneDVideoTimecodeFormatDeputy> deputy = HCOneDVideoTimecodeFormatDeputy::create();
};

TEST_F(FramesDeputyTest, TextOfAValue)
{
    FakeFormatter formatter;
    EXPECT_EQ(deputy->stringForObjectValue(Value(frames(1234567)), &formatter), "1234567");
    EXPECT_EQ(deputy->stringForObjectValue(Value(frames(12, true)), &formatter), "12") << "negatives refused: no sign";
    formatter.negatives = true;
    EXPECT_EQ(deputy->stringForObjectValue(Value(frames(12, true)), &formatter), "-12");
    // A value that is not a timecode gives empty text.
    EXPECT_EQ(deputy->stringForObjectValue(Value(3), &formatter), "");
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014");
    EXPECT_EQ(deputy->requiredProtocol(), HCTimecodeValueProtocol::OneDimensionalVideo);
    ASSERT_TRUE(deputy->legalCharacterSet());
    EXPECT_TRUE(deputy->legalCharacterSet()->contains(U'7'));
    EXPECT_FALSE(deputy->legalCharacterSet()->contains(U':'));
}

TEST_F(FramesDeputyTest, TextCompletesTheCurrentValue)
{
    struct Row {
        const char* text;
        std::uint64_t current;
        bool currentNegative;
        bool ok;
        const char* expected;
        const char* error;
    };
    // Unsigned digits replace the current value, sign included. A signed number is added to it, so
    // -150 on 100 gives -50, though this formatter refuses negatives in text. A sign or white
    // space alone, like empty text, gives the current value back.
    static constexpr Row rows[] = {
        { "250", 100, true, true, "250", "" },
        { "+50", 100, false, true, "150", "" },
        { "-150", 100, false, true, "-50", "" },
        { "  42 and the rest", 100, false, true, "42", "" },
        { "", 100, true, true, "-100", "" },
        { "+", 100, false, true, "100", "" },
        { "   ", 100, false, true, "100", "" },
        { "x1", 100, false, false, "", "Illegal characters." },
        { "--1", 100, false, false, "", "Excess + or -'s" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        FakeFormatter formatter;
        formatter.current = Value(frames(row.current, row.currentNegative));
        Value out("untouched");
        std::string error;
        EXPECT_EQ(deputy->getObjectValue(&out, row.text, &formatter, &error), row.ok);
        EXPECT_EQ(error, row.error);
        if (row.ok)
            EXPECT_EQ(shown(out), row.expected);
        else
            EXPECT_EQ(out, Value("untouched"));
    }
    // This formatter has no current value, and without one even an unsigned number is refused.
    FakeFormatter none;
    Value out("untouched");
    EXPECT_FALSE(deputy->getObjectValue(&out, "5", &none, nullptr));
}

TEST_F(FramesDeputyTest, SegmentsAreGroupsOfThreeDigits)
{
    const Value value(frames(1234567));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 3);
    // With three groups, index and tag add up to 2: tag 0, the units group, is the last one in the
    // text.
    EXPECT_EQ(deputy->segmentTagForIndex(0, value), 2);
    EXPECT_EQ(deputy->segmentTagForIndex(2, value), 0);
    EXPECT_EQ(deputy->segmentIndexForTag(2, value), 0);
    EXPECT_EQ(deputy->segmentIndexForTag(0, value), 2);
    EXPECT_EQ(deputy->segmentIndexForTag(3, value), -1);
    EXPECT_EQ(deputy->segmentIndexForTag(-1, value), -1);
    // Seven digits leave 7 - 2 * 3 = 1 for the leftmost group, so the others begin at offsets 1
    // and 4.
    EXPECT_EQ(deputy->segmentFieldWidthForTag(2, value), 1);
    EXPECT_EQ(deputy->segmentFieldWidthForTag(1, value), 3);
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(2, value), (plat::Range { 0, 1 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(1, value), (plat::Range { 1, 3 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(0, value), (plat::Range { 4, 3 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(5, value), (plat::Range { 0, 0 }));
    EXPECT_EQ(deputy->defaultSelectedSegmentTagInObjectValue(value), 0);

    const Value negative(frames(123456, true));
    EXPECT_EQ(deputy->segmentFieldWidthForTag(1, negative), 4) << "the sign widens the leftmost group";
    // The text is "-123456": the sign and three digits push the units group to offset 4.
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(0, negative), (plat::Range { 4, 3 }));
    // Zero still has one group.
    EXPECT_EQ(deputy->segmentCountInObjectValue(Value(frames(0))), 1);

    // Each flag starts as the opposite of what is expected, so a flag left unwritten would fail.
    bool left = true, right = false;
    deputy->segmentWithTag(1, &left, &right, value);
    EXPECT_FALSE(left);
    EXPECT_TRUE(right);
    deputy->segmentWithTag(0, &left, &right, value);
    EXPECT_FALSE(right);

    EXPECT_EQ(deputy->formatterForSegmentTag(2, value), sharedDeputyLeadingIntegerNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(1, value), sharedDeputyFollowingThreeDigitNumberFormatter());
}

TEST_F(FramesDeputyTest, SteppingAGroup)
{
    struct Row {
        const char* name;
        std::uint64_t count;
        bool negative;
        std::int64_t tag;
        std::int64_t increment;
        const char* expected;
    };
    // A step adds to the chosen group: at tag 1, -2 takes off 2000. When the sign changes, the
    // lower digits are kept: for 500 the group goes from 0 to -1 with 500 still behind it, giving
    // -1500 where arithmetic gives -500. Going back, -1500 stepped by 2 gives 1500 in the same
    // way.
    static constexpr Row rows[] = {
        { "units", 1234567, false, 0, 5, "1234572" },
        { "thousands", 1234567, false, 1, -2, "1232567" },
        { "across zero keeps the lower digits", 500, false, 1, -1, "-1500" },
        { "across zero from a whole group", 2000, false, 1, -3, "-1000" },
        { "back across zero", 1500, true, 1, 2, "1500" },
        { "a tag beyond the count", 5, false, 7, 1, "5" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value value(frames(row.count, row.negative));
        Value out;
        deputy->getObjectValueIncrementingSegmentWithTag(&out, row.tag, row.increment, value);
        EXPECT_EQ(shown(out), row.expected);
        EXPECT_EQ(shown(value), (row.negative ? "-" : "") + std::to_string(row.count)) << "the value is left alone";
    }
}

TEST_F(FramesDeputyTest, TypingIntoAGroup)
{
    struct Row {
        const char* name;
        std::int64_t tag;
        const char* text;
        bool ok;
        const char* expected;
    };
    // Typed digits fill the whole group, so "9" over 234 becomes 009 and the number 1009567. The
    // leftmost group has no fixed width and may take a sign, which a following group may not. A
    // refused text leaves the value as it was.
    static constexpr Row rows[] = {
        { "middle group", 1, "9", true, "1009567" },
        { "units", 0, "12", true, "1234012" },
        { "leftmost takes any number", 2, "42", true, "42234567" },
        { "a minus sign makes the value negative", 2, "-3", true, "-3234567" },
        { "not a number", 1, "x", false, "1234567" },
        { "a following group takes no sign", 0, "-1", false, "1234567" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value value(frames(1234567));
        Value out("untouched");
        EXPECT_EQ(deputy->getObjectValueForString(&out, row.text, row.tag, value, nullptr), row.ok);
        EXPECT_EQ(shown(value), row.expected) << "changed in place";
        if (row.ok) {
            EXPECT_EQ(shown(out), row.expected);
            EXPECT_NE(out.object().get(), value.object().get());
        }
    }
}

TEST_F(FramesDeputyTest, AudioDeputyCountsSamples)
{
    auto audio = HCOneDAudioTimecodeFormatDeputy::create();
    auto tc = HCTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25, 48000);
    tc->setAudioFrames(96000);
    const Value value(tc);
    FakeFormatter formatter;
    EXPECT_EQ(audio->stringForObjectValue(value, &formatter), "96000");
    // 96000 splits into 96 and 000, so the step at tag 1 below adds 1000 samples.
    EXPECT_EQ(audio->segmentCountInObjectValue(value), 2);
    Value out;
    audio->getObjectValueIncrementingSegmentWithTag(&out, 1, 1, value);
    EXPECT_EQ(out.objectAs<HCTimecode>()->audioFrames(), 97000u);
    EXPECT_TRUE(audio->stringForObjectValue(Value(frames(5)), &formatter).empty()) << "a video timecode has no samples";
}

TEST_F(FramesDeputyTest, TheAbstractBaseReachesNoCount)
{
    // The using declaration opens framesFromObject to the test. Nothing is overridden, so reading
    // gives 0, and both reading and writing record a failure.
    struct Bare : HCOneDFramesTimecodeFormatDeputy {
        using HCOneDFramesTimecodeFormatDeputy::framesFromObject;
    };
    auto bare = plat::makeObject<Bare>();
    EXPECT_EQ(bare->framesFromObject(Value(frames(5))), 0u);
    bare->setFrames(3, Value(frames(5)));
    EXPECT_TRUE(failed("+[HCOneDFramesTimecodeFormatDeputy framesInvocation] must be implemented by subclass."));
    EXPECT_TRUE(failed("+[HCOneDFramesTimecodeFormatDeputy setFramesInvocation] must be implemented by subclass."));
}

TEST_F(FramesDeputyTest, ArchivesAndCopies)
{
    registerTimecodeFormatterClasses();
    // Only the class of the decoded object is checked, in both archive formats.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data
            = keyed ? plat::KeyedArchiver::archivedData(Value(deputy)) : plat::Archiver::archivedData(Value(deputy));
        ASSERT_TRUE(data);
        const Value decoded = keyed
            ? plat::KeyedUnarchiver::unarchivedObjectOfClass(HCOneDVideoTimecodeFormatDeputy::staticClass(), *data)
            : plat::Unarchiver::unarchivedObject(*data);
        EXPECT_TRUE(decoded.objectAs<HCOneDVideoTimecodeFormatDeputy>());
    }
    EXPECT_TRUE(plat::objectCast<HCOneDVideoTimecodeFormatDeputy>(deputy->clone()));
    // The archived name differs from the C++ class name, so renaming the class must leave it
    // alone, or it would no longer match archives that hold it.
    EXPECT_EQ(HCOneDAudioTimecodeFormatDeputy::staticClass().archivedName(), "NSQorOneDAudioTimecodeFormatDeputy");
}

} // namespace
