/*
 * Checks the free arithmetic functions under the timecode classes against fixed expected values,
 * without building a timecode object. Most tests walk a constexpr table and put the row's name in
 * the trace, so a failed expectation tells which case broke. Tables pin absolute results at
 * boundaries; the sweeps then show that opposite operations agree, sample to frame and back, or
 * adding and subtracting a frame. The tests share no mutable state, so they can run in any order.
 */
#include "Framework/Timecode/HCFilmType.h"
#include "Framework/Timecode/HCSMPTE272M.h"
#include "Framework/Timecode/HCTimecodeUtilities.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr std::uint64_t U64Max = std::numeric_limits<std::uint64_t>::max();

} // namespace

TEST(TimecodeFunctions, LeastCommonMultiple)
{
    struct Row {
        const char* name;
        std::uint64_t a, b, expected;
    };
    // Zero on either side gives 0, and so does a multiple too large for 64 bits. For 2^40 and 2^40
    // + 1 the true product 2^80 + 2^40 wraps to 2^40, a plausible number that must still come out
    // as 0. The full-width row needs the common factor divided out before multiplying, since
    // U64Max * U64Max would not fit.
    static constexpr Row rows[] = {
        { "zero left", 0, 48000, 0 },
        { "zero right", 2400000, 0, 0 },
        { "equal", 1920, 1920, 1920 },
        { "coprime", 24, 25, 600 },
        { "one divides the other", 1920, 2400000, 2400000 },
        { "common factor", 1920, 2000, 48000 },
        { "overflow wraps to below b", std::uint64_t(1) << 40, (std::uint64_t(1) << 40) + 1, 0 },
        { "largest that fits", std::uint64_t(1) << 63, 2, std::uint64_t(1) << 63 },
        { "just beyond", (std::uint64_t(1) << 63) + 1, 2, 0 },
        { "full width", U64Max, U64Max, U64Max },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(_HCTimecodeUtilityLCM(row.a, row.b), row.expected);
        EXPECT_EQ(_HCTimecodeUtilityLCM(row.b, row.a), row.expected);
    }
}

TEST(TimecodeFunctions, AllNonnegative)
{
    const std::int64_t values[] = { 0, 5, -1, 7 };
    EXPECT_TRUE(allNonnegative(2, values));
    // A count of 3 reaches the -1 at index 2, while the count of 2 above stops just before it.
    EXPECT_FALSE(allNonnegative(3, values));
    EXPECT_TRUE(allNonnegative(0, values));
    // A count of zero or less means nothing to check, so the answer is true and the null pointer
    // must not be read.
    EXPECT_TRUE(allNonnegative(-4, nullptr));
    EXPECT_TRUE(allNonnegative({}));
    EXPECT_FALSE(allNonnegative({ 1, 2, std::numeric_limits<std::int64_t>::min() }));
}

TEST(TimecodeFunctions, SecondsFromHMS)
{
    EXPECT_DOUBLE_EQ(privateSecondsFromHMS(1, 2, 5.5), 3725.5);
    EXPECT_DOUBLE_EQ(privateSecondsFromHMS(0, 75, 0.0), 4500.0);
    // The sign belongs to the hours term alone: -3600 + 0.25 = -3599.75. Fields are summed without
    // range checks, which is why 75 minutes above is accepted as 4500 seconds.
    EXPECT_DOUBLE_EQ(privateSecondsFromHMS(-1, 0, 0.25), -3599.75);
}

TEST(TimecodeFunctions, CountingAdjustment)
{
    struct Row {
        const char* name;
        std::int64_t value, count, finer, expected;
    };
    // A positive value is first turned into count - value. A nonzero finer part then takes one
    // more off, and a result that would fall below zero becomes count - 1. With value 4, count 4
    // and finer 1, that is 4 - 4 = 0, then 3. Without a finer part, zero and negative values pass
    // through unchanged.
    static constexpr Row rows[] = {
        { "zero without finer part stays", 0, 4, 0, 0 },
        { "zero with finer part wraps to the last", 0, 4, 5, 3 },
        { "counted back from the count", 1, 4, 0, 3 },
        { "counted back, then one less", 1, 4, 1, 2 },
        { "the whole count reads zero, then wraps", 4, 4, 1, 3 },
        { "negative values stay", -2, 4, 0, -2 },
        { "negative values wrap with a finer part", -2, 4, 1, 3 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(privateCountingAdjustment(row.value, row.count, row.finer), row.expected);
    }
}

TEST(TimecodeFunctions, SMPTE272MFrameToSample)
{
    struct Row {
        const char* name;
        std::uint64_t frame, remainder;
        std::int32_t fps;
        std::uint64_t rate, phase, expected;
    };
    // At 30 and 48000 the frames last 1602, 1601, 1602, 1601 and 1602 samples, 8008 for five,
    // after which the pattern repeats: frame 7 starts at 8008 + 3203 = 11211. The phase frame is
    // where counting starts, so frame 6 with phase 5 gives the same 1602 as frame 1 with phase 0.
    // A frame before the phase frame gives 0 and its remainder is dropped, as do pairs of rate and
    // frames per second that have no sequence.
    static constexpr Row rows[] = {
        { "48k frame 1", 1, 0, 30, 48000, 0, 1602 },
        { "48k frame 2", 2, 0, 30, 48000, 0, 3203 },
        { "48k frame 3", 3, 0, 30, 48000, 0, 4805 },
        { "48k frame 4", 4, 0, 30, 48000, 0, 6406 },
        { "48k frame 5: one sequence", 5, 0, 30, 48000, 0, 8008 },
        { "48k frame 7: sequence plus two", 7, 0, 30, 48000, 0, 11211 },
        { "48k remainder adds", 1, 1, 30, 48000, 0, 1603 },
        { "44.1k frame 1", 1, 0, 30, 44100, 0, 1472 },
        { "44.1k frames 21 and 22 are short", 23, 0, 30, 44100, 0, 33844 },
        { "44.1k frame 100: one sequence", 100, 0, 30, 44100, 0, 147147 },
        { "32k frame 15", 15, 0, 30, 32000, 0, 16016 },
        { "32k frame 2", 2, 0, 30, 32000, 0, 2135 },
        { "24 at 48k: 2002 each", 3, 0, 24, 48000, 0, 6006 },
        { "phase frame shifts the sequence", 6, 0, 30, 48000, 5, 1602 },
        { "at the phase frame", 5, 0, 30, 48000, 5, 0 },
        { "frame plus remainder at the phase frame", 3, 2, 30, 48000, 5, 0 },
        { "frame before the phase frame", 2, 9, 30, 48000, 5, 0 },
        { "unsupported rate", 10, 0, 30, 96000, 0, 0 },
        { "unsupported frames per second", 10, 0, 25, 48000, 0, 0 },
        { "24 has no 44.1k sequence", 10, 0, 24, 44100, 0, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CXSampleFromFrame(row.frame, row.remainder, row.fps, row.rate, row.phase), row.expected);
    }
}

TEST(TimecodeFunctions, SMPTE272MSampleToFrame)
{
    struct Row {
        const char* name;
        std::uint64_t sample;
        std::int32_t fps;
        std::uint64_t rate, frame;
        std::uint32_t remainder;
    };
    // The rows sit on both sides of frame starts, where an error of one sample changes the frame.
    // Sample 33843 is the last of frame 22, which starts at 32373 and holds 1471 samples, so its
    // remainder is 1470.
    static constexpr Row rows[] = {
        { "48k start", 0, 30, 48000, 0, 0 },
        { "48k last sample of frame 0", 1601, 30, 48000, 0, 1601 },
        { "48k first of frame 1", 1602, 30, 48000, 1, 0 },
        { "48k one into frame 1", 1603, 30, 48000, 1, 1 },
        { "48k last of the sequence", 8007, 30, 48000, 4, 1601 },
        { "48k second sequence", 11211, 30, 48000, 7, 0 },
        { "44.1k inside frame 22", 33843, 30, 44100, 22, 1471 - 1 },
        { "44.1k frame 23", 33844, 30, 44100, 23, 0 },
        { "44.1k two sequences", 2 * 147147 + 5, 30, 44100, 200, 5 },
        { "32k frame 14", 14948, 30, 32000, 14, 0 },
        { "24 at 48k", 2002 * 3 + 7, 24, 48000, 3, 7 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::uint32_t remainder = 99;
        // The rate comes before the frames per second here, the reverse of CXSampleFromFrame; both
        // are integers, so swapped arguments would still compile.
        EXPECT_EQ(CXFrameFromSample(row.sample, row.rate, row.fps, &remainder), row.frame);
        EXPECT_EQ(remainder, row.remainder);
        EXPECT_EQ(CXFrameFromSample(row.sample, row.rate, row.fps, nullptr), row.frame);
    }
    // An unsupported rate returns frame 0 and leaves the remainder unwritten, so callers must
    // initialise it themselves.
    std::uint32_t untouched = 99;
    EXPECT_EQ(CXFrameFromSample(5000, 96000, 30, &untouched), 0u);
    EXPECT_EQ(untouched, 99u);
}

TEST(TimecodeFunctions, SMPTE272MRoundTripsEverySampleOfASequence)
{
    struct Pair {
        std::int32_t fps;
        std::uint64_t rate, samplesPerSequence;
    };
    static constexpr Pair pairs[]
        = { { 30, 48000, 8008 }, { 30, 44100, 147147 }, { 30, 32000, 16016 }, { 24, 48000, 2002 } };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.rate);
        // Going through two sequences crosses the join between them, where the frame pattern
        // starts again.
        for (std::uint64_t sample = 1; sample < 2 * pair.samplesPerSequence; ++sample) {
            std::uint32_t remainder = 0;
            std::uint64_t frame = CXFrameFromSample(sample, pair.rate, pair.fps, &remainder);
            ASSERT_EQ(CXSampleFromFrame(frame, remainder, pair.fps, pair.rate, 0), sample);
        }
    }
}

TEST(TimecodeFunctions, FilmTypeNames)
{
    EXPECT_EQ(privateDescriptionForFilmType(0), "HCFilmType_16mm");
    EXPECT_EQ(privateDescriptionForFilmType(2), "HCFilmType_35mm_3perf");
    EXPECT_EQ(privateDescriptionForFilmType(9), "HCFilmType_65mm_15perf");
    // Valid film types are 0 to 9. Beyond them the description tests false, while the frames per
    // foot below fall back to 16.0.
    EXPECT_FALSE(privateDescriptionForFilmType(10));
    EXPECT_FALSE(privateDescriptionForFilmType(static_cast<std::uint64_t>(-1)));
    EXPECT_EQ(privateFramesPerFootForFilmType(HCFilmType_35mm_3perf), 64.0 / 3.0);
    EXPECT_EQ(privateFramesPerFootForFilmType(HCFilmType_70mm_5perf), 12.8);
    EXPECT_EQ(privateFramesPerFootForFilmType(12), 16.0);
    EXPECT_EQ(privateFramesPerFootForFilmType(-1), 16.0);
}

TEST(TimecodeFunctions, ThreePerfArithmetic)
{
    struct Row {
        const char* name;
        bool subtract;
        HCFeetFramesPosition a, b, expected;
    };
    // Every third foot is long: feet 0 and 1 hold 21 frames and foot 2 holds 22, so three feet
    // make 64 frames. Thus 64042 frames are 3000 feet plus 42 frames, which fill two short feet
    // and land on foot 3002, frame 0. Below zero the result is a magnitude with the minus sign on
    // its largest nonzero field only: 0 feet 2 frames less 4 feet 5 frames gives -4 and 3.
    static constexpr Row rows[] = {
        { "end of foot 1 carries into foot 2", false, { 1, 20, 0 }, { 0, 1, 0 }, { 2, 0, 0 } },
        { "foot 2 holds 22 frames", false, { 2, 20, 0 }, { 0, 1, 0 }, { 2, 21, 0 } },
        { "end of foot 2 carries into foot 3", false, { 2, 21, 0 }, { 0, 1, 0 }, { 3, 0, 0 } },
        { "quarter frames carry a frame", false, { 0, 20, 3 }, { 0, 0, 2 }, { 1, 0, 1 } },
        { "feet add after the frames", false, { 1, 0, 0 }, { 4, 0, 0 }, { 5, 0, 0 } },
        { "many frames carry by the 21-21-22 layout", false, { 0, 0, 0 }, { 0, 64 * 1000 + 42, 0 }, { 3002, 0, 0 } },
        { "borrow across foot 3 takes the long foot", true, { 3, 0, 0 }, { 0, 1, 0 }, { 2, 21, 0 } },
        { "borrow across foot 2 takes a short foot", true, { 2, 0, 0 }, { 0, 1, 0 }, { 1, 20, 0 } },
        { "quarter frames borrow a frame", true, { 1, 0, 1 }, { 0, 0, 2 }, { 0, 20, 3 } },
        { "equal gives zero", true, { 2, 5, 1 }, { 2, 5, 1 }, { 0, 0, 0 } },
        { "below zero: frames lead", true, { 0, 2, 0 }, { 0, 5, 0 }, { 0, -3, 0 } },
        { "below zero: feet lead", true, { 0, 2, 0 }, { 4, 5, 0 }, { -4, 3, 0 } },
        { "below zero: quarter frames lead", true, { 0, 2, 1 }, { 0, 2, 3 }, { 0, 0, -2 } },
        { "many frames borrow by the layout", true, { 3000, 0, 0 }, { 0, 64, 0 }, { 2997, 0, 0 } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HCFeetFramesPosition r
            = row.subtract ? private35mm3perfSubtractFFQ(row.a, row.b) : private35mm3perfAddFFQ(row.a, row.b);
        EXPECT_EQ(r.feet, row.expected.feet);
        EXPECT_EQ(r.frames, row.expected.frames);
        EXPECT_EQ(r.quarterFrames, row.expected.quarterFrames);
    }
}

TEST(TimecodeFunctions, ThreePerfAdditionMatchesTheFootLayout)
{
    // Adding frames one at a time walks every foot of the layout in turn.
    HCFeetFramesPosition position {};
    for (std::int64_t frame = 1; frame <= 64 * 5; ++frame) {
        position = private35mm3perfAddFFQ(position, { 0, 1, 0 });
        std::int64_t group = frame / 64, within = frame % 64;
        // The limit of 2 keeps the 22nd frame in the long foot: for within = 63, 63 / 21 is 3, but
        // the frame belongs to foot 2 as 63 - 42 = 21.
        std::int64_t foot = std::min<std::int64_t>(within / 21, 2);
        ASSERT_EQ(position, (HCFeetFramesPosition { group * 3 + foot, within - 21 * foot, 0 })) << frame;
        // Stepping back one frame must match adding frame - 1 to zero in a single call, which ties
        // the borrow to the bulk carry.
        ASSERT_EQ(private35mm3perfSubtractFFQ(position, { 0, 1, 0 }), private35mm3perfAddFFQ({ 0, frame - 1, 0 }, {}));
    }
}

TEST(TimecodeFunctions, ThreePerfExtremeInputsStayDefined)
{
    constexpr std::int64_t big = std::numeric_limits<std::int64_t>::max();
    // The plain sum of these frame counts does not fit in 64 signed bits, and signed overflow is
    // undefined in C++. Only the sign of the feet is checked, not an exact position.
    auto r = private35mm3perfAddFFQ({ 0, big, 0 }, { 0, big, 0 });
    EXPECT_GE(r.feet, 0);
    // The difference is not compared with anything; this step only requires the call to complete.
    auto s = private35mm3perfSubtractFFQ({ std::numeric_limits<std::int64_t>::min(), 0, 0 }, { 0, big, 0 });
    (void)s;
}
