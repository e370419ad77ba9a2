#pragma once

#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Value.h"

#include <string>
#include <vector>

namespace plat {

/// One key of an ordering: the values at `keyPath` of two elements (objects by key-value coding,
/// dictionaries by key; "self" is the element itself), ascending or descending. Values of one kind compare (numbers by
/// value, strings by their UTF-16 units, dates by time). Across kinds the order is fixed — missing values, numbers,
/// NaN, strings, dates, everything else — so sorting any array is well defined; values that do not compare (two
/// objects) tie and keep their order.
struct SortDescriptor {
    std::string keyPath;
    bool ascending { true };

    ComparisonResult compareObjects(const Value& a, const Value& b) const;
};

/// `objects` ordered by the first descriptor, ties by the next, and so on; elements that tie on
/// all keep their order. No descriptors: unchanged.
Array sortedArray(Array objects, const std::vector<SortDescriptor>& descriptors);

} // namespace plat
