// The "value" binding of controls: the model's value is shown through `setObjectValue`, and what
// the user typed goes back when editing in the field editor ends.
#include "Platform/Foundation/Binding.h"
#include "Platform/UI/Control.h"

namespace plat {

void registerControlBindings()
{
    const Class& control = Control::staticClass();
    // The getter reads `objectValue()` and the setter goes through `setObjectValue`, so a value
    // from the model follows the same path as one set by code.
    control.addProperty(
        std::string(ControlBinding::Value),
        [](const Object& receiver) { return static_cast<const Control&>(receiver).objectValue(); },
        [](Object& receiver, const Value& value) { static_cast<Control&>(receiver).setObjectValue(value); });
    control.exposeBinding(std::string(ControlBinding::Value));
}

void Control::bind(
    const std::string& binding, const Ref<Object>& observable, const std::string& keyPath, Dictionary options)
{
    // The base class makes the binding first, because `bindingNamed` below has to find it.
    Super::bind(binding, observable, keyPath, std::move(options));
    if (binding != ControlBinding::Value)
        return;
    // The binding holds the observation and the observation holds the lambda, so a strong
    // reference here would let the control keep itself alive.
    Weak<Control> weak = selfAs<Control>();
    bindingNamed(binding)->keepObservation(NotificationCenter::defaultCenter()->addObserver(
        ControlTextDidEndEditingNotification, self(), [weak](const Notification&) {
            if (auto control = weak.lock())
                control->commitBoundValue();
        }));
}

bool Control::commitBoundValue(std::string* errorDescription)
{
    Ref<Binding> binding = bindingNamed(ControlBinding::Value);
    if (!binding) {
        if (errorDescription)
            *errorDescription = "the control's value is not bound";
        return false;
    }
    if (binding->commitValue(objectValue(), errorDescription))
        return true;
    // A refused commit refreshes the binding, so that the field does not go on showing a value the
    // model has not taken.
    binding->refresh();
    return false;
}

} // namespace plat
