/*
 * Drives a run loop turn by turn and checks what it calls, in what order, in which mode and at
 * what time. Tests schedule performs, observers or timers, then call runMode with a deadline:
 * DistantPast takes a turn without waiting, while DistantFuture lets the turn wait for the next
 * due item. Waits move a virtual clock, so a test that spans ten seconds can compare now() with
 * start() exactly. Recorder objects act as targets and keep the text, mode and argument of each
 * message, which the tests compare after the turn. Callbacks capture test locals by reference, so
 * a repeating timer or observer has to be invalidated before those locals go away.
 */
#include "RunLoopFixture.h"

#include "Platform/Foundation/Timer.h"

#include <gmock/gmock.h>

using namespace plat;
using test::Label;
using test::Recorder;
using ::testing::ElementsAre;

namespace {

// The message most tests send. Recorder writes it as "r:a", its own name and the label's text,
// while another selector is added at the end, as in "r:a other:".
const Selector note = sel("note:");

// Three empty subclasses share one fixture. gtest takes the suite name from the class given to
// TEST_F, so performs, timers and turns can be filtered separately.
class RunLoopPerforms : public test::RunLoopTest { };
class RunLoopTimers : public test::RunLoopTest { };
class RunLoopTurns : public test::RunLoopTest { };

} // namespace

// MARK: - Delayed performs

TEST_F(RunLoopPerforms, DefaultModePerformWaitsOutATrackingLoop)
{
    auto recorder = Recorder::create();
    // No modes are given, so the perform belongs to the default mode. A delay of 0 still queues
    // it, and nothing is called before a turn runs.
    loop().performSelector(recorder, note, Label::create("a"), 0);

    // The deadline has already passed and nothing is due in the tracking mode, so the turn reports
    // TimedOut and leaves the perform pending.
    EXPECT_EQ(loop().runMode(EventTrackingRunLoopMode, DistantPast), RunResult::TimedOut);
    runFor(1.0, EventTrackingRunLoopMode);
    EXPECT_TRUE(recorder->notes.empty());
    EXPECT_DOUBLE_EQ(now(), start() + 1.0) << "the tracking loop waited its second on the virtual clock";

    EXPECT_EQ(loop().runMode(DefaultRunLoopMode, DistantPast), RunResult::Handled);
    EXPECT_THAT(recorder->notes, ElementsAre("r:a"));
    EXPECT_THAT(recorder->modes, ElementsAre(DefaultRunLoopMode));
}

TEST_F(RunLoopPerforms, ModesDecideWhereAPerformRuns)
{
    // A perform is scheduled for a set of modes, but a turn runs in a single one. The common set
    // stands for default, modal panel and tracking here, and a mode outside it, such as
    // "HostMode", has to be named by the perform itself.
    struct Row {
        const char* name;
        RunLoopModes scheduled;
        std::string_view running;
        bool runs;
    };
    const Row rows[] = {
        { "common set in default", { CommonRunLoopModes }, DefaultRunLoopMode, true },
        { "common set in modal panel", { CommonRunLoopModes }, ModalPanelRunLoopMode, true },
        { "common set in tracking", { CommonRunLoopModes }, EventTrackingRunLoopMode, true },
        { "common set not in a host mode", { CommonRunLoopModes }, "HostMode", false },
        { "default and modal, not tracking", { DefaultRunLoopMode, ModalPanelRunLoopMode }, EventTrackingRunLoopMode,
            false },
        { "host mode runs its own", { "HostMode" }, "HostMode", true },
        { "tracking only, not default", { EventTrackingRunLoopMode }, DefaultRunLoopMode, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto recorder = Recorder::create();
        loop().performSelector(recorder, note, nullptr, 0, row.scheduled);
        loop().runMode(row.running, DistantPast);
        EXPECT_EQ(recorder->notes.size(), row.runs ? 1u : 0u);
        // The rows share one loop. Without this, the perform left by the "default and modal, not
        // tracking" row would still be pending when the last row runs the default mode.
        loop().cancelPreviousPerformRequests(recorder.get());
    }
}

TEST_F(RunLoopPerforms, CancelMatchesTargetSelectorAndEqualArgument)
{
    auto recorder = Recorder::create("r");
    auto other = Recorder::create("o");
    // Six performs differ from one another in target, selector, argument or delay, so each
    // survivor shows which part of the match kept it.
    loop().performSelector(recorder, note, Label::create("a"), 0);
    loop().performSelector(recorder, note, Label::create("b"), 0);
    loop().performSelector(recorder, sel("other:"), Label::create("a"), 0);
    loop().performSelector(recorder, note, nullptr, 0);
    loop().performSelector(other, note, Label::create("a"), 0);
    loop().performSelector(recorder, note, Label::create("a"), 0.5);

    // A different label object with the same text counts as the same argument.
    auto sameText = Label::create("a");
    // Removes both "a" performs of this target and selector, the one due now and the one due at
    // 0.5. The delay plays no part in the match.
    loop().cancelPreviousPerformRequests(recorder.get(), note, sameText.get());
    // A null argument matches performs scheduled with null and is no wildcard: "r:b" survives this
    // call.
    loop().cancelPreviousPerformRequests(recorder.get(), note, nullptr);
    // Runs past 0.5, so the delayed "a" would appear in the notes if the cancel had missed it.
    runFor(1.0);

    EXPECT_THAT(recorder->notes, ElementsAre("r:b", "r:a other:"));
    EXPECT_THAT(other->notes, ElementsAre("o:a"));
}

TEST_F(RunLoopPerforms, CancelAllOfATargetLeavesOtherTargets)
{
    auto recorder = Recorder::create("r");
    auto other = Recorder::create("o");
    loop().performSelector(recorder, note, Label::create("a"), 0);
    // Differs from the first perform in selector, delay and modes, to show that cancelling by
    // target alone ignores all three.
    loop().performSelector(recorder, sel("other:"), nullptr, 2.0, { CommonRunLoopModes });
    loop().performSelector(other, note, Label::create("b"), 0);
    loop().cancelPreviousPerformRequests(recorder.get());
    // Three seconds reach beyond the 2.0 delay, so a perform that outlived the cancel would have
    // run by now.
    runFor(3.0);
    EXPECT_TRUE(recorder->notes.empty());
    EXPECT_THAT(other->notes, ElementsAre("o:b"));
}

TEST_F(RunLoopPerforms, TargetAndArgumentAreHeldUntilThePerformRunsOrIsCancelled)
{
    // Weak references watch the objects without keeping them alive, so expired() tells when the
    // loop lets go.
    Weak<Recorder> ran, cancelled;
    Weak<Label> argument;
    {
        auto first = Recorder::create();
        auto second = Recorder::create();
        auto label = Label::create("kept");
        ran = first, cancelled = second, argument = label;
        loop().performSelector(first, note, label, 0);
        loop().performSelector(second, note, nullptr, 0);
    }
    // The local references ended with the block above, so the pending performs are what keeps
    // these three objects alive.
    EXPECT_FALSE(ran.expired());
    EXPECT_FALSE(cancelled.expired());
    EXPECT_FALSE(argument.expired());

    // lock() makes a temporary strong reference that lasts to the end of this statement. The
    // cancel drops the loop's reference, the temporary goes at the semicolon, and the object has
    // expired by the next line.
    loop().cancelPreviousPerformRequests(cancelled.lock().get());
    EXPECT_TRUE(cancelled.expired());
    // Running the perform releases its target and its argument once the call is done.
    loop().runMode(DefaultRunLoopMode, DistantPast);
    EXPECT_TRUE(ran.expired());
    EXPECT_TRUE(argument.expired());
}

TEST_F(RunLoopPerforms, ZeroDelayPerformScheduledDuringATurnRunsInTheNextTurn)
{
    auto recorder = Recorder::create();
    // Runs inside the turn that delivers the note. The null check stops the chain: the first note
    // has no argument and schedules "again", which has one and schedules nothing. Capturing by
    // reference avoids a recorder that holds a strong reference to itself.
    recorder->onNote = [&](const Ref<Object>& argument) {
        if (!argument)
            loop().performSelector(recorder, note, Label::create("again"), 0);
    };
    loop().performSelector(recorder, note, nullptr, 0);

    // A turn does not pick up performs added while it runs, even with no delay. Otherwise a
    // callback that reschedules itself could keep one turn going for ever.
    loop().runMode(DefaultRunLoopMode, DistantPast);
    EXPECT_THAT(recorder->notes, ElementsAre("r:-"));
    loop().runMode(DefaultRunLoopMode, DistantPast);
    EXPECT_THAT(recorder->notes, ElementsAre("r:-", "r:again"));
    // Both turns ran without waiting, so the clock has not moved.
    EXPECT_DOUBLE_EQ(now(), start());
}

TEST_F(RunLoopPerforms, DelayedPerformsRunInOrderOfTheirTimesAfterAWait)
{
    auto recorder = Recorder::create();
    loop().performSelector(recorder, note, Label::create("late"), 0.75);
    loop().performSelector(recorder, note, Label::create("early"), 0.25);
    // A negative delay makes the perform due at once, ahead of the two that were scheduled
    // earlier.
    loop().performSelector(recorder, note, Label::create("now"), -3.0);

    // Something is already due, so the turn handles it and returns without waiting, although the
    // deadline would allow it.
    EXPECT_EQ(loop().runMode(DefaultRunLoopMode, DistantFuture), RunResult::Handled);
    EXPECT_THAT(recorder->notes, ElementsAre("r:now"));
    // The next date comes from "early" at 0.25, not from "late", which was scheduled first.
    EXPECT_DOUBLE_EQ(*loop().nextFireDate(DefaultRunLoopMode), start() + 0.25);
    // Nothing is due yet, so this turn waits and the clock moves exactly to 0.25. The next one
    // goes on to 0.75.
    EXPECT_EQ(loop().runMode(DefaultRunLoopMode, DistantFuture), RunResult::Handled);
    EXPECT_DOUBLE_EQ(now(), start() + 0.25);
    EXPECT_EQ(loop().runMode(DefaultRunLoopMode, DistantFuture), RunResult::Handled);
    EXPECT_DOUBLE_EQ(now(), start() + 0.75);
    EXPECT_THAT(recorder->notes, ElementsAre("r:now", "r:early", "r:late"));
}

TEST_F(RunLoopPerforms, NothingIsScheduledWithoutTargetOrModes)
{
    auto recorder = Recorder::create();
    // A missing target or an empty set of modes leaves nothing to run or nowhere to run it, so the
    // request is dropped without an error.
    loop().performSelector(nullptr, note, nullptr, 0);
    loop().performSelector(recorder, note, nullptr, 0, {});
    loop().performSelectorOrdered(recorder, note, nullptr, 0, {});
    EXPECT_EQ(loop().performCount(), 0u);
}

// MARK: - Ordered performs and observers

TEST_F(RunLoopPerforms, OrderedPerformsRunBeforeWaitingLowestOrderFirst)
{
    auto recorder = Recorder::create();
    std::vector<std::string> seen;
    // Order 3 places the observer between the performs of order 0 and 5. It writes to the
    // recorder's notes too, so both kinds appear in one sequence.
    auto observer = RunLoopObserver::create(Repeats::Yes, 3, [&](RunLoopObserver&) {
        seen.push_back("observer");
        recorder->notes.push_back("r:observer");
    });
    loop().addObserver(observer, { EventTrackingRunLoopMode });
    // Scheduled out of order on purpose. The two performs of order 5 keep the order in which they
    // were scheduled, although one names the tracking mode and the other the common set.
    loop().performSelectorOrdered(recorder, note, Label::create("5 first"), 5, { EventTrackingRunLoopMode });
    loop().performSelectorOrdered(recorder, note, Label::create("0"), 0, { EventTrackingRunLoopMode });
    loop().performSelectorOrdered(recorder, note, Label::create("5 second"), 5, { CommonRunLoopModes });
    loop().performSelectorOrdered(recorder, note, Label::create("-1"), -1, { EventTrackingRunLoopMode });
    // With order -9 this would come first if the mode were ignored. It stays pending through the
    // tracking turns.
    loop().performSelectorOrdered(recorder, note, Label::create("default"), -9, { DefaultRunLoopMode });
    loop().performSelectorOrdered(recorder, note, Label::create("cancelled"), 1, { EventTrackingRunLoopMode });
    // The argument is matched by equal text here as well, since this is a new label object.
    loop().cancelPerformSelector(recorder.get(), note, Label::create("cancelled").get());

    loop().runMode(EventTrackingRunLoopMode, DistantPast);
    EXPECT_THAT(recorder->notes, ElementsAre("r:-1", "r:0", "r:observer", "r:5 first", "r:5 second"));

    loop().runMode(EventTrackingRunLoopMode, DistantPast);
    EXPECT_EQ(seen.size(), 2u) << "the observer repeats; the performs ran once";
    // The callback refers to locals of this test, so it must not run after the test returns.
    observer->invalidate();
    // Clears the default-mode perform that is still pending.
    loop().cancelPerformSelectors(recorder.get());
}

TEST_F(RunLoopPerforms, ObserversRunInEachTurnOfTheirModesUntilRemoved)
{
    int repeating = 0, once = 0;
    auto every = RunLoopObserver::create(Repeats::Yes, 0, [&](RunLoopObserver&) { ++repeating; });
    auto single = RunLoopObserver::create(Repeats::No, 0, [&](RunLoopObserver&) { ++once; });
    loop().addObserver(every, { EventTrackingRunLoopMode });
    loop().addObserver(single, { EventTrackingRunLoopMode });

    // A turn in another mode does not count for either observer.
    loop().runMode(DefaultRunLoopMode, DistantPast);
    EXPECT_EQ(repeating, 0);
    // Three turns call the repeating observer three times. The single one is called in the first
    // turn and is then invalid.
    for (int turn = 0; turn < 3; ++turn)
        loop().runMode(EventTrackingRunLoopMode, DistantPast);
    EXPECT_EQ(repeating, 3);
    EXPECT_EQ(once, 1);
    EXPECT_FALSE(single->isValid());

    loop().removeObserver(every, EventTrackingRunLoopMode);
    // The single observer left the loop when it was invalidated, so removing the other brings the
    // count to zero.
    EXPECT_EQ(loop().observerCount(), 0u);
    loop().runMode(EventTrackingRunLoopMode, DistantPast);
    EXPECT_EQ(repeating, 3);
    EXPECT_TRUE(every->isValid()) << "removing from its modes does not invalidate";
}

// MARK: - Timers

TEST_F(RunLoopTimers, RepeatingTimerFiresOncePerElapsedInterval)
{
    struct Row {
        const char* name;
        double interval;
        double runFor;
        // The number of whole intervals within runFor: 1.1 / 0.25 is 4.4, so 4 fires, and 0.51 *
        // 60 is 30.6, so 30. A fire that falls exactly at the limit counts.
        int fires;
    };
    static constexpr Row rows[] = {
        { "shorter than one interval", 1.0, 0.5, 0 },
        { "exactly one interval", 1.0, 1.0, 1 },
        { "whole intervals, the last at the limit", 1.0, 5.0, 5 },
        { "fraction left over", 0.25, 1.1, 4 },
        { "sixtieth of a second", 1.0 / 60, 0.51, 30 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The clock carries on from row to row, so each row measures from its own beginning.
        const double begin = now();
        int fires = 0;
        // The first fire comes one interval after scheduling, not at once, which is why the 0.5
        // second row expects none.
        auto timer = Timer::scheduled(row.interval, Repeats::Yes, [&](Timer&) { ++fires; });
        runFor(row.runFor);
        EXPECT_EQ(fires, row.fires);
        // Sums of an interval such as 1/60 are not exact in binary, hence the tolerance.
        EXPECT_NEAR(now(), begin + row.runFor, 1e-6);
        // The callback refers to this row's counter, which is gone in the next row.
        timer->invalidate();
    }
}

TEST_F(RunLoopTimers, LateRepeatingTimerFiresOnceAndSkipsWhatItMissed)
{
    int fires = 0;
    auto timer = Timer::scheduled(1.0, Repeats::Yes, [&](Timer&) { ++fires; });
    // Moves the clock without running the loop, so the fire dates 1.0, 2.0 and 3.0 all pass
    // unserved.
    clock->advance(3.5);
    loop().runMode(DefaultRunLoopMode, DistantPast);
    EXPECT_EQ(fires, 1);
    // The next date is the first multiple of the interval after 3.5, so 4.0. Counting a fresh
    // interval from the late fire would give 4.5 and let the timer drift.
    EXPECT_DOUBLE_EQ(timer->fireDate(), start() + 4.0) << "stays on its interval grid";

    loop().runMode(DefaultRunLoopMode, DistantFuture);
    EXPECT_EQ(fires, 2);
    EXPECT_DOUBLE_EQ(now(), start() + 4.0);
    timer->invalidate();
}

TEST_F(RunLoopTimers, OneShotTimerIsValidInItsCallbackAndInvalidAfter)
{
    bool validInside = false;
    // The callback gets the timer itself and can ask for its state. A one-shot timer is
    // invalidated after the callback returns, not before the call.
    auto timer = Timer::scheduled(0.5, Repeats::No, [&](Timer& t) { validInside = t.isValid(); });
    EXPECT_DOUBLE_EQ(timer->fireDate(), start() + 0.5);
    runFor(2.0);
    EXPECT_TRUE(validInside);
    EXPECT_FALSE(timer->isValid());
    // Invalidation also takes the timer out of the loop, so nothing is left to keep a later run
    // waiting.
    EXPECT_EQ(loop().timerCount(), 0u);
}

TEST_F(RunLoopTimers, InvalidationInsideCallbacks)
{
    int selfStopping = 0, victim = 0;
    // Declared before the timer whose callback refers to it, and filled in before the loop runs.
    Ref<Timer> victimTimer;
    auto stopsItself = Timer::scheduled(1.0, Repeats::Yes, [&](Timer& t) {
        if (++selfStopping == 3)
            t.invalidate();
    });
    // Both due in the same turn: the first one's callback cancels the second before it fires.
    auto killer = Timer::scheduled(0.5, Repeats::No, [&](Timer&) { victimTimer->invalidate(); });
    // Has the same due time as the timer above but is scheduled later, so it comes second. The
    // loop has to check again that a timer is valid just before firing it, not once at the start
    // of the turn.
    victimTimer = Timer::scheduled(0.5, Repeats::No, [&](Timer&) { ++victim; });

    // Ten seconds would allow ten fires, so a count of 3 shows that the timer stopped itself.
    runFor(10.0);
    EXPECT_EQ(selfStopping, 3);
    EXPECT_EQ(victim, 0);
    EXPECT_FALSE(stopsItself->isValid());
    EXPECT_FALSE(killer->isValid());
}

TEST_F(RunLoopTimers, TargetTimerSendsItselfAndReleasesItsTargetWhenInvalidated)
{
    Weak<Recorder> target;
    Ref<Timer> timer;
    {
        auto recorder = Recorder::create();
        target = recorder;
        // The target form sends the selector with the timer as its argument. The label travels as
        // the timer's userInfo and is not passed to the target directly.
        timer = Timer::scheduled(0.25, Repeats::Yes, recorder, sel("tick:"), Label::create("info"));
    }
    // Covers the fire dates 0.25 and 0.5, hence the two recorded arguments.
    runFor(0.5);
    ASSERT_FALSE(target.expired()) << "a scheduled timer holds its target";
    auto recorder = target.lock();
    ASSERT_EQ(recorder->arguments.size(), 2u);
    EXPECT_EQ(recorder->arguments[0], timer);
    EXPECT_EQ(objectCast<Label>(timer->userInfo())->text(), "info");
    // Gives up the test's own strong reference. Otherwise the target could not expire below,
    // whatever the timer did.
    recorder = nullptr;

    // The timer object itself lives on in this variable, but invalidating it lets go of both the
    // target and the user info.
    timer->invalidate();
    EXPECT_TRUE(target.expired());
    EXPECT_EQ(timer->userInfo(), nullptr);
}

TEST_F(RunLoopTimers, TimersFireOnlyInTheirModes)
{
    int fires = 0;
    // create only makes the timer. It has no loop and no modes until addTimer gives it both.
    auto timer = Timer::create(0.5, Repeats::No, [&](Timer&) { ++fires; });
    loop().addTimer(timer, { EventTrackingRunLoopMode });
    // The result is empty for a mode in which nothing is scheduled, so it has to be tested before
    // it is dereferenced.
    EXPECT_FALSE(loop().nextFireDate(DefaultRunLoopMode));
    EXPECT_DOUBLE_EQ(*loop().nextFireDate(EventTrackingRunLoopMode), start() + 0.5);

    // The clock passes the fire date while another mode runs. The timer stays pending instead of
    // being dropped.
    runFor(2.0, DefaultRunLoopMode);
    EXPECT_EQ(fires, 0);
    loop().runMode(EventTrackingRunLoopMode, DistantPast);
    EXPECT_EQ(fires, 1) << "overdue, it fires in the first turn of its mode";
}

TEST_F(RunLoopTimers, MovingTheFireDate)
{
    int fires = 0;
    auto timer = Timer::scheduled(10.0, Repeats::No, [&](Timer&) { ++fires; });
    // The timer is already scheduled for 10.0. The loop must work with the new date, or the turn
    // below would wait until 10.0.
    timer->setFireDate(now() + 0.5);
    loop().runMode(DefaultRunLoopMode, DistantFuture);
    EXPECT_EQ(fires, 1);
    EXPECT_DOUBLE_EQ(now(), start() + 0.5);
}

// MARK: - Turns, nesting and stopping

TEST_F(RunLoopTurns, NestedRunsStackAndReturnToTheOuterMode)
{
    auto recorder = Recorder::create();
    std::vector<std::string_view> modesAround;
    recorder->onNote = [&](const Ref<Object>& argument) {
        // The notes sent during the nested run come back through this same callback, and this
        // return keeps them from nesting further.
        if (objectCast<Label>(argument)->text() != "outer")
            return;
        // A tracking loop inside a default-mode callback.
        loop().performSelector(recorder, note, Label::create("tracking"), 0.1, { EventTrackingRunLoopMode });
        // Due at the same moment as the tracking perform, but it has to wait until the default
        // mode runs again.
        loop().performSelector(recorder, note, Label::create("default"), 0.1);
        // Two notes mean "outer" and "tracking", so the inner loop ends as soon as the tracking
        // perform has run. The 1.0 timeout keeps a failure from hanging the test.
        loop().runUntil([&] { return recorder->notes.size() == 2; }, EventTrackingRunLoopMode, 1.0);
        // Read after the inner run has returned, when the mode of the outer turn must be current
        // again.
        modesAround.push_back(loop().currentMode());
    };
    loop().performSelector(recorder, note, Label::create("outer"), 0);

    loop().runMode(DefaultRunLoopMode, DistantPast);
    EXPECT_THAT(recorder->notes, ElementsAre("r:outer", "r:tracking"));
    EXPECT_THAT(recorder->modes, ElementsAre(DefaultRunLoopMode, EventTrackingRunLoopMode));
    EXPECT_THAT(modesAround, ElementsAre(DefaultRunLoopMode));
    // Outside a run the current mode is an empty string.
    EXPECT_EQ(loop().currentMode(), "");

    // The nested wait already moved the clock to 0.1, so the default perform is due and this turn
    // needs no wait.
    loop().runMode(DefaultRunLoopMode, DistantPast);
    EXPECT_THAT(recorder->notes, ElementsAre("r:outer", "r:tracking", "r:default"));
}

TEST_F(RunLoopTurns, RunEndsWhenStoppedOrWhenNothingCanHappen)
{
    int fires = 0;
    auto timer = Timer::scheduled(1.0, Repeats::Yes, [&](Timer&) {
        if (++fires == 3)
            loop().stop();
    });
    // run keeps taking turns, one fire per second, until the third callback calls stop at 3.0.
    loop().run();
    EXPECT_EQ(fires, 3);
    EXPECT_DOUBLE_EQ(now(), start() + 3.0);
    // The callback stops the loop at exactly the third fire, so with the timer still scheduled the
    // next run would not end.
    timer->invalidate();

    loop().stop(); // outside run: no effect on the next one
    loop().run(); // nothing scheduled: returns instead of waiting for ever
    EXPECT_DOUBLE_EQ(now(), start() + 3.0);
    // With nothing scheduled, even an endless deadline gives Finished at once. TimedOut is the
    // answer when a deadline cuts the turn short.
    EXPECT_EQ(loop().runMode(DefaultRunLoopMode, DistantFuture), RunResult::Finished);
}

TEST_F(RunLoopTurns, RunUntilChecksTheConditionAndHonoursTheTimeout)
{
    bool done = false;
    // The pending perform is what holds this unnamed recorder. It is due at 0.3, after the timer
    // that ends the first wait.
    loop().performSelector(Recorder::create(), note, nullptr, 0.3);
    auto timer = Timer::scheduled(0.2, Repeats::No, [&](Timer&) { done = true; });
    EXPECT_TRUE(loop().runUntil([&] { return done; }, DefaultRunLoopMode, 5.0));
    EXPECT_DOUBLE_EQ(now(), start() + 0.2) << "stops at the turn that made it true";

    // The timeout counts from this call, so it ends at 0.2 + 1.0. The perform at 0.3 causes a
    // turn, after which the condition is false again and the wait goes on.
    EXPECT_FALSE(loop().runUntil([] { return false; }, DefaultRunLoopMode, 1.0));
    EXPECT_DOUBLE_EQ(now(), start() + 1.2) << "the pending perform at 0.3 did not end the wait early";
}

TEST_F(RunLoopTurns, RunningTheCommonSetIsAProgrammingError)
{
    // Collects assertion failures while it is in scope, so the test can look at the failure and
    // carry on.
    test::ScopedAssertionRecorder recorder;
    // The common set can be given when scheduling but is not a mode that can run. The call records
    // one assertion failure and returns Finished.
    EXPECT_EQ(loop().runMode(CommonRunLoopModes, DistantPast), RunResult::Finished);
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].file, "Platform/Foundation/RunLoop");
}

TEST_F(RunLoopTurns, ExceptionFromACallbackLeavesTheLoopConsistent)
{
    int fires = 0;
    auto timer = Timer::scheduled(1.0, Repeats::Yes, [&](Timer&) {
        if (++fires == 1)
            throw std::runtime_error("callback failed");
    });
    // The exception passes through runMode to the caller.
    EXPECT_THROW(loop().runMode(DefaultRunLoopMode, DistantFuture), std::runtime_error);
    // The mode has to be restored during unwinding too, or the loop would look as if it were still
    // running.
    EXPECT_EQ(loop().currentMode(), "");
    loop().runMode(DefaultRunLoopMode, DistantFuture);
    EXPECT_EQ(fires, 2) << "the timer keeps its callback and schedule";
    timer->invalidate();
}
