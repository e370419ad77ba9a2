#pragma once

#include "Platform/Display/WindowServer.h"

#include <deque>
#include <map>

namespace plat {

namespace display {
    class InjectedEvents;
}

/// The window server without a screen: windows are records with their last flushed backing
/// store (off-screen cairo surfaces), screens are configured (one 1440 × 900 screen at scale 1 by
/// default), events are injected, and effects that have nothing to show on (beeps, blur) are
/// recorded for tests to read.
class HeadlessDisplay final : public WindowServer {
public:
    static std::shared_ptr<HeadlessDisplay> create() { return std::make_shared<HeadlessDisplay>(); }
    HeadlessDisplay();
    ~HeadlessDisplay() override;

    std::string_view name() const override { return "Headless"; }

    std::vector<ScreenConfiguration> screens() const override { return m_screens; }
    /// Replaces the screens (an empty list keeps the current ones) and tells every window, so
    /// scale changes reach them.
    void setScreens(std::vector<ScreenConfiguration> screens);
    static ScreenConfiguration defaultScreen();

    std::int64_t createWindow(const Rect& frame, std::int64_t level) override;
    void destroyWindow(std::int64_t number) override;
    void setWindowFrame(std::int64_t number, const Rect& frame) override;
    void setWindowLevel(std::int64_t number, std::int64_t level) override;
    void orderWindow(std::int64_t number, WindowOrderingMode mode, std::int64_t relativeTo) override;
    std::vector<std::int64_t> orderedWindowNumbers() const override;
    void flushWindow(std::int64_t number, const Ref<Bitmap>& backing) override;
    void beep() override { ++m_beeps; }
    /// Answers from the script, in order, and records the request; with the script used up the
    /// alert could not be shown. A scripted time-out sleeps the clock for the alert's time-out; a
    /// button the request does not have counts as not shown.
    AlertAnswer presentAlert(const AlertRequest& request) override;
    /// Appends answers for the alerts to come.
    void scriptAlertAnswers(const std::vector<AlertAnswer>& answers);
    const std::vector<AlertRequest>& presentedAlerts() const { return m_presentedAlerts; }
    std::size_t scriptedAlertAnswersLeft() const { return m_alertScript.size(); }
    void setWindowBackgroundBlur(std::int64_t number, int radius) override;
    /// Recorded; the composite draws the window into the box the mesh's screen points span.
    void setWindowWarp(std::int64_t number, int width, int height, const std::vector<WindowWarpPoint>& mesh) override;
    Ref<Bitmap> windowBackdrop(std::int64_t number) const override;
    std::shared_ptr<InputSource> inputSource() override;
    void injectEvent(Ref<Event> event) override;
    void injectEventAtScreenPoint(Ref<Event> event) override;
    /// The desktop is a flat grey; windows are painted from their last flushed pixels, at the alpha
    /// their description gives, warped when a warp is set, over a soft shadow when they have one.
    Ref<Bitmap> screenComposite(std::size_t screenIndex) const override;
    [[nodiscard]] bool writeScreenComposite(
        const std::string& path, std::size_t screenIndex = 0, Error* error = nullptr) const;

    // What happened, for tests.
    struct WindowRecord {
        Rect frame;
        std::int64_t level {};
        bool onScreen {};
        int blurRadius {};
        std::size_t flushCount {};
        /// The pixels last flushed (the window's backing store; the window keeps drawing into it).
        Ref<Bitmap> flushed;
        int warpWidth {};
        int warpHeight {};
        std::vector<WindowWarpPoint> warp;
        /// Every warp set, in order (an empty mesh for each removal).
        std::vector<std::vector<WindowWarpPoint>> warpHistory;
    };
    /// The record of a window number; null for numbers the server does not know.
    const WindowRecord* window(std::int64_t number) const;
    std::size_t windowCount() const { return m_windows.size(); }
    std::size_t beepCount() const { return m_beeps; }
    /// Injected events not yet moved into the event queue.
    std::size_t pendingEventCount() const;

    // Pointer control, recorded: the display points warped to, in order, the association, the
    // hide count and the hide until the pointer moves (an arriving motion or drag ends it).
    void warpPointer(Point displayPoint) override;
    void setPointerAssociated(bool associated) override { m_pointerAssociated = associated; }
    void hideCursor() override { ++m_cursorHides; }
    void unhideCursor() override;
    void setCursorHiddenUntilMouseMoves(bool hidden) override { m_hiddenUntilMouseMoves = hidden; }
    const std::vector<Point>& pointerWarps() const { return m_warps; }
    bool isPointerAssociated() const { return m_pointerAssociated; }
    /// Hides not yet undone; the pointer shows at 0.
    int cursorHideCount() const { return m_cursorHides; }
    bool isCursorHiddenUntilMouseMoves() const { return m_hiddenUntilMouseMoves; }
    /// Whether the pointer shows now: no hide left undone and none until it moves.
    bool isCursorVisible() const { return m_cursorHides == 0 && !m_hiddenUntilMouseMoves; }

    /// The frontmost window on screen whose frame holds the screen point and that takes mouse
    /// events; 0 when none does.
    std::int64_t windowNumberAtScreenPoint(Point point) const;

private:
    class Input;
    friend class Input;
    // Paints the desktop and the windows on screen back to front, up to (not including) `stopAt`
    // when it is not 0, into the screen's pixels.
    Ref<Bitmap> composite(std::size_t screenIndex, std::int64_t stopAt) const;
    // The next injected event as it arrives.
    Ref<Event> arrive();

    std::vector<ScreenConfiguration> m_screens;
    std::map<std::int64_t, WindowRecord> m_windows;
    std::vector<std::int64_t> m_order;
    std::shared_ptr<Input> m_input;
    std::unique_ptr<display::InjectedEvents> m_injected;
    std::size_t m_beeps {};
    std::deque<AlertAnswer> m_alertScript;
    std::vector<AlertRequest> m_presentedAlerts;
    std::vector<Point> m_warps;
    int m_cursorHides {};
    bool m_pointerAssociated { true };
    bool m_hiddenUntilMouseMoves {};
};

} // namespace plat
