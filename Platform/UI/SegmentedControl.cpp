/*
 * Forwards the settings of a segmented control to its cell and keeps that cell told which segment
 * the pointer is over. Getters and setters share one pattern: fetch the cell through
 * segmentedCell(), then either pass the call on or fall back to a neutral answer or no action.
 * Hover runs separately: updateTrackingAreas() installs one tracking area, the mouse handlers pick
 * out the events that concern it, and hover() turns the pointer position into a segment index for
 * the cell. The control stores nothing about segments itself; its one field here is the tracking
 * area, which the enter and exit handlers compare against.
 */
#include "Platform/UI/SegmentedControl.h"

#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Menu.h"

namespace plat {

PLAT_DEFINE_CLASS(SegmentedControl)

namespace {

    // What the settings read as when the control has a cell of another kind.
    const std::string& noText()
    {
        // Built on first use and kept for the life of the program. The label and tooltip getters
        // return std::string by value, so a caller gets its own copy.
        static const std::string s_empty;
        return s_empty;
    }

} // namespace

Ref<SegmentedControl> SegmentedControl::createWithCoder(Coder& coder)
{
    // Built with an empty rectangle first, because initWithCoder needs an existing object to work
    // on. If it fails, the half-initialised control is dropped and the caller gets null, so the
    // result has to be tested.
    auto control = makeObject<SegmentedControl>(Rect {});
    return control->initWithCoder(coder) ? control : nullptr;
}

std::int64_t SegmentedControl::segmentCount() const
{
    Ref<SegmentedCell> c = segmentedCell();
    // With no segmented cell the count is 0, so a loop from 0 to the count simply does nothing.
    return c ? c->segmentCount() : 0;
}

void SegmentedControl::setSegmentCount(std::int64_t count)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setSegmentCount(count);
}

std::string SegmentedControl::labelForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c ? c->labelForSegment(segment) : noText();
}

void SegmentedControl::setLabel(std::string_view label, std::int64_t segment)
{
    // The setters hold the cell in a local Ref, so it stays alive until the call returns.
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setLabel(label, segment);
}

Ref<Image> SegmentedControl::imageForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c ? c->imageForSegment(segment) : nullptr;
}

void SegmentedControl::setImage(Ref<Image> image, std::int64_t segment)
{
    // The image is moved because this is its last use here; without a segmented cell it is
    // released when the parameter goes away.
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setImage(std::move(image), segment);
}

ImageScaling SegmentedControl::imageScalingForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    // An enum has no empty value, so a concrete scaling has to stand in when there is no segmented
    // cell.
    return c ? c->imageScalingForSegment(segment) : ImageScaling::ProportionallyDown;
}

void SegmentedControl::setImageScaling(ImageScaling scaling, std::int64_t segment)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setImageScaling(scaling, segment);
}

double SegmentedControl::widthForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c ? c->widthForSegment(segment) : 0;
}

void SegmentedControl::setWidth(double width, std::int64_t segment)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setWidth(width, segment);
}

std::int64_t SegmentedControl::tagForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c ? c->tagForSegment(segment) : 0;
}

void SegmentedControl::setTag(std::int64_t tag, std::int64_t segment)
{
    // This two-argument overload reaches one segment's tag. The control's own one-argument setTag
    // stays visible through the using declaration in the class and is a different value.
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setTag(tag, segment);
}

std::string SegmentedControl::toolTipForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c ? c->toolTipForSegment(segment) : noText();
}

void SegmentedControl::setToolTip(std::string_view toolTip, std::int64_t segment)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setToolTip(toolTip, segment);
}

bool SegmentedControl::isEnabledForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c && c->isEnabledForSegment(segment);
}

void SegmentedControl::setEnabled(bool enabled, std::int64_t segment)
{
    // Affects a single segment; the one-argument setEnabled inherited from Control is a separate
    // call.
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setEnabled(enabled, segment);
}

Ref<Menu> SegmentedControl::menuForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c ? c->menuForSegment(segment) : nullptr;
}

void SegmentedControl::setMenu(Ref<Menu> menu, std::int64_t segment)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setMenu(std::move(menu), segment);
}

bool SegmentedControl::showsMenuIndicatorForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c && c->showsMenuIndicatorForSegment(segment);
}

void SegmentedControl::setShowsMenuIndicator(bool shows, std::int64_t segment)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setShowsMenuIndicator(shows, segment);
}

SegmentSwitchTracking SegmentedControl::trackingMode() const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c ? c->trackingMode() : SegmentSwitchTracking::SelectOne;
}

void SegmentedControl::setTrackingMode(SegmentSwitchTracking mode)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setTrackingMode(mode);
}

std::int64_t SegmentedControl::selectedSegment() const
{
    Ref<SegmentedCell> c = segmentedCell();
    // The fallback is -1 and not 0, since 0 is the index of the first segment and would read as a
    // selection.
    return c ? c->selectedSegment() : -1;
}

void SegmentedControl::setSelectedSegment(std::int64_t segment)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setSelectedSegment(segment);
}

bool SegmentedControl::selectSegmentWithTag(std::int64_t tag)
{
    Ref<SegmentedCell> c = segmentedCell();
    // False also covers the case of no segmented cell, where nothing was selected.
    return c && c->selectSegmentWithTag(tag);
}

bool SegmentedControl::isSelectedForSegment(std::int64_t segment) const
{
    Ref<SegmentedCell> c = segmentedCell();
    return c && c->isSelectedForSegment(segment);
}

void SegmentedControl::setSelected(bool selected, std::int64_t segment)
{
    if (Ref<SegmentedCell> c = segmentedCell())
        c->setSelected(selected, segment);
}

void SegmentedControl::setBordered(bool bordered)
{
    // Uses cell() and not segmentedCell(), so the border also changes on a cell of another kind.
    // The redraw is requested here, on the control.
    cell()->setBordered(bordered);
    setNeedsDisplay(true);
}

void SegmentedControl::updateTrackingAreas()
{
    // The old area goes first, so repeated calls leave one hover area and not a growing pile.
    if (m_hoverArea)
        removeTrackingArea(m_hoverArea);
    m_hoverArea = nullptr;
    // Outside a window no area is made and m_hoverArea stays null. The new area is built from the
    // bounds at this moment, so a change of size needs another call.
    if (window()) {
        m_hoverArea = TrackingArea::create(bounds(),
            TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::MouseMoved
                | TrackingAreaOption::ActiveAlways,
            selfAs<Responder>());
        addTrackingArea(m_hoverArea);
    }
    Control::updateTrackingAreas();
}

void SegmentedControl::hover(const Ref<Event>& event, bool inside)
{
    Ref<SegmentedCell> c = segmentedCell();
    if (!c)
        return;
    // Stays NotFound when the pointer has left, which clears the hover below without a hit test.
    std::uint64_t segment = NotFound;
    // The event carries window coordinates, so they are converted to this view's space before
    // being tested against bounds().
    if (inside)
        segment = c->indexOfSegmentContainingPoint(convertPointFromView(event->locationInWindow(), nullptr), bounds());
    // The hit test answers with an unsigned NotFound while the cell takes a signed index, so the
    // miss is mapped to -1 explicitly.
    c->setHoveredSegment(segment == NotFound ? -1 : static_cast<std::int64_t>(segment));
}

void SegmentedControl::mouseEntered(const Ref<Event>& event)
{
    // Only events for this control's own area drive the hover. Those for other areas, such as ones
    // a subclass adds, go on to Control.
    if (event && event->trackingArea() == m_hoverArea)
        hover(event, true);
    else
        Control::mouseEntered(event);
}

void SegmentedControl::mouseMoved(const Ref<Event>& event)
{
    // Moves come as the window's own events, naming no area.
    if (event)
        hover(event, true);
}

void SegmentedControl::mouseExited(const Ref<Event>& event)
{
    // Leaving passes false, so the highlighted segment is cleared even if the event's location
    // still falls inside the bounds.
    if (event && event->trackingArea() == m_hoverArea)
        hover(event, false);
    else
        Control::mouseExited(event);
}

} // namespace plat
