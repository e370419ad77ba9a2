/*
 * Tests the helper functions that convert between points and pixels, keep layer scales in step
 * with a window and report changes of scale. The fixture sets up a headless screen at scale 2 with
 * one window and one view at known offsets, and the expected numbers are worked out from those.
 * Some tests change the scale midway by calling setScreens again and then look at what followed.
 * Small recording classes stand in for layer actions and observers, so the tests can tell whether
 * an animation was started or a notification arrived.
 */
#include "Framework/Core/HCHiDPIUtilities.h"
#include "Platform/UI/Transaction.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Notes the key of each action it is asked to run and animates nothing, so an empty list means
// that no layer change triggered an action.
class RecordingAction : public LayerAction {
    PLAT_OBJECT(RecordingAction, LayerAction)
public:
    static Ref<RecordingAction> create() { return makeObject<RecordingAction>(); }
    void runActionForKey(std::string_view key, Layer&) override { keys.push_back(std::string(key)); }
    std::vector<std::string> keys;

protected:
    RecordingAction() = default;
};

// Hands out the same action for any layer and key. Several layers can therefore share one
// delegate, and all their changes end up in a single list.
class ActionDelegate : public Object, public LayerDelegate {
    PLAT_OBJECT(ActionDelegate, Object)
public:
    static Ref<ActionDelegate> create() { return makeObject<ActionDelegate>(); }
    Ref<LayerAction> actionForLayer(Layer&, std::string_view) override { return action; }
    Ref<RecordingAction> action = RecordingAction::create();

protected:
    ActionDelegate() = default;
};

// Counts the calls it receives. The method can be reached by selector only after the test has
// registered it with the class.
class BackingObserver : public Object {
    PLAT_OBJECT(BackingObserver, Object)
public:
    static Ref<BackingObserver> create() { return makeObject<BackingObserver>(); }
    void changed(const Ref<Object>&) { ++count; }
    int count {};

protected:
    BackingObserver() = default;
};

PLAT_DEFINE_CLASS(RecordingAction)
PLAT_DEFINE_CLASS(ActionDelegate)
PLAT_DEFINE_CLASS(BackingObserver)

class HiDPITest : public test::UITest {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the headless platform is used right after it.
        test::UITest::SetUp();
        // Every test here runs at a configured scale.
        SKIP_UNLESS_HEADLESS();
        // The screen is configured before the window is made, so the window starts out at scale 2.
        headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 2, "sharp" } });
        // The window's origin (100, 100) and the view's origin (20, 30) both enter into the
        // expected values below, so moving either one changes the results.
        window = makeWindow(makeRect(100, 100, 200, 150));
        view = View::create(makeRect(20, 30, 100, 80));
        window->contentView()->addSubview(view);
    }
    void TearDown() override
    {
        // View and window are released before the base fixture tears down the environment they
        // live in. After a skipped SetUp both are still null, and this does no harm.
        view = nullptr;
        window = nullptr;
        test::UITest::TearDown();
    }
    Ref<Window> window;
    Ref<View> view;
};

} // namespace

// Each helper accepts a null object and answers with a zero value, false or null. Callers can
// therefore pass on a view, window, screen or layer that may be missing, but must not take a scale
// of 0 for a real one.
TEST_F(HiDPITest, MissingObjectsGiveZeroResults)
{
    const Ref<View> noView;
    const Ref<Window> noWindow;
    const Ref<Screen> noScreen;
    const Ref<Layer> noLayer;
    const Point p { 3, 4 };
    const Rect r = makeRect(1, 2, 3, 4);
    EXPECT_EQ(HCViewConvertPointToBacking(noView, p), Point {});
    EXPECT_EQ(HCViewConvertPointFromBacking(noView, p), Point {});
    EXPECT_EQ(HCViewConvertSizeToBacking(noView, { 1, 1 }), Size {});
    EXPECT_EQ(HCViewConvertSizeFromBacking(noView, { 1, 1 }), Size {});
    EXPECT_EQ(HCViewConvertDistanceToBacking(noView, 3), 0);
    EXPECT_EQ(HCViewConvertDistanceFromBacking(noView, 3), 0);
    EXPECT_EQ(HCViewConvertRectToBacking(noView, r), Rect {});
    EXPECT_EQ(HCViewConvertRectFromBacking(noView, r), Rect {});
    EXPECT_EQ(HCViewConvertPointToLayer(noView, p), Point {});
    EXPECT_EQ(HCViewConvertPointFromLayer(noView, p), Point {});
    EXPECT_EQ(HCViewConvertSizeToLayer(noView, { 1, 1 }), Size {});
    EXPECT_EQ(HCViewConvertSizeFromLayer(noView, { 1, 1 }), Size {});
    EXPECT_EQ(HCViewConvertRectToLayer(noView, r), Rect {});
    EXPECT_EQ(HCViewConvertRectFromLayer(noView, r), Rect {});
    EXPECT_EQ(HCViewBackingAlignedRect(noView, r, Alignment::AllEdgesOutward), Rect {});
    EXPECT_EQ(HCWindowConvertRectToScreen(noWindow, r), Rect {});
    EXPECT_EQ(HCWindowConvertRectFromScreen(noWindow, r), Rect {});
    EXPECT_EQ(HCWindowConvertRectToBacking(noWindow, r), Rect {});
    EXPECT_EQ(HCWindowConvertRectFromBacking(noWindow, r), Rect {});
    EXPECT_EQ(HCWindowConvertPointToScreen(noWindow, p), Point {});
    EXPECT_EQ(HCWindowConvertPointFromScreen(noWindow, p), Point {});
    EXPECT_EQ(HCWindowBackingAlignedRect(noWindow, r, Alignment::AllEdgesOutward), Rect {});
    EXPECT_EQ(HCWindowBackingScaleFactor(noWindow), 0);
    EXPECT_EQ(HCScreenConvertRectToBacking(noScreen, r), Rect {});
    EXPECT_EQ(HCScreenConvertRectFromBacking(noScreen, r), Rect {});
    EXPECT_EQ(HCScreenBackingAlignedRect(noScreen, r, Alignment::AllEdgesOutward), Rect {});
    EXPECT_EQ(HCScreenBackingScaleFactor(noScreen), 0);
    EXPECT_EQ(HCLayerContentsScale(noLayer), 0);
    EXPECT_EQ(HCLayerRasterizationScale(noLayer), 0);
    // The setters and sync calls return nothing, so the check is that they come back at all. The
    // two window syncs cover a null layer with a real window and a real layer with a null window.
    HCLayerSetContentsScale(noLayer, 2);
    HCLayerSetRasterizationScale(noLayer, 2);
    HCLayerSyncWithScaleFactor(noLayer, 2, true);
    HCLayerSyncWithWindowBackingScaleFactor(noLayer, window, true);
    HCLayerSyncWithWindowBackingScaleFactor(Layer::create(), noWindow, true);
    HCLayerSyncWithLayerContentsScaleFactor(Layer::create(), noLayer, true);
    // A sync that gives up early must not leave a transaction open, or later layer changes would
    // fall into it.
    EXPECT_EQ(Transaction::depth(), 0);
    EXPECT_FALSE(HCViewWantsBestResolutionOpenGLSurface(noView));
    HCViewSetWantsBestResolutionOpenGLSurface(noView, true);
    EXPECT_EQ(HCViewConvertPointToOpenGL(noView, p), Point {});
    EXPECT_EQ(HCViewConvertPointFromOpenGL(noView, p), Point {});
    EXPECT_EQ(HCBundleImageForResource(nullptr, "x"), nullptr);
    Transaction::flush();
}

TEST_F(HiDPITest, ConversionsScaleByTheWindowFactor)
{
    EXPECT_EQ(HCWindowBackingScaleFactor(window), 2);
    EXPECT_EQ(HCScreenBackingScaleFactor(window->screen()), 2);
    EXPECT_EQ(HCViewConvertDistanceToBacking(view, 3), 6);
    EXPECT_EQ(HCViewConvertDistanceFromBacking(view, 6), 3);
    const Point start { 12.5, -3 };
    // There and back must be exact; these values have exact binary forms, so no tolerance is
    // needed.
    EXPECT_EQ(HCWindowConvertPointFromScreen(window, HCWindowConvertPointToScreen(window, start)), start);
    // The window's origin is added: (100 + 1, 100 + 2).
    EXPECT_EQ(HCWindowConvertPointToScreen(window, { 1, 2 }), (Point { 101, 102 }));
    // The result is in the window's pixels, not the view's: the view's origin (20, 30) doubles to
    // (40, 60) and the size 10 to 20.
    EXPECT_EQ(stringFromRect(HCViewConvertRectToBacking(view, makeRect(0, 0, 10, 10))), "{{40, 60}, {20, 20}}");
    EXPECT_EQ(
        stringFromRect(HCScreenConvertRectFromBacking(window->screen(), makeRect(2, 2, 4, 4))), "{{1, 1}, {2, 2}}");
}

TEST_F(HiDPITest, OpenGLPointsCountPixelsFromTheBoundsOrigin)
{
    // Moves the bounds origin away from zero, so a conversion that scaled without subtracting it
    // would fail. Here (15 - 10) * 2 = 10 and (25 - 20) * 2 = 10.
    view->setBoundsOrigin({ 10, 20 });
    EXPECT_EQ(HCViewConvertPointToOpenGL(view, { 15, 25 }), (Point { 10, 10 }));
    EXPECT_EQ(HCViewConvertPointFromOpenGL(view, { 10, 10 }), (Point { 15, 25 }));
    // Covers a point below the bounds origin, a negative fraction and a large value.
    for (Point p : { Point { 0, 0 }, Point { -7.25, 3 }, Point { 99, 1e3 } })
        EXPECT_EQ(HCViewConvertPointFromOpenGL(view, HCViewConvertPointToOpenGL(view, p)), p);
    HCViewSetWantsBestResolutionOpenGLSurface(view, true);
    EXPECT_TRUE(HCViewWantsBestResolutionOpenGLSurface(view));
    // Layer points also count from the bounds origin but are not scaled: 15 - 10 = 5 and 25 - 20 =
    // 5.
    EXPECT_EQ(HCViewConvertPointToLayer(view, { 15, 25 }), (Point { 5, 5 }));
    EXPECT_EQ(HCViewConvertPointFromLayer(view, { 5, 5 }), (Point { 15, 25 }));
}

TEST_F(HiDPITest, LayerTreesSyncWithTheWindowWithoutAnimating)
{
    Ref<ActionDelegate> delegate = ActionDelegate::create();
    Ref<Layer> root = Layer::create();
    Ref<Layer> middle = Layer::create();
    Ref<Layer> leaf = Layer::create();
    Ref<Layer> sibling = Layer::create();
    // The tree has a branch two levels deep and a sibling beside it, so a sync that stopped at
    // direct children or followed only one branch would be caught.
    root->addSublayer(middle);
    middle->addSublayer(leaf);
    root->addSublayer(sibling);
    for (const Ref<Layer>& layer : { root, middle, leaf, sibling })
        layer->setDelegate(delegate);
    // Building the tree may itself trigger actions. Flushing and then clearing the keys leaves
    // only what the sync calls cause.
    Transaction::flush();
    delegate->action->keys.clear();

    HCLayerSyncWithWindowBackingScaleFactor(middle, window, false);
    EXPECT_EQ(HCLayerContentsScale(middle), 2);
    EXPECT_EQ(HCLayerContentsScale(leaf), 1) << "without the flag only the given layer changes";

    HCLayerSyncWithWindowBackingScaleFactor(root, window, true);
    for (const Ref<Layer>& layer : { root, middle, leaf, sibling }) {
        EXPECT_EQ(HCLayerContentsScale(layer), 2);
        EXPECT_EQ(HCLayerRasterizationScale(layer), 2);
    }
    // The delegate offers an action for any key, so a scale change made with actions enabled would
    // have left its key here.
    EXPECT_TRUE(delegate->action->keys.empty()) << "no change animates";
    EXPECT_EQ(Transaction::depth(), 0);

    Ref<Layer> source = Layer::create();
    // A scale of 3 differs from the window's 2, so the leaf can only have got it from this layer.
    source->setContentsScale(3);
    HCLayerSyncWithLayerContentsScaleFactor(root, source, true);
    EXPECT_EQ(HCLayerRasterizationScale(leaf), 3);
    Transaction::flush();
}

TEST_F(HiDPITest, TheSharedLayerDelegateLetsLayersFollowTheWindow)
{
    // Gives the view a layer of its own, to which the sublayer is added next.
    view->setWantsLayer(true);
    Ref<Layer> sub = Layer::create();
    sub->setDelegate(HCHiDPILayerDelegate::sharedInstance());
    view->layer()->addSublayer(sub);
    EXPECT_EQ(HCHiDPILayerDelegate::sharedInstance(), HCHiDPILayerDelegate::sharedInstance());
    // Raises the scale from 2 to 3 while the window is open. The test makes no sync call, so the
    // sublayer has to get the new scale through its delegate.
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 3, "sharper" } });
    EXPECT_EQ(sub->contentsScale(), 3);
    // Compares addresses: the hints are one shared object, not a new one for each call.
    EXPECT_EQ(&HCImageSelectionPixelRectHints(), &HCImageSelectionPixelRectHints());
    auto hint = HCImageSelectionPixelRectHints().at("NSImageHintCTM").objectAs<HCAffineTransformValue>();
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->transform().isIdentity());
    Transaction::flush();
}

TEST_F(HiDPITest, BackingPropertyObserversHearTheirWindow)
{
    // Ties the selector "changed:" to the method, so the observers can be called by name. It goes
    // through initializeOnce so that the class is set up a single time.
    BackingObserver::staticClass().initializeOnce(
        [] { BackingObserver::staticClass().addAction(Selector("changed:"), &BackingObserver::changed); });
    Ref<BackingObserver> observer = BackingObserver::create();
    // Registered with a null window below, which means changes of any window and not no window at
    // all.
    Ref<BackingObserver> everyWindow = BackingObserver::create();
    EXPECT_TRUE(HCAddWindowDidChangeBackingPropertiesObserver(window, observer, Selector("changed:")));
    EXPECT_TRUE(HCAddWindowDidChangeBackingPropertiesObserver(nullptr, everyWindow, Selector("changed:")));
    // Going from scale 2 to 1 must reach both observers exactly once.
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 1, "plain" } });
    EXPECT_EQ(observer->count, 1);
    EXPECT_EQ(everyWindow->count, 1);
    // Removal names the same window, or null, as the registration did.
    HCRemoveWindowDidChangeBackingPropertiesObserver(window, observer);
    HCRemoveWindowDidChangeBackingPropertiesObserver(nullptr, everyWindow);
    // The scale changes again, this time with nobody registered, so both counts must stay at 1.
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 2, "sharp" } });
    EXPECT_EQ(observer->count, 1);
    EXPECT_EQ(everyWindow->count, 1);
}

TEST_F(HiDPITest, BackingAlignedRectsLandOnWholePixels)
{
    // The expected value is the rectangle's text form. Outward, worked through at scale 2: x from
    // 1.3 to 2.3 is 2.6 to 4.6 in pixels, which widens to 2 and 5, that is 1 to 2.5 in points.
    // Inward, the same edges shrink to 3 and 4, which gives x = 1.5 and width 0.5.
    struct Row {
        const char* name;
        Rect rect;
        AlignmentOptions options;
        const char* expected;
    };
    // Scale 2: half points are whole pixels. The view's origin is (20, 30) in the window.
    const Row rows[] = {
        { "already aligned", makeRect(1.5, 2, 3, 4.5), Alignment::AllEdgesNearest, "{{1.5, 2}, {3, 4.5}}" },
        { "outward grows", makeRect(1.3, 2.2, 1, 1), Alignment::AllEdgesOutward, "{{1, 2}, {1.5, 1.5}}" },
        { "inward shrinks", makeRect(1.3, 2.2, 1, 1), Alignment::AllEdgesInward, "{{1.5, 2.5}, {0.5, 0.5}}" },
        { "min edge and width", makeRect(1.3, 2.2, 1.2, 1),
            Alignment::MinXOutward | Alignment::WidthInward | Alignment::MinYNearest | Alignment::MaxYNearest,
            "{{1, 2}, {1, 1}}" },
    };
    // In the last row, the left edge moves out from pixel 2.6 to 2, and the width is rounded by
    // itself, from 2.4 pixels down to 2. Vertically, both edges go to the nearest pixel, 4.4 to 4
    // and 6.4 to 6, which gives y = 2 and height 1.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stringFromRect(HCViewBackingAlignedRect(view, row.rect, row.options)), row.expected);
    }
    // The same rule for a window: 0.3 to 1.3 is 0.6 to 2.6 in pixels, which widens to 0 and 3, or
    // 0 to 1.5 in points.
    EXPECT_EQ(stringFromRect(HCWindowBackingAlignedRect(window, makeRect(0.3, 0.3, 1, 1), Alignment::AllEdgesOutward)),
        "{{0, 0}, {1.5, 1.5}}");
}
