// hc-scrubber-images: draws the scrubbers' images into a folder (the framework's
// Resources/HCScrubbers), each at one and at two pixels per point ("Name.png", "Name@2x.png"):
//
//   hc-scrubber-images HCSCRUBBERS_DIR
//
//   Control/<size>/<state>/<direction>     the step buttons' arrows, a square of the button side
//   Transient/<size>/<state>/<direction>   the hover overlay's arrows
//   Transient/SegmentIndicator             the caret under the selected segment
//
// Sizes Regular, Small, Mini; states Disabled, Normal, Pressed, Rollover; directions Up, Down,
// Left, Right. Coordinates run from the top-left corner.

#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using plat::Point;
using plat::Ref;

struct SizeKind {
    const char* name;
    double controlSide; // the step button's square
    double transientWidth;
    double transientHeight;
};

constexpr SizeKind Sizes[] = {
    { "Regular", 15, 11, 6 },
    { "Small", 12, 9, 5 },
    { "Mini", 10, 7, 4 },
};

struct StateKind {
    const char* name;
    double white; // the arrow's grey
    double alpha;
};

constexpr StateKind States[] = {
    { "Disabled", 0.55, 0.45 },
    { "Normal", 0.42, 0.9 },
    { "Pressed", 0.12, 1.0 },
    { "Rollover", 0.22, 1.0 },
};

constexpr const char* Directions[] = { "Up", "Down", "Left", "Right" };

// A triangle filling `width` × `height` at `origin`, pointing in the direction (0 up, 1 down,
// 2 left, 3 right).
Ref<plat::BezierPath> triangle(Point origin, double width, double height, int direction)
{
    const double x = origin.x, y = origin.y, w = width, h = height;
    Ref<plat::BezierPath> path = plat::BezierPath::create();
    switch (direction) {
    case 0:
        path->moveTo({ x, y + h });
        path->lineTo({ x + w / 2, y });
        path->lineTo({ x + w, y + h });
        break;
    case 1:
        path->moveTo({ x, y });
        path->lineTo({ x + w, y });
        path->lineTo({ x + w / 2, y + h });
        break;
    case 2:
        path->moveTo({ x + w, y });
        path->lineTo({ x, y + h / 2 });
        path->lineTo({ x + w, y + h });
        break;
    default:
        path->moveTo({ x, y });
        path->lineTo({ x + w, y + h / 2 });
        path->lineTo({ x, y + h });
        break;
    }
    path->closePath();
    return path;
}

// Writes the drawing at one and at two pixels per point.
bool writeImage(const std::string& path, plat::Size size, const std::function<void()>& draw)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    for (int scale : { 1, 2 }) {
        Ref<plat::Image> image = plat::Image::createByDrawing(
            { size.width * scale, size.height * scale },
            [&](plat::GraphicsContext& context) {
                context.scale(scale, scale);
                draw();
            },
            plat::CoordinateOrigin::TopLeft);
        Ref<plat::BitmapImage> bitmap = image ? image->bitmapImage() : nullptr;
        const std::string file = path + (scale == 2 ? "@2x.png" : ".png");
        plat::Error error;
        if (!bitmap || !bitmap->writePNG(file, &error)) {
            std::fprintf(stderr, "hc-scrubber-images: %s: %s\n", file.c_str(), error.localizedDescription().c_str());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: hc-scrubber-images HCSCRUBBERS_DIR\n", stderr);
        return 64;
    }
    const std::string folder = argv[1];
    for (const SizeKind& size : Sizes)
        for (const StateKind& state : States)
            for (int direction = 0; direction < 4; ++direction) {
                const std::string tail = std::string("/") + size.name + "/" + state.name + "/" + Directions[direction];
                const Ref<plat::Color> colour = plat::Color::calibratedWhite(state.white, state.alpha);
                // The control arrow: half the square's side across, centred.
                const double side = size.controlSide;
                const double across = std::round(side * 0.5), along = std::round(side * 0.3);
                const bool vertical = direction < 2;
                const double w = vertical ? across : along, h = vertical ? along : across;
                if (!writeImage(folder + "/Control" + tail, { side, side }, [&] {
                        colour->setFill();
                        triangle({ (side - w) / 2, (side - h) / 2 }, w, h, direction)->fill();
                    }))
                    return 1;
                const double tw = vertical ? size.transientWidth : size.transientHeight;
                const double th = vertical ? size.transientHeight : size.transientWidth;
                if (!writeImage(folder + "/Transient" + tail, { tw, th }, [&] {
                        colour->setFill();
                        triangle({ 0, 0 }, tw, th, direction)->fill();
                    }))
                    return 1;
            }
    if (!writeImage(folder + "/Transient/SegmentIndicator", { 9, 5 }, [] {
            plat::Color::calibratedWhite(0.2, 1.0)->setFill();
            triangle({ 0, 0 }, 9, 5, 0)->fill();
        }))
        return 1;
    return 0;
}
