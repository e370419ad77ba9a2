/*
 * Checks how a layout pass divides space among panes and what it reports to them and to the
 * container. The Distribution table feeds lengths, limits and proportions straight into the static
 * _layoutWithParameters(), without a tree. The other tests give a Fixture's engine a tree with
 * setLayoutNode() and a size with layout() or setFrameSize(), and then read frames back from the
 * fake hosts. Proportions given out by one pass stay on the nodes and feed the next, so the order
 * of layouts within a test matters.
 */
#include "ContainerTestSupport.h"

#include <limits>

using namespace containertest;

namespace {

constexpr double fixedLock = std::numeric_limits<double>::max();
constexpr double none = std::numeric_limits<double>::max();

// Holds the parameter fields in a fixed order so that table rows can be written as plain lists.
struct Record {
    double length, minimum, maximum, proportion, lock;
    bool aspect;
};

// Returns the lengths in the order of the records. The engine works on a list made here, so the
// rows of the table stay unchanged.
std::vector<double> distribute(std::vector<Record> records, double available)
{
    std::vector<HCContainerLayoutParameter> parameters;
    for (auto& r : records) {
        HCContainerLayoutParameter p;
        p.length = r.length;
        p.minimum = r.minimum;
        p.maximum = r.maximum;
        p.proportion = r.proportion;
        p.lock = r.lock;
        p.hasAspectRatio = r.aspect;
        parameters.push_back(p);
    }
    // The results are written into the length fields of the same list, which is why they are read
    // from it below.
    HCContainerLayoutEngine::_layoutWithParameters(parameters, available);
    std::vector<double> lengths;
    for (auto& p : parameters)
        lengths.push_back(p.length);
    return lengths;
}

TEST(ContainerLayout, Distribution)
{
    // Lengths are both input and output. Thirds of 100 are 33.3, rounded up to 34 twice, which
    // leaves 32 for the last. With halves of 200 and a maximum of 50, the first share is cut from
    // 100 to 50 and the second takes 150. When nothing is free, 300 - 60 - 50 leaves 190 for the
    // first user-resizable-only record. Two fixed lengths of 200 already exceed 300, so the free
    // record gets just its minimum of 5.
    struct Row {
        const char* name;
        std::vector<Record> records;
        double available;
        std::vector<double> lengths;
    };
    const Row rows[] = {
        { "two halves", { { 5, 0, none, 0.5, 0, false }, { 5, 0, none, 0.5, 0, false } }, 200, { 100, 100 } },
        { "thirds round up, the last takes what remains",
            { { 5, 0, none, 1 / 3.0, 0, false }, { 5, 0, none, 1 / 3.0, 0, false }, { 5, 0, none, 1 / 3.0, 0, false } },
            100, { 34, 34, 32 } },
        { "a clamped share is fixed on the second pass", { { 5, 0, 50, 0.5, 0, false }, { 5, 0, none, 0.5, 0, false } },
            200, { 50, 150 } },
        { "a share below the minimum", { { 5, 120, none, 0.25, 0, false }, { 5, 0, none, 0.75, 0, false } }, 200,
            { 120, 80 } },
        { "user-resizable-only keeps its length", { { 80, 0, none, 0.5, 1.0, false }, { 50, 0, none, 0.5, 0, false } },
            300, { 80, 220 } },
        { "the first user-resizable-only pane absorbs when nothing is free",
            { { 80, 0, none, 0.5, 1.0, false }, { 60, 0, none, 0.5, 1.0, false }, { 50, 50, 50, 0, fixedLock, false } },
            300, { 190, 60, 50 } },
        { "fixed lengths past the end keep their lengths",
            { { 200, 0, none, 0, fixedLock, false }, { 200, 0, none, 0, fixedLock, false },
                { 1, 5, none, 1, 0, false } },
            300, { 200, 200, 5 } },
        { "an aspect ratio keeps its length", { { 70, 0, none, 0.5, 0, true }, { 10, 0, none, 0.5, 0, false } }, 200,
            { 70, 130 } },
        { "the remainder goes to the last record even when fixed",
            { { 5, 0, 50, 1, 0, false }, { 30, 0, none, 0, fixedLock, false } }, 200, { 50, 150 } },
        { "minimum above maximum: the minimum wins",
            { { 0, 90, 40, 0, fixedLock, false }, { 5, 0, none, 1, 0, false } }, 100, { 90, 10 } },
        { "free records of no length share nothing", { { 0, 0, none, 0.5, 0, false }, { 0, 0, none, 0.5, 0, false } },
            100, { 0, 0 } },
        { "no proportions: lengths stay clamped", { { 10, 20, none, 0, 0, false }, { 30, 0, none, 0, 0, false } }, 100,
            { 20, 30 } },
        { "no space", { { 10, 0, none, 0.5, 0, false }, { 30, 0, none, 0.5, 0, false } }, 0, { 10, 30 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The lengths in the table are whole points, so they can be compared exactly.
        EXPECT_EQ(distribute(row.records, row.available), row.lengths);
    }
    EXPECT_TRUE(distribute({}, 100).empty());
}

TEST(ContainerLayout, TwoPanesSideBySideShareOneSeam)
{
    Fixture f;
    auto root = split(1, { f.pane("A"), f.pane("B") });
    f.engine->setLayoutNode(root);
    f.layout({ 201, 100 });
    // The container leaves one point at its top.
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 100, 99));
    // 201 points less the 1-point seam leave 100 for each pane, so B starts at 100 + 1.
    EXPECT_EQ(f.frame("B"), plat::makeRect(101, 1, 100, 99));
    EXPECT_EQ(root->currentSize(), (plat::Size { 201, 99 }));
    EXPECT_EQ(root->subnodes()[0]->currentSize(), (plat::Size { 100, 99 }));
    EXPECT_EQ(root->subnodes()[0]->proportion(), 0.5); // given out by the pass
    EXPECT_TRUE(sound(*f.engine));

    // A container module that ignores border padding gives the top point back: the panes start at
    // 0 and use the full height of 100.
    f.container->ownModule = std::make_shared<FakeModule>("container");
    f.container->ownModule->ignoreBorderPadding = true;
    f.layout({ 201, 100 });
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 0, 100, 100));
}

TEST(ContainerLayout, NestedTreeTilesTheContainer)
{
    Fixture f;
    // (A | [B / (C | D) / E] | F) with limits on some panes.
    auto root = split(1,
        { f.pane("A", { 50, 10 }, { 120, 5000 }),
            split(0, { f.pane("B"), split(1, { f.pane("C"), f.pane("D", { 10, 10 }, { 40, 40 }) }), f.pane("E") }),
            f.pane("F") });
    f.engine->setLayoutNode(root);
    // The sizes cover a roomy area, a small one with odd numbers where rounding shows, and one
    // large enough for the maximum limits to matter.
    for (plat::Size size : { plat::Size { 600, 400 }, plat::Size { 301, 77 }, plat::Size { 1000, 1000 } }) {
        SCOPED_TRACE(plat::stringFromSize(size));
        f.layout(size);
        EXPECT_TRUE(sound(*f.engine));
        // A may not grow past 120 however wide the container is; the other panes have to take up
        // the rest.
        EXPECT_LE(f.frame("A").size.width, 120);
        EXPECT_LE(f.frame("D").size.height, 40);
        // The last panes must end exactly on the container's edges, so neither rounding nor the
        // limits may leave a gap there.
        EXPECT_EQ(plat::maxX(f.frame("F")), size.width);
        EXPECT_EQ(plat::maxY(f.frame("E")), size.height);
    }
}

TEST(ContainerLayout, OrderedBelowViewsOverlapInsteadOfASeam)
{
    Fixture f;
    auto root = split(1, { f.pane("A"), f.pane("B") });
    f.module("B").orderedBelow = true;
    f.engine->setLayoutNode(root);
    f.layout({ 201, 100 });
    // A covers 0 to 101 and B covers 100 to 201, so they overlap by one point. The overlap adds
    // that point to the space, and 202 is shared as 101 each.
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 101, 99));
    EXPECT_EQ(f.frame("B"), plat::makeRect(100, 1, 101, 99));

    // The previous pane's view below: the next pane takes the seam's point.
    f.module("B").orderedBelow.reset();
    f.module("A").orderedBelow = true;
    f.layout({ 202, 100 });
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 101, 99));
    EXPECT_EQ(f.frame("B"), plat::makeRect(101, 1, 101, 99));
    EXPECT_TRUE(sound(*f.engine));
}

TEST(ContainerLayout, FooterBarTakesTheBottomAndMeetsTheLastPane)
{
    Fixture f;
    f.container->footer = plat::makeRect(0, 0, 10, 20);
    f.container->footerAccessories = { "B" };
    auto root = split(0, { f.pane("A"), f.pane("B") });
    f.engine->setLayoutNode(root);
    f.layout({ 100, 200 });
    // The footer bar keeps its height of 20, takes the full width and moves to 200 - 20 = 180.
    EXPECT_EQ(f.container->footer, plat::makeRect(0, 180, 100, 20));
    // The panes share the range from 1 to 181. Less the seam that is 179, and half of it, 89.5,
    // rounds up to 90 for A and leaves 89 for B, which starts at 1 + 90 + 1 = 92.
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 100, 90));
    // One point below the area, over the footer bar's top line.
    EXPECT_EQ(f.frame("B"), plat::makeRect(0, 92, 100, 89));
    EXPECT_EQ(f.host("B").accessoryFrame, plat::makeRect(0, 0, 100, 20));
    EXPECT_FALSE(f.host("A").accessoryFrame.has_value());
    EXPECT_TRUE(sound(*f.engine));
}

TEST(ContainerLayout, ShowingPanesGetOnlyAFutureFrame)
{
    Fixture f;
    auto root = split(1, { f.pane("A"), f.pane("B") });
    f.engine->setLayoutNode(root);
    f.layout({ 201, 100 });
    // The first pass gave B a real frame. Marking it as showing makes the second pass leave that
    // frame alone and report the new one separately.
    root->subnodes()[1]->setIsShowing(true);
    f.layout({ 301, 100 });
    EXPECT_EQ(f.frame("B"), plat::makeRect(101, 1, 100, 99));
    // 301 less the seam is 300, so B is due to start at 151 with a width of 150.
    EXPECT_EQ(f.host("B").futureFrame, plat::makeRect(151, 1, 150, 99));
    EXPECT_EQ(f.host("B").lastUpdate, HCContainerFrameUpdate::Future);
}

TEST(ContainerLayout, AnimationFinishedRunsOncePerPass)
{
    Fixture f;
    f.engine->setLayoutNode(split(1, { f.pane("A"), f.pane("B"), f.pane("C") }));
    f.layout({ 300, 100 });
    // Three panes were placed, yet the container is told once, for the pass as a whole.
    EXPECT_EQ(f.container->finishedNow, 1);
    EXPECT_TRUE(f.container->scheduledDelays.empty());
    EXPECT_EQ(f.host("A").lastUpdate, HCContainerFrameUpdate::Now);

    f.engine->setIsAnimating(true);
    f.container->animationDuration = 0.5;
    // The size has not changed, and setFrameSize() does nothing for an equal size, so the pass is
    // started directly.
    f.engine->_layoutNodes();
    EXPECT_EQ(f.container->finishedNow, 1);
    // While animating, the end of the pass is scheduled instead of run at once, with a delay
    // longer than the 0.5 second animation.
    EXPECT_EQ(f.container->scheduledDelays, (std::vector<double> { 1.5 }));
    EXPECT_EQ(f.host("A").lastUpdate, HCContainerFrameUpdate::Animated);
    // The seams are rebuilt after every pass.
    EXPECT_EQ(f.container->seamChanges, 2);
}

TEST(ContainerLayout, SameFrameSizeLaysNothingOut)
{
    Fixture f;
    f.engine->setLayoutNode(split(1, { f.pane("A"), f.pane("B") }));
    f.engine->setFrameSize({ 200, 100 });
    // finishedNow serves as a count of layout passes here: if it stays at 1, the second call
    // started none.
    EXPECT_EQ(f.container->finishedNow, 1);
    f.engine->setFrameSize({ 200, 100 });
    EXPECT_EQ(f.container->finishedNow, 1);
}

TEST(ContainerLayout, HiddenPanesAreLeftOut)
{
    Fixture f;
    auto root = split(1, { f.pane("A"), f.pane("B"), f.pane("C") });
    f.engine->setLayoutNode(root);
    // Two seams leave 300 points, 100 for each pane. B's frame from this pass is the one checked
    // after it is hidden.
    f.layout({ 302, 100 });
    root->subnodes()[1]->setIsVisible(false);
    // With B hidden there is one seam and 300 points for two panes. Their equal proportions are
    // weighed against each other, so each gets 150 and B's share is not left blank.
    f.layout({ 301, 100 });
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 150, 99));
    EXPECT_EQ(f.frame("C"), plat::makeRect(151, 1, 150, 99));
    EXPECT_EQ(f.frame("B"), plat::makeRect(101, 1, 100, 99)); // untouched
    // A split with no visible children leaves its rectangle empty.
    root->subnodes()[0]->setIsVisible(false);
    root->subnodes()[2]->setIsVisible(false);
    f.layout({ 200, 100 });
    EXPECT_EQ(f.frame("A"), plat::makeRect(0, 1, 150, 99));
}

TEST(ContainerLayout, SetLayoutNodeCollapsesSingleChildSplits)
{
    Fixture f;
    auto a = f.pane("A");
    auto b = f.pane("B");
    auto root = split(1, { split(0, { split(1, { a, b }) }) });
    f.engine->setLayoutNode(root);
    // One level collapses: the root takes its only child's place and looks no further.
    EXPECT_EQ(shape(f.engine->layoutNode()), "[(A | B)]");
    EXPECT_EQ(a->parentNode(), root->subnodes()[0]);
    // The dragged replacement node of a rearrangement is left alone.
    auto c = f.pane("C");
    auto keep = split(0, { c });
    // This has to be set before setLayoutNode(), because the collapse takes place inside that
    // call.
    f.engine->setDraggedReplacementNode(c);
    f.engine->setLayoutNode(keep);
    EXPECT_EQ(shape(f.engine->layoutNode()), "[C]");
    EXPECT_EQ(f.engine->nodeOfItemWithIdentifier("C"), c);
    // The lookup covers the current tree only. A is still hosted by the fixture but is no longer
    // under the layout node.
    EXPECT_EQ(f.engine->nodeOfItemWithIdentifier("A"), nullptr);
}

} // namespace
