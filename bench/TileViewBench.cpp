// Laying out a column of tiles after a tile is inserted at the front, which moves every other
// tile: 1,000 and 10,000 tiles. The goal is linear in the tiles and under 1 ms per 1,000 tiles.

#include "Framework/TileView/HCTileView.h"
#include "Framework/TileView/HCTileViewClasses.h"

#include <benchmark/benchmark.h>

namespace {

plat::Ref<HCTile> tile()
{
    return HCTile::createWithView(plat::View::create(plat::makeRect(0, 0, 200, 40)));
}

void BM_InsertAtFrontAndLayOut(benchmark::State& state)
{
    registerTileViewClasses();
    const auto count = static_cast<std::size_t>(state.range(0));
    plat::Ref<HCTileView> view = HCTileView::create(plat::makeRect(0, 0, 200, 400));
    std::vector<plat::Ref<HCTile>> tiles;
    for (std::size_t i = 0; i < count; ++i)
        tiles.push_back(tile());
    view->insertTiles(tiles, 0);
    for (auto _ : state) {
        plat::Ref<HCTile> front = tile();
        view->insertTile(front, 0);
        state.PauseTiming();
        view->removeTile(front);
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InsertAtFrontAndLayOut)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

BENCHMARK_MAIN();
