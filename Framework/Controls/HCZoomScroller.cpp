/*
 * Makes a scroller's knob resizable: a handle at each end changes its length, so one control
 * reports both a position and a zoom. testPart finds the handle under the pointer, mouseDown
 * brackets the drag with start and end messages to the target, and trackZoom runs an event loop
 * that turns pointer positions into a value and a knob proportion. A zero or nonzero
 * m_minimumKnobProportion selects one of two length formulas; trackZoom reverses those of
 * _drawingRectForPart, so the two must change together.
 */
#include "Framework/Controls/HCZoomScroller.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

HC_DEFINE_CLASS(HCZoomScroller)

namespace {

const plat::Selector& startSelector()
{
    static const plat::Selector s_selector("startZoomScrollerAction:withPart:");
    return s_selector;
}

const plat::Selector& endSelector()
{
    static const plat::Selector s_selector("endZoomScrollerAction:withPart:");
    return s_selector;
}

double unitInterval(double value)
{
    // NaN needs its own test because std::clamp hands it back unchanged; 1.4 becomes 1 and -0.2
    // becomes 0.
    return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

// A rectangle's start and length along the scroller's axis, and the same rectangle with them
// replaced.
double startAlong(const plat::Rect& r, bool horizontal)
{
    return horizontal ? r.origin.x : r.origin.y;
}

double lengthAlong(const plat::Rect& r, bool horizontal)
{
    return horizontal ? r.size.width : r.size.height;
}

plat::Rect withSpan(plat::Rect r, bool horizontal, double start, double length)
{
    if (horizontal) {
        r.origin.x = start;
        r.size.width = length;
    } else {
        r.origin.y = start;
        r.size.height = length;
    }
    return r;
}

} // namespace

void HCZoomScrollerTarget::startZoomScrollerAction(HCZoomScroller&, plat::ScrollerPart)
{
}

void HCZoomScrollerTarget::endZoomScrollerAction(HCZoomScroller&, plat::ScrollerPart)
{
}

// Parts ------------------------------------------------------------------------------------------

plat::Rect HCZoomScroller::rectForPart(plat::ScrollerPart part) const
{
    if (part != LeadingZoomHandle && part != TrailingZoomHandle)
        return HCScroller::rectForPart(part);
    const bool horizontal = runsHorizontally();
    const plat::Rect knob = HCScroller::rectForPart(plat::ScrollerParts::Knob);
    // The handles lie inside the knob, flush with its ends: on a knob from 40 to 100 the leading
    // one starts at 40 and the trailing one ends at 100.
    const double start = part == LeadingZoomHandle
        ? startAlong(knob, horizontal)
        : startAlong(knob, horizontal) + lengthAlong(knob, horizontal) - HandleLength;
    return withSpan(knob, horizontal, start, HandleLength);
}

plat::ScrollerPart HCZoomScroller::testPart(plat::Point windowPoint) const
{
    const plat::ScrollerPart part = HCScroller::testPart(windowPoint);
    if (part != plat::ScrollerParts::Knob)
        return part;
    const plat::Point point = convertPointFromView(windowPoint, nullptr);
    // On a knob shorter than two handles the rectangles overlap, and the leading one wins by being
    // asked first.
    if (plat::containsPoint(rectForPart(LeadingZoomHandle), point))
        return LeadingZoomHandle;
    if (plat::containsPoint(rectForPart(TrailingZoomHandle), point))
        return TrailingZoomHandle;
    return plat::ScrollerParts::Knob;
}

plat::ScrollerPart HCZoomScroller::hitPart() const
{
    // Nonzero only while mouseDown runs trackZoom, so the handle stays the reported part even if
    // the pointer leaves it.
    if (m_trackedZoomPart != 0)
        return m_trackedZoomPart;
    return HCScroller::hitPart();
}

plat::Rect HCZoomScroller::_drawingRectForPart(plat::ScrollerPart part) const
{
    if (part != plat::ScrollerParts::Knob)
        return HCScroller::_drawingRectForPart(part);
    const bool horizontal = runsHorizontally();
    const plat::Rect slot = HCScroller::_drawingRectForPart(plat::ScrollerParts::KnobSlot);
    const double proportion = knobProportion();
    const double value = doubleValue();
    if (m_minimumKnobProportion == 0.0f) {
        // In this mode proportion 0 still gives the shortest knob and 1 fills the track. Say the
        // track is 200 and MinimumKnobLength 20: proportion 0.5 gives 20 + 90 = 110, and value 0.5
        // puts it at offset 45.
        const double track = horizontal ? slot.size.width - 1.0 : slot.size.height;
        const double length = MinimumKnobLength + std::rint((track - MinimumKnobLength) * proportion);
        const double offset = std::rint((track - length) * value);
        if (horizontal)
            return plat::makeRect(slot.origin.x + 1 + offset, slot.origin.y, length, slot.size.height);
        return plat::makeRect(slot.origin.x + 1, slot.origin.y + offset, slot.size.width - 1, length);
    }
    const plat::Rect knob = HCScroller::_drawingRectForPart(plat::ScrollerParts::Knob);
    const plat::Rect& b = bounds();
    if (horizontal) {
        // Here the length is a plain fraction of the slot. A slot 200 wide at x 0 with proportion
        // 0.25 and value 0.5 gives n 50 and position 75, drawn from 76 and 49 wide.
        const double n = std::rint(proportion * slot.size.width);
        const double position = std::rint((slot.size.width - n) * value + slot.origin.x);
        const double y = b.origin.y + (b.size.height - knob.size.height) / 2;
        return plat::makeRect(position + 1, y, n - 1, knob.size.height);
    }
    const double n = std::rint(proportion * slot.size.height);
    const double position = std::rint((slot.size.height - n) * value + slot.origin.y);
    const double x = b.origin.x + (b.size.width - knob.size.width) / 2;
    return plat::makeRect(x + 1, position, knob.size.width - 1, n);
}

// Proportions and the playhead -------------------------------------------------------------------

double HCZoomScroller::_adjustZoomKnobProportion(double proportion) const
{
    if (std::isnan(proportion))
        proportion = 0;
    if (m_minimumKnobProportion == 0.0f)
        return proportion;
    const plat::Rect slot = HCScroller::_drawingRectForPart(plat::ScrollerParts::KnobSlot);
    const double length = std::max(slot.size.width, slot.size.height);
    // Before the first layout the slot has no length to measure the minimum against.
    if (!(length > 0))
        return proportion;
    // With a minimum of 0.1 and a slot of 200 the limit is 20, provided MinimumKnobLength is not
    // larger; a proportion of 0.05, or 10 points, is then raised to 0.1.
    const double shortest = std::max(static_cast<double>(m_minimumKnobProportion) * length, MinimumKnobLength);
    return shortest > proportion * length ? shortest / length : proportion;
}

void HCZoomScroller::setKnobProportion(double proportion)
{
    HCScroller::setKnobProportion(_adjustZoomKnobProportion(proportion));
}

void HCZoomScroller::setFloatValue(float value, double knobProportion)
{
    HCScroller::setFloatValue(value, _adjustZoomKnobProportion(knobProportion));
}

void HCZoomScroller::setMinimumKnobProportion(float proportion)
{
    m_minimumKnobProportion = static_cast<float>(unitInterval(proportion));
}

void HCZoomScroller::setPlayHeadProportion(double proportion)
{
    const plat::Rect before = rectForPlayhead();
    m_playHeadProportion = unitInterval(proportion);
    const plat::Rect after = rectForPlayhead();
    // The old place must be redrawn as well as the new one. rectForPlayhead rounds, so a change
    // too small to move the marker redraws nothing.
    if (before != after) {
        setNeedsDisplayInRect(before);
        setNeedsDisplayInRect(after);
    }
}

void HCZoomScroller::setDrawsPlayHead(bool draws)
{
    if (draws == m_drawsPlayHead)
        return;
    m_drawsPlayHead = draws;
    setNeedsDisplayInRect(rectForPlayhead());
}

plat::Rect HCZoomScroller::rectForPlayhead() const
{
    plat::Rect r = HCScroller::_drawingRectForPart(plat::ScrollerParts::KnobSlot);
    r.origin.x += 1.0;
    r.size.width -= 1.0;
    // The track loses a handle's width less 1 at both ends, and the shift by 4 centres the 9-wide
    // marker on its position. With a slot 201 wide at x 0 and handles 9 wide, proportion 0.25
    // gives 5 + 46 = 51.
    const double inset = rectForPart(LeadingZoomHandle).size.width - 1.0;
    r = plat::insetRect(r, inset, 0);
    r.origin.x -= 4.0;
    const double x = r.origin.x + std::rint((r.size.width - 1.0) * m_playHeadProportion);
    const double y = r.origin.y + (r.size.height - 13.0) * 0.5;
    return plat::makeRect(x, y, 9.0, 13.0);
}

// Tracking ---------------------------------------------------------------------------------------

void HCZoomScroller::tellTarget(bool start, plat::ScrollerPart part)
{
    plat::Ref<plat::Object> target = this->target();
    const plat::Selector& selector = start ? startSelector() : endSelector();
    auto* interface = dynamic_cast<HCZoomScrollerTarget*>(target.get());
    // Casting a null target gives null, so the second test is not reached without an object. A
    // target must both derive from the interface and answer the selector.
    if (!interface || !target->respondsToSelector(selector))
        return;
    if (start)
        interface->startZoomScrollerAction(*this, part);
    else
        interface->endZoomScrollerAction(*this, part);
}

void HCZoomScroller::mouseDown(const plat::Ref<plat::Event>& event)
{
    if (!event)
        return;
    // The target's action may release the scroller; this reference keeps it alive to the end of
    // the method.
    plat::Ref<HCZoomScroller> keep = selfAs<HCZoomScroller>();
    // A double click that the target answers replaces the drag, with no start or end message;
    // otherwise it goes on as an ordinary press.
    if (m_doubleAction && event->clickCount() == 2) {
        if (plat::Ref<plat::Object> target = this->target(); target && target->respondsToSelector(m_doubleAction)) {
            target->perform(m_doubleAction, self());
            return;
        }
    }
    if (m_trackingDisabled)
        return;
    const plat::ScrollerPart part = testPart(event->locationInWindow());
    tellTarget(true, part);
    if (part == LeadingZoomHandle || part == TrailingZoomHandle) {
        m_trackedZoomPart = static_cast<std::uint8_t>(part);
        trackZoom(event, part);
        m_trackedZoomPart = 0;
    } else {
        HCScroller::mouseDown(event);
    }
    tellTarget(false, part);
}

void HCZoomScroller::trackZoom(const plat::Ref<plat::Event>& event, plat::ScrollerPart part)
{
    plat::Ref<plat::Window> window = this->window();
    if (!event || !window)
        return;
    const bool horizontal = runsHorizontally();
    const plat::Rect slot = HCScroller::rectForPart(plat::ScrollerParts::KnobSlot);
    const double trackStart = horizontal ? slot.origin.x + 1.0 : slot.origin.y;
    const double trackLength = horizontal ? slot.size.width - 1.0 : slot.size.height;
    const double trackEnd = trackStart + trackLength;
    // The knob is measured once. Each event is worked out from this start, so running past a limit
    // leaves no error to build up.
    const plat::Rect knob = rectForPart(plat::ScrollerParts::Knob);
    const double knobStart = startAlong(knob, horizontal);
    const double knobLength = lengthAlong(knob, horizontal);
    const double knobEnd = knobStart + knobLength;
    const double shortest = std::max(static_cast<double>(m_minimumKnobProportion) * trackLength, MinimumKnobLength);
    auto along = [&](const plat::Event& e) {
        const plat::Point p = convertPointFromView(e.locationInWindow(), nullptr);
        return horizontal ? p.x : p.y;
    };
    const double startPosition = along(*event);
    double previousRaw = 0;
    double previousApplied = 0;
    const plat::EventMask mask = plat::eventMask(plat::EventType::LeftMouseDown, plat::EventType::LeftMouseUp,
        plat::EventType::LeftMouseDragged, plat::EventType::KeyDown, plat::EventType::KeyUp);
    plat::Ref<plat::Event> current = event;
    while (current) {
        // Key events are in the mask so that they are taken off the queue and dropped while the
        // drag lasts.
        if (current->type() == plat::EventType::KeyDown || current->type() == plat::EventType::KeyUp) {
            current = window->nextEvent(mask, plat::DistantFuture, plat::EventTrackingRunLoopMode, plat::Dequeue::Yes);
            continue;
        }
        const double raw = along(*current) - startPosition;
        double applied = raw;
        // Option divides each step and adds it to what was applied before: from 10, a step of 6
        // adds 3 and gives 13. Once Option is let go, applied equals raw again and the edge
        // catches up with the pointer.
        if (current->modifierFlags() & plat::ModifierFlag::Option) {
            const double step = raw - previousRaw;
            const double slowing = std::fabs(step) < 2.0 ? 4.0 : 2.0;
            applied = previousApplied + std::rint(step / slowing);
        }
        const bool symmetric = current->modifierFlags() & plat::ModifierFlag::Shift;
        double newStart = knobStart;
        double newLength = knobLength;
        if (part == LeadingZoomHandle) {
            // The knob may not get shorter than shortest: from 60 down to 20 allows 40, or 20 with
            // Shift, where both ends move. The track start is applied after this and so has the
            // last word.
            applied = std::min(applied, symmetric ? (knobLength - shortest) * 0.5 : knobLength - shortest);
            applied = std::max(applied, trackStart - knobStart);
            newStart = knobStart + applied;
            newLength = symmetric ? knobLength - 2 * applied : knobLength - applied;
            newLength = std::min(newLength, trackEnd - newStart);
        } else {
            applied = std::max(applied, symmetric ? (shortest - knobLength) * 0.5 : shortest - knobLength);
            applied = std::min(applied, trackEnd - knobEnd);
            newStart = symmetric ? knobStart - applied : knobStart;
            newLength = symmetric ? knobLength + 2 * applied : knobLength + applied;
            // Shift can push the far end past the track start. A start of -4 with length 80 and
            // the track at 1 loses 5, leaving start 1 and length 75.
            if (newStart < trackStart) {
                newLength -= trackStart - newStart;
                newStart = trackStart;
            }
        }
        previousApplied = applied;
        previousRaw = raw;
        // With no minimum set, a length of 110 on a track of 200 with shortest at 20 gives 90 /
        // 180 = 0.5, the proportion that would draw that length.
        double proportion = 0;
        if (m_minimumKnobProportion > 0.0f)
            proportion = trackLength > 0 ? newLength / trackLength : 0.0;
        else
            proportion = trackLength > shortest ? (newLength - shortest) / (trackLength - shortest) : 1.0;
        // A knob that fills the track has no room to move, so the value is 0 instead of a division
        // by zero. A start 45 into 90 points of room gives 0.5.
        const double room = trackLength - newLength;
        const double value = room > 0 ? (newStart - trackStart) / room : 0.0;
        setDoubleValue(value);
        setKnobProportion(proportion);
        sendAction(action(), target());
        // The release is checked only after the action, so the final position is set and sent like
        // the others.
        if (current->type() == plat::EventType::LeftMouseUp)
            return;
        current = window->nextEvent(mask, plat::DistantFuture, plat::EventTrackingRunLoopMode, plat::Dequeue::Yes);
    }
}

// Drawing ----------------------------------------------------------------------------------------

void HCZoomScroller::drawKnob()
{
    HCScroller::drawKnob();
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    const plat::Rect k = _drawingRectForPart(plat::ScrollerParts::Knob);
    context->setFillColor(*plat::Color::deviceRGB(0.1, 0.1, 0.1, 0.1));
    if (runsHorizontally()) {
        // Two lines near each end, mirrored: on a knob from 0 to 50 they start at 5, 8, 44 and 41,
        // and being 1 wide they leave 5 points free at both ends.
        for (double x : { k.origin.x + 5, k.origin.x + 8, plat::maxX(k) - 6, plat::maxX(k) - 9 })
            context->frameRect(plat::makeRect(x, k.origin.y + 5.5, 1, 5), 1);
    } else {
        for (double y : { k.origin.y + 5, k.origin.y + 8, plat::maxY(k) - 6, plat::maxY(k) - 9 })
            context->frameRect(plat::makeRect(k.origin.x + 5, y, 5, 1), 1);
    }
}

// Left empty, so no slot is painted here; its rectangle still serves as the track in the geometry
// above.
void HCZoomScroller::drawKnobSlotInRect(const plat::Rect&, bool)
{
}
