#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>

/// A classic screen rectangle: 16-bit edges, y growing downwards.
struct MacRect {
    std::int16_t top {};
    std::int16_t left {};
    std::int16_t bottom {};
    std::int16_t right {};
};

/// Turns `rect` upside down inside a frame as high as `reference` (only its top and bottom are
/// read), into `out`: x = left, y = reference height − bottom, width = right − left, height =
/// bottom − top, in 32-bit arithmetic. Does nothing when a pointer is null.
void MacRectToNSRect(const MacRect* rect, const MacRect* reference, plat::Rect* out);
