#pragma once

#include "Platform/UI/Control.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace plat {

/// The parts of a scroller, numbered as hosts expect; subclasses may number parts of their own
/// above `KnobSlot`.
using ScrollerPart = std::int64_t;
namespace ScrollerParts {
    inline constexpr ScrollerPart NoPart = 0;
    inline constexpr ScrollerPart DecrementPage = 1;
    inline constexpr ScrollerPart Knob = 2;
    inline constexpr ScrollerPart IncrementPage = 3;
    inline constexpr ScrollerPart DecrementLine = 4;
    inline constexpr ScrollerPart IncrementLine = 5;
    inline constexpr ScrollerPart KnobSlot = 6;
} // namespace ScrollerParts

/// Legacy scrollers take room beside the content and show their slot; overlay scrollers lie over
/// the content and show only a thin knob.
enum class ScrollerStyle : int { Legacy = 0, Overlay = 1 };

/// Posted with no object when the user's preferred scroller style changes.
inline constexpr std::string_view PreferredScrollerStyleDidChangeNotification
    = "PreferredScrollerStyleDidChangeNotification";

/// A scroller: the knob in its slot that shows and sets which part of a document is visible. The
/// value (0 to 1) is the knob's place in the slot, the knob proportion (0 to 1) its length against
/// the slot. The scroller runs along its longer side. A click on the knob drags it (the action goes
/// out on every move); a click in the slot beside the knob pages towards the click (the action goes
/// out at once and again while the button is held), with `hitPart` telling which.
///
/// Geometry, vertical (horizontal runs the same way along x), in the scroller's flipped bounds:
///
///     slot      = bounds
///     track     = slot inset by 2 along the axis         (the knob's room)
///     knob      = length max(18, round(track × proportion)), at round((track − length) × value)
///                 across: inset 2 (legacy) or 3 (overlay) from each side of the slot
///
/// The scroller has no arrows: the line parts have zero rectangles. Drawing goes through
/// `_drawingRectForPart`, hit testing through `rectForPart`, so a subclass may draw a part
/// elsewhere than where it is hit.
class Scroller : public Control {
    PLAT_OBJECT(Scroller, Control)
public:
    static Ref<Scroller> create(const Rect& frame) { return makeControl<Scroller>(frame); }

    /// The thickness of a scroller of the size and style: 15, 11 and 9 points for regular, small
    /// and mini, in both styles.
    static double scrollerWidthForControlSize(ControlSize size, ScrollerStyle style);
    /// The style the user prefers for scrollers that can be drawn either way; legacy until set.
    static ScrollerStyle preferredScrollerStyle();
    /// Sets the preference and posts `PreferredScrollerStyleDidChangeNotification` when it changes.
    static void setPreferredScrollerStyle(ScrollerStyle style);
    /// Whether scrollers of `scrollerClass` can be drawn in the overlay style. A class answers
    /// for itself and its subclasses through the rule set for it or for its nearest superclass;
    /// the scroller's own rule answers YES for `Scroller` itself only (a subclass may draw in ways
    /// the overlay style does not know).
    static bool isCompatibleWithOverlayScrollers(const Class& scrollerClass);
    using OverlayCompatibilityRule = std::function<bool(const Class& receiver)>;
    /// The rule `scrollerClass` and its subclasses answer by, unless a subclass sets its own.
    static void setOverlayCompatibilityRule(const Class& scrollerClass, OverlayCompatibilityRule rule);

    // Value and knob.
    /// The knob's place, 0 to 1 (NaN is 0).
    void setObjectValue(const Value& value) override;
    double knobProportion() const { return m_knobProportion; }
    /// Limited to 0 to 1 (NaN is 0); redisplays.
    virtual void setKnobProportion(double proportion);
    /// Both at once, as older callers set them.
    virtual void setFloatValue(float value, double knobProportion);
    ScrollerStyle scrollerStyle() const { return m_scrollerStyle; }
    virtual void setScrollerStyle(ScrollerStyle style);
    void setControlSize(ControlSize size) override;
    /// The part the current (or last) click went to.
    virtual ScrollerPart hitPart() const { return m_hitPart; }
    /// Whether the scroller runs along x: its bounds are wider than high.
    bool runsHorizontally() const;

    // Geometry.
    /// Where a part lies, in the scroller's coordinates; the zero rectangle for parts it lacks.
    virtual Rect rectForPart(ScrollerPart part) const;
    /// The part under a point in window coordinates; `NoPart` outside the scroller, or for any
    /// point while it is disabled.
    virtual ScrollerPart testPart(Point windowPoint) const;
    /// Where a part is drawn; `rectForPart` unless a subclass draws it elsewhere.
    virtual Rect _drawingRectForPart(ScrollerPart part) const;

    // Drawing.
    void drawRect(const Rect& dirtyRect) override;
    /// The knob, at its drawing rectangle.
    virtual void drawKnob();
    /// The slot; an overlay scroller draws none.
    virtual void drawKnobSlotInRect(const Rect& slotRect, bool highlight);
    bool isOpaque() const override { return false; }

    // Tracking.
    /// Finds the part and tracks it: the knob by `trackKnob`, a page part by paging.
    void mouseDown(const Ref<Event>& event) override;
    /// Drags the knob until the button goes up, sending the action at each move.
    virtual void trackKnob(const Ref<Event>& event);
    /// Scrollers never take first responder.
    bool acceptsFirstResponder() const override { return false; }

protected:
    explicit Scroller(const Rect& frame);

    /// The track along the axis: its start and length in the scroller's coordinates.
    struct Track {
        double start {};
        double length {};
    };
    Track knobTrack() const;
    void setHitPart(ScrollerPart part) { m_hitPart = part; }

private:
    void trackPage(const Ref<Event>& event, ScrollerPart part);

    double m_knobProportion {};
    ScrollerStyle m_scrollerStyle { ScrollerStyle::Legacy };
    ScrollerPart m_hitPart { ScrollerParts::NoPart };
};

} // namespace plat
