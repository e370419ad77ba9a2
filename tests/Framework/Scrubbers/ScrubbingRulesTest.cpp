// The arithmetic of scrubbing and stepping: sensitivities by modifiers, the drag's running sum,
// decimal step increments, wheel steps, the keys and the edit's end.
#include "Framework/Scrubbers/Internal/HCScrubbingRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace plat;
using namespace HCScrubbing;

TEST(ScrubbingRules, ModifiersChooseTheSensitivity)
{
    struct Case {
        ModifierFlags modifiers;
        Sensitivity drag;
        Sensitivity step;
    };
    // The two modifiers together are where dragging and stepping part ways: a drag treats them as
    // cancelling each other, while a step lets Shift win. Command has no influence, as the last
    // case shows.
    const ModifierFlags both = ModifierFlag::Shift | ModifierFlag::Option;
    for (const Case& c : { Case { 0, Sensitivity::Normal, Sensitivity::Normal },
             Case { ModifierFlag::Shift, Sensitivity::Coarse, Sensitivity::Coarse },
             Case { ModifierFlag::Option, Sensitivity::Fine, Sensitivity::Fine },
             Case { both, Sensitivity::Normal, Sensitivity::Coarse },
             Case { ModifierFlag::Command | ModifierFlag::Option, Sensitivity::Fine, Sensitivity::Fine } }) {
        EXPECT_EQ(dragSensitivity(c.modifiers), c.drag) << std::hex << c.modifiers;
        EXPECT_EQ(stepSensitivity(c.modifiers), c.step) << std::hex << c.modifiers;
    }
}

TEST(ScrubbingRules, TheDragStepsWhenTheRoundedSumChanges)
{
    // With the fine sensitivity five points upwards give no step, the sixth gives the first.
    DragAccumulator fine;
    // Upward movement arrives as a negative delta and raises the sum. Five times 0.1 makes 0.5,
    // which rounds to the even 0, so nothing applies yet; the sixth makes 0.6, which rounds to 1.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(fine.feed(-1, 0.1, true, false).applies) << i;
    const DragAccumulator::Change sixth = fine.feed(-1, 0.1, true, false);
    EXPECT_TRUE(sixth.applies);
    EXPECT_EQ(sixth.step, 1);

    // Halves round to even: sums 0.5, 1, 1.5, 2, 2.5 give steps 0, 1, 1, 0, 0; rightwards increases.
    DragAccumulator halves;
    std::vector<std::int64_t> steps;
    // A step is the difference between the rounded sum now and before. The sums round to 0, 1, 2,
    // 2 and 2, which gives the list below. The third argument is false here, so a positive delta
    // increases.
    for (int i = 0; i < 5; ++i)
        steps.push_back(halves.feed(1, 0.5, false, false).step);
    EXPECT_EQ(steps, (std::vector<std::int64_t> { 0, 1, 1, 0, 0 }));
    // Ten points at 0.5 take 5 from the sum of 2.5, leaving -2.5. The step runs from the previous
    // rounded 2 down to -2, hence -4.
    EXPECT_EQ(halves.feed(10, 0.5, true, false).step, -4) << "downwards decreases: -2.5 rounds to -2";

    // A decimal segment moves by fractions below 0.75 and by whole steps above.
    DragAccumulator decimal;
    // A change of 0.1 applies at once, although the same movement gave no step on a segment
    // without decimals.
    DragAccumulator::Change small = decimal.feed(-1, 0.1, true, true);
    EXPECT_TRUE(small.applies);
    EXPECT_TRUE(small.small);
    EXPECT_DOUBLE_EQ(small.change, 0.1);
    DragAccumulator::Change large = decimal.feed(-1, 1, true, true);
    EXPECT_FALSE(large.small);
    EXPECT_EQ(large.step, 1);
    // The change is compared with its sign, so -3 lies below 0.75 and is handed on as a fraction,
    // not as a whole step.
    DragAccumulator::Change down = decimal.feed(3, 1, true, true);
    EXPECT_TRUE(down.small) << "a decrease always counts as small";
    EXPECT_DOUBLE_EQ(down.change, -3);
    // No movement gives no change, even on a decimal segment.
    EXPECT_FALSE(decimal.feed(0, 1, true, true).applies);
}

TEST(ScrubbingRules, ADecimalSegmentStepsByItsLeastDigitAtLeast)
{
    struct Case {
        std::int64_t steps;
        double sensitivity;
        std::int64_t fractionDigits;
        double increment;
    };
    // The increment is the steps times the sensitivity, but never smaller than the last digit
    // shown. Two digits make that 0.01, so 0.001 is raised to 0.01 and keeps its sign; no digits
    // make it 1, so 0.1 becomes 1. Products such as -3 times 0.1 are not exact in binary, hence
    // the tolerance.
    for (const Case& c : {
             Case { 1, 1, 2, 1 },
             Case { 1, 10, 2, 10 },
             Case { 1, 0.1, 2, 0.1 },
             Case { 1, 0.001, 2, 0.01 },
             Case { -1, 0.001, 2, -0.01 },
             Case { -3, 0.1, 2, -0.3 },
             Case { 1, 0.1, 0, 1 },
         })
        EXPECT_NEAR(decimalStepIncrement(c.steps, c.sensitivity, c.fractionDigits), c.increment, 1e-12)
            << c.steps << " × " << c.sensitivity << ", " << c.fractionDigits << " digits";
}

TEST(ScrubbingRules, EveryWheelDeltaStepsAtLeastOnce)
{
    // NaN and the infinities have no integer value, and converting them would be undefined, so
    // they have to count as no step.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double delta;
        bool inverted;
        std::int64_t steps;
    };
    // A fraction is taken to a whole step away from zero: 0.3 gives 1 and 2.5 gives 3. Inversion
    // flips the sign, so -2 becomes 2, and a delta of exactly 0 stays without a step.
    for (const Case& c : { Case { 0.3, false, 1 }, Case { -0.3, false, -1 }, Case { 0.3, true, -1 },
             Case { -2, true, 2 }, Case { 2.5, false, 3 }, Case { 0, false, 0 }, Case { nan, false, 0 },
             Case { inf, false, 0 }, Case { -inf, true, 0 } })
        EXPECT_EQ(wheelSteps(c.delta, c.inverted), c.steps) << c.delta << (c.inverted ? " inverted" : "");
    // The arguments are whether it is a trackpad, whether Shift is down, then the horizontal and
    // the vertical delta. Shift matters for the wheel alone.
    EXPECT_EQ(wheelDelta(false, true, 4, 7), 4) << "a wheel with Shift steps sideways";
    EXPECT_EQ(wheelDelta(false, false, 4, 7), 7);
    EXPECT_EQ(wheelDelta(true, true, 4, 7), 7) << "a trackpad always steps by the vertical delta";
}

TEST(ScrubbingRules, KeysMoveStepEditOrGoOnToTyping)
{
    struct Case {
        char16_t c;
        std::int64_t segments;
        bool editable;
        bool focus;
        KeyAction action;
    };
    // The up arrow steps even without segment focus but needs an editable cell. Separators act
    // like the right arrow when there are several segments and one has the focus; without focus
    // they give Escape, and with a single segment nothing, so they can be typed. Return and Enter
    // edit with or without focus. A digit gives None and is left to typing.
    for (const Case& c : { Case { FunctionKey::UpArrow, 4, true, false, KeyAction::StepUp },
             Case { FunctionKey::UpArrow, 4, false, true, KeyAction::None },
             Case { FunctionKey::DownArrow, 1, true, true, KeyAction::StepDown },
             Case { FunctionKey::LeftArrow, 4, true, true, KeyAction::MoveLeft },
             Case { FunctionKey::LeftArrow, 4, true, false, KeyAction::SelectFirstSegment },
             Case { FunctionKey::RightArrow, 4, true, true, KeyAction::MoveRight },
             Case { FunctionKey::RightArrow, 4, true, false, KeyAction::SelectLastSegment },
             Case { u'.', 4, true, true, KeyAction::MoveRight }, Case { u';', 2, true, true, KeyAction::MoveRight },
             Case { u',', 2, true, false, KeyAction::Escape }, Case { u',', 1, true, true, KeyAction::None },
             Case { u'.', 4, false, true, KeyAction::None },
             Case { KeyCharacter::Return, 4, true, false, KeyAction::Edit },
             Case { KeyCharacter::Enter, 1, true, true, KeyAction::Edit },
             Case { KeyCharacter::Escape, 4, true, true, KeyAction::Escape },
             Case { u'5', 4, true, true, KeyAction::None } })
        EXPECT_EQ(c.action, keyAction(c.c, c.segments, c.editable, c.focus))
            << std::hex << int(c.c) << std::dec << " with " << c.segments << " segments";
}

TEST(ScrubbingRules, AnEditKeepsTheSelectedStateWhileItsSegmentStands)
{
    // The arguments are the segment focus, whether Return ended the edit, the selected index and
    // the number of segments. With 4 segments the indexes 0 to 3 are valid, so 3 still keeps the
    // state while 4 and -1 lose it.
    EXPECT_TRUE(keepsSelectedStateAfterEdit(true, false, 1, 4)) << "Tab between segments";
    EXPECT_TRUE(keepsSelectedStateAfterEdit(true, false, 3, 4)) << "the last segment";
    EXPECT_FALSE(keepsSelectedStateAfterEdit(true, true, 1, 4)) << "Return";
    EXPECT_FALSE(keepsSelectedStateAfterEdit(false, false, 1, 4)) << "no segment focus";
    EXPECT_FALSE(keepsSelectedStateAfterEdit(true, false, 4, 4)) << "past the segments laid out";
    EXPECT_FALSE(keepsSelectedStateAfterEdit(true, false, -1, 4)) << "none selected";
}
