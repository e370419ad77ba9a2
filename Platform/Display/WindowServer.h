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
    /// Blurs what lies behind the window by `radius` (0: none).
    virtual void setWindowBackgroundBlur(std::int64_t number, int radius) = 0;

    /// Where the server's input enters the run loop.
    virtual std::shared_ptr<InputSource> inputSource() = 0;
    /// Delivers a made event as if it came from the devices: it arrives through the input source
    /// on the next turn of the run loop. Keeps the pointer, buttons and modifiers of
    /// `Event::current…` in step.
    virtual void injectEvent(Ref<Event> event) = 0;
};

} // namespace plat
