#pragma once

#include <cstdint>

/// The display format of a timecode formatter; each format has exactly one deputy class. Any
/// other value has no deputy, so the formatter then formats and parses nothing.
using HCTimecodeFormat = std::int64_t;

/// Hours, minutes, seconds and frames, with optional subframes or quarter frames.
inline constexpr HCTimecodeFormat HCTimecodeFormatSMPTE = 0;
/// Hours, minutes and decimal seconds.
inline constexpr HCTimecodeFormat HCTimecodeFormatHMS = 1;
/// A count of video frames.
inline constexpr HCTimecodeFormat HCTimecodeFormatVideoFrames = 2;
/// A count of audio sample frames.
inline constexpr HCTimecodeFormat HCTimecodeFormatAudioFrames = 3;
/// Seconds with decimals.
inline constexpr HCTimecodeFormat HCTimecodeFormatSeconds = 4;
/// Bars, beats, divisions and ticks.
inline constexpr HCTimecodeFormat HCTimecodeFormatBarsBeats = 5;
/// Film feet and frames.
inline constexpr HCTimecodeFormat HCTimecodeFormatFeetFrames = 6;

inline constexpr HCTimecodeFormat HCTimecodeFormatCount = 7;

/// The value interface a deputy needs of the values it handles; None for a deputy that has not
/// said.
enum class HCTimecodeValueProtocol {
    None,
    SMPTE,
    HMS,
    OneDimensionalVideo,
    OneDimensionalAudio,
    OneDimensionalTime,
    Measured,
    FeetFrames,
};
