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

/// What the UI layer needs of a window server, so a headless server (tests, the default) and an
/// X11 one share every class above it. The server knows windows only by number; the UI layer
/// owns the windows, draws their contents and hands the pixels over with `flushWindow`. Events
/// arrive through `inputSource`, which the server attaches to the main run loop.
class WindowServer {
public:
    virtual ~WindowServer() = default;

    /// The installed server. The headless display is the default: when the host installed none,
    /// one is made and installed on first use.
    static WindowServer& shared();
    /// The installed server without making one; null when none is installed.
    static WindowServer* installed();
    /// Installs a server (null: a fresh headless one on next use) and attaches its input source to
    /// the main run loop; answers the previous one.
    static std::shared_ptr<WindowServer> setShared(std::shared_ptr<WindowServer> server);

    virtual std::string_view name() const = 0;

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

    /// What the screen shows now: the windows on it, back to front, over the desktop, in device
    /// pixels of the screen; null for an index past the screens.
    virtual Ref<Bitmap> screenComposite(std::size_t screenIndex) const = 0;
};

} // namespace plat
