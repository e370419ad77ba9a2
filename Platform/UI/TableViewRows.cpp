// The table's views for the rows on screen, the pool they go back to, and the prepared cells of
// cell-based tables.
#include "Platform/UI/Nib.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

// Brings m_rowViews in line with the visible rows: views that scrolled out are removed, those
// still visible are laid out again, and missing ones are made. A cell-based table, or one outside
// a window, gets an empty range and so loses its row views.
void TableView::tileRowViews()
{
    Ref<TableView> keep = selfAs<TableView>();
    const bool viewBased = isViewBased();
    // Rows exist only where they show: in a window, inside the clip view's visible part.
    const Range visible = viewBased && window() ? rowsInRect(visibleRect()) : Range { 0, 0 };
    // Rows are collected first because removeRowView erases from m_rowViews, which must not happen
    // while the loop walks it.
    std::vector<std::int64_t> leaving;
    for (const auto& [row, view] : m_rowViews) {
        if (!locationInRange(static_cast<std::uint64_t>(row), visible))
            leaving.push_back(row);
    }
    for (std::int64_t row : leaving)
        removeRowView(row);
    for (std::uint64_t row = visible.location; row < maxRange(visible); ++row) {
        const auto r = static_cast<std::int64_t>(row);
        if (auto it = m_rowViews.find(r); it != m_rowViews.end())
            layOutRowView(*it->second, r);
        else
            makeRowView(r, true);
    }
}

void TableView::removeRowView(std::int64_t row)
{
    auto it = m_rowViews.find(row);
    if (it == m_rowViews.end())
        return;
    // The local reference keeps the row view alive after the erase, up to the delegate call at the
    // end, which therefore sees the table without this row.
    Ref<TableRowView> rowView = it->second;
    m_rowViews.erase(it);
    // Cell views with an identifier wait in the pool for another row.
    for (const Ref<View>& cellView : rowView->m_cellViews) {
        if (!cellView)
            continue;
        cellView->removeFromSuperview();
        if (!cellView->identifier().empty())
            m_reusePool[cellView->identifier()].push_back(cellView);
    }
    // Pooled cells may soon serve another row, so the old row view must give up its references to
    // them.
    rowView->m_cellViews.clear();
    rowView->removeFromSuperview();
    if (auto* delegate = delegateAnswering<TableViewDelegate>("tableView:didRemoveRowView:forRow:"))
        delegate->tableViewDidRemoveRowView(*this, *rowView, row);
}

// Builds a row view with a cell view for each shown column. With install false the result stays
// loose: it is not in m_rowViews, has no superview and is not announced to the delegate, so
// tileRowViews does not manage it.
Ref<TableRowView> TableView::makeRowView(std::int64_t row, bool install)
{
    Ref<TableRowView> rowView = _rowViewForRow(row);
    if (!rowView)
        rowView = TableRowView::create();
    // Row and cell views move as the table scrolls; nobody follows their frames.
    rowView->setPostsFrameChangedNotifications(false);
    rowView->setPostsBoundsChangedNotifications(false);
    rowView->m_row = row;
    // A row view supplied from outside may still list cells of an earlier use, which would shift
    // the positions below.
    rowView->m_cellViews.clear();
    const bool values = _dataSourceAnswersObjectValues();
    for (std::int64_t column : shownColumns()) {
        TableColumn* tableColumn = m_columns[static_cast<std::size_t>(column)].get();
        Ref<View> cellView = _viewForColumnRow(tableColumn, row);
        if (cellView) {
            cellView->setPostsFrameChangedNotifications(false);
            if (Ref<TableCellView> tableCell = objectCast<TableCellView>(cellView); tableCell && values)
                tableCell->setObjectValue(_objectValueForColumnRow(tableColumn, row));
            rowView->addSubview(cellView);
        }
        // A missing view is stored as null too, because position i in m_cellViews must match
        // position i in shownColumns.
        rowView->m_cellViews.push_back(cellView);
    }
    layOutRowView(*rowView, row);
    if (!install)
        return rowView;
    m_rowViews[row] = rowView;
    addSubview(rowView);
    if (auto* delegate = delegateAnswering<TableViewDelegate>("tableView:didAddRowView:forRow:"))
        delegate->tableViewDidAddRowView(*this, *rowView, row);
    return rowView;
}

// Refreshes position and look together, for new rows and for rows that stay on screen. The row
// number is stored again because rowForView looks the view up by it.
void TableView::layOutRowView(TableRowView& rowView, std::int64_t row)
{
    const Rect rowRect = rectOfRow(row);
    rowView.m_row = row;
    rowView.setFrame(rowRect);
    rowView.setSelected(isRowSelected(row));
    rowView.setEmphasized(isEmphasized());
    rowView.setSelectionHighlightStyle(m_highlightStyle);
    const std::vector<std::int64_t> shown = shownColumns();
    for (std::size_t i = 0; i < rowView.m_cellViews.size() && i < shown.size(); ++i) {
        const Ref<View>& cellView = rowView.m_cellViews[i];
        if (!cellView)
            continue;
        const Rect cell = frameOfCellAtColumn(shown[i], row);
        // Cell frames come in table coordinates, but the cell lives inside the row view. With the
        // row at (0, 60), a cell at (120, 60) is placed at (120, 0).
        cellView->setFrame(offsetRect(cell, -minX(rowRect), -minY(rowRect)));
        if (Ref<TableCellView> tableCell = objectCast<TableCellView>(cellView))
            tableCell->setBackgroundStyle(rowView.interiorBackgroundStyle());
    }
}

// Updates the look of installed rows without laying them out. A given value overrides
// isEmphasized, which the focus methods need while the first responder is changing. Selection,
// emphasis and style are set before the cells read interiorBackgroundStyle from the row.
void TableView::setRowViewsNeedSelectionUpdate(std::optional<bool> emphasized)
{
    const bool strong = emphasized.value_or(isEmphasized());
    for (const auto& [row, rowView] : m_rowViews) {
        rowView->setSelected(isRowSelected(row));
        rowView->setEmphasized(strong);
        rowView->setSelectionHighlightStyle(m_highlightStyle);
        for (const Ref<View>& cellView : rowView->m_cellViews) {
            if (Ref<TableCellView> tableCell = objectCast<TableCellView>(cellView))
                tableCell->setBackgroundStyle(rowView->interiorBackgroundStyle());
        }
    }
}

// True when the window is key and the focus lies in this table's view tree, so a field editor
// inside a cell keeps the emphasis. A first responder that is not a view gives false.
bool TableView::isEmphasized() const
{
    Ref<Window> w = window();
    if (!w || !w->isKeyWindow())
        return false;
    Ref<View> focused = objectCast<View>(w->firstResponder());
    return focused && focused->isDescendantOf(*this);
}

// Takes the view pooled last under this identifier, and turns to the registered nib when the pool
// has none. Returns null if there is no nib, it fails to load, or it holds no view.
Ref<View> TableView::makeViewWithIdentifier(std::string_view identifier, const Ref<Object>& owner)
{
    const std::string key(identifier);
    if (auto it = m_reusePool.find(key); it != m_reusePool.end() && !it->second.empty()) {
        Ref<View> view = it->second.back();
        it->second.pop_back();
        if (Ref<TableCellView> cellView = objectCast<TableCellView>(view))
            cellView->prepareForReuse();
        return view;
    }
    auto nib = m_nibs.find(key);
    if (nib == m_nibs.end())
        return nullptr;
    std::vector<Ref<Object>> objects;
    if (!nib->second->instantiateWithOwner(owner, &objects))
        return nullptr;
    for (const Ref<Object>& object : objects) {
        if (Ref<View> view = objectCast<View>(object)) {
            // The identifier is what lets removeRowView put this view into the pool later.
            view->setIdentifier(key);
            return view;
        }
    }
    return nullptr;
}

// A null nib removes the registration; views already pooled under the identifier stay usable.
void TableView::registerNib(const Ref<Nib>& nib, std::string identifier)
{
    if (nib)
        m_nibs[std::move(identifier)] = nib;
    else
        m_nibs.erase(identifier);
}

// A view made here is not remembered, so asking twice for an off-screen row makes two views.
Ref<TableRowView> TableView::rowViewAtRow(std::int64_t row, bool makeIfNecessary)
{
    if (row < 0 || row >= numberOfRows() || !isViewBased())
        return nullptr;
    if (auto it = m_rowViews.find(row); it != m_rowViews.end())
        return it->second;
    return makeIfNecessary ? makeRowView(row, false) : nullptr;
}

Ref<View> TableView::viewAtColumn(std::int64_t column, std::int64_t row, bool makeIfNecessary)
{
    Ref<TableRowView> rowView = rowViewAtRow(row, makeIfNecessary);
    if (!rowView)
        return nullptr;
    const std::vector<std::int64_t> shown = shownColumns();
    // Cell views are stored by position among the shown columns, not by column number. If columns
    // 0, 2 and 3 are shown, column 2 is at position 1; a hidden column gives null.
    auto it = std::find(shown.begin(), shown.end(), column);
    if (it == shown.end())
        return nullptr;
    return rowView->viewAtColumn(static_cast<std::size_t>(it - shown.begin()));
}

std::int64_t TableView::rowForView(const View& view) const
{
    for (const View* v = &view; v;) {
        if (const auto* rowView = dynamic_cast<const TableRowView*>(v)) {
            // The nearest row view above decides. Its number counts only if m_rowViews holds this
            // same view under it, which rules out loose, removed and other tables' row views.
            if (auto it = m_rowViews.find(rowView->m_row); it != m_rowViews.end() && it->second.get() == rowView)
                return rowView->m_row;
            return -1;
        }
        Ref<View> parent = v->superview();
        v = parent.get();
    }
    return -1;
}

// The lookup with at cannot fail, because rowForView has just found the row in m_rowViews. A view
// in the row but outside its cells, or the row view itself, gives -1.
std::int64_t TableView::columnForView(const View& view) const
{
    const std::int64_t row = rowForView(view);
    if (row < 0)
        return -1;
    const TableRowView& rowView = *m_rowViews.at(row);
    const std::vector<std::int64_t> shown = shownColumns();
    for (std::size_t i = 0; i < rowView.m_cellViews.size() && i < shown.size(); ++i) {
        if (rowView.m_cellViews[i] && view.isDescendantOf(*rowView.m_cellViews[i]))
            return shown[i];
    }
    return -1;
}

std::vector<Ref<TableRowView>> TableView::rowViews() const
{
    std::vector<Ref<TableRowView>> views;
    views.reserve(m_rowViews.size());
    for (const auto& [row, view] : m_rowViews)
        views.push_back(view);
    return views;
}

// Loads the column's one data cell with the value and state of a row. The result is valid until
// the next call for the same column, so a caller that needs it longer must clone it, as editColumn
// does.
Ref<Cell> TableView::preparedCellAtColumn(std::int64_t column, std::int64_t row)
{
    if (column < 0 || column >= numberOfColumns() || row < 0 || row >= numberOfRows())
        return nullptr;
    TableColumn* tableColumn = m_columns[static_cast<std::size_t>(column)].get();
    Ref<Cell> cell = tableColumn->dataCell();
    // Set while it has no control view: a cell redisplays its view on every change, and the
    // table draws many rows with one cell.
    cell->setControlView(nullptr);
    cell->setObjectValue(_objectValueForColumnRow(tableColumn, row));
    cell->setHighlighted(isRowSelected(row));
    // Called after value and highlight are set, so changes made to the cell here are not
    // overwritten.
    _willDisplayCell(*cell, tableColumn, row);
    cell->setControlView(selfAs<View>());
    return cell;
}

} // namespace plat
