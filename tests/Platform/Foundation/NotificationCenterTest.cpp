/*
 * Checks how a notification centre matches posts to observers, in what order it calls them, and
 * how observations end. Observers are either callbacks, most of which append a label to the
 * fixture's calls, or targets reached through a selector, which keep their own list. Registering
 * yields a token that owns the observation, so a local token removes it when the test body
 * returns. A test that releases a token has to end the observation by another route. Delivery is
 * synchronous, which lets tests compare the recorded lists right after a post.
 */
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class Thing : public plat::Object {
    PLAT_OBJECT(Thing, plat::Object)
public:
    static plat::Ref<Thing> create() { return plat::makeObject<Thing>(); }

protected:
    Thing() = default;
};
PLAT_DEFINE_CLASS(Thing)

// A target observer: its action records the notifications it receives.
class Listener : public plat::Object {
    PLAT_OBJECT(Listener, plat::Object)
public:
    static plat::Ref<Listener> create()
    {
        // Registers the action before the first instance exists, and only once however often
        // create runs. A selector-based observation reaches noticed through this entry; without it
        // a post would raise, as it does for Thing.
        staticClass().initializeOnce([] { staticClass().addAction(plat::sel("noticed:"), &Listener::noticed); });
        return plat::makeObject<Listener>();
    }
    void noticed(const plat::Ref<plat::Object>& argument)
    {
        // The cast gives null when the argument is some other object, and that is recorded as
        // marker text so the list comparison fails readably instead of dereferencing null.
        auto notification = plat::objectCast<plat::Notification>(argument);
        received.push_back(notification ? notification->name() : "<not a notification>");
    }
    std::vector<std::string> received;

protected:
    Listener() = default;
};
PLAT_DEFINE_CLASS(Listener)

// Each test has its own centre and must leave no observation behind in it.
class NotificationCenterTest : public ::testing::Test {
protected:
    // Runs after the test body's locals are destroyed but before the fixture's members are, so
    // tokens held in locals have already removed their observations when the count is read.
    void TearDown() override { EXPECT_EQ(center->observerCount(), 0u) << "observations left behind"; }

    plat::Ref<plat::NotificationCenter> center = plat::NotificationCenter::create();
    std::vector<std::string> calls;

    plat::NotificationCenter::Callback record(std::string label)
    {
        return [this, label](const plat::Notification&) { calls.push_back(label); };
    }
};

} // namespace

using plat::NotificationCenter;

TEST_F(NotificationCenterTest, FiltersByNameAndObjectIdentity)
{
    auto first = Thing::create(), second = Thing::create();
    enum Which { None, First, Second };
    struct Row {
        const char* name;
        const char* observedName;
        Which observedObject;
        const char* postedName;
        Which postedObject;
        bool delivered;
    };
    // An empty observedName stands for any name and None for any object, while in the posted
    // column None means the post carries no object. A filter on an object rejects such a post:
    // observing First and posting None expects no call.
    static constexpr Row rows[] = {
        { "name matches, any object", "A", None, "A", First, true },
        { "name matches, posted without object", "A", None, "A", None, true },
        { "other name", "A", None, "B", First, false },
        { "name is not a prefix match", "A", None, "AB", None, false },
        { "any name, object matches", "", First, "B", First, true },
        { "any name, other object", "", First, "B", Second, false },
        { "object filter, posted without object", "", First, "A", None, false },
        { "both match", "A", First, "A", First, true },
        { "name matches, object does not", "A", First, "A", Second, false },
        { "object matches, name does not", "A", First, "B", First, false },
        { "any name, any object", "", None, "anything", Second, true },
    };
    auto pick = [&](Which which) -> plat::Ref<plat::Object> {
        return which == First ? first : which == Second ? plat::Ref<plat::Object>(second) : nullptr;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        int count = 0;
        // The token lives for one row, so its observation is gone before the next row registers.
        // Declaring count first keeps it alive for as long as the callback that refers to it.
        auto token = center->addObserver(
            row.observedName, pick(row.observedObject), [&](const plat::Notification&) { ++count; });
        center->post(row.postedName, pick(row.postedObject));
        EXPECT_EQ(count, row.delivered ? 1 : 0);
    }
}

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderWithNameObjectAndUserInfo)
{
    auto sender = Thing::create();
    auto listener = Listener::create();
    auto a = center->addObserver("Changed", nullptr, record("a"));
    auto b = center->addObserver(listener, plat::sel("noticed:"), "Changed", nullptr);
    auto c = center->addObserver("", sender, [&](const plat::Notification& n) {
        EXPECT_EQ(n.name(), "Changed");
        EXPECT_EQ(n.object(), sender);
        EXPECT_EQ(n.userInfo().at("key").stringValue(), "value");
        calls.push_back("c");
    });
    auto d = center->addObserver("Changed", nullptr, record("d"));
    center->post("Changed", sender, { { "key", "value" } });
    EXPECT_EQ(calls, (std::vector<std::string> { "a", "c", "d" }));
    EXPECT_EQ(listener->received, std::vector<std::string> { "Changed" }) << "the action takes the notification";
}

TEST_F(NotificationCenterTest, RemovalDuringDeliverySkipsObserversNotYetCalled)
{
    // Optional, so that the first callback can destroy the token itself; declared ahead of first
    // because that lambda captures it by reference.
    std::optional<plat::ObserverToken> second;
    plat::ObserverToken self;
    auto first = center->addObserver("A", nullptr, [&](const plat::Notification&) {
        calls.push_back("first");
        second.reset(); // removes the next observer before its turn
    });
    second = center->addObserver("A", nullptr, record("second"));
    self = center->addObserver("A", nullptr, [&](const plat::Notification&) {
        calls.push_back("self");
        // The push that follows still uses this callback's captures, so the callback object must
        // stay alive until it returns even though its observation is already removed.
        self.reset(); // its own callback keeps running to the end
        calls.push_back("self after reset");
    });
    auto last = center->addObserver("A", nullptr, record("last"));
    center->post("A");
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "self", "self after reset", "last" }));

    calls.clear();
    center->post("A");
    EXPECT_EQ(calls, (std::vector<std::string> { "first", "last" }));
}

TEST_F(NotificationCenterTest, EmptyCallbackRegistersNothing)
{
    auto token = center->addObserver("A", nullptr, {});
    EXPECT_FALSE(token.isActive());
    center->post("A");
}

TEST_F(NotificationCenterTest, ObserversAddedDuringDeliveryWaitForTheNextPost)
{
    // Keeps the new tokens alive past the callback; dropped at once, they would remove their
    // observations before the second post. That post adds another observer, yet records "added"
    // once, because only the one from the first post was registered before it began.
    std::vector<plat::ObserverToken> added;
    auto adder = center->addObserver("A", nullptr, [&](const plat::Notification&) {
        calls.push_back("adder");
        added.push_back(center->addObserver("A", nullptr, record("added")));
    });
    center->post("A");
    EXPECT_EQ(calls, std::vector<std::string> { "adder" });
    calls.clear();
    center->post("A");
    EXPECT_EQ(calls, (std::vector<std::string> { "adder", "added" }));
}

TEST_F(NotificationCenterTest, NestedPostsDeliverInsideTheOuterOne)
{
    int depth = 0;
    auto outer = center->addObserver("Outer", nullptr, [&](const plat::Notification&) {
        calls.push_back("outer begins");
        center->post("Inner");
        calls.push_back("outer ends");
    });
    auto inner = center->addObserver("Inner", nullptr, record("inner"));
    // The same name posted again from inside its own delivery.
    auto recursive = center->addObserver("Again", nullptr, [&](const plat::Notification&) {
        // Depths 0, 1 and 2 are recorded on the way in, and the first two post again. The observer
        // after this one then runs first in the innermost delivery and once more as each outer one
        // resumes, which puts three "later" entries at the end.
        calls.push_back("again " + std::to_string(depth));
        if (depth++ < 2)
            center->post("Again");
    });
    auto later = center->addObserver("Again", nullptr, record("later"));
    center->post("Outer");
    EXPECT_EQ(calls, (std::vector<std::string> { "outer begins", "inner", "outer ends" }));
    calls.clear();
    center->post("Again");
    EXPECT_EQ(calls, (std::vector<std::string> { "again 0", "again 1", "again 2", "later", "later", "later" }));
}

TEST_F(NotificationCenterTest, TokensRemoveOnDestructionAndMoveOwnership)
{
    {
        auto scoped = center->addObserver("A", nullptr, record("scoped"));
        EXPECT_TRUE(scoped.isActive());
    }
    center->post("A");
    EXPECT_TRUE(calls.empty()) << "a destroyed token removes its observation";

    auto moved = center->addObserver("A", nullptr, record("moved"));
    plat::ObserverToken holder = std::move(moved);
    EXPECT_FALSE(moved.isActive());
    EXPECT_TRUE(holder.isActive());
    moved.reset(); // a moved-from token owns nothing
    center->post("A");
    EXPECT_EQ(calls, std::vector<std::string> { "moved" });

    calls.clear();
    holder = center->addObserver("A", nullptr, record("replacement"));
    center->post("A");
    EXPECT_EQ(calls, std::vector<std::string> { "replacement" }) << "assigning removes the old observation";

    calls.clear();
    // Gives up ownership without removing: the observation stays and no token can end it, so the
    // test replaces the centre below to satisfy the teardown check.
    holder.release();
    EXPECT_FALSE(holder.isActive());
    center->post("A");
    EXPECT_EQ(calls, std::vector<std::string> { "replacement" }) << "a released observation stays";
    EXPECT_EQ(center->observerCount(), 1u);

    // Released observations last as long as the centre; end this one with the centre.
    center = NotificationCenter::create();
}

TEST_F(NotificationCenterTest, TokenOutlivingItsCentreIsHarmless)
{
    // A separate centre, because the fixture's own is still needed at teardown. The token must
    // notice that its centre is gone, and resetting it then has nothing to remove.
    auto other = NotificationCenter::create();
    auto token = other->addObserver("A", nullptr, record("x"));
    other.reset();
    EXPECT_FALSE(token.isActive());
    token.reset();
}

TEST_F(NotificationCenterTest, TargetsAreHeldWeaklyAndRemovedByTargetNameAndObject)
{
    auto listener = Listener::create();
    auto sender = Thing::create(), other = Thing::create();
    auto onA = center->addObserver(listener, plat::sel("noticed:"), "A", nullptr);
    auto onBFromSender = center->addObserver(listener, plat::sel("noticed:"), "B", sender);
    auto onBFromOther = center->addObserver(listener, plat::sel("noticed:"), "B", other);
    // Releasing the tokens leaves removeObserver as the only way these observations can end while
    // the listener lives, so the steps below test it alone.
    onA.release();
    onBFromSender.release();
    onBFromOther.release();

    // Name and object both narrow the removal. The post from sender then finds no match, and the
    // one from other reaches the remaining B observation, so one B is recorded.
    center->removeObserver(*listener, "B", sender);
    center->post("B", sender);
    center->post("B", other);
    EXPECT_EQ(listener->received, std::vector<std::string> { "B" }) << "only the sender's observation went";

    center->removeObserver(*listener, "B");
    center->post("B", other);
    center->post("A");
    EXPECT_EQ(listener->received, (std::vector<std::string> { "B", "A" }));

    auto another = Listener::create();
    auto kept = center->addObserver(another, plat::sel("noticed:"), "A", nullptr);
    center->removeObserver(*listener);
    center->post("A");
    EXPECT_EQ(listener->received.size(), 2u) << "removing every observation of one target";
    EXPECT_EQ(another->received, std::vector<std::string> { "A" }) << "another target's stays";

    // A dead target is skipped and its observation dropped.
    kept.release();
    another.reset();
    center->post("A");
    EXPECT_EQ(center->observerCount(), 0u);
}

TEST_F(NotificationCenterTest, ObjectFilterDoesNotKeepTheObjectAlive)
{
    auto sender = Thing::create();
    plat::Weak<Thing> weak = sender;
    auto token = center->addObserver("A", sender, record("sender"));
    sender.reset();
    // Expiry right after the local reference is reset proves that neither the centre nor the token
    // holds a strong one.
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(token.isActive()) << "an observation of a dead object can never match again";
    center->post("A", Thing::create()); // possibly at the same address: never matches
    EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCenterTest, TargetThatDoesNotAnswerTheSelectorRaises)
{
    auto thing = Thing::create();
    // Registration does not check the selector; the error appears only at the post, while thing is
    // still alive and so is not skipped as a dead target.
    auto token = center->addObserver(thing, plat::sel("noticed:"), "A", nullptr);
    EXPECT_THROW(center->post("A"), plat::Exception);
}

TEST_F(NotificationCenterTest, ObserverMayDropTheLastReferenceToItsCentre)
{
    plat::Ref<NotificationCenter> local = NotificationCenter::create();
    auto token = local->addObserver("A", nullptr, [&](const plat::Notification&) { local.reset(); });
    auto second = local->addObserver("A", nullptr, record("second"));
    // The callback clears the local reference during this call, so what the delivery iterates over
    // must stay alive until second has run. Both tokens then outlive the centre.
    local->post("A");
    EXPECT_EQ(calls, std::vector<std::string> { "second" }) << "delivery finishes although the centre is gone";
}

TEST(NotificationCenter, DefaultCenterIsOneObject)
{
    EXPECT_EQ(NotificationCenter::defaultCenter(), NotificationCenter::defaultCenter());
}
