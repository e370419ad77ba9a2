#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Text.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string asciiText(std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "00:01:02:03 ";
    return text;
}

std::string mixedText(std::size_t size)
{
    std::string text;
    while (text.size() < size)
        text += "Beat \u2014 caf\u00E9 \U0001F600 ";
    return text;
}

void utf16LengthASCII(benchmark::State& state)
{
    std::string text = asciiText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::utf16Length(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(utf16LengthASCII)->Arg(16)->Arg(4096);

void utf16LengthMixed(benchmark::State& state)
{
    std::string text = mixedText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::utf16Length(text));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(utf16LengthMixed)->Arg(16)->Arg(4096);

void characterAtLastUnit(benchmark::State& state)
{
    std::string text = state.range(1) ? mixedText(static_cast<std::size_t>(state.range(0)))
                                      : asciiText(static_cast<std::size_t>(state.range(0)));
    std::uint64_t last = plat::utf16Length(text) - 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::characterAt(text, last));
}
BENCHMARK(characterAtLastUnit)->Args({ 64, 0 })->Args({ 4096, 0 })->Args({ 64, 1 })->Args({ 4096, 1 });

void formatTimecode(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::format("%02ld:%02ld%@%02ld", 12L, 34L, ";", 5L));
}
BENCHMARK(formatTimecode);

void formatReal(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(plat::format("%0*.*f", 9, 6, 12.5));
}
BENCHMARK(formatReal);

void scanFields(benchmark::State& state)
{
    for (auto _ : state) {
        auto scanner = plat::Scanner::localizedScannerWithString("01:02:03:04");
        std::int64_t field = 0;
        while (scanner.scanLongLong(&field) && scanner.scanString(":")) { }
        benchmark::DoNotOptimize(field);
    }
}
BENCHMARK(scanFields);

} // namespace

BENCHMARK_MAIN();
