/*
 * Places, draws and archives one image inside an optional border. Layout starts from the border's
 * width: drawingRectForBounds takes it off the frame, imageRectForBounds scales and aligns the
 * image in what is left, and drawing clips to that same area. drawWithFrame paints the border and
 * then hands the untouched frame to drawInteriorWithFrame. ImageView keeps no settings of its own;
 * its accessors pass through to the cell.
 */
#include "Platform/UI/ImageView.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"

#include <algorithm>

namespace plat {

PLAT_DEFINE_CLASS(ImageCell)
PLAT_DEFINE_CLASS(ImageView)

namespace {

    // Encoding and decoding share these names; changing one makes that setting unreadable in
    // archives already written.
    constexpr std::string_view ScalingKey = "ImageCellScaling";
    constexpr std::string_view AlignmentKey = "ImageCellAlignment";
    constexpr std::string_view FrameStyleKey = "ImageCellFrameStyle";

} // namespace

Ref<ImageCell> ImageCell::create()
{
    return createImageCell(nullptr);
}

Ref<ImageCell> ImageCell::createImageCell(Ref<Image> image)
{
    auto cell = makeObject<ImageCell>();
    cell->initImageCell(std::move(image));
    return cell;
}

void ImageCell::setImageScaling(ImageScaling scaling)
{
    // Stored before updateControlView, as in the other two setters, so that whatever the update
    // sets off reads the new value.
    m_imageScaling = scaling;
    updateControlView();
}

void ImageCell::setImageAlignment(ImageAlignment alignment)
{
    m_imageAlignment = alignment;
    updateControlView();
}

void ImageCell::setImageFrameStyle(ImageFrameStyle style)
{
    m_imageFrameStyle = style;
    updateControlView();
}

double ImageCell::frameInset() const
{
    // Wider than the line drawn: the 1-point line of Photo and Groove leaves a gap of 1 point
    // before the image, and the 1-point edge of the bezels leaves 2 points of fill.
    switch (m_imageFrameStyle) {
    case ImageFrameStyle::None:
        return 0;
    case ImageFrameStyle::Photo:
    case ImageFrameStyle::Groove:
        return 2;
    case ImageFrameStyle::GrayBezel:
    case ImageFrameStyle::Button:
        return 3;
    }
    return 0;
}

Rect ImageCell::drawingRectForBounds(const Rect& bounds) const
{
    const double inset = frameInset();
    // The inset comes off each side: a GrayBezel frame of 100 by 50 at (0, 0) leaves 94 by 44 at
    // (3, 3).
    return insetRect(bounds, inset, inset);
}

Rect ImageCell::imageRectForBounds(const Rect& bounds) const
{
    const Rect area = drawingRectForBounds(bounds);
    if (!image())
        return {};
    // Only the size of this rectangle counts, since its origin is replaced below.
    Rect placed = detail::scaledImageRect(image()->size(), area, m_imageScaling);
    // Alignment in the flipped control view: "top" is the smaller y.
    const auto column = [this] {
        // Counts halves of the spare width to put left of the image: 0 for left, 1 for centred, 2
        // for right. Top, Bottom and Center say nothing about the side and take the default.
        switch (m_imageAlignment) {
        case ImageAlignment::TopLeft:
        case ImageAlignment::Left:
        case ImageAlignment::BottomLeft:
            return 0;
        case ImageAlignment::TopRight:
        case ImageAlignment::Right:
        case ImageAlignment::BottomRight:
            return 2;
        default:
            return 1;
        }
    }();
    const auto row = [this] {
        // The same for the height, where Left, Right and Center take the middle.
        switch (m_imageAlignment) {
        case ImageAlignment::Top:
        case ImageAlignment::TopLeft:
        case ImageAlignment::TopRight:
            return 0;
        case ImageAlignment::Bottom:
        case ImageAlignment::BottomLeft:
        case ImageAlignment::BottomRight:
            return 2;
        default:
            return 1;
        }
    }();
    // An image placed at 40 by 20 in the area of 94 by 44 at (3, 3) leaves 54 and 24 to spare, so
    // Right puts it at (3 + 54, 3 + 12) = (57, 15). An image larger than the area makes the spare
    // negative and, when centred, sticks out equally on both sides.
    const double spareX = area.size.width - placed.size.width;
    const double spareY = area.size.height - placed.size.height;
    placed.origin = { minX(area) + spareX * column / 2, minY(area) + spareY * row / 2 };
    return placed;
}

Size ImageCell::cellSizeForBounds(const Rect& bounds) const
{
    Size size = image() ? image()->size() : Size {};
    // Both sides of the border are added: an image of 40 by 20 in a GrayBezel asks for 46 by 26.
    // Without an image the border alone remains.
    const double inset = 2 * frameInset();
    size = { size.width + inset, size.height + inset };
    return fittedToBounds(size, bounds);
}

void ImageCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    if (isEmpty(cellFrame))
        return;
    const ControlPalette& palette = paletteFor(controlView);
    switch (m_imageFrameStyle) {
    case ImageFrameStyle::None:
        break;
    case ImageFrameStyle::Photo:
    case ImageFrameStyle::Groove:
        if (Ref<GraphicsContext> context = GraphicsContext::current()) {
            context->setFillColor(*palette.color(ControlPalette::Role::BezelEdge));
            context->frameRect(cellFrame, 1);
        }
        break;
    case ImageFrameStyle::GrayBezel:
    case ImageFrameStyle::Button:
        // The edge is what the second fill leaves uncovered, so the order matters. The inner shape
        // is 1 point smaller on each side and its radius is 1 less, which keeps the edge even
        // around the corners.
        detail::fillPath(detail::roundedRectPath(cellFrame, 3), *palette.color(ControlPalette::Role::BezelEdge));
        detail::fillPath(detail::roundedRectPath(insetRect(cellFrame, 1, 1), 2),
            *palette.color(ControlPalette::Role::BezelDisabledFill));
        break;
    }
    // Gets the whole frame, because the interior takes the border off itself; an inset frame here
    // would lose the border's width twice.
    drawInteriorWithFrame(cellFrame, controlView);
}

void ImageCell::drawInteriorWithFrame(const Rect& cellFrame, View*)
{
    if (!image())
        return;
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    // The saved state keeps the clip from reaching later drawing. The early returns come before
    // it, so save and restore stay paired.
    context->saveGraphicsState();
    // An image larger than its area would otherwise paint over the border.
    context->clipToRect(drawingRectForBounds(cellFrame));
    detail::drawImage(*image(), imageRectForBounds(cellFrame), isEnabled() ? 1.0 : 0.5);
    context->restoreGraphicsState();
}

Ref<Object> ImageCell::clone() const
{
    // The base makes the copy; should it not be an ImageCell, the clone fails as a whole with
    // null.
    Ref<ImageCell> copy = objectCast<ImageCell>(Cell::clone());
    if (!copy)
        return nullptr;
    copy->m_imageScaling = m_imageScaling;
    copy->m_imageAlignment = m_imageAlignment;
    copy->m_imageFrameStyle = m_imageFrameStyle;
    return copy;
}

void ImageCell::encodeWithCoder(Coder& coder) const
{
    Cell::encodeWithCoder(coder);
    const auto scaling = static_cast<std::int32_t>(m_imageScaling);
    const auto alignment = static_cast<std::int32_t>(m_imageAlignment);
    const auto style = static_cast<std::int32_t>(m_imageFrameStyle);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(scaling, ScalingKey);
        coder.encodeInt32(alignment, AlignmentKey);
        coder.encodeInt32(style, FrameStyleKey);
        return;
    }
    // Without keys the values are known only by their position, so this order and the format must
    // match those in initWithCoder. The base's data comes first in both.
    coder.encodeValues("iii", &scaling, &alignment, &style);
}

Ref<ImageCell> ImageCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<ImageCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool ImageCell::initWithCoder(Coder& coder)
{
    if (!Cell::initWithCoder(coder))
        return false;
    std::int32_t scaling = 0, alignment = 0, style = 0;
    if (coder.allowsKeyedCoding()) {
        scaling = coder.decodeInt32ForKey(ScalingKey);
        alignment = coder.decodeInt32ForKey(AlignmentKey);
        style = coder.decodeInt32ForKey(FrameStyleKey);
    } else {
        coder.decodeValues("iii", &scaling, &alignment, &style);
    }
    // Tested before the fields are set, so a failed read leaves these three settings unchanged.
    if (coder.failed())
        return false;
    // Numbers outside the enumeration fall back to the default of a new cell instead of becoming
    // an invalid value: an alignment of 8 is Right, 9 becomes Center.
    m_imageScaling
        = scaling >= 0 && scaling <= 3 ? static_cast<ImageScaling>(scaling) : ImageScaling::ProportionallyDown;
    m_imageAlignment
        = alignment >= 0 && alignment <= 8 ? static_cast<ImageAlignment>(alignment) : ImageAlignment::Center;
    m_imageFrameStyle = style >= 0 && style <= 4 ? static_cast<ImageFrameStyle>(style) : ImageFrameStyle::None;
    return true;
}

// Image view -------------------------------------------------------------------------------------

Ref<ImageView> ImageView::createWithCoder(Coder& coder)
{
    auto view = makeObject<ImageView>(Rect {});
    return view->initWithCoder(coder) ? view : nullptr;
}

ImageScaling ImageView::imageScaling() const
{
    // Null when the control holds another kind of cell. The getters then answer with a new
    // ImageCell's defaults.
    Ref<ImageCell> c = imageCell();
    return c ? c->imageScaling() : ImageScaling::ProportionallyDown;
}

void ImageView::setImageScaling(ImageScaling scaling)
{
    // With another kind of cell the setting is dropped silently, here and in the two setters
    // below.
    if (Ref<ImageCell> c = imageCell())
        c->setImageScaling(scaling);
}

ImageAlignment ImageView::imageAlignment() const
{
    Ref<ImageCell> c = imageCell();
    return c ? c->imageAlignment() : ImageAlignment::Center;
}

void ImageView::setImageAlignment(ImageAlignment alignment)
{
    if (Ref<ImageCell> c = imageCell())
        c->setImageAlignment(alignment);
}

ImageFrameStyle ImageView::imageFrameStyle() const
{
    Ref<ImageCell> c = imageCell();
    return c ? c->imageFrameStyle() : ImageFrameStyle::None;
}

void ImageView::setImageFrameStyle(ImageFrameStyle style)
{
    if (Ref<ImageCell> c = imageCell())
        c->setImageFrameStyle(style);
}

} // namespace plat
