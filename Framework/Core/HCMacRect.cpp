/*
 * Flips a rectangle with y growing downwards into one whose origin is the lower left corner.
 */
#include "Framework/Core/HCMacRect.h"

void MacRectToNSRect(const MacRect* rect, const MacRect* reference, plat::Rect* out)
{
    if (!rect || !reference || !out)
        return;
    std::int32_t referenceHeight = std::int32_t(reference->bottom) - std::int32_t(reference->top);
    out->origin.x = rect->left;
    // For a reference 600 high, a bottom of 150 gives y = 450.
    out->origin.y = referenceHeight - std::int32_t(rect->bottom);
    out->size.width = std::int32_t(rect->right) - std::int32_t(rect->left);
    out->size.height = std::int32_t(rect->bottom) - std::int32_t(rect->top);
}
