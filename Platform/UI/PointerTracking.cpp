// Tracking areas: the window turns pointer motion, drags, clicks and the pointer's entering and
// leaving the window into entered, exited, moved and cursor-update events for the areas' owners.
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Event.h"
#include "Platform/UI/Window.h"

#include <vector>

namespace plat {

namespace {

    // The window the pointer was last reported in; it hears that the pointer left when another
    // window reports it.
    Weak<Window>& pointerWindow()
    {
        static Weak<Window> s_window;
        return s_window;
    }

    // The areas of the shown views, back to front.
    void collectAreas(const View& view, std::vector<Ref<TrackingArea>>& areas)
    {
        if (view.isHidden())
            return;
        for (const Ref<TrackingArea>& area : view.trackingAreas())
            areas.push_back(area);
        for (const Ref<View>& sub : view.subviews())
            collectAreas(*sub, areas);
    }

} // namespace

void Window::trackPointer(const Ref<Event>& event)
{
    const EventType type = event->type();
    const bool entryOrExit = type == EventType::MouseEntered || type == EventType::MouseExited;
    // An area's own events, and everything that does not move the pointer, change nothing.
    if ((entryOrExit && event->trackingArea()) || (!entryOrExit && !isMouseEventType(type)))
        return;
    const bool inside = type != EventType::MouseExited;
    Ref<Window> keep = selfAs<Window>();
    if (inside) {
        if (Ref<Window> previous = pointerWindow().lock(); previous && previous != keep)
            previous->deliverTrackingChanges(event, {}, false);
        pointerWindow() = keep;
    } else if (pointerWindow().lock() == keep) {
        pointerWindow().reset();
    }
    deliverTrackingChanges(event, event->locationInWindow(), inside);
}

void Window::trackPointerAtRest()
{
    const bool inside = pointerWindow().lock().get() == this;
    deliverTrackingChanges(nullptr, convertPointFromScreen(Event::currentMouseLocation()), inside);
}

void Window::deliverTrackingChanges(const Ref<Event>& cause, Point location, bool pointerInside)
{
    Ref<Window> keep = selfAs<Window>();
    std::vector<Ref<TrackingArea>> areas;
    collectAreas(*m_frameView, areas);
    const bool key = isKeyWindow();
    const bool moved = cause && cause->type() == EventType::MouseMoved;
    std::vector<Ref<TrackingArea>> exited, entered, inside;
    for (const Ref<TrackingArea>& area : areas) {
        Ref<View> view = area->view();
        if (!view)
            continue;
        const std::uint64_t options = area->options();
        const bool active = (options & TrackingAreaOption::ActiveAlways)
            || ((options & TrackingAreaOption::ActiveInKeyWindow) && key);
        bool isInside = false;
        if (pointerInside && active) {
            // Only the part of the area that is not clipped away by the view's ancestors counts.
            const Rect shown = intersectionRect(area->rect(), view->visibleRect());
            isInside = !isEmpty(shown) && view->mouseInRect(view->convertPointFromView(location, nullptr), shown);
        }
        if (isInside != area->m_inside) {
            area->m_inside = isInside;
            (isInside ? entered : exited).push_back(area);
        }
        if (isInside)
            inside.push_back(area);
    }

    auto areaEvent = [&](EventType type, const Ref<TrackingArea>& area) {
        Event::Fields fields;
        fields.type = type;
        fields.locationInWindow = location;
        fields.windowNumber = m_windowNumber;
        fields.modifierFlags = cause ? cause->modifierFlags() : Event::currentModifierFlags();
        fields.timestamp = cause ? cause->timestamp() : Clock::current().monotonic();
        fields.eventNumber = cause ? cause->eventNumber() : 0;
        fields.trackingArea = area;
        fields.trackingNumber = area->tag();
        return Event::create(std::move(fields));
    };
    // Leaving one area comes before entering the next; the pointer's moves come last.
    for (const Ref<TrackingArea>& area : exited) {
        if (area->options() & TrackingAreaOption::MouseEnteredAndExited)
            sendEvent(areaEvent(EventType::MouseExited, area));
    }
    for (const Ref<TrackingArea>& area : entered) {
        if (area->options() & TrackingAreaOption::MouseEnteredAndExited)
            sendEvent(areaEvent(EventType::MouseEntered, area));
        if (area->options() & TrackingAreaOption::CursorUpdate)
            sendEvent(areaEvent(EventType::CursorUpdate, area));
    }
    if (!moved)
        return;
    for (const Ref<TrackingArea>& area : inside) {
        if (!(area->options() & TrackingAreaOption::MouseMoved))
            continue;
        if (Ref<Responder> owner = area->owner())
            owner->mouseMoved(cause);
    }
}

} // namespace plat
