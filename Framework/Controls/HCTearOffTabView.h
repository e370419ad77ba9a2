#pragma once

#include "Framework/Controls/HCTabView.h"

#include <cstdint>

/// What the tear-off tab module answers for its tab view. Every call is optional; the tab view
/// only records which ones its delegate answers (the module runs the drag and calls them itself).
/// The insert and remove notices are the platform tab view's.
class HCTearOffTabViewDelegate : public plat::TabViewDelegate {
public:
    /// "tabView:canInsertTabViewItem:".
    virtual bool tabViewCanInsertTabViewItem(plat::TabView& tabView, plat::TabViewItem& item);
    /// "tabView:canRemoveTabViewItem:".
    virtual bool tabViewCanRemoveTabViewItem(plat::TabView& tabView, plat::TabViewItem& item);
    /// "tabView:didReorderTabViewItem:".
    virtual void tabViewDidReorderTabViewItem(plat::TabView& tabView, plat::TabViewItem& item);
    /// "tabView:startDraggingTabViewItem:": the tab view, in a new window, that receives the tab.
    virtual plat::Ref<plat::TabView> tabViewStartDraggingTabViewItem(plat::TabView& tabView, plat::TabViewItem& item);
    /// "tabView:stopDraggingTabViewItem:withOperation:", with the drag operation's bits.
    virtual void tabViewStopDraggingTabViewItem(
        plat::TabView& tabView, plat::TabViewItem& item, std::uint64_t operation);
    /// "tabView:createWindowForTabViewItem:".
    virtual plat::Ref<plat::Window> tabViewCreateWindowForTabViewItem(plat::TabView& tabView, plat::TabViewItem& item);
};

/// The tab view of the tear-off tab modules. It records which tear-off calls its delegate
/// answers, and a class-wide switch keeps tabs from being selected while the workspace layout
/// manager reads a layout into an empty tab view of a tab module.
class HCTearOffTabView : public HCTabView {
    PLAT_OBJECT(HCTearOffTabView, HCTabView)
public:
    static plat::Ref<HCTearOffTabView> create(const plat::Rect& frame);
    static plat::Ref<HCTearOffTabView> createWithCoder(plat::Coder& coder);

    /// Which optional calls the delegate answers, in the flag word's order, and whether tabs may
    /// be dragged (NO until the module says so).
    struct Capabilities {
        bool createsWindowForTabViewItem {};
        bool stopsDragging {};
        bool startsDragging {};
        bool didReorder {};
        bool willRemove {};
        bool canRemove {};
        bool didInsert {};
        bool canInsert {};
        bool canDragTabs {};
    };
    const Capabilities& capabilities() const { return m_capabilities; }
    bool canDragTabs() const { return m_capabilities.canDragTabs; }
    void setCanDragTabs(bool can) { m_capabilities.canDragTabs = can; }

    /// Sets the platform's delegate, then records each capability.
    void setDelegate(const plat::Ref<plat::Object>& delegate) override;

    /// The class-wide selection switch; YES at start.
    static bool _allowSelection();
    static void _setAllowSelection(bool allow);

    /// Inserts by the framework tab view's rule (adding too), with the switch cleared meanwhile
    /// when the tab view has no selection, its delegate is a tab module and the layout manager is
    /// reading a layout; the switch then has its earlier value again.
    void insertTabViewItem(const plat::Ref<plat::TabViewItem>& item, std::size_t index) override;
    /// Selects only while the switch is on.
    void selectTabViewItemAtIndex(std::size_t index) override;
    /// YES only when tabs may be dragged and a tab lies under the event's pointer.
    bool shouldDelayWindowOrderingForEvent(const plat::Ref<plat::Event>& event) override;

protected:
    explicit HCTearOffTabView(const plat::Rect& frame)
        : HCTabView(frame)
    {
    }

private:
    Capabilities m_capabilities;
};
