#include "Framework/Timecode/HCFormatterClasses.h"

#include "Framework/Timecode/HCScrubbableNumberFormatter.h"
#include "Framework/Timecode/HCTimecodeSegmentNumberFormatter.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Registration.h"

void registerTimecodeFormatterClasses()
{
    static const bool s_registered = [] {
        plat::registerFoundationClasses();

        const plat::Class& scrubbable = HCScrubbableNumberFormatter::staticClass();
        scrubbable.setVersion(HCScrubbableNumberFormatter::classVersion);
        scrubbable.setArchivedName("NSQorScrubbableNumberFormatter");
        scrubbable.setSupportsSecureCoding(true);
        plat::ClassRegistry::registerClass(scrubbable);
        plat::ClassRegistry::registerAlias("NSQorScrubbableNumberFormatter", scrubbable);

        const plat::Class& segment = HCTimecodeSegmentNumberFormatter::staticClass();
        segment.setSupportsSecureCoding(true);
        plat::ClassRegistry::registerClass(segment);
        return true;
    }();
    (void)s_registered;
}
