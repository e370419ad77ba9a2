// Predicate parsing and evaluation: the cost a coach-tip selection pays per condition (a format
// parsed anew, then evaluated), and wildcard matching on long texts, whose time must grow with the
// text's length only, also for patterns that make a backtracking matcher explode.
#include "Platform/Foundation/Predicate.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const plat::Value& subject()
{
    static const plat::Value s_subject = plat::Dictionary {
        { "title", "Timeline" },
        { "visible", true },
        { "selectionCount", 3 },
        { "tool", "Trim Edge" },
    };
    return s_subject;
}

void ParseAndEvaluateCondition(benchmark::State& state)
{
    for (auto _ : state) {
        auto predicate = plat::Predicate::predicateWithFormat(
            "visible == YES AND selectionCount BETWEEN {1, 10} AND tool LIKE[c] 'trim*' AND NOT title == nil");
        benchmark::DoNotOptimize(predicate->evaluateWithObject(subject()));
    }
}
BENCHMARK(ParseAndEvaluateCondition);

void EvaluateParsedCondition(benchmark::State& state)
{
    auto predicate = plat::Predicate::predicateWithFormat(
        "visible == YES AND selectionCount BETWEEN {1, 10} AND tool LIKE[c] 'trim*' AND NOT title == nil");
    for (auto _ : state)
        benchmark::DoNotOptimize(predicate->evaluateWithObject(subject()));
}
BENCHMARK(EvaluateParsedCondition);

// Twelve stars before a character the text lacks: exponential for a backtracking matcher.
void HostileLikeOnLongText(benchmark::State& state)
{
    plat::Value text(std::string(static_cast<std::size_t>(state.range(0)), 'a'));
    auto predicate = plat::Predicate::predicateWithFormat("SELF LIKE '*a*a*a*a*a*a*a*a*a*a*a*a*b'");
    for (auto _ : state)
        benchmark::DoNotOptimize(predicate->evaluateWithObject(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(HostileLikeOnLongText)->Arg(1 << 10)->Arg(1 << 14)->Arg(1 << 18);

// A pattern of 4,000 characters (63 words of positions) on a long text.
void LongPatternOnLongText(benchmark::State& state)
{
    plat::Value text(std::string(static_cast<std::size_t>(state.range(0)), 'a'));
    std::string format = "SELF LIKE '*" + std::string(3998, '?') + "b'";
    auto predicate = plat::Predicate::predicateWithFormat(format);
    for (auto _ : state)
        benchmark::DoNotOptimize(predicate->evaluateWithObject(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(LongPatternOnLongText)->Arg(1 << 10)->Arg(1 << 14);

} // namespace

BENCHMARK_MAIN();
