/*
 * Gives a platform window the framework look and, on request, turns it into a floating dark HUD
 * window. The style mask is split: the framework's bits stay in m_frameworkStyle, where
 * applyFrameworkStyle turns changed ones into calls, and the rest goes to the platform. Switching
 * the HUD on builds the title-bar accessory first and the background after it; menu, title and
 * button setters reach the accessory only from then on. First-responder changes and focus updates
 * go out as notifications with the window as their object.
 */
#include "Framework/Controls/HCWindow.h"

#include "Framework/Controls/HCHUDTitlebarAccessoryViewController.h"
#include "Framework/Controls/Internal/HCWindowLook.h"
#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Cell.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/VisualEffectView.h"

using namespace plat;

HC_DEFINE_CLASS(HCWindow)

namespace {

// Whether the object's class, or one it inherits from, has the name: the space-bar rule tests
// for classes of other subsystems by name, so this one needs none of them.
bool isKindOfClassNamed(const Object& object, std::string_view name)
{
    for (const Class* cls = &object.objectClass(); cls; cls = cls->superclass()) {
        if (cls->name() == name)
            return true;
    }
    return false;
}

void post(std::string_view name, HCWindow& window)
{
    NotificationCenter::defaultCenter()->post(name, window.self());
}

} // namespace

Ref<HCWindow> HCWindow::create(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
{
    Ref<HCWindow> window = makeObject<HCWindow>(contentRect, styleMask, backing, defer, screen);
    window->init(defer);
    window->_commonInit();
    window->setMovableByWindowBackground(false);
    // With 0 as the previous value, each framework bit that is set counts as changed and takes
    // effect. This must follow setMovableByWindowBackground(false), since the HUD look makes the
    // window movable by its background again.
    window->applyFrameworkStyle(0);
    return window;
}

Ref<HCWindow> HCWindow::createWithCoder(Coder& coder)
{
    return makeWithCoder<HCWindow>(coder);
}

bool HCWindow::initWithCoder(Coder& coder)
{
    if (!Window::initWithCoder(coder))
        return false;
    const std::optional<std::uint64_t> style = HCDecodeFrameworkStyle(coder);
    if (!style)
        return false;
    m_frameworkStyle = *style;
    _commonInit();
    setMovableByWindowBackground(false);
    applyFrameworkStyle(0);
    return true;
}

void HCWindow::encodeWithCoder(Coder& coder) const
{
    encodeLook(coder, m_backgroundEffectView, m_frameworkStyle);
}

// Both halves come from the same argument: a mask of 0x8003 hands 0x3 to the platform and leaves
// 0x8000 in m_frameworkStyle. Nothing is applied yet.
HCWindow::HCWindow(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
    : HCWindowLook(contentRect, styleMask & ~HCFrameworkStyleMask, backing, defer, screen)
    , m_frameworkStyle(styleMask & HCFrameworkStyleMask)
{
}

HCWindow::~HCWindow()
{
    if (m_backgroundEffectView)
        m_backgroundEffectView->removeFromSuperview();
}

// The platform's half is set first because switching the HUD on replaces the platform mask with
// its own; in the other order the caller's bits would overwrite that.
void HCWindow::setStyleMask(std::uint64_t mask)
{
    const std::uint64_t previous = m_frameworkStyle;
    m_frameworkStyle = mask & HCFrameworkStyleMask;
    Window::setStyleMask(mask & ~HCFrameworkStyleMask);
    applyFrameworkStyle(previous);
}

// XOR leaves the bits that differ: going from 0x8000 to 0x18000 gives 0x10000, so only the
// inspector button is touched and the HUD is not built again.
void HCWindow::applyFrameworkStyle(std::uint64_t previous)
{
    const std::uint64_t changed = previous ^ m_frameworkStyle;
    if (changed & HCHUDWindowMask)
        setUseHUDStyle(m_frameworkStyle & HCHUDWindowMask);
    if (changed & HCInspectorMask)
        setDisplayInspectorButton(m_frameworkStyle & HCInspectorMask);
    if ((changed & HCLargeMetricsMask) && m_toolBarViewController)
        m_toolBarViewController->setUsesLargeMetrics(m_frameworkStyle & HCLargeMetricsMask);
}

// The framework look -------------------------------------------------------------------------------

void HCWindow::_commonInit()
{
    HCApplyMainAppearance(*this);
    m_HUDStyle = 0;
    m_backgroundOpacity = 0.85;
    _disableDesktopTinting();
}

void HCWindow::awakeFromNib()
{
    // _commonInit puts the HUD style back to 0 and the opacity to 0.85, so a window that is
    // already a HUD skips it and keeps its settings.
    if (!m_useHUDStyle)
        _commonInit();
}

// HUD ----------------------------------------------------------------------------------------------

void HCWindow::setUseHUDStyle(bool use)
{
    if (use == m_useHUDStyle)
        return;
    m_useHUDStyle = use;
    if (!use) {
        removeEffectView();
        removeTranslucidView();
        return;
    }
    setOpaque(false);
    setLevel(WindowLevel::Floating);
    setMovableByWindowBackground(true);
    setHasShadow(true);
    setHidesOnDeactivate(true);
    setMinSize({ 200, 113 });
    setIgnoresMouseEvents(false);
    setTitleVisibility(TitleVisibility::Visible);
    // This goes straight to the base class. The override would find no framework bits in this
    // mask, clear m_frameworkStyle and, where the HUD bit was set, switch the HUD off from inside
    // this method.
    Window::setStyleMask(WindowStyleMask::Titled | WindowStyleMask::Closable);
    _makeHUD();
    updateToHUDStyle();
}

void HCWindow::_makeHUD()
{
    setAppearance(Appearance::named(Appearance::NameVibrantDark));
    if (const Ref<View>& content = contentView())
        content->setAppearance(Halcyon::HUDAppearance());
    // The accessory shows the title, so the window's own stays hidden: also when the HUD comes on
    // again and finds its accessory from the first time.
    setTitleVisibility(TitleVisibility::Hidden);
    if (m_toolBarViewController)
        return;
    m_toolBarViewController = HCHUDTitlebarAccessoryViewController::create(
        std::string(HCHUDTitlebarAccessoryViewController::NibName), HCBundle());
    m_toolBarViewController->setLayoutAttribute(LayoutAttribute::Right);
    m_toolBarViewController->setUsesLargeMetrics(m_frameworkStyle & HCLargeMetricsMask);
    m_toolBarViewController->view();
    if (m_displayInspectorButton)
        m_toolBarViewController->setDisplayInspectorButton(true);
    addTitlebarAccessoryViewController(m_toolBarViewController);
    // setTitle forwards a title only once the accessory exists, so the present one is handed over
    // here.
    m_toolBarViewController->_setTitle(title());
}

void HCWindow::setHUDStyle(std::int32_t style)
{
    if (style == m_HUDStyle)
        return;
    m_HUDStyle = style;
    updateToHUDStyle();
}

// The two kinds of background exclude each other, so each case removes the other kind first. Going
// from style 0 to 1 at the default opacity drops the effect view, then shows black at alpha 0.85.
void HCWindow::updateToHUDStyle()
{
    switch (m_HUDStyle) {
    case 0:
        removeTranslucidView();
        installEffectView();
        break;
    case 1:
        removeEffectView();
        installTranslucidView(static_cast<float>(m_backgroundOpacity));
        break;
    case 2:
        removeEffectView();
        installTranslucidView(1.0f);
        break;
    default:
        break;
    }
}

void HCWindow::setBackgroundOpacity(double opacity)
{
    if (opacity == m_backgroundOpacity)
        return;
    m_backgroundOpacity = opacity;
    // Only style 1 shows the opacity. With the others the value waits in the member until
    // updateToHUDStyle next picks style 1.
    if (m_HUDStyle == 1)
        setBackgroundColor(Color::calibratedWhite(0.0, opacity));
}

void HCWindow::installEffectView()
{
    HCInstallEffectView(*this, m_backgroundEffectView);
}

void HCWindow::removeEffectView()
{
    HCRemoveEffectView(m_backgroundEffectView);
}

void HCWindow::installTranslucidView(float alpha)
{
    setOpaque(false);
    setBackgroundColor(Color::calibratedWhite(0.0, alpha));
}

void HCWindow::removeTranslucidView()
{
    setOpaque(true);
}

Ref<Menu> HCWindow::HUDMenu() const
{
    return m_toolBarViewController ? m_toolBarViewController->HUDMenu() : nullptr;
}

void HCWindow::setHUDMenu(const Ref<Menu>& menu)
{
    if (m_toolBarViewController)
        m_toolBarViewController->setHUDMenu(menu);
}

void HCWindow::setDisplayInspectorButton(bool display)
{
    m_displayInspectorButton = display;
    if (m_toolBarViewController)
        m_toolBarViewController->setDisplayInspectorButton(display);
}

// Content, title, toolbar --------------------------------------------------------------------------

void HCWindow::setContentView(const Ref<View>& view)
{
    // The blurred background moves with the content; it is kept meanwhile.
    if (m_backgroundEffectView)
        m_backgroundEffectView->removeFromSuperview();
    Window::setContentView(view);
    // _makeHUD gave the HUD appearance only to the content view of that moment, so a replacement
    // needs it too, and the background has to be installed again.
    if (view && m_useHUDStyle) {
        view->setAppearance(Halcyon::HUDAppearance());
        updateToHUDStyle();
    }
}

void HCWindow::setTitle(std::string title)
{
    // This must come before the std::move below, which leaves the string unspecified.
    if (m_useHUDStyle && m_toolBarViewController)
        m_toolBarViewController->_setTitle(title);
    Window::setTitle(std::move(title));
    smoothTitleText();
    if (m_useHUDStyle && m_toolBarViewController)
        m_toolBarViewController->setTitleFontSmoothingBackgroundColor(HCFontSmoothingBackgroundColor());
}

// First responder and keys -------------------------------------------------------------------------

void HCWindow::_setFirstResponder(const Ref<Responder>& responder)
{
    Ref<Responder> current = firstResponder();
    // A null responder stands for the window itself, so clearing the focus when the window already
    // has it counts as no change.
    const Ref<Responder> target = responder ? responder : selfAs<Responder>();
    if (current == target) {
        Window::_setFirstResponder(responder);
        return;
    }
    // An observer may drop the last reference to the window; this one keeps it alive until both
    // notifications are out.
    Ref<HCWindow> keep = selfAs<HCWindow>();
    post(HCWindowWillChangeFirstResponderNotification, *this);
    Window::_setFirstResponder(responder);
    post(HCWindowDidChangeFirstResponderNotification, *this);
}

void HCWindow::_resetFirstResponder()
{
    Ref<Responder> noted = firstResponder();
    Ref<HCWindow> keep = selfAs<HCWindow>();
    Window::_resetFirstResponder();
    // A window that was already its own first responder has nothing to announce. Unlike
    // _setFirstResponder, this posts no notification beforehand.
    if (noted.get() != this)
        post(HCWindowDidChangeFirstResponderNotification, *this);
}

bool HCWindow::_processKeyboardUIKey(const Ref<Event>& event)
{
    if (!event || event->type() != EventType::KeyDown || event->charactersIgnoringModifiers() != " ")
        return Window::_processKeyboardUIKey(event);
    const Selector click("performClick:");
    Ref<Responder> clicked;
    // Only the nearest responder in the chain that answers performClick: is judged; if none
    // answers, the platform decides.
    for (Ref<Responder> r = firstResponder(); r; r = r->nextResponder()) {
        if (r->respondsToSelector(click)) {
            clicked = r;
            break;
        }
    }
    if (clicked) {
        // Every control holds a cell here; a table has none of its own kind unless a host gave it
        // one, and stands with the plain cell every control starts with.
        const bool cellLessTable = isKindOfClassNamed(*clicked, "TableView") && [&] {
            auto* control = dynamic_cast<Control*>(clicked.get());
            // The class is compared exactly, so a cell of a subclass of Cell counts as the table's
            // own. A table that is not a Control has no cell to ask and counts as cell-less.
            return !control || &control->cell()->objectClass() == &Cell::staticClass();
        }();
        if (isKindOfClassNamed(*clicked, "TabView") || isKindOfClassNamed(*clicked, "Slider")
            || isKindOfClassNamed(*clicked, "HCSegmentedScrubber") || cellLessTable)
            return false;
    }
    return Window::_processKeyboardUIKey(event);
}

// Focus updates, key appearance, level -------------------------------------------------------------

void HCWindow::beginContainerViewFocusUpdate()
{
    post(HCContainerViewBeginFocusUpdates, *this);
}

void HCWindow::endContainerViewFocusUpdate()
{
    post(HCContainerViewEndFocusUpdates, *this);
}

bool HCWindow::hasKeyAppearance() const
{
    if (isKeyWindow())
        return true;
    if (Ref<Window> sheet = attachedSheet(); sheet && sheet->isKeyWindow())
        return true;
    Ref<Application> app = Application::sharedIfExists();
    Ref<Window> key = app ? app->keyWindow() : nullptr;
    // Only a direct child counts: a key grandchild has another parent. Without an application or a
    // key window the answer is false.
    return key && key->parentWindow().get() == this;
}

void HCWindow::setLevel(std::int64_t level)
{
    Window::setLevel(level);
}
