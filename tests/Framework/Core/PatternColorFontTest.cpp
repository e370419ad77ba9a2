/*
 * Checks HCCGPatternColor, a colour that tiles an image, and the fonts that HCFont hands out. The
 * drawing tests make a two-colour image with halves, fill a new bitmap through fillWith and read
 * back pixels or the context's alpha. fillWith returns the bitmap together with its context, so
 * both can be examined after the context has been popped. The other tests compare colours,
 * descriptions, exceptions and fonts without drawing.
 */
#include "CoreTestSupport.h"

#include "Framework/Core/HCCGPatternColor.h"
#include "Framework/Core/HCFont.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

namespace {

using coretest::CoreTest;
using plat::Ref;

// A w × h image whose left half is red and right half blue.
Ref<plat::BitmapImage> halves(std::size_t w, std::size_t h)
{
    Ref<plat::Bitmap> bitmap = plat::Bitmap::create(w, h);
    Ref<plat::GraphicsContext> context = plat::GraphicsContext::create(bitmap);
    context->setFillColor(*plat::Color::sRGB(1, 0, 0));
    // Dividing by 2.0 keeps the half exact for odd widths: 3 gives 1.5, where integer division
    // would give 1.
    context->fillRect(plat::makeRect(0, 0, w / 2.0, static_cast<double>(h)));
    context->setFillColor(*plat::Color::sRGB(0, 0, 1));
    context->fillRect(plat::makeRect(w / 2.0, 0, w / 2.0, static_cast<double>(h)));
    return bitmap->makeImage();
}

// The context is kept beside the bitmap because a colour's alpha may show only in the context's
// state.
struct DrawingRun {
    Ref<plat::Bitmap> bitmap;
    Ref<plat::GraphicsContext> context;
};

// Sets `color` in a fresh context of that destination, fills everything, and keeps the result.
DrawingRun fillWith(
    const plat::Color& color, plat::DrawingDestination destination, std::size_t w = 8, std::size_t h = 2)
{
    DrawingRun run { plat::Bitmap::create(w, h), nullptr };
    run.context = plat::GraphicsContext::create(run.bitmap, plat::CoordinateOrigin::BottomLeft, destination);
    // color.set() takes no context and acts on the current one, so this context has to be pushed
    // before it. The pop restores the earlier context for the next run.
    plat::GraphicsContext::push(run.context);
    color.set();
    run.context->fillRect(plat::makeRect(0, 0, static_cast<double>(w), static_cast<double>(h)));
    plat::GraphicsContext::pop();
    return run;
}

TEST_F(CoreTest, PatternColourTilesItsImage)
{
    Ref<HCCGPatternColor> color = HCCGPatternColor::create(halves(2, 2));
    DrawingRun run = fillWith(*color, plat::DrawingDestination::Screen);
    // The image is 2 pixels wide, so even columns are red and odd ones blue. A pixel's bytes are
    // alpha, red, green, blue: column 5 is odd and must have 255 at index 3.
    for (std::size_t x = 0; x < 8; ++x) {
        auto pixel = run.bitmap->pixelAt(x, 0);
        SCOPED_TRACE(x);
        EXPECT_EQ(pixel[0], 255);
        EXPECT_EQ(x % 2 == 0 ? pixel[1] : pixel[3], 255) << "red then blue, once per image width";
    }
    plat::Pattern tiling = color->newCGPattern();
    EXPECT_EQ(tiling.matrix, plat::AffineTransform::scaling(2, 2));
    EXPECT_EQ(tiling.alpha, 1.0);
    // Compares addresses, since pattern() answers with a reference to a stored pattern, while
    // newCGPattern above hands out a value.
    EXPECT_EQ(&color->pattern(), &color->pattern()) << "the screen's pattern is kept";
}

TEST_F(CoreTest, PatternColourAlphaOnTheScreenOnly)
{
    Ref<HCCGPatternColor> color = HCCGPatternColor::create(halves(2, 2));
    EXPECT_EQ(color->alpha(), 1.0);
    color->setAlpha(0.5);
    // On the screen the colour passes its alpha of 0.5 to the context. Offscreen the context stays
    // at 1.0, and the filled pixel is fully opaque even though the colour still has its alpha.
    EXPECT_EQ(fillWith(*color, plat::DrawingDestination::Screen).context->alpha(), 0.5);
    EXPECT_EQ(fillWith(*color, plat::DrawingDestination::Offscreen).context->alpha(), 1.0);
    EXPECT_EQ(fillWith(*color, plat::DrawingDestination::Offscreen).bitmap->pixelAt(0, 0)[0], 255);
    // Set through the platform colour class, the same happens.
    const plat::Color& asColor = *color;
    EXPECT_EQ(fillWith(asColor, plat::DrawingDestination::Screen).context->alpha(), 0.5);
}

TEST_F(CoreTest, PatternColoursAreEqualOverTheSameImage)
{
    Ref<plat::BitmapImage> image = halves(32, 16);
    Ref<HCCGPatternColor> a = HCCGPatternColor::create(image);
    Ref<HCCGPatternColor> b = HCCGPatternColor::create(image);
    // Equality and hash leave alpha out: a keeps its default and b has 0.25, yet they must match.
    b->setAlpha(0.25);
    // Same size and same colours, but another image object. It must compare as different, because
    // equality goes by the image's identity and not by its pixels.
    Ref<HCCGPatternColor> samePixels = HCCGPatternColor::create(halves(32, 16));
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*samePixels));
    // A plain platform pattern colour is not equal even over the very same image.
    EXPECT_FALSE(a->isEqual(*plat::PatternColor::create(image)));
    EXPECT_EQ(a->patternImageRef(), image);
    EXPECT_FALSE(HCCGPatternColor::create(nullptr));
}

TEST_F(CoreTest, PatternColourSpaceDescriptionAndImage)
{
    Ref<HCCGPatternColor> color = HCCGPatternColor::create(halves(32, 16));
    const std::string& space = plat::ColorSpace::pattern()->name();
    EXPECT_EQ(color->colorSpaceName(), space);
    EXPECT_EQ(color->description(), "HCCGPatternColor: (32x16) " + space);
    // Asking for the colour's own space returns the same object, not a copy. Asking for sRGB gives
    // null, as a pattern has no components to convert.
    EXPECT_EQ(color->colorUsingColorSpaceName(space, nullptr), color);
    EXPECT_FALSE(color->colorUsingColorSpaceName("sRGB", nullptr));
    Ref<plat::Image> image = color->patternImage();
    EXPECT_EQ(image->size(), (plat::Size { 32, 16 }));
    // The image carries the pattern's size, 32 x 16, but no representation.
    EXPECT_TRUE(image->representations().empty());
}

TEST_F(CoreTest, PatternColourRefusesArchives)
{
    Ref<HCCGPatternColor> color = HCCGPatternColor::create(halves(2, 2));
    auto archiver = plat::KeyedArchiver::create();
    // A try block takes the place of EXPECT_THROW because the exception's name and reason are
    // examined too. ADD_FAILURE is reached only if nothing was thrown.
    try {
        color->encodeWithCoder(*archiver);
        ADD_FAILURE() << "archived";
    } catch (const plat::Exception& exception) {
        EXPECT_EQ(exception.name(), "** Illegal attempt to archive HCCGPatternColor **");
        EXPECT_EQ(exception.reason(), "");
    }
    try {
        // Nothing was archived before this call: the refusal must come without regard to what the
        // coder holds.
        HCCGPatternColor::createWithCoder(*archiver);
        ADD_FAILURE() << "unarchived";
    } catch (const plat::Exception& exception) {
        EXPECT_EQ(exception.name(), "** Illegal attempt to unarchive HCCGPatternColor **");
        EXPECT_EQ(exception.reason(), "");
    }
}

TEST_F(CoreTest, FontsOfTheControls)
{
    struct Row {
        const char* name;
        plat::ControlSize size;
        double points;
    };
    static constexpr Row rows[] = {
        { "regular", plat::ControlSize::Regular, 13 },
        { "small", plat::ControlSize::Small, 11 },
        { "mini", plat::ControlSize::Mini, 9 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // isEqual compares the fonts themselves, so a separate object with the same properties
        // passes.
        EXPECT_TRUE(HCFont::systemFontWithControlSize(row.size)->isEqual(*plat::Font::systemFontOfSize(row.points)));
        EXPECT_TRUE(
            HCFont::boldSystemFontWithControlSize(row.size)->isEqual(*plat::Font::boldSystemFontOfSize(row.points)));
    }
    EXPECT_TRUE(HCFont::listFont()->isEqual(*plat::Font::systemFontOfSize(12)));
    Ref<plat::Font> italic = HCFont::italicSystemFontOfSize(11);
    EXPECT_TRUE(italic->isItalic());
    EXPECT_EQ(italic->pointSize(), 11);
    // The family is checked besides the slant and size, so an italic taken from another family
    // would fail.
    EXPECT_EQ(italic->familyName(), plat::Font::systemFontOfSize(11)->familyName());
}

} // namespace
