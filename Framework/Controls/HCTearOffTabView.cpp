/*
 * Records which optional tear-off calls the delegate answers, and holds back tab selection while a
 * layout is being read. setDelegate refreshes the recorded flags, which the owner of the drag can
 * read through capabilities. The selection switch is a single static shared by all tab views of
 * this class: insertTabViewItem may clear it around the inherited insert, and
 * selectTabViewItemAtIndex obeys it. Dragging is a separate flag that stays off until
 * setCanDragTabs turns it on.
 */
#include "Framework/Controls/HCTearOffTabView.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCServices.h"

HC_DEFINE_CLASS(HCTearOffTabView)

namespace {

bool& allowSelection()
{
    // One value for the whole class: while one tab view has it cleared, selection by index is
    // blocked in the others too. It is returned by reference so that callers can also write it.
    static bool s_allow = true;
    return s_allow;
}

bool answers(const plat::Ref<plat::Object>& delegate, const char* selector)
{
    return delegate && delegate->respondsToSelector(plat::Selector(selector));
}

} // namespace

bool HCTearOffTabViewDelegate::tabViewCanInsertTabViewItem(plat::TabView&, plat::TabViewItem&)
{
    return true;
}

bool HCTearOffTabViewDelegate::tabViewCanRemoveTabViewItem(plat::TabView&, plat::TabViewItem&)
{
    return true;
}

void HCTearOffTabViewDelegate::tabViewDidReorderTabViewItem(plat::TabView&, plat::TabViewItem&)
{
}

plat::Ref<plat::TabView> HCTearOffTabViewDelegate::tabViewStartDraggingTabViewItem(plat::TabView&, plat::TabViewItem&)
{
    return nullptr;
}

void HCTearOffTabViewDelegate::tabViewStopDraggingTabViewItem(plat::TabView&, plat::TabViewItem&, std::uint64_t)
{
}

plat::Ref<plat::Window> HCTearOffTabViewDelegate::tabViewCreateWindowForTabViewItem(plat::TabView&, plat::TabViewItem&)
{
    return nullptr;
}

plat::Ref<HCTearOffTabView> HCTearOffTabView::create(const plat::Rect& frame)
{
    auto view = plat::makeObject<HCTearOffTabView>(frame);
    view->init();
    view->initHCTabView();
    return view;
}

plat::Ref<HCTearOffTabView> HCTearOffTabView::createWithCoder(plat::Coder& coder)
{
    auto view = plat::makeObject<HCTearOffTabView>(plat::Rect {});
    if (!view->initWithCoder(coder))
        return nullptr;
    view->_commonInit();
    return view;
}

void HCTearOffTabView::setDelegate(const plat::Ref<plat::Object>& delegate)
{
    HCTabView::setDelegate(delegate);
    // The answers are a snapshot taken now, so a delegate that changes what it responds to must be
    // set again. A null delegate clears these eight flags; canDragTabs is left as it was.
    m_capabilities.createsWindowForTabViewItem = answers(delegate, "tabView:createWindowForTabViewItem:");
    m_capabilities.stopsDragging = answers(delegate, "tabView:stopDraggingTabViewItem:withOperation:");
    m_capabilities.startsDragging = answers(delegate, "tabView:startDraggingTabViewItem:");
    m_capabilities.didReorder = answers(delegate, "tabView:didReorderTabViewItem:");
    m_capabilities.willRemove = answers(delegate, "tabView:willRemoveTabViewItem:");
    m_capabilities.canRemove = answers(delegate, "tabView:canRemoveTabViewItem:");
    m_capabilities.didInsert = answers(delegate, "tabView:didInsertTabViewItem:");
    m_capabilities.canInsert = answers(delegate, "tabView:canInsertTabViewItem:");
}

bool HCTearOffTabView::_allowSelection()
{
    return allowSelection();
}

void HCTearOffTabView::_setAllowSelection(bool allow)
{
    allowSelection() = allow;
}

void HCTearOffTabView::insertTabViewItem(const plat::Ref<plat::TabViewItem>& item, std::size_t index)
{
    // The earlier value is saved rather than assumed to be true, so a switch already cleared
    // through _setAllowSelection, or by an outer insert, is still cleared afterwards.
    const bool kept = allowSelection();
    // Asked in this order, so the layout manager is not made for a tab view that is no module's.
    if (!selectedTabViewItem() && HCServices::isTabModule(delegate().get()) && HCServices::isReadingLayout())
        allowSelection() = false;
    HCTabView::insertTabViewItem(item, index);
    allowSelection() = kept;
}

void HCTearOffTabView::selectTabViewItemAtIndex(std::size_t index)
{
    // A request made while the switch is off is dropped, not kept for later; whoever turns the
    // switch back on must select a tab itself.
    if (allowSelection())
        HCTabView::selectTabViewItemAtIndex(index);
}

bool HCTearOffTabView::shouldDelayWindowOrderingForEvent(const plat::Ref<plat::Event>& event)
{
    if (!event || !m_capabilities.canDragTabs)
        return false;
    // Over a tab the window is not raised at once, so a drag can begin from a window in the
    // background; elsewhere the click orders it as usual.
    return tabViewItemAtPoint(convertPointFromView(event->locationInWindow(), nullptr)) != nullptr;
}
