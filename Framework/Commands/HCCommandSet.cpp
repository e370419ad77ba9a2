/*
 * Reads a property list that maps command identifiers to keyboard shortcuts, finds commands by key
 * and keys by command, and writes edits back. The file is read on demand into a dictionary, which
 * is also what gets saved. From it a second structure is built, indexed by character and then by
 * modifier mask, for looking up a key press. Loading fills both, adding or removing a shortcut
 * updates both, and unloading drops both, so they must be kept in step. Masks are adjusted for
 * their character before they are stored in or looked up from the index.
 */
#include "Framework/Commands/HCCommandSet.h"

#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCKeyMap.h"
#include "Framework/Commands/Internal/HCCommandSetRegistry.h"
#include "Framework/Commands/Internal/HCCommandValues.h"
#include "Framework/Core/HCBundle.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

PLAT_DEFINE_CLASS(HCCommandSet)

namespace {

namespace Flag = plat::ModifierFlag;
using hccommands::booleanLike;
using hccommands::checkedNumber;

// The property name announced to a command's observers before and after one of its shortcuts
// changes.
constexpr std::string_view KeyEquivalentsKey = "keyEquivalents";
constexpr std::uint64_t MaximumMask = 0xFFFFFFFF;
// Keeps key codes within 16 bits, which the cast in _cacheCommandIdentifier relies on.
constexpr std::uint64_t MaximumKeyCode = 0xFFFF;

struct ModifierWord {
    std::string_view word;
    plat::ModifierFlags bit;
};

// The order here is also the order of the words in the text made by _stringFromModifierMask.
constexpr ModifierWord modifierWords[] = {
    { CommandKey, Flag::Command },
    { ShiftKey, Flag::Shift },
    { OptionKey, Flag::Option },
    { ControlKey, Flag::Control },
    { KeypadKey, Flag::NumericPad },
    { FunctionKey, Flag::Function },
};

std::string unitString(char16_t unit)
{
    return plat::fromUTF16(std::u16string_view(&unit, 1));
}

// An empty text is refused, since callers go on to read its first UTF-16 unit.
bool isCharacterText(const plat::Value* value)
{
    const std::string* text = value ? value->stringIf() : nullptr;
    return text && plat::utf16Length(*text) >= 1;
}

// Every value a mapping holds is of the kind its key needs; a mapping that fails is skipped.
bool isWellTyped(const plat::Dictionary& mapping)
{
    auto present = [&](std::string_view key) { return mapping.find(key) != mapping.end(); };
    // Dereferences the result of find unchecked, so it may be called only after present has
    // answered true for the same key.
    auto at = [&](std::string_view key) { return &mapping.find(key)->second; };
    if (present(CharacterKey) && !isCharacterText(at(CharacterKey)))
        return false;
    if (present(CharactersStringKey) && !at(CharactersStringKey)->isString())
        return false;
    if (present(ModifierMaskKey) && !checkedNumber(*at(ModifierMaskKey), MaximumMask))
        return false;
    if (present(KeyCodeKey) && !checkedNumber(*at(KeyCodeKey), MaximumKeyCode))
        return false;
    if (present(ModifiersKey) && !at(ModifiersKey)->isString())
        return false;
    if (present(EditableKey) && !booleanLike(*at(EditableKey)))
        return false;
    return true;
}

// A missing or unusable mask counts as no modifiers. Modifiers given as words are not read here;
// indexing turns them into a numeric mask in the mapping itself.
plat::ModifierFlags storedMask(const plat::Dictionary& mapping)
{
    auto found = mapping.find(ModifierMaskKey);
    if (found == mapping.end())
        return 0;
    return checkedNumber(found->second, MaximumMask).value_or(0);
}

// Only a text counts: a number under "character" is no character, not its digits.
std::string storedCharacter(const plat::Dictionary& mapping)
{
    auto found = mapping.find(CharacterKey);
    const std::string* text = found == mapping.end() ? nullptr : found->second.stringIf();
    return text ? *text : std::string();
}

// The mapping dictionaries of a command's value, in order: an array's dictionaries, a dictionary
// alone, nothing for any other value.
plat::Array mappingList(const plat::Value& value)
{
    plat::Array list;
    if (const plat::Array* array = value.arrayIf()) {
        for (const plat::Value& element : *array) {
            if (element.isDictionary())
                list.push_back(element);
        }
    } else if (value.isDictionary()) {
        list.push_back(value);
    }
    return list;
}

void sortMappings(plat::Array& list)
{
    // The stable sort keeps mappings that compare as equal in their stored order, so the shortcut
    // shown first does not change from call to call.
    std::stable_sort(list.begin(), list.end(), [](const plat::Value& a, const plat::Value& b) {
        return compareMappingDict(a.dictionaryValue(), b.dictionaryValue()) == plat::ComparisonResult::Ascending;
    });
}

bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    // Compares whole path components, so "/Apps/Host.app2" is not inside "/Apps/Host.app", as a
    // plain text prefix would suggest. A folder counts as inside itself.
    auto [end, unused] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

} // namespace

// The name starts as the file name without its extension: "/Sets/My Keys.plist" gives "My Keys".
// It is taken from m_path because the parameter has been moved from by then, so m_path must stay
// declared before m_name. The file is not read here.
HCCommandSet::HCCommandSet(std::string path)
    : m_path(std::move(path))
    , m_name(std::filesystem::path(m_path).stem().string())
{
}

void HCCommandSet::_setName(std::string_view name)
{
    if (name != m_name)
        m_name = std::string(name);
}

std::string HCCommandSet::displayName() const
{
    // An editable set shows its name as it is; the names of other sets are looked up in the main
    // bundle.
    if (isEditable())
        return m_name;
    auto bundle = plat::Bundle::mainBundle();
    return bundle ? bundle->localizedStringForKey(m_name, "", "") : m_name;
}

// Whether m_mappings holds a value is the mark of a loaded set, so an empty dictionary counts as
// loaded. A failed read leaves it without one, and the next call tries the file again.
bool HCCommandSet::_loadCommandSetIfNecessary()
{
    if (m_mappings)
        return true;
    auto bytes = plat::readFileContents(m_path, MaximumFileBytes);
    if (!bytes) {
        plat::log(plat::format("Could not load command set at path: %@\nerror: %@", m_path, nullptr));
        return false;
    }
    plat::Error error;
    auto root = plat::PropertyList::read(*bytes, nullptr, &error);
    // A readable list of the wrong type is turned into the same case as an unreadable one, so that
    // one branch below reports both.
    if (root && !root->isDictionary()) {
        root.reset();
        error = plat::Error::make(
            std::string(plat::ErrorDomain::PropertyList), 0, "The command set is not a dictionary of commands.");
    }
    if (!root) {
        plat::log(
            plat::format("Could not load command set at path: %@\nerror: %@", m_path, error.localizedDescription()));
        return false;
    }
    // Must be set before the index is built, because _cacheMappingDict works on m_mappings.
    m_mappings = std::move(*root->dictionaryIf());
    _cacheMappingDict();
    return true;
}

// The pointer leads into the set's own dictionary and is no longer valid after unload or _reload.
const plat::Dictionary* HCCommandSet::_mappingDictionary()
{
    return _loadCommandSetIfNecessary() ? &*m_mappings : nullptr;
}

void HCCommandSet::_cacheMappingDict()
{
    if (!m_mappings)
        return;
    // Walks the stored values by reference, since indexing also writes derived fields back into
    // the mappings. If two mappings share a character and an adjusted mask, the one visited last
    // owns the index entry.
    for (auto& [identifier, value] : *m_mappings) {
        if (plat::Array* array = value.arrayIf()) {
            for (plat::Value& element : *array) {
                if (plat::Dictionary* mapping = element.dictionaryIf())
                    _cacheCommandIdentifier(identifier, *mapping);
            }
        } else if (plat::Dictionary* mapping = value.dictionaryIf()) {
            _cacheCommandIdentifier(identifier, *mapping);
        }
    }
}

void HCCommandSet::_cacheCommandIdentifier(const std::string& identifier, plat::Dictionary& mapping)
{
    // The mapping is left out of the index but stays in the dictionary, so it is still written
    // when the set is saved.
    if (!isWellTyped(mapping))
        return;
    // Older files name the key by its code; the character comes from the layout in use now, and
    // stays in the mapping so the next write stores it beside the code.
    auto keyCode = mapping.find(KeyCodeKey);
    if (keyCode != mapping.end() && !mapping.contains(CharactersStringKey)) {
        auto code = static_cast<std::uint16_t>(*checkedNumber(keyCode->second, MaximumKeyCode));
        std::string characterString = _characterStringForKeyCodeUsingKeyboardID(code, 0);
        if (!characterString.empty())
            mapping[std::string(CharactersStringKey)] = characterString;
    }
    // Looked up only now because the step above may just have added it.
    auto characterString = mapping.find(CharactersStringKey);
    bool hasCharacter = mapping.contains(CharacterKey);
    if (characterString == mapping.end() && !hasCharacter)
        return;

    plat::ModifierFlags mask = 0;
    // A numeric mask takes precedence over modifier words. A mask worked out from words is stored
    // in the mapping, because sorting, display and removal read only the number.
    if (auto found = mapping.find(ModifierMaskKey); found != mapping.end()) {
        mask = *checkedNumber(found->second, MaximumMask);
    } else if (auto words = mapping.find(ModifiersKey); words != mapping.end()) {
        mask = _modifierMaskFromString(*words->second.stringIf());
        mapping[std::string(ModifierMaskKey)] = mask;
    }
    // A stored character takes precedence over the characters string. When the string yields no
    // character, the mapping stays out of the index.
    if (!hasCharacter) {
        char16_t c = _characterFromCharactersString(*characterString->second.stringIf());
        if (c == 0)
            return;
        mapping[std::string(CharacterKey)] = unitString(c);
    }
    // A mapping that says nothing about it is editable.
    bool editable = true;
    if (auto found = mapping.find(EditableKey); found != mapping.end())
        editable = *booleanLike(found->second);
    // Only the first UTF-16 unit of the character text serves as the index key.
    _cacheCommandIdentifier(
        identifier, plat::characterAt(*mapping.find(CharacterKey)->second.stringIf(), 0), mask, editable);
}

void HCCommandSet::_cacheCommandIdentifier(
    const std::string& identifier, char16_t character, plat::ModifierFlags modifierMask, bool editable)
{
    if (!m_characterCache) {
        m_characterCache.emplace();
        m_characterCache->reserve(150);
    }
    // Lookups and removals adjust their mask in the same way; an entry stored under an unadjusted
    // mask could not be found again. Storing replaces an earlier owner of the same character and
    // mask.
    plat::ModifierFlags mask = _updateModifiersForCharacter(character, modifierMask);
    (*m_characterCache)[character][mask] = CacheEntry { identifier, editable };
}

plat::Ref<HCCommand> HCCommandSet::commandWithCharacter(char16_t character, plat::ModifierFlags modifierMask)
{
    // Answers only from an index that already exists: for a set that has not been read it returns
    // none and leaves the file alone.
    if (!m_characterCache || !_loadCommandSetIfNecessary() || !m_characterCache)
        return nullptr;
    // Done before the mask is adjusted, so that both the character and its mask are those of Tab.
    if (character == 25)
        character = plat::KeyCharacter::Tab;
    auto inner = m_characterCache->find(character);
    if (inner == m_characterCache->end())
        return nullptr;
    auto entry = inner->second.find(_updateModifiersForCharacter(character, modifierMask));
    if (entry == inner->second.end())
        return nullptr;
    // The index keeps identifiers rather than commands, so the command is whichever one the
    // current registry has under that identifier.
    auto registry = HCCommandSetRegistry::current();
    return registry ? registry->commandWithIdentifier(entry->second.identifier) : nullptr;
}

// Three answers have to be told apart. None means there is no index or nothing is stored for the
// character. An empty list means the set could not be loaded or no entry has a modifier in common
// with the mask. Otherwise the list names the commands found.
std::optional<std::vector<std::string>> HCCommandSet::_commandIdentifiersWithCharacter(
    char16_t character, plat::ModifierFlags modifierMask)
{
    if (!m_characterCache)
        return std::nullopt;
    if (!_loadCommandSetIfNecessary() || !m_characterCache)
        return std::vector<std::string>();
    auto inner = m_characterCache->find(character);
    if (inner == m_characterCache->end())
        return std::nullopt;
    plat::ModifierFlags mask = _updateModifiersForCharacter(character, modifierMask);
    // With no modifiers, or the function flag alone, every entry of the character is wanted.
    bool everyEntry = (mask & ~Flag::Function) == 0;
    std::vector<std::string> identifiers;
    for (const auto& [entryMask, entry] : inner->second) {
        // One shared modifier is enough. Asking for Command and Shift also finds an entry stored
        // with Command alone, but not one stored without modifiers.
        if (everyEntry || (entryMask & mask) != 0)
            identifiers.push_back(entry.identifier);
    }
    return identifiers;
}

// Does not load the set. A key counts as editable unless an index entry says it is not, so keys
// without a command are editable.
bool HCCommandSet::isEditableForCharacter(char16_t character, plat::ModifierFlags modifierMask) const
{
    if (!m_characterCache)
        return true;
    auto inner = m_characterCache->find(character);
    if (inner == m_characterCache->end())
        return true;
    auto entry = inner->second.find(_updateModifiersForCharacter(character, modifierMask));
    return entry == inner->second.end() || entry->second.editable;
}

// A list that is returned has at least one mapping, which firstMapping relies on when it takes the
// front. The list is built anew, so callers can sort it without changing the stored order.
std::optional<plat::Array> HCCommandSet::_keyEquivalentDictionariesForCommandIdentifier(std::string_view identifier)
{
    const plat::Dictionary* mappings = _mappingDictionary();
    if (!mappings)
        return std::nullopt;
    auto found = mappings->find(identifier);
    if (found == mappings->end())
        return std::nullopt;
    plat::Array list = mappingList(found->second);
    if (list.empty())
        return std::nullopt;
    return list;
}

std::optional<plat::Dictionary> HCCommandSet::firstMapping(std::string_view identifier)
{
    auto list = _keyEquivalentDictionariesForCommandIdentifier(identifier);
    if (!list)
        return std::nullopt;
    // After sorting, the mapping with the fewest modifiers is in front: Command alone comes before
    // Command and Shift.
    sortMappings(*list);
    return list->front().dictionaryValue();
}

std::string HCCommandSet::keyEquivalentForCommand(const plat::Ref<HCCommand>& command)
{
    if (!command)
        return {};
    auto mapping = firstMapping(command->identifier());
    if (!mapping)
        return {};
    std::string character = storedCharacter(*mapping);
    // The two delete keys have no printable character of their own, so their symbols are returned
    // in its place.
    char16_t first = plat::characterAt(character, 0);
    if (first == plat::KeyCharacter::Delete)
        return "\u232B";
    if (first == plat::FunctionKey::Delete)
        return "\u2326";
    return character;
}

plat::ModifierFlags HCCommandSet::modifierMaskForCommand(const plat::Ref<HCCommand>& command)
{
    if (!command)
        return 0;
    // Chooses the mapping just as keyEquivalentForCommand does, so the key and the mask belong to
    // the same shortcut. A result of 0 means either no modifiers or no mapping.
    auto mapping = firstMapping(command->identifier());
    return mapping ? storedMask(*mapping) : 0;
}

std::vector<std::string> HCCommandSet::keyEquivalentsForCommandIdentifier(std::string_view identifier, bool textOnly)
{
    std::vector<std::string> texts;
    auto list = _keyEquivalentDictionariesForCommandIdentifier(identifier);
    if (!list)
        return texts;
    sortMappings(*list);
    for (const plat::Value& value : *list) {
        const plat::Dictionary& mapping = value.dictionaryValue();
        auto found = mapping.find(CharacterKey);
        // A mapping that has no character text, for instance one with only a key code the layout
        // could not translate, has nothing to show.
        if (found == mapping.end() || !isCharacterText(&found->second))
            continue;
        // The sharp s is left alone below because its usual capital form is two letters, which do
        // not fit in one UTF-16 unit.
        char16_t character = plat::characterAt(*found->second.stringIf(), 0);
        // Only the key is shown in capitals: localised modifier and key names keep their case.
        char16_t shown = character == 0x00DF ? character : plat::uppercaseUnit(character);
        std::string text = _keyEquivalentForCharacter(shown, storedMask(mapping), textOnly);
        // Different mappings can give the same text: "a" and "A" with equal masks are both shown
        // with a capital A and listed once. The search keeps the sorted order.
        if (std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(std::move(text));
    }
    return texts;
}

void HCCommandSet::_addCommand(
    const plat::Ref<HCCommand>& command, char16_t character, plat::ModifierFlags modifierMask)
{
    if (!command || character == 0)
        return;
    // Shortcuts are stored in lower case, with Shift carried by the mask, so adding "K" and adding
    // "k" with the same modifiers store the same character.
    char16_t lower = plat::characterAt(plat::lowercaseString(unitString(character)), 0);
    plat::ModifierFlags mask = _updateModifiersForCharacter(lower, modifierMask);
    plat::Dictionary mapping {
        { std::string(CharacterKey), unitString(lower) },
        { std::string(CharactersStringKey), _characterStringFromCharacter(lower) },
        { std::string(ModifierMaskKey), mask },
    };
    // Observers are told before anything changes and again at the end. The two calls must stay
    // paired, including when the set cannot be loaded.
    command->willChangeValueForKey(KeyEquivalentsKey);
    // A set that cannot read its file keeps no edits, so the file is never replaced by them.
    bool loaded = _loadCommandSetIfNecessary();
    if (loaded) {
        // Creates an empty slot for a command that has no entry yet. The first mapping is then
        // stored as a plain dictionary, the second turns the value into an array of two, and
        // further ones are appended.
        plat::Value& slot = (*m_mappings)[command->identifier()];
        if (plat::Array* array = slot.arrayIf())
            array->push_back(std::move(mapping));
        else if (slot.isDictionary())
            slot = plat::Array { slot, std::move(mapping) };
        else
            slot = std::move(mapping);
    }
    // While edits are being ignored, an addition takes effect in memory without marking the set as
    // unsaved.
    if (!m_ignoreEdits)
        m_needsSave = true;
    if (loaded)
        _cacheCommandIdentifier(command->identifier(), lower, mask, true);
    command->didChangeValueForKey(KeyEquivalentsKey);
    // Posted last, so that an observer who queries the set finds both the mappings and the index
    // up to date.
    plat::NotificationCenter::defaultCenter()->post(HCCommandSetDidChangeNotification, self());
}

void HCCommandSet::_removeCommand(
    const plat::Ref<HCCommand>& command, char16_t character, plat::ModifierFlags modifierMask)
{
    if (!command)
        return;
    // The mask is adjusted as it was when the mapping was added, since it is compared for exact
    // equality below. The character is used as given and is not put into lower case as in
    // _addCommand.
    plat::ModifierFlags mask = _updateModifiersForCharacter(character, modifierMask);
    std::string prefix = unitString(character);
    command->willChangeValueForKey(KeyEquivalentsKey);
    if (_loadCommandSetIfNecessary()) {
        plat::Dictionary& mappings = *m_mappings;
        if (auto found = mappings.find(command->identifier()); found != mappings.end()) {
            // A separate list, because the loop changes or erases the stored value it was taken
            // from.
            const plat::Array candidates = mappingList(found->second);
            for (const plat::Value& candidate : candidates) {
                const plat::Dictionary& mapping = candidate.dictionaryValue();
                // The mask must match exactly, while the stored text need only begin with the
                // character, just as the index uses only its first unit.
                if (!plat::hasPrefix(storedCharacter(mapping), prefix) || storedMask(mapping) != mask)
                    continue;
                // Decide on what is stored now, not on the list as it was: with two equal
                // mappings, the first removal leaves one and the second removes that too.
                auto live = mappings.find(command->identifier());
                if (live == mappings.end())
                    break;
                // The value was a single mapping from the start, or an earlier pass reduced it to
                // one. Removing it leaves the command without shortcuts, so its whole entry goes.
                if (live->second.isDictionary()) {
                    if (live->second == candidate)
                        mappings.erase(live);
                    continue;
                }
                plat::Array* array = live->second.arrayIf();
                if (!array)
                    break;
                auto position = std::find(array->begin(), array->end(), candidate);
                if (position == array->end())
                    continue;
                // Elements that are no mappings do not count as shortcuts.
                auto isMapping = [](const plat::Value& element) { return element.isDictionary(); };
                // The count decides the form that remains. From three mappings one is erased and
                // the array stays; from two the other becomes a plain dictionary, the form
                // _addCommand gives a lone mapping; from one the command's entry disappears.
                auto count = std::count_if(array->begin(), array->end(), isMapping);
                if (count == 1) {
                    mappings.erase(live);
                } else if (count == 2) {
                    // Compares addresses rather than values, since the two mappings may be equal
                    // and the one not being removed still has to be found.
                    auto other = std::find_if(array->begin(), array->end(),
                        [&](const plat::Value& element) { return isMapping(element) && &element != &*position; });
                    // Copied out first: assigning to live->second directly would destroy the array
                    // that the mapping still lives in.
                    plat::Value kept = *other;
                    live->second = std::move(kept);
                } else {
                    array->erase(position);
                }
            }
        }
    }
    m_needsSave = true;
    if (m_characterCache) {
        if (auto inner = m_characterCache->find(character); inner != m_characterCache->end())
            inner->second.erase(mask);
    }
    command->didChangeValueForKey(KeyEquivalentsKey);
    plat::NotificationCenter::defaultCenter()->post(HCCommandSetDidChangeNotification, self());
}

// True also when there was nothing to save. A failed write leaves the set marked unsaved, so a
// later call tries again.
bool HCCommandSet::_saveIfNecessary(plat::Error* error)
{
    return !m_needsSave || writeToFile(m_path, error);
}

bool HCCommandSet::isInHostBundle(const std::string& path) const
{
    auto bundle = plat::Bundle::mainBundle();
    if (!bundle)
        return false;
    std::error_code ec;
    // Resolves symbolic links and ".." parts, so that different spellings of one place compare as
    // equal. The weak form accepts a path whose last parts do not exist yet, as with a set about
    // to be written for the first time.
    auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
    if (ec)
        return false;
    auto folder = std::filesystem::weakly_canonical(bundle->bundlePath(), ec);
    return !ec && isInside(target, folder);
}

// Refuses a target in the host's bundle, makes the folder, reads the mappings, and adopts the new
// path only after the write has succeeded. A failure at any step therefore leaves the set's path
// and unsaved mark as they were.
bool HCCommandSet::writeToFile(const std::string& path, plat::Error* error)
{
    if (isInHostBundle(path)) {
        plat::setError(error,
            plat::Error::make(std::string(plat::ErrorDomain::File), EACCES,
                plat::format(_HalcyonString("Commands", "CommandSetInApplicationError"), m_name)));
        return false;
    }
    std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ec;
    // A bare file name has an empty parent path and needs no folder made for it.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
        std::filesystem::create_directories(folder, ec);
        if (ec) {
            plat::setError(error, plat::posixError(ec.value(), folder.string(), "create the folder"));
            return false;
        }
    }
    // Loads the set from its present path if need be, which has to happen before the new path is
    // adopted. Saving an unread set elsewhere thus copies its contents.
    const plat::Dictionary* mappings = _mappingDictionary();
    if (!mappings) {
        plat::setError(error,
            plat::Error::make(std::string(plat::ErrorDomain::File), EIO,
                plat::format(_HalcyonString("Commands", "CommandSetNotReadError"), m_name)));
        return false;
    }
    // The output is binary whatever format the set was read from.
    if (!plat::PropertyList::writeFile(path, plat::Value(*mappings), plat::PropertyList::Format::Binary, error))
        return false;
    // Adopting a new path marks an editable set unsaved; the write that follows has saved it.
    _setPath(path);
    m_needsSave = false;
    return true;
}

void HCCommandSet::_setPath(std::string_view path)
{
    if (path == m_path)
        return;
    m_path = std::string(path);
    if (isEditable())
        m_needsSave = true;
    auto registry = HCCommandSetRegistry::current();
    // When this is the active set it is handed to the registry again, now with its new path. The
    // registry is not told of other sets.
    if (registry && registry->_activeCommandSet().get() == this)
        registry->_setActiveCommandSet(selfAs<HCCommandSet>());
}

// The two are dropped together: if the index outlived the mappings, the next load would add to it
// and leave entries that the file no longer has.
void HCCommandSet::unload()
{
    m_mappings.reset();
    m_characterCache.reset();
}

// Discards edits along with their unsaved mark. The file is not read here but the next time the
// mappings are needed.
void HCCommandSet::_reload()
{
    unload();
    m_needsSave = false;
}

plat::ComparisonResult HCCommandSet::caseInsensitiveNameCompare(const HCCommandSet& other) const
{
    // Goes by the stored name, not by the localised one from displayName.
    return plat::caseInsensitiveCompare(m_name, other.m_name);
}

plat::ModifierFlags HCCommandSet::_modifierMaskFromString(std::string_view string)
{
    plat::ModifierFlags mask = 0;
    for (const ModifierWord& entry : modifierWords) {
        // Each word is searched for anywhere in the text, so order, separators and case do not
        // matter and unknown words are ignored. A text holding the command and shift words gives
        // the two flags combined.
        if (plat::rangeOfString(string, entry.word, plat::SearchOptions::CaseInsensitive).location != plat::NotFound)
            mask |= entry.bit;
    }
    return mask;
}

// The reverse of _modifierMaskFromString for the flags in the table. Other bits are dropped, and a
// mask with none of these flags gives an empty text.
std::string HCCommandSet::_stringFromModifierMask(plat::ModifierFlags mask)
{
    std::string text;
    for (const ModifierWord& entry : modifierWords) {
        if (!(mask & entry.bit))
            continue;
        if (!text.empty())
            text += ' ';
        text += entry.word;
    }
    return text;
}

plat::Ref<plat::Object> HCCommandSet::clone() const
{
    auto set = HCCommandSet::create(m_path);
    set->m_name = m_name;
    // A set not read yet stays so: the copy reads the file itself.
    if (m_mappings) {
        // Takes the mappings from memory, so edits not yet saved are in the copy; its index is
        // then rebuilt from them.
        set->m_mappings = *m_mappings;
        set->_cacheMappingDict();
    } else {
        (void)set->_loadCommandSetIfNecessary();
    }
    return set;
}

std::string HCCommandSet::description() const
{
    return plat::format("%@ %@ (%@)", Super::description(), m_name, m_path);
}

plat::ComparisonResult compareModifierMask(plat::ModifierFlags a, plat::ModifierFlags b)
{
    constexpr plat::ModifierFlags ignored = Flag::NumericPad | Flag::Function;
    // Exclusive or leaves the bits in which the masks differ. If those are only the keypad and
    // function flags, the masks count as the same.
    if (((a ^ b) & ~ignored) == 0)
        return plat::ComparisonResult::Same;
    constexpr plat::ModifierFlags order[] = { Flag::Command, Flag::Shift, Flag::Option, Flag::Control };
    auto count = [&](plat::ModifierFlags mask) {
        return std::count_if(
            std::begin(order), std::end(order), [&](plat::ModifierFlags bit) { return (mask & bit) != 0; });
    };
    auto countA = count(a);
    auto countB = count(b);
    // Fewer modifiers come first, so Control alone precedes Command and Shift.
    if (countA != countB)
        return countA < countB ? plat::ComparisonResult::Ascending : plat::ComparisonResult::Descending;
    // With equal counts, the first flag in the order that only one mask has decides. For
    // Command-Shift against Command-Option, Command is in both, then Shift is only in the first,
    // which therefore sorts ahead.
    for (plat::ModifierFlags bit : order) {
        bool inA = (a & bit) != 0;
        bool inB = (b & bit) != 0;
        if (inA != inB)
            return inA ? plat::ComparisonResult::Ascending : plat::ComparisonResult::Descending;
    }
    // Reached when the masks differ only in flags that are neither ignored nor in the order list.
    return plat::ComparisonResult::Same;
}

// Sorts by modifiers, then puts keypad shortcuts after others, then goes by the character text.
// The keypad flag needs its own step because compareModifierMask ignores it.
plat::ComparisonResult compareMappingDict(const plat::Dictionary& a, const plat::Dictionary& b)
{
    plat::ModifierFlags maskA = storedMask(a);
    plat::ModifierFlags maskB = storedMask(b);
    if (auto result = compareModifierMask(maskA, maskB); result != plat::ComparisonResult::Same)
        return result;
    bool keypadA = (maskA & Flag::NumericPad) != 0;
    bool keypadB = (maskB & Flag::NumericPad) != 0;
    if (keypadA != keypadB)
        return keypadA ? plat::ComparisonResult::Descending : plat::ComparisonResult::Ascending;
    return plat::compare(storedCharacter(a), storedCharacter(b));
}

plat::ComparisonResult compareStringLength(std::string_view a, std::string_view b)
{
    // Lengths are in UTF-16 units, not bytes: "é" counts as 1 although it takes two bytes in
    // UTF-8, so it sorts before "ab". Texts of equal length fall back to plain comparison.
    auto lengthA = plat::utf16Length(a);
    auto lengthB = plat::utf16Length(b);
    if (lengthA != lengthB)
        return lengthA < lengthB ? plat::ComparisonResult::Ascending : plat::ComparisonResult::Descending;
    return plat::compare(a, b);
}

plat::ComparisonResult compareGroupNames(const plat::Array&, const plat::Array&)
{
    return plat::ComparisonResult::Same;
}

std::string stringByRemovingModifiers(std::string_view string)
{
    std::string text(string);
    // Removes each occurrence of the four modifiers' display texts, wherever it stands in the
    // string. Keypad and function markings are not touched.
    for (plat::ModifierFlags bit : { Flag::Command, Flag::Shift, Flag::Option, Flag::Control })
        text = plat::replaceOccurrences(text, _keyEquivalentForModifierMask(bit, false), "");
    return text;
}
