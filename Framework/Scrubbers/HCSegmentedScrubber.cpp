/*
 * Implements the segmented scrubber control as a thin layer over its cell: properties, focus and
 * editing state live in the cell, while the control handles events, tracking areas and the hover
 * overlay. Tracking areas are built from the cell's rectangles and must be rebuilt when those
 * move; their enter and exit events go through `hover`, which opens or closes the overlay. Keys
 * and wheel movement are turned into steps or selection changes on the cell's current segment, or
 * start an edit. The overlay window, its view and its timer are created and dropped together, with
 * `m_isOverlayUISetup` recording which state holds.
 */
#include "Framework/Scrubbers/HCSegmentedScrubber.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCPlatformExtensions.h"
#include "Framework/Scrubbers/HCScrubberSupport.h"
#include "Framework/Scrubbers/HCScrubbingArrowsView.h"
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"
#include "Framework/Scrubbers/Internal/HCScrubbingRules.h"
#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/TextView.h"

#include <algorithm>

HC_DEFINE_CLASS(HCSegmentedScrubber)

namespace {

// The characters that may start an edit when the formatter supplies no set of its own. The set is
// built on the first call and then shared.
const plat::CharacterSet& defaultLegalCharacters()
{
    static const plat::CharacterSet set = plat::CharacterSet::fromString("+-0123456789");
    return set;
}

// Enter and exit events are wanted only while the window is key. `AssumeInside` is added for each
// area separately, depending on where the pointer is.
constexpr std::uint64_t AreaOptions
    = plat::TrackingAreaOption::MouseEnteredAndExited | plat::TrackingAreaOption::ActiveInKeyWindow;

} // namespace

HCSegmentedScrubber::HCSegmentedScrubber(const plat::Rect& frame)
    : HCTextField(frame)
{
}

plat::Ref<HCSegmentedScrubber> HCSegmentedScrubber::create(const plat::Rect& frame)
{
    plat::Ref<HCSegmentedScrubber> control = makeControl<HCSegmentedScrubber>(frame);
    control->setAlignment(plat::TextAlignment::Center);
    control->setUp();
    return control;
}

plat::Ref<HCSegmentedScrubber> HCSegmentedScrubber::createWithCoder(plat::Coder& coder)
{
    // Starts with an empty frame and lets the coder fill in the rest. `setUp` comes after decoding
    // so that it sees the decoded cell and replaces it only if it is of the wrong kind; a failed
    // decode returns null.
    plat::Ref<HCSegmentedScrubber> control = makeObject<HCSegmentedScrubber>(plat::Rect {});
    if (!control->initWithCoder(coder))
        return nullptr;
    control->setUp();
    return control;
}

void HCSegmentedScrubber::setUp()
{
    // This keeps the rule that the property accessors below rely on: they dereference
    // `scrubberCell()` without a test, so a control must not be used before `setUp` has run.
    if (!scrubberCell())
        setCell(HCSegmentedScrubberCell::createTextCell(""));
    cell()->setFocusRingType(plat::FocusRingType::Exterior);
    m_isOverlayUISetup = false;
}

HCSegmentedScrubber::~HCSegmentedScrubber()
{
    _removeTrackingRects();
    // The timer's block holds the control only weakly, so the control can be destroyed while the
    // timer is still scheduled. Stopping it here spares a last tick, and ordering the overlay out
    // also detaches it from the parent window.
    if (m_overlayWindowDismissTimer)
        m_overlayWindowDismissTimer->invalidate();
    if (m_overlayWindow)
        m_overlayWindow->orderOut(nullptr);
}

HCSegmentedScrubberCell* HCSegmentedScrubber::scrubberCell() const
{
    // Null when there is no cell or it is of another class. The pointer is borrowed from the
    // control, so code that may replace the cell should hold `cell()` instead.
    return dynamic_cast<HCSegmentedScrubberCell*>(cell().get());
}

void HCSegmentedScrubber::setScrubberValue(const plat::Value& value)
{
    // The value changes between the two notifications, so observers of `scrubberValue` can see
    // both the old and the new one. Calling `setObjectValue` directly gives no such notice for
    // this key.
    willChangeValueForKey("scrubberValue");
    setObjectValue(value);
    didChangeValueForKey("scrubberValue");
}

// The cell's properties -----------------------------------------------------------------------------------
// A control always holds a scrubber cell (`setUp`), so these reach it directly.

std::uint32_t HCSegmentedScrubber::style() const
{
    return scrubberCell()->style();
}
void HCSegmentedScrubber::setStyle(std::uint64_t style)
{
    scrubberCell()->setStyle(style);
}
void HCSegmentedScrubber::setSegmentedScrubberStyle(std::uint64_t style)
{
    scrubberCell()->setStyle(style);
    // The style decides whether the two arrow buttons get tracking areas, so the areas are rebuilt
    // right after the change.
    _updateRolloverTrackingAreas();
}
bool HCSegmentedScrubber::isDisplayStyle() const
{
    return scrubberCell()->isDisplayStyle();
}
bool HCSegmentedScrubber::isEditing() const
{
    return scrubberCell()->isEditing();
}
bool HCSegmentedScrubber::sendsActionOnEndEditing() const
{
    return cell()->sendsActionOnEndEditing();
}
void HCSegmentedScrubber::setSendsActionOnEndEditing(bool sends)
{
    cell()->setSendsActionOnEndEditing(sends);
}
double HCSegmentedScrubber::dragTolerance() const
{
    return scrubberCell()->dragTolerance();
}
void HCSegmentedScrubber::setDragTolerance(double tolerance)
{
    scrubberCell()->setDragTolerance(tolerance);
}
double HCSegmentedScrubber::normalSensitivity() const
{
    return scrubberCell()->normalSensitivity();
}
void HCSegmentedScrubber::setNormalSensitivity(double sensitivity)
{
    scrubberCell()->setNormalSensitivity(sensitivity);
}
double HCSegmentedScrubber::coarseSensitivity() const
{
    return scrubberCell()->coarseSensitivity();
}
void HCSegmentedScrubber::setCoarseSensitivity(double sensitivity)
{
    scrubberCell()->setCoarseSensitivity(sensitivity);
}
double HCSegmentedScrubber::fineSensitivity() const
{
    return scrubberCell()->fineSensitivity();
}
void HCSegmentedScrubber::setFineSensitivity(double sensitivity)
{
    scrubberCell()->setFineSensitivity(sensitivity);
}
bool HCSegmentedScrubber::scalesTextToFit() const
{
    return scrubberCell()->scalesTextToFit();
}
void HCSegmentedScrubber::setScalesTextToFit(bool scales)
{
    scrubberCell()->setScalesTextToFit(scales);
}
plat::Ref<plat::Color> HCSegmentedScrubber::customBackgroundColor() const
{
    return scrubberCell()->customBackgroundColor();
}
void HCSegmentedScrubber::setCustomBackgroundColor(plat::Ref<plat::Color> color)
{
    scrubberCell()->setCustomBackgroundColor(std::move(color));
}
plat::Ref<plat::Color> HCSegmentedScrubber::textColor() const
{
    return scrubberCell()->textColor();
}
plat::Ref<plat::Color> HCSegmentedScrubber::customTextColor() const
{
    return scrubberCell()->customTextColor();
}
void HCSegmentedScrubber::setCustomTextColor(plat::Ref<plat::Color> color)
{
    scrubberCell()->setCustomTextColor(std::move(color));
}
plat::Ref<plat::Color> HCSegmentedScrubber::nonScrubbingTextColor() const
{
    return scrubberCell()->nonScrubbingTextColor();
}
plat::Ref<plat::Color> HCSegmentedScrubber::customNonScrubbingTextColor() const
{
    return scrubberCell()->customNonScrubbingTextColor();
}
void HCSegmentedScrubber::setCustomNonScrubbingTextColor(plat::Ref<plat::Color> color)
{
    scrubberCell()->setCustomNonScrubbingTextColor(std::move(color));
}
plat::Ref<plat::Color> HCSegmentedScrubber::rolloverBackgroundColor() const
{
    return scrubberCell()->rolloverBackgroundColor();
}
plat::Ref<plat::Color> HCSegmentedScrubber::customRolloverBackgroundColor() const
{
    return scrubberCell()->customRolloverBackgroundColor();
}
void HCSegmentedScrubber::setCustomRolloverBackgroundColor(plat::Ref<plat::Color> color)
{
    scrubberCell()->setCustomRolloverBackgroundColor(std::move(color));
}
plat::Value HCSegmentedScrubber::placeholderValue() const
{
    return scrubberCell()->placeholderValue();
}
void HCSegmentedScrubber::setPlaceholderValue(const plat::Value& value)
{
    scrubberCell()->setPlaceholderValue(value);
}
plat::Value HCSegmentedScrubber::initialValue() const
{
    return scrubberCell()->initialValue();
}
void HCSegmentedScrubber::setInitialValue(const plat::Value& value)
{
    scrubberCell()->setInitialValue(value);
}
std::int64_t HCSegmentedScrubber::formatterType() const
{
    return scrubberCell()->formatterType();
}
void HCSegmentedScrubber::setFormatterType(std::int64_t type)
{
    scrubberCell()->setFormatterType(type);
}
bool HCSegmentedScrubber::autorepeat() const
{
    return scrubberCell()->autorepeat();
}
void HCSegmentedScrubber::setAutorepeat(bool autorepeat)
{
    scrubberCell()->setAutorepeat(autorepeat);
}
std::uint32_t HCSegmentedScrubber::tintIndex() const
{
    return scrubberCell()->tintIndex();
}
void HCSegmentedScrubber::setTintIndex(std::uint64_t index)
{
    // The comparison uses the three low bits. Index 9 becomes 1, so a control already at 1 returns
    // here without a redraw.
    if (scrubberCell()->tintIndex() == (index & 7u))
        return;
    scrubberCell()->setTintIndex(index);
    setNeedsDisplay(true);
}
void HCSegmentedScrubber::invalidateLayout()
{
    scrubberCell()->invalidateLayout();
}

// Geometry and hover -------------------------------------------------------------------------------

plat::Point HCSegmentedScrubber::pointer() const
{
    // Asks the window for the current position instead of using an event, so it also works from
    // the overlay timer. Without a window the result is the zero point, which could lie inside a
    // rectangle; `pointerIn` therefore tests the window itself.
    plat::Ref<plat::Window> w = window();
    return w ? convertPointFromView(w->mouseLocationOutsideOfEventStream(), nullptr) : plat::Point {};
}

bool HCSegmentedScrubber::pointerIn(const plat::Rect& rect) const
{
    return window() && mouseInRect(pointer(), rect);
}

bool HCSegmentedScrubber::hasMouse() const
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // A bezeled cell counts only its rounded bezel, any other its full bounds. The area grows by
    // one unit on each side, so with bounds from 0 to 100 a pointer at 100.5 still counts as over
    // the control.
    const plat::Rect area = cell && cell->isBezeled() ? cell->roundBezelRectForBounds(bounds()) : bounds();
    return pointerIn(plat::insetRect(area, -1, -1));
}

bool HCSegmentedScrubber::hasMouseOverIncrementArrow() const
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // The step buttons count only in bezel style; in any other style the answer is false wherever
    // the pointer is.
    return cell && cell->isBezelStyle() && pointerIn(cell->incrementButtonRectForBounds(bounds()));
}

bool HCSegmentedScrubber::hasMouseOverDecrementArrow() const
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    return cell && cell->isBezelStyle() && pointerIn(cell->decrementButtonRectForBounds(bounds()));
}

bool HCSegmentedScrubber::hasMouseOverArrow() const
{
    return hasMouseOverIncrementArrow() || hasMouseOverDecrementArrow();
}

bool HCSegmentedScrubber::isFirstResponder() const
{
    plat::Ref<plat::Window> w = window();
    return w && w->firstResponder().get() == this;
}

plat::Rect HCSegmentedScrubber::_frameForSegmentAtIndex(std::int64_t index) const
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    return cell ? cell->rolloverFrameForIndex(index) : plat::Rect {};
}

void HCSegmentedScrubber::_displayCaretForSegmentIndex(std::int64_t index)
{
    // The overlay view exists only while the overlay is up. Without it the request is dropped and
    // not remembered for later.
    if (m_scrubbingArrowView)
        m_scrubbingArrowView->setCaretIndex(index);
}

void HCSegmentedScrubber::_displayScrubbingArrowsForSegmentIndex(std::int64_t index)
{
    if (m_scrubbingArrowView)
        m_scrubbingArrowView->setArrowsIndex(index);
}

// Tracking areas ---------------------------------------------------------------------------------------

void HCSegmentedScrubber::_removeTrackingRects()
{
    // The loop goes over the addresses of the members so that `reset` clears the members
    // themselves and not copies. Empty ones are skipped, so the method can run before any area has
    // been made.
    for (plat::Ref<plat::TrackingArea>* area : { &m_mainTrackingArea, &m_leftTrackingArea, &m_rightTrackingArea }) {
        if (*area)
            removeTrackingArea(*area);
        area->reset();
    }
    for (const plat::Ref<plat::TrackingArea>& area : m_segmentsTrackingArea)
        removeTrackingArea(area);
    m_segmentsTrackingArea.clear();
}

plat::Ref<plat::TrackingArea> HCSegmentedScrubber::addArea(const plat::Rect& rect, plat::Point pointer)
{
    // An area created under the pointer starts out as entered. Otherwise the pointer's departure
    // would not be reported as an exit, and hover state could stay on after a rebuild.
    const std::uint64_t options
        = AreaOptions | (plat::containsPoint(rect, pointer) ? plat::TrackingAreaOption::AssumeInside : 0);
    plat::Ref<plat::TrackingArea> area = plat::TrackingArea::create(rect, options, selfAs<plat::Responder>());
    addTrackingArea(area);
    return area;
}

void HCSegmentedScrubber::_updateRolloverTrackingAreas()
{
    // The old areas go first, since leaving them in place would keep reporting rectangles the cell
    // no longer uses.
    _removeTrackingRects();
    HCSegmentedScrubberCell* cell = scrubberCell();
    if (!cell)
        return;
    // Read once, so that every area in this pass is judged against the same pointer position.
    const plat::Point p = pointer();
    // The main area assumes the pointer inside by the bounds, not by its own inset rectangle.
    m_mainTrackingArea = plat::TrackingArea::create(plat::insetRect(bounds(), 1, 1),
        AreaOptions | (plat::containsPoint(bounds(), p) ? plat::TrackingAreaOption::AssumeInside : 0),
        selfAs<plat::Responder>());
    addTrackingArea(m_mainTrackingArea);
    // Display style has no step buttons to track, and the button rectangles are used only when
    // both button cells exist. The members otherwise stay null after the removal above.
    if (!cell->isDisplayStyle() && cell->incrementButtonCell() && cell->decrementButtonCell()) {
        m_leftTrackingArea = addArea(cell->decrementButtonRectForBounds(bounds()), p);
        m_rightTrackingArea = addArea(cell->incrementButtonRectForBounds(bounds()), p);
    }
    const std::int64_t n = cell->segmentCount();
    // A negative count is raised to 0 before the cast, because as an unsigned size it would ask
    // for an enormous reservation. The loop then simply doesn't run.
    m_segmentsTrackingArea.reserve(static_cast<std::size_t>(std::max<std::int64_t>(n, 0)));
    for (std::int64_t i = 0; i < n; ++i)
        m_segmentsTrackingArea.push_back(addArea(cell->rolloverFrameForIndex(i), p));
}

// Overlay ------------------------------------------------------------------------------------------------

void HCSegmentedScrubber::_setupAndUpdateOverlayView()
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // Once the overlay is set up, further calls return here until `_dismissOverlayView` or a
    // change of window clears the flag.
    if (m_isOverlayUISetup || !cell)
        return;
    m_isOverlayUISetup = true;
    const plat::ControlSize size = cell->isDisplayStyle() ? plat::ControlSize::Regular : controlSize();
    // State 3 is rollover and direction 0 is up. The image is loaded only for its height, which
    // moves the view's origin; a missing image moves it by nothing.
    plat::Ref<plat::Image> up = HCScrubberSupport::transientArrowImageForState(3, static_cast<std::uint64_t>(size), 0);
    plat::Rect viewFrame = bounds();
    viewFrame.origin.y += up ? up->size().height : 0;
    plat::Rect windowRect = plat::insetRect(bounds(), 0, overlayWindowInset());
    plat::Ref<plat::Window> parent = window();
    // The rectangle goes from the control to the window and then to the screen, because a window
    // is placed in screen coordinates. A control without a window gives an empty rectangle.
    windowRect = parent ? parent->convertRectToScreen(convertRectToView(windowRect, nullptr)) : plat::Rect {};
    if (!m_overlayWindow) {
        m_overlayWindow = HCScrubbingArrowsWindow::create(windowRect);
        m_overlayWindow->setBackgroundColor(plat::Color::systemColorNamed("clearColor"));
        m_overlayWindow->setOpaque(false);
        // Our window server has no test of a window's pixels; the overlay lets the mouse through
        // to the control under it everywhere.
        m_overlayWindow->setIgnoresMouseEvents(true);
        // As a child window the overlay follows the control's window and stays above it. Its
        // `orderOut` undoes this link.
        if (parent)
            parent->addChildWindow(m_overlayWindow, plat::WindowOrderingMode::Above);
    }
    if (!m_scrubbingArrowView)
        m_scrubbingArrowView = HCScrubbingArrowsView::create(viewFrame, selfAs<plat::View>());
    m_scrubbingArrowView->setFrame(viewFrame);
    m_overlayWindow->setContentView(m_scrubbingArrowView);
    // `windowRect` describes the content, so it is converted to a window frame before it is
    // applied. The view is already installed by then, and the window is shown only after it has
    // its final place.
    m_overlayWindow->setFrame(m_overlayWindow->frameRectForContentRect(windowRect), true, false);
    m_overlayWindow->orderFront(nullptr);
    if (!m_overlayWindowDismissTimer) {
        // The weak reference keeps the repeating timer from holding the control alive. A tick that
        // finds the control gone stops the timer itself.
        plat::Weak<HCSegmentedScrubber> weak = selfAs<HCSegmentedScrubber>();
        m_overlayWindowDismissTimer = plat::Timer::scheduled(0.5, plat::Repeats::Yes, [weak](plat::Timer& timer) {
            if (plat::Ref<HCSegmentedScrubber> control = weak.lock())
                control->_dismissOverlayWindowIfNecesary(timer.selfAs<plat::Timer>());
            else
                timer.invalidate();
        });
    }
}

void HCSegmentedScrubber::_dismissOverlayWindowIfNecesary(const plat::Ref<plat::Timer>&)
{
    // The repeated check is a second way to close the overlay, for when no exit event does it.
    // While the application is active and the pointer is within the bounds nothing happens;
    // otherwise `_dismissOverlayView` decides with its own, slightly wider pointer test.
    plat::Ref<plat::Application> app = plat::Application::sharedIfExists();
    if (app && app->isActive() && pointerIn(bounds()))
        return;
    _dismissOverlayView();
}

void HCSegmentedScrubber::_dismissOverlayView()
{
    // An exit event alone isn't enough: the main area is inset by one unit, so the pointer can
    // leave it and still be over the control. In that case the overlay stays, and the timer asks
    // again.
    if (!m_isOverlayUISetup || hasMouse())
        return;
    m_isOverlayUISetup = false;
    // The window is ordered out while the control still holds it, which detaches it from the
    // parent before the reference is dropped.
    if (m_overlayWindow && m_overlayWindow->isVisible())
        m_overlayWindow->orderOut(nullptr);
    m_overlayWindow.reset();
    m_scrubbingArrowView.reset();
    // A scheduled timer keeps firing until it is invalidated, so dropping the reference alone
    // would not stop it. This may run from the timer's own tick.
    if (m_overlayWindowDismissTimer)
        m_overlayWindowDismissTimer->invalidate();
    m_overlayWindowDismissTimer.reset();
}

void HCSegmentedScrubber::mouseEntered(const plat::Ref<plat::Event>& event)
{
    plat::Ref<plat::Application> app = plat::Application::sharedIfExists();
    if (!app || !app->isActive())
        return;
    // While a modal window is up, controls in other windows don't react to the pointer. Exits
    // aren't filtered like this, so a highlight set earlier can still be cleared.
    if (plat::Ref<plat::Window> modal = app->modalWindow(); modal && modal != window())
        return;
    hover(event, true);
}

void HCSegmentedScrubber::mouseExited(const plat::Ref<plat::Event>& event)
{
    hover(event, false);
}

void HCSegmentedScrubber::hover(const plat::Ref<plat::Event>& event, bool entered)
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    if (!cell || !event)
        return;
    const plat::Ref<plat::Object>& area = event->trackingArea();
    // The members may be null, and an event may carry no area. Without the first test two nulls
    // would compare equal and the event would be taken for one of the main area.
    if (area && area == m_mainTrackingArea) {
        if (entered)
            _setupAndUpdateOverlayView();
        else
            _dismissOverlayView();
    } else if (area && area == m_leftTrackingArea) {
        cell->setMouseIsInsideLeftButton(entered);
    } else if (area && area == m_rightTrackingArea) {
        cell->setMouseIsInsideRightButton(entered);
    }
    // Segment areas match none of the branches above and have their effect only here and in the
    // redraw. Entering any area turns rollover on, but an exit turns it off only when the pointer
    // has left the whole control, so moving from one segment to the next doesn't make it flicker.
    if (cell->isRevealedStyle() && (entered || !hasMouse()))
        cell->setRolloverState(entered ? 1 : 0);
    setNeedsDisplay(true);
}

plat::Ref<plat::BezierPath> HCSegmentedScrubber::squircleBezierPathInRect(const plat::Rect& rect, double cornerRadius)
{
    // The leading `::` selects the free function; without it the method would call itself.
    return ::squircleBezierPathInRect(rect, cornerRadius);
}

// Keys and the wheel ---------------------------------------------------------------------------------------

bool HCSegmentedScrubber::typingStartsEdit(char16_t c) const
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    plat::Ref<plat::Formatter> typed = formatter();
    auto* scrubbable = dynamic_cast<HCScrubbableFormatter*>(typed.get());
    // With a segment in focus, the characters are judged by that segment's own formatter,
    // otherwise by the formatter of the whole value.
    if (cell && scrubbable && cell->hasSegmentFocus())
        typed = scrubbable->formatterForSegmentTag(cell->selectedSegmentTag(), objectValue());
    std::optional<plat::CharacterSet> legal;
    if (auto* segment = dynamic_cast<HCScrubbableFormatter*>(typed.get());
        segment && segment->answersCompanion(HCScrubbableCompanion::LegalCharacterSet))
        legal = segment->legalCharacterSet();
    // Falls back to the sign and digit set when the formatter isn't scrubbable or offers no
    // character set. In that case `5` starts an edit and `a` doesn't.
    return (legal ? *legal : defaultLegalCharacters()).contains(c);
}

void HCSegmentedScrubber::keyDown(const plat::Ref<plat::Event>& event)
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    if (!isEnabled() || !cell || !event) {
        HCTextField::keyDown(event);
        return;
    }
    const std::string& characters = event->charactersIgnoringModifiers();
    // An event without characters yields 0, so `keyAction` and the typing test below still have a
    // defined value to work on.
    const char16_t c = characters.empty() ? 0 : plat::characterAt(characters, 0);
    auto* scrubbable = dynamic_cast<HCScrubbableFormatter*>(formatter().get());
    // A formatter that can't be scrubbed counts as having no segments, and `keyAction` decides
    // with that number.
    const std::int64_t segments = scrubbable ? scrubbable->segmentCountInObjectValue(objectValue()) : 0;
    const bool editable = cell->isEditable();
    const HCScrubbing::KeyAction action = HCScrubbing::keyAction(c, segments, editable, cell->hasSegmentFocus());
    switch (action) {
    case HCScrubbing::KeyAction::StepUp:
    case HCScrubbing::KeyAction::StepDown:
        // Stepping works on the selected segment, so a default one is focused first when none has
        // the focus.
        if (!cell->hasSegmentFocus())
            cell->focusDefaultSegment();
        plat::Cursor::setHiddenUntilMouseMoves(true);
        cell->incrementSelectedSegmentBy(action == HCScrubbing::KeyAction::StepUp ? 1 : -1);
        return;
    case HCScrubbing::KeyAction::MoveLeft:
    case HCScrubbing::KeyAction::SelectFirstSegment:
    case HCScrubbing::KeyAction::MoveRight:
    case HCScrubbing::KeyAction::SelectLastSegment:
        plat::Cursor::setHiddenUntilMouseMoves(true);
        if (action == HCScrubbing::KeyAction::MoveLeft)
            cell->moveSelectedSegmentLeft();
        else if (action == HCScrubbing::KeyAction::SelectFirstSegment)
            cell->selectFirstSegment();
        else if (action == HCScrubbing::KeyAction::MoveRight)
            cell->moveSelectedSegmentRight();
        else
            cell->selectLastSegment();
        setNeedsDisplay(true);
        return;
    case HCScrubbing::KeyAction::Edit:
        // The second argument tells the cell whether a segment has the focus at the moment the
        // edit begins.
        cell->enterEditStateInFrame(bounds(), cell->hasSegmentFocus());
        return;
    case HCScrubbing::KeyAction::Escape:
        // Escape is used up only if the cell had segment editing to leave. Otherwise it falls out
        // of the switch and ends in the superclass unless the typing test takes it.
        if (cell->escapeSegmentEditing()) {
            setNeedsDisplay(true);
            return;
        }
        break;
    case HCScrubbing::KeyAction::None:
        break;
    }
    if (editable && typingStartsEdit(c)) {
        cell->enterEditStateInFrame(bounds(), true);
        // The key that starts an edit is also its first character. It is put back at the front of
        // the queue after editing has begun, so that it is handled again ahead of later keys.
        plat::Application::shared()->postEvent(event, plat::QueuePosition::AtStart);
        return;
    }
    HCTextField::keyDown(event);
}

void HCSegmentedScrubber::scrollWheel(const plat::Ref<plat::Event>& event)
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // A display-style scrubber with a font of 24 points or more, 24 included, takes the wheel
    // without being focused. All others must have the focus first, so scrolling a page past them
    // doesn't change their values.
    const bool large = cell && cell->isDisplayStyle() && cell->font() && cell->font()->pointSize() >= 24.0;
    if (!event || !cell || !isEnabled() || !cell->isEditable() || !(cell->isFocused() || large)) {
        // Events the control doesn't use go to the superclass and are not swallowed.
        HCTextField::scrollWheel(event);
        return;
    }
    // A segment that already has the focus keeps the wheel wherever the pointer is. Failing that,
    // the segment under the pointer is selected, and a focused control with the pointer elsewhere
    // takes its default segment. A large display scrubber always goes by the pointer, never takes
    // the focus here, and passes the event on when no segment is under it.
    if (!large && cell->hasSegmentFocus()) {
        cell->focusSelectedSegment();
    } else if (cell->currentRolloverSegmentIndexInFrame(bounds()) >= 0) {
        cell->selectSegmentAtLocation(convertPointFromView(event->locationInWindow(), nullptr), bounds());
        if (!large)
            cell->focusSelectedSegment();
    } else if (large) {
        HCTextField::scrollWheel(event);
        return;
    } else {
        cell->setDefaultSegmentSelectionIfNecessary();
        cell->focusSelectedSegment();
    }
    const bool shift = (event->modifierFlags() & plat::ModifierFlag::Shift) != 0;
    const std::int64_t steps = HCScrubbing::wheelSteps(
        HCScrubbing::wheelDelta(event->_continuousScroll(), shift, event->deltaX(), event->deltaY()),
        event->isDirectionInvertedFromDevice());
    // The movement may be too small for a step. The segment selected above stays selected, but the
    // value and the cursor are left alone.
    if (steps == 0)
        return;
    plat::Cursor::setHiddenUntilMouseMoves(true);
    cell->incrementSelectedSegmentBy(steps);
}

// Presses and the responder ------------------------------------------------------------------------------

void HCSegmentedScrubber::mouseDown(const plat::Ref<plat::Event>& event)
{
    if (!isEnabled())
        return;
    // The strong reference keeps the cell alive for the whole of the tracking, even if an action
    // sent meanwhile gives the control another cell. A press on a disabled control is dropped and
    // not passed on.
    if (plat::Ref<plat::Cell> own = cell())
        own->trackMouse(event, bounds(), this, own->prefersTrackingUntilMouseUp());
}

void HCSegmentedScrubber::flagsChanged(const plat::Ref<plat::Event>& event)
{
    if (HCSegmentedScrubberCell* cell = scrubberCell())
        cell->updateModifierFlags(event);
}

bool HCSegmentedScrubber::acceptsFirstResponder() const
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // During an edit the cell decides whether the control may take the focus back; a disabled or
    // read-only control refuses it at all times.
    return cell && isEnabled() && cell->isEditable() && (!cell->isEditing() || cell->acceptsFirstResponderDuringEdit());
}

bool HCSegmentedScrubber::canBecomeKeyView() const
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // Leaves display style out of the key view loop, in line with `becomeFirstResponder`, which
    // refuses the focus in that style.
    return cell && isEnabled() && cell->isEditable() && !cell->isDisplayStyle();
}

bool HCSegmentedScrubber::becomeFirstResponder()
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    if (!cell || !cell->isEditable())
        return false;
    if (cell->isDisplayStyle()) {
        setNeedsDisplay(true);
        return false;
    }
    // Entering the selected state can lead back to this method. The flag answers such a nested
    // call with true instead of starting the change again, and a control that is already focused
    // has nothing left to do.
    if (m_becomingFirstResponder || (isFirstResponder() && cell->isFocused()))
        return true;
    m_becomingFirstResponder = true;
    cell->enterSelectedState();
    m_becomingFirstResponder = false;
    return true;
}

bool HCSegmentedScrubber::resignFirstResponder()
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // During an edit the selected state is kept, because giving up the responder role then belongs
    // to the edit and doesn't end the work on the segment.
    if (cell && isFirstResponder() && !cell->isEditing())
        cell->exitSelectedState();
    return true;
}

void HCSegmentedScrubber::viewWillMoveToWindow(plat::Window* newWindow)
{
    HCTextField::viewWillMoveToWindow(newWindow);
    // The pointer is outside a control that leaves its window, so the overlay goes with it.
    if (newWindow != window().get()) {
        // Holds the control for the length of this block while the overlay that refers to it is
        // taken apart. Unlike `_dismissOverlayView`, this path doesn't ask where the pointer is,
        // and it orders the overlay out whether or not it is visible.
        plat::Ref<plat::View> keep = selfAs<plat::View>();
        m_isOverlayUISetup = m_isOverlayUISetup && newWindow;
        if (m_overlayWindow)
            m_overlayWindow->orderOut(nullptr);
        m_overlayWindow.reset();
        m_scrubbingArrowView.reset();
        if (m_overlayWindowDismissTimer)
            m_overlayWindowDismissTimer->invalidate();
        m_overlayWindowDismissTimer.reset();
        m_isOverlayUISetup = false;
    }
}

void HCSegmentedScrubber::viewDidMoveToWindow()
{
    HCTextField::viewDidMoveToWindow();
    // The cell's layout is discarded before the areas are rebuilt, because their rectangles come
    // from the cell and would otherwise be taken from the old layout.
    if (HCSegmentedScrubberCell* cell = scrubberCell())
        cell->invalidateLayout();
    _updateRolloverTrackingAreas();
}

void HCSegmentedScrubber::setFrameSize(plat::Size size)
{
    // The superclass sets the new size first, since both the layout and the tracking areas are
    // worked out from `bounds()`. The order of the three steps matters.
    HCTextField::setFrameSize(size);
    if (HCSegmentedScrubberCell* cell = scrubberCell())
        cell->invalidateLayout();
    _updateRolloverTrackingAreas();
}

void HCSegmentedScrubber::resetCursorRects()
{
    if (HCSegmentedScrubberCell* cell = scrubberCell())
        cell->resetCursorRect(bounds(), this);
}

void HCSegmentedScrubber::setControlSize(plat::ControlSize size)
{
    HCTextField::setControlSize(size);
    // The button rectangles come from the cell and can differ between control sizes, so the areas
    // are renewed after the superclass has applied the size.
    _updateRolloverTrackingAreas();
}

void HCSegmentedScrubber::updateCell(const plat::Ref<plat::Cell>& cell)
{
    // Without a focus ring a redraw of the whole control is enough, and the superclass's update is
    // skipped.
    if (HCSegmentedScrubberCell* own = scrubberCell(); own && own->focusRingType() == plat::FocusRingType::None) {
        setNeedsDisplay(true);
        return;
    }
    HCTextField::updateCell(cell);
}

void HCSegmentedScrubber::updateCellInside(const plat::Ref<plat::Cell>& cell)
{
    // The cursor areas are set by the cell, so a change inside it makes the window ask for them
    // again through `resetCursorRects`.
    if (plat::Ref<plat::Window> w = window())
        w->invalidateCursorRectsForView(selfAs<plat::View>());
    HCTextField::updateCellInside(cell);
}

void HCSegmentedScrubber::prepareForInterfaceBuilder()
{
    invalidateIntrinsicContentSize();
    sizeToFit();
}

bool HCSegmentedScrubber::sendAction(plat::Selector action, const plat::Ref<plat::Object>& to)
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    // Read once before anything is sent. Both the start and the end message use this value, so a
    // target gets either the pair or neither, even if the cell's flag changes during the action.
    const bool notified = cell && cell->targetNotified();
    plat::Ref<plat::Object> cellObject = cell ? this->cell() : nullptr;
    auto tell = [&](std::string_view selector) {
        const plat::Selector name(selector);
        // Both messages are optional for the target: they go out only if it responds to the
        // selector, and an action without an explicit target skips them.
        if (!notified && to && to->respondsToSelector(name))
            to->perform(name, cellObject);
    };
    tell("startSegmentedScrubberAction:");
    const bool sent = HCTextField::sendAction(action, to);
    // Cleared only after the action has been sent, so the target can still ask for the kind of
    // action while it runs. By the time the end message arrives it is already reset.
    if (cell)
        cell->_setActionType(HCSegmentedScrubberCell::NoAction);
    tell("endSegmentedScrubberAction:");
    return sent;
}

void HCSegmentedScrubber::cancel(const plat::Ref<plat::Object>&)
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    plat::Ref<plat::Window> w = window();
    if (!cell || !cell->isEditing() || !w)
        return;
    // The old text is put back before editing ends, so what the end of the edit picks up is the
    // previous string and not the typed one. Without a previous string the editor is emptied.
    if (plat::Ref<plat::TextView> editor = currentEditor())
        editor->setString(cell->_previousString().value_or(""));
    w->endEditingFor(cell->self());
    // In bezel style the control goes back to the selected state, so the keys can go on stepping
    // after a cancelled edit.
    if (cell->isBezelStyle())
        cell->enterSelectedState();
}

bool HCSegmentedScrubber::abortEditing()
{
    HCSegmentedScrubberCell* cell = scrubberCell();
    if (cell && cell->isEditing()) {
        plat::Dictionary info;
        info[std::string(plat::TextMovementUserInfoKey)] = plat::Value(std::int64_t { 23 });
        // The cell leaves its edit state through a notification, so one is made by hand with a
        // text movement entry in its dictionary. It is passed directly to the cell and not posted.
        plat::Ref<plat::Notification> note
            = plat::Notification::create("NSQorSegmentedScrubberAbortingEditing", nullptr, std::move(info));
        if (plat::Ref<plat::TextView> editor = currentEditor())
            editor->setString(cell->_previousString().value_or(""));
        // The cell is out of its edit state, with the old text restored, before the superclass
        // aborts whatever is left. The returned value is the superclass's alone.
        cell->exitEditStateWithNotification(note);
    }
    const bool aborted = HCTextField::abortEditing();
    // If the control still has the focus after the abort, it hands it to the next responder.
    // Without one it keeps the focus.
    if (plat::Ref<plat::Window> w = window(); w && isFirstResponder()) {
        if (plat::Ref<plat::Responder> next = nextResponder())
            w->makeFirstResponder(next);
    }
    return aborted;
}
