/*
 * Records haptic requests in a list instead of playing them; callers of the default performer
 * share that one list.
 */
#include "Platform/Foundation/ForceTouch.h"

#include "Platform/Foundation/Class.h"

namespace plat {

PLAT_DEFINE_CLASS(HapticFeedbackPerformer)
PLAT_DEFINE_CLASS(PressureConfiguration)
PLAT_DEFINE_CLASS(ImmediateActionGestureRecognizer)

Ref<HapticFeedbackPerformer> HapticFeedbackPerformer::defaultPerformer()
{
    // Built on the first call and then kept, so requests accumulate until cleared.
    static Ref<HapticFeedbackPerformer> s_performer = makeObject<HapticFeedbackPerformer>();
    return s_performer;
}

void HapticFeedbackPerformer::performFeedbackPattern(
    HapticFeedbackPattern pattern, HapticFeedbackPerformanceTime performanceTime)
{
    m_performances.push_back({ pattern, performanceTime });
}

} // namespace plat
