#include "Platform/UI/Panel.h"

namespace plat {

PLAT_DEFINE_CLASS(Panel)

Ref<Panel> Panel::create(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
{
    Ref<Panel> panel = makeObject<Panel>(contentRect, styleMask, backing, defer, screen);
    panel->init(defer);
    return panel;
}

Panel::Panel(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
    : Window(contentRect, styleMask, backing, defer, screen)
{
    setHidesOnDeactivate(true);
}

void Panel::setFloatingPanel(bool floating)
{
    m_floating = floating;
    setLevel(floating ? WindowLevel::Floating : WindowLevel::Normal);
}

bool Panel::canBecomeKeyWindow() const
{
    // A borderless panel takes key only when a subclass says so.
    return (styleMask() & (WindowStyleMask::Titled | WindowStyleMask::Resizable)) != 0;
}

bool Panel::becomesKeyOnClick(const View* hit) const
{
    return !m_keyOnlyIfNeeded || (hit && hit->acceptsFirstResponder());
}

} // namespace plat
