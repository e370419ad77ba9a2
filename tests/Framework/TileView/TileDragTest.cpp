// Reordering by dragging, the drag threshold, the drop index and sliding, drags out and drops.
#include "TileViewTestSupport.h"

#include "Platform/Foundation/EventQueue.h"

#include <cmath>

using namespace plat;
using namespace tiletest;

namespace {

// mouseDown takes the events that follow it from the queue, so the tests put the drags and the
// mouse-up there before they call it.
class TileDragTest : public TileViewTest { };

TEST_F(TileDragTest, ADragDownBySixtyPointsPutsAAfterB)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), { 50, 50, 50 });
    Ref<RecordingDelegate> delegate = RecordingDelegate::create();
    delegate->implemented = { HCTileViewDelegateCall::CanMoveTile, HCTileViewDelegateCall::DidMoveTile };
    view->setDelegate(delegate);
    // The middle of A, which covers y 0 to 50. Positions are converted because events carry window
    // coordinates.
    const Point start = inWindow(*view, { 50, 25 });
    // The first drag crosses the 10-point threshold; the second puts the pointer at y = 85, past
    // B's middle (75) and short of C's (125).
    dragTo(inWindow(*view, { 50, 45 }));
    dragTo(inWindow(*view, { 50, 85 }));
    mouseUp(inWindow(*view, { 50, 85 }));
    view->mouseDown(mouseDownEvent(start));
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "B", "A", "C" }));
    // In "can" the number is the destination; in "move" it is the old index and then the new one.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "can 1", "can 1", "move A 0 1" }));
    EXPECT_EQ(view->_dropIndex(), NotFound);
    EXPECT_EQ(view->_dragSourceIndexIfMoving(), NotFound);
    // A now starts where B, 50 points high, ends.
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame().origin.y, 50);
    EXPECT_TRUE(view->selectionIndexes().isEmpty()) << "a reorder selects nothing";
}

TEST_F(TileDragTest, ADragAcrossTheAxisWithoutAWritingDelegateSelects)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), { 50, 50 });
    const Point start = inWindow(*view, { 50, 25 });
    // 30 points across and 3 down: the tiles are stacked vertically, so this is no reorder. With
    // no delegate to write the tile for a drag out, the gesture ends as a click that selects A.
    dragTo(inWindow(*view, { 80, 28 }));
    mouseUp(inWindow(*view, { 80, 28 }));
    view->mouseDown(mouseDownEvent(start));
    EXPECT_EQ(view->selectionIndexes(), IndexSet(0));
    // The queue is shared, so events left in it could reach the next test.
    EventQueue::shared().reset();
}

TEST_F(TileDragTest, TheDropIndexFollowsTheMiddlesOfTheOtherTiles)
{
    // Laid out in a row, the tiles have their middles at x = 25, 75 and 125.
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 300, 40), { 50, 50, 50 }, 0);
    struct Case {
        double x;
        std::uint64_t index;
    };
    // The index is the number of middles passed: 30 is past one, 80 past two. At 290, beyond the
    // last tile's end at 150, it stays at 3.
    for (const Case& c : { Case { 10, 0 }, Case { 30, 1 }, Case { 80, 2 }, Case { 130, 3 }, Case { 290, 3 } })
        EXPECT_EQ(view->_dropIndexFromLocalPoint({ c.x, 20 }), c.index) << c.x;
    // Only the position along the row is limited, to 0 at one end and 300 - 50 = 250 at the other.
    // The y of 5 is kept.
    EXPECT_EQ(view->_constrainProposedTileFrame(makeRect(-20, 5, 50, 40)), makeRect(0, 5, 50, 40));
    EXPECT_EQ(view->_constrainProposedTileFrame(makeRect(280, 0, 50, 40)), makeRect(250, 0, 50, 40));
}

TEST_F(TileDragTest, ADropFromElsewhereOpensAGapOverTheSlidingTime)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 200), { 50, 50, 50 });
    view->setAnimationEnabled(true);
    Ref<RecordingDelegate> delegate = RecordingDelegate::create();
    delegate->implemented = { HCTileViewDelegateCall::AcceptDrop };
    view->setDelegate(delegate);
    FakeDraggingInfo info;
    // The source is something other than the view, since the view refuses a drag that it started
    // itself.
    info.source = delegate;
    info.image = Image::create({ 50, 50 });
    info.location = inWindow(*view, { 50, 60 });
    EXPECT_EQ(view->draggingEntered(info), DragOperationMask::Copy);
    // y = 60 is past A's middle (25) but short of B's (75).
    EXPECT_EQ(view->_dropIndex(), 1u);
    // Taken from the dragged image, which is 50 points high; this is the size of the gap.
    EXPECT_EQ(view->_draggedItemLength(), 50);
    // A detour to index 0, above A's middle, and back to index 1. B must still be bound for 50 +
    // 50 = 100 afterwards.
    info.location = inWindow(*view, { 50, 10 });
    view->draggingUpdated(info);
    info.location = inWindow(*view, { 50, 60 });
    view->draggingUpdated(info);
    // 0.07 * (ln 26 + 1), about 0.298 seconds, for the 50-point gap.
    Ref<HCTileBackgroundView> b = view->tileAtIndex(1)->_backgroundView();
    EXPECT_EQ(view->_slidingAnimation().destinationForView(b), (Point { 0, 100 }));
    // Five frames in (0.0833 s, 28% of the time) the eased slide has gone 0.5 - 0.5 cos(0.28 pi),
    // 18% of the way: 59 in whole points, where a linear slide would be at 64.
    runFor(0.09);
    EXPECT_EQ(b->frame().origin.y, 59);
    // 0.09 + 0.26 = 0.35 seconds, more than the 0.298 the slide takes, so B has arrived.
    runFor(0.26);
    EXPECT_EQ(b->frame().origin.y, 100);
    EXPECT_TRUE(view->performDragOperation(info));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "accept 1" }));
    // Clears the drop index and closes the gap. The delegate accepted the drop but added no tile,
    // so B returns to 50.
    view->concludeDragOperation(info);
    EXPECT_EQ(view->_dropIndex(), NotFound);
    runFor(0.35);
    EXPECT_EQ(b->frame().origin.y, 50) << "slid back";
    // The view refuses its own drags.
    info.source = view;
    EXPECT_EQ(view->draggingEntered(info), DragOperationMask::None);
}

TEST_F(TileDragTest, TheThresholdPutsTheDecidingEventsBack)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), { 50 });
    const Point start = inWindow(*view, { 50, 25 });
    // Offsets of 3, 5 and 6 points all stay below the threshold of 10, and the mouse-up then
    // decides against a drag.
    dragTo({ start.x + 3, start.y });
    dragTo({ start.x + 5, start.y });
    dragTo({ start.x + 6, start.y });
    mouseUp({ start.x + 6, start.y });
    // The wait has no time limit, so the queue must already hold an event that settles it.
    EXPECT_FALSE(view->_dragShouldBeginFromMouseDown(mouseDownEvent(start), DistantFuture, 10, 10));
    std::vector<Point> back;
    for (const Ref<Event>& event : EventQueue::shared().events())
        back.push_back(event->locationInWindow());
    // The first drag, the last drag and the mouse-up are put back for whoever handles the click;
    // the drag at 5 points in between is dropped.
    EXPECT_EQ(
        back, (std::vector<Point> { { start.x + 3, start.y }, { start.x + 6, start.y }, { start.x + 6, start.y } }));
    EventQueue::shared().reset();
    // 12 points pass the threshold at once, so a single event decides, and it alone is put back.
    dragTo({ start.x, start.y + 12 });
    EXPECT_TRUE(view->_dragShouldBeginFromMouseDown(mouseDownEvent(start), DistantFuture, 10, 10));
    EXPECT_EQ(EventQueue::shared().events().size(), 1u);
    EventQueue::shared().reset();
}

} // namespace

namespace {

TEST_F(TileDragTest, ADragOutThatEndsNowhereSlidesBackAndTellsTheDelegate)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), { 50, 50 });
    Ref<RecordingDelegate> delegate = RecordingDelegate::create();
    delegate->implemented = { HCTileViewDelegateCall::WriteTiles, HCTileViewDelegateCall::DraggingEnded,
        HCTileViewDelegateCall::CanReorderTile };
    delegate->canReorder = false;
    view->setDelegate(delegate);
    // Both tiles are selected, so dragging A takes B along: "(0-1)" in the calls is this index
    // range.
    view->setSelectionIndexes(IndexSet { 0, 1 });
    // Along the axis, but the delegate refuses the reorder: the drag goes out with the selection.
    const Point start = inWindow(*view, { 50, 25 });
    dragTo(inWindow(*view, { 50, 60 }));
    // Far outside the view, where nothing takes the drop, so the session slides the image back.
    mouseUp({ 900, 900 });
    view->mouseDown(mouseDownEvent(start));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "write (0-1)", "ended (0-1)" }));
    // Stops here if no session was started, before the next line uses it.
    ASSERT_TRUE(DraggingSession::last());
    EXPECT_TRUE(DraggingSession::last()->didSlideBack());
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "B" })) << "nothing reordered";
    // A delegate that writes nothing leaves the click to select.
    delegate->writes = false;
    delegate->calls.clear();
    // False tells the caller that no drag took place. The delegate was still asked, and for both
    // indexes, because tile 1 belongs to the selection.
    EXPECT_FALSE(view->_dragTile(view->tileAtIndex(1), mouseDownEvent(start)));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "write (0-1)" })) << "the selection holds the tile";
    EventQueue::shared().reset();
}

} // namespace
