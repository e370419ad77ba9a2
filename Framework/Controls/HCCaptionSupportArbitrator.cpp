/*
 * Asks the system version in the constructor and keeps the answer, so later reads cost nothing;
 * the shared object is made on the first call to sharedInstance().
 */
#include "Framework/Controls/HCCaptionSupportArbitrator.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/ProcessInfo.h"

HC_DEFINE_CLASS(HCCaptionSupportArbitrator)

HCCaptionSupportArbitrator::HCCaptionSupportArbitrator()
    : m_captionSupportEnabled(plat::ProcessInfo::processInfo()->isOperatingSystemAtLeastVersion({ 10, 13, 0 }))
{
}

const plat::Ref<HCCaptionSupportArbitrator>& HCCaptionSupportArbitrator::sharedInstance()
{
    static const plat::Ref<HCCaptionSupportArbitrator> s_shared = create();
    return s_shared;
}
