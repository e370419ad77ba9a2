#pragma once

#include "Platform/UI/Slider.h"

#include <cstdint>
#include <functional>

/// The framework's slider cell: the platform's, with a custom rounded track whose filled part runs
/// from an origin value to the value, a dark dot for the knob of circular sliders, and the
/// `startSliderAction:` / `endSliderAction:` messages around a gesture, the end one after the
/// gesture's final action.
///
/// Fill modes: 0 the platform's bar (unless custom drawing is on), 1 from the centre value to the
/// value in the positive or negative colour, 2 from the value to the maximum. The custom track is
/// drawn in every mode when custom drawing is on; a disabled slider always shows the platform's
/// bar, and a range of no width only the track's background.
class HCSliderCell : public plat::SliderCell {
    PLAT_OBJECT(HCSliderCell, plat::SliderCell)
public:
    static plat::Ref<HCSliderCell> create();
    static plat::Ref<HCSliderCell> createWithCoder(plat::Coder& coder);

    std::uint64_t trackFillMode() const { return m_trackFillMode; }
    void setTrackFillMode(std::uint64_t mode);
    double trackCenterValue() const { return m_trackCenterValue; }
    /// Always stored; redisplays only in mode 1, where it is the fill's origin. NaN is refused.
    void setTrackCenterValue(double value);
    bool drawCustom() const { return m_drawCustom; }
    void setDrawCustom(bool drawCustom);
    bool lightBackground() const { return m_lightBackground; }
    void setLightBackground(bool light);
    /// Stored and answered only; the track does not use it.
    const plat::Ref<plat::Color>& backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(plat::Ref<plat::Color> color) { m_backgroundColor = std::move(color); }
    /// The fill of mode 1 above the centre value; none draws the standard foreground colour.
    const plat::Ref<plat::Color>& positiveDeltaTrackFillColor() const { return m_positiveDeltaTrackFillColor; }
    void setPositiveDeltaTrackFillColor(const plat::Ref<plat::Color>& color);
    /// The fill of mode 1 at or below the centre value.
    const plat::Ref<plat::Color>& negativeDeltaTrackFillColor() const { return m_negativeDeltaTrackFillColor; }
    void setNegativeDeltaTrackFillColor(const plat::Ref<plat::Color>& color);

    /// The platform's step, then `startSliderAction:` to a target that answers it.
    bool startTrackingAt(plat::Point startPoint, plat::View* controlView) override;
    /// The platform's step; with the mouse up, `endSliderAction:` at once when the current event
    /// is a left mouse-down, else after the next action.
    void stopTracking(plat::Point lastPoint, plat::Point stopPoint, plat::View* controlView, bool mouseIsUp) override;
    /// The platform's step, then a pending `endSliderAction:`.
    bool _sendActionFrom(const plat::Ref<plat::Object>& sender) override;
    bool needToSendEndSliderAction() const { return m_needToSendEndSliderAction; }

    void drawBarInside(const plat::Rect& barRect, bool flipped) override;
    void drawKnob(const plat::Rect& knobRect) override;
    using plat::SliderCell::drawKnob;

    plat::Ref<plat::Object> clone() const override;

protected:
    HCSliderCell() = default;
    void initSliderCell();
    bool initWithCoder(plat::Coder& coder);
    /// Sends the message to the target when it answers it, with the cell as argument.
    void sendToTarget(std::string_view selector);

private:
    void redisplay();

    double m_trackCenterValue {};
    std::uint64_t m_trackFillMode {};
    bool m_drawCustom {};
    plat::Ref<plat::Color> m_backgroundColor;
    plat::Ref<plat::Color> m_positiveDeltaTrackFillColor;
    plat::Ref<plat::Color> m_negativeDeltaTrackFillColor;
    bool m_needToSendEndSliderAction {};
    bool m_lightBackground {};
};

/// A slider cell for dials: `HCSliderCell`'s messages, then `startDialAction:` and
/// `endDialAction:` (the end one at once at the release).
class HCCircularSliderCell : public HCSliderCell {
    PLAT_OBJECT(HCCircularSliderCell, HCSliderCell)
public:
    static plat::Ref<HCCircularSliderCell> create();
    static plat::Ref<HCCircularSliderCell> createWithCoder(plat::Coder& coder);

    bool startTrackingAt(plat::Point startPoint, plat::View* controlView) override;
    void stopTracking(plat::Point lastPoint, plat::Point stopPoint, plat::View* controlView, bool mouseIsUp) override;

protected:
    HCCircularSliderCell() = default;
};

/// The rounded dark background of the pop-up slider's window, as large as its content view, which
/// it holds at its origin.
class HCHUDPopUpDisplayBackgroundView : public plat::View {
    PLAT_OBJECT(HCHUDPopUpDisplayBackgroundView, plat::View)
public:
    /// An empty background; `initWithContentView` gives it its content.
    static plat::Ref<HCHUDPopUpDisplayBackgroundView> create();
    static plat::Ref<HCHUDPopUpDisplayBackgroundView> createWithContentView(const plat::Ref<plat::View>& contentView);

    /// Takes the content view's size, a layer with corner radius 2 and white 0.1 at alpha 0.9,
    /// and the content view as its subview at (0, 0). Subclasses give other looks.
    virtual void initWithContentView(const plat::Ref<plat::View>& contentView);

protected:
    HCHUDPopUpDisplayBackgroundView()
        : View(plat::Rect {})
    {
    }
    // Made without a frame, so archives read one into what `create()` makes.
    using plat::Object::createForDecoding;
};

/// The framework's slider: its cell is an `HCSliderCell`, to which the fill settings pass, and it
/// pops sliders up in a small dark window at the mouse (`popUpSlider`).
class HCSlider : public plat::Slider {
    PLAT_OBJECT(HCSlider, plat::Slider)
public:
    static plat::Ref<HCSlider> create(const plat::Rect& frame);
    static plat::Ref<HCSlider> createWithCoder(plat::Coder& coder);

    /// The cell as the framework's slider cell; null when a host gave the slider another cell (the
    /// settings then answer zeros and change nothing).
    plat::Ref<HCSliderCell> hcCell() const { return objectCast<HCSliderCell>(cell()); }

    /// YES fills from the centre value (mode 1), NO gives mode 0; nothing when unchanged.
    void setCentered(bool centered);
    void setDrawCustom(bool drawCustom);
    void setLightBackground(bool light);
    std::uint64_t trackFillMode() const;
    void setTrackFillMode(std::uint64_t mode);
    double trackCenterValue() const;
    void setTrackCenterValue(double value);
    plat::Ref<plat::Color> positiveDeltaTrackFillColor() const;
    void setPositiveDeltaTrackFillColor(const plat::Ref<plat::Color>& color);
    plat::Ref<plat::Color> negativeDeltaTrackFillColor() const;
    void setNegativeDeltaTrackFillColor(const plat::Ref<plat::Color>& color);

    // The pop-up slider.
    /// The view class of the pop-up's background for a slider class: the one set for it or its
    /// nearest superclass, `HCHUDPopUpDisplayBackgroundView` unless a class set another.
    static const plat::Class& backgroundViewClass(const plat::Class& sliderClass = staticClass());
    /// Gives a slider class (and its subclasses) another background, a subclass of
    /// `HCHUDPopUpDisplayBackgroundView` that makes views without arguments; null forgets it.
    static void setBackgroundViewClass(const plat::Class& sliderClass, const plat::Class* viewClass);

    /// Shows the slider's root view (the slider's top-most ancestor, in no window) in a
    /// borderless window at the pop-up level, with the knob under the mouse of `event`, and runs
    /// the knob loop from there. A press released within 0.2 seconds leaves the pop-up open until
    /// Return (keeps the value), Escape (restores the value and sends the action again), a click
    /// outside or on the slider, or the application's deactivation. The root view is detached
    /// again before the call returns. Nothing for a missing slider or event, or a root view that is
    /// already in a window. `sliderClass` is the receiving class, whose background view is used.
    static void popUpSlider(const plat::Ref<plat::Slider>& slider, const plat::Ref<plat::Event>& event,
        const plat::Class& sliderClass = staticClass());

    /// How the pop-up's window appears and goes; `zoomIn` gets the window and the screen
    /// rectangle of the knob it comes out of. A deactivation orders the window out without
    /// `fadeOut`.
    struct PopUpWindowEffects {
        /// Zooms the window out of the knob's rectangle, ending shown at its own frame.
        static void zoomInFromKnob(const plat::Ref<plat::Window>& window, const plat::Rect& fromFrame);
        /// Fades the window out, ordering it out at the end.
        static void fadeOutWindow(const plat::Ref<plat::Window>& window);

        std::function<void(const plat::Ref<plat::Window>& window, const plat::Rect& fromFrame)> zoomIn = zoomInFromKnob;
        std::function<void(const plat::Ref<plat::Window>& window)> fadeOut = fadeOutWindow;
    };
    /// Replaces the effects (an empty member: its default); answers the previous ones.
    static PopUpWindowEffects setPopUpWindowEffects(PopUpWindowEffects effects);

    /// How long after the press a release leaves the pop-up open.
    static constexpr double PopUpClickInterval = 0.2;

protected:
    explicit HCSlider(const plat::Rect& frame)
        : Slider(frame)
    {
    }

private:
    // Kept so that a repeated setting does nothing.
    bool m_centered {};
    bool m_drawCustom {};
    bool m_lightBackground {};
};

/// A slider whose value grows as the knob moves towards the minimum end: the double value reads
/// and writes the mirror of the knob's place; the other value accessors answer the knob's own.
class HCReversedSlider : public HCSlider {
    PLAT_OBJECT(HCReversedSlider, HCSlider)
public:
    /// The knob starts at the maximum end, where the mirrored value is the minimum.
    static plat::Ref<HCReversedSlider> create(const plat::Rect& frame);
    static plat::Ref<HCReversedSlider> createWithCoder(plat::Coder& coder);

    /// Maximum + minimum − the knob's value.
    double doubleValue() const override;
    /// Puts the knob at maximum + minimum − value.
    void setDoubleValue(double value) override;

protected:
    explicit HCReversedSlider(const plat::Rect& frame)
        : HCSlider(frame)
    {
    }
};
