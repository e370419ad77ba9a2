/*
 * Blurs a cut-out of a bitmap by repeated box averages. blurredCopy clips the area, copies its
 * rows from the cairo surface into a tightly packed buffer, runs boxLine over all rows and then
 * all columns three times, and writes the buffer to a new bitmap. The source pixels are only read,
 * and pixels outside the clipped area never enter the result.
 */
#include "Platform/Graphics/ImageBlur.h"

#include "Platform/Graphics/BitmapImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plat {

namespace {

    // One box pass along a line of `count` pixels `step` words apart: each channel becomes the mean
    // of the 2r + 1 pixels around it, the ends repeated.
    void boxLine(std::uint32_t* line, std::size_t count, std::size_t step, int r, std::vector<std::uint32_t>& scratch)
    {
        if (r <= 0 || count == 0)
            return;
        // The line is overwritten in place, but the window still needs the original values behind
        // it, so they are read from this copy. The caller passes the same vector each time to save
        // allocations.
        scratch.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            scratch[i] = line[i * step];
        const auto n = static_cast<std::ptrdiff_t>(count);
        auto at = [&](std::ptrdiff_t i) {
            return scratch[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, n - 1))];
        };
        std::uint32_t sum[4] {};
        // Fills the window for pixel 0. For 10, 20, 60 with r = 1, index -1 is clamped to 0 and
        // the sum is 10 + 10 + 20 = 40.
        for (std::ptrdiff_t i = -r; i <= r; ++i) {
            const std::uint32_t p = at(i);
            for (int c = 0; c < 4; ++c)
                sum[c] += (p >> (8 * c)) & 0xFF;
        }
        const std::uint32_t width = static_cast<std::uint32_t>(2 * r + 1);
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            std::uint32_t out = 0;
            // Adding half the width rounds to nearest: 40 gives (40 + 1) / 3 = 13. A mean never
            // exceeds 255, so no channel spills into the next.
            for (int c = 0; c < 4; ++c)
                out |= ((sum[c] + width / 2) / width) << (8 * c);
            line[static_cast<std::size_t>(i) * step] = out;
            // Sliding the window costs one subtraction and one addition per channel, whatever the
            // radius. In the example 10 leaves and 60 enters, so the sum goes from 40 to 90 and
            // the next pixel is 30.
            const std::uint32_t leaving = at(i - r);
            const std::uint32_t entering = at(i + r + 1);
            for (int c = 0; c < 4; ++c)
                sum[c] = sum[c] - ((leaving >> (8 * c)) & 0xFF) + ((entering >> (8 * c)) & 0xFF);
        }
    }

} // namespace

Ref<Bitmap> blurredCopy(const Bitmap& source, const PixelRect& area, double radius)
{
    const auto sourceWidth = static_cast<std::ptrdiff_t>(source.width());
    const auto sourceHeight = static_cast<std::ptrdiff_t>(source.height());
    // Signed arithmetic lets an area start left of or above the bitmap: x = -5 with width 20 on a
    // bitmap 10 wide gives columns 0 to 10.
    const std::ptrdiff_t left = std::max<std::ptrdiff_t>(area.x, 0);
    const std::ptrdiff_t top = std::max<std::ptrdiff_t>(area.y, 0);
    const std::ptrdiff_t right
        = std::min<std::ptrdiff_t>(area.x + static_cast<std::ptrdiff_t>(area.width), sourceWidth);
    const std::ptrdiff_t bottom
        = std::min<std::ptrdiff_t>(area.y + static_cast<std::ptrdiff_t>(area.height), sourceHeight);
    if (right <= left || bottom <= top)
        return nullptr;
    const auto width = static_cast<std::size_t>(right - left);
    const auto height = static_cast<std::size_t>(bottom - top);
    Ref<Bitmap> copy = Bitmap::create(width, height);
    if (!copy)
        return nullptr;
    cairo_surface_t* from = source.cairoSurface();
    cairo_surface_t* to = copy->cairoSurface();
    // Cairo requires a flush before the pixel memory is accessed directly, so that pending drawing
    // has reached it.
    cairo_surface_flush(from);
    cairo_surface_flush(to);
    const int fromStride = cairo_image_surface_get_stride(from);
    const int toStride = cairo_image_surface_get_stride(to);
    const unsigned char* fromData = cairo_image_surface_get_data(from);
    unsigned char* toData = cairo_image_surface_get_data(to);
    std::vector<std::uint32_t> pixels(width * height);
    // Copied row by row because a stride may be longer than width · 4 bytes. In the packed buffer,
    // vertical neighbours are exactly `width` words apart, the step the column pass uses.
    for (std::size_t row = 0; row < height; ++row)
        std::memcpy(pixels.data() + row * width,
            fromData + (static_cast<std::size_t>(top) + row) * static_cast<std::size_t>(fromStride)
                + static_cast<std::size_t>(left) * 4,
            width * 4);
    // Three boxes of width w = 2r + 1 give a Gaussian of variance 3·(w² − 1)/12 = σ².
    const int r = radius > 0 ? static_cast<int>(std::lround((std::sqrt(4 * radius * radius + 1) - 1) / 2)) : 0;
    std::vector<std::uint32_t> scratch;
    for (int pass = 0; pass < 3 && r > 0; ++pass) {
        for (std::size_t row = 0; row < height; ++row)
            boxLine(pixels.data() + row * width, width, 1, r, scratch);
        for (std::size_t column = 0; column < width; ++column)
            boxLine(pixels.data() + column, height, width, r, scratch);
    }
    for (std::size_t row = 0; row < height; ++row)
        std::memcpy(toData + row * static_cast<std::size_t>(toStride), pixels.data() + row * width, width * 4);
    // Tells cairo the pixels were changed behind its back, so it doesn't go on using cached
    // contents.
    cairo_surface_mark_dirty(to);
    return copy;
}

} // namespace plat
