#pragma once

#include "Platform/Graphics/Geometry.h"

namespace plat {
class View;
}

// What the scrubber cells ask of a table view that shows them.

/// Whether the view is a table view.
bool isTableView(const plat::View* view);
/// Whether the view is a table view editing the cell whose frame is `cellFrame`.
bool tableEditsCellWithFrame(const plat::View* view, const plat::Rect& cellFrame);
