// Backgrounds, divider lines and the arrow bezel of the tiles, drawn by the tile view for each
// tile's background view so that a subclass of the tile view alone changes the look.
#include "Framework/Core/HCColor.h"
#include "Framework/TileView/HCTileView.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"

#include <cmath>

namespace {

// Does nothing when there is no current context. The name must be one that HCColor can resolve,
// because the result is dereferenced at once.
void fill(const plat::Rect& rect, std::string_view colorName)
{
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    context->setFillColor(*HCColor::colorWithName(colorName));
    context->fillRect(rect, plat::CompositingOperation::SourceOver);
}

// A 12-point square turned by 45 degrees, centred on the point.
void fillDiamond(plat::Point centre, const plat::Color& color)
{
    plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current();
    if (!context)
        return;
    // The corners lie 6 points from the centre, so the shape measures 12 points from tip to tip
    // and its sides are about 8.5 points long.
    plat::Ref<plat::BezierPath> path = plat::BezierPath::create();
    path->moveTo({ centre.x, centre.y + 6 });
    path->lineTo({ centre.x + 6, centre.y });
    path->lineTo({ centre.x, centre.y - 6 });
    path->lineTo({ centre.x - 6, centre.y });
    path->closePath();
    context->setFillColor(color);
    context->setCompositingOperation(plat::CompositingOperation::SourceOver);
    path->fill();
}

} // namespace

std::vector<plat::Ref<plat::Color>> HCTileView::_alternatingRowBackgroundColors() const
{
    return HCColor::controlAlternatingRowBackgroundColors();
}

// Selection takes precedence over the background style. A null result means that no background is
// painted, and the arrow bezel treats it as a clear predecessor.
plat::Ref<plat::Color> HCTileView::_backgroundColorForTile(const plat::Ref<HCTile>& tile) const
{
    if (!tile)
        return nullptr;
    if (tile->isSelected())
        return tile->highlightColor();
    switch (m_flags.backgroundStyle) {
    case 0:
        return tile->backgroundColor();
    // The colours repeat by position: with two of them, tiles 0, 2 and 4 share the first. The test
    // for an empty list also keeps the remainder from dividing by zero.
    case 1: {
        const std::vector<plat::Ref<plat::Color>> colors = _alternatingRowBackgroundColors();
        const std::uint64_t index = _absoluteIndexOfTile(tile);
        if (colors.empty() || index == plat::NotFound)
            return nullptr;
        return colors[index % colors.size()];
    }
    default:
        return nullptr;
    }
}

void HCTileView::drawBackgroundForTile(const plat::Ref<HCTile>& tile, const plat::Rect& clipRect)
{
    if (plat::Ref<plat::Color> color = _backgroundColorForTile(tile)) {
        if (plat::Ref<plat::GraphicsContext> context = plat::GraphicsContext::current()) {
            context->setFillColor(*color);
            context->fillRect(clipRect, plat::CompositingOperation::SourceOver);
        }
    }
    // The divider is drawn after the fill, which would otherwise cover it.
    drawDividerForTile(tile, clipRect);
}

void HCTileView::drawDividerForTile(const plat::Ref<HCTile>& tile, const plat::Rect& clipRect)
{
    if (m_flags.dividerStyle == 1) {
        plat::Ref<HCTileBackgroundView> background = tile ? tile->m_background : nullptr;
        if (!background)
            return;
        // The line takes the last point of the tile along the axis: the right edge in a row, the
        // edge at the origin in a column. A tile 120 wide starting at 0 gets its line from 119 to
        // 120.
        const plat::Rect b = background->bounds();
        const plat::Rect line = orientation() == 0
            ? plat::Rect { { b.origin.x + b.size.width - 1, b.origin.y }, { 1, b.size.height } }
            : plat::Rect { b.origin, { b.size.width, 1 } };
        if (plat::intersectsRect(line, clipRect))
            fill(line, "gridColor");
    } else if (m_flags.dividerStyle == 2) {
        _drawArrowBezelForTile(tile, clipRect);
    }
}

// Draws the edges of one tile and, at its leading edge, the arrow with which the tile before it
// seems to point into it. The arrow therefore belongs to this tile's drawing but uses the
// predecessor's colour, which is why a change in one tile calls for redisplaying the next.
void HCTileView::_drawArrowBezelForTile(const plat::Ref<HCTile>& tile, const plat::Rect&)
{
    plat::Ref<HCTileBackgroundView> background = tile ? tile->m_background : nullptr;
    if (!background)
        return;
    const std::uint64_t index = _absoluteIndexOfTile(tile);
    plat::Ref<HCTile> predecessor = index == plat::NotFound ? nullptr : _tileBeforeIndex(index, false);
    plat::Ref<HCTile> successor = index == plat::NotFound ? nullptr : _tileAfterIndex(index, false);
    // A tile being dragged is away from its neighbours, so it gets no arrow and closes its own
    // trailing edge.
    const bool reordered = index != plat::NotFound && index == m_dragSourceIndexIfMoving;
    const bool leadingArrow = predecessor && index != plat::NotFound && !reordered;
    // Normally the leading edge of the next tile serves as the border between the two, so a
    // trailing line is needed only where no tile adjoins.
    bool trailingLine = !successor || reordered;
    // In a column, a successor whose background is being animated may be away from its final
    // place, so this tile draws the border itself in the meantime.
    if (!trailingLine && orientation() == 1 && m_viewAnimation->isAnimating() && successor->m_background) {
        for (const plat::ViewAnimationTarget& description : m_viewAnimation->viewAnimations()) {
            plat::Ref<plat::View> target = plat::objectCast<plat::View>(description.target);
            if (target && target == successor->m_background && target->isMemberOf(HCTileBackgroundView::staticClass()))
                trailingLine = true;
        }
    }
    // The clear colour fills in for a missing one, so the last diamond has a colour object to
    // dereference.
    plat::Ref<plat::Color> predecessorColor = predecessor ? _backgroundColorForTile(predecessor) : nullptr;
    if (!predecessorColor)
        predecessorColor = HCColor::colorWithName("clearColor");
    const plat::Rect b = background->bounds();
    const double x = b.origin.x, y = b.origin.y, w = b.size.width, h = b.size.height;
    const std::string_view closing = leadingArrow ? "tileArrowBezelInnerEdgeColor" : "tileBezelBottomEdgeColor";
    if (orientation() == 1) {
        fill({ { x, y }, { 1, h } }, "tileBezelSideEdgeColor");
        fill({ { x + w - 1, y }, { 1, h } }, "tileBezelSideEdgeColor");
        // Without an arrow one line is enough, inset by a point at both ends so that it does not
        // paint over the side edges. With an arrow there are two: the border under the
        // predecessor, then this tile's own top edge beside it.
        if (!leadingArrow) {
            fill({ { x + 1, y + h - 1 }, { w - 2, 1 } }, "tileBezelTopEdgeColor");
        } else {
            fill({ { x, y + h - 1 }, { w, 1 } }, "tileBezelBottomEdgeColor");
            fill({ { x + 1, y + h - 2 }, { w - 2, 1 } }, "tileBezelTopEdgeColor");
            // Rounding down and adding 0.5 centres the tip on a whole point column: widths of 100
            // and 101 starting at 0 both give 50.5.
            const plat::Point p { std::floor(x + w / 2), y + h - 1 };
            // The order matters, because each diamond covers most of the one before and leaves a
            // thin rim. For a tile 40 high at 0 the centres are 38, 39 and 40, so the lower tips
            // lie at 32, 33 and 34.
            fillDiamond({ p.x + 0.5, p.y - 1 }, *HCColor::colorWithName("tileArrowBezelOuterEdgeColor"));
            fillDiamond({ p.x + 0.5, p.y }, *HCColor::colorWithName("tileArrowBezelInnerEdgeColor"));
            fillDiamond({ p.x + 0.5, p.y + 1 }, *predecessorColor);
        }
        if (trailingLine)
            fill({ { x, y }, { w, 1 } }, closing);
    } else {
        // The same drawing with the axes swapped. The leading edge of a row is at x, so the
        // diamonds step back from x + 1 to x - 1.
        fill({ { x, y }, { w, 1 } }, "tileBezelSideEdgeColor");
        fill({ { x, y + h - 1 }, { w, 1 } }, "tileBezelSideEdgeColor");
        if (!leadingArrow) {
            fill({ { x, y + 1 }, { 1, h - 2 } }, "tileBezelTopEdgeColor");
        } else {
            fill({ { x, y }, { 1, h } }, "tileBezelBottomEdgeColor");
            fill({ { x + 1, y + 1 }, { 1, h - 2 } }, "tileBezelTopEdgeColor");
            const plat::Point p { x, std::floor(y + h / 2) };
            fillDiamond({ p.x + 1, p.y + 0.5 }, *HCColor::colorWithName("tileArrowBezelOuterEdgeColor"));
            fillDiamond({ p.x, p.y + 0.5 }, *HCColor::colorWithName("tileArrowBezelInnerEdgeColor"));
            // In a row the notch of a predecessor without a background stays clear, as in a column.
            fillDiamond({ p.x - 1, p.y + 0.5 }, *predecessorColor);
        }
        if (trailingLine)
            fill({ { x + w - 1, y }, { 1, h } }, closing);
    }
}

void HCTileView::setDividerStyle(std::uint32_t style)
{
    // Only the low four bits are kept, so 17 is stored as 1.
    m_flags.dividerStyle = style & 0xF;
    setNeedsDisplay(true);
    // The backgrounds are views of their own, so each of them is redisplayed besides the tile view
    // itself.
    for (const plat::Ref<HCTile>& tile : m_tiles)
        redisplayBackgroundOf(tile);
}

void HCTileView::setBackgroundStyle(std::uint32_t style)
{
    // Masked to four bits like the divider style. Values other than 0 and 1 leave unselected tiles
    // without a background colour.
    m_flags.backgroundStyle = style & 0xF;
    setNeedsDisplay(true);
    for (const plat::Ref<HCTile>& tile : m_tiles)
        redisplayBackgroundOf(tile);
}
