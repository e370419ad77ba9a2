#pragma once

#include "Platform/Graphics/Geometry.h"

#include <optional>
#include <string_view>

namespace hctessera {

/// The rectangle of a layout's rectangle text ("{{x, y}, {w, h}}"); none when the text does not
/// parse or holds a value that is not finite, which no view or window frame can take.
std::optional<plat::Rect> finiteRectFromString(std::string_view text);

} // namespace hctessera
