#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"

namespace plat {

/// The inputs of the checkerboard generator, at its defaults: white and black squares 80 points
/// wide, four of them meeting at (150, 150), with hard edges. Null colours stand for the defaults.
struct CheckerboardParameters {
    Point center { 150, 150 };
    Ref<Color> color0;
    Ref<Color> color1;
    double width { 80 };
};

/// The endless checkerboard seen through `rect` (points, y up), rendered one pixel per point into
/// a new sRGB image (the square above and right of `center` is `color0`). Null for a rectangle
/// without whole pixels, one larger than a bitmap may be, a width that is not a positive finite
/// number, or a colour without an sRGB form.
Ref<BitmapImage> makeCheckerboardImage(const CheckerboardParameters& parameters, const Rect& rect);

} // namespace plat
