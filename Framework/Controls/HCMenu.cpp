/*
 * Makes menus and menu items, either fresh or by creating a default object and then filling it
 * from an archive.
 */
#include "Framework/Controls/HCMenu.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCMenu)
HC_DEFINE_CLASS(HCMenuItem)

plat::Ref<HCMenu> HCMenu::create(std::string title)
{
    return plat::makeObject<HCMenu>(std::move(title));
}

HCMenu::HCMenu(std::string title)
    : plat::Menu(std::move(title))
    , m_isHUD(false)
{
}

plat::Ref<HCMenu> HCMenu::createWithCoder(plat::Coder& coder)
{
    plat::Ref<HCMenu> menu = create();
    menu->decodeFrom(coder);
    // The flag is not taken from the archive: a decoded menu starts with it cleared, like a new
    // one.
    menu->m_isHUD = false;
    return menu;
}

plat::Ref<HCMenuItem> HCMenuItem::createWithCoder(plat::Coder& coder)
{
    plat::Ref<HCMenuItem> item = create();
    item->decodeFrom(coder);
    return item;
}
