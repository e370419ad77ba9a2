#pragma once

#include "Platform/UI/Menu.h"

/// The framework's menu: a platform menu with a HUD flag that starts cleared and that nothing else
/// reads or changes. The command editor makes its menus of this class.
class HCMenu : public plat::Menu {
    PLAT_OBJECT(HCMenu, plat::Menu)
public:
    static plat::Ref<HCMenu> create() { return create(std::string()); }
    static plat::Ref<HCMenu> create(std::string title);
    static plat::Ref<HCMenu> createWithCoder(plat::Coder& coder);

    bool isHUD() const { return m_isHUD; }
    /// Does nothing, as the platform menus' operation of that name does.
    void installQorMenuImpl() { }

protected:
    explicit HCMenu(std::string title);

private:
    bool m_isHUD {};
};

/// The framework's menu item; it adds nothing to the platform's. The diagnostics item is one.
class HCMenuItem : public plat::MenuItem {
    PLAT_OBJECT(HCMenuItem, plat::MenuItem)
public:
    static plat::Ref<HCMenuItem> create(
        std::string title = {}, plat::Selector action = {}, std::string keyEquivalent = {})
    {
        return plat::makeObject<HCMenuItem>(std::move(title), action, std::move(keyEquivalent));
    }
    static plat::Ref<HCMenuItem> createWithCoder(plat::Coder& coder);

protected:
    using plat::MenuItem::MenuItem;
};
