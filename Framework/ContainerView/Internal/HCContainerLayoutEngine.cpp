/*
 * Divides a container's area among a tree of splits and leaves, and lets the boundaries between
 * neighbours be dragged. A pass through _layoutNodes caches size limits bottom-up, walks down from
 * the root giving children their lengths, hands leaf rectangles to the container items, then
 * rebuilds the seam list from the resulting frames. Proportions on the nodes carry the division
 * from one pass to the next. A drag needs its seam set first, then begin, continue and end; each
 * move turns new sizes into proportions and runs another pass. The metrics cache is valid only
 * while m_inPass is set.
 */
#include "Framework/ContainerView/Internal/HCContainerLayoutEngine.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

PLAT_DEFINE_CLASS(HCContainerLayoutEngine)

namespace {

// Has two roles: the limit of a child without a maximum, and the lock value of a child pinned to
// its length.
constexpr double largestDouble = std::numeric_limits<double>::max();
// Distance the pointer must travel, in any direction, before a press on a seam starts resizing.
constexpr double seamDragThreshold = 4.0;
constexpr double seamRedisplayMargin = 10.0;
// Lower bound for the animation time when the finishing step is scheduled, so the delay is at
// least 1.2.
constexpr double containerAnimationDuration = 0.2;

// Along the axis of a split: heights for a stacked one (0), widths for any other orientation.
double along(plat::Size size, std::int32_t orientation)
{
    return orientation == 0 ? size.height : size.width;
}

// The conditional yields a reference to one of the two members, so the other dimension stays as it
// was.
void setAlong(plat::Size& size, std::int32_t orientation, double length)
{
    (orientation == 0 ? size.height : size.width) = length;
}

bool fixedAlong(const HCContainerNode& node, std::int32_t orientation)
{
    return orientation == 0 ? node.fixedHeight() : node.fixedWidth();
}

// Keeps the low 32 bits of the address; a null host gives 0.
std::uint32_t identityValue(const plat::Ref<HCContainerPaneHost>& host)
{
    return std::uint32_t(reinterpret_cast<std::uintptr_t>(host.get()));
}

} // namespace

plat::Dictionary HCContainerSeam::dictionary() const
{
    plat::Dictionary out;
    out.emplace(HCContainerNode1Key, plat::Value(node1));
    out.emplace(HCContainerNode2Key, plat::Value(node2));
    out.emplace(HCContainerSeamOrientationKey, seamOrientation);
    out.emplace(HCContainerSeamRectKey, plat::stringFromRect(seamRect));
    // The key is left out when there is no earlier rectangle, so readers must expect it to be
    // missing.
    if (previousSeamRect)
        out.emplace(HCContainerPreviousSeamRectKey, plat::stringFromRect(*previousSeamRect));
    // Goes through a signed 32-bit value first, so IDs with the top bit set come out negative:
    // 0xFFFFFFFF is stored as -1.
    out.emplace(HCContainerSeamUniqueIDKey, std::int64_t(std::int32_t(uniqueID)));
    return out;
}

// MARK: Tree

void HCContainerLayoutEngine::setLayoutNode(const plat::Ref<HCContainerNode>& root)
{
    if (root == m_root)
        return;
    m_root = root;
    if (m_root)
        _removeUnNeededNodes(m_root);
}

// Searches depth-first over the full child lists, hidden children included, and compares
// identifiers on leaves only. With duplicate identifiers the first leaf in tree order wins; an
// empty identifier finds nothing.
plat::Ref<HCContainerNode> HCContainerLayoutEngine::nodeOfItemWithIdentifier(std::string_view identifier) const
{
    if (identifier.empty() || !m_root)
        return nullptr;
    std::function<plat::Ref<HCContainerNode>(const plat::Ref<HCContainerNode>&)> find
        = [&](const plat::Ref<HCContainerNode>& node) -> plat::Ref<HCContainerNode> {
        if (node->isLeaf())
            return node->identifier() == identifier ? node : nullptr;
        for (auto& child : node->subnodes()) {
            if (auto found = find(child))
                return found;
        }
        return nullptr;
    };
    return find(m_root);
}

void HCContainerLayoutEngine::syncSublayoutWithDict(const plat::Dictionary& dictionary)
{
    if (m_root)
        m_root->syncWithDict(dictionary);
}

void HCContainerLayoutEngine::_cleanUpNodes()
{
    if (m_root)
        _removeUnNeededNodes(m_root);
}

// Collapses a split with a single child by moving that child's subnodes up into the split. The
// exception is a child standing in for a dragged item, which must keep its place in the tree while
// m_draggedReplacement refers to it.
void HCContainerLayoutEngine::_removeUnNeededNodes(const plat::Ref<HCContainerNode>& node)
{
    if (node->subnodes().size() == 1) {
        auto only = node->subnodes().front();
        if (only != m_draggedReplacement.lock())
            node->removeSubnodeAndReattachSubnodes(only);
        return;
    }
    // Iterates over a copy, so the loop does not depend on the node's own list staying unchanged
    // while the recursion restructures the tree.
    auto children = node->subnodes();
    for (auto& child : children)
        _removeUnNeededNodes(child);
}

// An unchanged size skips the pass, so this cannot be used to force a new layout.
void HCContainerLayoutEngine::setFrameSize(plat::Size size)
{
    if (size == m_bounds.size)
        return;
    m_bounds.size = size;
    _layoutNodes();
}

bool HCContainerLayoutEngine::footerBarShown() const
{
    auto h = host();
    return h && h->windowFooterBarFrame().has_value();
}

// MARK: Minimum and maximum sizes

plat::Size HCContainerLayoutEngine::minSize() const
{
    plat::Size size = m_root ? m_root->minSize() : plat::Size {};
    if (auto h = host()) {
        if (auto footer = h->windowFooterBarFrame())
            size.height += footer->size.height;
    }
    return size;
}

plat::Size HCContainerLayoutEngine::maxSize() const
{
    return m_root ? m_root->maxSize() : plat::Size {};
}

// Picks the visible siblings that can absorb a change in length. Nested splits qualify without
// further tests. A leaf is left out if only the user may resize it, or if it is fixed along the
// axis and its autoresizing mask does not allow that dimension.
HCContainerNode::NodeList HCContainerLayoutEngine::_flexibleSiblingsOfNode(
    const plat::Ref<HCContainerNode>& node, std::int32_t orientation) const
{
    HCContainerNode::NodeList out;
    auto parent = node ? node->parentNode() : nullptr;
    if (!parent)
        return out;
    for (auto& sibling : parent->visibleSubnodes()) {
        if (sibling == node)
            continue;
        if (!sibling->isLeaf()) {
            out.push_back(sibling);
            continue;
        }
        if (sibling->userResizableOnly())
            continue;
        auto item = sibling->containerItem();
        // Without an item the mask is empty, so such a leaf qualifies only when it is not fixed
        // along the axis.
        unsigned mask = item ? item->contentAutoresizingMask() : 0;
        bool resizes = (mask & (orientation == 0 ? HCContainerHeightSizable : HCContainerWidthSizable)) != 0;
        if (!resizes && fixedAlong(*sibling, orientation))
            continue;
        out.push_back(sibling);
    }
    return out;
}

// Sets the leaf's length to exactly the new minimum, even if it was longer, and spreads the
// difference evenly over the flexible siblings before an animated pass. A leaf without a parent is
// treated as stacked, so its height is compared.
void HCContainerLayoutEngine::nodeWithIdentifierDidChangeMinSize(std::string_view identifier, plat::Size minimum)
{
    auto leaf = nodeOfItemWithIdentifier(identifier);
    if (!leaf)
        return;
    auto parent = leaf->parentNode();
    std::int32_t orientation = parent ? parent->orientation() : 0;
    if (orientation != 0 && orientation != 1)
        return;
    plat::Size current = leaf->currentSize();
    double newLength = along(minimum, orientation);
    // Positive when the leaf shrinks. Going from 200 to 260 gives -60, so two flexible siblings
    // lose 30 each.
    double difference = along(current, orientation) - newLength;
    if (difference == 0)
        return;
    setAlong(current, orientation, newLength);
    leaf->setCurrentSize(current);
    auto siblings = _flexibleSiblingsOfNode(leaf, orientation);
    if (!siblings.empty()) {
        double share = difference / double(siblings.size());
        for (auto& sibling : siblings) {
            plat::Size size = sibling->currentSize();
            setAlong(size, orientation, along(size, orientation) + share);
            sibling->setCurrentSize(size);
        }
    }
    // The flag makes _layoutNode choose animated frame updates, and has to be dropped again so
    // that later passes apply frames at once.
    m_isAnimating = true;
    _layoutNodes();
    m_isAnimating = false;
}

// Neither argument is needed: a pass reads the limits afresh from the leaves through
// computeMetrics.
void HCContainerLayoutEngine::nodeWithIdentifierDidChangeMaxSize(std::string_view, plat::Size)
{
    m_isAnimating = true;
    _layoutNodes();
    m_isAnimating = false;
}

// MARK: Layout pass

void HCContainerLayoutEngine::computeMetrics(const plat::Ref<HCContainerNode>& node, bool isBottom)
{
    Metrics metrics;
    metrics.isBottom = isBottom;
    if (node->isLeaf()) {
        metrics.minimum = node->minSize();
        metrics.maximum = node->maxSize();
        // A leaf is a single view, so the same answer holds for its first and its bottom edge.
        metrics.firstViewBelow = metrics.bottomViewBelow = node->isViewOrderedBelow();
        m_metrics[node.get()] = metrics;
        return;
    }
    std::int32_t o = node->orientation();
    const auto& children = node->subnodes();
    const auto& visible = node->visibleSubnodes();
    for (auto& child : visible) {
        // In a stacked split only the last child can touch the bottom, whereas in the other
        // orientations every child inherits the flag. The test uses the full child list, so when
        // the last child is hidden no visible child counts as bottom.
        bool childBottom = isBottom && (o != 0 || child == children.back());
        computeMetrics(child, childBottom);
    }
    // The same combination as HCContainerNode::minSize and maxSize, over the cached children.
    if (visible.empty() || (o != 0 && o != 1)) {
        // A split with nothing visible needs no room: its maximum along the axis is 0, and across
        // it there is no limit.
        metrics.minimum = {};
        metrics.maximum = (o != 0 && o != 1) ? plat::Size {}
            : o == 0                         ? plat::Size { HCContainerNoMaximum, 0 }
                                             : plat::Size { 0, HCContainerNoMaximum };
    } else {
        // Along the axis the lengths add up; across it the largest minimum and the smallest
        // maximum win. Two stacked children with minimum heights 100 and 150 need 250 plus one
        // divider, and the wider minimum width of the two. The maximum across starts at the
        // largest double so the first child's value replaces it.
        double minAlong = 0, minAcross = 0, maxAlong = 0, maxAcross = largestDouble;
        for (auto& child : visible) {
            const Metrics& m = m_metrics[child.get()];
            minAlong += along(m.minimum, o);
            minAcross = std::max(minAcross, o == 0 ? m.minimum.width : m.minimum.height);
            maxAlong += along(m.maximum, o);
            maxAcross = std::min(maxAcross, o == 0 ? m.maximum.width : m.maximum.height);
        }
        double dividers = double(visible.size() - 1) * HCContainerNode::dividerThickness();
        minAlong += dividers;
        // A total of 0 is kept at 0, because the limit checks read a zero dimension as having no
        // maximum; adding dividers would turn it into a tiny real one.
        if (maxAlong > 0)
            maxAlong += dividers;
        metrics.minimum = o == 0 ? plat::Size { minAcross, minAlong } : plat::Size { minAlong, minAcross };
        metrics.maximum = o == 0 ? plat::Size { maxAcross, maxAlong } : plat::Size { maxAlong, maxAcross };
    }
    if (!visible.empty()) {
        // Taking the outer edges from the first and last child lets a parent split see which views
        // meet at its dividers without descending again.
        metrics.firstViewBelow = m_metrics[visible.front().get()].firstViewBelow;
        metrics.bottomViewBelow = m_metrics[visible.back().get()].bottomViewBelow;
    }
    m_metrics[node.get()] = metrics;
}

// Builds the metrics cache for work done outside a layout pass. A scope opened during a pass, or
// inside another scope, leaves the existing cache alone, and m_own records which scope must tear
// it down. Limits and tree structure must not change while the scope lives, as the cache is not
// refreshed.
HCContainerLayoutEngine::MetricsScope::MetricsScope(HCContainerLayoutEngine& engine)
    : m_engine(engine)
{
    if (engine.m_inPass || !engine.m_root)
        return;
    m_own = true;
    engine.m_metrics.clear();
    engine.computeMetrics(engine.m_root, true);
    engine.m_inPass = true;
}

// The cache is keyed by raw node pointers, so it is emptied before nodes can go away and leave
// stale keys behind.
HCContainerLayoutEngine::MetricsScope::~MetricsScope()
{
    if (!m_own)
        return;
    m_engine.m_inPass = false;
    m_engine.m_metrics.clear();
}

// Both limits must be positive in both dimensions before they count. A node with minimum 100 by 20
// and maximum 100 by 500 is fixed in width but not in height.
bool HCContainerLayoutEngine::isFixedAlong(const plat::Ref<HCContainerNode>& node, std::int32_t orientation) const
{
    Metrics m = metricsOf(node);
    bool hasMin = m.minimum.width > 0 && m.minimum.height > 0;
    bool hasMax = m.maximum.width > 0 && m.maximum.height > 0;
    return hasMin && hasMax && along(m.minimum, orientation) == along(m.maximum, orientation);
}

// Reads the cache during a pass and otherwise computes the same values directly, which walks the
// subtree again for each call.
HCContainerLayoutEngine::Metrics HCContainerLayoutEngine::metricsOf(const plat::Ref<HCContainerNode>& node) const
{
    if (m_inPass) {
        auto it = m_metrics.find(node.get());
        if (it != m_metrics.end())
            return it->second;
    }
    Metrics metrics;
    metrics.minimum = node->minSize();
    metrics.maximum = node->maxSize();
    metrics.firstViewBelow = _nodeHasFirstViewOrderedBelow(node);
    metrics.bottomViewBelow = _nodeHasBottomViewOrderedBelow(node);
    metrics.isBottom = node->isBottomNode();
    return metrics;
}

bool HCContainerLayoutEngine::_nodeHasFirstViewOrderedBelow(const plat::Ref<HCContainerNode>& node) const
{
    if (node->isLeaf())
        return node->isViewOrderedBelow();
    if (node->visibleSubnodes().empty())
        return false;
    return _nodeHasFirstViewOrderedBelow(node->visibleSubnodes().front());
}

bool HCContainerLayoutEngine::_nodeHasBottomViewOrderedBelow(const plat::Ref<HCContainerNode>& node) const
{
    if (node->isLeaf())
        return node->isViewOrderedBelow();
    if (node->visibleSubnodes().empty())
        return false;
    return _nodeHasBottomViewOrderedBelow(node->visibleSubnodes().back());
}

// Places the footer, lays out the tree in what remains and then rebuilds the seams. Without a root
// only the footer is placed. A nested call while m_inPass is set reuses the cache and leaves the
// finishing step to the outer call.
void HCContainerLayoutEngine::_layoutNodes()
{
    auto h = host();
    plat::Rect area = m_bounds;
    if (h) {
        if (auto footer = h->windowFooterBarFrame()) {
            double height = footer->size.height;
            h->setWindowFooterBarFrame(
                plat::makeRect(footer->origin.x, plat::maxY(m_bounds) - height, m_bounds.size.width, height));
            area.size.height -= height;
        }
    }
    if (!m_root)
        return;
    auto containerModule = h ? h->containerModule() : nullptr;
    if (!(containerModule && containerModule->_ignoreBorderPadding())) {
        // One unit is kept free at the top unless the container module opts out. With bounds of
        // 800 by 600 at the origin and a footer 30 high, the footer starts at y 570 and the tree
        // gets a height of 569 from y 1.
        area.origin.y += 1;
        area.size.height -= 1;
    }
    bool outermost = !m_inPass;
    if (outermost) {
        m_metrics.clear();
        computeMetrics(m_root, true);
        m_inPass = true;
        m_finish = Finish::None;
    }
    _layoutNode(m_root, area);
    m_root->setCurrentSize(area.size);
    if (outermost) {
        // Leaves ask for the "animation finished" step one by one; it runs once per pass.
        Finish finish = std::exchange(m_finish, Finish::None);
        if (h && finish == Finish::Now)
            h->runAnimationFinishedNow();
        else if (h && finish == Finish::Scheduled)
            h->scheduleAnimationFinished(1.0 + std::max(h->currentAnimationDuration(), containerAnimationDuration));
    }
    // Has to follow the layout, since seams are derived from leaf frames, and precede clearing the
    // cache, since the search for seams reads the limits from it.
    _resetSeamDraggingAreas();
    if (outermost) {
        m_inPass = false;
        m_metrics.clear();
    }
}

// A split passes the rectangle on to its children and returns an empty size; a leaf hands it to
// its item and returns the size it was given.
plat::Size HCContainerLayoutEngine::_layoutNode(const plat::Ref<HCContainerNode>& node, const plat::Rect& rect)
{
    if (!node->isLeaf()) {
        _layoutSubnodesOf(node, rect);
        node->setCurrentSize(rect.size);
        return {};
    }
    node->setCurrentSize(rect.size);
    auto h = host();
    std::optional<plat::Rect> accessory;
    // Only a leaf at the bottom can have a footer accessory. Its rectangle follows the leaf
    // horizontally but starts at y 0 and takes the footer's height, or 0 when no footer is shown.
    if (h && metricsOf(node).isBottom && h->hasFooterAccessoryForIdentifier(node->identifier())) {
        auto footer = h->windowFooterBarFrame();
        accessory = plat::makeRect(rect.origin.x, 0, rect.size.width, footer ? footer->size.height : 0);
    }
    auto item = node->containerItem();
    // A leaf that is still showing gets its frame as a future one and asks for no finishing step.
    // Other leaves animate or jump depending on m_isAnimating, and record in m_finish which kind
    // of finish the pass owes.
    if (node->isShowing()) {
        if (item)
            item->applyFrame(rect, accessory, HCContainerFrameUpdate::Future);
    } else if (m_isAnimating) {
        if (item)
            item->applyFrame(rect, accessory, HCContainerFrameUpdate::Animated);
        m_finish = Finish::Scheduled;
    } else {
        if (item)
            item->applyFrame(rect, accessory, HCContainerFrameUpdate::Now);
        m_finish = Finish::Now;
    }
    // Outside a pass there is no _layoutNodes call to act on m_finish, so the leaf triggers the
    // finish itself and clears the request.
    if (!m_inPass && h) {
        if (m_finish == Finish::Now)
            h->runAnimationFinishedNow();
        else if (m_finish == Finish::Scheduled)
            h->scheduleAnimationFinished(1.0 + std::max(h->currentAnimationDuration(), containerAnimationDuration));
        m_finish = Finish::None;
    }
    return rect.size;
}

// Builds one record per visible child, lets _layoutWithParameters settle the lengths, then places
// the children one after another. Views ordered below their neighbour change how much length there
// is to share, and the placement loop must undo exactly those adjustments.
void HCContainerLayoutEngine::_layoutSubnodesOf(const plat::Ref<HCContainerNode>& split, const plat::Rect& rect)
{
    // Copied: recomputing proportions below does not change the list, but a host callback might.
    const HCContainerNode::NodeList visible = split->visibleSubnodes();
    std::size_t n = visible.size();
    if (n == 0)
        return;
    std::int32_t o = split->orientation();
    double divider = HCContainerNode::dividerThickness();
    double available = along(rect.size, o);
    auto resized1 = m_resizedNode1.lock();
    auto resized2 = m_resizedNode2.lock();
    bool recomputed = false;
    bool lastMeetsFooter = split == m_root && footerBarShown();

    std::vector<HCContainerLayoutParameter> parameters(n);
    std::vector<Metrics> metrics(n);
    // Collected up front because each child's record also looks at the metrics of the neighbours
    // on both sides.
    for (std::size_t i = 0; i < n; ++i)
        metrics[i] = metricsOf(visible[i]);
    for (std::size_t i = 0; i < n; ++i) {
        const auto& child = visible[i];
        auto& p = parameters[i];
        const Metrics& m = metrics[i];
        bool hasMin = m.minimum.width > 0 && m.minimum.height > 0;
        bool hasMax = m.maximum.width > 0 && m.maximum.height > 0;
        bool fixed = hasMin && hasMax && along(m.minimum, o) == along(m.maximum, o);
        // The lock ranks how firmly a child holds its length: 0 takes part in sharing, 1 gives way
        // only when nothing else can, and the largest double does not give way. Children with an
        // aspect ratio carry lock 0 but are kept out of the sharing by their own flag.
        if (child->hasAspectRatio()) {
            p.hasAspectRatio = true;
            p.lock = 0;
        } else if (child == resized1 || child == resized2) {
            // The two nodes of a seam drag are unlocked even if they are otherwise resizable by
            // the user only; this is how a drag gets to change them.
            p.lock = 0;
        } else if (fixed) {
            p.lock = largestDouble;
        } else {
            p.lock = child->userResizableOnly() ? 1.0 : 0;
        }
        // The negated comparison also catches a NaN proportion. One recomputation covers the whole
        // split, so it runs at most once per call.
        if (p.lock == 0 && !(child->proportion() > 0) && !recomputed) {
            updatePropotionsForSubnodesOfNode(split);
            recomputed = true;
        }
        p.length = along(child->currentSize(), o);
        // The view before this one lies below it, so this child extends over the divider: both its
        // length and the shared total grow by the divider.
        if (i > 0 && metrics[i - 1].bottomViewBelow) {
            p.previousViewBelow = true;
            p.length += divider;
            available += divider;
        }
        // If the next view is ordered below, the two overlap by one unit in place of a divider.
        // The last child of the root does the same with a visible footer.
        p.nextViewBelow = i + 1 < n ? metrics[i + 1].firstViewBelow : lastMeetsFooter;
        if (p.nextViewBelow) {
            p.length += 1;
            available += 1;
        } else if (i + 1 < n) {
            // An ordinary gap costs one divider. If a divider is 1 thick, two children in a length
            // of 301 share 300; with an overlap they share 302, for example 151 each, at offsets 0
            // and 150.
            available -= divider;
        }
        p.minimum = hasMin ? along(m.minimum, o) : 0;
        p.maximum = hasMax ? along(m.maximum, o) : largestDouble;
        p.proportion = child->proportion();
    }

    _layoutWithParameters(parameters, available);

    double position = o == 0 ? rect.origin.y : rect.origin.x;
    for (std::size_t i = 0; i < n; ++i) {
        const auto& p = parameters[i];
        plat::Rect childRect = o == 0 ? plat::makeRect(rect.origin.x, position, rect.size.width, p.length)
                                      : plat::makeRect(position, rect.origin.y, p.length, rect.size.height);
        _layoutNode(visible[i], childRect);
        // Mirrors the adjustments above: step back one unit for an overlap, add nothing where the
        // next child already covers the divider, and otherwise leave room for it.
        if (p.nextViewBelow)
            position += p.length - 1;
        else if (i + 1 < n && parameters[i + 1].previousViewBelow)
            position += p.length;
        else
            position += p.length + divider;
    }
}

// Distributes newSize over the records. Lengths are first clamped to their limits, then the space
// left by fixed records is shared by proportion. When a share hits a limit, that record is pinned
// there and the rest is shared again in another run.
void HCContainerLayoutEngine::_layoutWithParameters(std::span<HCContainerLayoutParameter> parameters, double newSize)
{
    if (parameters.empty())
        return;
    // Every rerun fixes or unlocks one more record, so this bound is never reached by sound
    // input; it only keeps non-finite numbers from looping.
    std::size_t reruns = 4 * parameters.size() + 8;
    while (reruns-- > 0) {
        double fixedTotal = 0, flexibleTotal = 0, proportionTotal = 0;
        for (auto& p : parameters) {
            if (p.length < p.minimum)
                p.length = p.minimum;
            else if (p.length > p.maximum)
                p.length = p.maximum;
            if (p.hasAspectRatio || p.lock > 0) {
                fixedTotal += p.length;
            } else {
                flexibleTotal += p.length;
                proportionTotal += p.proportion;
            }
        }
        double space = newSize - fixedTotal;
        // Sharing needs at least one flexible record with a positive proportion and some space
        // left; otherwise the code below tries to unlock a record.
        if (proportionTotal > 0 && flexibleTotal > 0 && space > 0) {
            double remaining = space;
            bool clamped = false;
            for (auto& p : parameters) {
                if (p.hasAspectRatio || p.lock > 0)
                    continue;
                // Rounding up keeps lengths whole, and the cap by what remains takes the excess
                // from later records: 100 split three ways gives 34, 34 and 32.
                double share = std::ceil(p.proportion / proportionTotal * space);
                if (share < p.minimum) {
                    share = p.minimum;
                    // Pinning takes the record out of the next run. With 300 to share, proportions
                    // 0.8 and 0.2 and a maximum of 200 on the first, its share of 240 is cut to
                    // 200 and the second ends up with 100.
                    p.lock = largestDouble;
                    clamped = true;
                } else if (share > p.maximum) {
                    share = p.maximum;
                    p.lock = largestDouble;
                    clamped = true;
                }
                p.length = std::min(remaining, share);
                remaining -= p.length;
            }
            // Space left over goes to the last record, flexible or not, so that the children fill
            // the split. If something was clamped, the next run checks this length against its
            // limits again.
            if (remaining > 0)
                parameters.back().length += remaining;
            if (!clamped)
                return;
            continue;
        }
        // Nothing could be shared, so the record with the weakest lock is looked for; the earliest
        // wins a tie.
        auto smallest = parameters.begin();
        for (auto it = parameters.begin(); it != parameters.end(); ++it) {
            if (it->lock < smallest->lock)
                smallest = it;
        }
        // Continues only if that lock lies strictly between free and pinned. A smallest lock of 0
        // means there is nothing to unlock, and the largest double means each record is pinned.
        if (!(smallest->lock > 0 && smallest->lock < largestDouble))
            return;
        smallest->lock = 0;
        // This is the only flexible record in the next run, so any positive proportion gives it
        // the whole remaining space.
        smallest->proportion = smallest->length / newSize;
    }
}

// MARK: Proportions

HCContainerNode::NodeList HCContainerLayoutEngine::_flexibleSizeSubnodesForNode(
    const plat::Ref<HCContainerNode>& split) const
{
    HCContainerNode::NodeList out;
    if (!split)
        return out;
    std::int32_t o = split->orientation();
    for (auto& child : split->visibleSubnodes()) {
        if (!child->hasAspectRatio() && !isFixedAlong(child, o))
            out.push_back(child);
    }
    return out;
}

// Keeps existing proportions only if each flexible child has one; a single missing value resets
// them all to equal shares. Then it descends into the flexible children.
void HCContainerLayoutEngine::_initalizeProportions(const plat::Ref<HCContainerNode>& node)
{
    MetricsScope scope(*this);
    auto flexible = _flexibleSizeSubnodesForNode(node);
    // An empty list counts as complete, so the division below is not reached with a count of zero.
    bool allGiven = std::all_of(flexible.begin(), flexible.end(), [](auto& c) { return c->proportion() > 0; });
    if (!allGiven) {
        double share = 1.0 / double(flexible.size());
        for (auto& child : flexible)
            child->setProportion(share);
    }
    for (auto& child : flexible)
        _initalizeProportions(child);
}

// A null split stands for the root, which covers callers passing the parent of a node that has
// none.
void HCContainerLayoutEngine::updatePropotionsForSubnodesOfNode(const plat::Ref<HCContainerNode>& split)
{
    auto node = split ? split : m_root;
    if (node)
        _updatePropotionsForSubnodesOfNode(node);
}

// Turns pending new sizes into proportions. Two resized children divide their joint share between
// them, a single one causes the whole split to be reweighed, and none at all falls back to
// _initalizeProportions. New sizes are cleared once used so that a later call does not apply them
// again.
void HCContainerLayoutEngine::_updatePropotionsForSubnodesOfNode(const plat::Ref<HCContainerNode>& split)
{
    MetricsScope scope(*this);
    std::int32_t o = split->orientation();
    auto flexible = _flexibleSizeSubnodesForNode(split);
    plat::Ref<HCContainerNode> a, b;
    for (auto& child : flexible) {
        if (!child->hasNewSize())
            continue;
        if (!a)
            a = child;
        else if (!b) {
            b = child;
            break;
        }
    }
    if (a && b) {
        // The pair's total is preserved, so the other children keep their shares. Proportions 0.3
        // and 0.2 with new lengths 150 and 350 become 0.15 and 0.35.
        double total = a->proportion() + b->proportion();
        double lengthA = along(a->newSize(), o);
        double lengthB = along(b->newSize(), o);
        double proportionA = lengthA / (lengthA + lengthB) * total;
        a->setProportion(proportionA);
        b->setProportion(total - proportionA);
        a->setNewSize({});
        b->setNewSize({});
        return;
    }
    if (!a) {
        _initalizeProportions(split);
        return;
    }
    // With one resized child, its new length is weighed against the current lengths of the others:
    // 100 beside two of 150 gives 0.25, 0.375 and 0.375.
    double total = 0;
    for (auto& child : flexible)
        total += along(child == a ? a->newSize() : child->currentSize(), o);
    if (total > 0 && std::isfinite(total)) {
        for (auto& child : flexible)
            child->setProportion(along(child == a ? a->newSize() : child->currentSize(), o) / total);
    } else {
        // Nothing to divide by: give the shares out afresh.
        for (auto& child : flexible)
            child->setProportion(1.0 / double(flexible.size()));
    }
    a->setNewSize({});
}

// Scales the flexible children's proportions to a sum of 1, so 0.2 and 0.6 become 0.25 and 0.75.
// If one of them has no positive proportion, nothing is changed.
void HCContainerLayoutEngine::normalizeProportionsOfSubnodesOfNode(const plat::Ref<HCContainerNode>& split)
{
    auto flexible = _flexibleSizeSubnodesForNode(split);
    double total = 0;
    for (auto& child : flexible) {
        if (!(child->proportion() > 0))
            return;
        total += child->proportion();
    }
    if (!(total > 0) || !std::isfinite(total))
        return;
    for (auto& child : flexible)
        child->setProportion(child->proportion() / total);
}

// MARK: Seams

void HCContainerLayoutEngine::_computeSeamDraggingAreas()
{
    if (m_root)
        _determineSeamDraggingAreasForNode(m_root);
}

// Appends a seam for each draggable pair of visible neighbours in the subtree. It does not clear
// the list, so callers that want a fresh one must empty it first.
void HCContainerLayoutEngine::_determineSeamDraggingAreasForNode(const plat::Ref<HCContainerNode>& start)
{
    if (!start || start->isLeaf())
        return;
    // Sizes come from the pass's cache (made here when no pass runs) and frames are taken
    // bottom-up once, so that finding the seams is linear in the number of nodes.
    MetricsScope scope(*this);
    auto fixed = [&](const plat::Ref<HCContainerNode>& n, std::int32_t axis) { return isFixedAlong(n, axis); };
    std::unordered_map<const HCContainerNode*, plat::Rect> frames;
    std::function<plat::Rect(const plat::Ref<HCContainerNode>&)> frameOf = [&](const plat::Ref<HCContainerNode>& node) {
        plat::Rect r;
        if (node->isLeaf()) {
            r = node->frame();
        } else {
            for (auto& child : node->visibleSubnodes())
                r = plat::unionRect(r, frameOf(child));
        }
        frames[node.get()] = r;
        return r;
    };
    frameOf(start);

    std::function<void(const plat::Ref<HCContainerNode>&)> visit = [&](const plat::Ref<HCContainerNode>& node) {
        if (node->isLeaf())
            return;
        const auto& visible = node->visibleSubnodes();
        std::size_t n = visible.size();
        std::int32_t o = node->orientation();
        for (std::size_t i = 0; i < n; ++i) {
            // Seams inside a child are added before the seam that follows the child, and a lookup
            // by point takes the first hit in the list.
            visit(visible[i]);
            if (i + 1 >= n || n == 1 || !node->allowSeamDragging())
                continue;
            const auto& a = visible[i];
            const auto& b = visible[i + 1];
            double t = HCContainerNode::seamDraggingThickness();
            auto ma = a->isLeaf() ? a->representedModule() : nullptr;
            auto mb = b->isLeaf() ? b->representedModule() : nullptr;
            plat::Rect ra = frames[a.get()];
            plat::Rect rb = frames[b.get()];
            // Both frames are grown towards each other so that they overlap around the divider,
            // and the overlap becomes the seam. With frames from 0 to 100 and 101 to 200 and a
            // thickness of 3, the seam runs from 98 to 103.
            if (o != 0) {
                ra = plat::insetRect(ra, -t, 0);
                rb = plat::insetRect(rb, -t, 0);
            } else {
                double bottomMargin = ma ? ma->bottomDraggableMargin() : 0;
                // A leaf module can offer a deeper grab zone along its bottom edge. Growing the
                // lower neighbour by that margin makes the overlap reach into the upper view,
                // while the exclusion margins keep the left and right ends out of it.
                if (bottomMargin > 0) {
                    rb = plat::insetRect(rb, 0, -bottomMargin);
                    double left = ma->leftDraggableExclusionMargin();
                    rb.origin.x += left;
                    rb.size.width -= left + ma->rightDraggableExclusionMargin();
                } else {
                    rb = plat::insetRect(rb, 0, -t);
                }
                double topMargin = mb ? mb->topDraggableMargin() : 0;
                // The same in the other direction: the top margin of the lower module lets the
                // seam reach into the lower view.
                if (topMargin > 0) {
                    ra = plat::insetRect(ra, 0, -topMargin);
                    double left = mb->leftDraggableExclusionMargin();
                    ra.origin.x += left;
                    ra.size.width -= left + mb->rightDraggableExclusionMargin();
                } else {
                    ra = plat::insetRect(ra, 0, -t);
                }
            }
            // If either side cannot change its length along the axis, the pair gets no seam.
            if ((o == 1 && (fixed(a, 1) || fixed(b, 1))) || (o == 0 && (fixed(a, 0) || fixed(b, 0))))
                continue;
            HCContainerSeam seam;
            seam.node1 = a;
            seam.node2 = b;
            seam.seamOrientation = o;
            seam.seamRect = plat::intersectionRect(ra, rb);
            // XOR makes the ID independent of the order of the two items, so swapping the
            // neighbours keeps it.
            seam.uniqueID = identityValue(a->containerItem()) ^ identityValue(b->containerItem());
            m_draggingAreas.push_back(std::move(seam));
        }
    };
    visit(start);
}

void HCContainerLayoutEngine::_removeSeamDraggingAreas()
{
    m_draggingAreas.clear();
}

// Recomputing only appends, so the old seams are dropped first. The host is told afterwards, when
// it can already read the new list.
void HCContainerLayoutEngine::_resetSeamDraggingAreas()
{
    _removeSeamDraggingAreas();
    _computeSeamDraggingAreas();
    if (auto h = host())
        h->seamAreasDidChange();
}

void HCContainerLayoutEngine::_redisplaySeamAreas()
{
    auto h = host();
    if (!h)
        return;
    for (auto& seam : m_draggingAreas) {
        plat::Rect r = seam.seamRect;
        // A known earlier position is repainted together with the current one; without it, a
        // margin around the seam is repainted instead.
        plat::Rect u = seam.previousSeamRect ? plat::unionRect(r, *seam.previousSeamRect)
                                             : plat::insetRect(r, -seamRedisplayMargin, -seamRedisplayMargin);
        h->setNeedsDisplayInRect(r);
        h->setNeedsDisplayInRect(u);
    }
}

std::optional<HCContainerSeam> HCContainerLayoutEngine::_seamInfoAtPoint(plat::Point point) const
{
    for (auto& seam : m_draggingAreas) {
        if (plat::containsPoint(seam.seamRect, point))
            return seam;
    }
    return std::nullopt;
}

// Picking a different seam forgets the nodes being resized, which also ends their special
// treatment in _layoutSubnodesOf. Setting an equal seam leaves a running drag untouched.
void HCContainerLayoutEngine::setSeamDraggingInfos(const std::optional<HCContainerSeam>& seam)
{
    if (seam == m_seamDraggingInfos)
        return;
    m_resizedNode1.reset();
    m_resizedNode2.reset();
    m_seamDraggingInfos = seam;
}

// True if the clicked node's parent is itself one of the two sides of the seam, not merely the
// split that contains it.
bool HCContainerLayoutEngine::_testSeam(
    const std::optional<HCContainerSeam>& seam, const plat::Ref<HCContainerNode>& clickedNode)
{
    if (!seam || !clickedNode)
        return false;
    auto parent = clickedNode->parentNode();
    return parent && (seam->node1 == parent || seam->node2 == parent);
}

// Keeps the current seam if it already borders the clicked node's parent, otherwise takes the
// first one in the list that does, and clears the selection if there is none.
void HCContainerLayoutEngine::_normalizeSeamDraggingInfosForClickedNode(const plat::Ref<HCContainerNode>& clickedNode)
{
    if (_testSeam(m_seamDraggingInfos, clickedNode))
        return;
    for (auto& seam : m_draggingAreas) {
        if (_testSeam(seam, clickedNode)) {
            setSeamDraggingInfos(seam);
            return;
        }
    }
    setSeamDraggingInfos(std::nullopt);
}

// Chooses which two nodes a drag resizes and records their sizes at the start. A fixed leaf beside
// the seam is replaced by the nearest flexible sibling beyond it. With A, fixed B and C, dragging
// the seam between B and C resizes A and C, and B just moves along.
void HCContainerLayoutEngine::_computeNodesToResize()
{
    if (!m_seamDraggingInfos)
        return;
    m_seamDraggingDirection = m_seamDraggingInfos->seamOrientation;
    auto node1 = m_seamDraggingInfos->node1;
    auto node2 = m_seamDraggingInfos->node2;
    std::int32_t axis = m_seamDraggingDirection == 1 ? 1 : 0;
    auto fixed = [&](const plat::Ref<HCContainerNode>& n) { return fixedAlong(*n, axis); };
    // Only leaves can block the drag here; a split at the seam is accepted even if it reports a
    // fixed size.
    bool node1Can = !(node1->isLeaf() && fixed(node1));
    bool node2Blocked = node2->isLeaf() && fixed(node2);
    m_resizedNode1 = node1;
    m_resizedNode2 = node2;
    if (node1Can && !node2Blocked) {
        m_resizedNode1OriginalSize = node1->currentSize();
        m_resizedNode2OriginalSize = node2->currentSize();
        return;
    }
    if (!node1Can && node2Blocked) {
        m_resizedNode1.reset();
        m_resizedNode2.reset();
        return;
    }
    auto parent = node2->parentNode();
    HCContainerNode::NodeList siblings = parent ? parent->visibleSubnodes() : HCContainerNode::NodeList {};
    if (!node1Can) {
        m_resizedNode2OriginalSize = node2->currentSize();
        m_resizedNode1.reset();
        auto at = std::find(siblings.begin(), siblings.end(), node1);
        // Walks backwards from node1, stepping before testing, so node1 itself is skipped. If no
        // flexible sibling is found, the first node stays unset and the drag cannot start.
        for (auto it = at; it != siblings.begin();) {
            --it;
            if (!fixed(*it)) {
                m_resizedNode1 = *it;
                m_resizedNode1OriginalSize = (*it)->currentSize();
                break;
            }
        }
        return;
    }
    m_resizedNode1OriginalSize = node1->currentSize();
    m_resizedNode2.reset();
    auto at = std::find(siblings.begin(), siblings.end(), node2);
    // Starts after node2 and guards the case where it is not among the siblings, as stepping past
    // the end would be invalid.
    for (auto it = at == siblings.end() ? at : at + 1; it != siblings.end(); ++it) {
        if (!fixed(*it)) {
            m_resizedNode2 = *it;
            m_resizedNode2OriginalSize = (*it)->currentSize();
            break;
        }
    }
}

// New sizes must be stored before the proportions are updated, since that step consumes them, and
// the layout then works from the proportions.
void HCContainerLayoutEngine::_updateNode1Size(plat::Size node1Size, plat::Size node2Size)
{
    auto node1 = resizedNode1();
    auto node2 = resizedNode2();
    if (node1)
        node1->setNewSize(node1Size);
    if (node2)
        node2->setNewSize(node2Size);
    if (node1)
        updatePropotionsForSubnodesOfNode(node1->parentNode());
    _layoutNodes();
    if (auto h = host())
        h->invalidateCursorRects();
}

// Expects the seam to be set already. The result tells whether there are two nodes to resize; the
// drag flag is set either way and stays so until endSeamDrag.
bool HCContainerLayoutEngine::beginSeamDrag(plat::Point start)
{
    m_isDoingSeamDragging = true;
    m_seamDraggingStartPoint = start;
    m_seamDragPassedThreshold = false;
    m_seamDragSetSizes = false;
    _computeNodesToResize();
    return m_seamDraggingInfos && resizedNode1() && resizedNode2();
}

// Works from the sizes and the pointer position at the start of the drag, not from the previous
// event, so clamping and rounding do not add up over many moves.
void HCContainerLayoutEngine::continueSeamDrag(plat::Point point)
{
    auto node1 = resizedNode1();
    auto node2 = resizedNode2();
    if (!m_seamDraggingInfos || !m_isDoingSeamDragging || !node1 || !node2)
        return;
    double dx = point.x - m_seamDraggingStartPoint.x;
    double dy = point.y - m_seamDraggingStartPoint.y;
    if (!m_seamDragPassedThreshold) {
        // Offsets of 3 and 2 are ignored, while 3 and 3, a distance of about 4.2, start the drag.
        // Once passed, the threshold no longer applies, so the pointer may return close to its
        // start.
        if (std::hypot(dx, dy) < seamDragThreshold)
            return;
        m_seamDragPassedThreshold = true;
    }
    std::int32_t axis = m_seamDraggingDirection == 1 ? 1 : 0;
    plat::Rect frame1 = node1->frame();
    plat::Rect frame2 = node2->frame();
    double origin1 = axis == 1 ? frame1.origin.x : frame1.origin.y;
    double origin2 = axis == 1 ? frame2.origin.x : frame2.origin.y;
    // The sign flips when node2 comes before node1 on screen, so that moving towards node2
    // enlarges node1 in either arrangement.
    double d = (axis == 1 ? dx : dy) * (origin2 >= origin1 ? 1 : -1);
    double w1 = along(m_resizedNode1OriginalSize, axis) + d;
    double w2 = along(m_resizedNode2OriginalSize, axis) - d;
    double min1 = along(node1->minSize(), axis), max1 = along(node1->maxSize(), axis);
    double min2 = along(node2->minSize(), axis), max2 = along(node2->maxSize(), axis);
    double sum = w1 + w2;
    const HCContainerNode* held = nullptr;
    double heldLength = 0;
    // When a limit is reached, one node is held there and the other takes the rest of the
    // unchanged sum. With 200 and 300, a move of 150 and a minimum of 180 on the second, the
    // result is 320 and 180.
    if (!(w1 > min1 && w1 <= max1 && w2 > min2 && w2 <= max2)) {
        if (w2 >= max2) {
            w2 = max2, w1 = sum - max2, held = node2.get(), heldLength = max2;
        } else if (w1 >= max1) {
            w1 = max1, w2 = sum - max1, held = node1.get(), heldLength = max1;
        } else if (w2 <= min2) {
            w2 = min2, w1 = sum - min2, held = node2.get(), heldLength = min2;
        } else {
            w1 = min1, w2 = sum - min1, held = node1.get(), heldLength = min1;
        }
    }
    // If the held node already sits at its limit, no new sizes are written, since moving the
    // pointer further cannot change them.
    if (!held || along(held->currentSize(), axis) != heldLength) {
        plat::Size size1 = m_resizedNode1OriginalSize;
        plat::Size size2 = m_resizedNode2OriginalSize;
        setAlong(size1, axis, w1);
        setAlong(size2, axis, w2);
        node1->setNewSize(size1);
        node2->setNewSize(size2);
        m_seamDragSetSizes = true;
    }
    updatePropotionsForSubnodesOfNode(node1->parentNode());
    // Until some move of this drag has written sizes there is nothing new to lay out.
    if (m_seamDragSetSizes) {
        _layoutNodes();
        if (auto h = host())
            h->invalidateCursorRects();
    }
}

// The order matters: the seams are repainted while the list still holds the dragged positions,
// then the selection and the resized nodes are dropped, and only then is the list rebuilt.
void HCContainerLayoutEngine::endSeamDrag()
{
    m_isDoingSeamDragging = false;
    if (m_seamDraggingInfos)
        _redisplaySeamAreas();
    setSeamDraggingInfos(std::nullopt);
    _resetSeamDraggingAreas();
    if (auto h = host())
        h->invalidateCursorRects();
}

// Returns a description of the first problem found; an empty string means there is nothing to
// report, which is also the result without a root.
std::string HCContainerLayoutEngine::checkInvariants() const
{
    if (!m_root)
        return {};
    if (m_root->parentNode())
        return "the root has a parent";
    return m_root->checkInvariants();
}
