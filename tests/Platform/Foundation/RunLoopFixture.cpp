/*
 * Supports the run loop tests with a target that records messages, a teardown for shared state,
 * and short builders for events. Actions registered on the Recorder class lead to note(), which
 * adds one entry each to notes, modes and arguments, so equal indexes describe the same message.
 * The teardown first reports what a test left behind in the main loop and the shared event queue,
 * then resets both.
 */
#include "RunLoopFixture.h"

#include "Platform/Foundation/Class.h"

namespace test {

PLAT_DEFINE_CLASS(Label)
PLAT_DEFINE_CLASS(Recorder)

void Recorder::registerActions()
{
    // The initializer of a function-local static runs once, so the actions are added a single time
    // although each RunLoopTest constructor calls this.
    static const bool s_registered = [] {
        Recorder::staticClass().addAction(plat::sel("note:"), &Recorder::note);
        Recorder::staticClass().addAction(plat::sel("other:"),
            [](plat::Object& receiver, const plat::Ref<plat::Object>& argument) -> plat::Ref<plat::Object> {
                auto& recorder = static_cast<Recorder&>(receiver);
                recorder.note(argument);
                recorder.notes.back() += " other:";
                return nullptr;
            });
        Recorder::staticClass().addAction(plat::sel("tick:"), &Recorder::note);
        return true;
    }();
    (void)s_registered;
}

void Recorder::note(const plat::Ref<plat::Object>& argument)
{
    auto label = plat::objectCast<Label>(argument);
    // With the name "r", a label "a" gives "r:a", a null argument "r:-", and another object "r:"
    // plus its class name.
    notes.push_back(m_name + ":" + (label ? label->text() : argument ? argument->className() : "-"));
    modes.emplace_back(plat::RunLoop::main().currentMode());
    arguments.push_back(argument);
    if (onNote)
        onNote(argument);
}

void RunLoopTest::TearDown()
{
    // These are EXPECT checks rather than ASSERT, so the resets below still run after a failure.
    EXPECT_EQ(loop().timerCount(), 0u) << "a timer was left scheduled";
    EXPECT_EQ(loop().performCount(), 0u) << "a perform was left pending";
    EXPECT_EQ(loop().observerCount(), 0u) << "an observer was left attached";
    EXPECT_TRUE(queue().events().empty()) << "events were left queued";
    EXPECT_FALSE(queue().isGeneratingPeriodicEvents());
    EXPECT_EQ(loop().currentMode(), "");
    loop().reset();
    loop().setInputSource(nullptr);
    queue().reset();
    plat::Event::setCurrentModifierFlags(0);
    plat::Event::setCurrentMouseLocation({});
    plat::Event::setCurrentPressedMouseButtons(0);
}

plat::Ref<plat::Event> mouse(plat::EventType type, double timestamp, plat::Point location)
{
    return plat::Event::mouseEvent(type, location, 0, timestamp, 1, 0, 1, 1.0f);
}

plat::Ref<plat::Event> key(plat::EventType type, std::string characters, double timestamp)
{
    return plat::Event::keyEvent(type, {}, 0, timestamp, 1, characters, characters, plat::KeyRepeat::No, 0);
}

} // namespace test
