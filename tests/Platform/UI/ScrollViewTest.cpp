// Scrollers and scroll views: knob geometry and hit parts, knob and page tracking, the layout of
// legacy and overlay scrollers with their corner, scrolling by lines, pages and precise deltas,
// drawing only the visible part, the focus-ring hook and the scrollers' key paths.
#include "Platform/UI/ScrollView.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace test {

// A document that records where it was asked to draw.
class RecordingDocument : public View {
    PLAT_OBJECT(RecordingDocument, View)
public:
    // The orientation is set after construction but before the view is handed out, so a scroll
    // view that receives the document already sees its final value. This matters because the
    // starting scroll position depends on it: an unflipped document starts at its largest y, not
    // at 0.
    static Ref<RecordingDocument> create(Size size, bool flipped = true)
    {
        auto view = makeObject<RecordingDocument>(makeRect(0, 0, size.width, size.height));
        view->m_flipped = flipped;
        return view;
    }
    bool isFlipped() const override { return m_flipped; }
    bool acceptsFirstResponder() const override { return true; }
    // Recording replaces painting here, so the list holds the dirty rectangles in the document's
    // own coordinates, in the order they came. It is not emptied between displays; a test that
    // checks one display clears it first.
    void drawRect(const Rect& dirtyRect) override { drawn.push_back(dirtyRect); }
    // The clip rectangle is noted before the base class runs, so the base behaviour stays in place
    // and the hook is observed without being replaced. An empty list afterwards means that the
    // hook was not called at all.
    void _drawScrollViewFocusRing(ScrollView& scrollView, const Rect& clipRect, bool needsFullDisplay) override
    {
        rings.push_back(clipRect);
        View::_drawScrollViewFocusRing(scrollView, clipRect, needsFullDisplay);
    }

    std::vector<Rect> drawn;
    std::vector<Rect> rings;

protected:
    explicit RecordingDocument(const Rect& frame)
        : View(frame)
    {
    }

private:
    bool m_flipped { true };
};
PLAT_DEFINE_CLASS(RecordingDocument)

// A scroller subclass, which scroll views draw in the legacy style unless a rule says otherwise.
class DrawingScroller : public Scroller {
    PLAT_OBJECT(DrawingScroller, Scroller)
public:
    static Ref<DrawingScroller> create(const Rect& frame) { return makeControl<DrawingScroller>(frame); }

protected:
    explicit DrawingScroller(const Rect& frame)
        : Scroller(frame)
    {
    }
};
PLAT_DEFINE_CLASS(DrawingScroller)

// A scroll view whose repeats move half as far.
class HalvingScrollView : public ScrollView {
    PLAT_OBJECT(HalvingScrollView, ScrollView)
public:
    // Creation has two steps, construction and then init(), and the view is returned after both. A
    // new subclass of the scroll view in these tests needs the same pair of calls.
    static Ref<HalvingScrollView> create(const Rect& frame)
    {
        auto view = makeObject<HalvingScrollView>(frame);
        view->init();
        return view;
    }
    // One entry per multiplier request, so the number of entries tells which movements were
    // treated as repeats and which were not.
    std::vector<double> asked;

protected:
    explicit HalvingScrollView(const Rect& frame)
        : ScrollView(frame)
    {
    }
    // The factor does not depend on the time held, which makes the expected distances exact: a
    // page of 140 points becomes 70 and an autoscroll of 40 points becomes 20. The time passed in
    // is kept so that a test can check it.
    double _repeatMultiplier(double secondsHeld) override
    {
        asked.push_back(secondsHeld);
        return 0.5;
    }
};
PLAT_DEFINE_CLASS(HalvingScrollView)

namespace {

    class ScrollerTest : public ControlTest {
    protected:
        // The scroller is 200 points long with 2 points left free at each end, so its track is 196
        // points. With a proportion of 0.25 the knob is 49 points and has 147 points of room, the
        // figures that the tests below rely on. Target and action are set before the scroller is
        // placed in the window, so every action it sends is counted by the recorder.
        Ref<Scroller> verticalScroller(double proportion, double value)
        {
            Ref<Scroller> scroller = Scroller::create(makeRect(10, 10, 15, 200));
            scroller->setKnobProportion(proportion);
            scroller->setDoubleValue(value);
            scroller->setTarget(recorder);
            scroller->setAction(ActionRecorder::action());
            return place(scroller);
        }
    };

    // The knob's length is the track times the proportion, and the value then moves it through the
    // room that is left. For 200 points the track is 196; a proportion of 0.25 gives 49, leaving
    // 147, so value 1 puts the knob at 2 + 147 = 149. With no proportion the length is held at 18,
    // leaving 178, and value 0.5 gives 2 + 89 = 91.
    TEST_F(ScrollerTest, TheKnobLiesInTheTrackByValueAndProportion)
    {
        struct Row {
            const char* name;
            Rect frame;
            ScrollerStyle style;
            double proportion;
            double value;
            Rect knob;
        };
        // Across the track a legacy knob is 2 points in from both sides, 15 - 4 = 11, while an
        // overlay knob is 3 points in, 15 - 6 = 9. The horizontal row swaps the axes: 104 - 4 =
        // 100 points of track, a knob of 50, and value 1 puts it at x = 2 + 50 = 52.
        const Row rows[] = {
            { "vertical, a quarter, at the top", makeRect(0, 0, 15, 200), ScrollerStyle::Legacy, 0.25, 0,
                makeRect(2, 2, 11, 49) },
            { "vertical, a quarter, at the bottom", makeRect(0, 0, 15, 200), ScrollerStyle::Legacy, 0.25, 1,
                makeRect(2, 149, 11, 49) },
            { "no proportion keeps the shortest knob", makeRect(0, 0, 15, 200), ScrollerStyle::Legacy, 0, 0.5,
                makeRect(2, 91, 11, 18) },
            { "a whole proportion fills the track", makeRect(0, 0, 15, 200), ScrollerStyle::Legacy, 1, 0.3,
                makeRect(2, 2, 11, 196) },
            { "overlay knobs are thinner", makeRect(0, 0, 15, 200), ScrollerStyle::Overlay, 0.5, 0,
                makeRect(3, 2, 9, 98) },
            { "horizontal runs along x", makeRect(0, 0, 104, 11), ScrollerStyle::Legacy, 0.5, 1,
                makeRect(52, 2, 50, 7) },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Ref<Scroller> scroller = Scroller::create(row.frame);
            scroller->setScrollerStyle(row.style);
            scroller->setKnobProportion(row.proportion);
            scroller->setDoubleValue(row.value);
            EXPECT_EQ(scroller->rectForPart(ScrollerParts::Knob), row.knob);
            // The slot is the scroller's whole bounds, ends included, and so is larger than the
            // track the knob moves in.
            EXPECT_EQ(scroller->rectForPart(ScrollerParts::KnobSlot),
                makeRect(0, 0, row.frame.size.width, row.frame.size.height));
            EXPECT_EQ(scroller->rectForPart(ScrollerParts::DecrementLine), Rect {}) << "no arrows";
        }
    }

    TEST_F(ScrollerTest, ValuesAndProportionsStayInTheUnitInterval)
    {
        Ref<Scroller> scroller = verticalScroller(0.5, 0);
        // NaN is in the list because it compares false with everything, so a clamp written with
        // plain comparisons can let it through. The same property makes the checks below fail if a
        // NaN is ever read back.
        for (double bad : { -1.0, 2.0, std::nan("") }) {
            scroller->setKnobProportion(bad);
            scroller->setDoubleValue(bad);
            EXPECT_GE(scroller->knobProportion(), 0.0);
            EXPECT_LE(scroller->knobProportion(), 1.0);
            EXPECT_GE(scroller->doubleValue(), 0.0);
            EXPECT_LE(scroller->doubleValue(), 1.0);
        }
        // The loop accepts anything from 0 to 1, so this pins the exact result for a NaN
        // proportion: it counts as no proportion, not as a full one.
        scroller->setKnobProportion(std::nan(""));
        EXPECT_EQ(scroller->knobProportion(), 0.0);
    }

    // From the ends inwards a point meets the bare slot, then a page area, then the knob. The
    // points are taken relative to the knob's own rectangle, 5 points beyond its edges, so the
    // test does not depend on how a knob position such as 2 + 73.5 is rounded.
    TEST_F(ScrollerTest, TestPartNamesThePartUnderTheWindowPoint)
    {
        Ref<Scroller> scroller = verticalScroller(0.25, 0.5);
        const Rect knob = scroller->rectForPart(ScrollerParts::Knob);
        // testPart() takes window coordinates, so points given along the scroller are converted
        // first; a null view stands for the window. Passing a local point directly would be off by
        // the scroller's place in the window.
        auto at = [&](double y) { return scroller->convertPointToView({ 7, y }, nullptr); };
        EXPECT_EQ(scroller->testPart(at(midY(knob))), ScrollerParts::Knob);
        EXPECT_EQ(scroller->testPart(at(minY(knob) - 5)), ScrollerParts::DecrementPage);
        EXPECT_EQ(scroller->testPart(at(maxY(knob) + 5)), ScrollerParts::IncrementPage);
        EXPECT_EQ(scroller->testPart(at(1)), ScrollerParts::KnobSlot) << "the end of the slot beyond the track";
        EXPECT_EQ(scroller->testPart(at(300)), ScrollerParts::NoPart);
        // Disabling takes every part away from hit testing, even at the point that was the knob a
        // moment ago.
        scroller->setEnabled(false);
        EXPECT_EQ(scroller->testPart(at(midY(knob))), ScrollerParts::NoPart);
    }

    TEST_F(ScrollerTest, DraggingTheKnobKeepsItsHoldAndSendsAtEachMove)
    {
        Ref<Scroller> scroller = verticalScroller(0.25, 0);
        // The grab point is 10 points into the knob, and that distance must be kept during the
        // drag. If the knob's top jumped to the pointer instead, the result would be 59/147 and
        // not 49/147.
        const Rect knob = scroller->rectForPart(ScrollerParts::Knob);
        // Taken 10 points below its top and moved 49 points down: 49 of the 147 points of room.
        const Point grab = scroller->convertPointToView({ 7, minY(knob) + 10 }, nullptr);
        inject().mouseDown(*window, grab);
        // Window y grows upwards, so a smaller y moves the knob down the scroller. The second
        // point is also measured from the grab, not from the first move, so the total travel is 49
        // points and not 69.
        dragTo({ grab.x, grab.y - 20 });
        dragTo({ grab.x, grab.y - 49 });
        inject().mouseUp(*window, { grab.x, grab.y - 49 });
        run();
        EXPECT_NEAR(scroller->doubleValue(), 49.0 / 147.0, 1e-9);
        // One action for each of the two moves; the release at the last position adds none.
        EXPECT_EQ(recorder->received.size(), 2u);
        EXPECT_EQ(scroller->hitPart(), ScrollerParts::Knob);
        // Dragged far beyond the end, it stops there.
        const Rect moved = scroller->rectForPart(ScrollerParts::Knob);
        // The knob has moved, so the new grab is taken from its present rectangle. The old point
        // would now lie above the knob and count as a page click.
        const Point again = scroller->convertPointToView({ 7, midY(moved) }, nullptr);
        inject().mouseDown(*window, again);
        dragTo({ again.x, again.y - 500 });
        inject().mouseUp(*window, { again.x, again.y - 500 });
        run();
        EXPECT_EQ(scroller->doubleValue(), 1.0);
    }

    // The press at y = 180 is below the knob until the value is 1. At 0.75 the knob starts near 2
    // + 110 = 112 and ends near 161; at 1 it covers 149 to 198 and so holds the point. The values
    // 0.25, 0.5, 0.75 and 1 therefore take four actions.
    TEST_F(ScrollerTest, APageClickSendsAtOnceAndRepeatsWhileHeldUntilTheKnobArrives)
    {
        Ref<Scroller> scroller = verticalScroller(0.25, 0);
        const Point press = scroller->convertPointToView({ 7, 180 }, nullptr);
        // Each page action moves the knob a quarter of the way down, as a scroll view would; once
        // the knob is under the pointer the release is on its way.
        recorder->onAction = [&] {
            // The scroller does not change its own value on a page click; it reports the part and
            // leaves the move to its target. This handler plays the target's role, and without it
            // the knob would never reach the pointer.
            scroller->setDoubleValue(scroller->doubleValue() + 0.25);
            if (scroller->doubleValue() >= 1)
                inject().mouseUp(*window, press);
        };
        inject().mouseDown(*window, press);
        run();
        EXPECT_EQ(recorder->received.size(), 4u) << "the click and three repeats, none once the knob arrived";
        // The hit part remembers where the press began, so it remains the page area although the
        // same point now lies on the knob. A target can read it during every repeat and keep
        // paging the same way.
        EXPECT_EQ(scroller->hitPart(), ScrollerParts::IncrementPage);
        EXPECT_EQ(scroller->testPart(press), ScrollerParts::Knob);
        // Repeats are driven by periodic events on the shared queue. They must have stopped when
        // tracking ends, or they would go on arriving after the press.
        EXPECT_FALSE(EventQueue::shared().isGeneratingPeriodicEvents());
    }

    // A rule is kept per class in shared state and outlives a single test. It is therefore removed
    // with a null rule at the end, which brings back the default answer; a later test depends on
    // DrawingScroller being incompatible.
    TEST_F(ScrollerTest, OverlayCompatibilityIsTheScrollerClassOwnUnlessARuleSaysOtherwise)
    {
        EXPECT_TRUE(Scroller::isCompatibleWithOverlayScrollers(Scroller::staticClass()));
        EXPECT_FALSE(Scroller::isCompatibleWithOverlayScrollers(DrawingScroller::staticClass()));
        Scroller::setOverlayCompatibilityRule(DrawingScroller::staticClass(), [](const Class&) { return true; });
        EXPECT_TRUE(Scroller::isCompatibleWithOverlayScrollers(DrawingScroller::staticClass()));
        Scroller::setOverlayCompatibilityRule(DrawingScroller::staticClass(), nullptr);
        EXPECT_FALSE(Scroller::isCompatibleWithOverlayScrollers(DrawingScroller::staticClass()));
    }

    class ScrollViewTest : public ControlTest {
    protected:
        void SetUp() override
        {
            // The base fixture has to run first, as the window resized on the next line is its
            // window. At 400 by 300 the content area holds the scroll views placed by these tests,
            // the largest being 300 by 250.
            ControlTest::SetUp();
            window->setContentSize({ 400, 300 });
        }
        // The frame is 200 by 150 and both scrollers are 15 points thick, so in the legacy style
        // the visible part is 185 by 135. Each call replaces the fixture's document, so after a
        // second call the member refers to the newest view's document.
        Ref<ScrollView> scrollView(Size documentSize, ScrollerStyle style = ScrollerStyle::Legacy)
        {
            Ref<ScrollView> view = ScrollView::create(makeRect(20, 20, 200, 150));
            view->setScrollerStyle(style);
            view->setHasVerticalScroller(true);
            view->setHasHorizontalScroller(true);
            document = RecordingDocument::create(documentSize);
            view->setDocumentView(document);
            return place(view);
        }
        // The scroll position is the origin of the content view's bounds, expressed in document
        // coordinates.
        Point origin(const ScrollView& view) const { return view.contentView()->bounds().origin; }

        Ref<RecordingDocument> document;
    };

    // The scrollers have the same frames in both styles: 200 - 15 = 185 and 150 - 15 = 135, each
    // ending short of the 15-point corner. What differs is the content view, which gives up that
    // room in the legacy style and keeps the full 200 by 150 under overlay scrollers.
    TEST_F(ScrollViewTest, LegacyScrollersTakeRoomAndOverlayOnesLieOverTheContent)
    {
        struct Row {
            const char* name;
            ScrollerStyle style;
            Rect clip;
            Rect vertical;
            Rect horizontal;
        };
        const Row rows[] = {
            { "legacy", ScrollerStyle::Legacy, makeRect(0, 0, 185, 135), makeRect(185, 0, 15, 135),
                makeRect(0, 135, 185, 15) },
            { "overlay", ScrollerStyle::Overlay, makeRect(0, 0, 200, 150), makeRect(185, 0, 15, 135),
                makeRect(0, 135, 185, 15) },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Ref<ScrollView> view = scrollView({ 400, 400 }, row.style);
            EXPECT_EQ(view->contentView()->frame(), row.clip);
            EXPECT_EQ(view->verticalScroller()->frame(), row.vertical);
            EXPECT_EQ(view->horizontalScroller()->frame(), row.horizontal);
            EXPECT_EQ(view->scrollerCornerRect(), makeRect(185, 135, 15, 15));
            EXPECT_EQ(view->verticalScroller()->scrollerStyle(), row.style);
            // The window is shared by the rows, so each scroll view is taken out before the next
            // is placed at the same frame.
            view->removeFromSuperview();
        }
    }

    // The two scrollers depend on each other. A document 190 points wide fits in 200, but its
    // height of 300 calls for the vertical scroller, which leaves 185; 190 no longer fits, so the
    // horizontal one is needed too. Deciding each axis alone from the full 200 by 150 would miss
    // this. The corner has a width just when both are shown.
    TEST_F(ScrollViewTest, AutohidingShowsOnlyTheScrollersTheDocumentNeeds)
    {
        struct Row {
            const char* name;
            Size document;
            bool vertical;
            bool horizontal;
        };
        const Row rows[] = {
            { "fits", { 150, 100 }, false, false },
            { "taller only", { 150, 300 }, true, false },
            { "taller, and too wide once the vertical scroller takes its room", { 190, 300 }, true, true },
            { "wider only", { 300, 100 }, false, true },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Ref<ScrollView> view = scrollView(row.document);
            view->setAutohidesScrollers(true);
            EXPECT_EQ(!view->verticalScroller()->isHidden(), row.vertical);
            EXPECT_EQ(!view->horizontalScroller()->isHidden(), row.horizontal);
            EXPECT_EQ(view->scrollerCornerRect().size.width > 0, row.vertical && row.horizontal);
            view->removeFromSuperview();
        }
    }

    TEST_F(ScrollViewTest, ScrollEventsMoveByLinesOrPreciseDeltasAndTheScrollersFollow)
    {
        Ref<ScrollView> view = scrollView({ 400, 1000 });
        const Point inside = centreOf(*view);
        // A negative delta moves towards the document's end. Without a unit the delta counts
        // lines, and each line is 10 points.
        inject().scroll(*window, inside, 0, -3);
        run();
        EXPECT_EQ(origin(*view), (Point { 0, 30 })) << "three lines of 10 points down";
        inject().scroll(*window, inside, 0, -7.5, 0, ScrollDeltaUnit::Points);
        run();
        EXPECT_EQ(origin(*view), (Point { 0, 37.5 }));
        // The inversion flag does not turn the sign around: the same -7.5 adds another 7.5, from
        // 37.5 to 45. Negating it here would take the view back to 30.
        inject().scroll(*window, inside, 0, -7.5, 0, ScrollDeltaUnit::Points, ScrollInversion::Yes);
        run();
        EXPECT_EQ(origin(*view), (Point { 0, 45 })) << "the deltas already hold the content's direction";
        inject().scroll(*window, inside, -2, 0);
        run();
        EXPECT_EQ(origin(*view), (Point { 20, 45 }));
        // A scroller's value is the scrolled distance divided by the distance that can be
        // scrolled, 45 / 865 here, and not divided by the document's length. The knob's proportion
        // is the visible share, 135 / 1000. Mixing the two divisors would keep the value from
        // reaching 1 at the end.
        EXPECT_NEAR(view->verticalScroller()->doubleValue(), 45.0 / (1000 - 135), 1e-12);
        EXPECT_NEAR(view->verticalScroller()->knobProportion(), 135.0 / 1000, 1e-12);
        EXPECT_NEAR(view->horizontalScroller()->doubleValue(), 20.0 / (400 - 185), 1e-12);
        // One hundred lines would be 1000 points upwards, but 45 are left, so the position stops
        // at 0.
        inject().scroll(*window, inside, 0, 100);
        run();
        EXPECT_EQ(origin(*view).y, 0) << "no further than the document's start";
    }

    // The inner document is 100 points tall in a visible height of 150, so it has no vertical
    // room. The event's two lines then move the outer page by 20 points. Passing the event on
    // depends on nothing having moved, not on the inner view lacking a scroller: it has one.
    TEST_F(ScrollViewTest, AScrollThatMovesNothingGoesToTheEnclosingScrollView)
    {
        Ref<ScrollView> outer = ScrollView::create(makeRect(0, 0, 300, 250));
        outer->setHasVerticalScroller(true);
        Ref<View> page = RecordingDocument::create({ 285, 1000 });
        outer->setDocumentView(page);
        place(outer);
        Ref<ScrollView> inner = ScrollView::create(makeRect(10, 10, 200, 150));
        inner->setHasVerticalScroller(true);
        document = RecordingDocument::create({ 185, 100 });
        inner->setDocumentView(document);
        // The inner scroll view sits inside the outer one's document, which makes the outer view
        // the enclosing one when the event travels upwards.
        page->addSubview(inner);
        inject().scroll(*window, centreOf(*inner), 0, -2);
        run();
        EXPECT_EQ(origin(*inner).y, 0) << "the short document cannot move";
        EXPECT_EQ(origin(*outer).y, 20) << "so the page around it scrolls";
    }

    // This goes the full way from the mouse to the scroller's action and on to the scroll view.
    // For the knob the value is turned into a position: 113 points of travel give value 1, and 1 ×
    // (1000 - 135) = 865.
    TEST_F(ScrollViewTest, TheScrollerActionsScrollByKnobAndByPage)
    {
        Ref<ScrollView> view = scrollView({ 400, 1000 });
        Ref<Scroller> scroller = view->verticalScroller();
        const Rect knob = scroller->rectForPart(ScrollerParts::Knob);
        const Point grab = scroller->convertPointToView({ 7, midY(knob) }, nullptr);
        // The track is 131 points, the knob round(131 × 0.135) = 18: 113 points of room.
        inject().mouseDown(*window, grab);
        dragTo({ grab.x, grab.y - 113 });
        inject().mouseUp(*window, { grab.x, grab.y - 113 });
        run();
        EXPECT_EQ(origin(*view).y, 1000 - 135) << "the knob at the bottom shows the document's end";

        // Going back to the start also moves the knob back up. At the end of the document it
        // covers about 115 to 133, so a press at 120 would land on the knob; at the start it
        // covers 2 to 20 and the press is a page click.
        view->contentView()->scrollToPoint({ 0, 0 });
        const Point below = scroller->convertPointToView({ 7, 120 }, nullptr);
        inject().mouseDown(*window, below);
        inject().mouseUp(*window, below);
        run();
        EXPECT_EQ(origin(*view).y, 135 - 10) << "a page keeps 10 points of the last one";
    }

    // With no horizontal scroller the visible height is the full 150, so a page is 150 - 10 = 140
    // points. The document is long enough that the knob hardly moves in three pages and stays well
    // above the press at y = 140; otherwise the repeats would stop by themselves before the
    // release.
    TEST_F(ScrollViewTest, HeldPagesAndAutoscrollingAreScaledByTheRepeatMultiplier)
    {
        Ref<HalvingScrollView> view = HalvingScrollView::create(makeRect(20, 20, 200, 150));
        view->setHasVerticalScroller(true);
        document = RecordingDocument::create({ 185, 5000 });
        view->setDocumentView(document);
        place(view);
        Ref<Scroller> scroller = view->verticalScroller();
        const Point below = scroller->convertPointToView({ 7, 140 }, nullptr);
        std::vector<double> origins;
        // Each bounds change stands for one scroll step. The release is injected at the third,
        // which gives the click and two repeats; without it the press would go on paging.
        // Equality, not "at least", keeps the later scrolls in this test from injecting another
        // release.
        ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
            ViewBoundsDidChangeNotification, view->contentView(), [&](const Notification&) {
                origins.push_back(view->contentView()->bounds().origin.y);
                if (origins.size() == 3)
                    inject().mouseUp(*window, below);
            });
        inject().mouseDown(*window, below);
        run();
        ASSERT_EQ(origins.size(), 3u);
        EXPECT_EQ(origins[0], 140) << "the click itself: a whole page";
        EXPECT_EQ(origins[1] - origins[0], 70) << "each repeat: half a page";
        EXPECT_EQ(origins[2] - origins[1], 70);
        // Three steps but two requests: the first page is not scaled, so the multiplier is asked
        // for the repeats alone.
        ASSERT_EQ(view->asked.size(), 2u);
        EXPECT_GT(view->asked[0], 0.0) << "the time the press has been held";

        view->contentView()->scrollToPoint({ 0, 0 });
        // The requests made by the held press are dropped so that the autoscroll's single request
        // can be counted.
        view->asked.clear();
        // The visible area ends at y = 150, so y = 190 is 40 points beyond it. The event is passed
        // straight to autoscroll() and not injected, which leaves mouse tracking out of this part.
        const Point beyond = view->contentView()->convertPointToView({ 50, 150 + 40 }, nullptr);
        auto drag = Event::mouseEvent(EventType::LeftMouseDragged, beyond, 0, 0, window->windowNumber(), 0, 1, 1);
        EXPECT_TRUE(document->autoscroll(drag));
        EXPECT_EQ(origin(*view).y, 20) << "40 points beyond the edge, halved";
        EXPECT_EQ(view->asked.size(), 1u);
    }

    TEST_F(ScrollViewTest, OnlyTheVisiblePartOfTheDocumentIsDrawn)
    {
        Ref<ScrollView> view = scrollView({ 400, 5000 });
        view->contentView()->scrollToPoint({ 100, 2000 });
        // Placing and scrolling may already have caused drawing; clearing here limits the check to
        // the display that follows.
        document->drawn.clear();
        window->display();
        // The loop below would pass without checking anything if nothing had been drawn.
        ASSERT_FALSE(document->drawn.empty());
        const Rect visible = view->documentVisibleRect();
        EXPECT_EQ(visible, makeRect(100, 2000, 185, 135));
        // The union with a rectangle equals the visible part just when that rectangle lies inside
        // it, so a drawn area that sticks out on any side makes the comparison fail.
        for (const Rect& drawn : document->drawn)
            EXPECT_EQ(unionRect(visible, drawn), visible) << stringFromRect(drawn);
    }

    // In an unflipped document y grows upwards and the top is at y = 600. Showing the top 150
    // points means an origin of 450, although the scroller's value is 0. Scrolling down two lines
    // lowers the origin to 430, while the value rises to 20 / 450: the scroller's direction is the
    // opposite of the coordinate's.
    TEST_F(ScrollViewTest, AnUnflippedDocumentStartsAtItsTop)
    {
        Ref<ScrollView> view = ScrollView::create(makeRect(0, 0, 200, 150));
        view->setHasVerticalScroller(true);
        document = RecordingDocument::create({ 185, 600 }, false);
        view->setDocumentView(document);
        place(view);
        EXPECT_EQ(origin(*view), (Point { 0, 600 - 150 }));
        EXPECT_EQ(view->verticalScroller()->doubleValue(), 0) << "the knob at the top";
        view->scrollByLines(0, 2);
        EXPECT_EQ(origin(*view).y, 600 - 150 - 20) << "down, towards smaller y";
        EXPECT_NEAR(view->verticalScroller()->doubleValue(), 20.0 / 450, 1e-12);
    }

    // The return value tells whether anything moved. The rectangle ending at 520 is brought to the
    // bottom edge, so the origin is 520 - 135 = 385 and 385 to 520 is visible. The one at 400 to
    // 420 lies within that and moves nothing. The last is above and to the right, so it meets the
    // top edge at 100 and the right edge at 350 - 185 = 165.
    TEST_F(ScrollViewTest, ScrollingARectIntoViewMovesAsLittleAsItCan)
    {
        Ref<ScrollView> view = scrollView({ 400, 1000 });
        EXPECT_TRUE(document->scrollRectToVisible(makeRect(0, 500, 10, 20)));
        EXPECT_EQ(origin(*view), (Point { 0, 520 - 135 })) << "its bottom edge at the bottom";
        EXPECT_FALSE(document->scrollRectToVisible(makeRect(0, 400, 10, 20))) << "already visible";
        EXPECT_TRUE(document->scrollRectToVisible(makeRect(300, 100, 50, 10)));
        EXPECT_EQ(origin(*view), (Point { 350 - 185, 100 }));
    }

    TEST_F(ScrollViewTest, TheDocumentDrawsTheFocusRingWhileItIsFirstResponder)
    {
        Ref<ScrollView> view = scrollView({ 400, 400 });
        window->display();
        EXPECT_TRUE(document->rings.empty());
        ASSERT_TRUE(window->makeFirstResponder(document));
        // The scroll view is marked here because displayIfNeeded() draws just what is marked, and
        // the hook is reached through the scroll view's drawing.
        view->setNeedsDisplay(true);
        window->displayIfNeeded();
        ASSERT_FALSE(document->rings.empty());
        EXPECT_EQ(document->rings.back(), view->bounds());
        document->rings.clear();
        // The document is still first responder at this point, so it is the ring type alone that
        // keeps the hook from being called.
        view->setFocusRingType(FocusRingType::None);
        window->displayIfNeeded();
        EXPECT_TRUE(document->rings.empty());
    }

    // The key path has two links, the scroller and its frame, and a change of either must be
    // heard. The observer therefore has to move to the new scroller when the first link changes.
    // Counts are compared with "at least" and "greater" because one resize may report more than
    // one change.
    TEST_F(ScrollViewTest, TheScrollersFramesAreObservableByKeyPath)
    {
        Ref<ScrollView> view = scrollView({ 400, 400 });
        int heard = 0;
        KeyValueObservationToken token = view->observe("verticalScroller.frame", KeyValueObservingOptions::New,
            [&](const std::string&, const KeyValueChange&) { ++heard; });
        view->setFrameSize({ 220, 160 });
        EXPECT_GE(heard, 1) << "the scroller moved with the resize";
        const int before = heard;
        Ref<Scroller> replacement = Scroller::create(makeRect(0, 0, 15, 50));
        view->setVerticalScroller(replacement);
        EXPECT_GT(heard, before) << "a new scroller is a new value";
        const int afterReplacing = heard;
        replacement->setFrame(makeRect(0, 0, 15, 60));
        EXPECT_GT(heard, afterReplacing) << "and its own frame is observed from then on";
        // A replacement is also wired up by the setter: its target becomes the scroll view,
        // without which its actions would scroll nothing.
        EXPECT_EQ(replacement->target(), view);
    }

    // The style is settled per scroller. The view asks for overlay, the incompatible one falls
    // back to legacy, and its neighbour keeps overlay, so one view can hold both styles at once.
    TEST_F(ScrollViewTest, ScrollersWhoseClassIsNotOverlayCompatibleStayLegacy)
    {
        Ref<ScrollView> view = scrollView({ 400, 400 }, ScrollerStyle::Overlay);
        view->setVerticalScroller(DrawingScroller::create(makeRect(0, 0, 15, 100)));
        EXPECT_EQ(view->verticalScroller()->scrollerStyle(), ScrollerStyle::Legacy);
        EXPECT_EQ(view->horizontalScroller()->scrollerStyle(), ScrollerStyle::Overlay);
        // Setting overlay first makes the next call a real change whatever the preference was
        // before. The view then takes on the new preference although its own style had been set
        // explicitly. The last value stays in force, as the preference is shared by all scrollers.
        Scroller::setPreferredScrollerStyle(ScrollerStyle::Overlay);
        Scroller::setPreferredScrollerStyle(ScrollerStyle::Legacy);
        EXPECT_EQ(view->scrollerStyle(), ScrollerStyle::Legacy) << "the scroll view follows the preference";
        EXPECT_EQ(view->horizontalScroller()->scrollerStyle(), ScrollerStyle::Legacy);
    }

    // A document with a header above it and a view for the corner beside the header.
    class HeaderedDocument : public View, public ScrollViewHeaderSource {
        // The scroll view finds the header through the second base class. The corner view starts
        // with an empty frame, so any size it has later was given by the scroll view's layout; the
        // header is as wide as the document so that both can scroll sideways together.
        PLAT_OBJECT(HeaderedDocument, View)
    public:
        static Ref<HeaderedDocument> create()
        {
            auto view = makeObject<HeaderedDocument>(makeRect(0, 0, 500, 800));
            view->header = View::create(makeRect(0, 0, 500, 20));
            view->corner = View::create(Rect {});
            return view;
        }
        bool isFlipped() const override { return true; }
        Ref<View> headerViewForScrollView() const override { return header; }
        Ref<View> cornerViewForScrollView() const override { return corner; }
        Ref<View> header;
        Ref<View> corner;

    protected:
        explicit HeaderedDocument(const Rect& frame)
            : View(frame)
        {
        }
    };
    PLAT_DEFINE_CLASS(HeaderedDocument)

    TEST_F(ScrollViewTest, AHeaderSitsAboveTheContentAndScrollsSidewaysWithIt)
    {
        Ref<ScrollView> view = ScrollView::create(makeRect(0, 0, 200, 150));
        view->setHasVerticalScroller(true);
        view->setHasHorizontalScroller(true);
        Ref<HeaderedDocument> doc = HeaderedDocument::create();
        view->setDocumentView(doc);
        place(view);
        EXPECT_EQ(view->contentView()->frame(), makeRect(0, 20, 185, 115));
        const Ref<View> headerClip = doc->header->superview();
        ASSERT_TRUE(headerClip);
        EXPECT_EQ(headerClip->frame(), makeRect(0, 0, 185, 20));
        EXPECT_EQ(doc->corner->frame(), makeRect(185, 0, 15, 20));
        EXPECT_FALSE(doc->corner->isHidden());
        // The content moves by 30 and 20 points. The header's clip follows the first figure alone;
        // if it followed both, the 20-point header would be scrolled out of its own clip.
        view->scrollByLines(3, 2);
        EXPECT_EQ(headerClip->bounds().origin, (Point { 30, 0 })) << "sideways only";
    }

} // namespace
} // namespace test
