/*
 * Presents an owner's array-valued key as an editable array without holding the elements itself.
 * Reads go to the owner's indexed accessors where present, otherwise to its value for the key.
 * Element edits funnel into `edit`, which checks indexes, picks accessors or the property's
 * setter, and brackets the change with one pair of notices; `setArray` instead hands over a whole
 * new value. The owner is held weakly: once it is gone, the array reads as empty and `edit` does
 * nothing.
 */
#include "Platform/Foundation/MutableArrayProxy.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"

#include <algorithm>

namespace plat {

PLAT_DEFINE_CLASS(MutableArrayProxy)

const Class::ArrayAccessors* MutableArrayProxy::accessors(const Object& owner) const
{
    return owner.objectClass().findArrayAccessors(m_key);
}

// A key with no declared property still notifies; only a property that turns automatic notices off
// silences `edit`.
bool MutableArrayProxy::notifies(const Object& owner) const
{
    const Class::Property* property = owner.objectClass().findProperty(m_key);
    return !property || property->automaticallyNotifiesObservers;
}

// `limit` is the first index refused, while `count` is the size reported in the error. They differ
// for insertions, which may also name the position just past the end.
void MutableArrayProxy::checkIndex(std::size_t index, std::size_t limit, std::size_t count) const
{
    if (index >= limit)
        raiseIndexBeyondBounds(*this, index, count);
}

std::size_t MutableArrayProxy::count() const
{
    auto owner = m_owner.lock();
    if (!owner)
        return 0;
    // Each accessor is optional by itself, so a class may supply `count` and still have its
    // elements read through `valueForKey`.
    if (auto* indexed = accessors(*owner); indexed && indexed->count)
        return indexed->count(*owner);
    return owner->valueForKey(m_key).arrayValue().size();
}

Value MutableArrayProxy::objectAtIndex(std::size_t index) const
{
    auto owner = m_owner.lock();
    const std::size_t size = count();
    // A vanished owner gives a size of 0, so every index is refused here, before `owner` is
    // dereferenced below.
    checkIndex(index, size, size);
    if (auto* indexed = accessors(*owner); indexed && indexed->objectAtIndex)
        return indexed->objectAtIndex(*owner, index);
    return owner->valueForKey(m_key).arrayValue()[index];
}

Array MutableArrayProxy::array() const
{
    auto owner = m_owner.lock();
    if (!owner)
        return {};
    return owner->valueForKey(m_key).arrayValue();
}

std::size_t MutableArrayProxy::indexOfObject(const Value& object) const
{
    Array elements = array();
    auto it = std::find(elements.begin(), elements.end(), object);
    return it == elements.end() ? NotFound : static_cast<std::size_t>(it - elements.begin());
}

std::size_t MutableArrayProxy::indexOfObjectIdenticalTo(const Object* object) const
{
    Array elements = array();
    auto it = std::find_if(
        elements.begin(), elements.end(), [&](const Value& element) { return element.objectIf() == object; });
    return it == elements.end() ? NotFound : static_cast<std::size_t>(it - elements.begin());
}

void MutableArrayProxy::addObject(const Value& object)
{
    insertObject(object, count());
}

void MutableArrayProxy::insertObject(const Value& object, std::size_t index)
{
    edit(KeyValueChangeKind::Insertion, { index }, { object });
}

// Indexes are positions in the finished array: inserting x and y at 1 and 3 into [a, b] gives [a,
// x, b, y]. They must rise strictly, because `edit` inserts front to back and each insertion
// shifts what follows.
void MutableArrayProxy::insertObjects(const Array& objects, const std::vector<std::size_t>& indexes)
{
    if (objects.size() != indexes.size() || !std::is_sorted(indexes.begin(), indexes.end())
        || std::adjacent_find(indexes.begin(), indexes.end()) != indexes.end())
        Exception::raise(std::string(ExceptionName::InvalidArgument),
            description() + ": insertObjects needs one ascending index per object");
    if (!objects.empty())
        edit(KeyValueChangeKind::Insertion, indexes, objects);
}

void MutableArrayProxy::removeObjectAtIndex(std::size_t index)
{
    edit(KeyValueChangeKind::Removal, { index }, {});
}

// Sorting and dropping duplicates comes first because `edit` removes from the back, and a repeated
// index would take out a second, unrelated element.
void MutableArrayProxy::removeObjectsAtIndexes(std::vector<std::size_t> indexes)
{
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    if (!indexes.empty())
        edit(KeyValueChangeKind::Removal, indexes, {});
}

void MutableArrayProxy::removeObject(const Value& object)
{
    removeObjectsInArray({ object });
}

void MutableArrayProxy::removeObjectIdenticalTo(const Object* object)
{
    Array elements = array();
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].objectIf() == object)
            indexes.push_back(i);
    }
    removeObjectsAtIndexes(std::move(indexes));
}

// Removes every element equal to one of `objects`, not just the first. The indexes are gathered
// before anything is removed, so they all refer to the same array and go out as one change.
void MutableArrayProxy::removeObjectsInArray(const Array& objects)
{
    Array elements = array();
    std::vector<std::size_t> indexes;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (std::find(objects.begin(), objects.end(), elements[i]) != objects.end())
            indexes.push_back(i);
    }
    removeObjectsAtIndexes(std::move(indexes));
}

void MutableArrayProxy::replaceObjectAtIndex(std::size_t index, const Value& object)
{
    edit(KeyValueChangeKind::Replacement, { index }, { object });
}

void MutableArrayProxy::removeAllObjects()
{
    std::vector<std::size_t> indexes(count());
    for (std::size_t i = 0; i < indexes.size(); ++i)
        indexes[i] = i;
    removeObjectsAtIndexes(std::move(indexes));
}

// Goes through the owner's `setValue` rather than `edit`, so no indexed change is announced from
// here.
void MutableArrayProxy::setArray(const Array& elements)
{
    if (auto owner = m_owner.lock())
        owner->setValue(elements, m_key);
}

void MutableArrayProxy::edit(KeyValueChangeKind kind, const std::vector<std::size_t>& indexes, const Array& objects)
{
    Ref<Object> owner = m_owner.lock();
    if (!owner)
        return;
    // Every index is checked before anything changes, so a bad one leaves the array as it was.
    const std::size_t size = count();
    // The limit for insertions grows by one per step, since each earlier insertion lengthens the
    // array. With three elements, indexes 3 and 4 meet limits 4 and 5 and pass, while 4 alone
    // meets limit 4 and is refused.
    for (std::size_t k = 0; k < indexes.size(); ++k)
        checkIndex(indexes[k], kind == KeyValueChangeKind::Insertion ? size + k + 1 : size, size);

    const Class::ArrayAccessors* indexed = accessors(*owner);
    // Inserting and removing must both be available to edit in place, because together they can
    // also stand in for a missing replace accessor. With only one of them, the setter route is
    // used.
    const bool byAccessors = indexed && indexed->insertObjectAtIndex && indexed->removeObjectAtIndex;
    const Class::Property* property = owner->objectClass().findProperty(m_key);
    if (!byAccessors && !(property && property->setter)) {
        // Neither accessors nor a setter: the owner says what that means (by default it raises).
        owner->setValueForUndefinedKey(Value(), m_key);
        return;
    }
    // Decided once, so `willChange` and `didChange` are either both sent or both left out. This
    // comes after the index and route checks, so a refused edit announces nothing.
    const bool announce = notifies(*owner);
    if (announce)
        owner->willChange(kind, indexes, m_key);
    if (byAccessors) {
        switch (kind) {
        case KeyValueChangeKind::Insertion:
            for (std::size_t k = 0; k < indexes.size(); ++k)
                indexed->insertObjectAtIndex(*owner, objects[k], indexes[k]);
            break;
        case KeyValueChangeKind::Removal:
            // Back to front, so the indexes still to come stay valid: removing 1 and 3 from [a, b,
            // c, d] takes d, then b. Front to back, index 3 would be past the end after the first
            // removal.
            for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
                indexed->removeObjectAtIndex(*owner, *it);
            break;
        case KeyValueChangeKind::Replacement:
            for (std::size_t k = 0; k < indexes.size(); ++k) {
                if (indexed->replaceObjectAtIndex) {
                    indexed->replaceObjectAtIndex(*owner, indexes[k], objects[k]);
                } else {
                    // Removing first frees the slot, and inserting at the same index puts the new
                    // element there, so later indexes do not move.
                    indexed->removeObjectAtIndex(*owner, indexes[k]);
                    indexed->insertObjectAtIndex(*owner, objects[k], indexes[k]);
                }
            }
            break;
        case KeyValueChangeKind::Setting:
            break;
        }
    } else {
        // Without accessors, the edit is made on a copy of the whole array, which the setter then
        // receives in one call.
        Array elements = array();
        auto at = [&](std::size_t index) { return elements.begin() + static_cast<std::ptrdiff_t>(index); };
        switch (kind) {
        case KeyValueChangeKind::Insertion:
            for (std::size_t k = 0; k < indexes.size(); ++k)
                elements.insert(at(indexes[k]), objects[k]);
            break;
        case KeyValueChangeKind::Removal:
            for (auto it = indexes.rbegin(); it != indexes.rend(); ++it)
                elements.erase(at(*it));
            break;
        case KeyValueChangeKind::Replacement:
            for (std::size_t k = 0; k < indexes.size(); ++k)
                elements[indexes[k]] = objects[k];
            break;
        case KeyValueChangeKind::Setting:
            break;
        }
        // The indexed notice stands for the whole change, so the setter's own setting notice is
        // left out.
        property->setter(*owner, elements);
    }
    if (announce)
        owner->didChange(kind, indexes, m_key);
}

// Stays usable after the owner has gone, which matters because the error messages raised here
// include it.
std::string MutableArrayProxy::description() const
{
    auto owner = m_owner.lock();
    return Object::description() + " " + m_key + " of " + (owner ? owner->description() : std::string("(gone)"));
}

} // namespace plat
