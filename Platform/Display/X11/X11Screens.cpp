/*
 * Reads the monitors, the scale, the work area and the keyboard layout names from the X server and
 * hands them to the platform side. readScreens() gathers raw pixels and properties and lets
 * screenLayout() turn them into `layout` and `screens`. screensChanged() runs it again and then
 * tells the client which window frames differ in the new coordinates. readKeyboardLayout()
 * combines the root window's layout names with the group the keyboard currently uses.
 */
#include "Platform/Display/X11/Internal/X11State.h"

#include <xcb/randr.h>

namespace plat {

using namespace x11;

// Returns the property's bytes with any NULs inside them, which parseRulesNames() needs as
// separators. A missing property, or one whose items are not 8 bits wide, gives nullopt.
std::optional<std::string> X11Display::State::rootProperty(xcb_atom_t property, xcb_atom_t type) const
{
    // A few megabytes hold any resource database or keymap names.
    constexpr std::uint32_t MaximumWords = 1 << 20;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, screen->root, property, type, 0, MaximumWords), nullptr));
    if (!reply || reply->type == XCB_NONE || reply->format != 8)
        return std::nullopt;
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

void X11Display::State::readScreens()
{
    std::vector<Monitor> monitors;
    // Without RandR monitors, or without a reply, the list stays empty and screenLayout() puts one
    // screen over the whole root.
    if (randrMonitors) {
        Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(connection, xcb_randr_get_monitors(connection, screen->root, 1), nullptr));
        if (reply) {
            // All name requests go out before the first reply is awaited, which costs about one
            // round trip instead of one for each monitor. `names` and `monitors` run in parallel,
            // so entry i of one belongs to entry i of the other.
            std::vector<xcb_get_atom_name_cookie_t> names;
            for (xcb_randr_monitor_info_iterator_t it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
                 xcb_randr_monitor_info_next(&it)) {
                monitors.push_back(
                    { {}, bool(it.data->primary), { it.data->x, it.data->y, it.data->width, it.data->height } });
                names.push_back(xcb_get_atom_name(connection, it.data->name));
            }
            for (std::size_t i = 0; i < names.size(); ++i) {
                Reply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(connection, names[i], nullptr));
                // A monitor whose name can't be had is numbered from one: the second becomes
                // "Screen 2".
                monitors[i].name = name ? std::string(xcb_get_atom_name_name(name.get()),
                                       static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())))
                                        : "Screen " + std::to_string(i + 1);
            }
        }
    }
    // The root grows and shrinks with the monitors; the set-up's size is that of the start.
    XRect root { 0, 0, screen->width_in_pixels, screen->height_in_pixels };
    if (Reply<xcb_get_geometry_reply_t> geometry {
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, screen->root), nullptr) })
        root = { 0, 0, geometry->width, geometry->height };
    const std::optional<std::string> resources = rootProperty(XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING);
    const double scale = scaleForDpi(resources ? xftDpi(*resources) : std::nullopt);
    std::optional<XRect> workArea;
    // The work area is a window manager's property, so it is asked for only while one is running;
    // otherwise screens count as wholly visible.
    if (ewmhReady && windowManager) {
        xcb_ewmh_get_workarea_reply_t areas {};
        if (xcb_ewmh_get_workarea_reply(&ewmh, xcb_ewmh_get_workarea(&ewmh, screenNumber), &areas, nullptr)) {
            // The first entry, that of the first desktop, is used for every screen. It is copied
            // out before the wipe below frees the array.
            if (areas.workarea_len > 0)
                workArea = XRect { static_cast<std::int32_t>(areas.workarea[0].x),
                    static_cast<std::int32_t>(areas.workarea[0].y), static_cast<std::int32_t>(areas.workarea[0].width),
                    static_cast<std::int32_t>(areas.workarea[0].height) };
            xcb_ewmh_get_workarea_reply_wipe(&areas);
        }
    }
    layout = screenLayout(std::move(monitors), root, scale, workArea);
    screens = layout.screens;
}

// Compares each window's known frame with its pixels under the new layout, so readScreens() must
// have replaced `layout` first.
void X11Display::State::screensChanged()
{
    readScreens();
    // The windows stay where they are on the monitors; in points that may be elsewhere now.
    for (auto& [number, e] : windows) {
        if (!e.window)
            continue;
        const Rect frame = layout.coordinates.toPlatform(e.geometry);
        // Compared in pixels: a frame that still maps to the window's real geometry is left alone,
        // so rounding alone causes no report.
        if (layout.coordinates.toX(e.frame) == e.geometry)
            continue;
        e.frame = frame;
        // The stored frame is already the new one when the client hears of it.
        WindowServer::client().windowFrameChanged(number, frame);
    }
    // Only the installed window server announces new screens.
    if (WindowServer::installed() == owner)
        WindowServer::client().screensChanged();
}

// Uses keyboard.group(), so the keyboard's state should be up to date before this is called.
// Absent or malformed names lead to an empty input source being set.
void X11Display::State::readKeyboardLayout()
{
    const std::optional<std::string> bytes = rootProperty(atoms.XKB_RULES_NAMES, XCB_ATOM_STRING);
    rulesNames = bytes ? parseRulesNames(*bytes) : std::nullopt;
    std::optional<KeyboardInputSource> source;
    if (rulesNames) {
        // With the layouts "us,de", group 1 finds "de"; group 2 has no entry and falls back to
        // "us".
        source = inputSourceForGroup(*rulesNames, keyboard.group());
        // A group beyond the names (a keymap set without them) still types its first layout's way.
        if (!source)
            source = inputSourceForGroup(*rulesNames, 0);
    }
    ::plat::Keyboard::setWindowServerInputSource(std::move(source));
}

} // namespace plat
