/*
 * Shows a tree in a table by flattening its open part into rows. rebuildRows walks the data source
 * from the root and fills m_rows; the table's row-based hooks are answered by looking up the row's
 * item there and asking the outline's own data source or delegate. Which items are open is kept
 * apart from the rows, in m_expanded, so a change of that state shows after a reload; expandItem
 * and collapseItem do both. Reloading renumbers the rows, so the selection is carried across by
 * item.
 */
#include "Platform/UI/OutlineView.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsPath.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/KnobTracking.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(OutlineView)

// Defaults of the optional calls ------------------------------------------------------------------

std::int64_t OutlineViewDataSource::outlineViewNumberOfChildrenOfItem(OutlineView&, const Ref<Object>&)
{
    return 0;
}
Ref<Object> OutlineViewDataSource::outlineViewChildOfItem(OutlineView&, std::int64_t, const Ref<Object>&)
{
    return nullptr;
}
bool OutlineViewDataSource::outlineViewIsItemExpandable(OutlineView&, const Ref<Object>&)
{
    return false;
}
Value OutlineViewDataSource::outlineViewObjectValueForTableColumn(OutlineView&, TableColumn*, const Ref<Object>&)
{
    return {};
}
void OutlineViewDataSource::outlineViewSetObjectValue(OutlineView&, const Value&, TableColumn*, const Ref<Object>&)
{
}
Ref<View> OutlineViewDelegate::outlineViewViewForTableColumn(OutlineView&, TableColumn*, const Ref<Object>&)
{
    return nullptr;
}
Ref<TableRowView> OutlineViewDelegate::outlineViewRowViewForItem(OutlineView&, const Ref<Object>&)
{
    return nullptr;
}
double OutlineViewDelegate::outlineViewHeightOfRowByItem(OutlineView& outlineView, const Ref<Object>&)
{
    return outlineView.rowHeight();
}
void OutlineViewDelegate::outlineViewWillDisplayCell(OutlineView&, Cell&, TableColumn*, const Ref<Object>&)
{
}
bool OutlineViewDelegate::outlineViewShouldSelectItem(OutlineView&, const Ref<Object>&)
{
    return true;
}
bool OutlineViewDelegate::outlineViewShouldEditTableColumn(OutlineView&, TableColumn*, const Ref<Object>&)
{
    return true;
}
bool OutlineViewDelegate::outlineViewShouldExpandItem(OutlineView&, const Ref<Object>&)
{
    return true;
}
bool OutlineViewDelegate::outlineViewShouldCollapseItem(OutlineView&, const Ref<Object>&)
{
    return true;
}
void OutlineViewDelegate::outlineViewSelectionDidChange(const Notification&)
{
}

// The tree ---------------------------------------------------------------------------------------

Ref<OutlineView> OutlineView::create(const Rect& frame)
{
    Ref<OutlineView> outline = makeControl<OutlineView>(frame);
    outline->initTableView();
    return outline;
}

void OutlineView::rebuildRows()
{
    m_rows.clear();
    // Entries are keyed by address and hold the item weakly; dropping the dead ones keeps the map
    // from growing with items long gone.
    std::erase_if(m_expanded, [](const auto& entry) { return entry.second.expired(); });
    std::vector<const Object*> path;
    appendChildren(nullptr, 0, path);
}

// Adds the children of one item depth first, each followed by its own if it is open: with A open
// over B, and C beside A, the rows are A at level 0, B at level 1 and C at level 0. path holds the
// open ancestors of the row being added, so its length equals level.
void OutlineView::appendChildren(const Ref<Object>& parent, std::int64_t level, std::vector<const Object*>& path)
{
    // Bounds the recursion: the deepest rows are at level MaximumDepth - 1.
    if (path.size() >= MaximumDepth)
        return;
    auto* source = sourceAnswering<OutlineViewDataSource>("outlineView:numberOfChildrenOfItem:");
    auto* children = sourceAnswering<OutlineViewDataSource>("outlineView:child:ofItem:");
    if (!source || !children)
        return;
    const std::int64_t count = std::max<std::int64_t>(0, source->outlineViewNumberOfChildrenOfItem(*this, parent));
    auto* expandable = sourceAnswering<OutlineViewDataSource>("outlineView:isItemExpandable:");
    for (std::int64_t index = 0; index < count; ++index) {
        // A null child is left out, so a child's index and its position among the shown siblings
        // can differ.
        Ref<Object> item = children->outlineViewChildOfItem(*this, index, parent);
        if (!item)
            continue;
        // An item that is its own ancestor would make the tree endless.
        if (std::find(path.begin(), path.end(), item.get()) != path.end())
            continue;
        // The answer is stored with the row, where the disclosure triangle reads it without asking
        // the source again. An item that stops being expandable hides its children but stays in
        // m_expanded, and shows them again if it becomes expandable later.
        const bool canExpand = expandable && expandable->outlineViewIsItemExpandable(*this, item);
        m_rows.push_back({ item, parent, level, canExpand });
        if (canExpand && isItemExpanded(item)) {
            path.push_back(item.get());
            appendChildren(item, level + 1, path);
            path.pop_back();
        }
    }
}

void OutlineView::reloadData()
{
    reloadKeepingSelection();
}

// Remembers the selection as items, since row numbers change: if X is selected at row 3 and an
// item above it opens to show two children, X is found again at row 5.
void OutlineView::reloadKeepingSelection()
{
    std::vector<Ref<Object>> selected;
    for (std::uint64_t row : selectedRowIndexes().indexes()) {
        if (Ref<Object> item = itemAtRow(static_cast<std::int64_t>(row)))
            selected.push_back(item);
    }
    const Ref<Object> last = itemAtRow(selectedRow());
    // Calls the base version by name; the override would come straight back here and never end.
    TableView::reloadData();
    IndexSet rows;
    for (const Ref<Object>& item : selected) {
        if (const std::int64_t row = rowForItem(item); row >= 0)
            rows.addIndex(static_cast<std::uint64_t>(row));
    }
    // Items that stay selected move quietly; one that is no longer shown changes the selection.
    const bool lost = rows.count() != selected.size();
    // The comparison above has to precede this call, which moves rows away. If the last selected
    // item is no longer shown, its row is passed as -1.
    applySelection(std::move(rows), rowForItem(last), false);
    if (lost)
        _selectionDidChange();
}

// Rebuilding here means that the count handed to the table is that of the rows the other methods
// index.
std::int64_t OutlineView::_numberOfRowsFromDataSource()
{
    rebuildRows();
    return static_cast<std::int64_t>(m_rows.size());
}

Ref<Object> OutlineView::itemAtRow(std::int64_t row) const
{
    return row >= 0 && row < static_cast<std::int64_t>(m_rows.size()) ? m_rows[static_cast<std::size_t>(row)].item
                                                                      : nullptr;
}

// Compares identity from the top, so an item shown under two parents is found at the first of its
// rows. The time taken grows with the number of rows.
std::int64_t OutlineView::rowForItem(const Ref<Object>& item) const
{
    if (!item)
        return -1;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].item == item)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::int64_t OutlineView::levelForRow(std::int64_t row) const
{
    return row >= 0 && row < static_cast<std::int64_t>(m_rows.size()) ? m_rows[static_cast<std::size_t>(row)].level
                                                                      : -1;
}

std::int64_t OutlineView::levelForItem(const Ref<Object>& item) const
{
    return levelForRow(rowForItem(item));
}

Ref<Object> OutlineView::parentForItem(const Ref<Object>& item) const
{
    const std::int64_t row = rowForItem(item);
    return row >= 0 ? m_rows[static_cast<std::size_t>(row)].parent : nullptr;
}

// Asks the source afresh rather than the row, because setExpanded also deals with items that have
// no row yet.
bool OutlineView::isExpandable(const Ref<Object>& item)
{
    auto* source = sourceAnswering<OutlineViewDataSource>("outlineView:isItemExpandable:");
    return item && source && source->outlineViewIsItemExpandable(*this, item);
}

// Null stands for the root, which counts as open. The expiry test matters because a new object can
// be given the address of a dead one whose entry is still in the map.
bool OutlineView::isItemExpanded(const Ref<Object>& item) const
{
    if (!item)
        return true;
    auto it = m_expanded.find(item.get());
    return it != m_expanded.end() && !it->second.expired();
}

// Changes the state but does not reload, so that callers do it once at the end. An item already in
// the wanted state skips the delegate and the notification, yet its children are still handled; a
// refusal by the delegate ends the call, children included.
void OutlineView::setExpanded(const Ref<Object>& item, bool expanded, bool children)
{
    if (!item || !isExpandable(item))
        return;
    if (expanded != isItemExpanded(item)) {
        auto* delegate = answering<OutlineViewDelegate>(
            this->delegate(), Selector(expanded ? "outlineView:shouldExpandItem:" : "outlineView:shouldCollapseItem:"));
        if (delegate
            && !(expanded ? delegate->outlineViewShouldExpandItem(*this, item)
                          : delegate->outlineViewShouldCollapseItem(*this, item)))
            return;
        if (expanded)
            m_expanded[item.get()] = item;
        else
            m_expanded.erase(item.get());
        // Posted before the caller reloads, so observers still see the old rows.
        Dictionary info;
        info["NSObject"] = Value(item);
        NotificationCenter::defaultCenter()->post(
            expanded ? OutlineViewItemDidExpandNotification : OutlineViewItemDidCollapseNotification, self(), info);
    }
    if (!children)
        return;
    auto* source = sourceAnswering<OutlineViewDataSource>("outlineView:numberOfChildrenOfItem:");
    auto* child = sourceAnswering<OutlineViewDataSource>("outlineView:child:ofItem:");
    if (!source || !child)
        return;
    // The children come from the source because those of a closed item have no rows.
    const std::int64_t count = std::max<std::int64_t>(0, source->outlineViewNumberOfChildrenOfItem(*this, item));
    for (std::int64_t index = 0; index < count; ++index) {
        // Passing false stops at the direct children, so grandchildren keep their state. The test
        // against item covers a source that lists an item as its own child.
        if (Ref<Object> sub = child->outlineViewChildOfItem(*this, index, item); sub && sub != item)
            setExpanded(sub, expanded, false);
    }
}

void OutlineView::expandItem(const Ref<Object>& item, bool expandChildren)
{
    setExpanded(item, true, expandChildren);
    reloadKeepingSelection();
}

void OutlineView::collapseItem(const Ref<Object>& item, bool collapseChildren)
{
    setExpanded(item, false, collapseChildren);
    reloadKeepingSelection();
}

void OutlineView::reloadItem(const Ref<Object>&, bool)
{
    // The rows come from the whole tree again; the item's place in it may have changed.
    reloadKeepingSelection();
}

// Columns and geometry ---------------------------------------------------------------------------

Ref<TableColumn> OutlineView::outlineTableColumn() const
{
    // The chosen column is held weakly and may since have left this table; the first column then
    // takes over.
    if (Ref<TableColumn> column = m_outlineColumn.lock(); column && column->tableView().get() == this)
        return column;
    return tableColumns().empty() ? nullptr : tableColumns().front();
}

void OutlineView::setOutlineTableColumn(const Ref<TableColumn>& column)
{
    m_outlineColumn = column;
    tile();
    setNeedsDisplay(true);
}

void OutlineView::setIndentationPerLevel(double indentation)
{
    // A negative, infinite or not-a-number value is ignored and the former indentation stays.
    if (!std::isfinite(indentation) || indentation < 0)
        return;
    m_indentation = indentation;
    tile();
    setNeedsDisplay(true);
}

Rect OutlineView::frameOfCellAtColumn(std::int64_t column, std::int64_t row) const
{
    Rect frame = TableView::frameOfCellAtColumn(column, row);
    Ref<TableColumn> outline = outlineTableColumn();
    if (isEmpty(frame) || !outline || tableColumns()[static_cast<std::size_t>(column)] != outline)
        return frame;
    // With an indentation of 16, a row at level 2 moves right by 32 plus DisclosureWidth. The
    // minimum keeps the width from going below zero in a narrow column.
    const double indent
        = std::min(frame.size.width, static_cast<double>(levelForRow(row)) * m_indentation + DisclosureWidth);
    frame.origin.x += indent;
    frame.size.width -= indent;
    return frame;
}

Rect OutlineView::frameOfOutlineCellAtRow(std::int64_t row) const
{
    if (row < 0 || row >= static_cast<std::int64_t>(m_rows.size()) || !m_rows[static_cast<std::size_t>(row)].expandable)
        return {};
    Ref<TableColumn> outline = outlineTableColumn();
    if (!outline)
        return {};
    std::int64_t column = -1;
    for (std::size_t i = 0; i < tableColumns().size(); ++i) {
        if (tableColumns()[i] == outline)
            column = static_cast<std::int64_t>(i);
    }
    // The base version is used because the override has already cut off the indent and the
    // triangle's strip. In a column wide enough, the strip found here lies just left of the
    // content rect the override returns.
    const Rect cell = TableView::frameOfCellAtColumn(column, row);
    if (isEmpty(cell))
        return {};
    const double x = minX(cell) + static_cast<double>(levelForRow(row)) * m_indentation;
    return makeRect(x, minY(cell), DisclosureWidth, cell.size.height);
}

// Events and drawing -----------------------------------------------------------------------------

void OutlineView::mouseDown(const Ref<Event>& event)
{
    if (!event)
        return;
    const Point point = detail::locationInView(*event, *this);
    const std::int64_t row = rowAtPoint(point);
    // A row that cannot open has an empty rect here, so clicks on it go to the table's own
    // handling.
    if (row >= 0 && containsPoint(frameOfOutlineCellAtRow(row), point)) {
        // Delegates and observers run during the toggle and might drop the last reference to the
        // view; this one keeps it alive to the end.
        Ref<OutlineView> keep = selfAs<OutlineView>();
        const Ref<Object> item = itemAtRow(row);
        const bool children = event->modifierFlags() & ModifierFlag::Option;
        detail::trackDrag(*this, [](Point) {});
        if (isItemExpanded(item))
            collapseItem(item, children);
        else
            expandItem(item, children);
        return;
    }
    TableView::mouseDown(event);
}

void OutlineView::moveLeft(const Ref<Object>&)
{
    const Ref<Object> item = itemAtRow(selectedRow());
    if (!item)
        return;
    // A first call closes an open item and leaves it selected; a second one moves to the parent.
    if (isItemExpanded(item) && isExpandable(item)) {
        collapseItem(item);
        return;
    }
    // A top-level item has a null parent, whose row is -1, so the selection stays.
    if (const std::int64_t parent = rowForItem(parentForItem(item)); parent >= 0) {
        selectRowIndexes(IndexSet(static_cast<std::uint64_t>(parent)), false);
        scrollRowToVisible(parent);
    }
}

// Opens the selected item and nothing more; on an open item the selection does not step to the
// first child.
void OutlineView::moveRight(const Ref<Object>&)
{
    const Ref<Object> item = itemAtRow(selectedRow());
    if (item && isExpandable(item) && !isItemExpanded(item))
        expandItem(item);
}

// Drawn over the subviews so that row and cell views do not cover the triangles.
void OutlineView::drawAboveSubviews(const Rect& dirtyRect)
{
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    const Range rows = rowsInRect(dirtyRect);
    for (std::uint64_t row = rows.location; row < maxRange(rows); ++row) {
        const Rect frame = frameOfOutlineCellAtRow(static_cast<std::int64_t>(row));
        if (isEmpty(frame) || !intersectsRect(frame, dirtyRect))
            continue;
        const bool open = isItemExpanded(m_rows[row].item);
        // Closed, the triangle spans cx - 1.75 to cx + 3.5 across and cy - 3.5 to cy + 3.5 down;
        // open, the two extents are swapped.
        const double cx = midX(frame), cy = midY(frame), r = 3.5;
        // A small triangle pointing right, or down when open.
        const GraphicsPath triangle = open
            ? GraphicsPath({ { PathElementType::MoveTo, { Point { cx - r, cy - r / 2 } } },
                { PathElementType::LineTo, { Point { cx + r, cy - r / 2 } } },
                { PathElementType::LineTo, { Point { cx, cy + r } } }, { PathElementType::ClosePath, {} } })
            : GraphicsPath({ { PathElementType::MoveTo, { Point { cx - r / 2, cy - r } } },
                { PathElementType::LineTo, { Point { cx + r, cy } } },
                { PathElementType::LineTo, { Point { cx - r / 2, cy + r } } }, { PathElementType::ClosePath, {} } });
        detail::fillPath(triangle,
            *palette.color(isRowSelected(static_cast<std::int64_t>(row)) ? ControlPalette::Role::SelectedText
                                                                         : ControlPalette::Role::SecondaryText));
    }
}

// The data, by item ------------------------------------------------------------------------------

Value OutlineView::_objectValueForColumnRow(TableColumn* column, std::int64_t row)
{
    auto* source = sourceAnswering<OutlineViewDataSource>("outlineView:objectValueForTableColumn:byItem:");
    return source ? source->outlineViewObjectValueForTableColumn(*this, column, itemAtRow(row)) : Value();
}

void OutlineView::_setObjectValueForColumnRow(const Value& value, TableColumn* column, std::int64_t row)
{
    if (auto* source = sourceAnswering<OutlineViewDataSource>("outlineView:setObjectValue:forTableColumn:byItem:"))
        source->outlineViewSetObjectValue(*this, value, column, itemAtRow(row));
}

bool OutlineView::_dataSourceAnswersObjectValues() const
{
    return sourceAnswering<OutlineViewDataSource>("outlineView:objectValueForTableColumn:byItem:") != nullptr;
}

bool OutlineView::_delegateMakesViews() const
{
    // Has to test the same selector as _viewForColumnRow, or the table would be told of views that
    // never come.
    return answering<OutlineViewDelegate>(delegate(), Selector("outlineView:viewForTableColumn:item:")) != nullptr;
}

Ref<View> OutlineView::_viewForColumnRow(TableColumn* column, std::int64_t row)
{
    auto* d = answering<OutlineViewDelegate>(delegate(), Selector("outlineView:viewForTableColumn:item:"));
    return d ? d->outlineViewViewForTableColumn(*this, column, itemAtRow(row)) : nullptr;
}

Ref<TableRowView> OutlineView::_rowViewForRow(std::int64_t row)
{
    auto* d = answering<OutlineViewDelegate>(delegate(), Selector("outlineView:rowViewForItem:"));
    return d ? d->outlineViewRowViewForItem(*this, itemAtRow(row)) : nullptr;
}

std::optional<double> OutlineView::_heightOfRow(std::int64_t row)
{
    auto* d = answering<OutlineViewDelegate>(delegate(), Selector("outlineView:heightOfRowByItem:"));
    // No value, unlike a height, tells the table that the delegate has no say for this row.
    if (!d)
        return std::nullopt;
    return d->outlineViewHeightOfRowByItem(*this, itemAtRow(row));
}

void OutlineView::_willDisplayCell(Cell& cell, TableColumn* column, std::int64_t row)
{
    if (auto* d
        = answering<OutlineViewDelegate>(delegate(), Selector("outlineView:willDisplayCell:forTableColumn:item:")))
        d->outlineViewWillDisplayCell(*this, cell, column, itemAtRow(row));
}

bool OutlineView::_shouldSelectRow(std::int64_t row)
{
    auto* d = answering<OutlineViewDelegate>(delegate(), Selector("outlineView:shouldSelectItem:"));
    // No delegate, or one that does not answer this call, means yes.
    return !d || d->outlineViewShouldSelectItem(*this, itemAtRow(row));
}

bool OutlineView::_shouldEditColumnRow(TableColumn* column, std::int64_t row)
{
    auto* d = answering<OutlineViewDelegate>(delegate(), Selector("outlineView:shouldEditTableColumn:item:"));
    return !d || d->outlineViewShouldEditTableColumn(*this, column, itemAtRow(row));
}

void OutlineView::_selectionDidChange()
{
    // One notification object serves both: it is posted to the centre first and then handed to the
    // delegate.
    Ref<Notification> notice = Notification::create(std::string(OutlineViewSelectionDidChangeNotification), self());
    NotificationCenter::defaultCenter()->post(notice);
    if (auto* d = answering<OutlineViewDelegate>(delegate(), Selector("outlineViewSelectionDidChange:")))
        d->outlineViewSelectionDidChange(*notice);
}

} // namespace plat
