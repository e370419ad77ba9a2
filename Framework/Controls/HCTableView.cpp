/*
 * Lets a delegate supply context menus and fitted column widths for tables and outlines, with a
 * fallback when it does not answer. Each override looks the delegate up by selector through
 * delegateAnswering; with no match, menus come from the platform class and widths are -1. For a
 * menu, one helper shared by both views turns the event's window location into a row and column,
 * which the delegate then receives. The table and the header view also take their appearance from
 * Halcyon.
 */
#include "Framework/Controls/HCTableView.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Menu.h"

HC_DEFINE_CLASS(HCTableView)
HC_DEFINE_CLASS(HCOutlineView)
HC_DEFINE_CLASS(HCTableHeaderView)
HC_DEFINE_CLASS(HCTableColumn)
HC_DEFINE_CLASS(HCTableHeaderCell)

plat::Ref<plat::Menu> HCTableViewDelegate::tableViewMenuForColumnRow(HCTableView&, plat::TableColumn*, std::int64_t)
{
    return nullptr;
}

double HCTableViewDelegate::tableViewSizeToFitWidthOfColumn(HCTableView&, std::int64_t)
{
    // The same value the table returns when no delegate answers, so a delegate that inherits this
    // default also gets the standard fitting.
    return -1.0;
}

plat::Ref<plat::Menu> HCOutlineViewDelegate::outlineViewMenuForColumnItem(
    HCOutlineView&, plat::TableColumn*, const plat::Ref<plat::Object>&)
{
    return nullptr;
}

double HCOutlineViewDelegate::outlineViewSizeToFitWidthOfColumn(HCOutlineView&, std::int64_t)
{
    return -1.0;
}

namespace {

// The row and the column (null beside the columns) under an event.
struct CellUnderEvent {
    // A row of -1 means no row was hit; the table's menuForEvent tests for it before asking the
    // delegate.
    std::int64_t row { -1 };
    plat::TableColumn* column {};
};

CellUnderEvent cellUnderEvent(const plat::TableView& table, const plat::Event& event)
{
    // The null view makes the conversion start from window coordinates, which is what
    // locationInWindow gives.
    const plat::Point point = table.convertPointFromView(event.locationInWindow(), nullptr);
    CellUnderEvent found;
    found.row = table.rowAtPoint(point);
    const std::int64_t column = table.columnAtPoint(point);
    // The range is checked before the cast, because -1 would become a huge index. With 3 columns,
    // 0 to 2 pick a column, while -1 leaves it null.
    if (column >= 0 && column < table.numberOfColumns())
        found.column = table.tableColumns()[static_cast<std::size_t>(column)].get();
    return found;
}

} // namespace

// Table ------------------------------------------------------------------------------------------

plat::Ref<HCTableView> HCTableView::create(const plat::Rect& frame)
{
    plat::Ref<HCTableView> table = makeControl<HCTableView>(frame);
    table->initTableView();
    return table;
}

plat::Ref<plat::Menu> HCTableView::menuForEvent(const plat::Ref<plat::Event>& event)
{
    auto* d = delegateAnswering<HCTableViewDelegate>("tableView:menuForColumn:row:");
    if (!d)
        return TableView::menuForEvent(event);
    // The platform's version above still receives a null event, but here the event is about to be
    // dereferenced.
    if (!event)
        return nullptr;
    // Holds the delegate until the method returns, so d stays valid even if the call replaces the
    // table's delegate.
    plat::Ref<plat::Object> keep = delegate();
    const CellUnderEvent under = cellUnderEvent(*this, *event);
    // Below the rows the delegate is not asked at all; beside the columns it still is, with a null
    // column.
    if (under.row < 0)
        return nullptr;
    return d->tableViewMenuForColumnRow(*this, under.column, under.row);
}

double HCTableView::sizeToFitWidthOfColumn(std::int64_t column)
{
    auto* d = delegateAnswering<HCTableViewDelegate>("tableView:sizeToFitWidthOfColumn:");
    if (!d)
        return -1.0;
    plat::Ref<plat::Object> keep = delegate();
    return d->tableViewSizeToFitWidthOfColumn(*this, column);
}

plat::Ref<plat::Appearance> HCTableView::_preferredAppearance() const
{
    return Halcyon::mainAppearance();
}

// Outline ----------------------------------------------------------------------------------------

plat::Ref<HCOutlineView> HCOutlineView::create(const plat::Rect& frame)
{
    plat::Ref<HCOutlineView> outline = makeControl<HCOutlineView>(frame);
    outline->initTableView();
    return outline;
}

plat::Ref<plat::Menu> HCOutlineView::menuForEvent(const plat::Ref<plat::Event>& event)
{
    auto* d = delegateAnswering<HCOutlineViewDelegate>("outlineView:menuForColumn:item:");
    if (!d)
        return OutlineView::menuForEvent(event);
    if (!event)
        return nullptr;
    plat::Ref<plat::Object> keep = delegate();
    const CellUnderEvent under = cellUnderEvent(*this, *event);
    // Unlike the table, this has no early return for row -1, so a delegate can offer a menu for
    // the empty area and must accept a null item.
    return d->outlineViewMenuForColumnItem(*this, under.column, itemAtRow(under.row));
}

double HCOutlineView::sizeToFitWidthOfColumn(std::int64_t column)
{
    auto* d = delegateAnswering<HCOutlineViewDelegate>("outlineView:sizeToFitWidthOfColumn:");
    if (!d)
        return -1.0;
    plat::Ref<plat::Object> keep = delegate();
    return d->outlineViewSizeToFitWidthOfColumn(*this, column);
}

// Header -----------------------------------------------------------------------------------------

plat::Ref<plat::Appearance> HCTableHeaderView::_preferredAppearance() const
{
    return Halcyon::mainAppearance();
}

plat::Ref<HCTableHeaderCell> HCTableHeaderCell::createTextCell(std::string_view title)
{
    auto cell = plat::makeObject<HCTableHeaderCell>();
    cell->initTextCell(title);
    cell->setFont(plat::Font::systemFontOfSize(plat::Font::smallSystemFontSize()));
    return cell;
}
