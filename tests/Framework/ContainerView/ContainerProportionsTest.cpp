/*
 * Checks how the length of a split is divided among its children as proportions, and how those
 * shares follow new sizes. The tests build small pane trees, call single steps of the engine and
 * read the results back from the nodes. Initial shares come first; a pending new size on a child
 * is later turned into a share and cleared. The last tests take the path of a seam drag, where the
 * seam's record selects two nodes whose new sizes end up as proportions and frames.
 */
#include "ContainerTestSupport.h"

using namespace containertest;

namespace {

TEST(ContainerProportions, GivenOutWhereMissing)
{
    Fixture f;
    auto a = f.pane("A"), b = f.pane("B"), c = f.pane("C");
    auto root = split(1, { a, b, c });
    f.engine->_initalizeProportions(root);
    for (auto* n : { a.get(), b.get(), c.get() })
        EXPECT_DOUBLE_EQ(n->proportion(), 1 / 3.0);
    auto only = f.pane("O");
    auto single = split(0, { only });
    f.engine->_initalizeProportions(single);
    EXPECT_EQ(only->proportion(), 1);

    // All given: kept as they are.
    a->setProportion(0.5), b->setProportion(0.25), c->setProportion(0.25);
    f.engine->_initalizeProportions(root);
    EXPECT_EQ(a->proportion(), 0.5);
    // One missing: all given out afresh.
    c->setProportion(0);
    // A proportion of 0 counts as missing. The 0.5 and 0.25 still present are dropped instead of C
    // being given the remaining 0.25.
    f.engine->_initalizeProportions(root);
    EXPECT_DOUBLE_EQ(a->proportion(), 1 / 3.0);
    EXPECT_TRUE(sound(root));
}

TEST(ContainerProportions, AspectRatioAndFixedChildrenTakeNoShare)
{
    Fixture f;
    auto free1 = f.pane("F1"), free2 = f.pane("F2");
    auto aspect = f.pane("AR");
    aspect->setAspectRatio({ 16, 9 });
    // Only the length along the split's axis decides. FW has width 80 as minimum and maximum and
    // is fixed here, while FH can be 10 to 900 wide and its equal heights do not matter.
    auto fixedWidth = f.pane("FW", { 80, 10 }, { 80, 900 });
    auto fixedHeightOnly = f.pane("FH", { 10, 80 }, { 900, 80 });
    // Below a fixed child nothing is given either.
    auto inner = f.pane("IN");
    auto fixedSplit = split(0, { inner, f.pane("IN2", { 60, 10 }, { 60, 10 }) });
    auto root = split(1, { free1, aspect, fixedWidth, fixedHeightOnly, fixedSplit, free2 });
    auto flexible = f.engine->_flexibleSizeSubnodesForNode(root);
    ASSERT_EQ(flexible.size(), 3u);
    f.engine->_initalizeProportions(root);
    EXPECT_DOUBLE_EQ(free1->proportion(), 1 / 3.0);
    EXPECT_DOUBLE_EQ(fixedHeightOnly->proportion(), 1 / 3.0); // fixed across the axis only
    EXPECT_EQ(aspect->proportion(), 0);
    EXPECT_EQ(fixedWidth->proportion(), 0);
    EXPECT_EQ(fixedSplit->proportion(), 0);
    EXPECT_EQ(inner->proportion(), 0);
    EXPECT_TRUE(sound(root));
}

// Two pending sizes divide the old combined share by their ratio. A and B hold 0.3 + 0.2 = 0.5, so
// 150 and 50 points give A 150 / 200 * 0.5 = 0.375 and B 0.125, and C's share is left alone.
TEST(ContainerProportions, TwoNewSizesShareTheirPairsTotal)
{
    struct Row {
        const char* name;
        double a, b;
        double proportionA, proportionB;
    };
    static constexpr Row rows[] = {
        { "unchanged ratio", 120, 80, 0.3, 0.2 },
        { "seam moved", 150, 50, 0.375, 0.125 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        auto a = f.pane("A"), b = f.pane("B"), c = f.pane("C");
        auto root = split(1, { a, b, c });
        a->setProportion(0.3), b->setProportion(0.2), c->setProportion(0.5);
        a->setNewSize({ row.a, 40 });
        b->setNewSize({ row.b, 40 });
        f.engine->updatePropotionsForSubnodesOfNode(root);
        EXPECT_DOUBLE_EQ(a->proportion(), row.proportionA);
        EXPECT_DOUBLE_EQ(b->proportion(), row.proportionB);
        EXPECT_EQ(c->proportion(), 0.5);
        EXPECT_FALSE(a->hasNewSize() || b->hasNewSize());
        EXPECT_TRUE(sound(root));
    }
}

// With one pending size the shares are rebuilt from lengths, the new one for B and the current
// ones for A and C: 200 / (100 + 200 + 100) = 0.5 for B. The sizes are square so that both
// orientations give the same numbers.
TEST(ContainerProportions, OneNewSizeRecomputesFromLengths)
{
    for (std::int32_t orientation : { 0, 1 }) {
        SCOPED_TRACE(orientation);
        Fixture f;
        auto a = f.pane("A", {}, { 5000, 5000 }, { 100, 100 });
        auto b = f.pane("B", {}, { 5000, 5000 }, { 100, 100 });
        auto c = f.pane("C", {}, { 5000, 5000 }, { 100, 100 });
        auto root = split(orientation, { a, b, c });
        f.engine->setLayoutNode(root); // a null split means the root
        f.engine->_initalizeProportions(root);
        b->setNewSize({ 200, 200 });
        f.engine->updatePropotionsForSubnodesOfNode(nullptr);
        EXPECT_DOUBLE_EQ(a->proportion(), 0.25);
        EXPECT_DOUBLE_EQ(b->proportion(), 0.5);
        EXPECT_DOUBLE_EQ(c->proportion(), 0.25);
        EXPECT_FALSE(b->hasNewSize());
        // A later update sees no pending size and keeps the shares.
        f.engine->updatePropotionsForSubnodesOfNode(root);
        EXPECT_DOUBLE_EQ(b->proportion(), 0.5);
        EXPECT_TRUE(sound(root));
    }
}

// The lengths add up to 100 - 500 = -400, which is no usable divisor, so both children fall back
// to 1 / 2. The pending size must still be cleared.
TEST(ContainerProportions, NothingToDivideByGivesSharesOutAfresh)
{
    Fixture f;
    auto a = f.pane("A"), b = f.pane("B");
    auto root = split(1, { a, b });
    a->setProportion(0.9), b->setProportion(0.1);
    b->setCurrentSize({ -500, 10 }); // a negative size read from a file
    a->setNewSize({ 100, 10 });
    f.engine->updatePropotionsForSubnodesOfNode(root);
    EXPECT_EQ(a->proportion(), 0.5);
    EXPECT_EQ(b->proportion(), 0.5);
    EXPECT_FALSE(a->hasNewSize());
}

// Makes the seam between two siblings the drag record, then computes the pair to resize, which
// depends on that record. n1 must have a parent, since the seam takes its orientation from there.
// Callers use the effect on the engine; the result is null.
plat::Ref<HCContainerNode> seamBetween(
    Fixture& f, const plat::Ref<HCContainerNode>& n1, const plat::Ref<HCContainerNode>& n2)
{
    HCContainerSeam seam;
    seam.node1 = n1;
    seam.node2 = n2;
    seam.seamOrientation = n1->parentNode()->orientation();
    f.engine->setSeamDraggingInfos(seam);
    f.engine->_computeNodesToResize();
    return nullptr;
}

TEST(ContainerProportions, NodesToResize)
{
    Fixture f;
    auto a = f.pane("A", {}, { 5000, 5000 }, { 10, 1 });
    auto fixed = f.pane("F", { 80, 5 }, { 80, 5000 }, { 80, 1 });
    auto b = f.pane("B", {}, { 5000, 5000 }, { 20, 1 });
    auto fixed2 = f.pane("G", { 50, 5 }, { 50, 5000 }, { 50, 1 });
    auto fixedSplit = split(0, { f.pane("S", { 30, 5 }, { 30, 5000 }) }, { 30, 1 });
    auto c = f.pane("C", {}, { 5000, 5000 }, { 40, 1 });
    auto root = split(1, { a, fixed, b, fixed2, fixedSplit, c });
    auto pair = [&] {
        std::string one = f.engine->resizedNode1() ? f.engine->resizedNode1()->identifier() : "-";
        std::string two = f.engine->resizedNode2() ? f.engine->resizedNode2()->identifier() : "-";
        if (f.engine->resizedNode1() && !f.engine->resizedNode1()->isLeaf())
            one = "split";
        if (f.engine->resizedNode2() && !f.engine->resizedNode2()->isLeaf())
            two = "split";
        return one + "," + two;
    };
    struct Row {
        const char* name;
        int node1, node2;
        const char* resized;
    };
    // The numbers index root's children: 0 A, 1 F, 2 B, 3 G, 4 the fixed split, 5 C. A fixed leaf
    // at the seam is replaced by the nearest free node on its own side. A split touching the seam
    // is taken even when fixed, but a fixed one met during that search is passed over.
    static constexpr Row rows[] = {
        { "fixed after: the next free one beyond it", 0, 1, "A,B" },
        { "fixed before: the previous free one", 1, 2, "A,B" },
        { "fixed after: a fixed split beyond it is skipped too", 2, 3, "B,C" },
        { "a split counts as movable as node 1", 4, 5, "split,C" },
        { "fixed leaf before a fixed split: the split is movable as node 2", 3, 4, "B,split" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        seamBetween(f, root->subnodes()[std::size_t(row.node1)], root->subnodes()[std::size_t(row.node2)]);
        EXPECT_EQ(pair(), row.resized);
    }
    // Fixed leaves on both sides give no pair, although A and C beyond them are free.
    seamBetween(f, fixed, fixed2);
    EXPECT_EQ(pair(), "-,-");
    seamBetween(f, a, fixed);
    // The stored sizes are those of the resized nodes: 20 is B's width, not the 80 of F at the
    // seam.
    EXPECT_EQ(f.engine->resizedNode1OriginalSize(), (plat::Size { 10, 1 }));
    EXPECT_EQ(f.engine->resizedNode2OriginalSize(), (plat::Size { 20, 1 }));
    EXPECT_EQ(f.engine->seamDraggingDirection(), 1);
    // A different record clears the pair.
    f.engine->setSeamDraggingInfos(std::nullopt);
    EXPECT_EQ(pair(), "-,-");
}

TEST(ContainerProportions, UpdateNodeSizesAppliesThem)
{
    Fixture f;
    auto a = f.pane("A"), b = f.pane("B");
    auto root = split(1, { a, b });
    f.engine->setLayoutNode(root);
    f.layout({ 201, 50 });
    seamBetween(f, a, b);
    // Sizes go to the pair computed just before. One of the 201 points is the seam; A gets 150 /
    // 200 = 0.75 of the rest, and B starts behind the seam at 151.
    f.engine->_updateNode1Size({ 150, 49 }, { 50, 49 });
    EXPECT_DOUBLE_EQ(a->proportion(), 0.75);
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 150, 49));
    EXPECT_EQ(f.frame("B"), plat::makeRect(151, 1, 50, 49));
    EXPECT_EQ(f.container->cursorInvalidations, 1);
    EXPECT_TRUE(sound(*f.engine));
}

} // namespace
