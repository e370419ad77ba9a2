#pragma once

#include "Framework/ContainerView/Internal/HCContainerHosts.h"
#include "Framework/ContainerView/Internal/HCContainerLayoutEngine.h"
#include "Framework/ContainerView/Internal/HCContainerNode.h"
#include "Platform/Foundation/Object.h"

#include <optional>
#include <string_view>

// Insert operations: where a pane goes relative to a reference pane. A caller may append
// "InsertIntoParent" to one of the four basic operations to insert into the split above the
// reference pane's split.
//
//            Top                 LeftAboveOutside ┐       ┌ RightAboveOutside
//      Left [ref] Right          (container's left edge    (right edge when the
//           Below                 when ref touches it,      pane touches it,
//                                 else above / below)       else above / below)
//   ...NewParent: always wraps the reference pane and the new pane in a new split.
inline constexpr std::string_view HCContainerOperationInsertLeft = "HCContainerOperationInsertLeft";
inline constexpr std::string_view HCContainerOperationInsertRight = "HCContainerOperationInsertRight";
inline constexpr std::string_view HCContainerOperationInsertTop = "HCContainerOperationInsertTop";
inline constexpr std::string_view HCContainerOperationInsertBelow = "HCContainerOperationInsertBelow";
inline constexpr std::string_view HCContainerOperationInsertLeftBelowOutside
    = "HCContainerOperationInsertLeftBelowOutside";
inline constexpr std::string_view HCContainerOperationInsertLeftAboveOutside
    = "HCContainerOperationInsertLeftAboveOutside";
inline constexpr std::string_view HCContainerOperationInsertRightBelowOutside
    = "HCContainerOperationInsertRightBelowOutside";
inline constexpr std::string_view HCContainerOperationInsertRightAboveOutside
    = "HCContainerOperationInsertRightAboveOutside";
inline constexpr std::string_view HCContainerOperationInsertLeftNewParent = "HCContainerOperationInsertLeftNewParent";
inline constexpr std::string_view HCContainerOperationInsertRightNewParent = "HCContainerOperationInsertRightNewParent";
inline constexpr std::string_view HCContainerOperationInsertTopNewParent = "HCContainerOperationInsertTopNewParent";
inline constexpr std::string_view HCContainerOperationInsertBelowNewParent = "HCContainerOperationInsertBelowNewParent";

// Notifications of the container view, named like the operations.
inline constexpr std::string_view HCContainerViewFocusDidChange = "HCContainerViewFocusDidChange";
inline constexpr std::string_view HCContainerViewBeginFocusUpdates = "HCContainerViewBeginFocusUpdates";
inline constexpr std::string_view HCContainerViewEndFocusUpdates = "HCContainerViewEndFocusUpdates";
inline constexpr std::string_view HCContainerViewUpdateTheFocusViews = "HCContainerViewUpdateTheFocusViews";

/// Carries out insert operations on pane trees. Stateless; one shared instance.
class HCContainerLayoutManager : public plat::Object {
    PLAT_OBJECT(HCContainerLayoutManager, plat::Object)
public:
    static const plat::Ref<HCContainerLayoutManager>& sharedLayoutManager();

    /// Docks the pane of `item` next to the pane of `relativeToItem` in `inContainer`, moving
    /// its module from `fromContainer` when one is given; the destination then reinstalls its
    /// views. Answers NO, logged, with nothing changed, when the node is missing or not a leaf,
    /// the reference is missing or not in the destination tree, or the operation cannot be
    /// carried out there; NO without a log when the pane is its own reference.
    bool insertItem(const plat::Ref<HCContainerPaneHost>& item, HCContainerLayoutEngine* fromContainer,
        const plat::Ref<HCContainerPaneHost>& relativeToItem, HCContainerLayoutEngine& inContainer,
        std::string_view operation);
    /// The tree surgery of an insertion: puts leaf `node` next to `reference` in the
    /// destination's tree. `referenceFrame` (the reference pane's frame) and the destination's
    /// bounds decide the corner forms. Same answers as `insertItem`.
    bool insertNode(const plat::Ref<HCContainerNode>& node, const plat::Ref<HCContainerNode>& reference,
        std::string_view operation, const plat::Rect& referenceFrame, const plat::Rect& destinationBounds,
        HCContainerLayoutEngine& destination);

    // Drag-and-drop hooks kept for callers that set them; they hold nothing.
    void setDraggedContainerNode(const plat::Ref<HCContainerNode>&) { }
    plat::Ref<HCContainerNode> draggedContainerNode() const { return nullptr; }
    void setDropDestinationContainerView(const plat::Ref<HCContainerHost>&) { }
    plat::Ref<HCContainerHost> dropDestinationContainerView() const { return nullptr; }
    bool canAddNode(
        const plat::Ref<HCContainerNode>&, const plat::Ref<HCContainerHost>&, const std::vector<std::size_t>&) const
    {
        return true;
    }

protected:
    HCContainerLayoutManager() = default;

private:
    struct Plan {
        bool newSplit {};
        plat::Ref<HCContainerNode> reference; ///< the node N goes next to (or that S wraps)
        plat::Ref<HCContainerNode> parent; ///< P; null when S becomes the root
        std::string operation; ///< after mapping of the corner forms
        std::int32_t splitOrientation {};
    };
    std::optional<Plan> plan(const plat::Ref<HCContainerNode>& node, const plat::Ref<HCContainerNode>& reference,
        std::string_view operation, const plat::Rect& referenceFrame, const plat::Rect& destinationBounds,
        const HCContainerLayoutEngine& destination) const;
    void apply(const Plan& plan, const plat::Ref<HCContainerNode>& node, HCContainerLayoutEngine& destination) const;
    static void detach(
        const plat::Ref<HCContainerNode>& node, HCContainerLayoutEngine* source, HCContainerLayoutEngine& destination);
};
