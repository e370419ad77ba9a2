/*
 * Builds the text field cell from a string or an archive, and leaves its roman-only setting to
 * shared helpers that work on the cell itself, so no separate flag can fall out of step.
 */
#include "Framework/Controls/HCTextFieldCell.h"

#include "Framework/Controls/Internal/HCRomanOnly.h"
#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCTextFieldCell)

plat::Ref<HCTextFieldCell> HCTextFieldCell::create()
{
    return createTextCell("");
}

plat::Ref<HCTextFieldCell> HCTextFieldCell::createTextCell(std::string_view text)
{
    auto cell = plat::makeObject<HCTextFieldCell>();
    cell->initTextCell(text);
    return cell;
}

plat::Ref<HCTextFieldCell> HCTextFieldCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCTextFieldCell>();
    // A failed decode gives null, not a half-read cell.
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool HCTextFieldCell::isRomanOnly() const
{
    return HCIsRomanOnly(*this);
}

void HCTextFieldCell::setRomanOnly(bool romanOnly)
{
    HCSetRomanOnly(*this, romanOnly);
}
