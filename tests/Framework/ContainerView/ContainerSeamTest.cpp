/*
 * Checks the strips between panes that can be grabbed, and the drags that start there. A layout
 * pass yields the seam records, each with a rectangle and the two nodes beside it. One record is
 * made the current one, a drag begins on it, pointer positions are turned into new pane sizes, and
 * the end of the drag clears the record and the resized pair. The tests read pane frames to see
 * the effect, and the container's counters and dirty rectangles to see what was redrawn or
 * skipped.
 */
#include "ContainerTestSupport.h"

using namespace containertest;

namespace {

// The cast comes before the conversion to a number because a base class part may sit at another
// address than the whole object. The low 32 bits are kept, and a seam between two panes combines
// both values by exclusive or.
std::uint32_t identity(FakePaneHost& host)
{
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(static_cast<HCContainerPaneHost*>(&host)));
}

TEST(ContainerSeams, SideBySideSeamIsGrownByTheGrabThickness)
{
    Fixture f;
    auto root = split(1, { f.pane("A"), f.pane("B") });
    f.engine->setLayoutNode(root);
    f.layout({ 201, 100 });
    const auto& seams = f.engine->draggingAreas();
    ASSERT_EQ(seams.size(), 1u);
    // The seam itself is one point wide at x = 100, after A's 100 points. Two points on either
    // side make it 98 to 103, and the right edge no longer counts as a hit below.
    EXPECT_EQ(seams[0].seamRect, plat::makeRect(98, 1, 5, 99));
    EXPECT_EQ(seams[0].node1, root->subnodes()[0]);
    EXPECT_EQ(seams[0].node2, root->subnodes()[1]);
    EXPECT_EQ(seams[0].seamOrientation, 1);
    EXPECT_EQ(seams[0].uniqueID, identity(f.host("A")) ^ identity(f.host("B")));

    plat::Dictionary d = seams[0].dictionary();
    EXPECT_EQ(d.at("seamRect"), plat::Value("{{98, 1}, {5, 99}}"));
    EXPECT_EQ(d.at("seamOrientation"), plat::Value(1));
    EXPECT_EQ(d.at("node1").object(), root->subnodes()[0]);
    EXPECT_EQ(d.count("previousSeamRect"), 0u);

    ASSERT_TRUE(f.engine->_seamInfoAtPoint({ 100, 50 }));
    EXPECT_EQ(*f.engine->_seamInfoAtPoint({ 98, 1 }), seams[0]);
    EXPECT_FALSE(f.engine->_seamInfoAtPoint({ 103, 50 }));
    EXPECT_FALSE(f.engine->_seamInfoAtPoint({ 100, 0 }));
}

TEST(ContainerSeams, DraggableMarginsShapeStackedSeams)
{
    Fixture f;
    auto root = split(0, { f.pane("A"), f.pane("B") });
    f.module("A").bottomMargin = 20;
    f.module("A").leftExclusion = 10;
    f.module("A").rightExclusion = 30;
    f.engine->setLayoutNode(root);
    f.layout({ 200, 202 });
    ASSERT_EQ(f.frame("B"), plat::makeRect(0, 102, 200, 100));
    ASSERT_EQ(f.engine->draggingAreas().size(), 1u);
    // From 20 points above the lower pane's top to 2 points into it, less the exclusions.
    EXPECT_EQ(f.engine->draggingAreas()[0].seamRect, plat::makeRect(10, 82, 160, 22));

    f.module("A").bottomMargin = 0;
    f.module("B").topMargin = 6;
    f.module("B").leftExclusion = 4;
    // Margins are read when the areas are rebuilt, so the change needs this call. A now ends at
    // 101, which gives 101 - 2 = 99 to 101 + 6 = 107. The exclusions come from the lower module
    // too: 4 on the left, while A's 10 and 30 no longer apply.
    f.engine->_resetSeamDraggingAreas();
    // The lower module's top margin grows the upper pane's rectangle instead.
    EXPECT_EQ(f.engine->draggingAreas()[0].seamRect, plat::makeRect(4, 99, 196, 8));
}

TEST(ContainerSeams, WhichSeamsGetRecords)
{
    Fixture f;
    // (A | F | [B / C] | [D / E]) with F fixed in width and the last column not draggable.
    auto bc = split(0, { f.pane("B"), f.pane("C") });
    auto de = split(0, { f.pane("D"), f.pane("E") });
    de->setAllowSeamDragging(false);
    auto root = split(1, { f.pane("A"), f.pane("F", { 50, 5 }, { 50, 5000 }), bc, de });
    f.engine->setLayoutNode(root);
    f.layout({ 400, 300 });
    // The seams inside a child come before the seam that follows that child, hence B|C first.
    // Forbidding seams on the last column affects those between D and E; the seam beside the
    // column belongs to root and stays.
    std::vector<std::string> found;
    for (auto& seam : f.engine->draggingAreas()) {
        auto name = [](const plat::Ref<HCContainerNode>& n) { return n->isLeaf() ? n->identifier() : shape(n); };
        found.push_back(name(seam.node1) + "|" + name(seam.node2));
    }
    // Depth first; no seam beside the fixed-width pane; none inside the column that forbids it.
    EXPECT_EQ(found, (std::vector<std::string> { "B|C", "[B / C]|[D / E]" }));
    EXPECT_EQ(f.engine->draggingAreas()[1].uniqueID, 0u); // between two splits
    // A split that allows no seams still has the seams of its children found.
    root->setAllowSeamDragging(false);
    f.engine->_resetSeamDraggingAreas();
    ASSERT_EQ(f.engine->draggingAreas().size(), 1u);
    EXPECT_EQ(f.engine->draggingAreas()[0].node1->identifier(), "B");
}

// Two panes share 200 points along the axis, and B cannot go below 30. The layout has to run
// before the first seam is taken as the drag record, because it creates the areas.
struct DragFixture : Fixture {
    DragFixture(std::int32_t orientation)
    {
        engine->setLayoutNode(split(orientation, { pane("A"), pane("B", { 30, 30 }) }));
        layout(orientation == 1 ? plat::Size { 201, 100 } : plat::Size { 100, 202 });
        engine->setSeamDraggingInfos(engine->draggingAreas().front());
    }
};

TEST(ContainerSeams, DragMovesTheSeamWithinTheBounds)
{
    DragFixture f(1);
    ASSERT_TRUE(f.engine->beginSeamDrag({ 100.5, 50 }));
    int passes = f.container->finishedNow;
    // Less than 4 points from the start: nothing changes.
    f.engine->continueSeamDrag({ 103, 52 });
    EXPECT_EQ(f.container->finishedNow, passes);
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 100, 99));

    // Movement is measured from the starting point, not from the previous event: 140.5 - 100.5 =
    // 40 makes A 100 + 40 = 140. At 180.5 B would shrink to 20 and is held at 30. At 101.5 a
    // single point counts, since the threshold has already been passed.
    f.engine->continueSeamDrag({ 140.5, 50 });
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 140, 99));
    EXPECT_EQ(f.frame("B"), plat::makeRect(141, 1, 60, 99));
    EXPECT_TRUE(sound(*f.engine));
    // Past B's minimum: B is held at 30 and A takes the rest.
    f.engine->continueSeamDrag({ 180.5, 50 });
    EXPECT_EQ(f.frame("B"), plat::makeRect(171, 1, 30, 99));
    EXPECT_EQ(f.frame("A").size.width, 170);
    // Further the same way: nothing is set.
    f.engine->continueSeamDrag({ 195.5, 50 });
    EXPECT_EQ(f.frame("B"), plat::makeRect(171, 1, 30, 99));
    EXPECT_FALSE(f.engine->layoutNode()->subnodes()[0]->hasNewSize());
    // Back again; the first event under the threshold was skipped only once.
    f.engine->continueSeamDrag({ 101.5, 50 });
    EXPECT_EQ(f.frame("A").size.width, 101);
    EXPECT_GT(f.container->cursorInvalidations, 0);

    f.engine->endSeamDrag();
    EXPECT_FALSE(f.engine->seamDraggingInfos());
    EXPECT_FALSE(f.engine->isDoingSeamDragging());
    EXPECT_EQ(f.engine->resizedNode1(), nullptr);
    ASSERT_EQ(f.container->dirty.size(), 2u);
    // A negative inset enlarges: the second rectangle is the seam's with 10 more points on each
    // side.
    EXPECT_EQ(f.container->dirty[1], plat::insetRect(f.container->dirty[0], -10, -10));
    EXPECT_TRUE(sound(*f.engine));
}

TEST(ContainerSeams, StackedDragFollowsThePointerDownward)
{
    DragFixture f(0);
    ASSERT_EQ(f.frame("A"), plat::makeRect(0, 1, 100, 100));
    ASSERT_TRUE(f.engine->beginSeamDrag({ 50, 101.5 }));
    // Y grows downward, so moving from 101.5 to 121.5 adds 20 to the upper pane.
    f.engine->continueSeamDrag({ 50, 121.5 });
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 100, 120));
    EXPECT_EQ(f.frame("B"), plat::makeRect(0, 122, 100, 80));
    f.engine->continueSeamDrag({ 50, 41.5 });
    EXPECT_EQ(f.frame("A").size.height, 40);
    EXPECT_TRUE(sound(*f.engine));
}

TEST(ContainerSeams, NoPairNoDrag)
{
    Fixture f;
    f.engine->setLayoutNode(split(1, { f.pane("A", { 50, 5 }, { 50, 500 }), f.pane("B", { 60, 5 }, { 60, 500 }) }));
    f.layout({ 200, 100 });
    EXPECT_TRUE(f.engine->draggingAreas().empty()); // both fixed: no seam at all
    // The record is built by hand because no area exists to take it from. Without a pair to resize
    // the drag is refused, and later pointer positions must leave the frames alone.
    HCContainerSeam seam;
    seam.node1 = f.engine->layoutNode()->subnodes()[0];
    seam.node2 = f.engine->layoutNode()->subnodes()[1];
    seam.seamOrientation = 1;
    f.engine->setSeamDraggingInfos(seam);
    EXPECT_FALSE(f.engine->beginSeamDrag({ 50, 50 }));
    f.engine->continueSeamDrag({ 90, 50 });
    EXPECT_EQ(f.frame("A").size.width, 50);
    f.engine->setSeamDraggingInfos(std::nullopt);
    EXPECT_FALSE(f.engine->beginSeamDrag({ 50, 50 }));
}

TEST(ContainerSeams, BackgroundGrabPicksASeamOfTheClickedPanesSplit)
{
    Fixture f;
    auto bc = split(0, { f.pane("B"), f.pane("C") });
    auto root = split(1, { f.pane("A"), bc });
    f.engine->setLayoutNode(root);
    f.layout({ 301, 201 });
    ASSERT_EQ(f.engine->draggingAreas().size(), 2u);
    const HCContainerSeam columnSeam = f.engine->draggingAreas()[0]; // A | [B / C]
    const HCContainerSeam innerSeam = f.engine->draggingAreas()[1]; // B / C
    auto b = f.host("B").node();

    f.engine->setSeamDraggingInfos(innerSeam);
    // The inner seam has B itself as a node and does not qualify. What is wanted is a seam with
    // the clicked pane's parent on one side, here the one between A and the split holding B. A's
    // parent is root, which no seam borders, so that click clears the record.
    f.engine->_normalizeSeamDraggingInfosForClickedNode(b);
    EXPECT_EQ(f.engine->seamDraggingInfos(), columnSeam);
    EXPECT_TRUE(HCContainerLayoutEngine::_testSeam(columnSeam, b));
    EXPECT_FALSE(HCContainerLayoutEngine::_testSeam(innerSeam, b));
    EXPECT_FALSE(HCContainerLayoutEngine::_testSeam(std::nullopt, b));
    // A pane directly in the root borders no seam's node.
    f.engine->_normalizeSeamDraggingInfosForClickedNode(f.host("A").node());
    EXPECT_FALSE(f.engine->seamDraggingInfos());
}

TEST(ContainerSeams, RedisplayUsesThePreviousSeamRectWhenThereIsOne)
{
    Fixture f;
    f.engine->setLayoutNode(split(1, { f.pane("A"), f.pane("B") }));
    f.layout({ 201, 100 });
    auto& seam = const_cast<HCContainerSeam&>(f.engine->draggingAreas()[0]);
    seam.previousSeamRect = plat::makeRect(50, 1, 5, 99);
    // With a previous rectangle the second dirty area is the union of old and new, from 50 to 103
    // and thus 53 wide, in place of the enlarged seam.
    f.engine->_redisplaySeamAreas();
    ASSERT_EQ(f.container->dirty.size(), 2u);
    EXPECT_EQ(f.container->dirty[0], plat::makeRect(98, 1, 5, 99));
    EXPECT_EQ(f.container->dirty[1], plat::makeRect(50, 1, 53, 99));
    EXPECT_EQ(seam.dictionary().at("previousSeamRect"), plat::Value("{{50, 1}, {5, 99}}"));
}

} // namespace
