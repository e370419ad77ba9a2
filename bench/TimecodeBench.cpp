#include "Framework/Timecode/HCVideoTimecode.h"
#include "Platform/Media/MediaTime.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

constexpr std::size_t SampleCount = 1024;

// Frame counts spread over a day of material, fixed so each run measures the same work.
std::vector<std::uint64_t> sampleFrames(std::uint64_t framesPerHour)
{
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> frames(SampleCount);
    for (auto& frame : frames)
        frame = random() % (24 * framesPerHour);
    return frames;
}

void readFields(const HCVideoTimecode& timecode)
{
    std::int64_t h = 0, m = 0, s = 0, f = 0, sf = 0;
    timecode.getSMPTEHours(&h, &m, &s, &f, &sf, nullptr);
    benchmark::DoNotOptimize(h + m + s + f + sf);
}

plat::Ref<HCVideoTimecode> makeTimecode(HCSMPTETimecodeMode mode, bool inSeconds)
{
    return HCVideoTimecode::createWithTimecodeNumberValue(
        0, inSeconds ? HCTimecodeUseSeconds : HCTimecodeBestTimeRate, mode);
}

// Setting a frame count and reading the SMPTE fields back; argument 0 holds a media time, 1 seconds.
void BM_DropFrameSetFramesReadFields(benchmark::State& state)
{
    auto mode = static_cast<HCSMPTETimecodeMode>(state.range(0));
    auto timecode = makeTimecode(mode, state.range(1) != 0);
    auto frames = sampleFrames(timecode->privateFramesPerHour());
    std::size_t i = 0;
    for (auto _ : state) {
        timecode->setVideoFrames(frames[i]);
        readFields(*timecode);
        i = (i + 1) % SampleCount;
    }
}
BENCHMARK(BM_DropFrameSetFramesReadFields)
    ->ArgNames({ "mode", "seconds" })
    ->Args({ HCSMPTETimecodeMode_2997Drop, 0 })
    ->Args({ HCSMPTETimecodeMode_2997Drop, 1 })
    ->Args({ HCSMPTETimecodeMode_5994Drop, 0 })
    ->Args({ HCSMPTETimecodeMode_5994Drop, 1 });

// The same positions given as a media time at the mode's tick rate.
void BM_DropFrameSetMediaTimeReadFields(benchmark::State& state)
{
    auto mode = static_cast<HCSMPTETimecodeMode>(state.range(0));
    auto timecode = makeTimecode(mode, false);
    auto frames = sampleFrames(timecode->privateFramesPerHour());
    auto scale = static_cast<std::int32_t>(HCVideoTimecode::minimumTickRateForMode(mode));
    const std::int64_t ticksPerFrame = 80080; // both 1000/1001 drop-frame rates, at their minimum tick rates
    std::vector<plat::MediaTime> times;
    for (std::uint64_t frame : frames)
        times.push_back(plat::MediaTime::make(static_cast<std::int64_t>(frame) * ticksPerFrame, scale));
    std::size_t i = 0;
    for (auto _ : state) {
        timecode->setTimeValue(times[i]);
        readFields(*timecode);
        i = (i + 1) % SampleCount;
    }
}
BENCHMARK(BM_DropFrameSetMediaTimeReadFields)
    ->ArgName("mode")
    ->Arg(HCSMPTETimecodeMode_2997Drop)
    ->Arg(HCSMPTETimecodeMode_5994Drop);

// The same positions given as seconds, to a value held as a media time (0) or in seconds (1).
void BM_DropFrameSetSecondsReadFields(benchmark::State& state)
{
    auto mode = static_cast<HCSMPTETimecodeMode>(state.range(0));
    auto timecode = makeTimecode(mode, state.range(1) != 0);
    auto frames = sampleFrames(timecode->privateFramesPerHour());
    std::vector<double> seconds;
    for (std::uint64_t frame : frames)
        seconds.push_back(static_cast<double>(frame) / timecode->videoFrameRate());
    std::size_t i = 0;
    for (auto _ : state) {
        timecode->setSeconds(seconds[i]);
        readFields(*timecode);
        i = (i + 1) % SampleCount;
    }
}
BENCHMARK(BM_DropFrameSetSecondsReadFields)
    ->ArgNames({ "mode", "seconds" })
    ->Args({ HCSMPTETimecodeMode_2997Drop, 0 })
    ->Args({ HCSMPTETimecodeMode_2997Drop, 1 })
    ->Args({ HCSMPTETimecodeMode_5994Drop, 0 });

// Writing the fields of a drop-frame label, the reverse direction.
void BM_DropFrameWriteFields(benchmark::State& state)
{
    auto timecode = makeTimecode(HCSMPTETimecodeMode_2997Drop, state.range(0) != 0);
    std::int64_t minute = 0;
    for (auto _ : state) {
        timecode->setSMPTEMinutes(minute);
        timecode->setSMPTEFrames(17);
        benchmark::DoNotOptimize(timecode->videoFrames());
        minute = (minute + 7) % 60;
    }
}
BENCHMARK(BM_DropFrameWriteFields)->ArgName("seconds")->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
