// Action routing of the module base: which module takes an action, cached per selector, and the
// docked-module answers target modules give for their owner.
#include "Framework/Tessera/HCViewModule.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/Threading.h"
#include "Platform/UI/Menu.h"

#include <algorithm>
#include <utility>

using plat::Ref;

namespace {

// Set while a module asks its targets. Targets that name each other (a viewer and a timeline each
// offering the other's actions) would otherwise ask round the circle for ever; the module already
// asking answers none, and answers found while the circle was cut are not cached.
class RoutingGuard {
public:
    // Keeps a reference to the module's own flag, which must outlive the guard. The destructor
    // sets it to false and does not restore an earlier value, so a guard may be made only while
    // the flag is clear; each user below tests m_routing first.
    explicit RoutingGuard(bool& flag)
        : m_flag(flag)
    {
        m_flag = true;
    }
    ~RoutingGuard() { m_flag = false; }
    RoutingGuard(const RoutingGuard&) = delete;
    RoutingGuard& operator=(const RoutingGuard&) = delete;

private:
    bool& m_flag;
};

// Raised when routedModule reaches a module that is already asking. It tells the callers further
// out that a null answer may come from the cut and not from a real lack of takers. Each thread has
// its own.
thread_local bool t_circleCut = false;

bool contains(const std::vector<std::string>& names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Anything other than a menu item gives an empty selector, for which moduleForAction answers null.
plat::Selector actionOfItem(const Ref<plat::Object>& item)
{
    if (Ref<plat::MenuItem> menuItem = plat::objectCast<plat::MenuItem>(item))
        return menuItem->action();
    return {};
}

} // namespace

// Gathers the names the targets offer, including those offered by targets of targets. Duplicates
// are kept. If A and B target each other, A asks B, B asks A, and A, already asking, adds just its
// local names; A's result is then its own local names followed by B's.
std::vector<std::string> HCViewModule::targetModuleActions() const
{
    std::vector<std::string> names;
    if (m_routing)
        return names;
    RoutingGuard guard(m_routing);
    for (const Ref<HCViewModule>& target : targetModules()) {
        if (!target)
            continue;
        std::vector<std::string> theirs = target->allModuleActions();
        names.insert(names.end(), theirs.begin(), theirs.end());
    }
    return names;
}

// The names of the targets come first and the module's own last. Nested calls from
// targetModuleActions arrive here, which is how the gathering goes deeper.
std::vector<std::string> HCViewModule::allModuleActions() const
{
    std::vector<std::string> names = targetModuleActions();
    std::vector<std::string> local = localModuleActions();
    names.insert(names.end(), local.begin(), local.end());
    return names;
}

// Made on first use, so a module that routes nothing carries no table. The reserved 20 entries
// only save early regrowth and are not a limit.
const HCViewModule::ActionCache& HCViewModule::actionCache() const
{
    if (!m_actionCache) {
        m_actionCache.emplace();
        m_actionCache->reserve(20);
    }
    return *m_actionCache;
}

// The public way in, which insists on the main thread. routedModule does not check, so its other
// callers in this class test the thread themselves.
Ref<HCViewModule> HCViewModule::moduleForAction(plat::Selector action) const
{
    PLAT_ASSERT_METHOD(plat::isMainThread(), "moduleForAction:", this, HCViewModuleSourcePath,
        plat::invalidParameterText("[NSThread isMainThread]"));
    return routedModule(action);
}

// Looks in the cache, then at the module's own class, then through its targets in order, and
// remembers the outcome. An answer is the module that implements the action itself, however many
// targets lie between.
Ref<HCViewModule> HCViewModule::routedModule(plat::Selector action) const
{
    if (!action)
        return nullptr;
    // Called to make sure the table exists, as the next line uses it without a test.
    actionCache();
    if (auto cached = m_actionCache->find(action); cached != m_actionCache->end()) {
        // An entry with found unset records that nobody takes the action. It needs its own mark,
        // because a null module alone would look the same as one that has since gone away.
        if (!cached->second.found)
            return nullptr;
        if (Ref<HCViewModule> module = cached->second.module.lock())
            return module;
        // The module it named went away; route again.
        m_actionCache->erase(cached);
    }
    // Asks the class and not respondsToSelector, which would lead back into this method. An action
    // the module implements is its own, even if a target offers it as well.
    if (objectClass().instancesRespondToSelector(action)) {
        Ref<HCViewModule> me = std::const_pointer_cast<HCViewModule>(selfAs<HCViewModule>());
        m_actionCache->insert_or_assign(action, ActionCacheEntry { me, true });
        return me;
    }
    if (m_routing) {
        t_circleCut = true;
        return nullptr;
    }
    // Sets aside what the outer call had noted and starts clean, so the flag read after the loop
    // speaks of this search alone.
    const bool cutOutside = std::exchange(t_circleCut, false);
    Ref<HCViewModule> answer;
    {
        RoutingGuard guard(m_routing);
        for (const Ref<HCViewModule>& target : targetModules()) {
            if (!target || target.get() == this)
                continue;
            Ref<HCViewModule> candidate = target->routedModule(action);
            // Implementing the method is not enough to be reached from outside: the module must
            // also list the name among its local actions. One that does not is passed over and the
            // next target is asked.
            if (candidate && contains(candidate->localModuleActions(), action.name())) {
                answer = candidate;
                break;
            }
        }
    }
    // Reads whether this search was cut and hands the mark on to the caller. When A asks B and B
    // asks A, the inner A raises it, B sees it and stores nothing, and the outer A sees it as well
    // and stores nothing either.
    const bool cutHere = std::exchange(t_circleCut, cutOutside || t_circleCut);
    // The table is tested again because it may have been dropped while the targets were asked. A
    // null answer is stored too, which spares the next search.
    if (!cutHere && m_actionCache)
        m_actionCache->insert_or_assign(action, ActionCacheEntry { answer, answer != nullptr });
    return answer;
}

// Counts actions taken by targets as the module's own. Off the main thread it answers from the
// base responder alone, since the cache and the routing flag have no lock.
bool HCViewModule::respondsToSelector(plat::Selector selector) const
{
    if (!selector)
        return false;
    if (Responder::respondsToSelector(selector))
        return true;
    return plat::isMainThread() && routedModule(selector) != nullptr;
}

// Names the module that should receive a message this one does not implement. Null means there is
// none, or that the module takes it itself.
Ref<plat::Object> HCViewModule::forwardingTarget(plat::Selector selector) const
{
    if (!plat::isMainThread())
        return nullptr;
    Ref<HCViewModule> module = routedModule(selector);
    return module.get() == this ? nullptr : module;
}

// Passes the question to the module that takes the item's action. That module implements it, so
// its own routing answers itself and the local check runs there. An item nobody takes is invalid.
bool HCViewModule::validateUserInterfaceItem(const Ref<plat::Object>& item)
{
    Ref<HCViewModule> module = moduleForAction(actionOfItem(item));
    if (!module)
        return false;
    if (module.get() == this)
        return validateLocalUserInterfaceItem(item);
    return module->validateUserInterfaceItem(item);
}

// Same path as for interface items, except that a button whose action nobody takes stays valid.
bool HCViewModule::validateToolbarButton(const Ref<plat::Object>& item)
{
    Ref<HCViewModule> module = moduleForAction(actionOfItem(item));
    if (!module)
        return true;
    if (module.get() == this)
        return validateLocalToolbarButton(item);
    return module->validateToolbarButton(item);
}

// Optional docked-module answers -------------------------------------------------------------------

template <class R, class Ask> R HCViewModule::routedAnswer(std::string_view name, Ask ask) const
{
    // The type R must be testable as a truth value, with its default meaning no answer. That
    // default is given off the main thread and when targets come back round to a module already
    // asking.
    if (!plat::isMainThread() || m_routing)
        return R {};
    RoutingGuard guard(m_routing);
    for (const Ref<HCViewModule>& target : targetModules()) {
        if (!target || target.get() == this || !contains(target->localModuleActions(), name))
            continue;
        // An empty answer lets the next target speak. For an optional the test is whether it holds
        // a value, so a target that answers false has answered and ends the search.
        if (R answer = ask(*target))
            return answer;
    }
    return R {};
}

// Delivers to the first target that lists the name and then stops, so at most one target of this
// module hears it.
template <class Send> void HCViewModule::routedSend(std::string_view name, Send send)
{
    if (!plat::isMainThread() || m_routing)
        return;
    RoutingGuard guard(m_routing);
    for (const Ref<HCViewModule>& target : targetModules()) {
        if (target && target.get() != this && contains(target->localModuleActions(), name)) {
            send(*target);
            return;
        }
    }
}

// The method name also serves as the text looked up in the targets' local actions, so renaming a
// method here changes the name they must list. It suits questions without arguments; the others
// are written out below.
#define HC_ROUTED_ANSWER(Type, name)                                                                                   \
    Type HCViewModule::name() const                                                                                    \
    {                                                                                                                  \
        return routedAnswer<Type>(#name, [](const HCViewModule& target) { return target.name(); });                    \
    }

HC_ROUTED_ANSWER(std::optional<std::int64_t>, labelAlignment)
HC_ROUTED_ANSWER(std::optional<bool>, isViewOrderedBelow)
HC_ROUTED_ANSWER(std::optional<bool>, wantsHeaderBar)
HC_ROUTED_ANSWER(std::optional<bool>, wantsCapBar)
HC_ROUTED_ANSWER(std::optional<bool>, wantsFooterBar)
HC_ROUTED_ANSWER(std::optional<bool>, wantsAlternateBackgroundColorForHeaderBar)
HC_ROUTED_ANSWER(std::optional<bool>, wantsAlternateBackgroundColorForFooterBar)
HC_ROUTED_ANSWER(std::optional<bool>, wantsTransparentBackground)
HC_ROUTED_ANSWER(std::optional<bool>, wantsTimelineStylePaneCap)
HC_ROUTED_ANSWER(std::optional<bool>, wantsFocusIndicator)
HC_ROUTED_ANSWER(std::optional<std::int64_t>, revealAnimationStyle)
HC_ROUTED_ANSWER(Ref<plat::View>, moduleHeaderAccessoryView)
HC_ROUTED_ANSWER(Ref<plat::View>, moduleAccessoryView)
HC_ROUTED_ANSWER(Ref<plat::View>, moduleFooterAccessoryView)
HC_ROUTED_ANSWER(std::optional<bool>, isBackgroundGrabbable)

#undef HC_ROUTED_ANSWER

std::optional<bool> HCViewModule::isBackgroundViewGrabbable(const Ref<plat::View>& view) const
{
    // The name carries the colon of a selector with one argument. It is compared as plain text, so
    // targets must list it with the colon.
    return routedAnswer<std::optional<bool>>("isBackgroundViewGrabbable:",
        [&view](const HCViewModule& target) { return target.isBackgroundViewGrabbable(view); });
}

std::optional<bool> HCViewModule::isBackgroundGrabbableAtPoint(plat::Point point) const
{
    return routedAnswer<std::optional<bool>>("isBackgroundGrabbableAtPoint:",
        [point](const HCViewModule& target) { return target.isBackgroundGrabbableAtPoint(point); });
}

std::optional<plat::Dictionary> HCViewModule::layoutForTornOffWindow(const plat::Dictionary& windowLayout) const
{
    // An empty dictionary is still an answer here and ends the search; only a missing one passes
    // the question on.
    return routedAnswer<std::optional<plat::Dictionary>>("layoutForTornOffWindow:",
        [&windowLayout](const HCViewModule& target) { return target.layoutForTornOffWindow(windowLayout); });
}

void HCViewModule::containerWillMove()
{
    routedSend("containerWillMove", [](HCViewModule& target) { target.containerWillMove(); });
}

void HCViewModule::containerDidMove()
{
    routedSend("containerDidMove", [](HCViewModule& target) { target.containerDidMove(); });
}
