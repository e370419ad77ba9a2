#pragma once

#include "Framework/Tessera/HCDockedModule.h"
#include "Framework/Tessera/HCModuleInterfaces.h"
#include "Framework/Tessera/HCModuleLayoutKeys.h"
#include "Platform/UI/Responder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class HCModuleLayout;

/// Source path text of the module base's checks.
inline constexpr std::string_view HCViewModuleSourcePath = "Framework/Tessera/HCViewModule";

/// Posted on the default centre around a module's reading of a sublayout's module dictionaries;
/// the object is the module, the user info {"Layout": the sublayout}.
inline constexpr std::string_view HCModuleSubLayoutWillChangeNotification = "HCModuleSubLayoutWillChangeNotification";
inline constexpr std::string_view HCModuleSubLayoutDidChangeNotification = "HCModuleSubLayoutDidChangeNotification";
/// The user-info key of the sublayout notifications.
inline constexpr std::string_view HCModuleSubLayoutKey = "Layout";

/// The base of every module, the framework's kinds and the host's: a responder that owns an
/// optional view (loaded from a nib on the first request, or made in code) and an ordered list of
/// submodules. A module owns its submodules and its view; its supermodule, delegate and key views
/// are weak. Once installed, a module follows its view in the responder chain and answers for the
/// actions of its target modules. Main thread only.
///
/// Subclasses give their own `create()`, so class lookups and shared instances make the subclass.
/// The actions and key-value properties are declared by `registerTesseraClasses()`.
class HCViewModule : public plat::Responder, public HCDockedModule {
    PLAT_OBJECT(HCViewModule, plat::Responder)
public:
    ~HCViewModule() override;

    // Creation and shared instances.

    /// A module that loads the nib named by `defaultModuleNibName`.
    static plat::Ref<HCViewModule> create() { return plat::makeObject<HCViewModule>(); }
    /// A module that loads the nib `nibName`; `quarantined` has no effect.
    static plat::Ref<HCViewModule> createWithModuleNibName(std::string nibName, bool quarantined = false);
    /// The nib of a module made without a nib name: the class's name.
    virtual std::string defaultModuleNibName() const { return className(); }
    /// "<class name>-shared instance".
    static std::string sharedInstanceIdentifier(const plat::Class& cls = staticClass());
    /// The module of `cls` registered under its shared identifier with the class as context; made,
    /// given that identifier and registered (the registry keeps it) on the first request. Null when
    /// `cls` is no module class that can be made without arguments.
    static plat::Ref<HCViewModule> sharedInstance(const plat::Class& cls = staticClass());
    template <class T> static plat::Ref<T> sharedInstanceOf()
    {
        return std::dynamic_pointer_cast<T>(sharedInstance(T::staticClass()));
    }
    /// The string the host's "ClassMap" property list (in `cls`'s bundle, read once per process)
    /// gives for `name`; `name` itself without such a string.
    static std::string _mappedClassName(std::string_view name, const plat::Class& cls = staticClass());
    /// The module class the mapped name registers; null for a name of no registered module class.
    static const plat::Class* _mappedModuleClass(std::string_view name, const plat::Class& cls = staticClass());
    /// Declares the module actions and key-value properties on the class; called by the
    /// registration of the module classes.
    static void _declareClassInterface();

    // View loading.

    /// Loads the view on the first request (unless the last load failed) and answers it; after
    /// loading, a view that already has a superview is installed. Null without a view.
    plat::Ref<plat::View> view() override;
    /// Loads the nib and takes the view its "view" outlet names; YES when the nib is loaded. Kinds
    /// that make their view in code call `setView` and answer YES.
    virtual bool loadView();
    /// Loads the nib `moduleNibName` of the class's bundle with the module as owner, keeping its
    /// top-level objects; a failure sets `loadNibFailed`.
    virtual void loadNib();
    /// Keeps the view, marks the nib loaded and stops counting the view among the top-level objects.
    virtual void setView(const plat::Ref<plat::View>& view);
    /// For a module made inside another nib: takes the view its outlet was given.
    void awakeFromNib() override;
    bool loadWindow() { return loadView(); }
    bool isNibLoaded() const { return m_flags.nibLoaded; }
    bool loadNibFailed() const { return m_loadNibFailed; }
    /// NO allows the next `view` request to load the nib again.
    void setLoadNibFailed(bool failed) { m_loadNibFailed = failed; }
    std::string moduleNibName() const;
    /// The nib's top-level objects other than the view; released at the end of the event after
    /// the module goes.
    const std::vector<plat::Ref<plat::Object>>& topLevelObjects() const { return m_topLevelObjects; }

    // The tree.

    const std::vector<plat::Ref<HCViewModule>>& submodules() const { return m_submodules; }
    plat::Ref<HCViewModule> supermodule() const { return m_supermodule.lock(); }
    /// Only stores; kinds extend it.
    virtual void setSupermodule(const plat::Ref<HCViewModule>& supermodule);
    /// Inserts (an index past the end appends). Null, an ancestor of this module (a cycle) and an
    /// insertion that would make the tree deeper than `MaximumTreeDepth` change nothing; a child of
    /// this module moves; a child of another module leaves it first.
    void insertSubmodule(const plat::Ref<HCViewModule>& submodule, std::size_t index);
    void addSubmodule(const plat::Ref<HCViewModule>& submodule);
    /// Nothing unless `submodule` is a child of this module.
    virtual void removeSubmodule(const plat::Ref<HCViewModule>& submodule);
    void removeSubmodules(const std::vector<plat::Ref<HCViewModule>>& submodules);
    void removeFromSupermodule();
    void replaceSubmodule(const plat::Ref<HCViewModule>& oldModule, const plat::Ref<HCViewModule>& newModule);
    /// Moves a child to another index (appended past the end).
    void reorderSubmodule(const plat::Ref<HCViewModule>& submodule, std::size_t index);
    /// Depth first in child order; null for a null identifier or when nothing matches.
    plat::Ref<HCViewModule> submoduleWithIdentifier(const plat::Value& identifier) const;
    bool isAncestorOfModule(const HCDockedModule* module) const override;
    /// The nearest module of this one's supermodule chain (itself first) that is an ancestor of `module`.
    plat::Ref<HCViewModule> ancestorSharedWithModule(const plat::Ref<HCViewModule>& module) const;
    /// Performs the action on this module, then on each child's subtree in order.
    void recursivelyPerformSelector(plat::Selector selector);
    /// Passed to the supermodule; kinds that own a selection override them. Null is none.
    virtual void setSelectedItems(const plat::Value& items);
    virtual plat::Value selectedItems() const;
    /// Levels a module tree may have (a root alone has one). Trees come from layout files, so a
    /// hostile file cannot nest modules deeper than the code that walks them can follow.
    static constexpr std::size_t MaximumTreeDepth = 128;

    // Notices along the tree: the underscore forms climb from the parent to the root, sending the
    // plain form to every module on the way.

    void _moduleDidAddSubmodule(const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule);
    /// Clears the action cache and tells the delegate. Kinds install their children's views here.
    virtual void moduleDidAddSubmodule(const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule);
    void _moduleWillRemoveSubmodule(const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule);
    /// Forgets the cached actions of the leaving subtree and tells the delegate.
    virtual void moduleWillRemoveSubmodule(
        const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule);

    // Identity and labels.

    std::int32_t tag() const { return m_tag; }
    void setTag(std::int32_t tag);
    plat::Value identifier() const override { return m_identifier; }
    /// Always sends `moduleDidChangeIdentifier`.
    void setIdentifier(plat::Value identifier);
    std::string label() const override { return m_label; }
    void setLabel(std::string label) { setLabel(std::move(label), std::nullopt); }
    /// Sends `moduleDidChangeLabel` when the label or the file name changed.
    void setLabel(std::string label, std::optional<std::string> representedFilename);
    /// The path's last component as label, the path as file name.
    void setLabelAsFilename(std::string_view path);
    const std::optional<std::string>& representedFilename() const { return m_representedFilename; }
    virtual void moduleDidChangeIdentifier(const plat::Ref<HCViewModule>& module);
    /// Passed to the supermodule; at the root the window controller synchronises the title.
    virtual void moduleDidChangeLabel(const plat::Ref<HCViewModule>& module);

    // Responder chain and installation.

    /// Puts the module into the responder chain right after its view; once per installation.
    void viewWasInstalled() override;
    /// Takes the module out of the chain again; a first responder inside it gives way to the window.
    virtual void viewWillBeRemoved();
    bool isViewInstalled() const { return m_flags.viewIsInstalled; }
    /// Sent to a module and its installed descendants when a view at or above them was installed
    /// or is about to be removed; `module` is the one whose view it was. Nothing by default.
    virtual void moduleViewWasInstalled(const plat::Ref<HCViewModule>&) { }
    virtual void moduleViewWillBeRemoved(const plat::Ref<HCViewModule>&) { }
    bool acceptsFirstResponder() const override { return true; }
    plat::Ref<plat::View> firstKeyView() const override { return m_firstKeyView.lock(); }
    void setFirstKeyView(const plat::Ref<plat::View>& view) { m_firstKeyView = view; }
    plat::Ref<plat::View> lastKeyView() const { return m_lastKeyView.lock(); }
    void setLastKeyView(const plat::Ref<plat::View>& view) { m_lastKeyView = view; }
    plat::Ref<plat::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const plat::Ref<plat::Object>& delegate) { m_delegate = delegate; }

    // Lookups.

    /// The view's window, else the supermodule's.
    virtual plat::Ref<plat::Window> window() const;
    /// The controller of the view's window, else the supermodule's.
    virtual plat::Ref<plat::Object> windowController() const;
    /// The window controller's document, else the current document.
    plat::Ref<plat::Object> document() const;
    /// This module is its window's active module.
    bool isActive() const;
    /// The window's active module is this one or lies below it.
    bool containsActiveModule() const;
    void showWindow(const plat::Ref<plat::Object>& sender);
    /// Makes the first key view (else the view) first responder of the view's window.
    void activate(const plat::Ref<plat::Object>& sender);
    virtual void orderFront(const plat::Ref<plat::Object>& sender);
    virtual void makeKeyAndOrderFront(const plat::Ref<plat::Object>& sender);

    // Update scheduling.

    bool needsUpdate() const { return m_flags.needsUpdate; }
    /// While installed, each call is reported to the window controller.
    void setNeedsUpdate(bool needsUpdate);
    void noteNeedsUpdate() { setNeedsUpdate(true); }
    /// Clears the flag; kinds refresh, then call the base.
    virtual void update();
    void updateIfNeeded();
    void updateRecursivelyIfNeeded();

    // Action routing.

    /// Modules that take actions on this one's behalf; none in the base.
    virtual std::vector<plat::Ref<HCViewModule>> targetModules() const { return {}; }
    /// Names ("copy:") of the actions this module takes for others; none in the base.
    virtual std::vector<std::string> localModuleActions() const { return {}; }
    std::vector<std::string> targetModuleActions() const;
    std::vector<std::string> allModuleActions() const;
    /// The module that handles the action: this one when its class has it, else the first target
    /// whose own answer lists the action among its local actions; null when none. Answers are
    /// cached until the tree below changes or `clearActionCache`. Main thread only.
    plat::Ref<HCViewModule> moduleForAction(plat::Selector action) const;
    struct ActionCacheEntry {
        plat::Weak<HCViewModule> module;
        bool found {};
    };
    using ActionCache = std::unordered_map<plat::Selector, ActionCacheEntry>;
    /// The routing answers so far (made on first use).
    const ActionCache& actionCache() const;
    void clearActionCache() { m_actionCache.reset(); }
    /// YES for the class's own actions and, on the main thread, for those a target takes.
    bool respondsToSelector(plat::Selector selector) const override;
    /// By the module that handles the item's action: NO without one, `validateLocalUserInterfaceItem`
    /// for this module, that module's `validateUserInterfaceItem` otherwise.
    bool validateUserInterfaceItem(const plat::Ref<plat::Object>& item) override;
    /// The same with `validateLocalToolbarButton`; YES when no module handles the action.
    virtual bool validateToolbarButton(const plat::Ref<plat::Object>& item);
    virtual bool validateLocalUserInterfaceItem(const plat::Ref<plat::Object>&) { return true; }
    virtual bool validateLocalToolbarButton(const plat::Ref<plat::Object>&) { return true; }

    // Answers and hooks kinds override.

    virtual void viewWillLoad() { }
    virtual void viewDidLoad() { }
    virtual std::string windowTitle() const { return label(); }
    virtual std::string tabLabel() const { return label(); }
    virtual bool wantsFirstResponder() const { return true; }
    virtual plat::Ref<plat::View> splitterHandle() const { return nullptr; }
    /// YES wraps the loaded view in a minimum-size container view.
    virtual bool moduleEnforcesViewMinSize() const { return false; }
    /// Empty for none.
    virtual std::string inspectorClassName() const { return {}; }
    virtual bool canBeInspected() const { return true; }
    /// Not asked by the base nib loading.
    virtual plat::Ref<plat::Object> nibOwner() { return self(); }
    virtual std::optional<std::vector<std::string>> moduleToolbarAllowedItemIdentifiers() const { return std::nullopt; }
    virtual std::optional<std::vector<std::string>> moduleToolbarDefaultItemIdentifiers() const { return std::nullopt; }
    virtual plat::Ref<plat::Object> moduleToolbar(
        const plat::Ref<plat::Object>& toolbar, const std::string& itemIdentifier, bool willBeInsertedIntoToolbar);
    virtual void windowWillShow() { }
    virtual void windowDidShow() { }
    virtual void submoduleDidChangeMinSize(const plat::Ref<HCViewModule>&, plat::Size) { }
    virtual void submoduleDidChangeMaxSize(const plat::Ref<HCViewModule>&, plat::Size) { }

    // The module layout dictionary: the module and its subtree as property-list data. Layout
    // files are outside input, so every value read is type-checked; a wrong one is logged and
    // counts as absent, and a child that cannot be made is logged and left out. Nothing read from
    // a dictionary reaches the assertion handler.

    /// "Class"; "Tag" when not 0; "Identifier" when set; "Reuse Policy" when not 0; "Geometry"
    /// and "Content" when not empty; then "Sublayout" (the current sublayout's name) or
    /// "Submodules". Keys of the dictionary last read that neither the base nor a framework kind
    /// writes are written back as they were.
    virtual plat::Dictionary layoutDictionary() const;
    /// With the view loaded, "Frame" when `saveViewFrameInGeometryDictionary`; before, the
    /// geometry the module was given, or none.
    virtual std::optional<plat::Dictionary> geometryLayoutDictionary() const;
    /// With the view loaded an empty dictionary (kinds add their keys); before, the content the
    /// module was given, or none.
    virtual std::optional<plat::Dictionary> contentLayoutDictionary() const;
    /// The children's non-empty dictionaries in order.
    plat::Array submoduleLayoutArray() const;
    /// Reads a dictionary: tag, identifier, geometry, then the children from the sublayout it
    /// names (or from "Submodules" when it names none that is found), then the content (kept
    /// until the view loads), between `preLayout` and `postLayout`.
    void applyLayoutDictionary(const plat::Dictionary& dictionary);
    /// The dictionary to read: the argument (the default), one the module keeps for the reading,
    /// or null to refuse it.
    virtual const plat::Dictionary* validateLayoutDictionary(const plat::Dictionary& dictionary) { return &dictionary; }
    virtual void preLayout(const plat::Dictionary&) { }
    virtual void postLayout(const plat::Dictionary&) { }
    /// Before the view loads, keeps the geometry for then; after, takes "Frame" as the view's
    /// frame, or without one fills the superview's size. Null is none.
    virtual void takeGeometryLayoutFromDictionary(const plat::Dictionary* geometry);
    /// Nothing in the base; kinds read their "Content" keys. Null is none.
    virtual void takeContentLayoutFromDictionary(const plat::Dictionary*) { }
    /// Makes or reuses one child per dictionary, in order, has each read its dictionary, and
    /// removes the children no longer named. Null changes nothing; so does an array read more
    /// than `HCModuleLayout::MaximumModuleDepth` dictionaries deep (logged).
    virtual void configureSubmodules(const plat::Array* dictionaries);
    /// The module a child dictionary names: the class's shared instance for its shared
    /// identifier, a module found by the reuse policy, or a new one of the registered module class
    /// "Class" names. None (logged) when "Class" is missing or names no registered module class,
    /// and under `HCReuseExistingModuleInDocument` while no layout document is current. A policy
    /// without its identifier, or an unknown one, is logged and the module made as under
    /// `HCCreateModule`.
    virtual plat::Ref<HCViewModule> createSubmoduleFromDictionary(const plat::Dictionary& dictionary);
    /// The sublayout file named `name` (its path below a "Sublayouts" resource folder, less the
    /// extension): looked for in the main bundle, then in the bundles of this module's class and
    /// its superclasses up to the base. None when not found or unreadable.
    virtual plat::Ref<HCModuleLayout> subLayoutWithName(std::string_view name) const;
    /// Configures the children from the sublayout's module dictionaries, at the size the sublayout
    /// was saved with, between the sublayout notifications; nothing for none or an empty one.
    virtual void applySubLayout(const plat::Ref<HCModuleLayout>& layout);
    const plat::Ref<HCModuleLayout>& currentSubLayout() const { return m_subLayout; }
    void setCurrentSubLayout(plat::Ref<HCModuleLayout> layout) { m_subLayout = std::move(layout); }
    /// The view resized while a sublayout is read; the module's view by default.
    virtual plat::Ref<plat::View> _sublayoutContainerView() { return view(); }
    virtual bool saveViewFrameInGeometryDictionary() const { return true; }
    /// Sent to every top-level module once a whole layout was applied; nothing by default.
    virtual void displayPostAutoLayout() { }
    /// The policy the module was made under; written back as its "Reuse Policy".
    HCModuleReusePolicy reusePolicy() const { return static_cast<HCModuleReusePolicy>(m_flags.reusePolicy); }

    // Visibility.

    /// YES without a supermodule; otherwise the supermodule's answer for this module.
    virtual bool isHidden() const;
    /// YES when this module is hidden or the child's view is not installed or hidden.
    virtual bool isSubmoduleHidden(const HCViewModule& submodule) const;
    /// NO without a supermodule; otherwise the supermodule's answer for this module.
    virtual bool isVisible() const;
    virtual bool isSubmoduleVisible(const HCViewModule& submodule) const;
    virtual std::vector<plat::Ref<HCViewModule>> visibleSubmodules() const { return m_submodules; }
    virtual plat::Ref<HCViewModule> visibleSubmodule() const;
    /// Hides the module through the parent that can; the hide notices go to the module actually
    /// hidden (deferred to the end of the pane's reveal animation when its pane has one).
    virtual void hide(const plat::Ref<plat::Object>& sender);
    virtual void unhideWithoutActivation(const plat::Ref<plat::Object>& sender);
    virtual void unhide(const plat::Ref<plat::Object>& sender);
    virtual void show(const plat::Ref<plat::Object>& sender);
    /// Makes the module visible however deep it lies; answers the supermodule's answer.
    plat::Ref<HCViewModule> makeVisible();
    /// `hide:` only when not hidden, `unhideWithoutActivation:` only when hidden; YES otherwise.
    virtual bool validateAction(plat::Selector action) const;
    /// Completes a hide that waited for the pane's animation.
    void moduleDidFinishRevealAnimation() override;
    /// The base cannot hide or unhide one child: NO.
    virtual bool hideSubmodule(const plat::Ref<HCViewModule>& submodule);
    virtual bool unhideSubmodule(const plat::Ref<HCViewModule>& submodule);
    /// `makeVisible` on this module; answers none (kinds answer the child visible before).
    virtual plat::Ref<HCViewModule> makeSubmoduleVisible(const plat::Ref<HCViewModule>& submodule);
    /// The module that was hidden, or null.
    virtual plat::Ref<HCViewModule> _hide();
    virtual plat::Ref<HCViewModule> _hideSubmodule(const plat::Ref<HCViewModule>& submodule);
    /// The topmost module that became visible, or null.
    virtual plat::Ref<HCViewModule> _unhide();
    virtual plat::Ref<HCViewModule> _unhideSubmodule(const plat::Ref<HCViewModule>& submodule);
    /// Passed to the supermodule.
    virtual void moduleDidBecomeVisible(const plat::Ref<HCViewModule>& module);
    /// `moduleDidHide` on this module and its visible subtree, then `moduleDidHideSubmodule` up the tree.
    void recursiveModuleDidHide();
    void recursiveModuleDidUnhide() override;
    void innerRecursiveModuleDidHide();
    void innerRecursiveModuleDidUnhide();
    /// Passed to the supermodule, then to the delegate.
    virtual void moduleDidHideSubmodule(const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& hidden);
    virtual void moduleDidUnhideSubmodule(
        const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& unhidden);
    /// Announce the change of "visible" to key-value observers.
    void moduleDidHide() override;
    virtual void moduleDidUnhide();

    // Optional docked-module answers: a target module listing the operation's name among its local
    // actions answers for this module (on the main thread); otherwise there is no answer.

    std::optional<std::int64_t> labelAlignment() const override;
    std::optional<bool> isViewOrderedBelow() const override;
    std::optional<bool> wantsHeaderBar() const override;
    std::optional<bool> wantsCapBar() const override;
    std::optional<bool> wantsFooterBar() const override;
    std::optional<bool> wantsAlternateBackgroundColorForHeaderBar() const override;
    std::optional<bool> wantsAlternateBackgroundColorForFooterBar() const override;
    std::optional<bool> wantsTransparentBackground() const override;
    std::optional<bool> wantsTimelineStylePaneCap() const override;
    std::optional<bool> wantsFocusIndicator() const override;
    std::optional<std::int64_t> revealAnimationStyle() const override;
    plat::Ref<plat::View> moduleHeaderAccessoryView() const override;
    plat::Ref<plat::View> moduleAccessoryView() const override;
    plat::Ref<plat::View> moduleFooterAccessoryView() const override;
    std::optional<bool> isBackgroundGrabbable() const override;
    std::optional<bool> isBackgroundViewGrabbable(const plat::Ref<plat::View>& view) const override;
    std::optional<bool> isBackgroundGrabbableAtPoint(plat::Point point) const override;
    void containerWillMove() override;
    void containerDidMove() override;
    std::optional<plat::Dictionary> layoutForTornOffWindow(const plat::Dictionary& windowLayout) const override;

protected:
    HCViewModule() = default;
    explicit HCViewModule(std::string nibName)
        : m_nibName(std::move(nibName))
    {
    }

    void _viewWillLoad() { viewWillLoad(); }
    /// Wraps the view for its minimum size when the module asks for it, then `viewDidLoad`.
    virtual void _viewDidLoad();
    /// The window module answers YES: its view is its window's content view and is never wrapped.
    virtual bool isWindowModule() const { return false; }
    /// On the main thread, the module that takes an action this module's class does not have.
    plat::Ref<plat::Object> forwardingTarget(plat::Selector selector) const override;

private:
    struct Flags {
        bool nibLoaded : 1 {};
        bool nibIsLoading : 1 {};
        bool needsUpdate : 1 {};
        bool viewIsInstalled : 1 {};
        bool hideOnAnimationStop : 1 {};
        unsigned reusePolicy : 2 {};
    };

    HCModuleWindowController* windowControllerInterface(const plat::Ref<plat::Object>& controller) const;
    /// Runs `call` with the delegate when it answers the delegate calls.
    template <class Call> void tellDelegate(Call call) const
    {
        plat::Ref<plat::Object> held = delegate();
        if (auto* answering = dynamic_cast<HCViewModuleDelegate*>(held.get()))
            call(*answering);
    }
    using TreeNotice = void (HCViewModule::*)(const plat::Ref<HCViewModule>&, const plat::Ref<HCViewModule>&);
    /// Sends the notice to this module, then to each module up to the root.
    void climb(TreeNotice notice, const plat::Ref<HCViewModule>& module, const plat::Ref<HCViewModule>& submodule);
    void reportUpdateStatus();
    void _moduleViewWasInstalled(const plat::Ref<HCViewModule>& module);
    void _moduleViewWillBeRemoved(const plat::Ref<HCViewModule>& module);
    /// `moduleForAction` once the thread has been checked (asking whether the thread is the main
    /// one is a system call, and menus ask for every item).
    plat::Ref<HCViewModule> routedModule(plat::Selector action) const;
    std::size_t depth() const;
    std::size_t height() const;
    /// The first target (not this module) listing `name` among its local actions whose answer
    /// `ask` gives; see the optional docked-module answers.
    template <class R, class Ask> R routedAnswer(std::string_view name, Ask ask) const;
    template <class Ask> void routedSend(std::string_view name, Ask send);
    bool paneDefersHide() const;
    /// Hands the geometry and content kept before the view loaded to the module.
    void applyPendingLayout();

    plat::Weak<HCViewModule> m_supermodule;
    std::vector<plat::Ref<HCViewModule>> m_submodules;
    plat::Ref<plat::View> m_view;
    plat::Weak<plat::Object> m_delegate;
    plat::Weak<plat::View> m_firstKeyView;
    plat::Weak<plat::View> m_lastKeyView;
    std::string m_label;
    plat::Value m_identifier;
    mutable std::optional<ActionCache> m_actionCache;
    std::optional<std::string> m_nibName;
    std::int32_t m_tag {};
    std::vector<plat::Ref<plat::Object>> m_topLevelObjects;
    Flags m_flags;
    bool m_loadNibFailed {};
    std::optional<std::string> m_representedFilename;
    /// Set while this module routes an action, so targets that name each other end the search.
    mutable bool m_routing {};
    /// The geometry and content read before the view loaded, applied once it has.
    std::optional<plat::Dictionary> m_pendingGeometry;
    std::optional<plat::Dictionary> m_pendingContent;
    /// Keys of the last dictionary read that no framework writer knows, written back unchanged.
    plat::Dictionary m_keptLayoutKeys;
    plat::Ref<HCModuleLayout> m_subLayout;
};
