/*
 * Checks the deputy that shows video timecode as hours, minutes, seconds and frames, with optional
 * subframes or quarter frames. Values come from tc(), go through a deputy for formatting, parsing,
 * stepping or typing into one segment, and are read back with fields(), which shows all fields
 * whatever the deputy hides. Parsing depends on three things: the deputy's layout, the formatter's
 * current value, and the formatter's interpretation, where 0 keeps untyped upper fields and 1
 * zeroes them. A process-wide setting for high-order typing can change the last of these, so the
 * fixture resets it after each test. Segment tags stay fixed while their index depends on the
 * visible fields.
 */
#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/Internal/HCHighOrderTyping.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Format.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using plat::Value;
using D = HCSMPTETimecodeFormatDeputy;

// Also carries the interpretation number, so a test can choose how untyped fields are treated, or
// pass a number the deputy does not know.
class FakeFormatter : public HCFormatDeputyFormatter {
public:
    Value current;
    bool negatives {};
    std::int64_t interpretation {};
    // A clone keeps the deputy's work away from the stored value; one test below checks that it
    // stays unchanged after many parses.
    Value currentTimecode() const override { return current.object() ? Value(current.object()->clone()) : current; }
    bool allowsNegative() const override { return negatives; }
    std::int64_t SMPTEStringInterpretation() const override { return interpretation; }
};

// Starts from zero and sets each field, so the frame count goes in as given, such as 119 at 120
// fps. Subframes stay at 0 unless a test sets them.
plat::Ref<HCVideoTimecode> tc(std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t f,
    HCSMPTETimecodeMode mode = HCSMPTETimecodeMode_25, bool negative = false)
{
    auto value = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode);
    value->setSMPTEHours(h);
    value->setSMPTEMinutes(m);
    value->setSMPTESeconds(s);
    value->setSMPTEFrames(f);
    value->setIsNegative(negative);
    return value;
}

// The fields of a value as "[-]h:m:s:f.sf/qf", whatever the deputy shows; a quarter frame is
// 20 subframes of the same fraction.
std::string fields(const Value& value)
{
    // Hours are not wrapped or cut here, so 27 hours stay "27" and can be told from 3. That is how
    // the tests see whole days that the deputy's own text hides.
    auto t = value.objectAs<HCVideoTimecode>();
    if (!t)
        return "(none)";
    std::int64_t h, m, s, f, sf, qf;
    t->getSMPTEHours(&h, &m, &s, &f, &sf, &qf);
    return plat::format("%s%ld:%02ld:%02ld:%02ld.%02ld/%ld", t->isNegative() ? "-" : "", h, m, s, f, sf, qf);
}

class SMPTEDeputyTest : public tctest::TimecodeTest {
protected:
    // The high-order typing setting outlives the fixture and cannot be changed once set, so
    // without this reset one test would alter the parsing results of later ones.
    void TearDown() override { resetSMPTEHighOrderTypingForTesting(); }
    test::ScopedFormatterLocale m_dot { "." };
    plat::Ref<D> deputy = D::create();
    FakeFormatter formatter;

    // Parses `text` against `current`; the fields of the result, or the error.
    std::string parse(std::string_view text, const plat::Ref<HCVideoTimecode>& current)
    {
        // The current value is replaced on each call, so two parses in a row do not influence each
        // other.
        formatter.current = Value(current);
        Value out;
        std::string error;
        if (!deputy->getObjectValue(&out, text, &formatter, &error))
            return "error: " + error;
        return fields(out);
    }
};

// The drop-frame value shows the semicolon before the frames, while the nil symbol has no value to
// look at and uses a colon. The default segment is also known for an empty value.
TEST_F(SMPTEDeputyTest, Defaults)
{
    EXPECT_TRUE(deputy->displaysHours());
    EXPECT_TRUE(deputy->has24HourRollover());
    EXPECT_FALSE(deputy->displaysSubframes());
    EXPECT_FALSE(deputy->displaysQuarterFrames());
    EXPECT_EQ(
        deputy->stringForObjectValue(Value(tc(0, 0, 0, 0, HCSMPTETimecodeMode_2997Drop)), &formatter), "00:00:00;00");
    EXPECT_EQ(deputy->defaultNilSymbol(), "\u2014:\u2014:\u2014:\u2014");
    EXPECT_EQ(deputy->requiredProtocol(), HCTimecodeValueProtocol::SMPTE);
    EXPECT_EQ(deputy->defaultSelectedSegmentTagInObjectValue(Value()), D::FramesTag);
}

TEST_F(SMPTEDeputyTest, TextForEveryLayout)
{
    auto value = tc(1, 2, 3, 4, HCSMPTETimecodeMode_2997Drop);
    value->setSMPTESubframes(12);
    struct Row {
        const char* name;
        bool hours, subframes, quarterFrames;
        const char* text;
        const char* nilSymbol;
    };
    // Each row sets all three display flags, because the deputy is shared by the rows. When both
    // small units are switched on, the text shows subframes but the nil symbol shows the
    // quarter-frame slash.
    static constexpr Row rows[] = {
        { "defaults", true, false, false, "01:02:03;04", "\u2014:\u2014:\u2014:\u2014" },
        { "subframes", true, true, false, "01:02:03;04.12", "\u2014:\u2014:\u2014:\u2014.\u2014" },
        { "quarter frames", true, false, true, "01:02:03;04/0", "\u2014:\u2014:\u2014:\u2014/\u2014" },
        { "both: subframes shown, quarter frames in the nil symbol", true, true, true, "01:02:03;04.12",
            "\u2014:\u2014:\u2014:\u2014/\u2014" },
        { "no hours", false, false, false, "02:03;04", "\u2014:\u2014:\u2014" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deputy->setDisplaysHours(row.hours);
        deputy->setDisplaysSubframes(row.subframes);
        deputy->setDisplaysQuarterFrames(row.quarterFrames);
        // Formatting without hours removes the hours from the object itself, so each row formats a
        // copy and `value` stays whole for the checks after the loop.
        auto copy = plat::objectCast<HCVideoTimecode>(value->clone());
        EXPECT_EQ(deputy->stringForObjectValue(Value(copy), &formatter), row.text);
        EXPECT_EQ(deputy->defaultNilSymbol(), row.nilSymbol);
    }
    // Shown without hours, a value loses its hours.
    EXPECT_EQ(fields(Value(value)), "1:02:03:04.12/0");
    (void)deputy->stringForObjectValue(Value(value), &formatter);
    // The last row left the hours hidden, so formatting `value` directly has now set its hours to
    // 0.
    EXPECT_EQ(fields(Value(value)), "0:02:03:04.12/0");
}

// With the rollover 25 hours wrap to 1. Without it they are shown in full, but no higher than 99,
// because the hours field has two digits.
TEST_F(SMPTEDeputyTest, HoursRolloverAndSign)
{
    EXPECT_EQ(deputy->stringForObjectValue(Value(tc(25, 0, 0, 0)), &formatter), "01:00:00:00");
    deputy->setHas24HourRollover(false);
    EXPECT_EQ(deputy->stringForObjectValue(Value(tc(25, 0, 0, 0)), &formatter), "25:00:00:00");
    EXPECT_EQ(deputy->stringForObjectValue(Value(tc(123, 0, 0, 0)), &formatter), "99:00:00:00");
    // When the formatter does not allow negatives the sign is left out and the same digits are
    // shown.
    auto negative = tc(0, 0, 5, 10, HCSMPTETimecodeMode_25, true);
    EXPECT_EQ(deputy->stringForObjectValue(Value(negative), &formatter), "00:00:05:10");
    formatter.negatives = true;
    EXPECT_EQ(deputy->stringForObjectValue(Value(negative), &formatter), "-00:00:05:10");
    EXPECT_EQ(
        deputy->stringForObjectValue(Value(tc(0, 0, 1, 119, HCSMPTETimecodeMode_120)), &formatter), "00:00:01:119");
    EXPECT_EQ(deputy->stringForObjectValue(Value(3), &formatter), "");
}

// Covers the mapping between index, tag and text position as fields are shown or hidden. The first
// part uses "01:02:03:04", where tag and index agree and each field starts three characters after
// the one before.
TEST_F(SMPTEDeputyTest, SegmentLayout)
{
    const Value value(tc(1, 2, 3, 4));
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 4);
    for (std::int64_t i = 0; i < 4; ++i) {
        EXPECT_EQ(deputy->segmentTagForIndex(i, value), i);
        EXPECT_EQ(
            deputy->substringRangeForSegmentWithTag(i, value), (plat::Range { static_cast<std::uint64_t>(3 * i), 2 }));
    }
    // Subframes (tag 4) are hidden and tag 6 does not exist; both have no index, and a hidden
    // field has width 0.
    EXPECT_EQ(deputy->segmentIndexForTag(4, value), -1);
    EXPECT_EQ(deputy->segmentIndexForTag(6, value), -1);
    EXPECT_EQ(deputy->segmentFieldWidthForTag(4, value), 0);

    // The sign belongs to the first field: "-01" takes three characters and moves the frames from
    // 9 to 10.
    const Value negative(tc(1, 2, 3, 4, HCSMPTETimecodeMode_25, true));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(0, negative), (plat::Range { 0, 3 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(3, negative), (plat::Range { 10, 2 }));
    EXPECT_EQ(deputy->segmentFieldWidthForTag(0, negative), 3);

    // Minutes become the first segment, so they take index 0 and, for a negative value, the
    // character for the sign. Four segments remain because the subframes replace the hours in the
    // count.
    deputy->setDisplaysHours(false);
    deputy->setDisplaysSubframes(true);
    EXPECT_EQ(deputy->segmentCountInObjectValue(value), 4);
    EXPECT_EQ(deputy->segmentIndexForTag(0, value), -1);
    EXPECT_EQ(deputy->segmentIndexForTag(1, value), 0);
    EXPECT_EQ(deputy->segmentTagForIndex(3, value), D::SubframesTag);
    EXPECT_EQ(deputy->segmentFieldWidthForTag(1, negative), 3);

    // Three-digit frames at 120 fps.
    deputy->setDisplaysHours(true);
    // In "00:00:01:119.00" the frames take three characters, which moves the subframes to 13. The
    // number formatter for the frames is still the two-digit one.
    const Value fast(tc(0, 0, 1, 119, HCSMPTETimecodeMode_120));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(3, fast), (plat::Range { 9, 3 }));
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(4, fast), (plat::Range { 13, 2 }));
    EXPECT_EQ(deputy->formatterForSegmentTag(3, fast), sharedDeputyFollowingTwoDigitNumberFormatter()) << "intended";

    // Index 4 now means quarter frames, which have tag 5, so tag and index differ by one. The
    // single digit follows the slash at 11.
    deputy->setDisplaysSubframes(false);
    deputy->setDisplaysQuarterFrames(true);
    EXPECT_EQ(deputy->segmentTagForIndex(4, value), D::QuarterFramesTag);
    EXPECT_EQ(deputy->substringRangeForSegmentWithTag(5, value), (plat::Range { 12, 1 }));
    EXPECT_EQ(deputy->formatterForSegmentTag(5, value), sharedDeputyOneDigitNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(0, value), sharedDeputyLeadingTwoDigitNumberFormatter());
    EXPECT_EQ(deputy->formatterForSegmentTag(1, value), sharedDeputyFollowingTwoDigitNumberFormatter());
    ASSERT_TRUE(deputy->legalCharacterSet());
    EXPECT_TRUE(deputy->legalCharacterSet()->contains(U'/'));

    // An index past the last segment returns 0 and reports a failure, which the next line looks
    // for.
    EXPECT_EQ(deputy->segmentTagForIndex(7, value), 0);
    EXPECT_TRUE(failed("-[HCSMPTETimecodeFormatDeputy segmentTagForIndex:inObjectValue:] out-of-bounds segmentIndex."));
}

// A segment is padded on the sides where another one follows or precedes it, so hiding or showing
// a field changes its neighbours. The frames have no right padding while they are last and gain it
// once subframes are shown.
TEST_F(SMPTEDeputyTest, Padding)
{
    const Value value(tc(1, 2, 3, 4));
    struct Row {
        std::int64_t tag;
        bool left, right;
    };
    static constexpr Row rows[] = { { 0, false, true }, { 1, true, true }, { 2, true, true }, { 3, true, false },
        { 4, true, false }, { 5, true, false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tag);
        // Starting from the opposite values proves that both flags are written for each of these
        // tags.
        bool left = !row.left, right = !row.right;
        deputy->segmentWithTag(row.tag, &left, &right, value);
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(right, row.right);
    }
    bool left = true, right = true;
    deputy->setDisplaysHours(false);
    deputy->segmentWithTag(1, &left, &right, value);
    EXPECT_FALSE(left);
    deputy->setDisplaysSubframes(true);
    deputy->segmentWithTag(3, &left, &right, value);
    EXPECT_TRUE(right);
    // For tag 6 the flags must stay as the caller set them, so they are set to true again after
    // the earlier calls.
    left = right = true;
    deputy->segmentWithTag(6, &left, &right, value);
    EXPECT_TRUE(left && right) << "unwritten for other tags";
}

// A run of digits is cut into fields from the right, and the leftmost field takes what is left
// over: "10203" is 1:02:03. The width of the last fields follows the layout: two digits for
// subframes, one for quarter frames, and three for frames at 120 fps, so "1234" becomes "1:234".
// Fields are not checked against their range here, so 67 seconds pass. Text that does not start
// with a digit gives an empty string.
TEST_F(SMPTEDeputyTest, SeparatorInsertion)
{
    struct Row {
        const char* name;
        bool hours, subframes, quarterFrames;
        HCSMPTETimecodeMode mode;
        const char* digits;
        const char* result;
    };
    static constexpr Row rows[] = {
        { "four digits", true, false, false, HCSMPTETimecodeMode_25, "1234", "12:34" },
        { "five digits", true, false, false, HCSMPTETimecodeMode_25, "10203", "1:02:03" },
        { "hours take the rest", true, false, false, HCSMPTETimecodeMode_25, "123456789", "123:45:67:89" },
        { "without hours the minutes take the rest", false, false, false, HCSMPTETimecodeMode_25, "1234567",
            "123:45:67" },
        { "subframes", true, true, false, HCSMPTETimecodeMode_25, "123456", "12:34.56" },
        { "quarter frames", true, false, true, HCSMPTETimecodeMode_25, "1234", "1:23/4" },
        { "120 fps", true, false, false, HCSMPTETimecodeMode_120, "1234", "1:234" },
        { "one digit", true, false, false, HCSMPTETimecodeMode_25, "5", "5" },
        { "no digits", true, false, false, HCSMPTETimecodeMode_25, ":12", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deputy->setDisplaysHours(row.hours);
        deputy->setDisplaysSubframes(row.subframes);
        deputy->setDisplaysQuarterFrames(row.quarterFrames);
        EXPECT_EQ(deputy->privateInsertSeparatorsIntoSMPTENumberString(row.digits, row.mode), row.result);
    }
}

// Typed fields are matched from the right, so a single number is the frames. Signed text is an
// offset under both interpretations: 4 frames with "+10" give 14, and "-1:00" takes off one
// second. The text "02:03:04.05" shows the difference: when keeping, its four fields end in frames
// 05; when zeroing, the last one is subframes. Two quarter frames are 2 x 20 = 40 subframes. Empty
// text keeps the whole value even when zeroing.
TEST_F(SMPTEDeputyTest, KeepingAndZeroingUntypedFields)
{
    // One value serves all rows, so a parse that changed it would also spoil the rows after it.
    auto current = tc(1, 2, 3, 4);
    struct Row {
        const char* name;
        std::int64_t interpretation;
        bool subframes, quarterFrames;
        const char* text;
        const char* expected;
    };
    static constexpr Row rows[] = {
        { "keep: one field is the frames", 0, false, false, "5", "1:02:03:05.00/0" },
        { "zero: one field is the frames", 1, false, false, "5", "0:00:00:05.00/0" },
        { "digit run", 0, false, false, "10203", "1:01:02:03.00/0" },
        { "relative up", 0, false, false, "+10", "1:02:03:14.00/0" },
        { "relative down", 0, false, false, "-1:00", "1:02:02:04.00/0" },
        { "relative with zeroing interpretation", 1, false, false, "+1:00", "1:02:04:04.00/0" },
        { "extra fields at the right are ignored", 0, false, false, "1:2:3:4:5", "1:02:03:04.00/0" },
        { "five fields set subframes", 0, true, false, "1:02:03:04.05", "1:02:03:04.05/0" },
        { "keep: four fields ending in a full stop are frames", 0, true, false, "02:03:04.05", "2:03:04:05.00/0" },
        { "zero: the same text ends in subframes", 1, true, false, "02:03:04.05", "0:02:03:04.05/0" },
        { "keep: quarter frames after a slash", 0, false, true, "04/2", "1:02:03:04.40/2" },
        { "zero: quarter frames after a slash", 1, false, true, "04/2", "0:00:00:04.40/2" },
        { "empty text keeps the value", 1, false, false, "", "1:02:03:04.00/0" },
        { "letters", 0, false, false, "1a", "error: Illegal characters." },
        { "letters, zeroing", 1, false, false, "1a", "error: Illegal characters." },
        { "no field", 0, false, false, "abc", "error: Illegal characters." },
        { "two signs", 0, false, false, "--1", "error: Illegal characters." },
        { "unknown interpretation", 2, false, false, "5", "error: Unknown QorSMPTEStringInterpretation" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        deputy->setDisplaysSubframes(row.subframes);
        deputy->setDisplaysQuarterFrames(row.quarterFrames);
        formatter.interpretation = row.interpretation;
        EXPECT_EQ(parse(row.text, current), row.expected);
    }
    EXPECT_EQ(fields(Value(current)), "1:02:03:04.00/0") << "the formatter's value is never touched";
}

// Plain typed text (sign, digit groups, single separators) is read in one pass; a trailing space
// sends the same text through the general steps, which must agree.
TEST_F(SMPTEDeputyTest, PlainTextReadsLikeTheGeneralSteps)
{
    // The order matters for the picks below: indices 0 to 9 are digits, 10 to 14 separators, then
    // the two signs and a letter.
    const std::string alphabet = "0123456789:;.,/+-a";
    // The fixed seed, with plain remainders instead of a library distribution, gives the same
    // texts on each run and platform, so a failing text can be repeated.
    std::mt19937_64 random(5);
    // 26 hours hold a whole day above the shown 2 hours, so both ways of reading must also agree
    // on keeping that day.
    auto current = tc(26, 2, 3, 4, HCSMPTETimecodeMode_2997Drop);
    // The three bits switch the three optional fields, so the eight rounds cover each combination.
    for (int settings = 0; settings < 8; ++settings) {
        deputy->setDisplaysHours(settings & 1);
        deputy->setDisplaysSubframes(settings & 2);
        deputy->setDisplaysQuarterFrames(settings & 4);
        for (int i = 0; i < 1500; ++i) {
            std::string text;
            const std::size_t length = 1 + random() % 14;
            // Three picks in four come from the first 14 characters, which are the digits and all
            // separators but the slash; the rest come from the whole alphabet.
            for (std::size_t k = 0; k < length; ++k) {
                // Mostly digits and separators, so that many texts are plain.
                const std::size_t pick = random() % 4 == 0 ? random() % alphabet.size() : random() % 14;
                text += alphabet[pick];
            }
            // The first group has 20 digits, more than a signed 64-bit integer can hold.
            if (i % 7 == 0)
                text = "12345678901234567890:1"; // a group too long to read in one pass
            // Replaces the text made above, including the long group when both conditions hold, as
            // for i = 21. Positions 2, 5 and 8 get separators and the others digits, with a random
            // character about once in eight.
            if (i % 5 == 1) { // shown as "HH:MM:SS;FF", with now and then another character anywhere
                text.clear();
                for (std::size_t k = 0; k < 11; ++k) {
                    const bool odd = random() % 8 == 0;
                    text += k % 3 == 2 ? alphabet[odd ? random() % alphabet.size() : 10 + random() % 5]
                                       : alphabet[odd ? random() % alphabet.size() : random() % 10];
                }
            }
            SCOPED_TRACE(text);
            // Results are compared as strings, so a text that is refused must be refused with the
            // same message in both cases.
            ASSERT_EQ(parse(text, current), parse(text + " ", current)) << "settings " << settings;
        }
    }
}

// 25 hours are shown as 1, so the typed hours replace only the part within the day: 24 + 3 = 27,
// and from 49 hours 48 + 3 = 51. This holds under both interpretations. Without the rollover the
// typed hours are the full value.
TEST_F(SMPTEDeputyTest, TypedHoursKeepWholeDays)
{
    EXPECT_EQ(parse("3:00:00:00", tc(25, 0, 0, 0)), "27:00:00:00.00/0");
    formatter.interpretation = 1;
    EXPECT_EQ(parse("3:00:00:00", tc(49, 0, 0, 0)), "51:00:00:00.00/0");
    deputy->setHas24HourRollover(false);
    EXPECT_EQ(parse("3:00:00:00", tc(25, 0, 0, 0)), "3:00:00:00.00/0");
    // The current hours whether or not subframes are dropped first or shown.
    deputy->setHas24HourRollover(true);
    formatter.interpretation = 0;
    // The hidden subframes are dropped in the first parse. Once they are shown, the untyped 40 are
    // kept and read back as two quarter frames.
    auto withSubframes = tc(25, 0, 0, 0);
    withSubframes->setSMPTESubframes(40);
    EXPECT_EQ(parse("3:00:00:00", withSubframes), "27:00:00:00.00/0");
    deputy->setDisplaysSubframes(true);
    EXPECT_EQ(parse("3:00:00:00", withSubframes), "27:00:00:00.40/2");
}

// With neither subframes nor quarter frames on display, 40 hidden subframes would survive a
// one-frame step unseen. The offset therefore gives frame 3 exactly.
TEST_F(SMPTEDeputyTest, SubframesWithoutADivisionAreDropped)
{
    auto current = tc(0, 0, 1, 2);
    current->setSMPTESubframes(40);
    EXPECT_EQ(parse("+1", current), "0:00:01:03.00/0");
}

// High-order typing makes the zeroing interpretation keep the upper fields, so "5" changes only
// the frames.
TEST_F(SMPTEDeputyTest, HighOrderTypingKeepsUpperFields)
{
    formatter.interpretation = 1;
    EXPECT_EQ(parse("5", tc(1, 2, 3, 4)), "0:00:00:05.00/0");
    // The setter has an effect only while the setting is unset, so the reset must come before it.
    resetSMPTEHighOrderTypingForTesting();
    setSMPTEFormatterUsesHighOrderTyping(true);
    EXPECT_EQ(parse("5", tc(1, 2, 3, 4)), "1:02:03:05.00/0");
    // This later call has to be ignored; the first value stays until the next reset.
    setSMPTEFormatterUsesHighOrderTyping(false);
    EXPECT_TRUE(smpteFormatterUsesHighOrderTyping()) << "set only while unset";
}

// Fields carry normally on one side of zero. When a step crosses zero the smaller fields keep
// their digits and only the sign flips: 30 seconds less a minute is -1:30, not -0:30. Stepping
// down across zero lands on 1 in the stepped field whatever the size of the step, so -1 and -3
// hours give the same result, and 2 frames less 5 give -1. Frames stepped up from -2 by 5 stop at
// 0.
TEST_F(SMPTEDeputyTest, SteppingAcrossZero)
{
    struct Row {
        const char* name;
        plat::Ref<HCVideoTimecode> value;
        std::int64_t tag;
        std::int64_t increment;
        const char* expected;
    };
    const Row rows[] = {
        { "seconds carry", tc(0, 0, 59, 0), 2, 1, "0:01:00:00.00/0" },
        { "frames carry", tc(0, 0, 0, 24), 3, 1, "0:00:01:00.00/0" },
        { "hours down from zero", tc(0, 0, 0, 0), 0, -1, "-1:00:00:00.00/0" },
        { "hours down by three from zero", tc(0, 0, 0, 0), 0, -3, "-1:00:00:00.00/0" },
        { "minutes down keep the seconds", tc(0, 0, 30, 0), 1, -1, "-0:01:30:00.00/0" },
        { "minutes up from a negative value", tc(0, 0, 30, 0, HCSMPTETimecodeMode_25, true), 1, 1, "0:01:30:00.00/0" },
        { "seconds down keep the frames", tc(0, 0, 0, 10), 2, -1, "-0:00:01:10.00/0" },
        { "frames down across zero", tc(0, 0, 0, 2), 3, -5, "-0:00:00:01.00/0" },
        { "frames up from a negative value", tc(0, 0, 0, 2, HCSMPTETimecodeMode_25, true), 3, 5, "0:00:00:00.00/0" },
        { "another tag changes nothing", tc(0, 0, 3, 0), 9, 1, "0:00:03:00.00/0" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Value out;
        deputy->getObjectValueIncrementingSegmentWithTag(&out, row.tag, row.increment, Value(row.value));
        EXPECT_EQ(fields(out), row.expected);
    }
}

// A successful edit writes into the passed value as well as `out`, so the edit of the hours still
// shows the 7 seconds typed before. A sign typed into the hours makes the whole value negative.
// Refused text must leave a message for the user.
TEST_F(SMPTEDeputyTest, TypingIntoOneSegment)
{
    auto value = tc(1, 2, 3, 4);
    Value out;
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "07", 2, Value(value), nullptr));
    EXPECT_EQ(fields(out), "1:02:07:04.00/0");
    EXPECT_EQ(fields(Value(value)), "1:02:07:04.00/0") << "changed in place";
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "-3", 0, Value(value), nullptr));
    EXPECT_EQ(fields(out), "-3:02:07:04.00/0");
    std::string error;
    EXPECT_FALSE(deputy->getObjectValueForString(&out, "x", 2, Value(value), &error));
    EXPECT_FALSE(error.empty());

    // 0 minutes of a drop-frame value are taken off rather than set.
    auto drop = tc(0, 5, 0, 2, HCSMPTETimecodeMode_2997Drop);
    ASSERT_TRUE(deputy->getObjectValueForString(&out, "0", 1, Value(drop), nullptr));
    EXPECT_EQ(fields(out), "0:00:00:02.00/0");
}

// Hours and quarter frames are changed from their defaults, while subframes and the rollover are
// left alone, so the round trip is checked for both kinds of setting.
TEST_F(SMPTEDeputyTest, ArchivesAndCopies)
{
    registerTimecodeFormatterClasses();
    deputy->setDisplaysHours(false);
    deputy->setDisplaysQuarterFrames(true);
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data
            = keyed ? plat::KeyedArchiver::archivedData(Value(deputy)) : plat::Archiver::archivedData(Value(deputy));
        ASSERT_TRUE(data);
        const Value decoded = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(D::staticClass(), *data)
                                    : plat::Unarchiver::unarchivedObject(*data);
        auto copy = decoded.objectAs<D>();
        // Ends the test when nothing was decoded, because the lines below use the pointer.
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->displaysHours());
        EXPECT_TRUE(copy->displaysQuarterFrames());
        EXPECT_FALSE(copy->displaysSubframes());
        EXPECT_TRUE(copy->has24HourRollover());
    }
    auto copy = plat::objectCast<D>(deputy->clone());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->displaysHours());
    EXPECT_TRUE(copy->displaysQuarterFrames());
}

} // namespace
