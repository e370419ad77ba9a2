/*
 * Describes what each virtual key code stands for on a Linux keyboard: its evdev code and whether
 * its text is fixed, comes from the layout or is absent. The rows are written as a readable list
 * with one small helper per kind, then spread at compile time into an array indexed by key code. A
 * lookup at run time is therefore a bounds check and an array read, with no initialisation order
 * to mind. A separate flag per slot tells a code that has a row from a gap in the numbering.
 */
#include "Platform/UI/KeyboardKeyCodes.h"

#include "Platform/Foundation/Event.h"

#include <array>
#include <linux/input-event-codes.h>

namespace plat {

namespace {

    using Kind = KeyCodeEntry::Kind;

    // The form the list is written in. It carries its own key code, so rows may stand in any
    // order; once in the table, the index takes over that role and the code is dropped.
    struct Row {
        std::uint16_t keyCode;
        std::uint16_t evdevCode;
        Kind kind;
        char16_t character;
    };

    // For keys whose text depends on the layout. The character is 0 because the keymap supplies
    // it, found through the evdev code, so a wrong evdev code here would type another key's
    // character.
    constexpr Row layout(std::uint16_t keyCode, std::uint16_t evdev)
    {
        return { keyCode, evdev, Kind::Layout, 0 };
    }
    // Like a layout key, but the kind tells the translation to lock NumLock first. It serves the
    // decimal and comma keys, whose character may differ between layouts; the keypad digits and
    // operators are fixed instead.
    constexpr Row keypad(std::uint16_t keyCode, std::uint16_t evdev)
    {
        return { keyCode, evdev, Kind::Keypad, 0 };
    }
    // For keys that give the same character on every layout. The translation returns the character
    // without using the evdev code, which is why Enter can have 0 there and still type. The
    // character is one UTF-16 unit, so a fixed key cannot hold anything above U+FFFF.
    constexpr Row fixed(std::uint16_t keyCode, std::uint16_t evdev, char16_t c)
    {
        return { keyCode, evdev, Kind::Fixed, c };
    }
    // For keys that type nothing, such as modifiers and volume keys. They still get a row, so a
    // lookup finds them and their evdev code; leaving the row out would make them look like
    // unknown codes. Function has the evdev code 0, which the Linux header reserves and gives to
    // no key.
    constexpr Row none(std::uint16_t keyCode, std::uint16_t evdev)
    {
        return { keyCode, evdev, Kind::None, 0 };
    }

    // Evdev codes are those of a standard PC keyboard; the ISO key beside the left shift is KEY_102ND,
    // the help position is the PC's insert key, and the key left of 1 is KEY_GRAVE.
    constexpr auto rows = std::to_array<Row>({
        layout(KeyCode::A, KEY_A),
        layout(KeyCode::S, KEY_S),
        layout(KeyCode::D, KEY_D),
        layout(KeyCode::F, KEY_F),
        layout(KeyCode::H, KEY_H),
        layout(KeyCode::G, KEY_G),
        layout(KeyCode::Z, KEY_Z),
        layout(KeyCode::X, KEY_X),
        layout(KeyCode::C, KEY_C),
        layout(KeyCode::V, KEY_V),
        layout(KeyCode::ISOSection, KEY_102ND),
        layout(KeyCode::B, KEY_B),
        layout(KeyCode::Q, KEY_Q),
        layout(KeyCode::W, KEY_W),
        layout(KeyCode::E, KEY_E),
        layout(KeyCode::R, KEY_R),
        layout(KeyCode::Y, KEY_Y),
        layout(KeyCode::T, KEY_T),
        layout(KeyCode::One, KEY_1),
        layout(KeyCode::Two, KEY_2),
        layout(KeyCode::Three, KEY_3),
        layout(KeyCode::Four, KEY_4),
        layout(KeyCode::Six, KEY_6),
        layout(KeyCode::Five, KEY_5),
        layout(KeyCode::Equal, KEY_EQUAL),
        layout(KeyCode::Nine, KEY_9),
        layout(KeyCode::Seven, KEY_7),
        layout(KeyCode::Minus, KEY_MINUS),
        layout(KeyCode::Eight, KEY_8),
        layout(KeyCode::Zero, KEY_0),
        layout(KeyCode::RightBracket, KEY_RIGHTBRACE),
        layout(KeyCode::O, KEY_O),
        layout(KeyCode::U, KEY_U),
        layout(KeyCode::LeftBracket, KEY_LEFTBRACE),
        layout(KeyCode::I, KEY_I),
        layout(KeyCode::P, KEY_P),
        fixed(KeyCode::Return, KEY_ENTER, KeyCharacter::Return),
        layout(KeyCode::L, KEY_L),
        layout(KeyCode::J, KEY_J),
        layout(KeyCode::Quote, KEY_APOSTROPHE),
        layout(KeyCode::K, KEY_K),
        layout(KeyCode::Semicolon, KEY_SEMICOLON),
        layout(KeyCode::Backslash, KEY_BACKSLASH),
        layout(KeyCode::Comma, KEY_COMMA),
        layout(KeyCode::Slash, KEY_SLASH),
        layout(KeyCode::N, KEY_N),
        layout(KeyCode::M, KEY_M),
        layout(KeyCode::Period, KEY_DOT),
        fixed(KeyCode::Tab, KEY_TAB, KeyCharacter::Tab),
        fixed(KeyCode::Space, KEY_SPACE, u' '),
        layout(KeyCode::Grave, KEY_GRAVE),
        fixed(KeyCode::Delete, KEY_BACKSPACE, KeyCharacter::Delete),
        fixed(KeyCode::Enter, 0, KeyCharacter::Enter),
        fixed(KeyCode::Escape, KEY_ESC, KeyCharacter::Escape),
        none(KeyCode::RightCommand, KEY_RIGHTMETA),
        none(KeyCode::Command, KEY_LEFTMETA),
        none(KeyCode::Shift, KEY_LEFTSHIFT),
        none(KeyCode::CapsLock, KEY_CAPSLOCK),
        none(KeyCode::Option, KEY_LEFTALT),
        none(KeyCode::Control, KEY_LEFTCTRL),
        none(KeyCode::RightShift, KEY_RIGHTSHIFT),
        none(KeyCode::RightOption, KEY_RIGHTALT),
        none(KeyCode::RightControl, KEY_RIGHTCTRL),
        none(KeyCode::Function, 0),
        fixed(KeyCode::F17, KEY_F17, FunctionKey::F17),
        keypad(KeyCode::KeypadDecimal, KEY_KPDOT),
        fixed(KeyCode::KeypadMultiply, KEY_KPASTERISK, u'*'),
        fixed(KeyCode::KeypadPlus, KEY_KPPLUS, u'+'),
        fixed(KeyCode::KeypadClear, KEY_NUMLOCK, FunctionKey::ClearLine),
        none(KeyCode::VolumeUp, KEY_VOLUMEUP),
        none(KeyCode::VolumeDown, KEY_VOLUMEDOWN),
        none(KeyCode::Mute, KEY_MUTE),
        fixed(KeyCode::KeypadDivide, KEY_KPSLASH, u'/'),
        fixed(KeyCode::KeypadEnter, KEY_KPENTER, KeyCharacter::Enter),
        fixed(KeyCode::KeypadMinus, KEY_KPMINUS, u'-'),
        fixed(KeyCode::F18, KEY_F18, FunctionKey::F18),
        fixed(KeyCode::F19, KEY_F19, FunctionKey::F19),
        fixed(KeyCode::KeypadEquals, KEY_KPEQUAL, u'='),
        fixed(KeyCode::Keypad0, KEY_KP0, u'0'),
        fixed(KeyCode::Keypad1, KEY_KP1, u'1'),
        fixed(KeyCode::Keypad2, KEY_KP2, u'2'),
        fixed(KeyCode::Keypad3, KEY_KP3, u'3'),
        fixed(KeyCode::Keypad4, KEY_KP4, u'4'),
        fixed(KeyCode::Keypad5, KEY_KP5, u'5'),
        fixed(KeyCode::Keypad6, KEY_KP6, u'6'),
        fixed(KeyCode::Keypad7, KEY_KP7, u'7'),
        fixed(KeyCode::F20, KEY_F20, FunctionKey::F20),
        fixed(KeyCode::Keypad8, KEY_KP8, u'8'),
        fixed(KeyCode::Keypad9, KEY_KP9, u'9'),
        layout(KeyCode::JISYen, KEY_YEN),
        layout(KeyCode::JISUnderscore, KEY_RO),
        keypad(KeyCode::JISKeypadComma, KEY_KPJPCOMMA),
        fixed(KeyCode::F5, KEY_F5, FunctionKey::F5),
        fixed(KeyCode::F6, KEY_F6, FunctionKey::F6),
        fixed(KeyCode::F7, KEY_F7, FunctionKey::F7),
        fixed(KeyCode::F3, KEY_F3, FunctionKey::F3),
        fixed(KeyCode::F8, KEY_F8, FunctionKey::F8),
        fixed(KeyCode::F9, KEY_F9, FunctionKey::F9),
        none(KeyCode::JISEisu, KEY_MUHENKAN),
        fixed(KeyCode::F11, KEY_F11, FunctionKey::F11),
        none(KeyCode::JISKana, KEY_HENKAN),
        fixed(KeyCode::F13, KEY_F13, FunctionKey::F13),
        fixed(KeyCode::F16, KEY_F16, FunctionKey::F16),
        fixed(KeyCode::F14, KEY_F14, FunctionKey::F14),
        fixed(KeyCode::F10, KEY_F10, FunctionKey::F10),
        layout(KeyCode::ContextMenu, KEY_COMPOSE),
        fixed(KeyCode::F12, KEY_F12, FunctionKey::F12),
        fixed(KeyCode::F15, KEY_F15, FunctionKey::F15),
        fixed(KeyCode::Help, KEY_INSERT, FunctionKey::Help),
        fixed(KeyCode::Home, KEY_HOME, FunctionKey::Home),
        fixed(KeyCode::PageUp, KEY_PAGEUP, FunctionKey::PageUp),
        fixed(KeyCode::ForwardDelete, KEY_DELETE, FunctionKey::Delete),
        fixed(KeyCode::F4, KEY_F4, FunctionKey::F4),
        fixed(KeyCode::End, KEY_END, FunctionKey::End),
        fixed(KeyCode::F2, KEY_F2, FunctionKey::F2),
        fixed(KeyCode::PageDown, KEY_PAGEDOWN, FunctionKey::PageDown),
        fixed(KeyCode::F1, KEY_F1, FunctionKey::F1),
        fixed(KeyCode::LeftArrow, KEY_LEFT, FunctionKey::LeftArrow),
        fixed(KeyCode::RightArrow, KEY_RIGHT, FunctionKey::RightArrow),
        fixed(KeyCode::DownArrow, KEY_DOWN, FunctionKey::DownArrow),
        fixed(KeyCode::UpArrow, KEY_UP, FunctionKey::UpArrow),
    });
    // Every code from 0 to 126 except 66, 68, 70, 77, 108 and 112, which no keyboard sends.
    static_assert(rows.size() == 121);

    // The 128 slots cover codes 0 to 127, one more than the highest code in the list. The flags
    // are needed because a slot without a row still holds a default entry, which a caller could
    // not tell from a real one.
    struct Table {
        std::array<KeyCodeEntry, 128> entries {};
        std::array<bool, 128> present {};
    };

    // Runs at compile time, so a row with a key code of 128 or more stops the build instead of
    // writing past the arrays.
    constexpr Table makeTable()
    {
        Table table;
        // Each key code should have one row: a later row for the same code replaces the earlier
        // one, and the check on the number of rows counts rows, not distinct codes.
        for (const Row& row : rows) {
            table.entries[row.keyCode] = { row.evdevCode, row.kind, row.character };
            table.present[row.keyCode] = true;
        }
        return table;
    }

    // Being a constant, the table is ready before any code runs and can be read from any thread.
    constexpr Table table = makeTable();

} // namespace

// Answers none for a code without a row, while a key that types nothing gives an entry of kind
// None. Callers that need the evdev code of a modifier key rely on that difference. The entry is
// returned by value.
std::optional<KeyCodeEntry> keyCodeEntry(std::uint16_t keyCode) noexcept
{
    // The range is tested first, as it guards the index into the flags: 200 fails the range test,
    // while 66 is within range but has no row and fails the second.
    if (keyCode >= table.entries.size() || !table.present[keyCode])
        return std::nullopt;
    return table.entries[keyCode];
}

} // namespace plat
