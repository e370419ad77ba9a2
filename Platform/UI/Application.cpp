/*
 * Drives the program: it takes events from the shared queue, sends them to windows, then updates,
 * commits and draws what they changed. The main loop and the modal loops share that path through
 * nextEvent and sendEvent, the modal ones first filtering events by the innermost session.
 * Stopping only sets a flag or a response, which the loop reads after its current event; a waiting
 * loop is woken by a posted event. Key and main window, modal sessions and the active and hidden
 * flags live in one shared instance, which long-running methods hold a reference to because a
 * handler may reset it.
 */
#include "Platform/UI/Application.h"

#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/Foundation/Threading.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace plat {

PLAT_DEFINE_CLASS(ModalSession)
PLAT_DEFINE_CLASS(Application)

namespace {

    Ref<Application>& sharedApplication()
    {
        static Ref<Application> s_shared;
        return s_shared;
    }

    std::function<void()>& exitHandler()
    {
        static std::function<void()> s_handler;
        return s_handler;
    }

    // Posted to end a wait for events when a loop was stopped from a timer or perform.
    constexpr std::int16_t WakeSubtype = 0x5741;

} // namespace

void ApplicationDelegate::applicationWillFinishLaunching(const Notification&)
{
}
void ApplicationDelegate::applicationDidFinishLaunching(const Notification&)
{
}
TerminateReply ApplicationDelegate::applicationShouldTerminate(Application&)
{
    return TerminateReply::Now;
}
void ApplicationDelegate::applicationWillTerminate(const Notification&)
{
}

Application::Application()
{
    PLAT_ASSERT_MAIN_THREAD();
    // The window server's input source joins the run loop before the first event is read.
    WindowServer::shared();
}

Application::~Application() = default;

Ref<Application> Application::shared()
{
    // Creates a plain Application, so a subclass has to be made with createShared before the first
    // call.
    Ref<Application>& shared = sharedApplication();
    if (!shared)
        shared = makeObject<Application>();
    return shared;
}

Ref<Application> Application::sharedIfExists()
{
    return sharedApplication();
}

Ref<Application> Application::createShared(std::string_view className, Error* error)
{
    // An existing application wins whatever class is asked for, and no error is set.
    if (Ref<Application> existing = sharedApplication())
        return existing;
    registerUIClasses();
    Ref<Application> made = ClassRegistry::createNamed<Application>(className);
    if (!made) {
        setError(error,
            Error::make("UIErrorDomain", 2,
                "The class \"" + std::string(className) + "\" is not a registered application class."));
        return nullptr;
    }
    sharedApplication() = made;
    return made;
}

void Application::resetShared()
{
    sharedApplication() = nullptr;
}

ApplicationDelegate* Application::delegateInterface() const
{
    // This reference ends with the call and the result carries none, so a caller holds the
    // delegate itself while using the pointer. The result is also null when the delegate is of
    // another type.
    Ref<Object> d = delegate();
    return dynamic_cast<ApplicationDelegate*>(d.get());
}

void Application::post(std::string_view name)
{
    Ref<Notification> notification = Notification::create(std::string(name), self());
    NotificationCenter::defaultCenter()->post(notification);
    // Looked up after the observers have run, so a delegate that one of them sets in response is
    // still told.
    Ref<Object> keep = delegate();
    ApplicationDelegate* d = dynamic_cast<ApplicationDelegate*>(keep.get());
    if (!d)
        return;
    // Only these three names are passed to the delegate; activation and hiding reach observers
    // alone.
    if (name == ApplicationWillFinishLaunchingNotification)
        d->applicationWillFinishLaunching(*notification);
    else if (name == ApplicationDidFinishLaunchingNotification)
        d->applicationDidFinishLaunching(*notification);
    else if (name == ApplicationWillTerminateNotification)
        d->applicationWillTerminate(*notification);
}

// Launching, running, terminating ------------------------------------------------------------------

void Application::finishLaunching()
{
    if (m_launched)
        return;
    // Set before posting, so a handler that calls this again, or starts run, does not launch
    // twice.
    m_launched = true;
    post(ApplicationWillFinishLaunchingNotification);
    activateIgnoringOtherApps(true);
    post(ApplicationDidFinishLaunchingNotification);
}

void Application::run()
{
    PLAT_ASSERT_MAIN_THREAD();
    Ref<Application> keep = selfAs<Application>();
    finishLaunching();
    m_running = true;
    while (m_running) {
        // A count and not a flag, because a timer fired inside the wait can run a modal loop that
        // waits as well. It is down again before the event is sent.
        ++m_waitingForEvents;
        Ref<Event> event = nextEvent(AnyEventMask, DistantFuture, DefaultRunLoopMode, Dequeue::Yes);
        --m_waitingForEvents;
        if (!event)
            break;
        sendEvent(event);
    }
    m_running = false;
}

void Application::stop(const Ref<Object>&)
{
    // An open modal session is what gets stopped, and run goes on. Only with no session left does
    // this end run.
    if (!m_modalSessions.empty()) {
        stopModal();
        return;
    }
    m_running = false;
    if (m_waitingForEvents > 0)
        wakeModalLoop();
}

void Application::setExitHandler(std::function<void()> handler)
{
    exitHandler() = std::move(handler);
}

void Application::terminate(const Ref<Object>&)
{
    Ref<Application> keep = selfAs<Application>();
    TerminateReply reply = TerminateReply::Now;
    if (ApplicationDelegate* d = delegateInterface()) {
        // The delegate may be replaced while it answers; this keeps it alive until it has
        // returned.
        Ref<Object> keepDelegate = delegate();
        reply = d->applicationShouldTerminate(*this);
    }
    if (reply == TerminateReply::Cancel)
        return;
    if (reply == TerminateReply::Later) {
        // The decision stays open until replyToApplicationShouldTerminate is called; this returns,
        // and events go on being handled.
        m_terminating = true;
        return;
    }
    if (!_shouldTerminate())
        return;
    finishTermination();
}

void Application::replyToApplicationShouldTerminate(bool shouldTerminate)
{
    // Counts only after the delegate has returned Later, and only once: a reply without a pending
    // question does nothing.
    if (!m_terminating)
        return;
    m_terminating = false;
    if (shouldTerminate && _shouldTerminate())
        finishTermination();
}

bool Application::_shouldTerminate()
{
    // Asked after the delegate has agreed, both for an immediate and for a postponed answer.
    return true;
}

void Application::_setCursorForCurrentMouseLocation()
{
    const Point location = Event::currentMouseLocation();
    for (const Ref<Window>& w : orderedWindows()) {
        // Windows come front to back, so the first one under the mouse that takes mouse events
        // decides, even if it has no cursor of its own.
        if (!containsPoint(w->frame(), location) || w->ignoresMouseEvents())
            continue;
        Ref<Cursor> cursor = w->cursorAtPoint(w->convertPointFromScreen(location));
        (cursor ? cursor : Cursor::arrowCursor())->set();
        return;
    }
    Cursor::arrowCursor()->set();
}

void Application::finishTermination()
{
    post(ApplicationWillTerminateNotification);
    // Matters when an exit handler is set and returns: run then leaves its loop. std::exit does
    // not return.
    m_running = false;
    if (exitHandler())
        exitHandler()();
    else
        std::exit(0);
}

// Windows ------------------------------------------------------------------------------------------

std::vector<Ref<Window>> Application::windows() const
{
    return Window::allWindows();
}

std::vector<Ref<Window>> Application::orderedWindows() const
{
    std::vector<Ref<Window>> ordered;
    for (std::int64_t number : WindowServer::shared().orderedWindowNumbers()) {
        if (Ref<Window> w = Window::windowWithNumber(number))
            ordered.push_back(std::move(w));
    }
    return ordered;
}

Ref<Window> Application::modalWindow() const
{
    return m_modalSessions.empty() ? nullptr : m_modalSessions.back()->window();
}

Ref<Window> Application::windowWithWindowNumber(std::int64_t number) const
{
    return Window::windowWithNumber(number);
}

void Application::updateWindows()
{
    // Cleared first, so a request made by a window's update is kept for the next event.
    m_windowsNeedUpdate = false;
    for (const Ref<Window>& w : orderedWindows())
        w->update();
}

void Application::setKeyWindow(const Ref<Window>& window)
{
    Ref<Window> old = keyWindow();
    if (old == window)
        return;
    // While the old window resigns there is no key window, so its handlers see neither the old nor
    // the new one as key.
    m_keyWindow.reset();
    if (old)
        old->resignKeyWindow();
    m_keyWindow = window;
    if (window)
        window->becomeKeyWindow();
}

void Application::setMainWindow(const Ref<Window>& window)
{
    Ref<Window> old = mainWindow();
    if (old == window)
        return;
    m_mainWindow.reset();
    if (old)
        old->resignMainWindow();
    m_mainWindow = window;
    if (window)
        window->becomeMainWindow();
}

void Application::windowOrderedOut(Window& window)
{
    // The frontmost window that can take over does, as when a document window closes.
    const bool wasKey = keyWindow().get() == &window;
    const bool wasMain = mainWindow().get() == &window;
    if (!wasKey && !wasMain)
        return;
    Ref<Window> nextKey;
    Ref<Window> nextMain;
    // One pass finds the frontmost candidate for each role, skipping the window that is leaving,
    // which may still be listed.
    for (const Ref<Window>& w : orderedWindows()) {
        if (w.get() == &window || !w->isVisible())
            continue;
        if (!nextMain && w->canBecomeMainWindow())
            nextMain = w;
        if (!nextKey && w->canBecomeKeyWindow())
            nextKey = w;
    }
    if (wasMain)
        setMainWindow(nextMain);
    if (wasKey) {
        // A sheet hands the keys to its visible parent; otherwise a window fit to be main is
        // preferred over a panel in front of it. With a palette that cannot be main above a
        // document, the document gets them. If nothing fits, no window is key.
        if (Ref<Window> parent = window.sheetParent(); parent && parent->isVisible())
            nextKey = parent;
        else if (nextMain && nextMain->canBecomeKeyWindow())
            nextKey = nextMain;
        setKeyWindow(nextKey);
    }
}

// Events -------------------------------------------------------------------------------------------

void Application::sendEvent(const Ref<Event>& event)
{
    PLAT_ASSERT_MAIN_THREAD();
    if (!event)
        return;
    Ref<Application> keep = selfAs<Application>();
    // What the event's handling hands over without an owner lives until the event is done.
    ReleaseQueue::Scope releaseScope;
    // Read once, so a shortcut attempt that changes the key window without taking the event does
    // not redirect it.
    Ref<Window> key = keyWindow();
    switch (event->type()) {
    case EventType::KeyDown: {
        // A first responder that claims the key goes ahead of shortcuts. Otherwise the key window
        // and the menu are tried for an equivalent, and the key window gets the event as typing
        // only if neither took it.
        Ref<View> responder = key ? objectCast<View>(key->firstResponder()) : nullptr;
        if (responder && responder->_wantsKeyDownForEvent(event))
            key->sendEvent(event);
        else if (!_handleKeyEquivalent(event) && key)
            key->sendEvent(event);
        break;
    }
    case EventType::KeyUp:
        if (key)
            key->sendEvent(event);
        else
            keyUp(event);
        break;
    case EventType::FlagsChanged:
        if (key)
            key->sendEvent(event);
        break;
    case EventType::PlatformDefined:
        if (event->subtype() == PlatformDefinedSubtype::ApplicationDeactivated)
            deactivate();
        else if (event->subtype() == PlatformDefinedSubtype::ApplicationActivated)
            activateIgnoringOtherApps(false);
        break;
    // Not sent to any window, but the update and drawing steps below still run for them.
    case EventType::ApplicationDefined:
    case EventType::SystemDefined:
    case EventType::Periodic:
        break;
    default:
        // The remaining events go to the window they name, which need not be the key window; if
        // that window is gone by now, the event is dropped.
        if (Ref<Window> w = Window::windowWithNumber(event->windowNumber()))
            w->sendEvent(event);
        break;
    }
    switch (event->type()) {
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
        // Done after dispatch, so the cursor fits the windows as the event left them.
        _setCursorForCurrentMouseLocation();
        break;
    default:
        break;
    }
    // Updating can change layers, so it comes before the flush, and drawing comes last to show
    // both.
    if (m_windowsNeedUpdate)
        updateWindows();
    // Layer changes the event made without a transaction are committed before drawing.
    Transaction::flush();
    for (const Ref<Window>& w : Window::allWindows()) {
        if (w->isVisible())
            w->displayIfNeeded();
    }
}

void Application::keyUp(const Ref<Event>&)
{
}

Ref<Event> Application::nextEvent(EventMask mask, double untilDate, std::string_view mode, Dequeue dequeue)
{
    return EventQueue::shared().nextEvent(mask, untilDate, mode, dequeue);
}

void Application::discardEvents(EventMask mask, const Event* beforeEvent)
{
    EventQueue::shared().discardEvents(mask, beforeEvent);
}

void Application::postEvent(Ref<Event> event, QueuePosition position)
{
    EventQueue::shared().postEvent(std::move(event), position);
}

void Application::handlePendingEvents(std::string_view mode)
{
    Ref<Application> keep = selfAs<Application>();
    // Polls again after each event, so events posted during handling are taken in the same call.
    while (Ref<Event> event = nextEvent(AnyEventMask, DistantPast, mode, Dequeue::Yes))
        sendEvent(event);
}

bool Application::_handleKeyEquivalent(const Ref<Event>& event)
{
    if (Ref<Window> key = keyWindow(); key && key->performKeyEquivalent(event))
        return true;
    // An own reference, as the chosen item's action may replace the main menu.
    Ref<Menu> menu = m_mainMenu;
    return menu && menu->performKeyEquivalent(event);
}

// Actions ------------------------------------------------------------------------------------------

bool Application::sendAction(Selector action, const Ref<Object>& to, const Ref<Object>& from)
{
    Ref<Object> target = targetForAction(action, to, from);
    if (!target)
        return false;
    target->perform(action, from);
    return true;
}

namespace {

    Ref<Object> targetInWindow(Window& window, Selector action)
    {
        // Remembers whether the chain led through the window, so the window is asked once and
        // still gets its turn when there is no first responder or the chain ends early.
        bool windowSeen = false;
        for (Ref<Responder> r = window.firstResponder(); r; r = r->nextResponder()) {
            if (r.get() == &window)
                windowSeen = true;
            if (r->respondsToSelector(action))
                return r;
        }
        if (!windowSeen && window.respondsToSelector(action))
            return window.self();
        if (Ref<Object> d = window.delegate(); d && d->respondsToSelector(action))
            return d;
        return nullptr;
    }

} // namespace

Ref<Object> Application::targetForAction(Selector action, const Ref<Object>& to, const Ref<Object>&)
{
    if (!action)
        return nullptr;
    // An explicit target is final: if it cannot do the action there is no search and the result is
    // null.
    if (to)
        return to->respondsToSelector(action) ? to : nullptr;
    Ref<Window> key = keyWindow();
    if (key) {
        if (Ref<Object> target = targetInWindow(*key, action))
            return target;
    }
    // Asked second, and skipped when the key window is main as well, since its answer is known.
    // The application and then its delegate come last.
    if (Ref<Window> main = mainWindow(); main && main != key) {
        if (Ref<Object> target = targetInWindow(*main, action))
            return target;
    }
    if (respondsToSelector(action))
        return self();
    if (Ref<Object> d = delegate(); d && d->respondsToSelector(action))
        return d;
    return nullptr;
}

bool Application::tryToPerform(Selector action, const Ref<Object>& argument)
{
    if (Responder::tryToPerform(action, argument))
        return true;
    if (Ref<Object> d = delegate(); d && action && d->respondsToSelector(action)) {
        d->perform(action, argument);
        return true;
    }
    return false;
}

// Modal runs ---------------------------------------------------------------------------------------

bool Application::eventAllowedDuringModal(const Event& event) const
{
    // Only button, drag, scroll and key events are held back; mouse moves, activation and internal
    // events pass even with a modal window.
    switch (event.type()) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
    case EventType::ScrollWheel:
    case EventType::KeyDown:
    case EventType::KeyUp:
        break;
    default:
        return true;
    }
    Ref<Window> modal = modalWindow();
    Ref<Window> target = Window::windowWithNumber(event.windowNumber());
    if (!modal || !target)
        return true;
    // The modal window, its sheets and windows that say they work when modal take events.
    for (Ref<Window> w = target; w; w = w->sheetParent()) {
        if (w == modal)
            return true;
    }
    if (Ref<Panel> panel = objectCast<Panel>(target))
        return panel->worksWhenModal();
    return false;
}

void Application::wakeModalLoop()
{
    postEvent(
        Event::otherEvent(EventType::ApplicationDefined, {}, 0, Clock::current().monotonic(), 0, WakeSubtype, 0, 0));
}

Ref<ModalSession> Application::beginModalSessionForWindow(const Ref<Window>& window)
{
    if (!window)
        return nullptr;
    Ref<ModalSession> session = ModalSession::create(window);
    // Listed before the window comes forward, so modalWindow already names it while the window
    // becomes key.
    m_modalSessions.push_back(session);
    window->makeKeyAndOrderFront(nullptr);
    return session;
}

std::int64_t Application::runModalSession(const Ref<ModalSession>& session)
{
    if (!session)
        return ModalResponse::Abort;
    Ref<Application> keep = selfAs<Application>();
    while (session->m_response == ModalResponse::Continue) {
        // Takes what is pending and returns without waiting. Continue as the result means the
        // session is still open and the caller is to call again, doing its own work between calls.
        Ref<Event> event = nextEvent(AnyEventMask, DistantPast, ModalPanelRunLoopMode, Dequeue::Yes);
        if (!event)
            break;
        if (eventAllowedDuringModal(*event))
            sendEvent(event);
        else if (event->type() == EventType::LeftMouseDown)
            beep();
    }
    return session->m_response;
}

void Application::endModalSession(const Ref<ModalSession>& session)
{
    // Removes this session wherever it stands, so nested sessions may end in any order. The window
    // stays as it is.
    std::erase(m_modalSessions, session);
}

std::int64_t Application::runModalForWindow(const Ref<Window>& window)
{
    Ref<ModalSession> session = beginModalSessionForWindow(window);
    if (!session)
        return ModalResponse::Abort;
    Ref<Application> keep = selfAs<Application>();
    while (session->m_response == ModalResponse::Continue) {
        ++m_waitingForEvents;
        Ref<Event> event = nextEvent(AnyEventMask, DistantFuture, ModalPanelRunLoopMode, Dequeue::Yes);
        --m_waitingForEvents;
        if (!event) {
            // Nothing can arrive any more: waiting on would never end.
            session->m_response = ModalResponse::Abort;
            break;
        }
        // Only there to end the wait; the loop condition now reads the new response.
        if (event->type() == EventType::ApplicationDefined && event->subtype() == WakeSubtype)
            continue;
        if (eventAllowedDuringModal(*event))
            sendEvent(event);
        else if (event->type() == EventType::LeftMouseDown)
            beep();
    }
    const std::int64_t response = session->m_response;
    endModalSession(session);
    return response;
}

void Application::stopModalWithCode(std::int64_t code)
{
    if (m_modalSessions.empty())
        return;
    // Sets the result but leaves the session listed; its loop or its owner removes it. A code
    // equal to Continue would not end the run.
    m_modalSessions.back()->m_response = code;
    if (m_waitingForEvents > 0)
        wakeModalLoop();
}

void Application::abortModal()
{
    stopModalWithCode(ModalResponse::Abort);
}

// Activation and hiding ----------------------------------------------------------------------------

void Application::activateIgnoringOtherApps(bool)
{
    if (m_active)
        return;
    Ref<Application> keep = selfAs<Application>();
    post(ApplicationWillBecomeActiveNotification);
    m_active = true;
    // Emptied before the windows come forward, so a nested deactivate records into a fresh list
    // and not into the one being walked.
    for (const Weak<Window>& weak : std::exchange(m_deactivatedWindows, {})) {
        if (Ref<Window> w = weak.lock())
            w->orderFront(nullptr);
    }
    post(ApplicationDidBecomeActiveNotification);
}

void Application::deactivate()
{
    if (!m_active)
        return;
    Ref<Application> keep = selfAs<Application>();
    post(ApplicationWillResignActiveNotification);
    m_active = false;
    for (const Ref<Window>& w : orderedWindows()) {
        if (w->hidesOnDeactivate()) {
            // Noted weakly: a window destroyed meanwhile is skipped when the application becomes
            // active again.
            m_deactivatedWindows.push_back(w);
            w->orderOut(nullptr);
        }
    }
    post(ApplicationDidResignActiveNotification);
}

void Application::hide(const Ref<Object>&)
{
    if (m_hidden)
        return;
    Ref<Application> keep = selfAs<Application>();
    post(ApplicationWillHideNotification);
    // Taken before any window is ordered out, since that changes the order the server reports.
    const std::vector<Ref<Window>> ordered = orderedWindows();
    // Brought back front to back, so the order survives.
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it)
        m_hiddenWindows.push_back(*it);
    for (const Ref<Window>& w : ordered)
        w->orderOut(nullptr);
    m_hidden = true;
    post(ApplicationDidHideNotification);
}

void Application::unhide(const Ref<Object>&)
{
    if (!m_hidden)
        return;
    Ref<Application> keep = selfAs<Application>();
    post(ApplicationWillUnhideNotification);
    // With A, B, C from front to back, hide stored C, B, A; bringing each to the front in turn
    // leaves A on top again.
    for (const Weak<Window>& weak : std::exchange(m_hiddenWindows, {})) {
        if (Ref<Window> w = weak.lock())
            w->orderFront(nullptr);
    }
    m_hidden = false;
    post(ApplicationDidUnhideNotification);
}

void Application::orderFrontStandardAboutPanel(const Ref<Object>&)
{
    ++m_aboutRequests;
}

void Application::beep()
{
    WindowServer::shared().beep();
}

} // namespace plat
