#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <optional>

namespace plat::detail {

// Archives hold geometry as text ("{{x, y}, {w, h}}", "{w, h}"). What a window or a view reads
// back must be something a screen could show: finite, not absurdly large, no negative sizes.

/// Whether the size is one a window or a view could have.
bool isSensibleArchivedSize(Size size);
/// Whether the rectangle is one a window or a view could have.
bool isSensibleArchivedRect(const Rect& rect);
/// The rectangle the text of `value` gives, when it is sensible; none otherwise.
std::optional<Rect> archivedRect(const Value& value);
/// The size the text of `value` gives, when it is sensible; none otherwise.
std::optional<Size> archivedSize(const Value& value);

} // namespace plat::detail
