#pragma once

#include "Platform/Graphics/Forward.h"
#include "Platform/Graphics/Geometry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace plat::detail {

// Cells draw the same few bezels and marks, and the same titles, again on every redraw. Drawing
// them with the path rasteriser and the text system costs several times copying their pixels, so
// each is drawn once into a picture and copied afterwards.
//
// A copy is used only where it gives the very pixels drawing would: user space runs downwards
// (a flipped view), unrotated, at a whole-number scale, with the part's corner on a whole device
// pixel, drawing source-over at full alpha. Anywhere else the part is drawn in place. The kept
// pictures are bounded in bytes; the least recently used go first.

/// The device pixel a corner lands on and the scale, when a picture can be copied there exactly.
struct DevicePlacement {
    int scale {};
    int x {};
    int y {};
};
std::optional<DevicePlacement> exactPlacement(Point corner);

/// Adds "/" and the number to a picture's key; cheaper than formatting it as text.
void appendKeyNumber(std::string& key, double value);

/// Draws a part of `rect`'s size: `drawing` draws it into the rectangle it is given (`rect`
/// itself, or the picture's own at the origin). `key` names everything the drawing depends on
/// except the size and the scale, which the cache adds.
void drawPart(std::string_view key, const Rect& rect, const std::function<void(const Rect&)>& drawing);

/// Draws one line of text with its top-left corner at `origin`, in the font and colour.
void drawTextLine(std::string_view text, const Ref<Font>& font, const Ref<Color>& color, Point origin);

/// Switches the pictures off (dropping the kept ones) and on again, so tests can compare both ways.
void setPicturesEnabled(bool enabled);

} // namespace plat::detail
