// Prints what random sequences of timecode operations answer: values made every way, their
// setters, readers and arithmetic, archive round trips, and formatter text, parsing and stepping.
// Run it built against two versions of the framework and compare the outputs line by line (see
// compare.py beside it): every line is a pure function of the seed, so any difference is a
// difference of behaviour.
//
//   hc-timecode-differential FIRST-SEED COUNT [--normalize-each-step] [--table-media]
//
// With --normalize-each-step every step is followed by setTimecodeMode with the value's own
// mode, which stores the time at its best scale as reads once did; differences of what reads
// leave behind then drop out of the comparison. With --table-media only the modes of the table
// are made, held as media times of moderate size.
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/HCTimecodeClasses.h"
#include "Framework/Timecode/HCTimecodeFormatter.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Log.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// --table-media: only the modes of the table, held as media times of moderate size (the values
// whose answers are to stay exactly as they were).
bool s_tableMedia = false;

// Texts of the assertion failures since the last clear. Being a set, it sorts them and merges
// repeats, so neither the order nor the number of equal failures within a step shows in the
// output.
std::set<std::string> s_reports;
// Log lines since the last clear, kept apart from the failures because they are printed in a
// column of their own.
std::set<std::string> s_logs;

// Object addresses in texts differ between runs; descriptions run over several lines.
std::string withoutAddresses(std::string_view text)
{
    // Static, so the two expressions are compiled once rather than for every report.
    static const std::regex address("0x[0-9a-fA-F]+");
    static const std::regex newline("\n");
    // "<A 0x7f3a>\nb" becomes "<A 0x?> / b": the address no longer varies and the text stays on
    // one line, which a line-by-line comparison depends on.
    return std::regex_replace(std::regex_replace(std::string(text), address, "0x?"), newline, " / ");
}

// Collects assertion failures instead of ending the run. Both handlers return normally, so an
// operation that trips an assertion goes on to give its answer, with the failure printed beside
// it.
class Recorder : public plat::AssertionHandler {
public:
    // Only the description is kept. The other arguments are dropped, so an assertion that merely
    // moved to another line of source does not count as a difference.
    void handleFailureInMethod(
        std::string_view, const plat::Object*, std::string_view, int, std::string_view description) override
    {
        s_reports.insert(withoutAddresses(description));
    }
    void handleFailureInFunction(std::string_view, std::string_view, int, std::string_view description) override
    {
        s_reports.insert(withoutAddresses(description));
    }
};

// Source of all random choices. The C++ standard fixes the output of `std::mt19937_64` but not the
// algorithms of the library's distributions, so numbers are derived here by hand and do not depend
// on the library in use. Adding or removing a draw anywhere shifts all later choices of the
// sequence.
class Random {
public:
    explicit Random(std::uint64_t seed)
        : m_engine(seed)
    {
    }
    std::uint64_t next() { return m_engine(); }
    // Gives 0 to n - 1. For n = 0 it answers 0 without taking a number from the engine.
    std::uint64_t below(std::uint64_t n) { return n == 0 ? 0 : next() % n; }
    // True about once in `inN` calls; `chance(1)` is always true but still uses up a draw.
    bool chance(std::uint64_t inN) { return below(inN) == 0; }
    // Both ends are included: `between(-3, 3)` takes `below(7)`, 0 to 6, and adds -3. `low` must
    // not exceed `high`, and their difference must fit in 64 signed bits.
    std::int64_t between(std::int64_t low, std::int64_t high)
    {
        return low + static_cast<std::int64_t>(below(static_cast<std::uint64_t>(high - low) + 1));
    }
    // The list must not be empty. Every position is equally likely, so callers repeat a choice to
    // make it more frequent.
    template <class T> T pick(std::initializer_list<T> choices)
    {
        return *(choices.begin() + static_cast<std::ptrdiff_t>(below(choices.size())));
    }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53; the
    // result is at least 0 and always below 1.
    double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 m_engine;
};

// Seventeen significant digits tell any two different doubles apart, so even a change in the last
// bit shows. The overloads of `number` are chosen by exact type: a plain `int` would be ambiguous
// between them, hence the casts and the `std::to_string` calls elsewhere.
std::string number(double x)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

// Fractions of a frame or a beat are approximations either way: compared to 12 digits.
std::string fraction(double x)
{
    char text[64];
    // 0.1 + 0.2 prints as 0.3 here, where `number` would print 0.30000000000000004.
    std::snprintf(text, sizeof text, "%.12g", x);
    return text;
}

std::string number(std::int64_t x)
{
    return std::to_string(x);
}

std::string number(std::uint64_t x)
{
    return std::to_string(x);
}

// The cases keep the stored type's own formatting, so an integer is not passed through a double
// and loses no digits.
std::string valueText(const plat::Value& value)
{
    switch (value.type()) {
    case plat::Value::Type::Null:
        return "null";
    case plat::Value::Type::Integer:
        return number(value.integerValue());
    case plat::Value::Type::Unsigned:
        return number(value.unsignedValue());
    case plat::Value::Type::Real:
        return number(value.doubleValue());
    default:
        return "(other)";
    }
}

// Prints the parts as stored, without reducing the fraction: 1/2 and 300/600 are the same time but
// give different texts, so a change of scale alone is noticed.
std::string timeText(plat::MediaTime t)
{
    return number(t.value) + "/" + std::to_string(t.timescale) + "/" + std::to_string(t.flags) + "/" + number(t.epoch);
}

// The text printed after every step, and the main evidence that two runs agree. It reads only the
// representation in use, seconds or media time, as `useSeconds` tells. The casts below are
// independent of each other, so a value that passes both gets both extra parts.
std::string stateOf(const HCVideoTimecode& v)
{
    std::string s = "mode=" + number(v.timecodeMode());
    s += v.useSeconds() ? " s=" + number(v.seconds()) : " t=" + timeText(v.timeValue());
    s += " rec=" + number(v.customVideoModeInfo().frameRate()) + ","
        + std::to_string(v.customVideoModeInfo().preferredTimeScale());
    if (auto* audio = dynamic_cast<const HCTimecode*>(&v))
        s += " audio=" + number(audio->audioFrameRate()) + "," + number(audio->audioFrameSequencePhaseFrame());
    if (auto* extended = dynamic_cast<const HCExtendedTimecode*>(&v))
        s += " ext=" + number(extended->tempo()) + "," + number(extended->timeSignatureNumerator()) + ","
            + number(extended->timeSignatureDenominator()) + "," + number(extended->filmType());
    return s;
}

// Folds the bytes into one number by xor and multiplication, in the manner of FNV-1a, wrapping at
// 64 bits. Order matters, so archives of equal length with swapped bytes will normally differ. It
// is for comparing output only.
std::uint64_t hashOf(const plat::Data& data)
{
    std::uint64_t h = 1469598103934665603ull;
    for (auto byte : data)
        h = (h ^ static_cast<std::uint8_t>(byte)) * 1099511628211ull;
    return h;
}

// ---- Making values ----

HCSMPTETimecodeMode randomMode(Random& r)
{
    // Takes one draw where the general path takes up to three, so the same seed gives an unrelated
    // sequence once `--table-media` is on. Both runs of a comparison need the same options.
    if (s_tableMedia)
        return static_cast<HCSMPTETimecodeMode>(r.below(16));
    // One time in twelve the mode lies outside 0 to 15, to see how values cope with it. A third of
    // the remaining draws go to five chosen modes, and the others are spread evenly over all
    // sixteen.
    if (r.chance(12))
        return r.pick<HCSMPTETimecodeMode>({ 16, 17, 99, -1 });
    if (r.chance(3))
        return r.pick<HCSMPTETimecodeMode>({ 6, 11, 5, 2, 3 });
    return static_cast<HCSMPTETimecodeMode>(r.below(16));
}

// Mixes common media scales with awkward ones: 1, the primes-based 7 and 1001, and the largest
// 32-bit number, where multiplications are most likely to overflow.
std::int32_t randomScale(Random& r)
{
    return r.pick<std::int32_t>({ 1, 24, 25, 30, 600, 1000, 1920, 2000, 2400, 48000, 90000, 1920000, 2400000, 4800000,
        27000000, 44100, 352800000, 7, 1001, std::numeric_limits<std::int32_t>::max() });
}

// Ticks for a time at `scale`, mostly sized in seconds so that the times are plausible at any
// scale. The products are formed in 64 bits: the largest scale times 90000 is about 1.9e14 and
// fits easily.
std::int64_t randomTicks(Random& r, std::int32_t scale)
{
    switch (r.below(6)) {
    case 0:
        return r.between(-100, 100);
    case 1:
        // Up to 90000 seconds, which is 25 hours, so some times pass the end of the day.
        return static_cast<std::int64_t>(r.below(static_cast<std::uint64_t>(scale) * 90000 + 1));
    case 2:
        return -static_cast<std::int64_t>(r.below(static_cast<std::uint64_t>(scale) * 7200 + 1));
    case 3:
        // Draws a number of bits first and then a number of that size, so small and huge
        // magnitudes are equally likely. The result stays below 2^62, or below 2^44 with
        // `--table-media`.
        return static_cast<std::int64_t>(r.below(std::uint64_t(1) << r.below(s_tableMedia ? 45 : 63)));
    default:
        return static_cast<std::int64_t>(r.below(static_cast<std::uint64_t>(scale) * 4000 + 1));
    }
}

double randomSeconds(Random& r)
{
    // With `--table-media` the draw is shifted to 1–9, which skips case 0 and its NaN, infinity
    // and extreme values.
    switch (r.below(s_tableMedia ? 9 : 10) + (s_tableMedia ? 1 : 0)) {
    case 0:
        return r.pick<double>({ 0.0, -0.0, 1e-7, -1.5, 1e13, std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(), 3723.16, 0.1, 1.0 / 3.0 });
    case 1:
        return -r.unit() * 7200.0;
    case 2:
        // Whole frames of common rates, the values typed and set most.
        return static_cast<double>(r.below(200000)) / r.pick<double>({ 24.0, 25.0, 30.0, 30.0 / 1.001, 24.0 / 1.001 });
    default:
        return r.unit() * 90000.0;
    }
}

double randomRate(Random& r)
{
    // The last entry is 23.976 written as a quotient, close to 24 / 1.001 but not equal to it.
    return r.pick<double>({ 23.5, 24.0, 12.5, 29.97, 47.952, 1000.0, 1.0, 0.5, 30.0, 7.25, 2997.0 / 125.0 });
}

std::uint64_t randomTimeRate(Random& r)
{
    // Leaves out `HCTimecodeUseSeconds`, so that values made in this mode are not held as seconds.
    if (s_tableMedia)
        return r.pick<std::uint64_t>({ HCTimecodeBestTimeRate, 600, 2400, 1920000, 48000, 44100 });
    return r.pick<std::uint64_t>({ HCTimecodeBestTimeRate, HCTimecodeBestTimeRate, HCTimecodeUseSeconds,
        HCTimecodeUseSeconds, 600, 2400, 1920000, 27000000, 1, 48000, 44100 });
}

std::uint64_t randomAudioRate(Random& r)
{
    // 48000 is listed twice to be the most frequent; 0 and 1 are there as edge cases.
    return r.pick<std::uint64_t>({ 48000, 48000, 44100, 32000, 96000, 0, 1, 22050 });
}

// Makes a video, audio or extended value through one of the factories and describes it in `how`,
// replacing what was there. Arguments common to all kinds are drawn before the factory is chosen,
// so `how` also lists some that the chosen factory does not take.
plat::Ref<HCVideoTimecode> makeValue(Random& r, std::string& how)
{
    const int kind = static_cast<int>(r.below(3)); // video, audio, extended
    const HCSMPTETimecodeMode mode = randomMode(r);
    const std::int32_t scale = randomScale(r);
    const plat::MediaTime time = plat::MediaTime::make(randomTicks(r, scale), scale);
    // The first six choose modes of the table.
    const plat::MediaTime durations[]
        = { plat::MediaTime::make(1001, 30000), plat::MediaTime::make(100, 2997), plat::MediaTime::make(1001, 24000),
              plat::MediaTime::make(25, 600), plat::MediaTime::make(1001, 60000), plat::MediaTime::make(100, 5000),
              plat::MediaTime::make(1, 23), plat::MediaTime::make(2, 47), plat::MediaTime::make(10, 235) };
    // The last three durations are 1/23, 2/47 and 10/235 seconds. The final two are the same 23.5
    // frames per second written differently, which tests whether equal fractions are treated
    // alike.
    const plat::MediaTime duration = durations[r.below(s_tableMedia ? 6 : std::size(durations))];
    const std::int64_t drop = r.pick<std::int64_t>({ 0, 1, 2 });
    const std::uint64_t timeRate = randomTimeRate(r);
    // A number in seconds is a double; otherwise it is an unsigned count of ticks. Negative ticks
    // become 0 first, because casting -5 to unsigned would give a number near 2^64.
    const plat::Value numberValue = timeRate == HCTimecodeUseSeconds
        ? plat::Value(randomSeconds(r))
        : plat::Value(static_cast<std::uint64_t>(std::max<std::int64_t>(randomTicks(r, scale), 0)));
    // (The extended timecode made without a time starts at another scale: not a value of before.)
    const int how_ = static_cast<int>(s_tableMedia ? 1 + r.below(3) : r.below(4));
    how = "kind=" + std::to_string(kind) + " how=" + std::to_string(how_) + " mode=" + number(mode)
        + " time=" + timeText(time) + " duration=" + timeText(duration) + " drop=" + number(drop)
        + " rate=" + number(timeRate) + " number=" + valueText(numberValue);
    plat::Ref<HCVideoTimecode> value;
    if (kind == 0) {
        switch (how_) {
        case 0:
            value = HCVideoTimecode::create();
            break;
        case 1:
            value = HCVideoTimecode::createWithTime(time, mode);
            break;
        case 2:
            value = HCVideoTimecode::createWithTime(time, duration, drop);
            break;
        default:
            value = HCVideoTimecode::createWithTimecodeNumberValue(numberValue, timeRate, mode);
        }
    } else if (kind == 1) {
        // Drawn only for audio and extended values, so the video branch leaves the random sequence
        // one draw shorter.
        const std::uint64_t audio = randomAudioRate(r);
        how += " audio=" + number(audio);
        switch (how_) {
        case 0:
            value = HCTimecode::create();
            break;
        case 1:
            value = HCTimecode::createWithTime(time, duration, drop, audio);
            break;
        case 2:
            value = HCTimecode::createWithTime(time, duration, drop);
            break;
        default:
            // The best time rate is not combined with an audio rate of 0; 600 is passed instead.
            // `how` was filled earlier and still shows the rate as drawn.
            value = HCTimecode::createWithTimecodeNumberValue(
                numberValue, timeRate == HCTimecodeBestTimeRate && audio == 0 ? 600 : timeRate, mode, audio);
        }
    } else {
        const std::uint64_t audio = randomAudioRate(r);
        const double tempo = r.pick<double>({ 120.0, 120.0, 97.3, 60.0, 144.0, 90.5 });
        const std::int64_t numerator = r.pick<std::int64_t>({ 4, 4, 3, 6, 7, 5 });
        const std::int64_t denominator = r.pick<std::int64_t>({ 4, 4, 8, 2, 16 });
        const HCFilmType film = r.pick<HCFilmType>({ 0, 1, 2, 2, 3, 4, 4, 5, 6, 7, 8, 9, 12 });
        how += " audio=" + number(audio) + " tempo=" + number(tempo) + " sig=" + number(numerator) + "/"
            + number(denominator) + " film=" + number(film);
        switch (how_) {
        case 0:
            // Each of the three short factories gets a third of these cases: 1/3 for the tempo,
            // then half of the remaining 2/3 for the film type, and the rest for the plain one.
            value = r.chance(3)
                ? HCExtendedTimecode::createWithTempo(tempo, numerator, denominator)
                : (r.chance(2) ? HCExtendedTimecode::createWithFilmType(film) : HCExtendedTimecode::create());
            break;
        case 1:
            value
                = HCExtendedTimecode::createWithTime(time, duration, drop, audio, film, tempo, numerator, denominator);
            break;
        case 2:
            value = HCExtendedTimecode::createWithTime(time, duration, drop, audio, film);
            break;
        default:
            value = HCExtendedTimecode::createWithTimecodeNumberValue(numberValue,
                timeRate == HCTimecodeBestTimeRate && audio == 0 ? 600 : timeRate, mode, audio, tempo, numerator,
                denominator, film);
        }
    }
    return value;
}

// ---- Operations ----

struct Context {
    // A reference to the generator of `runSequence`, so operations continue the same random
    // sequence that made the value.
    Random& random;
    // The value under test. Operations change it in place or put another object here, so one
    // obtained from an archive, a parse or a step is what later operations work on.
    plat::Ref<HCVideoTimecode> value;
    // One formatter serves the whole sequence and keeps its settings between steps. Operations
    // that format or parse therefore set the timecode format themselves first.
    plat::Ref<HCTimecodeFormatter> formatter;
    std::string out; // what the operation answered
};

// An argument for a field whose ordinary values are 0 to `usual` - 1. Ten times in twelve it is in
// that range; for 60 the overflowing case gives 60 to 243, and the remaining one picks from fixed
// values up to 2^30, or 5000 with `--table-media`. It is never negative.
std::int64_t fieldArgument(Random& r, std::int64_t usual)
{
    switch (r.below(12)) {
    case 0:
        return r.between(usual, usual * 4 + 3); // beyond the range: carries and rollovers
    case 1:
        return r.pick<std::int64_t>({ 0, 0, 1, 59, 60, 99, 1000, s_tableMedia ? 5000 : std::int64_t(1) << 30 });
    default:
        return r.between(0, usual - 1);
    }
}

using Operation = std::function<std::string(Context&)>;
// The name is printed at the start of the step's line, which makes it the handle for finding a
// difference in the output.
struct Named {
    const char* name;
    Operation run;
};

// Null when the value is not an audio timecode; the operations then answer "-" and leave the value
// alone, so a step is still printed. `extendedOf` works the same way.
HCTimecode* audioOf(Context& c)
{
    return dynamic_cast<HCTimecode*>(c.value.get());
}

HCExtendedTimecode* extendedOf(Context& c)
{
    return dynamic_cast<HCExtendedTimecode*>(c.value.get());
}

std::string fieldsText(const HCVideoTimecode& v)
{
    std::int64_t f[6] = {};
    // The array starts at zero, so a field that the getter leaves untouched prints as 0 rather
    // than as stray memory.
    v.getSMPTEHours(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    std::string s;
    for (auto x : f)
        s += number(x) + " ";
    return s;
}

// Archives the value, decodes it and goes on with the decoded one, so anything lost in the archive
// shows up in later steps too. The byte count and hash reveal a changed format even if the value
// survives. When archiving or decoding fails, the old value stays.
std::string archiveRoundTrip(Context& c, bool keyed)
{
    plat::Error error;
    auto data = keyed ? plat::KeyedArchiver::archivedData(plat::Value(c.value), &error)
                      : plat::Archiver::archivedData(plat::Value(c.value), &error);
    if (!data)
        return "no archive";
    const plat::Value back
        = keyed ? plat::KeyedUnarchiver::unarchivedObject(*data) : plat::Unarchiver::unarchivedObject(*data);
    std::string s = "bytes=" + number(static_cast<std::uint64_t>(data->size())) + " hash=" + number(hashOf(*data));
    if (auto decoded = plat::objectCast<HCVideoTimecode>(back.object())) {
        // Compared before the replacement below; afterwards both sides would be the same object.
        s += " equal=" + std::to_string(decoded->isEqual(*c.value));
        c.value = decoded;
    } else {
        s += " not decoded";
    }
    return s;
}

// Well-formed timecodes, feet and bars, partial and signed entries, out-of-range fields, an empty
// text and plain rubbish, so that refusals and error texts are compared as well as successes.
std::string randomText(Random& r)
{
    static const char* const pieces[]
        = { "01:02:03:04", "00:00:59;29", "00:01:00;00", "10:00:00:00", "5", "+10", "-1:00", "12:34", "1:02:03:04.05",
              "02:03:04.05", "04/2", "99:99:99:99", "", "25:00:00:00", "3723.16", "1861 3 2 67", "5817+07", "0", "+0",
              "-00:00:00:01", "123456789", "1:2:3", "7446320", "12.5", "12 3 4 5", "1 2.5", "abc" };
    return pieces[r.below(std::size(pieces))];
}

// The table of everything a step can do. `runSequence` picks by position, so adding, removing or
// moving an entry changes what every seed does; two builds are comparable only with the same
// table. Each operation returns the text of its answer, while its effect on the value is printed
// separately through `stateOf`.
const std::vector<Named>& operations()
{
    static const std::vector<Named> all = {
        // Reads.
        { "videoFrames",
            [](Context& c) { return number(c.value->videoFrames()) + " " + number(c.value->signedVideoFrames()); } },
        { "fields", [](Context& c) { return fieldsText(*c.value); } },
        { "fraction",
            [](Context& c) {
                // Starts at -1, which would be printed if the getter did not write a fraction. The
                // null pointers stand for the fields not wanted here.
                double past = -1;
                c.value->privateGetSMPTEHours(nullptr, nullptr, nullptr, nullptr, &past);
                return fraction(past) + " " + fraction(c.value->privateVideoFramesFractionalPart()) + " "
                    + number(c.value->privateWholeVideoFrames());
            } },
        { "representation",
            [](Context& c) {
                return number(c.value->seconds()) + " rate=" + number(c.value->timeRate()) + " number="
                    + valueText(c.value->timecodeNumberValue()) + " negative=" + std::to_string(c.value->isNegative())
                    + " hash=" + number(static_cast<std::uint64_t>(c.value->hash()));
            } },
        { "modeFacts",
            [](Context& c) {
                return number(c.value->videoFrameRate()) + " " + number(c.value->nominalFrameRate()) + " "
                    + std::to_string(c.value->isDropFrame()) + std::to_string(c.value->isDuration()) + " "
                    + number(static_cast<std::uint64_t>(c.value->privateFramesPerMinute())) + " "
                    + number(static_cast<std::uint64_t>(c.value->privateFramesPerHour())) + " "
                    + number(c.value->_bestTimeScale());
            } },
        { "audio",
            [](Context& c) {
                auto* a = audioOf(c);
                if (!a)
                    return std::string("-");
                std::int64_t h = 0, m = 0;
                double s = 0;
                a->getHMSHours(&h, &m, &s);
                return number(a->audioFrames()) + " hms=" + number(h) + ":" + number(m) + ":" + fraction(s)
                    + " 272M=" + std::to_string(a->usingSMPTE272MConversion());
            } },
        { "bars",
            [](Context& c) {
                auto* e = extendedOf(c);
                if (!e)
                    return std::string("-");
                // The two overloads of `getBars` are told apart by their pointers: one splits the
                // position into bars, beats, divisions and ticks, the other gives bars and
                // fractional beats. Printing both shows whether they agree.
                std::int64_t b = 0, be = 0, d = 0, t = 0, wb = 0;
                double beats = 0;
                e->getBars(&b, &be, &d, &t);
                e->getBars(&wb, &beats);
                return number(b) + " " + number(be) + " " + number(d) + " " + number(t) + " | " + number(wb) + " "
                    + fraction(beats);
            } },
        { "feet",
            [](Context& c) {
                auto* e = extendedOf(c);
                if (!e)
                    return std::string("-");
                std::int64_t feet = 0, frames = 0, q = 0;
                e->getFFFeet(&feet, &frames, &q);
                return number(feet) + "+" + number(frames) + "/" + number(q);
            } },
        { "compareClone",
            [](Context& c) {
                // Tests the copy against its source in equality and order, then prints the copy's
                // whole state, since equal values may still be stored differently.
                auto copy = std::static_pointer_cast<HCVideoTimecode>(c.value->clone());
                return std::to_string(copy->isEqual(*c.value)) + " " + number(c.value->compare(copy)) + " "
                    + stateOf(*copy);
            } },
        { "text",
            [](Context& c) {
                std::string texts;
                const bool negative = c.value->isNegative();
                for (HCTimecodeFormat format = 0; format < 7; ++format) {
                    // The sign does not change within the loop, so a negative value that the
                    // formatter does not allow leaves before the first format and gives an empty
                    // answer.
                    if (negative && !c.formatter->allowsNegative())
                        break;
                    c.formatter->setTimecodeFormat(format);
                    // The SMPTE deputy sets the hours of a value shown without hours: on a copy.
                    auto copy = c.value->clone();
                    texts += c.formatter->stringForObjectValue(plat::Value(copy)) + " | ";
                }
                return texts;
            } },
        // Writes.
        { "setVideoFrames",
            [](Context& c) {
                // The cast is harmless because `fieldArgument` gives no negative numbers. Argument
                // and reading are printed together, so a difference can be traced to the write
                // without the previous line.
                const auto k = static_cast<std::uint64_t>(fieldArgument(c.random, 200000));
                c.value->setVideoFrames(k);
                return number(k) + " -> " + number(c.value->videoFrames());
            } },
        { "setSignedVideoFrames",
            [](Context& c) {
                const std::int64_t k = fieldArgument(c.random, 200000) * (c.random.chance(3) ? -1 : 1);
                c.value->setSignedVideoFrames(k);
                return number(k) + " -> " + number(c.value->signedVideoFrames());
            } },
        { "setField",
            [](Context& c) {
                const int which = static_cast<int>(c.random.below(6));
                // Ordinary counts for hours, minutes, seconds, frames, subframes and quarter
                // frames, in the order of the switch. Hours use 30, so even ordinary draws can go
                // past 24.
                const std::int64_t usual[] = { 30, 60, 60, 30, 80, 4 };
                const std::int64_t a = fieldArgument(c.random, usual[which]);
                switch (which) {
                case 0:
                    c.value->setSMPTEHours(a);
                    break;
                case 1:
                    c.value->setSMPTEMinutes(a);
                    break;
                case 2:
                    c.value->setSMPTESeconds(a);
                    break;
                case 3:
                    c.value->setSMPTEFrames(a);
                    break;
                case 4:
                    c.value->setSMPTESubframes(a);
                    break;
                default:
                    c.value->setSMPTEQuarterFrames(a);
                }
                return std::to_string(which) + "=" + number(a) + " -> " + fieldsText(*c.value);
            } },
        { "setFields",
            [](Context& c) {
                // Each field is filled about half of the time, so every combination can occur,
                // including none at all; fields not drawn keep the default of the structure.
                HCSMPTEFieldValues fields;
                if (c.random.chance(2))
                    fields.hours = fieldArgument(c.random, 30);
                if (c.random.chance(2))
                    fields.minutes = fieldArgument(c.random, 60);
                if (c.random.chance(2))
                    fields.seconds = fieldArgument(c.random, 60);
                if (c.random.chance(2))
                    fields.frames = fieldArgument(c.random, 30);
                c.value->setSMPTEFields(fields);
                return fieldsText(*c.value);
            } },
        { "privateSetFields",
            [](Context& c) {
                const std::int64_t h = fieldArgument(c.random, 30), m = fieldArgument(c.random, 60),
                                   s = fieldArgument(c.random, 60), f = fieldArgument(c.random, 30);
                // Parts of a frame, chosen near rounding limits: 0.9995 is almost the next frame,
                // 1/80 is one step of the 80 subframes used in `setField`, and 0.985 falls between
                // two of them at 78.8.
                const double part = c.random.pick<double>({ 0.0, 0.5, 0.25, 0.9995, 1.0 / 80.0, 0.985 });
                c.value->privateSetSMPTEHours(h, m, s, f, part);
                return number(h) + ":" + number(m) + ":" + number(s) + ":" + number(f) + "+" + number(part);
            } },
        { "setSeconds",
            [](Context& c) {
                const double s = randomSeconds(c.random);
                c.value->setSeconds(s);
                return number(s);
            } },
        { "setNumber",
            [](Context& c) {
                // Seconds as a double or ticks as an unsigned number, whatever the value's present
                // time rate is, so the type given need not match how the value is held.
                const plat::Value n = c.random.chance(2)
                    ? plat::Value(randomSeconds(c.random))
                    : plat::Value(
                        static_cast<std::uint64_t>(std::max<std::int64_t>(randomTicks(c.random, 2400000), 0)));
                c.value->setTimecodeNumberValue(n);
                return valueText(n);
            } },
        { "setTimeValue",
            [](Context& c) {
                const std::int32_t scale = randomScale(c.random);
                const plat::MediaTime t = plat::MediaTime::make(randomTicks(c.random, scale), scale);
                c.value->setTimeValue(t);
                return timeText(t);
            } },
        { "setTimeRate",
            [](Context& c) {
                const std::uint64_t rate = randomTimeRate(c.random);
                c.value->setTimeRate(rate);
                return number(rate);
            } },
        { "setMode",
            [](Context& c) {
                const HCSMPTETimecodeMode mode = randomMode(c.random);
                c.value->setTimecodeMode(mode);
                return number(mode);
            } },
        { "setCustomRate",
            [](Context& c) {
                const double rate = randomRate(c.random);
                c.value->setCustomVideoFrameRate(rate);
                return number(rate);
            } },
        { "sign",
            [](Context& c) {
                // One time in four clears the value; the others set or remove the sign at random,
                // which may well be the sign it has.
                if (c.random.chance(4)) {
                    c.value->clearTimecode();
                    return std::string("clear");
                }
                const bool negative = c.random.chance(2);
                c.value->setIsNegative(negative);
                return std::to_string(negative);
            } },
        { "addSeconds",
            [](Context& c) {
                const double s = c.random.unit() * 100.0;
                if (c.random.chance(2))
                    c.value->addSeconds(s);
                else
                    c.value->subtractSeconds(s);
                return number(s);
            } },
        { "addVideoFrames",
            [](Context& c) {
                const auto k = static_cast<std::uint64_t>(fieldArgument(c.random, 3000));
                if (c.random.chance(2))
                    c.value->addVideoFrames(k);
                else
                    c.value->subtractVideoFrames(k);
                return number(k);
            } },
        { "addSMPTE",
            [](Context& c) {
                std::int64_t a[6] = {};
                // One field gets an amount up to 100, beyond its range for most fields, so carries
                // happen. A third of the time a second draw puts 0 to 3 in a field, possibly the
                // same one, replacing the first amount.
                a[c.random.below(6)] = c.random.between(0, 100);
                if (c.random.chance(3))
                    a[c.random.below(6)] = c.random.between(0, 3);
                // The answer lists the amounts but not whether they were added or subtracted; the
                // fields printed after the arrow reflect that.
                if (c.random.chance(2))
                    c.value->addSMPTEHours(a[0], a[1], a[2], a[3], a[4], a[5]);
                else
                    c.value->subtractSMPTEHours(a[0], a[1], a[2], a[3], a[4], a[5]);
                return number(a[0]) + "," + number(a[1]) + "," + number(a[2]) + "," + number(a[3]) + "," + number(a[4])
                    + "," + number(a[5]) + " -> " + fieldsText(*c.value);
            } },
        { "addNumber",
            [](Context& c) {
                const plat::Value n = plat::Value(static_cast<std::uint64_t>(c.random.below(10000000)));
                c.value->addTimecodeNumberValue(n, c.random.chance(2));
                return valueText(n);
            } },
        { "preserving",
            [](Context& c) {
                const HCSMPTETimecodeMode mode = randomMode(c.random);
                // The call's result takes the place of the value, unlike `setMode`, which changes
                // the object itself.
                c.value = c.value->timecodePreservingSMPTEWithMode(mode);
                return number(mode);
            } },
        { "takeConverted",
            [](Context& c) {
                std::string how;
                // The other value is made from scratch and may be of another kind, so conversions
                // between video, audio and extended timecodes are covered. Its description serves
                // as the answer.
                auto other = makeValue(c.random, how);
                c.value->takeConvertedValueFromTimecode(*other);
                return how;
            } },
        { "keyedArchive", [](Context& c) { return archiveRoundTrip(c, true); } },
        { "sequentialArchive", [](Context& c) { return archiveRoundTrip(c, false); } },
        { "audioWrite",
            [](Context& c) {
                auto* a = audioOf(c);
                if (!a)
                    return std::string("-");
                // Drawn before the switch even for cases that do not use it. Additions reduce it
                // to below 100000 and the phase to below 7, so 123456 adds 23456 frames or sets
                // phase 4.
                const auto n = static_cast<std::uint64_t>(fieldArgument(c.random, 50000000));
                switch (c.random.below(7)) {
                case 0:
                    a->setAudioFrames(n);
                    return "set " + number(n) + " -> " + number(a->audioFrames());
                case 1:
                    a->addAudioFrames(n % 100000);
                    return "add " + number(n % 100000);
                case 2:
                    a->subtractAudioFrames(n % 100000);
                    return "sub " + number(n % 100000);
                case 3: {
                    const auto rate = randomAudioRate(c.random);
                    a->setAudioFrameRate(rate);
                    return "rate " + number(rate);
                }
                case 4:
                    a->setAudioFrameSequencePhaseFrame(n % 7);
                    return "phase " + number(n % 7);
                case 5: {
                    // All three are drawn and printed though a single setter uses only one.
                    // Minutes up to 80 and seconds up to 70 go past 60 to force carries; additions
                    // take the hours modulo 3, so at most two.
                    const std::int64_t h = c.random.between(0, 30), m = c.random.between(0, 80);
                    const double s = c.random.unit() * 70.0;
                    switch (c.random.below(5)) {
                    case 0:
                        a->setHMSHours(h);
                        break;
                    case 1:
                        a->setHMSMinutes(m);
                        break;
                    case 2:
                        a->setHMSSeconds(s);
                        break;
                    case 3:
                        a->addHMSHours(h % 3, m, s);
                        break;
                    default:
                        a->subtractHMSHours(h % 3, m, s);
                    }
                    return "hms " + number(h) + " " + number(m) + " " + number(s);
                }
                default:
                    // A hundred times the usual seconds, up to 9,000,000 or 2500 hours, to reach
                    // well past the range of the hours. The outcome appears in the state column
                    // only.
                    a->privateSetSecondsWithClampedHours(randomSeconds(c.random) * 100.0);
                    return std::string("clamped");
                }
            } },
        { "barsWrite",
            [](Context& c) {
                auto* e = extendedOf(c);
                if (!e)
                    return std::string("-");
                switch (c.random.below(9)) {
                case 0: {
                    const std::int64_t b = fieldArgument(c.random, 2000);
                    e->setBars(b);
                    return "bars " + number(b);
                }
                case 1: {
                    // Beats and divisions are drawn from 1 upwards, whereas ticks below start at
                    // 0.
                    const std::int64_t b = 1 + fieldArgument(c.random, 7);
                    e->setIntegerBeats(b);
                    return "beats " + number(b);
                }
                case 2: {
                    const double b = 1.0 + c.random.unit() * 4.0;
                    e->setDoubleBeats(b);
                    return "doubleBeats " + number(b);
                }
                case 3: {
                    const std::int64_t d = 1 + fieldArgument(c.random, 4);
                    e->setDivisions(d);
                    return "divisions " + number(d);
                }
                case 4: {
                    const std::int64_t t = fieldArgument(c.random, 240);
                    e->setTicks(t);
                    return "ticks " + number(t);
                }
                case 5: {
                    const double tempo = c.random.pick<double>({ 60.0, 97.3, 120.0, 133.33, 200.0 });
                    e->setTempo(tempo);
                    return "tempo " + number(tempo);
                }
                case 6: {
                    // Any number from 1 to 9, so denominators that are not powers of two, such as
                    // 3 or 7, occur as well.
                    const std::int64_t n = c.random.between(1, 9);
                    if (c.random.chance(2))
                        e->setTimeSignatureNumerator(n);
                    else
                        e->setTimeSignatureDenominator(n);
                    return "signature " + number(n);
                }
                case 7: {
                    // Only one of bars, beats, divisions and ticks is non-zero, so a difference
                    // points to a single unit.
                    std::int64_t a[4] = {};
                    a[c.random.below(4)] = c.random.between(0, 50);
                    if (c.random.chance(2))
                        e->addBars(a[0], a[1], a[2], a[3]);
                    else
                        e->subtractBars(a[0], a[1], a[2], a[3]);
                    return "add " + number(a[0]) + "," + number(a[1]) + "," + number(a[2]) + "," + number(a[3]);
                }
                default: {
                    // The answer shows the beats but not the number of bars, which is drawn within
                    // the call.
                    const double beats = c.random.unit() * 10.0;
                    if (c.random.chance(2))
                        e->addBars(c.random.between(0, 3), beats);
                    else
                        e->subtractBars(c.random.between(0, 3), beats);
                    return "addBeats " + number(beats);
                }
                }
            } },
        { "feetWrite",
            [](Context& c) {
                auto* e = extendedOf(c);
                if (!e)
                    return std::string("-");
                // Cases 4 and 5 both fall to the default, so adding and subtracting together come
                // up twice as often as any one setter.
                switch (c.random.below(6)) {
                case 0: {
                    const HCFilmType film = c.random.pick<HCFilmType>({ 0, 1, 2, 4, 7, 12 });
                    e->setFilmType(film);
                    return "film " + number(film);
                }
                case 1: {
                    const std::int64_t v = fieldArgument(c.random, 500);
                    e->setFFFeet(v);
                    return "feet " + number(v);
                }
                case 2: {
                    const std::int64_t v = fieldArgument(c.random, 40);
                    e->setFFFrames(v);
                    return "frames " + number(v);
                }
                case 3: {
                    const std::int64_t v = fieldArgument(c.random, 4);
                    e->setFFQuarterFrames(v);
                    return "quarters " + number(v);
                }
                default: {
                    const std::int64_t f = c.random.between(0, 5), fr = c.random.between(0, 30),
                                       q = c.random.between(0, 5);
                    if (c.random.chance(2))
                        e->addFeet(f, fr, q);
                    else
                        e->subtractFeet(f, fr, q);
                    return "add " + number(f) + "+" + number(fr) + "/" + number(q);
                }
                }
            } },
        // The formatter.
        { "parse",
            [](Context& c) {
                auto& f = *c.formatter;
                // Half of the time the format is 0, otherwise any of the seven, so format 0 comes
                // up in 1/2 + 1/14 = 4/7 of the cases.
                f.setTimecodeFormat(static_cast<HCTimecodeFormat>(c.random.below(c.random.chance(2) ? 1 : 7)));
                std::string text;
                // Half of the time the formatter gets its own text for the value back, unless the
                // value is negative and the formatter does not allow that; otherwise the text
                // comes from the fixed list.
                if (c.random.chance(2) && !(c.value->isNegative() && !f.allowsNegative())) {
                    text = f.stringForObjectValue(plat::Value(c.value->clone()));
                    // A third of these texts get another last digit, such as "01:02:03:09" for
                    // "01:02:03:04", so that the parse can lead to a new value. An empty text has
                    // no last character to replace.
                    if (!text.empty() && c.random.chance(3))
                        text.back() = static_cast<char>('0' + c.random.below(10));
                } else {
                    text = randomText(c.random);
                }
                // With and without a current timecode, since a partial text may be read
                // differently when there is a value to complete it from.
                f.setCurrentTimecode(c.random.chance(2) ? plat::Value(c.value) : plat::Value());
                plat::Value out;
                std::string error;
                const bool ok = f.getObjectValue(&out, text, &error);
                // The formatter outlives this step, so the current timecode is taken away again
                // and later operations do not depend on it.
                f.setCurrentTimecode(plat::Value());
                std::string s = "format=" + number(f.timecodeFormat()) + " '" + text + "' ok=" + std::to_string(ok)
                    + " error='" + error + "'";
                // Only a timecode in `out` replaces the value; after a parse that yields none, the
                // sequence goes on with the old one.
                if (auto parsed = plat::objectCast<HCVideoTimecode>(out.object())) {
                    s += " -> " + stateOf(*parsed);
                    c.value = parsed;
                }
                return s;
            } },
        { "step",
            [](Context& c) {
                auto& f = *c.formatter;
                f.setTimecodeFormat(static_cast<HCTimecodeFormat>(c.random.below(c.random.chance(2) ? 1 : 7)));
                if (c.value->isNegative() && !f.allowsNegative())
                    return std::string("-");
                const std::int64_t tag = c.random.between(0, 5);
                // Mostly -3 to 3, zero included; one time in four it is multiplied by 25, giving
                // up to 75 steps either way, enough to carry from one segment into the next.
                const std::int64_t increment = c.random.between(-3, 3) * (c.random.chance(4) ? 25 : 1);
                plat::Value out;
                f.getObjectValueIncrementingSegmentWithTag(&out, tag, increment, plat::Value(c.value));
                std::string s
                    = "format=" + number(f.timecodeFormat()) + " tag=" + number(tag) + " by=" + number(increment);
                if (auto stepped = plat::objectCast<HCVideoTimecode>(out.object())) {
                    s += " -> " + stateOf(*stepped);
                    c.value = stepped;
                } else {
                    // Without a timecode the raw answer is printed, usually telling null from a
                    // plain number, and the value stays as it was.
                    s += " -> " + valueText(out);
                }
                return s;
            } },
        { "segment",
            [](Context& c) {
                auto& f = *c.formatter;
                f.setTimecodeFormat(static_cast<HCTimecodeFormat>(c.random.below(c.random.chance(2) ? 1 : 7)));
                const std::int64_t tag = c.random.between(0, 5);
                // One or two digits, as typed into a single segment; 99 is out of range for
                // minutes, seconds and common frame counts.
                const std::string text = std::to_string(c.random.between(0, 99));
                plat::Value out;
                std::string error;
                const bool ok = f.getObjectValueForString(&out, text, tag, plat::Value(c.value), &error);
                std::string s = "format=" + number(f.timecodeFormat()) + " tag=" + number(tag) + " '" + text
                    + "' ok=" + std::to_string(ok) + " error='" + error + "'";
                if (auto edited = plat::objectCast<HCVideoTimecode>(out.object())) {
                    s += " -> " + stateOf(*edited);
                    c.value = edited;
                }
                return s;
            } },
    };
    return all;
}

// Joins the lines in sorted order, each in braces after a space; no lines give an empty text,
// which keeps the column but leaves it blank. The set itself is not emptied here: `runSequence`
// does that before each step.
std::string drained(const std::set<std::string>& lines)
{
    std::string s;
    for (const auto& line : lines)
        s += " {" + line + "}";
    return s;
}

// Runs one seed from start to end: a first line for the new value, then one line for each step.
// Generator, value, formatter and collected texts all start afresh, so a seed that differs can be
// repeated alone with COUNT 1.
void runSequence(std::uint64_t seed, bool normalizeEachStep)
{
    Random random(seed);
    // Emptied before the value is made, so failures and log lines from its construction appear on
    // the "new" line and nothing is carried over from the previous seed.
    s_reports.clear();
    s_logs.clear();
    std::string how;
    // `how` is filled by `makeValue` while the context is being built, and is printed only
    // afterwards.
    Context c { random, makeValue(random, how), HCTimecodeFormatter::create(), {} };
    // The formatter's options are drawn once per seed and hold for the whole sequence; when a draw
    // fails, the option keeps the formatter's default.
    c.formatter->setAllowsNegative(random.chance(2));
    if (random.chance(3))
        c.formatter->setSMPTEStringInterpretation(1);
    if (random.chance(3))
        c.formatter->setSMPTEDisplaysSubframes(true);
    if (random.chance(4))
        c.formatter->setSMPTEDisplaysQuarterFrames(true);
    if (random.chance(5))
        c.formatter->setSMPTEDisplaysHours(false);
    if (random.chance(4))
        c.formatter->setSMPTEHas24HourRollover(false);
    std::printf("%" PRIu64 " new %s | %s |%s |%s\n", seed, how.c_str(), stateOf(*c.value).c_str(),
        drained(s_logs).c_str(), drained(s_reports).c_str());
    const auto& ops = operations();
    // 12 to 23 steps, long enough for effects of one operation to meet several others.
    const int steps = 12 + static_cast<int>(random.below(12));
    for (int step = 0; step < steps; ++step) {
        s_reports.clear();
        s_logs.clear();
        const Named& op = ops[random.below(ops.size())];
        // Run on its own line, before the state is read for printing, so that the state is the one
        // the operation left.
        const std::string answer = op.run(c);
        // Comes after the operation and before the printing, so the state shown is the normalized
        // one, and any failure or log line it causes belongs to this step.
        if (normalizeEachStep)
            c.value->setTimecodeMode(c.value->timecodeMode());
        std::printf("%" PRIu64 " %d %s %s | %s |%s |%s\n", seed, step, op.name, answer.c_str(),
            stateOf(*c.value).c_str(), drained(s_logs).c_str(), drained(s_reports).c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FIRST-SEED COUNT [--normalize-each-step] [--table-media]\n", argv[0]);
        return 2;
    }
    registerTimecodeClasses();
    // Handler and log sink are installed once, before the first seed, so that nothing the values
    // report goes elsewhere; both only fill the two sets.
    plat::AssertionHandler::setCurrent(std::make_shared<Recorder>());
    plat::setLogSink([](std::string_view line) { s_logs.insert(withoutAddresses(line)); });
    // Text that is not a number reads as 0, so a mistyped COUNT prints no sequences.
    const std::uint64_t first = std::strtoull(argv[1], nullptr, 10);
    const std::uint64_t count = std::strtoull(argv[2], nullptr, 10);
    bool normalize = false;
    // Options may come in any order after the two numbers, and unknown ones are ignored. All are
    // read before the first sequence, because the random generators consult `s_tableMedia` from
    // the first draw on.
    for (int i = 3; i < argc; ++i) {
        normalize = normalize || std::strcmp(argv[i], "--normalize-each-step") == 0;
        s_tableMedia = s_tableMedia || std::strcmp(argv[i], "--table-media") == 0;
    }
    // FIRST-SEED 100 with COUNT 3 runs the seeds 100, 101 and 102.
    for (std::uint64_t seed = first; seed < first + count; ++seed)
        runSequence(seed, normalize);
    return 0;
}
