/*
 * Draws a rounded text field with a magnifying glass and a cancel button, and reports each edit of
 * its text to a target. The cell derives both button rectangles from the height of its bounds and
 * gives the text what lies between them. Drawing and the field's hit test both ask the cell for
 * the cancel rectangle, so the button is pressed where it is seen. Typing reaches the target
 * through textDidChange, a press on the cancel button through mouseDown.
 */
#include "Platform/UI/SearchField.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(SearchFieldCell)
PLAT_DEFINE_CLASS(SearchField)

namespace {

    // The buttons stand this far in from the bezel's ends, which are half circles.
    double buttonInset(double height)
    {
        // A height of 22 gives round(5.5) - 1 = 5. Low fields stop at 2, so a height of 8 gives 2
        // rather than 1.
        return std::max(2.0, std::round(height / 4) - 1);
    }

    double buttonSide(double height)
    {
        // Eight points less than the height, between 0 and 14: a height of 19 gives 11, 22 gives
        // 14 and anything under 8 gives an empty button.
        return std::clamp(height - 8, 0.0, 14.0);
    }

    // A magnifying glass: a ring and its handle towards the bottom right.
    void drawGlass(const Rect& rect, const Color& color)
    {
        const double ring = rect.size.width * 0.62;
        const Rect circle { rect.origin, { ring, ring } };
        detail::strokePath(detail::ovalPath(insetRect(circle, 0.75, 0.75)), color, 1.5);
        const double r = ring / 2;
        const Point centre { midX(circle), midY(circle) };
        // The handle starts on the ring at 45 degrees, where both offsets from the centre are r
        // times the square root of one half.
        const double reach = r * std::sqrt(0.5);
        GraphicsPath handle({ { PathElementType::MoveTo, { Point { centre.x + reach, centre.y + reach } } },
            { PathElementType::LineTo, { Point { maxX(rect) - 0.5, maxY(rect) - 0.5 } } } });
        detail::strokePath(handle, color, 1.75);
    }

    // A filled circle with a cross cut out of it.
    void drawCancel(const Rect& rect, const Color& fill, const Color& cross)
    {
        // The cross is not a hole: the caller passes the text background colour for it, so it only
        // looks cut out.
        detail::fillPath(detail::ovalPath(rect), fill);
        const double d = rect.size.width * 0.22;
        const Point c { midX(rect), midY(rect) };
        GraphicsPath lines({ { PathElementType::MoveTo, { Point { c.x - d, c.y - d } } },
            { PathElementType::LineTo, { Point { c.x + d, c.y + d } } },
            { PathElementType::MoveTo, { Point { c.x + d, c.y - d } } },
            { PathElementType::LineTo, { Point { c.x - d, c.y + d } } } });
        detail::strokePath(lines, cross, 1.25);
    }

} // namespace

// Cell -------------------------------------------------------------------------------------------

Ref<SearchFieldCell> SearchFieldCell::create()
{
    auto cell = makeObject<SearchFieldCell>();
    cell->initTextCell("");
    cell->setEditable(true);
    cell->setBezeled(true);
    cell->setBezelStyle(TextFieldBezelStyle::Rounded);
    cell->setDrawsBackground(true);
    return cell;
}

Ref<SearchFieldCell> SearchFieldCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<SearchFieldCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

Rect SearchFieldCell::searchButtonRectForBounds(const Rect& bounds) const
{
    const double side = buttonSide(bounds.size.height);
    // For bounds 200 by 22 at the origin the side is 14 and the square lies at (5, 4); the cancel
    // button mirrors it at x = 200 - 5 - 14 = 181.
    return { { minX(bounds) + buttonInset(bounds.size.height), std::round(midY(bounds) - side / 2) }, { side, side } };
}

Rect SearchFieldCell::cancelButtonRectForBounds(const Rect& bounds) const
{
    const double side = buttonSide(bounds.size.height);
    return { { maxX(bounds) - buttonInset(bounds.size.height) - side, std::round(midY(bounds) - side / 2) },
        { side, side } };
}

Rect SearchFieldCell::searchTextRectForBounds(const Rect& bounds) const
{
    // The superclass is named explicitly because drawingRectForBounds is overridden below to call
    // this method; a virtual call would recurse without end. Only the vertical extent is taken
    // from it.
    const Rect drawing = TextFieldCell::drawingRectForBounds(bounds);
    const double left = maxX(searchButtonRectForBounds(bounds)) + 2;
    const double right = minX(cancelButtonRectForBounds(bounds)) - 2;
    return { { left, minY(drawing) }, { std::max(0.0, right - left), drawing.size.height } };
}

Rect SearchFieldCell::drawingRectForBounds(const Rect& bounds) const
{
    return searchTextRectForBounds(bounds);
}

void SearchFieldCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    TextFieldCell::drawInteriorWithFrame(cellFrame, controlView);
    const ControlPalette& palette = paletteFor(controlView);
    const Ref<Color>& glyph = palette.color(ControlPalette::Role::SecondaryText);
    drawGlass(searchButtonRectForBounds(cellFrame), *glyph);
    if (!stringValue().empty())
        drawCancel(cancelButtonRectForBounds(cellFrame), *glyph, *palette.color(ControlPalette::Role::TextBackground));
}

// Field ------------------------------------------------------------------------------------------

SearchField::SearchField(const Rect& frame)
    : TextField(frame)
{
}

Ref<SearchField> SearchField::create(const Rect& frame)
{
    Ref<SearchField> field = makeControl<SearchField>(frame);
    field->initTextField();
    field->setBezelStyle(TextFieldBezelStyle::Rounded);
    return field;
}

Ref<SearchField> SearchField::createWithCoder(Coder& coder)
{
    auto field = makeObject<SearchField>(Rect {});
    return field->initWithCoder(coder) ? field : nullptr;
}

Ref<TextView> SearchField::_fieldEditor()
{
    if (!m_fieldEditor) {
        m_fieldEditor = TextView::create({});
        m_fieldEditor->setFieldEditor(true);
    }
    return m_fieldEditor;
}

void SearchField::mouseDown(const Ref<Event>& event)
{
    Ref<SearchFieldCell> cell = objectCast<SearchFieldCell>(this->cell());
    // With an empty string no cancel button is drawn, so a press there must fall through to
    // ordinary text editing.
    if (event && cell && isEnabled() && !stringValue().empty()) {
        const Point point = convertPointFromView(event->locationInWindow(), nullptr);
        if (containsPoint(cell->cancelButtonRectForBounds(bounds()), point)) {
            // The action may run code that drops the last outside reference to the field, so it is
            // held until this method returns.
            Ref<SearchField> keep = selfAs<SearchField>();
            setStringValue("");
            sendAction(action(), target());
            return;
        }
    }
    TextField::mouseDown(event);
}

void SearchField::textDidChange(const Notification& notification)
{
    Ref<SearchField> keep = selfAs<SearchField>();
    TextField::textDidChange(notification);
    if (m_sendsWholeSearchString)
        return;
    // Takes the editor's text into the field before the action goes out, so that a target asking
    // for the string gets the new one.
    validateEditing();
    sendAction(action(), target());
}

} // namespace plat
