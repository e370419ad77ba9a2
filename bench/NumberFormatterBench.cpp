/*
 * Times number formatting and parsing: doubles and integers to text, text back to numbers, and
 * text that is no number. The double and parsing benchmarks share one formatter set-up and one set
 * of values, so their figures describe the same numbers in both directions. Formatters and inputs
 * are prepared outside the timed loops.
 */
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/NumberFormatter.h"

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

namespace {

// A scrubber's formatter: six fixed fraction digits, as a digit-by-digit scrub redraws it.
plat::Ref<plat::NumberFormatter> scrubbingFormatter()
{
    // The separator is fixed so that the machine's locale cannot change the output or make "12.5x"
    // fail at its point instead of its letter.
    plat::Locale::setDecimalSeparatorForTesting(".");
    auto f = plat::NumberFormatter::create();
    f->setMinimumIntegerDigits(1);
    f->setMaximumFractionDigits(6);
    f->setMinimumFractionDigits(6);
    return f;
}

std::vector<double> sampleValues()
{
    // The fixed seed gives each caller the same 1,024 values, so runs can be compared.
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> value(-100000.0, 100000.0);
    std::vector<double> values(1024);
    for (double& v : values)
        v = value(rng);
    return values;
}

void StringFromDouble(benchmark::State& state)
{
    auto f = scrubbingFormatter();
    auto values = sampleValues();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f->stringFromNumber(values[i++ % values.size()]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StringFromDouble);

void StringFromInteger(benchmark::State& state)
{
    auto f = plat::NumberFormatter::create();
    f->setNumberStyle(plat::NumberFormatter::Style::Decimal);
    std::int64_t n = 1234567;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f->stringFromNumber(n++));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(StringFromInteger);

void NumberFromString(benchmark::State& state)
{
    auto f = scrubbingFormatter();
    // The samples lie within 100,000 of zero, so these limits add the range check to the work
    // without refusing a value.
    f->setMinimum(-1e9);
    f->setMaximum(1e9);
    std::vector<std::string> texts;
    // The texts come from the same formatter that parses them, so their form matches its settings,
    // such as 12.500000 for 12.5.
    for (double v : sampleValues())
        texts.push_back(f->stringFromNumber(v));
    std::size_t i = 0;
    for (auto _ : state) {
        plat::Value value;
        bool ok = f->getObjectValue(&value, texts[i++ % texts.size()], nullptr);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(NumberFromString);

void RefusedString(benchmark::State& state)
{
    // The text starts as a valid number and goes wrong at its last character, so a parser reading
    // from the left gets through the digits first. An error string is passed here, where
    // NumberFromString passes null.
    auto f = scrubbingFormatter();
    std::string error;
    for (auto _ : state) {
        plat::Value value;
        bool ok = f->getObjectValue(&value, "12.5x", &error);
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(RefusedString);

} // namespace

BENCHMARK_MAIN();
