#include "Framework/Timecode/HCUtilityTimecodeFormatter.h"

#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Framework/Timecode/_HCTimecodeFormatterDeputyCollection.h"
#include "Platform/Foundation/Scanner.h"
#include "Platform/Foundation/Text.h"

PLAT_DEFINE_CLASS(HCUtilityTimecodeFormatter)

plat::Ref<HCUtilityTimecodeFormatter> HCUtilityTimecodeFormatter::createWithFormatter(const HCTimecodeFormatter& other)
{
    auto formatter = plat::makeObject<HCUtilityTimecodeFormatter>();
    formatter->prepareDefaults();
    formatter->setTimecodeFormat(other.timecodeFormat());
    formatter->setAllowsNegative(other.allowsNegative());
    for (HCTimecodeFormat format = 0; format < HCTimecodeFormatCount; ++format) {
        auto deputy = other.deputyForFormat(format);
        formatter->setDeputy(deputy ? plat::objectCast<HCFormatDeputy>(deputy->clone()) : nullptr, format);
    }
    formatter->HCTimecodeFormatter::setSMPTEHas24HourRollover(false);
    formatter->HCTimecodeFormatter::setHMSHas24HourRollover(false);
    return formatter;
}

plat::Ref<HCUtilityTimecodeFormatter> HCUtilityTimecodeFormatter::createWithCoder(plat::Coder& coder)
{
    auto formatter = plat::makeObject<HCUtilityTimecodeFormatter>();
    decodeInto(*formatter, coder);
    return formatter;
}

plat::Ref<plat::Object> HCUtilityTimecodeFormatter::clone() const
{
    auto formatter = plat::makeObject<HCUtilityTimecodeFormatter>();
    copyInto(*formatter);
    return formatter;
}

bool HCUtilityTimecodeFormatter::getObjectValue(plat::Value* out, std::string_view text, std::string* errorDescription)
{
    // The deputy never sees a sign, so the entry is absolute.
    auto scanner = plat::Scanner::localizedScannerWithString(text);
    std::string signs;
    (void)scanner.scanCharactersFromSet(plat::CharacterSet::fromString("+-"), &signs);
    const std::string rest = signs.empty() ? std::string(text) : plat::substringFrom(text, scanner.scanLocation());
    plat::Value result;
    if (!Super::getObjectValue(&result, rest, errorDescription))
        return false;
    auto* timecode = dynamic_cast<HCBasicTimecode*>(result.object().get());
    if (timecode && !signs.empty())
        timecode->setIsNegative(signs.find('-') != std::string::npos);
    if (timecode && timecode->isNegative() && !allowsNegative())
        timecode->clearTimecode();
    if (out)
        *out = std::move(result);
    return true;
}
