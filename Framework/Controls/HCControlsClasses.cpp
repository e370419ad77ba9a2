#include "Framework/Controls/HCControlsClasses.h"

#include "Framework/Controls/HCApplication.h"
#include "Framework/Controls/HCDynamicUpdateMenuDelegate.h"
#include "Framework/Controls/HCMenu.h"
#include "Framework/Controls/HCMenuLook.h"
#include "Framework/Core/HCCoreClasses.h"
#include "Platform/Foundation/Class.h"
#include "Platform/UI/Forward.h"

void registerControlsClasses()
{
    registerCoreClasses();
    plat::registerUIClasses();
    for (const plat::Class* cls : { &HCApplication::staticClass(), &HCMenu::staticClass(), &HCMenuItem::staticClass(),
             &HCDynamicUpdateMenuDelegate::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
    HCMenu::staticClass().setSupportsSecureCoding(true);
    HCMenuItem::staticClass().setSupportsSecureCoding(true);
    installHCMenuLook();
}
