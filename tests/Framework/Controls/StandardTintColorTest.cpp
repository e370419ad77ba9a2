// The standard tint colours and their menu.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCStandardTintColorMenu.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

class StandardTintColorTest : public controlstest::ControlsTest { };

} // namespace

TEST_F(StandardTintColorTest, TintsOutsideTheTableGiveNoColour)
{
    struct Row {
        const char* name;
        std::int64_t tint, shade;
    };
    const Row rows[] = { { "tint 12", 12, 0 }, { "tint -1", -1, 0 }, { "shade 2", 0, 2 }, { "shade -1", 3, -1 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(HCStandardTintColorMenu::standardColorWithTint(row.tint, row.shade));
    }
    Ref<Color> darkBlue = HCStandardTintColorMenu::standardColorWithTint(8, 1);
    ASSERT_TRUE(darkBlue);
    EXPECT_EQ(darkBlue->colorSpace(), ColorSpace::deviceRGB());
    EXPECT_EQ(darkBlue->components(), (std::vector<double> { 6 / 255.0, 15 / 255.0, 47 / 255.0 }));
    EXPECT_EQ(darkBlue->alphaComponent(), 1);
    Ref<Color> lightGray = HCStandardTintColorMenu::standardColorWithTint(0, 0);
    EXPECT_EQ(lightGray->components(), (std::vector<double> { 116 / 255.0, 122 / 255.0, 130 / 255.0 }));
}

TEST_F(StandardTintColorTest, TheMenuHoldsTwelveTaggedItemsWithSwatchesOfTheFontsHeight)
{
    Ref<HCStandardTintColorMenu> menu = HCStandardTintColorMenu::create();
    ASSERT_EQ(menu->numberOfItems(), 12u);
    Ref<Font> font = Font::menuFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Regular));
    const double side = std::floor(font->capHeight() - font->descender());
    for (std::size_t i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        Ref<MenuItem> item = menu->itemAtIndex(i);
        EXPECT_EQ(item->tag(), std::int64_t(i));
        ASSERT_TRUE(item->image());
        EXPECT_EQ(item->image()->size().height, side);
    }
    EXPECT_EQ(menu->itemAtIndex(3)->title(), "Yellow");
    EXPECT_EQ(menu->itemAtIndex(11)->title(), "Pink");

    // Twelve items are left alone without a font, even with images made for another size.
    Ref<Image> odd = Image::create({ 3, 3 });
    menu->itemAtIndex(0)->setImage(odd);
    menu->_updateMenuWithStandardTintColorsForFont(nullptr);
    EXPECT_EQ(menu->itemAtIndex(0)->image(), odd);

    // With a font every image of another height is made again; the others stay.
    Ref<Font> small = Font::menuFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Small));
    const double smallSide = std::floor(small->capHeight() - small->descender());
    Ref<Image> fitting = Image::create({ smallSide, smallSide });
    menu->itemAtIndex(1)->setImage(fitting);
    menu->addItem(MenuItem::create("extra"));
    menu->_updateMenuWithStandardTintColorsForFont(small);
    EXPECT_EQ(menu->numberOfItems(), 12u) << "items beyond the twelfth are removed";
    EXPECT_EQ(menu->itemAtIndex(1)->image(), fitting);
    EXPECT_EQ(menu->itemAtIndex(0)->image()->size().height, smallSide);
}
