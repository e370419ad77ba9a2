/*
 * Builds a window's toolbar strip from item identifiers, lays it out, draws it and turns clicks
 * into actions. The toolbar makes its items on first use, standard spaces and separators itself
 * and the others through the delegate, and funnels changes to the items or to the strip's shape
 * into itemsChanged. From there the window is told or, without one, the view lays itself out,
 * storing one rectangle per item in item order. Drawing, hit testing and the visibility check all
 * read those stored rectangles by index, so a layout has to follow a change of the list. The state
 * can be written to a dictionary and read back, and a dictionary that can't be read is kept whole.
 */
#include "Platform/UI/Toolbar.h"

#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/AttributedString.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(ToolbarItem)
PLAT_DEFINE_CLASS(ToolbarView)
PLAT_DEFINE_CLASS(Toolbar)

// Delegate defaults --------------------------------------------------------------------------------

Ref<ToolbarItem> ToolbarDelegate::toolbarItemForItemIdentifier(Toolbar&, const std::string&, bool)
{
    // Without an item makeItem answers null and its callers drop the identifier.
    return nullptr;
}
std::vector<std::string> ToolbarDelegate::toolbarDefaultItemIdentifiers(Toolbar&)
{
    return {};
}
std::vector<std::string> ToolbarDelegate::toolbarAllowedItemIdentifiers(Toolbar&)
{
    return {};
}
std::vector<std::string> ToolbarDelegate::toolbarSelectableItemIdentifiers(Toolbar&)
{
    // An empty list means no item can hold the selection, since setSelectedItemIdentifier accepts
    // only identifiers found here.
    return {};
}

namespace {

    // Metrics of the strip (points).
    constexpr double Inset = 8;
    constexpr double ItemPadding = 8;
    constexpr double MinimumItemWidth = 38;
    constexpr double SpaceWidth = 16;
    constexpr double SeparatorWidth = 13;

    // Standard items are made without the delegate, take no clicks, and are neither validated nor
    // drawn with an icon or label.
    bool isStandard(std::string_view identifier)
    {
        return identifier == ToolbarItemIdentifier::Space || identifier == ToolbarItemIdentifier::FlexibleSpace
            || identifier == ToolbarItemIdentifier::Separator;
    }

    bool isSmall(ToolbarSizeMode mode)
    {
        return mode == ToolbarSizeMode::Small;
    }

    // Both display tests work by exclusion, so a mode that is neither LabelOnly nor IconOnly shows
    // icon and label together.
    bool showsIcons(ToolbarDisplayMode mode)
    {
        return mode != ToolbarDisplayMode::LabelOnly;
    }

    bool showsLabels(ToolbarDisplayMode mode)
    {
        return mode != ToolbarDisplayMode::IconOnly;
    }

    Ref<Font> labelFont(ToolbarSizeMode mode)
    {
        return Font::systemFontOfSize(isSmall(mode) ? 10 : 11);
    }

    double iconSide(ToolbarSizeMode mode)
    {
        return isSmall(mode) ? 18 : 24;
    }

} // namespace

// Item ---------------------------------------------------------------------------------------------

void ToolbarItem::changed()
{
    // An item outside a toolbar changes silently. makeItem links the item only after the delegate
    // has returned it, so setting up a new item there starts no layout.
    if (Ref<Toolbar> bar = toolbar())
        bar->itemsChanged();
}

void ToolbarItem::setLabel(std::string label)
{
    m_label = std::move(label);
    changed();
}

void ToolbarItem::setImage(Ref<Image> image)
{
    m_image = std::move(image);
    changed();
}

void ToolbarItem::setView(Ref<View> view)
{
    // Only the old view is taken out here; the new one is added to the strip by the next
    // layoutItems.
    if (m_view)
        m_view->removeFromSuperview();
    m_view = std::move(view);
    changed();
}

void ToolbarItem::setEnabled(bool enabled)
{
    // Validation comes through here repeatedly, and an unchanged state must not cause another
    // layout.
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    changed();
}

Size ToolbarItem::minSize() const
{
    // One positive dimension is enough for the set size to be used whole. Otherwise a view's
    // current frame size serves, and since layoutItems gives the view that same size back,
    // repeated layouts don't make it drift.
    if (m_minSize.width > 0 || m_minSize.height > 0 || !m_view)
        return m_minSize;
    return m_view->frame().size;
}

Size ToolbarItem::maxSize() const
{
    if (m_maxSize.width > 0 || m_maxSize.height > 0)
        return m_maxSize;
    return minSize();
}

// Finds out whether the item's action would have a receiver now. A responder decides through
// validateUserInterfaceItem, another kind of receiver enables the item by merely existing, and an
// item without action or receiver is disabled. Items with a view keep the state they were given.
void ToolbarItem::validate()
{
    if (!m_autovalidates || m_view || isStandard(m_identifier))
        return;
    bool enabled = false;
    if (m_action) {
        Ref<Object> receiver = Application::shared()->targetForAction(m_action, target(), self());
        if (Ref<Responder> responder = objectCast<Responder>(receiver))
            enabled = responder->validateUserInterfaceItem(self());
        else
            enabled = receiver != nullptr;
    }
    setEnabled(enabled);
}

void ToolbarItem::performAction()
{
    if (!m_enabled || !m_action)
        return;
    // The action may remove this item from its toolbar, so a reference is held until the call is
    // over.
    Ref<ToolbarItem> keep = selfAs<ToolbarItem>();
    Application::shared()->sendAction(m_action, target(), self());
}

// View ---------------------------------------------------------------------------------------------

double ToolbarView::heightFor(ToolbarDisplayMode mode, ToolbarSizeMode size)
{
    switch (mode) {
    case ToolbarDisplayMode::IconOnly:
        return isSmall(size) ? 32 : 38;
    case ToolbarDisplayMode::LabelOnly:
        return isSmall(size) ? 24 : 28;
    // The remaining modes show icon and label, which needs the tallest strip.
    default:
        return isSmall(size) ? 44 : 52;
    }
}

void ToolbarView::resizeSubviewsWithOldSize(Size)
{
    // The frames are worked out afresh from the current bounds, so the old size isn't needed.
    layoutItems();
}

// Works in two passes: the first measures the items and counts the flexible spaces, the second
// places them from left to right, with the flexible spaces sharing what is left. It leaves
// m_itemRects with one entry per item, or empty when the toolbar is gone.
void ToolbarView::layoutItems()
{
    Ref<Toolbar> bar = toolbar();
    m_itemRects.clear();
    if (!bar)
        return;
    const ToolbarDisplayMode mode = bar->displayMode();
    const ToolbarSizeMode size = bar->sizeMode();
    const double height = bounds().size.height;
    std::vector<double> widths;
    double fixed = 0;
    int flexible = 0;
    const std::vector<Ref<ToolbarItem>>& items = bar->items();
    for (const Ref<ToolbarItem>& item : items) {
        double width = 0;
        const std::string& id = item->itemIdentifier();
        if (id == ToolbarItemIdentifier::FlexibleSpace) {
            ++flexible;
        } else if (id == ToolbarItemIdentifier::Space) {
            width = SpaceWidth;
        } else if (id == ToolbarItemIdentifier::Separator) {
            width = SeparatorWidth;
        } else if (item->view()) {
            // The label of a view item isn't measured; the view's width alone decides.
            width = item->minSize().width + ItemPadding;
        } else {
            const double label
                = showsLabels(mode) ? AttributedString(item->label(), { labelFont(size) }).size().width : 0;
            // The widest need wins. With icons at regular size the icon asks for 24 + 16 = 40,
            // above the minimum of 38; at small size it asks for 18 + 16 = 34, so 38 holds. A
            // label 60 wide asks for 60 + 2 * 8 = 76.
            width = std::max({ MinimumItemWidth, label + 2 * ItemPadding, showsIcons(mode) ? iconSide(size) + 16 : 0 });
        }
        widths.push_back(width);
        fixed += width;
    }
    // In a strip 400 wide with 184 taken, 400 - 16 - 184 = 200 is spare, so two flexible spaces
    // get 100 each. When the items need more than there is, the spare width is 0 and the last ones
    // run past the right edge.
    const double spare = std::max(0.0, bounds().size.width - 2 * Inset - fixed);
    double x = Inset;
    for (std::size_t i = 0; i < items.size(); ++i) {
        double width = widths[i];
        // Reaching a flexible space here means the first pass counted it, so the divisor is at
        // least 1.
        if (items[i]->itemIdentifier() == ToolbarItemIdentifier::FlexibleSpace)
            width = spare / flexible;
        const Rect rect = makeRect(x, 0, width, height);
        m_itemRects.push_back(rect);
        if (const Ref<View>& view = items[i]->view()) {
            const Size s = items[i]->minSize();
            // A label keeps 14 points at the bottom, and the view is centred in the height above
            // it.
            const double labelRoom = showsLabels(mode) && !items[i]->label().empty() ? 14 : 0;
            view->setFrame(makeRect(x + (width - s.width) / 2, (height - labelRoom - s.height) / 2, s.width, s.height));
            if (view->superview().get() != this)
                addSubview(view);
        }
        x += width;
    }
    setNeedsDisplay(true);
}

void ToolbarView::drawRect(const Rect&)
{
    Ref<Toolbar> bar = toolbar();
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!bar || !context)
        return;
    const Ref<Appearance> appearance = effectiveAppearance();
    const bool dark = appearance && appearance->isDark();
    const Rect b = bounds();
    // The strip continues the title bar's gradient down to a hairline.
    context->drawLinearGradient({ { 0, dark ? Color::sRGB(0.215, 0.215, 0.225) : Color::sRGB(0.905, 0.905, 0.91) },
                                    { 1, dark ? Color::sRGB(0.175, 0.175, 0.185) : Color::sRGB(0.835, 0.835, 0.845) } },
        { 0, 0 }, { 0, b.size.height });
    if (bar->showsBaselineSeparator()) {
        context->setFillColor(*(dark ? Color::sRGB(0.05, 0.05, 0.06) : Color::sRGB(0.68, 0.68, 0.69)));
        context->fillRect(makeRect(0, b.size.height - 1, b.size.width, 1));
    }
    const ToolbarDisplayMode mode = bar->displayMode();
    const ToolbarSizeMode size = bar->sizeMode();
    const Ref<Color> text = dark ? Color::sRGB(0.86, 0.86, 0.87) : Color::sRGB(0.2, 0.2, 0.21);
    const std::vector<Ref<ToolbarItem>>& items = bar->items();
    // The rectangles date from the last layout, so both lengths are checked in case the list has
    // changed since.
    for (std::size_t i = 0; i < items.size() && i < m_itemRects.size(); ++i) {
        const ToolbarItem& item = *items[i];
        const Rect r = m_itemRects[i];
        const std::string& id = item.itemIdentifier();
        // Separators and spaces are finished before the graphics state is saved, which keeps each
        // save paired with its restore.
        if (id == ToolbarItemIdentifier::Separator) {
            context->setFillColor(*(dark ? Color::sRGB(1, 1, 1, 0.12) : Color::sRGB(0, 0, 0, 0.15)));
            context->fillRect(makeRect(std::round(midX(r)), 8, 1, r.size.height - 16));
            continue;
        }
        if (isStandard(id))
            continue;
        context->saveGraphicsState();
        // Multiplying keeps an alpha already set on the context; the restore at the end of the
        // loop stops the dimming from reaching the next item.
        if (!item.isEnabled())
            context->setAlpha(context->alpha() * 0.4);
        if (!bar->selectedItemIdentifier().empty() && bar->selectedItemIdentifier() == id) {
            const Rect pill = insetRect(r, 2, 3);
            context->setFillColor(*(dark ? Color::sRGB(1, 1, 1, 0.12) : Color::sRGB(0, 0, 0, 0.09)));
            context->fillPath(BezierPath::createWithRoundedRect(pill, 5, 5)->graphicsPath());
        }
        const double side = iconSide(size);
        const double labelHeight = showsLabels(mode) && !item.label().empty() ? 14 : 0;
        // Icon and label are centred as one block. In a regular strip 52 high with both, top is
        // (52 - 14 - 24) / 2 = 7.
        const double top = (r.size.height - labelHeight - (showsIcons(mode) ? side : 0)) / 2;
        if (showsIcons(mode) && item.image() && !item.view()) {
            // Images are drawn upright in this flipped strip.
            context->saveGraphicsState();
            // Together with the scale this maps y to 2 * top + side - y, which flips the icon's
            // square onto itself. With top 7 and side 24 the offset is 38, so 7 goes to 31 and 31
            // to 7.
            context->translate(0, 2 * top + side);
            context->scale(1, -1);
            item.image()->drawInRect(makeRect(midX(r) - side / 2, top, side, side));
            context->restoreGraphicsState();
        }
        if (labelHeight > 0) {
            TextAttributes attributes { labelFont(size), text };
            attributes.paragraphStyle.alignment = TextAlignment::Center;
            // Under a view the label sits 4 points above the bottom edge; otherwise it follows the
            // icon, or starts at top when no icons are shown.
            const double y = item.view() ? r.size.height - labelHeight - 4 : top + (showsIcons(mode) ? side + 1 : 0);
            AttributedString(item.label(), attributes).drawInRect(makeRect(r.origin.x, y, r.size.width, labelHeight));
        }
        context->restoreGraphicsState();
    }
}

void ToolbarView::mouseDown(const Ref<Event>& event)
{
    Ref<Toolbar> bar = toolbar();
    if (!bar || !event)
        return;
    const Point point = convertPointFromView(event->locationInWindow(), nullptr);
    // A copy, because the selection call reaches the delegate and the action may change the
    // toolbar's own list.
    const std::vector<Ref<ToolbarItem>> items = bar->items();
    for (std::size_t i = 0; i < items.size() && i < m_itemRects.size(); ++i) {
        if (!containsPoint(m_itemRects[i], point) || isStandard(items[i]->itemIdentifier()) || items[i]->view())
            continue;
        // Selected before the action runs, so the action already sees the new selection. For an
        // item that isn't selectable this call changes nothing.
        bar->setSelectedItemIdentifier(items[i]->itemIdentifier());
        items[i]->performAction();
        return;
    }
}

// Toolbar ------------------------------------------------------------------------------------------

ToolbarDelegate* Toolbar::delegateInterface(Ref<Object>& keep) const
{
    keep = delegate();
    return dynamic_cast<ToolbarDelegate*>(keep.get());
}

void Toolbar::setDelegate(const Ref<Object>& delegate)
{
    m_delegate = delegate;
}

void Toolbar::setWindow(const Ref<Window>& window)
{
    m_window = window;
}

Ref<ToolbarItem> Toolbar::makeItem(const std::string& identifier)
{
    Ref<ToolbarItem> item;
    if (isStandard(identifier)) {
        item = ToolbarItem::create(identifier);
    } else {
        Ref<Object> keep;
        if (ToolbarDelegate* d = delegateInterface(keep))
            item = d->toolbarItemForItemIdentifier(*this, identifier, true);
    }
    // Items report their changes through this link, so it is set for standard and delegate items
    // alike.
    if (item)
        item->m_toolbar = selfAs<Toolbar>();
    return item;
}

void Toolbar::loadDefaultItems()
{
    if (m_loaded)
        return;
    // Set before the delegate is asked, so a delegate that calls items() from its answer doesn't
    // start the loading again.
    m_loaded = true;
    Ref<Object> keep;
    ToolbarDelegate* d = delegateInterface(keep);
    if (!d)
        return;
    for (const std::string& identifier : d->toolbarDefaultItemIdentifiers(*this)) {
        if (Ref<ToolbarItem> item = makeItem(identifier))
            m_items.push_back(item);
    }
}

// Hands out the live list, so a caller that runs item or delegate code while looping should copy
// it first, as mouseDown does.
const std::vector<Ref<ToolbarItem>>& Toolbar::items()
{
    loadDefaultItems();
    return m_items;
}

// The items up to the first one whose right edge lies beyond the strip. Without a view in a window
// there is no limit, and an item not yet laid out counts as visible.
std::vector<Ref<ToolbarItem>> Toolbar::visibleItems()
{
    loadDefaultItems();
    std::vector<Ref<ToolbarItem>> visible;
    Ref<ToolbarView> view = m_view;
    const double limit = view && view->window() ? view->bounds().size.width : 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (limit > 0 && view && i < view->itemRects().size() && maxX(view->itemRects()[i]) > limit)
            break;
        visible.push_back(m_items[i]);
    }
    return visible;
}

void Toolbar::insertItemWithItemIdentifier(const std::string& identifier, std::size_t index)
{
    loadDefaultItems();
    Ref<ToolbarItem> item = makeItem(identifier);
    if (!item)
        return;
    NotificationCenter::defaultCenter()->post(ToolbarWillAddItemNotification, self(), { { "item", Value(item) } });
    // Clamped after the notice, since an observer may have changed the list. An index past the end
    // appends: 10 in a list of 3 becomes 3.
    index = std::min(index, m_items.size());
    m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(index), item);
    itemsChanged();
}

void Toolbar::removeItemAtIndex(std::size_t index)
{
    loadDefaultItems();
    if (index >= m_items.size())
        return;
    Ref<ToolbarItem> item = m_items[index];
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    if (item->view())
        item->view()->removeFromSuperview();
    // Unlinked, so later changes to the removed item no longer reach this toolbar.
    item->m_toolbar.reset();
    if (m_selected == item->itemIdentifier())
        m_selected.clear();
    // Runs before the notice, so observers find the item already gone and the change passed on.
    itemsChanged();
    NotificationCenter::defaultCenter()->post(ToolbarDidRemoveItemNotification, self(), { { "item", Value(item) } });
}

// An empty identifier clears the selection; one the delegate doesn't list as selectable leaves the
// old selection in place.
void Toolbar::setSelectedItemIdentifier(std::string identifier)
{
    if (!identifier.empty()) {
        Ref<Object> keep;
        ToolbarDelegate* d = delegateInterface(keep);
        const std::vector<std::string> selectable
            = d ? d->toolbarSelectableItemIdentifiers(*this) : std::vector<std::string> {};
        if (std::find(selectable.begin(), selectable.end(), identifier) == selectable.end())
            return;
    }
    m_selected = std::move(identifier);
    if (m_view)
        m_view->setNeedsDisplay(true);
}

bool Toolbar::_allowsDisplayMode(ToolbarDisplayMode) const
{
    return true;
}

void Toolbar::setDisplayMode(ToolbarDisplayMode mode)
{
    if (mode == m_displayMode || !_allowsDisplayMode(mode))
        return;
    m_displayMode = mode;
    itemsChanged();
}

void Toolbar::setSizeMode(ToolbarSizeMode mode)
{
    if (mode == m_sizeMode)
        return;
    m_sizeMode = mode;
    itemsChanged();
}

void Toolbar::setVisible(bool visible)
{
    if (visible == m_visible)
        return;
    m_visible = visible;
    itemsChanged();
}

void Toolbar::setShowsBaselineSeparator(bool shows)
{
    m_showsBaselineSeparator = shows;
    // The line takes no room from the items, so a redraw is enough and no layout is needed.
    if (m_view)
        m_view->setNeedsDisplay(true);
}

void Toolbar::runCustomizationPalette(const Ref<Object>&)
{
    if (!m_allowsCustomization)
        return;
    ++m_paletteRequests;
    m_paletteRunning = false;
}

Dictionary Toolbar::configurationDictionary()
{
    // A configuration that couldn't be read is handed back unchanged, so saving again doesn't lose
    // it. It stays until a readable one is set.
    if (m_unreadConfiguration)
        return *m_unreadConfiguration;
    loadDefaultItems();
    Array identifiers;
    for (const Ref<ToolbarItem>& item : m_items)
        identifiers.push_back(Value(item->itemIdentifier()));
    return { { "displayMode", Value(static_cast<std::int64_t>(m_displayMode)) },
        { "sizeMode", Value(static_cast<std::int64_t>(m_sizeMode)) }, { "isVisible", Value(m_visible) },
        { "itemIdentifiers", Value(std::move(identifiers)) } };
}

// Reads everything into locals first and changes the toolbar only once all of it is readable. A
// missing key keeps the current value; a wrong type or a number out of range, such as a
// displayMode of 7, rejects the whole dictionary.
bool Toolbar::setConfigurationFromDictionary(const Dictionary& configuration)
{
    auto integer = [&](const char* key, std::int64_t low, std::int64_t high, std::int64_t& out) {
        auto it = configuration.find(key);
        if (it == configuration.end())
            return true;
        if (!it->second.isNumber())
            return false;
        out = it->second.integerValue();
        return out >= low && out <= high;
    };
    std::int64_t display = static_cast<std::int64_t>(m_displayMode);
    std::int64_t size = static_cast<std::int64_t>(m_sizeMode);
    bool readable = integer("displayMode", 0, 3, display) && integer("sizeMode", 0, 2, size);
    bool visible = m_visible;
    if (auto it = configuration.find("isVisible"); readable && it != configuration.end()) {
        readable = it->second.type() == Value::Type::Bool;
        visible = readable && it->second.boolValue();
    }
    std::vector<std::string> identifiers;
    bool hasIdentifiers = false;
    if (auto it = configuration.find("itemIdentifiers"); readable && it != configuration.end()) {
        hasIdentifiers = true;
        readable = it->second.isArray();
        if (readable) {
            for (const Value& v : it->second.arrayValue()) {
                if (!v.isString()) {
                    readable = false;
                    break;
                }
                identifiers.push_back(v.stringValue());
            }
        }
    }
    if (!readable) {
        m_unreadConfiguration = configuration;
        return false;
    }
    m_unreadConfiguration.reset();
    // A mode that _allowsDisplayMode refuses is not an error: the current mode stays and the rest
    // is applied.
    m_displayMode = _allowsDisplayMode(static_cast<ToolbarDisplayMode>(display))
        ? static_cast<ToolbarDisplayMode>(display)
        : m_displayMode;
    m_sizeMode = static_cast<ToolbarSizeMode>(size);
    m_visible = visible;
    if (hasIdentifiers) {
        // The list given replaces the default items, even when it is empty, so they must not be
        // loaded later.
        m_loaded = true;
        for (const Ref<ToolbarItem>& item : m_items) {
            if (item->view())
                item->view()->removeFromSuperview();
        }
        m_items.clear();
        for (const std::string& identifier : identifiers) {
            // Identifiers for which no item can be made are left out without failing the call.
            if (Ref<ToolbarItem> item = makeItem(identifier))
                m_items.push_back(item);
        }
    }
    itemsChanged();
    return true;
}

void Toolbar::validateVisibleItems()
{
    // visibleItems answers a copy, so the loop holds even if validating an item changes the
    // toolbar's list.
    for (const Ref<ToolbarItem>& item : visibleItems())
        item->validate();
}

// Makes the view on first request; until then the toolbar works without one, which is why other
// methods check m_view.
const Ref<ToolbarView>& Toolbar::_toolbarView()
{
    if (!m_view)
        m_view = ToolbarView::create(selfAs<Toolbar>());
    return m_view;
}

// With a window the change is passed to it and no layout is done here; without one an existing
// view is laid out directly.
void Toolbar::itemsChanged()
{
    if (Ref<Window> w = window())
        w->toolbarChanged();
    else if (m_view)
        m_view->layoutItems();
}

} // namespace plat
