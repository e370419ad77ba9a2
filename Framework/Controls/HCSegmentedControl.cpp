/*
 * Forwards the segment-menu, tint and width operations to the control's HCSegmentedCell, which
 * holds their state. The cell is fetched through hcCell() on each call, so a cell replaced later
 * is picked up at once. Only the bordered flag is stored here, and changing it updates the
 * appearance, the cell and the display in turn.
 */
#include "Framework/Controls/HCSegmentedControl.h"

#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/UI/Menu.h"

HC_DEFINE_CLASS(HCSegmentedControl)

namespace {

constexpr std::string_view RevealedAppearanceName = "ZYXRevealed";

} // namespace

plat::Ref<HCSegmentedControl> HCSegmentedControl::create(const plat::Rect& frame)
{
    return makeControl<HCSegmentedControl>(frame);
}

plat::Ref<HCSegmentedControl> HCSegmentedControl::createWithCoder(plat::Coder& coder)
{
    auto control = plat::makeObject<HCSegmentedControl>(plat::Rect {});
    // A failed decode drops the new control and returns null.
    return control->initWithCoder(coder) ? control : nullptr;
}

void HCSegmentedControl::setBordered(bool bordered)
{
    if (bordered == m_bordered)
        return;
    // Stored before the calls below, so anything they run already reads the new value from
    // isBordered().
    m_bordered = bordered;
    if (bordered) {
        setAppearance(nullptr);
    } else {
        plat::Ref<plat::Bundle> bundle = HCBundle();
        // Without the framework's bundle the appearance is null, as for a bordered control, but
        // the flag and the cell still turn borderless.
        setAppearance(bundle ? HCAppearance::createNamed(RevealedAppearanceName, *bundle) : nullptr);
    }
    cell()->setBordered(bordered);
    setNeedsDisplay(true);
}

std::uint64_t HCSegmentedControl::tintIndex() const
{
    plat::Ref<HCSegmentedCell> c = hcCell();
    return c ? c->tintIndex() : 0;
}

void HCSegmentedControl::setTintIndex(std::uint64_t index)
{
    plat::Ref<HCSegmentedCell> c = hcCell();
    // The cell keeps 4 bits, so the comparison masks too: with 1 stored, 17 also becomes 1 and
    // nothing is redrawn.
    if (!c || c->tintIndex() == (index & 0xF))
        return;
    c->setTintIndex(index);
    // The cell's setter asks for no redisplay, so it is requested here.
    updateCell(c);
}

double HCSegmentedControl::displayWidthForSegment(std::int64_t segment) const
{
    plat::Ref<HCSegmentedCell> c = hcCell();
    return c ? c->displayWidthForSegment(segment) : 0.0;
}

void HCSegmentedControl::setMenu(plat::Ref<plat::Menu> menu, std::int64_t segment, bool isPopUp, bool useMenuDelay)
{
    if (plat::Ref<HCSegmentedCell> c = hcCell())
        c->setMenu(std::move(menu), segment, isPopUp, useMenuDelay);
}

void HCSegmentedControl::selectMenuItem(const plat::Ref<plat::MenuItem>& item, std::int64_t segment)
{
    if (plat::Ref<HCSegmentedCell> c = hcCell())
        c->selectMenuItem(item, segment);
}

void HCSegmentedControl::selectMenuItemAtIndex(std::int64_t index, std::int64_t segment)
{
    if (plat::Ref<HCSegmentedCell> c = hcCell())
        c->selectMenuItemAtIndex(index, segment);
}

plat::Ref<plat::MenuItem> HCSegmentedControl::selectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const
{
    plat::Ref<HCSegmentedCell> c = hcCell();
    return c ? c->selectedMenuItemInMenuForSegmentAtIndex(segment) : nullptr;
}

std::int64_t HCSegmentedControl::indexOfSelectedMenuItemInMenuForSegmentAtIndex(std::int64_t segment) const
{
    plat::Ref<HCSegmentedCell> c = hcCell();
    return c ? c->indexOfSelectedMenuItemInMenuForSegmentAtIndex(segment) : -1;
}
