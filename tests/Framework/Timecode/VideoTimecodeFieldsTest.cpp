/*
 * Checks how HCVideoTimecode turns the time it holds, as media time ticks or as plain seconds,
 * into SMPTE fields and frame counts, and how writes to those fields change the time. Tables pin
 * down single conversions, while loops and seeded random runs compare a value that went through
 * many writes with one built afresh or written another way. A value remembers fields between
 * calls, so the order of reads and writes matters and several tests look for stale state. The rest
 * covers sign, time scales, mode changes, overflow and the log lines or assertions that bad input
 * leaves in the fixture.
 */
#include "TimecodeTestSupport.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <random>

using plat::MediaTime;
using tctest::atFrame;
using tctest::smpte;
using tctest::TimecodeTest;

namespace {

class VideoTimecodeFields : public TimecodeTest {
protected:
    /// A value whose media time overflowed to +infinity.
    plat::Ref<HCVideoTimecode> nonNumeric(HCSMPTETimecodeMode mode = HCSMPTETimecodeMode_24)
    {
        // The start is one below the largest 64-bit count, so it is still numeric and is accepted
        // as it is. Adding 10 at scale 1 then overflows to infinity, a state that the time
        // initialisers would replace by zero.
        auto tc
            = HCVideoTimecode::createWithTime(MediaTime::make(std::numeric_limits<std::int64_t>::max() - 1, 1), mode);
        tc->addTimecodeNumberValue(10, false);
        EXPECT_TRUE(tc->timeValue().isPositiveInfinity());
        return tc;
    }
};

::testing::AssertionResult readsAs(HCSMPTETimecodeMode mode, std::uint64_t frames, const char* expected)
{
    // Returns a result object instead of asserting here, so the failure is reported at the
    // caller's row with the frame, the mode and both texts.
    auto tc = atFrame(mode, frames);
    std::string text = smpte(*tc);
    if (text == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << frames << " in mode " << mode << " reads " << text
                                         << ", expected " << expected;
}

// The inverse of readsAs(): writes a label into a fresh zero value and returns the frame it stands
// for. The fresh value ensures that no remembered fields take part.
std::uint64_t frameOf(HCSMPTETimecodeMode mode, std::int64_t h, std::int64_t m, std::int64_t s, std::int64_t f)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode);
    tc->privateSetSMPTEHours(h, m, s, f, 0.0);
    return tc->videoFrames();
}

} // namespace

TEST_F(VideoTimecodeFields, InitIsDropFrameZeroAtScaleOne)
{
    auto tc = HCVideoTimecode::create();
    EXPECT_EQ(tc->timecodeMode(), HCSMPTETimecodeMode_2997Drop);
    EXPECT_EQ(tc->timeValue(), MediaTime::zero());
    EXPECT_EQ(smpte(*tc), "00:00:00;00");
    EXPECT_EQ(tc->timeValue(), MediaTime::zero()); // reading changes nothing
    // At 30000/1001 frames per second and scale 2400000 a frame lasts 2400000 * 1001 / 30000 =
    // 80080 ticks. The write has to leave scale 1, which cannot hold that length.
    tc->setSMPTEFrames(3);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(3 * 80080, 2400000)); // a write stores the best time scale
    EXPECT_EQ(tc->customVideoModeInfo().frameRate(), 0.0);
}

// Maps frame counts to labels. At 29.97, minute 0 of every ten has 1800 frames and the other nine
// have 1798, so ten minutes are 1800 + 9 * 1798 = 17982 and an hour is 107892. Second 0 of a short
// minute has 28 labels, which puts second 1 of minute 1 at frame 1828. At 59.94 four labels go, so
// ten minutes are 3600 + 9 * 3596 = 35964.
TEST_F(VideoTimecodeFields, DropFrameReading)
{
    struct Row {
        const char* name;
        HCSMPTETimecodeMode mode;
        std::uint64_t frames;
        const char* text;
    };
    static constexpr Row rows[] = {
        // 29.97: labels 0 and 1 are skipped at second 0 of minutes 1-9 of every ten.
        { "last frame of minute 0", 6, 1799, "00:00:59;29" },
        { "first frame of minute 1 skips two labels", 6, 1800, "00:01:00;02" },
        { "second 1 of minute 1", 6, 1828, "00:01:01;00" },
        { "last frame of minute 1", 6, 1800 + 1797, "00:01:59;29" },
        { "minute 2 skips again", 6, 1800 + 1798, "00:02:00;02" },
        { "last frame before ten minutes", 6, 17981, "00:09:59;29" },
        { "minute 10 keeps every label", 6, 17982, "00:10:00;00" },
        { "label 1 exists at minute 10", 6, 17983, "00:10:00;01" },
        { "minute 11 skips", 6, 17982 + 1800, "00:11:00;02" },
        { "one hour", 6, 107892, "01:00:00;00" },
        { "hours are not wrapped at 24", 6, 107892 * 25, "25:00:00;00" },
        // 59.94: four labels skipped.
        { "59.94 last of minute 0", 11, 3599, "00:00:59;59" },
        { "59.94 minute 1 skips four", 11, 3600, "00:01:00;04" },
        { "59.94 second 1", 11, 3656, "00:01:01;00" },
        { "59.94 minute 10", 11, 35964, "00:10:00;00" },
        { "59.94 one hour", 11, 215784, "01:00:00;00" },
        // Plain counting at the same rates.
        { "29.97 without drop", 5, 1800, "00:01:00:00" },
        { "59.94 without drop", 10, 3600, "00:01:00:00" },
        { "25", 3, 90061, "01:00:02:11" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(readsAs(row.mode, row.frames, row.text));
    }
}

// Maps labels back to frame counts. Skipped labels collapse onto the first existing one, so ;00,
// ;01 and ;02 of minute 1 are all frame 1800. Minute 19 is the 17982 frames before minute 10, 1800
// for minute 10 itself and 1798 for each of minutes 11 to 18. Fields beyond their range count on:
// second 1 with frame 45 is 30 + 45 = 75.
TEST_F(VideoTimecodeFields, DropFrameWriting)
{
    struct Row {
        const char* name;
        HCSMPTETimecodeMode mode;
        std::int64_t h, m, s, f;
        std::uint64_t frames;
    };
    static constexpr Row rows[] = {
        { "dropped label 0 counts as the first that exists", 6, 0, 1, 0, 0, 1800 },
        { "dropped label 1 as well", 6, 0, 1, 0, 1, 1800 },
        { "first existing label", 6, 0, 1, 0, 2, 1800 },
        { "second 1", 6, 0, 1, 1, 0, 1828 },
        { "minute 10 has label 0", 6, 0, 10, 0, 0, 17982 },
        { "minute 19", 6, 0, 19, 0, 2, 17982 + 1800 + 8 * 1798 },
        { "one hour", 6, 1, 0, 0, 0, 107892 },
        { "59.94 dropped labels", 11, 0, 1, 0, 3, 3600 },
        { "59.94 first existing", 11, 0, 1, 0, 4, 3600 },
        { "minutes above 59 count on", 6, 0, 60, 0, 0, 107892 },
        { "frames beyond the last label count on", 5, 0, 0, 1, 45, 75 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(frameOf(row.mode, row.h, row.m, row.s, row.f), row.frames);
    }
}

TEST_F(VideoTimecodeFields, FieldsRoundTripThroughEveryFrame)
{
    // Reading a frame and writing its fields gives the frame back, across many minute and
    // ten-minute boundaries of both drop-frame rates and a plain rate.
    static constexpr HCSMPTETimecodeMode modes[] = { 6, 11, 3 };
    for (HCSMPTETimecodeMode mode : modes) {
        SCOPED_TRACE(mode);
        auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode);
        auto scratch = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode);
        // Walks frame by frame through the first hundred of each thousand and by 37 elsewhere.
        // This covers long runs and many different labels without visiting all 40000 frames.
        for (std::uint64_t frame = 0; frame < 40000; frame += (frame % 1000 < 100 ? 1 : 37)) {
            tc->setVideoFrames(frame);
            std::int64_t h = 0, m = 0, s = 0, f = 0;
            tc->getSMPTEHours(&h, &m, &s, &f, nullptr, nullptr);
            ASSERT_LT(s, 60);
            ASSERT_LT(f, static_cast<std::int64_t>(tc->nominalFrameRate()));
            // The fields go into a second value, so the one that was read cannot simply answer
            // with the frame it was given.
            scratch->privateSetSMPTEHours(h, m, s, f, 0.0);
            ASSERT_EQ(scratch->videoFrames(), frame) << smpte(*tc);
        }
    }
}

// A million hours are 107,892,000,000 frames, far beyond 32 bits, so this fails if any step of the
// frame or hour arithmetic is narrower than 64 bits.
TEST_F(VideoTimecodeFields, LargeHourCountsDoNotWrap)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_2997Drop);
    tc->setSMPTEHours(1000000);
    EXPECT_EQ(tc->videoFrames(), 1000000ull * 107892);
    EXPECT_EQ(tc->SMPTEHours(), 1000000);
    EXPECT_EQ(tc->SMPTEMinutes(), 0);
}

TEST_F(VideoTimecodeFields, DurationModeReadsClockTime)
{
    auto tc = HCVideoTimecode::createWithTime(MediaTime::make(3, 2), HCSMPTETimecodeMode_2997Duration);
    // Starting at -1 shows that each output is written, even where the answer is 0.
    std::int64_t h = -1, m = -1, s = -1, f = -1;
    double fraction = -1;
    tc->privateGetSMPTEHours(&h, &m, &s, &f, &fraction);
    EXPECT_EQ((std::vector<std::int64_t> { h, m, s, f }), (std::vector<std::int64_t> { 0, 0, 1, 14 }));
    EXPECT_NEAR(fraction, 0.985, 0.001);
    // Writing clock time: 14.985 frames past second 1 is 1.5 s again.
    tc->privateSetSMPTEHours(0, 0, 1, 14, fraction);
    EXPECT_NEAR(tc->seconds(), 1.5, 1e-6);
    // Frames at or beyond the nominal rate carry one second; the rest stays a fraction of it.
    tc->privateSetSMPTEHours(0, 0, 59, 30, 0.0);
    // Thirty frames at 29.97 per second last 1.001 s, so 59 s and frame 30 come to 60.001 s, which
    // is what this expression works out.
    EXPECT_NEAR(tc->seconds(), 60.0 + (30.0 - 30.0 / 1.001) / (30.0 / 1.001), 1e-6);
}

TEST_F(VideoTimecodeFields, FractionAsSubframesAndQuarterFrames)
{
    struct Row {
        const char* name;
        double fraction;
        std::int64_t subframes, quarterFrames;
    };
    // A frame has 80 subframes and 4 quarter frames. 1/80 - 0.0005 is 0.96 of a subframe and must
    // still read 1, so the conversion allows for rounding before it truncates. 0.9995 is 79.96
    // subframes and must stay at 79, because 80 would already be the next frame.
    static constexpr Row rows[] = {
        { "zero", 0.0, 0, 0 },
        { "one half", 0.5, 40, 2 },
        { "a quarter written as 0.25", 0.25, 20, 1 },
        { "just below a subframe reads it", 1.0 / 80 - 0.0005, 1, 0 },
        { "caps at the last", 0.9995, 79, 3 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Held in seconds, so the fraction is kept as written rather than rounded to a tick.
        auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25);
        tc->privateSetSMPTEHours(0, 0, 3, 7, row.fraction);
        std::int64_t f = 0, sf = 0, qf = 0;
        tc->getSMPTEHours(nullptr, nullptr, nullptr, &f, &sf, &qf);
        EXPECT_EQ(f, 7);
        EXPECT_EQ(sf, row.subframes);
        EXPECT_EQ(qf, row.quarterFrames);
        // The single readers are separate entry points and have to agree with the combined one.
        EXPECT_EQ(tc->SMPTESubframes(), row.subframes);
        EXPECT_EQ(tc->SMPTEQuarterFrames(), row.quarterFrames);
    }
}

TEST_F(VideoTimecodeFields, SingleFieldSetters)
{
    struct Row {
        const char* name;
        HCSMPTETimecodeMode mode;
        std::int64_t h, m, s, f;
        // A pointer to the setter under test, which lets one loop run all six of them.
        void (HCVideoTimecode::*setter)(std::int64_t);
        std::int64_t argument;
        const char* expected;
    };
    // Values beyond a field's range carry upwards. 75 minutes on hour 1 give 02:15; 9 quarter
    // frames are two frames and a quarter, so frame 3 becomes 5. In drop frame, 59 s plus 30
    // frames is frame 1800 and reads 00:01:00;02.
    const Row rows[] = {
        { "frames beyond a second roll over by counting", 7, 0, 0, 10, 0, &HCVideoTimecode::setSMPTEFrames, 35,
            "00:00:11:05" },
        { "minutes of 75 carry an hour once", 7, 1, 0, 0, 0, &HCVideoTimecode::setSMPTEMinutes, 75, "02:15:00:00" },
        { "seconds of 60 carry into minutes and hours", 7, 0, 59, 0, 3, &HCVideoTimecode::setSMPTESeconds, 60,
            "01:00:00:03" },
        { "hours keep the rest", 3, 0, 12, 34, 5, &HCVideoTimecode::setSMPTEHours, 7, "07:12:34:05" },
        { "frame rollover counts dropped labels", 6, 0, 0, 59, 0, &HCVideoTimecode::setSMPTEFrames, 30, "00:01:00;02" },
        { "frames set on a dropped label move to the first", 6, 0, 1, 0, 5, &HCVideoTimecode::setSMPTEFrames, 0,
            "00:01:00;02" },
        { "subframes of a whole frame carry it", 3, 0, 0, 1, 24, &HCVideoTimecode::setSMPTESubframes, 80,
            "00:00:02:00" },
        { "quarter frames carry", 3, 0, 0, 1, 3, &HCVideoTimecode::setSMPTEQuarterFrames, 9, "00:00:01:05" },
        { "last label at 25 is 24", 3, 0, 0, 1, 0, &HCVideoTimecode::setSMPTEFrames, 24, "00:00:01:24" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, row.mode);
        tc->privateSetSMPTEHours(row.h, row.m, row.s, row.f, 0.0);
        (tc.get()->*row.setter)(row.argument);
        EXPECT_EQ(smpte(*tc), row.expected);
    }
    EXPECT_TRUE(assertions.failures().empty());
}

// A value remembers the fields it last read or wrote; whatever the steps, it must read what a
// fresh value holding the same time reads.
TEST_F(VideoTimecodeFields, FieldsAfterManyWritesReadAsAFreshValue)
{
    using Setter = void (HCVideoTimecode::*)(std::int64_t);
    // The order must match the limits below, since one random index picks both the setter and the
    // range of its argument.
    const Setter setters[] = { &HCVideoTimecode::setSMPTEHours, &HCVideoTimecode::setSMPTEMinutes,
        &HCVideoTimecode::setSMPTESeconds, &HCVideoTimecode::setSMPTEFrames, &HCVideoTimecode::setSMPTESubframes,
        &HCVideoTimecode::setSMPTEQuarterFrames };
    const std::int64_t limits[] = { 30, 70, 70, 130, 200, 9 }; // past each field's range, to roll over
    std::mt19937_64 random(11);
    for (HCSMPTETimecodeMode mode :
        { HCSMPTETimecodeMode_2997Drop, HCSMPTETimecodeMode_5994Drop, HCSMPTETimecodeMode_2997, HCSMPTETimecodeMode_25,
            HCSMPTETimecodeMode_23976, HCSMPTETimecodeMode_120, HCSMPTETimecodeMode_2997Duration }) {
        SCOPED_TRACE(mode);
        auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, mode);
        for (int step = 0; step < 3000; ++step) {
            const std::size_t which = random() % std::size(setters);
            const auto argument = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(limits[which]));
            // Flips the sign from time to time so that carries are tried on negative values too.
            // At step 0 the value is zero and stays unsigned.
            if (step % 500 == 0)
                tc->setIsNegative(!tc->isNegative());
            (tc.get()->*setters[which])(argument);
            // Built from the stored time alone, this value has no remembered fields and must work
            // them out. Any difference means that the other one kept fields that no longer match
            // its time.
            auto fresh = HCVideoTimecode::createWithTime(tc->timeValue(), mode);
            std::int64_t a[6] {}, b[6] {};
            tc->getSMPTEHours(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
            fresh->getSMPTEHours(&b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
            ASSERT_TRUE(std::equal(std::begin(a), std::end(a), std::begin(b)))
                << "step " << step << ": " << smpte(*tc, true) << " against " << smpte(*fresh, true);
            if (!fresh->isDuration()) { // counting modes read the fraction of the last frame exactly
                double fraction = -1.0;
                fresh->privateGetSMPTEHours(nullptr, nullptr, nullptr, nullptr, &fraction);
                ASSERT_EQ(fraction, fresh->privateVideoFramesFractionalPart()) << "step " << step;
            }
        }
    }
    EXPECT_TRUE(assertions.failures().empty());
}

// Setting several fields at once is the single setters in turn, whatever the value and the
// fields: same time, sign, fields and reports, and the same state for the writes that follow.
TEST_F(VideoTimecodeFields, SettingFieldsAtOnceIsTheSettersInTurn)
{
    // A fixed seed gives the same sequence of numbers on each run, so the round named in a failure
    // can be tried again.
    std::mt19937_64 random(29);
    const auto pick = [&random](std::initializer_list<std::int64_t> choices) {
        return *(choices.begin() + static_cast<std::ptrdiff_t>(random() % choices.size()));
    };
    // Draws one field. One time in eight it is absent, which leaves that field unwritten; one time
    // in eight it is an edge case, from a negative through the exact limit to 2^40; one time in
    // eight it is 0. The remaining five are ordinary values below the limit.
    const auto field = [&](std::int64_t end) -> std::optional<std::int64_t> {
        switch (random() % 8) {
        case 0:
            return std::nullopt;
        case 1:
            return pick({ -1, 0, end - 1, end, end + 7, 100, std::int64_t(1) << 24, std::int64_t(1) << 40 });
        case 2:
            return 0; // fields of zero drop the sign
        default:
            return static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(end));
        }
    };
    // Besides counting and duration modes the list holds the custom mode and 99, which is no known
    // mode, so error paths are compared as well.
    const HCSMPTETimecodeMode modes[] = { HCSMPTETimecodeMode_2997Drop, HCSMPTETimecodeMode_5994Drop,
        HCSMPTETimecodeMode_2997, HCSMPTETimecodeMode_25, HCSMPTETimecodeMode_23976, HCSMPTETimecodeMode_120,
        HCSMPTETimecodeMode_2997Duration, HCSMPTETimecodeModeCustom, 99 };
    log.allowAny(); // unknown modes report on every step; both ways must report the same
    for (int round = 0; round < 4000; ++round) {
        const HCSMPTETimecodeMode mode = modes[random() % std::size(modes)];
        // One of the five choices is 1, so about a fifth of the rounds hold seconds and the others
        // hold ticks.
        const std::uint64_t rate = pick({ 0, 0, 0, 1, 600 }) == 1 ? HCTimecodeUseSeconds : HCTimecodeBestTimeRate;
        auto a = HCVideoTimecode::createWithTimecodeNumberValue(0, rate, mode);
        // The custom rate has to be in place before the frame count below, since frames cannot be
        // turned into time without it. Half steps such as 24.5 give rates that are not whole
        // numbers.
        if (mode == HCSMPTETimecodeModeCustom)
            a->setCustomVideoFrameRate(pick({ 24, 30, 48 }) + 0.5 * static_cast<double>(random() % 2));
        // A third of the rounds start within the first 40 frames, where clearing a field easily
        // reaches zero and the sign is at stake. The others spread over 30 hours at 30 frames per
        // second.
        a->setVideoFrames(random() % (random() % 3 == 0 ? 40 : 30 * 3600 * 30));
        if (random() % 3 == 0)
            a->setSMPTESubframes(static_cast<std::int64_t>(random() % 80));
        if (random() % 4 == 0)
            a->setIsNegative(true);
        if (random() % 4 == 0)
            a->setSMPTEFrames(static_cast<std::int64_t>(random() % 20)); // a write already pending
        // Cloned after all the preparation, so both values start with the same time, sign,
        // remembered fields and pending write.
        auto b = std::static_pointer_cast<HCVideoTimecode>(a->clone());
        const HCSMPTEFieldValues fields { field(30), field(60), field(60), field(30) };
        // The collections hold entries from earlier rounds too, so the counts are taken before the
        // first of the two calls and used as a baseline.
        const std::size_t reportsBefore = assertions.failures().size(), linesBefore = log.lines().size();
        a->setSMPTEFields(fields);
        const std::size_t reportsOfA = assertions.failures().size() - reportsBefore,
                          linesOfA = log.lines().size() - linesBefore;
        // The qualified name bypasses the override and runs the base class version on the same
        // kind of object. That is the reference for the combined write above.
        b->HCSMPTETimecode::setSMPTEFields(fields);
        // The difference now covers both calls, so twice the first call's count means that the
        // second reported exactly as often.
        ASSERT_EQ(assertions.failures().size() - reportsBefore, 2 * reportsOfA) << "round " << round;
        ASSERT_EQ(log.lines().size() - linesBefore, 2 * linesOfA) << "round " << round;
        // Compares the first call's log lines with those of the second, which follow directly
        // after. The count check before it guarantees that the second range is long enough.
        ASSERT_TRUE(std::equal(log.lines().begin() + static_cast<std::ptrdiff_t>(linesBefore),
            log.lines().begin() + static_cast<std::ptrdiff_t>(linesBefore + linesOfA),
            log.lines().begin() + static_cast<std::ptrdiff_t>(linesBefore + linesOfA)));
        // The first pass compares the results of the combined write. The second runs after one
        // more identical write to both, so hidden state that differs without changing the visible
        // fields comes to light.
        for (int check = 0; check < 2; ++check) {
            SCOPED_TRACE(testing::Message() << "round " << round << " mode " << mode << " check " << check);
            ASSERT_EQ(a->isNegative(), b->isNegative());
            ASSERT_EQ(smpte(*a, true), smpte(*b, true));
            double fa = -1.0, fb = -1.0;
            a->privateGetSMPTEHours(nullptr, nullptr, nullptr, nullptr, &fa);
            b->privateGetSMPTEHours(nullptr, nullptr, nullptr, nullptr, &fb);
            // NaN is not equal to itself, so two NaN results are accepted explicitly as a match.
            ASSERT_TRUE(fa == fb || (std::isnan(fa) && std::isnan(fb))) << fa << " against " << fb;
            const MediaTime ta = a->timeValue(), tb = b->timeValue();
            // Compared member by member, so that the same time stored at another scale, or with
            // other flags or epoch, also fails.
            ASSERT_TRUE(
                ta.value == tb.value && ta.timescale == tb.timescale && ta.flags == tb.flags && ta.epoch == tb.epoch)
                << plat::description(ta) << " against " << plat::description(tb);
            const double sa = a->seconds(), sb = b->seconds();
            ASSERT_TRUE(sa == sb || (std::isnan(sa) && std::isnan(sb))) << sa << " against " << sb;
            const auto frames = static_cast<std::int64_t>(random() % 25);
            a->setSMPTEFrames(frames);
            b->setSMPTEFrames(frames);
        }
    }
}

// Subframes and quarter frames are two views of one fraction, so writing either replaces the
// other. Quarter 1 turns the half into 0.25, or 20 subframes; 70 subframes are 0.875, which reads
// as quarter 3. The frame itself stays at 3.
TEST_F(VideoTimecodeFields, SubframeSettersReplaceTheFraction)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25);
    tc->privateSetSMPTEHours(0, 0, 1, 3, 0.5);
    tc->setSMPTEQuarterFrames(1);
    EXPECT_EQ(tc->SMPTESubframes(), 20);
    tc->setSMPTESubframes(70);
    EXPECT_EQ(tc->SMPTEQuarterFrames(), 3);
    EXPECT_EQ(tc->SMPTEFrames(), 3);
}

TEST_F(VideoTimecodeFields, NegativeArgumentsAreReported)
{
    auto tc = atFrame(HCSMPTETimecodeMode_25, 30);
    tc->setSMPTEMinutes(-1);
    // The report names the private setter that does the checking, although the call came in
    // through the public one.
    EXPECT_TRUE(failed("-[HCVideoTimecode privateSetSMPTEMinutes:] - Invalid argument"));
    EXPECT_EQ(assertions.failures()[0].file, "Framework/HCVideoTimecode");
}

// Field setters and setVideoFrames() work on the magnitude and keep the sign. Setting seconds to 5
// on -00:01:01:00 gives -00:01:05:00, further from zero, and a frame count of 25 becomes -25 when
// read with its sign.
TEST_F(VideoTimecodeFields, FieldSettersKeepTheSign)
{
    for (std::uint64_t rate : { HCTimecodeBestTimeRate, HCTimecodeUseSeconds }) {
        SCOPED_TRACE(rate);
        auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, rate, HCSMPTETimecodeMode_25);
        tc->setTimeRate(rate);
        tc->setSeconds(-61.0);
        EXPECT_TRUE(tc->isNegative());
        EXPECT_EQ(smpte(*tc), "-00:01:01:00");
        tc->setSMPTESeconds(5);
        EXPECT_EQ(smpte(*tc), "-00:01:05:00");
        tc->setSMPTEFrames(20);
        EXPECT_EQ(smpte(*tc), "-00:01:05:20");
        tc->setVideoFrames(25);
        EXPECT_EQ(smpte(*tc), "-00:00:01:00");
        EXPECT_EQ(tc->signedVideoFrames(), -25);
    }
}

// Writing fields of zero into a negative value leaves no sign for the next write to keep.
TEST_F(VideoTimecodeFields, FieldsOfZeroDropTheSign)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_25);
    // At 25 frames per second 0.2 s is 5 frames, so setting frames to 0 leaves nothing but zero.
    tc->setSeconds(-0.2);
    EXPECT_EQ(smpte(*tc), "-00:00:00:05");
    tc->setSMPTEFrames(0);
    EXPECT_FALSE(tc->isNegative());
    tc->setSMPTEFrames(3);
    EXPECT_EQ(smpte(*tc), "00:00:00:03");
    // Three frames are 240 ticks, 80 per frame at this scale. The positive tick count confirms
    // that the old sign is gone from the stored time and not just from the text.
    EXPECT_EQ(tc->timeValue().value, 240);
}

// Counting modes cut off the unfinished frame, so 2.5 reads 2; duration mode rounds to the
// nearest, with halves away from zero, so it reads 3. The sign is applied afterwards, and both
// storage forms have to agree.
TEST_F(VideoTimecodeFields, VideoFramesOfFractionalValues)
{
    struct Row {
        const char* name;
        HCSMPTETimecodeMode mode;
        double frames;
        std::uint64_t magnitude;
        std::int64_t signedFrames;
    };
    static constexpr Row rows[] = {
        { "counting truncates", 2, 2.5, 2, 2 },
        { "counting truncates toward zero", 2, -2.5, 2, -2 },
        { "duration rounds", 0, 2.5, 3, 3 },
        { "duration rounds away from zero", 0, -2.5, 3, -3 },
        { "duration rounds down below a half", 0, 2.4, 2, 2 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (std::uint64_t rate : { HCTimecodeBestTimeRate, HCTimecodeUseSeconds }) {
            auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, rate, row.mode);
            tc->setSeconds(row.frames / tc->videoFrameRate());
            EXPECT_EQ(tc->videoFrames(), row.magnitude);
            EXPECT_EQ(tc->signedVideoFrames(), row.signedFrames);
        }
    }
}

TEST_F(VideoTimecodeFields, SignedVideoFrames)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_24);
    tc->setSignedVideoFrames(-48);
    EXPECT_EQ(tc->seconds(), -2.0);
    EXPECT_EQ(tc->videoFrames(), 48u);
    EXPECT_DOUBLE_EQ(tc->privateVideoFramesFractionalPart(), 0.0);
    // Two and a quarter frames below zero. The private parts come back as 2 and 0.25, both without
    // a sign, so a caller has to ask for the sign separately.
    tc->setSeconds(-2.25 / 24.0);
    EXPECT_EQ(tc->privateWholeVideoFrames(), 2u);
    EXPECT_NEAR(tc->privateVideoFramesFractionalPart(), 0.25, 1e-9);
}

// Changing the rate converts the time instead of reinterpreting its ticks: one second becomes
// 1920/1920 and then 600/600. In the seconds form the rate reads as 1 and there is no valid media
// time, so callers must check useSeconds() before using timeValue().
TEST_F(VideoTimecodeFields, TimeRates)
{
    auto media = HCVideoTimecode::createWithTime(MediaTime::make(4800, 2400), HCSMPTETimecodeMode_30);
    EXPECT_EQ(media->timeRate(), 2400u);
    media->setTimeRate(HCTimecodeUseSeconds);
    EXPECT_TRUE(media->useSeconds());
    EXPECT_EQ(media->seconds(), 2.0);
    EXPECT_EQ(media->timeRate(), 1u);
    EXPECT_FALSE(media->timeValue().isValid());

    auto seconds = HCVideoTimecode::createWithTimecodeNumberValue(-1.5, HCTimecodeUseSeconds, HCSMPTETimecodeMode_30);
    seconds->setTimeRate(2400);
    EXPECT_FALSE(seconds->useSeconds());
    EXPECT_EQ(seconds->timeValue(), MediaTime::make(-3600, 2400));

    auto best = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), HCSMPTETimecodeMode_24);
    best->setTimeRate(HCTimecodeBestTimeRate);
    EXPECT_EQ(best->timeValue(), MediaTime::make(1920, 1920));
    best->setTimeRate(600);
    EXPECT_EQ(best->timeValue(), MediaTime::make(600, 600));

    // A negative time scale is read as written and kept at the positive scale from then on.
    auto raw
        = HCVideoTimecode::createWithTime(MediaTime { -3600, -2400, MediaTime::ValidFlag, 0 }, HCSMPTETimecodeMode_30);
    EXPECT_EQ(raw->timeRate(), 2400u);
    EXPECT_EQ(raw->timeValue(), MediaTime::make(3600, 2400));
}

TEST_F(VideoTimecodeFields, NumberValues)
{
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(48, 24, HCSMPTETimecodeMode_24);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(48, 24));
    EXPECT_EQ(tc->timecodeNumberValue(), plat::Value(48));
    tc->setIsNegative(true);
    // The number is taken as a magnitude, so 72 on a negative value gives -72. Zero cannot carry a
    // sign, and writing it drops the minus for good.
    tc->setTimecodeNumberValue(72);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(-72, 24)); // the sign stays
    tc->setTimecodeNumberValue(0);
    EXPECT_FALSE(tc->isNegative());

    // In the custom mode with no frame rate set, the best rate comes out as 27000000 and the 5 is
    // taken as ticks of it.
    auto best = HCVideoTimecode::createWithTimecodeNumberValue(5, HCTimecodeBestTimeRate, HCSMPTETimecodeModeCustom);
    EXPECT_EQ(best->timeValue(), MediaTime::make(5, 27000000));
    auto wide
        = HCVideoTimecode::createWithTimecodeNumberValue((std::uint64_t(1) << 63) + 5, 2400, HCSMPTETimecodeMode_30);
    // A count beyond 63 bits spills into the epoch: 2^63 + 5 less the largest signed value, 2^63 -
    // 1, leaves 6 with epoch 1.
    EXPECT_EQ(wide->timeValue(), MediaTime::makeWithEpoch(6, 2400, 1));
}

// A negative, NaN or huge number cannot be a tick count. It is logged and stored as the largest
// value with epoch 1 instead of wrapping to some ordinary time.
TEST_F(VideoTimecodeFields, TicksMaxedOutSaturates)
{
    auto tc = HCVideoTimecode::createWithTime(MediaTime::make(10, 600), HCSMPTETimecodeMode_24);
    tc->setTimecodeNumberValue(-5);
    expectLogged("ticks maxed out");
    EXPECT_EQ(tc->timeValue(), MediaTime::makeWithEpoch(std::numeric_limits<std::int64_t>::max(), 600, 1));
    // Cleared between the cases so that each one has to produce the message itself.
    log.clear();
    tc->setTimecodeNumberValue(std::numeric_limits<double>::quiet_NaN());
    expectLogged("ticks maxed out");
    log.clear();
    tc->setTimecodeNumberValue(1e30);
    expectLogged("ticks maxed out");
    // An ordinary number fully replaces the saturated state, epoch included, and its fraction is
    // cut off: 12.75 becomes 12 ticks.
    tc->setTimecodeNumberValue(12.75);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(12, 600));
}

// Zero has no sign in either storage form, even when built from -0.0 or told to be negative.
TEST_F(VideoTimecodeFields, Sign)
{
    auto zero = HCVideoTimecode::createWithTimecodeNumberValue(-0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    EXPECT_FALSE(zero->isNegative());
    zero->setIsNegative(true);
    EXPECT_FALSE(zero->isNegative());
    auto media = HCVideoTimecode::createWithTime(MediaTime::zero(), HCSMPTETimecodeMode_24);
    media->setIsNegative(true);
    EXPECT_FALSE(media->isNegative());
    media->setSeconds(3.0);
    media->setIsNegative(true);
    EXPECT_EQ(media->seconds(), -3.0);
    // The call sets the sign and does not toggle it, so repeating it changes nothing.
    media->setIsNegative(true);
    EXPECT_EQ(media->seconds(), -3.0);
    media->clearTimecode();
    EXPECT_EQ(media->timeValue(), MediaTime::make(0, 1));
}

TEST_F(VideoTimecodeFields, SetSecondsKeepsOrChangesTheScale)
{
    auto tc = HCVideoTimecode::createWithTime(MediaTime::make(0, 2400000), HCSMPTETimecodeMode_2997);
    tc->setSeconds(1.25);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(3000000, 2400000));
    // 1e13 s at scale 2400000 would be 2.4e19 ticks, above the 64-bit limit of about 9.2e18. At
    // 600000 it is 6e18 and fits, so the scale is lowered and a warning logged.
    tc->setSeconds(1e13);
    expectLogged("WARNING: HCTimecode time scale changed in -setSeconds:. May cause problems down the line.");
    EXPECT_EQ(tc->timeValue().timescale, 600000);
}

TEST_F(VideoTimecodeFields, DegenerateSecondsBecomeZeroAndAreLoggedOnce)
{
    const std::string line
        = "HCVideoTimecode WARNING: Degenerate value for seconds (1.000000e-07) from "
          "-setTimecodNumberValue: or -initWithTimecodeNumberValue:::. Normalizing to 0. Will only log once.";
    // The warning appears once per process, and which value triggers it depends on the tests that
    // ran before. Both texts are therefore allowed, and the count at the end may be 0 or 1.
    log.expect(line);
    log.expect("HCVideoTimecode WARNING: Degenerate value for seconds (-5.000000e-07) from "
               "-setTimecodNumberValue: or -initWithTimecodeNumberValue:::. Normalizing to 0. Will only log once.");
    auto tc = HCVideoTimecode::createWithTimecodeNumberValue(1.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    tc->setSeconds(1e-7);
    EXPECT_EQ(tc->seconds(), 0.0);
    tc->setSeconds(-5e-7);
    EXPECT_EQ(tc->seconds(), 0.0);
    // Two microseconds are small but above the threshold, so the value must be kept exactly.
    tc->setSeconds(2e-6);
    EXPECT_EQ(tc->seconds(), 2e-6);
    EXPECT_LE(log.lines().size(), 1u); // the first case in the process only
}

TEST_F(VideoTimecodeFields, ModeChangesConvertTheTimeScale)
{
    auto tc = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), HCSMPTETimecodeMode_24);
    tc->setTimecodeMode(HCSMPTETimecodeMode_2997Drop);
    EXPECT_EQ(tc->timeValue(), MediaTime::make(2400000, 2400000));
    EXPECT_EQ(smpte(*tc), "00:00:00;29"); // one second is 29.97 frames
    // Frame 30 reads 00:00:01;00. Keeping the label while changing the mode makes it frame 25 at
    // 25 frames per second, so the time itself moves from 1.001 s to 1 s.
    tc->setVideoFrames(30);
    auto preserved = tc->timecodePreservingSMPTEWithMode(HCSMPTETimecodeMode_25);
    EXPECT_EQ(preserved->timecodeMode(), HCSMPTETimecodeMode_25);
    EXPECT_EQ(smpte(*preserved), "00:00:01:00");

    auto drop = atFrame(HCSMPTETimecodeMode_2997Drop, 1800);
    auto plain = drop->timecodePreservingSMPTEWithMode(HCSMPTETimecodeMode_2997);
    EXPECT_EQ(smpte(*plain), "00:01:00:02");
    // Without skipped labels 00:01:00:02 is 60 * 30 + 2 = 1802. The same label stood for frame
    // 1800 in drop frame.
    EXPECT_EQ(plain->videoFrames(), 1802u);
    EXPECT_EQ(smpte(*drop), "00:01:00;02");

    // Into the custom mode before its rate is set: the time is kept, then moved by the rate.
    auto custom = HCVideoTimecode::createWithTime(MediaTime::make(3, 2), HCSMPTETimecodeMode_25);
    custom->setTimecodeMode(HCSMPTETimecodeModeCustom);
    EXPECT_EQ(custom->timeValue(), MediaTime::make(3, 2));
    // Once the rate is known the scale can follow it: 1.5 s at 24 is 36 ticks.
    custom->setCustomVideoFrameRate(24.0);
    EXPECT_EQ(custom->timeValue(), MediaTime::make(36, 24));
}

// Both limits are inclusive and the value is changed through the pointer. With the last argument
// true, a clamp is also logged. A minimum above the maximum is a caller's mistake and is reported
// as an assertion.
TEST_F(VideoTimecodeFields, Clamp)
{
    std::int64_t value = 120;
    auto tc = HCVideoTimecode::create();
    tc->privateClampIntegerValue(&value, 0, 99, true);
    EXPECT_EQ(value, 99);
    expectLogged("-[HCVideoTimecode privateClampIntegerValue:min:max:warn:] clamping a value to [0,99]");
    value = -3;
    tc->privateClampIntegerValue(&value, 0, 99, false);
    EXPECT_EQ(value, 0);
    tc->privateClampIntegerValue(&value, 5, 1, false);
    EXPECT_TRUE(failed("-[HCVideoTimecode privateClampIntegerValue:min:max:warn:] nonsense min/max"));
}

TEST_F(VideoTimecodeFields, NonNumericTimeInitialisersUseZero)
{
    // The messages contain the object's address, which differs from run to run, so they are let
    // through here and checked below by their fixed parts.
    log.allowAny();
    auto tc = HCVideoTimecode::createWithTime(MediaTime::indefinite(), HCSMPTETimecodeMode_25);
    EXPECT_EQ(tc->timeValue(), MediaTime::zero());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].rfind("ERROR: <HCVideoTimecode: 0x", 0), 0u);
    EXPECT_NE(
        log.lines()[0].find(" initialized with non-numeric tarnTime. Using kTarnTimeZero instead."), std::string::npos);
    // Gives the value a time other than zero first, so that the fall back to zero after the
    // invalid time can be seen.
    tc->setTimeValue(MediaTime::make(5, 1));
    tc->setTimeValue(MediaTime::invalid());
    EXPECT_EQ(tc->timeValue(), MediaTime::zero());
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_NE(log.lines()[1].find(" setTimeValue: sent non-numeric tarnTime. Using kTarnTimeZero instead."),
        std::string::npos);
}

TEST_F(VideoTimecodeFields, NonNumericValuesLogAndAnswerZero)
{
    struct Row {
        const char* name;
        // A plain function pointer is enough, since none of the lambdas captures anything. Each
        // one makes a single call and checks the answer itself.
        void (*operation)(HCVideoTimecode&);
        const char* line;
    };
    // Readers mostly answer 0 or false and writers change nothing. Seconds are the exception: they
    // pass the infinity on to the caller.
    static const Row rows[] = {
        { "video frames", [](HCVideoTimecode& t) { EXPECT_EQ(t.videoFrames(), 0u); },
            "ERROR: Can't calculate video frames with non-numeric time. Returning 0" },
        { "signed video frames", [](HCVideoTimecode& t) { EXPECT_EQ(t.signedVideoFrames(), 0); },
            "ERROR: Can't calculate video frames with non-numeric time. Returning 0" },
        { "set video frames", [](HCVideoTimecode& t) { t.setVideoFrames(4); },
            "ERROR: Can't set video frames with non-numeric time. Timecode unchanged" },
        { "set signed video frames", [](HCVideoTimecode& t) { t.setSignedVideoFrames(4); },
            "ERROR: Can't set video frames with non-numeric time. Timecode unchanged" },
        { "is negative", [](HCVideoTimecode& t) { EXPECT_FALSE(t.isNegative()); },
            "ERROR: -[HCVideoTimecode isNegative] can't get numeric info from non-numeric time, returning NO" },
        { "set is negative", [](HCVideoTimecode& t) { t.setIsNegative(true); },
            "ERROR: -[HCVideoTimecode setIsNegative:] ignored for non-numeric time" },
        { "seconds", [](HCVideoTimecode& t) { EXPECT_TRUE(std::isinf(t.seconds())); },
            "ERROR: Non-numeric internal time will return NaN or \u00b1inf for seconds" },
        { "time rate", [](HCVideoTimecode& t) { t.setTimeRate(600); },
            "ERROR: Can't set time rate with non-numeric internal time. Timecode unchanged" },
        { "all fields",
            [](HCVideoTimecode& t) {
                // Filled with 9 so that the zeros found afterwards must have been written by the
                // call.
                std::int64_t v[6] = { 9, 9, 9, 9, 9, 9 };
                t.getSMPTEHours(&v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
                EXPECT_EQ(std::vector<std::int64_t>(v, v + 6), std::vector<std::int64_t>(6, 0));
            },
            "ERROR: Can't get SMPTE HH:MM:FF:SS with non-numeric time. Returning 0" },
        { "hours", [](HCVideoTimecode& t) { EXPECT_EQ(t.SMPTEHours(), 0); },
            "ERROR: Can't get SMPTE hours with non-numeric time. Returning 0" },
        { "quarter frames", [](HCVideoTimecode& t) { EXPECT_EQ(t.SMPTEQuarterFrames(), 0); },
            "ERROR: Can't get SMPTE quarterFrames with non-numeric time. Returning 0" },
        { "set minutes", [](HCVideoTimecode& t) { t.setSMPTEMinutes(3); },
            "ERROR: Can't set SMPTE minutes with non-numeric time. Returning 0" },
        { "set subframes", [](HCVideoTimecode& t) { t.setSMPTESubframes(3); },
            "ERROR: Can't set SMPTE subframes with non-numeric time. Returning 0" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = nonNumeric();
        // Drops whatever building the infinite value logged, so the comparison below sees just the
        // lines of the operation.
        log.clear();
        row.operation(*tc);
        // Comparing the whole list demands exactly one line, so an operation that calls another
        // checked one must not log twice.
        EXPECT_EQ(log.lines(), std::vector<std::string> { row.line });
        log.expect(row.line);
        EXPECT_TRUE(tc->timeValue().isPositiveInfinity());
    }
    // A time that is not numeric counts as a runtime condition, reported through the log and not
    // as an assertion.
    EXPECT_TRUE(assertions.failures().empty());
}

// An invalid mode has neither a frame rate nor labels. Frame and field access report it with
// different messages, and the values they return are not relied on.
TEST_F(VideoTimecodeFields, InvalidModeHasNoFrames)
{
    auto tc = HCVideoTimecode::createWithTime(MediaTime::make(1, 1), HCSMPTETimecodeModeInvalid);
    tc->videoFrames();
    EXPECT_TRUE(failed("HCVideoTimecode: No video frame information in mode HCSMPTETimecodeModeInvalid"));
    tc->SMPTEFrames();
    EXPECT_TRUE(failed("HCVideoTimecode: Can't use SMPTE information in mode HCSMPTETimecodeModeInvalid"));
}

TEST_F(VideoTimecodeFields, CustomModeWithoutRecordCountsTicks)
{
    log.allowAny(); // its best time scale is 0, so normalising warns every time
    auto tc = HCVideoTimecode::createWithTime(MediaTime::make(650, 600), HCSMPTETimecodeModeCustom);
    // With no custom rate set, each tick counts as a frame and the scale serves as the rate: 650
    // ticks at 600 are second 1, frame 50.
    EXPECT_EQ(tc->videoFrames(), 650u);
    EXPECT_EQ(tc->SMPTESeconds(), 1);
    EXPECT_EQ(tc->SMPTEFrames(), 50);
}
