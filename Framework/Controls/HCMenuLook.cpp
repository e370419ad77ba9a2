/*
 * Picks the menu colours from the catalogue and hands the platform a callback that makes the
 * choice.
 */
#include "Framework/Controls/HCMenuLook.h"

#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"

plat::MenuPalette HCMenuPalette(bool consumerLook)
{
    if (consumerLook)
        return { HCColor::menuBackgroundHUDColor(), HCColor::menuBackgroundOutlineHUDColor(), HCColor::menuText(),
            HCColor::disabledControlTextHUDColor(), HCColor::menuSeparatorHUDColor(),
            HCColor::selectedMenuItemHUDColor(), HCColor::selectedMenuItemTextHUDColor() };
    // The braces fill the palette by position, so both lists must keep the same order.
    return { HCColor::menuBackgroundColor(), HCColor::menuBackgroundOutlineColor(), HCColor::menuText(),
        HCColor::globalTextDisabled(), HCColor::menuSeparatorColor(), HCColor::selectedMenuItemColor_Vardo(),
        HCColor::selectedMenuItemTextColor() };
}

void installHCMenuLook()
{
    // The look is asked for inside the callback, not captured here, so a later change needs no
    // second install.
    plat::MenuPalette::setProvider([] { return HCMenuPalette(Halcyon::hasHUDContextMenus()); });
}
