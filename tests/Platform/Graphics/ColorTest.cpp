/*
 * Exercises colours and colour spaces: conversion between named spaces, through ICC profiles and
 * on raw pixels, along with clamping, blending, equality, descriptions and the system colour
 * table. Helpers compare components within a tolerance, and build profiles in memory with lcms or
 * load them from fixtures. Tables of rows then feed the conversions, and inputs that cannot work
 * are expected to give null or false.
 */
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/Font.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>

using namespace plat;

namespace {

::testing::AssertionResult componentsNear(
    const Ref<Color>& color, std::vector<double> expected, double alpha, double tolerance = 1e-9)
{
    // Checked first, so that a failed conversion shows up as a test failure instead of a null
    // access.
    if (!color)
        return ::testing::AssertionFailure() << "no colour";
    // The sizes must agree before the loop may index both lists.
    bool ok = color->components().size() == expected.size() && std::abs(color->alphaComponent() - alpha) <= tolerance;
    for (std::size_t i = 0; ok && i < expected.size(); ++i)
        ok = std::abs(color->components()[i] - expected[i]) <= tolerance;
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << color->description();
}

// Works in two passes: with a null buffer lcms only reports the size, then it fills a buffer of
// that size. The profile is closed here, so a caller hands it over and must not use it again.
Data profileBytes(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    Data bytes(size);
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    return bytes;
}

Data profileFile(const std::string& relative)
{
    // The file is read into a string and copied byte for byte; a string can hold the zero bytes of
    // a binary profile.
    std::string text = test::readFile(test::fixturePath(relative));
    return Data(text.begin(), text.end());
}

Data sRGBProfileBytes()
{
    return profileBytes(cmsCreate_sRGBProfile());
}

Data grayProfileBytes()
{
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    // The profile holds its own copy of the curve, so the curve can be freed before the profile is
    // saved.
    cmsFreeToneCurve(curve);
    return profileBytes(profile);
}

} // namespace

TEST(ColorTest, ConversionsBetweenSpaces)
{
    struct Row {
        const char* name;
        Ref<Color> from;
        Ref<ColorSpace> to;
        std::vector<double> expected;
        double tolerance;
    };
    // Conversions among calibrated, device, generic and sRGB keep the numbers. Red turns into grey
    // 0.299, its weight in the luma sum, while equal channels must pass through with no rounding
    // at all, hence the tolerance of 0. For CMYK, a channel is 1 minus its ink when there is no
    // key, and 1 minus the key when there is no ink. The linear, Lab and wide gamut rows do real
    // curve or matrix work and get wider tolerances.
    const Row rows[] = {
        { "RGB family shares components", Color::calibratedRGB(0.2, 0.4, 0.6, 0.5), ColorSpace::deviceRGB(),
            { 0.2, 0.4, 0.6 }, 1e-12 },
        { "sRGB to generic RGB", Color::sRGB(1, 0.5, 0), ColorSpace::genericRGB(), { 1, 0.5, 0 }, 1e-12 },
        { "grey to RGB", Color::calibratedWhite(0.25), ColorSpace::sRGB(), { 0.25, 0.25, 0.25 }, 1e-12 },
        { "neutral RGB to grey stays exact", Color::sRGB(0.3, 0.3, 0.3), ColorSpace::genericGray(), { 0.3 }, 0 },
        { "red to grey takes its luma", Color::sRGB(1, 0, 0), ColorSpace::grayGamma22(), { 0.299 }, 1e-12 },
        { "CMYK key to RGB", Color::create(ColorSpace::genericCMYK(), { 0, 0, 0, 0.5 }), ColorSpace::sRGB(),
            { 0.5, 0.5, 0.5 }, 1e-12 },
        { "cyan ink to RGB", Color::create(ColorSpace::genericCMYK(), { 1, 0, 0, 0 }), ColorSpace::sRGB(), { 0, 1, 1 },
            1e-12 },
        { "RGB to CMYK", Color::sRGB(1, 0.5, 0), ColorSpace::genericCMYK(), { 0, 0.5, 1, 0 }, 1e-12 },
        { "linear mid grey", Color::create(ColorSpace::linearRGB(), { 0.214041, 0.214041, 0.214041 }),
            ColorSpace::sRGB(), { 0.5, 0.5, 0.5 }, 1e-5 },
        { "Lab white", Color::create(ColorSpace::genericLab(), { 100, 0, 0 }), ColorSpace::sRGB(), { 1, 1, 1 }, 2e-3 },
        { "Lab black", Color::create(ColorSpace::genericLab(), { 0, 0, 0 }), ColorSpace::sRGB(), { 0, 0, 0 }, 2e-3 },
        { "wide gamut white", Color::create(ColorSpace::wideGamutRGB1998(), { 1, 1, 1 }), ColorSpace::sRGB(),
            { 1, 1, 1 }, 2e-3 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null here ends the whole test, because the lines below use the pointers.
        ASSERT_TRUE(row.from);
        Ref<Color> converted = row.from->colorUsingColorSpace(row.to);
        ASSERT_TRUE(converted);
        EXPECT_EQ(converted->colorSpace(), row.to);
        // Alpha is not part of the conversion and must come through as it was, for example 0.5 in
        // the first row.
        EXPECT_TRUE(componentsNear(converted, row.expected, row.from->alphaComponent(), row.tolerance));
    }
}

TEST(ColorTest, ConversionEdges)
{
    Ref<Color> red = Color::sRGB(1, 0, 0);
    EXPECT_EQ(red->colorUsingColorSpace(ColorSpace::sRGB()), red) << "same space answers the receiver";
    EXPECT_FALSE(red->colorUsingColorSpace(ColorSpace::pattern()));
    EXPECT_FALSE(red->colorUsingColorSpace(nullptr));
    EXPECT_FALSE(red->colorUsingColorSpaceName("NoSuchSpace"));
    // Conversion by name gives the same luma value as conversion by space.
    EXPECT_TRUE(componentsNear(red->colorUsingColorSpaceName("CalibratedWhite"), { 0.299 }, 1));
    // Two components do not fit a space of three, so no colour is made.
    EXPECT_FALSE(Color::create(ColorSpace::sRGB(), { 1, 0 }));
    // The pattern space has no components, yet an empty list still does not make a colour.
    EXPECT_FALSE(Color::create(ColorSpace::pattern(), {}));
    // 2 becomes 1, −1 becomes 0 and the alpha of 7 becomes 1.
    EXPECT_TRUE(componentsNear(Color::sRGB(2, -1, 0.5, 7), { 1, 0, 0.5 }, 1)) << "values clamp";
}

TEST(ColorTest, AlphaBlendHSBAndAccessors)
{
    Ref<Color> base = Color::calibratedRGB(0, 0, 0, 1);
    EXPECT_TRUE(componentsNear(base->colorWithAlphaComponent(0.25), { 0, 0, 0 }, 0.25));
    // A quarter of the way to transparent white gives 0.75 × 0 + 0.25 × 1 = 0.25 for the
    // components and 0.75 × 1 + 0.25 × 0 = 0.75 for alpha. The components are mixed without
    // weighting by alpha; otherwise the transparent white would add nothing.
    EXPECT_TRUE(componentsNear(base->blendedColor(0.25, *Color::calibratedWhite(1, 0)), { 0.25, 0.25, 0.25 }, 0.75));
    EXPECT_TRUE(componentsNear(base->blendedColor(3, *Color::sRGB(1, 0, 0)), { 1, 0, 0 }, 1)) << "fraction clamps";

    // Hue is a fraction of a full turn: 1/3 is 120 degrees, green, and 5/6 is 300 degrees,
    // magenta, which brightness 0.5 then halves.
    EXPECT_TRUE(componentsNear(Color::calibratedHSB(0, 1, 1), { 1, 0, 0 }, 1));
    EXPECT_TRUE(componentsNear(Color::calibratedHSB(1.0 / 3, 1, 1), { 0, 1, 0 }, 1));
    EXPECT_TRUE(componentsNear(Color::calibratedHSB(5.0 / 6, 1, 0.5), { 0.5, 0, 0.5 }, 1));
    double h, s, b;
    Color::calibratedRGB(0, 0.5, 1)->getHSB(&h, &s, &b);
    // Blue is the largest channel, so the hue is (4 + (0 − 0.5) / 1) / 6 = 3.5 / 6 = 7/12.
    EXPECT_NEAR(h, 7.0 / 12, 1e-12);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(b, 1);

    Ref<Color> grey = Color::calibratedWhite(0.5);
    EXPECT_EQ(grey->whiteComponent(), 0.5);
    EXPECT_EQ(grey->redComponent(), 0) << "RGB accessors answer 0 for grey colours";
}

TEST(ColorTest, EqualityHashAndDescription)
{
    Ref<Color> a = Color::sRGB(1, 0.5, 0, 1);
    Ref<Color> b = Color::sRGB(1, 0.5, 0, 1);
    EXPECT_TRUE(a->isEqual(*b));
    // Equal colours need equal hashes, or a hashed container would miss them.
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*Color::calibratedRGB(1, 0.5, 0, 1))) << "another space is another colour";
    EXPECT_FALSE(a->isEqual(*a->colorWithAlphaComponent(0.5)));
    EXPECT_EQ(a->description(), "<Color: sRGB 1 0.5 0 1>");
    // Alpha comes last, after the components, so a grey colour shows two numbers and an RGB colour
    // four.
    EXPECT_EQ(Color::calibratedWhite(0.25, 0.5)->description(), "<Color: CalibratedWhite 0.25 0.5>");
}

TEST(ColorTest, DescriptionsOfColoursAndFontsIgnoreTheProcessLocale)
{
    // This locale writes a decimal comma, so formatting that followed it would print 0,5.
    // Descriptions must keep the point, or their text would depend on the user's settings.
    test::ScopedCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/bootstrap generates it)";
    EXPECT_EQ(Color::sRGB(1, 0.5, 0.25, 0.75)->description(), "<Color: sRGB 1 0.5 0.25 0.75>");
    EXPECT_EQ(Font::create("DejaVu Sans", 12.5)->description(), "<Font: DejaVu Sans 12.5 pt weight 400>");
}

TEST(ColorTest, SystemColorTable)
{
    // Every name that is listed has to resolve in both looks.
    for (const std::string& name : Color::systemColorNames()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Color::systemColorNamed(name, ColorLook::Light));
        EXPECT_TRUE(Color::systemColorNamed(name, ColorLook::Dark));
    }
    EXPECT_FALSE(Color::systemColorNamed("noSuchColor"));
    // Short names leave out the "Color" ending, which makes the empty string and the bare ending
    // edge cases; neither may match a colour.
    EXPECT_FALSE(Color::systemColorNamed(""));
    EXPECT_FALSE(Color::systemColorNamed("Color"));
    EXPECT_FALSE(Color::systemColorNamed("controlText")) << "only the plain colours have short names";
    EXPECT_TRUE(Color::systemColorNamed("red")->isEqual(*Color::systemColorNamed("redColor")));
    // A grey colour with a single component, invisible because its alpha is 0.
    EXPECT_TRUE(componentsNear(Color::systemColorNamed("clear"), { 0 }, 0));
    EXPECT_TRUE(componentsNear(Color::systemColorNamed("red"), { 1, 0, 0 }, 1));
    EXPECT_EQ(Color::systemColorNamed("lightGrayColor")->colorSpace(), ColorSpace::calibratedWhite());
    auto light = Color::systemColorNamed("textColor", ColorLook::Light)->sRGBComponents();
    auto dark = Color::systemColorNamed("textColor", ColorLook::Dark)->sRGBComponents();
    EXPECT_NE(*light, *dark) << "the dark look has its own text colour";
    EXPECT_EQ(Color::controlAlternatingRowBackgroundColors().size(), 2u);
}

TEST(ColorSpaceTest, NamedSpaces)
{
    EXPECT_EQ(ColorSpace::named("sRGB"), ColorSpace::sRGB());
    EXPECT_EQ(ColorSpace::named("GenericGrayGamma2_2"), ColorSpace::grayGamma22());
    // Names are matched with regard to case.
    EXPECT_FALSE(ColorSpace::named("srgb"));
    EXPECT_EQ(ColorSpace::genericCMYK()->numberOfComponents(), 4u);
    EXPECT_EQ(ColorSpace::genericCMYK()->model(), ColorSpaceModel::CMYK);
    EXPECT_EQ(ColorSpace::pattern()->model(), ColorSpaceModel::Pattern);
    EXPECT_EQ(ColorSpace::pattern()->numberOfComponents(), 0u);
    EXPECT_EQ(ColorSpace::sRGB()->iccProfileDescription(), "sRGB IEC61966-2.1");
    // Components pass unchanged between these two, yet they count as different spaces.
    EXPECT_FALSE(ColorSpace::sRGB()->isEqual(*ColorSpace::genericRGB()));
    EXPECT_EQ(ColorSpace::sRGB()->description(), "<ColorSpace: sRGB>");
}

TEST(ColorSpaceTest, ICCProfileFromLcmsRoundTrips)
{
    Data bytes = sRGBProfileBytes();
    Error error;
    Ref<ColorSpace> space = ColorSpace::createWithICCProfile(bytes, 3, &error);
    ASSERT_TRUE(space) << error.localizedDescription();
    EXPECT_TRUE(space->isICCBased());
    EXPECT_EQ(space->model(), ColorSpaceModel::RGB);
    EXPECT_EQ(space->numberOfComponents(), 3u);
    EXPECT_EQ(space->iccProfileDescription(), "sRGB built-in");
    // The profile is kept byte for byte, not written out anew.
    EXPECT_EQ(space->iccProfileData(), bytes);
    EXPECT_EQ(space->description(), "<ColorSpace: ICC RGB 3 'sRGB built-in'>");

    // Equal bytes make equal spaces; the space keeps its own copy.
    Ref<ColorSpace> again = ColorSpace::createWithICCProfile(bytes);
    bytes.assign(bytes.size(), 0);
    ASSERT_TRUE(again);
    EXPECT_TRUE(space->isEqual(*again));
    EXPECT_EQ(space->hash(), again->hash());

    // Colours through the profile and back.
    Ref<Color> color = Color::create(space, { 0.2, 0.6, 0.9 }, 0.5);
    ASSERT_TRUE(color);
    // Values that pass through a profile are only approximate, hence 2e-3 in place of the helper's
    // default of 1e-9.
    EXPECT_TRUE(componentsNear(color->colorUsingColorSpace(ColorSpace::sRGB()), { 0.2, 0.6, 0.9 }, 0.5, 2e-3));
    EXPECT_TRUE(componentsNear(Color::sRGB(0.2, 0.6, 0.9)->colorUsingColorSpace(space), { 0.2, 0.6, 0.9 }, 1, 2e-3));

    // Pixels both ways.
    const std::uint8_t in[] = { 0, 0, 0, 255, 255, 255, 10, 128, 250 };
    std::uint8_t out[9] {};
    std::uint8_t back[9] {};
    // The last argument counts pixels, not bytes: three pixels of three bytes each. The second
    // call starts from the output of the first, so back tests the round trip, with one step of
    // rounding allowed per byte.
    ASSERT_TRUE(space->convertPixelsToSRGB(in, out, 3));
    ASSERT_TRUE(space->convertPixelsFromSRGB(out, back, 3));
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(out[i], in[i], 1) << i;
        EXPECT_NEAR(back[i], in[i], 1) << i;
    }
}

TEST(ColorSpaceTest, ICCGreyAndComponentCountMismatch)
{
    Data grey = grayProfileBytes();
    Ref<ColorSpace> space = ColorSpace::createWithICCProfile(grey, 1);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->model(), ColorSpaceModel::Gray);
    const std::uint8_t in[] = { 0, 255 };
    std::uint8_t out[6] {};
    // One grey byte becomes three bytes of sRGB, so two pixels fill all six; out[3] is the first
    // byte of the white one.
    ASSERT_TRUE(space->convertPixelsToSRGB(in, out, 2));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], out[2]);
    EXPECT_EQ(out[3], 255);

    Error error;
    // These are the bytes accepted above; only the requested count is wrong, and the message names
    // both numbers.
    EXPECT_FALSE(ColorSpace::createWithICCProfile(grey, 3, &error));
    EXPECT_EQ(error.localizedDescription(), "The ICC profile has 1 components, not 3.");
}

TEST(ColorSpaceTest, GarbageICCBytesAnswerNull)
{
    Data sRGB = sRGBProfileBytes();
    // An ICC header is 128 bytes long, so one sample has nothing after its header and the other
    // stops shortly behind it. In both, the size stated in the header is larger than the data
    // given.
    Data truncated(sRGB.begin(), sRGB.begin() + 200);
    Data header(sRGB.begin(), sRGB.begin() + 128);
    Data noise(512);
    // The cast keeps the low byte, so the noise looks irregular but is the same on each run.
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>(i * 37 + 11);
    struct Row {
        const char* name;
        Data bytes;
    };
    const Row rows[] = { { "empty", {} }, { "noise", noise }, { "header only", header }, { "truncated", truncated },
        { "one byte", { 0x42 } } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh Error for each row, so the domain checked below cannot be left over from the row
        // before.
        Error error;
        EXPECT_FALSE(ColorSpace::createWithICCProfile(row.bytes, 0, &error));
        EXPECT_EQ(error.domain(), ErrorDomain::Graphics);
    }
}

TEST(ColorSpaceTest, ProfileFixtures)
{
    struct Row {
        const char* file;
        ColorSpaceModel model;
        std::size_t components;
    };
    static constexpr Row rows[] = {
        { "icc/srgb.icc", ColorSpaceModel::RGB, 3 },
        { "icc/gray-gamma22.icc", ColorSpaceModel::Gray, 1 },
        { "icc/lab.icc", ColorSpaceModel::Lab, 3 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        // The bytes are used again for the prefix loop, which starts with an empty prefix and
        // stops below the full size, so the complete profile is never among those refused.
        Data bytes = profileFile(row.file);
        Ref<ColorSpace> space = ColorSpace::createWithICCProfile(bytes, row.components);
        ASSERT_TRUE(space);
        EXPECT_EQ(space->model(), row.model);
        EXPECT_FALSE(space->iccProfileDescription().empty());
        // Every prefix of a good profile is refused without harm.
        for (std::size_t cut = 0; cut < bytes.size(); cut += 7)
            EXPECT_FALSE(ColorSpace::createWithICCProfile(std::span(bytes.data(), cut)));
    }
}

TEST(ColorSpaceTest, NamedPixelConversions)
{
    // Three pixels of four bytes: no ink gives white, full cyan removes only red, and full key
    // gives black.
    const std::uint8_t cmyk[] = { 0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255 };
    std::uint8_t rgb[9] {};
    ASSERT_TRUE(ColorSpace::genericCMYK()->convertPixelsToSRGB(cmyk, rgb, 3));
    const std::uint8_t expected[] = { 255, 255, 255, 0, 255, 255, 0, 0, 0 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(rgb[i], expected[i]) << i;

    // Lightness 255 stands for 100, and 128 is the zero point of the two colour axes, so this
    // pixel is white. It overwrites only the first three bytes of rgb, and one step of rounding is
    // allowed.
    const std::uint8_t lab[] = { 255, 128, 128 };
    ASSERT_TRUE(ColorSpace::genericLab()->convertPixelsToSRGB(lab, rgb, 1));
    EXPECT_GE(rgb[0], 254);
    EXPECT_GE(rgb[1], 254);
    EXPECT_GE(rgb[2], 254);
    // With no components there is nothing to read from a pixel, so the call answers false.
    EXPECT_FALSE(ColorSpace::pattern()->convertPixelsToSRGB(lab, rgb, 1));
}
