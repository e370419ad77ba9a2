#pragma once

#include "Framework/Timecode/HCVideoTimecode.h"

/// A video timecode that also knows its material's audio frame rate (sample frames per second)
/// and the video frame at which the SMPTE 272M audio sequence starts, so it reads and steps as
/// audio frames and as clock time. At the 1000/1001 rates with a standard sample rate the audio
/// frame count follows the SMPTE 272M spread of samples over frames; otherwise it is the time
/// times the audio frame rate.
///
/// An audio frame rate of 0 (only from an archive) makes every audio-frame operation answer as
/// for a value that is not numeric.
class HCTimecode : public HCVideoTimecode, public HCOneDimensionalAudioTimecode, public HCHMSTimecode {
    PLAT_OBJECT(HCTimecode, HCVideoTimecode)
public:
    /// Zero at time scale 1 in mode 6; the audio frame rate is the value's time rate (1).
    static plat::Ref<HCTimecode> create();
    static plat::Ref<HCTimecode> createWithTime(
        plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame = 0);
    /// An audio frame rate of 0 takes 1 (held in seconds) or the time scale of the held media time.
    static plat::Ref<HCTimecode> createWithTime(
        plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate);
    static plat::Ref<HCTimecode> createWithTimecodeNumberValue(
        const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode);
    static plat::Ref<HCTimecode> createWithTimecodeNumberValue(
        const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate);
    static plat::Ref<HCTimecode> createWithCoder(plat::Coder& coder);

    std::uint64_t audioFrameRate() const { return m_audioFrameRate; }
    /// Stores the rate (0 becomes 1 in seconds, else the time scale) and moves the held media time
    /// to the new best time scale.
    void setAudioFrameRate(std::uint64_t rate);
    /// The video frame at whose start audio frame 0 of the SMPTE 272M sequence lies.
    std::uint64_t audioFrameSequencePhaseFrame() const { return m_sequencePhaseFrame; }
    void setAudioFrameSequencePhaseFrame(std::uint64_t frame) { m_sequencePhaseFrame = frame; }
    /// 32000 or 44100 Hz in modes 5 and 6; 48000 Hz in modes 1, 5 and 6.
    bool usingSMPTE272MConversion() const;

    // Audio frames (of the magnitude).
    std::uint64_t audioFrames() const override;
    void setAudioFrames(std::uint64_t frames) override;
    /// Under SMPTE 272M the value never goes below the phase frame; otherwise it may cross zero.
    void addAudioFrames(std::uint64_t frames) override;
    void subtractAudioFrames(std::uint64_t frames) override;

    // Clock time: fields of the magnitude of `seconds`, without frame rounding.
    void getHMSHours(std::int64_t* hours, std::int64_t* minutes, double* seconds) const override;
    void setHMSHours(std::int64_t hours) override;
    void setHMSMinutes(std::int64_t minutes) override;
    void setHMSSeconds(double seconds) override;
    void addHMSHours(std::int64_t hours, std::int64_t minutes, double seconds) override;
    void subtractHMSHours(std::int64_t hours, std::int64_t minutes, double seconds) override;
    /// `setSeconds`, then hours clamped to 0..99 (logged) with the sign kept.
    void privateSetSecondsWithClampedHours(double seconds);
    using HCVideoTimecode::privateTimeForHours;
    /// A clock-time amount as a number in the held unit.
    plat::Value privateTimeForHours(std::int64_t hours, std::int64_t minutes, double seconds) const;

    /// The least common multiple of the mode's scale and the audio frame rate, within 32 bits.
    std::uint64_t _bestTimeScale() const override;
    void setTimeRate(std::uint64_t timeRate) override;
    void setCustomVideoFrameRate(double framesPerSecond) override;

    /// Also the same audio frame rate and phase frame.
    bool isEqual(const plat::Object& other) const override;
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

    static constexpr const char* archivedClassName = "NSQorTimecode";
    static constexpr int classVersion = 0;

protected:
    HCTimecode();

    void init();
    void initWithTime(plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame);
    void initWithTime(
        plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate);
    void initWithTimecodeNumberValue(const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode);
    void initWithTimecodeNumberValue(
        const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate);
    bool initWithCoder(plat::Coder& coder);
    plat::Ref<HCVideoTimecode> _initForCopy() const override;
    void copyStateInto(HCVideoTimecode& copy) const override;

    /// Length of one audio frame in the held unit.
    double privateAudioFrameTime() const;
    /// Audio frames beyond the whole video frames (SMPTE 272M).
    std::uint64_t privateSampleRemainder() const;
    void privateSMPTE272MAddAudioFrames(std::uint64_t frames, bool isNegativeDelta);
    void privateAddAudioFrames(std::uint64_t frames, bool isNegativeDelta);

private:
    /// Audio frame starts in the unit of `time`.
    hcdetail::Grid audioGrid(const FieldTime& time) const;
    /// Audio frame starts counted from the start of a video frame (SMPTE 272M modes only), or the
    /// halfway points between them.
    hcdetail::Grid audioGridOfVideoFrame(const FieldTime& time, std::uint64_t videoFrame, bool halfwayStarts) const;
    std::int32_t integralNominalFrameRate() const;
    /// What a given audio frame rate of 0 stands for.
    std::uint64_t rateForZero() const;
    /// Numeric and with a usable audio frame rate.
    bool hasAudioValue() const;
    void setMagnitudeSeconds(double magnitude);

    std::uint64_t m_audioFrameRate {};
    std::uint64_t m_sequencePhaseFrame {};
};
