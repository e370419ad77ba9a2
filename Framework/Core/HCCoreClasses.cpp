/*
 * Fills the class registry at start-up: the platform's two sets go in first, then the framework's
 * own classes from one fixed list.
 */
#include "Framework/Core/HCCoreClasses.h"

#include "Framework/Core/HCCGPatternColor.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCCursor.h"
#include "Framework/Core/HCEqualsOneValueTransformer.h"
#include "Framework/Core/HCFont.h"
#include "Framework/Core/Halcyon.h"
#include "Framework/Core/THQColor.h"
#include "Framework/Core/VQColor.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Registration.h"
#include "Platform/Graphics/Forward.h"

void registerCoreClasses()
{
    plat::registerFoundationClasses();
    plat::registerGraphicsClasses();
    // For a class defined with HC_DEFINE_CLASS, staticClass() builds the superclass's identity
    // before its own, so order within this list does not matter for that.
    for (const plat::Class* cls : { &Halcyon::staticClass(), &HCAppearance::staticClass(), &HCThemeInfo::staticClass(),
             &_HalcyonBundleIdentifier::staticClass(), &HCColor::staticClass(), &VQColor::staticClass(),
             &THQColor::staticClass(), &HCCursor::staticClass(), &HCCursorCache::staticClass(),
             &HCCGPatternColor::staticClass(), &HCFont::staticClass(), &HCEqualsOneValueTransformer::staticClass() })
        plat::ClassRegistry::registerClass(*cls);
}
