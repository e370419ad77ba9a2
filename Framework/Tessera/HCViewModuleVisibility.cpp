// Visibility of the module base: the hidden and visible questions, hiding and unhiding through the
// parent that can, making a module visible from deep inside the tree, and the notices that follow.
#include "Framework/Tessera/HCViewModule.h"

#include "Framework/Core/HCPlatformExtensions.h"
#include "Platform/UI/View.h"

using plat::Ref;

namespace {

// Whether an outermost `makeVisible` is under way, and the lowest ancestor whose hidden state it
// changed so far.
struct MakeVisibleCall {
    // Weak, so the record does not keep a module alive. If that module goes away during the call,
    // the notice starts from the module that was asked instead.
    plat::Weak<HCViewModule> changed;
    bool underWay {};
};

MakeVisibleCall& makeVisibleCall()
{
    // One record for all modules, because a single call climbs through many of them. It has no
    // lock.
    static MakeVisibleCall s_call;
    return s_call;
}

} // namespace

// The question climbs from parent to parent. A module without a parent counts as hidden, so
// somewhere above a shown module there must be a kind that answers for itself.
bool HCViewModule::isHidden() const
{
    Ref<HCViewModule> parent = supermodule();
    return !parent || parent->isSubmoduleHidden(*this);
}

// A child is hidden if this module is, if its view is not installed, or if that view or one above
// it is hidden. The parents are asked first.
bool HCViewModule::isSubmoduleHidden(const HCViewModule& submodule) const
{
    if (isHidden() || !submodule.isViewInstalled())
        return true;
    return !submodule.m_view || submodule.m_view->isHiddenOrHasHiddenAncestor();
}

bool HCViewModule::isVisible() const
{
    Ref<HCViewModule> parent = supermodule();
    return parent && parent->isSubmoduleVisible(*this);
}

// The base looks only upward and ignores the child's view, so isVisible is not simply the opposite
// of isHidden. Under a visible parent, a child with a hidden view is both hidden and visible by
// these defaults.
bool HCViewModule::isSubmoduleVisible(const HCViewModule&) const
{
    return isVisible();
}

Ref<HCViewModule> HCViewModule::visibleSubmodule() const
{
    return m_submodules.empty() ? nullptr : m_submodules.front();
}

// True when the pane around the view belongs to a docked module whose reveal style is set and not
// 0. The hide notice then waits for the animation to finish.
bool HCViewModule::paneDefersHide() const
{
    Ref<plat::View> pane = enclosingContainerItemView(m_view);
    auto* host = dynamic_cast<HCDockedModuleHost*>(pane.get());
    Ref<HCDockedModule> paneModule = host ? host->dockedModule() : nullptr;
    return paneModule && paneModule->revealAnimationStyle().value_or(0) != 0;
}

void HCViewModule::hide(const Ref<plat::Object>&)
{
    if (isHidden())
        return;
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    // Answers the module that really was hidden, which may be an ancestor, or null when no parent
    // could do it. The notice starts from that module.
    Ref<HCViewModule> hidden = _hide();
    if (!hidden)
        return;
    if (paneDefersHide()) {
        // Leaves the notice to moduleDidFinishRevealAnimation.
        m_flags.hideOnAnimationStop = true;
        return;
    }
    hidden->recursiveModuleDidHide();
}

void HCViewModule::unhideWithoutActivation(const Ref<plat::Object>&)
{
    if (!isHidden())
        return;
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    Ref<HCViewModule> shown = _unhide();
    // Drops a hide notice still waiting for its animation, which would otherwise arrive after the
    // module is shown again.
    m_flags.hideOnAnimationStop = false;
    if (shown)
        shown->recursiveModuleDidUnhide();
}

void HCViewModule::unhide(const Ref<plat::Object>& sender)
{
    unhideWithoutActivation(sender);
    activate(sender);
}

void HCViewModule::show(const Ref<plat::Object>& sender)
{
    unhide(sender);
}

// Climbs to the root through makeSubmoduleVisible, whose default calls makeVisible on the parent.
// Only the outermost call sends notices; the calls nested inside it just record what they changed.
Ref<HCViewModule> HCViewModule::makeVisible()
{
    MakeVisibleCall& call = makeVisibleCall();
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    const bool outermost = !call.underWay;
    if (outermost)
        call = { {}, true };
    // An exception thrown by a kind's hook must not leave a call marked as under way.
    struct EndOfCall {
        MakeVisibleCall& call;
        bool outermost;
        ~EndOfCall()
        {
            if (outermost)
                call = {};
        }
    } endOfCall { call, outermost };

    // Taken before the climb, since showing an ancestor can already change this module's answer.
    const bool wasHidden = isHidden();
    Ref<HCViewModule> answer;
    if (Ref<HCViewModule> parent = supermodule())
        answer = parent->makeSubmoduleVisible(me);
    // The nested calls finish from the top down, so each overwrites the record of the one above.
    // With window, pane and leaf, where window and pane both become shown, the pane is left in the
    // record and the unhide notice runs once from there.
    if (!outermost) {
        if (isHidden() != wasHidden)
            call.changed = me;
        return answer;
    }
    Ref<HCViewModule> changed = call.changed.lock();
    // Cleared before the notices go out, so that a hook which calls makeVisible starts an
    // outermost call of its own.
    call = {};
    moduleDidBecomeVisible(me);
    if (wasHidden && !isHidden())
        (changed ? changed : me)->recursiveModuleDidUnhide();
    return answer;
}

bool HCViewModule::validateAction(plat::Selector action) const
{
    if (action == plat::Selector("hide:"))
        return !isHidden();
    if (action == plat::Selector("unhideWithoutActivation:"))
        return isHidden();
    return true;
}

// Does nothing after an ordinary reveal. It sends the notice only when hide() left one waiting.
void HCViewModule::moduleDidFinishRevealAnimation()
{
    if (!m_flags.hideOnAnimationStop)
        return;
    recursiveModuleDidHide();
    m_flags.hideOnAnimationStop = false;
}

// The base has no means of hiding a single child. False makes _hideSubmodule answer null, and
// hide() then announces nothing.
bool HCViewModule::hideSubmodule(const Ref<HCViewModule>&)
{
    return false;
}

bool HCViewModule::unhideSubmodule(const Ref<HCViewModule>&)
{
    return false;
}

// The base can only bring itself into view for the child's sake, and it has no module to answer.
Ref<HCViewModule> HCViewModule::makeSubmoduleVisible(const Ref<HCViewModule>&)
{
    makeVisible();
    return nullptr;
}

Ref<HCViewModule> HCViewModule::_hide()
{
    Ref<HCViewModule> parent = supermodule();
    return parent ? parent->_hideSubmodule(selfAs<HCViewModule>()) : nullptr;
}

Ref<HCViewModule> HCViewModule::_hideSubmodule(const Ref<HCViewModule>& submodule)
{
    // Hiding an only child would leave this module empty, so it is hidden in the child's place,
    // and the same test repeats one level up. If P holds only L and its parent holds P and Q and
    // can hide children, hiding L hides P, and P is the answer.
    if (m_submodules.size() == 1 && !isHidden())
        return _hide();
    // A parent that cannot hide the child hid nothing, so nothing is announced.
    return hideSubmodule(submodule) ? submodule : nullptr;
}

Ref<HCViewModule> HCViewModule::_unhide()
{
    Ref<HCViewModule> parent = supermodule();
    return parent ? parent->_unhideSubmodule(selfAs<HCViewModule>()) : nullptr;
}

Ref<HCViewModule> HCViewModule::_unhideSubmodule(const Ref<HCViewModule>& submodule)
{
    // The ancestors are shown first and then the child. The answer is the ancestor and not the
    // child, because a notice from there also reaches the visible modules below it.
    if (isHidden()) {
        Ref<HCViewModule> shown = _unhide();
        unhideSubmodule(submodule);
        return shown;
    }
    return unhideSubmodule(submodule) ? submodule : nullptr;
}

void HCViewModule::moduleDidBecomeVisible(const Ref<HCViewModule>& module)
{
    if (Ref<HCViewModule> parent = supermodule())
        parent->moduleDidBecomeVisible(module);
}

// First tells the subtree, then sends a single notice upward. The descent has its own method so
// that the modules below do not each start a climb to the root.
void HCViewModule::recursiveModuleDidHide()
{
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    innerRecursiveModuleDidHide();
    moduleDidHideSubmodule(me, me);
}

void HCViewModule::recursiveModuleDidUnhide()
{
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    innerRecursiveModuleDidUnhide();
    moduleDidUnhideSubmodule(me, me);
}

void HCViewModule::innerRecursiveModuleDidHide()
{
    moduleDidHide();
    // Only the children that count as visible are told; the rest were out of sight already.
    for (const Ref<HCViewModule>& submodule : visibleSubmodules())
        submodule->innerRecursiveModuleDidHide();
}

void HCViewModule::innerRecursiveModuleDidUnhide()
{
    moduleDidUnhide();
    for (const Ref<HCViewModule>& submodule : visibleSubmodules())
        submodule->innerRecursiveModuleDidUnhide();
}

// The parent is told before this module's delegate, so the delegate nearest the root hears it
// first. At each level the first argument becomes the child the notice came through, while the
// hidden module stays the same.
void HCViewModule::moduleDidHideSubmodule(const Ref<HCViewModule>&, const Ref<HCViewModule>& hidden)
{
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    if (Ref<HCViewModule> parent = supermodule())
        parent->moduleDidHideSubmodule(me, hidden);
    tellDelegate([&](HCViewModuleDelegate& d) { d.moduleDidHideSubmodule(me, hidden); });
}

void HCViewModule::moduleDidUnhideSubmodule(const Ref<HCViewModule>&, const Ref<HCViewModule>& unhidden)
{
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    if (Ref<HCViewModule> parent = supermodule())
        parent->moduleDidUnhideSubmodule(me, unhidden);
    tellDelegate([&](HCViewModuleDelegate& d) { d.moduleDidUnhideSubmodule(me, unhidden); });
}

// Nothing is assigned between the two calls: visibility is worked out from the tree and not
// stored, and the pair makes observers of the key ask for it again.
void HCViewModule::moduleDidHide()
{
    willChangeValueForKey("visible");
    didChangeValueForKey("visible");
}

void HCViewModule::moduleDidUnhide()
{
    willChangeValueForKey("visible");
    didChangeValueForKey("visible");
}
