#pragma once

#include "Platform/Foundation/IndexSet.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/TableColumn.h"
#include "Platform/UI/TableHeaderView.h"
#include "Platform/UI/TableRowView.h"
#include "Platform/UI/TextView.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat {

class Nib;

/// Posted with the table as object after its selection changed, and while a drag changes it.
inline constexpr std::string_view TableViewSelectionDidChangeNotification = "TableViewSelectionDidChangeNotification";
inline constexpr std::string_view TableViewSelectionIsChangingNotification = "TableViewSelectionIsChangingNotification";
/// Posted with the table as object after a column's width changed; "NSTableColumn" holds it.
inline constexpr std::string_view TableViewColumnDidResizeNotification = "TableViewColumnDidResizeNotification";

/// What a table asks its data source. Each call is made only when the data source answers its
/// selector; without one a table has no rows.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    /// "numberOfRowsInTableView:"; a negative count is none.
    virtual std::int64_t numberOfRowsInTableView(TableView& tableView);
    /// "tableView:objectValueForTableColumn:row:".
    virtual Value tableViewObjectValueForTableColumn(TableView& tableView, TableColumn* column, std::int64_t row);
    /// "tableView:setObjectValue:forTableColumn:row:": an edit the user ended.
    virtual void tableViewSetObjectValue(
        TableView& tableView, const Value& value, TableColumn* column, std::int64_t row);
};

/// What a table asks and tells its delegate. Each call is made only when the delegate answers its
/// selector. A table whose delegate answers "tableView:viewForTableColumn:row:" is view-based.
class TableViewDelegate {
public:
    virtual ~TableViewDelegate() = default;
    /// "tableView:viewForTableColumn:row:": the cell view (mostly `makeViewWithIdentifier`).
    virtual Ref<View> tableViewViewForTableColumn(TableView& tableView, TableColumn* column, std::int64_t row);
    /// "tableView:rowViewForRow:": the row's view; null for a plain one.
    virtual Ref<TableRowView> tableViewRowViewForRow(TableView& tableView, std::int64_t row);
    /// "tableView:heightOfRow:": not finite or below 1 takes the table's row height.
    virtual double tableViewHeightOfRow(TableView& tableView, std::int64_t row);
    /// "tableView:willDisplayCell:forTableColumn:row:": before a cell-based table draws a cell.
    virtual void tableViewWillDisplayCell(TableView& tableView, Cell& cell, TableColumn* column, std::int64_t row);
    /// "tableView:shouldSelectRow:".
    virtual bool tableViewShouldSelectRow(TableView& tableView, std::int64_t row);
    /// "tableView:selectionIndexesForProposedSelection:": every row it answers must exist.
    virtual IndexSet tableViewSelectionIndexesForProposedSelection(TableView& tableView, const IndexSet& proposed);
    /// "tableView:shouldEditTableColumn:row:".
    virtual bool tableViewShouldEditTableColumn(TableView& tableView, TableColumn* column, std::int64_t row);
    /// "tableView:didClickTableColumn:": a press on the column's header.
    virtual void tableViewDidClickTableColumn(TableView& tableView, TableColumn& column);
    /// "tableView:didAddRowView:forRow:" and "tableView:didRemoveRowView:forRow:".
    virtual void tableViewDidAddRowView(TableView& tableView, TableRowView& rowView, std::int64_t row);
    virtual void tableViewDidRemoveRowView(TableView& tableView, TableRowView& rowView, std::int64_t row);
    /// "tableViewSelectionDidChange:", "tableViewSelectionIsChanging:",
    /// "tableViewColumnDidResize:", with the table's notices.
    virtual void tableViewSelectionDidChange(const Notification& notification);
    virtual void tableViewSelectionIsChanging(const Notification& notification);
    virtual void tableViewColumnDidResize(const Notification& notification);
};

/// Grid lines: bits.
namespace TableViewGrid {
    inline constexpr std::uint64_t None = 0;
    inline constexpr std::uint64_t SolidVertical = 1;
    inline constexpr std::uint64_t SolidHorizontal = 2;
} // namespace TableViewGrid

/// How a table shares a change of its width among its columns, numbered as hosts expect.
enum class TableViewColumnAutoresizingStyle : int { None = 0, Uniform = 1, LastColumnOnly = 4 };

/// A table: rows from a data source in columns, each row as tall as the row height (or as the
/// delegate says), with the selection, the keyboard and the mouse to choose rows, a header view of
/// column titles, and editing of a cell through the window's field editor.
///
/// Rows are drawn by the columns' data cells (cell-based), or by views the delegate makes
/// (view-based) — for the rows on screen only, reused as rows scroll in and out. Row i lies at
/// the sum of the heights of the rows above it, each height including the intercell spacing;
/// the selection is an `IndexSet`. Indexes a data source or delegate answers are checked: a row
/// outside the table raises a range exception. The data source and delegate are weak.
///
///     row 0  | column 0 |sp| column 1 |sp|      sp: the intercell width, 3 points
///     row 1  |          |  |          |  |      each row: its height + the intercell height, 2
class TableView : public Control, public ScrollViewHeaderSource {
    PLAT_OBJECT(TableView, Control)
public:
    static constexpr double DefaultRowHeight = 17;

    static Ref<TableView> create(const Rect& frame);

    // Data source and delegate (the control's delegate).
    Ref<Object> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const Ref<Object>& dataSource);
    /// Asks the data source for everything again and redraws.
    virtual void reloadData();
    /// Takes the number of rows again (keeping what it knows of the others).
    void noteNumberOfRowsChanged();
    void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);
    /// Rows came in or went out: the selection shifts with them, and the rows on screen are made
    /// again.
    void insertRowsAtIndexes(const IndexSet& rows);
    void removeRowsAtIndexes(const IndexSet& rows);
    std::int64_t numberOfRows() const { return static_cast<std::int64_t>(m_rowOffsets.size()) - 1; }
    /// Whether the delegate makes views for the cells.
    bool isViewBased() const;

    // Columns.
    const std::vector<Ref<TableColumn>>& tableColumns() const { return m_columns; }
    std::int64_t numberOfColumns() const { return static_cast<std::int64_t>(m_columns.size()); }
    void addTableColumn(const Ref<TableColumn>& column);
    void removeTableColumn(const Ref<TableColumn>& column);
    /// -1 when no column has it.
    std::int64_t columnWithIdentifier(std::string_view identifier) const;
    Ref<TableColumn> tableColumnWithIdentifier(std::string_view identifier) const;
    TableViewColumnAutoresizingStyle columnAutoresizingStyle() const { return m_autoresizingStyle; }
    void setColumnAutoresizingStyle(TableViewColumnAutoresizingStyle style);
    /// Widens or narrows the last column so the columns fill the table. The autoresizing style
    /// then shares each change of the table's room.
    void sizeLastColumnToFit();
    /// The width a column should take to show its content; -1 asks for the standard fitting (the
    /// widest of its header and its cells on screen). Asked when its header edge is double-clicked.
    virtual double sizeToFitWidthOfColumn(std::int64_t column);

    // Geometry.
    double rowHeight() const { return m_rowHeight; }
    /// Below 1 (or not finite) is 1.
    void setRowHeight(double height);
    Size intercellSpacing() const { return m_intercellSpacing; }
    void setIntercellSpacing(Size spacing);
    /// Zero outside the rows.
    Rect rectOfRow(std::int64_t row) const;
    Rect rectOfColumn(std::int64_t column) const;
    /// Where a cell's content goes: its row and column less half the intercell spacing around
    /// (an outline indents its outline column's cells).
    virtual Rect frameOfCellAtColumn(std::int64_t column, std::int64_t row) const;
    /// -1 outside the rows (or columns).
    std::int64_t rowAtPoint(Point point) const;
    std::int64_t columnAtPoint(Point point) const;
    /// The rows a rectangle touches, as a range of rows (empty when none).
    Range rowsInRect(const Rect& rect) const;
    /// Sizes the table to its rows and columns (at least its clip view's size) and lays out the
    /// rows on screen.
    virtual void tile();
    void scrollRowToVisible(std::int64_t row);

    // Header.
    const Ref<TableHeaderView>& headerView() const { return m_headerView; }
    /// Null shows no header.
    void setHeaderView(Ref<TableHeaderView> headerView);
    const Ref<View>& cornerView() const { return m_cornerView; }
    void setCornerView(Ref<View> view);
    Ref<View> headerViewForScrollView() const override { return m_headerView; }
    Ref<View> cornerViewForScrollView() const override { return m_cornerView; }

    // Selection.
    const IndexSet& selectedRowIndexes() const { return m_selection; }
    /// The row selected last (the anchor of a Shift-click); -1 when none is selected.
    std::int64_t selectedRow() const;
    std::int64_t numberOfSelectedRows() const { return static_cast<std::int64_t>(m_selection.count()); }
    bool isRowSelected(std::int64_t row) const;
    /// Replaces (or with `extend`, adds to) the selection; a row outside the table raises a
    /// range exception. Posts the did-change notice when the selection changed.
    void selectRowIndexes(const IndexSet& rows, bool extend);
    void deselectRow(std::int64_t row);
    void selectAll(const Ref<Object>& sender);
    void deselectAll(const Ref<Object>& sender);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows) { m_allowsMultipleSelection = allows; }
    bool allowsEmptySelection() const { return m_allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_allowsEmptySelection = allows; }
    TableViewSelectionHighlightStyle selectionHighlightStyle() const { return m_highlightStyle; }
    void setSelectionHighlightStyle(TableViewSelectionHighlightStyle style);

    // Look.
    bool usesAlternatingRowBackgroundColors() const { return m_alternatingRows; }
    void setUsesAlternatingRowBackgroundColors(bool uses);
    /// The background; the list background (the source list's in that style) until set.
    Ref<Color> backgroundColor() const;
    void setBackgroundColor(Ref<Color> color);
    std::uint64_t gridStyleMask() const { return m_gridStyleMask; }
    void setGridStyleMask(std::uint64_t mask);
    /// A source-list table inside a split view takes the appearance the split view gives it.
    Ref<Appearance> _preferredAppearance() const override;

    // Rows and cell views.
    /// A view made from the registered nib for the identifier, or one handed back by a row that
    /// left the screen (after `prepareForReuse`); null when the identifier is unknown.
    Ref<View> makeViewWithIdentifier(std::string_view identifier, const Ref<Object>& owner);
    /// The nib whose first top-level view is made for the identifier; null forgets it.
    void registerNib(const Ref<Nib>& nib, std::string identifier);
    /// The row's view while the row is on screen; with `makeIfNecessary`, made for a row off it
    /// too (not kept). Null outside the rows and for cell-based tables.
    Ref<TableRowView> rowViewAtRow(std::int64_t row, bool makeIfNecessary);
    Ref<View> viewAtColumn(std::int64_t column, std::int64_t row, bool makeIfNecessary);
    /// The row of a row view or of a view inside one; -1 for any other view.
    std::int64_t rowForView(const View& view) const;
    std::int64_t columnForView(const View& view) const;
    /// The row views the table holds now (the rows on screen), in row order.
    std::vector<Ref<TableRowView>> rowViews() const;

    // Cells (cell-based).
    /// The column's data cell with the row's value and look, as it is about to be drawn.
    Ref<Cell> preparedCellAtColumn(std::int64_t column, std::int64_t row);

    // Clicks and editing.
    /// The row and column of the last click; -1 outside.
    std::int64_t clickedRow() const { return m_clickedRow; }
    std::int64_t clickedColumn() const { return m_clickedColumn; }
    Selector doubleAction() const { return m_doubleAction; }
    void setDoubleAction(Selector action) { m_doubleAction = action; }
    /// Edits a cell of a cell-based table in the window's field editor, placed over the cell by a
    /// copy of the column's data cell (the edited cell), its text selected when `select` is YES
    /// (else the click places the caret). The row is selected first. Nothing for a column that is
    /// not editable or a delegate that refuses. The edited text goes to the data source when the
    /// edit ends, but not after Escape; Tab and Backtab go on to the row's next editable cell.
    virtual void editColumn(std::int64_t column, std::int64_t row, const Ref<Event>& event, bool select);
    std::int64_t editedRow() const { return m_editedRow; }
    std::int64_t editedColumn() const { return m_editedColumn; }
    /// The cell being edited; null without an edit.
    const Ref<Cell>& editedCell() const { return m_editingCell; }
    bool abortEditing() override;
    /// Gives the data source the text typed so far.
    void validateEditing() override;

    // Events.
    Ref<View> hitTest(Point point) override;
    void mouseDown(const Ref<Event>& event) override;
    void keyDown(const Ref<Event>& event) override;
    bool acceptsFirstResponder() const override { return true; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void moveUp(const Ref<Object>& sender);
    void moveDown(const Ref<Object>& sender);
    void moveUpAndModifySelection(const Ref<Object>& sender);
    void moveDownAndModifySelection(const Ref<Object>& sender);
    void moveToBeginningOfDocument(const Ref<Object>& sender);
    void moveToEndOfDocument(const Ref<Object>& sender);
    /// Home and End scroll to the ends without changing the selection.
    void scrollToBeginningOfDocument(const Ref<Object>& sender);
    void scrollToEndOfDocument(const Ref<Object>& sender);
    void scrollPageUp(const Ref<Object>& sender);
    void scrollPageDown(const Ref<Object>& sender);

    // Drawing.
    void drawRect(const Rect& dirtyRect) override;
    virtual void drawBackgroundInClipRect(const Rect& clipRect);
    virtual void highlightSelectionInClipRect(const Rect& clipRect);
    virtual void drawGridInClipRect(const Rect& clipRect);
    virtual void drawRow(std::int64_t row, const Rect& clipRect);
    bool isOpaque() const override { return true; }
    void setFrame(const Rect& frame) override;
    void viewDidMoveToSuperview() override;
    void viewDidMoveToWindow() override;
    void _windowChangedKeyState() override;

    // The field editor's delegate, while a cell is edited: the edited cell checks and takes the
    // text where a plain control's own cell would.
    bool textShouldBeginEditing(TextView& textView) override;
    bool textShouldEndEditing(TextView& textView) override;
    bool textViewShouldChangeTextInRange(TextView& textView, Range range, std::string_view replacement) override;
    bool textViewDoCommandBySelector(TextView& textView, Selector command) override;
    void textDidEndEditing(const Notification& notification) override;

protected:
    explicit TableView(const Rect& frame);
    void initTableView();
    /// Reads the control's part of the archive. Columns and the header are made by code, and rows
    /// come from the data source, so archived row views are let go rather than shown over them.
    bool initWithCoder(Coder& coder);

    // Where rows and their data come from; an outline view answers by item.
    virtual std::int64_t _numberOfRowsFromDataSource();
    virtual Value _objectValueForColumnRow(TableColumn* column, std::int64_t row);
    virtual void _setObjectValueForColumnRow(const Value& value, TableColumn* column, std::int64_t row);
    virtual bool _dataSourceAnswersObjectValues() const;
    virtual bool _delegateMakesViews() const;
    virtual Ref<View> _viewForColumnRow(TableColumn* column, std::int64_t row);
    virtual Ref<TableRowView> _rowViewForRow(std::int64_t row);
    virtual std::optional<double> _heightOfRow(std::int64_t row);
    virtual void _willDisplayCell(Cell& cell, TableColumn* column, std::int64_t row);
    virtual bool _shouldSelectRow(std::int64_t row);
    virtual bool _shouldEditColumnRow(TableColumn* column, std::int64_t row);
    /// Posts the selection's did-change notice and tells the delegate.
    virtual void _selectionDidChange();
    /// The rows a delegate lets the proposal become; checked to lie inside the table.
    IndexSet filteredSelection(const IndexSet& proposed);
    /// Makes the selection, held to one row without multiple selection; `notify` posts the notice
    /// when it changed. `last` is the row selected last.
    void applySelection(IndexSet selection, std::int64_t last, bool notify);
    /// Raises a range exception for a row outside the table.
    void checkRow(std::int64_t row, std::string_view what) const;
    /// Asks the data source and delegate by selector.
    template <class Interface> Interface* dataSourceAnswering(const char* selector) const
    {
        return answering<Interface>(dataSource(), Selector(selector));
    }
    template <class Interface> Interface* delegateAnswering(const char* selector) const
    {
        return answering<Interface>(delegate(), Selector(selector));
    }

private:
    friend class TableColumn;
    friend class TableHeaderView;

    void rebuildRowGeometry();
    /// The widest of the column's header and its cells on screen.
    double standardFittingWidthOfColumn(std::int64_t column);
    void columnWidthChanged(TableColumn& column);
    void layOutColumns();
    void tileRowViews();
    void removeRowView(std::int64_t row);
    /// Makes the row's view with its cell views; `install` puts it into the table and keeps it.
    Ref<TableRowView> makeRowView(std::int64_t row, bool install);
    void layOutRowView(TableRowView& rowView, std::int64_t row);
    /// Brings the row views' selected look up to date; `emphasized` stands for the table's
    /// focus while it changes.
    void setRowViewsNeedSelectionUpdate(std::optional<bool> emphasized = std::nullopt);
    void observeClipView();

    void selectForClick(std::int64_t row, ModifierFlags modifiers, std::int64_t anchor);
    void moveSelection(int direction, bool extend);
    void endEditing(bool commit);
    bool isEmphasized() const;
    std::vector<std::int64_t> shownColumns() const;

    std::vector<Ref<TableColumn>> m_columns;
    std::vector<double> m_rowOffsets { 0 };
    IndexSet m_selection;
    std::int64_t m_lastSelected { -1 };
    std::int64_t m_anchor { -1 };
    std::map<std::int64_t, Ref<TableRowView>> m_rowViews;
    std::unordered_map<std::string, std::vector<Ref<View>>> m_reusePool;
    std::unordered_map<std::string, Ref<Nib>> m_nibs;
    Ref<TableHeaderView> m_headerView;
    Ref<View> m_cornerView;
    Ref<Color> m_backgroundColor;
    Weak<Object> m_dataSource;
    ObserverToken m_clipBounds;
    ObserverToken m_clipFrame;
    Weak<View> m_observedClip;
    Ref<Cell> m_editingCell;
    Selector m_doubleAction;
    Size m_intercellSpacing { 3, 2 };
    double m_rowHeight { DefaultRowHeight };
    std::int64_t m_clickedRow { -1 };
    std::int64_t m_clickedColumn { -1 };
    std::int64_t m_editedRow { -1 };
    std::int64_t m_editedColumn { -1 };
    std::uint64_t m_gridStyleMask { TableViewGrid::None };
    TableViewColumnAutoresizingStyle m_autoresizingStyle { TableViewColumnAutoresizingStyle::LastColumnOnly };
    TableViewSelectionHighlightStyle m_highlightStyle { TableViewSelectionHighlightStyle::Regular };
    bool m_allowsMultipleSelection {};
    bool m_allowsEmptySelection { true };
    bool m_alternatingRows {};
    bool m_tiling {};
    bool m_laidOutColumns {};
    // The width the columns were last fitted to; -1 before the first layout in a superview.
    double m_columnRoom { -1 };
};

} // namespace plat
