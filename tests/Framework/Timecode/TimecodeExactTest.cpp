// The exact arithmetic under the timecode values, and the interface casts the formatters use.
#include "Framework/Timecode/HCExtendedTimecode.h"
#include "Framework/Timecode/Internal/HCTimecodeCast.h"
#include "Framework/Timecode/Internal/HCTimecodeExact.h"
#include "TimecodeTestSupport.h"

#include <cmath>
#include <limits>
#include <random>

using hcdetail::Grid;
using hcdetail::Held;
using hcdetail::UInt128;

namespace {

// The 1 is widened before the shift, so n may go up to 127; shifting a plain int that far would be
// undefined.
UInt128 pow2(int n)
{
    return UInt128(1) << n;
}

// A held time is either ticks or seconds, chosen by the first field. The number for the other form
// is left at zero.
Held ticks(std::uint64_t t)
{
    return { false, t, 0.0 };
}

Held seconds(double s)
{
    return { true, 0, s };
}

} // namespace

TEST(TimecodeExact, NearestDoubleRoundsOnce)
{
    // Below 2^53 both parts are doubles and their quotient is rounded once.
    std::mt19937_64 random(3);
    // The shifts of 11 or more keep both parts below 2^53, where they convert to double exactly
    // and IEEE division gives the correctly rounded quotient to compare with. The | 1 keeps the
    // divisor from being zero.
    for (int i = 0; i < 100000; ++i) {
        const std::uint64_t num = random() >> (11 + random() % 40);
        const std::uint64_t den = (random() >> (11 + random() % 50)) | 1;
        ASSERT_EQ(hcdetail::nearestDouble(num, den), static_cast<double>(num) / static_cast<double>(den))
            << num << " / " << den;
    }
    // Whole quotients of wide parts, and ties, which go to the even neighbour.
    struct Row {
        const char* name;
        UInt128 num, den;
        double expected;
    };
    // Above 2^53 doubles are 2 apart. 2^53 + 1 lies midway between 2^53 and 2^53 + 2 and goes down
    // to the even one, while 2^53 + 3 goes up to 2^53 + 4. One thousandth above the first tie must
    // round up, which fails if the remainder is dropped before rounding.
    const Row rows[] = {
        { "zero", 0, 7, 0.0 },
        { "a whole quotient of wide parts", UInt128(123456789) * pow2(70), pow2(70), 123456789.0 },
        { "a third of a wide number", pow2(100), UInt128(3) * pow2(60), std::ldexp(1.0, 40) / 3.0 },
        { "a tie rounds to even, down", pow2(53) + 1, 1, std::ldexp(1.0, 53) },
        { "a tie rounds to even, up", pow2(53) + 3, 1, std::ldexp(1.0, 53) + 4.0 },
        { "just above a tie rounds up", (pow2(53) + 1) * 1000 + 1, 1000, std::ldexp(1.0, 53) + 2.0 },
        { "a tiny quotient", 1, pow2(120), std::ldexp(1.0, -120) },
        { "the largest parts", pow2(127) - 1, pow2(127) - 1, 1.0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(hcdetail::nearestDouble(row.num, row.den), row.expected);
    }
}

// Whatever the grid, an instant placed and then counted is counted, and the time just before it
// is not: counts read back as written.
TEST(TimecodeExact, PlacedInstantsCountBack)
{
    // The fixed seed makes a failing grid come up again on the next run.
    std::mt19937_64 random(5);
    for (int i = 0; i < 20000; ++i) {
        const Grid grid = Grid::make(random() % 1000000, 1 + random() % (std::uint64_t(1) << (1 + random() % 40)),
            1 + random() % (std::uint64_t(1) << (1 + random() % 30)));
        const std::uint64_t k = random() % 1000000;
        const Held placed = hcdetail::placeInstant(grid, k, false);
        const std::uint64_t counted = hcdetail::instantsAtOrBefore(grid, placed);
        // The count includes instant 0, so reaching instant k gives at least k + 1. It can be
        // more: with steps of a quarter tick from zero, instant 1 has to go on tick 1, where
        // instants 0 to 4 all count.
        ASSERT_GE(counted, k + 1);
        // Instants closer than a tick share their tick; the first of them starts it.
        if (placed.ticks > 0 && hcdetail::placeInstant(grid, k - (k > 0), false).ticks < placed.ticks) {
            ASSERT_LE(hcdetail::instantsAtOrBefore(grid, ticks(placed.ticks - 1)), k);
        }

        const Held inSeconds = hcdetail::placeInstant(grid, k, true);
        ASSERT_GE(hcdetail::instantsAtOrBefore(grid, inSeconds), k + 1);
        // Instant 0 may lie at zero seconds, and nextafter(0.0, 0.0) is still 0.0, so there would
        // be no earlier time to test.
        if (k > 0) {
            ASSERT_LE(hcdetail::instantsAtOrBefore(grid, seconds(std::nextafter(inSeconds.seconds, 0.0))), k);
        }
        // Rounding the placed time to a double must neither leave it before its instant nor carry
        // it to the next one, so the part of a step past k stays in [0, 1).
        ASSERT_GE(hcdetail::stepsPast(grid, k, inSeconds), 0.0);
        ASSERT_LT(hcdetail::stepsPast(grid, k, inSeconds), 1.0);
    }
}

TEST(TimecodeExact, CountsOfOddTimes)
{
    const Grid frames = Grid::make(0, 1001, 30000); // 29.97 fps in seconds
    // A NaN time counts no instants, and times too late for the counter give its largest value
    // instead of an out-of-range conversion to an integer.
    EXPECT_EQ(hcdetail::instantsAtOrBefore(frames, seconds(std::numeric_limits<double>::quiet_NaN())), 0u);
    EXPECT_EQ(hcdetail::instantsAtOrBefore(frames, seconds(std::numeric_limits<double>::infinity())),
        std::numeric_limits<std::uint64_t>::max());
    EXPECT_TRUE(std::isnan(hcdetail::stepsPast(frames, 0, seconds(std::numeric_limits<double>::quiet_NaN()))));
    EXPECT_EQ(hcdetail::instantsAtOrBefore(frames, seconds(1e300)), std::numeric_limits<std::uint64_t>::max());
    const Grid atBestScale = Grid::make(0, 80080, 1); // 29.97 fps at 2400000
    // The division counts the whole steps up to the last tick, and the + 1 adds the instant at
    // zero.
    EXPECT_EQ(hcdetail::instantsAtOrBefore(atBestScale, ticks(std::numeric_limits<std::uint64_t>::max())),
        std::numeric_limits<std::uint64_t>::max() / 80080 + 1);
    // Steps finer than the arithmetic resolves: every time after zero is past them all.
    const Grid fine = Grid::make(0, 1, pow2(100));
    EXPECT_TRUE(fine.tooFine);
    EXPECT_EQ(hcdetail::instantsAtOrBefore(fine, seconds(1e-30)), std::numeric_limits<std::uint64_t>::max());
    // Writes saturate instead of wrapping.
    EXPECT_EQ(hcdetail::placeTicks(std::numeric_limits<std::int64_t>::max(), 0.5, pow2(100), 3),
        std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(hcdetail::placeTicks(std::numeric_limits<std::int64_t>::min(), 0.0, pow2(100), 3),
        std::numeric_limits<std::int64_t>::min());
}

TEST(TimecodeExact, ExactRatiosOfDoubles)
{
    struct Row {
        double x;
        UInt128 num, den;
    };
    // Ratios come out in lowest terms, 23.5 as 47/2. Neither part goes past 2^62: 1e300 is held at
    // 2^62/1 and 3 * 2^-70 at 1/2^62, so values that far out are no longer exact.
    const Row rows[] = { { 23.5, 47, 2 }, { 24.0, 24, 1 }, { 0.5, 1, 2 }, { 1e300, pow2(62), 1 },
        { std::ldexp(3.0, -70), 1, pow2(62) } };
    for (const Row& row : rows) {
        const hcdetail::Ratio ratio = hcdetail::exactRatio(row.x);
        EXPECT_TRUE(ratio.num == row.num && ratio.den == row.den) << row.x;
    }
    // 29.97 has no exact double, so the ratio is that of the nearest one. Its numerator is below
    // 2^53 and its denominator a power of two, so both casts are exact and the division gives the
    // same double back.
    const hcdetail::Ratio exact = hcdetail::exactRatio(29.97);
    EXPECT_EQ(static_cast<double>(static_cast<std::uint64_t>(exact.num)) / static_cast<double>(exact.den), 29.97);
}

namespace {

// A host's own timecode: the interfaces without any of the framework's classes.
class ForeignTimecode : public plat::Object, public HCBasicTimecode, public HCSMPTETimecode {
    PLAT_OBJECT(ForeignTimecode, plat::Object)
public:
    static plat::Ref<ForeignTimecode> create() { return plat::makeObject<ForeignTimecode>(); }
    // The bodies are empty because the test only casts this object and calls none of its interface
    // methods. What matters is which interfaces it inherits.
    bool isNegative() const override { return false; }
    void setIsNegative(bool) override { }
    void clearTimecode() override { }
    bool isDropFrame() const override { return false; }
    void getSMPTEHours(
        std::int64_t*, std::int64_t*, std::int64_t*, std::int64_t*, std::int64_t*, std::int64_t*) const override
    {
    }
    void setSMPTEHours(std::int64_t) override { }
    void setSMPTEMinutes(std::int64_t) override { }
    void setSMPTESeconds(std::int64_t) override { }
    void setSMPTEFrames(std::int64_t) override { }
    void setSMPTESubframes(std::int64_t) override { }
    void setSMPTEQuarterFrames(std::int64_t) override { }
    void addSMPTEHours(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t) override { }
    void subtractSMPTEHours(std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t, std::int64_t) override
    {
    }

protected:
    ForeignTimecode() = default;
};

PLAT_DEFINE_CLASS(ForeignTimecode)

template <class T>::testing::AssertionResult castsAlike(plat::Object* object)
{
    // Comparing addresses checks more than whether both casts succeed: with several base classes
    // an interface can sit at an offset inside the object, and a shortcut that skipped the
    // adjustment would return a wrong pointer.
    if (timecodeCast<T>(object) == dynamic_cast<T*>(object))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << typeid(T).name() << " of " << typeid(*object).name();
}

} // namespace

// The class-chain shortcut finds exactly what dynamic_cast finds.
TEST(TimecodeExact, InterfaceCastsFindWhatDynamicCastFinds)
{
    // ForeignTimecode is outside the framework's own class chain, so a cast that only looked there
    // would miss the two interfaces it has. The other interfaces must come back null for it, as
    // with dynamic_cast.
    const std::vector<plat::Ref<plat::Object>> objects = { HCVideoTimecode::create(), HCTimecode::create(),
        HCExtendedTimecode::create(), ForeignTimecode::create(), _HCCustomVideoModeInfo::create() };
    for (const auto& object : objects) {
        plat::Object* p = object.get();
        EXPECT_TRUE(castsAlike<HCBasicTimecode>(p));
        EXPECT_TRUE(castsAlike<HCSMPTETimecode>(p));
        EXPECT_TRUE(castsAlike<HCOneDimensionalTimeTimecode>(p));
        EXPECT_TRUE(castsAlike<HCOneDimensionalVideoTimecode>(p));
        EXPECT_TRUE(castsAlike<HCOneDimensionalAudioTimecode>(p));
        EXPECT_TRUE(castsAlike<HCHMSTimecode>(p));
        EXPECT_TRUE(castsAlike<HCMeasuredTimecode>(p));
        EXPECT_TRUE(castsAlike<HCFeetFramesTimecode>(p));
        EXPECT_TRUE(castsAlike<HCVideoTimecode>(p));
    }
    // Null is tested apart from the helper, whose failure message applies typeid to the object and
    // would throw on a null pointer.
    EXPECT_EQ(timecodeCast<HCSMPTETimecode>(static_cast<plat::Object*>(nullptr)), nullptr);
}
