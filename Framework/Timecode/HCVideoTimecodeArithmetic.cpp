/*
 * Changes, compares, hashes and copies a timecode value, which is held either as a double of
 * seconds or as a scaled integer time. Amounts in seconds or video frames, and SMPTE amounts
 * outside drop-frame, become a number that addTimecodeNumberValue adds to the held time. A
 * drop-frame SMPTE amount is worked on labels instead: it is normalized in a scratch copy, added
 * to or taken from the current reading field by field, moved past labels that do not exist, and
 * written back. Deltas are magnitudes, and a separate flag carries their direction.
 */
#include "Framework/Timecode/HCVideoTimecode.h"

#include "Framework/Timecode/HCTimecodeUtilities.h"
#include "Framework/Timecode/Internal/HCTimecodeModeTable.h"
#include "Framework/Timecode/Internal/HCTimecodeSupport.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"

#include <cmath>

using hcdetail::checkedInteger;
using plat::MediaTime;

namespace {

constexpr std::string_view SourceFile = "Framework/HCVideoTimecode";

// Field-by-field order from hours to subframes.
int compareFields(const _HMSFs& a, const _HMSFs& b)
{
    // The first differing field decides, so the result orders durations only when both records are
    // already normalized: 0 minutes 75 seconds would sort before 1 minute 0 seconds.
    for (auto [x, y] : { std::pair { a.hours, b.hours }, { a.minutes, b.minutes }, { a.seconds, b.seconds },
             { a.frames, b.frames }, { a.subframes, b.subframes } }) {
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

// Moves whole units of a field that reached its size into the next larger field.
void carry(std::int64_t& field, std::int64_t& larger, std::int64_t size)
{
    // A negative field is left alone here; that case belongs to borrow. With 75 frames at 30 per
    // second, 2 goes to the seconds and 15 stays.
    if (field >= size) {
        larger += field / size;
        field %= size;
    }
}

// Borrows whole units from the larger field until the field is no longer negative; a borrow that
// leaves the larger field negative is passed on by the caller's next step.
void borrow(std::int64_t& field, std::int64_t& larger, std::int64_t size)
{
    if (field < 0) {
        // The division rounds up so that one step is enough: -31 frames at 30 per second borrows
        // (31 + 29) / 30 = 2 seconds and leaves 29 frames.
        std::int64_t units = static_cast<std::int64_t>(
            (hcdetail::magnitude(field) + static_cast<std::uint64_t>(size) - 1) / static_cast<std::uint64_t>(size));
        field += units * size;
        larger -= units;
    }
}

void carryAll(_HMSFs& r, std::int64_t framesPerSecond)
{
    // Smallest field first, because each carry can fill the next field: 59 seconds, 29 frames and
    // 80 subframes at 30 per second ripple up to a full minute. Hours take whatever arrives and
    // have no upper limit.
    carry(r.subframes, r.frames, 80);
    carry(r.frames, r.seconds, framesPerSecond);
    carry(r.seconds, r.minutes, 60);
    carry(r.minutes, r.hours, 60);
}

void borrowAll(_HMSFs& r, std::int64_t framesPerSecond)
{
    // The same upward order as carryAll, since a borrow can push the next field below zero.
    // Nothing lies above the hours, so they end negative when the whole record is negative.
    borrow(r.subframes, r.frames, 80);
    borrow(r.frames, r.seconds, framesPerSecond);
    borrow(r.seconds, r.minutes, 60);
    borrow(r.minutes, r.hours, 60);
}

_HMSFs difference(const _HMSFs& larger, const _HMSFs& smaller, std::int64_t framesPerSecond)
{
    // Single fields may go negative here even though the first record is the larger one; the
    // borrowing repairs them. One hour minus one frame at 30 per second becomes 0:59:59:29.
    _HMSFs r { larger.hours - smaller.hours, larger.minutes - smaller.minutes, larger.seconds - smaller.seconds,
        larger.frames - smaller.frames, larger.subframes - smaller.subframes };
    borrowAll(r, framesPerSecond);
    return r;
}

} // namespace

// Moves a record by j frames (the drop-frame correction), carrying or borrowing through the fields.
_HMSFs privateHMSFsFrameAdjustment(std::int64_t frames, std::int64_t framesPerSecond, _HMSFs r)
{
    // The rate divides in carry and borrow, so zero must not reach them.
    if (framesPerSecond < 1)
        framesPerSecond = 1;
    if (frames >= 0) {
        // Full groups of 80 subframes are turned into frames before the correction is added, so
        // the frame carry below sees the complete count.
        carry(r.subframes, r.frames, 80);
        r.frames += frames;
        carry(r.frames, r.seconds, framesPerSecond);
        carry(r.seconds, r.minutes, 60);
        carry(r.minutes, r.hours, 60);
        return r;
    }
    // A negative correction may take the frames below zero, and the borrowing then runs up through
    // the fields: 01:00;01 moved by -2 at 30 frames per second becomes 00:59;29.
    r.frames -= static_cast<std::int64_t>(hcdetail::magnitude(frames));
    borrowAll(r, framesPerSecond);
    return r;
}

// ---- Additions ----

void HCVideoTimecode::addTimecodeNumberValue(const plat::Value& number, bool isNegativeDelta)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't add time with non-numeric time. Timecode unchanged");
        return;
    }
    if (m_useSeconds) {
        // The number's own sign is dropped and only the flag gives the direction, so -5 without
        // the flag adds 5 seconds.
        double amount = std::fabs(number.doubleValue());
        m_seconds += isNegativeDelta ? -amount : amount;
        return;
    }
    // The number counts units of this timecode's own rate, so callers must have computed it for
    // the rate in force now.
    std::uint64_t rate = timeRate();
    MediaTime delta = _tarnTimeFromOldTimeValue(hcdetail::magnitudeOfNumber(number), rate, isNegativeDelta);
    m_time = plat::add(m_time, delta);
}

void HCVideoTimecode::addSeconds(double amount)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, is caught
    // along with negative amounts.
    if (!(amount >= 0))
        plat::assertionFailureInMethod(
            "addSeconds:", this, SourceFile, __LINE__, "-[HCVideoTimecode addSeconds:] requires nonnegative delta.");
    addTimecodeNumberValue(privateTimeForSeconds(amount), false);
}

void HCVideoTimecode::subtractSeconds(double amount)
{
    if (!(amount >= 0))
        plat::assertionFailureInMethod("subtractSeconds:", this, SourceFile, __LINE__,
            "-[HCVideoTimecode subtractSeconds:] requires nonnegative delta.");
    addTimecodeNumberValue(privateTimeForSeconds(amount), true);
}

void HCVideoTimecode::addVideoFrames(std::uint64_t frames)
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("addVideoFrames:", this, SourceFile, __LINE__,
            "HCVideoTimecode: No video frame information in mode HCSMPTETimecodeModeInvalid");
    // The amount is counted at the time scale the frames are written at.
    _normalizeTimeScaleForFrameRateIfNecessary();
    addTimecodeNumberValue(privateTimeForVideoFrames(frames), false);
}

void HCVideoTimecode::subtractVideoFrames(std::uint64_t frames)
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod("subtractVideoFrames:", this, SourceFile, __LINE__,
            "HCVideoTimecode: No video frame information in mode HCSMPTETimecodeModeInvalid");
    // Must come before privateTimeForVideoFrames, for the same reason as in addVideoFrames.
    _normalizeTimeScaleForFrameRateIfNecessary();
    addTimecodeNumberValue(privateTimeForVideoFrames(frames), true);
}

void HCVideoTimecode::addSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
    std::int64_t subframes, std::int64_t quarterFrames)
{
    // Tested ahead of the mode assertion in privateAddSMPTEHours, so a non-numeric time is logged
    // and left as it is even when the mode is invalid.
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't add SMPTE info with non-numeric time. Timecode unchanged");
        return;
    }
    privateAddSMPTEHours(hours, minutes, seconds, frames, subframes, quarterFrames, false);
}

void HCVideoTimecode::subtractSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
    std::int64_t frames, std::int64_t subframes, std::int64_t quarterFrames)
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't subtract SMPTE info with non-numeric time. Timecode unchanged");
        return;
    }
    privateAddSMPTEHours(hours, minutes, seconds, frames, subframes, quarterFrames, true);
}

void HCVideoTimecode::privateAddSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds,
    std::int64_t frames, std::int64_t subframes, std::int64_t quarterFrames, bool isNegativeDelta)
{
    if (m_mode == HCSMPTETimecodeModeInvalid)
        plat::assertionFailureInMethod(
            "privateAddSMPTEHours:minutes:seconds:frames:subframes:quarterFrames:isNegativeDelta:", this, SourceFile,
            __LINE__, "HCVideoTimecode: Can't provide SMPTE information in mode HCSMPTETimecodeModeInvalid");
    if (!allNonnegative({ hours, minutes, seconds, frames, subframes, quarterFrames }))
        plat::assertionFailureInMethod(
            "privateAddSMPTEHours:minutes:seconds:frames:subframes:quarterFrames:isNegativeDelta:", this, SourceFile,
            __LINE__, "-[HCVideoTimecode addSMPTEHours::::::] expects nonnegative deltas");
    // Without dropped labels the fields are a plain count of frames, so the amount can be
    // converted to a number and added directly.
    if (!isDropFrame()) {
        addTimecodeNumberValue(
            privateTimeForHours(hours, minutes, seconds, frames, subframes, quarterFrames), isNegativeDelta);
        return;
    }
    // Subframes win when both are given, and the quarter frames are then ignored. A quarter frame
    // is 20 of the 80 subframes, so 3 of them make 60; the 128-bit product is saturated instead of
    // wrapping.
    std::int64_t fraction
        = subframes != 0 ? subframes : hcdetail::saturated(static_cast<hcdetail::Int128>(quarterFrames) * 20);
    // Stepping whole hours, minutes or seconds remembers the frame label, so a step that lands on
    // a dropped label and is moved past it returns to the label on the next step.
    if (fraction == 0 && frames == 0 && !m_maintainFrames && (hours > 0 || minutes > 0 || seconds > 0)) {
        // The label is read before the value changes, and only by the first step of a run of
        // whole-unit steps. Later steps keep it, a step with frames or a fraction ends the run,
        // and an all-zero amount changes neither field.
        m_maintainFrames = true;
        readSMPTE(nullptr, nullptr, nullptr, &m_maintainedFrames, nullptr, nullptr);
    } else if (frames > 0 || fraction > 0) {
        m_maintainFrames = false;
    }
    _HMSFs amount = privateNormalizeHMSFs({ hours, minutes, seconds, frames, fraction });
    privateAddHMSFs(amount, isNegativeDelta);
    if (m_maintainFrames) {
        std::int64_t minute = 0, second = 0, label = 0;
        readSMPTE(nullptr, &minute, &second, &label, nullptr, nullptr);
        // The first label that exists at the start of a short minute (2 at 29.97, 4 at 59.94).
        std::int64_t firstLabel = checkedInteger<std::int64_t>(2.0 * nominalFrameRate() / 30.0);
        bool startOfShortMinute = second == 0 && minute % 10 != 0;
        // At 29.97 drop-frame, 00:00:00;00 plus one minute lands on 00:01:00;02 and stays there,
        // because label 00 does not exist in that minute. Nine more minutes reach 00:10:00;02,
        // where it does exist, so the remembered 00 is restored.
        if (label == firstLabel && !startOfShortMinute)
            privateSetSMPTEFrames(m_maintainedFrames);
    }
}

_HMSFs HCVideoTimecode::privateNormalizeHMSFs(_HMSFs amount) const
{
    // All the work happens on a copy, so the current value and mode stay untouched. Writing the
    // fields and reading them back brings oversized ones into range: 90 seconds return as 1 minute
    // 30 seconds.
    auto scratch = std::static_pointer_cast<HCVideoTimecode>(clone());
    HCSMPTETimecodeMode plain = m_mode;
    // The amount is a duration, not a position, so it is read in the matching mode without dropped
    // labels. In a drop mode, 1 minute 0 frames would name a label that does not exist.
    switch (m_mode) {
    case HCSMPTETimecodeMode_2997Drop:
    case HCSMPTETimecodeMode_2997Duration:
        plain = HCSMPTETimecodeMode_2997;
        break;
    case HCSMPTETimecodeMode_5994Drop:
    case HCSMPTETimecodeMode_5994Duration:
        plain = HCSMPTETimecodeMode_5994;
        break;
    case HCSMPTETimecodeMode_23976Duration:
        plain = HCSMPTETimecodeMode_23976;
        break;
    default:
        break;
    }
    scratch->setTimecodeMode(plain);
    scratch->setTimecodeNumberValue(0);
    // Subframes go in as a fraction of a frame, so 20 of them are passed as 0.25.
    scratch->privateSetSMPTEHours(
        amount.hours, amount.minutes, amount.seconds, amount.frames, static_cast<double>(amount.subframes) / 80.0);
    _HMSFs result;
    scratch->getSMPTEHours(&result.hours, &result.minutes, &result.seconds, &result.frames, &result.subframes, nullptr);
    return result;
}

void HCVideoTimecode::privateAddHMSFs(_HMSFs amount, bool isNegativeDelta)
{
    std::int64_t n = std::max<std::int64_t>(checkedInteger<std::int64_t>(nominalFrameRate()), 1);
    _HMSFs position;
    getSMPTEHours(
        &position.hours, &position.minutes, &position.seconds, &position.frames, &position.subframes, nullptr);
    bool drop = isDropFrame();
    _HMSFs result;
    bool changesSign = false;
    // Position and amount are handled as magnitudes with the sign kept apart. Adding to a positive
    // value or subtracting from a negative one grows the magnitude; the other two pairings shrink
    // it or cross zero.
    if (isNegativeDelta == isNegative()) {
        carry(position.subframes, position.frames, 80);
        carry(position.frames, position.seconds, n);
        // Whole hours, minutes and seconds are applied first and only then the frames, so the drop
        // correction is judged from where the whole units land. At 29.97, 00:58;28 plus 1 second 4
        // frames goes through 00:59;28 to 01:00;02 and is corrected to 01:00;04.
        _HMSFs before = position;
        before.hours += amount.hours;
        before.minutes += amount.minutes;
        before.seconds += amount.seconds;
        carry(before.seconds, before.minutes, 60);
        carry(before.minutes, before.hours, 60);
        result = before;
        result.frames += amount.frames;
        result.subframes += amount.subframes;
        carryAll(result, n);
        if (drop) {
            // Only the frame part is passed as the change, because the whole units are already
            // contained in the starting record.
            std::int64_t adjustment = privateDropFrameAdjustmentForHMFSsBeforeChange(
                before, result, { 0, 0, 0, amount.frames, amount.subframes });
            if (adjustment != 0)
                result = privateHMSFsFrameAdjustment(adjustment, n, result);
        }
    } else {
        int order = compareFields(position, amount);
        // Equal magnitudes with opposite directions cancel out, so the timecode is cleared and no
        // fields are written.
        if (order == 0) {
            clearTimecode();
            return;
        }
        // When the amount is the larger one, the value crosses zero: 4 seconds minus 10 leaves a
        // magnitude of 6 seconds, which takes the sign of the delta below.
        changesSign = order < 0;
        result = changesSign ? difference(amount, position, n) : difference(position, amount, n);
        if (drop) {
            std::int64_t adjustment = privateDropFrameAdjustmentForHMFSsBeforeChange(position, result, amount);
            if (adjustment != 0)
                result = privateHMSFsFrameAdjustment(adjustment, n, result);
        }
    }
    privateSetSMPTEHours(result.hours);
    privateSetSMPTEMinutes(result.minutes);
    privateSetSMPTESeconds(result.seconds);
    privateSetSMPTEFrames(result.frames);
    privateSetSMPTESubframes(result.subframes);
    if (changesSign)
        setIsNegative(isNegativeDelta);
}

// A step of up to 99 frames that crosses the start of a short minute lands d labels off; a
// position on a dropped label moves to the first label that exists:
//
//   forward   ...;59;28 + 4 frames  ->  01:00;02 (not 01:00;00)      answers  d
//   backward  01:00;02 - 1 frame    ->  00:59;29 (not 01:00;01)      answers -d
//   none      01:00;00              ->  01:00;02                     answers  d - label
std::int64_t HCVideoTimecode::privateDropFrameAdjustmentForHMFSsBeforeChange(
    _HMSFs before, _HMSFs after, _HMSFs change) const
{
    // A negative result means the step went forward, a positive one backward, and zero that only
    // whole units moved or nothing did.
    int direction = compareFields(before, after);
    std::int64_t n = std::max<std::int64_t>(checkedInteger<std::int64_t>(nominalFrameRate()), 1);
    // Here q seconds and r frames spell out 99 frames, which is 3 and 9 at 30 per second or 1 and
    // 39 at 60. The number of labels dropped, d, is then 2 or 4.
    std::int64_t q = 99 / n;
    std::int64_t r = 99 % n;
    std::int64_t d = n / 15;
    // A change of subframes alone is never small in this sense, and neither is 99 frames plus one
    // subframe; both get no crossing correction.
    bool small = change.frames > 0 && compareFields(change, { 0, 0, q, r, 0 }) <= 0;
    if (direction < 0) {
        // The minute being entered decides, and a multiple of ten drops nothing: 09:59;28 plus 4
        // frames is simply 10:00;02. The modulo by 60 lets the test hold when the minutes wrap
        // into the next hour.
        if (small && (before.minutes + 1) % 10 != 0 && before.seconds >= 60 - q
            && after.minutes == (before.minutes + 1) % 60 && after.seconds <= q)
            return d;
        return 0;
    }
    if (direction > 0) {
        if (small && before.minutes % 10 != 0 && before.seconds <= q) {
            // Still in the same minute but on a label that does not exist, so the step must go
            // back past the gap.
            if (after.minutes == before.minutes && after.seconds == 0 && after.frames < d)
                return -d;
            // The step already borrowed into the previous minute and counted the missing labels as
            // frames: 01:00;02 minus 4 gives 00:59;28, and -2 corrects it to 00:59;26.
            if (after.minutes == before.minutes - 1 && after.seconds >= 60 - q)
                return -d;
        }
        return 0;
    }
    // Reached when whole units alone put the position on a missing label. At 29.97, 01:00;01 needs
    // only 1 more frame to reach label 02.
    if (before.minutes % 10 != 0 && before.seconds == 0 && before.frames < d)
        return d - before.frames;
    return 0;
}

// ---- Comparison ----

std::int64_t HCVideoTimecode::compare(const plat::Object* other) const
{
    // A null pointer fails the cast as well and takes the same logged path. The answer 0 therefore
    // does not prove equality; it is also given for operands that cannot be compared.
    const auto* timecode = dynamic_cast<const HCVideoTimecode*>(other);
    if (!timecode) {
        plat::log(plat::format("ERROR: can't compare timecode %@ to %@. Returning NSOrderedSame.", *this, other));
        return 0;
    }
    if (!hasNumericValue() || !timecode->hasNumericValue()) {
        plat::log("ERROR: compare: called with non-numeric time on at least one operand, returning NSOrderedSame");
        return 0;
    }
    // Two values held the same way are compared directly in that form. Only a mixed pair goes
    // through seconds with a tolerance.
    if (!m_useSeconds && !timecode->m_useSeconds)
        return plat::compare(m_time, timecode->m_time);
    if (m_useSeconds && timecode->m_useSeconds) {
        if (m_seconds == timecode->m_seconds)
            return 0;
        return m_seconds > timecode->m_seconds ? 1 : -1;
    }
    return _compareDouble(*timecode);
}

std::int64_t HCVideoTimecode::_compareDouble(const HCVideoTimecode& other) const
{
    double a = secondsOfValue();
    double b = other.secondsOfValue();
    // Half a millisecond absorbs the conversion between the two forms. Such equality does not
    // chain: a time of 0 matches 0.0004 held as seconds, and that matches a time of 0.0008, yet
    // the two times differ.
    if (std::fabs(a - b) < 0.0005)
        return 0;
    return a > b ? 1 : -1;
}

bool HCVideoTimecode::isEqual(const plat::Object& other) const
{
    // Identity comes first, so a timecode equals itself without its value being examined.
    if (this == &other)
        return true;
    const auto* timecode = dynamic_cast<const HCVideoTimecode*>(&other);
    // Both sides must hold their value the same way, so the tolerance for mixed pairs plays no
    // part in equality.
    if (!timecode || m_mode != timecode->m_mode || m_useSeconds != timecode->m_useSeconds
        || videoFrameRate() != timecode->videoFrameRate())
        return false;
    return compare(timecode) == 0;
}

std::size_t HCVideoTimecode::hash() const
{
    if (!hasNumericValue()) {
        plat::log("ERROR: Can't hash non-numeric time. Returning 0");
        return 0;
    }
    // Times are hashed by their length in ten-thousandths of a second, so 1/2 and 15/30 give the
    // same hash at different time scales. The hash follows the current value and can change when
    // the timecode is modified.
    double x = m_useSeconds ? m_seconds : plat::seconds(m_time) * 10000.0 + 0.5;
    // From 2^63 up the number no longer fits a signed integer and is converted as unsigned;
    // smaller ones go through the signed type, which can hold negatives.
    if (x >= 9223372036854775808.0)
        return static_cast<std::size_t>(checkedInteger<std::uint64_t>(x));
    return static_cast<std::size_t>(static_cast<std::uint64_t>(checkedInteger<std::int64_t>(x)));
}

void HCVideoTimecode::takeConvertedValueFromTimecode(const HCVideoTimecode& other)
{
    // This timecode keeps its own form, time scale and mode, and only the value is taken over.
    // Between two scaled times, half a tick rounds away from zero: 1/60 at a scale of 30 becomes
    // 1/30.
    if (m_useSeconds)
        setSeconds(other.seconds());
    else if (other.m_useSeconds)
        m_time = MediaTime::makeWithSeconds(other.seconds(), m_time.timescale);
    else
        m_time = plat::convertScale(other.m_time, m_time.timescale, plat::MediaTimeRounding::HalfAwayFromZero);
}

// ---- Copying and description ----

plat::Ref<plat::Object> HCVideoTimecode::clone() const
{
    // The result must be an independent HCVideoTimecode, since privateNormalizeHMSFs casts it to
    // that type and then changes its mode and value.
    plat::Ref<HCVideoTimecode> result = _initForCopy();
    copyStateInto(*result);
    return result;
}

void HCVideoTimecode::copyStateInto(HCVideoTimecode& copy) const
{
    // A field added to the class has to be copied here too, or clones will lose it.
    copy.m_seconds = m_seconds;
    copy.m_time = m_time;
    copy.m_mode = m_mode;
    copy.m_useSeconds = m_useSeconds;
    copy.m_maintainFrames = m_maintainFrames;
    copy.m_maintainedFrames = m_maintainedFrames;
    // A value that shares the empty record (the copy starts with it) needs none of its own.
    if (m_customVideoModeInfo != copy.m_customVideoModeInfo)
        copy.m_customVideoModeInfo = std::static_pointer_cast<_HCCustomVideoModeInfo>(m_customVideoModeInfo->clone());
}

std::string HCVideoTimecode::description() const
{
    // A mode without a name in the table yields a null pointer, which the formatting calls below
    // receive as it is.
    auto name = hcdetail::modeName(m_mode);
    const char* mode = name ? name->data() : nullptr; // the table's names are literals
    double rate = videoFrameRate();
    if (m_useSeconds)
        return plat::format("%@\ntime: %f seconds\ntimecode mode: %@\nframe rate: %f frames per second",
            Object::description(), m_seconds, mode, rate);
    return plat::format("%@\ntime: %@\ntimecode mode: %@\nframe rate: %f frames per second", Object::description(),
        plat::description(m_time), mode, rate);
}
