/*
 * Sets up panels, switches their HUD look and supplies their touch bar. New and decoded panels
 * both run the common set-up and then turn on the HUD look if its style bit is set. That look
 * pairs a dark appearance with an effect view, which has to be put back when the content view
 * changes. The touch bar comes from a controller that is made late, from a stored class name.
 */
#include "Framework/Controls/HCPanel.h"

#include "Framework/Controls/HCDFRController.h"
#include "Framework/Controls/HCWindow.h"
#include "Framework/Controls/Internal/HCWindowLook.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Foundation/Class.h"
#include "Platform/Foundation/Coder.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/VisualEffectView.h"

using namespace plat;

HC_DEFINE_CLASS(HCPanel)
HC_DEFINE_CLASS(HCKeyablePanel)

Ref<HCPanel> HCPanel::create(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
{
    Ref<HCPanel> panel = makeObject<HCPanel>(contentRect, styleMask, backing, defer, screen);
    panel->initPanel(defer);
    return panel;
}

Ref<HCKeyablePanel> HCKeyablePanel::create(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
{
    Ref<HCKeyablePanel> panel = makeObject<HCKeyablePanel>(contentRect, styleMask, backing, defer, screen);
    panel->initPanel(defer);
    return panel;
}

Ref<HCPanel> HCPanel::createWithCoder(Coder& coder)
{
    return makeWithCoder<HCPanel>(coder);
}

Ref<HCKeyablePanel> HCKeyablePanel::createWithCoder(Coder& coder)
{
    return makeWithCoder<HCKeyablePanel>(coder);
}

namespace {

constexpr std::string_view DfrControllerClassNameKey = "HCPanelDfrControllerClassName";

} // namespace

bool HCPanel::initWithCoder(Coder& coder)
{
    if (!Panel::initWithCoder(coder))
        return false;
    // The style is read before the class name, the order in which encodeWithCoder writes them. An
    // unkeyed archive is read by position alone, so the two methods must change together.
    const std::optional<std::uint64_t> style = HCDecodeFrameworkStyle(coder);
    Value className;
    if (coder.allowsKeyedCoding())
        className = coder.decodeObjectForKey(DfrControllerClassNameKey);
    else
        className = coder.decodeObject();
    if (!style || coder.failed())
        return false;
    m_frameworkStyle = *style;
    // Only a name: the class it names is looked up, and checked, when the bar is first asked for.
    if (const std::string* name = className.stringIf())
        m_dfrControllerClassName = *name;
    // The common set-up applies the main appearance, so it comes before the HUD look, which
    // replaces that with the dark one.
    _commonInit();
    if (m_frameworkStyle & HCHUDWindowMask)
        setUseHUDStyle(true);
    return true;
}

void HCPanel::encodeWithCoder(Coder& coder) const
{
    encodeLook(coder, m_backgroundEffectView, m_frameworkStyle);
    const Value className(m_dfrControllerClassName);
    if (coder.allowsKeyedCoding())
        coder.encodeObject(className, DfrControllerClassNameKey);
    else
        coder.encodeObject(className);
}

// Each style bit goes to one side only. If the framework's mask were 0xF0, a style of 0x93 would
// give the platform 0x03 and leave 0x90 in m_frameworkStyle.
HCPanel::HCPanel(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
    : HCWindowLook(contentRect, styleMask & ~HCFrameworkStyleMask, backing, defer, screen)
    , m_frameworkStyle(styleMask & HCFrameworkStyleMask)
{
}

// Runs after construction, so virtual calls made from here reach the overrides of the most derived
// class, which they would not do from the constructor.
void HCPanel::initPanel(Defer defer)
{
    init(defer);
    _commonInit();
    if (m_frameworkStyle & HCHUDWindowMask)
        setUseHUDStyle(true);
}

HCPanel::~HCPanel()
{
    _removeEffectView();
}

void HCPanel::setStyleMask(std::uint64_t mask)
{
    m_frameworkStyle = mask & HCFrameworkStyleMask;
    Panel::setStyleMask(mask & ~HCFrameworkStyleMask);
    // The HUD look follows the bit both ways: a mask without it turns the look off, even one
    // turned on through setUseHUDStyle.
    setUseHUDStyle(m_frameworkStyle & HCHUDWindowMask);
}

void HCPanel::_commonInit()
{
    HCApplyMainAppearance(*this);
    _disableDesktopTinting();
    // Clears the controller but not the class name, so the next request for the bar can make a new
    // one from the name.
    setDfrController(nullptr);
}

void HCPanel::awakeFromNib()
{
    _commonInit();
}

void HCPanel::setTitle(std::string title)
{
    Panel::setTitle(std::move(title));
    smoothTitleText();
}

void HCPanel::setUseHUDStyle(bool use)
{
    // Asking for the look already in force does nothing, so the effect view is not installed a
    // second time.
    if (use == m_useHUDStyle)
        return;
    m_useHUDStyle = use;
    setAppearance(use ? Appearance::named(Appearance::NameVibrantDark) : Halcyon::mainAppearance());
    if (use)
        _installEffectView();
    else
        _removeEffectView();
}

void HCPanel::setContentView(const Ref<View>& view)
{
    // The effect view leaves the old content before the swap and, in the HUD look, is installed
    // again once the new content is in place. With null content it stays out.
    if (m_backgroundEffectView)
        m_backgroundEffectView->removeFromSuperview();
    Panel::setContentView(view);
    if (view && m_useHUDStyle)
        _installEffectView();
}

void HCPanel::_installEffectView()
{
    HCInstallEffectView(*this, m_backgroundEffectView);
}

void HCPanel::_removeEffectView()
{
    HCRemoveEffectView(m_backgroundEffectView);
}

// A controller given through setDfrController comes first, as the class name is used only while
// there is none.
Ref<TouchBar> HCPanel::touchBar()
{
    // The name a host gives finds only registered controller classes.
    if (!m_dfrController && !m_dfrControllerClassName.empty())
        m_dfrController = ClassRegistry::createNamed<HCDFRController>(m_dfrControllerClassName);
    return m_dfrController ? m_dfrController->touchBar() : nullptr;
}

void HCPanel::setDfrController(Ref<HCDFRController> controller)
{
    m_dfrController = std::move(controller);
}
