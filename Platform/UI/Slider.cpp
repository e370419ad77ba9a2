/*
 * Implements a slider as a cell that holds a number between two limits, plus a control that
 * forwards its settings to that cell. Everything visual hangs on one conversion: fraction() maps
 * the value to 0..1 for placing the knob, and valueForFraction() maps a position back to a value.
 * Bar, knob and tick marks share barLine() and knobThickness(), so a change to either moves them
 * together. A mouse press runs through trackMouse(), which calls startTrackingAt(), then
 * continueTracking() for each drag point, then stopTracking(), sending the action along the way as
 * the action mask allows. The grab offset recorded at the start is what later drag points depend
 * on.
 */
#include "Platform/UI/Slider.h"

#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/KnobTracking.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

PLAT_DEFINE_CLASS(SliderCell)
PLAT_DEFINE_CLASS(Slider)

namespace {

    constexpr double TickLength = 4;
    constexpr double TickGap = 1;
    constexpr double DialKnobSize = 8;
    // Measured from the dial's edge to the centre of its mark. With a mark 8 across, 7 leaves 3
    // between the mark and the edge of the dial square.
    constexpr double DialKnobInset = 7;

    using Role = ControlPalette::Role;

} // namespace

SliderCell::SliderCell() = default;

Ref<SliderCell> SliderCell::create()
{
    auto cell = makeObject<SliderCell>();
    // Set-up is a second step after construction, so a cell made with makeObject alone lacks the
    // defaults given in initSliderCell().
    cell->initSliderCell();
    return cell;
}

void SliderCell::initSliderCell()
{
    initTextCell("");
    setContinuous(true);
    // By default the action goes out on drags and on release, not on the press. trackMouse()
    // checks this mask, and for drags also isContinuous(), so turning continuous off leaves just
    // the one on release.
    sendActionOn(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged));
    // Comes after initTextCell so that the cell ends up holding a number. The qualified call
    // stores it directly, past this class's clamping and tick snapping.
    Cell::setObjectValue(Value(0.0));
}

// Value ------------------------------------------------------------------------------------------

void SliderCell::setMinValue(double value)
{
    // An infinite or NaN limit would spoil the divisions in fraction(), so it is ignored and the
    // old limit stays.
    if (!std::isfinite(value))
        return;
    m_minValue = value;
    // Setting the current value again pulls it inside the new limits. With a value of 3, raising
    // the minimum to 5 leaves the value at 5, provided the maximum is not lower and no tick
    // snapping applies.
    setObjectValue(Value(doubleValue()));
}

void SliderCell::setMaxValue(double value)
{
    if (!std::isfinite(value))
        return;
    m_maxValue = value;
    setObjectValue(Value(doubleValue()));
}

void SliderCell::setObjectValue(const Value& value)
{
    // The limits may be in either order, as when the minimum is raised before the maximum.
    // std::clamp requires its low bound not to exceed its high one, hence the sorting.
    const double lo = std::min(m_minValue, m_maxValue);
    const double hi = std::max(m_minValue, m_maxValue);
    double v = value.doubleValue();
    // NaN compares false with everything and would slip through std::clamp, so it becomes the
    // minimum. Infinities clamp to the nearer limit.
    v = std::isnan(v) ? m_minValue : std::clamp(v, lo, hi);
    if (m_allowsTickMarkValuesOnly)
        v = closestTickMarkValueToValue(v);
    Cell::setObjectValue(Value(v));
}

double SliderCell::fraction(double value) const
{
    const double span = m_maxValue - m_minValue;
    // A zero span would divide by zero, and two huge finite limits can overflow to an infinite
    // one; both put the knob at the minimum end.
    if (span == 0 || !std::isfinite(span))
        return 0;
    // Works for descending ranges too: with minimum 10 and maximum 0, the value 7 gives (7 - 10) /
    // -10 = 0.3.
    return std::clamp((value - m_minValue) / span, 0.0, 1.0);
}

double SliderCell::valueForFraction(double f) const
{
    // The inverse of fraction() inside the range, without clamping. With minimum 10 and maximum 0,
    // 0.3 gives 10 - 3 = 7.
    return m_minValue + f * (m_maxValue - m_minValue);
}

void SliderCell::setSliderType(SliderType type)
{
    m_sliderType = type;
    updateControlView();
}

bool SliderCell::isVertical() const
{
    Ref<View> view = controlView();
    // A cell with no view has no shape to judge, so it counts as horizontal.
    return view && runsVertically(view->bounds());
}

bool SliderCell::runsVertically(const Rect& frame) const
{
    // The orientation is not stored but follows from the shape, so resizing can flip it. A square
    // counts as horizontal.
    return frame.size.height > frame.size.width;
}

double SliderCell::knobThickness() const
{
    switch (controlSize()) {
    case ControlSize::Regular:
        return 20;
    case ControlSize::Small:
        return 16;
    case ControlSize::Mini:
        return 12;
    }
    // Reached only if controlSize() holds a value outside the cases above; it is then treated as
    // regular.
    return 20;
}

// Tick marks -------------------------------------------------------------------------------------

void SliderCell::setNumberOfTickMarks(std::int64_t count)
{
    // Negative counts become 0, which the geometry reads as no tick marks.
    m_numberOfTickMarks = std::max<std::int64_t>(0, count);
    updateControlView();
}

void SliderCell::setTickMarkPosition(TickMarkPosition position)
{
    m_tickMarkPosition = position;
    updateControlView();
}

void SliderCell::setAllowsTickMarkValuesOnly(bool allows)
{
    m_allowsTickMarkValuesOnly = allows;
    // Turning the flag on snaps the current value at once. Turning it off keeps the value, which
    // is already within the limits.
    setObjectValue(Value(doubleValue()));
}

double SliderCell::tickMarkValueAtIndex(std::int64_t index) const
{
    if (index < 0 || index >= m_numberOfTickMarks)
        return m_minValue;
    // A single mark sits in the middle of the range. This also keeps the division below from
    // having a zero divisor.
    if (m_numberOfTickMarks == 1)
        return valueForFraction(0.5);
    // The marks include both ends: five marks over 0 to 100 fall at 0, 25, 50, 75 and 100.
    return valueForFraction(static_cast<double>(index) / static_cast<double>(m_numberOfTickMarks - 1));
}

double SliderCell::closestTickMarkValueToValue(double value) const
{
    // With no marks there is nothing to snap to, so the value passes unchanged even when only tick
    // values are allowed.
    if (m_numberOfTickMarks <= 0)
        return value;
    if (m_numberOfTickMarks == 1)
        return tickMarkValueAtIndex(0);
    const auto last = static_cast<double>(m_numberOfTickMarks - 1);
    // Rounds to the nearest index. With five marks over 0 to 100, 60 gives 0.6 * 4 = 2.4, index 2
    // and so 50, while 63 gives 2.52, index 3 and so 75. Halfway values round up to the higher
    // index.
    return tickMarkValueAtIndex(static_cast<std::int64_t>(std::round(fraction(value) * last)));
}

Rect SliderCell::rectOfTickMarkAtIndex(std::int64_t index) const
{
    Ref<View> view = controlView();
    if (!view || index < 0 || index >= m_numberOfTickMarks || m_sliderType == SliderType::Circular)
        return {};
    const Rect frame = view->bounds();
    const double k = knobThickness();
    const bool vertical = runsVertically(frame);
    // The knob's centre can travel the frame's length less one knob, and marks are spread over
    // that same stretch so that they line up with the knob.
    const double length = (vertical ? frame.size.height : frame.size.width) - k;
    const double offset = m_numberOfTickMarks == 1
        ? length / 2
        : length * static_cast<double>(index) / static_cast<double>(m_numberOfTickMarks - 1);
    const double line = barLine(frame);
    const bool before = m_tickMarkPosition == TickMarkPosition::Above;
    // The mark starts a gap away from the knob's edge, on the side the position names. For a
    // vertical slider, Above means to the left of the knob.
    const double across = before ? line - k / 2 - TickGap - TickLength : line + k / 2 + TickGap;
    // Vertical marks count upward from the bottom, matching a knob whose minimum is at the bottom.
    // The half point centres the one-point mark on its position.
    if (vertical)
        return makeRect(across, maxY(frame) - k / 2 - offset - 0.5, TickLength, 1);
    // For a regular slider 120 wide starting at 0 with five marks, index 1 has offset 100 / 4 =
    // 25, so its mark starts at 10 + 25 - 0.5 = 34.5.
    return makeRect(minX(frame) + k / 2 + offset - 0.5, across, 1, TickLength);
}

std::uint64_t SliderCell::indexOfTickMarkAtPoint(Point point) const
{
    Ref<View> view = controlView();
    if (!view)
        return NotFound;
    const Rect frame = view->bounds();
    const bool vertical = runsVertically(frame);
    const double k = knobThickness();
    for (std::int64_t i = 0; i < m_numberOfTickMarks; ++i) {
        const Rect mark = rectOfTickMarkAtIndex(i);
        // The target is much larger than the drawn mark: one knob thickness along the slider and
        // the frame's full extent across it. Where marks are closer together than that the areas
        // overlap, and the lowest index wins.
        const Rect area = vertical ? makeRect(minX(frame), midY(mark) - k / 2, frame.size.width, k)
                                   : makeRect(midX(mark) - k / 2, minY(frame), k, frame.size.height);
        if (containsPoint(area, point))
            return static_cast<std::uint64_t>(i);
    }
    return NotFound;
}

// Geometry ---------------------------------------------------------------------------------------

double SliderCell::barLine(const Rect& frame) const
{
    const double k = knobThickness();
    const bool vertical = runsVertically(frame);
    // Without marks the bar runs through the middle. With them it moves to the side opposite the
    // marks, half a knob from the edge, leaving the rest of the frame for them.
    if (m_numberOfTickMarks == 0)
        return vertical ? midX(frame) : midY(frame);
    const bool before = m_tickMarkPosition == TickMarkPosition::Above;
    if (vertical)
        return before ? maxX(frame) - k / 2 : minX(frame) + k / 2;
    return before ? maxY(frame) - k / 2 : minY(frame) + k / 2;
}

Rect SliderCell::dialSquare(const Rect& frame) const
{
    const double side = std::min(frame.size.width, frame.size.height);
    return makeRect(midX(frame) - side / 2, midY(frame) - side / 2, side, side);
}

Rect SliderCell::barRectForFrame(const Rect& frame) const
{
    // The dial is the largest centred square, pulled in by 1 on each side to leave room for its
    // outline.
    if (m_sliderType == SliderType::Circular)
        return insetRect(dialSquare(frame), 1, 1);
    const double k = knobThickness();
    const double thickness = controlSize() == ControlSize::Regular ? 4 : 3;
    const double line = barLine(frame);
    if (runsVertically(frame))
        return makeRect(line - thickness / 2, minY(frame) + k / 2, thickness, std::max(0.0, frame.size.height - k));
    // The bar runs between the knob's two extreme centres, so half a knob is taken off each end. A
    // regular 120 by 20 frame at the origin without marks gives x 10, y 8, width 100 and height 4.
    // A frame shorter than the knob gets length 0 and not a negative one.
    return makeRect(minX(frame) + k / 2, line - thickness / 2, std::max(0.0, frame.size.width - k), thickness);
}

Rect SliderCell::knobRectForFrame(const Rect& frame) const
{
    const double f = fraction(doubleValue());
    if (m_sliderType == SliderType::Circular) {
        const Rect dial = dialSquare(frame);
        const double radius = dial.size.width / 2 - DialKnobInset;
        const double angle = f * 2 * std::numbers::pi;
        // Clockwise from the top of a flipped frame.
        const Point centre { midX(dial) + std::sin(angle) * radius, midY(dial) - std::cos(angle) * radius };
        // For a dial 40 across at the origin and a fraction of 0.25, the radius is 20 - 7 = 13 and
        // the centre is (33, 20), to the right of the middle.
        return makeRect(centre.x - DialKnobSize / 2, centre.y - DialKnobSize / 2, DialKnobSize, DialKnobSize);
    }
    const double k = knobThickness();
    const double line = barLine(frame);
    // Uses 1 - f because y grows downward here while the value grows upward: fraction 0 puts the
    // knob at the bottom.
    if (runsVertically(frame))
        return makeRect(line - k / 2, minY(frame) + (1 - f) * std::max(0.0, frame.size.height - k), k, k);
    return makeRect(minX(frame) + f * std::max(0.0, frame.size.width - k), line - k / 2, k, k);
}

Rect SliderCell::trackingFrame(View* controlView) const
{
    // The view handed in wins over the cell's own, and with neither the frame is empty.
    if (controlView)
        return controlView->bounds();
    Ref<View> view = this->controlView();
    return view ? view->bounds() : Rect {};
}

Rect SliderCell::knobRectFlipped(bool flipped) const
{
    const Rect frame = trackingFrame(nullptr);
    Rect knob = knobRectForFrame(frame);
    if (!flipped)
        knob.origin.y = minY(frame) + maxY(frame) - maxY(knob);
    return knob;
}

double SliderCell::valueForPoint(Point point, const Rect& frame) const
{
    if (m_sliderType == SliderType::Circular) {
        const Rect dial = dialSquare(frame);
        // The arguments are swapped from the usual order so that 0 is at the top and angles grow
        // clockwise, as in knobRectForFrame().
        double angle = std::atan2(point.x - midX(dial), midY(dial) - point.y);
        // atan2 gives negative angles for the left half. A point straight left is -pi/2, which
        // becomes 3pi/2 and so three quarters of the range.
        if (angle < 0)
            angle += 2 * std::numbers::pi;
        return valueForFraction(angle / (2 * std::numbers::pi));
    }
    const double k = knobThickness();
    // The grab point is half the knob, so the knob's centre lands on the point. The vertical
    // result is inverted to keep the minimum at the bottom.
    if (runsVertically(frame))
        return valueForFraction(1 - detail::KnobDrag { minY(frame), frame.size.height, k, k / 2 }.valueAt(point.y));
    return valueForFraction(detail::KnobDrag { minX(frame), frame.size.width, k, k / 2 }.valueAt(point.x));
}

// Drawing ----------------------------------------------------------------------------------------

void SliderCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    if (isEmpty(cellFrame))
        return;
    const bool flipped = !controlView || controlView->isFlipped();
    // Painted back to front, with the knob last so it covers the bar. The tick marks take their
    // places from the view's bounds and not from cellFrame.
    drawBarInside(barRectForFrame(cellFrame), flipped);
    drawTickMarks(cellFrame);
    drawKnob(knobRectForFrame(cellFrame));
}

void SliderCell::drawBarInside(const Rect& barRect, bool)
{
    Ref<View> view = controlView();
    const ControlPalette& palette = paletteFor(view.get());
    if (m_sliderType == SliderType::Circular) {
        const GraphicsPath dial = detail::ovalPath(barRect);
        detail::fillPathWithGradient(
            dial, barRect, palette.color(Role::BezelFillTop), palette.color(Role::BezelFillBottom));
        detail::strokePath(dial, *palette.color(Role::BezelEdge), 1);
        return;
    }
    const double radius = std::min(barRect.size.width, barRect.size.height) / 2;
    detail::fillPath(detail::roundedRectPath(barRect, radius), *palette.color(Role::LevelBackground));
    // A disabled slider shows the bare track, with no accent part.
    if (!isEnabled())
        return;
    // The part from the minimum to the knob's middle shows the value.
    const Rect frame = trackingFrame(nullptr);
    // The knob's place comes from the whole frame, as the bar alone is already shortened by half a
    // knob at each end. The bar is used only when no view supplies a frame.
    const Rect knob = knobRectForFrame(isEmpty(frame) ? barRect : frame);
    Rect filled = barRect;
    if (runsVertically(barRect)) {
        // The filled part of a vertical bar reaches from the knob's middle down to the bottom, so
        // both its origin and its height change.
        filled.origin.y = midY(knob);
        filled.size.height = std::max(0.0, maxY(barRect) - midY(knob));
    } else {
        filled.size.width = std::max(0.0, midX(knob) - minX(barRect));
    }
    detail::fillPath(detail::roundedRectPath(filled, radius), *palette.color(Role::Accent));
}

void SliderCell::drawKnob(const Rect& knobRect)
{
    if (isEmpty(knobRect))
        return;
    Ref<View> view = controlView();
    const ControlPalette& palette = paletteFor(view.get());
    const GraphicsPath shape = detail::ovalPath(knobRect);
    if (m_sliderType == SliderType::Circular) {
        detail::fillPath(shape, *palette.color(isEnabled() ? Role::Text : Role::DisabledText));
        return;
    }
    const Rect inner = insetRect(knobRect, 0.5, 0.5);
    const GraphicsPath body = detail::ovalPath(inner);
    if (isEnabled())
        detail::fillPathWithGradient(body, inner,
            palette.color(isHighlighted() ? Role::BezelPressedFill : Role::BezelFillTop),
            palette.color(isHighlighted() ? Role::BezelPressedFill : Role::BezelFillBottom));
    else
        detail::fillPath(body, *palette.color(Role::BezelDisabledFill));
    detail::strokePath(body, *palette.color(isEnabled() ? Role::BezelEdge : Role::BezelDisabledEdge), 1);
}

void SliderCell::drawKnob()
{
    Ref<View> view = controlView();
    // Draws the knob alone at its current place. With no view the frame counts as flipped, as in
    // drawWithFrame().
    drawKnob(knobRectFlipped(!view || view->isFlipped()));
}

void SliderCell::drawTickMarks(const Rect&)
{
    if (m_numberOfTickMarks == 0)
        return;
    Ref<View> view = controlView();
    const Ref<Color>& color = paletteFor(view.get()).color(Role::TickMark);
    for (std::int64_t i = 0; i < m_numberOfTickMarks; ++i) {
        const Rect mark = rectOfTickMarkAtIndex(i);
        // Marks come back empty for a dial or for a cell without a view, so nothing is drawn in
        // those cases.
        if (!isEmpty(mark))
            detail::fillRect(mark, *color);
    }
}

// Tracking ---------------------------------------------------------------------------------------

bool SliderCell::trackMouse(const Ref<Event>& event, const Rect&, View* controlView, bool)
{
    if (!event || !controlView || !isEnabled())
        return false;
    // Actions run other code that may replace or drop this cell or its view, so both are held
    // until tracking ends.
    Ref<SliderCell> keep = selfAs<SliderCell>();
    Ref<View> view = controlView->selfAs<View>();
    setMouseDownFlags(event->modifierFlags());
    const Point start = detail::locationInView(*event, *view);
    if (actionMask() & eventMask(EventType::LeftMouseDown))
        _sendActionFrom(view);
    bool tracking = startTrackingAt(start, controlView);
    Point last = start;
    const std::optional<Point> released = detail::trackDrag(*view, [&](Point point) {
        // Once continueTracking() answers false it is not called again during this drag, though
        // drag actions still go out. The value is updated before the action is sent, so the
        // receiver reads the new one.
        if (tracking)
            tracking = continueTracking(last, point, controlView);
        if (isContinuous() && (actionMask() & eventMask(EventType::LeftMouseDragged)))
            _sendActionFrom(view);
        last = point;
    });
    // The drag ended without a release point: tracking is closed with false and no release action
    // is sent.
    if (!released) {
        stopTracking(last, last, controlView, false);
        return false;
    }
    stopTracking(last, *released, controlView, true);
    if (actionMask() & eventMask(EventType::LeftMouseUp))
        _sendActionFrom(view);
    return true;
}

bool SliderCell::startTrackingAt(Point startPoint, View* controlView)
{
    const Rect frame = trackingFrame(controlView);
    if (m_sliderType == SliderType::Circular) {
        // A dial has no grab offset; its value jumps to the angle of the press at once.
        setDoubleValue(valueForPoint(startPoint, frame));
        return true;
    }
    const Rect knob = knobRectForFrame(frame);
    const bool vertical = runsVertically(frame);
    if (containsPoint(knob, startPoint)) {
        // Pressing on the knob leaves the value alone and remembers where it was held, so it does
        // not jump on the first move. With the knob starting at x 50, a press at 55 stores 5.
        m_grabOffset = vertical ? startPoint.y - minY(knob) : startPoint.x - minX(knob);
        return true;
    }
    // A press beside the knob brings its centre to the point, and half a knob as the offset keeps
    // it centred under the pointer for the rest of the drag.
    m_grabOffset = knobThickness() / 2;
    setDoubleValue(valueForPoint(startPoint, frame));
    return true;
}

bool SliderCell::continueTracking(Point, Point currentPoint, View* controlView)
{
    const Rect frame = trackingFrame(controlView);
    if (m_sliderType == SliderType::Circular) {
        setDoubleValue(valueForPoint(currentPoint, frame));
        return true;
    }
    const double k = knobThickness();
    if (runsVertically(frame)) {
        // Uses the offset stored by startTrackingAt(), which therefore has to run first.
        const detail::KnobDrag drag { minY(frame), frame.size.height, k, m_grabOffset };
        setDoubleValue(valueForFraction(1 - drag.valueAt(currentPoint.y)));
    } else {
        const detail::KnobDrag drag { minX(frame), frame.size.width, k, m_grabOffset };
        setDoubleValue(valueForFraction(drag.valueAt(currentPoint.x)));
    }
    return true;
}

Ref<Object> SliderCell::clone() const
{
    Ref<SliderCell> copy = objectCast<SliderCell>(Cell::clone());
    if (!copy)
        return nullptr;
    // Settings are assigned to the copy directly and not through the setters, which would clamp
    // the value against half-copied limits and update the view. The grab offset is left out
    // because each linear drag sets it anew.
    copy->m_minValue = m_minValue;
    copy->m_maxValue = m_maxValue;
    copy->m_altIncrementValue = m_altIncrementValue;
    copy->m_numberOfTickMarks = m_numberOfTickMarks;
    copy->m_tickMarkPosition = m_tickMarkPosition;
    copy->m_sliderType = m_sliderType;
    copy->m_allowsTickMarkValuesOnly = m_allowsTickMarkValuesOnly;
    return copy;
}

// Slider -----------------------------------------------------------------------------------------

namespace {

    // A setting read through the slider's cell, or the plain cell's answer without one.
    template <class R, class Read> R readCell(const Slider& slider, Read read, R fallback)
    {
        Ref<SliderCell> cell = slider.sliderCell();
        // R is deduced from the fallback alone, so its type matters: a fallback of 0 in place of
        // 0.0 would make R an int and cut off the fraction of a double.
        return cell ? read(*cell) : fallback;
    }

} // namespace

double Slider::minValue() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.minValue(); }, 0.0);
}

void Slider::setMinValue(double value)
{
    if (Ref<SliderCell> c = sliderCell())
        c->setMinValue(value);
}

double Slider::maxValue() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.maxValue(); }, 1.0);
}

void Slider::setMaxValue(double value)
{
    if (Ref<SliderCell> c = sliderCell())
        c->setMaxValue(value);
}

double Slider::altIncrementValue() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.altIncrementValue(); }, 0.0);
}

void Slider::setAltIncrementValue(double increment)
{
    if (Ref<SliderCell> c = sliderCell())
        c->setAltIncrementValue(increment);
}

SliderType Slider::sliderType() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.sliderType(); }, SliderType::Linear);
}

void Slider::setSliderType(SliderType type)
{
    if (Ref<SliderCell> c = sliderCell())
        c->setSliderType(type);
}

bool Slider::isVertical() const
{
    // Judged from the control's own bounds by the same rule as the cell, so it works even without
    // a slider cell.
    return bounds().size.height > bounds().size.width;
}

double Slider::knobThickness() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.knobThickness(); }, 0.0);
}

std::int64_t Slider::numberOfTickMarks() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.numberOfTickMarks(); }, std::int64_t {});
}

void Slider::setNumberOfTickMarks(std::int64_t count)
{
    if (Ref<SliderCell> c = sliderCell())
        c->setNumberOfTickMarks(count);
}

TickMarkPosition Slider::tickMarkPosition() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.tickMarkPosition(); }, TickMarkPosition::Below);
}

void Slider::setTickMarkPosition(TickMarkPosition position)
{
    if (Ref<SliderCell> c = sliderCell())
        c->setTickMarkPosition(position);
}

bool Slider::allowsTickMarkValuesOnly() const
{
    return readCell(
        *this, [](const SliderCell& c) { return c.allowsTickMarkValuesOnly(); }, false);
}

void Slider::setAllowsTickMarkValuesOnly(bool allows)
{
    if (Ref<SliderCell> c = sliderCell())
        c->setAllowsTickMarkValuesOnly(allows);
}

double Slider::tickMarkValueAtIndex(std::int64_t index) const
{
    return readCell(
        *this, [index](const SliderCell& c) { return c.tickMarkValueAtIndex(index); }, 0.0);
}

Rect Slider::rectOfTickMarkAtIndex(std::int64_t index) const
{
    return readCell(
        *this, [index](const SliderCell& c) { return c.rectOfTickMarkAtIndex(index); }, Rect {});
}

std::uint64_t Slider::indexOfTickMarkAtPoint(Point point) const
{
    // R is named explicitly so the result has the declared unsigned type, whatever the type of
    // NotFound.
    return readCell<std::uint64_t>(
        *this, [point](const SliderCell& c) { return c.indexOfTickMarkAtPoint(point); }, NotFound);
}

double Slider::closestTickMarkValueToValue(double value) const
{
    // Without a slider cell the value comes back unchanged, the same answer the cell gives when it
    // has no tick marks.
    return readCell(
        *this, [value](const SliderCell& c) { return c.closestTickMarkValueToValue(value); }, value);
}

} // namespace plat
