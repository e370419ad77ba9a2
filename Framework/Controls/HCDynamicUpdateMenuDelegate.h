#pragma once

#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Menu.h"

#include <vector>

/// Shows the items of a menu that were hidden when it was first updated only while Option is
/// held: hidden when the menu opens without Option, shown as soon as Option goes down while it is
/// open (a before-waiting observer of the event-tracking turns reads the modifiers), and shown
/// again once the menu has closed. The application makes one for its last menu and keeps it.
/// Its calls may come twice for one menu event (from the menu as its delegate and from the
/// application's own observer of the menu); they are harmless when repeated.
class HCDynamicUpdateMenuDelegate : public plat::Object, public plat::MenuDelegate {
    PLAT_OBJECT(HCDynamicUpdateMenuDelegate, plat::Object)
public:
    static plat::Ref<HCDynamicUpdateMenuDelegate> create() { return plat::makeObject<HCDynamicUpdateMenuDelegate>(); }
    ~HCDynamicUpdateMenuDelegate() override;

    /// The first time only: records the items hidden now, in menu order.
    void menuNeedsUpdate(plat::Menu& menu) override;
    /// Hides or shows the recorded items for the modifiers now and starts following them.
    void menuWillOpen(plat::Menu& menu) override;
    /// Stops following the modifiers and shows the recorded items.
    void menuDidClose(plat::Menu& menu) override;
    /// Shows the recorded items when Option is held or `force` is set, else hides them; items
    /// already so are left alone.
    void _dynamicMenusUpdate(bool force);

    bool isSetupComplete() const { return m_setupComplete; }
    const std::vector<plat::Ref<plat::MenuItem>>& menusToReveal() const { return m_menusToReveal; }
    /// Whether the modifiers are being followed (the menu is open).
    bool hasDynamicMenuObserver() const { return m_dynamicMenuObserver != nullptr; }

protected:
    HCDynamicUpdateMenuDelegate() = default;

private:
    bool m_setupComplete {};
    plat::Ref<plat::RunLoopObserver> m_dynamicMenuObserver;
    std::vector<plat::Ref<plat::MenuItem>> m_menusToReveal;
};
