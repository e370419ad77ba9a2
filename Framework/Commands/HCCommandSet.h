#pragma once

#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class HCCommand;

// Keys of a mapping dictionary in a command-set file.
inline constexpr std::string_view CharacterKey = "character";
inline constexpr std::string_view CharactersStringKey = "characterString";
inline constexpr std::string_view ModifierMaskKey = "modifierMask";
inline constexpr std::string_view EditableKey = "editable";
/// Older files: the virtual key code, converted when read.
inline constexpr std::string_view KeyCodeKey = "keycode";
/// Older files: modifier words, converted when read.
inline constexpr std::string_view ModifiersKey = "modifiers";
/// Key of the command identifier in the cache entries.
inline constexpr std::string_view IdentifierKey = "identifier";
// The words of the older modifier string.
inline constexpr std::string_view CommandKey = "command";
inline constexpr std::string_view ShiftKey = "shift";
inline constexpr std::string_view OptionKey = "option";
inline constexpr std::string_view ControlKey = "control";
inline constexpr std::string_view KeypadKey = "keypad";
inline constexpr std::string_view FunctionKey = "function";

/// Posted on the default centre with the set as object after every addition and removal of a
/// shortcut.
inline constexpr std::string_view HCCommandSetDidChangeNotification = "HCCommandSetDidChangeNotification";

/// One key map, kept in one property-list file: which key with which modifiers runs which command.
/// The file is read on first need into a mapping dictionary (command identifier to one mapping
/// dictionary or an array of them) and a cache from character and normalised modifier mask to
/// command identifier. Edits mark the set unsaved; `writeToFile` writes a binary property list
/// atomically. A file that fails to read is logged and never overwritten. Owned by the registry;
/// copying gives an editable, independent set.
class HCCommandSet : public plat::Object {
    PLAT_OBJECT(HCCommandSet, plat::Object)
public:
    /// The set of the file at `path`, named after the file without its extension; nothing is read yet.
    static plat::Ref<HCCommandSet> create(std::string path) { return plat::makeObject<HCCommandSet>(std::move(path)); }

    /// Largest file read; a command set is a few hundred kilobytes at most.
    static constexpr std::uint64_t MaximumFileBytes = 16ull << 20;

    const std::string& path() const { return m_path; }
    const std::string& name() const { return m_name; }
    /// Renames the set without renaming its file.
    void _setName(std::string_view name);
    /// An editable set: its name; a host set: the host's text for its name.
    std::string displayName() const;
    virtual bool isEditable() const { return true; }
    virtual bool _hasCommandSetAtPath(std::string_view path) const { return path == m_path; }

    /// True when the mapping dictionary is there or could be read now.
    bool _loadCommandSetIfNecessary();
    /// The mapping dictionary, read if necessary; none after a failed read.
    const plat::Dictionary* _mappingDictionary();

    /// The command on a key; none before anything has loaded the set, and when nothing is there.
    /// Back-tab (25) finds what tab (9) has.
    plat::Ref<HCCommand> commandWithCharacter(char16_t character, plat::ModifierFlags modifierMask);
    /// The identifiers of the commands on a key: all of the character's when the normalised mask
    /// is 0 or only the function bit, else those whose mask shares a bit with it. None before
    /// anything has loaded the set and when the character has nothing; empty when loading fails.
    std::optional<std::vector<std::string>> _commandIdentifiersWithCharacter(
        char16_t character, plat::ModifierFlags modifierMask);
    /// False only for a stored shortcut marked not editable; reads nothing.
    bool isEditableForCharacter(char16_t character, plat::ModifierFlags modifierMask) const;

    /// The character of the command's first shortcut ("⌫" for delete, "⌦" for forward delete);
    /// empty when it has none.
    std::string keyEquivalentForCommand(const plat::Ref<HCCommand>& command);
    /// The mask of the command's first shortcut; 0 when none.
    plat::ModifierFlags modifierMaskForCommand(const plat::Ref<HCCommand>& command);
    /// The command's mapping dictionaries in file order; none when it has none.
    std::optional<plat::Array> _keyEquivalentDictionariesForCommandIdentifier(std::string_view identifier);
    /// The distinct display texts of the command's shortcuts, in shortcut order.
    std::vector<std::string> keyEquivalentsForCommandIdentifier(std::string_view identifier, bool textOnly);

    /// Adds a shortcut: the character lower-cased, the mask normalised by it. Another command's
    /// cache entry on that key is replaced; its mapping stays (the editor removes it first).
    void _addCommand(const plat::Ref<HCCommand>& command, char16_t character, plat::ModifierFlags modifierMask);
    /// Removes every stored shortcut of the command whose character begins with `character`
    /// (as given) and whose mask equals the normalised mask.
    void _removeCommand(const plat::Ref<HCCommand>& command, char16_t character, plat::ModifierFlags modifierMask);
    /// Sets refer to commands by identifier, so there is nothing to replace.
    void _replaceCommand(const plat::Ref<HCCommand>&, const plat::Ref<HCCommand>&) { }

    void _ignoreEdits() { m_ignoreEdits = true; }
    void _trackEdits() { m_ignoreEdits = false; }
    bool _hasUnsavedChanges() const { return m_needsSave; }
    /// Writes to the set's own path when there are unsaved changes; true when nothing needed
    /// writing or the write succeeded.
    bool _saveIfNecessary(plat::Error* error = nullptr);
    /// Writes the mapping dictionary as a binary property list, atomically, making missing
    /// folders. On success the set adopts the path and has no unsaved changes; on failure it
    /// stays unsaved and `error` says why (the caller tells the user). A set that failed to read,
    /// and any path inside the host's bundle, are never written.
    [[nodiscard]] bool writeToFile(const std::string& path, plat::Error* error = nullptr);
    /// Moves the set to another file: an editable set becomes unsaved, and the active set is
    /// activated again so the registry records the new path.
    void _setPath(std::string_view path);
    /// Forgets what was read and the unsaved changes; the next use reads the file again.
    void _reload();

    plat::ComparisonResult caseInsensitiveNameCompare(const HCCommandSet& other) const;
    /// "Command Shift" to 0x120000: each word found anywhere, in any case; 0 for none.
    static plat::ModifierFlags _modifierMaskFromString(std::string_view string);
    /// 0x120000 to "command shift", in the order command, shift, option, control, keypad, function.
    static std::string _stringFromModifierMask(plat::ModifierFlags mask);

    /// A new editable set with the same path and name, its own copy of the mappings and its own
    /// cache, without unsaved changes. A set not read yet is left so; the copy reads the file.
    plat::Ref<plat::Object> clone() const override;
    std::string description() const override;

protected:
    explicit HCCommandSet(std::string path);

    /// Drops the mappings and the cache, so the next use reads the file at the path.
    void unload();
    /// Points the set at another file without announcing it.
    void setPathQuietly(std::string path) { m_path = std::move(path); }

private:
    struct CacheEntry {
        std::string identifier;
        bool editable {};
    };
    using MaskTable = std::map<plat::ModifierFlags, CacheEntry>;

    void _cacheMappingDict();
    void _cacheCommandIdentifier(const std::string& identifier, plat::Dictionary& mapping);
    void _cacheCommandIdentifier(
        const std::string& identifier, char16_t character, plat::ModifierFlags modifierMask, bool editable);
    std::optional<plat::Dictionary> firstMapping(std::string_view identifier);
    bool isInHostBundle(const std::string& path) const;

    std::string m_path;
    std::string m_name;
    std::optional<plat::Dictionary> m_mappings;
    std::optional<std::unordered_map<char16_t, MaskTable>> m_characterCache;
    bool m_needsSave {};
    bool m_ignoreEdits {};
};

/// Orderings of shortcuts. Each answers ascending, same or descending.
/// Two mapping dictionaries: by mask (`compareModifierMask`), then the one without the
/// numeric-pad bit, then by character.
plat::ComparisonResult compareMappingDict(const plat::Dictionary& a, const plat::Dictionary& b);
/// Same when the masks differ at most in the numeric-pad and function bits; else fewer of shift,
/// control, option and command first; with as many, the one with command, then shift, option,
/// control first.
plat::ComparisonResult compareModifierMask(plat::ModifierFlags a, plat::ModifierFlags b);
/// The shorter first; equal lengths (in UTF-16 units) by plain comparison.
plat::ComparisonResult compareStringLength(std::string_view a, std::string_view b);
/// Groups keep their order.
plat::ComparisonResult compareGroupNames(const plat::Array& a, const plat::Array& b);
/// The text without the glyphs of command, shift, option and control.
std::string stringByRemovingModifiers(std::string_view string);
