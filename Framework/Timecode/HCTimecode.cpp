/*
 * Adds an audio frame position to a video timecode. The base class holds the time, either as
 * seconds or as ticks of a media time, and this class adds an audio frame rate and a sequence
 * phase frame; audio counts are not stored but worked out from the held time on exact integer
 * grids. Rate setters rescale the held time so that video and audio frames both fall on whole
 * ticks where a common scale fits. Reading, setting and shifting audio frames each split into a
 * plain path and an SMPTE 272M path, chosen by mode and rate. Initialisers run the base first,
 * because the audio rate may be derived from the resulting time.
 */
#include "Framework/Timecode/HCTimecode.h"

#include "Framework/Timecode/HCSMPTE272M.h"
#include "Framework/Timecode/HCTimecodeUtilities.h"
#include "Framework/Timecode/Internal/HCTimecodeExact.h"
#include "Framework/Timecode/Internal/HCTimecodeModeTable.h"
#include "Framework/Timecode/Internal/HCTimecodeSupport.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <cmath>
#include <limits>

using hcdetail::checkedInteger;
using plat::MediaTime;

HC_DEFINE_TIMECODE_CLASS(HCTimecode, HCTimecode::archivedClassName, HCTimecode::classVersion)

namespace {

constexpr std::string_view SourceFile = "Framework/HCTimecode";
// The time scale of a media time is a signed 32-bit number, so the narrowing casts below rely on
// scales having been held to this limit.
constexpr std::uint64_t MaximumTimeScale = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());

// A scale for both the video frames and the audio frames: their least common multiple when it
// fits a time scale, else the larger of the two (each capped to 32 bits).
std::uint64_t combinedScale(std::uint64_t videoScale, std::uint64_t audioRate)
{
    // An audio rate of 0 counts as 1 here and leaves the video scale as it is. For 30000 and 48000
    // the multiple is 240000: a video frame of 1001/30000 s is 8008 ticks and an audio frame 5.
    std::uint64_t multiple = _HCTimecodeUtilityLCM(videoScale, audioRate == 0 ? 1 : audioRate);
    if (multiple >= 1 && multiple <= MaximumTimeScale)
        return multiple;
    // With 24000 and 192001 the multiple would be 4608024000, which is too large, so the result is
    // 192001. Audio frames then stay on whole ticks while video frames may be rounded.
    return std::max(std::min(audioRate, MaximumTimeScale), std::min(videoScale, MaximumTimeScale));
}

} // namespace

// ---- Construction ----

// Defined here, not defaulted in the class: every member has its own initialiser, and a constructor
// the class provides spares each copy the zeroing of the whole object that value-initialisation
// does first.
HCTimecode::HCTimecode() = default;

// Like the other factories, this makes an empty object first and then runs the matching
// initialiser on it; the object has no meaningful rates between the two steps.
plat::Ref<HCTimecode> HCTimecode::create()
{
    auto timecode = plat::makeObject<HCTimecode>();
    timecode->init();
    return timecode;
}

plat::Ref<HCTimecode> HCTimecode::createWithTime(MediaTime time, MediaTime frameDuration, std::int64_t dropFrame)
{
    auto timecode = plat::makeObject<HCTimecode>();
    timecode->initWithTime(time, frameDuration, dropFrame);
    return timecode;
}

plat::Ref<HCTimecode> HCTimecode::createWithTime(
    MediaTime time, MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate)
{
    auto timecode = plat::makeObject<HCTimecode>();
    timecode->initWithTime(time, frameDuration, dropFrame, audioFrameRate);
    return timecode;
}

plat::Ref<HCTimecode> HCTimecode::createWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode)
{
    auto timecode = plat::makeObject<HCTimecode>();
    timecode->initWithTimecodeNumberValue(number, timeRate, mode);
    return timecode;
}

plat::Ref<HCTimecode> HCTimecode::createWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate)
{
    auto timecode = plat::makeObject<HCTimecode>();
    timecode->initWithTimecodeNumberValue(number, timeRate, mode, audioFrameRate);
    return timecode;
}

// Must return an HCTimecode, because copyStateInto casts the object made here without checking its
// type.
plat::Ref<HCVideoTimecode> HCTimecode::_initForCopy() const
{
    return plat::makeObject<HCTimecode>();
}

void HCTimecode::init()
{
    HCVideoTimecode::init();
    // With the audio rate equal to the time rate, one audio frame is one tick. The field is
    // written directly, not through setAudioFrameRate, so the held time is not rescaled.
    m_audioFrameRate = timeRate();
}

void HCTimecode::initWithTime(MediaTime time, MediaTime frameDuration, std::int64_t dropFrame)
{
    HCVideoTimecode::initWithTime(time, frameDuration, dropFrame);
    m_audioFrameRate = timeRate();
}

void HCTimecode::initWithTime(
    MediaTime time, MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate)
{
    HCVideoTimecode::initWithTime(time, frameDuration, dropFrame);
    // A rate of 0 stands for the scale of the time just set, so this has to follow the base
    // initialiser. The setter may then move the time to a scale that suits both rates.
    setAudioFrameRate(audioFrameRate != 0 ? audioFrameRate : rateForZero());
}

void HCTimecode::initWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode)
{
    HCVideoTimecode::initWithTimecodeNumberValue(number, timeRate, mode);
    // The parameter hides the method of the same name; `this->` reads the rate actually in force,
    // which matters when the argument was HCTimecodeBestTimeRate.
    m_audioFrameRate = this->timeRate();
}

void HCTimecode::initWithTimecodeNumberValue(
    const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate)
{
    // The best time rate is derived from the audio rate, so the two cannot both be left open.
    if (timeRate == HCTimecodeBestTimeRate && audioFrameRate == 0)
        plat::assertionFailureInMethod("initWithTimecodeNumberValue:timeRate:timecodeMode:audioFrameRate:", this,
            SourceFile, __LINE__, "Can't calculate best time rate with 0 sample rate");
    HCVideoTimecode::initWithTimecodeNumberValue(number, timeRate, mode);
    setAudioFrameRate(audioFrameRate != 0 ? audioFrameRate : rateForZero());
}

// ---- Rates ----

std::uint64_t HCTimecode::_bestTimeScale() const
{
    // Widens the base class's scale, which considers video alone, by the current audio rate.
    // Callers must store a new audio rate before asking for this.
    return combinedScale(HCVideoTimecode::_bestTimeScale(), m_audioFrameRate);
}

void HCTimecode::setTimeRate(std::uint64_t rate)
{
    // Resolves the placeholder into a real rate for the current mode and audio rate before the
    // base sees it; other rates pass through unchanged.
    if (rate == HCTimecodeBestTimeRate) {
        const HCSMPTETimecodeMode modes[] = { timecodeMode() };
        const std::uint64_t audio[] = { m_audioFrameRate };
        rate = HCVideoTimecode::timeRateForTimecodeModes(modes, audio);
    }
    HCVideoTimecode::setTimeRate(rate);
}

void HCTimecode::setAudioFrameRate(std::uint64_t rate)
{
    if (rate == m_audioFrameRate)
        return;
    // Stored before _bestTimeScale is called below, since that reads this field. A time held in
    // seconds has no scale to adapt, so for it the work ends here.
    m_audioFrameRate = rate != 0 ? rate : rateForZero();
    if (useSeconds())
        return;
    // By now the new rate is in place; a time without a numeric value just cannot be converted to
    // another scale.
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set audio frame rate with non-numeric internal time. Timecode unchanged");
        return;
    }
    std::uint64_t best = _bestTimeScale();
    // Converts only when the scale really changes. Going from 30000 to 240000 is exact, 1001 ticks
    // becoming 8008; a scale that is not a multiple of the old one rounds the time to the nearest
    // tick.
    if (static_cast<std::uint64_t>(heldTime().timescale) != best && best <= MaximumTimeScale && best > 0)
        setHeldTime(
            plat::convertScale(heldTime(), static_cast<std::int32_t>(best), plat::MediaTimeRounding::HalfAwayFromZero));
}

void HCTimecode::setCustomVideoFrameRate(double framesPerSecond)
{
    // Taken before the base call, so the conversion at the end starts from the original time and
    // is not rounded a second time if the base has already changed the scale.
    MediaTime before = heldTime();
    HCVideoTimecode::setCustomVideoFrameRate(framesPerSecond);
    if (timecodeMode() != HCSMPTETimecodeModeCustom || useSeconds())
        return;
    if (!before.isNumeric() || before.timescale == 0) {
        plat::log("ERROR: Can't set video frame rate with non-numeric internal time. Timecode unchanged");
        return;
    }
    auto chosen = static_cast<std::uint64_t>(customVideoModeInfo().preferredTimeScale());
    // A preferred scale of 2500 with 48000 audio gives 240000. Without an audio rate the preferred
    // scale is used alone, and where the multiple does not fit, the larger of the two rates wins.
    std::uint64_t scale = m_audioFrameRate == 0 ? chosen : _HCTimecodeUtilityLCM(chosen, m_audioFrameRate);
    if (scale == 0 || scale > MaximumTimeScale)
        scale = std::max(std::min(m_audioFrameRate, MaximumTimeScale), chosen);
    setHeldTime(
        plat::convertScale(before, static_cast<std::int32_t>(scale), plat::MediaTimeRounding::HalfAwayFromZero));
}

bool HCTimecode::usingSMPTE272MConversion() const
{
    HCSMPTETimecodeMode mode = timecodeMode();
    bool ntsc = mode == HCSMPTETimecodeMode_2997 || mode == HCSMPTETimecodeMode_2997Drop;
    switch (m_audioFrameRate) {
    case 32000:
    case 44100:
        return ntsc;
    case 48000:
        return ntsc || mode == HCSMPTETimecodeMode_23976;
    default:
        return false;
    }
}

// Supplies the audio rate when a caller passes 0: one per second for a time held in seconds,
// otherwise one per tick.
std::uint64_t HCTimecode::rateForZero() const
{
    // Every value keeps a usable rate: a damaged time without a scale counts one per second.
    std::int32_t scale = heldTime().timescale;
    return useSeconds() ? 1 : (scale > 0 ? static_cast<std::uint64_t>(scale) : 1);
}

std::int32_t HCTimecode::integralNominalFrameRate() const
{
    return checkedInteger<std::int32_t>(nominalFrameRate());
}

// The grids divide by the audio rate, so the audio methods check this before building one.
bool HCTimecode::hasAudioValue() const
{
    return hasNumericValue() && m_audioFrameRate != 0;
}

// The unit follows the held time: seconds, or ticks rounded to a thousandth. At scale 240000 and
// rate 44100 the result is 5.442 ticks. Because of that rounding, the counting below uses the
// exact grids instead.
double HCTimecode::privateAudioFrameTime() const
{
    auto rate = static_cast<double>(m_audioFrameRate);
    if (useSeconds())
        return 1.0 / rate;
    return std::round(static_cast<double>(heldTime().timescale) * 1000.0 / rate) * 0.001;
}

// ---- Audio frames ----
//
// Audio frames start at k / rate seconds, exactly; under SMPTE 272M they are counted from the
// start of their video frame, (W × per / frames) + k / rate seconds at a rate of frames/per.

hcdetail::Grid HCTimecode::audioGrid(const FieldTime& time) const
{
    // The arguments are first, step and scale: instant k lies at (first + k × step) / scale in
    // held units. At scale 240000 and rate 48000 the starts are 0, 5, 10 and so on.
    return hcdetail::Grid::make(0, time.held.inSeconds ? 1 : time.scale, m_audioFrameRate);
}

hcdetail::Grid HCTimecode::audioGridOfVideoFrame(
    const FieldTime& time, std::uint64_t videoFrame, bool halfwayStarts) const
{
    using hcdetail::UInt128;
    // Video frames of a 272M mode are frames/per seconds long; frame W starts at W × per / frames.
    const hcdetail::ExactRate rate = *exactFrameRate();
    // Both terms are brought over the common denominator frames × audio, so nothing is rounded.
    // Video frame 1 at 30000/1001, scale 240000 and rate 48000 starts at tick 8008, with audio
    // frames 5 ticks apart. The products need 128 bits: a day of such frames already passes 64.
    // The frame rate is read unchecked above, so this is for modes that have an exact one.
    const UInt128 unit = time.held.inSeconds ? 1 : time.scale; // held units to a second
    const UInt128 audio = m_audioFrameRate;
    UInt128 first = static_cast<UInt128>(videoFrame) * rate.per * unit * audio;
    UInt128 step = unit * rate.frames;
    UInt128 scale = static_cast<UInt128>(rate.frames) * audio;
    // Moves each instant half a step later, doubling everything to stay in integers. The example's
    // first instant becomes 8010.5.
    if (halfwayStarts) {
        first = 2 * first + step;
        step *= 2;
        scale *= 2;
    }
    return hcdetail::Grid::make(first, step, scale);
}

// Counts how many audio frames into its video frame the held time lies. In seconds the grid holds
// the midpoints, so 2.4 frames in passes 0.5 and 1.5 and gives 2, while 2.6 gives 3; a double that
// falls just short of a start still finds its frame.
std::uint64_t HCTimecode::privateSampleRemainder() const
{
    const FieldTime time = fieldTime();
    // Held in seconds the remainder is the nearest audio frame, as a media time the whole ones.
    const std::uint64_t starts
        = hcdetail::instantsAtOrBefore(audioGridOfVideoFrame(time, videoFrames(), time.held.inSeconds), time.held);
    // On the media time grid the start at 0 is counted too, so one is taken off: 2.6 frames in
    // passes starts 0, 1 and 2 and gives 2.
    return time.held.inSeconds || starts == 0 ? starts : starts - 1;
}

std::uint64_t HCTimecode::audioFrames() const
{
    if (!hasAudioValue()) {
        plat::log("ERROR: Can't calculate audio frames with non-numeric internal time. Returning 0.");
        return 0;
    }
    if (usingSMPTE272MConversion()) {
        if (isNegative())
            plat::assertionFailureInMethod("audioFrames", this, SourceFile, __LINE__,
                "No SMPTE 272M audio frames conversion of negative time value");
        // The 272M count begins at the phase frame, so an earlier video frame has no audio number.
        std::uint64_t frames = videoFrames();
        if (frames < m_sequencePhaseFrame)
            plat::assertionFailureInMethod("audioFrames", this, SourceFile, __LINE__,
                "invalid time for SMPTE 272M audio frames conversion: video frames must not be less than audio frame "
                "sequence phase frame (sequencePhaseFrame)");
        return CXSampleFromFrame(
            frames, privateSampleRemainder(), integralNominalFrameRate(), m_audioFrameRate, m_sequencePhaseFrame);
    }
    const FieldTime time = fieldTime();
    const std::uint64_t starts = hcdetail::instantsAtOrBefore(audioGrid(time), time.held);
    // At 5 ticks to an audio frame, tick 12 has passed the starts 0, 5 and 10, which makes it
    // frame 2. The largest count is returned unreduced, because there it marks the limit of the
    // type and not an exact number.
    return starts == 0 ? 0 : (starts == std::numeric_limits<std::uint64_t>::max() ? starts : starts - 1);
}

void HCTimecode::setAudioFrames(std::uint64_t frames)
{
    if (!hasAudioValue()) {
        plat::log("ERROR: Can't set audio frames with non-numeric internal time. Timecode unchanged");
        return;
    }
    // Has to come before storedTime, so that the grid is built for the scale the result will be
    // stored in.
    _normalizeTimeScaleForFrameRateIfNecessary();
    const FieldTime time = storedTime();
    hcdetail::Held placed;
    if (usingSMPTE272MConversion()) {
        std::uint32_t remainder = 0;
        // The inverse of the path in audioFrames: the audio frame number is split into a video
        // frame and a remainder within it. The phase frame is then added back, as the split counts
        // from the start of the sequence.
        std::uint64_t frame = CXFrameFromSample(frames, m_audioFrameRate, integralNominalFrameRate(), &remainder);
        placed = hcdetail::placeInstant(
            audioGridOfVideoFrame(time, frame + m_sequencePhaseFrame, false), remainder, useSeconds());
    } else {
        placed = hcdetail::placeInstant(audioGrid(time), frames, useSeconds());
    }
    // The flag given to placeInstant decides which member of the result is filled, so the same
    // flag must choose the one read here.
    if (useSeconds())
        privateSetMagnitudeNumberValue(placed.seconds);
    else
        setTimecodeNumberValue(placed.ticks);
}

void HCTimecode::addAudioFrames(std::uint64_t frames)
{
    if (!hasAudioValue()) {
        plat::log("ERROR: Can't add audio frames with non-numeric internal time. Timecode unchanged");
        return;
    }
    if (usingSMPTE272MConversion())
        privateSMPTE272MAddAudioFrames(frames, false);
    else
        privateAddAudioFrames(frames, false);
}

void HCTimecode::subtractAudioFrames(std::uint64_t frames)
{
    if (!hasAudioValue()) {
        plat::log("ERROR: Can't subtract audio frames with non-numeric internal time. Timecode unchanged");
        return;
    }
    if (usingSMPTE272MConversion())
        privateSMPTE272MAddAudioFrames(frames, true);
    else
        privateAddAudioFrames(frames, true);
}

// Works through the absolute count, as the length of a run of audio frames depends on where in the
// sequence it begins. The conditions of audioFrames therefore apply: no negative time and none
// before the phase frame.
void HCTimecode::privateSMPTE272MAddAudioFrames(std::uint64_t frames, bool isNegativeDelta)
{
    std::uint64_t current = audioFrames();
    if (!isNegativeDelta) {
        setAudioFrames(current + frames);
        return;
    }
    // The counts are unsigned and a plain difference would wrap round. Going back past the
    // beginning stops at the phase frame instead.
    if (frames > current)
        setVideoFrames(m_sequencePhaseFrame);
    else
        setAudioFrames(current - frames);
}

// The plain grid starts at 0 with even steps, so the position of instant `frames` is also the
// length of that many audio frames: 3 at scale 240000 and rate 48000 are 15 ticks. The held time
// is shifted by this amount and is not first moved to an audio frame start.
void HCTimecode::privateAddAudioFrames(std::uint64_t frames, bool isNegativeDelta)
{
    // The amount in the held unit at the time's own scale.
    const hcdetail::Held amount = hcdetail::placeInstant(audioGrid(storedTime()), frames, useSeconds());
    if (useSeconds())
        addTimecodeNumberValue(amount.seconds, isNegativeDelta);
    else
        addTimecodeNumberValue(amount.ticks, isNegativeDelta);
}

// ---- Clock time ----

void HCTimecode::getHMSHours(std::int64_t* hours, std::int64_t* minutes, double* seconds) const
{
    // The parts describe the magnitude, and callers must take the sign from isNegative. 3725.5 s
    // and -3725.5 s both give 1 hour, 2 minutes and 5.5 seconds. Hours do not wrap at 24, and a
    // null pointer skips that part.
    double total = std::fabs(this->seconds());
    auto h = checkedInteger<std::int64_t>(total / 3600.0);
    double rest = total - static_cast<double>(h) * 3600.0;
    auto m = checkedInteger<std::int64_t>(rest / 60.0);
    if (hours)
        *hours = h;
    if (minutes)
        *minutes = m;
    if (seconds)
        *seconds = rest - static_cast<double>(m) * 60.0;
}

// Puts back the sign that getHMSHours drops. Setting the hours of -3725.5 s to 2 thus gives
// -7325.5 s.
void HCTimecode::setMagnitudeSeconds(double magnitude)
{
    setSeconds(isNegative() ? -magnitude : magnitude);
}

void HCTimecode::setHMSHours(std::int64_t hours)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set HMS hours with non-numeric internal time. Timecode unchanged.");
        return;
    }
    std::int64_t minutes = 0;
    double seconds = 0;
    // The parts that stay must be read before the time is overwritten; the setters for minutes and
    // seconds do the same.
    getHMSHours(nullptr, &minutes, &seconds);
    setMagnitudeSeconds(static_cast<double>(minutes) * 60.0 + static_cast<double>(hours) * 3600.0 + seconds);
}

void HCTimecode::setHMSMinutes(std::int64_t minutes)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set HMS minutes with non-numeric internal time. Timecode unchanged.");
        return;
    }
    std::int64_t hours = 0;
    double seconds = 0;
    getHMSHours(&hours, nullptr, &seconds);
    // The value is not limited to 59 and the excess carries over: 75 minutes set on 1:00:00 reads
    // back as 2:15:00.
    setMagnitudeSeconds(static_cast<double>(minutes) * 60.0 + static_cast<double>(hours) * 3600.0 + seconds);
}

void HCTimecode::setHMSSeconds(double seconds)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't set HMS seconds with non-numeric internal time. Timecode unchanged.");
        return;
    }
    std::int64_t hours = 0, minutes = 0;
    getHMSHours(&hours, &minutes, nullptr);
    // Fractions of a second are kept up to the precision of the held time, and 60 or more carries
    // into the minutes.
    setMagnitudeSeconds(static_cast<double>(minutes) * 60.0 + static_cast<double>(hours) * 3600.0 + seconds);
}

plat::Value HCTimecode::privateTimeForHours(std::int64_t hours, std::int64_t minutes, double seconds) const
{
    if (useSeconds())
        return static_cast<double>(hours) * 3600.0 + (static_cast<double>(minutes) * 60.0 + seconds);
    // Only the seconds part goes through floating point, rounded to the nearest tick; hours and
    // minutes are multiplied as integers so long times lose no precision. At rate 240000,
    // 1:02:05.5 is 1320000 + 3720 × 240000 = 894120000 ticks. A sum beyond 64 bits is saturated.
    auto rate = static_cast<hcdetail::UInt128>(timeRate());
    auto secondTicks = checkedInteger<std::uint64_t>(static_cast<double>(timeRate()) * seconds + 0.5);
    auto wholeSeconds = static_cast<hcdetail::UInt128>(hcdetail::magnitude(minutes)) * 60
        + static_cast<hcdetail::UInt128>(hcdetail::magnitude(hours)) * 3600;
    return hcdetail::saturatedUnsigned(secondTicks + wholeSeconds * rate);
}

void HCTimecode::addHMSHours(std::int64_t hours, std::int64_t minutes, double seconds)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't add HMS with non-numeric internal time. Timecode unchanged.");
        return;
    }
    // The condition is negated as a whole so that seconds that are not a number are refused too,
    // since every comparison with them is false.
    if (!(hours >= 0 && minutes >= 0 && std::trunc(seconds) >= 0)) {
        plat::assertionFailureInMethod("addHMSHours:minutes:seconds:", this, SourceFile, __LINE__,
            "-[HCTimecode addHMSHours:minutes:seconds:] requires nonnegative deltas.");
        return;
    }
    addTimecodeNumberValue(privateTimeForHours(hours, minutes, seconds), false);
}

void HCTimecode::subtractHMSHours(std::int64_t hours, std::int64_t minutes, double seconds)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't subtract HMS with non-numeric internal time. Timecode unchanged.");
        return;
    }
    if (!(hours >= 0 && minutes >= 0 && std::trunc(seconds) >= 0)) {
        plat::assertionFailureInMethod("subtractHMSHours:minutes:seconds:", this, SourceFile, __LINE__,
            "-[HCTimecode addHMSHours:minutes:seconds:] requires nonnegative deltas.");
        return;
    }
    // The amount is the same unsigned one that addHMSHours uses; the flag alone turns it into a
    // subtraction.
    addTimecodeNumberValue(privateTimeForHours(hours, minutes, seconds), true);
}

void HCTimecode::privateSetSecondsWithClampedHours(double seconds)
{
    // Stored first and read back, so the hours are judged on the value really held, after any
    // rounding to ticks.
    setSeconds(seconds);
    std::int64_t hours = 0, minutes = 0;
    double rest = 0;
    getHMSHours(&hours, &minutes, &rest);
    std::int64_t clamped = hours;
    privateClampIntegerValue(&clamped, 0, 99, true);
    // A second write happens only when the hours were out of range. Minutes, seconds and sign are
    // carried over unchanged.
    if (clamped != hours)
        setMagnitudeSeconds(static_cast<double>(minutes) * 60.0 + static_cast<double>(clamped) * 3600.0 + rest);
}

// ---- Equality, copying, description ----

bool HCTimecode::isEqual(const plat::Object& other) const
{
    if (this == &other)
        return true;
    // A plain HCVideoTimecode is not equal to an HCTimecode even at the same time. The audio
    // fields are compared first, and the base then decides on the time and mode.
    const auto* timecode = dynamic_cast<const HCTimecode*>(&other);
    if (!timecode || m_audioFrameRate != timecode->m_audioFrameRate
        || m_sequencePhaseFrame != timecode->m_sequencePhaseFrame)
        return false;
    return HCVideoTimecode::isEqual(other);
}

void HCTimecode::copyStateInto(HCVideoTimecode& copy) const
{
    HCVideoTimecode::copyStateInto(copy);
    auto& result = static_cast<HCTimecode&>(copy); // made by _initForCopy
    // Assigned directly, because setAudioFrameRate could rescale the time the base has just
    // copied.
    result.m_audioFrameRate = m_audioFrameRate;
    result.m_sequencePhaseFrame = m_sequencePhaseFrame;
}

std::string HCTimecode::description() const
{
    return plat::format("%@\naudio frame rate: %lld audio frames per second\nSMPTE 272M sequence phase frame: %lld",
        HCVideoTimecode::description(), static_cast<long long>(m_audioFrameRate),
        static_cast<long long>(m_sequencePhaseFrame));
}
