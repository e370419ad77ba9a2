#pragma once

#include "Framework/Commands/Internal/HCCommandSetRegistry.h"
#include "Framework/Core/HCServices.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/UI/Menu.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {
class Alert;
class OpenPanel;
class SavePanel;
class Window;
} // namespace plat
class HCCommand;
class HCCommandGroup;
class HCCommandSet;
class HCLocalizedCommandSet;
class HCMenuDelegateDispatcher;
class HCCommandsController;

/// The shared controller; null until made, and in hosts without commands.
extern plat::Ref<HCCommandsController> gCommandsController;

// Host information-dictionary keys, group properties, the user domain and the defaults key.
/// File extension of command-set files; "commandset" when the host names none.
inline constexpr std::string_view CommandSetExtensionKey = "HCCommandSetExtension";
/// Name of the host's default set.
inline constexpr std::string_view DefaultCommandSetKey = "HCDefaultCommandSet";
/// Domain of the user's sets in the set table.
inline constexpr std::string_view UserCommandSetsKey = "User Command Sets";
/// User-defaults key: the full path of the active set's file.
inline constexpr std::string_view ActiveCommandSetKey = "Active Command Set";
/// Group property: the identifiers of the group's commands.
inline constexpr std::string_view CommandsKey = "commands";
/// Group property: its palette index, 0-7.
inline constexpr std::string_view ColorIndexKey = "color index";
/// Group property: NO hides the group from the lists; absent means YES.
inline constexpr std::string_view VisibleKey = "visible";

/// Posted with the newly active set as object, or with none when views that show the active set
/// should show it again (a cancelled switch or import, an export).
inline constexpr std::string_view HCActiveCommandSetDidChangeNotification = "HCActiveCommandSetDidChangeNotification";
/// Posted with the user set that was added or removed.
inline constexpr std::string_view HCCommandSetWasAddedNotification = "HCCommandSetWasAddedNotification";
inline constexpr std::string_view HCCommandSetWasRemovedNotification = "HCCommandSetWasRemovedNotification";

/// The process-wide registry of the host's commands, which exists only when the host ships a
/// command list ("NSQorCommands.plist"). Made, it reads the host's groups and commands, finds the
/// host's command sets and the user's (under Application Support, "<executable>/Command Sets"),
/// chooses and loads the active set and becomes the delegate of the main-menu submenus. It
/// answers lookups, registers commands and groups at run time, adds and removes user sets,
/// dispatches key events to commands, keeps menu key equivalents in step with the active set and
/// runs the command-set submenu (switch, import, export). Lives for the whole process in
/// `gCommandsController`; main thread only.
class HCCommandsController : public plat::Object,
                             public plat::MenuDelegate,
                             public plat::UserInterfaceValidations,
                             public HCCommandsControllerInterface,
                             public HCCommandSetRegistry {
    PLAT_OBJECT(HCCommandsController, plat::Object)
public:
    // Class-wide.

    /// Whether the host's main bundle holds "NSQorCommands.plist"; decided once for the process.
    static bool _canUseCommands();
    /// The shared controller, made of `T` on the first call when commands can be used (so a host
    /// subclass asked first becomes the shared controller); null while commands cannot be used.
    template <class T = HCCommandsController> static plat::Ref<HCCommandsController> sharedController()
    {
        static_assert(std::is_base_of_v<HCCommandsController, T>);
        if (!gCommandsController && _canUseCommands()) {
            plat::Ref<HCCommandsController> controller = plat::makeObject<T>();
            // Kept before it is set up, so what set-up calls back finds it instead of making another.
            gCommandsController = controller;
            controller->init();
        }
        return gCommandsController;
    }
    /// The class host commands are made of; a subclass may answer a subclass of `HCCommand`.
    virtual const plat::Class& commandClass() const;

    // Commands and groups.

    /// Enters the command under its identifier (a taken identifier is logged and the first
    /// stays), joins the groups it names, maps its represented object and files it by action and tag.
    void registerCommand(const plat::Ref<HCCommand>& command);
    /// Removes the command and its entries; invisible groups keep it.
    void unregisterCommand(const plat::Ref<HCCommand>& command);
    /// Every registered command, by identifier.
    std::vector<plat::Ref<HCCommand>> commands() const;
    plat::Ref<HCCommand> commandWithIdentifier(std::string_view identifier) const override;
    /// The command registered last with that key-down action and tag.
    plat::Ref<HCCommand> commandWithAction(plat::Selector action, std::int64_t tag) const;
    plat::Ref<HCCommand> _commandWithRepresentedObject(const plat::Ref<plat::Object>& object) const;
    /// Maps an object to the command; with no command, forgets the object. Nothing for no object.
    void _cacheCommand(const plat::Ref<HCCommand>& command, const plat::Ref<plat::Object>& representedObject);
    /// Adds a group from its properties ("commands", "color index", "visible"); a taken identifier
    /// is logged and the group discarded.
    void registerGroupWithIdentifier(const std::string& identifier, const plat::Dictionary& properties);
    void addCommandWithIdentifier(std::string_view identifier, std::string_view groupIdentifier);
    /// App groups first, then menu groups, then invisible groups.
    plat::Ref<HCCommandGroup> _groupWithIdentifier(std::string_view identifier) const;
    /// The app groups' identifiers, then the menu groups'; invisible groups are not listed.
    std::vector<std::string> groupIdentifiers() const;
    const std::vector<plat::Ref<HCCommandGroup>>& _appGroups() const { return m_appGroups; }
    const std::vector<plat::Ref<HCCommandGroup>>& _menuGroups() const;
    std::vector<std::string> _appGroupIdentifiers() const;
    std::vector<std::string> _menuGroupIdentifiers() const;
    /// The identifiers of the group's commands; none for an unknown group.
    std::vector<std::string> commandsWithGroupIdentifier(std::string_view groupIdentifier) const;
    /// The group's text in the host's "NSQorCommandNames" table, or the identifier.
    std::string displayNameOfGroup(std::string_view groupIdentifier) const;
    /// Leaves the command's key events to the menus when set.
    void setWantAppKit_handleKeyEquivalent(bool want, const plat::Ref<HCCommand>& command);
    /// The display texts of the command's shortcuts in the active set.
    std::vector<std::string> keyEquivalentsForCommand(const plat::Ref<HCCommand>& command, bool textOnly) const;
    /// Puts the new command in the old one's place in every app and menu group and in the tables.
    void _replaceCommand(const plat::Ref<HCCommand>& old, const plat::Ref<HCCommand>& replacement);

    // Command sets.

    plat::Ref<HCCommandSet> _activeCommandSet() const override { return m_activeSet.lock(); }
    /// Makes the set active, loads it (so keys are dispatched before any menu is shown), stores its
    /// path under "Active Command Set" and posts the active-set notification; none clears all that.
    void _setActiveCommandSet(const plat::Ref<HCCommandSet>& set) override;
    /// The host's sets and the user's, each sorted by name without regard to case.
    std::vector<plat::Ref<HCCommandSet>> _appCommandSets() const;
    std::vector<plat::Ref<HCCommandSet>> _userCommandSets() const;
    /// The first set of exactly that name: host sets, then user sets, each sorted.
    plat::Ref<HCCommandSet> _commandSetWithName(std::string_view name) const;
    /// The host set with a file of that name in that localization, switched to it; none otherwise.
    plat::Ref<HCLocalizedCommandSet> _commandSetWithNameLocalization(
        std::string_view name, std::string_view localization) const;
    /// The host set of that name in the localization of the keyboard's language, else of the
    /// host's preferred localizations; none for no name.
    plat::Ref<HCLocalizedCommandSet> _localizedCommandSetForName(std::optional<std::string_view> name) const;
    /// The host's "HCCommandSetExtension" when it is a usable extension, else "commandset".
    const std::string& _commandSetExtension() const { return m_extension; }
    /// The desired name when no set has it (unless forced), else the "DuplicateCommandSetName"
    /// form of it, then that form numbered 2 to 99; none when all are taken.
    std::optional<std::string> _uniqueCommandSetNameWithDesiredName(
        std::string_view desiredName, bool withDefaultSet) const;
    /// Makes the set a user set: its path becomes the file of its name in the user folder and it
    /// replaces a user set of that name. A name that cannot be a file name (empty, ".", "..",
    /// with "/" or NUL, beginning with ".") or a host without a user folder refuses the set,
    /// logged, and answers NO.
    bool _addCommandSet(const plat::Ref<HCCommandSet>& set);
    /// Deletes the user set's file and forgets the set; the active set is chosen again when it
    /// was this one. A file that cannot be deleted is reported in an alert and the set kept.
    void _removeCommandSet(const plat::Ref<HCCommandSet>& set);
    /// Chooses the default set and makes it active (none when there are no sets).
    void _loadDefaultCommandSet();
    /// "<Application Support>/<CFBundleExecutable>/Command Sets"; none when the host's executable
    /// name cannot be a folder name or there is no Application Support folder.
    const std::optional<std::string>& _userCommandSetsFolder() const { return m_userFolder; }
    /// The user-folder file of a set name; none when the name cannot be a file name there.
    std::optional<std::string> _userPathForCommandSetName(std::string_view name) const;

    // Key-equivalent dispatch.

    /// `performKeyEquivalent` with no target: YES when a command took the event.
    bool _handleKeyEquivalent(const plat::Event& event) override;
    /// Runs the command bound to the key-down or key-up event; YES when the event was consumed.
    bool performKeyEquivalent(const plat::Event& event, const plat::Ref<plat::Object>& target);
    /// The active set's command for the event's character without modifiers and its mask.
    plat::Ref<HCCommand> commandForEvent(const plat::Event& event) const;
    /// The active set's command on a key; none without an active set.
    plat::Ref<HCCommand> commandWithCharacter(char16_t character, plat::ModifierFlags modifierMask) const;
    bool performCommand(const plat::Ref<HCCommand>& command);
    /// Sends the command's action (for the event it holds) to the target, or to the one
    /// `targetForCommand` finds, once the target validates it; YES when it was sent.
    bool performCommand(const plat::Ref<HCCommand>& command, const plat::Ref<plat::Object>& target);
    /// The application's target for the action with the command as sender, else the registry
    /// itself when it answers the action.
    plat::Ref<plat::Object> targetForCommand(const plat::Ref<HCCommand>& command) const;
    /// The menu item the last scan linked to the command.
    plat::Ref<plat::MenuItem> menuItemForCommand(const plat::Ref<HCCommand>& command) const;
    /// Flashes the title of the menu holding the command's item.
    void _flashMenuItemForCommand(const plat::Ref<HCCommand>& command);
    void _dummyNoOp(const plat::Ref<plat::Object>& sender);

    // Menus and the command-set submenu.

    /// Becomes the delegate of the main menu's submenus: directly for the application menu, the
    /// Windows menu and menus without a delegate, through the dispatcher for the others.
    void setMenuDelegates();
    plat::Ref<plat::MenuItem> checkSubmenu(const plat::Ref<plat::MenuItem>& item);
    plat::Ref<plat::MenuItem> nextMenuItem(const plat::Ref<plat::MenuItem>& item);
    /// The registry becomes the menu's delegate, in front of the delegate it has.
    void setMenuDelegateForCommandEditor(const plat::Ref<plat::Menu>& menu);
    /// Links menu items to commands, installs the command-set submenu once and makes a group of
    /// each top-level menu.
    void _scanMainMenus() override;
    void _scanMenu(const plat::Ref<plat::Menu>& menu, const std::optional<std::string>& groupIdentifier);
    void _scanMenu(const plat::Ref<plat::Menu>& menu) { _scanMenu(menu, std::nullopt); }
    /// By represented object, then interface identifier, then action and tag.
    plat::Ref<HCCommand> _commandForMenuItem(const plat::Ref<plat::MenuItem>& item) const;
    void _installCommandMenuItems();
    /// Gives every item its command's key equivalent; rebuilds the sets of the command-set submenu.
    void menuNeedsUpdate(plat::Menu& menu) override;
    void _updateMenuItem(const plat::Ref<plat::MenuItem>& item);
    /// Export only while the active set is a user set; switching not while its question is up.
    bool validateUserInterfaceItem(const plat::Ref<plat::Object>& item) override;
    /// Switches to the set the sender stands for (a set, or the represented object of a menu item or
    /// of a pop-up button's selected item), asking first when the active set has unsaved edits.
    void _changeCommandSets(const plat::Ref<plat::Object>& sender);
    /// Ends a switch: 1000 saves first (a failed save is reported and nothing switches), 1002
    /// drops the edits, 1001 stays.
    void saveAlertDidEnd(
        const plat::Ref<plat::Alert>& alert, std::int64_t returnCode, const plat::Ref<HCCommandSet>& requested);
    void importCommandSet(const plat::Ref<plat::Object>& sender);
    void importPanelDidEnd(const plat::Ref<plat::OpenPanel>& panel, std::int64_t returnCode);
    /// Imports one file as a user set; NO when it was renamed away, refused or could not be copied.
    bool _importCommandSetAtPath(const std::string& path);
    void exportCurrentCommandSet(const plat::Ref<plat::Object>& sender);
    void exportPanelDidEnd(
        const plat::Ref<plat::SavePanel>& panel, std::int64_t returnCode, const plat::Ref<HCCommandSet>& copy);
    /// Opens the command editor when its window is not on screen.
    void orderFrontCommandCustomizationPanel(const plat::Ref<plat::Object>& sender);

    const plat::Ref<HCMenuDelegateDispatcher>& menuDispatcher() const { return m_dispatcher; }
    /// Whether a switch's unsaved-changes question is on screen.
    bool _isAskingToSaveBeforeSwitching() const { return m_flags.changeSetsAlert; }

    bool implementsMenuDelegateCall(plat::MenuDelegateCall call) const override;
    bool respondsToSelector(plat::Selector selector) const override;
    std::string description() const override;

protected:
    HCCommandsController() = default;

    /// Whether host commands about captions are kept: the caption-support arbitrator's answer.
    virtual bool _captionSupportEnabled() const;

private:
    struct MenuLink {
        plat::Ref<HCCommand> command;
        plat::Weak<plat::MenuItem> item;
    };
    struct ObjectHash {
        std::size_t operator()(const plat::Ref<plat::Object>& object) const { return object->hash(); }
    };
    struct ObjectEqual {
        bool operator()(const plat::Ref<plat::Object>& a, const plat::Ref<plat::Object>& b) const
        {
            return a->isEqual(*b);
        }
    };
    using SetTable = std::map<std::string, plat::Ref<HCCommandSet>, std::less<>>;

    void init();
    void _loadGroups();
    void _loadCommands();
    void _loadCommandSets();
    void _loadCommandSetsAtPath(const std::string& folder, const std::string& domain);
    void _loadUserCommandSets();
    void _assignPendingCommands();
    static std::string actionKey(plat::Selector action, std::int64_t tag);
    std::vector<plat::Ref<HCCommandSet>> sortedSets(std::string_view domain) const;
    std::array<const std::vector<plat::Ref<HCCommandGroup>>*, 2> appAndMenuGroups() const;
    plat::Ref<HCCommandGroup> menuGroupWithIdentifier(const std::string& identifier);
    void scanMenu(const plat::Ref<plat::Menu>& menu, const std::optional<std::string>& groupIdentifier,
        std::unordered_set<const plat::Menu*>& scanned);
    std::string executableName() const;
    void rebuildCommandSetSubmenu(plat::Menu& menu);
    void switchTo(const plat::Ref<HCCommandSet>& set);
    void postActiveSetShownAgain();
    void importFiles(const std::vector<std::string>& paths);

    std::unordered_map<std::string, plat::Ref<HCCommand>> m_commands;
    std::vector<plat::Ref<HCCommandGroup>> m_appGroups;
    std::vector<plat::Ref<HCCommandGroup>> m_invisibleGroups;
    std::optional<std::vector<plat::Ref<HCCommandGroup>>> m_menuGroups;
    std::map<std::string, SetTable, std::less<>> m_commandSets;
    std::unordered_map<std::string, plat::Ref<HCCommand>> m_actionTable;
    std::unordered_map<plat::Ref<plat::Object>, plat::Ref<HCCommand>, ObjectHash, ObjectEqual> m_representedObjects;
    std::optional<std::unordered_map<const HCCommand*, MenuLink>> m_menuItems;
    plat::Ref<HCMenuDelegateDispatcher> m_dispatcher;
    std::optional<std::map<std::string, std::vector<std::string>>> m_pendingGroupCommands;
    plat::Weak<HCCommandSet> m_activeSet;
    std::string m_hostDomain;
    std::string m_extension;
    std::optional<std::string> m_userFolder;
    std::unordered_set<const plat::Menu*> m_walkedMenus;
    struct {
        bool changeSetsAlert : 1 {};
        bool areCommandsLoaded : 1 {};
    } m_flags;
};

/// The count of fixed items of the command-set submenu: 0 until it is installed, then 4.
extern std::uint64_t NUM_STATIC_COMMAND_ITEMS;

/// The window key-up of the command system: the registry's dispatch when commands can be used,
/// else (or when it declines) the window's own key-up handling through its responder chain. A
/// framework window's `keyUp` calls it.
void keyUp(plat::Window& window, const plat::Ref<plat::Event>& event);
