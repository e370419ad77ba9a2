/*
 * Connects the digit-group editing of its base class to values that count audio frames. The
 * overrides fetch the value's audio timecode and pass the count on, while text, segments and
 * stepping stay with the base. There are no settings, so an archive carries at most a version
 * number.
 */
#include "Framework/Timecode/HCOneDAudioTimecodeFormatDeputy.h"

#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Platform/Foundation/Coder.h"

PLAT_DEFINE_CLASS(HCOneDAudioTimecodeFormatDeputy)

namespace {

constexpr std::string_view VersionKey = "NSQorOneDAudioTimecodeFormatDeputyVersion";

// Null for a value of another kind, which the methods below treat as a count of 0 or as nothing to
// change.
HCOneDimensionalAudioTimecode* counted(const plat::Value& value)
{
    return dynamic_cast<HCOneDimensionalAudioTimecode*>(value.object().get());
}

} // namespace

std::uint64_t HCOneDAudioTimecodeFormatDeputy::frames(const plat::Value& value) const
{
    auto* timecode = counted(value);
    return timecode ? timecode->audioFrames() : 0;
}

void HCOneDAudioTimecodeFormatDeputy::setFramesOf(const plat::Value& value, std::uint64_t count) const
{
    if (auto* timecode = counted(value))
        timecode->setAudioFrames(count);
}

void HCOneDAudioTimecodeFormatDeputy::addFramesTo(const plat::Value& value, std::uint64_t count) const
{
    if (auto* timecode = counted(value))
        timecode->addAudioFrames(count);
}

void HCOneDAudioTimecodeFormatDeputy::subtractFramesFrom(const plat::Value& value, std::uint64_t count) const
{
    if (auto* timecode = counted(value))
        timecode->subtractAudioFrames(count);
}

void HCOneDAudioTimecodeFormatDeputy::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding())
        coder.encodeInteger(classVersion, VersionKey);
}

plat::Ref<HCOneDAudioTimecodeFormatDeputy> HCOneDAudioTimecodeFormatDeputy::createWithCoder(plat::Coder& coder)
{
    // An unkeyed archive holds no data for this class, so nothing may be read from it.
    if (coder.allowsKeyedCoding())
        (void)coder.decodeIntegerForKey(VersionKey);
    return create();
}
