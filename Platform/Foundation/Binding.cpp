/*
 * Keeps a receiver's key in step with a model value and carries edits the other way. An object's
 * `bind` replaces its binding of that name, stores the new one in the object's observation info
 * and starts it, which observes the key path and pushes the first value. Later changes go through
 * `refresh`: read the model, convert for display, call the receiver's setter. `commitValue` runs
 * the reverse path and raises a flag while it writes, so that the observation ignores the change
 * it causes.
 */
#include "Platform/Foundation/Binding.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Internal/ObservationInfo.h"

#include <algorithm>
#include <array>

namespace plat {

PLAT_DEFINE_CLASS(BindingMarker)
PLAT_DEFINE_CLASS(Binding)

const Ref<BindingMarker>& BindingMarker::marker(Kind kind)
{
    // Indexed by the enum's value, so the order here must match the declaration of `Kind`:
    // `NotApplicable` is 2 and finds the third element.
    static const std::array<Ref<BindingMarker>, 3> s_markers = {
        makeObject<BindingMarker>(Kind::NoSelection),
        makeObject<BindingMarker>(Kind::MultipleValues),
        makeObject<BindingMarker>(Kind::NotApplicable),
    };
    return s_markers[static_cast<std::size_t>(kind)];
}

std::optional<BindingMarker::Kind> BindingMarker::kindOf(const Value& value)
{
    for (Kind kind : { Kind::NoSelection, Kind::MultipleValues, Kind::NotApplicable }) {
        // The markers are never null, so a value that yields a null object pointer matches none of
        // them.
        if (value.objectIf() == marker(kind).get())
            return kind;
    }
    return std::nullopt;
}

std::string BindingMarker::description() const
{
    switch (m_kind) {
    case Kind::NoSelection:
        return "<no selection>";
    case Kind::MultipleValues:
        return "<multiple values>";
    case Kind::NotApplicable:
        return "<not applicable>";
    }
    return Object::description();
}

Ref<Binding> Binding::create(const Ref<Object>& receiver, std::string name, const Ref<Object>& observedObject,
    std::string keyPath, Dictionary options)
{
    return makeObject<Binding>(receiver, std::move(name), observedObject, std::move(keyPath), std::move(options));
}

Binding::Binding(const Ref<Object>& receiver, std::string name, const Ref<Object>& observedObject, std::string keyPath,
    Dictionary options)
    : m_receiver(receiver)
    , m_name(std::move(name))
    , m_observed(observedObject)
    , m_keyPath(std::move(keyPath))
    , m_options(std::move(options))
{
    // The name is looked up only when the object option has left the transformer null.
    if (auto it = m_options.find(BindingOption::ValueTransformer); it != m_options.end())
        m_transformer = it->second.objectAs<ValueTransformer>();
    if (auto it = m_options.find(BindingOption::ValueTransformerName); !m_transformer && it != m_options.end())
        m_transformer = ValueTransformer::valueTransformerForName(it->second.stringValue());
}

void Binding::start()
{
    auto observed = m_observed.lock();
    if (!observed)
        return;
    // The binding owns the observation's token; a strong capture would let the observation keep
    // its own binding alive.
    Weak<Binding> weak = selfAs<Binding>();
    m_observation = observed->observe(m_keyPath, KeyValueObservingOptions::None, [weak](auto&, auto&) {
        if (auto binding = weak.lock(); binding && !binding->m_committing)
            binding->refresh();
    });
    // The observation was asked for with no options, so the first value is pushed by hand.
    refresh();
}

Dictionary Binding::info() const
{
    Dictionary info;
    info.emplace(BindingInfoKey::ObservedObject, observedObject());
    info.emplace(BindingInfoKey::ObservedKeyPath, m_keyPath);
    info.emplace(BindingInfoKey::Options, m_options);
    return info;
}

Value Binding::modelValue() const
{
    auto observed = m_observed.lock();
    return observed ? observed->valueForKeyPath(m_keyPath) : Value();
}

Value Binding::displayValue(const Value& modelValue) const
{
    auto option = [&](std::string_view key) {
        auto it = m_options.find(key);
        return it == m_options.end() ? Value() : it->second;
    };
    // Markers bypass both the transformer and the null placeholder: a `NoSelection` marker without
    // its own placeholder option shows null even when `NullPlaceholder` is set.
    if (auto kind = BindingMarker::kindOf(modelValue)) {
        switch (*kind) {
        case BindingMarker::Kind::NoSelection:
            return option(BindingOption::NoSelectionPlaceholder);
        case BindingMarker::Kind::MultipleValues:
            return option(BindingOption::MultipleValuesPlaceholder);
        case BindingMarker::Kind::NotApplicable:
            return option(BindingOption::NotApplicablePlaceholder);
        }
    }
    Value shown = m_transformer ? m_transformer->transformedValue(modelValue) : modelValue;
    // Tested after the transformation, so a transformer that turns null into text suppresses the
    // placeholder, and one that answers null for a real value brings it up.
    return shown.isNull() ? option(BindingOption::NullPlaceholder) : shown;
}

void Binding::refresh()
{
    auto receiver = m_receiver.lock();
    if (!receiver)
        return;
    receiver->setValue(displayValue(modelValue()), m_name);
}

bool Binding::commitValue(const Value& value, std::string* errorDescription)
{
    auto observed = m_observed.lock();
    if (!observed) {
        if (errorDescription)
            *errorDescription = "the bound object has gone";
        return false;
    }
    Value modelValue = value;
    if (m_transformer) {
        if (!m_transformer->allowsReverseTransformation()) {
            if (errorDescription)
                *errorDescription = "the value transformer of \"" + m_name + "\" cannot reverse its values";
            return false;
        }
        modelValue = m_transformer->reverseTransformedValue(value);
    }
    // Splits off the last key: for "selection.name" the holder is the object at "selection" and
    // the key is "name". A path without a dot is set on the observed object itself.
    auto dot = m_keyPath.rfind('.');
    Ref<Object> holder
        = dot == std::string::npos ? observed : observed->valueForKeyPath(m_keyPath.substr(0, dot)).object();
    if (!holder) {
        if (errorDescription)
            *errorDescription = "the key path \"" + m_keyPath + "\" reaches no object";
        return false;
    }
    const std::string lastKey = dot == std::string::npos ? m_keyPath : m_keyPath.substr(dot + 1);
    std::string reason;
    // `modelValue` is handed over to be changed in place, so the value set below is the one
    // validation left, not necessarily the one passed in.
    if (!holder->validateValue(modelValue, lastKey, &reason)) {
        if (errorDescription)
            *errorDescription = reason;
        return false;
    }
    // The setter can run observers that unbind this very binding; without this reference the flag
    // would then be written into a destroyed object.
    Ref<Binding> keep = selfAs<Binding>();
    m_committing = true;
    try {
        holder->setValue(modelValue, lastKey);
    } catch (...) {
        // A flag left raised would make the binding ignore every later change of the model.
        m_committing = false;
        throw;
    }
    m_committing = false;
    return true;
}

// The object's side ----------------------------------------------------------------------------

void Object::bind(
    const std::string& binding, const Ref<Object>& observable, const std::string& keyPath, Dictionary options)
{
    // Checked before the list is touched, so a refused call leaves an existing binding of that
    // name in place.
    if (!observable)
        Exception::raise(std::string(ExceptionName::InvalidArgument),
            description() + ": cannot bind \"" + binding + "\" to no object");
    // Not the virtual `unbind`: a subclass that overrides both has already set up its own side.
    auto& bindings = detail::ObservationInfo::of(*this).bindings;
    // Keeps at most one binding for each name, which is why `bindingNamed` can stop at the first
    // match.
    std::erase_if(bindings, [&](const Ref<Binding>& existing) { return existing->name() == binding; });
    Ref<Binding> made = Binding::create(self(), binding, observable, keyPath, std::move(options));
    // Listed before it starts, because starting calls the receiver's setter, and code run from
    // there can already look the binding up or unbind it. `made` keeps it alive in that case.
    bindings.push_back(made);
    made->start();
}

void Object::unbind(std::string_view binding)
{
    auto* info = detail::ObservationInfo::existing(*this);
    if (!info)
        return;
    // The binding may be the last thing holding something its end releases; end it after the list
    // no longer names it.
    std::vector<Ref<Binding>> ended;
    // The predicate runs exactly once for each element, so its side effect is sound: every match
    // is moved into `ended` once, and the references there are dropped when the function returns.
    std::erase_if(info->bindings, [&](const Ref<Binding>& existing) {
        if (existing->name() != binding)
            return false;
        ended.push_back(existing);
        return true;
    });
}

Ref<Binding> Object::bindingNamed(std::string_view binding) const
{
    auto* info = detail::ObservationInfo::existing(*this);
    if (!info)
        return nullptr;
    auto it = std::find_if(info->bindings.begin(), info->bindings.end(),
        [&](const Ref<Binding>& existing) { return existing->name() == binding; });
    return it == info->bindings.end() ? nullptr : *it;
}

Dictionary Object::infoForBinding(std::string_view binding) const
{
    auto found = bindingNamed(binding);
    return found ? found->info() : Dictionary {};
}

std::vector<std::string> Object::exposedBindings() const
{
    return objectClass().exposedBindings();
}

} // namespace plat
