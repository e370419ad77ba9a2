/*
 * Measures rescaling, comparing and adding media times, with each benchmark cycling through the
 * same 1,024 pseudo-random values. The pool is built before the timed loop, so the loop holds
 * little more than the operation and an index step. Binary operations pair a time with its
 * neighbour, and the last one wraps round to the first.
 */
#include "Platform/Media/MediaTime.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace {

// A fixed spread of times at the scales editing applications meet, so each run measures the same work.
std::vector<plat::MediaTime> sampleTimes(std::size_t count)
{
    static constexpr std::int32_t scales[] = { 24, 25, 30, 600, 1920, 2400, 24000, 30000, 48000, 90000, 27000000 };
    std::mt19937_64 random(42);
    std::vector<plat::MediaTime> times;
    times.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // The shift leaves 44 random bits, and subtracting 2^43 centres them on zero, so values
        // run from -2^43 to 2^43 - 1. Even the largest step in BM_ConvertScale, from scale 24 to
        // 2400000, multiplies by 100,000 and gives about 8.8e17, which still fits in 64 bits.
        auto value = static_cast<std::int64_t>(random() >> 20) - (std::int64_t(1) << 43);
        times.push_back(plat::MediaTime::make(value, scales[random() % std::size(scales)]));
    }
    return times;
}

constexpr std::size_t SampleCount = 1024;

void BM_ConvertScale(benchmark::State& state)
{
    auto times = sampleTimes(SampleCount);
    auto rounding = static_cast<plat::MediaTimeRounding>(state.range(0));
    std::size_t i = 0;
    for (auto _ : state) {
        // Of the sample scales, just 90000 and 27000000 do not divide 2400000, so the rounding
        // mode can change the result for those alone.
        benchmark::DoNotOptimize(plat::convertScale(times[i], 2400000, rounding));
        i = (i + 1) % SampleCount;
    }
}
BENCHMARK(BM_ConvertScale)
    ->Arg(int(plat::MediaTimeRounding::HalfAwayFromZero))
    ->Arg(int(plat::MediaTimeRounding::TowardZero));

void BM_CompareAcrossScales(benchmark::State& state)
{
    auto times = sampleTimes(SampleCount);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::compare(times[i], times[(i + 1) % SampleCount]));
        i = (i + 1) % SampleCount;
    }
}
BENCHMARK(BM_CompareAcrossScales);

void BM_CompareSameScale(benchmark::State& state)
{
    auto times = sampleTimes(SampleCount);
    // Bringing the whole pool to scale 1920 before timing leaves pairs that share a scale, for
    // contrast with BM_CompareAcrossScales.
    for (auto& time : times)
        time = plat::convertScale(time, 1920);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::compare(times[i], times[(i + 1) % SampleCount]));
        i = (i + 1) % SampleCount;
    }
}
BENCHMARK(BM_CompareSameScale);

void BM_AddAcrossScales(benchmark::State& state)
{
    auto times = sampleTimes(SampleCount);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::add(times[i], times[(i + 1) % SampleCount]));
        i = (i + 1) % SampleCount;
    }
}
BENCHMARK(BM_AddAcrossScales);

} // namespace

BENCHMARK_MAIN();
