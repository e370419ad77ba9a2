#pragma once

#include "Framework/Timecode/HCSMPTETimecodeMode.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace hcdetail {

enum class FieldKind { ClockTime, FrameCount, DropFrameCount };

/// How the SMPTE fields of a counting mode label its frames: `perSecond` labels to a second, and
/// in drop frame the labels 0 .. dropped-1 skipped at second 0 of every minute that is not a
/// multiple of ten, so a ten-minute block holds one full minute and nine short ones:
///
///   minute of the block   0                      1 .. 9
///   second 0              labels 0 .. n-1        labels D .. n-1
///   frames                60n                    60n - D  (perMinute)
struct LabelGeometry {
    std::uint64_t perSecond = 1;
    std::uint64_t dropped = 0;
    std::uint64_t perMinute = 60;
    std::uint64_t perTenMinutes = 600;
    std::uint64_t perHour = 3600;

    /// `perSecond` from 1 to 2^40 (larger rates are taken as 2^40); drop frame drops 2 labels a
    /// minute per 30 labels a second.
    static constexpr LabelGeometry of(std::uint64_t perSecond, bool drop)
    {
        // (600n - 9D and 3600n - 54D are the counts 600n - 18n/30 and 3600n - 108n/30.)
        constexpr std::uint64_t largest = std::uint64_t(1) << 40;
        const std::uint64_t n = perSecond < 1 ? 1 : (perSecond > largest ? largest : perSecond);
        const std::uint64_t d = drop ? 2 * n / 30 : 0;
        return { n, d, 60 * n - d, 600 * n - 9 * d, 3600 * n - 54 * d };
    }
};

/// Exact frames per second: `frames` frames in `per` seconds.
struct ExactRate {
    std::uint64_t frames = 30;
    std::uint64_t per = 1;
};

struct ModeInfo {
    std::string_view name;
    double videoFrameRate;
    double nominalFrameRate;
    FieldKind fields;
    std::uint64_t minimumTickRate;
    ExactRate rate;
    LabelGeometry labels;
};

// The 1000/1001 rates are written as the same quotients everywhere: frame rates are compared with ==.
inline constexpr double Rate23976 = 24.0 / 1.001;
inline constexpr double Rate2997 = 30.0 / 1.001;
inline constexpr double Rate5994 = 60.0 / 1.001;

namespace modetable {
    constexpr ModeInfo row(std::string_view name, double video, double nominal, FieldKind fields,
        std::uint64_t minimumTickRate, ExactRate rate, std::uint64_t labelsPerSecond)
    {
        return { name, video, nominal, fields, minimumTickRate, rate,
            LabelGeometry::of(labelsPerSecond, fields == FieldKind::DropFrameCount) };
    }
    constexpr auto clock = FieldKind::ClockTime;
    constexpr auto count = FieldKind::FrameCount;
    constexpr auto drop = FieldKind::DropFrameCount;
} // namespace modetable

// Modes 0 to 15; the custom and invalid modes take their facts elsewhere. Duration modes show
// clock time and use no labels.
inline constexpr auto modeTable = std::to_array<ModeInfo>({
    modetable::row(
        "HCSMPTETimecodeMode_23976Duration", Rate23976, Rate23976, modetable::clock, 1920000, { 24000, 1001 }, 24),
    modetable::row("HCSMPTETimecodeMode_23976", Rate23976, 24.0, modetable::count, 1920000, { 24000, 1001 }, 24),
    modetable::row("HCSMPTETimecodeMode_24", 24.0, 24.0, modetable::count, 1920, { 24, 1 }, 24),
    modetable::row("HCSMPTETimecodeMode_25", 25.0, 25.0, modetable::count, 2000, { 25, 1 }, 25),
    modetable::row(
        "HCSMPTETimecodeMode_2997Duration", Rate2997, Rate2997, modetable::clock, 2400000, { 30000, 1001 }, 30),
    modetable::row("HCSMPTETimecodeMode_2997", Rate2997, 30.0, modetable::count, 2400000, { 30000, 1001 }, 30),
    modetable::row("HCSMPTETimecodeMode_2997Drop", Rate2997, 30.0, modetable::drop, 2400000, { 30000, 1001 }, 30),
    modetable::row("HCSMPTETimecodeMode_30", 30.0, 30.0, modetable::count, 2400, { 30, 1 }, 30),
    modetable::row("HCSMPTETimecodeMode_50", 50.0, 50.0, modetable::count, 4000, { 50, 1 }, 50),
    modetable::row(
        "HCSMPTETimecodeMode_5994Duration", Rate5994, Rate5994, modetable::clock, 4800000, { 60000, 1001 }, 60),
    modetable::row("HCSMPTETimecodeMode_5994", Rate5994, 60.0, modetable::count, 4800000, { 60000, 1001 }, 60),
    modetable::row("HCSMPTETimecodeMode_5994Drop", Rate5994, 60.0, modetable::drop, 4800000, { 60000, 1001 }, 60),
    modetable::row("HCSMPTETimecodeMode_60", 60.0, 60.0, modetable::count, 4800, { 60, 1 }, 60),
    modetable::row("HCSMPTETimecodeMode_90", 90.0, 90.0, modetable::count, 7200, { 90, 1 }, 90),
    modetable::row("HCSMPTETimecodeMode_100", 100.0, 100.0, modetable::count, 8000, { 100, 1 }, 100),
    modetable::row("HCSMPTETimecodeMode_120", 120.0, 120.0, modetable::count, 9600, { 120, 1 }, 120),
});
static_assert(modeTable.size() == HCSMPTETimecodeModeCustom);
static_assert(modeTable[6].labels.perMinute == 1798 && modeTable[6].labels.perTenMinutes == 17982
    && modeTable[6].labels.perHour == 107892);
static_assert(modeTable[11].labels.perMinute == 3596 && modeTable[11].labels.perTenMinutes == 35964
    && modeTable[11].labels.perHour == 215784);

inline const ModeInfo* modeInfo(HCSMPTETimecodeMode mode)
{
    if (mode < 0 || mode >= static_cast<HCSMPTETimecodeMode>(modeTable.size()))
        return nullptr;
    return &modeTable[static_cast<std::size_t>(mode)];
}

/// The text a description prints for the mode; none outside 0 to 17.
inline std::optional<std::string_view> modeName(HCSMPTETimecodeMode mode)
{
    if (const ModeInfo* info = modeInfo(mode))
        return info->name;
    if (mode == HCSMPTETimecodeModeCustom)
        return "HCSMPTETimecodeModeCustom";
    if (mode == HCSMPTETimecodeModeInvalid)
        return "HCSMPTETimecodeModeInvalid";
    return std::nullopt;
}

/// SMPTE fields of a frame count of a counting mode (hours are not wrapped).
struct LabelFields {
    std::int64_t hours = 0, minutes = 0, seconds = 0, frames = 0;
};
LabelFields fieldsOfFrameCount(std::uint64_t count, const LabelGeometry& labels);
/// The frame count of fields, saturated to the signed 64-bit range. Fields are not range-checked:
/// minutes above 59 and frames beyond a second count on; a label dropped at the start of a short
/// minute counts as the first that exists.
std::int64_t frameCountOfFields(
    std::int64_t hours, std::int64_t minutes, std::int64_t seconds, std::int64_t frames, const LabelGeometry& labels);

} // namespace hcdetail
