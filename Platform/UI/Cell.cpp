/*
 * Holds one control element's value, state, look and action, and draws, tracks and archives it on
 * behalf of a view. The setters store a field and mostly ask the control view to redraw, so the
 * view must be reachable through `controlView()` for a change to show. Drawing goes from the frame
 * to the border, then the interior, then the focus ring, and every rectangle derives from
 * `drawingRectForBounds`. A press runs a nested event loop in `trackMouse`, which reports to the
 * tracking hooks, advances the state and sends the action. Copying and both archive forms carry
 * the same settings field by field, so a new setting has to be added to each of them.
 */
#include "Platform/UI/Cell.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(Cell)

namespace {

    constexpr std::string_view SourcePath = "Platform/UI/Cell";

    // Keyed archive.
    constexpr std::string_view VersionKey = "CellVersion";
    // `encodeWithCoder` and `initWithCoder` share these keys. Changing the text of one cuts the
    // cell off from values already archived under the old text.
    constexpr std::string_view TypeKey = "CellType";
    constexpr std::string_view ValueKey = "CellValue";
    constexpr std::string_view FormatterKey = "CellFormatter";
    constexpr std::string_view FontKey = "CellFont";
    constexpr std::string_view PlaceholderKey = "CellPlaceholder";
    constexpr std::string_view StateKey = "CellState";
    constexpr std::string_view FlagsKey = "CellFlags";
    constexpr std::string_view AlignmentKey = "CellAlignment";
    constexpr std::string_view ControlSizeKey = "CellControlSize";
    constexpr std::string_view FocusRingTypeKey = "CellFocusRingType";
    constexpr std::string_view TagKey = "CellTag";
    constexpr std::string_view ActionKey = "CellAction";
    constexpr std::string_view ActionMaskKey = "CellActionMask";

    // Bits of the archived flag word; unknown bits are ignored when reading.
    namespace Flag {
        // Each bit position is part of the archive format: a new flag needs a free bit, and
        // existing ones must not move.
        constexpr std::int64_t AllowsMixedState = 1 << 0;
        // Stored inverted, unlike the other bits, so a flag word of zero reads as an enabled cell
        // with every option off.
        constexpr std::int64_t Disabled = 1 << 1;
        constexpr std::int64_t Editable = 1 << 2;
        constexpr std::int64_t Selectable = 1 << 3;
        constexpr std::int64_t Scrollable = 1 << 4;
        constexpr std::int64_t Continuous = 1 << 5;
        constexpr std::int64_t Bezeled = 1 << 6;
        constexpr std::int64_t Bordered = 1 << 7;
        constexpr std::int64_t RefusesFirstResponder = 1 << 8;
        constexpr std::int64_t SendsActionOnEndEditing = 1 << 9;
        constexpr std::int64_t RightToLeft = 1 << 10;
    } // namespace Flag

    // The system fonts of the three control sizes, made once: cells ask for them by the thousand.
    const Ref<Font>& systemFontForControlSize(ControlSize size)
    {
        // The function-local static is filled on first use and lives until the program ends, so
        // the reference handed out stays valid. The array is indexed by the enum's value, which
        // therefore has to stay within 0 to 2.
        static const std::array<Ref<Font>, 3> s_fonts = [] {
            std::array<Ref<Font>, 3> fonts;
            for (ControlSize s : { ControlSize::Regular, ControlSize::Small, ControlSize::Mini })
                fonts[static_cast<std::size_t>(s)] = Font::systemFontOfSize(Font::systemFontSizeForControlSize(s));
            return fonts;
        }();
        const auto index = static_cast<std::size_t>(size);
        // A size outside the table takes the first slot: 5 gives slot 0, and a negative value
        // becomes a huge unsigned index and lands there too.
        return s_fonts[index < s_fonts.size() ? index : 0];
    }

    // Turns an archived number into an enum without ever producing a value outside the range. With
    // bounds 0 to 2, an archived 2 is kept and a 7 gives the fallback.
    template <class E> E enumInRange(std::int64_t value, std::int64_t first, std::int64_t last, E fallback)
    {
        return value >= first && value <= last ? static_cast<E>(value) : fallback;
    }

} // namespace

Cell::Cell()
    : m_font(systemFontForControlSize(ControlSize::Regular))
{
}

// Goes through `initTextCell` with empty text, so the result is a text cell whose object value has
// not been set.
Ref<Cell> Cell::create()
{
    auto cell = makeObject<Cell>();
    cell->initTextCell("");
    return cell;
}

Ref<Cell> Cell::createTextCell(std::string_view text)
{
    auto cell = makeObject<Cell>();
    cell->initTextCell(text);
    return cell;
}

Ref<Cell> Cell::createImageCell(Ref<Image> image)
{
    auto cell = makeObject<Cell>();
    cell->initImageCell(std::move(image));
    return cell;
}

void Cell::initTextCell(std::string_view text)
{
    m_type = CellType::Text;
    // Empty text leaves the object value as constructed; `stringValue` answers an empty string for
    // a null value anyway.
    if (!text.empty())
        m_objectValue = Value(text);
}

void Cell::initImageCell(Ref<Image> image)
{
    m_type = CellType::Image;
    m_image = std::move(image);
}

std::string Cell::description() const
{
    return Object::description() + " \"" + stringValue() + "\"";
}

// Redraws the whole view, not only this cell's frame, because the cell does not store where it is
// drawn. Without a control view the change is just stored.
void Cell::updateControlView() const
{
    if (Ref<View> view = controlView())
        view->setNeedsDisplay(true);
}

// Value ------------------------------------------------------------------------------------------

void Cell::setType(CellType type)
{
    if (type == m_type)
        return;
    m_type = type;
    // A text cell gets an empty string in place of a null value; a number or other object is kept
    // and shown through `stringValue`.
    if (type == CellType::Text && !m_objectValue.isString() && m_objectValue.isNull())
        m_objectValue = Value("");
    updateControlView();
}

void Cell::setObjectValue(const Value& value)
{
    m_objectValue = value;
    // Styled text belongs to the value it was set with, so a new value drops it. Otherwise drawing
    // would go on showing the old text, since it prefers the attributed value.
    m_attributedValue.reset();
    // Marks the value as one the formatter may be asked to format; only the failed parse in
    // `setStringValue` clears this.
    m_hasValidObjectValue = true;
    updateControlView();
}

std::string Cell::stringValue() const
{
    // After a failed parse the object value holds the raw text, so the formatter is bypassed and
    // the user's input comes back unchanged.
    if (m_formatter && m_hasValidObjectValue)
        return m_formatter->stringForObjectValue(m_objectValue);
    if (const std::string* text = m_objectValue.stringIf())
        return *text;
    return m_objectValue.isNull() ? std::string() : m_objectValue.description();
}

void Cell::setStringValue(std::string_view text)
{
    Value value;
    std::string reason;
    // Without a formatter the test stops at its first half and the text itself becomes the value.
    // With one, the text must parse, and the parsed object is stored instead.
    if (!m_formatter || _objectValue(&value, text, &reason)) {
        setObjectValue(m_formatter ? value : Value(text));
        return;
    }
    // Text the formatter rejects is kept as typed. The fields are written directly because
    // `setObjectValue` would mark the value valid and send it through the formatter.
    m_objectValue = Value(text);
    m_attributedValue.reset();
    m_hasValidObjectValue = false;
    updateControlView();
}

AttributedString Cell::attributedStringValue() const
{
    if (m_attributedValue)
        return *m_attributedValue;
    // Plain values get their attributes on each call from the current font and alignment, so
    // nothing has to be refreshed when either changes.
    TextAttributes attributes { m_font, nullptr };
    attributes.paragraphStyle.alignment = m_alignment;
    return AttributedString(stringValue(), attributes);
}

void Cell::setAttributedStringValue(const AttributedString& text)
{
    // The order matters: `setObjectValue` clears the attributed value, so the styled text is
    // stored after it. The second assignment needs no redraw request, as the first has already
    // made one.
    setObjectValue(Value(text.string()));
    m_attributedValue = text;
}

std::int64_t Cell::integerValue() const
{
    // A numeric value is read directly, so formatting cannot alter it: 1234 displayed as "1,234
    // pcs" still answers 1234. Anything else is parsed from the displayed text.
    if (m_objectValue.isNumber())
        return m_objectValue.integerValue();
    return integerValueOfString(stringValue());
}

double Cell::doubleValue() const
{
    if (m_objectValue.isNumber())
        return m_objectValue.doubleValue();
    return doubleValueOfString(stringValue());
}

void Cell::setImage(Ref<Image> image)
{
    // A null image clears the picture but leaves the type alone, so an image cell stays an image
    // cell and draws no content.
    if (image)
        m_type = CellType::Image;
    storeImage(std::move(image));
}

// Stores the image without touching the type, for callers that must not turn a text cell into an
// image cell.
void Cell::storeImage(Ref<Image> image)
{
    m_image = std::move(image);
    updateControlView();
}

void Cell::setFormatter(Ref<Formatter> formatter)
{
    // The existing value is not parsed again; text rejected earlier stays raw until a new value is
    // set.
    m_formatter = std::move(formatter);
    updateControlView();
}

void Cell::setPlaceholderString(std::string placeholder)
{
    m_placeholder = std::move(placeholder);
    updateControlView();
}

// State ------------------------------------------------------------------------------------------

void Cell::setState(std::int64_t state)
{
    // Everything but Off counts as on, so a state of 5 becomes On. Mixed survives only when the
    // cell allows it and otherwise becomes On as well.
    std::int64_t next = state == ControlStateValue::Off ? ControlStateValue::Off : ControlStateValue::On;
    if (state == ControlStateValue::Mixed && m_allowsMixedState)
        next = ControlStateValue::Mixed;
    if (next == m_state)
        return;
    m_state = next;
    updateControlView();
}

void Cell::setAllowsMixedState(bool allows)
{
    // The flag is cleared before the state is corrected, so no cell is left showing Mixed after it
    // has been disallowed.
    m_allowsMixedState = allows;
    if (!allows && m_state == ControlStateValue::Mixed)
        setState(ControlStateValue::On);
}

// Cycles Off, On, Mixed, Off when mixed is allowed, and Off, On, Off when it is not. It only
// computes the state and changes nothing.
std::int64_t Cell::nextState() const
{
    switch (m_state) {
    case ControlStateValue::Off:
        return ControlStateValue::On;
    case ControlStateValue::On:
        return m_allowsMixedState ? ControlStateValue::Mixed : ControlStateValue::Off;
    default:
        return ControlStateValue::Off;
    }
}

// Settings ---------------------------------------------------------------------------------------

void Cell::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    updateControlView();
}

void Cell::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    updateControlView();
}

void Cell::setEditable(bool editable)
{
    // Editing needs selection, so turning editing on turns selection on. Turning it off leaves the
    // text selectable.
    m_editable = editable;
    if (editable)
        m_selectable = true;
}

void Cell::setSelectable(bool selectable)
{
    // The other half of the rule in `setEditable`: text that cannot be selected cannot stay
    // editable.
    m_selectable = selectable;
    if (!selectable)
        m_editable = false;
}

void Cell::setContinuous(bool continuous)
{
    m_continuous = continuous;
}

void Cell::setBezeled(bool bezeled)
{
    // Bezel and border exclude each other, and the last one turned on wins. Turning one off does
    // not bring the other back.
    m_bezeled = bezeled;
    if (bezeled)
        m_bordered = false;
    updateControlView();
}

void Cell::setBordered(bool bordered)
{
    m_bordered = bordered;
    if (bordered)
        m_bezeled = false;
    updateControlView();
}

void Cell::setAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    updateControlView();
}

void Cell::setFont(Ref<Font> font)
{
    // Has to come before the next statement, which moves `font` away. A null font returns the cell
    // to the system font, which then follows the control size.
    m_usesDefaultFont = !font;
    m_font = font ? std::move(font) : systemFontForControlSize(m_controlSize);
    updateControlView();
}

void Cell::setControlSize(ControlSize size)
{
    m_controlSize = size;
    // Only a cell on the default font changes font with its size; a font set explicitly is kept.
    if (m_usesDefaultFont)
        m_font = systemFontForControlSize(size);
    updateControlView();
}

void Cell::setShowsFirstResponder(bool shows)
{
    if (shows == m_showsFirstResponder)
        return;
    m_showsFirstResponder = shows;
    updateControlView();
}

bool Cell::acceptsFirstResponder() const
{
    return m_enabled && !m_refusesFirstResponder;
}

// Answers flags as 0 or 1 and the state as its own value. An attribute not handled here answers 0,
// which cannot be told apart from one that is off.
std::int64_t Cell::cellAttribute(CellAttribute attribute) const
{
    switch (attribute) {
    case CellAttribute::Disabled:
        return m_enabled ? 0 : 1;
    case CellAttribute::State:
        return m_state;
    case CellAttribute::Editable:
        return m_editable ? 1 : 0;
    case CellAttribute::Highlighted:
        return m_highlighted ? 1 : 0;
    case CellAttribute::IsBordered:
        return m_bordered ? 1 : 0;
    case CellAttribute::AllowsMixedState:
        return m_allowsMixedState ? 1 : 0;
    default:
        return 0;
    }
}

// Works through the setters so that their rules still hold: setting IsBordered also drops the
// bezel, and a Mixed state is checked against `m_allowsMixedState`. Unhandled attributes are
// ignored.
void Cell::setCellAttribute(CellAttribute attribute, std::int64_t value)
{
    switch (attribute) {
    case CellAttribute::Disabled:
        // The attribute has the opposite sense of the stored field: 0 enables the cell and any
        // other value disables it.
        setEnabled(value == 0);
        break;
    case CellAttribute::State:
        setState(value);
        break;
    case CellAttribute::Editable:
        setEditable(value != 0);
        break;
    case CellAttribute::Highlighted:
        setHighlighted(value != 0);
        break;
    case CellAttribute::IsBordered:
        setBordered(value != 0);
        break;
    case CellAttribute::AllowsMixedState:
        setAllowsMixedState(value != 0);
        break;
    default:
        break;
    }
}

// Target and action ------------------------------------------------------------------------------

EventMask Cell::sendActionOn(EventMask mask)
{
    // The old mask is answered so that a caller can change it for a while and put it back.
    const EventMask previous = m_actionMask;
    m_actionMask = mask;
    return previous;
}

bool Cell::_sendActionFrom(const Ref<Object>& sender)
{
    if (!m_action)
        return false;
    // A control sends the action itself, which lets it take part in the delivery; any other sender
    // goes through the application. The answer is false when the cell has no action.
    if (Ref<Control> control = objectCast<Control>(sender))
        return control->sendAction(m_action, target());
    return Application::shared()->sendAction(m_action, target(), sender);
}

// Geometry ---------------------------------------------------------------------------------------

Rect Cell::drawingRectForBounds(const Rect& bounds) const
{
    // Keeps content off the edge: 2 units a side for a bezel, 1 for a border. `cellSizeForBounds`
    // adds the same amounts back, so the two must change together.
    if (m_bezeled)
        return insetRect(bounds, 2, 2);
    if (m_bordered)
        return insetRect(bounds, 1, 1);
    return bounds;
}

Rect Cell::titleRectForBounds(const Rect& bounds) const
{
    const Rect drawing = drawingRectForBounds(bounds);
    // Text keeps 2 more units free on its left and right. A bezeled text cell 100 by 22 has a
    // drawing rectangle of 96 by 18 and a title rectangle of 92 by 18.
    return m_type == CellType::Text ? insetRect(drawing, 2, 0) : drawing;
}

Rect Cell::imageRectForBounds(const Rect& bounds) const
{
    return drawingRectForBounds(bounds);
}

Size Cell::cellSizeForBounds(const Rect& bounds) const
{
    Size content;
    switch (m_type) {
    case CellType::Null:
        return {};
    case CellType::Text: {
        const std::string text = stringValue();
        // An empty text cell is measured by its placeholder, so the placeholder fits until there
        // is a value.
        content = detail::lineSize(text.empty() ? m_placeholder : text, m_font);
        // Makes up for the 2 units a side that `titleRectForBounds` takes from text.
        content.width += 4;
        break;
    }
    case CellType::Image:
        if (m_image)
            content = m_image->size();
        break;
    }
    // Twice the per-side inset of `drawingRectForBounds`. Text 50.3 wide in a bezeled cell needs
    // 50.3 + 4 + 4 = 58.3, rounded up to 59 so the last glyph is not cut.
    const double inset = m_bezeled ? 4 : m_bordered ? 2 : 0;
    Size size { std::ceil(content.width + inset), std::ceil(content.height + inset) };
    return fittedToBounds(size, bounds);
}

Size Cell::fittedToBounds(Size size, const Rect& bounds)
{
    // Only the width is limited, and a width of zero or less means no limit. The height stays as
    // measured even when the bounds are lower.
    if (bounds.size.width > 0)
        size.width = std::min(size.width, bounds.size.width);
    return size;
}

Size Cell::cellSize() const
{
    // Empty bounds ask for the natural size, since `fittedToBounds` then limits nothing.
    return cellSizeForBounds({});
}

CellHitResults Cell::hitTestForEvent(const Ref<Event>& event, const Rect& cellFrame, View* controlView) const
{
    if (!event)
        return CellHitResult::None;
    // A null source view means window coordinates, which become the view's own. Without a view,
    // `cellFrame` is taken to be in window coordinates already.
    const Point point = controlView ? controlView->convertPointFromView(event->locationInWindow(), nullptr)
                                    : event->locationInWindow();
    if (!containsPoint(cellFrame, point))
        return CellHitResult::None;
    CellHitResults result = CellHitResult::ContentArea;
    // Selectable text takes precedence over tracking: a point in the title of a selectable text
    // cell reports the text area and not the trackable one. The margin around the title still
    // reports trackable when the cell is enabled.
    if (m_type == CellType::Text && isSelectable() && containsPoint(titleRectForBounds(cellFrame), point))
        result |= CellHitResult::EditableTextArea;
    else if (m_enabled)
        result |= CellHitResult::TrackableArea;
    return result;
}

// Drawing ----------------------------------------------------------------------------------------

const ControlPalette& Cell::paletteFor(View* controlView)
{
    return ControlPalette::forAppearance(controlView ? controlView->effectiveAppearance() : nullptr);
}

Ref<Color> Cell::textColor(View* controlView) const
{
    const ControlPalette& palette = paletteFor(controlView);
    return palette.color(m_enabled ? ControlPalette::Role::Text : ControlPalette::Role::DisabledText);
}

void Cell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    // An empty frame draws nothing at all, focus ring included.
    if (isEmpty(cellFrame))
        return;
    const ControlPalette& palette = paletteFor(controlView);
    if (m_bordered || m_bezeled) {
        const bool enabled = m_enabled;
        const Ref<Color>& edge
            = palette.color(enabled ? ControlPalette::Role::BezelEdge : ControlPalette::Role::BezelDisabledEdge);
        // The fill stops 1 unit inside the frame, leaving that strip for the edge drawn next.
        if (m_bezeled)
            detail::fillRect(insetRect(cellFrame, 1, 1), *palette.color(ControlPalette::Role::BoxFill));
        if (Ref<GraphicsContext> context = GraphicsContext::current()) {
            context->setFillColor(*edge);
            context->frameRect(cellFrame, 1);
        }
    }
    // The interior goes over the fill, and the ring comes last so that neither covers it.
    drawInteriorWithFrame(cellFrame, controlView);
    if (_shouldDrawFocusRing(controlView))
        drawFocusRingWithFrame(cellFrame, controlView);
}

void Cell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    switch (m_type) {
    case CellType::Null:
        return;
    case CellType::Text: {
        // Styled text is drawn only when it has characters; an empty one falls through to the
        // plain path and so can show the placeholder.
        if (m_attributedValue && m_attributedValue->length() > 0) {
            // Styled text keeps its own colours; it stands at the top of the title rectangle.
            Rect title = titleRectForBounds(cellFrame);
            const Size size = m_attributedValue->size();
            // Centres the text's height on the title rectangle and rounds to a whole unit. A
            // rectangle from 0 to 22 with text 15 high gives 11 - 7.5 = 3.5, rounded to 4.
            title.origin.y = std::round(midY(title) - size.height / 2);
            m_attributedValue->drawInRect({ title.origin, { title.size.width, size.height } });
            return;
        }
        const std::string text = stringValue();
        const bool placeholder = text.empty();
        // A view into `text` or the placeholder, so `text` has to outlive the drawing below.
        const std::string_view shown = placeholder ? std::string_view(m_placeholder) : std::string_view(text);
        if (shown.empty())
            return;
        // The placeholder uses the secondary colour even in a disabled cell; `textColor`, which
        // subclasses may override, is asked only for real text.
        const Ref<Color> color
            = placeholder ? paletteFor(controlView).color(ControlPalette::Role::SecondaryText) : textColor(controlView);
        // Natural alignment is drawn as left here, whatever the layout direction.
        const TextAlignment alignment = m_alignment == TextAlignment::Natural ? TextAlignment::Left : m_alignment;
        detail::drawLine(
            shown, detail::lineSize(shown, m_font), m_font, color, titleRectForBounds(cellFrame), alignment);
        return;
    }
    case CellType::Image:
        if (m_image) {
            const Rect rect = imageRectForBounds(cellFrame);
            detail::drawImage(*m_image,
                detail::scaledImageRect(m_image->size(), rect, ImageScaling::ProportionallyDown),
                m_enabled ? 1.0 : 0.5);
        }
        return;
    }
}

// Unlike `setHighlighted`, this redraws only the cell's frame and makes the window display at
// once. A press shows even though the tracking loop or click has not yet returned to the main
// loop.
void Cell::highlight(bool flag, const Rect& cellFrame, View* controlView)
{
    if (flag == m_highlighted)
        return;
    m_highlighted = flag;
    if (!controlView)
        return;
    controlView->setNeedsDisplayInRect(cellFrame);
    if (Ref<Window> window = controlView->window())
        window->displayIfNeeded();
}

Ref<Color> Cell::highlightColorWithFrame(const Rect&, View* controlView) const
{
    return paletteFor(controlView).color(ControlPalette::Role::Accent);
}

GraphicsPath Cell::focusRingMaskPathForFrame(const Rect& cellFrame, View*) const
{
    // A corner radius of 0 gives the plain frame. A subclass with another shape overrides this
    // method, and the ring and its mask bounds follow.
    return detail::roundedRectPath(cellFrame, 0);
}

Rect Cell::focusRingMaskBoundsForFrame(const Rect& cellFrame, View* controlView) const
{
    return focusRingMaskPathForFrame(cellFrame, controlView).bounds();
}

Rect Cell::_focusRingFrameForFrame(const Rect& frame, const Rect&) const
{
    return frame;
}

bool Cell::_shouldDrawFocusRing(View* controlView) const
{
    // The ring needs an enabled cell told to show focus, a ring type other than None, and a view
    // in the key window; without a view there is no window to ask.
    if (!m_showsFirstResponder || m_focusRingType == FocusRingType::None || !m_enabled || !controlView)
        return false;
    Ref<Window> window = controlView->window();
    return window && window->isKeyWindow();
}

void Cell::drawFocusRingWithFrame(const Rect& cellFrame, View* controlView)
{
    const GraphicsPath mask = focusRingMaskPathForFrame(cellFrame, controlView);
    const Rect maskBounds = mask.bounds();
    // The hook may move or resize the ring, and the mask is then stretched to fit. A mask from 20
    // to 120 with a ring frame from 15 to 125 is moved to 0, scaled by 1.1 and moved to 15, so 120
    // lands on 125. An empty mask uses scale 1, which avoids dividing by zero.
    const Rect ringFrame = _focusRingFrameForFrame(maskBounds, cellFrame);
    if (isEmpty(ringFrame))
        return;
    const ControlPalette& palette = paletteFor(controlView);
    const double width = palette.focusRingWidth();
    // The ring follows the mask's outline, moved out to the ring frame, and lies outside it.
    const AffineTransform fit
        = AffineTransform::translation(-minX(maskBounds), -minY(maskBounds))
              .concat(AffineTransform::scaling(isEmpty(maskBounds) ? 1 : ringFrame.size.width / maskBounds.size.width,
                  isEmpty(maskBounds) ? 1 : ringFrame.size.height / maskBounds.size.height))
              .concat(AffineTransform::translation(minX(ringFrame), minY(ringFrame)));
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    // The clip set below would limit everything drawn afterwards, so the state is restored at the
    // end. No return may be added between the two calls.
    context->saveGraphicsState();
    const GraphicsPath outline = mask.transformed(fit);
    // Reaches 1 unit past the stroke so the clip does not trim it: with a width of 3, the ring
    // extends 3 units beyond the outline and the clip 4.
    const Rect outer = insetRect(ringFrame, -width - 1, -width - 1);
    // Clip to everything but the shape, so the stroke shows only outside.
    std::vector<PathElement> elements = detail::roundedRectPath(outer, 0).elements();
    for (const PathElement& element : outline.elements())
        elements.push_back(element);
    // Under the even-odd rule a point inside the outline is enclosed twice and clipped out, while
    // one between the outline and the outer rectangle is enclosed once and kept.
    context->clipToPath(GraphicsPath(std::move(elements)), WindingRule::EvenOdd);
    // The stroke is centred on the outline and its inner half is clipped away, so twice the width
    // leaves a ring of exactly the palette's width outside.
    detail::strokePath(outline, *palette.color(ControlPalette::Role::FocusRing), 2 * width);
    context->restoreGraphicsState();
}

// Mouse tracking ---------------------------------------------------------------------------------

bool Cell::startTrackingAt(Point, View*)
{
    // The answer decides whether `trackMouse` calls `continueTracking`; it does not end the press.
    // By default only cells that act during the press ask for it.
    return m_continuous
        || (m_actionMask & (eventMask(EventType::Periodic) | eventMask(EventType::LeftMouseDragged))) != 0;
}

bool Cell::continueTracking(Point, Point, View*)
{
    return true;
}

void Cell::stopTracking(Point, Point, View*, bool)
{
}

// Repeats start after 0.2 s and then come every 0.025 s, about 40 a second. Either pointer may be
// null when the caller wants just the other value.
void Cell::getPeriodicDelay(double* delay, double* interval) const
{
    if (delay)
        *delay = 0.2;
    if (interval)
        *interval = 0.025;
}

// Runs the whole press and returns at its end. True means the button was released inside the
// frame, or anywhere with `untilMouseUp`; only then does the state advance. Actions for
// mouse-down, drags and repeats may already have been sent when the answer is false.
bool Cell::trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp)
{
    if (!event || !controlView || !m_enabled)
        return false;
    Ref<Window> window = controlView->window();
    if (!window)
        return false;
    // An action may remove the cell or its view while the loop runs, so both are held until the
    // method returns.
    Ref<Cell> keep = selfAs<Cell>();
    Ref<View> view = controlView->selfAs<View>();
    auto location = [&view](const Event& e) { return view->convertPointFromView(e.locationInWindow(), nullptr); };

    m_mouseDownFlags = event->modifierFlags();
    const Point start = location(*event);
    Point last = start;
    // The mouse-down action goes out before tracking starts and before the state changes, so its
    // receiver sees the old state.
    if (m_actionMask & eventMask(EventType::LeftMouseDown))
        _sendActionFrom(view);
    bool tracking = startTrackingAt(start, controlView);

    // Repeats come as periodic events, timed by the run loop's clock. A tracking loop inside
    // another one (a step button inside a scrubber's press) leaves the outer repeats running.
    EventQueue& queue = EventQueue::shared();
    // The flag also records who owns the repeats: only the loop that started them receives them
    // and stops them.
    const bool periodic = (m_actionMask & eventMask(EventType::Periodic)) && !queue.isGeneratingPeriodicEvents();
    if (periodic) {
        double delay = 0, interval = 0;
        getPeriodicDelay(&delay, &interval);
        queue.startPeriodicEvents(delay, interval);
    }
    // Stops the repeats in its destructor, so each way out of the loop below is covered, including
    // an exception from an action.
    struct PeriodicStop {
        bool running;
        ~PeriodicStop()
        {
            if (running)
                EventQueue::shared().stopPeriodicEvents();
        }
    } periodicStop { periodic };

    // Just the events of this press are taken from the queue. Periodic events are included only if
    // this loop started them.
    const EventMask mask = eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged)
        | (periodic ? eventMask(EventType::Periodic) : 0);
    for (;;) {
        Ref<Event> next = window->nextEvent(mask, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
        if (!next) {
            // Nothing can happen any more: the press ends where it is, without a release.
            stopTracking(last, last, controlView, false);
            return false;
        }
        switch (next->type()) {
        case EventType::Periodic:
            // Repeats send the action while the button is held, without advancing the state.
            _sendActionFrom(view);
            break;
        case EventType::LeftMouseDragged: {
            const Point point = location(*next);
            // Without `untilMouseUp`, leaving the frame ends the press at once, with no state
            // change and no mouse-up action.
            if (!untilMouseUp && !controlView->mouseInRect(point, cellFrame)) {
                stopTracking(last, point, controlView, false);
                return false;
            }
            // Once the hook answers false it is not called again for this press, but the loop runs
            // on until release or exit.
            if (tracking)
                tracking = continueTracking(last, point, controlView);
            // Drag actions need both the continuous setting and the drag bit in the mask.
            if (m_continuous && (m_actionMask & eventMask(EventType::LeftMouseDragged)))
                _sendActionFrom(view);
            last = point;
            break;
        }
        case EventType::LeftMouseUp: {
            const Point point = location(*next);
            // Called before the inside test, so the hook hears of the release wherever it happens.
            stopTracking(last, point, controlView, true);
            if (!untilMouseUp && !controlView->mouseInRect(point, cellFrame))
                return false;
            // The state advances before the action is sent, so the receiver reads the new one. It
            // advances even when the mask holds no mouse-up bit.
            setNextState();
            if (m_actionMask & eventMask(EventType::LeftMouseUp))
                _sendActionFrom(view);
            return true;
        }
        default:
            break;
        }
    }
}

// Imitates a complete click without events or tracking hooks: highlight, next state, action, then
// highlight off. The action is sent whatever the action mask says.
void Cell::performClick(const Ref<Object>& sender)
{
    if (!m_enabled)
        return;
    // The action may release the cell, which is still needed to take the highlight off afterwards.
    Ref<Cell> keep = selfAs<Cell>();
    Ref<View> view = controlView();
    const Rect frame = view ? view->bounds() : Rect {};
    highlight(true, frame, view.get());
    setNextState();
    // The view is the sender when there is one, as in `trackMouse`; the caller's sender serves
    // only a cell without a view.
    _sendActionFrom(view ? Ref<Object>(view) : sender);
    highlight(false, frame, view.get());
}

// Copy and archive -------------------------------------------------------------------------------

Ref<Object> Cell::clone() const
{
    // The object's own class creates the copy, so a subclass gets an instance of itself. This
    // method fills in just the fields of `Cell`, and a subclass with more fields must extend it.
    const Class& cls = objectClass();
    Ref<Cell> copy = objectCast<Cell>(cls.canCreate() ? cls.createInstance() : nullptr);
    // A class that cannot be created without arguments reports an assertion and answers null, so
    // callers have to expect a null copy.
    if (!copy) {
        assertionFailureInMethod("clone", this, SourcePath, __LINE__,
            "a cell of class " + className() + " cannot be copied: its class makes no cells without arguments");
        return nullptr;
    }
    copy->m_type = m_type;
    copy->m_objectValue = m_objectValue;
    copy->m_attributedValue = m_attributedValue;
    copy->m_representedObject = m_representedObject;
    copy->m_hasValidObjectValue = m_hasValidObjectValue;
    // The formatter is cloned, so changing one cell's formatter leaves the other's alone. The
    // image, font and target are the same objects in both cells.
    copy->m_formatter = m_formatter ? objectCast<Formatter>(m_formatter->clone()) : nullptr;
    copy->m_image = m_image;
    copy->m_font = m_font;
    copy->m_usesDefaultFont = m_usesDefaultFont;
    copy->m_placeholder = m_placeholder;
    copy->m_target = m_target;
    copy->m_action = m_action;
    copy->m_tag = m_tag;
    copy->m_state = m_state;
    copy->m_actionMask = m_actionMask;
    copy->m_controlSize = m_controlSize;
    copy->m_alignment = m_alignment;
    copy->m_focusRingType = m_focusRingType;
    copy->m_allowsMixedState = m_allowsMixedState;
    copy->m_enabled = m_enabled;
    copy->m_editable = m_editable;
    copy->m_selectable = m_selectable;
    copy->m_scrollable = m_scrollable;
    copy->m_continuous = m_continuous;
    copy->m_bezeled = m_bezeled;
    copy->m_bordered = m_bordered;
    copy->m_refusesFirstResponder = m_refusesFirstResponder;
    copy->m_sendsActionOnEndEditing = m_sendsActionOnEndEditing;
    copy->m_layoutDirection = m_layoutDirection;
    return copy;
}

namespace {

    // The arguments are mostly bools in a row, so a swapped pair compiles without complaint; keep
    // their order in step with the call in `encodeWithCoder`.
    std::int64_t flagWord(bool allowsMixed, bool enabled, bool editable, bool selectable, bool scrollable,
        bool continuous, bool bezeled, bool bordered, bool refuses, bool sendsOnEnd, bool rightToLeft)
    {
        std::int64_t flags = 0;
        flags |= allowsMixed ? Flag::AllowsMixedState : 0;
        flags |= enabled ? 0 : Flag::Disabled;
        flags |= editable ? Flag::Editable : 0;
        flags |= selectable ? Flag::Selectable : 0;
        flags |= scrollable ? Flag::Scrollable : 0;
        flags |= continuous ? Flag::Continuous : 0;
        flags |= bezeled ? Flag::Bezeled : 0;
        flags |= bordered ? Flag::Bordered : 0;
        flags |= refuses ? Flag::RefusesFirstResponder : 0;
        flags |= sendsOnEnd ? Flag::SendsActionOnEndEditing : 0;
        flags |= rightToLeft ? Flag::RightToLeft : 0;
        return flags;
    }

} // namespace

void Cell::encodeWithCoder(Coder& coder) const
{
    const std::int64_t flags = flagWord(m_allowsMixedState, m_enabled, m_editable, m_selectable, m_scrollable,
        m_continuous, m_bezeled, m_bordered, m_refusesFirstResponder, m_sendsActionOnEndEditing,
        m_layoutDirection == LayoutDirection::RightToLeft);
    const Value formatter = m_formatter ? Value(Ref<Object>(m_formatter)) : Value();
    // The default font is archived as null, so the reading cell picks the system font of its own
    // control size.
    const Value font = m_usesDefaultFont ? Value() : Value(Ref<Object>(m_font));
    const Value action = m_action ? Value(m_action.name()) : Value();
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(Cell::staticClass().version(), VersionKey);
        coder.encodeInt32(static_cast<std::int32_t>(m_type), TypeKey);
        coder.encodeObject(m_objectValue, ValueKey);
        coder.encodeObject(formatter, FormatterKey);
        coder.encodeObject(font, FontKey);
        coder.encodeObject(Value(m_placeholder), PlaceholderKey);
        coder.encodeInt64(m_state, StateKey);
        coder.encodeInt64(flags, FlagsKey);
        coder.encodeInt32(static_cast<std::int32_t>(m_alignment), AlignmentKey);
        coder.encodeInt32(static_cast<std::int32_t>(m_controlSize), ControlSizeKey);
        coder.encodeInt32(static_cast<std::int32_t>(m_focusRingType), FocusRingTypeKey);
        coder.encodeInt64(m_tag, TagKey);
        coder.encodeObject(action, ActionKey);
        coder.encodeInt64(static_cast<std::int64_t>(m_actionMask), ActionMaskKey);
        return;
    }
    // The sequential form takes addresses, so each value needs a variable of the exact width its
    // type letter names: `i` for 32 bits, `q` and `Q` for 64.
    const auto type = static_cast<std::int32_t>(m_type);
    const auto alignment = static_cast<std::int32_t>(m_alignment);
    const auto controlSize = static_cast<std::int32_t>(m_controlSize);
    const auto ringType = static_cast<std::int32_t>(m_focusRingType);
    const Value placeholder(m_placeholder);
    const std::uint64_t mask = m_actionMask;
    // This form has no keys: `initWithCoder` must read the same three groups with the same type
    // strings in the same order, or the later fields are misread.
    coder.encodeValues("@@@@", &m_objectValue, &formatter, &font, &placeholder);
    coder.encodeValues("iqqiiiq", &type, &m_state, &flags, &alignment, &controlSize, &ringType, &m_tag);
    coder.encodeValues("@Q", &action, &mask);
}

Ref<Cell> Cell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<Cell>();
    // A cell whose archive could not be read is dropped, and the caller gets null.
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool Cell::initWithCoder(Coder& coder)
{
    // Both archive forms decode into these locals first, so the range checks further down are
    // written once for the two.
    std::int64_t type = 0, state = 0, flags = 0, alignment = 0, controlSize = 0, ringType = 0;
    std::uint64_t mask = 0;
    Value value, formatter, font, placeholder, action;
    if (coder.allowsKeyedCoding()) {
        (void)coder.decodeInt32ForKey(VersionKey);
        type = coder.decodeInt32ForKey(TypeKey);
        value = coder.decodeObjectForKey(ValueKey);
        // The keyed form names the class it expects; the sequential branch does its own check
        // after reading.
        formatter = coder.decodeObjectOfClass(Formatter::staticClass(), FormatterKey);
        font = coder.decodeObjectOfClass(Font::staticClass(), FontKey);
        placeholder = coder.decodeObjectForKey(PlaceholderKey);
        state = coder.decodeInt64ForKey(StateKey);
        flags = coder.decodeInt64ForKey(FlagsKey);
        alignment = coder.decodeInt32ForKey(AlignmentKey);
        controlSize = coder.decodeInt32ForKey(ControlSizeKey);
        ringType = coder.decodeInt32ForKey(FocusRingTypeKey);
        m_tag = coder.decodeInt64ForKey(TagKey);
        action = coder.decodeObjectForKey(ActionKey);
        mask = static_cast<std::uint64_t>(coder.decodeInt64ForKey(ActionMaskKey));
    } else {
        // The `i` entries write 32 bits, so they need variables of that width and are widened
        // afterwards.
        std::int32_t type32 = 0, alignment32 = 0, size32 = 0, ring32 = 0;
        coder.decodeValues("@@@@", &value, &formatter, &font, &placeholder);
        coder.decodeValues("iqqiiiq", &type32, &state, &flags, &alignment32, &size32, &ring32, &m_tag);
        coder.decodeValues("@Q", &action, &mask);
        type = type32;
        alignment = alignment32;
        controlSize = size32;
        ringType = ring32;
        // The sequential form carries objects without a check of their kind.
        if (!formatter.isNull() && !objectCast<Formatter>(formatter.object()))
            formatter = Value();
        if (!font.isNull() && !objectCast<Font>(font.object()))
            font = Value();
    }
    // Tested before the decoded values are checked and stored. The tag is the exception, as both
    // branches decode straight into `m_tag`.
    if (coder.failed())
        return false;
    m_type = enumInRange(type, 0, 2, CellType::Text);
    m_objectValue = value;
    m_formatter = objectCast<Formatter>(formatter.object());
    // Has to be set before the font, because the default font below depends on it.
    m_controlSize = enumInRange(controlSize, 0, 2, ControlSize::Regular);
    if (Ref<Font> decoded = objectCast<Font>(font.object())) {
        m_font = std::move(decoded);
        m_usesDefaultFont = false;
    } else {
        m_font = systemFontForControlSize(m_controlSize);
    }
    m_placeholder = placeholder.stringIf() ? *placeholder.stringIf() : std::string();
    m_allowsMixedState = flags & Flag::AllowsMixedState;
    // An archived state beyond either end is pulled to the nearest one, so 5 reads as On. Mixed is
    // then allowed only if the flag read just above permits it, as in `setState`.
    m_state = std::clamp<std::int64_t>(state, ControlStateValue::Mixed, ControlStateValue::On);
    if (m_state == ControlStateValue::Mixed && !m_allowsMixedState)
        m_state = ControlStateValue::On;
    m_enabled = !(flags & Flag::Disabled);
    m_editable = flags & Flag::Editable;
    m_selectable = flags & Flag::Selectable;
    m_scrollable = flags & Flag::Scrollable;
    m_continuous = flags & Flag::Continuous;
    m_bezeled = flags & Flag::Bezeled;
    // When both bits are set the bezel wins, which keeps the two exclusive as the setters do.
    m_bordered = !m_bezeled && (flags & Flag::Bordered);
    m_refusesFirstResponder = flags & Flag::RefusesFirstResponder;
    m_sendsActionOnEndEditing = flags & Flag::SendsActionOnEndEditing;
    m_layoutDirection = (flags & Flag::RightToLeft) ? LayoutDirection::RightToLeft : LayoutDirection::LeftToRight;
    // An alignment outside 0 to 4 falls back to Natural, so a 9 in the archive cannot become an
    // invalid enum value.
    m_alignment = enumInRange(alignment, 0, 4, TextAlignment::Natural);
    m_focusRingType = enumInRange(ringType, 0, 2, FocusRingType::Default);
    // Actions are archived by name and rebuilt from it; anything but a string gives an empty
    // selector, with which `_sendActionFrom` sends nothing.
    m_action = action.stringIf() ? Selector(*action.stringIf()) : Selector();
    m_actionMask = mask;
    return true;
}

} // namespace plat
