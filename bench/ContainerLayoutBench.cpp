// Layout pass and seam-drag step of a container's pane tree, for balanced and degenerate trees.
// Both should grow linearly with the number of panes (see the reported complexity).

#include "Framework/ContainerView/Internal/HCContainerHosts.h"
#include "Framework/ContainerView/Internal/HCContainerLayoutEngine.h"
#include "Framework/ContainerView/Internal/HCContainerNode.h"
#include "Framework/Tessera/HCDockedModule.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The least a pane's module needs: one string as both identifier and label, and a fixed minimum
// size, which Tree::install relies on when it sizes the container.
class BenchModule : public HCDockedModule {
public:
    explicit BenchModule(std::string id)
        : m_id(std::move(id))
    {
    }
    plat::Value identifier() const override { return m_id; }
    std::string label() const override { return m_id; }
    plat::Size viewMinSize() const override { return { 20, 20 }; }

private:
    std::string m_id;
};

// Finds modules by identifier and returns null for an unknown one. Tree::pane fills the map.
class BenchContainer : public HCContainerHost {
public:
    plat::Ref<HCDockedModule> moduleForIdentifier(std::string_view id) const override
    {
        auto it = modules.find(std::string(id));
        return it == modules.end() ? nullptr : it->second;
    }
    std::map<std::string, std::shared_ptr<BenchModule>, std::less<>> modules;
};

// A pane without a view: it only remembers the frame it is given, so the timings cover the
// engine's work and no drawing.
class BenchPane : public HCContainerPaneHost, public std::enable_shared_from_this<BenchPane> {
public:
    plat::Ref<HCContainerHost> superContainer() const override { return container.lock(); }
    void setSuperContainer(const plat::Ref<HCContainerHost>& c) override { container = c; }
    bool isInViewHierarchy() const override { return true; }
    plat::Rect frameInContainer() const override { return frame; }
    void applyFrame(const plat::Rect& r, const std::optional<plat::Rect>&, HCContainerFrameUpdate) override
    {
        frame = r;
    }
    plat::Ref<HCContainerNode> node() const override { return m_node; }
    // Links both ways, node to pane and pane to node. The pane must already be owned by a
    // shared_ptr, or shared_from_this throws; the node must not be null.
    void setNode(const plat::Ref<HCContainerNode>& n) override
    {
        m_node = n;
        n->setContainerItem(shared_from_this());
    }
    // Weak, so a pane does not keep its container alive; superContainer returns null once the
    // container is gone.
    plat::Weak<HCContainerHost> container;
    plat::Rect frame;

private:
    plat::Ref<HCContainerNode> m_node;
};

struct Tree {
    std::shared_ptr<BenchContainer> container = std::make_shared<BenchContainer>();
    std::vector<std::shared_ptr<BenchPane>> panes;
    // Must stay declared after container, which its initialiser uses: members are initialised in
    // order of declaration.
    plat::Ref<HCContainerLayoutEngine> engine = HCContainerLayoutEngine::create(container);

    // Names come from the number of panes so far, and panes are only ever added, so each name is
    // unique. The module is registered under the same name as the node, which lets the container
    // find it.
    plat::Ref<HCContainerNode> pane()
    {
        std::string id = "pane" + std::to_string(panes.size());
        container->modules[id] = std::make_shared<BenchModule>(id);
        auto host = std::make_shared<BenchPane>();
        host->container = container;
        auto node = HCContainerNode::create();
        node->setIdentifier(id);
        host->setNode(node);
        panes.push_back(host);
        return node;
    }
    // Halves the panes at every level, alternating the orientation.
    plat::Ref<HCContainerNode> balanced(std::size_t count, std::int32_t orientation)
    {
        // Ends the recursion. The count must be at least 1, since 0 would halve to 0 for ever. An
        // odd count gives the extra pane to the second half: 125 becomes 62 and 63.
        if (count == 1)
            return pane();
        auto split = HCContainerNode::create();
        split->setOrientation(orientation);
        split->insertSubNode(balanced(count / 2, 1 - orientation), INT32_MAX);
        split->insertSubNode(balanced(count - count / 2, 1 - orientation), INT32_MAX);
        return split;
    }
    // One pane and the rest of the tree at every level: as deep as it gets.
    plat::Ref<HCContainerNode> degenerate(std::size_t count)
    {
        auto root = count == 1 ? pane() : HCContainerNode::create();
        auto split = root;
        // A count of 3 makes a split holding pane0 and a second split, which holds pane1 and
        // pane2. The last round puts a pane in place of a further split, so the number of panes is
        // exactly the count.
        for (std::size_t left = count; left > 1; --left) {
            split->setOrientation(std::int32_t(left % 2));
            split->insertSubNode(pane(), INT32_MAX);
            auto rest = left == 2 ? pane() : HCContainerNode::create();
            split->insertSubNode(rest, INT32_MAX);
            split = rest;
        }
        return root;
    }
    void install(const plat::Ref<HCContainerNode>& root, std::size_t count)
    {
        engine->setLayoutNode(root);
        engine->_initalizeProportions(root);
        // Room for every pane's 20-point minimum along either axis.
        double side = double(count) * 22 + 100;
        // For 1,000 panes the side is 22,100 points, against the 20,000 their minimum sizes add up
        // to along one axis.
        engine->setFrameSize({ side, side });
    }
};

// Building the tree stays outside the timed loop, which repeats the layout on an unchanged tree
// and size.
void layoutPass(benchmark::State& state, bool balanced)
{
    Tree tree;
    auto count = std::size_t(state.range(0));
    tree.install(balanced ? tree.balanced(count, 1) : tree.degenerate(count), count);
    for (auto _ : state) {
        tree.engine->_layoutNodes();
        benchmark::DoNotOptimize(tree.panes.back()->frame);
    }
    state.SetComplexityN(state.range(0));
}

void seamDragStep(benchmark::State& state, bool balanced)
{
    Tree tree;
    auto count = std::size_t(state.range(0));
    auto root = balanced ? tree.balanced(count, 1) : tree.degenerate(count);
    tree.install(root, count);
    // The seam between the root's two children.
    const HCContainerSeam* top = nullptr;
    // Node1 identifies the seam: its parent is the root only for a seam between the root's own
    // children. Moving that one affects the panes on both sides.
    for (auto& seam : tree.engine->draggingAreas()) {
        if (seam.node1->parentNode() == tree.engine->layoutNode())
            top = &seam;
    }
    if (!top) {
        state.SkipWithError("no seam at the root");
        return;
    }
    plat::Rect grab = top->seamRect;
    plat::Point start { plat::midX(grab), plat::midY(grab) };
    tree.engine->setSeamDraggingInfos(*top);
    tree.engine->beginSeamDrag(start);
    bool out = false;
    for (auto _ : state) {
        // Alternates between 15 and 5 points from the start, so every step really moves the seam
        // and it never drifts away. The offset is applied to both axes, so it works for either
        // orientation.
        out = !out;
        double d = out ? 15 : 5;
        tree.engine->continueSeamDrag({ start.x + d, start.y + d });
    }
    // Closes the drag that beginSeamDrag opened, outside the timing.
    tree.engine->endSeamDrag();
    state.SetComplexityN(state.range(0));
}

void BM_LayoutPassBalanced(benchmark::State& state)
{
    layoutPass(state, true);
}
void BM_LayoutPassDegenerate(benchmark::State& state)
{
    layoutPass(state, false);
}
void BM_SeamDragStepBalanced(benchmark::State& state)
{
    seamDragStep(state, true);
}
void BM_SeamDragStepDegenerate(benchmark::State& state)
{
    seamDragStep(state, false);
}

// The library steps through powers of the multiplier between the two limits, so the sizes are 125,
// 128, 256, 512 and 1,000. The times are then fitted to a straight line over the N set by each
// run.
BENCHMARK(BM_LayoutPassBalanced)->RangeMultiplier(2)->Range(125, 1000)->Complexity(benchmark::oN);
BENCHMARK(BM_LayoutPassDegenerate)->RangeMultiplier(2)->Range(125, 1000)->Complexity(benchmark::oN);
BENCHMARK(BM_SeamDragStepBalanced)->RangeMultiplier(2)->Range(125, 1000)->Complexity(benchmark::oN);
BENCHMARK(BM_SeamDragStepDegenerate)->RangeMultiplier(2)->Range(125, 1000)->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
