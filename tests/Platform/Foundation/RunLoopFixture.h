#pragma once

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test {

/// A labelled argument; two labels with the same text are equal.
class Label : public plat::Object {
    PLAT_OBJECT(Label, plat::Object)
public:
    static plat::Ref<Label> create(std::string text) { return plat::makeObject<Label>(std::move(text)); }
    const std::string& text() const { return m_text; }
    bool isEqual(const plat::Object& other) const override
    {
        auto* label = dynamic_cast<const Label*>(&other);
        return label && label->m_text == m_text;
    }

protected:
    explicit Label(std::string text)
        : m_text(std::move(text))
    {
    }

private:
    std::string m_text;
};

/// A perform target that notes each message it gets ("note:" with a label, "tick:" with a timer)
/// together with the mode the loop was running.
class Recorder : public plat::Object {
    PLAT_OBJECT(Recorder, plat::Object)
public:
    static plat::Ref<Recorder> create(std::string name = "r") { return plat::makeObject<Recorder>(std::move(name)); }
    static void registerActions();

    std::vector<std::string> notes;
    std::vector<std::string> modes;
    std::vector<plat::Ref<plat::Object>> arguments;
    /// Run from inside "note:" after noting, when set.
    std::function<void(const plat::Ref<plat::Object>&)> onNote;

    void note(const plat::Ref<plat::Object>& argument);

protected:
    explicit Recorder(std::string name)
        : m_name(std::move(name))
    {
    }

private:
    std::string m_name;
};

/// Every test of the loop runs on a fresh virtual clock and must leave no timer, perform,
/// observer, queued event or periodic-event stream behind.
class RunLoopTest : public ::testing::Test {
protected:
    RunLoopTest() { Recorder::registerActions(); }
    void TearDown() override;

    plat::RunLoop& loop() { return plat::RunLoop::main(); }
    plat::EventQueue& queue() { return plat::EventQueue::shared(); }
    double now() { return clock->now(); }
    double start() const { return plat::VirtualClock::DefaultStart; }
    /// Runs `mode` for `seconds` of virtual time.
    void runFor(double seconds, std::string_view mode = plat::DefaultRunLoopMode)
    {
        loop().runUntil([] { return false; }, mode, seconds);
    }

    plat::ScopedVirtualClock clock;
    LogCapture log;
};

plat::Ref<plat::Event> mouse(plat::EventType type, double timestamp = 0, plat::Point location = {});
plat::Ref<plat::Event> key(plat::EventType type, std::string characters, double timestamp = 0);

} // namespace test
