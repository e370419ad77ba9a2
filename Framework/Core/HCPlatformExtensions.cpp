/*
 * A set of free functions that search responder and view chains, build and convert paths, filter
 * object arrays by identity, read dictionaries and mark views for redrawing. They keep no state
 * between calls. Lookups that find nothing answer null or false instead of failing. The pane
 * queries all start from the same walk up the superviews, and the two redraw functions call each
 * other to go down the view tree.
 */
#include "Framework/Core/HCPlatformExtensions.h"
#include "Platform/Foundation/Exception.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

using namespace plat;

// Each responder is asked before it is recorded, so a chain that loops back ends at the first
// repeat, after every member has been asked once. A null start skips the loop and gives null.
Ref<Responder> responderForSelector(const Ref<Responder>& responder, Selector selector)
{
    std::unordered_set<const Responder*> visited;
    // Only sets aside room; longer chains still work, as the set grows.
    visited.reserve(20);
    for (Ref<Responder> current = responder; current; current = current->nextResponder()) {
        if (current->respondsToSelector(selector))
            return current;
        if (!visited.insert(current.get()).second)
            return nullptr;
    }
    return nullptr;
}

Ref<BezierPath> squircleBezierPathInRect(const Rect& rect, double cornerRadius)
{
    const double x = rect.origin.x;
    const double y = rect.origin.y;
    const double w = rect.size.width;
    const double h = rect.size.height;
    const double half = std::min(w, h) / 2;
    // Keeps the curves of neighbouring corners from overlapping. A 100 by 40 rectangle with radius
    // 30 has half = 20, so r becomes 20 and the short sides have no straight part left.
    const double r = cornerRadius <= half ? cornerRadius : half;
    Ref<BezierPath> path = BezierPath::create();
    // Starts on the left edge, r away from the corner at the smallest x and y. The curves take the
    // end point first, then the two control points; closePath draws the left edge back to this
    // start.
    path->moveTo({ x, y + r });
    path->curveTo({ x + r, y }, { x, y }, { x, y });
    path->lineTo({ x + w - r, y });
    path->curveTo({ x + w, y + r }, { x + w, y }, { x + w, y });
    path->lineTo({ x + w, y + h - r });
    path->curveTo({ x + w - r, y + h }, { x + w, y + h }, { x + w, y + h });
    path->lineTo({ x + r, y + h });
    path->curveTo({ x, y + h - r }, { x, y + h }, { x, y + h });
    path->closePath();
    return path;
}

// Walks bottom left, top left, top right, bottom right. Each corner is either a line to the start
// of its curve plus the curve, or a line to the sharp corner, so any mix of flags joins up.
Ref<BezierPath> bezierPathWithRoundedRect(const Rect& rect, double xRadius, double yRadius, bool roundedTopLeftCorner,
    bool roundedTopRightCorner, bool roundedBottomLeftCorner, bool roundedBottomRightCorner)
{
    Ref<BezierPath> path = BezierPath::create();
    const double w = rect.size.width;
    const double h = rect.size.height;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // sizes; the radius test below does the same.
    if (!(w > 0) || !(h > 0))
        return path;
    const double x = minX(rect);
    const double y = minY(rect);
    const double X = maxX(rect);
    const double Y = maxY(rect);
    const bool anyCorner
        = roundedTopLeftCorner || roundedTopRightCorner || roundedBottomLeftCorner || roundedBottomRightCorner;
    if (!(xRadius > 0) || !(yRadius > 0) || !anyCorner) {
        path->moveTo({ x, y });
        path->lineTo({ X, y });
        path->lineTo({ X, Y });
        path->lineTo({ x, Y });
        path->closePath();
        return path;
    }
    // Each radius is limited by its own side, so corners can become elliptical: radii of 15 in a
    // 100 by 20 rectangle give rx = 15 and ry = 10.
    const double rx = std::min(xRadius, w / 2);
    const double ry = std::min(yRadius, h / 2);
    // How far each control point moves from the curve's end towards the corner. With rx = 10, kx
    // is 5.5228, which brings the curve close to a quarter ellipse.
    const double kx = 0.55228 * rx;
    const double ky = 0.55228 * ry;
    // The first corner opens the path, so it needs a moveTo where the others use lineTo. The
    // bottom edge is left to closePath, which returns to this point.
    if (roundedBottomLeftCorner) {
        path->moveTo({ x + rx, Y });
        path->curveTo({ x, Y - ry }, { x + rx - kx, Y }, { x, Y - ry + ky });
    } else {
        path->moveTo({ x, Y });
    }
    if (roundedTopLeftCorner) {
        path->lineTo({ x, y + ry });
        path->curveTo({ x + rx, y }, { x, y + ry - ky }, { x + rx - kx, y });
    } else {
        path->lineTo({ x, y });
    }
    if (roundedTopRightCorner) {
        path->lineTo({ X - rx, y });
        path->curveTo({ X, y + ry }, { X - rx + kx, y }, { X, y + ry - ky });
    } else {
        path->lineTo({ X, y });
    }
    if (roundedBottomRightCorner) {
        path->lineTo({ X, Y - ry });
        path->curveTo({ X - rx, Y }, { X, Y - ry + ky }, { X - rx + kx, Y });
    } else {
        path->lineTo({ X, Y });
    }
    path->closePath();
    return path;
}

// Copies the elements and tracks whether the latest drawing has been closed. Only the end is
// completed: an open subpath followed by another one stays open.
std::optional<GraphicsPath> quartzPath(const BezierPath& path)
{
    if (path.elementCount() == 0)
        return std::nullopt;
    std::vector<PathElement> elements;
    elements.reserve(path.elementCount() + 1);
    // Starts true and is left alone by MoveTo, so a path holding nothing but moves gets no closing
    // element.
    bool closed = true;
    for (std::size_t i = 0; i < path.elementCount(); ++i) {
        const PathElement& element = path.elementAtIndex(i);
        switch (element.type) {
        case PathElementType::MoveTo:
            elements.push_back(element);
            break;
        case PathElementType::LineTo:
        case PathElementType::CurveTo:
            elements.push_back(element);
            closed = false;
            break;
        case PathElementType::ClosePath:
            elements.push_back(element);
            closed = true;
            break;
        }
    }
    if (!closed)
        elements.push_back({ PathElementType::ClosePath, {} });
    return GraphicsPath(std::move(elements));
}

std::vector<Ref<Object>> arrayByExcludingIdenticalObjectsInArray(
    const std::vector<Ref<Object>>& array, const std::vector<Ref<Object>>* other)
{
    if (!other || other->empty())
        return array;
    // Compares addresses, not contents: an equal but separate object is kept. A null entry in the
    // other array removes the nulls from this one.
    std::unordered_set<const Object*> excluded;
    for (const Ref<Object>& object : *other)
        excluded.insert(object.get());
    std::vector<Ref<Object>> kept;
    for (const Ref<Object>& object : array) {
        if (!excluded.count(object.get()))
            kept.push_back(object);
    }
    return kept;
}

std::vector<std::uint64_t> indexesOfObjects(
    const std::vector<Ref<Object>>& array, const std::vector<Ref<Object>>& objects)
{
    std::vector<std::uint64_t> indexes;
    for (const Ref<Object>& object : objects) {
        // Finds the first match only, and objects that are absent add nothing.
        auto it
            = std::find_if(array.begin(), array.end(), [&](const Ref<Object>& o) { return o.get() == object.get(); });
        if (it != array.end())
            indexes.push_back(static_cast<std::uint64_t>(it - array.begin()));
    }
    // unique drops only neighbouring repeats, so the sort must come first. For array A, B, A and
    // objects B, A, B the indexes 1, 0, 1 become 0, 1, 1 and then 0, 1.
    std::sort(indexes.begin(), indexes.end());
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    return indexes;
}

std::vector<Ref<Object>> objectsForInvocation(const std::vector<Ref<Object>>& array, const HCObjectPredicate& predicate)
{
    // Tested before the loop, so an empty predicate raises even when the array is empty.
    if (!predicate)
        Exception::raise(std::string(ExceptionName::InvalidArgument), "objectsForInvocation:");
    std::vector<Ref<Object>> kept;
    for (const Ref<Object>& object : array) {
        if (predicate(object))
            kept.push_back(object);
    }
    return kept;
}

bool objectExistsAtIndex(const std::vector<Ref<Object>>& array, std::uint64_t index)
{
    // The index is unsigned, so a negative number converted to it becomes huge and is out of
    // range.
    return index < array.size();
}

Ref<Object> safeObjectAtIndex(const std::vector<Ref<Object>>& array, std::uint64_t index)
{
    return objectExistsAtIndex(array, index) ? array[static_cast<std::size_t>(index)] : nullptr;
}

bool boolForKey(const Dictionary& dictionary, std::string_view key)
{
    auto it = dictionary.find(key);
    if (it == dictionary.end())
        return false;
    const Value& value = it->second;
    if (const std::string* text = value.stringIf()) {
        std::string lower = *text;
        // Goes through unsigned char because tolower is undefined for negative char values, which
        // non-ASCII bytes can have.
        std::transform(
            lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        if (lower == "yes" || lower == "y")
            return true;
        // Reads the original text, so "12" counts as true.
        return integerValueOfString(*text) != 0;
    }
    if (value.isNumber())
        return value.boolValue();
    return false;
}

std::string terseDescription(const Dictionary& dictionary)
{
    std::string text = Value(dictionary).description();
    // Swaps characters one for one, so the length stays the same and any indentation remains as
    // runs of spaces.
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// Marks this view whatever it is, then lets the partner function decide about the children.
void _setNeedsDisplayDeeply(const Ref<View>& view)
{
    if (!view)
        return;
    view->setNeedsDisplay(true);
    // Loops over a copy, so the loop stays valid if the subview list changes meanwhile.
    for (const Ref<View>& sub : std::vector<Ref<View>>(view->subviews()))
        _setNeedsDisplayDeeplyIfLayerBacked(sub);
}

// A view with a layer is marked, and so are its direct children, layer or not. One without is
// passed over but still searched, so a layered view below several plain ones is reached.
void _setNeedsDisplayDeeplyIfLayerBacked(const Ref<View>& view)
{
    if (!view)
        return;
    if (view->layer()) {
        view->setNeedsDisplay(true);
        for (const Ref<View>& sub : std::vector<Ref<View>>(view->subviews()))
            _setNeedsDisplayDeeply(sub);
        return;
    }
    for (const Ref<View>& sub : std::vector<Ref<View>>(view->subviews()))
        _setNeedsDisplayDeeplyIfLayerBacked(sub);
}

void installQorMenuImpl(const Ref<Menu>&)
{
}

bool isContainerItemView(const Ref<View>& view)
{
    // The cast gives null for a null view, which therefore answers false.
    return dynamic_cast<const HCContainerItemViewInterface*>(view.get()) != nullptr;
}

Ref<View> enclosingContainerItemView(const Ref<View>& view)
{
    for (Ref<View> current = view; current; current = current->superview()) {
        if (isContainerItemView(current))
            return current;
    }
    return nullptr;
}

bool usesLayerBackedContainerItemView(const Ref<View>& view)
{
    Ref<View> host = enclosingContainerItemView(view);
    const auto* pane = dynamic_cast<const HCContainerItemViewInterface*>(host.get());
    // The layer-backing question is put only to a pane that has said it belongs to a container
    // view.
    return pane && pane->hasSuperContainerView() && pane->superContainerViewUsesLayerBacking();
}

// Stops at the nearest container item view. If that one is no HCPaneHost the answer is false, and
// hosts further up are not tried.
bool isEnclosingPaneEmphasized(const Ref<View>& view)
{
    const auto* host = dynamic_cast<const HCPaneHost*>(enclosingContainerItemView(view).get());
    return host && host->isEmphasized();
}

// Uses the control size the cell has at the time of the call, so set the size first.
void syncFontToControlSize(plat::Cell& cell)
{
    cell.setFont(plat::Font::systemFontOfSize(plat::Font::systemFontSizeForControlSize(cell.controlSize())));
}

void syncFontToControlSize(plat::Control& control)
{
    // A control without a cell is left as it is.
    if (const auto& cell = control.cell())
        syncFontToControlSize(*cell);
}
