/*
 * Keeps one number between two bounds and changes it by dragging over the text, by two step
 * buttons or by typing. trackMouse picks the path from where the press falls. The two tracking
 * loops then take events from the window, step the value through stepBy and frame the actions with
 * the target's start and end messages, with targetNotified recording a start already sent. A click
 * without a drag leads to the highlighted intermediate state, and a double click to the edit
 * state, which makes the cell editable for one edit. The end-of-editing notification closes that
 * state again.
 */
#include "Framework/Scrubbers/HCScrubberCell.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCCursor.h"
#include "Framework/Scrubbers/HCScrubber.h"
#include "Framework/Scrubbers/HCScrubberSupport.h"
#include "Framework/Scrubbers/Internal/HCScrubberStepButtons.h"
#include "Framework/Scrubbers/Internal/HCScrubberTableSupport.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

HC_DEFINE_CLASS(HCScrubberCell)

namespace {

constexpr std::string_view SourcePath = "Framework/HCScrubberCell";
// These strings are part of the archive format: a changed key makes values in existing archives
// unreadable.
constexpr std::string_view VersionKey = "NSQorScrubberCellVersion";
constexpr std::string_view MinValueKey = "NSQorScrubberMinValue";
constexpr std::string_view MaxValueKey = "NSQorScrubberMaxValue";
constexpr std::string_view FineIncrementKey = "NSQorScrubberFineIncrement";
constexpr std::string_view NormalIncrementKey = "NSQorScrubberNormalIncrement";
constexpr std::string_view CoarseIncrementKey = "NSQorScrubberCoarseIncrement";
constexpr std::string_view DragToleranceKey = "NSQorScrubberDragTolerance";
constexpr std::string_view AutorepeatKey = "NSQorScrubberAutorepeat";
constexpr std::string_view TintIndexKey = "NSQorScrubberTintIndex";
constexpr std::string_view IsMagnifiedFontKey = "NSQorScrubberIsMagnifiedFont";
constexpr std::string_view DecrementButtonCellKey = "NSQorScrubberDecrementButtonCell";
constexpr std::string_view IncrementButtonCellKey = "NSQorScrubberIncrementButtonCell";

// The tracking loops ask for these two event types alone, so other events stay in the queue until
// the press is over.
constexpr plat::EventMask DragOrUp
    = plat::eventMask(plat::EventType::LeftMouseDragged) | plat::eventMask(plat::EventType::LeftMouseUp);

// The number scrubber the cell sits in, when it does: its `setEditable:` is the cell's own.
bool isNumberScrubber(const plat::View* view)
{
    return dynamic_cast<const HCScrubber*>(view) != nullptr;
}

double clampedToBounds(double value, double minimum, double maximum)
{
    // NaN compares false with both bounds and stays NaN instead of turning into one of them. Other
    // values are cut off: between 0 and 10, 12 gives 10 and -3 gives 0.
    if (std::isnan(value))
        return value;
    if (value > maximum)
        return maximum;
    if (value < minimum)
        return minimum;
    return value;
}

} // namespace

// Construction ---------------------------------------------------------------------------------------

plat::Ref<HCScrubberCell> HCScrubberCell::create()
{
    return createTextCell("");
}

plat::Ref<HCScrubberCell> HCScrubberCell::createTextCell(std::string_view text)
{
    auto cell = plat::makeObject<HCScrubberCell>();
    // The step buttons take self() as their target, so the setup runs after the object is held by
    // a reference and not in the constructor.
    cell->initTextCell(text);
    return cell;
}

HCScrubberCell::~HCScrubberCell() = default;

void HCScrubberCell::initTextCell(std::string_view text)
{
    HCTextFieldCell::initTextCell(text);
    setBezelStyle(plat::TextFieldBezelStyle::Rounded);
    resetDecrementButtonCell();
    resetIncrementButtonCell();
    setScrollable(true);
    // The buttons above were configured with the flag's earlier value, so the new one has to be
    // passed on to them.
    m_flags.autorepeat = true;
    updateButtonsSending();
    setContinuous(true);
    m_flags.rolloverState = false;
    m_flags.targetNotified = false;
    plat::Ref<plat::NumberFormatter> number = plat::NumberFormatter::create();
    number->setFormat("0.00");
    number->setLocalizesFormat(true);
    // setFormatter also takes over the formatter's minimum and maximum when it has them.
    setFormatter(number);
    HCTextFieldCell::setAlignment(plat::TextAlignment::Center);
    setSendsActionOnEndEditing(true);
    // The direct setter works whatever view the cell is in, unlike setEditable.
    _qorScrubberSetEditable(false);
    setSelectable(false);
    // This comes after the buttons exist so that they take the enabled state too.
    setEnabled(true);
    setRomanOnly(true);
    setTextColor(plat::Color::systemColorNamed("controlTextColor"));
    setBezeled(true);
    setBezelStyle(plat::TextFieldBezelStyle::Rounded);
}

// Value and bounds ------------------------------------------------------------------------------------

void HCScrubberCell::setObjectValue(const plat::Value& value)
{
    // Numbers and strings are both read as a double, clamped and stored as a number: the string
    // "12" under a maximum of 10 is stored as 10. Any other value, such as null, goes through
    // unclamped. Steps, parsed text and changes of bounds all pass here, which is what keeps the
    // number in range.
    if (value.isNumber() || value.isString())
        HCTextFieldCell::setObjectValue(plat::Value(clampedToBounds(value.doubleValue(), m_minValue, m_maxValue)));
    else
        HCTextFieldCell::setObjectValue(value);
}

void HCScrubberCell::setStringValue(std::string_view text)
{
    // Text can be read only through the formatter, so without one the call changes nothing.
    const plat::Ref<plat::Formatter>& current = formatter();
    if (!current)
        return;
    plat::Value parsed;
    std::string error;
    // Text that cannot be parsed, or that gives null or NaN, leaves the old number in place, and
    // the error text is dropped.
    if (current->getObjectValue(&parsed, text, &error) && !parsed.isNull() && !std::isnan(parsed.doubleValue()))
        setObjectValue(parsed);
}

void HCScrubberCell::setStringValue(const std::string* text)
{
    // If the assertion returns, a null pointer changes nothing.
    PLAT_ASSERT_METHOD(
        text != nullptr, "setStringValue:", this, SourcePath, plat::invalidParameterText("formattedString != nil"));
    if (text)
        setStringValue(std::string_view(*text));
}

void HCScrubberCell::setMinValue(double value)
{
    // The bound is stored first because setObjectValue clamps against it. Raising the minimum to 5
    // moves a value of 2 up to 5, while lowering it leaves the value alone. A minimum above the
    // maximum ends at the maximum, which the clamp tests first.
    m_minValue = value;
    if (doubleValue() < value)
        setObjectValue(plat::Value(value));
}

void HCScrubberCell::setMaxValue(double value)
{
    // As with the minimum, the bound is stored before the value is pulled in: a maximum lowered to
    // 8 takes a value of 9 down to 8.
    m_maxValue = value;
    if (doubleValue() > value)
        setObjectValue(plat::Value(value));
}

void HCScrubberCell::setFormatter(plat::Ref<plat::Formatter> newFormatter)
{
    // The bounds are read before the last line moves the formatter away. A bound that the
    // formatter lacks, or that is NaN, keeps the cell's present one.
    if (auto* number = dynamic_cast<plat::NumberFormatter*>(newFormatter.get())) {
        if (std::optional<double> minimum = number->minimum(); minimum && !std::isnan(*minimum))
            setMinValue(*minimum);
        if (std::optional<double> maximum = number->maximum(); maximum && !std::isnan(*maximum))
            setMaxValue(*maximum);
    }
    HCTextFieldCell::setFormatter(std::move(newFormatter));
}

double HCScrubberCell::incrementForModifierFlags(plat::ModifierFlags flags) const
{
    const bool shift = (flags & plat::ModifierFlag::Shift) != 0;
    const bool option = (flags & plat::ModifierFlag::Option) != 0;
    // Shift alone gives the coarse increment and Option alone the fine one. Both together cancel
    // out and give the normal one, as does neither.
    if (shift && !option)
        return m_coarseIncrement;
    if (option && !shift)
        return m_fineIncrement;
    return m_normalIncrement;
}

void HCScrubberCell::stepBy(double delta)
{
    // The sum is clamped on the way in: a step of 5 from 9 with a maximum of 10 gives 10.
    setObjectValue(plat::Value(doubleValue() + delta));
}

// Flags and buttons ------------------------------------------------------------------------------------

void HCScrubberCell::setAutorepeat(bool autorepeat)
{
    m_flags.autorepeat = autorepeat;
    updateButtonsSending();
}

void HCScrubberCell::updateButtonsSending()
{
    // Either button may be null, as both are in a table view.
    for (const plat::Ref<HCButtonCell>& button : { m_decrementButtonCell, m_incrementButtonCell })
        if (button)
            setStepButtonRepeats(*button, m_flags.autorepeat);
}

void HCScrubberCell::setIsMagnifiedFont(bool magnified)
{
    // A call with true does nothing. Clearing a flag that is set also brings the font to 11
    // points.
    if (magnified || !m_flags.isMagnifiedFont)
        return;
    m_flags.isMagnifiedFont = false;
    setFont(plat::Font::systemFontOfSize(11));
}

plat::Ref<plat::Cursor> HCScrubberCell::rolloverCursor() const
{
    return HCCursor::scrubberCursor();
}

void HCScrubberCell::setDecrementButtonCell(plat::Ref<HCButtonCell> cell)
{
    // The button is taken as it is: target, action, image and repeat setting are not applied here,
    // so the caller has to supply a configured one.
    if (cell != m_decrementButtonCell)
        m_decrementButtonCell = std::move(cell);
}

void HCScrubberCell::setIncrementButtonCell(plat::Ref<HCButtonCell> cell)
{
    if (cell != m_incrementButtonCell)
        m_incrementButtonCell = std::move(cell);
}

void HCScrubberCell::_configureStepperCell(HCButtonCell& button, bool increment) const
{
    button.setControlSize(controlSize());
    button.setButtonType(plat::ButtonType::MomentaryChange);
    // The image does more than decorate: its size becomes the button's rectangle, which is used
    // for drawing, hit testing and the room left for the text.
    button.setImage(HCScrubberSupport::controlArrowImageForState(HCScrubberSupport::RolloverState,
        static_cast<std::uint64_t>(controlSize()), increment ? HCScrubberSupport::Right : HCScrubberSupport::Left));
    button.setBordered(false);
    button.setPeriodicDelay(kScrubberRepeatDelay, kScrubberRepeatInterval);
    button.setImagePosition(plat::CellImagePosition::ImageOnly);
    button.setEnabled(isEnabled());
    setStepButtonRepeats(button, m_flags.autorepeat);
    // The method is const, but the button has to send its steps to this cell, so the constness is
    // cast away for the target.
    button.setTarget(std::const_pointer_cast<plat::Object>(self()));
    // Each press of the button comes back through one of these two methods into buttonAction,
    // which changes the number.
    button.setAction(plat::Selector(increment ? "_textScrubberIncrement:" : "_textScrubberDecrement:"));
}

void HCScrubberCell::resetDecrementButtonCell()
{
    // In a table view the cell has no step buttons. Elsewhere an existing button is kept with its
    // settings and only a missing one is made, so repeated calls are harmless.
    if (isTableView(controlView().get())) {
        m_decrementButtonCell = nullptr;
        return;
    }
    if (!m_decrementButtonCell) {
        m_decrementButtonCell = HCButtonCell::createImageCell(nullptr);
        _configureStepperCell(*m_decrementButtonCell, false);
    }
}

void HCScrubberCell::resetIncrementButtonCell()
{
    if (isTableView(controlView().get())) {
        m_incrementButtonCell = nullptr;
        return;
    }
    if (!m_incrementButtonCell) {
        m_incrementButtonCell = HCButtonCell::createImageCell(nullptr);
        _configureStepperCell(*m_incrementButtonCell, true);
    }
}

void HCScrubberCell::setEditable(bool editable)
{
    // Inside an HCScrubber the edit state decides whether the cell is editable, so requests from
    // outside are dropped. In any other view they pass through.
    if (isNumberScrubber(controlView().get()))
        return;
    HCTextFieldCell::setEditable(editable);
}

void HCScrubberCell::_qorScrubberSetEditable(bool editable)
{
    HCTextFieldCell::setEditable(editable);
}

void HCScrubberCell::setEnabled(bool enabled)
{
    // The old state is needed because the cursor over the text depends on it: a real change
    // invalidates the cursor rectangles, and resetCursorRect then sets them up anew.
    const bool before = isEnabled();
    HCTextFieldCell::setEnabled(enabled);
    for (const plat::Ref<HCButtonCell>& button : { m_decrementButtonCell, m_incrementButtonCell })
        if (button)
            button->setEnabled(enabled);
    if (before != isEnabled())
        if (plat::Ref<plat::View> view = controlView())
            if (plat::Ref<plat::Window> window = view->window())
                window->invalidateCursorRectsForView(view);
}

void HCScrubberCell::setControlView(const plat::Ref<plat::View>& view)
{
    if (view == controlView())
        return;
    // The view is stored before the resets, which ask controlView() whether the cell is in a
    // table. Moving into a table drops the buttons, and moving out makes new ones.
    HCTextFieldCell::setControlView(view);
    if (isTableView(view.get()))
        setBezeled(false);
    resetDecrementButtonCell();
    resetIncrementButtonCell();
}

void HCScrubberCell::setControlSize(plat::ControlSize size)
{
    if (size == controlSize())
        return;
    HCTextFieldCell::setControlSize(size);
    // The buttons take the size and its arrows: a button's rectangle is its image's size.
    for (const auto& [button, increment] :
        { std::pair { m_decrementButtonCell, false }, { m_incrementButtonCell, true } })
        if (button) {
            button->setControlSize(size);
            button->setImage(HCScrubberSupport::controlArrowImageForState(HCScrubberSupport::RolloverState,
                static_cast<std::uint64_t>(size), increment ? HCScrubberSupport::Right : HCScrubberSupport::Left));
        }
    // The font follows the control size, so one set before a change of size is replaced.
    setFont(plat::Font::monospacedDigitSystemFontOfSize(
        plat::Font::systemFontSizeForControlSize(size), plat::FontWeight::Regular));
}

void HCScrubberCell::setState(std::int64_t newState)
{
    const std::int64_t before = state();
    HCTextFieldCell::setState(newState);
    // The state is read back after the base class has stored it, so a call that ends in the same
    // state causes no update.
    if (state() != before)
        if (auto control = std::dynamic_pointer_cast<plat::Control>(controlView()))
            control->updateCellInside(selfAs<plat::Cell>());
}

// Geometry ---------------------------------------------------------------------------------------------

double HCScrubberCell::_verticalMargin() const
{
    return scrubberButtonVerticalMargin(controlSize());
}

plat::Rect HCScrubberCell::_buttonRectForBounds(
    const plat::Rect& bounds, const HCButtonCell* button, bool onRight) const
{
    // A missing button gives an empty rectangle, and a button without an image gives one of zero
    // size at the usual place.
    if (!button)
        return {};
    const plat::Size size = button->image() ? button->image()->size() : plat::Size {};
    // Both buttons keep 3.5 points from their edge. With bounds 100 wide and an image 12 wide, the
    // left button starts at 3.5 and the right one at 100 - 3.5 - 12 = 84.5.
    const double x = onRight ? bounds.size.width - 3.5 - size.width : 3.5;
    return plat::makeRect(x, _verticalMargin(), size.width, size.height);
}

plat::Rect HCScrubberCell::decrementButtonRectForBounds(const plat::Rect& bounds) const
{
    return _buttonRectForBounds(bounds, m_decrementButtonCell.get(), false);
}

plat::Rect HCScrubberCell::incrementButtonRectForBounds(const plat::Rect& bounds) const
{
    return _buttonRectForBounds(bounds, m_incrementButtonCell.get(), true);
}

plat::Rect HCScrubberCell::scrubberTextRectForBounds(const plat::Rect& bounds) const
{
    // The base class is named explicitly because this class's drawingRectForBounds calls this very
    // method, and an unqualified call would recurse without end.
    plat::Rect text = HCTextFieldCell::drawingRectForBounds(bounds);
    text.origin.y += 1;
    plat::Rect last;
    if (m_decrementButtonCell) {
        const plat::Rect r = decrementButtonRectForBounds(bounds);
        // The text has to start 2 points after the button. With the button at 3.5, 12 wide, and
        // the text at 2, d is 15.5: the start moves to 17.5 and the width shrinks by as much, so
        // the right edge stays put.
        const double d = r.origin.x + r.size.width + 2 - text.origin.x;
        if (d > 0) {
            text.origin.x += d;
            text.size.width -= d;
        }
        last = r;
    }
    if (m_incrementButtonCell) {
        const plat::Rect r = incrementButtonRectForBounds(bounds);
        // The right side mirrors this by cutting the width alone. Text ending at 98 beside a
        // button at 84.5 must stop at 82.5 and loses 15.5.
        const double d = text.origin.x + text.size.width - (r.origin.x - 2);
        if (d > 0)
            text.size.width -= d;
        // If both buttons exist, the right one's rectangle is kept for the vertical alignment
        // below.
        last = r;
    }
    if (!isBezeled()) {
        plat::Ref<plat::View> view = controlView();
        const bool flipped = view && view->isFlipped();
        // An empty rectangle here means there are no buttons to align with, so the text is moved
        // by a distance that depends on the control size: 3 for regular, 5 for small and 1 for
        // mini. The sign follows the view's orientation, so the text moves down on screen either
        // way.
        if (last == plat::Rect {}) {
            double shift = 1;
            if (controlSize() == plat::ControlSize::Regular)
                shift = 3;
            else if (controlSize() == plat::ControlSize::Small)
                shift = 5;
            text.origin.y += flipped ? shift : -shift;
        } else {
            // Next to a button the text takes the height of one line of its font and the button's
            // vertical position.
            text.size.height = font() ? std::ceil(font()->lineHeight()) : 0;
            text.origin.y = last.origin.y;
        }
        // Rounding goes towards the bottom of the screen in both orientations.
        text.origin.y = flipped ? std::ceil(text.origin.y) : std::floor(text.origin.y);
    }
    // Bounds too narrow for the buttons give an empty rectangle instead of a negative width.
    return text.size.width < 0 ? plat::Rect {} : text;
}

plat::Rect HCScrubberCell::drawingRectForBounds(const plat::Rect& bounds) const
{
    // Drawing thus shares one rectangle with mouse tracking and the cursor rectangles, so the text
    // is pressed where it is seen.
    return scrubberTextRectForBounds(bounds);
}

double HCScrubberCell::_qorScrubberTextWidthForValue(double value) const
{
    // Without a formatter or a font there is nothing to measure, and the bounds then add no more
    // than their padding to the cell size.
    if (!formatter() || !font())
        return 0;
    return font()->sizeOfString(formatter()->stringForObjectValue(plat::Value(value))).width;
}

plat::Size HCScrubberCell::cellSizeForBounds(const plat::Rect& bounds) const
{
    const plat::Size size = HCTextFieldCell::cellSizeForBounds(bounds);
    // The base rectangle is used because this class's own has already been narrowed for the
    // buttons, whose widths are added separately below.
    const plat::Rect drawing = HCTextFieldCell::drawingRectForBounds(bounds);
    // Measuring both bounds, each with 8 points of padding, makes the cell wide enough for either
    // end of its range. With bounds of 0 and 1000 shown as 0.00 and 1000.00, the second sets the
    // width unless the present content is wider.
    double width = std::max({ std::ceil(size.width), std::ceil(_qorScrubberTextWidthForValue(m_minValue) + 8),
        std::ceil(_qorScrubberTextWidthForValue(m_maxValue) + 8) });
    // The inset that the base class already leaves on the left counts towards the button: with an
    // image 12 wide and an inset of 2, the width grows by 12 - 2 - 1 = 9.
    if (m_decrementButtonCell)
        width += decrementButtonRectForBounds(bounds).size.width - (drawing.origin.x - bounds.origin.x) - 1;
    if (m_incrementButtonCell)
        width += incrementButtonRectForBounds(bounds).size.width - (plat::maxX(drawing) - plat::maxX(bounds)) - 1;
    return { width, size.height };
}

plat::Rect HCScrubberCell::_focusRingFrameForFrame(const plat::Rect& frame, const plat::Rect& cellFrame) const
{
    if (!isBezeled() && isNumberScrubber(controlView().get())) {
        // The ring extends 2 points beyond each side and gains 2 more in height, so a frame of 100
        // by 20 gets a ring of 104 by 26.
        plat::Rect ring = plat::insetRect(frame, -2, -2);
        ring.size.height += 2;
        return ring;
    }
    return HCTextFieldCell::_focusRingFrameForFrame(frame, cellFrame);
}

// Drawing -----------------------------------------------------------------------------------------------

void HCScrubberCell::drawInteriorWithFrame(const plat::Rect& cellFrame, plat::View* view)
{
    HCTextFieldCell::drawInteriorWithFrame(cellFrame, view);
    // The buttons are drawn after the text, in the same rectangles that trackMouse tests, so what
    // is shown and what reacts to a press agree.
    if (m_decrementButtonCell)
        m_decrementButtonCell->drawWithFrame(decrementButtonRectForBounds(cellFrame), view);
    if (m_incrementButtonCell)
        m_incrementButtonCell->drawWithFrame(incrementButtonRectForBounds(cellFrame), view);
}

bool HCScrubberCell::_shouldDrawHighlight() const
{
    return !(state() == 1 || m_flags.rolloverState);
}

void HCScrubberCell::_drawHighlightWithFrame(const plat::Rect& frame, plat::View* view) const
{
    if (!_shouldDrawHighlight() || isTableView(view))
        return;
    if (plat::Ref<plat::Color> colour = highlightColorWithFrame(frame, view)) {
        colour->setFill();
        if (plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current())
            context->fillRect(frame);
    }
}

bool HCScrubberCell::drawFocusRing() const
{
    // The ring is hidden during a drag. Otherwise it needs a highlighted or edited cell in the key
    // window.
    if (m_flags.isScrubbing)
        return false;
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    return (isHighlighted() || _isEditing()) && window && window->isKeyWindow();
}

bool HCScrubberCell::_shouldDrawFocusRing(plat::View*) const
{
    return drawFocusRing();
}

// Cursor rectangles ------------------------------------------------------------------------------------

void HCScrubberCell::resetCursorRect(const plat::Rect& frame, plat::View* view) const
{
    if (!view || isScrubbingDisabled())
        return;
    const plat::Rect text = scrubberTextRectForBounds(frame);
    plat::Ref<plat::Cursor> scrubber = HCCursor::scrubberCursor();
    plat::Ref<plat::Cursor> beam = plat::Cursor::IBeamCursor();
    // The text area has one cursor for each mode: none of its own when disabled, the beam while
    // editing and the scrubber cursor otherwise. Each branch also removes what another mode may
    // have left behind.
    if (!isEnabled()) {
        view->removeCursorRect(text, scrubber);
        view->removeCursorRect(text, beam);
    } else if (_isEditing()) {
        view->removeCursorRect(text, scrubber);
        view->addCursorRect(text, beam);
    } else {
        view->removeCursorRect(text, beam);
        view->addCursorRect(text, scrubber);
    }
}

// Mouse ------------------------------------------------------------------------------------------------

plat::CellHitResults HCScrubberCell::hitTestForEvent(
    const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* view) const
{
    if (!event || !view)
        return plat::CellHitResults {};
    const plat::Point p = view->convertPointFromView(event->locationInWindow(), nullptr);
    if (!plat::containsPoint(cellFrame, p))
        return plat::CellHitResults {};
    // A double click is reported as editable text, the same gesture that starts an edit in
    // _trackScrubforEvent. Other presses inside the frame are reported as trackable content.
    if (event->clickCount() == 2)
        return plat::CellHitResult::EditableTextArea;
    return plat::CellHitResult::ContentArea | plat::CellHitResult::TrackableArea;
}

bool HCScrubberCell::trackMouse(
    const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* view, bool)
{
    if (!isEnabled() || !event || !view)
        return false;
    const plat::Point p = view->convertPointFromView(event->locationInWindow(), nullptr);
    // The text is tested first, then the two buttons, which are skipped while disabled, as they
    // are during an edit. A press that hits none of them changes nothing but still counts as
    // handled.
    if (plat::containsPoint(scrubberTextRectForBounds(cellFrame), p))
        _trackScrubforEvent(event, cellFrame, view);
    else if (m_decrementButtonCell && m_decrementButtonCell->isEnabled()
        && plat::containsPoint(decrementButtonRectForBounds(cellFrame), p))
        _trackButton(m_decrementButtonCell, event, decrementButtonRectForBounds(cellFrame), view);
    else if (m_incrementButtonCell && m_incrementButtonCell->isEnabled()
        && plat::containsPoint(incrementButtonRectForBounds(cellFrame), p))
        _trackButton(m_incrementButtonCell, event, incrementButtonRectForBounds(cellFrame), view);
    return true;
}

void HCScrubberCell::notifyTarget(std::string_view selector)
{
    // The start and end messages are optional: a target that does not respond to one, or no target
    // at all, is passed over.
    const plat::Selector name(selector);
    if (plat::Ref<plat::Object> to = target(); to && to->respondsToSelector(name))
        to->perform(name, self());
}

void HCScrubberCell::notifyTargetOfStart()
{
    // However many steps a gesture makes, the target hears of its start once. The flag is cleared
    // at the beginning of each press, and HCScrubber::sendAction reads it to hold back its own
    // pair of messages.
    if (m_flags.targetNotified)
        return;
    m_flags.targetNotified = true;
    notifyTarget("startScrubberAction:");
}

void HCScrubberCell::_trackScrubforEvent(const plat::Ref<plat::Event>& event, const plat::Rect&, plat::View* view)
{
    m_flags.targetNotified = false;
    const std::int64_t clicks = event->clickCount();
    // The click count and the starting point come from the original press, since the loop below
    // moves on to later events.
    const plat::Point start = event->locationInWindow();
    m_flags.isScrubbing = false;
    const bool disabled = isScrubbingDisabled();
    // Each branch calls this once more when the press is over, so the state changes in pairs.
    setNextState();
    bool dragged = false;
    if (disabled) {
        view->displayIfNeeded();
    } else {
        // The guards pop the cursors however the loop ends.
        plat::ScopedCursorPush dragCursor(HCCursor::scrubberDragCursor());
        // The vertical cursor is pushed only if the drag turns out to be vertical. Being declared
        // after the other guard, it is destroyed first, so the cursors are popped in the reverse
        // order of their pushes.
        std::optional<plat::ScopedCursorPush> verticalCursor;
        view->displayIfNeeded();
        bool vertical = false;
        plat::Ref<plat::Window> window = view->window();
        plat::Ref<plat::Event> current = event;
        while (current && current->type() != plat::EventType::LeftMouseUp) {
            // Moving up gives a negative deltaY, so the sign is turned to make an upward drag
            // raise the number. The direction is chosen further down, so the event that starts a
            // vertical drag still counts with its horizontal movement.
            const double delta = vertical ? -current->deltaY() : current->deltaX();
            if (!m_flags.isScrubbing) {
                // The distance is measured from the press, not from the last event, so a slow drag
                // adds up to the tolerance too. With a tolerance of 5, a move of 3 across and 4
                // down is still a click.
                const double dx = std::abs(start.x - current->locationInWindow().x);
                const double dy = std::abs(start.y - current->locationInWindow().y);
                const double t = m_dragTolerance;
                if (dy >= t || dx >= t) {
                    // The drag is vertical only while the horizontal distance is below the
                    // tolerance: 2 across and 6 down is vertical, 6 across and 9 down is
                    // horizontal. The choice holds until the button is released.
                    vertical = dx < t;
                    if (vertical)
                        verticalCursor.emplace(HCCursor::scrubberVertDragCursor());
                    m_flags.isScrubbing = true;
                    dragged = true;
                }
            }
            if (delta != 0 && m_flags.isScrubbing) {
                // The modifiers are read from each event, so pressing Shift halfway changes the
                // rate at once. A move of 3 points adds 3 at an increment of 1, and 30 at one of
                // 10.
                stepBy(delta * incrementForModifierFlags(current->modifierFlags()));
                // A continuous cell sends an action for each change; any other waits for the end
                // of the drag and sends one.
                if (isContinuous()) {
                    notifyTargetOfStart();
                    _setActionType(DragAction);
                    _sendActionFrom(std::static_pointer_cast<plat::Object>(view->self()));
                }
            }
            // The first pass handles the press itself. After that the call waits without limit for
            // a drag or a release, and without a window the loop ends.
            current = window
                ? window->nextEvent(DragOrUp, plat::DistantFuture, plat::EventTrackingRunLoopMode, plat::Dequeue::Yes)
                : nullptr;
        }
        // This is cleared before the last redraw, as drawFocusRing answers false while it is set.
        m_flags.isScrubbing = false;
        setNextState();
    }
    if (disabled)
        setNextState();
    view->displayIfNeeded();
    // The actions have already gone out during the drag, so only the closing message remains.
    if (isContinuous() && m_flags.targetNotified) {
        notifyTarget("endScrubberAction:");
        return;
    }
    // Here a drag has finished without sending anything, so its single action goes out with the
    // final value.
    if (dragged) {
        _setActionType(DragAction);
        _sendActionFrom(std::static_pointer_cast<plat::Object>(view->self()));
        return;
    }
    // Only a press that never became a drag gets this far, and the delegate may still keep it from
    // selecting or editing.
    if (!_allowTextEntry())
        return;
    // One click highlights and two start an edit. Higher counts do nothing further.
    if (clicks == 2)
        _enterEditState();
    else if (clicks == 1)
        _enterIntermediateState();
}

void HCScrubberCell::_trackButton(const plat::Ref<HCButtonCell>& button, const plat::Ref<plat::Event>& event,
    const plat::Rect& rect, plat::View* view)
{
    m_flags.targetNotified = false;
    plat::Ref<plat::Window> window = view->window();
    auto* control = dynamic_cast<plat::Control*>(view);
    plat::Ref<plat::Event> current = event;
    // The pointer may leave the button and return during one press, and each return highlights the
    // button and tracks it again.
    while (current && current->type() != plat::EventType::LeftMouseUp) {
        const plat::Point p = view->convertPointFromView(current->locationInWindow(), nullptr);
        bool releasedInside = false;
        if (plat::containsPoint(rect, p)) {
            button->highlight(true, rect, view);
            if (control)
                control->updateCell(selfAs<plat::Cell>());
            notifyTargetOfStart();
            // The number changes inside this call: the button sends its action back to this cell,
            // which steps in buttonAction. The start message therefore has to go out before it.
            releasedInside = button->trackMouse(current, rect, view, false);
            button->highlight(false, rect, view);
            if (control)
                control->updateCell(selfAs<plat::Cell>());
        }
        if (releasedInside)
            break;
        // The button's own tracking may already have taken the release from the queue. Checking
        // the pressed buttons keeps the loop from waiting for an event that will not come.
        if (!window || plat::Event::currentPressedMouseButtons() == 0)
            break;
        current = window->nextEvent(DragOrUp, plat::DistantFuture, plat::EventTrackingRunLoopMode, plat::Dequeue::Yes);
    }
    // With autorepeat each step has sent its own action in buttonAction. Without it buttonAction
    // changes the number silently, and the one action is sent below.
    if (m_flags.autorepeat) {
        notifyTarget("endScrubberAction:");
        return;
    }
    _setActionType(StepAction);
    _sendActionFrom(std::static_pointer_cast<plat::Object>(view->self()));
    if (m_flags.targetNotified)
        notifyTarget("endScrubberAction:");
}

void HCScrubberCell::getPeriodicDelay(double* delay, double* interval) const
{
    // A caller that wants just one of the two values may pass null for the other.
    if (delay)
        *delay = kScrubberRepeatDelay;
    if (interval)
        *interval = kScrubberRepeatInterval;
}

void HCScrubberCell::buttonAction(bool increment)
{
    plat::Ref<plat::Event> now = plat::Application::shared()->currentEvent();
    // The modifiers come from the event being handled, or from the present state of the keyboard
    // when there is none. Shift held during a repeat thus makes the steps coarse.
    const double step = incrementForModifierFlags(now ? now->modifierFlags() : plat::Event::currentModifierFlags());
    stepBy(increment ? step : -step);
    // Without autorepeat the action is left to _trackButton, which sends it once after the loop;
    // sending here as well would notify the target twice.
    if (!m_flags.autorepeat)
        return;
    notifyTargetOfStart();
    _setActionType(StepAction);
    if (plat::Ref<plat::View> view = controlView())
        _sendActionFrom(view);
}

void HCScrubberCell::_textScrubberDecrement(const plat::Ref<plat::Object>&)
{
    buttonAction(false);
}

void HCScrubberCell::_textScrubberIncrement(const plat::Ref<plat::Object>&)
{
    buttonAction(true);
}

// States -------------------------------------------------------------------------------------------------

void HCScrubberCell::_enterIntermediateState()
{
    // A running edit is closed first, since the intermediate state has the cell highlighted but
    // not editable.
    if (_isEditing())
        _exitEditState();
    setHighlighted(true);
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    // Without a window there is no focus to take, and the cell is merely highlighted.
    if (!window)
        return;
    // The control's becomeFirstResponder calls this method in turn. A scrubber is therefore asked
    // through its own method, which answers true during that call, and the two do not call each
    // other endlessly.
    auto* scrubber = dynamic_cast<HCScrubber*>(view.get());
    const bool isFirst = scrubber ? scrubber->_isFirstRepsonder() : window->firstResponder() == view;
    if (!isFirst)
        window->makeFirstResponder(view);
    if (!window->isKeyWindow())
        window->makeKeyWindow();
}

void HCScrubberCell::_exitIntermediateState()
{
    setHighlighted(false);
}

void HCScrubberCell::_enterEditState()
{
    // The number is saved before anything can change it, so that cancelling can bring it back.
    m_previousValue = doubleValue();
    _exitIntermediateState();
    // The cell has to be editable before selectText, because the control's becomeFirstResponder
    // passes to the text field only for an editable cell.
    _qorScrubberSetEditable(true);
    _setCurrentlyEditing(true);
    plat::Ref<plat::View> view = controlView();
    if (plat::Ref<plat::Window> window = view ? view->window() : nullptr; window && !window->isKeyWindow())
        window->makeKeyWindow();
    if (auto control = std::dynamic_pointer_cast<plat::Control>(view))
        control->selectText(self());
    // The step buttons are disabled for the length of the edit, so the number cannot be stepped
    // under the open editor.
    for (const plat::Ref<HCButtonCell>& button : { m_decrementButtonCell, m_incrementButtonCell })
        if (button)
            button->setEnabled(false);
}

void HCScrubberCell::_exitEditState()
{
    _qorScrubberSetEditable(false);
    _setCurrentlyEditing(false);
    // The buttons go back to the cell's own state, not simply to enabled, so a cell disabled
    // during the edit keeps them off.
    for (const plat::Ref<HCButtonCell>& button : { m_decrementButtonCell, m_incrementButtonCell })
        if (button)
            button->setEnabled(isEnabled());
    // The text needs its scrubber cursor back in place of the editing beam.
    if (plat::Ref<plat::View> view = controlView())
        if (plat::Ref<plat::Window> window = view->window())
            window->invalidateCursorRectsForView(view);
}

bool HCScrubberCell::_isEditing() const
{
    auto control = std::dynamic_pointer_cast<plat::Control>(controlView());
    // Editing is judged by whether the control has an editor, not by the flag set in
    // _enterEditState. A cell outside a control is never editing.
    return control && control->currentEditor();
}

bool HCScrubberCell::_allowTextEntry() const
{
    plat::Ref<plat::View> view = controlView();
    auto* scrubber = dynamic_cast<HCScrubber*>(view.get());
    // The question is put only to an HCScrubber's delegate. Other views, and a delegate that does
    // not implement the interface, allow text entry.
    if (!scrubber)
        return true;
    auto* delegate = dynamic_cast<HCScrubberDelegate*>(scrubber->delegate().get());
    return !delegate || delegate->qorScrubberShouldAllowTextEntry(*scrubber);
}

void HCScrubberCell::_selectOrEdit(const plat::Rect& frame, plat::View* view, const plat::Ref<plat::Object>& delegate,
    const plat::Ref<plat::View>& editor, const plat::Ref<plat::Event>& event, std::size_t start, std::size_t end)
{
    // The number is saved here as well, because an edit can reach this method without passing
    // through _enterEditState.
    m_previousValue = doubleValue();
    plat::Ref<plat::View> control = view ? std::static_pointer_cast<plat::View>(view->self()) : nullptr;
    // The observer holds the cell weakly: the cell owns the observation, and a strong reference
    // would keep the two alive together.
    plat::Weak<HCScrubberCell> weak = selfAs<HCScrubberCell>();
    // The observation is limited to this control, so the end of an edit in another field is not
    // taken for this one's. A new edit replaces an earlier observation.
    m_endEditingObservation = plat::NotificationCenter::defaultCenter()->addObserver(
        plat::ControlTextDidEndEditingNotification, control, [weak](const plat::Notification& n) {
            if (auto cell = weak.lock())
                cell->_textDidEndEditing(n);
        });
    // Without a bezel the editor is given the text's own rectangle, clear of the step buttons.
    const plat::Rect at = isBezeled() ? frame : drawingRectForBounds(frame);
    HCTextFieldCell::_selectOrEdit(at, view, delegate, editor, event, start, end);
}

void HCScrubberCell::endEditing(const plat::Ref<plat::View>& editor)
{
    // The control posts its end-of-editing notice after ending the edit: the cell goes on
    // listening until it has heard it.
    HCTextFieldCell::endEditing(editor);
}

void HCScrubberCell::_textDidEndEditing(const plat::Notification& notification)
{
    // The observation serves one edit and is dropped as soon as its notice arrives.
    m_endEditingObservation = {};
    _setActionType(TextEntryAction);
    _exitEditState();
    auto movement = notification.userInfo().find("NSTextMovement");
    // An edit ended by Return leaves the scrubber selected, ready for arrows or another edit. Any
    // other ending, such as Tab, or a notice without a movement, leaves the focus alone.
    if (movement != notification.userInfo().end()
        && movement->second.integerValue() == static_cast<std::int64_t>(plat::TextMovement::Return))
        _enterIntermediateState();
}

bool HCScrubberCell::_controlView(plat::View* view, const plat::Ref<plat::View>& textView, plat::Selector command)
{
    // Answering false leaves every other command to its ordinary handling.
    if (command != plat::Selector("cancelOperation:"))
        return false;
    // The saved number replaces the typed text before the edit is ended, so what is taken over is
    // the old value. Without a formatter the typed text stays.
    if (auto editor = plat::objectCast<plat::TextView>(textView); editor && formatter())
        editor->setString(formatter()->stringForObjectValue(plat::Value(m_previousValue)));
    if (view)
        if (plat::Ref<plat::Window> window = view->window())
            window->endEditingFor(view->self());
    return true;
}

// Copy and archive ------------------------------------------------------------------------------------

plat::Ref<plat::Object> HCScrubberCell::clone() const
{
    plat::Ref<HCScrubberCell> copy = plat::objectCast<HCScrubberCell>(HCTextFieldCell::clone());
    if (!copy)
        return nullptr;
    // The flags are copied as a whole, passing states such as isScrubbing included.
    copy->m_flags = m_flags;
    copy->m_previousValue = m_previousValue;
    copy->m_minValue = m_minValue;
    copy->m_maxValue = m_maxValue;
    copy->m_fineIncrement = m_fineIncrement;
    copy->m_normalIncrement = m_normalIncrement;
    copy->m_coarseIncrement = m_coarseIncrement;
    copy->m_dragTolerance = m_dragTolerance;
    // The copy steps itself: its buttons are copies aimed at it.
    for (const auto& [from, to] : { std::pair { &m_decrementButtonCell, &copy->m_decrementButtonCell },
             std::pair { &m_incrementButtonCell, &copy->m_incrementButtonCell } }) {
        *to = *from ? plat::objectCast<HCButtonCell>((*from)->clone()) : nullptr;
        // A cloned button may still be aimed at the original cell, and its clicks would then step
        // that one.
        if (*to)
            (*to)->setTarget(copy);
    }
    // The end-of-editing observation is not copied; the clone registers its own when it is first
    // edited.
    return copy;
}

plat::Ref<HCScrubberCell> HCScrubberCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCScrubberCell>();
    // A failed decode gives null, not a partly filled cell.
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool HCScrubberCell::initWithCoder(plat::Coder& coder)
{
    if (!HCTextFieldCell::initWithCoder(coder))
        return false;
    std::int64_t version = 0;
    if (coder.allowsKeyedCoding()) {
        version = coder.decodeInt32ForKey(VersionKey);
        // A button missing from the archive stays null here and is made anew in
        // applyDecodedDefaults.
        m_decrementButtonCell = coder.decodeObjectOfClass<HCButtonCell>(DecrementButtonCellKey);
        m_incrementButtonCell = coder.decodeObjectOfClass<HCButtonCell>(IncrementButtonCellKey);
        m_flags.autorepeat = coder.decodeBoolForKey(AutorepeatKey);
        setTintIndex(static_cast<std::uint32_t>(coder.decodeInt32ForKey(TintIndexKey)));
        m_flags.isMagnifiedFont = coder.decodeBoolForKey(IsMagnifiedFontKey);
        // The bounds, increments and tolerance are written for older readers; this one starts
        // from its defaults whatever the archive holds.
    } else {
        version = coder.versionForClassName(ArchivedClassName);
        // Archives before version 5 hold the two buttons ahead of the numbers. They must be read
        // to reach what follows, even though applyDecodedDefaults throws them away.
        if (version < 5) {
            m_decrementButtonCell = coder.decodeObject().objectAs<HCButtonCell>();
            m_incrementButtonCell = coder.decodeObject().objectAs<HCButtonCell>();
        }
        // The order is minimum, maximum, normal, fine and coarse, the same as in encodeWithCoder.
        // Everything is read into locals first, so a failure partway changes no member.
        double values[5] {};
        float tolerance = 5.0f;
        std::int32_t autorepeat = 1, tint = 0, magnified = 0;
        // The record grew with the version: up to 3 it ends with autorepeat, 4 and 5 add the tint,
        // and from 6 on the font flag follows. Reading more than was written would fail the whole
        // record.
        if (version <= 3)
            coder.decodeValues(
                "dddddfi", &values[0], &values[1], &values[2], &values[3], &values[4], &tolerance, &autorepeat);
        else
            coder.decodeValues(
                "dddddfii", &values[0], &values[1], &values[2], &values[3], &values[4], &tolerance, &autorepeat, &tint);
        if (version >= 6 && !coder.failed())
            coder.decodeValues("i", &magnified);
        // A truncated record keeps the defaults of the values it did not reach.
        if (!coder.failed()) {
            m_minValue = values[0];
            m_maxValue = values[1];
            m_normalIncrement = values[2];
            m_fineIncrement = values[3];
            m_coarseIncrement = values[4];
            m_dragTolerance = tolerance;
            m_flags.autorepeat = autorepeat != 0;
            setTintIndex(static_cast<std::uint32_t>(tint));
            m_flags.isMagnifiedFont = magnified != 0;
        }
    }
    // This must follow the decoding, because the buttons take their repeat setting from the
    // decoded flag.
    applyDecodedDefaults(version);
    return true;
}

void HCScrubberCell::applyDecodedDefaults(std::int64_t version)
{
    // The steps add up: version 1 passes all three tests and version 4 only the last. A keyed
    // archive without a version reads as 0 and gets every one.
    if (version < 2)
        setSendsActionOnEndEditing(true);
    if (version <= 2) {
        setScrollable(true);
        setRomanOnly(true);
        m_flags.rolloverState = false;
    }
    if (version < 5) {
        m_decrementButtonCell = nullptr;
        m_incrementButtonCell = nullptr;
    }
    // Decoded buttons are kept as they are; only missing ones are made. The next call then gives
    // both kinds the repeat setting.
    resetDecrementButtonCell();
    resetIncrementButtonCell();
    updateButtonsSending();
    // Text colour and bezel are set whatever the version, so archived values for them do not
    // survive.
    setTextColor(plat::Color::systemColorNamed("controlTextColor"));
    setBezeled(true);
    setBezelStyle(plat::TextFieldBezelStyle::Rounded);
}

void HCScrubberCell::encodeWithCoder(plat::Coder& coder) const
{
    HCTextFieldCell::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(ClassVersion, VersionKey);
        coder.encodeDouble(m_minValue, MinValueKey);
        coder.encodeDouble(m_maxValue, MaxValueKey);
        coder.encodeDouble(m_fineIncrement, FineIncrementKey);
        coder.encodeDouble(m_normalIncrement, NormalIncrementKey);
        coder.encodeDouble(m_coarseIncrement, CoarseIncrementKey);
        coder.encodeDouble(double(m_dragTolerance), DragToleranceKey);
        coder.encodeBool(m_flags.autorepeat, AutorepeatKey);
        coder.encodeInt32(static_cast<std::int32_t>(m_flags.tintIndex), TintIndexKey);
        coder.encodeBool(m_flags.isMagnifiedFont, IsMagnifiedFontKey);
        return;
    }
    // The flags are widened into 32-bit locals because encodeValues reads each value through its
    // address, with the size that its type letter stands for.
    const std::int32_t autorepeat = m_flags.autorepeat, tint = static_cast<std::int32_t>(m_flags.tintIndex),
                       magnified = m_flags.isMagnifiedFont;
    // The order and types must match what initWithCoder reads for the current version; a change
    // here needs a new version and a matching branch there.
    coder.encodeValues("dddddfiii", &m_minValue, &m_maxValue, &m_normalIncrement, &m_fineIncrement, &m_coarseIncrement,
        &m_dragTolerance, &autorepeat, &tint, &magnified);
}
