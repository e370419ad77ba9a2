#pragma once

#include "Platform/Foundation/Text.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace plat {

/// A set of unsigned indexes (rows of a table, items of a list), kept as sorted, disjoint,
/// non-adjacent ranges, so a selection of a million rows costs one range. A plain value: copied,
/// compared and passed by value. Indexes at or above `NotFound` are never members; operations
/// that would put one in leave it out.
///
///     {2, 3, 4, 9}  is held as  [2, 5) [9, 10)
class IndexSet {
public:
    IndexSet() = default;
    explicit IndexSet(std::uint64_t index) { addIndex(index); }
    explicit IndexSet(Range range) { addIndexesInRange(range); }
    IndexSet(std::initializer_list<std::uint64_t> indexes);

    friend bool operator==(const IndexSet&, const IndexSet&) = default;

    std::uint64_t count() const { return m_count; }
    bool isEmpty() const { return m_ranges.empty(); }
    /// `NotFound` when empty.
    std::uint64_t firstIndex() const;
    std::uint64_t lastIndex() const;
    bool containsIndex(std::uint64_t index) const;
    bool containsIndexesInRange(Range range) const;
    bool containsIndexes(const IndexSet& other) const;
    bool intersectsIndexesInRange(Range range) const;
    std::uint64_t countOfIndexesInRange(Range range) const;
    /// The nearest member above (below) `index`; `NotFound` when there is none.
    std::uint64_t indexGreaterThanIndex(std::uint64_t index) const;
    std::uint64_t indexLessThanIndex(std::uint64_t index) const;
    std::uint64_t indexGreaterThanOrEqualToIndex(std::uint64_t index) const;
    std::uint64_t indexLessThanOrEqualToIndex(std::uint64_t index) const;
    /// The members in ascending order, at most `maxCount` of them, from `inRange` only.
    std::vector<std::uint64_t> indexes(std::uint64_t maxCount = NotFound, Range inRange = { 0, NotFound }) const;
    /// The ranges, ascending, disjoint and not adjacent.
    const std::vector<Range>& ranges() const { return m_ranges; }
    /// Calls `body` for each member in ascending order; NO from it stops the walk.
    void enumerateIndexes(const std::function<bool(std::uint64_t index)>& body) const;

    void addIndex(std::uint64_t index) { addIndexesInRange({ index, 1 }); }
    void addIndexesInRange(Range range);
    void addIndexes(const IndexSet& other);
    void removeIndex(std::uint64_t index) { removeIndexesInRange({ index, 1 }); }
    void removeIndexesInRange(Range range);
    void removeIndexes(const IndexSet& other);
    void removeAllIndexes();
    /// Moves every member at or above `index` by `delta`, as when items are inserted (delta > 0)
    /// or removed (delta < 0) at `index` of a list. For a removal the members in
    /// [index + delta, index) are dropped, and the members that move close up onto those below.
    /// A shift below 0 or up to `NotFound` drops the members that would land there.
    void shiftIndexesStartingAtIndex(std::uint64_t index, std::int64_t delta);

    /// "(2-4, 9)"; "()" when empty.
    std::string description() const;

private:
    void recount();

    std::vector<Range> m_ranges;
    std::uint64_t m_count {};
};

} // namespace plat
