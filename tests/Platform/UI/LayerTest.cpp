/*
 * Checks which property changes run actions, how transactions nest, how the window's scale reaches
 * sublayers, how frame, position and anchor relate, and that a layer tree shows in a window. A
 * layer asks its delegate for an action when a property changes, and the action writes the key to
 * a log that the test reads. Transactions are shared state, which is why the tests flush or
 * balance them.
 */
#include "Platform/UI/Layer.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Records the actions layers run ("key") and answers whether layers inherit the window's scale.
class RecordingAction : public LayerAction {
    PLAT_OBJECT(RecordingAction, LayerAction)
public:
    static Ref<RecordingAction> create(std::vector<std::string>* log) { return makeObject<RecordingAction>(log); }
    void runActionForKey(std::string_view key, Layer&) override { m_log->push_back(std::string(key)); }

protected:
    explicit RecordingAction(std::vector<std::string>* log)
        : m_log(log)
    {
    }

private:
    // Not owned: the vector must outlive the action and the layers whose delegate hands it out.
    std::vector<std::string>* m_log;
};

// A delegate with two settings that a test can change at any time, since both are read anew on
// each call. With no action set it returns null, and nothing is recorded.
class ScaleDelegate : public Object, public LayerDelegate {
    PLAT_OBJECT(ScaleDelegate, Object)
public:
    static Ref<ScaleDelegate> create() { return makeObject<ScaleDelegate>(); }
    Ref<LayerAction> actionForLayer(Layer&, std::string_view) override { return action; }
    bool layerShouldInheritContentsScale(Layer&, double, Window&) override { return inherit; }
    Ref<LayerAction> action;
    bool inherit { true };
};

PLAT_DEFINE_CLASS(RecordingAction)
PLAT_DEFINE_CLASS(ScaleDelegate)

// A three-level tree: root → {a → {a1}, b}, every layer with the same delegate.
struct Tree {
    Ref<Layer> root = Layer::create();
    Ref<Layer> a = Layer::create();
    Ref<Layer> a1 = Layer::create();
    Ref<Layer> b = Layer::create();
    std::vector<Layer*> all() const { return { root.get(), a.get(), a1.get(), b.get() }; }
    explicit Tree(const Ref<Object>& delegate)
    {
        root->addSublayer(a);
        a->addSublayer(a1);
        root->addSublayer(b);
        // The delegate goes in after the layers are linked, so it is not asked about the linking
        // itself.
        for (Layer* layer : all())
            layer->setDelegate(delegate);
    }
};

void syncScales(Layer& layer, double scale)
{
    layer.setContentsScale(scale);
    layer.setRasterizationScale(scale);
    for (const Ref<Layer>& sub : layer.sublayers())
        syncScales(*sub, scale);
}

} // namespace

using LayerTest = test::UITest;

TEST_F(LayerTest, ATreeSynchronisedInsideATransactionWithoutActionsRunsNone)
{
    SKIP_UNLESS_HEADLESS();
    // Declared before the delegate and the tree, so it is destroyed after them and the action's
    // pointer to it stays valid.
    std::vector<std::string> actions;
    Ref<ScaleDelegate> delegate = ScaleDelegate::create();
    delegate->action = RecordingAction::create(&actions);
    Tree tree(delegate);
    // Settles what building the tree left pending; the log is then emptied, so later entries come
    // from the steps below.
    Transaction::flush();
    actions.clear();

    // The screen gets its scale of 2 before the window is made, so backingScaleFactor is 2 and
    // differs from the 1 a layer starts with.
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 2, "sharp" } });
    Ref<Window> window = makeWindow();
    {
        // Turns actions off until the end of this block. Leaving it ends the transaction, and the
        // checks after it show the setting and the depth restored.
        ScopedTransaction transaction(true);
        EXPECT_TRUE(Transaction::disableActions());
        syncScales(*tree.root, window->backingScaleFactor());
    }
    EXPECT_FALSE(Transaction::disableActions());
    EXPECT_EQ(Transaction::depth(), 0);
    EXPECT_TRUE(actions.empty());
    for (Layer* layer : tree.all()) {
        EXPECT_EQ(layer->contentsScale(), 2);
        EXPECT_EQ(layer->rasterizationScale(), 2);
    }

    // Outside it, each change runs the delegate's action.
    tree.a1->setOpacity(0.5);
    // Sets the value the layer already has, so no action runs and the log holds one entry, not
    // two.
    tree.a1->setOpacity(0.5);
    EXPECT_EQ(actions, (std::vector<std::string> { "opacity" }));
    Transaction::flush();
}

TEST_F(LayerTest, TransactionsNestAndCompleteInOrder)
{
    std::vector<std::string> done;
    Transaction::begin();
    Transaction::setDisableActions(true);
    Transaction::setAnimationDuration(1.5);
    Transaction::setCompletionBlock([&] { done.push_back("outer"); });
    // The inner transaction takes over the outer settings at begin. Changes made in it end with
    // its commit and leave the outer ones as they were.
    Transaction::begin();
    EXPECT_TRUE(Transaction::disableActions()) << "a nested transaction starts with the outer settings";
    EXPECT_EQ(Transaction::animationDuration(), 1.5);
    Transaction::setDisableActions(false);
    Transaction::setCompletionBlock([&] { done.push_back("inner"); });
    Transaction::commit();
    EXPECT_TRUE(Transaction::disableActions());
    // Ends the outermost transaction: its block runs after the inner one, and the duration goes
    // back to the default.
    Transaction::commit();
    EXPECT_EQ(done, (std::vector<std::string> { "inner", "outer" }));
    EXPECT_EQ(Transaction::depth(), 0);
    EXPECT_EQ(Transaction::animationDuration(), Transaction::DefaultAnimationDuration);
    Transaction::commit(); // unbalanced: nothing happens
}

TEST_F(LayerTest, LayersInheritTheWindowScaleWhenTheirDelegateAgrees)
{
    SKIP_UNLESS_HEADLESS();
    Ref<Window> window = makeWindow();
    Ref<View> view = View::create(makeRect(0, 0, 50, 50));
    view->setWantsLayer(true);
    window->contentView()->addSubview(view);
    Ref<ScaleDelegate> inherits = ScaleDelegate::create();
    Ref<ScaleDelegate> refuses = ScaleDelegate::create();
    refuses->inherit = false;
    Ref<Layer> sub = Layer::create();
    sub->setDelegate(inherits);
    Ref<Layer> fixed = Layer::create();
    fixed->setDelegate(refuses);
    view->layer()->addSublayer(sub);
    // Placed under a layer that agrees, so the new scale has to pass through sub before fixed
    // refuses it and keeps its 1.
    sub->addSublayer(fixed);
    // The window already exists, so its scale changes under it, and the layers follow without
    // being set by the test.
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 2, "sharp" } });
    EXPECT_EQ(sub->contentsScale(), 2);
    EXPECT_EQ(sub->rasterizationScale(), 2);
    EXPECT_EQ(fixed->contentsScale(), 1);
    EXPECT_EQ(stringFromRect(view->layer()->frame()), "{{0, 0}, {50, 50}}");
    view->setFrameSize({ 80, 40 });
    EXPECT_EQ(stringFromRect(view->layer()->frame()), "{{0, 0}, {80, 40}}");
    Transaction::flush();
}

TEST_F(LayerTest, GeometryFollowsPositionAndAnchor)
{
    Ref<Layer> layer = Layer::create();
    // Position is where the anchor lies. With the anchor in the middle, the frame gives 10 + 40 /
    // 2 = 30 and 20 + 30 / 2 = 35.
    layer->setFrame(makeRect(10, 20, 40, 30));
    EXPECT_EQ(stringFromPoint(layer->position()), "{30, 35}");
    // Moving the anchor keeps the position, so the frame moves instead and its origin is now at
    // (30, 35).
    layer->setAnchorPoint({ 0, 0 });
    EXPECT_EQ(stringFromRect(layer->frame()), "{{30, 35}, {40, 30}}");
    Ref<Layer> child = Layer::create();
    layer->addSublayer(child);
    child->addSublayer(layer); // a cycle is refused
    EXPECT_EQ(layer->superlayer(), nullptr);
    child->removeFromSuperlayer();
    EXPECT_TRUE(layer->sublayers().empty());
    Transaction::flush();
}

TEST_F(LayerTest, LayerTreesDrawIntoTheWindowAboveTheViewsBackground)
{
    Ref<Window> window = makeWindow(makeRect(0, 0, 100, 100), WindowStyleMask::Borderless);
    window->setBackgroundColor(Color::sRGB(1, 1, 1));
    Ref<View> view = View::create(makeRect(0, 0, 100, 100));
    view->setWantsLayer(true);
    view->layer()->setBackgroundColor(Color::sRGB(0, 0, 1));
    Ref<Layer> badge = Layer::create();
    badge->setFrame(makeRect(60, 60, 20, 20));
    badge->setBackgroundColor(Color::sRGB(1, 0, 0));
    Ref<Layer> hidden = Layer::create();
    hidden->setFrame(makeRect(0, 0, 20, 20));
    hidden->setBackgroundColor(Color::sRGB(0, 1, 0));
    hidden->setHidden(true);
    view->layer()->addSublayer(badge);
    view->layer()->addSublayer(hidden);
    window->contentView()->addSubview(view);
    Transaction::flush();
    window->display();
    const Ref<Bitmap>& pixels = window->backingStore();
    ASSERT_TRUE(pixels);
    // Rows run from the top: y 70 (up) is row 30.
    EXPECT_EQ(pixels->pixelAt(70, 30), (std::array<std::uint8_t, 4> { 255, 255, 0, 0 }));
    // Row 90 lies just under y 10, inside the hidden layer's frame, and (50, 50) lies in neither
    // sublayer. Blue at both shows that the hidden layer is skipped and that the view's layer
    // covers the window's white.
    EXPECT_EQ(pixels->pixelAt(10, 90), (std::array<std::uint8_t, 4> { 255, 0, 0, 255 }));
    EXPECT_EQ(pixels->pixelAt(50, 50), (std::array<std::uint8_t, 4> { 255, 0, 0, 255 }));
}
