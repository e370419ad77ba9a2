/*
 * Renders a two-colour checkerboard into a new image, one pixel per unit of the rectangle. Both
 * colours are first reduced to premultiplied byte quadruples, then each pixel centre is turned
 * into a square number per axis and the parity of the two numbers' sum picks the quadruple to
 * copy. Bad geometry and inconvertible colours are refused before the buffer is allocated, so the
 * loops need no checks of their own.
 */
#include "Platform/Graphics/Checkerboard.h"

#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>

namespace plat {

namespace {

    // A colour as the 8-bit samples of a premultiplied alpha-first sRGB pixel.
    std::optional<std::array<std::uint8_t, 4>> premultipliedARGB(const Ref<Color>& color, double r, double g, double b)
    {
        // A null colour keeps these fallback samples, fully opaque and taken as sRGB already.
        std::array<double, 4> rgba { r, g, b, 1 };
        if (color) {
            const auto converted = color->sRGBComponents();
            if (!converted)
                return std::nullopt;
            rgba = *converted;
        }
        auto byte
            = [](double unit) { return static_cast<std::uint8_t>(std::lround(std::clamp(unit, 0.0, 1.0) * 255)); };
        // Multiplying before rounding keeps colour samples from exceeding alpha: white at alpha
        // 0.5 becomes 128, 128, 128, 128.
        const double a = rgba[3];
        return std::array<std::uint8_t, 4> { byte(a), byte(rgba[0] * a), byte(rgba[1] * a), byte(rgba[2] * a) };
    }

} // namespace

Ref<BitmapImage> makeCheckerboardImage(const CheckerboardParameters& parameters, const Rect& rect)
{
    const double width = parameters.width;
    if (!std::isfinite(width) || width <= 0 || !std::isfinite(rect.origin.x) || !std::isfinite(rect.origin.y))
        return nullptr;
    // The negated form also rejects NaN sizes, since every comparison with NaN is false.
    if (!(rect.size.width >= 1 && rect.size.height >= 1 && rect.size.width <= double(Bitmap::MaximumSide)
            && rect.size.height <= double(Bitmap::MaximumSide)))
        return nullptr;
    const auto color0 = premultipliedARGB(parameters.color0, 1, 1, 1);
    const auto color1 = premultipliedARGB(parameters.color1, 0, 0, 0);
    if (!color0 || !color1)
        return nullptr;

    // Fractions are dropped, so a width of 10.7 gives 10 columns.
    const auto pixelsWide = static_cast<std::size_t>(rect.size.width);
    const auto pixelsHigh = static_cast<std::size_t>(rect.size.height);
    auto pixels = std::make_shared<Data>(pixelsWide * pixelsHigh * 4);
    for (std::size_t row = 0; row < pixelsHigh; ++row) {
        // Rows run from the top down; the squares are laid out y up, sampled at pixel centres.
        const double y = rect.origin.y + double(pixelsHigh - 1 - row) + 0.5;
        // floor, unlike truncation, keeps the squares on either side of the centre distinct. With
        // centre 150 and width 80, 150.5 falls in square 0 and 149.5 in square -1; the sum -1
        // leaves a remainder of -1, which is not 0, so that square takes color1.
        const double squareY = std::floor((y - parameters.center.y) / width);
        for (std::size_t column = 0; column < pixelsWide; ++column) {
            const double x = rect.origin.x + double(column) + 0.5;
            const double squareX = std::floor((x - parameters.center.x) / width);
            // Square numbers stay doubles: far from the centre they need not fit an integer.
            const auto& sample = std::fmod(squareX + squareY, 2.0) == 0 ? *color0 : *color1;
            std::copy(sample.begin(), sample.end(), pixels->begin() + std::ptrdiff_t((row * pixelsWide + column) * 4));
        }
    }
    // The depth, pixel size and alpha order keep their defaults, which match the four A, R, G, B
    // bytes written above.
    BitmapFormat format;
    format.width = pixelsWide;
    format.height = pixelsHigh;
    format.bytesPerRow = pixelsWide * 4;
    format.colorSpace = ColorSpace::sRGB();
    return BitmapImage::create(format, std::move(pixels));
}

} // namespace plat
