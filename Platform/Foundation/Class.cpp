/*
 * Keeps one record per runtime class and a process-wide table that finds records by name. Each
 * setter writes only to the record it is called on, while the lookups start there and climb the
 * superclass chain, so the nearest declaration wins and whatever a superclass gains later is
 * visible to its subclasses. The setters are const because records are passed around as const
 * references and their tables are mutable.
 */
#include "Platform/Foundation/Class.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Object.h"

#include <algorithm>
#include <map>

namespace plat {

Class::Class(std::string name, const Class* superclass, Factory factory)
    : m_name(std::move(name))
    , m_superclass(superclass)
    , m_factory(std::move(factory))
{
}

bool Class::isSubclassOf(const Class& other) const
{
    // Records are compared by address, so two records with equal names still count as different
    // classes.
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        if (cls == &other)
            return true;
    }
    return false;
}

Ref<Object> Class::createInstance() const
{
    // An empty factory raises here; `createNamed` asks `canCreate` first and so answers null
    // instead.
    if (!m_factory)
        Exception::raise(std::string(ExceptionName::InvalidArgument),
            "+[" + m_name + " new]: the class cannot be made without arguments");
    return m_factory();
}

Ref<Object> Class::createWithCoder(Coder& coder) const
{
    // Null means either that the class has no coder factory or that the factory made no object;
    // `canDecode` tells the two apart.
    return m_coderFactory ? m_coderFactory(coder) : nullptr;
}

void Class::addAction(Selector selector, Action action) const
{
    m_actions[selector] = std::move(action);
}

const Class::Action* Class::findAction(Selector selector) const
{
    if (!selector)
        return nullptr;
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        // The pointer refers to the stored action itself. Adding other selectors does not move it,
        // but replacing this selector's action changes what it points to.
        if (auto it = cls->m_actions.find(selector); it != cls->m_actions.end())
            return &it->second;
    }
    return nullptr;
}

void Class::addSelector(Selector selector) const
{
    if (selector)
        m_selectors.insert(selector);
}

bool Class::instancesRespondToSelector(Selector selector) const
{
    if (!selector)
        return false;
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        // Both tables are checked at each level, so true does not promise that `findAction` finds
        // something: a selector declared with `addSelector` has no action.
        if (cls->m_actions.count(selector) || cls->m_selectors.count(selector))
            return true;
    }
    return false;
}

void Class::addProperty(std::string key, std::function<Value(const Object&)> getter,
    std::function<void(Object&, const Value&)> setter) const
{
    // Declaring a key again reuses its entry: the accessors are replaced, but an earlier
    // `automaticallyNotifiesObservers` setting stays.
    auto& property = m_properties[std::move(key)];
    property.getter = std::move(getter);
    property.setter = std::move(setter);
}

const Class::Property* Class::findProperty(std::string_view key) const
{
    std::string name(key);
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        if (auto it = cls->m_properties.find(name); it != cls->m_properties.end())
            return &it->second;
    }
    return nullptr;
}

void Class::setAutomaticallyNotifiesObservers(std::string_view key, bool notifies) const
{
    // The key must already be declared here or in a superclass, otherwise the call does nothing.
    if (const Property* inherited = findProperty(key)) {
        auto& own = m_properties[std::string(key)];
        // If only the superclass declares "title", `own` is a new blank entry, so it takes copies
        // of the inherited accessors; without them it would hide the working property. The flag
        // then changes for this class and its subclasses, not for the superclass.
        if (&own != inherited && !own.getter) {
            own.getter = inherited->getter;
            own.setter = inherited->setter;
        }
        own.automaticallyNotifiesObservers = notifies;
    }
}

void Class::setKeysAffectingValueForKey(std::string key, std::vector<std::string> affectingKeys) const
{
    // Replaces this class's list for the key, but hides no superclass list, since
    // `keysAffectedByKey` gathers from every level.
    m_affectingKeys[std::move(key)] = std::move(affectingKeys);
}

std::vector<std::string> Class::keysAffectedByKey(std::string_view key) const
{
    std::vector<std::string> affected;
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        for (auto& [derived, sources] : cls->m_affectingKeys) {
            for (auto& source : sources) {
                // A source key path counts by its first key here; deeper paths are the
                // concern of whoever changes the nested object.
                std::string_view first = std::string_view(source).substr(0, source.find('.'));
                // With "fullName" derived from "person.first" and "person.last", asking for
                // "person" yields "fullName" once. A source without a dot is compared whole. Only
                // direct dependents are found; keys derived from "fullName" are not followed.
                if (first == key && std::find(affected.begin(), affected.end(), derived) == affected.end())
                    affected.push_back(derived);
            }
        }
    }
    return affected;
}

void Class::addArrayAccessors(std::string key, ArrayAccessors accessors) const
{
    m_arrayAccessors[std::move(key)] = std::move(accessors);
}

const Class::ArrayAccessors* Class::findArrayAccessors(std::string_view key) const
{
    std::string name(key);
    for (const Class* cls = this; cls; cls = cls->m_superclass) {
        // The nearest set is taken whole: an accessor it leaves empty is not filled in from a
        // superclass.
        if (auto it = cls->m_arrayAccessors.find(name); it != cls->m_arrayAccessors.end())
            return &it->second;
    }
    return nullptr;
}

void Class::exposeBinding(std::string binding) const
{
    if (std::find(m_exposedBindings.begin(), m_exposedBindings.end(), binding) == m_exposedBindings.end())
        m_exposedBindings.push_back(std::move(binding));
}

std::vector<std::string> Class::exposedBindings() const
{
    // Recursion puts the root's bindings first. A superclass with "value", "enabled" and a class
    // with "enabled", "title" give "value", "enabled", "title".
    std::vector<std::string> bindings = m_superclass ? m_superclass->exposedBindings() : std::vector<std::string> {};
    for (auto& binding : m_exposedBindings) {
        if (std::find(bindings.begin(), bindings.end(), binding) == bindings.end())
            bindings.push_back(binding);
    }
    return bindings;
}

void Class::initializeOnce(const std::function<void()>& initializer) const
{
    if (m_initialized)
        return;
    // Set before the call, so an initializer that reaches this class again returns at once instead
    // of recursing.
    m_initialized = true;
    initializer();
}

namespace {

    std::map<std::string, const Class*, std::less<>>& registry()
    {
        // Made on first use, so classes can register during static initialization in any order,
        // and never deleted, so lookups still work during process exit. `std::less<>` lets a
        // `string_view` be looked up without building a string.
        static auto* s_registry = new std::map<std::string, const Class*, std::less<>>;
        return *s_registry;
    }

} // namespace

void ClassRegistry::registerClass(const Class& cls)
{
    registry()[cls.name()] = &cls;
}

void ClassRegistry::registerAlias(std::string_view alias, const Class& cls)
{
    // Aliases share the table with real names, so an alias equal to a registered name takes it
    // over.
    registry()[std::string(alias)] = &cls;
}

const Class* ClassRegistry::classNamed(std::string_view name)
{
    auto& table = registry();
    auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}

std::vector<std::string> ClassRegistry::registeredNames()
{
    std::vector<std::string> names;
    for (auto& [name, cls] : registry())
        names.push_back(name);
    return names;
}

} // namespace plat
