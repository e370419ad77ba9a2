/*
 * Places the instants of an even grid, (first + k × step) / scale, on held times, which are 64-bit
 * ticks or doubles of seconds, and counts the instants at or before a time. Grid::make first
 * limits the size of the three parts so that the later 128-bit products fit. placeInstant and
 * instantsAtOrBefore apply the same rounding, so an instant always counts as being at or before
 * its own placed time. placeTicks and placeSeconds place signed counts with a fraction of a step.
 */
#include "Framework/Timecode/Internal/HCTimecodeExact.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace hcdetail {

namespace {

    constexpr std::uint64_t MaximumTicks = std::numeric_limits<std::uint64_t>::max();

    int bitLength(UInt128 x)
    {
        // The count of leading zeros is undefined for 0, so each half is tested before it is used.
        // The results are 0 for 0 and 3 for 5.
        const auto high = static_cast<std::uint64_t>(x >> 64);
        if (high != 0)
            return 128 - __builtin_clzll(high);
        const auto low = static_cast<std::uint64_t>(x);
        return low == 0 ? 0 : 64 - __builtin_clzll(low);
    }

    std::uint64_t saturatedTicks(UInt128 ticks)
    {
        return ticks > MaximumTicks ? MaximumTicks : static_cast<std::uint64_t>(ticks);
    }

    // Numerators from 2^126 up stand for instants beyond every held time (2^126 / scale is above
    // 2^64), so they are saturated there.
    constexpr UInt128 BeyondAll = UInt128(1) << 126;

    // (first + k × step), the numerator of instant k.
    UInt128 instantNumerator(const Grid& grid, UInt128 k)
    {
        UInt128 product = 0;
        // Compared against BeyondAll - first so that the sum itself is never formed when it would
        // pass the limit.
        if (__builtin_mul_overflow(k, grid.step, &product) || product >= BeyondAll - grid.first)
            return BeyondAll;
        return grid.first + product;
    }

    // (a × b), saturated within the signed 128-bit range.
    Int128 saturatedProduct(Int128 a, UInt128 b)
    {
        Int128 product = 0;
        // Tested before the cast, since a larger b would turn negative as a signed number.
        if (b > static_cast<UInt128>(std::numeric_limits<Int128>::max())
            || __builtin_mul_overflow(a, static_cast<Int128>(b), &product))
            return a < 0 ? -static_cast<Int128>(BeyondAll) : static_cast<Int128>(BeyondAll);
        return std::clamp(product, -static_cast<Int128>(BeyondAll), static_cast<Int128>(BeyondAll));
    }

    double placedSeconds(const Grid& grid, UInt128 k)
    {
        return nearestDouble(instantNumerator(grid, k), grid.scale);
    }

    std::uint64_t secondsInstantsAtOrBefore(const Grid& grid, double time)
    {
        if (std::isnan(time))
            return 0;
        // Every later instant is placed no earlier than this one, so none can count. Negative
        // infinity ends here as well, which leaves only positive infinity for the next test.
        if (placedSeconds(grid, 0) > time)
            return 0;
        if (std::isinf(time))
            return MaximumTicks;
        // A first guess from doubles, then a bracket that widens until it holds the last instant at
        // or before the time, then halving.
        const double guess = (time * toDouble(grid.scale) - toDouble(grid.first)) / toDouble(grid.step);
        const std::uint64_t start = checkedInteger<std::uint64_t>(guess);
        // Candidates are judged by their placed double, not by the guess, so rounding in the guess
        // costs extra steps but cannot change the count.
        const auto atOrBefore = [&](std::uint64_t k) { return placedSeconds(grid, k) <= time; };
        std::uint64_t below = 0; // placed at or before the time
        std::uint64_t above = 0; // placed after it; 0 while none is known
        std::uint64_t width = 1;
        if (atOrBefore(start)) {
            below = start;
            // With a start of 10 and 15 as the last fitting instant, the probes are 11, 13 and 17,
            // which leaves 13 to 17 for the halving. The step is cut at MaximumTicks so that the
            // index cannot wrap.
            while (above == 0) {
                const std::uint64_t next = below + std::min(width, MaximumTicks - below);
                if (next == below)
                    return MaximumTicks;
                if (atOrBefore(next))
                    below = next;
                else
                    above = next;
                width *= 2;
            }
        } else {
            above = start;
            // Ends at index 0 at the latest, because that instant was already found to be at or
            // before the time.
            while (true) {
                const std::uint64_t next = above - std::min(width, above);
                if (atOrBefore(next)) {
                    below = next;
                    break;
                }
                above = next;
                width *= 2;
            }
        }
        while (above - below > 1) {
            const std::uint64_t middle = below + (above - below) / 2;
            (atOrBefore(middle) ? below : above) = middle;
        }
        // Indices start at 0, so the count is one more than the last index: instants 0 to 15 are
        // 16.
        return below == MaximumTicks ? MaximumTicks : below + 1;
    }

} // namespace

UInt128 greatestCommonDivisor(UInt128 a, UInt128 b)
{
    // With b = 0 the answer is a, so a grid whose first part is 0 reduces by the divisor of step
    // and scale alone.
    while (b != 0) {
        const UInt128 r = a % b;
        a = b;
        b = r;
    }
    return a;
}

Grid Grid::make(UInt128 first, UInt128 step, UInt128 scale)
{
    if (step == 0)
        step = 1;
    if (scale == 0)
        scale = 1;
    // With a scale of 61 bits, (2 × ticks + 1) × scale needs at most 126 bits, and a step or first
    // of 123 bits can still be doubled.
    const auto beyondBounds = [&] { return bitLength(scale) > 61 || bitLength(step) > 123 || bitLength(first) > 123; };
    // Ratios are exact whatever their parts, so they are reduced only to come within bounds.
    if (beyondBounds()) {
        if (const UInt128 common = greatestCommonDivisor(greatestCommonDivisor(step, scale), first); common > 1) {
            first /= common;
            step /= common;
            scale /= common;
        }
    }
    // All three parts lose the same number of low bits, which keeps their ratios approximately. A
    // step of 1 with a scale of 2^70 shifts by 10, vanishes, is raised to 1 and is marked tooFine.
    const int shift = std::max({ bitLength(scale) - 61, bitLength(step) - 123, bitLength(first) - 123, 0 });
    bool tooFine = false;
    if (shift > 0) {
        tooFine = bitLength(step) <= shift;
        first >>= shift;
        step = std::max<UInt128>(step >> shift, 1);
        scale = std::max<UInt128>(scale >> shift, 1);
    }
    return { first, step, scale, tooFine };
}

FloorDivision floorDivide(Int128 a, UInt128 b)
{
    // Negating as unsigned also works for the smallest signed value, whose magnitude has no signed
    // form.
    const UInt128 m = a >= 0 ? static_cast<UInt128>(a) : UInt128(0) - static_cast<UInt128>(a);
    const UInt128 q = quotient(m, b), r = m - q * b;
    if (a >= 0)
        return { static_cast<Int128>(q), r };
    // The remainder must lie from 0 up to b, so a negative inexact quotient goes one lower: -7 / 2
    // gives -4 with remainder 1.
    if (r == 0)
        return { -static_cast<Int128>(q), 0 };
    return { -static_cast<Int128>(q) - 1, b - r };
}

double nearestDouble(UInt128 num, UInt128 den)
{
    if (num == 0)
        return 0.0;
    // A quotient of 55 or 56 bits, num × 2^shift / den, with the remainder as the sticky part.
    const int shift = 55 - (bitLength(num) - bitLength(den));
    UInt128 q = 0, r = 0;
    // The denominator must not be 0. For 1/3 the shift is 56, and 2^56 / 3 is a quotient of 55
    // bits.
    if (shift <= 0) {
        const UInt128 d = den << -shift;
        q = num / d;
        r = num % d;
    } else if (bitLength(num) + shift <= 127) {
        const UInt128 n = num << shift;
        q = n / den;
        r = n % den;
    } else {
        // The shifted numerator would not fit: the last bits one at a time.
        q = num / den;
        r = num % den;
        // Long division in binary: r stays below den, and each round appends one bit to q.
        for (int i = 0; i < shift; ++i) {
            r <<= 1;
            q <<= 1;
            if (r >= den) {
                r -= den;
                q |= 1;
            }
        }
    }
    const int extra = bitLength(q) - 53;
    UInt128 mantissa = q >> extra;
    const UInt128 rest = q & ((UInt128(1) << extra) - 1);
    const UInt128 half = UInt128(1) << (extra - 1);
    // Rounds to nearest with ties to even. A remainder lifts an apparent tie above half. If the
    // mantissa grows to 2^53, it is still an exact double.
    if (rest > half || (rest == half && (r != 0 || (mantissa & 1) != 0)))
        ++mantissa;
    return std::ldexp(static_cast<double>(static_cast<std::uint64_t>(mantissa)), extra - shift);
}

Held placeInstant(const Grid& grid, UInt128 k, bool inSeconds)
{
    Held held;
    held.inSeconds = inSeconds;
    // Ticks round half up in integers: numerator 3 at scale 2 is (6 + 2) / 4 = 2.
    if (inSeconds)
        held.seconds = placedSeconds(grid, k);
    else
        held.ticks = saturatedTicks(quotient(2 * instantNumerator(grid, k) + grid.scale, 2 * grid.scale));
    return held;
}

std::uint64_t instantsAtOrBefore(const Grid& grid, const Held& time)
{
    // A step this fine was lost in scaling, so any positive time counts as past all instants.
    if (grid.tooFine && (time.inSeconds ? time.seconds > 0.0 : time.ticks > 0))
        return MaximumTicks;
    if (time.inSeconds)
        return secondsInstantsAtOrBefore(grid, time.seconds);
    // Instant k is held at or before T when first + k × step < (T + 1/2) × scale.
    const UInt128 limit = (2 * static_cast<UInt128>(time.ticks) + 1) * grid.scale;
    if (limit <= 2 * grid.first)
        return 0;
    const UInt128 twice = 2 * grid.step;
    // The bound is strict, hence the division rounding up. With first 0, step 3, scale 2 and 3
    // ticks, (14 + 5) / 6 = 3: the instants placed at 0, 2 and 3.
    return saturatedTicks(quotient(limit - 2 * grid.first + twice - 1, twice));
}

double stepsPast(const Grid& grid, std::uint64_t k, const Held& time)
{
    // The largest double below 1, so that the result never reaches the next instant. Infinite and
    // NaN seconds are returned unchanged.
    constexpr double belowOne = 1.0 - std::numeric_limits<double>::epsilon() / 2;
    double steps = 0.0;
    if (time.inSeconds) {
        if (!std::isfinite(time.seconds))
            return time.seconds;
        steps = (time.seconds - placedSeconds(grid, k)) * toDouble(grid.scale) / toDouble(grid.step);
    } else {
        const Int128 past = static_cast<Int128>(static_cast<UInt128>(time.ticks) * grid.scale)
            - static_cast<Int128>(instantNumerator(grid, k));
        // Rounding can hold an instant at a tick before its exact position, as 1.4 is held at 1;
        // that counts as no progress.
        if (past <= 0)
            return 0.0;
        steps = toDouble(static_cast<UInt128>(past)) / toDouble(grid.step);
    }
    return std::clamp(steps, 0.0, belowOne);
}

std::int64_t placeTicks(Int128 count, double fraction, UInt128 step, UInt128 scale)
{
    // The floor keeps the remainder nonnegative for negative counts too, so rounding needs one
    // rule. Count 3 with fraction 0.5, step 1 and scale 2 is 1 + 0.75, which rounds to 2.
    const FloorDivision whole = floorDivide(saturatedProduct(count, step), scale);
    const double past = (toDouble(whole.remainder) + fraction * toDouble(step)) / toDouble(scale);
    return saturated(whole.quotient + checkedInteger<std::int64_t>(past + 0.5));
}

double placeSeconds(Int128 offset, Int128 count, double fraction, UInt128 step, UInt128 scale)
{
    const Int128 exact = std::clamp(
        offset + saturatedProduct(count, step), -static_cast<Int128>(BeyondAll), static_cast<Int128>(BeyondAll));
    // nearestDouble takes unsigned parts, so the sign is set aside and restored. The whole steps
    // are rounded once, and the fraction is added afterwards in doubles.
    const UInt128 magnitude = exact < 0 ? UInt128(0) - static_cast<UInt128>(exact) : static_cast<UInt128>(exact);
    const double whole = nearestDouble(magnitude, scale);
    return (exact < 0 ? -whole : whole) + fraction * (toDouble(step) / toDouble(scale));
}

Ratio exactRatio(double x)
{
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(x), &exponent); // |x| = mantissa × 2^exponent, in [0.5, 1)
    // The sign is dropped, and the 53-bit mantissa becomes an integer without its trailing zeros:
    // 0.75 is 3 × 2^51 with power -53, which reduces to 3/4.
    auto bits = static_cast<std::uint64_t>(std::ldexp(mantissa, 53));
    int power = exponent - 53;
    const int zeros = bits == 0 ? 0 : __builtin_ctzll(bits);
    bits >>= zeros;
    power += zeros;
    // Whole values that need more than 62 bits are held at 2^62.
    if (power >= 0)
        return power + bitLength(bits) > 62 ? Ratio { UInt128(1) << 62, 1 } : Ratio { UInt128(bits) << power, 1 };
    // Denominators stay below 2^63: tiny values keep fewer bits (and stay above 0).
    const int excess = -power - 62;
    // A shift by 64 or more is undefined for this type, so that case is answered with 1 directly.
    if (excess > 0)
        bits = excess >= 64 ? 1 : std::max<std::uint64_t>(bits >> excess, 1);
    return { bits, UInt128(1) << std::min(-power, 62) };
}

} // namespace hcdetail
