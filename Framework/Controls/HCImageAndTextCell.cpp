/*
 * Splits a cell's frame into an image part and a text part, and leaves the text to
 * HCTextFieldCell. _textRect is the one place the split is made, so drawing, hit testing, editing
 * and selecting agree on where the text starts. When usesImageLayout is false, those four pass the
 * whole frame on to the base class.
 */
#include "Framework/Controls/HCImageAndTextCell.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/TableView.h"

#include <cmath>

HC_DEFINE_CLASS(HCImageAndTextCell)

plat::Ref<HCImageAndTextCell> HCImageAndTextCell::createTextCell(std::string_view text)
{
    auto cell = plat::makeObject<HCImageAndTextCell>();
    cell->initTextCell(text);
    return cell;
}

double HCImageAndTextCell::_imageRightMarginInView(const plat::View* view) const
{
    const auto* table = dynamic_cast<const plat::TableView*>(view);
    return table && table->selectionHighlightStyle() == plat::TableViewSelectionHighlightStyle::SourceList ? 3.0 : 4.0;
}

plat::Rect HCImageAndTextCell::_imageRectForCellRect(const plat::Rect& cellRect, const plat::View*) const
{
    if (!image())
        return {};
    const plat::Size size = image()->size();
    // An image 16 high in a cell 21 high starts ceil(2.5) = 3 below the cell's top. An image
    // taller than the cell gives a negative offset and starts above it.
    return plat::makeRect(cellRect.origin.x, cellRect.origin.y + std::ceil((cellRect.size.height - size.height) / 2),
        size.width, cellRect.size.height);
}

void HCImageAndTextCell::_textRect(
    plat::Rect* textRect, plat::Rect* imageRect, const plat::Rect& fromRect, const plat::View* inView) const
{
    const plat::Rect image = _imageRectForCellRect(fromRect, inView);
    if (imageRect)
        *imageRect = image;
    if (!textRect)
        return;
    // With an image 16 wide and a margin of 4, a frame at x = 10 and 100 wide puts the text at 30
    // with width 110 - 30 = 80, so its right edge stays at the frame's.
    const double left = plat::maxX(image) + _imageRightMarginInView(inView);
    *textRect = fromRect;
    textRect->origin.x = left;
    textRect->size.width = plat::maxX(fromRect) - left;
}

plat::Rect HCImageAndTextCell::textRectFor(const plat::Rect& frame, const plat::View* view) const
{
    if (!usesImageLayout())
        return frame;
    plat::Rect text;
    _textRect(&text, nullptr, frame, view);
    return text;
}

// No view is known here, so the margin counted is 4: text 50 wide with an image 16 wide needs 70.
// The height is the base cell's alone; the image doesn't add to it.
plat::Size HCImageAndTextCell::cellSize() const
{
    plat::Size size = HCTextFieldCell::cellSize();
    size.width += (image() ? image()->size().width : 0) + _imageRightMarginInView(nullptr);
    return size;
}

void HCImageAndTextCell::drawWithFrame(const plat::Rect& cellFrame, plat::View* controlView)
{
    if (!usesImageLayout()) {
        HCTextFieldCell::drawWithFrame(cellFrame, controlView);
        return;
    }
    plat::Rect text;
    plat::Rect imageRect;
    _textRect(&text, &imageRect, cellFrame, controlView);
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    // The base class is given only the text's rectangle below, so the background behind the image
    // has to be filled here, before the image is drawn over it.
    if (context && drawsBackground() && backgroundColor()) {
        context->setFillColor(*backgroundColor());
        context->fillRect(imageRect);
    }
    if (image())
        image()->drawInRect(plat::Rect { imageRect.origin, image()->size() }, {},
            plat::CompositingOperation::SourceOver, 1.0, plat::ImageFlipping::RespectFlipped);
    HCTextFieldCell::drawWithFrame(text, controlView);
}

plat::CellHitResults HCImageAndTextCell::hitTestForEvent(
    const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView) const
{
    if (!usesImageLayout() || !isEnabled() || !(isEditable() || isSelectable()))
        return HCTextFieldCell::hitTestForEvent(event, cellFrame, controlView);
    plat::Rect text;
    plat::Rect imageRect;
    _textRect(&text, &imageRect, cellFrame, controlView);
    if (controlView && controlView->isFlipped() && image())
        imageRect.origin.y -= image()->size().height;
    // The margin counts as part of the image, so a click in the gap before the text is also
    // answered here and doesn't reach the base class.
    imageRect.size.width += _imageRightMarginInView(controlView);
    if (event && controlView
        && plat::containsPoint(imageRect, controlView->convertPointFromView(event->locationInWindow(), nullptr)))
        return plat::CellHitResult::ContentArea;
    return HCTextFieldCell::hitTestForEvent(event, text, controlView);
}

// The editor gets the same rectangle the text is drawn in, so it doesn't cover the image;
// selectWithFrame does likewise.
void HCImageAndTextCell::editWithFrame(const plat::Rect& frame, plat::View* controlView,
    const plat::Ref<plat::View>& editor, const plat::Ref<plat::Object>& delegate, const plat::Ref<plat::Event>& event)
{
    HCTextFieldCell::editWithFrame(textRectFor(frame, controlView), controlView, editor, delegate, event);
}

void HCImageAndTextCell::selectWithFrame(const plat::Rect& frame, plat::View* controlView,
    const plat::Ref<plat::View>& editor, const plat::Ref<plat::Object>& delegate, std::size_t start, std::size_t length)
{
    HCTextFieldCell::selectWithFrame(textRectFor(frame, controlView), controlView, editor, delegate, start, length);
}
