/*
 * Copies and archives the frame rate and time scale of the custom timecode mode. Keyed coders
 * store the two fields by name, others as a fixed sequence, and the decoder branches on the same
 * test as the encoder, so the two must change together.
 */
#include "Framework/Timecode/HCCustomVideoModeInfo.h"

#include "Framework/Timecode/Internal/HCTimecodeSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Coder.h"

HC_DEFINE_TIMECODE_CLASS(_HCCustomVideoModeInfo, _HCCustomVideoModeInfo::archivedClassName, 0)

namespace {
// These strings are part of the archive format; with other keys, existing archives would no longer
// give their values.
constexpr std::string_view FrameRateKey = "_NSQorCustomVideoModeInfoFrameRate";
constexpr std::string_view PreferredTimeScaleKey = "_NSQorCustomVideoModeInfoPreferredTimeScale";
}

plat::Ref<plat::Object> _HCCustomVideoModeInfo::clone() const
{
    auto record = create();
    record->m_frameRate = m_frameRate;
    record->m_preferredTimeScale = m_preferredTimeScale;
    return record;
}

void _HCCustomVideoModeInfo::encodeWithCoder(plat::Coder& coder) const
{
    if (coder.allowsKeyedCoding()) {
        coder.encodeDouble(m_frameRate, FrameRateKey);
        coder.encodeInt32(m_preferredTimeScale, PreferredTimeScaleKey);
        return;
    }
    // "di" stands for a double and then a 32-bit int; order and types must match the decodeValues
    // call below.
    coder.encodeValues("di", &m_frameRate, &m_preferredTimeScale);
}

plat::Ref<_HCCustomVideoModeInfo> _HCCustomVideoModeInfo::createWithCoder(plat::Coder& coder)
{
    auto record = create();
    if (coder.allowsKeyedCoding()) {
        record->m_frameRate = coder.decodeDoubleForKey(FrameRateKey);
        record->m_preferredTimeScale = coder.decodeInt32ForKey(PreferredTimeScaleKey);
    } else {
        coder.decodeValues("di", &record->m_frameRate, &record->m_preferredTimeScale);
    }
    return record;
}

void _HCCustomVideoModeInfo::mapArchivedClassName(plat::Coder& coder)
{
    // The two decoder classes register a class name through different calls; any other coder is
    // left as it is.
    if (auto* keyed = dynamic_cast<plat::KeyedUnarchiver*>(&coder))
        keyed->setClass(&staticClass(), archivedClassName);
    else if (auto* sequential = dynamic_cast<plat::Unarchiver*>(&coder))
        sequential->decodeClassName(archivedClassName, &staticClass());
}
