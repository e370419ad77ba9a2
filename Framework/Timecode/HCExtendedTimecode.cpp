#include "Framework/Timecode/HCExtendedTimecode.h"

#include "Framework/Timecode/HCTimecodeUtilities.h"
#include "Framework/Timecode/Internal/HCTimecodeSupport.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <cmath>

using hcdetail::checkedInteger;
using plat::MediaTime;

HC_DEFINE_TIMECODE_CLASS(HCExtendedTimecode, HCExtendedTimecode::archivedClassName, HCExtendedTimecode::classVersion)

namespace {
constexpr std::string_view SourceFile = "Framework/HCExtendedTimecode";
}

// ---- Construction ----

// Provided here for the reason HCTimecode gives.
HCExtendedTimecode::HCExtendedTimecode() = default;

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::create()
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->init();
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTime(
    MediaTime time, MediaTime frameDuration, std::int64_t dropFrame)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->initWithTime(time, frameDuration, dropFrame);
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTime(
    MediaTime time, MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->initWithTime(time, frameDuration, dropFrame, audioFrameRate);
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTime(
    MediaTime time, MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate, HCFilmType filmType)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->HCTimecode::initWithTime(time, frameDuration, dropFrame, audioFrameRate);
    timecode->privateSetDefaultMeasureInfo();
    timecode->m_filmType = filmType;
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTime(MediaTime time, MediaTime frameDuration,
    std::int64_t dropFrame, std::uint64_t audioFrameRate, HCFilmType filmType, double tempo,
    std::int64_t timeSignatureNumerator, std::int64_t denominator)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->HCTimecode::initWithTime(time, frameDuration, dropFrame, audioFrameRate);
    timecode->m_filmType = filmType;
    timecode->m_tempo = tempo;
    timecode->m_timeSignatureNumerator = timeSignatureNumerator;
    timecode->m_timeSignatureDenominator = denominator;
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->initWithTimecodeNumberValue(number, timeRate, mode);
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->initWithTimecodeNumberValue(number, timeRate, mode, audioFrameRate);
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTimecodeNumberValue(const plat::Value& number,
    std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate, double tempo,
    std::int64_t timeSignatureNumerator, std::int64_t denominator, HCFilmType filmType)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->HCTimecode::initWithTimecodeNumberValue(number, timeRate, mode, audioFrameRate);
    timecode->m_tempo = tempo;
    timecode->m_timeSignatureNumerator = timeSignatureNumerator;
    timecode->m_timeSignatureDenominator = denominator;
    timecode->m_filmType = filmType;
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithTempo(
    double tempo, std::int64_t timeSignatureNumerator, std::int64_t denominator)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    if (!(tempo > 0) || timeSignatureNumerator < 1 || denominator < 1)
        plat::assertionFailureInMethod("initWithTempo:timeSignatureNumerator:denominator:", timecode.get(), SourceFile,
            __LINE__,
            "-[HCExtendedTimecode initWithBeats:tempo:timeSignatureNumerator:denominator: requires positive tempo and "
            "time "
            "signature factors");
    timecode->HCTimecode::init();
    timecode->privateSetDefaultFilmInfo();
    timecode->m_tempo = tempo;
    timecode->m_timeSignatureNumerator = timeSignatureNumerator;
    timecode->m_timeSignatureDenominator = denominator;
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithFilmType(HCFilmType filmType)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->HCTimecode::init();
    timecode->privateSetDefaultMeasureInfo();
    timecode->m_filmType = filmType;
    return timecode;
}

plat::Ref<HCVideoTimecode> HCExtendedTimecode::_initForCopy() const
{
    return plat::makeObject<HCExtendedTimecode>();
}

void HCExtendedTimecode::init()
{
    HCTimecode::init();
    privateSetDefaultMeasureInfo();
    privateSetDefaultFilmInfo();
}

void HCExtendedTimecode::initWithTime(MediaTime time, MediaTime frameDuration, std::int64_t dropFrame)
{
    HCTimecode::initWithTime(time, frameDuration, dropFrame);
    privateSetDefaultMeasureInfo();
    privateSetDefaultFilmInfo();
}

void HCExtendedTimecode::initWithTime(
    MediaTime time, MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate)
{
    HCTimecode::initWithTime(time, frameDuration, dropFrame, audioFrameRate);
    privateSetDefaultMeasureInfo();
    privateSetDefaultFilmInfo();
}

void HCExtendedTimecode::initWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode)
{
    HCTimecode::initWithTimecodeNumberValue(number, timeRate, mode);
    privateSetDefaultMeasureInfo();
    privateSetDefaultFilmInfo();
}

void HCExtendedTimecode::initWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate)
{
    HCTimecode::initWithTimecodeNumberValue(number, timeRate, mode, audioFrameRate);
    privateSetDefaultMeasureInfo();
    privateSetDefaultFilmInfo();
}

void HCExtendedTimecode::privateSetDefaultMeasureInfo()
{
    m_tempo = 120.0;
    m_timeSignatureNumerator = 4;
    m_timeSignatureDenominator = 4;
}

void HCExtendedTimecode::privateSetDefaultFilmInfo()
{
    m_filmType = HCFilmType_35mm_4perf;
}

// ---- Grid and durations ----

std::int64_t HCExtendedTimecode::divisionsPerBar() const
{
    return checkedInteger<std::int64_t>(static_cast<double>(privateDivisionsPerWholeNote())
            * static_cast<double>(m_timeSignatureNumerator) / static_cast<double>(privateBeatsPerWholeNote())
        + 0.5);
}

std::int64_t HCExtendedTimecode::ticksPerBar() const
{
    return checkedInteger<std::int64_t>(static_cast<double>(privateTicksPerWholeNote())
            * static_cast<double>(m_timeSignatureNumerator) / static_cast<double>(privateBeatsPerWholeNote())
        + 0.5);
}

double HCExtendedTimecode::privateBeatDuration() const
{
    double seconds = 60.0 / m_tempo;
    return useSeconds() ? seconds : seconds * static_cast<double>(timeRate());
}

double HCExtendedTimecode::privateBarDuration() const
{
    return privateBeatDuration() * static_cast<double>(privateBeatsPerWholeNote())
        * static_cast<double>(m_timeSignatureNumerator) / static_cast<double>(m_timeSignatureDenominator);
}

double HCExtendedTimecode::privateDivisionDuration() const
{
    return privateBeatDuration() / privateDivisionsPerBeat();
}

double HCExtendedTimecode::privateTickDuration() const
{
    return privateBeatDuration() / static_cast<double>(ticksPerBeat());
}

bool HCExtendedTimecode::hasMeasuredValue() const
{
    return hasNumericValue() && std::isfinite(m_tempo) && m_tempo != 0.0 && m_timeSignatureNumerator != 0
        && m_timeSignatureDenominator != 0;
}

bool HCExtendedTimecode::checkMeasured(const char* notNumericLine) const
{
    if (hasMeasuredValue())
        return true;
    plat::log(notNumericLine);
    return false;
}

// ---- Positions ----

void HCExtendedTimecode::privateGetZeroBaseBars(std::int64_t* bars, double* beats) const
{
    double time = std::fabs(heldValue());
    double bar = privateBarDuration();
    auto wholeBars = checkedInteger<std::int64_t>(time / bar);
    if (bars)
        *bars = wholeBars;
    if (beats)
        *beats = (time - bar * static_cast<double>(wholeBars)) / privateBeatDuration();
}

void HCExtendedTimecode::privateGetZeroBaseBars(std::int64_t* bars, std::int64_t* beats, std::int64_t* divisions,
    std::int64_t* ticks, plat::Value* remainingTime) const
{
    std::int64_t wholeBars = 0;
    double fractionalBeats = 0;
    privateGetZeroBaseBars(&wholeBars, &fractionalBeats);
    auto wholeBeats = checkedInteger<std::int64_t>(fractionalBeats);
    double time = std::fabs(heldValue());
    double bar = privateBarDuration(), beat = privateBeatDuration();
    double division = privateDivisionDuration(), tick = privateTickDuration();
    std::int64_t wholeDivisions = 0, wholeTicks = 0;
    plat::Value remaining;
    if (useSeconds()) {
        double rest = time - bar * static_cast<double>(wholeBars) - beat * static_cast<double>(wholeBeats);
        wholeDivisions = checkedInteger<std::int64_t>(rest / division);
        rest -= static_cast<double>(wholeDivisions) * division;
        wholeTicks = checkedInteger<std::int64_t>(rest / tick);
        remaining = rest - static_cast<double>(wholeTicks) * tick;
    } else {
        // Whole ticks of the time rate, each step rounded to the nearest tick.
        auto beatsTicks
            = static_cast<double>(checkedInteger<std::uint64_t>(beat * static_cast<double>(wholeBeats) + 0.5));
        auto rest = checkedInteger<std::uint64_t>(time - bar * static_cast<double>(wholeBars) - beatsTicks);
        wholeDivisions = checkedInteger<std::int64_t>(static_cast<double>(rest) / division);
        auto divisionsTicks = checkedInteger<std::uint64_t>(static_cast<double>(wholeDivisions) * division + 0.5);
        std::uint64_t rest2 = divisionsTicks <= rest ? rest - divisionsTicks : 0;
        wholeTicks = checkedInteger<std::int64_t>(static_cast<double>(rest2) / tick + 0.5);
        auto ticksTicks = checkedInteger<std::uint64_t>(static_cast<double>(wholeTicks) * tick + 0.5);
        remaining = ticksTicks <= rest2 ? rest2 - ticksTicks : std::uint64_t(0);
    }
    if (bars)
        *bars = wholeBars;
    if (beats)
        *beats = wholeBeats;
    if (divisions)
        *divisions = wholeDivisions;
    if (ticks)
        *ticks = wholeTicks;
    if (remainingTime)
        *remainingTime = remaining;
}

plat::Value HCExtendedTimecode::privateTimeForBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions,
    std::int64_t ticks, const plat::Value* remainingTime) const
{
    double remaining = remainingTime ? remainingTime->doubleValue() : 0.0;
    double finer = privateTickDuration() * static_cast<double>(ticks)
        + privateDivisionDuration() * static_cast<double>(divisions)
        + privateBeatDuration() * static_cast<double>(beats);
    double barsTime = privateBarDuration() * static_cast<double>(bars);
    if (useSeconds())
        return remaining + finer + barsTime;
    auto finerTicks = static_cast<double>(checkedInteger<std::uint64_t>(finer + 0.5));
    return checkedInteger<std::uint64_t>(remaining + finerTicks + barsTime);
}

plat::Value HCExtendedTimecode::privateTimeForBars(std::int64_t bars, double beats) const
{
    double beatsTime = privateBeatDuration() * beats;
    double barsTime = privateBarDuration() * static_cast<double>(bars);
    if (useSeconds())
        return beatsTime + barsTime;
    return checkedInteger<std::uint64_t>(
        static_cast<double>(checkedInteger<std::uint64_t>(beatsTime + 0.5)) + barsTime);
}

void HCExtendedTimecode::getBars(
    std::int64_t* bars, std::int64_t* beats, std::int64_t* divisions, std::int64_t* ticks) const
{
    std::int64_t b = 0, beat = 0, division = 0, tick = 0;
    if (!checkMeasured(
            "ERROR: Can't get bars-beats-divisions-ticks with non-numeric internal time. Setting all to zero.")) {
        for (std::int64_t* out : { bars, beats, divisions, ticks }) {
            if (out)
                *out = 0;
        }
        return;
    }
    privateGetZeroBaseBars(&b, &beat, &division, &tick, nullptr);
    // The counts are small for any real tempo; damaged archives can saturate them, so the sums
    // below saturate too.
    using hcdetail::Int128;
    if (isNegative()) {
        // Counted back from zero: the position in the bar before it.
        if (Int128(beat) + division + tick > 0)
            b = hcdetail::saturated(Int128(b) + 1);
        beat = privateCountingAdjustment(beat, m_timeSignatureNumerator, hcdetail::saturated(Int128(division) + tick));
        division
            = privateCountingAdjustment(division, checkedInteger<std::int64_t>(privateDivisionsPerBeat() + 0.5), tick);
        tick = tick <= 0 ? tick : hcdetail::saturated(Int128(ticksPerDivision()) - tick);
    }
    if (bars)
        *bars = b;
    if (beats)
        *beats = hcdetail::saturated(Int128(beat) + 1);
    if (divisions)
        *divisions = hcdetail::saturated(Int128(division) + 1);
    if (ticks)
        *ticks = tick;
}

void HCExtendedTimecode::getBars(std::int64_t* bars, double* beats) const
{
    if (!checkMeasured("ERROR: Can't get bars-beats with non-numeric internal time. Setting all to zero.")) {
        if (bars)
            *bars = 0;
        if (beats)
            *beats = 0;
        return;
    }
    std::int64_t b = 0;
    double beat = 0;
    privateGetZeroBaseBars(&b, &beat);
    if (isNegative() && beat > 0) {
        b = hcdetail::saturated(hcdetail::Int128(b) + 1); // saturated like the other reading's counts
        auto whole = checkedInteger<std::int64_t>(beat);
        double fraction = beat - static_cast<double>(whole);
        whole = whole <= 0 ? whole : hcdetail::saturated(hcdetail::Int128(m_timeSignatureNumerator) - whole);
        if (fraction > 0) {
            fraction = 1.0 - fraction;
            whole = (whole > 0 ? whole : m_timeSignatureNumerator) - 1;
        }
        beat = static_cast<double>(whole) + fraction;
    }
    if (bars)
        *bars = b;
    if (beats)
        *beats = beat + 1.0;
}

// ---- Setting fields ----

void HCExtendedTimecode::setBars(std::int64_t bars)
{
    if (bars < 0) {
        plat::assertionFailureInMethod(
            "setBars:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setBars:] bars must be >= 0");
        return;
    }
    if (!checkMeasured("ERROR: Can't set bars with non-numeric internal time. Timecode unchanged."))
        return;
    double beats = 0;
    privateGetZeroBaseBars(nullptr, &beats);
    privateSetMagnitudeNumberValue(privateTimeForBars(bars, beats));
}

void HCExtendedTimecode::setIntegerBeats(std::int64_t beats)
{
    if (beats <= 0) {
        plat::assertionFailureInMethod(
            "setIntegerBeats:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setIntegerBeats:] beats must be > 0");
        return;
    }
    if (!checkMeasured("ERROR: Can't set beats with non-numeric internal time. Timecode unchanged."))
        return;
    std::int64_t bars = 0, divisions = 0, ticks = 0;
    plat::Value remaining;
    privateGetZeroBaseBars(&bars, nullptr, &divisions, &ticks, &remaining);
    privateSetMagnitudeNumberValue(privateTimeForBars(bars, beats - 1, divisions, ticks, &remaining));
}

void HCExtendedTimecode::setDoubleBeats(double beats)
{
    if (!(beats >= 1.0)) {
        plat::assertionFailureInMethod(
            "setDoubleBeats:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setDoubleBeats:] beats must be >= 1");
        return;
    }
    if (!checkMeasured("ERROR: Can't set beats with non-numeric internal time. Timecode unchanged."))
        return;
    std::int64_t bars = 0;
    privateGetZeroBaseBars(&bars, nullptr);
    privateSetMagnitudeNumberValue(privateTimeForBars(bars, beats - 1.0));
}

void HCExtendedTimecode::setDivisions(std::int64_t divisions)
{
    if (divisions <= 0) {
        plat::assertionFailureInMethod(
            "setDivisions:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setDivisions:] divisions must be > 0");
        return;
    }
    if (!checkMeasured("ERROR: Can't set divisions with non-numeric internal time. Timecode unchanged."))
        return;
    std::int64_t bars = 0, beats = 0, ticks = 0;
    plat::Value remaining;
    privateGetZeroBaseBars(&bars, &beats, nullptr, &ticks, &remaining);
    privateSetMagnitudeNumberValue(privateTimeForBars(bars, beats, divisions - 1, ticks, &remaining));
}

void HCExtendedTimecode::setTicks(std::int64_t ticks)
{
    if (ticks < 0) {
        plat::assertionFailureInMethod(
            "setTicks:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setTicks:] ticks must be >= 0");
        return;
    }
    if (!checkMeasured("ERROR: Can't set ticks with non-numeric internal time. Timecode unchanged."))
        return;
    std::int64_t bars = 0, beats = 0, divisions = 0;
    plat::Value remaining;
    privateGetZeroBaseBars(&bars, &beats, &divisions, nullptr, &remaining);
    privateSetMagnitudeNumberValue(privateTimeForBars(bars, beats, divisions, ticks, &remaining));
}

// ---- Tempo and time signature ----

void HCExtendedTimecode::setTempo(double tempo)
{
    if (!(tempo > 0)) {
        plat::assertionFailureInMethod(
            "setTempo:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setTempo:] can't set tempo to 0");
        return;
    }
    if (!hasMeasuredValue()) {
        // Without a position to keep there is no time to move.
        m_tempo = tempo;
        return;
    }
    std::int64_t bars = 0;
    double beats = 0;
    privateGetZeroBaseBars(&bars, &beats);
    m_tempo = tempo;
    double time = beats * privateBeatDuration() + static_cast<double>(bars) * privateBarDuration();
    if (useSeconds())
        privateSetMagnitudeNumberValue(time);
    else
        privateSetMagnitudeNumberValue(checkedInteger<std::uint64_t>(time));
}

void HCExtendedTimecode::setTimeSignatureNumerator(std::int64_t numerator)
{
    if (numerator < 1) {
        plat::assertionFailureInMethod("setTimeSignatureNumerator:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode setTimeSignatureNumerator:] can't set timeSignatureNumerator to 0");
        return;
    }
    m_timeSignatureNumerator = numerator;
}

void HCExtendedTimecode::setTimeSignatureDenominator(std::int64_t denominator)
{
    if (denominator < 1) {
        plat::assertionFailureInMethod("setTimeSignatureDenominator:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode setTimeSignatureDenominator:] can't set timeSignatureDenominator to 0");
        return;
    }
    m_timeSignatureDenominator = denominator;
}

// ---- Adding amounts ----

void HCExtendedTimecode::addBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks)
{
    if (!allNonnegative({ bars, beats, divisions, ticks })) {
        plat::assertionFailureInMethod("addBars:beats:divisions:ticks:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode addBars:beats:divisions:ticks:] expects nonnegative deltas");
        return;
    }
    if (!checkMeasured(
            "ERROR: Can't add bars-beats-divisions-ticks with non-numeric internal time. Timecode unchanged."))
        return;
    addTimecodeNumberValue(privateTimeForBars(bars, beats, divisions, ticks, nullptr), false);
}

void HCExtendedTimecode::subtractBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks)
{
    if (!allNonnegative({ bars, beats, divisions, ticks })) {
        plat::assertionFailureInMethod("subtractBars:beats:divisions:ticks:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode subtractBars:beats:divisions:ticks:] expects nonnegative deltas");
        return;
    }
    if (!checkMeasured(
            "ERROR: Can't subtract bars-beats-divisions-ticks with non-numeric internal time. Timecode unchanged."))
        return;
    addTimecodeNumberValue(privateTimeForBars(bars, beats, divisions, ticks, nullptr), true);
}

void HCExtendedTimecode::addBars(std::int64_t bars, double beats)
{
    if (!(bars >= 0 && std::trunc(beats) >= 0)) {
        plat::assertionFailureInMethod("addBars:beats:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode addBars:beats:] expects nonnegative deltas");
        return;
    }
    if (!checkMeasured("ERROR: Can't add bars-beats with non-numeric internal time. Timecode unchanged."))
        return;
    addTimecodeNumberValue(privateTimeForBars(bars, beats), false);
}

void HCExtendedTimecode::subtractBars(std::int64_t bars, double beats)
{
    if (!(bars >= 0 && std::trunc(beats) >= 0)) {
        plat::assertionFailureInMethod("subtractBars:beats:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode subtractBars:beats:] expects nonnegative deltas");
        return;
    }
    if (!checkMeasured("ERROR: Can't subtract bars-beats with non-numeric internal time. Timecode unchanged."))
        return;
    addTimecodeNumberValue(privateTimeForBars(bars, beats), true);
}

// ---- Equality, copying, description ----

bool HCExtendedTimecode::isEqual(const plat::Object& other) const
{
    if (this == &other)
        return true;
    const auto* timecode = dynamic_cast<const HCExtendedTimecode*>(&other);
    if (!timecode || m_filmType != timecode->m_filmType || m_tempo != timecode->m_tempo
        || m_timeSignatureNumerator != timecode->m_timeSignatureNumerator
        || m_timeSignatureDenominator != timecode->m_timeSignatureDenominator)
        return false;
    return HCTimecode::isEqual(other);
}

void HCExtendedTimecode::copyStateInto(HCVideoTimecode& copy) const
{
    HCTimecode::copyStateInto(copy);
    auto& result = static_cast<HCExtendedTimecode&>(copy); // made by _initForCopy
    result.m_tempo = m_tempo;
    result.m_timeSignatureNumerator = m_timeSignatureNumerator;
    result.m_timeSignatureDenominator = m_timeSignatureDenominator;
    result.m_filmType = m_filmType;
}

std::string HCExtendedTimecode::description() const
{
    auto film = privateDescriptionForFilmType(static_cast<std::uint64_t>(m_filmType));
    return plat::format("%@\nfilm type: %@\ntempo: %f beats per minute\n%d/%d time", HCTimecode::description(),
        film ? std::string(*film).c_str() : nullptr, m_tempo, static_cast<std::int32_t>(m_timeSignatureNumerator),
        static_cast<std::int32_t>(m_timeSignatureDenominator));
}
