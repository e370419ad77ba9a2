#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Responder.h"

#include <string>

namespace plat {

/// What a window controller asks of the document it serves; document classes implement it. The
/// controller holds its document weakly (the document owns its controllers).
class WindowControllerDocument {
public:
    virtual ~WindowControllerDocument() = default;
    /// The name the window title shows.
    virtual std::string displayName() const = 0;
    virtual bool isDocumentEdited() const { return false; }
    /// Around the controller loading its window's nib; nothing by default.
    virtual void windowControllerWillLoadNib(WindowController& controller);
    virtual void windowControllerDidLoadNib(WindowController& controller);
    /// The controller's window closed and the controller closes its document with it.
    virtual void close() { }
};

/// Owns and manages one window: made for a given window, or loading it from a nib (with an owner,
/// the controller itself by default) the first time it is asked for. Titles the window after its
/// document, saves its frame under an autosave name, and never cascades.
class WindowController : public Responder {
    PLAT_OBJECT(WindowController, Responder)
public:
    /// Null when `initWithWindow` refuses.
    static Ref<WindowController> create(const Ref<Window>& window);
    static Ref<WindowController> createWithWindowNibName(std::string nibName, const Ref<Object>& owner = nullptr);
    ~WindowController() override;

    /// The window, loaded on first request; null when the nib does not make one.
    Ref<Window> window();
    void setWindow(Ref<Window> window);
    bool isWindowLoaded() const { return static_cast<bool>(m_window); }
    const std::string& windowNibName() const { return m_nibName; }
    /// The nib's owner; the controller itself unless another was given (held weakly).
    Ref<Object> owner() const;

    /// Loads the nib from the owner's class's bundle; nothing without a nib name. A nib that cannot
    /// be loaded is logged.
    virtual void loadWindow();
    /// Around `loadWindow`; nothing by default.
    virtual void windowWillLoad();
    virtual void windowDidLoad();

    /// Brings the window front and makes it key (a panel that becomes key only if needed is only
    /// brought front).
    virtual void showWindow(const Ref<Object>& sender);
    void close();

    Ref<Object> document() const { return m_document.lock(); }
    /// Weak; retitles the window.
    virtual void setDocument(const Ref<Object>& document);
    virtual void setDocumentEdited(bool edited);
    /// The window title for the document's display name: the name itself by default.
    virtual std::string windowTitleForDocumentDisplayName(const std::string& displayName);
    void synchronizeWindowTitleWithDocumentName();
    /// Whether closing the window closes the document too; NO by default.
    bool shouldCloseDocument() const { return m_shouldCloseDocument; }
    void setShouldCloseDocument(bool closes) { m_shouldCloseDocument = closes; }
    /// Always NO here: windows open where their frames say.
    bool shouldCascadeWindows() const { return false; }
    void setShouldCascadeWindows(bool) { }

    const std::string& windowFrameAutosaveName() const { return m_autosaveName; }
    /// Given to the window (when loaded, else once it loads), which restores and saves its frame.
    void setWindowFrameAutosaveName(std::string name);

    static void registerProperties();

protected:
    WindowController(std::string nibName, const Ref<Object>& owner);
    /// The check `create` makes; YES by default. A subclass may refuse a window.
    virtual bool initWithWindow(const Ref<Window>& window);

private:
    void windowWillClose();

    std::string m_nibName;
    Weak<Object> m_owner;
    Ref<Window> m_window;
    Weak<Object> m_document;
    std::string m_autosaveName;
    bool m_shouldCloseDocument {};
    bool m_loading {};
    ObserverToken m_closeObservation;
};

} // namespace plat
