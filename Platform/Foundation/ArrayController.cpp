/*
 * Keeps a full list of objects, a filtered and sorted arrangement of it, and a selection stored as
 * indexes into that arrangement. Replacing the content, or changing the sort order or filter,
 * recomputes the arrangement from the full list. The add, insert and remove calls instead build
 * new versions of both lists and hand them to edit(), which also writes the content back through a
 * binding. Both paths end in arrange(), which works out what changed, carries the selection over
 * and notifies observers. Each selected index must therefore stay below the size of the
 * arrangement.
 */
#include "Platform/Foundation/ArrayController.h"

#include "Platform/Foundation/Binding.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/IndexSetObject.h"

#include <algorithm>
#include <optional>

namespace plat {

PLAT_DEFINE_CLASS(ArrayController)

namespace {

    constexpr std::string_view ContentArrayBinding = "contentArray";

    // Objects by identity, so that equal but distinct objects keep their own places.
    bool same(const Value& a, const Value& b)
    {
        if (a.isObject() && b.isObject())
            return a.object() == b.object();
        // Values that are not both objects have no identity to compare, so two equal numbers count
        // as the same element.
        return a == b;
    }

    std::size_t indexOfSame(const Array& array, const Value& object, std::size_t from = 0)
    {
        for (std::size_t i = from; i < array.size(); ++i)
            if (same(array[i], object))
                return i;
        return NotFound;
    }

    /// The positions in `longer` of the elements left over when `shorter` is matched against it in
    /// order; none when `shorter` is not a subsequence of `longer`.
    std::optional<std::vector<std::size_t>> leftOver(const Array& longer, const Array& shorter)
    {
        // Example: [X, A, Y, B] against [A, B] gives {0, 2}. With duplicates the earliest match
        // wins, so [A, A] against [A] gives {1}.
        std::vector<std::size_t> extra;
        std::size_t matched = 0;
        for (std::size_t i = 0; i < longer.size(); ++i) {
            if (matched < shorter.size() && same(longer[i], shorter[matched]))
                ++matched;
            else
                extra.push_back(i);
        }
        // An unmatched remainder means elements were reordered or replaced, which plain insertions
        // or removals cannot describe.
        if (matched != shorter.size())
            return std::nullopt;
        return extra;
    }

} // namespace

Ref<ArrayController> ArrayController::create(Array content)
{
    return makeObject<ArrayController>(std::move(content));
}

// m_arranged copies the member, not the parameter, which has already been moved from. This needs
// m_content to be declared before m_arranged in the class.
ArrayController::ArrayController(Array content)
    : m_content(std::move(content))
    , m_arranged(m_content)
{
    declareKeys();
}

void ArrayController::declareKeys()
{
    // The properties belong to the class, not to one controller, so every constructor may call
    // this while registration happens once.
    staticClass().initializeOnce([] {
        const Class& cls = staticClass();
        // The casts are unchecked and rely on these accessors being used only with instances of
        // this class.
        auto controller = [](Object& o) -> ArrayController& { return static_cast<ArrayController&>(o); };
        auto reading = [](const Object& o) -> const ArrayController& { return static_cast<const ArrayController&>(o); };
        cls.addProperty(
            "content", [=](const Object& o) { return Value(reading(o).content()); },
            [=](Object& o, const Value& v) { controller(o).setContent(v.arrayValue()); });
        cls.addProperty(
            std::string(ContentArrayBinding), [=](const Object& o) { return Value(reading(o).content()); },
            [=](Object& o, const Value& v) { controller(o).setContent(v.arrayValue()); });
        cls.addProperty("arrangedObjects", [=](const Object& o) { return Value(reading(o).arrangedObjects()); });
        cls.addProperty(
            "selectionIndexes", [=](const Object& o) { return Value(IndexSetObject::create(reading(o).m_selection)); },
            [=](Object& o, const Value& v) { controller(o).setSelectionIndexes(IndexSetObject::indexesIn(v)); });
        cls.addProperty("selectedObjects", [=](const Object& o) { return Value(reading(o).selectedObjects()); });
        cls.addProperty(
            "filterPredicate", [=](const Object& o) { return Value(reading(o).filterPredicate()); },
            [=](Object& o, const Value& v) { controller(o).setFilterPredicate(v.objectAs<Predicate>()); });
        // The setters announce their own changes, with the indexes where they have them.
        for (std::string_view key : { "content", "contentArray", "selectionIndexes", "filterPredicate" })
            cls.setAutomaticallyNotifiesObservers(key, false);
        // The setters announce only "content"; this dependency passes the change on to observers
        // of "contentArray".
        cls.setKeysAffectingValueForKey("contentArray", { "content" });
        // The indexes alone are not enough: swapping two selected objects leaves {0, 1} as it was
        // but changes the order of the selected objects.
        cls.setKeysAffectingValueForKey("selectedObjects", { "selectionIndexes", "arrangedObjects" });
        cls.exposeBinding(std::string(ContentArrayBinding));
    });
}

// Observers of "content" are told before the arrangement is recomputed, so at that moment they
// still find the previous arrangement. Unlike edit(), this does not write back to the binding.
void ArrayController::setContent(Array content)
{
    willChangeValueForKey("content");
    m_content = std::move(content);
    didChangeValueForKey("content");
    arrange(arrangeObjects(m_content));
}

// Takes an arrangement the caller has already worked out, so the filter and sort are not run again
// here. The caller must keep the two arrays consistent.
void ArrayController::edit(Array content, Array arranged)
{
    willChangeValueForKey("content");
    m_content = std::move(content);
    didChangeValueForKey("content");
    arrange(std::move(arranged));
    // Without a binding the edit stays local. The result of the commit is dropped, so the local
    // change stands whatever it reports.
    if (Ref<Binding> binding = bindingNamed(ContentArrayBinding))
        (void)binding->commitValue(Value(m_content));
}

bool ArrayController::setSelectionIndexes(IndexSet indexes)
{
    // Clips indexes past the end, which selectedObjects() relies on since it does not check
    // bounds. With three arranged objects, {1, 5} becomes {1}.
    indexes.removeIndexesInRange({ m_arranged.size(), NotFound - m_arranged.size() });
    if (indexes == m_selection)
        return false;
    announceSelection(std::move(indexes));
    return true;
}

Array ArrayController::selectedObjects() const
{
    Array objects;
    for (std::uint64_t index : m_selection.indexes())
        objects.push_back(m_arranged[index]);
    return objects;
}

// Objects that are not arranged are skipped. Each object selects its first place only, so passing
// the same one twice still selects one index.
bool ArrayController::setSelectedObjects(const Array& objects)
{
    IndexSet indexes;
    for (const Value& object : objects)
        if (const std::size_t index = indexOfSame(m_arranged, object); index != NotFound)
            indexes.addIndex(index);
    return setSelectionIndexes(std::move(indexes));
}

void ArrayController::setSortDescriptors(std::vector<SortDescriptor> descriptors)
{
    m_sortDescriptors = std::move(descriptors);
    rearrangeObjects();
}

// Only the arrangement is filtered; objects that are hidden remain in m_content and can return
// when the predicate changes.
void ArrayController::setFilterPredicate(Ref<Predicate> predicate)
{
    willChangeValueForKey("filterPredicate");
    m_filterPredicate = std::move(predicate);
    didChangeValueForKey("filterPredicate");
    rearrangeObjects();
}

void ArrayController::rearrangeObjects()
{
    arrange(arrangeObjects(m_content));
}

Array ArrayController::arrangeObjects(const Array& objects) const
{
    Array kept;
    for (const Value& object : objects)
        if (!m_filterPredicate || m_filterPredicate->evaluateWithObject(object))
            kept.push_back(object);
    return sortedArray(std::move(kept), m_sortDescriptors);
}

void ArrayController::addObject(const Value& object)
{
    addObjects({ object });
}

// An added object that fails the filter still enters the content but not the arrangement.
void ArrayController::addObjects(const Array& objects)
{
    if (objects.empty())
        return;
    Array content = m_content;
    content.insert(content.end(), objects.begin(), objects.end());
    Array candidates = m_arranged;
    candidates.insert(candidates.end(), objects.begin(), objects.end());
    Array next = arrangeObjects(candidates);
    // Only the added objects find their places; the others stay where they are.
    edit(std::move(content), std::move(next));
}

void ArrayController::insertObjectAtArrangedObjectIndex(const Value& object, std::size_t index)
{
    insertObjectsAtArrangedObjectIndexes({ object }, IndexSet(index));
}

// The indexes are places in the finished arrangement, as the objects go in one by one in ascending
// order. With content [A, H, B], H hidden, inserting X and Y at {0, 2} arranges [X, A, Y, B] and
// makes the content [X, A, H, Y, B]. Neither filter nor sort is applied to the new objects.
void ArrayController::insertObjectsAtArrangedObjectIndexes(const Array& objects, const IndexSet& indexes)
{
    if (indexes.count() != objects.size())
        Exception::raise(std::string(ExceptionName::InvalidArgument),
            format("%@: %lu objects for %lu indexes", description(), objects.size(), indexes.count()));
    if (objects.empty())
        return;
    // Checking the last index is enough: the indexes are distinct and ascending, so each earlier
    // one is within bounds when its turn comes.
    if (indexes.lastIndex() >= m_arranged.size() + objects.size())
        raiseIndexBeyondBounds(*this, indexes.lastIndex(), m_arranged.size() + objects.size());
    Array next = m_arranged;
    Array content = m_content;
    std::size_t k = 0;
    for (std::uint64_t index : indexes.indexes()) {
        // Before the arranged object that now holds the place, in the content too.
        const std::size_t at = index < next.size() ? indexOfSame(content, next[index]) : NotFound;
        // A place at the end of the arrangement has no following object, so the new one goes to
        // the end of the content.
        content.insert(at == NotFound ? content.end() : content.begin() + static_cast<std::ptrdiff_t>(at), objects[k]);
        next.insert(next.begin() + static_cast<std::ptrdiff_t>(index), objects[k]);
        ++k;
    }
    edit(std::move(content), std::move(next));
}

void ArrayController::removeObject(const Value& object)
{
    removeObjects({ object });
}

void ArrayController::removeObjects(const Array& objects)
{
    // Matches by equality, not identity, so every equal element goes, including those the filter
    // hides.
    auto doomed = [&](const Value& element) {
        return std::any_of(objects.begin(), objects.end(), [&](const Value& o) { return o == element; });
    };
    Array content = m_content;
    std::erase_if(content, doomed);
    Array next = m_arranged;
    std::erase_if(next, doomed);
    // When nothing matched, nothing is announced or written back.
    if (content.size() == m_content.size() && next.size() == m_arranged.size())
        return;
    edit(std::move(content), std::move(next));
}

void ArrayController::removeObjectAtArrangedObjectIndex(std::size_t index)
{
    removeObjectsAtArrangedObjectIndexes(IndexSet(index));
}

void ArrayController::removeObjectsAtArrangedObjectIndexes(const IndexSet& indexes)
{
    if (indexes.isEmpty())
        return;
    if (indexes.lastIndex() >= m_arranged.size())
        raiseIndexBeyondBounds(*this, indexes.lastIndex(), m_arranged.size());
    Array content = m_content;
    Array next;
    for (std::size_t i = 0; i < m_arranged.size(); ++i) {
        if (!indexes.containsIndex(i)) {
            next.push_back(m_arranged[i]);
            continue;
        }
        // Searches by identity and erases a single entry, so equal but distinct objects survive,
        // unlike in removeObjects().
        if (const std::size_t at = indexOfSame(content, m_arranged[i]); at != NotFound)
            content.erase(content.begin() + static_cast<std::ptrdiff_t>(at));
    }
    edit(std::move(content), std::move(next));
}

// Installs a new arrangement, reporting it as an insertion or a removal when the old and new
// arrays differ only that way, and as a full replacement otherwise. Equal sizes with different
// elements always count as a replacement.
void ArrayController::arrange(Array next)
{
    const bool unchanged = next.size() == m_arranged.size()
        && std::equal(
            next.begin(), next.end(), m_arranged.begin(), [](const Value& a, const Value& b) { return same(a, b); });
    if (unchanged)
        return;
    IndexSet selection = m_selection;
    std::optional<std::vector<std::size_t>> indexes;
    KeyValueChangeKind kind = KeyValueChangeKind::Setting;
    if (next.size() > m_arranged.size() && (indexes = leftOver(next, m_arranged))) {
        kind = KeyValueChangeKind::Insertion;
        // Ascending order matters, as these are places in the new array. Inserting at {0, 2} moves
        // a selected index 1 to 2, then to 3.
        for (std::size_t index : *indexes)
            selection.shiftIndexesStartingAtIndex(index, 1);
    } else if (next.size() < m_arranged.size() && (indexes = leftOver(m_arranged, next))) {
        kind = KeyValueChangeKind::Removal;
        // Goes backwards so that the remaining places, which refer to the old array, stay valid.
        // Removing {0, 2} with {2, 3} selected drops 2 and moves 3 to 2, then to 1.
        for (auto it = indexes->rbegin(); it != indexes->rend(); ++it) {
            selection.removeIndex(*it);
            selection.shiftIndexesStartingAtIndex(*it + 1, -1);
        }
    } else {
        // Each selected object keeps its selection where it is still arranged.
        selection.removeAllIndexes();
        for (std::uint64_t index : m_selection.indexes())
            if (const std::size_t at = indexOfSame(next, m_arranged[index]); at != NotFound)
                selection.addIndex(at);
    }
    // Both change together, so that no observer sees indexes of the other arrangement; the
    // selection is announced after the arrangement.
    const bool selectionMoves = selection != m_selection;
    if (selectionMoves)
        willChangeValueForKey("selectionIndexes");
    // The indexes are present whenever the kind is not Setting, so dereferencing them below is
    // valid.
    if (kind == KeyValueChangeKind::Setting)
        willChangeValueForKey("arrangedObjects");
    else
        willChange(kind, *indexes, "arrangedObjects");
    m_arranged = std::move(next);
    if (selectionMoves)
        m_selection = std::move(selection);
    if (kind == KeyValueChangeKind::Setting)
        didChangeValueForKey("arrangedObjects");
    else
        didChange(kind, *indexes, "arrangedObjects");
    if (selectionMoves)
        didChangeValueForKey("selectionIndexes");
}

// Stores the set as given; setSelectionIndexes() has already clipped it and found it different.
void ArrayController::announceSelection(IndexSet selection)
{
    willChangeValueForKey("selectionIndexes");
    m_selection = std::move(selection);
    didChangeValueForKey("selectionIndexes");
}

std::string ArrayController::description() const
{
    return format("%@ (%lu arranged of %lu)", Object::description(), m_arranged.size(), m_content.size());
}

} // namespace plat
