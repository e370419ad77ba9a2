// How a layer looks rather than its pixels: its fill sample and its gradient.

#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/HCPSDGradientEvaluator.h"
#include "Framework/ImageUtils/HCPSDImageRef.h"
#include "Framework/ImageUtils/HCStdException.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>

namespace {

/// Two neighbouring stops this close (in the file's hundredths) make one hard edge.
constexpr double kColorMergeDistance = 0.01001;

// Takes a fraction of the gradient's length and tests it as a percentage: 0.25 becomes 25, which
// passes, while 0.42 becomes 42, which does not. The comparison with zero is exact, with no
// tolerance.
bool onFivePercent(double location)
{
    return std::fmod(location * 100, 5) == 0;
}

// NaN needs its own case because std::clamp returns it unchanged, as comparisons with NaN are
// false.
double clampLocation(double location)
{
    return std::isnan(location) ? 0.0 : std::clamp(location, 0.0, 1.0);
}

} // namespace

// Gets one average colour for the layer by letting the graphics context shrink the layer image to
// a single pixel. Null means there is no image, an empty layer or no context; the gradient code
// then keeps a zero fill colour.
plat::Ref<plat::Color> HCPSDImageRef::_fillSampleAtAbsoluteIndex(std::uint32_t index)
{
    plat::Ref<plat::BitmapImage> image = _createCGImageAtAbsoluteIndex(index);
    plat::Rect bounds = _boundsAtAbsoluteIndex(index);
    // Sizes are rounded before the test, so a layer 0.4 wide counts as empty.
    if (!image || std::nearbyint(bounds.size.width) == 0 || std::nearbyint(bounds.size.height) == 0)
        return nullptr;
    plat::Ref<plat::ColorSpace> space = colorSpace();
    // The whole layer scaled into one premultiplied pixel.
    plat::Ref<plat::Bitmap> pixel = plat::Bitmap::create(1, 1);
    plat::Ref<plat::GraphicsContext> context
        = plat::GraphicsContext::create(pixel, plat::CoordinateOrigin::BottomLeft, plat::DrawingDestination::Offscreen);
    if (!context)
        return nullptr;
    context->drawImage(*image, { { 0, 0 }, { 1, 1 } });
    // Alpha comes first in the pixel, so the colour components start at index 1.
    auto argb = pixel->pixelAt(0, 0);
    const double red = argb[1] / 255.0, green = argb[2] / 255.0, blue = argb[3] / 255.0, alpha = argb[0] / 255.0;
    // The pixel is in the drawing space (sRGB, which generic RGB shares); a document space gets
    // the same colour in its own components.
    if (!space || space->model() != plat::ColorSpaceModel::RGB)
        return plat::Color::create(plat::ColorSpace::genericRGB(), { red, green, blue }, alpha);
    plat::Ref<plat::Color> inSpace = plat::Color::sRGB(red, green, blue, alpha)->colorUsingColorSpace(space);
    // A failed conversion still yields a colour, in generic RGB instead of the document's space.
    return inSpace ? inSpace : plat::Color::create(plat::ColorSpace::genericRGB(), { red, green, blue }, alpha);
}

// Reads the gradient's settings, then its colour stops, then its opacity stops, and hands them to
// an evaluator. Null is returned when there is no gradient, a required setting cannot be read, no
// colour stop is left or the reader throws.
plat::Ref<HCPSDGradient> HCPSDImageRef::_gradientAtAbsoluteIndex(std::uint32_t index)
{
    CPSDFile* reader = psdFile();
    if (!reader)
        return nullptr;
    try {
        unsigned int style = 0;
        bool overlay;
        // The layer's own gradient is tried before the gradient in its effects, so a layer with
        // both reports its own. The choice in overlay decides which family of getters is used from
        // here on.
        if (reader->GetLayerGradientStyle(index, style))
            overlay = false;
        else if (reader->GetLayerEffectGradientStyle(index, style))
            overlay = true;
        else
            return nullptr;

        double opacity = 1.0, angle = 0, smoothing = 0;
        unsigned int colorCount = 0, opacityCount = 0;
        unsigned char reversed = 0, dithered = 0;
        _qorPSDGradientColor fill {};
        if (overlay) {
            double effectOpacity = 0;
            unsigned char fillOpacity = 0;
            if (!reader->GetLayerEffectGradientAngle(index, angle)
                || !reader->GetLayerEffectGradientSmoothing(index, smoothing)
                || !reader->GetLayerEffectGradientColorStopCount(index, colorCount) || colorCount == 0
                || !reader->GetLayerEffectGradientOpacityStopCount(index, opacityCount)
                || !reader->GetLayerEffectOpacity(index, effectOpacity)
                || !reader->GetLayerFillOpacity(index, fillOpacity))
                return nullptr;
            opacity = effectOpacity / 100.0;
            // An overlay lies over the layer's fill, so the evaluator also needs that fill's
            // colour and its opacity. For the layer's own gradient, fill stays all zero.
            if (plat::Ref<plat::Color> sample = _fillSampleAtAbsoluteIndex(index)) {
                const auto& c = sample->components();
                fill.red = c.size() > 0 ? c[0] : 0;
                fill.green = c.size() > 1 ? c[1] : 0;
                fill.blue = c.size() > 2 ? c[2] : 0;
            }
            fill.alpha = fillOpacity / 255.0;
            // The results of the reversed and dithered getters are ignored: these flags are
            // optional, and failing to read one does not reject the gradient.
            reader->GetLayerEffectGradientIsReversed(index, reversed);
        } else {
            if (!reader->GetLayerGradientAngle(index, angle) || !reader->GetLayerGradientSmoothing(index, smoothing)
                || !reader->GetLayerGradientColorStopCount(index, colorCount) || colorCount == 0
                || !reader->GetLayerGradientOpacityStopCount(index, opacityCount))
                return nullptr;
            reader->GetLayerGradientIsReversed(index, reversed);
            reader->GetLayerGradientIsDithered(index, dithered);
        }
        // Reversal is done by turning the angle half a circle, leaving the stops in file order.
        // std::remainder keeps the result within -180 to 180: 90 becomes 270 and then -90.
        if (reversed)
            angle = std::remainder(angle + 180, 360);
        unsigned char layerOpacity = 0;
        if (!reader->GetLayerOpacity(index, layerOpacity))
            return nullptr;
        // Layer and effect opacity multiply into one factor: a layer at 128 with an effect at 50
        // percent gives 128 * 0.5 / 255, about 0.25. It becomes the alpha of the colour stops;
        // opacity stops keep their own values.
        opacity = layerOpacity * opacity / 255.0;

        HCPSDGradientStopList colorStops;
        std::vector<double> colorMidpoints;
        for (unsigned int i = 0; i < colorCount; ++i) {
            double rgb[4] {};
            double location = 0, midpoint = 0;
            bool read = overlay ? reader->GetLayerEffectGradientColorStopAtIndex(index, i, rgb, location, midpoint)
                                : reader->GetLayerGradientColorStopAtIndex(index, i, rgb, location, midpoint);
            // An unreadable stop ends the list, but the stops before it are kept.
            if (!read)
                break;
            // A location from the file outside 0…1 would fail the stop's own check.
            location = clampLocation(location);
            const _qorPSDGradientColor color { rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, opacity };
            auto last = colorStops.empty() ? nullptr : plat::objectCast<HCPSDGradientColorStop>(colorStops.back());
            // A stop that is already double takes no third colour, so another stop at the same
            // place starts a new entry.
            if (last && !last->isDoubleStop() && location - last->location() <= kColorMergeDistance) {
                double previous = last->location();
                // The merged edge prefers a location on a multiple of five percent, the new one
                // first. Stops at 0.49 and 0.50 meet at 0.50; stops at 0.42 and 0.43 have no such
                // location and meet at 0.425.
                double merged = onFivePercent(location) ? location
                    : onFivePercent(previous)           ? previous
                                                        : (location + previous) / 2;
                colorStops.back()
                    = HCPSDGradientDoubleColorStop::createWithLocation(merged, last->gradientColor(), color);
                // Skipping the midpoint too keeps colorMidpoints the same length as colorStops.
                continue;
            }
            colorStops.push_back(HCPSDGradientColorStop::createWithLocation(location, color));
            colorMidpoints.push_back(midpoint);
        }
        if (colorStops.empty())
            return nullptr;
        // A midpoint belongs to the span before its stop, so the first has no span. Three stops
        // leave two midpoints. The list cannot be empty here, since a midpoint was added with each
        // stop pushed.
        colorMidpoints.erase(colorMidpoints.begin());

        HCPSDGradientStopList opacityStops;
        std::vector<double> opacityMidpoints;
        for (unsigned int i = 0; i < opacityCount; ++i) {
            double value = 0, location = 0, midpoint = 0;
            bool read = overlay ? reader->GetLayerEffectGradientOpacityStopAtIndex(index, i, value, location, midpoint)
                                : reader->GetLayerGradientOpacityStopAtIndex(index, i, value, location, midpoint);
            if (!read)
                break;
            location = clampLocation(location);
            value /= 100.0;
            auto last
                = opacityStops.empty() ? nullptr : plat::objectCast<HCPSDGradientOpacityStop>(opacityStops.back());
            if (last && !last->isDoubleStop() && location - last->location() < kColorMergeDistance) {
                // Unlike colour stops, a merged opacity edge stays at the earlier stop's location.
                opacityStops.back()
                    = HCPSDGradientDoubleOpacityStop::createWithLocation(last->location(), last->opacity(), value);
                continue;
            }
            opacityStops.push_back(HCPSDGradientOpacityStop::createWithLocation(location, value));
            opacityMidpoints.push_back(midpoint);
        }
        // Having no opacity stops is allowed, unlike having no colour stops, and erasing from an
        // empty vector is undefined.
        if (!opacityMidpoints.empty())
            opacityMidpoints.erase(opacityMidpoints.begin());

        auto evaluator = HCPSDGradientEvaluator::createWithColorStops(
            colorStops, colorMidpoints, opacityStops, opacityMidpoints, smoothing, fill, dithered != 0);
        return HCPSDGradient::createWithEvaluator(std::move(evaluator), angle, style);
    } catch (CStdException&) {
        return nullptr;
    }
}

plat::Ref<plat::Color> HCPSDImageRef::fillSampleAtLayer(std::uint32_t layer)
{
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _fillSampleAtAbsoluteIndex(*index) : nullptr;
}

plat::Ref<HCPSDGradient> HCPSDImageRef::gradientAtLayer(std::uint32_t layer)
{
    // Callers count root layers, while the reader uses absolute indices. A layer with no absolute
    // index gives null.
    auto index = _absoluteIndexOfRootLayer(layer);
    return index ? _gradientAtAbsoluteIndex(*index) : nullptr;
}
