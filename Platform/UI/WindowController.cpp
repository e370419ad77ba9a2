/*
 * Ties one window to a controller and, optionally, a document, loading the window from a nib when
 * it is first needed. window() runs the load between the document's and the subclass's hooks, but
 * loadWindow assigns no window itself: it arrives through setWindow, which the registered "window"
 * property calls. setWindow does all the wiring, from the back reference and responder link to the
 * close observer, autosave name and title. The document is held weakly, so each use locks it first
 * and does nothing document-related once it is gone.
 */
#include "Platform/UI/WindowController.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/Log.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Window.h"

namespace plat {

PLAT_DEFINE_CLASS(WindowController)

void WindowControllerDocument::windowControllerWillLoadNib(WindowController&)
{
}
void WindowControllerDocument::windowControllerDidLoadNib(WindowController&)
{
}

Ref<WindowController> WindowController::create(const Ref<Window>& window)
{
    // With an empty nib name, window() never tries to load, so clearing this controller's window
    // later leaves it without one.
    Ref<WindowController> controller = makeObject<WindowController>(std::string(), nullptr);
    if (!controller->initWithWindow(window))
        return nullptr;
    controller->setWindow(window);
    return controller;
}

Ref<WindowController> WindowController::createWithWindowNibName(std::string nibName, const Ref<Object>& owner)
{
    return makeObject<WindowController>(std::move(nibName), owner);
}

WindowController::WindowController(std::string nibName, const Ref<Object>& owner)
    : m_nibName(std::move(nibName))
    , m_owner(owner)
{
    registerProperties();
}

WindowController::~WindowController()
{
    if (m_window && m_window->windowController().get() == this)
        m_window->setWindowController(nullptr);
}

void WindowController::registerProperties()
{
    // Every constructor call gets here; the once guard keeps the property from being added again.
    staticClass().initializeOnce([] {
        staticClass().addProperty(
            "window",
            +[](const Object& object) -> Value { return Value(static_cast<const WindowController&>(object).m_window); },
            +[](Object& object, const Value& value) {
                static_cast<WindowController&>(object).setWindow(value.objectAs<Window>());
            });
    });
}

bool WindowController::initWithWindow(const Ref<Window>&)
{
    return true;
}

Ref<Object> WindowController::owner() const
{
    // An owner that has since been destroyed counts as none given, so the controller then stands
    // in for it.
    Ref<Object> given = m_owner.lock();
    return given ? given : std::const_pointer_cast<Object>(self());
}

Ref<Window> WindowController::window()
{
    // The loading flag stops recursion: a hook that calls window() before the nib has set one gets
    // null instead of starting a second load. A failed load leaves m_window null and the flag
    // cleared, so the next call tries again.
    if (!m_window && !m_loading && !m_nibName.empty()) {
        // Holds the controller through the hooks, which may drop the last outside reference to it.
        // The doc reference below likewise keeps docInterface valid until the final hook.
        Ref<WindowController> keep = selfAs<WindowController>();
        m_loading = true;
        Ref<Object> doc = document();
        auto* docInterface = dynamic_cast<WindowControllerDocument*>(doc.get());
        if (docInterface)
            docInterface->windowControllerWillLoadNib(*this);
        windowWillLoad();
        loadWindow();
        m_loading = false;
        if (m_window) {
            windowDidLoad();
            if (docInterface)
                docInterface->windowControllerDidLoadNib(*this);
        }
    }
    return m_window;
}

void WindowController::setWindow(Ref<Window> window)
{
    // Setting the same window again must not repeat the wiring below.
    if (window == m_window)
        return;
    // The old window may already belong to another controller, whose link must not be cleared.
    if (m_window && m_window->windowController().get() == this)
        m_window->setWindowController(nullptr);
    m_window = std::move(window);
    // Dropped before the null check, so a controller whose window is set to null also stops
    // listening to the old one.
    m_closeObservation.reset();
    if (!m_window)
        return;
    m_window->setWindowController(self());
    m_window->setNextResponder(selfAs<Responder>());
    // The observation lives in the controller, so a strong capture could keep the controller alive
    // for as long as it listens.
    Weak<WindowController> weak = selfAs<WindowController>();
    m_closeObservation = NotificationCenter::defaultCenter()->addObserver(
        WindowWillCloseNotification, m_window, [weak](const Notification&) {
            if (Ref<WindowController> controller = weak.lock())
                controller->windowWillClose();
        });
    if (!m_autosaveName.empty())
        m_window->setFrameAutosaveName(m_autosaveName);
    synchronizeWindowTitleWithDocumentName();
}

void WindowController::loadWindow()
{
    if (m_nibName.empty())
        return;
    Ref<Object> nibOwner = owner();
    Error error;
    // Only a failed load is logged. A nib that loads but sets no window passes silently, and
    // window() returns null.
    if (!Nib::loadNibNamed(m_nibName, Bundle::bundleForClass(nibOwner->objectClass()), nibOwner, nullptr, &error))
        log("-[" + className() + " loadWindow] could not load the nib \"" + m_nibName
            + "\": " + error.localizedDescription());
}

void WindowController::windowWillLoad()
{
}

void WindowController::windowDidLoad()
{
}

void WindowController::showWindow(const Ref<Object>&)
{
    // Goes through window(), so showing is what loads a nib that has not been loaded yet.
    Ref<Window> w = window();
    if (!w)
        return;
    if (Ref<Panel> panel = objectCast<Panel>(w); panel && panel->becomesKeyOnlyIfNeeded())
        panel->orderFront(nullptr);
    else
        w->makeKeyAndOrderFront(nullptr);
}

void WindowController::close()
{
    // Uses the field, not window(), so closing never loads a nib just to close it.
    if (m_window)
        m_window->close();
}

// Runs from the close notification, however the close was started. m_window stays set, so the same
// window can be shown again.
void WindowController::windowWillClose()
{
    if (!m_shouldCloseDocument)
        return;
    Ref<Object> doc = document();
    if (auto* d = dynamic_cast<WindowControllerDocument*>(doc.get()))
        d->close();
}

void WindowController::setDocument(const Ref<Object>& document)
{
    m_document = document;
    synchronizeWindowTitleWithDocumentName();
}

void WindowController::setDocumentEdited(bool edited)
{
    // Nothing is remembered when no window is loaded; setWindow later takes the edited state from
    // the document.
    if (m_window)
        m_window->setDocumentEdited(edited);
}

std::string WindowController::windowTitleForDocumentDisplayName(const std::string& displayName)
{
    return displayName;
}

void WindowController::synchronizeWindowTitleWithDocumentName()
{
    Ref<Object> doc = document();
    auto* d = dynamic_cast<WindowControllerDocument*>(doc.get());
    // Removing the document therefore leaves the last title and edited mark in place.
    if (!d || !m_window)
        return;
    m_window->setTitle(windowTitleForDocumentDisplayName(d->displayName()));
    m_window->setDocumentEdited(d->isDocumentEdited());
}

void WindowController::setWindowFrameAutosaveName(std::string name)
{
    // Kept even without a window, for setWindow to apply. An empty name still reaches a loaded
    // window here, whereas setWindow skips it.
    m_autosaveName = std::move(name);
    if (m_window)
        m_window->setFrameAutosaveName(m_autosaveName);
}

} // namespace plat
