/*
 * Draws a progress value as two stroked arcs and two text layers. create() builds the sublayers
 * once; after that a new value replaces the indicator's path and the number's string at once,
 * while changes of line width, font or size only ask for layout. layoutSublayers() then places
 * everything and hands the stored width and gap to the arcs. The arcs are computed on a fixed
 * 100-point square, and a sublayer transform fits them to the real size.
 */
#include "Framework/Controls/HCCircularProgressIndicatorLayer.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/Transaction.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

using namespace plat;

HC_DEFINE_CLASS(HCCircularProgressIndicatorLayer)

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double DialSide = 100;

Ref<Color> genericRGB(double r, double g, double b, double a)
{
    return Color::create(ColorSpace::genericRGB(), { r, g, b }, a);
}

// One clockwise arc of the dial (y up: clockwise runs towards smaller angles), in radians.
Ref<BezierPath> dialArc(double from, double to)
{
    // The centre and radius fill the 100-point square exactly, so half of the stroke falls outside
    // it. Callers work in radians and the path takes degrees: −5π/8 becomes −112.5.
    Ref<BezierPath> path = BezierPath::create();
    const double degrees = 180 / Pi;
    path->appendArc({ 50, 50 }, 50, from * degrees, to * degrees, ArcDirection::Clockwise);
    return path;
}

} // namespace

Ref<HCCircularProgressIndicatorLayer> HCCircularProgressIndicatorLayer::create()
{
    Ref<HCCircularProgressIndicatorLayer> layer = makeObject<HCCircularProgressIndicatorLayer>();
    layer->setBackgroundColor(genericRGB(0.25, 0.25, 0.25, 0.25));
    layer->_configureDialLayers();
    layer->m_valueTextLayer = TextLayer::create();
    layer->m_valueTextLayer->setAlignmentMode(TextLayerAlignment::Center);
    layer->addSublayer(layer->m_valueTextLayer);
    layer->m_percentSignLayer = TextLayer::create();
    layer->m_percentSignLayer->setAlignmentMode(TextLayerAlignment::Center);
    layer->m_percentSignLayer->setString("%");
    layer->addSublayer(layer->m_percentSignLayer);
    // The first drawing is asked for directly, because m_value is already 0 and setValue(0) would
    // return without doing anything. Both text layers and the dial must exist by now.
    layer->_updateDial(0);
    layer->_updateValueText(0);
    return layer;
}

void HCCircularProgressIndicatorLayer::_configureDialLayers()
{
    // The gap and the width come first because rebuildTrack() reads the gap and the layers below
    // take the width. The track is added before the indicator so that the green arc lies over the
    // grey one.
    m_dialGapAngle = Pi / 4;
    m_dialLineWidth = 5.0;
    m_dialLayer = Layer::create();
    m_dialLayer->setBounds(makeRect(0, 0, DialSide, DialSide));
    addSublayer(m_dialLayer);
    m_dialTrackLayer = ShapeLayer::create();
    m_dialTrackLayer->setFrame(makeRect(0, 0, DialSide, DialSide));
    m_dialTrackLayer->setFillColor(nullptr);
    m_dialTrackLayer->setLineWidth(m_dialLineWidth);
    m_dialTrackLayer->setStrokeColor(genericRGB(0.75, 0.75, 0.75, 1.0));
    rebuildTrack();
    m_dialLayer->addSublayer(m_dialTrackLayer);
    m_dialIndicatorLayer = ShapeLayer::create();
    m_dialIndicatorLayer->setFrame(makeRect(0, 0, DialSide, DialSide));
    m_dialIndicatorLayer->setFillColor(nullptr);
    m_dialIndicatorLayer->setLineWidth(m_dialLineWidth);
    m_dialIndicatorLayer->setStrokeColor(genericRGB(0, 1, 0, 1.0));
    m_dialLayer->addSublayer(m_dialIndicatorLayer);
}

void HCCircularProgressIndicatorLayer::rebuildTrack()
{
    // A ring of 2π less the gap, its opening centred at the bottom (−π/2).
    m_dialTrackLayer->setPath(dialArc(-Pi / 2 - m_dialGapAngle / 2, -5 * Pi / 2 + m_dialGapAngle / 2));
}

void HCCircularProgressIndicatorLayer::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    _updateDial(value);
    _updateValueText(value);
}

void HCCircularProgressIndicatorLayer::_updateDial(double value)
{
    // The sweep runs from a to b, both measured from the bottom of the dial. With a gap of π/4, a
    // is −π/8 and b is −15π/8; a value of 0.5 gives −π, which less π/2 is −3π/2, the top of the
    // dial. A value of 1 ends at −19π/8, where the track ends.
    const double a = -m_dialGapAngle / 2;
    const double b = m_dialGapAngle / 2 - 2 * Pi;
    m_dialIndicatorLayer->setPath(dialArc(a - Pi / 2, a + (b - a) * value - Pi / 2));
}

void HCCircularProgressIndicatorLayer::_updateValueText(double value)
{
    char text[64];
    // Rounds to a whole percentage, so 0.426 shows as 43. snprintf cuts a very long number to the
    // buffer instead of writing past it.
    std::snprintf(text, sizeof text, "%.0f", value * 100);
    m_valueTextLayer->setString(text);
}

void HCCircularProgressIndicatorLayer::setDialGapAngle(double angle)
{
    if (angle == m_dialGapAngle)
        return;
    m_dialGapAngle = angle;
    _updateDial(m_value);
    // The track follows at the next layout.
    setNeedsLayout();
}

void HCCircularProgressIndicatorLayer::setDialLineWidth(double width)
{
    if (width == m_dialLineWidth)
        return;
    m_dialLineWidth = width;
    setNeedsLayout();
}

Ref<Font> HCCircularProgressIndicatorLayer::font() const
{
    return m_valueTextLayer->font();
}

void HCCircularProgressIndicatorLayer::setFont(Ref<Font> font)
{
    // The first layer gets a copy of the reference and the second the moved one; in the other
    // order the first would receive an empty font.
    m_valueTextLayer->setFont(font);
    m_percentSignLayer->setFont(std::move(font));
    setNeedsLayout();
}

double HCCircularProgressIndicatorLayer::fontSize() const
{
    return m_valueTextLayer->fontSize();
}

void HCCircularProgressIndicatorLayer::setFontSize(double size)
{
    m_valueTextLayer->setFontSize(size);
    m_percentSignLayer->setFontSize(size);
    setNeedsLayout();
}

void HCCircularProgressIndicatorLayer::layoutSublayers()
{
    ScopedTransaction transaction;
    Transaction::setAnimationDuration(0);
    const Rect b = bounds();
    const double x = b.origin.x;
    const double y = b.origin.y;
    const double w = b.size.width;
    const double h = b.size.height;
    const double t = m_valueTextLayer->fontSize();
    const double p = m_percentSignLayer->fontSize();
    m_dialLayer->setFrame(makeRect(x + (w - DialSide) * 0.5, y + (h - DialSide) * 0.5, DialSide, DialSide));
    // For a layer of 220 by 240 and a sign of 20 points the scale is (220 − 20) / 100 = 2. The
    // dial's own frame stays 100 points wide and centred, and the transform enlarges the arcs
    // inside it, so a line width of 5 shows as 10.
    const double s = (std::min(w, h) - p) / DialSide;
    m_dialLayer->setSublayerTransform(AffineTransform::scaling(s, s));
    m_valueTextLayer->setFrame(makeRect(x, y + (h - t) * 0.5, w, t));
    m_percentSignLayer->setFrame(makeRect(x, y, w, p));
    // The line width and the gap reach both arcs.
    m_dialTrackLayer->setLineWidth(m_dialLineWidth);
    m_dialIndicatorLayer->setLineWidth(m_dialLineWidth);
    rebuildTrack();
}
