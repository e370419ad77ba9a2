// The cell's side of text editing: placing the field editor over the cell, and reading what was
// typed.
#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Cell.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Window.h"

namespace plat {

// A click passes its event on, and _selectOrEdit lets the editor place the caret from it; with a
// null event the range 0 to 0 puts the caret at the start.
void Cell::editWithFrame(
    const Rect& frame, View* controlView, const Ref<View>& editor, const Ref<Object>& delegate, const Ref<Event>& event)
{
    if (m_type == CellType::Text && isEditable())
        _selectOrEdit(frame, controlView, delegate, editor, event, 0, 0);
}

// Needs isSelectable() where editWithFrame needs isEditable(). The length becomes an end offset
// here, and _selectOrEdit turns it back into a length.
void Cell::selectWithFrame(const Rect& frame, View* controlView, const Ref<View>& editor, const Ref<Object>& delegate,
    std::size_t start, std::size_t length)
{
    if (m_type == CellType::Text && isSelectable())
        _selectOrEdit(frame, controlView, delegate, editor, nullptr, start, start + length);
}

void Cell::_selectOrEdit(const Rect& frame, View* controlView, const Ref<Object>& delegate, const Ref<View>& editorView,
    const Ref<Event>& event, std::size_t start, std::size_t end)
{
    Ref<TextView> editor = objectCast<TextView>(editorView);
    // The method returns nothing, so a caller is not told when the view, its window or a TextView
    // in field editor mode is missing and no edit starts.
    if (!controlView || !editor || !editor->isFieldEditor())
        return;
    Ref<Window> window = controlView->window();
    if (!window)
        return;
    // These references keep the cell and its view alive while the calls below end another edit and
    // move the focus.
    Ref<Cell> keep = selfAs<Cell>();
    Ref<View> view = controlView->selfAs<View>();
    // One editor serves one edit at a time: whatever it still edits ends for good.
    if (editor->superview() && (editor->superview() != view || editor->delegate() != delegate))
        window->endEditingFor(editor->delegate());
    if (editor->superview() && editor->superview() != view)
        editor->removeFromSuperview();

    setUpFieldEditorAttributes(editor);
    _setFieldEditorText(*editor);
    editor->setFrame(frame);
    editor->setDelegate(delegate);
    if (editor->superview() != view)
        view->addSubview(editor);
    _setCurrentlyEditing(true);
    // When the window refuses the focus change, the delegate, the superview link and the editing
    // flag set above are all undone, so no half-started edit remains.
    if (!window->makeFirstResponder(editor)) {
        editor->setDelegate(nullptr);
        editor->removeFromSuperview();
        _setCurrentlyEditing(false);
        return;
    }
    // Without an event the offsets become a location and a length: start 2 and end 5 select { 2, 3
    // }. An end at or before the start gives length 0, a plain caret.
    if (event)
        editor->mouseDown(event);
    else
        editor->setSelectedRange({ start, end > start ? end - start : 0 });
}

// The editing flag is cleared first, so it is reset even when the view passed in is not a
// TextView.
void Cell::endEditing(const Ref<View>& editorView)
{
    Ref<Cell> keep = selfAs<Cell>();
    _setCurrentlyEditing(false);
    Ref<TextView> editor = objectCast<TextView>(editorView);
    if (!editor)
        return;
    // The delegate goes before the view is removed, so what the removal sets off finds no delegate
    // to call.
    editor->setDelegate(nullptr);
    if (editor->superview())
        editor->removeFromSuperview();
}

// Calls updateControlView() only on a real change, so repeated calls with the same state cost
// nothing.
void Cell::_setCurrentlyEditing(bool editing)
{
    if (editing == m_currentlyEditing)
        return;
    m_currentlyEditing = editing;
    updateControlView();
}

// Copies the cell's look and permissions to the shared editor, overwriting what the previous cell
// left there. A view that is not a TextView comes back untouched.
Ref<View> Cell::setUpFieldEditorAttributes(const Ref<View>& editorView)
{
    Ref<TextView> editor = objectCast<TextView>(editorView);
    if (!editor)
        return editorView;
    View* view = controlView().get();
    editor->setFont(m_font);
    const Ref<Color> color = textColor(view);
    editor->setTextColor(color);
    editor->setInsertionPointColor(color);
    editor->setSelectedTextBackgroundColor(paletteFor(view).color(ControlPalette::Role::TextSelection));
    editor->setAlignment(m_alignment);
    editor->setSelectable(isSelectable());
    editor->setEditable(isEditable());
    return editor;
}

void Cell::_setFieldEditorText(TextView& editor) const
{
    if (m_formatter && m_hasValidObjectValue)
        editor.setString(m_formatter->editingStringForObjectValue(m_objectValue));
    else
        editor.setString(stringValue());
}

// Parses before storing, so text the formatter rejects leaves the cell's value as it was.
bool Cell::_takeFieldEditorValue(const TextView& editor)
{
    Value value;
    if (!_objectValue(&value, editor.string(), nullptr))
        return false;
    setObjectValue(value);
    return true;
}

// Without a formatter all text is accepted and becomes a text value; errorDescription is then left
// unwritten.
bool Cell::_objectValue(Value* out, std::string_view text, std::string* errorDescription)
{
    if (!m_formatter) {
        if (out)
            *out = Value(text);
        return true;
    }
    return m_formatter->getObjectValue(out, text, errorDescription);
}

bool Cell::isEntryAcceptable(std::string_view text)
{
    Value value;
    return _objectValue(&value, text, nullptr);
}

bool Cell::_validateEntryString(std::string_view text, bool* uiHandled)
{
    if (uiHandled)
        *uiHandled = false;
    return isEntryAcceptable(text);
}

// Builds the text as it would read after the change and asks the formatter about it. Offsets count
// UTF-16 units and are clamped to the text: replacing { 1, 2 } of "12345" with "9" proposes
// "1945".
bool Cell::textViewShouldChangeTextInRange(TextView& textView, Range range, std::string_view replacement)
{
    if (!m_formatter)
        return true;
    const std::string& text = textView.string();
    const std::uint64_t length = utf16Length(text);
    const std::uint64_t start = std::min<std::uint64_t>(range.location, length);
    const std::uint64_t end = std::min<std::uint64_t>(maxRange(range), length);
    const std::string proposed
        = substring(text, { 0, start }) + std::string(replacement) + substring(text, { end, length - end });
    std::string offered;
    if (m_formatter->isPartialStringValid(proposed, &offered, nullptr))
        return true;
    if (offered.empty())
        WindowServer::shared().beep();
    else
        textView.setString(offered);
    // Refuses the typed change even when the formatter's offered text was just set, since applying
    // it as well would alter that text again.
    return false;
}

bool Cell::_controlView(View*, const Ref<View>&, Selector)
{
    return false;
}

} // namespace plat
