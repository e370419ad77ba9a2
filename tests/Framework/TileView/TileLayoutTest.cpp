// The tile model, the tile view's defaults and its layout: positions, spacing, resize to fit,
// fitting a scroll view, orientation changes, expanding and collapsing, and index checks.
#include "TileViewTestSupport.h"

#include "Platform/Foundation/Exception.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/ScrollView.h"

using namespace plat;
using namespace tiletest;

namespace {

// A host's tile whose view comes from a nib named like the class.
class HostTile : public HCTile {
    // HCTile plus a nib name and nothing else, so tests using it can tell what depends on the
    // class of a tile rather than on its contents.
    PLAT_OBJECT(HostTile, HCTile)
public:
    static Ref<HostTile> create()
    {
        auto tile = makeObject<HostTile>();
        return tile;
    }

protected:
    // The name given here must equal the one the nib test registers its builder under, because the
    // lookup goes by this string.
    HostTile()
        : HCTile("HostTile", nullptr)
    {
    }
};
PLAT_DEFINE_CLASS(HostTile)

class TileLayoutTest : public TileViewTest {
protected:
    // A column of one 100-point tile as the document of a 300-point scroll view in the window.
    Ref<ScrollView> columnInScrollView()
    {
        // The scroll view has to be inside the window before its document gets tiles, so the
        // column is laid out under the conditions the tests check.
        Ref<ScrollView> scrollView = ScrollView::create(makeRect(0, 0, 200, 300));
        scrollView->setHasVerticalScroller(false);
        window->contentView()->addSubview(scrollView);
        // Only 10 points high at first, so a column as high as the scroll view's content can only
        // come from fitting, not from the frame given here.
        Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 200, 10));
        // Without animation a frame has its final value as soon as the call that changes it
        // returns.
        view->setAnimationEnabled(false);
        scrollView->setDocumentView(view);
        view->addTile(makeTile("A", { 200, 100 }));
        return scrollView;
    }
};

TEST_F(TileLayoutTest, NewTilesAndTileViewsHaveTheirDefaults)
{
    // Read straight after creation, before any setter runs, so these are the values a host gets
    // without configuring anything.
    Ref<HCTile> tile = HCTile::create();
    EXPECT_TRUE(tile->isEnabled());
    EXPECT_TRUE(tile->isExpanded());
    EXPECT_FALSE(tile->isSelected());
    EXPECT_EQ(tile->nibName(), "HCTile");
    // A null event is enough here: the default answer does not depend on the click.
    EXPECT_TRUE(tile->shouldHandleMouseDown(nullptr));
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 100, 100));
    EXPECT_EQ(view->orientation(), 1u);
    EXPECT_TRUE(view->canReorderTiles());
    EXPECT_TRUE(view->allowsSelection());
    EXPECT_TRUE(view->allowsMultipleSelection());
    EXPECT_TRUE(view->allowsEmptySelection());
    EXPECT_TRUE(view->isAnimationEnabled());
    EXPECT_TRUE(view->isFlipped());
    EXPECT_EQ(view->intertileSpacing(), (Size { 0, 0 }));
    EXPECT_EQ(view->dividerStyle(), 0u);
    EXPECT_EQ(view->backgroundStyle(), 0u);
    EXPECT_EQ(view->tileAutoresizingStyle(), 0u);
    // Index 0 is a real position, so having no drop position needs the separate value NotFound.
    EXPECT_EQ(view->_dropIndex(), NotFound);
    // Drags within the application may do anything by default, while drags to other applications
    // are offered no operation.
    EXPECT_EQ(view->draggingSourceOperationMaskForLocal(true), DragOperationMask::Every);
    EXPECT_EQ(view->draggingSourceOperationMaskForLocal(false), DragOperationMask::None);
    EXPECT_EQ(view->numberOfColumns(), 0u);
}

TEST_F(TileLayoutTest, ATileKeepsItsFirstViewAndAnEqualDataObject)
{
    Ref<View> first = View::create(makeRect(0, 0, 10, 10));
    Ref<HCTile> tile = HCTile::createWithView(first);
    // Once a tile has a view, neither another view nor null replaces it.
    tile->setView(View::create());
    tile->setView(nullptr);
    EXPECT_EQ(tile->view(), first);
    Ref<HCTile> bare = HCTile::createWithTileNibName("");
    // Null is also accepted by a tile that has no view yet, and leaves it without one.
    bare->setView(nullptr);
    EXPECT_EQ(bare->view(), nullptr);
    tile->setDataObject(Value("text"));
    // A separate Value with the same content, so the second call hands over something equal but
    // not the same variable.
    const Value equal("text");
    tile->setDataObject(equal);
    EXPECT_EQ(tile->dataObject(), equal);
    // Without an expandable view nothing changes, not even the flag.
    tile->setExpanded(false);
    EXPECT_TRUE(tile->isExpanded());
}

TEST_F(TileLayoutTest, ASubclassLoadsTheNibNamedLikeItselfAndLogsAMissingOutlet)
{
    Ref<View> loaded = View::create(makeRect(0, 0, 30, 20));
    Ref<Object> extra = View::create();
    // The lambda captures this test's locals by reference, so the builder must not stay registered
    // after the test returns. The call that unregisters all builders at the end takes care of
    // that.
    Nib::registerBuilder(nullptr, "HostTile", [&](NibLoading& nib) {
        nib.addTopLevelObject(loaded);
        nib.addTopLevelObject(extra);
        // The nib's owner is the tile being created. Calling setView on it does what connecting
        // the view outlet would do.
        static_cast<HCTile&>(*nib.owner()).setView(loaded);
    });
    Ref<HostTile> tile = HostTile::create();
    EXPECT_EQ(tile->view(), loaded);
    EXPECT_EQ(tile->initialFirstResponder(), loaded) << "made by awakeFromNib";
    // Paths are no nib names, even when a builder happens to be registered under one.
    for (const char* path : { "/tmp/HostTile", "../HostTile", "Sub/HostTile" }) {
        // This builder would connect a view if it ran, so the null view below shows that the path
        // was refused before any lookup.
        Nib::registerBuilder(
            nullptr, path, [&](NibLoading& nib) { static_cast<HCTile&>(*nib.owner()).setView(loaded); });
        m_log.expect(
            std::string("HCTile created from nib named \"") + path + "\" and the view outlet was not connected.");
        EXPECT_EQ(HCTile::createWithTileNibName(path)->view(), nullptr) << path;
    }
    // Registering under the same name takes the place of the first builder. This one connects
    // nothing, so the tile ends up without a view and the message is logged.
    Nib::registerBuilder(nullptr, "HostTile", [](NibLoading&) {});
    m_log.expect("HCTile created from nib named \"HostTile\" and the view outlet was not connected.");
    EXPECT_EQ(HostTile::create()->view(), nullptr);
    Nib::unregisterAllBuilders();
}

TEST_F(TileLayoutTest, EmptyTilesArePlainTilesWithBareViews)
{
    // A bare view is a plain View without subviews; this one has a child and therefore counts as
    // content.
    Ref<View> withSubview = View::create();
    withSubview->addSubview(View::create());
    // With no builders left, HostTile gets no view at all, which the last check of this test
    // relies on.
    Nib::unregisterAllBuilders();
    EXPECT_TRUE(_isTileEmpty(nullptr));
    EXPECT_TRUE(_isTileEmpty(HCTile::createWithTileNibName("")));
    EXPECT_TRUE(_isTileEmpty(HCTile::createWithView(View::create())));
    EXPECT_FALSE(_isTileEmpty(HCTile::createWithView(withSubview)));
    EXPECT_FALSE(_isTileEmpty(HCTile::createWithView(ScrollView::create(makeRect(0, 0, 10, 10)))));
    // Creating a HostTile without its nib logs the missing outlet, which is not the subject here.
    m_log.allowAny();
    // This tile has no view, like the empty one made from the nib name "", yet it is not empty:
    // being a subclass of HCTile is enough.
    EXPECT_FALSE(_isTileEmpty(HostTile::create()));
}

TEST_F(TileLayoutTest, BackgroundViewsHoldTheSpacingAndTheTileViewCentresItsView)
{
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 200, 300));
    view->setAnimationEnabled(false);
    // Set before the tiles are added, so each background view is made with the spacing: heights
    // 20, 30 and 40 become 30, 40 and 50, starting at 0, 30 and 70.
    view->setIntertileSpacing({ 0, 10 });
    window->contentView()->addSubview(view);
    for (double h : { 20.0, 30.0, 40.0 })
        view->addTile(makeTile("t", { 200, h }));
    std::vector<Rect> frames;
    for (const Ref<HCTile>& tile : view->tiles())
        frames.push_back(tile->_backgroundView()->frame());
    EXPECT_EQ(
        frames, (std::vector<Rect> { makeRect(0, 0, 200, 30), makeRect(0, 30, 200, 40), makeRect(0, 70, 200, 50) }));
    EXPECT_EQ(view->tileAtIndex(0)->view()->frame().origin, (Point { 0, 0 })) << "until resized";
    // The background view is now 40 points high. Less the spacing of 10, the tile's view gets 30,
    // and half the spacing above it puts it at y 5.
    view->tileAtIndex(0)->_backgroundView()->setFrameSize({ 200, 40 });
    EXPECT_EQ(view->tileAtIndex(0)->view()->frame(), makeRect(0, 5, 200, 30));
    // The first background view grew from 30 to 40 points, so the second moves from 30 to 40.
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame().origin.y, 40) << "the later tiles follow";
    // The tile's view growing grows its background view by the spacing.
    view->tileAtIndex(2)->view()->setFrameSize({ 200, 60 });
    EXPECT_EQ(view->tileAtIndex(2)->_backgroundView()->frame().size, (Size { 200, 70 }));
}

TEST_F(TileLayoutTest, ResizeToFitSharesTheLengthWithTheRemainderLast)
{
    struct Case {
        int tiles;
        std::vector<double> widths;
    };
    // Widths are whole points: 1000 / 3 is 333.33, so two tiles get 333 and the last takes 334,
    // which brings the sum back to exactly 1000. Four tiles divide evenly.
    for (const Case& c : { Case { 4, { 250, 250, 250, 250 } }, Case { 3, { 333, 333, 334 } } }) {
        // Orientation 0 makes a row, so the length being shared is the width. The tiles start at
        // 50 points each, 200 or 150 in all, far from filling the view.
        Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 1000, 60), std::vector<double>(c.tiles, 50), 0);
        view->setTileAutoresizingStyle(1);
        // Called directly so the result does not depend on some other event triggering the resize.
        view->_autoresizeTiles();
        std::vector<double> widths;
        for (const Ref<HCTile>& tile : view->tiles())
            widths.push_back(tile->_backgroundView()->frame().size.width);
        EXPECT_EQ(widths, c.widths);
        // Leaves the window's content view free for the tile view of the next case.
        view->removeFromSuperview();
    }
    // No tiles: nothing to share, but no division by zero either.
    Ref<HCTileView> empty = tileViewInWindow(makeRect(0, 0, 1000, 60), {}, 0);
    empty->setTileAutoresizingStyle(1);
    empty->_autoresizeTiles();
    // With no tile frames to compare, the pending redraw is the visible sign that the call ran to
    // its end.
    EXPECT_TRUE(empty->needsDisplay());
}

TEST_F(TileLayoutTest, AColumnFillsItsScrollViewAndGrowsWithItsTiles)
{
    Ref<ScrollView> scrollView = columnInScrollView();
    Ref<HCTileView> view = objectCast<HCTileView>(scrollView->documentView());
    // The single tile needs 100 points, so the height comes from the scroll view and not from the
    // tiles.
    EXPECT_EQ(view->frame().size.height, scrollView->contentSize().height);
    view->addTile(makeTile("B", { 200, 400 }));
    // The tiles now need 100 + 400 = 500 points, more than the scroll view shows, so their sum
    // decides the height.
    EXPECT_EQ(view->frame().size.height, 500);
    EXPECT_TRUE(view->shouldResizeToFit());
}

TEST_F(TileLayoutTest, TheEndOfALiveResizeFitsTheColumnToItsScrollViewAgain)
{
    Ref<ScrollView> scrollView = columnInScrollView();
    Ref<HCTileView> view = objectCast<HCTileView>(scrollView->documentView());
    // During a live resize the column is not refitted at once, so the height set below survives
    // until the resize ends.
    window->startLiveResize();
    // Shrunk meanwhile by someone else, with no frame change of the scroll view to answer.
    view->setFrameSize({ 200, 120 });
    EXPECT_EQ(view->frame().size.height, 120);
    // Nothing else changes between the two height checks, so the refit has to come from this call.
    window->endLiveResize();
    EXPECT_EQ(view->frame().size.height, scrollView->contentSize().height);
}

TEST_F(TileLayoutTest, ChangingTheOrientationTurnsWidthsIntoHeights)
{
    // In a row each tile is 80 wide and as high as the view, so the second starts at x 80.
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 300, 60), { 80, 80 }, 0);
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame(), makeRect(80, 0, 80, 60));
    // The extent along the layout direction is carried over: a width of 80 becomes a height of 80,
    // while the other side takes the view's full width of 300.
    view->setOrientation(1);
    EXPECT_EQ(view->tileAtIndex(0)->_backgroundView()->frame().size, (Size { 300, 80 }));
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame(), makeRect(0, 80, 300, 80));
}

TEST_F(TileLayoutTest, IndexesBeyondTheTilesRaiseARangeException)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 100, 100), { 20, 20 });
    // With two tiles the valid indexes are 0 and 1. Index 2 is the first one outside and 5 lies
    // further out.
    for (std::uint64_t index : { 2ull, 5ull }) {
        try {
            view->tileAtIndex(index);
            // Reached only if tileAtIndex returns, since a missing exception would otherwise let
            // the test pass unnoticed.
            ADD_FAILURE() << "no exception for " << index;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), ExceptionName::Range);
            EXPECT_EQ(e.reason(), view->description() + ": index (" + std::to_string(index) + ") beyond bounds (2)");
        }
    }
    // Index 3 lies beyond the last tile (1) and also beyond the place after it (2).
    EXPECT_THROW(view->insertTile(makeTile("X"), 3), Exception);
    // Index 0 is valid and 7 is not. The whole set has to be checked before tile 0 is touched, or
    // a failed call would leave half a selection.
    EXPECT_THROW(view->selectTileIndexes(IndexSet { 0, 7 }, false), Exception);
    EXPECT_TRUE(view->selectionIndexes().isEmpty()) << "nothing selected before the check";
}

// A tile with a 40-point expandable view at the bottom of its 100-point view.
Ref<HCTile> expandableTile(const std::string& name)
{
    Ref<HCTile> tile = makeTile(name, { 200, 100 });
    // Collapsing takes away these 40 points, so the tile goes from 100 to 60.
    tile->setExpandableView(View::create(makeRect(0, 0, 200, 40)));
    return tile;
}

TEST_F(TileLayoutTest, CollapsingAndExpandingResizeTheTileAndTurnResizeToFitOff)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), {});
    view->addTile(expandableTile("A"));
    view->addTile(makeTile("B", { 200, 50 }));
    // Resize to fit is turned on only so that the collapse below can be seen to turn it off; a
    // tile stretched to fill the view could not keep its collapsed height.
    view->setTileAutoresizingStyle(1);
    Ref<HCTile> tile = view->tileAtIndex(0);
    tile->setExpandedAnimate(false, false);
    EXPECT_FALSE(tile->isExpanded());
    EXPECT_TRUE(tile->expandableView()->isHidden());
    EXPECT_EQ(tile->_backgroundView()->frame().size.height, 60);
    // The second tile closes the gap: it starts where the collapsed first one ends.
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame().origin.y, 60);
    EXPECT_EQ(view->tileAutoresizingStyle(), 0u);
    // Expanding gives back the same 40 points and shows the view again.
    tile->setExpandedAnimate(true, false);
    EXPECT_EQ(tile->_backgroundView()->frame().size.height, 100);
    EXPECT_FALSE(tile->expandableView()->isHidden());
}

TEST_F(TileLayoutTest, AnimatedCollapseFadesOverThreeTenthsOfASecond)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), {});
    view->addTile(expandableTile("A"));
    view->addTile(makeTile("B", { 200, 50 }));
    // tileViewInWindow turns animation off, so it is switched on here, after the tiles have been
    // placed without it.
    view->setAnimationEnabled(true);
    Ref<HCTile> tile = view->tileAtIndex(0);
    tile->setExpanded(false);
    EXPECT_TRUE(view->_viewAnimation().isAnimating());
    EXPECT_EQ(tile->_backgroundView()->frame().size.height, 100) << "starts from the old frame";
    // Six frames in, a third of the time: easing in and out, the frame has gone under a quarter of
    // the way (0.2318 of the 40 points), where a linear pace would be at a third.
    runFor(0.11);
    EXPECT_NEAR(tile->_backgroundView()->frame().size.height, 100 - 40 * 0.2318, 0.01);
    // Brings the total to 0.35 seconds, past the animation's 0.3, so the frames below are the
    // final ones.
    runFor(0.24);
    EXPECT_FALSE(view->_viewAnimation().isAnimating());
    EXPECT_EQ(tile->_backgroundView()->frame().size.height, 60);
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame().origin.y, 60);
    EXPECT_TRUE(tile->expandableView()->isHidden());
}

TEST_F(TileLayoutTest, TurningAnimationOffFinishesARunningAnimation)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), {});
    view->addTile(expandableTile("A"));
    view->setAnimationEnabled(true);
    view->tileAtIndex(0)->setExpanded(false);
    // Called while the collapse is still at its start. The running animation jumps to its end, 100
    // - 40 = 60, instead of stopping halfway.
    view->setAnimationEnabled(false);
    EXPECT_FALSE(view->_viewAnimation().isAnimating());
    EXPECT_EQ(view->tileAtIndex(0)->_backgroundView()->frame().size.height, 60);
}

TEST_F(TileLayoutTest, OutsideAWindowLayoutIsImmediateAndQueuedAnimationsStay)
{
    // The view is deliberately not added to the window. Animation stays on by default, yet the
    // second tile is at its place at once.
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 200, 300));
    view->addTile(makeTile("A", { 200, 30 }));
    view->addTile(makeTile("B", { 200, 30 }));
    EXPECT_EQ(view->tileAtIndex(1)->_backgroundView()->frame().origin.y, 30);
    view->addAnimation({ view->tileAtIndex(0)->_backgroundView(), std::nullopt, makeRect(0, 0, 1, 1) });
    // Without a window the queue is left as it is: one entry stays pending and nothing starts.
    view->performAnimations();
    EXPECT_EQ(view->_pendingAnimations().size(), 1u);
    EXPECT_FALSE(view->_viewAnimation().isAnimating());
}

TEST_F(TileLayoutTest, SettingTheSameSpacingDoesNothing)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), { 20 });
    // Holding the background view itself shows that the change of spacing below resizes this same
    // object.
    Ref<HCTileBackgroundView> background = view->tileAtIndex(0)->_backgroundView();
    // Zero spacing is the default, so this repeats the current value and the height stays at 20.
    view->setIntertileSpacing({ 0, 0 });
    EXPECT_EQ(background->frame().size.height, 20);
    // A column adds only the vertical part to the background view: 20 + 6 = 26, while its width
    // stays 200.
    view->setIntertileSpacing({ 4, 6 });
    EXPECT_EQ(background->frame().size, (Size { 200, 26 })) << "a column keeps its width";
    // Inside the background view the tile's view is inset by half the spacing on each side: x 4 /
    // 2 = 2, y 6 / 2 = 3, width 200 - 4 = 196, height 26 - 6 = 20.
    EXPECT_EQ(view->tileAtIndex(0)->view()->frame(), makeRect(2, 3, 196, 20));
}

} // namespace
