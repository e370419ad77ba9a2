#include "Framework/Timecode/HCVideoTimecode.h"

#include "Framework/Timecode/HCTimecodeUtilities.h"
#include "Framework/Timecode/Internal/HCTimecodeExact.h"
#include "Framework/Timecode/Internal/HCTimecodeModeTable.h"
#include "Framework/Timecode/Internal/HCTimecodeSupport.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <array>
#include <cmath>
#include <limits>
#include <vector>

using hcdetail::checkedInteger;
using hcdetail::Held;
using plat::MediaTime;

HC_DEFINE_TIMECODE_CLASS(HCVideoTimecode, HCVideoTimecode::archivedClassName, HCVideoTimecode::classVersion)

namespace {

constexpr std::string_view SourceFile = "Framework/HCVideoTimecode";
constexpr std::string_view InvalidModeSMPTEText
    = "HCVideoTimecode: Can't provide SMPTE information in mode HCSMPTETimecodeModeInvalid";
constexpr std::string_view InvalidModeFramesText
    = "HCVideoTimecode: No video frame information in mode HCSMPTETimecodeModeInvalid";
constexpr std::int32_t MaximumTimeScale = std::numeric_limits<std::int32_t>::max();

HCSMPTETimecodeMode s_fallbackMode = HCSMPTETimecodeMode_24;
bool s_loggedDegenerateSeconds = false;

// The timecode's numeric test. A time scale of 0 counts as invalid, as the media-time arithmetic
// takes it, so no frame or field computation divides by it.
bool isNumericTime(const MediaTime& time)
{
    return time.isNumeric() && time.timescale != 0;
}

MediaTime convertHalfAway(MediaTime time, std::uint64_t scale)
{
    if (scale == 0 || scale > static_cast<std::uint64_t>(MaximumTimeScale))
        return MediaTime::invalid();
    return plat::convertScale(time, static_cast<std::int32_t>(scale), plat::MediaTimeRounding::HalfAwayFromZero);
}

// A count read as a field: beyond the signed range it stays at the largest field.
std::int64_t asField(std::uint64_t count)
{
    return static_cast<std::int64_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::int64_t>::max()));
}

// Frames per minute, ten minutes and hour of a (nominal) rate; drop-frame rates lose 2 labels a
// minute per 30 fps except every tenth minute.
std::uint32_t framesPer(double nominal, bool drop, double seconds, double droppedPer30)
{
    double dropped = drop ? checkedInteger<std::uint32_t>(droppedPer30 * nominal / 30.0) : 0;
    return checkedInteger<std::uint32_t>(seconds * nominal - dropped);
}

// The custom record of every value that has not written one of its own; never changed.
const plat::Ref<_HCCustomVideoModeInfo>& emptyCustomVideoModeInfo()
{
    static const auto* s_record = new plat::Ref<_HCCustomVideoModeInfo>(_HCCustomVideoModeInfo::create());
    return *s_record;
}

} // namespace

// ---- Construction ----

// Values of the fixed modes never change their custom record, and values are copied often, so
// they share one empty record until a write gives them their own.
HCVideoTimecode::HCVideoTimecode()
    : m_customVideoModeInfo(emptyCustomVideoModeInfo())
{
}

_HCCustomVideoModeInfo& HCVideoTimecode::ownCustomVideoModeInfo()
{
    if (m_customVideoModeInfo == emptyCustomVideoModeInfo())
        m_customVideoModeInfo = _HCCustomVideoModeInfo::create();
    return *m_customVideoModeInfo;
}

plat::Ref<_HCCustomVideoModeInfo> HCVideoTimecode::archivedCustomVideoModeInfo() const
{
    // Archived side by side, values sharing the empty record would come back sharing one.
    if (m_customVideoModeInfo == emptyCustomVideoModeInfo())
        return _HCCustomVideoModeInfo::create();
    return m_customVideoModeInfo;
}

const _HCCustomVideoModeInfo& HCVideoTimecode::customVideoModeInfo() const
{
    return *m_customVideoModeInfo;
}

plat::Ref<HCVideoTimecode> HCVideoTimecode::create()
{
    auto timecode = plat::makeObject<HCVideoTimecode>();
    timecode->init();
    return timecode;
}

plat::Ref<HCVideoTimecode> HCVideoTimecode::createWithTime(MediaTime time, HCSMPTETimecodeMode mode)
{
    auto timecode = plat::makeObject<HCVideoTimecode>();
    timecode->initWithTime(time, mode);
    return timecode;
}

plat::Ref<HCVideoTimecode> HCVideoTimecode::createWithTime(
    MediaTime time, MediaTime frameDuration, std::int64_t dropFrame)
{
    auto timecode = plat::makeObject<HCVideoTimecode>();
    timecode->initWithTime(time, frameDuration, dropFrame);
    return timecode;
}

plat::Ref<HCVideoTimecode> HCVideoTimecode::createWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode)
{
    auto timecode = plat::makeObject<HCVideoTimecode>();
    timecode->initWithTimecodeNumberValue(number, timeRate, mode);
    return timecode;
}

plat::Ref<HCVideoTimecode> HCVideoTimecode::_initForCopy() const
{
    return plat::makeObject<HCVideoTimecode>();
}

void HCVideoTimecode::init()
{
    m_time = MediaTime::zero();
    m_mode = HCSMPTETimecodeMode_2997Drop;
}

void HCVideoTimecode::initWithTime(MediaTime time, HCSMPTETimecodeMode mode)
{
    m_mode = mode;
    if (isNumericTime(time)) {
        setHeldTime(time);
        return;
    }
    plat::log(plat::format("ERROR: %@ initialized with non-numeric tarnTime. Using kTarnTimeZero instead.", *this));
    m_time = MediaTime::zero();
}

void HCVideoTimecode::initWithTime(MediaTime time, MediaTime frameDuration, std::int64_t dropFrame)
{
    HCSMPTETimecodeMode mode = modeForFrameDuration(frameDuration, dropFrame);
    initWithTime(time, mode);
    if (mode == HCSMPTETimecodeModeCustom)
        setCustomVideoFrameRate(1.0 / plat::seconds(frameDuration));
}

void HCVideoTimecode::initWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode)
{
    m_mode = mode;
    if (timeRate == HCTimecodeUseSeconds) {
        m_useSeconds = true;
        m_time = MediaTime::invalid();
        m_seconds = number.doubleValue();
        privateNormalizeSecondsValue();
        return;
    }
    std::uint64_t ticks = hcdetail::unsignedOfNumber(number);
    if (timeRate == HCTimecodeBestTimeRate) {
        timeRate = (mode == HCSMPTETimecodeModeCustom || mode == HCSMPTETimecodeModeInvalid)
            ? HCTimecodeSCRTimeRate
            : HCVideoTimecode::minimumTickRateForMode(mode);
    }
    m_time = _tarnTimeFromOldTimeValue(ticks, timeRate, false);
}

// ---- Modes and time rates ----

std::uint64_t HCVideoTimecode::minimumTickRateForMode(HCSMPTETimecodeMode mode)
{
    constexpr std::string_view method = "minimumTickRateForMode:";
    if (const auto* info = hcdetail::modeInfo(mode))
        return info->minimumTickRate;
    if (mode == HCSMPTETimecodeModeInvalid)
        return 1;
    if (mode == HCSMPTETimecodeModeCustom)
        plat::assertionFailureInMethod(
            method, nullptr, SourceFile, __LINE__, "Can't find minimum tick rate for Custom mode");
    plat::assertionFailureInMethod(
        method, nullptr, SourceFile, __LINE__, plat::format("Can't find minimum tick rate for unkown mode: %ld", mode));
    return 0;
}

std::uint64_t HCVideoTimecode::timeRateForTimecodeModes(
    std::span<const HCSMPTETimecodeMode> modes, std::span<const std::uint64_t> otherTimeRates)
{
    std::vector<std::uint64_t> rates(otherTimeRates.begin(), otherTimeRates.end());
    for (std::uint64_t rate : rates) {
        if (rate == 0)
            plat::assertionFailureInMethod("timeRateForTimecodeModes:otherTimeRates:", nullptr, SourceFile, __LINE__,
                "Can't calculate time rate from zero.");
    }
    for (HCSMPTETimecodeMode mode : modes)
        rates.push_back(minimumTickRateForMode(mode));
    if (rates.empty())
        return HCTimecodeSCRTimeRate;
    std::uint64_t result = rates.front();
    for (std::size_t i = 1; i < rates.size(); ++i)
        result = _HCTimecodeUtilityLCM(result, rates[i]);
    return result;
}

HCSMPTETimecodeMode HCVideoTimecode::fallbackTimecodeMode()
{
    return s_fallbackMode;
}

void HCVideoTimecode::setFallbackTimecodeMode(HCSMPTETimecodeMode mode)
{
    s_fallbackMode
        = (mode == HCSMPTETimecodeModeCustom || mode == HCSMPTETimecodeModeInvalid) ? HCSMPTETimecodeMode_24 : mode;
}

HCSMPTETimecodeMode HCVideoTimecode::modeForFrameDuration(MediaTime d, std::int64_t dropFrame)
{
    if (!isNumericTime(d) || plat::compare(d, MediaTime::zero()) == 0)
        return s_fallbackMode;
    auto is
        = [&](std::int64_t value, std::int32_t scale) { return plat::compare(d, MediaTime::make(value, scale)) == 0; };
    if (is(2002, 60000) || is(100, 2997))
        return dropFrame == 1 ? HCSMPTETimecodeMode_2997Drop
            : dropFrame == 2  ? HCSMPTETimecodeMode_2997Duration
                              : HCSMPTETimecodeMode_2997;
    if (is(1001, 24000))
        return dropFrame == 2 ? HCSMPTETimecodeMode_23976Duration : HCSMPTETimecodeMode_23976;
    if (is(100, 2400))
        return HCSMPTETimecodeMode_24;
    if (is(100, 2500))
        return HCSMPTETimecodeMode_25;
    if (is(100, 3000))
        return HCSMPTETimecodeMode_30;
    if (is(100, 5000))
        return HCSMPTETimecodeMode_50;
    if (is(1001, 60000))
        return dropFrame == 1 ? HCSMPTETimecodeMode_5994Drop
            : dropFrame == 2  ? HCSMPTETimecodeMode_5994Duration
                              : HCSMPTETimecodeMode_5994;
    if (is(100, 6000))
        return HCSMPTETimecodeMode_60;
    if (is(100, 9000))
        return HCSMPTETimecodeMode_90;
    if (is(100, 10000))
        return HCSMPTETimecodeMode_100;
    if (is(100, 12000))
        return HCSMPTETimecodeMode_120;
    return HCSMPTETimecodeModeCustom;
}

double HCVideoTimecode::videoFrameRate() const
{
    if (const auto* info = hcdetail::modeInfo(m_mode))
        return info->videoFrameRate;
    if (m_mode == HCSMPTETimecodeModeCustom) {
        if (m_customVideoModeInfo->frameRate() != 0.0)
            return m_customVideoModeInfo->frameRate();
        return m_useSeconds ? 1.0 : static_cast<double>(m_time.timescale);
    }
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("videoFrameRate", this, SourceFile, __LINE__,
            "HCVideoTimecode: no video frame rate for HCSMPTETimecodeModeInvalid");
    else
        plat::assertionFailureInMethod(
            "videoFrameRate", this, SourceFile, __LINE__, "-[HCVideoTimecode videoFrameRate] unknown timecode mode");
    return 30.0;
}

double HCVideoTimecode::nominalFrameRate() const
{
    if (const auto* info = hcdetail::modeInfo(m_mode))
        return info->nominalFrameRate;
    return videoFrameRate();
}

bool HCVideoTimecode::isDuration() const
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("isDuration", this, SourceFile, __LINE__, InvalidModeSMPTEText);
    const auto* info = hcdetail::modeInfo(m_mode);
    return info && info->fields == hcdetail::FieldKind::ClockTime;
}

bool HCVideoTimecode::isDropFrame() const
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("isDropFrame", this, SourceFile, __LINE__, InvalidModeSMPTEText);
    const auto* info = hcdetail::modeInfo(m_mode);
    return info && info->fields == hcdetail::FieldKind::DropFrameCount;
}

std::uint64_t HCVideoTimecode::_bestTimeScale() const
{
    if (const auto* info = hcdetail::modeInfo(m_mode))
        return info->minimumTickRate;
    if (m_mode == HCSMPTETimecodeModeCustom)
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(m_customVideoModeInfo->preferredTimeScale()));
    return HCVideoTimecode::minimumTickRateForMode(m_mode);
}

std::uint32_t HCVideoTimecode::privateFramesPerMinute() const
{
    const double n = nominalFrameRate(); // asked before isDropFrame, as ever
    return framesPer(n, isDropFrame(), 60.0, 2.0);
}

std::uint32_t HCVideoTimecode::privateFramesPerTenMinutes() const
{
    const double n = nominalFrameRate();
    return framesPer(n, isDropFrame(), 600.0, 18.0);
}

std::uint32_t HCVideoTimecode::privateFramesPerHour() const
{
    const double n = nominalFrameRate();
    return framesPer(n, isDropFrame(), 3600.0, 108.0);
}

// ---- Representation ----

double HCVideoTimecode::heldValue() const
{
    return m_useSeconds ? m_seconds : static_cast<double>(m_time.value);
}

double HCVideoTimecode::secondsOfValue() const
{
    return m_useSeconds ? m_seconds : plat::seconds(m_time);
}

void HCVideoTimecode::setHeldTime(MediaTime time)
{
    if (isNumericTime(time) && time.timescale < 0) {
        // A negative scale is read as written (-3600/-2400 is 1.5 s) and kept at the positive one.
        const std::int32_t positive
            = time.timescale == std::numeric_limits<std::int32_t>::min() ? MaximumTimeScale : -time.timescale;
        time = plat::convertScale(time, positive, plat::MediaTimeRounding::HalfAwayFromZero);
    }
    m_time = time;
}

MediaTime HCVideoTimecode::timeValue() const
{
    return m_useSeconds ? MediaTime::invalid() : m_time;
}

void HCVideoTimecode::setTimeValue(MediaTime time)
{
    m_useSeconds = false;
    if (isNumericTime(time)) {
        setHeldTime(time);
        return;
    }
    plat::log(plat::format("ERROR: %@ setTimeValue: sent non-numeric tarnTime. Using kTarnTimeZero instead.", *this));
    m_time = MediaTime::zero();
}

std::uint64_t HCVideoTimecode::timeRate() const
{
    if (m_useSeconds)
        return 1;
    return isNumericTime(m_time) ? static_cast<std::uint64_t>(m_time.timescale) : 1;
}

void HCVideoTimecode::setTimeRate(std::uint64_t rate)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set time rate with non-numeric internal time. Timecode unchanged");
        return;
    }
    if (rate == HCTimecodeBestTimeRate)
        rate = _bestTimeScale();
    bool toSeconds = rate == HCTimecodeUseSeconds;
    if (toSeconds == m_useSeconds) {
        if (!m_useSeconds && rate != static_cast<std::uint64_t>(m_time.timescale))
            m_time = convertHalfAway(m_time, static_cast<std::uint64_t>(_timeScaleForTimeRate(rate)));
        return;
    }
    if (toSeconds) {
        m_seconds = plat::seconds(m_time);
        m_time = MediaTime::invalid();
    } else {
        bool negative = isNegative();
        auto ticks = checkedInteger<std::uint64_t>(static_cast<double>(rate) * std::fabs(m_seconds));
        m_time = _tarnTimeFromOldTimeValue(ticks, rate, negative);
    }
    m_useSeconds = toSeconds;
}

plat::Value HCVideoTimecode::timecodeNumberValue() const
{
    if (m_useSeconds)
        return m_seconds;
    return static_cast<std::int64_t>(m_time.value);
}

void HCVideoTimecode::setTimecodeNumberValue(const plat::Value& number)
{
    if (m_useSeconds) {
        m_seconds = number.doubleValue();
        privateNormalizeSecondsValue();
        return;
    }
    constexpr std::uint64_t maxed = std::numeric_limits<std::uint64_t>::max();
    double asDouble = number.doubleValue();
    std::uint64_t ticks = hcdetail::unsignedOfNumber(number);
    if (asDouble < 0 || std::isnan(asDouble) || asDouble >= 18446744073709551616.0 || ticks == maxed) {
        plat::log("ticks maxed out");
        ticks = maxed;
    }
    std::uint64_t rate = timeRate();
    bool negative = isNegative() && ticks != 0;
    m_time = _tarnTimeFromOldTimeValue(ticks, rate, negative);
}

void HCVideoTimecode::privateSetMagnitudeNumberValue(const plat::Value& magnitude)
{
    if (m_useSeconds && isNegative())
        setTimecodeNumberValue(-magnitude.doubleValue());
    else
        setTimecodeNumberValue(magnitude);
}

void HCVideoTimecode::setTimecodeMode(HCSMPTETimecodeMode mode)
{
    m_mode = mode;
    // A mode without a usable scale (the custom mode before its rate is set, unknown modes) keeps
    // the time as it is rather than losing it to an invalid conversion.
    std::uint64_t best = _bestTimeScale();
    if (best >= 1 && best <= static_cast<std::uint64_t>(MaximumTimeScale))
        m_time = convertHalfAway(m_time, best);
}

plat::Ref<HCVideoTimecode> HCVideoTimecode::timecodePreservingSMPTEWithMode(HCSMPTETimecodeMode mode) const
{
    auto result = std::static_pointer_cast<HCVideoTimecode>(clone());
    std::int64_t h = 0, m = 0, s = 0, f = 0, sf = 0;
    getSMPTEHours(&h, &m, &s, &f, &sf, nullptr);
    result->setTimecodeMode(mode);
    result->setSMPTEHours(h);
    result->setSMPTEMinutes(m);
    result->setSMPTESeconds(s);
    result->setSMPTEFrames(f);
    result->setSMPTESubframes(sf);
    return result;
}

void HCVideoTimecode::setCustomVideoFrameRate(double rate)
{
    if (m_mode != HCSMPTETimecodeModeCustom)
        return;
    if (!std::isfinite(rate) || rate < 1.0) {
        plat::log(plat::format("WARNING: -[HCVideoTimecode %@] passed invalid frames per second: %f. Using 30 fps.",
            "setCustomVideoFrameRate:", rate));
        rate = 30.0;
    }
    _HCCustomVideoModeInfo& record = ownCustomVideoModeInfo();
    record.setFrameRate(rate);
    // A whole rate beyond the 32-bit time scale cannot be its own scale; it takes the SCR rate
    // like a fractional one.
    bool whole = rate == std::floor(rate) && rate <= static_cast<double>(MaximumTimeScale);
    record.setPreferredTimeScale(
        whole ? static_cast<std::int32_t>(rate) : static_cast<std::int32_t>(HCTimecodeSCRTimeRate));
    if (!m_useSeconds)
        m_time = convertHalfAway(m_time, static_cast<std::uint64_t>(record.preferredTimeScale()));
}

MediaTime HCVideoTimecode::_tarnTimeFromOldTimeValue(std::uint64_t ticks, std::uint64_t rate, bool negative) const
{
    constexpr std::uint64_t epochSpan = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::int32_t scale = _timeScaleForTimeRate(rate);
    std::int64_t value = 0;
    std::int64_t epoch = 0;
    if (ticks <= epochSpan) {
        value = static_cast<std::int64_t>(ticks);
    } else {
        // Counts beyond 63 bits go on in epoch 1; the one count that still does not fit (the
        // "maxed out" count) stays at the largest value.
        epoch = 1;
        value = static_cast<std::int64_t>(std::min(ticks - epochSpan, epochSpan));
    }
    if (negative)
        value = -value;
    return MediaTime::makeWithEpoch(value, scale, epoch);
}

std::int32_t HCVideoTimecode::_timeScaleForTimeRate(std::uint64_t rate) const
{
    if (rate < (std::uint64_t(1) << 31))
        return static_cast<std::int32_t>(rate);
    std::uint64_t best = _bestTimeScale();
    return best > static_cast<std::uint64_t>(MaximumTimeScale) ? 0 : static_cast<std::int32_t>(best);
}

bool HCVideoTimecode::heldAtTimeScale(std::uint64_t scale) const
{
    return scale != 0 && scale <= static_cast<std::uint64_t>(MaximumTimeScale)
        && scale == static_cast<std::uint64_t>(m_time.timescale) && m_time.isNumeric();
}

HCVideoTimecode::FieldTime HCVideoTimecode::storedTime() const
{
    if (m_useSeconds)
        return { { true, 0, std::fabs(m_seconds) }, 1 };
    // (A time that is not numeric may have no scale: it has no frames to count either.)
    return { { false, hcdetail::magnitude(m_time.value), 0.0 },
        static_cast<std::uint64_t>(std::max<std::int32_t>(m_time.timescale, 0)) };
}

HCVideoTimecode::FieldTime HCVideoTimecode::fieldTime() const
{
    if (m_useSeconds)
        return storedTime();
    const std::uint64_t best = _bestTimeScale();
    if (heldAtTimeScale(best))
        return storedTime();
    const MediaTime converted = convertHalfAway(m_time, best);
    if (!isNumericTime(converted) || static_cast<std::uint64_t>(converted.timescale) != best) {
        plat::log(plat::format("WARNING: %@ can't convert timescale to get integer number of ticks per frame.", *this));
        return storedTime();
    }
    return { { false, hcdetail::magnitude(converted.value), 0.0 }, best };
}

void HCVideoTimecode::_normalizeTimeScaleForFrameRateIfNecessary()
{
    if (m_useSeconds)
        return;
    const std::uint64_t best = _bestTimeScale();
    if (heldAtTimeScale(best))
        return;
    const MediaTime converted = convertHalfAway(m_time, best);
    if (isNumericTime(converted) && static_cast<std::uint64_t>(converted.timescale) == best) {
        m_time = converted;
        return;
    }
    plat::log(plat::format("WARNING: %@ can't convert timescale to get integer number of ticks per frame.", *this));
}

double HCVideoTimecode::_doubleFrameTime() const
{
    const double rate = videoFrameRate();
    if (m_useSeconds)
        return 1.0 / rate;
    return std::round(static_cast<double>(m_time.timescale) * 1000.0 / rate) * 0.001;
}

void HCVideoTimecode::privateNormalizeSecondsValue()
{
    if (m_seconds == 0.0 || !(m_seconds > -0.000001 && m_seconds < 0.000001))
        return;
    if (!s_loggedDegenerateSeconds) {
        s_loggedDegenerateSeconds = true;
        plat::log(
            plat::format("HCVideoTimecode WARNING: Degenerate value for seconds (%e) from -setTimecodNumberValue: "
                         "or -initWithTimecodeNumberValue:::. Normalizing to 0. Will only log once.",
                m_seconds));
    }
    m_seconds = 0.0;
}

// ---- Sign ----

bool HCVideoTimecode::isNegative() const
{
    if (!hasNumericValue()) {
        plat::log("ERROR: -[HCVideoTimecode isNegative] can't get numeric info from non-numeric time, returning NO");
        return false;
    }
    if (m_useSeconds)
        return m_seconds < 0.0;
    // compare(time, zero) < 0 for a numeric time (held at a positive scale): the epoch decides,
    // then the sign of the value.
    if (m_time.epoch != 0)
        return m_time.epoch < 0;
    return m_time.value < 0;
}

void HCVideoTimecode::setIsNegative(bool negative)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: -[HCVideoTimecode setIsNegative:] ignored for non-numeric time");
        return;
    }
    if (isNegative() == negative)
        return;
    if (m_useSeconds)
        m_seconds = -m_seconds;
    else
        m_time.value = hcdetail::negated(m_time.value);
}

void HCVideoTimecode::clearTimecode()
{
    if (m_useSeconds)
        m_seconds = 0.0;
    else if (isNumericTime(m_time))
        m_time = MediaTime { 0, m_time.timescale, MediaTime::ValidFlag, 0 };
    else
        m_time = MediaTime::zero();
}

// ---- Seconds ----

double HCVideoTimecode::seconds() const
{
    if (!hasNumericValue())
        plat::log("ERROR: Non-numeric internal time will return NaN or \u00b1inf for seconds");
    return secondsOfValue();
}

void HCVideoTimecode::setSeconds(double value)
{
    if (m_useSeconds) {
        m_seconds = value;
        privateNormalizeSecondsValue();
        return;
    }
    std::int32_t previous = m_time.timescale;
    m_time = MediaTime::makeWithSeconds(value, previous);
    if (m_time.timescale != previous)
        plat::log("WARNING: HCTimecode time scale changed in -setSeconds:. May cause problems down the line.");
}

plat::Value HCVideoTimecode::privateTimeForSeconds(double value) const
{
    if (m_useSeconds)
        return value;
    return checkedInteger<std::uint64_t>(static_cast<double>(timeRate()) * value + 0.5);
}

// ---- Video frames ----
//
// Frames are counted on the exact frame rate of the mode (30000/1001 at 29.97, the custom rate's
// own value), at the time scale fields are read at; see Internal/HCTimecodeExact.h.

namespace {

// A frame lasts per/frames seconds, or scale × per/frames ticks. (Here and in the two below:
// small and asked for every read, so the compiler may fold them into their callers.)
inline std::optional<hcdetail::Grid> gridOfRate(
    const std::optional<hcdetail::ExactRate>& rate, const hcdetail::HeldTime& time)
{
    if (!rate || (!time.held.inSeconds && time.scale == 0))
        return std::nullopt;
    const hcdetail::UInt128 per = rate->per;
    return hcdetail::Grid::make(0, time.held.inSeconds ? per : per * time.scale, rate->frames);
}

inline hcdetail::FrameCount countFrames(const std::optional<hcdetail::Grid>& grid, const Held& time)
{
    if (!grid)
        return {};
    constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t starts = hcdetail::instantsAtOrBefore(*grid, time);
    const std::uint64_t whole = starts == 0 ? 0 : (starts == most ? most : starts - 1);
    return { whole, hcdetail::stepsPast(*grid, whole, time) };
}

} // namespace

std::optional<hcdetail::ExactRate> HCVideoTimecode::exactFrameRate() const
{
    if (const auto* info = hcdetail::modeInfo(m_mode))
        return info->rate;
    const double rate = videoFrameRate();
    if (!(rate > 0.0))
        return std::nullopt;
    const hcdetail::Ratio exact = hcdetail::exactRatio(rate);
    return hcdetail::ExactRate { static_cast<std::uint64_t>(exact.num), static_cast<std::uint64_t>(exact.den) };
}

std::optional<hcdetail::Grid> HCVideoTimecode::frameGrid(
    const std::optional<hcdetail::ExactRate>& rate, const FieldTime& time)
{
    return gridOfRate(rate, time);
}

HCVideoTimecode::Frames HCVideoTimecode::framesOf(const std::optional<hcdetail::Grid>& grid, const FieldTime& time)
{
    return countFrames(grid, time.held);
}

namespace {

// The nearest frame (halves up): the number of half frames, 1/2, 3/2, ..., at or before the time.
std::uint64_t nearestFrames(const std::optional<hcdetail::Grid>& grid, const Held& time)
{
    if (!grid)
        return 0;
    return hcdetail::instantsAtOrBefore(hcdetail::Grid::make(grid->step, 2 * grid->step, 2 * grid->scale), time);
}

} // namespace

Held HCVideoTimecode::timeOfFrames(std::uint64_t frames) const
{
    const FieldTime time = storedTime();
    if (const auto grid = frameGrid(exactFrameRate(), time))
        return hcdetail::placeInstant(*grid, frames, m_useSeconds);
    // A rate that is no positive number: no time in ticks, NaN or the division in seconds.
    return { m_useSeconds, 0, static_cast<double>(frames) / videoFrameRate() };
}

std::uint64_t HCVideoTimecode::privateWholeVideoFrames() const
{
    if (!hasNumericValue())
        return 0;
    const FieldTime time = fieldTime();
    return framesOf(frameGrid(exactFrameRate(), time), time).whole;
}

double HCVideoTimecode::privateVideoFramesFractionalPart() const
{
    if (!hasNumericValue())
        return 0.0;
    const FieldTime time = fieldTime();
    return framesOf(frameGrid(exactFrameRate(), time), time).fraction;
}

std::uint64_t HCVideoTimecode::videoFrames() const
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't calculate video frames with non-numeric time. Returning 0");
        return 0;
    }
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("videoFrames", this, SourceFile, __LINE__, InvalidModeFramesText);
    const FieldTime time = fieldTime();
    const auto grid = frameGrid(exactFrameRate(), time);
    return isDuration() ? nearestFrames(grid, time.held) : framesOf(grid, time).whole;
}

std::int64_t HCVideoTimecode::signedVideoFrames() const
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't calculate video frames with non-numeric time. Returning 0");
        return 0;
    }
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("signedVideoFrames", this, SourceFile, __LINE__, InvalidModeFramesText);
    const FieldTime time = fieldTime();
    const auto grid = frameGrid(exactFrameRate(), time);
    const std::uint64_t frames = isDuration() ? nearestFrames(grid, time.held) : framesOf(grid, time).whole;
    // The sign of the held value itself (beyond 2^63 ticks, in epoch 1, it may differ from the
    // sign of the time).
    if (!(heldValue() < 0.0))
        return asField(frames);
    return frames > std::uint64_t(std::numeric_limits<std::int64_t>::max()) ? std::numeric_limits<std::int64_t>::min()
                                                                            : -static_cast<std::int64_t>(frames);
}

void HCVideoTimecode::setVideoFrames(std::uint64_t frames)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set video frames with non-numeric time. Timecode unchanged");
        return;
    }
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("setVideoFrames:", this, SourceFile, __LINE__, InvalidModeFramesText);
    _normalizeTimeScaleForFrameRateIfNecessary();
    const Held time = timeOfFrames(frames);
    if (m_useSeconds)
        privateSetMagnitudeNumberValue(time.seconds);
    else
        setTimecodeNumberValue(time.ticks);
}

void HCVideoTimecode::setSignedVideoFrames(std::int64_t frames)
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("setSignedVideoFrames:", this, SourceFile, __LINE__, InvalidModeFramesText);
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set video frames with non-numeric time. Timecode unchanged");
        return;
    }
    _normalizeTimeScaleForFrameRateIfNecessary();
    const auto grid = frameGrid(exactFrameRate(), storedTime());
    if (m_useSeconds)
        m_seconds = grid ? hcdetail::placeSeconds(0, frames, 0.0, grid->step, grid->scale)
                         : static_cast<double>(frames) / videoFrameRate();
    else
        m_time.value = grid ? hcdetail::placeTicks(frames, 0.0, grid->step, grid->scale) : 0;
}

plat::Value HCVideoTimecode::privateTimeForVideoFrames(std::uint64_t frames) const
{
    const Held time = timeOfFrames(frames);
    if (m_useSeconds)
        return time.seconds;
    return time.ticks;
}

// ---- SMPTE fields ----
//
// Counting modes label frames through the mode's label table (Internal/HCTimecodeModeTable.h);
// the duration modes show clock time, with the frames of the last second at the frame rate.

struct HCVideoTimecode::SMPTEFields {
    std::int64_t hours = 0, minutes = 0, seconds = 0, frames = 0;
    double fraction = 0.0;
};

struct HCVideoTimecode::FieldGeometry {
    bool duration = false; // the fields show clock time
    hcdetail::LabelGeometry labels;
    std::optional<hcdetail::ExactRate> rate;
    std::optional<hcdetail::Grid> frames; // frame starts in the unit of the time
};

struct HCVideoTimecode::FieldEdit {
    FieldGeometry geometry;
    SMPTEFields fields;
};

HCVideoTimecode::FieldGeometry HCVideoTimecode::fieldGeometry(const FieldTime& time) const
{
    if (const auto* info = hcdetail::modeInfo(m_mode))
        return { info->fields == hcdetail::FieldKind::ClockTime, info->labels, info->rate,
            gridOfRate(info->rate, time) };
    // A second holds the labels up to the last, n - 0.5 truncated (24 at a custom 23.5 fps).
    const std::int64_t lastLabel = checkedInteger<std::int64_t>(nominalFrameRate() - 0.5);
    const auto rate = exactFrameRate();
    return { false,
        hcdetail::LabelGeometry::of(static_cast<std::uint64_t>(std::max<std::int64_t>(lastLabel, 0)) + 1, false), rate,
        gridOfRate(rate, time) };
}

HCVideoTimecode::SMPTEFields HCVideoTimecode::readFields() const
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("privateGetSMPTEHours:minutes:seconds:frames:fractionalFrames:", this,
            SourceFile, __LINE__, "HCVideoTimecode: Can't use SMPTE information in mode HCSMPTETimecodeModeInvalid");
    const FieldTime time = fieldTime();
    return fieldsAt(time, fieldGeometry(time));
}

HCVideoTimecode::FieldEdit HCVideoTimecode::editFields()
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("privateGetSMPTEHours:minutes:seconds:frames:fractionalFrames:", this,
            SourceFile, __LINE__, "HCVideoTimecode: Can't use SMPTE information in mode HCSMPTETimecodeModeInvalid");
    _normalizeTimeScaleForFrameRateIfNecessary();
    const FieldTime time = storedTime();
    FieldEdit edit { fieldGeometry(time), {} };
    edit.fields = fieldsAt(time, edit.geometry);
    return edit;
}

HCVideoTimecode::SMPTEFields HCVideoTimecode::fieldsAt(const FieldTime& at, const FieldGeometry& geometry) const
{
    FieldTime time = at;
    std::optional<hcdetail::Grid> frames = geometry.frames;
    if (!hasNumericValue()) {
        // A time that is not numeric has no frames (as videoFrames says), and in the duration
        // modes the clock time of its seconds, NaN or infinite.
        if (!geometry.duration) {
            plat::log("ERROR: Can't calculate video frames with non-numeric time. Returning 0");
            return {};
        }
        time = { { true, 0, std::fabs(secondsOfValue()) }, 1 };
        frames = gridOfRate(geometry.rate, time);
    }
    if (!geometry.duration) {
        const Frames counted = countFrames(frames, time.held);
        const hcdetail::LabelFields labels = hcdetail::fieldsOfFrameCount(counted.whole, geometry.labels);
        return { labels.hours, labels.minutes, labels.seconds, labels.frames, counted.fraction };
    }
    // Clock time (duration modes are modes of the table, which have a rate): whole seconds, then
    // the frames since the last whole second.
    std::int64_t whole = 0;
    Frames counted;
    if (time.held.inSeconds) {
        whole = checkedInteger<std::int64_t>(time.held.seconds);
        const hcdetail::ExactRate rate = *geometry.rate;
        counted = countFrames(
            hcdetail::Grid::make(static_cast<hcdetail::UInt128>(whole) * rate.frames, rate.per, rate.frames),
            time.held);
    } else {
        whole = static_cast<std::int64_t>(time.held.ticks / time.scale);
        FieldTime since = time;
        since.held.ticks -= static_cast<std::uint64_t>(whole) * time.scale;
        counted = countFrames(frames, since.held);
    }
    return { whole / 3600, (whole % 3600) / 60, whole % 60, asField(counted.whole), counted.fraction };
}

void HCVideoTimecode::privateGetSMPTEHours(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds,
    std::int64_t* frames, double* fractionalFrames) const
{
    const SMPTEFields fields = readFields();
    if (hours)
        *hours = fields.hours;
    if (minutes)
        *minutes = fields.minutes;
    if (seconds)
        *seconds = fields.seconds;
    if (frames)
        *frames = fields.frames;
    if (fractionalFrames)
        *fractionalFrames = fields.fraction;
}

void HCVideoTimecode::readSMPTE(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* frames,
    std::int64_t* subframes, std::int64_t* quarterFrames) const
{
    double fraction = 0.0;
    privateGetSMPTEHours(hours, minutes, seconds, frames, &fraction);
    // The thousandth of a frame keeps a fraction written as k/4 or k/80 from reading back one less.
    const bool whole = fraction == 0.0;
    if (quarterFrames)
        *quarterFrames = whole ? 0 : checkedInteger<std::int64_t>(std::min(3.0, (fraction + 0.001) * 4.0));
    if (subframes)
        *subframes = whole ? 0 : checkedInteger<std::int64_t>(std::min(79.0, (fraction + 0.001) * 80.0));
}

bool HCVideoTimecode::checkNumericForGetter(const char* field) const
{
    if (hasNumericValue())
        return true;
    plat::log(plat::format("ERROR: Can't get SMPTE %s with non-numeric time. Returning 0", field));
    return false;
}

bool HCVideoTimecode::checkNumericForSetter(const char* field) const
{
    if (hasNumericValue())
        return true;
    plat::log(plat::format("ERROR: Can't set SMPTE %s with non-numeric time. Returning 0", field));
    return false;
}

void HCVideoTimecode::getSMPTEHours(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds,
    std::int64_t* frames, std::int64_t* subframes, std::int64_t* quarterFrames) const
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't get SMPTE HH:MM:FF:SS with non-numeric time. Returning 0");
        for (std::int64_t* out : { hours, minutes, seconds, frames, subframes, quarterFrames }) {
            if (out)
                *out = 0;
        }
        return;
    }
    readSMPTE(hours, minutes, seconds, frames, subframes, quarterFrames);
}

#define HC_SMPTE_GETTER(Name, field, ...)                                                                              \
    std::int64_t HCVideoTimecode::Name() const                                                                         \
    {                                                                                                                  \
        if (!checkNumericForGetter(field))                                                                             \
            return 0;                                                                                                  \
        std::int64_t value = 0;                                                                                        \
        readSMPTE(__VA_ARGS__);                                                                                        \
        return value;                                                                                                  \
    }
HC_SMPTE_GETTER(SMPTEHours, "hours", &value, nullptr, nullptr, nullptr, nullptr, nullptr)
HC_SMPTE_GETTER(SMPTEMinutes, "minutes", nullptr, &value, nullptr, nullptr, nullptr, nullptr)
HC_SMPTE_GETTER(SMPTESeconds, "seconds", nullptr, nullptr, &value, nullptr, nullptr, nullptr)
HC_SMPTE_GETTER(SMPTEFrames, "frames", nullptr, nullptr, nullptr, &value, nullptr, nullptr)
HC_SMPTE_GETTER(SMPTESubframes, "subframes", nullptr, nullptr, nullptr, nullptr, &value, nullptr)
HC_SMPTE_GETTER(SMPTEQuarterFrames, "quarterFrames", nullptr, nullptr, nullptr, nullptr, nullptr, &value)
#undef HC_SMPTE_GETTER

void HCVideoTimecode::privateSetSMPTEHours(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, double fraction)
{
    const bool negative = isNegative();
    _normalizeTimeScaleForFrameRateIfNecessary();
    writeFields({ hours, minutes, seconds, frames, fraction }, negative, fieldGeometry(storedTime()));
}

void HCVideoTimecode::writeFields(const SMPTEFields& f, bool negative, const FieldGeometry& geometry)
{
    const auto& grid = geometry.frames;
    using hcdetail::Int128;
    if (!grid) {
        // No frames to count by: a rate that is no positive number, or a time without a scale.
        const std::int64_t count
            = hcdetail::frameCountOfFields(f.hours, f.minutes, f.seconds, f.frames, geometry.labels);
        if (m_useSeconds)
            m_seconds = (static_cast<double>(count) + f.fraction) / videoFrameRate();
        else
            m_time.value = 0;
    } else if (geometry.duration) {
        // Clock time. Frames of a second or more simply add their time.
        const Int128 whole = Int128(3600) * f.hours + Int128(60) * f.minutes + f.seconds;
        if (m_useSeconds)
            m_seconds = hcdetail::placeSeconds(
                whole * static_cast<Int128>(grid->scale), f.frames, f.fraction, grid->step, grid->scale);
        else
            m_time.value = hcdetail::saturated(whole * static_cast<Int128>(storedTime().scale)
                + hcdetail::placeTicks(f.frames, f.fraction, grid->step, grid->scale));
    } else {
        const std::int64_t count
            = hcdetail::frameCountOfFields(f.hours, f.minutes, f.seconds, f.frames, geometry.labels);
        if (m_useSeconds)
            m_seconds = hcdetail::placeSeconds(0, count, f.fraction, grid->step, grid->scale);
        else
            m_time.value = hcdetail::placeTicks(count, f.fraction, grid->step, grid->scale);
    }
    if (negative) {
        if (m_useSeconds)
            m_seconds = -m_seconds;
        else
            m_time.value = hcdetail::negated(m_time.value);
    }
}

// Each field setter reads the other fields and writes them back with its own.

void HCVideoTimecode::privateSetSMPTEHours(std::int64_t hours)
{
    if (hours < 0)
        plat::assertionFailureInMethod("privateSetSMPTEHours:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEHours:] - Invalid argument");
    FieldEdit edit = editFields();
    edit.fields.hours = hours;
    writeFields(edit.fields, isNegative(), edit.geometry);
}

void HCVideoTimecode::privateSetSMPTEMinutes(std::int64_t minutes)
{
    if (minutes < 0)
        plat::assertionFailureInMethod("privateSetSMPTEMinutes:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEMinutes:] - Invalid argument");
    FieldEdit edit = editFields();
    if (minutes >= 60) {
        edit.fields.hours += 1;
        minutes -= 60;
    }
    edit.fields.minutes = minutes;
    writeFields(edit.fields, isNegative(), edit.geometry);
}

void HCVideoTimecode::privateSetSMPTESeconds(std::int64_t seconds)
{
    if (seconds < 0)
        plat::assertionFailureInMethod("privateSetSMPTESeconds:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTESeconds:] - Invalid argument");
    FieldEdit edit = editFields();
    SMPTEFields& x = edit.fields;
    if (seconds >= 60) {
        x.minutes += 1;
        if (x.minutes == 60) {
            x.minutes = 0;
            x.hours += 1;
        }
        seconds -= 60;
    }
    x.seconds = seconds;
    writeFields(x, isNegative(), edit.geometry);
}

void HCVideoTimecode::privateSetSMPTEFrames(std::int64_t frames)
{
    if (frames < 0)
        plat::assertionFailureInMethod("privateSetSMPTEFrames:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEFrames:] - Invalid argument");
    FieldEdit edit = editFields();
    const auto lastLabel = checkedInteger<std::int64_t>(nominalFrameRate() - 0.5);
    if (frames <= lastLabel) {
        edit.fields.frames = frames;
        writeFields(edit.fields, isNegative(), edit.geometry);
        return;
    }
    // The surplus rolls over by frame counting, dropped labels included.
    edit.fields.frames = 0;
    writeFields(edit.fields, isNegative(), edit.geometry);
    setVideoFrames(videoFrames() + static_cast<std::uint64_t>(frames));
}

void HCVideoTimecode::privateSetSMPTESubframes(std::int64_t subframes)
{
    if (subframes < 0)
        plat::assertionFailureInMethod("privateSetSMPTESubframes:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTESubframes:] - Invalid argument");
    FieldEdit edit = editFields();
    if (subframes >= 80) {
        edit.fields.frames += subframes / 80;
        subframes %= 80;
        if (edit.fields.frames > checkedInteger<std::int64_t>(nominalFrameRate() - 0.5)) {
            privateSetSMPTEFrames(edit.fields.frames);
            edit = editFields();
        }
    }
    edit.fields.fraction = static_cast<double>(subframes) / 80.0;
    writeFields(edit.fields, isNegative(), edit.geometry);
}

void HCVideoTimecode::privateSetSMPTEQuarterFrames(std::int64_t quarterFrames)
{
    if (quarterFrames < 0)
        plat::assertionFailureInMethod("privateSetSMPTEQuarterFrames:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEQuarterFrames:] - Invalid argument");
    FieldEdit edit = editFields();
    if (quarterFrames >= 4) {
        edit.fields.frames += quarterFrames / 4;
        quarterFrames %= 4;
        if (edit.fields.frames > checkedInteger<std::int64_t>(nominalFrameRate() - 0.5)) {
            privateSetSMPTEFrames(edit.fields.frames);
            edit = editFields();
        }
    }
    edit.fields.fraction = static_cast<double>(quarterFrames) * 0.25;
    writeFields(edit.fields, isNegative(), edit.geometry);
}

#define HC_SMPTE_SETTER(Name, PrivateName, field)                                                                      \
    void HCVideoTimecode::Name(std::int64_t value)                                                                     \
    {                                                                                                                  \
        if (!hasNumericValue() && !checkNumericForSetter(field))                                                       \
            return;                                                                                                    \
        PrivateName(value);                                                                                            \
        m_maintainFrames = false;                                                                                      \
    }
HC_SMPTE_SETTER(setSMPTEHours, privateSetSMPTEHours, "hours")
HC_SMPTE_SETTER(setSMPTEMinutes, privateSetSMPTEMinutes, "minutes")
HC_SMPTE_SETTER(setSMPTESeconds, privateSetSMPTESeconds, "seconds")
HC_SMPTE_SETTER(setSMPTEFrames, privateSetSMPTEFrames, "frames")
HC_SMPTE_SETTER(setSMPTESubframes, privateSetSMPTESubframes, "subframes")
HC_SMPTE_SETTER(setSMPTEQuarterFrames, privateSetSMPTEQuarterFrames, "quarterFrames")
#undef HC_SMPTE_SETTER

plat::Value HCVideoTimecode::privateTimeForHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
    std::int64_t frames, std::int64_t subframes, std::int64_t quarterFrames)
{
    double fraction = subframes != 0 ? static_cast<double>(subframes) / 80.0 : static_cast<double>(quarterFrames) / 4.0;
    // The copy is written at the best time scale; bringing the receiver there first makes the
    // amount's ticks those of the receiver's own rate.
    _normalizeTimeScaleForFrameRateIfNecessary();
    auto scratch = std::static_pointer_cast<HCVideoTimecode>(clone());
    scratch->setTimecodeNumberValue(0);
    scratch->privateSetSMPTEHours(hours, minutes, seconds, frames, fraction);
    return scratch->timecodeNumberValue();
}

void HCVideoTimecode::privateClampIntegerValue(
    std::int64_t* value, std::int64_t minimum, std::int64_t maximum, bool warn) const
{
    if (minimum > maximum)
        plat::assertionFailureInMethod("privateClampIntegerValue:min:max:warn:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateClampIntegerValue:min:max:warn:] nonsense min/max");
    if (!value || (*value >= minimum && *value <= maximum))
        return;
    if (warn)
        plat::log(
            plat::format("-[HCVideoTimecode privateClampIntegerValue:min:max:warn:] clamping a value to [%ld,%ld]",
                minimum, maximum));
    *value = *value < minimum ? minimum : maximum;
}
