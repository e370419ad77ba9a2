// The control's side of text editing. The field editor belongs to the text system; until it
// lands no edit runs, so there is nothing to abort or take, and the notices only pass on.
#include "Platform/UI/Control.h"

namespace plat {

namespace {
    constexpr std::string_view FieldEditorKey = "NSFieldEditor";
}

Ref<View> Control::currentEditor() const
{
    return nullptr;
}

bool Control::abortEditing()
{
    return false;
}

void Control::validateEditing()
{
}

void Control::selectText(const Ref<Object>&)
{
}

bool Control::textShouldBeginEditing(const Ref<View>&)
{
    return true;
}

bool Control::textShouldEndEditing(const Ref<View>&)
{
    return true;
}

void Control::textDidBeginEditing(const Notification& notification)
{
    postTextNotice(ControlTextDidBeginEditingNotification, notification);
}

void Control::textDidChange(const Notification& notification)
{
    postTextNotice(ControlTextDidChangeNotification, notification);
}

void Control::textDidEndEditing(const Notification& notification)
{
    postTextNotice(ControlTextDidEndEditingNotification, notification);
}

void Control::postTextNotice(std::string_view name, const Notification& notification)
{
    // The control's notice names the editor that sent the text system's one; the editor's own
    // user info (the text movement among it) comes along.
    Dictionary info = notification.userInfo();
    info[std::string(FieldEditorKey)] = Value(notification.object());
    NotificationCenter::defaultCenter()->post(std::string(name), self(), std::move(info));
}

} // namespace plat
