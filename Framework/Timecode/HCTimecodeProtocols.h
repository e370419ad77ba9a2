#pragma once

#include <cstdint>
#include <optional>

// The value interfaces through which formatters and their deputies read and write a timecode,
// whatever its class; each is found on a value with dynamic_cast. Fields are those of the
// value's magnitude: the sign is asked and set apart. Getters take optional out-arguments, each
// skipped when null. Setters keep the other fields and the sign; adders and subtracters take
// non-negative amounts and may cross zero.

/// Adopted by every timecode value.
class HCBasicTimecode {
public:
    virtual ~HCBasicTimecode() = default;
    virtual bool isNegative() const = 0;
    virtual void setIsNegative(bool negative) = 0;
    /// Sets the value to zero.
    virtual void clearTimecode() = 0;
};

/// SMPTE fields set together; absent ones are left as they are.
struct HCSMPTEFieldValues {
    std::optional<std::int64_t> hours, minutes, seconds, frames;
};

/// Hours, minutes, seconds, frames and a fraction of a frame as subframes (1/80) or quarter frames.
class HCSMPTETimecode {
public:
    virtual ~HCSMPTETimecode() = default;
    virtual bool isDropFrame() const = 0;
    virtual void getSMPTEHours(std::int64_t* hours, std::int64_t* minutes, std::int64_t* seconds, std::int64_t* frames,
        std::int64_t* subframes, std::int64_t* quarterFrames) const = 0;
    virtual void setSMPTEHours(std::int64_t hours) = 0;
    virtual void setSMPTEMinutes(std::int64_t minutes) = 0;
    virtual void setSMPTESeconds(std::int64_t seconds) = 0;
    virtual void setSMPTEFrames(std::int64_t frames) = 0;
    virtual void setSMPTESubframes(std::int64_t subframes) = 0;
    virtual void setSMPTEQuarterFrames(std::int64_t quarterFrames) = 0;
    /// What the setters of the fields given do one after the other, hours first; a value may
    /// take the run in one step.
    virtual void setSMPTEFields(const HCSMPTEFieldValues& fields)
    {
        if (fields.hours)
            setSMPTEHours(*fields.hours);
        if (fields.minutes)
            setSMPTEMinutes(*fields.minutes);
        if (fields.seconds)
            setSMPTESeconds(*fields.seconds);
        if (fields.frames)
            setSMPTEFrames(*fields.frames);
    }
    virtual void addSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
        std::int64_t subframes, std::int64_t quarterFrames)
        = 0;
    virtual void subtractSMPTEHours(std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames,
        std::int64_t subframes, std::int64_t quarterFrames)
        = 0;
};

/// The value as seconds.
class HCOneDimensionalTimeTimecode {
public:
    virtual ~HCOneDimensionalTimeTimecode() = default;
    virtual double seconds() const = 0;
    virtual void setSeconds(double seconds) = 0;
    virtual void addSeconds(double seconds) = 0;
    virtual void subtractSeconds(double seconds) = 0;
};

/// The value as a count of video frames.
class HCOneDimensionalVideoTimecode {
public:
    virtual ~HCOneDimensionalVideoTimecode() = default;
    virtual std::uint64_t videoFrames() const = 0;
    virtual void setVideoFrames(std::uint64_t frames) = 0;
    virtual void addVideoFrames(std::uint64_t frames) = 0;
    virtual void subtractVideoFrames(std::uint64_t frames) = 0;
};

/// Clock time: whole hours and minutes, and seconds with their fraction.
class HCHMSTimecode {
public:
    virtual ~HCHMSTimecode() = default;
    virtual void getHMSHours(std::int64_t* hours, std::int64_t* minutes, double* seconds) const = 0;
    virtual void setHMSHours(std::int64_t hours) = 0;
    virtual void setHMSMinutes(std::int64_t minutes) = 0;
    virtual void setHMSSeconds(double seconds) = 0;
    virtual void addHMSHours(std::int64_t hours, std::int64_t minutes, double seconds) = 0;
    virtual void subtractHMSHours(std::int64_t hours, std::int64_t minutes, double seconds) = 0;
};

/// The value as a count of audio sample frames.
class HCOneDimensionalAudioTimecode {
public:
    virtual ~HCOneDimensionalAudioTimecode() = default;
    virtual std::uint64_t audioFrames() const = 0;
    virtual void setAudioFrames(std::uint64_t frames) = 0;
    virtual void addAudioFrames(std::uint64_t frames) = 0;
    virtual void subtractAudioFrames(std::uint64_t frames) = 0;
};

/// Bars, beats, divisions (sixteenth notes) and ticks at a tempo and time signature. Getters count
/// bars and ticks from 0 and beats and divisions from 1; amounts count everything from 0.
class HCMeasuredTimecode {
public:
    virtual ~HCMeasuredTimecode() = default;
    virtual void getBars(
        std::int64_t* bars, std::int64_t* beats, std::int64_t* divisions, std::int64_t* ticks) const = 0;
    virtual void getBars(std::int64_t* bars, double* beats) const = 0;
    /// Bars from 0.
    virtual void setBars(std::int64_t bars) = 0;
    /// Beats from 1.
    virtual void setIntegerBeats(std::int64_t beats) = 0;
    /// Beats from 1.0.
    virtual void setDoubleBeats(double beats) = 0;
    /// Divisions from 1.
    virtual void setDivisions(std::int64_t divisions) = 0;
    /// Ticks from 0.
    virtual void setTicks(std::int64_t ticks) = 0;
    virtual void addBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks) = 0;
    virtual void subtractBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks) = 0;
    virtual void addBars(std::int64_t bars, double beats) = 0;
    virtual void subtractBars(std::int64_t bars, double beats) = 0;
    virtual std::int64_t ticksPerDivision() const = 0;
    virtual std::int64_t ticksPerBeat() const = 0;
};

/// Film feet, frames within the foot and quarter frames.
class HCFeetFramesTimecode {
public:
    virtual ~HCFeetFramesTimecode() = default;
    virtual void getFFFeet(std::int64_t* feet, std::int64_t* frames, std::int64_t* quarterFrames) const = 0;
    virtual void setFFFeet(std::int64_t feet) = 0;
    virtual void setFFFrames(std::int64_t frames) = 0;
    virtual void setFFQuarterFrames(std::int64_t quarterFrames) = 0;
    virtual void addFeet(std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames) = 0;
    virtual void subtractFeet(std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames) = 0;
};
