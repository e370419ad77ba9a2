// Adding, inserting, removing (with the fade) and moving tiles, and the key-view chain.
#include "TileViewTestSupport.h"

#include "Platform/UI/Button.h"

using namespace plat;
using namespace tiletest;

namespace {

// Adds nothing to the shared fixture; it only groups these tests under their own name.
class TileCollectionTest : public TileViewTest { };

TEST_F(TileCollectionTest, InsertingSkipsTilesAlreadyPresent)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), { 20, 20 });
    Ref<HCTile> x = makeTile("X"), y = makeTile("Y");
    // A and B are already in the view and are skipped without using up a position: X goes to 1 and
    // Y to 2. Had B counted, Y would have ended up behind it.
    view->insertTiles({ view->tileAtIndex(0), x, view->tileAtIndex(1), y }, 1);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "X", "Y", "B" }));
    // Null is accepted by both calls and changes nothing, so the count below stays at 4.
    view->addTile(nullptr);
    view->removeTile(nullptr);
    EXPECT_EQ(view->numberOfTiles(), 4u);
    EXPECT_EQ(view->tileWithIdentifier(Value("Y")), y);
    EXPECT_EQ(view->tileWithIdentifier(Value("none")), nullptr);
    EXPECT_EQ(x->tileView(), view);
}

TEST_F(TileCollectionTest, MovesFollowTheDelegate)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), { 20, 30, 40 });
    Ref<RecordingDelegate> delegate = RecordingDelegate::create();
    delegate->implemented = { HCTileViewDelegateCall::DidMoveTile, HCTileViewDelegateCall::CanMoveTile };
    view->setDelegate(delegate);
    view->moveTileToIndex(view->tileAtIndex(0), 2);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "B", "C", "A" }));
    view->moveTileToIndex(view->tileAtIndex(1), 0);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "C", "B", "A" }));
    // A now lies below C (40 points) and B (30), hence 70.
    EXPECT_EQ(view->tileAtIndex(2)->_backgroundView()->frame().origin.y, 70);
    // From here no move succeeds: the delegate refuses index 1, the next call names the tile's own
    // index, and Z is not in the view. Each still leaves a "can" entry, which holds the
    // destination index.
    delegate->refusedIndex = 1;
    view->moveTileToIndex(view->tileAtIndex(0), 1);
    view->moveTileToIndex(view->tileAtIndex(0), 0);
    view->moveTileToIndex(makeTile("Z"), 0);
    // Asked before every move, also of a tile the view does not hold.
    EXPECT_EQ(delegate->calls,
        (std::vector<std::string> { "can 2", "move A 0 2", "can 0", "move C 1 0", "can 1", "can 0", "can 0" }));
}

TEST_F(TileCollectionTest, RemovalFadesWhileTheTileStillCountsAmongAllTiles)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), { 20, 30, 40 });
    Ref<RecordingDelegate> delegate = RecordingDelegate::create();
    delegate->implemented = { HCTileViewDelegateCall::DidRemoveTile };
    view->setDelegate(delegate);
    view->setAllowsEmptySelection(false);
    // B is the only selected tile. Removing it leaves the selection empty even though empty
    // selection is disallowed; no neighbour is picked in its place.
    view->setSelectionIndexes(IndexSet(1));
    view->setAnimationEnabled(true);
    Ref<HCTile> b = view->tileAtIndex(1);
    view->removeTile(b);
    EXPECT_EQ(view->numberOfTiles(), 2u);
    EXPECT_EQ(view->_numberOfAllTiles(), 3u);
    // The delegate hears of the removal only after the fade, so nothing is recorded yet.
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(view->selectionIndexes().isEmpty()) << "the rebuilt selection is empty";
    // Long enough for the fade to finish. Only then does B lose its tile view and its background
    // view its superview.
    runFor(0.4);
    EXPECT_EQ(view->_numberOfAllTiles(), 2u);
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "remove B" }));
    EXPECT_FALSE(b->isSelected());
    EXPECT_EQ(b->tileView(), nullptr);
    EXPECT_EQ(b->_existingBackgroundView()->superview(), nullptr);
    // C moves up from 20 + 30 = 50 to 20, directly below A.
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame().origin.y, 20);
}

TEST_F(TileCollectionTest, NeighboursSkipTheTileBeingReordered)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), { 20, 20, 20, 20 });
    EXPECT_EQ(view->_tileBeforeIndex(0, false), nullptr);
    EXPECT_EQ(view->_tileBeforeIndex(2, false), view->tileAtIndex(1));
    EXPECT_EQ(view->_tileAfterIndex(3, false), nullptr);
    // No tile is being dragged here, so passing true skips nothing and the neighbour of 1 is still
    // 2.
    EXPECT_EQ(view->_tileAfterIndex(1, true), view->tileAtIndex(2));
}

// A tile whose view holds two buttons, the tile's own key-view loop.
Ref<HCTile> tileWithButtons(const std::string& name)
{
    Ref<View> content = View::create(makeRect(0, 0, 200, 40));
    // The order matters: the button at x = 100 is added second, which makes it subview 1 and the
    // tile's last key view.
    for (double x : { 10.0, 100.0 })
        content->addSubview(Button::create(makeRect(x, 10, 60, 20)));
    Ref<HCTile> tile = HCTile::createWithView(content);
    tile->setIdentifier(Value(name));
    return tile;
}

TEST_F(TileCollectionTest, TheTilesAreSplicedIntoTheKeyViewChain)
{
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 200, 200));
    view->setAnimationEnabled(false);
    Ref<View> after = Button::create(makeRect(250, 10, 60, 20));
    window->contentView()->addSubview(view);
    window->contentView()->addSubview(after);
    // Set before tiles are added, so the view has a view to lead back to after its last tile.
    view->setNextKeyView(after);
    Ref<HCTile> a = tileWithButtons("A"), b = tileWithButtons("B");
    view->addTile(a);
    view->addTile(b);
    // The chain runs from the tile view to A's view, through A's buttons to B's view, and from B's
    // last button to the view that originally followed.
    EXPECT_EQ(view->nextKeyView(), a->view());
    EXPECT_EQ(a->_lastKeyView(), a->view()->subviews()[1]);
    EXPECT_EQ(a->_lastKeyView()->nextKeyView(), b->view());
    EXPECT_EQ(b->_lastKeyView()->nextKeyView(), after);
    EXPECT_EQ(view->_originalNextKeyView(), after);
    after->removeFromSuperview();
    EXPECT_EQ(view->_originalNextKeyView(), nullptr) << "it left the window";
    // A view inside one of the tiles cannot be the original next view, whereas null, meaning that
    // nothing follows, is accepted.
    EXPECT_FALSE(view->_isViewValidOriginalNextKeyView(a->view()->subviews()[0]));
    EXPECT_TRUE(view->_isViewValidOriginalNextKeyView(nullptr));
}

} // namespace
