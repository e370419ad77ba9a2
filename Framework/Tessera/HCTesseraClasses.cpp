/*
 * Makes the module system's classes known to the class registry by name, once per process, with
 * the core, foundation and UI classes registered ahead of them.
 */
#include "Framework/Tessera/HCTesseraClasses.h"

#include "Framework/Core/HCCoreClasses.h"
#include "Framework/Tessera/HCMinSizeContainerView.h"
#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Framework/Tessera/HCViewModule.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/UI/Forward.h"

void registerTesseraClasses()
{
    // A function-local static runs its initializer on the first call only, and a concurrent caller
    // waits for it to finish, so nothing is registered twice.
    static const bool s_registered = [] {
        registerCoreClasses();
        plat::registerFoundationClasses();
        plat::registerUIClasses();
        for (const plat::Class* cls : { &HCViewModule::staticClass(), &HCMinSizeContainerView::staticClass(),
                 &HCModuleRegistry::staticClass(), &HCModuleLayout::staticClass(),
                 &HCModuleLayoutDisplayName::staticClass(), &HCModuleLayoutUpdater::staticClass() })
            plat::ClassRegistry::registerClass(*cls);
        HCViewModule::_declareClassInterface();
        return true;
    }();
    (void)s_registered;
}
