/*
 * Builds token fields whose cell makes the framework's own attachments and attachment cells in
 * place of the platform's. The field names its cell class, and the cell overrides two factory
 * methods that tie each new object back to the cell, one as delegate and one as owner. Both ways
 * of creating a field end in the same set-up.
 */
#include "Framework/Controls/HCTokenField.h"

#include "Framework/Controls/HCTokenAttachmentCell.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Graphics/Appearance.h"

HC_DEFINE_CLASS(HCTokenFieldCell)
HC_DEFINE_CLASS(HCTokenField)

plat::Ref<HCTokenFieldCell> HCTokenFieldCell::create()
{
    auto cell = plat::makeObject<HCTokenFieldCell>();
    cell->initTextCell("");
    cell->setEditable(true);
    cell->setBezeled(true);
    cell->setDrawsBackground(true);
    // An empty array replaces the empty text given above, so a new cell starts with no tokens.
    cell->setObjectValue(plat::Value(plat::Array {}));
    return cell;
}

plat::Ref<HCTokenFieldCell> HCTokenFieldCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCTokenFieldCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<plat::TokenAttachment> HCTokenFieldCell::_makeTokenAttachment()
{
    return HCTokenAttachment::createWithDelegate(self());
}

plat::Ref<plat::TokenAttachmentCell> HCTokenFieldCell::_makeTokenAttachmentCell()
{
    plat::Ref<HCTokenAttachmentCell> cell = HCTokenAttachmentCell::create();
    // The token cell holds this link weakly, so it does not keep the field's cell alive.
    cell->setTokenFieldCell(selfAs<plat::TokenFieldCell>());
    return cell;
}

const plat::Class& HCTokenField::cellClass()
{
    return HCTokenFieldCell::staticClass();
}

plat::Ref<HCTokenField> HCTokenField::create(const plat::Rect& frame)
{
    plat::Ref<HCTokenField> field = makeControl<HCTokenField>(frame);
    field->initTextField();
    field->_HCSetUp();
    return field;
}

plat::Ref<HCTokenField> HCTokenField::createWithCoder(plat::Coder& coder)
{
    auto field = plat::makeObject<HCTokenField>(plat::Rect {});
    if (!field->initWithCoder(coder))
        return nullptr;
    // Runs after decoding, so these settings win over archived ones.
    field->_HCSetUp();
    return field;
}

void HCTokenField::_HCSetUp()
{
    setAutomaticTextCompletionEnabled(false);
    setAppearance(Halcyon::qorTokenAppearance());
}
