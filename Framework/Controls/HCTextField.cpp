/*
 * Builds the text field from a frame or an archive; both ways end in _HCSetUp, which turns
 * automatic text completion off.
 */
#include "Framework/Controls/HCTextField.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCTextField)

plat::Ref<HCTextField> HCTextField::create(const plat::Rect& frame)
{
    plat::Ref<HCTextField> field = makeControl<HCTextField>(frame);
    field->initTextField();
    field->_HCSetUp();
    return field;
}

plat::Ref<HCTextField> HCTextField::createWithCoder(plat::Coder& coder)
{
    auto field = plat::makeObject<HCTextField>(plat::Rect {});
    if (!field->initWithCoder(coder))
        return nullptr;
    // Runs after decoding so that it has the last word over the decoded state.
    field->_HCSetUp();
    return field;
}

void HCTextField::_HCSetUp()
{
    setAutomaticTextCompletionEnabled(false);
}
