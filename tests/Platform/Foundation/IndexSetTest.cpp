// Index sets: ranges merge and split as members come and go, shifting follows insertions and
// removals in a list, and the neighbour queries stop at the set's ends.
#include "Platform/Foundation/IndexSet.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace plat;

namespace {

// The set as plain members, to compare with a reference.
std::set<std::uint64_t> members(const IndexSet& set)
{
    // A std::set folds duplicates, so an index listed twice by the set would go unseen here;
    // wellFormed() covers that case by insisting on disjoint ranges.
    auto list = set.indexes();
    return { list.begin(), list.end() };
}

::testing::AssertionResult wellFormed(const IndexSet& set)
{
    // Sums the range lengths while checking that no range is empty and that neighbours are in
    // order with a gap between them, then holds the sum against count().
    std::uint64_t count = 0;
    for (std::size_t i = 0; i < set.ranges().size(); ++i) {
        const Range& r = set.ranges()[i];
        if (r.length == 0)
            return ::testing::AssertionFailure() << "empty range in " << set.description();
        // The end is exclusive, so >= also rejects ranges that merely touch: 2-4 is location 2
        // with length 3, and a next range at 5 gives 5 >= 5. Such a pair should have been merged
        // into one.
        if (i > 0 && set.ranges()[i - 1].location + set.ranges()[i - 1].length >= r.location)
            return ::testing::AssertionFailure() << "ranges touch or overlap in " << set.description();
        count += r.length;
    }
    if (count != set.count())
        return ::testing::AssertionFailure() << "count " << set.count() << " but ranges hold " << count;
    return ::testing::AssertionSuccess();
}

TEST(IndexSetTest, AddingMergesTouchingRangesAndRemovingSplitsThem)
{
    IndexSet set { 2, 3, 4, 9 };
    EXPECT_EQ(set.description(), "(2-4, 9)");
    set.addIndex(5);
    // A range is a location and a length, so this adds 6, 7 and 8. With 5 already in, the run
    // reaches 9 and all the pieces become one range.
    set.addIndexesInRange({ 6, 3 });
    EXPECT_EQ(set.description(), "(2-9)") << "5, then 6-8, close the gap to 9";
    set.removeIndex(5);
    EXPECT_EQ(set.description(), "(2-4, 6-9)");
    // Covers 0, 1 and 2. Only 2 is a member, so the first range loses its front and the absent
    // indexes are ignored.
    set.removeIndexesInRange({ 0, 3 });
    EXPECT_EQ(set.description(), "(3-4, 6-9)");
    EXPECT_EQ(set.count(), 6u);
    EXPECT_TRUE(wellFormed(set));
    set.removeAllIndexes();
    EXPECT_TRUE(set.isEmpty());
    EXPECT_EQ(set.firstIndex(), NotFound);
    EXPECT_EQ(set.lastIndex(), NotFound);
}

TEST(IndexSetTest, NeighbourQueriesStopAtTheEnds)
{
    const IndexSet set { 3, 4, 10 };
    struct Row {
        const char* name;
        // A pointer to member lets one table drive all four neighbour queries, which share this
        // signature.
        std::uint64_t (IndexSet::*query)(std::uint64_t) const;
        std::uint64_t from;
        std::uint64_t expected;
    };
    // The set holds the ranges 3-4 and 10, so the rows cover steps inside a range, across the gap
    // and off both ends. The strict queries leave out the starting index, while the "or equal"
    // ones may return it.
    const Row rows[] = {
        { "greater than below all", &IndexSet::indexGreaterThanIndex, 0, 3 },
        { "greater than inside a range", &IndexSet::indexGreaterThanIndex, 3, 4 },
        { "greater than the range end", &IndexSet::indexGreaterThanIndex, 4, 10 },
        { "greater than the last", &IndexSet::indexGreaterThanIndex, 10, NotFound },
        { "greater or equal on a member", &IndexSet::indexGreaterThanOrEqualToIndex, 10, 10 },
        { "less than the first", &IndexSet::indexLessThanIndex, 3, NotFound },
        { "less than zero", &IndexSet::indexLessThanIndex, 0, NotFound },
        { "less than after a gap", &IndexSet::indexLessThanIndex, 9, 4 },
        { "less or equal above all", &IndexSet::indexLessThanOrEqualToIndex, 50, 10 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ((set.*row.query)(row.from), row.expected);
    }
    EXPECT_TRUE(set.containsIndexesInRange({ 3, 2 }));
    // Every index must be present: 3 and 4 are, but the third one, 5, is not.
    EXPECT_FALSE(set.containsIndexesInRange({ 3, 3 }));
    EXPECT_FALSE(set.containsIndexesInRange({ 5, 0 })) << "an empty range holds nothing";
    // The range runs from 4 to 103 and holds just 4 and 10.
    EXPECT_EQ(set.countOfIndexesInRange({ 4, 100 }), 2u);
    EXPECT_TRUE(set.intersectsIndexesInRange({ 9, 2 }));
    // 5 to 9 is exactly the gap between the two ranges, so both borders are tested at once.
    EXPECT_FALSE(set.intersectsIndexesInRange({ 5, 5 }));
    EXPECT_EQ(set.indexes(2), (std::vector<std::uint64_t> { 3, 4 })) << "the first two";
    // NotFound as the maximum count sets no limit here, and the range 4 to 10 alone narrows the
    // result.
    EXPECT_EQ(set.indexes(NotFound, { 4, 7 }), (std::vector<std::uint64_t> { 4, 10 }));
}

TEST(IndexSetTest, ShiftingFollowsInsertionsAndRemovalsInAList)
{
    struct Row {
        const char* name;
        IndexSet before;
        std::uint64_t at;
        std::int64_t delta;
        const char* after;
    };
    // A positive delta moves members from `at` upwards. A negative one also drops the members in
    // the |delta| places just below `at`: with 5, 6, 7, at 6 and delta -1, 5 is dropped while 6
    // and 7 become 5 and 6, leaving (5-6).
    const Row rows[] = {
        { "insert before all moves all", IndexSet { 2, 3, 7 }, 0, 2, "(4-5, 9)" },
        { "insert inside a range splits it", IndexSet { Range { 2, 4 } }, 4, 1, "(2-3, 5-6)" },
        { "insert after all moves none", IndexSet { 2, 3 }, 4, 5, "(2-3)" },
        { "remove one selected row", IndexSet { 5, 6, 7 }, 6, -1, "(5-6)" },
        { "remove rows below a selection", IndexSet { 1, 8 }, 5, -3, "(1, 5)" },
        { "a removal past the start drops everything below the shift", IndexSet { 0, 1, 4 }, 2, -5, "()" },
        { "nothing moves by 0", IndexSet { 1 }, 0, 0, "(1)" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        IndexSet set = row.before;
        set.shiftIndexesStartingAtIndex(row.at, row.delta);
        EXPECT_EQ(set.description(), row.after);
        EXPECT_TRUE(wellFormed(set));
    }
}

TEST(IndexSetTest, IndexesNearNotFoundAreNeverMembers)
{
    IndexSet set;
    // Five indexes are asked for, but only NotFound - 2 and NotFound - 1 lie below the sentinel.
    // The range is cut there and does not wrap round to small numbers.
    set.addIndexesInRange({ NotFound - 2, 5 });
    EXPECT_EQ(set.count(), 2u);
    EXPECT_EQ(set.lastIndex(), NotFound - 1);
    set.addIndex(NotFound);
    EXPECT_EQ(set.count(), 2u);
    // NotFound - 2 becomes NotFound - 1 and stays, while the old NotFound - 1 would become the
    // sentinel itself.
    set.shiftIndexesStartingAtIndex(0, 1);
    EXPECT_EQ(set.count(), 1u) << "the member shifted onto NotFound is dropped";
    EXPECT_EQ(set.indexGreaterThanIndex(NotFound - 1), NotFound);
}

TEST(IndexSetTest, AgreesWithAPlainSetUnderRandomEdits)
{
    // The fixed seed gives the same edits on each run, so the step number in a failure message is
    // enough to find it again.
    std::mt19937 random(21);
    IndexSet set;
    std::set<std::uint64_t> reference;
    for (int step = 0; step < 2000; ++step) {
        // Starts below 60 and lengths below 6 keep the edits crowded together, so they often
        // overlap, touch or split ranges. A length of 0 also occurs and must change nothing.
        const std::uint64_t start = random() % 60;
        const std::uint64_t length = random() % 6;
        switch (random() % 4) {
        case 0:
        case 1:
            set.addIndexesInRange({ start, length });
            for (std::uint64_t i = start; i < start + length; ++i)
                reference.insert(i);
            break;
        case 2:
            set.removeIndexesInRange({ start, length });
            for (std::uint64_t i = start; i < start + length; ++i)
                reference.erase(i);
            break;
        default: {
            // Gives -3 to 3. The cast comes before the subtraction because unsigned arithmetic
            // would wrap instead of going negative.
            const auto delta = static_cast<std::int64_t>(random() % 7) - 3;
            set.shiftIndexesStartingAtIndex(start, delta);
            std::set<std::uint64_t> moved;
            for (std::uint64_t i : reference) {
                if (i < start) {
                    // Members in the removed stretch vanish: start 10 and delta -3 drop 7, 8 and
                    // 9. The signed test is needed because start + delta is unsigned in the middle
                    // comparison and wraps when the stretch begins below zero.
                    if (delta < 0 && i >= start + delta && static_cast<std::int64_t>(start) + delta >= 0)
                        continue;
                    // When the stretch reaches past zero, everything below start lies in it: start
                    // 1 with delta -3 drops 0.
                    if (delta < 0 && static_cast<std::int64_t>(start) + delta < 0)
                        continue;
                    moved.insert(i);
                } else if (static_cast<std::int64_t>(i) + delta >= 0) {
                    moved.insert(static_cast<std::uint64_t>(static_cast<std::int64_t>(i) + delta));
                }
            }
            reference = moved;
        }
        }
        // The assertions end the test at the first difference, since later steps would only repeat
        // the same divergence.
        ASSERT_TRUE(wellFormed(set)) << "step " << step;
        ASSERT_EQ(members(set), reference) << "step " << step << ": " << set.description();
    }
}

} // namespace
