#pragma once

#include "Platform/Display/WindowServer.h"

#include <string>

namespace plat {

/// Makes input events at points of a window (its base coordinates) and injects them into a
/// window server, as a person at the devices would: clicks, drags, typing and key equivalents.
/// The events arrive through the server's input source on the next turn of the run loop, time
/// stamped by the current clock.
class EventInjector {
public:
    explicit EventInjector(WindowServer& server)
        : m_server(server)
    {
    }

    void mouseDown(const Window& window, Point point, ModifierFlags modifiers = 0, std::int64_t clickCount = 1);
    void mouseUp(const Window& window, Point point, ModifierFlags modifiers = 0, std::int64_t clickCount = 1);
    /// Down and up at the point.
    void click(const Window& window, Point point, ModifierFlags modifiers = 0, std::int64_t clickCount = 1);
    void rightClick(const Window& window, Point point, ModifierFlags modifiers = 0);
    void moveMouse(const Window& window, Point point, ModifierFlags modifiers = 0);
    /// Down at `from`, `steps` drags along the straight line (at least one), up at `to`.
    void drag(const Window& window, Point from, Point to, int steps = 4, ModifierFlags modifiers = 0);
    /// A scroll event over the point: whole lines of a wheel, or precise points of a touch surface;
    /// an inverted event says the user's setting turned the device's motion around (the deltas
    /// already hold the direction the content moves).
    void scroll(const Window& window, Point point, double deltaX, double deltaY, ModifierFlags modifiers = 0,
        ScrollDeltaUnit unit = ScrollDeltaUnit::Lines, ScrollInversion inversion = ScrollInversion::No);

    /// Key down and up. `charactersIgnoringModifiers` defaults to `characters`.
    void pressKey(const Window& window, const std::string& characters, ModifierFlags modifiers = 0,
        std::uint16_t keyCode = 0, const std::string& charactersIgnoringModifiers = {});
    void keyDown(const Window& window, const std::string& characters, ModifierFlags modifiers = 0,
        std::uint16_t keyCode = 0, const std::string& charactersIgnoringModifiers = {},
        KeyRepeat repeat = KeyRepeat::No);
    void keyUp(const Window& window, const std::string& characters, ModifierFlags modifiers = 0,
        std::uint16_t keyCode = 0, const std::string& charactersIgnoringModifiers = {});
    /// One key press per character (UTF-8 code point) of the text.
    void typeText(const Window& window, const std::string& text);
    /// The key with the modifiers (Command by default), as a menu's key equivalent is pressed.
    void pressKeyEquivalent(
        const Window& window, const std::string& key, ModifierFlags modifiers = ModifierFlag::Command);
    void flagsChanged(const Window& window, ModifierFlags modifiers, std::uint16_t keyCode = 0);
    /// A modifier change while no window of ours is key (a menu being tracked reads it).
    void flagsChanged(ModifierFlags modifiers, std::uint16_t keyCode = 0);
    /// Key down and up with no window of ours key, as during menu tracking.
    void pressKey(const std::string& characters, ModifierFlags modifiers = 0, std::uint16_t keyCode = 0);

    // At screen points (y up): the window under the point when the event arrives takes it, so a
    // menu or pop-up that an earlier event opens gets the later events.
    void mouseDownAtScreenPoint(Point point, ModifierFlags modifiers = 0, std::int64_t clickCount = 1);
    void mouseUpAtScreenPoint(Point point, ModifierFlags modifiers = 0, std::int64_t clickCount = 1);
    void clickAtScreenPoint(Point point, ModifierFlags modifiers = 0, std::int64_t clickCount = 1);
    void moveMouseToScreenPoint(Point point, ModifierFlags modifiers = 0);
    /// A drag with the button held, as the pointer moves while a press-and-drag menu is open.
    void dragMouseToScreenPoint(Point point, ModifierFlags modifiers = 0);

    /// The application becomes active or another one does, as the window server tells it.
    void activateApplication();
    void deactivateApplication();

private:
    void mouse(EventType type, const Window& window, Point point, ModifierFlags modifiers, std::int64_t clickCount);
    void screenMouse(EventType type, Point point, ModifierFlags modifiers, std::int64_t clickCount);
    void applicationEvent(std::int16_t subtype);

    WindowServer& m_server;
    std::int64_t m_eventNumber {};
    Point m_lastPoint;
};

} // namespace plat
