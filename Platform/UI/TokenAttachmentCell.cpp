/*
 * Measures and draws one token as a capsule with its title centred inside. Colours come from the
 * palette of the control view and depend on the selection flag, which the token field sets as the
 * editor's selection moves. The size and baseline methods place the token in a line of text, and
 * drawWithFrame paints the fill, then the edge, then the title over the same frame. Subclasses
 * change the look through the two colour methods, either of which may return null to leave its
 * part out.
 */
#include "Platform/UI/TokenAttachmentCell.h"

#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/View.h"

#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TokenAttachment)
PLAT_DEFINE_CLASS(TokenAttachmentCell)

namespace {

    // The room beside the title, on each side.
    constexpr double TitlePadding = 4;

} // namespace

Ref<TokenAttachmentCell> TokenAttachmentCell::create()
{
    auto cell = makeObject<TokenAttachmentCell>();
    cell->initTextCell("");
    return cell;
}

Ref<TokenAttachmentCell> TokenAttachmentCell::createTextCell(std::string_view title)
{
    auto cell = makeObject<TokenAttachmentCell>();
    cell->initTextCell(title);
    return cell;
}

Ref<TokenAttachmentCell> TokenAttachmentCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<TokenAttachmentCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

void TokenAttachmentCell::setTokenSelected(bool selected)
{
    // The field sets this flag on each of its tokens at each selection change, so unchanged ones
    // return before asking for an update.
    if (selected == m_tokenSelected)
        return;
    m_tokenSelected = selected;
    updateControlView();
}

const ControlPalette& TokenAttachmentCell::palette() const
{
    return paletteFor(controlView().get());
}

Ref<Color> TokenAttachmentCell::tokenForegroundColor() const
{
    return palette().color(m_tokenSelected ? ControlPalette::Role::Accent : ControlPalette::Role::TokenBackground);
}

Ref<Color> TokenAttachmentCell::tokenBackgroundColor() const
{
    return palette().color(ControlPalette::Role::TokenEdge);
}

Ref<Color> TokenAttachmentCell::textColor(View* controlView) const
{
    // The view being drawn in wins over the cell's own. The member needs this-> because the
    // parameter hides it.
    const ControlPalette& colours = paletteFor(controlView ? controlView : this->controlView().get());
    // Tested first, so a disabled token has disabled text even while selected.
    if (!isEnabled())
        return colours.color(ControlPalette::Role::DisabledText);
    return colours.color(m_tokenSelected ? ControlPalette::Role::SelectedText : ControlPalette::Role::TokenText);
}

// Geometry ---------------------------------------------------------------------------------------

Rect TokenAttachmentCell::drawingRectForBounds(const Rect& bounds) const
{
    return insetRect(bounds, TitlePadding, 0);
}

Rect TokenAttachmentCell::titleRectForBounds(const Rect& bounds) const
{
    return drawingRectForBounds(bounds);
}

Rect TokenAttachmentCell::pullDownRectForBounds(const Rect& bounds) const
{
    // For a token 20 high whose right edge is at 100, the width is 15 and the arrow's room runs
    // from 83 to 98.
    const double width = bounds.size.height * 0.75;
    return { { maxX(bounds) - width - TitlePadding / 2, minY(bounds) }, { width, bounds.size.height } };
}

Size TokenAttachmentCell::cellSizeForBounds(const Rect& bounds) const
{
    const Size title = detail::lineSize(stringValue(), font());
    const double lineHeight = font() ? font()->lineHeight() : title.height;
    return fittedToBounds({ std::ceil(title.width) + 2 * TitlePadding + 4, std::ceil(lineHeight) + 1 }, bounds);
}

Point TokenAttachmentCell::cellBaselineOffset() const
{
    // The descender is negative below the baseline, so floor rounds away from it: -3.4 gives -4,
    // and the offset is -6.
    return { 0, (font() ? std::floor(font()->descender()) : 0) - 2 };
}

// Drawing ----------------------------------------------------------------------------------------

void TokenAttachmentCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    if (isEmpty(cellFrame))
        return;
    // A capsule inside the frame, one point in from the ends so neighbours do not touch.
    const Rect capsule = insetRect(cellFrame, 1.5, 0.5);
    // A radius of half the height makes the ends full half circles.
    const GraphicsPath shape = detail::roundedRectPath(capsule, capsule.size.height / 2);
    if (Ref<Color> fill = tokenForegroundColor())
        detail::fillPath(shape, *fill);
    if (Ref<Color> edge = tokenBackgroundColor())
        detail::strokePath(shape, *edge, 1);
    // Gets the whole frame, not the capsule, so the title lies where titleRectForBounds says.
    drawInteriorWithFrame(cellFrame, controlView);
}

void TokenAttachmentCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    const std::string title = stringValue();
    if (title.empty())
        return;
    detail::drawLine(title, detail::lineSize(title, font()), font(), textColor(controlView),
        titleRectForBounds(cellFrame), TextAlignment::Center);
}

void TokenAttachmentCell::drawWithFrame(const Rect& frame, Object* controlView)
{
    // An object that is no view becomes null, and the text colour then falls back to the cell's
    // own control view.
    drawWithFrame(frame, dynamic_cast<View*>(controlView));
}

Ref<Object> TokenAttachmentCell::clone() const
{
    Ref<TokenAttachmentCell> copy = objectCast<TokenAttachmentCell>(Cell::clone());
    // Set on the field directly, since a fresh copy needs no redraw.
    if (copy)
        copy->m_tokenSelected = m_tokenSelected;
    return copy;
}

} // namespace plat
