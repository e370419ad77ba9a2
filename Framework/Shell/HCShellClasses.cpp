/*
 * Registers the core's classes before the shell's, then installs a service that fetches the shared
 * coach-tip manager only when a layout is passed to it, not during registration.
 */
#include "Framework/Shell/HCShellClasses.h"

#include "Framework/Core/HCCoreClasses.h"
#include "Framework/Core/HCServices.h"
#include "Framework/Shell/HCCoachTipManager.h"
#include "Framework/Shell/Internal/HCCoachTipTrace.h"
#include "Platform/Foundation/Class.h"

void registerShellClasses()
{
    registerCoreClasses();
    hccoachtips::registerStateReset();
    plat::ClassRegistry::registerClass(HCCoachTipManager::staticClass());
    HCServices::setShellService({ .configureCoachTipStatesWithLayout = [](const plat::Ref<plat::Object>& layout) {
        HCCoachTipManager::sharedInstance()->configureStatesWithLayout(layout);
    } });
}
