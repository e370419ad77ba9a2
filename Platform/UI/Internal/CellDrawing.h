#pragma once

#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/Graphics/GraphicsPath.h"
#include "Platform/UI/Cell.h"

#include <string_view>

namespace plat::detail {

/// A rectangle with corners rounded by `radius` (limited to half the shorter side).
GraphicsPath roundedRectPath(const Rect& rect, double radius);
GraphicsPath ovalPath(const Rect& rect);

/// Fills `path` with `color` in the current context; nothing without one.
void fillPath(const GraphicsPath& path, const Color& color);
/// Fills `path` with a vertical gradient from `top` (the smaller y in a flipped view) to `bottom`.
void fillPathWithGradient(
    const GraphicsPath& path, const Rect& bounds, const Ref<Color>& top, const Ref<Color>& bottom);
void strokePath(const GraphicsPath& path, const Color& color, double width);
void fillRect(const Rect& rect, const Color& color);

/// Whether user space runs downwards in the current context (a flipped view draws there).
bool currentSpaceIsFlipped();

/// Where an image of `imageSize` goes in `rect` for the scaling, centred.
Rect scaledImageRect(Size imageSize, const Rect& rect, ImageScaling scaling);
/// Draws the image upright into `rect` whichever way user space runs.
void drawImage(const Image& image, const Rect& rect, double fraction);

/// The size of `text` set on one line in `font`.
Size lineSize(std::string_view text, const Ref<Font>& font);
/// Draws `text`, whose `lineSize` is `size`, aligned in `rect` and centred vertically, clipped to
/// `rect` when it does not fit; answers where the line went.
Rect drawLine(std::string_view text, Size size, const Ref<Font>& font, const Ref<Color>& color, const Rect& rect,
    TextAlignment alignment);

} // namespace plat::detail
