#pragma once

#include "Platform/UI/TabView.h"

#include <cstdint>

/// The framework's tab view: small bold labels along the top, no background, a rod style and a
/// bezel switch. Moving an item it already holds reorders it quietly. Arrow keys it does not use
/// for moving between tabs go to the command registry, so the host's shortcuts on plain arrows
/// keep working while it has the focus. The tab view of the tab modules; hosts use it too.
class HCTabView : public plat::TabView {
    PLAT_OBJECT(HCTabView, plat::TabView)
public:
    /// Bold system font of 9 points, tabs on top with a bezel, no background, small controls,
    /// rod style 1 and the bezel shown.
    static plat::Ref<HCTabView> create(const plat::Rect& frame);
    /// The platform's decoded settings, with rod style 0 and no bezel.
    static plat::Ref<HCTabView> createWithCoder(plat::Coder& coder);

    bool isOpaque() const override { return false; }

    std::int32_t _rodStyle() const { return m_rodStyle; }
    /// Stores a different style and lays the tabs out again.
    void _changeRodStyle(std::int32_t style);
    bool showsBezel() const { return m_showBezel; }
    /// Stores a different flag, draws the background as it says, and lays the tabs out again.
    void setShowsBezel(bool flag);

    /// An item of another tab view (or none) is inserted by the platform; one of this tab view
    /// moves to `index` (counted before it is taken out), nothing else happening.
    void insertTabViewItem(const plat::Ref<plat::TabViewItem>& item, std::size_t index) override;
    /// The view itself when it takes first responder, else its next valid key view when that
    /// lies in the item's view; otherwise null.
    plat::Ref<plat::View> _findFirstValidKeyViewStartingFrom(
        const plat::Ref<plat::View>& view, plat::TabViewItem& item) override;
    /// Only the plain view's reaction: the platform tab view's own is skipped.
    void _windowChangedKeyState() override;
    /// YES for an arrow key the tab view does not use to move between tabs.
    bool _wantsKeyDownForEvent(const plat::Ref<plat::Event>& event) override;
    /// The platform's move between tabs in a row (Left, Right) or a column (Up, Down) while the
    /// tab view is first responder; any other arrow goes to the command registry.
    void moveLeft(const plat::Ref<plat::Object>& sender) override;
    void moveRight(const plat::Ref<plat::Object>& sender) override;
    void moveUp(const plat::Ref<plat::Object>& sender) override;
    void moveDown(const plat::Ref<plat::Object>& sender) override;

protected:
    explicit HCTabView(const plat::Rect& frame)
        : TabView(frame)
    {
    }
    void initHCTabView();

private:
    bool isFirstResponder() const;
    static void handToCommands();

    std::int32_t m_rodStyle {};
    bool m_showBezel {};
};

/// The framework's tab view item: a preferred rod style, an accessory view and its own archive
/// keys (a version and the rod style). The default item of the tab modules.
class HCTabViewItem : public plat::TabViewItem {
    PLAT_OBJECT(HCTabViewItem, plat::TabViewItem)
public:
    static plat::Ref<HCTabViewItem> create(plat::Value identifier = {});
    static plat::Ref<HCTabViewItem> createWithCoder(plat::Coder& coder);

    /// Shown beside the tab's label by the tab module that sets it; owned.
    const plat::Ref<plat::View>& accessoryView() const { return m_accessoryView; }
    void setAccessoryView(plat::Ref<plat::View> view) { m_accessoryView = std::move(view); }
    /// 2 with an accessory view; otherwise the stored style, or 1 when none is stored (0).
    std::int32_t preferredRodStyle() const;
    void setPreferredRodStyle(std::int32_t style) { m_rodStyle = style; }
    /// White while the tab is pressed, the control text colour otherwise.
    plat::Ref<plat::Color> _labelColor() const override;

    /// The platform's part, then the version (`HCTabView`'s, 3) and the rod style; the
    /// sequential form adds the rod style alone.
    void encodeWithCoder(plat::Coder& coder) const override;

protected:
    explicit HCTabViewItem(plat::Value identifier)
        : TabViewItem(std::move(identifier))
    {
    }
    bool initWithCoder(plat::Coder& coder);

private:
    plat::Ref<plat::View> m_accessoryView;
    std::int32_t m_rodStyle {};
};
