#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// What every window server does the same way: the order of its windows and the injected events.
namespace plat::display {

/// Puts `number` (not in `order` yet) into the front-to-back order, higher levels first: above or
/// below `relativeTo` when that window is on screen at the same level, else at the front or the
/// back of its level.
void insertOrdered(std::vector<std::int64_t>& order, std::int64_t number, WindowOrderingMode mode,
    std::int64_t relativeTo, const std::function<std::int64_t(std::int64_t)>& levelOf);

/// The frontmost window of `order` whose frame holds the screen point and that takes mouse events
/// (as the UI layer describes it); 0 when none does.
std::int64_t windowAtScreenPoint(
    const std::vector<std::int64_t>& order, Point point, const std::function<Rect(std::int64_t)>& frameOf);

/// The pointer moving, with or without a button held.
bool isPointerMotion(EventType type);

/// Events injected into a window server, waiting to arrive one per turn of the run loop.
class InjectedEvents {
public:
    void push(Ref<Event> event, bool atScreenPoint);
    bool empty() const { return m_pending.empty(); }
    std::size_t size() const { return m_pending.size(); }

    /// The frame of a window number; none for numbers the server does not know.
    using FrameOf = std::function<std::optional<Rect>(std::int64_t)>;
    /// The next event as it arrives: a screen-point event goes to the window under the point then
    /// (window 0 and the screen point when there is none), and `Event::current…` follow it. A
    /// motion that carries no deltas gets the mouse's movement since the last injected mouse
    /// event (y down). Null when nothing waits.
    Ref<Event> takeNext(const FrameOf& frameOf, const std::function<std::int64_t(Point)>& windowAt);

    /// Holds the pointer at a screen point (the pointer unassociated from the mouse): mouse and
    /// wheel events then arrive there, their windows unchanged, and the mouse's movement comes
    /// only in the deltas. None lets the pointer follow the mouse again.
    void holdPointer(std::optional<Point> screenPoint) { m_held = screenPoint; }
    const std::optional<Point>& heldPointer() const { return m_held; }

private:
    struct Pending {
        Ref<Event> event;
        bool atScreenPoint {};
    };
    std::deque<Pending> m_pending;
    // Where the mouse last put an injected event (screen points): deltas count from here, so a
    // warp of the pointer never shows as movement.
    std::optional<Point> m_mouse;
    std::optional<Point> m_held;
};

} // namespace plat::display
