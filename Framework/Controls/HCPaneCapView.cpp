/*
 * Makes pane-cap views for a given frame or from an archive, where a failed decode gives null.
 */
#include "Framework/Controls/HCPaneCapView.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCPaneCapView)

plat::Ref<HCPaneCapView> HCPaneCapView::create(const plat::Rect& frame)
{
    return plat::makeObject<HCPaneCapView>(frame);
}

plat::Ref<HCPaneCapView> HCPaneCapView::createWithCoder(plat::Coder& coder)
{
    auto view = plat::makeObject<HCPaneCapView>(plat::Rect {});
    return view->initWithCoder(coder) ? view : nullptr;
}
