/*
 * Lets layout tests run without windows or real views: fake modules, containers and pane hosts
 * answer the layout engine from plain public fields and record what it asks of them. Fixture joins
 * them up, keeping one container, the engine made for it and the panes by identifier. A test
 * builds a tree from pane(), split() or leaf(), hands it to the engine itself, calls layout() and
 * reads the resulting frames back from the hosts. The sound() overloads check a tree or an engine
 * for broken invariants, and shape() turns a tree into a short string to compare.
 */
#pragma once

#include "Framework/ContainerView/Internal/HCContainerHosts.h"
#include "Framework/ContainerView/Internal/HCContainerLayoutEngine.h"
#include "Framework/ContainerView/Internal/HCContainerNode.h"
#include "Framework/Tessera/HCDockedModule.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace containertest {

/// A docked module whose answers the test sets.
class FakeModule : public HCDockedModule {
public:
    explicit FakeModule(std::string id)
        : id(std::move(id))
    {
    }
    plat::Value identifier() const override { return id; }
    std::string label() const override { return title; }
    plat::Size viewMinSize() const override { return minimum; }
    plat::Size viewMaxSize() const override { return maximum; }
    double topDraggableMargin() const override { return topMargin; }
    double bottomDraggableMargin() const override { return bottomMargin; }
    double leftDraggableExclusionMargin() const override { return leftExclusion; }
    double rightDraggableExclusionMargin() const override { return rightExclusion; }
    bool _ignoreBorderPadding() const override { return ignoreBorderPadding; }
    std::optional<bool> isViewOrderedBelow() const override { return orderedBelow; }
    std::optional<bool> wantsHeaderBar() const override { return headerBar; }
    std::optional<bool> wantsCapBar() const override { return capBar; }
    std::optional<bool> wantsFooterBar() const override { return footerBar; }
    std::optional<std::int64_t> labelAlignment() const override { return alignment; }

    std::string id;
    std::string title;
    plat::Size minimum { 0, 0 };
    plat::Size maximum { 5000, 5000 };
    double topMargin {}, bottomMargin {}, leftExclusion {}, rightExclusion {};
    bool ignoreBorderPadding {};
    // Left empty, these make the module answer with no value at all, which the caller can tell
    // apart from an explicit false.
    std::optional<bool> orderedBelow, headerBar, capBar, footerBar;
    std::optional<std::int64_t> alignment;
};

/// A container that knows modules by identifier and records what the engine asks of it.
class FakeContainer : public HCContainerHost {
public:
    plat::Ref<HCDockedModule> moduleForIdentifier(std::string_view identifier) const override
    {
        // The map is keyed by std::string without a transparent comparator, so the view has to be
        // copied into a string for the lookup. An unknown identifier gives null.
        auto it = modules.find(std::string(identifier));
        return it == modules.end() ? nullptr : it->second;
    }
    plat::Ref<HCDockedModule> containerModule() const override { return ownModule; }
    std::optional<plat::Rect> windowFooterBarFrame() const override { return footer; }
    void setWindowFooterBarFrame(const plat::Rect& r) override { footer = r; }
    bool hasFooterAccessoryForIdentifier(std::string_view id) const override
    {
        return footerAccessories.count(std::string(id)) > 0;
    }
    double currentAnimationDuration() const override { return animationDuration; }
    // Only notes the delay. No timer is started, so a test that needs the animation to finish has
    // to bring that about itself.
    void scheduleAnimationFinished(double delay) override { scheduledDelays.push_back(delay); }
    void runAnimationFinishedNow() override { ++finishedNow; }
    void seamAreasDidChange() override { ++seamChanges; }
    void invalidateCursorRects() override { ++cursorInvalidations; }
    void setNeedsDisplayInRect(const plat::Rect& r) override { dirty.push_back(r); }
    void addContainerItemView(const plat::Ref<HCContainerPaneHost>& item) override { items.push_back(item); }
    // Erases every equal entry, so a pane that was added twice is gone after one removal.
    void removeContainerItemView(const plat::Ref<HCContainerPaneHost>& item) override { std::erase(items, item); }
    void installViews() override
    {
        ++installs;
        // Runs after the count has gone up, so a hook that reads installs already sees the current
        // call in it.
        if (onInstallViews)
            onInstallViews();
    }
    void takePaneModule(std::string_view identifier, HCContainerHost& source) override
    {
        // The cast is unchecked: the source has to be a FakeContainer too, as its module map is
        // reached into directly.
        auto& from = static_cast<FakeContainer&>(source);
        auto it = from.modules.find(std::string(identifier));
        if (it == from.modules.end())
            return;
        // The entry is copied before the erase, which would leave the iterator dangling. A module
        // already held here under the same identifier is replaced.
        modules[it->first] = it->second;
        from.modules.erase(it);
    }

    std::map<std::string, std::shared_ptr<FakeModule>> modules;
    std::shared_ptr<FakeModule> ownModule;
    std::optional<plat::Rect> footer;
    std::set<std::string> footerAccessories;
    double animationDuration {};
    std::vector<double> scheduledDelays;
    int finishedNow {}, seamChanges {}, cursorInvalidations {}, installs {};
    std::vector<plat::Rect> dirty;
    std::vector<plat::Ref<HCContainerPaneHost>> items;
    std::function<void()> onInstallViews;
};

/// A pane host that keeps the frames it is given.
class FakePaneHost : public HCContainerPaneHost, public std::enable_shared_from_this<FakePaneHost> {
public:
    plat::Ref<HCContainerHost> superContainer() const override { return container.lock(); }
    void setSuperContainer(const plat::Ref<HCContainerHost>& c) override { container = c; }
    bool isInViewHierarchy() const override { return inHierarchy; }
    // Outside the view hierarchy the pane reports an empty rectangle, while the frame field still
    // holds the last frame applied.
    plat::Rect frameInContainer() const override { return inHierarchy ? frame : plat::Rect {}; }
    void applyFrame(
        const plat::Rect& r, const std::optional<plat::Rect>& accessory, HCContainerFrameUpdate update) override
    {
        // Noted for both kinds of update, ahead of the early return for future frames.
        lastUpdate = update;
        // A future frame is kept apart and leaves the current frame and accessory frame as they
        // were, so a test can compare where a pane is with where it is going.
        if (update == HCContainerFrameUpdate::Future) {
            futureFrame = r;
            futureAccessoryFrame = accessory;
            return;
        }
        frame = r;
        accessoryFrame = accessory;
    }
    plat::Ref<HCContainerNode> node() const override { return m_node; }
    void setNode(const plat::Ref<HCContainerNode>& n) override
    {
        // A call that came back here from setContainerItem with the same node would end at this
        // check, because the member is assigned before the node is told.
        if (n == m_node)
            return;
        m_node = n;
        // Needs the host to be owned by a shared_ptr already; on a host made any other way
        // shared_from_this throws std::bad_weak_ptr.
        if (n)
            n->setContainerItem(shared_from_this());
    }
    void refreshPaneCaps() override { ++capRefreshes; }
    unsigned contentAutoresizingMask() const override { return mask; }

    // Weak, because the container's item list can own its panes; a strong reference back would
    // keep both alive for good. Once the container is gone superContainer() gives null.
    plat::Weak<HCContainerHost> container;
    bool inHierarchy { true };
    plat::Rect frame;
    std::optional<plat::Rect> futureFrame;
    std::optional<plat::Rect> accessoryFrame, futureAccessoryFrame;
    std::optional<HCContainerFrameUpdate> lastUpdate;
    int capRefreshes {};
    unsigned mask { HCContainerWidthSizable | HCContainerHeightSizable };

private:
    plat::Ref<HCContainerNode> m_node;
};

/// A container with an engine, and panes made by identifier.
struct Fixture {
    std::shared_ptr<FakeContainer> container = std::make_shared<FakeContainer>();
    // Has to stay below the container, since members are initialised in the order they are
    // declared and the engine is created from it.
    plat::Ref<HCContainerLayoutEngine> engine = HCContainerLayoutEngine::create(container);
    std::map<std::string, std::shared_ptr<FakePaneHost>> hosts;

    /// A leaf hosted by a pane whose module has the given limits.
    plat::Ref<HCContainerNode> pane(const std::string& id, plat::Size minimum = { 0, 0 },
        plat::Size maximum = { 5000, 5000 }, plat::Size current = {})
    {
        auto module = std::make_shared<FakeModule>(id);
        module->minimum = minimum;
        module->maximum = maximum;
        // The container and the pane's node get the same module object, so limits changed later
        // through module() are seen by both. Using an identifier again replaces the earlier module
        // and host in the maps.
        container->modules[id] = module;
        auto host = std::make_shared<FakePaneHost>();
        host->container = container;
        hosts[id] = host;
        auto node = HCContainerNode::create();
        node->setIdentifier(id);
        node->setRepresentedModule(module);
        node->setCurrentSize(current);
        // Comes last, so the node already has its identifier, module and size when it is tied to
        // its host.
        host->setNode(node);
        return node;
    }
    // Like host() and frame(), throws std::out_of_range for an identifier that pane() was never
    // given.
    FakeModule& module(const std::string& id) { return *container->modules.at(id); }
    FakePaneHost& host(const std::string& id) { return *hosts.at(id); }
    plat::Rect frame(const std::string& id) { return hosts.at(id)->frame; }

    /// Lays the engine's tree out in a container of the given size.
    void layout(plat::Size size)
    {
        // With an unchanged size the layout pass is called directly, so that a second layout({301,
        // 201}) after a change to the tree or the limits does not depend on what setFrameSize does
        // with an equal size.
        if (engine->bounds().size == size)
            engine->_layoutNodes();
        else
            engine->setFrameSize(size);
    }
};

// Makes a split from ready nodes. Orientation 0 stacks the children and 1 puts them side by side;
// the INT32_MAX index is past any real position, so the children are meant to keep the order of
// the list.
inline plat::Ref<HCContainerNode> split(
    std::int32_t orientation, std::vector<plat::Ref<HCContainerNode>> children, plat::Size current = {})
{
    auto node = HCContainerNode::create();
    node->setOrientation(orientation);
    node->setCurrentSize(current);
    for (auto& child : children)
        node->insertSubNode(child, INT32_MAX);
    return node;
}

// Makes a node with no module and no pane host, for tests that look only at the tree.
inline plat::Ref<HCContainerNode> leaf(const std::string& id, double proportion = 0)
{
    auto node = HCContainerNode::create();
    node->setIdentifier(id);
    node->setProportion(proportion);
    return node;
}

/// The tree keeps its invariants and survives its dictionary form unchanged.
inline ::testing::AssertionResult sound(const plat::Ref<HCContainerNode>& root)
{
    // No tree at all counts as sound, so an engine without a layout node passes.
    if (!root)
        return ::testing::AssertionSuccess();
    if (auto broken = root->checkInvariants(); !broken.empty())
        return ::testing::AssertionFailure() << broken;
    // Written, read and written again: comparing the two dictionaries finds whatever the reader
    // drops or alters, without needing an equality test on nodes.
    plat::Dictionary written = root->dictionary();
    auto read = HCContainerNode::createWithDictionary(written);
    if (!read)
        return ::testing::AssertionFailure() << "the dictionary form does not read back";
    if (read->dictionary() != written)
        return ::testing::AssertionFailure() << "the dictionary form changes on a round trip:\n"
                                             << plat::Value(written).description() << "\nbecame\n"
                                             << plat::Value(read->dictionary()).description();
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult sound(const HCContainerLayoutEngine& engine)
{
    // The engine's own invariants are checked first, then its tree goes through the overload
    // above.
    if (auto broken = engine.checkInvariants(); !broken.empty())
        return ::testing::AssertionFailure() << broken;
    return sound(engine.layoutNode());
}

/// Identifiers of the children, "(split)" for splits, for compact shape checks.
inline std::string shape(const plat::Ref<HCContainerNode>& node)
{
    if (!node)
        return "-";
    if (node->isLeaf())
        return node->identifier();
    // Brackets and separator both tell the orientation, and nested splits are written out in full:
    // A beside a stack of B and C gives "(A | [B / C])".
    std::string out = node->orientation() == 0 ? "[" : "(";
    for (std::size_t i = 0; i < node->subnodes().size(); ++i) {
        if (i)
            out += node->orientation() == 0 ? " / " : " | ";
        out += shape(node->subnodes()[i]);
    }
    return out + (node->orientation() == 0 ? "]" : ")");
}

} // namespace containertest

namespace plat {
// GoogleTest finds PrintTo by argument-dependent lookup, so both overloads must live in the
// namespace of the types they print.
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << stringFromRect(r);
}
inline void PrintTo(const Size& s, std::ostream* os)
{
    *os << stringFromSize(s);
}
} // namespace plat
