/*
 * Holds the factories of six path classes: three general ones and three pane-cap ones derived from
 * them. Cells are constructed and then initialised, while decoded objects are constructed and then
 * filled from the coder. A decode that fails gives null.
 */
#include "Framework/Controls/HCPathControl.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCPathComponentCell)
HC_DEFINE_CLASS(HCPathCell)
HC_DEFINE_CLASS(HCPathControl)
HC_DEFINE_CLASS(HCPaneCapPathComponentCell)
HC_DEFINE_CLASS(HCPaneCapPathCell)
HC_DEFINE_CLASS(HCPaneCapPathControl)

plat::Ref<HCPathComponentCell> HCPathComponentCell::create()
{
    auto cell = plat::makeObject<HCPathComponentCell>();
    // The constructor does not do this step, so it must run before the cell is handed out.
    cell->initTextCell("");
    return cell;
}

plat::Ref<HCPathComponentCell> HCPathComponentCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCPathComponentCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<HCPathCell> HCPathCell::create()
{
    auto cell = plat::makeObject<HCPathCell>();
    cell->initPathCell();
    return cell;
}

plat::Ref<HCPathCell> HCPathCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCPathCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<HCPathControl> HCPathControl::create(const plat::Rect& frame)
{
    return makeControl<HCPathControl>(frame);
}

plat::Ref<HCPathControl> HCPathControl::createWithCoder(plat::Coder& coder)
{
    // The rectangle only satisfies the constructor, which has no default frame; reading the
    // archive comes after it.
    auto control = plat::makeObject<HCPathControl>(plat::Rect {});
    return control->initWithCoder(coder) ? control : nullptr;
}

plat::Ref<HCPaneCapPathComponentCell> HCPaneCapPathComponentCell::create()
{
    auto cell = plat::makeObject<HCPaneCapPathComponentCell>();
    cell->initTextCell("");
    return cell;
}

plat::Ref<HCPaneCapPathComponentCell> HCPaneCapPathComponentCell::createWithCoder(plat::Coder& coder)
{
    // The pane-cap class is named here because the base class's factory would decode into a plain
    // HCPathComponentCell.
    auto cell = plat::makeObject<HCPaneCapPathComponentCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<HCPaneCapPathCell> HCPaneCapPathCell::create()
{
    auto cell = plat::makeObject<HCPaneCapPathCell>();
    cell->initPathCell();
    return cell;
}

plat::Ref<HCPaneCapPathCell> HCPaneCapPathCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCPaneCapPathCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

plat::Ref<HCPaneCapPathControl> HCPaneCapPathControl::create(const plat::Rect& frame)
{
    // The template argument decides the class of the control, so this cannot simply forward to
    // HCPathControl::create.
    return makeControl<HCPaneCapPathControl>(frame);
}

plat::Ref<HCPaneCapPathControl> HCPaneCapPathControl::createWithCoder(plat::Coder& coder)
{
    auto control = plat::makeObject<HCPaneCapPathControl>(plat::Rect {});
    return control->initWithCoder(coder) ? control : nullptr;
}
