// The cell's side of text editing. The field editor belongs to the text system; until it lands
// these keep the editing flag and the validation of typed text, and begin no edit.
#include "Platform/UI/Cell.h"
#include "Platform/UI/View.h"

namespace plat {

void Cell::editWithFrame(
    const Rect& frame, View* controlView, const Ref<View>& editor, const Ref<Object>& delegate, const Ref<Event>& event)
{
    if (m_type == CellType::Text && isEditable())
        _selectOrEdit(frame, controlView, delegate, editor, event, 0, 0);
}

void Cell::selectWithFrame(const Rect& frame, View* controlView, const Ref<View>& editor, const Ref<Object>& delegate,
    std::size_t start, std::size_t length)
{
    if (m_type == CellType::Text && isSelectable())
        _selectOrEdit(frame, controlView, delegate, editor, nullptr, start, start + length);
}

void Cell::_selectOrEdit(
    const Rect&, View*, const Ref<Object>&, const Ref<View>&, const Ref<Event>&, std::size_t, std::size_t)
{
}

void Cell::endEditing(const Ref<View>&)
{
    _setCurrentlyEditing(false);
}

Ref<View> Cell::setUpFieldEditorAttributes(const Ref<View>& editor)
{
    return editor;
}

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

bool Cell::_controlView(View*, const Ref<View>&, Selector)
{
    return false;
}

} // namespace plat
