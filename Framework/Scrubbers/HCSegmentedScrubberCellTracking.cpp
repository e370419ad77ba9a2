// The segmented scrubber cell under the pointer and the step requests: the selected state and
// the segment focus, scrubbing a segment with the pointer held still, the step buttons, stepping,
// and the action with its start and end notices.
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"
#include "Framework/Scrubbers/Internal/HCScrubberPointerPin.h"
#include "Framework/Scrubbers/Internal/HCScrubberTableSupport.h"
#include "Framework/Scrubbers/Internal/HCScrubberValueOrder.h"
#include "Framework/Scrubbers/Internal/HCScrubbingRules.h"
#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TableView.h"
#include "Platform/UI/Window.h"

#include <cmath>

namespace {

// Both tracking loops below ask for only these two event types, so after the initial press each
// pass handles either a drag or the release.
constexpr plat::EventMask TrackingMask
    = plat::eventMask(plat::EventType::LeftMouseUp) | plat::eventMask(plat::EventType::LeftMouseDragged);

double sensitivityFor(const HCSegmentedScrubberCell& cell, HCScrubbing::Sensitivity sensitivity)
{
    // Normal leaves the switch and takes the final return, as would a value outside the three
    // cases.
    switch (sensitivity) {
    case HCScrubbing::Sensitivity::Coarse:
        return cell.coarseSensitivity();
    case HCScrubbing::Sensitivity::Fine:
        return cell.fineSensitivity();
    case HCScrubbing::Sensitivity::Normal:
        break;
    }
    return cell.normalSensitivity();
}

// The target's optional start and end notices of a drag or autorepeat sequence.
void tellTarget(HCSegmentedScrubberCell& cell, std::string_view selector)
{
    const plat::Selector name(selector);
    plat::Ref<plat::Object> target = cell.target();
    if (target && target->respondsToSelector(name))
        target->perform(name, cell.self());
}

} // namespace

// Selected state ---------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::enterSelectedState()
{
    // Ending an edit and changing the first responder can run code outside this cell, so a local
    // reference keeps the cell alive until the method returns.
    plat::Ref<HCSegmentedScrubberCell> keep = selfAs<HCSegmentedScrubberCell>();
    if (isEditing())
        exitEditStateWithNotification(nullptr);
    // The flags and the highlight are set even for a cell with no view or window; only the first
    // responder and key window steps need one. Segment focus is not touched here, so callers that
    // want it set it themselves afterwards.
    m_flags.hasSelection = true;
    m_flags.hasFocus = true;
    setHighlighted(true);
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    if (!window)
        return;
    window->makeFirstResponder(view);
    if (!window->isKeyWindow())
        window->makeKeyWindow();
}

void HCSegmentedScrubberCell::exitSelectedState()
{
    setHighlighted(false);
    clearSelectedSegment();
    if (isDisplayStyle()) {
        if (plat::Ref<plat::View> view = controlView())
            view->setNeedsDisplay(true);
    }
}

// The segment under the pointer wins over the formatter's default for the current value. With
// neither a rollover segment nor a formatter the selected tag stays as it was, but segment focus
// is still turned on.
void HCSegmentedScrubberCell::focusDefaultSegment()
{
    if (m_rolloverSegmentTag != NoSegmentTag)
        setSelectedSegmentTag(m_rolloverSegmentTag, false);
    else if (HCScrubbableFormatter* formatter = scrubbableFormatter())
        setSelectedSegmentTag(formatter->defaultSelectedSegmentTagInObjectValue(objectValue()), false);
    m_flags.isSegmentFocus = true;
}

// Steps back from segment focus to focus on the whole cell, leaving the selected tag alone. True
// means the request was used up here; a second call in a row returns false, so the caller can
// handle it in another way.
bool HCSegmentedScrubberCell::escapeSegmentEditing()
{
    if (!isFocused() || !m_flags.isSegmentFocus)
        return false;
    m_flags.isSegmentFocus = false;
    return true;
}

// The segment under a point -----------------------------------------------------------------------------

bool HCSegmentedScrubberCell::selectSegmentAtLocation(plat::Point point, const plat::Rect&)
{
    // Without a formatter the loop never runs, so the result is a cleared selection and false, the
    // same as a miss. Segment frames must be current before this is called, and the first frame
    // containing the point wins.
    HCScrubbableFormatter* formatter = scrubbableFormatter();
    for (std::int64_t i = 0; formatter && i < m_segmentCount; ++i) {
        if (plat::containsPoint(segmentFrameForIndex(i), point)) {
            setSelectedSegmentTag(formatter->segmentTagForIndex(i, objectValue()), false);
            return true;
        }
    }
    clearSelectedSegment();
    return false;
}

plat::CellHitResults HCSegmentedScrubberCell::hitTestForEvent(
    const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView) const
{
    if (!event || !controlView)
        return plat::CellHitResult::None;
    const plat::Point p = controlView->convertPointFromView(event->locationInWindow(), nullptr);
    // A table cell answers for its whole frame. In the other styles only the title rectangle
    // counts, so a point elsewhere in the frame gives None.
    const plat::Rect area = isTableCellStyle() ? cellFrame : titleRectForBounds(cellFrame);
    return controlView->mouseInRect(p, area) ? plat::CellHitResult::ContentArea | plat::CellHitResult::TrackableArea
                                             : plat::CellHitResult::None;
}

// Presses ------------------------------------------------------------------------------------------------

bool HCSegmentedScrubberCell::trackMouse(
    const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView, bool)
{
    // False comes back only for a disabled cell or a missing event or view. A press that lands on
    // nothing, or on a disabled button, still returns true.
    if (!isEnabled() || !event || !controlView)
        return false;
    plat::Ref<HCSegmentedScrubberCell> keep = selfAs<HCSegmentedScrubberCell>();
    const plat::Point p = controlView->convertPointFromView(event->locationInWindow(), nullptr);
    if (controlView->mouseInRect(p, titleRectForBounds(cellFrame))) {
        trackScrubbingforEvent(event, cellFrame, controlView, p);
        return true;
    }
    // The pairs hold their own references to the button cells, so a button stays valid through its
    // tracking loop even if the action replaces the member.
    for (const auto& [button, rect] : { std::pair { m_decrementButtonCell, decrementButtonRectForBounds(cellFrame) },
             std::pair { m_incrementButtonCell, incrementButtonRectForBounds(cellFrame) } }) {
        if (button && button->isEnabled() && controlView->mouseInRect(p, rect)) {
            trackButton(button, event, rect, controlView);
            return true;
        }
    }
    return true;
}

// Runs one press in the title area from mouse-down to mouse-up. It picks the segment under the
// point, then waits for the pointer to pass the drag tolerance; after that each movement goes to
// scrub. A press that never becomes a drag is passed to handleClicks at the end. The event and
// view must not be null, which trackMouse checks.
void HCSegmentedScrubberCell::trackScrubbingforEvent(
    const plat::Ref<plat::Event>& event, const plat::Rect& frame, plat::View* view, plat::Point point)
{
    // Cleared for each press so that scrub sends the start notice at most once per drag.
    m_flags.targetNotified = false;
    // selectSegmentAtLocation reads the segment frames, so the layout has to match this frame
    // before the hit test.
    updateSegmentLayoutWithFrame(frame);
    // Kept in window coordinates because later events are compared with it in the same system; the
    // point argument is in view coordinates.
    const plat::Point down = event->locationInWindow();
    plat::Ref<plat::View> controlView = view->selfAs<plat::View>();
    plat::Ref<plat::Window> window = view->window();

    m_flags.isScrubbing = false;
    if (m_flags.editingSegment && window) {
        // The flag is up only around this one call, so accepting first responder during an edit is
        // limited to the moment the view takes focus back.
        m_flags.acceptsFirstResponderDuringEdit = true;
        window->makeFirstResponder(controlView);
        m_flags.acceptsFirstResponderDuringEdit = false;
    }
    const bool hit = selectSegmentAtLocation(point, frame);
    m_flags.hitSegment = hit;
    // Stays null unless a revealed-style cell was hit; scrub reads it only in that style, to
    // compare with the new value.
    plat::Value startValue;
    if (isRevealedStyle() && hit) {
        startValue = objectValue();
        setState(1);
        view->display();
    }

    bool started = false;
    if (m_flags.hasSelection && isEditable() && window) {
        view->display();
        HCScrubbableFormatter* formatter = scrubbableFormatter();
        // Asked once, for the value at the press, and kept for the whole drag. The companion check
        // comes first because the formatter may not offer this method.
        const bool decimal = formatter
            && formatter->answersCompanion(HCScrubbableCompanion::SegmentFieldContainsDecimalSeparator)
            && formatter->segmentFieldContainsDecimalSeparatorForTag(m_selectedSegmentTag, objectValue());
        bool vertical = true;
        // One accumulator serves the whole drag, so movement from successive events is added up in
        // the same place.
        HCScrubbing::DragAccumulator sum;
        // The pointer comes back however the loop ends.
        struct Restore {
            HCSegmentedScrubberCell& cell;
            ~Restore() { cell._restoreCursorAfterScrubbing(); }
        } restore { *this };
        // The pin's callback holds the cell weakly: it does not keep the cell alive, and does
        // nothing once the cell is gone.
        plat::Weak<HCSegmentedScrubberCell> weak = selfAs<HCSegmentedScrubberCell>();
        // The first pass handles the press itself; later passes block until a drag or release
        // arrives. A null event also ends the loop.
        for (plat::Ref<plat::Event> e = event; e; e = window->nextEvent(TrackingMask, plat::DistantFuture,
                                                      plat::EventTrackingRunLoopMode, plat::Dequeue::Yes)) {
            const bool up = e->type() == plat::EventType::LeftMouseUp;
            if (!m_flags.isScrubbing) {
                const plat::Point c = e->locationInWindow();
                // The vertical test comes first and decides the axis for the rest of the drag.
                // With a tolerance of 3, a move of 3 up and 5 across scrubs vertically, while 2 up
                // and 3 across scrubs horizontally.
                const bool passedY = std::abs(down.y - c.y) >= m_dragTolerance;
                if (!passedY && std::abs(down.x - c.x) < m_dragTolerance) {
                    // A release within the tolerance leaves started false, which makes the press a
                    // click.
                    if (up)
                        break;
                    continue;
                }
                m_flags.isScrubbing = true;
                started = true;
                vertical = passedY;
                // The pointer is held at the press point, converted from view to window to screen
                // coordinates. Its location then says nothing about the drag, so movement is read
                // from the event deltas below.
                m_pointerPin.pin(
                    window->convertPointToScreen(view->convertPointToView(point, nullptr)), window, [weak] {
                        if (plat::Ref<HCSegmentedScrubberCell> cell = weak.lock())
                            cell->_controlWindowDidResignKeyNotification();
                    });
                _displayScrubbingArrowsForSegmentAtIndex(selectedSegmentIndex());
                setState(1);
                view->display();
            }
            // The event that passes the tolerance also falls through to here, so its delta counts,
            // while deltas of earlier events within the tolerance are dropped. A release is fed
            // too before the loop ends.
            const double d = vertical ? e->deltaY() : e->deltaX();
            // Sensitivity is worked out from each event's modifiers, so pressing or releasing a
            // modifier key takes effect in the middle of a drag.
            if (d != 0 && formatter)
                scrub(sum.feed(d, sensitivityFor(*this, HCScrubbing::dragSensitivity(e->modifierFlags())), vertical,
                          decimal),
                    *formatter, startValue, controlView);
            if (up)
                break;
        }
        m_flags.isScrubbing = false;
        if (started) {
            _restoreCursorAfterScrubbing();
            m_flags.valueChangeWhenScrubbing = 0;
            setState(0);
            view->display();
        } else if (isRevealedStyle()) {
            setState(0);
            view->display();
        }
        // A continuous cell has already sent its action from scrub on each change, so it needs
        // only the end notice, and only if a start notice went out. Other cells send one action
        // here, once the state is back to 0.
        if (!isContinuous()) {
            _setActionType(DragAction);
            _sendActionFrom(controlView);
        } else if (m_flags.targetNotified) {
            tellTarget(*this, "endSegmentedScrubberAction:");
        }
    }
    if (!started)
        handleClicks(event, frame, view, point, hit);
    m_flags.hitSegment = false;
}

void HCSegmentedScrubberCell::scrub(const HCScrubbing::DragAccumulator::Change& change,
    HCScrubbableFormatter& formatter, const plat::Value& startValue, const plat::Ref<plat::View>& controlView)
{
    // Movement that does not yet amount to a change leaves the value alone and sends nothing, so a
    // drag without any change gives neither a start nor an end notice.
    if (!change.applies)
        return;
    // Each change builds on the current value, not on the one at the press. This call may also
    // move the selection, so it must come before the selected tag is read.
    const plat::Value value = valueToStep(formatter);
    plat::Value next = value;
    if (change.small)
        formatter.getObjectValueIncrementingSegmentWithTagByFloatIncrement(
            &next, m_selectedSegmentTag, change.change, value);
    else
        formatter.getObjectValueIncrementingSegmentWithTag(&next, m_selectedSegmentTag, change.step, value);
    setObjectValue(next);
    // Compared with the value at the press, not with that of the previous event, so the result
    // reflects the net change of the whole drag.
    if (isRevealedStyle())
        m_flags.valueChangeWhenScrubbing = compareScrubberValues(startValue, next);
    if (!isContinuous())
        return;
    // The start notice goes out before the first action, and the new value is already set when the
    // target hears either.
    if (!m_flags.targetNotified) {
        m_flags.targetNotified = true;
        tellTarget(*this, "startSegmentedScrubberAction:");
    }
    _setActionType(DragAction);
    _sendActionFrom(controlView);
}

// Returns the value to step from. With a nil value it first selects the formatter's default
// segment, using the default prototype to choose it if the value is null; the null itself is still
// returned, so the formatter must accept it as the value to increment.
plat::Value HCSegmentedScrubberCell::valueToStep(HCScrubbableFormatter& formatter)
{
    const plat::Value value = _activeObjectValue();
    if (m_flags.hasNilValue)
        setSelectedSegmentTag(formatter.defaultSelectedSegmentTagInObjectValue(
                                  value.isNull() ? formatter.defaultObjectPrototype() : value),
            false);
    return value;
}

void HCSegmentedScrubberCell::_restoreCursorAfterScrubbing()
{
    // Reached from the window callback, from the end of a drag and from the scope guard, even when
    // nothing was pinned, so restore has to tolerate repeated and unmatched calls.
    m_pointerPin.restore();
}

void HCSegmentedScrubberCell::_controlWindowDidResignKeyNotification()
{
    _restoreCursorAfterScrubbing();
}

void HCSegmentedScrubberCell::handleClicks(
    const plat::Ref<plat::Event>& event, const plat::Rect& frame, plat::View* view, plat::Point point, bool hit)
{
    switch (event->clickCount()) {
    case 1:
        if (isDisplayStyle())
            return;
        // The first click focuses the cell as a whole; a later single click on the focused cell
        // moves the focus to the segment.
        if (m_flags.hasFocus) {
            m_flags.isSegmentFocus = true;
            view->setNeedsDisplay(true);
        } else {
            enterSelectedState();
        }
        return;
    case 2: {
        if (!isEditable())
            return;
        // A table edits the clicked cell with its own editing, the whole text selected.
        if (auto* table = dynamic_cast<plat::TableView*>(view)) {
            const std::int64_t row = table->rowAtPoint(point);
            // A point outside the rows skips the column lookup and gives -1, so no edit starts.
            const std::int64_t column = row >= 0 ? table->columnAtPoint(point) : -1;
            if (column >= 0)
                table->editColumn(column, row, event, true);
            return;
        }
        // Only a bezel-style cell clicked on a segment edits that segment alone; otherwise the
        // edit covers the whole text.
        const bool single = isBezelStyle() && hit;
        if (!m_flags.hasFocus) {
            // This must come before the edit starts, because enterSelectedState ends an edit in
            // progress. It also leaves segment focus alone, so the flag is set after it.
            enterSelectedState();
            m_flags.isSegmentFocus = single;
        }
        enterEditStateInFrame(frame, single);
        return;
    }
    case 3:
        if (!isEditable())
            return;
        if (!m_flags.hasFocus)
            enterSelectedState();
        // An edit already running, for example from the double click before, is left as it is.
        if (!isEditing())
            enterEditStateInFrame(frame, false);
        return;
    default:
        return;
    }
}

// Step buttons and stepping ----------------------------------------------------------------------------

void HCSegmentedScrubberCell::trackButton(const plat::Ref<HCButtonCell>& button, const plat::Ref<plat::Event>& event,
    const plat::Rect& rect, plat::View* view)
{
    m_flags.targetNotified = false;
    // Focus on the whole cell moves to a segment. An unfocused cell only gets its default segment
    // selected, without taking segment focus. A cell that already has segment focus keeps its
    // segment.
    if (isFocused() && !m_flags.isSegmentFocus)
        focusDefaultSegment();
    else if (!isFocused())
        if (HCScrubbableFormatter* formatter = scrubbableFormatter())
            setSelectedSegmentTag(formatter->defaultSelectedSegmentTagInObjectValue(objectValue()), false);
    plat::Ref<plat::Window> window = view->window();
    plat::Ref<plat::View> controlView = view->selfAs<plat::View>();
    for (plat::Ref<plat::Event> e = event; e && window;
         e = window->nextEvent(TrackingMask, plat::DistantFuture, plat::EventTrackingRunLoopMode, plat::Dequeue::Yes)) {
        const plat::Point p = view->convertPointFromView(e->locationInWindow(), nullptr);
        // Outside the button the loop just waits, so the pointer can leave and come back before
        // the release. Highlighting lasts only while the button does its own tracking.
        if (view->mouseInRect(p, rect)) {
            button->highlight(true, rect, view);
            view->setNeedsDisplayInRect(rect);
            const bool done = button->trackMouse(e, rect, view, false);
            button->highlight(false, rect, view);
            view->setNeedsDisplayInRect(rect);
            if (done)
                break;
        }
        if (e->type() == plat::EventType::LeftMouseUp)
            break;
    }
    // With autorepeat, buttonAction sends an action for each step, so only the end notice is left.
    // Without it, the steps changed only the value, and the single action goes out here.
    if (autorepeat()) {
        tellTarget(*this, "endSegmentedScrubberAction:");
    } else {
        _setActionType(StepAction);
        _sendActionFrom(controlView);
    }
}

void HCSegmentedScrubberCell::incrementAction(const plat::Ref<plat::Object>&)
{
    buttonAction(true);
}

void HCSegmentedScrubberCell::decrementAction(const plat::Ref<plat::Object>&)
{
    buttonAction(false);
}

void HCSegmentedScrubberCell::buttonAction(bool increasing)
{
    _incrementSelectedSegmentBy(increasing ? 1 : -1);
    // Without autorepeat the action is left to trackButton, which sends it once when the press is
    // over.
    if (!autorepeat())
        return;
    if (!m_flags.targetNotified) {
        m_flags.targetNotified = true;
        tellTarget(*this, "startSegmentedScrubberAction:");
    }
    _setActionType(StepAction);
    _sendActionFrom(controlView());
}

void HCSegmentedScrubberCell::_incrementSelectedSegmentBy(std::int64_t steps)
{
    // The segment is settled first, here and in valueToStep, since the decimal test and the
    // increment both read the selected tag.
    setDefaultSegmentSelectionIfNecessary();
    plat::Ref<plat::Event> current = plat::Application::shared()->currentEvent();
    // With no current event, as when stepping from code, the live state of the modifier keys is
    // used.
    const plat::ModifierFlags modifiers = current ? current->modifierFlags() : plat::Event::currentModifierFlags();
    HCScrubbableFormatter* formatter = scrubbableFormatter();
    if (!formatter)
        return;
    const plat::Value value = valueToStep(*formatter);
    plat::Value next = value;
    const bool decimal = formatter->answersCompanion(HCScrubbableCompanion::SegmentFieldContainsDecimalSeparator)
        && formatter->segmentFieldContainsDecimalSeparatorForTag(m_selectedSegmentTag, value);
    // The decimal increment needs the minimum fraction digits, which only a number formatter has.
    // A decimal segment of another formatter is stepped by the whole count, as other segments are.
    auto* number = dynamic_cast<plat::NumberFormatter*>(formatter);
    if (decimal && number) {
        const double increment = HCScrubbing::decimalStepIncrement(
            steps, sensitivityFor(*this, HCScrubbing::stepSensitivity(modifiers)), number->minimumFractionDigits());
        formatter->getObjectValueIncrementingSegmentWithTagByFloatIncrement(
            &next, m_selectedSegmentTag, increment, value);
    } else {
        formatter->getObjectValueIncrementingSegmentWithTag(&next, m_selectedSegmentTag, steps, value);
    }
    setObjectValue(next);
}

// Changes the value in one go and then sends one action, so 3 steps give one action, not three.
// Without a view the value still changes but no action is sent.
void HCSegmentedScrubberCell::incrementSelectedSegmentBy(std::int64_t steps)
{
    _incrementSelectedSegmentBy(steps);
    if (plat::Ref<plat::View> view = controlView())
        _sendActionFrom(view);
}

void HCSegmentedScrubberCell::getPeriodicDelay(double* delay, double* interval) const
{
    // Either pointer may be null when the caller wants only the other value.
    if (delay)
        *delay = 0.5;
    if (interval)
        *interval = 0.1;
}

void HCSegmentedScrubberCell::resetCursorRect(const plat::Rect& frame, plat::View* view)
{
    if (!isEnabled() || !view)
        return;
    // While editing, the I-beam covers only the title area, so the rest of the frame gets no
    // cursor rectangle from here; otherwise the arrow covers the whole frame.
    if (isEditing())
        view->addCursorRect(titleRectForBounds(frame), plat::Cursor::IBeamCursor());
    else
        view->addCursorRect(frame, plat::Cursor::arrowCursor());
}
