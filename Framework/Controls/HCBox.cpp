#include "Framework/Controls/HCBox.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Graphics/Color.h"

HC_DEFINE_CLASS(HCBox)

namespace {

constexpr std::string_view OldTitleCellName = "_NSQorBoxTitleCell";
constexpr std::string_view TextFieldCellName = "NSTextFieldCell";

} // namespace

plat::Ref<HCBox> HCBox::create(const plat::Rect& frame)
{
    auto box = plat::makeObject<HCBox>(frame);
    box->initBox();
    return box;
}

plat::Ref<HCBox> HCBox::createWithCoder(plat::Coder& coder)
{
    // The mapping applies to this coder only. The platform's text field cell is found by its
    // registered name; where none is registered the name is left to the archive's own class check.
    if (const plat::Class* textFieldCell = plat::ClassRegistry::classNamed(TextFieldCellName)) {
        if (auto* sequential = dynamic_cast<plat::Unarchiver*>(&coder))
            sequential->decodeClassName(OldTitleCellName, textFieldCell);
        else if (auto* keyed = dynamic_cast<plat::KeyedUnarchiver*>(&coder))
            keyed->setClass(textFieldCell, OldTitleCellName);
    }
    auto box = plat::makeObject<HCBox>(plat::Rect {});
    return box->initWithCoder(coder) ? box : nullptr;
}

void HCBox::setEnabled(bool enabled)
{
    if (titleCell()->isEnabled() == enabled)
        return;
    titleCell()->setEnabled(enabled);
    setNeedsDisplay(true);
}

void HCBox::setBorderColor(plat::Ref<plat::Color>)
{
}

void HCBox::setBackgroundColor(const plat::Ref<plat::Color>& color)
{
    // Colours never change once made, so sharing this one is keeping a copy of it.
    m_backgroundColor = color;
}

void HCBox::drawSeparator(const plat::Rect& rect)
{
    drawRect(rect);
}
