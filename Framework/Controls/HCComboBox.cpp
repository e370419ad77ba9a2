/*
 * Creates the combo box and its cell, fresh or from an archive, and routes the roman-only setting
 * to the shared helpers, which work on a cell; the box keeps no copy of the setting.
 */
#include "Framework/Controls/HCComboBox.h"

#include "Framework/Controls/Internal/HCRomanOnly.h"
#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCComboBoxCell)
HC_DEFINE_CLASS(HCComboBox)

plat::Ref<HCComboBoxCell> HCComboBoxCell::create()
{
    // A fresh cell gets its text set-up first, then the three look settings; createWithCoder
    // applies none of these.
    auto cell = plat::makeObject<HCComboBoxCell>();
    cell->initTextCell("");
    cell->setEditable(true);
    cell->setBezeled(true);
    cell->setDrawsBackground(true);
    return cell;
}

plat::Ref<HCComboBoxCell> HCComboBoxCell::createWithCoder(plat::Coder& coder)
{
    // The cell exists before decoding starts, so a failed decode yields null and not a partly
    // filled cell.
    auto cell = plat::makeObject<HCComboBoxCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool HCComboBoxCell::isRomanOnly() const
{
    return HCIsRomanOnly(*this);
}

void HCComboBoxCell::setRomanOnly(bool romanOnly)
{
    HCSetRomanOnly(*this, romanOnly);
}

plat::Ref<HCComboBox> HCComboBox::create(const plat::Rect& frame)
{
    plat::Ref<HCComboBox> box = makeControl<HCComboBox>(frame);
    box->initTextField();
    return box;
}

plat::Ref<HCComboBox> HCComboBox::createWithCoder(plat::Coder& coder)
{
    auto box = plat::makeObject<HCComboBox>(plat::Rect {});
    return box->initWithCoder(coder) ? box : nullptr;
}

bool HCComboBox::isRomanOnly() const
{
    plat::Ref<plat::TextFieldCell> cell = textFieldCell();
    return cell && HCIsRomanOnly(*cell);
}

void HCComboBox::setRomanOnly(bool romanOnly)
{
    // Without a text field cell the call has no effect, and isRomanOnly keeps answering NO.
    if (plat::Ref<plat::TextFieldCell> cell = textFieldCell())
        HCSetRomanOnly(*cell, romanOnly);
}
