#pragma once

#include "Platform/UI/TableView.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

class OutlineView;

inline constexpr std::string_view OutlineViewSelectionDidChangeNotification
    = "OutlineViewSelectionDidChangeNotification";
/// Posted with the outline as object; "NSObject" holds the item.
inline constexpr std::string_view OutlineViewItemDidExpandNotification = "OutlineViewItemDidExpandNotification";
inline constexpr std::string_view OutlineViewItemDidCollapseNotification = "OutlineViewItemDidCollapseNotification";

/// What an outline asks its data source about its tree of items (null is the root). Each call
/// is made only when the data source answers its selector.
class OutlineViewDataSource {
public:
    virtual ~OutlineViewDataSource() = default;
    /// "outlineView:numberOfChildrenOfItem:"; a negative count is none.
    virtual std::int64_t outlineViewNumberOfChildrenOfItem(OutlineView& outlineView, const Ref<Object>& item);
    /// "outlineView:child:ofItem:"; a null child is left out.
    virtual Ref<Object> outlineViewChildOfItem(OutlineView& outlineView, std::int64_t index, const Ref<Object>& item);
    /// "outlineView:isItemExpandable:".
    virtual bool outlineViewIsItemExpandable(OutlineView& outlineView, const Ref<Object>& item);
    /// "outlineView:objectValueForTableColumn:byItem:".
    virtual Value outlineViewObjectValueForTableColumn(
        OutlineView& outlineView, TableColumn* column, const Ref<Object>& item);
    /// "outlineView:setObjectValue:forTableColumn:byItem:".
    virtual void outlineViewSetObjectValue(
        OutlineView& outlineView, const Value& value, TableColumn* column, const Ref<Object>& item);
};

/// What an outline asks and tells its delegate, by item. Each call is made only when the
/// delegate answers its selector.
class OutlineViewDelegate {
public:
    virtual ~OutlineViewDelegate() = default;
    /// "outlineView:viewForTableColumn:item:": answering it makes the outline view-based.
    virtual Ref<View> outlineViewViewForTableColumn(
        OutlineView& outlineView, TableColumn* column, const Ref<Object>& item);
    /// "outlineView:rowViewForItem:".
    virtual Ref<TableRowView> outlineViewRowViewForItem(OutlineView& outlineView, const Ref<Object>& item);
    /// "outlineView:heightOfRowByItem:".
    virtual double outlineViewHeightOfRowByItem(OutlineView& outlineView, const Ref<Object>& item);
    /// "outlineView:willDisplayCell:forTableColumn:item:".
    virtual void outlineViewWillDisplayCell(
        OutlineView& outlineView, Cell& cell, TableColumn* column, const Ref<Object>& item);
    /// "outlineView:shouldSelectItem:".
    virtual bool outlineViewShouldSelectItem(OutlineView& outlineView, const Ref<Object>& item);
    /// "outlineView:shouldEditTableColumn:item:".
    virtual bool outlineViewShouldEditTableColumn(
        OutlineView& outlineView, TableColumn* column, const Ref<Object>& item);
    /// "outlineView:shouldExpandItem:" and "outlineView:shouldCollapseItem:".
    virtual bool outlineViewShouldExpandItem(OutlineView& outlineView, const Ref<Object>& item);
    virtual bool outlineViewShouldCollapseItem(OutlineView& outlineView, const Ref<Object>& item);
    /// "outlineViewSelectionDidChange:", with the outline's notice.
    virtual void outlineViewSelectionDidChange(const Notification& notification);
};

/// A table whose rows are a tree's items: the children of each expanded item follow it, indented
/// by its level, and an item with children shows a disclosure triangle in the outline column that
/// expands and collapses it (Right and Left do the same for the selected item). The selection
/// follows the items when rows come and go. A data source that answers an item's ancestor as its
/// child stops the walk there (the tree is at most 256 levels deep).
class OutlineView : public TableView {
    PLAT_OBJECT(OutlineView, TableView)
public:
    static constexpr double DefaultIndentation = 16;
    static constexpr double DisclosureWidth = 14;
    static constexpr std::size_t MaximumDepth = 256;

    static Ref<OutlineView> create(const Rect& frame);

    /// The item of a row; null outside the rows.
    Ref<Object> itemAtRow(std::int64_t row) const;
    /// -1 for an item not shown.
    std::int64_t rowForItem(const Ref<Object>& item) const;
    /// 0 for the root's children; -1 outside.
    std::int64_t levelForRow(std::int64_t row) const;
    std::int64_t levelForItem(const Ref<Object>& item) const;
    /// Null for the root's children and items not shown.
    Ref<Object> parentForItem(const Ref<Object>& item) const;
    bool isExpandable(const Ref<Object>& item);
    bool isItemExpanded(const Ref<Object>& item) const;
    /// Shows the item's children (and with `expandChildren` theirs), when the delegate agrees.
    void expandItem(const Ref<Object>& item, bool expandChildren = false);
    void collapseItem(const Ref<Object>& item, bool collapseChildren = false);
    /// Asks the data source again for the item (and its children).
    void reloadItem(const Ref<Object>& item, bool reloadChildren = false);

    /// The column with the triangles and the indentation; the first one until set.
    Ref<TableColumn> outlineTableColumn() const;
    void setOutlineTableColumn(const Ref<TableColumn>& column);
    double indentationPerLevel() const { return m_indentation; }
    void setIndentationPerLevel(double indentation);
    /// Where a row's disclosure triangle is; zero for items without children.
    Rect frameOfOutlineCellAtRow(std::int64_t row) const;
    Rect frameOfCellAtColumn(std::int64_t column, std::int64_t row) const override;

    void reloadData() override;
    /// A press on a triangle expands or collapses (Option: the children too).
    void mouseDown(const Ref<Event>& event) override;
    void moveLeft(const Ref<Object>& sender);
    void moveRight(const Ref<Object>& sender);
    /// The triangles, over the rows.
    void drawAboveSubviews(const Rect& dirtyRect) override;

protected:
    explicit OutlineView(const Rect& frame)
        : TableView(frame)
    {
    }

    std::int64_t _numberOfRowsFromDataSource() override;
    Value _objectValueForColumnRow(TableColumn* column, std::int64_t row) override;
    void _setObjectValueForColumnRow(const Value& value, TableColumn* column, std::int64_t row) override;
    bool _dataSourceAnswersObjectValues() const override;
    bool _delegateMakesViews() const override;
    Ref<View> _viewForColumnRow(TableColumn* column, std::int64_t row) override;
    Ref<TableRowView> _rowViewForRow(std::int64_t row) override;
    std::optional<double> _heightOfRow(std::int64_t row) override;
    void _willDisplayCell(Cell& cell, TableColumn* column, std::int64_t row) override;
    bool _shouldSelectRow(std::int64_t row) override;
    bool _shouldEditColumnRow(TableColumn* column, std::int64_t row) override;
    void _selectionDidChange() override;

private:
    struct Row {
        Ref<Object> item;
        Ref<Object> parent;
        std::int64_t level {};
        bool expandable {};
    };
    void rebuildRows();
    void appendChildren(const Ref<Object>& parent, std::int64_t level, std::vector<const Object*>& path);
    /// Rebuilds the rows keeping the selected items selected.
    void reloadKeepingSelection();
    void setExpanded(const Ref<Object>& item, bool expanded, bool children);
    template <class Interface> Interface* sourceAnswering(const char* selector) const
    {
        return answering<Interface>(dataSource(), Selector(selector));
    }

    std::vector<Row> m_rows;
    std::unordered_map<const Object*, Weak<Object>> m_expanded;
    Weak<TableColumn> m_outlineColumn;
    double m_indentation { DefaultIndentation };
};

} // namespace plat
