// The segmented scrubber cell's styles, colours and drawing.
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Controls/HCTextFieldCell.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCPlatformExtensions.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"
#include "Framework/Scrubbers/Internal/HCScrubberTableSupport.h"
#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// Switches the segmented scrubber cell between its styles, chooses its colours and paints it.
// setStyle() is the hub: it stores the style, then resets layout, buttons and default appearance,
// and the colour getters and drawing methods branch on the stored style. Custom colours win over
// the style's own, but a style change drops them, so they must be set after it. Drawing first
// settles the control view, which can itself change the style, then paints from back to front.
// Focus, scrubbing and segment focus in m_flags decide which highlight appears, while carets and
// scrubbing arrows are handed to the control.
plat::Ref<plat::Color> disabledControlText()
{
    return plat::Color::systemColorNamed("disabledControlTextColor");
}

} // namespace

// Styles ---------------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::setStyle(std::uint64_t newStyle)
{
    // Anything above the last style is held to it. The parameter is unsigned, so a caller with a
    // signed number has to raise negatives to 0 itself, as the decoders do.
    const auto clamped = static_cast<std::uint32_t>(std::min<std::uint64_t>(newStyle, kHCSegmentedScrubberLastStyle));
    // Stored before the calls below, because they ask the cell for its current style.
    m_flags.style = clamped;
    TextFieldCell::setBezeled(clamped == BezelStyle);
    TextFieldCell::setBordered(clamped == BezelStyle);
    if (clamped == BezelStyle) {
        setBezelStyle(plat::TextFieldBezelStyle::Rounded);
        // Only the display style may keep scaling. setScalesTextToFit() guards the same rule from
        // the other side.
        m_flags.scalesTextToFit = false;
    } else if (clamped != DisplayStyle) {
        m_flags.scalesTextToFit = false;
    }
    invalidateLayout();
    resetButtonCells();
    // There is no test for an unchanged style, so setting the current style again also drops
    // custom colours, font and alignment.
    resetDefaultAppearance();
    markControlViewNeedsDisplay();
}

// Returns colours, alignment, bezel and font to the defaults of the style now stored. Whatever a
// caller wants to differ must be set after this has run.
void HCSegmentedScrubberCell::resetDefaultAppearance()
{
    m_customBackgroundColor = nullptr;
    m_customTextColor = nullptr;
    m_nonScrubbingTextColor = nullptr;
    m_rolloverBackgroundColor = nullptr;
    // Colours and flags are cleared together: the getters look at the colours, while the archive
    // also stores the flags.
    m_flags.hasCustomBackgroundColor = false;
    m_flags.hasCustomTextColor = false;
    m_flags.hasCustomNonScrubbingTextColor = false;
    m_flags.hasCustomRolloverBackgroundColor = false;
    setAlignment(plat::TextAlignment::Center);
    // The remembered tag belongs to the old look, and the next drawing works out a new one where
    // the style uses it.
    m_rolloverSegmentTag = NoSegmentTag;
    TextFieldCell::setBordered(false);
    TextFieldCell::setBezeled(isBezelStyle());
    setBezelStyle(plat::TextFieldBezelStyle::Rounded);
    applyFontForStyle();
}

// Digits of equal width keep the value from shifting sideways as it changes. The display style has
// a fixed 24 points, while the other styles follow the control size.
void HCSegmentedScrubberCell::applyFontForStyle()
{
    if (isDisplayStyle())
        setFont(plat::Font::monospacedDigitSystemFontOfSize(24.0, plat::FontWeight::UltraLight));
    else
        setFont(plat::Font::monospacedDigitSystemFontOfSize(
            plat::Font::systemFontSizeForControlSize(controlSize()), plat::FontWeight::Regular));
}

// A request to scale is ignored outside the display style; turning scaling off is accepted in
// every style.
void HCSegmentedScrubberCell::setScalesTextToFit(bool scales)
{
    if (scales && !isDisplayStyle())
        return;
    m_flags.scalesTextToFit = scales;
    invalidateLayout();
}

void HCSegmentedScrubberCell::setControlSize(plat::ControlSize size)
{
    // Leaving early for an unchanged size also protects the font, which applyFontForStyle() would
    // otherwise replace.
    if (size == controlSize())
        return;
    // The base class has to hold the new size before the font is chosen, since applyFontForStyle()
    // reads controlSize().
    TextFieldCell::setControlSize(size);
    applyFontForStyle();
    // Either button may be null, as not every cell has them.
    for (const plat::Ref<HCButtonCell>& button : { m_incrementButtonCell, m_decrementButtonCell })
        if (button)
            button->setControlSize(size);
    // The arrows follow the size: a button's side does, so its picture must too.
    updateButtonCellImages();
}

// The rounded bezel leaves the corners of the frame uncovered, so what lies behind must still be
// drawn even when the cell has a background.
bool HCSegmentedScrubberCell::isOpaque() const
{
    return drawsBackground() && !isBezelStyle();
}

void HCSegmentedScrubberCell::setState(std::int64_t newState)
{
    // The state is read back after the base call and compared with the old one, so the control is
    // told only of a real change, even if the base class stored something other than newState.
    const std::int64_t before = state();
    TextFieldCell::setState(newState);
    if (state() != before)
        if (auto control = std::dynamic_pointer_cast<plat::Control>(controlView()))
            control->updateCellInside(selfAs<plat::Cell>());
}

// In the table-cell style the inner text cell, if there is one, has to agree with this cell about
// focus.
void HCSegmentedScrubberCell::setShowsFirstResponder(bool shows)
{
    TextFieldCell::setShowsFirstResponder(shows);
    if (isTableCellStyle() && m_textCell)
        m_textCell->setShowsFirstResponder(shows);
}

// Called at the start of each drawing. The style test also runs when the view is unchanged, so a
// cell whose style was changed while in a table returns to the table-cell style at the next
// drawing.
void HCSegmentedScrubberCell::updateControlView(const plat::Ref<plat::View>& view)
{
    if (view != controlView())
        setControlView(view);
    if (isTableView(view.get()) && !isTableCellStyle())
        setStyle(TableCellStyle);
}

// Fits the style to the new home: a table cell moved into a scrubber control takes the bezel
// style, and another cell moved into a table takes the table-cell style. Otherwise the style
// stays, as when a table cell's view is set to null. A switch goes through setStyle() and so loses
// custom colours.
void HCSegmentedScrubberCell::setControlView(const plat::Ref<plat::View>& view)
{
    TextFieldCell::setControlView(view);
    if (isTableCellStyle()) {
        if (dynamic_cast<HCSegmentedScrubberControlInterface*>(view.get()))
            setStyle(BezelStyle);
    } else if (isTableView(view.get())) {
        setStyle(TableCellStyle);
    }
}

plat::Rect HCSegmentedScrubberCell::roundBezelRectForBounds(const plat::Rect& bounds) const
{
    // Used for a control size that none of the cases below names.
    double height = 15.0;
    switch (controlSize()) {
    case plat::ControlSize::Regular:
        height = 22.0;
        break;
    case plat::ControlSize::Small:
        height = 19.0;
        break;
    case plat::ControlSize::Mini:
        height = 16.0;
        break;
    }
    // Rounds half the spare height to a whole number, with halves going up. For a height of 25 and
    // a regular bezel of 22 the spare is 3, half is 1.5, adding 0.5001 gives 2.0001, and the
    // result is 2.
    return plat::makeRect(
        bounds.origin.x, std::floor((bounds.size.height - height) / 2 + 0.5001), bounds.size.width, height);
}

// Gives the area the scrubbing arrows are placed around, which is the visible shape of the value
// in each style: pill, bezel or run of segments. The display style uses the whole frame.
plat::Rect HCSegmentedScrubberCell::_bezelFrameForScrubbingArrowsInFrame(const plat::Rect& frame) const
{
    switch (style()) {
    case TableCellStyle:
        return rolloverPillRectInFrame(frame);
    case BezelStyle:
        return roundBezelRectForBounds(frame);
    case RevealedStyle:
        // Without segments the last index would be -1, so an empty rectangle is returned before
        // any segment is asked for.
        if (m_segmentCount <= 0)
            return plat::integralRect(plat::Rect {});
        // Segments lie side by side, so joining the first and the last covers those between them.
        // Rounding to whole units keeps the edges sharp.
        return plat::integralRect(plat::unionRect(segmentFrameForIndex(0), segmentFrameForIndex(m_segmentCount - 1)));
    default:
        return frame;
    }
}

void HCSegmentedScrubberCell::drawRoundBezelWithFrame(const plat::Rect&, plat::View* view)
{
    if (!m_backgroundCell) {
        m_backgroundCell = HCTextFieldCell::create();
        m_backgroundCell->setBezelStyle(plat::TextFieldBezelStyle::Rounded);
        m_backgroundCell->setTitle("");
        m_backgroundCell->setPlaceholderString("");
    }
    m_backgroundCell->setControlSize(controlSize());
    m_backgroundCell->setControlView(view ? std::static_pointer_cast<plat::View>(view->self()) : nullptr);
    m_backgroundCell->setControlView(nullptr);
}

// Colours -------------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::setCustomTextColor(plat::Ref<plat::Color> color)
{
    m_customTextColor = std::move(color);
    // Tests the member, because the parameter has just been moved from.
    m_flags.hasCustomTextColor = m_customTextColor != nullptr;
    // The prepared string is later drawn without naming a colour, so the layout has to be redone
    // for a new text colour to show.
    invalidateLayout();
}

void HCSegmentedScrubberCell::setCustomNonScrubbingTextColor(plat::Ref<plat::Color> color)
{
    m_nonScrubbingTextColor = std::move(color);
    m_flags.hasCustomNonScrubbingTextColor = m_nonScrubbingTextColor != nullptr;
    invalidateLayout();
}

// Outside the display style a colour is refused without notice, while null is accepted in every
// style so that a colour can be removed. Text layout does not depend on it and stays valid.
void HCSegmentedScrubberCell::setCustomBackgroundColor(plat::Ref<plat::Color> color)
{
    if (color && !isDisplayStyle())
        return;
    m_customBackgroundColor = std::move(color);
    m_flags.hasCustomBackgroundColor = m_customBackgroundColor != nullptr;
}

// Follows the same rule as the custom background: colours in the display style only, null at any
// time.
void HCSegmentedScrubberCell::setCustomRolloverBackgroundColor(plat::Ref<plat::Color> color)
{
    if (color && !isDisplayStyle())
        return;
    m_rolloverBackgroundColor = std::move(color);
    m_flags.hasCustomRolloverBackgroundColor = m_rolloverBackgroundColor != nullptr;
}

// Picks the colour by falling through conditions from strongest to weakest: custom colour, style,
// then for the revealed style disabled, not editable, scrubbing and rollover. Moving a test
// changes which state wins when several hold.
plat::Ref<plat::Color> HCSegmentedScrubberCell::textColor() const
{
    if (m_customTextColor)
        return m_customTextColor;
    switch (style()) {
    case DisplayStyle:
        return isEnabled() ? HCColor::segmentedScrubberDisplayTextColor()
                           : HCColor::segmentedScrubberDisplayNonScrubbingTextColor();
    case BezelStyle:
        return TextFieldCell::textColor();
    case TableCellStyle:
        if (!isEnabled())
            return disabledControlText();
        // Tested before the pills, so text being edited keeps the selection colour even with the
        // pointer over it.
        if (m_flags.needsSelectedTextColorForEditing)
            return HCColor::selectedTextColor();
        if (showingScrubbingPill() || showingRolloverPillIfNotScrubbing())
            return HCColor::segmentedScrubberTableRolloverTextColor();
        return TextFieldCell::textColor();
    default:
        break;
    }
    // The other three styles have returned by now, so the rest concerns the revealed style.
    if (!isEnabled())
        return disabledControlText();
    if (!isEditable())
        return HCColor::revealedSegmentedScrubberNormalTextColor();
    if (m_flags.isScrubbing) {
        switch (m_flags.valueChangeWhenScrubbing) {
        case -1:
            return HCColor::revealedSegmentedScrubberIncreasedValueColor();
        case 1:
            return HCColor::revealedSegmentedScrubberDecreasedValueColor();
        default:
            return HCColor::revealedSegmentedScrubberStableValueColor();
        }
    }
    // Focus on the whole value hides the rollover colour, while focus on one segment does not. An
    // emphasized enclosing pane brings the colour out either way.
    const bool focusedOnWholeValue = m_flags.hasFocus && !m_flags.isSegmentFocus;
    if ((rolloverState() == 1 && !focusedOnWholeValue) || isEnclosingPaneEmphasized(controlView()))
        return HCColor::revealedSegmentedScrubberRolloverTextColor();
    return HCColor::revealedSegmentedScrubberNormalTextColor();
}

plat::Ref<plat::Color> HCSegmentedScrubberCell::textColor(plat::View*) const
{
    return textColor();
}

// The colour for the parts of the value that cannot be scrubbed. The bezel style has no colour of
// its own here and falls to the disabled text colour.
plat::Ref<plat::Color> HCSegmentedScrubberCell::nonScrubbingTextColor() const
{
    if (m_nonScrubbingTextColor)
        return m_nonScrubbingTextColor;
    switch (style()) {
    case DisplayStyle:
        return HCColor::segmentedScrubberDisplayNonScrubbingTextColor();
    case RevealedStyle:
        return HCColor::revealedSegmentedScrubberNonScrubbingTextColor();
    case TableCellStyle:
        return HCColor::segmentedScrubberTableNonScrubbingTextColor();
    default:
        return disabledControlText();
    }
}

// Only the table-cell and revealed styles have scrubbing colours, and only while editable. In the
// other cases the segments look like ordinary text.
plat::Ref<plat::Color> HCSegmentedScrubberCell::scrubbingTextColor() const
{
    if (isEditable()) {
        if (isTableCellStyle())
            return HCColor::segmentedScrubberTableScrubbingTextColor();
        if (isRevealedStyle()) {
            switch (m_flags.valueChangeWhenScrubbing) {
            case -1:
                return HCColor::revealedSegmentedScrubberScrubbingIncreasedValueColor();
            case 1:
                return HCColor::revealedSegmentedScrubberScrubbingDecreasedValueColor();
            default:
                return HCColor::revealedSegmentedScrubberScrubbingStableValueColor();
            }
        }
    }
    return textColor();
}

// Adds the focus highlight of the revealed style. With the whole value focused every tag gets the
// selected colour; with one segment focused, say tag 2, tag 2 gets it and tag 3 takes the normal
// scrubbing colour. Scrubbing switches the highlight off.
plat::Ref<plat::Color> HCSegmentedScrubberCell::scrubbingTextColorForSegmentTag(std::int64_t tag) const
{
    if (isRevealedStyle() && !m_flags.isScrubbing && m_flags.hasFocus
        && (!m_flags.isSegmentFocus || tag == m_selectedSegmentTag))
        return HCColor::selectedTextColor();
    return scrubbingTextColor();
}

plat::Ref<plat::Color> HCSegmentedScrubberCell::rolloverBackgroundColor() const
{
    // A custom colour exists only in the display style, since its setter refuses others and a
    // style change clears it.
    if (m_rolloverBackgroundColor)
        return m_rolloverBackgroundColor;
    switch (style()) {
    case DisplayStyle:
        return HCColor::segmentedScrubberDisplayRolloverBackgroundColor();
    case TableCellStyle:
        return isHighlighted() ? HCColor::segmentedScrubberTableSelectedRowRolloverBackgroundHUDColor()
                               : HCColor::segmentedScrubberTableRolloverBackgroundHUDColor();
    default:
        return HCColor::segmentedScrubberRolloverBackgroundColor();
    }
}

plat::Ref<plat::Color> HCSegmentedScrubberCell::selectedBackgroundColor() const
{
    if (isDisplayStyle())
        return HCColor::segmentedScrubberDisplaySelectedBackgroundColor();
    // The table-cell style draws no selection pill; it answers as the bezel style does.
    return isFocused() ? HCColor::selectedTextBackgroundHUDColor() : HCColor::secondarySelectedControlColor();
}

plat::Ref<plat::Color> HCSegmentedScrubberCell::selectedTextColor() const
{
    return HCColor::selectedTextColor();
}

// Null outside the table-cell style, so callers must test it before filling.
plat::Ref<plat::Color> HCSegmentedScrubberCell::tableScrubbingPillColor() const
{
    return isTableCellStyle() ? HCColor::segmentedScrubberTableScrubbingPillColor() : nullptr;
}

// Null outside the table-cell style as well. In a highlighted row it switches to the colour meant
// for selected rows.
plat::Ref<plat::Color> HCSegmentedScrubberCell::tableRolloverPillColor() const
{
    if (!isTableCellStyle())
        return nullptr;
    return m_flags.isInHighlightedRow ? HCColor::segmentedScrubberTableSelectedRowRolloverPillColor()
                                      : HCColor::segmentedScrubberTableRolloverPillColor();
}

plat::Ref<plat::Color> HCSegmentedScrubberCell::activeScrubbingArrowColor() const
{
    return HCColor::segmentedScrubberDisplayScrubbingActiveArrowColor();
}

plat::Ref<plat::Color> HCSegmentedScrubberCell::inactiveScrubbingArrowColor() const
{
    return HCColor::segmentedScrubberDisplayScrubbingInactiveArrowColor();
}

// Drawing -------------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::drawWithFrame(const plat::Rect& cellFrame, plat::View* view)
{
    // Must come before the base drawing, as the view may switch the style and with it the font,
    // bezel and colours.
    updateControlView(view ? std::static_pointer_cast<plat::View>(view->self()) : nullptr);
    TextFieldCell::drawWithFrame(cellFrame, view);
    // While one segment is edited the editor sits over that segment (its bezel frame is the
    // editing code's business; without one it stays where editing put it).
}

namespace {

// Whether the application lets the cell show its selection now: active, and no other window modal.
bool applicationAllowsSelection(const plat::View* view)
{
    // Without a running application, or with one in the background, no selection is shown.
    plat::Ref<plat::Application> application = plat::Application::sharedIfExists();
    if (!application || !application->isActive())
        return false;
    plat::Ref<plat::Window> modal = application->modalWindow();
    // While a modal window is up, only cells inside that window may show a selection.
    return !modal || (view && modal == view->window());
}

// Needs at least one segment, as the last index would otherwise be -1. Both uses check the count
// first.
plat::Rect wholeValueRect(const HCSegmentedScrubberCell& cell)
{
    return plat::unionRect(cell.segmentFrameForIndex(0), cell.segmentFrameForIndex(cell.segmentCount() - 1));
}

// A null colour draws nothing, so callers can pass on whatever a colour getter returns.
void fillRoundedRect(const plat::Rect& rect, double radius, const plat::Ref<plat::Color>& color)
{
    if (!color)
        return;
    color->setFill();
    plat::BezierPath::createWithRoundedRect(rect, radius, radius)->fill();
}

} // namespace

void HCSegmentedScrubberCell::drawInteriorWithFrame(const plat::Rect& frame, plat::View* view)
{
    // The pill goes down first so that the text lies on top of it. During editing it is left out,
    // because the editor covers the cell.
    if (isTableCellStyle() && !isEditing() && (rolloverState() == 1 || state() == 1))
        drawTableRolloverBackgroundInFrame(frame);
    // While the whole value is edited the editor shows the text, so highlight and string are
    // skipped; the buttons at the end are still drawn.
    if (!isEditingWholeValue()) {
        auto* control = dynamic_cast<plat::Control*>(view);
        HCSegmentedScrubberControlInterface* scrubber = scrubberControl();
        // Without a scrubber control, as in a table, there is nothing to ask about the pointer, so
        // the condition counts as met.
        const bool pointerOrFocus = !scrubber || scrubber->hasMouse() || m_flags.hasFocus;
        // A placeholder is not a real value and gets no highlight, and neither does a cell that is
        // disabled, not editable or having one of its segments edited.
        if (!m_isDisplayingPlaceHolder && applicationAllowsSelection(view) && (!control || control->isEnabled())
            && isEditable() && !(isEditing() && m_flags.editingSegment) && pointerOrFocus)
            drawSegmentSelectionOrRolloverWithFrame(frame);
        if (isBezelStyle() || isRevealedStyle()) {
            const std::int64_t index = currentRolloverSegmentIndexInFrame(frame);
            HCScrubbableFormatter* scrubbable = scrubbableFormatter();
            // Without a segment under the pointer, or with focus on a single segment, an old tag
            // must not linger from an earlier drawing.
            if (index < 0 || m_flags.isSegmentFocus || !isEnabled() || !scrubbable)
                m_rolloverSegmentTag = NoSegmentTag;
            else
                m_rolloverSegmentTag
                    = scrubbable->segmentTagForIndex(index, isEditing() ? m_previousValue : objectValue());
        }
        if (m_displayedString.length() > 0) {
            // The string is placed by hand from its measured width. In a title 100 wide starting
            // at 0, a string 40 wide begins at 30 when centred, at 2 when left-aligned and at 58
            // when right-aligned.
            const plat::Rect r = titleRectForBounds(frame);
            const double width = m_displayedString.size().width;
            double x = r.origin.x + (r.size.width - width) / 2;
            if (alignment() == plat::TextAlignment::Left)
                x = r.origin.x + 2;
            else if (alignment() == plat::TextAlignment::Right)
                x = r.origin.x + r.size.width - width - 2;
            m_displayedString.drawInRect(plat::makeRect(x, r.origin.y, width, r.size.height));
        } else {
            // With no prepared string the base class draws its own content.
            TextFieldCell::drawInteriorWithFrame(frame, view);
        }
    }
    if (m_decrementButtonCell)
        m_decrementButtonCell->drawWithFrame(decrementButtonRectForBounds(frame), view);
    if (m_incrementButtonCell)
        m_incrementButtonCell->drawWithFrame(incrementButtonRectForBounds(frame), view);
}

void HCSegmentedScrubberCell::drawSegmentSelectionOrRolloverWithFrame(const plat::Rect& frame)
{
    // The corners grow with the display font: 24 points give a radius of 2. Other styles use 1.5.
    const double radius = isDisplayStyle() && font() ? font()->pointSize() / 12 : 1.5;
    // Only the bezel style looks at the arrows, so in the other styles overArrow stays false.
    HCSegmentedScrubberControlInterface* control = isBezelStyle() ? scrubberControl() : nullptr;
    const bool overArrow = control && control->hasMouseOverArrow();
    const bool scrubbing = m_flags.isScrubbing;
    // Bezel and revealed styles show the selection while at rest, the display style only during
    // scrubbing. The table-cell style has no case here, as its pill is drawn separately.
    const bool pill = m_flags.hasFocus
        && (((isBezelStyle() || isRevealedStyle()) && !scrubbing) || (isDisplayStyle() && scrubbing));
    if (pill) {
        // May settle which segment is selected, so the index is read after it.
        setDefaultSegmentSelectionIfNecessary(!m_flags.isSegmentFocus && !m_flags.hitSegment);
        const std::int64_t index = selectedSegmentIndex();
        // Focus on the whole value needs no selected segment, only that segments exist; segment
        // focus also needs a valid index.
        if (m_segmentCount > 0 && (!m_flags.isSegmentFocus || isSegmentIndexValid(index))) {
            plat::Rect rect = m_flags.isSegmentFocus ? segmentFrameForIndex(index) : wholeValueRect(*this);
            // Takes one unit off the top and one off the bottom, so a height of 20 becomes 18
            // before rounding to whole units.
            if (isRevealedStyle())
                rect = plat::integralRect(
                    plat::makeRect(rect.origin.x, rect.origin.y + 1, rect.size.width, rect.size.height - 2));
            fillRoundedRect(rect, radius, selectedBackgroundColor());
        }
        // With the whole value focused, the caret appears only while the pointer is over an arrow.
        // An index of -1 stands for no segment and so takes the caret away.
        const bool caret = !scrubbing && _drawsCaret() && isEditable() && (m_flags.isSegmentFocus || overArrow);
        _displayCaretForSegmentIndex(caret ? index : -1);
    } else if (!scrubbing && isBezelStyle() && overArrow) {
        // Even without the focus pill, a pointer over the arrows needs a selected segment for the
        // caret to mark.
        setDefaultSegmentSelectionIfNecessary();
        _displayCaretForSegmentIndex(selectedSegmentIndex());
    } else {
        _displayCaretForSegmentIndex(-1);
    }

    // The selection is done at this point and what follows is rollover feedback, which would clash
    // with scrubbing, a focused segment or the arrow buttons.
    if (scrubbing || (m_flags.isSegmentFocus && !isDisplayStyle()) || !isEditable() || !isEnabled() || overArrow)
        return;
    const std::int64_t rollover = currentRolloverSegmentIndexInFrame(frame);
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    // In a table whose window is not key, arrows may be taken away but no new ones are shown.
    if (isTableCellStyle() && !(window && window->isKeyWindow())) {
        if (rollover < 0)
            _displayScrubbingArrowsForSegmentAtIndex(-1);
        return;
    }
    // Leaves the display and bezel styles, where an unfocused value gets a rollover background.
    // With focus the selection takes its place.
    if (!isTableCellStyle() && !isRevealedStyle() && !m_flags.hasFocus && m_segmentCount > 0)
        fillRoundedRect(wholeValueRect(*this), radius, rolloverBackgroundColor());
    // An index of -1 is passed on too, which clears arrows left at an earlier segment.
    _displayScrubbingArrowsForSegmentAtIndex(rollover);
}

// Tells whether the pointer is over the value in a key window, apart from any scrubbing. Callers
// combine it with showingScrubbingPill().
bool HCSegmentedScrubberCell::showingRolloverPillIfNotScrubbing() const
{
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    // The segment count is tested here because the last line asks for the frame of the last
    // segment.
    if (rolloverState() != 1 || !window || !window->isKeyWindow() || !isEditable() || !isEnabled() || isEditing()
        || m_segmentCount <= 0)
        return false;
    // The pointer is read in screen coordinates and has to pass through the window's before it can
    // be compared with frames in the view's.
    const plat::Point p
        = view->convertPointFromView(window->convertPointFromScreen(plat::Event::currentMouseLocation()), nullptr);
    return plat::containsPoint(plat::unionRect(rolloverFrameForIndex(0), rolloverFrameForIndex(m_segmentCount - 1)), p);
}

// Draws the pill behind a table cell's value. It needs a key window and either scrubbing or a
// pointer over the value, and gives way when the table is editing the cell at this frame.
void HCSegmentedScrubberCell::drawTableRolloverBackgroundInFrame(const plat::Rect& frame)
{
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    if (!window || !window->isKeyWindow() || !(showingScrubbingPill() || showingRolloverPillIfNotScrubbing()))
        return;
    if (tableEditsCellWithFrame(view.get(), frame))
        return;
    const plat::Rect p = rolloverPillRectInFrame(frame);
    // Half the height as radius makes both ends full half circles: a pill 16 high gets ends of
    // radius 8, leaving straight edges between them.
    const double r = p.size.height / 2;
    plat::Ref<plat::BezierPath> path = plat::BezierPath::create();
    path->moveTo({ p.origin.x + r, p.origin.y });
    // Clockwise from 270 to 90 degrees passes through 180, so this arc forms the left end. The one
    // from 90 to 270 passes through 0 and forms the right end.
    path->appendArc({ p.origin.x + r, p.origin.y + r }, r, 270, 90, plat::ArcDirection::Clockwise);
    path->lineTo({ p.origin.x + p.size.width - r, p.origin.y + p.size.height });
    path->appendArc({ p.origin.x + p.size.width - r, p.origin.y + r }, r, 90, 270, plat::ArcDirection::Clockwise);
    path->lineTo({ p.origin.x + r, p.origin.y });
    path->closePath();
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    // Saved so that the clipping to this cell's frame and the fill colour do not carry over to
    // later drawing.
    context->saveGraphicsState();
    context->clipToRect(frame);
    // Scrubbing wins over rollover when both hold.
    plat::Ref<plat::Color> colour = showingScrubbingPill() ? tableScrubbingPillColor() : tableRolloverPillColor();
    if (colour) {
        colour->setFill();
        path->fill();
    }
    context->restoreGraphicsState();
}

// The control owns the caret. Without a scrubber control, as in a table, the request is dropped.
void HCSegmentedScrubberCell::_displayCaretForSegmentIndex(std::int64_t index)
{
    if (HCSegmentedScrubberControlInterface* control = scrubberControl())
        control->_displayCaretForSegmentIndex(index);
}

// Arrows belong to the control as well, with -1 meaning that no segment has them.
void HCSegmentedScrubberCell::_displayScrubbingArrowsForSegmentAtIndex(std::int64_t index)
{
    if (HCSegmentedScrubberControlInterface* control = scrubberControl())
        control->_displayScrubbingArrowsForSegmentIndex(index);
}

// The display style turns its ring off here, and _allowFocusRing() relies on this answer to
// suppress both kinds of ring.
plat::FocusRingType HCSegmentedScrubberCell::focusRingType() const
{
    return isDisplayStyle() ? plat::FocusRingType::None : TextFieldCell::focusRingType();
}

bool HCSegmentedScrubberCell::_allowFocusRing() const
{
    return isFocused() && isEnabled() && focusRingType() != plat::FocusRingType::None;
}

// The ring around the whole cell. It steps aside while a single segment is edited and during
// scrubbing.
bool HCSegmentedScrubberCell::_drawBezelFocusRing() const
{
    return _allowFocusRing() && !(isEditing() && m_flags.editingSegment) && !m_flags.isScrubbing && isEditable();
}

// The ring for editing. It covers one edited segment in any style that allows a ring, and in the
// revealed style also editing of the whole value.
bool HCSegmentedScrubberCell::_drawEditFocusRing() const
{
    return _allowFocusRing() && ((isEditing() && m_flags.editingSegment) || (isEditing() && isRevealedStyle()));
}

plat::Rect HCSegmentedScrubberCell::_focusRingFrameForFrame(const plat::Rect& frame, const plat::Rect& cellFrame) const
{
    // Negative insets grow the rectangle by one unit on each side, so a cell of 20 by 10 gets a
    // ring frame of 22 by 12.
    if (isTableCellStyle())
        return plat::insetRect(cellFrame, -1, -1);
    return TextFieldCell::_focusRingFrameForFrame(frame, cellFrame);
}

// The two conditions can overlap, as when a revealed cell is edited as a whole, so they are joined
// and not treated as alternatives.
bool HCSegmentedScrubberCell::_shouldDrawFocusRing(plat::View*) const
{
    return _drawBezelFocusRing() || _drawEditFocusRing();
}
