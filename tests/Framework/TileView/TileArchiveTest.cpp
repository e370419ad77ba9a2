// Keyed and sequential archives of tiles and tile views, copies of tiles, and accessibility.
#include "TileViewTestSupport.h"

#include "Platform/Foundation/Archive.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Accessibility.h"
#include "Platform/UI/Button.h"

using namespace plat;
using namespace tiletest;

namespace {

class TileArchiveTest : public TileViewTest { };

// Archives an object under its keys and reads it back without naming an expected class. The result
// is null if archiving fails or the object read is not a T, so callers assert on it before use.
// EXPECT is used because a fatal ASSERT cannot appear in a function that returns a value.
template <class T> Ref<T> keyedRoundTrip(const Ref<T>& object)
{
    std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(object)));
    EXPECT_TRUE(data);
    return data ? objectCast<T>(KeyedUnarchiver::unarchivedObject(*data).object()) : nullptr;
}

// The same trip through the sequential archiver, with the same null result on failure. Here values
// are read in the order they were written, so a mismatch between writer and reader shifts what
// follows.
template <class T> Ref<T> sequentialRoundTrip(const Ref<T>& object)
{
    std::optional<Data> data = Archiver::archivedData(Value(Ref<Object>(object)));
    EXPECT_TRUE(data);
    return data ? objectCast<T>(Unarchiver::unarchivedObject(*data).object()) : nullptr;
}

// A tile view with spacing (10.5, 4), a row, divider 2, background 1, resize to fit and two
// tiles, the first collapsed.
Ref<HCTileView> archivedView()
{
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 300, 80));
    view->setAnimationEnabled(false);
    Ref<HCTile> a = makeTile("A", { 100, 70 });
    // The expandable view is what makes the tile expandable, and it has to be there for the
    // collapse further down to mean anything.
    a->setExpandableView(View::create(makeRect(0, 0, 30, 70)));
    a->setBackgroundColor(Color::sRGB(1, 0, 0));
    a->setDataObject(Value("data"));
    view->addTile(a);
    view->addTile(makeTile("B", { 100, 70 }));
    // Zero is the row; a newly created view starts as a column, with orientation 1, so this value
    // shows that the setting itself was archived.
    view->setOrientation(0);
    // Collapsed after joining the view and without animation, so the archive is written from a
    // settled, collapsed state.
    a->setExpandedAnimate(false, false);
    // 10.5 and 4 can be held exactly by a float, so they survive the archive unchanged and can be
    // compared for equality. A value such as 0.1 would not.
    view->setIntertileSpacing({ 10.5, 4 });
    view->setDividerStyle(2);
    view->setBackgroundStyle(1);
    view->setTileAutoresizingStyle(1);
    view->setAllowsEmptySelection(false);
    return view;
}

TEST_F(TileArchiveTest, BothFormsKeepTheSettingsAndBringCollapsedTilesBackExpanded)
{
    for (bool keyed : { true, false }) {
        // A new source view is built for each form, so the first pass cannot affect the second.
        Ref<HCTileView> copy = keyed ? keyedRoundTrip(archivedView()) : sequentialRoundTrip(archivedView());
        ASSERT_TRUE(copy) << (keyed ? "keyed" : "sequential");
        EXPECT_EQ(copy->intertileSpacing(), (Size { 10.5, 4 }));
        EXPECT_EQ(copy->orientation(), 0u);
        EXPECT_EQ(copy->dividerStyle(), 2u);
        EXPECT_EQ(copy->backgroundStyle(), 1u);
        EXPECT_EQ(copy->tileAutoresizingStyle(), 1u);
        EXPECT_FALSE(copy->allowsEmptySelection());
        EXPECT_TRUE(copy->allowsSelection());
        EXPECT_FALSE(copy->isAnimationEnabled());
        ASSERT_EQ(copy->numberOfTiles(), 2u);
        Ref<HCTile> a = copy->tileAtIndex(0);
        EXPECT_TRUE(a->isExpanded()) << "the flag is applied before the views are read";
        EXPECT_EQ(a->dataObject(), Value("data"));
        EXPECT_EQ(a->identifier(), Value("A"));
        EXPECT_TRUE(a->isExpandable());
        EXPECT_EQ(a->_backgroundView()->superview(), copy) << "the decoded background view is adopted";
        EXPECT_EQ(a->_backgroundView()->subviews().front(), a->view());
        // Two tiles must give exactly two background views. A higher count would mean that new
        // ones were made beside those decoded from the archive.
        std::size_t backgrounds = 0;
        for (const Ref<View>& subview : copy->subviews())
            backgrounds += subview->isKindOf<HCTileBackgroundView>() ? 1 : 0;
        EXPECT_EQ(backgrounds, 2u);
    }
}

TEST_F(TileArchiveTest, ASecureReadTakesTilesAndTileViewsAndRefusesWhatItCannotCheck)
{
    Ref<HCTileView> view = archivedView();
    std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(view->tileAtIndex(0))));
    ASSERT_TRUE(data);
    Error error;
    // This read names the class it expects and reports a failure through the error, in contrast to
    // the round trip helpers, which accept whatever object comes out.
    auto tile
        = objectCast<HCTile>(KeyedUnarchiver::unarchivedObjectOfClass(HCTile::staticClass(), *data, &error).object());
    ASSERT_TRUE(tile) << error.localizedDescription();
    EXPECT_EQ(tile->identifier(), Value("A"));
    EXPECT_EQ(tile->dataObject(), Value("data"));
    ASSERT_TRUE(tile->expandableView());
    // The tile was collapsed when archived, yet its expandable view is kept with its full 30 by 70
    // frame.
    EXPECT_EQ(tile->expandableView()->frame(), makeRect(0, 0, 30, 70));
    ASSERT_TRUE(tile->backgroundColor());
    // The decoded colour is a separate object, so it is compared by value and not by pointer.
    EXPECT_TRUE(tile->backgroundColor()->isEqual(*Color::sRGB(1, 0, 0)));

    data = KeyedArchiver::archivedData(Value(Ref<Object>(view)));
    ASSERT_TRUE(data);
    auto copy = objectCast<HCTileView>(
        KeyedUnarchiver::unarchivedObjectOfClass(HCTileView::staticClass(), *data, &error).object());
    ASSERT_TRUE(copy) << error.localizedDescription();
    EXPECT_EQ(names(copy->tiles()), (std::vector<std::string> { "A", "B" }));

    // Asked for a tile view, a tile is refused; a view class that does not check what it reads
    // keeps its tile from being read securely. Both with a reason, never a half-made object.
    data = KeyedArchiver::archivedData(Value(Ref<Object>(view->tileAtIndex(1))));
    ASSERT_TRUE(data);
    // Cleared before the read so that the reason checked below belongs to this failure and not to
    // an earlier call.
    error = {};
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass(HCTileView::staticClass(), *data, &error).object());
    EXPECT_NE(error.localizedFailureReason().find("unexpected class HCTile"), std::string::npos)
        << error.localizedFailureReason();
    Ref<HCTile> buttonTile = HCTile::createWithView(Button::create(makeRect(0, 0, 200, 40)));
    data = KeyedArchiver::archivedData(Value(Ref<Object>(buttonTile)));
    ASSERT_TRUE(data);
    error = {};
    // The outer class matches the one asked for; the refusal comes from the button nested inside
    // the tile. One unsuitable object in the graph is enough to fail the whole read.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObjectOfClass(HCTile::staticClass(), *data, &error).object());
    EXPECT_NE(error.localizedFailureReason().find("may not be decoded securely"), std::string::npos)
        << error.localizedFailureReason();
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObject(*data).object()) << "the trusting read still takes it";
}

TEST_F(TileArchiveTest, AColumnReadBackKeepsItsTileFrames)
{
    // The orientation is left alone, which gives a column. Tile A is 40 high and there is no gap,
    // so B starts at y = 40 and keeps its height of 60.
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 200, 300));
    view->setAnimationEnabled(false);
    view->addTile(makeTile("A", { 200, 40 }));
    view->addTile(makeTile("B", { 200, 60 }));
    for (bool keyed : { true, false }) {
        Ref<HCTileView> copy = keyed ? keyedRoundTrip(view) : sequentialRoundTrip(view);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->orientation(), 1u);
        EXPECT_EQ(copy->tileAtIndex(1)->_backgroundView()->frame(), makeRect(0, 40, 200, 60))
            << (keyed ? "keyed" : "sequential");
    }
}

TEST_F(TileArchiveTest, ASpacingAFloatCannotHoldComesBackRounded)
{
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 100, 100));
    // Spacing is archived as a float. 0.1 has no exact float form, so it comes back as 0.1f
    // widened to double, about 0.1000000015, which differs from the double 0.1.
    view->setIntertileSpacing({ 0.1, 0 });
    EXPECT_EQ(keyedRoundTrip(view)->intertileSpacing().width, static_cast<double>(0.1f));
}

TEST_F(TileArchiveTest, ACopyOfANibTileLoadsItsOwnViewAndACopyOfAViewTileCopiesIt)
{
    // The test compares names and never asks either tile for its view, so no nib with this name
    // has to exist.
    Ref<HCTile> nibTile = HCTile::createWithTileNibName("Missing");
    nibTile->setIdentifier(Value("id"));
    auto nibCopy = objectCast<HCTile>(nibTile->clone());
    ASSERT_TRUE(nibCopy);
    EXPECT_EQ(nibCopy->nibName(), "Missing");
    // The identifier set above does not carry over to the copy of a nib tile, while the copy of a
    // view tile below keeps both its identifier and its data object.
    EXPECT_TRUE(nibCopy->identifier().isNull());
    Ref<HCTile> viewTile = makeTile("V");
    viewTile->setDataObject(Value(std::int64_t { 7 }));
    auto viewCopy = objectCast<HCTile>(viewTile->clone());
    ASSERT_TRUE(viewCopy);
    EXPECT_EQ(viewCopy->identifier(), Value("V"));
    EXPECT_EQ(viewCopy->dataObject(), Value(std::int64_t { 7 }));
    ASSERT_TRUE(viewCopy->view());
    // The copy must own a different view, because a view can have just one superview and the two
    // tiles may be shown at once. Equal frames show that the geometry was copied.
    EXPECT_NE(viewCopy->view(), viewTile->view());
    EXPECT_EQ(viewCopy->view()->frame(), viewTile->view()->frame());
}

// A subclass that leaves empty placeholders out of its archives.
class CompactTileView : public HCTileView {
    PLAT_OBJECT(CompactTileView, HCTileView)
public:
    static Ref<CompactTileView> create()
    {
        auto view = makeObject<CompactTileView>(makeRect(0, 0, 200, 200));
        return view;
    }
    bool _shouldEncodeEmptyTiles() const override { return false; }

protected:
    explicit CompactTileView(const Rect& frame)
        : HCTileView(frame)
    {
    }
};
PLAT_DEFINE_CLASS(CompactTileView)

TEST_F(TileArchiveTest, EmptyTilesCanBeLeftOutWithTheirBackgroundViews)
{
    Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 200, 200));
    Ref<View> full = View::create(makeRect(0, 0, 200, 20));
    // A tile counts as empty when its view has no subviews, whatever its size. This bare subview
    // makes the second tile non-empty, while the first, with an equally large view, stays empty.
    full->addSubview(View::create());
    view->addTile(HCTile::createWithView(View::create(makeRect(0, 0, 200, 20))));
    view->addTile(HCTile::createWithView(full));
    EXPECT_EQ(view->_nonEmptyTiles().size(), 1u);
    // The base class writes them all.
    EXPECT_EQ(keyedRoundTrip(view)->numberOfTiles(), 2u);
}

TEST_F(TileArchiveTest, KeyedArchivesWithoutTheAutoresizeKeyReadStyleZero)
{
    // The archive is put together by hand with just two keys, so that the settings left out show
    // how missing keys are read.
    Ref<KeyedArchiver> archiver = KeyedArchiver::create();
    archiver->encodeObject(Value(Array {}), "tiles");
    archiver->encodeBool(true, "allowsSelection");
    std::optional<Data> data = archiver->encodedData();
    ASSERT_TRUE(data);
    Ref<KeyedUnarchiver> unarchiver = KeyedUnarchiver::create(*data);
    ASSERT_TRUE(unarchiver);
    // The reader is handed straight to the view's decoding constructor, since this archive holds
    // the view's keys at the top level and has no root object to ask for.
    Ref<HCTileView> view = HCTileView::createWithCoder(*unarchiver);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->tileAutoresizingStyle(), 0u);
    // A view made with create has orientation 1, so a missing key does not fall back to that
    // starting value.
    EXPECT_EQ(view->orientation(), 0u) << "missing keys read as 0";
    EXPECT_TRUE(view->allowsSelection());
    EXPECT_FALSE(view->canReorderTiles());
    EXPECT_EQ(view->numberOfTiles(), 0u);
}

TEST_F(TileArchiveTest, AccessibilityPresentsAListOfTiles)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 300), { 40, 40, 40 });
    Ref<HCTile> button = HCTile::createWithView(Button::create(makeRect(0, 0, 200, 40)));
    view->addTile(button);
    // Index 3 is the button's tile, added after the three plain ones. Three tiles are selected,
    // but the list below has two entries, because an ignored background view is left out.
    view->setSelectionIndexes(IndexSet { 0, 2, 3 });
    EXPECT_EQ(view->accessibilityAttributeValue("AXRole"), Value("AXList"));
    EXPECT_EQ(view->accessibilityAttributeValue("AXOrientation"), Value("AXVerticalOrientation"));
    EXPECT_EQ(view->accessibilityAttributeValue("AXEnabled"), Value(true));
    const Array selected = view->accessibilityAttributeValue("AXSelectedChildren").arrayValue();
    ASSERT_EQ(selected.size(), 2u) << "the button's background view is ignored";
    EXPECT_EQ(selected[0].object(), view->tileAtIndex(0)->_backgroundView());
    EXPECT_EQ(selected[1].object(), view->tileAtIndex(2)->_backgroundView());
    EXPECT_TRUE(button->_backgroundView()->accessibilityIsIgnored());
    EXPECT_FALSE(view->tileAtIndex(0)->_backgroundView()->accessibilityIsIgnored());
    EXPECT_EQ(view->tileAtIndex(0)->_backgroundView()->accessibilityAttributeValue("AXRole"), Value("AXGroup"));
    EXPECT_FALSE(view->accessibilityIsAttributeSettable("AXSelectedChildren"));
    EXPECT_EQ(view->accessibilityAttributeNames().back(), "AXEnabled");

    // Through the platform's element model: plain tiles are groups, the button stands for its tile.
    const Value children = AccessibilityElement::attributeValue(view, "AXChildren");
    ASSERT_EQ(children.arrayValue().size(), 4u);
    // The ignored background view is replaced by what it contains, so the fourth child is the
    // button itself, whereas a plain tile is represented by its background view.
    EXPECT_EQ(children.arrayValue()[3].object(), button->view());
    EXPECT_EQ(AccessibilityElement::attributeValue(view, "AXVisibleChildren"), children);
    const Ref<HCTileBackgroundView> group = view->tileAtIndex(1)->_backgroundView();
    EXPECT_EQ(AccessibilityElement::attributeValue(group, "AXRoleDescription"), Value("group"));
    EXPECT_EQ(AccessibilityElement::attributeValue(group, "AXParent").object(), view);
    EXPECT_EQ(AccessibilityElement::attributeValue(group, "AXPosition"),
        AccessibilityElement::attributeValue(view->tileAtIndex(1)->view(), "AXPosition"))
        << "the group sits where its tile's view is";
    EXPECT_FALSE(group->accessibilityIsAttributeSettable("AXContents"));
}

} // namespace

namespace {

// The class version recorded in a sequential archive decides whether the autoresizing style
// and the reserved value are read.
TEST_F(TileArchiveTest, SequentialArchivesOfOlderVersionsLackTheLaterValues)
{
    // Pairs the class version in force while writing with the style expected after reading. The
    // source style is 1 each time, so a result of 0 means the value did not come through.
    struct Case {
        int version;
        std::uint32_t style;
    };
    // Version 1 predates the style and reads back as 0; versions 2 and 3 both give 1.
    for (const Case& c : { Case { 1, 0 }, Case { 2, 1 }, Case { 3, 1 } }) {
        Ref<HCTileView> view = HCTileView::create(makeRect(0, 0, 100, 100));
        view->setTileAutoresizingStyle(1);
        // The version belongs to the class and not to this view, so the change affects any tile
        // view archived while it is in force.
        HCTileView::staticClass().setVersion(c.version);
        std::optional<Data> data = Archiver::archivedData(Value(Ref<Object>(view)));
        // Restored before the assertion, because a failed ASSERT leaves the test at once and would
        // otherwise pass the lowered version on to later tests. The read then runs under version
        // 3, so the difference in results comes from the version stored in the archive.
        HCTileView::staticClass().setVersion(3);
        ASSERT_TRUE(data);
        auto copy = objectCast<HCTileView>(Unarchiver::unarchivedObject(*data).object());
        ASSERT_TRUE(copy) << c.version;
        EXPECT_EQ(copy->tileAutoresizingStyle(), c.style) << c.version;
    }
}

} // namespace
