#pragma once

#include "Platform/Foundation/Text.h"
#include "Platform/UI/Cell.h"
#include "Platform/UI/Control.h"

#include <cstdint>

namespace plat {

/// Slider shapes, numbered as archives and hosts expect.
enum class SliderType : int { Linear = 0, Circular = 1 };

/// The cell of sliders: a value between a minimum and a maximum shown by a knob on a bar (linear)
/// or a dot on a dial (circular), with optional tick marks the value may be held to.
///
/// A linear slider runs along the longer side of its frame; a vertical one has its minimum at the
/// bottom. In a flipped frame F of a horizontal slider, with k the knob thickness (20, 16 and 12
/// points for regular, small and mini):
///
///     knob      k × k, x = F.x + fraction × (F.width − k), centred on the bar's line
///     bar       from F.x + k/2 to F.maxX − k/2, 4 points thick (3 small and mini)
///     line      the frame's middle; with tick marks below it k/2 under the top (above: over
///               the bottom), the marks 4 points long 1 point beyond the knob
///     mark i    x = F.x + k/2 + i × (F.width − k) / (count − 1)  (one mark: the middle)
///
/// A circular slider is a dial in the largest centred square; the value runs clockwise from the
/// top, a full turn from the minimum to the maximum, and the knob is a dot 8 points across whose
/// centre lies 7 points inside the rim.
///
/// Tracking follows the knob loop scrollers use: a press on the knob keeps hold of it where it was
/// taken; a press on the bar first centres the knob under the pointer. `startTrackingAt`,
/// `continueTracking` and `stopTracking` run at the press, at each move and at the release, and the
/// action goes out at each move (continuous, the default) and once at the release.
class SliderCell : public Cell {
    PLAT_OBJECT(SliderCell, Cell)
public:
    /// A linear slider from 0 to 1 at 0.
    static Ref<SliderCell> create();

    double minValue() const { return m_minValue; }
    /// The value moves into the new range.
    virtual void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    virtual void setMaxValue(double value);
    /// What an Option-click or a keyboard step moves by; 0 until set.
    double altIncrementValue() const { return m_altIncrementValue; }
    void setAltIncrementValue(double increment) { m_altIncrementValue = increment; }
    /// The value limited to the range; NaN is the minimum; held to the nearest tick mark when only
    /// tick mark values are allowed.
    void setObjectValue(const Value& value) override;

    SliderType sliderType() const { return m_sliderType; }
    void setSliderType(SliderType type);
    /// Whether the slider runs up and down: its control view is higher than wide.
    bool isVertical() const;
    /// The knob's length along the bar.
    double knobThickness() const;

    // Tick marks.
    std::int64_t numberOfTickMarks() const { return m_numberOfTickMarks; }
    /// Negative counts are 0.
    void setNumberOfTickMarks(std::int64_t count);
    TickMarkPosition tickMarkPosition() const { return m_tickMarkPosition; }
    void setTickMarkPosition(TickMarkPosition position);
    bool allowsTickMarkValuesOnly() const { return m_allowsTickMarkValuesOnly; }
    void setAllowsTickMarkValuesOnly(bool allows);
    /// The value at mark `index` (evenly from minimum to maximum); the minimum outside the marks.
    double tickMarkValueAtIndex(std::int64_t index) const;
    /// The mark's rectangle in the control view; zero outside the marks or without a control view.
    Rect rectOfTickMarkAtIndex(std::int64_t index) const;
    /// The mark whose rectangle, widened to the knob's thickness, holds the point; `NotFound`.
    std::uint64_t indexOfTickMarkAtPoint(Point point) const;
    double closestTickMarkValueToValue(double value) const;

    // Geometry, in the control view's coordinates (its bounds when not given).
    /// The bar (linear) or the dial's square (circular).
    Rect barRectForFrame(const Rect& frame) const;
    Rect knobRectForFrame(const Rect& frame) const;
    /// The knob for the control view's bounds, in its coordinates, or mirrored for an unflipped
    /// drawing when `flipped` is NO.
    Rect knobRectFlipped(bool flipped) const;
    /// The value a point of the frame stands for (the knob centred on it).
    double valueForPoint(Point point, const Rect& frame) const;

    // Drawing.
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    /// The bar, or the dial of a circular slider.
    virtual void drawBarInside(const Rect& barRect, bool flipped);
    virtual void drawKnob(const Rect& knobRect);
    /// The knob at its place for the control view.
    void drawKnob();
    virtual void drawTickMarks(const Rect& cellFrame);

    // Tracking.
    bool trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;
    /// Takes hold of the knob at the point, or centres it there when the point is on the bar; YES.
    bool startTrackingAt(Point startPoint, View* controlView) override;
    /// Moves the knob with the pointer; YES.
    bool continueTracking(Point lastPoint, Point currentPoint, View* controlView) override;
    bool prefersTrackingUntilMouseUp() const override { return true; }

    Ref<Object> clone() const override;

protected:
    SliderCell();
    void initSliderCell();

private:
    /// The fraction, 0 to 1, of a value.
    double fraction(double value) const;
    double valueForFraction(double fraction) const;
    /// The line the bar's middle and the knob's middle lie on, across the bar.
    double barLine(const Rect& frame) const;
    bool runsVertically(const Rect& frame) const;
    Rect dialSquare(const Rect& frame) const;
    Rect trackingFrame(View* controlView) const;

    double m_minValue {};
    double m_maxValue { 1 };
    double m_altIncrementValue {};
    std::int64_t m_numberOfTickMarks {};
    TickMarkPosition m_tickMarkPosition { TickMarkPosition::Below };
    SliderType m_sliderType { SliderType::Linear };
    bool m_allowsTickMarkValuesOnly {};
    // Where the pointer holds the knob while tracking, from the knob's start along the bar.
    double m_grabOffset {};
};

/// A control showing a `SliderCell` (its class's cell class); the settings pass to the cell.
class Slider : public Control {
    PLAT_OBJECT(Slider, Control)
public:
    static Ref<Slider> create(const Rect& frame) { return makeControl<Slider>(frame); }

    /// The cell as a slider cell; null when a host gave the slider another kind of cell.
    Ref<SliderCell> sliderCell() const { return objectCast<SliderCell>(cell()); }

    double minValue() const;
    virtual void setMinValue(double value);
    double maxValue() const;
    virtual void setMaxValue(double value);
    double altIncrementValue() const;
    void setAltIncrementValue(double increment);
    SliderType sliderType() const;
    void setSliderType(SliderType type);
    bool isVertical() const;
    double knobThickness() const;
    std::int64_t numberOfTickMarks() const;
    void setNumberOfTickMarks(std::int64_t count);
    TickMarkPosition tickMarkPosition() const;
    void setTickMarkPosition(TickMarkPosition position);
    bool allowsTickMarkValuesOnly() const;
    void setAllowsTickMarkValuesOnly(bool allows);
    double tickMarkValueAtIndex(std::int64_t index) const;
    Rect rectOfTickMarkAtIndex(std::int64_t index) const;
    std::uint64_t indexOfTickMarkAtPoint(Point point) const;
    double closestTickMarkValueToValue(double value) const;

    /// A click that activates the window also moves the knob.
    bool acceptsFirstMouse(const Ref<Event>&) const override { return true; }

protected:
    explicit Slider(const Rect& frame)
        : Control(frame)
    {
    }
};

} // namespace plat
