/*
 * Checks what windows actually paint by reading pixels back, from a snapshot saved as PNG and from
 * the headless screen composite, and checks how much is redrawn and flushed. Views with a plain
 * colour or a marked corner are placed so that a sampled point tells which one was painted last.
 * The pixel tests run at scales 1 and 2, and set the screens before making windows so that the
 * scale applies to them. The headless display also supplies the flush counts and per-window
 * records used by the redraw tests.
 */
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

// Fills its bounds with one colour and remembers what it was asked to draw.
class SwatchView : public View {
    PLAT_OBJECT(SwatchView, View)
public:
    static Ref<SwatchView> create(const Rect& frame, Ref<Color> color)
    {
        return makeObject<SwatchView>(frame, std::move(color));
    }
    void drawRect(const Rect& dirtyRect) override
    {
        // Records the requested rectangle, in the view's own coordinates, but fills the full
        // bounds regardless, so the record is what shows how much was asked for.
        drawn.push_back(dirtyRect);
        Ref<GraphicsContext> context = GraphicsContext::current();
        context->setFillColor(*m_color);
        context->fillRect(bounds());
    }
    std::vector<Rect> drawn;

protected:
    SwatchView(const Rect& frame, Ref<Color> color)
        : View(frame)
        , m_color(std::move(color))
    {
    }

private:
    Ref<Color> m_color;
};

// A flipped view that marks its top-left corner.
class CornerView : public View {
    PLAT_OBJECT(CornerView, View)
public:
    static Ref<CornerView> create(const Rect& frame) { return makeObject<CornerView>(frame); }
    // Flipping puts the origin at the top left, so the square drawn at 0, 0 appears at the top of
    // the view. Unflipped, it would be at the bottom.
    bool isFlipped() const override { return true; }
    void drawRect(const Rect&) override
    {
        Ref<GraphicsContext> context = GraphicsContext::current();
        context->setFillColor(*Color::sRGB(0, 0, 1));
        context->fillRect(makeRect(0, 0, 10, 10));
    }

protected:
    using View::View;
};

PLAT_DEFINE_CLASS(SwatchView)
PLAT_DEFINE_CLASS(CornerView)

// The pixel of an image at a point of the window (base coordinates, y up) as "r g b a".
std::string pixel(const BitmapImage& image, double scale, double windowHeight, Point point)
{
    const auto x = static_cast<std::size_t>(point.x * scale);
    // Image rows count down from the top while points count up from the bottom. With height 80 and
    // scale 2, the point {15, 15} is column 30, row 130. A y of 0 would give row 160, one past the
    // last, so sampled points need a y above 0.
    const auto y = static_cast<std::size_t>((windowHeight - point.y) * scale);
    Ref<Color> color = image.colorAtX(x, y);
    if (!color)
        return "outside";
    // Rounds instead of truncating, so a component that is a hair under its exact value still
    // gives the expected byte.
    auto channel = [](double v) { return std::to_string(static_cast<int>(std::lround(v * 255))); };
    const auto& c = color->components();
    return channel(c[0]) + " " + channel(c[1]) + " " + channel(c[2]) + " " + channel(color->alphaComponent());
}

class SnapshotTest : public test::UITest, public ::testing::WithParamInterface<double> { };

} // namespace

TEST_P(SnapshotTest, AWindowOfDrawingViewsSnapshotsToPNG)
{
    SKIP_UNLESS_HEADLESS();
    const double scale = GetParam();
    headless()->setScreens({ { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), scale, "test" } });
    Ref<Window> window = makeWindow(makeRect(100, 100, 120, 80), WindowStyleMask::Borderless);
    window->setBackgroundColor(Color::sRGB(1, 1, 1));
    Ref<SwatchView> red = SwatchView::create(makeRect(10, 10, 40, 30), Color::sRGB(1, 0, 0));
    // Red covers x 10 to 50 and y 10 to 40, green x 30 to 70 and y 20 to 50. They overlap from
    // {30, 20} to {50, 40}, where green wins because it is added later.
    Ref<SwatchView> green = SwatchView::create(makeRect(30, 20, 40, 30), Color::sRGB(0, 1, 0));
    Ref<SwatchView> hidden = SwatchView::create(makeRect(90, 10, 20, 20), Color::sRGB(0, 0, 0));
    // Spans y 40 to 70 in the window, so the blue square lies at y 60 to 70. That is why {82, 68}
    // is blue and {82, 42} shows the background.
    Ref<CornerView> corner = CornerView::create(makeRect(80, 40, 30, 30));
    window->contentView()->addSubview(red);
    window->contentView()->addSubview(green);
    window->contentView()->addSubview(hidden);
    window->contentView()->addSubview(corner);
    hidden->setHidden(true);
    window->orderFront(nullptr);

    test::TempDir folder;
    const std::string path = (folder / "window.png").string();
    Error error;
    // The image goes through a file and is decoded again, so the checks cover the PNG that was
    // written and not just the window's memory.
    ASSERT_TRUE(window->snapshot(path, &error)) << error.localizedDescription();
    Ref<BitmapImage> image = BitmapImage::createWithContentsOfFile(path, &error);
    ASSERT_TRUE(image) << error.localizedDescription();
    EXPECT_EQ(image->width(), static_cast<std::size_t>(120 * scale));
    EXPECT_EQ(image->height(), static_cast<std::size_t>(80 * scale));

    struct Row {
        const char* name;
        Point point;
        const char* expected;
    };
    const Row rows[] = {
        { "background", { 5, 5 }, "255 255 255 255" },
        { "red alone", { 15, 15 }, "255 0 0 255" },
        { "green over red", { 35, 25 }, "0 255 0 255" },
        { "green alone", { 65, 45 }, "0 255 0 255" },
        { "hidden view draws nothing", { 95, 15 }, "255 255 255 255" },
        { "flipped view's corner is at its top", { 82, 68 }, "0 0 255 255" },
        { "flipped view's bottom stays clear", { 82, 42 }, "255 255 255 255" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(pixel(*image, scale, 80, row.point), row.expected);
    }
    EXPECT_GE(headless()->window(window->windowNumber())->flushCount, 1u);
    window->orderOut(nullptr);
}

// The name function gives "Scale2" to everything except 1.0. GoogleTest needs unique names within
// a suite, so adding a third scale means extending it too.
INSTANTIATE_TEST_SUITE_P(Scales, SnapshotTest, ::testing::Values(1.0, 2.0),
    [](const ::testing::TestParamInfo<double>& scaleInfo) { return scaleInfo.param == 1.0 ? "Scale1" : "Scale2"; });

using RedrawTest = test::UITest;

TEST_F(RedrawTest, OnlyTheMarkedPartIsRedrawn)
{
    SKIP_UNLESS_HEADLESS();
    Ref<Window> window = makeWindow(makeRect(0, 0, 100, 100), WindowStyleMask::Borderless);
    Ref<SwatchView> left = SwatchView::create(makeRect(0, 0, 50, 100), Color::sRGB(1, 0, 0));
    Ref<SwatchView> right = SwatchView::create(makeRect(50, 0, 50, 100), Color::sRGB(0, 0, 1));
    window->contentView()->addSubview(left);
    window->contentView()->addSubview(right);
    window->orderFront(nullptr);
    // Ordering the window in has already drawn both views, so the records are emptied and the
    // flush count is noted as a baseline.
    left->drawn.clear();
    right->drawn.clear();
    const std::size_t flushes = headless()->window(window->windowNumber())->flushCount;

    // The rectangle is in the right view's coordinates; in the window it starts at {60, 10}. The
    // left view must not be asked to draw at all.
    right->setNeedsDisplayInRect(makeRect(10, 10, 5, 5));
    window->displayIfNeeded();
    EXPECT_TRUE(left->drawn.empty());
    ASSERT_EQ(right->drawn.size(), 1u);
    EXPECT_EQ(stringFromRect(right->drawn.front()), "{{10, 10}, {5, 5}}");
    EXPECT_EQ(headless()->window(window->windowNumber())->flushCount, flushes + 1);

    {
        // While the suspension lives, displayIfNeeded adds no flush. The closing brace ends it,
        // and the one held back then goes out, taking the count from flushes + 1 to flushes + 2.
        Window::RedrawSuspension suspension(*window);
        left->setNeedsDisplay(true);
        window->displayIfNeeded();
        EXPECT_EQ(headless()->window(window->windowNumber())->flushCount, flushes + 1);
    }
    EXPECT_EQ(headless()->window(window->windowNumber())->flushCount, flushes + 2);
    window->orderOut(nullptr);
}

TEST_F(RedrawTest, AWindowWithoutPixelsCannotBeSnapshot)
{
    // A window of zero size has no pixels to save, so snapshot has to return false and fill in the
    // error instead of writing an empty image.
    Ref<Window> window = makeWindow(makeRect(0, 0, 0, 0), WindowStyleMask::Borderless);
    test::TempDir folder;
    Error error;
    EXPECT_FALSE(window->snapshot((folder / "empty.png").string(), &error));
    EXPECT_FALSE(error.isNull());
}

TEST_F(RedrawTest, HeadlessRecordsBlurAndForgetsDestroyedWindows)
{
    SKIP_UNLESS_HEADLESS();
    std::int64_t number = 0;
    {
        // The test holds its one reference inside this block, so the window is destroyed at the
        // closing brace. The number is kept outside to show that neither the server nor the window
        // class still finds it.
        Ref<Window> window
            = Window::create(makeRect(0, 0, 10, 10), StandardStyle, BackingStoreType::Buffered, Defer::No);
        number = window->windowNumber();
        headless()->setWindowBackgroundBlur(number, 5);
        headless()->setWindowBackgroundBlur(0, 5);
        EXPECT_EQ(headless()->window(number)->blurRadius, 5);
    }
    EXPECT_EQ(headless()->window(number), nullptr);
    EXPECT_EQ(Window::windowWithNumber(number), nullptr);
}

TEST_P(SnapshotTest, TheScreenCompositePaintsWindowsBackToFront)
{
    SKIP_UNLESS_HEADLESS();
    const double scale = GetParam();
    // The composite takes its size from the first rectangle, 400 by 300, and not from the second,
    // which is 280 high.
    headless()->setScreens({ { makeRect(0, 0, 400, 300), makeRect(0, 0, 400, 280), scale, "test" } });
    // The level is set before the window is ordered in, and display paints it right away so there
    // are pixels to composite. Callers keep the returned reference so that the window is still
    // there when the composite is made.
    auto fill = [&](const Rect& frame, Ref<Color> color, std::int64_t level) {
        Ref<Window> window = makeWindow(frame, WindowStyleMask::Borderless);
        window->setBackgroundColor(std::move(color));
        window->setLevel(level);
        window->orderFront(nullptr);
        window->display();
        return window;
    };
    // The menu-level window is ordered in first and still covers the later normal one.
    Ref<Window> menu = fill(makeRect(150, 100, 100, 100), Color::sRGB(0, 0, 1), WindowLevel::PopUpMenu);
    Ref<Window> back = fill(makeRect(0, 0, 200, 150), Color::sRGB(1, 0, 0), WindowLevel::Normal);
    Ref<Window> front = fill(makeRect(100, 50, 200, 150), Color::sRGB(0, 1, 0), WindowLevel::Normal);

    Ref<Bitmap> composite = headless()->screenComposite(0);
    ASSERT_TRUE(composite);
    EXPECT_EQ(composite->width(), static_cast<std::size_t>(400 * scale));
    EXPECT_EQ(composite->height(), static_cast<std::size_t>(300 * scale));
    struct Row {
        const char* name;
        Point screenPoint;
        const char* expected;
    };
    // The front window covers x 100 to 300 and y 50 to 200, the menu window x 150 to 250 and y 100
    // to 200. So {150, 75} lies in back and front but below the menu, {175, 125} lies in all
    // three, and {390, 290} lies in none.
    const Row rows[] = {
        { "desktop", { 390, 290 }, "76 81 89 255" },
        { "back window alone, at the bottom-left of the screen", { 10, 10 }, "255 0 0 255" },
        { "front over back", { 150, 75 }, "0 255 0 255" },
        { "pop-up level over both", { 175, 125 }, "0 0 255 255" },
    };
    Ref<BitmapImage> image = composite->makeImage();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The screen height, 300, stands in for the window height, since screen points also have y
        // running up.
        EXPECT_EQ(pixel(*image, scale, 300, row.screenPoint), row.expected);
    }
    EXPECT_FALSE(headless()->screenComposite(1)) << "there is one screen";
    for (const Ref<Window>& w : { menu, back, front })
        w->orderOut(nullptr);
}
