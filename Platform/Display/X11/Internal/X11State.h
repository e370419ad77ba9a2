#pragma once

#include "Platform/Display/Internal/ServerSupport.h"
#include "Platform/Display/X11/Internal/X11Support.h"
#include "Platform/Display/X11/X11Display.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xkbcommon/xkbcommon.h>

typedef struct _cairo_device cairo_device_t;

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat {

namespace x11 {

    struct EventDeleter {
        void operator()(xcb_generic_event_t* event) const { std::free(event); }
    };
    using EventPointer = std::unique_ptr<xcb_generic_event_t, EventDeleter>;

    template <class T> struct ReplyDeleter {
        void operator()(T* reply) const { std::free(reply); }
    };
    /// A reply of xcb, freed with it.
    template <class T> using Reply = std::unique_ptr<T, ReplyDeleter<T>>;

    /// The atoms the server uses beyond the EWMH ones.
    struct Atoms {
        xcb_atom_t WM_DELETE_WINDOW {};
        xcb_atom_t WM_CLIENT_MACHINE {};
        xcb_atom_t CLIPBOARD {};
        xcb_atom_t TARGETS {};
        xcb_atom_t TIMESTAMP {};
        xcb_atom_t INCR {};
        xcb_atom_t TEXT {};
        xcb_atom_t MIME_TEXT {};
        xcb_atom_t MOTIF_WM_HINTS {};
        xcb_atom_t NET_WM_WINDOW_OPACITY {};
        xcb_atom_t XKB_RULES_NAMES {};
        /// Where conversions of other programs' selections arrive, on the helper window.
        xcb_atom_t SELECTION_PROPERTY {};
        /// Appended to on the helper window to learn the X server's time.
        xcb_atom_t TIME_PROPERTY {};
    };

    /// A shared-memory segment the X server reads a window's pixels from.
    struct SharedPixels {
        std::uint32_t segment {};
        int id { -1 };
        std::uint8_t* memory {};
        std::size_t size {};
        /// The X server has not finished reading the last copy.
        bool busy {};
    };

    /// One window of the server: what the UI layer gave it and what the X server made of it.
    struct WindowEntry {
        Rect frame;
        std::int64_t level {};
        bool onScreen {};
        int blurRadius {};
        Ref<Bitmap> flushed;

        xcb_window_t window {};
        /// The window's parent: the root, or the window manager's frame around it.
        xcb_window_t parent {};
        bool argb {};
        /// Mapped by us and not unmapped since.
        bool mapRequested {};
        /// Shown, as the X server last said.
        bool mapped {};
        /// Where the X window is, as last asked for or reported (root coordinates).
        XRect geometry;
        WindowRole role;
        /// What the window manager was last told.
        std::optional<WindowDescription> described;
        /// Geometries asked for and not yet seen come back, oldest first.
        std::deque<XRect> requested;
        /// The sequence number of the last geometry request.
        std::uint32_t requestSequence {};
        SharedPixels shared;
    };

    /// A scroll axis of an XInput device.
    struct ScrollAxis {
        std::uint16_t valuator {};
        bool vertical {};
        double increment { 1 };
    };

    /// The keyboard: the X server's keymap and state, through xkbcommon.
    class Keyboard {
    public:
        Keyboard() = default;
        ~Keyboard();
        Keyboard(const Keyboard&) = delete;
        Keyboard& operator=(const Keyboard&) = delete;

        /// Sets up XKB on the connection; false when the X server lacks it.
        bool setUp(xcb_connection_t* connection, std::uint8_t& firstEvent);
        /// Reads the keymap and state from the X server again.
        bool reload();
        void updateState(std::uint8_t baseMods, std::uint8_t latchedMods, std::uint8_t lockedMods,
            std::int16_t baseGroup, std::int16_t latchedGroup, std::uint8_t lockedGroup);
        std::uint32_t group() const;

        struct Text {
            std::string characters;
            std::string charactersIgnoringModifiers;
            std::u16string units;
        };
        /// The text of a key: the key-code table's for keys of fixed characters, else the layout's
        /// with the modifiers in force (Control and Super, which stand for Command and Control,
        /// left out) and with Shift alone.
        Text text(std::uint32_t xKeyCode, std::uint16_t virtualKeyCode) const;

        std::int32_t deviceId() const { return m_device; }

    private:
        xcb_connection_t* m_connection {};
        xkb_context* m_context {};
        xkb_keymap* m_keymap {};
        xkb_state* m_state {};
        xkb_state* m_scratch {};
        std::int32_t m_device { -1 };
    };

} // namespace x11

struct X11Display::State {
    State() = default;
    ~State();
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    // Setting up (X11Display.cpp).
    bool open(const Options& options, Error* error);
    void internAtoms();
    void findVisuals();
    void setUpExtensions();
    void makeHelperWindow();
    void readWindowManager();
    /// What the root tells us through XInput: device changes, and raw motion while the pointer
    /// is held still.
    void selectRootInput();

    // Windows (X11Display.cpp).
    x11::WindowEntry* entry(std::int64_t number);
    const x11::WindowEntry* entry(std::int64_t number) const;
    std::int64_t numberOf(xcb_window_t window) const;
    std::optional<Rect> frameOf(std::int64_t number) const;
    std::int64_t windowAtScreenPoint(Point point) const;
    void makeXWindow(std::int64_t number, x11::WindowEntry& entry, const WindowDescription& description);
    void forgetXWindow(x11::WindowEntry& entry);
    void describe(std::int64_t number, x11::WindowEntry& entry, bool force);
    void requestGeometry(x11::WindowEntry& entry);
    void restack(std::int64_t number, x11::WindowEntry& entry);
    void setAbove(x11::WindowEntry& entry, bool above);
    void upload(x11::WindowEntry& entry, XRect area);
    bool uploadShared(x11::WindowEntry& entry, const Bitmap& pixels, XRect area);
    void uploadThroughCairo(x11::WindowEntry& entry, const Bitmap& pixels, XRect area);
    void releaseShared(x11::SharedPixels& shared);
    void updatePopUpGrab();
    /// Takes the window manager's stacking of our windows (_NET_CLIENT_LIST_STACKING).
    void followWindowManagerStacking();
    xcb_gcontext_t graphicsContext(bool argb);
    void applyCursor(xcb_window_t window) const;

    // Events (X11Events.cpp).
    /// Turns arrived X events into effects and posted events; answers whether there were any.
    bool processEvents();
    void handle(const xcb_generic_event_t& event);
    void handleConfigure(const xcb_configure_notify_event_t& event);
    void handleFocus(bool in, xcb_window_t window, std::uint8_t mode, std::uint8_t detail);
    void handleClientMessage(const xcb_client_message_event_t& event);
    void handleProperty(const xcb_property_notify_event_t& event);
    void handleXKB(const xcb_generic_event_t& event);
    void handleKey(bool press, const xcb_key_press_event_t& event);
    void handleGeneric(const xcb_generic_event_t& event);

    struct PointerInput {
        enum class Kind { Press, Release, Motion } kind { Kind::Motion };
        std::uint32_t button {};
        xcb_window_t window {};
        double eventX {};
        double eventY {};
        double rootX {};
        double rootY {};
        std::uint32_t state {};
    };
    void handlePointer(const PointerInput& input);
    void scroll(const PointerInput& input, double deltaX, double deltaY, bool precise);
    /// A press of a wheel button (4 to 7): a line of scrolling.
    void wheelClick(const PointerInput& input);
    void rawMotion(double dx, double dy);
    void queryDevices();
    /// Where in the window a pointer event happened, in its base coordinates; the screen point when
    /// the window is 0.
    Point locationIn(std::int64_t number, const PointerInput& input) const;
    void post(Event::Fields fields);
    /// What the UI layer changed since the last turn, for the X server: the cursor, the key window.
    bool followUILayer();

    /// The next X event: one put aside while waiting for another, else one arrived.
    x11::EventPointer nextEvent();
    /// Waits, for real and at most `seconds`, for an event `matches` accepts, putting the others
    /// aside for `processEvents`; null when none came in time or the connection broke.
    x11::EventPointer waitForEvent(const std::function<bool(const xcb_generic_event_t&)>& matches, double seconds);
    bool waitForReadable(double seconds);
    xcb_timestamp_t serverTime();

    // Screens (X11Screens.cpp).
    void readScreens();
    void screensChanged();
    std::optional<std::string> rootProperty(xcb_atom_t property, xcb_atom_t type) const;
    void readKeyboardLayout();

    // Clipboard (X11Clipboard.cpp).
    void followPasteboard();
    void handleSelectionRequest(const xcb_selection_request_event_t& event);
    void handleSelectionClear(const xcb_selection_clear_event_t& event);
    void selectionOwnerChanged(xcb_window_t owner);
    void continueTransfer(const xcb_property_notify_event_t& event);
    /// Reads CLIPBOARD from its owner, in UTF-8 text; none when it gives none in time.
    std::optional<std::string> readClipboard();
    std::optional<std::string> convertSelection(xcb_atom_t target, xcb_atom_t& type);
    std::size_t largestPropertyChunk() const;
    void forgetClipboardReader();

    // Cursors (X11Display.cpp).
    xcb_cursor_t cursorFor(const Cursor& cursor);

    /// The server this is the state of, to tell whether it is the installed one.
    const WindowServer* owner {};
    xcb_connection_t* connection {};
    xcb_screen_t* screen {};
    int screenNumber {};
    std::string displayName;
    Options options;
    xcb_ewmh_connection_t ewmh {};
    bool ewmhReady {};
    x11::Atoms atoms;
    /// A window manager that follows EWMH runs.
    bool windowManager {};

    std::uint8_t xkbEvent {};
    std::uint8_t xinputOpcode {};
    bool xinput {};
    std::uint8_t randrEvent {};
    bool randr {};
    bool randrMonitors {};
    std::uint8_t xfixesEvent {};
    bool xfixes {};
    std::uint8_t shmEvent {};
    bool shm {};
    bool render {};
    std::uint32_t argbPictureFormat {};
    /// The X server takes cairo's pixel layout as it is (32 bits, least significant byte first).
    bool directPixels {};

    xcb_visualtype_t* rootVisual {};
    xcb_visualtype_t* argbVisual {};
    xcb_colormap_t argbColormap {};
    xcb_gcontext_t gc24 {};
    xcb_gcontext_t gc32 {};
    xcb_window_t helper {};
    /// Cairo's device for the connection, once cairo-xcb has drawn; finished before disconnecting.
    cairo_device_t* cairoDevice {};

    x11::ScreenLayout layout;
    std::vector<ScreenConfiguration> screens;
    std::optional<x11::RulesNames> rulesNames;

    std::map<std::int64_t, x11::WindowEntry> windows;
    std::unordered_map<xcb_window_t, std::int64_t> numbers;
    std::vector<std::int64_t> order;
    bool grabbingPointer {};

    display::InjectedEvents injected;
    std::deque<x11::EventPointer> asideEvents;
    x11::Keyboard keyboard;
    std::unordered_map<std::uint32_t, bool> keysDown;
    ModifierFlags flags {};
    xcb_timestamp_t lastTime {};
    std::int64_t eventNumber {};
    std::uint64_t buttons {};
    /// The window the last press went to.
    std::int64_t pressWindow {};
    bool connectionLost {};
    std::size_t beeps {};

    // Clicks.
    std::uint32_t lastPressButton {};
    xcb_timestamp_t lastPressTime {};
    Point lastPressRoot;
    std::int64_t clickCount {};
    /// Where the last motion was, in X pixels of the root.
    std::optional<Point> lastMotion;

    // Scrolling and raw motion.
    std::map<std::uint16_t, std::vector<x11::ScrollAxis>> scrollAxes;
    std::map<std::pair<std::uint16_t, std::uint16_t>, double> scrollValues;
    bool associated { true };
    Point pinned;
    int cursorHides {};
    bool hiddenUntilMouseMoves {};
    // Whether XFixes hides the pointer now: while hides are left undone or until it moves.
    bool cursorHidden {};
    /// Hides or shows the pointer through XFixes to match the two reasons above.
    void applyCursorVisibility();
    /// The user moved the pointer: a hide until it moves ends.
    void pointerMoved()
    {
        if (!hiddenUntilMouseMoves)
            return;
        hiddenUntilMouseMoves = false;
        applyCursorVisibility();
    }

    // Focus.
    std::int64_t focusRequested {};
    bool focusElsewhere {};

    // Cursors.
    struct CachedCursor {
        Weak<const Cursor> cursor;
        xcb_cursor_t xCursor {};
    };
    std::unordered_map<const Cursor*, CachedCursor> cursors;
    Weak<Cursor> shownCursor;
    xcb_cursor_t shownXCursor {};

    // Clipboard.
    /// The general pasteboard's change count last looked at.
    std::int64_t pasteboardSeen { -1 };
    /// The change count of the contents that came from another program's CLIPBOARD.
    std::int64_t pasteboardImported { -1 };
    bool ownsClipboard {};
    xcb_timestamp_t clipboardTime {};
    std::string clipboardText;
    struct Transfer {
        xcb_window_t requestor {};
        xcb_atom_t property {};
        xcb_atom_t type {};
        std::string data;
        std::size_t offset {};
        /// When the reader last asked for more (seconds, steady clock).
        double started {};
    };
    std::vector<Transfer> transfers;
    Ref<Object> clipboardReader;
};

} // namespace plat
