/*
 * Keeps the window server and the client through which servers reach the UI layer, one of each for
 * the process. The UI layer calls down through `WindowServer::shared()`, and servers call back
 * through `WindowServer::client()`, naming windows by number. The default client looks the number
 * up at each call, so one that no longer has a window yields a default description or is ignored.
 * Both objects are made on first use and can be swapped, the setters handing back the previous
 * one. Swapping the server also switches the main run loop's input source, so a change of server
 * has to go through `setShared`.
 */
#include "Platform/Display/WindowServer.h"

#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Display/X11/X11Display.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Threading.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Window.h"

#include <cstdlib>

namespace plat {

namespace {

    std::shared_ptr<WindowServer>& installedServer()
    {
        // Built on the first call, so the slot is ready even for code that runs during static
        // initialization.
        static std::shared_ptr<WindowServer> s_server;
        return s_server;
    }

    // The UI layer's side of the seam: the one place that turns window numbers into windows.
    class UIWindows final : public WindowServerClient {
    public:
        WindowDescription describeWindow(std::int64_t number) const override
        {
            WindowDescription description;
            Ref<Window> window = Window::windowWithNumber(number);
            if (!window)
                return description;
            description.title = window->title();
            description.styleMask = window->styleMask();
            description.opaque = window->isOpaque();
            description.alpha = window->alphaValue();
            description.hasShadow = window->hasShadow();
            description.ignoresMouseEvents = window->ignoresMouseEvents();
            description.canBecomeKey = window->canBecomeKeyWindow();
            description.sheet = window->isSheet();
            description.minSize = window->minSize();
            description.maxSize = window->maxSize();
            Ref<Window> owner = window->parentWindow();
            // A parent window wins over a sheet's window, and the main window below is the last
            // resort, for panels alone. With main window 5, a panel whose parent is 3 reports 3,
            // and one with neither parent nor sheet parent reports 5.
            if (!owner)
                owner = window->sheetParent();
            if (Ref<Panel> panel = objectCast<Panel>(window)) {
                description.panel = true;
                description.floating = panel->isFloatingPanel();
                if (Ref<Application> app = Application::sharedIfExists(); app && !owner)
                    owner = app->mainWindow();
            }
            // A panel that is itself the main window would otherwise name itself as owner. Numbers
            // of 0 or less are left out because 0 in `transientFor` means no owner.
            if (owner && owner != window && owner->windowNumber() > 0)
                description.transientFor = owner->windowNumber();
            return description;
        }

        std::int64_t keyWindowNumber() const override
        {
            Ref<Application> app = Application::sharedIfExists();
            Ref<Window> key = app ? app->keyWindow() : nullptr;
            // A key window that is hidden or has no positive number counts as none, so the server
            // is not pointed at a window it cannot show.
            return key && key->isVisible() && key->windowNumber() > 0 ? key->windowNumber() : 0;
        }

        void screensChanged() override
        {
            for (const Ref<Window>& window : Window::allWindows())
                window->screenConfigurationChanged();
        }

        void windowFrameChanged(std::int64_t number, const Rect& frame) override
        {
            if (Ref<Window> window = Window::windowWithNumber(number))
                window->setFrame(frame, true);
        }

        void windowCloseRequested(std::int64_t number) override
        {
            Ref<Window> window = Window::windowWithNumber(number);
            if (!window)
                return;
            // A modal session keeps the other windows as they are.
            if (Ref<Application> app = Application::sharedIfExists();
                app && app->modalWindow() && app->modalWindow() != window) {
                // The modal window itself passes this test and can still be closed.
                WindowServer::shared().beep();
                return;
            }
            // Closing may ask the delegate and run a loop of its own, so it waits for a turn of its own.
            RunLoop::main().performSelector(
                window, Selector("performClose:"), nullptr, 0, { DefaultRunLoopMode, ModalPanelRunLoopMode });
        }

        void windowActivated(std::int64_t number) override
        {
            Ref<Window> window = Window::windowWithNumber(number);
            // The request comes from the window system, so the UI layer's own rules are checked
            // again before the key window changes.
            if (!window || !window->isVisible() || !window->canBecomeKeyWindow())
                return;
            window->makeKeyWindow();
            // A window that can become key but not main takes the keyboard and leaves the main
            // window alone.
            if (window->canBecomeMainWindow())
                window->makeMainWindow();
        }
    };

    std::shared_ptr<WindowServerClient>& installedClient()
    {
        static std::shared_ptr<WindowServerClient> s_client;
        return s_client;
    }

} // namespace

WindowServer& WindowServer::shared()
{
    // Creation goes through `setShared`, which asserts the main thread, so a first call that has
    // to make the server belongs there. The reference returned does not keep the server alive once
    // another is installed.
    if (!installedServer())
        setShared(makeDefault());
    return *installedServer();
}

std::shared_ptr<WindowServer> WindowServer::makeDefault()
{
    const char* chosen = std::getenv("HALCYON_DISPLAY");
    // The null test comes first because a `string_view` cannot be made from a null pointer. The
    // match is exact, so "X11" in capitals gives the headless display.
    if (!chosen || std::string_view(chosen) != "x11")
        return HeadlessDisplay::create();
    Error error;
    if (std::shared_ptr<X11Display> display = X11Display::connect(&error))
        return display;
    log(error.localizedDescription() + " Windows are drawn off screen instead.");
    return HeadlessDisplay::create();
}

WindowServer* WindowServer::installed()
{
    return installedServer().get();
}

void WindowServer::setWindowWarp(std::int64_t, int, int, const std::vector<WindowWarpPoint>&)
{
}

Ref<Bitmap> WindowServer::windowBackdrop(std::int64_t) const
{
    return nullptr;
}

std::shared_ptr<WindowServer> WindowServer::setShared(std::shared_ptr<WindowServer> server)
{
    PLAT_ASSERT_MAIN_THREAD();
    // The old server is held in `previous` while the run loop changes over, so it outlives the
    // switch and is released by the caller.
    std::shared_ptr<WindowServer> previous = std::move(installedServer());
    installedServer() = std::move(server);
    // With no server installed the run loop is given a null source, until `shared()` makes a
    // server and comes through here again.
    RunLoop::main().setInputSource(installedServer() ? installedServer()->inputSource() : nullptr);
    return previous;
}

std::int64_t WindowServer::makeWindowNumber()
{
    // Counting starts at 1 because 0 stands for no window; the first calls answer 1, 2, 3,
    // whichever server asks.
    static std::int64_t s_next = 1;
    return s_next++;
}

WindowServerClient& WindowServer::client()
{
    if (!installedClient())
        installedClient() = std::make_shared<UIWindows>();
    return *installedClient();
}

std::shared_ptr<WindowServerClient> WindowServer::setClient(std::shared_ptr<WindowServerClient> client)
{
    // Moving out leaves the slot null, and a null `client` keeps it so; the next `client()` then
    // makes a new `UIWindows`.
    std::shared_ptr<WindowServerClient> previous = std::move(installedClient());
    installedClient() = std::move(client);
    return previous;
}

} // namespace plat
