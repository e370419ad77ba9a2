/*
 * Checks how HCTimecode converts between video frames, audio frames, seconds and clock fields, and
 * how it picks a time scale that suits both the video mode and the audio rate. Many tests build a
 * value through one helper that starts at zero, sets the phase frame and then the video frame, and
 * they read the same instant back in other units. Two counting rules run through the expectations:
 * a stepped SMPTE 272M sequence for some pairs of mode and rate, and plain seconds times rate for
 * the others. The error cases compare reported failures and log lines by their exact text.
 */
#include "Framework/Timecode/HCTimecode.h"
#include "TimecodeTestSupport.h"

#include <limits>

using plat::MediaTime;
using tctest::smpte;
using tctest::TimecodeTest;

namespace {

class AudioTimecode : public TimecodeTest { };

// The best rate gives a scale on which video and audio frames are both whole ticks where that is
// possible. For 29.97 at 48000 the scale is 2400000, so a video frame is 80080 ticks and an audio
// frame 50, and no rounding blurs the counts.
plat::Ref<HCTimecode> audioAtFrame(
    HCSMPTETimecodeMode mode, std::uint64_t rate, std::uint64_t frame, std::uint64_t phase = 0)
{
    auto tc = HCTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode, rate);
    tc->setAudioFrameSequencePhaseFrame(phase);
    tc->setVideoFrames(frame);
    return tc;
}

// Two numbers near the signed 64-bit limit add up past it, and the sum becomes positive infinity
// instead of wrapping. The test that uses this asserts the infinity before it relies on it.
plat::Ref<HCTimecode> nonNumericAudio()
{
    auto tc = HCTimecode::createWithTimecodeNumberValue(std::numeric_limits<std::int64_t>::max() - 1, 1, 2, 48000);
    tc->addTimecodeNumberValue(std::numeric_limits<std::int64_t>::max(), false);
    return tc;
}

} // namespace

// An audio rate that is left out or zero falls back to the scale of the value's own time: 600 for
// 3/600, 24 for 48 ticks at 24. A value held in seconds has no such scale and gets 1.
TEST_F(AudioTimecode, Initialisers)
{
    auto plain = HCTimecode::create();
    EXPECT_EQ(plain->timecodeMode(), HCSMPTETimecodeMode_2997Drop);
    EXPECT_EQ(plain->audioFrameRate(), 1u); // the zero time's scale
    EXPECT_EQ(plain->audioFrameSequencePhaseFrame(), 0u);

    auto fromDuration = HCTimecode::createWithTime(MediaTime::make(1, 1), MediaTime::make(1, 25));
    EXPECT_EQ(fromDuration->timecodeMode(), HCSMPTETimecodeMode_25);
    EXPECT_EQ(fromDuration->audioFrameRate(), 1u);

    auto withRate = HCTimecode::createWithTime(MediaTime::make(1, 1), MediaTime::make(1, 25), 0, 48000);
    EXPECT_EQ(withRate->audioFrameRate(), 48000u);
    EXPECT_EQ(withRate->timeValue(), MediaTime::make(48000, 48000)); // moved to the common scale

    auto zeroRate = HCTimecode::createWithTime(MediaTime::make(3, 600), MediaTime::make(1, 25), 0, 0);
    EXPECT_EQ(zeroRate->audioFrameRate(), 600u);
    auto seconds = HCTimecode::createWithTimecodeNumberValue(1.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25, 0);
    EXPECT_EQ(seconds->audioFrameRate(), 1u);
    auto ticks = HCTimecode::createWithTimecodeNumberValue(48, 24, HCSMPTETimecodeMode_24);
    EXPECT_EQ(ticks->audioFrameRate(), 24u);
    // This check has to stay ahead of the next value, which reports a failure on purpose.
    EXPECT_TRUE(assertions.failures().empty());

    // A best scale needs a real audio rate, so zero is reported here, unlike in the cases above.
    // The value is still built, on scale 2000, and that scale then serves as its audio rate.
    auto best = HCTimecode::createWithTimecodeNumberValue(5, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25, 0);
    EXPECT_TRUE(failed("Can't calculate best time rate with 0 sample rate"));
    EXPECT_EQ(best->audioFrameRate(), 2000u);
}

TEST_F(AudioTimecode, WhenSMPTE272MApplies)
{
    struct Row {
        HCSMPTETimecodeMode mode;
        std::uint64_t rate;
        bool applies;
    };
    // The mode and the rate decide together. 48000 applies in modes 1, 5 and 6; 44100 applies in
    // mode 6 and 32000 in mode 5, but neither does in mode 1, and 96000 does not apply even in
    // mode 6.
    static constexpr Row rows[] = {
        { 5, 48000, true },
        { 6, 48000, true },
        { 1, 48000, true },
        { 0, 48000, false },
        { 4, 48000, false },
        { 6, 44100, true },
        { 1, 44100, false },
        { 5, 32000, true },
        { 1, 32000, false },
        { 7, 48000, false },
        { 6, 96000, false },
        { 11, 48000, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.mode << " at " << row.rate);
        EXPECT_EQ(audioAtFrame(row.mode, row.rate, 0)->usingSMPTE272MConversion(), row.applies);
    }
}

// A 29.97 frame lasts 1601.6 audio frames at 48000, so successive video frames hold 1602, 1601,
// 1602, 1601 and 1602, which add up to 8008 over five. Frame 7 is one whole sequence plus two
// frames: 8008 + 3203 = 11211.
TEST_F(AudioTimecode, SMPTE272MSampleCounts)
{
    struct Row {
        const char* name;
        HCSMPTETimecodeMode mode;
        std::uint64_t rate, frame, phase, audioFrames;
    };
    // The other rates have longer sequences: 147147 audio frames over 100 video frames at 44100,
    // and 16016 over 15 at 32000. Frame 1798 is 359 sequences and three frames. Modes 1 and 0
    // agree because 23.976 at 48000 gives a whole 2002 per frame, stepped or linear.
    static constexpr Row rows[] = {
        { "48k frame 0", 6, 48000, 0, 0, 0 },
        { "48k frame 1", 6, 48000, 1, 0, 1602 },
        { "48k frame 2", 6, 48000, 2, 0, 3203 },
        { "48k frame 3", 6, 48000, 3, 0, 4805 },
        { "48k frame 4", 6, 48000, 4, 0, 6406 },
        { "48k frame 5", 6, 48000, 5, 0, 8008 },
        { "48k frame 7", 6, 48000, 7, 0, 11211 },
        { "48k without drop frame", 5, 48000, 7, 0, 11211 },
        { "48k a minute of drop frame", 6, 48000, 1798, 0, 1798 / 5 * 8008 + 4805 },
        { "44.1k frame 23", 6, 44100, 23, 0, 33844 },
        { "44.1k frame 100", 6, 44100, 100, 0, 147147 },
        { "32k frame 15", 5, 32000, 15, 0, 16016 },
        { "23.976 holds 2002 each", 1, 48000, 9, 0, 9 * 2002 },
        { "the sequence starts at the phase frame", 6, 48000, 4, 3, 1602 },
        { "23.976 duration mode is linear", 0, 48000, 9, 0, 9 * 2002 },
        { "25 fps is linear", 3, 48000, 3, 0, 3 * 1920 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = audioAtFrame(row.mode, row.rate, row.frame, row.phase);
        EXPECT_EQ(tc->audioFrames(), row.audioFrames);
    }
    EXPECT_TRUE(assertions.failures().empty());
}

TEST_F(AudioTimecode, SettingAudioFrames)
{
    auto tc = audioAtFrame(HCSMPTETimecodeMode_2997Drop, 48000, 0);
    // Video frame 1 begins at audio frame 1602, so 1603 lies inside it. The leftover audio frame
    // is kept as 2400000 / 48000 = 50 ticks, which is why the count reads back as 1603 and not
    // 1602.
    tc->setAudioFrames(1603);
    EXPECT_EQ(tc->videoFrames(), 1u);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(80080 + 50, 2400000)); // frame 1 plus one audio frame
    EXPECT_EQ(tc->audioFrames(), 1603u);

    // Every audio frame of two sequences reads back at both rates.
    for (std::uint64_t rate : { 48000u, 44100u }) {
        SCOPED_TRACE(rate);
        // One value serves the whole loop, so each write must replace the position completely,
        // with nothing carried over from the count before.
        auto value = audioAtFrame(HCSMPTETimecodeMode_2997Drop, rate, 0);
        for (std::uint64_t frames = 0; frames < 20000; frames += 7) {
            value->setAudioFrames(frames);
            ASSERT_EQ(value->audioFrames(), frames);
        }
    }

    auto linear = audioAtFrame(HCSMPTETimecodeMode_25, 48000, 0);
    linear->setAudioFrames(72000);
    EXPECT_EQ(linear->seconds(), 1.5);
    EXPECT_EQ(linear->audioFrames(), 72000u);

    // Audio frames are counted from the phase frame, so 1602 is one full video frame after frame
    // 10.
    auto phased = audioAtFrame(HCSMPTETimecodeMode_2997, 48000, 0, 10);
    phased->setAudioFrames(1602);
    EXPECT_EQ(phased->videoFrames(), 11u);
}

TEST_F(AudioTimecode, AddingAndSubtractingAudioFrames)
{
    auto tc = audioAtFrame(HCSMPTETimecodeMode_2997Drop, 48000, 2, 1);
    EXPECT_EQ(tc->audioFrames(), 1602u); // one frame past the phase frame
    // Two video frames past the phase frame hold 3203 audio frames, so 3204 is one audio frame
    // into video frame 1 + 2 = 3. Taking off 1601 leaves 1603, again one past a frame start.
    tc->addAudioFrames(1602);
    EXPECT_EQ(tc->audioFrames(), 3204u);
    EXPECT_EQ(tc->videoFrames(), 3u);
    tc->subtractAudioFrames(1601);
    EXPECT_EQ(tc->audioFrames(), 1603u);
    tc->subtractAudioFrames(5000); // more than it holds: back to the phase frame
    EXPECT_EQ(tc->videoFrames(), 1u);
    EXPECT_FALSE(tc->isNegative());
    EXPECT_EQ(tc->audioFrames(), 0u);

    // Linear counting has no floor at the phase frame: subtraction runs through zero.
    // audioFrames() then gives the magnitude, 24000, and the sign is read separately.
    auto linear = audioAtFrame(HCSMPTETimecodeMode_25, 48000, 0);
    linear->subtractAudioFrames(24000);
    EXPECT_TRUE(linear->isNegative());
    EXPECT_EQ(linear->seconds(), -0.5);
    EXPECT_EQ(linear->audioFrames(), 24000u);
    linear->addAudioFrames(48000);
    EXPECT_EQ(linear->seconds(), 0.5);

    // Values held in seconds follow the same linear rule: 0.25 - 24000 / 48000 = -0.25. Setting
    // 12000 writes only the magnitude, 12000 / 48000 = 0.25.
    auto seconds = HCTimecode::createWithTimecodeNumberValue(0.25, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25, 48000);
    seconds->subtractAudioFrames(24000);
    EXPECT_EQ(seconds->seconds(), -0.25);
    seconds->setAudioFrames(12000); // the sign stays
    EXPECT_EQ(seconds->seconds(), -0.25);
}

TEST_F(AudioTimecode, NegativeValuesUnderSMPTE272MAreReported)
{
    auto tc = audioAtFrame(HCSMPTETimecodeMode_2997Drop, 48000, 3);
    tc->setIsNegative(true);
    EXPECT_EQ(tc->audioFrames(), 4805u); // of the magnitude, after the report
    EXPECT_TRUE(failed("No SMPTE 272M audio frames conversion of negative time value"));
    // Frame 3 comes before phase frame 5, so there is no position in the sequence to count from.
    // The result is 0, with a report.
    auto early = audioAtFrame(HCSMPTETimecodeMode_2997Drop, 48000, 3, 5);
    EXPECT_EQ(early->audioFrames(), 0u);
    EXPECT_TRUE(failed("invalid time for SMPTE 272M audio frames conversion: video frames must not be less than audio "
                       "frame sequence phase frame (sequencePhaseFrame)"));
}

TEST_F(AudioTimecode, Rates)
{
    struct Row {
        const char* name;
        HCSMPTETimecodeMode mode;
        std::uint64_t audio, best;
    };
    // The best scale is a common multiple where one fits: 352800000 is 147 times the 2400000 of
    // 29.97 and 8000 times 44100. Where none fits in 32 bits, the larger of the video scale and
    // the audio rate is used, so one of the two may no longer fall on whole ticks.
    static constexpr Row rows[] = {
        { "29.97 at 48k", 6, 48000, 2400000 },
        { "24 at 44.1k", 2, 44100, 1411200 },
        { "29.97 at 44.1k", 6, 44100, 352800000 },
        { "no common scale within 32 bits: the larger", 6, 96001, 2400000 },
        { "a large audio rate wins", 2, 2147483647, 2147483647 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = HCTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, row.mode, row.audio);
        EXPECT_EQ(tc->_bestTimeScale(), row.best);
        EXPECT_EQ(tc->timeRate(), row.best);
    }

    // Changing the audio rate picks a new scale and rewrites the ticks, but the instant stays at
    // 1.5 seconds: 1.5 * 2400000 = 3600000, then 1.5 * 352800000 = 529200000.
    auto tc = HCTimecode::createWithTimecodeNumberValue(1.5, HCTimecodeUseSeconds, HCSMPTETimecodeMode_2997Drop, 48000);
    tc->setTimeRate(HCTimecodeBestTimeRate);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(3600000, 2400000));
    tc->setAudioFrameRate(44100);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(529200000, 352800000));
    tc->setAudioFrameRate(44100);
    EXPECT_EQ(tc->audioFrameRate(), 44100u);
    // Zero again means the scale of the time held, which is still the one chosen for 44100. The
    // value in seconds below gets 1 and stays in seconds.
    tc->setAudioFrameRate(0);
    EXPECT_EQ(tc->audioFrameRate(), 352800000u);

    auto inSeconds
        = HCTimecode::createWithTimecodeNumberValue(1.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25, 48000);
    inSeconds->setAudioFrameRate(0);
    EXPECT_EQ(inSeconds->audioFrameRate(), 1u);
    EXPECT_TRUE(inSeconds->useSeconds());
}

TEST_F(AudioTimecode, CustomFrameRateTakesACommonScale)
{
    // A duration of 1/23 matches no standard mode and makes the mode custom. The scale is 23 *
    // 48000 = 1104000, so two seconds are 2208000 ticks; each later rate change rescales them
    // without moving the instant.
    auto tc = HCTimecode::createWithTime(MediaTime::make(2, 1), MediaTime::make(1, 23), 0, 48000);
    EXPECT_EQ(tc->timecodeMode(), HCSMPTETimecodeModeCustom);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(2208000, 1104000));
    tc->setCustomVideoFrameRate(25.0);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(96000, 48000));
    // 54000000 is 1125 times 48000, while half of it would be 562.5 times, so audio frames would
    // miss whole ticks.
    tc->setCustomVideoFrameRate(23.5);
    EXPECT_EQ(tc->timeValue().timescale, 54000000); // with 48000, the SCR rate doubles
    EXPECT_EQ(tc->seconds(), 2.0);
}

TEST_F(AudioTimecode, ClockTime)
{
    // 3725.5 seconds are 1 hour, 2 minutes and 5.5 seconds. The fields come back without the sign,
    // which stays with the value.
    auto tc = HCTimecode::createWithTimecodeNumberValue(-3725.5, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25, 48000);
    std::int64_t h = 0, m = 0;
    double s = 0;
    tc->getHMSHours(&h, &m, &s);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(m, 2);
    EXPECT_EQ(s, 5.5);
    // Each output pointer may be null; the call only has to return.
    tc->getHMSHours(nullptr, nullptr, nullptr);

    // Setters keep the other fields and the sign; no field is range-checked.
    tc->setHMSMinutes(10);
    EXPECT_EQ(tc->seconds(), -(3600.0 + 600.0 + 5.5));
    tc->setHMSHours(0);
    EXPECT_EQ(tc->seconds(), -605.5);
    tc->setHMSSeconds(0.25);
    EXPECT_EQ(tc->seconds(), -600.25);
    tc->setHMSMinutes(75);
    EXPECT_EQ(tc->seconds(), -4500.25);

    // The same clock operations on a value held in ticks. Unlike the setters, adding and
    // subtracting can change the sign: 7261.75 - 3 * 3600 = -3538.25.
    auto media = HCTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25, 48000);
    media->setHMSSeconds(1.5);
    media->setHMSHours(2);
    EXPECT_EQ(media->seconds(), 7201.5);
    media->addHMSHours(0, 1, 0.25);
    EXPECT_EQ(media->seconds(), 7261.75);
    media->subtractHMSHours(3, 0, 0.0);
    EXPECT_EQ(media->seconds(), -3538.25);
    // A negative delta is refused and the value is left alone. The report names addHMSHours even
    // though subtractHMSHours was called.
    media->subtractHMSHours(0, -1, 0.0);
    EXPECT_EQ(failureTexts(),
        (std::vector<std::string> { "-[HCTimecode addHMSHours:minutes:seconds:] requires nonnegative deltas." }));
    EXPECT_EQ(media->seconds(), -3538.25);
}

TEST_F(AudioTimecode, ClampedHoursKeepTheSign)
{
    auto tc = HCTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25, 48000);
    // Only the hours are clamped, from 111 to 99; the remaining 120.5 seconds are kept. The clamp
    // works on the magnitude, so a negative value does not end up at the lower bound of 0.
    tc->privateSetSecondsWithClampedHours(-(111 * 3600.0 + 120.5));
    expectLogged("-[HCVideoTimecode privateClampIntegerValue:min:max:warn:] clamping a value to [0,99]");
    EXPECT_EQ(tc->seconds(), -(99 * 3600.0 + 120.5));
    tc->privateSetSecondsWithClampedHours(7200.0);
    EXPECT_EQ(tc->seconds(), 7200.0);
}

TEST_F(AudioTimecode, NonNumericValuesLogAndStay)
{
    struct Row {
        const char* name;
        void (*operation)(HCTimecode&);
        const char* line;
    };
    // Each operation has its own log line. The getter row also checks its fallback result, 0,
    // while the others must leave the infinite time as it was.
    static const Row rows[] = {
        { "audio frames", [](HCTimecode& t) { EXPECT_EQ(t.audioFrames(), 0u); },
            "ERROR: Can't calculate audio frames with non-numeric internal time. Returning 0." },
        { "set audio frames", [](HCTimecode& t) { t.setAudioFrames(5); },
            "ERROR: Can't set audio frames with non-numeric internal time. Timecode unchanged" },
        { "add audio frames", [](HCTimecode& t) { t.addAudioFrames(5); },
            "ERROR: Can't add audio frames with non-numeric internal time. Timecode unchanged" },
        { "subtract audio frames", [](HCTimecode& t) { t.subtractAudioFrames(5); },
            "ERROR: Can't subtract audio frames with non-numeric internal time. Timecode unchanged" },
        { "set hours", [](HCTimecode& t) { t.setHMSHours(5); },
            "ERROR: Can't set HMS hours with non-numeric internal time. Timecode unchanged." },
        { "set minutes", [](HCTimecode& t) { t.setHMSMinutes(5); },
            "ERROR: Can't set HMS minutes with non-numeric internal time. Timecode unchanged." },
        { "set seconds", [](HCTimecode& t) { t.setHMSSeconds(5); },
            "ERROR: Can't set HMS seconds with non-numeric internal time. Timecode unchanged." },
        { "add", [](HCTimecode& t) { t.addHMSHours(0, 0, 1); },
            "ERROR: Can't add HMS with non-numeric internal time. Timecode unchanged." },
        { "subtract", [](HCTimecode& t) { t.subtractHMSHours(0, 0, 1); },
            "ERROR: Can't subtract HMS with non-numeric internal time. Timecode unchanged." },
        { "audio frame rate", [](HCTimecode& t) { t.setAudioFrameRate(44100); },
            "ERROR: Can't set audio frame rate with non-numeric internal time. Timecode unchanged" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = nonNumericAudio();
        ASSERT_TRUE(tc->timeValue().isPositiveInfinity());
        // Drops whatever building the infinite value logged, so that the comparison below sees
        // only the line from the operation.
        log.clear();
        row.operation(*tc);
        EXPECT_EQ(log.lines(), std::vector<std::string> { row.line });
        log.expect(row.line);
        EXPECT_TRUE(tc->timeValue().isPositiveInfinity());
    }
}

TEST_F(AudioTimecode, EqualityCopyAndDescription)
{
    // Equality covers the phase frame and the audio rate as well as the time: changing either one
    // breaks it, even though all three values sit at video frame 10.
    auto a = audioAtFrame(HCSMPTETimecodeMode_2997Drop, 48000, 10);
    auto b = audioAtFrame(HCSMPTETimecodeMode_2997Drop, 48000, 10);
    EXPECT_TRUE(a->isEqual(*b));
    b->setAudioFrameSequencePhaseFrame(2);
    EXPECT_FALSE(a->isEqual(*b));
    auto c = audioAtFrame(HCSMPTETimecodeMode_2997Drop, 44100, 10);
    EXPECT_FALSE(a->isEqual(*c));
    // A plain video timecode at the same time and mode is not equal to the audio one, yet the
    // hashes match. That is allowed, since a hash only has to agree for equal values.
    auto video = HCVideoTimecode::createWithTime(a->timeValue(), HCSMPTETimecodeMode_2997Drop);
    EXPECT_FALSE(a->isEqual(*video));
    EXPECT_EQ(a->hash(), video->hash());

    auto copy = plat::objectCast<HCTimecode>(b->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isEqual(*b));
    EXPECT_EQ(copy->audioFrameSequencePhaseFrame(), 2u);
    EXPECT_EQ(copy->audioFrameRate(), 48000u);

    // The qualified call skips virtual dispatch and gets the base class text, to which the audio
    // class adds two lines.
    EXPECT_EQ(a->description(),
        a->HCVideoTimecode::description()
            + "\naudio frame rate: 48000 audio frames per second\nSMPTE 272M sequence phase frame: 0");
}
