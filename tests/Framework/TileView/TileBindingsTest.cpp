// The "tiles", "content" and "selectionIndexes" bindings, both ways.
#include "TileViewTestSupport.h"

#include "Platform/Foundation/ArrayController.h"
#include "Platform/Foundation/IndexSetObject.h"
#include "Platform/Foundation/MutableArrayProxy.h"

using namespace plat;
using namespace tiletest;

namespace {

// A model with an array "items" and an index set "selection".
class Model : public Object {
    // Pairs with PLAT_DEFINE_CLASS below the class. Between them they supply the staticClass() on
    // which create() registers the properties.
    PLAT_OBJECT(Model, Object)
public:
    // Registers both properties before the first instance exists, so bind and setValue can find
    // them by name. Each test's SetUp comes through here again, and initializeOnce keeps the
    // registration from being repeated.
    static Ref<Model> create()
    {
        staticClass().initializeOnce([] {
            // Reads and writes the array as a whole. No insert or remove accessor is registered
            // for the key.
            staticClass().addProperty(
                "items", [](const Object& o) { return Value(static_cast<const Model&>(o).items); },
                [](Object& o, const Value& v) { static_cast<Model&>(o).items = v.arrayValue(); });
            // A property carries a Value, so the index set travels inside an IndexSetObject: the
            // getter wraps the field afresh at each read, and the setter unpacks what it is given.
            staticClass().addProperty(
                "selection",
                [](const Object& o) { return Value(IndexSetObject::create(static_cast<const Model&>(o).selection)); },
                [](Object& o, const Value& v) { static_cast<Model&>(o).selection = IndexSetObject::indexesIn(v); });
        });
        return makeObject<Model>();
    }
    // Assigning this field directly bypasses the property, so the tests do that only before bind.
    // Later changes go through the key, with mutableArrayValueForKey here and setValue for the
    // selection.
    Array items;
    IndexSet selection;

protected:
    Model() = default;
};
PLAT_DEFINE_CLASS(Model)

class TileBindingsTest : public TileViewTest {
protected:
    // The view starts without tiles and gets its delegate before a test binds "content", because
    // that binding needs a delegate able to make tiles.
    void SetUp() override
    {
        TileViewTest::SetUp();
        view = tileViewInWindow(makeRect(0, 0, 200, 300), {});
        delegate = RecordingDelegate::create();
        // The delegate is asked for, and records, only what is listed here. A test that expects
        // other calls has to add them itself.
        delegate->implemented = { HCTileViewDelegateCall::CreateTileForContent };
        view->setDelegate(delegate);
        model = Model::create();
    }
    // Reads the model and not the view, so it shows what the view wrote back. The items must be
    // strings; the "tiles" test, whose items are tiles, checks the array's size instead.
    std::vector<std::string> contentNames() const
    {
        std::vector<std::string> result;
        for (const Value& v : model->items)
            result.push_back(v.stringValue());
        return result;
    }
    Ref<HCTileView> view;
    Ref<RecordingDelegate> delegate;
    Ref<Model> model;
};

TEST_F(TileBindingsTest, BoundContentMakesTilesThroughTheDelegateAndTakesReordersBack)
{
    model->items = { Value("A"), Value("B"), Value("C") };
    view->bind("content", model, "items");
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "B", "C" }));
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "create A", "create B", "create C" }));
    // The model rearranged: one move, no tile made again.
    const Value a = model->items[0], b = model->items[1], c = model->items[2];
    // Kept to compare identity later: a tile made anew for C would have the same name but be
    // another object.
    const Ref<HCTile> tileC = view->tileAtIndex(2);
    delegate->implemented.push_back(HCTileViewDelegateCall::DidMoveTile);
    // The list of implemented calls grew after the delegate was set, so the delegate is taken off
    // and set again before a move is expected to be reported.
    view->setDelegate(nullptr);
    view->setDelegate(delegate);
    delegate->calls.clear();
    model->mutableArrayValueForKey("items")->setArray({ c, a, b });
    // Hands over the order C, A, B that the model already holds. Together with the edit above it
    // may cause only one reported move.
    view->setContent(model->items);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "C", "A", "B" }));
    EXPECT_EQ(view->tileAtIndex(0), tileC);
    // The numbers are the old and the new index. A and B shift from 0 and 1 to 1 and 2 as a
    // consequence, which is not reported.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "move C 2 0" })) << "one move, nothing made again";
    // A move in the tile view moves the data object in the model.
    view->moveTileToIndex(view->tileAtIndex(0), 2);
    EXPECT_EQ(contentNames(), (std::vector<std::string> { "A", "B", "C" }));
    view->removeTile(view->tileAtIndex(1));
    EXPECT_EQ(contentNames(), (std::vector<std::string> { "A", "C" }));
}

TEST_F(TileBindingsTest, ATileWhoseObjectLeavesTheModelGoesAtOnce)
{
    model->items = { Value("A"), Value("B"), Value("C") };
    view->bind("content", model, "items");
    // With animation on, a tile removed through removeTile stays among all tiles until its fade
    // ends. The count is therefore read at once, without running the clock, to show that a removal
    // coming from the model skips the fade.
    view->setAnimationEnabled(true);
    model->mutableArrayValueForKey("items")->removeObjectAtIndex(1);
    EXPECT_EQ(view->_numberOfAllTiles(), 2u) << "no fade";
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "C" }));
    EXPECT_EQ(contentNames(), (std::vector<std::string> { "A", "C" }));
}

TEST_F(TileBindingsTest, AMergeThatAddsAndRemovesAtOnceIsRefused)
{
    model->items = { Value("A"), Value("B") };
    view->bind("content", model, "items");
    // Has to be in scope before setContent, so that the failure is collected here.
    test::ScopedAssertionRecorder recorder;
    // Going from A, B to A, X would drop B and add X in one step. The refusal leaves both old
    // tiles in place.
    view->setContent({ Value("A"), Value("X") });
    // An ASSERT, since the lines below read the first failure and need it to exist.
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].description, "Objects can not be added and removed in the same operation");
    EXPECT_EQ(recorder.failures()[0].file, "Framework/HCTileView");
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "B" }));
}

TEST_F(TileBindingsTest, ContentWithoutATileMakingDelegateIsLogged)
{
    // Takes away the delegate that SetUp installed, so nothing can make a tile for the item.
    view->setDelegate(nullptr);
    model->items = { Value("A") };
    // Announced before bind, because the message is logged during that call.
    m_log.expect("Binding to the \"content\" key requires the tile view's delegate to implement "
                 "tileView:createTileForContent:");
    view->bind("content", model, "items");
    EXPECT_EQ(view->numberOfTiles(), 0u);
}

TEST_F(TileBindingsTest, TheBoundSelectionGoesBothWays)
{
    for (const char* name : { "A", "B", "C" })
        view->addTile(makeTile(name));
    // IndexSet(2) holds the single index 2, the tile C; it is not a count. Binding takes this
    // value over into the view.
    model->selection = IndexSet(2);
    view->bind("selectionIndexes", model, "selection");
    EXPECT_EQ(view->selectionIndexes(), IndexSet(2));
    EXPECT_TRUE(view->tileAtIndex(2)->isSelected());
    // A plain click on A replaces the selection, so the model goes from {2} to {0} and does not
    // collect both.
    view->_selectTile(view->tileAtIndex(0), mouseDownEvent({}));
    EXPECT_EQ(model->selection, IndexSet(0));
    model->setValue(Value(IndexSetObject::create(IndexSet { 1, 2 })), "selection");
    EXPECT_EQ(view->selectionIndexes(), (IndexSet { 1, 2 }));
    EXPECT_TRUE(view->tileAtIndex(1)->isSelected());
    view->unbind("selectionIndexes");
    EXPECT_EQ(view->_boundSelectionObject(), nullptr);
}

TEST_F(TileBindingsTest, BoundTilesAreTheTileList)
{
    Ref<HCTile> a = makeTile("A"), b = makeTile("B");
    // The items are the tiles themselves, so no delegate call is needed to make them.
    model->items = { Value(Ref<Object>(a)) };
    view->bind("tiles", model, "items");
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A" }));
    model->mutableArrayValueForKey("items")->insertObject(Value(Ref<Object>(b)), 1);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(b->tileView(), view);
    // The opposite direction: the view's own addTile lengthens the model's array from 2 to 3.
    view->addTile(makeTile("C"));
    EXPECT_EQ(model->items.size(), 3u) << "written through";
    view->unbind("tiles");
}

// The tile view bound to an array controller's arrangement: the controller's edits reach the
// tiles, and the tile view's edits go through the controller so its content follows.
class TileControllerBindingsTest : public TileBindingsTest {
protected:
    // Content is bound first so that the tiles exist when selection indexes arrive. The three
    // create calls this causes are then cleared, leaving each test only its own.
    void SetUp() override
    {
        TileBindingsTest::SetUp();
        controller = ArrayController::create({ Value("A"), Value("B"), Value("C") });
        view->bind("content", controller, "arrangedObjects");
        view->bind("selectionIndexes", controller, "selectionIndexes");
        delegate->calls.clear();
    }
    // Unbinds while the view and the controller are both still there, before the base fixture is
    // torn down.
    void TearDown() override
    {
        view->unbind("content");
        view->unbind("selectionIndexes");
        TileBindingsTest::TearDown();
    }
    Ref<ArrayController> controller;
};

// Like contentNames, but for an array passed in, so a controller's content and its arrangement can
// be checked separately. The values must be strings.
std::vector<std::string> texts(const Array& array)
{
    std::vector<std::string> result;
    for (const Value& value : array)
        result.push_back(value.stringValue());
    return result;
}

TEST_F(TileControllerBindingsTest, ControllerEditsMakeAndTakeTilesAtTheirPositions)
{
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "B", "C" }));
    controller->insertObjectAtArrangedObjectIndex(Value("X"), 1);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "X", "B", "C" }));
    // Only X is made; A, B and C keep their tiles although B and C move up an index.
    EXPECT_EQ(delegate->calls, (std::vector<std::string> { "create X" }));
    controller->removeObject(Value("B"));
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A", "X", "C" }));
    EXPECT_EQ(view->_numberOfAllTiles(), 3u);
}

TEST_F(TileControllerBindingsTest, ASortReordersTheTilesByMovesAlone)
{
    // Ranks that sort A, B, C into C, A, B: one move, C to the front, nothing made again.
    auto item = [](const char* name, int rank) {
        return Value(Dictionary { { "name", Value(name) }, { "rank", Value(rank) } });
    };
    // Emptied first, because replacing the strings by dictionaries in one step would add and
    // remove at once, which the view refuses.
    controller->setContent({});
    controller->setContent({ item("A", 2), item("B", 3), item("C", 1) });
    delegate->implemented.push_back(HCTileViewDelegateCall::DidMoveTile);
    view->setDelegate(nullptr);
    view->setDelegate(delegate);
    ASSERT_EQ(view->numberOfTiles(), 3u);
    const Ref<HCTile> tileC = view->tileAtIndex(2);
    delegate->calls.clear();
    // The flag sorts ascending: ranks 1, 2, 3 give C, A, B.
    controller->setSortDescriptors({ { "rank", true } });
    EXPECT_EQ(view->tileAtIndex(0), tileC);
    std::vector<std::string> moves;
    // Only the word before the first space is compared, so the result does not depend on how the
    // tile of a dictionary is named.
    for (const std::string& call : delegate->calls)
        moves.push_back(call.substr(0, call.find(' ')));
    EXPECT_EQ(moves, (std::vector<std::string> { "move" })) << "one move, no tile made or removed";
}

TEST_F(TileControllerBindingsTest, TheTileViewsEditsGoThroughTheController)
{
    // A, B, C becomes B, C, A. Removing index 0 then takes B, and D inserted at 1 lands between C
    // and A.
    view->moveTileToIndex(view->tileAtIndex(0), 2);
    EXPECT_EQ(texts(controller->content()), (std::vector<std::string> { "B", "C", "A" }));
    EXPECT_EQ(texts(controller->arrangedObjects()), (std::vector<std::string> { "B", "C", "A" }));
    view->removeTile(view->tileAtIndex(0));
    EXPECT_EQ(texts(controller->content()), (std::vector<std::string> { "C", "A" }));
    Ref<HCTile> d = makeTile("D");
    // This tile was not made from content, so it is given the object that is to stand for it in
    // the controller's array.
    d->setDataObject(Value("D"));
    view->insertTile(d, 1);
    EXPECT_EQ(texts(controller->arrangedObjects()), (std::vector<std::string> { "C", "D", "A" }));
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "C", "D", "A" }));
}

TEST_F(TileControllerBindingsTest, TheSelectionGoesBothWaysThroughTheController)
{
    controller->setSelectionIndexes(IndexSet(1));
    EXPECT_EQ(view->selectionIndexes(), IndexSet(1));
    EXPECT_TRUE(view->tileAtIndex(1)->isSelected());
    view->_selectTile(view->tileAtIndex(2), mouseDownEvent({}));
    EXPECT_EQ(controller->selectionIndexes(), IndexSet(2));
    // The controller's selection follows its objects when one before it goes.
    controller->removeObject(Value("A"));
    EXPECT_EQ(controller->selectionIndexes(), IndexSet(1));
    EXPECT_EQ(view->selectionIndexes(), IndexSet(1));
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "B", "C" }));
    EXPECT_TRUE(view->tileAtIndex(1)->isSelected());
}

TEST_F(TileBindingsTest, TilesBoundToAControllersArrangementFollowItAndEditIt)
{
    Ref<HCTile> a = makeTile("A"), b = makeTile("B");
    // A controller of its own, holding tiles, in place of the string controller used by the
    // fixture above.
    Ref<ArrayController> controller = ArrayController::create({ Value(Ref<Object>(a)) });
    view->bind("tiles", controller, "arrangedObjects");
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "A" }));
    controller->insertObjectAtArrangedObjectIndex(Value(Ref<Object>(b)), 0);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "B", "A" }));
    EXPECT_EQ(b->tileView(), view);
    view->addTile(makeTile("C"));
    ASSERT_EQ(controller->content().size(), 3u) << "written through the controller";
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "B", "A", "C" }));
    view->removeTile(a);
    EXPECT_EQ(controller->arrangedObjects().size(), 2u);
    EXPECT_EQ(names(view->tiles()), (std::vector<std::string> { "B", "C" }));
    // The controller is local to this test, so the binding is taken off before it goes out of
    // scope.
    view->unbind("tiles");
}

} // namespace
