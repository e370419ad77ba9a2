#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Menu.h"

#include <vector>

class HCCommandsController;

/// Stands as the delegate of a menu that already had one, so the command registry hears of menu
/// updates while the menu's own delegate keeps receiving its calls. Each call goes to the
/// delegate saved for the menu when that delegate implements it (asked with
/// `respondsToSelector`); a question it does not implement stays unanswered, so the menu keeps
/// its items and key equivalents. `menuNeedsUpdate` then always reaches the registry. Owned by
/// the registry, which it refers to weakly.
class HCMenuDelegateDispatcher : public plat::Object, public plat::MenuDelegate {
    PLAT_OBJECT(HCMenuDelegateDispatcher, plat::Object)
public:
    /// One saved delegate: the menu and the delegate it had, both held, matched by identity.
    struct Entry {
        plat::Ref<plat::Menu> menu;
        plat::Ref<plat::Object> delegate;
    };

    /// An empty delegate table and no registry.
    static plat::Ref<HCMenuDelegateDispatcher> create() { return plat::makeObject<HCMenuDelegateDispatcher>(); }
    /// An empty table, referring to the registry.
    static plat::Ref<HCMenuDelegateDispatcher> create(const plat::Ref<HCCommandsController>& controller);

    plat::Ref<HCCommandsController> controller() const { return m_controller.lock(); }
    void setController(const plat::Ref<HCCommandsController>& controller) { m_controller = controller; }
    const std::vector<Entry>& delegateTable() const { return m_delegateTable; }
    void setDelegateTable(std::vector<Entry> table) { m_delegateTable = std::move(table); }
    /// Saves the menu's delegate (replacing one saved before for that menu).
    void setDelegateForMenu(const plat::Ref<plat::Object>& delegate, const plat::Ref<plat::Menu>& menu);
    /// The delegate saved for the menu; null when none is.
    plat::Ref<plat::Object> delegateForMenu(const plat::Menu& menu) const;

    void menuNeedsUpdate(plat::Menu& menu) override;
    std::optional<std::int64_t> numberOfItemsInMenu(plat::Menu& menu) override;
    bool menuUpdateItem(plat::Menu& menu, plat::MenuItem& item, std::int64_t index, bool shouldCancel) override;
    std::optional<bool> menuHasKeyEquivalent(
        plat::Menu& menu, const plat::Event& event, plat::Ref<plat::Object>* target, plat::Selector* action) override;
    void menuWillOpen(plat::Menu& menu) override;
    void menuDidClose(plat::Menu& menu) override;
    void menuWillHighlightItem(plat::Menu& menu, plat::MenuItem* item) override;
    std::optional<plat::Rect> confinementRectForMenu(plat::Menu& menu, const plat::Screen* screen) override;

    /// Every call: each is answered, or left unanswered for the saved delegate's sake.
    bool implementsMenuDelegateCall(plat::MenuDelegateCall call) const override;
    bool respondsToSelector(plat::Selector selector) const override;

protected:
    HCMenuDelegateDispatcher() = default;

private:
    /// The saved delegate of the menu when it implements the call; null otherwise.
    plat::MenuDelegate* savedDelegate(
        const plat::Menu& menu, plat::MenuDelegateCall call, plat::Ref<plat::Object>* keep) const;

    plat::Weak<HCCommandsController> m_controller;
    std::vector<Entry> m_delegateTable;
};
