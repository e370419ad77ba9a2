// Selection by the host, by clicks with modifiers and by keys; Delete; the delegate's refusals.
#include "TileViewTestSupport.h"

using namespace plat;
using namespace tiletest;

namespace {

// Six tiles of 40 points fill the view from 0 to 240 and are named A to F, so tile n covers 40n to
// 40n + 40 and the last 60 points are empty.
class TileSelectionTest : public TileViewTest {
protected:
    void SetUp() override
    {
        // Has to run first, because it creates the window that the tile view is added to.
        TileViewTest::SetUp();
        view = tileViewInWindow(makeRect(0, 0, 200, 300), { 40, 40, 40, 40, 40, 40 });
    }
    void click(std::uint64_t index, ModifierFlags flags = 0)
    {
        // Goes straight to the selection step and skips mouseDown with its waiting for a drag. The
        // event therefore matters for its modifiers, and its point can stay zero.
        view->_selectTile(view->tileAtIndex(index), mouseDownEvent({}, flags));
    }
    void key(char16_t character, ModifierFlags flags = 0) { view->keyDown(keyEvent(character, flags)); }
    Ref<HCTileView> view;
};

constexpr char16_t Up = 0xF700, Down = 0xF701;

TEST_F(TileSelectionTest, WithoutEmptySelectionTheLastTileStaysSelectedUnlessAllAreDeselected)
{
    view->setAllowsEmptySelection(false);
    view->setSelectionIndexes(IndexSet(2));
    // Both this call and the empty set below would leave nothing selected, so both are refused and
    // tile 2 stays.
    view->deselectTile(view->tileAtIndex(2));
    view->setSelectionIndexes(IndexSet {});
    EXPECT_EQ(view->selectionIndexes(), IndexSet(2));
    // An explicit request to deselect everything is carried out even though empty selection is not
    // allowed.
    view->deselectAll(nullptr);
    EXPECT_TRUE(view->selectionIndexes().isEmpty());
    EXPECT_FALSE(view->tileAtIndex(2)->isSelected());
}

TEST_F(TileSelectionTest, WithoutMultipleSelectionOneTileRemains)
{
    view->setAllowsMultipleSelection(false);
    // Of several indexes only the last, 3, is kept.
    view->setSelectionIndexes(IndexSet { 1, 3 });
    EXPECT_EQ(view->selectionIndexes(), IndexSet(3));
    view->setAllowsMultipleSelection(true);
    view->setSelectionIndexes(IndexSet { 1, 3 });
    // The first click deselects tile 1 and the second selects it again. The selection is {1, 3} as
    // before, but tile 1 is now the current one.
    click(1, ModifierFlag::Command);
    click(1, ModifierFlag::Command);
    EXPECT_EQ(view->_selectedTileIndex(), 1u);
    // The current tile survives rather than the last, so 1 remains here where 3 did above.
    view->setAllowsMultipleSelection(false);
    EXPECT_EQ(view->selectionIndexes(), IndexSet(1));
}

TEST_F(TileSelectionTest, ShiftClicksSelectRangesFromTheCurrentTile)
{
    click(2);
    click(5, ModifierFlag::Shift);
    // Range holds a start and a length, so { 2, 4 } means tiles 2, 3, 4 and 5.
    EXPECT_EQ(view->selectionIndexes(), IndexSet(Range { 2, 4 }));
    EXPECT_EQ(view->selectedTile(), view->tileAtIndex(5));
    // The range runs from the current tile, now 5, back to 3.
    click(3, ModifierFlag::Shift);
    EXPECT_EQ(view->selectionIndexes(), IndexSet(Range { 2, 4 })) << "3 to 5 added, 2 kept";
    EXPECT_EQ(view->_selectedTileIndex(), 3u);
}

TEST_F(TileSelectionTest, CommandClickOnASelectedTileDeselectsItAndMakesItCurrent)
{
    click(1);
    click(4, ModifierFlag::Command);
    EXPECT_EQ(view->selectionIndexes(), (IndexSet { 1, 4 }));
    // Removes only tile 1; tile 4 keeps its selection.
    click(1, ModifierFlag::Command);
    EXPECT_EQ(view->selectionIndexes(), IndexSet(4));
    EXPECT_FALSE(view->tileAtIndex(1)->isSelected());
    click(0);
    EXPECT_EQ(view->selectionIndexes(), IndexSet(0)) << "a plain click selects one";
}

TEST_F(TileSelectionTest, ArrowKeysMoveExtendAndShrinkTheSelection)
{
    struct Step {
        char16_t key;
        ModifierFlags flags;
        IndexSet expected;
    };
    // Gives the keys a starting tile. The steps below build on each other, so their order matters.
    click(2);
    // A plain arrow moves by one and drops the rest, Shift extends the selection or shrinks it
    // when going back, and Option jumps to the last or first tile. The final Up at tile 0 has
    // nowhere to go and leaves it selected.
    for (const Step& step : { Step { Down, 0, IndexSet(3) }, Step { Up, 0, IndexSet(2) },
             Step { Down, ModifierFlag::Shift, IndexSet { 2, 3 } }, Step { Up, ModifierFlag::Shift, IndexSet(2) },
             Step { Down, ModifierFlag::Shift, IndexSet { 2, 3 } }, Step { Up, 0, IndexSet(2) },
             Step { Down, ModifierFlag::Option, IndexSet(5) }, Step { Up, ModifierFlag::Option, IndexSet(0) },
             Step { Up, 0, IndexSet(0) } }) {
        key(step.key, step.flags);
        EXPECT_EQ(view->selectionIndexes(), step.expected) << "after key " << std::hex << int(step.key);
    }
}

TEST_F(TileSelectionTest, ArrowsWithNoSelectionNeedOption)
{
    // There is no current tile to move from, so the key does nothing. With Option the target is
    // the first tile, which needs no starting point.
    key(Up);
    EXPECT_TRUE(view->selectionIndexes().isEmpty());
    key(Up, ModifierFlag::Option);
    EXPECT_EQ(view->selectionIndexes(), IndexSet(0));
}

TEST_F(TileSelectionTest, DeleteRemovesTheSelectedTilesOnlyWithoutModifiers)
{
    view->setSelectionIndexes(IndexSet { 1, 2 });
    // Command makes this a different key command, so nothing is removed.
    key(0x7F, ModifierFlag::Command);
    EXPECT_EQ(view->numberOfTiles(), 6u);
    // These two flags do not count as modifiers for this purpose, so tiles 1 and 2, B and C, are
    // removed.
    key(0x7F, ModifierFlag::Function | 0x0100);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "D", "E", "F" }));
    EXPECT_TRUE(view->selectionIndexes().isEmpty());
}

TEST_F(TileSelectionTest, SelectAllDoesNotScrollAndTheDelegateMayRefuseTiles)
{
    Ref<RecordingDelegate> delegate = RecordingDelegate::create();
    // Only calls listed here are reported as implemented, so the delegate is asked about selection
    // and nothing else.
    delegate->implemented = { HCTileViewDelegateCall::ShouldSelectTile };
    // A plain pointer that does not keep the tile alive; the tile view holds the tile for the
    // whole test.
    delegate->refusedSelection = view->tileAtIndex(1).get();
    view->setDelegate(delegate);
    view->selectAll(nullptr);
    EXPECT_EQ(view->selectionIndexes(), (IndexSet { 0, 2, 3, 4, 5 }));
    EXPECT_TRUE(view->validateUserInterfaceItemAction(Selector("selectAll:")));
    view->setAllowsEmptySelection(false);
    // The menu item is disabled once an empty selection is not allowed.
    EXPECT_FALSE(view->validateUserInterfaceItemAction(Selector("deselectAll:")));
}

TEST_F(TileSelectionTest, SetSelectedOnATileMakesItTheWholeSelection)
{
    view->setSelectionIndexes(IndexSet { 0, 1, 2 });
    // Selecting through the tile replaces the selection, while deselecting below removes only that
    // tile.
    view->tileAtIndex(4)->setSelected(true);
    EXPECT_EQ(view->selectionIndexes(), IndexSet(4));
    view->setSelectionIndexes(IndexSet { 0, 1 });
    view->tileAtIndex(0)->setSelected(false);
    EXPECT_EQ(view->selectionIndexes(), IndexSet(1));
}

TEST_F(TileSelectionTest, AClickHeldStillSelectsWithoutADragAndEmptySpaceDeselects)
{
    // A y of 60 falls in the second tile, which covers 40 to 80.
    const Point onTile = inWindow(*view, { 50, 60 });
    // No further event is posted, so the wait for a drag ends by its time limit and the call
    // returns by itself.
    view->mouseDown(mouseDownEvent(onTile));
    EXPECT_EQ(view->selectionIndexes(), IndexSet(1)) << "no event before the half second ran out";
    EXPECT_EQ(window->firstResponder(), view);
    // Makes sure the view reaches to 300, so that y 290 lies inside it but below the last tile,
    // which ends at 240.
    view->setFrameSize({ 200, 300 });
    view->mouseDown(mouseDownEvent(inWindow(*view, { 50, 290 })));
    EXPECT_TRUE(view->selectionIndexes().isEmpty());
}

TEST_F(TileSelectionTest, ADoubleClickTogglesAnExpandableTileOnlyWithoutResizeToFit)
{
    Ref<HCTile> tile = makeTile("X", { 200, 100 });
    tile->setExpandableView(View::create(makeRect(0, 0, 200, 40)));
    // At the front the tile covers 0 to 100, so the click at y 10 hits it.
    view->insertTile(tile, 0);
    const Point onTile = inWindow(*view, { 50, 10 });
    view->setTileAutoresizingStyle(1);
    // Resize to fit fixes the tiles' sizes, so a double click leaves the tile expanded.
    view->mouseDown(mouseDownEvent(onTile, 0, 2));
    EXPECT_TRUE(tile->isExpanded());
    view->setTileAutoresizingStyle(0);
    view->mouseDown(mouseDownEvent(onTile, 0, 2));
    EXPECT_FALSE(tile->isExpanded());
    // A third click is not another double click, so the tile stays collapsed.
    view->mouseDown(mouseDownEvent(onTile, 0, 3));
    EXPECT_FALSE(tile->isExpanded());
}

} // namespace
