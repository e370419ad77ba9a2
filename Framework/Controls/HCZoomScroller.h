#pragma once

#include "Framework/Controls/HCScroller.h"

#include <cstdint>

class HCZoomScroller;

/// What a zoom scroller tells its target around each drag; each call is sent only when the
/// target answers its selector ("startZoomScrollerAction:withPart:",
/// "endZoomScrollerAction:withPart:"), with the part the click hit.
class HCZoomScrollerTarget {
public:
    virtual ~HCZoomScrollerTarget() = default;
    virtual void startZoomScrollerAction(HCZoomScroller& scroller, plat::ScrollerPart part);
    virtual void endZoomScrollerAction(HCZoomScroller& scroller, plat::ScrollerPart part);
};

/// A scroller whose knob is also a zoom control, as in timeline views: the knob's place is the
/// visible part's place and its length the zoom level. A handle 19 points long at each end of the
/// knob moves that end (Shift: both ends, symmetrically; Option: slowed down); the knob is never
/// shorter than 48 points. It keeps a playhead proportion with its marker rectangle (which it
/// invalidates but does not draw), a double action, and may have tracking switched off. Not
/// compatible with overlay scrollers.
///
///     |[7 ···········knob··········· 8]|      7: leading handle, 8: trailing handle
class HCZoomScroller : public HCScroller {
    PLAT_OBJECT(HCZoomScroller, HCScroller)
public:
    static constexpr plat::ScrollerPart LeadingZoomHandle = 7;
    static constexpr plat::ScrollerPart TrailingZoomHandle = 8;
    static constexpr double HandleLength = 19.0;
    static constexpr double MinimumKnobLength = 48.0;

    static plat::Ref<HCZoomScroller> create(const plat::Rect& frame) { return makeControl<HCZoomScroller>(frame); }

    /// The handles: the knob's rectangle, 19 long at its start (7) or its end (8).
    plat::Rect rectForPart(plat::ScrollerPart part) const override;
    /// The platform's answer, the knob split into its handles and its middle.
    plat::ScrollerPart testPart(plat::Point windowPoint) const override;
    /// The handle being dragged while a zoom drag runs; otherwise the platform's answer.
    plat::ScrollerPart hitPart() const override;
    /// The knob's drawing rectangle (see the source for the two geometries); other parts as the
    /// platform's.
    plat::Rect _drawingRectForPart(plat::ScrollerPart part) const override;

    /// The proportion passes through `_adjustZoomKnobProportion` before it is stored.
    void setKnobProportion(double proportion) override;
    void setFloatValue(float value, double knobProportion) override;
    /// With a minimum proportion: at least the minimum proportion's length and 48 points of the
    /// slot's longer side. Without one, or before the slot has a length: `proportion` as given.
    /// NaN is 0.
    double _adjustZoomKnobProportion(double proportion) const;

    float minimumKnobProportion() const { return m_minimumKnobProportion; }
    /// Limited to 0 to 1 (NaN is 0).
    void setMinimumKnobProportion(float proportion);
    double playHeadProportion() const { return m_playHeadProportion; }
    /// Limited to 0 to 1 (NaN is 0); the marker's old and new rectangles redisplay when it moved.
    void setPlayHeadProportion(double proportion);
    bool drawsPlayHead() const { return m_drawsPlayHead; }
    void setDrawsPlayHead(bool draws);
    /// Where a playhead marker 9 by 13 points goes.
    plat::Rect rectForPlayhead() const;
    bool isTrackingEnabled() const { return !m_trackingDisabled; }
    void setTrackingEnabled(bool enabled) { m_trackingDisabled = !enabled; }
    plat::Selector doubleAction() const { return m_doubleAction; }
    void setDoubleAction(plat::Selector action) { m_doubleAction = action; }

    /// A double click sends the double action only; otherwise the target hears the start, the
    /// handles are zoom-dragged and the rest tracked by the platform, then the target hears the end.
    void mouseDown(const plat::Ref<plat::Event>& event) override;
    /// Drags a handle from the mouse-down `event` until the button goes up.
    void trackZoom(const plat::Ref<plat::Event>& event, plat::ScrollerPart part);

    /// The platform's knob, then four handle marks.
    void drawKnob() override;
    /// No slot.
    void drawKnobSlotInRect(const plat::Rect& slotRect, bool highlight) override;
    /// Nothing.
    void _qorAutomateLiveZoom() { }

protected:
    explicit HCZoomScroller(const plat::Rect& frame)
        : HCScroller(frame)
    {
    }

private:
    void tellTarget(bool start, plat::ScrollerPart part);

    // The flags word: the zoom part being tracked (4 bits: 0, 7 or 8) and tracking switched off.
    std::uint8_t m_trackedZoomPart : 4 {};
    bool m_trackingDisabled : 1 {};
    double m_playHeadProportion {};
    plat::Selector m_doubleAction;
    bool m_drawsPlayHead {};
    float m_minimumKnobProportion {};
};
