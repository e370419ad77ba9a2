#include "Platform/Media/MediaTime.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>

namespace plat {

namespace {

    // A 64-bit value times a 32-bit scale needs 95 bits, a 95-bit sum times a scale 126: every
    // intermediate below fits, so only the final narrowing can overflow.
    __extension__ typedef __int128 Int128;
    __extension__ typedef unsigned __int128 UInt128;

    constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();
    constexpr std::int32_t Int32Max = std::numeric_limits<std::int32_t>::max();

    // Declared in the order compare() ranks the kinds.
    enum class Kind { Invalid, NegativeInfinity, Numeric, PositiveInfinity, Indefinite };

    Kind kindOf(MediaTime t) noexcept
    {
        if (!t.isValid())
            return Kind::Invalid;
        if (t.isIndefinite())
            return Kind::Indefinite;
        if (t.isPositiveInfinity())
            return Kind::PositiveInfinity;
        if (t.isNegativeInfinity())
            return Kind::NegativeInfinity;
        return t.timescale == 0 ? Kind::Invalid : Kind::Numeric;
    }

    MediaTime constantOf(Kind kind) noexcept
    {
        switch (kind) {
        case Kind::NegativeInfinity:
            return MediaTime::negativeInfinity();
        case Kind::PositiveInfinity:
            return MediaTime::positiveInfinity();
        case Kind::Indefinite:
            return MediaTime::indefinite();
        case Kind::Invalid:
        case Kind::Numeric:
            break;
        }
        return MediaTime::invalid();
    }

    // A numeric time as ticks over a positive scale, so raw negative scales need no special cases.
    struct Ratio {
        Int128 ticks;
        std::int64_t scale;
    };

    Ratio ratioOf(MediaTime t) noexcept
    {
        if (t.timescale < 0)
            return { -Int128(t.value), -std::int64_t(t.timescale) };
        return { t.value, t.timescale };
    }

    // numerator / denominator (denominator > 0) made whole; `inexact` is set when a remainder was dropped.
    Int128 divideRounding(Int128 numerator, Int128 denominator, MediaTimeRounding rounding, bool& inexact) noexcept
    {
        Int128 quotient = numerator / denominator;
        Int128 remainder = numerator % denominator;
        inexact = remainder != 0;
        if (!inexact)
            return quotient;
        int away = numerator < 0 ? -1 : 1;
        switch (rounding) {
        case MediaTimeRounding::HalfAwayFromZero: {
            Int128 twice = remainder < 0 ? -2 * remainder : 2 * remainder;
            return twice >= denominator ? quotient + away : quotient;
        }
        case MediaTimeRounding::TowardZero:
            return quotient;
        case MediaTimeRounding::AwayFromZero:
            return quotient + away;
        case MediaTimeRounding::TowardPositiveInfinity:
            return numerator > 0 ? quotient + 1 : quotient;
        case MediaTimeRounding::TowardNegativeInfinity:
            return numerator < 0 ? quotient - 1 : quotient;
        }
        return quotient;
    }

    bool fitsInt64(Int128 v) noexcept
    {
        return v >= Int64Min && v <= Int64Max;
    }

    // The normal form of a numeric result, or the infinity its sign overflows to.
    MediaTime numericResult(Int128 ticks, std::int32_t scale, std::int64_t epoch, bool rounded) noexcept
    {
        if (!fitsInt64(ticks))
            return ticks > 0 ? MediaTime::positiveInfinity() : MediaTime::negativeInfinity();
        std::uint32_t flags = MediaTime::ValidFlag | (rounded ? MediaTime::HasBeenRoundedFlag : 0);
        return { std::int64_t(ticks), scale, flags, epoch };
    }

    int sign(Int128 v) noexcept
    {
        return (v > 0) - (v < 0);
    }

    int bitWidth(UInt128 v) noexcept
    {
        auto high = static_cast<std::uint64_t>(v >> 64);
        return high ? 64 + std::bit_width(high) : std::bit_width(static_cast<std::uint64_t>(v));
    }

    // seconds * scale made whole, halves away from zero, computed from the double's exact bits.
    // Answers false when the result does not fit in 64 bits.
    bool secondsToTicks(double seconds, std::int32_t scale, std::int64_t& ticks, bool& inexact) noexcept
    {
        int exponent = 0;
        double fraction = std::frexp(seconds, &exponent);
        // seconds = mantissa * 2^(exponent - 53) with a whole 53-bit mantissa.
        auto mantissa = static_cast<std::int64_t>(std::ldexp(fraction, 53));
        exponent -= 53;
        Int128 product = Int128(mantissa) * scale;
        inexact = false;
        if (exponent >= 0) {
            // Checked before shifting so the 128-bit product cannot overflow either.
            if (bitWidth(static_cast<UInt128>(product < 0 ? -product : product)) + exponent > 64)
                return false;
            Int128 result = product * (Int128(1) << exponent);
            if (!fitsInt64(result))
                return false;
            ticks = std::int64_t(result);
            return true;
        }
        int shift = -exponent;
        // Past 2^100 the 85-bit product rounds to zero whatever its bits.
        if (shift > 100) {
            inexact = product != 0;
            ticks = 0;
            return true;
        }
        Int128 result = divideRounding(product, Int128(1) << shift, MediaTimeRounding::HalfAwayFromZero, inexact);
        if (!fitsInt64(result))
            return false;
        ticks = std::int64_t(result);
        return true;
    }

    bool addEpochs(std::int64_t a, std::int64_t b, std::int64_t& sum) noexcept
    {
        return !__builtin_add_overflow(a, b, &sum);
    }

    MediaTime addSigned(MediaTime a, MediaTime b, bool negateB) noexcept
    {
        Kind ka = kindOf(a);
        Kind kb = kindOf(b);
        if (negateB) {
            if (kb == Kind::PositiveInfinity)
                kb = Kind::NegativeInfinity;
            else if (kb == Kind::NegativeInfinity)
                kb = Kind::PositiveInfinity;
        }
        if (ka == Kind::Invalid || kb == Kind::Invalid)
            return MediaTime::invalid();
        if (ka == Kind::Indefinite || kb == Kind::Indefinite)
            return MediaTime::indefinite();
        bool infiniteA = ka != Kind::Numeric;
        bool infiniteB = kb != Kind::Numeric;
        if (infiniteA && infiniteB)
            return ka == kb ? constantOf(ka) : MediaTime::indefinite();
        if (infiniteA || infiniteB)
            return constantOf(infiniteA ? ka : kb);

        std::int64_t epoch = 0;
        bool epochOverflow
            = negateB ? __builtin_sub_overflow(a.epoch, b.epoch, &epoch) : !addEpochs(a.epoch, b.epoch, epoch);
        if (epochOverflow)
            return MediaTime::invalid();

        Ratio ra = ratioOf(a);
        Ratio rb = ratioOf(b);
        if (negateB)
            rb.ticks = -rb.ticks;
        bool rounded = a.hasBeenRounded() || b.hasBeenRounded();
        std::int64_t common = std::lcm(ra.scale, rb.scale); // at most 2^62
        Int128 sum = ra.ticks * (common / ra.scale) + rb.ticks * (common / rb.scale);
        if (common <= Int32Max)
            return numericResult(sum, std::int32_t(common), epoch, rounded);
        // A raw scale of INT32_MIN reads as 2^31, one past the largest scale a result may have.
        auto target = static_cast<std::int32_t>(std::min<std::int64_t>(std::max(ra.scale, rb.scale), Int32Max));
        bool inexact = false;
        Int128 ticks = divideRounding(sum * target, common, MediaTimeRounding::HalfAwayFromZero, inexact);
        return numericResult(ticks, target, epoch, rounded || inexact);
    }

} // namespace

MediaTime MediaTime::makeWithSeconds(double seconds, std::int32_t preferredTimescale) noexcept
{
    if (preferredTimescale <= 0 || std::isnan(seconds))
        return invalid();
    if (std::isinf(seconds))
        return seconds > 0 ? positiveInfinity() : negativeInfinity();
    for (std::int32_t scale = preferredTimescale; scale >= 1; scale /= 2) {
        std::int64_t ticks = 0;
        bool inexact = false;
        if (secondsToTicks(seconds, scale, ticks, inexact))
            return { ticks, scale, ValidFlag | (inexact ? HasBeenRoundedFlag : 0), 0 };
    }
    return seconds > 0 ? positiveInfinity() : negativeInfinity();
}

MediaTime convertScale(MediaTime time, std::int32_t newScale, MediaTimeRounding rounding) noexcept
{
    Kind kind = kindOf(time);
    if (kind != Kind::Numeric)
        return constantOf(kind);
    if (newScale <= 0)
        return MediaTime::invalid();
    if (time.timescale == newScale)
        return time;
    Ratio r = ratioOf(time);
    bool inexact = false;
    Int128 ticks = divideRounding(r.ticks * newScale, r.scale, rounding, inexact);
    return numericResult(ticks, newScale, time.epoch, time.hasBeenRounded() || inexact);
}

int compare(MediaTime a, MediaTime b) noexcept
{
    Kind ka = kindOf(a);
    Kind kb = kindOf(b);
    if (ka != kb)
        return ka < kb ? -1 : 1;
    if (ka != Kind::Numeric)
        return 0;
    if (a.epoch != b.epoch)
        return a.epoch < b.epoch ? -1 : 1;
    Ratio ra = ratioOf(a);
    Ratio rb = ratioOf(b);
    return sign(ra.ticks * rb.scale - rb.ticks * ra.scale);
}

MediaTime add(MediaTime a, MediaTime b) noexcept
{
    return addSigned(a, b, false);
}

MediaTime subtract(MediaTime a, MediaTime b) noexcept
{
    return addSigned(a, b, true);
}

double seconds(MediaTime time) noexcept
{
    switch (kindOf(time)) {
    case Kind::Numeric:
        break;
    case Kind::PositiveInfinity:
        return std::numeric_limits<double>::infinity();
    case Kind::NegativeInfinity:
        return -std::numeric_limits<double>::infinity();
    case Kind::Invalid:
    case Kind::Indefinite:
        return std::numeric_limits<double>::quiet_NaN();
    }
    // A value a double holds exactly gives one correctly rounded division. Wider values go through
    // long double, which holds them exactly, so only the final narrowing rounds again.
    auto exact = static_cast<long double>(time.value);
    auto approximate = static_cast<double>(time.value);
    if (static_cast<long double>(approximate) == exact)
        return approximate / static_cast<double>(time.timescale);
    return static_cast<double>(exact / static_cast<long double>(time.timescale));
}

std::string description(MediaTime time)
{
    switch (kindOf(time)) {
    case Kind::Numeric:
        break;
    case Kind::Invalid:
        return "{INVALID}";
    case Kind::PositiveInfinity:
        return "{+INFINITY}";
    case Kind::NegativeInfinity:
        return "{-INFINITY}";
    case Kind::Indefinite:
        return "{INDEFINITE}";
    }
    // Up to 2^63 seconds with three places; to_chars ignores the locale's decimal separator.
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, seconds(time), std::chars_format::fixed, 3);
    std::string secondsText = error == std::errc() ? std::string(buffer, end) : std::string("?");
    // Appended piece by piece: GCC 12 at -O3 gives a false -Wrestrict on chains of string operator+.
    std::string text = "{";
    text += std::to_string(time.value);
    text += '/';
    text += std::to_string(time.timescale);
    text += " = ";
    text += secondsText;
    if (time.hasBeenRounded())
        text += ", rounded";
    if (time.epoch != 0) {
        text += ", epoch ";
        text += std::to_string(time.epoch);
    }
    text += '}';
    return text;
}

} // namespace plat
