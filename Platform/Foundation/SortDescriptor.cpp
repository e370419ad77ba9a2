/*
 * Sorts values by one or more key paths. For a pair of elements, each descriptor resolves its path
 * on both, compares the kinds of the results first and their contents only within one kind, and
 * the first descriptor that finds a difference decides.
 */
#include "Platform/Foundation/SortDescriptor.h"

#include "Platform/Foundation/Internal/PredicateMatching.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace plat {

namespace {

    // Follows the path one key at a time, so "a.b" looks up a and then b in the result. A null on
    // the way ends the walk and is the answer.
    Value valueAtKeyPath(Value value, std::string_view keyPath)
    {
        while (!value.isNull()) {
            const std::size_t dot = keyPath.find('.');
            const std::string_view key = keyPath.substr(0, dot);
            if (key != "self")
                value = predicate::valueForKeyOf(value, std::string(key));
            if (dot == std::string_view::npos)
                break;
            keyPath.remove_prefix(dot + 1);
        }
        return value;
    }

    int kindRank(const Value& value)
    {
        if (value.isNull())
            return 0;
        // NaN has its own rank because comparing it with ordinary numbers would give no consistent
        // order, which the sort requires.
        if (value.isNumber())
            return std::isnan(value.doubleValue()) ? 2 : 1;
        if (value.isString())
            return 3;
        if (value.isDate())
            return 4;
        return 5;
    }

} // namespace

ComparisonResult SortDescriptor::compareObjects(const Value& a, const Value& b) const
{
    const Value x = valueAtKeyPath(a, keyPath);
    const Value y = valueAtKeyPath(b, keyPath);
    int order = kindRank(x) - kindRank(y);
    if (order == 0)
        order = predicate::orderOfValues(x, y, {}).value_or(0);
    // The rank difference is negated too, so missing values come first when ascending and last
    // when descending.
    if (!ascending)
        order = -order;
    return order < 0 ? ComparisonResult::Ascending : order > 0 ? ComparisonResult::Descending : ComparisonResult::Same;
}

Array sortedArray(Array objects, const std::vector<SortDescriptor>& descriptors)
{
    if (descriptors.empty())
        return objects;
    std::stable_sort(objects.begin(), objects.end(), [&](const Value& a, const Value& b) {
        for (const SortDescriptor& descriptor : descriptors)
            if (const ComparisonResult result = descriptor.compareObjects(a, b); result != ComparisonResult::Same)
                return result == ComparisonResult::Ascending;
        // A tie on all descriptors must answer false both ways round; the stable sort then keeps
        // the original order.
        return false;
    });
    return objects;
}

} // namespace plat
