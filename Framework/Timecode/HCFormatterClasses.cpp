#include "Framework/Timecode/HCFormatterClasses.h"

#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Registration.h"

void registerTimecodeFormatterClasses()
{
    static const bool s_registered = [] {
        plat::registerFoundationClasses();

        const plat::Class& segment = HCTimecodeSegmentNumberFormatter::staticClass();
        segment.setSupportsSecureCoding(true);
        plat::ClassRegistry::registerClass(segment);
        return true;
    }();
    (void)s_registered;
}
