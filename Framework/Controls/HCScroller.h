#pragma once

#include "Platform/UI/Scroller.h"

/// Whether the scroller lies on its side: its frame is wider than high (a square one counts as
/// vertical).
bool isHorizontal(const plat::Scroller& scroller);

/// The framework's scroller. Flagged as an overlay scroller (by the scroll view that installs it)
/// it draws no slot and moves its knob a point, or a point and a half on a fine display, towards
/// the content. The class is compatible with overlay scrollers; its subclasses are not. The base
/// of the zoom scroller.
class HCScroller : public plat::Scroller {
    PLAT_OBJECT(HCScroller, plat::Scroller)
public:
    static plat::Ref<HCScroller> create(const plat::Rect& frame) { return makeControl<HCScroller>(frame); }

    bool isOverlayScroller() const { return m_isOverlayScroller; }
    void setIsOverlayScroller(bool flag) { m_isOverlayScroller = flag; }

    /// Nothing for an overlay scroller; the platform's slot otherwise.
    void drawKnobSlotInRect(const plat::Rect& slotRect, bool highlight) override;
    /// The knob of an overlay scroller moves left: by 1 in the legacy style; in the overlay style,
    /// when it is narrower than 10, by 1 on a window of scale 1 or less and by 1.5 above. Every
    /// other part and every other scroller: the platform's rectangle.
    plat::Rect rectForPart(plat::ScrollerPart part) const override;

    /// Installs the class rule: YES for `HCScroller` itself only.
    static void registerOverlayCompatibility();

protected:
    explicit HCScroller(const plat::Rect& frame)
        : Scroller(frame)
    {
    }

private:
    bool m_isOverlayScroller {};
};
