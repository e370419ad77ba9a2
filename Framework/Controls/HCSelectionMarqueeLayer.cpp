/*
 * Builds the selection rectangle from two layers: one with the fill and stroke, and a sublayer
 * that draws the line around it. create() adds that line first, because layoutSublayers() resizes
 * whichever sublayer is at the front of the list. Both layers turn down the same two geometry
 * actions, so neither lags behind the other.
 */
#include "Framework/Controls/HCSelectionMarqueeLayer.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCColor.h"

using namespace plat;

HC_DEFINE_CLASS(HCSelectionMarqueeLayer)
HC_DEFINE_CLASS(_HCSelectionMarqueeOuterShadowLayer)

namespace {

bool isGeometry(std::string_view key)
{
    return key == "position" || key == "bounds";
}

} // namespace

Ref<HCSelectionMarqueeLayer> HCSelectionMarqueeLayer::create()
{
    Ref<HCSelectionMarqueeLayer> layer = makeObject<HCSelectionMarqueeLayer>();
    layer->setBorderWidth(1.0);
    layer->setBorderColor(HCColor::marqueeStroke());
    layer->setBackgroundColor(HCColor::marqueeFill());
    layer->addSublayer(_HCSelectionMarqueeOuterShadowLayer::create());
    return layer;
}

void HCSelectionMarqueeLayer::layoutSublayers()
{
    if (sublayers().empty())
        return;
    const Rect b = bounds();
    // Bounds of 100 by 50 at (0, 0) give a frame of 102 by 52 at (-1, -1), which puts the line
    // just outside the border.
    sublayers().front()->setFrame(makeRect(b.origin.x - 1, b.origin.y - 1, b.size.width + 2, b.size.height + 2));
}

Ref<LayerAction> HCSelectionMarqueeLayer::actionForKey(std::string_view key)
{
    return isGeometry(key) ? nullptr : Layer::actionForKey(key);
}

Ref<_HCSelectionMarqueeOuterShadowLayer> _HCSelectionMarqueeOuterShadowLayer::create()
{
    Ref<_HCSelectionMarqueeOuterShadowLayer> layer = makeObject<_HCSelectionMarqueeOuterShadowLayer>();
    layer->setBorderWidth(1.0);
    layer->setBorderColor(HCColor::marqueeOuterShadow());
    return layer;
}

Ref<LayerAction> _HCSelectionMarqueeOuterShadowLayer::actionForKey(std::string_view key)
{
    return isGeometry(key) ? nullptr : Layer::actionForKey(key);
}
