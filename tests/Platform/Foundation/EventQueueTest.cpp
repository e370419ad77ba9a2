/*
 * Drives the shared event queue through a run loop on a virtual clock, so waits of seconds take no
 * real time and end times can be compared exactly. Events are posted directly, by a timer or by a
 * scripted input source, then taken through nextEvent with a mask, a limit date, a run loop mode
 * and a choice to dequeue or peek. The mask picks the first match and leaves other events in
 * place, while the mode decides which timers and selectors run during the wait. The queue is
 * shared, so tests and table rows that leave events behind reset it before the next one starts.
 */
#include "RunLoopFixture.h"

#include "Platform/Foundation/Timer.h"

#include <gmock/gmock.h>

#include <deque>

using namespace plat;
using test::key;
using test::mouse;

namespace {

class EventQueueTest : public test::RunLoopTest {
protected:
    // Lists the types in queue order without taking anything, so a test can check what a call left
    // behind.
    std::vector<EventType> queuedTypes()
    {
        std::vector<EventType> types;
        for (const auto& event : queue().events())
            types.push_back(event->type());
        return types;
    }
};

/// Display input scripted on the virtual clock: each event arrives at its monotonic time.
class ScriptedInput : public InputSource {
public:
    explicit ScriptedInput(VirtualClock& clock)
        : m_clock(clock)
    {
    }

    // Entries must be added in order of time, because only the front one is ever looked at: an
    // early event behind a later one would be held back until the later one is due.
    void script(double at, Ref<Event> event) { m_script.push_back({ at, std::move(event) }); }

    // Posts every entry whose time has come, not just the first, so two events scripted for 0.3
    // reach the queue together. The result tells the caller whether anything was posted.
    bool processPendingInput() override
    {
        bool any = false;
        while (!m_script.empty() && m_script.front().at <= m_clock.monotonic()) {
            EventQueue::shared().postEvent(std::move(m_script.front().event));
            m_script.pop_front();
            any = true;
        }
        return any;
    }

    // Stands in for blocking: it moves the clock to the next entry or by the allowed seconds,
    // whichever is nearer. With 0.7 left until the entry and 0.5 allowed, the clock moves 0.5 and
    // nothing is due yet. Due entries have to be posted by processPendingInput first, or the step
    // would be zero or negative. It posts nothing itself.
    bool waitForInput(double seconds) override
    {
        // False means that no input can come any more, which lets a wait without a limit end
        // instead of going on for ever.
        if (m_script.empty())
            return false;
        ++waits;
        m_clock.advance(std::min(seconds, m_script.front().at - m_clock.monotonic()));
        return true;
    }

    int waits {};

private:
    struct Entry {
        double at;
        Ref<Event> event;
    };
    VirtualClock& m_clock;
    std::deque<Entry> m_script;
};

} // namespace

// Each row queues the same five events and takes at most one with its mask. The mask 0x44 has bits
// 2 and 6 set, for left mouse up and left mouse dragged, so the key down and the move ahead of the
// mouse up are passed over and keep their places.
TEST_F(EventQueueTest, NextEventTakesTheFirstMatchAndLeavesTheRestInOrder)
{
    struct Row {
        const char* name;
        EventMask mask;
        std::optional<EventType> taken;
        std::vector<EventType> left;
    };
    const std::vector<EventType> all
        = { EventType::KeyDown, EventType::MouseMoved, EventType::LeftMouseUp, EventType::KeyUp, EventType::Periodic };
    const Row rows[] = {
        { "any takes the first", AnyEventMask, EventType::KeyDown,
            { EventType::MouseMoved, EventType::LeftMouseUp, EventType::KeyUp, EventType::Periodic } },
        { "up or dragged (0x44) skips keys and moves", 0x44, EventType::LeftMouseUp,
            { EventType::KeyDown, EventType::MouseMoved, EventType::KeyUp, EventType::Periodic } },
        { "key up only", eventMask(EventType::KeyUp), EventType::KeyUp,
            { EventType::KeyDown, EventType::MouseMoved, EventType::LeftMouseUp, EventType::Periodic } },
        { "last one", eventMask(EventType::Periodic, EventType::FlagsChanged), EventType::Periodic,
            { EventType::KeyDown, EventType::MouseMoved, EventType::LeftMouseUp, EventType::KeyUp } },
        { "none matches", eventMask(EventType::RightMouseDown, EventType::ScrollWheel), std::nullopt, all },
        { "empty mask", 0, std::nullopt, all },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        queue().postEvent(key(EventType::KeyDown, "a"));
        queue().postEvent(mouse(EventType::MouseMoved));
        queue().postEvent(mouse(EventType::LeftMouseUp));
        queue().postEvent(key(EventType::KeyUp, "a"));
        queue().postEvent(Event::otherEvent(EventType::Periodic, {}, 0, 0, 0, 0, 0, 0));
        // Clears the current event so that rows which take nothing compare null with null, not
        // with an event left from an earlier row.
        queue().setCurrentEvent(nullptr);

        // DistantPast keeps the call from waiting, so rows without a match return at once.
        Ref<Event> event = queue().nextEvent(row.mask, DistantPast, EventTrackingRunLoopMode, Dequeue::Yes);
        EXPECT_EQ(event ? std::optional(event->type()) : std::nullopt, row.taken);
        EXPECT_EQ(queuedTypes(), row.left);
        EXPECT_EQ(queue().currentEvent(), event) << "a dequeued event becomes current";
        queue().reset();
    }
}

// The same event is returned twice: the peek leaves it in the queue and does not touch the current
// event, and only the dequeue that follows makes it current.
TEST_F(EventQueueTest, PeekingLeavesTheEventQueuedAndTheCurrentEventAlone)
{
    auto current = key(EventType::KeyDown, "x");
    queue().setCurrentEvent(current);
    auto up = mouse(EventType::LeftMouseUp);
    queue().postEvent(up);
    EXPECT_EQ(queue().nextEvent(AnyEventMask, DistantPast, DefaultRunLoopMode, Dequeue::No), up);
    EXPECT_EQ(queue().events().size(), 1u);
    EXPECT_EQ(queue().currentEvent(), current);
    EXPECT_EQ(queue().nextEvent(AnyEventMask, DistantPast, DefaultRunLoopMode, Dequeue::Yes), up);
    EXPECT_EQ(queue().currentEvent(), up);
}

// Each post at the start goes before the earlier ones, so two single posts come out in reverse:
// the mouse up goes in front of the key down, then the move in front of both. Posting null adds
// nothing.
TEST_F(EventQueueTest, PostAtStartGoesAheadOfEverythingQueued)
{
    queue().postEvent(key(EventType::KeyDown, "a"));
    queue().postEvent(mouse(EventType::LeftMouseUp), QueuePosition::AtStart);
    queue().postEvent(mouse(EventType::MouseMoved), QueuePosition::AtStart);
    queue().postEvent(nullptr);
    EXPECT_EQ(queuedTypes(), (std::vector { EventType::MouseMoved, EventType::LeftMouseUp, EventType::KeyDown }));
    queue().reset();
}

TEST_F(EventQueueTest, SeveralPutBackAtTheStartComeOutInTheirOwnOrder)
{
    queue().postEvent(key(EventType::KeyDown, "a"));
    // The batch goes in as a block, unlike repeated single posts at the start, which would turn
    // its order round. The null in the middle is skipped, and the empty batch below changes
    // nothing.
    queue().postEventsAtStart({ mouse(EventType::LeftMouseDown), nullptr, mouse(EventType::LeftMouseDragged),
        mouse(EventType::LeftMouseUp) });
    queue().postEventsAtStart({});
    EXPECT_EQ(queuedTypes(),
        (std::vector {
            EventType::LeftMouseDown, EventType::LeftMouseDragged, EventType::LeftMouseUp, EventType::KeyDown }));
    queue().reset();
}

TEST_F(EventQueueTest, WaitingUntilADateAnswersNullAtTheDate)
{
    EXPECT_EQ(queue().nextEvent(AnyEventMask, now() + 2.0, EventTrackingRunLoopMode, Dequeue::Yes), nullptr);
    EXPECT_NEAR(now(), start() + 2.0, 1e-6);

    EXPECT_EQ(queue().nextEvent(AnyEventMask, DistantPast, EventTrackingRunLoopMode, Dequeue::Yes), nullptr);
    EXPECT_EQ(queue().nextEvent(AnyEventMask, now() - 5.0, EventTrackingRunLoopMode, Dequeue::Yes), nullptr);
    EXPECT_NEAR(now(), start() + 2.0, 1e-6) << "dates in the past do not wait";

    // No timer and no input source is left to wake the loop here, so the wait returns without
    // moving the clock.
    EXPECT_EQ(queue().nextEvent(AnyEventMask, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes), nullptr)
        << "nothing can ever arrive: null instead of a hang";
    EXPECT_NEAR(now(), start() + 2.0, 1e-6);
}

// A timer posts the awaited mouse up 0.5 seconds into a tracking wait of 2 seconds. If the timer's
// modes cover the tracking mode, directly or through the common modes, the wait ends at 0.5;
// otherwise it runs to the full 2.0 and the queue stays empty.
TEST_F(EventQueueTest, TimersOfTheWaitingModeFireWhileWaiting)
{
    struct Row {
        const char* name;
        RunLoopModes timerModes;
        bool fires;
    };
    const Row rows[] = {
        { "tracking timer in a tracking wait", { EventTrackingRunLoopMode }, true },
        { "common timer in a tracking wait", { CommonRunLoopModes }, true },
        { "default timer waits out a tracking wait", { DefaultRunLoopMode }, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one clock that keeps moving, so each measures from its own beginning.
        const double begin = now();
        auto up = mouse(EventType::LeftMouseUp);
        // The key down is posted first and does not match 0x44, so the wait has to look past it to
        // find the mouse up.
        auto timer = Timer::create(0.5, Repeats::No, [&](Timer&) {
            queue().postEvent(key(EventType::KeyDown, "k"));
            queue().postEvent(up);
        });
        loop().addTimer(timer, row.timerModes);

        Ref<Event> event = queue().nextEvent(0x44, begin + 2.0, EventTrackingRunLoopMode, Dequeue::Yes);
        EXPECT_EQ(event, row.fires ? up : nullptr);
        EXPECT_NEAR(now(), begin + (row.fires ? 0.5 : 2.0), 1e-6);
        EXPECT_EQ(queue().events().size(), row.fires ? 1u : 0u) << "the key down stays queued";
        // In the last row the timer has not fired yet. Left in the loop, it could go off in a
        // later wait and post through a reference to an event that is out of scope.
        timer->invalidate();
        queue().reset();
    }
}

// A limit in the past rules out waiting but not work: the selector queued for the tracking mode is
// performed once before null comes back, and the clock stays where it was.
TEST_F(EventQueueTest, DistantPastStillRunsOneTurnOfTheMode)
{
    auto recorder = test::Recorder::create();
    loop().performSelector(recorder, sel("note:"), nullptr, 0, { EventTrackingRunLoopMode });
    EXPECT_EQ(queue().nextEvent(AnyEventMask, DistantPast, EventTrackingRunLoopMode, Dequeue::Yes), nullptr);
    EXPECT_EQ(recorder->notes.size(), 1u);
    EXPECT_DOUBLE_EQ(now(), start());
}

// The outer loop takes the mouse down, then the inner one takes both drags and the mouse up by
// mask 0x44, skipping the move and the key down between them. After the break the outer loop goes
// on with the move, the key down and the key up in their posted order, and ends on null because
// its limit is DistantPast.
TEST_F(EventQueueTest, InnerLoopLeavesOtherEventsForTheLoopAroundIt)
{
    for (auto type : { EventType::LeftMouseDown, EventType::LeftMouseDragged, EventType::MouseMoved })
        queue().postEvent(mouse(type));
    queue().postEvent(key(EventType::KeyDown, "a"));
    queue().postEvent(mouse(EventType::LeftMouseDragged));
    queue().postEvent(mouse(EventType::LeftMouseUp));
    queue().postEvent(key(EventType::KeyUp, "a"));

    std::vector<EventType> outer, inner;
    while (Ref<Event> event = queue().nextEvent(AnyEventMask, DistantPast, DefaultRunLoopMode, Dequeue::Yes)) {
        outer.push_back(event->type());
        if (event->type() != EventType::LeftMouseDown)
            continue;
        // A mouse-tracking loop inside the handler of the mouse down.
        while (Ref<Event> tracked = queue().nextEvent(0x44, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes)) {
            inner.push_back(tracked->type());
            if (tracked->type() == EventType::LeftMouseUp)
                break;
        }
    }
    EXPECT_EQ(
        inner, (std::vector { EventType::LeftMouseDragged, EventType::LeftMouseDragged, EventType::LeftMouseUp }));
    EXPECT_EQ(
        outer, (std::vector { EventType::LeftMouseDown, EventType::MouseMoved, EventType::KeyDown, EventType::KeyUp }));
}

TEST_F(EventQueueTest, DiscardEvents)
{
    auto moved = [](double t) { return mouse(EventType::MouseMoved, t); };
    auto keyAt = [](double t) { return key(EventType::KeyDown, "k", t); };
    const EventMask movedMask = eventMask(EventType::MouseMoved);

    // Before a queued event: by position, whatever the time stamps say.
    auto marker = moved(1.0);
    for (auto& event : { moved(5.0), keyAt(5.0), moved(0.5), marker, moved(0.0) })
        queue().postEvent(event);
    // The moves stamped 5.0 and 0.5 stand before the marker and go. The key down stays because the
    // mask leaves it out, and the move stamped 0.0 stays because it stands behind the marker,
    // although its time is earlier.
    queue().discardEvents(movedMask, marker.get());
    EXPECT_EQ(queuedTypes(), (std::vector { EventType::KeyDown, EventType::MouseMoved, EventType::MouseMoved }));
    EXPECT_EQ(queue().events()[1], marker);
    queue().reset();

    // Before an event no longer queued: by time stamp, strictly earlier.
    for (auto& event : { moved(1.0), keyAt(1.0), moved(2.0), moved(3.0), moved(2.5) })
        queue().postEvent(event);
    // A separate event with the same stamp as a queued one. The moves at 1.0 and 2.0 go; the one
    // at 3.0 is later and the one at 2.5 is equal, so both stay, as does the key down, which is
    // early enough but outside the mask.
    auto taken = moved(2.5);
    queue().discardEvents(movedMask, taken.get());
    ASSERT_EQ(queue().events().size(), 3u);
    EXPECT_EQ(queue().events()[0]->type(), EventType::KeyDown);
    EXPECT_EQ(queue().events()[1]->timestamp(), 3.0);
    EXPECT_EQ(queue().events()[2]->timestamp(), 2.5);

    // Without an event: every match.
    queue().discardEvents(movedMask, nullptr);
    EXPECT_EQ(queuedTypes(), (std::vector { EventType::KeyDown }));
    queue().reset();
}

// With a delay of 0.1 and a period of 0.25, the first event is due at 0.1 and the second at 0.35.
// Waiting with no limit is fine here because the stream itself keeps the loop supplied.
TEST_F(EventQueueTest, PeriodicEventsComeAfterTheDelayThenEveryPeriodOneAtATime)
{
    Event::setCurrentMouseLocation({ 40, 50 });
    queue().startPeriodicEvents(0.1, 0.25);
    const EventMask periodic = eventMask(EventType::Periodic);

    Ref<Event> first = queue().nextEvent(periodic, DistantFuture, DefaultRunLoopMode, Dequeue::Yes);
    ASSERT_TRUE(first);
    EXPECT_NEAR(now(), start() + 0.1, 1e-6);
    EXPECT_NEAR(first->timestamp(), 0.1, 1e-6) << "monotonic seconds";
    EXPECT_EQ(first->locationInWindow(), (Point { 40, 50 }));

    Ref<Event> second = queue().nextEvent(periodic, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
    ASSERT_TRUE(second) << "they come in tracking loops too";
    EXPECT_NEAR(now(), start() + 0.35, 1e-6);

    // Several periods pass in this second with nobody taking events, yet only one event is queued,
    // so a slow handler does not face a backlog.
    runFor(1.0, EventTrackingRunLoopMode);
    EXPECT_EQ(queue().events().size(), 1u) << "a periodic event not yet taken is not repeated";

    {
        // Starting a second stream while one runs is reported as an assertion failure, which the
        // recorder catches so the test can count it.
        test::ScopedAssertionRecorder recorder;
        queue().startPeriodicEvents(0, 1.0);
        EXPECT_EQ(recorder.failures().size(), 1u) << "one stream at a time";
    }
    queue().postEvent(key(EventType::KeyDown, "a"));
    queue().stopPeriodicEvents();
    EXPECT_FALSE(queue().isGeneratingPeriodicEvents());
    EXPECT_EQ(queuedTypes(), (std::vector { EventType::KeyDown })) << "queued periodic events go with the stream";
    // The stream's timer must leave the loop as well, or it would go on firing after the stop.
    EXPECT_EQ(loop().timerCount(), 0u);
    queue().reset();
}

// Both events scripted for 0.3 are posted together, but the first call takes only the mouse down.
// The second call passes over the queued move, since 0x44 does not match it, and waits on until
// the mouse up arrives at 1.0.
TEST_F(EventQueueTest, InputSourceEventsEndTheWait)
{
    auto input = std::make_shared<ScriptedInput>(clock.clock());
    input->script(0.3, mouse(EventType::LeftMouseDown));
    input->script(0.3, mouse(EventType::MouseMoved));
    input->script(1.0, mouse(EventType::LeftMouseUp));
    loop().setInputSource(input);

    EXPECT_EQ(queue().nextEvent(AnyEventMask, DistantFuture, DefaultRunLoopMode, Dequeue::Yes)->type(),
        EventType::LeftMouseDown);
    EXPECT_NEAR(now(), start() + 0.3, 1e-6);
    EXPECT_EQ(
        queue().nextEvent(0x44, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes)->type(), EventType::LeftMouseUp);
    EXPECT_NEAR(now(), start() + 1.0, 1e-6);
    EXPECT_EQ(queuedTypes(), (std::vector { EventType::MouseMoved }));

    queue().reset();
    EXPECT_EQ(queue().nextEvent(AnyEventMask, DistantFuture, DefaultRunLoopMode, Dequeue::Yes), nullptr)
        << "a source with nothing more to give ends an unlimited wait";
}
