#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Forward.h"

#include <string_view>
#include <vector>

namespace plat {

/// An object in a responder chain: views, windows and the application. Event methods pass the
/// event to the next responder unless a subclass handles it; the chain's last link reports the
/// unhandled message through `noResponderFor`. The next responder is held weakly (a view's is its
/// superview, which owns it). Every responder is an accessibility element; the defaults are seen
/// through.
class Responder : public Object, public AccessibilityElement {
    PLAT_OBJECT(Responder, Object)
public:
    static Ref<Responder> create() { return makeObject<Responder>(); }

    Ref<Responder> nextResponder() const { return m_nextResponder.lock(); }
    virtual void setNextResponder(const Ref<Responder>& responder) { m_nextResponder = responder; }

    /// Whether the responder can be made first responder; NO by default.
    virtual bool acceptsFirstResponder() const { return false; }
    /// Asked by the window when it makes the receiver first responder; NO refuses. YES by default.
    virtual bool becomeFirstResponder() { return true; }
    /// Asked when the receiver is to give up first-responder status; NO keeps it. YES by default.
    virtual bool resignFirstResponder() { return true; }
    /// Told by the window just before it asks the receiver to resign, whatever the answer will
    /// be; nothing by default.
    virtual void _willAttemptResignFirstResponder() { }

    /// The responder's touch bar: made by `makeTouchBar` on the first request and kept (a null
    /// answer is asked for again next time).
    virtual Ref<TouchBar> touchBar();
    void setTouchBar(Ref<TouchBar> touchBar) { m_touchBar = std::move(touchBar); }
    /// Null by default.
    virtual Ref<TouchBar> makeTouchBar();

    // Event methods; each passes the event to the next responder by default.
    virtual void mouseDown(const Ref<Event>& event);
    virtual void mouseUp(const Ref<Event>& event);
    virtual void mouseDragged(const Ref<Event>& event);
    virtual void mouseMoved(const Ref<Event>& event);
    virtual void mouseEntered(const Ref<Event>& event);
    virtual void mouseExited(const Ref<Event>& event);
    virtual void rightMouseDown(const Ref<Event>& event);
    virtual void rightMouseUp(const Ref<Event>& event);
    virtual void rightMouseDragged(const Ref<Event>& event);
    virtual void otherMouseDown(const Ref<Event>& event);
    virtual void otherMouseUp(const Ref<Event>& event);
    virtual void otherMouseDragged(const Ref<Event>& event);
    virtual void scrollWheel(const Ref<Event>& event);
    virtual void cursorUpdate(const Ref<Event>& event);
    virtual void keyDown(const Ref<Event>& event);
    virtual void keyUp(const Ref<Event>& event);
    virtual void flagsChanged(const Ref<Event>& event);

    /// Handles a key equivalent; YES when handled. NO by default (views pass it to their subviews).
    virtual bool performKeyEquivalent(const Ref<Event>& event);
    /// Sends the command (an action selector such as "insertNewline:") to the first responder of
    /// the chain that answers it; unanswered, `noResponderFor` at the end of the chain.
    virtual void doCommandBySelector(Selector selector);
    /// Turns key-downs into editing: a key bound in the standard key-binding table sends its
    /// commands through `doCommandBySelector`; other keys typed without Command or Control insert
    /// their characters through `insertText`. Control characters and function keys without a
    /// binding insert nothing.
    void interpretKeyEvents(const std::vector<Ref<Event>>& events);
    /// Inserts typed text; by default passes it to the next responder (the chain's end drops it).
    virtual void insertText(std::string_view text);
    /// Performs `action` with `argument` on the first object of the chain from the receiver that
    /// responds to it; NO when none does.
    virtual bool tryToPerform(Selector action, const Ref<Object>& argument);
    /// Whether a menu item or control sending `item`'s action to the receiver is enabled; YES by
    /// default. Targets that answer for some items only override it.
    virtual bool validateUserInterfaceItem(const Ref<Object>& item);
    /// Called by the chain's last link for a message nobody handled; a key-down beeps.
    virtual void noResponderFor(Selector selector);

protected:
    Responder() = default;

private:
    Weak<Responder> m_nextResponder;
    Ref<TouchBar> m_touchBar;
};

} // namespace plat
