/*
 * Converts pointer positions into knob values from 0 to 1 and runs the nested event loop of a
 * drag, which blocks its caller until the button goes up or no event comes.
 */
#include "Platform/UI/Internal/KnobTracking.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat::detail {

double KnobDrag::valueAt(double position) const
{
    const double room = trackLength - knobLength;
    if (!(room > 0))
        return 0;
    // With the track at 10, 110 long, a knob of 10 and a grab offset of 4, position 64 gives (64 -
    // 4 - 10) / 100 = 0.5.
    return std::clamp((position - grabOffset - trackStart) / room, 0.0, 1.0);
}

Point locationInView(const Event& event, const View& view)
{
    return view.convertPointFromView(event.locationInWindow(), nullptr);
}

std::optional<Point> trackDrag(View& view, const std::function<void(Point)>& moved)
{
    Ref<Window> window = view.window();
    if (!window)
        return std::nullopt;
    // The callback may drop the last other reference to the view, which the loop still uses.
    Ref<View> keep = view.selfAs<View>();
    for (;;) {
        Ref<Event> next = window->nextEvent(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged),
            DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
        if (!next)
            return std::nullopt;
        const Point point = locationInView(*next, view);
        if (next->type() == EventType::LeftMouseUp)
            return point;
        moved(point);
    }
}

} // namespace plat::detail
