/*
 * Implements a button cell that owns a menu and a selected item, and a button that passes its
 * calls on to that cell. Changes to the items, the selection or the mode meet in
 * synchronizeTitleAndSelectedItem, which derives the shown title and the cell's value from the
 * menu. A click runs popUp, which adjusts the menu for this button, blocks while it is tracked,
 * puts the menu back, then selects the choice and sends an action. The menu may be shared with
 * other buttons, so whatever is lent to it for the tracking is returned afterwards. A cell needs
 * its menu in place before the other methods run.
 */
#include "Platform/UI/PopUpButton.h"

#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsPath.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/MenuTracker.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/MenuView.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(PopUpButtonCell)
PLAT_DEFINE_CLASS(PopUpButton)

namespace {

    double arrowAreaWidth(ControlSize size)
    {
        switch (size) {
        case ControlSize::Regular:
            return 16;
        case ControlSize::Small:
            return 14;
        case ControlSize::Mini:
            return 12;
        }
        // Reached for a value outside the three cases, which then counts as regular.
        return 16;
    }

    // encodeWithCoder writes under these names and initWithCoder looks them up, so a changed
    // string makes the setting in existing archives count as missing.
    constexpr std::string_view MenuKey = "PopUpMenu";
    constexpr std::string_view SelectedIndexKey = "PopUpSelectedIndex";
    constexpr std::string_view PullsDownKey = "PopUpPullsDown";
    constexpr std::string_view ArrowPositionKey = "PopUpArrowPosition";
    constexpr std::string_view PreferredEdgeKey = "PopUpPreferredEdge";
    constexpr std::string_view UsesItemFromMenuKey = "PopUpUsesItemFromMenu";
    constexpr std::string_view AltersStateKey = "PopUpAltersStateOfSelectedItem";

    // The shade over a pressed button that has no bezel to show it.
    constexpr double PressedShadeAlpha = 0.2;

    // How far left of the button the open menu starts, so an item's title lies over the button's.
    constexpr double MenuTitleOffset = MenuView::MarkColumnWidth - 8;

    // The action of the items that choose for the cell (those without one of their own): it does
    // nothing itself, but makes the items enabled under automatic enabling.
    const Selector& popUpItemAction()
    {
        // Built on first use and shared from then on. Comparing an item's action with it is how
        // the cell tells its own items from those with a host's action.
        static const Selector s_action("_popUpItemAction:");
        return s_action;
    }

    // While the menu is open, the items without an action of their own choose for the cell: they
    // take its item action (so automatic enabling enables them) and get their own target and
    // action back when it closes. The menu may be a host's (shown by several buttons, or in other
    // menus too), whose items must stay as the host made them.
    class ItemsChoosingForCell {
    public:
        // An item that already has an action keeps it and is not recorded, so the destructor
        // leaves it alone too. Separators and items with a submenu are no choices and are passed
        // over.
        ItemsChoosingForCell(const Menu& menu, const Ref<Object>& cell)
            : m_cell(cell)
        {
            for (const Ref<MenuItem>& item : menu.items()) {
                if (item->isSeparatorItem() || item->hasSubmenu() || item->action())
                    continue;
                // The old target has to be recorded before setTarget below replaces it.
                m_lent.push_back({ item, item->target() });
                item->setAction(popUpItemAction());
                item->setTarget(cell);
            }
        }
        ~ItemsChoosingForCell()
        {
            // Recorded items had no action when they were lent, so giving the action back means
            // clearing it. A target that died while the menu was open comes back as null.
            for (const Lent& lent : m_lent) {
                // An item that was given an action meanwhile keeps it.
                if (lent.item->action() != popUpItemAction() || lent.item->target() != m_cell)
                    continue;
                lent.item->setAction({});
                lent.item->setTarget(lent.target.lock());
            }
        }
        ItemsChoosingForCell(const ItemsChoosingForCell&) = delete;
        ItemsChoosingForCell& operator=(const ItemsChoosingForCell&) = delete;

    private:
        struct Lent {
            Ref<MenuItem> item;
            // Weak, so that the loan does not keep a host's target alive.
            Weak<Object> target;
        };
        Ref<Object> m_cell;
        std::vector<Lent> m_lent;
    };

} // namespace

// Leaves m_menu null, and the other methods use it without a check. initPopUpCell, initWithCoder
// or setMenu must give the cell a menu before anything else is called.
PopUpButtonCell::PopUpButtonCell() = default;

Ref<PopUpButtonCell> PopUpButtonCell::create()
{
    // The empty title adds no item, so the new cell has an empty menu and no selection.
    return createTextCell("", false);
}

Ref<PopUpButtonCell> PopUpButtonCell::createTextCell(std::string_view title, bool pullsDown)
{
    auto cell = makeObject<PopUpButtonCell>();
    cell->initPopUpCell(title, pullsDown);
    return cell;
}

void PopUpButtonCell::addItemActionOnce()
{
    // Registers a handler that does nothing and returns null. Both ways of setting up a cell,
    // initPopUpCell and initWithCoder, call this first, and the registration still runs once for
    // the class.
    staticClass().initializeOnce(
        [] { staticClass().addAction(popUpItemAction(), [](Object&, const Ref<Object>&) { return Ref<Object>(); }); });
}

void PopUpButtonCell::initPopUpCell(std::string_view title, bool pullsDown)
{
    addItemActionOnce();
    initTextCell("");
    setBezelStyle(BezelStyle::Rounded);
    setAlignment(TextAlignment::Left);
    m_pullsDown = pullsDown;
    m_menu = Menu::create();
    // Must follow the creation of the menu, because the observer is tied to the object m_menu
    // holds at this moment.
    observeMenu();
    if (!title.empty()) {
        addItemWithTitle(title);
        // Needed for a pull-down, whose insertions select nothing by themselves. In a pop-up the
        // insertion has already selected the item, and selecting it again changes nothing.
        selectItemAtIndex(0);
    }
}

void PopUpButtonCell::observeMenu()
{
    // The callback holds the cell weakly, since a strong reference in it would keep the cell alive
    // for as long as the observer is registered.
    Weak<PopUpButtonCell> weak = selfAs<PopUpButtonCell>();
    // Any change of the items (added, removed, retitled) may change what the button shows.
    m_menuChanges = NotificationCenter::defaultCenter()->addObserver({}, m_menu, [weak](const Notification& notice) {
        // The observer is registered without a name and so hears every notification of the menu;
        // the three that concern items are picked out here.
        Ref<PopUpButtonCell> cell = weak.lock();
        if (!cell)
            return;
        if (notice.name() == MenuDidAddItemNotification || notice.name() == MenuDidRemoveItemNotification
            || notice.name() == MenuDidChangeItemNotification)
            cell->synchronizeTitleAndSelectedItem();
    });
}

void PopUpButtonCell::setMenu(Ref<Menu> menu)
{
    // Comes before the swap, so that the "will change" call goes out while the old selection still
    // stands. The matching "did change" follows when the method returns, after the title and value
    // are up to date.
    const SelectionNotice notice(*this);
    m_menu = menu ? std::move(menu) : Menu::create();
    // The old item does not belong to the new menu. It is dropped directly rather than through
    // selectItem, so its state in the old menu stays as it was. Nothing is selected in the new
    // menu until a caller does so, as clone does.
    m_selectedItem = nullptr;
    observeMenu();
    synchronizeTitleAndSelectedItem();
}

void PopUpButtonCell::setPullsDown(bool pullsDown)
{
    m_pullsDown = pullsDown;
    // The title may now come from another item: the first one in a pull-down, the selected one in
    // a pop-up.
    synchronizeTitleAndSelectedItem();
}

bool PopUpButtonCell::autoenablesItems() const
{
    return m_menu->autoenablesItems();
}

void PopUpButtonCell::setAutoenablesItems(bool autoenables)
{
    m_menu->setAutoenablesItems(autoenables);
}

void PopUpButtonCell::setArrowPosition(PopUpArrowPosition position)
{
    m_arrowPosition = position;
    // The title and value do not depend on the arrows, so a redraw is enough.
    updateControlView();
}

void PopUpButtonCell::setUsesItemFromMenu(bool uses)
{
    m_usesItemFromMenu = uses;
    // When turned off, the cell keeps the title it showed last until setTitle gives it another.
    synchronizeTitleAndSelectedItem();
}

// Items ------------------------------------------------------------------------------------------

void PopUpButtonCell::addItemWithTitle(std::string_view title)
{
    // The count serves as the index one past the last item, which means the end.
    insertItemWithTitle(title, m_menu->numberOfItems());
}

void PopUpButtonCell::addItemsWithTitles(const std::vector<std::string>& titles)
{
    for (const std::string& title : titles)
        addItemWithTitle(title);
}

void PopUpButtonCell::insertItemWithTitle(std::string_view title, std::size_t index)
{
    // A pop-up's titles name its items: an item of the same title makes way.
    if (Ref<MenuItem> existing = m_menu->itemWithTitle(title); existing && !m_pullsDown)
        m_menu->removeItem(*existing);
    Ref<MenuItem> item = MenuItem::create(std::string(title), popUpItemAction());
    item->setTarget(self());
    // The count is read again because the removal above may have shortened the menu. Adding "B" to
    // A, B, C asks for index 3; with the old B gone two items are left, so the new one goes in at
    // 2, the end.
    m_menu->insertItem(item, std::min(index, m_menu->numberOfItems()));
    // A pop-up with no selection takes item 0, which need not be the item just added. The stored
    // pointer is tested, not selectedItem(): a selected item that was removed still counts here,
    // while removeAllItems and setMenu clear it so that the next addition selects again.
    if (!m_selectedItem && !m_pullsDown)
        selectItemAtIndex(0);
    synchronizeTitleAndSelectedItem();
}

void PopUpButtonCell::removeItemAtIndex(std::size_t index)
{
    // An index past the end removes nothing.
    if (index < m_menu->numberOfItems())
        m_menu->removeItemAtIndex(index);
    // If the selected item was the one removed, selectedItem() now gives null, so a pop-up's title
    // becomes empty and the value -1.
    synchronizeTitleAndSelectedItem();
}

void PopUpButtonCell::removeItemWithTitle(std::string_view title)
{
    if (Ref<MenuItem> item = m_menu->itemWithTitle(title))
        m_menu->removeItem(*item);
    synchronizeTitleAndSelectedItem();
}

void PopUpButtonCell::removeAllItems()
{
    m_menu->removeAllItems();
    // Cleared so that the next item added to a pop-up is selected.
    m_selectedItem = nullptr;
    synchronizeTitleAndSelectedItem();
}

std::size_t PopUpButtonCell::numberOfItems() const
{
    return m_menu->numberOfItems();
}

const std::vector<Ref<MenuItem>>& PopUpButtonCell::itemArray() const
{
    return m_menu->items();
}

Ref<MenuItem> PopUpButtonCell::itemAtIndex(std::size_t index) const
{
    return m_menu->itemAtIndex(index);
}

Ref<MenuItem> PopUpButtonCell::itemWithTitle(std::string_view title) const
{
    return m_menu->itemWithTitle(title);
}

Ref<MenuItem> PopUpButtonCell::lastItem() const
{
    // Calling back() on an empty vector is undefined, hence the test first.
    return m_menu->items().empty() ? nullptr : m_menu->items().back();
}

std::string PopUpButtonCell::itemTitleAtIndex(std::size_t index) const
{
    Ref<MenuItem> item = itemAtIndex(index);
    return item ? item->title() : std::string();
}

std::vector<std::string> PopUpButtonCell::itemTitles() const
{
    std::vector<std::string> titles;
    for (const Ref<MenuItem>& item : m_menu->items())
        titles.push_back(item->title());
    return titles;
}

std::int64_t PopUpButtonCell::indexOfItem(const Ref<MenuItem>& item) const
{
    if (!item)
        return -1;
    // The menu reports a missing item as NotFound. It becomes -1 here, the form in which the
    // selection is also kept as the cell's value and in archives.
    const std::size_t index = m_menu->indexOfItem(*item);
    return index == NotFound ? -1 : static_cast<std::int64_t>(index);
}

std::int64_t PopUpButtonCell::indexOfItemWithTitle(std::string_view title) const
{
    // An unknown title gives a null item, which indexOfItem turns into -1.
    return indexOfItem(m_menu->itemWithTitle(title));
}

std::int64_t PopUpButtonCell::indexOfItemWithTag(std::int64_t tag) const
{
    return indexOfItem(m_menu->itemWithTag(tag));
}

std::int64_t PopUpButtonCell::indexOfItemWithRepresentedObject(const Ref<Object>& object) const
{
    const auto& items = m_menu->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The first match wins. A null object therefore finds the first item that has no
        // represented object.
        if (items[i]->representedObject() == object)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

// Selection --------------------------------------------------------------------------------------

Ref<MenuItem> PopUpButtonCell::selectedItem() const
{
    // Membership is checked on each call, because an item can leave the menu without the cell
    // clearing m_selectedItem. Such an item counts as no selection, and counts again if it is put
    // back.
    return indexOfItem(m_selectedItem) >= 0 ? m_selectedItem : nullptr;
}

std::int64_t PopUpButtonCell::indexOfSelectedItem() const
{
    return indexOfItem(m_selectedItem);
}

std::string PopUpButtonCell::titleOfSelectedItem() const
{
    Ref<MenuItem> item = selectedItem();
    return item ? item->title() : std::string();
}

void PopUpButtonCell::selectItem(const Ref<MenuItem>& item)
{
    // An item that is not in this menu is treated like null and clears the selection.
    Ref<MenuItem> chosen = indexOfItem(item) >= 0 ? item : nullptr;
    // Lives to the end of the method, so observers hear of the change once the item states, title
    // and value all agree.
    const SelectionNotice notice(*this);
    if (m_altersStateOfSelectedItem) {
        // Just the item selected before is turned off; states a host set on other items stay.
        // Choosing the same item again skips this step and leaves it on.
        if (Ref<MenuItem> previous = selectedItem(); previous && previous != chosen)
            previous->setState(ControlStateValue::Off);
        if (chosen)
            chosen->setState(ControlStateValue::On);
    }
    m_selectedItem = chosen;
    synchronizeTitleAndSelectedItem();
}

PopUpButtonCell::SelectionNotice::SelectionNotice(const PopUpButtonCell& cell)
    : m_button(objectCast<PopUpButton>(cell.controlView()))
{
    if (m_button)
        m_button->willChangeValueForKey(PopUpSelectedItemKey);
}

PopUpButtonCell::SelectionNotice::~SelectionNotice()
{
    if (m_button)
        m_button->didChangeValueForKey(PopUpSelectedItemKey);
}

void PopUpButtonCell::selectItemAtIndex(std::int64_t index)
{
    // Negative values are caught before the cast, which would turn -1 into a huge index.
    selectItem(index >= 0 ? itemAtIndex(static_cast<std::size_t>(index)) : nullptr);
}

void PopUpButtonCell::selectItemWithTitle(std::string_view title)
{
    // A title that no item has clears the selection, unlike an unknown tag, which leaves it alone.
    selectItem(itemWithTitle(title));
}

bool PopUpButtonCell::selectItemWithTag(std::int64_t tag)
{
    Ref<MenuItem> item = m_menu->itemWithTag(tag);
    if (!item)
        return false;
    selectItem(item);
    return true;
}

void PopUpButtonCell::synchronizeTitleAndSelectedItem()
{
    std::string shown;
    if (m_usesItemFromMenu) {
        // With items A, B, C and B selected, a pop-up shows "B" and a pull-down shows "A". The
        // value is 1 in both.
        Ref<MenuItem> item = m_pullsDown ? itemAtIndex(0) : selectedItem();
        shown = item ? item->title() : std::string();
    } else {
        shown = ButtonCell::title();
    }
    // The base class's setTitle is named on purpose: the override in this class ends by calling
    // this method, so a plain call would come back here.
    if (shown != ButtonCell::title())
        ButtonCell::setTitle(shown);
    // The value is the selected item's index, whatever moved it.
    const Value index(indexOfSelectedItem());
    // Here too the base version is needed, since this class's setObjectValue selects an item and
    // selecting calls this method again.
    if (objectValue() != index)
        Cell::setObjectValue(index);
    updateControlView();
}

void PopUpButtonCell::setObjectValue(const Value& value)
{
    // A value that is not a number clears the selection; the number 2 selects the third item.
    selectItemAtIndex(value.isNumber() ? value.integerValue() : -1);
}

std::string PopUpButtonCell::title() const
{
    return ButtonCell::title();
}

void PopUpButtonCell::setTitle(std::string_view title)
{
    if (m_pullsDown) {
        // Retitles the item in place, so its action, target and state stay. An empty pull-down
        // gets its title item here.
        if (Ref<MenuItem> first = itemAtIndex(0))
            first->setTitle(std::string(title));
        else
            insertItemWithTitle(title, 0);
    } else if (!m_usesItemFromMenu) {
        ButtonCell::setTitle(title);
    } else {
        // Looked up first because adding would replace an item of the same title with a new one
        // and lose its state and action.
        if (!itemWithTitle(title))
            addItemWithTitle(title);
        selectItemWithTitle(title);
    }
    synchronizeTitleAndSelectedItem();
}

// Geometry and drawing ---------------------------------------------------------------------------

Size PopUpButtonCell::cellSizeForBounds(const Rect& bounds) const
{
    // The base size goes with the title shown now, so the room the widest item needs beyond it is
    // added and the button need not grow when the selection changes. With 40 points shown, a
    // widest item of 70 and regular arrows, 30 + 16 = 46 points are added. A title of the cell's
    // own that is wider than the items adds no negative amount.
    Size size = ButtonCell::cellSizeForBounds(bounds);
    double widest = 0;
    for (const Ref<MenuItem>& item : m_menu->items())
        widest = std::max(widest, detail::lineSize(item->title(), font()).width);
    const double shown = detail::lineSize(ButtonCell::title(), font()).width;
    size.width += std::max(0.0, widest - shown)
        + (m_arrowPosition == PopUpArrowPosition::NoArrow ? 0 : arrowAreaWidth(controlSize()));
    return fittedToBounds(size, bounds);
}

Rect PopUpButtonCell::arrowRectForBounds(const Rect& bounds) const
{
    if (m_arrowPosition == PopUpArrowPosition::NoArrow)
        return {};
    const Rect inside = drawingRectForBounds(bounds);
    // Capped at the inside width, so that in a very narrow button the arrows do not start left of
    // it. With an inside from x 2 to 98 and regular size, they take 82 to 98.
    const double width = std::min(arrowAreaWidth(controlSize()), inside.size.width);
    return makeRect(maxX(inside) - width, minY(inside), width, inside.size.height);
}

Rect PopUpButtonCell::titleRectForBounds(const Rect& bounds) const
{
    Rect title = ButtonCell::titleRectForBounds(bounds);
    const Rect arrows = arrowRectForBounds(bounds);
    // Ends the title where the arrows begin: a title from 6 to 94 beside arrows at 82 becomes 76
    // wide. If the arrows start left of the title the width is 0, not negative.
    if (!isEmpty(arrows))
        title.size.width = std::max(0.0, std::min(maxX(title), minX(arrows)) - minX(title));
    return title;
}

void PopUpButtonCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    // A transparent cell draws nothing at all, arrows and focus ring included.
    if (isTransparent() || isEmpty(cellFrame))
        return;
    // Painted from back to front: the body with its arrows, the title over it, then the focus ring
    // on top.
    drawBorderAndBackgroundWithFrame(cellFrame, controlView);
    drawInteriorWithFrame(cellFrame, controlView);
    if (_shouldDrawFocusRing(controlView))
        drawFocusRingWithFrame(cellFrame, controlView);
}

void PopUpButtonCell::drawBorderAndBackgroundWithFrame(const Rect& cellFrame, View* controlView)
{
    if (isBordered()) {
        drawBezelWithFrame(cellFrame, controlView);
    } else {
        // Without a bezel the background and a pressed shade show where the button is.
        if (const Ref<Color>& background = backgroundColor(); background && background->alphaComponent() > 0)
            detail::fillRect(cellFrame, *background);
        // Has to follow the background, which would otherwise paint over the shade.
        if (isHighlighted())
            detail::fillRect(cellFrame, *Color::calibratedWhite(0, PressedShadeAlpha));
    }
    // The arrows belong to the button's body, so that a bare arrow part (a title drawn elsewhere)
    // still shows them.
    drawArrows(arrowRectForBounds(cellFrame), controlView);
}

void PopUpButtonCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    // Draws the stored title without looking at the menu, and so relies on
    // synchronizeTitleAndSelectedItem having run after each change.
    drawTitle(ButtonCell::title(), titleRectForBounds(cellFrame), controlView);
}

void PopUpButtonCell::drawArrows(const Rect& rect, View* controlView)
{
    if (isEmpty(rect))
        return;
    const Ref<Color> color = textColor(controlView);
    const double w = 3.5, h = 2.5;
    // Puts the tip on a half point. For arrows from 82 to 98 the middle is 90, so the tip is at
    // 90.5 and the arms reach from 87 to 94.
    const double cx = std::round(midX(rect)) + 0.5;
    auto chevron = [&](double tipY, double direction) {
        // A small open triangle pointing down (direction 1) or up (-1).
        GraphicsPath path({ { PathElementType::MoveTo, { Point { cx - w, tipY - direction * h } } },
            { PathElementType::LineTo, { Point { cx, tipY } } },
            { PathElementType::LineTo, { Point { cx + w, tipY - direction * h } } } });
        detail::strokePath(path, *color, 1.5);
    };
    // Down is towards larger y only in a flipped space (an unflipped view may lend itself).
    const double down = detail::currentSpaceIsFlipped() ? 1 : -1;
    // Five points in from the visually lower edge, which is the largest y in a flipped space and
    // the smallest in an unflipped one.
    const double bottom = down > 0 ? maxY(rect) - 5 : minY(rect) + 5;
    const double cy = m_arrowPosition == PopUpArrowPosition::ArrowAtBottom ? bottom : midY(rect);
    if (m_pullsDown) {
        // The tip lies half a height past cy, which centres the shape on it. In a flipped space
        // with cy at 11, the tip is at 12.25 and the arms end at 9.75.
        chevron(cy + down * h / 2, down);
        return;
    }
    // Each tip is 4 points from cy, which leaves 3 points between the two shapes. Flipped, with cy
    // at 11, the upper one spans 7 to 9.5 and the lower one 12.5 to 15.
    chevron(cy - down * (1.5 + h), -down);
    chevron(cy + down * (1.5 + h), down);
}

// Tracking ---------------------------------------------------------------------------------------

bool PopUpButtonCell::trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool)
{
    // False means that the click was not handled. Past this point the answer is true, even if the
    // menu is empty or is closed without a choice.
    if (!event || !controlView || !isEnabled())
        return false;
    setMouseDownFlags(event->modifierFlags());
    popUp(cellFrame, controlView);
    return true;
}

void PopUpButtonCell::performClickWithFrame(const Rect& frame, View* controlView)
{
    if (isEnabled() && controlView)
        popUp(frame, controlView);
}

void PopUpButtonCell::performClick(const Ref<Object>&)
{
    Ref<View> view = controlView();
    // Without a mouse event there is no cell frame, so the view's whole bounds stand in for it.
    if (view)
        performClickWithFrame(view->bounds(), view.get());
}

void PopUpButtonCell::popUp(const Rect& frame, View* controlView)
{
    Ref<Window> window = controlView->window();
    if (!window || m_menu->numberOfItems() == 0)
        return;
    // Tracking and the actions after it run other code, which may drop the cell, replace its menu
    // or remove the view. These three references keep the objects in use alive until the method
    // ends.
    Ref<PopUpButtonCell> keep = selfAs<PopUpButtonCell>();
    Ref<View> view = controlView->selfAs<View>();
    Ref<Menu> menu = m_menu;
    // The cell's own items choose for whichever cell holds them now.
    for (const Ref<MenuItem>& item : menu->items()) {
        // Needed after a menu was handed from one cell to another, and after decoding or cloning,
        // where archives leave the targets out.
        if (item->action() == popUpItemAction())
            item->setTarget(self());
    }
    // Kept so that it can be put back below; another button showing the same menu must not inherit
    // this button's width.
    const double previousWidth = menu->minimumWidth();
    // The open menu covers the button at least: its title column lines up with the button's.
    const Rect inWindow = view->convertRectToView(frame, nullptr);
    // A pop-up's menu starts MenuTitleOffset left of the button, so it needs that much more width
    // to reach the button's right edge.
    menu->setMinimumWidth(inWindow.size.width + (m_pullsDown ? 0 : MenuTitleOffset));
    Point topLeft;
    Ref<MenuItem> positioning;
    Ref<MenuItem> titleItem;
    if (m_pullsDown) {
        // The first item is the button's title, not a choice.
        titleItem = itemAtIndex(0);
        // A title item that was hidden already is forgotten here, so that the code after tracking
        // does not reveal what the host had hidden.
        if (titleItem && !titleItem->isHidden())
            titleItem->setHidden(true);
        else
            titleItem = nullptr;
        const Point bottomLeft
            = view->convertPointToView({ minX(frame), view->isFlipped() ? maxY(frame) : minY(frame) }, nullptr);
        topLeft = window->convertPointToScreen(bottomLeft);
    } else {
        // May be null, when nothing is selected.
        positioning = selectedItem();
        // Centres an item's row on the button: if the button is 4 points taller than a row, the
        // row starts 2 points below the top edge. For a button lower than a row the offset is
        // negative and the row begins above it.
        const double rowOffset = (frame.size.height - MenuView::ItemHeight) / 2;
        const Point corner = view->convertPointToView(
            { minX(frame) - MenuTitleOffset, view->isFlipped() ? minY(frame) + rowOffset : maxY(frame) - rowOffset },
            nullptr);
        // The positioning item's row, not the menu, starts there.
        topLeft = window->convertPointToScreen(corner);
    }
    Ref<MenuItem> chosen;
    {
        // The inner scope ends the loan as soon as tracking returns. A chosen item that had no
        // action is thus without one again when its action is tested below, and the cell's action
        // is sent for it.
        ItemsChoosingForCell choosing(*menu, self());
        chosen = MenuTracker::trackForChoice(menu, topLeft, positioning);
    }
    // The title item and the width are put back before the test for a choice, so a cancelled menu
    // is restored as well.
    if (titleItem)
        titleItem->setHidden(false);
    menu->setMinimumWidth(previousWidth);
    if (!chosen)
        return;
    // Selecting comes before sending, so that the receiver of the action already reads the new
    // selection.
    selectItem(chosen);
    if (chosen->action() && chosen->action() != popUpItemAction()) {
        // Selecting notifies observers, and they may change the menu. An item that is gone by now
        // sends nothing.
        const std::int64_t index = indexOfItem(chosen);
        if (index >= 0)
            menu->performActionForItemAtIndex(static_cast<std::size_t>(index));
        return;
    }
    // Sends the cell's own action, for items without an action and for those carrying the cell's
    // item action.
    _sendActionFrom(view);
}

void PopUpButtonCell::encodeWithCoder(Coder& coder) const
{
    // The base class's part goes first, and initWithCoder reads it first. A sequential archive
    // depends on this order.
    ButtonCell::encodeWithCoder(coder);
    std::int64_t selected = indexOfSelectedItem();
    std::int32_t arrows = static_cast<std::int32_t>(m_arrowPosition);
    std::int32_t edge = static_cast<std::int32_t>(m_preferredEdge);
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(Value(m_menu), MenuKey);
        coder.encodeInt64(selected, SelectedIndexKey);
        coder.encodeBool(m_pullsDown, PullsDownKey);
        coder.encodeInt32(arrows, ArrowPositionKey);
        coder.encodeInt32(edge, PreferredEdgeKey);
        coder.encodeBool(m_usesItemFromMenu, UsesItemFromMenuKey);
        coder.encodeBool(m_altersStateOfSelectedItem, AltersStateKey);
        return;
    }
    // Menus are kept in keyed archives only: the sequential form holds the settings.
    std::int32_t flags = (m_pullsDown ? 1 : 0) | (m_usesItemFromMenu ? 2 : 0) | (m_altersStateOfSelectedItem ? 4 : 0);
    // One bit for each setting: a pop-up with the default settings writes 2 + 4 = 6, a pull-down
    // with them 7. Order and types must match the decodeValues call in initWithCoder.
    coder.encodeValues("iii", &arrows, &edge, &flags);
}

Ref<PopUpButtonCell> PopUpButtonCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<PopUpButtonCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool PopUpButtonCell::initWithCoder(Coder& coder)
{
    // A decoded cell does not pass through initPopUpCell, so the item action is registered here as
    // well.
    addItemActionOnce();
    if (!ButtonCell::initWithCoder(coder))
        return false;
    Ref<Menu> menu;
    // These starting values stand when a key is missing, and agree with the defaults of the
    // members. The 2 | 4 means a pop-up that takes its title from the menu and alters item states.
    std::int64_t selected = -1;
    std::int32_t arrows = static_cast<std::int32_t>(PopUpArrowPosition::ArrowAtCenter);
    std::int32_t edge = static_cast<std::int32_t>(RectEdge::MaxY);
    std::int32_t flags = 2 | 4;
    if (coder.allowsKeyedCoding()) {
        menu = coder.decodeObjectOfClass<Menu>(MenuKey);
        if (coder.containsValueForKey(SelectedIndexKey))
            selected = coder.decodeInt64ForKey(SelectedIndexKey);
        if (coder.containsValueForKey(ArrowPositionKey))
            arrows = coder.decodeInt32ForKey(ArrowPositionKey);
        if (coder.containsValueForKey(PreferredEdgeKey))
            edge = coder.decodeInt32ForKey(PreferredEdgeKey);
        // The conditional operator binds more loosely than ||, so for the last two settings a
        // missing key sets the bit, just as a stored true does.
        flags = (coder.decodeBoolForKey(PullsDownKey) ? 1 : 0)
            | (!coder.containsValueForKey(UsesItemFromMenuKey) || coder.decodeBoolForKey(UsesItemFromMenuKey) ? 2 : 0)
            | (!coder.containsValueForKey(AltersStateKey) || coder.decodeBoolForKey(AltersStateKey) ? 4 : 0);
    } else {
        coder.decodeValues("iii", &arrows, &edge, &flags);
    }
    if (coder.failed())
        return false;
    // The settings have to be in place before the selection is made at the end, because selecting
    // reads them to set item states and to pick the title.
    m_pullsDown = flags & 1;
    m_usesItemFromMenu = flags & 2;
    m_altersStateOfSelectedItem = flags & 4;
    // The range is tested before the cast, so an archived 7 gives centred arrows rather than a
    // value outside the enumeration.
    m_arrowPosition
        = arrows >= 0 && arrows <= 2 ? static_cast<PopUpArrowPosition>(arrows) : PopUpArrowPosition::ArrowAtCenter;
    m_preferredEdge = edge >= 0 && edge <= 3 ? static_cast<RectEdge>(edge) : RectEdge::MaxY;
    // Sequential archives hold no menu, so the cell ends up with an empty one and no selection.
    m_menu = menu ? std::move(menu) : Menu::create();
    observeMenu();
    // Indexes outside the decoded menu select nothing.
    selectItemAtIndex(selected);
    return true;
}

Ref<Object> PopUpButtonCell::clone() const
{
    Ref<PopUpButtonCell> copy = objectCast<PopUpButtonCell>(ButtonCell::clone());
    if (!copy)
        return nullptr;
    // Copied before setMenu and selectItemAtIndex, which both work by these settings.
    copy->m_pullsDown = m_pullsDown;
    copy->m_arrowPosition = m_arrowPosition;
    copy->m_preferredEdge = m_preferredEdge;
    copy->m_usesItemFromMenu = m_usesItemFromMenu;
    copy->m_altersStateOfSelectedItem = m_altersStateOfSelectedItem;
    // The copy has a menu of its own: the archive's round trip is a deep copy (targets and
    // represented objects, which archives leave out, stay with the original).
    Ref<Menu> menu;
    // If archiving or reading back fails, menu stays null and setMenu gives the copy an empty one.
    if (std::optional<Data> data = KeyedArchiver::archivedData(Value(m_menu)))
        menu = KeyedUnarchiver::unarchivedObject(*data).objectAs<Menu>();
    copy->setMenu(menu);
    // The selection is carried over by position, since the copied items are different objects and
    // the original's item would not be found among them.
    copy->selectItemAtIndex(indexOfSelectedItem());
    return copy;
}

// Pop-up button ----------------------------------------------------------------------------------

Ref<PopUpButton> PopUpButton::create(const Rect& frame, bool pullsDown)
{
    Ref<PopUpButton> button = makeControl<PopUpButton>(frame);
    // The mode belongs to the cell, so it can be set once the control has been made with its cell.
    if (Ref<PopUpButtonCell> cell = button->popUpButtonCell())
        cell->setPullsDown(pullsDown);
    return button;
}

namespace {

    // R is deduced from the fallback alone. Getters that fall back to nullptr must therefore name
    // their type, or R would become the type of nullptr itself.
    template <class R, class Read> R readCell(const PopUpButton& button, Read read, R fallback)
    {
        Ref<PopUpButtonCell> cell = button.popUpButtonCell();
        return cell ? read(*cell) : fallback;
    }

} // namespace

Ref<PopUpButton> PopUpButton::createWithCoder(Coder& coder)
{
    auto button = makeObject<PopUpButton>(Rect {});
    // The class has no fields of its own, so the inherited decoding is enough. A failed decode
    // gives null, not a half-read button.
    return button->initWithCoder(coder) ? button : nullptr;
}

Ref<Menu> PopUpButton::menu() const
{
    return readCell<Ref<Menu>>(
        *this, [](const PopUpButtonCell& c) { return c.menu(); }, nullptr);
}

void PopUpButton::setMenu(Ref<Menu> menu)
{
    // Here and in the other methods that change something, a button whose cell is of another kind
    // ignores the call.
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->setMenu(std::move(menu));
}

bool PopUpButton::pullsDown() const
{
    return readCell(
        *this, [](const PopUpButtonCell& c) { return c.pullsDown(); }, false);
}

void PopUpButton::setPullsDown(bool pullsDown)
{
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->setPullsDown(pullsDown);
}

void PopUpButton::addItemWithTitle(std::string_view title)
{
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->addItemWithTitle(title);
}

void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles)
{
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->addItemsWithTitles(titles);
}

void PopUpButton::removeAllItems()
{
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->removeAllItems();
}

std::size_t PopUpButton::numberOfItems() const
{
    return readCell(
        *this, [](const PopUpButtonCell& c) { return c.numberOfItems(); }, std::size_t {});
}

Ref<MenuItem> PopUpButton::itemAtIndex(std::size_t index) const
{
    return readCell<Ref<MenuItem>>(
        *this, [index](const PopUpButtonCell& c) { return c.itemAtIndex(index); }, nullptr);
}

std::vector<std::string> PopUpButton::itemTitles() const
{
    return readCell(
        *this, [](const PopUpButtonCell& c) { return c.itemTitles(); }, std::vector<std::string> {});
}

Ref<MenuItem> PopUpButton::selectedItem() const
{
    return readCell<Ref<MenuItem>>(
        *this, [](const PopUpButtonCell& c) { return c.selectedItem(); }, nullptr);
}

std::int64_t PopUpButton::indexOfSelectedItem() const
{
    // The fallback -1 equals the answer for no selection, so callers cannot tell the two cases
    // apart.
    return readCell(
        *this, [](const PopUpButtonCell& c) { return c.indexOfSelectedItem(); }, std::int64_t { -1 });
}

std::string PopUpButton::titleOfSelectedItem() const
{
    return readCell(
        *this, [](const PopUpButtonCell& c) { return c.titleOfSelectedItem(); }, std::string());
}

void PopUpButton::selectItem(const Ref<MenuItem>& item)
{
    // selectItem is virtual in the cell, so a subclass's version also gets the selections made
    // through the button.
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->selectItem(item);
}

void PopUpButton::selectItemAtIndex(std::int64_t index)
{
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->selectItemAtIndex(index);
}

void PopUpButton::selectItemWithTitle(std::string_view title)
{
    if (Ref<PopUpButtonCell> c = popUpButtonCell())
        c->selectItemWithTitle(title);
}

bool PopUpButton::selectItemWithTag(std::int64_t tag)
{
    Ref<PopUpButtonCell> c = popUpButtonCell();
    // False stands both for a tag no item has and for a cell of another kind; the selection is
    // unchanged in either case.
    return c && c->selectItemWithTag(tag);
}

} // namespace plat
