/*
 * Exercises the dictionary form of a container tree in both directions. dictionary() turns nodes
 * built with leaf and split into plat values, createWithDictionary() builds a fresh tree from such
 * values, and syncWithDict() copies part of them onto a tree that already exists. Results are
 * compared as whole dictionaries or as shape() text, where [A / B] is a split of orientation 0 and
 * (A | B) one of orientation 1. Input that cannot be used costs only its own key, except for
 * excessive nesting, which makes the whole read fail.
 */
#include "ContainerTestSupport.h"

#include "Platform/Foundation/Value.h"
#include "Support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace containertest;

namespace {

// Gives the four keys that a leaf without a usable size or aspect ratio writes, as expectedB shows
// below. Tests add further keys to the returned copy when they need them.
plat::Dictionary leafDict(std::string id, double proportion = 0.5)
{
    return { { "Identifier", std::move(id) }, { "proportion", proportion }, { "isVisible", true },
        { "userResizableOnly", false } };
}

TEST(ContainerDictionary, WritesSplitsAndLeaves)
{
    auto a = leaf("A", 0.3);
    a->setCurrentSize({ 120, 80 });
    a->setAspectRatio({ 16, 9 });
    a->setUserResizableOnly(true);
    auto b = leaf("B", 0.7);
    b->setIsVisible(false);
    b->setCurrentSize({ 0, 80 }); // a zero component is not written
    auto root = split(1, { a, b }, { 201, 80 });
    root->setProportion(1);
    root->setAllowSeamDragging(false);

    // The expected proportion is the float 0.3f widened to double, about 0.3000000119. A plain 0.3
    // would differ from the stored value and fail the exact comparison.
    plat::Dictionary expectedA { { "Identifier", "A" }, { "proportion", double(0.3f) }, { "isVisible", true },
        { "userResizableOnly", true }, { "CurrentSize", "{120, 80}" }, { "AspectRatio", "{16, 9}" } };
    plat::Dictionary expectedB { { "Identifier", "B" }, { "proportion", double(0.7f) }, { "isVisible", false },
        { "userResizableOnly", false } };
    // The whole dictionary is compared, so an extra key on the split, such as "Identifier" or
    // "isVisible", fails the test just as a missing one does.
    plat::Dictionary expected { { "CurrentSize", "{201, 80}" }, { "items", plat::Array { expectedA, expectedB } },
        { "orientation", 1 }, { "proportion", 1.0 }, { "allowSeamDragging", false } };
    EXPECT_EQ(plat::Value(root->dictionary()), plat::Value(expected)) << plat::Value(root->dictionary()).description();
    // Proportions are single precision.
    EXPECT_EQ(root->dictionary().at("items")[0]["proportion"].doubleValue(), double(0.3f));
    EXPECT_TRUE(sound(root));
}

TEST(ContainerDictionary, ReadsTreesBack)
{
    // The outer split has no "allowSeamDragging" key, which lets the test check that an absent
    // permission reads as true.
    plat::Dictionary d { { "orientation", 0 }, { "proportion", 1.0 }, { "CurrentSize", "{300, 200}" },
        { "items",
            plat::Array { leafDict("A", 0.25),
                plat::Dictionary { { "orientation", 1 }, { "items", plat::Array { leafDict("B"), leafDict("C") } },
                    { "proportion", 0.75 } } } } };
    auto root = HCContainerNode::createWithDictionary(d);
    ASSERT_TRUE(root);
    EXPECT_EQ(shape(root), "[A / (B | C)]");
    EXPECT_EQ(root->currentSize(), (plat::Size { 300, 200 }));
    EXPECT_TRUE(root->allowSeamDragging());
    // 0.25 and 0.75 have exact float values, so no cast is needed here, unlike 0.3 in the writing
    // test.
    EXPECT_EQ(root->subnodes()[0]->proportion(), 0.25);
    EXPECT_EQ(root->subnodes()[1]->proportion(), 0.75);
    // The dictionary holds no parent links; reading has to set them while it builds the tree.
    EXPECT_EQ(root->subnodes()[1]->parentNode(), root);
    EXPECT_EQ(root->visibleSubnodes().size(), 2u);
    // Reading restores structure and values only. No pane host is attached to a leaf that comes
    // from a dictionary.
    EXPECT_EQ(root->subnodes()[0]->containerItem(), nullptr);
    EXPECT_TRUE(sound(root));
}

TEST(ContainerDictionary, EdgeCasesOfTheForm)
{
    // "items" present but empty reads as a leaf.
    auto empty = HCContainerNode::createWithDictionary({ { "items", plat::Array {} }, { "Identifier", "X" } });
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->isLeaf());
    EXPECT_EQ(empty->identifier(), "X");
    // No "CurrentSize": zero; absent flags keep their defaults.
    auto bare = HCContainerNode::createWithDictionary({});
    // An empty dictionary still gives a node. Null is kept for a tree that is refused, as in the
    // nesting test.
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->currentSize(), plat::Size {});
    EXPECT_TRUE(bare->isVisible());
    EXPECT_FALSE(bare->userResizableOnly());
    // A leaf writes "isVisible" even when YES; a hidden child of a split is listed.
    EXPECT_EQ(bare->dictionary().count("isVisible"), 1u);
}

TEST(ContainerDictionary, HostileValuesCountAsAbsentOrNeutral)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        plat::Dictionary dictionary;
        const char* shape;
        double proportion;
        plat::Size current;
        bool visible;
    };
    // Each row puts one bad or unusual value among good ones, and the expected columns show what
    // remains. An infinite, negative or not-a-number proportion becomes 0, while the finite 1e300
    // is lowered to the largest float. Entries of "items" that are not dictionaries are dropped
    // and the others keep their order. If none is left, the node reads as a leaf and keeps its own
    // "Identifier".
    const Row rows[] = {
        { "identifier of the wrong type", { { "Identifier", 42 } }, "", 0, {}, true },
        { "visibility as a string", { { "Identifier", "A" }, { "isVisible", "NO" } }, "A", 0, {}, true },
        { "proportion as a string", { { "Identifier", "A" }, { "proportion", "0.5" } }, "A", 0, {}, true },
        { "negative proportion", { { "Identifier", "A" }, { "proportion", -0.5 } }, "A", 0, {}, true },
        { "infinite proportion", { { "Identifier", "A" }, { "proportion", inf } }, "A", 0, {}, true },
        { "not-a-number proportion", { { "Identifier", "A" }, { "proportion", nan } }, "A", 0, {}, true },
        { "huge proportion", { { "Identifier", "A" }, { "proportion", 1e300 } }, "A",
            double(std::numeric_limits<float>::max()), {}, true },
        { "integer proportion", { { "Identifier", "A" }, { "proportion", 1 } }, "A", 1, {}, true },
        { "size as a number", { { "Identifier", "A" }, { "CurrentSize", 3 } }, "A", 0, {}, true },
        { "size text that is no size", { { "Identifier", "A" }, { "CurrentSize", "big" } }, "A", 0, {}, true },
        { "infinite size", { { "Identifier", "A" }, { "CurrentSize", "{inf, 20}" } }, "A", 0, {}, true },
        { "not-a-number size", { { "Identifier", "A" }, { "CurrentSize", "{nan, nan}" } }, "A", 0, {}, true },
        { "items not an array", { { "items", "A" }, { "Identifier", "L" } }, "L", 0, {}, true },
        { "items without dictionaries", { { "items", plat::Array { 1, "x" } }, { "Identifier", "L" } }, "L", 0, {},
            true },
        { "dictionaries among junk",
            { { "items", plat::Array { 1, leafDict("A"), "x", leafDict("B") } }, { "orientation", 1 } }, "(A | B)", 0,
            {}, true },
        { "orientation as a string", { { "items", plat::Array { leafDict("A", 1) } }, { "orientation", "1" } }, "[A]",
            0, {}, true },
        { "huge orientation", { { "items", plat::Array { leafDict("A", 1) } }, { "orientation", 1ll << 40 } }, "[A]", 0,
            {}, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto node = HCContainerNode::createWithDictionary(row.dictionary);
        // A null node would be dereferenced below, so this check ends the whole test instead of
        // going on to the next row.
        ASSERT_TRUE(node);
        // 1 << 40 does not fit in 32 bits and is lowered to INT32_MAX, not cut down to its low
        // bits, which would give 0. That value is neither of the two orientations, so the
        // remaining columns are not compared for this row.
        if (std::string(row.name) == "huge orientation") {
            EXPECT_EQ(node->orientation(), INT32_MAX);
            continue;
        }
        EXPECT_EQ(shape(node), row.shape);
        EXPECT_EQ(node->proportion(), row.proportion);
        EXPECT_EQ(node->currentSize(), row.current);
        EXPECT_EQ(node->isVisible(), row.visible);
        EXPECT_TRUE(sound(node));
    }
}

// The depth counts the leaf as a level: nested(1) is the leaf alone, and nested(3) is a split
// holding a split holding the leaf. The loop therefore starts at 1 and wraps depth - 1 times.
plat::Dictionary nested(int depth)
{
    plat::Dictionary d = leafDict("deep");
    for (int i = 1; i < depth; ++i)
        d = plat::Dictionary { { "items", plat::Array { d } }, { "orientation", i % 2 } };
    return d;
}

TEST(ContainerDictionary, NestingIsBounded)
{
    // The limit is inclusive: a tree of exactly the maximum depth is read, and one more level is
    // refused as a whole, not cut short.
    auto deepest = HCContainerNode::createWithDictionary(nested(HCContainerNodeMaximumDepth));
    ASSERT_TRUE(deepest);
    test::LogCapture log;
    log.expect("Pane tree nested deeper than 100 levels; the tree was not read");
    EXPECT_EQ(HCContainerNode::createWithDictionary(nested(HCContainerNodeMaximumDepth + 1)), nullptr);
    // One line in total shows that the refusal is logged once and not again at each level on the
    // way out.
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST(ContainerDictionary, SyncTakesProportionsSizesAndVisibilityOnly)
{
    auto a = leaf("A", 0.5), b = leaf("B", 0.5);
    auto root = split(1, { a, b }, { 100, 100 });
    // The identifiers Y, Z and extra match nothing in the tree, so the values can only reach A and
    // B by their position among the children.
    plat::Dictionary hiddenB = leafDict("Z", 0.25);
    hiddenB["isVisible"] = false;
    hiddenB["CurrentSize"] = "{40, 100}";
    plat::Dictionary d { { "orientation", 0 }, { "proportion", 0.5 }, { "CurrentSize", "{300, 100}" },
        { "items", plat::Array { leafDict("Y", 0.75), hiddenB, leafDict("extra", 0.1) } } };
    // The first entry goes to A, the second to B, and the third has no counterpart and is ignored.
    root->syncWithDict(d);
    EXPECT_EQ(shape(root), "(A | B)"); // nothing added, moved or renamed; orientation stays
    EXPECT_EQ(a->proportion(), double(0.75f));
    EXPECT_EQ(b->proportion(), double(0.25f));
    EXPECT_FALSE(b->isVisible());
    EXPECT_EQ(b->currentSize(), (plat::Size { 40, 100 }));
    // Hiding B through the dictionary must also update the parent's list of visible children, not
    // just B's own flag.
    EXPECT_EQ(root->visibleSubnodes().size(), 1u);
    EXPECT_EQ(root->proportion(), 0.5);
    EXPECT_EQ(root->currentSize(), (plat::Size { 300, 100 }));
}

} // namespace
