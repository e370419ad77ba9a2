/*
 * Checks the conversions between a timecode's time and two other readings of it: bars, beats,
 * divisions and ticks, and film feet, frames and quarter frames. Most tests walk a table of rows,
 * and the musical ones often run each row twice, on a time held in seconds and on one held as a
 * media time. Errors come in two kinds: arguments out of range are reported as assertion failures,
 * and times or grids that are not numeric as log lines. Both must leave the time unchanged.
 */
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "TimecodeTestSupport.h"

#include <cmath>
#include <limits>

using plat::MediaTime;
using tctest::TimecodeTest;

namespace {

class ExtendedTimecode : public TimecodeTest { };

// Bars and ticks count from 0, beats and divisions from 1, so time zero is 0|1|1|0. The all-zero
// value is no real position, which is why it can stand for a failed reading.
struct Position {
    std::int64_t bars, beats, divisions, ticks;
    friend bool operator==(const Position&, const Position&) = default;
    // Lets a failed comparison print the position as 1|2|3|0 instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& out, const Position& p)
    {
        return out << p.bars << "|" << p.beats << "|" << p.divisions << "|" << p.ticks;
    }
};

Position positionOf(const HCExtendedTimecode& tc)
{
    Position p {};
    tc.getBars(&p.bars, &p.beats, &p.divisions, &p.ticks);
    return p;
}

// Values held in seconds and as a media time at a rate where every tick is whole.
plat::Ref<HCExtendedTimecode> atSeconds(double seconds, bool inSeconds)
{
    if (inSeconds)
        return HCExtendedTimecode::createWithTimecodeNumberValue(seconds, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25);
    // At 120 beats per minute a tick lasts 1/1920 of a second, which is exactly 1000 units at this
    // rate, so no rounding enters the results.
    auto tc = HCExtendedTimecode::createWithTimecodeNumberValue(0, 1920000, HCSMPTETimecodeMode_25);
    tc->setSeconds(seconds);
    return tc;
}

// A beat lasts half a second and holds 960 ticks.
constexpr double tickSeconds = 0.5 / 960; // at 120 beats per minute

} // namespace

TEST_F(ExtendedTimecode, Defaults)
{
    auto tc = HCExtendedTimecode::create();
    EXPECT_EQ(tc->tempo(), 120.0);
    EXPECT_EQ(tc->timeSignatureNumerator(), 4);
    EXPECT_EQ(tc->timeSignatureDenominator(), 4);
    EXPECT_EQ(tc->filmType(), HCFilmType_35mm_4perf);
    EXPECT_EQ(tc->timecodeMode(), HCSMPTETimecodeMode_2997Drop);
    EXPECT_EQ(tc->audioFrameRate(), 1u);
    EXPECT_EQ(tc->ticksPerBeat(), 960);
    // The counts fit together: 4 divisions of 240 ticks make a beat of 960, and 16 divisions make
    // a 4/4 bar of 3840.
    EXPECT_EQ(tc->ticksPerDivision(), 240);
    EXPECT_EQ(tc->divisionsPerBar(), 16);
    EXPECT_EQ(tc->ticksPerBar(), 3840);

    auto inSeconds = atSeconds(0, true);
    // The private durations are in the unit of the stored value, here seconds.
    EXPECT_EQ(inSeconds->privateBeatDuration(), 0.5);
    EXPECT_EQ(inSeconds->privateBarDuration(), 2.0);
    EXPECT_EQ(inSeconds->privateDivisionDuration(), 0.125);
    EXPECT_EQ(inSeconds->privateTickDuration(), 0.5 / 960);
    auto media = atSeconds(0, false);
    // The same half second as above, now counted in units of the rate: 0.5 * 1920000.
    EXPECT_EQ(media->privateBeatDuration(), 960000.0);
    EXPECT_EQ(positionOf(*tc), (Position { 0, 1, 1, 0 }));
}

TEST_F(ExtendedTimecode, Initialisers)
{
    // What an initialiser does not take keeps its default, so the film type comes with a tempo of
    // 120, and the tempo below with 35mm 4-perf.
    auto film = HCExtendedTimecode::createWithFilmType(HCFilmType_16mm);
    EXPECT_EQ(film->filmType(), HCFilmType_16mm);
    EXPECT_EQ(film->tempo(), 120.0);
    auto waltz = HCExtendedTimecode::createWithTempo(90.0, 3, 4);
    EXPECT_EQ(waltz->tempo(), 90.0);
    EXPECT_EQ(waltz->timeSignatureNumerator(), 3);
    EXPECT_EQ(waltz->filmType(), HCFilmType_35mm_4perf);
    auto full = HCExtendedTimecode::createWithTimecodeNumberValue(1.0, 0, 2, 48000, 60.0, 6, 8, HCFilmType_65mm_5perf);
    EXPECT_EQ(full->tempo(), 60.0);
    EXPECT_EQ(full->timeSignatureDenominator(), 8);
    EXPECT_EQ(full->filmType(), HCFilmType_65mm_5perf);
    EXPECT_EQ(full->audioFrameRate(), 48000u);
    // The mode is not passed but derived from the frame duration: 1/24 of a second gives the 24
    // frame mode.
    auto fromTime = HCExtendedTimecode::createWithTime(
        MediaTime::make(1, 1), MediaTime::make(1, 24), 0, 48000, HCFilmType_35mm_3perf, 100.0, 7, 8);
    EXPECT_EQ(fromTime->timecodeMode(), HCSMPTETimecodeMode_24);
    EXPECT_EQ(fromTime->tempo(), 100.0);
    EXPECT_EQ(fromTime->filmType(), HCFilmType_35mm_3perf);
    auto filmOnly
        = HCExtendedTimecode::createWithTime(MediaTime::make(1, 1), MediaTime::make(1, 24), 0, 48000, HCFilmType_16mm);
    EXPECT_EQ(filmOnly->tempo(), 120.0);
    EXPECT_EQ(filmOnly->filmType(), HCFilmType_16mm);
    // Confirms that the valid initialisers reported nothing, so the failure checked next can only
    // come from the bad one.
    EXPECT_TRUE(assertions.failures().empty());

    // Both the tempo and the numerator are unusable. A NaN is not positive, so it fails the same
    // test as zero or a negative tempo.
    auto bad = HCExtendedTimecode::createWithTempo(std::numeric_limits<double>::quiet_NaN(), 0, 4);
    EXPECT_TRUE(
        failed("-[HCExtendedTimecode initWithBeats:tempo:timeSignatureNumerator:denominator: requires positive tempo "
               "and time signature factors"));
    EXPECT_EQ(bad->timeSignatureNumerator(), 0); // stored as given
}

TEST_F(ExtendedTimecode, ReadingBarsAndBeats)
{
    // Holds the expected result of both forms of getBars: the position with four fields, and bars
    // with fractional beats.
    struct Row {
        const char* name;
        double seconds;
        Position position;
        std::int64_t bars;
        double beats;
    };
    // At 120 in 4/4 a bar lasts 2 s, a beat 0.5 s and a division 0.125 s. So 2.75 is one bar, one
    // beat (0.5) and two divisions (0.25), read as 1|2|3|0, or as beat 1 + 0.75 / 0.5 = 2.5. Below
    // zero the bars are counted back, and the rest is measured forward from the start of that bar:
    // -0.5 lies in bar 1 back, 1.5 s after its start, which is beat 4.
    static constexpr Row rows[] = {
        { "zero", 0.0, { 0, 1, 1, 0 }, 0, 1.0 },
        { "bar 1 beat 2 division 3", 2.75, { 1, 2, 3, 0 }, 1, 2.5 },
        { "one tick", tickSeconds, { 0, 1, 1, 1 }, 0, 1.0 + 1.0 / 960 },
        { "last tick of a bar", 2.0 - tickSeconds, { 0, 4, 4, 239 }, 0, 5.0 - 1.0 / 960 },
        { "half a beat below zero", -0.5, { 1, 4, 1, 0 }, 1, 4.0 },
        { "one tick below zero", -tickSeconds, { 1, 4, 4, 239 }, 1, 5.0 - 1.0 / 960 },
        { "a whole bar below zero", -2.0, { 1, 1, 1, 0 }, 1, 1.0 },
        { "a bar and a beat below zero", -2.5, { 2, 4, 1, 0 }, 2, 4.0 },
        { "a division below zero", -0.125, { 1, 4, 4, 0 }, 1, 4.75 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool inSeconds : { true, false }) {
            auto tc = atSeconds(row.seconds, inSeconds);
            EXPECT_EQ(positionOf(*tc), row.position) << (inSeconds ? "seconds" : "media time");
            // Starts from values that no row expects, so an output that is not written is noticed.
            std::int64_t bars = -1;
            double beats = -1;
            tc->getBars(&bars, &beats);
            EXPECT_EQ(bars, row.bars);
            // Fractional beats such as 1 + 1/960 have no exact binary form, hence the tolerance.
            EXPECT_NEAR(beats, row.beats, 1e-9);
        }
    }
}

// A tempo no music has (as damaged archives bring) gives counts beyond 64 bits: they saturate,
// also where a negative value is counted back from zero.
TEST_F(ExtendedTimecode, CountsOfAbsurdTemposSaturate)
{
    for (double seconds : { 10.0, -10.0 }) {
        SCOPED_TRACE(seconds);
        auto tc = atSeconds(0.0, true);
        // The tempo is set while the time is still zero. Setting a tempo keeps the musical
        // position and moves the time, so doing it after setSeconds would change the seconds under
        // test.
        tc->setTempo(1e300);
        tc->setSeconds(seconds);
        std::int64_t bars = 0, beats = 0, divisions = 0, ticks = 0;
        tc->getBars(&bars, &beats, &divisions, &ticks);
        // The largest value is expected for -10 seconds too, since the bars below zero are given
        // as a positive count.
        EXPECT_EQ(bars, std::numeric_limits<std::int64_t>::max());
        std::int64_t wholeBars = 0;
        double fractionalBeats = 0;
        tc->getBars(&wholeBars, &fractionalBeats);
        EXPECT_EQ(wholeBars, std::numeric_limits<std::int64_t>::max());
    }
}

// In 6/8 the bar lasts 6 * 4/8 = 3 beats of 0.5 s, so 1.5 s, while beats and divisions keep their
// lengths. At 1.75 s one bar has passed and 0.25 s remain, two divisions of 0.125 s, which reads
// 1|1|3|0.
TEST_F(ExtendedTimecode, CompoundTimeStretchesTheBarOnly)
{
    auto tc = HCExtendedTimecode::createWithTempo(120.0, 6, 8);
    // Switches the value to seconds, so the bar duration below is 1.5 and not a count of units.
    tc->setTimeRate(HCTimecodeUseSeconds);
    EXPECT_EQ(tc->privateBarDuration(), 1.5);
    EXPECT_EQ(tc->divisionsPerBar(), 24);
    EXPECT_EQ(tc->ticksPerBar(), 5760);
    tc->setSeconds(1.75);
    EXPECT_EQ(positionOf(*tc), (Position { 1, 1, 3, 0 }));
}

TEST_F(ExtendedTimecode, SettingFields)
{
    struct Row {
        const char* name;
        // A plain function pointer, which lambdas can convert to only as long as they capture
        // nothing.
        void (*set)(HCExtendedTimecode&);
        double seconds;
    };
    // Each row starts at 2.75 s, position 1|2|3|0, and replaces one field while the others stay.
    // Beat 3 gives 2 + 1 + 0.25 = 3.25, bar 3 gives 6 + 0.75 = 6.75, and division 1 drops the
    // 0.25. Beat 6 does not exist in 4/4 but still adds its five beats: 2 + 2.5 + 0.25 = 4.75.
    // Halving the tempo doubles the time to 5.5.
    static const Row rows[] = {
        { "integer beats", [](HCExtendedTimecode& t) { t.setIntegerBeats(3); }, 3.25 },
        { "double beats keep the bar", [](HCExtendedTimecode& t) { t.setDoubleBeats(1.5); }, 2.25 },
        { "bars keep the beats", [](HCExtendedTimecode& t) { t.setBars(3); }, 6.75 },
        { "divisions", [](HCExtendedTimecode& t) { t.setDivisions(1); }, 2.5 },
        { "ticks", [](HCExtendedTimecode& t) { t.setTicks(120); }, 2.75 + 120 * tickSeconds },
        { "beats beyond the bar add their time", [](HCExtendedTimecode& t) { t.setIntegerBeats(6); }, 4.75 },
        { "numerator keeps the time", [](HCExtendedTimecode& t) { t.setTimeSignatureNumerator(3); }, 2.75 },
        { "tempo keeps the position", [](HCExtendedTimecode& t) { t.setTempo(60.0); }, 5.5 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        for (bool inSeconds : { true, false }) {
            auto tc = atSeconds(2.75, inSeconds);
            row.set(*tc);
            EXPECT_NEAR(tc->seconds(), row.seconds, 1e-9) << (inSeconds ? "seconds" : "media time");
            // The setters work on the magnitude and put the sign back, so each result mirrors the
            // positive one. This differs from getBars, which counts back from zero and reads -2.75
            // as 2|3|3|0.
            auto negative = atSeconds(-2.75, inSeconds);
            row.set(*negative);
            EXPECT_NEAR(negative->seconds(), -row.seconds, 1e-9) << "the sign stays";
        }
    }
    auto tc = atSeconds(2.75, true);
    tc->setTimeSignatureNumerator(3); // bars of 1.5 s: the position moves
    // With bars of 1.5 s, 1.25 s remain after the first: two beats and two divisions, so beat 3,
    // division 3.
    EXPECT_EQ(positionOf(*tc), (Position { 1, 3, 3, 0 }));
    tc->setTempo(60.0); // the position stays: the time moves
    // At 60 a beat lasts 1 s and a 3/4 bar 3 s, so 1|3|3|0 is at 3 + 2 + 0.5 = 5.5.
    EXPECT_EQ(tc->seconds(), 5.5);
    EXPECT_EQ(positionOf(*tc), (Position { 1, 3, 3, 0 }));
}

TEST_F(ExtendedTimecode, ArgumentsOutOfRangeAreReportedAndChangeNothing)
{
    struct Row {
        void (*set)(HCExtendedTimecode&);
        const char* text;
    };
    // Zero is refused for beats and divisions, which count from 1, and the fractional form refuses
    // anything below 1. Bars, ticks, feet and frames count from 0, so their rows use -1. Deltas
    // may be zero but not negative, as adding and subtracting are separate calls.
    static const Row rows[] = {
        { [](HCExtendedTimecode& t) { t.setBars(-1); }, "-[HCExtendedTimecode setBars:] bars must be >= 0" },
        { [](HCExtendedTimecode& t) { t.setIntegerBeats(0); },
            "-[HCExtendedTimecode setIntegerBeats:] beats must be > 0" },
        { [](HCExtendedTimecode& t) { t.setDoubleBeats(0.5); },
            "-[HCExtendedTimecode setDoubleBeats:] beats must be >= 1" },
        { [](HCExtendedTimecode& t) { t.setDivisions(0); },
            "-[HCExtendedTimecode setDivisions:] divisions must be > 0" },
        { [](HCExtendedTimecode& t) { t.setTicks(-1); }, "-[HCExtendedTimecode setTicks:] ticks must be >= 0" },
        { [](HCExtendedTimecode& t) { t.setTempo(0.0); }, "-[HCExtendedTimecode setTempo:] can't set tempo to 0" },
        { [](HCExtendedTimecode& t) { t.setTimeSignatureNumerator(0); },
            "-[HCExtendedTimecode setTimeSignatureNumerator:] can't set timeSignatureNumerator to 0" },
        { [](HCExtendedTimecode& t) { t.setTimeSignatureDenominator(-2); },
            "-[HCExtendedTimecode setTimeSignatureDenominator:] can't set timeSignatureDenominator to 0" },
        { [](HCExtendedTimecode& t) { t.addBars(0, -1, 0, 0); },
            "-[HCExtendedTimecode addBars:beats:divisions:ticks:] expects nonnegative deltas" },
        { [](HCExtendedTimecode& t) { t.subtractBars(0, 0, 0, -1); },
            "-[HCExtendedTimecode subtractBars:beats:divisions:ticks:] expects nonnegative deltas" },
        { [](HCExtendedTimecode& t) { t.addBars(-1, 0.0); },
            "-[HCExtendedTimecode addBars:beats:] expects nonnegative deltas" },
        { [](HCExtendedTimecode& t) { t.subtractBars(0, -1.5); },
            "-[HCExtendedTimecode subtractBars:beats:] expects nonnegative deltas" },
        { [](HCExtendedTimecode& t) { t.setFFFeet(-1); }, "-[HCExtendedTimecode setFFFeet:] feet must be >= 0" },
        { [](HCExtendedTimecode& t) { t.setFFFrames(-1); }, "-[HCExtendedTimecode setFFFrames:] frames must be >= 0" },
        { [](HCExtendedTimecode& t) { t.setFFQuarterFrames(-1); },
            "-[HCExtendedTimecode setFFQuarterFrames:] quarterFrames must be >= 0" },
        { [](HCExtendedTimecode& t) { t.addFeet(0, -1, 0); },
            "-[HCExtendedTimecode addFeet:frames:quarterFrames:] expects nonnegative deltas" },
        { [](HCExtendedTimecode& t) { t.subtractFeet(-1, 0, 0); },
            "-[HCExtendedTimecode subtractFeet:frames:quarterFrames:] expects nonnegative deltas" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Emptied for each row, because the check below expects exactly one message and not those
        // of earlier rows.
        assertions.failures().clear();
        auto tc = atSeconds(2.75, false);
        // The copy is taken before the setter runs and keeps the whole state, so the final
        // comparison covers tempo, signature and film type as well as the time.
        auto before = std::static_pointer_cast<HCExtendedTimecode>(tc->clone());
        row.set(*tc);
        EXPECT_EQ(failureTexts(), std::vector<std::string> { row.text });
        EXPECT_TRUE(tc->isEqual(*before));
    }
}

TEST_F(ExtendedTimecode, AddingBarsAndBeats)
{
    auto tc = atSeconds(0.25, false);
    // One beat is 0.5 s, so 0.25 becomes -0.25. Counted back from zero that is 1.75 s into the bar
    // before: three beats and two divisions, 1|4|3|0.
    tc->subtractBars(0, 1, 0, 0);
    EXPECT_NEAR(tc->seconds(), -0.25, 1e-9);
    EXPECT_EQ(positionOf(*tc), (Position { 1, 4, 3, 0 }));
    // The arguments are amounts and count from 0, unlike positions: one bar (2 s), two divisions
    // (0.25 s) and 240 ticks (0.125 s) add 2.375 s to -0.25.
    tc->addBars(1, 0, 2, 240);
    EXPECT_NEAR(tc->seconds(), 2.125, 1e-9);
    // One and a half beats are 0.75 s. Here 1.5 is a length, whereas setDoubleBeats(1.5) means
    // half a beat into the bar.
    tc->addBars(0, 1.5);
    EXPECT_NEAR(tc->seconds(), 2.875, 1e-9);
    tc->subtractBars(2, 0.0);
    EXPECT_NEAR(tc->seconds(), -1.125, 1e-9);
    // -1.125 lies 0.875 s after the start of the bar before zero: one beat and three divisions, so
    // beat 2, division 4.
    EXPECT_EQ(positionOf(*tc), (Position { 1, 2, 4, 0 }));
}

TEST_F(ExtendedTimecode, UnusableGridsAnswerAsNotNumeric)
{
    struct Row {
        const char* name;
        double tempo;
        std::int64_t numerator, denominator;
    };
    // One unusable factor is enough to leave bars and beats without a meaning, although the time
    // itself, 3.0, stays valid.
    static constexpr Row rows[] = {
        { "zero tempo", 0.0, 4, 4 },
        { "infinite tempo", std::numeric_limits<double>::infinity(), 4, 4 },
        { "zero numerator", 120.0, 0, 4 },
        { "zero denominator", 120.0, 4, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = HCExtendedTimecode::createWithTimecodeNumberValue(
            3.0, 0, 3, 48000, row.tempo, row.numerator, row.denominator, HCFilmType_35mm_4perf);
        // Drops whatever creating the timecode has logged, so the comparison below sees only the
        // three calls that follow.
        log.clear();
        EXPECT_EQ(positionOf(*tc), (Position { 0, 0, 0, 0 }));
        // The arguments are valid, so these two calls get past the range checks and are stopped by
        // the grid instead.
        tc->setIntegerBeats(2);
        tc->addBars(1, 0, 0, 0);
        EXPECT_EQ(tc->seconds(), 3.0);
        // One line for each of the three calls, in the order they were made; a missing or doubled
        // report fails the comparison.
        EXPECT_EQ(log.lines(),
            (std::vector<std::string> {
                "ERROR: Can't get bars-beats-divisions-ticks with non-numeric internal time. Setting all to zero.",
                "ERROR: Can't set beats with non-numeric internal time. Timecode unchanged.",
                "ERROR: Can't add bars-beats-divisions-ticks with non-numeric internal time. Timecode unchanged." }));
        // The lines have been checked above and are now declared as expected to the log.
        for (const auto& line : log.lines())
            log.expect(line);
        // Elsewhere a new tempo keeps the position and moves the time, as when 2.75 s became 5.5
        // s. Here there was no position to keep, so the time stays.
        tc->setTempo(60.0); // a usable tempo makes the grid usable again without moving the time
        EXPECT_EQ(tc->seconds(), 3.0);
    }
}

TEST_F(ExtendedTimecode, FeetAndFrames)
{
    struct Row {
        const char* name;
        HCFilmType film;
        std::uint64_t frame;
        std::int64_t feet, frames;
    };
    // A foot holds 16 frames of 35mm 4-perf, 40 of 16mm and 15 of 65mm 8-perf, so frame 35 is 2 *
    // 16 + 3. In 3-perf, feet hold 21, 21 and 22 frames in turn, 64 for three feet: frame 105 is
    // 64 + 21 + 20, foot 4 and frame 20. In 70mm 5-perf a foot is 12.8 frames, so foot 2 starts at
    // 25.6, rounded up to 26.
    static constexpr Row rows[] = {
        { "35mm 4-perf", HCFilmType_35mm_4perf, 35, 2, 3 },
        { "16mm", HCFilmType_16mm, 85, 2, 5 },
        { "3-perf foot 0 ends at 20", HCFilmType_35mm_3perf, 20, 0, 20 },
        { "3-perf foot 1", HCFilmType_35mm_3perf, 21, 1, 0 },
        { "3-perf foot 2", HCFilmType_35mm_3perf, 42, 2, 0 },
        { "3-perf foot 2 holds 22", HCFilmType_35mm_3perf, 63, 2, 21 },
        { "3-perf foot 3", HCFilmType_35mm_3perf, 64, 3, 0 },
        { "3-perf second group", HCFilmType_35mm_3perf, 64 + 41, 4, 20 },
        { "70mm 5-perf", HCFilmType_70mm_5perf, 26, 2, 0 },
        { "65mm 8-perf", HCFilmType_65mm_8perf, 31, 2, 1 },
        { "unknown type counts 16", 12, 35, 2, 3 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = HCExtendedTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_24);
        // The film type is set before the frames. It only changes how the time is read, not the
        // time.
        tc->setFilmType(row.film);
        tc->setVideoFrames(row.frame);
        // Zero is a valid result in several rows, so the outputs start at -1 to show that they
        // were written.
        std::int64_t feet = -1, frames = -1, quarters = -1;
        tc->getFFFeet(&feet, &frames, &quarters);
        EXPECT_EQ(feet, row.feet);
        EXPECT_EQ(frames, row.frames);
        EXPECT_EQ(quarters, 0);
    }
}

TEST_F(ExtendedTimecode, SettingFeetAndFrames)
{
    auto tc = HCExtendedTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_24);
    tc->setFilmType(HCFilmType_35mm_3perf);
    // The timecode is at zero, so this gives frame 5 of foot 0. Setting the feet next keeps those
    // 5 frames: foot 3 starts at 64, hence 69.
    tc->setFFFrames(5);
    tc->setFFFeet(3);
    EXPECT_EQ(tc->videoFrames(), 69u);
    // Foot 5 is three feet (64 frames) and two more of 21 each, and the 5 frames are still kept.
    tc->setFFFeet(5);
    EXPECT_EQ(tc->videoFrames(), 64u + 42u + 5u);

    // 70mm 5-perf: foot k starts at the first whole frame at or after 12.8 k, so what is set
    // reads back (frame 26 is 2+0, and 2+0 is frame 26, not 25, which reads 1+12).
    tc->setFilmType(HCFilmType_70mm_5perf);
    tc->setVideoFrames(26);
    tc->setFFFrames(0);
    EXPECT_EQ(tc->videoFrames(), 26u);
    // Foot 3 starts at 38.4, rounded up to 39.
    tc->setFFFeet(3);
    EXPECT_EQ(tc->videoFrames(), 39u);
    std::int64_t footOf25 = 0, frameOf25 = 0;
    tc->setVideoFrames(25);
    // Outputs that are not wanted may be null. Foot 1 starts at 12.8, rounded up to 13, so frame
    // 25 is its frame 12.
    tc->getFFFeet(&footOf25, &frameOf25, nullptr);
    EXPECT_EQ((std::vector<std::int64_t> { footOf25, frameOf25 }), (std::vector<std::int64_t> { 1, 12 }));

    tc->setFilmType(HCFilmType_35mm_4perf);
    tc->setVideoFrames(40);
    tc->setFFQuarterFrames(3);
    EXPECT_EQ(tc->videoFrames(), 40u);
    EXPECT_EQ(tc->privateVideoFramesFractionalPart(), 0.75); // 80 ticks per frame hold no thousandth of it
    auto inSeconds
        = HCExtendedTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    inSeconds->setVideoFrames(40);
    inSeconds->setFFQuarterFrames(3);
    // A time in seconds keeps a thousandth of a frame on top of the three quarters. With the media
    // time above, 0.751 of 80 ticks comes to 60 whole ticks, which is exactly 0.75.
    EXPECT_NEAR(inSeconds->privateVideoFramesFractionalPart(), 0.751, 1e-6);
    std::int64_t quarters = 0;
    tc->getFFFeet(nullptr, nullptr, &quarters);
    EXPECT_EQ(quarters, 3);
    // Frame 40 is foot 2, frame 8. Foot 2 is kept and 20 frames are counted from its start, 32 +
    // 20 = 52, which reads back as foot 3, frame 4.
    tc->setFFFrames(20); // not folded into feet
    std::int64_t feet = 0, frames = 0;
    tc->getFFFeet(&feet, &frames, nullptr);
    EXPECT_EQ(feet, 3);
    EXPECT_EQ(frames, 4);

    auto negative
        = HCExtendedTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25);
    negative->setVideoFrames(40);
    negative->setIsNegative(true);
    // The magnitude, 40 frames or 2+8, becomes 1+8 = 24, and the sign is put back afterwards.
    negative->setFFFeet(1);
    EXPECT_TRUE(negative->isNegative());
    EXPECT_EQ(negative->signedVideoFrames(), -24);
}

TEST_F(ExtendedTimecode, ThreePerfStepping)
{
    struct Row {
        const char* name;
        std::uint64_t start;
        bool subtract;
        std::int64_t feet, frames;
        std::int64_t signedFrames;
    };
    // Feet are stepped by their index and not by a fixed length. From 1+0 (frame 21), four feet on
    // is 5+0, at 64 + 42 = 106, and three feet back is foot -2, at -42. Frames are simply added:
    // 41 + 1 = 42 begins foot 2, and 2 - 5 crosses zero to -3.
    static constexpr Row rows[] = {
        { "1+20 plus 0+1", 41, false, 0, 1, 42 },
        { "2+21 plus 0+1", 63, false, 0, 1, 64 },
        { "3+0 minus 0+1", 64, true, 0, 1, 63 },
        { "0+2 minus 0+5 crosses zero", 2, true, 0, 5, -3 },
        { "feet by the layout", 21, false, 4, 0, 21 + 64 + 21 },
        { "back across zero by feet: two feet below", 21, true, 3, 0, -42 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto tc = HCExtendedTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_24);
        tc->setFilmType(HCFilmType_35mm_3perf);
        tc->setVideoFrames(row.start);
        if (row.subtract)
            tc->subtractFeet(row.feet, row.frames, 0);
        else
            tc->addFeet(row.feet, row.frames, 0);
        // Signed frames are compared, as videoFrames alone would not show on which side of zero
        // the result lies.
        EXPECT_EQ(tc->signedVideoFrames(), row.signedFrames);
    }
    // From below zero, adding shrinks the magnitude and may cross back.
    auto tc = HCExtendedTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_24);
    tc->setFilmType(HCFilmType_35mm_3perf);
    tc->setSignedVideoFrames(-3);
    tc->addFeet(0, 5, 0);
    EXPECT_EQ(tc->signedVideoFrames(), 2);
    // Takes two and a half frames from frame 2 and ends half a frame below zero. The sign is
    // separate from the fields, so feet and frames are 0 and the half shows as 2 quarter frames.
    tc->subtractFeet(0, 2, 2);
    std::int64_t feet = 0, frames = 0, quarters = 0;
    tc->getFFFeet(&feet, &frames, &quarters);
    EXPECT_TRUE(tc->isNegative());
    EXPECT_EQ(feet, 0);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(quarters, 2);
}

TEST_F(ExtendedTimecode, FeetArithmeticOfOtherTypes)
{
    auto tc = HCExtendedTimecode::createWithTimecodeNumberValue(0, HCTimecodeBestTimeRate, HCSMPTETimecodeMode_24);
    // The film type is the default 35mm 4-perf with 16 frames to a foot: 2 * 16 + 3 = 35.
    tc->addFeet(2, 3, 0);
    EXPECT_EQ(tc->videoFrames(), 35u);
    // Three feet and two quarter frames are 48.5 frames, so 35 becomes -13.5. videoFrames gives
    // the whole frames of the magnitude, 13.
    tc->subtractFeet(3, 0, 2);
    EXPECT_TRUE(tc->isNegative());
    EXPECT_EQ(tc->videoFrames(), 13u);
}

TEST_F(ExtendedTimecode, NonNumericValues)
{
    // Just below the largest 64-bit value at a rate of 1, so adding the largest value overflows
    // and the time becomes positive infinity.
    auto tc
        = HCExtendedTimecode::createWithTimecodeNumberValue(std::numeric_limits<std::int64_t>::max() - 1, 1, 2, 48000);
    tc->addTimecodeNumberValue(std::numeric_limits<std::int64_t>::max(), false);
    // Asserted rather than expected, since none of the rows mean anything if the time is still a
    // number.
    ASSERT_TRUE(tc->timeValue().isPositiveInfinity());
    struct Row {
        void (*operation)(HCExtendedTimecode&);
        const char* line;
    };
    // The arguments are all in range, so the range checks stay quiet and each call reaches the
    // test for a numeric time. Getters write zeros, while setters and arithmetic leave the time
    // alone.
    static const Row rows[] = {
        { [](HCExtendedTimecode& t) {
             // Starts at 7, so the zero checked below must have been written by the call.
             std::int64_t b = 7;
             double x = 7;
             t.getBars(&b, &x);
             EXPECT_EQ(b, 0);
             EXPECT_EQ(x, 0);
         },
            "ERROR: Can't get bars-beats with non-numeric internal time. Setting all to zero." },
        { [](HCExtendedTimecode& t) { t.setBars(1); },
            "ERROR: Can't set bars with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.setDoubleBeats(2); },
            "ERROR: Can't set beats with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.setDivisions(2); },
            "ERROR: Can't set divisions with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.setTicks(2); },
            "ERROR: Can't set ticks with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.subtractBars(1, 0, 0, 0); },
            "ERROR: Can't subtract bars-beats-divisions-ticks with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.addBars(1, 0.0); },
            "ERROR: Can't add bars-beats with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.subtractBars(1, 0.0); },
            "ERROR: Can't subtract bars-beats with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) {
             std::int64_t f = 7;
             t.getFFFeet(&f, nullptr, nullptr);
             EXPECT_EQ(f, 0);
         },
            "ERROR: Can't get feet-frames-quarterframes with non-numeric internal time. Setting all to zero." },
        { [](HCExtendedTimecode& t) { t.setFFFeet(1); },
            "ERROR: Can't set feet with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.setFFFrames(1); },
            "ERROR: Can't set feet-frames with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.setFFQuarterFrames(1); },
            "ERROR: Can't set feet-quarterframes with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.addFeet(1, 0, 0); },
            "ERROR: Can't add feet-frames-quarterframes with non-numeric internal time. Timecode unchanged." },
        { [](HCExtendedTimecode& t) { t.subtractFeet(1, 0, 0); },
            "ERROR: Can't subtract feet-frames-quarterframes with non-numeric internal time. Timecode unchanged." },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        // Each operation is compared with a single line, so what earlier rows logged has to go
        // first.
        log.clear();
        row.operation(*tc);
        EXPECT_EQ(log.lines(), std::vector<std::string> { row.line });
        log.expect(row.line);
        // Checked after every row, so an operation that turned infinity into a number would be
        // caught where it happens.
        EXPECT_TRUE(tc->timeValue().isPositiveInfinity());
    }
}

TEST_F(ExtendedTimecode, EqualityCopyAndDescription)
{
    auto a = HCExtendedTimecode::createWithTimecodeNumberValue(1.0, 0, 2, 48000, 120.0, 4, 4, HCFilmType_35mm_3perf);
    auto b = plat::objectCast<HCExtendedTimecode>(a->clone());
    ASSERT_TRUE(b);
    // isMemberOf asks for the exact class, so the copy is an extended timecode and not just its
    // base.
    EXPECT_TRUE(b->isMemberOf(HCExtendedTimecode::staticClass()));
    EXPECT_TRUE(a->isEqual(*b));
    b->setTempo(90.0);
    EXPECT_FALSE(a->isEqual(*b));
    auto c = plat::objectCast<HCExtendedTimecode>(a->clone());
    // Only the film type differs from the original here, which is enough to make them unequal
    // although the time is the same.
    c->setFilmType(HCFilmType_16mm);
    EXPECT_FALSE(a->isEqual(*c));
    auto d = plat::objectCast<HCExtendedTimecode>(a->clone());
    d->setTimeSignatureDenominator(8);
    EXPECT_FALSE(a->isEqual(*d));
    // The same time in a plain HCTimecode, without tempo or film type, is not equal either.
    auto audio = HCTimecode::createWithTimecodeNumberValue(1.0, 0, 2, 48000);
    EXPECT_FALSE(a->isEqual(*audio));
    // A NaN compares unequal to itself, so with such a tempo even an exact copy is not equal.
    auto nan = HCExtendedTimecode::createWithTimecodeNumberValue(1.0, 0, 2, 48000, std::nan(""), 4, 4, 1);
    EXPECT_FALSE(nan->isEqual(*plat::objectCast<HCExtendedTimecode>(nan->clone())));

    // The qualified call picks the base class's text, to which the override adds its own lines.
    // The tempo is printed with six decimals.
    EXPECT_EQ(a->description(),
        a->HCTimecode::description()
            + "\nfilm type: HCFilmType_35mm_3perf\ntempo: 120.000000 beats per minute\n4/4 time");
    // 12 is not a known film type. It is still stored, counts 16 frames to a foot as shown
    // earlier, and has no name to print.
    a->setFilmType(12);
    EXPECT_NE(a->description().find("\nfilm type: (null)\n"), std::string::npos);
}
