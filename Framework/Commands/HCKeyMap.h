#pragma once

#include "Platform/Foundation/Event.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The key-map functions: conversions between virtual key codes, the character a key gives with
// no modifier held (one UTF-16 unit; named keys use the function-key characters U+F700-U+F747),
// modifier masks, the texts shown for a shortcut, and the symbolic names command-set files store
// characters under. They hold no state; a key that depends on the user's layout is translated
// through the keyboard layer (plat::Keyboard).
//
// Keyboard ID: 0 is the current input source; any other number selects the first installed
// source with that layout number. The command editor passes the hardware keyboard type here;
// when no source has that layout number, the current source translates (so the editor's keys
// still show the user's characters).
//
// Texts are UTF-8; localised names come from the framework's "Commands" string table.

/// One entry of the table of keys whose character is fixed: function keys, help, home, end,
/// page up and down, forward delete and the arrows.
struct HCKeyCodeMapping {
    std::uint16_t keyCode;
    std::uint16_t character;
};
/// The 29 entries in ascending order of key code.
extern const std::array<HCKeyCodeMapping, 29> __NSQorQVBKeyCodeMapping;

/// The key's character without modifiers; 0 for modifier keys, the input-mode keys and keys the
/// layout gives no single UTF-16 unit for.
char16_t _characterForKeyCodeUsingKeyboardID(std::uint16_t keyCode, std::int32_t keyboardID);
/// `_characterStringFromCharacter` of `_characterForKeyCodeUsingKeyboardID`.
std::string _characterStringForKeyCodeUsingKeyboardID(std::uint16_t keyCode, std::int32_t keyboardID);
/// The character's symbolic name ("NSUpArrowFunctionKey") when it has one, else the character
/// itself; the empty string for character 0.
std::string _characterStringFromCharacter(char16_t character);
/// A one-unit string gives that unit; a symbolic name gives its character; anything else 0.
char16_t _characterFromCharactersString(std::string_view string);

/// The glyphs (or with `textOnly` the localised names) of control, option, shift, command and
/// caps lock in that order; numeric pad, help and function add nothing.
std::string _keyEquivalentForModifierMask(plat::ModifierFlags mask, bool textOnly);
/// `_keyEquivalentForKeyCodeUsingKeyboardID` with keyboard ID 0, upper-casing.
std::optional<std::string> _keyEquivalentForKeyCode(std::uint16_t keyCode, plat::ModifierFlags mask, bool textOnly);
/// The modifiers, the localised keypad prefix, then the key's glyph or name; a layout key is
/// upper-cased unless `keepCase` (ß stays as it is). None when the whole text is empty, and for
/// the JIS keyboard's key 110.
std::optional<std::string> _keyEquivalentForKeyCodeUsingKeyboardID(
    std::uint16_t keyCode, plat::ModifierFlags mask, std::int32_t keyboardID, bool textOnly, bool keepCase);
/// The localised short name of command, shift, caps lock, option and control (55-59); none
/// otherwise and when the text is empty.
std::optional<std::string> _abbreviatedKeyEquivalentForKeyCode(std::uint16_t keyCode);
/// The modifiers, the keypad prefix, then the character's glyph or name; other characters as
/// they are, without change of case. Never none; possibly empty.
std::string _keyEquivalentForCharacter(char16_t character, plat::ModifierFlags mask, bool textOnly);

/// The mask with the key's own modifier added and the numeric-pad and function bits set the
/// way the key implies.
plat::ModifierFlags _updateModifiersForKeyCode(std::uint16_t keyCode, plat::ModifierFlags mask);
/// The mask normalised by the character: arrows add numeric pad and function; U+F704-U+F747 get
/// function and lose numeric pad; enter (U+0003) gets numeric pad and loses function; every
/// other character loses function.
plat::ModifierFlags _updateModifiersForCharacter(char16_t character, plat::ModifierFlags mask);
/// With the numeric-pad bit, the key the code stands for on that keyboard type's embedded
/// keypad (255 when it has none there); without it, the key code itself.
std::uint16_t _keyCodeModifiedForEmbeddedKeyPadIfNecessary(
    std::uint16_t keyCode, plat::ModifierFlags mask, std::int32_t keyboardType);
/// False for a modifier key, with its device-dependent flag in `flag`; true for every other key,
/// with the numeric-pad flag for keypad keys and arrows, help's flag for help, else 0. `flag`
/// may be null.
bool QorEventFlagForVirtualKeyCode(std::uint16_t keyCode, std::uint32_t* flag);
/// Classic 16-bit event modifiers (command 0x0100, shift 0x0200, caps lock 0x0400, option 0x0800,
/// control 0x1000) as a modifier mask; other bits are dropped.
plat::ModifierFlags EventModifiersToCGSFlags(std::uint32_t modifiers);
/// The mask bit of a modifier key (fn counts as numeric pad); 0 for other keys.
plat::ModifierFlags _modifierMaskForKeyCode(std::uint16_t keyCode);
/// True for command, shift, caps lock, option, control and fn; the right-hand keys answer false.
bool _isKeyCodeAModifier(std::uint16_t keyCode);
/// Whether the platform has key-cap layout data for the keyboard type.
bool KeyMapExists(std::int16_t keyboardType);

/// The text the event's key gives with no modifier held and no dead-key state: U+007F for the
/// delete key, the key's character when it has one, else the layout's whole text for the key.
/// A key that gives no text answers the empty string (logged), which callers take as a key they
/// do not handle.
std::string charactersIgnoringAllModifiers(const plat::Event& event);
