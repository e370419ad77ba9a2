/*
 * Builds synthetic mouse, scroll, key and application events and hands each to the display server
 * as if a device had produced it. The convenience calls (click, drag, typed text) break down into
 * single events that go through a few shared builders. Two pieces of state link the events: a
 * counter that numbers mouse and scroll events, and the last window point of the mouse, which
 * gives movement deltas and the location of key events. Calls that take a window stamp its number
 * on the event, while the others send window number 0.
 */
#include "Platform/Display/EventInjector.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

namespace {

    double now()
    {
        // Monotonic time, so a change of the wall clock cannot make a later event look older than
        // an earlier one.
        return Clock::current().monotonic();
    }

    // The byte length of the UTF-8 sequence a lead byte starts (1 for stray continuation bytes).
    std::size_t sequenceLength(unsigned char lead)
    {
        // Tested from the highest lead byte down, because each threshold also admits the longer
        // sequences: 0xE2 fails the first test and gives 3, while 0xC3 falls through to 2.
        if (lead >= 0xF0)
            return 4;
        if (lead >= 0xE0)
            return 3;
        if (lead >= 0xC0)
            return 2;
        return 1;
    }

} // namespace

void EventInjector::mouse(
    EventType type, const Window& window, Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    // Pressure is 1 only while the left button is held; the other buttons and plain moves report
    // 0.
    const float pressure = (type == EventType::LeftMouseDown || type == EventType::LeftMouseDragged) ? 1.0f : 0.0f;
    Ref<Event> event = Event::mouseEvent(
        type, point, modifiers, now(), window.windowNumber(), ++m_eventNumber, clickCount, pressure);
    // Moves carry the pointer's movement since the last mouse event, y growing downward as on
    // the X display.
    const bool moves = type == EventType::MouseMoved || type == EventType::LeftMouseDragged
        || type == EventType::RightMouseDragged || type == EventType::OtherMouseDragged;
    // The deltas are not parameters of mouseEvent, so the event is rebuilt from a copy of its
    // fields. Moving from (10, 100) to (15, 90) gives deltaX 5 and deltaY 10: a smaller y in the
    // window is a move down.
    if (event && moves) {
        Event::Fields fields = event->fields();
        fields.deltaX = point.x - m_lastPoint.x;
        fields.deltaY = m_lastPoint.y - point.y;
        event = Event::create(std::move(fields));
    }
    m_server.injectEvent(event);
    // Updated after the deltas are taken, and for presses and releases too, so a drag's first
    // delta counts from where the button went down.
    m_lastPoint = point;
}

void EventInjector::mouseDown(const Window& window, Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    mouse(EventType::LeftMouseDown, window, point, modifiers, clickCount);
}

void EventInjector::mouseUp(const Window& window, Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    mouse(EventType::LeftMouseUp, window, point, modifiers, clickCount);
}

void EventInjector::click(const Window& window, Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    // Press and release are separate events, each with its own number and timestamp but the same
    // click count.
    mouseDown(window, point, modifiers, clickCount);
    mouseUp(window, point, modifiers, clickCount);
}

void EventInjector::rightClick(const Window& window, Point point, ModifierFlags modifiers)
{
    mouse(EventType::RightMouseDown, window, point, modifiers, 1);
    mouse(EventType::RightMouseUp, window, point, modifiers, 1);
}

void EventInjector::moveMouse(const Window& window, Point point, ModifierFlags modifiers)
{
    mouse(EventType::MouseMoved, window, point, modifiers, 0);
}

void EventInjector::drag(const Window& window, Point from, Point to, int steps, ModifierFlags modifiers)
{
    // With zero or negative steps the loop would send no drag event between the press and the
    // release.
    steps = std::max(steps, 1);
    mouseDown(window, from, modifiers);
    for (int i = 1; i <= steps; ++i) {
        // Starts at 1/steps, since the press already covers the start point, and ends at 1. With 4
        // steps from (0, 0) to (100, 40) the drags land on (25, 10), (50, 20), (75, 30) and (100,
        // 40).
        const double t = double(i) / steps;
        mouse(EventType::LeftMouseDragged, window, { from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t },
            modifiers, 1);
    }
    mouseUp(window, to, modifiers);
}

void EventInjector::scroll(const Window& window, Point point, double deltaX, double deltaY, ModifierFlags modifiers,
    ScrollDeltaUnit unit, ScrollInversion inversion)
{
    // Filled in by hand because the scroll deltas come from the caller, not from pointer movement.
    // The scroll takes the next event number but leaves m_lastPoint alone, so the next mouse delta
    // ignores its location.
    Event::Fields fields;
    fields.type = EventType::ScrollWheel;
    fields.locationInWindow = point;
    fields.windowNumber = window.windowNumber();
    fields.modifierFlags = modifiers;
    fields.timestamp = now();
    fields.eventNumber = ++m_eventNumber;
    fields.deltaX = deltaX;
    fields.deltaY = deltaY;
    fields.hasPreciseScrollingDeltas = unit == ScrollDeltaUnit::Points;
    fields.isDirectionInvertedFromDevice = inversion == ScrollInversion::Yes;
    m_server.injectEvent(Event::create(std::move(fields)));
}

void EventInjector::keyDown(const Window& window, const std::string& characters, ModifierFlags modifiers,
    std::uint16_t keyCode, const std::string& charactersIgnoringModifiers, KeyRepeat repeat)
{
    // The event is placed at the last mouse point, as keys have no position of their own. An empty
    // charactersIgnoringModifiers falls back to characters, so a caller needs to pass it only when
    // the two differ.
    m_server.injectEvent(Event::keyEvent(EventType::KeyDown, m_lastPoint, modifiers, now(), window.windowNumber(),
        characters, charactersIgnoringModifiers.empty() ? characters : charactersIgnoringModifiers, repeat, keyCode));
}

void EventInjector::keyUp(const Window& window, const std::string& characters, ModifierFlags modifiers,
    std::uint16_t keyCode, const std::string& charactersIgnoringModifiers)
{
    m_server.injectEvent(
        Event::keyEvent(EventType::KeyUp, m_lastPoint, modifiers, now(), window.windowNumber(), characters,
            charactersIgnoringModifiers.empty() ? characters : charactersIgnoringModifiers, KeyRepeat::No, keyCode));
}

void EventInjector::pressKey(const Window& window, const std::string& characters, ModifierFlags modifiers,
    std::uint16_t keyCode, const std::string& charactersIgnoringModifiers)
{
    // Down must come before up; both get the same characters, modifiers and key code, so the
    // release matches its press.
    keyDown(window, characters, modifiers, keyCode, charactersIgnoringModifiers);
    keyUp(window, characters, modifiers, keyCode, charactersIgnoringModifiers);
}

void EventInjector::typeText(const Window& window, const std::string& text)
{
    for (std::size_t i = 0; i < text.size();) {
        // Capped at the bytes left, so a sequence cut off at the end of the text is sent as it is:
        // a lone final 0xE2 asks for 3 bytes and gets 1. The length is at least 1, so the loop
        // always advances.
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[i])), text.size() - i);
        const std::string character = text.substr(i, length);
        // Only the ASCII capitals get Shift. In "Aé" the A is pressed with Shift, and the two
        // bytes of é go out as one key press without modifiers.
        const bool upper = length == 1 && character[0] >= 'A' && character[0] <= 'Z';
        pressKey(window, character, upper ? ModifierFlag::Shift : 0);
        i += length;
    }
}

void EventInjector::pressKeyEquivalent(const Window& window, const std::string& key, ModifierFlags modifiers)
{
    pressKey(window, key, modifiers);
}

void EventInjector::flagsChanged(const Window& window, ModifierFlags modifiers, std::uint16_t keyCode)
{
    // A modifier change types nothing, so both character strings are empty.
    m_server.injectEvent(Event::keyEvent(
        EventType::FlagsChanged, m_lastPoint, modifiers, now(), window.windowNumber(), {}, {}, KeyRepeat::No, keyCode));
}

} // namespace plat

namespace plat {

void EventInjector::flagsChanged(ModifierFlags modifiers, std::uint16_t keyCode)
{
    m_server.injectEvent(
        Event::keyEvent(EventType::FlagsChanged, m_lastPoint, modifiers, now(), 0, {}, {}, KeyRepeat::No, keyCode));
}

void EventInjector::pressKey(const std::string& characters, ModifierFlags modifiers, std::uint16_t keyCode)
{
    // The list order sends the press before the release. With no separate unmodified text to pass,
    // characters fills both roles.
    for (EventType type : { EventType::KeyDown, EventType::KeyUp })
        m_server.injectEvent(
            Event::keyEvent(type, m_lastPoint, modifiers, now(), 0, characters, characters, KeyRepeat::No, keyCode));
}

void EventInjector::screenMouse(EventType type, Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    const bool pressed = type == EventType::LeftMouseDown || type == EventType::LeftMouseDragged;
    // The point is in screen coordinates and goes through the server's screen-point entry. It is
    // not stored in m_lastPoint, which holds window points, and no delta is computed from it.
    m_server.injectEventAtScreenPoint(
        Event::mouseEvent(type, point, modifiers, now(), 0, ++m_eventNumber, clickCount, pressed ? 1.0f : 0.0f));
}

void EventInjector::mouseDownAtScreenPoint(Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    screenMouse(EventType::LeftMouseDown, point, modifiers, clickCount);
}

void EventInjector::mouseUpAtScreenPoint(Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    screenMouse(EventType::LeftMouseUp, point, modifiers, clickCount);
}

void EventInjector::clickAtScreenPoint(Point point, ModifierFlags modifiers, std::int64_t clickCount)
{
    mouseDownAtScreenPoint(point, modifiers, clickCount);
    mouseUpAtScreenPoint(point, modifiers, clickCount);
}

void EventInjector::moveMouseToScreenPoint(Point point, ModifierFlags modifiers)
{
    screenMouse(EventType::MouseMoved, point, modifiers, 0);
}

void EventInjector::dragMouseToScreenPoint(Point point, ModifierFlags modifiers)
{
    // Sends a single drag event; the caller brackets it with mouseDownAtScreenPoint and
    // mouseUpAtScreenPoint to make a whole drag.
    screenMouse(EventType::LeftMouseDragged, point, modifiers, 1);
}

void EventInjector::applicationEvent(std::int16_t subtype)
{
    // Activation and deactivation differ only in the subtype; the location, modifiers, window
    // number and last two arguments are left empty or zero.
    m_server.injectEvent(Event::otherEvent(EventType::PlatformDefined, {}, 0, now(), 0, subtype, 0, 0));
}

void EventInjector::activateApplication()
{
    applicationEvent(PlatformDefinedSubtype::ApplicationActivated);
}

void EventInjector::deactivateApplication()
{
    applicationEvent(PlatformDefinedSubtype::ApplicationDeactivated);
}

} // namespace plat
