// A full redraw of a window holding 1,000 controls in a grid of 25 columns and 40 rows, in the
// framework's main appearance: push buttons and check boxes in alternate columns; text fields
// alone; and push buttons, check boxes and text fields in turn. The goal is under 5 ms a redraw.

#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCTextField.h"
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

enum class Kind { PushButton, CheckBox, TextField };

plat::Ref<plat::View> makeControl(Kind kind, const plat::Rect& frame, int index)
{
    if (kind == Kind::TextField) {
        auto field = HCTextField::create(frame);
        field->setStringValue("Take " + std::to_string(index));
        return field;
    }
    auto button = HCButton::create(frame);
    button->setTitle((kind == Kind::CheckBox ? "Track " : "Clip ") + std::to_string(index));
    if (kind == Kind::CheckBox) {
        button->setButtonType(plat::ButtonType::Switch);
        button->setState(index % 3 ? plat::ControlStateValue::Off : plat::ControlStateValue::On);
    }
    return button;
}

// The grid, each cell's control of the kind `kindAt` names for its column.
template <class KindAt> plat::Ref<plat::Window> makeGrid(KindAt kindAt)
{
    registerControlsClasses();
    auto window = plat::Window::create(plat::makeRect(0, 0, Columns * CellWidth, Rows * CellHeight),
        plat::WindowStyleMask::Titled | plat::WindowStyleMask::Resizable);
    window->setAppearance(Halcyon::mainAppearance());
    window->setBackgroundColor(HCColor::windowBackgroundColor());
    const plat::Ref<plat::View>& content = window->contentView();
    for (int row = 0; row < Rows; ++row) {
        for (int column = 0; column < Columns; ++column) {
            // Text fields are 22 points high, centred in their row as a form lays them out.
            const Kind kind = kindAt(column);
            const double height = kind == Kind::TextField ? 22 : CellHeight;
            const plat::Rect frame = plat::makeRect(
                column * CellWidth + 2, row * CellHeight + (CellHeight - height) / 2, CellWidth - 4, height);
            content->addSubview(makeControl(kind, frame, row * Columns + column));
        }
    }
    return window;
}

plat::Ref<plat::Window> buttonGrid()
{
    return makeGrid([](int column) { return column % 2 ? Kind::CheckBox : Kind::PushButton; });
}

void redrawLoop(benchmark::State& state, const plat::Ref<plat::Window>& window)
{
    window->display();
    for (auto _ : state) {
        window->display();
        benchmark::DoNotOptimize(window->backingStore());
    }
    state.SetItemsProcessed(state.iterations() * Columns * Rows);
}

void fullRedraw(benchmark::State& state)
{
    redrawLoop(state, buttonGrid());
}
BENCHMARK(fullRedraw)->Unit(benchmark::kMillisecond);

void fullRedrawTextFields(benchmark::State& state)
{
    redrawLoop(state, makeGrid([](int) { return Kind::TextField; }));
}
BENCHMARK(fullRedrawTextFields)->Unit(benchmark::kMillisecond);

void fullRedrawMixed(benchmark::State& state)
{
    const Kind kinds[] = { Kind::PushButton, Kind::CheckBox, Kind::TextField };
    redrawLoop(state, makeGrid([&](int column) { return kinds[column % 3]; }));
}
BENCHMARK(fullRedrawMixed)->Unit(benchmark::kMillisecond);

// The same window without its controls: what clearing and filling the backing store costs.
void emptyRedraw(benchmark::State& state)
{
    auto window = buttonGrid();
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
