/*
 * Draws a value within a range as a continuous bar, a row of segments, thin relevancy lines or
 * stars, with optional tick marks. The cell keeps the range, the warning and critical thresholds
 * and the mark counts; its setters store a checked value and then refresh the control view.
 * Drawing goes from drawWithFrame() to the interior and then the marks. Both take their geometry
 * from drawingRectForBounds(), which keeps marks and bar aligned, and the filled part comes from
 * clampedValue() and fraction(). Archiving writes the same fields, and reading them back applies
 * the setters' limits again.
 */
#include "Platform/UI/LevelIndicator.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

PLAT_DEFINE_CLASS(LevelIndicatorCell)
PLAT_DEFINE_CLASS(LevelIndicator)

namespace {

    using Role = ControlPalette::Role;

    // Encoding and decoding share these keys. Changing one makes values archived under the old key
    // unreachable.
    constexpr std::string_view StyleKey = "LevelIndicatorStyle";
    constexpr std::string_view MinValueKey = "LevelIndicatorMinValue";
    constexpr std::string_view MaxValueKey = "LevelIndicatorMaxValue";
    constexpr std::string_view WarningValueKey = "LevelIndicatorWarningValue";
    constexpr std::string_view CriticalValueKey = "LevelIndicatorCriticalValue";
    constexpr std::string_view TickMarksKey = "LevelIndicatorTickMarks";
    constexpr std::string_view MajorTickMarksKey = "LevelIndicatorMajorTickMarks";
    constexpr std::string_view TickMarkPositionKey = "LevelIndicatorTickMarkPosition";

    // The bar's height and the room tick marks take beside it.
    constexpr double BarHeight = 16;
    constexpr double TickRoom = 6;
    // More marks than this cannot be told apart on any screen; archives may ask for more.
    constexpr std::int64_t MostTickMarks = 1000;
    // Segments of a discrete bar are whole units; beyond this many they are drawn as a continuous bar.
    constexpr double MostSegments = 200;

    // Keeps NaN and infinities out of the stored range, where they would spread through each later
    // position and width.
    double finiteOr(double value, double fallback)
    {
        return std::isfinite(value) ? value : fallback;
    }

} // namespace

Ref<LevelIndicatorCell> LevelIndicatorCell::create()
{
    return createWithStyle(LevelIndicatorStyle::ContinuousCapacity);
}

Ref<LevelIndicatorCell> LevelIndicatorCell::createWithStyle(LevelIndicatorStyle style)
{
    auto cell = makeObject<LevelIndicatorCell>();
    cell->initLevelIndicatorCell(style);
    return cell;
}

void LevelIndicatorCell::initLevelIndicatorCell(LevelIndicatorStyle style)
{
    initTextCell("");
    // Set after the text setup, so the cell ends up with the number 0 as its value rather than a
    // text.
    setObjectValue(Value(0.0));
    m_style = style;
}

void LevelIndicatorCell::setLevelIndicatorStyle(LevelIndicatorStyle style)
{
    m_style = style;
    updateControlView();
}

void LevelIndicatorCell::setMinValue(double value)
{
    // A value that is not finite leaves the old minimum in place. The order of minimum and maximum
    // is not enforced here; clampedValue() and fraction() deal with a reversed range.
    m_minValue = finiteOr(value, m_minValue);
    updateControlView();
}

void LevelIndicatorCell::setMaxValue(double value)
{
    m_maxValue = finiteOr(value, m_maxValue);
    updateControlView();
}

void LevelIndicatorCell::setWarningValue(double value)
{
    m_warningValue = finiteOr(value, m_warningValue);
    updateControlView();
}

void LevelIndicatorCell::setCriticalValue(double value)
{
    m_criticalValue = finiteOr(value, m_criticalValue);
    updateControlView();
}

void LevelIndicatorCell::setNumberOfTickMarks(std::int64_t count)
{
    // A negative count becomes 0, which means no marks; the upper limit also bounds the loop in
    // drawTickMarks().
    m_tickMarks = std::clamp<std::int64_t>(count, 0, MostTickMarks);
    updateControlView();
}

void LevelIndicatorCell::setNumberOfMajorTickMarks(std::int64_t count)
{
    m_majorTickMarks = std::clamp<std::int64_t>(count, 0, MostTickMarks);
    updateControlView();
}

void LevelIndicatorCell::setTickMarkPosition(TickMarkPosition position)
{
    m_tickMarkPosition = position;
    updateControlView();
}

double LevelIndicatorCell::clampedValue() const
{
    const double value = finiteOr(doubleValue(), m_minValue);
    // std::clamp needs its lower bound first, so the ends are sorted here. With a minimum of 10
    // and a maximum of 0, a value of 12 gives 10.
    return std::clamp(value, std::min(m_minValue, m_maxValue), std::max(m_minValue, m_maxValue));
}

// Position of a value along the range, from 0 to 1: in a range of 2 to 6 the value 3 gives 0.25. A
// reversed range gives 0, just as an empty one does, and neither reaches the division.
double LevelIndicatorCell::fraction(double value) const
{
    const double span = m_maxValue - m_minValue;
    // An indicator whose ends coincide shows nothing filled.
    return span > 0 ? std::clamp((value - m_minValue) / span, 0.0, 1.0) : 0.0;
}

double LevelIndicatorCell::tickMarkValueAtIndex(std::int64_t index) const
{
    if (index < 0 || index >= m_tickMarks)
        return m_minValue;
    // A single mark sits in the middle, which also avoids dividing by zero below.
    if (m_tickMarks == 1)
        return (m_minValue + m_maxValue) / 2;
    // The first mark falls on the minimum and the last on the maximum, with even steps between:
    // five marks over 0 to 1 put index 1 at 0.25.
    return m_minValue + (m_maxValue - m_minValue) * static_cast<double>(index) / static_cast<double>(m_tickMarks - 1);
}

Ref<Color> LevelIndicatorCell::fillColor(View* controlView) const
{
    const double value = clampedValue();
    Role role = Role::LevelNormal;
    // Equal warning and critical values (both 0 until set) mark no level.
    if (m_criticalValue > m_warningValue)
        role = value >= m_criticalValue ? Role::LevelCritical : value >= m_warningValue ? Role::LevelWarning : role;
    else if (m_criticalValue < m_warningValue)
        role = value <= m_criticalValue ? Role::LevelCritical : value <= m_warningValue ? Role::LevelWarning : role;
    return paletteFor(controlView).color(role);
}

// Takes the tick room off first, then centres a bar of at most 16 points in what is left. A frame
// 30 high without marks puts the bar 7 points down; one 22 high with marks leaves exactly 16, so
// the bar is not shifted further.
Rect LevelIndicatorCell::drawingRectForBounds(const Rect& bounds) const
{
    Rect bar = bounds;
    if (m_tickMarks > 0 && m_style != LevelIndicatorStyle::Rating) {
        bar.size.height = std::max(0.0, bar.size.height - TickRoom);
        // Marks below, in the flipped control view, are at the larger y.
        if (m_tickMarkPosition == TickMarkPosition::Above)
            bar.origin.y += TickRoom;
    }
    const double height = std::min(bar.size.height, BarHeight);
    bar.origin.y += std::round((bar.size.height - height) / 2);
    bar.size.height = height;
    return bar;
}

Rect LevelIndicatorCell::rectOfTickMarkAtIndex(std::int64_t index, const Rect& cellFrame) const
{
    if (index < 0 || index >= m_tickMarks)
        return {};
    const Rect bar = drawingRectForBounds(cellFrame);
    // The offset of 1 and the 3 taken from the width keep a one-point mark a point inside both
    // ends. For a bar from 0 to 100 the first mark is at 1 and the last at 98, covering 98 to 99.
    const double x = std::round(minX(bar) + 1 + (bar.size.width - 3) * fraction(tickMarkValueAtIndex(index)));
    // Major marks come at a whole-number step. With 11 marks and 3 major ones the step is 10 / 2 =
    // 5, so indexes 0, 5 and 10 are long. Asking for more major marks than marks would give a step
    // of 0; the lower limit of 1 prevents a remainder by zero and makes each mark major.
    const bool major = m_majorTickMarks > 1 && m_tickMarks > 1
        && index % std::max<std::int64_t>(1, (m_tickMarks - 1) / (m_majorTickMarks - 1)) == 0;
    // Major marks are 5 points long and others 3. With the one-point gap to the bar, a major mark
    // uses exactly the 6 points of tick room.
    const double length = major ? TickRoom - 1 : TickRoom - 3;
    const double y = m_tickMarkPosition == TickMarkPosition::Above ? minY(bar) - 1 - length : maxY(bar) + 1;
    return makeRect(x, y, 1, length);
}

Size LevelIndicatorCell::cellSizeForBounds(const Rect& bounds) const
{
    Size size { 100, BarHeight + (m_tickMarks > 0 ? TickRoom : 0) };
    // A rating is as wide as its stars, one square of the bar's height for each unit of the
    // maximum: 5 asks for 80 points. The lower limit of 1 keeps a maximum of 0 from giving no
    // width.
    if (m_style == LevelIndicatorStyle::Rating)
        size.width = std::max(1.0, std::ceil(std::fabs(m_maxValue))) * BarHeight;
    return fittedToBounds(size, bounds);
}

void LevelIndicatorCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    if (isEmpty(cellFrame))
        return;
    drawInteriorWithFrame(cellFrame, controlView);
    drawTickMarks(cellFrame, controlView);
}

void LevelIndicatorCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    const ControlPalette& palette = paletteFor(controlView);
    const Rect bar = drawingRectForBounds(cellFrame);
    if (isEmpty(bar))
        return;
    // In the capacity styles a disabled cell keeps its level colour at 45 percent opacity, while
    // the edge and the background keep theirs.
    const double fade = isEnabled() ? 1.0 : 0.45;
    const Ref<Color> fill = fillColor(controlView)->colorWithAlphaComponent(fade);
    const double f = fraction(clampedValue());
    switch (m_style) {
    case LevelIndicatorStyle::Rating:
        drawRating(bar, controlView);
        return;
    case LevelIndicatorStyle::Relevancy: {
        // Thin bars every other point, as many as the value reaches.
        const Rect inner = insetRect(bar, 0, bar.size.height * 0.2);
        // Half of a 100-point width gives a reach of 50, so lines are drawn at 0, 2 and so on up
        // to 48, 25 in total.
        const double reach = std::round(inner.size.width * f);
        for (double x = 0; x < reach; x += 2)
            detail::fillRect(
                makeRect(minX(inner) + x, minY(inner), 1, inner.size.height), *palette.color(Role::TickMark));
        return;
    }
    case LevelIndicatorStyle::ContinuousCapacity: {
        // The shapes are painted from the outside in, and each covers the one before: edge,
        // background one point smaller, then the fill. What stays visible of the first is a
        // one-point border. The inner radius is a point less so the corners run parallel, and the
        // half-height limit suits very low bars.
        const double radius = std::min(3.0, bar.size.height / 2);
        detail::fillPath(detail::roundedRectPath(bar, radius), *palette.color(Role::BezelEdge));
        const Rect inner = insetRect(bar, 1, 1);
        detail::fillPath(
            detail::roundedRectPath(inner, std::max(0.0, radius - 1)), *palette.color(Role::LevelBackground));
        // The filled width is rounded to whole points, so a very small value can round to nothing;
        // the empty rectangle is then skipped.
        const Rect filled = makeRect(minX(inner), minY(inner), std::round(inner.size.width * f), inner.size.height);
        if (!isEmpty(filled))
            detail::fillPath(detail::roundedRectPath(filled, std::max(0.0, radius - 1)), *fill);
        return;
    }
    case LevelIndicatorStyle::DiscreteCapacity: {
        const double span = m_maxValue - m_minValue;
        // One segment stands for one unit of the range, so 0 to 5 gives five. The negated
        // comparison below also rejects a NaN count, which a plain "less than 1" would let
        // through.
        const double segments = std::ceil(span);
        if (!(segments >= 1) || segments > MostSegments)
            return;
        const double gap = 2;
        // The gaps come off before dividing: 100 points and five segments leave (100 - 8) / 5 =
        // 18.4 points each.
        const double width = (bar.size.width - gap * (segments - 1)) / segments;
        // Only whole units light a segment; 3.7 in a range starting at 0 lights three.
        const double reached = std::floor(clampedValue() - m_minValue);
        for (int i = 0; i < static_cast<int>(segments); ++i) {
            // Rounding the exact product, rather than adding up rounded widths, stops the error
            // from growing along the bar. The 18.4-point segments start at 0, 20, 41, 61 and 82
            // and are 18 wide, so the last ends at 100.
            const Rect segment = makeRect(std::round(minX(bar) + i * (width + gap)), minY(bar),
                std::max(1.0, std::round(width)), bar.size.height);
            detail::fillPath(detail::roundedRectPath(segment, 2), *palette.color(Role::BezelEdge));
            detail::fillPath(detail::roundedRectPath(insetRect(segment, 1, 1), 1),
                *(i < reached ? fill : palette.color(Role::LevelBackground)));
        }
        return;
    }
    }
}

bool LevelIndicatorCell::trackMouse(
    const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool untilMouseUp)
{
    // An indicator that is not editable returns false without starting the inherited tracking at
    // all.
    return isEditable() && Cell::trackMouse(event, cellFrame, controlView, untilMouseUp);
}

void LevelIndicatorCell::drawTickMarks(const Rect& cellFrame, View* controlView) const
{
    // drawingRectForBounds() sets no room aside for marks in the rating style, so none are drawn.
    if (m_style == LevelIndicatorStyle::Rating)
        return;
    const Ref<Color>& color = paletteFor(controlView).color(Role::TickMark);
    for (std::int64_t i = 0; i < m_tickMarks; ++i)
        detail::fillRect(rectOfTickMarkAtIndex(i, cellFrame), *color);
}

void LevelIndicatorCell::drawRating(const Rect& rect, View* controlView) const
{
    const ControlPalette& palette = paletteFor(controlView);
    // The limit is applied while the number is still a double, so a huge maximum cannot overflow
    // the int. 4.5 gives five stars, a negative maximum none.
    const int stars = static_cast<int>(std::clamp(std::ceil(m_maxValue), 0.0, 20.0));
    const double side = rect.size.height;
    const double value = clampedValue();
    const bool flipped = detail::currentSpaceIsFlipped();
    for (int i = 0; i < stars; ++i) {
        const Rect box = makeRect(minX(rect) + i * side, minY(rect), side, side);
        std::vector<PathElement> elements;
        for (int k = 0; k < 10; ++k) {
            // Five points on the outer circle, five between them on the inner one, the first at the top.
            const double angle = std::numbers::pi / 2 - k * std::numbers::pi / 5;
            const double radius = (k % 2 ? 0.2 : 0.47) * side;
            const double dy = radius * std::sin(angle);
            // The sine grows upwards, but in a flipped space y grows downwards, so the sign
            // changes to keep the first point at the top.
            const Point p { midX(box) + radius * std::cos(angle), flipped ? midY(box) - dy : midY(box) + dy };
            elements.push_back({ k ? PathElementType::LineTo : PathElementType::MoveTo, { p } });
        }
        elements.push_back({ PathElementType::ClosePath, {} });
        // A star is lit once the value reaches its full unit, so 3.5 above the minimum lights
        // three. The small tolerance lets a sum that lands just under 3 still light the third.
        const bool lit = value - m_minValue >= i + 1 - 1e-9;
        detail::fillPath(GraphicsPath(std::move(elements)), *palette.color(lit ? Role::Text : Role::BezelEdge));
    }
}

Ref<Object> LevelIndicatorCell::clone() const
{
    // The inherited clone makes the object and the fields of this class are copied by hand, so a
    // new field has to be added here as well as to the encoding and decoding. A null result means
    // the inherited copy failed or was of another class.
    Ref<LevelIndicatorCell> copy = objectCast<LevelIndicatorCell>(Cell::clone());
    if (!copy)
        return nullptr;
    copy->m_style = m_style;
    copy->m_minValue = m_minValue;
    copy->m_maxValue = m_maxValue;
    copy->m_warningValue = m_warningValue;
    copy->m_criticalValue = m_criticalValue;
    copy->m_tickMarks = m_tickMarks;
    copy->m_majorTickMarks = m_majorTickMarks;
    copy->m_tickMarkPosition = m_tickMarkPosition;
    return copy;
}

void LevelIndicatorCell::encodeWithCoder(Coder& coder) const
{
    // The inherited part goes first, and initWithCoder() reads it first. Without keys the values
    // are known only by their order, so both methods must keep the same sequence and format
    // strings.
    Cell::encodeWithCoder(coder);
    // The enums are copied to 32-bit locals because the unkeyed call takes addresses, and the "i"
    // in its format must point at an integer of that size.
    const auto style = static_cast<std::int32_t>(m_style);
    const auto position = static_cast<std::int32_t>(m_tickMarkPosition);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(style, StyleKey);
        coder.encodeDouble(m_minValue, MinValueKey);
        coder.encodeDouble(m_maxValue, MaxValueKey);
        coder.encodeDouble(m_warningValue, WarningValueKey);
        coder.encodeDouble(m_criticalValue, CriticalValueKey);
        coder.encodeInt64(m_tickMarks, TickMarksKey);
        coder.encodeInt64(m_majorTickMarks, MajorTickMarksKey);
        coder.encodeInt32(position, TickMarkPositionKey);
        return;
    }
    coder.encodeValues("idddd", &style, &m_minValue, &m_maxValue, &m_warningValue, &m_criticalValue);
    coder.encodeValues("qqi", &m_tickMarks, &m_majorTickMarks, &position);
}

Ref<LevelIndicatorCell> LevelIndicatorCell::createWithCoder(Coder& coder)
{
    // initLevelIndicatorCell() is not run here; the state comes from the archive, and a failed
    // read drops the new cell and returns null.
    auto cell = makeObject<LevelIndicatorCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool LevelIndicatorCell::initWithCoder(Coder& coder)
{
    if (!Cell::initWithCoder(coder))
        return false;
    std::int32_t style = 1, position = 0;
    double minValue = 0, maxValue = 1, warning = 0, critical = 0;
    std::int64_t ticks = 0, majors = 0;
    if (coder.allowsKeyedCoding()) {
        style = coder.decodeInt32ForKey(StyleKey);
        minValue = coder.decodeDoubleForKey(MinValueKey);
        maxValue = coder.decodeDoubleForKey(MaxValueKey);
        warning = coder.decodeDoubleForKey(WarningValueKey);
        critical = coder.decodeDoubleForKey(CriticalValueKey);
        ticks = coder.decodeInt64ForKey(TickMarksKey);
        majors = coder.decodeInt64ForKey(MajorTickMarksKey);
        position = coder.decodeInt32ForKey(TickMarkPositionKey);
    } else {
        coder.decodeValues("idddd", &style, &minValue, &maxValue, &warning, &critical);
        coder.decodeValues("qqi", &ticks, &majors, &position);
    }
    // Tested before the fields below are assigned, so a failed read leaves this class's own
    // settings as they were.
    if (coder.failed())
        return false;
    // These assignments bypass the setters, so the limits are repeated. An unlisted style number
    // falls back to the continuous bar, a range end that is not finite to 0 or 1, and 5000 tick
    // marks become 1000.
    m_style
        = style >= 0 && style <= 3 ? static_cast<LevelIndicatorStyle>(style) : LevelIndicatorStyle::ContinuousCapacity;
    m_minValue = finiteOr(minValue, 0);
    m_maxValue = finiteOr(maxValue, 1);
    m_warningValue = finiteOr(warning, 0);
    m_criticalValue = finiteOr(critical, 0);
    m_tickMarks = std::clamp<std::int64_t>(ticks, 0, MostTickMarks);
    m_majorTickMarks = std::clamp<std::int64_t>(majors, 0, MostTickMarks);
    // Any number other than 1 means below, so an unexpected one still gives a valid position.
    m_tickMarkPosition = position == 1 ? TickMarkPosition::Above : TickMarkPosition::Below;
    return true;
}

Ref<LevelIndicator> LevelIndicator::createWithCoder(Coder& coder)
{
    // Starts with an empty frame because the constructor needs one before the archive is read; if
    // reading fails, the unfinished indicator is released and the caller gets null.
    auto indicator = makeObject<LevelIndicator>(Rect {});
    return indicator->initWithCoder(coder) ? indicator : nullptr;
}

} // namespace plat
