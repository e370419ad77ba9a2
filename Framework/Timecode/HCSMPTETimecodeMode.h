#pragma once

#include <cstdint>

/// The mode in which a video timecode is read: frame rate, the nominal rate its SMPTE fields count
/// by, and whether those fields count frames (plain or drop frame) or show clock time ("duration").
/// 0 to 17 are defined; any other value is an unknown mode, which is stored but never read.
using HCSMPTETimecodeMode = std::int64_t;

//                                                          frames per second  SMPTE fields
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_23976Duration = 0; // 24/1.001  clock time
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_23976 = 1; // 24/1.001  counted at 24
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_24 = 2;
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_25 = 3;
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_2997Duration = 4; // 30/1.001  clock time
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_2997 = 5; // 30/1.001  counted at 30
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_2997Drop = 6; // 30/1.001  drop frame
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_30 = 7;
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_50 = 8;
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_5994Duration = 9; // 60/1.001  clock time
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_5994 = 10; // 60/1.001  counted at 60
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_5994Drop = 11; // 60/1.001  drop frame
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_60 = 12;
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_90 = 13;
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_100 = 14;
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeMode_120 = 15;
/// Frame rate and time scale from the timecode's custom-mode record.
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeModeCustom = 16;
/// No frame information at all: asking for frames or fields is a programming error.
inline constexpr HCSMPTETimecodeMode HCSMPTETimecodeModeInvalid = 17;

/// Ticks per second in which a timecode holds its time.
/// The MPEG system clock rate: the time scale of custom modes with a fractional frame rate.
inline constexpr std::uint64_t HCTimecodeSCRTimeRate = 27000000;
/// Hold the time as a double of seconds instead of a media time.
inline constexpr std::uint64_t HCTimecodeUseSeconds = 0;
/// Use the best time scale of the timecode's mode.
inline constexpr std::uint64_t HCTimecodeBestTimeRate = 18446744073709551615ull;
