/*
 * Gives token cells their colours, geometry and drag image. The fill and edge colours are chosen
 * by state: selection is tested before rollover, and rollover before the plain enabled or disabled
 * colour. The edge also depends on the window, reached through the token field cell and its view.
 * The title rectangle is built on the drawing rectangle, so a change to the side insets moves
 * both.
 */
#include "Framework/Controls/HCTokenAttachmentCell.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCColor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/TokenField.h"
#include "Platform/UI/Window.h"

HC_DEFINE_CLASS(HCTokenAttachment)
HC_DEFINE_CLASS(HCTokenAttachmentCell)

namespace {

constexpr double TokenFontSize = 9;

} // namespace

plat::Ref<HCTokenAttachmentCell> HCTokenAttachmentCell::create()
{
    return createTextCell("");
}

plat::Ref<HCTokenAttachmentCell> HCTokenAttachmentCell::createTextCell(std::string_view title)
{
    auto cell = plat::makeObject<HCTokenAttachmentCell>();
    cell->initTextCell(title);
    cell->setFont(plat::Font::systemFontOfSize(TokenFontSize));
    return cell;
}

plat::Ref<HCTokenAttachmentCell> HCTokenAttachmentCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCTokenAttachmentCell>();
    // No font is set here, unlike in createTextCell; the cell keeps what decoding left it with.
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<plat::Color> HCTokenAttachmentCell::tokenForegroundColor() const
{
    // A colour set on the token wins over every state, selected and disabled included. It affects
    // only the fill, as tokenBackgroundColor does not look at it.
    if (m_tokenColor)
        return m_tokenColor;
    if (isTokenSelected())
        return isEnabled() ? HCColor::tokenSelected() : HCColor::tokenSelectedDisabled();
    if (cellAttribute(plat::CellAttribute::Highlighted))
        return HCColor::tokenBackgroundRollover();
    return isEnabled() ? HCColor::tokenBackground() : HCColor::tokenBackgroundDisabled();
}

plat::Ref<plat::Color> HCTokenAttachmentCell::tokenBackgroundColor() const
{
    plat::Ref<plat::TokenFieldCell> field = tokenFieldCell();
    plat::Ref<plat::View> view = field ? field->controlView() : nullptr;
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    // A missing field cell, view or window counts as inactive. This comes before the selection
    // test, so a selected token in such a window gets the inactive edge but keeps its selected
    // fill.
    if (!window || !window->_hasActiveControls())
        return HCColor::tokenEdgeInactive();
    if (isTokenSelected())
        return isEnabled() ? HCColor::tokenSelected() : HCColor::tokenSelectedDisabled();
    if (cellAttribute(plat::CellAttribute::Highlighted))
        return HCColor::tokenEdgeRollover();
    return isEnabled() ? HCColor::tokenEdge() : HCColor::tokenEdgeDisabled();
}

plat::Rect HCTokenAttachmentCell::pullDownRectForBounds(const plat::Rect& bounds) const
{
    return plat::integralRect(TokenAttachmentCell::pullDownRectForBounds(bounds));
}

plat::Rect HCTokenAttachmentCell::drawingRectForBounds(const plat::Rect& bounds) const
{
    // Insets 5 on each side and 1 at the origin's end of the height: bounds of 100 by 20 at (0, 0)
    // give 90 by 19 at (5, 1).
    return { { bounds.origin.x + 5.0, bounds.origin.y + 1.0 }, { bounds.size.width - 10.0, bounds.size.height - 1.0 } };
}

plat::Rect HCTokenAttachmentCell::titleRectForBounds(const plat::Rect& bounds) const
{
    const plat::Rect drawing = drawingRectForBounds(bounds);
    // Takes only the horizontal inset and keeps the full height: the same 100 by 20 bounds give 90
    // by 20 at (5, 0).
    return { { drawing.origin.x, bounds.origin.y }, { drawing.size.width, bounds.size.height } };
}

plat::Ref<plat::Image> HCTokenAttachmentCell::dragImage()
{
    plat::Size size = cellSize();
    // The frame drawn below uses the enlarged size too, so a 40 by 14 cell is drawn 17 high, not
    // padded with 3 empty points.
    size.height += 3.0;
    plat::Ref<HCTokenAttachmentCell> keep = plat::objectCast<HCTokenAttachmentCell>(self());
    plat::Ref<plat::View> view = controlView();
    // The lambda captures locals by reference, so it must run before this method returns; keep
    // holds the cell meanwhile.
    return plat::Image::createByDrawing(size, [&](plat::GraphicsContext&) {
        drawWithFrame(plat::Rect { {}, size }, view.get());
    });
}

plat::Ref<plat::Object> HCTokenAttachmentCell::clone() const
{
    plat::Ref<HCTokenAttachmentCell> copy = plat::objectCast<HCTokenAttachmentCell>(TokenAttachmentCell::clone());
    if (!copy)
        return nullptr;
    // Copied by hand after the platform's clone; a new field of this class needs its own line
    // here. Both cells then share one colour object.
    copy->m_tokenColor = m_tokenColor;
    copy->m_tokenFieldCell = m_tokenFieldCell;
    return copy;
}
