// Every field or count written reads back as written, in every mode and representation where the
// unit is representable at all, and reading changes nothing.
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Framework/Timecode/Internal/HCTimecodeModeTable.h"
#include "Platform/Foundation/Archive.h"
#include "TimecodeTestSupport.h"

#include <cmath>
#include <random>
#include <string>

using plat::MediaTime;
using tctest::TimecodeTest;

namespace {

class TimecodeRoundTrip : public TimecodeTest { };

/// How a value holds its time.
enum class Held { BestScale, Seconds };

struct Representation {
    const char* name;
    HCSMPTETimecodeMode mode;
    double customRate; // mode 16 only
    Held held;
};

// Every mode of the table and custom rates, whole and fractional, each held both ways.
std::vector<Representation> representations()
{
    static const char* const names[] = { "23.976 duration", "23.976", "24", "25", "29.97 duration", "29.97",
        "29.97 drop", "30", "50", "59.94 duration", "59.94", "59.94 drop", "60", "90", "100", "120" };
    std::vector<Representation> all;
    for (Held held : { Held::BestScale, Held::Seconds }) {
        for (HCSMPTETimecodeMode mode = 0; mode < HCSMPTETimecodeModeCustom; ++mode)
            all.push_back({ names[mode], mode, 0.0, held });
        for (double rate : { 24.0, 23.5, 29.97, 12.8, 1000.0 })
            all.push_back({ "custom", HCSMPTETimecodeModeCustom, rate, held });
    }
    return all;
}

std::string nameOf(const Representation& r)
{
    std::string name = r.name;
    if (r.mode == HCSMPTETimecodeModeCustom)
        name += " " + std::to_string(r.customRate);
    return name + (r.held == Held::Seconds ? " in seconds" : " as a media time");
}

template <class T> plat::Ref<T> makeValue(const Representation& r, std::uint64_t audioRate = 48000)
{
    const std::uint64_t rate = r.held == Held::Seconds ? HCTimecodeUseSeconds : HCTimecodeBestTimeRate;
    plat::Ref<T> value;
    if constexpr (std::is_same_v<T, HCVideoTimecode>)
        value = HCVideoTimecode::createWithTimecodeNumberValue(0, rate, r.mode);
    else
        value = T::createWithTimecodeNumberValue(0, rate == HCTimecodeBestTimeRate ? 600 : rate, r.mode, audioRate);
    if (r.mode == HCSMPTETimecodeModeCustom)
        value->setCustomVideoFrameRate(r.customRate);
    if (r.held == Held::BestScale)
        value->setTimeRate(value->_bestTimeScale());
    return value;
}

struct Fields {
    std::int64_t hours, minutes, seconds, frames, subframes;
    friend bool operator==(const Fields&, const Fields&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Fields& f)
    {
        return out << f.hours << ":" << f.minutes << ":" << f.seconds << ":" << f.frames << "." << f.subframes;
    }
};

Fields fieldsOf(const HCVideoTimecode& value)
{
    Fields f {};
    value.getSMPTEHours(&f.hours, &f.minutes, &f.seconds, &f.frames, &f.subframes, nullptr);
    return f;
}

// Labels that exist: a second of a counting mode holds n of them, dropped ones excepted; a second
// of a duration mode holds the frames that start in it (the last one only partly).
bool namesAFrame(const HCVideoTimecode& value, const Fields& f)
{
    const double n = value.nominalFrameRate();
    const auto lastLabel = static_cast<std::int64_t>(n - 0.5);
    if (f.frames > lastLabel)
        return false;
    if (value.isDropFrame() && f.minutes % 10 != 0 && f.seconds == 0 && f.frames < static_cast<std::int64_t>(n / 15))
        return false;
    return !value.isDuration() || f.frames + f.subframes / 80.0 < value.videoFrameRate();
}

// Subframes read back where a frame is whole subframes of ticks or long enough for the thousandth
// of a frame they are read with to cover half a tick (in seconds always).
bool holdsSubframes(const HCVideoTimecode& value)
{
    const double frameTicks = static_cast<double>(value.timeRate()) / value.videoFrameRate();
    return value.useSeconds() || frameTicks >= 500.0 || std::fmod(frameTicks, 80.0) == 0.0;
}

// Sets a musical position field by field and reads it back.
::testing::AssertionResult positionReadsBack(
    HCExtendedTimecode& value, std::int64_t bars, std::int64_t beats, std::int64_t divisions, std::int64_t ticks)
{
    value.setBars(bars);
    value.setIntegerBeats(beats);
    value.setDivisions(divisions);
    value.setTicks(ticks);
    std::int64_t read[4] = { -1, -1, -1, -1 };
    value.getBars(&read[0], &read[1], &read[2], &read[3]);
    if (read[0] == bars && read[1] == beats && read[2] == divisions && read[3] == ticks)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << bars << "|" << beats << "|" << divisions << "|" << ticks << " reads "
                                         << read[0] << "|" << read[1] << "|" << read[2] << "|" << read[3];
}

} // namespace

// The faults this mends, each on a fresh value: a count written in seconds or at a fractional
// custom rate read back one short.
TEST_F(TimecodeRoundTrip, CountsOnceReadBackOneShort)
{
    auto inSeconds = HCVideoTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    inSeconds->setVideoFrames(7);
    EXPECT_EQ(inSeconds->videoFrames(), 7u);
    std::uint64_t wrong = 0;
    for (std::uint64_t frames = 0; frames < 100000; ++frames) {
        inSeconds->setVideoFrames(frames);
        wrong += inSeconds->videoFrames() != frames;
    }
    EXPECT_EQ(wrong, 0u) << "of the counts 0 to 99999 at 24 fps held in seconds";

    auto at23976 = HCVideoTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_23976);
    at23976->setSMPTESeconds(1);
    at23976->setSMPTEFrames(7);
    EXPECT_EQ(tctest::smpte(*at23976), "00:00:01:07");
    auto formatter = HCTimecodeFormatter::create();
    formatter->setCurrentTimecode(plat::Value(
        HCVideoTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_23976)));
    plat::Value typed;
    ASSERT_TRUE(formatter->getObjectValue(&typed, "00:00:01:07", nullptr));
    EXPECT_EQ(formatter->stringForObjectValue(typed), "00:00:01:07");

    auto custom = HCVideoTimecode::createWithTime(MediaTime::make(0, 1), MediaTime::make(2, 47)); // 23.5 fps
    custom->setVideoFrames(28);
    EXPECT_EQ(custom->videoFrames(), 28u);

    auto audio = HCTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_25, 48000);
    audio->setAudioFrames(7);
    EXPECT_EQ(audio->audioFrames(), 7u);

    auto film = HCExtendedTimecode::createWithTimecodeNumberValue(0.0, HCTimecodeUseSeconds, HCSMPTETimecodeMode_24);
    film->setFFFeet(3);
    film->setFFFrames(7);
    std::int64_t feet = 0, frames = 0;
    film->getFFFeet(&feet, &frames, nullptr);
    EXPECT_EQ((std::vector<std::int64_t> { feet, frames }), (std::vector<std::int64_t> { 3, 7 }));
}

// The formatter's default value held its zero at time scale 1, where a beat of 0.5 s was no tick:
// beat 2 read back as 3, and divisions and ticks did nothing.
TEST_F(TimecodeRoundTrip, TheDefaultValueHoldsEveryMusicalTick)
{
    auto value = HCExtendedTimecode::create();
    EXPECT_EQ(value->timeValue(), MediaTime::make(0, 2400000));
    EXPECT_EQ(value->audioFrameRate(), 1u);
    value->setIntegerBeats(2);
    value->setDivisions(3);
    value->setTicks(7);
    value->setBars(5);
    std::int64_t bars = 0, beats = 0, divisions = 0, ticks = 0;
    value->getBars(&bars, &beats, &divisions, &ticks);
    EXPECT_EQ(
        (std::vector<std::int64_t> { bars, beats, divisions, ticks }), (std::vector<std::int64_t> { 5, 2, 3, 7 }));
    for (auto made : { HCExtendedTimecode::createWithTempo(120.0, 3, 4), HCExtendedTimecode::createWithFilmType(2) })
        EXPECT_EQ(made->timeValue(), MediaTime::make(0, 2400000));
    auto prototype = HCTimecodeFormatter::create()->defaultObjectPrototype().objectAs<HCVideoTimecode>();
    ASSERT_TRUE(prototype);
    EXPECT_EQ(prototype->timeValue(), MediaTime::make(0, 2400000));
}

// Every count and field written, over every mode and representation: the counts near the
// boundaries of minutes, ten minutes and hours, all subframes of a frame.
TEST_F(TimecodeRoundTrip, WrittenCountsAndFieldsReadBack)
{
    for (const Representation& r : representations()) {
        SCOPED_TRACE(nameOf(r));
        auto value = makeValue<HCVideoTimecode>(r);
        const std::uint64_t perHour = value->privateFramesPerHour();
        for (std::uint64_t base : { std::uint64_t(0), perHour / 60, perHour / 6, perHour, 23 * perHour }) {
            for (std::uint64_t frames = base; frames < base + 130; ++frames) {
                value->setVideoFrames(frames);
                ASSERT_EQ(value->videoFrames(), frames);
                ASSERT_EQ(value->privateWholeVideoFrames(), frames);
                value->setSignedVideoFrames(-static_cast<std::int64_t>(frames));
                ASSERT_EQ(value->signedVideoFrames(), -static_cast<std::int64_t>(frames));
                value->setSignedVideoFrames(static_cast<std::int64_t>(frames));
                // (Frames of the duration modes do not start on whole seconds: fields keep a fraction.)
                const Fields fields = fieldsOf(*value);
                double fraction = 0.0;
                value->privateGetSMPTEHours(nullptr, nullptr, nullptr, nullptr, &fraction);
                value->privateSetSMPTEHours(fields.hours, fields.minutes, fields.seconds, fields.frames, fraction);
                ASSERT_EQ(fieldsOf(*value), fields) << "frame " << frames;
                ASSERT_EQ(value->videoFrames(), frames);
            }
        }
        value->setSMPTEFields({ 1, 2, 3, 4 });
        for (std::int64_t subframes = 0; subframes < (holdsSubframes(*value) ? 80 : 0); ++subframes) {
            value->setSMPTESubframes(subframes);
            ASSERT_EQ(fieldsOf(*value), (Fields { 1, 2, 3, 4, subframes }));
            value->setSMPTEQuarterFrames(subframes % 4);
            ASSERT_EQ(value->SMPTEQuarterFrames(), subframes % 4);
            ASSERT_EQ(value->SMPTEFrames(), 4);
        }
    }
}

TEST_F(TimecodeRoundTrip, WrittenAudioFramesReadBack)
{
    for (const Representation& r : representations()) {
        for (std::uint64_t audioRate : { 48000u, 44100u, 32000u, 96000u }) {
            SCOPED_TRACE(nameOf(r) + " at " + std::to_string(audioRate));
            auto value = makeValue<HCTimecode>(r, audioRate);
            for (std::uint64_t base : { std::uint64_t(0), std::uint64_t(1601), audioRate * 60, audioRate * 3599 }) {
                for (std::uint64_t frames = base; frames < base + 200; ++frames) {
                    value->setAudioFrames(frames);
                    ASSERT_EQ(value->audioFrames(), frames) << (value->usingSMPTE272MConversion() ? "272M" : "");
                }
            }
        }
    }
}

TEST_F(TimecodeRoundTrip, WrittenFeetAndFramesReadBack)
{
    for (const Representation& r : representations()) {
        for (HCFilmType film = 0; film <= HCFilmType_65mm_15perf + 1; ++film) {
            SCOPED_TRACE(nameOf(r) + " film " + std::to_string(film));
            auto value = makeValue<HCExtendedTimecode>(r);
            value->setFilmType(film);
            for (std::int64_t feet : { 0, 1, 2, 3, 5, 64, 1000 }) {
                // The frames of that foot (3-perf: 21 or 22; 70mm: 12 or 13).
                value->setFFFrames(0);
                value->setFFFeet(feet + 1);
                const auto next = static_cast<std::int64_t>(value->privateWholeVideoFrames());
                value->setFFFeet(feet);
                const std::int64_t length = next - static_cast<std::int64_t>(value->privateWholeVideoFrames());
                for (std::int64_t frames = 0; frames < length; ++frames) {
                    for (std::int64_t quarters = 0; quarters < 4; ++quarters) {
                        value->setFFFrames(frames);
                        value->setFFQuarterFrames(quarters);
                        std::int64_t readFeet = -1, readFrames = -1, readQuarters = -1;
                        value->getFFFeet(&readFeet, &readFrames, &readQuarters);
                        ASSERT_EQ((std::vector<std::int64_t> { readFeet, readFrames, readQuarters }),
                            (std::vector<std::int64_t> { feet, frames, quarters }));
                    }
                }
            }
        }
    }
}

// Bars, beats, divisions and ticks at tempos where a tick is at least one unit of the held time.
TEST_F(TimecodeRoundTrip, WrittenMusicalPositionsReadBack)
{
    struct Metre {
        double tempo;
        std::int64_t numerator, denominator, beatsPerBar;
    };
    static constexpr Metre metres[]
        = { { 120.0, 4, 4, 4 }, { 97.3, 3, 4, 3 }, { 133.0, 6, 8, 3 }, { 60.0, 2, 2, 4 }, { 145.5, 5, 4, 5 } };
    for (const Representation& r : representations()) {
        for (const Metre& metre : metres) {
            SCOPED_TRACE(nameOf(r) + " at " + std::to_string(metre.tempo));
            auto value = makeValue<HCExtendedTimecode>(r);
            value->setTempo(metre.tempo);
            value->setTimeSignatureNumerator(metre.numerator);
            value->setTimeSignatureDenominator(metre.denominator);
            for (std::int64_t bars : { 0, 1, 7, 1861 }) {
                for (std::int64_t beats = 1; beats <= metre.beatsPerBar; ++beats) {
                    for (std::int64_t divisions : { 1, 2, 4 }) {
                        for (std::int64_t ticks : { 0, 1, 67, 119, 120, 239 })
                            ASSERT_TRUE(positionReadsBack(*value, bars, beats, divisions, ticks));
                    }
                }
            }
        }
    }
}

// Random fields written one after the other read back as written, whatever was there before.
TEST_F(TimecodeRoundTrip, RandomFieldsReadBack)
{
    std::mt19937_64 random(17);
    const auto all = representations();
    const auto below
        = [&random](std::int64_t n) { return static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(n)); };
    for (int round = 0; round < 6000; ++round) {
        const Representation& r = all[random() % all.size()];
        SCOPED_TRACE(testing::Message() << nameOf(r) << " round " << round);
        auto value = makeValue<HCExtendedTimecode>(r, random() % 2 ? 48000 : 44100);
        value->setVideoFrames(random() % 3000000);
        if (random() % 3 == 0)
            value->setSMPTESubframes(below(80));
        const auto n = static_cast<std::int64_t>(value->nominalFrameRate() - 0.5) + 1;
        Fields target { below(40), below(60), below(60), below(n), holdsSubframes(*value) ? below(80) : 0 };
        if (!namesAFrame(*value, target))
            continue;
        switch (random() % 3) {
        case 0:
            value->setSMPTEFields({ target.hours, target.minutes, target.seconds, target.frames });
            value->setSMPTESubframes(target.subframes);
            break;
        case 1:
            value->setSMPTESubframes(target.subframes);
            value->setSMPTEFrames(target.frames);
            value->setSMPTESeconds(target.seconds);
            value->setSMPTEMinutes(target.minutes);
            value->setSMPTEHours(target.hours);
            break;
        default:
            value->setSMPTEHours(target.hours);
            value->setSMPTEMinutes(target.minutes);
            value->setSMPTESeconds(target.seconds);
            value->setSMPTEFrames(target.frames);
            value->setSMPTEQuarterFrames(target.subframes / 20);
            target.subframes = target.subframes / 20 * 20;
        }
        // Fields set in an order that passes through a dropped label land on the first that
        // exists, and a frame set with the fraction the value had may reach past the end of a
        // duration mode's second; set again, fraction first, they stay.
        if (fieldsOf(*value) != target) {
            value->setSMPTESubframes(target.subframes);
            value->setSMPTEFields({ target.hours, target.minutes, target.seconds, target.frames });
        }
        ASSERT_EQ(fieldsOf(*value), target);

        const auto audio = static_cast<std::uint64_t>(random() % 500000000);
        value->setAudioFrames(audio);
        ASSERT_EQ(value->audioFrames(), audio);

        const std::int64_t hmsHours = below(30), hmsMinutes = below(60);
        value->setHMSHours(hmsHours);
        value->setHMSMinutes(hmsMinutes);
        std::int64_t h = -1, m = -1;
        value->getHMSHours(&h, &m, nullptr);
        ASSERT_EQ((std::vector<std::int64_t> { h, m }), (std::vector<std::int64_t> { hmsHours, hmsMinutes }));

        ASSERT_TRUE(positionReadsBack(*value, below(3000), 1 + below(4), 1 + below(4), below(240)));
    }
}

// A read is a pure function of the stored time: whatever it answers, the value is as before (in
// particular a time away from its mode's best scale stays there).
TEST_F(TimecodeRoundTrip, ReadsChangeNothing)
{
    log.allowAny(); // the unknown mode and the scale that cannot be reached report on every read
    const std::vector<plat::Ref<HCExtendedTimecode>> values = {
        HCExtendedTimecode::createWithTime(MediaTime::make(3, 2), MediaTime::make(1001, 30000), 1, 48000),
        HCExtendedTimecode::createWithTimecodeNumberValue(7.25, HCTimecodeUseSeconds, HCSMPTETimecodeMode_23976, 44100),
        HCExtendedTimecode::createWithTimecodeNumberValue(12345, 7, HCSMPTETimecodeMode_2997Duration, 32000),
        HCExtendedTimecode::createWithTime(MediaTime::make(1, 1), MediaTime::make(2, 47), 0, 48000),
        HCExtendedTimecode::createWithTimecodeNumberValue(5, 600, 99, 48000),
    };
    for (const auto& value : values) {
        SCOPED_TRACE(value->description());
        const auto archived = [&value] { return plat::KeyedArchiver::archivedData(plat::Value(value)); };
        const auto before = archived();
        std::int64_t a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
        double x = 0;
        value->getSMPTEHours(&a, &b, &c, &d, &e, &f);
        value->privateGetSMPTEHours(&a, &b, &c, &d, &x);
        (void)value->SMPTEFrames();
        (void)value->videoFrames();
        (void)value->signedVideoFrames();
        (void)value->privateWholeVideoFrames();
        (void)value->privateVideoFramesFractionalPart();
        (void)value->privateTimeForVideoFrames(3);
        (void)value->timeRate();
        (void)value->seconds();
        (void)value->audioFrames();
        value->getHMSHours(&a, &b, &x);
        value->getBars(&a, &b, &c, &d);
        value->getBars(&a, &x);
        value->getFFFeet(&a, &b, &c);
        (void)value->customVideoModeInfo();
        (void)value->hash();
        (void)value->description();
        auto formatter = HCTimecodeFormatter::create();
        formatter->setAllowsNegative(true);
        for (HCTimecodeFormat format = 0; format < 7; ++format) {
            formatter->setTimecodeFormat(format);
            (void)formatter->stringForObjectValue(plat::Value(value));
        }
        EXPECT_EQ(archived(), before);
    }
}
