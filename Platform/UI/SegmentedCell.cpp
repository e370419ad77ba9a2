/*
 * Lays out, draws, tracks and archives a row of segments that behave as one control. The fitted
 * widths from contentWidth feed segmentRects, and drawing and hit testing both use its rectangles,
 * so what is seen is what is clicked. Selection is kept twice, as a flag on each segment and as
 * m_selectedSegment, and updateSelection keeps the two in step under the tracking mode. A press
 * runs a nested event loop in trackMouse, which ends in a menu, a click that sends the action, or
 * nothing. Cached label sizes must be measured again whenever the label, font or control size
 * changes.
 */
#include "Platform/UI/SegmentedCell.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(SegmentedCell)

namespace {

    using Role = ControlPalette::Role;

    // Keyed archive.
    constexpr std::string_view SegmentsKey = "SegmentedCellSegments";
    // The key strings are the archive format: encodeWithCoder and initWithCoder share them, and
    // changing one makes the values in existing archives unreadable under it.
    constexpr std::string_view TrackingModeKey = "SegmentedCellTrackingMode";
    constexpr std::string_view SelectedSegmentKey = "SegmentedCellSelectedSegment";
    // Keys of one segment's dictionary.
    constexpr std::string_view LabelKey = "Label";
    constexpr std::string_view WidthKey = "Width";
    constexpr std::string_view TagKey = "Tag";
    constexpr std::string_view ImageScalingKey = "ImageScaling";
    constexpr std::string_view EnabledKey = "Enabled";
    constexpr std::string_view SelectedKey = "Selected";
    constexpr std::string_view ShowsMenuIndicatorKey = "ShowsMenuIndicator";
    constexpr std::string_view ToolTipKey = "ToolTip";
    constexpr std::string_view MenuKey = "Menu";

    // Sizes in points for one control size: the height of the bezel, the padding at each side of a
    // segment, the width of the menu indicator, and the gap between image, label and indicator.
    struct Metrics {
        double height;
        double padding;
        double indicator;
        double gap;
    };

    const Metrics& metricsFor(ControlSize size)
    {
        static constexpr Metrics regular { 22, 9, 7, 4 };
        static constexpr Metrics small { 19, 7, 6, 3 };
        static constexpr Metrics mini { 16, 5, 5, 2 };
        // Sizes other than small and mini are laid out as regular.
        switch (size) {
        case ControlSize::Small:
            return small;
        case ControlSize::Mini:
            return mini;
        default:
            return regular;
        }
    }

    // With edge metrics the indicator keeps this far from the segment's right edge.
    constexpr double IndicatorEdgeInset = 5;

    double sanitizedWidth(double width)
    {
        // Zero stands for "fit the content", so NaN, infinite and negative widths all fall back to
        // automatic sizing instead of upsetting the layout sums.
        return std::isfinite(width) && width > 0 ? width : 0;
    }

    std::string boundsReason(std::string_view operation, std::int64_t index, std::int64_t count)
    {
        // The operation already ends in a colon, so a bad index reads "setLabel:forSegment:: index
        // (3) beyond bounds (3)".
        return std::string(operation) + ": index (" + std::to_string(index) + ") beyond bounds ("
            + std::to_string(count) + ")";
    }

    // The image in one colour where it is not clear, at the drawing's scale: how an emphasized
    // borderless segment shows its image.
    Ref<Image> tintedImage(const Image& image, const Color& color, double scale)
    {
        const Size size = image.size();
        // The drawing is made in pixels and then given its size in points again: a 16 by 16 image
        // at scale 2 is tinted as 32 by 32 and still lays out as 16 by 16.
        const Rect pixels = makeRect(0, 0, size.width * scale, size.height * scale);
        Ref<Image> tinted = Image::createByDrawing(pixels.size, [&](GraphicsContext& context) {
            image.drawInRect(pixels);
            context.setFillColor(color);
            // SourceAtop paints only where the image has already left coverage, so its transparent
            // parts stay clear.
            context.fillRect(pixels, CompositingOperation::SourceAtop);
        });
        if (tinted)
            tinted->setSize(size);
        return tinted;
    }

    // An image's size fitted into a box of `height` (never enlarged).
    Size fittedImageSize(Size size, double height)
    {
        if (size.height <= height || size.height <= 0)
            return size;
        // The width follows the height in proportion: 40 by 36 in a box of 18 becomes 20 by 18.
        // The test above also keeps a zero height out of the division.
        return { std::round(size.width * height / size.height), height };
    }

} // namespace

SegmentedCell::SegmentedCell() = default;

Ref<SegmentedCell> SegmentedCell::create()
{
    auto cell = makeObject<SegmentedCell>();
    cell->initSegmentedCell();
    return cell;
}

void SegmentedCell::initSegmentedCell()
{
    // Cell's initializer is named explicitly, so this path does not pass through the override
    // below; both set the border themselves.
    Cell::initTextCell("");
    setBordered(true);
}

void SegmentedCell::initTextCell(std::string_view text)
{
    Cell::initTextCell(text);
    setBordered(true);
}

// Segments -------------------------------------------------------------------------------------

SegmentedCell::Segment& SegmentedCell::segmentAt(std::int64_t segment, std::string_view operation)
{
    // Raises a range exception before the vector is touched. The reference handed back holds only
    // until the number of segments changes, since resizing may move them.
    if (segment < 0 || segment >= segmentCount())
        Exception::raise(std::string(ExceptionName::Range), boundsReason(operation, segment, segmentCount()));
    return m_segments[static_cast<std::size_t>(segment)];
}

const SegmentedCell::Segment& SegmentedCell::segmentAt(std::int64_t segment, std::string_view operation) const
{
    // The cast lets both overloads share one bounds check; nothing is modified on the way.
    return const_cast<SegmentedCell*>(this)->segmentAt(segment, operation);
}

void SegmentedCell::setSegmentCount(std::int64_t count)
{
    // A negative count empties the cell. Segments that remain keep their settings, and added ones
    // start with the defaults.
    const auto size = static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
    if (size == m_segments.size())
        return;
    m_segments.resize(size);
    // When the selected segment is cut off, the first one still flagged takes its place. With
    // segments 0 and 3 selected and 3 current, shrinking to three segments makes 0 current; with
    // no flag left the result is -1.
    if (m_selectedSegment >= segmentCount()) {
        m_selectedSegment = -1;
        for (std::size_t i = 0; i < m_segments.size() && m_selectedSegment < 0; ++i) {
            if (m_segments[i].selected)
                m_selectedSegment = static_cast<std::int64_t>(i);
        }
    }
    // An index left beyond the end would make a segment added there later look pressed or hovered.
    if (m_trackedSegment >= segmentCount())
        m_trackedSegment = -1;
    if (m_hoveredSegment >= segmentCount())
        m_hoveredSegment = -1;
    updateControlView();
}

const std::string& SegmentedCell::labelForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "labelForSegment:").label;
}

void SegmentedCell::setLabel(std::string_view label, std::int64_t segment)
{
    Segment& s = segmentAt(segment, "setLabel:forSegment:");
    s.label = std::string(label);
    // The size is cached here because layout and drawing read it repeatedly. An empty label has
    // zero size and is not measured.
    s.labelSize = s.label.empty() ? Size {} : detail::lineSize(s.label, font());
    updateControlView();
}

const Ref<Image>& SegmentedCell::imageForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "imageForSegment:").image;
}

void SegmentedCell::setImage(Ref<Image> image, std::int64_t segment)
{
    segmentAt(segment, "setImage:forSegment:").image = std::move(image);
    updateControlView();
}

ImageScaling SegmentedCell::imageScalingForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "imageScalingForSegment:").imageScaling;
}

void SegmentedCell::setImageScaling(ImageScaling scaling, std::int64_t segment)
{
    segmentAt(segment, "setImageScaling:forSegment:").imageScaling = scaling;
    updateControlView();
}

double SegmentedCell::widthForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "widthForSegment:").width;
}

void SegmentedCell::setWidth(double width, std::int64_t segment)
{
    segmentAt(segment, "setWidth:forSegment:").width = sanitizedWidth(width);
    updateControlView();
}

std::int64_t SegmentedCell::tagForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "tagForSegment:").tag;
}

void SegmentedCell::setTag(std::int64_t tag, std::int64_t segment)
{
    // Nothing is drawn from the tag, so no redisplay is asked for; the same goes for the tool tip
    // and the menu.
    segmentAt(segment, "setTag:forSegment:").tag = tag;
}

const std::string& SegmentedCell::toolTipForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "toolTipForSegment:").toolTip;
}

void SegmentedCell::setToolTip(std::string_view toolTip, std::int64_t segment)
{
    segmentAt(segment, "setToolTip:forSegment:").toolTip = std::string(toolTip);
}

bool SegmentedCell::isEnabledForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "isEnabledForSegment:").enabled;
}

void SegmentedCell::setEnabled(bool enabled, std::int64_t segment)
{
    segmentAt(segment, "setEnabled:forSegment:").enabled = enabled;
    updateControlView();
}

const Ref<Menu>& SegmentedCell::menuForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "menuForSegment:").menu;
}

void SegmentedCell::setMenu(Ref<Menu> menu, std::int64_t segment)
{
    // Setting a menu does not show the indicator, which has a flag of its own.
    segmentAt(segment, "setMenu:forSegment:").menu = std::move(menu);
}

bool SegmentedCell::showsMenuIndicatorForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "showsMenuIndicatorForSegment:").showsMenuIndicator;
}

void SegmentedCell::setShowsMenuIndicator(bool shows, std::int64_t segment)
{
    segmentAt(segment, "setShowsMenuIndicator:forSegment:").showsMenuIndicator = shows;
    updateControlView();
}

void SegmentedCell::setFont(Ref<Font> font)
{
    // The superclass goes first because measureLabels reads font() and must see the new one.
    Cell::setFont(std::move(font));
    measureLabels();
}

void SegmentedCell::setControlSize(ControlSize size)
{
    Cell::setControlSize(size);
    measureLabels();
}

void SegmentedCell::measureLabels()
{
    for (Segment& s : m_segments)
        s.labelSize = s.label.empty() ? Size {} : detail::lineSize(s.label, font());
    updateControlView();
}

// Selection ------------------------------------------------------------------------------------

void SegmentedCell::setTrackingMode(SegmentSwitchTracking mode)
{
    m_trackingMode = mode;
    // Any set of flags is valid when any may be selected, so nothing needs adjusting.
    if (mode == SegmentSwitchTracking::SelectAny)
        return;
    // Leaves at most the current segment flagged. Its own flag is asked for too, because a
    // momentary click records a current segment without selecting it, and that segment must not
    // light up on a change of mode.
    for (std::size_t i = 0; i < m_segments.size(); ++i)
        m_segments[i].selected = static_cast<std::int64_t>(i) == m_selectedSegment && m_segments[i].selected;
    updateControlView();
}

void SegmentedCell::setSelectedSegment(std::int64_t segment)
{
    // -1 is the one index outside the range that is accepted: it clears the selection. The others
    // raise.
    if (segment == -1) {
        for (Segment& s : m_segments)
            s.selected = false;
        m_selectedSegment = -1;
        updateControlView();
        return;
    }
    // Called for its bounds check alone, since updateSelection indexes without one.
    segmentAt(segment, "setSelectedSegment:");
    updateSelection(segment, true);
}

bool SegmentedCell::selectSegmentWithTag(std::int64_t tag)
{
    // The first match wins when tags repeat. Without a match the selection stays as it was.
    for (std::size_t i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].tag == tag) {
            updateSelection(static_cast<std::int64_t>(i), true);
            return true;
        }
    }
    return false;
}

bool SegmentedCell::isSelectedForSegment(std::int64_t segment) const
{
    return segmentAt(segment, "isSelectedForSegment:").selected;
}

void SegmentedCell::setSelected(bool selected, std::int64_t segment)
{
    segmentAt(segment, "setSelected:forSegment:");
    updateSelection(segment, selected);
}

// Expects an index already checked. Selecting clears the other flags unless any may be selected,
// and makes the segment current in every mode.
void SegmentedCell::updateSelection(std::int64_t segment, bool selected)
{
    const auto index = static_cast<std::size_t>(segment);
    if (selected) {
        if (m_trackingMode != SegmentSwitchTracking::SelectAny) {
            for (Segment& s : m_segments)
                s.selected = false;
        }
        m_segments[index].selected = true;
        m_selectedSegment = segment;
    } else {
        m_segments[index].selected = false;
        // Deselecting a segment that is not current leaves the current one alone. With 0 and 2
        // selected and 2 current, deselecting 2 makes 0 current, while deselecting 0 keeps 2.
        if (m_selectedSegment == segment) {
            // Another segment still selected (selecting any) takes its place.
            m_selectedSegment = -1;
            for (std::size_t i = 0; i < m_segments.size() && m_selectedSegment < 0; ++i) {
                if (m_segments[i].selected)
                    m_selectedSegment = static_cast<std::int64_t>(i);
            }
        }
    }
    updateControlView();
}

// Geometry -------------------------------------------------------------------------------------

double SegmentedCell::contentWidth(const Segment& segment) const
{
    // A width that was set is used as it is, without padding, even when the content is wider.
    if (segment.width > 0)
        return segment.width;
    const Metrics& m = metricsFor(controlSize());
    double content = segment.labelSize.width;
    if (segment.image)
        content += fittedImageSize(segment.image->size(), m.height - 4).width + (segment.label.empty() ? 0 : m.gap);
    if (segment.showsMenuIndicator)
        content += (content > 0 ? m.gap : 0) + m.indicator;
    // At regular size a 16 by 16 image, a 30-point label and an indicator need 16 + 4 + 30 + 4 + 7
    // = 61, and with 9 of padding on both sides 79.
    return std::ceil(content + 2 * m.padding);
}

Rect SegmentedCell::bezelRect(const Rect& cellFrame) const
{
    // The bezel does not grow with the frame but is centred in it: a regular cell in a frame 30
    // high gets 22 points, starting 4 from the frame's minimum y. A lower frame squeezes it.
    const double height = std::max(0.0, std::min(metricsFor(controlSize()).height, cellFrame.size.height));
    return { { minX(cellFrame), std::round(midY(cellFrame) - height / 2) }, { cellFrame.size.width, height } };
}

std::vector<Rect> SegmentedCell::segmentRects(const Rect& cellFrame) const
{
    std::vector<double> widths;
    widths.reserve(m_segments.size());
    double used = 0;
    std::size_t sharing = 0;
    for (const Segment& s : m_segments) {
        widths.push_back(contentWidth(s));
        used += widths.back();
        // Only segments without a set width take part in sharing the spare room.
        sharing += s.width > 0 ? 0 : 1;
    }
    // What the frame has to spare goes to the segments that fit their content, in whole points,
    // the last of them taking what the division leaves.
    const double spare = std::floor(cellFrame.size.width - used);
    // With fitted widths 48 and 61 and a set width of 50 in a frame of 200, the spare is 41 and
    // the share 20; the segments become 68, 82 and 50. Without spare room nothing shrinks, and the
    // segments may run past the frame's right edge.
    if (spare > 0 && sharing > 0) {
        const double share = std::floor(spare / static_cast<double>(sharing));
        double left = spare - share * static_cast<double>(sharing);
        // Runs from the end so that the last sharing segment meets the remainder first; it is then
        // zeroed for the others.
        for (std::size_t i = m_segments.size(); i-- > 0;) {
            if (m_segments[i].width > 0)
                continue;
            widths[i] += share + left;
            left = 0;
        }
    }
    const Rect bezel = bezelRect(cellFrame);
    std::vector<Rect> rects;
    rects.reserve(widths.size());
    double x = minX(cellFrame);
    for (double width : widths) {
        rects.push_back(makeRect(x, minY(bezel), width, bezel.size.height));
        x += width;
    }
    return rects;
}

std::uint64_t SegmentedCell::indexOfSegmentContainingPoint(Point point, const Rect& cellFrame) const
{
    // The whole height of the frame counts, so a press above or below a centred bezel still hits
    // the segment in that column.
    if (point.y < minY(cellFrame) || point.y >= maxY(cellFrame))
        return NotFound;
    const std::vector<Rect> rects = segmentRects(cellFrame);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        // The right edge is excluded, so a point on the line between two segments belongs to the
        // right one only.
        if (point.x >= minX(rects[i]) && point.x < maxX(rects[i]))
            return i;
    }
    return NotFound;
}

Rect SegmentedCell::rectForSegment(std::int64_t segment, const Rect& cellFrame) const
{
    // Answers the zero rectangle for a bad index, where the segment accessors raise.
    if (segment < 0 || segment >= segmentCount())
        return {};
    return segmentRects(cellFrame)[static_cast<std::size_t>(segment)];
}

Size SegmentedCell::cellSizeForBounds(const Rect& bounds) const
{
    double width = 0;
    for (const Segment& s : m_segments)
        width += contentWidth(s);
    // Set widths may be fractional, so the sum is rounded up to whole points.
    return fittedToBounds({ std::ceil(width), metricsFor(controlSize()).height }, bounds);
}

// Drawing --------------------------------------------------------------------------------------

bool SegmentedCell::isLit(std::int64_t segment) const
{
    return m_segments[static_cast<std::size_t>(segment)].selected;
}

bool SegmentedCell::revealsOnRollover(View* controlView) const
{
    const Ref<Appearance> appearance = controlView ? controlView->effectiveAppearance() : Appearance::current();
    // Answers false when there is no appearance to ask.
    return appearance && appearance->setting("RevealedOnRollover").boolValue();
}

BackgroundStyle SegmentedCell::interiorBackgroundStyleForSegment(std::int64_t segment) const
{
    // The range is tested first because isLit indexes without a check.
    return segment >= 0 && segment < segmentCount() && isLit(segment) ? BackgroundStyle::Emphasized
                                                                      : BackgroundStyle::Normal;
}

void SegmentedCell::setHoveredSegment(std::int64_t segment)
{
    // An index outside the range means no segment is hovered. An unchanged value returns early, so
    // repeated calls cause no redraw.
    if (segment < 0 || segment >= segmentCount())
        segment = -1;
    if (segment == m_hoveredSegment)
        return;
    m_hoveredSegment = segment;
    updateControlView();
}

void SegmentedCell::drawWithFrame(const Rect& cellFrame, View* controlView)
{
    // The bezel goes under the labels and images, and the focus ring comes last so that neither
    // covers it.
    if (isBordered() && !m_segments.empty())
        drawBezel(cellFrame, segmentRects(cellFrame), controlView);
    drawInteriorWithFrame(cellFrame, controlView);
    if (_shouldDrawFocusRing(controlView))
        drawFocusRingWithFrame(cellFrame, controlView);
}

void SegmentedCell::drawBezel(const Rect& cellFrame, const std::vector<Rect>& rects, View* controlView)
{
    const ControlPalette& palette = paletteFor(controlView);
    const Rect bezel = bezelRect(cellFrame);
    if (isEmpty(bezel))
        return;
    const bool enabled = isEnabled();
    const double radius = palette.cornerRadius();
    // The edge is not stroked: the full shape is filled in the edge colour and the fill inset by
    // one point goes over it, leaving a one-point rim. Its radius is one less so that the corners
    // run parallel.
    detail::fillPath(
        detail::roundedRectPath(bezel, radius), *palette.color(enabled ? Role::BezelEdge : Role::BezelDisabledEdge));
    const Rect inner = insetRect(bezel, 1, 1);
    const GraphicsPath fill = detail::roundedRectPath(inner, std::max(0.0, radius - 1));
    if (enabled)
        detail::fillPathWithGradient(
            fill, inner, palette.color(Role::BezelFillTop), palette.color(Role::BezelFillBottom));
    else
        detail::fillPath(fill, *palette.color(Role::BezelDisabledFill));
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    context->saveGraphicsState();
    // The segments' fills have square corners; the clip gives the first and last the rounded ends
    // of the bezel. It must be undone by the restore at the end, or it would cut off the content
    // drawn later.
    context->clipToPath(fill);
    if (enabled) {
        // A one-point light along the inner top edge, under the segments' own fills.
        const double y = detail::currentSpaceIsFlipped() ? minY(inner) : maxY(inner) - 1;
        // The light stops half a radius short of each end, to keep out of the rounded corners.
        detail::fillRect(
            makeRect(minX(inner) + radius / 2, y, inner.size.width - radius, 1), *palette.color(Role::BezelHighlight));
    }
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto segment = static_cast<std::int64_t>(i);
        // Cut to the inner shape, so that a fill does not cover the rim or run past the bezel when
        // the segments are wider than the frame.
        const Rect part = intersectionRect(rects[i], inner);
        const bool pressed = segment == m_trackedSegment;
        const bool usable = enabled && m_segments[i].enabled;
        // A selected segment that cannot be used is blended halfway to the disabled fill, a
        // pressed one takes the flat darker end of the accent pair, and others get the gradient.
        if (isLit(segment)) {
            const Ref<Color>& top = palette.color(Role::AccentTop);
            const Ref<Color>& bottom = palette.color(Role::AccentBottom);
            if (!usable)
                detail::fillPath(detail::roundedRectPath(part, 0),
                    *bottom->blendedColor(0.5, *palette.color(Role::BezelDisabledFill)));
            else if (pressed)
                detail::fillRect(part, *bottom);
            else
                detail::fillPathWithGradient(detail::roundedRectPath(part, 0), part, top, bottom);
        } else if (pressed) {
            detail::fillRect(part, *palette.color(Role::BezelPressedFill));
        }
    }
    // Dividers between the segments, in the edge's colour.
    for (std::size_t i = 1; i < rects.size(); ++i)
        detail::fillRect(makeRect(minX(rects[i]), minY(inner), 1, inner.size.height),
            *palette.color(enabled ? Role::BezelEdge : Role::BezelDisabledEdge));
    context->restoreGraphicsState();
}

void SegmentedCell::drawBorderlessBackdrop(std::int64_t segment, const Rect& rect, View* controlView)
{
    const ControlPalette& palette = paletteFor(controlView);
    // One point is left free at each side, so the backdrops of neighbours stay two points apart.
    const Rect shape = insetRect(rect, 1, 0);
    const GraphicsPath path = detail::roundedRectPath(shape, palette.cornerRadius());
    // The pressed look wins over the hovered one. Selection adds no backdrop here; drawSegment
    // shows it through the colour of the content.
    if (segment == m_trackedSegment) {
        detail::fillPath(path, *palette.color(Role::BezelPressedFill));
    } else if (segment == m_hoveredSegment && isEnabled() && m_segments[static_cast<std::size_t>(segment)].enabled
        && revealsOnRollover(controlView)) {
        // The revealed look: the bezel of the segment under the pointer, and nothing else.
        detail::fillPath(path, *palette.color(Role::BezelEdge));
        const Rect inner = insetRect(shape, 1, 1);
        detail::fillPathWithGradient(detail::roundedRectPath(inner, std::max(0.0, palette.cornerRadius() - 1)), inner,
            palette.color(Role::BezelFillTop), palette.color(Role::BezelFillBottom));
    }
}

void SegmentedCell::drawInteriorWithFrame(const Rect& cellFrame, View* controlView)
{
    const std::vector<Rect> rects = segmentRects(cellFrame);
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const auto segment = static_cast<std::int64_t>(i);
        // The backdrop is filled before the content of the same segment, or it would hide it.
        // Bordered cells have had their fills from drawBezel.
        if (!isBordered())
            drawBorderlessBackdrop(segment, rects[i], controlView);
        drawSegment(segment, rects[i], controlView);
    }
}

void SegmentedCell::drawSegment(std::int64_t segment, const Rect& frame, View* controlView)
{
    if (segment < 0 || segment >= segmentCount() || isEmpty(frame))
        return;
    const Segment& s = m_segments[static_cast<std::size_t>(segment)];
    const ControlPalette& palette = paletteFor(controlView);
    const Metrics& m = metricsFor(controlSize());
    const bool usable = isEnabled() && s.enabled;
    const bool emphasized = interiorBackgroundStyleForSegment(segment) == BackgroundStyle::Emphasized;
    // The order of the tests matters: a disabled segment looks disabled even when selected or
    // hovered, and selection outranks hovering.
    Role role = Role::Text;
    if (!usable)
        role = Role::DisabledText;
    else if (emphasized)
        role = isBordered() ? Role::SelectedText : Role::Accent;
    else if (!isBordered() && segment == m_hoveredSegment && revealsOnRollover(controlView))
        role = Role::RolloverText;
    const Ref<Color>& color = palette.color(role);

    const Size imageSize = s.image ? fittedImageSize(s.image->size(), m.height - 4) : Size {};
    const double imageGap = s.image && !s.label.empty() ? m.gap : 0;
    const double content = imageSize.width + imageGap + s.labelSize.width;
    // The padding is limited to half the frame, so a very narrow segment gets an empty inner
    // rectangle rather than a negative width.
    const Rect inner = insetRect(frame, std::min(m.padding, frame.size.width / 2), 0);
    const double indicatorHeight = std::round(m.indicator * 0.6);
    double start = 0;
    Rect indicator;
    if (s.showsMenuIndicator && _useEdgeMetricsForMenuIndicator()) {
        // The indicator is pinned to the right edge and the content centred in what is left. In a
        // regular frame 80 wide the indicator starts at 68, the room from 9 is 55, and content of
        // 50 starts at 9 + round(2.5) = 12.
        indicator = makeRect(maxX(frame) - IndicatorEdgeInset - m.indicator,
            std::round(midY(frame) - indicatorHeight / 2), m.indicator, indicatorHeight);
        const double room = std::max(0.0, minX(indicator) - m.gap - minX(inner));
        start = minX(inner) + std::max(0.0, std::round((room - content) / 2));
    } else {
        // Here the indicator is centred together with the content. For the same frame and content
        // the group is 50 + 4 + 7 = 61 in 62 points of room, so it starts at 10 and the indicator
        // at 64.
        const double group = content + (s.showsMenuIndicator ? (content > 0 ? m.gap : 0) + m.indicator : 0);
        // The offset is held at zero, so content that is too wide starts at the padding and loses
        // its end, not its beginning.
        start = minX(inner) + std::max(0.0, std::round((inner.size.width - group) / 2));
        if (s.showsMenuIndicator)
            indicator = makeRect(start + group - m.indicator, std::round(midY(frame) - indicatorHeight / 2),
                m.indicator, indicatorHeight);
    }
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (context) {
        context->saveGraphicsState();
        // Keeps content wider than its segment from spilling over the neighbours.
        context->clipToRect(frame);
    }
    if (s.image) {
        const Rect imageRect
            = makeRect(start, std::round(midY(frame) - imageSize.height / 2), imageSize.width, imageSize.height);
        Ref<Image> shown = s.image;
        // Bordered cells show selection by the fill behind the image; without a border the image
        // itself has to carry the accent colour.
        if (usable && emphasized && !isBordered())
            shown = tintedImage(*s.image, *color, controlView ? controlView->backingScaleFactor() : 1);
        // Tinting may yield no image, in which case nothing is drawn for it. Disabled images are
        // drawn at half strength.
        if (shown)
            detail::drawImage(
                *shown, detail::scaledImageRect(s.image->size(), imageRect, s.imageScaling), usable ? 1.0 : 0.5);
    }
    if (!s.label.empty()) {
        const double x = start + imageSize.width + imageGap;
        const Rect labelRect = makeRect(x, minY(frame), std::max(0.0, maxX(inner) - x), frame.size.height);
        detail::drawLine(s.label, s.labelSize, font(), color, labelRect, TextAlignment::Left);
    }
    if (s.showsMenuIndicator)
        drawMenuIndicator(indicator, *color);
    if (context)
        context->restoreGraphicsState();
}

void SegmentedCell::drawMenuIndicator(const Rect& rect, const Color& color) const
{
    if (isEmpty(rect))
        return;
    // A small triangle pointing down.
    const bool flipped = detail::currentSpaceIsFlipped();
    // The triangle's wide side must be the upper one on screen, which is the smaller y in a
    // flipped space and the larger one otherwise.
    const double top = flipped ? minY(rect) : maxY(rect);
    const double bottom = flipped ? maxY(rect) : minY(rect);
    std::vector<PathElement> elements;
    elements.push_back({ PathElementType::MoveTo, { Point { minX(rect), top } } });
    elements.push_back({ PathElementType::LineTo, { Point { maxX(rect), top } } });
    elements.push_back({ PathElementType::LineTo, { Point { midX(rect), bottom } } });
    elements.push_back({ PathElementType::ClosePath, {} });
    detail::fillPath(GraphicsPath(std::move(elements)), color);
}

// Tracking -------------------------------------------------------------------------------------

double SegmentedCell::_menuDelayTimeForSegment(std::int64_t segment) const
{
    // The delay is the same for each segment; a negative index, meaning no segment, has none.
    return segment < 0 ? 0 : _segmentedMenuDelayTime();
}

void SegmentedCell::setTrackedSegment(std::int64_t segment, View* controlView)
{
    if (segment == m_trackedSegment)
        return;
    m_trackedSegment = segment;
    if (!controlView)
        return;
    // The change is displayed at once, so the pressed look follows the pointer while trackMouse is
    // still in its loop. Without a view only the state changes.
    controlView->setNeedsDisplay(true);
    if (Ref<Window> window = controlView->window())
        window->displayIfNeeded();
}

// Runs from the press to the release and sends the action only if the release is on the segment
// that was pressed. It returns false when it cannot start or when events run out, and true
// otherwise, even for a release elsewhere.
bool SegmentedCell::trackMouse(const Ref<Event>& event, const Rect& cellFrame, View* controlView, bool)
{
    if (!event || !controlView)
        return false;
    Ref<Window> window = controlView->window();
    if (!window)
        return false;
    // The loop, the menu and the action all run other code, which may let go of the cell or the
    // view; both are held until tracking ends.
    Ref<SegmentedCell> keep = selfAs<SegmentedCell>();
    Ref<View> view = controlView->selfAs<View>();
    auto location = [&view](const Event& e) { return view->convertPointFromView(e.locationInWindow(), nullptr); };

    const std::uint64_t hit = indexOfSegmentContainingPoint(location(*event), cellFrame);
    // NotFound is ruled out before it could be used as an index.
    const bool usable = isEnabled() && hit != NotFound && m_segments[hit].enabled;
    // A press on a disabled segment or outside the segments is still tracked, as -1: the loop
    // takes its events up to the release but nothing lights and nothing is clicked.
    const std::int64_t segment = usable ? static_cast<std::int64_t>(hit) : -1;
    const bool hasMenu = segment >= 0 && m_segments[hit].menu;
    const double delay = hasMenu ? _menuDelayTimeForSegment(segment) : 0;
    // Without a delay the menu opens on the press itself, and the segment is not clicked. Written
    // as a negation, the test also takes NaN as no delay.
    if (hasMenu && !(delay > 0)) {
        popUpMenuOfSegment(segment, cellFrame, controlView);
        return true;
    }
    // A press held this long on a segment with a menu opens it.
    double menuDate = hasMenu ? Clock::current().now() + delay : DistantFuture;
    setTrackedSegment(segment, controlView);
    const EventMask mask = eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged);
    for (;;) {
        Ref<Event> next = window->nextEvent(mask, menuDate, EventTrackingRunLoopMode, Dequeue::Yes);
        if (!next) {
            // No event came: either the menu's time has been reached or there is nothing more to
            // wait for. The clock tells the two apart.
            if (menuDate != DistantFuture && Clock::current().now() >= menuDate) {
                // The date is used up once. If the pointer is off the segment at that moment, the
                // menu does not open later in the same press, even if the pointer comes back.
                menuDate = DistantFuture;
                if (m_trackedSegment == segment) {
                    popUpMenuOfSegment(segment, cellFrame, controlView);
                    return true;
                }
                continue;
            }
            // Nothing can happen any more: the press ends where it is, without a click.
            setTrackedSegment(-1, controlView);
            return false;
        }
        // Compared with the segment first pressed, so sliding on to a neighbour neither lights nor
        // clicks it.
        const bool inside = segment >= 0 && indexOfSegmentContainingPoint(location(*next), cellFrame) == hit;
        if (next->type() == EventType::LeftMouseDragged) {
            setTrackedSegment(inside ? segment : -1, controlView);
            continue;
        }
        // The pressed look goes before the click is handled, so it does not linger while the
        // action runs.
        setTrackedSegment(-1, controlView);
        if (inside)
            clickSegment(segment, controlView);
        return true;
    }
}

void SegmentedCell::popUpMenuOfSegment(std::int64_t segment, const Rect& cellFrame, View* controlView)
{
    // Needs a valid index with a menu, as trackMouse has checked. The local reference keeps the
    // menu alive if the segment is given another one while it is open.
    Ref<Menu> menu = m_segments[static_cast<std::size_t>(segment)].menu;
    const Rect rect = rectForSegment(segment, cellFrame);
    // The segment looks pressed until the menu call returns. Neither the selection nor the action
    // is touched here.
    setTrackedSegment(segment, controlView);
    // Below the segment in the (flipped) control view.
    menu->popUpMenuPositioningItem(nullptr, { minX(rect), maxY(rect) }, controlView->selfAs<View>());
    setTrackedSegment(-1, controlView);
}

// The selection is brought up to date before the action goes out, so the target can read which
// segment was clicked.
void SegmentedCell::clickSegment(std::int64_t segment, View* controlView)
{
    switch (m_trackingMode) {
    case SegmentSwitchTracking::SelectOne:
        updateSelection(segment, true);
        break;
    case SegmentSwitchTracking::SelectAny:
        // A click turns the segment over: on if it was off, off if it was on.
        updateSelection(segment, !m_segments[static_cast<std::size_t>(segment)].selected);
        break;
    case SegmentSwitchTracking::Momentary:
        // Only the index is recorded. The flag stays as it was, so a momentary click leaves no
        // segment lit.
        m_selectedSegment = segment;
        break;
    }
    _sendActionFrom(controlView ? controlView->self() : nullptr);
}

// Copy and archive -----------------------------------------------------------------------------

Ref<Object> SegmentedCell::clone() const
{
    Ref<SegmentedCell> copy = objectCast<SegmentedCell>(Cell::clone());
    if (!copy)
        return nullptr;
    // The segments come with their cached label sizes, so nothing is measured again. The pressed
    // and hovered segments belong to the original's tracking and are not carried over.
    copy->m_segments = m_segments;
    copy->m_trackingMode = m_trackingMode;
    copy->m_selectedSegment = m_selectedSegment;
    return copy;
}

void SegmentedCell::encodeWithCoder(Coder& coder) const
{
    // The superclass writes first and initWithCoder reads it first; an archive without keys
    // depends on that order.
    Cell::encodeWithCoder(coder);
    const auto mode = static_cast<std::int32_t>(m_trackingMode);
    if (coder.allowsKeyedCoding()) {
        Array segments;
        for (const Segment& s : m_segments) {
            Dictionary d;
            d.emplace(LabelKey, Value(s.label));
            d.emplace(WidthKey, Value(s.width));
            d.emplace(TagKey, Value(s.tag));
            d.emplace(ImageScalingKey, Value(static_cast<std::int64_t>(s.imageScaling)));
            d.emplace(EnabledKey, Value(s.enabled));
            d.emplace(SelectedKey, Value(s.selected));
            d.emplace(ShowsMenuIndicatorKey, Value(s.showsMenuIndicator));
            d.emplace(ToolTipKey, Value(s.toolTip));
            // The key is left out when there is no menu, and the decoder tests for its presence.
            // Label sizes are not written either, because they are measured after decoding.
            if (s.menu)
                d.emplace(MenuKey, Value(Ref<Object>(s.menu)));
            segments.push_back(Value(std::move(d)));
        }
        coder.encodeObject(Value(std::move(segments)), SegmentsKey);
        coder.encodeInt32(mode, TrackingModeKey);
        coder.encodeInt64(m_selectedSegment, SelectedSegmentKey);
        return;
    }
    // Menus are archived in keyed archives only.
    const auto count = segmentCount();
    // The type string fixes the sizes and order: a 32-bit mode, then two 64-bit numbers. The
    // decoding call must match it exactly, as must the one for the segments.
    coder.encodeValues("iqq", &mode, &m_selectedSegment, &count);
    for (const Segment& s : m_segments) {
        const Value label(s.label);
        const Value toolTip(s.toolTip);
        const auto scaling = static_cast<std::int32_t>(s.imageScaling);
        coder.encodeValues(
            "@@dqiccc", &label, &toolTip, &s.width, &s.tag, &scaling, &s.enabled, &s.selected, &s.showsMenuIndicator);
    }
}

Ref<SegmentedCell> SegmentedCell::createWithCoder(Coder& coder)
{
    auto cell = makeObject<SegmentedCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool SegmentedCell::initWithCoder(Coder& coder)
{
    if (!Cell::initWithCoder(coder))
        return false;
    // Segments are gathered in a local list and taken over only after the coder has reported no
    // failure, so a broken archive leaves m_segments as it was.
    std::vector<Segment> segments;
    std::int64_t mode = 0, selected = -1;
    const auto scalingOf = [](std::int64_t v) {
        // The number is checked before the cast, so the enumeration holds only values from 0 to 3.
        return v >= 0 && v <= 3 ? static_cast<ImageScaling>(v) : ImageScaling::ProportionallyDown;
    };
    if (coder.allowsKeyedCoding()) {
        mode = coder.decodeInt32ForKey(TrackingModeKey);
        // A missing key must mean no selection; a plain zero would name the first segment.
        selected = coder.containsValueForKey(SelectedSegmentKey) ? coder.decodeInt64ForKey(SelectedSegmentKey) : -1;
        const Value list = coder.decodeObjectForKey(SegmentsKey);
        if (const Array* entries = list.arrayIf()) {
            for (const Value& entry : *entries) {
                // An entry that is not a dictionary still adds a default segment, so the later
                // ones keep their indices.
                Segment s;
                if (const Dictionary* d = entry.dictionaryIf()) {
                    const Value& v = entry;
                    if (const std::string* label = v[LabelKey].stringIf())
                        s.label = *label;
                    if (const std::string* tip = v[ToolTipKey].stringIf())
                        s.toolTip = *tip;
                    s.width = v[WidthKey].isNumber() ? sanitizedWidth(v[WidthKey].doubleValue()) : 0;
                    s.tag = v[TagKey].isNumber() ? v[TagKey].integerValue() : 0;
                    s.imageScaling = scalingOf(v[ImageScalingKey].isNumber() ? v[ImageScalingKey].integerValue() : 0);
                    // A missing value counts as enabled; the selected and indicator flags have no
                    // such exception.
                    s.enabled = v[EnabledKey].isNull() || v[EnabledKey].boolValue();
                    s.selected = v[SelectedKey].boolValue();
                    s.showsMenuIndicator = v[ShowsMenuIndicatorKey].boolValue();
                    if (const Value* menu = d->count(MenuKey) ? v.find(MenuKey) : nullptr)
                        s.menu = objectCast<Menu>(menu->object());
                }
                segments.push_back(std::move(s));
            }
        }
    } else {
        std::int32_t mode32 = 0;
        std::int64_t count = 0;
        coder.decodeValues("iqq", &mode32, &selected, &count);
        mode = mode32;
        // Each segment is read from the bytes that hold it, so a count the archive cannot back
        // ends with the first failed read.
        for (std::int64_t i = 0; i < count && !coder.failed(); ++i) {
            Value label, toolTip;
            Segment s;
            std::int32_t scaling = 0;
            coder.decodeValues("@@dqiccc", &label, &toolTip, &s.width, &s.tag, &scaling, &s.enabled, &s.selected,
                &s.showsMenuIndicator);
            s.label = label.stringIf() ? *label.stringIf() : std::string();
            s.toolTip = toolTip.stringIf() ? *toolTip.stringIf() : std::string();
            // The width was read straight into the segment, so it is cleaned up here as in the
            // keyed branch.
            s.width = sanitizedWidth(s.width);
            s.imageScaling = scalingOf(scaling);
            segments.push_back(std::move(s));
        }
    }
    // Both branches end here, so one test covers a failure at any read above.
    if (coder.failed())
        return false;
    m_segments = std::move(segments);
    m_trackingMode
        = mode >= 0 && mode <= 2 ? static_cast<SegmentSwitchTracking>(mode) : SegmentSwitchTracking::SelectOne;
    // The selection is made consistent with the tracking mode rather than trusted: the archived
    // selected segment when it is selected, else the first selected one; selecting one keeps it
    // alone.
    const bool named = selected >= 0 && selected < segmentCount();
    // If the archive names 2 but only 0 and 1 are flagged, this gives -1 and the loop below picks
    // 0. In select-one mode the flag on 1 is then cleared.
    m_selectedSegment = named && m_segments[static_cast<std::size_t>(selected)].selected ? selected : -1;
    for (std::size_t i = 0; i < m_segments.size() && m_selectedSegment < 0; ++i) {
        if (m_segments[i].selected)
            m_selectedSegment = static_cast<std::int64_t>(i);
    }
    if (m_trackingMode != SegmentSwitchTracking::SelectAny) {
        for (std::size_t i = 0; i < m_segments.size(); ++i)
            m_segments[i].selected = static_cast<std::int64_t>(i) == m_selectedSegment;
    }
    // In momentary mode the current segment is the last one clicked and usually has no flag, so
    // the loop above would have lost it; the archived index is put back.
    if (m_trackingMode == SegmentSwitchTracking::Momentary && named)
        m_selectedSegment = selected;
    // Comes last, when the segments are in place, and also redisplays the control.
    measureLabels();
    return true;
}

} // namespace plat
