/*
 * Draws small shapes and images into tiny bitmaps and compares the result pixel by pixel, as
 * letters for colours or as ARGB values. The fixture's make builds a bitmap and a context and
 * pushes the context, because setting a colour and drawing an Image act on whichever context is
 * current; TearDown pops it and checks that the stack is empty. Some checks read the bitmap
 * directly, others send it through a PNG file first. The tests outside the fixture cover the
 * context stack, pixel formats, PNG input and pattern colours.
 */
#include "DrawingSupport.h"

#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/Graphics/PatternColor.h"

#include "Support/TestSupport.h"

#include "Platform/Foundation/FileIO.h"
#include <gtest/gtest.h>

using namespace plat;
using test::hasPixels;

namespace {

// A context over a fresh bitmap, current for the fixture's life, with antialiasing off so
// edges are exact.
class DrawingTest : public ::testing::Test {
protected:
    // Pushes one context per call, while TearDown pops one in all, so a test that calls this again
    // has to pop the earlier context first; otherwise the leftover fails the check in TearDown.
    void make(std::size_t w, std::size_t h, CoordinateOrigin origin = CoordinateOrigin::BottomLeft,
        DrawingDestination destination = DrawingDestination::Screen)
    {
        bitmap = Bitmap::create(w, h);
        context = GraphicsContext::create(bitmap, origin, destination);
        context->setShouldAntialias(false);
        context->setImageInterpolation(ImageInterpolation::None);
        GraphicsContext::push(context);
    }
    // The bitmap written as a PNG file and read back into a new bitmap, so pictures are checked
    // the way a person would look at them.
    Ref<Bitmap> throughPNG() const
    {
        std::string path = (folder / "drawing.png").string();
        plat::Error error;
        EXPECT_TRUE(bitmap->writePNG(path, &error)) << error.localizedDescription();
        Ref<BitmapImage> read = BitmapImage::createWithContentsOfFile(path, &error);
        EXPECT_TRUE(read) << error.localizedDescription();
        // Created even when reading failed, so the caller compares against an unpainted bitmap
        // instead of following a null reference.
        Ref<Bitmap> copy = Bitmap::create(bitmap->width(), bitmap->height());
        if (read) {
            Ref<GraphicsContext> c = GraphicsContext::create(copy);
            // Copy takes the pixels as they are, alpha included, and at a 1:1 size without
            // interpolation nothing is blended. This context isn't pushed, so the test's own stays
            // current.
            c->setCompositingOperation(CompositingOperation::Copy);
            c->setImageInterpolation(ImageInterpolation::None);
            c->drawImage(*read, { { 0, 0 }, { double(copy->width()), double(copy->height()) } });
        }
        return copy;
    }

    void TearDown() override
    {
        // context is null in a test that didn't call make, and a pop would then have no push to
        // match.
        if (context)
            GraphicsContext::pop();
        EXPECT_FALSE(GraphicsContext::current()) << "a test left a context current";
    }

    test::TempDir folder;
    Ref<Bitmap> bitmap;
    Ref<GraphicsContext> context;
};

// A 2 × 2 image: red, green on the first row; blue, white on the second.
Ref<BitmapImage> quadImage()
{
    // Four bytes a pixel in the order alpha, red, green, blue. The format below says the same: 2 ×
    // 2 pixels, 8 bits a sample, 32 a pixel, 8 bytes a row.
    auto pixels = std::make_shared<Data>(Data { 255, 255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255 });
    return BitmapImage::create({ 2, 2, 8, 32, 8, AlphaInfo::PremultipliedFirst, ColorSpace::sRGB() }, pixels);
}

// Builds one path from a 6 × 6 square and a 2 × 2 square in its middle, both traced in the same
// direction. The middle is enclosed twice: an even count, so outside by the even-odd rule, but not
// zero, so inside by the non-zero rule.
GraphicsPath ringPath()
{
    auto rect = [](double x0, double y0, double x1, double y1) {
        return std::vector<PathElement> { { PathElementType::MoveTo, { Point { x0, y0 } } },
            { PathElementType::LineTo, { Point { x1, y0 } } }, { PathElementType::LineTo, { Point { x1, y1 } } },
            { PathElementType::LineTo, { Point { x0, y1 } } }, { PathElementType::ClosePath, {} } };
    };
    auto elements = rect(0, 0, 6, 6);
    auto inner = rect(2, 2, 4, 4);
    elements.insert(elements.end(), inner.begin(), inner.end());
    return GraphicsPath(elements);
}

} // namespace

TEST_F(DrawingTest, FilledRectLandsOnExactPixelsInBothOrigins)
{
    make(6, 4);
    Color::systemColorNamed("red")->set();
    // With the origin at the bottom left this covers y 1 to 3, which is rows 1 and 2 of the 4
    // counted from the top.
    context->fillRect({ { 1, 1 }, { 3, 2 } });
    EXPECT_TRUE(hasPixels(*throughPNG(), { "......", ".RRR..", ".RRR..", "......" }));
    EXPECT_EQ(context->ctm(), AffineTransform::identity());

    GraphicsContext::pop();
    make(6, 4, CoordinateOrigin::TopLeft);
    Color::sRGB(0, 0, 1)->setFill();
    context->fillRect({ { 0, 0 }, { 2, 1 } });
    EXPECT_TRUE(hasPixels(*bitmap, { "BB....", "......", "......", "......" }));
    // y becomes 4 - y, so the rectangle from y 0 to 1 lands on 3 to 4 in the bitmap's upward
    // space, its top row.
    EXPECT_EQ(context->ctm(), (AffineTransform { 1, 0, 0, -1, 0, 4 }));
    EXPECT_TRUE(context->isFlipped());
}

TEST_F(DrawingTest, EvenOddClipLeavesTheHoleAndNonZeroFillsIt)
{
    make(6, 6);
    context->saveGraphicsState();
    context->clipToPath(ringPath(), WindingRule::EvenOdd);
    Color::sRGB(0, 1, 0)->setFill();
    context->fillRect({ { 0, 0 }, { 6, 6 } });
    // Drops the clip; were it still in force, the non-zero fill below could not reach the middle.
    context->restoreGraphicsState();
    EXPECT_TRUE(hasPixels(*throughPNG(), { "GGGGGG", "GGGGGG", "GG..GG", "GG..GG", "GGGGGG", "GGGGGG" }));

    // Both squares wind the same way, so the non-zero rule fills the middle too.
    bitmap->clear();
    Color::sRGB(0, 1, 0)->setFill();
    context->fillPath(ringPath(), WindingRule::NonZero);
    EXPECT_TRUE(hasPixels(*bitmap, { "GGGGGG", "GGGGGG", "GGGGGG", "GGGGGG", "GGGGGG", "GGGGGG" }));
}

TEST_F(DrawingTest, PatternColorTilesTheImageUpright)
{
    make(6, 4);
    Ref<PatternColor> pattern = PatternColor::create(quadImage());
    pattern->set();
    context->fillRect({ { 0, 0 }, { 6, 4 } });
    EXPECT_TRUE(hasPixels(*throughPNG(), { "RGRGRG", "BWBWBW", "RGRGRG", "BWBWBW" }));

    // At half alpha the pattern is faded uniformly.
    bitmap->clear();
    pattern->colorWithAlphaComponent(0.5)->setFill();
    // The bottom-left pixel is row 3 for pixelAt, which counts from the top, and shows the tile's
    // blue corner. Half of 255 rounds to 128, in alpha and in the premultiplied blue alike.
    context->fillRect({ { 0, 0 }, { 1, 1 } });
    EXPECT_EQ(bitmap->pixelAt(0, 3), (test::ARGB { 128, 0, 0, 128 }));
}

TEST_F(DrawingTest, CompositingOperationsStayInsideTheShape)
{
    struct Row {
        const char* name;
        CompositingOperation operation;
        test::ARGB inside;
    };
    // Worked from opaque blue { 255, 0, 0, 255 } under red at half alpha, premultiplied to { 128,
    // 128, 0, 0 }. Source over keeps 255 - 128 = 127 of the blue; destination out keeps 127 of
    // alpha and blue, destination in 128 of both. Source atop equals source over here because the
    // destination is opaque.
    const Row rows[] = {
        { "source over blends", CompositingOperation::SourceOver, { 255, 128, 0, 127 } },
        { "copy replaces", CompositingOperation::Copy, { 128, 128, 0, 0 } },
        { "destination out erases by source alpha", CompositingOperation::DestinationOut, { 127, 0, 0, 127 } },
        { "clear clears", CompositingOperation::Clear, { 0, 0, 0, 0 } },
        { "source atop keeps destination alpha", CompositingOperation::SourceAtop, { 255, 128, 0, 127 } },
        { "destination in keeps where source is", CompositingOperation::DestinationIn, { 128, 0, 0, 128 } },
    };
    make(3, 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before left its own operation set. Opaque blue with source over resets the three
        // pixels whatever they held; under destination out the same fill would erase them.
        context->setCompositingOperation(CompositingOperation::SourceOver);
        Color::sRGB(0, 0, 1)->setFill();
        context->fillRect({ { 0, 0 }, { 3, 1 } });
        Color::sRGB(1, 0, 0, 0.5)->setFill();
        context->setCompositingOperation(row.operation);
        // Covers the middle pixel of three. Destination in erases where there is no source, so the
        // neighbours show whether it stops at the shape's edge.
        context->fillRect({ { 1, 0 }, { 1, 1 } });
        EXPECT_EQ(bitmap->pixelAt(1, 0), row.inside);
        EXPECT_EQ(bitmap->pixelAt(0, 0), (test::ARGB { 255, 0, 0, 255 })) << "outside the shape is untouched";
        EXPECT_EQ(bitmap->pixelAt(2, 0), (test::ARGB { 255, 0, 0, 255 }));
    }
}

TEST_F(DrawingTest, GlobalAlphaAndStateStack)
{
    make(2, 1);
    context->saveGraphicsState();
    context->setAlpha(0.5);
    context->setLineWidth(3);
    context->setCompositingOperation(CompositingOperation::Copy);
    Color::sRGB(1, 1, 1)->setFill();
    context->fillRect({ { 0, 0 }, { 1, 1 } });
    context->restoreGraphicsState();
    // Opaque white at a global alpha of 0.5 is stored premultiplied, so the colour samples halve
    // along with alpha.
    EXPECT_EQ(bitmap->pixelAt(0, 0), (test::ARGB { 128, 128, 128, 128 }));
    EXPECT_EQ(context->alpha(), 1.0);
    EXPECT_EQ(context->lineWidth(), 1.0);
    EXPECT_EQ(context->compositingOperation(), CompositingOperation::SourceOver);
    context->restoreGraphicsState(); // unbalanced: ignored
    EXPECT_EQ(context->graphicsStateDepth(), 0u);
}

TEST_F(DrawingTest, StrokeAndFrameRect)
{
    make(5, 5);
    Color::sRGB(1, 0, 0)->set();
    // The frame lies inside the rectangle, one pixel wide along columns 0 and 4 and rows 0 and 4.
    context->frameRect({ { 0, 0 }, { 5, 5 } });
    EXPECT_TRUE(hasPixels(*bitmap, { "RRRRR", "R...R", "R...R", "R...R", "RRRRR" }));

    bitmap->clear();
    context->setLineWidth(1);
    // Centred on x = 2.5: exactly the middle column.
    context->strokePath(GraphicsPath(
        { { PathElementType::MoveTo, { Point { 2.5, 0 } } }, { PathElementType::LineTo, { Point { 2.5, 5 } } } }));
    EXPECT_TRUE(hasPixels(*bitmap, { "..R..", "..R..", "..R..", "..R..", "..R.." }));
}

TEST_F(DrawingTest, ImagesDrawUprightAndFlipWhereAsked)
{
    make(2, 2);
    context->drawImage(*quadImage(), { { 0, 0 }, { 2, 2 } });
    EXPECT_TRUE(hasPixels(*bitmap, { "RG", "BW" }));

    GraphicsContext::pop();
    make(2, 2, CoordinateOrigin::TopLeft);
    Ref<Image> image = Image::createWithBitmapImage(quadImage());
    image->drawInRect({ { 0, 0 }, { 2, 2 } });
    EXPECT_TRUE(hasPixels(*bitmap, { "RG", "BW" })) << "respecting the flip keeps the top up";
    // The empty source rectangle stands for the whole image. With the flip ignored, the downward y
    // axis turns the picture over.
    image->drawInRect({ { 0, 0 }, { 2, 2 } }, {}, CompositingOperation::Copy, 1.0, ImageFlipping::IgnoreFlipped);
    EXPECT_TRUE(hasPixels(*bitmap, { "BW", "RG" }));

    // A source rect picks part of the image: its bottom-right point, scaled up.
    bitmap->clear();
    // The source rectangle is in the image's own space with y pointing up: x 1 to 2, y 0 to 1 is
    // the white point. Counted from the top it would be the green one.
    image->drawInRect({ { 0, 0 }, { 2, 2 } }, { { 1, 0 }, { 1, 1 } }, CompositingOperation::SourceOver, 1.0);
    EXPECT_TRUE(hasPixels(*bitmap, { "WW", "WW" }));
}

TEST_F(DrawingTest, DrawingIntoAnImage)
{
    // Null here, as this test doesn't call make. createByDrawing makes its own context current for
    // the callback and has to put this state back afterwards.
    Ref<GraphicsContext> before = GraphicsContext::current();
    Ref<Image> image = Image::createByDrawing({ 3, 2 }, [](GraphicsContext& c) {
        EXPECT_EQ(GraphicsContext::current().get(), &c);
        Color::sRGB(0, 0, 1)->setFill();
        c.fillRect({ { 0, 0 }, { 1, 1 } });
    });
    ASSERT_TRUE(image);
    EXPECT_EQ(GraphicsContext::current(), before);
    ASSERT_EQ(image->representations().size(), 1u);
    Ref<BitmapImage> raster = image->bitmapImage();
    ASSERT_TRUE(raster);
    EXPECT_EQ(raster->width(), 3u);
    // Drawn at y 0 in a space that points up, so colorAtX, which counts rows from the top, finds
    // it in row 1 of 2.
    EXPECT_TRUE(raster->colorAtX(0, 1)->isEqual(*Color::sRGB(0, 0, 1)));
    EXPECT_TRUE(raster->colorAtX(0, 0)->isEqual(*Color::sRGB(0, 0, 0, 0)));

    // lockFocus keeps what was there and adds to it.
    image->lockFocus();
    Color::sRGB(1, 0, 0)->setFill();
    GraphicsContext::current()->fillRect({ { 2, 1 }, { 1, 1 } });
    image->unlockFocus();
    raster = image->bitmapImage();
    EXPECT_TRUE(raster->colorAtX(0, 1)->isEqual(*Color::sRGB(0, 0, 1)));
    EXPECT_TRUE(raster->colorAtX(2, 0)->isEqual(*Color::sRGB(1, 0, 0)));
    EXPECT_FALSE(Image::createByDrawing({ 0, 5 }, {}));
}

TEST_F(DrawingTest, LinearGradientRunsBetweenItsStops)
{
    make(4, 1);
    std::vector<GradientStop> stops { { 0, Color::sRGB(0, 0, 0) }, { 1, Color::sRGB(1, 1, 1) } };
    context->drawLinearGradient(stops, { 0, 0 }, { 4, 0 });
    int previous = -1;
    for (std::size_t x = 0; x < 4; ++x) {
        auto p = bitmap->pixelAt(x, 0);
        EXPECT_EQ(p[0], 255);
        EXPECT_GT(p[1], previous);
        previous = p[1];
    }
    // A pixel takes the colour at its centre: 0.5 / 4 of 255 is about 32 for the first, 3.5 / 4
    // about 223 for the last.
    EXPECT_NEAR(bitmap->pixelAt(0, 0)[1], 32, 2);
    EXPECT_NEAR(bitmap->pixelAt(3, 0)[1], 223, 2);

    // Without extension nothing is painted past the end.
    bitmap->clear();
    context->drawLinearGradient(stops, { 0, 0 }, { 2, 0 });
    EXPECT_EQ(bitmap->pixelAt(3, 0)[0], 0);
    context->drawLinearGradient(stops, { 0, 0 }, { 2, 0 }, GradientExtent::AfterEnd);
    EXPECT_EQ(bitmap->pixelAt(3, 0), (test::ARGB { 255, 255, 255, 255 }));
}

TEST(GraphicsContextStackTest, PushPopAndCurrent)
{
    Ref<GraphicsContext> a = GraphicsContext::create(Bitmap::create(1, 1));
    Ref<GraphicsContext> b = GraphicsContext::create(Bitmap::create(1, 1));
    EXPECT_FALSE(GraphicsContext::create(nullptr));
    // The stack outlives this test, so what is pushed here has to be popped here.
    GraphicsContext::push(a);
    GraphicsContext::push(b);
    EXPECT_EQ(GraphicsContext::current(), b);
    GraphicsContext::pop();
    EXPECT_EQ(GraphicsContext::current(), a);
    GraphicsContext::pop();
    EXPECT_FALSE(GraphicsContext::current());
    // Drawing calls without a context do nothing.
    Color::sRGB(1, 0, 0)->set();
    Image::createWithBitmapImage(quadImage())->drawInRect({ { 0, 0 }, { 1, 1 } });
}

TEST(BitmapImageTest, FormatsAreChecked)
{
    auto bytes = [](std::size_t n) { return std::make_shared<Data>(n); };
    struct Row {
        const char* name;
        BitmapFormat format;
        std::size_t byteCount;
        bool valid;
    };
    // A format lists width, height, bits a sample, bits a pixel, bytes a row, alpha and colour
    // space. Bits a pixel must match the samples: three of 16 make 48, CMYK with a skipped sample
    // 5 × 8 = 40. The last row may lack its padding, so 3 grey pixels in rows of 4 need 4 + 3 = 7
    // bytes. SIZE_MAX / 2 pixels of 32 bits overflow std::size_t, so a wrapped product must not
    // pass for a valid row length.
    const Row rows[] = {
        { "RGBA 8", { 2, 2, 8, 32, 8, AlphaInfo::Last, ColorSpace::sRGB() }, 16, true },
        { "RGB 16 without alpha", { 2, 1, 16, 48, 12, AlphaInfo::None, ColorSpace::sRGB() }, 12, true },
        { "grey 8 with padded rows", { 3, 2, 8, 8, 4, AlphaInfo::None, ColorSpace::genericGray() }, 7, true },
        { "CMYK skip first", { 1, 1, 8, 40, 5, AlphaInfo::NoneSkipFirst, ColorSpace::genericCMYK() }, 5, true },
        { "zero width", { 0, 2, 8, 32, 0, AlphaInfo::Last, ColorSpace::sRGB() }, 16, false },
        { "12 bits", { 1, 1, 12, 48, 6, AlphaInfo::Last, ColorSpace::sRGB() }, 16, false },
        { "bits per pixel mismatch", { 1, 1, 8, 24, 4, AlphaInfo::Last, ColorSpace::sRGB() }, 16, false },
        { "rows too short", { 2, 1, 8, 32, 7, AlphaInfo::Last, ColorSpace::sRGB() }, 16, false },
        { "data too short", { 2, 2, 8, 32, 8, AlphaInfo::Last, ColorSpace::sRGB() }, 15, false },
        { "pattern space", { 1, 1, 8, 8, 1, AlphaInfo::None, ColorSpace::pattern() }, 1, false },
        { "no space", { 1, 1, 8, 8, 1, AlphaInfo::None, nullptr }, 1, false },
        { "unknown alpha info", { 1, 1, 8, 32, 4, static_cast<AlphaInfo>(7), ColorSpace::sRGB() }, 4, false },
        { "overflowing rows", { SIZE_MAX / 2, 1, 8, 32, SIZE_MAX, AlphaInfo::Last, ColorSpace::sRGB() }, 16, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Error error;
        Ref<BitmapImage> image = BitmapImage::create(row.format, bytes(row.byteCount), &error);
        EXPECT_EQ(static_cast<bool>(image), row.valid) << error.localizedDescription();
        if (!row.valid) {
            EXPECT_EQ(error.domain(), ErrorDomain::Graphics);
        }
    }
}

TEST(BitmapImageTest, PixelAccessAcrossLayouts)
{
    // 16-bit alpha-first RGB, big-endian samples: alpha 0x8000, red full, green half.
    auto wide = std::make_shared<Data>(Data { 0x80, 0x00, 0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00 });
    Ref<BitmapImage> image = BitmapImage::create({ 1, 1, 16, 64, 8, AlphaInfo::First, ColorSpace::sRGB() }, wide);
    ASSERT_TRUE(image);
    Ref<Color> c = image->colorAtX(0, 0);
    // 0x8000 / 0xFFFF is about 0.500008, well within 1e-4; with the bytes swapped the sample would
    // be 0x0080, about 0.002.
    EXPECT_NEAR(c->alphaComponent(), 0.5, 1e-4);
    EXPECT_NEAR(c->greenComponent(), 0.5, 1e-4);
    EXPECT_FALSE(image->colorAtX(1, 0));
    EXPECT_FALSE(image->colorAtX(0, 1));

    // Premultiplied samples read back straight.
    auto pre = std::make_shared<Data>(Data { 32, 0, 0, 128 });
    Ref<BitmapImage> rgba
        = BitmapImage::create({ 1, 1, 8, 32, 4, AlphaInfo::PremultipliedLast, ColorSpace::sRGB() }, pre);
    ASSERT_TRUE(rgba);
    // Dividing out the alpha gives 32 / 128 = 0.25. The alpha itself is 128 / 255 = 0.502, hence
    // its wider tolerance.
    EXPECT_NEAR(rgba->colorAtX(0, 0)->redComponent(), 0.25, 1e-3);
    EXPECT_NEAR(rgba->colorAtX(0, 0)->alphaComponent(), 0.5, 3e-3);

    // A CMYK image draws through its conversion: full cyan ink gives cyan.
    auto cmyk = std::make_shared<Data>(Data { 255, 0, 0, 0 });
    Ref<BitmapImage> inked = BitmapImage::create({ 1, 1, 8, 32, 4, AlphaInfo::None, ColorSpace::genericCMYK() }, cmyk);
    ASSERT_TRUE(inked);
    Ref<Bitmap> target = Bitmap::create(1, 1);
    GraphicsContext::create(target)->drawImage(*inked, { { 0, 0 }, { 1, 1 } });
    EXPECT_EQ(target->pixelAt(0, 0), (test::ARGB { 255, 0, 255, 255 }));
    // The copy succeeds for the space the image already has and is refused for sRGB, whose three
    // components don't match the four samples stored.
    EXPECT_TRUE(inked->copyWithColorSpace(ColorSpace::genericCMYK()));
    EXPECT_FALSE(inked->copyWithColorSpace(ColorSpace::sRGB()));
}

TEST(BitmapImageTest, PNGRoundTripThroughAFile)
{
    test::TempDir dir;
    Ref<Bitmap> bitmap = Bitmap::create(3, 2);
    // The origin at the top left makes drawing coordinates agree with the row numbers colorAtX
    // uses.
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap, CoordinateOrigin::TopLeft);
    context->setFillColor(*Color::sRGB(1, 0, 0));
    context->fillRect({ { 0, 0 }, { 1, 1 } });
    context->setFillColor(*Color::sRGB(0, 0, 1, 0.5));
    context->fillRect({ { 2, 1 }, { 1, 1 } });
    std::string path = (dir / "drawing.png").string();
    Error error;
    ASSERT_TRUE(bitmap->writePNG(path, &error)) << error.localizedDescription();

    Ref<Image> image = Image::createWithContentsOfFile(path, &error);
    ASSERT_TRUE(image) << error.localizedDescription();
    EXPECT_EQ(image->size(), (Size { 3, 2 }));
    Ref<BitmapImage> read = image->bitmapImage();
    EXPECT_EQ(read->alphaInfo(), AlphaInfo::PremultipliedFirst);
    EXPECT_TRUE(read->colorAtX(0, 0)->isEqual(*Color::sRGB(1, 0, 0)));
    EXPECT_TRUE(read->colorAtX(1, 0)->isEqual(*Color::sRGB(0, 0, 0, 0)));
    Ref<Color> half = read->colorAtX(2, 1);
    // PNG stores straight alpha, so blue is divided by alpha on writing and multiplied again on
    // reading. Alpha 0.5 becomes 128 / 255 = 0.502, and the tolerance leaves room for such
    // rounding.
    EXPECT_NEAR(half->alphaComponent(), 0.5, 0.01);
    EXPECT_NEAR(half->blueComponent(), 1.0, 0.01);
}

TEST(BitmapImageTest, BadPNGDataIsRefused)
{
    Ref<Bitmap> bitmap = Bitmap::create(1, 1);
    Data good = *bitmap->makeImage()->pngData();
    Data truncated(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    Data huge = good;
    // IHDR width and height of 30000 × 30000 pixels.
    for (int offset : { 16, 20 }) {
        huge[offset] = 0;
        huge[offset + 1] = 0;
        huge[offset + 2] = 0x75;
        huge[offset + 3] = 0x30;
    }
    struct Row {
        const char* name;
        Data bytes;
    };
    // A fuzzer's find: a 402-byte file whose text chunk claims 2 GiB, which the PNG library allocated.
    auto chunkBomb = readFileContents(test::fixturePath("png/huge-text-chunk.png"), 1 << 20);
    // The table dereferences it, so a fixture that can't be read ends the test here.
    ASSERT_TRUE(chunkBomb);
    const Row rows[] = { { "empty", {} }, { "not PNG", Data(64, 'x') }, { "truncated", truncated },
        { "too many pixels", huge }, { "chunk longer than the file", *chunkBomb } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Error error;
        EXPECT_FALSE(BitmapImage::createWithPNGData(row.bytes, &error));
        EXPECT_EQ(error.domain(), ErrorDomain::Graphics);
    }
    // The bytes the truncated and patched copies were made from still decode, so those two fail
    // for what was done to them.
    EXPECT_TRUE(BitmapImage::createWithPNGData(good));
    Error error;
    EXPECT_FALSE(BitmapImage::createWithContentsOfFile("/nonexistent/file.png", &error));
    EXPECT_FALSE(error.isNull());
}

TEST(PatternColorTest, IdentityConversionAndDescription)
{
    Ref<BitmapImage> image = BitmapImage::create(
        { 32, 16, 8, 32, 128, AlphaInfo::PremultipliedFirst, ColorSpace::sRGB() }, std::make_shared<Data>(32 * 16 * 4));
    Ref<PatternColor> a = PatternColor::create(image);
    Ref<PatternColor> b = PatternColor::create(image);
    Ref<PatternColor> other = PatternColor::create(image->copyWithColorSpace(ColorSpace::sRGB()));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*other)) << "equal pixels, another image";
    EXPECT_EQ(a->colorUsingColorSpace(ColorSpace::pattern()), a);
    // A pattern has no single sRGB value, so both the conversion and the components come back
    // empty.
    EXPECT_FALSE(a->colorUsingColorSpace(ColorSpace::sRGB()));
    EXPECT_FALSE(a->sRGBComponents());
    EXPECT_EQ(a->description(), "<PatternColor: (32x16) Pattern>");
    EXPECT_EQ(a->colorWithAlphaComponent(0.5)->alphaComponent(), 0.5);
    EXPECT_FALSE(PatternColor::create(nullptr));
}
