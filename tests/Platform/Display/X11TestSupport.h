#pragma once

#include "Platform/Display/X11/X11Coordinates.h"

#include <xcb/xcb.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace test {

/// Another program on the X display the tests run on: it reads windows as a window manager
/// would, moves, focuses and closes them as one would, owns and reads selections, and presses
/// keys and buttons through XTEST.
class OtherProgram {
public:
    OtherProgram();
    ~OtherProgram();
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    bool connected() const { return m_connection != nullptr; }
    xcb_connection_t* connection() const { return m_connection; }
    xcb_window_t root() const { return m_root; }
    /// Waits until the X server has handled every request so far.
    void sync();

    xcb_atom_t atom(const std::string& name);
    std::string atomName(xcb_atom_t atom);
    /// A property's bytes and type; none when the window lacks it.
    std::optional<std::string> property(xcb_window_t window, xcb_atom_t property, xcb_atom_t* type = nullptr);
    std::vector<std::uint32_t> words(xcb_window_t window, xcb_atom_t property);
    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& bytes);
    void deleteProperty(xcb_window_t window, xcb_atom_t property);

    /// Where the window is on the root.
    plat::XRect geometry(xcb_window_t window);
    std::uint8_t depth(xcb_window_t window);
    bool overrideRedirect(xcb_window_t window);
    /// The root's children, bottom to top.
    std::vector<xcb_window_t> stacking();

    void configure(xcb_window_t window, const plat::XRect& rect);
    /// Asks the window to close, as a window manager's close button does.
    void askToClose(xcb_window_t window);
    void focus(xcb_window_t window);
    /// A mapped window of this program.
    xcb_window_t makeWindow(const plat::XRect& rect);
    void destroyWindow(xcb_window_t window);

    // XTEST.
    void key(std::uint32_t keyCode, bool press);
    void pressKey(std::uint32_t keyCode);
    void button(std::uint32_t button, bool press);
    void moveTo(int x, int y);
    void moveBy(int dx, int dy);
    std::pair<int, int> pointer();

    /// Reads CLIPBOARD as UTF-8 text, letting `pump` run (the program under test) while it waits.
    std::optional<std::string> readClipboard(const std::function<void()>& pump);

private:
    xcb_connection_t* m_connection {};
    xcb_window_t m_root {};
};

} // namespace test
