/*
 * Builds input events, renders them as text, and keeps one process-wide record of modifiers,
 * pointer position and pressed buttons. The typed factories test the type first, fill a Fields
 * value and hand it to create; withModifierFlags and clone copy an existing event's fields and
 * take the same path. The type predicates serve both the factories and description, so changing
 * one alters what is accepted and what is printed. The record is separate: making an event neither
 * reads nor updates it.
 */
#include "Platform/Foundation/Event.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Value.h"

#include <cstdio>

namespace plat {

PLAT_DEFINE_CLASS(Event)

namespace {

    struct InputState {
        ModifierFlags modifierFlags {};
        Point mouseLocation;
        std::uint64_t pressedMouseButtons {};
    };

    // The static is built on the first call, so it is ready even for code that runs during another
    // file's static initialisation. Returning a reference lets the setters write straight into it.
    InputState& inputState()
    {
        static InputState s_state;
        return s_state;
    }

    // FlagsChanged counts as a key type, so keyEvent accepts it and description prints its
    // characters and key code.
    bool isKeyType(EventType type)
    {
        return type == EventType::KeyDown || type == EventType::KeyUp || type == EventType::FlagsChanged;
    }

    bool isOtherType(EventType type)
    {
        return type == EventType::PlatformDefined || type == EventType::SystemDefined
            || type == EventType::ApplicationDefined || type == EventType::Periodic;
    }

    // Passes valid through so a factory can report and bail out in one test; when the assertion
    // call returns, false makes the factory answer null. The number is printed because
    // eventTypeName gives the same text for every unlisted value: KeyDown sent to mouseEvent
    // reports type 10.
    bool checkType(bool valid, const char* factory, EventType type)
    {
        if (!valid)
            assertionFailureInFunction(factory, "Platform/Foundation/Event", __LINE__,
                "Invalid event type " + std::to_string(static_cast<std::uint32_t>(type)) + " for " + factory);
        return valid;
    }

    // Keeps the text on one line and its end unambiguous: control bytes, quotes and backslashes
    // become hex escapes, so a Return (0x0D) prints as \x0D and a quote as \x22. Bytes from 0x80
    // up pass unchanged, which preserves UTF-8.
    std::string quoted(const std::string& text)
    {
        std::string out = "\"";
        // The byte must be unsigned: where char is signed, non-ASCII UTF-8 bytes would be
        // negative, pass the c < 0x20 test and be escaped.
        for (unsigned char c : text) {
            if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\x%02X", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
        return out + "\"";
    }

    std::string hex(std::uint64_t value)
    {
        // Sixteen hex digits, the 0x prefix and the terminator take 19 bytes at most.
        char text[24];
        std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
        return text;
    }

} // namespace

// Entered, exited, cursor-update and pressure events are not in the list, so mouseEvent refuses
// them and they have to be made through create.
bool isMouseEventType(EventType type)
{
    switch (type) {
    case EventType::LeftMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseDown:
    case EventType::RightMouseUp:
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDown:
    case EventType::OtherMouseUp:
    case EventType::OtherMouseDragged:
        return true;
    default:
        return false;
    }
}

std::string_view eventTypeName(EventType type)
{
    switch (type) {
    case EventType::LeftMouseDown:
        return "LeftMouseDown";
    case EventType::LeftMouseUp:
        return "LeftMouseUp";
    case EventType::RightMouseDown:
        return "RightMouseDown";
    case EventType::RightMouseUp:
        return "RightMouseUp";
    case EventType::MouseMoved:
        return "MouseMoved";
    case EventType::LeftMouseDragged:
        return "LeftMouseDragged";
    case EventType::RightMouseDragged:
        return "RightMouseDragged";
    case EventType::MouseEntered:
        return "MouseEntered";
    case EventType::MouseExited:
        return "MouseExited";
    case EventType::KeyDown:
        return "KeyDown";
    case EventType::KeyUp:
        return "KeyUp";
    case EventType::FlagsChanged:
        return "FlagsChanged";
    case EventType::PlatformDefined:
        return "PlatformDefined";
    case EventType::SystemDefined:
        return "SystemDefined";
    case EventType::ApplicationDefined:
        return "ApplicationDefined";
    case EventType::Periodic:
        return "Periodic";
    case EventType::CursorUpdate:
        return "CursorUpdate";
    case EventType::ScrollWheel:
        return "ScrollWheel";
    case EventType::OtherMouseDown:
        return "OtherMouseDown";
    case EventType::OtherMouseUp:
        return "OtherMouseUp";
    case EventType::OtherMouseDragged:
        return "OtherMouseDragged";
    case EventType::Pressure:
        return "Pressure";
    }
    // With no default case above, compilers can warn about an enumerator left out; only a number
    // outside the list, such as 18 cast to EventType, gets here.
    return "Unknown";
}

Ref<Event> Event::create(Fields fields)
{
    return makeObject<Event>(std::move(fields));
}

Ref<Event> Event::mouseEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
    std::int64_t windowNumber, std::int64_t eventNumber, std::int64_t clickCount, float pressure)
{
    if (!checkType(isMouseEventType(type), "Event::mouseEvent", type))
        return nullptr;
    Fields fields;
    fields.type = type;
    fields.locationInWindow = location;
    fields.modifierFlags = modifierFlags;
    fields.timestamp = timestamp;
    fields.windowNumber = windowNumber;
    fields.eventNumber = eventNumber;
    fields.clickCount = clickCount;
    fields.pressure = pressure;
    return create(std::move(fields));
}

Ref<Event> Event::keyEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
    std::int64_t windowNumber, std::string characters, std::string charactersIgnoringModifiers, KeyRepeat repeat,
    std::uint16_t keyCode)
{
    if (!checkType(isKeyType(type), "Event::keyEvent", type))
        return nullptr;
    Fields fields;
    fields.type = type;
    fields.locationInWindow = location;
    fields.modifierFlags = modifierFlags;
    fields.timestamp = timestamp;
    fields.windowNumber = windowNumber;
    fields.characters = std::move(characters);
    fields.charactersIgnoringModifiers = std::move(charactersIgnoringModifiers);
    fields.isARepeat = repeat == KeyRepeat::Yes;
    fields.keyCode = keyCode;
    return create(std::move(fields));
}

Ref<Event> Event::otherEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
    std::int64_t windowNumber, std::int16_t subtype, std::int64_t data1, std::int64_t data2)
{
    if (!checkType(isOtherType(type), "Event::otherEvent", type))
        return nullptr;
    Fields fields;
    fields.type = type;
    fields.locationInWindow = location;
    fields.modifierFlags = modifierFlags;
    fields.timestamp = timestamp;
    fields.windowNumber = windowNumber;
    fields.subtype = subtype;
    fields.data1 = data1;
    fields.data2 = data2;
    return create(std::move(fields));
}

Ref<Event> Event::withModifierFlags(ModifierFlags modifierFlags) const
{
    Fields fields = m_fields;
    fields.modifierFlags = modifierFlags;
    return create(std::move(fields));
}

// Equal fields but a new identity: discardEvents finds its event by pointer, so a clone does not
// stand for the queued original.
Ref<Object> Event::clone() const
{
    return create(m_fields);
}

// Writes a common prefix, then the details of the event's kind; entered, exited, cursor-update and
// pressure events stop at the prefix. Flags are printed whole, device-dependent bits included:
// Shift with Command gives 0x120000.
std::string Event::description() const
{
    const Fields& f = m_fields;
    std::string text = Object::description() + " " + std::string(eventTypeName(f.type)) + " at "
        + stringFromPair(f.locationInWindow.x, f.locationInWindow.y) + " window " + std::to_string(f.windowNumber)
        + " time " + formatReal(f.timestamp) + " flags " + hex(f.modifierFlags);
    if (isKeyType(f.type)) {
        text += " chars " + quoted(f.characters) + " unmodified " + quoted(f.charactersIgnoringModifiers) + " key code "
            + std::to_string(f.keyCode) + (f.isARepeat ? " repeat" : "");
    } else if (isMouseEventType(f.type)) {
        text += " clicks " + std::to_string(f.clickCount) + " number " + std::to_string(f.eventNumber) + " pressure "
            + formatReal(f.pressure);
    } else if (f.type == EventType::ScrollWheel) {
        text += " deltas " + formatReal(f.deltaX) + ", " + formatReal(f.deltaY) + ", " + formatReal(f.deltaZ)
            + (f.hasPreciseScrollingDeltas ? " precise" : "") + (f.isDirectionInvertedFromDevice ? " inverted" : "");
    } else if (isOtherType(f.type)) {
        text += " subtype " + std::to_string(f.subtype) + " data " + std::to_string(f.data1) + ", "
            + std::to_string(f.data2);
    }
    return text;
}

ModifierFlags Event::currentModifierFlags()
{
    return inputState().modifierFlags;
}

// Replaces the whole set instead of adding to it: to release Shift while Command stays down, pass
// Command alone. Events already made keep their own flags.
void Event::setCurrentModifierFlags(ModifierFlags modifierFlags)
{
    inputState().modifierFlags = modifierFlags;
}

Point Event::currentMouseLocation()
{
    return inputState().mouseLocation;
}

void Event::setCurrentMouseLocation(Point location)
{
    inputState().mouseLocation = location;
}

std::uint64_t Event::currentPressedMouseButtons()
{
    return inputState().pressedMouseButtons;
}

void Event::setCurrentPressedMouseButtons(std::uint64_t buttons)
{
    inputState().pressedMouseButtons = buttons;
}

} // namespace plat
