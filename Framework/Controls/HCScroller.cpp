/*
 * Adjusts the platform's scroller for overlay use: the flag suppresses the slot and shifts the
 * knob, and all else passes through to the base class.
 */
#include "Framework/Controls/HCScroller.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCScroller)

bool isHorizontal(const plat::Scroller& scroller)
{
    return scroller.frame().size.width > scroller.frame().size.height;
}

void HCScroller::registerOverlayCompatibility()
{
    // The rule compares class addresses, so a subclass, being a different class object, answers
    // no.
    setOverlayCompatibilityRule(
        staticClass(), [](const plat::Class& receiver) { return &receiver == &HCScroller::staticClass(); });
}

void HCScroller::drawKnobSlotInRect(const plat::Rect& slotRect, bool highlight)
{
    if (m_isOverlayScroller)
        return;
    Scroller::drawKnobSlotInRect(slotRect, highlight);
}

plat::Rect HCScroller::rectForPart(plat::ScrollerPart part) const
{
    plat::Rect rect = Scroller::rectForPart(part);
    if (part != plat::ScrollerParts::Knob || !m_isOverlayScroller)
        return rect;
    // On a display of scale 2, an overlay knob 8 wide at x 4 moves to 2.5; one 10 wide stays.
    if (scrollerStyle() == plat::ScrollerStyle::Legacy)
        rect.origin.x -= 1.0;
    else if (scrollerStyle() == plat::ScrollerStyle::Overlay && rect.size.width < 10.0)
        rect.origin.x -= backingScaleFactor() > 1.0 ? 1.5 : 1.0;
    return rect;
}
