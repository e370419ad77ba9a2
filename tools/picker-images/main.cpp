// hc-picker-images: draws the two palette images of the transient colour picker into the
// resources folder, as RESOURCES_DIR/HCColorWellTransientPicker/Color.png and Grayscale.png.
//
//   hc-picker-images RESOURCES_DIR
//
// Both are 256 × 128 points, one pixel per point; the picker takes its whole geometry from that
// size. Rows below are counted from the bottom, as the picker measures them.
//   Color:     rows 0-28 a grey ramp, row 29 under the picker's separator line, rows 30-127 the
//              hues from red at the left edge round to red again, each running from black at the
//              bottom through the pure hue (row 79) to white at the top.
//   Grayscale: every row a ramp from white at the left edge to black at the right one.
// The picker adds white just left of an image and black just right of it, so both ends of every
// ramp can be picked exactly.

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr std::size_t Width = 256;
constexpr std::size_t Height = 128;
// The picker draws its separator over row 29 of the colour image; hues start above it.
constexpr std::size_t SeparatorRow = 29;
constexpr std::size_t FirstHueRow = SeparatorRow + 1;
constexpr std::size_t HueRows = Height - FirstHueRow;
constexpr std::size_t PureHueRow = HueRows / 2;

using RGB = std::array<double, 3>;
using Painter = std::function<RGB(std::size_t x, std::size_t y)>;

double rampAt(std::size_t x)
{
    return 1.0 - double(x) / double(Width - 1);
}

RGB hsb(double hue, double saturation, double brightness)
{
    const plat::Ref<plat::Color> color = plat::Color::calibratedHSB(hue, saturation, brightness);
    return { color->redComponent(), color->greenComponent(), color->blueComponent() };
}

RGB colorImage(std::size_t x, std::size_t y)
{
    if (y < SeparatorRow)
        return { rampAt(x), rampAt(x), rampAt(x) };
    if (y == SeparatorRow)
        return { 0.5, 0.5, 0.5 };
    const std::size_t row = y - FirstHueRow;
    const double hue = double(x) / double(Width);
    if (row <= PureHueRow)
        return hsb(hue, 1, double(row) / double(PureHueRow));
    return hsb(hue, 1 - double(row - PureHueRow) / double(HueRows - 1 - PureHueRow), 1);
}

RGB grayscaleImage(std::size_t x, std::size_t)
{
    return { rampAt(x), rampAt(x), rampAt(x) };
}

bool writeImage(const std::filesystem::path& path, const Painter& paint)
{
    auto pixels = std::make_shared<plat::Data>(Width * Height * 4);
    for (std::size_t row = 0; row < Height; ++row) {
        const std::size_t y = Height - 1 - row;
        for (std::size_t x = 0; x < Width; ++x) {
            const RGB rgb = paint(x, y);
            std::uint8_t* p = pixels->data() + (row * Width + x) * 4;
            p[0] = 255;
            for (std::size_t i = 0; i < 3; ++i)
                p[i + 1] = static_cast<std::uint8_t>(std::lround(std::clamp(rgb[i], 0.0, 1.0) * 255));
        }
    }
    plat::BitmapFormat format;
    format.width = Width;
    format.height = Height;
    format.bytesPerRow = Width * 4;
    format.alphaInfo = plat::AlphaInfo::PremultipliedFirst;
    format.colorSpace = plat::ColorSpace::sRGB();
    plat::Error error;
    plat::Ref<plat::BitmapImage> image = plat::BitmapImage::create(format, pixels, &error);
    if (!image || !image->writePNG(path.string(), &error)) {
        std::fprintf(stderr, "hc-picker-images: %s: %s\n", path.c_str(), error.localizedDescription().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: hc-picker-images RESOURCES_DIR\n", stderr);
        return 64;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "HCColorWellTransientPicker";
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        std::fprintf(stderr, "hc-picker-images: %s: %s\n", folder.c_str(), failure.message().c_str());
        return 1;
    }
    return writeImage(folder / "Color.png", colorImage) && writeImage(folder / "Grayscale.png", grayscaleImage) ? 0 : 1;
}
