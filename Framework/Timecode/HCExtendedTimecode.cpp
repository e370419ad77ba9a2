/*
 * Reads and writes a timecode as bars, beats, divisions and ticks, with a tempo, time signature
 * and film type added to the base timecode. The time itself stays in the base class; a musical
 * position is worked out from it on demand and is not stored. measureGrid turns tempo and
 * signature into an integer grid, zeroBasedPosition reads the held time on it, and timeOfPosition
 * and privateTimeForBars go the other way. The field setters take a position apart, replace one
 * part and write the resulting time back. Positions are zero-based inside; getBars and the setters
 * count beats and divisions from 1.
 */
#include "Framework/Timecode/HCExtendedTimecode.h"

#include "Framework/Timecode/HCTimecodeUtilities.h"
#include "Framework/Timecode/Internal/HCTimecodeExact.h"
#include "Framework/Timecode/Internal/HCTimecodeSupport.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The steps positions are counted on, and a position on them (see Positions below).
struct HCExtendedTimecode::MeasureGrid {
    hcdetail::Grid steps; // the instants n steps from zero
    hcdetail::UInt128 bar = 1, beat = 1, division = 1, tick = 1; // lengths in steps
};

// A zero-based position. `divisionIndex` is the grid step at which the division starts, and
// `remaining` is the time past the last tick, in seconds or media ticks as the value is held.
// timeOfPosition reads just `divisionIndex` and `ticks`, so code that builds a position for it
// need not fill the other fields.
struct HCExtendedTimecode::Position {
    std::int64_t bars = 0, beats = 0, divisions = 0, ticks = 0;
    plat::Value remaining;
    hcdetail::UInt128 divisionIndex = 0;
    double fractionalBeats = 0.0;
};

using hcdetail::checkedInteger;
using plat::MediaTime;

HC_DEFINE_TIMECODE_CLASS(HCExtendedTimecode, HCExtendedTimecode::archivedClassName, HCExtendedTimecode::classVersion)

namespace {

constexpr std::string_view SourceFile = "Framework/HCExtendedTimecode";

// A count of steps as a field; absurd tempos saturate it.
std::int64_t asCount(hcdetail::UInt128 count)
{
    return count > static_cast<hcdetail::UInt128>(std::numeric_limits<std::int64_t>::max())
        ? std::numeric_limits<std::int64_t>::max()
        : static_cast<std::int64_t>(count);
}

} // namespace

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
    // The base initialiser is named explicitly to pass by this class's own, which would also set
    // the default film type.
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
    // Tempo and signature are stored as given. With values measureGrid cannot use, such as a tempo
    // of 0, the timecode still holds its time but hasMeasuredValue() is false.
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
    timecode->initWithoutTime();
    timecode->privateSetDefaultFilmInfo();
    timecode->m_tempo = tempo;
    timecode->m_timeSignatureNumerator = timeSignatureNumerator;
    timecode->m_timeSignatureDenominator = denominator;
    return timecode;
}

plat::Ref<HCExtendedTimecode> HCExtendedTimecode::createWithFilmType(HCFilmType filmType)
{
    auto timecode = plat::makeObject<HCExtendedTimecode>();
    timecode->initWithoutTime();
    timecode->privateSetDefaultMeasureInfo();
    timecode->m_filmType = filmType;
    return timecode;
}

// Makes the bare object without running an initialiser; copyStateInto fills in its fields.
plat::Ref<HCVideoTimecode> HCExtendedTimecode::_initForCopy() const
{
    return plat::makeObject<HCExtendedTimecode>();
}

void HCExtendedTimecode::initWithoutTime()
{
    // The base's zero at time scale 1 cannot hold a beat of 0.5 s, let alone a tick.
    HCTimecode::init();
    _normalizeTimeScaleForFrameRateIfNecessary();
}

void HCExtendedTimecode::init()
{
    initWithoutTime();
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

// Length of a beat in the unit the value is held in: at 120 beats per minute 0.5 when held in
// seconds, or 300 at a time rate of 600. This is a rounded double; positions are placed on the
// integer grid of measureGrid instead.
double HCExtendedTimecode::privateBeatDuration() const
{
    double seconds = 60.0 / m_tempo;
    return useSeconds() ? seconds : seconds * static_cast<double>(timeRate());
}

// The beat does not change with the denominator, so the bar is scaled by numerator / denominator.
// With four beats to the whole note, 6/8 at 120 gives 0.5 × 4 × 6 / 8 = 1.5 s.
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

// True when there is a number to read and a grid to read it on. An unusable tempo or signature
// fails here just as a non-numeric time does.
bool HCExtendedTimecode::hasMeasuredValue() const
{
    return hasNumericValue() && measureGrid().has_value();
}

// The gate in front of the public readers, setters and adders. It logs the caller's own line, so
// the log names the operation that was given up.
bool HCExtendedTimecode::checkMeasured(const char* notNumericLine) const
{
    if (hasMeasuredValue())
        return true;
    plat::log(notNumericLine);
    return false;
}

// ---- Positions ----
//
// Every boundary of a position (bars, beats, divisions, ticks and the half ticks that the
// nearest tick is read by) is a whole number of steps of one grid: half of a tick's share of
// the time signature's denominator. In 4/4 the step is half a tick; in 4/7, where a bar is
// 2194 2/7 ticks, it is a 14th of a tick.

std::optional<HCExtendedTimecode::MeasureGrid> HCExtendedTimecode::measureGrid() const
{
    using hcdetail::UInt128;
    // A usable grid needs a positive finite tempo and positive factors; the unchecked
    // initialisers and archives can bring anything else.
    if (!(m_tempo > 0.0) || !std::isfinite(m_tempo) || m_timeSignatureNumerator < 1 || m_timeSignatureDenominator < 1)
        return std::nullopt;
    // The tempo enters as a ratio of integers, so bar and beat starts far from zero do not gather
    // floating-point error.
    const hcdetail::Ratio tempo = hcdetail::exactRatio(m_tempo); // beats per minute, num / den
    const UInt128 ticksPerWholeNote = static_cast<UInt128>(privateTicksPerWholeNote());
    const auto numerator = static_cast<UInt128>(m_timeSignatureNumerator);
    const auto denominator = static_cast<UInt128>(m_timeSignatureDenominator);
    // A bar is 3840 × numerator / denominator ticks; the steps are 1/(2 × shares) of a tick.
    const UInt128 common = hcdetail::greatestCommonDivisor(ticksPerWholeNote * numerator, denominator);
    // The smallest number of parts a tick must be cut into for a bar to be whole. In 4/4 the
    // divisor of 15360 and 4 is 4, leaving 1 share; in 4/7 it is 1, leaving 7.
    const UInt128 shares = denominator / common;
    const auto beatTicks = static_cast<UInt128>(ticksPerBeat());
    // A beat is 60 × tempo.den / tempo.num seconds, so a step is 60 × tempo.den / (tempo.num ×
    // 2 × 960 × shares) of them.
    UInt128 stepScale = 0;
    // An overflow counts as no grid, so callers treat such a tempo or signature like an invalid
    // one.
    if (__builtin_mul_overflow(tempo.num * 2 * beatTicks, shares, &stepScale))
        return std::nullopt;
    // Held in seconds, steps are fractions of a second; as a media time, fractions of a tick of
    // the stored time scale.
    const UInt128 unit = useSeconds() ? 1 : storedTime().scale;
    MeasureGrid grid;
    grid.steps = hcdetail::Grid::make(0, 60 * tempo.den * unit, stepScale);
    // In 4/4 a tick is 2 steps, a division of 240 ticks 480, a beat of 960 ticks 1920 and a bar
    // 7680. At 120 beats per minute a step is then 60 / 230400 = 1/3840 s. In 6/8 the beat keeps
    // its 1920 steps and the bar has 5760, three beats.
    grid.tick = 2 * shares;
    grid.beat = beatTicks * grid.tick;
    grid.division = static_cast<UInt128>(ticksPerDivision()) * grid.tick;
    grid.bar = 2 * (ticksPerWholeNote * numerator / common);
    return grid;
}

namespace {

// The ticks from a division's start to its tick k as a media time: k × τ to the nearest tick,
// τ = tick × step / scale (saturated).
std::uint64_t ticksOfMusicalTicks(hcdetail::UInt128 k, hcdetail::UInt128 tickSteps, const hcdetail::Grid& steps)
{
    using hcdetail::UInt128;
    UInt128 exact = 0;
    // The bound leaves room for the doubling in the rounding below.
    if (__builtin_mul_overflow(k, tickSteps * steps.step, &exact) || exact >= (UInt128(1) << 126))
        return std::numeric_limits<std::uint64_t>::max();
    // Adding half the divisor rounds to nearest, halves upward. At 120 beats per minute and a time
    // scale of 600, a musical tick is 0.3125 media ticks, so tick 1 lands on 0 and tick 2, at
    // 0.625, on 1.
    const UInt128 ticks = (2 * exact + steps.scale) / (2 * steps.scale);
    return ticks > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                             : static_cast<std::uint64_t>(ticks);
}

std::uint64_t saturatedSum(std::uint64_t a, std::uint64_t b)
{
    return b > std::numeric_limits<std::uint64_t>::max() - a ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

} // namespace

// Bars, beats and divisions start at the steps they are held at. Ticks are read as the value has
// always read them: held in seconds, the last tick begun; as a media time, the nearest tick to
// the time past the division's start (which may be the 240th, the next division's start), each
// tick k held at k × τ past that start to the nearest tick.
HCExtendedTimecode::Position HCExtendedTimecode::zeroBasedPosition(const MeasureGrid& grid) const
{
    using hcdetail::UInt128;
    const FieldTime time = storedTime();
    Position position;
    // Counts the grid instants up to the held time, with the one at zero included, so the step
    // number is one less.
    const std::uint64_t starts = hcdetail::instantsAtOrBefore(grid.steps, time.held);
    if (starts == std::numeric_limits<std::uint64_t>::max()) {
        // Beyond 2^64 steps (tempos no music has, from damaged archives): the bars saturate.
        position.bars = std::numeric_limits<std::int64_t>::max();
        position.remaining = time.held.inSeconds ? plat::Value(0.0) : plat::Value(std::uint64_t(0));
        return position;
    }
    // Traced for 2.75 s in 4/4 at 120: 10560 steps are 1 bar of 7680 with 2880 left, then 1 beat
    // of 1920 with 960 left, then 2 divisions of 480 with nothing left.
    const UInt128 steps = starts == 0 ? 0 : starts - 1;
    const UInt128 bars = steps / grid.bar;
    UInt128 rest = steps - bars * grid.bar;
    const UInt128 beats = rest / grid.beat;
    rest -= beats * grid.beat;
    const UInt128 divisions = rest / grid.division;
    rest -= divisions * grid.division;
    position.bars = asCount(bars);
    position.beats = asCount(beats);
    position.divisions = asCount(divisions);
    // Taking the leftover steps off gives the division's start, from which ticks are counted here
    // and placed again in timeOfPosition.
    position.divisionIndex = steps - rest;
    const hcdetail::Held division = hcdetail::placeInstant(grid.steps, position.divisionIndex, time.held.inSeconds);
    if (time.held.inSeconds) {
        const UInt128 ticks = rest / grid.tick;
        position.ticks = asCount(ticks);
        // Measured from where the tick is placed as a double, so that adding it back in
        // timeOfPosition starts from the same number.
        position.remaining = time.held.seconds
            - hcdetail::placeInstant(grid.steps, position.divisionIndex + ticks * grid.tick, true).seconds;
    } else {
        const std::uint64_t past = time.held.ticks - division.ticks;
        const UInt128 tickSpan = grid.tick * grid.steps.step; // a tick is tickSpan / scale ticks
        // Nearest tick, halves upward. With 25 media ticks to a musical tick, 30 past the division
        // reads as tick 1 and 40 as tick 2.
        const UInt128 ticks = (2 * static_cast<UInt128>(past) * grid.steps.scale + tickSpan) / (2 * tickSpan);
        position.ticks = asCount(ticks);
        const std::uint64_t placed = ticksOfMusicalTicks(ticks, grid.tick, grid.steps);
        // In that example tick 1 is placed at 25 and leaves 5. Tick 2 is placed at 50, beyond the
        // held 40; the test gives 0 there, where the unsigned subtraction would wrap.
        position.remaining = placed <= past ? past - placed : std::uint64_t(0);
    }
    // Beats with their fraction: the time past the bar's start, in beats.
    const hcdetail::Grid beatsOfBar
        = hcdetail::Grid::make(bars * grid.bar * grid.steps.step, grid.beat * grid.steps.step, grid.steps.scale);
    const std::uint64_t wholeBeats = hcdetail::instantsAtOrBefore(beatsOfBar, time.held);
    const std::uint64_t lastBeat = wholeBeats == 0 ? 0 : wholeBeats - 1;
    position.fractionalBeats = static_cast<double>(lastBeat) + hcdetail::stepsPast(beatsOfBar, lastBeat, time.held);
    return position;
}

void HCExtendedTimecode::privateGetZeroBaseBars(std::int64_t* bars, double* beats) const
{
    Position position;
    // Without a usable grid the position stays at its zeros.
    if (const auto grid = measureGrid())
        position = zeroBasedPosition(*grid);
    if (bars)
        *bars = position.bars;
    if (beats)
        *beats = position.fractionalBeats;
}

void HCExtendedTimecode::privateGetZeroBaseBars(std::int64_t* bars, std::int64_t* beats, std::int64_t* divisions,
    std::int64_t* ticks, plat::Value* remainingTime) const
{
    // Each output pointer may be null, which the setters use to leave out the field they are about
    // to replace. `remainingTime` is left as an empty value when there is no grid.
    Position position;
    if (const auto grid = measureGrid())
        position = zeroBasedPosition(*grid);
    if (bars)
        *bars = position.bars;
    if (beats)
        *beats = position.beats;
    if (divisions)
        *divisions = position.divisions;
    if (ticks)
        *ticks = position.ticks;
    if (remainingTime)
        *remainingTime = position.remaining;
}

// Turns a division start and a tick count back into a held time, the reverse of zeroBasedPosition.
// The optional remaining time is put back on top, but limited so that the result still reads as
// the same tick. With a null `remainingTime` the tick's own place is returned.
plat::Value HCExtendedTimecode::timeOfPosition(
    const MeasureGrid& grid, const Position& position, const plat::Value* remainingTime) const
{
    using hcdetail::UInt128;
    const UInt128 divisionIndex = position.divisionIndex;
    // Negative ticks count as 0, since the steps are unsigned.
    const auto k = static_cast<UInt128>(std::max<std::int64_t>(position.ticks, 0));
    if (useSeconds()) {
        const double placed = hcdetail::placeInstant(grid.steps, divisionIndex + k * grid.tick, true).seconds;
        if (!remainingTime)
            return placed;
        // The time past the tick is kept, short of the next tick.
        const double next = hcdetail::placeInstant(grid.steps, divisionIndex + (k + 1) * grid.tick, true).seconds;
        const double kept = placed + remainingTime->doubleValue();
        // The largest double below the next tick is the limit. Where the two ticks fall on the
        // same double there is no room between them, and the tick's place is used.
        return next > placed ? std::min(kept, std::nextafter(next, 0.0)) : placed;
    }
    const std::uint64_t division = hcdetail::placeInstant(grid.steps, divisionIndex, false).ticks;
    // The tick is placed from the division's rounded start and not from zero, because
    // zeroBasedPosition measures from that same start; otherwise a tick might not read back as
    // itself.
    const std::uint64_t placed = saturatedSum(division, ticksOfMusicalTicks(k, grid.tick, grid.steps));
    if (!remainingTime)
        return placed;
    // The time past the tick is kept, short of the halfway point to the next one, where the
    // nearest tick would be the next.
    const UInt128 tickSpan = grid.tick * grid.steps.step;
    // Rounded up to the first media tick that would read as the next musical tick. With 25 media
    // ticks each and k = 1, halfway is 37.5, so the limit is 38 and the latest time kept is 37,
    // which still reads as tick 1.
    const UInt128 halfway = ((2 * k + 1) * tickSpan + 2 * grid.steps.scale - 1) / (2 * grid.steps.scale);
    const std::uint64_t limit = saturatedSum(division,
        halfway > std::numeric_limits<std::uint64_t>::max() ? std::numeric_limits<std::uint64_t>::max()
                                                            : static_cast<std::uint64_t>(halfway));
    const std::uint64_t kept = saturatedSum(placed, hcdetail::unsignedOfNumber(*remainingTime));
    // At a coarse time scale the limit can coincide with the tick's own place; then nothing is
    // added.
    return limit > placed ? std::min(kept, limit - 1) : placed;
}

plat::Value HCExtendedTimecode::privateTimeForBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions,
    std::int64_t ticks, const plat::Value* remainingTime) const
{
    const auto grid = measureGrid();
    if (!grid)
        return useSeconds() ? plat::Value(0.0) : plat::Value(std::uint64_t(0));
    using hcdetail::UInt128;
    // Negative counts are taken as 0. Counts above their usual range carry over by themselves: in
    // 4/4, bar 0 with 5 beats is 9600 steps, the same as bar 1 with 1 beat.
    const auto steps = [](std::int64_t count, UInt128 length) {
        return static_cast<UInt128>(std::max<std::int64_t>(count, 0)) * length;
    };
    Position position;
    // Ticks stay apart from the division's steps because timeOfPosition rounds the two separately
    // for media times.
    position.ticks = ticks;
    position.divisionIndex = steps(bars, grid->bar) + steps(beats, grid->beat) + steps(divisions, grid->division);
    return timeOfPosition(*grid, position, remainingTime);
}

plat::Value HCExtendedTimecode::privateTimeForBars(std::int64_t bars, double beats) const
{
    const auto grid = measureGrid();
    if (!grid)
        return useSeconds() ? plat::Value(0.0) : plat::Value(std::uint64_t(0));
    using hcdetail::UInt128;
    // The beats in steps past the bar's start, whole steps and the fraction of one.
    const double inSteps = std::max(beats, 0.0) * static_cast<double>(grid->beat);
    // Whole steps go on as an integer and just the fraction as a double, so a high bar number
    // takes no precision from the beats.
    const double whole = std::floor(inSteps);
    const UInt128 bar = static_cast<UInt128>(std::max<std::int64_t>(bars, 0)) * grid->bar;
    const auto index = static_cast<hcdetail::Int128>(
        std::min<UInt128>(bar + checkedInteger<std::uint64_t>(whole), UInt128(1) << 100));
    // Beats within the bar keep it: their time stops short of the next bar's, which rounding the
    // fraction of a step could otherwise reach.
    const bool withinBar = inSteps < static_cast<double>(grid->bar);
    // Limits beats that lie within the bar. At 120 in 4/4 and a time scale of 600 a bar is 1200
    // ticks; 3.9999999 beats would round to 1200, the next bar's start, and are held at 1199.
    // Beats of a bar or more are not limited and run on into later bars.
    const hcdetail::Held nextBar = hcdetail::placeInstant(grid->steps, bar + grid->bar, useSeconds());
    if (useSeconds()) {
        const double time = hcdetail::placeSeconds(0, index, inSteps - whole, grid->steps.step, grid->steps.scale);
        return withinBar && time >= nextBar.seconds ? std::nextafter(nextBar.seconds, 0.0) : time;
    }
    // Clamped at 0 before the cast, as a negative number would turn into a huge unsigned one.
    const auto time = static_cast<std::uint64_t>(
        std::max<std::int64_t>(hcdetail::placeTicks(index, inSteps - whole, grid->steps.step, grid->steps.scale), 0));
    return withinBar && time >= nextBar.ticks && nextBar.ticks > 0 ? nextBar.ticks - 1 : time;
}

void HCExtendedTimecode::getBars(
    std::int64_t* bars, std::int64_t* beats, std::int64_t* divisions, std::int64_t* ticks) const
{
    std::int64_t b = 0, beat = 0, division = 0, tick = 0;
    if (!checkMeasured(
            "ERROR: Can't get bars-beats-divisions-ticks with non-numeric internal time. Setting all to zero.")) {
        // Beats and divisions normally count from 1, so a 0 in them marks a value that could not
        // be read.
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
        // The order matters: each adjustment needs the lower fields as they were read, so beats
        // come first, then divisions, and ticks last.
        beat = privateCountingAdjustment(beat, m_timeSignatureNumerator, hcdetail::saturated(Int128(division) + tick));
        division
            = privateCountingAdjustment(division, checkedInteger<std::int64_t>(privateDivisionsPerBeat() + 0.5), tick);
        // Ticks count back from the division's end, so 10 becomes 230 with 240 to a division; 0
        // stays 0.
        tick = tick <= 0 ? tick : hcdetail::saturated(Int128(ticksPerDivision()) - tick);
    }
    if (bars)
        *bars = b;
    // Beats and divisions are given out counted from 1, bars and ticks from 0. 2.75 s at 120 in
    // 4/4 gives bar 1, beat 2, division 3, tick 0.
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
        // Counts the beats back from the bar's end, whole part and fraction separately. In 4/4,
        // 1.5 gives whole 3 and fraction 0.5, then 2 + 0.5 = 2.5, reported as 3.5. For 0.25 the
        // whole part is 0, so the numerator stands in: 3 + 0.75 = 3.75, reported as 4.75.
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
    // Beats are carried over with their fraction, which covers divisions, ticks and the time
    // between ticks. In 4/4 at 120, setting bar 3 on 2.75 s gives 6.75 s.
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
    // Replaces the whole beat and keeps the finer fields. For 2.75 s at 120 in 4/4, beat 4 gives
    // 7680 + 3 × 1920 + 2 × 480 = 14400 steps, or 3.75 s.
    privateSetMagnitudeNumberValue(privateTimeForBars(bars, beats - 1, divisions, ticks, &remaining));
}

void HCExtendedTimecode::setDoubleBeats(double beats)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!(beats >= 1.0)) {
        plat::assertionFailureInMethod(
            "setDoubleBeats:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setDoubleBeats:] beats must be >= 1");
        return;
    }
    if (!checkMeasured("ERROR: Can't set beats with non-numeric internal time. Timecode unchanged."))
        return;
    std::int64_t bars = 0;
    // Just the bar is kept: the fraction of the new beats sets divisions and ticks anew, unlike in
    // setIntegerBeats.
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
    // The argument counts from 1, the position from 0. A division beyond the beat's last is not
    // refused and carries into the following beat.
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
    // Ticks count from 0, so the argument is used unchanged; 240 or more run on into the next
    // division.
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
    // The position has to be read before the tempo changes, as both calls build their grid from
    // `m_tempo`. Bars and beats stay and the time moves: 2.75 s at 120 in 4/4 is bar 1 and 1.5
    // beats, which at 60 lies at 5.5 s.
    privateGetZeroBaseBars(&bars, &beats);
    m_tempo = tempo;
    privateSetMagnitudeNumberValue(privateTimeForBars(bars, beats));
}

void HCExtendedTimecode::setTimeSignatureNumerator(std::int64_t numerator)
{
    if (numerator < 1) {
        plat::assertionFailureInMethod("setTimeSignatureNumerator:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode setTimeSignatureNumerator:] can't set timeSignatureNumerator to 0");
        return;
    }
    // Unlike setTempo this keeps the time and lets the position change: 3 s at 120 is bar 1, beat
    // 3 in 4/4 but bar 2, beat 1 in 3/4.
    m_timeSignatureNumerator = numerator;
}

void HCExtendedTimecode::setTimeSignatureDenominator(std::int64_t denominator)
{
    if (denominator < 1) {
        plat::assertionFailureInMethod("setTimeSignatureDenominator:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode setTimeSignatureDenominator:] can't set timeSignatureDenominator to 0");
        return;
    }
    // The time stays here too. Going from 4/4 to 4/8 halves the bar to two beats, so 3 s at 120
    // moves from bar 1 to bar 3.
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
    // The amounts become a length of time measured from zero at the present tempo and signature,
    // which the base class then adds. There is no remaining time to keep, hence the null.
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
    // The same length as in addBars; the flag makes the base class subtract it.
    addTimecodeNumberValue(privateTimeForBars(bars, beats, divisions, ticks, nullptr), true);
}

void HCExtendedTimecode::addBars(std::int64_t bars, double beats)
{
    // Beats are tested after truncation, so -0.5 passes and privateTimeForBars then counts it as
    // 0; NaN is refused.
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
    // Two timecodes at the same time are unequal when tempo, signature or film type differ, and a
    // plain HCTimecode is not equal to this class. The base comparison decides the rest.
    if (!timecode || m_filmType != timecode->m_filmType || m_tempo != timecode->m_tempo
        || m_timeSignatureNumerator != timecode->m_timeSignatureNumerator
        || m_timeSignatureDenominator != timecode->m_timeSignatureDenominator)
        return false;
    return HCTimecode::isEqual(other);
}

void HCExtendedTimecode::copyStateInto(HCVideoTimecode& copy) const
{
    // The base copies its own state first. A field added to this class has to be added here, or
    // copies lose it, and to isEqual.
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
    // The temporary film string lives to the end of the full expression, so its pointer holds for
    // the whole format call; an unknown film type passes null. The signature is narrowed to 32
    // bits to match %d.
    return plat::format("%@\nfilm type: %@\ntempo: %f beats per minute\n%d/%d time", HCTimecode::description(),
        film ? std::string(*film).c_str() : nullptr, m_tempo, static_cast<std::int32_t>(m_timeSignatureNumerator),
        static_cast<std::int32_t>(m_timeSignatureDenominator));
}
