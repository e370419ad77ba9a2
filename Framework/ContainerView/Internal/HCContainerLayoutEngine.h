#pragma once

#include "Framework/ContainerView/Internal/HCContainerHosts.h"
#include "Framework/ContainerView/Internal/HCContainerNode.h"
#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

// Keys of a seam record's dictionary form.
inline constexpr std::string_view HCContainerNode1Key = "node1";
inline constexpr std::string_view HCContainerNode2Key = "node2";
inline constexpr std::string_view HCContainerSeamOrientationKey = "seamOrientation";
inline constexpr std::string_view HCContainerSeamRectKey = "seamRect";
inline constexpr std::string_view HCContainerPreviousSeamRectKey = "previousSeamRect";
inline constexpr std::string_view HCContainerTrackingAreaAsValueKey = "trackingAreaValue";
inline constexpr std::string_view HCContainerSeamUniqueIDKey = "uniqueID";

/// One visible child of a split during the distribution of its length.
struct HCContainerLayoutParameter {
    /// On entry the current length along the axis plus seam adjustments; on return the length.
    double length {};
    double minimum {};
    double maximum {};
    double proportion {};
    bool hasAspectRatio {};
    /// 0 free, 1 changes only by seam dragging, the largest finite double fixed or clamped.
    double lock {};
    bool previousViewBelow {};
    bool nextViewBelow {};
};

/// One draggable seam between two neighbouring children of a split.
struct HCContainerSeam {
    plat::Ref<HCContainerNode> node1; ///< before the seam (left or upper)
    plat::Ref<HCContainerNode> node2; ///< after the seam (right or lower)
    std::int32_t seamOrientation {};
    /// The grab rectangle in the container's coordinates.
    plat::Rect seamRect;
    std::optional<plat::Rect> previousSeamRect;
    /// Exclusive-or of the two pane hosts' identity values (0 for a node without one).
    std::uint32_t uniqueID {};

    /// The record's dictionary form (nodes as objects, rectangles as rectangle strings).
    plat::Dictionary dictionary() const;
    friend bool operator==(const HCContainerSeam&, const HCContainerSeam&) = default;
};

/// The layout engine of a container view: it owns the pane tree, turns it into pane frames
/// (minimum and maximum sizes, proportions, one-point seams), finds the seams and carries out
/// seam drags. It knows the view only through `HCContainerHost` and the panes through
/// `HCContainerPaneHost`. The container view owns the engine; the engine refers to it weakly.
class HCContainerLayoutEngine : public plat::Object {
    PLAT_OBJECT(HCContainerLayoutEngine, plat::Object)
public:
    static plat::Ref<HCContainerLayoutEngine> create(const plat::Ref<HCContainerHost>& host)
    {
        return plat::makeObject<HCContainerLayoutEngine>(host);
    }

    plat::Ref<HCContainerHost> host() const { return m_host.lock(); }

    // The tree.
    const plat::Ref<HCContainerNode>& layoutNode() const { return m_root; }
    /// Replaces the root and collapses the new tree's single-child splits; does not lay out.
    void setLayoutNode(const plat::Ref<HCContainerNode>& root);
    /// The first leaf (depth first) with the identifier; null when none.
    plat::Ref<HCContainerNode> nodeOfItemWithIdentifier(std::string_view identifier) const;
    void syncSublayoutWithDict(const plat::Dictionary& dictionary);
    void _cleanUpNodes();
    void _removeUnNeededNodes(const plat::Ref<HCContainerNode>& node);
    /// The stand-in node of a rearrangement in progress, which collapsing leaves alone.
    void setDraggedReplacementNode(const plat::Ref<HCContainerNode>& node) { m_draggedReplacement = node; }

    plat::Rect bounds() const { return m_bounds; }
    /// Changes the size of the container's bounds and lays out when it differs.
    void setFrameSize(plat::Size size);
    bool isAnimating() const { return m_isAnimating; }
    void setIsAnimating(bool animating) { m_isAnimating = animating; }

    // Minimum and maximum sizes.
    /// The root's minimum, plus the footer bar's height when it is shown.
    plat::Size minSize() const;
    plat::Size maxSize() const;
    void nodeWithIdentifierDidChangeMinSize(std::string_view identifier, plat::Size minimum);
    void nodeWithIdentifierDidChangeMaxSize(std::string_view identifier, plat::Size maximum);
    /// The node's visible siblings that can give or take length along the orientation.
    HCContainerNode::NodeList _flexibleSiblingsOfNode(
        const plat::Ref<HCContainerNode>& node, std::int32_t orientation) const;

    // The layout pass.
    void _layoutNodes();
    /// Answers the rectangle's size for a leaf and the zero size for a split.
    plat::Size _layoutNode(const plat::Ref<HCContainerNode>& node, const plat::Rect& rect);
    void _layoutSubnodesOf(const plat::Ref<HCContainerNode>& split, const plat::Rect& rect);
    /// Distributes `newSize` points over the records, rewriting their lengths and locks.
    static void _layoutWithParameters(std::span<HCContainerLayoutParameter> parameters, double newSize);
    bool _nodeHasFirstViewOrderedBelow(const plat::Ref<HCContainerNode>& node) const;
    bool _nodeHasBottomViewOrderedBelow(const plat::Ref<HCContainerNode>& node) const;

    // Proportions.
    HCContainerNode::NodeList _flexibleSizeSubnodesForNode(const plat::Ref<HCContainerNode>& split) const;
    void _initalizeProportions(const plat::Ref<HCContainerNode>& node);
    /// Recomputes the proportions of a split's children (the root's when `split` is null).
    void updatePropotionsForSubnodesOfNode(const plat::Ref<HCContainerNode>& split);
    void _updatePropotionsForSubnodesOfNode(const plat::Ref<HCContainerNode>& split);
    /// Scales the shares of a split's flexible children to add up to 1 again, after a child
    /// left; nothing when a share is missing.
    void normalizeProportionsOfSubnodesOfNode(const plat::Ref<HCContainerNode>& split);

    // Seams and seam dragging.
    const std::vector<HCContainerSeam>& draggingAreas() const { return m_draggingAreas; }
    void _determineSeamDraggingAreasForNode(const plat::Ref<HCContainerNode>& node);
    void _computeSeamDraggingAreas();
    void _removeSeamDraggingAreas();
    void _resetSeamDraggingAreas();
    void _redisplaySeamAreas();
    /// The first seam whose grab rectangle holds the point (container coordinates).
    std::optional<HCContainerSeam> _seamInfoAtPoint(plat::Point point) const;
    const std::optional<HCContainerSeam>& seamDraggingInfos() const { return m_seamDraggingInfos; }
    /// A different record clears the resized nodes and becomes current.
    void setSeamDraggingInfos(const std::optional<HCContainerSeam>& seam);
    /// Whether the seam borders the split that holds the clicked pane.
    static bool _testSeam(const std::optional<HCContainerSeam>& seam, const plat::Ref<HCContainerNode>& clickedNode);
    /// Keeps the current seam when it borders the clicked pane's split, else takes the first
    /// such seam, else none.
    void _normalizeSeamDraggingInfosForClickedNode(const plat::Ref<HCContainerNode>& clickedNode);

    /// Chooses the two nodes a starting seam drag resizes.
    void _computeNodesToResize();
    void _updateNode1Size(plat::Size node1Size, plat::Size node2Size);
    plat::Ref<HCContainerNode> resizedNode1() const { return m_resizedNode1.lock(); }
    plat::Ref<HCContainerNode> resizedNode2() const { return m_resizedNode2.lock(); }
    plat::Size resizedNode1OriginalSize() const { return m_resizedNode1OriginalSize; }
    plat::Size resizedNode2OriginalSize() const { return m_resizedNode2OriginalSize; }
    std::int32_t seamDraggingDirection() const { return m_seamDraggingDirection; }

    /// Starts a drag of the current seam at a point in container coordinates; answers whether
    /// there is a pair of nodes to resize.
    bool beginSeamDrag(plat::Point start);
    /// One mouse-dragged event at a point in container coordinates.
    void continueSeamDrag(plat::Point point);
    /// Ends the drag: the current seam is dropped and the seams are rebuilt.
    void endSeamDrag();
    bool isDoingSeamDragging() const { return m_isDoingSeamDragging; }

    /// Empty when the tree is sound, else the broken rule.
    std::string checkInvariants() const;

protected:
    explicit HCContainerLayoutEngine(const plat::Ref<HCContainerHost>& host)
        : m_host(host)
    {
    }

private:
    // What one layout pass knows of each visible node, computed once so that the pass costs
    // time linear in the number of nodes however deep the tree.
    struct Metrics {
        plat::Size minimum;
        plat::Size maximum;
        bool firstViewBelow {};
        bool bottomViewBelow {};
        bool isBottom {};
    };
    enum class Finish { None, Now, Scheduled };
    Metrics metricsOf(const plat::Ref<HCContainerNode>& node) const;
    bool isFixedAlong(const plat::Ref<HCContainerNode>& node, std::int32_t orientation) const;
    // Holds the metrics of the whole tree for the life of the scope, unless a pass already does.
    class MetricsScope {
    public:
        explicit MetricsScope(HCContainerLayoutEngine& engine);
        ~MetricsScope();
        MetricsScope(const MetricsScope&) = delete;
        MetricsScope& operator=(const MetricsScope&) = delete;

    private:
        HCContainerLayoutEngine& m_engine;
        bool m_own {};
    };
    void computeMetrics(const plat::Ref<HCContainerNode>& node, bool isBottom);
    bool footerBarShown() const;

    plat::Weak<HCContainerHost> m_host;
    plat::Ref<HCContainerNode> m_root;
    plat::Weak<HCContainerNode> m_draggedReplacement;
    plat::Rect m_bounds;
    bool m_isAnimating {};
    std::unordered_map<const HCContainerNode*, Metrics> m_metrics;
    bool m_inPass {};
    Finish m_finish { Finish::None };

    std::vector<HCContainerSeam> m_draggingAreas;
    std::optional<HCContainerSeam> m_seamDraggingInfos;
    plat::Weak<HCContainerNode> m_resizedNode1;
    plat::Weak<HCContainerNode> m_resizedNode2;
    plat::Size m_resizedNode1OriginalSize;
    plat::Size m_resizedNode2OriginalSize;
    std::int32_t m_seamDraggingDirection {};
    bool m_isDoingSeamDragging {};
    bool m_seamDragPassedThreshold {};
    bool m_seamDragSetSizes {};
    plat::Point m_seamDraggingStartPoint;
};
