#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/UI/Forward.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/VisualEffectView.h"
#include "Platform/UI/Window.h"

#include <cstdint>
#include <optional>

namespace plat {
class Color;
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
/// Writes the framework's style bits after the platform's archive of the window.
void HCEncodeFrameworkStyle(plat::Coder& coder, std::uint64_t frameworkStyle);
/// Reads them back (bits that are not the framework's are dropped); none when the archive is damaged.
std::optional<std::uint64_t> HCDecodeFrameworkStyle(plat::Coder& coder);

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
    /// The platform's archive of the window without the blurred background (code makes it again
    /// when the decoded window turns its HUD look on), then the framework's style bits.
    void encodeLook(
        plat::Coder& coder, const plat::Ref<plat::VisualEffectView>& effectView, std::uint64_t frameworkStyle) const
    {
        plat::Ref<plat::View> holder = effectView ? effectView->superview() : nullptr;
        if (holder)
            effectView->removeFromSuperview();
        Base::encodeWithCoder(coder);
        if (holder)
            holder->addSubview(effectView, plat::WindowOrderingMode::Below, nullptr);
        HCEncodeFrameworkStyle(coder, frameworkStyle);
    }
    /// The frame view's title text smoothed against the window background.
    void smoothTitleText()
    {
        if (const plat::Ref<plat::WindowTitleField>& field = this->frameView()->_titleTextField())
            field->setFontSmoothingBackgroundColor(HCFontSmoothingBackgroundColor());
    }
};
