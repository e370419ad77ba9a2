#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/RunLoop.h"

#include <deque>
#include <string_view>
#include <vector>

namespace plat {

enum class Dequeue : bool { No, Yes };
enum class QueuePosition : bool { AtEnd, AtStart };

/// The application's one event queue. The display's input source and the application post into
/// it; every loop that waits for events reads it, so an inner loop (mouse tracking, a pop-up, a
/// modal session) that takes only some kinds leaves the others queued, in order, for the loop
/// around it. Holds its events and the current event strongly.
class EventQueue {
public:
    static EventQueue& shared();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    /// Queues an event at the end, or ahead of every queued event; wakes a waiting loop. Several
    /// posted at the start come out last-posted first.
    void postEvent(Ref<Event> event, QueuePosition position = QueuePosition::AtEnd);
    /// Puts the events back ahead of every queued event in their own order, so the first of them
    /// comes out first: how a loop that looked ahead hands the events it took to the loop around it.
    /// Null events are skipped.
    void postEventsAtStart(const std::vector<Ref<Event>>& events);

    /// The first queued event matching `mask`; with `Dequeue::Yes` it leaves the queue and becomes
    /// the current event. When none is queued, runs the main run loop in `mode` (its timers and
    /// performs fire meanwhile; on a virtual clock the wait advances it to the next of them or to
    /// the date) until a matching event is queued or `untilDate` comes, and then answers null.
    /// `DistantPast` runs one turn that does not wait; `DistantFuture` waits without limit, but a
    /// mode where nothing can happen any more (no timer, no input source) answers null at once.
    Ref<Event> nextEvent(EventMask mask, double untilDate, std::string_view mode, Dequeue dequeue);

    /// Removes the queued events matching `mask` that came before `beforeEvent`: those ahead of it
    /// when it is queued, else those with an earlier time stamp. Null removes every matching event.
    void discardEvents(EventMask mask, const Event* beforeEvent);

    /// The event being handled: the last one taken from the queue, or what the application set.
    const Ref<Event>& currentEvent() const { return m_currentEvent; }
    void setCurrentEvent(Ref<Event> event) { m_currentEvent = std::move(event); }

    /// The queued events, next first.
    const std::deque<Ref<Event>>& events() const { return m_events; }

    /// Queues a periodic event (type 16) `delay` seconds from now and then every `period` seconds,
    /// in every common mode, never more than one queued at a time (the pointer location and
    /// modifiers of the moment, window 0). Starting while already started is a programming error
    /// and changes nothing.
    void startPeriodicEvents(double delay, double period);
    /// Stops them and removes queued periodic events.
    void stopPeriodicEvents();
    bool isGeneratingPeriodicEvents() const { return m_periodicTimer != nullptr; }

    /// Empties the queue, clears the current event and stops periodic events; for test teardown.
    void reset();

private:
    EventQueue() = default;
    ~EventQueue() = default;

    Ref<Event> takeMatching(EventMask mask, Dequeue dequeue);
    void postPeriodicEvent();

    std::deque<Ref<Event>> m_events;
    Ref<Event> m_currentEvent;
    Ref<Timer> m_periodicTimer;
};

} // namespace plat
