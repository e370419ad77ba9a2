#pragma once

#include "Platform/UI/Cell.h"

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace plat {

class TableView;

/// How a column may change width: bits.
using TableColumnResizingMask = std::uint64_t;
namespace TableColumnResizing {
    inline constexpr TableColumnResizingMask NoResizing = 0;
    /// The table may change it to fill its width.
    inline constexpr TableColumnResizingMask Autoresizing = 1;
    /// The user may drag its edge in the header.
    inline constexpr TableColumnResizingMask UserResizing = 2;
} // namespace TableColumnResizing

/// The cell that draws a column's title in the header: the header's fill, a separator on its
/// right edge, and the title in the header text colour.
class TableHeaderCell : public Cell {
    PLAT_OBJECT(TableHeaderCell, Cell)
public:
    static Ref<TableHeaderCell> create() { return createTextCell(""); }
    static Ref<TableHeaderCell> createTextCell(std::string_view title);

    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    Rect titleRectForBounds(const Rect& bounds) const override;

protected:
    TableHeaderCell() = default;
};

/// One column of a table view: an identifier, a width within its limits, the header cell that
/// shows its title, and the data cell that draws its rows in a cell-based table. The table holds
/// its columns; a column's table is weak.
class TableColumn : public Object {
    PLAT_OBJECT(TableColumn, Object)
public:
    static constexpr double DefaultWidth = 100;

    static Ref<TableColumn> create(std::string identifier = {});

    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    Ref<TableView> tableView() const { return m_tableView.lock(); }

    /// The header cell's text.
    std::string title() const { return m_headerCell->stringValue(); }
    void setTitle(std::string_view title);
    const Ref<TableHeaderCell>& headerCell() const { return m_headerCell; }
    /// Null is refused.
    void setHeaderCell(Ref<TableHeaderCell> cell);
    /// The cell a cell-based table draws and edits the column's rows with; a text cell at first.
    const Ref<Cell>& dataCell() const { return m_dataCell; }
    /// Null is refused.
    void setDataCell(Ref<Cell> cell);

    double width() const { return m_width; }
    /// Held between the minimum and the maximum; the table lays out again and posts its
    /// column-did-resize notice when it changed.
    void setWidth(double width);
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double width);
    double maxWidth() const { return m_maxWidth; }
    void setMaxWidth(double width);
    TableColumnResizingMask resizingMask() const { return m_resizingMask; }
    void setResizingMask(TableColumnResizingMask mask) { m_resizingMask = mask; }
    bool isEditable() const { return m_editable; }
    void setEditable(bool editable) { m_editable = editable; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    /// As wide as the title needs (within the limits).
    void sizeToFit();

protected:
    explicit TableColumn(std::string identifier);

private:
    friend class TableView;
    /// Sets the width without telling the table (it lays out all columns at once).
    void storeWidth(double width);

    std::string m_identifier;
    Weak<TableView> m_tableView;
    Ref<TableHeaderCell> m_headerCell;
    Ref<Cell> m_dataCell;
    double m_width { DefaultWidth };
    double m_minWidth { 10 };
    double m_maxWidth { std::numeric_limits<double>::max() };
    TableColumnResizingMask m_resizingMask { TableColumnResizing::Autoresizing | TableColumnResizing::UserResizing };
    bool m_editable { true };
    bool m_hidden {};
};

} // namespace plat
