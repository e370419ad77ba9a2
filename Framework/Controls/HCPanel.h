#pragma once

#include "Framework/Controls/Internal/HCWindowLook.h"
#include "Platform/UI/Panel.h"

#include <string>

class HCDFRController;
namespace plat {
class VisualEffectView;
}

/// The framework's panel: the framework look of `HCWindow` (main appearance, no desktop tinting,
/// smoothed title and toolbar text), a simpler HUD look (the dark appearance over an ultra-dark
/// blurred background, no accessory) and a touch bar made by a controller class named by string.
/// Only a class registered under that name that is an `HCDFRController` (or a subclass) is ever
/// made; any other name gives no bar. Of the framework's style bits (`HCWindow.h`) it keeps all
/// out of the platform's mask and takes `HCHUDWindowMask` as turning its HUD look on.
class HCPanel : public HCWindowLook<plat::Panel> {
    PLAT_OBJECT(HCPanel, plat::Panel)
public:
    static plat::Ref<HCPanel> create(const plat::Rect& contentRect, std::uint64_t styleMask,
        plat::BackingStoreType backing = plat::BackingStoreType::Buffered, plat::Defer defer = plat::Defer::Yes,
        const plat::Ref<plat::Screen>& screen = nullptr);
    /// The platform's panel from the archive, then the framework look; the archived framework
    /// style bits and touch-bar controller class name then take effect as for a made panel.
    static plat::Ref<HCPanel> createWithCoder(plat::Coder& coder);
    void encodeWithCoder(plat::Coder& coder) const override;
    ~HCPanel() override;

    std::uint64_t frameworkStyleMask() const { return styleMask() | m_frameworkStyle; }
    void setStyleMask(std::uint64_t mask) override;

    void awakeFromNib() override;
    void _commonInit();
    void setTitle(std::string title) override;

    bool useHUDStyle() const { return m_useHUDStyle; }
    void setUseHUDStyle(bool use);
    void setContentView(const plat::Ref<plat::View>& view) override;
    void _installEffectView();
    void _removeEffectView();
    const plat::Ref<plat::VisualEffectView>& backgroundEffectView() const { return m_backgroundEffectView; }

    /// The controller's bar; the controller is made on the first request when a class name is set
    /// (a name that makes nothing is tried again next time).
    plat::Ref<plat::TouchBar> touchBar() override;
    const plat::Ref<HCDFRController>& dfrController() const { return m_dfrController; }
    void setDfrController(plat::Ref<HCDFRController> controller);
    const std::string& dfrControllerClassName() const { return m_dfrControllerClassName; }
    void setDfrControllerClassName(std::string name) { m_dfrControllerClassName = std::move(name); }

protected:
    HCPanel(const plat::Rect& contentRect, std::uint64_t styleMask, plat::BackingStoreType backing, plat::Defer defer,
        const plat::Ref<plat::Screen>& screen);
    /// For subclasses' `create`: the platform's set-up, then the framework's.
    void initPanel(plat::Defer defer);
    bool initWithCoder(plat::Coder& coder) override;

private:
    bool m_useHUDStyle {};
    plat::Ref<HCDFRController> m_dfrController;
    std::string m_dfrControllerClassName;
    plat::Ref<plat::VisualEffectView> m_backgroundEffectView;
    std::uint64_t m_frameworkStyle {};
};

/// A panel that can become key.
class HCKeyablePanel : public HCPanel {
    PLAT_OBJECT(HCKeyablePanel, HCPanel)
public:
    static plat::Ref<HCKeyablePanel> create(const plat::Rect& contentRect, std::uint64_t styleMask,
        plat::BackingStoreType backing = plat::BackingStoreType::Buffered, plat::Defer defer = plat::Defer::Yes,
        const plat::Ref<plat::Screen>& screen = nullptr);
    static plat::Ref<HCKeyablePanel> createWithCoder(plat::Coder& coder);
    bool canBecomeKeyWindow() const override { return true; }

protected:
    using HCPanel::HCPanel;
};
