#pragma once

#include "Platform/Graphics/Forward.h"

#include <cstddef>

namespace plat {

/// A rectangle of pixels: columns from the left, rows from the top.
struct PixelRect {
    std::ptrdiff_t x {}, y {};
    std::size_t width {}, height {};
};

/// A copy of the pixels of `area` (cut to the bitmap) blurred by about `radius` pixels, as three
/// passes of box blurs each way approximate a Gaussian of that standard deviation; edges repeat the
/// border pixels, so nothing darkens at them. Null when the area lies outside the bitmap.
Ref<Bitmap> blurredCopy(const Bitmap& source, const PixelRect& area, double radius);

} // namespace plat
