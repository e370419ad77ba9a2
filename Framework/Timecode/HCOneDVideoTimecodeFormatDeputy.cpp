/*
 * Connects values that count video frames to the shared frame deputy, which does the grouping,
 * parsing and stepping and reaches the count through the four overrides here. Values of another
 * kind read as 0 frames and ignore changes. There is no state of its own, so an archive carries at
 * most a version number.
 */
#include "Framework/Timecode/HCOneDVideoTimecodeFormatDeputy.h"

#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Platform/Foundation/Coder.h"

PLAT_DEFINE_CLASS(HCOneDVideoTimecodeFormatDeputy)

namespace {

constexpr std::string_view VersionKey = "NSQorOneDVideoTimecodeFormatDeputyVersion";

HCOneDimensionalVideoTimecode* counted(const plat::Value& value)
{
    return dynamic_cast<HCOneDimensionalVideoTimecode*>(value.object().get());
}

} // namespace

std::uint64_t HCOneDVideoTimecodeFormatDeputy::frames(const plat::Value& value) const
{
    auto* timecode = counted(value);
    return timecode ? timecode->videoFrames() : 0;
}

void HCOneDVideoTimecodeFormatDeputy::setFramesOf(const plat::Value& value, std::uint64_t count) const
{
    if (auto* timecode = counted(value))
        timecode->setVideoFrames(count);
}

void HCOneDVideoTimecodeFormatDeputy::addFramesTo(const plat::Value& value, std::uint64_t count) const
{
    if (auto* timecode = counted(value))
        timecode->addVideoFrames(count);
}

void HCOneDVideoTimecodeFormatDeputy::subtractFramesFrom(const plat::Value& value, std::uint64_t count) const
{
    if (auto* timecode = counted(value))
        timecode->subtractVideoFrames(count);
}

void HCOneDVideoTimecodeFormatDeputy::encodeWithCoder(plat::Coder& coder) const
{
    // An unkeyed archive gets nothing at all, and createWithCoder reads nothing from one; the two
    // must stay in step or later items would be misread.
    if (coder.allowsKeyedCoding())
        coder.encodeInteger(classVersion, VersionKey);
}

plat::Ref<HCOneDVideoTimecodeFormatDeputy> HCOneDVideoTimecodeFormatDeputy::createWithCoder(plat::Coder& coder)
{
    // The version is read but does not affect the result.
    if (coder.allowsKeyedCoding())
        (void)coder.decodeIntegerForKey(VersionKey);
    return create();
}
