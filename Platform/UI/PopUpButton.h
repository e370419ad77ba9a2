#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Button.h"
#include "Platform/UI/ButtonCell.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class PopUpButton;

/// The key-value key under which a pop-up button's selected item changes.
inline constexpr std::string_view PopUpSelectedItemKey = "selectedItem";

/// Where a pop-up button draws its arrows, numbered as archives and hosts expect.
enum class PopUpArrowPosition : int { NoArrow = 0, ArrowAtCenter = 1, ArrowAtBottom = 2 };
/// A side of a rectangle, numbered as hosts expect.
enum class RectEdge : int { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

/// The cell of pop-up buttons: a menu (owned) with a selected item. A pop-up shows the selected
/// item's title and opens its menu over the button with that item under the pointer; a pull-down
/// shows its first item's title (the menu's title item, left out of the open menu) and opens the
/// rest below the button. Choosing an item selects it (its state turns on, the others off) and
/// then sends the item's action when it has one, else the cell's. The value is the selected
/// item's index.
///
///     [ Title            ⌃⌄ ]     the arrows take the last 16 points (14 small, 12 mini)
class PopUpButtonCell : public ButtonCell {
    PLAT_OBJECT(PopUpButtonCell, ButtonCell)
public:
    static Ref<PopUpButtonCell> create();
    static Ref<PopUpButtonCell> createTextCell(std::string_view title, bool pullsDown = false);

    const Ref<Menu>& menu() const { return m_menu; }
    /// Null gives the cell an empty menu.
    void setMenu(Ref<Menu> menu);
    bool pullsDown() const { return m_pullsDown; }
    void setPullsDown(bool pullsDown);
    bool autoenablesItems() const;
    void setAutoenablesItems(bool autoenables);
    PopUpArrowPosition arrowPosition() const { return m_arrowPosition; }
    void setArrowPosition(PopUpArrowPosition position);
    RectEdge preferredEdge() const { return m_preferredEdge; }
    void setPreferredEdge(RectEdge edge) { m_preferredEdge = edge; }
    /// Whether the title is the item's (YES) or the cell's own.
    bool usesItemFromMenu() const { return m_usesItemFromMenu; }
    void setUsesItemFromMenu(bool uses);
    /// Whether selecting turns the selected item's state on and the others' off.
    bool altersStateOfSelectedItem() const { return m_altersStateOfSelectedItem; }
    void setAltersStateOfSelectedItem(bool alters) { m_altersStateOfSelectedItem = alters; }

    // Items.
    void addItemWithTitle(std::string_view title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    /// Indexes past the end add at the end.
    void insertItemWithTitle(std::string_view title, std::size_t index);
    void removeItemAtIndex(std::size_t index);
    void removeItemWithTitle(std::string_view title);
    void removeAllItems();
    std::size_t numberOfItems() const;
    const std::vector<Ref<MenuItem>>& itemArray() const;
    Ref<MenuItem> itemAtIndex(std::size_t index) const;
    Ref<MenuItem> itemWithTitle(std::string_view title) const;
    Ref<MenuItem> lastItem() const;
    std::string itemTitleAtIndex(std::size_t index) const;
    std::vector<std::string> itemTitles() const;
    /// -1 when no item has it.
    std::int64_t indexOfItem(const Ref<MenuItem>& item) const;
    std::int64_t indexOfItemWithTitle(std::string_view title) const;
    std::int64_t indexOfItemWithTag(std::int64_t tag) const;
    std::int64_t indexOfItemWithRepresentedObject(const Ref<Object>& object) const;

    // Selection.
    /// Null when none is selected (or it left the menu).
    Ref<MenuItem> selectedItem() const;
    /// -1 when none is selected.
    std::int64_t indexOfSelectedItem() const;
    std::string titleOfSelectedItem() const;
    /// Null (or an item of another menu) selects nothing.
    virtual void selectItem(const Ref<MenuItem>& item);
    /// -1, or any index outside the items, selects nothing.
    void selectItemAtIndex(std::int64_t index);
    void selectItemWithTitle(std::string_view title);
    /// NO (selection unchanged) when no item has the tag.
    bool selectItemWithTag(std::int64_t tag);
    /// Shows the selected item's title (the first item's in a pull-down).
    void synchronizeTitleAndSelectedItem();

    /// The index of the selected item.
    void setObjectValue(const Value& value) override;
    /// What the button shows.
    std::string title() const override;
    /// A pull-down's first item takes the title; a pop-up selects the item with it, added when
    /// the menu has none.
    void setTitle(std::string_view title) override;

    // Geometry and drawing.
    Size cellSizeForBounds(const Rect& bounds) const override;
    /// The button's inside less the arrows' room.
    Rect titleRectForBounds(const Rect& bounds) const override;
    /// Where the arrows go; zero without them.
    Rect arrowRectForBounds(const Rect& bounds) const;
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    /// The border and background alone: the bezel, when the cell is bordered.
    virtual void drawBorderAndBackgroundWithFrame(const Rect& cellFrame, View* controlView);
    /// The title and the arrows.
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;

    // Tracking.
    /// Opens the menu and tracks it until an item is chosen or the menu is cancelled; YES.
    bool trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;
    bool prefersTrackingUntilMouseUp() const override { return true; }
    /// Opens the menu as a click would.
    void performClickWithFrame(const Rect& frame, View* controlView);
    void performClick(const Ref<Object>& sender) override;

    Ref<Object> clone() const override;
    /// The button cell's part, then the settings; keyed archives also hold the menu and the
    /// selected item's index.
    void encodeWithCoder(Coder& coder) const override;
    static Ref<PopUpButtonCell> createWithCoder(Coder& coder);

protected:
    PopUpButtonCell();
    void initPopUpCell(std::string_view title, bool pullsDown);
    /// Reads what `encodeWithCoder` wrote; a missing or foreign menu gives an empty one, settings
    /// out of range their defaults.
    bool initWithCoder(Coder& coder);

private:
    /// Tells observers of the button's "selectedItem" (the control view's, when it is a pop-up
    /// button) of a selection made in its scope, whichever way it is made.
    class SelectionNotice {
    public:
        explicit SelectionNotice(const PopUpButtonCell& cell);
        ~SelectionNotice();
        SelectionNotice(const SelectionNotice&) = delete;
        SelectionNotice& operator=(const SelectionNotice&) = delete;

    private:
        Ref<PopUpButton> m_button;
    };

    static void addItemActionOnce();
    void popUp(const Rect& frame, View* controlView);
    void observeMenu();
    void drawArrows(const Rect& rect, View* controlView);

    Ref<Menu> m_menu;
    Ref<MenuItem> m_selectedItem;
    ObserverToken m_menuChanges;
    PopUpArrowPosition m_arrowPosition { PopUpArrowPosition::ArrowAtCenter };
    RectEdge m_preferredEdge { RectEdge::MaxY };
    bool m_pullsDown {};
    bool m_usesItemFromMenu { true };
    bool m_altersStateOfSelectedItem { true };
};

/// A button that opens a menu: its cell is a `PopUpButtonCell` (its class's cell class), and
/// the menu, items and selection pass to the cell.
class PopUpButton : public Button {
    PLAT_OBJECT(PopUpButton, Button)
public:
    static Ref<PopUpButton> create(const Rect& frame, bool pullsDown = false);
    static Ref<PopUpButton> createWithCoder(Coder& coder);

    /// The cell as a pop-up cell; null when a host gave the button another kind of cell.
    Ref<PopUpButtonCell> popUpButtonCell() const { return objectCast<PopUpButtonCell>(cell()); }

    Ref<Menu> menu() const;
    void setMenu(Ref<Menu> menu);
    bool pullsDown() const;
    void setPullsDown(bool pullsDown);
    void addItemWithTitle(std::string_view title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    void removeAllItems();
    std::size_t numberOfItems() const;
    Ref<MenuItem> itemAtIndex(std::size_t index) const;
    std::vector<std::string> itemTitles() const;
    Ref<MenuItem> selectedItem() const;
    std::int64_t indexOfSelectedItem() const;
    std::string titleOfSelectedItem() const;
    void selectItem(const Ref<MenuItem>& item);
    void selectItemAtIndex(std::int64_t index);
    void selectItemWithTitle(std::string_view title);
    bool selectItemWithTag(std::int64_t tag);

protected:
    explicit PopUpButton(const Rect& frame)
        : Button(frame)
    {
    }
};

} // namespace plat
