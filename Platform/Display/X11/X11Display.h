#pragma once

#include "Platform/Display/WindowServer.h"
#include "Platform/Display/X11/X11Coordinates.h"
#include "Platform/Foundation/Error.h"

#include <memory>
#include <string>

namespace plat {

/// The window server of an X display, over xcb. Windows are X windows (ARGB ones for windows that
/// are not opaque), known to the window manager by type, state, title, class and owner; menus and
/// pop-ups are placed by us. Each window's backing store is copied to its X window (through shared
/// memory when the X server offers it) and exposed parts are repainted from it. Input arrives
/// through the connection's descriptor: keys through XKB with the X server's keymap, the pointer
/// through XInput 2 (smooth scrolling, raw motion while the pointer is held still). Screens are
/// the RandR monitors, scaled by "Xft.dpi"; the general pasteboard's text is the CLIPBOARD
/// selection, both ways.
///
/// X round trips do not follow a virtual clock: while one is installed the server never blocks
/// waiting for the X server; `waitForEvents` is the bounded wait tests use around real input.
class X11Display final : public WindowServer {
public:
    struct Options {
        /// The display to open; empty for $DISPLAY.
        std::string displayName;
        /// Copies pixels through MIT-SHM when the X server offers it; else through cairo-xcb.
        bool sharedMemory { true };
    };

    /// Opens the display; null, with the error, when it cannot be opened or lacks XKB.
    static std::shared_ptr<X11Display> connect(const Options& options, Error* error = nullptr);
    static std::shared_ptr<X11Display> connect(Error* error = nullptr) { return connect(Options {}, error); }
    ~X11Display() override;
    X11Display(const X11Display&) = delete;
    X11Display& operator=(const X11Display&) = delete;

    std::string_view name() const override { return "X11"; }
    std::vector<ScreenConfiguration> screens() const override;

    std::int64_t createWindow(const Rect& frame, std::int64_t level) override;
    void destroyWindow(std::int64_t number) override;
    void setWindowFrame(std::int64_t number, const Rect& frame) override;
    void setWindowLevel(std::int64_t number, std::int64_t level) override;
    void orderWindow(std::int64_t number, WindowOrderingMode mode, std::int64_t relativeTo) override;
    std::vector<std::int64_t> orderedWindowNumbers() const override;
    void flushWindow(std::int64_t number, const Ref<Bitmap>& backing) override;

    void beep() override;
    /// There is no alert window of the X server's own: alerts are not shown.
    AlertAnswer presentAlert(const AlertRequest& request) override;
    /// Recorded only: blurring behind windows is the compositor's business.
    void setWindowBackgroundBlur(std::int64_t number, int radius) override;

    std::shared_ptr<InputSource> inputSource() override;
    void injectEvent(Ref<Event> event) override;
    void injectEventAtScreenPoint(Ref<Event> event) override;

    void warpPointer(Point displayPoint) override;
    void setPointerAssociated(bool associated) override;
    void hideCursor() override;
    void unhideCursor() override;
    void setCursorHiddenUntilMouseMoves(bool hidden) override;

    /// The monitor's pixels as the X server shows them (the root window there).
    Ref<Bitmap> screenComposite(std::size_t screenIndex) const override;

    // The X side, for tests and tools.
    /// The display's name as opened (":1").
    const std::string& displayName() const;
    const X11Coordinates& coordinates() const;
    /// The X window of a window number; 0 while it has none (never shown) or for unknown numbers.
    std::uint32_t xWindow(std::int64_t number) const;
    /// The window number of an X window; 0 for windows that are not ours.
    std::int64_t windowNumber(std::uint32_t xWindow) const;
    /// Whether pixels go through shared memory.
    bool usesSharedMemory() const;
    /// Whether the X server has shown the window (mapped it) since it was last ordered in.
    bool isWindowMapped(std::int64_t number) const;
    /// The last flushed pixels of a window; null before the first flush.
    Ref<Bitmap> flushedPixels(std::int64_t number) const;
    int backgroundBlurRadius(std::int64_t number) const;
    std::size_t beepCount() const;
    /// Whether the pointer is hidden through XFixes now (counted hides, or until it moves).
    bool isCursorHidden() const;
    /// Injected events not yet moved into the event queue.
    std::size_t pendingEventCount() const;
    /// Sends what is buffered and waits until the X server has handled it.
    void sync();
    /// Waits, for real and at most `seconds`, until X events arrive; answers whether any did.
    bool waitForEvents(double seconds);

    struct State;

private:
    explicit X11Display(std::unique_ptr<State> state);
    class Input;

    std::unique_ptr<State> m_state;
    std::shared_ptr<Input> m_input;
};

} // namespace plat
