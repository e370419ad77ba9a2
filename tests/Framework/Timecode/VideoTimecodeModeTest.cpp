/*
 * Pins what HCVideoTimecode answers for each timecode mode: tick rates, frame rates, drop-frame
 * counts, the fallback and the custom mode's own record. Most tests run a table of modes or frame
 * durations through one call, with SCOPED_TRACE naming the row that failed. Wrong input is
 * expected to give a neutral value and to leave a report in the fixture's assertions, so tests
 * that compare the whole report list clear it between steps. The fallback mode is static state
 * shared by all timecodes, and other tests here rely on it being 24.
 */
#include "Framework/Timecode/Internal/HCTimecodeModeTable.h"
#include "TimecodeTestSupport.h"

#include <cmath>

using plat::MediaTime;
using tctest::TimecodeTest;

namespace {

class VideoTimecodeModes : public TimecodeTest { };

} // namespace

TEST_F(VideoTimecodeModes, MinimumTickRates)
{
    struct Row {
        HCSMPTETimecodeMode mode;
        std::uint64_t rate;
    };
    static constexpr Row rows[] = { { 0, 1920000 }, { 1, 1920000 }, { 2, 1920 }, { 3, 2000 }, { 4, 2400000 },
        { 5, 2400000 }, { 6, 2400000 }, { 7, 2400 }, { 8, 4000 }, { 9, 4800000 }, { 10, 4800000 }, { 11, 4800000 },
        { 12, 4800 }, { 13, 7200 }, { 14, 8000 }, { 15, 9600 }, { 17, 1 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        EXPECT_EQ(HCVideoTimecode::minimumTickRateForMode(row.mode), row.rate);
        // Every frame, subframe and quarter frame of the mode is a whole number of ticks.
        if (row.mode < 16) {
            // For mode 2, 1920 / 24 gives 80 ticks per frame; for mode 0, 1920000 × 1.001 / 24
            // gives 80080, which is 80 × 1001. The tolerance absorbs the rounding of 1.001, which
            // has no exact binary form. Mode 17 is kept away from the table by the condition
            // above.
            double ticksPerFrame = static_cast<double>(row.rate) / hcdetail::modeTable[row.mode].videoFrameRate;
            EXPECT_NEAR(ticksPerFrame / 80.0, std::round(ticksPerFrame / 80.0), 1e-6);
        }
    }
    // Even mode 17, whose rate is 1, must answer without a report.
    EXPECT_TRUE(assertions.failures().empty());
}

TEST_F(VideoTimecodeModes, MinimumTickRateOfCustomAndUnknownModesFails)
{
    // One call in Custom mode leaves two reports, the specific one first and then the general one
    // with the mode's number. Both are compared as whole texts, so wording, spelling and order all
    // count.
    EXPECT_EQ(HCVideoTimecode::minimumTickRateForMode(HCSMPTETimecodeModeCustom), 0u);
    EXPECT_EQ(failureTexts(),
        (std::vector<std::string> {
            "Can't find minimum tick rate for Custom mode", "Can't find minimum tick rate for unkown mode: 16" }));
    EXPECT_EQ(assertions.failures()[0].file, "Framework/HCVideoTimecode");
    // Without this the next comparison would still see the two Custom reports.
    assertions.failures().clear();
    EXPECT_EQ(HCVideoTimecode::minimumTickRateForMode(42), 0u);
    EXPECT_EQ(HCVideoTimecode::minimumTickRateForMode(-1), 0u);
    EXPECT_EQ(failureTexts(),
        (std::vector<std::string> {
            "Can't find minimum tick rate for unkown mode: 42", "Can't find minimum tick rate for unkown mode: -1" }));
}

TEST_F(VideoTimecodeModes, TimeRateOfSeveralModes)
{
    const std::vector<HCSMPTETimecodeMode> dropAnd24 = { 6, 2 };
    const std::vector<HCSMPTETimecodeMode> pal = { 2, 3 };
    const std::vector<std::uint64_t> audio = { 48000 };
    const std::vector<std::uint64_t> zero = { 44100, 0 };
    // With no modes and no audio rate there is nothing to combine, so a fixed default is returned;
    // an audio rate alone is returned as it is.
    EXPECT_EQ(HCVideoTimecode::timeRateForTimecodeModes({}), HCTimecodeSCRTimeRate);
    EXPECT_EQ(HCVideoTimecode::timeRateForTimecodeModes({}, audio), 48000u);
    // The result is the least common multiple of the modes' minimum tick rates. Here 2400000 is
    // already a multiple of 1920. For 24 and 25 fps, 1920 and 2000 meet at 48000, which a 48000 Hz
    // audio rate leaves unchanged.
    EXPECT_EQ(HCVideoTimecode::timeRateForTimecodeModes(dropAnd24), 2400000u);
    EXPECT_EQ(HCVideoTimecode::timeRateForTimecodeModes(pal), 48000u);
    EXPECT_EQ(HCVideoTimecode::timeRateForTimecodeModes(pal, audio), 48000u);
    EXPECT_TRUE(assertions.failures().empty());
    // A zero rate has no usable common multiple, so the whole answer becomes 0 and is reported,
    // even though the other rates are valid.
    EXPECT_EQ(HCVideoTimecode::timeRateForTimecodeModes(pal, zero), 0u);
    EXPECT_EQ(failureTexts(), (std::vector<std::string> { "Can't calculate time rate from zero." }));
}

TEST_F(VideoTimecodeModes, FallbackMode)
{
    EXPECT_EQ(HCVideoTimecode::fallbackTimecodeMode(), HCSMPTETimecodeMode_24);
    struct Row {
        HCSMPTETimecodeMode given, stored;
    };
    // Row order matters: 16 comes after 3 was stored, so reading back 2 shows that a refused mode
    // resets the fallback to 24 instead of keeping the previous one. An unknown number such as 99
    // is stored unchanged.
    static constexpr Row rows[] = { { 3, 3 }, { 16, 2 }, { 17, 2 }, { 99, 99 }, { 11, 11 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.given);
        HCVideoTimecode::setFallbackTimecodeMode(row.given);
        EXPECT_EQ(HCVideoTimecode::fallbackTimecodeMode(), row.stored);
    }
    HCVideoTimecode::setFallbackTimecodeMode(3);
    // A zero frame duration names no mode, so creation takes the fallback.
    EXPECT_EQ(HCVideoTimecode::createWithTime(MediaTime::zero(), MediaTime::zero())->timecodeMode(), 3);
    // The setting outlives this test. Leaving 3 here would break the "zero" and "invalid" rows of
    // ModeFromFrameDuration, which expect 2, and the first check above on a repeated run.
    HCVideoTimecode::setFallbackTimecodeMode(HCSMPTETimecodeMode_24);
}

TEST_F(VideoTimecodeModes, ModeFromFrameDuration)
{
    struct Row {
        const char* name;
        MediaTime duration;
        // 1 asks for the drop-frame variant and 2 for the duration variant; 0 and 7 both give the
        // plain mode. Where a rate lacks the requested variant, the plain mode is chosen, as for
        // 30 fps with 1 or 120 fps with 2.
        std::int64_t dropFrame;
        HCSMPTETimecodeMode mode;
    };
    // Durations are matched by value and with some tolerance: 25/600 counts as 1/24, and 100/2997
    // is accepted as 29.97 although it differs slightly from 1001/30000. Zero, invalid and
    // infinite durations end at the fallback mode, whatever variant was asked for.
    const Row rows[] = {
        { "1/24 at scale 600", MediaTime::make(25, 600), 0, 2 },
        { "29.97 as 1001/30000", MediaTime::make(1001, 30000), 0, 5 },
        { "29.97 drop", MediaTime::make(100, 2997), 1, 6 },
        { "29.97 duration", MediaTime::make(2002, 60000), 2, 4 },
        { "23.976 has no drop frame", MediaTime::make(1001, 24000), 1, 1 },
        { "23.976 duration", MediaTime::make(1001, 24000), 2, 0 },
        { "25", MediaTime::make(1, 25), 0, 3 },
        { "drop at 30 is plain 30", MediaTime::make(1, 30), 1, 7 },
        { "50", MediaTime::make(2, 100), 0, 8 },
        { "59.94 drop", MediaTime::make(1001, 60000), 1, 11 },
        { "59.94 duration", MediaTime::make(1001, 60000), 2, 9 },
        { "59.94", MediaTime::make(1001, 60000), 7, 10 },
        { "60", MediaTime::make(1, 60), 0, 12 },
        { "90", MediaTime::make(1, 90), 0, 13 },
        { "100", MediaTime::make(1, 100), 0, 14 },
        { "120", MediaTime::make(1, 120), 2, 15 },
        { "zero", MediaTime::make(0, 600), 0, 2 },
        { "invalid", MediaTime::invalid(), 0, 2 },
        { "infinite", MediaTime::positiveInfinity(), 1, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = HCVideoTimecode::createWithTime(MediaTime::zero(), row.duration, row.dropFrame);
        EXPECT_EQ(tc->timecodeMode(), row.mode);
    }
}

TEST_F(VideoTimecodeModes, UnknownFrameDurationChoosesCustomMode)
{
    // No listed mode runs at 23 fps, so the duration itself supplies the custom rate and time
    // scale. The time is converted to that scale as well: 48/24 is two seconds, which becomes
    // 46/23.
    auto tc = HCVideoTimecode::createWithTime(MediaTime::make(48, 24), MediaTime::make(1, 23));
    EXPECT_EQ(tc->timecodeMode(), HCSMPTETimecodeModeCustom);
    EXPECT_DOUBLE_EQ(tc->videoFrameRate(), 23.0);
    EXPECT_EQ(tc->customVideoModeInfo().preferredTimeScale(), 23);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(46, 23));
    EXPECT_EQ(tc->_bestTimeScale(), 23u);
}

TEST_F(VideoTimecodeModes, FrameRatesAndKinds)
{
    struct Row {
        HCSMPTETimecodeMode mode;
        double video, nominal;
        bool duration, drop;
    };
    // The nominal rate is the whole number that frames are counted by, such as 30 for 29.97.
    // Duration modes count at the true rate, so both of their columns are equal.
    static constexpr Row rows[] = {
        { 0, 24.0 / 1.001, 24.0 / 1.001, true, false },
        { 1, 24.0 / 1.001, 24.0, false, false },
        { 4, 30.0 / 1.001, 30.0 / 1.001, true, false },
        { 5, 30.0 / 1.001, 30.0, false, false },
        { 6, 30.0 / 1.001, 30.0, false, true },
        { 9, 60.0 / 1.001, 60.0 / 1.001, true, false },
        { 11, 60.0 / 1.001, 60.0, false, true },
        { 13, 90.0, 90.0, false, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        auto tc = HCVideoTimecode::createWithTime(MediaTime::zero(), row.mode);
        // This is an exact comparison of doubles. Writing 30000.0 / 1001.0 in the table would fail
        // by the one unit shown below.
        EXPECT_EQ(tc->videoFrameRate(), row.video);
        EXPECT_EQ(tc->nominalFrameRate(), row.nominal);
        EXPECT_EQ(tc->isDuration(), row.duration);
        EXPECT_EQ(tc->isDropFrame(), row.drop);
    }
    // The same double as 24000/1001; the 30 and 60 quotients lie one unit above 30000/1001, 60000/1001.
    EXPECT_EQ(24.0 / 1.001, 24000.0 / 1001.0);
    EXPECT_EQ(30.0 / 1.001, std::nextafter(30000.0 / 1001.0, 100.0));
    EXPECT_EQ(60.0 / 1.001, std::nextafter(60000.0 / 1001.0, 100.0));
    EXPECT_TRUE(assertions.failures().empty());
}

TEST_F(VideoTimecodeModes, InvalidAndUnknownModesReportAndAnswerNeutrally)
{
    auto invalid = HCVideoTimecode::createWithTime(MediaTime::zero(), HCSMPTETimecodeModeInvalid);
    EXPECT_EQ(invalid->videoFrameRate(), 30.0);
    EXPECT_TRUE(failed("HCVideoTimecode: no video frame rate for HCSMPTETimecodeModeInvalid"));
    EXPECT_FALSE(invalid->isDropFrame());
    EXPECT_FALSE(invalid->isDuration());
    EXPECT_TRUE(failed("HCVideoTimecode: Can't provide SMPTE information in mode HCSMPTETimecodeModeInvalid"));
    EXPECT_EQ(invalid->_bestTimeScale(), 1u);

    assertions.failures().clear();
    auto unknown = HCVideoTimecode::createWithTime(MediaTime::zero(), 40);
    EXPECT_EQ(unknown->videoFrameRate(), 30.0);
    EXPECT_EQ(unknown->nominalFrameRate(), 30.0);
    EXPECT_FALSE(unknown->isDropFrame());
    EXPECT_FALSE(unknown->isDuration());
    // Creation and four questions leave just two reports, both naming videoFrameRate. The list is
    // compared whole, so a report from the drop-frame or duration question would fail here.
    EXPECT_EQ(failureTexts(),
        (std::vector<std::string> { "-[HCVideoTimecode videoFrameRate] unknown timecode mode",
            "-[HCVideoTimecode videoFrameRate] unknown timecode mode" }));
}

TEST_F(VideoTimecodeModes, DropFrameCounts)
{
    struct Row {
        HCSMPTETimecodeMode mode;
        std::uint32_t minute, tenMinutes, hour;
    };
    // Mode 6 skips two numbers a minute except in every tenth: 1800 - 2 = 1798, 10 × 1798 + 2 =
    // 17982, and six times that is 107892. Mode 11 skips four, giving 3596 and 35964. Mode 4
    // reaches the same counts as mode 6 by another way, since 60 × 29.97 is about 1798.2.
    static constexpr Row rows[] = {
        { 6, 1798, 17982, 107892 }, { 11, 3596, 35964, 215784 }, { 5, 1800, 18000, 108000 }, { 3, 1500, 15000, 90000 },
        { 4, 1798, 17982, 107892 }, // 60 × 29.97..., truncated
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.mode);
        auto tc = HCVideoTimecode::createWithTime(MediaTime::zero(), row.mode);
        EXPECT_EQ(tc->privateFramesPerMinute(), row.minute);
        EXPECT_EQ(tc->privateFramesPerTenMinutes(), row.tenMinutes);
        EXPECT_EQ(tc->privateFramesPerHour(), row.hour);
    }
}

TEST_F(VideoTimecodeModes, CustomModeRecord)
{
    // Without a frame duration, the custom rate comes from how the time was given: 1 for a value
    // in seconds, and the time scale, here 600, for a MediaTime.
    auto seconds = HCVideoTimecode::createWithTimecodeNumberValue(2.0, HCTimecodeUseSeconds, HCSMPTETimecodeModeCustom);
    EXPECT_EQ(seconds->videoFrameRate(), 1.0);
    auto ticks = HCVideoTimecode::createWithTime(MediaTime::make(1200, 600), HCSMPTETimecodeModeCustom);
    EXPECT_EQ(ticks->videoFrameRate(), 600.0);
    EXPECT_EQ(ticks->_bestTimeScale(), 0u);

    // A fractional rate can't serve as an integer time scale, so 27000000 is used, and the two
    // seconds become 54000000 ticks.
    ticks->setCustomVideoFrameRate(23.5);
    EXPECT_EQ(ticks->customVideoModeInfo().frameRate(), 23.5);
    EXPECT_EQ(ticks->customVideoModeInfo().preferredTimeScale(), 27000000);
    EXPECT_EQ(ticks->timeValue(), MediaTime::make(54000000, 27000000));

    // A rate of 0.5 is refused with a log line and replaced by 30. Being whole, 30 is its own time
    // scale, and the time is still two seconds: 60/30.
    ticks->setCustomVideoFrameRate(0.5);
    expectLogged("WARNING: -[HCVideoTimecode setCustomVideoFrameRate:] passed invalid frames per second: 0.500000. "
                 "Using 30 fps.");
    EXPECT_EQ(ticks->customVideoModeInfo().frameRate(), 30.0);
    EXPECT_EQ(ticks->customVideoModeInfo().preferredTimeScale(), 30);
    EXPECT_EQ(ticks->timeValue(), MediaTime::make(60, 30));

    auto other = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), HCSMPTETimecodeMode_25);
    // Outside Custom mode the setter changes neither the record nor the time.
    other->setCustomVideoFrameRate(50.0);
    EXPECT_EQ(other->customVideoModeInfo().frameRate(), 0.0);
    EXPECT_EQ(other->timeValue(), MediaTime::make(1, 1));
}

TEST_F(VideoTimecodeModes, CustomRecordCopies)
{
    auto record = _HCCustomVideoModeInfo::create();
    EXPECT_EQ(record->frameRate(), 0.0);
    EXPECT_EQ(record->preferredTimeScale(), 0);
    record->setFrameRate(12.5);
    record->setPreferredTimeScale(27000000);
    auto copy = plat::objectCast<_HCCustomVideoModeInfo>(record->clone());
    ASSERT_TRUE(copy);
    // The clone must be a separate object, or changing one timecode's custom rate would change the
    // other's.
    EXPECT_NE(copy, record);
    EXPECT_EQ(copy->frameRate(), 12.5);
    EXPECT_EQ(copy->preferredTimeScale(), 27000000);
    EXPECT_TRUE(_HCCustomVideoModeInfo::staticClass().supportsSecureCoding());
    // The archived name differs from the C++ class name, so renaming the class must not alter it.
    EXPECT_EQ(_HCCustomVideoModeInfo::staticClass().archivedName(), "_NSQorCustomVideoModeInfo");
}
