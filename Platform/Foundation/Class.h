#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Selector.h"
#include "Platform/Foundation/Value.h"

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plat {

/// What the runtime knows of one class: its name, superclass, a factory when the class can be
/// made without arguments, how archives name, version and make its objects, the bundle it belongs
/// to, its actions and its key-value coding properties. Classes are made once, by
/// `PLAT_DEFINE_CLASS`, and live for the whole process.
class Coder;

class Class {
public:
    using Factory = std::function<Ref<Object>()>;
    /// Makes an object from an archive; null when the archive does not hold one.
    using CoderFactory = std::function<Ref<Object>(Coder&)>;
    /// An action: the receiver and one object argument (the sender, mostly).
    using Action = std::function<Ref<Object>(Object& receiver, const Ref<Object>& argument)>;

    /// A `createWithCoder` counts only when it answers a `Ref<T>`: one inherited from the superclass
    /// would make the superclass's objects under this class's name. Without one of its own,
    /// archives make the object with the class's `createForDecoding<T>()` (`Object` and `View`
    /// give one to their subclasses; a class whose parts are made by code opts out by deleting
    /// it) and read it with the `initWithCoder` the class has or inherits; a class with neither
    /// cannot be decoded.
    template <class T> static Class* make(std::string name, const Class* superclass)
    {
        Factory factory;
        if constexpr (requires { T::create(); })
            factory = [] { return Ref<Object>(T::create()); };
        auto* cls = new Class(std::move(name), superclass, std::move(factory));
        if constexpr (hasOwnCreateWithCoder<T>) {
            cls->m_coderFactory = [](Coder& coder) { return Ref<Object>(T::createWithCoder(coder)); };
        } else if constexpr (decodesThroughInitWithCoder<T>) {
            cls->m_coderFactory = [](Coder& coder) -> Ref<Object> {
                Ref<T> object = T::template createForDecoding<T>();
                return object && object->initWithCoder(coder) ? object : nullptr;
            };
        }
        return cls;
    }

    const std::string& name() const { return m_name; }
    const Class* superclass() const { return m_superclass; }
    /// True for this class and every class that inherits from it.
    bool isSubclassOf(const Class& other) const;

    /// Whether `createInstance` can make an object without arguments; NO when the class needs
    /// arguments or is abstract (`createInstance` then answers null).
    bool canCreate() const { return static_cast<bool>(m_factory); }
    Ref<Object> createInstance() const;

    /// The archive version of this class alone (subclasses keep their own); 0 until set.
    int version() const { return m_version; }
    void setVersion(int version) const { m_version = version; }

    /// The name archives record for this class; the class name unless set (older archives
    /// knew some classes by other names).
    const std::string& archivedName() const { return m_archivedName.empty() ? m_name : m_archivedName; }
    void setArchivedName(std::string name) const { m_archivedName = std::move(name); }
    /// Whether archives can make objects of this class (see `make`).
    bool canDecode() const { return static_cast<bool>(m_coderFactory); }
    Ref<Object> createWithCoder(Coder& coder) const;
    /// Classes that check the kinds of what they decode may be decoded by secure unarchivers.
    bool supportsSecureCoding() const { return m_supportsSecureCoding; }
    void setSupportsSecureCoding(bool supports) const { m_supportsSecureCoding = supports; }

    /// Identifier of the bundle the class belongs to; empty means the main bundle.
    const std::string& bundleIdentifier() const { return m_bundleIdentifier; }
    void setBundleIdentifier(std::string identifier) const { m_bundleIdentifier = std::move(identifier); }

    /// Adds or replaces an action of this class; subclasses inherit it.
    void addAction(Selector selector, Action action) const;
    /// Binds a member function `void T::f(const Ref<Object>& sender)` as an action.
    template <class T> void addAction(Selector selector, void (T::*method)(const Ref<Object>&)) const
    {
        addAction(selector, [method](Object& receiver, const Ref<Object>& argument) -> Ref<Object> {
            (static_cast<T&>(receiver).*method)(argument);
            return nullptr;
        });
    }
    /// The action found first walking up from this class; null when none answers.
    const Action* findAction(Selector selector) const;
    /// Declares that instances of this class and its subclasses answer `selector` through an
    /// interface of theirs (an optional call of a delegate, data source or target interface), so
    /// `respondsToSelector` says YES; `perform` does not reach it.
    void addSelector(Selector selector) const;
    /// Actions and declared selectors, of this class or a superclass.
    bool instancesRespondToSelector(Selector selector) const;

    /// A key-value coding property: read and (optionally) written through the declared accessors.
    struct Property {
        std::function<Value(const Object&)> getter;
        std::function<void(Object&, const Value&)> setter;
        /// Whether setting through key-value coding posts will/did-change notices by itself.
        bool automaticallyNotifiesObservers { true };
    };
    void addProperty(std::string key, std::function<Value(const Object&)> getter,
        std::function<void(Object&, const Value&)> setter = {}) const;
    /// Binds `V T::key() const` and, when given, `void T::setKey(V)`; V converts through `valueCast`.
    template <class T, class V, class W = V>
    void addProperty(std::string key, V (T::*getter)() const, void (T::*setter)(W) = nullptr) const;
    /// The property found first walking up from this class; null when none declares the key.
    const Property* findProperty(std::string_view key) const;
    void setAutomaticallyNotifiesObservers(std::string_view key, bool notifies) const;
    /// Declares that `key`'s value is derived from `affectingKeys` (each may be a key path), so
    /// observers of `key` hear of their changes.
    void setKeysAffectingValueForKey(std::string key, std::vector<std::string> affectingKeys) const;
    /// Keys, of this class and its superclasses, whose values depend on `key`.
    std::vector<std::string> keysAffectedByKey(std::string_view key) const;

    /// The indexed accessors of an array-valued key (`countOfKey`, `objectInKeyAtIndex:`,
    /// `insertObject:inKeyAtIndex:`, `removeObjectFromKeyAtIndex:`, optionally
    /// `replaceObjectInKeyAtIndex:withObject:`). Key-value coding reads the array through them when
    /// the key has no getter, and a mutable array proxy edits through them. Indexes are checked
    /// before the accessors are called.
    struct ArrayAccessors {
        std::function<std::size_t(const Object&)> count;
        std::function<Value(const Object&, std::size_t index)> objectAtIndex;
        std::function<void(Object&, const Value& object, std::size_t index)> insertObjectAtIndex;
        std::function<void(Object&, std::size_t index)> removeObjectAtIndex;
        std::function<void(Object&, std::size_t index, const Value& object)> replaceObjectAtIndex;
    };
    void addArrayAccessors(std::string key, ArrayAccessors accessors) const;
    /// The accessors found first walking up from this class; null when none declares the key.
    const ArrayAccessors* findArrayAccessors(std::string_view key) const;

    /// Declares a binding that instances offer (`Object::bind`); subclasses inherit it.
    void exposeBinding(std::string binding) const;
    /// The exposed bindings of this class and its superclasses, the superclass's first, each once.
    std::vector<std::string> exposedBindings() const;

    /// Runs `initializer` the first time it is asked for this exact class; a subclass runs its
    /// own once, separately from its superclass.
    void initializeOnce(const std::function<void()>& initializer) const;

private:
    Class(std::string name, const Class* superclass, Factory factory);

    template <class T> static constexpr bool hasOwnCreateWithCoder = requires(Coder& coder)
    {
        {
            T::createWithCoder(coder)
            } -> std::same_as<Ref<T>>;
    };
    // Checked here, in a class every class befriends, so protected members count.
    template <class T> static constexpr bool decodesThroughInitWithCoder = requires(T& object, Coder& coder)
    {
        {
            T::template createForDecoding<T>()
            } -> std::same_as<Ref<T>>;
        {
            object.initWithCoder(coder)
            } -> std::same_as<bool>;
    };

    std::string m_name;
    const Class* m_superclass {};
    Factory m_factory;
    CoderFactory m_coderFactory;
    mutable int m_version {};
    mutable std::string m_archivedName;
    mutable bool m_supportsSecureCoding {};
    mutable std::string m_bundleIdentifier;
    mutable std::unordered_map<Selector, Action> m_actions;
    mutable std::unordered_set<Selector> m_selectors;
    mutable std::unordered_map<std::string, Property> m_properties;
    mutable std::unordered_map<std::string, std::vector<std::string>> m_affectingKeys;
    mutable std::unordered_map<std::string, ArrayAccessors> m_arrayAccessors;
    mutable std::vector<std::string> m_exposedBindings;
    mutable bool m_initialized {};
};

template <class T, class V, class W>
void Class::addProperty(std::string key, V (T::*getter)() const, void (T::*setter)(W)) const
{
    using Stored = std::remove_cvref_t<W>;
    std::function<void(Object&, const Value&)> set;
    if (setter) {
        set = [setter](Object& receiver, const Value& value) {
            (static_cast<T&>(receiver).*setter)(valueCast<Stored>(value));
        };
    }
    addProperty(
        std::move(key), [getter](const Object& receiver) { return Value((static_cast<const T&>(receiver).*getter)()); },
        std::move(set));
}

/// Classes by name. Each subsystem registers its classes from its `register…Classes()`;
/// hosts register their subclasses the same way, under their own names.
class ClassRegistry {
public:
    /// Registers under the class's own name; a second registration of the name replaces the first.
    static void registerClass(const Class& cls);
    /// An extra name that finds the class (archived names of older versions, platform names).
    static void registerAlias(std::string_view alias, const Class& cls);
    /// The class registered under the name, or null.
    static const Class* classNamed(std::string_view name);
    /// All registered names, sorted.
    static std::vector<std::string> registeredNames();

    /// Makes an object of the named class, only when that class is `T` or inherits from it and can
    /// be made without arguments; otherwise null.
    template <class T> static Ref<T> createNamed(std::string_view name)
    {
        const Class* cls = classNamed(name);
        if (!cls || !cls->isSubclassOf(T::staticClass()) || !cls->canCreate())
            return nullptr;
        return std::static_pointer_cast<T>(cls->createInstance());
    }
};

} // namespace plat
