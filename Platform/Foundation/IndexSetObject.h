#pragma once

#include "Platform/Foundation/IndexSet.h"
#include "Platform/Foundation/Object.h"

namespace plat {

/// An index set as an object, for key-value coding and bindings ("selectionIndexes"), which carry
/// values. Immutable; equal to another holding the same indexes.
class IndexSetObject : public Object {
    PLAT_OBJECT(IndexSetObject, Object)
public:
    static Ref<IndexSetObject> create(IndexSet indexes) { return makeObject<IndexSetObject>(std::move(indexes)); }
    /// The set a value holds; empty for any other value.
    static IndexSet indexesIn(const Value& value)
    {
        auto object = value.objectAs<IndexSetObject>();
        return object ? object->m_indexes : IndexSet {};
    }

    const IndexSet& indexes() const { return m_indexes; }
    bool isEqual(const Object& other) const override
    {
        auto* set = dynamic_cast<const IndexSetObject*>(&other);
        return set && set->m_indexes == m_indexes;
    }
    std::string description() const override { return m_indexes.description(); }

protected:
    explicit IndexSetObject(IndexSet indexes)
        : m_indexes(std::move(indexes))
    {
    }

private:
    IndexSet m_indexes;
};

} // namespace plat
