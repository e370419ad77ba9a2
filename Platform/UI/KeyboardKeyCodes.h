#pragma once

#include <cstdint>
#include <optional>

namespace plat {

/// Virtual key codes: hardware-independent numbers of physical key positions, as events carry them
/// and command-set files store them. The letters name the key's place on a US keyboard, not what
/// the user's layout prints on it.
namespace KeyCode {
    inline constexpr std::uint16_t A = 0;
    inline constexpr std::uint16_t S = 1;
    inline constexpr std::uint16_t D = 2;
    inline constexpr std::uint16_t F = 3;
    inline constexpr std::uint16_t H = 4;
    inline constexpr std::uint16_t G = 5;
    inline constexpr std::uint16_t Z = 6;
    inline constexpr std::uint16_t X = 7;
    inline constexpr std::uint16_t C = 8;
    inline constexpr std::uint16_t V = 9;
    /// The extra key of ISO keyboards, beside the left shift key.
    inline constexpr std::uint16_t ISOSection = 10;
    inline constexpr std::uint16_t B = 11;
    inline constexpr std::uint16_t Q = 12;
    inline constexpr std::uint16_t W = 13;
    inline constexpr std::uint16_t E = 14;
    inline constexpr std::uint16_t R = 15;
    inline constexpr std::uint16_t Y = 16;
    inline constexpr std::uint16_t T = 17;
    inline constexpr std::uint16_t One = 18;
    inline constexpr std::uint16_t Two = 19;
    inline constexpr std::uint16_t Three = 20;
    inline constexpr std::uint16_t Four = 21;
    inline constexpr std::uint16_t Six = 22;
    inline constexpr std::uint16_t Five = 23;
    inline constexpr std::uint16_t Equal = 24;
    inline constexpr std::uint16_t Nine = 25;
    inline constexpr std::uint16_t Seven = 26;
    inline constexpr std::uint16_t Minus = 27;
    inline constexpr std::uint16_t Eight = 28;
    inline constexpr std::uint16_t Zero = 29;
    inline constexpr std::uint16_t RightBracket = 30;
    inline constexpr std::uint16_t O = 31;
    inline constexpr std::uint16_t U = 32;
    inline constexpr std::uint16_t LeftBracket = 33;
    inline constexpr std::uint16_t I = 34;
    inline constexpr std::uint16_t P = 35;
    inline constexpr std::uint16_t Return = 36;
    inline constexpr std::uint16_t L = 37;
    inline constexpr std::uint16_t J = 38;
    inline constexpr std::uint16_t Quote = 39;
    inline constexpr std::uint16_t K = 40;
    inline constexpr std::uint16_t Semicolon = 41;
    inline constexpr std::uint16_t Backslash = 42;
    inline constexpr std::uint16_t Comma = 43;
    inline constexpr std::uint16_t Slash = 44;
    inline constexpr std::uint16_t N = 45;
    inline constexpr std::uint16_t M = 46;
    inline constexpr std::uint16_t Period = 47;
    inline constexpr std::uint16_t Tab = 48;
    inline constexpr std::uint16_t Space = 49;
    /// The key left of 1 on ANSI keyboards.
    inline constexpr std::uint16_t Grave = 50;
    /// Backward delete (backspace).
    inline constexpr std::uint16_t Delete = 51;
    /// The enter key of small keyboards without a keypad.
    inline constexpr std::uint16_t Enter = 52;
    inline constexpr std::uint16_t Escape = 53;
    inline constexpr std::uint16_t RightCommand = 54;
    inline constexpr std::uint16_t Command = 55;
    inline constexpr std::uint16_t Shift = 56;
    inline constexpr std::uint16_t CapsLock = 57;
    inline constexpr std::uint16_t Option = 58;
    inline constexpr std::uint16_t Control = 59;
    inline constexpr std::uint16_t RightShift = 60;
    inline constexpr std::uint16_t RightOption = 61;
    inline constexpr std::uint16_t RightControl = 62;
    inline constexpr std::uint16_t Function = 63;
    inline constexpr std::uint16_t F17 = 64;
    inline constexpr std::uint16_t KeypadDecimal = 65;
    inline constexpr std::uint16_t KeypadMultiply = 67;
    inline constexpr std::uint16_t KeypadPlus = 69;
    inline constexpr std::uint16_t KeypadClear = 71;
    inline constexpr std::uint16_t VolumeUp = 72;
    inline constexpr std::uint16_t VolumeDown = 73;
    inline constexpr std::uint16_t Mute = 74;
    inline constexpr std::uint16_t KeypadDivide = 75;
    inline constexpr std::uint16_t KeypadEnter = 76;
    inline constexpr std::uint16_t KeypadMinus = 78;
    inline constexpr std::uint16_t F18 = 79;
    inline constexpr std::uint16_t F19 = 80;
    inline constexpr std::uint16_t KeypadEquals = 81;
    inline constexpr std::uint16_t Keypad0 = 82;
    inline constexpr std::uint16_t Keypad1 = 83;
    inline constexpr std::uint16_t Keypad2 = 84;
    inline constexpr std::uint16_t Keypad3 = 85;
    inline constexpr std::uint16_t Keypad4 = 86;
    inline constexpr std::uint16_t Keypad5 = 87;
    inline constexpr std::uint16_t Keypad6 = 88;
    inline constexpr std::uint16_t Keypad7 = 89;
    inline constexpr std::uint16_t F20 = 90;
    inline constexpr std::uint16_t Keypad8 = 91;
    inline constexpr std::uint16_t Keypad9 = 92;
    inline constexpr std::uint16_t JISYen = 93;
    inline constexpr std::uint16_t JISUnderscore = 94;
    inline constexpr std::uint16_t JISKeypadComma = 95;
    inline constexpr std::uint16_t F5 = 96;
    inline constexpr std::uint16_t F6 = 97;
    inline constexpr std::uint16_t F7 = 98;
    inline constexpr std::uint16_t F3 = 99;
    inline constexpr std::uint16_t F8 = 100;
    inline constexpr std::uint16_t F9 = 101;
    /// The two input-mode keys of Japanese keyboards (alphanumeric, kana).
    inline constexpr std::uint16_t JISEisu = 102;
    inline constexpr std::uint16_t F11 = 103;
    inline constexpr std::uint16_t JISKana = 104;
    inline constexpr std::uint16_t F13 = 105;
    inline constexpr std::uint16_t F16 = 106;
    inline constexpr std::uint16_t F14 = 107;
    inline constexpr std::uint16_t F10 = 109;
    /// The context-menu key of PC keyboards.
    inline constexpr std::uint16_t ContextMenu = 110;
    inline constexpr std::uint16_t F12 = 111;
    inline constexpr std::uint16_t F15 = 113;
    /// Help; the insert key of PC keyboards sits here.
    inline constexpr std::uint16_t Help = 114;
    inline constexpr std::uint16_t Home = 115;
    inline constexpr std::uint16_t PageUp = 116;
    inline constexpr std::uint16_t ForwardDelete = 117;
    inline constexpr std::uint16_t F4 = 118;
    inline constexpr std::uint16_t End = 119;
    inline constexpr std::uint16_t F2 = 120;
    inline constexpr std::uint16_t PageDown = 121;
    inline constexpr std::uint16_t F1 = 122;
    inline constexpr std::uint16_t LeftArrow = 123;
    inline constexpr std::uint16_t RightArrow = 124;
    inline constexpr std::uint16_t DownArrow = 125;
    inline constexpr std::uint16_t UpArrow = 126;
} // namespace KeyCode

/// What one virtual key code is on a Linux keyboard: its evdev code (0 when Linux has no such
/// key), and how its character is found.
struct KeyCodeEntry {
    enum class Kind : std::uint8_t {
        /// The layout decides (letters, digits, punctuation).
        Layout,
        /// The layout with NumLock on, whatever NumLock says now: the keypad's decimal key, which
        /// types "," on some layouts.
        Keypad,
        /// A fixed character the layout does not give in the form events need: return, tab,
        /// escape, enter, the keypad's digits and operators, function and arrow keys.
        Fixed,
        /// No character: modifier keys, input-mode keys, keys Linux lacks.
        None,
    };
    std::uint16_t evdevCode {};
    Kind kind { Kind::None };
    char16_t character {};
};

/// The entry of a virtual key code; none for codes above 127 and the unassigned codes in between.
std::optional<KeyCodeEntry> keyCodeEntry(std::uint16_t keyCode) noexcept;

} // namespace plat
