#pragma once

#include "Framework/Timecode/HCFilmType.h"
#include "Framework/Timecode/HCTimecode.h"

/// An audio timecode with a musical grid and a film type, so one value also reads as bars,
/// beats, divisions (sixteenth notes) and ticks (960 per beat) at a tempo and time signature, and
/// as film feet and frames. The formatter's default value.
///
/// Beats are quarter notes; the denominator only stretches a bar (6/8 at 120 is 1.5 s), while
/// divisions and ticks per bar follow the numerator alone. A negative value reads as a position
/// counted back from zero, in the bar before it:
///
///      bar 1 (counted back)            zero
///   ... | beat 4 div 4 tick 239 | 0.0.0 ...
///
/// Positions are exact: each boundary is placed at the representable time nearest to it, so a
/// field written reads back. A tempo that is not a positive finite number or a time-signature
/// factor below 1 (only from the unchecked initialisers or an archive) makes the musical
/// operations answer as for a non-numeric value.
class HCExtendedTimecode : public HCTimecode, public HCMeasuredTimecode, public HCFeetFramesTimecode {
    PLAT_OBJECT(HCExtendedTimecode, HCTimecode)
public:
    /// Zero in mode 6 at 120 beats per minute in 4/4, 35mm 4-perf, held at the mode's best time
    /// scale (2400000), where frames, subframes and every bar, beat, division and tick of the
    /// default tempo are whole ticks; the audio frame rate is 1, as for `HCTimecode::create()`.
    static plat::Ref<HCExtendedTimecode> create();
    static plat::Ref<HCExtendedTimecode> createWithTime(
        plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame = 0);
    static plat::Ref<HCExtendedTimecode> createWithTime(
        plat::MediaTime time, plat::MediaTime frameDuration, std::int64_t dropFrame, std::uint64_t audioFrameRate);
    static plat::Ref<HCExtendedTimecode> createWithTime(plat::MediaTime time, plat::MediaTime frameDuration,
        std::int64_t dropFrame, std::uint64_t audioFrameRate, HCFilmType filmType);
    /// Values are stored as given.
    static plat::Ref<HCExtendedTimecode> createWithTime(plat::MediaTime time, plat::MediaTime frameDuration,
        std::int64_t dropFrame, std::uint64_t audioFrameRate, HCFilmType filmType, double tempo,
        std::int64_t timeSignatureNumerator, std::int64_t denominator);
    static plat::Ref<HCExtendedTimecode> createWithTimecodeNumberValue(
        const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode);
    static plat::Ref<HCExtendedTimecode> createWithTimecodeNumberValue(
        const plat::Value& number, std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate);
    /// Values are stored as given.
    static plat::Ref<HCExtendedTimecode> createWithTimecodeNumberValue(const plat::Value& number,
        std::uint64_t timeRate, HCSMPTETimecodeMode mode, std::uint64_t audioFrameRate, double tempo,
        std::int64_t timeSignatureNumerator, std::int64_t denominator, HCFilmType filmType);
    /// Reports a tempo that is not above 0 or a factor below 1, then stores them as given. Held
    /// at the best time scale, as `create()`.
    static plat::Ref<HCExtendedTimecode> createWithTempo(
        double tempo, std::int64_t timeSignatureNumerator, std::int64_t denominator);
    /// Held at the best time scale, as `create()`.
    static plat::Ref<HCExtendedTimecode> createWithFilmType(HCFilmType filmType);
    /// Tempo, time signature and film type are read as stored, without checks.
    static plat::Ref<HCExtendedTimecode> createWithCoder(plat::Coder& coder);

    // Tempo and time signature.

    /// Beats (quarter notes) per minute.
    double tempo() const { return m_tempo; }
    /// Keeps the musical position: the time moves.
    void setTempo(double tempo);
    std::int64_t timeSignatureNumerator() const { return m_timeSignatureNumerator; }
    /// Keeps the time: the musical position moves.
    void setTimeSignatureNumerator(std::int64_t numerator);
    std::int64_t timeSignatureDenominator() const { return m_timeSignatureDenominator; }
    void setTimeSignatureDenominator(std::int64_t denominator);

    std::int64_t divisionsPerBar() const;
    std::int64_t ticksPerBar() const;
    std::int64_t ticksPerDivision() const override
    {
        return privateTicksPerWholeNote() / privateDivisionsPerWholeNote();
    }
    std::int64_t ticksPerBeat() const override { return privateTicksPerWholeNote() / privateBeatsPerWholeNote(); }
    static constexpr std::int64_t privateBeatsPerWholeNote() { return 4; }
    static constexpr std::int64_t privateDivisionsPerWholeNote() { return 16; }
    static constexpr std::int64_t privateTicksPerWholeNote() { return 3840; }
    static constexpr double privateDivisionsPerBeat() { return 16.0 / 4.0; }

    // Bars and beats.
    void getBars(std::int64_t* bars, std::int64_t* beats, std::int64_t* divisions, std::int64_t* ticks) const override;
    void getBars(std::int64_t* bars, double* beats) const override;
    void setBars(std::int64_t bars) override;
    void setIntegerBeats(std::int64_t beats) override;
    void setDoubleBeats(double beats) override;
    void setDivisions(std::int64_t divisions) override;
    void setTicks(std::int64_t ticks) override;
    void addBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks) override;
    void subtractBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks) override;
    void addBars(std::int64_t bars, double beats) override;
    void subtractBars(std::int64_t bars, double beats) override;

    /// Zero-based position of the magnitude: whole bars and beats with their fraction.
    void privateGetZeroBaseBars(std::int64_t* bars, double* beats) const;
    /// Zero-based position of the magnitude with the time below one tick (a number in the held unit).
    void privateGetZeroBaseBars(std::int64_t* bars, std::int64_t* beats, std::int64_t* divisions, std::int64_t* ticks,
        plat::Value* remainingTime) const;
    /// The magnitude of a zero-based position as a number in the held unit; no remaining time is 0.
    plat::Value privateTimeForBars(std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks,
        const plat::Value* remainingTime) const;
    plat::Value privateTimeForBars(std::int64_t bars, double beats) const;
    /// Durations in the held unit.
    double privateBeatDuration() const;
    double privateBarDuration() const;
    double privateDivisionDuration() const;
    double privateTickDuration() const;

    // Film.

    HCFilmType filmType() const { return m_filmType; }
    /// Reinterprets the same time; not checked.
    void setFilmType(HCFilmType filmType) { m_filmType = filmType; }
    void getFFFeet(std::int64_t* feet, std::int64_t* frames, std::int64_t* quarterFrames) const override;
    void setFFFeet(std::int64_t feet) override;
    /// Frames beyond one foot are not folded: they add their frames.
    void setFFFrames(std::int64_t frames) override;
    void setFFQuarterFrames(std::int64_t quarterFrames) override;
    void addFeet(std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames) override;
    void subtractFeet(std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames) override;
    double privateFramesPerFoot() const { return privateFramesPerFootForFilmType(m_filmType); }
    /// A film position's magnitude as a number in the held unit.
    plat::Value privateTimeForFeet(std::int64_t feet, std::int64_t frames, double fractionalFrames) const;
    void private35mm3perfAddFeet(
        std::int64_t feet, std::int64_t frames, std::int64_t quarterFrames, bool isNegativeDelta);

    /// Also the same film type, tempo and time signature.
    bool isEqual(const plat::Object& other) const override;
    std::string description() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

    static constexpr const char* archivedClassName = "NSQorExtendedTimecode";
    static constexpr int classVersion = 0;

protected:
    HCExtendedTimecode();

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
    void privateSetDefaultMeasureInfo();
    void privateSetDefaultFilmInfo();
    /// A value made without a time starts at zero at its best time scale.
    void initWithoutTime();

private:
    /// Positions in steps of a grid of the held unit (see measureGrid).
    struct MeasureGrid;
    /// The grid positions are counted on; none without a positive finite tempo and positive
    /// time-signature factors (or with factors too large to count by).
    std::optional<MeasureGrid> measureGrid() const;
    /// A zero-based position of the magnitude, with the step its division starts at and the
    /// beats with their fraction.
    struct Position;
    Position zeroBasedPosition(const MeasureGrid& grid) const;
    /// The magnitude of a position's ticks past the step its division starts at, as a number in
    /// the held unit; a remaining time is added short of the next boundary the ticks are read by.
    plat::Value timeOfPosition(
        const MeasureGrid& grid, const Position& position, const plat::Value* remainingTime) const;
    /// Numeric, with a tempo and time signature positions can be counted by.
    bool hasMeasuredValue() const;
    bool checkMeasured(const char* notNumericLine) const;
    bool checkFilm(const char* notNumericLine) const;

    double m_tempo {};
    std::int64_t m_timeSignatureNumerator {};
    std::int64_t m_timeSignatureDenominator {};
    HCFilmType m_filmType {};
};
