/*
 * Implements the look that window classes share as free functions that act on the window or coder
 * passed in and keep no state here. The caller holds the effect view: installing fills that
 * reference or reuses it, removing clears it, so the two can alternate. The encode and decode
 * functions are a pair and must keep the same key, type code and place in the archive.
 */
#include "Framework/Controls/Internal/HCWindowLook.h"

#include "Framework/Controls/HCWindow.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/VisualEffectView.h"
#include "Platform/UI/Window.h"

using namespace plat;

void HCApplyMainAppearance(Window& window)
{
    const Ref<Appearance> main = Halcyon::mainAppearance();
    window.setAppearance(main);
    for (WindowButton button : { WindowButton::Close, WindowButton::Miniaturize, WindowButton::Zoom }) {
        if (Ref<View> view = window.standardWindowButton(button))
            view->setAppearance(main);
    }
}

void HCDisableDesktopTinting(Window& window)
{
    // At -1 nothing is set, so the call has to be repeated once the window has a number; the
    // second test makes further repeats do nothing.
    if (window.windowNumber() != -1 && !window.hasColorSensitiveUI())
        window.setHasColorSensitiveUI(true);
}

Ref<Color> HCFontSmoothingBackgroundColor()
{
    return Color::systemColorNamed("windowBackgroundColor");
}

void HCInstallEffectView(Window& window, Ref<VisualEffectView>& effectView)
{
    const Ref<View>& content = window.contentView();
    const Rect bounds = content ? content->bounds() : Rect {};
    if (!effectView) {
        effectView = VisualEffectView::create(bounds);
        effectView->setBlendingMode(VisualEffectBlendingMode::BehindWindow);
        effectView->setMaterial(VisualEffectMaterial::UltraDark);
        effectView->setState(VisualEffectState::Active);
        effectView->setAutoresizingMask(AutoresizingMask::WidthSizable | AutoresizingMask::HeightSizable);
    }
    // Runs for a reused view too, so installing again picks up a replaced or resized content view.
    effectView->setFrame(bounds);
    if (content)
        content->addSubview(effectView, WindowOrderingMode::Below, nullptr);
}

void HCRemoveEffectView(Ref<VisualEffectView>& effectView)
{
    if (!effectView)
        return;
    effectView->removeFromSuperview();
    effectView = nullptr;
}

namespace {

constexpr std::string_view FrameworkStyleKey = "HCFrameworkStyleMask";

} // namespace

void HCEncodeFrameworkStyle(Coder& coder, std::uint64_t frameworkStyle)
{
    // The keyed branch passes the bits through a signed integer and the decoder casts them back,
    // so even the top bit survives.
    if (coder.allowsKeyedCoding())
        coder.encodeInt64(static_cast<std::int64_t>(frameworkStyle), FrameworkStyleKey);
    else
        coder.encodeValues("Q", &frameworkStyle);
}

std::optional<std::uint64_t> HCDecodeFrameworkStyle(Coder& coder)
{
    std::uint64_t style = 0;
    if (coder.allowsKeyedCoding())
        style = static_cast<std::uint64_t>(coder.decodeInt64ForKey(FrameworkStyleKey));
    else
        coder.decodeValues("Q", &style);
    // Tested before the value is used, so a failed read is not mistaken for a style of 0.
    if (coder.failed())
        return std::nullopt;
    return style & HCFrameworkStyleMask;
}
