/*
 * Keeps pending events in one deque and hands them out by mask, running the main run loop while
 * none matches. Posting wakes that loop, and nextEvent searches again after each turn, so whatever
 * a turn posts reaches the waiting caller. A repeating timer supplies periodic events by the same
 * posting path.
 */
#include "Platform/Foundation/EventQueue.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"

#include <algorithm>

namespace plat {

EventQueue& EventQueue::shared()
{
    // Never destroyed, like the run loop whose timers it uses.
    static EventQueue* s_queue = new EventQueue;
    return *s_queue;
}

void EventQueue::postEvent(Ref<Event> event, QueuePosition position)
{
    if (!event)
        return;
    if (position == QueuePosition::AtStart)
        m_events.push_front(std::move(event));
    else
        m_events.push_back(std::move(event));
    RunLoop::main().wakeUp();
}

// Walks backwards because each push goes to the very front: with C queued, A and B go in as B,
// then A, leaving A, B, C.
void EventQueue::postEventsAtStart(const std::vector<Ref<Event>>& events)
{
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        postEvent(*it, QueuePosition::AtStart);
}

Ref<Event> EventQueue::takeMatching(EventMask mask, Dequeue dequeue)
{
    auto it = std::find_if(m_events.begin(), m_events.end(), [mask](const Ref<Event>& e) { return e->matches(mask); });
    if (it == m_events.end())
        return nullptr;
    Ref<Event> event = *it;
    if (dequeue == Dequeue::Yes) {
        m_events.erase(it);
        m_currentEvent = event;
    }
    return event;
}

Ref<Event> EventQueue::nextEvent(EventMask mask, double untilDate, std::string_view mode, Dequeue dequeue)
{
    RunLoop& loop = RunLoop::main();
    const double deadline = RunLoop::deadlineForDate(untilDate);
    bool ranOnce = false;
    for (;;) {
        if (Ref<Event> event = takeMatching(mask, dequeue))
            return event;
        // Checked only after a turn has run, so a date already past still gives timers and input
        // one turn to post.
        if (ranOnce && Clock::current().monotonic() >= deadline)
            return nullptr;
        // The final turn may itself have posted a match, so search once more before giving up.
        if (loop.runTurn(mode, deadline) == RunResult::Finished)
            return takeMatching(mask, dequeue);
        ranOnce = true;
    }
}

void EventQueue::discardEvents(EventMask mask, const Event* beforeEvent)
{
    std::size_t limit = m_events.size();
    bool byTime = false;
    if (beforeEvent) {
        auto it = std::find_if(
            m_events.begin(), m_events.end(), [beforeEvent](const Ref<Event>& e) { return e.get() == beforeEvent; });
        // Found at index 2, the event limits removal to indexes 0 and 1; not found, the limit is
        // the queue size and time stamps decide.
        limit = static_cast<std::size_t>(it - m_events.begin());
        byTime = it == m_events.end();
    }
    // Removed events are released only once the queue is consistent again.
    std::deque<Ref<Event>> kept;
    std::deque<Ref<Event>> removed;
    for (std::size_t i = 0; i < m_events.size(); ++i) {
        Ref<Event>& event = m_events[i];
        const bool drop
            = i < limit && event->matches(mask) && (!byTime || event->timestamp() < beforeEvent->timestamp());
        (drop ? removed : kept).push_back(std::move(event));
    }
    m_events = std::move(kept);
}

void EventQueue::startPeriodicEvents(double delay, double period)
{
    if (m_periodicTimer) {
        assertionFailureInFunction("EventQueue::startPeriodicEvents", "Platform/Foundation/EventQueue", __LINE__,
            "Periodic events are already being generated");
        return;
    }
    // Written as a negation so that NaN also becomes 0.
    if (!(delay > 0))
        delay = 0;
    m_periodicTimer = Timer::create(period, Repeats::Yes, [this](Timer&) { postPeriodicEvent(); });
    m_periodicTimer->setFireDate(Clock::current().now() + delay);
    RunLoop::main().addTimer(m_periodicTimer, { CommonRunLoopModes });
}

void EventQueue::postPeriodicEvent()
{
    constexpr EventMask periodic = eventMask(EventType::Periodic);
    if (std::any_of(m_events.begin(), m_events.end(), [](const Ref<Event>& e) { return e->matches(periodic); }))
        return;
    postEvent(Event::otherEvent(EventType::Periodic, Event::currentMouseLocation(), Event::currentModifierFlags(),
        Clock::current().monotonic(), 0, 0, 0, 0));
}

void EventQueue::stopPeriodicEvents()
{
    if (auto timer = std::move(m_periodicTimer))
        timer->invalidate();
    // Done after the timer is stopped, so an event from its last tick is removed too.
    discardEvents(eventMask(EventType::Periodic), nullptr);
}

void EventQueue::reset()
{
    stopPeriodicEvents();
    // The old events stay in this local until the function ends, so they are released with the
    // queue empty and the current event cleared. The clear() below is needed because a moved-from
    // deque has unspecified contents.
    auto events = std::move(m_events);
    m_events.clear();
    m_currentEvent = nullptr;
}

} // namespace plat
