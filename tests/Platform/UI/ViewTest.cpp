/*
 * Checks the view tree from the outside: structure, notices, hit testing, resizing, coordinate
 * conversion, redraw tracking and inherited appearance. Tests build small trees, act on one view
 * and then read the effects on its relatives. NoticeView stands in where the order of callbacks
 * matters, since several of them write to one shared log. The conversion and scale tests replace
 * the screens through the headless platform, while the others work on bare trees or on a fixture
 * window.
 */
#include "Platform/UI/View.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Records the tree notices it gets, in order.
class NoticeView : public View {
    PLAT_OBJECT(NoticeView, View)
public:
    // The log is borrowed and may be shared by several views, which gives one order across all of
    // them. It has to outlive the views, so the tests declare it before creating them.
    static Ref<NoticeView> create(const Rect& frame, std::vector<std::string>* log, std::string name)
    {
        return makeObject<NoticeView>(frame, log, std::move(name));
    }
    void willRemoveSubview(View& subview) override { note("willRemove " + name(subview)); }
    void didAddSubview(View& subview) override { note("didAdd " + name(subview)); }
    void viewWillMoveToSuperview(View* view) override
    {
        // A null view means that the receiver is being removed, and the log spells that out so
        // that adding and removing read differently.
        note(std::string("willMoveToSuperview ") + (view ? name(*view) : "null"));
    }
    void viewDidMoveToSuperview() override { note("didMoveToSuperview"); }
    void viewWillMoveToWindow(Window* window) override { note(window ? "willMoveToWindow" : "willMoveToWindow null"); }
    void viewDidMoveToWindow() override { note("didMoveToWindow"); }

protected:
    NoticeView(const Rect& frame, std::vector<std::string>* log, std::string name)
        : View(frame)
        , m_log(log)
        , m_name(std::move(name))
    {
    }

private:
    // Gives the name under which another view appears in the log. A plain View has no name of its
    // own, so its class name is used instead.
    static std::string name(View& view)
    {
        auto* notice = dynamic_cast<NoticeView*>(&view);
        return notice ? notice->m_name : view.className();
    }
    // Puts the receiver's name first, so "a: didMoveToSuperview" tells who heard the notice and
    // not who caused it.
    void note(const std::string& text) { m_log->push_back(m_name + ": " + text); }
    std::vector<std::string>* m_log;
    std::string m_name;
};

using test::FlippedView;

PLAT_DEFINE_CLASS(NoticeView)

std::vector<const View*> identities(const std::vector<Ref<View>>& views)
{
    // Raw pointers make the comparison one of identity and order. They own nothing, so the views
    // must be held elsewhere while the result is in use.
    std::vector<const View*> out;
    for (const Ref<View>& v : views)
        out.push_back(v.get());
    return out;
}

::testing::AssertionResult pointsEqual(Point expected, Point actual)
{
    // The tolerance absorbs floating-point rounding in the conversions. A NaN coordinate fails
    // both comparisons and so counts as unequal.
    if (std::abs(expected.x - actual.x) < 1e-9 && std::abs(expected.y - actual.y) < 1e-9)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected " << stringFromPoint(expected) << ", got "
                                         << stringFromPoint(actual);
}

} // namespace

using ViewTest = test::UITest;

TEST_F(ViewTest, AddingPositionedAndRemovingKeepsOrderResponderAndNotices)
{
    std::vector<std::string> log;
    Ref<NoticeView> parent = NoticeView::create(makeRect(0, 0, 100, 100), &log, "parent");
    Ref<NoticeView> a = NoticeView::create(makeRect(0, 0, 10, 10), &log, "a");
    Ref<View> b = View::create();
    Ref<View> c = View::create();

    // The moving view hears before and after the move, and the parent is told last, once the child
    // is in place.
    parent->addSubview(a);
    EXPECT_EQ(log,
        (std::vector<std::string> { "a: willMoveToSuperview parent", "a: didMoveToSuperview", "parent: didAdd a" }));
    // Below with no sibling means behind all the others, giving b, a. Placing c just above b then
    // gives b, c, a, as the list runs from back to front.
    parent->addSubview(b, WindowOrderingMode::Below, nullptr);
    parent->addSubview(c, WindowOrderingMode::Above, b);
    EXPECT_EQ(identities(parent->subviews()), (std::vector<const View*> { b.get(), c.get(), a.get() }));
    EXPECT_EQ(a->superview(), parent);
    EXPECT_EQ(a->nextResponder(), parent);
    EXPECT_TRUE(a->isDescendantOf(*parent));
    EXPECT_FALSE(parent->isDescendantOf(*a));

    // Moving within the same superview only reorders.
    log.clear();
    // The list goes from c, a with b lifted out to c, a, b. The parent would log a removal and an
    // addition if this were treated as a real move, so the empty log proves that it is not.
    parent->addSubview(b, WindowOrderingMode::Above, a);
    EXPECT_EQ(identities(parent->subviews()), (std::vector<const View*> { c.get(), a.get(), b.get() }));
    EXPECT_TRUE(log.empty());

    // On removal the parent hears first, the reverse of adding, where it hears last.
    a->removeFromSuperview();
    EXPECT_EQ(log,
        (std::vector<std::string> { "parent: willRemove a", "a: willMoveToSuperview null", "a: didMoveToSuperview" }));
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(a->nextResponder(), nullptr);
    EXPECT_EQ(identities(parent->subviews()), (std::vector<const View*> { c.get(), b.get() }));

    // Moving a view to another superview takes it out of the first.
    Ref<View> other = View::create();
    // No explicit removal comes first: adding c elsewhere is enough to leave the old parent with b
    // alone.
    other->addSubview(c);
    EXPECT_EQ(identities(parent->subviews()), (std::vector<const View*> { b.get() }));
}

// Either refused call would make a cycle in the tree, and walks up the superviews would then not
// end.
TEST_F(ViewTest, AddingAViewIntoItselfIsRefused)
{
    // Collects the assertion failures raised below so that they can be counted. It has to exist
    // before the refused calls are made.
    test::ScopedAssertionRecorder recorder;
    Ref<View> parent = View::create();
    Ref<View> child = View::create();
    parent->addSubview(child);
    child->addSubview(parent);
    parent->addSubview(parent);
    // One failure is for adding an ancestor and one for adding the view to itself. The valid first
    // call adds none.
    ASSERT_EQ(recorder.failures().size(), 2u);
    EXPECT_EQ(parent->superview(), nullptr);
    EXPECT_EQ(parent->subviews().size(), 1u);
}

TEST_F(ViewTest, MovingIntoAWindowTellsEveryViewOfTheSubtree)
{
    std::vector<std::string> log;
    Ref<Window> window = makeWindow();
    Ref<NoticeView> outer = NoticeView::create(makeRect(0, 0, 50, 50), &log, "outer");
    Ref<NoticeView> inner = NoticeView::create(makeRect(0, 0, 10, 10), &log, "inner");
    outer->addSubview(inner);
    // Drops the notices from building the subtree, so what follows comes from the window move.
    log.clear();
    window->contentView()->addSubview(outer);
    EXPECT_EQ(outer->window(), window);
    EXPECT_EQ(inner->window(), window);
    // Searches the log instead of comparing it whole, which leaves the order between outer and
    // inner open.
    EXPECT_NE(std::find(log.begin(), log.end(), "inner: willMoveToWindow"), log.end());
    outer->removeFromSuperview();
    EXPECT_EQ(inner->window(), nullptr);
    // The superview notice closes the removal, after the window notices of the whole subtree.
    EXPECT_EQ(log.back(), "outer: didMoveToSuperview");
}

// In root coordinates back covers 10 to 60 and front 30 to 80 on both axes, while flipped covers
// 30 to 70. The leaf is at the top of flipped, so it covers x 30 to 40 and y 60 to 70.
TEST_F(ViewTest, HitTestingFindsTheFrontmostVisibleDeepestView)
{
    Ref<View> root = View::create(makeRect(0, 0, 100, 100));
    Ref<View> back = View::create(makeRect(10, 10, 50, 50));
    Ref<View> front = View::create(makeRect(30, 30, 50, 50));
    Ref<FlippedView> flipped = FlippedView::create(makeRect(0, 0, 40, 40));
    Ref<View> leaf = View::create(makeRect(0, 0, 10, 10)); // the top-left corner of the flipped view
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(flipped);
    flipped->addSubview(leaf);

    struct Row {
        const char* name;
        Point point;
        // Borrowed from the references above; null means that no view is hit.
        View* expected;
    };
    const Row rows[] = {
        { "outside everything", { 150, 150 }, nullptr },
        { "root only", { 5, 5 }, root.get() },
        { "back only", { 15, 15 }, back.get() },
        { "overlap goes to the front view", { 40, 40 }, flipped.get() },
        { "flipped child near its top edge", { 32, 68 }, leaf.get() },
        { "flipped child's bottom is not the leaf", { 32, 32 }, flipped.get() },
        { "upper edge is outside", { 100, 50 }, nullptr },
    };
    // For { 32, 68 } the point is { 2, 38 } in front and, with y counted down from 40, { 2, 2 } in
    // flipped, which is in the leaf. For { 32, 32 } the flipped y is 38, below the leaf. A point
    // at x 100 misses root because the far edge does not belong to a rectangle.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(root->hitTest(row.point).get(), row.expected);
    }
    // Hiding front takes its subtree out of hit testing too, so the same point now falls through
    // to back. The leaf's own flag is untouched, yet it reports a hidden ancestor.
    front->setHidden(true);
    EXPECT_EQ(root->hitTest({ 40, 40 }).get(), back.get());
    EXPECT_TRUE(leaf->isHiddenOrHasHiddenAncestor());
}

// Each axis is shared out separately: the growth is 100 across and 50 up, divided among the
// flexible parts in proportion to their old lengths. Across, the parts are 10, 30 and 60, so with
// all flexible they gain 10, 30 and 60. Upwards they are 20, 40 and 40, and gain 10, 20 and 20.
TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts)
{
    using namespace AutoresizingMask;
    struct Row {
        const char* name;
        std::uint64_t mask;
        Rect expected;
    };
    // A 100 × 100 superview grows to 200 × 150; the child sits at {{10, 20}, {30, 40}}.
    const Row rows[] = {
        { "fixed", NotSizable, makeRect(10, 20, 30, 40) },
        { "width", WidthSizable, makeRect(10, 20, 130, 40) },
        { "height", HeightSizable, makeRect(10, 20, 30, 90) },
        { "left margin", MinXMargin, makeRect(110, 20, 30, 40) },
        { "right margin only", MaxXMargin, makeRect(10, 20, 30, 40) },
        { "width and right margin share by length", WidthSizable | MaxXMargin,
            makeRect(10, 20, 30 + 100 * 30.0 / 90, 40) },
        { "bottom margin", MinYMargin, makeRect(10, 70, 30, 40) },
        { "every part", MinXMargin | WidthSizable | MaxXMargin | MinYMargin | HeightSizable | MaxYMargin,
            makeRect(20, 30, 60, 60) },
    };
    // With width and right margin flexible, the width gets 30 / 90 of the 100. A flexible right
    // margin alone leaves the frame as it was, because the child is measured from the left.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<View> parent = View::create(makeRect(0, 0, 100, 100));
        Ref<View> child = View::create(makeRect(10, 20, 30, 40));
        // The mask must be set before the parent is resized, as the resize is what applies it.
        child->setAutoresizingMask(row.mask);
        parent->addSubview(child);
        parent->setFrameSize({ 200, 150 });
        EXPECT_EQ(stringFromRect(child->frame()), stringFromRect(row.expected));
    }
}

TEST_F(ViewTest, ConversionsAtBackingScaleTwo)
{
    // Has to come before the headless platform is used to set the screens.
    SKIP_UNLESS_HEADLESS();
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 2, "Retina" } });
    Ref<Window> window = makeWindow(makeRect(100, 200, 300, 200));
    ASSERT_EQ(window->backingScaleFactor(), 2);
    Ref<View> content = window->contentView();
    Ref<FlippedView> flipped = FlippedView::create(makeRect(10, 20, 100, 50));
    Ref<View> inner = View::create(makeRect(5, 5, 20, 10));
    content->addSubview(flipped);
    flipped->addSubview(inner);
    // Shifts the coordinates in which inner is placed, without moving the flipped view's frame.
    // Inner therefore ends up 5 left of and 15 above the visible corner.
    flipped->setBoundsOrigin({ 10, 20 });

    // The flipped view's bounds origin (10, 20) is its top-left corner: base (10, 70).
    EXPECT_TRUE(pointsEqual({ 10, 70 }, flipped->convertPointToView({ 10, 20 }, nullptr)));
    // Five right and five down from the corner, and down lowers the base y from 70 to 65.
    EXPECT_TRUE(pointsEqual({ 15, 65 }, flipped->convertPointToView({ 15, 25 }, nullptr)));
    // The unflipped inner view's origin is its bottom-left: flipped (5, 15), base (5, 75).
    EXPECT_TRUE(pointsEqual({ 5, 75 }, inner->convertPointToView({ 0, 0 }, nullptr)));
    EXPECT_TRUE(pointsEqual({ 0, 0 }, inner->convertPointFromView({ 5, 75 }, nullptr)));
    // Inner starts at x 5, so x becomes -5. Its bottom edge is at flipped y 15, and counting up
    // from there to 0 gives 15.
    EXPECT_TRUE(pointsEqual({ -5, 15 }, inner->convertPointFromView({ 0, 0 }, flipped.get())));
    // The flip swaps the top and bottom edges, and the result is still given by its lower-left
    // corner with a positive height.
    EXPECT_EQ(stringFromRect(inner->convertRectToView(inner->bounds(), content.get())), "{{5, 75}, {20, 10}}");

    // Backing pixels are base coordinates times the scale.
    EXPECT_TRUE(pointsEqual({ 30, 130 }, flipped->convertPointToBacking({ 15, 25 })));
    EXPECT_TRUE(pointsEqual({ 15, 25 }, flipped->convertPointFromBacking({ 30, 130 })));
    // Sizes are scaled but not flipped, so they stay positive in a flipped view.
    EXPECT_EQ(flipped->convertSizeToBacking({ 3, 3 }).width, 6);
    EXPECT_EQ(flipped->convertSizeFromBacking({ 6, 6 }).width, 3);
    const Point origin = flipped->convertPointToBacking(flipped->bounds().origin);
    const Point point = flipped->convertPointToBacking({ 15, 25 });
    // The bounds origin is at pixel { 20, 140 } and the point at { 30, 130 }. The y difference is
    // negative because backing y grows upwards while the view's grows downwards.
    EXPECT_TRUE(pointsEqual({ 10, -10 }, { point.x - origin.x, point.y - origin.y }));
    EXPECT_EQ(stringFromRect(inner->convertRectToBacking(inner->bounds())), "{{10, 150}, {40, 20}}");
    // Across, the rectangle covers pixels 20.6 to 22.6. The result covers 20 to 23, three whole
    // pixels or 1.5 units, so it can be larger than what was passed in.
    EXPECT_EQ(stringFromRect(flipped->centerScanRect(makeRect(10.3, 20.3, 1, 1))), "{{10, 20}, {1.5, 1.5}}");

    // Window and screen.
    EXPECT_TRUE(pointsEqual({ 105, 255 }, window->convertPointToScreen({ 5, 55 })));
    EXPECT_TRUE(pointsEqual({ 5, 55 }, window->convertPointFromScreen(window->convertPointToScreen({ 5, 55 }))));
    EXPECT_EQ(stringFromRect(window->convertRectToBacking(makeRect(1, 2, 3, 4))), "{{2, 4}, {6, 8}}");
}

TEST_F(ViewTest, ScaleChangesReachWindowsWithTheBackingNotice)
{
    SKIP_UNLESS_HEADLESS();
    Ref<Window> window = makeWindow();
    // Declared before the token because the callback counts through a reference to it.
    int notices = 0;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
        WindowDidChangeBackingPropertiesNotification, window, [&](const Notification&) { ++notices; });
    // Replacing the screens is not enough for a notice: the scale has to differ from the one the
    // window has.
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 1, "same" } });
    EXPECT_EQ(notices, 0);
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 2, "sharper" } });
    EXPECT_EQ(notices, 1);
    // The content view picks up the new scale without being told by the test.
    EXPECT_EQ(window->contentView()->convertSizeToBacking({ 1, 1 }).width, 2);
}

TEST_F(ViewTest, DirtyRectsAccumulateUntilTheWindowDisplays)
{
    Ref<Window> window = makeWindow();
    Ref<View> view = View::create(makeRect(0, 0, 100, 100));
    window->contentView()->addSubview(view);
    // Uses up the drawing that the setup asked for, so that later flags come from the calls below.
    window->display();
    EXPECT_FALSE(view->needsDisplay());
    view->setNeedsDisplayInRect(makeRect(10, 10, 5, 5));
    view->setNeedsDisplayInRect(makeRect(50, 50, 10, 10));
    view->setNeedsDisplayInRect(makeRect(500, 500, 10, 10)); // outside the bounds: nothing
    EXPECT_TRUE(view->needsDisplay());
    // A single rectangle is kept, the union of the requests: from 10 to 60 on both axes, gap
    // included. The third request would have stretched it to 510.
    EXPECT_EQ(stringFromRect(view->dirtyRect()), "{{10, 10}, {50, 50}}");
    EXPECT_TRUE(window->viewsNeedDisplay());
    // Drawing clears the dirty state of the view as well as the window's own flag.
    window->displayIfNeeded();
    EXPECT_FALSE(view->needsDisplay());
    EXPECT_FALSE(window->viewsNeedDisplay());
}

TEST_F(ViewTest, AppearanceIsInheritedDownTheTree)
{
    Ref<Window> window = makeWindow();
    Ref<View> outer = View::create();
    Ref<View> inner = View::create();
    window->contentView()->addSubview(outer);
    outer->addSubview(inner);
    Ref<Appearance> dark = Appearance::create("TestDark", ColorLook::Dark);
    Ref<Appearance> light = Appearance::create("TestLight", ColorLook::Light);
    window->setAppearance(dark);
    EXPECT_EQ(inner->effectiveAppearance(), dark);
    // The nearest appearance up the tree wins, so inner now takes outer's and not the window's.
    outer->setAppearance(light);
    EXPECT_EQ(inner->effectiveAppearance(), light);
    // An override works downwards from where it is set and leaves the views above it alone.
    EXPECT_EQ(window->contentView()->effectiveAppearance(), dark);
}

TEST_F(ViewTest, TrackingAreasCursorRectsToolTipsAndDragTypesAreKept)
{
    Ref<View> view = View::create(makeRect(0, 0, 50, 50));
    Ref<TrackingArea> area = TrackingArea::create(
        makeRect(0, 0, 10, 10), TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::ActiveAlways, view);
    view->addTrackingArea(area);
    // Adding the same area again changes nothing, so a single removal is enough to detach it.
    view->addTrackingArea(area);
    EXPECT_EQ(view->trackingAreas().size(), 1u);
    EXPECT_EQ(area->view(), view);
    view->removeTrackingArea(area);
    // The link from the area to its view lasts as long as the registration.
    EXPECT_EQ(area->view(), nullptr);

    const std::int64_t first = view->addToolTipRect(makeRect(0, 0, 5, 5), view);
    const std::int64_t second = view->addToolTipRect(makeRect(5, 5, 5, 5), view);
    EXPECT_NE(first, second);
    // Tags identify the rectangles, not positions, so removing the first leaves the second tag
    // valid.
    view->removeToolTip(first);
    ASSERT_EQ(view->toolTipRects().size(), 1u);
    EXPECT_EQ(view->toolTipRects().front().tag, second);

    // A type named twice is registered once.
    view->registerForDraggedTypes({ "public.file-url", "public.utf8-plain-text", "public.file-url" });
    EXPECT_EQ(
        view->registeredDraggedTypes(), (std::vector<std::string> { "public.file-url", "public.utf8-plain-text" }));
}
