/*
 * Passes events, commands and typed text along a chain of responders, from the receiver through
 * nextResponder() to the last link. Raw events go up one link per call, while tryToPerform
 * searches the chain in a loop for an object that answers a selector. Key-downs given to
 * interpretKeyEvents become either bound commands, sent through doCommandBySelector, or text, sent
 * through insertText. What nobody takes ends in noResponderFor on the last link, except text,
 * which is dropped there.
 */
#include "Platform/UI/Responder.h"

#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/KeyBindings.h"
#include "Platform/UI/TouchBar.h"

namespace plat {

PLAT_DEFINE_CLASS(Responder)

// Each handler hands the event on; the last link reports it, so an event nobody wants is noticed.
#define PLAT_RESPONDER_FORWARD(method, selector)                                                                       \
    void Responder::method(const Ref<Event>& event)                                                                    \
    {                                                                                                                  \
        if (Ref<Responder> next = nextResponder())                                                                     \
            next->method(event);                                                                                       \
        else                                                                                                           \
            noResponderFor(Selector(selector));                                                                        \
    }

PLAT_RESPONDER_FORWARD(mouseDown, "mouseDown:")
PLAT_RESPONDER_FORWARD(mouseUp, "mouseUp:")
PLAT_RESPONDER_FORWARD(mouseDragged, "mouseDragged:")
PLAT_RESPONDER_FORWARD(mouseMoved, "mouseMoved:")
PLAT_RESPONDER_FORWARD(mouseEntered, "mouseEntered:")
PLAT_RESPONDER_FORWARD(mouseExited, "mouseExited:")
PLAT_RESPONDER_FORWARD(rightMouseDown, "rightMouseDown:")
PLAT_RESPONDER_FORWARD(rightMouseUp, "rightMouseUp:")
PLAT_RESPONDER_FORWARD(rightMouseDragged, "rightMouseDragged:")
PLAT_RESPONDER_FORWARD(otherMouseDown, "otherMouseDown:")
PLAT_RESPONDER_FORWARD(otherMouseUp, "otherMouseUp:")
PLAT_RESPONDER_FORWARD(otherMouseDragged, "otherMouseDragged:")
PLAT_RESPONDER_FORWARD(scrollWheel, "scrollWheel:")
PLAT_RESPONDER_FORWARD(cursorUpdate, "cursorUpdate:")
PLAT_RESPONDER_FORWARD(keyDown, "keyDown:")
PLAT_RESPONDER_FORWARD(keyUp, "keyUp:")
PLAT_RESPONDER_FORWARD(flagsChanged, "flagsChanged:")

#undef PLAT_RESPONDER_FORWARD

bool Responder::performKeyEquivalent(const Ref<Event>&)
{
    return false;
}

void Responder::doCommandBySelector(Selector selector)
{
    // The whole chain has been tried when this is false, so the walk below looks only for the end.
    // With no next responder the receiver is itself the last link.
    if (!tryToPerform(selector, nullptr)) {
        // The chain's last link reports it.
        Responder* last = this;
        for (Ref<Responder> next = nextResponder(); next; next = next->nextResponder())
            last = next.get();
        last->noResponderFor(selector);
    }
}

void Responder::interpretKeyEvents(const std::vector<Ref<Event>>& events)
{
    // Commands and insertText run code that may release the receiver, so this reference keeps it
    // alive until the loop is done.
    Ref<Responder> keep = selfAs<Responder>();
    for (const Ref<Event>& event : events) {
        if (!event || event->type() != EventType::KeyDown)
            continue;
        // A binding wins over typing: the key inserts no text even if its commands go unanswered.
        // The list is copied before it is walked, so a command that changes the table cannot
        // invalidate the iteration.
        if (const std::vector<Selector>* commands = KeyBindingTable::standard().commandsForEvent(*event)) {
            for (Selector command : std::vector<Selector>(*commands))
                doCommandBySelector(command);
            continue;
        }
        if (event->modifierFlags() & (ModifierFlag::Command | ModifierFlag::Control))
            continue;
        // Only text is typed: control characters and the private-use characters of function keys are not.
        const std::string& characters = event->characters();
        // One character that is not text rejects the whole string: "é" (U+00E9) is inserted, a tab
        // (0x09) or "a" followed by 0x7F is not. The loop has no step of its own because
        // decodeUTF8 moves the offset.
        bool typed = !characters.empty();
        for (std::size_t offset = 0; typed && offset < characters.size();) {
            char32_t c = decodeUTF8(characters, offset);
            typed = c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && !(c >= 0xF700 && c <= 0xF8FF);
        }
        if (typed)
            insertText(characters);
    }
}

void Responder::insertText(std::string_view text)
{
    if (Ref<Responder> next = nextResponder())
        next->insertText(text);
}

bool Responder::tryToPerform(Selector action, const Ref<Object>& argument)
{
    if (!action)
        return false;
    // The search starts at the receiver itself, and this reference keeps it alive while the action
    // runs.
    Ref<Responder> keep = selfAs<Responder>();
    for (Ref<Responder> responder = keep; responder; responder = responder->nextResponder()) {
        if (responder->respondsToSelector(action)) {
            responder->perform(action, argument);
            return true;
        }
    }
    return false;
}

bool Responder::validateUserInterfaceItem(const Ref<Object>&)
{
    return true;
}

void Responder::noResponderFor(Selector selector)
{
    // Other unhandled selectors end here silently, commands included.
    if (selector == Selector("keyDown:"))
        WindowServer::shared().beep();
}

Ref<TouchBar> Responder::touchBar()
{
    // A bar set through setTouchBar is found here first, so makeTouchBar is not asked.
    if (!m_touchBar)
        m_touchBar = makeTouchBar();
    return m_touchBar;
}

Ref<TouchBar> Responder::makeTouchBar()
{
    return nullptr;
}

} // namespace plat
