#pragma once

#include "Platform/UI/View.h"

#include <cstdint>

namespace plat {

class TableView;

/// The view above a table that shows its columns' header cells, scrolling sideways with the
/// table. A press near a column's right edge resizes the column (a double click there sizes it
/// to fit); a press on a header tells the table's delegate.
class TableHeaderView : public View {
    PLAT_OBJECT(TableHeaderView, View)
public:
    static constexpr double DefaultHeight = 23;
    static Ref<TableHeaderView> create(const Rect& frame = { { 0, 0 }, { 100, DefaultHeight } })
    {
        return makeObject<TableHeaderView>(frame);
    }

    Ref<TableView> tableView() const { return m_tableView.lock(); }
    void setTableView(const Ref<TableView>& tableView);
    /// The header's part over a column; zero outside the columns.
    Rect headerRectOfColumn(std::int64_t column) const;
    /// -1 outside the columns.
    std::int64_t columnAtPoint(Point point) const;
    /// The column being resized now; -1 when none.
    std::int64_t resizedColumn() const { return m_resizedColumn; }

    bool isFlipped() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Ref<Event>& event) override;
    void resetCursorRects() override;

protected:
    explicit TableHeaderView(const Rect& frame)
        : View(frame)
    {
    }

private:
    /// The column whose right edge lies within 3 points of the point; -1 for none.
    std::int64_t columnEdgeAtPoint(Point point) const;

    Weak<TableView> m_tableView;
    std::int64_t m_resizedColumn { -1 };
};

} // namespace plat
