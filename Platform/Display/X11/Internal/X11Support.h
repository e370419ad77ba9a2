#pragma once

#include "Platform/Display/WindowServer.h"
#include "Platform/Display/X11/X11Coordinates.h"
#include "Platform/UI/Keyboard.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the X11 window server decides without asking the X server, each part a plain function of
// what it read, so tests check it without a display.
namespace plat::x11 {

/// The "Xft.dpi" resource of the resource database text (the root window's RESOURCE_MANAGER);
/// none when it is missing or not a positive number.
std::optional<double> xftDpi(std::string_view resources);
/// Pixels per point for the resource: dpi / 96, from 1 to 4; 1 without it.
double scaleForDpi(std::optional<double> dpi);

/// One RandR monitor.
struct Monitor {
    std::string name;
    bool primary {};
    XRect rect;
};

/// The screens: the primary monitor first (else the first listed), the others in their order,
/// in points relative to it; each visible frame the part of its frame inside the desktop's work
/// area when that overlaps it. An empty list gives one screen of `rootSize`.
struct ScreenLayout {
    std::vector<ScreenConfiguration> screens;
    /// The monitors' pixel rectangles in the order of `screens`.
    std::vector<XRect> pixels;
    X11Coordinates coordinates;
};
ScreenLayout screenLayout(std::vector<Monitor> monitors, XRect root, double scale, std::optional<XRect> workArea);

/// The root window's _XKB_RULES_NAMES: rules, model, layouts, variants and options, each a list
/// separated by commas for the keymap's groups.
struct RulesNames {
    std::string rules;
    std::string model;
    std::string layout;
    std::string variant;
    std::string options;
};
/// Parses the property's NUL-separated strings; none for text that is not one.
std::optional<RulesNames> parseRulesNames(std::string_view bytes);
/// The input source of a keymap group: the group's layout names it ("fr", "de(nodeadkeys)"),
/// the whole rules describe the keymap, `layoutIndex` is the group. None when the group has no
/// layout or the names are not xkb names.
std::optional<KeyboardInputSource> inputSourceForGroup(const RulesNames& names, std::uint32_t group);

/// The virtual key code of an X key code (evdev code + 8); none for keys the table lacks.
std::optional<std::uint16_t> virtualKeyCode(std::uint32_t xKeyCode);
/// The X key code of a virtual key code; 0 for codes Linux has no key for.
std::uint32_t xKeyCode(std::uint16_t virtualKeyCode);
/// The modifier flags of an X modifier mask. Control stands for Command (the shortcuts of Linux
/// programs use it), Mod1 (Alt) for Option and Mod4 (Super) for Control.
ModifierFlags modifierFlags(std::uint32_t xState);
/// Flags the key itself adds: the numeric pad for keypad and arrow keys, function for keys whose
/// character lies in the function-key range.
ModifierFlags keyFlags(std::uint16_t virtualKeyCode, std::u16string_view characters);
/// The X mask for modifier flags, for tests that press keys.
std::uint32_t xModifierMask(ModifierFlags flags);

/// How a window goes to the window manager.
enum class WindowType { Normal, Utility, Dialog, PopUpMenu, Tooltip };
struct WindowRole {
    WindowType type { WindowType::Normal };
    /// Placed by us, not managed: menus, pop-ups, tool tips.
    bool overrideRedirect {};
    /// Kept above normal windows.
    bool above {};
    bool modal {};
    bool skipTaskbar {};
    /// The window manager draws a title bar and borders.
    bool decorated {};
    /// Takes the keyboard when clicked.
    bool acceptsFocus {};
    bool operator==(const WindowRole&) const = default;
};
/// Pop-up-menu levels and up are unmanaged pop-up menus (tool tips when they ignore the mouse);
/// sheets are modal dialogs; panels, utility and HUD windows utilities; windows above the normal
/// level stay above.
WindowRole windowRole(const WindowDescription& description, std::int64_t level);

/// Text in Latin-1 (the STRING target): characters outside it become "?".
std::string latin1FromUTF8(std::string_view text);
/// Latin-1 bytes as UTF-8.
std::string utf8FromLatin1(std::string_view bytes);

} // namespace plat::x11
