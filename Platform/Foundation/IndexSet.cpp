/*
 * Implements set arithmetic on a sorted vector of half-open ranges. Ranges passed in are clipped
 * by spanOf, and lookups then find their place by binary search on range ends or starts. Adding
 * merges whatever overlaps or touches the new span and removing cuts ranges apart, so equal sets
 * have equal vectors, which the member-wise equality of the class depends on. Each change also
 * brings m_count back in line with the ranges. Shifting is built from removal and addition and so
 * keeps both rules.
 */
#include "Platform/Foundation/IndexSet.h"

#include <algorithm>

namespace plat {

namespace {

    // [start, end) of a range, limited to the indexes a set may hold.
    struct Span {
        std::uint64_t start;
        std::uint64_t end;
    };

    Span spanOf(Range range)
    {
        const std::uint64_t start = std::min<std::uint64_t>(range.location, NotFound);
        const std::uint64_t end = std::min<std::uint64_t>(maxRange(range), NotFound);
        // A range that starts at or above NotFound collapses to an empty span; the max keeps end
        // from falling below start, so end - start cannot wrap.
        return { start, std::max(start, end) };
    }

    // The first index past a range. Stored ranges were clipped by spanOf, so the sum does not pass
    // NotFound.
    std::uint64_t endOf(const Range& range)
    {
        return range.location + range.length;
    }

} // namespace

IndexSet::IndexSet(std::initializer_list<std::uint64_t> indexes)
{
    for (std::uint64_t index : indexes)
        addIndex(index);
}

std::uint64_t IndexSet::firstIndex() const
{
    return m_ranges.empty() ? NotFound : m_ranges.front().location;
}

std::uint64_t IndexSet::lastIndex() const
{
    return m_ranges.empty() ? NotFound : endOf(m_ranges.back()) - 1;
}

bool IndexSet::containsIndex(std::uint64_t index) const
{
    return containsIndexesInRange({ index, 1 });
}

bool IndexSet::containsIndexesInRange(Range range) const
{
    const Span span = spanOf(range);
    // An empty range, or one wholly at or above NotFound, counts as not contained.
    if (span.start == span.end)
        return false;
    // The first range that ends after the span's start must hold all of it.
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), span.start,
        [](std::uint64_t value, const Range& r) { return value < endOf(r); });
    // A single range has to cover the whole span: stored ranges never touch, so a span that
    // reaches past one of them meets a gap.
    return it != m_ranges.end() && it->location <= span.start && endOf(*it) >= span.end;
}

bool IndexSet::containsIndexes(const IndexSet& other) const
{
    // An empty `other` is contained in every set, because all_of over no ranges is true.
    return std::all_of(
        other.m_ranges.begin(), other.m_ranges.end(), [this](const Range& r) { return containsIndexesInRange(r); });
}

bool IndexSet::intersectsIndexesInRange(Range range) const
{
    return countOfIndexesInRange(range) > 0;
}

std::uint64_t IndexSet::countOfIndexesInRange(Range range) const
{
    const Span span = spanOf(range);
    std::uint64_t count = 0;
    // Skips the ranges that end at or before the span. For [2, 5) [9, 10) and the span [3, 10) the
    // loop adds 5 - 3 and 10 - 9, giving 3.
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), span.start,
        [](std::uint64_t value, const Range& r) { return value < endOf(r); });
    for (; it != m_ranges.end() && it->location < span.end; ++it)
        count += std::min(endOf(*it), span.end) - std::max(it->location, span.start);
    return count;
}

std::uint64_t IndexSet::indexGreaterThanOrEqualToIndex(std::uint64_t index) const
{
    auto it = std::upper_bound(
        m_ranges.begin(), m_ranges.end(), index, [](std::uint64_t value, const Range& r) { return value < endOf(r); });
    if (it == m_ranges.end())
        return NotFound;
    // Inside a range the index itself is the answer; in a gap it is the start of the next range.
    return std::max(it->location, index);
}

std::uint64_t IndexSet::indexGreaterThanIndex(std::uint64_t index) const
{
    // Past this bound index + 1 could not be a member, and for the largest integer it would wrap
    // to 0 and find the first member.
    return index >= NotFound - 1 ? NotFound : indexGreaterThanOrEqualToIndex(index + 1);
}

std::uint64_t IndexSet::indexLessThanOrEqualToIndex(std::uint64_t index) const
{
    // The last range that starts at or before the index.
    auto it = std::upper_bound(m_ranges.begin(), m_ranges.end(), index,
        [](std::uint64_t value, const Range& r) { return value < r.location; });
    if (it == m_ranges.begin())
        return NotFound;
    --it;
    // For [2, 5) [9, 10) and index 7 the range found is [2, 5), and min(4, 7) answers 4.
    return std::min(endOf(*it) - 1, index);
}

std::uint64_t IndexSet::indexLessThanIndex(std::uint64_t index) const
{
    // index - 1 would wrap for 0, and nothing lies below 0.
    return index == 0 ? NotFound : indexLessThanOrEqualToIndex(index - 1);
}

std::vector<std::uint64_t> IndexSet::indexes(std::uint64_t maxCount, Range inRange) const
{
    std::vector<std::uint64_t> result;
    const Span span = spanOf(inRange);
    for (const Range& r : m_ranges) {
        const std::uint64_t start = std::max(r.location, span.start);
        const std::uint64_t end = std::min(endOf(r), span.end);
        for (std::uint64_t i = start; i < end; ++i) {
            // Tested before the push, so a maxCount of 0 gives an empty result.
            if (result.size() >= maxCount)
                return result;
            result.push_back(i);
        }
    }
    return result;
}

void IndexSet::enumerateIndexes(const std::function<bool(std::uint64_t index)>& body) const
{
    // A copy, so the body may change the set it walks.
    const std::vector<Range> ranges = m_ranges;
    for (const Range& r : ranges) {
        for (std::uint64_t i = r.location; i < endOf(r); ++i) {
            if (!body(i))
                return;
        }
    }
}

void IndexSet::addIndexesInRange(Range range)
{
    Span span = spanOf(range);
    if (span.start == span.end)
        return;
    // Ranges that touch or overlap the span merge with it.
    auto first = std::lower_bound(m_ranges.begin(), m_ranges.end(), span.start,
        [](const Range& r, std::uint64_t value) { return endOf(r) < value; });
    // With [2, 5) [9, 10) and the span [5, 9) both ranges touch it, so the loop widens it to [2,
    // 10) and one range replaces two.
    auto last = first;
    while (last != m_ranges.end() && last->location <= span.end) {
        span.start = std::min(span.start, last->location);
        span.end = std::max(span.end, endOf(*last));
        ++last;
    }
    // erase invalidates `first`; the iterator it returns is the place where the merged range keeps
    // the order.
    first = m_ranges.erase(first, last);
    m_ranges.insert(first, Range { span.start, span.end - span.start });
    recount();
}

void IndexSet::addIndexes(const IndexSet& other)
{
    for (const Range& r : other.m_ranges)
        addIndexesInRange(r);
}

void IndexSet::removeIndexesInRange(Range range)
{
    const Span span = spanOf(range);
    if (span.start == span.end)
        return;
    std::vector<Range> kept;
    // The number of ranges grows only when the span cuts the middle out of one, hence one extra
    // slot.
    kept.reserve(m_ranges.size() + 1);
    for (const Range& r : m_ranges) {
        const std::uint64_t end = endOf(r);
        if (end <= span.start || r.location >= span.end) {
            kept.push_back(r);
            continue;
        }
        // Keeps what sticks out on either side: removing [3, 4) from [2, 5) leaves [2, 3) and [4,
        // 5).
        if (r.location < span.start)
            kept.push_back({ r.location, span.start - r.location });
        if (end > span.end)
            kept.push_back({ span.end, end - span.end });
    }
    m_ranges = std::move(kept);
    recount();
}

void IndexSet::removeIndexes(const IndexSet& other)
{
    for (const Range& r : other.m_ranges)
        removeIndexesInRange(r);
}

void IndexSet::removeAllIndexes()
{
    m_ranges.clear();
    m_count = 0;
}

void IndexSet::shiftIndexesStartingAtIndex(std::uint64_t index, std::int64_t delta)
{
    if (delta == 0 || index >= NotFound)
        return;
    // The members to move are saved first, because the removal below deletes them. A range that
    // straddles the index is cut there and only its upper part moves.
    std::vector<Range> moving;
    for (const Range& r : m_ranges) {
        const std::uint64_t end = endOf(r);
        if (end <= index)
            continue;
        const std::uint64_t start = std::max(r.location, index);
        moving.push_back({ start, end - start });
    }
    removeIndexesInRange({ index, NotFound - index });
    if (delta < 0) {
        // Adding 1 before negating keeps the smallest 64-bit delta from overflowing; for -3 this
        // is 2 + 1 = 3.
        const std::uint64_t by = static_cast<std::uint64_t>(-(delta + 1)) + 1;
        // The members a removal takes away.
        const std::uint64_t from = index >= by ? index - by : 0;
        removeIndexesInRange({ from, index - from });
        // For (2-4, 6-7), index 5 and delta -2, the removals leave 2, and [6, 8) lands on [4, 6),
        // giving (2, 4-5).
        for (const Range& r : moving) {
            const std::uint64_t end = endOf(r);
            if (end <= by)
                continue;
            // The part that would land below 0 is cut off: [1, 5) moved down by 3 becomes [0, 2).
            const std::uint64_t start = r.location >= by ? r.location - by : 0;
            addIndexesInRange({ start, end - by - start });
        }
        return;
    }
    const auto by = static_cast<std::uint64_t>(delta);
    for (const Range& r : moving) {
        // Compared by subtraction so that location + by cannot overflow. A range that passes the
        // limit only in part is clipped by spanOf when it is added.
        if (r.location >= NotFound - by)
            continue;
        addIndexesInRange({ r.location + by, r.length });
    }
}

std::string IndexSet::description() const
{
    std::string text = "(";
    for (std::size_t i = 0; i < m_ranges.size(); ++i) {
        if (i > 0)
            text += ", ";
        const Range& r = m_ranges[i];
        text += std::to_string(r.location);
        if (r.length > 1)
            text += "-" + std::to_string(endOf(r) - 1);
    }
    return text + ")";
}

void IndexSet::recount()
{
    m_count = 0;
    for (const Range& r : m_ranges)
        m_count += r.length;
}

} // namespace plat
