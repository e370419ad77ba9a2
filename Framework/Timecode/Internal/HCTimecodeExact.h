#pragma once

#include "Framework/Timecode/Internal/HCTimecodeSupport.h"

#include <cstdint>

// Exact time arithmetic of the timecode values. A value holds the magnitude of its time as whole
// ticks of a time scale or as a double of seconds, and every unit it is read in (video frames,
// audio frames, musical ticks, seconds of clock time) is an exact ratio of that held unit. An
// instant written (the start of frame k, say) is held at the representable time nearest to its
// exact value: the nearest tick (halves up) or the nearest double. A count read is the number of
// such held instants at or before the time, so what was written reads back as written:
//
//   exact starts     0        D        2D       3D          (D = 1148936.17... ticks at 23.5 fps)
//   held at          0        1148936  2297872  3446809
//   frames read      0 .................1 ........2 ........3
namespace hcdetail {

/// A time's magnitude in the unit it is held in.
struct Held {
    bool inSeconds = false;
    std::uint64_t ticks = 0; // as a media time
    double seconds = 0.0; // held in seconds: at least 0, or NaN, or +infinity
};

/// A held magnitude with the ticks per second of its media time (1 in seconds).
struct HeldTime {
    Held held;
    std::uint64_t scale = 1;
};

/// Whole frames and how far a time lies past the last, in frames.
struct FrameCount {
    std::uint64_t whole = 0;
    double fraction = 0.0;
};

/// The instants (first + k × step) / scale of the held unit, for k = 0, 1, 2, ...
struct Grid {
    UInt128 first = 0;
    UInt128 step = 1;
    UInt128 scale = 1;
    /// The steps are finer than the arithmetic resolves (below 2^-61 of the held unit, only from
    /// tempos and rates no material has): every instant after the first counts as past.
    bool tooFine = false;

    /// The parts as given when they are within what the arithmetic below takes (scale below 2^62,
    /// step and first below 2^124); beyond, reduced by their common factor and, if still beyond
    /// (only rates and tempos far outside any real use come near), shifted down together, which
    /// keeps the instants to about 60 bits.
    static Grid make(UInt128 first, UInt128 step, UInt128 scale);
};

/// a / b, by the 64-bit division when both fit 64 bits (as nearly all do).
inline UInt128 quotient(UInt128 a, UInt128 b)
{
    if ((a >> 64) == 0 && (b >> 64) == 0)
        return static_cast<std::uint64_t>(a) / static_cast<std::uint64_t>(b);
    return a / b;
}

/// The double nearest to x by way of 64 bits when it fits (as nearly every count does).
inline double toDouble(UInt128 x)
{
    return (x >> 64) == 0 ? static_cast<double>(static_cast<std::uint64_t>(x)) : static_cast<double>(x);
}

/// floor(a / b) for b > 0, and the remainder in [0, b).
struct FloorDivision {
    Int128 quotient;
    UInt128 remainder;
};
FloorDivision floorDivide(Int128 a, UInt128 b);

/// The double nearest to num / den (halves to even); num below 2^127, den from 1 to 2^127.
double nearestDouble(UInt128 num, UInt128 den);

/// Instant k as it is held: the nearest tick (halves up, saturated to 2^64 - 1) or the nearest
/// double (instants beyond 2^64 seconds are held at about that).
Held placeInstant(const Grid& grid, UInt128 k, bool inSeconds);
/// How many instants, as they are held, lie at or before `time` (saturated); NaN seconds lie
/// before every instant, infinite seconds after all of them.
std::uint64_t instantsAtOrBefore(const Grid& grid, const Held& time);
/// How far `time` lies past instant k, in steps, within [0, 1); the time itself when it is NaN
/// or infinite seconds.
double stepsPast(const Grid& grid, std::uint64_t k, const Held& time);

/// The ticks of (count + fraction) steps of (step / scale) ticks: the exact count placed at the
/// nearest tick, halves up, with the fraction's ticks added the way a fraction of a frame always
/// was (`step / scale × fraction + 0.5`, truncated); saturated to the signed 64-bit range.
std::int64_t placeTicks(Int128 count, double fraction, UInt128 step, UInt128 scale);
/// The seconds of offset / scale + (count + fraction) steps of (step / scale) seconds: the exact
/// part placed at the nearest double, then the fraction's seconds added.
double placeSeconds(Int128 offset, Int128 count, double fraction, UInt128 step, UInt128 scale);

/// A positive double as an exact ratio, for rates and tempos: x = num / den, both below 2^63.
/// Exact from 2^-9 to 2^62; larger values are taken as 2^62, smaller ones keep fewer bits.
struct Ratio {
    UInt128 num = 0;
    UInt128 den = 1;
};
Ratio exactRatio(double x);

/// The greatest common divisor (0 only for two zeros).
UInt128 greatestCommonDivisor(UInt128 a, UInt128 b);

} // namespace hcdetail
