/*
 * Checks how a pane is inserted next to a reference pane, in one tree or from one container into
 * another. InsertFixture wraps insertNode() for tests that look at the tree alone: it finds or
 * makes the pane, inserts it, and runs a layout so that proportions and frames follow the new
 * shape. Tables then pair an operation name with the shape it should give. Other tests call the
 * manager directly, to cover refusals with unusable nodes and insertItem(), which also moves the
 * module and installs views. The tree has to be set and laid out before an insertion, since the
 * reference's frame is passed in.
 */
#include "ContainerTestSupport.h"

#include "Framework/ContainerView/Internal/HCContainerLayoutManager.h"
#include "Support/TestSupport.h"

using namespace containertest;

namespace {

// insertNode() logs under the name of insertItem(), so the refusals of both calls start with this
// text. The trailing space lets the tests append the rest of a message directly.
const std::string prefix
    = "-[HCContainerLayoutManager insertItem:fromContainerView:relativeToItem:inContainerView:withOperation:] ";
// Expected when an operation aimed at the parent finds no parent split, or one whose direction
// does not fit.
const std::string unsupported = prefix
    + "got an error should not have gotten here. This case isn't also supported we should have mutated the tree "
      "instead of getting here";

// The root may be null. build() needs a finished fixture to host its panes, so the tests construct
// this one empty and set the tree afterwards.
struct InsertFixture : Fixture {
    InsertFixture(plat::Ref<HCContainerNode> root)
    {
        engine->setLayoutNode(std::move(root));
        layout({ 400, 300 });
    }
    // Inserts pane `id` (made when new) next to `reference`, then lays out again.
    bool insert(const std::string& id, const std::string& reference, std::string_view operation)
    {
        // A pane that is already hosted is moved, and an unknown name gets a new pane. This is how
        // the same helper serves both insertions and moves.
        auto node = hosts.count(id) ? host(id).node() : pane(id);
        auto ref = host(reference).node();
        bool done = HCContainerLayoutManager::sharedLayoutManager()->insertNode(
            node, ref, operation, host(reference).frameInContainer(), engine->bounds(), *engine);
        // The layout runs after refused insertions too. For accepted ones it gives the new pane
        // its proportion, which the Operations test then checks.
        layout({ 400, 300 });
        return done;
    }
    std::string tree() const { return shape(engine->layoutNode()); }
};

// The operation is a std::string because some cases join two pieces to form its name.
struct Case {
    const char* name;
    const char* tree; // one of the trees `build` knows
    const char* reference;
    std::string operation;
    const char* result;
};

// Builds one of a few small trees by name, with panes A, B, C ... hosted in the fixture.
plat::Ref<HCContainerNode> build(Fixture& f, const std::string& name)
{
    if (name == "A")
        return f.pane("A");
    if (name == "[A / B]")
        return split(0, { f.pane("A"), f.pane("B") });
    if (name == "(A | B)")
        return split(1, { f.pane("A"), f.pane("B") });
    // The column sits in a row, so its leaves have a parent split and a grandparent split of the
    // other direction. The operations that insert into the parent need both.
    if (name == "([A1 / A2] | B)")
        return split(1, { split(0, { f.pane("A1"), f.pane("A2") }), f.pane("B") });
    if (name == "[(X | Z) / Y]")
        return split(0, { split(1, { f.pane("X"), f.pane("Z") }), f.pane("Y") });
    if (name == "[X / Y]")
        return split(0, { f.pane("X"), f.pane("Y") });
    // An unknown name gives a null tree, so a new tree name in a table needs its own branch here.
    return nullptr;
}

TEST(ContainerInsert, Operations)
{
    // Appended to a plain operation name, this aims the insertion at the split above the
    // reference's own. For A1 in ([A1 / A2] | B), inserting right gives ([A1 / A2] | N | B), with
    // N beside the whole column.
    const std::string intoParent = "InsertIntoParent";
    // A plain operation joins the reference's split when the directions agree and otherwise wraps
    // the reference in a new split. The NewParent forms wrap even when they agree, as in [[A / N]
    // / B]. The Outside forms place N around more than the pane: X at the left edge of [X / Y]
    // gives (N | [X / Y]), while X away from the right edge of [(X | Z) / Y] gives [[(X | Z) / Y]
    // / N]. For a column inside a row, N goes under the column and not under the whole root.
    const Case cases[] = {
        { "right of the only pane makes a side-by-side root", "A", "A", std::string(HCContainerOperationInsertRight),
            "(A | N)" },
        { "top of the only pane", "A", "A", std::string(HCContainerOperationInsertTop), "[N / A]" },
        { "below in a stacked split", "[A / B]", "A", std::string(HCContainerOperationInsertBelow), "[A / N / B]" },
        { "top in a stacked split", "[A / B]", "B", std::string(HCContainerOperationInsertTop), "[A / N / B]" },
        { "right in a stacked split wraps the pane", "[A / B]", "A", std::string(HCContainerOperationInsertRight),
            "[(A | N) / B]" },
        { "left in a stacked split", "[A / B]", "B", std::string(HCContainerOperationInsertLeft), "[A / (N | B)]" },
        { "left in a side-by-side split", "(A | B)", "B", std::string(HCContainerOperationInsertLeft), "(A | N | B)" },
        { "below in a side-by-side split wraps", "(A | B)", "B", std::string(HCContainerOperationInsertBelow),
            "(A | [B / N])" },
        { "lower-left corner of a column", "([A1 / A2] | B)", "A2",
            std::string(HCContainerOperationInsertLeftBelowOutside), "([[A1 / A2] / N] | B)" },
        { "lower-left corner at the left edge of a stacked root", "[X / Y]", "X",
            std::string(HCContainerOperationInsertLeftBelowOutside), "(N | [X / Y])" },
        { "lower-right corner away from the right edge", "[(X | Z) / Y]", "X",
            std::string(HCContainerOperationInsertRightBelowOutside), "[[(X | Z) / Y] / N]" },
        { "upper-right corner at the right edge", "[(X | Z) / Y]", "Z",
            std::string(HCContainerOperationInsertRightAboveOutside), "([(X | Z) / Y] | N)" },
        { "upper-left corner away from the left edge", "(A | B)", "B",
            std::string(HCContainerOperationInsertLeftAboveOutside), "[N / (A | B)]" },
        { "below with a new parent in a stacked split", "[A / B]", "A",
            std::string(HCContainerOperationInsertBelowNewParent), "[[A / N] / B]" },
        { "top with a new parent in a side-by-side split", "(A | B)", "B",
            std::string(HCContainerOperationInsertTopNewParent), "(A | [N / B])" },
        { "right with a new parent in a side-by-side split keeps its side", "(A | B)", "A",
            std::string(HCContainerOperationInsertRightNewParent), "((A | N) | B)" },
        { "left with a new parent at the root", "A", "A", std::string(HCContainerOperationInsertLeftNewParent),
            "(N | A)" },
        { "right into the parent of a column", "([A1 / A2] | B)", "A1",
            std::string(HCContainerOperationInsertRight) + intoParent, "([A1 / A2] | N | B)" },
        { "left into the parent of a column", "([A1 / A2] | B)", "A2",
            std::string(HCContainerOperationInsertLeft) + intoParent, "(N | [A1 / A2] | B)" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps "N" unknown, so insert() makes a new pane and does not
        // move one left by an earlier case.
        InsertFixture f(nullptr);
        f.engine->setLayoutNode(build(f, c.tree));
        f.layout({ 400, 300 });
        EXPECT_TRUE(f.insert("N", c.reference, c.operation));
        EXPECT_EQ(f.tree(), c.result);
        EXPECT_TRUE(sound(*f.engine));
        // Every pane has a share of its split once laid out.
        EXPECT_GT(f.host("N").node()->proportion(), 0);
    }
}

TEST(ContainerInsert, RefusalsChangeNothing)
{
    // The logged flag separates the two kinds of refusal: an operation that does not fit the tree
    // logs a line, while a pane placed relative to itself is refused silently.
    struct Refusal {
        const char* name;
        const char* tree;
        const char* node;
        const char* reference;
        std::string operation;
        bool logged;
    };
    // In the first row the split above A1's column runs side by side, so it has no place for
    // "top". In the second, A's split is the root and has nothing above it. In the third, A has no
    // split at all.
    const Refusal refusals[] = {
        { "into a parent whose direction does not fit", "([A1 / A2] | B)", "N", "A1",
            std::string(HCContainerOperationInsertTop) + "InsertIntoParent", true },
        { "into a parent that does not exist", "[A / B]", "N", "A",
            std::string(HCContainerOperationInsertRight) + "InsertIntoParent", true },
        { "into the parent of the root leaf", "A", "N", "A",
            std::string(HCContainerOperationInsertRight) + "InsertIntoParent", true },
        { "a pane relative to itself", "[A / B]", "A", "A", std::string(HCContainerOperationInsertRight), false },
        { "a pane relative to itself into its parent", "([A1 / A2] | B)", "A1", "A1",
            std::string(HCContainerOperationInsertRight) + "InsertIntoParent", false },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.name);
        test::LogCapture log;
        if (r.logged)
            log.expect(unsupported);
        InsertFixture f(nullptr);
        f.engine->setLayoutNode(build(f, r.tree));
        f.layout({ 400, 300 });
        std::string before = f.tree();
        // The dictionary also holds proportions, sizes and visibility, so it catches changes that
        // the shape text cannot show.
        plat::Dictionary saved = f.engine->layoutNode()->dictionary();
        // insert() lays the tree out again even after a refusal, so the equality below also needs
        // a repeated layout at the same size to leave the stored values alone.
        EXPECT_FALSE(f.insert(r.node, r.reference, r.operation));
        EXPECT_EQ(f.tree(), before);
        EXPECT_EQ(f.engine->layoutNode()->dictionary(), saved);
        EXPECT_EQ(log.lines().size(), r.logged ? 1u : 0u);
        EXPECT_TRUE(sound(*f.engine));
    }
}

TEST(ContainerInsert, MissingOrSplitNodesAreRefused)
{
    InsertFixture f(nullptr);
    f.engine->setLayoutNode(build(f, "[A / B]"));
    auto manager = HCContainerLayoutManager::sharedLayoutManager();
    auto a = f.host("A").node();
    // This split belongs to no tree and is well formed. It is refused only because the node to
    // insert has to be a leaf.
    auto inner = split(1, { leaf("S1"), leaf("S2") });
    test::LogCapture log;
    // The messages contain the descriptions of the nodes involved, so the expected text is built
    // from the live objects. A null node appears as "(null)".
    log.expect(prefix + "You tried to insert a non leaf node or a nil node " + inner->description()
        + " or nil ref node " + a->description());
    log.expect(prefix + "You tried to insert a non leaf node or a nil node (null) or nil ref node " + a->description());
    log.expect(
        prefix + "You tried to insert a non leaf node or a nil node " + a->description() + " or nil ref node (null)");
    // The empty reference frame is enough here, since each of these calls is refused and nothing
    // gets placed.
    EXPECT_FALSE(manager->insertNode(inner, a, HCContainerOperationInsertRight, {}, f.engine->bounds(), *f.engine));
    EXPECT_FALSE(manager->insertNode(nullptr, a, HCContainerOperationInsertRight, {}, f.engine->bounds(), *f.engine));
    EXPECT_FALSE(manager->insertNode(a, nullptr, HCContainerOperationInsertRight, {}, f.engine->bounds(), *f.engine));
    // A reference in another tree.
    auto stranger = leaf("elsewhere");
    log.expect(prefix + "The reference node " + stranger->description() + " is not in the destination's tree");
    EXPECT_FALSE(
        manager->insertNode(leaf("N"), stranger, HCContainerOperationInsertRight, {}, f.engine->bounds(), *f.engine));
    EXPECT_EQ(f.tree(), "[A / B]");
    // Four refused calls give four lines, one for each.
    EXPECT_EQ(log.lines().size(), 4u);
}

TEST(ContainerInsert, MovingAPaneWithinItsTree)
{
    InsertFixture f(nullptr);
    f.engine->setLayoutNode(split(0, { f.pane("A"), f.pane("B"), f.pane("C") }));
    f.layout({ 400, 300 });
    // C leaves the stack and joins A in a new side-by-side split, with no separate removal by the
    // caller.
    EXPECT_TRUE(f.insert("C", "A", HCContainerOperationInsertRight));
    EXPECT_EQ(f.tree(), "[(A | C) / B]");
    EXPECT_TRUE(sound(*f.engine));
    // Out of a two-pane split: the split keeps its remaining child until it is collapsed.
    EXPECT_TRUE(f.insert("C", "B", HCContainerOperationInsertBelow));
    EXPECT_EQ(f.tree(), "[(A) / B / C]");
    // Neither the insertion nor the layout that insert() ran has collapsed the one-child split
    // (A). That takes this separate step, after which A stands directly in the stack.
    f.engine->_cleanUpNodes();
    EXPECT_EQ(f.tree(), "[A / B / C]");
    // The collapse changed the tree after the last layout, so another pass runs before sound()
    // looks at the engine.
    f.layout({ 400, 300 });
    EXPECT_TRUE(sound(*f.engine));
}

TEST(ContainerInsert, InsertItemMovesThePaneBetweenContainers)
{
    Fixture source;
    source.engine->setLayoutNode(split(1, { source.pane("S1"), source.pane("N") }));
    source.layout({ 200, 100 });
    Fixture destination;
    destination.engine->setLayoutNode(destination.pane("D1"));
    destination.layout({ 300, 100 });
    // insertItem() asks the destination container to install its views, and this hook does the
    // layout at that point. Without it the frame checked below would not be computed.
    destination.container->onInstallViews = [&] { destination.engine->_layoutNodes(); };

    // The test holds its own reference to the pane host, so it can follow it from one container to
    // the other.
    auto item = source.hosts.at("N");
    auto reference = destination.hosts.at("D1");
    EXPECT_TRUE(HCContainerLayoutManager::sharedLayoutManager()->insertItem(
        item, source.engine.get(), reference, *destination.engine, HCContainerOperationInsertLeft));
    EXPECT_EQ(shape(destination.engine->layoutNode()), "(N | D1)");
    // The source keeps S1 in a split with one child, just as a move within a tree does.
    EXPECT_EQ(shape(source.engine->layoutNode()), "(S1)");
    EXPECT_EQ(destination.container->modules.count("N"), 1u);
    EXPECT_EQ(source.container->modules.count("N"), 0u);
    EXPECT_EQ(item->superContainer(), destination.container);
    EXPECT_EQ(destination.container->items.size(), 1u);
    EXPECT_EQ(destination.container->installs, 1);
    // The 300 points lose 1 to the seam, and half of the remaining 299 is 149.5, which rounds up
    // to 150 for the first pane. The top point of the container leaves a height of 99.
    EXPECT_EQ(item->frame, plat::makeRect(0, 1, 150, 99));
    EXPECT_TRUE(sound(*destination.engine));

    // A refused insertion leaves the module where it was.
    test::LogCapture log;
    log.expect(unsupported);
    // D1 now sits in the root split, which has no parent, so the operation below cannot be carried
    // out. The module must not have changed containers by the time that is found out.
    auto other = source.hosts.at("S1");
    EXPECT_FALSE(HCContainerLayoutManager::sharedLayoutManager()->insertItem(other, source.engine.get(), reference,
        *destination.engine, std::string(HCContainerOperationInsertRight) + "InsertIntoParent"));
    EXPECT_EQ(source.container->modules.count("S1"), 1u);
    EXPECT_EQ(other->superContainer(), source.container);
    EXPECT_EQ(destination.container->installs, 1);
}

TEST(ContainerInsert, SharedManagerHoldsNothing)
{
    auto& manager = HCContainerLayoutManager::sharedLayoutManager();
    EXPECT_EQ(manager, HCContainerLayoutManager::sharedLayoutManager());
    // The setter keeps nothing: the dragged node still reads as null afterwards.
    manager->setDraggedContainerNode(leaf("x"));
    EXPECT_EQ(manager->draggedContainerNode(), nullptr);
    EXPECT_EQ(manager->dropDestinationContainerView(), nullptr);
    // The answer is yes even for null arguments, so it says nothing about whether an insertion
    // will succeed.
    EXPECT_TRUE(manager->canAddNode(nullptr, nullptr, {}));
    // Each constant's text is its own name. The tests above rely on operations being plain text
    // when they append a suffix.
    EXPECT_EQ(HCContainerOperationInsertLeftBelowOutside, "HCContainerOperationInsertLeftBelowOutside");
    EXPECT_EQ(HCContainerViewUpdateTheFocusViews, "HCContainerViewUpdateTheFocusViews");
}

} // namespace
