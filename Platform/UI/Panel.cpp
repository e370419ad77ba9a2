/*
 * Adds three panel settings to a window: the constructor turns on hiding at deactivation, the key
 * rules read the style mask and the clicked view, and the coder methods pack the settings into one
 * integer. Encoding and decoding both handle the window's part first, and must keep that order for
 * archives without keys.
 */
#include "Platform/UI/Panel.h"

#include "Platform/Foundation/Coder.h"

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

// Either bit is enough, so a resizable panel without a title still takes key.
bool Panel::canBecomeKeyWindow() const
{
    // A borderless panel takes key only when a subclass says so.
    return (styleMask() & (WindowStyleMask::Titled | WindowStyleMask::Resizable)) != 0;
}

namespace {

    constexpr std::string_view PanelFlagsKey = "PanelFlags";

    namespace Flag {
        // These bits are stored in archives, so changing one makes existing archives read back
        // wrongly.
        constexpr std::int64_t Floating = 1 << 0;
        constexpr std::int64_t BecomesKeyOnlyIfNeeded = 1 << 1;
        constexpr std::int64_t WorksWhenModal = 1 << 2;
    } // namespace Flag

} // namespace

Ref<Panel> Panel::createWithCoder(Coder& coder)
{
    return makeWithCoder<Panel>(coder);
}

void Panel::encodeWithCoder(Coder& coder) const
{
    Window::encodeWithCoder(coder);
    // A floating panel that also works when modal is stored as 1 | 4 = 5.
    std::int64_t flags = 0;
    flags |= m_floating ? Flag::Floating : 0;
    flags |= m_keyOnlyIfNeeded ? Flag::BecomesKeyOnlyIfNeeded : 0;
    flags |= m_worksWhenModal ? Flag::WorksWhenModal : 0;
    if (coder.allowsKeyedCoding())
        coder.encodeInt64(flags, PanelFlagsKey);
    else
        coder.encodeValues("q", &flags);
}

bool Panel::initWithCoder(Coder& coder)
{
    if (!Window::initWithCoder(coder))
        return false;
    std::int64_t flags = 0;
    if (coder.allowsKeyedCoding())
        flags = coder.decodeInt64ForKey(PanelFlagsKey);
    else
        coder.decodeValues("q", &flags);
    // Checked before the members are set, so a failed read leaves the three settings as they were.
    if (coder.failed())
        return false;
    // The archived level stands: a floating panel's is the floating level already.
    m_floating = flags & Flag::Floating;
    m_keyOnlyIfNeeded = flags & Flag::BecomesKeyOnlyIfNeeded;
    m_worksWhenModal = flags & Flag::WorksWhenModal;
    return true;
}

// With the setting on, a click that hits no view (null) does not make the panel key.
bool Panel::becomesKeyOnClick(const View* hit) const
{
    return !m_keyOnlyIfNeeded || (hit && hit->acceptsFirstResponder());
}

} // namespace plat
