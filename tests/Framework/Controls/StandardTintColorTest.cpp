// The standard tint colours and their menu.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCStandardTintColorMenu.h"
#include "Framework/Controls/HCStandardTintColorPopUpButton.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/KeyValueObserving.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/Image.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace {

class StandardTintColorTest : public controlstest::ControlsTest {
protected:
    // Returns null when archiving or decoding fails, and the callers assert on the result. The
    // check inside is an EXPECT because the fatal assertions of the test library cannot be used in
    // a function that returns a value.
    static Ref<Object> roundTrip(const Ref<Object>& object)
    {
        Error error;
        std::optional<Data> data = KeyedArchiver::archivedData(Value(object), &error);
        EXPECT_TRUE(data) << error.localizedDescription();
        return data ? KeyedUnarchiver::unarchivedObject(*data, &error).object() : nullptr;
    }
    static std::vector<std::int64_t> tags(const Menu& menu)
    {
        std::vector<std::int64_t> all;
        for (const Ref<MenuItem>& item : menu.items())
            all.push_back(item->tag());
        return all;
    }
    // The tags equal the positions of the items, so a comparison with this list checks the count,
    // the order and the tags at once.
    static std::vector<std::int64_t> tintTags() { return { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 }; }
    // The descender is normally negative, so subtracting it adds the depth below the baseline: a
    // cap height of 9.2 and a descender of −2.9 give floor(12.1) = 12.
    static double swatchSide(const Font& font) { return std::floor(font.capHeight() - font.descender()); }
};

} // namespace

TEST_F(StandardTintColorTest, TintsOutsideTheTableGiveNoColour)
{
    struct Row {
        const char* name;
        std::int64_t tint, shade;
    };
    // Each row steps just outside one bound while the other argument stays valid: tints run from 0
    // to 11 and shades from 0 to 1.
    const Row rows[] = { { "tint 12", 12, 0 }, { "tint -1", -1, 0 }, { "shade 2", 0, 2 }, { "shade -1", 3, -1 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(HCStandardTintColorMenu::standardColorWithTint(row.tint, row.shade));
    }
    Ref<Color> darkBlue = HCStandardTintColorMenu::standardColorWithTint(8, 1);
    ASSERT_TRUE(darkBlue);
    EXPECT_EQ(darkBlue->colorSpace(), ColorSpace::deviceRGB());
    // The components are compared exactly, which works because both sides divide the same whole
    // numbers by 255.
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
        // The pop-up button finds its tints by tag, so the tag of an item has to be its tint
        // number.
        EXPECT_EQ(item->tag(), std::int64_t(i));
        ASSERT_TRUE(item->image());
        EXPECT_EQ(item->image()->size().height, side);
    }
    EXPECT_EQ(menu->itemAtIndex(3)->title(), "Yellow");
    EXPECT_EQ(menu->itemAtIndex(11)->title(), "Pink");

    // Twelve items are left alone without a font, even with images made for another size.
    Ref<Image> odd = Image::create({ 3, 3 });
    // An image of 3 by 3 fits no menu font, so it would be replaced if the call below looked at
    // sizes at all.
    menu->itemAtIndex(0)->setImage(odd);
    menu->_updateMenuWithStandardTintColorsForFont(nullptr);
    EXPECT_EQ(menu->itemAtIndex(0)->image(), odd);

    // With a font every image of another height is made again; the others stay.
    Ref<Font> small = Font::menuFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Small));
    const double smallSide = std::floor(small->capHeight() - small->descender());
    // An image that already has the height of the small font. It is compared by identity later,
    // which shows that it was kept and not drawn again at the same size.
    Ref<Image> fitting = Image::create({ smallSide, smallSide });
    menu->itemAtIndex(1)->setImage(fitting);
    // A thirteenth item, so that the update has something to cut off. Item 0 still carries the 3
    // by 3 image and has to get a new one.
    menu->addItem(MenuItem::create("extra"));
    menu->_updateMenuWithStandardTintColorsForFont(small);
    EXPECT_EQ(menu->numberOfItems(), 12u) << "items beyond the twelfth are removed";
    EXPECT_EQ(menu->itemAtIndex(1)->image(), fitting);
    EXPECT_EQ(menu->itemAtIndex(0)->image()->size().height, smallSide);
}

TEST_F(StandardTintColorTest, ThePopUpSelectsAndAnswersTintsByTag)
{
    EXPECT_EQ(&HCStandardTintColorPopUpButton::cellClass(), &HCStandardTintColorPopUpButtonCell::staticClass());
    // Both styles have to offer exactly the twelve tints; a pull-down gets no extra item for its
    // title.
    for (bool pullsDown : { false, true }) {
        SCOPED_TRACE(pullsDown ? "pull-down" : "pop-up");
        Ref<HCStandardTintColorPopUpButton> button
            = HCStandardTintColorPopUpButton::create(makeRect(0, 0, 120, 26), pullsDown);
        EXPECT_TRUE(button->cell()->isKindOf<HCStandardTintColorPopUpButtonCell>());
        EXPECT_EQ(button->pullsDown(), pullsDown);
        ASSERT_TRUE(objectCast<HCStandardTintColorMenu>(button->menu()));
        EXPECT_EQ(tags(*button->menu()), tintTags());
    }

    Ref<HCStandardTintColorPopUpButton> button = HCStandardTintColorPopUpButton::create(makeRect(0, 0, 120, 26));
    // 0 is also the tag of the first tint, so this answer alone does not tell an empty selection
    // from tint 0.
    EXPECT_EQ(button->standardColorTint(), 0) << "nothing selected yet";
    std::vector<Value> heard;
    KeyValueObservationToken token = button->observe("standardColorTint", KeyValueObservingOptions::New,
        [&](const std::string&, const KeyValueChange& change) { heard.push_back(change.newValue); });
    // Selecting an item directly goes around the tint setter, yet observers must still hear of it.
    button->selectItem(button->menu()->itemWithTag(8));
    EXPECT_EQ(button->standardColorTint(), 8);
    button->setStandardColorTint(3);
    EXPECT_EQ(button->titleOfSelectedItem(), "Yellow");
    // The property can be read and written by its key as well, and the write goes through to the
    // selected item.
    EXPECT_EQ(button->valueForKey("standardColorTint"), Value(std::int64_t { 3 }));
    button->setValue(Value(std::int64_t { 11 }), "standardColorTint");
    EXPECT_EQ(button->titleOfSelectedItem(), "Pink");
    button->setStandardColorTint(12);
    EXPECT_EQ(button->standardColorTint(), 11) << "no item has the tag: the selection stays";
    // Four changes were asked for and three were heard: 8, 3 and 11. The refused 12 changes
    // nothing and sends no notification.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0], Value(std::int64_t { 8 }));
    EXPECT_EQ(heard[1], Value(std::int64_t { 3 }));
    EXPECT_EQ(heard[2], Value(std::int64_t { 11 }));
}

TEST_F(StandardTintColorTest, TheCellsControlSizeRebuildsTheSwatchesForItsFont)
{
    Ref<HCStandardTintColorPopUpButton> button = HCStandardTintColorPopUpButton::create(makeRect(0, 0, 120, 26));
    Ref<Cell> cell = button->cell();
    Ref<Menu> menu = button->menu();
    const double small = swatchSide(*Font::systemFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Small)));
    Ref<Image> fitting = Image::create({ small, small });
    // Put in place before the control size changes, so the update meets one image that fits among
    // eleven that may not.
    menu->itemAtIndex(4)->setImage(fitting);
    cell->setControlSize(ControlSize::Small);
    ASSERT_TRUE(cell->font());
    // The expected side is taken from the font the cell ended up with, which ties the swatches to
    // that font and not to the menu font used when the menu was made.
    EXPECT_EQ(menu->itemAtIndex(0)->image()->size().height, swatchSide(*cell->font()));
    EXPECT_EQ(menu->itemAtIndex(4)->image(), fitting) << "an image of that height stays";

    // A plain menu given to the cell is left alone.
    Ref<Menu> plain = Menu::create();
    plain->addItem(MenuItem::create("Plain"));
    // A menu of another class belongs to the host. The change of size below must not fill it up to
    // twelve items, so its count stays at 1.
    button->setMenu(plain);
    cell->setControlSize(ControlSize::Regular);
    EXPECT_EQ(plain->numberOfItems(), 1u);
}

TEST_F(StandardTintColorTest, ADecodedPopUpWithAPlainMenuGetsATintMenu)
{
    Ref<HCStandardTintColorPopUpButton> button = HCStandardTintColorPopUpButton::create(makeRect(0, 0, 120, 26));
    Ref<Menu> plain = Menu::create();
    plain->addItem(MenuItem::create("Plain"));
    // A live button accepts a plain menu, so an archive may hold one. Decoding swaps it for a tint
    // menu, and the button can again rely on finding its tags.
    button->setMenu(plain);
    Ref<HCStandardTintColorPopUpButton> decoded = objectCast<HCStandardTintColorPopUpButton>(roundTrip(button));
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(objectCast<HCStandardTintColorMenu>(decoded->menu()));
    EXPECT_EQ(tags(*decoded->menu()), tintTags());
}

TEST_F(StandardTintColorTest, ATintMenuComesBackFromItsArchive)
{
    Ref<HCStandardTintColorMenu> menu = HCStandardTintColorMenu::create();
    // The menu is archived by itself here, without a button, so its items have to come back
    // through its own decoding.
    Ref<HCStandardTintColorMenu> decoded = objectCast<HCStandardTintColorMenu>(roundTrip(menu));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(tags(*decoded), tintTags());
    EXPECT_EQ(decoded->itemAtIndex(8)->title(), menu->itemAtIndex(8)->title());
}

TEST_F(StandardTintColorTest, ADecodedPopUpKeepsItsArchivedTintMenuAndCell)
{
    Ref<HCStandardTintColorPopUpButton> button = HCStandardTintColorPopUpButton::create(makeRect(0, 0, 120, 26));
    button->setStandardColorTint(5);
    // The changed title marks this very menu. If decoding built a new one, the item would have its
    // standard title again, although the tag and the selection would look the same.
    button->menu()->itemAtIndex(5)->setTitle("Archived green");
    Ref<HCStandardTintColorPopUpButton> decoded = objectCast<HCStandardTintColorPopUpButton>(roundTrip(button));
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->cell()->isKindOf<HCStandardTintColorPopUpButtonCell>());
    ASSERT_TRUE(objectCast<HCStandardTintColorMenu>(decoded->menu()));
    EXPECT_EQ(decoded->titleOfSelectedItem(), "Archived green") << "the archived menu is kept";
    EXPECT_EQ(decoded->standardColorTint(), 5);
}
