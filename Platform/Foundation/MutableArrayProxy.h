#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Text.h"

#include <cstddef>
#include <string>
#include <vector>

namespace plat {

/// A mutable stand-in for an object's array-valued key, made by `mutableArrayValueForKey`. Edits
/// go through the owner's indexed accessors when its class declares them (`addArrayAccessors`),
/// else the whole array is read, changed and set back through the key's setter. Either way the
/// owner's observers of the key hear one indexed notice per edit (insertion, removal or
/// replacement, with the indexes it touched), unless the class turned automatic notices off for
/// the key (its accessors then announce themselves). An index beyond the array raises a range
/// exception before anything changes. The owner is held weakly: once it is gone the proxy is
/// empty and edits do nothing. Main thread only, like its owner.
class MutableArrayProxy : public Object {
    PLAT_OBJECT(MutableArrayProxy, Object)
public:
    static Ref<MutableArrayProxy> create(const Ref<Object>& owner, std::string key)
    {
        return makeObject<MutableArrayProxy>(owner, std::move(key));
    }

    Ref<Object> owner() const { return m_owner.lock(); }
    const std::string& key() const { return m_key; }

    // Reading.
    std::size_t count() const;
    Value objectAtIndex(std::size_t index) const;
    /// The elements now.
    Array array() const;
    /// The first element equal to `object` (`Value` equality); `NotFound` when none is.
    std::size_t indexOfObject(const Value& object) const;
    /// The first element that is `object` itself; `NotFound` when none is.
    std::size_t indexOfObjectIdenticalTo(const Object* object) const;

    // Editing.
    void addObject(const Value& object);
    /// `index` may be the count (appending).
    void insertObject(const Value& object, std::size_t index);
    /// Inserts `objects[k]` so that it ends at `indexes[k]`; the indexes ascend, one per object.
    void insertObjects(const Array& objects, const std::vector<std::size_t>& indexes);
    void removeObjectAtIndex(std::size_t index);
    /// The indexes in any order; each is removed once.
    void removeObjectsAtIndexes(std::vector<std::size_t> indexes);
    /// Removes every element equal to `object`; nothing when none is.
    void removeObject(const Value& object);
    void removeObjectIdenticalTo(const Object* object);
    /// Removes every element equal to one of `objects`.
    void removeObjectsInArray(const Array& objects);
    void replaceObjectAtIndex(std::size_t index, const Value& object);
    void removeAllObjects();
    /// Replaces the whole array: a setting notice, not an indexed one.
    void setArray(const Array& array);

    std::string description() const override;

protected:
    MutableArrayProxy(const Ref<Object>& owner, std::string key)
        : m_owner(owner)
        , m_key(std::move(key))
    {
    }

private:
    const Class::ArrayAccessors* accessors(const Object& owner) const;
    bool notifies(const Object& owner) const;
    void checkIndex(std::size_t index, std::size_t limit, std::size_t count) const;
    void edit(KeyValueChangeKind kind, const std::vector<std::size_t>& indexes, const Array& objects);

    Weak<Object> m_owner;
    std::string m_key;
};

} // namespace plat
