#pragma once

#include "Platform/UI/ColorWell.h"
#include "Platform/UI/Panel.h"
#include "Platform/UI/Slider.h"

#include <vector>

namespace plat {

class ColorPanel;

/// The colour panel's hue and saturation disc at the panel's brightness: hue round the centre
/// (red to the right, counter-clockwise), saturation from the centre out. Dragging in it picks
/// colours in a tracking loop of its own, so the run loop stays in its event-tracking mode.
class ColorWheel : public View {
    PLAT_OBJECT(ColorWheel, View)
public:
    static Ref<ColorWheel> create(const Rect& frame) { return makeObject<ColorWheel>(frame); }

    /// The colour at a point of the view at `brightness` and `alpha`; a point outside the disc
    /// takes the edge's colour in its direction.
    Ref<Color> colorAtPoint(Point point, double brightness, double alpha) const;
    /// Where the colour's hue and saturation sit in the disc.
    Point pointForColor(const Color& color) const;

    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Ref<Event>& event) override;

protected:
    explicit ColorWheel(const Rect& frame);
};

/// A row of colours to pick with one click.
class ColorSwatches : public View {
    PLAT_OBJECT(ColorSwatches, View)
public:
    static constexpr double SwatchSide = 18;
    static Ref<ColorSwatches> create(const Rect& frame) { return makeObject<ColorSwatches>(frame); }

    const std::vector<Ref<Color>>& colors() const { return m_colors; }
    void setColors(std::vector<Ref<Color>> colors);
    /// The swatch under a point of the view; null between and beyond them.
    Ref<Color> colorAtPoint(Point point) const;
    Rect rectForSwatch(std::size_t index) const;

    void drawRect(const Rect& dirtyRect) override;
    void mouseDown(const Ref<Event>& event) override;

protected:
    explicit ColorSwatches(const Rect& frame);

private:
    std::vector<Ref<Color>> m_colors;
};

/// The application's one colour panel, made on first request and kept by the application: a
/// colour wheel, a slider per component of the shown colour's model and one for its opacity, and
/// swatches. Colours the user picks in any of them go to the target well (the active well):
/// while dragging when the panel is continuous, else when the drag ends. Colours set by code are
/// shown and sent nowhere.
///
/// The sliders work in the shown colour's space when its model is grey (white), RGB (red, green,
/// blue) or CMYK (cyan, magenta, yellow, black); colours of other models are shown in calibrated
/// RGB. Each slider runs from 0 to 1, the opacity slider last.
class ColorPanel : public Panel, public ColorSource {
    PLAT_OBJECT(ColorPanel, Panel)
public:
    static constexpr double ContentWidth = 232;
    static constexpr double ContentHeight = 300;

    /// The shared panel, made (not shown) when the application has none yet.
    static Ref<ColorPanel> sharedColorPanel();
    static bool sharedColorPanelExists();
    /// The appearance the shared panel has, now and whenever it is made; null for the inherited one.
    static void setSharedPanelAppearance(Ref<Appearance> appearance);

    Ref<Color> color() const override { return m_color; }
    /// Shows the colour in every part of the panel; null is ignored.
    void setColor(Ref<Color> color);
    bool isContinuous() const { return m_continuous; }
    void setContinuous(bool continuous) { m_continuous = continuous; }
    /// The event the panel is handling now (the application's current event).
    Ref<Event> currentEvent() const;

    /// The active well the panel edits; null when none is active.
    Ref<ColorWell> targetWell() const { return m_targetWell.lock(); }
    void setTargetWell(Badge<ColorWell>, const Ref<ColorWell>& well) { m_targetWell = well; }

    /// A colour the user picked in one of the panel's parts; `finished` at the end of a gesture.
    /// Shows it, and hands it to the target well when continuous or finished.
    void takeColorFromUser(Ref<Color> color, bool finished);

    const Ref<ColorWheel>& colorWheel() const { return m_wheel; }
    const Ref<ColorSwatches>& swatches() const { return m_swatches; }
    /// The component sliders, top to bottom; the opacity slider is the last.
    const std::vector<Ref<Slider>>& componentSliders() const { return m_sliders; }
    /// The space whose components the sliders show.
    const Ref<ColorSpace>& sliderColorSpace() const { return m_sliderSpace; }
    /// The sliders' action: the colour they make together, picked by the user.
    void takeColorFromSliders(const Ref<Object>& sender);
    /// The brightness the wheel is drawn at, and the alpha picked colours get.
    double brightness() const { return m_brightness; }
    double alpha() const { return m_alpha; }

protected:
    ColorPanel();
    void setUp();

private:
    /// Shows the colour's components, making the sliders again when its model differs.
    void showComponents(const Color& color);

    Ref<Color> m_color;
    double m_brightness { 1 };
    double m_alpha { 1 };
    bool m_continuous { true };
    Weak<ColorWell> m_targetWell;
    Ref<ColorWheel> m_wheel;
    Ref<ColorSwatches> m_swatches;
    std::vector<Ref<Slider>> m_sliders;
    Ref<ColorSpace> m_sliderSpace;
};

} // namespace plat
