/*
 * Shows a menu's hidden items only while Option is held. The first update gathers the items hidden
 * at that time; opening the menu applies the key state and starts a run loop observer that
 * reapplies it, and closing stops the observer.
 */
#include "Framework/Controls/HCDynamicUpdateMenuDelegate.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Event.h"

using namespace plat;

HC_DEFINE_CLASS(HCDynamicUpdateMenuDelegate)

HCDynamicUpdateMenuDelegate::~HCDynamicUpdateMenuDelegate()
{
    if (m_dynamicMenuObserver)
        m_dynamicMenuObserver->invalidate();
}

void HCDynamicUpdateMenuDelegate::menuNeedsUpdate(Menu& menu)
{
    // Gathers once only: a later pass could find these items revealed and miss them.
    if (m_setupComplete)
        return;
    for (const Ref<MenuItem>& item : menu.items()) {
        if (item->isHidden())
            m_menusToReveal.push_back(item);
    }
    m_setupComplete = true;
}

void HCDynamicUpdateMenuDelegate::_dynamicMenusUpdate(bool force)
{
    const bool reveal = force || (Event::currentModifierFlags() & ModifierFlag::Option) != 0;
    for (const Ref<MenuItem>& item : m_menusToReveal) {
        if (reveal && item->isHidden())
            item->setHidden(false);
        else if (!reveal && !item->isHidden())
            item->setHidden(true);
    }
}

void HCDynamicUpdateMenuDelegate::menuWillOpen(Menu&)
{
    _dynamicMenusUpdate(false);
    if (m_dynamicMenuObserver)
        return;
    Weak<HCDynamicUpdateMenuDelegate> weak = selfAs<HCDynamicUpdateMenuDelegate>();
    m_dynamicMenuObserver = RunLoopObserver::create(Repeats::Yes, 0, [weak](RunLoopObserver&) {
        if (Ref<HCDynamicUpdateMenuDelegate> self = weak.lock())
            self->_dynamicMenusUpdate(false);
    });
    // Menus track in this mode, so pressing or releasing Option takes effect while the menu is
    // open.
    RunLoop::current().addObserver(m_dynamicMenuObserver, { EventTrackingRunLoopMode });
}

void HCDynamicUpdateMenuDelegate::menuDidClose(Menu&)
{
    if (m_dynamicMenuObserver) {
        RunLoop::current().removeObserver(m_dynamicMenuObserver, EventTrackingRunLoopMode);
        m_dynamicMenuObserver->invalidate();
        m_dynamicMenuObserver = nullptr;
    }
    // Forced, so the gathered items stay visible between openings; menuWillOpen hides them again
    // unless Option is down.
    _dynamicMenusUpdate(true);
}
