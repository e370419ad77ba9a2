#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#if HALCYON_HAVE_AVUTIL
extern "C" {
#include <libavutil/timecode.h>
}
#endif

// Drop-frame SMPTE text (29.97 fps) through the timecode formatter, side by side with libavutil's
// timecode functions on the same work: the text of a frame (the formatter's value is given a new
// time for every text, as a playing timecode is) and the frame of a text typed with no current
// value to complete it from (the formatter then parses into a copy of its default value). The
// timings move by half between runs on a shared machine; compare within one run, e.g. with
//   --benchmark_repetitions=9 --benchmark_enable_random_interleaving=true

namespace {

constexpr std::size_t SampleCount = 1024;
constexpr std::uint64_t FramesPerDay = 24ull * 107892; // 29.97 drop frame: frames per hour
constexpr std::uint64_t TicksPerFrame = 80080; // 29.97 fps at the best time scale, 2400000

std::vector<std::uint64_t> sampleFrames()
{
    std::mt19937_64 random(7);
    std::vector<std::uint64_t> frames(SampleCount);
    for (auto& frame : frames)
        frame = random() % FramesPerDay;
    return frames;
}

std::vector<std::string> sampleTexts()
{
    auto formatter = HCTimecodeFormatter::create();
    auto value = HCExtendedTimecode::create();
    std::vector<std::string> texts;
    for (std::uint64_t frame : sampleFrames()) {
        value->setVideoFrames(frame);
        texts.push_back(formatter->stringForObjectValue(plat::Value(value)));
    }
    return texts;
}

void FormatDropFrame(benchmark::State& state)
{
    auto formatter = HCTimecodeFormatter::create();
    auto value = HCExtendedTimecode::createWithTimecodeNumberValue(
        plat::Value(0), HCTimecodeBestTimeRate, HCSMPTETimecodeMode_2997Drop);
    std::vector<plat::Value> ticks;
    for (std::uint64_t frame : sampleFrames())
        ticks.emplace_back(frame * TicksPerFrame);
    const plat::Value held(value);
    std::size_t i = 0;
    for (auto _ : state) {
        value->setTimecodeNumberValue(ticks[i++ % SampleCount]);
        benchmark::DoNotOptimize(formatter->stringForObjectValue(held));
    }
}
BENCHMARK(FormatDropFrame);

void ParseDropFrame(benchmark::State& state)
{
    auto formatter = HCTimecodeFormatter::create();
    const auto texts = sampleTexts();
    std::size_t i = 0;
    plat::Value out;
    for (auto _ : state) {
        // No current value, as a cell leaves it after each text.
        formatter->setCurrentTimecode(plat::Value());
        benchmark::DoNotOptimize(formatter->getObjectValue(&out, texts[i++ % SampleCount], nullptr));
        // The time is what a host wants of the text (the peer answers the frame number).
        benchmark::DoNotOptimize(static_cast<const HCVideoTimecode*>(out.objectIf())->timeValue());
    }
}
BENCHMARK(ParseDropFrame);

void StepFramesSegment(benchmark::State& state)
{
    auto formatter = HCTimecodeFormatter::create();
    std::vector<plat::Value> values;
    for (std::uint64_t frame : sampleFrames()) {
        auto value = HCExtendedTimecode::create();
        value->setVideoFrames(frame);
        values.emplace_back(value);
    }
    std::size_t i = 0;
    plat::Value out;
    for (auto _ : state) {
        formatter->getObjectValueIncrementingSegmentWithTag(&out, 3, 1, values[i++ % SampleCount]);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(StepFramesSegment);

#if HALCYON_HAVE_AVUTIL
AVTimecode dropFrameTimecode()
{
    AVTimecode tc {};
    av_timecode_init(&tc, AVRational { 30000, 1001 }, AV_TIMECODE_FLAG_DROPFRAME, 0, nullptr);
    return tc;
}

void PeerFormatDropFrame(benchmark::State& state)
{
    const AVTimecode tc = dropFrameTimecode();
    const auto frames = sampleFrames();
    char text[AV_TIMECODE_STR_SIZE];
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(av_timecode_make_string(&tc, text, static_cast<int>(frames[i++ % SampleCount])));
    }
}
BENCHMARK(PeerFormatDropFrame);

void PeerParseDropFrame(benchmark::State& state)
{
    const auto texts = sampleTexts();
    std::size_t i = 0;
    for (auto _ : state) {
        AVTimecode parsed {};
        benchmark::DoNotOptimize(av_timecode_init_from_string(
            &parsed, AVRational { 30000, 1001 }, texts[i++ % SampleCount].c_str(), nullptr));
        benchmark::DoNotOptimize(parsed.start);
    }
}
BENCHMARK(PeerParseDropFrame);
#endif

} // namespace

BENCHMARK_MAIN();
