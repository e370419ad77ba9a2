#pragma once
// What the PSD object interface takes from the framework core, behind one seam.
// FIXME: use HCCGPatternColor and QSIIllegalMetrics from Framework/Core once the core lands.

#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Geometry.h"

#include <string>
#include <string_view>

/// Three sizes: (left inset, bottom inset), (right inset, top inset), (inner width, inner height).
struct HCPSDMetrics {
    plat::Size first { -1.0, -1.0 };
    plat::Size second { -1.0, -1.0 };
    plat::Size third { -1.0, -1.0 };
    friend bool operator==(const HCPSDMetrics&, const HCPSDMetrics&) = default;
};

namespace psd {

/// Every width and height -1.
inline HCPSDMetrics illegalMetrics() { return {}; }

/// A colour that tiles the image, at alpha 1.
plat::Ref<plat::Color> patternColorWithImage(plat::Ref<plat::BitmapImage> image);

/// Mac OS Roman bytes as UTF-8.
std::string stringFromMacRoman(std::string_view bytes);

} // namespace psd
