/*
 * Puts command services, an action watcher and a diagnostics menu item around the platform
 * application's standard behaviour. Key equivalents go to the services before the platform, while
 * action targets are sought by the platform first and by the services when it finds none. The
 * action delegate is one weak reference shared by the whole class, not one per instance. Launching
 * sets up the last menu, whose notifications may then drive the adapter held in m_helpMenuAdapter.
 */
#include "Framework/Controls/HCApplication.h"

#include "Framework/Controls/HCApplicationMain.h"
#include "Framework/Controls/HCDynamicUpdateMenuDelegate.h"
#include "Framework/Controls/HCMenu.h"
#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCServices.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Menu.h"

using namespace plat;

HC_DEFINE_CLASS(HCApplication)

namespace {

// The function-local static is built on first use, so it can be set before any application object
// exists. Being weak, it yields null from lock() once the delegate is gone.
Weak<HCApplicationActionDelegate>& actionDelegate()
{
    static Weak<HCApplicationActionDelegate> s_delegate;
    return s_delegate;
}

} // namespace

Ref<HCApplication> HCApplication::create()
{
    return makeObject<HCApplication>();
}

HCApplication::HCApplication()
{
    // Registers the action under the same selector string that _setupAppDiagnosticsMenu gives its
    // item; the two must stay equal for the item to reach this method. The block runs once,
    // however many instances are made.
    staticClass().initializeOnce([] {
        staticClass().addAction(
            Selector("_gatherAppDiagnosticsFromMenuItem:"), &HCApplication::_gatherAppDiagnosticsFromMenuItem);
    });
}

HCApplication::~HCApplication() = default;

void HCApplication::finishLaunching()
{
    // A second pass would append a second diagnostics item. The item goes in before the scan, so
    // the scan meets the menu with it in place.
    if (isLaunched())
        return;
    Application::finishLaunching();
    _setupAppDiagnosticsMenu();
    if (HCServices::canUseCommands())
        HCServices::scanMainMenus();
}

void HCApplication::_setupAppDiagnosticsMenu()
{
    const Ref<Menu>& main = mainMenu();
    if (!main || main->numberOfItems() == 0)
        return;
    Ref<Menu> submenu = main->items().back()->submenu();
    if (!submenu)
        return;
    Ref<Bundle> framework = HCBundle();
    const std::string key = "HCGatherAppDiagnosticsMenuItem";
    const std::string title = framework ? framework->localizedStringForKey(key, "", "HCLocalizable") : key;
    Ref<HCMenuItem> item = HCMenuItem::create(title, Selector("_gatherAppDiagnosticsFromMenuItem:"), "");
    item->setTarget(self());
    // A menu that already has a delegate keeps it, and the item is added visible. Otherwise the
    // item starts hidden and the adapter takes over as the menu's delegate.
    if (submenu->delegate()) {
        submenu->addItem(item);
        return;
    }
    item->setHidden(true);
    submenu->addItem(item);
    m_helpMenuAdapter = HCDynamicUpdateMenuDelegate::create();
    submenu->setDelegate(m_helpMenuAdapter);
    // The block captures a weak reference so that the registration does not keep the adapter
    // alive; a late notice then finds null and returns.
    Weak<HCDynamicUpdateMenuDelegate> adapter = m_helpMenuAdapter;
    m_lastMenuNotices
        = NotificationCenter::defaultCenter()->addObserver({}, submenu, [adapter](const Notification& notice) {
              Ref<HCDynamicUpdateMenuDelegate> a = adapter.lock();
              Ref<Menu> menu = objectCast<Menu>(notice.object());
              if (!a || !menu)
                  return;
              if (notice.name() == MenuNeedsUpdateNotification)
                  a->menuNeedsUpdate(*menu);
              else if (notice.name() == MenuWillOpenNotification)
                  a->menuWillOpen(*menu);
              else if (notice.name() == MenuDidCloseNotification)
                  a->menuDidClose(*menu);
          });
}

void HCApplication::_gatherAppDiagnosticsFromMenuItem(const Ref<Object>&)
{
    HCApplicationGatherDiagnostics(true, false, true);
}

bool HCApplication::_handleKeyEquivalent(const Ref<Event>& event)
{
    if (event && HCServices::canUseCommands() && HCServices::handleKeyEquivalentWithCommands(*event))
        return true;
    return Application::_handleKeyEquivalent(event);
}

void HCApplication::keyUp(const Ref<Event>& event)
{
    if (event)
        HCServices::handleKeyEquivalentWithCommands(*event);
}

bool HCApplication::sendAction(Selector action, const Ref<Object>& to, const Ref<Object>& from)
{
    // Holds the application for the whole call, since the delegate or the action may release the
    // last other reference to it.
    Ref<Application> keep = selfAs<Application>();
    if (Ref<HCApplicationActionDelegate> delegate = actionDelegate().lock())
        delegate->willSendAction(action, to, from);
    const bool sent = Application::sendAction(action, to, from);
    // Read again: the action may have set or cleared the delegate.
    if (Ref<HCApplicationActionDelegate> delegate = actionDelegate().lock())
        delegate->didSendAction(action, to, from);
    return sent;
}

Ref<Object> HCApplication::targetForAction(Selector action, const Ref<Object>& to, const Ref<Object>& from)
{
    Ref<Object> target = Application::targetForAction(action, to, from);
    // An explicit `to` that yields no target stays unanswered; the layout manager is asked only
    // when `to` is null.
    if (action && !to && !target)
        return HCServices::moduleLayoutManagerTargetForAction(action);
    return target;
}

void HCApplication::terminate(const Ref<Object>& sender)
{
    Ref<Application> keep = selfAs<Application>();
    NotificationCenter::defaultCenter()->post(HCBeginAppTerminateNotification, self());
    Application::terminate(sender);
}

bool HCApplication::_shouldTerminate()
{
    if (HCServices::commandsEditorDefersTermination())
        return false;
    return Application::_shouldTerminate();
}

void HCApplication::_setActionDelegate(const Ref<HCApplicationActionDelegate>& delegate)
{
    actionDelegate() = delegate;
}

Ref<Color> HCApplication::paneBackgroundColor() const
{
    return Color::systemColorNamed("windowBackgroundColor");
}

Ref<Color> HCApplication::paneInactiveBackgroundColor() const
{
    return Color::systemColorNamed("windowBackgroundColor");
}

void HCApplication::orderFrontStandardAboutPanel(const Ref<Object>&)
{
    HCServices::orderFrontAboutPanel(nullptr);
}

std::string HCApplication::copyrightYearString() const
{
    Ref<Object> d = delegate();
    // The cast gives null both for no delegate and for one without the interface, so both cases
    // end in the empty string.
    if (auto* source = dynamic_cast<const HCCopyrightYearSource*>(d.get()))
        return source->copyrightYearString();
    return "";
}
