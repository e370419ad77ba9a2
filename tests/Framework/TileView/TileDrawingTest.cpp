// Pixels of tile backgrounds, divider lines and the arrow bezel.
#include "TileViewTestSupport.h"

#include "Framework/Core/HCColor.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <array>
#include <cmath>
#include <cstdlib>

using namespace plat;
using namespace tiletest;

namespace {

class TileDrawingTest : public TileViewTest {
protected:
    // The colour at a point of the tile view (flipped: y down), as 8-bit sRGB.
    std::array<int, 3> pixel(const HCTileView& view, double x, double y)
    {
        window->display();
        const Point base = view.convertPointToView({ x + 0.5, y + 0.5 }, nullptr);
        const auto argb = window->backingStore()->pixelAt(
            static_cast<std::size_t>(base.x), static_cast<std::size_t>(window->frame().size.height - base.y));
        return { argb[1], argb[2], argb[3] };
    }
    static std::array<int, 3> rgb(const Ref<Color>& color)
    {
        const auto c = color->sRGBComponents().value_or(std::array<double, 4> {});
        return { static_cast<int>(std::lround(c[0] * 255)), static_cast<int>(std::lround(c[1] * 255)),
            static_cast<int>(std::lround(c[2] * 255)) };
    }
    static std::array<int, 3> named(std::string_view name) { return rgb(HCColor::colorWithName(name)); }
    // Whether the pixel is nearer to `a` than to `b` (summed over the channels).
    static bool closer(const std::array<int, 3>& pixel, const std::array<int, 3>& a, const std::array<int, 3>& b)
    {
        int toA = 0, toB = 0;
        for (int i = 0; i < 3; ++i) {
            toA += std::abs(pixel[i] - a[i]);
            toB += std::abs(pixel[i] - b[i]);
        }
        return toA < toB;
    }
    // Equal but for one step of rounding in a channel.
    static bool near(const std::array<int, 3>& a, const std::array<int, 3>& b)
    {
        for (int i = 0; i < 3; ++i)
            if (std::abs(a[i] - b[i]) > 1)
                return false;
        return true;
    }
};

TEST_F(TileDrawingTest, AlternatingBackgroundsFollowTheIndexAndSelectionWins)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), { 40, 40, 40 });
    view->setBackgroundStyle(1);
    const auto colors = HCColor::controlAlternatingRowBackgroundColors();
    ASSERT_GE(colors.size(), 2u);
    EXPECT_TRUE(near(pixel(*view, 50, 20), rgb(colors[0])));
    EXPECT_TRUE(near(pixel(*view, 50, 60), rgb(colors[1])));
    EXPECT_TRUE(near(pixel(*view, 50, 100), rgb(colors[0])));
    EXPECT_FALSE(near(rgb(colors[0]), rgb(colors[1])));
    view->setSelectionIndexes(IndexSet(1));
    EXPECT_TRUE(near(pixel(*view, 50, 60), rgb(view->tileAtIndex(1)->highlightColor())));
    view->setBackgroundStyle(0);
    view->tileAtIndex(0)->setBackgroundColor(Color::sRGB(1, 0, 0));
    EXPECT_EQ(pixel(*view, 50, 20), (std::array<int, 3> { 255, 0, 0 }));
}

TEST_F(TileDrawingTest, DividerLinesMarkEveryTrailingEdgeInARow)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 300, 40), { 60, 60 }, 0);
    view->setDividerStyle(1);
    const auto grid = named("gridColor");
    EXPECT_EQ(pixel(*view, 59, 20), grid);
    EXPECT_EQ(pixel(*view, 119, 20), grid) << "the last tile too";
    EXPECT_NE(pixel(*view, 58, 20), grid);
}

TEST_F(TileDrawingTest, TheArrowBezelFramesTilesAndNotchesTheLaterOnes)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), { 40, 40, 40 });
    view->setDividerStyle(2);
    view->tileAtIndex(0)->setBackgroundColor(Color::sRGB(1, 0, 0));
    // First tile: top row (y 0 in the flipped tile view) narrowed by one point, in the top-edge colour.
    EXPECT_EQ(pixel(*view, 50, 0), named("tileBezelTopEdgeColor"));
    EXPECT_EQ(pixel(*view, 0, 20), named("tileBezelSideEdgeColor"));
    EXPECT_EQ(pixel(*view, 199, 20), named("tileBezelSideEdgeColor"));
    EXPECT_NE(pixel(*view, 50, 39), named("tileArrowBezelInnerEdgeColor")) << "no bottom line before a successor";
    // Second tile: top row in the bottom-edge colour, the row below in the top-edge colour.
    EXPECT_EQ(pixel(*view, 20, 40), named("tileBezelBottomEdgeColor"));
    EXPECT_EQ(pixel(*view, 20, 41), named("tileBezelTopEdgeColor"));
    // The notch at the middle (x = 100) is the colour of the tile above, 6 points deep, rimmed by
    // the inner and then the outer edge colour (their diagonal edges are smoothed).
    for (double y : { 41.0, 42.0, 43.0, 44.0 })
        EXPECT_EQ(pixel(*view, 100, y), (std::array<int, 3> { 255, 0, 0 })) << y;
    EXPECT_TRUE(
        closer(pixel(*view, 100, 46), named("tileArrowBezelInnerEdgeColor"), named("tileArrowBezelOuterEdgeColor")));
    EXPECT_TRUE(
        closer(pixel(*view, 100, 47), named("tileArrowBezelOuterEdgeColor"), named("tileArrowBezelInnerEdgeColor")));
    EXPECT_EQ(pixel(*view, 100, 48), rgb(view->tileAtIndex(1)->backgroundColor()));
    // Only the last tile closes with a bottom line, in the inner arrow colour.
    EXPECT_EQ(pixel(*view, 50, 119), named("tileArrowBezelInnerEdgeColor"));
}

TEST_F(TileDrawingTest, BackgroundStyleThreeDrawsNoBackground)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), { 40 });
    const auto before = pixel(*view, 50, 100);
    view->setBackgroundStyle(3);
    EXPECT_EQ(view->_backgroundColorForTile(view->tileAtIndex(0)), nullptr);
    EXPECT_EQ(pixel(*view, 50, 20), before) << "the window shows through";
}

// A tile's view that paints itself one colour.
class Swatch : public View {
    PLAT_OBJECT(Swatch, View)
public:
    static Ref<Swatch> create(Size size, Ref<Color> color) { return makeObject<Swatch>(size, std::move(color)); }
    void drawRect(const Rect&) override
    {
        GraphicsContext::current()->setFillColor(*m_color);
        GraphicsContext::current()->fillRect(bounds());
    }

protected:
    Swatch(Size size, Ref<Color> color)
        : View({ {}, size })
        , m_color(std::move(color))
    {
    }

private:
    Ref<Color> m_color;
};
PLAT_DEFINE_CLASS(Swatch)

TEST_F(TileDrawingTest, TheDragImageShowsTheWholeTile)
{
    Ref<HCTileView> view = tileViewInWindow(makeRect(0, 0, 200, 150), {});
    view->setBackgroundStyle(1);
    view->setIntertileSpacing({ 0, 10 });
    Ref<HCTile> tile = HCTile::createWithView(Swatch::create({ 200, 40 }, Color::sRGB(0, 1, 0)));
    view->addTile(tile);
    // The background view holds the spacing beside the tile's view: 10 points, the top rows of the image.
    Point offset {};
    Ref<Image> image = view->dragImageForTilesWithIndexes(IndexSet(0), mouseDownEvent({}), offset);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size { 200, 50 }));
    ASSERT_FALSE(image->representations().empty());
    auto rep = objectCast<BitmapImageRep>(image->representations().front());
    ASSERT_TRUE(rep);
    const Ref<BitmapImage>& bitmap = rep->bitmapImage();
    const double scale = static_cast<double>(bitmap->width()) / image->size().width;
    auto at = [&](double x, double y) {
        Ref<Color> color = bitmap->colorAtX(static_cast<std::size_t>(x * scale), static_cast<std::size_t>(y * scale));
        return color ? rgb(color) : std::array<int, 3> { -1, -1, -1 };
    };
    const std::array<int, 3> background = rgb(HCColor::controlAlternatingRowBackgroundColors()[0]);
    EXPECT_EQ(at(100, 30), (std::array<int, 3> { 0, 255, 0 })) << "the tile's view is in the image";
    EXPECT_TRUE(near(at(100, 4), background)) << "and the background view beside it";
    EXPECT_EQ(offset, (Point {}));
}

} // namespace
