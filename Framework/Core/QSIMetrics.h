#pragma once

#include "Platform/Graphics/Geometry.h"

/// The metrics of one stretchable slice of a layered image, as its reader fills them: the insets
/// at the left (width) and bottom (height), the insets at the right and top, and the size of the
/// part between the insets.
struct QSIMetrics {
    plat::Size leftBottomInsets;
    plat::Size rightTopInsets;
    plat::Size middleSize;
};

/// No metrics: every width and height −1.
inline constexpr QSIMetrics QSIIllegalMetrics { { -1.0, -1.0 }, { -1.0, -1.0 }, { -1.0, -1.0 } };

/// Equal sizes, pair by pair.
bool QSIEqualMetrics(QSIMetrics a, QSIMetrics b);
