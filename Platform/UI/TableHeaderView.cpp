/*
 * Draws a table's column headers and turns presses on them into column resizing or a click message
 * to the table's delegate. Horizontal positions come from the table's own column rectangles, so
 * headers stay in line with the rows without this view storing any layout; without a table the
 * geometry queries give an empty rectangle or -1. A press is tested against the column edges first
 * and against the column bodies after that, and the same grab distance places the resize cursor.
 */
#include "Platform/UI/TableHeaderView.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/KnobTracking.h"
#include "Platform/UI/TableView.h"

#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TableHeaderView)

namespace {

    constexpr double EdgeGrab = 3;

} // namespace

void TableHeaderView::setTableView(const Ref<TableView>& tableView)
{
    m_tableView = tableView;
    setNeedsDisplay(true);
}

Rect TableHeaderView::headerRectOfColumn(std::int64_t column) const
{
    Ref<TableView> table = tableView();
    if (!table)
        return {};
    // The table gives an empty rectangle for a hidden or out-of-range column. Otherwise x and
    // width are the table's, while y and height are this view's.
    const Rect rect = table->rectOfColumn(column);
    if (isEmpty(rect))
        return {};
    return makeRect(minX(rect), minY(bounds()), rect.size.width, bounds().size.height);
}

std::int64_t TableHeaderView::columnAtPoint(Point point) const
{
    Ref<TableView> table = tableView();
    if (!table || !containsPoint(bounds(), point))
        return -1;
    return table->columnAtPoint({ point.x, 0 });
}

std::int64_t TableHeaderView::columnEdgeAtPoint(Point point) const
{
    Ref<TableView> table = tableView();
    if (!table || !containsPoint(bounds(), point))
        return -1;
    // Edges are tried from left to right, so the left one wins where two lie within reach. For an
    // edge at x 103, presses from 100 to 106 count.
    for (std::int64_t column = 0; column < table->numberOfColumns(); ++column) {
        const Rect rect = headerRectOfColumn(column);
        if (!isEmpty(rect) && std::fabs(point.x - maxX(rect)) <= EdgeGrab)
            return column;
    }
    return -1;
}

void TableHeaderView::drawRect(const Rect& dirtyRect)
{
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    detail::fillRect(dirtyRect, *palette.color(ControlPalette::Role::HeaderFill));
    if (Ref<TableView> table = tableView()) {
        for (std::int64_t column = 0; column < table->numberOfColumns(); ++column) {
            const Rect rect = headerRectOfColumn(column);
            if (!isEmpty(rect) && intersectsRect(rect, dirtyRect))
                table->tableColumns()[static_cast<std::size_t>(column)]->headerCell()->drawWithFrame(rect, this);
        }
    }
    detail::fillRect(makeRect(minX(bounds()), maxY(bounds()) - 1, bounds().size.width, 1),
        *palette.color(ControlPalette::Role::Separator));
}

void TableHeaderView::mouseDown(const Ref<Event>& event)
{
    Ref<TableView> table = tableView();
    if (!event || !table)
        return;
    Ref<TableHeaderView> keep = selfAs<TableHeaderView>();
    const Point start = detail::locationInView(*event, *this);
    const std::int64_t edge = columnEdgeAtPoint(start);
    if (edge >= 0) {
        Ref<TableColumn> column = table->tableColumns()[static_cast<std::size_t>(edge)];
        // A press near the edge of a column the user may not resize ends here and does not become
        // a header click.
        if (!(column->resizingMask() & TableColumnResizing::UserResizing))
            return;
        if (event->clickCount() == 2) {
            const double width = table->sizeToFitWidthOfColumn(edge);
            // A negative width means the table has no measurement of its own, and the standard one
            // is used.
            column->setWidth(width >= 0 ? width : table->standardFittingWidthOfColumn(edge));
            return;
        }
        const double startWidth = column->width();
        m_resizedColumn = edge;
        detail::trackDrag(*this, [&](Point point) {
            // The width is taken from the start of the drag, not from the last step, so reaching a
            // limit adds no drift: width 100, pressed at x 103 and dragged to 123, gives 120.
            column->setWidth(startWidth + point.x - start.x);
            displayIfNeeded();
        });
        m_resizedColumn = -1;
        return;
    }
    const std::int64_t index = columnAtPoint(start);
    if (index < 0)
        return;
    if (auto* delegate = table->delegateAnswering<TableViewDelegate>("tableView:didClickTableColumn:"))
        delegate->tableViewDidClickTableColumn(*table, *table->tableColumns()[static_cast<std::size_t>(index)]);
}

void TableHeaderView::resetCursorRects()
{
    Ref<TableView> table = tableView();
    if (!table)
        return;
    for (std::int64_t column = 0; column < table->numberOfColumns(); ++column) {
        const Rect rect = headerRectOfColumn(column);
        if (isEmpty(rect)
            || !(table->tableColumns()[static_cast<std::size_t>(column)]->resizingMask()
                & TableColumnResizing::UserResizing))
            continue;
        addCursorRect(makeRect(maxX(rect) - EdgeGrab, minY(bounds()), 2 * EdgeGrab, bounds().size.height),
            Cursor::resizeLeftRightCursor());
    }
}

} // namespace plat
