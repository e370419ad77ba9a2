/*
 * Adapts the platform's tab view and its items: a rod style and a bezel that lay the tabs out
 * again when they change, reordering by insertion, and arrow keys shared with the command system.
 * An arrow moves the selection only when it runs along the tabs and the view itself has the focus;
 * otherwise the current event goes to the commands. Items carry a rod style of their own, which
 * their coding methods write and read in step.
 */
#include "Framework/Controls/HCTabView.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCServices.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Window.h"

HC_DEFINE_CLASS(HCTabView)
HC_DEFINE_CLASS(HCTabViewItem)

namespace {

constexpr std::string_view VersionKey = "NSQorTabViewItemVersion";
constexpr std::string_view RodStyleKey = "NSQorTabViewItemRodStyle";
constexpr std::string_view ArchivedItemName = "NSQorTabViewItem";

enum class Arrow { None, Up, Down, Left, Right };

Arrow arrowOf(const plat::Event& event)
{
    // Only the first character counts, with modifiers disregarded; empty text is sorted out before
    // decoding.
    const std::string& text = event.charactersIgnoringModifiers();
    if (text.empty())
        return Arrow::None;
    std::size_t offset = 0;
    switch (plat::decodeUTF8(text, offset)) {
    case plat::FunctionKey::UpArrow:
        return Arrow::Up;
    case plat::FunctionKey::DownArrow:
        return Arrow::Down;
    case plat::FunctionKey::LeftArrow:
        return Arrow::Left;
    case plat::FunctionKey::RightArrow:
        return Arrow::Right;
    default:
        return Arrow::None;
    }
}

} // namespace

// Tab view ---------------------------------------------------------------------------------------

plat::Ref<HCTabView> HCTabView::create(const plat::Rect& frame)
{
    auto view = plat::makeObject<HCTabView>(frame);
    view->init();
    view->initHCTabView();
    return view;
}

void HCTabView::initHCTabView()
{
    setFont(plat::Font::boldSystemFontOfSize(9));
    setTabViewType(plat::TabViewType::TopTabsBezelBorder);
    setDrawsBackground(false);
    setControlSize(plat::ControlSize::Small);
    // Set directly, since _changeRodStyle and setShowsBezel would lay out the tabs, and the latter
    // would tie the background to the bezel. A new view shows the bezel with the background off.
    m_rodStyle = 1;
    m_showBezel = true;
    _commonInit();
}

plat::Ref<HCTabView> HCTabView::createWithCoder(plat::Coder& coder)
{
    auto view = plat::makeObject<HCTabView>(plat::Rect {});
    if (!view->initWithCoder(coder))
        return nullptr;
    // These two are not taken from the archive: a restored view starts with style 0 and no bezel,
    // unlike a new one. They are set before _commonInit, as in initHCTabView.
    view->m_rodStyle = 0;
    view->m_showBezel = false;
    view->_commonInit();
    return view;
}

void HCTabView::_changeRodStyle(std::int32_t style)
{
    if (style == m_rodStyle)
        return;
    m_rodStyle = style;
    // Tabs first, then the selected item, so that its size follows from the new layout.
    _layoutTabs();
    _resizeSelectedTabViewItem();
}

void HCTabView::setShowsBezel(bool flag)
{
    if (flag == m_showBezel)
        return;
    m_showBezel = flag;
    // From here on the background follows the bezel.
    setDrawsBackground(flag);
    _layoutTabs();
    _resizeSelectedTabViewItem();
}

// Inserting an item this view already holds moves it instead of adding it twice. Null, an item of
// another view, or one missing from this view's list takes the ordinary path.
void HCTabView::insertTabViewItem(const plat::Ref<plat::TabViewItem>& item, std::size_t index)
{
    if (!item || item->tabView().get() != this) {
        TabView::insertTabViewItem(item, index);
        return;
    }
    const std::uint64_t found = indexOfTabViewItem(*item);
    if (found == plat::NotFound) {
        TabView::insertTabViewItem(item, index);
        return;
    }
    // Moving item 0 to index 3 asks for place 2, as taking it out shifts the later items down by
    // one. Moving item 3 to index 1 asks for place 1 unchanged.
    const auto from = static_cast<std::size_t>(found);
    if (from == index)
        return;
    // The index counts the places before the item is taken out.
    reorderTabViewItem(from, from < index ? index - 1 : index);
    _layoutTabs();
    setNeedsDisplay(true);
}

plat::Ref<plat::View> HCTabView::_findFirstValidKeyViewStartingFrom(
    const plat::Ref<plat::View>& view, plat::TabViewItem& item)
{
    if (!view)
        return nullptr;
    if (view->acceptsFirstResponder())
        return view;
    // Looks a single step ahead and accepts the next key view only inside the item's own view, so
    // the focus does not leave the tab's content.
    plat::Ref<plat::View> next = view->nextValidKeyView();
    if (next && item.view() && next->isDescendantOf(*item.view()))
        return next;
    return nullptr;
}

void HCTabView::_windowChangedKeyState()
{
    // Calls View's version by name, passing over TabView.
    View::_windowChangedKeyState();
}

bool HCTabView::_wantsKeyDownForEvent(const plat::Ref<plat::Event>& event)
{
    if (!event || event->type() != plat::EventType::KeyDown)
        return false;
    const Arrow arrow = arrowOf(*event);
    if (arrow == Arrow::None)
        return false;
    // Without tabs every arrow is claimed. With tabs only those across the row are: for tabs side
    // by side, Up and Down give true, Left and Right false.
    if (!_hasTabs())
        return true;
    const bool vertical = arrow == Arrow::Up || arrow == Arrow::Down;
    return _hasHorizontalOrientation() ? vertical : !vertical;
}

bool HCTabView::isFirstResponder() const
{
    plat::Ref<plat::Window> window = this->window();
    // True only for the tab view itself, not for a view inside it that has the focus.
    return window && window->firstResponder().get() == this;
}

void HCTabView::handToCommands()
{
    // Uses the application's current event, not the sender of the move. Without an event nothing
    // happens, and a key no command takes is dropped.
    if (plat::Ref<plat::Event> event = plat::Application::shared()->currentEvent())
        (void)HCServices::handleKeyEquivalentWithCommands(*event);
}

void HCTabView::moveLeft(const plat::Ref<plat::Object>& sender)
{
    if (_hasTabs() && _hasHorizontalOrientation() && isFirstResponder())
        TabView::moveLeft(sender);
    else
        handToCommands();
}

void HCTabView::moveRight(const plat::Ref<plat::Object>& sender)
{
    if (_hasTabs() && _hasHorizontalOrientation() && isFirstResponder())
        TabView::moveRight(sender);
    else
        handToCommands();
}

void HCTabView::moveUp(const plat::Ref<plat::Object>& sender)
{
    if (_hasTabs() && !_hasHorizontalOrientation() && isFirstResponder())
        TabView::moveUp(sender);
    else
        handToCommands();
}

void HCTabView::moveDown(const plat::Ref<plat::Object>& sender)
{
    if (_hasTabs() && !_hasHorizontalOrientation() && isFirstResponder())
        TabView::moveDown(sender);
    else
        handToCommands();
}

// Tab view item ----------------------------------------------------------------------------------

plat::Ref<HCTabViewItem> HCTabViewItem::create(plat::Value identifier)
{
    return plat::makeObject<HCTabViewItem>(std::move(identifier));
}

std::int32_t HCTabViewItem::preferredRodStyle() const
{
    // An accessory view overrides the stored style, and a stored 0 counts as unset and gives 1.
    // The stored value stays untouched, so this choice is not archived.
    if (m_accessoryView)
        return 2;
    return m_rodStyle != 0 ? m_rodStyle : 1;
}

plat::Ref<plat::Color> HCTabViewItem::_labelColor() const
{
    plat::Ref<plat::TabView> tabView = this->tabView();
    // An item not in a tab view takes the current appearance instead.
    const plat::ColorLook look = (tabView ? tabView->effectiveAppearance() : plat::Appearance::current())->look();
    if (tabState() == plat::TabState::Pressed)
        return plat::Color::systemColorNamed("whiteColor", look);
    return plat::Color::systemColorNamed("controlTextColor", look);
}

void HCTabViewItem::encodeWithCoder(plat::Coder& coder) const
{
    TabViewItem::encodeWithCoder(coder);
    if (coder.allowsKeyedCoding()) {
        coder.encodeInt32(HCTabView::staticClass().version(), VersionKey);
        coder.encodeInt32(m_rodStyle, RodStyleKey);
        return;
    }
    // Unkeyed values are read back by position, so this must stay after the base class's data, as
    // in initWithCoder.
    coder.encodeValues("i", &m_rodStyle);
}

plat::Ref<HCTabViewItem> HCTabViewItem::createWithCoder(plat::Coder& coder)
{
    auto item = plat::makeObject<HCTabViewItem>(plat::Value());
    return item->initWithCoder(coder) ? item : nullptr;
}

bool HCTabViewItem::initWithCoder(plat::Coder& coder)
{
    if (!TabViewItem::initWithCoder(coder))
        return false;
    if (coder.allowsKeyedCoding()) {
        m_rodStyle = coder.decodeInt32ForKey(RodStyleKey);
        (void)coder.decodeInt32ForKey(VersionKey);
        return !coder.failed();
    }
    // The style is read only for a version above 1: version 2 reads it, while version 1 or none
    // takes style 1 and reads nothing, so the position in the archive stays right for what
    // follows.
    const std::int64_t version = coder.versionForClassName(ArchivedItemName);
    if (version != static_cast<std::int64_t>(plat::NotFound) && version > 1)
        coder.decodeValues("i", &m_rodStyle);
    else
        m_rodStyle = 1;
    return !coder.failed();
}
