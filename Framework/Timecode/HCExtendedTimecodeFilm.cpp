/*
 * Reads and edits a timecode as film feet, frames and quarter frames. getFFFeet splits the stored
 * time into these fields and privateTimeForFeet turns them back into a time, both relying on
 * firstFrameOfFoot for where a foot starts. A setter reads the fields it keeps, rebuilds the whole
 * time and stores it as a magnitude. Adding and subtracting work on times, except for 35mm 3-perf,
 * whose unequal feet are handled field by field. The editing calls refuse negative arguments
 * first, then a non-numeric time.
 */
#include "Framework/Timecode/HCExtendedTimecode.h"

#include "Framework/Timecode/HCTimecodeUtilities.h"
#include "Framework/Timecode/Internal/HCFilmFeet.h"
#include "Framework/Timecode/Internal/HCTimecodeExact.h"
#include "Framework/Timecode/Internal/HCTimecodeModeTable.h"
#include "Framework/Timecode/Internal/HCTimecodeSupport.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Log.h"

#include <cmath>

using hcdetail::checkedInteger;

namespace {
constexpr std::string_view SourceFile = "Framework/HCExtendedTimecode";
}

bool HCExtendedTimecode::checkFilm(const char* notNumericLine) const
{
    if (hasNumericValue())
        return true;
    plat::log(notNumericLine);
    return false;
}

namespace {

// The first frame of a foot. Whole frames per foot make feet of that many; 35mm 3-perf lays out
// feet of 21, 21 and 22 frames; 70mm 5-perf (12.8) starts foot k at the first whole frame at or
// after 12.8 × k, the one that reads as frame 0 of the foot.
hcdetail::Int128 firstFrameOfFoot(HCFilmType filmType, std::int64_t feet)
{
    const hcdetail::FramesPerFeet perFoot = hcdetail::exactFramesPerFoot(filmType);
    // The long foot closes each group of 64 frames, so the remainder can simply be multiplied by
    // 21: foot 5 starts at 64 + 2 × 21 = 106.
    if (filmType == HCFilmType_35mm_3perf)
        return hcdetail::Int128(feet % 3) * 21 + hcdetail::Int128(feet / 3) * 64;
    const hcdetail::Int128 frames = hcdetail::Int128(feet) * static_cast<hcdetail::Int128>(perFoot.frames);
    const auto per = static_cast<hcdetail::Int128>(perFoot.feet);
    // Both branches round up, because integer division cuts towards zero and that is already
    // upwards for a negative product. At 12.8 frames per foot, foot 1 starts at frame 13 and foot
    // 5 at exactly 64.
    return frames >= 0 ? (frames + per - 1) / per : frames / per;
}

} // namespace

// Null pointers are skipped, so a caller can ask for a single field. With a non-numeric time the
// requested fields are still written, as zero.
void HCExtendedTimecode::getFFFeet(std::int64_t* feet, std::int64_t* frames, std::int64_t* quarterFrames) const
{
    std::int64_t wholeFeet = 0, framesInFoot = 0, quarters = 0;
    if (checkFilm("ERROR: Can't get feet-frames-quarterframes with non-numeric internal time. Setting all to zero.")) {
        // The whole frames and the fraction past the last, also in the duration modes, so the
        // quarter frames belong to the frame they are read with.
        const FieldTime time = fieldTime();
        const Frames whole = framesOf(frameGrid(exactFrameRate(), time), time);
        const std::uint64_t count = whole.whole;
        if (m_filmType == HCFilmType_35mm_3perf) {
            // Feet of 21, 21 and 22 frames in every group of 64.
            std::uint64_t group = count / 64;
            std::uint64_t within = count - group * 64;
            // The cap keeps the 22nd frame inside the long foot. Frame 127 is group 1, within 63,
            // and 63 / 21 would start another foot; capped at 2, it reads as foot 5, frame 63 − 42
            // = 21.
            std::uint64_t foot = std::min<std::uint64_t>(within / 21, 2);
            wholeFeet
                = hcdetail::saturated(static_cast<hcdetail::Int128>(group) * 3 + static_cast<hcdetail::Int128>(foot));
            framesInFoot = static_cast<std::int64_t>(within - 21 * foot);
        } else {
            const hcdetail::FramesPerFeet perFoot = hcdetail::exactFramesPerFoot(m_filmType);
            // Widened to 128 bits so the product can't overflow. Rounding down here matches the
            // rounding up in firstFrameOfFoot: at 12.8, count 12 is foot 0, frame 12, and count 13
            // is foot 1, frame 0.
            const hcdetail::UInt128 footCount = static_cast<hcdetail::UInt128>(count) * perFoot.feet / perFoot.frames;
            wholeFeet = hcdetail::saturated(static_cast<hcdetail::Int128>(footCount));
            framesInFoot
                = hcdetail::saturated(static_cast<hcdetail::Int128>(count) - firstFrameOfFoot(m_filmType, wholeFeet));
        }
        quarters = checkedInteger<std::int64_t>(whole.fraction * 4.0);
    }
    if (feet)
        *feet = wholeFeet;
    if (frames)
        *frames = framesInFoot;
    if (quarterFrames)
        *quarterFrames = quarters;
}

// Frames need not fit in the foot, as they are only added to its first frame: in 35mm 3-perf, foot
// 0 with 25 frames is count 25, which reads back as foot 1, frame 4.
plat::Value HCExtendedTimecode::privateTimeForFeet(
    std::int64_t feet, std::int64_t frames, double fractionalFrames) const
{
    const std::int64_t count = hcdetail::saturated(firstFrameOfFoot(m_filmType, feet) + frames);
    const auto grid = frameGrid(exactFrameRate(), storedTime());
    // The result is a double in seconds or an unsigned tick count. Without a grid, seconds fall
    // back to dividing by the frame rate, while ticks become 0; negative ticks are raised to 0 so
    // the unsigned cast can't wrap.
    if (useSeconds())
        return grid ? hcdetail::placeSeconds(0, count, fractionalFrames, grid->step, grid->scale)
                    : (static_cast<double>(count) + fractionalFrames) / videoFrameRate();
    const std::int64_t ticks = grid ? hcdetail::placeTicks(count, fractionalFrames, grid->step, grid->scale) : 0;
    return static_cast<std::uint64_t>(std::max<std::int64_t>(ticks, 0));
}

void HCExtendedTimecode::setFFFeet(std::int64_t feet)
{
    if (feet < 0) {
        plat::assertionFailureInMethod(
            "setFFFeet:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setFFFeet:] feet must be >= 0");
        return;
    }
    if (!checkFilm("ERROR: Can't set feet with non-numeric internal time. Timecode unchanged."))
        return;
    // Has to precede the read and the conversion, since privateTimeForFeet places the new count on
    // the grid of the time as stored at that moment.
    _normalizeTimeScaleForFrameRateIfNecessary();
    std::int64_t frames = 0;
    getFFFeet(nullptr, &frames, nullptr);
    privateSetMagnitudeNumberValue(privateTimeForFeet(feet, frames, privateVideoFramesFractionalPart()));
}

void HCExtendedTimecode::setFFFrames(std::int64_t frames)
{
    if (frames < 0) {
        plat::assertionFailureInMethod(
            "setFFFrames:", this, SourceFile, __LINE__, "-[HCExtendedTimecode setFFFrames:] frames must be >= 0");
        return;
    }
    if (!checkFilm("ERROR: Can't set feet-frames with non-numeric internal time. Timecode unchanged."))
        return;
    _normalizeTimeScaleForFrameRateIfNecessary();
    std::int64_t feet = 0;
    getFFFeet(&feet, nullptr, nullptr);
    privateSetMagnitudeNumberValue(privateTimeForFeet(feet, frames, privateVideoFramesFractionalPart()));
}

// Replaces the whole fraction of a frame, so nothing of the old one remains: 2 quarters become
// 0.501 of a frame.
void HCExtendedTimecode::setFFQuarterFrames(std::int64_t quarterFrames)
{
    if (quarterFrames < 0) {
        plat::assertionFailureInMethod("setFFQuarterFrames:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode setFFQuarterFrames:] quarterFrames must be >= 0");
        return;
    }
    if (!checkFilm("ERROR: Can't set feet-quarterframes with non-numeric internal time. Timecode unchanged."))
        return;
    _normalizeTimeScaleForFrameRateIfNecessary();
    std::int64_t feet = 0, frames = 0;
    getFFFeet(&feet, &frames, nullptr);
    // The thousandth of a frame makes the quarter read back as the one that was set.
    privateSetMagnitudeNumberValue(privateTimeForFeet(feet, frames, static_cast<double>(quarterFrames) * 0.25 + 0.001));
}

void HCExtendedTimecode::addFeet(std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames)
{
    if (!allNonnegative({ feet, frames, quarterFrames })) {
        plat::assertionFailureInMethod("addFeet:frames:quarterFrames:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode addFeet:frames:quarterFrames:] expects nonnegative deltas");
        return;
    }
    if (!checkFilm("ERROR: Can't add feet-frames-quarterframes with non-numeric internal time. Timecode unchanged."))
        return;
    // A 35mm 3-perf foot is 21 or 22 frames long depending on where it lies, so a time measured
    // from foot 0 would not fit every position. Other film types add such a time directly.
    if (m_filmType == HCFilmType_35mm_3perf)
        private35mm3perfAddFeet(feet, frames, quarterFrames, false);
    else
        addTimecodeNumberValue(
            privateTimeForFeet(feet, frames, static_cast<double>(quarterFrames) * 0.25 + 0.001), false);
}

void HCExtendedTimecode::subtractFeet(std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames)
{
    if (!allNonnegative({ feet, frames, quarterFrames })) {
        plat::assertionFailureInMethod("subtractFeet:frames:quarterFrames:", this, SourceFile, __LINE__,
            "-[HCExtendedTimecode subtractFeet:frames:quarterFrames:] expects nonnegative deltas");
        return;
    }
    if (!checkFilm(
            "ERROR: Can't subtract feet-frames-quarterframes with non-numeric internal time. Timecode unchanged."))
        return;
    if (m_filmType == HCFilmType_35mm_3perf)
        private35mm3perfAddFeet(feet, frames, quarterFrames, true);
    else
        addTimecodeNumberValue(
            privateTimeForFeet(feet, frames, static_cast<double>(quarterFrames) * 0.25 + 0.001), true);
}

// Works on magnitudes and settles the sign separately. When value and delta have the same sign the
// magnitudes add up, as when subtracting from a negative time; otherwise they are subtracted and
// the result may cross zero.
void HCExtendedTimecode::private35mm3perfAddFeet(
    std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames, bool isNegativeDelta)
{
    bool wasNegative = isNegative();
    HCFeetFramesPosition current;
    getFFFeet(&current.feet, &current.frames, &current.quarterFrames);
    clearTimecode();
    const HCFeetFramesPosition amount { feet, frames, quarterFrames };
    if (wasNegative == isNegativeDelta) {
        HCFeetFramesPosition sum = private35mm3perfAddFFQ(current, amount);
        // Feet go before frames: frames past the end of a foot carry into the feet, and setting
        // the feet afterwards would overwrite that carry.
        setFFFeet(sum.feet);
        setFFFrames(sum.frames);
        setFFQuarterFrames(sum.quarterFrames);
        setIsNegative(isNegativeDelta);
        return;
    }
    HCFeetFramesPosition rest = private35mm3perfSubtractFFQ(current, amount);
    if (rest.feet < 0 || rest.frames < 0) {
        // Passed zero: the leading field carries the sign.
        rest.feet = static_cast<std::int64_t>(std::min<std::uint64_t>(hcdetail::magnitude(rest.feet), INT64_MAX));
        // The magnitude of the lowest int64 is one more than INT64_MAX, hence the unsigned cap
        // before the cast.
        rest.frames = static_cast<std::int64_t>(std::min<std::uint64_t>(hcdetail::magnitude(rest.frames), INT64_MAX));
        setFFFeet(rest.feet);
        setFFFrames(rest.frames);
        setFFQuarterFrames(rest.quarterFrames);
        setIsNegative(!wasNegative);
        return;
    }
    setFFFeet(rest.feet);
    setFFFrames(rest.frames);
    setFFQuarterFrames(
        static_cast<std::int64_t>(std::min<std::uint64_t>(hcdetail::magnitude(rest.quarterFrames), INT64_MAX)));
    // With feet and frames not negative, a negative quarter count alone marks the crossing of
    // zero: −1 is stored as 1 quarter with the sign flipped.
    setIsNegative(rest.quarterFrames < 0 ? !wasNegative : wasNegative);
}
