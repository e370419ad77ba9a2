#pragma once

#include <cstdint>
#include <string_view>

// The defaults of the timecode formatter's deputy properties, exported for hosts; the deputies'
// initialisers use the same values.

inline constexpr bool QorTimecodeFormatterDefaultSMPTEDisplaysHours = true;
inline constexpr bool QorTimecodeFormatterDefaultSMPTEDisplaysSubframes = false;
inline constexpr bool QorTimecodeFormatterDefaultSMPTEDisplaysQuarterFrames = false;
inline constexpr bool QorTimecodeFormatterDefaultSMPTEHas24HourRollover = true;
inline constexpr std::int64_t QorTimecodeFormatterDefaultODTSecondsDecimalPlaces = 6;
/// Fields joined by a space.
inline constexpr std::int64_t QorTimecodeFormatterDefaultMSeparator = 1;
inline constexpr bool QorTimecodeFormatterDefaultMDisplaysDivisionsAndTicks = true;
inline constexpr bool QorTimecodeFormatterDefaultMIsDivisionsFieldDropped = false;
inline constexpr std::int64_t QorTimecodeFormatterDefaultMBeatsDecimalPlaces = 3;
inline constexpr std::int64_t QorTimecodeFormatterDefaultHMSSecondsDecimalPlaces = 3;
inline constexpr bool QorTimecodeFormatterDefaultHMSHas24HourRollover = false;
/// Feet and frames joined by "+".
inline constexpr std::int64_t QorTimecodeFormatterDefaultFFSeparator = 1;
inline constexpr bool QorTimecodeFormatterDefaultFFDisplaysQuarterFrames = false;

/// Posted on the default centre with the formatter as object whenever the layout of its text can
/// change; after a change of minimum or maximum the user information holds
/// `HCTimecodeFormatterMinOrMaxChangedKey` = YES.
inline constexpr std::string_view HCTimecodeFormatterFormatChangedNotification
    = "HCTimecodeFormatterFormatChangedNotification";
inline constexpr std::string_view HCTimecodeFormatterMinOrMaxChangedKey = "HCTimecodeFormatterMinOrMaxChanged";
