/*
 * Acts as a second X client with its own connection, so that tests can look at windows from
 * outside, change them, fake keyboard and pointer input and ask for the clipboard. The constructor
 * sets the connection and the root window that the other methods rely on; without a usable display
 * it leaves them alone, and the rest must not be called. Queries wait for their reply and turn a
 * failure into an empty or zero-like value. Methods that change something finish with sync(), so
 * the server has processed the request when they return. The clipboard reader builds on the
 * window, atom and property methods and runs its own event loop.
 */
#include "X11TestSupport.h"

#include <xcb/xtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace test {

namespace {

    // XCB allocates replies with malloc, so they must be released with free, not delete. A failed
    // request gives a null reply, which becomes an empty pointer that callers test.
    template <class T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply)
    {
        return { reply, &std::free };
    }

} // namespace

OtherProgram::OtherProgram()
{
    if (!std::getenv("DISPLAY"))
        return;
    // xcb_connect returns an object even when it fails, so failure is asked for separately and the
    // object still has to be disconnected.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    // Takes the first screen of the setup, whatever screen number DISPLAY names.
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

OtherProgram::~OtherProgram()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

// The server handles one connection's requests in order, so the reply to this small query means
// everything sent before it has been processed. It does not mean that another program has already
// handled the resulting events.
void OtherProgram::sync()
{
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

xcb_atom_t OtherProgram::atom(const std::string& name)
{
    // The 0 asks the server to create the atom if nobody has used the name yet.
    auto reply = owned(xcb_intern_atom_reply(m_connection,
        xcb_intern_atom(m_connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : XCB_NONE;
}

std::string OtherProgram::atomName(xcb_atom_t atom)
{
    auto reply = owned(xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    // The name in the reply has no terminating NUL, hence the explicit length.
    return reply ? std::string(xcb_get_atom_name_name(reply.get()),
               static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())))
                 : std::string();
}

std::optional<std::string> OtherProgram::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t* type)
{
    // The length limit counts four-byte units, so 1 << 24 allows 64 MiB. The first 0 keeps the
    // property in place after reading.
    auto reply = owned(xcb_get_property_reply(m_connection,
        xcb_get_property(m_connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 24), nullptr));
    // Type NONE means the window lacks the property. One that exists but is empty comes back as an
    // empty string instead, and type is written only on success.
    if (!reply || reply->type == XCB_NONE)
        return std::nullopt;
    if (type)
        *type = reply->type;
    const auto bytes = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), bytes);
}

std::vector<std::uint32_t> OtherProgram::words(xcb_window_t window, xcb_atom_t name)
{
    std::vector<std::uint32_t> out;
    if (std::optional<std::string> bytes = property(window, name)) {
        // Leftover bytes that do not fill a word are dropped: 10 bytes give 2 words. A missing
        // property gives an empty list.
        out.resize(bytes->size() / 4);
        std::memcpy(out.data(), bytes->data(), out.size() * 4);
    }
    return out;
}

void OtherProgram::setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, const std::string& bytes)
{
    // With format 8 an element is one byte, so the string's size is also the element count.
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, window, property, type, 8,
        static_cast<std::uint32_t>(bytes.size()), bytes.data());
    sync();
}

void OtherProgram::deleteProperty(xcb_window_t window, xcb_atom_t property)
{
    xcb_delete_property(m_connection, window, property);
    sync();
}

plat::XRect OtherProgram::geometry(xcb_window_t window)
{
    auto geometry = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    // A window's own geometry is relative to its parent, which may be a window manager's frame.
    // Translating its corner (0, 0) gives the place on the root: at (4, 24) inside a frame at
    // (100, 50) it is (104, 74).
    auto root = owned(xcb_translate_coordinates_reply(
        m_connection, xcb_translate_coordinates(m_connection, window, m_root, 0, 0), nullptr));
    if (!geometry || !root)
        return {};
    return { root->dst_x, root->dst_y, geometry->width, geometry->height };
}

std::uint8_t OtherProgram::depth(xcb_window_t window)
{
    auto geometry = owned(xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, window), nullptr));
    return geometry ? geometry->depth : 0;
}

bool OtherProgram::overrideRedirect(xcb_window_t window)
{
    auto attributes = owned(
        xcb_get_window_attributes_reply(m_connection, xcb_get_window_attributes(m_connection, window), nullptr));
    return attributes && attributes->override_redirect;
}

// The server lists children from bottom to top. Only direct children of the root appear, so a
// window placed inside a frame is represented by that frame.
std::vector<xcb_window_t> OtherProgram::stacking()
{
    auto tree = owned(xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, m_root), nullptr));
    if (!tree)
        return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return { children, children + xcb_query_tree_children_length(tree.get()) };
}

void OtherProgram::configure(xcb_window_t window, const plat::XRect& rect)
{
    // Values must stand in the order of their mask bits: x, y, width, height. A negative position
    // keeps its bit pattern through the cast.
    const std::uint32_t values[] = { static_cast<std::uint32_t>(rect.x), static_cast<std::uint32_t>(rect.y),
        static_cast<std::uint32_t>(rect.width), static_cast<std::uint32_t>(rect.height) };
    xcb_configure_window(m_connection, window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    sync();
}

// Sends the polite close request of the window manager protocol. With an empty event mask the
// event goes to the client that created the window, and that client decides whether to close.
void OtherProgram::askToClose(xcb_window_t window)
{
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    sync();
}

void OtherProgram::focus(xcb_window_t window)
{
    xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    sync();
}

xcb_window_t OtherProgram::makeWindow(const plat::XRect& rect)
{
    const xcb_window_t window = xcb_generate_id(m_connection);
    // In mask bit order: background, override-redirect, events. Override-redirect keeps the window
    // manager away, and property events are what readClipboard waits for in long transfers.
    const std::uint32_t values[] = { 0x00808080, 1, XCB_EVENT_MASK_PROPERTY_CHANGE };
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, window, m_root, static_cast<std::int16_t>(rect.x),
        static_cast<std::int16_t>(rect.y), static_cast<std::uint16_t>(rect.width),
        static_cast<std::uint16_t>(rect.height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
        XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(m_connection, window);
    sync();
    return window;
}

void OtherProgram::destroyWindow(xcb_window_t window)
{
    xcb_destroy_window(m_connection, window);
    sync();
}

void OtherProgram::key(std::uint32_t keyCode, bool press)
{
    // The code is passed on as an X key code, not a virtual one, and must fit in a byte.
    xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, static_cast<std::uint8_t>(keyCode),
        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void OtherProgram::pressKey(std::uint32_t keyCode)
{
    key(keyCode, true);
    key(keyCode, false);
}

void OtherProgram::button(std::uint32_t number, bool press)
{
    xcb_test_fake_input(m_connection, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, static_cast<std::uint8_t>(number),
        XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    sync();
}

void OtherProgram::moveTo(int x, int y)
{
    // Detail 0 makes the motion absolute on the given root; moveBy passes 1 for a relative one.
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_root, static_cast<std::int16_t>(x),
        static_cast<std::int16_t>(y), 0);
    sync();
}

void OtherProgram::moveBy(int dx, int dy)
{
    xcb_test_fake_input(m_connection, XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, static_cast<std::int16_t>(dx),
        static_cast<std::int16_t>(dy), 0);
    sync();
}

std::pair<int, int> OtherProgram::pointer()
{
    auto reply = owned(xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, m_root), nullptr));
    return reply ? std::pair<int, int>(reply->root_x, reply->root_y) : std::pair<int, int>(-1, -1);
}

std::optional<std::string> OtherProgram::readClipboard(const std::function<void()>& pump)
{
    const xcb_window_t window = makeWindow({ -10, -10, 1, 1 });
    const xcb_atom_t clipboard = atom("CLIPBOARD");
    const xcb_atom_t into = atom("TEST_CLIPBOARD");
    const xcb_atom_t incr = atom("INCR");
    xcb_convert_selection(m_connection, window, clipboard, atom("UTF8_STRING"), into, XCB_CURRENT_TIME);
    // Polling for events does not send buffered requests, so without the flush the owner might
    // never be asked.
    xcb_flush(m_connection);
    // One deadline covers the whole transfer, not each piece.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Waits for an event of ours, letting the program under test answer meanwhile.
    auto next = [&](const std::function<bool(const xcb_generic_event_t&)>& wanted) -> bool {
        while (std::chrono::steady_clock::now() < deadline) {
            pump();
            // Events that are not wanted are dropped here, so the waits have to follow the order
            // in which events arrive.
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool found = wanted(*event);
                std::free(event);
                if (found)
                    return true;
            }
        }
        return false;
    };
    bool refused = false;
    if (!next([&](const xcb_generic_event_t& event) {
            // The mask removes the bit that marks events sent by another client, as the selection
            // owner's answer is.
            if ((event.response_type & 0x7F) != XCB_SELECTION_NOTIFY)
                return false;
            refused = reinterpret_cast<const xcb_selection_notify_event_t&>(event).property == XCB_NONE;
            return true;
        })
        || refused) {
        destroyWindow(window);
        return std::nullopt;
    }
    auto take = [&]() {
        xcb_atom_t type = XCB_NONE;
        std::optional<std::string> bytes = property(window, into, &type);
        // Deleting the property tells the owner of an incremental transfer to write the next
        // piece, so it must come after the read.
        xcb_delete_property(m_connection, window, into);
        xcb_flush(m_connection);
        return std::pair(type, bytes.value_or(std::string()));
    };
    auto [type, bytes] = take();
    if (type != incr) {
        destroyWindow(window);
        return bytes;
    }
    std::string text;
    for (;;) {
        if (!next([&](const xcb_generic_event_t& event) {
                const auto& notify = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                // Our own deletions raise property events too, so only new values count.
                return (event.response_type & 0x7F) == XCB_PROPERTY_NOTIFY && notify.atom == into
                    && notify.state == XCB_PROPERTY_NEW_VALUE;
            })) {
            destroyWindow(window);
            return std::nullopt;
        }
        auto [pieceType, piece] = take();
        // An empty piece marks the end of an incremental transfer. On a timeout the pieces
        // gathered so far are discarded.
        if (piece.empty())
            break;
        text += piece;
    }
    destroyWindow(window);
    return text;
}

} // namespace test
