/*
 * Paints a view's whole area in one stored colour, and leaves the drawing to the base view when
 * there is no colour or no current graphics context.
 */
#include "Framework/Controls/HCDivider.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"

HC_DEFINE_CLASS(HCDivider)

plat::Ref<HCDivider> HCDivider::createWithCoder(plat::Coder& coder)
{
    auto divider = plat::makeObject<HCDivider>(plat::Rect {});
    return divider->initWithCoder(coder) ? divider : nullptr;
}

void HCDivider::drawRect(const plat::Rect& dirtyRect)
{
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!m_backgroundColor || !context) {
        View::drawRect(dirtyRect);
        return;
    }
    // Saved and restored so the fill colour does not leak into later drawing.
    context->saveGraphicsState();
    context->setFillColor(*m_backgroundColor);
    context->fillRect(bounds());
    context->restoreGraphicsState();
}
