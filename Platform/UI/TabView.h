#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Font.h"
#include "Platform/UI/View.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class TabView;

/// Where the tabs go and what border the content gets, numbered as archives and hosts expect.
enum class TabViewType : int {
    TopTabsBezelBorder = 0,
    LeftTabsBezelBorder = 1,
    BottomTabsBezelBorder = 2,
    RightTabsBezelBorder = 3,
    NoTabsBezelBorder = 4,
    NoTabsLineBorder = 5,
    NoTabsNoBorder = 6,
};

/// How a tab shows, numbered as hosts expect.
enum class TabState : int { Selected = 0, Background = 1, Pressed = 2 };

/// One tab of a tab view: an identifier, a label and the view it shows (owned). The tab view
/// holds its items; an item's tab view is weak.
class TabViewItem : public Object {
    PLAT_OBJECT(TabViewItem, Object)
public:
    static Ref<TabViewItem> create(Value identifier = {});
    static Ref<TabViewItem> createWithCoder(Coder& coder);

    const Value& identifier() const { return m_identifier; }
    void setIdentifier(Value identifier) { m_identifier = std::move(identifier); }
    const std::string& label() const { return m_label; }
    void setLabel(std::string label);
    const std::string& toolTip() const { return m_toolTip; }
    void setToolTip(std::string toolTip) { m_toolTip = std::move(toolTip); }
    const Ref<View>& view() const { return m_view; }
    /// Replaces the view; the tab view shows the new one when the item is selected.
    void setView(Ref<View> view);
    Ref<View> initialFirstResponder() const { return m_initialFirstResponder.lock(); }
    void setInitialFirstResponder(const Ref<View>& view) { m_initialFirstResponder = view; }
    TabState tabState() const { return m_tabState; }
    Ref<TabView> tabView() const { return m_tabView.lock(); }

    /// The label's size in the tab view's font.
    Size sizeOfLabel(bool shouldTruncate) const;
    /// Draws the label in the rectangle, in `_labelColor`.
    virtual void drawLabel(bool shouldTruncate, const Rect& labelRect);
    /// The colour of the label: the selected-text colour on a selected tab, else the text colour.
    virtual Ref<Color> _labelColor() const;

    /// The identifier (strings and numbers only), label, tool tip and view.
    void encodeWithCoder(Coder& coder) const override;

protected:
    explicit TabViewItem(Value identifier)
        : m_identifier(std::move(identifier))
    {
    }
    /// Reads what `encodeWithCoder` wrote; a view of another kind is left out. NO when damaged.
    bool initWithCoder(Coder& coder);

private:
    friend class TabView;
    Value m_identifier;
    std::string m_label;
    std::string m_toolTip;
    Ref<View> m_view;
    Weak<View> m_initialFirstResponder;
    Weak<TabView> m_tabView;
    TabState m_tabState { TabState::Background };
};

/// What a tab view asks and tells its delegate. Each call is made only when the delegate answers
/// its selector.
class TabViewDelegate {
public:
    virtual ~TabViewDelegate() = default;
    /// "tabView:shouldSelectTabViewItem:": NO keeps the selection.
    virtual bool tabViewShouldSelectTabViewItem(TabView& tabView, TabViewItem* item);
    /// "tabView:willSelectTabViewItem:" and "tabView:didSelectTabViewItem:".
    virtual void tabViewWillSelectTabViewItem(TabView& tabView, TabViewItem* item);
    virtual void tabViewDidSelectTabViewItem(TabView& tabView, TabViewItem* item);
    /// "tabViewDidChangeNumberOfTabViewItems:".
    virtual void tabViewDidChangeNumberOfTabViewItems(TabView& tabView);
    /// "tabView:willRemoveTabViewItem:": before an item leaves (it is still in the list).
    virtual void tabViewWillRemoveTabViewItem(TabView& tabView, TabViewItem& item);
    /// "tabView:didInsertTabViewItem:": after an item came in (added, inserted or moved in).
    virtual void tabViewDidInsertTabViewItem(TabView& tabView, TabViewItem& item);
};

/// A view that shows one of several item views at a time, chosen by tabs along one side. The
/// first item added to a tab view without a selection is selected through `selectTabViewItemAtIndex`.
/// Selecting asks the delegate, swaps the item views (the selected one is the only subview,
/// filling `contentRect`) and moves the keyboard focus into the new item when it was in the old
/// one. Left and Right (tabs in a row) or Up and Down (tabs in a column) move between tabs while
/// the tab view is first responder. The delegate is weak.
///
/// Tabs on top, each as wide as its label plus 12 points on each side, centred; the bezel's top
/// edge runs through the tabs' middle:
///
///            ( One )( Two )( Three )          tab height: the font's line + 8
///     +-------------------------------------+
///     |  content: 7 inside the bezel,       |
///     |  below the tabs                     |
///     +-------------------------------------+
class TabView : public View {
    PLAT_OBJECT(TabView, View)
public:
    static Ref<TabView> create(const Rect& frame);
    /// The items (kinds checked: anything but a tab view item is left out), the selection (only
    /// an index inside the items), the type and settings.
    static Ref<TabView> createWithCoder(Coder& coder);

    // Items.
    const std::vector<Ref<TabViewItem>>& tabViewItems() const { return m_items; }
    std::size_t numberOfTabViewItems() const { return m_items.size(); }
    /// Null outside the items.
    Ref<TabViewItem> tabViewItemAtIndex(std::size_t index) const;
    /// By identity; `NotFound` when not an item of this tab view.
    std::uint64_t indexOfTabViewItem(const TabViewItem& item) const;
    std::uint64_t indexOfTabViewItemWithIdentifier(const Value& identifier) const;
    void addTabViewItem(const Ref<TabViewItem>& item);
    /// Inserts at `index`, limited to the number of items; an item of another tab view leaves it
    /// first. An item already here is not inserted twice.
    virtual void insertTabViewItem(const Ref<TabViewItem>& item, std::size_t index);
    void removeTabViewItem(const Ref<TabViewItem>& item);

    // Selection.
    const Ref<TabViewItem>& selectedTabViewItem() const { return m_selected; }
    void selectTabViewItem(const Ref<TabViewItem>& item);
    /// Nothing outside the items.
    virtual void selectTabViewItemAtIndex(std::size_t index);
    void selectTabViewItemWithIdentifier(const Value& identifier);
    void selectFirstTabViewItem(const Ref<Object>& sender);
    void selectLastTabViewItem(const Ref<Object>& sender);
    void selectNextTabViewItem(const Ref<Object>& sender);
    void selectPreviousTabViewItem(const Ref<Object>& sender);
    /// The item whose tab holds the point (the tab view's coordinates); null for none.
    Ref<TabViewItem> tabViewItemAtPoint(Point point) const;
    /// The tab's rectangle; zero outside the items or without tabs.
    Rect rectOfTabAtIndex(std::size_t index) const;

    // Look.
    TabViewType tabViewType() const { return m_type; }
    void setTabViewType(TabViewType type);
    const Ref<Font>& font() const { return m_font; }
    /// Null takes the system font of the control size.
    void setFont(Ref<Font> font);
    bool drawsBackground() const { return m_drawsBackground; }
    void setDrawsBackground(bool draws);
    ControlSize controlSize() const { return m_controlSize; }
    void setControlSize(ControlSize size);
    bool allowsTruncatedLabels() const { return m_allowsTruncatedLabels; }
    void setAllowsTruncatedLabels(bool allows) { m_allowsTruncatedLabels = allows; }
    /// Where the selected item's view goes.
    Rect contentRect() const;
    /// The smallest frame that shows every tab and some content.
    Size minimumSize() const;

    Ref<Object> delegate() const { return m_delegate.lock(); }
    virtual void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }

    // Keys and events.
    /// Left and Right, or Up and Down, select the previous and next tab.
    virtual void moveLeft(const Ref<Object>& sender);
    virtual void moveRight(const Ref<Object>& sender);
    virtual void moveUp(const Ref<Object>& sender);
    virtual void moveDown(const Ref<Object>& sender);
    void keyDown(const Ref<Event>& event) override;
    /// A press on a tab shows it pressed while the pointer stays on it and selects it on release.
    void mouseDown(const Ref<Event>& event) override;
    bool acceptsFirstResponder() const override { return _hasTabs(); }
    /// Lays the tabs out again (their look follows the key state), then passes the change on.
    void _windowChangedKeyState() override;

    bool isFlipped() const override { return true; }
    bool isOpaque() const override { return m_drawsBackground; }
    void drawRect(const Rect& dirtyRect) override;
    void resizeSubviewsWithOldSize(Size oldSize) override;
    void encodeWithCoder(Coder& coder) const override;

    // Hooks a subclass may change.
    /// Ends every initialiser: lays the tabs out and fits the selected view.
    virtual void _commonInit();
    /// Measures and places the tabs.
    virtual void _layoutTabs();
    /// Gives the selected item's view the content rectangle.
    virtual void _resizeSelectedTabViewItem();
    /// Whether the type shows tabs.
    virtual bool _hasTabs() const;
    /// Whether the tabs run in a row (top or bottom).
    virtual bool _hasHorizontalOrientation() const;
    /// Where keyboard focus goes when it enters `item`, starting from `view`: the first view along
    /// the key-view loop from it (itself included) that accepts first responder and lies in the
    /// item's view; null for none.
    virtual Ref<View> _findFirstValidKeyViewStartingFrom(const Ref<View>& view, TabViewItem& item);

protected:
    explicit TabView(const Rect& frame);
    void init();
    bool initWithCoder(Coder& coder);
    /// Moves an item to another place in the list, with no notices and nothing laid out.
    void reorderTabViewItem(std::size_t from, std::size_t to);

private:
    double tabHeight() const;
    Rect bezelRect() const;
    void showSelected(const Ref<TabViewItem>& previous);
    TabViewDelegate* answering(const char* selector) const;

    std::vector<Ref<TabViewItem>> m_items;
    Ref<TabViewItem> m_selected;
    std::vector<Rect> m_tabRects;
    Weak<Object> m_delegate;
    Ref<Font> m_font;
    TabViewType m_type { TabViewType::TopTabsBezelBorder };
    ControlSize m_controlSize { ControlSize::Regular };
    bool m_drawsBackground { true };
    bool m_allowsTruncatedLabels {};
    bool m_usesDefaultFont { true };
};

} // namespace plat
