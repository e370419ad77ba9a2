/*
 * Holds the conversions between X11's terms and the platform's that need no connection: resource
 * text to scale, monitors to screens, layout names to input sources, key codes and modifier bits
 * both ways, and window descriptions to window manager roles. The functions work on their
 * arguments alone, apart from a key table built once on first use. Input that can't be read gives
 * nullopt or a plain default. Both key directions rest on keyCodeEntry(), so they can't drift
 * apart.
 */
#include "Platform/Display/X11/Internal/X11Support.h"

#include "Platform/Foundation/Text.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace plat::x11 {

namespace {

    // The result is a view into the caller's text and lives only as long as that does. A carriage
    // return is cut at the end only, for lines ending in CR LF.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.remove_suffix(1);
        return text;
    }

    // The comma-separated entry `index` of a list; empty past its end.
    std::string_view listEntry(std::string_view list, std::uint32_t index)
    {
        // For "us,de,fr" and index 1 the first pass drops "us," and the second returns "de". At
        // the last entry no comma is found, and substr() then takes the rest.
        for (std::uint32_t i = 0;; ++i) {
            const std::size_t comma = list.find(',');
            if (i == index)
                return list.substr(0, comma);
            if (comma == std::string_view::npos)
                return {};
            list.remove_prefix(comma + 1);
        }
    }

    // Core modifier bits.
    constexpr std::uint32_t ShiftMask = 1 << 0;
    constexpr std::uint32_t LockMask = 1 << 1;
    constexpr std::uint32_t ControlMask = 1 << 2;
    constexpr std::uint32_t Mod1Mask = 1 << 3;
    constexpr std::uint32_t Mod4Mask = 1 << 6;

    // X key codes on Linux are the kernel's codes plus 8: the A key is 30 there and 38 in X.
    constexpr std::uint32_t XKeyCodeOffset = 8;

    struct ReverseTable {
        std::array<std::uint16_t, 256> virtualCodes {};
        std::array<bool, 256> present {};
    };

    // The table from X key codes back to virtual codes, made on the first call and unchanged
    // afterwards. `present` is needed because 0 may itself be a virtual code and can't mark a gap.
    const ReverseTable& reverseTable()
    {
        static const ReverseTable s_table = [] {
            ReverseTable table;
            for (std::uint16_t code = 0; code < 128; ++code) {
                const std::optional<KeyCodeEntry> entry = keyCodeEntry(code);
                // An evdev code of 0 means that no Linux key stands for this virtual code.
                if (!entry || entry->evdevCode == 0)
                    continue;
                const std::uint32_t x = entry->evdevCode + XKeyCodeOffset;
                // Two virtual codes on one Linux key (return and the small keyboards' enter):
                // the first listed wins.
                if (x < table.present.size() && !table.present[x]) {
                    table.present[x] = true;
                    table.virtualCodes[x] = code;
                }
            }
            return table;
        }();
        return s_table;
    }

} // namespace

// The first "Xft.dpi" line decides: if its value is bad, the answer is nullopt and later lines are
// not tried. "Xft.dpi:\t144" gives 144.
std::optional<double> xftDpi(std::string_view resources)
{
    while (!resources.empty()) {
        const std::size_t end = resources.find('\n');
        std::string_view line = resources.substr(0, end);
        resources = end == std::string_view::npos ? std::string_view() : resources.substr(end + 1);
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || trimmed(line.substr(0, colon)) != "Xft.dpi")
            continue;
        const std::string_view value = trimmed(line.substr(colon + 1));
        double dpi {};
        auto [next, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
        // The number must fill the whole value, so "96dpi" is refused. from_chars() also reads
        // "inf" and "nan", hence the test for a finite number.
        if (ec != std::errc {} || next != value.data() + value.size() || !std::isfinite(dpi) || dpi <= 0)
            return std::nullopt;
        return dpi;
    }
    return std::nullopt;
}

// 96 dpi is scale 1, so 144 gives 1.5. The limits turn 72 into 1 and 480 into 4, and an unknown
// dpi counts as 1.
double scaleForDpi(std::optional<double> dpi)
{
    return dpi ? std::clamp(*dpi / 96, 1.0, 4.0) : 1.0;
}

// The result has at least one screen, and the primary monitor's comes first. `screens` and
// `pixels` share one order, so an index found in one serves for the other.
ScreenLayout screenLayout(std::vector<Monitor> monitors, XRect root, double scale, std::optional<XRect> workArea)
{
    std::erase_if(monitors, [](const Monitor& m) { return m.rect.width <= 0 || m.rect.height <= 0; });
    if (monitors.empty())
        monitors.push_back({ "Screen", true, root });
    auto primary = std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
    // Moves the primary to the front and keeps the others in order: A, B, C with C primary becomes
    // C, A, B. This must come before the coordinates are made, since they are based on the front
    // monitor.
    if (primary != monitors.end())
        std::rotate(monitors.begin(), primary, primary + 1);

    ScreenLayout layout;
    layout.coordinates = X11Coordinates(monitors.front().rect, scale);
    for (const Monitor& monitor : monitors) {
        ScreenConfiguration screen;
        screen.frame = layout.coordinates.toPlatform(monitor.rect);
        screen.visibleFrame = screen.frame;
        // One work area covers the whole desktop, so each screen takes its own share of it. A
        // screen it doesn't touch keeps its full frame as visible.
        if (workArea) {
            const Rect visible = intersectionRect(screen.frame, layout.coordinates.toPlatform(*workArea));
            if (!isEmpty(visible))
                screen.visibleFrame = visible;
        }
        screen.backingScaleFactor = layout.coordinates.scale();
        screen.name = monitor.name;
        layout.screens.push_back(std::move(screen));
        layout.pixels.push_back(monitor.rect);
    }
    return layout;
}

// Splits the property at its NULs into five names, where "evdev\0pc105\0us,de\0,nodeadkeys\0\0"
// gives two layouts and a variant for the second only. Fields that never come stay empty.
std::optional<RulesNames> parseRulesNames(std::string_view bytes)
{
    std::array<std::string, 5> fields;
    std::size_t index = 0;
    for (char c : bytes) {
        if (c == '\0') {
            // The fifth NUL ends the reading, which keeps `index` inside the array; bytes after it
            // are ignored.
            if (++index == fields.size())
                break;
            continue;
        }
        // The names are xkb names; anything else is not this property.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            return std::nullopt;
        fields[index].push_back(c);
    }
    // The other names are of no use when both the first and the third are empty.
    if (fields[0].empty() && fields[2].empty())
        return std::nullopt;
    return RulesNames { fields[0], fields[1], fields[2], fields[3], fields[4] };
}

// With layouts "us,de" and variants ",nodeadkeys", group 0 gives "us" and group 1 gives
// "de(nodeadkeys)". A group past the list, or an identifier the platform doesn't know, gives
// nullopt.
std::optional<KeyboardInputSource> inputSourceForGroup(const RulesNames& names, std::uint32_t group)
{
    const std::string_view layout = listEntry(names.layout, group);
    if (layout.empty())
        return std::nullopt;
    const std::string_view variant = listEntry(names.variant, group);
    std::string identifier(layout);
    if (!variant.empty())
        identifier += "(" + std::string(variant) + ")";
    std::optional<KeyboardInputSource> source = Keyboard::inputSourceWithIdentifier(identifier);
    if (!source)
        return std::nullopt;
    source->rules = names.rules.empty() ? "evdev" : names.rules;
    if (!names.model.empty())
        source->model = names.model;
    // The full lists are kept together with the group's index, not just the one entry, so the
    // source still describes the server's whole set-up.
    source->layout = names.layout;
    source->variant = names.variant;
    source->layoutIndex = group;
    return source;
}

std::optional<std::uint16_t> virtualKeyCode(std::uint32_t xKeyCode)
{
    const ReverseTable& table = reverseTable();
    if (xKeyCode >= table.present.size() || !table.present[xKeyCode])
        return std::nullopt;
    return table.virtualCodes[xKeyCode];
}

// Returns 0 when there is no such key; real X key codes start at 8, so 0 can't be mistaken for
// one. Two virtual codes may share a key, so going there and back through virtualKeyCode() can end
// at the other code.
std::uint32_t xKeyCode(std::uint16_t virtualKeyCode)
{
    const std::optional<KeyCodeEntry> entry = keyCodeEntry(virtualKeyCode);
    return entry && entry->evdevCode != 0 ? entry->evdevCode + XKeyCodeOffset : 0;
}

// X's Control becomes Command and Mod4, usually Super, becomes Control. A state of 0x5, Shift and
// Control, thus gives Shift and Command. Other bits, such as Num Lock or mouse buttons, are
// dropped.
ModifierFlags modifierFlags(std::uint32_t xState)
{
    ModifierFlags flags = 0;
    if (xState & ShiftMask)
        flags |= ModifierFlag::Shift;
    if (xState & LockMask)
        flags |= ModifierFlag::CapsLock;
    if (xState & ControlMask)
        flags |= ModifierFlag::Command;
    if (xState & Mod1Mask)
        flags |= ModifierFlag::Option;
    if (xState & Mod4Mask)
        flags |= ModifierFlag::Control;
    return flags;
}

// Mirrors modifierFlags(), and the two must be changed together. Flags with no core bit here, such
// as NumericPad and Function, are left out.
std::uint32_t xModifierMask(ModifierFlags flags)
{
    std::uint32_t mask = 0;
    if (flags & ModifierFlag::Shift)
        mask |= ShiftMask;
    if (flags & ModifierFlag::CapsLock)
        mask |= LockMask;
    if (flags & ModifierFlag::Command)
        mask |= ControlMask;
    if (flags & ModifierFlag::Option)
        mask |= Mod1Mask;
    if (flags & ModifierFlag::Control)
        mask |= Mod4Mask;
    return mask;
}

// NumericPad follows from the key and includes the arrows; Function follows from the character, a
// single unit from 0xF700 to 0xF8FF. An arrow key can carry both.
ModifierFlags keyFlags(std::uint16_t virtualKeyCode, std::u16string_view characters)
{
    static constexpr std::uint16_t numericPad[] = { KeyCode::KeypadDecimal, KeyCode::KeypadMultiply,
        KeyCode::KeypadPlus, KeyCode::KeypadClear, KeyCode::KeypadDivide, KeyCode::KeypadEnter, KeyCode::KeypadMinus,
        KeyCode::KeypadEquals, KeyCode::Keypad0, KeyCode::Keypad1, KeyCode::Keypad2, KeyCode::Keypad3, KeyCode::Keypad4,
        KeyCode::Keypad5, KeyCode::Keypad6, KeyCode::Keypad7, KeyCode::Keypad8, KeyCode::Keypad9, KeyCode::LeftArrow,
        KeyCode::RightArrow, KeyCode::DownArrow, KeyCode::UpArrow };
    ModifierFlags flags = 0;
    if (std::find(std::begin(numericPad), std::end(numericPad), virtualKeyCode) != std::end(numericPad))
        flags |= ModifierFlag::NumericPad;
    if (characters.size() == 1 && characters[0] >= 0xF700 && characters[0] <= 0xF8FF)
        flags |= ModifierFlag::Function;
    return flags;
}

// Level is judged first, because a menu or tooltip bypasses the window manager and the later hints
// would mean nothing for it.
WindowRole windowRole(const WindowDescription& description, std::int64_t level)
{
    WindowRole role;
    const std::uint64_t style = description.styleMask;
    const bool titled = style & WindowStyleMask::Titled;
    role.decorated = titled;
    role.acceptsFocus = description.canBecomeKey && !(style & WindowStyleMask::NonactivatingPanel);
    if (level >= WindowLevel::PopUpMenu || (!titled && level > WindowLevel::Floating)) {
        role.type = description.ignoresMouseEvents ? WindowType::Tooltip : WindowType::PopUpMenu;
        // The window manager leaves such a window alone, so it gets no frame and is not offered
        // the focus.
        role.overrideRedirect = true;
        role.decorated = false;
        role.acceptsFocus = false;
        return role;
    }
    // A window that is both sheet and panel counts as a sheet: a modal dialog that is not kept off
    // the taskbar.
    if (description.sheet) {
        role.type = WindowType::Dialog;
        role.modal = true;
    } else if (description.panel || (style & (WindowStyleMask::UtilityWindow | WindowStyleMask::HUDWindow))) {
        role.type = WindowType::Utility;
        role.skipTaskbar = true;
    }
    role.above = level > WindowLevel::Normal || description.floating;
    return role;
}

// Each character above 0xFF becomes one '?', while U+00E9 becomes the byte 0xE9. The loop relies
// on decodeUTF8() moving `offset` forward.
std::string latin1FromUTF8(std::string_view text)
{
    std::string out;
    for (std::size_t offset = 0; offset < text.size();) {
        const char32_t c = decodeUTF8(text, offset);
        out.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    }
    return out;
}

std::string utf8FromLatin1(std::string_view bytes)
{
    std::string out;
    for (char c : bytes)
        appendUTF8(out, static_cast<unsigned char>(c));
    return out;
}

} // namespace plat::x11
