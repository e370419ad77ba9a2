#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Forward.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/Window.h"

namespace plat {
class Color;
class VisualEffectView;
} // namespace plat

// What the framework's window and panel share of their look.

/// The main appearance on the window and its three standard title-bar buttons.
void HCApplyMainAppearance(plat::Window& window);
/// Opts the window out of desktop tinting once it has a window number.
void HCDisableDesktopTinting(plat::Window& window);
/// The colour title and toolbar text is smoothed against: the platform's window background.
plat::Ref<plat::Color> HCFontSmoothingBackgroundColor();
/// Makes the ultra-dark blurred background once (in `effectView`) and puts it under everything in
/// the window's content view, at the content's size and following it.
void HCInstallEffectView(plat::Window& window, plat::Ref<plat::VisualEffectView>& effectView);
/// Takes the background out and lets it go.
void HCRemoveEffectView(plat::Ref<plat::VisualEffectView>& effectView);

/// The operations the framework's window and panel share over their platform class: desktop
/// tinting given up before every ordering in (and once more after it, since a deferred window gets
/// its number only as it is ordered in), and toolbar text smoothed against the window background.
template <class Base> class HCWindowLook : public Base {
public:
    void _disableDesktopTinting() { HCDisableDesktopTinting(*this); }
    void orderWindow(plat::WindowOrderingMode mode, std::int64_t relativeTo) override
    {
        if (mode == plat::WindowOrderingMode::Out) {
            Base::orderWindow(mode, relativeTo);
            return;
        }
        _disableDesktopTinting();
        Base::orderWindow(mode, relativeTo);
        _disableDesktopTinting();
    }
    void orderFront(const plat::Ref<plat::Object>& sender) override
    {
        _disableDesktopTinting();
        Base::orderFront(sender);
    }
    void makeKeyWindow() override
    {
        _disableDesktopTinting();
        Base::makeKeyWindow();
    }
    void makeKeyAndOrderFront(const plat::Ref<plat::Object>& sender) override
    {
        _disableDesktopTinting();
        Base::makeKeyAndOrderFront(sender);
    }
    void setToolbar(const plat::Ref<plat::Toolbar>& toolbar) override
    {
        Base::setToolbar(toolbar);
        if (toolbar)
            toolbar->_toolbarView()->setFontSmoothingBackgroundColor(HCFontSmoothingBackgroundColor());
    }
    /// Always NO; window modules still set it.
    bool snapsToEdges() const { return false; }
    void setSnapsToEdges(bool) { }

protected:
    using Base::Base;
    /// The frame view's title text smoothed against the window background.
    void smoothTitleText()
    {
        if (const plat::Ref<plat::WindowTitleField>& field = this->frameView()->_titleTextField())
            field->setFontSmoothingBackgroundColor(HCFontSmoothingBackgroundColor());
    }
};
