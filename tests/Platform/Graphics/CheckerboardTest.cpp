/*
 * Exercises the checkerboard generator by spelling its images out as letters. A helper reads the
 * four bytes of each pixel and builds one string per row, so whole images compare as lists. The
 * tests cover the default placement, a moved centre with its own colour, and inputs that give null
 * instead of an image.
 */
#include "Platform/Graphics/Checkerboard.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace plat;

namespace {

// The image as a picture, one string per row from the top: 'W' white, 'K' black, 'R' red,
// '?' anything else.
std::vector<std::string> picture(const BitmapImage& image)
{
    std::vector<std::string> rows;
    for (std::size_t y = 0; y < image.height(); ++y) {
        std::string row;
        for (std::size_t x = 0; x < image.width(); ++x) {
            // Bytes run alpha, red, green, blue. Stepping by bytesPerRow instead of width × 4
            // skips any padding at the end of a row.
            const std::uint8_t* p = image.data()->data() + (y * image.bytesPerRow() + x * 4);
            const bool opaque = p[0] == 255;
            row += !opaque                                    ? '?'
                : (p[1] == 255 && p[2] == 255 && p[3] == 255) ? 'W'
                : (p[1] == 0 && p[2] == 0 && p[3] == 0)       ? 'K'
                : (p[1] == 255 && p[2] == 0 && p[3] == 0)     ? 'R'
                                                              : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST(Checkerboard, TwoPointSquaresAtTheDefaultCentreStartWhiteInTheCorners)
{
    CheckerboardParameters parameters;
    parameters.width = 2;
    // Square edges fall on even coordinates, so five squares fit each way; five being odd, all
    // four corners share a colour.
    Ref<BitmapImage> image = makeCheckerboardImage(parameters, makeRect(0, 0, 10, 10));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width(), 10u);
    EXPECT_EQ(image->height(), 10u);
    const std::string white = "WWKKWWKKWW";
    const std::string black = "KKWWKKWWKK";
    EXPECT_EQ(picture(*image),
        (std::vector<std::string> { white, white, black, black, white, white, black, black, white, white }));
}

TEST(Checkerboard, TheCentreAndColoursPlaceTheSquares)
{
    CheckerboardParameters parameters;
    parameters.width = 1;
    parameters.center = { 1, 0 };
    // Only this colour is replaced, so the black squares in the picture come from the default of
    // the other one.
    parameters.color0 = Color::sRGB(1, 0, 0);
    // The square above and right of the centre is colour 0; its left neighbour colour 1.
    Ref<BitmapImage> image = makeCheckerboardImage(parameters, makeRect(0, 0, 3, 2));
    ASSERT_TRUE(image);
    // Y grows upwards while the picture starts at the top, so the square above and right of (1, 0)
    // is the middle letter of the second string.
    EXPECT_EQ(picture(*image), (std::vector<std::string> { "RKR", "KRK" }));
}

TEST(Checkerboard, UnusableInputsMakeNoImage)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char* name;
        double width;
        Rect rect;
    };
    // Each row spoils one input and keeps the other usable, so a null result can only come from
    // the input named.
    const Row rows[] = {
        { "zero width", 0, makeRect(0, 0, 10, 10) },
        { "negative width", -2, makeRect(0, 0, 10, 10) },
        { "width not a number", nan, makeRect(0, 0, 10, 10) },
        { "no whole pixel", 2, makeRect(0, 0, 0.5, 10) },
        { "an empty rectangle", 2, makeRect(0, 0, 0, 0) },
        { "a side beyond any bitmap", 2, makeRect(0, 0, 40000, 1) },
        { "an origin that is no number", 2, makeRect(nan, 0, 4, 4) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CheckerboardParameters parameters;
        parameters.width = row.width;
        EXPECT_FALSE(makeCheckerboardImage(parameters, row.rect));
    }
    CheckerboardParameters far;
    far.width = 2;
    // Neighbouring doubles near 1e300 are far more than 2 apart, so square positions lose their
    // meaning there; only the existence of an image is checked, not its colours.
    EXPECT_TRUE(makeCheckerboardImage(far, makeRect(1e300, -1e300, 2, 2))) << "far-off squares still render";
}
