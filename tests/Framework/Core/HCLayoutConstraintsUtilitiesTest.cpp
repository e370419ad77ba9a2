/*
 * Exercises the constraint builder functions, the coalescing wrapper around them and the helpers
 * that find and remove constraints, using real views. The tests share one fixture, a superview
 * with two sibling subviews, and builders of the same signature run through one loop over a table
 * of function pointers. A builder hands its new constraint to a callback, which is how the tests
 * get hold of it to read its attributes, active state and holder. The holder is the view whose
 * constraint list it sits in; it depends on the kind of builder, and also on whether the
 * constraint was added directly or activated later.
 */
#include "Framework/Core/HCLayoutConstraintsUtilities.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Text.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace plat;

namespace {

// A superview holding two views side by side.
class ConstraintBuilderTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so constraints left on these views by one
    // test cannot reach another. Both views need the shared parent: the edge and centre builders
    // relate to it, and it is the common ancestor that activation looks for.
    void SetUp() override
    {
        superview->addSubview(item);
        superview->addSubview(other);
    }
    // The frames keep the two views apart, with item at x 0 to 50 and other at x 100 to 150, but
    // no expectation reads them; only the view tree matters here.
    Ref<View> superview = View::create(makeRect(0, 0, 200, 100));
    Ref<View> item = View::create(makeRect(0, 0, 50, 50));
    Ref<View> other = View::create(makeRect(100, 0, 50, 50));
    test::LogCapture log;
};

using Builder = void (*)(double, LayoutRelation, double, const Ref<View>&, const HCConstraintCallback&);
using PairBuilder
    = void (*)(double, LayoutRelation, double, const Ref<View>&, const Ref<View>&, const HCConstraintCallback&);
using EdgeBuilder = void (*)(
    double, LayoutRelation, double, const Ref<View>&, const Ref<View>&, const Ref<View>&, const HCConstraintCallback&);

// The expected holder of a pair constraint, given by its role; the loop turns it into one of the
// fixture's views.
enum class Holder { Superview, Item, Other };

} // namespace

// Edges and centres tie the item to the same attribute of its superview, which then holds the
// constraint. Width and height stand alone: they have no second item, their second attribute is
// NotAnAttribute, and the item holds them itself.
TEST_F(ConstraintBuilderTest, SingleItemBuildersRelateToTheSuperviewOrNothing)
{
    struct Row {
        const char* name;
        Builder builder;
        LayoutAttribute attribute;
        // Decides three expectations at once: the second item, the second attribute and the
        // holder.
        bool toSuperview;
    };
    const Row rows[] = {
        { "leading", HCAddLeadingConstraintToItem, LayoutAttribute::Leading, true },
        { "trailing", HCAddTrailingConstraintToItem, LayoutAttribute::Trailing, true },
        { "top", HCAddTopConstraintToItem, LayoutAttribute::Top, true },
        { "bottom", HCAddBottomConstraintToItem, LayoutAttribute::Bottom, true },
        { "centre x", HCAddCenterXConstraintToItem, LayoutAttribute::CenterX, true },
        { "centre y", HCAddCenterYConstraintToItem, LayoutAttribute::CenterY, true },
        { "width", HCAddWidthConstraintToItem, LayoutAttribute::Width, false },
        { "height", HCAddHeightConstraintToItem, LayoutAttribute::Height, false },
    };
    for (const Row& row : rows) {
        // All rows fail on the same source lines, so the row's name is added to the failure
        // message to tell them apart.
        SCOPED_TRACE(row.name);
        Ref<LayoutConstraint> made;
        row.builder(100, LayoutRelation::Equal, 1, item, [&](const Ref<LayoutConstraint>& c) { made = c; });
        // The variable is new in each turn, so a builder that skips its callback leaves it null.
        // The assertion then ends the test before the lines below dereference it.
        ASSERT_TRUE(made);
        EXPECT_EQ(made->firstItem(), item);
        EXPECT_EQ(made->firstAttribute(), row.attribute);
        EXPECT_EQ(made->secondItem(), row.toSuperview ? superview : nullptr);
        EXPECT_EQ(made->secondAttribute(), row.toSuperview ? row.attribute : LayoutAttribute::NotAnAttribute);
        EXPECT_EQ(made->constant(), 100);
        EXPECT_EQ(made->multiplier(), 1);
        EXPECT_EQ(made->holder(), row.toSuperview ? superview : item);
        EXPECT_TRUE(made->isActive());
    }
}

// The expected holder falls into three groups. Edge, centre and baseline pairs go to the
// superview, width to width and height to height stay on the first item, and the two pairs that
// mix width with height go to the second item.
TEST_F(ConstraintBuilderTest, PairBuildersUseTheirAttributesAndContainers)
{
    struct Row {
        const char* name;
        PairBuilder builder;
        LayoutAttribute attribute;
        LayoutAttribute secondAttribute;
        // Differs by builder even though every row is called with the same two views.
        Holder holder;
    };
    const Row rows[] = {
        { "left to right", HCAddLeftConstraintToItemToRightOfItem, LayoutAttribute::Left, LayoutAttribute::Right,
            Holder::Superview },
        { "right to left", HCAddRightConstraintToItemToLeftOfItem, LayoutAttribute::Right, LayoutAttribute::Left,
            Holder::Superview },
        { "top to bottom", HCAddTopConstraintToItemToBottomOfItem, LayoutAttribute::Top, LayoutAttribute::Bottom,
            Holder::Superview },
        { "bottom to top", HCAddBottomConstraintToItemToTopOfItem, LayoutAttribute::Bottom, LayoutAttribute::Top,
            Holder::Superview },
        { "centre x", HCAddCenterXConstraintToItemToCenterOfItem, LayoutAttribute::CenterX, LayoutAttribute::CenterX,
            Holder::Superview },
        { "centre y", HCAddCenterYConstraintToItemToCenterOfItem, LayoutAttribute::CenterY, LayoutAttribute::CenterY,
            Holder::Superview },
        { "baseline", HCAddBaselineConstraintToItemToBaselineOfItem, LayoutAttribute::Baseline,
            LayoutAttribute::Baseline, Holder::Superview },
        { "width to width", HCAddWidthConstraintToItemToWidthOfItem, LayoutAttribute::Width, LayoutAttribute::Width,
            Holder::Item },
        { "height to height", HCAddHeightConstraintToItemToHeightOfItem, LayoutAttribute::Height,
            LayoutAttribute::Height, Holder::Item },
        { "width to height", HCAddWidthConstraintToItemToHeightOfItem, LayoutAttribute::Width, LayoutAttribute::Height,
            Holder::Other },
        { "height to width", HCAddHeightConstraintToItemToWidthOfItem, LayoutAttribute::Height, LayoutAttribute::Width,
            Holder::Other },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<LayoutConstraint> made;
        // The relation and multiplier differ from the Equal and 1 of the test above, so a builder
        // that ignored either argument would fail here.
        row.builder(
            8, LayoutRelation::GreaterThanOrEqual, 2, item, other, [&](const Ref<LayoutConstraint>& c) { made = c; });
        ASSERT_TRUE(made);
        EXPECT_EQ(made->secondItem(), other);
        EXPECT_EQ(made->firstAttribute(), row.attribute);
        EXPECT_EQ(made->secondAttribute(), row.secondAttribute);
        EXPECT_EQ(made->relation(), LayoutRelation::GreaterThanOrEqual);
        EXPECT_EQ(made->multiplier(), 2);
        // Picks the view for the row's role. For "width to height" the role is Other, both
        // comparisons fail and the last branch gives other.
        const Ref<View> expected = row.holder == Holder::Superview ? superview
            : row.holder == Holder::Item                           ? item
                                                                   : other;
        EXPECT_EQ(made->holder(), expected);
    }

    // Without a superview the pair builders fall back to the second item.
    Ref<View> loose = View::create();
    Ref<LayoutConstraint> made;
    // Only the first item lacks a superview. The second one still sits in the fixture's superview,
    // yet that view is not chosen as the holder.
    HCAddLeftConstraintToItemToRightOfItem(
        0, LayoutRelation::Equal, 1, loose, other, [&](const Ref<LayoutConstraint>& c) { made = c; });
    ASSERT_TRUE(made);
    EXPECT_EQ(made->holder(), other);
}

// These builders take one more view than the pair builders, the container that is to hold the
// constraint. Each row runs twice, with and without it, and the edge is the same on both sides of
// the constraint.
TEST_F(ConstraintBuilderTest, SameEdgeBuildersPreferTheContainer)
{
    struct Row {
        const char* name;
        EdgeBuilder builder;
        LayoutAttribute attribute;
    };
    const Row rows[] = {
        { "left", HCAddLeftConstraintToItemToLeftOfItem, LayoutAttribute::Left },
        { "right", HCAddRightConstraintToItemToRightOfItem, LayoutAttribute::Right },
        { "top", HCAddTopConstraintToItemToTopOfItem, LayoutAttribute::Top },
        { "bottom", HCAddBottomConstraintToItemToBottomOfItem, LayoutAttribute::Bottom },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<LayoutConstraint> withContainer;
        row.builder(0, LayoutRelation::Equal, 1, item, other, superview,
            [&](const Ref<LayoutConstraint>& c) { withContainer = c; });
        ASSERT_TRUE(withContainer);
        // The container passed in wins over both items.
        EXPECT_EQ(withContainer->holder(), superview);
        EXPECT_EQ(withContainer->secondAttribute(), row.attribute);
        Ref<LayoutConstraint> without;
        // A null container is allowed. The two items do share a superview, but it is not searched
        // for: the second item holds the constraint.
        row.builder(
            0, LayoutRelation::Equal, 1, item, other, nullptr, [&](const Ref<LayoutConstraint>& c) { without = c; });
        ASSERT_TRUE(without);
        EXPECT_EQ(without->holder(), other);
    }
}

// The view is passed as both items, so the constraint reads width = 1.5 × its own height; a height
// of 40 would ask for a width of 60.
TEST_F(ConstraintBuilderTest, AnAspectRatioOnOneViewIsHeldByIt)
{
    Ref<LayoutConstraint> made;
    HCAddWidthConstraintToItemToHeightOfItem(
        0, LayoutRelation::Equal, 1.5, item, item, [&](const Ref<LayoutConstraint>& c) { made = c; });
    ASSERT_TRUE(made);
    // Comparing the whole list also shows that the view got this constraint once and nothing else.
    EXPECT_EQ(item->constraints(), (std::vector<Ref<LayoutConstraint>> { made }));
}

// Bad input is reported as an assertion failure, not thrown. The builder then returns without
// making a constraint or running the callback.
TEST_F(ConstraintBuilderTest, MissingItemsAndSuperviewsAreReportedAndMakeNothing)
{
    // Must exist before the faulty calls, as the reports they raise are read from it below.
    test::ScopedAssertionRecorder recorder;
    bool called = false;
    auto callback = [&](const Ref<LayoutConstraint>&) { called = true; };
    // A width needs no superview, so the null item is the only thing wrong with this call.
    HCAddWidthConstraintToItem(10, LayoutRelation::Equal, 1, nullptr, callback);
    Ref<View> loose = View::create();
    // The item is valid this time, but a leading constraint needs a superview to relate to and
    // this view has none.
    HCAddLeadingConstraintToItem(0, LayoutRelation::Equal, 1, loose, callback);
    EXPECT_FALSE(called);
    EXPECT_TRUE(loose->constraints().empty());
    // One report for each faulty call, in call order. The assertion stops the test if there are
    // fewer, before the indexing below.
    ASSERT_EQ(recorder.failures().size(), 2u);
    EXPECT_EQ(recorder.failures()[0].description, "invalid value for item!");
    EXPECT_EQ(recorder.failures()[0].file, "Framework/HCLayoutConstraintsUtilities");
    EXPECT_EQ(recorder.failures()[0].kind, "function");
    // The report names this function and not the builder that was called.
    EXPECT_EQ(recorder.failures()[0].name, "_AddConstraintToItem");
    EXPECT_EQ(recorder.failures()[1].description, "invalid value for superview!");
}

// Inside a coalescing block constraints are made and handed to their callbacks but stay inactive
// and in no view's list. They become active together when the outermost block ends, so nested
// blocks must not activate anything themselves.
TEST_F(ConstraintBuilderTest, CoalescingActivatesEverythingWhenTheOutermostCallEnds)
{
    std::vector<bool> activeInCallback;
    // Records the state at the moment of the callback, which a check after the block could no
    // longer see.
    auto note = [&](const Ref<LayoutConstraint>& c) { activeInCallback.push_back(c->isActive()); };
    Ref<LayoutConstraint> inner;
    HCCoalesceConstraintsCreation([&] {
        HCAddWidthConstraintToItem(100, LayoutRelation::Equal, 1, item, note);
        HCCoalesceConstraintsCreation([&] {
            HCAddTopConstraintToItem(5, LayoutRelation::Equal, 1, item, [&](const Ref<LayoutConstraint>& c) {
                note(c);
                inner = c;
            });
        });
        // Reading inner here also shows that the callback has run by the time the nested call
        // returns, not at the end of the outer one.
        EXPECT_FALSE(inner->isActive()) << "a nested call leaves its constraints for the outer one";
        EXPECT_TRUE(item->constraints().empty());
        EXPECT_TRUE(superview->constraints().empty());
    });
    // One entry for each of the two constraints: both callbacks ran once, before activation.
    EXPECT_EQ(activeInCallback, (std::vector<bool> { false, false }));
    EXPECT_TRUE(inner->isActive());
    EXPECT_EQ(inner->holder(), superview) << "activation picks the common ancestor";
    // The list has one entry because the top constraint went to the superview; only the width,
    // which relates to no other view, belongs to the item.
    ASSERT_EQ(item->constraints().size(), 1u);
    EXPECT_EQ(item->constraints()[0]->constant(), 100);

    // A later call starts from an empty collection.
    HCCoalesceConstraintsCreation([&] { HCAddHeightConstraintToItem(20, LayoutRelation::Equal, 1, item); });
    // The width of 100 from the first block plus the new height of 20. The builder was called
    // without a callback, which is optional.
    EXPECT_EQ(item->constraints().size(), 2u);
    // A null block is accepted and does nothing.
    HCCoalesceConstraintsCreation(nullptr);
}

// An exception must pass through to the caller and still leave the nesting depth and the collected
// list as they were before the call. Otherwise later constraints would wait for an outer block
// that never ends.
TEST_F(ConstraintBuilderTest, AThrowingCallbackRestoresTheDepthAndDropsWhatItCollected)
{
    Ref<LayoutConstraint> dropped;
    EXPECT_THROW(HCCoalesceConstraintsCreation([&] {
        HCAddWidthConstraintToItem(
            1, LayoutRelation::Equal, 1, item, [&](const Ref<LayoutConstraint>& c) { dropped = c; });
        throw std::runtime_error("layout failed");
    }),
        std::runtime_error);
    ASSERT_TRUE(dropped);
    // The test's own reference keeps the constraint alive, so it can be seen to have stayed
    // inactive after its block failed.
    EXPECT_FALSE(dropped->isActive());
    // Not collecting any more: the next constraint goes straight to its view.
    HCAddHeightConstraintToItem(2, LayoutRelation::Equal, 1, item);
    // With the depth still raised, the height would have been collected and this list would be
    // empty.
    ASSERT_EQ(item->constraints().size(), 1u);
    EXPECT_EQ(item->constraints()[0]->constant(), 2);
    HCCoalesceConstraintsCreation([&] { HCAddWidthConstraintToItem(3, LayoutRelation::Equal, 1, item); });
    // The height of 2 and the width of 3. A collection that still held the dropped width of 1
    // would have activated it here and made three.
    EXPECT_EQ(item->constraints().size(), 2u);
    EXPECT_FALSE(dropped->isActive());
}

// The four constraints all land in the superview's list in the order they are made, so each
// constant equals its index. The lookups below rely on that order.
TEST_F(ConstraintBuilderTest, FindingAndRemovingTheConstraintsOfAnItem)
{
    HCAddLeadingConstraintToItem(0, LayoutRelation::Equal, 1, other); // 0: other
    HCAddTopConstraintToItem(1, LayoutRelation::Equal, 1, item); // 1: item
    HCAddLeftConstraintToItemToRightOfItem(2, LayoutRelation::Equal, 1, other, item); // 2: both
    HCAddBottomConstraintToItem(3, LayoutRelation::Equal, 1, item); // 3: item

    std::vector<std::uint64_t> seen;
    // Without a container the superview of the item is searched.
    HCEnumerateConstraintsOfItem(
        item, nullptr, [&](const Ref<LayoutConstraint>&, std::uint64_t index, bool*) { seen.push_back(index); });
    // The indexes are positions in the superview's whole list, not a count of matches, so they
    // start at 1. Index 2 is included although the item is only the second item there.
    EXPECT_EQ(seen, (std::vector<std::uint64_t> { 1, 2, 3 }));
    seen.clear();
    // Naming the container gives the same sequence. Setting stop at index 2 ends the walk after
    // that entry, so index 3 is never visited.
    HCEnumerateConstraintsOfItem(item, superview, [&](const Ref<LayoutConstraint>&, std::uint64_t index, bool* stop) {
        seen.push_back(index);
        *stop = index == 2;
    });
    EXPECT_EQ(seen, (std::vector<std::uint64_t> { 1, 2 }));

    // Builds a predicate for one constant. The value is captured by copy, since the parameter is
    // gone when the predicate runs.
    auto constantIs = [](double value) {
        return [value](const Ref<LayoutConstraint>& c, std::uint64_t, bool*) { return c->constant() == value; };
    };
    EXPECT_EQ(HCIndexOfConstraintsPassingTestOfItem(item, nullptr, constantIs(3)), 3u);
    EXPECT_EQ(HCIndexOfConstraintsPassingTestOfItem(item, nullptr, constantIs(0)), NotFound)
        << "a constraint not mentioning the item never passes";
    // A null predicate finds nothing and is not an error.
    EXPECT_EQ(HCIndexOfConstraintsPassingTestOfItem(item, nullptr, nullptr), NotFound);

    // Takes out indexes 1, 2 and 3, including the one shared with the other view. Only the leading
    // constraint of the other view remains.
    HCRemoveSuperviewConstraintsOfItem(item);
    ASSERT_EQ(superview->constraints().size(), 1u);
    EXPECT_EQ(superview->constraints()[0]->firstItem(), other);
    // A view without a superview has nothing to remove, and the call simply returns.
    HCRemoveSuperviewConstraintsOfItem(View::create());
}

TEST_F(ConstraintBuilderTest, ConstraintsDescribeThemselves)
{
    Ref<LayoutConstraint> made;
    HCAddWidthConstraintToItemToHeightOfItem(
        10, LayoutRelation::LessThanOrEqual, 2, item, other, [&](const Ref<LayoutConstraint>& c) { made = c; });
    ASSERT_TRUE(made);
    EXPECT_EQ(made->description(), "View.width <= View.height × 2 + 10");
    // Deactivating takes the constraint out of its holder's list. Activating it again looks for
    // the common ancestor, so the constraint moves from the second item, where the builder had put
    // it, to the superview.
    made->setActive(false);
    EXPECT_TRUE(other->constraints().empty());
    made->setActive(true);
    EXPECT_EQ(made->holder(), superview);
}
