/*
 * Keeps a lone subview filling the container but never smaller than the contained module's
 * minimum, re-placing it after each frame change.
 */
#include "Framework/Tessera/HCMinSizeContainerView.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Tessera/HCViewModule.h"

#include <algorithm>

HC_DEFINE_CLASS(HCMinSizeContainerView)

HCMinSizeContainerView::HCMinSizeContainerView(const plat::Rect& frame)
    : View(frame)
{
    setAutoresizingMask(plat::AutoresizingMask::WidthSizable | plat::AutoresizingMask::HeightSizable);
    plat::View::setAutoresizesSubviews(false);
}

void HCMinSizeContainerView::setFrame(const plat::Rect& frame)
{
    // The base call comes first because placeSubview reads the bounds it updates.
    plat::View::setFrame(frame);
    placeSubview();
}

void HCMinSizeContainerView::setFrameSize(plat::Size size)
{
    setFrame({ frame().origin, size });
}

void HCMinSizeContainerView::placeSubview()
{
    // With no subview or several, nothing is placed.
    if (subviews().size() != 1)
        return;
    const plat::Size least = minSize();
    const plat::Rect& area = bounds();
    // Bounds of 100 by 300 with a minimum of 200 by 150 give a subview of 200 by 300.
    subviews().front()->setFrame(
        { area.origin, { std::max(area.size.width, least.width), std::max(area.size.height, least.height) } });
}

plat::Size HCMinSizeContainerView::minSize() const
{
    plat::Ref<HCViewModule> module = containedModule();
    return module ? module->viewMinSize() : plat::Size { 0, 0 };
}

plat::Size HCMinSizeContainerView::maxSize() const
{
    plat::Ref<HCViewModule> module = containedModule();
    return module ? module->viewMaxSize() : plat::Size { 0, 0 };
}
