#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/TextFieldCell.h"

#include "Framework/Scrubbers/Internal/HCScrubberPointerPin.h"
#include "Framework/Scrubbers/Internal/HCScrubbingRules.h"
#include "Framework/Timecode/HCCellTimecodeSupport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Color;
class Formatter;
class LayoutManager;
class Notification;
class TextContainer;
class TextStorage;
class TextView;
} // namespace plat

class HCButtonCell;
class HCScrubbableFormatter;
class HCSegmentedScrubberControlInterface;

inline constexpr std::int64_t kHCSegmentedScrubberLastStyle = 3;

/// The cell of the segmented scrubber: it holds a value (a timecode or a number), the formatter
/// that cuts the value's text into segments, the selected segment and the rectangle of every
/// segment in the drawn text, and it draws the value in one of four styles (bezel, display,
/// table cell, revealed) with the selection pill, the rollover background and the step buttons.
/// The control and the hover overlay reach segments only through it.
///
/// Decisions taken here, each in one place:
/// - A selected index at or beyond the segment count is repaired to the default tag, as a
///   negative one is (`selectedSegmentIndex`); the assertion of `segmentFrameForIndex` stays for
///   direct callers.
/// - A format-changed notice from the cell's own scrubbable formatter always invalidates the
///   layout and redisplays, also when the bounds check leaves the value alone (the text changed).
/// - An index equal to the segment count is outside the segments everywhere (`isSegmentIndexValid`).
/// - The step buttons' arrows follow a later control size (`setControlSize`), as their side does.
class HCSegmentedScrubberCell : public plat::TextFieldCell, public HCCellTimecodeSupport {
    PLAT_OBJECT(HCSegmentedScrubberCell, plat::TextFieldCell)
public:
    static constexpr int ClassVersion = 1;
    static constexpr std::string_view ArchivedClassName = "NSQorSegmentedScrubberCell";
    /// The tag of no segment.
    static constexpr std::int64_t NoSegmentTag = 2147483647;
    /// The entries of the process-wide text offset cache.
    static constexpr std::size_t TextOffsetCacheSize = 16;

    enum Style : std::uint32_t { BezelStyle = 0, DisplayStyle = 1, TableCellStyle = 2, RevealedStyle = 3 };
    enum FormatterType : std::int64_t {
        NoFormatterType = 0,
        WholeNumberFormatterType = 1,
        DigitFormatterType = 2,
        TimecodeFormatterType = 3
    };
    enum ActionType : std::uint32_t { NoAction = 0, DragAction = 1, TextEntryAction = 2, StepAction = 3 };

    /// `initTextCell:` with an empty text: formatter type 1.
    static plat::Ref<HCSegmentedScrubberCell> create();
    static plat::Ref<HCSegmentedScrubberCell> createTextCell(std::string_view text);
    /// No formatter, no segments.
    static plat::Ref<HCSegmentedScrubberCell> createImageCell(plat::Ref<plat::Image> image);
    /// Null when the archive is damaged; a cell decoded without a formatter has type 3.
    static plat::Ref<HCSegmentedScrubberCell> createWithCoder(plat::Coder& coder);
    ~HCSegmentedScrubberCell() override;

    // Properties ---------------------------------------------------------------------------------
    double dragTolerance() const { return m_dragTolerance; }
    void setDragTolerance(double tolerance) { m_dragTolerance = tolerance; }
    double normalSensitivity() const { return m_normalSensitivity; }
    void setNormalSensitivity(double sensitivity) { m_normalSensitivity = sensitivity; }
    double coarseSensitivity() const { return m_coarseSensitivity; }
    void setCoarseSensitivity(double sensitivity) { m_coarseSensitivity = sensitivity; }
    double fineSensitivity() const { return m_fineSensitivity; }
    void setFineSensitivity(double sensitivity) { m_fineSensitivity = sensitivity; }
    std::uint32_t tintIndex() const { return m_flags.tintIndex; }
    /// Masked to 0-7.
    void setTintIndex(std::uint64_t index) { m_flags.tintIndex = index & 7u; }
    bool _canTint() const { return true; }
    bool isRomanOnly() const { return m_flags.isRomanOnly; }
    void setRomanOnly(bool romanOnly);
    bool isInHighlightedRow() const { return m_flags.isInHighlightedRow; }
    /// Takes a boolean number.
    void setIsInHighlightedRow(const plat::Value& flag) { m_flags.isInHighlightedRow = flag.boolValue(); }
    bool needsSelectedTextColorForEditing() const { return m_flags.needsSelectedTextColorForEditing; }
    void setNeedsSelectedTextColorForEditing(const plat::Value& flag)
    {
        m_flags.needsSelectedTextColorForEditing = flag.boolValue();
    }
    /// A copy of the initial value.
    plat::Value initialValue() const;
    void setInitialValue(const plat::Value& value);
    /// The initial value while it serves as the placeholder, else null.
    plat::Value placeholderValue() const;
    void setPlaceholderValue(const plat::Value& value);
    bool useInitialValueAsPlaceholder() const { return m_flags.useInitialValueAsPlaceholder; }
    std::int64_t segmentCount() const { return m_segmentCount; }
    bool isPerformingLayout() const { return m_flags.performingLayout; }
    void setIsPerformingLayout(bool performing) { m_flags.performingLayout = performing; }
    bool isLayoutValid() const { return m_flags.isLayoutValid; }
    void invalidateLayout() { m_flags.isLayoutValid = false; }
    bool isDisplayingPlaceHolder() const { return m_isDisplayingPlaceHolder; }
    bool hasNilValue() const { return m_flags.hasNilValue; }
    const plat::AttributedString& displayedString() const { return m_displayedString; }
    bool autorepeat() const { return m_flags.autorepeat; }
    bool drawsBackgroundFlag() const { return m_flags.drawsBackground; }
    void setFont(plat::Ref<plat::Font> font) override;
    void setAlignment(plat::TextAlignment alignment) override;

    // Formatter ----------------------------------------------------------------------------------
    /// 0 none, 1 whole number, 2 digit-wise number, 3 timecode; other values leave no formatter.
    void setFormatterType(std::int64_t type);
    std::int64_t formatterType() const;
    void setFormatter(plat::Ref<plat::Formatter> formatter) override;
    void willRemoveFormatter();
    void didSetFormatter();
    void scrubbableFormatterFormatChangedNotification(const plat::Notification& notification);
    void timecodeFormatterFormatChangedNotification(const plat::Notification& notification);
    /// Moves the value into the formatter's bounds; answers whether it changed.
    bool _updateForMinMaxChangeNotification(const plat::Notification& notification);
    void willRequestObjectValueFromFormatter() override;
    void didRequestObjectValueFromFormatter() override;
    bool _objectValue(plat::Value* out, std::string_view text, std::string* errorDescription) override;
    bool isEntryAcceptable(std::string_view text) override;
    bool _validateEntryString(std::string_view text, bool* uiHandled) override;

    // Value --------------------------------------------------------------------------------------
    void setObjectValue(const plat::Value& value) override;
    /// Ignored while editing.
    void setStringValue(std::string_view text) override;
    /// While editing, the value editing began with; else `_activeObjectValue`.
    plat::Value currentObjectValue() const;
    /// The value, else the placeholder value, else the formatter's prototype (unless it has a nil
    /// symbol); sets `hasNilValue`.
    plat::Value _activeObjectValue();
    std::string _activeStringValue() const;
    /// "--:--:--:--" for a timecode formatter, else none.
    std::optional<std::string> _placeHolderStringformatterTypeBased() const;

    // Segment selection --------------------------------------------------------------------------
    std::int64_t selectedSegmentTag() const { return m_selectedSegmentTag; }
    void setSelectedSegmentTag(std::int64_t tag, bool isTemporary);
    /// The index of the selected tag in the current value; a tag not shown there (or beyond the
    /// segments) is replaced by the formatter's default tag first.
    std::int64_t selectedSegmentIndex();
    bool hasSelection() const { return m_flags.hasSelection; }
    void clearSelectedSegment();
    void setDefaultSegmentSelectionIfNecessary(bool force = false);
    void moveSelectedSegmentLeft();
    void moveSelectedSegmentRight();
    void selectFirstSegment();
    void selectLastSegment();
    /// 0 ≤ index < segment count.
    bool isSegmentIndexValid(std::int64_t index) const { return index >= 0 && index < m_segmentCount; }

    // Focus (the selected state; the control drives it) -------------------------------------------
    bool hasFocus() const { return m_flags.hasFocus; }
    void setHasFocus(bool focus) { m_flags.hasFocus = focus; }
    bool hasSegmentFocus() const { return m_flags.isSegmentFocus; }
    void focusSelectedSegment() { m_flags.isSegmentFocus = true; }
    void setSegmentFocus(bool focus) { m_flags.isSegmentFocus = focus; }
    /// (Highlighted or editing) and the control view's window is key.
    bool isFocused() const;
    bool isScrubbing() const { return m_flags.isScrubbing; }
    void setIsScrubbing(bool scrubbing) { m_flags.isScrubbing = scrubbing; }
    bool hitSegment() const { return m_flags.hitSegment; }
    void setHitSegment(bool hit) { m_flags.hitSegment = hit; }
    /// -1 went up, 0 unchanged, 1 went down since the drag began.
    int valueChangeWhenScrubbing() const { return m_flags.valueChangeWhenScrubbing; }
    void setValueChangeWhenScrubbing(int change) { m_flags.valueChangeWhenScrubbing = change; }
    bool editingSegment() const { return m_flags.editingSegment; }
    void setEditingSegment(bool editing) { m_flags.editingSegment = editing; }
    bool acceptsFirstResponderDuringEdit() const { return m_flags.acceptsFirstResponderDuringEdit; }
    bool targetNotified() const { return m_flags.targetNotified; }
    void _setTargetNotified(bool notified) { m_flags.targetNotified = notified; }
    std::uint32_t actionType() const { return m_flags.actionType; }
    void _setActionType(std::uint32_t type) { m_flags.actionType = type & 3u; }
    bool hasLeftRollover() const { return m_flags.hasLeftRollover; }
    bool hasRightRollover() const { return m_flags.hasRightRollover; }
    /// The text edit runs (the field alone; `isEditing` also needs the field editor).
    bool isEditingFlag() const { return m_isEditing; }
    void setIsEditingFlag(bool editing) { m_isEditing = editing; }
    /// The edit runs and the control view's window has a field editor for it.
    bool isEditing() const;
    /// Whether the whole value (not one segment) is being edited.
    bool isEditingWholeValue() const { return isEditing() && !m_flags.editingSegment; }
    const plat::Value& _previousValue() const { return m_previousValue; }
    const std::optional<std::string>& _previousString() const { return m_previousString; }
    /// What editing began with, kept for drawing and layout meanwhile.
    void setPreviousValue(const plat::Value& value, std::optional<std::string> text);
    const plat::Ref<plat::TextFieldCell>& textCell() const { return m_textCell; }
    void setTextCell(plat::Ref<plat::TextFieldCell> cell) { m_textCell = std::move(cell); }
    /// Makes the editing text cell (a plain framework text field cell).
    void createTextCell();

    // Layout and geometry ------------------------------------------------------------------------
    /// Lays out the text in `frame` (the text rectangle): measures the segments when the layout
    /// is not valid and colours the displayed string.
    void layoutTextAndSegmentsWithFrame(const plat::Rect& frame, bool doDraw);
    /// Nothing when not required while the whole value is edited.
    void updateSegmentLayoutWithFrame(const plat::Rect& cellFrame, bool isRequired = false);
    /// The segment's rectangle grown by 1 on every side.
    plat::Rect segmentFrameForIndex(std::int64_t index) const;
    /// The segment's rectangle made integral and grown by 1 vertically.
    plat::Rect rolloverFrameForIndex(std::int64_t index) const;
    const std::vector<plat::Rect>& segmentBounds() const { return m_segmentBounds; }
    plat::Rect titleRectForBounds(const plat::Rect& bounds) const override;
    plat::Size cellSizeForBounds(const plat::Rect& bounds) const override;
    std::int64_t trackingRectCountForCellFrame(const plat::Rect& frame, const plat::Value& value);
    plat::Rect trackingRectForCellFrameAtIndex(const plat::Rect& frame, std::int64_t index) const;
    plat::Rect trackingRectForCellFrame(const plat::Rect& frame) const { return frame; }
    plat::Size segmentPadding() const;
    /// The segment index under the pointer in the frame, or -1.
    std::int64_t currentRolloverSegmentIndexInFrame(const plat::Rect& frame);
    /// Where a line of the font starts for the alignment and width: the x and y offsets, each
    /// written when asked for, from a process-wide cache of 16 entries replaced oldest first.
    static void getXOffset(double* xOffset, double* yOffset, const plat::Ref<plat::Font>& font,
        plat::TextAlignment alignment, double frameWidth, int typesetterBehavior);
    /// Forgets the cache's entries (tests and benchmarks).
    static void _resetTextOffsetCache();
    /// The number of entries the cache holds.
    static std::size_t _textOffsetCacheCount();

    // Step buttons (the bezel style's) -------------------------------------------------------------
    const plat::Ref<HCButtonCell>& decrementButtonCell() const { return m_decrementButtonCell; }
    const plat::Ref<HCButtonCell>& incrementButtonCell() const { return m_incrementButtonCell; }
    /// Makes the buttons in the bezel style, drops them in the others, and brings their images,
    /// repeating and enabling up to date.
    void resetButtonCells();
    void updateButtonCellImages();
    void updateButtonAutorepeat();
    void updateButtonEnabling();
    void setAutorepeat(bool autorepeat);
    void setMouseIsInsideLeftButton(bool inside);
    void setMouseIsInsideRightButton(bool inside);
    double _buttonSize() const;
    double _verticalMargin() const;
    plat::Rect buttonRectForBounds(const plat::Rect& bounds, const HCButtonCell* button, bool isLeft) const;
    plat::Rect incrementButtonRectForBounds(const plat::Rect& bounds) const;
    plat::Rect decrementButtonRectForBounds(const plat::Rect& bounds) const;
    void setEnabled(bool enabled) override;
    void setEditable(bool editable) override;

    // Selected state, scrubbing and stepping ------------------------------------------------------------
    // The pointer pinned by a drag is given back once, by the first of the drag's end, the
    // control's window resigning key and an exception leaving the drag.
    /// Ends a running edit first (taking its text); highlights and makes the control view first
    /// responder of its window, which becomes key.
    void enterSelectedState();
    void exitSelectedState();
    /// The segment under the pointer, else the formatter's default one, with segment focus.
    void focusDefaultSegment();
    /// Drops the segment focus of a focused cell; answers whether it did.
    bool escapeSegmentEditing();
    bool selectSegmentAtLocation(plat::Point point, const plat::Rect& frame);
    plat::CellHitResults hitTestForEvent(
        const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView) const override;
    void resetCursorRect(const plat::Rect& frame, plat::View* controlView);
    /// A press: scrubs or clicks over the text, presses a step button, else nothing.
    bool trackMouse(const plat::Ref<plat::Event>& event, const plat::Rect& cellFrame, plat::View* controlView,
        bool untilMouseUp) override;
    void trackScrubbingforEvent(
        const plat::Ref<plat::Event>& event, const plat::Rect& frame, plat::View* controlView, plat::Point location);
    void trackButton(const plat::Ref<HCButtonCell>& button, const plat::Ref<plat::Event>& event, const plat::Rect& rect,
        plat::View* controlView);
    void _restoreCursorAfterScrubbing();
    void _controlWindowDidResignKeyNotification();
    void updateModifierFlags(const plat::Ref<plat::Event>&) { }
    /// Steps the selected segment and sends the action.
    void incrementSelectedSegmentBy(std::int64_t steps);
    void _incrementSelectedSegmentBy(std::int64_t steps);
    void incrementAction(const plat::Ref<plat::Object>& sender);
    void decrementAction(const plat::Ref<plat::Object>& sender);
    void buttonAction(bool increasing);
    void getPeriodicDelay(double* delay, double* interval) const override;

    // Text editing of the value or one segment ----------------------------------------------------------
    void enterEditStateInFrame(const plat::Rect& frame, bool editSegment);
    /// Takes the editor's text through the formatter and moves on by the note's movement (none:
    /// as any other movement).
    void exitEditStateWithNotification(const plat::Ref<plat::Notification>& note);
    const plat::Class& textFieldCellClass() const;
    void formatTextCellForEditing(plat::TextFieldCell& cell) const;
    plat::Rect editBezelFrameForBounds(const plat::Rect& bounds);
    plat::Rect editCellFrameForBounds(const plat::Rect& bounds);
    void clearCachedEditingValues();
    void _cacheStringAndObjectValues();
    /// While one segment is edited the pointer hides until the edit ends.
    void _willAttemptResignFirstResponder();
    /// The field editor is about to be asked to resign: `_willAttemptResignFirstResponder`.
    void textViewWillAttemptResignFirstResponder(plat::TextView& textView) override;
    /// The platform's; in the table-cell style the editor's whole text is then selected.
    void editWithFrame(const plat::Rect& frame, plat::View* controlView, const plat::Ref<plat::View>& editor,
        const plat::Ref<plat::Object>& delegate, const plat::Ref<plat::Event>& event) override;
    /// Caches the editing values anew; in the table-cell style the text takes the selected-text
    /// colour while the editor is set up.
    void _selectOrEdit(const plat::Rect& frame, plat::View* controlView, const plat::Ref<plat::Object>& delegate,
        const plat::Ref<plat::View>& editor, const plat::Ref<plat::Event>& event, std::size_t start,
        std::size_t end) override;
    /// The platform's; an editor that takes a formatter gets the cell's.
    plat::Ref<plat::View> setUpFieldEditorAttributes(const plat::Ref<plat::View>& editor) override;
    bool textViewShouldChangeTextInRange(
        plat::TextView& textView, plat::Range range, std::string_view replacement) override;
    bool textShouldEndEditing(plat::TextView& textView) override;
    void textDidEndEditing(const plat::Notification& notification) override;
    bool _controlView(plat::View* controlView, const plat::Ref<plat::View>& textView, plat::Selector command) override;
    /// The editor's commands reach `_controlView` (Escape puts the text from before back).
    bool textViewDoCommandBySelector(plat::TextView& textView, plat::Selector command) override;
    void _startObservingFieldEditorSuperviewNotifications();
    void _stopObservingFieldEditorSuperviewNotifications();
    void _qorRomanTextFieldEditorDidMoveToValidSuperviewNotification(const plat::Notification& note);
    void _qorRomanTextFieldEditorWillMoveToNilSuperviewNotification(const plat::Notification& note);
    const plat::Rect& editingCellFrame() const { return m_editingCellFrame; }

    // Styles and appearance ------------------------------------------------------------------------
    std::uint32_t style() const { return m_flags.style; }
    /// 0-3; larger values are clamped to the last style.
    void setStyle(std::uint64_t style);
    bool isBezelStyle() const { return style() == BezelStyle; }
    bool isDisplayStyle() const { return style() == DisplayStyle; }
    bool isTableCellStyle() const { return style() == TableCellStyle; }
    bool isRevealedStyle() const { return style() == RevealedStyle; }
    void resetDefaultAppearance();
    bool scalesTextToFit() const { return m_flags.scalesTextToFit; }
    /// YES only in the display style.
    void setScalesTextToFit(bool scales);
    void setControlSize(plat::ControlSize size) override;
    bool isValidControlSize(plat::ControlSize) const { return true; }
    bool isOpaque() const;
    void setState(std::int64_t state) override;
    void setShowsFirstResponder(bool shows) override;
    std::int64_t rolloverState() const { return m_flags.hasRollover ? 1 : 0; }
    void setRolloverState(std::int64_t state) { m_flags.hasRollover = state != 0; }
    std::int64_t rolloverSegmentTag() const { return m_rolloverSegmentTag; }
    void setRolloverSegmentTag(std::int64_t tag) { m_rolloverSegmentTag = tag; }
    void updateControlView(const plat::Ref<plat::View>& view);
    void setControlView(const plat::Ref<plat::View>& view) override;
    plat::Rect roundBezelRectForBounds(const plat::Rect& bounds) const;
    plat::Rect _bezelFrameForScrubbingArrowsInFrame(const plat::Rect& frame) const;
    plat::Rect rolloverPillRectInFrame(const plat::Rect& frame) const { return frame; }
    void drawRoundBezelWithFrame(const plat::Rect& frame, plat::View* view);

    // Colours --------------------------------------------------------------------------------------
    plat::Ref<plat::Color> textColor() const;
    const plat::Ref<plat::Color>& customTextColor() const { return m_customTextColor; }
    void setCustomTextColor(plat::Ref<plat::Color> color);
    plat::Ref<plat::Color> nonScrubbingTextColor() const;
    const plat::Ref<plat::Color>& customNonScrubbingTextColor() const { return m_nonScrubbingTextColor; }
    void setCustomNonScrubbingTextColor(plat::Ref<plat::Color> color);
    const plat::Ref<plat::Color>& customBackgroundColor() const { return m_customBackgroundColor; }
    /// A colour only in the display style; null always.
    void setCustomBackgroundColor(plat::Ref<plat::Color> color);
    plat::Ref<plat::Color> rolloverBackgroundColor() const;
    const plat::Ref<plat::Color>& customRolloverBackgroundColor() const { return m_rolloverBackgroundColor; }
    void setCustomRolloverBackgroundColor(plat::Ref<plat::Color> color);
    plat::Ref<plat::Color> scrubbingTextColor() const;
    plat::Ref<plat::Color> scrubbingTextColorForSegmentTag(std::int64_t tag) const;
    plat::Ref<plat::Color> selectedBackgroundColor() const;
    plat::Ref<plat::Color> selectedTextColor() const;
    plat::Ref<plat::Color> tableScrubbingPillColor() const;
    plat::Ref<plat::Color> tableRolloverPillColor() const;
    plat::Ref<plat::Color> activeScrubbingArrowColor() const;
    plat::Ref<plat::Color> inactiveScrubbingArrowColor() const;

    // Drawing --------------------------------------------------------------------------------------
    void drawWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    void drawInteriorWithFrame(const plat::Rect& cellFrame, plat::View* controlView) override;
    void drawSegmentSelectionOrRolloverWithFrame(const plat::Rect& frame);
    void drawTableRolloverBackgroundInFrame(const plat::Rect& frame);
    void _drawHighlightWithFrame(const plat::Rect&, plat::View*) { }
    bool showingScrubbingPill() const { return state() == 1; }
    bool showingRolloverPillIfNotScrubbing() const;
    bool _drawsCaret() const { return isTableCellStyle() || isBezelStyle(); }
    void _displayCaretForSegmentIndex(std::int64_t index);
    void _displayScrubbingArrowsForSegmentAtIndex(std::int64_t index);
    void _displayArrowsForScrubbing(bool) { }
    void _displayArrowsScrubbingUp(bool) { }
    /// None in the display style, else the platform's.
    plat::FocusRingType focusRingType() const;
    bool _allowFocusRing() const;
    bool _drawBezelFocusRing() const;
    bool _drawEditFocusRing() const;
    plat::Rect _focusRingFrameForFrame(const plat::Rect& frame, const plat::Rect& cellFrame) const override;
    bool _shouldDrawFocusRing(plat::View* controlView) const override;

    // Copy and archive -------------------------------------------------------------------------------
    /// Shares the editing text cell, copies the formatter (and observes the copy), makes its own
    /// step buttons and starts with an invalid layout and no segments.
    plat::Ref<plat::Object> clone() const override;
    void encodeWithCoder(plat::Coder& coder) const override;

    /// The control view as the segmented scrubber, when it is one.
    HCSegmentedScrubberControlInterface* scrubberControl() const;

protected:
    HCSegmentedScrubberCell() = default;
    void initTextCell(std::string_view text);
    void initImageCell(plat::Ref<plat::Image> image);
    bool initWithCoder(plat::Coder& coder);
    void commonInit();
    void commonInitCell();
    void commonInitSegmentedScrubberCell();
    void _setupFormatter();
    plat::Ref<plat::Color> textColor(plat::View* controlView) const override;

private:
    struct Flags {
        std::uint32_t style : 4 {};
        std::uint32_t scalesTextToFit : 1 {};
        std::uint32_t drawsBackground : 1 {};
        std::uint32_t autorepeat : 1 {};
        std::uint32_t isRomanOnly : 1 {};
        std::uint32_t hasCustomBackgroundColor : 1 {};
        std::uint32_t hasCustomTextColor : 1 {};
        std::uint32_t hasCustomNonScrubbingTextColor : 1 {};
        std::uint32_t hasCustomRolloverBackgroundColor : 1 {};
        std::uint32_t editingSegment : 1 {};
        std::uint32_t hasRollover : 1 {};
        std::uint32_t hasSelection : 1 {};
        std::uint32_t isScrubbing : 1 {};
        std::uint32_t acceptsFirstResponderDuringEdit : 1 {};
        std::uint32_t tintIndex : 3 {};
        std::uint32_t hasFocus : 1 {};
        std::uint32_t isSegmentFocus : 1 {};
        std::uint32_t isInHighlightedRow : 1 {};
        std::uint32_t needsSelectedTextColorForEditing : 1 {};
        std::uint32_t hitSegment : 1 {};
        std::uint32_t cursorHiddenForTextEditing : 1 {};
        std::uint32_t targetNotified : 1 {};
        std::uint32_t actionType : 2 {};
        std::uint32_t isLayoutValid : 1 {};
        std::int32_t valueChangeWhenScrubbing : 2 {};
        std::uint32_t useInitialValueAsPlaceholder : 1 {};
        std::uint32_t hasNilValue : 1 {};
        std::uint32_t hasLeftRollover : 1 {};
        std::uint32_t hasRightRollover : 1 {};
        std::uint32_t performingLayout : 1 {};
    };

    HCScrubbableFormatter* scrubbableFormatter() const;
    void observeFormatter();
    void markControlViewNeedsDisplay() const;
    void applyFontForStyle();
    void colourDisplayedString(bool placeholderDraw, bool revealed, bool highlight, plat::Range segment);
    void measureSegments(const plat::Rect& frame);
    plat::Ref<HCButtonCell> makeButtonCell(bool increment);
    void configureButtonCell(HCButtonCell& button, bool increment) const;
    void copyFrom(const HCSegmentedScrubberCell& source);
    void decodeKeyed(plat::Coder& coder);
    void decodeSequential(plat::Coder& coder);

    Flags m_flags {};
    plat::Ref<plat::Color> m_customBackgroundColor;
    plat::Ref<plat::Color> m_customTextColor;
    plat::Ref<plat::Color> m_nonScrubbingTextColor;
    plat::Ref<plat::Color> m_rolloverBackgroundColor;
    double m_dragTolerance { 3.0 };
    double m_normalSensitivity { 1.0 };
    double m_coarseSensitivity { 10.0 };
    double m_fineSensitivity { 0.1 };
    plat::Ref<plat::TextFieldCell> m_textCell;
    plat::Ref<plat::TextFieldCell> m_backgroundCell;
    plat::Ref<HCButtonCell> m_decrementButtonCell;
    plat::Ref<HCButtonCell> m_incrementButtonCell;
    std::int64_t m_segmentCount {};
    std::int64_t m_selectedSegmentTag { NoSegmentTag };
    plat::Value m_previousValue;
    std::optional<std::string> m_previousString;
    plat::Rect m_editingCellFrame;
    std::vector<plat::Rect> m_segmentBounds;
    std::int64_t m_rolloverSegmentTag { NoSegmentTag };
    plat::Value m_initialValue;
    plat::AttributedString m_displayedString;
    plat::Ref<plat::TextStorage> m_textStorage;
    plat::Ref<plat::LayoutManager> m_layoutManager;
    plat::Ref<plat::TextContainer> m_textContainer;
    bool m_isDisplayingPlaceHolder {};
    bool m_isEditing {};
    std::vector<plat::ObserverToken> m_formatterObservations;
    // Scrubbing and editing.
    void scrub(const HCScrubbing::DragAccumulator::Change& change, HCScrubbableFormatter& formatter,
        const plat::Value& startValue, const plat::Ref<plat::View>& controlView);
    /// The active value, the formatter's default segment selected for it when there was none.
    plat::Value valueToStep(HCScrubbableFormatter& formatter);
    void handleClicks(const plat::Ref<plat::Event>& event, const plat::Rect& frame, plat::View* controlView,
        plat::Point point, bool hit);
    void finishEditing();
    HCScrubberPointerPin m_pointerPin;
    plat::Weak<plat::TextView> m_editor;
    std::vector<plat::ObserverToken> m_editorObservations;
};

/// "0123456789": the text the first layout measures when the value has none.
std::string_view PlaceholderStringForSegmentLayout();
