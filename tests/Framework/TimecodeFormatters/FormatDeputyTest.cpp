/*
 * Tests the base class of the deputies. Trimming signs and checking partial text are tried on a
 * plain HCFormatDeputy, whose abstract operations are shown to log and answer neutrally. Sign
 * handling in typed fields, zeroing and walking to a bound need a subclass, so FieldsDeputy
 * supplies stepping and typing, and the base methods run on top of those overrides. `at` builds
 * the 25 frames per second timecodes they work on and `text` reads them back.
 */
#include "Framework/Timecode/HCFormatDeputy.h"
#include "Framework/Timecode/HCVideoTimecode.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Class.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;

// Hours, minutes, seconds and frames as tags and indexes 0 to 3; steps the seconds (tag 2) or
// the frames (tag 3) of an SMPTE value. `stuck` makes stepping stop moving, as a saturated
// segment does.
class FieldsDeputy : public HCFormatDeputy {
    PLAT_OBJECT(FieldsDeputy, HCFormatDeputy)
public:
    static plat::Ref<FieldsDeputy> create() { return plat::makeObject<FieldsDeputy>(); }
    bool stuck {};

    std::int64_t segmentIndexForTag(std::int64_t tag, const Value&) const override { return tag; }
    // Works on a clone, so the input value is left as it was. `value` must hold an
    // HCVideoTimecode, because neither the object nor the result of the cast is checked. A tag
    // other than 2 or 3 gives an unchanged copy.
    void getObjectValueIncrementingSegmentWithTag(
        Value* out, std::int64_t tag, std::int64_t increment, const Value& value) const override
    {
        auto tc = plat::objectCast<HCVideoTimecode>(value.object()->clone());
        // The direction is carried by choosing add or subtract, so the amount itself is made
        // positive: -3 becomes subtracting 3.
        const std::int64_t amount = stuck ? 0 : (increment < 0 ? -increment : increment);
        const std::int64_t seconds = tag == 2 ? amount : 0, frames = tag == 3 ? amount : 0;
        if (increment < 0)
            tc->subtractSMPTEHours(0, 0, seconds, frames, 0, 0);
        else
            tc->addSMPTEHours(0, 0, seconds, frames, 0, 0);
        *out = Value(tc);
    }
    // Writes the field as typed, without the sign handling of massagedFieldValue, and reports
    // success whatever the text or tag.
    bool getObjectValueForString(
        Value* out, std::string_view text, std::int64_t tag, const Value& value, std::string*) override
    {
        auto tc = plat::objectCast<HCVideoTimecode>(value.object()->clone());
        const std::int64_t field = plat::integerValueOfString(text);
        if (tag == 2)
            tc->setSMPTESeconds(field);
        else if (tag == 3)
            tc->setSMPTEFrames(field);
        *out = Value(tc);
        return true;
    }
    HCTimecodeValueProtocol requiredProtocol() const override { return HCTimecodeValueProtocol::SMPTE; }

protected:
    FieldsDeputy() = default;
};

PLAT_DEFINE_CLASS(FieldsDeputy)

constexpr HCSMPTETimecodeMode Mode25 = HCSMPTETimecodeMode_25;

// Counts 25 frames to the second whatever the mode, so at(5, 10) is frame 135. The total must not
// be negative, as it is cast to unsigned.
plat::Ref<HCVideoTimecode> at(std::int64_t seconds, std::int64_t frames = 0, HCSMPTETimecodeMode mode = Mode25)
{
    return tctest::atFrame(mode, static_cast<std::uint64_t>(seconds * 25 + frames));
}

std::string text(const Value& value)
{
    auto tc = value.objectAs<HCVideoTimecode>();
    return tc ? tctest::smpte(*tc) : "(none)";
}

class FormatDeputyTest : public tctest::TimecodeTest { };

TEST_F(FormatDeputyTest, TrimsOneLeadingSign)
{
    auto deputy = HCFormatDeputy::create();
    struct Row {
        const char* text;
        bool ok;
        std::int64_t sign;
        const char* trimmed;
        const char* error;
    };
    // White space before the sign is dropped, but white space after it is kept, so "- 5" leaves "
    // 5". Only one sign is taken: "+-1" leaves "-1" for the caller, while the same sign twice is
    // an error.
    static constexpr Row rows[] = {
        { "12", true, 0, "12", "" },
        { "+12", true, 1, "12", "" },
        { "  -5", true, -1, "5", "" },
        { "+", true, 1, "", "" },
        { "-", true, -1, "", "" },
        { "- 5", true, -1, " 5", "" },
        { "+-1", true, 1, "-1", "" },
        { "--5", false, 7, "kept", "Excess + or -'s" },
        { "++1", false, 7, "kept", "Excess + or -'s" },
        { "", true, 0, "", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Failing rows expect these starting values back, which shows that an error leaves the
        // sign and the text unwritten.
        std::string trimmed = "kept", error;
        std::int64_t sign = 7;
        EXPECT_EQ(deputy->trimSignFromString(row.text, &trimmed, &sign, &error), row.ok);
        EXPECT_EQ(sign, row.sign);
        EXPECT_EQ(trimmed, row.trimmed);
        EXPECT_EQ(error, row.error);
    }
    EXPECT_TRUE(deputy->trimSignFromString("-1", nullptr, nullptr, nullptr));
}

TEST_F(FormatDeputyTest, PartialTextTakesOnlyLegalCharacters)
{
    auto deputy = HCFormatDeputy::create();
    struct Row {
        const char* text;
        bool ok;
        const char* error;
    };
    // The sign is trimmed before the characters are checked. "+-1" therefore fails on the "-" that
    // is left, and "--1" fails in the trimming with its own message.
    static constexpr Row rows[] = {
        { "12:34", true, "" },
        { "12 : 34 ", true, "" },
        { "-12;34.5,6", true, "" },
        { "", true, "" },
        { "12a", false, "Illegal character." },
        { "+-1", false, "Illegal character." },
        { "--1", false, "Excess + or -'s" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string error;
        EXPECT_EQ(deputy->isPartialStringValid(row.text, &error), row.ok);
        EXPECT_EQ(error, row.error);
    }
    ASSERT_TRUE(deputy->legalCharacterSet());
    // Neither signs nor spaces are in the set, although "-12;34.5,6" and "12 : 34 " pass above.
    EXPECT_EQ(*deputy->legalCharacterSet(), plat::CharacterSet::fromString(",.;:0123456789"));
}

TEST_F(FormatDeputyTest, AbstractOperationsLogAndAnswerNeutrally)
{
    auto deputy = HCFormatDeputy::create();
    const Value value(at(1));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 0);
    EXPECT_EQ(deputy->segmentTagForIndex(3, value), 3);
    EXPECT_EQ(deputy->segmentIndexForTag(4, value), 4);
    EXPECT_EQ(deputy->segmentFieldWidthForTag(1, value), 0);
    EXPECT_EQ(deputy->defaultSelectedSegmentTagInObjectValue(value), 0);
    bool left = true, right = true;
    deputy->segmentWithTag(0, &left, &right, value);
    EXPECT_TRUE(left && right) << "padding flags are left unwritten";
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(0, value), (plat::Range { 0, 0 }));
    // A marker value, to tell an output left alone from one written: stepping leaves it, while the
    // typing call below answers true and stores 0.
    Value out("untouched");
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 0, 1, value);
    EXPECT_EQ(out, Value("untouched"));
    EXPECT_TRUE(deputy->getObjectValueForString(&out, "5", 0, value, nullptr));
    EXPECT_EQ(out, Value(0));
    EXPECT_FALSE(deputy->formatterForSegmentTag(0, value));
    EXPECT_TRUE(deputy->allowsSegmentEditing());
    EXPECT_EQ(deputy->defaultNilSymbol(), "");
    EXPECT_EQ(deputy->stringForObjectValue(value, nullptr), "");
    std::string error;
    EXPECT_FALSE(deputy->getObjectValue(&out, "1", nullptr, &error));
    EXPECT_EQ(error, "Abstract method -[HCFormatDeputy getObjectValue:forString:formatter:errorDescription:]");

    // Eleven operations log one line each. stringForObjectValue and getObjectValue are not among
    // them: the first just returns "" and the second reports through its error text.
    for (const char* selector :
        { "segmentCountInObjectValue:", "segmentTagForIndex:inObjectValue:", "segmentIndexForTag:inObjectValue:",
            "segmentFieldWidthForTag:inObjectValue:", "defaultSelectedSegmentTagInObjectValue:",
            "segmentWithTag:hasPaddingAtLeft:atRight:inObjectValue:", "substringRangeForSegmentWithTag:inObjectValue:",
            "getObjectValue:incrementingSegmentWithTag:byIncrement:inObjectValue:",
            "getObjectValue:forString:forSegmentWithIndex:inObjectValue:errorDescription:",
            "formatterForSegmentTag:inObjectValue:", "defaultNilSymbol" })
        expectLogged(std::string("Abstract method -[HCFormatDeputy ") + selector + "]");
    // Counted before requiredProtocol is called, so that nothing that call records can enter the
    // total.
    EXPECT_EQ(log.lines().size(), 11u) << "segment editing answers without a log line";

    EXPECT_EQ(deputy->requiredProtocol(), HCTimecodeValueProtocol::None);
    EXPECT_TRUE(failed("-[HCFormatDeputy requiredProtocol] must be implemented by subclass."));
    EXPECT_TRUE(deputy->respondsToSelector(plat::Selector("defaultNilSymbol")));
    EXPECT_FALSE(deputy->respondsToSelector(plat::Selector("minimum")));
}

TEST_F(FormatDeputyTest, CopyIsANewDeputyOfTheSameClass)
{
    auto deputy = FieldsDeputy::create();
    deputy->stuck = true;
    auto copy = plat::objectCast<FieldsDeputy>(deputy->clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), deputy.get());
    EXPECT_FALSE(copy->stuck) << "made by its create; subclasses copy their settings";
}

TEST_F(FormatDeputyTest, ValueProtocols)
{
    const Value video(at(1));
    EXPECT_TRUE(valueConformsToTimecodeProtocol(video, HCTimecodeValueProtocol::SMPTE));
    EXPECT_TRUE(valueConformsToTimecodeProtocol(video, HCTimecodeValueProtocol::OneDimensionalVideo));
    EXPECT_FALSE(valueConformsToTimecodeProtocol(video, HCTimecodeValueProtocol::Measured));
    EXPECT_FALSE(valueConformsToTimecodeProtocol(video, HCTimecodeValueProtocol::None));
    EXPECT_FALSE(valueConformsToTimecodeProtocol(Value(3), HCTimecodeValueProtocol::SMPTE));
}

TEST_F(FormatDeputyTest, TypedFieldsCarryTheirSign)
{
    auto deputy = FieldsDeputy::create();
    auto tc = at(5);
    const Value value(tc);
    // The calls below share `tc`, and each builds on the sign the one before left. The magnitude
    // is returned, and the minus goes to the timecode as a flag.
    EXPECT_EQ(deputy->massagedFieldValue(-7, 2, value), 7);
    EXPECT_TRUE(tc->isNegative()) << "a minus sign in any segment makes the value negative";
    EXPECT_EQ(deputy->massagedFieldValue(3, 2, value), 3);
    EXPECT_TRUE(tc->isNegative()) << "other segments keep the sign";
    EXPECT_EQ(deputy->massagedFieldValue(3, 0, value), 3);
    EXPECT_FALSE(tc->isNegative()) << "only the leftmost segment makes it positive again";
    // The magnitude of the smallest integer is one above the largest, so it is capped instead of
    // overflowing.
    EXPECT_EQ(deputy->massagedFieldValue(std::numeric_limits<std::int64_t>::min(), 1, value),
        std::numeric_limits<std::int64_t>::max());
}

TEST_F(FormatDeputyTest, ZeroingTypesZeroIntoTheSegment)
{
    auto deputy = FieldsDeputy::create();
    Value out;
    // The value is 5 seconds 10 frames, and only the seconds become 0. FieldsDeputy does not
    // override zeroing, so the base method gets there through the overrides.
    deputy->getObjectValueZeroingSegmentWithTag(&out, 2, Value(at(5, 10)));
    EXPECT_EQ(text(out), "00:00:00:10");
}

TEST_F(FormatDeputyTest, WalksToTheBounds)
{
    auto deputy = FieldsDeputy::create();
    struct Row {
        const char* name;
        std::int64_t valueSeconds, valueFrames;
        std::int64_t boundSeconds, boundFrames;
        bool toMaximum;
        std::int64_t tag;
        const char* expected;
    };
    // A walk takes whole steps and stops before the one that would cross the bound. From 10:05
    // down to 7:10 it passes 9:05 and ends at 8:05, as 7:05 would be too low. From 59:20 one
    // second gives 60:20, past 60:00, so the value stays. A value already outside is set to the
    // bound itself, frames included.
    static constexpr Row rows[] = {
        { "up to a bound the steps reach exactly", 58, 0, 60, 0, true, 2, "00:01:00:00" },
        { "up to the last second below the bound", 58, 0, 60, 10, true, 2, "00:01:00:00" },
        { "even one step crosses", 59, 20, 60, 0, true, 2, "00:00:59:20" },
        { "down by frames", 1, 5, 1, 2, false, 3, "00:00:01:02" },
        { "down by seconds", 10, 5, 7, 10, false, 2, "00:00:08:05" },
        { "already above the maximum: pulled onto it", 70, 0, 60, 0, true, 2, "00:01:00:00" },
        { "already below the minimum: pulled onto it", 3, 0, 7, 10, false, 2, "00:00:07:10" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Value value(at(row.valueSeconds, row.valueFrames));
        const Value bound(at(row.boundSeconds, row.boundFrames));
        Value out;
        if (row.toMaximum)
            deputy->getObjectValueNearestToMaximum(&out, bound, row.tag, value);
        else
            deputy->getObjectValueNearestToMinimum(&out, bound, row.tag, value);
        EXPECT_EQ(text(out), row.expected);
        EXPECT_NE(out.object().get(), value.object().get()) << "a copy, never the value itself";
    }
}

TEST_F(FormatDeputyTest, WalkToABoundOfAnotherModeKeepsTheValuesMode)
{
    auto deputy = FieldsDeputy::create();
    const Value value(at(70));
    // 3000 frames at 50 per second are the same 60 seconds as 1500 frames at 25, so the bound has
    // to be converted before it can replace the 70-second value.
    const Value bound(tctest::atFrame(HCSMPTETimecodeMode_50, 60 * 50));
    Value out;
    deputy->getObjectValueNearestToMaximum(&out, bound, 2, value);
    auto tc = out.objectAs<HCVideoTimecode>();
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->timecodeMode(), Mode25);
    EXPECT_EQ(tctest::smpte(*tc), "00:01:00:00");
}

TEST_F(FormatDeputyTest, WalksEndWhenSteppingStopsMoving)
{
    auto deputy = FieldsDeputy::create();
    // Each step now returns an equal value, so the distance never shrinks; the walk has to notice
    // this and end where it began, at 10 seconds.
    deputy->stuck = true;
    Value out;
    deputy->getObjectValueNearestToMaximum(&out, Value(at(60)), 2, Value(at(10)));
    EXPECT_EQ(text(out), "00:00:10:00");

    // A bound further than the walk goes: the walk ends after its last step.
    deputy->stuck = false;
    deputy->getObjectValueNearestToMaximum(&out, Value(at(100000)), 3, Value(at(0)));
    // The bound was asked for at 100000 * 25 = 2500000 frames. The expected value is built from
    // maximumWalkSteps, so the case holds only while that limit is below this distance.
    EXPECT_EQ(text(out), tctest::smpte(*at(0, HCFormatDeputy::maximumWalkSteps)));
}

} // namespace
