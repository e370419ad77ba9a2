// Menu integration: the registry as the menus' delegate, the scan that links items to commands,
// key equivalents from the active set, and the command-set submenu.
#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCCommandLanguages.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Commands/HCMenuDelegateDispatcher.h"
#include "Framework/Commands/Internal/HCDictionaryObject.h"
#include "Framework/Core/HCBundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Locale.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Application.h"

namespace {

namespace Flag = plat::ModifierFlag;

std::string commandsText(std::string_view key)
{
    return _HalcyonString("Commands", key);
}

plat::Ref<plat::MenuItem> makeItem(
    const std::string& title, std::string_view action, const plat::Ref<plat::Object>& target)
{
    plat::Ref<plat::MenuItem> item = plat::MenuItem::create(title, plat::Selector(action), "");
    item->setTarget(target);
    return item;
}

} // namespace

// Delegates -------------------------------------------------------------------------------------------

void HCCommandsController::setMenuDelegates()
{
    plat::Ref<plat::Menu> mainMenu = plat::Application::shared()->mainMenu();
    plat::Ref<plat::MenuItem> first = mainMenu ? mainMenu->itemAtIndex(0) : nullptr;
    if (!first)
        return;
    if (first->submenu())
        first->submenu()->setDelegate(self());
    // The application menu's own submenus are not visited: the walk starts after its item. A
    // submenu shared by two items is entered once, so the walk always ends.
    m_walkedMenus.clear();
    // The loop has no body because the work is done in checkSubmenu, which nextMenuItem calls on
    // the way. For a bar of A, B (holding B1 and B2) and C, it steps through A, B1, B2, B and C,
    // then gets null and stops.
    for (plat::Ref<plat::MenuItem> item = first; item; item = nextMenuItem(item)) { }
    // The set holds raw pointers, which mustn't outlive the walk: a later menu could reuse the
    // address of a destroyed one and be taken for visited.
    m_walkedMenus.clear();
}

// Gives the next item of a depth-first walk in which a submenu's items come before the item that
// holds it. Going on from that holder moves to its sibling, so the submenu isn't entered a second
// time.
plat::Ref<plat::MenuItem> HCCommandsController::nextMenuItem(const plat::Ref<plat::MenuItem>& item)
{
    plat::Ref<plat::Menu> menu = item ? item->menu() : nullptr;
    if (!menu)
        return nullptr;
    const std::size_t index = menu->indexOfItem(*item);
    if (index + 1 < menu->numberOfItems())
        return checkSubmenu(menu->itemAtIndex(index + 1));
    // The last item of a menu: back up to the item that holds the menu (none at the top).
    plat::Ref<plat::Menu> supermenu = menu->supermenu();
    if (!supermenu)
        return nullptr;
    for (const plat::Ref<plat::MenuItem>& parent : supermenu->items()) {
        if (parent->submenu() == menu)
            return parent;
    }
    return nullptr;
}

// Takes over the delegate of the item's submenu, then follows first items downwards until one has
// no submenu left to enter, and returns that item. An untitled, empty or already walked submenu is
// left as it is and its holder is returned, so the walk goes on beside it.
plat::Ref<plat::MenuItem> HCCommandsController::checkSubmenu(const plat::Ref<plat::MenuItem>& item)
{
    const plat::Ref<plat::Menu>& submenu = item ? item->submenu() : nullptr;
    if (!submenu || submenu->title().empty() || submenu->numberOfItems() == 0 || m_walkedMenus.contains(submenu.get()))
        return item;
    m_walkedMenus.insert(submenu.get());
    plat::Ref<plat::Object> delegate = submenu->delegate();
    const bool isWindowsMenu = submenu == plat::Application::shared()->windowsMenu();
    // A delegate set elsewhere isn't lost: the dispatcher is given it first and only then becomes
    // the menu's delegate. The windows menu is the exception and gets the controller directly.
    if (delegate && delegate.get() != this && delegate != m_dispatcher && !isWindowsMenu) {
        m_dispatcher->setDelegateForMenu(delegate, submenu);
        submenu->setDelegate(m_dispatcher);
    } else {
        submenu->setDelegate(self());
    }
    return checkSubmenu(submenu->itemAtIndex(0));
}

// Does the same hand-over for a single menu, without visiting its submenus. A menu already served
// by the controller or the dispatcher stays untouched, so a second call changes nothing.
void HCCommandsController::setMenuDelegateForCommandEditor(const plat::Ref<plat::Menu>& menu)
{
    if (!menu)
        return;
    plat::Ref<plat::Object> delegate = menu->delegate();
    if (!delegate) {
        menu->setDelegate(self());
    } else if (delegate.get() != this && delegate != m_dispatcher) {
        m_dispatcher->setDelegateForMenu(delegate, menu);
        menu->setDelegate(m_dispatcher);
    }
}

bool HCCommandsController::implementsMenuDelegateCall(plat::MenuDelegateCall call) const
{
    return call == plat::MenuDelegateCall::NeedsUpdate;
}

bool HCCommandsController::respondsToSelector(plat::Selector selector) const
{
    // An answer from the menu delegate check is final, false included; the base class is asked
    // only when there is none.
    if (std::optional<bool> answer = respondsToMenuDelegateSelector(selector))
        return *answer;
    return Super::respondsToSelector(selector);
}

// Scanning ----------------------------------------------------------------------------------------------

void HCCommandsController::_scanMainMenus()
{
    if (m_menuItems)
        m_menuItems->clear();
    else
        m_menuItems.emplace();
    // Installed before the menus are scanned, so the command submenu's own items are covered in
    // the same pass.
    _installCommandMenuItems();
    plat::Ref<plat::Menu> mainMenu = plat::Application::shared()->mainMenu();
    if (!mainMenu)
        return;
    const std::string format = commandsText("Menu Group");
    const std::vector<plat::Ref<plat::MenuItem>> items = mainMenu->items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const plat::Ref<plat::Menu>& submenu = items[i]->submenu();
        if (!submenu)
            continue;
        std::string title = submenu->title();
        // The first item holds the application menu, and the executable's name, when known,
        // replaces its title in the group identifier. Nested menus get no group of their own:
        // their commands join the group of the top-level menu.
        if (i == 0) {
            const std::string executable = executableName();
            if (!executable.empty())
                title = executable;
        }
        _scanMenu(submenu, plat::format(format, title));
    }
}

// Groups are searched by identifier and created on first use, so two top-level menus with the same
// title share one group.
plat::Ref<HCCommandGroup> HCCommandsController::menuGroupWithIdentifier(const std::string& identifier)
{
    if (!m_menuGroups)
        m_menuGroups.emplace().reserve(10);
    for (const plat::Ref<HCCommandGroup>& group : *m_menuGroups) {
        if (group->identifier() == identifier)
            return group;
    }
    plat::Ref<HCCommandGroup> group = HCCommandGroup::create(identifier);
    m_menuGroups->push_back(group);
    return group;
}

// Scans one menu with a fresh visited set. The link table must exist before scanMenu runs, because
// that method writes through m_menuItems without a check.
void HCCommandsController::_scanMenu(
    const plat::Ref<plat::Menu>& menu, const std::optional<std::string>& groupIdentifier)
{
    if (!m_menuGroups)
        m_menuGroups.emplace().reserve(10);
    if (!m_menuItems)
        m_menuItems.emplace();
    std::unordered_set<const plat::Menu*> scanned;
    scanMenu(menu, groupIdentifier, scanned);
}

void HCCommandsController::scanMenu(const plat::Ref<plat::Menu>& menu,
    const std::optional<std::string>& groupIdentifier, std::unordered_set<const plat::Menu*>& scanned)
{
    // A menu reached twice (shared, or an item holding its own menu) is scanned once.
    if (!menu || !scanned.insert(menu.get()).second)
        return;
    // The loop runs over a copy of the item list, so a change to the menu meanwhile can't
    // invalidate it.
    for (const plat::Ref<plat::MenuItem>& item : std::vector<plat::Ref<plat::MenuItem>>(menu->items())) {
        if (groupIdentifier) {
            if (plat::Ref<HCCommand> command = _commandForMenuItem(item)) {
                menuGroupWithIdentifier(*groupIdentifier)->addCommand(command);
                // A command several items show is linked to the last one scanned.
                (*m_menuItems)[command.get()] = MenuLink { command, item };
            }
        }
        if (item->submenu())
            scanMenu(item->submenu(), groupIdentifier, scanned);
    }
}

// Tries the represented object first, then the item's identifier, then its action together with
// its tag. An identifier that names no command still falls through to the action.
plat::Ref<HCCommand> HCCommandsController::_commandForMenuItem(const plat::Ref<plat::MenuItem>& item) const
{
    if (!item)
        return nullptr;
    if (plat::Ref<HCCommand> command = _commandWithRepresentedObject(item->representedObject()))
        return command;
    if (!item->identifier().empty()) {
        if (plat::Ref<HCCommand> command = commandWithIdentifier(item->identifier()))
            return command;
    }
    return commandWithAction(item->action(), item->tag());
}

void HCCommandsController::_installCommandMenuItems()
{
    // A nonzero count means the submenu is already in place, so repeated scans don't add another.
    // While there is no application menu the count stays 0 and the next scan tries again.
    if (NUM_STATIC_COMMAND_ITEMS != 0)
        return;
    plat::Ref<plat::Menu> mainMenu = plat::Application::shared()->mainMenu();
    plat::Ref<plat::MenuItem> applicationItem = mainMenu ? mainMenu->itemAtIndex(0) : nullptr;
    plat::Ref<plat::Menu> applicationMenu = applicationItem ? applicationItem->submenu() : nullptr;
    if (!applicationMenu)
        return;
    const bool wasEnabled = applicationItem->isEnabled();
    applicationItem->setEnabled(true);
    const std::string title = commandsText("CommandSubmenu");
    plat::Ref<plat::MenuItem> item = plat::MenuItem::create(title, plat::Selector(), "");
    plat::Ref<plat::Menu> submenu = plat::Menu::create(title);
    // The controller has to be the delegate, since its menuNeedsUpdate fills in the command sets
    // below the fixed items.
    submenu->setDelegate(self());
    item->setSubmenu(submenu);
    // Third place of the application menu, after the about and preferences items; a shorter
    // menu takes it at the end.
    applicationMenu->insertItem(item, 3);
    submenu->addItem(makeItem(commandsText("Customize"), "orderFrontCommandCustomizationPanel:", self()));
    submenu->addItem(makeItem(commandsText("Import"), "importCommandSet:", self()));
    submenu->addItem(makeItem(commandsText("Export"), "exportCurrentCommandSet:", self()));
    submenu->addItem(plat::MenuItem::separatorItem());
    applicationItem->setEnabled(wasEnabled);
    // Counts what was just added, three actions and a separator, which makes 4.
    // rebuildCommandSetSubmenu keeps that many leading items, so a new fixed item must be added
    // before this count is taken.
    NUM_STATIC_COMMAND_ITEMS = submenu->numberOfItems();
}

// Updating ------------------------------------------------------------------------------------------------

void HCCommandsController::menuNeedsUpdate(plat::Menu& menu)
{
    plat::Ref<plat::Menu> keep = menu.selfAs<plat::Menu>();
    for (const plat::Ref<plat::MenuItem>& item : std::vector<plat::Ref<plat::MenuItem>>(menu.items()))
        _updateMenuItem(item);
    // The submenu is recognised by its title, so this key must be the one _installCommandMenuItems
    // created it with. The list of sets is rebuilt on each update, so it follows added sets and a
    // change of the active one.
    if (menu.title() == commandsText("CommandSubmenu"))
        rebuildCommandSetSubmenu(menu);
}

void HCCommandsController::rebuildCommandSetSubmenu(plat::Menu& menu)
{
    // Removes from the end until only the fixed items are left: with 4 of them and 9 items in the
    // menu, five go.
    while (menu.numberOfItems() > NUM_STATIC_COMMAND_ITEMS)
        menu.removeItemAtIndex(menu.numberOfItems() - 1);
    plat::Ref<HCCommandSet> active = _activeCommandSet();
    auto state = [](bool on) { return on ? plat::ControlStateValue::On : plat::ControlStateValue::Off; };

    const std::vector<plat::Ref<HCCommandSet>> hostSets = _appCommandSets();
    if (!hostSets.empty()) {
        menu.addItem(plat::MenuItem::create(commandsText("AppCommandSetsMenuLabel")));
        for (const plat::Ref<HCCommandSet>& set : hostSets) {
            plat::Ref<plat::MenuItem> item = makeItem(set->displayName(), "_changeCommandSets:", self());
            item->setRepresentedObject(set);
            // Host sets are matched with the active set by name, while the user sets further down
            // are matched by identity.
            const bool isActive = active && set->name() == active->name();
            item->setState(state(isActive));
            plat::Ref<HCLocalizedCommandSet> localized = plat::objectCast<HCLocalizedCommandSet>(set);
            const std::vector<std::string> localizations
                = localized ? localized->localizations() : std::vector<std::string>();
            // A single localization leaves nothing to choose, so the language submenu needs at
            // least two. The size check also guarantees that localized isn't null, as a set of
            // another type gives an empty list.
            if (localizations.size() >= 2) {
                plat::Ref<plat::Menu> submenu = plat::Menu::create(set->displayName());
                for (const std::string& localization : localizations) {
                    // The short code serves the display name only. The request keeps the
                    // localization as the set lists it, which is also what the check mark is
                    // compared with.
                    const std::string code = _abbreviationForLanguage(localization).value_or(localization);
                    plat::Ref<plat::MenuItem> choice
                        = makeItem(plat::Locale::displayNameForLocalization(code), "_changeCommandSets:", self());
                    plat::Dictionary request;
                    request.emplace(HCCommandSetChoiceSetKey, plat::Ref<plat::Object>(set));
                    request.emplace(HCCommandSetChoiceLocalizationKey, localization);
                    choice->setRepresentedObject(HCDictionaryObject::create(std::move(request)));
                    choice->setState(state(isActive && localized->currentLocalization() == localization));
                    submenu->addItem(choice);
                }
                item->setSubmenu(submenu);
            }
            menu.addItem(item);
        }
    }
    const std::vector<plat::Ref<HCCommandSet>> userSets = _userCommandSets();
    if (!userSets.empty()) {
        menu.addItem(plat::MenuItem::separatorItem());
        menu.addItem(plat::MenuItem::create(commandsText("UserCommandSetsMenuLabel")));
        for (const plat::Ref<HCCommandSet>& set : userSets) {
            plat::Ref<plat::MenuItem> item = makeItem(set->name(), "_changeCommandSets:", self());
            item->setRepresentedObject(set);
            item->setState(state(set == active));
            menu.addItem(item);
        }
    }
}

// Writes the active set's key for the item's command into the item. An item without a command
// keeps its own key equivalent; with no active set, a command's item loses its key, as key and
// mask are then empty.
void HCCommandsController::_updateMenuItem(const plat::Ref<plat::MenuItem>& item)
{
    if (!item || item == plat::Application::shared()->alternateQuitMenuItem())
        return;
    plat::Ref<HCCommand> command = _commandForMenuItem(item);
    if (!command)
        return;
    plat::Ref<HCCommandSet> active = _activeCommandSet();
    plat::ModifierFlags mask = active ? active->modifierMaskForCommand(command) : 0;
    std::string key = active ? active->keyEquivalentForCommand(command) : std::string();
    if (mask & Flag::Function) {
        // Function keys show their own character; the function bit is no menu modifier.
        mask &= ~Flag::Function;
        item->setKeyEquivalent("");
        item->setKeyEquivalentModifierMask(0);
    } else {
        key = plat::lowercaseString(key);
    }
    item->setKeyEquivalent(key);
    item->setKeyEquivalentModifierMask(mask);
}

// An object that isn't a validated item yields an empty selector, matches neither case below and
// is allowed.
bool HCCommandsController::validateUserInterfaceItem(const plat::Ref<plat::Object>& item)
{
    const auto* validated = dynamic_cast<const plat::ValidatedUserInterfaceItem*>(item.get());
    const plat::Selector action = validated ? validated->action() : plat::Selector();
    if (action == plat::Selector("exportCurrentCommandSet:")) {
        plat::Ref<HCCommandSet> active = _activeCommandSet();
        return active && active->isEditable();
    }
    // The set list and the language submenus share this action, so both stay disabled while the
    // changeSetsAlert flag is set.
    if (action == plat::Selector("_changeCommandSets:"))
        return !m_flags.changeSetsAlert;
    return true;
}
