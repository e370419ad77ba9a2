// Clicks, drags and repeats on controls: what reaches the target, and when.
#include "ControlTestSupport.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Font.h"

#include <gtest/gtest.h>

using namespace plat;

namespace test {
namespace {

    // Where a press goes: inside the button, outside it, or outside and back in, each followed by
    // the release at the place named.
    struct PressRow {
        // Shown by SCOPED_TRACE when a row fails.
        const char* name;
        std::vector<Point> dragsBy; // offsets from the button's centre, in order
        Point releaseBy;
        // How many actions the recorder should have after the release.
        std::size_t actions;
    };

    class ControlTrackingTest : public ControlTest { };

    TEST_F(ControlTrackingTest, APushButtonSendsOnceWhenReleasedInsideAndNeverOutside)
    {
        // The button is 100 by 26, so its edges are 50 points across and 13 points up or down from
        // the centre. Offsets such as {5, 2} stay inside, while {0, 60} and {80, 0} are outside.
        // The rows show that the place of the release decides: going out and coming back still
        // sends, and having been back inside doesn't help if the mouse is let go outside.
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
            // One recorder serves all the rows, so the actions of the row before are dropped.
            recorder->received.clear();
            // The whole gesture is injected before run(), so the drags and the release are already
            // waiting when the press is handled.
            inject().mouseDown(*window, centre);
            for (Point by : row.dragsBy)
                dragTo(offset(by));
            inject().mouseUp(*window, offset(row.releaseBy));
            run();
            EXPECT_EQ(recorder->received.size(), row.actions);
            // A failed EXPECT_EQ doesn't end the test, and front() of an empty vector is
            // undefined, so the sender is looked at only when something arrived.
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
        // The target and action stay in place, so being disabled is all that can keep the click
        // from the recorder.
        button->setEnabled(false);
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_TRUE(recorder->received.empty());
    }

    TEST_F(ControlTrackingTest, APeriodicButtonRepeatsAtItsDelayAndInterval)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        // The first repeat comes 0.5 s after the press and the others 0.1 s apart.
        button->setPeriodicDelay(0.5, 0.1);
        // The action goes out on the press and on the repeats. The release isn't in the mask, so
        // it adds no action of its own.
        button->sendActionOn(eventMask(EventType::LeftMouseDown) | eventMask(EventType::Periodic));
        const Point centre = centreOf(*button);
        inject().mouseDown(*window, centre);
        // The release comes while the button waits for its next repeat.
        Ref<Timer> release = Timer::create(0.75, Repeats::No, [&](Timer&) { inject().mouseUp(*window, centre); });
        // In the common modes the timer can fire while the press is being tracked too. Without it
        // the release would not arrive and the repeats would go on.
        RunLoop::main().addTimer(release, { CommonRunLoopModes });
        run();
        // The press sends at 0, the repeats at 0.5, 0.6 and 0.7, and the release at 0.75 comes
        // before the one due at 0.8. Times count from the making of the recorder in SetUp, so a
        // tolerance of 1e-9 asks for a clock that stands still between there and the press.
        const std::vector<double> expected { 0, 0.5, 0.6, 0.7 };
        const std::vector<double> times = recorder->times();
        // Ends the test on a wrong count, because the loop below indexes times by the length of
        // expected.
        ASSERT_EQ(times.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(times[i], expected[i], 1e-9) << "action " << i;
        EXPECT_FALSE(EventQueue::shared().isGeneratingPeriodicEvents()) << "the repeats stop with the press";
    }

    TEST_F(ControlTrackingTest, RepeatsPauseWhileTheMouseIsOutside)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        button->setPeriodicDelay(0.5, 0.1);
        // With repeats alone in the mask, neither the press nor the release adds to the count.
        button->sendActionOn(eventMask(EventType::Periodic));
        const Point centre = centreOf(*button);
        inject().mouseDown(*window, centre);
        // The mouse leaves at 0.55, between the first repeat at 0.5 and the one due at 0.6. An
        // offset of 80 is far beyond the 13 points from the centre to the edge.
        RunLoop::main().addTimer(Timer::create(0.55, Repeats::No,
                                     [&](Timer&) {
                                         dragTo({ centre.x, centre.y + 80 });
                                     }),
            { CommonRunLoopModes });
        // The press is held outside until 2.0 s, long enough for more than ten further repeats if
        // leaving didn't pause them.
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
        // A release outside leaves the state alone and sends nothing.
        inject().mouseUp(*window, { centre.x, centre.y + 90 });
        run();
        EXPECT_EQ(button->state(), ControlStateValue::On) << "released outside";
        // From here a click goes through three states: On becomes Mixed, and Mixed becomes Off.
        // Without it the first click went straight from Off to On.
        button->setAllowsMixedState(true);
        inject().click(*window, centre);
        run();
        EXPECT_EQ(button->state(), ControlStateValue::Mixed);
        inject().click(*window, centre);
        run();
        EXPECT_EQ(button->state(), ControlStateValue::Off);
        // Four presses were made, and the one released outside sent no action. The recorder isn't
        // cleared between them.
        EXPECT_EQ(recorder->received.size(), 3u);
    }

    TEST_F(ControlTrackingTest, ARadioButtonTurnsItsGroupOffBeforeItsActionGoesOut)
    {
        std::vector<Ref<Button>> group;
        for (int i = 0; i < 3; ++i) {
            // The three are 22 points high and start at 20, 50 and 80, so a click at the centre of
            // one can't hit another. They share a superview and the action given by pushButton,
            // which makes them one group.
            Ref<Button> radio = pushButton(makeRect(20, 20 + 30 * i, 100, 22));
            radio->setButtonType(ButtonType::Radio);
            group.push_back(radio);
        }
        Ref<Button> other = pushButton(makeRect(150, 20, 100, 22));
        other->setButtonType(ButtonType::Radio);
        // Same superview and same type, but another action, so this button must keep its state
        // when the group changes.
        other->setAction(Selector("elsewhere:"));
        other->setState(ControlStateValue::On);
        // Gives the group a chosen button, so the click on the third has one to turn off.
        group[0]->setState(ControlStateValue::On);
        std::vector<std::int64_t> statesDuringAction;
        // Filled from inside the action. The expected 0, 0, 1 shows that the target already sees
        // the first button off and the third on; a group updated after the action would show 1 in
        // the first place.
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
        // A radio button doesn't go off when clicked again, unlike an on/off button. The hook runs
        // again here too, but its list has already been compared.
        inject().click(*window, centreOf(*group[2]));
        run();
        EXPECT_EQ(group[2]->state(), ControlStateValue::On) << "clicking the chosen one keeps it on";
    }

    TEST_F(ControlTrackingTest, KeyEquivalentsClickEnabledShownButtons)
    {
        Ref<Button> ok = pushButton(makeRect(20, 20, 100, 26));
        ok->setKeyEquivalent("\r");
        Ref<Button> save = pushButton(makeRect(150, 20, 100, 26));
        // The upper-case letter itself asks for Shift, so the mask names Command alone.
        save->setKeyEquivalent("S");
        save->setKeyEquivalentModifierMask(ModifierFlag::Command);
        struct Row {
            const char* name;
            std::string characters;
            ModifierFlags modifiers;
            // Null when the key press should click neither button.
            Ref<Button> expected;
        };
        // Modifiers have to match exactly. Command held with Return is one too many for the first
        // button, and Command-S without Shift is one too few for the second.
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
            // An assertion rather than an expectation, since front() below needs an element.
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
        // The button has no key equivalent, so it is the focus that brings the space bar to it.
        ASSERT_TRUE(window->makeFirstResponder(button));
        inject().pressKey(*window, " ");
        run();
        EXPECT_EQ(recorder->received.size(), 1u);
    }

    TEST_F(ControlTrackingTest, ActionsWithoutTargetGoUpTheResponderChain)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 26));
        // Without a target the action looks for an object that answers it along the responder
        // chain, which leads from the views to their window.
        button->setTarget(nullptr);
        button->setAction(Selector("performClose:"));
        bool closed = false;
        // Listens for this window alone, so the closing of another one could not set the flag.
        auto token = NotificationCenter::defaultCenter()->addObserver(
            WindowWillCloseNotification, window, [&](const Notification&) { closed = true; });
        inject().click(*window, centreOf(*button));
        run();
        EXPECT_TRUE(closed) << "the window answers performClose:";
        // An empty selector gives false even though a target is named.
        EXPECT_FALSE(button->sendAction(Selector(), recorder)) << "no action, nothing sent";
    }

} // namespace
} // namespace test

namespace test {
namespace {

    // A cell that notes each step of its tracking, and may prefer tracking until the mouse goes up.
    class StepCell : public Cell {
        PLAT_OBJECT(StepCell, Cell)
    public:
        // Gives the cell a text to start with; the tests then set its flags directly.
        static Ref<StepCell> create()
        {
            auto cell = makeObject<StepCell>();
            cell->initTextCell("Step");
            return cell;
        }
        // Notes the point and leaves the decision to the base class, whose result says whether the
        // tracking goes on.
        bool startTrackingAt(Point p, View* view) override
        {
            steps.push_back("start " + stringFromPoint(p));
            return Cell::startTrackingAt(p, view);
        }
        // Answers from the flag without asking the base class, so a row can end the calls by
        // setting it to false.
        bool continueTracking(Point, Point current, View*) override
        {
            steps.push_back("continue " + stringFromPoint(current));
            return continues;
        }
        // The two words tell a release from a tracking that ended because the mouse left the
        // frame.
        void stopTracking(Point, Point stop, View*, bool mouseIsUp) override
        {
            steps.push_back(std::string(mouseIsUp ? "stop up " : "stop out ") + stringFromPoint(stop));
        }
        bool prefersTrackingUntilMouseUp() const override { return untilUp; }
        std::vector<std::string> steps;
        // False unless a row sets it, so leaving the frame ends the tracking by default.
        bool untilUp {};
        bool continues { true };
    };
    PLAT_DEFINE_CLASS(StepCell)

    class CellTrackingTest : public ControlTest {
    protected:
        // The expected steps rest on this frame. The control is flipped, 20 points high and placed
        // at {10, 10}, so a base point {x, y} is {x - 10, 30 - y} in the control: {20, 20} becomes
        // {10, 10}, and {30, 60} becomes {20, -30}, above its top edge.
        Ref<Control> stepControl(const Ref<StepCell>& cell)
        {
            Ref<Control> control = place(Control::create(makeRect(10, 10, 100, 20)));
            control->setCell(cell);
            control->setTarget(recorder);
            control->setAction(ActionRecorder::action());
            return control;
        }
    };

    TEST_F(CellTrackingTest, TheStepsOfATrackingAndTheActionsItSends)
    {
        struct Row {
            const char* name;
            bool continuous;
            // The events on which the action is sent; whether drags reach continueTracking is a
            // matter of the other flags as well.
            EventMask mask;
            bool untilUp;
            bool continues;
            std::vector<Point> drags; // window base coordinates; the steps see the flipped control's
            Point release;
            std::vector<std::string> steps;
            std::size_t actions;
        };
        const EventMask up = eventMask(EventType::LeftMouseUp);
        const EventMask dragsAndUp = up | eventMask(EventType::LeftMouseDragged);
        // The action counts follow from the masks. In the second row two drags and the release
        // make 3. In the third, the first continue returns false, so the second drag is not passed
        // on, yet the release inside still sends 1. In the fourth, the mouse leaves and is let go
        // outside, so none is sent. In the fifth, the cell prefers to track until the mouse goes
        // up, so even a release outside sends 1.
        const Row rows[] = {
            { "a plain cell asks for no drags", false, up, false, true, { { 30, 20 } }, { 30, 20 },
                { "start {10, 10}", "stop up {20, 10}" }, 1 },
            { "a continuous cell follows the drags and sends on each", true, dragsAndUp, false, true,
                { { 30, 20 }, { 40, 20 } }, { 40, 20 },
                { "start {10, 10}", "continue {20, 10}", "continue {30, 10}", "stop up {30, 10}" }, 3 },
            { "continuing NO stops the calls, not the press", true, up, false, false, { { 30, 20 }, { 40, 20 } },
                { 40, 20 }, { "start {10, 10}", "continue {20, 10}", "stop up {30, 10}" }, 1 },
            { "leaving the frame stops the tracking", true, up, false, true, { { 30, 60 } }, { 30, 60 },
                { "start {10, 10}", "stop out {20, -30}" }, 0 },
            { "until mouse-up, leaving does not", true, up, true, true, { { 30, 60 } }, { 30, 70 },
                { "start {10, 10}", "continue {20, -30}", "stop up {20, -40}" }, 1 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // A new cell for each row, so its list of steps starts empty.
            Ref<StepCell> cell = StepCell::create();
            cell->setContinuous(row.continuous);
            // Set after the continuous flag, so the row's own mask has the last word.
            cell->sendActionOn(row.mask);
            cell->untilUp = row.untilUp;
            cell->continues = row.continues;
            Ref<Control> control = stepControl(cell);
            recorder->received.clear();
            inject().mouseDown(*window, { 20, 20 });
            for (Point p : row.drags)
                dragTo(p);
            inject().mouseUp(*window, row.release);
            run();
            EXPECT_EQ(cell->steps, row.steps);
            EXPECT_EQ(recorder->received.size(), row.actions);
            control->removeFromSuperview();
        }
    }

    TEST_F(CellTrackingTest, AClickByProgramHighlightsAdvancesAndSends)
    {
        Ref<Button> button = pushButton(makeRect(10, 10, 100, 26));
        button->setButtonType(ButtonType::OnOff);
        bool highlightedDuringAction = false;
        // Read during the action, because the highlight is gone again by the time performClick
        // returns.
        recorder->onAction = [&] { highlightedDuringAction = button->isHighlighted(); };
        button->performClick(nullptr);
        EXPECT_EQ(recorder->received.size(), 1u);
        EXPECT_TRUE(highlightedDuringAction);
        EXPECT_FALSE(button->isHighlighted());
        // The click by program advances the state as a real one does, from Off to On.
        EXPECT_EQ(button->state(), ControlStateValue::On);
        // The count stays at 1 from the first click, which shows that the second sent nothing.
        button->setEnabled(false);
        button->performClick(nullptr);
        EXPECT_EQ(recorder->received.size(), 1u) << "a disabled button does not click";
    }

    TEST_F(CellTrackingTest, ControlsFitTheirCells)
    {
        Ref<Button> button = Button::buttonWithTitle("Export Selection", recorder, ActionRecorder::action());
        const Size fitted = button->frame().size;
        // The factory sizes the button to what its cell asks for. That is wider than the bare
        // text, which leaves room around the title.
        EXPECT_EQ(fitted, button->cell()->cellSize());
        EXPECT_GT(fitted.width, button->font()->sizeOfString("Export Selection").width);
        // No target and an empty selector will do, since just the size is looked at.
        Ref<Button> check = Button::checkboxWithTitle("Loop", nullptr, Selector());
        EXPECT_LT(check->frame().size.height, fitted.height) << "a check box is lower than a push button";
    }

    TEST_F(CellTrackingTest, TheEditorsNoticesBecomeTheControlsNotices)
    {
        Ref<Control> control = place(Control::create(makeRect(10, 10, 100, 20)));
        // A plain view is enough to play the editor, as the notice merely carries it along.
        Ref<View> editor = View::create();
        std::vector<std::string> heard;
        Dictionary info;
        // Observes notices posted by the control, not by the editor, so hearing one proves that
        // the control posted its own.
        auto token = NotificationCenter::defaultCenter()->addObserver(
            ControlTextDidEndEditingNotification, control, [&](const Notification& n) {
                heard.push_back(n.name());
                info = n.userInfo();
            });
        // The entry given here must come through unchanged, and the control adds the notice's
        // sender under "NSFieldEditor".
        control->textDidEndEditing(*Notification::create("TextDidEndEditing", editor, { { "NSTextMovement", 16 } }));
        EXPECT_EQ(heard, (std::vector<std::string> { std::string(ControlTextDidEndEditingNotification) }));
        EXPECT_EQ(info["NSFieldEditor"].object(), editor);
        EXPECT_EQ(info["NSTextMovement"], Value(16));
        // The notice was handed over by hand and no editing had begun, so there is no editor to
        // return and nothing to abort.
        EXPECT_FALSE(control->currentEditor()) << "no edit runs";
        EXPECT_FALSE(control->abortEditing());
    }

} // namespace
} // namespace test
