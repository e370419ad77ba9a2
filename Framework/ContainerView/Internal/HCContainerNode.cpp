/*
 * Implements one node of a pane tree, which is either a split holding child nodes or a leaf
 * standing for a pane. The child list is the master; the visible list is a filtered copy that has
 * to be rebuilt after changes, and children refer to their parent weakly, so the editing methods
 * keep all three in step. Trees are read from and written to nested dictionaries. Sizes and frames
 * are computed from the leaves upward on demand, and questions about a pane travel from the leaf
 * through its item and that item's container to the module. checkInvariants tests the resulting
 * rules.
 */
#include "Framework/ContainerView/Internal/HCContainerNode.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/NumberText.h"
#include "Platform/Foundation/UserDefaults.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_set>

PLAT_DEFINE_CLASS(HCContainerNode)

namespace {

constexpr const char* nodeSourcePath = "Framework/ContainerView/Internal/HCContainerNode";

// A dictionary value of the expected kind, or null: a mismatch counts as absent.
const plat::Value* entry(const plat::Dictionary& dictionary, std::string_view key, plat::Value::Type type)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end())
        return nullptr;
    const plat::Value& value = it->second;
    // An exact match wins. Beyond that an unsigned number passes as an integer and an integer
    // passes as a real, so a proportion stored as 1 reads as 1.0.
    if (value.type() == type)
        return &value;
    if (type == plat::Value::Type::Integer && value.type() == plat::Value::Type::Unsigned)
        return &value;
    if (type == plat::Value::Type::Real && value.isInteger())
        return &value;
    return nullptr;
}

// There is no conversion from numbers: an integer 1 under a boolean key counts as absent and the
// caller keeps its present value.
std::optional<bool> readBool(const plat::Dictionary& dictionary, std::string_view key)
{
    if (auto* value = entry(dictionary, key, plat::Value::Type::Bool))
        return value->boolValue();
    return std::nullopt;
}

// Proportions are stored in single precision; anything that is not a finite, non-negative number
// reads as 0.
std::optional<double> readProportion(const plat::Dictionary& dictionary)
{
    auto* value = entry(dictionary, HCContainerProportionKey, plat::Value::Type::Real);
    if (!value)
        return std::nullopt;
    double v = value->doubleValue();
    if (!std::isfinite(v) || v < 0)
        return 0.0;
    // The value is capped first because converting a double beyond float's range is undefined. The
    // round trip through float makes the result equal to what proportionValue writes.
    return double(float(std::min(v, double(std::numeric_limits<float>::max()))));
}

std::optional<plat::Size> readSize(const plat::Dictionary& dictionary, std::string_view key)
{
    auto* value = entry(dictionary, key, plat::Value::Type::String);
    if (!value)
        return std::nullopt;
    // Text that does not parse counts as absent, so the caller keeps its size. Text that parses to
    // an infinite or NaN side gives the zero size, which does replace it.
    auto size = plat::sizeFromString(*value->stringIf());
    if (!size)
        return std::nullopt;
    if (!std::isfinite(size->width) || !std::isfinite(size->height))
        return plat::Size {};
    return size;
}

plat::Value proportionValue(double proportion)
{
    double clamped = std::clamp(proportion, 0.0, double(std::numeric_limits<float>::max()));
    // This test has to follow the clamp, which passes NaN through and turns infinity into the
    // largest float; both are written as 0.
    if (!std::isfinite(proportion))
        clamped = 0;
    return plat::Value(float(clamped));
}

// Numbers only: a string or anything else set under these keys is not a setting.
std::optional<double> standardDefaultsNumber(std::string_view key)
{
    plat::Value value = plat::UserDefaults::standardUserDefaults()->objectForKey(key);
    return value.isNumber() ? std::optional<double>(value.doubleValue()) : std::nullopt;
}

// Shared by all nodes. Empty settings mean that the defaults have not been read since the start or
// the last reset.
struct ShowHideState {
    HCContainerNode::DefaultsReader reader = standardDefaultsNumber;
    std::optional<HCContainerNode::ShowHideSettings> settings;
};

ShowHideState& showHideState()
{
    static ShowHideState state;
    return state;
}

} // namespace

HCContainerNode::~HCContainerNode()
{
    // Children that outlive this node (held by their pane hosts) lose their parent link.
    for (auto& child : m_subnodes) {
        // Only an expired link is cleared, so a child whose link names a node that is still alive
        // keeps it.
        if (child->m_parentNode.expired())
            child->m_parentNode.reset();
    }
}

// The reading is all or nothing with regard to depth: one branch beyond the limit discards the
// whole tree and answers null.
plat::Ref<HCContainerNode> HCContainerNode::createWithDictionary(const plat::Dictionary& dictionary)
{
    auto node = create();
    bool tooDeep = false;
    node->readDictionary(dictionary, 1, tooDeep);
    if (tooDeep) {
        std::string line = "Pane tree nested deeper than ";
        line.append(std::to_string(HCContainerNodeMaximumDepth)).append(" levels; the tree was not read");
        plat::log(line);
        return nullptr;
    }
    return node;
}

// Fills a fresh node and, recursively, its children. The root has depth 1 and a node exactly at
// the limit is still read. A dictionary with at least one usable item becomes a split, any other a
// leaf, and missing keys leave the field's initial value.
void HCContainerNode::readDictionary(const plat::Dictionary& dictionary, int depth, bool& tooDeep)
{
    if (depth > HCContainerNodeMaximumDepth) {
        tooDeep = true;
        return;
    }
    // The usable items are gathered before the choice between split and leaf, so an items array
    // without a single dictionary yields a leaf rather than an empty split.
    std::vector<const plat::Dictionary*> items;
    if (auto* array = entry(dictionary, HCContainerItemsKey, plat::Value::Type::Array)) {
        for (auto& item : *array->arrayIf()) {
            if (auto* child = item.dictionaryIf())
                items.push_back(child);
        }
    }
    if (!items.empty()) {
        if (auto* value = entry(dictionary, HCContainerOrientationKey, plat::Value::Type::Integer)) {
            std::int64_t v = value->integerValue();
            // The clamp keeps the narrowing to 32 bits defined but does not limit the value to 0
            // and 1. minSize and maxSize answer the zero size for a split with another
            // orientation.
            m_orientation = std::int32_t(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
        }
        if (auto size = readSize(dictionary, HCContainerCurrentSizeKey))
            m_currentSize = *size;
        if (auto proportion = readProportion(dictionary))
            m_proportion = *proportion;
        if (auto allow = readBool(dictionary, HCContainerAllowSeamDraggingKey))
            m_allowSeamDragging = *allow;
        for (auto* item : items) {
            auto child = create();
            child->readDictionary(*item, depth + 1, tooDeep);
            // The half-read child is not linked; the flag passes up through the callers until
            // createWithDictionary drops everything.
            if (tooDeep)
                return;
            child->m_parentNode = selfAs<HCContainerNode>();
            m_subnodes.push_back(std::move(child));
        }
        // The children were appended directly, so the visible list is built once here, after their
        // own visibility has been read.
        filterNodes();
        return;
    }
    // The flag is set directly because the parent link does not exist yet; the parent filters its
    // list after reading its children.
    if (auto visible = readBool(dictionary, HCContainerVisibleKey))
        m_isVisible = *visible;
    if (auto* value = entry(dictionary, HCContainerIdentifierKey, plat::Value::Type::String))
        m_identifier = *value->stringIf();
    if (auto userOnly = readBool(dictionary, HCContainerUserResizableOnlyKey))
        m_userResizableOnly = *userOnly;
    if (auto size = readSize(dictionary, HCContainerCurrentSizeKey))
        m_currentSize = *size;
    if (auto size = readSize(dictionary, HCContainerAspectRatioKey))
        m_aspectRatio = *size;
    if (auto proportion = readProportion(dictionary))
        m_proportion = *proportion;
}

// Writes the form that readDictionary accepts. The orientation and the seam flag are written for
// splits, while visibility, identifier, aspect ratio and the resizing flag are written for leaves.
plat::Dictionary HCContainerNode::dictionary() const
{
    plat::Dictionary out;
    if (hasCurrentSize())
        out.emplace(HCContainerCurrentSizeKey, plat::stringFromSize(m_currentSize));
    out.emplace(HCContainerProportionKey, proportionValue(m_proportion));
    if (!isLeaf()) {
        plat::Array items;
        items.reserve(m_subnodes.size());
        for (auto& child : m_subnodes)
            items.emplace_back(child->dictionary());
        out.emplace(HCContainerItemsKey, std::move(items));
        out.emplace(HCContainerOrientationKey, m_orientation);
        out.emplace(HCContainerAllowSeamDraggingKey, m_allowSeamDragging);
        return out;
    }
    out.emplace(HCContainerVisibleKey, m_isVisible);
    // identifier() prefers the represented module's own identifier, so that one is saved rather
    // than the stored text when they differ.
    if (std::string id = identifier(); !id.empty())
        out.emplace(HCContainerIdentifierKey, std::move(id));
    if (hasAspectRatio())
        out.emplace(HCContainerAspectRatioKey, plat::stringFromSize(m_aspectRatio));
    out.emplace(HCContainerUserResizableOnlyKey, m_userResizableOnly);
    return out;
}

void HCContainerNode::syncWithDict(const plat::Dictionary& dictionary)
{
    syncWithDict(dictionary, 1);
}

// Updates shares, sizes and leaf visibility in place, without adding, removing or reordering
// nodes. Keys that are absent leave their values alone, and anything below the depth limit is
// passed over without a message.
void HCContainerNode::syncWithDict(const plat::Dictionary& dictionary, int depth)
{
    if (depth > HCContainerNodeMaximumDepth)
        return;
    if (!isLeaf()) {
        if (auto* array = entry(dictionary, HCContainerItemsKey, plat::Value::Type::Array)) {
            const plat::Array& items = *array->arrayIf();
            // Items and children are matched by position, not by identifier. With three items and
            // two children the third item is ignored; with one item the second child stays as it
            // is.
            std::size_t count = std::min(items.size(), m_subnodes.size());
            for (std::size_t i = 0; i < count; ++i) {
                if (auto* item = items[i].dictionaryIf())
                    m_subnodes[i]->syncWithDict(*item, depth + 1);
            }
        }
        if (auto proportion = readProportion(dictionary))
            m_proportion = *proportion;
        if (auto size = readSize(dictionary, HCContainerCurrentSizeKey))
            m_currentSize = *size;
        return;
    }
    if (auto proportion = readProportion(dictionary))
        m_proportion = *proportion;
    if (auto size = readSize(dictionary, HCContainerCurrentSizeKey))
        m_currentSize = *size;
    // The setter is used here, unlike in readDictionary, because the node is already in a tree and
    // its parent's visible list must follow.
    if (auto visible = readBool(dictionary, HCContainerVisibleKey))
        setIsVisible(*visible);
}

// The represented module's identifier takes precedence, so setIdentifier has no effect on this
// answer while a module is represented.
std::string HCContainerNode::identifier() const
{
    if (auto module = representedModule())
        return module->identifier().stringValue();
    return m_identifier;
}

void HCContainerNode::setIdentifier(std::string_view identifier)
{
    if (m_identifier != identifier)
        m_identifier = std::string(identifier);
}

void HCContainerNode::setIsVisible(bool visible)
{
    m_isVisible = visible;
    if (auto parent = parentNode())
        parent->filterNodes();
}

void HCContainerNode::setContainerItem(const plat::Ref<HCContainerPaneHost>& item)
{
    if (containerItem() == item)
        return;
    // The item is stored before it is told about the node, so a call back into this method with
    // the same item ends at the test above.
    m_containerItem = item;
    if (item)
        item->setNode(selfAs<HCContainerNode>());
    if (auto parent = parentNode())
        parent->filterNodes();
}

// Hiding and showing exclude each other. Turning one on turns the other off, while turning one off
// leaves the other unchanged.
void HCContainerNode::setIsHiding(bool value)
{
    m_isHiding = value;
    if (value)
        m_isShowing = false;
}

void HCContainerNode::setIsShowing(bool value)
{
    m_isShowing = value;
    if (value)
        m_isHiding = false;
}

// Visible children keep their order from the full list. Code that changes that list or a child's
// visibility must call this afterwards, since layout sizes, frames and checkInvariants rely on the
// result.
void HCContainerNode::filterNodes()
{
    m_visibleSubnodes.clear();
    for (auto& child : m_subnodes) {
        if (child->m_isVisible)
            m_visibleSubnodes.push_back(child);
    }
}

// Frees a node from its present parent before it is linked elsewhere. In the same-split case the
// visible list stays out of date until the caller filters it. The reference passed must not be an
// element of the child list, because the erase moves those elements while the node is still in
// use.
void HCContainerNode::detachFromParentForInsertion(const plat::Ref<HCContainerNode>& node)
{
    auto old = node->parentNode();
    if (!old)
        return;
    if (old.get() == this) {
        // Re-inserting into the same split: leave the list without collapsing this split.
        std::erase(m_subnodes, node);
        node->m_parentNode.reset();
        return;
    }
    // Unlike the branch above, this can make the old split, and emptied splits above it, leave the
    // tree.
    old->removeSubnode(node);
}

// Walks from this node up to the root. The inserting methods use it to refuse a node that would
// close a loop in the tree.
bool HCContainerNode::hasAncestorOrSelf(const HCContainerNode* node) const
{
    for (const HCContainerNode* n = this; n; n = n->m_parentNode.lock().get()) {
        if (n == node)
            return true;
    }
    return false;
}

// The index counts positions after the node has left its old place. With children A, B, C, moving
// A to index 1 first leaves B, C and then gives B, A, C. A negative index or one at or past the
// end appends.
void HCContainerNode::insertSubNode(const plat::Ref<HCContainerNode>& node, std::int32_t index)
{
    // A node cannot hold itself or one of its ancestors.
    if (!node || hasAncestorOrSelf(node.get()))
        return;
    detachFromParentForInsertion(node);
    if (index < 0 || index == INT32_MAX || std::size_t(index) >= m_subnodes.size())
        m_subnodes.push_back(node);
    else
        m_subnodes.insert(m_subnodes.begin() + index, node);
    node->m_parentNode = selfAs<HCContainerNode>();
    filterNodes();
    // The caps are refreshed last, when the parent link and both lists already describe the new
    // place.
    if (node->m_isVisible) {
        if (auto item = node->containerItem())
            item->refreshPaneCaps();
    }
}

void HCContainerNode::removeSubnode(const plat::Ref<HCContainerNode>& node)
{
    auto it = std::find(m_subnodes.begin(), m_subnodes.end(), node);
    if (it == m_subnodes.end())
        return;
    // The link is cleared before the erase, which may release the last strong reference to the
    // node.
    node->m_parentNode.reset();
    m_subnodes.erase(it);
    filterNodes();
    // An emptied split removes itself from its parent, and this repeats upward as long as splits
    // become empty. An emptied root has no parent and stays.
    if (m_subnodes.empty()) {
        if (auto parent = parentNode())
            parent->removeSubnode(selfAs<HCContainerNode>());
    }
}

// Puts a node from elsewhere into the slot of an existing child. Nothing happens when the old node
// is not a child here, or when the new one is null, the same node, this split or one of its
// ancestors. This split never collapses on the way, even if the old node was its sole child.
void HCContainerNode::replaceSubnode(const plat::Ref<HCContainerNode>& old, const plat::Ref<HCContainerNode>& node)
{
    auto it = std::find(m_subnodes.begin(), m_subnodes.end(), old);
    if (it == m_subnodes.end() || !node || node == old || hasAncestorOrSelf(node.get()))
        return;
    std::size_t index = std::size_t(it - m_subnodes.begin());
    old->m_parentNode.reset();
    m_subnodes.erase(it);
    detachFromParentForInsertion(node);
    // Detaching the new node can shorten this list too, when it or an emptied split above it was a
    // child here, so the saved index is kept within the list.
    index = std::min(index, m_subnodes.size());
    m_subnodes.insert(m_subnodes.begin() + std::ptrdiff_t(index), node);
    node->m_parentNode = selfAs<HCContainerNode>();
    filterNodes();
}

// Folds a child into this node, which takes over the child's pane, module, orientation, sizes and
// children. The proportion is not copied: it is this node's share of its own parent, and that
// split is unchanged.
void HCContainerNode::removeSubnodeAndReattachSubnodes(const plat::Ref<HCContainerNode>& child)
{
    auto it = child ? std::find(m_subnodes.begin(), m_subnodes.end(), child) : m_subnodes.end();
    if (it == m_subnodes.end()) {
        plat::assertionFailureInMethod("removeSubnodeAndReattachSubnodes:", this, nodeSourcePath, 234,
            "-[HCContainerNode removeSubnodeAndReattachSubnodes:] called with a node that isn't a subnode");
        return;
    }
    // The argument may refer to the very list element that is erased next, so a separate strong
    // reference keeps the child alive until its contents have moved.
    plat::Ref<HCContainerNode> kept = child;
    m_subnodes.erase(it);
    kept->m_parentNode.reset();

    m_containerItem = kept->m_containerItem;
    m_orientation = kept->m_orientation;
    m_representedModule = kept->m_representedModule;
    // The module has been copied by now, so identifier() already answers for it. The child's
    // identifier is taken over when this node would otherwise have none.
    if (std::string id = kept->identifier(); !id.empty() && identifier().empty())
        m_identifier = id;
    m_userResizableOnly = kept->m_userResizableOnly;
    // Going through the setter makes this node's parent rebuild its visible list as well.
    setIsVisible(kept->m_isVisible);
    m_isPlaceHolder = kept->m_isPlaceHolder;
    m_originalSize = kept->m_originalSize;
    m_currentSize = kept->m_currentSize;
    m_newSize = kept->m_newSize;
    m_aspectRatio = kept->m_aspectRatio;

    // The item still names the absorbed child as its node and has to be pointed at this one.
    if (auto item = containerItem())
        item->setNode(selfAs<HCContainerNode>());

    auto self = selfAs<HCContainerNode>();
    for (auto& grandchild : kept->m_subnodes) {
        grandchild->m_parentNode = self;
        m_subnodes.push_back(grandchild);
    }
    // The absorbed child is emptied in case someone still holds it; otherwise it would go on
    // listing children and an item that now belong to this node.
    kept->m_subnodes.clear();
    kept->m_visibleSubnodes.clear();
    kept->m_containerItem.reset();
    filterNodes();
}

// Tells whether a leaf reaches the bottom of the tree. It must be the last child at each stacked
// level, while side-by-side levels do not matter. In a row of A and a column of B over C, A and C
// qualify and B does not. Hidden children count, because the full list is used.
bool HCContainerNode::isBottomNode() const
{
    if (!isLeaf())
        return false;
    const HCContainerNode* node = this;
    for (auto parent = parentNode(); parent; parent = parent->parentNode()) {
        if (parent->m_orientation == HCContainerLayoutOrientationVertical && parent->m_subnodes.back().get() != node)
            return false;
        node = parent.get();
    }
    return true;
}

// A split has no stored frame; its answer is the union of its visible children's frames, gathered
// again on each call. A leaf without an item gives an empty rectangle.
plat::Rect HCContainerNode::frame() const
{
    if (isLeaf()) {
        auto item = containerItem();
        return item ? item->frameInContainer() : plat::Rect {};
    }
    plat::Rect out;
    for (auto& child : m_visibleSubnodes)
        out = plat::unionRect(out, child->frame());
    return out;
}

plat::Rect HCContainerNode::hiddenFrameForRevealedFrame(const plat::Rect& r) const
{
    // The rectangle shrinks to zero thickness against one side. For origin 10, 20 and size 100 by
    // 50, style 1 gives x 110 with width 0, and style 4 gives y 70 with height 0. Other styles
    // leave it unchanged.
    switch (m_revealStyle) {
    case 1:
        return plat::makeRect(r.origin.x + r.size.width, r.origin.y, 0, r.size.height);
    case 2:
        return plat::makeRect(r.origin.x, r.origin.y, r.size.width, 0);
    case 3:
        return plat::makeRect(r.origin.x, r.origin.y, 0, r.size.height);
    case 4:
        return plat::makeRect(r.origin.x, r.origin.y + r.size.height, r.size.width, 0);
    default:
        return r;
    }
}

// An empty reader restores the standard one. Settings already cached stay in use, so call
// resetShowHideSettings for the new reader to take effect.
void HCContainerNode::setShowHideDefaultsReader(DefaultsReader reader)
{
    showHideState().reader = reader ? std::move(reader) : standardDefaultsNumber;
}

void HCContainerNode::resetShowHideSettings()
{
    showHideState().settings.reset();
}

// Reads the defaults on first use and keeps them. The reference points into that cache and must
// not be held across a reset.
const HCContainerNode::ShowHideSettings& HCContainerNode::showHideSettings()
{
    auto& state = showHideState();
    if (state.settings)
        return *state.settings;
    ShowHideSettings settings;
    // A missing, infinite, NaN, zero or negative number is passed over and the built-in value
    // stays. This also keeps zero from the defaults out of the division by speed.
    auto positive = [&](std::string_view key) -> std::optional<double> {
        auto v = state.reader(key);
        if (v && std::isfinite(*v) && *v > 0)
            return v;
        return std::nullopt;
    };
    if (auto speed = positive("HCContainerShowHidePixelsPerSecond")) {
        settings.pixelsPerSecond = *speed;
        plat::log("Preferred show/hide animation pixels per second: " + plat::formatFixed(*speed));
    }
    if (auto minimum = positive("HCContainerShowHideMinimumDuration"))
        settings.minimumDuration = *minimum;
    if (auto maximum = positive("HCContainerShowHideMaximumDuration"))
        settings.maximumDuration = *maximum;
    state.settings = settings;
    return *state.settings;
}

double HCContainerNode::showHideAnimationDuration() const
{
    auto item = containerItem();
    if (m_revealStyle == 0 || !isLeaf() || !item)
        return 0;
    const auto& settings = showHideSettings();
    // The width is used whatever the reveal style. At a speed of 1000, a pane 300 points wide
    // takes 0.3 seconds before the limits apply.
    double duration = item->frameInContainer().size.width / settings.pixelsPerSecond;
    duration = std::max(duration, settings.minimumDuration);
    // The maximum is applied last, so it wins if the minimum is set higher.
    return std::min(duration, settings.maximumDuration);
}

// Follows the chain from item to container to module and answers null as soon as a link is
// missing. Splits have no module.
plat::Ref<HCDockedModule> HCContainerNode::lookUpModule() const
{
    if (!isLeaf())
        return nullptr;
    auto item = containerItem();
    if (!item)
        return nullptr;
    auto container = item->superContainer();
    return container ? container->moduleForIdentifier(identifier()) : nullptr;
}

// Hides the module of a placeholder, so appearance questions get their default answers there. The
// label and the size limits use lookUpModule instead and still see the module.
plat::Ref<HCDockedModule> HCContainerNode::paneModule() const
{
    return m_isPlaceHolder ? nullptr : lookUpModule();
}

std::string HCContainerNode::label() const
{
    auto module = lookUpModule();
    return module ? module->label() : std::string();
}

std::int64_t HCContainerNode::labelAlignment() const
{
    auto module = paneModule();
    // The module itself and its answer can both be missing, and either case gives 2.
    return module ? module->labelAlignment().value_or(2) : 2;
}

bool HCContainerNode::isViewOrderedBelow() const
{
    auto module = paneModule();
    return module && module->isViewOrderedBelow().value_or(false);
}

// The module's answer about the header bar comes first, then its answer about the cap bar. Without
// a module, or without either answer, the pane gets a header bar.
bool HCContainerNode::wantsHeaderBar() const
{
    auto module = paneModule();
    if (!module)
        return true;
    if (auto answer = module->wantsHeaderBar())
        return *answer;
    return module->wantsCapBar().value_or(true);
}

// These questions default to false when there is no module or it gives no answer, unlike
// wantsHeaderBar.
#define HC_NODE_ANSWER(name)                                                                                           \
    bool HCContainerNode::name() const                                                                                 \
    {                                                                                                                  \
        auto module = paneModule();                                                                                    \
        return module && module->name().value_or(false);                                                               \
    }
HC_NODE_ANSWER(wantsFooterBar)
HC_NODE_ANSWER(wantsAlternateBackgroundColorForHeaderBar)
HC_NODE_ANSWER(wantsAlternateBackgroundColorForFooterBar)
HC_NODE_ANSWER(wantsTransparentBackground)
HC_NODE_ANSWER(wantsTimelineStylePaneCap)
HC_NODE_ANSWER(wantsFocusIndicator)
#undef HC_NODE_ANSWER

plat::Size HCContainerNode::minSize() const
{
    if (isLeaf()) {
        auto item = containerItem();
        if (!item || !item->isInViewHierarchy())
            return { HCContainerSmallestPaneLength, HCContainerSmallestPaneLength };
        auto module = lookUpModule();
        plat::Size size = module ? module->viewMinSize() : plat::Size {};
        // If either side is too small, both are replaced, so a usable width is not kept beside a
        // bad height. The negated comparisons also catch NaN, for which a plain less-than test
        // would be false.
        if (!(size.width >= HCContainerSmallestPaneLength) || !(size.height >= HCContainerSmallestPaneLength))
            return { HCContainerSmallestPaneLength, HCContainerSmallestPaneLength };
        return size;
    }
    if (m_visibleSubnodes.empty() || (m_orientation != 0 && m_orientation != 1))
        return {};
    // Lengths add up along the split's axis and the largest child decides across it. Side by side,
    // minimums of 100 by 50 and 200 by 80 give a width of 300 plus one divider and a height of 80.
    double along = 0;
    double across = 0;
    for (auto& child : m_visibleSubnodes) {
        plat::Size size = child->minSize();
        along += m_orientation == 0 ? size.height : size.width;
        across = std::max(across, m_orientation == 0 ? size.width : size.height);
    }
    along += double(m_visibleSubnodes.size() - 1) * dividerThickness();
    return m_orientation == 0 ? plat::Size { across, along } : plat::Size { along, across };
}

plat::Size HCContainerNode::maxSize() const
{
    if (isLeaf()) {
        auto item = containerItem();
        if (!item || !item->isInViewHierarchy())
            return { HCContainerNoMaximum, HCContainerNoMaximum };
        // A pane whose module cannot be found is not limited.
        auto module = lookUpModule();
        return module ? module->viewMaxSize() : plat::Size { HCContainerNoMaximum, HCContainerNoMaximum };
    }
    if (m_orientation != 0 && m_orientation != 1)
        return {};
    // With nothing visible there is no limit across the split and a length of 0 along it, which
    // hasMaxSize reads as having no maximum.
    if (m_visibleSubnodes.empty())
        return m_orientation == 0 ? plat::Size { HCContainerNoMaximum, 0 } : plat::Size { 0, HCContainerNoMaximum };
    double along = 0;
    // Across the split the tightest child decides, so the search starts from the largest double
    // and takes minimums.
    double across = std::numeric_limits<double>::max();
    for (auto& child : m_visibleSubnodes) {
        plat::Size size = child->maxSize();
        along += m_orientation == 0 ? size.height : size.width;
        across = std::min(across, m_orientation == 0 ? size.width : size.height);
    }
    // Dividers are not added to a length of 0, since that would turn a missing maximum into a tiny
    // real one.
    if (along > 0)
        along += double(m_visibleSubnodes.size() - 1) * dividerThickness();
    return m_orientation == 0 ? plat::Size { across, along } : plat::Size { along, across };
}

bool HCContainerNode::hasMinSize() const
{
    plat::Size size = minSize();
    return size.width > 0 && size.height > 0;
}

bool HCContainerNode::hasMaxSize() const
{
    plat::Size size = maxSize();
    return size.width > 0 && size.height > 0;
}

// Both limits must be positive on both axes before the widths are compared. A minimum width of 200
// with a maximum of 200 by 0 is therefore not fixed. Each size query walks the subtree again,
// which makes this costly on deep splits.
bool HCContainerNode::fixedWidth() const
{
    return hasMinSize() && hasMaxSize() && minSize().width == maxSize().width;
}

bool HCContainerNode::fixedHeight() const
{
    return hasMinSize() && hasMaxSize() && minSize().height == maxSize().height;
}

std::string HCContainerNode::description() const
{
    std::string out = Object::description();
    return out.append(" - ").append(identifier());
}

void HCContainerNode::appendPrint(std::string& out, int depth) const
{
    std::string indent(std::size_t(depth), '\t');
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    out.append(indent).append("Identifier = ").append(address).append(" ");
    // This prints the stored identifier, while logTree prints the one that prefers the represented
    // module, so the two dumps can differ for the same node.
    out.append(m_identifier.empty() ? "(null)" : m_identifier).append("\n");
    out.append(indent).append("Orientation = ");
    // Any orientation other than 0 is printed as horizontal.
    out.append(m_orientation == 0 ? "HCContainerLayoutOrientationVertical" : "HCContainerLayoutOrientationHorizontal");
    out.append("\n").append(indent).append("PlaceHolder = ").append(m_isPlaceHolder ? "YES" : "NO").append("\n");
    if (!m_subnodes.empty()) {
        out.append(indent).append("Subnodes:\n");
        for (auto& child : m_subnodes)
            child->appendPrint(out, depth + 1);
    }
    out.append("\n");
}

std::string HCContainerNode::printString() const
{
    std::string out = "******\n";
    appendPrint(out, 0);
    out += "++++++\n";
    return out;
}

void HCContainerNode::print() const
{
    plat::trace(printString());
}

void HCContainerNode::logTree(int depth) const
{
    std::string line(std::size_t(depth), '\t');
    plat::log(line.append(identifier()));
    for (auto& child : m_subnodes)
        child->logTree(depth + 1);
}

void HCContainerNode::debugLogNodeTree() const
{
    logTree(0);
}

// Checks the link to the parent once, for the node asked, and then the whole subtree below it. The
// first broken rule ends the search; an empty string means none was found.
std::string HCContainerNode::checkInvariants() const
{
    std::string out;
    if (parentNode()
        && std::find(parentNode()->m_subnodes.begin(), parentNode()->m_subnodes.end(), selfAs<HCContainerNode>())
            == parentNode()->m_subnodes.end())
        out = "node '" + identifier() + "' names a parent that does not hold it";
    if (out.empty())
        checkInvariants(out);
    return out;
}

void HCContainerNode::checkInvariants(std::string& out) const
{
    std::string name = "'";
    // The object's number is included because splits often have no identifier to tell them apart.
    name.append(identifier()).append("' (").append(std::to_string(objectID())).append(")");
    std::unordered_set<const HCContainerNode*> seen;
    NodeList visible;
    bool anyHidden = false;
    for (auto& child : m_subnodes) {
        if (!child) {
            out = "split " + name + " holds an empty child";
            return;
        }
        if (!seen.insert(child.get()).second) {
            out = "split " + name + " holds a child twice";
            return;
        }
        if (child->parentNode().get() != this) {
            out = "a child of split " + name + " names another parent";
            return;
        }
        if (child->m_isVisible)
            visible.push_back(child);
        else
            anyHidden = true;
    }
    if (visible != m_visibleSubnodes) {
        out = "the visible list of " + name + " is not its visible children in order";
        return;
    }
    // Leaves end here, as do splits whose children are all hidden; the children of such a split
    // are still checked, but shares and frames are not.
    if (visible.empty()) {
        for (auto& child : m_subnodes) {
            child->checkInvariants(out);
            if (!out.empty())
                return;
        }
        return;
    }

    // Proportions of a fully proportioned split add up to 1.
    bool stacked = m_orientation == 0;
    // The sum is not tested while a child is hidden, as the visible shares need not add up to 1
    // then.
    if (!anyHidden) {
        double sum = 0;
        bool allGiven = true;
        bool anyFlexible = false;
        for (auto& child : visible) {
            // Children of fixed length or with an aspect ratio do not take part in the sum.
            if (child->hasAspectRatio() || (stacked ? child->fixedHeight() : child->fixedWidth()))
                continue;
            anyFlexible = true;
            allGiven = allGiven && child->m_proportion > 0;
            sum += child->m_proportion;
        }
        // A single share of 0 means the split is not fully proportioned and switches the rule off.
        // The tolerance absorbs single-precision rounding: three shares of 0.333333 pass, while
        // 0.5 and 0.3 are reported as 0.8.
        if (anyFlexible && allGiven && std::abs(sum - 1) > 1e-4) {
            out = "the proportions of the flexible children of " + name + " sum to " + std::to_string(sum) + ", not 1";
            return;
        }
    }

    // Frames tile the split along its axis: neighbours are a seam apart or overlap by one point.
    std::vector<plat::Rect> frames;
    bool framesKnown = true;
    for (auto& child : visible) {
        plat::Rect r = child->frame();
        // One empty frame, or one child being shown or hidden, suspends the tiling test for this
        // split, since its frames need not fit together at that moment.
        if (plat::isEmpty(r) || child->m_isShowing || child->m_isHiding)
            framesKnown = false;
        frames.push_back(r);
    }
    constexpr double tolerance = 1e-6;
    for (std::size_t i = 1; framesKnown && i < frames.size(); ++i) {
        const plat::Rect& a = frames[i - 1];
        const plat::Rect& b = frames[i];
        // For stacked children, a first frame ending at 100 allows the next to start from 99 to
        // 101. A start at 103 gives a gap of 3 and is reported.
        double gap = stacked ? plat::minY(b) - plat::maxY(a) : plat::minX(b) - plat::maxX(a);
        bool sameAcross = stacked
            ? std::abs(plat::minX(a) - plat::minX(b)) < tolerance && std::abs(plat::maxX(a) - plat::maxX(b)) < tolerance
            : std::abs(plat::minY(a) - plat::minY(b)) < tolerance
                && std::abs(plat::maxY(a) - plat::maxY(b)) < tolerance;
        if (gap < -1 - tolerance || gap > 1 + tolerance) {
            out = "children " + std::to_string(i - 1) + " and " + std::to_string(i) + " of " + name + " are "
                + std::to_string(gap) + " points apart, not a seam";
            return;
        }
        if (!sameAcross) {
            out = "children " + std::to_string(i - 1) + " and " + std::to_string(i) + " of " + name
                + " do not span the same extent across the split";
            return;
        }
    }
    // The children come last, hidden ones included, so a fault in this split is reported before
    // faults deeper down.
    for (auto& child : m_subnodes) {
        child->checkInvariants(out);
        if (!out.empty())
            return;
    }
}
