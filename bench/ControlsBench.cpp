// A full redraw of a window holding 1,000 controls in a grid of 25 columns and 40 rows, in the
// framework's main appearance: push buttons and check boxes in alternate columns. The goal is
// under 5 ms a redraw.

#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/UI/Window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int Columns = 25;
constexpr int Rows = 40;
constexpr double CellWidth = 90;
constexpr double CellHeight = 26;

plat::Ref<plat::Window> makeGrid()
{
    registerControlsClasses();
    auto window = plat::Window::create(plat::makeRect(0, 0, Columns * CellWidth, Rows * CellHeight),
        plat::WindowStyleMask::Titled | plat::WindowStyleMask::Resizable);
    window->setAppearance(Halcyon::mainAppearance());
    window->setBackgroundColor(HCColor::windowBackgroundColor());
    const plat::Ref<plat::View>& content = window->contentView();
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            auto button
                = HCButton::create(plat::makeRect(column * CellWidth + 2, row * CellHeight, CellWidth - 4, CellHeight));
            button->setTitle((column % 2 ? "Track " : "Clip ") + std::to_string(row * Columns + column));
            if (column % 2) {
                button->setButtonType(plat::ButtonType::Switch);
                button->setState(row % 3 ? plat::ControlStateValue::Off : plat::ControlStateValue::On);
            }
            content->addSubview(button);
        }
    }
    return window;
}

void fullRedraw(benchmark::State& state)
{
    auto window = makeGrid();
    window->display();
    for (auto _ : state) {
        window->display();
        benchmark::DoNotOptimize(window->backingStore());
    }
    state.SetItemsProcessed(state.iterations() * Columns * Rows);
}
BENCHMARK(fullRedraw)->Unit(benchmark::kMillisecond);

// The same window without its controls: what clearing and filling the backing store costs.
void emptyRedraw(benchmark::State& state)
{
    auto window = makeGrid();
    for (const auto& sub : std::vector(window->contentView()->subviews()))
        sub->removeFromSuperview();
    for (auto _ : state) {
        window->display();
        benchmark::DoNotOptimize(window->backingStore());
    }
}
BENCHMARK(emptyRedraw)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
