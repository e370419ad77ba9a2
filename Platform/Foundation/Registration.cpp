/*
 * Enters two foundation classes in the class registry, once per process however often it is
 * called.
 */
#include "Platform/Foundation/Registration.h"

#include "Platform/Foundation/ArrayController.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/NumberFormatter.h"

namespace plat {

void registerFoundationClasses()
{
    // A function-local static runs its initialiser on the first call only.
    static const bool s_registered = [] {
        ClassRegistry::registerClass(ArrayController::staticClass());
        ClassRegistry::registerClass(NumberFormatter::staticClass());
        NumberFormatter::staticClass().setSupportsSecureCoding(true);
        return true;
    }();
    (void)s_registered;
}

} // namespace plat
