/*
 * Converts shortcuts between virtual key codes, characters, modifier masks, display texts and
 * stored names. Constant tables answer for keys with a fixed meaning, and the keyboard layout is
 * asked for the rest. The text functions write the modifiers first, then a keypad prefix and then
 * the key, while the mask functions add or remove the numeric-pad and function bits that a key
 * implies. Those bits feed back into the texts, because the numeric-pad bit decides whether the
 * prefix appears. Two of the tables are read by binary search and must stay sorted.
 */
#include "Framework/Commands/HCKeyMap.h"

#include "Framework/Core/HCBundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Keyboard.h"

#include <algorithm>

namespace {

namespace Flag = plat::ModifierFlag;
namespace FunctionKey = plat::FunctionKey;
namespace KeyCharacter = plat::KeyCharacter;

// Both bits belong to an arrow key even when no modifier is held, so the mask functions always add
// them together.
constexpr plat::ModifierFlags NumericPadAndFunction = Flag::NumericPad | Flag::Function;
// Caps lock up to help: the bits a key's own flag may add to a stored mask.
constexpr plat::ModifierFlags KeyFlagBits = 0x7F0000;

plat::KeyboardInputSource sourceForKeyboardID(std::int32_t keyboardID)
{
    // The editor passes the hardware keyboard type as the ID. Where no source has that layout
    // number, the current source is the one the user types with, so it translates.
    if (keyboardID != 0) {
        if (auto source = plat::Keyboard::inputSourceWithLayoutNumber(keyboardID))
            return *source;
    }
    // Keyboard ID 0 comes straight here without a search for a layout number.
    return plat::Keyboard::currentInputSource();
}

std::u16string translate(std::uint16_t keyCode, std::int32_t keyboardID)
{
    return plat::Keyboard::translateKeyCode(keyCode, sourceForKeyboardID(keyboardID));
}

std::string unitString(char16_t unit)
{
    return plat::fromUTF16(std::u16string_view(&unit, 1));
}

std::string units(std::u16string_view text)
{
    return plat::fromUTF16(text);
}

// One row serves both directions: _characterStringFromCharacter searches by character and
// _characterFromCharactersString by name. F1 to F35 have no rows because their names are computed.
struct Name {
    char16_t character;
    const char* name;
};

// In the order names are matched when read back.
constexpr Name symbolicNames[] = {
    { FunctionKey::UpArrow, "NSUpArrowFunctionKey" },
    { FunctionKey::DownArrow, "NSDownArrowFunctionKey" },
    { FunctionKey::LeftArrow, "NSLeftArrowFunctionKey" },
    { FunctionKey::RightArrow, "NSRightArrowFunctionKey" },
    { KeyCharacter::Enter, "NSEnterCharacter" },
    { KeyCharacter::Return, "NSCarriageReturnCharacter" },
    { KeyCharacter::Tab, "NSTabCharacter" },
    { FunctionKey::ClearLine, "NSClearLineFunctionKey" },
    { KeyCharacter::Escape, "NSQorEscapeCharacter" },
    { KeyCharacter::Delete, "NSDeleteCharacter" },
    { FunctionKey::Delete, "NSDeleteFunctionKey" },
    { FunctionKey::Home, "NSHomeFunctionKey" },
    { FunctionKey::End, "NSEndFunctionKey" },
    { FunctionKey::PageUp, "NSPageUpFunctionKey" },
    { FunctionKey::PageDown, "NSPageDownFunctionKey" },
    { FunctionKey::Help, "NSHelpFunctionKey" },
};

bool isFunctionKeyCharacter(char16_t c)
{
    // The range is U+F704 to U+F726. The arrows lie just below it and home, end and the page keys
    // above it, so those take their names and glyphs from the tables.
    return c >= FunctionKey::F1 && c <= FunctionKey::F35;
}

// "F1" for U+F704.
std::string functionKeyName(char16_t c)
{
    return plat::format("F%d", int(c - FunctionKey::F1 + 1));
}

// Text for a key that looks the same on every layout, found by key code.
struct KeyPart {
    std::uint16_t keyCode;
    // Null for a key without a symbol, such as space, which then shows its name even when glyphs
    // are asked for.
    const char16_t* glyph;
    // Localised name; also the glyph form when `glyph` is null.
    const char* name;
};

// Searched from the front, before the layout is asked. Codes 52 and 76 are different keys that
// both show as Enter.
constexpr KeyPart keyParts[] = {
    { 36, u"\u21A9", "ReturnKey" },
    { 48, u"\u21E5", "TabKey" },
    { 49, nullptr, "SpaceKey" },
    { 51, u"\u232B", "DeleteKey" },
    { 52, u"\u2324", "EnterKey" },
    { 53, u"\u238B", "EscapeKey" },
    { 55, u"\u2318", "CommandKey" },
    { 56, u"\u21E7", "ShiftKey" },
    { 57, u"\u21EA", "CapsLockKey" },
    { 58, u"\u2325", "OptionKey" },
    { 59, u"\u2303", "ControlKey" },
    { 63, nullptr, "FunctionKey" },
    { 71, u"\u2327", "ClearKey" },
    { 76, u"\u2324", "EnterKey" },
    { 114, u"?", "HelpKey" },
    { 115, u"\u2196", "HomeKey" },
    { 116, u"\u21DE", "PageUpKey" },
    { 117, u"\u2326", "ForwardDeleteKey" },
    { 119, u"\u2198", "EndKey" },
    { 121, u"\u21DF", "PageDownKey" },
    { 123, u"\u21E0", "LeftArrowKey" },
    { 124, u"\u21E2", "RightArrowKey" },
    { 125, u"\u21E3", "DownArrowKey" },
    { 126, u"\u21E1", "UpArrowKey" },
};

// The counterpart of KeyPart for shortcuts known by their character instead of their key code. A
// glyph changed in one table needs the same change in the other, or one key would show in two
// ways.
struct CharacterPart {
    char16_t character;
    const char16_t* glyph;
    const char* name;
};

constexpr CharacterPart characterParts[] = {
    { FunctionKey::UpArrow, u"\u21E1", "UpArrowKey" },
    { FunctionKey::DownArrow, u"\u21E3", "DownArrowKey" },
    { FunctionKey::LeftArrow, u"\u21E0", "LeftArrowKey" },
    { FunctionKey::RightArrow, u"\u21E2", "RightArrowKey" },
    { FunctionKey::Delete, u"\u2326", "ForwardDeleteKey" },
    { FunctionKey::Home, u"\u2196", "HomeKey" },
    { FunctionKey::End, u"\u2198", "EndKey" },
    { FunctionKey::PageUp, u"\u21DE", "PageUpKey" },
    { FunctionKey::PageDown, u"\u21DF", "PageDownKey" },
    { FunctionKey::ClearLine, u"\u2327", "ClearKey" },
    { FunctionKey::Help, u"?", "HelpKey" },
    { KeyCharacter::Enter, u"\u2324", "EnterKey" },
    { KeyCharacter::Tab, u"\u21E5", "TabKey" },
    { KeyCharacter::Return, u"\u21A9", "ReturnKey" },
    { KeyCharacter::Escape, u"\u238B", "EscapeKey" },
    { u' ', nullptr, "SpaceKey" },
    { KeyCharacter::Delete, u"\u232B", "DeleteKey" },
};

struct ModifierPart {
    plat::ModifierFlags bit;
    const char16_t* glyph;
    const char* name;
};

// The order of the rows is the order in the text: a mask with command and shift gives the shift
// glyph and then the command glyph.
constexpr ModifierPart modifierParts[] = {
    { Flag::Control, u"\u2303", "ControlModifier" },
    { Flag::Option, u"\u2325", "OptionModifier" },
    { Flag::Shift, u"\u21E7", "ShiftModifier" },
    { Flag::Command, u"\u2318", "CommandModifier" },
    { Flag::CapsLock, u"\u21EA", "CapsLockModifier" },
};

void appendKeypadPrefix(std::string& out)
{
    // An empty text means the localization shows no prefix at all.
    std::string keypad = _HalcyonString("Commands", "KeypadModifier");
    // The prefix brings its own space, which separates it from the key that follows.
    if (!keypad.empty())
        out += plat::format("%@ ", keypad);
}

// The keyboard types whose letter keys hold a numeric keypad, sorted.
constexpr std::int32_t embeddedKeypadTypes[] = { 37, 38, 39, 195, 196, 197, 201, 202, 203, 207 };

using KeypadTable = std::array<std::uint8_t, 128>;

// A run of key codes with both ends included, so { 23, 24 } covers two codes and { 30, 30 } one.
struct Span {
    std::uint8_t first;
    std::uint8_t last;
};

// Keys that keep their code while the numeric-pad modifier is held, on either table.
constexpr Span sameOnEveryType[] = { { 0, 21 }, { 23, 24 }, { 30, 30 }, { 33, 33 }, { 39, 39 }, { 42, 43 }, { 45, 45 },
    { 48, 50 }, { 52, 53 }, { 55, 60 }, { 63, 63 }, { 68, 68 }, { 76, 76 }, { 96, 101 }, { 103, 103 }, { 105, 105 },
    { 107, 107 }, { 109, 109 }, { 111, 111 }, { 113, 113 }, { 118, 118 }, { 120, 120 }, { 122, 122 } };
// On keyboards without an embedded keypad the letter keys keep their codes, so 38 stays 38 here
// while the embedded table turns it into 83.
constexpr Span sameWithoutEmbeddedKeypad[] = { { 0, 35 }, { 37, 50 }, { 53, 53 }, { 55, 60 }, { 63, 63 }, { 68, 68 },
    { 76, 76 }, { 96, 101 }, { 103, 103 }, { 105, 105 }, { 107, 107 }, { 109, 109 }, { 111, 111 }, { 113, 113 },
    { 118, 118 }, { 120, 120 }, { 122, 122 } };
// Each pair leads from the pressed key to the key it stands for. Besides the letters and digits
// that act as keypad keys, return becomes enter (36 to 76) and the left arrow becomes home (123 to
// 115).
constexpr std::pair<std::uint8_t, std::uint8_t> embeddedKeypadMoves[]
    = { { 22, 71 }, { 25, 92 }, { 26, 89 }, { 27, 81 }, { 28, 91 }, { 29, 75 }, { 31, 88 }, { 32, 86 }, { 34, 87 },
          { 35, 67 }, { 36, 76 }, { 37, 85 }, { 38, 83 }, { 40, 84 }, { 41, 78 }, { 44, 69 }, { 46, 82 }, { 47, 65 },
          { 51, 117 }, { 123, 115 }, { 124, 119 }, { 125, 121 }, { 126, 116 } };
// Without an embedded keypad only the editing keys and arrows move, for example delete to forward
// delete (51 to 117).
constexpr std::pair<std::uint8_t, std::uint8_t> plainMoves[]
    = { { 36, 76 }, { 51, 117 }, { 52, 110 }, { 123, 115 }, { 124, 119 }, { 125, 121 }, { 126, 116 } };

// Builds a lookup table at compile time in three passes: every entry starts as 255 for no key, the
// spans then map codes to themselves, and the moves come last, so a move would win over a span
// holding the same code.
template <std::size_t S, std::size_t M>
constexpr KeypadTable makeKeypadTable(const Span (&same)[S], const std::pair<std::uint8_t, std::uint8_t> (&moves)[M])
{
    KeypadTable table {};
    for (auto& entry : table)
        entry = 255;
    for (const Span& span : same) {
        for (int code = span.first; code <= span.last; ++code)
            table[code] = static_cast<std::uint8_t>(code);
    }
    for (const auto& [from, to] : moves)
        table[from] = to;
    return table;
}

constexpr KeypadTable embeddedKeypadTable = makeKeypadTable(sameOnEveryType, embeddedKeypadMoves);
constexpr KeypadTable plainKeypadTable = makeKeypadTable(sameWithoutEmbeddedKeypad, plainMoves);
// These checks stop the build if an edit to the lists breaks one of the three kinds of entry: 38
// moves to 83, 54 has no key and 0 maps to itself.
static_assert(embeddedKeypadTable[38] == 83 && embeddedKeypadTable[54] == 255 && embeddedKeypadTable[0] == 0);
static_assert(plainKeypadTable[38] == 38 && plainKeypadTable[52] == 110 && plainKeypadTable[127] == 255);

} // namespace

// Keep the rows in ascending order of key code, because mappedCharacter finds them by binary
// search and would miss a row out of place.
const std::array<HCKeyCodeMapping, 29> __NSQorQVBKeyCodeMapping = { {
    { 64, FunctionKey::F17 },
    { 79, FunctionKey::F18 },
    { 80, FunctionKey::F19 },
    { 96, FunctionKey::F5 },
    { 97, FunctionKey::F6 },
    { 98, FunctionKey::F7 },
    { 99, FunctionKey::F3 },
    { 100, FunctionKey::F8 },
    { 101, FunctionKey::F9 },
    { 103, FunctionKey::F11 },
    { 105, FunctionKey::F13 },
    { 106, FunctionKey::F16 },
    { 107, FunctionKey::F14 },
    { 109, FunctionKey::F10 },
    { 111, FunctionKey::F12 },
    { 113, FunctionKey::F15 },
    { 114, FunctionKey::Help },
    { 115, FunctionKey::Home },
    { 116, FunctionKey::PageUp },
    { 117, FunctionKey::Delete },
    { 118, FunctionKey::F4 },
    { 119, FunctionKey::End },
    { 120, FunctionKey::F2 },
    { 121, FunctionKey::PageDown },
    { 122, FunctionKey::F1 },
    { 123, FunctionKey::LeftArrow },
    { 124, FunctionKey::RightArrow },
    { 125, FunctionKey::DownArrow },
    { 126, FunctionKey::UpArrow },
} };

namespace {

char16_t mappedCharacter(std::uint16_t keyCode)
{
    // The search stops at the first code that is not smaller, so the equality test below is needed
    // for gaps: 102 lands on the row for 103 and has to give 0.
    auto found = std::lower_bound(__NSQorQVBKeyCodeMapping.begin(), __NSQorQVBKeyCodeMapping.end(), keyCode,
        [](const HCKeyCodeMapping& entry, std::uint16_t code) { return entry.keyCode < code; });
    if (found != __NSQorQVBKeyCodeMapping.end() && found->keyCode == keyCode)
        return found->character;
    return 0;
}

bool hasMappedCharacter(std::uint16_t keyCode)
{
    // A coarse test that lets through every code in the table but also the gaps 102, 104, 108, 110
    // and 112. A true answer therefore does not promise a character, and callers still have to
    // check for 0.
    return keyCode == 64 || keyCode == 79 || keyCode == 80 || (keyCode >= 96 && keyCode <= 126);
}

} // namespace

char16_t _characterForKeyCodeUsingKeyboardID(std::uint16_t keyCode, std::int32_t keyboardID)
{
    // Modifier keys and the two input-mode keys leave here, so the layout is never asked for a
    // character for them.
    if ((keyCode >= 55 && keyCode <= 59) || keyCode == 63 || keyCode == 102 || keyCode == 104)
        return 0;
    // Clear and delete have no row in the mapping table, so their characters are fixed here, ahead
    // of the layout.
    if (keyCode == 71)
        return FunctionKey::ClearLine;
    if (keyCode == 51)
        return KeyCharacter::Delete;
    // A gap in the table, such as 110, yields 0 and goes on to the layout translation below.
    if (hasMappedCharacter(keyCode)) {
        if (char16_t c = mappedCharacter(keyCode))
            return c;
    }
    std::u16string text = translate(keyCode, keyboardID);
    // The result has room for one UTF-16 unit. An empty text, a sequence of several characters or
    // a character outside the basic plane, which takes two units, gives 0.
    return text.size() == 1 ? text.front() : 0;
}

std::string _characterStringForKeyCodeUsingKeyboardID(std::uint16_t keyCode, std::int32_t keyboardID)
{
    return _characterStringFromCharacter(_characterForKeyCodeUsingKeyboardID(keyCode, keyboardID));
}

std::string _characterStringFromCharacter(char16_t character)
{
    if (character == 0)
        return {};
    // Function keys get a computed name, so U+F704 becomes "NSF1FunctionKey";
    // _characterFromCharactersString takes the same form apart again.
    if (isFunctionKeyCharacter(character))
        return plat::format("NS%@FunctionKey", functionKeyName(character));
    for (const Name& entry : symbolicNames) {
        if (entry.character == character)
            return entry.name;
    }
    return unitString(character);
}

char16_t _characterFromCharactersString(std::string_view string)
{
    // Tested first because every symbolic name is longer than one unit, so a single unit can only
    // mean itself.
    if (plat::utf16Length(string) == 1)
        return plat::characterAt(string, 0);
    for (const Name& entry : symbolicNames) {
        if (string == entry.name)
            return entry.character;
    }
    // "NSF1FunctionKey" to "NSF35FunctionKey", written without leading zeros.
    constexpr std::string_view prefix = "NSF";
    constexpr std::string_view suffix = "FunctionKey";
    // The length test guarantees at least one character between prefix and suffix, which front()
    // below relies on. It also refuses "NSFunctionKey", where the two would overlap: it has 13
    // characters and more than 14 are needed.
    if (string.size() <= prefix.size() + suffix.size() || !string.starts_with(prefix) || !string.ends_with(suffix))
        return 0;
    std::string_view digits = string.substr(prefix.size(), string.size() - prefix.size() - suffix.size());
    // At most two digits keeps the number small, and refusing a leading zero leaves one spelling
    // for each key, so "NSF05FunctionKey" gives 0.
    if (digits.size() > 2 || digits.front() == '0'
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    int number = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
    if (number < 1 || number > 35)
        return 0;
    // For "NSF12FunctionKey" the number is 12 and the result U+F704 + 11 = U+F70F.
    return static_cast<char16_t>(FunctionKey::F1 + number - 1);
}

std::string _keyEquivalentForModifierMask(plat::ModifierFlags mask, bool textOnly)
{
    std::string text;
    for (const ModifierPart& part : modifierParts) {
        // The parts are joined without a separator, so any space between localised names has to
        // come from the strings themselves.
        if (mask & part.bit)
            text += textOnly ? _HalcyonString("Commands", part.name) : units(part.glyph);
    }
    return text;
}

std::optional<std::string> _keyEquivalentForKeyCode(std::uint16_t keyCode, plat::ModifierFlags mask, bool textOnly)
{
    return _keyEquivalentForKeyCodeUsingKeyboardID(keyCode, mask, 0, textOnly, false);
}

std::optional<std::string> _keyEquivalentForKeyCodeUsingKeyboardID(
    std::uint16_t keyCode, plat::ModifierFlags mask, std::int32_t keyboardID, bool textOnly, bool keepCase)
{
    std::string text = _keyEquivalentForModifierMask(mask, textOnly);
    // Arrow keys carry the numeric-pad bit by nature, as _updateModifiersForKeyCode sets it.
    // Without this exception an ordinary arrow would be shown as a keypad key.
    bool isArrow = keyCode >= 123 && keyCode <= 126;
    if ((mask & Flag::NumericPad) && !isArrow)
        appendKeypadPrefix(text);

    auto part = std::find_if(
        std::begin(keyParts), std::end(keyParts), [&](const KeyPart& entry) { return entry.keyCode == keyCode; });
    if (part != std::end(keyParts)) {
        text += (textOnly || !part->glyph) ? _HalcyonString("Commands", part->name) : units(part->glyph);
    } else if (keyCode == 102) {
        // The two input-mode keys show fixed Japanese text, whatever textOnly asks for.
        text += units(u"\u82F1\u6570");
    } else if (keyCode == 104) {
        text += units(u"\u304B\u306A");
    } else if (char16_t c = hasMappedCharacter(keyCode) ? mappedCharacter(keyCode) : 0;
               c && isFunctionKeyCharacter(c)) {
        text += functionKeyName(c);
    } else {
        // This exit drops the modifier text gathered so far. It depends on the keyboard ID being
        // passed in, so the layout handles key 110 for other IDs.
        if (keyCode == 110 && keyboardID == plat::KeyboardType::JIS)
            return std::nullopt;
        std::u16string translated = translate(keyCode, keyboardID);
        if (!translated.empty()) {
            std::string key = units(translated);
            // The letter ß is left alone because its upper-case form is the two letters SS, which
            // would not match the key.
            text += (translated.front() == 0x00DF || keepCase) ? key : plat::uppercaseString(key);
        }
    }
    if (text.empty())
        return std::nullopt;
    return text;
}

std::optional<std::string> _abbreviatedKeyEquivalentForKeyCode(std::uint16_t keyCode)
{
    static constexpr const char* names[]
        = { "Abbr_CommandKey", "Abbr_ShiftKey", "Abbr_CapsLockKey", "Abbr_OptionKey", "Abbr_ControlKey" };
    // The range also keeps the index valid: 55 gives 0 and 59 gives 4, so the names must stay in
    // the order of the key codes.
    if (keyCode < 55 || keyCode > 59)
        return std::nullopt;
    std::string text = _HalcyonString("Commands", names[keyCode - 55]);
    if (text.empty())
        return std::nullopt;
    return text;
}

std::string _keyEquivalentForCharacter(char16_t character, plat::ModifierFlags mask, bool textOnly)
{
    std::string text = _keyEquivalentForModifierMask(mask, textOnly);
    // The four arrow characters are adjacent, U+F700 to U+F703, so one range covers them. They
    // take no keypad prefix, as in the key-code version.
    bool isArrow = character >= FunctionKey::UpArrow && character <= FunctionKey::RightArrow;
    if ((mask & Flag::NumericPad) && !isArrow)
        appendKeypadPrefix(text);

    if (isFunctionKeyCharacter(character))
        return text + functionKeyName(character);
    for (const CharacterPart& part : characterParts) {
        if (part.character == character) {
            text += (textOnly || !part.glyph) ? _HalcyonString("Commands", part.name) : units(part.glyph);
            return text;
        }
    }
    // A character without a row is added with its case unchanged. Character 0 adds nothing, which
    // leaves only the modifiers and a possible prefix.
    if (character != 0)
        text += unitString(character);
    return text;
}

plat::ModifierFlags _updateModifiersForKeyCode(std::uint16_t keyCode, plat::ModifierFlags mask)
{
    std::uint32_t flag = 0;
    QorEventFlagForVirtualKeyCode(keyCode, &flag);
    // The mask keeps the general modifier bit and drops the device bits: command gives 0x100008,
    // of which 0x100000 remains. The function bit is outside KeyFlagBits and is cleared from the
    // old mask, so only the rules below can set it.
    plat::ModifierFlags result = (mask & ~Flag::Function) | (flag & KeyFlagBits);
    if (keyCode < 64 || keyCode > 126)
        return result;
    // Help (114) is left out, so it gets only its own help flag. Clear (71) counts as a function
    // key here although it sits on the keypad.
    bool functionKey = keyCode == 64 || keyCode == 71 || keyCode == 79 || keyCode == 80
        || (keyCode >= 96 && keyCode <= 101) || keyCode == 103 || (keyCode >= 105 && keyCode <= 107) || keyCode == 109
        || keyCode == 111 || keyCode == 113 || (keyCode >= 115 && keyCode <= 122);
    // The three groups exclude each other: home (115) gets function and loses numeric pad, the
    // left arrow (123) gets both, and enter (76) gets numeric pad alone. Other keypad keys already
    // have their bit from the flag above.
    if (functionKey)
        result = (result & ~Flag::NumericPad) | Flag::Function;
    else if (keyCode >= 123)
        result |= NumericPadAndFunction;
    else if (keyCode == 76)
        result |= Flag::NumericPad;
    return result;
}

plat::ModifierFlags _updateModifiersForCharacter(char16_t character, plat::ModifierFlags mask)
{
    // The arrows lie below F1, so this range and the next do not overlap. The left arrow gets the
    // same two bits here as key code 123 does in _updateModifiersForKeyCode, which keeps both ways
    // of describing a shortcut equal.
    if (character >= FunctionKey::UpArrow && character <= FunctionKey::RightArrow)
        return mask | NumericPadAndFunction;
    if (character >= FunctionKey::F1 && character <= FunctionKey::ModeSwitch)
        return (mask & ~Flag::NumericPad) | Flag::Function;
    if (character == KeyCharacter::Enter)
        return (mask & ~Flag::Function) | Flag::NumericPad;
    // The numeric-pad bit is left as it came, because the character alone cannot tell a keypad 5
    // from the 5 in the digit row.
    return mask & ~Flag::Function;
}

std::uint16_t _keyCodeModifiedForEmbeddedKeyPadIfNecessary(
    std::uint16_t keyCode, plat::ModifierFlags mask, std::int32_t keyboardType)
{
    if (!(mask & Flag::NumericPad))
        return keyCode;
    // Binary search needs the list of keyboard types to stay sorted. A type not in the list uses
    // the plain table.
    bool embedded = std::binary_search(std::begin(embeddedKeypadTypes), std::end(embeddedKeypadTypes), keyboardType);
    const KeypadTable& table = embedded ? embeddedKeypadTable : plainKeypadTable;
    // Keeping seven bits holds the index within the 128 entries. With the numeric-pad bit set, key
    // 38 becomes 83 on an embedded keypad type and stays 38 on others.
    return table[keyCode & 0x7F];
}

bool QorEventFlagForVirtualKeyCode(std::uint16_t keyCode, std::uint32_t* flag)
{
    // One row per code from 54 to 63, so the index is the code minus 54. The low bits name the
    // side: left and right command share 0x100000 and differ in 0x08 and 0x10.
    static constexpr std::uint32_t modifierFlags[] = {
        0x100010, // 54 right command
        0x100008, // 55 command
        0x20002, // 56 shift
        0x10000, // 57 caps lock
        0x80020, // 58 option
        0x40001, // 59 control
        0x20004, // 60 right shift
        0x80040, // 61 right option
        0x42000, // 62 right control
        0x800000, // 63 function
    };
    if (keyCode >= 54 && keyCode <= 63) {
        if (flag)
            *flag = modifierFlags[keyCode - 54];
        return false;
    }
    std::uint32_t result = 0;
    // The arrows count as keypad keys here, which is where their numeric-pad bit comes from. Clear
    // (71) does not.
    bool keypad = keyCode == 65 || keyCode == 67 || keyCode == 69 || keyCode == 75 || keyCode == 76 || keyCode == 78
        || (keyCode >= 81 && keyCode <= 89) || keyCode == 91 || keyCode == 92 || (keyCode >= 123 && keyCode <= 126);
    if (keypad)
        result = static_cast<std::uint32_t>(Flag::NumericPad);
    else if (keyCode == 114)
        result = static_cast<std::uint32_t>(Flag::Help);
    if (flag)
        *flag = result;
    // True also when the flag is 0, so the result says only that the key is not a modifier.
    return true;
}

plat::ModifierFlags EventModifiersToCGSFlags(std::uint32_t modifiers)
{
    // The old bits sit at other positions than the mask's, so each is tested and translated alone:
    // 0x0300 gives command and shift.
    plat::ModifierFlags mask = 0;
    if (modifiers & 0x0100)
        mask |= Flag::Command;
    if (modifiers & 0x0200)
        mask |= Flag::Shift;
    if (modifiers & 0x0400)
        mask |= Flag::CapsLock;
    if (modifiers & 0x0800)
        mask |= Flag::Option;
    if (modifiers & 0x1000)
        mask |= Flag::Control;
    return mask;
}

plat::ModifierFlags _modifierMaskForKeyCode(std::uint16_t keyCode)
{
    switch (keyCode) {
    case 55:
        return Flag::Command;
    case 56:
        return Flag::Shift;
    case 58:
        return Flag::Option;
    case 59:
        return Flag::Control;
    case 63:
        return Flag::NumericPad;
    default:
        return 0;
    }
}

bool _isKeyCodeAModifier(std::uint16_t keyCode)
{
    return (keyCode >= 55 && keyCode <= 59) || keyCode == 63;
}

bool KeyMapExists(std::int16_t keyboardType)
{
    return plat::Keyboard::keyCapData(keyboardType).has_value();
}

std::string charactersIgnoringAllModifiers(const plat::Event& event)
{
    if (event.keyCode() == 51)
        return unitString(KeyCharacter::Delete);
    // ID 0 selects the source the user is typing with. A result of 0 may still mean a text of
    // several units, so the layout is asked again below for the whole text.
    if (char16_t c = _characterForKeyCodeUsingKeyboardID(event.keyCode(), 0))
        return unitString(c);
    // Without dead-key state, the layout's text for the key is all there is to ask.
    std::u16string text = plat::Keyboard::translateKeyCode(event.keyCode(), plat::Keyboard::currentInputSource());
    // The empty text is logged with the key code and the layout's identifier, since nothing else
    // would show why the key had no effect.
    if (text.empty()) {
        plat::log(plat::format("Key code %u gives no text on the keyboard layout \"%@\"; the key is not handled",
            unsigned(event.keyCode()), plat::Keyboard::currentInputSource().identifier));
        return {};
    }
    return units(text);
}
