/*
 * Builds small view trees, ties their edges and sizes together with constraints, runs a layout
 * pass and compares the resulting frames with exact numbers. Anchors make the constraints,
 * activate() or setActive() puts them in force, and layoutSubtreeIfNeeded() turns them into
 * frames; in the window test, displaying the window does that instead. Top and bottom offsets
 * count downwards whichever way the superview's y axis runs, so the same constraints give
 * different y values in flipped and plain superviews.
 */
#include "ControlTestSupport.h"
#include "Platform/UI/LayoutAnchor.h"
#include "Platform/UI/View.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

using test::FlippedView;

// A view with a content size of its own, and a log of its layout calls.
class SizedView : public View {
    PLAT_OBJECT(SizedView, View)
public:
    static Ref<SizedView> create(Size size) { return makeObject<SizedView>(size); }
    Size intrinsicContentSize() const override { return m_size; }
    void setSize(Size size)
    {
        m_size = size;
        // Tells the layout that the size it read before is out of date, so that the next pass
        // solves with the new one.
        invalidateIntrinsicContentSize();
    }
    // Records the call and places nothing, so the order of the entries is the order in which
    // layout reached the views.
    void layout() override { layouts.push_back(this); }
    // One log for all instances, which outlives each test, so a test that reads it has to clear it
    // first. The pointers do not keep their views alive.
    static inline std::vector<const View*> layouts;

protected:
    explicit SizedView(Size size)
        : View({})
        , m_size(size)
    {
        // Leaves the placing of this view to the constraints a test activates, not to the empty
        // frame it is built with.
        setTranslatesAutoresizingMaskIntoConstraints(false);
    }

private:
    Size m_size;
};
PLAT_DEFINE_CLASS(SizedView)

Ref<View> constrained()
{
    Ref<View> view = View::create();
    // A view made here starts with no frame worth keeping, so each test gives its size by
    // constants, by another view's width or by pinning opposite edges.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Lets a test state a whole layout as one braced list. A constraint that needs another priority is
// made on its own, given the priority, and then activated.
void activate(std::initializer_list<Ref<LayoutConstraint>> constraints)
{
    LayoutConstraint::activateConstraints(constraints);
}

class AutoLayoutTest : public ::testing::Test {
protected:
    // Google Test builds a new fixture for each test, so every test starts with a capture of its
    // own.
    test::LogCapture log;
};

TEST_F(AutoLayoutTest, SiblingsInARowAreSolvedFromTheTopLeftOfTheirSuperview)
{
    // Both passes use the same constraints. With y up, a's bottom edge is 10 + 20 = 30 below the
    // top of a superview 100 high, so its y is 100 - 30 = 70; flipped, its y is simply 10.
    for (bool flipped : { false, true }) {
        SCOPED_TRACE(flipped ? "flipped superview" : "superview with y up");
        Ref<View> superview = flipped ? Ref<View>(FlippedView::create(makeRect(0, 0, 400, 100)))
                                      : View::create(makeRect(0, 0, 400, 100));
        Ref<View> a = constrained();
        Ref<View> b = constrained();
        superview->addSubview(a);
        superview->addSubview(b);
        // Box b has no size constraint: its edges decide it. It starts at 10 + 50 + 8 = 68 and
        // ends at 400 - 10 = 390, so it is 322 wide; it runs from 35 to 90 below the top, so it is
        // 55 high. Offsets at trailing and bottom edges are negative to point inwards.
        activate({ a->leadingAnchor().constraintEqualToAnchor(superview->leadingAnchor(), 10),
            a->topAnchor().constraintEqualToAnchor(superview->topAnchor(), 10),
            a->widthAnchor().constraintEqualToConstant(50), a->heightAnchor().constraintEqualToConstant(20),
            b->leadingAnchor().constraintEqualToAnchor(a->trailingAnchor(), 8),
            b->trailingAnchor().constraintEqualToAnchor(superview->trailingAnchor(), -10),
            b->topAnchor().constraintEqualToAnchor(a->bottomAnchor(), 5),
            b->bottomAnchor().constraintEqualToAnchor(superview->bottomAnchor(), -10) });
        superview->layoutSubtreeIfNeeded();
        EXPECT_EQ(a->frame(), flipped ? makeRect(10, 10, 50, 20) : makeRect(10, 70, 50, 20));
        EXPECT_EQ(b->frame(), flipped ? makeRect(68, 35, 322, 55) : makeRect(68, 10, 322, 55));
    }
}

TEST_F(AutoLayoutTest, IntrinsicSizesAreHuggedAndResistCompressionAtTheirPriorities)
{
    struct Row {
        const char* name;
        float trailingPriority; // trailing edge wish toward the superview's, 0 for none
        double maxWidth; // required width limit, 0 for none
        double expectedWidth;
    };
    // The rows place the default hugging priority between 200 and 500. The last one gives 290
    // because the label starts at 10 and its trailing edge is drawn to the superview's at 300.
    static constexpr Row rows[] = {
        { "the intrinsic size alone", 0, 0, 80 },
        { "a required limit compresses it", 0, 50, 50 },
        { "a wish weaker than hugging leaves it", 200, 0, 80 },
        { "a wish stronger than hugging stretches it", 500, 0, 290 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<View> superview = View::create(makeRect(0, 0, 300, 60));
        Ref<SizedView> label = SizedView::create({ 80, 22 });
        superview->addSubview(label);
        // Centring gives the height check its y: (60 - 22) / 2 = 19. No row touches the height,
        // which stays at the intrinsic 22.
        activate({ label->leadingAnchor().constraintEqualToAnchor(superview->leadingAnchor(), 10),
            label->centerYAnchor().constraintEqualToAnchor(superview->centerYAnchor()) });
        if (row.trailingPriority > 0) {
            Ref<LayoutConstraint> stretch
                = label->trailingAnchor().constraintEqualToAnchor(superview->trailingAnchor());
            // The priority is set before activation, so the constraint never takes part as a
            // required one.
            stretch->setPriority(row.trailingPriority);
            stretch->setActive(true);
        }
        if (row.maxWidth > 0)
            label->widthAnchor().constraintLessThanOrEqualToConstant(row.maxWidth)->setActive(true);
        superview->layoutSubtreeIfNeeded();
        EXPECT_EQ(label->frame().size.width, row.expectedWidth);
        EXPECT_EQ(label->frame().size.height, 22);
        EXPECT_EQ(label->frame().origin.y, 19);
    }
}

TEST_F(AutoLayoutTest, ChangedConstantsAndIntrinsicSizesMoveTheViewsAtTheNextLayout)
{
    Ref<View> superview = View::create(makeRect(0, 0, 300, 60));
    Ref<SizedView> label = SizedView::create({ 80, 22 });
    superview->addSubview(label);
    // Kept in a variable because its constant is changed later while it is active.
    Ref<LayoutConstraint> leading = label->leadingAnchor().constraintEqualToAnchor(superview->leadingAnchor(), 10);
    activate({ leading, label->topAnchor().constraintEqualToAnchor(superview->topAnchor()) });
    superview->layoutSubtreeIfNeeded();
    // The top edges meet, so y is the superview's height less the label's: 60 - 22 = 38. The later
    // y values come the same way: 60 - 30 = 30 and 100 - 30 = 70.
    EXPECT_EQ(label->frame(), makeRect(10, 38, 80, 22));
    leading->setConstant(40);
    EXPECT_EQ(label->frame().origin.x, 10) << "nothing moves before the layout pass";
    superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(label->frame(), makeRect(40, 38, 80, 22));
    label->setSize({ 120, 30 });
    superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(label->frame(), makeRect(40, 30, 120, 30));
    // A superview that keeps its frame is read again when it changes.
    superview->setFrameSize({ 300, 100 });
    superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(label->frame(), makeRect(40, 70, 120, 30));
}

TEST_F(AutoLayoutTest, AContradictingRequiredConstraintIsLoggedAndBroken)
{
    Ref<View> superview = View::create(makeRect(0, 0, 300, 60));
    Ref<View> box = constrained();
    superview->addSubview(box);
    activate({ box->leadingAnchor().constraintEqualToAnchor(superview->leadingAnchor()),
        box->topAnchor().constraintEqualToAnchor(superview->topAnchor()),
        box->heightAnchor().constraintEqualToConstant(10), box->widthAnchor().constraintEqualToConstant(50) });
    // Activated after the width of 50, and it is this later one that gives way; the box keeps the
    // width it was given first.
    Ref<LayoutConstraint> wider = box->widthAnchor().constraintEqualToConstant(60);
    wider->setActive(true);
    // The expected lines are set out before the pass that logs them: a heading, the two
    // constraints in conflict, then the one that is broken.
    log.expect("Unable to simultaneously satisfy constraints:");
    log.expect("    View.width == 50");
    log.expect("    View.width == 60");
    log.expect("Will attempt to recover by breaking constraint");
    log.expect("    View.width == 60");
    superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(box->frame(), makeRect(0, 50, 50, 10));
    // Broken once, not again at every pass; a change tries it again.
    superview->setNeedsUpdateConstraints(true);
    superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(log.lines().size(), 5u);
    // Taking the broken constraint out must leave the remaining width of 50 in force.
    wider->setActive(false);
    superview->layoutSubtreeIfNeeded();
    EXPECT_EQ(box->frame().size.width, 50);
}

TEST_F(AutoLayoutTest, ConstraintsAcrossBranchesConvertThroughFlippedAndMovedSuperviews)
{
    Ref<View> root = View::create(makeRect(0, 0, 500, 300));
    Ref<View> panel = FlippedView::create(makeRect(100, 50, 200, 200));
    // Scrolls the panel by 20, so its top edge is y 20 in its own coordinates. This shift and the
    // flip both have to enter the conversion.
    panel->setBoundsOrigin({ 0, 20 });
    root->addSubview(panel);
    Ref<View> inner = constrained();
    panel->addSubview(inner);
    Ref<View> outer = constrained();
    root->addSubview(outer);
    // The outer box sits in the root with y up: 300 - 5 - 40 = 255. Its bottom and trailing edges
    // then carry the inner box, which has another superview, and half its width of 40 gives the
    // inner 20.
    activate({ outer->leadingAnchor().constraintEqualToAnchor(root->leadingAnchor(), 5),
        outer->topAnchor().constraintEqualToAnchor(root->topAnchor(), 5),
        outer->widthAnchor().constraintEqualToConstant(40), outer->heightAnchor().constraintEqualToConstant(40),
        // The inner view lines up with the outer one from inside the flipped, scrolled panel.
        inner->topAnchor().constraintEqualToAnchor(outer->bottomAnchor(), 10),
        inner->leadingAnchor().constraintEqualToAnchor(outer->trailingAnchor(), 10),
        inner->widthAnchor().constraintEqualToAnchor(outer->widthAnchor(), 0.5, 0),
        inner->heightAnchor().constraintEqualToConstant(15) });
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(outer->frame(), makeRect(5, 255, 40, 40));
    // Root coordinates: left 55, top edge 55 below the root's top (y up: 245); in the panel, whose
    // top is at root y 250 and whose bounds start at y 20 downwards: y = 20 + (250 - 245) = 25.
    EXPECT_EQ(inner->frame(), makeRect(-45, 25, 20, 15));
    // Converts the result back as a second check: the top edge at 245 less the height of 15 gives
    // y 230. The x of -45 in the panel is 55 again once the panel's 100 is added.
    const Rect inRoot = root->convertRectFromView(inner->bounds(), inner.get());
    EXPECT_EQ(inRoot, makeRect(55, 230, 20, 15));
}

TEST_F(AutoLayoutTest, AViewLeavingItsSuperviewTakesTheConstraintsThatReachIntoIt)
{
    Ref<View> root = View::create(makeRect(0, 0, 100, 100));
    Ref<View> a = constrained();
    Ref<View> b = constrained();
    root->addSubview(a);
    root->addSubview(b);
    // The first constraint joins two siblings and is held by their common superview; each width
    // concerns one view and is held by that view. That is why the root counts one constraint and
    // not three.
    activate({ a->leadingAnchor().constraintEqualToAnchor(b->trailingAnchor()),
        a->widthAnchor().constraintEqualToConstant(10), b->widthAnchor().constraintEqualToConstant(20) });
    EXPECT_EQ(root->constraints().size(), 1u);
    root->layoutSubtreeIfNeeded();
    EXPECT_EQ(a->frame().origin.x, 20);
    // The root must drop the constraint between a and b here, since b is no longer under it. The
    // two layouts that follow check that both halves can still be solved apart.
    b->removeFromSuperview();
    EXPECT_TRUE(root->constraints().empty());
    EXPECT_EQ(b->constraints().size(), 1u) << "its own constraints stay";
    root->layoutSubtreeIfNeeded();
    b->layoutSubtreeIfNeeded();
    EXPECT_EQ(a->frame().size.width, 10);
    EXPECT_EQ(b->frame().size.width, 20) << "a view without a superview keeps its frame";
}

TEST_F(AutoLayoutTest, LayoutIsSentParentsFirstToTheViewsThatAskForIt)
{
    Ref<SizedView> outer = SizedView::create({ 10, 10 });
    Ref<SizedView> inner = SizedView::create({ 5, 5 });
    outer->addSubview(inner);
    // Empties the shared log so that only the calls made below are compared.
    SizedView::layouts.clear();
    // The child is marked before its parent on purpose: the expected order can then come only from
    // the tree, not from the order of the requests.
    inner->setNeedsLayout(true);
    outer->setNeedsLayout(true);
    outer->layoutSubtreeIfNeeded();
    EXPECT_EQ(SizedView::layouts, (std::vector<const View*> { outer.get(), inner.get() }));
    EXPECT_FALSE(inner->needsLayout());
    // Nothing has asked for layout since the last pass, so the log must stay at two entries.
    outer->layoutSubtreeIfNeeded();
    EXPECT_EQ(SizedView::layouts.size(), 2u);
}

class AutoLayoutWindowTest : public test::UITest { };

TEST_F(AutoLayoutWindowTest, AWindowLaysItsContentOutBeforeDrawingAndAfterResizing)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 300, 200));
    Ref<View> content = window->contentView();
    Ref<View> footer = constrained();
    content->addSubview(footer);
    // The footer has a fixed height and is pinned to three edges, so only its width follows the
    // content: 300 at first and 420 after the resize. With y up, the bottom edge is y 0 at either
    // height.
    activate({ footer->leadingAnchor().constraintEqualToAnchor(content->leadingAnchor()),
        footer->trailingAnchor().constraintEqualToAnchor(content->trailingAnchor()),
        footer->bottomAnchor().constraintEqualToAnchor(content->bottomAnchor()),
        footer->heightAnchor().constraintEqualToConstant(24) });
    // No layout call is made in this test, so the frames are right only if displaying lays the
    // content out first.
    window->displayIfNeeded();
    EXPECT_EQ(footer->frame(), makeRect(0, 0, 300, 24));
    window->setContentSize({ 420, 260 });
    window->display();
    EXPECT_EQ(footer->frame(), makeRect(0, 0, 420, 24));
}

} // namespace
