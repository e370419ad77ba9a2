/*
 * Builds the search field and its cell, in code or from an archive; both ways of making the field
 * end in `_HCSetUp`, so that they behave alike.
 */
#include "Framework/Controls/HCSearchField.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCSearchFieldCell)
HC_DEFINE_CLASS(HCSearchField)

plat::Ref<HCSearchFieldCell> HCSearchFieldCell::create()
{
    // A cell made in code has no archive to take its look from, so editing, bezel and background
    // are set here.
    auto cell = plat::makeObject<HCSearchFieldCell>();
    cell->initTextCell("");
    cell->setEditable(true);
    cell->setBezeled(true);
    cell->setBezelStyle(plat::TextFieldBezelStyle::Rounded);
    cell->setDrawsBackground(true);
    return cell;
}

plat::Ref<HCSearchFieldCell> HCSearchFieldCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCSearchFieldCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<HCSearchField> HCSearchField::create(const plat::Rect& frame)
{
    plat::Ref<HCSearchField> field = makeControl<HCSearchField>(frame);
    field->initTextField();
    field->setBezelStyle(plat::TextFieldBezelStyle::Rounded);
    field->_HCSetUp();
    return field;
}

plat::Ref<HCSearchField> HCSearchField::createWithCoder(plat::Coder& coder)
{
    // The empty frame is only a starting value for decoding. A failed decode gives null, before
    // any set-up.
    auto field = plat::makeObject<HCSearchField>(plat::Rect {});
    if (!field->initWithCoder(coder))
        return nullptr;
    field->_HCSetUp();
    return field;
}

void HCSearchField::_HCSetUp()
{
    setAutomaticTextCompletionEnabled(false);
}
