#pragma once

#include "Platform/Foundation/IndexSet.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Predicate.h"
#include "Platform/Foundation/SortDescriptor.h"

#include <cstddef>
#include <vector>

namespace plat {

/// Holds an array of objects (its content) and shows them arranged — filtered by its predicate,
/// ordered by its sort descriptors — with a selection over the arranged objects. Views bind to
/// "arrangedObjects" and "selectionIndexes"; the content comes from the host or from a "contentArray"
/// binding to a model's array, which edits made here are written back to (a setting of the whole
/// array). Observers of "arrangedObjects" hear indexed notices (insertion or removal, with the
/// arranged indexes) when an edit only adds or only takes away, and a setting notice otherwise
/// (a new content, a sort, a filter). The selection follows its objects through every change and
/// is announced after the arranged objects. Main thread only.
///
/// Key-value keys: "content" (settable), "arrangedObjects", "selectionIndexes" (settable),
/// "selectedObjects", "filterPredicate" (settable). Binding: "contentArray".
class ArrayController : public Object {
    PLAT_OBJECT(ArrayController, Object)
public:
    static Ref<ArrayController> create(Array content = {});

    const Array& content() const { return m_content; }
    /// Replaces the content and arranges it anew.
    void setContent(Array content);
    const Array& arrangedObjects() const { return m_arranged; }

    /// Indexes into the arranged objects.
    const IndexSet& selectionIndexes() const { return m_selection; }
    /// Indexes at or beyond the arranged objects are dropped. YES when the selection changed.
    bool setSelectionIndexes(IndexSet indexes);
    /// The first selected index; `NotFound` when nothing is selected.
    std::size_t selectionIndex() const { return m_selection.firstIndex(); }
    Array selectedObjects() const;
    /// Selects the first arranged occurrence of each object; objects not arranged are skipped.
    bool setSelectedObjects(const Array& objects);

    const std::vector<SortDescriptor>& sortDescriptors() const { return m_sortDescriptors; }
    /// Rearranges at once.
    void setSortDescriptors(std::vector<SortDescriptor> descriptors);
    /// Elements it refuses are not arranged; null arranges everything. Rearranges at once.
    const Ref<Predicate>& filterPredicate() const { return m_filterPredicate; }
    void setFilterPredicate(Ref<Predicate> predicate);

    /// The content arranged anew, after a change the controller cannot see (a sort key's value).
    void rearrangeObjects();
    /// Filters and sorts; subclasses may arrange otherwise.
    virtual Array arrangeObjects(const Array& objects) const;

    /// Appends to the content; each new object is arranged where the arrangement puts it.
    void addObject(const Value& object);
    void addObjects(const Array& objects);
    /// Inserts at exactly that arranged index (`index` may be the count), before the arranged
    /// object there in the content too (else at the content's end). No filter or sort is applied
    /// until the next rearrangement. An index beyond the count raises a range exception.
    void insertObjectAtArrangedObjectIndex(const Value& object, std::size_t index);
    /// Inserts `objects[k]` so that it ends at the k-th of `indexes`; one index per object.
    void insertObjectsAtArrangedObjectIndexes(const Array& objects, const IndexSet& indexes);
    /// Removes every element equal to the object from the content and the arrangement.
    void removeObject(const Value& object);
    void removeObjects(const Array& objects);
    /// Removes the arranged objects at the indexes from both; indexes beyond the count raise a
    /// range exception before anything changes.
    void removeObjectAtArrangedObjectIndex(std::size_t index);
    void removeObjectsAtArrangedObjectIndexes(const IndexSet& indexes);

    std::string description() const override;

protected:
    explicit ArrayController(Array content);

private:
    static void declareKeys();
    void arrange(Array next);
    /// Sets the content and the arrangement an edit made, then writes the content back to the
    /// bound model.
    void edit(Array content, Array arranged);
    void announceSelection(IndexSet selection);

    Array m_content;
    Array m_arranged;
    IndexSet m_selection;
    std::vector<SortDescriptor> m_sortDescriptors;
    Ref<Predicate> m_filterPredicate;
};

} // namespace plat
