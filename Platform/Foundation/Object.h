#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/Foundation/Value.h"

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace plat {

class Class;
class Coder;
class Binding;
class MutableArrayProxy;
namespace detail {
    struct ObservationInfo;
}

/// Root of every platform and framework object. Objects live in `Ref`s; identity is the object's
/// address, and each object also carries a process-unique id for hashing and ordering.
/// Subclasses declare their identity with `PLAT_OBJECT(Name, Super)` and define it with
/// `PLAT_DEFINE_CLASS(Name)` in their source.
class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    static const Class& staticClass();
    /// The receiver's own class.
    virtual const Class& objectClass() const { return staticClass(); }
    const std::string& className() const;
    /// True for the class itself and its subclasses.
    bool isKindOf(const Class& cls) const;
    template <class T> bool isKindOf() const { return isKindOf(T::staticClass()); }
    /// True for exactly that class.
    bool isMemberOf(const Class& cls) const;

    /// "<ClassName: 0x…>"; subclasses extend it.
    virtual std::string description() const;
    /// Identity unless a subclass compares values.
    virtual bool isEqual(const Object& other) const { return this == &other; }
    virtual std::size_t hash() const { return static_cast<std::size_t>(m_objectID); }
    /// Unique in the process; increasing in the order a thread makes its objects (threads take
    /// identifiers in blocks, so objects of different threads are not ordered by it).
    std::uint64_t objectID() const { return m_objectID; }

    /// A new object of the receiver's own class; the base raises an internal inconsistency
    /// because plain objects are not copyable.
    virtual Ref<Object> clone() const;

    /// Sent by nib loading to every object a nib made, and to the nib's owner, once all of them
    /// exist and their outlets are connected. Nothing by default.
    virtual void awakeFromNib() { }

    /// Writes the object into an archive; classes that can be archived override it (and add
    /// `static Ref<T> createWithCoder(Coder&)`). The base raises an invalid-archive exception.
    virtual void encodeWithCoder(Coder& coder) const;

    /// True for actions of the class chain and selectors added at run time to this object's
    /// class; subclasses that answer for others (a module for its targets) extend it.
    virtual bool respondsToSelector(Selector selector) const;
    /// Sends an action with one object argument. Unknown selectors go to `forwardingTarget`,
    /// then to `forward`, which raises an unrecognised-selector exception.
    Ref<Object> perform(Selector selector, const Ref<Object>& argument = nullptr);
    /// An object to which unknown messages are handed; none by default.
    virtual Ref<Object> forwardingTarget(Selector selector) const;

    // Key-value coding over the properties classes declare (`Class::addProperty`).

    /// The declared property's value; undeclared keys go to `valueForUndefinedKey`.
    virtual Value valueForKey(std::string_view key) const;
    /// Sets through the declared setter, with will/did-change notices unless the class turned
    /// them off for the key; read-only and undeclared keys go to `setValueForUndefinedKey`.
    virtual void setValue(const Value& value, std::string_view key);
    /// Dotted paths walk through object values (and dictionary values, by key).
    Value valueForKeyPath(std::string_view keyPath) const;
    void setValueForKeyPath(const Value& value, std::string_view keyPath);
    /// Raises an undefined-key exception; subclasses may answer instead.
    virtual Value valueForUndefinedKey(std::string_view key) const;
    virtual void setValueForUndefinedKey(const Value& value, std::string_view key);
    /// Lets a class refuse or coerce a value before it is set; YES by default.
    virtual bool validateValue(Value& value, std::string_view key, std::string* errorDescription) const;

    // Key-value observing.

    /// Registers `observer` (held weakly) for `keyPath`; it hears through `observeValueForKeyPath`.
    void addObserver(
        const Ref<Object>& observer, std::string keyPath, KeyValueObservingOptions options, void* context = nullptr);
    /// Removes the registrations of `observer` for the path; with a context, only that one.
    void removeObserver(const Object* observer, std::string_view keyPath, void* context = nullptr);
    /// Observation by callback, for as long as the token lives.
    [[nodiscard]] KeyValueObservationToken observe(
        std::string keyPath, KeyValueObservingOptions options, KeyValueObserverCallback callback);
    /// Receives notices for observations made with `addObserver`; does nothing by default.
    virtual void observeValueForKeyPath(
        const std::string& keyPath, Object* object, const KeyValueChange& change, void* context);
    void willChangeValueForKey(std::string_view key);
    void didChangeValueForKey(std::string_view key);
    void willChange(KeyValueChangeKind kind, std::vector<std::size_t> indexes, std::string_view key);
    void didChange(KeyValueChangeKind kind, std::vector<std::size_t> indexes, std::string_view key);
    /// Whether anything observes a key of this object.
    bool hasObservers() const;

    /// A mutable stand-in for the array-valued key, whose edits reach this object with indexed
    /// change notices (see `MutableArrayProxy`).
    Ref<MutableArrayProxy> mutableArrayValueForKey(std::string key);
    /// The same for the last key of a dotted path, on the object the rest of the path reaches;
    /// null when the path does not reach an object.
    Ref<MutableArrayProxy> mutableArrayValueForKeyPath(std::string_view keyPath);

    // Bindings (see `Binding`).

    /// Binds the receiver's `binding` (a key it can set) to `observable`'s value at `keyPath`
    /// (held weakly): the value is set through the receiver's setter now and at every change,
    /// after the options' placeholders and value transformer. A binding of the same name is
    /// unbound first. Subclasses that keep their own side of a binding override it and call it.
    virtual void bind(
        const std::string& binding, const Ref<Object>& observable, const std::string& keyPath, Dictionary options = {});
    /// Ends the binding; nothing when it is not bound.
    virtual void unbind(std::string_view binding);
    /// The binding's observed object, key path and options (`BindingInfoKey`); empty when not bound.
    Dictionary infoForBinding(std::string_view binding) const;
    /// The binding in force under the name; null when not bound.
    Ref<Binding> bindingNamed(std::string_view binding) const;
    /// The bindings the receiver's class offers (`Class::exposeBinding`).
    virtual std::vector<std::string> exposedBindings() const;

    Ref<Object> self() { return shared_from_this(); }
    Ref<const Object> self() const { return shared_from_this(); }
    template <class T> Ref<T> selfAs() { return std::static_pointer_cast<T>(shared_from_this()); }
    template <class T> Ref<const T> selfAs() const { return std::static_pointer_cast<const T>(shared_from_this()); }
    Weak<Object> weakSelf() { return weak_from_this(); }

protected:
    Object();
    /// The new object archives read a `Self` into when the class has no `createWithCoder` of its
    /// own: what `Self::create()` makes.
    template <class Self> static Ref<Self> createForDecoding() requires requires
    {
        {
            Self::create()
            } -> std::same_as<Ref<Self>>;
    }
    {
        return Self::create();
    }
    /// The last stop for messages nobody answers.
    virtual Ref<Object> forward(Selector selector, const Ref<Object>& argument);

private:
    friend class Class;
    friend struct detail::ObservationInfo;
    std::uint64_t m_objectID {};
    std::unique_ptr<detail::ObservationInfo> m_observationInfo;
};

/// Makes a `T` in one allocation although its constructors are protected: `T::create()` calls
/// this, and nothing else should.
template <class T, class... A> Ref<T> makeObject(A&&... args)
{
    static_assert(!std::is_final_v<T>, "objects made by makeObject cannot be final classes");
    struct Made final : T {
        explicit Made(A&&... a)
            : T(std::forward<A>(a)...)
        {
        }
    };
    return std::make_shared<Made>(std::forward<A>(args)...);
}

template <class T> Ref<T> objectCast(const Ref<Object>& object)
{
    if (object && object->isKindOf(T::staticClass()))
        return std::static_pointer_cast<T>(object);
    return nullptr;
}

/// The object as an interface of optional calls (a delegate's, a data source's), when it has the
/// interface and answers `selector`; null otherwise. An object declares the optional calls it
/// makes with `Class::addSelector`.
template <class Interface> Interface* answering(const Ref<Object>& object, Selector selector)
{
    auto* interface = dynamic_cast<Interface*>(object.get());
    return interface && object->respondsToSelector(selector) ? interface : nullptr;
}

} // namespace plat

/// Declares a class's identity inside its body.
#define PLAT_OBJECT(Name, SuperName)                                                                                   \
public:                                                                                                                \
    using Super = SuperName;                                                                                           \
    static const ::plat::Class& staticClass();                                                                         \
    const ::plat::Class& objectClass() const override                                                                  \
    {                                                                                                                  \
        return staticClass();                                                                                          \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    friend class ::plat::Class;

/// Defines the identity declared by `PLAT_OBJECT`, under the class's own name.
#define PLAT_DEFINE_CLASS(Name) PLAT_DEFINE_CLASS_NAMED(Name, #Name)

#include "Platform/Foundation/Class.h"

#define PLAT_DEFINE_CLASS_NAMED(Name, text)                                                                            \
    const ::plat::Class& Name::staticClass()                                                                           \
    {                                                                                                                  \
        static ::plat::Class* s_class = ::plat::Class::make<Name>(text, &Name::Super::staticClass());                  \
        return *s_class;                                                                                               \
    }
