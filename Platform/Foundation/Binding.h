#pragma once

#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/ValueTransformer.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

/// Keys of a binding's options.
namespace BindingOption {
    /// A string: the name `ValueTransformer::valueTransformerForName` finds the transformer by.
    inline constexpr std::string_view ValueTransformerName = "ValueTransformerName";
    /// A value transformer object; wins over the name.
    inline constexpr std::string_view ValueTransformer = "ValueTransformer";
    /// Shown in place of a null model value.
    inline constexpr std::string_view NullPlaceholder = "NullPlaceholder";
    /// Shown in place of the markers a controller's selection answers.
    inline constexpr std::string_view NoSelectionPlaceholder = "NoSelectionPlaceholder";
    inline constexpr std::string_view MultipleValuesPlaceholder = "MultipleValuesPlaceholder";
    inline constexpr std::string_view NotApplicablePlaceholder = "NotApplicablePlaceholder";
} // namespace BindingOption

/// Keys of `Object::infoForBinding`.
namespace BindingInfoKey {
    inline constexpr std::string_view ObservedObject = "ObservedObject";
    inline constexpr std::string_view ObservedKeyPath = "ObservedKeyPath";
    inline constexpr std::string_view Options = "Options";
} // namespace BindingInfoKey

/// What a controller's selection answers for a key when it cannot give one value: nothing is
/// selected, the selected objects disagree, or they have no such key. Bindings show each as its
/// placeholder option. One shared object per kind, compared by identity.
class BindingMarker : public Object {
    PLAT_OBJECT(BindingMarker, Object)
public:
    enum class Kind { NoSelection, MultipleValues, NotApplicable };
    static const Ref<BindingMarker>& marker(Kind kind);
    /// The marker's kind when `value` is one.
    static std::optional<Kind> kindOf(const Value& value);
    Kind kind() const { return m_kind; }
    std::string description() const override;

protected:
    explicit BindingMarker(Kind kind)
        : m_kind(kind)
    {
    }

private:
    Kind m_kind;
};

/// One binding of a receiver's key (the binding's name) to a value of an observed object at a
/// key path. The model's value reaches the receiver through its setter (`setValue` of the name)
/// at once and after every change of the path; a view that edits the value hands it back with
/// `commitValue`. The receiver and the observed object are held weakly: a binding whose observed
/// object has gone shows null. The receiver owns its bindings; they end with it, or at `unbind`.
class Binding : public Object {
    PLAT_OBJECT(Binding, Object)
public:
    static Ref<Binding> create(const Ref<Object>& receiver, std::string name, const Ref<Object>& observedObject,
        std::string keyPath, Dictionary options);

    const std::string& name() const { return m_name; }
    Ref<Object> receiver() const { return m_receiver.lock(); }
    Ref<Object> observedObject() const { return m_observed.lock(); }
    const std::string& keyPath() const { return m_keyPath; }
    const Dictionary& options() const { return m_options; }
    /// The observed object, key path and options under `BindingInfoKey`.
    Dictionary info() const;
    /// The transformer the options name; null when they name none or the name finds none.
    const Ref<ValueTransformer>& valueTransformer() const { return m_transformer; }

    /// The model's value at the key path now; null when the observed object has gone.
    Value modelValue() const;
    /// What the receiver shows for a model value: a marker becomes its placeholder (null without
    /// one), anything else goes through the transformer, and a null result becomes the null
    /// placeholder when there is one.
    Value displayValue(const Value& modelValue) const;
    /// Sets the receiver's key from the model now.
    void refresh();
    /// Writes a value the receiver shows back to the model: reverse-transformed, then validated by
    /// the object that holds the path's last key (`validateValue`, which may coerce it), then set.
    /// NO, and the model unchanged, when the transformer cannot reverse, the path reaches no
    /// object or validation refuses (with its reason in `errorDescription`). The model's change
    /// notice does not come back into the receiver.
    bool commitValue(const Value& value, std::string* errorDescription = nullptr);

    /// Keeps an observation (a control's end-of-editing notice) for the life of the binding.
    void keepObservation(ObserverToken token) { m_noticeObservations.push_back(std::move(token)); }

protected:
    Binding(const Ref<Object>& receiver, std::string name, const Ref<Object>& observedObject, std::string keyPath,
        Dictionary options);

private:
    friend class Object;
    void start();

    Weak<Object> m_receiver;
    std::string m_name;
    Weak<Object> m_observed;
    std::string m_keyPath;
    Dictionary m_options;
    Ref<ValueTransformer> m_transformer;
    KeyValueObservationToken m_observation;
    std::vector<ObserverToken> m_noticeObservations;
    bool m_committing {};
};

} // namespace plat
