#pragma once

#include "Platform/UI/TextField.h"

#include <vector>

namespace plat {

/// The cell of a combo box: a text field with a list of items and a button at its end that
/// opens the list.
class ComboBoxCell : public TextFieldCell {
    PLAT_OBJECT(ComboBoxCell, TextFieldCell)
public:
    /// Editable, selectable and bezeled, with a background, no items.
    static Ref<ComboBoxCell> create();
    static Ref<ComboBoxCell> createWithCoder(Coder& coder);

    // Items, each an object value shown by the cell's formatter (or as text).
    const std::vector<Value>& objectValues() const { return m_items; }
    std::int64_t numberOfItems() const { return static_cast<std::int64_t>(m_items.size()); }
    void addItemWithObjectValue(const Value& item);
    void addItemsWithObjectValues(const std::vector<Value>& items);
    void removeAllItems();
    /// The item, or null for an index outside the list.
    Value itemObjectValueAtIndex(std::int64_t index) const;
    /// The index of the first item equal to the value; -1 when none is.
    std::int64_t indexOfItemWithObjectValue(const Value& value) const;
    /// The selected item's index; -1 when none is selected.
    std::int64_t indexOfSelectedItem() const { return m_selectedIndex; }
    /// Selects the item and shows it; an index outside the list (-1 too) selects none.
    void selectItemAtIndex(std::int64_t index);
    /// How many items the open list shows before it scrolls (5 by default).
    std::int64_t numberOfVisibleItems() const { return m_visibleItems; }
    void setNumberOfVisibleItems(std::int64_t count) { m_visibleItems = std::max<std::int64_t>(1, count); }

    /// The button at the end: as wide as the bounds are high, less the bezel.
    Rect buttonRectForBounds(const Rect& bounds) const;

    /// Setting a value other than through the list selects no item.
    void setObjectValue(const Value& value) override;
    Rect drawingRectForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;

    /// The copy carries the items and the selection.
    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    ComboBoxCell() = default;
    bool initWithCoder(Coder& coder);

private:
    std::vector<Value> m_items;
    std::int64_t m_selectedIndex { -1 };
    std::int64_t m_visibleItems { 5 };
};

/// A text field whose cell keeps a list of items: a press on the button opens them in a menu
/// below the field; choosing one selects it, shows it and sends the action.
class ComboBox : public TextField {
    PLAT_OBJECT(ComboBox, TextField)
public:
    static Ref<ComboBox> create(const Rect& frame);
    static Ref<ComboBox> createWithCoder(Coder& coder);

    /// The cell as a combo box cell; null when it is another kind of cell.
    Ref<ComboBoxCell> comboBoxCell() const { return objectCast<ComboBoxCell>(cell()); }

    /// A press on the button opens the list; elsewhere the field edits.
    void mouseDown(const Ref<Event>& event) override;
    /// Opens the list under the field; YES when an item was chosen.
    bool popUpList();

protected:
    explicit ComboBox(const Rect& frame);

private:
    static void registerActionsOnce();
    void itemChosen(const Ref<Object>& sender);
};

} // namespace plat
