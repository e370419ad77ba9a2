#pragma once

#include "Platform/UI/Layer.h"

namespace plat {
class Font;
class ShapeLayer;
class TextLayer;
} // namespace plat

/// A value from 0 to 1 as a dial: a grey ring with a gap at the bottom, a green arc sweeping
/// clockwise over it from the gap's left edge, the percentage in the middle and a percent sign in
/// the gap. The dial is drawn on 100 points and scaled to the layer's smaller side less the
/// percent sign's height. Values are not clamped. Its sublayers are made once and kept.
class HCCircularProgressIndicatorLayer : public plat::Layer {
    PLAT_OBJECT(HCCircularProgressIndicatorLayer, plat::Layer)
public:
    static plat::Ref<HCCircularProgressIndicatorLayer> create();

    double value() const { return m_value; }
    void setValue(double value);
    /// Radians; π/4 by default.
    double dialGapAngle() const { return m_dialGapAngle; }
    void setDialGapAngle(double angle);
    /// Points of the 100-point dial; 5 by default. Takes effect at the next layout.
    double dialLineWidth() const { return m_dialLineWidth; }
    void setDialLineWidth(double width);
    /// The number's font; both text layers take a new one.
    plat::Ref<plat::Font> font() const;
    void setFont(plat::Ref<plat::Font> font);
    double fontSize() const;
    void setFontSize(double size);

    /// Places the dial, the number and the sign, and gives both arcs the line width and the track
    /// the gap; nothing animates.
    void layoutSublayers() override;

    void _configureDialLayers();
    void _updateDial(double value);
    void _updateValueText(double value);

    const plat::Ref<plat::Layer>& dialLayer() const { return m_dialLayer; }
    const plat::Ref<plat::ShapeLayer>& dialTrackLayer() const { return m_dialTrackLayer; }
    const plat::Ref<plat::ShapeLayer>& dialIndicatorLayer() const { return m_dialIndicatorLayer; }
    const plat::Ref<plat::TextLayer>& valueTextLayer() const { return m_valueTextLayer; }
    const plat::Ref<plat::TextLayer>& percentSignLayer() const { return m_percentSignLayer; }

protected:
    HCCircularProgressIndicatorLayer() = default;

private:
    void rebuildTrack();

    double m_value {};
    double m_dialGapAngle {};
    double m_dialLineWidth {};
    plat::Ref<plat::Layer> m_dialLayer;
    plat::Ref<plat::ShapeLayer> m_dialTrackLayer;
    plat::Ref<plat::ShapeLayer> m_dialIndicatorLayer;
    plat::Ref<plat::TextLayer> m_valueTextLayer;
    plat::Ref<plat::TextLayer> m_percentSignLayer;
};
