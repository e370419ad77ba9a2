// Typing a new value into a segmented scrubber cell, for the whole value or one segment, in the
// window's field editor over the cell's own editing text cell; the cell is the editor's delegate.
#include "Framework/Scrubbers/HCSegmentedScrubberCell.h"

#include "Framework/Controls/HCButtonCell.h"
#include "Framework/Controls/HCTextFieldCell.h"
#include "Framework/Scrubbers/HCDisplaySegmentedScrubberTextFieldCell.h"
#include "Framework/Scrubbers/HCSegmentedScrubberFontProxy.h"
#include "Framework/Scrubbers/Internal/HCScrubbingRules.h"
#include "Framework/Timecode/HCScrubbableFormatter.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace {

// A missing notification or one without the movement key counts as Other, which
// exitEditStateWithNotification handles in its default branch: the edit ends and the selected
// state goes with it.
plat::TextMovement movementOf(const plat::Ref<plat::Notification>& note)
{
    if (!note)
        return plat::TextMovement::Other;
    const auto it = note->userInfo().find(plat::TextMovementUserInfoKey);
    return it != note->userInfo().end() ? static_cast<plat::TextMovement>(it->second.integerValue())
                                        : plat::TextMovement::Other;
}

} // namespace

// enterEditStateInFrame makes the same display and scaling test to decide whether an existing text
// cell must be replaced, so the two conditions have to change together.
const plat::Class& HCSegmentedScrubberCell::textFieldCellClass() const
{
    if (isDisplayStyle() && scalesTextToFit())
        return HCDisplaySegmentedScrubberTextFieldCell::staticClass();
    return HCTextFieldCell::staticClass();
}

// A display cell is edited in black on an opaque white field whatever its own colours are. Other
// styles keep the cell's text colour and leave the background undrawn.
void HCSegmentedScrubberCell::formatTextCellForEditing(plat::TextFieldCell& cell) const
{
    if (isDisplayStyle()) {
        cell.setTextColor(plat::Color::systemColorNamed("blackColor"));
        cell.setBackgroundColor(plat::Color::systemColorNamed("whiteColor"));
        cell.setDrawsBackground(true);
    } else {
        cell.setTextColor(textColor());
        cell.setDrawsBackground(false);
    }
}

// The frame starts from the title rectangle, moved up 1 and made 3 taller: a title of (20, 4, 100,
// 16) gives (20, 3, 100, 19). A segment edit then replaces only the horizontal extent, so the
// vertical placement is the same for both kinds of edit.
plat::Rect HCSegmentedScrubberCell::editBezelFrameForBounds(const plat::Rect& bounds)
{
    if (isTableCellStyle())
        return bounds;
    // Styles past RevealedStyle have no edit bezel and get an empty rectangle.
    if (style() > RevealedStyle)
        return {};
    const plat::Rect t = titleRectForBounds(bounds);
    plat::Rect frame = plat::makeRect(t.origin.x, t.origin.y - 1, t.size.width, t.size.height + 3);
    // The edit's own flags: the editor may not exist yet while the edit is being entered.
    if (!m_isEditing || !m_flags.editingSegment)
        return frame;
    // The signed index is checked for below zero before the cast, which would turn -1 into a huge
    // number. An index outside the measured bounds is reported and leaves the title-based frame.
    const std::int64_t index = selectedSegmentIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= m_segmentBounds.size()) {
        plat::assertionFailureInMethod("editBezelFrameForBounds:", this, "Framework/HCSegmentedScrubberCell", __LINE__,
            "selectedSegmentIndex out of bounds");
        return frame;
    }
    // Rounded outwards to whole units, then widened by 3 on each side: a segment at x 40.4 with
    // width 15.2 becomes 40 to 56, and the frame runs from 37 with width 22.
    const plat::Rect s = plat::integralRect(m_segmentBounds[static_cast<std::size_t>(index)]);
    frame.origin.x = s.origin.x - 3;
    frame.size.width = s.size.width + 6;
    return frame;
}

// For a segment edit the text sits 1 unit inside the bezel at the left, the right and the origin
// edge, while the far vertical edge stays put: (37, 3, 22, 19) becomes (38, 4, 20, 18). A
// whole-value edit gets the bezel frame unchanged.
plat::Rect HCSegmentedScrubberCell::editCellFrameForBounds(const plat::Rect& bounds)
{
    plat::Rect frame = editBezelFrameForBounds(bounds);
    if (m_isEditing && m_flags.editingSegment)
        frame = plat::makeRect(frame.origin.x + 1, frame.origin.y + 1, frame.size.width - 2, frame.size.height - 1);
    return frame;
}

void HCSegmentedScrubberCell::enterEditStateInFrame(const plat::Rect& frame, bool single)
{
    // A strong reference holds the cell for the whole call, since making the window key and
    // starting the editor can run other code that lets go of it.
    plat::Ref<HCSegmentedScrubberCell> keep = selfAs<HCSegmentedScrubberCell>();
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    // Without a window there is no field editor, so the call ends before any editing state has
    // changed.
    if (!window)
        return;
    // The segment bounds have to be measured before editCellFrameForBounds reads them further
    // down.
    updateSegmentLayoutWithFrame(frame);
    HCScrubbableFormatter* formatter = scrubbableFormatter();
    // Asking for a single segment is not enough: the formatter must allow it and a segment must
    // have the focus. Otherwise the same call edits the whole value.
    m_flags.editingSegment = single && formatter && formatter->allowsSegmentEditing() && m_flags.isSegmentFocus;
    clearCachedEditingValues();
    // Taken before m_isEditing is set. The segment's text is cut from this string, the formatter
    // gets this value when the segment is parsed on exit, and a cancel puts the string back.
    _cacheStringAndObjectValues();
    // Kept so that Tab and Backtab can reopen the edit on a neighbouring segment in the same
    // frame.
    m_editingCellFrame = frame;
    for (const plat::Ref<HCButtonCell>& button : { m_decrementButtonCell, m_incrementButtonCell })
        if (button)
            button->setEnabled(false);
    // Must be set before editCellFrameForBounds below, which gives the title-based frame while
    // this flag is off.
    m_isEditing = true;
    if (!window->isKeyWindow())
        window->makeKeyWindow();

    // The editing cell, with the drawn text's look.
    const bool display = isDisplayStyle() && scalesTextToFit();
    // The text cell is reused from edit to edit and is replaced only when the display look needs
    // the display class and the present cell is of another one.
    if (!m_textCell || (display && !m_textCell->isKindOf(HCDisplaySegmentedScrubberTextFieldCell::staticClass())))
        createTextCell();
    plat::TextFieldCell& textCell = *m_textCell;
    bool displayAttributes = false;
    if (auto* displayCell = dynamic_cast<HCDisplaySegmentedScrubberTextFieldCell*>(&textCell); display && displayCell) {
        plat::Ref<HCSegmentedScrubberFontProxy> proxy = HCSegmentedScrubberFontProxy::createWithFont(font());
        if (proxy)
            proxy->setAscenderDelta(font()->_ascenderDeltaForBehavior(displayCell->_typesetterBehavior()));
        plat::TextAttributes attributes { proxy, nullptr };
        attributes.paragraphStyle.alignment = alignment();
        displayCell->setDisplayAttributes(attributes);
        displayAttributes = true;
    } else {
        textCell.setFont(font());
    }
    textCell.setAlignment(alignment());
    formatTextCellForEditing(textCell);

    plat::Rect editFrame;
    if (!m_flags.editingSegment) {
        editFrame = titleRectForBounds(frame);
        // The text comes from the active value, else from the initial value, else from the
        // formatter's nil symbol, and is empty if there is none of these.
        plat::Value value = _activeObjectValue();
        if (value.isNull())
            value = initialValue();
        if (!value.isNull())
            textCell.setObjectValue(value);
        else
            textCell.setStringValue(formatter && formatter->answersCompanion(HCScrubbableCompanion::NilSymbol)
                    ? formatter->scrubbableNilSymbol().value_or("")
                    : "");
        textCell.setFormatter(this->formatter());
    } else {
        editFrame = editCellFrameForBounds(frame);
        // The range picks the segment out of the cached string: {3, 2} in "01:02:03:04" gives
        // "02".
        const plat::Range range = formatter->substringRangeForSegmentWithTag(m_selectedSegmentTag, objectValue());
        const std::string text = plat::substring(m_previousString.value_or(""), range);
        // The segment's formatter first, so it reads the segment's text as its value.
        textCell.setFormatter(formatter->formatterForSegmentTag(m_selectedSegmentTag, objectValue()));
        if (displayAttributes)
            textCell.setAttributedStringValue(plat::AttributedString(text, textCell._textAttributes(view.get())));
        else
            textCell.setStringValue(text);
        // Replaces the cell's own alignment set above: a single segment is typed right-aligned.
        textCell.setAlignment(plat::TextAlignment::Right);
    }
    plat::Ref<plat::TextView> editor = window->fieldEditor(true, selfAs<plat::Object>());
    // m_editor does not keep the editor alive, so users of it must lock it and cope with null. It
    // has to be set before the observers start, because they find the editor through it.
    m_editor = editor;
    if (!m_flags.editingSegment)
        _startObservingFieldEditorSuperviewNotifications();
    // The selection must cover the text in both forms, with the formatter and without it, so the
    // longer length is used. If the formatted text has 6 units and the plain text 2, the selection
    // runs from 0 to 6. The formatter is back in place before the editor is started.
    const std::size_t raw = plat::utf16Length(textCell.stringValue());
    plat::Ref<plat::Formatter> own = textCell.formatter();
    textCell.setFormatter(nullptr);
    const std::size_t plain = plat::utf16Length(textCell.stringValue());
    textCell.setFormatter(own);
    textCell.selectWithFrame(editFrame, view.get(), editor, selfAs<plat::Object>(), 0, std::max(raw, plain));
    editor->setAutomaticTextCompletionEnabled(false);
}

// Ends an edit in a fixed order: take the typed text, shut the editor down, set the value and send
// the action, and only then move the focus or reopen on another segment according to the movement.
// The action is therefore sent while m_isEditing is still set.
void HCSegmentedScrubberCell::exitEditStateWithNotification(const plat::Ref<plat::Notification>& note)
{
    plat::Ref<HCSegmentedScrubberCell> keep = selfAs<HCSegmentedScrubberCell>();
    const plat::TextMovement movement = movementOf(note);
    plat::Ref<plat::View> view = controlView();
    plat::Ref<plat::TextView> editor = m_editor.lock();
    // Copied before endEditing, after which the editor's text can no longer be relied on.
    const std::string text = editor ? editor->string() : std::string();
    if (m_textCell && editor) {
        m_textCell->_takeFieldEditorValue(*editor);
        m_textCell->endEditing(editor);
    }
    if (view)
        if (plat::Ref<plat::Window> window = view->window())
            window->invalidateCursorRectsForView(view);
    _stopObservingFieldEditorSuperviewNotifications();
    HCScrubbableFormatter* formatter = scrubbableFormatter();
    // Empty text changes nothing: the value stays as it was and no action is sent.
    const bool hasValue = m_textCell && !m_textCell->stringValue().empty();
    if (hasValue) {
        if (m_flags.editingSegment && formatter) {
            plat::Value next;
            std::string error;
            // The formatter gets the segment's tag and the value from before the edit along with
            // the typed text. If it refuses the text, the value is left alone.
            if (formatter->getObjectValueForString(&next, text, m_selectedSegmentTag, m_previousValue, &error))
                setObjectValue(next);
        } else {
            willRequestObjectValueFromFormatter();
            plat::Value next;
            std::string error;
            const bool parsed = this->formatter() && this->formatter()->getObjectValue(&next, text, &error);
            didRequestObjectValueFromFormatter();
            // When the formatter is missing, fails or yields null, the text cell's own object
            // value is used instead.
            setObjectValue(parsed && !next.isNull() ? next : m_textCell->objectValue());
        }
        if (movement != plat::TextMovement::Cancel && view)
            _sendActionFrom(view);
    }
    if (m_textCell) {
        m_textCell->setFormatter(nullptr);
        m_textCell->setObjectValue({});
    }
    m_editor.reset();
    // Index and count are read before the switch, because moving the selection or leaving the
    // selected state can change them, and the test after the switch needs them as they were during
    // the edit.
    const std::int64_t index = selectedSegmentIndex();
    const std::int64_t countDuringEdit = m_segmentCount;
    const bool single = m_flags.editingSegment;
    plat::Ref<plat::Window> window = view ? view->window() : nullptr;
    bool editsAgain = false;
    switch (movement) {
    case plat::TextMovement::Return:
        finishEditing();
        if (window)
            window->makeFirstResponder(view);
        break;
    case plat::TextMovement::Tab:
    case plat::TextMovement::Backtab: {
        const bool forward = movement == plat::TextMovement::Tab;
        // Tab and Backtab step between segments and open the edit again at once. At either end the
        // selection stays: with 4 segments, Tab at index 3 fails 3 < 3 and the same segment is
        // reopened.
        if (single) {
            if (forward && index < m_segmentCount - 1)
                moveSelectedSegmentRight();
            else if (!forward && index >= 1)
                moveSelectedSegmentLeft();
            const plat::Rect frame = m_editingCellFrame;
            // finishEditing is not called on this path. The flag is dropped because
            // enterEditStateInFrame measures and caches before it sets it again.
            m_isEditing = false;
            enterEditStateInFrame(frame, true);
            editsAgain = true;
            break;
        }
        // A whole-value edit leaves the cell for the next or previous key view. If there is none,
        // the edit ends and the control view takes the first responder back.
        const plat::Ref<plat::View> next
            = view ? (forward ? view->nextValidKeyView() : view->previousValidKeyView()) : nullptr;
        if (next && window) {
            exitSelectedState();
            if (forward)
                window->selectKeyViewFollowingView(view);
            else
                window->selectKeyViewPrecedingView(view);
            finishEditing();
        } else {
            finishEditing();
            if (window)
                window->makeFirstResponder(view);
        }
        break;
    }
    default:
        exitSelectedState();
        finishEditing();
        break;
    }
    if (m_flags.hasSelection && isDisplayStyle()
        && !HCScrubbing::keepsSelectedStateAfterEdit(
            m_flags.isSegmentFocus, movement == plat::TextMovement::Return, index, countDuringEdit))
        exitSelectedState();
    // Undoes the one hide made by _willAttemptResignFirstResponder; the flag keeps hide and unhide
    // paired.
    if (m_flags.cursorHiddenForTextEditing)
        plat::Cursor::unhide();
    m_flags.cursorHiddenForTextEditing = false;
    // The unhide above would show the pointer over the segment just reopened, so it is hidden
    // again until the mouse moves.
    if (editsAgain)
        plat::Cursor::setHiddenUntilMouseMoves(true);
}

// The counterpart of enterEditStateInFrame. The editing flag must fall first, since
// updateButtonEnabling keeps the step buttons off while it is set; that call also has the last
// word over the plain enabling before it.
void HCSegmentedScrubberCell::finishEditing()
{
    m_isEditing = false;
    m_flags.editingSegment = false;
    m_editingCellFrame = {};
    for (const plat::Ref<HCButtonCell>& button : { m_decrementButtonCell, m_incrementButtonCell })
        if (button)
            button->setEnabled(true);
    updateButtonEnabling();
    clearCachedEditingValues();
}

void HCSegmentedScrubberCell::clearCachedEditingValues()
{
    m_previousValue = {};
    m_previousString.reset();
}

void HCSegmentedScrubberCell::_cacheStringAndObjectValues()
{
    m_previousValue = _activeObjectValue();
    m_previousString = _activeStringValue();
}

// Hides the pointer once when a segment editor is about to give up the focus. The flag stops a
// second hide, which the single unhide on exit would not balance.
void HCSegmentedScrubberCell::_willAttemptResignFirstResponder()
{
    if (m_flags.editingSegment && !m_flags.cursorHiddenForTextEditing) {
        plat::Cursor::hide();
        m_flags.cursorHiddenForTextEditing = true;
    }
}

void HCSegmentedScrubberCell::textViewWillAttemptResignFirstResponder(plat::TextView&)
{
    _willAttemptResignFirstResponder();
}

// The platform's editing, as a table edits its cells ------------------------------------------------------

void HCSegmentedScrubberCell::editWithFrame(const plat::Rect& frame, plat::View* controlView,
    const plat::Ref<plat::View>& editor, const plat::Ref<plat::Object>& delegate, const plat::Ref<plat::Event>& event)
{
    TextFieldCell::editWithFrame(frame, controlView, editor, delegate, event);
    if (!isTableCellStyle())
        return;
    // A table's edit starts with all the text selected, so that typing replaces it. An editor that
    // is not a text view is left as the platform set it up.
    if (plat::Ref<plat::TextView> textView = plat::objectCast<plat::TextView>(editor))
        textView->selectAll(nullptr);
}

void HCSegmentedScrubberCell::_selectOrEdit(const plat::Rect& frame, plat::View* controlView,
    const plat::Ref<plat::Object>& delegate, const plat::Ref<plat::View>& editor, const plat::Ref<plat::Event>& event,
    std::size_t start, std::size_t end)
{
    // This path does not pass through enterEditStateInFrame, so it takes its own copies of the
    // value and string for a later cancel.
    clearCachedEditingValues();
    _cacheStringAndObjectValues();
    const bool table = isTableCellStyle();
    if (table)
        m_flags.needsSelectedTextColorForEditing = true;
    // The colour goes back however the platform's set-up ends.
    struct Restore {
        HCSegmentedScrubberCell& cell;
        bool table;
        ~Restore()
        {
            if (table)
                cell.m_flags.needsSelectedTextColorForEditing = false;
        }
    } restore { *this, table };
    TextFieldCell::_selectOrEdit(frame, controlView, delegate, editor, event, start, end);
}

// The platform prepares the editor first. The formatter is then passed on only if the editor
// answers setFormatter:, and the platform's result is returned in either case.
plat::Ref<plat::View> HCSegmentedScrubberCell::setUpFieldEditorAttributes(const plat::Ref<plat::View>& editor)
{
    plat::Ref<plat::View> prepared = TextFieldCell::setUpFieldEditorAttributes(editor);
    static const plat::Selector SetFormatter("setFormatter:");
    if (editor && editor->respondsToSelector(SetFormatter))
        editor->perform(SetFormatter, formatter());
    return prepared;
}

bool HCSegmentedScrubberCell::textViewShouldChangeTextInRange(
    plat::TextView& textView, plat::Range range, std::string_view replacement)
{
    // A separator typed on its own moves on instead of being inserted: with 4 segments it acts as
    // Tab at indexes 0 to 2 and as Return at 3. A longer replacement such as "1:2" does not match
    // and goes to the text cell.
    if (m_flags.editingSegment && (replacement == "." || replacement == ":" || replacement == ";")) {
        if (selectedSegmentIndex() < m_segmentCount - 1)
            textView.insertTab(nullptr);
        else
            textView.insertNewline(nullptr);
        return false;
    }
    return m_textCell ? m_textCell->textViewShouldChangeTextInRange(textView, range, replacement) : true;
}

// The editor may stop at any time; the text is only judged in exitEditStateWithNotification, which
// copes with text that does not parse.
bool HCSegmentedScrubberCell::textShouldEndEditing(plat::TextView&)
{
    return true;
}

void HCSegmentedScrubberCell::textDidEndEditing(const plat::Notification& notification)
{
    // Set before the exit, which sends the action.
    _setActionType(TextEntryAction);
    exitEditStateWithNotification(
        plat::Notification::create(notification.name(), notification.object(), notification.userInfo()));
}

bool HCSegmentedScrubberCell::textViewDoCommandBySelector(plat::TextView& textView, plat::Selector command)
{
    return _controlView(controlView().get(), textView.selfAs<plat::View>(), command);
}

bool HCSegmentedScrubberCell::_controlView(
    plat::View* controlView, const plat::Ref<plat::View>& textView, plat::Selector command)
{
    // Only the two cancel commands are handled here; false leaves any other command to the editor.
    if (command != plat::Selector("cancelOperation:") && command != plat::Selector("cancel:"))
        return false;
    if (plat::Ref<plat::TextView> editor = plat::objectCast<plat::TextView>(textView))
        editor->setString(m_previousString.value_or(""));
    // The cell is the editor's delegate: the edit ends for it.
    if (controlView)
        if (plat::Ref<plat::Window> window = controlView->window())
            window->endEditingFor(self());
    return true;
}

void HCSegmentedScrubberCell::_startObservingFieldEditorSuperviewNotifications()
{
    plat::Ref<plat::TextView> editor = m_editor.lock();
    if (!editor)
        return;
    // The observers hold the cell weakly, so watching the editor does not keep the cell alive.
    // Clearing the list first keeps a second start from registering them twice.
    plat::Weak<HCSegmentedScrubberCell> weak = selfAs<HCSegmentedScrubberCell>();
    auto center = plat::NotificationCenter::defaultCenter();
    m_editorObservations.clear();
    m_editorObservations.push_back(center->addObserver(
        plat::FieldEditorDidMoveToValidSuperviewNotification, editor, [weak](const plat::Notification& note) {
            if (plat::Ref<HCSegmentedScrubberCell> cell = weak.lock())
                cell->_qorRomanTextFieldEditorDidMoveToValidSuperviewNotification(note);
        }));
    m_editorObservations.push_back(center->addObserver(
        plat::FieldEditorWillMoveToNilSuperviewNotification, editor, [weak](const plat::Notification& note) {
            if (plat::Ref<HCSegmentedScrubberCell> cell = weak.lock())
                cell->_qorRomanTextFieldEditorWillMoveToNilSuperviewNotification(note);
        }));
}

void HCSegmentedScrubberCell::_stopObservingFieldEditorSuperviewNotifications()
{
    m_editorObservations.clear();
}

// While the editor is in place, its superview resizes as the control view does. Without a view or
// a scrubber control the mask is 0.
void HCSegmentedScrubberCell::_qorRomanTextFieldEditorDidMoveToValidSuperviewNotification(
    const plat::Notification& note)
{
    plat::Ref<plat::View> editor = plat::objectCast<plat::View>(note.object());
    plat::Ref<plat::View> superview = editor ? editor->superview() : nullptr;
    plat::Ref<plat::View> view = controlView();
    if (superview)
        superview->setAutoresizingMask(view && scrubberControl() ? view->autoresizingMask() : 0);
}

// This runs before the editor leaves, while its superview can still be reached to have its mask
// put back to 0. After that there is nothing left to observe for this edit.
void HCSegmentedScrubberCell::_qorRomanTextFieldEditorWillMoveToNilSuperviewNotification(const plat::Notification& note)
{
    plat::Ref<plat::View> editor = plat::objectCast<plat::View>(note.object());
    if (plat::Ref<plat::View> superview = editor ? editor->superview() : nullptr)
        superview->setAutoresizingMask(0);
    _stopObservingFieldEditorSuperviewNotifications();
}
