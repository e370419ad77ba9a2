/*
 * Moves one leaf of a pane tree next to a reference node, either into the split that already holds
 * the reference or into a new split wrapped around it. The work runs in three steps: plan checks
 * the request and decides the shape without changing anything, detach takes the leaf out of its
 * old place, and apply edits the destination tree. A refusal can come from plan alone, so a
 * request that is turned down leaves both trees as they were. insertNode does this for bare nodes,
 * while insertItem also moves the module and the pane between the two hosts.
 */
#include "Framework/ContainerView/Internal/HCContainerLayoutManager.h"

#include "Platform/Foundation/Log.h"

#include <algorithm>
#include <string>

PLAT_DEFINE_CLASS(HCContainerLayoutManager)

namespace {

constexpr std::string_view insertSelector
    = "insertItem:fromContainerView:relativeToItem:inContainerView:withOperation:";

std::string prefix()
{
    return "-[HCContainerLayoutManager " + std::string(insertSelector) + "] ";
}

std::string describe(const plat::Ref<HCContainerNode>& node)
{
    return node ? node->description() : "(null)";
}

// The length test comes first because the subtraction is unsigned and would wrap for a text
// shorter than the suffix.
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The text passed as what must not be empty: find would match at 0 for ever while erase removed
// nothing.
void eraseAll(std::string& text, std::string_view what)
{
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what))
        text.erase(at, what.size());
}

void logUnsupported()
{
    plat::log(prefix()
        + "got an error should not have gotten here. This case isn't also supported we should have mutated "
          "the tree instead of getting here");
}

} // namespace

const plat::Ref<HCContainerLayoutManager>& HCContainerLayoutManager::sharedLayoutManager()
{
    // A function-local static is built on the first call, and the language makes that happen once
    // even with concurrent callers.
    static const plat::Ref<HCContainerLayoutManager> manager = plat::makeObject<HCContainerLayoutManager>();
    return manager;
}

// Decides where the node goes and answers nullopt to refuse. It runs before detach, so it sees the
// node still in its old place and must not store child positions, which detach can shift.
std::optional<HCContainerLayoutManager::Plan> HCContainerLayoutManager::plan(const plat::Ref<HCContainerNode>& node,
    const plat::Ref<HCContainerNode>& reference, std::string_view operation, const plat::Rect& referenceFrame,
    const plat::Rect& destinationBounds, const HCContainerLayoutEngine& destination) const
{
    if (!reference || !node || !node->isLeaf()) {
        plat::log(prefix() + "You tried to insert a non leaf node or a nil node " + describe(node) + " or nil ref node "
            + describe(reference));
        return std::nullopt;
    }
    // A pane put next to itself stays where it is.
    if (node == reference)
        return std::nullopt;
    // Climbing to the root and comparing it with the destination's root shows which tree holds the
    // reference, without searching that tree.
    auto top = reference;
    while (auto up = top->parentNode())
        top = up;
    if (top != destination.layoutNode()) {
        plat::log(prefix() + "The reference node " + describe(reference) + " is not in the destination's tree");
        return std::nullopt;
    }

    // Suffixes are peeled off from the end, NewParent first.
    // "HCContainerOperationInsertLeftNewParent" becomes "HCContainerOperationInsertLeft" with
    // newParent set. The Outside suffix stays in place because the corner forms are compared by
    // their full names below.
    std::string op(operation);
    bool newParent = endsWith(op, "NewParent");
    if (newParent)
        eraseAll(op, "NewParent");
    bool intoParent = endsWith(op, "InsertIntoParent");
    if (intoParent)
        eraseAll(op, "InsertIntoParent");
    bool outside = endsWith(op, "Outside");
    bool horizontal = op == HCContainerOperationInsertRight || op == HCContainerOperationInsertLeft;

    Plan plan;
    plan.operation = op;
    plan.reference = reference;
    plan.parent = reference->parentNode();
    // The node's own split loses it before the insertion; a split holding only the node and the
    // reference still holds the reference, so these tests see the same shape.
    auto sideBySide = [](const plat::Ref<HCContainerNode>& n) { return n->orientation() == 1; };
    // An existing split can take the node when its axis agrees with the operation: Left and Right
    // need orientation 1, Top and Below need 0. Left of a pane in a stacked split therefore needs
    // a new split.
    bool needsNewSplit = outside || newParent || !plan.parent || (sideBySide(plan.parent) && !horizontal)
        || (plan.parent->orientation() == 0 && horizontal);

    // Everything moves up one level: the reference's split becomes the reference and the split
    // above it takes the node. A reference that is the root, or a direct child of the root, has no
    // such split and is refused.
    if (intoParent) {
        plan.reference = plan.parent;
        plan.parent = plan.reference ? plan.reference->parentNode() : nullptr;
        needsNewSplit = false;
        if (!plan.parent) {
            logUnsupported();
            return std::nullopt;
        }
    }
    if (!needsNewSplit) {
        // This matters after InsertIntoParent, which skipped the axis test above. Left into a
        // stacked upper split gives false against true and is refused.
        bool fits = sideBySide(plan.parent) == horizontal;
        if (!fits) {
            logUnsupported();
            return std::nullopt;
        }
        return plan;
    }

    plan.newSplit = true;
    if (outside) {
        if (auto up = plan.reference->parentNode())
            plan.reference = up;
        plan.parent = plan.reference->parentNode();
        if (!newParent) {
            // Climbs past stacked splits until the parent is not stacked or there is none. For a
            // pane in a column inside another column inside a row, the reference ends as the outer
            // column and the parent as the row.
            while (plan.parent && plan.parent->orientation() == 0) {
                plan.reference = plan.parent;
                plan.parent = plan.reference->parentNode();
            }
        }
        bool right
            = op == HCContainerOperationInsertRightBelowOutside || op == HCContainerOperationInsertRightAboveOutside;
        bool below
            = op == HCContainerOperationInsertRightBelowOutside || op == HCContainerOperationInsertLeftBelowOutside;
        if (right) {
            double edge = plat::maxX(destinationBounds);
            // The pane counts as touching when its right side lies at most 2 points inside the
            // edge. With an edge at 800, 798 touches and 797 does not.
            bool touches = plat::maxX(referenceFrame) >= edge - 2 && plat::maxX(referenceFrame) <= edge;
            plan.operation = touches ? HCContainerOperationInsertRight
                : below              ? HCContainerOperationInsertBelow
                                     : HCContainerOperationInsertTop;
        } else {
            double edge = plat::minX(destinationBounds);
            bool touches = plat::minX(referenceFrame) >= edge - 2 && plat::minX(referenceFrame) <= edge;
            plan.operation = touches ? HCContainerOperationInsertLeft
                : below              ? HCContainerOperationInsertBelow
                                     : HCContainerOperationInsertTop;
        }
    }
    // The new split normally crosses its parent's axis: Left in a stacked split gives 1, Top in a
    // side-by-side split gives 0. NewParent follows the operation instead, so Top with NewParent
    // in a stacked split gives 0.
    if (plan.parent) {
        if (!sideBySide(plan.parent))
            plan.splitOrientation = (horizontal || !newParent) ? 1 : 0;
        else
            // A horizontal NewParent form in a side-by-side split keeps the side its name says.
            plan.splitOrientation = (horizontal && newParent) ? 1 : 0;
    } else {
        bool mappedHorizontal
            = plan.operation == HCContainerOperationInsertRight || plan.operation == HCContainerOperationInsertLeft;
        plan.splitOrientation = mappedHorizontal ? 1 : 0;
    }
    return plan;
}

void HCContainerLayoutManager::detach(
    const plat::Ref<HCContainerNode>& node, HCContainerLayoutEngine* source, HCContainerLayoutEngine& destination)
{
    // A root leaf has no parent to remove it from, so its engine is left with an empty tree.
    if (source && source->layoutNode() == node) {
        source->setLayoutNode(nullptr);
        return;
    }
    // The strong reference keeps the split alive for the rescaling below, even if losing its last
    // child makes it leave its own parent.
    auto parent = node->parentNode();
    if (!parent)
        return;
    parent->removeSubnode(node);
    // The remaining children keep their relative sizes and their shares add up to 1 again.
    (source ? *source : destination).normalizeProportionsOfSubnodesOfNode(parent);
}

void HCContainerLayoutManager::apply(
    const Plan& plan, const plat::Ref<HCContainerNode>& node, HCContainerLayoutEngine& destination) const
{
    // The pane's share of its former split means nothing in its new one.
    node->setProportion(0);
    const std::string& op = plan.operation;
    if (!plan.newSplit) {
        const auto& siblings = plan.parent->subnodes();
        // The position is looked up after detach. With children N, R, X and N going right of R,
        // the list is now R, X, so R is at 0 and N goes in at 1, giving R, N, X.
        auto at = std::find(siblings.begin(), siblings.end(), plan.reference);
        auto i = std::int32_t(at - siblings.begin());
        bool after = plan.parent->orientation() == 1 ? op == HCContainerOperationInsertRight
                                                     : op != HCContainerOperationInsertTop;
        plan.parent->insertSubNode(node, after ? i + 1 : i);
        return;
    }

    auto wrapper = HCContainerNode::create();
    wrapper->setAllowSeamDragging(true);
    // The wrapper takes over the reference's share and size, so the neighbours in the parent split
    // keep theirs.
    wrapper->setProportion(plan.reference->proportion());
    wrapper->setCurrentSize(plan.reference->currentSize());
    wrapper->setOrientation(plan.splitOrientation);
    std::int32_t index = plan.splitOrientation == 1 ? (op == HCContainerOperationInsertLeft ? 0 : 1)
                                                    : (op == HCContainerOperationInsertTop ? 0 : 1);
    if (plan.parent) {
        // The wrapper must take the slot before it receives the reference. Inserting the reference
        // first would detach it from the parent, and replaceSubnode would then find nothing to
        // replace.
        plan.parent->replaceSubnode(plan.reference, wrapper);
        wrapper->insertSubNode(plan.reference, 0);
        wrapper->insertSubNode(node, index);
        destination.updatePropotionsForSubnodesOfNode(wrapper);
        destination.updatePropotionsForSubnodesOfNode(plan.parent);
        return;
    }
    // Both children go in before the wrapper becomes the root, because setLayoutNode collapses
    // splits with a single child.
    wrapper->insertSubNode(plan.reference, 0);
    wrapper->insertSubNode(node, index);
    destination.setLayoutNode(wrapper);
    destination.updatePropotionsForSubnodesOfNode(wrapper);
}

bool HCContainerLayoutManager::insertNode(const plat::Ref<HCContainerNode>& node,
    const plat::Ref<HCContainerNode>& reference, std::string_view operation, const plat::Rect& referenceFrame,
    const plat::Rect& destinationBounds, HCContainerLayoutEngine& destination)
{
    auto planned = plan(node, reference, operation, referenceFrame, destinationBounds, destination);
    if (!planned)
        return false;
    detach(node, nullptr, destination);
    apply(*planned, node, destination);
    return true;
}

bool HCContainerLayoutManager::insertItem(const plat::Ref<HCContainerPaneHost>& item,
    HCContainerLayoutEngine* fromContainer, const plat::Ref<HCContainerPaneHost>& relativeToItem,
    HCContainerLayoutEngine& inContainer, std::string_view operation)
{
    auto node = item ? item->node() : nullptr;
    auto reference = relativeToItem ? relativeToItem->node() : nullptr;
    plat::Rect referenceFrame = relativeToItem ? relativeToItem->frameInContainer() : plat::Rect {};
    auto planned = plan(node, reference, operation, referenceFrame, inContainer.bounds(), inContainer);
    if (!planned)
        return false;

    // Either host can be gone, since an engine refers to its host weakly. The tree is still
    // changed then, and the calls on the missing host are skipped.
    auto destination = inContainer.host();
    auto source = fromContainer ? fromContainer->host() : nullptr;
    if (source && destination && source != destination)
        destination->takePaneModule(node->identifier(), *source);
    // A node finds its module through its item's super container, so this link is set before
    // insertSubNode asks the item to refresh its caps.
    item->setSuperContainer(destination);
    detach(node, fromContainer, inContainer);
    apply(*planned, node, inContainer);

    // Removal comes before addition, which matters when both are the same host: the last of the
    // two calls must be the one that adds the item.
    if (source)
        source->removeContainerItemView(item);
    if (destination) {
        destination->addContainerItemView(item);
        destination->installViews();
    }
    return true;
}
