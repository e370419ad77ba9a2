#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

/// Film gauge and perforation of an extended timecode; it fixes how many frames make a foot.
/// Any other value counts 16 frames per foot and has no name.
using HCFilmType = std::int64_t;

inline constexpr HCFilmType HCFilmType_16mm = 0; // 40 frames per foot
inline constexpr HCFilmType HCFilmType_35mm_4perf = 1; // 16
inline constexpr HCFilmType HCFilmType_35mm_3perf = 2; // 64 frames per 3 feet: 21, 21, 22
inline constexpr HCFilmType HCFilmType_35mm_2perf = 3; // 32
inline constexpr HCFilmType HCFilmType_70mm_5perf = 4; // 12.8
inline constexpr HCFilmType HCFilmType_35mm_8perf = 5; // 8
inline constexpr HCFilmType HCFilmType_65mm_5perf = 6; // 24
inline constexpr HCFilmType HCFilmType_65mm_8perf = 7; // 15
inline constexpr HCFilmType HCFilmType_65mm_12perf = 8; // 10
inline constexpr HCFilmType HCFilmType_65mm_15perf = 9; // 8

/// A film position: feet, frames within the foot (from 0) and quarter frames (0 to 3).
struct HCFeetFramesPosition {
    std::int64_t feet {};
    std::int64_t frames {};
    std::int64_t quarterFrames {};
    friend constexpr bool operator==(const HCFeetFramesPosition&, const HCFeetFramesPosition&) = default;
};

/// "HCFilmType_16mm" ... "HCFilmType_65mm_15perf"; none above 9.
std::optional<std::string_view> privateDescriptionForFilmType(std::uint64_t filmType);

/// Frames per foot of a film type: 64/3 for 35mm 3-perf, 16 for unknown types.
double privateFramesPerFootForFilmType(HCFilmType filmType);

/// a + b by the 35mm 3-perf layout, where foot k holds 22 frames when k mod 3 = 2, else 21:
///
///   foot      0          1          2           3 ...
///   frames    0..20      21..41     42..63      64..
///
/// Quarter frames carry into frames, frames into feet by the length of each foot in turn.
HCFeetFramesPosition private35mm3perfAddFFQ(HCFeetFramesPosition a, HCFeetFramesPosition b);

/// a - b by the 35mm 3-perf layout. A result below zero comes back as b - a with its leading
/// nonzero field (feet, else frames, else quarter frames) negated.
HCFeetFramesPosition private35mm3perfSubtractFFQ(HCFeetFramesPosition a, HCFeetFramesPosition b);
