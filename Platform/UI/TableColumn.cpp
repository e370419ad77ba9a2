/*
 * Draws a table's header cells and keeps a column's title, cells, width and hidden state. Width
 * requests run through `setWidth`, which has `storeWidth` limit the value and then tells the table
 * only if the stored width changed. The table is looked up at each change, so a column without one
 * just keeps its new state.
 */
#include "Platform/UI/TableColumn.h"

#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/TableView.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TableHeaderCell)
PLAT_DEFINE_CLASS(TableColumn)

namespace {

    constexpr double HeaderTitleInset = 5;

} // namespace

// Header cell ------------------------------------------------------------------------------------

Ref<TableHeaderCell> TableHeaderCell::createTextCell(std::string_view title)
{
    auto cell = makeObject<TableHeaderCell>();
    cell->initTextCell(title);
    cell->setFont(Font::systemFontOfSize(Font::smallSystemFontSize()));
    return cell;
}

Rect TableHeaderCell::titleRectForBounds(const Rect& bounds) const
{
    return insetRect(bounds, HeaderTitleInset, 0);
}

void TableHeaderCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    const ControlPalette& palette = paletteFor(controlView);
    detail::fillRect(cellFrame, *palette.color(ControlPalette::Role::HeaderFill));
    // Painted after the fill, which would cover it. In a cell 20 high the line is 14 high; below 6
    // the height stops at zero instead of going negative.
    detail::fillRect(makeRect(maxX(cellFrame) - 1, minY(cellFrame) + 3, 1, std::max(0.0, cellFrame.size.height - 6)),
        *palette.color(ControlPalette::Role::Separator));
    drawInteriorWithFrame(cellFrame, controlView);
}

void TableHeaderCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    const std::string text = stringValue();
    if (text.empty())
        return;
    const TextAlignment align = alignment() == TextAlignment::Natural ? TextAlignment::Left : alignment();
    detail::drawLine(text, detail::lineSize(text, font()), font(),
        paletteFor(controlView).color(ControlPalette::Role::HeaderText), titleRectForBounds(cellFrame), align);
}

// Column -----------------------------------------------------------------------------------------

TableColumn::TableColumn(std::string identifier)
    : m_identifier(std::move(identifier))
    , m_headerCell(TableHeaderCell::create())
    , m_dataCell(Cell::createTextCell(""))
{
}

Ref<TableColumn> TableColumn::create(std::string identifier)
{
    return makeObject<TableColumn>(std::move(identifier));
}

void TableColumn::setTitle(std::string_view title)
{
    m_headerCell->setStringValue(title);
    if (Ref<TableView> table = tableView(); table && table->headerView())
        table->headerView()->setNeedsDisplay(true);
}

void TableColumn::setHeaderCell(Ref<TableHeaderCell> cell)
{
    // Null is ignored because `setTitle` and `sizeToFit` use the header cell without a check.
    if (cell)
        m_headerCell = std::move(cell);
}

void TableColumn::setDataCell(Ref<Cell> cell)
{
    if (!cell)
        return;
    m_dataCell = std::move(cell);
    if (Ref<TableView> table = tableView())
        table->setNeedsDisplay(true);
}

void TableColumn::storeWidth(double width)
{
    // A NaN or infinite request falls back to the current width, which is still limited. The
    // minimum wins over a smaller maximum, since `std::clamp` needs ordered bounds: minimum 50,
    // maximum 30 and a request of 40 give 50.
    m_width = std::clamp(std::isfinite(width) ? width : m_width, m_minWidth, std::max(m_minWidth, m_maxWidth));
}

void TableColumn::setWidth(double width)
{
    const double before = m_width;
    storeWidth(width);
    if (m_width == before)
        return;
    if (Ref<TableView> table = tableView())
        table->columnWidthChanged(*this);
}

void TableColumn::setMinWidth(double width)
{
    if (!std::isfinite(width) || width < 0)
        return;
    m_minWidth = width;
    // Applies the new limit to the current width: raising the minimum to 60 widens a column of 40
    // and tells the table.
    setWidth(m_width);
}

void TableColumn::setMaxWidth(double width)
{
    // Written as a negated test so that NaN is refused along with negatives; infinity passes and
    // leaves the width without an upper limit.
    if (!(width >= 0))
        return;
    m_maxWidth = width;
    setWidth(m_width);
}

void TableColumn::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    // The width stays stored while hidden, so showing the column again brings it back.
    m_hidden = hidden;
    if (Ref<TableView> table = tableView())
        table->columnWidthChanged(*this);
}

void TableColumn::sizeToFit()
{
    const std::string title = m_headerCell->stringValue();
    // A title 40.3 wide asks for 41 + 10 + 2 = 53, which the column's limits may still change.
    setWidth(std::ceil(detail::lineSize(title, m_headerCell->font()).width) + 2 * HeaderTitleInset + 2);
}

} // namespace plat
