/*
 * Checks an exact rational time, stored as value over timescale with flags and an epoch, through
 * scale conversion, ordering, arithmetic, conversion to and from double seconds, and text. Most
 * tests are tables: a Row holds the inputs and the expected result, and a loop runs each row under
 * SCOPED_TRACE so that a failure names its row. Results that are times go through sameFields,
 * which prints the raw fields on a mismatch, while plat::compare is tested separately as the
 * numeric ordering. The last test draws pseudo-random times and checks laws that tie conversion,
 * comparison, addition, subtraction and seconds together.
 */
#include "Platform/Media/MediaTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using plat::MediaTime;
using R = plat::MediaTimeRounding;

constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Int32Min = std::numeric_limits<std::int32_t>::min();

// V marks a numeric time that is still exact. VR adds the rounded flag, which the tables expect
// once a conversion or sum has lost precision, and which then stays set through later exact steps.
constexpr std::uint32_t V = MediaTime::ValidFlag;
constexpr std::uint32_t VR = MediaTime::ValidFlag | MediaTime::HasBeenRoundedFlag;

// Fills the four fields as given, without the checks in make, so that rows can hold states make
// refuses: make(5, 0) yields the invalid time, while t(5, 0) keeps value 5 and scale 0 under the
// valid flag. The braces depend on the field order value, timescale, flags, epoch.
constexpr MediaTime t(std::int64_t value, std::int32_t scale, std::uint32_t flags = V, std::int64_t epoch = 0)
{
    return { value, scale, flags, epoch };
}

constexpr MediaTime Invalid = MediaTime::invalid();
constexpr MediaTime PosInf = MediaTime::positiveInfinity();
constexpr MediaTime NegInf = MediaTime::negativeInfinity();
constexpr MediaTime Indefinite = MediaTime::indefinite();

// Adds the raw fields because the description alone hides them: t(1, 0) and the invalid constant
// both read {INVALID}.
std::string fields(MediaTime m)
{
    return plat::description(m) + " [value " + std::to_string(m.value) + ", scale " + std::to_string(m.timescale)
        + ", flags " + std::to_string(m.flags) + ", epoch " + std::to_string(m.epoch) + "]";
}

::testing::AssertionResult sameFields(MediaTime actual, MediaTime expected)
{
    // Relies on MediaTime's own ==, not on plat::compare, for which 1/2 and 2/4 are equal.
    if (actual == expected)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << fields(actual) << ", expected " << fields(expected);
}

int sign(std::int64_t v)
{
    // Gives exactly -1, 0 or 1, the values plat::compare is expected to return, so the two can be
    // compared directly. For -5 it is 0 - 1 = -1.
    return (v > 0) - (v < 0);
}

} // namespace

TEST(MediaTime, ConstantsAndKinds)
{
    // These checks run at compile time, so they also require the constants and factories to stay
    // usable in constant expressions. A wrong value stops the build instead of failing a test.
    static_assert(MediaTime::zero() == t(0, 1));
    static_assert(MediaTime::invalid() == MediaTime {});
    static_assert(MediaTime::ImpliedValueMask == 29);
    // A scale of zero or below is refused outright; its sign is not moved into the value.
    static_assert(MediaTime::make(5, 0) == Invalid && MediaTime::make(5, -600) == Invalid);
    static_assert(MediaTime::makeWithEpoch(5, 600, -3) == t(5, 600, V, -3));

    // At most one of the four kinds is true in a row, and all four false means invalid. The valid
    // flag decides first: without it the infinity and indefinite bits count for nothing. With it,
    // both infinity bits together read as indefinite, and the rounded flag does not change the
    // kind.
    struct Row {
        const char* name;
        MediaTime time;
        bool numeric, positiveInfinity, negativeInfinity, indefinite;
    };
    static constexpr Row rows[] = {
        { "zero", MediaTime::zero(), true, false, false, false },
        { "rounded is still numeric", t(1, 3, VR), true, false, false, false },
        { "invalid", Invalid, false, false, false, false },
        { "bits without the valid flag", t(1, 1, MediaTime::PositiveInfinityFlag | MediaTime::IndefiniteFlag), false,
            false, false, false },
        { "+inf", PosInf, false, true, false, false },
        { "-inf with rounded flag", t(0, 0, NegInf.flags | MediaTime::HasBeenRoundedFlag), false, false, true, false },
        { "indefinite", Indefinite, false, false, false, true },
        { "both infinities read as indefinite",
            t(0, 0, V | MediaTime::PositiveInfinityFlag | MediaTime::NegativeInfinityFlag), false, false, false, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.time.isNumeric(), row.numeric);
        EXPECT_EQ(row.time.isPositiveInfinity(), row.positiveInfinity);
        EXPECT_EQ(row.time.isNegativeInfinity(), row.negativeInfinity);
        EXPECT_EQ(row.time.isIndefinite(), row.indefinite);
    }
}

// The exact result is value * new scale / old scale, and the method only matters when that is not
// whole. For 1/4 to halves it is 1 * 2 / 4 = 0.5, which gives 1, 0, 1, 1, 0 in the column order
// below; for -1/4 it is -0.5, which gives -1, 0, -1, 0, -1.
TEST(MediaTime, ConvertScaleRounding)
{
    struct Row {
        const char* name;
        MediaTime time;
        std::int32_t scale;
        // Expected values for half away, toward zero, away from zero, toward +inf, toward -inf.
        std::int64_t values[5];
        bool rounded;
    };
    // The last groups need care with width. INT64_MAX times a scale near INT32_MAX takes about 94
    // bits. INT64_MAX / INT32_MAX is 4294967298 with remainder 1, so only the methods that move up
    // reach 4294967299. A scale of INT32_MIN has no positive counterpart in 32 bits, so its
    // magnitude needs a wider type; 1 over it is a tiny negative number, which is why away from
    // zero and toward -inf give -1.
    static constexpr Row rows[] = {
        // Halves.
        { "1/4 to halves", t(1, 4), 2, { 1, 0, 1, 1, 0 }, true },
        { "-1/4 to halves", t(-1, 4), 2, { -1, 0, -1, 0, -1 }, true },
        { "3/4 to halves", t(3, 4), 2, { 2, 1, 2, 2, 1 }, true },
        { "-3/4 to halves", t(-3, 4), 2, { -2, -1, -2, -1, -2 }, true },
        // Not halves.
        { "1/5 to halves", t(1, 5), 2, { 0, 0, 1, 1, 0 }, true },
        { "5/3 to seconds", t(5, 3), 1, { 2, 1, 2, 2, 1 }, true },
        { "-5/3 to seconds", t(-5, 3), 1, { -2, -1, -2, -1, -2 }, true },
        { "4/3 to seconds", t(4, 3), 1, { 1, 1, 2, 2, 1 }, true },
        { "-4/3 to seconds", t(-4, 3), 1, { -1, -1, -2, -1, -2 }, true },
        // Exact.
        { "48/48 up to 1920", t(48, 48), 1920, { 1920, 1920, 1920, 1920, 1920 }, false },
        { "1920/1920 down to 1", t(1920, 1920), 1, { 1, 1, 1, 1, 1 }, false },
        { "raw negative scale", t(-3600, -2400), 2400, { 3600, 3600, 3600, 3600, 3600 }, false },
        { "raw negative scale, negative time", t(3600, -2400), 2400, { -3600, -3600, -3600, -3600, -3600 }, false },
        // 128-bit intermediates.
        { "INT64_MAX/2 to seconds", t(Int64Max, 2), 1,
            { Int64Max / 2 + 1, Int64Max / 2, Int64Max / 2 + 1, Int64Max / 2 + 1, Int64Max / 2 }, true },
        { "INT64_MIN/2 to seconds", t(Int64Min, 2), 1,
            { Int64Min / 2, Int64Min / 2, Int64Min / 2, Int64Min / 2, Int64Min / 2 }, false },
        { "INT64_MAX at the largest scales", t(Int64Max, Int32Max), Int32Max - 1,
            { 9223372032559808509, 9223372032559808508, 9223372032559808509, 9223372032559808509, 9223372032559808508 },
            true },
        { "INT64_MAX/INT32_MAX to seconds", t(Int64Max, Int32Max), 1,
            { 4294967298, 4294967298, 4294967299, 4294967299, 4294967298 }, true },
        { "raw INT32_MIN scale", t(1, Int32Min), 1, { 0, 0, -1, 0, -1 }, true },
    };
    // Must stay in the same order as the columns of Row::values, because one index m picks both
    // the method and its expected value.
    static constexpr R methods[]
        = { R::HalfAwayFromZero, R::TowardZero, R::AwayFromZero, R::TowardPositiveInfinity, R::TowardNegativeInfinity };
    for (const auto& row : rows) {
        for (int m = 0; m < 5; ++m) {
            SCOPED_TRACE(std::string(row.name) + ", method " + std::to_string(m));
            // The result carries the requested scale and is not reduced, so 48/48 becomes
            // 1920/1920. Whether it is flagged as rounded depends on exactness alone, so one bool
            // per row serves all five methods.
            EXPECT_TRUE(sameFields(plat::convertScale(row.time, row.scale, methods[m]),
                t(row.values[m], row.scale, row.rounded ? VR : V)));
        }
    }
    EXPECT_TRUE(sameFields(plat::convertScale(t(1, 4), 2), t(1, 2, VR))) << "halves away from zero by default";
}

// A result outside the 64-bit range becomes the infinity of its sign, and the range is judged
// after rounding, not before. The same input can therefore overflow under one method and fit under
// another.
TEST(MediaTime, ConvertScaleOverflowAtTheEdges)
{
    // 6148914691236517205 * 3/2 is INT64_MAX + 1/2, so the rounding alone decides whether it fits.
    constexpr std::int64_t third = 6148914691236517205;
    struct Row {
        const char* name;
        MediaTime time;
        std::int32_t scale;
        R rounding;
        MediaTime expected;
    };
    // The negative side has room for one more tick: -third * 3/2 is -INT64_MAX - 1/2, and rounding
    // it away from zero lands on INT64_MIN, which still fits. The rows with one added to the
    // magnitude of third give exactly 2^63 + 1 or its negative, so no rounding method can bring
    // them back into range.
    static constexpr Row rows[] = {
        { "INT64_MAX seconds to halves", t(Int64Max, 1), 2, R::HalfAwayFromZero, PosInf },
        { "INT64_MIN seconds to halves", t(Int64Min, 1), 2, R::HalfAwayFromZero, NegInf },
        { "half past INT64_MAX rounds over", t(third, 2), 3, R::HalfAwayFromZero, PosInf },
        { "half past INT64_MAX truncated fits", t(third, 2), 3, R::TowardZero, t(Int64Max, 3, VR) },
        { "half past INT64_MAX floored fits", t(third, 2), 3, R::TowardNegativeInfinity, t(Int64Max, 3, VR) },
        { "half below -INT64_MAX rounds to INT64_MIN", t(-third, 2), 3, R::HalfAwayFromZero, t(Int64Min, 3, VR) },
        { "half below -INT64_MAX truncated", t(-third, 2), 3, R::TowardZero, t(-Int64Max, 3, VR) },
        { "one past INT64_MIN", t(-third - 1, 2), 3, R::TowardZero, NegInf },
        { "one past INT64_MAX", t(third + 1, 2), 3, R::TowardNegativeInfinity, PosInf },
        { "unchanged scale keeps INT64_MIN", t(Int64Min, Int32Max), Int32Max, R::HalfAwayFromZero,
            t(Int64Min, Int32Max) },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(sameFields(plat::convertScale(row.time, row.scale, row.rounding), row.expected));
    }
}

// Input that is not numeric comes back as the plain constant of its kind, with stray value, scale,
// epoch and rounded bit dropped. Numeric input keeps its epoch and an already set rounded flag,
// even if the new step is exact, as in 1/2 to 2/4. A zero scale on either side, or a negative
// target scale, gives the invalid time.
TEST(MediaTime, ConvertScaleKeepsEpochAndRoundedFlagAndPassesNonNumeric)
{
    struct Row {
        const char* name;
        MediaTime time;
        std::int32_t scale;
        MediaTime expected;
    };
    static constexpr Row rows[] = {
        { "epoch kept", t(1, 4, V, 7), 2, t(1, 2, VR, 7) },
        { "rounded flag sticks on an exact step", t(1, 2, VR), 4, t(2, 4, VR) },
        { "unchanged scale returned as is", t(3, 600, VR, -2), 600, t(3, 600, VR, -2) },
        { "scale 0", t(1, 2), 0, Invalid },
        { "negative scale", t(1, 2), -2, Invalid },
        { "invalid", Invalid, 600, Invalid },
        { "stray bits without the valid flag", t(5, 600, MediaTime::HasBeenRoundedFlag, 3), 600, Invalid },
        { "numeric flags with scale 0", t(1, 0), 600, Invalid },
        { "+inf with extra bits", t(9, 9, PosInf.flags | MediaTime::HasBeenRoundedFlag, 4), 600, PosInf },
        { "-inf", NegInf, 600, NegInf },
        { "indefinite", Indefinite, 600, Indefinite },
        { "both infinities", t(0, 0, V | MediaTime::PositiveInfinityFlag | MediaTime::NegativeInfinityFlag), 600,
            Indefinite },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(sameFields(plat::convertScale(row.time, row.scale), row.expected));
    }
}

// Epochs are compared first and values only within the same epoch, so 5 s in epoch 0 comes before
// 1 s in epoch 1. Within an epoch the order is that of the exact fractions, whatever the scales or
// the rounded flags.
TEST(MediaTime, CompareNumeric)
{
    struct Row {
        const char* name;
        MediaTime a, b;
        int expected;
    };
    // Cross products show why rounding is not allowed here: 1/3 against 333333/1000000 is 1000000
    // against 999999. In the row at the largest scales, INT64_MAX/INT32_MAX expressed at INT32_MAX
    // - 1 is 9223372032559808509 less 1/INT32_MAX of a tick, a gap that a double would lose.
    static constexpr Row rows[] = {
        { "48/48 and 1920/1920", t(48, 48), t(1920, 1920), 0 },
        { "1/24 and 25/600", t(1, 24), t(25, 600), 0 },
        { "1/3 above 333333/1000000", t(1, 3), t(333333, 1000000), 1 },
        { "1001/24000 above 1/24", t(1001, 24000), t(1, 24), 1 },
        { "-1/2 and -2/4", t(-1, 2), t(-2, 4), 0 },
        { "raw negative scale", t(-3600, -2400), t(3, 2), 0 },
        { "zero at any scale", MediaTime::zero(), t(0, 7), 0 },
        { "rounded flag ignored", t(1, 2, VR), t(1, 2), 0 },
        { "INT64_MAX seconds above INT64_MAX halves", t(Int64Max, 1), t(Int64Max, 2), 1 },
        { "INT64_MIN seconds below INT64_MIN halves", t(Int64Min, 1), t(Int64Min, 2), -1 },
        { "one tick apart at the largest values", t(Int64Max - 1, Int32Max), t(Int64Max, Int32Max), -1 },
        { "nearly equal at the largest scales", t(Int64Max, Int32Max), t(9223372032559808509, Int32Max - 1), -1 },
        { "earlier epoch first", t(5, 1, V, 0), t(1, 1, V, 1), -1 },
        { "same epoch by value", t(2, 1, V, 1), t(1, 1, V, 1), 1 },
        { "negative epoch", t(100, 1, V, -1), t(-100, 1, V, 0), -1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::compare(row.a, row.b), row.expected);
        // Swapping the operands must flip the sign, which also catches a comparison that treats
        // its two sides differently.
        EXPECT_EQ(plat::compare(row.b, row.a), -row.expected);
    }
}

// Invalid sorts first, then negative infinity, numeric times by epoch and value, positive
// infinity, and indefinite last. The epoch outweighs any value: 1000 s in epoch -1 sorts below
// INT64_MIN seconds in epoch 0, and -5 s in epoch 3 sorts above INT64_MAX seconds.
TEST(MediaTime, CompareIsATotalOrderOverAllKinds)
{
    // Groups in ascending order; the times within a group are equal to one another.
    const std::vector<std::vector<MediaTime>> groups = {
        { Invalid, t(3, 600, 0), t(1, 0), t(7, 7, MediaTime::HasBeenRoundedFlag | MediaTime::IndefiniteFlag) },
        { NegInf, t(0, 0, NegInf.flags | MediaTime::HasBeenRoundedFlag, 99) },
        { t(1000, 1, V, -1) },
        { t(Int64Min, 1) },
        { t(-1, 2), t(-2, 4, VR) },
        { MediaTime::zero(), t(0, 600) },
        { t(1, 2), t(2, 4) },
        { t(Int64Max, 1) },
        { t(-5, 1, V, 3) },
        { PosInf, t(0, 0, PosInf.flags, -99) },
        { Indefinite, t(0, 0, V | MediaTime::PositiveInfinityFlag | MediaTime::NegativeInfinityFlag) },
    };
    for (size_t i = 0; i < groups.size(); ++i) {
        for (size_t j = 0; j < groups.size(); ++j) {
            // The expected result comes from the group positions alone, so a new group must be
            // inserted at its sorted place. Pairs with i equal to j are included and must compare
            // as 0, each time against itself among them.
            int expected = (i > j) - (i < j);
            for (auto a : groups[i]) {
                for (auto b : groups[j]) {
                    SCOPED_TRACE(fields(a) + " vs " + fields(b));
                    EXPECT_EQ(plat::compare(a, b), expected);
                }
            }
        }
    }
}

// The result is expressed at the least common multiple of the two scales and is not reduced
// afterwards. For scales 30000 and 24000 that is 120000, so 1001/30000 + 1001/24000 becomes (4004
// + 5005)/120000 = 9009/120000. If the multiple exceeds INT32_MAX, the larger scale is used and
// the result is rounded.
TEST(MediaTime, AddAndSubtractNumeric)
{
    constexpr std::int32_t P = Int32Max; // prime, so P and P - 1 share no factor
    struct Row {
        const char* name;
        MediaTime a, b;
        MediaTime sum, difference;
    };
    // The scale is chosen even when one operand is zero, so adding 0/2 to INT64_MAX/1 doubles the
    // value and overflows to positive infinity. A value that overflows gives an infinity, but an
    // epoch that overflows gives the invalid time. A length with epoch 0 leaves the epoch of the
    // other operand unchanged.
    static constexpr Row rows[] = {
        { "same scale", t(1, 24), t(2, 24), t(3, 24), t(-1, 24) },
        { "1/24 and 1/25", t(1, 24), t(1, 25), t(49, 600), t(1, 600) },
        { "1/2 and 1/3", t(1, 2), t(1, 3), t(5, 6), t(1, 6) },
        { "frames at 30000 and 24000", t(1001, 30000), t(1001, 24000), t(9009, 120000), t(-1001, 120000) },
        { "48/48 and 1920/1920", t(48, 48), t(1920, 1920), t(3840, 1920), t(0, 1920) },
        { "zero takes the other scale", MediaTime::zero(), t(7, 600), t(7, 600), t(-7, 600) },
        { "raw negative scale", t(-3600, -2400), t(1, 2), t(4800, 2400), t(2400, 2400) },
        { "common scale too large: rounded at the larger scale", t(1, P), t(1, P - 1), t(2, P, VR), t(0, P, VR) },
        { "raw INT32_MIN scale clamps to INT32_MAX", t(1, Int32Min), MediaTime::zero(), t(-1, P, VR), t(-1, P, VR) },
        { "rounded operand", t(1, 2, VR), t(1, 2), t(2, 2, VR), t(0, 2, VR) },
        // Edges: the exact result must fit at the common scale.
        { "INT64_MAX plus one", t(Int64Max, 1), t(1, 1), PosInf, t(Int64Max - 1, 1) },
        { "INT64_MIN minus one", t(Int64Min, 1), t(1, 1), t(Int64Min + 1, 1), NegInf },
        { "INT64_MAX minus INT64_MIN", t(Int64Max, 2), t(Int64Min, 2), t(-1, 2), PosInf },
        { "INT64_MIN minus itself", t(Int64Min, 1), t(Int64Min, 1), NegInf, t(0, 1) },
        { "finer zero pushes INT64_MAX over", t(Int64Max, 1), t(0, 2), PosInf, PosInf },
        // Epochs add and subtract.
        { "time plus length stays in its epoch", t(1, 1, V, 3), t(1, 1), t(2, 1, V, 3), t(0, 1, V, 3) },
        { "two epochs", t(1, 1, V, 3), t(1, 1, V, 2), t(2, 1, V, 5), t(0, 1, V, 1) },
        { "epoch overflow", t(1, 1, V, Int64Max), t(1, 1, V, 1), Invalid, t(0, 1, V, Int64Max - 1) },
        { "epoch underflow", t(1, 1, V, Int64Min), t(1, 1, V, 1), t(2, 1, V, Int64Min + 1), Invalid },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(sameFields(plat::add(row.a, row.b), row.sum));
        EXPECT_TRUE(sameFields(plat::subtract(row.a, row.b), row.difference));
    }
}

// Invalid outweighs everything, indefinite outweighs the rest, and an infinity absorbs a numeric
// time. Infinities that would cancel give indefinite.
TEST(MediaTime, AddAndSubtractNonNumeric)
{
    // Rows and columns: numeric, +inf, -inf, indefinite, invalid.
    static constexpr MediaTime operands[] = { t(1, 1), PosInf, NegInf, Indefinite, Invalid };
    static constexpr MediaTime sums[5][5] = {
        { t(2, 1), PosInf, NegInf, Indefinite, Invalid },
        { PosInf, PosInf, Indefinite, Indefinite, Invalid },
        { NegInf, Indefinite, NegInf, Indefinite, Invalid },
        { Indefinite, Indefinite, Indefinite, Indefinite, Invalid },
        { Invalid, Invalid, Invalid, Invalid, Invalid },
    };
    // Rows are the left operand and columns the right. Unlike the sums, this table is not
    // symmetric: it equals the sums with the two infinity columns swapped, apart from the numeric
    // cell, so 1 - inf is -inf while inf - 1 is +inf.
    static constexpr MediaTime differences[5][5] = {
        { t(0, 1), NegInf, PosInf, Indefinite, Invalid },
        { PosInf, Indefinite, PosInf, Indefinite, Invalid },
        { NegInf, NegInf, Indefinite, Indefinite, Invalid },
        { Indefinite, Indefinite, Indefinite, Indefinite, Invalid },
        { Invalid, Invalid, Invalid, Invalid, Invalid },
    };
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            SCOPED_TRACE(fields(operands[i]) + " and " + fields(operands[j]));
            EXPECT_TRUE(sameFields(plat::add(operands[i], operands[j]), sums[i][j]));
            EXPECT_TRUE(sameFields(plat::subtract(operands[i], operands[j]), differences[i][j]));
        }
    }
    EXPECT_TRUE(sameFields(plat::add(t(1, 0), t(1, 1)), Invalid)) << "numeric flags with scale 0";
    // Epochs 5 and INT64_MAX would overflow if added, and that would give the invalid time. The
    // infinity therefore has to be settled before the epochs are combined.
    EXPECT_TRUE(sameFields(plat::add(t(0, 0, PosInf.flags, 5), t(1, 1, V, Int64Max)), PosInf))
        << "infinities carry no epoch";
}

// The value is seconds times scale, rounded half away from zero. If it does not fit, the scale is
// halved until it does: 1e16 * 1000 = 1e19 is too large, but at 500 it is 5e18. When even scale 1
// is too coarse to make it fit, the result is an infinity.
TEST(MediaTime, MakeWithSeconds)
{
    struct Row {
        const char* name;
        double seconds;
        std::int32_t preferred;
        MediaTime expected;
    };
    // Rounding is judged on the exact binary input, not on a double product: 0.1 * 10 comes out as
    // 1.0 in double arithmetic, yet 0.1 is not exactly a tenth, so the flag is expected. For
    // 0.49999999999999994, adding 0.5 in double gives 1.0, so rounding by adding a half and
    // flooring would wrongly yield 1. A subnormal rounds to 0 but still carries the flag.
    static const Row rows[] = {
        { "exact", 1.5, 2400, t(3600, 2400) },
        { "exact negative", -1.5, 2400, t(-3600, 2400) },
        { "zero", 0.0, 600, t(0, 600) },
        { "negative zero", -0.0, 600, t(0, 600) },
        { "a third", 1.0 / 3.0, 600, t(200, 600, VR) },
        { "0.1 is not exact in binary", 0.1, 10, t(1, 10, VR) },
        { "half away from zero", 0.5, 1, t(1, 1, VR) },
        { "negative half away from zero", -0.5, 1, t(-1, 1, VR) },
        { "just below a half", 0.49999999999999994, 1, t(0, 1, VR) },
        { "subnormal", 1e-320, 600, t(0, 600, VR) },
        { "largest scale", 1.0, Int32Max, t(Int32Max, Int32Max) },
        // The scale halves until the value fits.
        { "1e16 s does not fit at 1000", 1e16, 1000, t(5000000000000000000, 500) },
        { "2^62 s at 2 falls to 1", 4611686018427387904.0, 2, t(4611686018427387904, 1) },
        { "-2^63 s fits at 1", -9223372036854775808.0, 1, t(Int64Min, 1) },
        { "2^63 s fits nowhere", 9223372036854775808.0, 1, PosInf },
        { "huge", 1e300, 600, PosInf },
        { "huge negative", -1e300, 600, NegInf },
        // Not numbers, bad scales.
        { "+inf", std::numeric_limits<double>::infinity(), 600, PosInf },
        { "-inf", -std::numeric_limits<double>::infinity(), 600, NegInf },
        { "NaN", std::numeric_limits<double>::quiet_NaN(), 600, Invalid },
        { "scale 0", 1.0, 0, Invalid },
        { "negative scale", 1.0, -600, Invalid },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(sameFields(MediaTime::makeWithSeconds(row.seconds, row.preferred), row.expected));
    }
}

TEST(MediaTime, Seconds)
{
    struct Row {
        const char* name;
        MediaTime time;
        double expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Expected values are compared exactly, with no tolerance. The INT64_MAX literal itself rounds
    // to 2^63, the nearest double.
    const Row rows[] = {
        { "48/48", t(48, 48), 1.0 },
        { "negative", t(-3600, 2400), -1.5 },
        { "raw negative scale", t(-3600, -2400), 1.5 },
        { "a third", t(1, 3), 1.0 / 3.0 },
        { "INT64_MAX", t(Int64Max, 1), 9223372036854775807.0 },
        { "INT64_MIN at the largest scale", t(Int64Min, Int32Max), -9223372036854775808.0 / 2147483647.0 },
        { "epoch ignored", t(1, 2, V, 9), 0.5 },
        { "+inf", PosInf, inf },
        { "-inf", NegInf, -inf },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::seconds(row.time), row.expected);
    }
    // Checked apart from the table because NaN is unequal to itself, so EXPECT_EQ could never
    // pass. A zero scale and a missing valid flag both count as having no value in seconds.
    for (auto notANumber : { Invalid, Indefinite, t(1, 0), t(1, 1, 0) }) {
        SCOPED_TRACE(fields(notANumber));
        EXPECT_TRUE(std::isnan(plat::seconds(notANumber)));
    }
}

// The fraction is printed as stored, not reduced, followed by the seconds to three decimals. The
// rounded mark appears only if the flag is set, and the epoch only if it is not 0.
TEST(MediaTime, Description)
{
    struct Row {
        const char* name;
        MediaTime time;
        const char* expected;
    };
    static constexpr Row rows[] = {
        { "whole", t(48, 48), "{48/48 = 1.000}" },
        { "negative", t(-3600, 2400), "{-3600/2400 = -1.500}" },
        { "rounds the text", t(2, 3), "{2/3 = 0.667}" },
        { "rounded flag", t(200, 600, VR), "{200/600 = 0.333, rounded}" },
        { "epoch", t(1, 1, V, -2), "{1/1 = 1.000, epoch -2}" },
        { "largest", t(Int64Min, 1), "{-9223372036854775808/1 = -9223372036854775808.000}" },
        { "invalid", Invalid, "{INVALID}" },
        { "numeric flags with scale 0", t(1, 0), "{INVALID}" },
        { "+inf", PosInf, "{+INFINITY}" },
        { "-inf", NegInf, "{-INFINITY}" },
        { "indefinite", Indefinite, "{INDEFINITE}" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::description(row.time), row.expected);
    }
}

// Fixed seed: each run checks the same few thousand times, spread over every magnitude.
TEST(MediaTime, ArithmeticProperties)
{
    std::mt19937_64 random(0x5eed'4d65'6469'61ull);
    // Draws the bit width first, so that small and large values are about equally common; a
    // uniform 64-bit draw would nearly always be huge. After both shifts at most 63 bits remain,
    // so the magnitude fits a signed 64-bit integer and can be negated without overflow. INT64_MIN
    // is never drawn.
    auto randomValue = [&] {
        int bits = 1 + int(random() % 64);
        auto magnitude = static_cast<std::int64_t>(random() >> (64 - bits) >> 1);
        return random() % 2 ? magnitude : -magnitude;
    };
    // Half the draws take a listed scale, which makes shared factors and exact results likely. The
    // other half are uniform from 1 to INT32_MAX, where common scales often grow too large.
    auto randomScale = [&] {
        static constexpr std::int32_t common[]
            = { 1, 24, 25, 30, 48, 600, 1000, 1920, 2400, 24000, 30000, 44100, 48000, 90000, 27000000, Int32Max };
        return random() % 2 ? common[random() % std::size(common)] : std::int32_t(1 + random() % Int32Max);
    };
    static constexpr R methods[]
        = { R::HalfAwayFromZero, R::TowardZero, R::AwayFromZero, R::TowardPositiveInfinity, R::TowardNegativeInfinity };

    for (int i = 0; i < 3000; ++i) {
        MediaTime a = t(randomValue(), randomScale(), V, std::int64_t(random() % 3) - 1);
        SCOPED_TRACE(fields(a));

        // Converting up by a whole factor and back down is the identity whenever the value fits.
        std::int32_t factor = std::int32_t(1 + random() % (Int32Max / a.timescale));
        std::int64_t scaledValue = 0;
        // The factor drawn above is at most INT32_MAX / a.timescale, so this product cannot
        // overflow: for scale 1000 it is at most 2147483. A random method will do, since an exact
        // conversion must not depend on it.
        MediaTime up = plat::convertScale(a, a.timescale * factor, methods[random() % 5]);
        // Predicts overflow independently of convertScale. A product can only overflow if a.value
        // is not zero, so its sign is enough to choose the infinity.
        if (__builtin_mul_overflow(a.value, std::int64_t(factor), &scaledValue)) {
            EXPECT_TRUE(sameFields(up, a.value > 0 ? PosInf : NegInf));
        } else {
            EXPECT_TRUE(sameFields(up, t(scaledValue, a.timescale * factor, V, a.epoch)));
            EXPECT_EQ(plat::compare(up, a), 0);
            for (R method : methods)
                EXPECT_TRUE(sameFields(plat::convertScale(up, a.timescale, method), a));
        }

        // Rounding never moves a time by a whole tick, and it moves it the way the method says.
        std::int32_t target = randomScale();
        MediaTime down = plat::convertScale(a, target, R::TowardNegativeInfinity);
        MediaTime ceiling = plat::convertScale(a, target, R::TowardPositiveInfinity);
        // Either bound may have overflowed to an infinity, whose value field says nothing about
        // the time. With both numeric, floor and ceiling are equal for an exact result and
        // otherwise one tick apart: 5/3 to seconds gives 1 and 2.
        if (down.isNumeric() && ceiling.isNumeric()) {
            EXPECT_LE(plat::compare(down, a), 0);
            EXPECT_GE(plat::compare(ceiling, a), 0);
            EXPECT_EQ(ceiling.value - down.value, down.hasBeenRounded() ? 1 : 0);
        }

        // Comparison agrees with the sign of an exact difference, and adding it back gives the time.
        MediaTime b = t(randomValue() / 4, randomScale(), V, a.epoch);
        MediaTime difference = plat::subtract(a, b);
        EXPECT_EQ(plat::compare(a, b), -plat::compare(b, a));
        // A rounded difference can be 0 for unequal times, as with 1/INT32_MAX and 1/(INT32_MAX -
        // 1), so its sign proves nothing about their order.
        if (difference.isNumeric() && !difference.hasBeenRounded()) {
            EXPECT_EQ(plat::compare(a, b), sign(difference.value));
            EXPECT_EQ(plat::compare(plat::add(difference, b), a), 0);
        }

        // Seconds and back give the same ticks while the value is well inside a double's mantissa.
        MediaTime small = t(a.value / 4096, a.timescale);
        MediaTime back = MediaTime::makeWithSeconds(plat::seconds(small), small.timescale);
        // Only value and scale are compared, because a time such as 1/3 has no exact double and
        // comes back with the rounded flag set.
        EXPECT_EQ(back.value, small.value);
        EXPECT_EQ(back.timescale, small.timescale);
    }
}
