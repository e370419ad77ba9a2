// Layout queries on one 200-character line, as a text field, a scrubber's segments and a link
// label ask them: the character under a point and the rectangle of a glyph.
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/Graphics/TextStorage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct Line {
    Line()
    {
        std::string text;
        while (text.size() < 200)
            text += "Timeline 01:02:03:04 ";
        text.resize(200);
        storage = plat::TextStorage::create(plat::AttributedString(text, { plat::Font::systemFontOfSize(13) }));
        manager = plat::LayoutManager::create();
        storage->addLayoutManager(manager);
        manager->setTextContainer(plat::TextContainer::create());
        width = manager->usedRectForTextContainer().size.width;
    }
    plat::Ref<plat::TextStorage> storage;
    plat::Ref<plat::LayoutManager> manager;
    double width {};
};

Line& line()
{
    static Line s_line;
    return s_line;
}

void characterIndexForPoint(benchmark::State& state)
{
    Line& l = line();
    double x = 0;
    for (auto _ : state) {
        double fraction = 0;
        benchmark::DoNotOptimize(l.manager->characterIndexForPoint({ x, 7 }, &fraction));
        x = x + 37.25 > l.width ? x + 37.25 - l.width : x + 37.25;
    }
}
BENCHMARK(characterIndexForPoint);

void insertionIndexForPoint(benchmark::State& state)
{
    Line& l = line();
    double x = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.manager->insertionIndexForPoint({ x, 7 }));
        x = x + 37.25 > l.width ? x + 37.25 - l.width : x + 37.25;
    }
}
BENCHMARK(insertionIndexForPoint);

void boundingRectForGlyph(benchmark::State& state)
{
    Line& l = line();
    std::uint64_t glyph = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.manager->boundingRectForGlyphRange({ glyph, 1 }));
        glyph = (glyph + 37) % 200;
    }
}
BENCHMARK(boundingRectForGlyph);

void locationForGlyph(benchmark::State& state)
{
    Line& l = line();
    std::uint64_t glyph = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(l.manager->locationForGlyphAtIndex(glyph));
        glyph = (glyph + 37) % 200;
    }
}
BENCHMARK(locationForGlyph);

// What every edit costs: the line laid out again.
void layOutAfterAnEdit(benchmark::State& state)
{
    Line& l = line();
    for (auto _ : state) {
        l.storage->replaceCharacters({ 100, 1 }, "x");
        benchmark::DoNotOptimize(l.manager->numberOfGlyphs());
    }
}
BENCHMARK(layOutAfterAnEdit);

} // namespace

BENCHMARK_MAIN();
