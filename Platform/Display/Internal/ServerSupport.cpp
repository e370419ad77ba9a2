/*
 * Holds the window ordering, hit testing and event arrival logic that a window server can share,
 * reaching its windows through callbacks. Order lists run front to back with higher levels first.
 * Events are queued by push() and leave through takeNext() in the same order, which resolves their
 * window and location on the way out and updates the global modifier, button and pointer state.
 */
#include "Platform/Display/Internal/ServerSupport.h"

#include "Platform/Display/WindowServer.h"

#include <algorithm>

namespace plat::display {

// The number must not be in the list yet, and levelOf must answer for it and for the numbers
// listed.
void insertOrdered(std::vector<std::int64_t>& order, std::int64_t number, WindowOrderingMode mode,
    std::int64_t relativeTo, const std::function<std::int64_t(std::int64_t)>& levelOf)
{
    const std::int64_t level = levelOf(number);
    std::size_t index = 0;
    auto relative = std::find(order.begin(), order.end(), relativeTo);
    // A relative window on another level is ignored, since following it would break the sorting by
    // level. With levels 3, 0, 0, a new level 0 window goes to index 1 for Above and index 3 for
    // Below.
    if (relativeTo != 0 && relative != order.end() && levelOf(relativeTo) == level) {
        index = static_cast<std::size_t>(relative - order.begin()) + (mode == WindowOrderingMode::Below ? 1 : 0);
    } else if (mode == WindowOrderingMode::Above) {
        // The front of its level: before the first window of the same or a lower level.
        while (index < order.size() && levelOf(order[index]) > level)
            ++index;
    } else {
        while (index < order.size() && levelOf(order[index]) >= level)
            ++index;
    }
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(index), number);
}

std::int64_t windowAtScreenPoint(
    const std::vector<std::int64_t>& order, Point point, const std::function<Rect(std::int64_t)>& frameOf)
{
    for (std::int64_t number : order) {
        // A window that ignores mouse events is passed over, so one behind it can take the point.
        if (containsPoint(frameOf(number), point) && !WindowServer::client().describeWindow(number).ignoresMouseEvents)
            return number;
    }
    return 0;
}

void InjectedEvents::push(Ref<Event> event, bool atScreenPoint)
{
    // takeNext() dereferences each queued event without a check, so null must not get in.
    if (event)
        m_pending.push_back({ std::move(event), atScreenPoint });
}

namespace {

    std::uint64_t buttonsAfter(EventType type, std::uint64_t buttons)
    {
        switch (type) {
        case EventType::LeftMouseDown:
            return buttons | MouseButton::Left;
        case EventType::LeftMouseUp:
            return buttons & ~MouseButton::Left;
        case EventType::RightMouseDown:
            return buttons | MouseButton::Right;
        case EventType::RightMouseUp:
            return buttons & ~MouseButton::Right;
        default:
            return buttons;
        }
    }

} // namespace

bool isPointerMotion(EventType type)
{
    return type == EventType::MouseMoved || type == EventType::LeftMouseDragged || type == EventType::RightMouseDragged
        || type == EventType::OtherMouseDragged;
}

Ref<Event> InjectedEvents::takeNext(const FrameOf& frameOf, const std::function<std::int64_t(Point)>& windowAt)
{
    if (m_pending.empty())
        return nullptr;
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    Ref<Event> event = std::move(next.event);
    // Set for key events too, before the early return below.
    Event::setCurrentModifierFlags(event->modifierFlags());
    const EventType type = event->type();
    const bool pointer = isMouseEventType(type) || type == EventType::ScrollWheel;
    if (!next.atScreenPoint && !pointer)
        return event;
    Event::Fields fields = event->fields();
    // Where the mouse puts the event, in screen points; held, the pointer stays where it is.
    Point mouse = fields.locationInWindow;
    if (!next.atScreenPoint) {
        if (std::optional<Rect> frame = frameOf(fields.windowNumber))
            mouse = { mouse.x + frame->origin.x, mouse.y + frame->origin.y };
    }
    // mouse is where the device would be and at is where the pointer counts as being; they differ
    // only while the pointer is held.
    const Point at = pointer && m_held ? *m_held : mouse;
    if (next.atScreenPoint)
        fields.windowNumber = windowAt(at);
    // For a window at (100, 200), location (10, 20) becomes screen point (110, 220) and comes back
    // as (10, 20), unless a held pointer replaces it.
    if (std::optional<Rect> frame = frameOf(fields.windowNumber))
        fields.locationInWindow = { at.x - frame->origin.x, at.y - frame->origin.y };
    else if (next.atScreenPoint || m_held)
        fields.locationInWindow = at;
    if (next.atScreenPoint && !frameOf(fields.windowNumber))
        fields.windowNumber = 0;
    // Fills in missing deltas from the last mouse point, y positive downwards: (100, 500) to (110,
    // 480) gives 10 and 20. Using mouse rather than at keeps motion flowing while the pointer is
    // held.
    if (isPointerMotion(type) && fields.deltaX == 0 && fields.deltaY == 0 && m_mouse) {
        fields.deltaX = mouse.x - m_mouse->x;
        fields.deltaY = m_mouse->y - mouse.y;
    }
    event = Event::create(std::move(fields));
    if (!pointer)
        return event;
    if (type != EventType::ScrollWheel) {
        m_mouse = mouse;
        Event::setCurrentPressedMouseButtons(buttonsAfter(type, Event::currentPressedMouseButtons()));
    }
    Event::setCurrentMouseLocation(at);
    return event;
}

} // namespace plat::display
