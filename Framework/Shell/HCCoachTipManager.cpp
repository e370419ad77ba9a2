/*
 * Keeps the name of the open coach-tip set and closes it once the workspace no longer fits.
 * Applying a layout loads its states; toggling infers a set from them, records it and starts
 * observing windows. Each observed notification leads to a new inference, which either leaves the
 * open set alone or closes it and ends the observation. Class initialisation runs ahead of the
 * first access to the shared manager and can be repeated after a state reset.
 */
#include "Framework/Shell/HCCoachTipManager.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCCoreState.h"
#include "Framework/Shell/HCCoachTipStates.h"
#include "Framework/Shell/HCCoachTips.h"
#include "Framework/Shell/Internal/HCCoachTipTrace.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Window.h"

HC_DEFINE_CLASS(HCCoachTipManager)

namespace {

constexpr std::string_view SourcePath = "Framework/HCCoachTipManager";

std::string nilText(const std::string& name)
{
    return name.empty() ? "(null)" : name;
}

} // namespace

void HCCoachTipManagerDelegate::willEvaluateCoachTipStatePredicates(HCCoachTipManager&)
{
}

void HCCoachTipManagerDelegate::didEvaluateCoachTipStatePredicates(HCCoachTipManager&)
{
}

// Class initialisation: the debugging switches, then the shared manager. Tests undo it through
// the core's state reset and see the first use again.
struct HCCoachTipManagerState {
    static plat::Ref<HCCoachTipManager>& shared()
    {
        // Never destroyed: the manager's destructor reports a programming error.
        static auto* s_shared = new plat::Ref<HCCoachTipManager>;
        return *s_shared;
    }

    static bool& initialized()
    {
        static bool s_initialized = false;
        return s_initialized;
    }

    static void initializeClass()
    {
        if (initialized())
            return;
        // Set before the work below, so a nested call returns at once instead of initialising
        // twice.
        initialized() = true;
        hccoachtips::registerStateReset();
        hccoachtips::readDebuggingSwitches(*plat::UserDefaults::standardUserDefaults(),
            [](std::string_view name) { return plat::ProcessInfo::processInfo()->environmentVariable(name); });
        // A manager that survived a reset is used again, since reset empties it without replacing
        // it.
        if (!shared())
            shared() = HCCoachTipManager::_initSingleton();
    }

    static void reset()
    {
        hccoachtips::resetForTesting();
        initialized() = false;
        // The object itself stays, so references handed out by sharedInstance remain valid; only
        // its observations, open set, states and delegate are dropped.
        if (HCCoachTipManager* manager = shared().get()) {
            manager->m_observations.clear();
            manager->m_currentSetStack.clear();
            manager->m_states.reset();
            manager->m_delegate.reset();
        }
    }
};

void hccoachtips::registerStateReset()
{
    // The static local runs the registration once per process, although initializeClass comes here
    // again after every reset.
    static const bool s_registered = [] {
        hccore::addStateReset(HCCoachTipManagerState::reset);
        return true;
    }();
    (void)s_registered;
}

plat::Ref<HCCoachTipManager> HCCoachTipManager::create()
{
    HCCoachTipManagerState::initializeClass();
    plat::assertionFailureInMethod("init", nullptr, SourcePath, __LINE__,
        plat::format("%@ should not be called on %@.", "init", staticClass().name()));
    return nullptr;
}

const plat::Ref<HCCoachTipManager>& HCCoachTipManager::sharedInstance()
{
    HCCoachTipManagerState::initializeClass();
    return HCCoachTipManagerState::shared();
}

plat::Ref<HCCoachTipManager> HCCoachTipManager::_initSingleton()
{
    return plat::makeObject<HCCoachTipManager>();
}

HCCoachTipManager::~HCCoachTipManager()
{
    try {
        plat::assertionFailureInMethod("dealloc", this, SourcePath, __LINE__,
            plat::format("%@ should not be called on %@.", "dealloc", className()));
    } catch (const plat::Exception&) {
        // The default handler raises; a destructor cannot pass that on, and tears down as asked.
    }
}

plat::Ref<plat::Object> HCCoachTipManager::clone() const
{
    // The cast is needed because this method is const while the result is not; no copy is made, so
    // the manager stays single.
    return std::const_pointer_cast<plat::Object>(self());
}

void HCCoachTipManager::configureStatesWithLayout(const plat::Ref<plat::Object>& layout)
{
    // An open set was chosen from the old states, so it is closed before they go.
    if (coachTipsAreOpen())
        _hideCoachTips();
    // Cleared before loading, so a layout without a usable file leaves no states rather than those
    // of the previous layout.
    m_states.reset();
    std::optional<std::string> path = HCCoachTipStatesPathForLayout(layout);
    if (path) {
        m_states = HCValidatedCoachTipStatesAtPath(*path);
        if (m_states)
            hccoachtips::trace("*** Updated coach tip states: '%@'\n", *path);
    }
    if (!m_states)
        hccoachtips::trace("*** Failed updating coach tip states: '%@'\n", path ? plat::Value(*path) : plat::Value());
}

void HCCoachTipManager::toggleCoachTips(const plat::Ref<plat::Window>& window)
{
    // This only writes a message; the toggle below goes ahead either way.
    if (HCCoachTipDebuggingOn())
        hccoachtips::write(hccoachtips::unavailableMessage(HCCoachTipManagerCorvexClass() != nullptr));
    if (coachTipsAreOpen())
        _hideCoachTips();
    else
        _showCoachTips(window);
}

void HCCoachTipManager::updateCoachTips()
{
    std::string current = _currentCoachTipSet();
    bool tracing = HCCoachTipDebuggingUpdatesEnabled();
    // The selection is traced only when update tracing is on, as this runs for each observed
    // window notification.
    std::string inferred = _inferredCoachTipSet(!tracing);
    // With "A" open, inferring "A" again changes nothing, while inferring "B" or no set closes
    // "A"; "B" is not opened in its place.
    if (!current.empty() && current == inferred) {
        if (tracing)
            hccoachtips::trace("*** Leaving coach tip set '%@' displayed\n", current);
        return;
    }
    _hideCoachTips();
    if (tracing)
        hccoachtips::trace("*** Inferred coach tip set is now '%@'\n", nilText(inferred));
}

std::string HCCoachTipManager::_currentCoachTipSet() const
{
    return m_currentSetStack.empty() ? std::string() : m_currentSetStack.back();
}

void HCCoachTipManager::_setCurrentCoachTipSet(const std::string& name)
{
    m_currentSetStack.clear();
    if (!name.empty())
        m_currentSetStack.push_back(name);
}

void HCCoachTipManager::_showCoachTips(const plat::Ref<plat::Window>& window)
{
    std::string set = _inferredCoachTipSet(false);
    // With no fitting set nothing is recorded and no observer is added, so the tips stay closed.
    if (set.empty())
        return;
    _setCurrentCoachTipSet(set);
    _startObservingActivityAffectingCoachTipsForWindow(window);
    hccoachtips::trace("*** Diplaying coach tip set '%@'\n", set);
}

void HCCoachTipManager::_hideCoachTips()
{
    // Taken as a copy, because the stack is emptied before the name is traced.
    std::string current = _currentCoachTipSet();
    // This makes hiding harmless when nothing is open, so updateCoachTips can call it without
    // checking.
    if (current.empty())
        return;
    _stopObservingActivityAffectingCoachTips();
    _setCurrentCoachTipSet({});
    hccoachtips::trace("*** Hiding coach tip set '%@'\n", current);
}

std::string HCCoachTipManager::_inferredCoachTipSet(bool quiet)
{
    // The strong reference keeps the delegate alive across both calls, as the listener below is a
    // plain pointer into it.
    plat::Ref<plat::Object> delegateObject = delegate();
    auto* listener = dynamic_cast<HCCoachTipManagerDelegate*>(delegateObject.get());
    if (listener)
        listener->willEvaluateCoachTipStatePredicates(*this);
    // A copy, so a delegate or a getter that reconfigures the manager cannot pull the states away.
    std::optional<plat::Array> states = m_states;
    std::string set;
    try {
        // Evaluating predicates and key paths can raise, and one such exception must not escape
        // into a toggle or a notification; it counts as no set, which closes an open one.
        set = HCInferredCoachTipSet(states ? &*states : nullptr, quiet);
    } catch (const plat::Exception&) {
        hccoachtips::trace("*** Exception while determining inferred coach tip set\n");
        set.clear();
    }
    if (listener)
        listener->didEvaluateCoachTipStatePredicates(*this);
    return set;
}

void HCCoachTipManager::_startObservingActivityAffectingCoachTipsForWindow(const plat::Ref<plat::Window>& window)
{
    const plat::Ref<plat::NotificationCenter>& center = plat::NotificationCenter::defaultCenter();
    // The manager owns the observers, so a strong capture would form a cycle. Locking inside the
    // handler also keeps the manager alive until the handling is done.
    plat::Weak<HCCoachTipManager> weakSelf = selfAs<HCCoachTipManager>();
    auto handler = [weakSelf](const plat::Notification& notification) {
        if (plat::Ref<HCCoachTipManager> manager = weakSelf.lock())
            manager->_handleCoachTipRelatedNotification(notification);
    };
    // Dropping earlier tokens first keeps a repeated start from handling the same notification
    // twice.
    m_observations.clear();
    m_observations.push_back(center->addObserver(plat::WindowDidUpdateNotification, window, handler));
    // Key and main changes are observed for every window, because traces and conditions can depend
    // on a window other than the one passed in.
    for (std::string_view name : { plat::WindowDidBecomeMainNotification, plat::WindowDidResignMainNotification,
             plat::WindowDidBecomeKeyNotification, plat::WindowDidResignKeyNotification })
        m_observations.push_back(center->addObserver(name, nullptr, handler));
    hccoachtips::trace("*** Start observing activity affecting coach tips\n");
}

void HCCoachTipManager::_stopObservingActivityAffectingCoachTips()
{
    m_observations.clear();
    hccoachtips::trace("*** Stop observing activity affecting coach tips\n");
}

void HCCoachTipManager::_handleCoachTipRelatedNotification(const plat::Notification&)
{
    updateCoachTips();
}
