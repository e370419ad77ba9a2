/*
 * Blurs a bitmap with one sharp vertical edge and checks the edge, the flat areas, the borders and
 * how the requested area is cut to the source. The rows of that bitmap are alike, so the column
 * alone decides the expected colour.
 */
#include "Platform/Graphics/ImageBlur.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// A 40 × 20 bitmap: the left half black, the right half white.
Ref<Bitmap> halves()
{
    Ref<Bitmap> bitmap = Bitmap::create(40, 20);
    Ref<GraphicsContext> context = GraphicsContext::create(bitmap);
    context->setFillColor(*Color::sRGB(0, 0, 0));
    context->fillRect(makeRect(0, 0, 20, 20));
    context->setFillColor(*Color::sRGB(1, 1, 1));
    context->fillRect(makeRect(20, 0, 20, 20));
    return bitmap;
}

TEST(ImageBlurTest, AnEdgeSoftensSymmetricallyAndFlatAreasStayFlat)
{
    Ref<Bitmap> blurred = blurredCopy(*halves(), { 0, 0, 40, 20 }, 3);
    ASSERT_TRUE(blurred);
    EXPECT_EQ(blurred->width(), 40u);
    EXPECT_EQ(blurred->pixelAt(1, 10)[1], 0) << "far from the edge nothing changes";
    EXPECT_EQ(blurred->pixelAt(38, 10)[1], 255);
    EXPECT_EQ(blurred->pixelAt(5, 0)[0], 255) << "borders repeat, so edges keep their alpha";
    // Columns 19 and 20 touch the edge from either side and mirror each other: black gains what
    // white loses, so the sum stays near 255.
    const int left = blurred->pixelAt(19, 10)[1];
    const int right = blurred->pixelAt(20, 10)[1];
    EXPECT_GT(left, 40);
    EXPECT_LT(right, 215);
    EXPECT_NEAR(left + right, 255, 4);
}

TEST(ImageBlurTest, TheAreaIsCutToTheBitmap)
{
    Ref<Bitmap> source = halves();
    // x 30 to 80 is cut to 30 to 40, and y -5 to 5 to 0 to 5, leaving 10 × 5.
    Ref<Bitmap> part = blurredCopy(*source, { 30, -5, 50, 10 }, 0);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->width(), 10u);
    EXPECT_EQ(part->height(), 5u);
    EXPECT_EQ(part->pixelAt(0, 0), source->pixelAt(30, 0)) << "a radius of 0 copies";
    // Column 40 is one past the last, so nothing is left to copy.
    EXPECT_FALSE(blurredCopy(*source, { 40, 0, 10, 10 }, 2));
    EXPECT_FALSE(blurredCopy(*source, { 0, 0, 0, 10 }, 2));
}

} // namespace
