#include "FormatterTestSupport.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCFormatterClasses.h"
#include "Framework/Timecode/HCHMSTimecodeFormatDeputy.h"
#include "Framework/Timecode/HCSMPTETimecodeFormatDeputy.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Framework/Timecode/Internal/HCHighOrderTyping.h"
#include "Framework/Timecode/TimecodeTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

namespace {

using plat::Value;
using F = HCTimecodeFormatter;

// Starts from a zero time and sets the fields one by one. The sign is a flag apart from them, so
// five seconds below zero is smpte(0, 0, 5, 0, true).
plat::Ref<HCExtendedTimecode> smpte(
    std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t f, bool negative = false)
{
    auto tc
        = HCExtendedTimecode::createWithTimecodeNumberValue(Value(0), HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25);
    tc->setSMPTEHours(h);
    tc->setSMPTEMinutes(m);
    tc->setSMPTESeconds(s);
    tc->setSMPTEFrames(f);
    tc->setIsNegative(negative);
    return tc;
}

// A value that is no timecode reads "(none)", which matches no expected time.
std::string fields(const Value& value)
{
    auto tc = value.objectAs<HCVideoTimecode>();
    return tc ? tctest::smpte(*tc) : "(none)";
}

// Notifications of one formatter: how many, and how many said the bounds changed.
class Changes {
public:
    // The callback keeps a pointer to this object, so it must not move while the token lives. The
    // token is declared after the counters: they are zero before the first notice can arrive, and
    // the token is destroyed before they are.
    explicit Changes(const plat::Ref<F>& formatter)
        : m_token(plat::NotificationCenter::defaultCenter()->addObserver(
            HCTimecodeFormatterFormatChangedNotification, formatter, [this](const plat::Notification& n) {
                ++count;
                if (n.userInfo().count(std::string(HCTimecodeFormatterMinOrMaxChangedKey)))
                    ++bounds;
            }))
    {
    }
    int count {};
    int bounds {};

private:
    plat::ObserverToken m_token;
};

class TimecodeFormatterTest : public tctest::TimecodeTest {
protected:
    void SetUp() override
    {
        registerTimecodeClasses();
        registerTimecodeFormatterClasses();
    }
    // High-order typing keeps state that outlives a formatter, so it is cleared before the next
    // test begins.
    void TearDown() override { resetSMPTEHighOrderTypingForTesting(); }
    test::ScopedFormatterLocale m_dot { "." };
    plat::Ref<F> formatter = F::create();

    // The "error: " prefix keeps a failure from matching any time, so one comparison covers both
    // the outcome and the value.
    std::string parse(std::string_view text)
    {
        Value out;
        std::string error;
        if (!formatter->getObjectValue(&out, text, &error))
            return "error: " + error;
        return fields(out);
    }
};

TEST_F(TimecodeFormatterTest, NewFormatter)
{
    EXPECT_EQ(formatter->timecodeFormat(), HCTimecodeFormatSMPTE);
    EXPECT_TRUE(formatter->minimum().isNull());
    EXPECT_TRUE(formatter->maximum().isNull());
    EXPECT_FALSE(formatter->allowsNegative());
    // This text is the deputy's default. The formatter's own nil symbol is still unset, as the
    // next line shows.
    EXPECT_EQ(formatter->stringForObjectValue(Value()), "\u2014:\u2014:\u2014:\u2014");
    EXPECT_FALSE(formatter->nilSymbol());
    auto prototype = formatter->defaultObjectPrototype().objectAs<HCExtendedTimecode>();
    ASSERT_TRUE(prototype);
    EXPECT_EQ(tctest::smpte(*prototype), "00:00:00;00") << "a zero extended timecode";
    EXPECT_TRUE(formatter->SMPTEDisplaysHours());
    EXPECT_EQ(formatter->HMSSecondsDecimalPlaces(), QorTimecodeFormatterDefaultHMSSecondsDecimalPlaces);
    EXPECT_EQ(formatter->ODTSecondsDecimalPlaces(), 6);
    EXPECT_EQ(formatter->secondaryColorRange(Value(smpte(0, 0, 0, 0))), (plat::Range { plat::NotFound, 0 }));
    EXPECT_TRUE(formatter->respondsToSelector(plat::Selector("setCurrentTimecode:")));
    EXPECT_FALSE(
        formatter->respondsToSelector(plat::Selector("segmentFieldContainsDecimalSeparatorForTag:inObjectValue:")));
    ASSERT_TRUE(formatter->legalCharacterSet());
    EXPECT_TRUE(formatter->legalCharacterSet()->contains(U'+'));
    EXPECT_TRUE(formatter->legalCharacterSet()->contains(U':'));
}

TEST_F(TimecodeFormatterTest, TextForEveryFormat)
{
    auto value = smpte(1, 2, 3, 4);
    struct Row {
        HCTimecodeFormat format;
        const char* text;
    };
    // The value is 3723.16 seconds, since 4 frames of 25 make .160. In frames it is 3723 * 25 + 4
    // = 93079, and at 16 frames to the foot that is 5817 feet and 7 frames. The audio count
    // corresponds to 2000 frames a second.
    static constexpr Row rows[] = {
        { HCTimecodeFormatSMPTE, "01:02:03:04" },
        { HCTimecodeFormatHMS, "01:02:03.160" },
        { HCTimecodeFormatVideoFrames, "93079" },
        { HCTimecodeFormatAudioFrames, "7446320" },
        { HCTimecodeFormatBarsBeats, "1861  3  2  67" },
        { HCTimecodeFormatSeconds, "3723.160000" },
        { HCTimecodeFormatFeetFrames, "5817+07" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        formatter->setTimecodeFormat(row.format);
        EXPECT_EQ(formatter->stringForObjectValue(Value(value)), row.text);
        EXPECT_FALSE(formatter->stringForObjectValue(Value()).empty()) << "a nil symbol for every format";
    }
    // No deputy exists for format 7, so a time gives empty text and no segments, and parsing
    // fails. A null value still counts as one segment, because the nil symbol is a segment of its
    // own, and a symbol set on the formatter is shown without any deputy.
    formatter->setTimecodeFormat(7);
    EXPECT_EQ(formatter->stringForObjectValue(Value(value)), "");
    EXPECT_EQ(formatter->segmentCountInObjectValue(Value(value)), 0);
    EXPECT_EQ(formatter->segmentCountInObjectValue(Value()), 1);
    EXPECT_EQ(parse("1"), "error: No deputy for current format.");
    formatter->setNilSymbol(std::string("none"));
    EXPECT_EQ(formatter->stringForObjectValue(Value()), "none");
}

TEST_F(TimecodeFormatterTest, ParsingCompletesFromTheCurrentValue)
{
    formatter->setNilSymbol(std::string("--"));
    Value out(1);
    ASSERT_TRUE(formatter->getObjectValue(&out, "--", nullptr));
    EXPECT_TRUE(out.isNull()) << "the nil symbol reads as no value";
    // The semicolon comes from the prototype, whose timecode mode differs from the 25 frame mode
    // of smpte().
    EXPECT_EQ(parse("5"), "00:00:00;05") << "no current value: a copy of the prototype";
    formatter->setCurrentTimecode(Value(smpte(1, 2, 3, 4)));
    // A lone number fills the lowest field. With interpretation 0 the fields that weren't typed
    // come from the current value, and with interpretation 1 they become zero.
    EXPECT_EQ(parse("5"), "01:02:03:05");
    formatter->setSMPTEStringInterpretation(1);
    EXPECT_EQ(parse("5"), "00:00:00:05");
    // A sign makes the text an offset under interpretation 1 too: one second is added and the 4
    // frames stay.
    EXPECT_EQ(parse("+1:00"), "01:02:04:04");
    formatter->setCurrentTimecode(Value(3));
    EXPECT_EQ(parse("5"), "error: Object does not conform to protocol");
    // One second less two would be -1 second. The deputies can return negative times, so the
    // formatter has to bring them to zero.
    formatter->setCurrentTimecode(Value(smpte(0, 0, 1, 0)));
    EXPECT_EQ(parse("-2:00"), "00:00:00:00") << "a negative result is zero while negatives are refused";

    std::string replacement = "kept";
    EXPECT_FALSE(formatter->isPartialStringValid(" 1", &replacement, nullptr));
    EXPECT_EQ(replacement, "kept");
    EXPECT_TRUE(formatter->isPartialStringValid("1:2", &replacement, nullptr));
    // Valid text empties the replacement, unlike in the segment number formatter, which leaves it
    // alone.
    EXPECT_EQ(replacement, "");
}

// An empty text hands back the current value as it is.
TEST_F(TimecodeFormatterTest, EmptyTextLeavesTheValueUntouched)
{
    formatter->setSMPTEDisplaysSubframes(true);
    Value out;
    ASSERT_TRUE(formatter->getObjectValue(&out, "", nullptr));
    auto value = out.objectAs<HCVideoTimecode>();
    ASSERT_TRUE(value);
    // The fields would show zero whatever the scale of the time, so the time value itself is
    // compared.
    EXPECT_EQ(value->timeValue(), plat::MediaTime::make(0, 2400000)) << "the prototype's own time";
}

TEST_F(TimecodeFormatterTest, BoundsAndTheirNotifications)
{
    Changes changes(formatter);
    formatter->setMaximum(Value(smpte(0, 1, 0, 0)));
    // The bound is adjusted and not refused: 2 minutes becomes the maximum of 1 minute, and that
    // still counts as a change of bounds.
    formatter->setMinimum(Value(smpte(0, 2, 0, 0)));
    EXPECT_EQ(fields(formatter->minimum()), "00:01:00:00") << "a minimum above the maximum takes the maximum";
    EXPECT_EQ(changes.count, 2);
    EXPECT_EQ(changes.bounds, 2);
    // This is a new object with an equal time, so bounds are compared by value and not by
    // identity.
    formatter->setMaximum(Value(smpte(0, 1, 0, 0)));
    EXPECT_EQ(changes.count, 2) << "the same bound again posts nothing";

    formatter->setCurrentTimecode(Value(smpte(0, 0, 0, 0)));
    // Five minutes is pulled down to the maximum. Both bounds are one minute by now, so any time
    // typed would end there.
    EXPECT_EQ(parse("5:00:00"), "00:01:00:00");

    // Negatives are allowed first so that the minimum below can keep its sign. Refusing them again
    // changes a bound that is already stored, so a caller who wants the old minimum back has to
    // set it anew.
    formatter->setAllowsNegative(true);
    formatter->setMinimum(Value(smpte(0, 0, 5, 0, true)));
    EXPECT_TRUE(formatter->minimum().objectAs<HCVideoTimecode>()->isNegative());
    formatter->setAllowsNegative(false);
    EXPECT_EQ(fields(formatter->minimum()), "00:00:00:00") << "a negative minimum is zeroed when negatives go";

    // The recorder has to exist before the call whose assertion it collects.
    test::ScopedAssertionRecorder recorder;
    formatter->setMinimum(Value(3));
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].description,
        "Invalid object for HCTimecodeFormatter minimum or maximum. Object must "
        "conform to HCBasicTimecode, NSCopying and NSCoding protocols and also implement -compare:");
}

TEST_F(TimecodeFormatterTest, TheNinetyNineHourCap)
{
    formatter->setSMPTEHas24HourRollover(false);
    formatter->setAllowsNegative(true);
    formatter->setCurrentTimecode(Value(smpte(0, 0, 0, 0)));
    // Without the 24 hour rollover a typed time stops at the last frame below 100 hours, frame 24
    // at 25 frames a second. The limit is the same on both sides of zero.
    EXPECT_EQ(parse("120:00:00:00"), "99:59:59:24");
    EXPECT_EQ(parse("-120:00:00:00"), "-99:59:59:24");
    Value out;
    // Five steps from 97 would reach 102. Stepping stops at the last whole hour within the cap and
    // doesn't jump to 99:59:59:24, so the lower fields keep their values.
    formatter->getObjectValueIncrementingSegmentWithTag(&out, 0, 5, Value(smpte(97, 0, 0, 0)));
    EXPECT_EQ(fields(out), "99:00:00:00") << "the last step that stays within";
    formatter->setSMPTEHas24HourRollover(true);
    // With the rollover on the cap no longer applies, and parsing keeps 120 hours as typed without
    // wrapping them.
    EXPECT_EQ(parse("120:00:00:00"), "120:00:00:00");
}

// A value held in whole seconds beyond the cap is pulled onto it where the cap is held exactly:
// in whole seconds it would round to 100:00:00, past the cap.
TEST_F(TimecodeFormatterTest, AValuePulledOntoTheCapStaysWithinIt)
{
    formatter->setSMPTEHas24HourRollover(false);
    // 400000 seconds are 111 hours, 6 minutes and 40 seconds, well past the cap.
    auto wholeSeconds = HCVideoTimecode::createWithTime(plat::MediaTime::make(400000, 1), HCSMPTETimecodeMode_25);
    Value out;
    // A step of 0 leaves the segment alone, so any change in the result comes from the cap.
    formatter->getObjectValueIncrementingSegmentWithTag(&out, 1, 0, Value(wholeSeconds));
    EXPECT_EQ(fields(out), "99:59:59:24");
    // The same number of seconds held at a scale of 2. In this mode the last frame of a second is
    // 29, so the cap ends in 29.
    auto atTheirScale = HCVideoTimecode::createWithTime(plat::MediaTime::make(800000, 2), HCSMPTETimecodeMode_2997);
    formatter->getObjectValueIncrementingSegmentWithTag(&out, 1, 0, Value(atTheirScale));
    EXPECT_EQ(fields(out), "99:59:59:29");
}

TEST_F(TimecodeFormatterTest, SteppingAndSegments)
{
    Value out;
    // Ten seconds down from 5 would pass zero. Only the stepped segment stops at 0, and the 10
    // frames below it are kept.
    formatter->getObjectValueIncrementingSegmentWithTag(&out, 2, -10, Value(smpte(0, 0, 5, 10)));
    EXPECT_EQ(fields(out), "00:00:00:10") << "refused negatives stop the segment at 0";
    formatter->getObjectValueIncrementingSegmentWithTag(&out, 3, 1, Value());
    EXPECT_EQ(fields(out), "00:00:00;01") << "no value steps the prototype";
    formatter->setAllowsNegative(true);
    // Plain subtraction would give -00:00:30:00. The minutes go from 0 to -1 and the 30 seconds
    // are kept, just as the seconds deputy keeps its lower digits.
    formatter->getObjectValueIncrementingSegmentWithTag(&out, 1, -1, Value(smpte(0, 0, 30, 0)));
    EXPECT_EQ(fields(out), "-00:01:30:00") << "with negatives allowed a step crosses zero";
    formatter->setAllowsNegative(false);

    const Value value(smpte(1, 2, 3, 4));
    EXPECT_EQ(formatter->segmentCountInObjectValue(value), 4);
    EXPECT_EQ(formatter->substringRangeForSegmentWithTag(2, value), (plat::Range { 6, 2 }));
    // The tag for no segment gives an empty range at the start, not one marked as not found.
    EXPECT_EQ(
        formatter->substringRangeForSegmentWithTag(HCScrubbableFormatterNoSegmentTag, value), (plat::Range { 0, 0 }));
    // Four segments use the tags 0 to 3, so tag 4 is not shown and has no width.
    EXPECT_EQ(formatter->segmentFieldWidthForTag(4, value), 0);
    EXPECT_EQ(formatter->segmentFieldWidthForTag(0, Value()), 7) << "the nil symbol's length";
    EXPECT_EQ(formatter->substringRangeForSegmentWithTag(0, Value()), (plat::Range { 0, 7 }));

    // Asking for the leading formatter also sets the minimum on the shared instance, to 0 while
    // negatives are refused and to none once they are allowed. The latest request decides for
    // everyone, so ask again after changing allowsNegative or after using another formatter.
    auto leading = formatter->formatterForSegmentTag(0, value);
    EXPECT_EQ(leading, sharedDeputyLeadingTwoDigitNumberFormatter());
    EXPECT_EQ(sharedDeputyLeadingTwoDigitNumberFormatter()->minimum(), 0.0);
    formatter->setAllowsNegative(true);
    (void)formatter->formatterForSegmentTag(0, value);
    EXPECT_FALSE(sharedDeputyLeadingTwoDigitNumberFormatter()->minimum());
    EXPECT_FALSE(formatter->formatterForSegmentTag(4, value));

    // Typing replaces the seconds and nothing else. The result is a separate timecode, whereas the
    // deputy called directly can change the one it is given.
    ASSERT_TRUE(formatter->getObjectValueForString(&out, "09", 2, value, nullptr));
    EXPECT_EQ(fields(out), "01:02:09:04");
    EXPECT_EQ(fields(value), "01:02:03:04") << "the given value is left alone";
    std::string error;
    // A hidden tag and a value of the wrong type both fail, each with its own message.
    EXPECT_FALSE(formatter->getObjectValueForString(&out, "1", 4, value, &error));
    EXPECT_EQ(error, "Segment with tag 4 not visible");
    EXPECT_FALSE(formatter->getObjectValueForString(&out, "1", 2, Value(3), &error));
    EXPECT_EQ(error, "Value doesn't conform to protocol");
}

TEST_F(TimecodeFormatterTest, DeputyPropertiesNotifyOnChange)
{
    Changes changes(formatter);
    formatter->setSMPTEDisplaysQuarterFrames(true);
    formatter->setSMPTEDisplaysQuarterFrames(true);
    EXPECT_EQ(changes.count, 1);
    // Frame division stands for any of the finer displays. Quarter frames already satisfy it, so
    // turning it on keeps them and posts nothing, while turning it off clears them.
    formatter->setSMPTEDisplaysFrameDivision(true);
    EXPECT_TRUE(formatter->SMPTEDisplaysQuarterFrames()) << "already showing a division: nothing changes";
    EXPECT_EQ(changes.count, 1);
    formatter->setSMPTEDisplaysFrameDivision(false);
    EXPECT_FALSE(formatter->SMPTEDisplaysFrameDivision());
    formatter->setHMSSecondsDecimalPlaces(1);
    formatter->setMBeatsDecimalPlaces(2);
    formatter->setFFDisplaysQuarterFrames(true);
    // These setters pass their values on to the deputies. Format 1 is the one for hours, minutes
    // and seconds, and its deputy holds the new count.
    EXPECT_EQ(plat::objectCast<HCHMSTimecodeFormatDeputy>(formatter->deputyForFormat(1))->secondsDecimalPlaces(), 1);
    EXPECT_EQ(formatter->MBeatsDecimalPlaces(), 2);
    EXPECT_TRUE(formatter->FFDisplaysQuarterFrames());
    // None of these settings touches the minimum or maximum, so no notice may carry the bounds
    // key.
    EXPECT_EQ(changes.bounds, 0);
}

TEST_F(TimecodeFormatterTest, FrameDivisionIsObservedThroughItsParts)
{
    // Declared before the token, because the callback writes to it by reference and the token has
    // to be destroyed first.
    std::vector<plat::Value> seen;
    auto token = formatter->observe("SMPTEDisplaysFrameDivision", plat::KeyValueObservingOptions::New,
        [&](const std::string&, const plat::KeyValueChange& change) { seen.push_back(change.newValue); });
    // The observed key is derived: changing one of its parts has to notify its observers with the
    // new derived value.
    formatter->setSMPTEDisplaysSubframes(true);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], plat::Value(true));
    // Setting by key ends in a setter that also notifies, so a second notice for one change would
    // show up in this count.
    formatter->setValue(plat::Value(false), "SMPTEDisplaysSubframes");
    ASSERT_EQ(seen.size(), 2u) << "one notice through key-value coding too";
    EXPECT_EQ(formatter->valueForKey("SMPTEDisplaysFrameDivision"), plat::Value(false));
    // Key-value coding reaches a setting that is held by a deputy as well.
    formatter->setValue(plat::Value(2), "HMSSecondsDecimalPlaces");
    EXPECT_EQ(formatter->HMSSecondsDecimalPlaces(), 2);
}

TEST_F(TimecodeFormatterTest, ArchiveRoundTrips)
{
    // The settings differ from those of a new formatter where the tests show its defaults, so a
    // value lost in the archive can't pass for a stored one. Negatives are allowed before the
    // negative minimum is set.
    formatter->setTimecodeFormat(HCTimecodeFormatHMS);
    formatter->setAllowsNegative(true);
    formatter->setMinimum(Value(smpte(0, 0, 1, 0, true)));
    formatter->setMaximum(Value(smpte(2, 0, 0, 0)));
    // An empty nil symbol is not the same as none: it shows nothing for a null value, where none
    // falls back to the deputy's default.
    formatter->setNilSymbol(std::string(""));
    formatter->setSMPTEStringInterpretation(1);
    formatter->setHMSSecondsDecimalPlaces(2);
    formatter->setSMPTEDisplaysHours(false);
    formatter->setMIsDivisionsFieldDropped(true);
    formatter->setFFSeparator(0);
    formatter->setODTSecondsDecimalPlaces(4);
    // The keyed and the sequential archive have to carry the same settings, so both go through the
    // same checks.
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        auto data = keyed ? plat::KeyedArchiver::archivedData(Value(formatter))
                          : plat::Archiver::archivedData(Value(formatter));
        ASSERT_TRUE(data);
        const Value decoded = keyed ? plat::KeyedUnarchiver::unarchivedObjectOfClass(F::staticClass(), *data)
                                    : plat::Unarchiver::unarchivedObject(*data);
        auto read = decoded.objectAs<F>();
        ASSERT_TRUE(read);
        EXPECT_EQ(read->timecodeFormat(), HCTimecodeFormatHMS);
        EXPECT_TRUE(read->allowsNegative());
        EXPECT_EQ(fields(read->minimum()), "-00:00:01:00");
        EXPECT_EQ(fields(read->maximum()), "02:00:00:00");
        EXPECT_EQ(read->nilSymbol(), "") << "version 4 keeps an empty nil symbol";
        EXPECT_EQ(read->SMPTEStringInterpretation(), 1);
        EXPECT_EQ(read->HMSSecondsDecimalPlaces(), 2);
        EXPECT_FALSE(read->SMPTEDisplaysHours());
        EXPECT_TRUE(read->MIsDivisionsFieldDropped());
        EXPECT_EQ(read->FFSeparator(), 0);
        EXPECT_EQ(read->ODTSecondsDecimalPlaces(), 4);
        ASSERT_TRUE(read->defaultObjectPrototype().objectAs<HCExtendedTimecode>());
    }
}

TEST_F(TimecodeFormatterTest, OlderKeyedArchives)
{
    // Version 1: the deputies come as a dictionary by format number; only 0-6 holding a deputy of
    // that format's class are taken.
    auto hms = HCHMSTimecodeFormatDeputy::create();
    hms->setSecondsDecimalPlaces(5);
    auto archiver = plat::KeyedArchiver::create();
    archiver->encodeInteger(1, "NSQorTimecodeFormatterVersion");
    // Entry "1" matches its format and is taken with its 5 decimals. Entry "0" holds a deputy of
    // another format's class, and "9" is outside the range, so both are skipped and logged.
    archiver->encodeObject(
        Value(plat::Dictionary { { "1", Value(hms) }, { "0", Value(HCHMSTimecodeFormatDeputy::create()) },
            { "9", Value(HCSMPTETimecodeFormatDeputy::create()) } }),
        "QTFFormatDeputies");
    archiver->encodeObject(Value(""), "QTFNilSymbol");
    archiver->encodeInteger(2, "QTFSMPTEStringInterpretation");
    auto unarchiver = plat::KeyedUnarchiver::create(*archiver->encodedData());
    ASSERT_TRUE(unarchiver);
    auto read = F::createWithCoder(*unarchiver);
    EXPECT_EQ(read->HMSSecondsDecimalPlaces(), 5);
    // Skipping the entry doesn't leave the slot empty: a deputy of the right class is there, with
    // the wrong one ignored.
    EXPECT_TRUE(plat::objectCast<HCSMPTETimecodeFormatDeputy>(read->deputyForFormat(0)))
        << "the wrong class is skipped";
    EXPECT_FALSE(read->nilSymbol()) << "up to version 3 an empty nil symbol is none";
    EXPECT_EQ(read->SMPTEStringInterpretation(), 0) << "read only from version 3";
    expectLogged("WARNING: -[HCTimecodeFormatter initWithCoder:] skipping the archived deputy under 0");
    expectLogged("WARNING: -[HCTimecodeFormatter initWithCoder:] skipping the archived deputy under 9");

    // A nil symbol that is no text counts as none.
    auto odd = plat::KeyedArchiver::create();
    odd->encodeInteger(4, "NSQorTimecodeFormatterVersion");
    odd->encodeObject(Value(7), "QTFNilSymbol");
    auto oddReader = plat::KeyedUnarchiver::create(*odd->encodedData());
    ASSERT_TRUE(oddReader);
    auto oddRead = F::createWithCoder(*oddReader);
    EXPECT_FALSE(oddRead->nilSymbol());
    // Version 4 differs from version 1 here: nothing fills the empty slot, and without a deputy a
    // time turns into empty text.
    EXPECT_FALSE(oddRead->deputyForFormat(0)) << "an archive without deputies has none";
    EXPECT_EQ(oddRead->stringForObjectValue(Value(smpte(0, 0, 1, 0))), "");
}

TEST_F(TimecodeFormatterTest, CopyKeepsSettingsNotTheCurrentValue)
{
    formatter->setCurrentTimecode(Value(smpte(0, 0, 1, 0)));
    formatter->setSMPTEDisplaysSubframes(true);
    formatter->setMaximum(Value(smpte(1, 0, 0, 0)));
    auto copy = plat::objectCast<F>(formatter->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->SMPTEDisplaysSubframes());
    EXPECT_EQ(fields(copy->maximum()), "01:00:00:00");
    // The current value belongs to one editing session and isn't copied, while settings and bounds
    // are.
    EXPECT_TRUE(copy->currentTimecode().isNull());
    // Changing the copy has to leave the original alone, which would fail if the two shared a
    // deputy.
    copy->setSMPTEDisplaysSubframes(false);
    EXPECT_TRUE(formatter->SMPTEDisplaysSubframes()) << "the deputies are copied";
}

} // namespace

// Text of ASCII characters is read over its bytes, other text by the scanner; a trailing space of
// either kind is white space, so both readings must agree on every typed form.
TEST_F(TimecodeFormatterTest, ASCIIAndNonASCIITextReadAlike)
{
    // Malformed and empty texts are included on purpose, because the two readings have to agree on
    // their errors as well as on their times.
    static constexpr const char* texts[] = { "5", "1:2:3;4", " 12:34:56;07", "1::2", "::", "1;", ":5", "+1:00", "-2",
        "++1", "+-1", "1 2", "\t1:02", "12345678", "1:2:3:4:5:6", "1,2.3", "x1", "" };
    for (std::int64_t interpretation : { 0, 1 }) {
        formatter->setSMPTEStringInterpretation(interpretation);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " interpretation " + std::to_string(interpretation));
            // The current value is set anew before each reading, so signed and incomplete texts
            // start from the same time in both.
            formatter->setCurrentTimecode(Value(smpte(1, 2, 3, 4)));
            const std::string ascii = parse(std::string(text) + " ");
            formatter->setCurrentTimecode(Value(smpte(1, 2, 3, 4)));
            // The added space lies outside ASCII, which sends otherwise equal text to the scanner.
            // The results are compared with each other and not with fixed times, so this shows
            // agreement, while the tests above check the values themselves.
            EXPECT_EQ(parse(std::string(text) + "\u2003"), ascii);
        }
    }
}
