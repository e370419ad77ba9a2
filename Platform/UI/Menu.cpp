/*
 * Implements the menu model: items linked to their owning menu, delegate calls, enabling, key
 * equivalents, action sending and keyed archives. Item setters that report a change go through the
 * owning menu, which posts a notice with the item's index. Before items are shown or matched, the
 * delegate may refill the menu, and validation then asks each item's action target whether the
 * item is enabled. A key event or a choice by index ends in the application sending the item's
 * action. Popping up only works out a screen point here and hands the loop to the tracker, which
 * shares the tracking and cancel flags with the menu.
 */
#include "Platform/UI/Menu.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Internal/MenuTracker.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <array>

namespace plat {

PLAT_DEFINE_CLASS(MenuItem)
PLAT_DEFINE_CLASS(Menu)

namespace {

    // Pairs a delegate call with its selector, so one table serves the lookup in both directions.
    struct DelegateCallName {
        MenuDelegateCall call;
        std::string_view selector;
    };

    // Entries must stand in the order of the enumerators, because `menuDelegateSelector` uses the
    // call's value as the index: `WillOpen` is 4 and finds the fifth entry.
    constexpr auto delegateCallNames = std::to_array<DelegateCallName>({
        { MenuDelegateCall::NeedsUpdate, "menuNeedsUpdate:" },
        { MenuDelegateCall::NumberOfItems, "numberOfItemsInMenu:" },
        { MenuDelegateCall::UpdateItem, "menu:updateItem:atIndex:shouldCancel:" },
        { MenuDelegateCall::HasKeyEquivalent, "menuHasKeyEquivalent:forEvent:target:action:" },
        { MenuDelegateCall::WillOpen, "menuWillOpen:" },
        { MenuDelegateCall::DidClose, "menuDidClose:" },
        { MenuDelegateCall::WillHighlightItem, "menu:willHighlightItem:" },
        { MenuDelegateCall::ConfinementRect, "confinementRectForMenu:onScreen:" },
    });
    // Stops the build when the table and the enum differ in length, as long as `ConfinementRect`
    // stays the last enumerator. It does not check the order of the entries.
    static_assert(delegateCallNames.size() == static_cast<std::size_t>(MenuDelegateCall::ConfinementRect) + 1);

} // namespace

bool MenuDelegate::implementsMenuDelegateCall(MenuDelegateCall) const
{
    return false;
}

// Three answers are possible: none for a selector that is no delegate call, so the adopting object
// can decide by itself, and otherwise true or false from `implementsMenuDelegateCall`.
std::optional<bool> MenuDelegate::respondsToMenuDelegateSelector(Selector selector) const
{
    const std::optional<MenuDelegateCall> call = menuDelegateCallForSelector(selector);
    if (!call)
        return std::nullopt;
    return implementsMenuDelegateCall(*call);
}

// The call must be one of the enumerators; the index is not checked.
Selector MenuDelegate::menuDelegateSelector(MenuDelegateCall call)
{
    return Selector(delegateCallNames[static_cast<std::size_t>(call)].selector);
}

std::optional<MenuDelegateCall> MenuDelegate::menuDelegateCallForSelector(Selector selector)
{
    if (!selector)
        return std::nullopt;
    for (const DelegateCallName& entry : delegateCallNames) {
        if (selector.name() == entry.selector)
            return entry.call;
    }
    return std::nullopt;
}

// A responder is asked first, so an object that is both a responder and an adopter of
// `UserInterfaceValidations` answers as a responder. The empty result lets `Menu::validate` tell
// "no opinion" from a refusal.
std::optional<bool> validateUserInterfaceItemOfTarget(const Ref<Object>& target, const Ref<Object>& item)
{
    if (Ref<Responder> responder = objectCast<Responder>(target))
        return responder->validateUserInterfaceItem(item);
    if (auto* validations = dynamic_cast<UserInterfaceValidations*>(target.get()))
        return validations->validateUserInterfaceItem(item);
    return std::nullopt;
}

void MenuDelegate::menuNeedsUpdate(Menu&)
{
}
std::optional<std::int64_t> MenuDelegate::numberOfItemsInMenu(Menu&)
{
    // Without a count `sendNeedsUpdate` neither resizes the menu nor calls `menuUpdateItem`.
    return std::nullopt;
}
bool MenuDelegate::menuUpdateItem(Menu&, MenuItem&, std::int64_t, bool)
{
    // True keeps the filling loop going, so a delegate that gives only a count still gets its
    // blank items.
    return true;
}
std::optional<bool> MenuDelegate::menuHasKeyEquivalent(Menu&, const Event&, Ref<Object>*, Selector*)
{
    // No answer sends `performKeyEquivalent` on to the menu's own items; false would end the
    // search.
    return std::nullopt;
}
void MenuDelegate::menuWillOpen(Menu&)
{
}
void MenuDelegate::menuDidClose(Menu&)
{
}
void MenuDelegate::menuWillHighlightItem(Menu&, MenuItem*)
{
}
std::optional<Rect> MenuDelegate::confinementRectForMenu(Menu&, const Screen*)
{
    return std::nullopt;
}

// Items ----------------------------------------------------------------------------------------------

MenuItem::MenuItem(std::string title, Selector action, std::string keyEquivalent)
    : m_title(std::move(title))
    , m_action(action)
    , m_keyEquivalent(std::move(keyEquivalent))
{
}

// The flags are set directly, as a new item has no menu to notify. `validate` leaves separators as
// they are, so the item stays disabled through menu updates.
Ref<MenuItem> MenuItem::separatorItem()
{
    Ref<MenuItem> item = create();
    item->m_separator = true;
    item->m_enabled = false;
    return item;
}

// An item outside a menu changes silently. The locked reference also keeps the menu alive while
// observers of the notice run.
void MenuItem::changed()
{
    if (Ref<Menu> owner = menu())
        owner->itemChanged(*this);
}

void MenuItem::setTitle(std::string title)
{
    m_title = std::move(title);
    changed();
}

void MenuItem::setState(std::int64_t state)
{
    // Values beyond the three states go to the nearest one: 5 becomes On (1) and -7 becomes Mixed
    // (-1).
    m_state = std::clamp<std::int64_t>(state, ControlStateValue::Mixed, ControlStateValue::On);
    changed();
}

void MenuItem::setEnabled(bool enabled)
{
    // Validation sets this on every menu update, so returning early keeps unchanged items from
    // posting a change notice each time.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

void MenuItem::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    changed();
}

void MenuItem::setKeyEquivalent(std::string key)
{
    m_keyEquivalent = std::move(key);
    changed();
}

void MenuItem::setSubmenu(Ref<Menu> submenu)
{
    // The old submenu must lose its link upward before it is replaced, or it would still name a
    // menu it no longer hangs from. If this item is in no menu yet, the new link stays empty until
    // `insertItem` fills it in.
    if (m_submenu)
        m_submenu->m_supermenu.reset();
    m_submenu = std::move(submenu);
    if (m_submenu)
        m_submenu->m_supermenu = m_menu;
    changed();
}

namespace {

    // Works on single bytes and changes ASCII letters alone, so the bytes of a multi-byte UTF-8
    // character pass through untouched.
    char asciiLower(char c)
    {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }

    bool isAsciiUpper(const std::string& text)
    {
        return text.size() == 1 && text[0] >= 'A' && text[0] <= 'Z';
    }

} // namespace

// Modifiers must match exactly, then the characters without regard to ASCII case. With the default
// Command mask, "S" needs Command and Shift, while "s" needs Command alone and refuses an event
// that also has Shift.
bool MenuItem::matchesKeyEquivalent(const Event& event) const
{
    if (m_keyEquivalent.empty() || event.type() != EventType::KeyDown)
        return false;
    // Flags other than these four are dropped from both the event and the item's mask, so they
    // cannot spoil a match.
    constexpr ModifierFlags relevant
        = ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Command;
    ModifierFlags expected = m_modifierMask & relevant;
    // An upper-case letter stands for the letter with Shift.
    if (isAsciiUpper(m_keyEquivalent))
        expected |= ModifierFlag::Shift;
    if ((event.modifierFlags() & relevant) != expected)
        return false;
    const std::string& typed = event.charactersIgnoringModifiers();
    if (typed.size() != m_keyEquivalent.size())
        return false;
    // Case can be ignored here because Shift has already been compared with the modifiers; the
    // event may carry "s" or "S" for the same key.
    for (std::size_t i = 0; i < typed.size(); ++i) {
        if (asciiLower(typed[i]) != asciiLower(m_keyEquivalent[i]))
            return false;
    }
    return true;
}

// Menus ----------------------------------------------------------------------------------------------

MenuDelegate* Menu::delegateInterface() const
{
    // The returned pointer does not keep the delegate alive, since this reference ends with the
    // function. Callers hold `delegate()` themselves while they call through it. A delegate
    // without the interface gives null.
    Ref<Object> d = delegate();
    return dynamic_cast<MenuDelegate*>(d.get());
}

Ref<MenuItem> Menu::itemAtIndex(std::size_t index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

Ref<MenuItem> Menu::itemWithTag(std::int64_t tag) const
{
    // The first match in menu order wins. Tags start at 0, so searching for 0 finds the first item
    // whose tag was never set.
    auto it
        = std::find_if(m_items.begin(), m_items.end(), [tag](const Ref<MenuItem>& item) { return item->tag() == tag; });
    return it == m_items.end() ? nullptr : *it;
}

Ref<MenuItem> Menu::itemWithTitle(std::string_view title) const
{
    auto it = std::find_if(
        m_items.begin(), m_items.end(), [title](const Ref<MenuItem>& item) { return item->title() == title; });
    return it == m_items.end() ? nullptr : *it;
}

std::size_t Menu::indexOfItem(const MenuItem& item) const
{
    // Compares identity, not title or tag, so two items that look alike are still told apart.
    auto it
        = std::find_if(m_items.begin(), m_items.end(), [&item](const Ref<MenuItem>& i) { return i.get() == &item; });
    return it == m_items.end() ? static_cast<std::size_t>(NotFound) : static_cast<std::size_t>(it - m_items.begin());
}

void Menu::addItem(const Ref<MenuItem>& item)
{
    insertItem(item, m_items.size());
}

void Menu::insertItem(const Ref<MenuItem>& item, std::size_t index)
{
    if (!item)
        return;
    // An item has one link to its menu, so being in two lists would leave one of them with an item
    // that reports its changes elsewhere.
    if (item->menu()) {
        assertionFailureInMethod("insertItem:atIndex:", this, "Platform/UI/Menu", __LINE__,
            "the item \"" + item->title() + "\" is already in a menu");
        return;
    }
    // With three items, index 10 becomes 3 and the item goes last; the notice carries the
    // corrected index.
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    item->m_menu = selfAs<Menu>();
    // A submenu set while the item stood alone has no supermenu yet. Both links are made before
    // the notice, so observers see the finished structure.
    if (item->m_submenu)
        item->m_submenu->m_supermenu = selfAs<Menu>();
    NotificationCenter::defaultCenter()->post(MenuDidAddItemNotification, self(),
        { { std::string(MenuItemIndexKey), Value(static_cast<std::int64_t>(index)) } });
}

void Menu::removeItemAtIndex(std::size_t index)
{
    if (index >= m_items.size())
        return;
    // The list may hold the last reference, so this copy keeps the item alive while its links are
    // cleared after the erase. The index in the notice is where the item was; the item after it,
    // if there is one, has moved there by then.
    Ref<MenuItem> item = m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    item->m_menu.reset();
    if (item->m_submenu)
        item->m_submenu->m_supermenu.reset();
    NotificationCenter::defaultCenter()->post(MenuDidRemoveItemNotification, self(),
        { { std::string(MenuItemIndexKey), Value(static_cast<std::int64_t>(index)) } });
}

void Menu::removeItem(const MenuItem& item)
{
    const std::size_t index = indexOfItem(item);
    if (index != static_cast<std::size_t>(NotFound))
        removeItemAtIndex(index);
}

void Menu::removeAllItems()
{
    // Removing from the end keeps the remaining indexes valid, and each removal posts its own
    // notice: 2, 1, 0 for three items.
    while (!m_items.empty())
        removeItemAtIndex(m_items.size() - 1);
}

void Menu::itemChanged(const MenuItem& item)
{
    NotificationCenter::defaultCenter()->post(MenuDidChangeItemNotification, self(),
        { { std::string(MenuItemIndexKey), Value(static_cast<std::int64_t>(indexOfItem(item))) } });
}

// Works out whether an item is enabled and stores the result, which `setEnabled` announces if it
// changed. With autoenabling off, or for a separator, the stored state stands.
bool Menu::validate(MenuItem& item)
{
    if (!m_autoenables || item.isSeparatorItem())
        return item.isEnabled();
    bool enabled = false;
    if (item.action()) {
        Ref<Object> target = Application::shared()->targetForAction(item.action(), item.target(), item.self());
        // The target's own answer wins. A target that offers no validation enables the item merely
        // by existing, and no target at all disables it.
        enabled = validateUserInterfaceItemOfTarget(target, item.self()).value_or(target != nullptr);
    } else {
        // Without an action the item is useful only as the way into a submenu.
        enabled = item.hasSubmenu();
    }
    item.setEnabled(enabled);
    return enabled;
}

// Runs in a fixed order: the general update call and its notice, then the item count, then filling
// the items. Filling comes last so that the delegate gets items already matched to its count.
void Menu::sendNeedsUpdate()
{
    Ref<Menu> keep = selfAs<Menu>();
    Ref<Object> keepDelegate = delegate();
    tellDelegate(&MenuDelegate::menuNeedsUpdate, MenuNeedsUpdateNotification);
    MenuDelegate* d = delegateInterface();
    const std::optional<std::int64_t> count = d ? d->numberOfItemsInMenu(*this) : std::nullopt;
    // A negative count is treated as no answer, but 0 is a real one and empties the menu.
    if (!count || *count < 0)
        return;
    const auto wanted = static_cast<std::size_t>(*count);
    // With five items and a count of 3, the items at 4 and 3 go; with one item, two blank ones are
    // added. Items that remain keep their identity.
    while (m_items.size() > wanted)
        removeItemAtIndex(m_items.size() - 1);
    while (m_items.size() < wanted)
        addItem(MenuItem::create());
    // The size is tested again on each round because the delegate may remove items while filling
    // one, and the local reference keeps the current item alive through its call.
    for (std::size_t i = 0; i < wanted && i < m_items.size(); ++i) {
        Ref<MenuItem> item = m_items[i];
        if (!d->menuUpdateItem(*this, *item, static_cast<std::int64_t>(i), false))
            break;
    }
}

// Calls the delegate first and posts the notice second. Both the menu and the delegate are held
// throughout, as either may lose its last other reference in the code that runs.
void Menu::tellDelegate(void (MenuDelegate::*call)(Menu&), std::string_view notice)
{
    Ref<Menu> keep = selfAs<Menu>();
    Ref<Object> keepDelegate = delegate();
    if (MenuDelegate* d = delegateInterface())
        (d->*call)(*this);
    NotificationCenter::defaultCenter()->post(notice, self());
}

void Menu::sendWillOpen()
{
    tellDelegate(&MenuDelegate::menuWillOpen, MenuWillOpenNotification);
}

void Menu::sendDidClose()
{
    tellDelegate(&MenuDelegate::menuDidClose, MenuDidCloseNotification);
}

void Menu::update()
{
    Ref<Menu> keep = selfAs<Menu>();
    sendNeedsUpdate();
    // Validation runs code of targets and observers that may add or remove items, so the loop goes
    // over a copy. It follows the delegate's update so that new items are validated too.
    for (const Ref<MenuItem>& item : std::vector<Ref<MenuItem>>(m_items))
        validate(*item);
}

// Asks the delegate first, then searches the items in order, going down into submenus. True means
// the event was used and the caller should look no further.
bool Menu::performKeyEquivalent(const Ref<Event>& event)
{
    if (!event || event->type() != EventType::KeyDown)
        return false;
    Ref<Menu> keep = selfAs<Menu>();
    if (MenuDelegate* d = delegateInterface()) {
        Ref<Object> keepDelegate = delegate();
        Ref<Object> target;
        Selector action;
        if (const std::optional<bool> has = d->menuHasKeyEquivalent(*this, *event, &target, &action)) {
            // A false answer ends the search of this menu and its submenus. A true one counts as
            // handled even when the delegate names no action.
            if (!*has)
                return false;
            // No item is known on this path, so the menu itself is the sender.
            if (action)
                Application::shared()->sendAction(action, target, self());
            return true;
        }
    }
    sendNeedsUpdate();
    // The copy is taken after the delegate's update, to include its new items, and stays steady
    // while validation and submenu searches run other code.
    const std::vector<Ref<MenuItem>> items = m_items;
    for (const Ref<MenuItem>& item : items) {
        if (item->isHidden() || item->isSeparatorItem())
            continue;
        // An item with a submenu stands for its contents: the submenu is searched, and the item's
        // own key equivalent is not tried.
        if (item->hasSubmenu()) {
            if (item->submenu()->performKeyEquivalent(event))
                return true;
            continue;
        }
        // Matching comes first, so items that do not match are not validated. A match that turns
        // out disabled is passed over, and a later item with the same key can still be performed.
        if (!item->matchesKeyEquivalent(*event) || !validate(*item))
            continue;
        // Validation may have moved or removed the item, so its index is looked up afresh. If it
        // has gone, nothing is sent but the event still counts as used.
        const std::size_t index = indexOfItem(*item);
        if (index != static_cast<std::size_t>(NotFound))
            performActionForItemAtIndex(index);
        return true;
    }
    return false;
}

void Menu::performActionForItemAtIndex(std::size_t index)
{
    // An index out of range or an item without an action does nothing, and no flash is counted.
    // The enabled state is not tested here; `performKeyEquivalent` validates before it calls.
    Ref<MenuItem> item = itemAtIndex(index);
    if (!item || !item->action())
        return;
    Ref<Menu> keep = selfAs<Menu>();
    ++m_titleFlashes;
    Dictionary userInfo;
    userInfo.emplace(std::string(MenuItemKey), Value(item));
    // Posted before the action is sent, so observers still see the state the action is about to
    // change.
    NotificationCenter::defaultCenter()->post(MenuWillSendActionNotification, self(), userInfo);
    Application::shared()->sendAction(item->action(), item->target(), item);
}

} // namespace plat

namespace plat {

bool Menu::popUpMenuPositioningItem(const Ref<MenuItem>& item, Point location, const Ref<View>& view)
{
    Point screenPoint = location;
    if (view) {
        // A view outside a window has no place on the screen, so the menu does not open and the
        // answer is false.
        Ref<Window> window = view->window();
        if (!window)
            return false;
        screenPoint = window->convertPointToScreen(view->convertPointToView(location, nullptr));
    }
    // An item of another menu cannot position this one and counts as none given.
    Ref<MenuItem> positioning = item && item->menu().get() == this ? item : nullptr;
    return MenuTracker::track(selfAs<Menu>(), screenPoint, positioning);
}

void Menu::popUpContextMenu(const Ref<Menu>& menu, const Ref<Event>& event, const Ref<View>& view)
{
    if (!menu || !event)
        return;
    // The location is converted through the window the event names. If that window is not found,
    // the view's window serves, provided the event has a window number; otherwise the point is
    // taken as a screen point already.
    Point screenPoint = event->locationInWindow();
    if (Ref<Window> window = Window::windowWithNumber(event->windowNumber()))
        screenPoint = window->convertPointToScreen(screenPoint);
    else if (Ref<Window> viewWindow = view ? view->window() : nullptr; viewWindow && event->windowNumber() != 0)
        screenPoint = viewWindow->convertPointToScreen(screenPoint);
    MenuTracker::track(menu, screenPoint, nullptr);
}

void Menu::cancelTracking()
{
    // Leaving here keeps a cancel request from being recorded when no tracking is under way.
    if (!m_tracking)
        return;
    // The flag must be set before the event is posted: the event wakes the tracking loop, which
    // then finds the request.
    m_cancelRequested = true;
    Application::shared()->postEvent(Event::otherEvent(
        EventType::PlatformDefined, {}, 0, Clock::current().monotonic(), 0, MenuTracker::WakeSubtype, 0, 0));
}

} // namespace plat

// Archives -----------------------------------------------------------------------------------------

namespace plat {

namespace {

    // Raises an invalid-archive exception for coders without keys. `what` begins the message, so
    // it is a plural such as "menus".
    void requireKeyedCoding(const Coder& coder, const char* what)
    {
        if (!coder.allowsKeyedCoding())
            Exception::raise(
                std::string(ExceptionName::InvalidArchive), std::string(what) + " are archived with keys only");
    }

    // A missing value or one that is not text gives an empty string.
    std::string decodedString(Coder& coder, std::string_view key)
    {
        const Value value = coder.decodeObjectForKey(key);
        const std::string* text = value.stringIf();
        return text ? *text : std::string();
    }

    // A missing value, or one of another kind, keeps the default.
    bool decodedBool(Coder& coder, std::string_view key, bool fallback)
    {
        const Value value = coder.decodeObjectForKey(key);
        return value.isBool() ? value.boolValue() : fallback;
    }

} // namespace

void MenuItem::encodeWithCoder(Coder& coder) const
{
    requireKeyedCoding(coder, "menu items");
    coder.encodeObject(Value(m_title), "Title");
    // The key is left out when there is no action; `decodeFrom` reads the missing text as empty
    // and restores a null selector.
    if (m_action)
        coder.encodeObject(Value(m_action.name()), "Action");
    coder.encodeObject(Value(m_keyEquivalent), "KeyEquivalent");
    coder.encodeInt64(static_cast<std::int64_t>(m_modifierMask), "KeyEquivalentModifierMask");
    coder.encodeInt64(m_tag, "Tag");
    coder.encodeInt64(m_state, "State");
    coder.encodeBool(m_enabled, "Enabled");
    coder.encodeBool(m_hidden, "Hidden");
    coder.encodeBool(m_separator, "Separator");
    coder.encodeObject(Value(m_identifier), "Identifier");
    if (m_submenu)
        coder.encodeObject(Value(Ref<Object>(m_submenu)), "Submenu");
}

// Fields are written directly, without change notices or the setters' checks, so limits such as
// that on the state are applied again here.
void MenuItem::decodeFrom(Coder& coder)
{
    requireKeyedCoding(coder, "menu items");
    m_title = decodedString(coder, "Title");
    const std::string action = decodedString(coder, "Action");
    m_action = action.empty() ? Selector() : Selector(action);
    m_keyEquivalent = decodedString(coder, "KeyEquivalent");
    // An archive without this key keeps the Command default instead of ending up with no
    // modifiers.
    if (coder.containsValueForKey("KeyEquivalentModifierMask"))
        m_modifierMask = static_cast<ModifierFlags>(coder.decodeInt64ForKey("KeyEquivalentModifierMask"))
            & ModifierFlag::DeviceIndependentMask;
    m_tag = coder.decodeInt64ForKey("Tag");
    m_state
        = std::clamp<std::int64_t>(coder.decodeInt64ForKey("State"), ControlStateValue::Mixed, ControlStateValue::On);
    m_enabled = decodedBool(coder, "Enabled", true);
    m_hidden = decodedBool(coder, "Hidden", false);
    m_separator = decodedBool(coder, "Separator", false);
    m_identifier = decodedString(coder, "Identifier");
    // A submenu another item of the archive already holds stays with that item.
    if (Ref<Menu> submenu = coder.decodeObjectOfClass<Menu>("Submenu"); submenu && !submenu->supermenu())
        setSubmenu(std::move(submenu));
}

Ref<MenuItem> MenuItem::createWithCoder(Coder& coder)
{
    Ref<MenuItem> item = create();
    item->decodeFrom(coder);
    return item;
}

void Menu::encodeWithCoder(Coder& coder) const
{
    requireKeyedCoding(coder, "menus");
    coder.encodeObject(Value(m_title), "Title");
    // Submenus are written by the items that own them. Links to the owning menu are not stored,
    // because `insertItem` makes them again on decoding.
    Array items;
    for (const Ref<MenuItem>& item : m_items)
        items.emplace_back(item);
    coder.encodeObject(Value(std::move(items)), "Items");
    coder.encodeBool(m_autoenables, "AutoenablesItems");
}

void Menu::decodeFrom(Coder& coder)
{
    requireKeyedCoding(coder, "menus");
    m_title = decodedString(coder, "Title");
    m_autoenables = decodedBool(coder, "AutoenablesItems", true);
    const Value items = coder.decodeObjectOfClass(MenuItem::staticClass(), "Items");
    // Without an item array the menu is left with its title and flag and no items.
    if (!items.isArray())
        return;
    // Going through `addItem` links each item, and any submenu it brought, to this menu.
    for (const Value& element : items.arrayValue()) {
        Ref<MenuItem> item = element.objectAs<MenuItem>();
        // An archive may name one item twice; an item lives in one menu.
        if (item && !item->menu())
            addItem(item);
    }
}

Ref<Menu> Menu::createWithCoder(Coder& coder)
{
    Ref<Menu> menu = create();
    menu->decodeFrom(coder);
    return menu;
}

} // namespace plat
