#pragma once

#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"

#include <optional>
#include <string>
#include <vector>

namespace plat {
class Window;
}

class HCCoachTipManager;

/// What the coach-tip manager tells its delegate; both calls optional (the defaults do nothing).
/// The delegate is any object; the manager uses this interface when the object has it.
class HCCoachTipManagerDelegate {
public:
    virtual ~HCCoachTipManagerDelegate() = default;
    /// Before every selection the manager makes.
    virtual void willEvaluateCoachTipStatePredicates(HCCoachTipManager& manager);
    /// After it, also when the selection ended in an exception the manager caught.
    virtual void didEvaluateCoachTipStatePredicates(HCCoachTipManager& manager);
};

/// Selects the coach-tip set that fits the workspace and records which set is open. One shared
/// manager lives for the whole process, made when the class is first used; it reloads its states
/// for each layout the layout manager applies, opens and closes the inferred set when the host
/// toggles coach tips, and while a set is open watches window activity and closes the set as soon
/// as another one (or none) fits. It draws nothing and posts nothing: hosts ask `coachTipsAreOpen`
/// or listen as its delegate. Main thread only.
class HCCoachTipManager : public plat::Object {
    PLAT_OBJECT(HCCoachTipManager, plat::Object)
public:
    /// Managers are not made directly: reports "init should not be called on HCCoachTipManager."
    /// as a programming error and answers null. Use `sharedInstance`.
    static plat::Ref<HCCoachTipManager> create();
    static const plat::Ref<HCCoachTipManager>& sharedInstance();
    /// Reports the same programming error for "dealloc"; the shared manager is never destroyed.
    ~HCCoachTipManager() override;
    /// The receiver itself.
    plat::Ref<plat::Object> clone() const override;

    /// Not retained; see `HCCoachTipManagerDelegate`.
    plat::Ref<plat::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const plat::Ref<plat::Object>& delegate) { m_delegate = delegate; }

    /// Closes open tips and loads the states of `layout`, the layout being applied; none when it
    /// has no valid states file.
    void configureStatesWithLayout(const plat::Ref<plat::Object>& layout);
    /// Closes the open set, or opens the inferred one and watches `window`'s updates (every
    /// window's when null) and every window's key and main changes while it is open.
    void toggleCoachTips(const plat::Ref<plat::Window>& window);
    /// Infers the set again and closes the open one unless the same set fits; never opens one.
    void updateCoachTips();
    bool coachTipsAreOpen() const { return !_currentCoachTipSet().empty(); }

    // Internal steps.
    /// The open set's name; empty when closed.
    std::string _currentCoachTipSet() const;
    /// Empty closes.
    void _setCurrentCoachTipSet(const std::string& name);
    void _showCoachTips(const plat::Ref<plat::Window>& window);
    void _hideCoachTips();
    /// Runs the selection between the delegate's two calls; an exception gives no set.
    std::string _inferredCoachTipSet(bool quiet);
    void _startObservingActivityAffectingCoachTipsForWindow(const plat::Ref<plat::Window>& window);
    void _stopObservingActivityAffectingCoachTips();
    void _handleCoachTipRelatedNotification(const plat::Notification& notification);

protected:
    HCCoachTipManager() = default;
    /// The designated initialiser.
    static plat::Ref<HCCoachTipManager> _initSingleton();

private:
    friend struct HCCoachTipManagerState;

    std::optional<plat::Array> m_states;
    // Only the top counts; every change empties the stack first.
    std::vector<std::string> m_currentSetStack;
    plat::Weak<plat::Object> m_delegate;
    std::vector<plat::ObserverToken> m_observations;
};
