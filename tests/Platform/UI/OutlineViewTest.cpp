// Outlines: the tree's items as rows, expanding and collapsing by program, triangle and keys, the
// selection following its items, indentation, and trees a data source gets wrong.
#include "Platform/UI/OutlineView.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace plat;

namespace test {

// A node of a tree, with its children.
class Node : public Object {
    PLAT_OBJECT(Node, Object)
public:
    // A tree is built from the leaves up, since a node takes its children when it is made. The
    // same node may be handed to the test as well, which is how tests name items later.
    static Ref<Node> create(std::string name, std::vector<Ref<Node>> children = {})
    {
        auto node = makeObject<Node>();
        node->name = std::move(name);
        node->children = std::move(children);
        return node;
    }
    std::string name;
    // Strong references that point only downwards. A node that reaches itself through its children
    // is never freed until the test breaks the loop.
    std::vector<Ref<Node>> children;

protected:
    Node() = default;
};
PLAT_DEFINE_CLASS(Node)

// Serves a tree of nodes; `extra` adds a child the tree does not hold (to make it hostile).
class Tree : public Object, public OutlineViewDataSource, public OutlineViewDelegate {
    PLAT_OBJECT(Tree, Object)
public:
    static Ref<Tree> create(std::vector<Ref<Node>> roots)
    {
        // Declares on the class the selectors matching the overrides below, once for all trees and
        // before the first one is made. Keep the list in step when an override is added.
        staticClass().initializeOnce([] {
            for (const char* selector : { "outlineView:numberOfChildrenOfItem:", "outlineView:child:ofItem:",
                     "outlineView:isItemExpandable:", "outlineView:objectValueForTableColumn:byItem:",
                     "outlineView:shouldExpandItem:", "outlineViewSelectionDidChange:" })
                staticClass().addSelector(Selector(selector));
        });
        auto tree = makeObject<Tree>();
        tree->roots = std::move(roots);
        return tree;
    }
    // A null item stands for the invisible root and gives the top-level nodes. The result is a
    // reference into the node or the tree, so it is valid only while that owner lives and its list
    // is unchanged.
    const std::vector<Ref<Node>>& childrenOf(const Ref<Object>& item) const
    {
        Ref<Node> node = objectCast<Node>(item);
        return node ? node->children : roots;
    }
    // The surplus is added for the root alone: two roots and extraRootChildren of 2 report four
    // children.
    std::int64_t outlineViewNumberOfChildrenOfItem(OutlineView&, const Ref<Object>& item) override
    {
        return static_cast<std::int64_t>(childrenOf(item).size()) + (item ? 0 : extraRootChildren);
    }
    // An index past the real children answers null. With two roots and a reported count of four,
    // indexes 2 and 3 come back as null, which the outline has to cope with.
    Ref<Object> outlineViewChildOfItem(OutlineView&, std::int64_t index, const Ref<Object>& item) override
    {
        const auto& children = childrenOf(item);
        return index < static_cast<std::int64_t>(children.size()) ? children[static_cast<std::size_t>(index)] : nullptr;
    }
    bool outlineViewIsItemExpandable(OutlineView&, const Ref<Object>& item) override
    {
        return !childrenOf(item).empty();
    }
    // Needs a real Node: the cast is used unchecked, so a null item must not reach it.
    Value outlineViewObjectValueForTableColumn(OutlineView&, TableColumn*, const Ref<Object>& item) override
    {
        return Value(objectCast<Node>(item)->name);
    }
    // Refuses the single node name held in refuse and allows the others.
    bool outlineViewShouldExpandItem(OutlineView&, const Ref<Object>& item) override
    {
        return objectCast<Node>(item)->name != refuse;
    }
    void outlineViewSelectionDidChange(const Notification&) override { ++selectionChanges; }

    std::vector<Ref<Node>> roots;
    std::int64_t extraRootChildren {};
    std::string refuse;
    int selectionChanges {};

protected:
    Tree() = default;
};
PLAT_DEFINE_CLASS(Tree)

namespace {

    class OutlineViewTest : public ControlTest {
    protected:
        void SetUp() override
        {
            // Must come first, as the window resized next belongs to the base fixture.
            ControlTest::SetUp();
            window->setContentSize({ 400, 300 });
            // Animals: Cats (Lion, Tiger), Birds (Owl); Plants.
            lion = Node::create("Lion");
            cats = Node::create("Cats", { lion, Node::create("Tiger") });
            birds = Node::create("Birds", { Node::create("Owl") });
            animals = Node::create("Animals", { cats, birds });
            plants = Node::create("Plants");
            tree = Tree::create({ animals, plants });
            outline = OutlineView::create(makeRect(0, 0, 300, 280));
            Ref<TableColumn> column = TableColumn::create("name");
            column->setWidth(200);
            outline->addTableColumn(column);
            outline->setDelegate(tree);
            outline->setDataSource(tree);
            place(outline);
        }
        // Writes the visible rows as one line, with a dash for each level before the name. Lion,
        // two levels below a root, reads "--Lion". Comparing this text checks order, nesting and
        // expansion at once.
        std::string rows() const
        {
            std::string text;
            for (std::int64_t row = 0; row < outline->numberOfRows(); ++row) {
                text += (row ? " " : "") + std::string(static_cast<std::size_t>(outline->levelForRow(row)), '-')
                    + objectCast<Node>(outline->itemAtRow(row))->name;
            }
            return text;
        }

        Ref<Node> lion, cats, birds, animals, plants;
        Ref<Tree> tree;
        Ref<OutlineView> outline;
    };

    TEST_F(OutlineViewTest, ExpandedItemsShowTheirChildrenIndented)
    {
        EXPECT_EQ(rows(), "Animals Plants");
        outline->expandItem(animals);
        EXPECT_EQ(rows(), "Animals -Cats -Birds Plants");
        outline->expandItem(cats);
        EXPECT_EQ(rows(), "Animals -Cats --Lion --Tiger -Birds Plants");
        // Animals is row 0 and Cats row 1, so Lion is row 2; its level is also 2, counted from 0
        // at the roots.
        EXPECT_EQ(outline->rowForItem(lion), 2);
        EXPECT_EQ(outline->levelForItem(lion), 2);
        EXPECT_EQ(outline->parentForItem(lion), cats);
        EXPECT_EQ(outline->parentForItem(animals), nullptr);
        // The qualified call skips the outline's own override and gives the table's unindented
        // cell to measure against.
        const Rect plain = outline->TableView::frameOfCellAtColumn(0, 2);
        // Two levels of 16 plus 14 for the triangle's width put Lion's text 46 to the right of the
        // plain cell.
        EXPECT_EQ(outline->frameOfCellAtColumn(0, 2).origin.x, plain.origin.x + 2 * 16 + 14) << "indented by its level";
        // Cats is at level 1, so its triangle starts one step of 16 in, with its top 1 below the
        // row's.
        EXPECT_EQ(outline->frameOfOutlineCellAtRow(1),
            makeRect(plain.origin.x + 16, minY(outline->rectOfRow(1)) + 1, 14, 17));
        EXPECT_EQ(outline->frameOfOutlineCellAtRow(2), Rect {}) << "a leaf has no triangle";
        outline->collapseItem(animals);
        EXPECT_EQ(rows(), "Animals Plants");
        outline->expandItem(animals);
        EXPECT_EQ(rows(), "Animals -Cats --Lion --Tiger -Birds Plants") << "Cats stayed expanded inside";
        // The second argument also collapses the items inside, so Cats loses the expanded state it
        // kept after the plain collapse above.
        outline->collapseItem(animals, true);
        outline->expandItem(animals);
        EXPECT_EQ(rows(), "Animals -Cats -Birds Plants") << "collapsed with its children";
        outline->expandItem(animals, true);
        EXPECT_EQ(rows(), "Animals -Cats --Lion --Tiger -Birds --Owl Plants");
        tree->refuse = "Plants";
        outline->expandItem(plants);
        EXPECT_FALSE(outline->isItemExpanded(plants)) << "a leaf does not expand";
        // Birds is still open from the full expansion, and the refusal can only be seen on an item
        // that starts out collapsed.
        outline->collapseItem(birds);
        tree->refuse = "Birds";
        outline->expandItem(birds);
        EXPECT_FALSE(outline->isItemExpanded(birds)) << "the delegate refused";
        window->display();
    }

    TEST_F(OutlineViewTest, TheSelectionFollowsItsItems)
    {
        outline->expandItem(animals);
        // The rows are Animals, Cats, Birds, Plants, so index 2 is Birds.
        outline->selectRowIndexes(IndexSet { 2 }, false);
        ASSERT_EQ(outline->itemAtRow(outline->selectedRow()), birds);
        const int changes = tree->selectionChanges;
        outline->expandItem(cats);
        EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), birds) << "moved down with its row";
        // Lion and Tiger are inserted above Birds, moving it from row 2 to row 4.
        EXPECT_EQ(outline->selectedRow(), 4);
        EXPECT_EQ(tree->selectionChanges, changes) << "the same item: no notice";
        // Index 2 now means Lion, because Cats is open.
        outline->selectRowIndexes(IndexSet { 2 }, false);
        outline->collapseItem(animals);
        EXPECT_TRUE(outline->selectedRowIndexes().isEmpty()) << "Lion is no longer shown";
        // One notice for choosing Lion and one for losing it when Animals collapses.
        EXPECT_EQ(tree->selectionChanges, changes + 2);
    }

    TEST_F(OutlineViewTest, TrianglesAndArrowKeysExpandAndCollapse)
    {
        // Animals stays at row 0 throughout, so this rectangle serves for each click below.
        const Rect triangle = outline->frameOfOutlineCellAtRow(0);
        ASSERT_FALSE(isEmpty(triangle));
        // The triangle's middle is in the outline's coordinates; converting to a null view gives
        // those of the window, which the click takes.
        inject().click(*window, outline->convertPointToView({ midX(triangle), midY(triangle) }, nullptr));
        run();
        EXPECT_EQ(rows(), "Animals -Cats -Birds Plants");
        EXPECT_TRUE(outline->selectedRowIndexes().isEmpty()) << "the triangle chooses no row";
        outline->expandItem(cats);
        // Collapses Animals together with Cats. The plain click that follows reopens Animals
        // alone; without Option, Cats would come back showing Lion and Tiger.
        inject().click(
            *window, outline->convertPointToView({ midX(triangle), midY(triangle) }, nullptr), ModifierFlag::Option);
        run();
        inject().click(*window, outline->convertPointToView({ midX(triangle), midY(triangle) }, nullptr));
        run();
        EXPECT_EQ(rows(), "Animals -Cats -Birds Plants") << "Option collapsed the children too";

        ASSERT_TRUE(window->makeFirstResponder(outline));
        outline->selectRowIndexes(IndexSet { 1 }, false);
        // Arrow keys are single character codes, turned into UTF-8 because pressKey takes text.
        // Each press is run before the next, so every key acts on the result of the one before.
        auto key = [&](char16_t character) {
            std::string text;
            appendUTF8(text, character);
            inject().pressKey(*window, text);
            run();
        };
        key(FunctionKey::RightArrow);
        EXPECT_EQ(rows(), "Animals -Cats --Lion --Tiger -Birds Plants");
        key(FunctionKey::DownArrow);
        // Down moved from Cats to Lion, which has nothing to collapse, so Left selects Cats and
        // leaves the rows as they are. The next Left, now on the open Cats, collapses it.
        key(FunctionKey::LeftArrow);
        EXPECT_EQ(outline->itemAtRow(outline->selectedRow()), cats) << "Left on a leaf goes to its parent";
        key(FunctionKey::LeftArrow);
        EXPECT_EQ(rows(), "Animals -Cats -Birds Plants");
    }

    TEST_F(OutlineViewTest, AHostileTreeIsWalkedSafely)
    {
        // Cats lists its grandparent among its children: the walk leaves it out there.
        cats->children.push_back(animals);
        // Both ends of the loop are expanded, so a walk that did not leave Animals out below Cats
        // would go round without end.
        outline->expandItem(animals);
        outline->expandItem(cats);
        EXPECT_EQ(rows(), "Animals -Cats --Lion --Tiger -Birds Plants");
        // Two more root children than there are: the missing ones are left out.
        tree->extraRootChildren = 2;
        // The tree changed without the outline being told, so it has to ask again.
        outline->reloadData();
        // Animals, Cats, Lion, Tiger, Birds and Plants; the two null children add no rows.
        EXPECT_EQ(outline->numberOfRows(), 6);
        // A chain deeper than the outline goes stops at its depth.
        Ref<Node> deepest = Node::create("leaf");
        Ref<Node> chain = deepest;
        std::vector<Ref<Node>> links;
        // Each pass wraps the chain in a new parent, giving 300 levels above the leaf. links
        // therefore runs from the innermost node to the outermost.
        for (int i = 0; i < 300; ++i) {
            chain = Node::create("level", { chain });
            links.push_back(chain);
        }
        tree->roots = { chain };
        tree->extraRootChildren = 0;
        // Expands from the inside out, so most of these items are asked to expand before their
        // parents are open.
        for (const Ref<Node>& link : links)
            outline->expandItem(link);
        // Each level holds a single node, so the number of rows equals the depth reached; shown
        // whole, the chain would give 301.
        EXPECT_EQ(outline->numberOfRows(), static_cast<std::int64_t>(OutlineView::MaximumDepth));
        window->display();
        // Animals was pushed last, so this removes exactly that link.
        cats->children.pop_back(); // the test's own cycle, which would keep the tree alive
    }

} // namespace
} // namespace test
