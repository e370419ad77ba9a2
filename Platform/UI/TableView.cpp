// The table's rows and columns: where the data comes from, the geometry, the columns' widths and
// the selection. Row views, drawing and events are in the TableView*.cpp files beside it.
#include "Platform/UI/TableView.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/SplitView.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TableView)

// Defaults of the optional calls ------------------------------------------------------------------

std::int64_t TableViewDataSource::numberOfRowsInTableView(TableView&)
{
    return 0;
}
Value TableViewDataSource::tableViewObjectValueForTableColumn(TableView&, TableColumn*, std::int64_t)
{
    return {};
}
void TableViewDataSource::tableViewSetObjectValue(TableView&, const Value&, TableColumn*, std::int64_t)
{
}
Ref<View> TableViewDelegate::tableViewViewForTableColumn(TableView&, TableColumn*, std::int64_t)
{
    return nullptr;
}
Ref<TableRowView> TableViewDelegate::tableViewRowViewForRow(TableView&, std::int64_t)
{
    return nullptr;
}
double TableViewDelegate::tableViewHeightOfRow(TableView& tableView, std::int64_t)
{
    return tableView.rowHeight();
}
void TableViewDelegate::tableViewWillDisplayCell(TableView&, Cell&, TableColumn*, std::int64_t)
{
}
bool TableViewDelegate::tableViewShouldSelectRow(TableView&, std::int64_t)
{
    return true;
}
IndexSet TableViewDelegate::tableViewSelectionIndexesForProposedSelection(TableView&, const IndexSet& proposed)
{
    // By now filteredSelection has already asked about the single rows, so the proposal is
    // accepted as it stands.
    return proposed;
}
bool TableViewDelegate::tableViewShouldEditTableColumn(TableView&, TableColumn*, std::int64_t)
{
    return true;
}
void TableViewDelegate::tableViewDidClickTableColumn(TableView&, TableColumn&)
{
}
void TableViewDelegate::tableViewDidAddRowView(TableView&, TableRowView&, std::int64_t)
{
}
void TableViewDelegate::tableViewDidRemoveRowView(TableView&, TableRowView&, std::int64_t)
{
}
void TableViewDelegate::tableViewSelectionDidChange(const Notification&)
{
}
void TableViewDelegate::tableViewSelectionIsChanging(const Notification&)
{
}
void TableViewDelegate::tableViewColumnDidResize(const Notification&)
{
}

// Making a table ---------------------------------------------------------------------------------

TableView::TableView(const Rect& frame)
    : Control(frame)
{
}

Ref<TableView> TableView::create(const Rect& frame)
{
    // initTableView hands references to the table to other objects, so it runs on the finished
    // object and not from the constructor.
    Ref<TableView> table = makeControl<TableView>(frame);
    table->initTableView();
    return table;
}

bool TableView::initWithCoder(Coder& coder)
{
    if (!Control::initWithCoder(coder))
        return false;
    // Decoded subviews are dropped, since the table makes its own row views. The loop walks a copy
    // because each removal changes the subview list.
    for (const Ref<View>& row : std::vector<Ref<View>>(subviews()))
        row->removeFromSuperview();
    return true;
}

void TableView::initTableView()
{
    m_headerView = TableHeaderView::create(makeRect(0, 0, bounds().size.width, TableHeaderView::DefaultHeight));
    m_headerView->setTableView(selfAs<TableView>());
    m_cornerView = View::create(makeRect(0, 0, 15, TableHeaderView::DefaultHeight));
    setPostsFrameChangedNotifications(true);
}

void TableView::setDataSource(const Ref<Object>& dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

// Where the data comes from ------------------------------------------------------------------------

std::int64_t TableView::_numberOfRowsFromDataSource()
{
    auto* source = dataSourceAnswering<TableViewDataSource>("numberOfRowsInTableView:");
    // A missing source counts as no rows, and a negative answer is raised to 0, so
    // rebuildRowGeometry can use the count as a size.
    return source ? std::max<std::int64_t>(0, source->numberOfRowsInTableView(*this)) : 0;
}

Value TableView::_objectValueForColumnRow(TableColumn* column, std::int64_t row)
{
    auto* source = dataSourceAnswering<TableViewDataSource>("tableView:objectValueForTableColumn:row:");
    return source ? source->tableViewObjectValueForTableColumn(*this, column, row) : Value();
}

void TableView::_setObjectValueForColumnRow(const Value& value, TableColumn* column, std::int64_t row)
{
    if (auto* source = dataSourceAnswering<TableViewDataSource>("tableView:setObjectValue:forTableColumn:row:"))
        source->tableViewSetObjectValue(*this, value, column, row);
}

bool TableView::_dataSourceAnswersObjectValues() const
{
    return dataSourceAnswering<TableViewDataSource>("tableView:objectValueForTableColumn:row:") != nullptr;
}

bool TableView::_delegateMakesViews() const
{
    return delegateAnswering<TableViewDelegate>("tableView:viewForTableColumn:row:") != nullptr;
}

Ref<View> TableView::_viewForColumnRow(TableColumn* column, std::int64_t row)
{
    auto* delegate = delegateAnswering<TableViewDelegate>("tableView:viewForTableColumn:row:");
    return delegate ? delegate->tableViewViewForTableColumn(*this, column, row) : nullptr;
}

Ref<TableRowView> TableView::_rowViewForRow(std::int64_t row)
{
    auto* delegate = delegateAnswering<TableViewDelegate>("tableView:rowViewForRow:");
    return delegate ? delegate->tableViewRowViewForRow(*this, row) : nullptr;
}

std::optional<double> TableView::_heightOfRow(std::int64_t row)
{
    auto* delegate = delegateAnswering<TableViewDelegate>("tableView:heightOfRow:");
    // An empty result tells rebuildRowGeometry that the delegate has no say and the table's own
    // row height applies.
    if (!delegate)
        return std::nullopt;
    return delegate->tableViewHeightOfRow(*this, row);
}

void TableView::_willDisplayCell(Cell& cell, TableColumn* column, std::int64_t row)
{
    if (auto* delegate = delegateAnswering<TableViewDelegate>("tableView:willDisplayCell:forTableColumn:row:"))
        delegate->tableViewWillDisplayCell(*this, cell, column, row);
}

bool TableView::_shouldSelectRow(std::int64_t row)
{
    auto* delegate = delegateAnswering<TableViewDelegate>("tableView:shouldSelectRow:");
    // Without a delegate that answers, selecting is allowed.
    return !delegate || delegate->tableViewShouldSelectRow(*this, row);
}

bool TableView::_shouldEditColumnRow(TableColumn* column, std::int64_t row)
{
    auto* delegate = delegateAnswering<TableViewDelegate>("tableView:shouldEditTableColumn:row:");
    return !delegate || delegate->tableViewShouldEditTableColumn(*this, column, row);
}

bool TableView::isViewBased() const
{
    // The mode is not stored: it follows from what the current delegate answers, so it can change
    // along with the delegate.
    return _delegateMakesViews();
}

void TableView::checkRow(std::int64_t row, std::string_view what) const
{
    // Valid rows run from 0 to one less than the count; with 5 rows, both -1 and 5 raise the
    // exception.
    if (row < 0 || row >= numberOfRows())
        Exception::raise(std::string(ExceptionName::Range),
            format("%@: index (%d) beyond bounds (%d)", std::string(what), row, numberOfRows()));
}

// Rows -------------------------------------------------------------------------------------------

void TableView::rebuildRowGeometry()
{
    const std::int64_t count = _numberOfRowsFromDataSource();
    // The list has one entry more than there are rows: entry i is the top of row i and the last
    // entry is the total height. Heights 20 and 30 with a spacing of 2 give 0, 22, 54. The leading
    // 0 stays even without rows, so the methods that read back() find an entry.
    m_rowOffsets.assign(1, 0.0);
    m_rowOffsets.reserve(static_cast<std::size_t>(count) + 1);
    double y = 0;
    for (std::int64_t row = 0; row < count; ++row) {
        double height = m_rowHeight;
        // An answer that is not finite or is below 1 falls back to the table's row height. This
        // keeps the offsets rising, which the binary search in rowAtPoint depends on.
        if (std::optional<double> asked = _heightOfRow(row); asked && std::isfinite(*asked) && *asked >= 1)
            height = *asked;
        y += height + m_intercellSpacing.height;
        m_rowOffsets.push_back(y);
    }
}

void TableView::reloadData()
{
    // Ending an edit and asking the data source run code outside the table, which could release
    // it; this reference holds it until the reload is done.
    Ref<TableView> keep = selfAs<TableView>();
    // Editing ends first, while the row views and offsets still belong to the old rows.
    endEditing(false);
    // Every row is made again; the views go back to the pool.
    while (!m_rowViews.empty())
        removeRowView(m_rowViews.begin()->first);
    // The new geometry must be in place before the selection is trimmed against the row count. If
    // 3 rows remain, a selection of 1 and 5 becomes 1, and a last selected row of 5 becomes -1,
    // after which selectedRow answers 1.
    rebuildRowGeometry();
    // Rows that are gone leave the selection without a notice, as the platform's tables do.
    if (!m_selection.isEmpty() && m_selection.lastIndex() >= static_cast<std::uint64_t>(numberOfRows()))
        m_selection.removeIndexesInRange({ static_cast<std::uint64_t>(numberOfRows()), NotFound });
    if (m_lastSelected >= numberOfRows())
        m_lastSelected = -1;
    // Sizes the table to the new offsets and then has the row views made again, since tile ends in
    // tileRowViews.
    tile();
    setNeedsDisplay(true);
}

void TableView::noteNumberOfRowsChanged()
{
    reloadData();
}

void TableView::noteHeightOfRowsWithIndexesChanged(const IndexSet&)
{
    // The given indexes are not used: one changed height moves the offsets of the rows below it,
    // so the heights of all rows are asked for again. Unlike a reload, this leaves the selection
    // and any edit alone.
    rebuildRowGeometry();
    tile();
    setNeedsDisplay(true);
}

void TableView::insertRowsAtIndexes(const IndexSet& rows)
{
    // Ranges are taken in rising order, so the indexes mean positions after the insertion.
    // Inserting rows 1 and 3 with rows 1 and 2 selected first gives 2 and 3, then 2 and 4. No
    // selection notice is posted, as the same rows stay selected.
    for (const Range& range : rows.ranges())
        m_selection.shiftIndexesStartingAtIndex(range.location, static_cast<std::int64_t>(range.length));
    // An index that has dropped out of the shifted selection is replaced by the highest selected
    // one, or by -1 when nothing is selected.
    if (m_lastSelected >= 0 && !m_selection.containsIndex(static_cast<std::uint64_t>(m_lastSelected)))
        m_lastSelected = m_selection.isEmpty() ? -1 : static_cast<std::int64_t>(m_selection.lastIndex());
    reloadData();
}

void TableView::removeRowsAtIndexes(const IndexSet& rows)
{
    // This has to be found out before the shifts, which take the removed rows out of the
    // selection. Removing rows 1 and 3 while 2, 3 and 4 are selected first gives 2 and 3, then 1
    // and 2: the old rows 2 and 4.
    bool lostSelected = false;
    for (const Range& range : rows.ranges())
        lostSelected = lostSelected || m_selection.intersectsIndexesInRange(range);
    // From the last range down, so each shift counts rows as they stand.
    for (auto it = rows.ranges().rbegin(); it != rows.ranges().rend(); ++it)
        m_selection.shiftIndexesStartingAtIndex(it->location + it->length, -static_cast<std::int64_t>(it->length));
    if (m_lastSelected >= 0 && !m_selection.containsIndex(static_cast<std::uint64_t>(m_lastSelected)))
        m_lastSelected = m_selection.isEmpty() ? -1 : static_cast<std::int64_t>(m_selection.lastIndex());
    reloadData();
    // The notice follows the reload, so observers see the new rows together with the new
    // selection. When no selected row was removed the indexes merely move, and nothing is posted.
    if (lostSelected)
        _selectionDidChange();
}

// Columns ----------------------------------------------------------------------------------------

void TableView::addTableColumn(const Ref<TableColumn>& column)
{
    if (!column || std::find(m_columns.begin(), m_columns.end(), column) != m_columns.end())
        return;
    // A column belongs to one table at a time, so it leaves its former table first, and that table
    // reloads too.
    if (Ref<TableView> other = column->tableView(); other && other.get() != this)
        other->removeTableColumn(column);
    m_columns.push_back(column);
    column->m_tableView = selfAs<TableView>();
    column->m_dataCell->setControlView(selfAs<View>());
    m_laidOutColumns = false;
    reloadData();
}

void TableView::removeTableColumn(const Ref<TableColumn>& column)
{
    auto it = std::find(m_columns.begin(), m_columns.end(), column);
    if (it == m_columns.end())
        return;
    // The argument may refer to the very element that erase destroys, so a separate reference
    // keeps the column alive for the next step.
    Ref<TableColumn> keep = column;
    m_columns.erase(it);
    keep->m_tableView.reset();
    reloadData();
}

std::int64_t TableView::columnWithIdentifier(std::string_view identifier) const
{
    // The first match wins when identifiers repeat.
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i]->identifier() == identifier)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

Ref<TableColumn> TableView::tableColumnWithIdentifier(std::string_view identifier) const
{
    const std::int64_t index = columnWithIdentifier(identifier);
    return index >= 0 ? m_columns[static_cast<std::size_t>(index)] : nullptr;
}

std::vector<std::int64_t> TableView::shownColumns() const
{
    // Collects indexes into m_columns in column order. With column 1 of three hidden the result is
    // 0 and 2.
    std::vector<std::int64_t> shown;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        if (!m_columns[i]->isHidden())
            shown.push_back(static_cast<std::int64_t>(i));
    }
    return shown;
}

void TableView::setColumnAutoresizingStyle(TableViewColumnAutoresizingStyle style)
{
    m_autoresizingStyle = style;
    m_laidOutColumns = false;
    tile();
}

void TableView::columnWidthChanged(TableColumn& column)
{
    // The layout is brought up to date before anyone is told, so observers of the notice read the
    // new geometry.
    tile();
    setNeedsDisplay(true);
    if (m_headerView)
        m_headerView->setNeedsDisplay(true);
    Dictionary info;
    info["NSTableColumn"] = Value(column.selfAs<TableColumn>());
    // One notice object serves both the notification centre and the delegate, and the centre is
    // served first.
    Ref<Notification> notice = Notification::create(std::string(TableViewColumnDidResizeNotification), self(), info);
    NotificationCenter::defaultCenter()->post(notice);
    if (auto* delegate = delegateAnswering<TableViewDelegate>("tableViewColumnDidResize:"))
        delegate->tableViewColumnDidResize(*notice);
}

void TableView::layOutColumns()
{
    // A change of the room the table shows goes to its columns, as the autoresizing style says;
    // the columns keep their widths until the room first changes.
    // Outside a clip view the table's width is the columns' own: there is no room to share.
    Ref<ClipView> clip = objectCast<ClipView>(superview());
    if (!clip)
        return;
    const double room = clip->bounds().size.width;
    const double previous = m_columnRoom;
    // The room is recorded even when the widths stay as they are, so the next change is measured
    // from here. A negative previous value means none was recorded yet: going from -1 to 400
    // changes no width, and then from 400 to 460 hands out 60.
    m_columnRoom = room;
    const std::vector<std::int64_t> shown = shownColumns();
    if (previous < 0 || room == previous || shown.empty()
        || m_autoresizingStyle == TableViewColumnAutoresizingStyle::None)
        return;
    const double extra = room - previous;
    if (m_autoresizingStyle == TableViewColumnAutoresizingStyle::Uniform) {
        std::vector<TableColumn*> flexible;
        for (std::int64_t index : shown) {
            if (m_columns[static_cast<std::size_t>(index)]->resizingMask() & TableColumnResizing::Autoresizing)
                flexible.push_back(m_columns[static_cast<std::size_t>(index)].get());
        }
        // The change is shared equally: 60 over three flexible columns adds 20 to each. With no
        // flexible column the loop does not run, so there is no division by zero. storeWidth is
        // used because setWidth would lay out and post a notice for each column in the middle of
        // this layout.
        for (TableColumn* column : flexible)
            column->storeWidth(column->width() + extra / static_cast<double>(flexible.size()));
        return;
    }
    // Styles other than None and Uniform give the whole change to the last shown column, provided
    // it may autoresize.
    TableColumn& last = *m_columns[static_cast<std::size_t>(shown.back())];
    if (last.resizingMask() & TableColumnResizing::Autoresizing)
        last.storeWidth(last.width() + extra);
}

void TableView::sizeLastColumnToFit()
{
    const std::vector<std::int64_t> shown = shownColumns();
    if (shown.empty())
        return;
    Ref<ClipView> clip = objectCast<ClipView>(superview());
    // Outside a clip view the table's own width stands in for the room. With a room of 400, other
    // columns of 100 and 120 and a spacing of 3, the last one is asked to be 400 - 226 - 3 = 171
    // wide; setWidth then applies its limits.
    const double room = clip ? clip->bounds().size.width : bounds().size.width;
    double others = 0;
    for (std::size_t i = 0; i + 1 < shown.size(); ++i)
        others += m_columns[static_cast<std::size_t>(shown[i])]->width() + m_intercellSpacing.width;
    m_columns[static_cast<std::size_t>(shown.back())]->setWidth(room - others - m_intercellSpacing.width);
}

double TableView::sizeToFitWidthOfColumn(std::int64_t)
{
    // The negative result makes the header view turn to standardFittingWidthOfColumn on a double
    // click.
    return -1.0;
}

double TableView::standardFittingWidthOfColumn(std::int64_t column)
{
    if (column < 0 || column >= numberOfColumns())
        return 0;
    TableColumn& tableColumn = *m_columns[static_cast<std::size_t>(column)];
    const std::string title = tableColumn.title();
    // The title sets the starting width, and the rows below can only raise it.
    double width = std::ceil(detail::lineSize(title, tableColumn.headerCell()->font()).width) + 12;
    // Just the rows in view are measured, so the cost does not grow with the table; a wider cell
    // outside the visible part is not counted.
    const Range rows = rowsInRect(visibleRect());
    for (std::uint64_t row = rows.location; row < maxRange(rows); ++row) {
        const auto r = static_cast<std::int64_t>(row);
        if (isViewBased()) {
            Ref<TableCellView> cellView = objectCast<TableCellView>(viewAtColumn(column, r, false));
            Ref<Control> field = cellView ? cellView->textField() : nullptr;
            // The field's left edge is added so that whatever sits before it keeps its room: a
            // field at x 20 whose cell needs 80 asks for 104. Cell views without a text field do
            // not count.
            if (field)
                width = std::max(width, minX(field->frame()) + field->cell()->cellSize().width + 4);
        } else if (Ref<Cell> cell = preparedCellAtColumn(column, r)) {
            width = std::max(width, cell->cellSize().width + 4);
        }
    }
    return width;
}

// Geometry ---------------------------------------------------------------------------------------

void TableView::setRowHeight(double height)
{
    // A height that is not finite leaves the current one in force; others are raised to at least
    // 1. The offsets are rebuilt before tile because tile reads the table's height from them.
    m_rowHeight = std::isfinite(height) ? std::max(1.0, height) : m_rowHeight;
    rebuildRowGeometry();
    tile();
    setNeedsDisplay(true);
}

void TableView::setIntercellSpacing(Size spacing)
{
    if (!std::isfinite(spacing.width) || !std::isfinite(spacing.height))
        return;
    // Negative spacing becomes 0, while a value that is not finite in either direction rejects the
    // whole call. Row offsets contain the vertical spacing and so must be rebuilt.
    m_intercellSpacing = { std::max(0.0, spacing.width), std::max(0.0, spacing.height) };
    rebuildRowGeometry();
    tile();
    setNeedsDisplay(true);
}

Rect TableView::rectOfRow(std::int64_t row) const
{
    if (row < 0 || row >= numberOfRows())
        return {};
    const auto i = static_cast<std::size_t>(row);
    // The height is the distance between two offsets and includes the vertical spacing, so
    // neighbouring rows touch without a gap.
    return makeRect(0, m_rowOffsets[i], bounds().size.width, m_rowOffsets[i + 1] - m_rowOffsets[i]);
}

Rect TableView::rectOfColumn(std::int64_t column) const
{
    if (column < 0 || column >= numberOfColumns() || m_columns[static_cast<std::size_t>(column)]->isHidden())
        return {};
    double x = 0;
    // Hidden columns take no room. With widths 100, 50 (hidden) and 80 and a spacing of 3, column
    // 2 starts at x 103 and is 83 wide, spacing included.
    for (std::int64_t i = 0; i < column; ++i) {
        if (!m_columns[static_cast<std::size_t>(i)]->isHidden())
            x += m_columns[static_cast<std::size_t>(i)]->width() + m_intercellSpacing.width;
    }
    const double width = m_columns[static_cast<std::size_t>(column)]->width() + m_intercellSpacing.width;
    // Reaches to the bottom of the table even where the rows end earlier.
    return makeRect(x, 0, width, std::max(bounds().size.height, m_rowOffsets.back()));
}

Rect TableView::frameOfCellAtColumn(std::int64_t column, std::int64_t row) const
{
    const Rect rowRect = rectOfRow(row);
    const Rect columnRect = rectOfColumn(column);
    if (isEmpty(rowRect) || isEmpty(columnRect))
        return {};
    // Half of the spacing is left free on each side: a column rectangle at x 103 and 83 wide, with
    // a spacing of 3, gives a cell at 104.5 that is 80 wide.
    return makeRect(minX(columnRect) + m_intercellSpacing.width / 2, minY(rowRect) + m_intercellSpacing.height / 2,
        std::max(0.0, columnRect.size.width - m_intercellSpacing.width),
        std::max(0.0, rowRect.size.height - m_intercellSpacing.height));
}

std::int64_t TableView::rowAtPoint(Point point) const
{
    if (!std::isfinite(point.y) || point.y < 0 || point.y >= m_rowOffsets.back())
        return -1;
    // Finds the first offset beyond the point; the row is the one before it. With offsets 0, 22,
    // 54, a y of 21 gives row 0 and a y of 22 gives row 1. The check above ensures that such an
    // offset exists.
    auto it = std::upper_bound(m_rowOffsets.begin(), m_rowOffsets.end(), point.y);
    return static_cast<std::int64_t>(it - m_rowOffsets.begin()) - 1;
}

std::int64_t TableView::columnAtPoint(Point point) const
{
    for (std::int64_t column = 0; column < numberOfColumns(); ++column) {
        const Rect rect = rectOfColumn(column);
        // The right edge is exclusive, so a point on a shared edge belongs to the column on the
        // right. The point's y plays no part, which lets the header view pass 0.
        if (!isEmpty(rect) && point.x >= minX(rect) && point.x < maxX(rect))
            return column;
    }
    return -1;
}

Range TableView::rowsInRect(const Rect& rect) const
{
    const std::int64_t rows = numberOfRows();
    if (rows == 0 || isEmpty(rect) || maxY(rect) <= 0 || minY(rect) >= m_rowOffsets.back())
        return { 0, 0 };
    const std::int64_t first = std::max<std::int64_t>(0, rowAtPoint({ 0, std::max(0.0, minY(rect)) }));
    // The bottom edge is exclusive, so the search uses the nearest value just above it. With
    // offsets 0, 22, 54, a rectangle from 0 to 22 covers row 0 alone.
    std::int64_t last = rowAtPoint({ 0, std::nextafter(maxY(rect), minY(rect)) });
    // The rectangle reaches below the rows; since its top lies within them, the last row closes
    // the range.
    if (last < 0)
        last = rows - 1;
    return { static_cast<std::uint64_t>(first), static_cast<std::uint64_t>(last - first + 1) };
}

void TableView::tile()
{
    // Changing the frames below can lead back here, for instance through observers; the flag turns
    // such a nested call into no work.
    if (m_tiling)
        return;
    m_tiling = true;
    Ref<TableView> keep = selfAs<TableView>();
    // The columns take their share of a changed room first, because the table's width is summed
    // from them.
    layOutColumns();
    double width = 0;
    for (std::int64_t index : shownColumns())
        width += m_columns[static_cast<std::size_t>(index)]->width() + m_intercellSpacing.width;
    Size size { width, m_rowOffsets.back() };
    if (Ref<ClipView> clip = objectCast<ClipView>(superview())) {
        // The table covers at least the clip view, so the area beside and below the cells still
        // belongs to it.
        size.width = std::max(size.width, clip->bounds().size.width);
        size.height = std::max(size.height, clip->bounds().size.height);
    }
    if (size != frame().size)
        View::setFrame({ frame().origin, size });
    if (m_headerView) {
        m_headerView->setFrameSize({ size.width, m_headerView->frame().size.height });
        m_headerView->setNeedsDisplay(true);
    }
    m_tiling = false;
    // Row views come last, once the column widths and the table's frame are settled.
    tileRowViews();
}

void TableView::setFrame(const Rect& frame)
{
    View::setFrame(frame);
    // During tile the row views are left alone, as tile places them itself when it is done.
    if (!m_tiling)
        tileRowViews();
}

void TableView::scrollRowToVisible(std::int64_t row)
{
    // A row outside the table has an empty rectangle, and nothing scrolls.
    const Rect rect = rectOfRow(row);
    if (!isEmpty(rect))
        scrollRectToVisible(rect);
}

void TableView::setHeaderView(Ref<TableHeaderView> headerView)
{
    // The old header lets go of the table before the new one takes over. The scroll view then lays
    // out again, since a header may have come, gone or changed height.
    if (m_headerView)
        m_headerView->setTableView(nullptr);
    m_headerView = std::move(headerView);
    if (m_headerView)
        m_headerView->setTableView(selfAs<TableView>());
    if (Ref<ScrollView> scrollView = enclosingScrollView())
        scrollView->tile();
}

void TableView::setCornerView(Ref<View> view)
{
    m_cornerView = std::move(view);
    if (Ref<ScrollView> scrollView = enclosingScrollView())
        scrollView->tile();
}

void TableView::viewDidMoveToWindow()
{
    // Building a scroll view around the table resizes it several times; the room counts from
    // the first layout in a window.
    m_columnRoom = -1;
    tile();
}

void TableView::viewDidMoveToSuperview()
{
    // Room measured under the old superview says nothing about the new one, so the first layout
    // here just records it. The clip view's observers are moved before that layout.
    m_columnRoom = -1;
    observeClipView();
    tile();
    if (Ref<ScrollView> scrollView = enclosingScrollView())
        scrollView->tile();
}

void TableView::observeClipView()
{
    Ref<ClipView> clip = objectCast<ClipView>(superview());
    // Still the same clip view, so the observers in place are kept and not added twice.
    if (clip == m_observedClip.lock())
        return;
    m_clipBounds.reset();
    m_clipFrame.reset();
    m_observedClip = clip;
    if (!clip)
        return;
    // Scrolling shows other rows; a resized clip view shows more or fewer and may change the
    // columns' widths.
    Weak<TableView> weak = selfAs<TableView>();
    // The observers hold the table weakly: the table keeps their registrations, and a strong
    // reference in them could keep the table alive through itself. They rely on the clip view
    // posting both kinds of change, so posting is switched on here.
    clip->setPostsBoundsChangedNotifications(true);
    clip->setPostsFrameChangedNotifications(true);
    m_clipBounds = NotificationCenter::defaultCenter()->addObserver(
        ViewBoundsDidChangeNotification, clip, [weak](const Notification&) {
            if (Ref<TableView> table = weak.lock())
                table->tileRowViews();
        });
    // A new size goes through the whole layout, while scrolling above just brings the row views up
    // to date.
    m_clipFrame = NotificationCenter::defaultCenter()->addObserver(
        ViewFrameDidChangeNotification, clip, [weak](const Notification&) {
            if (Ref<TableView> table = weak.lock())
                table->tile();
        });
}

// Selection --------------------------------------------------------------------------------------

std::int64_t TableView::selectedRow() const
{
    // The remembered row counts only while it is still selected. With rows 2 and 5 selected, a
    // remembered 2 gives 2, and a remembered -1 or 4 gives 5.
    if (m_lastSelected >= 0 && m_selection.containsIndex(static_cast<std::uint64_t>(m_lastSelected)))
        return m_lastSelected;
    return m_selection.isEmpty() ? -1 : static_cast<std::int64_t>(m_selection.lastIndex());
}

bool TableView::isRowSelected(std::int64_t row) const
{
    // The sign is tested before the cast, which would turn -1 into a huge index.
    return row >= 0 && m_selection.containsIndex(static_cast<std::uint64_t>(row));
}

void TableView::selectRowIndexes(const IndexSet& rows, bool extend)
{
    // Checking the highest index covers the whole set. The cap keeps a huge unsigned index from
    // turning negative in the cast. An empty set skips the check and, without extending, asks for
    // an empty selection.
    if (!rows.isEmpty())
        checkRow(static_cast<std::int64_t>(std::min<std::uint64_t>(rows.lastIndex(), INT64_MAX)),
            "selectRowIndexes:byExtendingSelection:");
    IndexSet selection = extend ? m_selection : IndexSet();
    selection.addIndexes(rows);
    const std::int64_t last = rows.isEmpty() ? m_lastSelected : static_cast<std::int64_t>(rows.lastIndex());
    // The delegate is not asked about these rows, since they do not pass through
    // filteredSelection.
    applySelection(std::move(selection), last, true);
}

void TableView::deselectRow(std::int64_t row)
{
    if (!isRowSelected(row))
        return;
    // The change is made on a copy, because applySelection compares it with the current selection
    // to find what to redraw.
    IndexSet selection = m_selection;
    selection.removeIndex(static_cast<std::uint64_t>(row));
    applySelection(std::move(selection), m_lastSelected == row ? -1 : m_lastSelected, true);
}

void TableView::selectAll(const Ref<Object>&)
{
    if (!m_allowsMultipleSelection || numberOfRows() == 0)
        return;
    // Unlike selectRowIndexes, this lets the delegate refuse or replace rows. The last selected
    // row is passed on unchanged.
    applySelection(
        filteredSelection(IndexSet(Range { 0, static_cast<std::uint64_t>(numberOfRows()) })), m_lastSelected, true);
}

void TableView::deselectAll(const Ref<Object>&)
{
    if (!m_allowsEmptySelection)
        return;
    applySelection(IndexSet(), -1, true);
}

IndexSet TableView::filteredSelection(const IndexSet& proposed)
{
    IndexSet allowed;
    for (const Range& range : proposed.ranges()) {
        for (std::uint64_t row = range.location; row < range.location + range.length; ++row) {
            // Rows already selected stay without asking again.
            if (m_selection.containsIndex(row) || _shouldSelectRow(static_cast<std::int64_t>(row)))
                allowed.addIndex(row);
        }
    }
    if (auto* delegate = delegateAnswering<TableViewDelegate>("tableView:selectionIndexesForProposedSelection:")) {
        // The answer replaces the set outright and may hold rows the loop above left out. It is
        // checked against the row range alone; an empty answer needs no check.
        IndexSet answered = delegate->tableViewSelectionIndexesForProposedSelection(*this, allowed);
        if (!answered.isEmpty())
            checkRow(static_cast<std::int64_t>(std::min<std::uint64_t>(answered.lastIndex(), INT64_MAX)),
                "tableView:selectionIndexesForProposedSelection:");
        allowed = std::move(answered);
    }
    return allowed;
}

void TableView::applySelection(IndexSet selection, std::int64_t last, bool notify)
{
    if (!m_allowsMultipleSelection && selection.count() > 1) {
        // One row survives: the last selected one if it is in the set, otherwise the highest. From
        // 2, 5 and 7, a last of 5 keeps 5 and a last of -1 keeps 7.
        const std::uint64_t keep = last >= 0 && selection.containsIndex(static_cast<std::uint64_t>(last))
            ? static_cast<std::uint64_t>(last)
            : selection.lastIndex();
        selection = IndexSet(keep);
    }
    // Where an empty selection is not allowed, an existing one cannot be cleared. A table with
    // nothing selected yet may stay that way.
    if (selection.isEmpty() && !m_allowsEmptySelection && !m_selection.isEmpty())
        return;
    // Stored even when the set turns out equal, so selectedRow can answer differently without a
    // notice being posted.
    m_lastSelected = last;
    if (selection == m_selection)
        return;
    Ref<TableView> keep = selfAs<TableView>();
    // Only the rows whose state changed need drawing again.
    IndexSet changed = selection;
    // Turns the new set into the rows that differ between old and new: with 1, 2 and 3 selected
    // before and 3 and 4 now, it ends as 1, 2 and 4.
    for (const Range& range : m_selection.ranges()) {
        for (std::uint64_t row = range.location; row < range.location + range.length; ++row) {
            if (changed.containsIndex(row))
                changed.removeIndex(row);
            else
                changed.addIndex(row);
        }
    }
    // Replaced only after the comparison above, which needs the old set, and before the notice,
    // whose observers read the new one.
    m_selection = std::move(selection);
    // A run of rows is redrawn as one rectangle, from its first row to its last.
    for (const Range& range : changed.ranges())
        setNeedsDisplayInRect(unionRect(rectOfRow(static_cast<std::int64_t>(range.location)),
            rectOfRow(static_cast<std::int64_t>(range.location + range.length - 1))));
    setRowViewsNeedSelectionUpdate();
    if (notify)
        _selectionDidChange();
}

void TableView::_selectionDidChange()
{
    Ref<Notification> notice = Notification::create(std::string(TableViewSelectionDidChangeNotification), self());
    // Observers hear of the change before the delegate does, and both get the same notice object.
    NotificationCenter::defaultCenter()->post(notice);
    if (auto* delegate = delegateAnswering<TableViewDelegate>("tableViewSelectionDidChange:"))
        delegate->tableViewSelectionDidChange(*notice);
}

void TableView::setSelectionHighlightStyle(TableViewSelectionHighlightStyle style)
{
    m_highlightStyle = style;
    setRowViewsNeedSelectionUpdate();
    setNeedsDisplay(true);
}

// Look -------------------------------------------------------------------------------------------

void TableView::setUsesAlternatingRowBackgroundColors(bool uses)
{
    m_alternatingRows = uses;
    setNeedsDisplay(true);
}

Ref<Color> TableView::backgroundColor() const
{
    // A colour that was set wins. Otherwise the colour is looked up on each call, so it follows
    // the current appearance and highlight style.
    if (m_backgroundColor)
        return m_backgroundColor;
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    return palette.color(m_highlightStyle == TableViewSelectionHighlightStyle::SourceList
            ? ControlPalette::Role::SourceListBackground
            : ControlPalette::Role::ListBackground);
}

void TableView::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

void TableView::setGridStyleMask(std::uint64_t mask)
{
    m_gridStyleMask = mask;
    setNeedsDisplay(true);
}

Ref<Appearance> TableView::_preferredAppearance() const
{
    if (m_highlightStyle != TableViewSelectionHighlightStyle::SourceList)
        return nullptr;
    // The nearest split view above decides, and the search ends there whatever it answers. Without
    // one, the source list has no preference and the result is null.
    for (Ref<View> ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
        if (Ref<SplitView> split = objectCast<SplitView>(ancestor))
            return split->_appearanceForSourceListTableView();
    }
    return nullptr;
}

} // namespace plat
