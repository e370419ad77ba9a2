/*
 * Measures writing and reading property lists in XML and binary form at growing dictionary sizes.
 * The four registered benchmarks are thin wrappers that pass a format to the shared write and read
 * routines, which build their input from the same generator before timing starts. Both report keys
 * and encoded bytes per second, so linear cost shows as a steady rate across sizes.
 */
#include "Platform/Foundation/PropertyList.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using plat::PropertyList;
using Format = PropertyList::Format;

// A dictionary of the given number of keys, each with a short string: about 50 bytes of XML a key,
// the shape of a large defaults or layout file. Goal: a million keys in under 2 s each way in
// both forms, reading and writing linear in the size.
plat::Value dictionaryOf(std::int64_t keys)
{
    plat::Dictionary entries;
    for (std::int64_t i = 0; i < keys; ++i) {
        std::string number = std::to_string(i);
        // Padding to seven digits, as in key0000042 for 42, makes text order equal number order,
        // so each new key belongs at the end and the hint there is right. The min keeps the
        // unsigned subtraction from wrapping for longer numbers; from 10,000,000 on the order
        // would no longer hold.
        entries.emplace_hint(entries.end(),
            "key" + std::string(7 - std::min<std::size_t>(7, number.size()), '0') + number, "value " + number);
    }
    return plat::Value(std::move(entries));
}

void write(benchmark::State& state, Format format)
{
    plat::Value value = dictionaryOf(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto data = PropertyList::write(value, format);
        if (!data) {
            state.SkipWithError("cannot write the dictionary");
            // The benchmark library requires leaving the loop once an error is reported.
            return;
        }
        bytes = data->size();
        benchmark::DoNotOptimize(data->data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void read(benchmark::State& state, Format format)
{
    auto data = PropertyList::write(dictionaryOf(state.range(0)), format);
    if (!data) {
        state.SkipWithError("cannot write the dictionary");
        return;
    }
    for (auto _ : state) {
        auto value = PropertyList::read(*data);
        // Comparing the key count catches a truncated read cheaply; the entries themselves are not
        // compared, which would add to the timed work.
        if (!value || value->count() != static_cast<std::size_t>(state.range(0))) {
            state.SkipWithError("the dictionary does not read back");
            return;
        }
        // The value is destroyed at the end of each pass, so freeing the whole dictionary is part
        // of the measured time.
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data->size()));
}

void BM_PropertyListWriteXml(benchmark::State& state)
{
    write(state, Format::XML);
}
void BM_PropertyListReadXml(benchmark::State& state)
{
    read(state, Format::XML);
}
void BM_PropertyListWriteBinary(benchmark::State& state)
{
    write(state, Format::Binary);
}
void BM_PropertyListReadBinary(benchmark::State& state)
{
    read(state, Format::Binary);
}

// The range expands to 10,000, 100,000 and 1,000,000 keys. The macro is a chain of member calls,
// so it works only after an arrow on a registered benchmark.
#define KEY_COUNTS RangeMultiplier(10)->Range(10000, 1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PropertyListWriteXml)->KEY_COUNTS;
BENCHMARK(BM_PropertyListReadXml)->KEY_COUNTS;
BENCHMARK(BM_PropertyListWriteBinary)->KEY_COUNTS;
BENCHMARK(BM_PropertyListReadBinary)->KEY_COUNTS;

} // namespace

BENCHMARK_MAIN();
