// The control's side of text editing: it is the field editor's delegate while its text is edited.
#include "Platform/Display/WindowServer.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Window.h"

#include <limits>
#include <utility>

namespace plat {

// Delegate defaults ------------------------------------------------------------------------------

bool ControlTextEditingDelegate::controlTextShouldBeginEditing(Control&, TextView&)
{
    // The defaults permit everything, so a delegate overrides only the questions it cares about.
    return true;
}
bool ControlTextEditingDelegate::controlTextShouldEndEditing(Control&, TextView&)
{
    return true;
}
void ControlTextEditingDelegate::controlTextDidBeginEditing(const Notification&)
{
}
void ControlTextEditingDelegate::controlTextDidChange(const Notification&)
{
}
void ControlTextEditingDelegate::controlTextDidEndEditing(const Notification&)
{
}
bool ControlTextEditingDelegate::controlTextViewDoCommandBySelector(Control&, TextView&, Selector)
{
    // False means the command was not handled, and the control then goes on with its own treatment
    // of it.
    return false;
}

namespace {

    const Selector& cancelCommand()
    {
        // Built on first use, so it does not depend on the order in which static objects of
        // different files are set up.
        static const Selector s_cancel("cancelOperation:");
        return s_cancel;
    }

} // namespace

ControlTextEditingDelegate* Control::delegateInterface() const
{
    // The locked reference ends with this statement, and the result is a bare pointer. Callers
    // therefore also hold `delegate()` in a `Ref` while they call through it. The result is null
    // when the delegate is gone or does not implement the interface.
    return dynamic_cast<ControlTextEditingDelegate*>(m_delegate.lock().get());
}

// Starting and ending ----------------------------------------------------------------------------

Ref<TextView> Control::currentEditor() const
{
    // No pointer to the editor is stored; it is found among the subviews each time. A field editor
    // counts only if its delegate is this control or its cell, so one that serves somebody else is
    // passed over.
    for (const Ref<View>& sub : subviews()) {
        Ref<TextView> editor = objectCast<TextView>(sub);
        if (!editor || !editor->isFieldEditor())
            continue;
        const Ref<Object> delegate = editor->delegate();
        if (delegate && (delegate.get() == this || delegate == m_cell))
            return editor;
    }
    return nullptr;
}

Ref<TextView> Control::fieldEditorForEditing()
{
    Ref<Window> window = this->window();
    // Without a window there is no field editor, and `editCell` then does nothing.
    return window ? window->fieldEditor(true, self()) : nullptr;
}

void Control::editCell(const Ref<Event>& click)
{
    Ref<TextView> editor = fieldEditorForEditing();
    if (!editor)
        return;
    // The cell and the editor call out to other code from here on, which could drop the last
    // outside reference to this control.
    Ref<Control> keep = selfAs<Control>();
    // Both flags belong to one editing session and start clear, so nothing is carried over from
    // the session before.
    m_textWasEdited = false;
    m_cancellingEdit = false;
    const Rect frame = m_cell->titleRectForBounds(bounds());
    // A click in editable text goes to the cell with the event, so the click can place the
    // insertion point. Text that is only selectable, or editing begun without a click, takes the
    // path below.
    if (click && m_cell->isEditable()) {
        m_cell->editWithFrame(frame, this, editor, self(), click);
        return;
    }
    // Start 0 with the largest length stands for the whole text, whatever its real length.
    m_cell->selectWithFrame(frame, this, editor, self(), 0, std::numeric_limits<std::uint32_t>::max());
    // Selecting may already have ended the session, so the click is passed on only if this editor
    // is still the current one.
    if (click && currentEditor() == editor)
        editor->mouseDown(click);
}

bool Control::abortEditing()
{
    Ref<TextView> editor = currentEditor();
    if (!editor)
        return false;
    Ref<Control> keep = selfAs<Control>();
    m_textWasEdited = false;
    m_cancellingEdit = false;
    // The editor leaves without a word: the edit is dropped, not ended.
    m_cell->endEditing(editor);
    return true;
}

void Control::validateEditing()
{
    // Copies the editor's text into the cell and leaves the session running. Nothing happens when
    // no editing is under way.
    if (Ref<TextView> editor = currentEditor())
        m_cell->_takeFieldEditorValue(*editor);
}

void Control::selectText(const Ref<Object>&)
{
    // A running session only has its text selected; starting another would throw away what has
    // been typed.
    if (Ref<TextView> editor = currentEditor()) {
        editor->selectAll(nullptr);
        return;
    }
    Ref<Window> window = this->window();
    if (!window || !m_cell->isSelectable())
        return;
    Ref<Control> keep = selfAs<Control>();
    if (window->firstResponder().get() != this && !window->makeFirstResponder(selfAs<Responder>()))
        return;
    // Becoming first responder may itself have started editing, so the editor is looked up again
    // before a new session is begun.
    if (Ref<TextView> editor = currentEditor())
        editor->selectAll(nullptr);
    else
        editCell(nullptr);
}

void Control::viewWillMoveToWindow(Window* newWindow)
{
    View::viewWillMoveToWindow(newWindow);
    // A move within the same window leaves the session alone.
    if (newWindow == window().get())
        return;
    if (Ref<TextView> editor = currentEditor()) {
        Ref<Control> keep = selfAs<Control>();
        // The typed text is kept in the cell when the control leaves its window, but nobody is
        // asked to validate it and no action is sent from here. This must come before
        // `endEditing`, since `validateEditing` needs the editor still in place.
        if (std::exchange(m_textWasEdited, false))
            validateEditing();
        m_cancellingEdit = false;
        m_cell->endEditing(editor);
    }
}

void Control::willRemoveSubview(View& subview)
{
    View::willRemoveSubview(subview);
    // The subview is still in the hierarchy at this point, so `currentEditor()` can find it. Once
    // it was removed, the cell would go on believing that it is being edited.
    if (&subview == currentEditor().get())
        m_cell->_setCurrentlyEditing(false);
}

// The editor's delegate ---------------------------------------------------------------------------

bool Control::textShouldBeginEditing(TextView& textView)
{
    // A cell that is not editable refuses at once, without asking the delegate.
    if (!m_cell->isEditable())
        return false;
    ControlTextEditingDelegate* d = delegateInterface();
    Ref<Object> keep = delegate();
    return !d || d->controlTextShouldBeginEditing(*this, textView);
}

bool Control::textShouldEndEditing(TextView& textView)
{
    // The flag is read and cleared in one step, so a cancel counts for a single attempt. If the
    // delegate refuses to end, the next attempt validates as usual.
    const bool cancelling = std::exchange(m_cancellingEdit, false);
    if (m_textWasEdited && !cancelling) {
        bool told = false;
        // `told` comes back true when the user has already been informed of the bad entry; only
        // otherwise does the beep sound. Returning false keeps the editor open on the rejected
        // text.
        if (!m_cell->_validateEntryString(textView.string(), &told)) {
            if (!told)
                WindowServer::shared().beep();
            return false;
        }
    }
    ControlTextEditingDelegate* d = delegateInterface();
    Ref<Object> keep = delegate();
    return !d || d->controlTextShouldEndEditing(*this, textView);
}

bool Control::textViewShouldChangeTextInRange(TextView& textView, Range range, std::string_view replacement)
{
    // The local reference keeps the cell alive through the call, even if the control is given
    // another cell meanwhile.
    Ref<Cell> cell = m_cell;
    return cell->textViewShouldChangeTextInRange(textView, range, replacement);
}

bool Control::textViewDoCommandBySelector(TextView& textView, Selector command)
{
    Ref<Control> keep = selfAs<Control>();
    // The cell has the first say, then the delegate. The first one to return true ends the matter,
    // and the cancel handling below is then not reached.
    if (m_cell->_controlView(this, textView.selfAs<View>(), command))
        return true;
    if (ControlTextEditingDelegate* d = delegateInterface()) {
        Ref<Object> keepDelegate = delegate();
        if (d->controlTextViewDoCommandBySelector(*this, textView, command))
            return true;
    }
    if (command == cancelCommand()) {
        // The flag lets the restored text pass `textShouldEndEditing` without validation. The
        // command still returns false, so the text view carries it out itself.
        m_cancellingEdit = true;
        m_cell->_setFieldEditorText(textView);
    }
    return false;
}

void Control::textDidBeginEditing(const Notification& notification)
{
    // Set before the notice goes out, so that listeners which end the editing at once already find
    // the text marked as edited.
    m_textWasEdited = true;
    postTextNotice(
        ControlTextDidBeginEditingNotification, notification, &ControlTextEditingDelegate::controlTextDidBeginEditing);
}

void Control::textDidChange(const Notification& notification)
{
    postTextNotice(ControlTextDidChangeNotification, notification, &ControlTextEditingDelegate::controlTextDidChange);
}

void Control::textDidEndEditing(const Notification& notification)
{
    Ref<Control> keep = selfAs<Control>();
    Ref<TextView> editor = objectCast<TextView>(notification.object());
    // A notification without the movement key counts as movement 0.
    const auto movement = static_cast<TextMovement>(notification.userInfo().count(std::string(TextMovementUserInfoKey))
            ? notification.userInfo().at(std::string(TextMovementUserInfoKey)).integerValue()
            : 0);
    const bool edited = std::exchange(m_textWasEdited, false);
    m_cancellingEdit = false;
    // The text has to be taken before `endEditing` removes the editor. A cancelled edit leaves the
    // cell's value as it was.
    if (edited && movement != TextMovement::Cancel)
        validateEditing();
    if (editor && currentEditor() == editor)
        m_cell->endEditing(editor);
    // Posted after the cell has taken its new value, because listeners such as the value binding
    // read `objectValue()` from here.
    postTextNotice(
        ControlTextDidEndEditingNotification, notification, &ControlTextEditingDelegate::controlTextDidEndEditing);
    // Return sends the action even if nothing was changed. Other ways of leaving send it only if
    // the cell asks for that, and cancelling does not send it.
    if (movement == TextMovement::Return || (movement != TextMovement::Cancel && m_cell->sendsActionOnEndEditing()))
        sendAction(m_cell->action(), m_cell->target());
    // Fetched only now, since the notice or the action may have taken the control out of its
    // window.
    Ref<Window> window = this->window();
    if (!window)
        return;
    switch (movement) {
    case TextMovement::Tab:
        window->selectKeyViewFollowingView(selfAs<View>());
        break;
    case TextMovement::Backtab:
        window->selectKeyViewPrecedingView(selfAs<View>());
        break;
    case TextMovement::Return:
        window->makeFirstResponder(selfAs<Responder>());
        break;
    default:
        break;
    }
}

void Control::postTextNotice(std::string_view name, const Notification& notification,
    void (ControlTextEditingDelegate::*heard)(const Notification&))
{
    // The control's notice names the editor that sent the text system's one; the editor's own
    // user info (the text movement among it) comes along. The delegate hears it first.
    Dictionary info = notification.userInfo();
    // Written after the copy, so this entry wins over one of the same name in the editor's own
    // info.
    info[std::string(FieldEditorUserInfoKey)] = Value(notification.object());
    Ref<Notification> notice = Notification::create(std::string(name), self(), std::move(info));
    if (ControlTextEditingDelegate* d = delegateInterface()) {
        Ref<Object> keep = delegate();
        (d->*heard)(*notice);
    }
    NotificationCenter::defaultCenter()->post(notice);
}

} // namespace plat
