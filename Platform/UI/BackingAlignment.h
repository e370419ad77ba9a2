#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>

namespace plat {

/// How `backingAlignedRect` moves each edge onto whole device pixels. Per axis two of the three
/// (minimum edge, maximum edge, size) are named; the third follows from them.
using AlignmentOptions = std::uint64_t;
namespace Alignment {
    inline constexpr AlignmentOptions MinXInward = 1ull << 0;
    inline constexpr AlignmentOptions MinYInward = 1ull << 1;
    inline constexpr AlignmentOptions MaxXInward = 1ull << 2;
    inline constexpr AlignmentOptions MaxYInward = 1ull << 3;
    inline constexpr AlignmentOptions WidthInward = 1ull << 4;
    inline constexpr AlignmentOptions HeightInward = 1ull << 5;
    inline constexpr AlignmentOptions MinXOutward = 1ull << 8;
    inline constexpr AlignmentOptions MinYOutward = 1ull << 9;
    inline constexpr AlignmentOptions MaxXOutward = 1ull << 10;
    inline constexpr AlignmentOptions MaxYOutward = 1ull << 11;
    inline constexpr AlignmentOptions WidthOutward = 1ull << 12;
    inline constexpr AlignmentOptions HeightOutward = 1ull << 13;
    inline constexpr AlignmentOptions MinXNearest = 1ull << 16;
    inline constexpr AlignmentOptions MinYNearest = 1ull << 17;
    inline constexpr AlignmentOptions MaxXNearest = 1ull << 18;
    inline constexpr AlignmentOptions MaxYNearest = 1ull << 19;
    inline constexpr AlignmentOptions WidthNearest = 1ull << 20;
    inline constexpr AlignmentOptions HeightNearest = 1ull << 21;
    /// The rectangle is in a flipped (y down) space; halves of the y edges round towards the top.
    inline constexpr AlignmentOptions RectFlipped = 1ull << 63;
    inline constexpr AlignmentOptions AllEdgesInward = MinXInward | MaxXInward | MinYInward | MaxYInward;
    inline constexpr AlignmentOptions AllEdgesOutward = MinXOutward | MaxXOutward | MinYOutward | MaxYOutward;
    inline constexpr AlignmentOptions AllEdgesNearest = MinXNearest | MaxXNearest | MinYNearest | MaxYNearest;
} // namespace Alignment

/// Aligns a rectangle given in device pixels to whole pixels. On an axis where the options name
/// fewer than two parts, the unnamed edges round to the nearest pixel.
Rect alignRectToPixels(const Rect& pixels, AlignmentOptions options);

} // namespace plat
