#pragma once

#include "Framework/Timecode/HCSMPTETimecodeMode.h"

#include <array>
#include <optional>
#include <string_view>

namespace hcdetail {

enum class FieldKind { ClockTime, FrameCount, DropFrameCount };

struct ModeInfo {
    std::string_view name;
    double videoFrameRate;
    double nominalFrameRate;
    FieldKind fields;
    std::uint64_t minimumTickRate;
};

// The 1000/1001 rates are written as the same quotients everywhere: frame rates are compared with ==.
inline constexpr double Rate23976 = 24.0 / 1.001;
inline constexpr double Rate2997 = 30.0 / 1.001;
inline constexpr double Rate5994 = 60.0 / 1.001;

// Modes 0 to 15; the custom and invalid modes take their facts elsewhere.
inline constexpr auto modeTable = std::to_array<ModeInfo>({
    { "HCSMPTETimecodeMode_23976Duration", Rate23976, Rate23976, FieldKind::ClockTime, 1920000 },
    { "HCSMPTETimecodeMode_23976", Rate23976, 24.0, FieldKind::FrameCount, 1920000 },
    { "HCSMPTETimecodeMode_24", 24.0, 24.0, FieldKind::FrameCount, 1920 },
    { "HCSMPTETimecodeMode_25", 25.0, 25.0, FieldKind::FrameCount, 2000 },
    { "HCSMPTETimecodeMode_2997Duration", Rate2997, Rate2997, FieldKind::ClockTime, 2400000 },
    { "HCSMPTETimecodeMode_2997", Rate2997, 30.0, FieldKind::FrameCount, 2400000 },
    { "HCSMPTETimecodeMode_2997Drop", Rate2997, 30.0, FieldKind::DropFrameCount, 2400000 },
    { "HCSMPTETimecodeMode_30", 30.0, 30.0, FieldKind::FrameCount, 2400 },
    { "HCSMPTETimecodeMode_50", 50.0, 50.0, FieldKind::FrameCount, 4000 },
    { "HCSMPTETimecodeMode_5994Duration", Rate5994, Rate5994, FieldKind::ClockTime, 4800000 },
    { "HCSMPTETimecodeMode_5994", Rate5994, 60.0, FieldKind::FrameCount, 4800000 },
    { "HCSMPTETimecodeMode_5994Drop", Rate5994, 60.0, FieldKind::DropFrameCount, 4800000 },
    { "HCSMPTETimecodeMode_60", 60.0, 60.0, FieldKind::FrameCount, 4800 },
    { "HCSMPTETimecodeMode_90", 90.0, 90.0, FieldKind::FrameCount, 7200 },
    { "HCSMPTETimecodeMode_100", 100.0, 100.0, FieldKind::FrameCount, 8000 },
    { "HCSMPTETimecodeMode_120", 120.0, 120.0, FieldKind::FrameCount, 9600 },
});
static_assert(modeTable.size() == HCSMPTETimecodeModeCustom);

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

} // namespace hcdetail
