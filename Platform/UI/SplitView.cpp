/*
 * Lays out subviews along one axis and lets the user move the dividers between them. No divider
 * position is stored: a divider's place is read from the trailing edge of the subview before it,
 * so the subviews' frames are the whole record of the layout. A drag turns each pointer position
 * into a proposed place, passes it through the delegate's limits and hands the result to
 * setPosition, which changes just the two neighbours. adjustSubviews instead reshapes the whole
 * row, using the present lengths as weights.
 */
#include "Platform/UI/SplitView.h"

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/KnobTracking.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(SplitView)

namespace {

    // Each selector pairs with one SplitViewDelegate method, which is called only after the
    // delegate has answered for that name, so the spelling is part of the contract with delegates.
    const Selector ConstrainMin("splitView:constrainMinCoordinate:ofSubviewAt:");
    const Selector ConstrainMax("splitView:constrainMaxCoordinate:ofSubviewAt:");
    const Selector ConstrainPosition("splitView:constrainSplitPosition:ofSubviewAt:");
    const Selector ResizeSubviews("splitView:resizeSubviewsWithOldSize:");
    const Selector AdditionalRect("splitView:additionalEffectiveRectOfDividerAtIndex:");

    // A press this close to a thin divider still takes it.
    constexpr double MinimumGrabWidth = 5;
    constexpr double DimpleSize = 6;

} // namespace

// Hands the proposal back, so a delegate that answers the selector without overriding the method
// leaves the computed limit as it was.
double SplitViewDelegate::splitViewConstrainMinCoordinate(SplitView&, double proposedMinimum, std::size_t)
{
    return proposedMinimum;
}

double SplitViewDelegate::splitViewConstrainMaxCoordinate(SplitView&, double proposedMaximum, std::size_t)
{
    return proposedMaximum;
}

double SplitViewDelegate::splitViewConstrainSplitPosition(SplitView&, double proposedPosition, std::size_t)
{
    return proposedPosition;
}

// Posts no notices of its own, because resizeSubviewsWithOldSize already posts them around this
// call.
void SplitViewDelegate::splitViewResizeSubviewsWithOldSize(SplitView& splitView, Size)
{
    splitView.adjustSubviews();
}

Rect SplitViewDelegate::splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView&, std::size_t)
{
    return {};
}

// Settings ---------------------------------------------------------------------------------------

void SplitView::setVertical(bool vertical)
{
    if (vertical == m_vertical)
        return;
    // Must change before the layout, which reads it. Lengths along the new axis then serve as
    // weights: three columns, each 300 high, become three rows with thick dividers of (300 - 18) /
    // 3 = 94 points each.
    m_vertical = vertical;
    adjustSubviews();
}

void SplitView::setDividerStyle(SplitViewDividerStyle style)
{
    // Styles differ in thickness, so the room left for the subviews changes and the layout has to
    // run again.
    m_dividerStyle = style;
    adjustSubviews();
}

double SplitView::dividerThickness() const
{
    switch (m_dividerStyle) {
    case SplitViewDividerStyle::Thick:
        return 9;
    case SplitViewDividerStyle::Thin:
        return 1;
    case SplitViewDividerStyle::PaneSplitter:
        return 10;
    }
    // Reached only by a value outside the enumerators, which is measured like a thick divider.
    return 9;
}

// Geometry ---------------------------------------------------------------------------------------

std::size_t SplitView::numberOfDividers() const
{
    return subviews().empty() ? 0 : subviews().size() - 1;
}

Rect SplitView::dividerRectAtIndex(std::size_t index) const
{
    if (index >= numberOfDividers())
        return {};
    // The divider begins where this subview ends, so the answer is only as current as the last
    // layout. With subview 0 ending at x 100 and the thick style, divider 0 covers x 100 to 109
    // over the full height of the bounds.
    const Rect sub = subviews()[index]->frame();
    const Rect& b = bounds();
    const double t = dividerThickness();
    return m_vertical ? makeRect(maxX(sub), minY(b), t, b.size.height) : makeRect(minX(b), maxY(sub), b.size.width, t);
}

Rect SplitView::effectiveRectOfDividerAtIndex(std::size_t index) const
{
    const Rect drawn = dividerRectAtIndex(index);
    // A negative inset widens the rectangle. A thin divider grows by (5 - 1) / 2 = 2 points on
    // each side, 5 in all; for a thick one the result would be negative and is held at 0, so the
    // drawn rectangle is kept.
    const double grow = std::max(0.0, (MinimumGrabWidth - dividerThickness()) / 2);
    return m_vertical ? insetRect(drawn, -grow, 0) : insetRect(drawn, 0, -grow);
}

std::uint64_t SplitView::dividerIndexAtPoint(Point point) const
{
    // The split view holds its delegate weakly; this reference keeps it alive while the raw
    // pointer taken from it is used in the loop.
    Ref<Object> delegate = this->delegate();
    auto* additional = answering<SplitViewDelegate>(delegate, AdditionalRect);
    // Where grab areas overlap the lowest index wins, as a divider's own area and its additional
    // one are both tested before the next divider.
    for (std::size_t i = 0; i < numberOfDividers(); ++i) {
        if (containsPoint(effectiveRectOfDividerAtIndex(i), point))
            return i;
        if (additional) {
            // The delegate method takes a split view it may change, while hit testing is const.
            auto& self = const_cast<SplitView&>(*this);
            if (containsPoint(additional->splitViewAdditionalEffectiveRectOfDividerAtIndex(self, i), point))
                return i;
        }
    }
    return NotFound;
}

double SplitView::minPossiblePositionOfDividerAtIndex(std::size_t index) const
{
    if (index >= numberOfDividers())
        return 0;
    return startOf(subviews()[index]->frame());
}

double SplitView::maxPossiblePositionOfDividerAtIndex(std::size_t index) const
{
    if (index >= numberOfDividers())
        return 0;
    // The thickness is taken off so that the divider still fits before the end of the next
    // subview. With thick dividers and subviews at 0 to 100 and 109 to 209, divider 0 may stand
    // anywhere from 0 to 200.
    return endOf(subviews()[index + 1]->frame()) - dividerThickness();
}

void SplitView::setPosition(double position, std::size_t dividerIndex)
{
    // NaN fails every ordered comparison, so std::clamp would let it through and it would end up
    // in the frames.
    if (dividerIndex >= numberOfDividers() || !std::isfinite(position))
        return;
    // Notification observers run in the middle of this method; the reference keeps the view alive
    // until the end.
    Ref<SplitView> keep = selfAs<SplitView>();
    const double lo = minPossiblePositionOfDividerAtIndex(dividerIndex);
    // Two neighbours with too little length for the divider put the upper limit below the lower
    // one, and std::clamp requires its limits in order.
    const double hi = std::max(lo, maxPossiblePositionOfDividerAtIndex(dividerIndex));
    position = std::clamp(position, lo, hi);
    const Ref<View> before = subviews()[dividerIndex];
    const Ref<View> after = subviews()[dividerIndex + 1];
    // The far edge is taken before anything moves and stays put, so later dividers do not shift.
    // Moving the divider between 0 to 100 and 109 to 209 to 60 gives the first subview 60 points
    // and the second 209 - 69 = 140.
    const double end = endOf(after->frame());
    const double t = dividerThickness();
    postNotice(SplitViewWillResizeSubviewsNotification);
    Rect first = before->frame();
    Rect second = after->frame();
    if (m_vertical) {
        first.size.width = position - minX(first);
        second.origin.x = position + t;
        second.size.width = std::max(0.0, end - second.origin.x);
    } else {
        first.size.height = position - minY(first);
        second.origin.y = position + t;
        second.size.height = std::max(0.0, end - second.origin.y);
    }
    before->setFrame(first);
    after->setFrame(second);
    postNotice(SplitViewDidResizeSubviewsNotification);
    setNeedsDisplay(true);
    // Cursor rectangles were built from the old divider place and would otherwise stay there.
    if (Ref<Window> w = window())
        w->invalidateCursorRectsForView(keep);
}

// Layout -----------------------------------------------------------------------------------------

void SplitView::adjustSubviews()
{
    // Works on a copy of the list, so a change to the subviews while frames are being set cannot
    // disturb the loops.
    const std::vector<Ref<View>> views = subviews();
    if (views.empty() || m_adjusting)
        return;
    // Turns away a nested call that setting a frame might lead to; it would measure a row only
    // partly laid out.
    m_adjusting = true;
    const Rect& b = bounds();
    const double t = dividerThickness();
    const double room
        = std::max(0.0, (m_vertical ? b.size.width : b.size.height) - t * static_cast<double>(views.size() - 1));
    double total = 0;
    for (const Ref<View>& view : views)
        total += std::max(0.0, m_vertical ? view->frame().size.width : view->frame().size.height);
    double place = m_vertical ? minX(b) : minY(b);
    double given = 0;
    for (std::size_t i = 0; i < views.size(); ++i) {
        const double current = std::max(0.0, m_vertical ? views[i]->frame().size.width : views[i]->frame().size.height);
        // Lengths of 50 and 100 in a width of 309 with one thick divider leave a room of 300, so
        // the shares are 100 and 200. When all lengths are zero there are no proportions to keep
        // and the room is split equally.
        const double share = total > 0 ? current * room / total : room / static_cast<double>(views.size());
        // Whole points, the last subview taking what rounding left.
        const double length = i + 1 == views.size() ? std::max(0.0, room - given) : std::floor(share);
        views[i]->setFrame(m_vertical ? makeRect(place, minY(b), length, b.size.height)
                                      : makeRect(minX(b), place, b.size.width, length));
        // Sums the rounded lengths: three equal subviews in a room of 100 get 33, 33 and then 100
        // - 66 = 34.
        given += length;
        place += length + t;
    }
    m_adjusting = false;
    setNeedsDisplay(true);
    if (Ref<Window> w = window())
        w->invalidateCursorRectsForView(selfAs<View>());
}

void SplitView::resizeSubviewsWithOldSize(Size oldSize)
{
    // The notices surround either layout. adjustSubviews posts none itself, so an owner that calls
    // it directly announces nothing.
    postNotice(SplitViewWillResizeSubviewsNotification);
    if (auto* delegate = answering<SplitViewDelegate>(this->delegate(), ResizeSubviews))
        delegate->splitViewResizeSubviewsWithOldSize(*this, oldSize);
    else
        adjustSubviews();
    postNotice(SplitViewDidResizeSubviewsNotification);
}

void SplitView::postNotice(std::string_view name)
{
    NotificationCenter::defaultCenter()->post(name, self());
}

// Drawing and tracking ---------------------------------------------------------------------------

void SplitView::drawRect(const Rect& dirtyRect)
{
    for (std::size_t i = 0; i < numberOfDividers(); ++i) {
        const Rect divider = dividerRectAtIndex(i);
        if (intersectsRect(divider, dirtyRect))
            drawDividerInRect(divider);
    }
}

void SplitView::drawDividerInRect(const Rect& rect)
{
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    if (m_dividerStyle == SplitViewDividerStyle::Thin) {
        detail::fillRect(rect, *palette.color(ControlPalette::Role::Separator));
        return;
    }
    // Unlike the thin style, this one does not return: the dimple below is drawn over its fill and
    // edge lines. A thick divider gets the dimple alone.
    if (m_dividerStyle == SplitViewDividerStyle::PaneSplitter) {
        detail::fillRect(rect, *palette.color(ControlPalette::Role::BoxFill));
        const Rect first = m_vertical ? makeRect(minX(rect), minY(rect), 1, rect.size.height)
                                      : makeRect(minX(rect), minY(rect), rect.size.width, 1);
        const Rect last = m_vertical ? makeRect(maxX(rect) - 1, minY(rect), 1, rect.size.height)
                                     : makeRect(minX(rect), maxY(rect) - 1, rect.size.width, 1);
        detail::fillRect(first, *palette.color(ControlPalette::Role::Separator));
        detail::fillRect(last, *palette.color(ControlPalette::Role::Separator));
    }
    const Rect dimple = makeRect(midX(rect) - DimpleSize / 2, midY(rect) - DimpleSize / 2, DimpleSize, DimpleSize);
    detail::fillPath(detail::ovalPath(dimple), *palette.color(ControlPalette::Role::BezelEdge));
}

void SplitView::mouseDown(const Ref<Event>& event)
{
    if (!event)
        return;
    const Point start = detail::locationInView(*event, *this);
    const std::uint64_t found = dividerIndexAtPoint(start);
    if (found == NotFound) {
        View::mouseDown(event);
        return;
    }
    Ref<SplitView> keep = selfAs<SplitView>();
    const auto index = static_cast<std::size_t>(found);
    // The distance from the divider's leading edge to the press, kept through the drag so the
    // divider does not jump. A divider at 100 pressed at 104 holds 4, and a pointer at 150
    // proposes 146. It is negative when the press lands just before a thin divider.
    const double hold = along(start) - startOf(dividerRectAtIndex(index));
    detail::trackDrag(*this, [&](Point point) {
        Ref<Object> delegate = this->delegate();
        // The limits are worked out again for each point, so a delegate may change its answers
        // during the drag.
        double lo = minPossiblePositionOfDividerAtIndex(index);
        double hi = maxPossiblePositionOfDividerAtIndex(index);
        if (auto* d = answering<SplitViewDelegate>(delegate, ConstrainMin))
            lo = d->splitViewConstrainMinCoordinate(*this, lo, index);
        if (auto* d = answering<SplitViewDelegate>(delegate, ConstrainMax))
            hi = d->splitViewConstrainMaxCoordinate(*this, hi, index);
        double position = along(point) - hold;
        if (auto* d = answering<SplitViewDelegate>(delegate, ConstrainPosition))
            position = d->splitViewConstrainSplitPosition(*this, position, index);
        // If the delegate's limits cross, the minimum wins. If one is not finite this step is
        // skipped, and setPosition still holds the place between the possible ones.
        if (std::isfinite(lo) && std::isfinite(hi))
            position = std::clamp(position, lo, std::max(lo, hi));
        setPosition(position, index);
        displayIfNeeded();
    });
}

void SplitView::resetCursorRects()
{
    const Ref<Cursor> cursor = m_vertical ? Cursor::resizeLeftRightCursor() : Cursor::resizeUpDownCursor();
    // Uses the same widened rectangles as the hit test, so the cursor changes where a press would
    // take the divider.
    for (std::size_t i = 0; i < numberOfDividers(); ++i)
        addCursorRect(effectiveRectOfDividerAtIndex(i), cursor);
}

Ref<Appearance> SplitView::_appearanceForSourceListTableView() const
{
    return Appearance::named(Appearance::NameVibrantLight);
}

} // namespace plat
