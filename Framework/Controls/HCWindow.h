#pragma once

#include "Framework/Controls/Internal/HCWindowLook.h"
#include "Platform/UI/Window.h"

#include <string_view>

class HCHUDTitlebarAccessoryViewController;
namespace plat {
class VisualEffectView;
}

inline constexpr std::string_view HCWindowWillChangeFirstResponderNotification
    = "HCWindowWillChangeFirstResponderNotification";
inline constexpr std::string_view HCWindowDidChangeFirstResponderNotification
    = "HCWindowDidChangeFirstResponderNotification";
inline constexpr std::string_view HCContainerViewBeginFocusUpdates = "HCContainerViewBeginFocusUpdates";
inline constexpr std::string_view HCContainerViewEndFocusUpdates = "HCContainerViewEndFocusUpdates";

/// The framework's style bits. They are the framework's own: `HCWindow` keeps them beside the
/// platform's style mask and never hands them to the platform (whose bits from 0x8000 up mean
/// other things elsewhere). What each turns on:
/// - `HCHUDWindowMask`: the window is a HUD window (`setUseHUDStyle:` YES) from its making on.
/// - `HCInspectorMask`: its HUD title bar shows the inspector button (`setDisplayInspectorButton:`).
/// - `HCLargeMetricsMask`: the controls the framework puts in its title bar take the regular
///   control size instead of the small one.
inline constexpr std::uint64_t HCHUDWindowMask = 0x8000;
inline constexpr std::uint64_t HCInspectorMask = 0x10000;
inline constexpr std::uint64_t HCLargeMetricsMask = 0x20000;
inline constexpr std::uint64_t HCFrameworkStyleMask = HCHUDWindowMask | HCInspectorMask | HCLargeMetricsMask;

/// The framework's window: the main appearance on the window and its title-bar buttons, no
/// desktop tinting, title and toolbar text smoothed against the window background. It can turn
/// itself into a HUD window (a floating dark window with a blurred or translucent background
/// and a title-bar accessory carrying the title, an optional menu and an optional inspector
/// button), announces its first-responder changes, keeps the space bar from clicking a few kinds
/// of control, and relays focus-update requests to the container views inside it. It owns its
/// effect view and accessory.
class HCWindow : public HCWindowLook<plat::Window> {
    PLAT_OBJECT(HCWindow, plat::Window)
public:
    static plat::Ref<HCWindow> create(const plat::Rect& contentRect, std::uint64_t styleMask,
        plat::BackingStoreType backing = plat::BackingStoreType::Buffered, plat::Defer defer = plat::Defer::Yes,
        const plat::Ref<plat::Screen>& screen = nullptr);
    /// The platform's window from the archive, then the framework look, then not movable by its
    /// background; the archived framework style bits then take effect as in `create`. The HUD's
    /// blurred background and accessory are not archived: they come with the HUD look.
    static plat::Ref<HCWindow> createWithCoder(plat::Coder& coder);
    void encodeWithCoder(plat::Coder& coder) const override;
    ~HCWindow() override;

    /// The platform's style bits and the framework's together.
    std::uint64_t frameworkStyleMask() const { return styleMask() | m_frameworkStyle; }
    /// The platform's bits go to the platform; the framework's are kept and take effect.
    void setStyleMask(std::uint64_t mask) override;

    void awakeFromNib() override;
    void _commonInit();

    bool useHUDStyle() const { return m_useHUDStyle; }
    void setUseHUDStyle(bool use);
    /// 0: a blurred background (an ultra-dark effect view), 1: black at `backgroundOpacity`, 2:
    /// black; other values change nothing.
    std::int32_t HUDStyle() const { return m_HUDStyle; }
    void setHUDStyle(std::int32_t style);
    double backgroundOpacity() const { return m_backgroundOpacity; }
    void setBackgroundOpacity(double opacity);
    void updateToHUDStyle();
    void installEffectView();
    void removeEffectView();
    void installTranslucidView(float alpha);
    void removeTranslucidView();
    void _makeHUD();
    /// The accessory's menu; null when there is no accessory.
    plat::Ref<plat::Menu> HUDMenu() const;
    /// Nothing without an accessory.
    void setHUDMenu(const plat::Ref<plat::Menu>& menu);
    bool displayInspectorButton() const { return m_displayInspectorButton; }
    void setDisplayInspectorButton(bool display);
    const plat::Ref<plat::VisualEffectView>& backgroundEffectView() const { return m_backgroundEffectView; }
    const plat::Ref<HCHUDTitlebarAccessoryViewController>& titlebarAccessory() const { return m_toolBarViewController; }

    void setContentView(const plat::Ref<plat::View>& view) override;
    void setTitle(std::string title) override;

    void beginContainerViewFocusUpdate();
    void endContainerViewFocusUpdate();
    /// YES when the window is key, its sheet is key, or the key window is a child of it.
    bool hasKeyAppearance() const;
    void setLevel(std::int64_t level) override;

protected:
    HCWindow(const plat::Rect& contentRect, std::uint64_t styleMask, plat::BackingStoreType backing, plat::Defer defer,
        const plat::Ref<plat::Screen>& screen);
    bool initWithCoder(plat::Coder& coder) override;
    void _setFirstResponder(const plat::Ref<plat::Responder>& responder) override;
    void _resetFirstResponder() override;
    /// The space bar does not click a tab view, a slider, a segmented scrubber or a table view
    /// without a cell of its own (one whose cell is the plain cell every control starts with: a
    /// table's, unless a host gave it another); every other key goes as the platform decides.
    bool _processKeyboardUIKey(const plat::Ref<plat::Event>& event) override;

private:
    void applyFrameworkStyle(std::uint64_t previous);

    bool m_useHUDStyle {};
    bool m_displayInspectorButton {};
    plat::Ref<plat::VisualEffectView> m_backgroundEffectView;
    plat::Ref<HCHUDTitlebarAccessoryViewController> m_toolBarViewController;
    std::int32_t m_HUDStyle {};
    double m_backgroundOpacity { 0.85 };
    std::uint64_t m_frameworkStyle {};
};
