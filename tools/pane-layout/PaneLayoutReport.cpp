/*
 * Runs the container layout engine on a pane tree with no views behind it and writes down what it
 * decided. Each leaf of the tree gets a pane, and a module if it has an identifier; the engine
 * finds modules through the container and gives frames to the panes, from which the report reads
 * them back. The order is fixed: panes and modules are attached before the engine takes the tree,
 * then come proportions, size and layout, and only then are frames and seams read. Names and
 * leaves are taken from the engine's own root, since the engine may have collapsed parts of the
 * tree it was given.
 */
#include "PaneLayoutReport.h"

#include "Framework/ContainerView/Internal/HCContainerHosts.h"
#include "Framework/ContainerView/Internal/HCContainerLayoutEngine.h"
#include "Framework/ContainerView/Internal/HCContainerNode.h"
#include "Framework/Tessera/HCDockedModule.h"

#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

// Answers what the engine asks about a pane from its limits dictionary, read once in the
// constructor. An entry that is absent, of the wrong type or not finite leaves the default in
// place, so bad limits do not stop the report.
class ReportModule : public HCDockedModule {
public:
    ReportModule(std::string id, const plat::Dictionary& limits)
        : m_id(std::move(id))
    {
        // A size counts only as a string that parses to two finite numbers: "{120, 80}" gives 120
        // by 80, while an array or a number gives nullopt.
        auto size = [&](std::string_view key) -> std::optional<plat::Size> {
            auto* v = limits.find(key) != limits.end() ? limits.find(key)->second.stringIf() : nullptr;
            auto s = v ? plat::sizeFromString(*v) : std::nullopt;
            if (s && std::isfinite(s->width) && std::isfinite(s->height))
                return s;
            return std::nullopt;
        };
        // Falls back to 0, the default of the margins, so the results can be assigned without a
        // test.
        auto number = [&](std::string_view key) {
            auto it = limits.find(key);
            double v
                = it != limits.end() && (it->second.isInteger() || it->second.isReal()) ? it->second.doubleValue() : 0;
            return std::isfinite(v) ? v : 0.0;
        };
        if (auto s = size("minSize"))
            m_min = *s;
        if (auto s = size("maxSize"))
            m_max = *s;
        m_top = number("topDraggableMargin");
        m_bottom = number("bottomDraggableMargin");
        m_left = number("leftDraggableExclusionMargin");
        m_right = number("rightDraggableExclusionMargin");
        // Stays unset unless the entry is a boolean, which keeps "not stated" apart from false.
        if (auto it = limits.find("isViewOrderedBelow"); it != limits.end() && it->second.isBool())
            m_below = it->second.boolValue();
    }
    plat::Value identifier() const override { return m_id; }
    std::string label() const override { return m_id; }
    plat::Size viewMinSize() const override { return m_min; }
    plat::Size viewMaxSize() const override { return m_max; }
    double topDraggableMargin() const override { return m_top; }
    double bottomDraggableMargin() const override { return m_bottom; }
    double leftDraggableExclusionMargin() const override { return m_left; }
    double rightDraggableExclusionMargin() const override { return m_right; }
    std::optional<bool> isViewOrderedBelow() const override { return m_below; }

private:
    std::string m_id;
    plat::Size m_min { 0, 0 };
    plat::Size m_max { 5000, 5000 };
    double m_top {}, m_bottom {}, m_left {}, m_right {};
    std::optional<bool> m_below;
};

// The module directory that the engine is created with. It is filled while the tree is walked, and
// an identifier without a module gives null.
class ReportContainer : public HCContainerHost {
public:
    plat::Ref<HCDockedModule> moduleForIdentifier(std::string_view id) const override
    {
        auto it = modules.find(std::string(id));
        return it == modules.end() ? nullptr : it->second;
    }
    std::map<std::string, std::shared_ptr<ReportModule>> modules;
};

// A pane that only remembers its frame. It must be owned by a shared_ptr before `setNode` gets a
// node, because `shared_from_this` throws otherwise. The reference to the container is weak, so
// whoever makes the panes has to keep the container alive.
class ReportPane : public HCContainerPaneHost, public std::enable_shared_from_this<ReportPane> {
public:
    plat::Ref<HCContainerHost> superContainer() const override { return container.lock(); }
    void setSuperContainer(const plat::Ref<HCContainerHost>& c) override { container = c; }
    bool isInViewHierarchy() const override { return true; }
    plat::Rect frameInContainer() const override { return frame; }
    void applyFrame(const plat::Rect& r, const std::optional<plat::Rect>&, HCContainerFrameUpdate update) override
    {
        // Frames sent as Future are not recorded; the report shows the last frame that came with
        // another kind of update.
        if (update != HCContainerFrameUpdate::Future)
            frame = r;
    }
    plat::Ref<HCContainerNode> node() const override { return m_node; }
    void setNode(const plat::Ref<HCContainerNode>& n) override
    {
        // `m_node` is set before the node is told of its pane, so this test also ends the exchange
        // should the node call back with itself. Setting null drops the node without telling it.
        if (n == m_node)
            return;
        m_node = n;
        if (n)
            n->setContainerItem(shared_from_this());
    }
    unsigned contentAutoresizingMask() const override { return HCContainerWidthSizable | HCContainerHeightSizable; }

    plat::Weak<HCContainerHost> container;
    plat::Rect frame;

private:
    plat::Ref<HCContainerNode> m_node;
};

// Unwraps stored container layouts until it reaches the root node's dictionary. "containersLayout"
// goes before "savedSublayout", and both before "root": { containersLayout: { root: T } } gives T.
// A dictionary with none of these is taken as the node itself, and a key whose value is not a
// dictionary is passed over. The answer points into `value` and is valid only as long as that is.
const plat::Dictionary* treeDictionary(const plat::Value& value)
{
    const plat::Dictionary* d = value.dictionaryIf();
    if (!d)
        return nullptr;
    for (std::string_view key : { "containersLayout", "savedSublayout" }) {
        if (auto* nested = value.find(key); nested && nested->isDictionary())
            return treeDictionary(*nested);
    }
    if (auto* root = value.find("root"); root && root->isDictionary())
        return root->dictionaryIf();
    return d;
}

// Writes a subtree on one line: orientation 0 as "[a / b]", any other as "(a | b)", a leaf without
// an identifier as "-". A split of a and an orientation 0 split of b and c reads "(a | [b / c])".
std::string name(const plat::Ref<HCContainerNode>& node)
{
    if (node->isLeaf())
        return node->identifier().empty() ? "-" : node->identifier();
    std::string out = node->orientation() == 0 ? "[" : "(";
    const auto& children = node->subnodes();
    for (std::size_t i = 0; i < children.size(); ++i)
        out += (i ? (node->orientation() == 0 ? " / " : " | ") : "") + name(children[i]);
    return out + (node->orientation() == 0 ? "]" : ")");
}

} // namespace

std::optional<std::string> paneLayoutReport(
    const plat::Value& tree, const plat::Value& limits, plat::Size size, std::string* error)
{
    const plat::Dictionary* dictionary = treeDictionary(tree);
    if (!dictionary) {
        if (error)
            *error = "the tree is not a dictionary";
        return std::nullopt;
    }
    auto root = HCContainerNode::createWithDictionary(*dictionary);
    if (!root) {
        if (error)
            *error = "the tree is nested too deeply";
        return std::nullopt;
    }

    auto container = std::make_shared<ReportContainer>();
    // Keeps the panes alive until the report is written, whatever the nodes hold on to.
    std::vector<std::shared_ptr<ReportPane>> panes;
    std::vector<plat::Ref<HCContainerNode>> leaves;
    std::function<void(const plat::Ref<HCContainerNode>&)> attach = [&](const plat::Ref<HCContainerNode>& node) {
        if (!node->isLeaf()) {
            for (auto& child : node->subnodes())
                attach(child);
            return;
        }
        std::string id = node->identifier();
        // Leaves with the same identifier share one module, made when the first of them is met. A
        // leaf without an identifier gets a pane but no module.
        if (!id.empty() && !container->modules.count(id)) {
            const plat::Value* entry = limits.find(id);
            container->modules[id]
                = std::make_shared<ReportModule>(id, entry ? entry->dictionaryValue() : plat::Dictionary {});
        }
        auto pane = std::make_shared<ReportPane>();
        pane->container = container;
        pane->setNode(node);
        if (!id.empty())
            node->setRepresentedModule(container->modules[id]);
        panes.push_back(pane);
    };
    attach(root);

    auto engine = HCContainerLayoutEngine::create(container);
    // Collapsing single-child splits may hand a leaf's pane to its parent: list the leaves after.
    engine->setLayoutNode(root);
    std::function<void(const plat::Ref<HCContainerNode>&)> collect = [&](const plat::Ref<HCContainerNode>& node) {
        if (node->isLeaf())
            leaves.push_back(node);
        for (auto& child : node->subnodes())
            collect(child);
    };
    collect(engine->layoutNode());
    engine->_initalizeProportions(engine->layoutNode());
    engine->setFrameSize(size);
    engine->_layoutNodes();

    std::string out;
    out += "tree " + name(engine->layoutNode()) + "\n";
    out += "minimum " + plat::stringFromSize(engine->minSize()) + "\n";
    out += "maximum " + plat::stringFromSize(engine->maxSize()) + "\n";
    for (auto& leaf : leaves) {
        bool shown = true;
        // One hidden ancestor hides the leaf, even if the leaf itself is visible.
        for (auto n = leaf; n; n = n->parentNode())
            shown = shown && n->isVisible();
        auto pane = leaf->containerItem();
        out += "pane " + name(leaf) + " ";
        out += shown && pane ? plat::stringFromRect(pane->frameInContainer()) : std::string("hidden");
        out += "\n";
    }
    // Asked for after the layout pass, so the grab rectangles belong to the frames listed above.
    for (auto& seam : engine->draggingAreas()) {
        out += "seam " + name(seam.node1) + " " + name(seam.node2) + " " + std::to_string(seam.seamOrientation) + " "
            + plat::stringFromRect(seam.seamRect) + "\n";
    }
    // A broken invariant adds a last line to the report but does not make the call fail.
    if (auto broken = engine->checkInvariants(); !broken.empty())
        out += "broken " + broken + "\n";
    return out;
}
