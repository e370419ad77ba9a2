/*
 * Measures, hit-tests, draws and archives a cell holding text, with an optional bezel or border,
 * background and placeholder. Geometry narrows in steps: the bounds give a drawing rectangle, that
 * gives the title rectangle, and drawing and hit testing both work from the latter, so they agree
 * on where the text is. The text's look starts in `_textAttributes`, and `shownText` combines it
 * with the value or placeholder for measuring and for styled or wrapped drawing. While the cell is
 * edited it still paints its bezel and focus ring but leaves the text to the field editor prepared
 * by `setUpFieldEditorAttributes`.
 */
#include "Platform/UI/TextFieldCell.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/PictureCache.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TextFieldCell)

namespace {

    // Encoding and decoding share these names. Changing one makes keyed archives already written
    // lose that setting when read back.
    constexpr std::string_view TextColorKey = "TextFieldCellTextColor";
    constexpr std::string_view BackgroundColorKey = "TextFieldCellBackgroundColor";
    constexpr std::string_view FlagsKey = "TextFieldCellFlags";
    constexpr std::string_view BezelStyleKey = "TextFieldCellBezelStyle";
    constexpr std::string_view LineBreakModeKey = "TextFieldCellLineBreakMode";
    constexpr std::string_view AllowedLocalesKey = "TextFieldCellAllowedInputSourceLocales";

    namespace Flag {
        // These bits are the archived form of two flags, so their positions have to stay as they
        // are. Both flags set are stored as 3, centring alone as 2.
        constexpr std::int64_t DrawsBackground = 1 << 0;
        constexpr std::int64_t VerticallyCentered = 1 << 1;
    } // namespace Flag

    bool wraps(LineBreakMode mode)
    {
        // The truncating and clipping modes count as one line, which is what gives them a title
        // rectangle one line high.
        return mode == LineBreakMode::ByWordWrapping || mode == LineBreakMode::ByCharWrapping;
    }

    // The space between a rounded bezel's ends and the text: the ends are half circles.
    double roundedInset(double height)
    {
        // A quarter of the height, but at least 2: a height of 22 gives round(5.5) = 6, while a
        // height of 4 gives 2 instead of 1.
        return std::max(2.0, std::round(height / 4));
    }

    // What the line-fragment padding of the field editor keeps free beside the text.
    constexpr double TextPadding = 2;

} // namespace

Ref<TextFieldCell> TextFieldCell::create()
{
    auto cell = makeObject<TextFieldCell>();
    cell->initTextCell("");
    return cell;
}

Ref<TextFieldCell> TextFieldCell::createTextCell(std::string_view text)
{
    auto cell = makeObject<TextFieldCell>();
    cell->initTextCell(text);
    return cell;
}

// Look -------------------------------------------------------------------------------------------

void TextFieldCell::setTextColor(Ref<Color> color)
{
    m_textColor = std::move(color);
    updateControlView();
}

void TextFieldCell::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    updateControlView();
}

void TextFieldCell::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    updateControlView();
}

void TextFieldCell::setBezelStyle(TextFieldBezelStyle style)
{
    m_bezelStyle = style;
    updateControlView();
}

void TextFieldCell::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    updateControlView();
}

void TextFieldCell::_setVerticallyCentered(bool centered)
{
    // `titleRectForBounds` reads this flag for one-line text, so a change moves the drawn text and
    // the editable hit area together.
    m_verticallyCentered = centered;
    updateControlView();
}

Ref<Color> TextFieldCell::textColor(View* controlView) const
{
    // A colour set on the cell holds while the cell is enabled. Disabled, the cell falls through
    // to the base class's colour, even with a colour of its own.
    if (m_textColor && isEnabled())
        return m_textColor;
    return Cell::textColor(controlView ? controlView : this->controlView().get());
}

Ref<Color> TextFieldCell::resolvedBackground(View* controlView) const
{
    // Unlike the text colour, a background set on the cell is used whether or not the cell is
    // enabled.
    if (m_backgroundColor)
        return m_backgroundColor;
    return paletteFor(controlView).color(ControlPalette::Role::TextBackground);
}

// Hooks ------------------------------------------------------------------------------------------

int TextFieldCell::_typesetterBehavior() const
{
    return -1;
}

TextAttributes TextFieldCell::_textAttributes(View* controlView) const
{
    TextAttributes attributes { font(), textColor(controlView ? controlView : this->controlView().get()) };
    // Alignment and line breaking travel in the paragraph style, so text built from these
    // attributes is measured and drawn by the same rules.
    attributes.paragraphStyle.alignment = alignment();
    attributes.paragraphStyle.lineBreakMode = m_lineBreakMode;
    return attributes;
}

CellHitResults TextFieldCell::_textHitTest(const Ref<Event>& event, const Rect& cellFrame, View* controlView) const
{
    if (!event)
        return CellHitResult::None;
    // `cellFrame` is in the control view's coordinates, and a null source view means the point
    // comes from the window's. Without a control view the point stays unconverted, so the frame
    // must then be in window coordinates.
    const Point point = controlView ? controlView->convertPointFromView(event->locationInWindow(), nullptr)
                                    : event->locationInWindow();
    if (!containsPoint(cellFrame, point))
        return CellHitResult::None;
    // The results are flags that add up: a click on the text of a selectable cell reports both the
    // content area and the editable-text area.
    CellHitResults result = CellHitResult::ContentArea;
    if (type() == CellType::Text && isSelectable() && containsPoint(titleRectForBounds(cellFrame), point))
        result |= CellHitResult::EditableTextArea;
    return result;
}

// Geometry ---------------------------------------------------------------------------------------

bool TextFieldCell::acceptsFirstResponder() const
{
    return Cell::acceptsFirstResponder() && isSelectable();
}

Rect TextFieldCell::drawingRectForBounds(const Rect& bounds) const
{
    // The side insets grow with the height while top and bottom lose a fixed 2. Bounds of 100 by
    // 22 leave 88 by 18.
    if (isBezeled() && m_bezelStyle == TextFieldBezelStyle::Rounded)
        return insetRect(bounds, roundedInset(bounds.size.height), 2);
    return Cell::drawingRectForBounds(bounds);
}

Rect TextFieldCell::titleRectForBounds(const Rect& bounds) const
{
    if (type() != CellType::Text)
        return Cell::titleRectForBounds(bounds);
    const Rect drawing = drawingRectForBounds(bounds);
    // Wrapped text may use all of the drawing rectangle, so vertical centring has no effect on it.
    if (wraps(m_lineBreakMode))
        return drawing;
    // One line, as high as the font's lines, at the top of the drawing rectangle or centred.
    const double lineHeight = std::ceil(font() ? font()->lineHeight() : 0);
    // Capped at the drawing rectangle, so that a field lower than one line does not get a title
    // rectangle reaching over its bezel.
    const double height = std::min(lineHeight, drawing.size.height);
    double y = minY(drawing);
    if (m_verticallyCentered)
        y = std::round(midY(drawing) - height / 2);
    // Bounds smaller than their insets can give a negative height, which is raised to 0 here.
    return { { minX(drawing), y }, { drawing.size.width, std::max(0.0, height) } };
}

Size TextFieldCell::cellSizeForBounds(const Rect& bounds) const
{
    if (type() != CellType::Text)
        return Cell::cellSizeForBounds(bounds);
    // The insets the bezel or border takes, measured on a rectangle of the line's height.
    const double lineHeight = std::ceil(font() ? font()->lineHeight() : 0);
    const double outerHeight = lineHeight + (isBezeled() ? 4 : isBordered() ? 2 : 0);
    const Rect probe { {}, { 1000, outerHeight } };
    const Rect drawing = drawingRectForBounds(probe);
    const double horizontal = probe.size.width - drawing.size.width + 2 * TextPadding;
    const double vertical = probe.size.height - drawing.size.height;
    // An empty cell is measured by its placeholder. Colour does not affect the size, so no view is
    // needed.
    AttributedString text = shownText(nullptr);
    Size content = text.length() > 0 ? text.size() : Size { 0, lineHeight };
    // Wraps to the width left after the insets. When the bounds leave no such width, the text
    // keeps its unwrapped size.
    if (wraps(m_lineBreakMode) && bounds.size.width > horizontal)
        content = text.length() > 0 ? text.sizeWithWidth(bounds.size.width - horizontal) : content;
    // Rounded up so that a fraction of a point does not cut the text, and at least one line high,
    // so an empty field keeps its height.
    const Size size { std::ceil(content.width + horizontal),
        std::ceil(std::max(content.height, lineHeight) + vertical) };
    return fittedToBounds(size, bounds);
}

CellHitResults TextFieldCell::hitTestForEvent(const Ref<Event>& event, const Rect& cellFrame, View* controlView) const
{
    // Goes through the virtual hook, so a subclass that overrides `_textHitTest` changes this
    // answer too.
    return _textHitTest(event, cellFrame, controlView);
}

// Drawing ----------------------------------------------------------------------------------------

AttributedString TextFieldCell::shownText(View* controlView) const
{
    TextAttributes attributes = _textAttributes(controlView);
    // Styled text wins over the plain value. When it is empty the plain value is tried next, and
    // then the placeholder.
    if (const auto& kept = keptAttributedValue(); kept && kept->length() > 0) {
        AttributedString text = *kept;
        // The cell's alignment and line breaking hold for styled text too.
        text.modifyAttributes({ 0, text.length() }, [&](TextAttributes& a) {
            a.paragraphStyle.lineBreakMode = m_lineBreakMode;
            // Runs that name no font take the cell's; runs with their own font keep it.
            if (!a.font)
                a.font = attributes.font;
        });
        return text;
    }
    const std::string value = stringValue();
    if (!value.empty())
        return AttributedString(value, attributes);
    if (placeholderString().empty())
        return {};
    // The placeholder differs from the text in colour alone. Font, alignment and line breaking
    // stay the cell's.
    attributes.color = paletteFor(controlView).color(ControlPalette::Role::SecondaryText);
    return AttributedString(placeholderString(), attributes);
}

void TextFieldCell::drawBezel(const Rect& cellFrame, View* controlView) const
{
    const bool rounded = isBezeled() && m_bezelStyle == TextFieldBezelStyle::Rounded;
    if (!m_drawsBackground && !isBezeled() && !isBordered())
        return;
    const ControlPalette& palette = paletteFor(controlView);
    const Ref<Color>& edge
        = palette.color(isEnabled() ? ControlPalette::Role::BezelEdge : ControlPalette::Role::BezelDisabledEdge);
    // Null doubles as the sign not to fill, which the drawing code below tests.
    const Ref<Color> background = m_drawsBackground ? resolvedBackground(controlView) : nullptr;
    // Drawn once per look and size, copied afterwards (see PictureCache.h).
    std::string key = "field";
    detail::appendKeyNumber(key, static_cast<double>(palette.identity()));
    // Whatever changes the picture has to be part of the key, or a picture of another look would
    // be copied. Each flag has its own bit: a rounded, bezeled, enabled cell with a background
    // adds 1 + 4 + 8 + 16 = 29.
    detail::appendKeyNumber(
        key, isBezeled() + 2 * isBordered() + 4 * rounded + 8 * m_drawsBackground + 16 * isEnabled());
    // A background of the cell's own is not covered by the palette's identity, so its description
    // joins the key. The palette's default background needs no entry.
    if (m_backgroundColor && m_drawsBackground)
        key += m_backgroundColor->description();
    detail::drawPart(key, cellFrame, [&](const Rect& rect) {
        if (rounded) {
            const GraphicsPath shape = detail::roundedRectPath(insetRect(rect, 0.5, 0.5), rect.size.height / 2);
            if (background)
                detail::fillPath(shape, *background);
            detail::strokePath(shape, *edge, 1);
            return;
        }
        const bool framed = isBezeled() || isBordered();
        // With a frame, the fill stops 1 point short of each side, where the edge is drawn.
        // Without one it covers the whole rectangle.
        if (background)
            detail::fillRect(framed ? insetRect(rect, 1, 1) : rect, *background);
        if (!framed)
            return;
        if (Ref<GraphicsContext> context = GraphicsContext::current()) {
            context->setFillColor(*edge);
            context->frameRect(rect, 1);
        }
    });
}

void TextFieldCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    if (isEmpty(cellFrame))
        return;
    // The order is back to front: the background must be down before the text, and the focus ring
    // comes last because it lies over the bezel's edge.
    drawBezel(cellFrame, controlView);
    drawInteriorWithFrame(cellFrame, controlView);
    if (_shouldDrawFocusRing(controlView))
        drawFocusRingWithFrame(cellFrame, controlView);
}

void TextFieldCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    if (type() != CellType::Text) {
        Cell::drawInteriorWithFrame(cellFrame, controlView);
        return;
    }
    // While the text is edited the editor shows it, over this cell's background.
    if (_isCurrentlyEditing())
        return;
    const Rect title = titleRectForBounds(cellFrame);
    // Leaves out the editor's padding on both sides: a title rectangle 100 wide gives 96 for the
    // text.
    const Rect textRect = insetRect(title, TextPadding, 0);
    if (isEmpty(textRect))
        return;
    const bool plain = !keptAttributedValue() || keptAttributedValue()->length() == 0;
    // Styled text and the wrapping or truncating modes need full layout, so they take the slower
    // path at the end.
    if (plain && m_lineBreakMode == LineBreakMode::ByClipping) {
        // One plain line: the shared line drawing, whose pictures make redraws cheap.
        const std::string value = stringValue();
        const bool placeholder = value.empty();
        const std::string_view shown = placeholder ? std::string_view(placeholderString()) : std::string_view(value);
        if (shown.empty())
            return;
        const Ref<Color> color
            = placeholder ? paletteFor(controlView).color(ControlPalette::Role::SecondaryText) : textColor(controlView);
        const Size size = drawnLineSize(shown);
        // Natural alignment is drawn as left on this path, whatever the direction of the text.
        const TextAlignment align = alignment() == TextAlignment::Natural ? TextAlignment::Left : alignment();
        detail::drawLine(shown, size, font(), color, { textRect.origin, { textRect.size.width, size.height } }, align);
        return;
    }
    const AttributedString text = shownText(controlView);
    if (text.length() == 0)
        return;
    text.drawInRect(textRect);
}

Size TextFieldCell::drawnLineSize(std::string_view text)
{
    // One line is remembered, keyed by text and font. The value and the placeholder share the
    // slot, so going from one to the other measures again.
    if (m_drawnLine.font != font() || m_drawnLine.text != text)
        m_drawnLine = { std::string(text), font(), detail::lineSize(text, font()) };
    return m_drawnLine.size;
}

GraphicsPath TextFieldCell::focusRingMaskPathForFrame(const Rect& cellFrame, View* controlView) const
{
    // The radius follows the one `drawBezel` uses, so the ring has the same half-circle ends as
    // the bezel.
    if (isBezeled() && m_bezelStyle == TextFieldBezelStyle::Rounded)
        return detail::roundedRectPath(cellFrame, cellFrame.size.height / 2);
    return Cell::focusRingMaskPathForFrame(cellFrame, controlView);
}

Rect TextFieldCell::_focusRingFrameForFrame(const Rect& frame, const Rect&) const
{
    // Shrinks the frame by the ring's width on each side: a width of 3 turns 100 by 22 into 94 by
    // 16.
    const double width = paletteFor(controlView().get()).focusRingWidth();
    return insetRect(frame, width, width);
}

bool TextFieldCell::_shouldDrawFocusRing(View* controlView) const
{
    if (!_isCurrentlyEditing())
        return Cell::_shouldDrawFocusRing(controlView);
    // During an edit the focus is with the field editor rather than the control view, so the base
    // class's test is replaced by these conditions.
    if (focusRingType() == FocusRingType::None || !isEnabled() || !controlView)
        return false;
    Ref<Window> window = controlView->window();
    return window && window->isKeyWindow();
}

// Editing ----------------------------------------------------------------------------------------

Ref<View> TextFieldCell::setUpFieldEditorAttributes(const Ref<View>& editorView)
{
    // The base class goes first, so the settings below have the last word. An editor that is not a
    // `TextView` gets the base setup alone.
    Cell::setUpFieldEditorAttributes(editorView);
    if (Ref<TextView> editor = objectCast<TextView>(editorView)) {
        editor->setDrawsBackground(false);
        editor->setAllowedInputSourceLocales(m_allowedInputSourceLocales);
        // The editor has to lay text out by the behaviour the cell declares, or the text could
        // shift when an edit begins or ends.
        editor->layoutManager()->setTypesetterBehavior(_typesetterBehavior());
    }
    return editorView;
}

// Copy and archive -------------------------------------------------------------------------------

Ref<Object> TextFieldCell::clone() const
{
    // The cast gives null if the base class's copy is not a text field cell, and then there is no
    // copy.
    Ref<TextFieldCell> copy = objectCast<TextFieldCell>(Cell::clone());
    if (!copy)
        return nullptr;
    // Both cells refer to the same colour objects afterwards. A new member needs a line here to
    // reach the copy; the measured line is left out, as drawing rebuilds it.
    copy->m_textColor = m_textColor;
    copy->m_backgroundColor = m_backgroundColor;
    copy->m_allowedInputSourceLocales = m_allowedInputSourceLocales;
    copy->m_bezelStyle = m_bezelStyle;
    copy->m_lineBreakMode = m_lineBreakMode;
    copy->m_drawsBackground = m_drawsBackground;
    copy->m_verticallyCentered = m_verticallyCentered;
    return copy;
}

void TextFieldCell::encodeWithCoder(Coder& coder) const
{
    Cell::encodeWithCoder(coder);
    std::int64_t flags = 0;
    flags |= m_drawsBackground ? Flag::DrawsBackground : 0;
    flags |= m_verticallyCentered ? Flag::VerticallyCentered : 0;
    // An unset colour is stored as an empty value, which decodes to null, so the cell still
    // follows the appearance after a round trip.
    const Value textColor = m_textColor ? Value(Ref<Object>(m_textColor)) : Value();
    const Value background = m_backgroundColor ? Value(Ref<Object>(m_backgroundColor)) : Value();
    Array locales;
    for (const std::string& locale : m_allowedInputSourceLocales)
        locales.push_back(Value(locale));
    const Value localeList(std::move(locales));
    const auto bezel = static_cast<std::int32_t>(m_bezelStyle);
    const auto lineBreak = static_cast<std::int32_t>(m_lineBreakMode);
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(textColor, TextColorKey);
        coder.encodeObject(background, BackgroundColorKey);
        coder.encodeInt64(flags, FlagsKey);
        coder.encodeInt32(bezel, BezelStyleKey);
        coder.encodeInt32(lineBreak, LineBreakModeKey);
        coder.encodeObject(localeList, AllowedLocalesKey);
        return;
    }
    // The sequential form has no names, so the order, grouping and type codes must match the
    // decoding in `initWithCoder` exactly.
    coder.encodeValues("@@@", &textColor, &background, &localeList);
    coder.encodeValues("qii", &flags, &bezel, &lineBreak);
}

Ref<TextFieldCell> TextFieldCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<TextFieldCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool TextFieldCell::initWithCoder(Coder& coder)
{
    if (!Cell::initWithCoder(coder))
        return false;
    Value textColor, background, locales;
    std::int64_t flags = 0;
    std::int32_t bezel = 0, lineBreak = static_cast<std::int32_t>(LineBreakMode::ByClipping);
    if (coder.allowsKeyedCoding()) {
        textColor = coder.decodeObjectOfClass(Color::staticClass(), TextColorKey);
        background = coder.decodeObjectOfClass(Color::staticClass(), BackgroundColorKey);
        flags = coder.decodeInt64ForKey(FlagsKey);
        bezel = coder.decodeInt32ForKey(BezelStyleKey);
        // Checked first so that an archive without this key keeps the clipping default set above.
        if (coder.containsValueForKey(LineBreakModeKey))
            lineBreak = coder.decodeInt32ForKey(LineBreakModeKey);
        locales = coder.decodeObjectForKey(AllowedLocalesKey);
    } else {
        coder.decodeValues("@@@", &textColor, &background, &locales);
        coder.decodeValues("qii", &flags, &bezel, &lineBreak);
    }
    // Tested before this class's members are assigned, so a failed decode leaves them at their
    // defaults.
    if (coder.failed())
        return false;
    // The sequential form carries objects without a check of their kind.
    m_textColor = objectCast<Color>(textColor.object());
    m_backgroundColor = objectCast<Color>(background.object());
    m_drawsBackground = flags & Flag::DrawsBackground;
    m_verticallyCentered = flags & Flag::VerticallyCentered;
    // A number other than 1 becomes the square bezel, so the member holds one of the two styles
    // whatever the archive says.
    m_bezelStyle = bezel == 1 ? TextFieldBezelStyle::Rounded : TextFieldBezelStyle::Square;
    // Numbers outside 0 to 5, such as 7 or -1, fall back to clipping instead of being cast to a
    // mode that does not exist.
    m_lineBreakMode
        = lineBreak >= 0 && lineBreak <= 5 ? static_cast<LineBreakMode>(lineBreak) : LineBreakMode::ByClipping;
    m_allowedInputSourceLocales.clear();
    // Anything but an array leaves the list empty, which allows every input source. Entries that
    // are not strings are skipped.
    if (const Array* list = locales.arrayIf()) {
        for (const Value& entry : *list) {
            if (const std::string* locale = entry.stringIf())
                m_allowedInputSourceLocales.push_back(*locale);
        }
    }
    return true;
}

} // namespace plat
