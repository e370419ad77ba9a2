// Clicks, drags and repeats on controls: what reaches the target, and when.
#include "ControlTestSupport.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"

#include <gtest/gtest.h>

using namespace plat;

namespace test {
namespace {

    // Where a press goes: inside the button, outside it, or outside and back in, each followed by
    // the release at the place named.
    struct PressRow {
        const char* name;
        std::vector<Point> dragsBy; // offsets from the button's centre, in order
        Point releaseBy;
        std::size_t actions;
    };

    class ControlTrackingTest : public ControlTest { };

    TEST_F(ControlTrackingTest, APushButtonSendsOnceWhenReleasedInsideAndNeverOutside)
    {
        static const PressRow rows[] = {
            { "released inside", {}, { 0, 0 }, 1 },
            { "dragged within, released inside", { { 5, 2 }, { -5, -2 } }, { 3, 1 }, 1 },
            { "released outside", {}, { 0, 80 }, 0 },
            { "dragged out, released outside", { { 0, 60 } }, { 0, 70 }, 0 },
            { "dragged out and back, released inside", { { 0, 60 }, { 80, 0 }, { 2, 0 } }, { 1, 1 }, 1 },
            { "dragged back in, out again, released outside", { { 0, 60 }, { 0, 0 }, { 0, 60 } }, { 0, 60 }, 0 },
        };
        for (const PressRow& row : rows) {
            SCOPED_TRACE(row.name);
            Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
            const Point centre = centreOf(*button);
            auto offset = [&](Point by) { return Point { centre.x + by.x, centre.y + by.y }; };
            recorder->received.clear();
            inject().mouseDown(*window, centre);
            for (Point by : row.dragsBy)
                dragTo(offset(by));
            inject().mouseUp(*window, offset(row.releaseBy));
            run();
            EXPECT_EQ(recorder->received.size(), row.actions);
            if (!recorder->received.empty()) {
                EXPECT_EQ(recorder->received.front().sender, button);
            }
            EXPECT_FALSE(button->isHighlighted()) << "the press leaves no highlight behind";
            button->removeFromSuperview();
        }
    }

    TEST_F(ControlTrackingTest, ADisabledButtonSwallowsTheClick)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        button->setEnabled(false);
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_TRUE(recorder->received.empty());
    }

    TEST_F(ControlTrackingTest, APeriodicButtonRepeatsAtItsDelayAndInterval)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        button->setPeriodicDelay(0.5, 0.1);
        button->sendActionOn(eventMask(EventType::LeftMouseDown) | eventMask(EventType::Periodic));
        const Point centre = centreOf(*button);
        inject().mouseDown(*window, centre);
        // The release comes while the button waits for its next repeat.
        Ref<Timer> release = Timer::create(0.75, Repeats::No, [&](Timer&) { inject().mouseUp(*window, centre); });
        RunLoop::main().addTimer(release, { CommonRunLoopModes });
        run();
        const std::vector<double> expected { 0, 0.5, 0.6, 0.7 };
        const std::vector<double> times = recorder->times();
        ASSERT_EQ(times.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(times[i], expected[i], 1e-9) << "action " << i;
        EXPECT_FALSE(EventQueue::shared().isGeneratingPeriodicEvents()) << "the repeats stop with the press";
    }

    TEST_F(ControlTrackingTest, RepeatsPauseWhileTheMouseIsOutside)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        button->setPeriodicDelay(0.5, 0.1);
        button->sendActionOn(eventMask(EventType::Periodic));
        const Point centre = centreOf(*button);
        inject().mouseDown(*window, centre);
        RunLoop::main().addTimer(Timer::create(0.55, Repeats::No,
                                     [&](Timer&) {
                                         dragTo({ centre.x, centre.y + 80 });
                                     }),
            { CommonRunLoopModes });
        RunLoop::main().addTimer(Timer::create(2.0, Repeats::No,
                                     [&](Timer&) {
                                         inject().mouseUp(*window, { centre.x, centre.y + 80 });
                                     }),
            { CommonRunLoopModes });
        run();
        EXPECT_EQ(recorder->times().size(), 1u) << "one repeat at 0.5 s, none while outside";
    }

    TEST_F(ControlTrackingTest, OnOffButtonsChangeStateOnlyWhenReleasedInside)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        button->setButtonType(ButtonType::OnOff);
        const Point centre = centreOf(*button);
        inject().click(*window, centre);
        run();
        EXPECT_EQ(button->state(), ControlStateValue::On);
        inject().mouseDown(*window, centre);
        inject().mouseUp(*window, { centre.x, centre.y + 90 });
        run();
        EXPECT_EQ(button->state(), ControlStateValue::On) << "released outside";
        button->setAllowsMixedState(true);
        inject().click(*window, centre);
        run();
        EXPECT_EQ(button->state(), ControlStateValue::Mixed);
        inject().click(*window, centre);
        run();
        EXPECT_EQ(button->state(), ControlStateValue::Off);
        EXPECT_EQ(recorder->received.size(), 3u);
    }

    TEST_F(ControlTrackingTest, ARadioButtonTurnsItsGroupOffBeforeItsActionGoesOut)
    {
        std::vector<Ref<Button>> group;
        for (int i = 0; i < 3; ++i) {
            Ref<Button> radio = pushButton(makeRect(20, 20 + 30 * i, 100, 22));
            radio->setButtonType(ButtonType::Radio);
            group.push_back(radio);
        }
        Ref<Button> other = pushButton(makeRect(150, 20, 100, 22));
        other->setButtonType(ButtonType::Radio);
        other->setAction(Selector("elsewhere:"));
        other->setState(ControlStateValue::On);
        group[0]->setState(ControlStateValue::On);
        std::vector<std::int64_t> statesDuringAction;
        recorder->onAction = [&] {
            for (const Ref<Button>& radio : group)
                statesDuringAction.push_back(radio->state());
        };
        inject().click(*window, centreOf(*group[2]));
        run();
        EXPECT_EQ(statesDuringAction, (std::vector<std::int64_t> { 0, 0, 1 }));
        EXPECT_EQ(group[0]->state(), ControlStateValue::Off);
        EXPECT_EQ(group[1]->state(), ControlStateValue::Off);
        EXPECT_EQ(group[2]->state(), ControlStateValue::On);
        EXPECT_EQ(other->state(), ControlStateValue::On) << "another action is another group";
        inject().click(*window, centreOf(*group[2]));
        run();
        EXPECT_EQ(group[2]->state(), ControlStateValue::On) << "clicking the chosen one keeps it on";
    }

    TEST_F(ControlTrackingTest, KeyEquivalentsClickEnabledShownButtons)
    {
        Ref<Button> ok = pushButton(makeRect(20, 20, 100, 26));
        ok->setKeyEquivalent("\r");
        Ref<Button> save = pushButton(makeRect(150, 20, 100, 26));
        save->setKeyEquivalent("S");
        save->setKeyEquivalentModifierMask(ModifierFlag::Command);
        struct Row {
            const char* name;
            std::string characters;
            ModifierFlags modifiers;
            Ref<Button> expected;
        };
        const Row rows[] = {
            { "Return", "\r", 0, ok },
            { "Return with Command", "\r", ModifierFlag::Command, nullptr },
            { "Shift-Command-S (upper case implies Shift)", "s", ModifierFlag::Command | ModifierFlag::Shift, save },
            { "Command-S without Shift", "s", ModifierFlag::Command, nullptr },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            recorder->received.clear();
            inject().pressKey(*window, row.characters, row.modifiers);
            run();
            ASSERT_EQ(recorder->received.size(), row.expected ? 1u : 0u);
            if (row.expected) {
                EXPECT_EQ(recorder->received.front().sender, row.expected);
            }
        }
        recorder->received.clear();
        ok->setHidden(true);
        inject().pressKey(*window, "\r");
        ok->setHidden(false);
        ok->setEnabled(false);
        run();
        inject().pressKey(*window, "\r");
        run();
        EXPECT_TRUE(recorder->received.empty()) << "hidden and disabled buttons keep out of it";
    }

    TEST_F(ControlTrackingTest, TheSpaceBarClicksTheFocusedButton)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        ASSERT_TRUE(window->makeFirstResponder(button));
        inject().pressKey(*window, " ");
        run();
        EXPECT_EQ(recorder->received.size(), 1u);
    }

    TEST_F(ControlTrackingTest, ActionsWithoutTargetGoUpTheResponderChain)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        button->setTarget(nullptr);
        button->setAction(Selector("performClose:"));
        bool closed = false;
        auto token = NotificationCenter::defaultCenter()->addObserver(
            WindowWillCloseNotification, window, [&](const Notification&) { closed = true; });
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_TRUE(closed) << "the window answers performClose:";
        EXPECT_FALSE(button->sendAction(Selector(), recorder)) << "no action, nothing sent";
    }

} // namespace
} // namespace test
