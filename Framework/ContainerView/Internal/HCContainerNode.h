#pragma once

#include "Framework/ContainerView/Internal/HCContainerHosts.h"
#include "Framework/Tessera/HCDockedModule.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Keys of the pane-tree dictionary.
inline constexpr std::string_view HCContainerItemsKey = "items";
inline constexpr std::string_view HCContainerOrientationKey = "orientation";
inline constexpr std::string_view HCContainerProportionKey = "proportion";
inline constexpr std::string_view HCContainerAllowSeamDraggingKey = "allowSeamDragging";
inline constexpr std::string_view HCContainerCurrentSizeKey = "CurrentSize";
inline constexpr std::string_view HCContainerVisibleKey = "isVisible";
inline constexpr std::string_view HCContainerIdentifierKey = "Identifier";
inline constexpr std::string_view HCContainerAspectRatioKey = "AspectRatio";
inline constexpr std::string_view HCContainerUserResizableOnlyKey = "userResizableOnly";

/// Orientations of a split: 0 stacks its children top to bottom (heights add up), 1 puts them
/// side by side (widths add up).
inline constexpr std::int32_t HCContainerLayoutOrientationVertical = 0;
inline constexpr std::int32_t HCContainerLayoutOrientationHorizontal = 1;

/// "No maximum": the largest finite single-precision value, in both components.
inline constexpr double HCContainerNoMaximum = std::numeric_limits<float>::max();
/// Smallest pane: a module minimum with a component under this is replaced by 5 x 5.
inline constexpr double HCContainerSmallestPaneLength = 5;
/// Pane-tree dictionaries nested deeper than this are refused.
inline constexpr int HCContainerNodeMaximumDepth = 100;

/// One node of a container view's pane tree: a leaf is one pane, a split lines its children up
/// top to bottom or side by side. A node owns its children; its parent, pane host, represented
/// module and related view are weak. Converts to and from the pane-tree dictionary.
class HCContainerNode : public plat::Object {
    PLAT_OBJECT(HCContainerNode, plat::Object)
public:
    using NodeList = std::vector<plat::Ref<HCContainerNode>>;

    static plat::Ref<HCContainerNode> create() { return plat::makeObject<HCContainerNode>(); }
    /// Reads a tree from its dictionary form. Every value is type-checked (a mismatch counts as
    /// absent); non-finite or negative proportions read as 0 and non-finite sizes as zero.
    /// Null, with a log line, when the tree nests deeper than `HCContainerNodeMaximumDepth`.
    static plat::Ref<HCContainerNode> createWithDictionary(const plat::Dictionary& dictionary);
    ~HCContainerNode() override;

    /// The represented module's identifier when there is a module, else the stored one.
    std::string identifier() const;
    void setIdentifier(std::string_view identifier);

    plat::Ref<HCContainerNode> parentNode() const { return m_parentNode.lock(); }
    void setParentNode(const plat::Ref<HCContainerNode>& parent) { m_parentNode = parent; }
    const NodeList& subnodes() const { return m_subnodes; }
    /// The children whose `isVisible` is set, in child order.
    const NodeList& visibleSubnodes() const { return m_visibleSubnodes; }
    std::int32_t orientation() const { return m_orientation; }
    void setOrientation(std::int32_t orientation) { m_orientation = orientation; }
    bool isVisible() const { return m_isVisible; }
    /// Stores the flag, then has the parent rebuild its visible list.
    void setIsVisible(bool visible);
    plat::Ref<HCContainerPaneHost> containerItem() const { return m_containerItem.lock(); }
    /// Stores the pane host and points it back at this node; the parent rebuilds its visible list.
    void setContainerItem(const plat::Ref<HCContainerPaneHost>& item);
    plat::Ref<HCDockedModule> representedModule() const { return m_representedModule.lock(); }
    void setRepresentedModule(const plat::Ref<HCDockedModule>& module) { m_representedModule = module; }
    plat::Size currentSize() const { return m_currentSize; }
    void setCurrentSize(plat::Size size) { m_currentSize = size; }
    plat::Size originalSize() const { return m_originalSize; }
    void setOriginalSize(plat::Size size) { m_originalSize = size; }
    /// A size asked for by seam dragging, pending until the proportions are recomputed; zero
    /// means none.
    plat::Size newSize() const { return m_newSize; }
    void setNewSize(plat::Size size) { m_newSize = size; }
    plat::Size aspectRatio() const { return m_aspectRatio; }
    void setAspectRatio(plat::Size size) { m_aspectRatio = size; }
    /// Share of the parent's flexible length.
    double proportion() const { return m_proportion; }
    void setProportion(double proportion) { m_proportion = proportion; }
    /// 0 at once, 1 collapsing to its right edge, 2 to its top, 3 to its left, 4 to its bottom.
    std::uint64_t revealStyle() const { return m_revealStyle; }
    void setRevealStyle(std::uint64_t style) { m_revealStyle = style; }
    plat::Ref<plat::Object> relatedView() const { return m_relatedView.lock(); }
    void setRelatedView(const plat::Ref<plat::Object>& view) { m_relatedView = view; }
    bool userResizableOnly() const { return m_userResizableOnly; }
    void setUserResizableOnly(bool value) { m_userResizableOnly = value; }
    bool allowSeamDragging() const { return m_allowSeamDragging; }
    void setAllowSeamDragging(bool value) { m_allowSeamDragging = value; }
    bool isPlaceHolder() const { return m_isPlaceHolder; }
    void setIsPlaceHolder(bool value) { m_isPlaceHolder = value; }
    /// Setting one of the two clears the other.
    bool isHiding() const { return m_isHiding; }
    void setIsHiding(bool value);
    bool isShowing() const { return m_isShowing; }
    void setIsShowing(bool value);

    bool isLeaf() const { return m_subnodes.empty(); }
    /// Rebuilds the visible list from the children, in order.
    void filterNodes();
    /// Appends for the largest 32-bit index, an index past the end or a negative one; otherwise
    /// inserts at the index. The child leaves any former parent's list first; this node itself
    /// or one of its ancestors is refused.
    void insertSubNode(const plat::Ref<HCContainerNode>& node, std::int32_t index);
    /// Removes a child; a split left without children removes itself from its parent in turn.
    void removeSubnode(const plat::Ref<HCContainerNode>& node);
    /// Puts `node` at the old child's index; nothing when `old` is no child.
    void replaceSubnode(const plat::Ref<HCContainerNode>& old, const plat::Ref<HCContainerNode>& node);
    /// This node takes the place of its child: the child's pane, sizes, flags and children.
    void removeSubnodeAndReattachSubnodes(const plat::Ref<HCContainerNode>& child);
    /// A leaf that touches the bottom edge of the tree's area.
    bool isBottomNode() const;

    /// The node's rectangle in the container's coordinates: a leaf's pane-host frame, the union
    /// of a split's visible children.
    plat::Rect frame() const;
    /// The rectangle the pane collapses to for its reveal style.
    plat::Rect hiddenFrameForRevealedFrame(const plat::Rect& revealed) const;
    /// Seconds the show or hide animation takes: the pane width at the configured speed, within
    /// the configured minimum and maximum; 0 for style 0, splits and leaves without a pane host.
    double showHideAnimationDuration() const;

    plat::Dictionary dictionary() const;
    /// Takes proportions, sizes and visibility from a dictionary of the same shape; adds,
    /// removes or moves nothing.
    void syncWithDict(const plat::Dictionary& dictionary);

    static constexpr double dividerThickness() { return 1.0; }
    static constexpr double seamDraggingThickness() { return 3.0; }

    // Minimum and maximum sizes, computed on every call.
    plat::Size minSize() const;
    plat::Size maxSize() const;
    bool hasMinSize() const;
    bool hasMaxSize() const;
    bool fixedWidth() const;
    bool fixedHeight() const;
    bool hasCurrentSize() const { return m_currentSize.width > 0 && m_currentSize.height > 0; }
    bool hasNewSize() const { return m_newSize.width > 0 && m_newSize.height > 0; }
    bool hasAspectRatio() const { return m_aspectRatio.width > 0 && m_aspectRatio.height > 0; }

    /// The pane's module, looked up by identifier through the pane host's container; null for a
    /// split, a placeholder or a leaf not in a container.
    plat::Ref<HCDockedModule> paneModule() const;
    /// Presentation answers from the pane's module, with the container's fallbacks.
    std::string label() const;
    std::int64_t labelAlignment() const;
    bool isViewOrderedBelow() const;
    bool wantsHeaderBar() const;
    bool wantsFooterBar() const;
    bool wantsAlternateBackgroundColorForHeaderBar() const;
    bool wantsAlternateBackgroundColorForFooterBar() const;
    bool wantsTransparentBackground() const;
    bool wantsTimelineStylePaneCap() const;
    bool wantsFocusIndicator() const;
    bool useWindowForFocusIndicator() const { return true; }

    /// "base description - identifier".
    std::string description() const override;
    /// The tree from this node in the debug text form (framed by "******" and "++++++").
    std::string printString() const;
    /// Writes `printString()` to the developer trace.
    void print() const;
    /// Logs one line per node, depth first, indented by one tab per level.
    void debugLogNodeTree() const;

    /// Empty when the subtree is sound, else the rule it breaks: parent links, visible lists,
    /// proportions of fully proportioned splits summing to 1, and pane frames tiling each split
    /// along its axis with nothing but seams between them.
    std::string checkInvariants() const;

    /// The process-wide show/hide speed (points per second) and duration bounds (seconds).
    struct ShowHideSettings {
        double pixelsPerSecond = 800;
        double minimumDuration = 0.2;
        double maximumDuration = 0.4;
    };
    /// Reads a user-defaults number by key: the standard user defaults unless another reader is
    /// installed (null puts the standard one back). The settings are read through it once per
    /// process, on first use.
    using DefaultsReader = std::function<std::optional<double>(std::string_view key)>;
    static void setShowHideDefaultsReader(DefaultsReader reader);
    static const ShowHideSettings& showHideSettings();
    /// Forgets the settings read, so the next use reads them again (tests).
    static void resetShowHideSettings();

protected:
    HCContainerNode() = default;

private:
    friend class HCContainerLayoutEngine;
    void readDictionary(const plat::Dictionary& dictionary, int depth, bool& tooDeep);
    void syncWithDict(const plat::Dictionary& dictionary, int depth);
    void appendPrint(std::string& out, int depth) const;
    void logTree(int depth) const;
    void checkInvariants(std::string& out) const;
    plat::Ref<HCDockedModule> lookUpModule() const;
    void detachFromParentForInsertion(const plat::Ref<HCContainerNode>& node);
    bool hasAncestorOrSelf(const HCContainerNode* node) const;

    std::string m_identifier;
    plat::Weak<HCContainerNode> m_parentNode;
    NodeList m_subnodes;
    NodeList m_visibleSubnodes;
    std::int32_t m_orientation {};
    plat::Weak<HCContainerPaneHost> m_containerItem;
    plat::Weak<HCDockedModule> m_representedModule;
    plat::Weak<plat::Object> m_relatedView;
    plat::Size m_currentSize;
    plat::Size m_originalSize;
    plat::Size m_newSize;
    plat::Size m_aspectRatio;
    double m_proportion {};
    std::uint64_t m_revealStyle {};
    bool m_isVisible { true };
    bool m_userResizableOnly {};
    bool m_allowSeamDragging { true };
    bool m_isPlaceHolder {};
    bool m_isHiding {};
    bool m_isShowing {};
};
