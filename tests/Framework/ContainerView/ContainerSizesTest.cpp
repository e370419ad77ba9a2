/*
 * Checks the size limits of panes and splits and what happens when a pane's limits change. A leaf
 * gets its limits from its module, a split combines those of its visible children, and the engine
 * adds the footer bar to the minimum of the whole tree. Equal limits make a length fixed, which
 * matters when flexible siblings are chosen to absorb a difference. The last tests announce a
 * changed limit by identifier and look at the resulting sizes and the scheduled layout.
 */
#include "ContainerTestSupport.h"

using namespace containertest;

namespace {

const plat::Size noMaximum { HCContainerNoMaximum, HCContainerNoMaximum };

// The floor is not applied per component: 300 x 2 becomes 5 x 5, not 300 x 5. The maximum is not
// affected by it.
TEST(ContainerSizes, LeafMinimumIsAtLeastFiveByFive)
{
    struct Row {
        const char* name;
        plat::Size moduleMinimum;
        plat::Size minimum;
    };
    static constexpr Row rows[] = {
        { "base answer 0 x 0", { 0, 0 }, { 5, 5 } },
        { "one component under 5 replaces both", { 300, 2 }, { 5, 5 } },
        { "exactly 5", { 5, 5 }, { 5, 5 } },
        { "taken as answered", { 300, 200 }, { 300, 200 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        auto a = f.pane("A", row.moduleMinimum, { 700, 800 });
        EXPECT_EQ(a->minSize(), row.minimum);
        EXPECT_EQ(a->maxSize(), (plat::Size { 700, 800 }));
    }
    Fixture f;
    auto a = f.pane("A", { 300, 200 }, { 700, 800 });
    // Outside the hierarchy the module's limits are ignored, and the leaf reports the same
    // defaults as one without a host.
    f.host("A").inHierarchy = false;
    EXPECT_EQ(a->minSize(), (plat::Size { 5, 5 }));
    EXPECT_EQ(a->maxSize(), noMaximum);
    EXPECT_EQ(leaf("no host")->minSize(), (plat::Size { 5, 5 }));
    EXPECT_EQ(leaf("no host")->maxSize(), noMaximum);
    // A pane whose module is gone is not limited.
    auto b = f.pane("B", { 300, 200 }, { 700, 800 });
    f.container->modules.erase("B");
    EXPECT_EQ(b->minSize(), (plat::Size { 5, 5 }));
    EXPECT_EQ(b->maxSize(), noMaximum);
}

// Along the axis lengths add up with one point per divider: 100 + 200 + 1 = 301. Across it the
// largest minimum, 80, and the smallest maximum, 400, win. The hidden pane adds neither its 900
// points nor a divider.
TEST(ContainerSizes, SplitsCombineTheirVisibleChildren)
{
    struct Row {
        const char* name;
        std::int32_t orientation;
        plat::Size minimum;
        plat::Size maximum;
    };
    static constexpr Row rows[] = {
        { "side by side", 1, { 301, 80 }, { 801, 400 } },
        { "stacked", 0, { 200, 131 }, { 300, 1001 } },
        { "another orientation", 7, { 0, 0 }, { 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        auto root = split(row.orientation,
            { f.pane("A", { 100, 50 }, { 300, 400 }), f.pane("B", { 200, 80 }, { 500, 600 }),
                f.pane("H", { 900, 900 }) });
        root->subnodes()[2]->setIsVisible(false);
        EXPECT_EQ(root->minSize(), row.minimum);
        EXPECT_EQ(root->maxSize(), row.maximum);
    }
}

TEST(ContainerSizes, SplitsWithoutVisibleChildren)
{
    auto stacked = split(0, { leaf("A") });
    auto sideBySide = split(1, { leaf("B") });
    stacked->subnodes()[0]->setIsVisible(false);
    sideBySide->subnodes()[0]->setIsVisible(false);
    EXPECT_EQ(stacked->minSize(), plat::Size {});
    EXPECT_EQ(sideBySide->minSize(), plat::Size {});
    // With nothing to add up the length along the axis is 0, without a negative divider count, and
    // nothing limits the other direction. A zero component means that the split has no maximum, so
    // callers must ask hasMaxSize() before using the value.
    EXPECT_EQ(stacked->maxSize(), (plat::Size { HCContainerNoMaximum, 0 }));
    EXPECT_EQ(sideBySide->maxSize(), (plat::Size { 0, HCContainerNoMaximum }));
    EXPECT_FALSE(stacked->hasMinSize());
    EXPECT_FALSE(stacked->hasMaxSize());
}

TEST(ContainerSizes, FixedLengths)
{
    Fixture f;
    auto a = f.pane("A", { 100, 50 }, { 100, 500 });
    EXPECT_TRUE(a->fixedWidth());
    EXPECT_FALSE(a->fixedHeight());
    auto b = f.pane("B", { 100, 50 }, { 200, 50 });
    EXPECT_FALSE(b->fixedWidth());
    EXPECT_TRUE(b->fixedHeight());
    // Without a maximum nothing is fixed, even with equal components.
    auto c = f.pane("C", { 100, 50 }, { 100, 0 });
    EXPECT_FALSE(c->hasMaxSize());
    EXPECT_FALSE(c->fixedWidth());
    // A stack of two fixed-width panes is fixed in width.
    EXPECT_TRUE(
        split(0, { f.pane("D", { 100, 10 }, { 100, 20 }), f.pane("E", { 60, 10 }, { 100, 20 }) })->fixedWidth());
}

TEST(ContainerSizes, ContainerAddsTheFooterBar)
{
    Fixture f;
    f.engine->setLayoutNode(
        split(0, { f.pane("A", { 100, 50 }, { 300, 400 }), f.pane("B", { 200, 80 }, { 500, 600 }) }));
    EXPECT_EQ(f.engine->minSize(), (plat::Size { 200, 131 }));
    // Only the bar's height counts, 131 + 23 = 154, and the maximum is not raised along with it.
    f.container->footer = plat::makeRect(0, 0, 10, 23);
    EXPECT_EQ(f.engine->minSize(), (plat::Size { 200, 154 }));
    EXPECT_EQ(f.engine->maxSize(), (plat::Size { 300, 1001 }));
}

TEST(ContainerSizes, FlexibleSiblings)
{
    Fixture f;
    auto node = f.pane("N");
    auto userOnly = f.pane("U");
    userOnly->setUserResizableOnly(true);
    auto fixedSizable = f.pane("FS", { 100, 10 }, { 100, 900 });
    auto fixedRigid = f.pane("FR", { 100, 10 }, { 100, 900 });
    f.host("FR").mask = HCContainerHeightSizable;
    auto free = f.pane("F");
    auto hidden = f.pane("H");
    hidden->setIsVisible(false);
    auto inner = split(0, { f.pane("S1", { 100, 10 }, { 100, 900 }) });
    auto root = split(1, { node, userOnly, fixedSizable, fixedRigid, free, hidden, inner });

    // The node itself, the hidden pane and the one resizable only by the user are left out. FS and
    // FR have the same fixed width, but FR's mask allows height changes alone, so only FR drops
    // out. The split stays in although its one pane is fixed in width.
    auto siblings = f.engine->_flexibleSiblingsOfNode(node, 1);
    std::vector<std::string> ids;
    for (auto& s : siblings)
        ids.push_back(s->isLeaf() ? s->identifier() : "split");
    EXPECT_EQ(ids, (std::vector<std::string> { "FS", "F", "split" }));
    // Across the other orientation the fixed-width panes are not fixed.
    EXPECT_EQ(f.engine->_flexibleSiblingsOfNode(node, 0).size(), 4u);
}

TEST(ContainerSizes, MinimumChangeResizesThePaneAndSpreadsTheDifference)
{
    Fixture f;
    auto a = f.pane("A", { 100, 5 }, { 5000, 5000 }, { 200, 100 });
    auto b = f.pane("B", {}, { 5000, 5000 }, { 100, 100 });
    auto c = f.pane("C", {}, { 5000, 5000 }, { 100, 100 });
    auto root = split(1, { a, b, c });
    f.engine->setLayoutNode(root);
    f.engine->_initalizeProportions(root);
    // The module's answer is changed before the notification, so that the layout pass and the
    // announced size agree.
    f.module("A").minimum = { 150, 5 };
    f.engine->nodeWithIdentifierDidChangeMinSize("A", { 150, 5 });
    // The pass that follows redistributes, but the sizes it started from are the spread ones.
    EXPECT_FALSE(f.engine->isAnimating());
    ASSERT_EQ(f.container->scheduledDelays.size(), 1u); // laid out with animation
    EXPECT_DOUBLE_EQ(f.container->scheduledDelays[0], 1.2);
    EXPECT_EQ(f.host("A").lastUpdate, HCContainerFrameUpdate::Animated);
}

// The pane takes the new minimum as its length, even where its current 200 would satisfy it. The
// difference is divided evenly among the flexible siblings: 200 - 150 = 50 gives B and C 25 each,
// and 200 - 100 = 100 gives them 50 each. U is resizable only by the user and keeps its 100.
TEST(ContainerSizes, MinimumChangeArithmetic)
{
    // In a container of zero size the pass has no space to share, so every pane keeps the
    // length it started from and the spread shows in the current sizes.
    struct Row {
        const char* name;
        double newMinimum;
        double a, b, c;
    };
    static constexpr Row rows[] = {
        { "growing minimum", 150, 150, 125, 125 },
        { "shrinking minimum", 100, 100, 150, 150 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f;
        auto a = f.pane("A", { row.newMinimum, 5 }, { 5000, 5000 }, { 200, 100 });
        auto b = f.pane("B", {}, { 5000, 5000 }, { 100, 100 });
        auto c = f.pane("C", {}, { 5000, 5000 }, { 100, 100 });
        auto u = f.pane("U", {}, { 5000, 5000 }, { 100, 100 });
        u->setUserResizableOnly(true);
        f.engine->setLayoutNode(split(1, { a, b, c, u }));
        f.engine->nodeWithIdentifierDidChangeMinSize("A", { row.newMinimum, 5 });
        EXPECT_EQ(a->currentSize().width, row.a);
        EXPECT_EQ(b->currentSize().width, row.b);
        EXPECT_EQ(c->currentSize().width, row.c);
        EXPECT_EQ(u->currentSize().width, 100);
    }
    // Unchanged length, unknown identifier: nothing is laid out.
    Fixture f;
    auto a = f.pane("A", {}, { 5000, 5000 }, { 200, 100 });
    f.engine->setLayoutNode(split(0, { a, f.pane("B") }));
    // In a stack the height is compared. It is 100 already, so the differing width of 10 triggers
    // nothing.
    f.engine->nodeWithIdentifierDidChangeMinSize("A", { 10, 100 });
    f.engine->nodeWithIdentifierDidChangeMinSize("nobody", { 10, 10 });
    // Immediate and scheduled passes are added up, so a layout of either kind would show here.
    EXPECT_EQ(f.container->finishedNow + f.container->scheduledDelays.size(), 0u);
    // A maximum change only lays out, with animation.
    f.engine->nodeWithIdentifierDidChangeMaxSize("A", { 10, 10 });
    EXPECT_EQ(f.container->scheduledDelays.size(), 1u);
}

} // namespace
