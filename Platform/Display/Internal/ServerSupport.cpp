#include "Platform/Display/Internal/ServerSupport.h"

#include "Platform/Display/WindowServer.h"

#include <algorithm>

namespace plat::display {

void insertOrdered(std::vector<std::int64_t>& order, std::int64_t number, WindowOrderingMode mode,
    std::int64_t relativeTo, const std::function<std::int64_t(std::int64_t)>& levelOf)
{
    const std::int64_t level = levelOf(number);
    std::size_t index = 0;
    auto relative = std::find(order.begin(), order.end(), relativeTo);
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
        if (containsPoint(frameOf(number), point) && !WindowServer::client().describeWindow(number).ignoresMouseEvents)
            return number;
    }
    return 0;
}

void InjectedEvents::push(Ref<Event> event, bool atScreenPoint)
{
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

Ref<Event> InjectedEvents::takeNext(const FrameOf& frameOf, const std::function<std::int64_t(Point)>& windowAt)
{
    if (m_pending.empty())
        return nullptr;
    Pending next = std::move(m_pending.front());
    m_pending.pop_front();
    Ref<Event> event = std::move(next.event);
    if (next.atScreenPoint) {
        Event::Fields fields = event->fields();
        const Point screenPoint = fields.locationInWindow;
        fields.windowNumber = windowAt(screenPoint);
        if (std::optional<Rect> frame = frameOf(fields.windowNumber))
            fields.locationInWindow = { screenPoint.x - frame->origin.x, screenPoint.y - frame->origin.y };
        else
            fields.windowNumber = 0;
        event = Event::create(std::move(fields));
    }
    Event::setCurrentModifierFlags(event->modifierFlags());
    if (isMouseEventType(event->type()) || event->type() == EventType::ScrollWheel) {
        Point location = event->locationInWindow();
        if (std::optional<Rect> frame = frameOf(event->windowNumber()))
            location = { location.x + frame->origin.x, location.y + frame->origin.y };
        Event::setCurrentMouseLocation(location);
        Event::setCurrentPressedMouseButtons(buttonsAfter(event->type(), Event::currentPressedMouseButtons()));
    }
    return event;
}

} // namespace plat::display
