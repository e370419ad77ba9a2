/*
 * Edits text in place by passing settings to its cell and input to the window's field editor. A
 * first click goes through mouseDown, which parks the event and asks for the focus;
 * becomeFirstResponder then opens the editor with that event. Once an editor is open, mouse events
 * go straight to it. Archiving adds the text completion flag to what Control stores.
 */
#include "Platform/UI/TextField.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/UI/Window.h"

#include <utility>

namespace plat {

PLAT_DEFINE_CLASS(TextField)

namespace {

    // Renaming this key would make existing keyed archives lose their setting and fall back to the
    // default in initWithCoder.
    constexpr std::string_view CompletionKey = "TextFieldAutomaticTextCompletion";

} // namespace

TextField::TextField(const Rect& frame)
    : Control(frame)
{
}

Ref<TextField> TextField::create(const Rect& frame)
{
    Ref<TextField> field = makeControl<TextField>(frame);
    field->initTextField();
    return field;
}

// Gives a field made by create its starting look and behaviour. Fields from createWithCoder do not
// pass through here, so these defaults do not override archived settings.
void TextField::initTextField()
{
    Cell& cell = *this->cell();
    cell.setEditable(true);
    cell.setSelectable(true);
    cell.setBezeled(true);
    if (Ref<TextFieldCell> textCell = textFieldCell()) {
        textCell->setDrawsBackground(true);
        textCell->_setVerticallyCentered(true);
    }
}

// Settings ---------------------------------------------------------------------------------------

void TextField::setEditable(bool editable)
{
    // An open edit is aborted before the cell changes, so that no editor stays over a field that
    // no longer takes input.
    if (!editable)
        abortEditing();
    cell()->setEditable(editable);
}

void TextField::setSelectable(bool selectable)
{
    if (!selectable)
        abortEditing();
    cell()->setSelectable(selectable);
}

// A field whose cell is not a TextFieldCell reports Square, and setBezelStyle then does nothing.
// The colour and background accessors below treat such a cell in the same way.
TextFieldBezelStyle TextField::bezelStyle() const
{
    Ref<TextFieldCell> cell = textFieldCell();
    return cell ? cell->bezelStyle() : TextFieldBezelStyle::Square;
}

void TextField::setBezelStyle(TextFieldBezelStyle style)
{
    if (Ref<TextFieldCell> cell = textFieldCell())
        cell->setBezelStyle(style);
}

bool TextField::drawsBackground() const
{
    Ref<TextFieldCell> cell = textFieldCell();
    return cell && cell->drawsBackground();
}

void TextField::setDrawsBackground(bool draws)
{
    if (Ref<TextFieldCell> cell = textFieldCell())
        cell->setDrawsBackground(draws);
}

Ref<Color> TextField::backgroundColor() const
{
    Ref<TextFieldCell> cell = textFieldCell();
    return cell ? cell->backgroundColor() : nullptr;
}

void TextField::setBackgroundColor(Ref<Color> color)
{
    if (Ref<TextFieldCell> cell = textFieldCell())
        cell->setBackgroundColor(std::move(color));
}

Ref<Color> TextField::textColor() const
{
    Ref<TextFieldCell> cell = textFieldCell();
    return cell ? cell->textColor() : nullptr;
}

void TextField::setTextColor(Ref<Color> color)
{
    if (Ref<TextFieldCell> cell = textFieldCell())
        cell->setTextColor(std::move(color));
}

void TextField::setAttributedStringValue(const AttributedString& text)
{
    // Ended first, so that an open editor cannot later put its older text over the new value.
    abortEditing();
    cell()->setAttributedStringValue(text);
}

// Focus and events -------------------------------------------------------------------------------

bool TextField::acceptsFirstResponder() const
{
    return cell()->acceptsFirstResponder() && cell()->isSelectable();
}

bool TextField::becomeFirstResponder()
{
    // Takes the parked click and clears it in one step. It is null when the focus came without a
    // click.
    editCell(std::exchange(m_pendingClick, nullptr));
    return true;
}

// The window's field editor is shared between controls, so the completion setting is applied
// whenever this field asks for it.
Ref<TextView> TextField::fieldEditorForEditing()
{
    Ref<TextView> editor = Control::fieldEditorForEditing();
    if (editor)
        editor->setAutomaticTextCompletionEnabled(m_automaticTextCompletion);
    return editor;
}

void TextField::mouseDown(const Ref<Event>& event)
{
    if (!event || !isEnabled())
        return;
    if (!isSelectable()) {
        View::mouseDown(event);
        return;
    }
    if (Ref<TextView> editor = currentEditor()) {
        editor->mouseDown(event);
        return;
    }
    Ref<Window> window = this->window();
    if (!window)
        return;
    Ref<TextField> keep = selfAs<TextField>();
    // The field can hold the focus with no editor open; asking for the focus again might not start
    // an edit, so it is started directly.
    if (window->firstResponder().get() == this) {
        editCell(event);
        return;
    }
    m_pendingClick = event;
    window->makeFirstResponder(selfAs<Responder>());
    // Cleared in case the focus was refused, or a later change of focus would replay this old
    // click.
    m_pendingClick = nullptr;
}

void TextField::mouseDragged(const Ref<Event>& event)
{
    if (Ref<TextView> editor = currentEditor())
        editor->mouseDragged(event);
    else
        View::mouseDragged(event);
}

void TextField::mouseUp(const Ref<Event>& event)
{
    if (Ref<TextView> editor = currentEditor())
        editor->mouseUp(event);
    else
        View::mouseUp(event);
}

void TextField::resetCursorRects()
{
    if (isSelectable() && isEnabled())
        addCursorRect(cell()->titleRectForBounds(bounds()), Cursor::IBeamCursor());
}

void TextField::setFrameSize(Size size)
{
    Control::setFrameSize(size);
    // An open editor lies over the title area, so it has to follow the new size.
    if (Ref<TextView> editor = currentEditor())
        editor->setFrame(cell()->titleRectForBounds(bounds()));
}

// Archive ----------------------------------------------------------------------------------------

void TextField::encodeWithCoder(Coder& coder) const
{
    Control::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeBool(m_automaticTextCompletion, CompletionKey);
        return;
    }
    // Without keys, values are told apart by order alone: Control's data comes first, then this
    // 32-bit integer, just as initWithCoder reads them.
    const std::int32_t completion = m_automaticTextCompletion ? 1 : 0;
    coder.encodeValues("i", &completion);
}

Ref<TextField> TextField::createWithCoder(Coder& coder)
{
    auto field = makeObject<TextField>(Rect {});
    return field->initWithCoder(coder) ? field : nullptr;
}

bool TextField::initWithCoder(Coder& coder)
{
    if (!Control::initWithCoder(coder))
        return false;
    // Completion stays on when a keyed archive has no entry for it.
    std::int32_t completion = 1;
    if (coder.allowsKeyedCoding()) {
        if (coder.containsValueForKey(CompletionKey))
            completion = coder.decodeBoolForKey(CompletionKey) ? 1 : 0;
    } else {
        coder.decodeValues("i", &completion);
    }
    // Checked before the member is set, so a failed read does not change the flag, and
    // createWithCoder returns null.
    if (coder.failed())
        return false;
    m_automaticTextCompletion = completion != 0;
    return true;
}

} // namespace plat
