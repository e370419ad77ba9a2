/*
 * Checks when ReleaseQueue lets go of objects passed to releaseLater: at the end of a scope, on an
 * explicit drain, or when a run loop turn ends. The tests watch objects through Weak references,
 * so expired() tells whether the last strong reference is gone. Handing makes one release queue
 * another, and the teardown drains the unscoped level so that nothing carries over into the next
 * test.
 */
#include "Platform/Foundation/ReleaseQueue.h"

#include "RunLoopFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// An object that, when released, may hand another one to the queue.
class Handing : public Object {
    PLAT_OBJECT(Handing, Object)
public:
    static Ref<Handing> create(Ref<Object> handsOver = nullptr) { return makeObject<Handing>(std::move(handsOver)); }
    // Runs during a drain when the queue held the last reference, so releaseLater is re-entered
    // from there. After a plain create() the reference passed on is null.
    ~Handing() override { ReleaseQueue::releaseLater(std::move(m_handsOver)); }

protected:
    explicit Handing(Ref<Object> handsOver)
        : m_handsOver(std::move(handsOver))
    {
    }

private:
    Ref<Object> m_handsOver;
};
PLAT_DEFINE_CLASS(Handing)

// Queues a fresh object and answers a weak reference to it.
Weak<Object> queueOne()
{
    Ref<Object> object = Handing::create();
    Weak<Object> weak = object;
    // After the move the queue holds the only strong reference, so the weak one expires when the
    // queue releases the object.
    ReleaseQueue::releaseLater(std::move(object));
    return weak;
}

class ReleaseQueueTest : public test::RunLoopTest {
protected:
    void TearDown() override
    {
        ReleaseQueue::drainUnscoped();
        EXPECT_EQ(ReleaseQueue::pendingCount(), 0u);
        EXPECT_EQ(ReleaseQueue::depth(), 0u);
        test::RunLoopTest::TearDown();
    }
};

TEST_F(ReleaseQueueTest, AnInnerScopeReleasesOnlyWhatItQueued)
{
    Weak<Object> outer;
    Weak<Object> inner;
    {
        ReleaseQueue::Scope event;
        outer = queueOne();
        {
            ReleaseQueue::Scope nested;
            inner = queueOne();
        }
        EXPECT_TRUE(inner.expired());
        EXPECT_FALSE(outer.expired()) << "the outer event is not over yet";
    }
    EXPECT_TRUE(outer.expired());
}

TEST_F(ReleaseQueueTest, WhatIsQueuedOutsideEveryScopeWaitsForTheNextOutermostScope)
{
    Weak<Object> early = queueOne();
    {
        ReleaseQueue::Scope event;
        {
            ReleaseQueue::Scope nested;
        }
        // Closing the nested scope brings the depth from two back to one, not to zero, so the
        // unscoped object stays queued.
        EXPECT_FALSE(early.expired()) << "a nested scope leaves the unscoped objects alone";
    }
    EXPECT_TRUE(early.expired());

    Weak<Object> again = queueOne();
    ReleaseQueue::drainUnscoped();
    EXPECT_TRUE(again.expired());
}

TEST_F(ReleaseQueueTest, DrainKeepsTheScopeOpen)
{
    ReleaseQueue::Scope scope;
    Weak<Object> first = queueOne();
    scope.drain();
    EXPECT_TRUE(first.expired());
    Weak<Object> second = queueOne();
    // A count of one shows that the first object has left the queue and the second landed in the
    // scope that is still open.
    EXPECT_EQ(ReleaseQueue::pendingCount(), 1u);
    scope.drain();
    EXPECT_TRUE(second.expired());
}

TEST_F(ReleaseQueueTest, WhatAReleaseHandsOverIsReleasedToo)
{
    Weak<Object> last;
    {
        ReleaseQueue::Scope event;
        Ref<Object> handedOver = Handing::create();
        last = handedOver;
        // The queued object is the sole owner of the second one, which enters the queue only while
        // the first is being destroyed.
        ReleaseQueue::releaseLater(Handing::create(std::move(handedOver)));
    }
    EXPECT_TRUE(last.expired()) << "the outermost scope empties the queue down to the unscoped level";
}

TEST_F(ReleaseQueueTest, EachRunLoopTurnIsAScope)
{
    auto recorder = test::Recorder::create();
    Weak<Object> fromPerform;
    recorder->onNote = [&](const Ref<Object>&) { fromPerform = queueOne(); };
    ReleaseQueue::Scope event;
    Weak<Object> fromEvent = queueOne();
    loop().performSelector(recorder, Selector("note:"), nullptr, 0);
    loop().runMode(DefaultRunLoopMode, DistantPast);
    ASSERT_EQ(recorder->notes.size(), 1u);
    EXPECT_TRUE(fromPerform.expired()) << "released when the turn ended";
    EXPECT_FALSE(fromEvent.expired()) << "the turn ran nested inside the event";
}

} // namespace
