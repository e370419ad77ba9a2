/*
 * Turns modifiers, pointer movement, wheel deltas and keys into sensitivities, step counts and
 * actions. The functions are pure; only DragAccumulator keeps state, which has to last for one
 * drag and start fresh for the next.
 */
#include "Framework/Scrubbers/Internal/HCScrubbingRules.h"

#include <algorithm>
#include <cmath>

namespace HCScrubbing {

namespace {

    bool has(plat::ModifierFlags modifiers, plat::ModifierFlags flag)
    {
        return (modifiers & flag) != 0;
    }

} // namespace

Sensitivity dragSensitivity(plat::ModifierFlags modifiers)
{
    const bool shift = has(modifiers, plat::ModifierFlag::Shift);
    const bool option = has(modifiers, plat::ModifierFlag::Option);
    // Equal flags mean neither or both keys are down, so past this point exactly one is.
    if (shift == option)
        return Sensitivity::Normal;
    return shift ? Sensitivity::Coarse : Sensitivity::Fine;
}

Sensitivity stepSensitivity(plat::ModifierFlags modifiers)
{
    if (has(modifiers, plat::ModifierFlag::Shift))
        return Sensitivity::Coarse;
    return has(modifiers, plat::ModifierFlag::Option) ? Sensitivity::Fine : Sensitivity::Normal;
}

DragAccumulator::Change DragAccumulator::feed(double delta, double sensitivity, bool vertical, bool decimal)
{
    // The whole sum is rounded, not each event, so slow movement is not lost: two events adding
    // 0.4 each give sums 0.4 and 0.8, and the second one steps by 1. Vertical deltas are negated
    // because they grow downwards.
    const double sum = m_sum + delta * sensitivity * (vertical ? -1 : 1);
    // The default rounding mode rounds halves to even.
    const auto rounded = static_cast<std::int64_t>(std::nearbyint(sum));
    Change result;
    result.step = rounded - m_lastStep;
    result.change = sum - m_lastSum;
    result.small = decimal && result.change < 0.75;
    result.applies = result.step != 0 || (result.small && result.change != 0);
    m_sum = sum;
    m_lastStep = rounded;
    m_lastSum = sum;
    return result;
}

double decimalStepIncrement(std::int64_t steps, double sensitivity, std::int64_t minimumFractionDigits)
{
    // With two fraction digits the least move is 0.01, so one step at sensitivity 0.001 still
    // moves 0.01, while three steps at 0.1 move 0.3.
    const double least = std::min(1.0, std::pow(10.0, -static_cast<double>(minimumFractionDigits)));
    if (least > std::abs(static_cast<double>(steps)) * sensitivity)
        return steps > 0 ? least : -least;
    return static_cast<double>(steps) * sensitivity;
}

double wheelDelta(bool continuous, bool shift, double deltaX, double deltaY)
{
    return !continuous && shift ? deltaX : deltaY;
}

std::int64_t wheelSteps(double delta, bool invertedFromDevice)
{
    if (!std::isfinite(delta) || delta == 0)
        return 0;
    // Far beyond any wheel's reach; keeps the conversion defined.
    delta = std::clamp(delta, -1e9, 1e9);
    // Rounding away from zero turns 0.1 into 1 step, -0.1 into -1 and 2.3 into 3.
    const auto steps = static_cast<std::int64_t>(delta > 0 ? std::ceil(delta) : std::floor(delta));
    return invertedFromDevice ? -steps : steps;
}

KeyAction keyAction(char16_t c, std::int64_t segmentCount, bool editable, bool segmentFocus)
{
    if (!editable)
        return KeyAction::None;
    const bool separator = (c == u',' || c == u'.' || c == u';') && segmentCount >= 2;
    switch (c) {
    case plat::FunctionKey::UpArrow:
        return KeyAction::StepUp;
    case plat::FunctionKey::DownArrow:
        return KeyAction::StepDown;
    case plat::FunctionKey::LeftArrow:
        return segmentFocus ? KeyAction::MoveLeft : KeyAction::SelectFirstSegment;
    case plat::FunctionKey::RightArrow:
        return segmentFocus ? KeyAction::MoveRight : KeyAction::SelectLastSegment;
    case plat::KeyCharacter::Return:
    case plat::KeyCharacter::Enter:
        return KeyAction::Edit;
    case plat::KeyCharacter::Escape:
        return KeyAction::Escape;
    default:
        break;
    }
    // Without segment focus there is nothing for Escape to drop, so the separator goes on to the
    // typing check.
    if (separator)
        return segmentFocus ? KeyAction::MoveRight : KeyAction::Escape;
    return KeyAction::None;
}

bool keepsSelectedStateAfterEdit(bool segmentFocus, bool returnMovement, std::int64_t index, std::int64_t segmentCount)
{
    // The index is checked against the count because the edit may have laid out a different number
    // of segments.
    return segmentFocus && !returnMovement && index >= 0 && index < segmentCount;
}

} // namespace HCScrubbing
