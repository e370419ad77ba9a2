// The segmented scrubber cell's relayout: a value change (the segments measured again) and a
// relayout of a valid layout (colours only), each with the text measurements it makes per
// relayout (a valid layout must measure nothing); and the text offset cache hit and missed.

#include "Framework/Scrubbers/HCScrubbersClasses.h"
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/Control.h"

#include <benchmark/benchmark.h>

namespace {

struct Scrubber {
    Scrubber()
    {
        registerScrubbersClasses();
        cell = HCSegmentedScrubberCell::create();
        cell->setFormatterType(HCSegmentedScrubberCell::TimecodeFormatterType);
        control = plat::Control::create(plat::makeRect(0, 0, 160, 22));
        control->setCell(cell);
        cell->setControlView(control);
    }
    plat::Ref<HCSegmentedScrubberCell> cell;
    plat::Ref<plat::Control> control;
};

plat::Ref<HCExtendedTimecode> timecode(std::int64_t frames)
{
    auto value = HCExtendedTimecode::create();
    value->setSMPTEHours(1);
    value->setSMPTEFrames(frames % 30);
    return value;
}

void reportMeasurements(benchmark::State& state, std::uint64_t before)
{
    state.counters["measurements/relayout"]
        = benchmark::Counter(double(plat::LayoutManager::layoutPassCount() - before) / double(state.iterations()));
}

void BM_RelayoutForAValueChange(benchmark::State& state)
{
    Scrubber scrubber;
    plat::Ref<HCExtendedTimecode> values[] = { timecode(1), timecode(2) };
    std::size_t i = 0;
    const std::uint64_t before = plat::LayoutManager::layoutPassCount();
    for (auto _ : state)
        scrubber.cell->setObjectValue(plat::Value(values[i++ % 2]));
    reportMeasurements(state, before);
}
BENCHMARK(BM_RelayoutForAValueChange);

void BM_RelayoutOfAValidLayout(benchmark::State& state)
{
    Scrubber scrubber;
    scrubber.cell->setObjectValue(plat::Value(timecode(3)));
    const plat::Rect frame = scrubber.cell->titleRectForBounds(scrubber.control->bounds());
    const std::uint64_t before = plat::LayoutManager::layoutPassCount();
    for (auto _ : state)
        scrubber.cell->layoutTextAndSegmentsWithFrame(frame, false);
    reportMeasurements(state, before);
}
BENCHMARK(BM_RelayoutOfAValidLayout);

void BM_TextOffsetHit(benchmark::State& state)
{
    HCSegmentedScrubberCell::_resetTextOffsetCache();
    const plat::Ref<plat::Font> font = plat::Font::systemFontOfSize(13);
    double x = 0;
    HCSegmentedScrubberCell::getXOffset(&x, nullptr, font, plat::TextAlignment::Center, 120, -1);
    const std::uint64_t before = plat::LayoutManager::layoutPassCount();
    for (auto _ : state) {
        HCSegmentedScrubberCell::getXOffset(&x, nullptr, font, plat::TextAlignment::Center, 120, -1);
        benchmark::DoNotOptimize(x);
    }
    reportMeasurements(state, before);
}
BENCHMARK(BM_TextOffsetHit);

void BM_TextOffsetMiss(benchmark::State& state)
{
    const plat::Ref<plat::Font> font = plat::Font::systemFontOfSize(13);
    double x = 0;
    double width = 100;
    const std::uint64_t before = plat::LayoutManager::layoutPassCount();
    for (auto _ : state) {
        // Seventeen widths in turn: each request finds its entry replaced.
        width = width >= 116 ? 100 : width + 1;
        HCSegmentedScrubberCell::getXOffset(&x, nullptr, font, plat::TextAlignment::Center, width, -1);
        benchmark::DoNotOptimize(x);
    }
    reportMeasurements(state, before);
}
BENCHMARK(BM_TextOffsetMiss);

} // namespace

BENCHMARK_MAIN();
