/*
 * Checks the deputy that shows musical positions as bars, beats, divisions and ticks, or as bars
 * and decimal beats. The tests build positions with at(), run them through a deputy, and read
 * results back with fields(), which does not depend on the deputy's settings. Three settings shape
 * the text and the segments together: the separator, whether divisions and ticks are shown, and
 * whether the divisions field is dropped. Segment tags stay fixed (0 bars, 1 beats, 2 divisions, 3
 * ticks, 4 beat decimals) while their index moves with the layout. Several tests change the
 * settings step by step, so their order matters.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCMeasuredTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Format.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;
using D = HCMeasuredTimecodeFormatDeputy;

// Gives the deputy its current value and its sign permission; the parsing tests refill `current`
// through parse().
class FakeFormatter : public HCFormatDeputyFormatter {
public:
    Value current;
    bool negatives {};
    // Cloned so that parsing works on its own object and leaves the test's value as it was.
    Value currentTimecode() const override { return current.object() ? Value(current.object()->clone()) : current; }
    bool allowsNegative() const override { return negatives; }
    std::int64_t SMPTEStringInterpretation() const override { return 0; }
};

// A value whose time scale holds every tick exactly (1920 ticks a second at 120 bpm).
plat::Ref<HCExtendedTimecode> zero()
{
    return HCExtendedTimecode::createWithTimecodeNumberValue(Value(0), 48000, HCSMPTETimecodeMode_25);
}

// Bars from 0, beats and divisions from 1, ticks from 0 (960 ticks a beat, 240 a division).
plat::Ref<HCExtendedTimecode> at(
    std::int64_t bars, std::int64_t beats = 1, std::int64_t divisions = 1, std::int64_t ticks = 0)
{
    // Each call starts from a new object, so a test may change or negate the result without
    // affecting another. Beats are set as a whole number here; fractions go through
    // setDoubleBeats().
    auto tc = zero();
    tc->setBars(bars);
    tc->setIntegerBeats(beats);
    tc->setDivisions(divisions);
    tc->setTicks(ticks);
    return tc;
}

// Writes the fields with plain spaces and no padding, such as "5 2 3 20". The sign is read
// separately from the four numbers, and a value of another type gives "(none)".
std::string fields(const Value& value)
{
    auto tc = value.objectAs<HCExtendedTimecode>();
    if (!tc)
        return "(none)";
    std::int64_t bars, beats, divisions, ticks;
    tc->getBars(&bars, &beats, &divisions, &ticks);
    return plat::format("%s%ld %ld %ld %ld", tc->isNegative() ? "-" : "", bars, beats, divisions, ticks);
}

class MeasuredDeputyTest : public tctest::TimecodeTest {
protected:
    test::ScopedFormatterLocale m_dot { "." };
    plat::Ref<D> deputy = D::create();
    FakeFormatter formatter;

    // Stores `current` in the formatter before parsing, since the deputy asks the formatter for
    // the value to complete.
    std::string parse(std::string_view text, const plat::Ref<HCExtendedTimecode>& current)
    {
        formatter.current = Value(current);
        Value out;
        // Filled in beforehand so that a failure which writes no message shows up as "error:
        // (none)" and can be told from one that does.
        std::string error = "(none)";
        if (!deputy->getObjectValue(&out, text, &formatter, &error))
            return "error: " + error;
        return fields(out);
    }
};

// Walks one deputy through its layouts, so each check inherits the settings made before it. In the
// full layout the bars take four columns, beats and divisions two each and ticks three, which
// keeps the columns aligned.
TEST_F(MeasuredDeputyTest, TextAndNilSymbol)
{
    EXPECT_EQ(deputy->stringForObjectValue(Value(at(1)), &formatter), "   1  1  1   0");
    EXPECT_EQ(deputy->stringForObjectValue(Value(at(12, 3, 2, 15)), &formatter), "  12  3  2  15");
    const std::string e = "\u2014";
    EXPECT_EQ(deputy->defaultNilSymbol(), e + "  " + e + "    " + e + "  " + e);
    // With divisions dropped, ticks count from the start of the beat: division 2 plus 15 ticks is
    // 240 + 15 = 255.
    deputy->setIsDivisionsFieldDropped(true);
    EXPECT_EQ(deputy->stringForObjectValue(Value(at(12, 3, 2, 15)), &formatter), "  12  3  255");
    EXPECT_EQ(deputy->defaultNilSymbol(), e + "  " + e + "    " + e);
    deputy->setDisplaysDivisionsAndTicks(false);
    // Division 3 starts 480 ticks into a beat of 960, which is half a beat and reads as 3.500.
    // This layout has no column padding.
    auto half = at(12, 3, 3);
    EXPECT_EQ(deputy->stringForObjectValue(Value(half), &formatter), "12 3.500");
    EXPECT_EQ(deputy->defaultNilSymbol(), e + "  " + e + "." + e);
    // With no decimals the beats are rounded, not cut: 2.6 gives 3.
    deputy->setBeatsDecimalPlaces(0);
    auto beats = zero();
    beats->setDoubleBeats(2.6);
    EXPECT_EQ(deputy->stringForObjectValue(Value(beats), &formatter), "0 3");
    // Separator 0 is a full stop and 1 a space. Both other settings are put back as well, to
    // return to the four-field layout.
    deputy->setSeparator(0);
    deputy->setDisplaysDivisionsAndTicks(true);
    deputy->setIsDivisionsFieldDropped(false);
    EXPECT_EQ(deputy->stringForObjectValue(Value(at(1)), &formatter), "   1.  1.  1.   0");

    formatter.negatives = true;
    deputy->setSeparator(1);
    // The sign is set on the value, and the formatter must also allow negatives for it to be
    // shown.
    auto negative = at(2);
    negative->setIsNegative(true);
    EXPECT_EQ(deputy->stringForObjectValue(Value(negative), &formatter).front(), '-');
    EXPECT_EQ(deputy->stringForObjectValue(Value(3), &formatter), "");
}

// Positions refer to "  12  3  2  15" at first, then to the shorter texts as fields are taken
// away. Tag and index are the same only in the full layout.
TEST_F(MeasuredDeputyTest, SegmentLayouts)
{
    const Value value(at(12, 3, 2, 15));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 4);
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(0, value), (plat::Range { 0, 4 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(1, value), (plat::Range { 5, 2 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(2, value), (plat::Range { 8, 2 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(3, value), (plat::Range { 11, 3 }));
    EXPECT_EQ(deputy->defaultSelectedSegmentTagInObjectValue(value), 1);
    // Beats count from 1, so they use a number formatter of their own, while bars and ticks use
    // the ones that other fields share. An unknown tag has no formatter.
    EXPECT_EQ(deputy->formatterForSegmentTag(1, value), sharedDeputyTwoDigitMinimumOneNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(3, value), sharedDeputyFollowingThreeDigitNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(0, value), sharedDeputyLeadingIntegerNumberFormatter());
    EXPECT_FALSE(deputy->formatterForSegmentTag(5, value));

    // Index 2 now leads to the ticks, which keep tag 3; the hidden divisions have no index and
    // give -1.
    deputy->setIsDivisionsFieldDropped(true);
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 3);
    EXPECT_EQ(deputy->segmentTagForIndex(2, value), 3);
    EXPECT_EQ(deputy->segmentIndexForTag(3, value), 2);
    EXPECT_EQ(deputy->segmentIndexForTag(2, value), -1);
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(3, value), (plat::Range { 9, 3 })) << "after the placeholder";

    // The text is now "12 3.500", with the beats at 3 and the decimals at 5. The divisions field
    // is still marked as dropped, but that has no effect while decimal beats are shown.
    deputy->setDisplaysDivisionsAndTicks(false);
    EXPECT_EQ(deputy->segmentTagForIndex(2, value), 4);
    EXPECT_EQ(deputy->segmentIndexForTag(4, value), 2);
    EXPECT_EQ(deputy->segmentIndexForTag(3, value), -1);
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(1, value), (plat::Range { 3, 1 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(4, value), (plat::Range { 5, 3 }));
    auto decimals = deputy->beatsDecimalPlacesFormatter();
    ASSERT_TRUE(decimals);
    EXPECT_EQ(deputy->formatterForSegmentTag(4, value), decimals);
    EXPECT_EQ(decimals->stringForObjectValue(Value(0)), "000");
    // A negative count is stored as 0, which removes the decimals segment and leaves bars and
    // beats.
    deputy->setBeatsDecimalPlaces(-1);
    EXPECT_EQ(deputy->beatsDecimalPlaces(), 0);
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 2);
    EXPECT_EQ(deputy->segmentTagForIndex(3, value), 3);

    // Both flags start as true, so the deputy has to clear them. With the full stop only the side
    // facing the separator is padded; beats are the last segment here, so their right side is not.
    bool left = true, right = true;
    deputy->segmentWithTag(0, &left, &right, value);
    EXPECT_FALSE(left || right) << "no padding with a space separator";
    deputy->setSeparator(0);
    deputy->segmentWithTag(0, &left, &right, value);
    EXPECT_FALSE(left);
    EXPECT_TRUE(right);
    deputy->segmentWithTag(1, &left, &right, value);
    EXPECT_TRUE(left);
    EXPECT_FALSE(right);
}

// Typed fields are matched from the left, starting with the bars, and untyped fields fall back to
// their lowest value: "5" over 3 2 2 7 gives 5 1 1 0. A leading sign makes the text an offset
// instead, so "+1" adds a bar and keeps beat 2, and "-0.1" takes one beat off.
TEST_F(MeasuredDeputyTest, TextIsReadFromTheLeft)
{
    EXPECT_EQ(parse("5", at(3, 2, 2, 7)), "5 1 1 0");
    EXPECT_EQ(parse("5.2", at(3, 2, 2, 7)), "5 2 1 0");
    EXPECT_EQ(parse("5 2 3 100", at(3)), "5 2 3 100");
    EXPECT_EQ(parse("5.0", at(3)), "5 1 1 0") << "a typed 0 beat is beat 1";
    EXPECT_EQ(parse("+1", at(3, 2)), "4 2 1 0");
    EXPECT_EQ(parse("-0.1", at(3, 2)), "3 1 1 0");
    EXPECT_EQ(parse("x", at(3)), "error: (none)") << "no field, no error text";
    EXPECT_EQ(parse("--1", at(3)), "error: Excess + or -'s");
    auto negative = at(3);
    negative->setIsNegative(true);
    EXPECT_EQ(parse("", negative), "-3 1 1 0") << "the empty text keeps the current value, sign too";

    deputy->setIsDivisionsFieldDropped(true);
    // 500 ticks are two divisions of 240 and 20 more, which is division 3, tick 20.
    EXPECT_EQ(parse("5.2.500", at(3)), "5 2 3 20") << "ticks from the beat start";

    // Read back through the form of getBars() that returns fractional beats, because fields()
    // would show whole beats, divisions and ticks instead of 2.5.
    deputy->setDisplaysDivisionsAndTicks(false);
    formatter.current = Value(at(3));
    Value out;
    ASSERT_TRUE(deputy->getObjectValue(&out, "5.2.5", &formatter, nullptr));
    std::int64_t bars = 0;
    double beats = 0;
    out.objectAs<HCExtendedTimecode>()->getBars(&bars, &beats);
    EXPECT_EQ(bars, 5);
    EXPECT_DOUBLE_EQ(beats, 2.5);
}

// Steps carry and borrow across fields. At four beats a bar, one beat after beat 4 is beat 1 of
// the next bar; one tick before 3 2 1 0 is the last tick, 239, of division 4 in beat 1.
TEST_F(MeasuredDeputyTest, SteppingAndTyping)
{
    Value out;
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 1, 1, Value(at(3, 4)));
    EXPECT_EQ(fields(out), "4 1 1 0") << "the fourth beat carries into the bar";
    deputy->getObjectValueIncrementingSegmentWithTag(&out, 3, -1, Value(at(3, 2)));
    EXPECT_EQ(fields(out), "3 1 4 239");

    // The same object is edited through the rest of the test, so each expected text includes the
    // earlier edits.
    auto value = at(3, 2, 2, 7);
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "0", 1, Value(value), nullptr));
    EXPECT_EQ(fields(out), "3 1 2 7") << "0 typed into the beats is beat 1";
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "3", 2, Value(value), nullptr));
    EXPECT_EQ(fields(Value(value)), "3 1 3 7") << "changed in place";
    // With divisions dropped, the typed ticks replace division and ticks together: 500 gives
    // division 3, tick 20, counted from the start of the beat. Tag 7 belongs to no segment and is
    // refused.
    deputy->setIsDivisionsFieldDropped(true);
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "500", 3, Value(value), nullptr));
    EXPECT_EQ(fields(out), "3 1 3 20");
    EXPECT_FALSE(deputy->getObjectValueForString(&out, "1", 7, Value(value), nullptr));
}

// Three settings are moved away from their defaults, so a decoded copy that kept the defaults
// would fail.
TEST_F(MeasuredDeputyTest, ArchivesAndCopies)
{
    registerTimecodeFormatterClasses();
    deputy->setSeparator(0);
    deputy->setIsDivisionsFieldDropped(true);
    deputy->setBeatsDecimalPlaces(2);
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data
            = keyed ? plat::KeyedArchiver::archivedData(Value(deputy)) : plat::Archiver::archivedData(Value(deputy));
        ASSERT_TRUE(data);
        const Value decoded = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(D::staticClass(), *data)
                                    : plat::Unarchiver::unarchivedObject(*data);
        auto copy = decoded.objectAs<D>();
        // Stops the test here when decoding fails, since the checks below use the pointer.
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->separator(), 0);
        // Never set in this test: the default has to survive the round trip beside the changed
        // settings.
        EXPECT_TRUE(copy->displaysDivisionsAndTicks());
        EXPECT_TRUE(copy->isDivisionsFieldDropped());
        EXPECT_EQ(copy->beatsDecimalPlaces(), 2);
    }
    auto copy = plat::objectCast<D>(deputy->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->beatsDecimalPlaces(), 2);
}

} // namespace
