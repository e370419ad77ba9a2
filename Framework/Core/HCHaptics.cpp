/*
 * Wraps the platform's force-touch classes in free functions: one plays feedback at once through
 * the shared performer, and the other two return a newly created object that the caller holds
 * through the reference.
 */
#include "Framework/Core/HCHaptics.h"

void HCPerformAlignmentFeedbackPatternNow()
{
    plat::HapticFeedbackPerformer::defaultPerformer()->performFeedbackPattern(
        plat::HapticFeedbackPattern::Alignment, plat::HapticFeedbackPerformanceTime::Now);
}

plat::Ref<plat::ImmediateActionGestureRecognizer> HCCreateImmediateActionGestureRecognizer(
    const plat::Ref<plat::Object>& target, plat::Selector action)
{
    return plat::ImmediateActionGestureRecognizer::create(target, action);
}

plat::Ref<plat::PressureConfiguration> HCCreatePressureConfigurationWithPressureBehaviour(
    plat::PressureBehavior behavior)
{
    return plat::PressureConfiguration::create(behavior);
}
