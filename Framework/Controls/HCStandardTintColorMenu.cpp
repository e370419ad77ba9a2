/*
 * Keeps a menu with one item per standard tint, each with a title, a small rounded swatch of the
 * tint's light shade and its index as tag. Creating the menu fills it at once; a later update with
 * a font reuses the items and redraws swatches whose height no longer fits.
 */
#include "Framework/Controls/HCStandardTintColorMenu.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"

#include <cmath>

using namespace plat;

HC_DEFINE_CLASS(HCStandardTintColorMenu)

HCStandardTintColorMenu::HCStandardTintColorMenu()
    : Menu({})
{
}

Ref<HCStandardTintColorMenu> HCStandardTintColorMenu::create()
{
    Ref<HCStandardTintColorMenu> menu = makeObject<HCStandardTintColorMenu>();
    menu->_updateMenuWithStandardTintColorsForFont(nullptr);
    return menu;
}

Ref<HCStandardTintColorMenu> HCStandardTintColorMenu::createWithCoder(Coder& coder)
{
    Ref<HCStandardTintColorMenu> menu = makeObject<HCStandardTintColorMenu>();
    menu->decodeFrom(coder);
    return menu;
}

Ref<Color> HCStandardTintColorMenu::standardColorWithTint(std::int64_t tint, std::int64_t shade)
{
    // The range check comes before the cast, which would turn a negative tint into a huge index.
    if (tint < 0 || shade < 0 || tint > 11 || shade > 1)
        return nullptr;
    const auto i = std::size_t(tint);
    using namespace HCStandardTint;
    if (shade == 0)
        return Color::deviceRGB(LightRed[i] / 255, LightGreen[i] / 255, LightBlue[i] / 255, 1);
    return Color::deviceRGB(DarkRed[i] / 255, DarkGreen[i] / 255, DarkBlue[i] / 255, 1);
}

void HCStandardTintColorMenu::_updateMenuWithStandardTintColorsForFont(const Ref<Font>& givenFont)
{
    const std::size_t count = numberOfItems();
    Ref<Font> font = givenFont;
    if (!font) {
        // Without a font, a menu that already has its full count is left as it is, and so is one
        // being updated, which stops a nested call. A given font passes both checks.
        if (count == HCStandardTint::Count || m_updatingMenu)
            return;
        m_updatingMenu = true;
        font = Font::menuFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Regular));
    } else {
        m_updatingMenu = true;
    }
    // Subtracting a negative descender adds its depth: a cap height of 9.2 and a descender of -2.9
    // give a side of 12.
    const double side = std::floor(font->capHeight() - font->descender());
    for (std::size_t i = 0; i < HCStandardTint::Count; ++i) {
        Ref<MenuItem> item = i < count ? itemAtIndex(i) : nullptr;
        if (!item) {
            item = MenuItem::create();
            addItem(item);
        }
        item->setTitle(_HalcyonString("\"Halcyon\"", HCStandardTint::Names[i]));
        // The tag is the tint number that `standardColorWithTint` takes.
        item->setTag(std::int64_t(i));
        // The title and tag are already refreshed here; only the drawing is saved when the height
        // matches.
        if (item->image() && item->image()->size().height == side)
            continue;
        Ref<Color> light = standardColorWithTint(std::int64_t(i), 0);
        item->setImage(Image::createByDrawing({ side, side }, [&](GraphicsContext&) {
            light->setFill();
            BezierPath::createWithRoundedRect(makeRect(0, 0, side, side), 2, 2)->fill();
        }));
    }
    // Surplus items go from the end, so the tint items keep their indexes.
    while (numberOfItems() > HCStandardTint::Count)
        removeItemAtIndex(numberOfItems() - 1);
    m_updatingMenu = false;
}
