#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

namespace plat {

/// How a value that falls between two ticks of the target time scale is made whole:
///
///   exact ticks               -1.5  -1.25   1.25   1.5
///   HalfAwayFromZero            -2     -1      1     2
///   TowardZero                  -1     -1      1     1
///   AwayFromZero                -2     -2      2     2
///   TowardPositiveInfinity      -1     -1      2     2
///   TowardNegativeInfinity      -2     -2      1     1
enum class MediaTimeRounding {
    HalfAwayFromZero,
    TowardZero,
    AwayFromZero,
    TowardPositiveInfinity,
    TowardNegativeInfinity,
};

/// An exact point or length of media time: `value` ticks of `timescale` ticks per second, in the
/// timeline `epoch`. A plain value, trivially copyable, passed by value.
///
/// Kinds, from the flags (the has-been-rounded bit never changes the kind):
///   invalid    ValidFlag clear (whatever else is set), or a numeric-looking time whose scale is 0
///   indefinite ValidFlag | IndefiniteFlag, or both infinity flags at once
///   +inf, -inf ValidFlag | PositiveInfinityFlag, ValidFlag | NegativeInfinityFlag
///   numeric    (flags & ImpliedValueMask) == ValidFlag; the time is value / timescale seconds
///
/// Normal form of every result: a numeric result has 0 < timescale <= INT32_MAX and keeps
/// HasBeenRoundedFlag once any step that made it was inexact; a non-numeric result is exactly one
/// of invalid(), positiveInfinity(), negativeInfinity() or indefinite(). A negative time scale is
/// only ever read (from raw fields): value / timescale as written, so -3600/-2400 is 1.5 s.
///
/// Overflow rule: arithmetic runs on exact 128-bit intermediates and rounds at most once. A numeric
/// result whose value does not fit in 64 bits becomes positiveInfinity() or negativeInfinity() by
/// its sign; an epoch that overflows makes the result invalid(). Nothing wraps silently.
struct MediaTime {
    std::int64_t value {};
    std::int32_t timescale {};
    std::uint32_t flags {};
    std::int64_t epoch {};

    static constexpr std::uint32_t ValidFlag = 1;
    static constexpr std::uint32_t HasBeenRoundedFlag = 2;
    static constexpr std::uint32_t PositiveInfinityFlag = 4;
    static constexpr std::uint32_t NegativeInfinityFlag = 8;
    static constexpr std::uint32_t IndefiniteFlag = 16;
    /// The flags that decide whether a time is numeric.
    static constexpr std::uint32_t ImpliedValueMask
        = ValidFlag | PositiveInfinityFlag | NegativeInfinityFlag | IndefiniteFlag;

    /// 0/1, valid, epoch 0.
    static constexpr MediaTime zero() noexcept { return { 0, 1, ValidFlag, 0 }; }
    /// All fields 0.
    static constexpr MediaTime invalid() noexcept { return {}; }
    static constexpr MediaTime positiveInfinity() noexcept { return { 0, 0, ValidFlag | PositiveInfinityFlag, 0 }; }
    static constexpr MediaTime negativeInfinity() noexcept { return { 0, 0, ValidFlag | NegativeInfinityFlag, 0 }; }
    static constexpr MediaTime indefinite() noexcept { return { 0, 0, ValidFlag | IndefiniteFlag, 0 }; }

    /// value/timescale in epoch 0; invalid() when timescale <= 0.
    static constexpr MediaTime make(std::int64_t value, std::int32_t timescale) noexcept
    {
        return makeWithEpoch(value, timescale, 0);
    }
    /// invalid() when timescale <= 0.
    static constexpr MediaTime makeWithEpoch(std::int64_t value, std::int32_t timescale, std::int64_t epoch) noexcept
    {
        if (timescale <= 0)
            return invalid();
        return { value, timescale, ValidFlag, epoch };
    }
    /// `seconds` at `preferredTimescale`, halves away from zero (exact from the double's bits; the
    /// has-been-rounded flag when the product is not whole). When the value does not fit in 64 bits
    /// the scale is halved (integer division) until it does; beyond even scale 1, +/- infinity.
    /// NaN and preferredTimescale <= 0 give invalid(); +/- infinite seconds give +/- infinity.
    static MediaTime makeWithSeconds(double seconds, std::int32_t preferredTimescale) noexcept;

    constexpr bool isValid() const noexcept { return (flags & ValidFlag) != 0; }
    /// Valid, neither infinite nor indefinite; the has-been-rounded flag is ignored. Reads only the
    /// flags, so a raw time with scale 0 passes here yet counts as invalid in the arithmetic.
    constexpr bool isNumeric() const noexcept { return (flags & ImpliedValueMask) == ValidFlag; }
    constexpr bool isPositiveInfinity() const noexcept
    {
        return (flags & ImpliedValueMask) == (ValidFlag | PositiveInfinityFlag);
    }
    constexpr bool isNegativeInfinity() const noexcept
    {
        return (flags & ImpliedValueMask) == (ValidFlag | NegativeInfinityFlag);
    }
    constexpr bool isIndefinite() const noexcept
    {
        return isValid()
            && ((flags & IndefiniteFlag)
                || (flags & (PositiveInfinityFlag | NegativeInfinityFlag))
                    == (PositiveInfinityFlag | NegativeInfinityFlag));
    }
    constexpr bool hasBeenRounded() const noexcept { return (flags & HasBeenRoundedFlag) != 0; }

    /// The same four fields. 48/48 and 1/1 differ here; compare() orders by the time itself.
    friend constexpr bool operator==(const MediaTime&, const MediaTime&) noexcept = default;
};

static_assert(std::is_trivially_copyable_v<MediaTime> && sizeof(MediaTime) == 24);

/// `time` in ticks of `newScale`, keeping its epoch. A non-numeric time comes back as its constant;
/// newScale <= 0 gives invalid(); a value beyond 64 bits gives +/- infinity. An unchanged scale
/// returns the time as it is.
MediaTime convertScale(
    MediaTime time, std::int32_t newScale, MediaTimeRounding rounding = MediaTimeRounding::HalfAwayFromZero) noexcept;

/// -1, 0 or 1, exact across time scales (1/3 and 333333/1000000 differ) and a total order:
///
///   invalid  <  -infinity  <  numeric  <  +infinity  <  indefinite
///                             (epoch first, then the value)
///
/// All invalid times are equal to one another, and so are the times of each other kind; epochs
/// matter only between numeric times. Invalid sorts first as the absence of a time; indefinite
/// sorts last, past every known time.
int compare(MediaTime a, MediaTime b) noexcept;

/// a + b. Numeric sums are exact at the least common multiple of the two scales when that is at most
/// INT32_MAX; otherwise the sum is rounded (halves away from zero) once, at the larger of the two
/// scales, and flagged. The epochs add, so a time plus a length (epoch 0) stays in its timeline.
///
///   a \ b      numeric     +inf        -inf        indefinite  invalid
///   numeric    sum         +inf        -inf        indefinite  invalid
///   +inf       +inf        +inf        indefinite  indefinite  invalid
///   -inf       -inf        indefinite  -inf        indefinite  invalid
///   indefinite indefinite  indefinite  indefinite  indefinite  invalid
///   invalid    invalid     invalid     invalid     invalid     invalid
///
/// The exact sum must fit in 64 bits at the chosen scale, else it is +/- infinity, even where a
/// coarser scale could hold it (INT64_MAX/1 + 0/2 is +infinity).
MediaTime add(MediaTime a, MediaTime b) noexcept;

/// a - b, by the rules of add() with b negated (so +inf - +inf is indefinite); the epochs subtract.
MediaTime subtract(MediaTime a, MediaTime b) noexcept;

/// value / timescale, the nearest double whenever a double holds the value exactly; NaN for invalid
/// and indefinite times, +/- infinity for the infinities.
double seconds(MediaTime time) noexcept;

/// "{48/48 = 1.000}" with the seconds to three places (never localised), ", rounded" and
/// ", epoch 2" added when they apply; "{INVALID}", "{+INFINITY}", "{-INFINITY}", "{INDEFINITE}".
std::string description(MediaTime time);

} // namespace plat
