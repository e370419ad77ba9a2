#include "Framework/Timecode/HCVideoTimecode.h"

#include "Framework/Timecode/HCTimecodeUtilities.h"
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

// x == floor(x) without the library call: below 2^52 every double converts to an integer exactly.
bool isWhole(double x)
{
    if (std::fabs(x) < 4503599627370496.0)
        return x == static_cast<double>(static_cast<std::int64_t>(x));
    return x == std::floor(x);
}

// The frames `past` ticks make at `rate` (what fractionPastWholeFrames finds for them); whole
// frames, the usual case, spare the division.
double fractionOfTicks(std::int64_t past, double rate, std::int32_t timescale)
{
    return past == 0 ? 0.0 : std::fabs(rate * static_cast<double>(past) / static_cast<double>(timescale));
}

MediaTime convertHalfAway(MediaTime time, std::uint64_t scale)
{
    if (scale == 0 || scale > static_cast<std::uint64_t>(MaximumTimeScale))
        return MediaTime::invalid();
    return plat::convertScale(time, static_cast<std::int32_t>(scale), plat::MediaTimeRounding::HalfAwayFromZero);
}

} // namespace

// ---- Construction ----

namespace {

// The custom record of every value that has no record of its own (see ownCustomVideoModeInfo);
// never changed.
const plat::Ref<_HCCustomVideoModeInfo>& emptyCustomVideoModeInfo()
{
    static const auto* s_record = new plat::Ref<_HCCustomVideoModeInfo>(_HCCustomVideoModeInfo::create());
    // Handed out as a pointer that owns nothing (no count to touch), so making a value costs no
    // shared counter.
    static const auto* s_empty
        = new plat::Ref<_HCCustomVideoModeInfo>(plat::Ref<_HCCustomVideoModeInfo>(), s_record->get());
    return *s_empty;
}

} // namespace

// A value gets a custom record of its own only when one is written, handed out or archived:
// values of the fixed modes never look at theirs, and copying them is frequent. Provided here
// rather than defaulted in the class, which spares each copy the zeroing value-initialisation
// does first.
HCVideoTimecode::HCVideoTimecode()
    : m_customVideoModeInfo(emptyCustomVideoModeInfo())
{
}

_HCCustomVideoModeInfo& HCVideoTimecode::ownCustomVideoModeInfo() const
{
    if (m_customVideoModeInfo == emptyCustomVideoModeInfo())
        m_customVideoModeInfo = _HCCustomVideoModeInfo::create();
    return *m_customVideoModeInfo;
}

const _HCCustomVideoModeInfo& HCVideoTimecode::customVideoModeInfo() const
{
    // A reference handed out stays the value's own record.
    return ownCustomVideoModeInfo();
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
    timeStorage() = MediaTime::zero();
    m_mode = HCSMPTETimecodeMode_2997Drop;
}

void HCVideoTimecode::initWithTime(MediaTime time, HCSMPTETimecodeMode mode)
{
    m_mode = mode;
    if (isNumericTime(time)) {
        timeStorage() = time;
        return;
    }
    plat::log(plat::format("ERROR: %@ initialized with non-numeric tarnTime. Using kTarnTimeZero instead.", *this));
    timeStorage() = MediaTime::zero();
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
        timeStorage() = MediaTime::invalid();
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
    timeStorage() = _tarnTimeFromOldTimeValue(ticks, timeRate, false);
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
        return m_useSeconds ? 1.0 : static_cast<double>(m_storedTime.timescale);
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

namespace {

// Frames per minute, ten minutes and hour of a (nominal) rate; drop-frame rates lose 2 labels a
// minute per 30 fps except every tenth minute.
constexpr std::uint32_t framesPer(double nominal, bool drop, double seconds, double droppedPer30)
{
    double dropped = drop ? checkedInteger<std::uint32_t>(droppedPer30 * nominal / 30.0) : 0;
    return checkedInteger<std::uint32_t>(seconds * nominal - dropped);
}

// Division of a 32-bit count by a fixed divisor as a multiplication: with M = ceil(2^64 / d),
// n / d = (M * n) >> 64 exactly for every 32-bit n and 2 <= d < 2^32 (Lemire, Kaser and Kurz).
struct Divisor {
    std::uint64_t d;
    std::uint64_t magic; // 0: divide as usual

    static constexpr Divisor of(std::uint64_t d)
    {
        const bool fits = d >= 2 && d < (std::uint64_t(1) << 32);
        return { d, fits ? std::numeric_limits<std::uint64_t>::max() / d + 1 : 0 };
    }
    std::uint64_t quotient(std::uint64_t n) const
    {
        if (magic != 0 && n < (std::uint64_t(1) << 32))
            return static_cast<std::uint64_t>((static_cast<hcdetail::UInt128>(magic) * n) >> 64);
        return n / d;
    }
};

} // namespace

// What the field arithmetic needs of a mode, worked out once. The modes of the table have fixed
// facts, kept in a table of their own; a custom mode's rate may change, so it is read each time.
// No default values: a scratch geometry is filled only when a custom mode needs it, and clearing
// its 128 bytes on every field access costs more than the field arithmetic.
struct HCVideoTimecode::FrameGeometry {
    double rate;
    double nominal;
    bool duration;
    bool drop;
    std::uint64_t perSecond;
    std::uint64_t dropped;
    std::uint64_t perMinute;
    std::uint64_t perTenMinutes;
    std::uint64_t perHour;
    Divisor bySecond, byMinute, byTenMinutes, byHour;

    static constexpr FrameGeometry of(double rate, double nominal, bool duration, bool drop)
    {
        FrameGeometry g;
        g.rate = rate;
        g.nominal = nominal;
        g.duration = duration;
        g.drop = drop;
        g.perSecond = checkedInteger<std::uint64_t>(nominal);
        g.dropped = drop ? checkedInteger<std::uint32_t>(2.0 * nominal / 30.0) : 0;
        g.perMinute = framesPer(nominal, drop, 60.0, 2.0);
        g.perTenMinutes = framesPer(nominal, drop, 600.0, 18.0);
        g.perHour = framesPer(nominal, drop, 3600.0, 108.0);
        g.bySecond = Divisor::of(g.perSecond);
        g.byMinute = Divisor::of(g.perMinute);
        g.byTenMinutes = Divisor::of(g.perTenMinutes);
        g.byHour = Divisor::of(g.perHour);
        return g;
    }
};

const HCVideoTimecode::FrameGeometry& HCVideoTimecode::tableGeometry() const
{
    static constexpr auto table = [] {
        std::array<FrameGeometry, hcdetail::modeTable.size()> geometries {};
        for (std::size_t i = 0; i < geometries.size(); ++i) {
            const auto& info = hcdetail::modeTable[i];
            geometries[i] = FrameGeometry::of(info.videoFrameRate, info.nominalFrameRate,
                info.fields == hcdetail::FieldKind::ClockTime, info.fields == hcdetail::FieldKind::DropFrameCount);
        }
        return geometries;
    }();
    return table[static_cast<std::size_t>(m_mode)];
}

// The modes of the table read their counts from it; any other mode works them out as ever.

std::uint32_t HCVideoTimecode::privateFramesPerMinute() const
{
    if (hcdetail::modeInfo(m_mode))
        return static_cast<std::uint32_t>(tableGeometry().perMinute);
    const double n = nominalFrameRate(); // asked before isDropFrame, as ever
    return framesPer(n, isDropFrame(), 60.0, 2.0);
}

std::uint32_t HCVideoTimecode::privateFramesPerTenMinutes() const
{
    if (hcdetail::modeInfo(m_mode))
        return static_cast<std::uint32_t>(tableGeometry().perTenMinutes);
    const double n = nominalFrameRate(); // asked before isDropFrame, as ever
    return framesPer(n, isDropFrame(), 600.0, 18.0);
}

std::uint32_t HCVideoTimecode::privateFramesPerHour() const
{
    if (hcdetail::modeInfo(m_mode))
        return static_cast<std::uint32_t>(tableGeometry().perHour);
    const double n = nominalFrameRate(); // asked before isDropFrame, as ever
    return framesPer(n, isDropFrame(), 3600.0, 108.0);
}

// ---- Representation ----

double HCVideoTimecode::heldValue() const
{
    return m_useSeconds ? m_seconds : static_cast<double>(timeStorage().value);
}

double HCVideoTimecode::secondsOfValue() const
{
    return m_useSeconds ? m_seconds : plat::seconds(timeStorage());
}

MediaTime HCVideoTimecode::timeValue() const
{
    return m_useSeconds ? MediaTime::invalid() : timeStorage();
}

void HCVideoTimecode::setTimeValue(MediaTime time)
{
    timeStorage();
    m_useSeconds = false;
    if (isNumericTime(time)) {
        timeStorage() = time;
        return;
    }
    plat::log(plat::format("ERROR: %@ setTimeValue: sent non-numeric tarnTime. Using kTarnTimeZero instead.", *this));
    timeStorage() = MediaTime::zero();
}

std::uint64_t HCVideoTimecode::timeRate() const
{
    if (m_useSeconds)
        return 1;
    if (timeStorage().timescale < 0) {
        // Kept at the positive scale of the same size from here on.
        std::int32_t positive = timeStorage().timescale == std::numeric_limits<std::int32_t>::min()
            ? MaximumTimeScale
            : -timeStorage().timescale;
        timeStorage() = plat::convertScale(timeStorage(), positive, plat::MediaTimeRounding::HalfAwayFromZero);
    }
    return isNumericTime(timeStorage()) ? static_cast<std::uint64_t>(timeStorage().timescale) : 1;
}

void HCVideoTimecode::setTimeRate(std::uint64_t rate)
{
    timeStorage(); // done before the representation changes
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set time rate with non-numeric internal time. Timecode unchanged");
        return;
    }
    if (rate == HCTimecodeBestTimeRate)
        rate = _bestTimeScale();
    bool toSeconds = rate == HCTimecodeUseSeconds;
    if (toSeconds == m_useSeconds) {
        if (!m_useSeconds && rate != static_cast<std::uint64_t>(timeStorage().timescale))
            timeStorage() = convertHalfAway(timeStorage(), static_cast<std::uint64_t>(_timeScaleForTimeRate(rate)));
        return;
    }
    if (toSeconds) {
        m_seconds = plat::seconds(timeStorage());
        timeStorage() = MediaTime::invalid();
    } else {
        bool negative = isNegative();
        auto ticks = checkedInteger<std::uint64_t>(static_cast<double>(rate) * std::fabs(m_seconds));
        timeStorage() = _tarnTimeFromOldTimeValue(ticks, rate, negative);
    }
    m_useSeconds = toSeconds;
}

plat::Value HCVideoTimecode::timecodeNumberValue() const
{
    if (m_useSeconds)
        return m_seconds;
    return static_cast<std::int64_t>(timeStorage().value);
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
    timeStorage() = _tarnTimeFromOldTimeValue(ticks, rate, negative);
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
    timeStorage(); // a pending field write belongs to the old mode
    m_mode = mode;
    // A mode without a usable scale (the custom mode before its rate is set, unknown modes) keeps
    // the time as it is rather than losing it to an invalid conversion.
    std::uint64_t best = _bestTimeScale();
    if (best >= 1 && best <= static_cast<std::uint64_t>(MaximumTimeScale))
        timeStorage() = convertHalfAway(timeStorage(), best);
}

plat::Ref<HCVideoTimecode> HCVideoTimecode::timecodePreservingSMPTEWithMode(HCSMPTETimecodeMode mode) const
{
    auto result = std::static_pointer_cast<HCVideoTimecode>(clone());
    std::int64_t h = 0, m = 0, s = 0, f = 0, sf = 0;
    getSMPTEHours(&h, &m, &s, &f, &sf, nullptr);
    result->setTimecodeMode(mode);
    result->setSMPTEFields({ h, m, s, f });
    result->setSMPTESubframes(sf);
    return result;
}

void HCVideoTimecode::setCustomVideoFrameRate(double rate)
{
    timeStorage(); // a pending field write belongs to the old rate
    if (m_mode != HCSMPTETimecodeModeCustom)
        return;
    if (!std::isfinite(rate) || rate < 1.0) {
        plat::log(plat::format("WARNING: -[HCVideoTimecode %@] passed invalid frames per second: %f. Using 30 fps.",
            "setCustomVideoFrameRate:", rate));
        rate = 30.0;
    }
    ownCustomVideoModeInfo().setFrameRate(rate);
    // A whole rate beyond the 32-bit time scale cannot be its own scale; it takes the SCR rate
    // like a fractional one.
    bool whole = rate == std::floor(rate) && rate <= static_cast<double>(MaximumTimeScale);
    ownCustomVideoModeInfo().setPreferredTimeScale(
        whole ? static_cast<std::int32_t>(rate) : static_cast<std::int32_t>(HCTimecodeSCRTimeRate));
    if (!m_useSeconds)
        timeStorage()
            = convertHalfAway(timeStorage(), static_cast<std::uint64_t>(m_customVideoModeInfo->preferredTimeScale()));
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

void HCVideoTimecode::convertToTimeScale(std::uint64_t best) const
{
    MediaTime converted = convertHalfAway(timeStorage(), best);
    if (isNumericTime(converted) && static_cast<std::uint64_t>(converted.timescale) == best) {
        timeStorage() = converted;
        return;
    }
    plat::log(plat::format("WARNING: %@ can't convert timescale to get integer number of ticks per frame.", *this));
}

double HCVideoTimecode::_doubleFrameTime() const
{
    return frameTimeAtRate(videoFrameRate());
}

double HCVideoTimecode::frameTimeAtRate(double rate) const
{
    if (m_useSeconds)
        return 1.0 / rate;
    // Asked for every field read and written, nearly always with the same pair.
    struct Last {
        double rate = std::numeric_limits<double>::quiet_NaN(); // never equal: the first call computes
        std::int32_t timescale = 0;
        double frameTime = 0.0;
    };
    thread_local Last last;
    // (The time scale is never pending.)
    const std::int32_t timescale = m_storedTime.timescale;
    if (rate != last.rate || timescale != last.timescale)
        last = { rate, timescale, std::round(static_cast<double>(timescale) * 1000.0 / rate) * 0.001 };
    return last.frameTime;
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
    if (m_pending)
        return m_pendingWrite.negativeAfter;
    // compare(time, zero) < 0 for a numeric time, which every reading of a timecode asks: the
    // epoch decides, then the sign of value/timescale.
    const MediaTime& time = m_storedTime;
    if (time.epoch != 0)
        return time.epoch < 0;
    return time.timescale < 0 ? time.value > 0 : time.value < 0;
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
        timeStorage().value = hcdetail::negated(timeStorage().value);
}

void HCVideoTimecode::clearTimecode()
{
    if (m_useSeconds)
        m_seconds = 0.0;
    else if (isNumericTime(timeStorage()))
        timeStorage() = MediaTime { 0, timeStorage().timescale, MediaTime::ValidFlag, 0 };
    else
        timeStorage() = MediaTime::zero();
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
    std::int32_t previous = timeStorage().timescale;
    timeStorage() = MediaTime::makeWithSeconds(value, previous);
    if (timeStorage().timescale != previous)
        plat::log("WARNING: HCTimecode time scale changed in -setSeconds:. May cause problems down the line.");
}

plat::Value HCVideoTimecode::privateTimeForSeconds(double value) const
{
    if (m_useSeconds)
        return value;
    return checkedInteger<std::uint64_t>(static_cast<double>(timeRate()) * value + 0.5);
}

// ---- Video frames ----

std::uint64_t HCVideoTimecode::privateWholeVideoFrames() const
{
    return checkedInteger<std::uint64_t>(std::fabs(heldValue() / _doubleFrameTime()));
}

double HCVideoTimecode::privateVideoFramesFractionalPart() const
{
    if (!m_useSeconds && !isNumericTime(timeStorage()))
        return 0.0;
    return fractionPastWholeFrames(privateWholeVideoFrames(), _doubleFrameTime(), videoFrameRate());
}

double HCVideoTimecode::fractionPastWholeFrames(std::uint64_t wholeFrames, double frameTime, double rate) const
{
    auto whole = static_cast<double>(wholeFrames);
    if (m_useSeconds) {
        double sign = m_seconds < 0 ? -1.0 : 1.0;
        return std::fabs(rate * (m_seconds - sign * whole * frameTime));
    }
    double sign = timeStorage().value < 0 ? -1.0 : 1.0;
    if (isWhole(frameTime)) {
        auto wholeTicks = checkedInteger<std::int64_t>(sign * whole * frameTime);
        std::int64_t difference = 0;
        // The same integer either way; the 64-bit one converts without a library call.
        auto past = __builtin_sub_overflow(timeStorage().value, wholeTicks, &difference)
            ? static_cast<double>(static_cast<hcdetail::Int128>(timeStorage().value) - wholeTicks)
            : static_cast<double>(difference);
        return std::fabs(rate * past / static_cast<double>(timeStorage().timescale));
    }
    double x
        = std::fabs(static_cast<double>(timeStorage().value) * (rate / static_cast<double>(timeStorage().timescale)));
    return x - std::floor(x);
}

std::uint64_t HCVideoTimecode::videoFrames() const
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't calculate video frames with non-numeric time. Returning 0");
        return 0;
    }
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("videoFrames", this, SourceFile, __LINE__, InvalidModeFramesText);
    _normalizeTimeScaleForFrameRateIfNecessary();
    double frames = std::fabs(heldValue()) / _doubleFrameTime();
    return checkedInteger<std::uint64_t>(isDuration() ? frames + 0.5 : frames);
}

std::int64_t HCVideoTimecode::signedVideoFrames() const
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't calculate video frames with non-numeric time. Returning 0");
        return 0;
    }
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("signedVideoFrames", this, SourceFile, __LINE__, InvalidModeFramesText);
    _normalizeTimeScaleForFrameRateIfNecessary();
    double frames = heldValue() / _doubleFrameTime();
    return checkedInteger<std::int64_t>(isDuration() ? std::round(frames) : frames);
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
    double time = static_cast<double>(frames) * _doubleFrameTime();
    if (m_useSeconds)
        privateSetMagnitudeNumberValue(time);
    else
        setTimecodeNumberValue(checkedInteger<std::uint64_t>(time));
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
    double time = static_cast<double>(frames) * _doubleFrameTime();
    if (m_useSeconds)
        m_seconds = time;
    else
        timeStorage().value = checkedInteger<std::int64_t>(time);
}

plat::Value HCVideoTimecode::privateTimeForVideoFrames(std::uint64_t frames) const
{
    _normalizeTimeScaleForFrameRateIfNecessary();
    double time = static_cast<double>(frames) * _doubleFrameTime();
    if (m_useSeconds)
        return time;
    return checkedInteger<std::uint64_t>(time);
}

// ---- SMPTE fields ----
//
// Counting modes label frames 0..n-1 within each second. In the drop-frame modes the labels
// 0..D-1 (D = 2 at 29.97, 4 at 59.94) do not exist at second 0 of every minute that is not a
// multiple of ten, so a ten-minute block holds one full minute and nine short ones:
//
//   minute        0 (of the block)   1 .. 9
//   second 0      labels 0..n-1      labels D..n-1
//   frames        60n = L            60n - D = FPM

// Fields of a frame count in a counting mode.
HCVideoTimecode::SMPTEFields HCVideoTimecode::fieldsOfFrameCount(std::uint64_t count, const FrameGeometry& g)
{
    std::uint64_t firstMinute = g.perMinute + g.dropped;
    const std::uint64_t hours = g.byHour.quotient(count);
    count -= hours * g.perHour;
    std::uint64_t tens = g.byTenMinutes.quotient(count);
    count -= tens * g.perTenMinutes;
    // The first unit of a block is `first` frames long, the others `per`: the unit that holds
    // the count, which is left as the frames into it.
    const auto unitOf = [&count](std::uint64_t first, const Divisor& by, std::uint64_t per) -> std::uint64_t {
        if (count < first)
            return 0;
        const std::uint64_t past = count - first;
        const std::uint64_t whole = by.quotient(past);
        count = past - whole * per;
        return 1 + whole;
    };
    const std::uint64_t minute = unitOf(firstMinute, g.byMinute, g.perMinute);
    const std::uint64_t second
        = unitOf((g.drop && minute != 0) ? g.perSecond - g.dropped : g.perSecond, g.bySecond, g.perSecond);
    const auto h = static_cast<std::int64_t>(hours);
    if (g.drop && second == 0 && minute != 0)
        count += g.dropped;
    return { h, static_cast<std::int64_t>(10 * tens + minute), static_cast<std::int64_t>(second),
        static_cast<std::int64_t>(count), 0.0 };
}

void HCVideoTimecode::rememberFields(const SMPTEFields& fields) const
{
    // Modes of the table only: a custom rate can change while the time stays as it is. A time
    // that is not numeric reads as no fields (and says so), whatever was written into it.
    if (m_useSeconds || !hcdetail::modeInfo(m_mode) || !isNumericTime(timeStorage()))
        return;
    m_memo = { m_mode, timeStorage().value, timeStorage().timescale, timeStorage().epoch, timeStorage().flags, fields };
}

// Fields of a duration mode: clock time, the frames of the last second at the nominal rate.
HCVideoTimecode::SMPTEFields HCVideoTimecode::clockFields(double nominal) const
{
    SMPTEFields fields;
    double x = std::fabs(secondsOfValue());
    auto whole = checkedInteger<std::int64_t>(x);
    fields.hours = whole / 3600;
    fields.minutes = (whole % 3600) / 60;
    fields.seconds = whole % 60;
    double y = nominal * (x - static_cast<double>(whole));
    fields.frames = checkedInteger<std::int64_t>(y);
    fields.fraction = y - static_cast<double>(fields.frames);
    return fields;
}

void HCVideoTimecode::writeClockFields(std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
    std::int64_t frames, double fraction, double nominal)
{
    double x = static_cast<double>(frames) + fraction;
    double wholeSeconds = static_cast<double>(seconds);
    if (x >= nominal) {
        x -= nominal;
        wholeSeconds += 1.0;
    }
    // Carrying a second into minutes and hours leaves the total as it is.
    double total
        = 3600.0 * static_cast<double>(hours) + 60.0 * static_cast<double>(minutes) + wholeSeconds + x / nominal;
    if (m_useSeconds) {
        m_seconds = total;
    } else {
        MediaTime& time = timeStorage();
        time.value = checkedInteger<std::int64_t>(total * static_cast<double>(time.timescale) + 0.5);
    }
}

// Fields of a mode of the table, the time at its best scale (or in seconds).
HCVideoTimecode::SMPTEFields HCVideoTimecode::readFields() const
{
    if (m_pending)
        return m_memo.fields;
    if (m_memo.holds(*this))
        return m_memo.fields;
    SMPTEFields fields;
    const FrameGeometry& g = tableGeometry();
    if (g.duration)
        return clockFields(g.nominal);
    // videoFrames() without its checks and second normalisation, which find nothing to do here.
    const double frameTime = frameTimeAtRate(g.rate);
    const auto count = checkedInteger<std::uint64_t>(std::fabs(heldValue()) / frameTime);
    fields = fieldsOfFrameCount(count, g);
    const MediaTime& time = m_storedTime;
    const std::uint64_t magnitude = hcdetail::magnitude(time.value);
    if (!m_useSeconds && magnitude < (std::uint64_t(1) << 52) && isWhole(frameTime) && frameTime >= 1.0) {
        // The ticks past the whole frames in integers: what fractionPastWholeFrames finds (below
        // 2^52 every step there is exact), without its conversions.
        fields.fraction
            = fractionOfTicks(static_cast<std::int64_t>(magnitude - count * static_cast<std::uint64_t>(frameTime)),
                g.rate, time.timescale);
    } else {
        fields.fraction = fractionPastWholeFrames(count, frameTime, g.rate);
    }
    rememberFields(fields);
    return fields;
}

// The fields as every mode finds them, the time normalised already: the counts through the
// mode's rates, the frame count through videoFrames().
HCVideoTimecode::SMPTEFields HCVideoTimecode::generalFields() const
{
    double n = nominalFrameRate();
    if (isDuration())
        return clockFields(n);
    const FrameGeometry g = generalCounts(n);
    // Rates below one frame per second reach here only from damaged archives: no fields.
    if (g.perSecond <= g.dropped || g.perMinute == 0 || g.perTenMinutes == 0 || g.perHour == 0)
        return {};
    SMPTEFields fields = fieldsOfFrameCount(videoFrames(), g);
    fields.fraction = privateVideoFramesFractionalPart();
    return fields;
}

// The counts of a counting mode asked of the mode itself, in the order the field arithmetic has
// always asked them (a mode outside the table reports what it lacks on each question).
HCVideoTimecode::FrameGeometry HCVideoTimecode::generalCounts(double nominal) const
{
    FrameGeometry g;
    g.rate = 0.0; // not used: the callers ask the rate themselves
    g.nominal = nominal;
    g.duration = false;
    g.drop = isDropFrame();
    g.perSecond = checkedInteger<std::uint64_t>(nominal);
    g.dropped = g.drop ? checkedInteger<std::uint32_t>(2.0 * nominal / 30.0) : 0;
    g.perMinute = privateFramesPerMinute();
    g.perTenMinutes = privateFramesPerTenMinutes();
    g.perHour = privateFramesPerHour();
    g.bySecond = Divisor::of(g.perSecond);
    g.byMinute = Divisor::of(g.perMinute);
    g.byTenMinutes = Divisor::of(g.perTenMinutes);
    g.byHour = Divisor::of(g.perHour);
    return g;
}

[[gnu::always_inline]] inline bool HCVideoTimecode::namesALabel(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, const FrameGeometry& g)
{
    // The minutes that keep all their labels, 0, 10, ..., 50, as bits: compilers divide by 10
    // where they guess a branch is cold.
    constexpr std::uint64_t fullMinutes = 1 | 1ull << 10 | 1ull << 20 | 1ull << 30 | 1ull << 40 | 1ull << 50;
    return hours >= 0 && minutes >= 0 && minutes < 60 && seconds >= 0 && seconds < 60 && frames >= 0
        && static_cast<std::uint64_t>(frames) < g.perSecond
        && !(g.drop && !((fullMinutes >> minutes) & 1) && seconds == 0
            && static_cast<std::uint64_t>(frames) < g.dropped);
}

bool HCVideoTimecode::normalizedForFastFields() const
{
    const bool table = hcdetail::modeInfo(m_mode) != nullptr;
    if (m_useSeconds)
        return table;
    const std::uint64_t best = _bestTimeScale();
    if (heldAtTimeScale(best))
        return table;
    convertToTimeScale(best);
    return table && heldAtTimeScale(best);
}

HCVideoTimecode::SMPTEFields HCVideoTimecode::normalizedFields(bool* fast) const
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("privateGetSMPTEHours:minutes:seconds:frames:fractionalFrames:", this,
            SourceFile, __LINE__, "HCVideoTimecode: Can't use SMPTE information in mode HCSMPTETimecodeModeInvalid");
    // The quick reading needs a mode of the table and a time at its best scale; anything else (a
    // custom or unknown mode, a time that cannot be brought to that scale) is read as ever.
    *fast = normalizedForFastFields();
    return *fast ? readFields() : generalFields();
}

namespace {

void putFields(
    const auto& fields, std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* frames)
{
    if (hours)
        *hours = fields.hours;
    if (minutes)
        *minutes = fields.minutes;
    if (seconds)
        *seconds = fields.seconds;
    if (frames)
        *frames = fields.frames;
}

} // namespace

void HCVideoTimecode::privateGetSMPTEHours(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds,
    std::int64_t* frames, double* fractionalFrames) const
{
    bool fast = false;
    const SMPTEFields fields = normalizedFields(&fast);
    putFields(fields, hours, minutes, seconds, frames);
    if (fractionalFrames)
        *fractionalFrames = fields.fraction;
}

void HCVideoTimecode::readSMPTE(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* frames,
    std::int64_t* subframes, std::int64_t* quarterFrames) const
{
    // What privateGetSMPTEHours:minutes:seconds:frames:fractionalFrames: reads.
    bool fast = false;
    const SMPTEFields fields = normalizedFields(&fast);
    putFields(fields, hours, minutes, seconds, frames);
    const double fraction = fields.fraction;
    // The thousandth of a frame keeps a fraction written as k/4 or k/80 from reading back one less
    // (whole frames, the usual case, read 0 either way).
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

// The frame count of fields in a counting mode. Labels 0..D-1 of second 0 of a short minute do not
// exist and count as the first that does.
std::int64_t HCVideoTimecode::frameCountOfFields(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, const FrameGeometry& g)
{
    const bool drop = g.drop;
    const std::int64_t minuteInBlock = minutes % 10;
    const bool shortMinute = drop && minuteInBlock != 0;
    // Fields as typed and set (and every rate of the table) fit 64 bits exactly; beyond that
    // 128-bit sums saturate rather than wrap.
    constexpr std::uint64_t Small = std::uint64_t(1) << 24;
    // Negative fields become huge unsigned ones: one comparison tests all four.
    const auto all = static_cast<std::uint64_t>(hours) | static_cast<std::uint64_t>(minutes)
        | static_cast<std::uint64_t>(seconds) | static_cast<std::uint64_t>(frames) | g.perSecond;
    if (all < Small && static_cast<double>(g.perSecond) == g.nominal) {
        const auto dropped = static_cast<std::int64_t>(g.dropped);
        const auto perSecond = static_cast<std::int64_t>(g.perSecond);
        const auto perMinute = static_cast<std::int64_t>(g.perMinute);
        if (shortMinute && seconds == 0)
            frames = std::max<std::int64_t>(frames - dropped, 0);
        const std::int64_t minuteOffset
            = minuteInBlock == 0 ? 0 : perMinute + dropped + (minuteInBlock - 1) * perMinute;
        const std::int64_t secondOffset
            = seconds == 0 ? 0 : (shortMinute ? perSecond - dropped : perSecond) + perSecond * (seconds - 1);
        return hours * static_cast<std::int64_t>(g.perHour)
            + (minutes / 10) * static_cast<std::int64_t>(g.perTenMinutes) + minuteOffset + secondOffset + frames;
    }
    const double n = g.nominal;
    const auto dropped = static_cast<double>(g.dropped);
    const auto perMinute = static_cast<hcdetail::Int128>(g.perMinute);
    if (shortMinute && seconds == 0)
        frames = std::max<std::int64_t>(frames - static_cast<std::int64_t>(dropped), 0);
    hcdetail::Int128 minuteOffset = minuteInBlock == 0
        ? 0
        : perMinute + static_cast<hcdetail::Int128>(g.dropped) + (minuteInBlock - 1) * perMinute;
    hcdetail::Int128 secondOffset = 0;
    if (seconds > 0) {
        double firstSecond = checkedInteger<std::int64_t>(shortMinute ? n - dropped : n);
        secondOffset = checkedInteger<std::int64_t>(firstSecond + n * static_cast<double>(seconds - 1));
    }
    return hcdetail::saturated(static_cast<hcdetail::Int128>(hours) * static_cast<hcdetail::Int128>(g.perHour)
        + static_cast<hcdetail::Int128>(minutes / 10) * static_cast<hcdetail::Int128>(g.perTenMinutes) + minuteOffset
        + secondOffset + frames);
}

void HCVideoTimecode::privateSetSMPTEHours(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, double fraction)
{
    bool negative = isNegative();
    _normalizeTimeScaleForFrameRateIfNecessary();
    writeFields(hours, minutes, seconds, frames, fraction, negative);
}

void HCVideoTimecode::writeFields(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, double fraction, bool negative)
{
    if (m_pending)
        finishPendingWrite();
    if (!hcdetail::modeInfo(m_mode)) {
        generalWriteFields(hours, minutes, seconds, frames, fraction, negative);
        return;
    }
    const FrameGeometry& g = tableGeometry();
    if (g.duration) {
        writeClockFields(hours, minutes, seconds, frames, fraction, g.nominal);
    } else {
        const std::int64_t count = frameCountOfFields(hours, minutes, seconds, frames, g);
        if (m_useSeconds) {
            m_seconds = (static_cast<double>(count) + fraction) / g.rate;
        } else {
            double frameTime = frameTimeAtRate(g.rate);
            if (isWhole(frameTime)) {
                const auto frameTicks = checkedInteger<std::int64_t>(frameTime);
                const auto past = checkedInteger<std::int64_t>(frameTime * fraction + 0.5);
                hcdetail::Int128 ticks = static_cast<hcdetail::Int128>(count) * frameTicks + past;
                timeStorage().value = hcdetail::saturated(ticks);
                if (negative)
                    timeStorage().value = hcdetail::negated(timeStorage().value);
                // Whole ticks well inside a double's exact range: reading the fields back divides
                // to this very count, so they are known now and the next read is free.
                // (The fraction is what fractionPastWholeFrames finds: the ticks past the whole
                // frames are `past`, whatever the sign.)
                if (count >= 0 && past >= 0 && past < frameTicks && ticks < (hcdetail::Int128(1) << 52)) {
                    SMPTEFields fields = namesALabel(hours, minutes, seconds, frames, g)
                        ? SMPTEFields { hours, minutes, seconds, frames, 0.0 }
                        : fieldsOfFrameCount(static_cast<std::uint64_t>(count), g);
                    fields.fraction = fractionOfTicks(past, g.rate, timeStorage().timescale);
                    rememberFields(fields);
                }
                return;
            } else {
                timeStorage().value = checkedInteger<std::int64_t>((static_cast<double>(count) + fraction) * frameTime);
            }
        }
    }
    if (negative) {
        if (m_useSeconds)
            m_seconds = -m_seconds;
        else
            timeStorage().value = hcdetail::negated(timeStorage().value);
    }
}

// writeFields for a mode outside the table (custom, unknown, invalid), through the mode's rates.
void HCVideoTimecode::generalWriteFields(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, double fraction, bool negative)
{
    MediaTime& time = timeStorage();
    double n = nominalFrameRate();
    if (isDuration()) {
        writeClockFields(hours, minutes, seconds, frames, fraction, n);
    } else {
        const std::int64_t count = frameCountOfFields(hours, minutes, seconds, frames, generalCounts(n));
        if (m_useSeconds) {
            m_seconds = (static_cast<double>(count) + fraction) / videoFrameRate();
        } else {
            double frameTime = _doubleFrameTime();
            if (frameTime == std::floor(frameTime)) {
                hcdetail::Int128 ticks = static_cast<hcdetail::Int128>(count) * checkedInteger<std::int64_t>(frameTime)
                    + checkedInteger<std::int64_t>(frameTime * fraction + 0.5);
                time.value = hcdetail::saturated(ticks);
            } else {
                time.value = checkedInteger<std::int64_t>((static_cast<double>(count) + fraction) * frameTime);
            }
        }
    }
    if (negative) {
        if (m_useSeconds)
            m_seconds = -m_seconds;
        else
            time.value = hcdetail::negated(time.value);
    }
}

void HCVideoTimecode::finishPendingWrite() const
{
    m_pending = false;
    storePlannedWrite(m_pendingWrite);
}

void HCVideoTimecode::storePlannedWrite(const PendingWrite& w) const
{
    // What writeFields stores and remembers for the write: planned, its fields name a label of a
    // counting mode of the table, at whole ticks per frame, and its ticks stay well inside a
    // double's exact range (planPendingWrite); only the time's value may have waited.
    const FrameGeometry& g = tableGeometry();
    const double frameTime = w.frameTime;
    const std::int64_t past = pendingTicksPast(w.fraction, frameTime);
    const std::int64_t ticks
        = frameCountOfFields(w.hours, w.minutes, w.seconds, w.frames, g) * checkedInteger<std::int64_t>(frameTime)
        + past;
    MediaTime& time = m_storedTime;
    time.value = w.negative ? -ticks : ticks;
    m_memo = { m_mode, time.value, time.timescale, time.epoch, time.flags,
        { w.hours, w.minutes, w.seconds, w.frames, fractionOfTicks(past, g.rate, time.timescale) } };
}

inline std::int64_t HCVideoTimecode::pendingTicksPast(double fraction, double frameTime)
{
    // (A fraction of 0 gives checkedInteger(0.5) = 0.)
    return fraction == 0.0 ? 0 : checkedInteger<std::int64_t>(frameTime * fraction + 0.5);
}

inline bool HCVideoTimecode::pendingWriteFits(
    std::int64_t hours, std::int64_t past, double frameTime, const FrameGeometry& g)
{
    if (g.duration || !isWhole(frameTime) || hours >= (std::int64_t(1) << 24))
        return false;
    const auto frameTicks = checkedInteger<std::int64_t>(frameTime);
    // (hours + 1) whole hours bound the frame count.
    std::int64_t bound = 0;
    return past >= 0 && past < frameTicks
        && !__builtin_mul_overflow((hours + 1) * static_cast<std::int64_t>(g.perHour), frameTicks, &bound)
        && bound < (std::int64_t(1) << 52);
}

bool HCVideoTimecode::planPendingWrite(const SMPTEFields& f, bool negative, const FrameGeometry& g, double frameTime,
    PendingWrite& write, double& fraction) const
{
    const std::int64_t past = pendingTicksPast(f.fraction, frameTime);
    if (!pendingWriteFits(f.hours, past, frameTime, g) || !namesALabel(f.hours, f.minutes, f.seconds, f.frames, g))
        return false;
    const bool zero = f.hours == 0 && f.minutes == 0 && f.seconds == 0 && f.frames == 0 && past == 0;
    write = { f.hours, f.minutes, f.seconds, f.frames, f.fraction, negative, negative && !zero, frameTime };
    fraction = fractionOfTicks(past, g.rate, m_storedTime.timescale);
    return true;
}

void HCVideoTimecode::writeFieldsSoon(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, double fraction, bool negative)
{
    // What writeFields would leave, worked out without the time: plain fields of a counting mode
    // of the table, whole ticks per frame, epoch 0, and a result well inside a double's exact
    // range (the conditions under which writeFields remembers the fields as they are).
    const MediaTime& time = m_storedTime;
    const auto* info = hcdetail::modeInfo(m_mode);
    PendingWrite write;
    double readBack = 0.0;
    if (!info || m_useSeconds || !isNumericTime(time) || time.epoch != 0 || time.timescale <= 0
        || !planPendingWrite({ hours, minutes, seconds, frames, fraction }, negative, tableGeometry(),
            frameTimeAtRate(tableGeometry().rate), write, readBack)) {
        writeFields(hours, minutes, seconds, frames, fraction, negative);
        return;
    }
    m_pendingWrite = write;
    m_memo.fields = { hours, minutes, seconds, frames, readBack };
    m_pending = true;
}

void HCVideoTimecode::setSMPTEFields(const HCSMPTEFieldValues& fields)
{
    if (!setSMPTEFieldsAtOnce(fields))
        HCSMPTETimecode::setSMPTEFields(fields);
}

// The fields and the sign through the steps of setSMPTEFieldsAtOnce.
struct HCVideoTimecode::Steps {
    std::int64_t hours, minutes, seconds, frames;
    bool negative, negativeBefore;

    /// One setter's step: false when its fields name no label (the setter would not keep them
    /// pending).
    [[gnu::always_inline]] bool take(
        std::int64_t& field, const std::optional<std::int64_t>& value, std::int64_t past, const FrameGeometry& g)
    {
        if (!value)
            return true;
        field = *value;
        if (!namesALabel(hours, minutes, seconds, frames, g))
            return false;
        negativeBefore = negative;
        negative = negative && !(hours == 0 && minutes == 0 && seconds == 0 && frames == 0 && past == 0);
        return true;
    }
};

bool HCVideoTimecode::setSMPTEFieldsAtOnce(const HCSMPTEFieldValues& given)
{
    // Each setter reads the fields, changes its own and keeps the write pending (planPendingWrite):
    // here the same steps on fields in hand. Arguments a setter reports, carries or rolls over,
    // times not at their best scale, and fields a step would not keep pending take the setters
    // themselves.
    const MediaTime& time = m_storedTime;
    if (!hcdetail::modeInfo(m_mode) || m_useSeconds || !isNumericTime(time) || time.epoch != 0 || time.timescale <= 0
        || !heldAtTimeScale(_bestTimeScale()))
        return false;
    const int count
        = given.hours.has_value() + given.minutes.has_value() + given.seconds.has_value() + given.frames.has_value();
    if (count == 0)
        return true;
    const FrameGeometry& g = tableGeometry();
    const auto lastLabel = checkedInteger<std::int64_t>(g.nominal - 0.5); // as privateSetSMPTEFrames finds it
    const auto within
        = [](const std::optional<std::int64_t>& v, std::int64_t end) { return !v || (*v >= 0 && *v < end); };
    if (!within(given.hours, std::int64_t(1) << 24) || !within(given.minutes, 60) || !within(given.seconds, 60)
        || !within(given.frames, lastLabel + 1))
        return false;
    const double frameTime = frameTimeAtRate(g.rate);
    SMPTEFields x = readFields();
    // Every step writes these hours (the first step sets them or keeps them) and the ticks past
    // the frame of the fraction read before it. The first step writes the fraction read now and
    // reads back that of its ticks, which every later step then writes: when those come to the
    // same ticks again, every step writes the same ticks and reads back the same fraction.
    x.hours = given.hours.value_or(x.hours);
    const std::int64_t past = pendingTicksPast(x.fraction, frameTime);
    if (!pendingWriteFits(x.hours, past, frameTime, g))
        return false;
    const double readBack = fractionOfTicks(past, g.rate, time.timescale);
    if (count > 1 && pendingTicksPast(readBack, frameTime) != past)
        return false;
    // The sign as isNegative() answers between the steps: a write of zero leaves none.
    Steps steps { x.hours, x.minutes, x.seconds, x.frames, isNegative(), false };
    if (!steps.take(steps.hours, given.hours, past, g) || !steps.take(steps.minutes, given.minutes, past, g)
        || !steps.take(steps.seconds, given.seconds, past, g) || !steps.take(steps.frames, given.frames, past, g))
        return false;
    // Done now rather than kept pending: a text's fields are its last write, and what typed them
    // reads the time next. (A write still pending from before is replaced: its fields were read.)
    m_pending = false;
    storePlannedWrite({ steps.hours, steps.minutes, steps.seconds, steps.frames, count == 1 ? x.fraction : readBack,
        steps.negativeBefore, steps.negative, frameTime });
    m_maintainFrames = false;
    return true;
}

// Each field setter reads the other fields and writes them back with its own. Read quickly (a
// mode of the table, the time at its best scale), the fields go straight back, perhaps pending;
// otherwise they go through privateSetSMPTEHours:minutes:seconds:frames:fraction:, which
// normalises again, as the setters always have.
void HCVideoTimecode::writeBack(bool fast, bool soon, const SMPTEFields& fields)
{
    if (!fast)
        privateSetSMPTEHours(fields.hours, fields.minutes, fields.seconds, fields.frames, fields.fraction);
    else if (soon)
        writeFieldsSoon(fields.hours, fields.minutes, fields.seconds, fields.frames, fields.fraction, isNegative());
    else
        writeFields(fields.hours, fields.minutes, fields.seconds, fields.frames, fields.fraction, isNegative());
}

void HCVideoTimecode::privateSetSMPTEHours(std::int64_t hours)
{
    if (hours < 0)
        plat::assertionFailureInMethod("privateSetSMPTEHours:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEHours:] - Invalid argument");
    bool fast = false;
    SMPTEFields x = normalizedFields(&fast);
    x.hours = hours;
    writeBack(fast, true, x);
}

void HCVideoTimecode::privateSetSMPTEMinutes(std::int64_t minutes)
{
    if (minutes < 0)
        plat::assertionFailureInMethod("privateSetSMPTEMinutes:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEMinutes:] - Invalid argument");
    bool fast = false;
    SMPTEFields x = normalizedFields(&fast);
    if (minutes >= 60) {
        x.hours += 1;
        minutes -= 60;
    }
    x.minutes = minutes;
    writeBack(fast, true, x);
}

void HCVideoTimecode::privateSetSMPTESeconds(std::int64_t seconds)
{
    if (seconds < 0)
        plat::assertionFailureInMethod("privateSetSMPTESeconds:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTESeconds:] - Invalid argument");
    bool fast = false;
    SMPTEFields x = normalizedFields(&fast);
    if (seconds >= 60) {
        x.minutes += 1;
        if (x.minutes == 60) {
            x.minutes = 0;
            x.hours += 1;
        }
        seconds -= 60;
    }
    x.seconds = seconds;
    writeBack(fast, true, x);
}

void HCVideoTimecode::privateSetSMPTEFrames(std::int64_t frames)
{
    if (frames < 0)
        plat::assertionFailureInMethod("privateSetSMPTEFrames:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEFrames:] - Invalid argument");
    bool fast = false;
    SMPTEFields x = normalizedFields(&fast);
    auto lastLabel = checkedInteger<std::int64_t>(nominalFrameRate() - 0.5);
    if (frames <= lastLabel) {
        x.frames = frames;
        writeBack(fast, true, x);
        return;
    }
    // The surplus rolls over by frame counting, dropped labels included.
    x.frames = 0;
    writeBack(fast, false, x);
    setVideoFrames(videoFrames() + static_cast<std::uint64_t>(frames));
}

void HCVideoTimecode::privateSetSMPTESubframes(std::int64_t subframes)
{
    if (subframes < 0)
        plat::assertionFailureInMethod("privateSetSMPTESubframes:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTESubframes:] - Invalid argument");
    bool fast = false;
    SMPTEFields x = normalizedFields(&fast);
    if (subframes >= 80) {
        x.frames += subframes / 80;
        subframes %= 80;
        if (x.frames > checkedInteger<std::int64_t>(nominalFrameRate() - 0.5)) {
            privateSetSMPTEFrames(x.frames);
            x = normalizedFields(&fast);
        }
    }
    x.fraction = static_cast<double>(subframes) / 80.0;
    writeBack(fast, false, x);
}

void HCVideoTimecode::privateSetSMPTEQuarterFrames(std::int64_t quarterFrames)
{
    if (quarterFrames < 0)
        plat::assertionFailureInMethod("privateSetSMPTEQuarterFrames:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode privateSetSMPTEQuarterFrames:] - Invalid argument");
    bool fast = false;
    SMPTEFields x = normalizedFields(&fast);
    if (quarterFrames >= 4) {
        x.frames += quarterFrames / 4;
        quarterFrames %= 4;
        if (x.frames > checkedInteger<std::int64_t>(nominalFrameRate() - 0.5)) {
            privateSetSMPTEFrames(x.frames);
            x = normalizedFields(&fast);
        }
    }
    x.fraction = static_cast<double>(quarterFrames) * 0.25;
    writeBack(fast, false, x);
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
