/*
 * Forwards a menu's delegate calls to the delegate recorded for that menu in a table searched from
 * front to back. The forwarding methods all go through savedDelegate, which yields null when there
 * is no usable delegate, and they then do nothing or give an empty or false answer. Only
 * menuNeedsUpdate goes on to the controller. A menu's delegate has to be recorded with
 * setDelegateForMenu or setDelegateTable before its calls can reach it.
 */
#include "Framework/Commands/HCMenuDelegateDispatcher.h"

#include "Framework/Commands/HCCommandsController.h"

#include <algorithm>

PLAT_DEFINE_CLASS(HCMenuDelegateDispatcher)

using plat::MenuDelegateCall;

plat::Ref<HCMenuDelegateDispatcher> HCMenuDelegateDispatcher::create(const plat::Ref<HCCommandsController>& controller)
{
    plat::Ref<HCMenuDelegateDispatcher> dispatcher = create();
    dispatcher->m_delegateTable.reserve(10);
    dispatcher->setController(controller);
    return dispatcher;
}

void HCMenuDelegateDispatcher::setDelegateForMenu(
    const plat::Ref<plat::Object>& delegate, const plat::Ref<plat::Menu>& menu)
{
    if (!menu)
        return;
    // Replacing in place keeps one entry per menu, which matters because lookups stop at the first
    // match. A null delegate is stored too: the entry remains and keeps holding the menu.
    auto found = std::find_if(
        m_delegateTable.begin(), m_delegateTable.end(), [&](const Entry& entry) { return entry.menu == menu; });
    if (found != m_delegateTable.end())
        found->delegate = delegate;
    else
        m_delegateTable.push_back({ menu, delegate });
}

plat::Ref<plat::Object> HCMenuDelegateDispatcher::delegateForMenu(const plat::Menu& menu) const
{
    auto found = std::find_if(
        m_delegateTable.begin(), m_delegateTable.end(), [&](const Entry& entry) { return entry.menu.get() == &menu; });
    return found != m_delegateTable.end() ? found->delegate : nullptr;
}

// The result is a raw pointer into the object that keep holds, so the caller's keep must outlive
// its use. It also keeps the delegate alive if the forwarded call replaces the table entry.
plat::MenuDelegate* HCMenuDelegateDispatcher::savedDelegate(
    const plat::Menu& menu, MenuDelegateCall call, plat::Ref<plat::Object>* keep) const
{
    *keep = delegateForMenu(menu);
    // Asking first separates a delegate that lacks the call from one that implements it and
    // returns an empty answer.
    if (!*keep || !(*keep)->respondsToSelector(menuDelegateSelector(call)))
        return nullptr;
    // The table stores plain objects, so one that responds to the selector without being a
    // MenuDelegate ends as null here.
    return dynamic_cast<plat::MenuDelegate*>(keep->get());
}

void HCMenuDelegateDispatcher::menuNeedsUpdate(plat::Menu& menu)
{
    plat::Ref<plat::Object> keep;
    if (plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::NeedsUpdate, &keep))
        saved->menuNeedsUpdate(menu);
    // The saved delegate has run by now, so the controller sees the menu as that delegate left it.
    // The weak reference is locked for the length of the call; if the controller is gone, the step
    // is skipped.
    if (plat::Ref<HCCommandsController> registry = controller())
        registry->menuNeedsUpdate(menu);
}

std::optional<std::int64_t> HCMenuDelegateDispatcher::numberOfItemsInMenu(plat::Menu& menu)
{
    plat::Ref<plat::Object> keep;
    plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::NumberOfItems, &keep);
    return saved ? saved->numberOfItemsInMenu(menu) : std::nullopt;
}

bool HCMenuDelegateDispatcher::menuUpdateItem(
    plat::Menu& menu, plat::MenuItem& item, std::int64_t index, bool shouldCancel)
{
    plat::Ref<plat::Object> keep;
    plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::UpdateItem, &keep);
    // Without a saved delegate the result is false, the same value a delegate can return itself.
    return saved && saved->menuUpdateItem(menu, item, index, shouldCancel);
}

std::optional<bool> HCMenuDelegateDispatcher::menuHasKeyEquivalent(
    plat::Menu& menu, const plat::Event& event, plat::Ref<plat::Object>* target, plat::Selector* action)
{
    plat::Ref<plat::Object> keep;
    plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::HasKeyEquivalent, &keep);
    return saved ? saved->menuHasKeyEquivalent(menu, event, target, action) : std::nullopt;
}

void HCMenuDelegateDispatcher::menuWillOpen(plat::Menu& menu)
{
    plat::Ref<plat::Object> keep;
    if (plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::WillOpen, &keep))
        saved->menuWillOpen(menu);
}

void HCMenuDelegateDispatcher::menuDidClose(plat::Menu& menu)
{
    plat::Ref<plat::Object> keep;
    if (plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::DidClose, &keep))
        saved->menuDidClose(menu);
}

void HCMenuDelegateDispatcher::menuWillHighlightItem(plat::Menu& menu, plat::MenuItem* item)
{
    plat::Ref<plat::Object> keep;
    if (plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::WillHighlightItem, &keep))
        saved->menuWillHighlightItem(menu, item);
}

std::optional<plat::Rect> HCMenuDelegateDispatcher::confinementRectForMenu(plat::Menu& menu, const plat::Screen* screen)
{
    plat::Ref<plat::Object> keep;
    plat::MenuDelegate* saved = savedDelegate(menu, MenuDelegateCall::ConfinementRect, &keep);
    return saved ? saved->confinementRectForMenu(menu, screen) : std::nullopt;
}

// No menu is passed in, so the answer cannot depend on a saved delegate; whether that one
// implements a call is settled later, in savedDelegate.
bool HCMenuDelegateDispatcher::implementsMenuDelegateCall(MenuDelegateCall) const
{
    return true;
}

bool HCMenuDelegateDispatcher::respondsToSelector(plat::Selector selector) const
{
    // A false answer is final too; only an empty one passes the question to the base class.
    if (std::optional<bool> answer = respondsToMenuDelegateSelector(selector))
        return *answer;
    return Super::respondsToSelector(selector);
}
