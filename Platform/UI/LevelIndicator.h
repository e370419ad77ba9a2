#pragma once

#include "Platform/UI/Cell.h"
#include "Platform/UI/Control.h"

namespace plat {

// Level indicator settings, numbered as archives and hosts expect.
enum class LevelIndicatorStyle : int { Relevancy = 0, ContinuousCapacity = 1, DiscreteCapacity = 2, Rating = 3 };

/// The cell of level indicators: a value between a minimum and a maximum shown as a filled bar
/// (continuous or in whole-unit segments), relevancy bars or a star rating, in the normal, warning
/// or critical colour by the warning and critical values, with tick marks.
///
/// The warning and critical values rise with the value when the critical value is above the
/// warning value (a fuel gauge running full), and fall otherwise (a battery running empty).
class LevelIndicatorCell : public Cell {
    PLAT_OBJECT(LevelIndicatorCell, Cell)
public:
    /// A continuous capacity indicator from 0 to 1.
    static Ref<LevelIndicatorCell> create();
    static Ref<LevelIndicatorCell> createWithStyle(LevelIndicatorStyle style);
    static Ref<LevelIndicatorCell> createWithCoder(Coder& coder);

    LevelIndicatorStyle levelIndicatorStyle() const { return m_style; }
    void setLevelIndicatorStyle(LevelIndicatorStyle style);
    double minValue() const { return m_minValue; }
    void setMinValue(double value);
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value);
    double warningValue() const { return m_warningValue; }
    void setWarningValue(double value);
    double criticalValue() const { return m_criticalValue; }
    void setCriticalValue(double value);
    std::int64_t numberOfTickMarks() const { return m_tickMarks; }
    /// Negative counts are 0.
    void setNumberOfTickMarks(std::int64_t count);
    std::int64_t numberOfMajorTickMarks() const { return m_majorTickMarks; }
    void setNumberOfMajorTickMarks(std::int64_t count);
    TickMarkPosition tickMarkPosition() const { return m_tickMarkPosition; }
    void setTickMarkPosition(TickMarkPosition position);
    /// The value at tick mark `index` (evenly from minimum to maximum); the minimum for indexes
    /// outside the marks.
    double tickMarkValueAtIndex(std::int64_t index) const;
    /// Where tick mark `index` is drawn in a frame; the zero rectangle outside the marks.
    Rect rectOfTickMarkAtIndex(std::int64_t index, const Rect& cellFrame) const;

    /// The value limited to the minimum and maximum.
    double clampedValue() const;
    /// The colour of the fill for the value: normal, warning or critical.
    Ref<Color> fillColor(View* controlView) const;

    /// The bar's rectangle, without the tick marks' room.
    Rect drawingRectForBounds(const Rect& bounds) const override;
    Size cellSizeForBounds(const Rect& bounds) const override;
    void drawWithFrame(const Rect& cellFrame, View* controlView) override;
    void drawInteriorWithFrame(const Rect& cellFrame, View* controlView) override;
    /// An indicator the user may not set (not editable) takes no part in clicks.
    bool trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp) override;

    Ref<Object> clone() const override;
    void encodeWithCoder(Coder& coder) const override;

protected:
    LevelIndicatorCell() = default;
    void initLevelIndicatorCell(LevelIndicatorStyle style);
    bool initWithCoder(Coder& coder);

private:
    double fraction(double value) const;
    void drawTickMarks(const Rect& cellFrame, View* controlView) const;
    void drawRating(const Rect& rect, View* controlView) const;

    LevelIndicatorStyle m_style { LevelIndicatorStyle::ContinuousCapacity };
    double m_minValue {};
    double m_maxValue { 1 };
    double m_warningValue {};
    double m_criticalValue {};
    std::int64_t m_tickMarks {};
    std::int64_t m_majorTickMarks {};
    TickMarkPosition m_tickMarkPosition { TickMarkPosition::Below };
};

/// A control that shows a level through its `LevelIndicatorCell`.
class LevelIndicator : public Control {
    PLAT_OBJECT(LevelIndicator, Control)
public:
    static Ref<LevelIndicator> create(const Rect& frame) { return makeControl<LevelIndicator>(frame); }
    static Ref<LevelIndicator> createWithCoder(Coder& coder);

    Ref<LevelIndicatorCell> levelIndicatorCell() const { return objectCast<LevelIndicatorCell>(cell()); }

protected:
    explicit LevelIndicator(const Rect& frame)
        : Control(frame)
    {
    }
};

} // namespace plat
