#pragma once

#include "Framework/Timecode/HCCustomVideoModeInfo.h"
#include "Framework/Timecode/HCSMPTETimecodeMode.h"
#include "Framework/Timecode/HCTimecodeProtocols.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Media/MediaTime.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace plat {
class Coder;
}

// The exact counting the reads and writes share (Internal/HCTimecodeExact.h).
namespace hcdetail {
struct ExactRate;
struct FrameCount;
struct Grid;
struct Held;
struct HeldTime;
} // namespace hcdetail

/// Fields of an SMPTE position or amount between the steps of the field arithmetic; fields may be
/// out of range (90 frames, 200 subframes) until normalised.
struct _HMSFs {
    std::int64_t hours {};
    std::int64_t minutes {};
    std::int64_t seconds {};
    std::int64_t frames {};
    std::int64_t subframes {}; // 80 per frame
    friend constexpr bool operator==(const _HMSFs&, const _HMSFs&) = default;
};

/// `record` moved by `frames` video frames at `framesPerSecond`, carrying or borrowing through the
/// fields (the drop-frame correction of the field arithmetic).
_HMSFs privateHMSFsFrameAdjustment(std::int64_t frames, std::int64_t framesPerSecond, _HMSFs record);

/// A timecode value: one point or length of time read in one of the timecode modes, held as a
/// media time (ticks of a time scale) or, at time rate `HCTimecodeUseSeconds`, as a double of
/// seconds. A mutable, shared object: formatters keep one and change it in place; `clone()` makes
/// an independent value of the receiver's own class.
///
/// Frames, fields and counts are exact: each is read from the held time as counted at the mode's
/// best time scale (in a copy: reads change nothing), with the mode's frame rate as an exact
/// ratio, and a count or field written is held at the time representable nearest to its exact
/// start, so it reads back as written. Writes store the time at the best time scale.
///
/// Nearly every operation first checks that the held time is numeric (held in seconds, or a
/// valid media time that is neither infinite nor indefinite); when it is not, getters log an
/// "ERROR: " line and answer zeros, setters and adders log and leave the value as it is.
/// Programming errors (frames asked of the invalid mode, negative amounts) go to the assertion
/// handler; where it returns, the operation goes on.
///
/// Subclasses chain `init...` and `initWithCoder` to the base version first, and override
/// `_initForCopy` and `copyStateInto`.
class HCVideoTimecode : public plat::Object,
                        public HCBasicTimecode,
                        public HCSMPTETimecode,
                        public HCOneDimensionalTimeTimecode,
                        public HCOneDimensionalVideoTimecode {
    PLAT_OBJECT(HCVideoTimecode, plat::Object)
public:
    /// Zero at time scale 1 in mode 6 (29.97 drop frame).
    static plat::Ref<HCVideoTimecode> create();
    /// The time as given (no change of time scale) when numeric, else zero with a logged error.
    /// The mode is not checked.
    static plat::Ref<HCVideoTimecode> createWithTime(plat::MediaTime time, HCSMPTETimecodeMode mode);
    /// The mode chosen from a frame duration; `dropFrame` 1 asks for drop frame, 2 for the duration
    /// (clock-time) mode, anything else for plain counting. Unknown durations give the custom mode.
    static plat::Ref<HCVideoTimecode> createWithTime(
        plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame = 0);
    /// `number` ticks of `timeRate` (positive), or seconds at rate 0; `HCTimecodeBestTimeRate` takes
    /// the mode's minimum tick rate.
    static plat::Ref<HCVideoTimecode> createWithTimecodeNumberValue(
        const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode);
    /// Keyed or sequential archive (older versions too); null, with the coder failed, when the
    /// archive holds no valid timecode.
    static plat::Ref<HCVideoTimecode> createWithCoder(plat::Coder& coder);
    static bool supportsSecureCoding() { return true; }

    // Modes and time rates.

    /// Ticks per second that make every frame, subframe and quarter frame of the mode whole.
    /// The custom mode and unknown modes are assertion failures answering 0; mode 17 answers 1.
    static std::uint64_t minimumTickRateForMode(HCSMPTETimecodeMode mode);
    /// Least common multiple of `otherTimeRates` and the modes' minimum tick rates; 27000000 when
    /// both are empty; 0 when a rate is 0 or the multiple overflows.
    static std::uint64_t timeRateForTimecodeModes(
        std::span<const HCSMPTETimecodeMode> modes, std::span<const std::uint64_t> otherTimeRates = {});
    /// The mode of a value made from a frame duration that gives no usable rate; 2 at first.
    static HCSMPTETimecodeMode fallbackTimecodeMode();
    /// Stores the mode, except that 16 and 17 are stored as 2.
    static void setFallbackTimecodeMode(HCSMPTETimecodeMode mode);

    /// Frames per second; 30 (after an assertion failure) for mode 17 and unknown modes.
    double videoFrameRate() const;
    /// The rate the SMPTE fields count by: 24, 30 or 60 for the 1000/1001 counting modes.
    double nominalFrameRate() const;
    /// Whether the SMPTE fields show clock time (modes 0, 4, 9).
    bool isDuration() const;
    bool isDropFrame() const override;
    /// The time scale a value is converted to when its mode changes or frames are counted.
    virtual std::uint64_t _bestTimeScale() const;
    /// Frames in a minute, ten minutes and an hour of SMPTE labels (drop frame: 1798, 17982, 107892).
    std::uint32_t privateFramesPerMinute() const;
    std::uint32_t privateFramesPerTenMinutes() const;
    std::uint32_t privateFramesPerHour() const;

    // Representation, time rate and mode.

    /// The media time; invalid while held in seconds.
    plat::MediaTime timeValue() const;
    /// Leaves seconds; a time that is not numeric is replaced by zero (logged).
    void setTimeValue(plat::MediaTime time);
    bool useSeconds() const { return m_useSeconds; }
    /// Ticks per second of the held time: 1 in seconds, the time scale otherwise (1 when not numeric).
    std::uint64_t timeRate() const;
    /// Changes the representation: 0 enters seconds, `HCTimecodeBestTimeRate` the best time scale.
    virtual void setTimeRate(std::uint64_t timeRate);
    /// Ticks (signed 64-bit) of the media time, or a double of seconds.
    plat::Value timecodeNumberValue() const;
    /// A tick count at the current rate (the sign stays), or seconds as given when held in seconds.
    /// Negative, NaN or oversized counts log "ticks maxed out" and saturate.
    void setTimecodeNumberValue(const plat::Value& number);
    HCSMPTETimecodeMode timecodeMode() const { return m_mode; }
    /// Stores the mode and converts the time to the new best time scale.
    void setTimecodeMode(HCSMPTETimecodeMode mode);
    /// A copy in another mode with the same SMPTE hours, minutes, seconds, frames and subframes.
    plat::Ref<HCVideoTimecode> timecodePreservingSMPTEWithMode(HCSMPTETimecodeMode mode) const;
    /// Frame rate of the custom mode; ignored in other modes. Rates below 1, NaN or infinite are
    /// logged and taken as 30.
    virtual void setCustomVideoFrameRate(double framesPerSecond);
    const _HCCustomVideoModeInfo& customVideoModeInfo() const;

    // Sign.
    bool isNegative() const override;
    void setIsNegative(bool negative) override;
    void clearTimecode() override;

    // Seconds.
    double seconds() const override;
    void setSeconds(double seconds) override;
    void addSeconds(double seconds) override;
    void subtractSeconds(double seconds) override;
    /// `seconds` as a number in the held unit, for additions.
    plat::Value privateTimeForSeconds(double seconds) const;

    // Video frames.

    /// Whole frames of the magnitude (nearest frame in the duration modes).
    std::uint64_t videoFrames() const override;
    /// Frames with the sign, rounded toward zero (to the nearest in the duration modes).
    std::int64_t signedVideoFrames() const;
    /// Sets the magnitude; the sign stays.
    void setVideoFrames(std::uint64_t frames) override;
    /// Sets frames with their sign.
    void setSignedVideoFrames(std::int64_t frames);
    void addVideoFrames(std::uint64_t frames) override;
    void subtractVideoFrames(std::uint64_t frames) override;
    /// The whole frames of the magnitude (also in the duration modes), as the fields count them.
    std::uint64_t privateWholeVideoFrames() const;
    /// How far the magnitude lies past its last whole frame, in frames: [0, 1).
    double privateVideoFramesFractionalPart() const;
    /// `frames` as a number in the held unit at the time's own scale, for additions.
    plat::Value privateTimeForVideoFrames(std::uint64_t frames) const;

    // SMPTE fields (of the magnitude; hours are not wrapped at 24).
    void getSMPTEHours(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* frames,
        std::int64_t* subframes, std::int64_t* quarterFrames) const override;
    std::int64_t SMPTEHours() const;
    std::int64_t SMPTEMinutes() const;
    std::int64_t SMPTESeconds() const;
    std::int64_t SMPTEFrames() const;
    std::int64_t SMPTESubframes() const;
    std::int64_t SMPTEQuarterFrames() const;
    void setSMPTEHours(std::int64_t hours) override;
    void setSMPTEMinutes(std::int64_t minutes) override;
    void setSMPTESeconds(std::int64_t seconds) override;
    void setSMPTEFrames(std::int64_t frames) override;
    void setSMPTESubframes(std::int64_t subframes) override;
    void setSMPTEQuarterFrames(std::int64_t quarterFrames) override;
    void addSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
        std::int64_t subframes, std::int64_t quarterFrames) override;
    void subtractSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
        std::int64_t subframes, std::int64_t quarterFrames) override;

    /// Reads the fields with the fraction of a frame (no numeric check).
    void privateGetSMPTEHours(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* frames,
        double* fractionalFrames) const;
    /// Writes the magnitude from the fields; the sign stays. Fields are not range-checked.
    void privateSetSMPTEHours(
        std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, double fractionalFrames);
    void privateSetSMPTEHours(std::int64_t hours);
    void privateSetSMPTEMinutes(std::int64_t minutes);
    void privateSetSMPTESeconds(std::int64_t seconds);
    void privateSetSMPTEFrames(std::int64_t frames);
    void privateSetSMPTESubframes(std::int64_t subframes);
    void privateSetSMPTEQuarterFrames(std::int64_t quarterFrames);
    /// The number value (ticks of the receiver's time rate, or seconds) of a field set.
    plat::Value privateTimeForHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
        std::int64_t subframes, std::int64_t quarterFrames);

    /// Clamps `*value` to [minimum, maximum], logging the clamp when `warn`.
    void privateClampIntegerValue(std::int64_t* value, std::int64_t minimum, std::int64_t maximum, bool warn) const;

    // Arithmetic (amounts are non-negative; the value may cross zero).

    /// Adds `number` (in the held unit) to the magnitude's direction given by `isNegativeDelta`.
    void addTimecodeNumberValue(const plat::Value& number, bool isNegativeDelta);
    void privateAddSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
        std::int64_t subframes, std::int64_t quarterFrames, bool isNegativeDelta);
    _HMSFs privateNormalizeHMSFs(_HMSFs amount) const;
    void privateAddHMSFs(_HMSFs amount, bool isNegativeDelta);
    /// Frames that correct a small step across the dropped labels at the start of a minute.
    std::int64_t privateDropFrameAdjustmentForHMFSsBeforeChange(_HMSFs before, _HMSFs after, _HMSFs change) const;

    // Comparison and conversion.

    /// -1, 0 or 1; 0 (logged) for anything that is not a timecode or not numeric.
    std::int64_t compare(const plat::Object* other) const;
    template <class T> std::int64_t compare(const plat::Ref<T>& other) const { return compare(other.get()); }
    /// Compares in seconds, equal within half a millisecond.
    std::int64_t _compareDouble(const HCVideoTimecode& other) const;
    /// Same mode, representation and frame rate, and the same time.
    bool isEqual(const plat::Object& other) const override;
    std::size_t hash() const override;
    /// Takes over the other's time in the receiver's representation and time scale; the mode stays.
    void takeConvertedValueFromTimecode(const HCVideoTimecode& other);

    plat::Ref<plat::Object> clone() const override;
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

    /// The name archives know this class by, and its archive version.
    static constexpr const char* archivedClassName = "NSQorVideoTimecode";
    static constexpr int classVersion = 2;

protected:
    HCVideoTimecode();

    void init();
    void initWithTime(plat::MediaTime time, HCSMPTETimecodeMode mode);
    void initWithTime(plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame);
    void initWithTimecodeNumberValue(const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode);
    /// Reads the base fields; false (with the coder failed) when the archive cannot make a timecode.
    bool initWithCoder(plat::Coder& coder);
    /// A bare object of the receiver's class for `clone()` to fill.
    virtual plat::Ref<HCVideoTimecode> _initForCopy() const;
    /// Gives a bare object of the receiver's class the receiver's state: what `clone()` copies.
    /// Subclasses copy their own fields after the base's (the copy is made in one place, not
    /// handed from class to class).
    virtual void copyStateInto(HCVideoTimecode& copy) const;

    /// Held in seconds, or a numeric media time (a time scale of 0 is not numeric).
    bool hasNumericValue() const { return m_useSeconds || (m_time.isNumeric() && m_time.timescale != 0); }
    /// The held time's value in the held unit: seconds, or ticks as a double.
    double heldValue() const;
    const plat::MediaTime& heldTime() const { return m_time; }
    /// Stores a media time; a numeric one with a negative scale is kept at the positive scale.
    void setHeldTime(plat::MediaTime time);
    double heldSeconds() const { return m_seconds; }
    /// Sets a magnitude through `setTimecodeNumberValue`, keeping a negative value negative also
    /// when it is held in seconds.
    void privateSetMagnitudeNumberValue(const plat::Value& magnitude);

    plat::MediaTime _tarnTimeFromOldTimeValue(std::uint64_t ticks, std::uint64_t timeRate, bool isNegative) const;
    std::int32_t _timeScaleForTimeRate(std::uint64_t timeRate) const;
    /// Stores the held time at `_bestTimeScale()` (a warning, and the time as it is, when it
    /// cannot be); every write of frames and fields starts here.
    void _normalizeTimeScaleForFrameRateIfNecessary();
    /// A numeric held time at `scale`, a usable 32-bit scale.
    bool heldAtTimeScale(std::uint64_t scale) const;
    /// Length of one video frame in the held unit, to a thousandth of a tick.
    double _doubleFrameTime() const;
    void privateNormalizeSecondsValue();

    /// The held time as frames and fields read it: its magnitude at the best time scale (brought
    /// there in a copy; a time that cannot be is read as it is, with the warning the writes log).
    using FieldTime = hcdetail::HeldTime;
    FieldTime fieldTime() const;
    /// The held time as it is, for the units counted without normalising (bars and beats).
    FieldTime storedTime() const;
    /// The exact frame rate the frames and fields of the mode count by; none for a custom rate
    /// that is not a positive number (only from archives), which counts no frames.
    std::optional<hcdetail::ExactRate> exactFrameRate() const;
    /// Video frame starts in the unit of `time`.
    static std::optional<hcdetail::Grid> frameGrid(
        const std::optional<hcdetail::ExactRate>& rate, const FieldTime& time);
    using Frames = hcdetail::FrameCount;
    /// The whole frames of a time and how far it lies past the last.
    static Frames framesOf(const std::optional<hcdetail::Grid>& grid, const FieldTime& time);
    /// The ticks or seconds of `frames` whole frames at the time's own scale.
    hcdetail::Held timeOfFrames(std::uint64_t frames) const;

private:
    /// The record to change: the shared empty record a value starts with is replaced by one of
    /// its own first.
    _HCCustomVideoModeInfo& ownCustomVideoModeInfo();
    /// The record an archive holds: the value's own, or a new empty one for each archive.
    plat::Ref<_HCCustomVideoModeInfo> archivedCustomVideoModeInfo() const;
    /// Hours, minutes, seconds, frames and the fraction of a frame, as read and written.
    struct SMPTEFields;
    /// What the frames and fields of the mode are counted by, at the time scale of a time.
    struct FieldGeometry;
    FieldGeometry fieldGeometry(const FieldTime& time) const;
    /// privateGetSMPTEHours:minutes:seconds:frames:fractionalFrames: as one record.
    SMPTEFields readFields() const;
    SMPTEFields fieldsAt(const FieldTime& time, const FieldGeometry& geometry) const;
    /// A field setter's fields and geometry, the time brought to its best scale first.
    struct FieldEdit;
    FieldEdit editFields();
    /// Writes fields (of the magnitude, with the sign given) into a time at its best scale.
    void writeFields(const SMPTEFields& fields, bool negative, const FieldGeometry& geometry);
    static HCSMPTETimecodeMode modeForFrameDuration(plat::MediaTime frameDuration, std::int64_t dropFrame);
    void readSMPTE(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* frames,
        std::int64_t* subframes, std::int64_t* quarterFrames) const;
    bool checkNumericForSetter(const char* field) const;
    bool checkNumericForGetter(const char* field) const;
    double secondsOfValue() const;

    plat::MediaTime m_time {};
    double m_seconds {};
    HCSMPTETimecodeMode m_mode {};
    plat::Ref<_HCCustomVideoModeInfo> m_customVideoModeInfo;
    bool m_useSeconds {};
    bool m_maintainFrames {};
    std::int64_t m_maintainedFrames {};
};
