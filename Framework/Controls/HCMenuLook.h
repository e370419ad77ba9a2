#pragma once

#include "Platform/UI/MenuView.h"

/// The colours open menus draw with: the catalogue's menu colours in the professional look, its
/// HUD menu colours in the consumer look (whose context menus are HUD menus).
plat::MenuPalette HCMenuPalette(bool consumerLook);

/// Makes the platform's menus draw with `HCMenuPalette` of the look in force when each opens.
void installHCMenuLook();
