/*
 * Turns keys and the wheel into value steps or the start of an edit, and hands presses to the
 * cell, which owns the number, its bounds and its modes. Keyboard and wheel steps meet in
 * stepAndSend, which sets the value, marks the action as a step and lets the cell send it. Gaining
 * and losing focus move the cell in and out of its highlighted intermediate state. Tracking
 * rectangles over the step buttons are dropped before a change of window and rebuilt after it.
 * Methods that need the cell look it up each time and cope with its absence.
 */
#include "Framework/Scrubbers/HCScrubber.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Scrubbers/HCScrubberCell.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/NumberFormatter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <cmath>

HC_DEFINE_CLASS(HCScrubber)

plat::Ref<HCScrubber> HCScrubber::create(const plat::Rect& frame)
{
    plat::Ref<HCScrubber> scrubber = makeControl<HCScrubber>(frame);
    scrubber->initTextField();
    scrubber->_HCSetUp();
    // The cell's states set its editable flag themselves; it starts neither editable nor selectable.
    if (HCScrubberCell* cell = scrubber->scrubberCell()) {
        // This setter goes round the cell's setEditable, which returns early when the cell sits in
        // an HCScrubber.
        cell->_qorScrubberSetEditable(false);
        cell->setSelectable(false);
    }
    scrubber->setAlignment(plat::TextAlignment::Center);
    return scrubber;
}

plat::Ref<HCScrubber> HCScrubber::createWithCoder(plat::Coder& coder)
{
    auto scrubber = plat::makeObject<HCScrubber>(plat::Rect {});
    // A failed decode gives null instead of a half-filled control.
    if (!scrubber->initWithCoder(coder))
        return nullptr;
    scrubber->_HCSetUp();
    const plat::Rect frame = scrubber->frame();
    // For example, a small control stored 22 points high comes back 19 high, with its origin and
    // width unchanged.
    if (frame.size.height != scrubber->_expectedHeight())
        scrubber->setFrame(
            plat::makeRect(frame.origin.x, frame.origin.y, frame.size.width, scrubber->_expectedHeight()));
    return scrubber;
}

HCScrubberCell* HCScrubber::scrubberCell() const
{
    // Null when there is no cell or the cell is of another class, so callers test the answer
    // before using it.
    return dynamic_cast<HCScrubberCell*>(cell().get());
}

double HCScrubber::_expectedHeight() const
{
    switch (controlSize()) {
    case plat::ControlSize::Small:
        return 19;
    case plat::ControlSize::Mini:
        return 16;
    case plat::ControlSize::Regular:
        break;
    }
    return 22;
}

// Forwarders -------------------------------------------------------------------------------------------

#define HC_SCRUBBER_FORWARD(Type, getter, setter)                                                                      \
    Type HCScrubber::getter() const                                                                                    \
    {                                                                                                                  \
        HCScrubberCell* cell = scrubberCell();                                                                         \
        return cell ? cell->getter() : Type {};                                                                        \
    }                                                                                                                  \
    void HCScrubber::setter(Type value)                                                                                \
    {                                                                                                                  \
        if (HCScrubberCell* cell = scrubberCell())                                                                     \
            cell->setter(value);                                                                                       \
    }

// Each line defines a getter and a setter that pass to the cell. Without a scrubber cell the
// getter answers 0 or false and the setter drops the value. Setting a bound can also move the
// current number, because the cell pulls it inside the new range.
HC_SCRUBBER_FORWARD(double, minValue, setMinValue)
HC_SCRUBBER_FORWARD(double, maxValue, setMaxValue)
HC_SCRUBBER_FORWARD(double, fineIncrement, setFineIncrement)
HC_SCRUBBER_FORWARD(double, normalIncrement, setNormalIncrement)
HC_SCRUBBER_FORWARD(double, coarseIncrement, setCoarseIncrement)
HC_SCRUBBER_FORWARD(bool, autorepeat, setAutorepeat)
#undef HC_SCRUBBER_FORWARD

bool HCScrubber::continuous() const
{
    HCScrubberCell* cell = scrubberCell();
    return cell && cell->isContinuous();
}

void HCScrubber::setContinuous(bool continuous)
{
    if (HCScrubberCell* cell = scrubberCell())
        cell->setContinuous(continuous);
}

std::uint32_t HCScrubber::actionType() const
{
    HCScrubberCell* cell = scrubberCell();
    return cell ? cell->actionType() : 0;
}

std::uint32_t HCScrubber::tintIndex() const
{
    HCScrubberCell* cell = scrubberCell();
    return cell ? cell->tintIndex() : 0;
}

void HCScrubber::setTintIndex(std::uint64_t index)
{
    HCScrubberCell* cell = scrubberCell();
    // The new index is compared by its low three bits: 9 counts as 1, so a cell already at tint 1
    // is neither set nor redrawn.
    if (!cell || cell->tintIndex() == (index & 7u))
        return;
    cell->setTintIndex(index);
    setNeedsDisplay(true);
}

// Responder and focus ---------------------------------------------------------------------------------

bool HCScrubber::acceptsFirstResponder() const
{
    HCScrubberCell* cell = scrubberCell();
    // Focus is refused while the control has a current editor, so a focus request does not
    // interrupt the running edit.
    return !(cell && cell->_isEditing());
}

bool HCScrubber::_isFirstRepsonder() const
{
    // While the window installs the control, the control counts as installed: the cell's request
    // to make it first responder then answers at once instead of starting the install again.
    if (m_becomingFirstResponder)
        return true;
    plat::Ref<plat::Window> w = window();
    return w && w->firstResponder() == self();
}

bool HCScrubber::becomeFirstResponder()
{
    HCScrubberCell* cell = scrubberCell();
    // This has to be worked out before the flag below is raised, because from then on
    // _isFirstRepsonder answers true whatever the window says.
    const bool alreadySelected = _isFirstRepsonder() && cell && cell->isHighlighted();
    m_becomingFirstResponder = true;
    if (!alreadySelected && cell)
        cell->_enterIntermediateState();
    // The text field's answer starts editing; the scrubber edits only in its edit state.
    const bool answer
        = cell && cell->isEditable() ? HCTextField::becomeFirstResponder() : plat::Control::becomeFirstResponder();
    // Left raised, the flag would make _isFirstRepsonder answer true for good, and scrollWheel
    // would step a scrubber that has no focus.
    m_becomingFirstResponder = false;
    return answer;
}

bool HCScrubber::resignFirstResponder()
{
    // The highlight is dropped only if the control itself holds focus. Focus is given up in either
    // case.
    if (_isFirstRepsonder())
        if (HCScrubberCell* cell = scrubberCell())
            cell->_exitIntermediateState();
    return true;
}

bool HCScrubber::acceptsFirstMouse(const plat::Ref<plat::Event>&) const
{
    return true;
}

bool HCScrubber::canBecomeKeyView() const
{
    return isEnabled() && !isHiddenOrHasHiddenAncestor();
}

// Mouse and tracking rectangles ------------------------------------------------------------------------

void HCScrubber::mouseDown(const plat::Ref<plat::Event>& event)
{
    if (!isEnabled())
        return;
    if (HCScrubberCell* cell = scrubberCell())
        cell->trackMouse(event, bounds(), this, cell->prefersTrackingUntilMouseUp());
}

bool HCScrubber::pointerIn(const plat::Rect& rect) const
{
    plat::Ref<plat::Window> w = window();
    if (!w)
        return false;
    // This reads where the pointer is now, not where an event happened, so it also works when no
    // event is at hand. The point goes from screen to window to view; the null view stands for
    // window coordinates.
    const plat::Point p = convertPointFromView(w->convertPointFromScreen(plat::Event::currentMouseLocation()), nullptr);
    return plat::containsPoint(rect, p);
}

bool HCScrubber::_hasMouseOverIncrementArrow() const
{
    HCScrubberCell* cell = scrubberCell();
    // Without a bezel the buttons never count as hovered, even though they may have rectangles.
    return cell && cell->isBezeled() && pointerIn(cell->incrementButtonRectForBounds(bounds()));
}

bool HCScrubber::_hasMouseOverDecrementArrow() const
{
    HCScrubberCell* cell = scrubberCell();
    return cell && cell->isBezeled() && pointerIn(cell->decrementButtonRectForBounds(bounds()));
}

void HCScrubber::_removeTrackingRects()
{
    // A tag of 0 means that no rectangle is installed. Zeroing each tag after removal makes a
    // second call harmless and keeps a stale tag from being removed twice.
    for (std::int64_t* tag : { &m_incrementTrackingTag, &m_decrementTrackingTag }) {
        if (*tag != 0)
            removeTrackingRect(*tag);
        *tag = 0;
    }
}

void HCScrubber::_resetTrackingRects()
{
    // The old rectangles go first, so the early return below leaves a control without a window, or
    // with scrubbing disabled, with none at all.
    _removeTrackingRects();
    HCScrubberCell* cell = scrubberCell();
    if (!window() || (cell && cell->isScrubbingDisabled()))
        return;
    const plat::Rect increment = cell ? cell->incrementButtonRectForBounds(bounds()) : plat::Rect {};
    const plat::Rect decrement = cell ? cell->decrementButtonRectForBounds(bounds()) : plat::Rect {};
    m_incrementTrackingTag = addTrackingRect(increment, selfAs<plat::Responder>(), plat::Value(), false);
    m_decrementTrackingTag = addTrackingRect(decrement, selfAs<plat::Responder>(), plat::Value(), false);
    if (!cell)
        return;
    // A button can move under a resting pointer without an enter or exit event. The hover flag is
    // therefore compared with the real position, and only a button whose flag changes is redrawn.
    if (const auto& button = cell->incrementButtonCell();
        button && button->isMouseInside() != _hasMouseOverIncrementArrow()) {
        button->setMouseInside(_hasMouseOverIncrementArrow());
        setNeedsDisplayInRect(increment);
    }
    if (const auto& button = cell->decrementButtonCell();
        button && button->isMouseInside() != _hasMouseOverDecrementArrow()) {
        button->setMouseInside(_hasMouseOverDecrementArrow());
        setNeedsDisplayInRect(decrement);
    }
}

void HCScrubber::resetCursorRects()
{
    // Tying the two together means that whatever invalidates the cursor rectangles, such as the
    // cell's setEnabled, renews the tracking rectangles as well.
    _resetTrackingRects();
    HCTextField::resetCursorRects();
    if (HCScrubberCell* cell = scrubberCell())
        cell->resetCursorRect(bounds(), this);
}

void HCScrubber::viewWillMoveToWindow(plat::Window* newWindow)
{
    // The removal happens while the control is still in its old window, where the tags were handed
    // out.
    _removeTrackingRects();
    HCTextField::viewWillMoveToWindow(newWindow);
}

void HCScrubber::viewDidMoveToWindow()
{
    HCTextField::viewDidMoveToWindow();
    // By now window() gives the new window, or null when the control was taken out, in which case
    // nothing is installed.
    _resetTrackingRects();
}

void HCScrubber::mouseEntered(const plat::Ref<plat::Event>&)
{
    if (HCScrubberCell* cell = scrubberCell()) {
        if (cell->incrementButtonCell())
            cell->incrementButtonCell()->setMouseInside(_hasMouseOverIncrementArrow());
        if (cell->decrementButtonCell())
            cell->decrementButtonCell()->setMouseInside(_hasMouseOverDecrementArrow());
    }
    setNeedsDisplay(true);
}

void HCScrubber::mouseExited(const plat::Ref<plat::Event>& event)
{
    // The handler works out both hover flags from the pointer's position, so leaving needs no
    // separate logic and the order of enter and exit events does not matter.
    mouseEntered(event);
}

// Keys and wheel -------------------------------------------------------------------------------------------

void HCScrubber::stepAndSend(double delta)
{
    HCScrubberCell* cell = scrubberCell();
    if (!cell)
        return;
    // The cell clamps the sum: with a maximum of 10, a value of 9.5 and a delta of 1, the value
    // becomes 10. The action goes out even if the clamp left the value as it was.
    cell->setObjectValue(plat::Value(cell->doubleValue() + delta));
    // The type is set before sending so that the target can read it during the action; sendAction
    // sets it back to NoAction afterwards.
    cell->_setActionType(HCScrubberCell::StepAction);
    cell->_sendActionFrom(self());
}

void HCScrubber::editAndRepost(const plat::Ref<plat::Event>& event)
{
    // Editing starts first and the key then goes to the front of the queue, ahead of keys typed
    // since. The field editor thus receives it as the first input of the edit, and a typed 7 is
    // not lost.
    if (HCScrubberCell* cell = scrubberCell())
        cell->_enterEditState();
    plat::Application::shared()->postEvent(event, plat::QueuePosition::AtStart);
}

void HCScrubber::keyDown(const plat::Ref<plat::Event>& event)
{
    HCScrubberCell* cell = scrubberCell();
    if (!isEnabled() || !cell) {
        HCTextField::keyDown(event);
        return;
    }
    const plat::ModifierFlags flags = event->modifierFlags();
    const double increment = cell->incrementForModifierFlags(flags);
    const std::string& characters = event->charactersIgnoringModifiers();
    if (characters.empty())
        return;
    const char16_t c = plat::characterAt(characters, 0);
    // The separator comes from the formatter, so a comma starts an edit where the formatter uses
    // one. A period that is not the separator falls through to the base class.
    if (auto* number = dynamic_cast<plat::NumberFormatter*>(formatter().get())) {
        const std::string separator = number->decimalSeparator();
        if (!separator.empty() && c == plat::characterAt(separator, 0)) {
            editAndRepost(event);
            return;
        }
    }
    const bool command = (flags & plat::ModifierFlag::Command) != 0;
    switch (c) {
    case plat::FunctionKey::UpArrow:
    case plat::FunctionKey::RightArrow:
        // With Command an arrow steps the value directly; without it the arrow opens the editor.
        // Other modifiers still choose the size of the step, so Command and Shift with Up adds the
        // coarse increment.
        command ? stepAndSend(increment) : editAndRepost(event);
        return;
    case plat::FunctionKey::DownArrow:
    case plat::FunctionKey::LeftArrow:
        command ? stepAndSend(-increment) : editAndRepost(event);
        return;
    case u'+':
    case u'-':
        editAndRepost(event);
        return;
    // Return opens the editor but is not posted again, since the editor would take it as the end
    // of the edit.
    case 13:
        cell->_enterEditState();
        return;
    default:
        break;
    }
    if (c >= u'0' && c <= u'9') {
        editAndRepost(event);
        return;
    }
    HCTextField::keyDown(event);
}

void HCScrubber::scrollWheel(const plat::Ref<plat::Event>& event)
{
    HCScrubberCell* cell = scrubberCell();
    // A scrubber without focus passes the wheel on, so scrolling a page under the pointer does not
    // change its number.
    if (!isEnabled() || !_isFirstRepsonder() || !cell) {
        HCTextField::scrollWheel(event);
        return;
    }
    const double increment = cell->incrementForModifierFlags(event->modifierFlags());
    double dx = event->deltaX();
    if (dx != 0 && event->_continuousScroll())
        dx = -dx;
    const double dy = event->deltaY();
    // The axis with the larger movement wins, and a tie goes to the vertical one. Rounding away
    // from zero makes a small movement count as a full step: 0.1 gives 1, -0.1 gives -1 and 2.3
    // gives 3.
    const double d = std::abs(dy) < std::abs(dx) ? dx : dy;
    double steps = d > 0 ? std::ceil(d) : std::floor(d);
    // The two reversals are independent and cancel each other when both apply.
    if (event->isDirectionInvertedFromDevice())
        steps = -steps;
    if (_shouldInvertScrollWheel())
        steps = -steps;
    stepAndSend(increment * steps);
}

// Drawing, editing, sizing and actions ---------------------------------------------------------------------

void HCScrubber::drawCell(const plat::Ref<plat::Cell>& target)
{
    HCScrubberCell* own = scrubberCell();
    if (!own || !target)
        return;
    // The cell draws the step buttons as part of its own interior, so a request for a button
    // updates the whole cell.
    if (target.get() == own || target == own->incrementButtonCell() || target == own->decrementButtonCell())
        updateCell(cell());
}

void HCScrubber::cancel(const plat::Ref<plat::Object>&)
{
    HCScrubberCell* cell = scrubberCell();
    if (!cell || !cell->_isEditing())
        return;
    // The old number is put back into the editor before the edit ends, because ending it takes the
    // editor's text as the new value.
    if (plat::Ref<plat::TextView> editor = currentEditor(); editor && formatter())
        editor->setString(formatter()->stringForObjectValue(plat::Value(cell->_previousValue())));
    if (plat::Ref<plat::Window> w = window())
        w->endEditingFor(self());
    cell->_enterIntermediateState();
}

void HCScrubber::sizeToFit()
{
    if (HCScrubberCell* cell = scrubberCell())
        setFrameSize(cell->cellSize());
}

bool HCScrubber::sendAction(plat::Selector action, const plat::Ref<plat::Object>& to)
{
    HCScrubberCell* cell = scrubberCell();
    // While the cell tracks the mouse it sends the start and end messages itself, and this flag
    // holds back a second pair. It is read once, so the two messages stay matched even if the
    // action changes it.
    const bool notified = cell && cell->_targetNotified();
    // This reference keeps the cell alive through the send; the bare pointer is used again
    // afterwards, even if the target has replaced the control's cell.
    plat::Ref<plat::Object> cellObject = cell ? this->cell() : nullptr;
    auto tell = [&](std::string_view selector) {
        const plat::Selector name(selector);
        if (!notified && to && to->respondsToSelector(name))
            to->perform(name, cellObject);
    };
    tell("startScrubberAction:");
    const bool sent = HCTextField::sendAction(action, to);
    // The type is cleared after the action but before the end message, so a target reading it in
    // endScrubberAction: finds NoAction.
    if (cell)
        cell->_setActionType(HCScrubberCell::NoAction);
    tell("endScrubberAction:");
    return sent;
}
