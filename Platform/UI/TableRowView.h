#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/UI/Cell.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <vector>

namespace plat {

class Control;
class ImageView;

/// How the selection of a table shows, numbered as archives and hosts expect.
enum class TableViewSelectionHighlightStyle : int { None = -1, Regular = 0, SourceList = 1 };

/// The view of one row of a view-based table: it draws the row's selection behind the cell
/// views it holds, one per shown column, in column order. The table makes row views for the
/// rows on screen only.
class TableRowView : public View {
    PLAT_OBJECT(TableRowView, View)
public:
    static Ref<TableRowView> create(const Rect& frame = {}) { return makeObject<TableRowView>(frame); }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    /// The selection's strong colour: while the table is its key window's first responder.
    bool isEmphasized() const { return m_emphasized; }
    void setEmphasized(bool emphasized);
    TableViewSelectionHighlightStyle selectionHighlightStyle() const { return m_highlightStyle; }
    void setSelectionHighlightStyle(TableViewSelectionHighlightStyle style);
    /// Behind everything; null (the table's background shows) by default.
    const Ref<Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(Ref<Color> color);
    /// Emphasized while selected and emphasized, normal otherwise.
    BackgroundStyle interiorBackgroundStyle() const;

    /// The cell view of the column at `index` of the shown columns; null when there is none.
    Ref<View> viewAtColumn(std::size_t index) const;

    bool isFlipped() const override { return true; }
    void drawRect(const Rect& dirtyRect) override;
    virtual void drawBackgroundInRect(const Rect& dirtyRect);
    /// The selection's fill: the list selection colour (a quieter one when not emphasized); a
    /// source list's is inset and rounded.
    virtual void drawSelectionInRect(const Rect& dirtyRect);

protected:
    explicit TableRowView(const Rect& frame)
        : View(frame)
    {
    }

private:
    friend class TableView;
    std::int64_t m_row { -1 };
    // One per shown column, in order; null where the delegate made none.
    std::vector<Ref<View>> m_cellViews;
    Ref<Color> m_backgroundColor;
    TableViewSelectionHighlightStyle m_highlightStyle { TableViewSelectionHighlightStyle::Regular };
    bool m_selected {};
    bool m_emphasized {};
};

/// The usual view of one cell of a view-based table: an object value the table sets from its data
/// source, and outlets to the text field and image view that show it (not owned: they are
/// subviews). Reused for other rows through `prepareForReuse`.
class TableCellView : public View {
    PLAT_OBJECT(TableCellView, View)
public:
    static Ref<TableCellView> create(const Rect& frame = {}) { return makeObject<TableCellView>(frame); }

    const Value& objectValue() const { return m_objectValue; }
    virtual void setObjectValue(const Value& value);
    Ref<Control> textField() const { return m_textField.lock(); }
    void setTextField(const Ref<Control>& field) { m_textField = field; }
    Ref<ImageView> imageView() const { return m_imageView.lock(); }
    void setImageView(const Ref<ImageView>& view) { m_imageView = view; }
    BackgroundStyle backgroundStyle() const { return m_backgroundStyle; }
    /// Set by the table as the row is selected or not; redisplays.
    virtual void setBackgroundStyle(BackgroundStyle style);
    /// Before the table hands the view out again for another row; nothing by default.
    virtual void prepareForReuse();

    bool isFlipped() const override { return true; }

protected:
    explicit TableCellView(const Rect& frame)
        : View(frame)
    {
    }

private:
    Value m_objectValue;
    Weak<Control> m_textField;
    Weak<ImageView> m_imageView;
    BackgroundStyle m_backgroundStyle { BackgroundStyle::Normal };
};

} // namespace plat
