#pragma once

#include "Platform/UI/OutlineView.h"
#include "Platform/UI/TableColumn.h"
#include "Platform/UI/TableHeaderView.h"
#include "Platform/UI/TableView.h"

#include <cstdint>

class HCTableView;
class HCOutlineView;

/// What the framework's table asks its delegate besides the platform's questions, each only when
/// the delegate answers its selector.
class HCTableViewDelegate {
public:
    virtual ~HCTableViewDelegate() = default;
    /// "tableView:menuForColumn:row:": the context menu for a cell; the column is null beside
    /// the columns.
    virtual plat::Ref<plat::Menu> tableViewMenuForColumnRow(
        HCTableView& tableView, plat::TableColumn* column, std::int64_t row);
    /// "tableView:sizeToFitWidthOfColumn:".
    virtual double tableViewSizeToFitWidthOfColumn(HCTableView& tableView, std::int64_t column);
};

/// The same for the framework's outline, by item.
class HCOutlineViewDelegate {
public:
    virtual ~HCOutlineViewDelegate() = default;
    /// "outlineView:menuForColumn:item:": the item is null below the rows.
    virtual plat::Ref<plat::Menu> outlineViewMenuForColumnItem(
        HCOutlineView& outlineView, plat::TableColumn* column, const plat::Ref<plat::Object>& item);
    /// "outlineView:sizeToFitWidthOfColumn:".
    virtual double outlineViewSizeToFitWidthOfColumn(HCOutlineView& outlineView, std::int64_t column);
};

/// The framework's table: its delegate gives the context menu of each cell and the width that
/// fits a column; it tracks no mouse movement and takes the framework's main appearance. The
/// base of the command editor's tables.
class HCTableView : public plat::TableView {
    PLAT_OBJECT(HCTableView, plat::TableView)
public:
    static plat::Ref<HCTableView> create(const plat::Rect& frame = {});

    /// With a delegate that gives menus: its menu for the row and column under the event (none
    /// below the rows); otherwise the platform's.
    plat::Ref<plat::Menu> menuForEvent(const plat::Ref<plat::Event>& event) override;
    /// The delegate's width; -1 (the standard fitting) when it gives none.
    double sizeToFitWidthOfColumn(std::int64_t column) override;
    bool isMouseTrackingEnabled() const { return false; }
    void setMouseTrackingEnabled(bool) { }
    plat::Ref<plat::Appearance> _preferredAppearance() const override;

protected:
    explicit HCTableView(const plat::Rect& frame)
        : TableView(frame)
    {
    }
};

/// The framework's outline: context menus and column widths by item from its delegate.
class HCOutlineView : public plat::OutlineView {
    PLAT_OBJECT(HCOutlineView, plat::OutlineView)
public:
    static plat::Ref<HCOutlineView> create(const plat::Rect& frame = {});

    /// With a delegate that gives menus: its menu for the item and column under the event, asked
    /// also below the rows (with no item); otherwise the platform's.
    plat::Ref<plat::Menu> menuForEvent(const plat::Ref<plat::Event>& event) override;
    double sizeToFitWidthOfColumn(std::int64_t column) override;

protected:
    explicit HCOutlineView(const plat::Rect& frame)
        : OutlineView(frame)
    {
    }
};

/// The framework's header view, in the main appearance.
class HCTableHeaderView : public plat::TableHeaderView {
    PLAT_OBJECT(HCTableHeaderView, plat::TableHeaderView)
public:
    static plat::Ref<HCTableHeaderView> create(
        const plat::Rect& frame = { { 0, 0 }, { 100, plat::TableHeaderView::DefaultHeight } })
    {
        return plat::makeObject<HCTableHeaderView>(frame);
    }
    plat::Ref<plat::Appearance> _preferredAppearance() const override;

protected:
    explicit HCTableHeaderView(const plat::Rect& frame)
        : TableHeaderView(frame)
    {
    }
};

/// The framework's column and header cell: the platform's, named for interface files.
class HCTableColumn : public plat::TableColumn {
    PLAT_OBJECT(HCTableColumn, plat::TableColumn)
public:
    static plat::Ref<HCTableColumn> create(std::string identifier = {})
    {
        return plat::makeObject<HCTableColumn>(std::move(identifier));
    }

protected:
    explicit HCTableColumn(std::string identifier)
        : TableColumn(std::move(identifier))
    {
    }
};

class HCTableHeaderCell : public plat::TableHeaderCell {
    PLAT_OBJECT(HCTableHeaderCell, plat::TableHeaderCell)
public:
    static plat::Ref<HCTableHeaderCell> create() { return createTextCell(""); }
    static plat::Ref<HCTableHeaderCell> createTextCell(std::string_view title);

protected:
    HCTableHeaderCell() = default;
};
