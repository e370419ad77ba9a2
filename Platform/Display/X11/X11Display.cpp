/*
 * Implements the window server interface over a single xcb connection held in State. A window
 * begins as a numbered WindowEntry and gets its X window when it is first ordered on screen; from
 * then on orderWindow, setWindowFrame and flushWindow bring its properties, geometry, stacking and
 * pixels up to date. The list `order`, front first, is shared by hit testing, restacking and the
 * pop-up grab, and each number in it must have an entry in `windows`. Input runs the other way:
 * the Input class takes injected events and X events in turn for the event queue. xcb buffers
 * requests, hence the flush at the end of the calls that change the screen.
 */
#include "Platform/Display/X11/X11Display.h"

#include "Platform/Display/X11/Internal/X11State.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Keyboard.h"
#include "Platform/UI/Window.h"

#include <cairo-xcb.h>
#include <cairo.h>
#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/shm.h>
#include <xcb/xcb_icccm.h>
#include <xcb/xcb_renderutil.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

using namespace x11;

namespace {

    constexpr std::uint32_t WindowEvents = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY
        | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    // Selected on windows when XInput 2 is missing; the pointer grab of pop-ups uses them in
    // either case.
    constexpr std::uint32_t CorePointerEvents = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
        | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW;

    // Points to whole pixels within the 16-bit range of X sizes: 0 points become 1 pixel, and
    // 20000 points at scale 2 become 32767.
    std::int32_t pixels(double points, double scale)
    {
        return static_cast<std::int32_t>(std::clamp(std::lround(points * scale), 1L, 32767L));
    }

} // namespace

// MARK: - Input source

class X11Display::Input final : public InputSource {
public:
    explicit Input(State& state)
        : m_state(&state)
    {
    }

    // Brings the windows up to date with the UI layer first, so that the injected event is placed
    // against current frames. One injected event at most is taken per call, then the X events are
    // processed.
    bool processPendingInput() override
    {
        // The display has been destroyed while somebody still holds the input source.
        if (!m_state)
            return false;
        bool handled = m_state->followUILayer();
        if (Ref<Event> event
            = m_state->injected.takeNext([this](std::int64_t number) { return m_state->frameOf(number); },
                [this](Point point) { return m_state->windowAtScreenPoint(point); })) {
            EventQueue::shared().postEvent(std::move(event));
            handled = true;
        }
        // The compound assignment does not short-circuit, so X events are processed even when an
        // injected event was found.
        handled |= m_state->processEvents();
        return handled;
    }

    // Returns false when the connection is gone, or when a virtual clock runs and nothing has
    // arrived. After a real wait it returns true even if the time simply ran out.
    bool waitForInput(double seconds) override
    {
        if (!m_state || m_state->connectionLost)
            return false;
        // These events are already in memory; waiting on the connection would sleep although there
        // is work to do.
        if (!m_state->injected.empty() || !m_state->asideEvents.empty())
            return true;
        // A virtual clock's time passes without the X server: only what has arrived counts.
        if (&Clock::current() != Clock::system().get())
            return m_state->waitForReadable(0);
        m_state->waitForReadable(seconds);
        return true;
    }

    // Not owned: the X11Display owns the state and clears this pointer when it is destroyed.
    State* m_state {};
};

// MARK: - Connecting

std::shared_ptr<X11Display> X11Display::connect(const Options& options, Error* error)
{
    auto state = std::make_unique<State>();
    // If opening fails halfway, the destructor of State frees what was made so far.
    if (!state->open(options, error))
        return nullptr;
    return std::shared_ptr<X11Display>(new X11Display(std::move(state)));
}

X11Display::X11Display(std::unique_ptr<State> state)
    : m_state(std::move(state))
    , m_input(std::make_shared<Input>(*m_state))
{
    m_state->owner = this;
}

X11Display::~X11Display()
{
    // inputSource() hands out shared ownership, so the input source can outlive the state it
    // points to.
    m_input->m_state = nullptr;
    // The keyboard goes back to having no input source from a window server.
    plat::Keyboard::setWindowServerInputSource(std::nullopt);
}

// Frees the server's resources while the connection is still open and disconnects last. A failed
// connect leaves `connection` null, and then there is nothing to free.
X11Display::State::~State()
{
    forgetClipboardReader();
    if (!connection)
        return;
    for (auto& [number, entry] : windows)
        forgetXWindow(entry);
    for (auto& [key, cached] : cursors)
        xcb_free_cursor(connection, cached.xCursor);
    // Cairo keeps using the connection through its device, so the device must be finished before
    // the disconnect.
    if (cairo_device_t* device = cairoDevice) {
        cairo_device_finish(device);
        cairo_device_destroy(device);
    }
    if (gc24)
        xcb_free_gc(connection, gc24);
    if (gc32)
        xcb_free_gc(connection, gc32);
    if (argbColormap)
        xcb_free_colormap(connection, argbColormap);
    if (helper)
        xcb_destroy_window(connection, helper);
    if (ewmhReady)
        xcb_ewmh_connection_wipe(&ewmh);
    xcb_disconnect(connection);
}

// The order of the steps matters: the visuals decide whether shared memory may be used, and the
// helper window needs both the CLIPBOARD atom and the result of the XFixes check.
bool X11Display::State::open(const Options& given, Error* error)
{
    options = given;
    // A null name makes xcb use the DISPLAY environment variable.
    const char* name = options.displayName.empty() ? nullptr : options.displayName.c_str();
    connection = xcb_connect(name, &screenNumber);
    // xcb_connect() returns an object even on failure; it has to be released with xcb_disconnect()
    // all the same.
    if (xcb_connection_has_error(connection)) {
        const std::string shown = name ? name : (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        setError(error, Error::make("UIErrorDomain", 3, "Could not open the X display \"" + shown + "\"."));
        xcb_disconnect(connection);
        // Null tells the destructor that the connection has already been released.
        connection = nullptr;
        return false;
    }
    displayName = name ? name : (std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // Steps to the screen chosen by the display name: ":0.1" gives screen 1 and so one step.
    for (int i = 0; it.rem && i < screenNumber; ++i)
        xcb_screen_next(&it);
    screen = it.data;
    // The connection stays open on this failure; the destructor closes it.
    if (!screen || !keyboard.setUp(connection, xkbEvent)) {
        setError(
            error, Error::make("UIErrorDomain", 3, "The X display \"" + displayName + "\" has no keyboard extension."));
        return false;
    }
    internAtoms();
    findVisuals();
    setUpExtensions();
    makeHelperWindow();
    // Makes the server report changes to the root window's properties and to its size.
    const std::uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &rootEvents);
    readWindowManager();
    readScreens();
    readKeyboardLayout();
    xcb_flush(connection);
    return true;
}

// Sends all the requests before reading the first reply, so the names cost about one round trip
// together instead of one each.
void X11Display::State::internAtoms()
{
    const std::pair<xcb_atom_t*, const char*> names[] = {
        { &atoms.WM_DELETE_WINDOW, "WM_DELETE_WINDOW" },
        { &atoms.WM_CLIENT_MACHINE, "WM_CLIENT_MACHINE" },
        { &atoms.CLIPBOARD, "CLIPBOARD" },
        { &atoms.TARGETS, "TARGETS" },
        { &atoms.TIMESTAMP, "TIMESTAMP" },
        { &atoms.INCR, "INCR" },
        { &atoms.TEXT, "TEXT" },
        { &atoms.MIME_TEXT, "text/plain;charset=utf-8" },
        { &atoms.MOTIF_WM_HINTS, "_MOTIF_WM_HINTS" },
        { &atoms.NET_WM_WINDOW_OPACITY, "_NET_WM_WINDOW_OPACITY" },
        { &atoms.XKB_RULES_NAMES, "_XKB_RULES_NAMES" },
        { &atoms.SELECTION_PROPERTY, "_HALCYON_SELECTION" },
        { &atoms.TIME_PROPERTY, "_HALCYON_TIME" },
    };
    std::vector<xcb_intern_atom_cookie_t> cookies;
    for (const auto& [atom, text] : names)
        cookies.push_back(xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(text)), text));
    xcb_intern_atom_cookie_t* ewmhCookies = xcb_ewmh_init_atoms(connection, &ewmh);
    for (std::size_t i = 0; i < cookies.size(); ++i) {
        // A request that failed leaves its atom at None.
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        *names[i].first = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    // When this fails, the code that depends on the window manager hints is skipped through
    // ewmhReady.
    ewmhReady = xcb_ewmh_init_atoms_replies(&ewmh, ewmhCookies, nullptr);
}

// Finds the root visual and a 32-bit visual for translucent windows, then decides whether bitmaps
// can be copied to the server byte for byte.
void X11Display::State::findVisuals()
{
    for (xcb_depth_iterator_t depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths)) {
        for (xcb_visualtype_iterator_t visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals)) {
            xcb_visualtype_t* visual = visuals.data;
            if (visual->visual_id == screen->root_visual)
                rootVisual = visual;
            // The first true-colour visual of depth 32 is taken; its fourth byte can carry alpha.
            if (!argbVisual && depths.data->depth == 32 && visual->_class == XCB_VISUAL_CLASS_TRUE_COLOR)
                argbVisual = visual;
        }
    }
    if (argbVisual) {
        argbColormap = xcb_generate_id(connection);
        // A window whose visual differs from its parent's cannot inherit the parent's colormap, so
        // translucent windows need this one.
        xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, argbColormap, screen->root, argbVisual->visual_id);
    }
    // Cairo's ARGB32 is 32-bit words, blue in the lowest byte: the X server must take that as it is.
    const xcb_setup_t* setup = xcb_get_setup(connection);
    bool formats = setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    for (xcb_format_iterator_t it = xcb_setup_pixmap_formats_iterator(setup); it.rem; xcb_format_next(&it)) {
        // A server that packs depth 24 into three bytes per pixel would read our four-byte pixels
        // wrongly.
        if ((it.data->depth == 24 || it.data->depth == 32) && it.data->bits_per_pixel != 32)
            formats = false;
    }
    auto matches = [](const xcb_visualtype_t* visual) {
        return visual && visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    };
    // Shared memory, screenComposite() and cursors made from images depend on this. A missing
    // 32-bit visual does not rule it out, since then no window uses one.
    directPixels = formats && matches(rootVisual) && (screen->root_depth == 24 || screen->root_depth == 32)
        && (!argbVisual || matches(argbVisual));
}

// Each block checks that an extension is there and settles its version before its flag is set. The
// rest of the code asks these flags and not the extensions.
void X11Display::State::setUpExtensions()
{
    // xcb caches this reply and owns it, so it is not freed here, unlike the version replies.
    if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_input_id);
        ext && ext->present) {
        Reply<xcb_input_xi_query_version_reply_t> version(
            xcb_input_xi_query_version_reply(connection, xcb_input_xi_query_version(connection, 2, 2), nullptr));
        // Needs at least 2.2: version 2.1 fails, and a 3.0 would pass by its major number.
        if (version && (version->major_version > 2 || (version->major_version == 2 && version->minor_version >= 2))) {
            xinput = true;
            xinputOpcode = ext->major_opcode;
            selectRootInput();
            queryDevices();
        }
    }
    if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_randr_id);
        ext && ext->present) {
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr));
        if (version && (version->major_version > 1 || version->minor_version >= 2)) {
            randr = true;
            // Monitor objects came with RandR 1.5; a server with 1.4 still reports changes but has
            // no monitor list to ask for.
            randrMonitors = version->major_version > 1 || version->minor_version >= 5;
            randrEvent = ext->first_event;
            xcb_randr_select_input(connection, screen->root,
                XCB_RANDR_NOTIFY_MASK_SCREEN_CHANGE | XCB_RANDR_NOTIFY_MASK_CRTC_CHANGE
                    | XCB_RANDR_NOTIFY_MASK_OUTPUT_CHANGE);
        }
    }
    if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_xfixes_id);
        ext && ext->present) {
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
        // Hiding the cursor needs version 4; the regions and selection events used here are older.
        if (version && version->major_version >= 4) {
            xfixes = true;
            xfixesEvent = ext->first_event;
        }
    }
    // The segment is filled with unconverted bitmap rows, so shared memory also depends on
    // directPixels.
    if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_shm_id);
        ext && ext->present && options.sharedMemory && directPixels) {
        Reply<xcb_shm_query_version_reply_t> version(
            xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
        if (version) {
            shm = true;
            shmEvent = ext->first_event;
        }
    }
    if (const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_render_id);
        ext && ext->present) {
        // The formats are cached by the library and not ours to free.
        if (const xcb_render_query_pict_formats_reply_t* formats = xcb_render_util_query_formats(connection)) {
            if (const xcb_render_pictforminfo_t* argb
                = xcb_render_util_find_standard_format(formats, XCB_PICT_STANDARD_ARGB_32)) {
                // Image cursors are built from an ARGB picture, so without this format cursorFor()
                // cannot make them.
                render = true;
                argbPictureFormat = argb->id;
            }
        }
    }
}

// Can be called again whenever `associated` changes: a new selection for the same devices replaces
// the old one. Raw motion is requested while the pointer is detached, when its position on screen
// no longer tells how the mouse moves.
void X11Display::State::selectRootInput()
{
    if (!xinput)
        return;
    // The request expects the mask bits directly behind the header, which this layout provides;
    // the 1 is the mask's length in 32-bit words.
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t mask;
    } selection { { XCB_INPUT_DEVICE_ALL, 1 },
        XCB_INPUT_XI_EVENT_MASK_HIERARCHY | (associated ? 0u : std::uint32_t(XCB_INPUT_XI_EVENT_MASK_RAW_MOTION)) };
    xcb_input_xi_select_events(connection, screen->root, 1, &selection.head);
}

// Makes a one-pixel, input-only window outside the screen. It owns the clipboard selection and
// receives converted text, so neither depends on an application window staying open.
void X11Display::State::makeHelperWindow()
{
    helper = xcb_generate_id(connection);
    // Values must follow the order of the mask bits: override-redirect comes before the event
    // mask.
    const std::uint32_t values[] = { 1, XCB_EVENT_MASK_PROPERTY_CHANGE };
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, helper, screen->root, -1, -1, 1, 1, 0,
        XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    // Reports new owners of CLIPBOARD, and owners that disappear, without polling.
    if (xfixes)
        xcb_xfixes_select_selection_input(connection, helper, atoms.CLIPBOARD,
            XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY
                | XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
}

// Starts from false, so that each early return means that no window manager is running.
void X11Display::State::readWindowManager()
{
    windowManager = false;
    if (!ewmhReady)
        return;
    xcb_window_t check {};
    if (!xcb_ewmh_get_supporting_wm_check_reply(
            &ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, screen->root), &check, nullptr))
        return;
    // The check window names itself: a stale property left by a window manager that quit does not.
    xcb_window_t self {};
    windowManager
        = xcb_ewmh_get_supporting_wm_check_reply(&ewmh, xcb_ewmh_get_supporting_wm_check(&ewmh, check), &self, nullptr)
        && self == check;
}

// MARK: - Windows

WindowEntry* X11Display::State::entry(std::int64_t number)
{
    auto it = windows.find(number);
    return it == windows.end() ? nullptr : &it->second;
}

const WindowEntry* X11Display::State::entry(std::int64_t number) const
{
    auto it = windows.find(number);
    return it == windows.end() ? nullptr : &it->second;
}

// Returns 0 for a window that is not ours; callers use that as the test.
std::int64_t X11Display::State::numberOf(xcb_window_t window) const
{
    auto it = numbers.find(window);
    return it == numbers.end() ? 0 : it->second;
}

std::optional<Rect> X11Display::State::frameOf(std::int64_t number) const
{
    const WindowEntry* e = entry(number);
    return e ? std::optional(e->frame) : std::nullopt;
}

// at() throws for an unknown number, which is why destroyWindow() removes a window from `order`
// and `windows` together.
std::int64_t X11Display::State::windowAtScreenPoint(Point point) const
{
    return display::windowAtScreenPoint(order, point, [this](std::int64_t n) { return windows.at(n).frame; });
}

// Creates the X window for an entry from its stored frame and leaves it unmapped; orderWindow()
// maps it once the properties are written. The entry must not have an X window already, or the old
// one would be lost.
void X11Display::State::makeXWindow(std::int64_t number, WindowEntry& e, const WindowDescription& description)
{
    e.role = windowRole(description, e.level);
    // Without a 32-bit visual a translucent window falls back to the root's depth.
    e.argb = !description.opaque && argbVisual;
    e.geometry = layout.coordinates.toX(e.frame);
    e.window = xcb_generate_id(connection);
    e.parent = screen->root;
    // The values must stand in the order of their mask bits. No background keeps the server from
    // painting over the window before our pixels come, a border pixel is required when the depth
    // differs from the parent's, and north-west gravity keeps the old contents in place while
    // resizing.
    std::vector<std::uint32_t> values { XCB_BACK_PIXMAP_NONE, 0, XCB_GRAVITY_NORTH_WEST,
        e.role.overrideRedirect ? 1u : 0u, WindowEvents | (xinput ? 0 : CorePointerEvents) };
    std::uint32_t mask
        = XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_BIT_GRAVITY | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK;
    // The colormap's bit lies between the event mask and the cursor, so its value has to be added
    // here.
    if (e.argb) {
        mask |= XCB_CW_COLORMAP;
        values.push_back(argbColormap);
    }
    mask |= XCB_CW_CURSOR;
    values.push_back(shownXCursor);
    xcb_create_window(connection, e.argb ? 32 : screen->root_depth, e.window, screen->root,
        static_cast<std::int16_t>(e.geometry.x), static_cast<std::int16_t>(e.geometry.y),
        static_cast<std::uint16_t>(e.geometry.width), static_cast<std::uint16_t>(e.geometry.height), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, e.argb ? argbVisual->visual_id : screen->root_visual, mask, values.data());
    // Lets numberOf() map the events of this window back to its number.
    numbers[e.window] = number;
    if (xinput) {
        // Master devices are enough: they carry the movement of the devices attached to them,
        // which would otherwise be reported a second time.
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } selection { { XCB_INPUT_DEVICE_ALL_MASTER, 1 },
            XCB_INPUT_XI_EVENT_MASK_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_BUTTON_RELEASE
                | XCB_INPUT_XI_EVENT_MASK_MOTION | XCB_INPUT_XI_EVENT_MASK_ENTER
                | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED };
        xcb_input_xi_select_events(connection, e.window, 1, &selection.head);
    }
    // What never changes: the protocols, the process, the machine and the class.
    xcb_atom_t protocols[] = { atoms.WM_DELETE_WINDOW, ewmh._NET_WM_PING };
    xcb_icccm_set_wm_protocols(connection, e.window, ewmh.WM_PROTOCOLS, ewmhReady ? 2 : 1, protocols);
    const Ref<ProcessInfo> process = ProcessInfo::processInfo();
    if (ewmhReady)
        xcb_ewmh_set_wm_pid(&ewmh, e.window, static_cast<std::uint32_t>(process->processIdentifier()));
    // The process number means something only together with the machine it belongs to.
    const std::string host = process->hostName();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, e.window, atoms.WM_CLIENT_MACHINE, XCB_ATOM_STRING, 8,
        static_cast<std::uint32_t>(host.size()), host.data());
    // Used when the main bundle has no name.
    std::string className = "Halcyon";
    if (Ref<Bundle> main = Bundle::mainBundle()) {
        const Value bundleName = main->objectForInfoDictionaryKey("CFBundleName");
        if (const std::string* text = bundleName.stringIf(); text && !text->empty())
            className = *text;
    }
    // WM_CLASS is two strings, instance and class, each closed by a NUL: "notes" and "Notes" take
    // 12 bytes.
    const std::string classes = process->processName() + '\0' + className + '\0';
    xcb_icccm_set_wm_class(connection, e.window, static_cast<std::uint32_t>(classes.size()), classes.data());
    // Together with `force` this makes describe() write every property, since a new X window has
    // none.
    e.described.reset();
    describe(number, e, true);
}

// Destroys the X window but leaves the entry, so the window can be made again with another depth.
// Does nothing when there is no X window.
void X11Display::State::forgetXWindow(WindowEntry& e)
{
    if (!e.window)
        return;
    releaseShared(e.shared);
    numbers.erase(e.window);
    xcb_destroy_window(connection, e.window);
    // Zero is the mark for "no X window" that the other methods test.
    e.window = 0;
    e.mapRequested = false;
    e.mapped = false;
    // The pending geometry requests belonged to the destroyed window and will not be answered.
    e.requested.clear();
}

namespace {

    // The hints a window manager reads for size and placement: where we put the window, and how
    // far it may be resized (not at all for windows that are not resizable).
    xcb_size_hints_t sizeHints(const XRect& geometry, const WindowDescription& description, double scale)
    {
        xcb_size_hints_t hints {};
        // The 0 marks the position as chosen by the program and not by the user; the same holds
        // for the size below.
        xcb_icccm_size_hints_set_position(&hints, 0, geometry.x, geometry.y);
        xcb_icccm_size_hints_set_size(&hints, 0, geometry.width, geometry.height);
        // Equal minimum and maximum sizes are how a window manager learns that a window cannot be
        // resized.
        if (!(description.styleMask & WindowStyleMask::Resizable)) {
            xcb_icccm_size_hints_set_min_size(&hints, geometry.width, geometry.height);
            xcb_icccm_size_hints_set_max_size(&hints, geometry.width, geometry.height);
        } else {
            xcb_icccm_size_hints_set_min_size(
                &hints, pixels(description.minSize.width, scale), pixels(description.minSize.height, scale));
            xcb_icccm_size_hints_set_max_size(
                &hints, pixels(description.maxSize.width, scale), pixels(description.maxSize.height, scale));
        }
        return hints;
    }

} // namespace

// Fetches the window's current description from the UI layer and turns it into X properties. It
// runs with every flush and reordering, so it returns early when nothing has changed; `force` is
// for a new X window.
void X11Display::State::describe(std::int64_t number, WindowEntry& e, bool force)
{
    const WindowDescription description = WindowServer::client().describeWindow(number);
    // Compared apart from the description, because a change of level can alter the role while the
    // description stays the same.
    const WindowRole role = windowRole(description, e.level);
    if (!force && e.described == description && e.role == role)
        return;
    // Kept for the comparisons below, which send some changes only when the role really differs.
    const WindowRole oldRole = e.role;
    const std::optional<WindowDescription> old = std::exchange(e.described, description);
    e.role = role;
    const xcb_window_t w = e.window;

    if (force || !old || old->title != description.title) {
        if (ewmhReady)
            xcb_ewmh_set_wm_name(
                &ewmh, w, static_cast<std::uint32_t>(description.title.size()), description.title.data());
        // Window managers that do not know the UTF-8 name read this one.
        const std::string latin1 = latin1FromUTF8(description.title);
        xcb_icccm_set_wm_name(
            connection, w, XCB_ATOM_STRING, 8, static_cast<std::uint32_t>(latin1.size()), latin1.data());
    }
    xcb_size_hints_t hints = sizeHints(e.geometry, description, layout.coordinates.scale());
    xcb_icccm_set_wm_normal_hints(connection, w, &hints);
    xcb_icccm_wm_hints_t wmHints {};
    // A false input hint asks the window manager not to give the window the keyboard.
    xcb_icccm_wm_hints_set_input(&wmHints, role.acceptsFocus);
    xcb_icccm_wm_hints_set_normal(&wmHints);
    xcb_icccm_set_wm_hints(connection, w, &wmHints);

    if (ewmhReady) {
        xcb_atom_t type = ewmh._NET_WM_WINDOW_TYPE_NORMAL;
        switch (role.type) {
        case WindowType::Normal:
            break;
        case WindowType::Utility:
            type = ewmh._NET_WM_WINDOW_TYPE_UTILITY;
            break;
        case WindowType::Dialog:
            type = ewmh._NET_WM_WINDOW_TYPE_DIALOG;
            break;
        case WindowType::PopUpMenu:
            type = ewmh._NET_WM_WINDOW_TYPE_POPUP_MENU;
            break;
        case WindowType::Tooltip:
            type = ewmh._NET_WM_WINDOW_TYPE_TOOLTIP;
            break;
        }
        xcb_ewmh_set_wm_window_type(&ewmh, w, 1, &type);
        if (!e.mapRequested) {
            // Before mapping the window carries its states; afterwards the window manager keeps them.
            std::vector<xcb_atom_t> states;
            if (role.above)
                states.push_back(ewmh._NET_WM_STATE_ABOVE);
            if (role.modal)
                states.push_back(ewmh._NET_WM_STATE_MODAL);
            if (role.skipTaskbar) {
                states.push_back(ewmh._NET_WM_STATE_SKIP_TASKBAR);
                states.push_back(ewmh._NET_WM_STATE_SKIP_PAGER);
            }
            xcb_ewmh_set_wm_state(&ewmh, w, static_cast<std::uint32_t>(states.size()), states.data());
        } else if (!role.overrideRedirect && role.above != oldRole.above) {
            // The property belongs to the window manager once the window is mapped, so a change is
            // requested by message. Override-redirect windows are left out because it does not
            // manage them.
            xcb_ewmh_request_change_wm_state(&ewmh, screenNumber, w,
                role.above ? XCB_EWMH_WM_STATE_ADD : XCB_EWMH_WM_STATE_REMOVE, ewmh._NET_WM_STATE_ABOVE, 0,
                XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        }
    }

    // Null when the description names no window we know; then an earlier link is removed.
    const WindowEntry* owner = entry(description.transientFor);
    if (owner && owner->window)
        xcb_icccm_set_wm_transient_for(connection, w, owner->window);
    else
        xcb_delete_property(connection, w, XCB_ATOM_WM_TRANSIENT_FOR);

    // Flags (decorations given), functions, decorations (all or none), input mode, status.
    const std::uint32_t motif[] = { 2, 0, role.decorated ? 1u : 0u, 0, 0 };
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, w, atoms.MOTIF_WM_HINTS, atoms.MOTIF_WM_HINTS, 32, 5, motif);

    if (description.alpha < 1) {
        // Maps 0 to 1 onto the whole 32-bit range: 0.5 becomes 0x7FFFFFFF.
        const auto opacity = static_cast<std::uint32_t>(std::clamp(description.alpha, 0.0, 1.0) * 0xFFFFFFFFu);
        xcb_change_property(
            connection, XCB_PROP_MODE_REPLACE, w, atoms.NET_WM_WINDOW_OPACITY, XCB_ATOM_CARDINAL, 32, 1, &opacity);
    } else {
        // An opaque window is expressed by having no such property.
        xcb_delete_property(connection, w, atoms.NET_WM_WINDOW_OPACITY);
    }

    if (xfixes && (force || !old || old->ignoresMouseEvents != description.ignoresMouseEvents)) {
        // A window that lets the mouse through takes no input at all: clicks reach what lies below,
        // another program's window included. Without a region the window's own shape is back.
        xcb_xfixes_region_t nothing = XCB_NONE;
        if (description.ignoresMouseEvents) {
            nothing = xcb_generate_id(connection);
            xcb_xfixes_create_region(connection, nothing, 0, nullptr);
        }
        xcb_xfixes_set_window_shape_region(connection, w, XCB_SHAPE_SK_INPUT, 0, 0, nothing);
        // The server has copied the region into the window's shape, so ours can go at once.
        if (nothing != XCB_NONE)
            xcb_xfixes_destroy_region(connection, nothing);
    }

    // The server looks at this attribute when the window is mapped or configured, to decide
    // whether the window manager may step in.
    if (role.overrideRedirect != oldRole.overrideRedirect || force) {
        const std::uint32_t overrideRedirect = role.overrideRedirect ? 1 : 0;
        xcb_change_window_attributes(connection, w, XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect);
    }
}

// Sends the entry's frame to the server as pixels and notes it in `requested` until the answer is
// known.
void X11Display::State::requestGeometry(WindowEntry& e)
{
    const XRect wanted = layout.coordinates.toX(e.frame);
    // Compare with the newest request, not with the confirmed geometry. If a window 100 wide has a
    // request for 200 pending and is to be 100 again, a comparison with the geometry would send
    // nothing and leave it at 200.
    const XRect& last = e.requested.empty() ? e.geometry : e.requested.back();
    if (wanted == last)
        return;
    const std::uint32_t values[] = { static_cast<std::uint32_t>(wanted.x), static_cast<std::uint32_t>(wanted.y),
        static_cast<std::uint32_t>(wanted.width), static_cast<std::uint32_t>(wanted.height) };
    const xcb_void_cookie_t cookie = xcb_configure_window(connection, e.window,
        XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    e.requestSequence = cookie.sequence;
    e.requested.push_back(wanted);
    // A window manager that never answers must not make the list grow for ever.
    if (e.requested.size() > 32)
        e.requested.pop_front();
    // A fixed-size window has its old size as both minimum and maximum; unless the hints follow,
    // the window manager would hold it to that size.
    if (e.described && !(e.described->styleMask & WindowStyleMask::Resizable)) {
        xcb_size_hints_t hints = sizeHints(wanted, *e.described, layout.coordinates.scale());
        xcb_icccm_set_wm_normal_hints(connection, e.window, &hints);
    }
}

// Places the X window next to a neighbour from `order`, in which `number` must already stand. With
// the order 5, 9, 7, window 9 goes directly above 7, or below 5 when 7 is not on screen.
void X11Display::State::restack(std::int64_t number, WindowEntry& e)
{
    // The nearest window of ours below it on screen, else the nearest above.
    auto position = std::find(order.begin(), order.end(), number);
    const WindowEntry* below = nullptr;
    const WindowEntry* above = nullptr;
    for (auto it = position + 1; it != order.end() && !below; ++it) {
        if (const WindowEntry* other = entry(*it); other && other->window && other->mapRequested)
            below = other;
    }
    // Walks towards the front; the iterator is decremented before use, so the window itself is
    // passed over.
    for (auto it = position; it != order.begin() && !above;) {
        if (const WindowEntry* other = entry(*--it); other && other->window && other->mapRequested)
            above = other;
    }
    const WindowEntry* sibling = below ? below : above;
    const std::uint32_t stackMode = below ? XCB_STACK_MODE_ABOVE : XCB_STACK_MODE_BELOW;
    if (windowManager && ewmhReady && !e.role.overrideRedirect) {
        // Managed windows sit in the window manager's frames: it restacks them.
        const bool managedSibling = sibling && !sibling->role.overrideRedirect;
        // The window manager knows nothing of override-redirect windows, so such a neighbour is
        // not named and the window is simply raised.
        xcb_ewmh_request_restack_window(&ewmh, screenNumber, e.window, managedSibling ? sibling->window : XCB_NONE,
            managedSibling ? static_cast<xcb_stack_mode_t>(stackMode) : XCB_STACK_MODE_ABOVE);
        return;
    }
    // Siblings must share a parent. Under a window manager a managed window may sit inside a
    // frame, and naming it here would make the request fail.
    if (sibling && (!windowManager || sibling->role.overrideRedirect)) {
        const std::uint32_t values[] = { sibling->window, stackMode };
        xcb_configure_window(connection, e.window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        return;
    }
    // No usable neighbour: bring the window to the top.
    const std::uint32_t raise = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(connection, e.window, XCB_CONFIG_WINDOW_STACK_MODE, &raise);
}

// Takes over the stacking the window manager has chosen, for example after the user raised a
// window, without mixing our levels.
void X11Display::State::followWindowManagerStacking()
{
    xcb_ewmh_get_windows_reply_t list {};
    if (!windowManager
        || !xcb_ewmh_get_client_list_stacking_reply(
            &ewmh, xcb_ewmh_get_client_list_stacking(&ewmh, screenNumber), &list, nullptr))
        return;
    // The list runs bottom to top; ours, front first.
    std::vector<std::int64_t> stacked;
    // Counting down reverses the list; windows of other programs have no number and are left out.
    for (std::uint32_t i = list.windows_len; i-- > 0;) {
        if (const std::int64_t number = numberOf(list.windows[i]))
            stacked.push_back(number);
    }
    xcb_ewmh_get_windows_reply_wipe(&list);
    // The position from the front, or stacked.size() for a window the list does not contain.
    auto rank = [&](std::int64_t number) {
        return static_cast<std::size_t>(std::find(stacked.begin(), stacked.end(), number) - stacked.begin());
    };
    // Within a level the windows the window manager stacks (a click raised one) take its order;
    // levels, and the windows it does not manage, keep their places.
    for (std::size_t start = 0; start < order.size();) {
        // Windows of the same level stand together in `order`, so each run can be sorted on its
        // own.
        const std::int64_t level = windows.at(order[start]).level;
        std::size_t end = start;
        while (end < order.size() && windows.at(order[end]).level == level)
            ++end;
        // The places in this run held by managed windows. If the run is A, B, M, C with M
        // unmanaged, and the window manager has C, A, B from the front, places 0, 1 and 3 are
        // refilled and the run becomes C, A, M, B.
        std::vector<std::size_t> slots;
        for (std::size_t i = start; i < end; ++i) {
            if (rank(order[i]) < stacked.size())
                slots.push_back(i);
        }
        std::vector<std::int64_t> managed;
        for (std::size_t slot : slots)
            managed.push_back(order[slot]);
        std::stable_sort(
            managed.begin(), managed.end(), [&](std::int64_t a, std::int64_t b) { return rank(a) < rank(b); });
        for (std::size_t i = 0; i < slots.size(); ++i)
            order[slots[i]] = managed[i];
        start = end;
    }
}

// Brings the grab into line with whether a pop-up menu is on screen. Call it after changes to
// `order`, `role` or `mapRequested`.
void X11Display::State::updatePopUpGrab()
{
    // While a menu or pop-up is open the pointer belongs to us, so a click anywhere reaches its
    // tracking (and ends it when it falls outside).
    const WindowEntry* popUp = nullptr;
    for (std::int64_t number : order) {
        const WindowEntry* e = entry(number);
        if (e && e->window && e->mapRequested && e->role.type == WindowType::PopUpMenu) {
            popUp = e;
            break;
        }
    }
    if (popUp && !grabbingPointer) {
        // The 1 lets events over our own windows reach them as usual, while clicks elsewhere go to
        // the pop-up. The grab stays as it is when a second pop-up opens, because grabbingPointer
        // is already set.
        xcb_grab_pointer(connection, 1, popUp->window, CorePointerEvents | XCB_EVENT_MASK_POINTER_MOTION,
            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, lastTime ? lastTime : XCB_CURRENT_TIME);
        grabbingPointer = true;
    } else if (!popUp && grabbingPointer) {
        xcb_ungrab_pointer(connection, XCB_CURRENT_TIME);
        grabbingPointer = false;
    }
}

// Makes the record alone; nothing is sent to the X server until orderWindow() first shows the
// window.
std::int64_t X11Display::createWindow(const Rect& frame, std::int64_t level)
{
    const std::int64_t number = makeWindowNumber();
    WindowEntry e;
    e.frame = frame;
    e.level = level;
    m_state->windows.emplace(number, std::move(e));
    return number;
}

void X11Display::destroyWindow(std::int64_t number)
{
    WindowEntry* e = m_state->entry(number);
    if (!e)
        return;
    // Read now, because the entry is gone by the time the grab is updated.
    const bool popUp = e->role.type == WindowType::PopUpMenu;
    m_state->forgetXWindow(*e);
    m_state->windows.erase(number);
    std::erase(m_state->order, number);
    if (popUp)
        m_state->updatePopUpGrab();
    xcb_flush(m_state->connection);
}

void X11Display::setWindowFrame(std::int64_t number, const Rect& frame)
{
    WindowEntry* e = m_state->entry(number);
    if (!e)
        return;
    // Stored even without an X window; makeXWindow() starts from this frame.
    e->frame = frame;
    if (e->window) {
        m_state->requestGeometry(*e);
        xcb_flush(m_state->connection);
    }
}

void X11Display::setWindowLevel(std::int64_t number, std::int64_t level)
{
    WindowEntry* e = m_state->entry(number);
    if (!e)
        return;
    e->level = level;
    // Ordering again moves the window to its place among the new level's windows and lets
    // describe() work out the role anew.
    if (e->onScreen)
        orderWindow(number, WindowOrderingMode::Above, 0);
}

// Puts a window on screen, moves it in the stack or takes it off. The steps for showing build on
// each other: place in `order`, X window and properties, mapping, stacking, pixels.
void X11Display::orderWindow(std::int64_t number, WindowOrderingMode mode, std::int64_t relativeTo)
{
    State& s = *m_state;
    WindowEntry* e = s.entry(number);
    if (!e)
        return;
    // Removed first in every mode, so that the insertion below cannot list the window twice.
    std::erase(s.order, number);
    e->onScreen = mode != WindowOrderingMode::Out;
    if (mode == WindowOrderingMode::Out) {
        if (e->window && e->mapRequested) {
            xcb_unmap_window(s.connection, e->window);
            if (!e->role.overrideRedirect) {
                // Withdrawn, as the window manager learns it even of windows it never mapped.
                xcb_unmap_notify_event_t withdrawn {};
                // ICCCM asks for this synthetic event on the root window besides the unmapping
                // itself.
                withdrawn.response_type = XCB_UNMAP_NOTIFY;
                withdrawn.event = s.screen->root;
                withdrawn.window = e->window;
                xcb_send_event(s.connection, 0, s.screen->root,
                    XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                    reinterpret_cast<const char*>(&withdrawn));
            }
            // The X window is kept, so showing the window again need not make a new one.
            e->mapRequested = false;
            e->mapped = false;
        }
        s.updatePopUpGrab();
        xcb_flush(s.connection);
        return;
    }
    display::insertOrdered(s.order, number, mode, relativeTo, [&s](std::int64_t n) { return s.windows.at(n).level; });
    const WindowDescription description = WindowServer::client().describeWindow(number);
    // A window's depth is fixed when it is made: one that became translucent is made again.
    if (e->window && !e->mapRequested && (!description.opaque && s.argbVisual) != e->argb)
        s.forgetXWindow(*e);
    // A new X window takes its geometry and its full description while it is made; an existing one
    // only needs what has changed since.
    if (!e->window) {
        s.makeXWindow(number, *e, description);
    } else {
        s.requestGeometry(*e);
        s.describe(number, *e, false);
    }
    // Mapped after its properties are written, because a window manager reads them when it
    // receives the map request.
    if (!e->mapRequested) {
        xcb_map_window(s.connection, e->window);
        e->mapRequested = true;
    }
    s.restack(number, *e);
    s.updatePopUpGrab();
    // Shows the last flushed bitmap, which may date from before the window had an X window to draw
    // into.
    if (e->flushed)
        s.upload(*e, { 0, 0, e->geometry.width, e->geometry.height });
    xcb_flush(s.connection);
}

std::vector<std::int64_t> X11Display::orderedWindowNumbers() const
{
    return m_state->order;
}

void X11Display::flushWindow(std::int64_t number, const Ref<Bitmap>& backing)
{
    State& s = *m_state;
    WindowEntry* e = s.entry(number);
    if (!e)
        return;
    // Kept even when nothing can be drawn yet; orderWindow() and later uploads take the pixels
    // from here.
    e->flushed = backing;
    if (!e->window)
        return;
    // Content is often redrawn together with a change of title or style, and this picks the change
    // up.
    s.describe(number, *e, false);
    if (e->mapRequested)
        s.upload(*e, { 0, 0, e->geometry.width, e->geometry.height });
    xcb_flush(s.connection);
}

// MARK: - Pixels

xcb_gcontext_t X11Display::State::graphicsContext(bool argb)
{
    // A reference, so the context made below is stored for the next call.
    xcb_gcontext_t& gc = argb ? gc32 : gc24;
    if (!gc) {
        // A context serves drawables of its depth; a scratch pixmap of that depth makes one.
        const std::uint8_t depth = argb ? 32 : screen->root_depth;
        const xcb_pixmap_t scratch = xcb_generate_id(connection);
        xcb_create_pixmap(connection, depth, scratch, screen->root, 1, 1);
        gc = xcb_generate_id(connection);
        // Without this, copies made with the context could send back exposure events that nobody
        // here needs.
        const std::uint32_t noExposures = 0;
        xcb_create_gc(connection, gc, scratch, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
        xcb_free_pixmap(connection, scratch);
    }
    return gc;
}

// Copies part of the last flushed bitmap into the window, through shared memory when possible and
// otherwise through cairo. `area` is in window pixels and is clipped: with a window 300 wide, an
// area from 290 with width 20 shrinks to 10.
void X11Display::State::upload(WindowEntry& e, XRect area)
{
    // Holds its own reference, because uploadShared() may let other events through while it waits,
    // and those could replace e.flushed.
    const Ref<Bitmap> pixels = e.flushed;
    if (!pixels || !e.window)
        return;
    // The backing store may be a pixel larger than the window (it rounds up): only the overlap shows.
    const std::int32_t width = std::min<std::int32_t>(static_cast<std::int32_t>(pixels->width()), e.geometry.width);
    const std::int32_t height = std::min<std::int32_t>(static_cast<std::int32_t>(pixels->height()), e.geometry.height);
    const std::int32_t left = std::max(0, area.x);
    const std::int32_t top = std::max(0, area.y);
    const std::int32_t right = std::min(width, area.x + area.width);
    const std::int32_t bottom = std::min(height, area.y + area.height);
    if (right <= left || bottom <= top)
        return;
    const XRect clipped { left, top, right - left, bottom - top };
    // Finishes drawing that cairo still holds back, before the bytes are read directly.
    cairo_surface_flush(pixels->cairoSurface());
    if (shm && uploadShared(e, *pixels, clipped))
        return;
    uploadThroughCairo(e, *pixels, clipped);
}

// Copies the rows into a segment that the X server also maps and asks it to draw from there. False
// means that nothing was drawn and the caller must use cairo; a failure to set up a segment also
// turns `shm` off for the whole display.
bool X11Display::State::uploadShared(WindowEntry& e, const Bitmap& pixels, XRect area)
{
    SharedPixels& shared = e.shared;
    // Rows lie packed in the segment, whatever stride cairo uses for the bitmap.
    const std::size_t rowBytes = pixels.width() * 4;
    const std::size_t needed = rowBytes * pixels.height();
    // The segment grows but does not shrink: one made for 800 by 600 (1920000 bytes) also serves
    // 640 by 480 (1228800 bytes).
    if (shared.size < needed) {
        releaseShared(shared);
        const int id = shmget(IPC_PRIVATE, needed, IPC_CREAT | 0600);
        if (id < 0) {
            shm = false;
            return false;
        }
        void* memory = shmat(id, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            shmctl(id, IPC_RMID, nullptr);
            shm = false;
            return false;
        }
        const std::uint32_t segment = xcb_generate_id(connection);
        // A remote X server cannot reach our memory: the first refusal ends shared memory for good.
        if (xcb_generic_error_t* refused
            = xcb_request_check(connection, xcb_shm_attach_checked(connection, segment, id, 1))) {
            std::free(refused);
            shmdt(memory);
            shmctl(id, IPC_RMID, nullptr);
            shm = false;
            return false;
        }
        // Marked for removal now, it goes when both sides have detached, even if we crash.
        shmctl(id, IPC_RMID, nullptr);
        shared = { segment, id, static_cast<std::uint8_t*>(memory), needed, false };
    }
    // The server may still be reading the previous picture, and writing over it now could show a
    // mixture of both.
    if (shared.busy) {
        const std::uint32_t segment = shared.segment;
        const std::uint8_t completion = shmEvent + XCB_SHM_COMPLETION;
        waitForEvent(
            [&](const xcb_generic_event_t& event) {
                return (event.response_type & 0x7F) == completion
                    && reinterpret_cast<const xcb_shm_completion_event_t&>(event).shmseg == segment;
            },
            1.0);
        // No completion came within a second. The segment is taken as free, so that one lost event
        // does not block drawing for good.
        if (shared.busy && shared.segment == segment)
            shared.busy = false;
        // Waiting let other events through; the window may have changed meanwhile.
        if (!e.window || shared.segment != segment)
            return false;
    }
    const auto* source = cairo_image_surface_get_data(pixels.cairoSurface());
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(pixels.cairoSurface()));
    // Each row goes to the same position it has in the bitmap, so the request below can use one
    // set of coordinates for source and window.
    for (std::int32_t y = area.y; y < area.y + area.height; ++y)
        std::memcpy(shared.memory + static_cast<std::size_t>(y) * rowBytes + static_cast<std::size_t>(area.x) * 4,
            source + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(area.x) * 4,
            static_cast<std::size_t>(area.width) * 4);
    // The first sizes describe the whole picture in the segment, the later ones the part to draw.
    // The 1 near the end asks for the completion event that the wait above looks for.
    xcb_shm_put_image(connection, e.window, graphicsContext(e.argb), static_cast<std::uint16_t>(pixels.width()),
        static_cast<std::uint16_t>(pixels.height()), static_cast<std::uint16_t>(area.x),
        static_cast<std::uint16_t>(area.y), static_cast<std::uint16_t>(area.width),
        static_cast<std::uint16_t>(area.height), static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
        e.argb ? 32 : screen->root_depth, XCB_IMAGE_FORMAT_Z_PIXMAP, 1, shared.segment, 0);
    shared.busy = true;
    return true;
}

// The way that works without shared memory, including on remote displays; cairo sends the pixels
// over the connection.
void X11Display::State::uploadThroughCairo(WindowEntry& e, const Bitmap& pixels, XRect area)
{
    // The visual must be the one the window was made with.
    cairo_surface_t* target = cairo_xcb_surface_create(
        connection, e.window, e.argb ? argbVisual : rootVisual, e.geometry.width, e.geometry.height);
    // One reference is kept so that the destructor can finish the device before it disconnects.
    if (!cairoDevice) {
        if (cairo_device_t* device = cairo_surface_get_device(target))
            cairoDevice = cairo_device_reference(device);
    }
    cairo_t* cr = cairo_create(target);
    // Replaces the old pixels together with their alpha; painting over them would let translucent
    // windows grow denser with each upload.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, pixels.cairoSurface(), 0, 0);
    cairo_rectangle(cr, area.x, area.y, area.width, area.height);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(target);
    cairo_surface_destroy(target);
}

void X11Display::State::releaseShared(SharedPixels& shared)
{
    // Nothing attached, so a second call does no harm.
    if (!shared.memory)
        return;
    xcb_shm_detach(connection, shared.segment);
    // The X server may still be reading: it keeps its own attachment until it has finished.
    shmdt(shared.memory);
    // The size falls back to 0, which makes the next upload create a new segment.
    shared = {};
}

// Reads a screen's pixels back from the root window, other programs' windows included. Returns
// null for an unknown screen, for pixel layouts that would need converting, and when the server
// refuses.
Ref<Bitmap> X11Display::screenComposite(std::size_t screenIndex) const
{
    const State& s = *m_state;
    if (screenIndex >= s.layout.pixels.size() || !s.directPixels)
        return nullptr;
    const XRect rect = s.layout.pixels[screenIndex];
    Reply<xcb_get_image_reply_t> image(xcb_get_image_reply(s.connection,
        xcb_get_image(s.connection, XCB_IMAGE_FORMAT_Z_PIXMAP, s.screen->root, static_cast<std::int16_t>(rect.x),
            static_cast<std::int16_t>(rect.y), static_cast<std::uint16_t>(rect.width),
            static_cast<std::uint16_t>(rect.height), ~0u),
        nullptr));
    if (!image)
        return nullptr;
    Ref<Bitmap> bitmap = Bitmap::create(static_cast<std::size_t>(rect.width), static_cast<std::size_t>(rect.height));
    if (!bitmap)
        return nullptr;
    const std::uint8_t* data = xcb_get_image_data(image.get());
    const std::size_t rowBytes = static_cast<std::size_t>(rect.width) * 4;
    // Checks that the reply covers all the rows before any of them is copied.
    if (static_cast<std::size_t>(xcb_get_image_data_length(image.get()))
        < rowBytes * static_cast<std::size_t>(rect.height))
        return nullptr;
    cairo_surface_t* surface = bitmap->cairoSurface();
    // Cairo requires a flush before its bytes are written directly and a mark as dirty afterwards.
    cairo_surface_flush(surface);
    std::uint8_t* target = cairo_image_surface_get_data(surface);
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    for (std::size_t y = 0; y < static_cast<std::size_t>(rect.height); ++y) {
        std::memcpy(target + y * stride, data + y * rowBytes, rowBytes);
        // The root shows what the screen shows: every pixel is opaque.
        for (std::size_t x = 0; x < static_cast<std::size_t>(rect.width); ++x)
            target[y * stride + x * 4 + 3] = 0xFF;
    }
    cairo_surface_mark_dirty(surface);
    return bitmap;
}

// MARK: - Cursors

xcb_cursor_t X11Display::State::cursorFor(const Cursor& cursor)
{
    // The cache is keyed by address, and a new cursor may get the address of one that has died.
    // The weak reference tells them apart; a stale X cursor is freed and made anew.
    if (auto it = cursors.find(&cursor); it != cursors.end()) {
        if (it->second.cursor.lock().get() == &cursor)
            return it->second.xCursor;
        xcb_free_cursor(connection, it->second.xCursor);
        cursors.erase(it);
    }
    const Ref<Image>& image = cursor.image();
    // No cursor of its own makes a window show its parent's.
    if (!render || !directPixels || !image)
        return XCB_NONE;
    const double scale = layout.coordinates.scale();
    // Rounded up so that the last partial pixel is not cut off: 17 points at scale 1.25 are 21.25
    // and give 22 pixels.
    const auto width = static_cast<std::size_t>(std::ceil(image->size().width * scale));
    const auto height = static_cast<std::size_t>(std::ceil(image->size().height * scale));
    Ref<Bitmap> bitmap = Bitmap::create(width, height);
    if (!bitmap || width > 256 || height > 256)
        return XCB_NONE;
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap);
    GraphicsContext::push(context);
    // Drawn in points on an enlarged context, so an image with finer detail can use the extra
    // pixels.
    context->scale(scale, scale);
    image->drawInRect({ {}, image->size() });
    GraphicsContext::pop();
    cairo_surface_flush(bitmap->cairoSurface());

    const xcb_pixmap_t pixmap = xcb_generate_id(connection);
    xcb_create_pixmap(
        connection, 32, pixmap, screen->root, static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(bitmap->cairoSurface()));
    // The request takes rows without cairo's padding; four bytes per pixel already meet the
    // alignment X asks for.
    std::vector<std::uint8_t> rows(width * 4 * height);
    for (std::size_t y = 0; y < height; ++y)
        std::memcpy(
            rows.data() + y * width * 4, cairo_image_surface_get_data(bitmap->cairoSurface()) + y * stride, width * 4);
    xcb_put_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, graphicsContext(true),
        static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), 0, 0, 0, 32,
        static_cast<std::uint32_t>(rows.size()), rows.data());
    const xcb_render_picture_t picture = xcb_generate_id(connection);
    xcb_render_create_picture(connection, picture, pixmap, argbPictureFormat, 0, nullptr);
    const xcb_cursor_t made = xcb_generate_id(connection);
    const Point hotSpot = cursor.hotSpot();
    // The hot spot must lie inside the image or the server rejects the cursor: 16 on an image 16
    // pixels wide becomes 15.
    xcb_render_create_cursor(connection, made, picture,
        static_cast<std::uint16_t>(std::clamp(std::lround(hotSpot.x * scale), 0L, static_cast<long>(width) - 1)),
        static_cast<std::uint16_t>(std::clamp(std::lround(hotSpot.y * scale), 0L, static_cast<long>(height) - 1)));
    // The server's cursor no longer needs the picture and the pixmap it was made from.
    xcb_render_free_picture(connection, picture);
    xcb_free_pixmap(connection, pixmap);
    cursors[&cursor] = CachedCursor { cursor.selfAs<Cursor>(), made };
    return made;
}

void X11Display::State::applyCursor(xcb_window_t window) const
{
    xcb_change_window_attributes(connection, window, XCB_CW_CURSOR, &shownXCursor);
}

// MARK: - The rest of the interface

std::vector<ScreenConfiguration> X11Display::screens() const
{
    return m_state->screens;
}

void X11Display::beep()
{
    ++m_state->beeps;
    // 0 rings at the base volume set for the keyboard.
    xcb_bell(m_state->connection, 0);
    xcb_flush(m_state->connection);
}

// No alert is put on screen here, and the answer says so to the caller.
AlertAnswer X11Display::presentAlert(const AlertRequest&)
{
    return AlertAnswer::notShown();
}

void X11Display::setWindowBackgroundBlur(std::int64_t number, int radius)
{
    // The radius is stored for backgroundBlurRadius() and not sent to the X server; negative
    // values become 0.
    if (WindowEntry* e = m_state->entry(number); e && number > 0)
        e->blurRadius = std::max(0, radius);
}

int X11Display::backgroundBlurRadius(std::int64_t number) const
{
    const WindowEntry* e = m_state->entry(number);
    return e ? e->blurRadius : 0;
}

std::size_t X11Display::beepCount() const
{
    return m_state->beeps;
}

bool X11Display::isCursorHidden() const
{
    return m_state->cursorHidden;
}

std::size_t X11Display::pendingEventCount() const
{
    return m_state->injected.size();
}

std::shared_ptr<InputSource> X11Display::inputSource()
{
    return m_input;
}

// Queues the event and wakes the main run loop, which may be asleep in waitForInput().
// processPendingInput() takes it from the queue later.
void X11Display::injectEvent(Ref<Event> event)
{
    if (!event)
        return;
    m_state->injected.push(std::move(event), false);
    RunLoop::main().wakeUp();
}

void X11Display::injectEventAtScreenPoint(Ref<Event> event)
{
    if (!event)
        return;
    m_state->injected.push(std::move(event), true);
    RunLoop::main().wakeUp();
}

void X11Display::warpPointer(Point displayPoint)
{
    State& s = *m_state;
    const Point target = s.layout.coordinates.displayToX(displayPoint);
    // The protocol carries coordinates as 16-bit numbers, so far-off targets stop at the limits.
    const auto x = static_cast<std::int16_t>(std::clamp(std::lround(target.x), -32768L, 32767L));
    const auto y = static_cast<std::int16_t>(std::clamp(std::lround(target.y), -32768L, 32767L));
    xcb_warp_pointer(s.connection, XCB_NONE, s.screen->root, 0, 0, 0, 0, x, y);
    xcb_flush(s.connection);
    // The jump is no movement of the mouse.
    s.lastMotion = Point { double(x), double(y) };
    // While the pointer is detached it is held at `pinned`, which has to move along or the jump
    // would be undone.
    if (!s.associated)
        s.pinned = *s.lastMotion;
    // Computed from the rounded pixel, so the reported place is where the pointer really is: at
    // scale 2, 10.3 points give pixel 21 and so 10.5 points.
    const Point screenPoint = s.layout.coordinates.toPlatform(x, y);
    Event::setCurrentMouseLocation(screenPoint);
    if (s.injected.heldPointer())
        s.injected.holdPointer(screenPoint);
}

// Detaching holds the pointer where it is while movement goes on being reported; attaching it
// again ends that.
void X11Display::setPointerAssociated(bool associated)
{
    State& s = *m_state;
    // A repeated call must not pin the pointer at a new place.
    if (s.associated == associated)
        return;
    s.associated = associated;
    if (!associated) {
        // Asks the server for the current position; if that fails, the last known motion serves,
        // else the origin.
        Reply<xcb_query_pointer_reply_t> pointer(
            xcb_query_pointer_reply(s.connection, xcb_query_pointer(s.connection, s.screen->root), nullptr));
        s.pinned
            = pointer ? Point { double(pointer->root_x), double(pointer->root_y) } : s.lastMotion.value_or(Point {});
    }
    // Injected events are held as the devices' are, where the application last saw the pointer.
    s.injected.holdPointer(associated ? std::nullopt : std::optional(Event::currentMouseLocation()));
    // Turns raw motion on or off to match the new state.
    s.selectRootInput();
    xcb_flush(s.connection);
}

// Combines the two reasons for hiding, the count of hideCursor() calls and "until the mouse
// moves", and sends a request only when the result changes, so that one show undoes one hide.
void X11Display::State::applyCursorVisibility()
{
    const bool hide = cursorHides > 0 || hiddenUntilMouseMoves;
    // Without XFixes the cursor cannot be hidden, and cursorHidden stays false to say so.
    if (hide == cursorHidden || !xfixes)
        return;
    cursorHidden = hide;
    if (hide)
        xcb_xfixes_hide_cursor(connection, screen->root);
    else
        xcb_xfixes_show_cursor(connection, screen->root);
    xcb_flush(connection);
}

void X11Display::hideCursor()
{
    State& s = *m_state;
    // Calls nest: after two hides and one unhide the cursor is still hidden.
    ++s.cursorHides;
    s.applyCursorVisibility();
}

void X11Display::unhideCursor()
{
    State& s = *m_state;
    // A surplus unhide is ignored, so the count does not go below zero and swallow a later hide.
    if (s.cursorHides > 0)
        --s.cursorHides;
    s.applyCursorVisibility();
}

void X11Display::setCursorHiddenUntilMouseMoves(bool hidden)
{
    State& s = *m_state;
    s.hiddenUntilMouseMoves = hidden;
    s.applyCursorVisibility();
}

const std::string& X11Display::displayName() const
{
    return m_state->displayName;
}

const X11Coordinates& X11Display::coordinates() const
{
    return m_state->layout.coordinates;
}

std::uint32_t X11Display::xWindow(std::int64_t number) const
{
    const WindowEntry* e = m_state->entry(number);
    // Also 0 for a window that has not been shown yet and so has no X window.
    return e ? e->window : 0;
}

std::int64_t X11Display::windowNumber(std::uint32_t xWindow) const
{
    return m_state->numberOf(xWindow);
}

bool X11Display::usesSharedMemory() const
{
    // Can turn from true to false while running, once a segment cannot be made or the server
    // refuses it.
    return m_state->shm;
}

bool X11Display::isWindowMapped(std::int64_t number) const
{
    const WindowEntry* e = m_state->entry(number);
    // Tells whether the window is recorded as mapped, which is not the same as having asked for it
    // (mapRequested).
    return e && e->mapped;
}

Ref<Bitmap> X11Display::flushedPixels(std::int64_t number) const
{
    const WindowEntry* e = m_state->entry(number);
    return e ? e->flushed : nullptr;
}

// Waits until the server has handled everything sent before. The focus itself does not matter:
// replies come in order, so this one proves that the earlier requests are done.
void X11Display::sync()
{
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(m_state->connection, xcb_get_input_focus(m_state->connection), nullptr));
}

bool X11Display::waitForEvents(double seconds)
{
    // Sends what is buffered first; the awaited events may be answers to it.
    xcb_flush(m_state->connection);
    // Events set aside while waiting for a particular one have already left the connection, so
    // waiting on it would miss them.
    if (!m_state->asideEvents.empty())
        return true;
    return m_state->waitForReadable(seconds);
}

} // namespace plat
