/*
 * Parses a rectangle's text with plat::rectFromString and passes the result on only when all four
 * numbers are finite; NaN or infinity reads as none.
 */
#include "Framework/Tessera/Internal/HCLayoutValues.h"

#include <cmath>

std::optional<plat::Rect> hctessera::finiteRectFromString(std::string_view text)
{
    std::optional<plat::Rect> rect = plat::rectFromString(text);
    if (!rect)
        return std::nullopt;
    for (double v : { rect->origin.x, rect->origin.y, rect->size.width, rect->size.height }) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    return rect;
}
