#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ViewController.h"

#include <string_view>

class HCButton;
class HCPopUpButton;
class HCTextField;
namespace plat {
class Color;
class LayoutConstraint;
class Menu;
} // namespace plat

/// The HUD window's title-bar accessory, at the right of the title bar: the window's title, a
/// menu button showing the HUD menu, and an inspector button sending `inspect:` up the responder
/// chain. Its view comes from the framework nib of its name, whose outlets it holds weakly. While
/// its view shows, it follows every window's resizes to keep the view as wide as the title bar
/// beside the close button; the observation ends when the view disappears or the controller goes.
class HCHUDTitlebarAccessoryViewController : public plat::TitlebarAccessoryViewController {
    PLAT_OBJECT(HCHUDTitlebarAccessoryViewController, plat::TitlebarAccessoryViewController)
public:
    static constexpr std::string_view NibName = "HCHUDTitlebarAccessoryViewController";
    static plat::Ref<HCHUDTitlebarAccessoryViewController> create(
        std::string nibName = std::string(NibName), plat::Ref<plat::Bundle> bundle = nullptr);
    /// Registers the framework nib that makes the accessory's view; start-up calls it.
    static void registerNib();

    plat::Ref<HCButton> inspectorButton() const { return m_inspectorButton.lock(); }
    void setInspectorButton(plat::Ref<HCButton> button) { m_inspectorButton = button; }
    /// The pop-up button that shows the HUD menu.
    plat::Ref<HCPopUpButton> menuButton() const { return m_menuButton.lock(); }
    void setMenuButton(plat::Ref<HCPopUpButton> button) { m_menuButton = button; }
    /// The window's title.
    plat::Ref<HCTextField> titleTextField() const { return m_titleTextField.lock(); }
    void setTitleTextField(plat::Ref<HCTextField> field) { m_titleTextField = field; }
    const plat::Ref<plat::LayoutConstraint>& titleRightMarginConstraint() const { return m_titleRightMarginConstraint; }
    void setTitleRightMarginConstraint(plat::Ref<plat::LayoutConstraint> constraint);
    const plat::Ref<plat::LayoutConstraint>& menuTrailingConstraint() const { return m_menuTrailingConstraint; }
    void setMenuTrailingConstraint(plat::Ref<plat::LayoutConstraint> constraint);

    void awakeFromNib() override;
    void viewWillAppear() override;
    void viewWillDisappear() override;
    /// Another window's resize; the width is worked out again from this accessory's window.
    void windowDidResize(const plat::Notification& notification);

    /// The menu button's menu; null without one.
    plat::Ref<plat::Menu> HUDMenu() const;
    /// Gives the menu button the menu; shows and enables it with a menu, hides and disables it
    /// without.
    void setHUDMenu(const plat::Ref<plat::Menu>& menu);
    bool displayInspectorButton() const { return m_displayInspectorButton; }
    void setDisplayInspectorButton(bool display);
    void _inspect(const plat::Ref<plat::Object>& sender);
    /// The title's right margin: the buttons shown, their widths and their gaps.
    void _updateTitleContraints();
    void _setTitle(const std::string& title);

    /// The colour the title's text is smoothed against.
    void setTitleFontSmoothingBackgroundColor(plat::Ref<plat::Color> color);
    /// Regular-size buttons instead of small ones (windows with large metrics).
    void setUsesLargeMetrics(bool large);

protected:
    using TitlebarAccessoryViewController::TitlebarAccessoryViewController;

private:
    void sizeToTitlebar();

    bool m_displayInspectorButton {};
    plat::Weak<HCButton> m_inspectorButton;
    plat::Weak<HCPopUpButton> m_menuButton;
    plat::Weak<HCTextField> m_titleTextField;
    plat::Ref<plat::LayoutConstraint> m_titleRightMarginConstraint;
    plat::Ref<plat::LayoutConstraint> m_menuTrailingConstraint;
    plat::Ref<plat::Menu> m_menu;
    plat::ObserverToken m_resizeObservation;
};
