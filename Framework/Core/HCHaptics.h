#pragma once

#include "Platform/Foundation/ForceTouch.h"
#include "Platform/Foundation/Selector.h"

/// Plays the alignment feedback (a snap to a guide) now, through the default performer.
void HCPerformAlignmentFeedbackPatternNow();
/// A new quick-look press recogniser sending `action` to `target`.
plat::Ref<plat::ImmediateActionGestureRecognizer> HCCreateImmediateActionGestureRecognizer(
    const plat::Ref<plat::Object>& target, plat::Selector action);
/// New pressure settings with that behaviour.
plat::Ref<plat::PressureConfiguration> HCCreatePressureConfigurationWithPressureBehaviour(
    plat::PressureBehavior behavior);
