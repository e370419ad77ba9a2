/*
 * Draws with HCCGImageRep into small bitmaps and reads pixels back. coordinateImage stores each
 * pixel's column and row as its colour, so a single pixel shows which source pixel landed there
 * and reveals shifts, scaling and flips. Canvas keeps its context current while it lives, and the
 * draw calls take no context, so a Canvas must exist before anything is drawn. pixelIs counts rows
 * from the top, while a default canvas has its origin at the bottom left.
 */
#include "Framework/ImageUtils/HCCGImageRep.h"

#include "Platform/Graphics/GraphicsContext.h"

#include <gtest/gtest.h>

namespace {

/// A 100 x 100 opaque image whose pixel in column x and row y (from the top) is red x, green y.
plat::Ref<plat::BitmapImage> coordinateImage(std::size_t side = 100)
{
    plat::BitmapFormat format;
    format.width = side;
    format.height = side;
    format.bitsPerComponent = 8;
    format.bitsPerPixel = 32;
    // Rows are packed without padding, which the offset (y * side + x) * 4 below relies on.
    format.bytesPerRow = side * 4;
    format.alphaInfo = plat::AlphaInfo::First;
    format.colorSpace = plat::ColorSpace::sRGB();
    auto pixels = std::make_shared<plat::Data>(side * side * 4);
    for (std::size_t y = 0; y < side; ++y) {
        for (std::size_t x = 0; x < side; ++x) {
            std::uint8_t* p = pixels->data() + (y * side + x) * 4;
            // The alpha byte comes first, to match AlphaInfo::First; red and green follow.
            p[0] = 255;
            // A byte holds 0 to 255, so coordinates stay distinct only for sides up to 256.
            p[1] = static_cast<std::uint8_t>(x);
            p[2] = static_cast<std::uint8_t>(y);
        }
    }
    return plat::BitmapImage::create(format, pixels);
}

/// A bitmap and a context over it, current for the life of the object.
struct Canvas {
    explicit Canvas(std::size_t side, plat::CoordinateOrigin origin = plat::CoordinateOrigin::BottomLeft)
        : bitmap(plat::Bitmap::create(side, side))
        , context(plat::GraphicsContext::create(bitmap, origin))
    {
        plat::GraphicsContext::push(context);
    }
    // Pops whatever context is on top, so canvases must end in the reverse order of their
    // creation, as nested or successive locals do.
    ~Canvas() { plat::GraphicsContext::pop(); }
    // Must stay ahead of context: members are initialised in the order of declaration, and the
    // context is created from the bitmap.
    plat::Ref<plat::Bitmap> bitmap;
    plat::Ref<plat::GraphicsContext> context;
};

::testing::AssertionResult pixelIs(const plat::Bitmap& bitmap, std::size_t x, std::size_t row, int a, int r, int g)
{
    // Alpha, red and green are compared; the fourth byte is left out, since coordinateImage gives
    // it no meaning.
    auto p = bitmap.pixelAt(x, row);
    if (p[0] == a && p[1] == r && p[2] == g)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << x << "," << row << " is " << int(p[0]) << "/" << int(p[1])
                                         << "/" << int(p[2]) << ", expected " << a << "/" << r << "/" << g;
}

} // namespace

TEST(HCCGImageRep, AttributesComeFromTheImage)
{
    auto image = coordinateImage();
    auto rep = HCCGImageRep::createWithImageRef(image);
    ASSERT_TRUE(rep);
    EXPECT_EQ(rep->pixelsWide(), 100u);
    // The size starts at one point per pixel, until setSize changes it.
    EXPECT_EQ(rep->size().width, 100.0);
    EXPECT_TRUE(rep->hasAlpha());
    EXPECT_EQ(rep->bitsPerSample(), 8u);
    EXPECT_EQ(rep->CGImageForProposedRect(), image);
    EXPECT_FALSE(rep->_wantsToBeCached());
    EXPECT_FALSE(HCCGImageRep::createWithImageRef(nullptr));
}

TEST(HCCGImageRep, SourceRectanglesArePointsOfTheRepresentation)
{
    // Size 50 x 50 points over 100 x 100 pixels: the source (10, 10, 20, 20) is pixels (20, 20, 40, 40),
    // so the whole image goes to (-20, -20, 100, 100), clipped to the destination.
    Canvas canvas(60);
    auto rep = HCCGImageRep::createWithImageRef(coordinateImage());
    rep->setSize({ 50, 50 });
    EXPECT_TRUE(rep->_drawFromRect({ { 10, 10 }, { 20, 20 } }, { { 0, 0 }, { 40, 40 } },
        plat::CompositingOperation::SourceOver, 1.0, false, false, false));
    // Bitmap row br (from the top) is user y = 59 - br; image row (from the top) = 79 - y.
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 0, 59, 255, 20, 79 - 0));
    // The far corner inside the destination: row 20 is y = 39, so the image row is 79 - 39 = 40,
    // and the column is 39 + 20 = 59.
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 39, 20, 255, 59, 79 - 39));
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 40, 30, 0, 0, 0)) << "outside the destination";
    // Row 19 is y = 40, just past the destination's last line at y = 39.
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 10, 19, 0, 0, 0));
}

TEST(HCCGImageRep, EmptyRectanglesDrawNothing)
{
    Canvas canvas(20);
    auto rep = HCCGImageRep::createWithImageRef(coordinateImage());
    // An empty rectangle counts as success with nothing to do: the answer is true and the canvas
    // stays blank. The first call has an empty source, the second a destination of width 0.
    EXPECT_TRUE(
        rep->_drawFromRect({}, { { 0, 0 }, { 20, 20 } }, plat::CompositingOperation::Copy, 1, false, false, false));
    EXPECT_TRUE(rep->_drawFromRect(
        { { 0, 0 }, { 5, 5 } }, { { 0, 0 }, { 0, 20 } }, plat::CompositingOperation::Copy, 1, false, false, false));
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 5, 5, 0, 0, 0));
}

TEST(HCCGImageRep, FlippedDrawingMirrorsAboutTheDestination)
{
    Canvas canvas(100);
    auto rep = HCCGImageRep::createWithImageRef(coordinateImage());
    // Of the three flags at the end only the second is set, and it is the one that mirrors: bitmap
    // row 0 shows image row 99.
    rep->_drawFromRect({ { 0, 0 }, { 100, 100 } }, { { 0, 0 }, { 100, 100 } }, plat::CompositingOperation::SourceOver,
        1.0, false, true, false);
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 3, 0, 255, 3, 99)) << "the last row is now at the top";
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 3, 99, 255, 3, 0));

    // This context lies on top of the first canvas's, which is still alive, so drawInRect goes
    // here.
    Canvas flipped(100, plat::CoordinateOrigin::TopLeft);
    rep->drawInRect({ { 0, 0 }, { 100, 100 } });
    EXPECT_TRUE(pixelIs(*flipped.bitmap, 7, 0, 255, 7, 0)) << "an image in a flipped view keeps its top up";
}

TEST(HCCGImageRep, StretchingAlignsToWholePixels)
{
    Canvas canvas(20);
    auto rep = HCCGImageRep::createWithImageRef(coordinateImage(10));
    // 0.3 rounds to 0 and 10.2 to 10, so the 10 x 10 image lands unscaled on columns 0 to 9 and
    // bitmap rows 10 to 19. Widening to the outer pixels would instead reach 0.3 + 10.2 = 10.5,
    // and so touch column 10.
    EXPECT_TRUE(rep->stretchToRect({ { 0.3, 0.3 }, { 10.2, 10.2 } }));
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 0, 19, 255, 0, 9)) << "the origin rounds to (0, 0)";
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 9, 10, 255, 9, 0));
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 10, 19, 0, 0, 0)) << "the size rounds to 10";
}

TEST(HCCGImageRep, AlphaAndOperationApply)
{
    Canvas canvas(10);
    auto rep = HCCGImageRep::createWithImageRef(coordinateImage(10));
    rep->stretchToRect({ { 0, 0 }, { 10, 10 } }, plat::CompositingOperation::Highlight, 0.5, false);
    auto p = canvas.bitmap->pixelAt(2, 2);
    // Half of 255 is 127.5, so the tolerance of 1 accepts rounding in either direction.
    EXPECT_NEAR(p[0], 128, 1) << "highlight draws like source-over, at half alpha";
}

TEST(HCCGImageRep, CopiesKeepTheImage)
{
    Canvas canvas(10);
    plat::Ref<plat::Object> copy;
    {
        // The original and the test's own hold on the image end with this block. The drawing below
        // can succeed only if the copy keeps the image alive.
        auto rep = HCCGImageRep::createWithImageRef(coordinateImage(10));
        copy = rep->clone();
    }
    auto rep = plat::objectCast<HCCGImageRep>(copy);
    ASSERT_TRUE(rep);
    EXPECT_TRUE(rep->draw());
    EXPECT_TRUE(pixelIs(*canvas.bitmap, 4, 0, 255, 4, 0));
}
