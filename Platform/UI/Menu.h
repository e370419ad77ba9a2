#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

namespace ControlStateValue {
    inline constexpr std::int64_t Mixed = -1;
    inline constexpr std::int64_t Off = 0;
    inline constexpr std::int64_t On = 1;
} // namespace ControlStateValue

// Notices, posted on the default centre with the menu as object.
inline constexpr std::string_view MenuWillSendActionNotification = "MenuWillSendActionNotification";
inline constexpr std::string_view MenuDidAddItemNotification = "MenuDidAddItemNotification";
inline constexpr std::string_view MenuDidRemoveItemNotification = "MenuDidRemoveItemNotification";
inline constexpr std::string_view MenuDidChangeItemNotification = "MenuDidChangeItemNotification";
/// Posted right after the delegate heard the same, so objects that are not the delegate can follow
/// a menu too.
inline constexpr std::string_view MenuNeedsUpdateNotification = "MenuNeedsUpdateNotification";
inline constexpr std::string_view MenuWillOpenNotification = "MenuWillOpenNotification";
inline constexpr std::string_view MenuDidCloseNotification = "MenuDidCloseNotification";
/// User-info keys: "MenuItem" (the item, will-send-action) and "MenuItemIndex" (add, remove, change).
inline constexpr std::string_view MenuItemKey = "MenuItem";
inline constexpr std::string_view MenuItemIndexKey = "MenuItemIndex";

/// The optional calls of a menu delegate, each named by its selector in `menuDelegateSelector`.
enum class MenuDelegateCall : int {
    NeedsUpdate,
    NumberOfItems,
    UpdateItem,
    HasKeyEquivalent,
    WillOpen,
    DidClose,
    WillHighlightItem,
    ConfinementRect,
};

/// What a menu asks its delegate; each call optional (the defaults answer as if there were none,
/// and the optional answers are "no answer"). The delegate is any object; the menu uses this
/// interface when the object has it.
///
/// Which calls a delegate really implements is told by `implementsMenuDelegateCall`; the adopting
/// object's `respondsToSelector` answers for the calls' selectors with it (through
/// `respondsToMenuDelegateSelector`), so an object standing in front of a delegate forwards only
/// what the delegate implements. The menu itself sends every call.
class MenuDelegate {
public:
    virtual ~MenuDelegate() = default;
    /// Whether this delegate implements the call; NO for every call by default.
    virtual bool implementsMenuDelegateCall(MenuDelegateCall call) const;
    /// For `respondsToSelector` of the adopting object: whether it implements the call the
    /// selector names ("menuNeedsUpdate:" ...); none for selectors that name no delegate call.
    std::optional<bool> respondsToMenuDelegateSelector(Selector selector) const;
    /// The selector of a call: "menuNeedsUpdate:", "numberOfItemsInMenu:",
    /// "menu:updateItem:atIndex:shouldCancel:", "menuHasKeyEquivalent:forEvent:target:action:",
    /// "menuWillOpen:", "menuDidClose:", "menu:willHighlightItem:", "confinementRectForMenu:onScreen:".
    static Selector menuDelegateSelector(MenuDelegateCall call);
    /// The call a selector names; none for other selectors.
    static std::optional<MenuDelegateCall> menuDelegateCallForSelector(Selector selector);

    /// Before the menu shows or matches a key equivalent.
    virtual void menuNeedsUpdate(Menu& menu);
    /// Asked before the menu shows: how many items it should have (the menu adds blank items or
    /// removes items from the end to match), each then passed to `menuUpdateItem`. No answer
    /// leaves the items alone.
    virtual std::optional<std::int64_t> numberOfItemsInMenu(Menu& menu);
    /// Fills in one item; NO stops the filling. `shouldCancel` tells that the user already moved on.
    virtual bool menuUpdateItem(Menu& menu, MenuItem& item, std::int64_t index, bool shouldCancel);
    /// Asked before the menu searches its items for a key equivalent: YES with the target and
    /// action of the matching command, NO when the menu has none (its items are not searched).
    /// No answer lets the menu search its items.
    virtual std::optional<bool> menuHasKeyEquivalent(
        Menu& menu, const Event& event, Ref<Object>* target, Selector* action);
    virtual void menuWillOpen(Menu& menu);
    virtual void menuDidClose(Menu& menu);
    /// The item about to be highlighted while the menu is tracked; null when none will be.
    virtual void menuWillHighlightItem(Menu& menu, MenuItem* item);
    /// Where on the screen the open menu must stay (screen coordinates); no answer: the screen's
    /// visible frame.
    virtual std::optional<Rect> confinementRectForMenu(Menu& menu, const Screen* screen);
};

/// What a validating target reads of the item that sends it an action: menu items, and objects
/// that stand in for one (a command performed by its key).
class ValidatedUserInterfaceItem {
public:
    virtual ~ValidatedUserInterfaceItem() = default;
    virtual Selector action() const = 0;
    virtual std::int64_t tag() const = 0;
};

/// Adopted by targets that are not responders (controllers, delegates) and validate the items
/// that send them actions; responders validate through `Responder::validateUserInterfaceItem`.
class UserInterfaceValidations {
public:
    virtual ~UserInterfaceValidations() = default;
    virtual bool validateUserInterfaceItem(const Ref<Object>& item) = 0;
};

/// The target's answer to `validateUserInterfaceItem:` for the item: responders and adopters of
/// `UserInterfaceValidations` answer; none when the target has no such operation (or is null).
std::optional<bool> validateUserInterfaceItemOfTarget(const Ref<Object>& target, const Ref<Object>& item);

/// One item of a menu: title, action and target (weak), tag, state, key equivalent with its
/// modifier mask, and an optional submenu (owned).
class MenuItem : public Object, public ValidatedUserInterfaceItem {
    PLAT_OBJECT(MenuItem, Object)
public:
    static Ref<MenuItem> create(std::string title = {}, Selector action = {}, std::string keyEquivalent = {})
    {
        return makeObject<MenuItem>(std::move(title), action, std::move(keyEquivalent));
    }
    static Ref<MenuItem> separatorItem();

    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    Selector action() const override { return m_action; }
    void setAction(Selector action) { m_action = action; }
    Ref<Object> target() const { return m_target.lock(); }
    void setTarget(const Ref<Object>& target) { m_target = target; }
    std::int64_t tag() const override { return m_tag; }
    void setTag(std::int64_t tag) { m_tag = tag; }
    std::int64_t state() const { return m_state; }
    void setState(std::int64_t state);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    bool isSeparatorItem() const { return m_separator; }
    /// UTF-8 text of one character; an upper-case letter implies Shift.
    const std::string& keyEquivalent() const { return m_keyEquivalent; }
    void setKeyEquivalent(std::string key);
    /// Command by default.
    ModifierFlags keyEquivalentModifierMask() const { return m_modifierMask; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { m_modifierMask = mask; }
    const Ref<Menu>& submenu() const { return m_submenu; }
    void setSubmenu(Ref<Menu> submenu);
    bool hasSubmenu() const { return m_submenu != nullptr; }
    Ref<Menu> menu() const { return m_menu.lock(); }
    const Ref<Object>& representedObject() const { return m_representedObject; }
    void setRepresentedObject(Ref<Object> object) { m_representedObject = std::move(object); }
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }
    const Ref<Image>& image() const { return m_image; }
    void setImage(Ref<Image> image) { m_image = std::move(image); }

    /// Whether the key event matches the key equivalent and modifier mask.
    bool matchesKeyEquivalent(const Event& event) const;

    /// Keyed archives only: title, action, key equivalent and mask, tag, state, enabled, hidden,
    /// separator, identifier and submenu; the target and represented object are not archived.
    void encodeWithCoder(Coder& coder) const override;
    static Ref<MenuItem> createWithCoder(Coder& coder);

protected:
    MenuItem(std::string title, Selector action, std::string keyEquivalent);
    /// Reads what `encodeWithCoder` wrote; values of the wrong kind keep their defaults.
    void decodeFrom(Coder& coder);

private:
    friend class Menu;
    void changed();

    std::string m_title;
    Selector m_action;
    Weak<Object> m_target;
    std::int64_t m_tag {};
    std::int64_t m_state {};
    bool m_enabled { true };
    bool m_hidden {};
    bool m_separator {};
    std::string m_keyEquivalent;
    ModifierFlags m_modifierMask { ModifierFlag::Command };
    Ref<Menu> m_submenu;
    Weak<Menu> m_menu;
    Ref<Object> m_representedObject;
    std::string m_identifier;
    Ref<Image> m_image;
};

/// A menu as a model: a title, ordered items (owned), the supermenu (weak) and a delegate (weak).
/// Showing and tracking menus belongs to the controls layer.
class Menu : public Object {
    PLAT_OBJECT(Menu, Object)
public:
    static Ref<Menu> create(std::string title = {}) { return makeObject<Menu>(std::move(title)); }

    const std::string& title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    const std::vector<Ref<MenuItem>>& items() const { return m_items; }
    std::size_t numberOfItems() const { return m_items.size(); }
    Ref<MenuItem> itemAtIndex(std::size_t index) const;
    Ref<MenuItem> itemWithTag(std::int64_t tag) const;
    Ref<MenuItem> itemWithTitle(std::string_view title) const;
    /// The item's index; `NotFound` when not an item of this menu.
    std::size_t indexOfItem(const MenuItem& item) const;
    /// An item already in a menu is a programming error and is not added.
    void addItem(const Ref<MenuItem>& item);
    /// Indexes past the end add at the end.
    void insertItem(const Ref<MenuItem>& item, std::size_t index);
    void removeItemAtIndex(std::size_t index);
    void removeItem(const MenuItem& item);
    void removeAllItems();
    Ref<Menu> supermenu() const { return m_supermenu.lock(); }
    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }
    bool autoenablesItems() const { return m_autoenables; }
    void setAutoenablesItems(bool autoenables) { m_autoenables = autoenables; }
    /// The least width the open menu takes, in points (a pop-up button's width); 0 by default.
    double minimumWidth() const { return m_minimumWidth; }
    void setMinimumWidth(double width) { m_minimumWidth = std::isfinite(width) ? std::max(0.0, width) : 0.0; }

    /// Lets the delegate update the menu, then validates items against their targets.
    void update();
    /// Finds an enabled, visible item (submenus included) whose key equivalent the event
    /// matches and performs it; YES when one was found.
    bool performKeyEquivalent(const Ref<Event>& event);
    /// Sends the item's action through the application (posting will-send-action first), as a
    /// chosen item does, which flashes the menu's title (recorded).
    void performActionForItemAtIndex(std::size_t index);

    // Tracking: the menu opens in a window of its own at the pop-up menu level and a nested loop
    // runs in the event-tracking mode until an item is chosen or the menu is cancelled. Opening
    // updates the menu (needs-update, validation) and tells the delegate it will open; closing
    // tells it the menu did close; only then is the chosen item's action performed. Submenus
    // open when their item is highlighted. The pointer highlights; a release or Return chooses;
    // Escape, a click outside the menus or the application's deactivation cancels.

    /// Opens the menu with `item` (null: the first item) at `location` in `view` (null: a screen
    /// point), the item's top-left at the location, kept on the screen. YES when an item was chosen.
    bool popUpMenuPositioningItem(const Ref<MenuItem>& item, Point location, const Ref<View>& view);
    /// Opens the menu with its top-left at the event's location, as a context menu.
    static void popUpContextMenu(const Ref<Menu>& menu, const Ref<Event>& event, const Ref<View>& view);
    /// Ends the tracking this menu is part of, as if cancelled, after the event being handled.
    void cancelTracking();
    /// Whether the menu is open in a tracking loop now.
    bool isTracking() const { return m_tracking; }
    /// The title flashes recorded by `performActionForItemAtIndex` (a key equivalent's item
    /// included), for tests: there is no menu bar to flash.
    std::size_t titleFlashCount() const { return m_titleFlashes; }

    /// Keyed archives only: the title, the items (with their submenus) and the autoenabling flag.
    void encodeWithCoder(Coder& coder) const override;
    static Ref<Menu> createWithCoder(Coder& coder);

protected:
    explicit Menu(std::string title)
        : m_title(std::move(title))
    {
    }
    /// Reads what `encodeWithCoder` wrote. An item that is not a menu item, or one the archive
    /// names twice, is left out.
    void decodeFrom(Coder& coder);

private:
    friend class MenuItem;
    friend class MenuTracker;
    MenuDelegate* delegateInterface() const;
    /// The delegate's update calls and the needs-update notice.
    void sendNeedsUpdate();
    void sendWillOpen();
    void sendDidClose();
    void tellDelegate(void (MenuDelegate::*call)(Menu&), std::string_view notice);
    void itemChanged(const MenuItem& item);
    bool validate(MenuItem& item);

    std::string m_title;
    std::vector<Ref<MenuItem>> m_items;
    Weak<Menu> m_supermenu;
    Weak<Object> m_delegate;
    double m_minimumWidth {};
    bool m_autoenables { true };
    bool m_tracking {};
    bool m_cancelRequested {};
    std::size_t m_titleFlashes {};
};

} // namespace plat
