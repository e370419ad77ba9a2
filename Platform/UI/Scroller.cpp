/*
 * Draws a scroll bar and turns presses on it into actions for its target. Value and knob
 * proportion, both clamped to 0 to 1 when set, are what rectForPart derives the parts from, and
 * drawing, hit testing and tracking all build on it. A press goes from mouseDown through testPart
 * to a knob drag, which sets the value itself, or to a page press, which leaves moving the value
 * to the target. The hit part is stored before each action, so the target can tell the two apart.
 */
#include "Platform/UI/Scroller.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/KnobTracking.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace plat {

PLAT_DEFINE_CLASS(Scroller)

namespace {

    constexpr double TrackInset = 2;
    // The knob stays long enough to grab in a large document; only a track shorter than this makes
    // it shorter.
    constexpr double MinimumKnobLength = 18;
    // The waits before a held page click repeats, and between repeats.
    constexpr double PageRepeatDelay = 0.35;
    constexpr double PageRepeatInterval = 0.05;

    double unitInterval(double value)
    {
        // NaN needs its own test because clamp would hand it back, and it would then spread into
        // every knob coordinate.
        return std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    }

    // The built-in rule accepts exactly Scroller, so a subclass that inherits it is refused until
    // it or a nearer ancestor gets its own rule.
    std::unordered_map<const Class*, Scroller::OverlayCompatibilityRule>& overlayRules()
    {
        static std::unordered_map<const Class*, Scroller::OverlayCompatibilityRule> s_rules {
            { &Scroller::staticClass(), [](const Class& receiver) { return &receiver == &Scroller::staticClass(); } },
        };
        return s_rules;
    }

    ScrollerStyle& preferredStyle()
    {
        static ScrollerStyle s_style = ScrollerStyle::Legacy;
        return s_style;
    }

} // namespace

Scroller::Scroller(const Rect& frame)
    : Control(frame)
{
}

// The style is ignored: overlay and legacy scrollers have the same thickness.
double Scroller::scrollerWidthForControlSize(ControlSize size, ScrollerStyle)
{
    switch (size) {
    case ControlSize::Regular:
        return 15;
    case ControlSize::Small:
        return 11;
    case ControlSize::Mini:
        return 9;
    }
    return 15;
}

ScrollerStyle Scroller::preferredScrollerStyle()
{
    return preferredStyle();
}

void Scroller::setPreferredScrollerStyle(ScrollerStyle style)
{
    if (style == preferredStyle())
        return;
    // Stored before posting, so observers that ask for the preferred style read the new one.
    preferredStyle() = style;
    NotificationCenter::defaultCenter()->post(PreferredScrollerStyleDidChangeNotification, nullptr);
}

bool Scroller::isCompatibleWithOverlayScrollers(const Class& scrollerClass)
{
    const auto& rules = overlayRules();
    // The nearest class with a rule decides alone, yet the rule receives the class first asked
    // about, which lets it tell an heir from its owner.
    for (const Class* cls = &scrollerClass; cls; cls = cls->superclass()) {
        if (auto it = rules.find(cls); it != rules.end())
            return it->second(scrollerClass);
    }
    return false;
}

void Scroller::setOverlayCompatibilityRule(const Class& scrollerClass, OverlayCompatibilityRule rule)
{
    // An empty rule removes the entry, so the class falls back to its nearest ancestor's rule.
    if (rule)
        overlayRules()[&scrollerClass] = std::move(rule);
    else
        overlayRules().erase(&scrollerClass);
}

// Value and knob ---------------------------------------------------------------------------------

void Scroller::setObjectValue(const Value& value)
{
    Control::setObjectValue(Value(unitInterval(value.doubleValue())));
    setNeedsDisplay(true);
}

void Scroller::setKnobProportion(double proportion)
{
    m_knobProportion = unitInterval(proportion);
    setNeedsDisplay(true);
}

void Scroller::setFloatValue(float value, double knobProportion)
{
    // Set ahead of the value, so whatever the value change sets off already sees the new
    // proportion.
    m_knobProportion = unitInterval(knobProportion);
    setDoubleValue(value);
}

void Scroller::setScrollerStyle(ScrollerStyle style)
{
    m_scrollerStyle = style;
    setNeedsDisplay(true);
}

void Scroller::setControlSize(ControlSize size)
{
    Control::setControlSize(size);
    setNeedsDisplay(true);
}

bool Scroller::runsHorizontally() const
{
    // A square scroller counts as vertical.
    return bounds().size.width > bounds().size.height;
}

// Geometry ---------------------------------------------------------------------------------------

Scroller::Track Scroller::knobTrack() const
{
    const Rect& b = bounds();
    if (runsHorizontally())
        return { minX(b) + TrackInset, std::max(0.0, b.size.width - 2 * TrackInset) };
    return { minY(b) + TrackInset, std::max(0.0, b.size.height - 2 * TrackInset) };
}

Rect Scroller::rectForPart(ScrollerPart part) const
{
    const Rect& slot = bounds();
    const bool horizontal = runsHorizontally();
    const Track track = knobTrack();
    // A track of 100 with proportion 0.25 gives a knob of 25; proportion 0.1 would give 10 and is
    // raised to 18; a track of 12 caps it at 12.
    const double length
        = std::min(track.length, std::max(MinimumKnobLength, std::round(track.length * m_knobProportion)));
    // The value spreads over the room the knob leaves free, not over the whole track. With track
    // 100, knob 25 and value 0.5, 37.5 rounds to 38, so a track starting at 2 has its knob from 40
    // to 65.
    const double offset = std::round((track.length - length) * unitInterval(doubleValue()));
    const double knobStart = track.start + offset;
    const double across = horizontal ? slot.size.height : slot.size.width;
    const double inset = m_scrollerStyle == ScrollerStyle::Overlay ? 3 : 2;
    const double thickness = std::max(0.0, across - 2 * inset);
    // A span along the axis, across the whole slot or the knob's width.
    auto along = [&](double start, double extent, bool knobWidth) {
        // Rounding can push the knob past the end of a fractional track: length 30.5, knob 18 and
        // value 1 give offset 13, leaving -0.5 for the increment page, which becomes 0.
        extent = std::max(0.0, extent);
        if (horizontal)
            return knobWidth ? makeRect(start, minY(slot) + inset, extent, thickness)
                             : makeRect(start, minY(slot), extent, slot.size.height);
        return knobWidth ? makeRect(minX(slot) + inset, start, thickness, extent)
                         : makeRect(minX(slot), start, slot.size.width, extent);
    };
    switch (part) {
    case ScrollerParts::KnobSlot:
        return slot;
    case ScrollerParts::Knob:
        return along(knobStart, length, true);
    case ScrollerParts::DecrementPage:
        return along(track.start, offset, false);
    case ScrollerParts::IncrementPage:
        return along(knobStart + length, track.start + track.length - knobStart - length, false);
    default:
        return {};
    }
}

ScrollerPart Scroller::testPart(Point windowPoint) const
{
    if (!isEnabled())
        return ScrollerParts::NoPart;
    const Point point = convertPointFromView(windowPoint, nullptr);
    if (!containsPoint(bounds(), point))
        return ScrollerParts::NoPart;
    // Page parts span the full thickness but the knob does not, so points beside the knob, like
    // those in the end insets, fall through to KnobSlot, which starts no tracking.
    for (ScrollerPart part : { ScrollerParts::Knob, ScrollerParts::DecrementPage, ScrollerParts::IncrementPage }) {
        if (containsPoint(rectForPart(part), point))
            return part;
    }
    return ScrollerParts::KnobSlot;
}

// Only drawing asks here; hit testing and tracking use rectForPart, so a different result moves
// what is painted, not what responds to the mouse.
Rect Scroller::_drawingRectForPart(ScrollerPart part) const
{
    return rectForPart(part);
}

// Drawing ----------------------------------------------------------------------------------------

void Scroller::drawRect(const Rect&)
{
    drawKnobSlotInRect(_drawingRectForPart(ScrollerParts::KnobSlot), false);
    if (isEnabled())
        drawKnob();
}

void Scroller::drawKnob()
{
    const Rect knob = _drawingRectForPart(ScrollerParts::Knob);
    if (isEmpty(knob))
        return;
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    const Ref<Color>& color = palette.color(ControlPalette::Role::ScrollerKnob);
    const double radius = std::min(knob.size.width, knob.size.height) / 2;
    // The palette's alpha multiplies the colour's own, so a translucent knob colour gets fainter
    // still.
    detail::fillPath(detail::roundedRectPath(knob, radius),
        *color->colorWithAlphaComponent(color->alphaComponent() * palette.scrollerKnobAlpha()));
}

void Scroller::drawKnobSlotInRect(const Rect& slotRect, bool)
{
    if (m_scrollerStyle == ScrollerStyle::Overlay || isEmpty(slotRect))
        return;
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    detail::fillRect(slotRect, *palette.color(ControlPalette::Role::ScrollerSlot));
}

// Tracking ---------------------------------------------------------------------------------------

void Scroller::mouseDown(const Ref<Event>& event)
{
    if (!event || !isEnabled())
        return;
    // Actions sent while tracking may drop the last outside reference to this scroller; this one
    // keeps it alive until the loop ends.
    Ref<Scroller> keep = selfAs<Scroller>();
    const ScrollerPart part = testPart(event->locationInWindow());
    m_hitPart = part;
    if (part == ScrollerParts::Knob)
        trackKnob(event);
    else if (part == ScrollerParts::DecrementPage || part == ScrollerParts::IncrementPage)
        trackPage(event, part);
}

void Scroller::trackKnob(const Ref<Event>& event)
{
    if (!event)
        return;
    const bool horizontal = runsHorizontally();
    const Track track = knobTrack();
    const Rect knob = rectForPart(ScrollerParts::Knob);
    const Point start = detail::locationInView(*event, *this);
    // The last field is how far into the knob the press landed, 10 for a knob at 40 pressed at 50,
    // so the knob need not jump to the pointer.
    detail::KnobDrag drag { track.start, track.length, horizontal ? knob.size.width : knob.size.height,
        horizontal ? start.x - minX(knob) : start.y - minY(knob) };
    m_hitPart = ScrollerParts::Knob;
    detail::trackDrag(*this, [&](Point point) {
        setDoubleValue(drag.valueAt(horizontal ? point.x : point.y));
        // Set again on every move, in case handling the value change or an earlier action left
        // another part here.
        m_hitPart = ScrollerParts::Knob;
        sendAction(action(), target());
    });
}

void Scroller::trackPage(const Ref<Event>& event, ScrollerPart part)
{
    Ref<Window> window = this->window();
    if (!window)
        return;
    // Sent before the loop starts, so even a quick click moves one page.
    sendAction(action(), target());
    EventQueue& queue = EventQueue::shared();
    // A press inside another tracking loop leaves that loop's repeats running.
    const bool ownsRepeats = !queue.isGeneratingPeriodicEvents();
    if (ownsRepeats)
        queue.startPeriodicEvents(PageRepeatDelay, PageRepeatInterval);
    Point last = event->locationInWindow();
    for (;;) {
        Ref<Event> next
            = window->nextEvent(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged, EventType::Periodic),
                DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
        if (!next || next->type() == EventType::LeftMouseUp)
            break;
        if (next->type() == EventType::LeftMouseDragged) {
            // A drag only records the place; repeats come from periodic events, so moving the
            // mouse doesn't speed up paging.
            last = next->locationInWindow();
            continue;
        }
        // The knob moves towards the pointer and stops once it is under it.
        if (testPart(last) != part)
            continue;
        m_hitPart = part;
        sendAction(action(), target());
    }
    // Stopping repeats begun elsewhere would starve the outer loop that still waits for them.
    if (ownsRepeats)
        queue.stopPeriodicEvents();
}

} // namespace plat
