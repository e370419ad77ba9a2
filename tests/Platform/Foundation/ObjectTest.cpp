/*
 * Exercises the object runtime: creation by class name, messages sent by selector, forwarding,
 * identity, cloning and assertion failures. The small classes declared here each supply one case,
 * such as a subclass, a class whose constructor takes an argument, an unrelated kind and a
 * forwarder. Tests that create by name or send grow: call registerOnce() first, because the
 * registrations and the grow: action are set up only there.
 */
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Exception.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// A framework-style base class and a host subclass of it, registered by name.
class Shape : public plat::Object {
    PLAT_OBJECT(Shape, plat::Object)
public:
    static plat::Ref<Shape> create() { return plat::makeObject<Shape>(); }
    virtual std::string kind() const { return "shape"; }
    // Ignores its argument and counts calls, so a test can tell from size() that a message
    // arrived, and on which object.
    void grow(const plat::Ref<plat::Object>&) { ++m_size; }
    int size() const { return m_size; }

protected:
    // Protected, so code outside the class has to go through create() and receives a Ref.
    Shape() = default;

private:
    int m_size {};
};
PLAT_DEFINE_CLASS(Shape)

class HostCircle : public Shape {
    PLAT_OBJECT(HostCircle, Shape)
public:
    static plat::Ref<HostCircle> create() { return plat::makeObject<HostCircle>(); }
    std::string kind() const override { return "circle"; }

protected:
    HostCircle() = default;
};
PLAT_DEFINE_CLASS(HostCircle)

// Needs arguments, so the registry can never make it by name.
class Labelled : public Shape {
    PLAT_OBJECT(Labelled, Shape)
public:
    static plat::Ref<Labelled> create(std::string label) { return plat::makeObject<Labelled>(std::move(label)); }

protected:
    explicit Labelled(std::string label)
        : m_label(std::move(label))
    {
    }

private:
    std::string m_label;
};
PLAT_DEFINE_CLASS(Labelled)

class Unrelated : public plat::Object {
    PLAT_OBJECT(Unrelated, plat::Object)
public:
    static plat::Ref<Unrelated> create() { return plat::makeObject<Unrelated>(); }

protected:
    Unrelated() = default;
};
PLAT_DEFINE_CLASS(Unrelated)

class Relay : public plat::Object {
    PLAT_OBJECT(Relay, plat::Object)
public:
    static plat::Ref<Relay> create(plat::Ref<plat::Object> target)
    {
        return plat::makeObject<Relay>(std::move(target));
    }
    // Gives the same target for any selector, so whether the message is understood is decided by
    // the target and not here.
    plat::Ref<plat::Object> forwardingTarget(plat::Selector) const override { return m_target; }

protected:
    explicit Relay(plat::Ref<plat::Object> target)
        : m_target(std::move(target))
    {
    }

private:
    plat::Ref<plat::Object> m_target;
};
PLAT_DEFINE_CLASS(Relay)

struct RegisterTestClasses {
    // Relay is absent because no test makes it by name. The action goes on Shape alone, so
    // HostCircle can answer grow: only through its superclass.
    RegisterTestClasses()
    {
        plat::ClassRegistry::registerClass(Shape::staticClass());
        plat::ClassRegistry::registerClass(HostCircle::staticClass());
        plat::ClassRegistry::registerClass(Labelled::staticClass());
        plat::ClassRegistry::registerClass(Unrelated::staticClass());
        Shape::staticClass().addAction(plat::sel("grow:"), &Shape::grow);
    }
};

void registerOnce()
{
    // A local static is constructed at the first call only, so tests can call this in any order,
    // or run alone, without registering a class twice.
    static RegisterTestClasses s_registered;
}

} // namespace

TEST(Object, HostSubclassIsMadeByNameOnlyWhenOfTheExpectedKind)
{
    registerOnce();
    auto made = plat::ClassRegistry::createNamed<Shape>("HostCircle");
    ASSERT_TRUE(made);
    // The Ref is typed as Shape, so "circle" shows that the registry built the subclass named by
    // the string.
    EXPECT_EQ(made->kind(), "circle");
    EXPECT_EQ(made->className(), "HostCircle");
    EXPECT_TRUE(made->isKindOf<Shape>());
    // isKindOf accepts a superclass, while isMemberOf wants the exact class, so a HostCircle
    // passes the first and fails the second for Shape.
    EXPECT_FALSE(made->isMemberOf(Shape::staticClass()));

    EXPECT_FALSE(plat::ClassRegistry::createNamed<Shape>("Unrelated")) << "wrong kind is never made";
    EXPECT_FALSE(plat::ClassRegistry::createNamed<Shape>("Labelled")) << "needs arguments";
    EXPECT_FALSE(plat::ClassRegistry::createNamed<Shape>("NoSuchClass"));
    EXPECT_EQ(plat::ClassRegistry::classNamed("NoSuchClass"), nullptr);
}

TEST(Object, VersionsBelongToOneClassOnly)
{
    // Nothing resets this, so Shape keeps version 3 for the tests that run later in the same
    // process.
    Shape::staticClass().setVersion(3);
    EXPECT_EQ(Shape::staticClass().version(), 3);
    EXPECT_EQ(HostCircle::staticClass().version(), 0);
}

TEST(Object, RespondsAndPerformWalkTheClassChain)
{
    registerOnce();
    auto circle = HostCircle::create();
    EXPECT_TRUE(circle->respondsToSelector(plat::sel("grow:")));
    EXPECT_FALSE(circle->respondsToSelector(plat::sel("shrink:")));
    // The action was added with Shape's method, yet it runs on the HostCircle instance, whose
    // inherited counter goes from 0 to 1.
    circle->perform(plat::sel("grow:"), nullptr);
    EXPECT_EQ(circle->size(), 1);

    try {
        circle->perform(plat::sel("shrink:"));
        FAIL() << "an unknown selector must raise";
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.name(), plat::ExceptionName::UnrecognizedSelector);
        // The reason names the class of the receiver, HostCircle, and not Shape, where the search
        // up the chain also found nothing.
        EXPECT_NE(e.reason().find("-[HostCircle shrink:]"), std::string::npos);
    }
}

TEST(Object, UnknownMessagesGoToTheForwardingTarget)
{
    registerOnce();
    auto shape = Shape::create();
    auto relay = Relay::create(shape);
    // Relay has no grow: action of its own, so the message can reach shape only through
    // forwardingTarget().
    relay->perform(plat::sel("grow:"));
    EXPECT_EQ(shape->size(), 1);
}

TEST(Object, SelectorsAreInterned)
{
    // The right side is joined at run time, so it does not share a literal's address with the
    // left. Equality has to come from the text.
    EXPECT_EQ(plat::sel("applyLayout:"), plat::Selector(std::string("apply") + "Layout:"));
    // Each colon stands for one argument.
    EXPECT_EQ(plat::sel("a:b:").argumentCount(), 2u);
    EXPECT_TRUE(plat::Selector().isNull());
}

TEST(Object, DescriptionAndIdentity)
{
    auto a = Shape::create(), b = Shape::create();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test. The address after 0x differs between runs and is left out.
    EXPECT_EQ(a->description().rfind("<Shape: 0x", 0), 0u);
    EXPECT_FALSE(a->isEqual(*b));
    // IDs rise in order of creation, and a is created before b because declarators in one
    // declaration are initialized from left to right.
    EXPECT_LT(a->objectID(), b->objectID());
    // Shape does not override clone(), and the inherited one raises.
    EXPECT_THROW(a->clone(), plat::Exception);
}

TEST(AssertionHandler, RecorderKeepsFileLineAndTextAndReturns)
{
    test::ScopedAssertionRecorder recorder;
    auto shape = Shape::create();
    int value = -1;
    PLAT_ASSERT_PARAMETER(value >= 0, "setValue:", shape.get(), "Framework/Tests/Shape");
    // Must stay on the line right after the assertion, since subtracting one is how the expected
    // line is found.
    int expectedLine = __LINE__ - 1;
    ASSERT_EQ(recorder.failures().size(), 1u);
    auto& failure = recorder.failures()[0];
    EXPECT_EQ(failure.description, "Invalid parameter not satisfying: value >= 0");
    EXPECT_EQ(failure.file, "Framework/Tests/Shape");
    EXPECT_EQ(failure.line, expectedLine);
    EXPECT_EQ(failure.className, "Shape");
    EXPECT_EQ(failure.name, "setValue:");
}

TEST(AssertionHandler, DefaultLogsAndRaisesInternalInconsistency)
{
    test::LogCapture log;
    log.expect("*** Assertion failure in doThing(), Framework/Tests/Thing:12");
    try {
        plat::assertionFailureInFunction("doThing", "Framework/Tests/Thing", 12, "broken");
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.name(), plat::ExceptionName::InternalInconsistency);
        EXPECT_EQ(e.reason(), "broken");
    }
    // One line in total: raising the exception adds nothing to the log beyond the assertion
    // message.
    EXPECT_EQ(log.lines().size(), 1u);
}

// A host class that implements Edit > Copy as `copy(sender)` keeps object copying through `clone()`.
class CopyingNote : public plat::Object {
    PLAT_OBJECT(CopyingNote, plat::Object)
public:
    static plat::Ref<CopyingNote> create() { return plat::makeObject<CopyingNote>(); }
    void copy(const plat::Ref<plat::Object>&) { ++copiedToPasteboard; }
    // The return type is the base Ref, so a caller needs objectCast to get at the counter. The
    // count is carried over: a note copied once yields a twin that reads 1.
    plat::Ref<plat::Object> clone() const override
    {
        auto twin = create();
        twin->copiedToPasteboard = copiedToPasteboard;
        return twin;
    }
    int copiedToPasteboard {};

protected:
    CopyingNote() = default;
};
PLAT_DEFINE_CLASS(CopyingNote)

TEST(Object, TheCopyActionAndObjectCopyingCoexist)
{
    auto note = CopyingNote::create();
    note->copy(nullptr);
    auto twin = plat::objectCast<CopyingNote>(note->clone());
    ASSERT_TRUE(twin);
    EXPECT_NE(twin.get(), note.get());
    EXPECT_EQ(twin->copiedToPasteboard, 1);
}
