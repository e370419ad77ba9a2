// Displaying a table of 1,000 and of 100,000 rows scrolled to the middle, cell-based and
// view-based: the time per display and the rows drawn (cells asked for) or made (cell views) per
// display, which stay bounded by the rows on screen. The goal is the same time at both sizes,
// within noise.

#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCScrollView.h"
#include "Framework/Controls/HCTableView.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// Rows numbered by index; counts the cells it is asked to show and the cell views it makes.
class Rows : public plat::Object, public plat::TableViewDataSource, public plat::TableViewDelegate {
    PLAT_OBJECT(Rows, plat::Object)
public:
    static plat::Ref<Rows> create(std::int64_t count, bool viewBased)
    {
        auto rows = plat::makeObject<Rows>();
        rows->count = count;
        rows->viewBased = viewBased;
        return rows;
    }
    // One class serves both kinds of table: the view selector is answered with viewBased, so with
    // false the table is told there is no view method and falls back to cells. The other selectors
    // named here are claimed in both modes, and anything else goes to the base class. A delegate
    // method added to this class must be listed here too, or a table that asks first will not call
    // it.
    bool respondsToSelector(plat::Selector selector) const override
    {
        const std::string& name = selector.name();
        if (name == "tableView:viewForTableColumn:row:")
            return viewBased;
        return name == "numberOfRowsInTableView:" || name == "tableView:objectValueForTableColumn:row:"
            || name == "tableView:willDisplayCell:forTableColumn:row:" || Object::respondsToSelector(selector);
    }
    std::int64_t numberOfRowsInTableView(plat::TableView&) override { return count; }
    plat::Value tableViewObjectValueForTableColumn(plat::TableView&, plat::TableColumn*, std::int64_t row) override
    {
        return plat::Value("Clip " + std::to_string(row));
    }
    // The counter goes up once per cell, not per row: the benchmark's two columns make a fully
    // drawn row count as two.
    void tableViewWillDisplayCell(plat::TableView&, plat::Cell&, plat::TableColumn*, std::int64_t) override
    {
        ++cellsShown;
    }
    plat::Ref<plat::View> tableViewViewForTableColumn(
        plat::TableView& table, plat::TableColumn* column, std::int64_t) override
    {
        // A view the table hands back for this column's identifier is returned before the counter
        // is touched, so viewsMade counts newly built views and not requests. The identifier set
        // on the new cell below has to be the same one, or later lookups would find nothing to
        // reuse.
        if (plat::Ref<plat::View> reused = table.makeViewWithIdentifier(column->identifier(), self()))
            return reused;
        ++viewsMade;
        plat::Ref<plat::TableCellView> cell = plat::TableCellView::create(plat::makeRect(0, 0, 100, 17));
        cell->setIdentifier(column->identifier());
        plat::Ref<plat::TextField> text = plat::TextField::create(plat::makeRect(0, 0, 100, 17));
        text->setBezeled(false);
        text->setDrawsBackground(false);
        cell->addSubview(text);
        cell->setTextField(text);
        return cell;
    }
    std::int64_t count {};
    bool viewBased {};
    std::int64_t cellsShown {};
    std::int64_t viewsMade {};

protected:
    Rows() = default;
};
HC_DEFINE_CLASS(Rows)

void displayScrolledToMiddle(benchmark::State& state, bool viewBased)
{
    // The control classes are registered before the first of them is created.
    registerControlsClasses();
    plat::Ref<plat::Window> window
        = plat::Window::create(plat::makeRect(0, 0, 420, 400), plat::WindowStyleMask::Titled);
    window->setAppearance(Halcyon::mainAppearance());
    plat::Ref<HCScrollView> scroll = HCScrollView::create(plat::makeRect(0, 0, 420, 400));
    scroll->setHasVerticalScroller(true);
    plat::Ref<HCTableView> table = HCTableView::create(plat::makeRect(0, 0, 400, 377));
    for (const char* identifier : { "name", "take" }) {
        plat::Ref<HCTableColumn> column = HCTableColumn::create(identifier);
        column->setWidth(190);
        table->addTableColumn(column);
    }
    // This local reference keeps the rows alive until the counters are read after the loop,
    // whatever the table itself holds on to.
    plat::Ref<Rows> rows = Rows::create(state.range(0), viewBased);
    table->setDelegate(rows);
    table->setDataSource(rows);
    scroll->setDocumentView(table);
    window->contentView()->addSubview(scroll);
    table->reloadData();
    // For 1,000 rows this is row 500 and for 100,000 rows it is row 50,000, so a cost that depends
    // on the rows above the visible ones would show up as a difference between the two sizes.
    table->scrollRowToVisible(state.range(0) / 2);
    // One display before timing takes the cost of the first layout and drawing out of the loop.
    // The counters are read after it, so its cells can be subtracted.
    window->display();
    const std::int64_t shownBefore = rows->cellsShown;
    const std::int64_t madeBefore = rows->viewsMade;
    for (auto _ : state) {
        // The table is marked dirty on each pass; without this a second display of an unchanged
        // window would have nothing to redraw and the loop would time an empty call.
        table->setNeedsDisplay(true);
        window->display();
        benchmark::DoNotOptimize(window->backingStore());
    }
    const double displays = static_cast<double>(state.iterations());
    state.counters["cells_per_display"] = static_cast<double>(rows->cellsShown - shownBefore) / displays;
    // The visible row count is the yardstick for cells_per_display: with two columns, 20 visible
    // rows would give about 40 cells in the cell-based run.
    state.counters["rows_on_screen"] = static_cast<double>(table->rowsInRect(table->visibleRect()).length);
    // This is a total and not a rate: the views built up to the end of the first display, with
    // none from the timed loop.
    state.counters["cell_views_made"] = static_cast<double>(madeBefore);
}

void cellBasedTable(benchmark::State& state)
{
    displayScrolledToMiddle(state, false);
}
BENCHMARK(cellBasedTable)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void viewBasedTable(benchmark::State& state)
{
    displayScrolledToMiddle(state, true);
}
BENCHMARK(viewBasedTable)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
