/*
 * Builds the tables of commands, groups and command sets and chooses the active set. `init` reads
 * the host's two lists, then finds set files in the host bundle and the user's folder, and settles
 * on a set from the stored path, the default name or the first host set. Commands are held by
 * identifier, with side indexes by action and tag and by represented object that registration and
 * unregistration keep in step. Groups are read before commands, so the commands a group lists wait
 * in a pending table until they exist. Making a set active stores its path, loads it and posts a
 * notification.
 */
#include "Framework/Commands/HCCommandsController.h"

#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCCommandLanguages.h"
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Commands/HCMenuDelegateDispatcher.h"
#include "Framework/Commands/Internal/HCCommandValues.h"
#include "Framework/Commands/Internal/HCCommandsState.h"
#include "Framework/Controls/HCCaptionSupportArbitrator.h"
#include "Framework/Core/HCBundle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Alert.h"
#include "Platform/UI/Keyboard.h"

#include <algorithm>
#include <array>
#include <filesystem>

PLAT_DEFINE_CLASS(HCCommandsController)

plat::Ref<HCCommandsController> gCommandsController;
std::uint64_t NUM_STATIC_COMMAND_ITEMS = 0;

namespace {

using hccommands::booleanLike;
using hccommands::isUsableFileNameComponent;
using hccommands::signedNumber;

// Names of the host's property lists in the main bundle. The presence of the command list also
// decides `_canUseCommands`.
constexpr std::string_view CommandsResource = "NSQorCommands";
constexpr std::string_view GroupsResource = "NSQorCommandGroups";
constexpr std::string_view DefaultExtension = "commandset";

// Unset means the bundle has not been asked yet. The reference lets `_canUseCommands` fill the
// answer in and `forgetControllerState` clear it.
std::optional<bool>& canUseCommandsAnswer()
{
    static std::optional<bool> s_answer;
    return s_answer;
}

// A host list: a dictionary in the main bundle. Missing, unreadable or of another kind, it is empty.
plat::Dictionary readHostList(std::string_view name)
{
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    std::string path = bundle ? bundle->pathForResource(name, "plist") : std::string();
    if (path.empty())
        return {};
    std::optional<plat::Value> root = plat::PropertyList::readFile(path);
    const plat::Dictionary* dictionary = root ? root->dictionaryIf() : nullptr;
    // `dictionary` points into `root`, which ends with this function, so the caller gets a copy.
    return dictionary ? *dictionary : plat::Dictionary();
}

// A missing bundle, a missing key and a value that is not a string all give an empty string, so
// callers need only test for empty.
std::string infoString(std::string_view key)
{
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    plat::Value value = bundle ? bundle->objectForInfoDictionaryKey(key) : plat::Value();
    const std::string* text = value.stringIf();
    return text ? *text : std::string();
}

// Why a group's properties cannot be used: the key whose value is of the wrong kind.
std::optional<std::string_view> illTypedGroupKey(const plat::Dictionary& properties)
{
    // An absent key is accepted; a present one must have the right kind, because
    // `registerGroupWithIdentifier` dereferences the results of `arrayIf`, `stringIf`,
    // `signedNumber` and `booleanLike` without testing them again. Any key read there needs its
    // check here.
    if (auto commands = properties.find(CommandsKey); commands != properties.end()) {
        const plat::Array* list = commands->second.arrayIf();
        if (!list || !std::all_of(list->begin(), list->end(), [](const plat::Value& v) { return v.isString(); }))
            return CommandsKey;
    }
    if (auto index = properties.find(ColorIndexKey); index != properties.end() && !signedNumber(index->second))
        return ColorIndexKey;
    if (auto visible = properties.find(VisibleKey); visible != properties.end() && !booleanLike(visible->second))
        return VisibleKey;
    return std::nullopt;
}

// Turns a stored path back into a set name: "Sets/My Keys.commandset" gives "My Keys".
std::string stemOf(std::string_view path)
{
    return std::filesystem::path(path).stem().string();
}

} // namespace

// Puts the file's global state back to what it was before the first use. The current registry is
// cleared only when a controller exists, and before the reference to that controller is dropped.
// Resetting the cached answer makes the next `_canUseCommands` look in the bundle again.
void hccommands::forgetControllerState()
{
    if (gCommandsController)
        HCCommandSetRegistry::setCurrent({});
    gCommandsController = nullptr;
    NUM_STATIC_COMMAND_ITEMS = 0;
    canUseCommandsAnswer().reset();
    forgetIconSheet();
}

// Class-wide ---------------------------------------------------------------------------------------

bool HCCommandsController::_canUseCommands()
{
    // Registered before the answer is cached, so that a state reset clears it even if
    // `registerCommandsClasses` has not run.
    hccommands::registerStateReset();
    std::optional<bool>& answer = canUseCommandsAnswer();
    if (!answer) {
        plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
        // A missing main bundle counts as no. Either answer is kept until the state is reset, so a
        // list that appears later goes unnoticed.
        answer = bundle && !bundle->pathForResource(CommandsResource, "plist").empty();
    }
    return *answer;
}

const plat::Class& HCCommandsController::commandClass() const
{
    return HCCommand::staticClass();
}

void HCCommandsController::init()
{
    // Makes the actions available even when a controller is created before
    // `registerCommandsClasses` has been called.
    hccommands::registerControllerActions();
    m_actionTable.reserve(200);
    m_commands.reserve(1000);
    m_representedObjects.reserve(100);
    m_appGroups.reserve(20);
    m_invisibleGroups.reserve(5);
    // While this table exists and the commands are not loaded, `registerGroupWithIdentifier` puts
    // a group's command list here instead of looking the commands up.
    m_pendingGroupCommands.emplace();
    m_dispatcher = HCMenuDelegateDispatcher::create(selfAs<HCCommandsController>());

    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    m_hostDomain = bundle ? bundle->bundleIdentifier() : std::string();
    m_extension = std::string(DefaultExtension);
    plat::Value extension = bundle ? bundle->objectForInfoDictionaryKey(CommandSetExtensionKey) : plat::Value();
    if (const std::string* text = extension.stringIf()) {
        // The extension joins set names into file names, so it must be a plain one.
        if (isUsableFileNameComponent(*text) && text->find('.') == std::string::npos)
            m_extension = *text;
        else
            plat::log(plat::format("WARNING: The command-set extension \"%@\" cannot be used in file names; "
                                   "\"%@\" is used instead.",
                *text, DefaultExtension));
    }
    const std::string executable = infoString("CFBundleExecutable");
    const std::string support = plat::StandardPaths::path(plat::StandardPaths::Folder::ApplicationSupport);
    // Without a usable executable name or a support folder, `m_userFolder` stays empty. Then no
    // user sets are loaded and `_userPathForCommandSetName` refuses every name, so none can be
    // added. With the executable "Editor" the folder is "Editor/Command Sets" inside the support
    // folder.
    if (isUsableFileNameComponent(executable) && !support.empty())
        m_userFolder = (std::filesystem::path(support) / executable / "Command Sets").string();

    // Done before the loading steps, so that code they run can already find this controller as the
    // current registry.
    HCCommandSetRegistry::setCurrent(std::static_pointer_cast<HCCommandSetRegistry>(selfAs<HCCommandsController>()));

    // The order matters. `registerCommand` looks up the groups a command names, so groups come
    // first; the default can only be chosen among sets already found; and the pending lists can be
    // resolved only once the commands are registered.
    _loadGroups();
    _loadCommands();
    _loadCommandSets();
    _loadDefaultCommandSet();
    _assignPendingCommands();
    // From here on a group registered at run time gets its commands straight away.
    m_pendingGroupCommands.reset();
    setMenuDelegates();
}

// Commands and groups ---------------------------------------------------------------------------------

void HCCommandsController::_loadGroups()
{
    // Menu groups are not touched; only the two lists filled from the host's file are rebuilt.
    m_appGroups.clear();
    m_invisibleGroups.clear();
    for (const auto& [identifier, properties] : readHostList(GroupsResource)) {
        const plat::Dictionary* dictionary = properties.dictionaryIf();
        if (!dictionary) {
            plat::log(plat::format(
                "The command group with the id \"%@\" is not described by a dictionary. This group will be ignored.",
                identifier));
            continue;
        }
        registerGroupWithIdentifier(identifier, *dictionary);
    }
    // Only the visible groups are sorted. A group registered later is appended, so it follows
    // these whatever `compareGroup` would say.
    std::stable_sort(m_appGroups.begin(), m_appGroups.end(),
        [](const auto& a, const auto& b) { return a->compareGroup(*b) == plat::ComparisonResult::Ascending; });
}

bool HCCommandsController::_captionSupportEnabled() const
{
    return HCCaptionSupportArbitrator::sharedInstance()->captionSupportEnabled();
}

void HCCommandsController::_loadCommands()
{
    m_commands.clear();
    // Read once before the loop, so one load treats all caption commands alike.
    const bool captions = _captionSupportEnabled();
    const plat::Class& cls = commandClass();
    for (const auto& [identifier, value] : readHostList(CommandsResource)) {
        const plat::Dictionary* dictionary = value.dictionaryIf();
        if (!dictionary) {
            plat::log(plat::format(
                "The command with the id \"%@\" is not described by a dictionary. This command will be ignored.",
                identifier));
            continue;
        }
        // Checked before a command is made, so that `initWithCommandIdentifier` is not given a
        // dictionary that failed the check. A bad entry costs only itself; the loop goes on with
        // the next.
        if (std::optional<std::string> key = HCCommand::_illTypedKeyOfDictionary(*dictionary)) {
            plat::log(plat::format("The command with the id \"%@\" has a value of the wrong kind under \"%@\". "
                                   "This command will be ignored.",
                identifier, *key));
            continue;
        }
        // The test is on the identifier and is case-sensitive: "toggleCaptions" is left out when
        // captions are off, "togglecaptions" is not. A group that lists a command left out here
        // logs it as not found in `_assignPendingCommands`.
        if (!captions && identifier.find("Caption") != std::string::npos)
            continue;
        plat::Ref<HCCommand> command;
        // `commandClass` may name a subclass. If that class is unrelated to `HCCommand`, cannot be
        // created or yields another kind of object, a plain `HCCommand` takes its place, so the
        // entry is not lost.
        if (cls.isSubclassOf(HCCommand::staticClass()) && cls.canCreate())
            command = plat::objectCast<HCCommand>(cls.createInstance());
        if (!command)
            command = HCCommand::create();
        command->initWithCommandIdentifier(identifier, *dictionary);
        registerCommand(command);
    }
    // Switches `registerGroupWithIdentifier` from the pending table to direct lookup.
    m_flags.areCommandsLoaded = true;
}

// Builds the key of the action table from selector and tag, so that one action can serve several
// commands: "zoom:" with tag 2 becomes "zoom: - 2". Storing, finding and erasing must all go
// through here, or entries would be missed.
std::string HCCommandsController::actionKey(plat::Selector action, std::int64_t tag)
{
    return plat::format("%@ - %ld", action.name(), tag);
}

// Enters a command in the identifier table, its groups and the side indexes. The first command
// with an identifier wins; a later one is logged and dropped before it reaches any group or index.
// The groups it names must exist already, since an unknown one is logged and not remembered for
// later.
void HCCommandsController::registerCommand(const plat::Ref<HCCommand>& command)
{
    if (!command)
        return;
    if (m_commands.contains(command->identifier())) {
        plat::log(plat::format("A conflict occurred attempting to dynamically register a new command with the id "
                               "\"%@\". This command registration will be discarded and ignored.",
            command->identifier()));
        return;
    }
    m_commands.emplace(command->identifier(), command);
    for (const std::string& groupIdentifier : command->groupIdentifiers()) {
        if (plat::Ref<HCCommandGroup> group = _groupWithIdentifier(groupIdentifier))
            group->addCommand(command);
        else
            plat::log(plat::format("Command \"%@\" specifies an undefined group \"%@\". This group will be ignored.",
                command->identifier(), groupIdentifier));
    }
    // Here the last registration wins, unlike with identifiers: a second command with the same
    // represented object, or the same action and tag, takes over the entry. That is why
    // `unregisterCommand` compares the owner before it erases one.
    if (command->representedObject())
        m_representedObjects[command->representedObject()] = command;
    // A command without a key-down action is not found by action: items without one (submenus,
    // labels) would otherwise find it.
    if (command->action())
        m_actionTable[actionKey(command->action(), command->tag())] = command;
}

void HCCommandsController::unregisterCommand(const plat::Ref<HCCommand>& command)
{
    if (!command)
        return;
    // Only the registered object goes: one turned away as a conflict leaves the first in place.
    auto registered = m_commands.find(command->identifier());
    if (registered == m_commands.end() || registered->second != command)
        return;
    m_commands.erase(registered);
    for (const std::string& groupIdentifier : command->groupIdentifiers()) {
        for (const auto* list : appAndMenuGroups()) {
            for (const plat::Ref<HCCommandGroup>& group : *list) {
                if (group->identifier() == groupIdentifier)
                    group->removeCommand(command);
            }
        }
    }
    if (const plat::Ref<plat::Object>& object = command->representedObject()) {
        // The entry may have passed to another command with the same object since, and that one
        // must keep it.
        auto found = m_representedObjects.find(object);
        if (found != m_representedObjects.end() && found->second == command)
            m_representedObjects.erase(found);
    }
    if (command->action()) {
        // The key is built from the command's present action and tag. If either has changed since
        // registration, the old entry is not found and stays in the table.
        auto found = m_actionTable.find(actionKey(command->action(), command->tag()));
        if (found != m_actionTable.end() && found->second == command)
            m_actionTable.erase(found);
    }
}

std::vector<plat::Ref<HCCommand>> HCCommandsController::commands() const
{
    std::vector<plat::Ref<HCCommand>> list;
    list.reserve(m_commands.size());
    for (const auto& [identifier, command] : m_commands)
        list.push_back(command);
    // The table is reserved and looked up by key, not kept for listing; sorting by identifier
    // gives callers a repeatable order.
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a->identifier() < b->identifier(); });
    return list;
}

plat::Ref<HCCommand> HCCommandsController::commandWithIdentifier(std::string_view identifier) const
{
    auto found = m_commands.find(std::string(identifier));
    return found != m_commands.end() ? found->second : nullptr;
}

plat::Ref<HCCommand> HCCommandsController::commandWithAction(plat::Selector action, std::int64_t tag) const
{
    if (!action)
        return nullptr;
    auto found = m_actionTable.find(actionKey(action, tag));
    return found != m_actionTable.end() ? found->second : nullptr;
}

plat::Ref<HCCommand> HCCommandsController::_commandWithRepresentedObject(const plat::Ref<plat::Object>& object) const
{
    if (!object)
        return nullptr;
    auto found = m_representedObjects.find(object);
    return found != m_representedObjects.end() ? found->second : nullptr;
}

// Points a represented object at a command, or with a null command forgets the object. Only the
// index changes, not the command's own represented object, so `unregisterCommand` clears such an
// entry only if that object is the command's too.
void HCCommandsController::_cacheCommand(const plat::Ref<HCCommand>& command, const plat::Ref<plat::Object>& object)
{
    if (!object)
        return;
    if (command)
        m_representedObjects[object] = command;
    else
        m_representedObjects.erase(object);
}

void HCCommandsController::registerGroupWithIdentifier(
    const std::string& identifier, const plat::Dictionary& properties)
{
    // Identifiers are unique across visible, menu and invisible groups, because
    // `_groupWithIdentifier` searches all three lists. The first registration stays.
    if (_groupWithIdentifier(identifier)) {
        plat::log(plat::format("A conflict occurred attempting to dynamically register a new command group with the "
                               "id \"%@\". This group registration will be discarded and ignored.",
            identifier));
        return;
    }
    if (std::optional<std::string_view> key = illTypedGroupKey(properties)) {
        plat::log(plat::format("The command group with the id \"%@\" has a value of the wrong kind under \"%@\". This "
                               "group will be ignored.",
            identifier, *key));
        return;
    }
    plat::Ref<HCCommandGroup> group = HCCommandGroup::create(identifier);
    if (auto commands = properties.find(CommandsKey); commands != properties.end()) {
        std::vector<std::string> identifiers;
        // Both dereferences rely on `illTypedGroupKey` having accepted the list above.
        for (const plat::Value& value : *commands->second.arrayIf())
            identifiers.push_back(*value.stringIf());
        // During `init` the commands do not exist yet, so the identifiers wait for
        // `_assignPendingCommands`. Afterwards they are resolved at once, and one that is unknown
        // is logged and skipped for good.
        if (!m_flags.areCommandsLoaded && m_pendingGroupCommands) {
            (*m_pendingGroupCommands)[identifier] = std::move(identifiers);
        } else {
            for (const std::string& commandIdentifier : identifiers) {
                if (plat::Ref<HCCommand> command = commandWithIdentifier(commandIdentifier))
                    group->addCommand(command);
                else
                    plat::log(plat::format("Could not find command with ID: %@", commandIdentifier));
            }
        }
    }
    if (auto index = properties.find(ColorIndexKey); index != properties.end())
        group->_setColorFromIndex(*signedNumber(index->second));
    auto visible = properties.find(VisibleKey);
    // A group without the key is visible. An invisible group can still be found by identifier and
    // still receives commands, but `groupIdentifiers` leaves it out.
    if (visible == properties.end() || *booleanLike(visible->second))
        m_appGroups.push_back(group);
    else
        m_invisibleGroups.push_back(group);
}

// Gives each waiting group the commands it listed. A group that is no longer found is passed over
// quietly, while a missing command is logged. The table is emptied but stays in being; `init`
// removes it afterwards.
void HCCommandsController::_assignPendingCommands()
{
    if (!m_pendingGroupCommands)
        return;
    for (const auto& [groupIdentifier, identifiers] : *m_pendingGroupCommands) {
        plat::Ref<HCCommandGroup> group = _groupWithIdentifier(groupIdentifier);
        if (!group)
            continue;
        for (const std::string& identifier : identifiers) {
            if (plat::Ref<HCCommand> command = commandWithIdentifier(identifier))
                group->addCommand(command);
            else
                plat::log(plat::format("Could not find command with ID: %@", identifier));
        }
    }
    m_pendingGroupCommands->clear();
}

// Adds an existing command to an existing group. A command already in the group is logged as a
// conflict; an unknown group or command changes nothing and is not reported.
void HCCommandsController::addCommandWithIdentifier(std::string_view identifier, std::string_view groupIdentifier)
{
    plat::Ref<HCCommandGroup> group = _groupWithIdentifier(groupIdentifier);
    plat::Ref<HCCommand> command = commandWithIdentifier(identifier);
    if (group) {
        const std::vector<std::string> present = group->commandIdentifiers();
        if (std::find(present.begin(), present.end(), identifier) != present.end()) {
            plat::log(plat::format("A conflict occurred attempting to dynamically add a command with the id \"%@\" to "
                                   "the group with the id \"%@\". This assignment will be discarded and ignored.",
                identifier, groupIdentifier));
            return;
        }
    }
    if (group && command)
        group->addCommand(command);
}

// Returns pointers to the controller's own lists rather than copies, so they must not outlive the
// controller or be kept across a replacement of the menu groups. Invisible groups are not
// included.
std::array<const std::vector<plat::Ref<HCCommandGroup>>*, 2> HCCommandsController::appAndMenuGroups() const
{
    return { &m_appGroups, &_menuGroups() };
}

const std::vector<plat::Ref<HCCommandGroup>>& HCCommandsController::_menuGroups() const
{
    // A shared empty list lets callers iterate without asking whether menu groups have been set
    // up.
    static const std::vector<plat::Ref<HCCommandGroup>> s_none;
    return m_menuGroups ? *m_menuGroups : s_none;
}

// Searches visible, then menu, then invisible groups and returns the first match, or null.
plat::Ref<HCCommandGroup> HCCommandsController::_groupWithIdentifier(std::string_view identifier) const
{
    for (const auto* list : { &m_appGroups, &_menuGroups(), &m_invisibleGroups }) {
        for (const plat::Ref<HCCommandGroup>& group : *list) {
            if (group->identifier() == identifier)
                return group;
        }
    }
    return nullptr;
}

namespace {

std::vector<std::string> identifiersOf(const std::vector<plat::Ref<HCCommandGroup>>& groups)
{
    std::vector<std::string> identifiers;
    for (const plat::Ref<HCCommandGroup>& group : groups)
        identifiers.push_back(group->identifier());
    return identifiers;
}

} // namespace

std::vector<std::string> HCCommandsController::_appGroupIdentifiers() const
{
    return identifiersOf(m_appGroups);
}

std::vector<std::string> HCCommandsController::_menuGroupIdentifiers() const
{
    return identifiersOf(_menuGroups());
}

// Lists the visible groups in their sorted order, followed by the menu groups.
std::vector<std::string> HCCommandsController::groupIdentifiers() const
{
    std::vector<std::string> identifiers = _appGroupIdentifiers();
    std::vector<std::string> menus = _menuGroupIdentifiers();
    identifiers.insert(identifiers.end(), menus.begin(), menus.end());
    return identifiers;
}

// Answers for invisible groups too, although `groupIdentifiers` does not list them. An unknown
// group gives an empty list, the same as a group without commands.
std::vector<std::string> HCCommandsController::commandsWithGroupIdentifier(std::string_view groupIdentifier) const
{
    plat::Ref<HCCommandGroup> group = _groupWithIdentifier(groupIdentifier);
    return group ? group->commandIdentifiers() : std::vector<std::string>();
}

// The group identifier is the key into the host's string table; without a main bundle the
// identifier itself is shown.
std::string HCCommandsController::displayNameOfGroup(std::string_view groupIdentifier) const
{
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(groupIdentifier, "", "NSQorCommandNames")
                  : std::string(groupIdentifier);
}

void HCCommandsController::setWantAppKit_handleKeyEquivalent(bool want, const plat::Ref<HCCommand>& command)
{
    if (command)
        command->setWantAppKit_handleKeyEquivalent(want);
}

// Asks the active set alone, so the answer changes when another set becomes active. No command or
// no active set gives an empty list.
std::vector<std::string> HCCommandsController::keyEquivalentsForCommand(
    const plat::Ref<HCCommand>& command, bool textOnly) const
{
    plat::Ref<HCCommandSet> active = _activeCommandSet();
    if (!command || !active)
        return {};
    return active->keyEquivalentsForCommandIdentifier(command->identifier(), textOnly);
}

void HCCommandsController::_replaceCommand(const plat::Ref<HCCommand>& old, const plat::Ref<HCCommand>& replacement)
{
    if (!old || !replacement)
        return;
    for (const auto& [domain, sets] : m_commandSets) {
        for (const auto& [name, set] : sets)
            set->_replaceCommand(old, replacement);
    }
    // Activating the same set again posts the change notification, so observers refresh what they
    // show for the old command.
    _setActiveCommandSet(_activeCommandSet());
    // The groups change between the two calls, so that observers of "selectedGroup" see the
    // replacement as one change.
    willChangeValueForKey("selectedGroup");
    for (const auto* list : appAndMenuGroups()) {
        for (const plat::Ref<HCCommandGroup>& group : *list)
            group->_replaceCommand(old, replacement);
    }
    didChangeValueForKey("selectedGroup");
    // The old command must go first: both may have the same identifier, and `registerCommand`
    // turns away one that is taken.
    unregisterCommand(old);
    registerCommand(replacement);
}

// Command sets ---------------------------------------------------------------------------------------

void HCCommandsController::_loadCommandSets()
{
    // Sets are filed by domain: the host's under its bundle identifier, the user's under
    // `UserCommandSetsKey`. Both are rebuilt here.
    m_commandSets.clear();
    if (plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle())
        _loadCommandSetsAtPath(bundle->resourcePath(), m_hostDomain);
    _loadUserCommandSets();
}

// Reads the user's folder again without touching the host's sets. The former set objects leave the
// table, but `m_activeSet` is not updated, so an active user set may afterwards be an object the
// table no longer holds.
void HCCommandsController::_loadUserCommandSets()
{
    m_commandSets.erase(std::string(UserCommandSetsKey));
    if (m_userFolder)
        _loadCommandSetsAtPath(*m_userFolder, std::string(UserCommandSetsKey));
}

void HCCommandsController::_loadCommandSetsAtPath(const std::string& folder, const std::string& domain)
{
    // If the bundle identifier happens to equal the user key, the files count as the user's and
    // become plain editable sets.
    const bool host = domain == m_hostDomain && domain != UserCommandSetsKey;
    std::vector<std::string> paths;
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    if (host && bundle && bundle->resourcePath() == folder) {
        // The bundle's own lookup: top level and localized folders, one path per file name.
        paths = bundle->pathsForResourcesOfType(m_extension);
    } else {
        plat::Ref<plat::FileManager> files = plat::FileManager::defaultManager();
        for (const std::string& entry : files->contentsOfDirectoryAtPath(folder).value_or(std::vector<std::string>())) {
            std::filesystem::path path = std::filesystem::path(folder) / entry;
            bool isFolder = false;
            // The path's extension includes its dot, hence the prefix. A folder called
            // "Mine.commandset" is passed over, as is an entry whose stem could not serve as a set
            // name. A directory that cannot be listed counts as empty.
            if (path.extension() != "." + m_extension || !isUsableFileNameComponent(path.stem().string())
                || !files->fileExistsAtPath(path.string(), &isFolder) || isFolder)
                continue;
            paths.push_back(path.string());
        }
    }
    // This creates the domain's table even when no file was found, so later code must test for an
    // empty table as well as a missing one.
    SetTable& table = m_commandSets[domain];
    for (const std::string& path : paths) {
        plat::Ref<HCCommandSet> set = host ? HCLocalizedCommandSet::create(path) : HCCommandSet::create(path);
        // Within one domain a later path with the same set name replaces the earlier set.
        table[set->name()] = set;
    }
}

// Lists a domain's sets for display, ignoring case: "alpha" comes before "Zoom", though a plain
// comparison puts capitals first. The stable sort keeps table order for names that differ only in
// case. An unknown domain gives an empty list.
std::vector<plat::Ref<HCCommandSet>> HCCommandsController::sortedSets(std::string_view domain) const
{
    std::vector<plat::Ref<HCCommandSet>> sets;
    auto found = m_commandSets.find(domain);
    if (found == m_commandSets.end())
        return sets;
    for (const auto& [name, set] : found->second)
        sets.push_back(set);
    std::stable_sort(sets.begin(), sets.end(), [](const auto& a, const auto& b) {
        return a->caseInsensitiveNameCompare(*b) == plat::ComparisonResult::Ascending;
    });
    return sets;
}

std::vector<plat::Ref<HCCommandSet>> HCCommandsController::_appCommandSets() const
{
    // A host named like the user domain has no sets of its own apart from the user's.
    if (m_hostDomain == UserCommandSetsKey)
        return {};
    return sortedSets(m_hostDomain);
}

std::vector<plat::Ref<HCCommandSet>> HCCommandsController::_userCommandSets() const
{
    return sortedSets(UserCommandSetsKey);
}

// Host sets are searched first, so a user set with the same name as a host set is not reachable
// through here. The comparison is exact, including case.
plat::Ref<HCCommandSet> HCCommandsController::_commandSetWithName(std::string_view name) const
{
    for (const auto& list : { _appCommandSets(), _userCommandSets() }) {
        for (const plat::Ref<HCCommandSet>& set : list) {
            if (set->name() == name)
                return set;
        }
    }
    return nullptr;
}

// Finds the host set whose file for this name and localization is in the bundle, and switches that
// set to the localization as a side effect. The set is changed only on a match; when null is
// returned, each set keeps the localization it had.
plat::Ref<HCLocalizedCommandSet> HCCommandsController::_commandSetWithNameLocalization(
    std::string_view name, std::string_view localization) const
{
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    if (!bundle)
        return nullptr;
    const std::string path = bundle->pathForResource(name, m_extension, "", localization);
    if (path.empty())
        return nullptr;
    for (const plat::Ref<HCCommandSet>& set : _appCommandSets()) {
        plat::Ref<HCLocalizedCommandSet> localized = plat::objectCast<HCLocalizedCommandSet>(set);
        if (localized && localized->_hasCommandSetAtPath(path)) {
            localized->setCurrentLocalization(localization);
            return localized;
        }
    }
    return nullptr;
}

// Tries the language of the current keyboard input source first, as given and then under the name
// `_languageForAbbreviation` has for it, and only then the bundle's preferred localizations in
// order. The first hit wins, so the key map follows the keyboard rather than the language of the
// interface.
plat::Ref<HCLocalizedCommandSet> HCCommandsController::_localizedCommandSetForName(
    std::optional<std::string_view> name) const
{
    if (!name)
        return nullptr;
    const std::string language = plat::Keyboard::currentInputSource().language();
    if (!language.empty()) {
        if (plat::Ref<HCLocalizedCommandSet> set = _commandSetWithNameLocalization(*name, language))
            return set;
        if (std::optional<std::string> english = _languageForAbbreviation(language)) {
            if (plat::Ref<HCLocalizedCommandSet> set = _commandSetWithNameLocalization(*name, *english))
                return set;
        }
    }
    plat::Ref<plat::Bundle> bundle = plat::Bundle::mainBundle();
    for (const std::string& localization : bundle ? bundle->preferredLocalizations() : std::vector<std::string>()) {
        if (plat::Ref<HCLocalizedCommandSet> set = _commandSetWithNameLocalization(*name, localization))
            return set;
    }
    return nullptr;
}

void HCCommandsController::_loadDefaultCommandSet()
{
    const std::optional<std::string> stored
        = plat::UserDefaults::standardUserDefaults()->stringForKey(ActiveCommandSetKey);
    const std::string defaultName = infoString(DefaultCommandSetKey);
    // The view refers to `defaultName`, which must stay alive and unchanged while it is used
    // below.
    const std::optional<std::string_view> defaultSetName
        = defaultName.empty() ? std::nullopt : std::optional<std::string_view>(defaultName);
    // The host domain's table is ordered by name: its first set is the first by name.
    plat::Ref<HCCommandSet> firstHostSet;
    if (auto host = m_commandSets.find(m_hostDomain);
        host != m_commandSets.end() && !host->second.empty() && m_hostDomain != UserCommandSetsKey)
        firstHostSet = host->second.begin()->second;

    plat::Ref<HCCommandSet> chosen;
    if (stored) {
        for (const plat::Ref<HCCommandSet>& set : _userCommandSets()) {
            // User sets are matched by full path, so a host set that shares the name is not
            // mistaken for the stored one.
            if (set->path() == *stored) {
                chosen = set;
                break;
            }
        }
        // A stored host path is reduced to its name and looked up again for the present keyboard:
        // "French.lproj/Standard.commandset" becomes "Standard", which may now resolve to another
        // language's file.
        if (!chosen)
            chosen = _localizedCommandSetForName(stemOf(*stored));
    }
    if (!chosen)
        chosen = _localizedCommandSetForName(defaultSetName);
    if (!chosen && firstHostSet)
        chosen = _localizedCommandSetForName(firstHostSet->name());
    // The lookups above need a localized file in the bundle. These last two steps accept a host
    // set as it is, first by the default name, then simply the first one.
    if (!chosen && defaultSetName) {
        for (const plat::Ref<HCCommandSet>& set : _appCommandSets()) {
            if (set->name() == *defaultSetName) {
                chosen = set;
                break;
            }
        }
    }
    if (!chosen)
        chosen = firstHostSet;
    // Activation overwrites the stored path, so a fallback becomes the remembered choice. If
    // nothing was found, the stored path is left alone and no notification is posted.
    if (chosen)
        _setActiveCommandSet(chosen);
    else
        m_activeSet.reset();
}

// Passing null clears both the active set and the stored path. The member changes before the
// notification goes out, so observers that ask the controller get the new set. The result of
// loading is ignored: a set whose file cannot be read still becomes active.
void HCCommandsController::_setActiveCommandSet(const plat::Ref<HCCommandSet>& set)
{
    m_activeSet = set;
    plat::Ref<plat::UserDefaults> defaults = plat::UserDefaults::standardUserDefaults();
    if (set) {
        defaults->setObject(set->path(), ActiveCommandSetKey);
        // Loaded as it becomes active, so its keys work before any menu has been shown.
        set->_loadCommandSetIfNecessary();
    } else {
        defaults->removeObjectForKey(ActiveCommandSetKey);
    }
    plat::NotificationCenter::defaultCenter()->post(HCActiveCommandSetDidChangeNotification, set);
}

// Returns a name that neither a host nor a user set has. With `withDefaultSet` the desired name is
// skipped even when free. If the localized pattern turns "Mine" into "Mine copy", the candidates
// are "Mine copy", then "Mine copy 2" up to "Mine copy 99"; when all are taken there is no answer.
std::optional<std::string> HCCommandsController::_uniqueCommandSetNameWithDesiredName(
    std::string_view desiredName, bool withDefaultSet) const
{
    if (!withDefaultSet && !_commandSetWithName(desiredName))
        return std::string(desiredName);
    const std::string base = plat::format(_HalcyonString("Commands", "DuplicateCommandSetName"), desiredName);
    if (!_commandSetWithName(base))
        return base;
    for (long number = 2; number <= 99; ++number) {
        std::string candidate = plat::format("%@ %ld", base, number);
        if (!_commandSetWithName(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<std::string> HCCommandsController::_userPathForCommandSetName(std::string_view name) const
{
    if (!m_userFolder || !isUsableFileNameComponent(name))
        return std::nullopt;
    std::filesystem::path path = std::filesystem::path(*m_userFolder) / (std::string(name) + "." + m_extension);
    // Confirms that joining the name did not lead into another folder: "a/b" would have the parent
    // "a" inside the user folder, which differs from the folder itself.
    if (path.parent_path() != std::filesystem::path(*m_userFolder))
        return std::nullopt;
    return path.string();
}

// Takes a set into the user's domain under the path its name gives. Nothing is written here:
// `_setPath` leaves an editable set unsaved, and the caller has to save it. A user set already
// filed under that name is replaced in the table, so the name should be made unique beforehand.
bool HCCommandsController::_addCommandSet(const plat::Ref<HCCommandSet>& set)
{
    if (!set)
        return false;
    std::optional<std::string> path = _userPathForCommandSetName(set->name());
    if (!path) {
        plat::log(plat::format("WARNING: The command set \"%@\" cannot be stored as a file of that name; it is not "
                               "added to the user's command sets.",
            set->name()));
        return false;
    }
    set->_setPath(*path);
    m_commandSets[std::string(UserCommandSetsKey)][set->name()] = set;
    plat::NotificationCenter::defaultCenter()->post(HCCommandSetWasAddedNotification, set);
    return true;
}

void HCCommandsController::_removeCommandSet(const plat::Ref<HCCommandSet>& set)
{
    auto user = m_commandSets.find(UserCommandSetsKey);
    if (!set || user == m_commandSets.end())
        return;
    // Matched by object, not by name, so a set renamed since it was filed is still found under its
    // old key.
    auto entry = std::find_if(
        user->second.begin(), user->second.end(), [&](const auto& named) { return named.second == set; });
    // Only the user's own sets go, and only their files in the user folder are deleted.
    if (entry == user->second.end())
        return;
    plat::Ref<plat::FileManager> files = plat::FileManager::defaultManager();
    // A file elsewhere is left in place, but its set is still taken out of the table.
    const bool inUserFolder
        = m_userFolder && std::filesystem::path(set->path()).parent_path() == std::filesystem::path(*m_userFolder);
    plat::Error error;
    // A failed deletion matters only if the file is still there. A set that was never saved has no
    // file, and it is removed without an alert.
    if (inUserFolder && !files->removeItemAtPath(set->path(), &error) && files->fileExistsAtPath(set->path())) {
        plat::Alert::alertWithError(error)->runModal();
        return;
    }
    const bool wasActive = _activeCommandSet() == set;
    user->second.erase(entry);
    plat::NotificationCenter::defaultCenter()->post(HCCommandSetWasRemovedNotification, set);
    // The stored path still names the removed set, so a host set with the same stem is tried
    // before the default one.
    if (wasActive)
        _loadDefaultCommandSet();
}

std::string HCCommandsController::executableName() const
{
    return infoString("CFBundleExecutable");
}

std::string HCCommandsController::description() const
{
    // The group total includes menu and invisible groups, so it can exceed the length of
    // `groupIdentifiers`.
    return plat::format("%@ (%lu commands, %lu groups)", Super::description(), m_commands.size(),
        m_appGroups.size() + m_invisibleGroups.size() + _menuGroups().size());
}
