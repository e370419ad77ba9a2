#include "Framework/Tessera/HCTesseraClasses.h"

#include "Framework/Tessera/HCModuleLayout.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Registration.h"

void registerTesseraClasses()
{
    plat::registerFoundationClasses();
    for (const plat::Class* cls : { &HCModuleLayout::staticClass(), &HCModuleLayoutDisplayName::staticClass(),
             &HCModuleLayoutUpdater::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
}
