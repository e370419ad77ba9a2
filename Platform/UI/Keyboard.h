#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/UI/KeyboardKeyCodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// One keyboard input source: an xkb keymap description and what the framework asks of it.
struct KeyboardInputSource {
    /// The layout as the user names it: "us", "fr", "de(nodeadkeys)".
    std::string identifier;
    std::string rules;
    std::string model;
    std::string layout;
    std::string variant;
    /// The keymap group that holds the layout; 0 for the one-layout keymaps made here.
    std::uint32_t layoutIndex {};
    /// A stable number per layout ("us" 0, "fr" 1, "gb" 2, "de" 3, "it" 4, "es" 8, "nl" 26,
    /// "jp" 16384); -1 for a layout outside the list.
    std::int32_t layoutNumber { -1 };
    /// Language identifiers ("fr"), most fitting first; empty when unknown.
    std::vector<std::string> languages;
    /// A source used through the Japanese input method.
    bool isJapaneseInputMethod {};

    /// "ja" for the Japanese input method, else the first language; empty when none.
    std::string language() const;
};

/// Hardware keyboard types, derived from the xkb model; the low 8 bits of the number are the type.
namespace KeyboardType {
    inline constexpr std::int32_t ANSI = 40;
    inline constexpr std::int32_t ISO = 41;
    inline constexpr std::int32_t JIS = 42;
} // namespace KeyboardType

/// The user's keyboard: installed input sources, the current one, the hardware type, and the
/// translation of virtual key codes through a layout (xkbcommon with the system's keyboard data).
/// Main thread only; holds no state but the test overrides and a cache of compiled keymaps.
///
/// The current source is the programmatic override when set, else the one the window server
/// reports (the X server's layout), else HALCYON_KEYBOARD_LAYOUT ("fr", "de(nodeadkeys)"), else "us". The keyboard type
/// is the override when set, else it follows the xkb model: HALCYON_KEYBOARD_MODEL when set, else "pc104" for "us",
/// "jp106" for "jp" and "pc105" otherwise.
class Keyboard {
public:
    /// The installed sources, in layout-number order.
    static const std::vector<KeyboardInputSource>& inputSources();
    /// The first installed source with that layout number; none when no source has it.
    static std::optional<KeyboardInputSource> inputSourceWithLayoutNumber(std::int32_t layoutNumber);
    /// The source of an identifier: the installed one, or one made for any other xkb layout
    /// (layout number -1); none for an identifier that is not of the form "layout" or
    /// "layout(variant)" with letters, digits, "_" and "-".
    static std::optional<KeyboardInputSource> inputSourceWithIdentifier(std::string_view identifier);

    static KeyboardInputSource currentInputSource();
    /// Replaces the current source for the process; the empty identifier restores the
    /// environment's. An identifier no source can be made from is ignored and answers false.
    static bool setCurrentInputSource(std::string_view identifier);
    /// The window server's source (its keyboard layout and active group), which it keeps up to
    /// date; none when it has none.
    static void setWindowServerInputSource(std::optional<KeyboardInputSource> source);

    /// The hardware keyboard type (`KeyboardType`).
    static std::int32_t keyboardType();
    /// Replaces the keyboard type for the process; none restores the model's.
    static void setKeyboardType(std::optional<std::int32_t> type);
    /// The type of an xkb model name: ANSI for the US PC models, JIS for the Japanese ones, ISO
    /// for the rest.
    static std::int32_t keyboardTypeForModel(std::string_view model);

    /// The text a virtual key code types with no modifiers and no dead-key state: the table's
    /// fixed character for named keys and the keypad's digits and operators, the layout's (with
    /// NumLock on for the keypad's decimal key) for the others; empty for modifier keys, dead keys, unknown codes, or
    /// when the layout's keymap cannot be compiled (logged once per source).
    static std::u16string translateKeyCode(std::uint16_t keyCode, const KeyboardInputSource& source);

    /// The key-cap layout data of a keyboard type: the framework resource
    /// "KeyCaps/<type>.kcap", or what a test installed; none when there is no such data.
    static std::optional<Data> keyCapData(std::int16_t keyboardType);
    /// Installs (or with none, removes) the data of one type for the process; for tests.
    static void setKeyCapData(std::int16_t keyboardType, std::optional<Data> data);
};

} // namespace plat
