/*
 * Implements the base of a tree of view modules: a module loads its view from a nib on demand,
 * joins the responder chain while that view is installed, and passes notices up to its ancestors.
 * view() drives loading through loadView, loadNib and _viewDidLoad; a view that already has a
 * superview then goes to viewWasInstalled, which viewWillBeRemoved undoes. Tree edits run through
 * insertSubmodule and removeSubmodule, which keep parent links, action caches and the install and
 * hide notices in step. Methods that call hooks often hold a reference to the module first, since
 * a hook may drop the last other one.
 */
#include "Framework/Tessera/HCViewModule.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCKept.h"
#include "Framework/Tessera/HCMinSizeContainerView.h"
#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Framework/Tessera/HCTesseraExtensions.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/Path.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/UI/Nib.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

HC_DEFINE_CLASS(HCViewModule)

using plat::Ref;

namespace {

// The host's class map, read from the first bundle asked and kept for the process.
std::shared_ptr<const plat::Dictionary> classMap(const plat::Class& cls)
{
    static hccore::Kept<std::shared_ptr<const plat::Dictionary>> s_map;
    return s_map.get([&cls] {
        Ref<plat::Bundle> bundle = plat::Bundle::bundleForClass(cls);
        std::string path = bundle ? bundle->pathForResource("ClassMap", "plist") : std::string();
        std::optional<plat::Value> list = path.empty() ? std::nullopt : plat::PropertyList::readFile(path);
        const plat::Dictionary* map = list ? list->dictionaryIf() : nullptr;
        // A missing or unreadable file, or one whose top level is not a dictionary, gives an empty
        // map, so callers never see null and names pass through unmapped.
        return std::make_shared<const plat::Dictionary>(map ? *map : plat::Dictionary {});
    });
}

} // namespace

// Creation and shared instances -------------------------------------------------------------------

Ref<HCViewModule> HCViewModule::createWithModuleNibName(std::string nibName, bool)
{
    return plat::makeObject<HCViewModule>(std::move(nibName));
}

// The class name is part of the identifier: a class named Palette gets "Palette-shared instance".
std::string HCViewModule::sharedInstanceIdentifier(const plat::Class& cls)
{
    return plat::format("%@-shared instance", cls.name());
}

Ref<HCViewModule> HCViewModule::sharedInstance(const plat::Class& cls)
{
    const Ref<HCModuleRegistry> registry = HCModuleRegistry::sharedInstance();
    const plat::Value identifier(sharedInstanceIdentifier(cls));
    // The class itself is the registry context, so the shared instances of two classes never meet
    // in one list.
    if (Ref<HCViewModule> module = registry->moduleWithIdentifier(identifier, cls))
        return module;
    // Classes outside this hierarchy, or ones that cannot be created by name, give null here
    // instead of reaching createInstance.
    if (!cls.isSubclassOf(staticClass()) || !cls.canCreate())
        return nullptr;
    Ref<HCViewModule> module = plat::objectCast<HCViewModule>(cls.createInstance());
    if (!module)
        return nullptr;
    module->setIdentifier(identifier);
    // Registering is what lets the next call find this module, and the registry's reference keeps
    // it alive after the caller drops its own. Once it is unregistered, the next call makes a new
    // instance.
    registry->registerModule(module, cls);
    return module;
}

std::string HCViewModule::_mappedClassName(std::string_view name, const plat::Class& cls)
{
    const std::shared_ptr<const plat::Dictionary> map = classMap(cls);
    auto found = map->find(name);
    // Only a string names a class; any other value in the host's file leaves the name as it is.
    if (found != map->end() && found->second.isString())
        return found->second.stringValue();
    return std::string(name);
}

const plat::Class* HCViewModule::_mappedModuleClass(std::string_view name, const plat::Class& cls)
{
    const plat::Class* mapped = plat::ClassRegistry::classNamed(_mappedClassName(name, cls));
    // Null covers two cases: no class is registered under the mapped name, or the class found is
    // not a module class.
    return mapped && mapped->isSubclassOf(staticClass()) ? mapped : nullptr;
}

HCViewModule::~HCViewModule()
{
    // A registered module is held by the registry, and the window controller and the action
    // caches hold modules weakly, so none of them still names this module here.
    if (m_view && m_view->superview())
        m_view->removeFromSuperview();
    m_view = nullptr;
    // The remaining nib objects are handed to the release queue instead of being destroyed in the
    // middle of this destructor. setView has already taken the view out of this list.
    for (Ref<plat::Object>& object : m_topLevelObjects)
        plat::ReleaseQueue::releaseLater(std::move(object));
    // A submodule that someone else still holds outlives this module, so its parent link must not
    // go on naming it.
    for (const Ref<HCViewModule>& submodule : m_submodules)
        submodule->setSupermodule(nullptr);
}

// View loading -----------------------------------------------------------------------------------

std::string HCViewModule::moduleNibName() const
{
    return m_nibName ? *m_nibName : defaultModuleNibName();
}

Ref<plat::View> HCViewModule::view()
{
    // After a failed load this returns m_view as it is and does not try the nib again on each
    // call; loadNib clears the failure flag, so calling loadView directly gives another attempt.
    if (!m_loadNibFailed && !m_flags.nibLoaded) {
        Ref<HCViewModule> keep = selfAs<HCViewModule>();
        _viewWillLoad();
        loadView();
        if (isNibLoaded())
            _viewDidLoad();
        // A view can already sit in a superview once loading ends, in which case no later
        // installation step would report it.
        if (m_view && m_view->superview())
            viewWasInstalled();
    }
    return m_view;
}

bool HCViewModule::loadView()
{
    if (m_flags.nibLoaded)
        return true;
    // Marks the load as the module's own, so that an awakeFromNib arriving while the nib is read
    // returns early and the view hooks do not run twice.
    m_flags.nibIsLoading = true;
    loadNib();
    if (m_flags.nibLoaded && m_view)
        setView(m_view);
    m_flags.nibIsLoading = false;
    return isNibLoaded();
}

void HCViewModule::loadNib()
{
    if (m_flags.nibLoaded)
        return;
    m_loadNibFailed = false;
    std::vector<Ref<plat::Object>> objects;
    // The module is the nib's owner, so the outlets declared in _declareClassInterface, "view"
    // among them, are filled in during this call.
    if (!plat::Nib::loadNibNamed(moduleNibName(), plat::Bundle::bundleForClass(objectClass()), self(), &objects)) {
        m_loadNibFailed = true;
        return;
    }
    m_flags.nibLoaded = true;
    // Holds the nib's top-level objects for as long as the module lives; nothing else here owns
    // them.
    m_topLevelObjects = std::move(objects);
}

// Counts as loading, too: a module given its view in code never opens its nib afterwards. The view
// is removed from the top-level objects so that m_view alone accounts for it.
void HCViewModule::setView(const Ref<plat::View>& view)
{
    m_view = view;
    m_flags.nibLoaded = true;
    std::erase(m_topLevelObjects, Ref<plat::Object>(view));
}

void HCViewModule::awakeFromNib()
{
    // Past this point the module was itself unpacked from another nib with its view outlet
    // connected. Without a view, loading is left to the first call of view().
    if (m_flags.nibIsLoading || m_flags.nibLoaded || !m_view)
        return;
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    _viewWillLoad();
    setView(m_view);
    _viewDidLoad();
    if (m_view && m_view->superview())
        viewWasInstalled();
}

// Finishes a load whichever way the view arrived. Any wrapping is done before viewDidLoad, so that
// hook and the pending layout already see the final view.
void HCViewModule::_viewDidLoad()
{
    if (m_view && moduleEnforcesViewMinSize() && !isWindowModule()) {
        Ref<plat::View> content = m_view;
        Ref<HCMinSizeContainerView> wrapper = HCMinSizeContainerView::create(content->frame());
        wrapper->setContainedModule(selfAs<HCViewModule>());
        // The wrapper takes over the content's frame, so the content moves to the wrapper's
        // origin: content at (20, 10) sized 300 by 200 gives a wrapper there and content at (0,
        // 0).
        content->setFrameOrigin({ 0, 0 });
        wrapper->addSubview(content);
        setView(wrapper);
    }
    viewDidLoad();
    applyPendingLayout();
}

// The tree ---------------------------------------------------------------------------------------

void HCViewModule::setSupermodule(const Ref<HCViewModule>& supermodule)
{
    m_supermodule = supermodule;
}

// Counts this module as well, so a root has depth 1 and its direct submodule depth 2.
std::size_t HCViewModule::depth() const
{
    std::size_t levels = 1;
    for (Ref<HCViewModule> up = supermodule(); up; up = up->supermodule())
        ++levels;
    return levels;
}

// Counts levels downwards including this one: a module without submodules has height 1, one with a
// child and a grandchild has height 3.
std::size_t HCViewModule::height() const
{
    std::size_t below = 0;
    for (const Ref<HCViewModule>& submodule : m_submodules)
        below = std::max(below, submodule->height());
    return below + 1;
}

// Puts the submodule at the index, taking it from its former parent if it has one. An index past
// the end appends. Nothing is changed when the submodule is null, would close a loop, or would
// make the tree too deep.
void HCViewModule::insertSubmodule(const Ref<HCViewModule>& submodule, std::size_t index)
{
    // isAncestorOfModule counts a module as its own ancestor, so this also refuses inserting a
    // module into itself. A loop would keep depth() and the other walks up the tree from ending.
    if (!submodule || submodule->isAncestorOfModule(this))
        return;
    // A module that is already a child only changes place: no add or remove notice is sent and its
    // view stays installed.
    if (submodule->supermodule().get() == this) {
        reorderSubmodule(submodule, index);
        return;
    }
    // The sum is the deepest level the tree would reach: a parent at depth 3 taking a subtree of
    // height 2 ends at level 5.
    if (depth() + submodule->height() > MaximumTreeDepth) {
        plat::log(plat::format("WARNING: Cannot insert module %@ into %@: the module tree would be deeper than %lu "
                               "levels.",
            submodule->description(), description(), MaximumTreeDepth));
        return;
    }
    // The former parent's list may hold the last other reference, and removeSubmodule erases it
    // from there.
    Ref<HCViewModule> keep = submodule;
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    if (Ref<HCViewModule> former = submodule->supermodule())
        former->removeSubmodule(submodule);
    m_submodules.insert(
        m_submodules.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_submodules.size())), submodule);
    submodule->setSupermodule(me);
    // Sent after the list and the parent link are both set, so listeners find the submodule in its
    // place.
    _moduleDidAddSubmodule(me, submodule);
    if (!submodule->isHidden())
        submodule->recursiveModuleDidUnhide();
}

void HCViewModule::addSubmodule(const Ref<HCViewModule>& submodule)
{
    insertSubmodule(submodule, m_submodules.size());
}

void HCViewModule::removeSubmodule(const Ref<HCViewModule>& submodule)
{
    if (!submodule || submodule->supermodule().get() != this)
        return;
    Ref<HCViewModule> keep = submodule;
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    // Read while the submodule is still in the tree, since the hide notice at the end is meant
    // only for one that was showing before the removal.
    const bool wasHidden = submodule->isHidden();
    // The view goes first, while the parent link still stands: viewWillBeRemoved may climb through
    // the supermodule to reach the window controller.
    if (submodule->isViewInstalled())
        submodule->viewWillBeRemoved();
    // Listeners and action caches hear of the removal while the submodule is still a child of this
    // module.
    _moduleWillRemoveSubmodule(me, submodule);
    submodule->setSupermodule(nullptr);
    std::erase(m_submodules, submodule);
    if (!wasHidden)
        submodule->recursiveModuleDidHide();
}

void HCViewModule::removeSubmodules(const std::vector<Ref<HCViewModule>>& submodules)
{
    // Iterates over a copy because the argument may be this module's own list, which
    // removeSubmodule shortens as it goes.
    for (const Ref<HCViewModule>& submodule : std::vector<Ref<HCViewModule>>(submodules))
        removeSubmodule(submodule);
}

void HCViewModule::removeFromSupermodule()
{
    if (Ref<HCViewModule> parent = supermodule())
        parent->removeSubmodule(selfAs<HCViewModule>());
}

void HCViewModule::replaceSubmodule(const Ref<HCViewModule>& oldModule, const Ref<HCViewModule>& newModule)
{
    if (!newModule || newModule == oldModule || !oldModule || oldModule->supermodule().get() != this)
        return;
    Ref<HCViewModule> keep = oldModule;
    auto at = std::find(m_submodules.begin(), m_submodules.end(), oldModule);
    // The new module goes in at the old one's index and pushes it one place on; removing the old
    // one closes the gap. With A, B, C, replacing B by N gives A, N, B, C and then A, N, C.
    insertSubmodule(newModule, static_cast<std::size_t>(at - m_submodules.begin()));
    removeSubmodule(oldModule);
}

// The index is the place the submodule has afterwards, counted with it taken out. Moving A to 1 in
// A, B, C leaves B, C and then gives B, A, C; an index of 5 is cut to 2 and gives B, C, A.
void HCViewModule::reorderSubmodule(const Ref<HCViewModule>& submodule, std::size_t index)
{
    auto at = std::find(m_submodules.begin(), m_submodules.end(), submodule);
    if (at == m_submodules.end() || static_cast<std::size_t>(at - m_submodules.begin()) == index)
        return;
    Ref<HCViewModule> keep = submodule;
    const bool wasHidden = submodule->isHidden();
    m_submodules.erase(at);
    m_submodules.insert(
        m_submodules.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_submodules.size())), submodule);
    // Whether a submodule is hidden can depend on its place in the list, so a notice goes out only
    // when the move changed that.
    if (submodule->isHidden() != wasHidden) {
        if (wasHidden)
            submodule->recursiveModuleDidUnhide();
        else
            submodule->recursiveModuleDidHide();
    }
}

// Searches below this module, never the module itself, depth first: a submodule is tested before
// its own descendants, and its whole branch before the next sibling. The first match wins when
// identifiers repeat.
Ref<HCViewModule> HCViewModule::submoduleWithIdentifier(const plat::Value& identifier) const
{
    if (identifier.isNull())
        return nullptr;
    for (const Ref<HCViewModule>& submodule : m_submodules) {
        if (!submodule->m_identifier.isNull() && submodule->m_identifier == identifier)
            return submodule;
        if (Ref<HCViewModule> found = submodule->submoduleWithIdentifier(identifier))
            return found;
    }
    return nullptr;
}

// True for the module itself as well as for its ancestors; insertSubmodule, containsActiveModule
// and the cache cleanup rely on that. Null, or a docked module that is not an HCViewModule, gives
// false.
bool HCViewModule::isAncestorOfModule(const HCDockedModule* module) const
{
    const auto* candidate = dynamic_cast<const HCViewModule*>(module);
    if (!candidate)
        return false;
    if (candidate == this)
        return true;
    for (Ref<HCViewModule> up = candidate->supermodule(); up; up = up->supermodule()) {
        if (up.get() == this)
            return true;
    }
    return false;
}

// Climbs from this module and returns the nearest one whose subtree holds the other. The answer
// can be this module or the given one; it is null when the two share no tree.
Ref<HCViewModule> HCViewModule::ancestorSharedWithModule(const Ref<HCViewModule>& module) const
{
    if (!module)
        return nullptr;
    for (Ref<const HCViewModule> up = selfAs<HCViewModule>(); up; up = up->supermodule()) {
        if (up->isAncestorOfModule(module.get()))
            return std::const_pointer_cast<HCViewModule>(up);
    }
    return nullptr;
}

void HCViewModule::recursivelyPerformSelector(plat::Selector selector)
{
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    perform(selector);
    // The parent performs first, and the copied list keeps the walk valid if an operation adds or
    // removes submodules.
    for (const Ref<HCViewModule>& submodule : std::vector<Ref<HCViewModule>>(m_submodules))
        submodule->recursivelyPerformSelector(selector);
}

// The base class stores no selection: the items travel up the tree and are dropped at a root that
// does not handle them. Reading climbs the same way and ends in a null value.
void HCViewModule::setSelectedItems(const plat::Value& items)
{
    if (Ref<HCViewModule> parent = supermodule())
        parent->setSelectedItems(items);
}

plat::Value HCViewModule::selectedItems() const
{
    Ref<HCViewModule> parent = supermodule();
    return parent ? parent->selectedItems() : plat::Value();
}

// Calls the notice on this module and then on each ancestor up to the root. The arguments stay the
// same throughout, so an ancestor can tell where in the tree the change took place.
void HCViewModule::climb(TreeNotice notice, const Ref<HCViewModule>& module, const Ref<HCViewModule>& submodule)
{
    for (Ref<HCViewModule> hearing = selfAs<HCViewModule>(); hearing; hearing = hearing->supermodule())
        ((*hearing).*notice)(module, submodule);
}

void HCViewModule::_moduleDidAddSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& submodule)
{
    climb(&HCViewModule::moduleDidAddSubmodule, module, submodule);
}

void HCViewModule::moduleDidAddSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& submodule)
{
    // The newcomer may be a better target for any cached action, so the whole cache goes, whereas
    // a removal drops only entries that point into the departing subtree.
    clearActionCache();
    tellDelegate([&](HCViewModuleDelegate& d) { d.moduleDidAddSubmodule(module, submodule); });
}

void HCViewModule::_moduleWillRemoveSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& submodule)
{
    climb(&HCViewModule::moduleWillRemoveSubmodule, module, submodule);
}

void HCViewModule::moduleWillRemoveSubmodule(const Ref<HCViewModule>& module, const Ref<HCViewModule>& submodule)
{
    if (m_actionCache) {
        std::erase_if(*m_actionCache, [&submodule](const auto& entry) {
            Ref<HCViewModule> target = entry.second.module.lock();
            // A cached target that is already gone locks to null, and its entry is left in place.
            return target && submodule->isAncestorOfModule(target.get());
        });
    }
    tellDelegate([&](HCViewModuleDelegate& d) { d.moduleWillRemoveSubmodule(module, submodule); });
}

// Identity and labels ------------------------------------------------------------------------------

void HCViewModule::setTag(std::int32_t tag)
{
    if (tag == m_tag)
        return;
    willChangeValueForKey("tag");
    m_tag = tag;
    didChangeValueForKey("tag");
}

// Unlike setTag, this announces the change even when the new value equals the old one.
void HCViewModule::setIdentifier(plat::Value identifier)
{
    willChangeValueForKey("identifier");
    m_identifier = std::move(identifier);
    didChangeValueForKey("identifier");
    moduleDidChangeIdentifier(selfAs<HCViewModule>());
}

void HCViewModule::setLabel(std::string label, std::optional<std::string> representedFilename)
{
    bool changed = false;
    if (label != m_label) {
        willChangeValueForKey("label");
        m_label = std::move(label);
        didChangeValueForKey("label");
        changed = true;
    }
    // A change of filename alone still leads to moduleDidChangeLabel, but sends no key-value
    // notice for "label".
    if (representedFilename != m_representedFilename) {
        m_representedFilename = std::move(representedFilename);
        changed = true;
    }
    if (changed)
        moduleDidChangeLabel(selfAs<HCViewModule>());
}

// The last path component becomes the label and the full path is kept beside it:
// "/docs/Report.txt" is labelled "Report.txt".
void HCViewModule::setLabelAsFilename(std::string_view path)
{
    setLabel(plat::lastPathComponent(path), std::string(path));
}

void HCViewModule::moduleDidChangeIdentifier(const Ref<HCViewModule>& module)
{
    if (Ref<HCViewModule> parent = supermodule())
        parent->moduleDidChangeIdentifier(module);
}

// The notice climbs to the root with the changed module as its argument; only the root asks the
// window controller to refresh the title, so one change means one refresh.
void HCViewModule::moduleDidChangeLabel(const Ref<HCViewModule>& module)
{
    if (Ref<HCViewModule> parent = supermodule()) {
        parent->moduleDidChangeLabel(module);
        return;
    }
    Ref<plat::Object> controller = windowController();
    if (HCModuleWindowController* c = windowControllerInterface(controller))
        c->synchronizeWindowTitleWithDocumentName();
}

// Responder chain and installation -----------------------------------------------------------------

void HCViewModule::viewWasInstalled()
{
    if (m_flags.viewIsInstalled || !m_view)
        return;
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    // Places the module directly after its view in the responder chain: view to X becomes view to
    // module to X. The old successor must be read before the view is pointed at the module.
    Ref<plat::Responder> following = m_view->nextResponder();
    m_view->setNextResponder(me);
    setNextResponder(following);
    m_flags.needsUpdate = false;
    // The installed flag is still off, so this only stores the request; _moduleViewWasInstalled
    // reports it to the window controller once the flag is set.
    setNeedsUpdate(true);
    m_flags.viewIsInstalled = true;
    _moduleViewWasInstalled(me);
}

// Spreads the news down the tree, always naming the module whose view was installed. Submodules
// without an installed view are skipped together with everything below them.
void HCViewModule::_moduleViewWasInstalled(const Ref<HCViewModule>& module)
{
    moduleViewWasInstalled(module);
    reportUpdateStatus();
    for (const Ref<HCViewModule>& submodule : std::vector<Ref<HCViewModule>>(m_submodules)) {
        if (submodule->isViewInstalled())
            submodule->_moduleViewWasInstalled(module);
    }
}

// Undoes viewWasInstalled. The hooks run first, while the responder chain, the window and the
// installed flag are all still in place.
void HCViewModule::viewWillBeRemoved()
{
    if (!m_flags.viewIsInstalled)
        return;
    Ref<HCViewModule> me = selfAs<HCViewModule>();
    _moduleViewWillBeRemoved(me);
    if (Ref<plat::Window> w = m_view ? m_view->window() : nullptr) {
        // Follows the chain up from the first responder. If it passes through this module or its
        // view, keyboard focus lies inside the part being removed, so the window itself takes
        // over.
        for (Ref<plat::Responder> r = w->firstResponder(); r && r != w; r = r->nextResponder()) {
            if (r == me || r == m_view) {
                w->makeFirstResponder(w);
                break;
            }
        }
    }
    // Closes the gap again, from view to module to X back to view to X. The module's own link is
    // cleared only afterwards, because X is read from it here.
    if (m_view)
        m_view->setNextResponder(nextResponder());
    setNextResponder(nullptr);
    // Comes before the flag is cleared, because setNeedsUpdate tells the window controller only
    // while the view is installed.
    setNeedsUpdate(false);
    m_flags.viewIsInstalled = false;
}

void HCViewModule::_moduleViewWillBeRemoved(const Ref<HCViewModule>& module)
{
    moduleViewWillBeRemoved(module);
    setNeedsUpdate(false);
    for (const Ref<HCViewModule>& submodule : std::vector<Ref<HCViewModule>>(m_submodules)) {
        if (submodule->isViewInstalled())
            submodule->_moduleViewWillBeRemoved(module);
    }
}

// Lookups ------------------------------------------------------------------------------------------

Ref<plat::Window> HCViewModule::window() const
{
    if (Ref<plat::Window> w = m_view ? m_view->window() : nullptr)
        return w;
    Ref<HCViewModule> parent = supermodule();
    return parent ? parent->window() : nullptr;
}

Ref<plat::Object> HCViewModule::windowController() const
{
    // Once the module's own view is in a window, that window's controller is the answer even when
    // it is null; the ancestors are asked only without such a window.
    if (Ref<plat::Window> w = m_view ? m_view->window() : nullptr)
        return w->windowController();
    Ref<HCViewModule> parent = supermodule();
    return parent ? parent->windowController() : nullptr;
}

HCModuleWindowController* HCViewModule::windowControllerInterface(const Ref<plat::Object>& controller) const
{
    return dynamic_cast<HCModuleWindowController*>(controller.get());
}

Ref<plat::Object> HCViewModule::document() const
{
    Ref<plat::Object> controller = windowController();
    if (HCModuleWindowController* c = windowControllerInterface(controller)) {
        if (Ref<plat::Object> document = c->document())
            return document;
    }
    // Reached without a suitable controller, or when it has no document; the application-wide
    // context then supplies the current one, if it is set.
    const auto& context = HCModuleDocumentContext::current();
    return context ? context->currentDocument() : nullptr;
}

bool HCViewModule::isActive() const
{
    Ref<plat::Window> w = window();
    return w && activeModule(*w).get() == this;
}

bool HCViewModule::containsActiveModule() const
{
    Ref<plat::Window> w = window();
    // Also true when this module is itself the active one. Without an active module the null
    // pointer makes the test false.
    return w && isAncestorOfModule(activeModule(*w).get());
}

void HCViewModule::showWindow(const Ref<plat::Object>& sender)
{
    Ref<plat::Object> controller = windowController();
    if (HCModuleWindowController* c = windowControllerInterface(controller))
        c->showWindow(sender);
}

void HCViewModule::activate(const Ref<plat::Object>&)
{
    // view() has to come before firstKeyView(), since loading the nib is what connects that
    // outlet. Without a key view the module's own view gets the focus.
    Ref<plat::View> own = view();
    Ref<plat::View> target = firstKeyView() ? firstKeyView() : own;
    if (Ref<plat::Window> w = own ? own->window() : nullptr)
        w->makeFirstResponder(target);
}

void HCViewModule::orderFront(const Ref<plat::Object>& sender)
{
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    makeVisible();
    if (Ref<plat::Window> w = window()) {
        w->orderFront(sender);
        w->displayIfNeeded();
    }
}

void HCViewModule::makeKeyAndOrderFront(const Ref<plat::Object>& sender)
{
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    makeVisible();
    // The window is looked up after makeVisible, so the answer reflects whatever that call
    // changed.
    if (Ref<plat::Window> w = window()) {
        w->makeFirstResponder(firstKeyView() ? firstKeyView() : view());
        w->makeKeyAndOrderFront(sender);
        w->display();
    }
}

// Update scheduling --------------------------------------------------------------------------------

void HCViewModule::reportUpdateStatus()
{
    Ref<plat::Object> controller = windowController();
    if (HCModuleWindowController* c = windowControllerInterface(controller))
        c->moduleUpdateStatusDidChange(selfAs<HCViewModule>());
}

// Reports on every call while the view is installed, even if the flag keeps its value; otherwise
// the flag is stored silently.
void HCViewModule::setNeedsUpdate(bool needsUpdate)
{
    m_flags.needsUpdate = needsUpdate;
    if (m_flags.viewIsInstalled)
        reportUpdateStatus();
}

void HCViewModule::update()
{
    setNeedsUpdate(false);
}

void HCViewModule::updateIfNeeded()
{
    if (!m_flags.needsUpdate)
        return;
    if (m_flags.viewIsInstalled)
        update();
    else
        m_flags.needsUpdate = false;
}

// Updates this module before its submodules and visits them even when it needed nothing itself.
// The copied list allows update() to change the tree.
void HCViewModule::updateRecursivelyIfNeeded()
{
    Ref<HCViewModule> keep = selfAs<HCViewModule>();
    updateIfNeeded();
    for (const Ref<HCViewModule>& submodule : std::vector<Ref<HCViewModule>>(m_submodules))
        submodule->updateRecursivelyIfNeeded();
}

Ref<plat::Object> HCViewModule::moduleToolbar(const Ref<plat::Object>&, const std::string&, bool)
{
    return nullptr;
}

// Class interface ----------------------------------------------------------------------------------

void HCViewModule::_declareClassInterface()
{
    const plat::Class& cls = staticClass();
    using M = HCViewModule;
    // Actions taking a sender, registered by selector name so that menus, controls and nibs can
    // reach them.
    for (auto [name, method] :
        std::initializer_list<std::pair<const char*, void (M::*)(const Ref<plat::Object>&)>> { { "hide:", &M::hide },
            { "unhide:", &M::unhide }, { "unhideWithoutActivation:", &M::unhideWithoutActivation },
            { "show:", &M::show }, { "activate:", &M::activate }, { "showWindow:", &M::showWindow },
            { "orderFront:", &M::orderFront }, { "makeKeyAndOrderFront:", &M::makeKeyAndOrderFront } })
        cls.addAction(plat::Selector(name), method);
    // The operations without an argument that hosts send down a tree (`recursivelyPerformSelector`).
    for (auto [name, method] : std::initializer_list<std::pair<const char*, void (M::*)()>> { { "update", &M::update },
             { "updateIfNeeded", &M::updateIfNeeded }, { "noteNeedsUpdate", &M::noteNeedsUpdate },
             { "clearActionCache", &M::clearActionCache } }) {
        // Copied by name: not every compiler lets a lambda capture a structured binding.
        cls.addAction(plat::Selector(name), [perform = method](plat::Object& receiver, const Ref<plat::Object>&) {
            (static_cast<M&>(receiver).*perform)();
            // These methods return nothing, so the action answers an empty reference.
            return Ref<plat::Object>();
        });
    }

    // Declares a property with a getter only. The cast holds because the properties belong to this
    // class, so the object read is an HCViewModule or a subclass.
    auto read = [&cls](const char* key, std::function<plat::Value(const M&)> getter) {
        cls.addProperty(key,
            [getter = std::move(getter)](const plat::Object& object) { return getter(static_cast<const M&>(object)); });
    };
    // Set through their setters, which announce the change themselves.
    cls.addProperty(
        "identifier", [](const plat::Object& o) { return static_cast<const M&>(o).identifier(); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).setIdentifier(v); });
    cls.addProperty(
        "label", [](const plat::Object& o) { return plat::Value(static_cast<const M&>(o).label()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).setLabel(v.stringValue()); });
    cls.addProperty(
        "tag", [](const plat::Object& o) { return plat::Value(static_cast<const M&>(o).tag()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).setTag(plat::valueCast<std::int32_t>(v)); });
    // Automatic notices are switched off for these keys; left on, observers would hear of one
    // change twice.
    for (const char* key : { "identifier", "label", "tag", "visible" })
        cls.setAutomaticallyNotifiesObservers(key, false);

    read("supermodule", [](const M& m) { return plat::Value(m.supermodule()); });
    // Builds a new array on each read, so a reader's copy does not follow later changes to the
    // tree.
    read("submodules", [](const M& m) {
        plat::Array modules;
        for (const Ref<M>& submodule : m.submodules())
            modules.emplace_back(submodule);
        return plat::Value(std::move(modules));
    });
    read("hidden", [](const M& m) { return plat::Value(m.isHidden()); });
    read("visible", [](const M& m) { return plat::Value(m.isVisible()); });
    read("active", [](const M& m) { return plat::Value(m.isActive()); });
    read("containsActiveModule", [](const M& m) { return plat::Value(m.containsActiveModule()); });
    read("viewInstalled", [](const M& m) { return plat::Value(m.isViewInstalled()); });
    read("nibLoaded", [](const M& m) { return plat::Value(m.isNibLoaded()); });
    read("moduleNibName", [](const M& m) { return plat::Value(m.moduleNibName()); });
    read("representedFilename",
        [](const M& m) { return m.representedFilename() ? plat::Value(*m.representedFilename()) : plat::Value(); });
    read("windowTitle", [](const M& m) { return plat::Value(m.windowTitle()); });
    read("tabLabel", [](const M& m) { return plat::Value(m.tabLabel()); });
    read("selectedItems", [](const M& m) { return m.selectedItems(); });

    // Outlets a nib connects. The view outlet only stores: loading takes the view from there.
    cls.addProperty(
        "view", [](const plat::Object& o) { return plat::Value(static_cast<const M&>(o).m_view); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).m_view = v.objectAs<plat::View>(); });
    cls.addProperty(
        "firstKeyView", [](const plat::Object& o) { return plat::Value(static_cast<const M&>(o).firstKeyView()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).setFirstKeyView(v.objectAs<plat::View>()); });
    cls.addProperty(
        "lastKeyView", [](const plat::Object& o) { return plat::Value(static_cast<const M&>(o).lastKeyView()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).setLastKeyView(v.objectAs<plat::View>()); });
    cls.addProperty(
        "delegate", [](const plat::Object& o) { return plat::Value(static_cast<const M&>(o).delegate()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).setDelegate(v.object()); });
    // Writing goes through setNeedsUpdate, so the window controller of an installed module hears
    // of it just as with a direct call.
    cls.addProperty(
        "needsUpdate", [](const plat::Object& o) { return plat::Value(static_cast<const M&>(o).needsUpdate()); },
        [](plat::Object& o, const plat::Value& v) { static_cast<M&>(o).setNeedsUpdate(v.boolValue()); });
}
