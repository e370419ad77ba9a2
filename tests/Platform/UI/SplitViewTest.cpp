// Split views: sharing the room among the subviews, moving a divider within its limits, the drag
// loop with the delegate's limits and extra handle, and laying out through the delegate.
#include "Platform/UI/SplitView.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using namespace plat;

namespace test {

// A delegate that answers only the calls it is given.
class LimitingDelegate : public Object, public SplitViewDelegate {
    PLAT_OBJECT(LimitingDelegate, Object)
public:
    static Ref<LimitingDelegate> create() { return makeObject<LimitingDelegate>(); }
    // An optional call counts as answered once its field is set, so the methods below that
    // dereference minimum, maximum, snap and handle rely on the split view asking here first.
    // Selectors not listed fall through to Object.
    bool respondsToSelector(Selector selector) const override
    {
        if ((selector == Selector("splitView:constrainMinCoordinate:ofSubviewAt:") && minimum)
            || (selector == Selector("splitView:constrainMaxCoordinate:ofSubviewAt:") && maximum)
            || (selector == Selector("splitView:constrainSplitPosition:ofSubviewAt:") && snap)
            || (selector == Selector("splitView:resizeSubviewsWithOldSize:") && lays)
            || (selector == Selector("splitView:additionalEffectiveRectOfDividerAtIndex:") && handle))
            return true;
        return Object::respondsToSelector(selector);
    }
    double splitViewConstrainMinCoordinate(SplitView&, double proposed, std::size_t) override
    {
        return std::max(proposed, *minimum);
    }
    double splitViewConstrainMaxCoordinate(SplitView&, double proposed, std::size_t) override
    {
        return std::min(proposed, *maximum);
    }
    double splitViewConstrainSplitPosition(SplitView&, double proposed, std::size_t) override
    {
        // Rounds to the nearest multiple of snap: 63 with a snap of 25 gives round(2.52) = 3, so
        // 75.
        return std::round(proposed / *snap) * *snap;
    }
    // Records the size and moves no subview, so a test can tell whether the split view still lays
    // out by itself.
    void splitViewResizeSubviewsWithOldSize(SplitView&, Size oldSize) override { laidOut.push_back(oldSize); }
    Rect splitViewAdditionalEffectiveRectOfDividerAtIndex(SplitView&, std::size_t index) override
    {
        // The extra handle belongs to the first divider; other indexes get an empty rectangle.
        return index == 0 ? *handle : Rect {};
    }

    std::optional<double> minimum;
    std::optional<double> maximum;
    std::optional<double> snap;
    std::optional<Rect> handle;
    bool lays {};
    std::vector<Size> laidOut;

protected:
    LimitingDelegate() = default;
};
PLAT_DEFINE_CLASS(LimitingDelegate)

// Counts the presses that reach it.
class PressCounter : public View {
    PLAT_OBJECT(PressCounter, View)
public:
    static Ref<PressCounter> create(const Rect& frame) { return makeObject<PressCounter>(frame); }
    // View's own mouseDown is not called, so a counted press goes no further up the chain.
    void mouseDown(const Ref<Event>&) override { ++presses; }
    int presses {};

protected:
    explicit PressCounter(const Rect& frame)
        : View(frame)
    {
    }
};
PLAT_DEFINE_CLASS(PressCounter)

namespace {

    class SplitViewTest : public ControlTest {
    protected:
        void SetUp() override
        {
            ControlTest::SetUp();
            // The holder becomes the superview of the split views made below, so presses they pass
            // on arrive here.
            holder = PressCounter::create(makeRect(0, 0, 300, 200));
            place(holder);
        }
        // A split view of three panes of the given widths (or heights) filling 300 × 100.
        Ref<SplitView> split(bool vertical, std::vector<double> lengths = { 100, 100, 100 })
        {
            Ref<SplitView> view = SplitView::create(makeRect(0, 0, 300, 100));
            view->setVertical(vertical);
            holder->addSubview(view);
            // The lengths are shares, not final sizes: the panes all start at the origin and
            // adjustSubviews() gives them their places. In a vertical split with the default
            // lengths, two dividers of 9 leave 282 of the 300, so the panes become 94 wide with
            // dividers at 94 and 197.
            for (double length : lengths)
                view->addSubview(View::create(vertical ? makeRect(0, 0, length, 100) : makeRect(0, 0, 300, length)));
            view->adjustSubviews();
            return view;
        }
        static std::vector<Rect> frames(const SplitView& view)
        {
            std::vector<Rect> result;
            for (const Ref<View>& sub : view.subviews())
                result.push_back(sub->frame());
            return result;
        }
        // Presses at a point of the split view and drags to the others.
        void drag(const SplitView& view, Point from, std::vector<Point> to)
        {
            // Points come in the split view's coordinates and are turned into window coordinates,
            // which the null target view stands for. The list must hold at least one point, since
            // its last is where the button is released.
            inject().mouseDown(*window, view.convertPointToView(from, nullptr));
            for (Point point : to)
                dragTo(view.convertPointToView(point, nullptr));
            inject().mouseUp(*window, view.convertPointToView(to.back(), nullptr));
            run();
        }

        Ref<PressCounter> holder;
    };

    TEST_F(SplitViewTest, SubviewsShareTheRoomByTheirLengths)
    {
        // Half points are rounded so that the panes still fill the view: the shares 141, 70.5 and
        // 70.5 become 141, 70 and 71, which with two dividers end at exactly 300.
        Ref<SplitView> view = split(true, { 100, 50, 50 });
        EXPECT_EQ(view->dividerThickness(), 9);
        // 282 points of room for lengths 2 : 1 : 1.
        EXPECT_EQ(frames(*view),
            (std::vector<Rect> { makeRect(0, 0, 141, 100), makeRect(150, 0, 70, 100), makeRect(229, 0, 71, 100) }));
        EXPECT_EQ(view->dividerRectAtIndex(1), makeRect(220, 0, 9, 100));
        // Three panes have dividers 0 and 1, so index 2 gives an empty rectangle rather than a
        // failure.
        EXPECT_EQ(view->dividerRectAtIndex(2), Rect {});
        view->setVertical(false);
        // After the change of direction the panes have to be laid out along the height, the last
        // one ending at the new 200.
        view->setFrameSize({ 300, 200 });
        EXPECT_EQ(view->subviews()[0]->frame().origin, (Point { 0, 0 }));
        EXPECT_EQ(view->subviews()[0]->frame().size.width, 300) << "stacked, each as wide as the split view";
        EXPECT_EQ(maxY(view->subviews()[2]->frame()), 200);
    }

    TEST_F(SplitViewTest, SettingADividerKeepsTheNextSubviewsEnd)
    {
        Ref<SplitView> view = split(true);
        const double end = maxX(view->subviews()[1]->frame());
        // Both panes beside the divider change: the first becomes 50 wide, the second starts at 50
        // + 9 = 59 and still ends at 197, so the third need not move.
        view->setPosition(50, 0);
        EXPECT_EQ(view->subviews()[0]->frame().size.width, 50);
        EXPECT_EQ(view->subviews()[1]->frame().origin.x, 59);
        EXPECT_EQ(maxX(view->subviews()[1]->frame()), end);
        view->setPosition(-40, 0);
        EXPECT_EQ(view->subviews()[0]->frame().size.width, 0) << "no further than the first subview's start";
        // The place is held at 188, the second pane's end of 197 less the divider's 9.
        view->setPosition(1000, 0);
        EXPECT_EQ(view->subviews()[1]->frame().size.width, 0) << "nor past the second one's end";
        // A NaN place changes nothing: the second pane keeps the zero width that the call before
        // left it.
        view->setPosition(std::nan(""), 0);
        EXPECT_EQ(view->subviews()[1]->frame().size.width, 0);
    }

    TEST_F(SplitViewTest, TheDragFollowsThePointerWithinTheDelegatesLimits)
    {
        Ref<SplitView> view = split(true);
        Ref<LimitingDelegate> delegate = LimitingDelegate::create();
        // No field is set yet, so the delegate answers none of the optional calls and the first
        // drag runs without its limits.
        view->setDelegate(delegate);
        const double start = view->dividerRectAtIndex(0).origin.x;
        int resized = 0;
        // Passing the view as the sender keeps notices from other split views out of the count.
        ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
            SplitViewDidResizeSubviewsNotification, view, [&](const Notification&) { ++resized; });
        // Held 3 points into the divider.
        drag(*view, { start + 3, 50 }, { { start + 23, 50 } });
        // The divider starts at 94. A press at 97 released at 117 puts it at 114, because the 3
        // points between its edge and the pointer are kept during the drag.
        EXPECT_EQ(view->dividerRectAtIndex(0).origin.x, start + 20);
        EXPECT_EQ(resized, 1);

        struct Row {
            const char* name;
            std::optional<double> minimum;
            std::optional<double> maximum;
            std::optional<double> snap;
            // `to` is the place the pointer proposes, `place` the one where the divider's left
            // edge must end up.
            double to;
            double place;
        };
        // In the rows, 10 is raised to 80, 200 is lowered to 120, and 63 snaps to 75. In the last
        // row the 75 is then cut to 70, which shows that the limits are applied after the snap and
        // have the last word.
        const Row rows[] = {
            { "the minimum holds", 80, {}, {}, 10, 80 },
            { "the maximum holds", {}, 120, {}, 200, 120 },
            { "the delegate moves the place first", {}, {}, 25, 63, 75 },
            { "the limits hold a moved place", 60, 70, 25, 63, 70 },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            // The limits of the row before are still set here. 100 satisfies them all, being above
            // 80, below 120 and a multiple of 25, so each drag starts from the same place.
            view->setPosition(100, 0);
            delegate->minimum = row.minimum;
            delegate->maximum = row.maximum;
            delegate->snap = row.snap;
            // The press is 1 point into the divider at 100, and the release 1 point past `to`, so
            // the offset cancels out.
            drag(*view, { 101, 50 }, { { row.to + 1, 50 } });
            EXPECT_EQ(view->dividerRectAtIndex(0).origin.x, row.place);
        }
    }

    TEST_F(SplitViewTest, PressesTakeThinDividersAndExtraHandlesAndPassOnElsewhere)
    {
        Ref<SplitView> view = split(true);
        view->setDividerStyle(SplitViewDividerStyle::Thin);
        const Rect divider = view->dividerRectAtIndex(0);
        EXPECT_EQ(divider.size.width, 1);
        // The one-point line gets 2 points of reach on either side. A press 2.5 points from its
        // left edge is therefore off the drawn line but still takes it.
        EXPECT_EQ(view->effectiveRectOfDividerAtIndex(0), makeRect(minX(divider) - 2, 0, 5, 100));
        EXPECT_EQ(view->dividerIndexAtPoint({ minX(divider) + 2.5, 10 }), 0u);
        EXPECT_EQ(view->dividerIndexAtPoint({ 20, 10 }), NotFound);

        Ref<LimitingDelegate> delegate = LimitingDelegate::create();
        // The handle lies inside the first pane, well away from the divider, so a hit there can
        // come only from the delegate's rectangle.
        delegate->handle = makeRect(10, 80, 20, 20);
        view->setDelegate(delegate);
        EXPECT_EQ(view->dividerIndexAtPoint({ 15, 90 }), 0u);
        const double before = minX(divider);
        drag(*view, { 15, 90 }, { { 45, 90 } });
        EXPECT_EQ(view->dividerRectAtIndex(0).origin.x, before + 30) << "the handle moves the divider as far";

        drag(*view, { 150, 50 }, { { 160, 50 } });
        // A count of 1 also shows that the earlier press on the handle was kept by the split view.
        EXPECT_EQ(holder->presses, 1) << "a press on a pane goes on up the chain";
    }

    TEST_F(SplitViewTest, ADelegateThatLaysOutTakesOverResizing)
    {
        Ref<SplitView> view = split(true);
        Ref<LimitingDelegate> delegate = LimitingDelegate::create();
        view->setDelegate(delegate);
        view->setFrameSize({ 400, 100 });
        EXPECT_TRUE(delegate->laidOut.empty());
        EXPECT_EQ(maxX(view->subviews()[2]->frame()), 400) << "not answered: the split view lays out";
        // The answer changes while the delegate stays set, so the split view has to ask again at
        // the next resize instead of relying on an earlier answer.
        delegate->lays = true;
        const std::vector<Rect> before = frames(*view);
        view->setFrameSize({ 500, 100 });
        // One call, carrying the size from before the resize. The unchanged frames then show that
        // the split view adds no layout of its own.
        EXPECT_EQ(delegate->laidOut, (std::vector<Size> { { 400, 100 } }));
        EXPECT_EQ(frames(*view), before);
    }

} // namespace
} // namespace test
