#include "Framework/Controls/Internal/HCWindowLook.h"

#include "Framework/Core/Halcyon.h"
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
