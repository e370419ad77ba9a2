#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

/// Event types, numbered as archives and hosts expect.
enum class EventType : std::uint32_t {
    LeftMouseDown = 1,
    LeftMouseUp = 2,
    RightMouseDown = 3,
    RightMouseUp = 4,
    MouseMoved = 5,
    LeftMouseDragged = 6,
    RightMouseDragged = 7,
    MouseEntered = 8,
    MouseExited = 9,
    KeyDown = 10,
    KeyUp = 11,
    FlagsChanged = 12,
    /// The platform's own events; subtype `PlatformDefinedSubtype::ApplicationDeactivated` and others.
    PlatformDefined = 13,
    SystemDefined = 14,
    ApplicationDefined = 15,
    Periodic = 16,
    CursorUpdate = 17,
    ScrollWheel = 22,
    OtherMouseDown = 25,
    OtherMouseUp = 26,
    OtherMouseDragged = 27,
    Pressure = 34,
};

/// The type's name ("LeftMouseDown"); "Unknown" for numbers outside the list.
std::string_view eventTypeName(EventType type);
/// Presses, releases, drags and moves of a mouse button or the pointer (not scrolling).
bool isMouseEventType(EventType type);

namespace PlatformDefinedSubtype {
    /// Ours: the window server made the application active.
    inline constexpr std::int16_t ApplicationActivated = 1;
    inline constexpr std::int16_t ApplicationDeactivated = 2;
} // namespace PlatformDefinedSubtype

/// Bit `1 << type` for each accepted type.
using EventMask = std::uint64_t;
inline constexpr EventMask AnyEventMask = ~EventMask(0);

constexpr EventMask eventMask(EventType type)
{
    const auto bit = static_cast<std::uint32_t>(type);
    return bit < 64 ? EventMask(1) << bit : 0;
}

template <class... More>
requires(std::same_as<More, EventType>&&...) constexpr EventMask
    eventMask(EventType first, EventType second, More... more)
{
    return eventMask(first) | eventMask(second, more...);
}

static_assert(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged) == 0x44);
static_assert(eventMask(EventType::FlagsChanged) == 0x1000);

/// Modifier-key bits of an event or of the keyboard now. The low 16 bits are device-dependent;
/// mask with `DeviceIndependentMask` before comparing.
using ModifierFlags = std::uint64_t;

namespace ModifierFlag {
    inline constexpr ModifierFlags CapsLock = 0x10000;
    inline constexpr ModifierFlags Shift = 0x20000;
    inline constexpr ModifierFlags Control = 0x40000;
    inline constexpr ModifierFlags Option = 0x80000;
    inline constexpr ModifierFlags Command = 0x100000;
    inline constexpr ModifierFlags NumericPad = 0x200000;
    inline constexpr ModifierFlags Help = 0x400000;
    inline constexpr ModifierFlags Function = 0x800000;
    inline constexpr ModifierFlags DeviceIndependentMask = 0xFFFF0000;
} // namespace ModifierFlag

/// Characters of keys that have no text (UTF-16 units of a private-use block; "\xEF\x9C\x80" is
/// Up in UTF-8).
namespace FunctionKey {
    inline constexpr char16_t UpArrow = 0xF700;
    inline constexpr char16_t DownArrow = 0xF701;
    inline constexpr char16_t LeftArrow = 0xF702;
    inline constexpr char16_t RightArrow = 0xF703;
    inline constexpr char16_t F1 = 0xF704;
    inline constexpr char16_t F2 = 0xF705;
    inline constexpr char16_t F3 = 0xF706;
    inline constexpr char16_t F4 = 0xF707;
    inline constexpr char16_t F5 = 0xF708;
    inline constexpr char16_t F6 = 0xF709;
    inline constexpr char16_t F7 = 0xF70A;
    inline constexpr char16_t F8 = 0xF70B;
    inline constexpr char16_t F9 = 0xF70C;
    inline constexpr char16_t F10 = 0xF70D;
    inline constexpr char16_t F11 = 0xF70E;
    inline constexpr char16_t F12 = 0xF70F;
    inline constexpr char16_t F13 = 0xF710;
    inline constexpr char16_t F14 = 0xF711;
    inline constexpr char16_t F15 = 0xF712;
    inline constexpr char16_t F16 = 0xF713;
    inline constexpr char16_t F17 = 0xF714;
    inline constexpr char16_t F18 = 0xF715;
    inline constexpr char16_t F19 = 0xF716;
    inline constexpr char16_t F20 = 0xF717;
    inline constexpr char16_t F21 = 0xF718;
    inline constexpr char16_t F22 = 0xF719;
    inline constexpr char16_t F23 = 0xF71A;
    inline constexpr char16_t F24 = 0xF71B;
    inline constexpr char16_t F25 = 0xF71C;
    inline constexpr char16_t F26 = 0xF71D;
    inline constexpr char16_t F27 = 0xF71E;
    inline constexpr char16_t F28 = 0xF71F;
    inline constexpr char16_t F29 = 0xF720;
    inline constexpr char16_t F30 = 0xF721;
    inline constexpr char16_t F31 = 0xF722;
    inline constexpr char16_t F32 = 0xF723;
    inline constexpr char16_t F33 = 0xF724;
    inline constexpr char16_t F34 = 0xF725;
    inline constexpr char16_t F35 = 0xF726;
    inline constexpr char16_t Insert = 0xF727;
    /// Forward delete; the backward delete key gives `KeyCharacter::Delete`.
    inline constexpr char16_t Delete = 0xF728;
    inline constexpr char16_t Home = 0xF729;
    inline constexpr char16_t Begin = 0xF72A;
    inline constexpr char16_t End = 0xF72B;
    inline constexpr char16_t PageUp = 0xF72C;
    inline constexpr char16_t PageDown = 0xF72D;
    inline constexpr char16_t PrintScreen = 0xF72E;
    inline constexpr char16_t ScrollLock = 0xF72F;
    inline constexpr char16_t Pause = 0xF730;
    inline constexpr char16_t SysReq = 0xF731;
    inline constexpr char16_t Break = 0xF732;
    inline constexpr char16_t Reset = 0xF733;
    inline constexpr char16_t Stop = 0xF734;
    inline constexpr char16_t Menu = 0xF735;
    inline constexpr char16_t User = 0xF736;
    inline constexpr char16_t System = 0xF737;
    inline constexpr char16_t Print = 0xF738;
    inline constexpr char16_t ClearLine = 0xF739;
    inline constexpr char16_t ClearDisplay = 0xF73A;
    inline constexpr char16_t InsertLine = 0xF73B;
    inline constexpr char16_t DeleteLine = 0xF73C;
    inline constexpr char16_t InsertChar = 0xF73D;
    inline constexpr char16_t DeleteChar = 0xF73E;
    inline constexpr char16_t Prev = 0xF73F;
    inline constexpr char16_t Next = 0xF740;
    inline constexpr char16_t Select = 0xF741;
    inline constexpr char16_t Execute = 0xF742;
    inline constexpr char16_t Undo = 0xF743;
    inline constexpr char16_t Redo = 0xF744;
    inline constexpr char16_t Find = 0xF745;
    inline constexpr char16_t Help = 0xF746;
    inline constexpr char16_t ModeSwitch = 0xF747;
} // namespace FunctionKey

/// Control characters that keys produce.
namespace KeyCharacter {
    inline constexpr char16_t Enter = 0x03;
    inline constexpr char16_t Tab = 0x09;
    inline constexpr char16_t Return = 0x0D;
    inline constexpr char16_t Escape = 0x1B;
    /// The backward delete key.
    inline constexpr char16_t Delete = 0x7F;
} // namespace KeyCharacter

/// Bits of `Event::currentPressedMouseButtons`.
namespace MouseButton {
    inline constexpr std::uint64_t Left = 1 << 0;
    inline constexpr std::uint64_t Right = 1 << 1;
    /// Button n (counting the left one as 0) is bit n.
} // namespace MouseButton

enum class KeyRepeat : bool { No, Yes };
/// Whether a scroll event's deltas count lines (a wheel) or points (a touch surface), and whether
/// the user's setting turns the device's motion around; for events made by code.
enum class ScrollDeltaUnit : bool { Lines, Points };
enum class ScrollInversion : bool { No, Yes };

/// One input event: a mouse, key, scroll or platform event, as the display delivers it or a loop
/// makes it. Events never change once made; "changing" one makes a new event, so events are
/// freely shared, queued twice and posted back. Fields that do not belong to the event's kind hold
/// their zero values.
class Event : public Object {
    PLAT_OBJECT(Event, Object)
public:
    struct Fields {
        EventType type { EventType::ApplicationDefined };
        std::int16_t subtype {};
        /// In the window's base coordinates; in screen coordinates when the window number is 0.
        Point locationInWindow;
        std::int64_t windowNumber {};
        ModifierFlags modifierFlags {};
        /// Seconds on the monotonic clock (`Clock::monotonic`).
        double timestamp {};
        /// UTF-8; key events only.
        std::string characters;
        std::string charactersIgnoringModifiers;
        std::uint16_t keyCode {};
        bool isARepeat {};
        std::int64_t clickCount {};
        std::int64_t eventNumber {};
        float pressure {};
        double deltaX {};
        double deltaY {};
        double deltaZ {};
        bool hasPreciseScrollingDeltas {};
        bool isDirectionInvertedFromDevice {};
        /// Platform-defined, system-defined and application-defined events.
        std::int64_t data1 {};
        std::int64_t data2 {};
        /// The area an entered, exited, moved or cursor-update event reports; may be null.
        Ref<Object> trackingArea;
        /// The number of the tracking rectangle the event reports; 0 for other areas.
        std::int64_t trackingNumber {};
    };

    /// Any event, as the display layer makes them; nothing is checked.
    static Ref<Event> create(Fields fields);
    /// Mouse button, moved and dragged events (left, right, other). Another type is a programming
    /// error and answers null.
    static Ref<Event> mouseEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
        std::int64_t windowNumber, std::int64_t eventNumber, std::int64_t clickCount, float pressure);
    /// Key down, key up and flags changed; another type is a programming error and answers null.
    static Ref<Event> keyEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
        std::int64_t windowNumber, std::string characters, std::string charactersIgnoringModifiers, KeyRepeat repeat,
        std::uint16_t keyCode);
    /// Platform-, system- and application-defined and periodic events; another type is a
    /// programming error and answers null.
    static Ref<Event> otherEvent(EventType type, Point location, ModifierFlags modifierFlags, double timestamp,
        std::int64_t windowNumber, std::int16_t subtype, std::int64_t data1, std::int64_t data2);

    /// The same event with other modifier flags.
    Ref<Event> withModifierFlags(ModifierFlags modifierFlags) const;
    Ref<Object> clone() const override;
    const Fields& fields() const { return m_fields; }

    EventType type() const { return m_fields.type; }
    std::int16_t subtype() const { return m_fields.subtype; }
    Point locationInWindow() const { return m_fields.locationInWindow; }
    std::int64_t windowNumber() const { return m_fields.windowNumber; }
    ModifierFlags modifierFlags() const { return m_fields.modifierFlags; }
    double timestamp() const { return m_fields.timestamp; }
    const std::string& characters() const { return m_fields.characters; }
    const std::string& charactersIgnoringModifiers() const { return m_fields.charactersIgnoringModifiers; }
    std::uint16_t keyCode() const { return m_fields.keyCode; }
    bool isARepeat() const { return m_fields.isARepeat; }
    std::int64_t clickCount() const { return m_fields.clickCount; }
    std::int64_t eventNumber() const { return m_fields.eventNumber; }
    float pressure() const { return m_fields.pressure; }
    double deltaX() const { return m_fields.deltaX; }
    double deltaY() const { return m_fields.deltaY; }
    double deltaZ() const { return m_fields.deltaZ; }
    bool hasPreciseScrollingDeltas() const { return m_fields.hasPreciseScrollingDeltas; }
    bool isDirectionInvertedFromDevice() const { return m_fields.isDirectionInvertedFromDevice; }
    /// Whether the event comes from a device that scrolls continuously (its deltas are precise).
    bool _continuousScroll() const { return m_fields.hasPreciseScrollingDeltas; }
    std::int64_t data1() const { return m_fields.data1; }
    std::int64_t data2() const { return m_fields.data2; }
    const Ref<Object>& trackingArea() const { return m_fields.trackingArea; }
    std::int64_t trackingNumber() const { return m_fields.trackingNumber; }

    bool matches(EventMask mask) const { return (mask & eventMask(m_fields.type)) != 0; }

    /// "<Event: 0x…> KeyDown at {x, y} …" with the fields of the event's kind.
    std::string description() const override;

    /// The input state now, readable before any event or application exists. The display layer
    /// keeps it current; tests set it.
    static ModifierFlags currentModifierFlags();
    static void setCurrentModifierFlags(ModifierFlags modifierFlags);
    /// The pointer in screen coordinates.
    static Point currentMouseLocation();
    static void setCurrentMouseLocation(Point location);
    /// `MouseButton` bits of the buttons held down.
    static std::uint64_t currentPressedMouseButtons();
    static void setCurrentPressedMouseButtons(std::uint64_t buttons);

protected:
    explicit Event(Fields fields)
        : m_fields(std::move(fields))
    {
    }

private:
    Fields m_fields;
};

} // namespace plat
