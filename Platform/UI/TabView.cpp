/*
 * Shows one item's view at a time behind a row or column of tabs, and handles the clicks, keys,
 * drawing and archiving around it. _layoutTabs builds one rectangle per item in m_tabRects, which
 * hit testing and drawing then read by the same index as m_items. Selection by click, key, index
 * or identifier ends in selectTabViewItem, which asks the delegate and has showSelected swap the
 * views; restoring an archive calls showSelected directly. Just the selected item's view is a
 * subview, framed to contentRect, which leaves space for the tabs' inner half. Items refer back to
 * their tab view weakly, and that reference decides whether a change to an item reaches the tabs.
 */
#include "Platform/UI/TabView.h"

#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/KnobTracking.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TabViewItem)
PLAT_DEFINE_CLASS(TabView)

namespace {

    // Added on both sides of a label: one 40 points wide makes a tab of 40 + 2 × 12 = 64.
    constexpr double LabelPadding = 12;
    constexpr double ContentInset = 7;
    constexpr double LineInset = 1;

    // These names are the format of keyed archives; an archive written under one name is not found
    // under another.
    constexpr std::string_view ItemIdentifierKey = "TabViewItemIdentifier";
    constexpr std::string_view ItemLabelKey = "TabViewItemLabel";
    constexpr std::string_view ItemToolTipKey = "TabViewItemToolTip";
    constexpr std::string_view ItemViewKey = "TabViewItemView";

    constexpr std::string_view ItemsKey = "TabViewItems";
    constexpr std::string_view SelectedKey = "TabViewSelectedIndex";
    constexpr std::string_view TypeKey = "TabViewType";
    constexpr std::string_view FlagsKey = "TabViewFlags";
    constexpr std::string_view ControlSizeKey = "TabViewControlSize";
    constexpr std::string_view FontKey = "TabViewFont";

    namespace Flag {
        // This bit is stored inverted, so flags of 0 mean a drawn background and labels that are
        // not truncated. A view without background and with truncated labels has 1 + 2 = 3.
        constexpr std::int64_t DrawsNoBackground = 1 << 0;
        constexpr std::int64_t AllowsTruncatedLabels = 1 << 1;
    } // namespace Flag

    // Identifiers that archives can hold: texts and numbers.
    bool archivableIdentifier(const Value& value)
    {
        return value.isString() || value.isNumber();
    }

} // namespace

// Items ------------------------------------------------------------------------------------------

Ref<TabViewItem> TabViewItem::create(Value identifier)
{
    return makeObject<TabViewItem>(std::move(identifier));
}

void TabViewItem::setLabel(std::string label)
{
    m_label = std::move(label);
    // Tabs in a row are centred together, so one label's new width moves its neighbours too and
    // all rectangles are rebuilt. An item outside a tab view has nothing to update; it is measured
    // when it is inserted.
    if (Ref<TabView> tabView = m_tabView.lock()) {
        tabView->_layoutTabs();
        tabView->setNeedsDisplay(true);
    }
}

void TabViewItem::setView(Ref<View> view)
{
    Ref<TabView> tabView = m_tabView.lock();
    // A background item merely stores its new view; showSelected adds it when the item is chosen.
    const bool shown = tabView && tabView->selectedTabViewItem().get() == this;
    // The old view has to leave before m_view is overwritten, as it would otherwise stay on screen
    // beside the new one.
    if (shown && m_view)
        m_view->removeFromSuperview();
    m_view = std::move(view);
    if (shown && m_view) {
        tabView->addSubview(m_view);
        // Comes after addSubview, because the resize skips a view whose superview is not the tab
        // view.
        tabView->_resizeSelectedTabViewItem();
    }
}

Size TabViewItem::sizeOfLabel(bool) const
{
    // Measures the full label whatever the argument says. An item that is not in a tab view yet is
    // measured in the system font, so its size can change on insertion.
    Ref<TabView> tabView = m_tabView.lock();
    const Ref<Font> font = tabView ? tabView->font() : Font::systemFontOfSize(Font::systemFontSize());
    return detail::lineSize(m_label, font);
}

void TabViewItem::drawLabel(bool, const Rect& labelRect)
{
    // The font and the colours come from the tab view, so an item without one draws nothing.
    Ref<TabView> tabView = m_tabView.lock();
    if (!tabView)
        return;
    detail::drawLine(m_label, sizeOfLabel(false), tabView->font(), _labelColor(), labelRect, TextAlignment::Center);
}

Ref<Color> TabViewItem::_labelColor() const
{
    Ref<TabView> tabView = m_tabView.lock();
    const ControlPalette& palette
        = ControlPalette::forAppearance(tabView ? tabView->effectiveAppearance() : Appearance::current());
    // The selected tab is filled with the accent gradient and needs the text colour meant for it;
    // pressed and background tabs share the ordinary one.
    return palette.color(
        m_tabState == TabState::Selected ? ControlPalette::Role::SelectedText : ControlPalette::Role::Text);
}

void TabViewItem::encodeWithCoder(Coder& coder) const
{
    // An identifier of another kind is written as an empty value instead of stopping the archive,
    // so the item comes back without it.
    const Value identifier = archivableIdentifier(m_identifier) ? m_identifier : Value();
    const Value label(m_label);
    const Value toolTip(m_toolTip);
    const Value view = m_view ? Value(m_view) : Value();
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(identifier, ItemIdentifierKey);
        coder.encodeObject(label, ItemLabelKey);
        coder.encodeObject(toolTip, ItemToolTipKey);
        coder.encodeObject(view, ItemViewKey);
        return;
    }
    // The sequential form has no keys: the order and the type string must match the reading side
    // in initWithCoder exactly.
    coder.encodeValues("@@@@", &identifier, &label, &toolTip, &view);
}

Ref<TabViewItem> TabViewItem::createWithCoder(Coder& coder)
{
    auto item = makeObject<TabViewItem>(Value());
    // A failed read gives null, not a partly filled item.
    return item->initWithCoder(coder) ? item : nullptr;
}

bool TabViewItem::initWithCoder(Coder& coder)
{
    Value identifier, label, toolTip, view;
    if (coder.allowsKeyedCoding()) {
        identifier = coder.decodeObjectForKey(ItemIdentifierKey);
        label = coder.decodeObjectForKey(ItemLabelKey);
        toolTip = coder.decodeObjectForKey(ItemToolTipKey);
        view = coder.decodeObjectOfClass(View::staticClass(), ItemViewKey);
    } else {
        coder.decodeValues("@@@@", &identifier, &label, &toolTip, &view);
    }
    // Checked before any field is assigned, so a failed read leaves the item as it was.
    if (coder.failed())
        return false;
    m_identifier = archivableIdentifier(identifier) ? identifier : Value();
    // A value that is not text becomes an empty label, not an error.
    m_label = label.stringIf() ? *label.stringIf() : std::string();
    m_toolTip = toolTip.stringIf() ? *toolTip.stringIf() : std::string();
    // Sequential reading names no class for the view, so the cast is what turns an object of
    // another kind into no view.
    m_view = objectCast<View>(view.object());
    return true;
}

// Delegate defaults ------------------------------------------------------------------------------

bool TabViewDelegate::tabViewShouldSelectTabViewItem(TabView&, TabViewItem*)
{
    // A delegate that answers the selector but does not override the method permits every
    // selection.
    return true;
}
void TabViewDelegate::tabViewWillSelectTabViewItem(TabView&, TabViewItem*)
{
}
void TabViewDelegate::tabViewDidSelectTabViewItem(TabView&, TabViewItem*)
{
}
void TabViewDelegate::tabViewDidChangeNumberOfTabViewItems(TabView&)
{
}
void TabViewDelegate::tabViewWillRemoveTabViewItem(TabView&, TabViewItem&)
{
}
void TabViewDelegate::tabViewDidInsertTabViewItem(TabView&, TabViewItem&)
{
}

// Tab view ---------------------------------------------------------------------------------------

TabView::TabView(const Rect& frame)
    : View(frame)
{
}

Ref<TabView> TabView::create(const Rect& frame)
{
    Ref<TabView> view = makeObject<TabView>(frame);
    view->init();
    return view;
}

void TabView::init()
{
    // The font must be there before _commonInit, since laying out the tabs measures with it. A
    // view read from an archive skips init and gets its font in initWithCoder.
    m_font = Font::systemFontOfSize(Font::systemFontSizeForControlSize(m_controlSize));
    _commonInit();
}

void TabView::_commonInit()
{
    _layoutTabs();
    _resizeSelectedTabViewItem();
}

// Null when there is no delegate or it does not answer the selector. Callers look it up again
// before each notice, so a delegate replaced during one call is not used for the next.
TabViewDelegate* TabView::answering(const char* selector) const
{
    return plat::answering<TabViewDelegate>(delegate(), Selector(selector));
}

Ref<TabViewItem> TabView::tabViewItemAtIndex(std::size_t index) const
{
    return index < m_items.size() ? m_items[index] : nullptr;
}

std::uint64_t TabView::indexOfTabViewItem(const TabViewItem& item) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Compares identity, so two items with equal labels and identifiers stay distinct.
        if (m_items[i].get() == &item)
            return i;
    }
    return NotFound;
}

std::uint64_t TabView::indexOfTabViewItemWithIdentifier(const Value& identifier) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // Identifiers need not be unique; the first match wins.
        if (m_items[i]->identifier() == identifier)
            return i;
    }
    return NotFound;
}

void TabView::addTabViewItem(const Ref<TabViewItem>& item)
{
    insertTabViewItem(item, m_items.size());
}

void TabView::insertTabViewItem(const Ref<TabViewItem>& item, std::size_t index)
{
    // An item already in this tab view is left where it is; reorderTabViewItem is the way to move
    // it.
    if (!item || indexOfTabViewItem(*item) != NotFound)
        return;
    Ref<TabView> keep = selfAs<TabView>();
    // The caller's reference may be the very slot in another tab view's list that the removal
    // below erases; this copy outlives it.
    Ref<TabViewItem> kept = item;
    // An item belongs to one tab view at a time. The other view goes through its whole removal,
    // with its delegate calls and its choice of a new selection.
    if (Ref<TabView> other = kept->tabView(); other && other.get() != this)
        other->removeTabViewItem(kept);
    // Limited after the removal above, whose delegate calls could have changed this list. An index
    // of 9 in a list of 3 becomes 3, the end.
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), kept);
    kept->m_tabView = keep;
    kept->m_tabState = TabState::Background;
    // Runs before the delegate hears of the item, so a delegate asking for tab rectangles finds
    // them in step with the items.
    _layoutTabs();
    setNeedsDisplay(true);
    if (auto* d = answering("tabView:didInsertTabViewItem:"))
        d->tabViewDidInsertTabViewItem(*this, *kept);
    if (auto* d = answering("tabViewDidChangeNumberOfTabViewItems:"))
        d->tabViewDidChangeNumberOfTabViewItems(*this);
    // The first item of an empty selection is chosen the way a click would choose it.
    if (!m_selected)
        selectTabViewItemAtIndex(indexOfTabViewItem(*kept));
}

void TabView::removeTabViewItem(const Ref<TabViewItem>& item)
{
    if (!item)
        return;
    const std::uint64_t found = indexOfTabViewItem(*item);
    if (found == NotFound)
        return;
    Ref<TabView> keep = selfAs<TabView>();
    Ref<TabViewItem> kept = item;
    if (auto* d = answering("tabView:willRemoveTabViewItem:"))
        d->tabViewWillRemoveTabViewItem(*this, *kept);
    // Looked up again because the delegate may have changed the list during the notice. If it took
    // the item out itself, nothing is left to do.
    const auto index = static_cast<std::size_t>(indexOfTabViewItem(*kept));
    if (index >= m_items.size())
        return;
    // Remembered because m_selected is cleared below while the successor is chosen last. Removing
    // C from A, B, C gives min(2, 1) = 1, which is B; removing A leaves index 0, which is now B as
    // well.
    const bool wasSelected = kept == m_selected;
    if (wasSelected) {
        if (kept->m_view)
            kept->m_view->removeFromSuperview();
        // Cleared before the delegate is told, so it cannot meet a selected item that is no longer
        // in the list.
        m_selected = nullptr;
    }
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    // Without the back reference the item no longer updates these tabs and can be inserted
    // elsewhere without being removed here again.
    kept->m_tabView.reset();
    kept->m_tabState = TabState::Background;
    _layoutTabs();
    setNeedsDisplay(true);
    if (auto* d = answering("tabViewDidChangeNumberOfTabViewItems:"))
        d->tabViewDidChangeNumberOfTabViewItems(*this);
    // The tab that took the removed one's place, else the one before it.
    if (wasSelected && !m_items.empty())
        selectTabViewItemAtIndex(std::min(index, m_items.size() - 1));
}

void TabView::reorderTabViewItem(std::size_t from, std::size_t to)
{
    if (from >= m_items.size())
        return;
    Ref<TabViewItem> item = m_items[from];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(from));
    // The target counts positions after the item was taken out: moving A from 0 to 2 in A, B, C
    // gives B, C, A. A target past the end puts it last. The selection is held by item, so it
    // needs no change.
    to = std::min(to, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(to), item);
}

// Selection --------------------------------------------------------------------------------------

void TabView::selectTabViewItem(const Ref<TabViewItem>& item)
{
    // Choosing the current item again is no change, so the delegate is not asked or told.
    if (!item || item == m_selected || indexOfTabViewItem(*item) == NotFound)
        return;
    Ref<TabView> keep = selfAs<TabView>();
    // The delegate can refuse here, before any state has changed.
    if (auto* d = answering("tabView:shouldSelectTabViewItem:");
        d && !d->tabViewShouldSelectTabViewItem(*this, item.get()))
        return;
    if (auto* d = answering("tabView:willSelectTabViewItem:"))
        d->tabViewWillSelectTabViewItem(*this, item.get());
    Ref<TabViewItem> previous = m_selected;
    m_selected = item;
    // The views are swapped between the two remaining notices: the delegate still finds the old
    // selection in the first and the new view in place in the second.
    showSelected(previous);
    if (auto* d = answering("tabView:didSelectTabViewItem:"))
        d->tabViewDidSelectTabViewItem(*this, item.get());
}

void TabView::showSelected(const Ref<TabViewItem>& previous)
{
    Ref<Window> window = this->window();
    Ref<View> focused = window ? objectCast<View>(window->firstResponder()) : nullptr;
    // Has to be decided before the old view is removed, because afterwards the focused view can no
    // longer be relied on to hold the window's focus.
    const bool focusWasInside = focused && previous && previous->m_view && focused->isDescendantOf(*previous->m_view);
    // Null when nothing was selected before, and when an archive restores its selection.
    if (previous) {
        previous->m_tabState = TabState::Background;
        if (previous->m_view)
            previous->m_view->removeFromSuperview();
    }
    // Callers set m_selected to the new item first; it must not be null here.
    m_selected->m_tabState = TabState::Selected;
    if (m_selected->m_view)
        addSubview(m_selected->m_view);
    _resizeSelectedTabViewItem();
    setNeedsDisplay(true);
    // Focus moves only if it was inside the old view; a field elsewhere in the window keeps it.
    // The search starts at the item's initial first responder, else at its view.
    if (focusWasInside && window) {
        Ref<View> start = m_selected->initialFirstResponder();
        if (!start)
            start = m_selected->m_view;
        Ref<View> target = start ? _findFirstValidKeyViewStartingFrom(start, *m_selected) : nullptr;
        // With no view able to take the focus, the tab view takes it itself, so the arrow keys can
        // go on switching tabs.
        window->makeFirstResponder(target ? Ref<Responder>(target) : Ref<Responder>(selfAs<TabView>()));
    }
}

void TabView::selectTabViewItemAtIndex(std::size_t index)
{
    // An index past the end finds no item and changes nothing.
    if (Ref<TabViewItem> item = tabViewItemAtIndex(index))
        selectTabViewItem(item);
}

void TabView::selectTabViewItemWithIdentifier(const Value& identifier)
{
    const std::uint64_t index = indexOfTabViewItemWithIdentifier(identifier);
    if (index != NotFound)
        selectTabViewItemAtIndex(static_cast<std::size_t>(index));
}

void TabView::selectFirstTabViewItem(const Ref<Object>&)
{
    selectTabViewItemAtIndex(0);
}

void TabView::selectLastTabViewItem(const Ref<Object>&)
{
    // On an empty list size() - 1 would wrap around to the largest index.
    if (!m_items.empty())
        selectTabViewItemAtIndex(m_items.size() - 1);
}

void TabView::selectNextTabViewItem(const Ref<Object>&)
{
    const std::uint64_t index = m_selected ? indexOfTabViewItem(*m_selected) : NotFound;
    // Stops at the last tab without wrapping, and does nothing without a selection. NotFound is
    // ruled out before 1 is added to it.
    if (index != NotFound && index + 1 < m_items.size())
        selectTabViewItemAtIndex(static_cast<std::size_t>(index + 1));
}

void TabView::selectPreviousTabViewItem(const Ref<Object>&)
{
    const std::uint64_t index = m_selected ? indexOfTabViewItem(*m_selected) : NotFound;
    if (index != NotFound && index > 0)
        selectTabViewItemAtIndex(static_cast<std::size_t>(index - 1));
}

Ref<TabViewItem> TabView::tabViewItemAtPoint(Point point) const
{
    // Bounded by both lists, as the rectangles are rebuilt separately from the items. Types
    // without tabs have no rectangles, so no point hits one.
    for (std::size_t i = 0; i < m_tabRects.size() && i < m_items.size(); ++i) {
        if (containsPoint(m_tabRects[i], point))
            return m_items[i];
    }
    return nullptr;
}

Rect TabView::rectOfTabAtIndex(std::size_t index) const
{
    return index < m_tabRects.size() ? m_tabRects[index] : Rect {};
}

// Look -------------------------------------------------------------------------------------------

void TabView::setTabViewType(TabViewType type)
{
    m_type = type;
    // The type decides where the tabs lie and how much is left for the content, so both are worked
    // out again.
    _layoutTabs();
    _resizeSelectedTabViewItem();
    setNeedsDisplay(true);
}

void TabView::setFont(Ref<Font> font)
{
    // Read before the font is moved from. Passing null returns to the default font and lets later
    // control size changes pick the size again; a font set explicitly survives them.
    m_usesDefaultFont = !font;
    m_font = font ? std::move(font) : Font::systemFontOfSize(Font::systemFontSizeForControlSize(m_controlSize));
    _layoutTabs();
    _resizeSelectedTabViewItem();
    setNeedsDisplay(true);
}

void TabView::setDrawsBackground(bool draws)
{
    m_drawsBackground = draws;
    setNeedsDisplay(true);
}

void TabView::setControlSize(ControlSize size)
{
    m_controlSize = size;
    if (m_usesDefaultFont)
        m_font = Font::systemFontOfSize(Font::systemFontSizeForControlSize(size));
    _layoutTabs();
    _resizeSelectedTabViewItem();
    setNeedsDisplay(true);
}

bool TabView::_hasTabs() const
{
    return m_type == TabViewType::TopTabsBezelBorder || m_type == TabViewType::LeftTabsBezelBorder
        || m_type == TabViewType::BottomTabsBezelBorder || m_type == TabViewType::RightTabsBezelBorder;
}

bool TabView::_hasHorizontalOrientation() const
{
    return m_type == TabViewType::TopTabsBezelBorder || m_type == TabViewType::BottomTabsBezelBorder;
}

double TabView::tabHeight() const
{
    // A line height of 13.2 gives 14 + 8 = 22 points; the rounding keeps stacked tabs on whole
    // points.
    return std::ceil(m_font->lineHeight()) + 8;
}

Rect TabView::bezelRect() const
{
    const Rect& b = bounds();
    if (!_hasTabs())
        return b;
    // The tabs straddle the border, so the bezel starts half a tab in from the edge. With top tabs
    // 22 points high in bounds 200 high, it begins at 11 and is 189 high. Side tabs use half the
    // widest tab instead.
    const double half = tabHeight() / 2;
    double widest = 0;
    for (const Ref<TabViewItem>& item : m_items)
        widest = std::max(widest, item->sizeOfLabel(false).width + 2 * LabelPadding);
    switch (m_type) {
    case TabViewType::TopTabsBezelBorder:
        return makeRect(minX(b), minY(b) + half, b.size.width, std::max(0.0, b.size.height - half));
    case TabViewType::BottomTabsBezelBorder:
        return makeRect(minX(b), minY(b), b.size.width, std::max(0.0, b.size.height - half));
    case TabViewType::LeftTabsBezelBorder:
        return makeRect(minX(b) + widest / 2, minY(b), std::max(0.0, b.size.width - widest / 2), b.size.height);
    case TabViewType::RightTabsBezelBorder:
        return makeRect(minX(b), minY(b), std::max(0.0, b.size.width - widest / 2), b.size.height);
    default:
        return b;
    }
}

Rect TabView::contentRect() const
{
    const Rect bezel = bezelRect();
    switch (m_type) {
    case TabViewType::NoTabsNoBorder:
        return bezel;
    case TabViewType::NoTabsLineBorder:
        return insetRect(bezel, LineInset, LineInset);
    default:
        break;
    }
    // Continuing with bounds 200 high and top tabs of 22: the bezel's 11 plus the inset of 7 plus
    // the tabs' inner half of 11 starts the content at 29, 7 points past the tabs. Its height is
    // 189 - 14 - 11 = 164, ending 7 points before the bezel does.
    Rect content = insetRect(bezel, ContentInset, ContentInset);
    // The tabs' inner half lies on the bezel, inside it.
    const double half = tabHeight() / 2;
    double halfWidth = 0;
    for (const Ref<TabViewItem>& item : m_items)
        halfWidth = std::max(halfWidth, (item->sizeOfLabel(false).width + 2 * LabelPadding) / 2);
    switch (m_type) {
    case TabViewType::TopTabsBezelBorder:
        content.origin.y += half;
        content.size.height -= half;
        break;
    case TabViewType::BottomTabsBezelBorder:
        content.size.height -= half;
        break;
    case TabViewType::LeftTabsBezelBorder:
        content.origin.x += halfWidth;
        content.size.width -= halfWidth;
        break;
    case TabViewType::RightTabsBezelBorder:
        content.size.width -= halfWidth;
        break;
    default:
        break;
    }
    // Small bounds can make the subtractions above go below zero; the view then gets an empty
    // size, not a negative one.
    content.size.width = std::max(0.0, content.size.width);
    content.size.height = std::max(0.0, content.size.height);
    return content;
}

Size TabView::minimumSize() const
{
    double length = 0, widest = 0;
    for (const Ref<TabViewItem>& item : m_items) {
        const double width = item->sizeOfLabel(false).width + 2 * LabelPadding;
        length += width;
        widest = std::max(widest, width);
    }
    // The content inset on both sides and 2 points more, 16 in all.
    const double frame = 2 * ContentInset + 2;
    if (!_hasTabs())
        return { frame, frame };
    // A row needs the sum of the tab widths, a column the widest one and a height for each item.
    // Labels of 40 and 60 make tabs of 64 and 84: a row is at least 148 + 16 = 164 wide, a column
    // 84 + 16 = 100.
    if (_hasHorizontalOrientation())
        return { length + frame, tabHeight() + frame };
    return { widest + frame, tabHeight() * static_cast<double>(m_items.size()) + frame };
}

void TabView::_layoutTabs()
{
    // Cleared before the type is checked, so switching to a type without tabs leaves no old
    // rectangles to draw or hit.
    m_tabRects.clear();
    if (!_hasTabs())
        return;
    const Rect& b = bounds();
    const double height = tabHeight();
    std::vector<double> widths;
    double total = 0, widest = 0;
    for (const Ref<TabViewItem>& item : m_items) {
        // Whole widths together with the rounded start below put each tab's edges on whole points.
        const double width = std::ceil(item->sizeOfLabel(false).width) + 2 * LabelPadding;
        widths.push_back(width);
        total += width;
        widest = std::max(widest, width);
    }
    if (_hasHorizontalOrientation()) {
        // Centres the row: tabs of 64 and 84 in bounds from 0 to 400 start at 200 - 74 = 126 and
        // 190. A row longer than the bounds runs out at both ends.
        double x = std::round(midX(b) - total / 2);
        const double y = m_type == TabViewType::TopTabsBezelBorder ? minY(b) : maxY(b) - height;
        for (double width : widths) {
            m_tabRects.push_back(makeRect(x, y, width, height));
            x += width;
        }
        return;
    }
    // A column is centred the same way, and its tabs all take the widest width so that their edges
    // line up.
    double y = std::round(midY(b) - height * static_cast<double>(widths.size()) / 2);
    const double x = m_type == TabViewType::LeftTabsBezelBorder ? minX(b) : maxX(b) - widest;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        m_tabRects.push_back(makeRect(x, y, widest, height));
        y += height;
    }
}

void TabView::_resizeSelectedTabViewItem()
{
    // The view is framed only while it is in this tab view; until showSelected has added it, or if
    // other code has moved it elsewhere, its frame is left alone.
    if (m_selected && m_selected->m_view && m_selected->m_view->superview().get() == this)
        m_selected->m_view->setFrame(contentRect());
}

void TabView::resizeSubviewsWithOldSize(Size)
{
    // Replaces the inherited resizing of subviews: the tabs are centred anew and the content view
    // fills what is left.
    _layoutTabs();
    _resizeSelectedTabViewItem();
}

Ref<View> TabView::_findFirstValidKeyViewStartingFrom(const Ref<View>& view, TabViewItem& item)
{
    if (!view || !item.m_view)
        return nullptr;
    // Key view chains are often closed rings. Meeting a view a second time means the whole ring
    // was tried, and without this check the loop would not end.
    std::vector<const View*> seen;
    for (Ref<View> candidate = view; candidate; candidate = candidate->nextKeyView()) {
        if (std::find(seen.begin(), seen.end(), candidate.get()) != seen.end())
            return nullptr;
        seen.push_back(candidate.get());
        // The chain may lead out of the item's view and back in, so outside views are passed over
        // and do not end the search.
        if (candidate->isDescendantOf(*item.m_view) && candidate->acceptsFirstResponder()
            && !candidate->isHiddenOrHasHiddenAncestor())
            return candidate;
    }
    return nullptr;
}

// Keys and events --------------------------------------------------------------------------------

void TabView::keyDown(const Ref<Event>& event)
{
    // Keys are not decoded here; the move methods below act on the commands that come of
    // interpreting them.
    interpretKeyEvents({ event });
}

void TabView::moveLeft(const Ref<Object>& sender)
{
    // Only the arrows along the tabs' own direction switch tabs: left and right for a row, up and
    // down for a column. Without tabs none of them do.
    if (_hasTabs() && _hasHorizontalOrientation())
        selectPreviousTabViewItem(sender);
}

void TabView::moveRight(const Ref<Object>& sender)
{
    if (_hasTabs() && _hasHorizontalOrientation())
        selectNextTabViewItem(sender);
}

void TabView::moveUp(const Ref<Object>& sender)
{
    if (_hasTabs() && !_hasHorizontalOrientation())
        selectPreviousTabViewItem(sender);
}

void TabView::moveDown(const Ref<Object>& sender)
{
    if (_hasTabs() && !_hasHorizontalOrientation())
        selectNextTabViewItem(sender);
}

void TabView::mouseDown(const Ref<Event>& event)
{
    if (!event)
        return;
    // Delegate calls and the tracking loop run other code before this method returns, so the view
    // holds on to itself.
    Ref<TabView> keep = selfAs<TabView>();
    Ref<TabViewItem> item = tabViewItemAtPoint(detail::locationInView(*event, *this));
    if (!item) {
        View::mouseDown(event);
        return;
    }
    if (item == m_selected)
        return;
    const auto index = static_cast<std::size_t>(indexOfTabViewItem(*item));
    // Shows the tab as pressed while the pointer is inside it and as background once it leaves, so
    // the user can see whether letting go would select it.
    auto pressed = [&](Point point) {
        const bool inside = containsPoint(rectOfTabAtIndex(index), point);
        item->m_tabState = inside ? TabState::Pressed : TabState::Background;
        setNeedsDisplayInRect(rectOfTabAtIndex(index));
        // A tracking loop draws as it goes: the press shows while the button is held.
        displayIfNeeded();
    };
    // Called once by hand, so the press shows before the pointer has moved.
    pressed(detail::locationInView(*event, *this));
    const std::optional<Point> released = detail::trackDrag(*this, pressed);
    // Clears the pressed look wherever the drag ended, unless something selected this item
    // meanwhile; its selected state must then stay.
    if (item != m_selected)
        item->m_tabState = TabState::Background;
    setNeedsDisplay(true);
    // The choice is made at the release: letting go outside the tab cancels it, and so does a drag
    // that gives back no release point.
    if (released && containsPoint(rectOfTabAtIndex(index), *released))
        selectTabViewItem(item);
}

void TabView::_windowChangedKeyState()
{
    _layoutTabs();
    View::_windowChangedKeyState();
}

// Drawing ----------------------------------------------------------------------------------------

void TabView::drawRect(const Rect&)
{
    const ControlPalette& palette = ControlPalette::forAppearance(effectiveAppearance());
    using Role = ControlPalette::Role;
    // Background, border and tabs are painted in this order so that the tabs cover the stretch of
    // border that runs through their middle.
    const Rect bezel = bezelRect();
    if (m_drawsBackground)
        detail::fillRect(bezel, *palette.color(Role::BoxFill));
    if (m_type != TabViewType::NoTabsNoBorder) {
        // A stroke is centred on its path, so an inset of 0.5 keeps the 1 point line wholly inside
        // the rectangle.
        const GraphicsPath border = detail::roundedRectPath(insetRect(bezel, 0.5, 0.5), palette.cornerRadius());
        detail::strokePath(border, *palette.color(Role::BoxBorder), 1);
    }
    for (std::size_t i = 0; i < m_tabRects.size() && i < m_items.size(); ++i) {
        const Rect tab = m_tabRects[i];
        const TabViewItem& item = *m_items[i];
        const GraphicsPath shape = detail::roundedRectPath(insetRect(tab, 0.5, 0.5), palette.cornerRadius());
        switch (item.tabState()) {
        case TabState::Selected:
            detail::fillPathWithGradient(shape, tab, palette.color(Role::AccentTop), palette.color(Role::AccentBottom));
            break;
        case TabState::Pressed:
            detail::fillPath(shape, *palette.color(Role::BezelPressedFill));
            break;
        case TabState::Background:
            detail::fillPathWithGradient(
                shape, tab, palette.color(Role::BezelFillTop), palette.color(Role::BezelFillBottom));
            break;
        }
        detail::strokePath(shape, *palette.color(Role::BezelEdge), 1);
        // Half the padding is left on each side: a tab 64 wide offers 52 points to a label
        // measured at 40.
        m_items[i]->drawLabel(m_allowsTruncatedLabels, insetRect(tab, LabelPadding / 2, 0));
    }
}

// Archive ----------------------------------------------------------------------------------------

void TabView::encodeWithCoder(Coder& coder) const
{
    // The inherited part goes first, as it is read first in initWithCoder; a sequential archive
    // depends on that order.
    View::encodeWithCoder(coder);
    Array items;
    for (const Ref<TabViewItem>& item : m_items)
        items.push_back(Value(item));
    const Value itemList(std::move(items));
    const Value font(m_font);
    // The selection is stored as a position in the item list, with -1 for none.
    const std::int64_t selected
        = m_selected ? static_cast<std::int64_t>(indexOfTabViewItem(*m_selected)) : std::int64_t { -1 };
    const auto type = static_cast<std::int64_t>(m_type);
    const std::int64_t flags = (m_drawsBackground ? 0 : Flag::DrawsNoBackground)
        | (m_allowsTruncatedLabels ? Flag::AllowsTruncatedLabels : 0);
    const auto size = static_cast<std::int64_t>(m_controlSize);
    if (coder.allowsKeyedCoding()) {
        coder.encodeObject(itemList, ItemsKey);
        coder.encodeObject(font, FontKey);
        coder.encodeInt64(selected, SelectedKey);
        coder.encodeInt64(type, TypeKey);
        coder.encodeInt64(flags, FlagsKey);
        coder.encodeInt64(size, ControlSizeKey);
        return;
    }
    coder.encodeValues("@@qqqq", &itemList, &font, &selected, &type, &flags, &size);
}

Ref<TabView> TabView::createWithCoder(Coder& coder)
{
    Ref<TabView> view = makeObject<TabView>(Rect {});
    if (!view->initWithCoder(coder))
        return nullptr;
    // Lays the tabs and the content out again once everything has been read.
    view->_commonInit();
    return view;
}

bool TabView::initWithCoder(Coder& coder)
{
    if (!View::initWithCoder(coder))
        return false;
    Value items, font;
    std::int64_t selected = -1, type = 0, flags = 0, size = 0;
    if (coder.allowsKeyedCoding()) {
        items = coder.decodeObjectOfClass(TabViewItem::staticClass(), ItemsKey);
        font = coder.decodeObjectOfClass(Font::staticClass(), FontKey);
        // An absent key is taken as no selection, so it is not confused with a stored index of 0.
        selected = coder.containsValueForKey(SelectedKey) ? coder.decodeInt64ForKey(SelectedKey) : -1;
        type = coder.decodeInt64ForKey(TypeKey);
        flags = coder.decodeInt64ForKey(FlagsKey);
        size = coder.decodeInt64ForKey(ControlSizeKey);
    } else {
        // Same order and type string as in encodeWithCoder: two objects, then four integers.
        coder.decodeValues("@@qqqq", &items, &font, &selected, &type, &flags, &size);
    }
    if (coder.failed())
        return false;
    // The view part may have brought the selected item's view as a subview; items own their views.
    for (const Ref<View>& sub : std::vector<Ref<View>>(subviews()))
        sub->removeFromSuperview();
    // An archive can hold any number, so the range is checked before the cast; a type out of range
    // becomes top tabs, and a control size out of range regular.
    m_type = type >= 0 && type <= static_cast<std::int64_t>(TabViewType::NoTabsNoBorder)
        ? static_cast<TabViewType>(type)
        : TabViewType::TopTabsBezelBorder;
    m_drawsBackground = !(flags & Flag::DrawsNoBackground);
    m_allowsTruncatedLabels = flags & Flag::AllowsTruncatedLabels;
    m_controlSize = size >= 0 && size <= static_cast<std::int64_t>(ControlSize::Mini) ? static_cast<ControlSize>(size)
                                                                                      : ControlSize::Regular;
    // Needs m_controlSize already set: without a usable font in the archive, the default one is
    // chosen for that size and goes on following it.
    m_font = objectCast<Font>(font.object());
    m_usesDefaultFont = !m_font;
    if (!m_font)
        m_font = Font::systemFontOfSize(Font::systemFontSizeForControlSize(m_controlSize));
    Ref<TabViewItem> selectedItem;
    if (const Array* list = items.arrayIf()) {
        for (std::size_t slot = 0; slot < list->size(); ++slot) {
            // The sequential form is not checked by kind on reading, and an archive may name an
            // item twice: each slot must be a tab view item not yet taken.
            Ref<TabViewItem> item = objectCast<TabViewItem>((*list)[slot].object());
            if (!item || indexOfTabViewItem(*item) != NotFound || item->tabView())
                continue;
            m_items.push_back(item);
            item->m_tabView = selfAs<TabView>();
            item->m_tabState = TabState::Background;
            // Compares the slot in the archive, not the place in m_items. If slot 0 is skipped and
            // the stored selection is 1, the item from slot 1 is still the one chosen, though it
            // now sits at index 0.
            if (selected >= 0 && static_cast<std::uint64_t>(selected) == slot)
                selectedItem = item;
        }
    }
    _layoutTabs();
    if (selectedItem) {
        // Set directly, so restoring a selection does not ask the delegate. There is no previous
        // item to pass, as the subviews were all removed above.
        m_selected = selectedItem;
        showSelected(nullptr);
    }
    return true;
}

} // namespace plat
