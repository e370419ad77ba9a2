#pragma once

#include "Platform/Foundation/Badge.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Responder.h"

#include <functional>
#include <string_view>
#include <vector>

namespace plat {

/// Answers of modal runs and sessions.
namespace ModalResponse {
    inline constexpr std::int64_t Stop = -1000;
    inline constexpr std::int64_t Abort = -1001;
    inline constexpr std::int64_t Continue = -1002;
} // namespace ModalResponse

enum class TerminateReply : int { Cancel = 0, Now = 1, Later = 2 };

// Notices, posted on the default centre with the application as object.
inline constexpr std::string_view ApplicationWillFinishLaunchingNotification
    = "ApplicationWillFinishLaunchingNotification";
inline constexpr std::string_view ApplicationDidFinishLaunchingNotification
    = "ApplicationDidFinishLaunchingNotification";
inline constexpr std::string_view ApplicationWillBecomeActiveNotification = "ApplicationWillBecomeActiveNotification";
inline constexpr std::string_view ApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr std::string_view ApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr std::string_view ApplicationDidResignActiveNotification = "ApplicationDidResignActiveNotification";
inline constexpr std::string_view ApplicationWillHideNotification = "ApplicationWillHideNotification";
inline constexpr std::string_view ApplicationDidHideNotification = "ApplicationDidHideNotification";
inline constexpr std::string_view ApplicationWillUnhideNotification = "ApplicationWillUnhideNotification";
inline constexpr std::string_view ApplicationDidUnhideNotification = "ApplicationDidUnhideNotification";
inline constexpr std::string_view ApplicationWillTerminateNotification = "ApplicationWillTerminateNotification";

/// What the application asks its delegate; each call optional, the defaults answering as if
/// there were no delegate. The delegate is any object; the application uses this interface when
/// the object has it.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationWillFinishLaunching(const Notification& notification);
    virtual void applicationDidFinishLaunching(const Notification& notification);
    virtual TerminateReply applicationShouldTerminate(Application& application);
    virtual void applicationWillTerminate(const Notification& notification);
};

/// One modal session: the window it runs for and how it ended.
class ModalSession : public Object {
    PLAT_OBJECT(ModalSession, Object)
public:
    static Ref<ModalSession> create(const Ref<Window>& window) { return makeObject<ModalSession>(window); }
    const Ref<Window>& window() const { return m_window; }
    /// `ModalResponse::Continue` until stopped or aborted.
    std::int64_t response() const { return m_response; }

protected:
    explicit ModalSession(Ref<Window> window)
        : m_window(std::move(window))
    {
    }

private:
    friend class Application;
    Ref<Window> m_window;
    std::int64_t m_response { ModalResponse::Continue };
};

/// The application object: one per process, made from the host's principal class. It reads the
/// event queue, hands events to windows, finds targets for actions, runs modal loops and owns the
/// main menu. The delegate and the key and main windows are held weakly; the windows belong to
/// their owners and, while on screen, to the window server.
class Application : public Responder {
    PLAT_OBJECT(Application, Responder)
public:
    ~Application() override;

    /// The shared application; a plain `Application` is made when none exists.
    static Ref<Application> shared();
    /// The shared application if one was made.
    static Ref<Application> sharedIfExists();
    /// Makes the shared application from the class registered under `className`; null (with the
    /// error) when the name finds no application class. An existing shared application is answered
    /// as it is.
    static Ref<Application> createShared(std::string_view className, Error* error = nullptr);
    /// Forgets the shared application; for test teardown.
    static void resetShared();

    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }

    /// Posts will-finish and did-finish launching around activation; runs once. Subclasses call
    /// the base first.
    virtual void finishLaunching();
    bool isLaunched() const { return m_launched; }
    /// Finishes launching, then handles events until `stop` or `terminate`, or until nothing can
    /// happen any more.
    virtual void run();
    bool isRunning() const { return m_running; }
    /// Ends `run` after the event being handled.
    virtual void stop(const Ref<Object>& sender);
    /// Asks the delegate and `_shouldTerminate`, posts will-terminate and exits through the exit
    /// handler. A later reply comes through `replyToApplicationShouldTerminate`.
    virtual void terminate(const Ref<Object>& sender);
    void replyToApplicationShouldTerminate(bool shouldTerminate);
    /// What terminating calls last; `std::exit(0)` unless a test installs another.
    static void setExitHandler(std::function<void()> handler);

    // Windows.
    /// Every window that exists, in creation order.
    std::vector<Ref<Window>> windows() const;
    /// The windows on screen, front to back.
    std::vector<Ref<Window>> orderedWindows() const;
    Ref<Window> keyWindow() const { return m_keyWindow.lock(); }
    Ref<Window> mainWindow() const { return m_mainWindow.lock(); }
    /// The window of the innermost modal session; null outside modal sessions.
    Ref<Window> modalWindow() const;
    Ref<Window> windowWithWindowNumber(std::int64_t number) const;
    /// After the next event each visible window gets `update`.
    void setWindowsNeedUpdate(bool needsUpdate) { m_windowsNeedUpdate = needsUpdate; }
    void updateWindows();

    // Menus.
    const Ref<Menu>& mainMenu() const { return m_mainMenu; }
    void setMainMenu(Ref<Menu> menu) { m_mainMenu = std::move(menu); }
    const Ref<Menu>& windowsMenu() const { return m_windowsMenu; }
    void setWindowsMenu(Ref<Menu> menu) { m_windowsMenu = std::move(menu); }

    /// Where the shared colour panel lives: with the application, so a new one starts without.
    Ref<ColorPanel>& colorPanelStorage(Badge<ColorPanel>) { return m_colorPanel; }
    /// The Quit item that stands in for the usual one while Option is held; null when the
    /// application has none. Code that rewrites key equivalents leaves it alone.
    Ref<MenuItem> alternateQuitMenuItem() const { return m_alternateQuitItem.lock(); }
    void setAlternateQuitMenuItem(const Ref<MenuItem>& item) { m_alternateQuitItem = item; }

    // Events.
    /// Hands the event to its window: key-downs go through key equivalents first (unless the
    /// first responder wants the key-down), mouse events to the window under them, deactivation
    /// events deactivate. Windows are redrawn afterwards.
    virtual void sendEvent(const Ref<Event>& event);
    Ref<Event> currentEvent() const { return EventQueue::shared().currentEvent(); }
    /// Sets the cursor for the pointer's place: the cursor rect under it in the frontmost window
    /// holding it, else the arrow. Runs after each mouse-moved or dragged event.
    virtual void _setCursorForCurrentMouseLocation();
    void setCurrentEvent(Ref<Event> event) { EventQueue::shared().setCurrentEvent(std::move(event)); }
    Ref<Event> nextEvent(EventMask mask, double untilDate, std::string_view mode, Dequeue dequeue);
    void discardEvents(EventMask mask, const Event* beforeEvent);
    void postEvent(Ref<Event> event, QueuePosition position = QueuePosition::AtEnd);
    /// Handles the queued events (and what arrives meanwhile) without waiting; for hosts driving
    /// the loop themselves and for tests.
    void handlePendingEvents(std::string_view mode = DefaultRunLoopMode);

    // Actions.
    /// Sends `action` to `targetForAction(action, to, from)` with `from` as argument; NO when
    /// there is no target.
    virtual bool sendAction(Selector action, const Ref<Object>& to, const Ref<Object>& from);
    /// A given target when it answers the action. Without one: the key window's responder chain
    /// from its first responder, the key window and its delegate, the same for the main window,
    /// then the application and its delegate; null when none answers.
    virtual Ref<Object> targetForAction(Selector action, const Ref<Object>& to, const Ref<Object>& from);
    bool tryToPerform(Selector action, const Ref<Object>& argument) override;
    /// Key-ups reaching the application (no key window) end here; nothing by default.
    void keyUp(const Ref<Event>& event) override;

    // Modal runs.
    /// Shows the window and handles its events in the modal-panel mode until the session is
    /// stopped or aborted; answers the code. Events of other windows are held back. When nothing
    /// can happen any more the run ends as aborted.
    std::int64_t runModalForWindow(const Ref<Window>& window);
    void stopModal() { stopModalWithCode(ModalResponse::Stop); }
    void stopModalWithCode(std::int64_t code);
    void abortModal();
    Ref<ModalSession> beginModalSessionForWindow(const Ref<Window>& window);
    /// Handles what is queued for the session without waiting; answers Continue while it runs.
    std::int64_t runModalSession(const Ref<ModalSession>& session);
    void endModalSession(const Ref<ModalSession>& session);
    const std::vector<Ref<ModalSession>>& modalSessions() const { return m_modalSessions; }

    // Activation and hiding.
    bool isActive() const { return m_active; }
    void activateIgnoringOtherApps(bool ignoringOthers);
    /// Orders out the windows that hide on deactivation; they come back on activation.
    void deactivate();
    bool isHidden() const { return m_hidden; }
    void hide(const Ref<Object>& sender);
    void unhide(const Ref<Object>& sender);

    LayoutDirection userInterfaceLayoutDirection() const { return m_layoutDirection; }
    void setUserInterfaceLayoutDirection(LayoutDirection direction) { m_layoutDirection = direction; }
    /// The window server's alert sound.
    void beep();
    /// The standard About action. The platform has no panel of its own to show and only counts
    /// the requests; an application subclass that has one overrides it.
    virtual void orderFrontStandardAboutPanel(const Ref<Object>& sender);
    std::size_t standardAboutPanelRequests() const { return m_aboutRequests; }
    const Ref<Image>& applicationIconImage() const { return m_iconImage; }
    void setApplicationIconImage(Ref<Image> image) { m_iconImage = std::move(image); }

    // Accessibility: the application element; its children are the windows on screen.
    std::vector<std::string> accessibilityAttributeNames() override;
    /// FocusedUIElement: the key window's focused element, seen through to an unignored one.
    Value accessibilityAttributeValue(std::string_view attribute) override;
    bool accessibilityIsIgnored() override { return false; }
    Ref<Object> accessibilityFocusedUIElement() override;

protected:
    Application();

    /// The key-equivalent pass before the window sees the key-down: the key window's views, then
    /// the main menu. YES when handled.
    virtual bool _handleKeyEquivalent(const Ref<Event>& event);
    /// Consulted while terminating, after the delegate; NO refuses. YES by default.
    virtual bool _shouldTerminate();

private:
    friend class Window;

    ApplicationDelegate* delegateInterface() const;
    void setKeyWindow(const Ref<Window>& window);
    void setMainWindow(const Ref<Window>& window);
    void windowOrderedOut(Window& window);
    bool eventAllowedDuringModal(const Event& event) const;
    void wakeModalLoop();
    void finishTermination();
    void post(std::string_view name);

    Weak<Object> m_delegate;
    Weak<Window> m_keyWindow;
    Weak<Window> m_mainWindow;
    Ref<Menu> m_mainMenu;
    Ref<Menu> m_windowsMenu;
    Ref<ColorPanel> m_colorPanel;
    Weak<MenuItem> m_alternateQuitItem;
    std::vector<Ref<ModalSession>> m_modalSessions;
    std::vector<Weak<Window>> m_hiddenWindows;
    std::vector<Weak<Window>> m_deactivatedWindows;
    LayoutDirection m_layoutDirection {};
    Ref<Image> m_iconImage;
    std::size_t m_aboutRequests {};
    int m_waitingForEvents {};
    bool m_launched {};
    bool m_running {};
    bool m_active {};
    bool m_hidden {};
    bool m_windowsNeedUpdate {};
    bool m_terminating {};
};

} // namespace plat
