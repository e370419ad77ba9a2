/*
 * Fills the process-wide class registry: each timecode class goes in under its own name, then its
 * archive name is added as an alias for the same class object. The custom-mode record gets no
 * alias here.
 */
#include "Framework/Timecode/HCTimecodeClasses.h"

#include "Framework/Timecode/HCCustomVideoModeInfo.h"
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecode.h"
#include "Framework/Timecode/HCVideoTimecode.h"

void registerTimecodeClasses()
{
    using plat::ClassRegistry;
    ClassRegistry::registerClass(_HCCustomVideoModeInfo::staticClass());
    ClassRegistry::registerClass(HCVideoTimecode::staticClass());
    ClassRegistry::registerAlias(HCVideoTimecode::archivedClassName, HCVideoTimecode::staticClass());
    ClassRegistry::registerClass(HCTimecode::staticClass());
    ClassRegistry::registerAlias(HCTimecode::archivedClassName, HCTimecode::staticClass());
    ClassRegistry::registerClass(HCExtendedTimecode::staticClass());
    ClassRegistry::registerAlias(HCExtendedTimecode::archivedClassName, HCExtendedTimecode::staticClass());
}
