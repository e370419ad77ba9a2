/*
 * Converts video frame numbers to audio sample positions and back, using tables worked out at
 * compile time. A table holds the running sample totals of one repeating sequence, so both
 * directions split their input into whole sequences and a rest, and look up just the rest. Both
 * take their table from sequenceFor(), which keeps them inverse to each other, and both treat an
 * empty span as an unsupported pair.
 */
#include "Framework/Timecode/HCSMPTE272M.h"

#include <array>
#include <cstddef>
#include <span>

namespace {

// Entry k: the samples before frame k of one sequence; one entry more than the sequence has frames.
template <std::size_t Frames> constexpr std::array<std::int32_t, Frames + 1> evenlySpread(std::int32_t samples)
{
    std::array<std::int32_t, Frames + 1> table {};
    // Adding half the divisor before dividing does the rounding: entry 1 of 8008 samples over 5
    // frames is (16016 + 5) / 10 = 1602, for an exact 1601.6. Rounding the totals, not the single
    // frames, keeps the error from adding up.
    for (std::size_t k = 0; k <= Frames; ++k) // rounded to the nearest; no entry falls on a half
        table[k]
            = static_cast<std::int32_t>((2 * static_cast<std::int64_t>(k) * samples + static_cast<std::int64_t>(Frames))
                / (2 * static_cast<std::int64_t>(Frames)));
    return table;
}

constexpr std::array<std::int32_t, 101> frames44k()
{
    std::array<std::int32_t, 101> table {};
    // 47 long and 53 short frames give 47 * 1472 + 53 * 1471 = 147147.
    for (std::size_t k = 0; k < 100; ++k) {
        bool longFrame = k % 2 == 0 && k != 22 && k != 46 && k != 70;
        table[k + 1] = table[k] + (longFrame ? 1472 : 1471);
    }
    return table;
}

constexpr auto gFrameToSample30fps48k = evenlySpread<5>(8008);
constexpr auto gFrameToSample30fps44k = frames44k();
constexpr auto gFrameToSample30fps32k = evenlySpread<15>(16016);
constexpr auto gFrameToSample24fps48k = evenlySpread<1>(2002);

static_assert(gFrameToSample30fps48k == std::array<std::int32_t, 6> { 0, 1602, 3203, 4805, 6406, 8008 });
static_assert(gFrameToSample30fps32k
    == std::array<std::int32_t, 16> {
        0, 1068, 2135, 3203, 4271, 5339, 6406, 7474, 8542, 9610, 10677, 11745, 12813, 13881, 14948, 16016 });
static_assert(
    gFrameToSample30fps44k[1] == 1472 && gFrameToSample30fps44k[23] == 33844 && gFrameToSample30fps44k[100] == 147147);

/// The sequence table of a pair; empty when the pair is unsupported.
std::span<const std::int32_t> sequenceFor(std::int32_t framesPerSecond, std::uint64_t sampleRate)
{
    if (framesPerSecond == 30) {
        switch (sampleRate) {
        case 48000:
            return gFrameToSample30fps48k;
        case 44100:
            return gFrameToSample30fps44k;
        case 32000:
            return gFrameToSample30fps32k;
        default:
            return {};
        }
    }
    if (framesPerSecond == 24 && sampleRate == 48000)
        return gFrameToSample24fps48k;
    return {};
}

} // namespace

std::uint64_t CXSampleFromFrame(std::uint64_t videoFrame, std::uint64_t sampleRemainder, std::int32_t framesPerSecond,
    std::uint64_t sampleRate, std::uint64_t sequencePhaseFrame)
{
    // The second test also keeps the unsigned subtraction below from wrapping.
    if (videoFrame + sampleRemainder == sequencePhaseFrame || videoFrame < sequencePhaseFrame)
        return 0;
    auto table = sequenceFor(framesPerSecond, sampleRate);
    if (table.empty())
        return 0;
    const std::uint64_t frames = table.size() - 1;
    const auto samples = static_cast<std::uint64_t>(table.back());
    // At 30 and 48000 with phase 0, frame 7 and remainder 10 give one sequence and 2 frames within
    // it: 8008 + 10 + 3203 = 11221.
    std::uint64_t distance = videoFrame - sequencePhaseFrame;
    std::uint64_t sequences = distance / frames;
    std::uint64_t within = distance - sequences * frames;
    return sequences * samples + sampleRemainder + static_cast<std::uint64_t>(table[within]);
}

std::uint64_t CXFrameFromSample(
    std::uint64_t sample, std::uint64_t sampleRate, std::int32_t framesPerSecond, std::uint32_t* sampleRemainder)
{
    auto table = sequenceFor(framesPerSecond, sampleRate);
    if (table.empty())
        return 0;
    const std::uint64_t frames = table.size() - 1;
    const auto samples = static_cast<std::uint64_t>(table.back());
    std::uint64_t sequences = sample / samples;
    std::uint64_t within = sample - sequences * samples;
    // Binary search for the last entry not above `within`. The final entry equals `samples`, which
    // `within` stays below, so `lower` ends at frames - 1 at most. Sample 11221 at 30 and 48000
    // leaves 3213 within the second sequence, which settles on entry 2 (3203): frame 7, remainder
    // 10.
    std::uint64_t lower = 0;
    std::uint64_t upper = frames + 1;
    while (lower < upper - 1) {
        std::uint64_t middle = (lower + upper) / 2;
        if (within >= static_cast<std::uint64_t>(table[middle]))
            lower = middle;
        else
            upper = middle;
    }
    if (sampleRemainder)
        *sampleRemainder = static_cast<std::uint32_t>(within - static_cast<std::uint64_t>(table[lower]));
    return sequences * frames + lower;
}
