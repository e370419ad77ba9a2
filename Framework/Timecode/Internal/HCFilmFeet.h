#pragma once

#include "Framework/Timecode/HCFilmType.h"

#include <cstdint>

namespace hcdetail {

/// Frames per foot as an exact ratio: `frames` frames to `feet` feet (64 to 5 for 70mm 5-perf).
struct FramesPerFeet {
    std::uint64_t frames = 16;
    std::uint64_t feet = 1;
};
FramesPerFeet exactFramesPerFoot(HCFilmType filmType);

} // namespace hcdetail
