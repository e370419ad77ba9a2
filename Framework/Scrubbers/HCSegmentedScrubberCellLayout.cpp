// The segmented scrubber cell's text and segment layout, its geometry and its step buttons.
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Scrubbers/HCScrubberSupport.h"
#include "Framework/Scrubbers/HCSegmentedScrubberControlInterface.h"
#include "Framework/Scrubbers/Internal/HCScrubberStepButtons.h"
#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Formatter.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/LayoutManager.h"
#include "Platform/Graphics/TextContainer.h"
#include "Platform/Graphics/TextStorage.h"
#include "Platform/UI/Window.h"

#include <array>
#include <cmath>

namespace {

constexpr std::string_view SourcePath = "Framework/HCSegmentedScrubberCell";
// The text container keeps this much free at each end of a line, so the first segment of a
// left-aligned value is measured 2 units in from the frame's edge.
constexpr double LineFragmentPadding = 2.0;

plat::Ref<plat::Color> orControlText(plat::Ref<plat::Color> color)
{
    return color ? color : plat::Color::systemColorNamed("controlTextColor");
}

// Equal text in equal runs.
bool sameText(const plat::AttributedString& a, const plat::AttributedString& b)
{
    // Comparing the run counts first keeps the index into b's runs within range below. Text that
    // looks the same but is split into runs differently counts as different.
    if (a.string() != b.string() || a.runs().size() != b.runs().size())
        return false;
    for (std::size_t i = 0; i < a.runs().size(); ++i) {
        const auto& x = a.runs()[i];
        const auto& y = b.runs()[i];
        if (x.location != y.location || x.length != y.length || !(x.attributes == y.attributes))
            return false;
    }
    return true;
}

// The process-wide text offset cache: 16 entries replaced in rotation, oldest first.
struct TextOffsetEntry {
    double frameWidth {};
    plat::TextAlignment alignment {};
    plat::Ref<plat::Font> font;
    int typesetterBehavior {};
    double xOffset {};
    double yOffset {};
};

// Count grows to the array's size and stays there, while next goes on round the array. Once the
// cache is full, next therefore points at the oldest entry.
struct TextOffsetCache {
    std::array<TextOffsetEntry, HCSegmentedScrubberCell::TextOffsetCacheSize> entries;
    std::size_t count {};
    std::size_t next {};
};

TextOffsetCache& textOffsetCache()
{
    static TextOffsetCache s_cache;
    return s_cache;
}

} // namespace

// Layout -----------------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::layoutTextAndSegmentsWithFrame(const plat::Rect& frame, bool doDraw)
{
    m_flags.performingLayout = true;
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    // Only a drawing pass outside an edit with a null value counts as a placeholder draw; it
    // switches the segment highlight off.
    const bool placeholderDraw = doDraw && !isEditing() && objectValue().isNull();
    const bool revealed = isRevealedStyle();
    const bool highlight = !placeholderDraw && (m_flags.isScrubbing || isFocused() || hasSegmentFocus()) && !revealed;
    // The revealed style emphasises the segment under the mouse, the other styles the selected
    // one. Without a scrubbable formatter the range is empty.
    const std::int64_t tag = revealed ? m_rolloverSegmentTag : m_selectedSegmentTag;
    const plat::Range segment
        = scrubbable ? scrubbable->substringRangeForSegmentWithTag(tag, currentObjectValue()) : plat::Range { 0, 0 };

    // A segment edit keeps the string already on display and does not ask for the active one.
    const std::string text = m_flags.editingSegment ? m_displayedString.string() : _activeStringValue();
    // The text objects are made once and kept. Invalidating the layout here makes this first pass
    // go on to measure.
    if (!m_textStorage) {
        m_textStorage = plat::TextStorage::create(
            plat::AttributedString(text.empty() ? PlaceholderStringForSegmentLayout() : std::string_view(text)));
        m_layoutManager = plat::LayoutManager::create();
        m_textContainer = plat::TextContainer::create(frame.size);
        m_textContainer->setLineFragmentPadding(LineFragmentPadding);
        m_layoutManager->setTextContainer(m_textContainer);
        m_textStorage->addLayoutManager(m_layoutManager);
        invalidateLayout();
    }
    // The text objects only measure: they need the text only when the segments are measured.
    if (!m_flags.isLayoutValid) {
        // A new frame size, font or text reaches the segment bounds only through this block.
        // Unless the layout has been invalidated, the bounds of the last measurement stand.
        m_textContainer->setSize(frame.size);
        plat::TextAttributes attributes;
        attributes.font = font();
        attributes.paragraphStyle.alignment = alignment();
        // One line, as the cell draws it: a value wider than the frame runs past its edge.
        attributes.paragraphStyle.lineBreakMode = plat::LineBreakMode::ByClipping;
        // The text has to be in the storage before measureSegments asks the layout manager for
        // glyph rectangles.
        m_textStorage->setAttributedString(plat::AttributedString(text, attributes));
        measureSegments(frame);
    }
    // The colours are worked out on each pass, even with valid bounds, because focus, scrubbing
    // and rollover change them without moving a segment.
    colourDisplayedString(placeholderDraw, revealed, highlight, segment);
    m_flags.performingLayout = false;
    m_flags.isLayoutValid = true;
}

// Asks the formatter for the count, then for each segment's tag and character range, and turns the
// range into a rectangle through the layout manager. All three questions use the same value, so
// the tags and ranges agree with the count.
void HCSegmentedScrubberCell::measureSegments(const plat::Rect& frame)
{
    HCScrubbableFormatter* scrubbable = scrubbableFormatter();
    // During an edit the value from before it is measured, so that the segments stay where they
    // were while the user types.
    const plat::Value value = (m_isEditing || m_flags.editingSegment) ? m_previousValue : _activeObjectValue();
    // A negative count from the formatter is raised to 0, since the cast in the resize would make
    // it enormous.
    m_segmentCount = scrubbable ? std::max<std::int64_t>(0, scrubbable->segmentCountInObjectValue(value)) : 0;
    m_segmentBounds.resize(static_cast<std::size_t>(m_segmentCount));
    plat::Ref<plat::View> view = controlView();
    // The segments are centred in the control view's height where there is a view, and in the
    // given frame's height only without one.
    const double height = view ? view->bounds().size.height : frame.size.height;
    const plat::Ref<plat::Font>& cellFont = font();
    const double descender = cellFont ? cellFont->descender() : 0;
    const double capHeight = cellFont ? cellFont->capHeight() : 0;
    for (std::int64_t i = 0; i < m_segmentCount; ++i) {
        const std::int64_t tag = scrubbable->segmentTagForIndex(i, value);
        const plat::Range range = scrubbable->substringRangeForSegmentWithTag(tag, value);
        const plat::Rect glyphs = m_layoutManager->boundingRectForCharacterRange(range);
        // The glyphs are centred vertically and then shifted by the descender, which is normally
        // negative: height 22, glyph height 17 and descender -3 give (22 - 17) / 2 + 3 = 5.5. The
        // rectangle is as tall as the capitals and 1 unit narrower than the glyphs.
        m_segmentBounds[static_cast<std::size_t>(i)] = plat::makeRect(glyphs.origin.x + frame.origin.x,
            (height - glyphs.size.height) / 2 - descender, glyphs.size.width - 1, capHeight);
    }
    // The rollover areas depend on the bounds just measured, so the control renews them after the
    // loop.
    if (HCSegmentedScrubberControlInterface* control = scrubberControl())
        control->_updateRolloverTrackingAreas();
}

// Builds the string to show out of up to three colour runs: the text before the split, an
// emphasised run and the rest. A split equal to the length means there is no emphasis, and the
// plain branch colours the text instead.
void HCSegmentedScrubberCell::colourDisplayedString(
    bool placeholderDraw, bool revealed, bool highlight, plat::Range segment)
{
    const std::uint64_t length
        = m_flags.editingSegment ? m_displayedString.length() : plat::AttributedString(_activeStringValue()).length();
    const std::uint64_t segmentStart = segment.location, segmentLength = segment.length;
    // For "01:02:03:04", length 11, with segment {3, 2}: a focused segment splits at 3 and
    // emphasises 3 to 5, while scrubbing splits at 5 and gives 5 to 11 the non-scrubbing colour.
    std::uint64_t split = length;
    if (placeholderDraw || (!revealed && !highlight))
        split = length;
    else if (revealed)
        split = segmentLength > 0 ? segmentStart : length;
    else if (m_flags.isScrubbing)
        split = segmentStart + segmentLength;
    else if (hasSegmentFocus())
        split = segmentStart;

    // In a segment edit the base is the whole string from before the edit, so the other segments
    // stay visible around the editor.
    plat::AttributedString base = m_flags.editingSegment
        ? plat::AttributedString(m_previousString.value_or(std::string()))
        : attributedStringValue();
    const plat::Ref<plat::Font>& cellFont = font();
    auto colourRun = [&](plat::Range range, const plat::Ref<plat::Color>& colour) {
        // The base can be shorter than the length the split was worked out from. A range past its
        // end is skipped whole: {5, 6} in a base of 9 reaches 11 and colours nothing.
        if (range.length == 0 || range.location + range.length > base.length())
            return;
        base.modifyAttributes(range, [&](plat::TextAttributes& a) { a.color = orControlText(colour); });
    };
    auto addFont = [&] {
        if (cellFont && base.length() > 0)
            base.modifyAttributes({ 0, base.length() }, [&](plat::TextAttributes& a) { a.font = cellFont; });
    };
    const std::optional<std::string> placeholderText = _placeHolderStringformatterTypeBased();
    if (split < length) {
        colourRun({ 0, split }, textColor());
        plat::Ref<plat::Color> emphasis;
        std::uint64_t runLength = 0;
        if (revealed) {
            emphasis = scrubbingTextColorForSegmentTag(m_rolloverSegmentTag);
            runLength = segmentLength;
        } else if (m_flags.isScrubbing) {
            emphasis = nonScrubbingTextColor();
            runLength = length - split;
        } else {
            // The segment being edited is drawn in the clear colour, so that its old text does not
            // show beneath the editor's.
            emphasis = m_flags.editingSegment ? plat::Color::systemColorNamed("clearColor") : selectedTextColor();
            runLength = segmentLength;
        }
        colourRun({ split, runLength }, emphasis);
        if (split + runLength < length)
            colourRun({ split + runLength, length - split - runLength },
                revealed && m_flags.isScrubbing ? nonScrubbingTextColor() : textColor());
        // The font goes on after the colours and changes only the font attribute, so the runs keep
        // their colours.
        addFont();
        m_isDisplayingPlaceHolder = base.length() == 0 && placeholderText;
        if (m_isDisplayingPlaceHolder)
            base = plat::AttributedString(*placeholderText, plat::TextAttributes { cellFont, nullptr });
    } else {
        const plat::Ref<plat::Color> plain = orControlText(textColor());
        HCScrubbableFormatter* scrubbable = scrubbableFormatter();
        // A location of NotFound means the formatter names no secondary range.
        const plat::Range secondary
            = scrubbable && scrubbable->answersCompanion(HCScrubbableCompanion::SecondaryColorRange)
            ? scrubbable->secondaryColorRange(objectValue())
            : plat::Range { plat::NotFound, 0 };
        if (secondary.location != plat::NotFound) {
            const plat::Ref<plat::Color> dim = orControlText(nonScrubbingTextColor());
            // A secondary range at the start dims only that part: {0, 3} in a text of 11 leaves 3
            // to 11 in the plain colour.
            if (secondary.location == 0 && secondary.length < length) {
                base.setAttributes(
                    plat::TextAttributes { cellFont, plain }, { secondary.length, length - secondary.length });
                base.setAttributes(plat::TextAttributes { cellFont, dim }, { 0, secondary.length });
            } else if (base.length() > 0) {
                base.setAttributes(plat::TextAttributes { cellFont, dim }, { 0, base.length() });
            }
        } else if (base.length() == length && length > 0) {
            base.setAttributes(plat::TextAttributes { cellFont, plain }, { 0, length });
        }
        m_isDisplayingPlaceHolder = base.length() == 0 && placeholderText;
        if (m_isDisplayingPlaceHolder)
            base = plat::AttributedString(*placeholderText, plat::TextAttributes { cellFont, plain });
        addFont();
    }
    // The stored string is replaced only if text or attributes differ, so a pass that changes
    // nothing leaves it untouched.
    if (!sameText(base, m_displayedString))
        m_displayedString = std::move(base);
}

// While the whole value is being edited the layout is left alone unless the caller insists, as
// trackingRectCountForCellFrame does.
void HCSegmentedScrubberCell::updateSegmentLayoutWithFrame(const plat::Rect& cellFrame, bool isRequired)
{
    if (!isRequired && isEditingWholeValue())
        return;
    layoutTextAndSegmentsWithFrame(titleRectForBounds(cellFrame), false);
}

// The measured bounds grown by 1 on all sides: (40, 5, 15, 9) gives (39, 4, 17, 11). A bad index
// is reported and gives an empty rectangle, so the bounds array is not read out of range.
plat::Rect HCSegmentedScrubberCell::segmentFrameForIndex(std::int64_t index) const
{
    if (!isSegmentIndexValid(index)) {
        plat::assertionFailureInMethod("segmentFrameForIndex:", this, SourcePath, __LINE__,
            "Improper segmentIndex: " + std::to_string(index) + " in segmentCount: " + std::to_string(m_segmentCount)
                + ". Could be wrong results from NSQorScrubbableFormat protocol methods in "
                + (formatter() ? formatter()->className() : std::string("(null)")) + ".");
        return {};
    }
    return plat::insetRect(m_segmentBounds[static_cast<std::size_t>(index)], -1, -1);
}

// Rounded outwards to whole units, then 1 taller at top and bottom but no wider: (40.4, 5.5, 15.2,
// 9) rounds to (40, 5, 16, 10) and ends as (40, 4, 16, 12).
plat::Rect HCSegmentedScrubberCell::rolloverFrameForIndex(std::int64_t index) const
{
    if (!isSegmentIndexValid(index)) {
        plat::assertionFailureInMethod("rolloverFrameForIndex:", this, SourcePath, __LINE__,
            "Improper segmentIndex: " + std::to_string(index) + " in segmentCount: " + std::to_string(m_segmentCount)
                + ". Could be wrong results from NSQorScrubbableFormat protocol methods in "
                + (formatter() ? formatter()->className() : std::string("(null)")) + ".");
        return {};
    }
    return plat::insetRect(plat::integralRect(m_segmentBounds[static_cast<std::size_t>(index)]), 0, -1);
}

// Narrows the platform's title rectangle so that the text stays 2 units clear of each step button.
// If title and bezel both span 0 to 100 and the buttons are 15 wide, the left one ends at 18.5 and
// the title starts at 20.5; the right one starts at 81.5 and the title ends at 79.5.
plat::Rect HCSegmentedScrubberCell::titleRectForBounds(const plat::Rect& bounds) const
{
    plat::Rect rect = TextFieldCell::titleRectForBounds(bounds);
    if (m_decrementButtonCell) {
        const plat::Rect left = decrementButtonRectForBounds(bounds);
        const double offset = (plat::maxX(left) + 2) - bounds.origin.x;
        // A title that already clears the button is left alone, so it is not moved back towards
        // the button.
        if (offset > 0) {
            rect.origin.x += offset;
            rect.size.width -= offset;
        }
    }
    if (m_incrementButtonCell) {
        const plat::Rect right = incrementButtonRectForBounds(bounds);
        const double offset = plat::maxX(rect) - (right.origin.x - 2);
        if (offset > 0)
            rect.size.width -= offset;
    }
    return rect;
}

plat::Size HCSegmentedScrubberCell::cellSizeForBounds(const plat::Rect& bounds) const
{
    plat::Size size = TextFieldCell::cellSizeForBounds(bounds);
    if (isBezelStyle()) {
        const double width = std::ceil(size.width);
        const plat::Rect at { bounds.origin, { width, size.height } };
        const plat::Rect left = decrementButtonRectForBounds(at);
        const plat::Rect right = incrementButtonRectForBounds(at);
        size.width = width + left.size.width + right.size.width + left.origin.x + right.size.width + 2;
    }
    return size;
}

// Measures the cell for a given value and leaves the bounds in place for
// trackingRectForCellFrameAtIndex. The cell keeps the value it was given.
std::int64_t HCSegmentedScrubberCell::trackingRectCountForCellFrame(const plat::Rect& frame, const plat::Value& value)
{
    // An empty frame is turned away before the cell's value is touched.
    if (frame.size.width == 0 || frame.size.height == 0)
        return 0;
    setObjectValue(value);
    const bool wasEditing = m_isEditing;
    // With the flag down, measureSegments reads the active value just set and not the one cached
    // for the edit. The flag goes back up below.
    if (wasEditing && !m_flags.isInHighlightedRow)
        m_isEditing = false;
    invalidateLayout();
    updateSegmentLayoutWithFrame(frame, true);
    const std::int64_t count = m_segmentCount;
    if (wasEditing) {
        // The bounds now belong to the value passed in, so the next layout has to measure again
        // for the edit.
        invalidateLayout();
        m_isEditing = true;
    }
    return count;
}

// The frame is not used: the rectangle comes from the last layout, so
// trackingRectCountForCellFrame must have run for the same frame first.
plat::Rect HCSegmentedScrubberCell::trackingRectForCellFrameAtIndex(const plat::Rect&, std::int64_t index) const
{
    return rolloverFrameForIndex(index);
}

// The padding grows with the capital height but not below 1 across and 2 down. A cap height of 9
// gives those minimums; 21 gives 1.5 and 3.5, which round to 2 and 4 in the default rounding mode.
plat::Size HCSegmentedScrubberCell::segmentPadding() const
{
    const float cap = font() ? static_cast<float>(font()->capHeight()) : 0.0f;
    const float horizontal = std::max(cap / 14.0f, 1.0f);
    const float vertical = std::max(cap / 6.0f, 2.0f);
    return { std::nearbyint(double(horizontal)), std::nearbyint(double(vertical)) };
}

// Gives -1 when there is no window, when the mouse is outside the frame or when it is between
// segments. The layout runs first, since the hit test uses the bounds it measures.
std::int64_t HCSegmentedScrubberCell::currentRolloverSegmentIndexInFrame(const plat::Rect& frame)
{
    layoutTextAndSegmentsWithFrame(titleRectForBounds(frame), false);
    if (isTableCellStyle() && rolloverState() != 1)
        return -1;
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    if (!window)
        return -1;
    // The pointer's present position is read, not an event's, and converted from the screen to the
    // window and then to the view. A null source view stands for window coordinates.
    const plat::Point inWindow = window->convertPointFromScreen(plat::Event::currentMouseLocation());
    const plat::Point p = view->convertPointFromView(inWindow, nullptr);
    if (!plat::containsPoint(frame, p))
        return -1;
    for (std::int64_t i = 0; i < m_segmentCount; ++i)
        if (plat::containsPoint(rolloverFrameForIndex(i), p))
            return i;
    return -1;
}

// Looks for a matching entry first and works the offsets out only on a miss, storing them over the
// oldest slot. Either result pointer may be null.
void HCSegmentedScrubberCell::getXOffset(double* xOffset, double* yOffset, const plat::Ref<plat::Font>& font,
    plat::TextAlignment alignment, double frameWidth, int typesetterBehavior)
{
    TextOffsetCache& cache = textOffsetCache();
    for (std::size_t i = 0; i < cache.count; ++i) {
        const TextOffsetEntry& entry = cache.entries[i];
        // All four inputs must match, and the width is compared exactly. A null font matches no
        // entry, so its offsets are worked out on each call.
        if (entry.frameWidth == frameWidth && entry.alignment == alignment
            && entry.typesetterBehavior == typesetterBehavior && entry.font && font && entry.font->isEqual(*font)) {
            if (xOffset)
                *xOffset = entry.xOffset;
            if (yOffset)
                *yOffset = entry.yOffset;
            return;
        }
    }
    const plat::Point origin = plat::LayoutManager::lineOriginForFont(font, alignment, frameWidth, typesetterBehavior);
    double x = origin.x;
    const double width = font ? font->sizeOfString("\xE2\x80\x8B").width : 0;
    // The measured string's own width, for right and centred lines.
    if (alignment == plat::TextAlignment::Right)
        x += width;
    else if (alignment == plat::TextAlignment::Center)
        x += std::floor(width / 2);
    TextOffsetEntry& slot = cache.entries[cache.next];
    slot = { frameWidth, alignment, font, typesetterBehavior, x, origin.y };
    // The count stops at the array's size, which keeps the search loop within it, and next wraps
    // from the last slot to the first.
    cache.count = std::min(cache.count + 1, TextOffsetCacheSize);
    cache.next = (cache.next + 1) % TextOffsetCacheSize;
    if (xOffset)
        *xOffset = x;
    if (yOffset)
        *yOffset = origin.y;
}

void HCSegmentedScrubberCell::_resetTextOffsetCache()
{
    // Assigning a fresh cache clears count and next as well as the entries, which also lets go of
    // the fonts they held.
    textOffsetCache() = {};
}

std::size_t HCSegmentedScrubberCell::_textOffsetCacheCount()
{
    return textOffsetCache().count;
}

// Step buttons ----------------------------------------------------------------------------------------

void HCSegmentedScrubberCell::configureButtonCell(HCButtonCell& button, bool increment) const
{
    button.setButtonType(plat::ButtonType::MomentaryChange);
    button.setBordered(false);
    // A button held down repeats after half a second and then every tenth of a second.
    button.setPeriodicDelay(0.5, 0.1);
    button.setImagePosition(plat::CellImagePosition::ImageOnly);
    button.setTitle("");
    button.setControlSize(controlSize());
    // The cell is its own buttons' target. The cast is needed because this method is const and the
    // target is not.
    button.setTarget(std::const_pointer_cast<plat::Object>(self()));
    button.setAction(plat::Selector(increment ? "incrementAction:" : "decrementAction:"));
}

// The button starts without an image; resetButtonCells supplies it through updateButtonCellImages.
plat::Ref<HCButtonCell> HCSegmentedScrubberCell::makeButtonCell(bool increment)
{
    plat::Ref<HCButtonCell> button = HCButtonCell::createImageCell(nullptr);
    configureButtonCell(*button, increment);
    return button;
}

// Can be called again after any style change: the bezel style creates only the buttons it lacks,
// and other styles drop both. The three updates follow because a new button has no image, repeat
// setting or enabled state of its own yet.
void HCSegmentedScrubberCell::resetButtonCells()
{
    if (isBezelStyle()) {
        if (!m_incrementButtonCell)
            m_incrementButtonCell = makeButtonCell(true);
        if (!m_decrementButtonCell)
            m_decrementButtonCell = makeButtonCell(false);
    } else {
        m_incrementButtonCell = nullptr;
        m_decrementButtonCell = nullptr;
    }
    updateButtonCellImages();
    updateButtonAutorepeat();
    updateButtonEnabling();
}

// The right rollover flag goes with the increment button and its up arrow, the left flag with the
// decrement button and its down arrow.
void HCSegmentedScrubberCell::updateButtonCellImages()
{
    const auto size = static_cast<std::uint64_t>(controlSize());
    if (m_incrementButtonCell)
        m_incrementButtonCell->setImage(HCScrubberSupport::controlArrowImageForState(
            m_flags.hasRightRollover ? HCScrubberSupport::RolloverState : HCScrubberSupport::NormalState, size,
            HCScrubberSupport::Up));
    if (m_decrementButtonCell)
        m_decrementButtonCell->setImage(HCScrubberSupport::controlArrowImageForState(
            m_flags.hasLeftRollover ? HCScrubberSupport::RolloverState : HCScrubberSupport::NormalState, size,
            HCScrubberSupport::Down));
}

void HCSegmentedScrubberCell::updateButtonAutorepeat()
{
    for (const plat::Ref<HCButtonCell>& button : { m_incrementButtonCell, m_decrementButtonCell })
        if (button)
            setStepButtonRepeats(*button, m_flags.autorepeat);
}

// The one rule for the step buttons: the cell is enabled and editable and no edit is running.
// Whatever changes one of these has to call this afterwards.
void HCSegmentedScrubberCell::updateButtonEnabling()
{
    const bool enabled = isEnabled() && isEditable() && !m_isEditing;
    for (const plat::Ref<HCButtonCell>& button : { m_incrementButtonCell, m_decrementButtonCell })
        if (button)
            button->setEnabled(enabled);
}

void HCSegmentedScrubberCell::setAutorepeat(bool autorepeat)
{
    // Stored as well as applied, so that buttons created later by resetButtonCells get the same
    // setting.
    m_flags.autorepeat = autorepeat;
    updateButtonAutorepeat();
}

void HCSegmentedScrubberCell::setMouseIsInsideLeftButton(bool inside)
{
    // The images are looked up again only when the pointer really enters or leaves the button.
    if (m_flags.hasLeftRollover == inside)
        return;
    m_flags.hasLeftRollover = inside;
    updateButtonCellImages();
}

void HCSegmentedScrubberCell::setMouseIsInsideRightButton(bool inside)
{
    if (m_flags.hasRightRollover == inside)
        return;
    m_flags.hasRightRollover = inside;
    updateButtonCellImages();
}

double HCSegmentedScrubberCell::_buttonSize() const
{
    switch (controlSize()) {
    case plat::ControlSize::Small:
        return 12.0;
    case plat::ControlSize::Mini:
        return 10.0;
    // Regular leaves the switch and shares the final return with any size not listed.
    case plat::ControlSize::Regular:
        break;
    }
    return 15.0;
}

double HCSegmentedScrubberCell::_verticalMargin() const
{
    return scrubberButtonVerticalMargin(controlSize());
}

// The buttons sit 3.5 units inside the bezel's ends. With a bezel from 0 to 100 and 15-unit
// buttons, the left one is at 3.5 and the right one at 100 - 15 - 3.5 = 81.5. Without a button the
// rectangle is empty.
plat::Rect HCSegmentedScrubberCell::buttonRectForBounds(
    const plat::Rect& bounds, const HCButtonCell* button, bool isLeft) const
{
    if (!button)
        return {};
    const plat::Rect bezel = roundBezelRectForBounds(bounds);
    const double side = _buttonSize();
    const double x = isLeft ? bezel.origin.x + 3.5 : bezel.origin.x + bezel.size.width - side - 3.5;
    return plat::makeRect(x, _verticalMargin(), side, side);
}

plat::Rect HCSegmentedScrubberCell::incrementButtonRectForBounds(const plat::Rect& bounds) const
{
    return buttonRectForBounds(bounds, m_incrementButtonCell.get(), false);
}

plat::Rect HCSegmentedScrubberCell::decrementButtonRectForBounds(const plat::Rect& bounds) const
{
    return buttonRectForBounds(bounds, m_decrementButtonCell.get(), true);
}

void HCSegmentedScrubberCell::setEnabled(bool enabled)
{
    // The platform's state is set first, because updateButtonEnabling reads it back through
    // isEnabled.
    TextFieldCell::setEnabled(enabled);
    updateButtonEnabling();
}

void HCSegmentedScrubberCell::setEditable(bool editable)
{
    // As in setEnabled, the new state must be in place before the buttons are updated from it.
    TextFieldCell::setEditable(editable);
    updateButtonEnabling();
}
