/*
 * Maps a key and its modifiers to the list of editing commands it triggers. The constant array of
 * defaults is copied by the constructor into a map keyed by the pair of key and modifiers, and the
 * shared table is built this way on first use. A lookup by event reduces the event to one code
 * point and its flags, then goes through the plain key lookup. Lookup and rebinding both drop the
 * modifier bits that bindings do not distinguish, so they agree on the map key.
 */
#include "Platform/UI/KeyBindings.h"

#include "Platform/Foundation/Text.h"

namespace plat {

namespace {

    constexpr ModifierFlags Shift = ModifierFlag::Shift;
    constexpr ModifierFlags Option = ModifierFlag::Option;
    constexpr ModifierFlags Command = ModifierFlag::Command;
    constexpr ModifierFlags Control = ModifierFlag::Control;

    // The command is kept as plain text so that the whole array can be a compile-time constant;
    // the selectors are made when a table is constructed.
    struct StandardBinding {
        char32_t key;
        ModifierFlags modifiers;
        const char* command;
    };

    // The standard bindings. Moving with Shift extends the selection; Option (or Control) moves by
    // words, Command (or Home and End) to the ends of lines, Command with Up and Down to the ends
    // of the text. The editing commands of Command-A, C, X and V reach a focused text view also
    // in a window whose menus have no such items (menus see key equivalents first).
    constexpr StandardBinding standardBindings[] = {
        { FunctionKey::LeftArrow, 0, "moveLeft:" },
        { FunctionKey::LeftArrow, Shift, "moveLeftAndModifySelection:" },
        { FunctionKey::RightArrow, 0, "moveRight:" },
        { FunctionKey::RightArrow, Shift, "moveRightAndModifySelection:" },
        { FunctionKey::UpArrow, 0, "moveUp:" },
        { FunctionKey::UpArrow, Shift, "moveUpAndModifySelection:" },
        { FunctionKey::DownArrow, 0, "moveDown:" },
        { FunctionKey::DownArrow, Shift, "moveDownAndModifySelection:" },
        { FunctionKey::LeftArrow, Option, "moveWordLeft:" },
        { FunctionKey::LeftArrow, Option | Shift, "moveWordLeftAndModifySelection:" },
        { FunctionKey::RightArrow, Option, "moveWordRight:" },
        { FunctionKey::RightArrow, Option | Shift, "moveWordRightAndModifySelection:" },
        { FunctionKey::LeftArrow, Control, "moveWordLeft:" },
        { FunctionKey::LeftArrow, Control | Shift, "moveWordLeftAndModifySelection:" },
        { FunctionKey::RightArrow, Control, "moveWordRight:" },
        { FunctionKey::RightArrow, Control | Shift, "moveWordRightAndModifySelection:" },
        { FunctionKey::LeftArrow, Command, "moveToBeginningOfLine:" },
        { FunctionKey::LeftArrow, Command | Shift, "moveToBeginningOfLineAndModifySelection:" },
        { FunctionKey::RightArrow, Command, "moveToEndOfLine:" },
        { FunctionKey::RightArrow, Command | Shift, "moveToEndOfLineAndModifySelection:" },
        { FunctionKey::Home, 0, "moveToBeginningOfLine:" },
        { FunctionKey::Home, Shift, "moveToBeginningOfLineAndModifySelection:" },
        { FunctionKey::End, 0, "moveToEndOfLine:" },
        { FunctionKey::End, Shift, "moveToEndOfLineAndModifySelection:" },
        { FunctionKey::UpArrow, Command, "moveToBeginningOfDocument:" },
        { FunctionKey::UpArrow, Command | Shift, "moveToBeginningOfDocumentAndModifySelection:" },
        { FunctionKey::DownArrow, Command, "moveToEndOfDocument:" },
        { FunctionKey::DownArrow, Command | Shift, "moveToEndOfDocumentAndModifySelection:" },
        { KeyCharacter::Delete, 0, "deleteBackward:" },
        { KeyCharacter::Delete, Shift, "deleteBackward:" },
        { KeyCharacter::Delete, Option, "deleteWordBackward:" },
        { FunctionKey::Delete, 0, "deleteForward:" },
        { FunctionKey::Delete, Option, "deleteWordForward:" },
        { KeyCharacter::Tab, 0, "insertTab:" },
        { KeyCharacter::Tab, Shift, "insertBacktab:" },
        { 0x19, 0, "insertBacktab:" }, // back-tab, as some keyboards send Shift-Tab
        { 0x19, Shift, "insertBacktab:" },
        { KeyCharacter::Return, 0, "insertNewline:" },
        { KeyCharacter::Return, Shift, "insertNewline:" },
        { KeyCharacter::Enter, 0, "insertNewline:" },
        { KeyCharacter::Escape, 0, "cancelOperation:" },
        { U'.', Command, "cancelOperation:" },
        { U'a', Command, "selectAll:" },
        { U'c', Command, "copy:" },
        { U'x', Command, "cut:" },
        { U'v', Command, "paste:" },
    };

} // namespace

// The modifiers of a row go into the map unmasked, while lookups mask theirs, so a row may use
// only the bits in BindingModifiers; with any other bit it would never be found.
KeyBindingTable::KeyBindingTable()
{
    // Appending means that several rows for one key and modifiers would build up a command list in
    // array order.
    for (const StandardBinding& b : standardBindings)
        m_bindings[{ b.key, b.modifiers }].push_back(Selector(b.command));
}

// Returns the same object by reference each time, so a change made through bind is seen by
// everyone who looks keys up here later.
KeyBindingTable& KeyBindingTable::standard()
{
    static KeyBindingTable s_table;
    return s_table;
}

// The result points into the map. It stays valid while other keys are bound, but unbinding this
// key destroys the list and rebinding it changes the contents in place.
const std::vector<Selector>* KeyBindingTable::commandsForKey(char32_t key, ModifierFlags modifiers) const
{
    // The four kept bits must match exactly: U'a' with Command finds "selectAll:", but with
    // Command and Shift it finds nothing, as no default row has that pair.
    auto it = m_bindings.find({ key, modifiers & BindingModifiers });
    return it == m_bindings.end() ? nullptr : &it->second;
}

const std::vector<Selector>* KeyBindingTable::commandsForEvent(const Event& event) const
{
    if (event.type() != EventType::KeyDown)
        return nullptr;
    // Some events have no characters once modifiers are ignored; the typed characters then stand
    // in.
    const std::string& key
        = event.charactersIgnoringModifiers().empty() ? event.characters() : event.charactersIgnoringModifiers();
    if (key.empty())
        return nullptr;
    // Decoding starts at the first byte and takes one code point, so further characters in the
    // same event play no part in the lookup.
    std::size_t offset = 0;
    return commandsForKey(decodeUTF8(key, offset), event.modifierFlags());
}

// Replaces the whole list of the key rather than adding to it, so a caller who wants to keep the
// present commands must pass them again.
void KeyBindingTable::bind(char32_t key, ModifierFlags modifiers, std::vector<Selector> commands)
{
    // Erasing, rather than storing an empty list, keeps the lookup's promise of null for an
    // unbound key. Unbinding a key that has no entry does nothing.
    if (commands.empty())
        m_bindings.erase({ key, modifiers & BindingModifiers });
    else
        m_bindings[{ key, modifiers & BindingModifiers }] = std::move(commands);
}

} // namespace plat
