/*
 * Builds level indicator cells, new or from an archive, and copies them with their background
 * colour; a failed decode gives null, not a half-read cell.
 */
#include "Framework/Controls/HCLevelIndicatorCell.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCLevelIndicatorCell)

plat::Ref<HCLevelIndicatorCell> HCLevelIndicatorCell::create()
{
    auto cell = plat::makeObject<HCLevelIndicatorCell>();
    cell->initLevelIndicatorCell(plat::LevelIndicatorStyle::ContinuousCapacity);
    return cell;
}

plat::Ref<HCLevelIndicatorCell> HCLevelIndicatorCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCLevelIndicatorCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<plat::Object> HCLevelIndicatorCell::clone() const
{
    plat::Ref<HCLevelIndicatorCell> copy = plat::objectCast<HCLevelIndicatorCell>(LevelIndicatorCell::clone());
    // The colour is a field of this class, so it is set on the copy here, and only when the cast
    // gave one.
    if (copy)
        copy->m_backgroundColor = m_backgroundColor;
    return copy;
}
