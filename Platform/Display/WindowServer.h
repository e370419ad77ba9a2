#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

/// One screen as the window server reports it. Frames are in global screen coordinates: points,
/// y up, the first screen's bottom-left corner at (0, 0).
struct ScreenConfiguration {
    Rect frame;
    /// The frame less menu bar and docks.
    Rect visibleFrame;
    double backingScaleFactor { 1 };
    std::string name;
};

/// An alert the window server is asked to put in front of the user: an application's alert
/// panel, or a system alert that needs no application (shown before one exists).
struct AlertRequest {
    enum class Kind { Application, System };
    Kind kind { Kind::Application };
    /// The bold first line, then the smaller text below it.
    std::string header;
    std::string message;
    /// In order: the default (first) button, the alternate (second), the other (third).
    std::vector<std::string> buttons;
    /// System alerts: seconds until the alert gives up unanswered; 0 waits for ever.
    double timeout {};
    /// System alerts: the level's number (stop 0, note 1, caution 2, plain 3); application alerts:
    /// the alert style (warning 0, informational 1, critical 2).
    int level {};
    /// A file URL of the icon; empty for the standard one.
    std::string iconURL;
    /// Application alerts shown as a sheet: the number of the window they hang from; else 0.
    std::int64_t sheetParentWindowNumber {};
};

/// How the user answered an alert.
struct AlertAnswer {
    enum class Kind {
        Button, ///< `button` (an index into the request's buttons) was pressed
        TimedOut, ///< a system alert's time ran out
        NotShown, ///< the server could not show the alert
    };
    Kind kind { Kind::NotShown };
    std::size_t button {};

    static AlertAnswer pressed(std::size_t index) { return { Kind::Button, index }; }
    static AlertAnswer timedOut() { return { Kind::TimedOut, 0 }; }
    static AlertAnswer notShown() { return { Kind::NotShown, 0 }; }
};

/// One point of a window warp mesh: a point of the window (origin at its top left, y down) and
/// the place it shows on screen (origin at the main screen's top left, y down).
struct WindowWarpPoint {
    float localX {}, localY {}, globalX {}, globalY {};
    bool operator==(const WindowWarpPoint&) const = default;
};

/// What a window server shows of one window beyond its frame and level, as the UI layer describes
/// it. Servers ask for it by number when they put the window on screen and when its pixels come,
/// so a new title or style reaches the screen with the next drawing.
struct WindowDescription {
    std::string title;
    /// `WindowStyleMask` bits.
    std::uint64_t styleMask {};
    bool opaque { true };
    double alpha { 1 };
    bool hasShadow { true };
    bool ignoresMouseEvents {};
    bool canBecomeKey {};
    /// An auxiliary window (a panel); `floating` when it floats above documents.
    bool panel {};
    bool floating {};
    bool sheet {};
    /// The window it belongs to (a child's parent, a sheet's window, a panel's main window); 0 for none.
    std::int64_t transientFor {};
    Size minSize;
    Size maxSize;
    bool operator==(const WindowDescription&) const = default;
};

/// The UI layer as a window server sees it: windows by number only. The server asks through it
/// what it cannot know and tells through it what the user did through the window system.
class WindowServerClient {
public:
    virtual ~WindowServerClient() = default;
    /// The window's description; the defaults for a number the UI layer does not know.
    virtual WindowDescription describeWindow(std::int64_t number) const = 0;
    /// The number of the key window; 0 when there is none.
    virtual std::int64_t keyWindowNumber() const = 0;
    /// The screens or their scale changed.
    virtual void screensChanged() = 0;
    /// The window system moved or resized the window (screen coordinates).
    virtual void windowFrameChanged(std::int64_t number, const Rect& frame) = 0;
    /// The user asked the window system to close the window.
    virtual void windowCloseRequested(std::int64_t number) = 0;
    /// The window system gave the window the keyboard (a click on its frame, a window switcher).
    virtual void windowActivated(std::int64_t number) = 0;
};

/// What the UI layer needs of a window server, so a headless server (tests, the default) and an
/// X11 one share every class above it. The server knows windows only by number; the UI layer
/// owns the windows, draws their contents and hands the pixels over with `flushWindow`. Events
/// arrive through `inputSource`, which the server attaches to the main run loop.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    /// The installed server. When the host installed none, `makeDefault`'s (the headless display
    /// unless HALCYON_DISPLAY says otherwise) is made and installed on first use.
    static WindowServer& shared();
    /// The server HALCYON_DISPLAY names: "x11" the X11 server on $DISPLAY, anything else (and an
    /// X display that cannot be opened, which is logged) a headless one.
    static std::shared_ptr<WindowServer> makeDefault();
    /// The installed server without making one; null when none is installed.
    static WindowServer* installed();
    /// Installs a server (null: a fresh headless one on next use) and attaches its input source to
    /// the main run loop; answers the previous one.
    static std::shared_ptr<WindowServer> setShared(std::shared_ptr<WindowServer> server);

    virtual std::string_view name() const = 0;

    /// Where servers reach the UI layer: the windows of `plat::Window` unless a test installed
    /// another client.
    static WindowServerClient& client();
    /// Installs a client (null: the UI layer's again); answers the previous one.
    static std::shared_ptr<WindowServerClient> setClient(std::shared_ptr<WindowServerClient> client);

    /// The screens, the main one (menu bar) first; never empty.
    virtual std::vector<ScreenConfiguration> screens() const = 0;

    /// Makes a server-side window for the frame (screen coordinates) at a level; answers its
    /// number, positive and never reused in the process. The window starts ordered out.
    virtual std::int64_t createWindow(const Rect& frame, std::int64_t level) = 0;
    virtual void destroyWindow(std::int64_t number) = 0;
    virtual void setWindowFrame(std::int64_t number, const Rect& frame) = 0;
    virtual void setWindowLevel(std::int64_t number, std::int64_t level) = 0;
    /// Orders the window in above or below `relativeTo` (0: the front or back of its level), or out.
    virtual void orderWindow(std::int64_t number, WindowOrderingMode mode, std::int64_t relativeTo) = 0;
    /// The windows on screen, front to back (higher levels first).
    virtual std::vector<std::int64_t> orderedWindowNumbers() const = 0;
    /// Shows the window's new pixels (the bitmap is the window's backing store, device pixels).
    virtual void flushWindow(std::int64_t number, const Ref<Bitmap>& backing) = 0;

    /// The alert sound.
    virtual void beep() = 0;
    /// Shows an alert and blocks until it is answered (a system alert at most its time-out).
    virtual AlertAnswer presentAlert(const AlertRequest& request) = 0;
    /// Blurs what lies behind the window by `radius` (0: none).
    virtual void setWindowBackgroundBlur(std::int64_t number, int radius) = 0;

    // Effects a server may lack: the defaults do nothing, and the window shows as it is.
    /// Shows the window's image warped onto a `width` × `height` mesh of points (row by row, top
    /// row first); an empty mesh shows it at its frame again. The window's frame does not change.
    virtual void setWindowWarp(std::int64_t number, int width, int height, const std::vector<WindowWarpPoint>& mesh);
    /// What the screen shows behind the window (the desktop and the windows below it), over the
    /// window's frame, in the device pixels of its screen; null when the server cannot tell.
    virtual Ref<Bitmap> windowBackdrop(std::int64_t number) const;

    /// Where the server's input enters the run loop.
    virtual std::shared_ptr<InputSource> inputSource() = 0;
    /// Delivers a made event as if it came from the devices: injected events arrive through the
    /// input source one per turn of the run loop, in order, as a person's input follows what the
    /// screen showed after the last one. The pointer, buttons and modifiers of `Event::current…`
    /// change when an event arrives.
    virtual void injectEvent(Ref<Event> event) = 0;
    /// Delivers a made pointer event whose location is a screen point (its window number is
    /// ignored): the window under the point when the event arrives takes it, as a real pointer's
    /// would, so a menu or pop-up opened by an earlier event gets the later ones. With no window
    /// there the event arrives with window number 0 and the screen point.
    virtual void injectEventAtScreenPoint(Ref<Event> event) = 0;

    // Pointer control.
    /// Moves the pointer to a point of the display space (y down from the first screen's top-left
    /// corner, as `Screen::mainDisplayBounds` measures); no mouse event says so.
    virtual void warpPointer(Point displayPoint) = 0;
    /// Unassociated, the pointer stays where it is while the mouse moves: mouse events keep their
    /// location and carry the movement in their deltas.
    virtual void setPointerAssociated(bool associated) = 0;
    /// Counted: the pointer shows again when every hide has been undone.
    virtual void hideCursor() = 0;
    virtual void unhideCursor() = 0;
    /// YES hides the pointer until the user next moves it (a motion or drag), apart from the
    /// counted hides; NO shows it again unless those keep it hidden.
    virtual void setCursorHiddenUntilMouseMoves(bool hidden) = 0;

    /// What the screen shows now: the windows on it, back to front, over the desktop, in device
    /// pixels of the screen; null for an index past the screens.
    virtual Ref<Bitmap> screenComposite(std::size_t screenIndex) const = 0;

protected:
    /// A number for a new window: unique for the process across servers, so a stale number never
    /// names a new window.
    static std::int64_t makeWindowNumber();
};

} // namespace plat
