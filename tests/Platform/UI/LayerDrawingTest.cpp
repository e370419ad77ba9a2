/*
 * Checks what layers and views leave in pixels, along with layout and coordinate conversion. Where
 * a test looks at pixels, it draws into a bitmap of its own, through render or a view's display
 * cache, or into a window's backing store through display, and reads single pixels back. A pixel
 * is four bytes in the order alpha, red, green, blue. Bitmap rows count from the top while layer
 * and view coordinates count upwards, and the pixel helper turns one into the other.
 */
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/VisualEffectView.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// A view filling itself with one colour.
class SwatchView : public View {
    PLAT_OBJECT(SwatchView, View)
public:
    static Ref<SwatchView> create(const Rect& frame, Ref<Color> color)
    {
        auto view = makeObject<SwatchView>(frame);
        // drawRect dereferences the colour, so a null one must not be passed in.
        view->color = std::move(color);
        return view;
    }
    void drawRect(const Rect&) override
    {
        GraphicsContext::current()->setFillColor(*color);
        GraphicsContext::current()->fillRect(bounds());
    }
    Ref<Color> color;

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(SwatchView)

// Counts its layout passes and centres its one sublayer.
class CentringLayer : public Layer {
    PLAT_OBJECT(CentringLayer, Layer)
public:
    static Ref<CentringLayer> create() { return makeObject<CentringLayer>(); }
    // Position is where the child's anchor lies, by default its middle, so bounds of 100 by 50 put
    // the child at (50, 25). A pass is counted even when there is no sublayer.
    void layoutSublayers() override
    {
        ++layouts;
        if (!sublayers().empty())
            sublayers().front()->setPosition({ midX(bounds()), midY(bounds()) });
    }
    int layouts {};

protected:
    CentringLayer() = default;
};
PLAT_DEFINE_CLASS(CentringLayer)

std::array<std::uint8_t, 4> pixel(const Ref<Bitmap>& bitmap, double x, double yUp)
{
    // The upward y is mirrored into a row from the top: in a bitmap 40 high, y 3 is read from row
    // 36. Fractions are cut off, and y must stay below the height or the unsigned subtraction
    // wraps.
    return bitmap->pixelAt(static_cast<std::size_t>(x), bitmap->height() - 1 - static_cast<std::size_t>(yUp));
}

// Draws into a fresh bitmap with no window involved, one point to a pixel. Pending layout runs on
// the way, which the layout test relies on.
Ref<Bitmap> render(const Ref<Layer>& layer, std::size_t width, std::size_t height)
{
    Ref<Bitmap> bitmap = Bitmap::create(width, height);
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap);
    layer->renderInContext(*context);
    return bitmap;
}

using LayerDrawingTest = test::UITest;

TEST_F(LayerDrawingTest, AViewsDisplayCanBeCachedAndItsPixelsRead)
{
    Ref<View> root = SwatchView::create(makeRect(0, 0, 60, 40), Color::sRGB(0, 0, 1));
    Ref<View> inner = SwatchView::create(makeRect(10, 10, 20, 10), Color::sRGB(1, 0, 0));
    root->addSubview(inner);
    const Rect part = makeRect(5, 5, 30, 20);
    Ref<Bitmap> cache = root->bitmapImageRepForCachingDisplayInRect(part);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->width(), 30u);
    EXPECT_EQ(cache->pixelAt(0, 0), (std::array<std::uint8_t, 4> {})) << "made transparent";
    root->cacheDisplayInRect(part, cache);
    EXPECT_EQ(pixel(cache, 0, 0)[3], 255) << "blue at the corner";
    // colorAtX counts rows from the top too. Height 20 gives row 9, which is y 10 in the cache and
    // y 15 in the root, inside the red subview's 10 to 20.
    const Ref<Color> red = cache->colorAtX(10, cache->height() - 1 - 10);
    ASSERT_TRUE(red);
    EXPECT_NEAR(red->redComponent(), 1, 1e-6) << "the subview at (15, 15) of the root";
    EXPECT_FALSE(root->bitmapImageRepForCachingDisplayInRect({}));
}

TEST_F(LayerDrawingTest, ShapeAndTextLayersDrawTheirContent)
{
    Ref<ShapeLayer> shape = ShapeLayer::create();
    shape->setFrame(makeRect(0, 0, 40, 40));
    shape->setPath(BezierPath::createWithRect(makeRect(10, 10, 20, 20)));
    shape->setFillColor(Color::sRGB(0, 1, 0));
    shape->setStrokeColor(Color::sRGB(1, 0, 0));
    // The stroke is centred on the path, so a width of 4 covers 2 points on either side: the left
    // edge at x 10 is red from 8 to 12, and the middle stays green.
    shape->setLineWidth(4);
    Ref<Bitmap> drawn = render(shape, 40, 40);
    EXPECT_EQ(pixel(drawn, 20, 20)[2], 255) << "filled green";
    EXPECT_EQ(pixel(drawn, 10, 20)[1], 255) << "stroked red on the edge";
    EXPECT_EQ(pixel(drawn, 3, 3)[0], 0) << "nothing outside";
    shape->setFillColor(nullptr);
    EXPECT_EQ(pixel(render(shape, 40, 40), 20, 20)[0], 0);

    Ref<TextLayer> text = TextLayer::create();
    text->setFrame(makeRect(0, 0, 80, 40));
    text->setString("50");
    text->setAlignmentMode(TextLayerAlignment::Center);
    EXPECT_EQ(text->fontSize(), 36);
    int lit = 0;
    Ref<Bitmap> label = render(text, 80, 40);
    for (std::size_t x = 0; x < 80; ++x) {
        for (std::size_t y = 0; y < 40; ++y)
            lit += label->pixelAt(x, y)[1] > 128 ? 1 : 0;
    }
    EXPECT_GT(lit, 50) << "white text by default";
    int leftMost = 80;
    // Looks column by column for the first lit pixel. The break leaves the inner loop, and the
    // outer one ends because leftMost is no longer 80. With nothing lit it would stay 80 and pass
    // the check below, so the count above is needed too.
    for (std::size_t x = 0; x < 80 && leftMost == 80; ++x) {
        for (std::size_t y = 0; y < 40; ++y) {
            if (label->pixelAt(x, y)[1] > 128) {
                leftMost = static_cast<int>(x);
                break;
            }
        }
    }
    EXPECT_GT(leftMost, 15) << "centred, not at the left edge";
}

TEST_F(LayerDrawingTest, LayoutRunsBeforeDrawingWhenTheSizeChangedOrWasAskedFor)
{
    Ref<CentringLayer> parent = CentringLayer::create();
    Ref<Layer> child = Layer::create();
    child->setBounds(makeRect(0, 0, 4, 4));
    parent->addSublayer(child);
    parent->setBounds(makeRect(0, 0, 100, 50));
    EXPECT_TRUE(parent->needsLayout());
    render(parent, 10, 10);
    EXPECT_EQ(parent->layouts, 1);
    EXPECT_EQ(child->position(), (Point { 50, 25 }));
    render(parent, 10, 10);
    EXPECT_EQ(parent->layouts, 1) << "nothing changed";
    parent->setBounds(makeRect(10, 0, 100, 50));
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1) << "a moved origin keeps the size";
    // An explicit request counts although the size is the same, and layoutIfNeeded runs the pass
    // without any drawing.
    parent->setNeedsLayout();
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 2);
}

TEST_F(LayerDrawingTest, CoordinatesConvertBetweenLayersThroughSublayerTransforms)
{
    Ref<Layer> root = Layer::create();
    root->setFrame(makeRect(0, 0, 200, 200));
    Ref<Layer> dial = Layer::create();
    dial->setBounds(makeRect(0, 0, 100, 100));
    // With the anchor in the middle, the dial covers 50 to 150 of the root in both directions.
    dial->setPosition({ 100, 100 });
    // Acts on the dial's sublayers, not on the dial itself. Taken about (50, 50), the arc's corner
    // (0, 0) goes to 50 - 50 * 0.5 = 25 in the dial, which is 75 in the root.
    dial->setSublayerTransform(AffineTransform::scaling(0.5, 0.5));
    root->addSublayer(dial);
    Ref<Layer> arc = Layer::create();
    arc->setFrame(makeRect(0, 0, 100, 100));
    dial->addSublayer(arc);
    // The scale is about the dial's middle, so the arc stays centred in it at half size.
    EXPECT_EQ(root->convertRectFromLayer(arc->bounds(), arc.get()), makeRect(75, 75, 50, 50));
    EXPECT_EQ(arc->convertPointFromLayer({ 100, 100 }, root.get()), (Point { 50, 50 }));
    EXPECT_EQ(arc->convertPointToLayer({ 0, 0 }, root.get()), (Point { 75, 75 }));
    // Without a common ancestor there is no path between the layers, and the point comes back
    // unchanged.
    Ref<Layer> stranger = Layer::create();
    EXPECT_EQ(stranger->convertPointFromLayer({ 3, 4 }, arc.get()), (Point { 3, 4 })) << "another tree";
    // And it draws where the conversion says.
    Ref<Layer> dot = Layer::create();
    // The dot runs from 45 to 55 in the arc, from 47.5 to 52.5 in the dial and from 97.5 to 102.5
    // in the root. So x 100 is red, while 104, which an unscaled dot ending at 105 would cover,
    // has no red.
    dot->setFrame(makeRect(45, 45, 10, 10));
    dot->setBackgroundColor(Color::sRGB(1, 0, 0));
    arc->addSublayer(dot);
    Ref<Bitmap> drawn = render(root, 200, 200);
    EXPECT_EQ(pixel(drawn, 100, 100)[1], 255);
    EXPECT_EQ(pixel(drawn, 104, 100)[1], 0) << "the 10-point dot is drawn 5 points wide";
}

TEST_F(LayerDrawingTest, AnEffectViewBlursWhatIsBehindItsWindow)
{
    SKIP_UNLESS_HEADLESS(); // the X server tells nothing of what lies behind a window
    // A striped backdrop window, and a window over it with an effect view.
    Ref<Window> backdrop = makeWindow(makeRect(0, 0, 400, 300), WindowStyleMask::Borderless);
    backdrop->setHasShadow(false);
    // Stripes 20 wide start every 40 points. Both colours have full red, so in the red channel
    // read below the contrast comes from the gaps between the stripes.
    for (int i = 0; i < 10; ++i)
        backdrop->contentView()->addSubview(
            SwatchView::create(makeRect(i * 40, 0, 20, 300), i % 2 ? Color::sRGB(1, 1, 1) : Color::sRGB(1, 0.8, 0)));
    // Ordered in first, so that the front window then lies over it and covers x 50 to 250 of the
    // stripes.
    backdrop->orderFront(nullptr);
    Ref<Window> front = makeWindow(makeRect(50, 50, 200, 150), WindowStyleMask::Borderless);
    Ref<VisualEffectView> effect = VisualEffectView::create(makeRect(0, 0, 200, 150));
    effect->setMaterial(VisualEffectMaterial::UltraDark);
    effect->setState(VisualEffectState::Active);
    front->contentView()->addSubview(effect);
    front->orderFront(nullptr);
    front->display();
    const Ref<Bitmap>& pixels = front->backingStore();
    int darkest = 255;
    int lightest = 0;
    for (std::size_t x = 20; x < 180; ++x) {
        const int v = pixels->pixelAt(x, 75)[1];
        darkest = std::min(darkest, v);
        lightest = std::max(lightest, v);
    }
    EXPECT_LT(lightest - darkest, 25) << "stripes 20 points wide are blurred away";
    EXPECT_GT(darkest, 30) << "the tinted backdrop shows through";
    EXPECT_LT(lightest, 140) << "under the ultra dark tint";
    // Inactive, or without a backdrop to read, it draws its material flat.
    effect->setState(VisualEffectState::Inactive);
    // The new state reaches the backing store with this display. Two pixels far apart being equal
    // means that no backdrop shows in them.
    front->display();
    EXPECT_EQ(front->backingStore()->pixelAt(100, 75), front->backingStore()->pixelAt(20, 20));
    front->orderOut(nullptr);
    backdrop->orderOut(nullptr);
}

TEST_F(LayerDrawingTest, WithinTheWindowTheEffectBlursWhatTheWindowDrewBeneathIt)
{
    Ref<Window> window = makeWindow(makeRect(0, 0, 200, 100), WindowStyleMask::Borderless);
    window->contentView()->addSubview(SwatchView::create(makeRect(0, 0, 100, 100), Color::sRGB(1, 0, 0)));
    window->contentView()->addSubview(SwatchView::create(makeRect(100, 0, 100, 100), Color::sRGB(0, 0, 1)));
    // Laid across the seam at x 100 and added last, so both swatches are already drawn when the
    // effect blurs what is beneath it.
    Ref<VisualEffectView> effect = VisualEffectView::create(makeRect(50, 0, 100, 100));
    effect->setBlendingMode(VisualEffectBlendingMode::WithinWindow);
    effect->setMaterial(VisualEffectMaterial::Light);
    effect->setState(VisualEffectState::Active);
    window->contentView()->addSubview(effect);
    window->display();
    const auto middle = window->backingStore()->pixelAt(100, 50);
    // Together with the next check this keeps red minus blue between -30 and 40 at the seam.
    EXPECT_GT(middle[1], middle[3] - 30) << "red and blue mix at the seam";
    EXPECT_LT(std::abs(middle[1] - middle[3]), 40);
    // x 55 is 5 points inside the effect and 45 from the seam, so red must still outweigh blue.
    const auto left = window->backingStore()->pixelAt(55, 50);
    EXPECT_GT(left[1], left[3]) << "still reddish near the red side";
}

} // namespace
