/*
 * Expands the class definition and builds a button from an archive, returning null when decoding
 * fails.
 */
#include "Framework/Controls/HCButton.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCButton)

plat::Ref<HCButton> HCButton::createWithCoder(plat::Coder& coder)
{
    auto button = plat::makeObject<HCButton>(plat::Rect {});
    return button->initWithCoder(coder) ? button : nullptr;
}
