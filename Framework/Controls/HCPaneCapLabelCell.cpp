/*
 * Makes pane-cap label cells from a string or an archive.
 */
#include "Framework/Controls/HCPaneCapLabelCell.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCPaneCapLabelCell)

plat::Ref<HCPaneCapLabelCell> HCPaneCapLabelCell::createTextCell(std::string_view text)
{
    auto cell = plat::makeObject<HCPaneCapLabelCell>();
    cell->initTextCell(text);
    return cell;
}

plat::Ref<HCPaneCapLabelCell> HCPaneCapLabelCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCPaneCapLabelCell>();
    // A cell that fails to decode is dropped and the caller gets null, so the result needs a
    // check.
    return cell->initWithCoder(coder) ? cell : nullptr;
}
