/*
 * Paints one table row's background and selection, and keeps the state of the view for a single
 * cell. The row's setters store state and ask for a redraw where the look can change; drawRect
 * then paints the background first and the selection over it, through two methods a subclass can
 * override separately.
 */
#include "Platform/UI/TableRowView.h"

#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"

namespace plat {

PLAT_DEFINE_CLASS(TableRowView)
PLAT_DEFINE_CLASS(TableCellView)

namespace {

    constexpr double SourceListInset = 4;
    constexpr double SourceListRadius = 4;

} // namespace

void TableRowView::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    setNeedsDisplay(true);
}

void TableRowView::setEmphasized(bool emphasized)
{
    if (emphasized == m_emphasized)
        return;
    m_emphasized = emphasized;
    // Emphasis affects the selection's colour alone, so an unselected row needs no redraw.
    if (m_selected)
        setNeedsDisplay(true);
}

void TableRowView::setSelectionHighlightStyle(TableViewSelectionHighlightStyle style)
{
    m_highlightStyle = style;
    setNeedsDisplay(true);
}

void TableRowView::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    setNeedsDisplay(true);
}

BackgroundStyle TableRowView::interiorBackgroundStyle() const
{
    return m_selected && m_emphasized ? BackgroundStyle::Emphasized : BackgroundStyle::Normal;
}

Ref<View> TableRowView::viewAtColumn(std::size_t index) const
{
    // The index counts shown columns: with column 1 of three hidden, the view for column 2 is at
    // index 1.
    return index < m_cellViews.size() ? m_cellViews[index] : nullptr;
}

void TableRowView::drawRect(const Rect& dirtyRect)
{
    drawBackgroundInRect(dirtyRect);
    if (m_selected && m_highlightStyle != TableViewSelectionHighlightStyle::None)
        drawSelectionInRect(dirtyRect);
}

void TableRowView::drawBackgroundInRect(const Rect& dirtyRect)
{
    if (m_backgroundColor)
        detail::fillRect(dirtyRect, *m_backgroundColor);
}

void TableRowView::drawSelectionInRect(const Rect&)
{
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    const Ref<Color>& color = palette.color(
        m_emphasized ? ControlPalette::Role::ListSelection : ControlPalette::Role::ListInactiveSelection);
    if (m_highlightStyle == TableViewSelectionHighlightStyle::SourceList) {
        // The shape comes from the full bounds, not the dirty part, so a partial redraw keeps the
        // corners in place. A row of 200 by 24 gets a shape of 192 by 22.
        const Rect inset = insetRect(bounds(), SourceListInset, 1);
        detail::fillPath(detail::roundedRectPath(inset, SourceListRadius), *color);
        return;
    }
    detail::fillRect(bounds(), *color);
}

// Cell view --------------------------------------------------------------------------------------

void TableCellView::setObjectValue(const Value& value)
{
    m_objectValue = value;
}

void TableCellView::setBackgroundStyle(BackgroundStyle style)
{
    if (style == m_backgroundStyle)
        return;
    m_backgroundStyle = style;
    setNeedsDisplay(true);
}

void TableCellView::prepareForReuse()
{
}

} // namespace plat
