/*
 * Tests a single tree node and the upkeep of the tree around it. Inserting, removing, replacing
 * and collapsing children must keep parent links, the list of visible children and the pane hosts'
 * node pointers in step, and sound() checks trees after such changes. The remaining tests cover
 * what a node answers from its module or by default, its geometry, and its debug text. Show/hide
 * settings are shared by all nodes and cached, so tests that touch them reset them around their
 * work.
 */
#include "ContainerTestSupport.h"

#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Value.h"
#include "Support/TestSupport.h"

#include <cmath>
#include <limits>

using namespace containertest;

namespace {

TEST(ContainerNode, NewNodeIsAVisibleLeafThatAllowsSeamDragging)
{
    auto node = HCContainerNode::create();
    EXPECT_TRUE(node->isLeaf());
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(node->allowSeamDragging());
    EXPECT_FALSE(node->userResizableOnly() || node->isPlaceHolder() || node->isHiding() || node->isShowing());
    // The proportion is 0 until something sets it; a layout pass gives a share to nodes that have
    // none.
    EXPECT_EQ(node->proportion(), 0);
    EXPECT_EQ(node->currentSize(), plat::Size {});
    EXPECT_EQ(node->containerItem(), nullptr);
    EXPECT_EQ(HCContainerNode::dividerThickness(), 1.0);
    EXPECT_EQ(HCContainerNode::seamDraggingThickness(), 3.0);
}

TEST(ContainerNode, InsertSubNodeIndexes)
{
    struct Row {
        const char* name;
        std::int32_t index;
        const char* shape;
    };
    // An index outside 0 to 3 never fails: negative and too large values both append.
    static constexpr Row rows[] = {
        { "largest 32-bit index appends", INT32_MAX, "[A / B / C / N]" },
        { "index at the count appends", 3, "[A / B / C / N]" },
        { "index past the end appends", 40, "[A / B / C / N]" },
        { "negative index appends", -1, "[A / B / C / N]" },
        { "most negative index appends", INT32_MIN, "[A / B / C / N]" },
        { "first", 0, "[N / A / B / C]" },
        { "middle", 2, "[A / B / N / C]" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto root = split(0, { leaf("A"), leaf("B"), leaf("C") });
        auto n = leaf("N");
        root->insertSubNode(n, row.index);
        EXPECT_EQ(shape(root), row.shape);
        // An insertion has to set the parent link and refresh the visible list as well as place
        // the node, so both are checked in each row.
        EXPECT_EQ(n->parentNode(), root);
        EXPECT_EQ(root->visibleSubnodes().size(), 4u);
        EXPECT_TRUE(sound(root));
    }
}

TEST(ContainerNode, ANodeCannotHoldItsAncestors)
{
    auto a = leaf("A");
    auto inner = split(1, { a, leaf("B") });
    auto root = split(0, { inner, leaf("C") });
    // The three calls would make a node its own ancestor: through its parent, through itself, and
    // through a replacement. Each is ignored, since a cycle would send any walk down the tree
    // round forever.
    inner->insertSubNode(root, 0);
    inner->insertSubNode(inner, 0);
    inner->replaceSubnode(a, root);
    EXPECT_EQ(shape(root), "[(A | B) / C]");
    EXPECT_TRUE(sound(root));
}

TEST(ContainerNode, InsertingAVisiblePaneRefreshesItsCaps)
{
    Fixture f;
    auto a = f.pane("A");
    auto root = split(0, { a });
    EXPECT_EQ(f.host("A").capRefreshes, 1);
    auto b = f.pane("B");
    // B is hidden before it goes into the split, so its insertion must not refresh the caps. A was
    // visible when it went in and was refreshed once.
    b->setIsVisible(false);
    root->insertSubNode(b, 0);
    EXPECT_EQ(f.host("B").capRefreshes, 0);
}

TEST(ContainerNode, InsertMovesANodeOutOfItsFormerSplit)
{
    auto a = leaf("A");
    auto b = leaf("B");
    auto left = split(0, { a, b });
    auto c = leaf("C");
    auto root = split(1, { left, c });
    // A still belongs to the left split. The insertion takes it out of there itself, so a node
    // never has two parents.
    root->insertSubNode(a, INT32_MAX);
    EXPECT_EQ(shape(root), "([B] | C | A)");
    // Re-inserting into the same split only moves it.
    root->insertSubNode(a, 0);
    EXPECT_EQ(shape(root), "(A | [B] | C)");
    EXPECT_TRUE(sound(root));
}

TEST(ContainerNode, RemovingTheLastChildRemovesSplitsLeftEmpty)
{
    auto x = leaf("X");
    auto inner = split(0, { x });
    auto middle = split(1, { inner });
    auto root = split(0, { middle, leaf("B") });
    // Removing X empties the inner split, whose removal empties the middle one, and both go. The
    // root still holds B, so the removal stops there.
    inner->removeSubnode(x);
    EXPECT_EQ(shape(root), "[B]");
    EXPECT_EQ(x->parentNode(), nullptr);
    // The emptied branch is detached from the root as well, so a reference held from outside does
    // not point back into the tree.
    EXPECT_EQ(middle->parentNode(), nullptr);
    EXPECT_TRUE(sound(root));
    // Not a child: nothing happens.
    root->removeSubnode(x);
    EXPECT_EQ(shape(root), "[B]");
}

TEST(ContainerNode, ReplaceSubnode)
{
    auto a = leaf("A");
    auto b = leaf("B");
    auto root = split(1, { a, b });
    auto n = leaf("N");
    root->replaceSubnode(a, n);
    EXPECT_EQ(shape(root), "(N | B)");
    EXPECT_EQ(a->parentNode(), nullptr);
    EXPECT_EQ(n->parentNode(), root);
    // A was replaced above and is no longer a child, so the call does nothing and Z is not added.
    root->replaceSubnode(a, leaf("Z"));
    EXPECT_EQ(shape(root), "(N | B)");
    EXPECT_TRUE(sound(root));
}

TEST(ContainerNode, RemoveSubnodeAndReattachSubnodesTakesTheChildsPlace)
{
    Fixture f;
    // The last argument is the current size, which is checked on the wrapper after the collapse.
    auto a = f.pane("A", {}, { 5000, 5000 }, { 40, 50 });
    a->setUserResizableOnly(true);
    a->setAspectRatio({ 4, 3 });
    a->setOriginalSize({ 10, 20 });
    a->setNewSize({ 30, 30 });
    auto wrapper = split(1, { a });
    wrapper->setProportion(0.25);
    wrapper->setAllowSeamDragging(false);
    auto root = split(0, { wrapper, leaf("B") });

    // The wrapper turns into the pane: it takes over A's identifier, host and sizes. Its place
    // among the root's children stays the same, so the root needs no change.
    wrapper->removeSubnodeAndReattachSubnodes(a);
    EXPECT_TRUE(wrapper->isLeaf());
    EXPECT_EQ(wrapper->identifier(), "A");
    EXPECT_EQ(wrapper->containerItem().get(), &f.host("A"));
    // The host has to point at the wrapper now; otherwise it would go on using the node that left
    // the tree.
    EXPECT_EQ(f.host("A").node(), wrapper);
    EXPECT_TRUE(wrapper->userResizableOnly());
    EXPECT_EQ(wrapper->currentSize(), (plat::Size { 40, 50 }));
    EXPECT_EQ(wrapper->originalSize(), (plat::Size { 10, 20 }));
    EXPECT_EQ(wrapper->newSize(), (plat::Size { 30, 30 }));
    EXPECT_EQ(wrapper->aspectRatio(), (plat::Size { 4, 3 }));
    // Its own proportion and seam permission stay.
    EXPECT_EQ(wrapper->proportion(), 0.25);
    EXPECT_FALSE(wrapper->allowSeamDragging());
    EXPECT_TRUE(sound(root));

    // A split child hands over its children.
    auto c = leaf("C");
    auto d = leaf("D");
    auto inner = split(1, { c, d });
    auto outer = split(0, { inner });
    outer->removeSubnodeAndReattachSubnodes(inner);
    // The orientation comes along with the children: the outer split was stacked and is now side
    // by side.
    EXPECT_EQ(shape(outer), "(C | D)");
    EXPECT_EQ(c->parentNode(), outer);
    EXPECT_TRUE(sound(outer));
}

TEST(ContainerNode, RemoveSubnodeAndReattachSubnodesWithAStrangerAsserts)
{
    // Collects assertion failures so that the test can examine the report afterwards.
    test::ScopedAssertionRecorder recorder;
    auto root = split(0, { leaf("A") });
    root->removeSubnodeAndReattachSubnodes(leaf("X"));
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].file, "Framework/ContainerView/Internal/HCContainerNode");
    // The reported file and line are compared as well as the text, so a change to any of the three
    // shows up here.
    EXPECT_EQ(recorder.failures()[0].line, 234);
    EXPECT_EQ(recorder.failures()[0].description,
        "-[HCContainerNode removeSubnodeAndReattachSubnodes:] called with a node that isn't a subnode");
    // After reporting, the call returns without touching the tree.
    EXPECT_EQ(shape(root), "[A]");
}

TEST(ContainerNode, VisibleListFollowsVisibilityAndPaneHosts)
{
    Fixture f;
    auto a = leaf("A");
    auto b = leaf("B");
    auto c = leaf("C");
    auto root = split(1, { a, b, c });
    b->setIsVisible(false);
    ASSERT_EQ(root->visibleSubnodes().size(), 2u);
    EXPECT_EQ(root->visibleSubnodes()[0], a);
    EXPECT_EQ(root->visibleSubnodes()[1], c);
    b->setIsVisible(true);
    // B comes back at its tree position between A and C, not at the end of the list.
    EXPECT_EQ(root->visibleSubnodes()[1], b);
    EXPECT_TRUE(sound(root));
}

TEST(ContainerNode, IdentifierComesFromTheRepresentedModule)
{
    auto node = leaf("stored");
    auto module = std::make_shared<FakeModule>("module");
    node->setRepresentedModule(module);
    EXPECT_EQ(node->identifier(), "module");
    // The test held the last strong reference. The node does not keep its module alive, and once
    // the module is gone the stored identifier shows again.
    module.reset();
    EXPECT_EQ(node->identifier(), "stored");
}

TEST(ContainerNode, IsBottomNode)
{
    // [ (A | [B / C]) / D ] and a side-by-side root (E | [F / G]).
    auto a = leaf("A"), b = leaf("B"), c = leaf("C"), d = leaf("D");
    auto bc = split(0, { b, c });
    auto top = split(1, { a, bc });
    auto root = split(0, { top, d });
    auto e = leaf("E"), f = leaf("F"), g = leaf("G");
    auto fg = split(0, { f, g });
    auto root2 = split(1, { e, fg });
    struct Row {
        const char* name;
        plat::Ref<HCContainerNode> node;
        bool bottom;
    };
    // A leaf is at the bottom when every stacked split above it has it in its last child;
    // side-by-side splits set no condition. G passes because it ends its stack and the root is a
    // row. C ends its own stack too, but that stack lies above D.
    const Row rows[] = {
        { "a split is never bottom", top, false },
        { "last of a stacked root", d, true },
        { "above the last", a, false },
        { "last of an inner stack above another pane", c, false },
        { "side-by-side root child", e, true },
        { "last of a stack inside a side-by-side root", g, true },
        { "above it", f, false },
        { "a lone leaf", leaf("L"), true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.node->isBottomNode(), row.bottom);
    }
    // A hidden last child still counts as the last.
    auto h = leaf("H");
    auto root3 = split(0, { leaf("I"), h });
    h->setIsVisible(false);
    EXPECT_FALSE(root3->subnodes()[0]->isBottomNode());
}

TEST(ContainerNode, HiddenFrameForRevealedFrame)
{
    struct Row {
        std::uint64_t style;
        plat::Rect expected;
    };
    // A revealed pane covers x 10 to 110 and y 20 to 70. Styles 1 and 3 shrink its width to 0 at
    // the right and left edge, and styles 2 and 4 shrink its height to 0 at y 20 and y 70. Style 0
    // and the unknown style 5 leave the rectangle as it is.
    static constexpr Row rows[] = {
        { 0, plat::makeRect(10, 20, 100, 50) },
        { 1, plat::makeRect(110, 20, 0, 50) },
        { 2, plat::makeRect(10, 20, 100, 0) },
        { 3, plat::makeRect(10, 20, 0, 50) },
        { 4, plat::makeRect(10, 70, 100, 0) },
        { 5, plat::makeRect(10, 20, 100, 50) },
    };
    auto node = HCContainerNode::create();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.style);
        node->setRevealStyle(row.style);
        EXPECT_EQ(node->hiddenFrameForRevealedFrame(plat::makeRect(10, 20, 100, 50)), row.expected);
    }
}

TEST(ContainerNode, ShowHideAnimationDuration)
{
    test::ScopedStandardUserDefaults defaults;
    // The reader and the cached settings are static, so both are put back to their defaults first.
    // Values left by another test would change the durations below.
    HCContainerNode::setShowHideDefaultsReader(nullptr);
    HCContainerNode::resetShowHideSettings();
    Fixture f;
    auto a = f.pane("A");
    a->setRevealStyle(1);
    struct Row {
        const char* name;
        double width;
        double seconds;
    };
    // The duration is the distance divided by the speed, and 240 points in 0.3 s means 800 points
    // per second. A width of 100 would take 0.125 s and is raised to 0.2; 1000 would take 1.25 s
    // and is lowered to 0.4.
    static constexpr Row rows[] = {
        { "raised to the minimum", 100, 0.2 },
        { "between the bounds", 240, 0.3 },
        { "lowered to the maximum", 1000, 0.4 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        f.host("A").frame = plat::makeRect(0, 0, row.width, 10);
        EXPECT_DOUBLE_EQ(a->showHideAnimationDuration(), row.seconds);
    }
    a->setRevealStyle(0);
    EXPECT_EQ(a->showHideAnimationDuration(), 0);
    a->setRevealStyle(2);
    EXPECT_EQ(split(0, { leaf("X") })->showHideAnimationDuration(), 0);
    EXPECT_EQ(leaf("Y")->showHideAnimationDuration(), 0);

    // The user's settings are read once; non-positive ones are ignored.
    test::LogCapture log;
    log.expect("Preferred show/hide animation pixels per second: 100.000000");
    int reads = 0;
    // The three answers differ on purpose: a usable speed, a negative maximum that is ignored, and
    // a minimum of 5 above the remaining maximum of 0.4. The maximum is applied last, so it wins.
    HCContainerNode::setShowHideDefaultsReader([&](std::string_view key) -> std::optional<double> {
        ++reads;
        if (key == "HCContainerShowHidePixelsPerSecond")
            return 100;
        if (key == "HCContainerShowHideMaximumDuration")
            return -1;
        return 5.0;
    });
    // The settings cached by the rows above would hide the new reader until this reset.
    HCContainerNode::resetShowHideSettings();
    f.host("A").frame = plat::makeRect(0, 0, 1000, 10);
    EXPECT_DOUBLE_EQ(a->showHideAnimationDuration(), 0.4); // 10 s, raised to 5, lowered to the default 0.4
    EXPECT_EQ(HCContainerNode::showHideSettings().minimumDuration, 5.0);
    EXPECT_EQ(HCContainerNode::showHideSettings().pixelsPerSecond, 100);
    // One read for each of the three keys, although the settings were used several times.
    EXPECT_EQ(reads, 3);
    // The reader refers to a local counter and would outlive it, so it has to be removed before
    // the test returns.
    HCContainerNode::setShowHideDefaultsReader(nullptr);
    HCContainerNode::resetShowHideSettings();
}

TEST(ContainerNode, ShowHideSettingsComeFromTheUserDefaults)
{
    test::ScopedStandardUserDefaults scoped;
    auto defaults = plat::UserDefaults::standardUserDefaults();
    defaults->setObject(400, "HCContainerShowHidePixelsPerSecond");
    defaults->setObject(0.25, "HCContainerShowHideMinimumDuration");
    defaults->setObject("0.5", "HCContainerShowHideMaximumDuration"); // not a number: ignored
    test::LogCapture log;
    log.expect("Preferred show/hide animation pixels per second: 400.000000");
    // Drops cached values so that the next use reads the defaults stored above.
    HCContainerNode::resetShowHideSettings();
    const auto& settings = HCContainerNode::showHideSettings();
    EXPECT_EQ(settings.pixelsPerSecond, 400);
    EXPECT_EQ(settings.minimumDuration, 0.25);
    EXPECT_EQ(settings.maximumDuration, 0.4);
    // Clears the cache again so that later tests do not see these values.
    HCContainerNode::resetShowHideSettings();
}

TEST(ContainerNode, TheShowHideSpeedIsLoggedWithAPointWhateverTheLocale)
{
    // With a decimal comma in force, ordinary formatted output would give 100,500000 instead of
    // the expected text.
    test::ScopedCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/bootstrap generates it)";
    test::LogCapture log;
    log.expect("Preferred show/hide animation pixels per second: 100.500000");
    // Only the speed is answered; an empty result leaves the other two settings at their defaults.
    HCContainerNode::setShowHideDefaultsReader([](std::string_view key) -> std::optional<double> {
        return key == "HCContainerShowHidePixelsPerSecond" ? std::optional<double>(100.5) : std::nullopt;
    });
    HCContainerNode::resetShowHideSettings();
    EXPECT_EQ(HCContainerNode::showHideSettings().pixelsPerSecond, 100.5);
    HCContainerNode::setShowHideDefaultsReader(nullptr);
    HCContainerNode::resetShowHideSettings();
}

TEST(ContainerNode, ModuleAnswersAndFallbacks)
{
    Fixture f;
    auto a = f.pane("A");
    f.module("A").title = "Viewer";
    EXPECT_EQ(a->label(), "Viewer");
    // The module has given no alignment yet, so this 2 is the fallback. The 0 set further down
    // replaces it.
    EXPECT_EQ(a->labelAlignment(), 2);
    EXPECT_TRUE(a->wantsHeaderBar());
    EXPECT_FALSE(a->wantsFooterBar());
    EXPECT_FALSE(a->isViewOrderedBelow());
    EXPECT_FALSE(a->wantsFocusIndicator());
    EXPECT_TRUE(a->useWindowForFocusIndicator());

    f.module("A").capBar = false;
    EXPECT_FALSE(a->wantsHeaderBar());
    // A direct answer about the header bar outweighs the cap bar answer, which is still no.
    f.module("A").headerBar = true;
    EXPECT_TRUE(a->wantsHeaderBar());
    f.module("A").alignment = 0;
    f.module("A").footerBar = true;
    EXPECT_EQ(a->labelAlignment(), 0);
    EXPECT_TRUE(a->wantsFooterBar());

    // A placeholder asks its module for the label only.
    a->setIsPlaceHolder(true);
    EXPECT_EQ(a->label(), "Viewer");
    // The module still says 0 and asks for a footer bar, so the fallback values here show that a
    // placeholder no longer passes on those answers.
    EXPECT_EQ(a->labelAlignment(), 2);
    EXPECT_FALSE(a->wantsFooterBar());
    EXPECT_TRUE(a->wantsHeaderBar());

    // The split's child has a module, but the split does not borrow its answers and uses the
    // fallbacks.
    auto s = split(0, { f.pane("B") });
    EXPECT_EQ(s->label(), "");
    EXPECT_TRUE(s->wantsHeaderBar());
    EXPECT_EQ(s->labelAlignment(), 2);
}

TEST(ContainerNode, FrameOfASplitIsTheUnionOfItsVisibleChildren)
{
    Fixture f;
    auto a = f.pane("A"), b = f.pane("B"), c = f.pane("C");
    auto root = split(1, { a, b, c });
    f.host("A").frame = plat::makeRect(0, 0, 10, 20);
    f.host("B").frame = plat::makeRect(11, 0, 10, 20);
    f.host("C").frame = plat::makeRect(22, 0, 10, 20);
    c->setIsVisible(false);
    // A and B reach from 0 to 21. Counting the hidden C would stretch the union to 32.
    EXPECT_EQ(root->frame(), plat::makeRect(0, 0, 21, 20));
    EXPECT_EQ(leaf("X")->frame(), plat::Rect {});
    // The host still holds a frame, but a pane outside the view hierarchy reports an empty one.
    f.host("A").inHierarchy = false;
    EXPECT_EQ(a->frame(), plat::Rect {});
}

TEST(ContainerNode, DebugOutput)
{
    auto a = leaf("A");
    auto root = split(1, { a });
    // The printed tree contains node addresses, so the expected text has to be put together at run
    // time with the same %p form.
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(root.get()));
    char childAddress[32];
    std::snprintf(childAddress, sizeof childAddress, "%p", static_cast<const void*>(a.get()));
    // The split has no identifier and prints "(null)". Orientation 1 is named Horizontal, a leaf
    // prints its default orientation too, and each level is indented by one tab.
    EXPECT_EQ(root->printString(),
        std::string("******\nIdentifier = ") + address + " (null)\n"
            + "Orientation = HCContainerLayoutOrientationHorizontal\nPlaceHolder = NO\nSubnodes:\n"
            + "\tIdentifier = " + childAddress + " A\n\tOrientation = HCContainerLayoutOrientationVertical\n"
            + "\tPlaceHolder = NO\n\n\n++++++\n");
    test::LogCapture log;
    // The log has one line for each node, parent before child, with one tab per level. The split
    // has no name to show, so its line is empty.
    log.expect("");
    log.expect("\tA");
    root->debugLogNodeTree();
    EXPECT_EQ(log.lines(), (std::vector<std::string> { "", "\tA" }));
    // Only the end of the description is searched for, which keeps the test independent of the
    // text before the identifier.
    EXPECT_NE(a->description().find(" - A"), std::string::npos);
}

TEST(ContainerNode, InvariantsNameTheBrokenRule)
{
    auto a = leaf("A", 0.5);
    auto b = leaf("B", 0.6);
    auto root = split(0, { a, b });
    // 0.5 + 0.6 gives the 1.1 named in the message. Only that part is matched, and the full text
    // is printed if the match fails.
    EXPECT_NE(root->checkInvariants().find("sum to 1.1"), std::string::npos) << root->checkInvariants();
    b->setProportion(0.5);
    // An empty string means that no rule is broken. Once the proportions add up to 1, nothing else
    // in this tree is reported.
    EXPECT_EQ(root->checkInvariants(), "");
}

} // namespace
