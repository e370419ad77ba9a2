/*
 * Keeps a tree of rectangles and carries changes through it: geometry, redraw requests, events,
 * coordinate conversion, constraints and the key view loop. A frame is in the parent's coordinates
 * and the bounds are in the view's own; `transformToSuperview` joins the two, and hit testing,
 * conversion and window invalidation all rest on it. Dirty rectangles are recorded per view and
 * passed to the window, which does the drawing. The layout engine in use is the one at the root of
 * the tree, so `insertSubview` and `removeFromSuperview` must hand it over when a subtree joins or
 * leaves. Hooks for subclasses may change the tree, so several loops walk a copy of the subviews.
 */
#include "Platform/UI/View.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/AnimationContext.h"
#include "Platform/UI/ControlPalette.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Internal/LayoutEngine.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Transaction.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(TrackingArea)
PLAT_DEFINE_CLASS(View)

namespace {
    constexpr std::string_view SourcePath = "Platform/UI/View";
}

Ref<TrackingArea> TrackingArea::create(
    const Rect& rect, std::uint64_t options, const Ref<Responder>& owner, Dictionary userInfo)
{
    return makeObject<TrackingArea>(rect, options, owner, std::move(userInfo));
}

TrackingArea::TrackingArea(const Rect& rect, std::uint64_t options, const Ref<Responder>& owner, Dictionary userInfo)
    : m_rect(rect)
    , m_options(options)
    , m_owner(owner)
    , m_userInfo(std::move(userInfo))
{
}

// The bounds start at zero with the frame's size, a scale of 1. The members are set directly
// because `setFrame` would need a shared reference to the view, and none exists during
// construction.
View::View(const Rect& frame)
    : m_frame(frame)
    , m_bounds { { 0, 0 }, frame.size }
{
}

// Geometry ---------------------------------------------------------------------------------------

void View::setFrame(const Rect& frame)
{
    // Setting an equal frame ends here, with no redraw, notice or layout.
    if (frame == m_frame)
        return;
    const Rect old = m_frame;
    // Observers of "frame" (a scroll view watching its scrollers) hear of every change.
    const bool observed = hasObservers();
    // The answer is taken once and used for both calls, so the pair stays matched even if an
    // observer comes or goes in between.
    if (observed)
        willChangeValueForKey("frame");
    // The parent repaints the place being left; `frameChanged` marks the new place afterwards.
    if (Ref<View> parent = superview())
        parent->setNeedsDisplayInRect(old);
    m_frame = frame;
    if (old.size != frame.size) {
        // The bounds keep their scale against the frame.
        if (old.size.width != 0 && old.size.height != 0) {
            // With a frame 100 wide and bounds 50 wide the scale is 2. Widening the frame to 200
            // makes the bounds 100, and the scale is still 2. The bounds are written directly
            // here, so no bounds notification is posted.
            m_bounds.size.width *= frame.size.width / old.size.width;
            m_bounds.size.height *= frame.size.height / old.size.height;
        } else {
            // A zero width or height gives no ratio to keep, so the bounds take the frame's size
            // and the scale becomes 1.
            m_bounds.size = frame.size;
        }
    }
    frameChanged(old.size);
    if (observed)
        didChangeValueForKey("frame");
}

void View::setFrameOrigin(Point origin)
{
    setFrame({ origin, m_frame.size });
}

void View::setFrameSize(Size size)
{
    setFrame({ m_frame.origin, size });
}

// Carries out everything that follows from a new frame. `setFrame` calls it after both frame and
// bounds are stored, so the steps below read the new geometry and only the old size has to be
// passed in.
void View::frameChanged(Size oldSize)
{
    if (LayoutEngine* engine = layoutEngine(false))
        engine->frameChanged(*this);
    // A pure move leaves the subviews alone, because their frames are relative to this view.
    if (oldSize != m_frame.size && m_autoresizesSubviews)
        resizeSubviewsWithOldSize(oldSize);
    layoutLayer();
    setNeedsDisplay(true);
    updateTrackingAreas();
    if (Ref<Window> w = window())
        w->invalidateCursorRectsForView(selfAs<View>());
    // Posted last, so receivers find the subviews already resized and the layer in place.
    if (m_postsFrameChanged)
        NotificationCenter::defaultCenter()->post(ViewFrameDidChangeNotification, self());
}

// Subviews keep their frames when the bounds change. A new origin shifts them on screen and a new
// size scales them, because `transformToSuperview` reads the bounds.
void View::setBounds(const Rect& bounds)
{
    if (bounds == m_bounds)
        return;
    m_bounds = bounds;
    layoutLayer();
    setNeedsDisplay(true);
    if (m_postsBoundsChanged)
        NotificationCenter::defaultCenter()->post(ViewBoundsDidChangeNotification, self());
}

void View::setBoundsOrigin(Point origin)
{
    setBounds({ origin, m_bounds.size });
}

void View::setBoundsSize(Size size)
{
    setBounds({ m_bounds.origin, size });
}

// Tree -------------------------------------------------------------------------------------------

void View::addSubview(const Ref<View>& view)
{
    addSubview(view, WindowOrderingMode::Above, nullptr);
}

// The order of `m_subviews` is the stacking order: the last one is in front, and `hitTest` asks it
// first.
void View::addSubview(const Ref<View>& view, WindowOrderingMode place, const Ref<View>& relativeTo)
{
    if (!view || place == WindowOrderingMode::Out)
        return;
    // A view counts as its own descendant, so this catches adding a view to itself as well as to
    // something inside it. Either would close a cycle, and the climbs to the root would never end.
    if (isDescendantOf(*view)) {
        assertionFailureInMethod(
            "addSubview:", this, SourcePath, __LINE__, "a view cannot be added to itself or to a view inside it");
        return;
    }
    std::size_t index = m_subviews.size();
    // `relativeTo` counts only if it is another subview of this view. Otherwise Above means the
    // front of all and Below the back of all.
    if (relativeTo && relativeTo.get() != view.get() && relativeTo->superview().get() == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), relativeTo);
        index = static_cast<std::size_t>(it - m_subviews.begin()) + (place == WindowOrderingMode::Above ? 1 : 0);
    } else if (place == WindowOrderingMode::Below) {
        index = 0;
    }
    if (view->superview().get() == this) {
        // Reordering among the same subviews keeps every notice quiet.
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        const auto oldIndex = static_cast<std::size_t>(it - m_subviews.begin());
        // `view` may refer to the very element of `m_subviews` that is about to be erased, so a
        // copy is taken first.
        Ref<View> keep = view;
        m_subviews.erase(it);
        // The index was worked out with the view still in the list. Moving A above C in [A, B, C]
        // gives index 3; once A is erased that becomes 2, and the result is [B, C, A].
        if (oldIndex < index)
            --index;
        m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_subviews.size())), keep);
        keep->setNeedsDisplay(true);
        return;
    }
    Ref<View> keep = view;
    // The old parent may hold the last reference, which is why `keep` exists. Leaving the old tree
    // first also runs its hooks and drops the constraints that tied the view to it.
    keep->removeFromSuperview();
    // Hooks run by the removal may have shortened the list, so the index is limited again.
    insertSubview(keep, std::min(index, m_subviews.size()));
}

// Links a view that has no parent at an index no greater than the number of subviews.
// viewWillMoveToSuperview runs before anything is changed; viewDidMoveToSuperview runs once
// parent, responder chain, window and layout engine are all settled.
void View::insertSubview(const Ref<View>& view, std::size_t index)
{
    view->viewWillMoveToSuperview(this);
    m_subviews.insert(m_subviews.begin() + static_cast<std::ptrdiff_t>(index), view);
    view->m_superview = selfAs<View>();
    view->setNextResponder(selfAs<Responder>());
    view->setWindowRecursive(window());
    // The subtree's constraints join this tree's layout.
    if (view->m_layoutEngine) {
        // Only the engine at the root is ever looked up, so the one the view had as a root of its
        // own is dropped. The constraints are stored on the views, not lost with it, and the
        // root's engine is told to take them in.
        view->m_layoutEngine.reset();
        layoutEngine(true)->setNeedsUpdateConstraints();
    } else if (LayoutEngine* engine = layoutEngine(false)) {
        engine->setNeedsUpdateConstraints();
    }
    view->viewDidMoveToSuperview();
    didAddSubview(*view);
    view->setNeedsDisplay(true);
}

// Undoes `insertSubview`. The hooks and the window are told while the view is still linked, and
// the links are cut afterwards.
void View::removeFromSuperview()
{
    Ref<View> parent = superview();
    if (!parent)
        return;
    // The parent's list may hold the last reference; without this one, erasing the entry could
    // destroy the view in the middle of the method.
    Ref<View> keep = selfAs<View>();
    parent->setNeedsDisplayInRect(m_frame);
    parent->willRemoveSubview(*this);
    viewWillMoveToSuperview(nullptr);
    if (Ref<Window> w = window())
        w->viewLeftWindow(*this);
    // Constraints of the views around that reach into this subtree go with it; the subtree's own
    // are laid out on their own from now on.
    LayoutEngine* oldEngine = layoutEngine(false);
    // The engine belongs to the root above, so it has to be fetched before `m_superview` is
    // cleared; after that the climb would stop at this view.
    if (oldEngine) {
        oldEngine->setNeedsUpdateConstraints();
        // A constraint may be held by any ancestor, not just the parent, so the whole chain is
        // searched. One that ties this view's edge to its parent goes; one held inside the subtree
        // between two of its own views stays.
        for (Ref<View> ancestor = parent; ancestor; ancestor = ancestor->superview()) {
            std::vector<Ref<LayoutConstraint>> leaving;
            // The matches are collected first because removing them changes the list being walked.
            for (const Ref<LayoutConstraint>& c : ancestor->m_constraints) {
                Ref<View> first = c->firstItem();
                Ref<View> second = c->secondItem();
                if ((first && first->isDescendantOf(*this)) || (second && second->isDescendantOf(*this)))
                    leaving.push_back(c);
            }
            ancestor->removeConstraints(leaving);
        }
    }
    auto& siblings = parent->m_subviews;
    siblings.erase(std::find(siblings.begin(), siblings.end(), keep));
    m_superview.reset();
    // The view is now the root of its own tree. If the old tree had an engine this one gets a
    // fresh one, which `insertSubview` later takes as the sign that the subtree brings layout with
    // it.
    if (oldEngine)
        m_layoutEngine = std::make_shared<LayoutEngine>();
    setNextResponder(nullptr);
    setWindowRecursive(nullptr);
    viewDidMoveToSuperview();
}

void View::replaceSubview(const Ref<View>& oldView, const Ref<View>& newView)
{
    // If the old view is not a subview here, the new one is simply added in front.
    if (!oldView || oldView->superview().get() != this) {
        addSubview(newView);
        return;
    }
    if (!newView || newView == oldView) {
        if (!newView)
            oldView->removeFromSuperview();
        return;
    }
    // The old view marks the place, so it has to leave last: [A, old, B] becomes [A, old, new, B]
    // and then [A, new, B].
    addSubview(newView, WindowOrderingMode::Above, oldView);
    oldView->removeFromSuperview();
}

void View::sortSubviews(const std::function<bool(const View&, const View&)>& less)
{
    // Subviews that `less` ranks as equal keep their present stacking order. `less` has to be a
    // strict ordering, false for two equal views.
    std::stable_sort(
        m_subviews.begin(), m_subviews.end(), [&less](const Ref<View>& a, const Ref<View>& b) { return less(*a, *b); });
    setNeedsDisplay(true);
}

bool View::isDescendantOf(const View& view) const
{
    for (const View* v = this; v;) {
        if (v == &view)
            return true;
        Ref<View> parent = v->superview();
        v = parent.get();
    }
    return false;
}

// Searches depth first: this view, then each subview with everything inside it, from back to
// front. The first match wins when a tag is used twice.
Ref<View> View::viewWithTag(std::int64_t tag)
{
    if (this->tag() == tag)
        return selfAs<View>();
    for (const Ref<View>& sub : m_subviews) {
        if (Ref<View> found = sub->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

void View::willRemoveSubview(View&)
{
}
void View::didAddSubview(View&)
{
}
void View::viewWillMoveToSuperview(View*)
{
}
void View::viewDidMoveToSuperview()
{
}
void View::viewWillMoveToWindow(Window*)
{
}
void View::viewDidMoveToWindow()
{
}

bool View::inLiveResize() const
{
    Ref<Window> w = window();
    return w && w->inLiveResize();
}

void View::viewWillStartLiveResize()
{
}

void View::viewDidEndLiveResize()
{
}

// Moves the whole subtree to a window, or out of one with null. Cursor rectangles are invalidated
// even if the window stays the same; the hooks and tracking areas are dealt with only on a real
// change.
void View::setWindowRecursive(const Ref<Window>& window)
{
    if (Ref<Window> old = m_window.lock(); old && old != window)
        old->invalidateCursorRectsForView(selfAs<View>());
    if (window)
        window->invalidateCursorRectsForView(selfAs<View>());
    if (m_window.lock() != window) {
        // The first hook still sees the old window through `window()`, the second already sees the
        // new one.
        viewWillMoveToWindow(window.get());
        m_window = window;
        viewDidMoveToWindow();
        // In another window the pointer's place over the areas is not known yet.
        for (const Ref<TrackingArea>& area : m_trackingAreas)
            area->m_inside = area->m_options & TrackingAreaOption::AssumeInside;
        updateTrackingAreas();
    }
    // The hooks may add or remove subviews, so the loop walks a copy, which also keeps each view
    // alive for its turn.
    for (const Ref<View>& sub : std::vector<Ref<View>>(m_subviews))
        sub->setWindowRecursive(window);
}

// Drawing ----------------------------------------------------------------------------------------

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    // The parent is marked in both directions: it has to paint over a view that goes and draw one
    // that comes back.
    if (Ref<View> parent = superview())
        parent->setNeedsDisplayInRect(m_frame);
    // For the window, hiding is handled like removal, through the same call `removeFromSuperview`
    // makes.
    if (hidden) {
        if (Ref<Window> w = window())
            w->viewLeftWindow(*this);
    }
}

bool View::isHiddenOrHasHiddenAncestor() const
{
    for (const View* v = this; v;) {
        if (v->m_hidden)
            return true;
        Ref<View> parent = v->superview();
        v = parent.get();
    }
    return false;
}

void View::setAlphaValue(double alpha)
{
    // NaN has to be caught first, since every comparison with it is false and `std::clamp` would
    // let it through. It counts as fully opaque; -0.5 becomes 0 and 3 becomes 1.
    m_alpha = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
    setNeedsDisplay(true);
}

void View::setNeedsDisplay(bool needsDisplay)
{
    if (needsDisplay)
        setNeedsDisplayInRect(m_bounds);
    else
        clearNeedsDisplay();
}

void View::clearNeedsDisplay()
{
    m_needsDisplay = false;
    m_dirtyRect = {};
}

// Clips the request to the bounds and drops it if nothing is left, so `m_dirtyRect` never reaches
// outside the view.
void View::setNeedsDisplayInRect(const Rect& rect)
{
    const Rect part = intersectionRect(rect, m_bounds);
    if (isEmpty(part))
        return;
    // One rectangle is kept, not a list. A 10 by 10 part at the origin and another at (90, 90)
    // join into 100 by 100, and the space between is marked too.
    m_dirtyRect = m_needsDisplay ? unionRect(m_dirtyRect, part) : part;
    m_needsDisplay = true;
    // The window gets just the new part; earlier parts were passed on when they were marked.
    invalidateInWindow(part);
}

void View::invalidateInWindow(const Rect& rect)
{
    Ref<Window> w = window();
    if (!w)
        return;
    // A view of a window is under the window's frame view; anything else is not drawn.
    const View* root = this;
    for (Ref<View> parent = superview(); parent; parent = parent->superview())
        root = parent.get();
    // The window takes its rectangles in base coordinates, so the part goes through every
    // transform up to the root.
    if (root == w->frameView().get())
        w->invalidate(transformToBase().apply(rect));
}

void View::display()
{
    setNeedsDisplay(true);
    displayIfNeeded();
}

// Drawing is the window's job, so this draws whatever is due in the whole window and does nothing
// for a view without one.
void View::displayIfNeeded()
{
    if (Ref<Window> w = window())
        w->displayIfNeeded();
}

void View::drawRect(const Rect&)
{
}

// Cuts the bounds by those of every ancestor, each converted to this view's coordinates. A view
// 100 wide, placed at x = 50 in a parent 100 wide, is visible for its first 50. Hidden flags play
// no part.
Rect View::visibleRect() const
{
    Rect visible = m_bounds;
    for (Ref<View> ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
        const Rect clip = convertRectFromView(ancestor->bounds(), ancestor.get());
        visible = intersectionRect(visible, clip);
    }
    return isEmpty(visible) ? Rect {} : visible;
}

void View::drawAboveSubviews(const Rect&)
{
}

void View::_drawScrollViewFocusRing(ScrollView& scrollView, const Rect&, bool)
{
    const ControlPalette& palette = ControlPalette::forAppearance(scrollView.effectiveAppearance());
    const double width = palette.focusRingWidth();
    // A stroke lies half on each side of its path, so moving the path in by half the width keeps
    // the ring inside the bounds.
    const Rect ring = insetRect(scrollView.bounds(), width / 2, width / 2);
    if (!isEmpty(ring))
        detail::strokePath(detail::roundedRectPath(ring, 0), *palette.color(ControlPalette::Role::FocusRing), width);
}

// Scrolling inside a clip view -------------------------------------------------------------------

Ref<ScrollView> View::enclosingScrollView() const
{
    for (Ref<View> ancestor = superview(); ancestor; ancestor = ancestor->superview()) {
        if (Ref<ScrollView> scrollView = objectCast<ScrollView>(ancestor))
            return scrollView;
    }
    return nullptr;
}

namespace {

    // The nearest clip view above the view, and the view's rectangle in its coordinates.
    Ref<ClipView> enclosingClipView(const View& view)
    {
        for (Ref<View> ancestor = view.superview(); ancestor; ancestor = ancestor->superview()) {
            if (Ref<ClipView> clip = objectCast<ClipView>(ancestor))
                return clip;
        }
        return nullptr;
    }

    // How far a span must move to show [start, end) in [visibleStart, visibleEnd), as little as it
    // can; the start wins when the span is longer.
    double revealDelta(double start, double end, double visibleStart, double visibleEnd)
    {
        // With [100, 200) visible, the span [50, 80) gives -50, [180, 230) gives 30 and [120, 150)
        // gives 0. The span [120, 300) is too long to fit, so its start is brought to the edge
        // with 20.
        if (start < visibleStart || end - start > visibleEnd - visibleStart)
            return start - visibleStart;
        if (end > visibleEnd)
            return end - visibleEnd;
        return 0;
    }

} // namespace

bool View::scrollRectToVisible(const Rect& rect)
{
    Ref<ClipView> clip = enclosingClipView(*this);
    if (!clip)
        return false;
    // The target and the clip view's bounds must share one coordinate system before their edges
    // can be compared.
    const Rect target = clip->convertRectFromView(rect, this);
    const Rect visible = clip->bounds();
    const double dx = revealDelta(minX(target), maxX(target), minX(visible), maxX(visible));
    const double dy = revealDelta(minY(target), maxY(target), minY(visible), maxY(visible));
    if (dx == 0 && dy == 0)
        return false;
    const Point before = clip->bounds().origin;
    clip->scrollToPoint({ before.x + dx, before.y + dy });
    // The answer comes from comparing the origin before and after, so a clip view that did not
    // move gives false even though a move was asked for.
    return clip->bounds().origin != before;
}

void View::scrollPoint(Point point)
{
    if (Ref<ClipView> clip = enclosingClipView(*this))
        clip->scrollToPoint(clip->convertPointFromView(point, this));
}

bool View::autoscroll(const Ref<Event>& event)
{
    Ref<ClipView> clip = enclosingClipView(*this);
    return clip && clip->autoscroll(event);
}

// Hit testing ------------------------------------------------------------------------------------

Ref<View> View::hitTest(Point point)
{
    // This ends the search for the subviews too, so nothing inside a hidden view can be hit.
    if (m_hidden)
        return nullptr;
    const auto inverse = transformToSuperview().inverted();
    // A frame with zero width or height scales everything to nothing and has no inverse; such a
    // view cannot be hit.
    if (!inverse)
        return nullptr;
    const Point local = inverse->apply(point);
    // The subviews are not asked about points outside the bounds, so a part of a subview that
    // sticks out takes no clicks.
    if (!containsPoint(m_bounds, local))
        return nullptr;
    // Runs from the front to the back, so the view drawn on top wins where two overlap.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        if (Ref<View> hit = (*it)->hitTest(local))
            return hit;
    }
    return selfAs<View>();
}

bool View::mouseInRect(Point point, const Rect& rect) const
{
    return containsPoint(rect, point);
}

bool View::acceptsFirstMouse(const Ref<Event>&) const
{
    return false;
}

bool View::shouldDelayWindowOrderingForEvent(const Ref<Event>&)
{
    return false;
}

bool View::_wantsKeyDownForEvent(const Ref<Event>&)
{
    return false;
}

bool View::performKeyEquivalent(const Ref<Event>& event)
{
    // A handler may change the tree, so the walk uses a copy. It goes from front to back, skips
    // hidden subviews and stops at the first one that handles the key.
    const std::vector<Ref<View>> subviews = m_subviews;
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (!(*it)->isHidden() && (*it)->performKeyEquivalent(event))
            return true;
    }
    return false;
}

// Conversions ------------------------------------------------------------------------------------

AffineTransform View::transformToSuperview() const
{
    // Bounds of zero size count as scale 1, which avoids a division by zero.
    const double sx = m_bounds.size.width != 0 ? m_frame.size.width / m_bounds.size.width : 1;
    const double sy = m_bounds.size.height != 0 ? m_frame.size.height / m_bounds.size.height : 1;
    Ref<View> parent = superview();
    const bool parentFlipped = parent && parent->isFlipped();
    // With the frame at x = 10 and 100 wide, and bounds from 20 and 50 wide, the scale is 2 and
    // the offset 10 - 40 = -30, so x = 20 lands on 10, the frame's edge. When just one side is
    // flipped, a frame from y = 10 to 110 with bounds from 0 to 100 maps y = 0 to 110 and y = 100
    // to 10.
    if (isFlipped() == parentFlipped)
        return { sx, 0, 0, sy, m_frame.origin.x - m_bounds.origin.x * sx, m_frame.origin.y - m_bounds.origin.y * sy };
    // The bounds origin sits at the frame's far edge when one of the two is flipped.
    return { sx, 0, 0, -sy, m_frame.origin.x - m_bounds.origin.x * sx, maxY(m_frame) + m_bounds.origin.y * sy };
}

// The view's own transform comes first and the parents' follow in order, up to and including the
// root's. It needs no window.
AffineTransform View::transformToBase() const
{
    AffineTransform transform = transformToSuperview();
    for (Ref<View> parent = superview(); parent; parent = parent->superview())
        transform = transform.concat(parent->transformToSuperview());
    return transform;
}

namespace {

    // A null view stands for base coordinates, so its transform is the identity. The identity also
    // steps in where a transform cannot be inverted, as with a frame of zero width.
    AffineTransform fromBase(const View* view)
    {
        if (!view)
            return {};
        return view->transformToBase().inverted().value_or(AffineTransform {});
    }

    AffineTransform toBase(const View* view)
    {
        return view ? view->transformToBase() : AffineTransform {};
    }

    // Passing between flipped and unflipped views negates the height: 10 by 20 comes out as 10 by
    // -20. Sizes are reported as positive.
    Size absolute(Size size)
    {
        return { std::fabs(size.width), std::fabs(size.height) };
    }

} // namespace

// All conversions go up to the base and down again, so the two views may sit in different
// branches. They must share a root, or the two bases have nothing to do with each other.
Point View::convertPointFromView(Point point, const View* view) const
{
    return fromBase(this).apply(toBase(view).apply(point));
}

Point View::convertPointToView(Point point, const View* view) const
{
    return fromBase(view).apply(toBase(this).apply(point));
}

Size View::convertSizeFromView(Size size, const View* view) const
{
    return absolute(fromBase(this).apply(toBase(view).apply(size)));
}

Size View::convertSizeToView(Size size, const View* view) const
{
    return absolute(fromBase(view).apply(toBase(this).apply(size)));
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    return fromBase(this).apply(toBase(view).apply(rect));
}

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    return fromBase(view).apply(toBase(this).apply(rect));
}

// Without a window one unit counts as one pixel.
double View::backingScaleFactor() const
{
    Ref<Window> w = window();
    return w ? w->backingScaleFactor() : 1.0;
}

Point View::convertPointToBacking(Point point) const
{
    // Backing coordinates are base coordinates times the scale: at scale 2 the base point (5, 7)
    // becomes (10, 14).
    const double scale = backingScaleFactor();
    const Point base = convertPointToView(point, nullptr);
    return { base.x * scale, base.y * scale };
}

Point View::convertPointFromBacking(Point point) const
{
    const double scale = backingScaleFactor();
    return convertPointFromView({ point.x / scale, point.y / scale }, nullptr);
}

Size View::convertSizeToBacking(Size size) const
{
    const double scale = backingScaleFactor();
    const Size base = convertSizeToView(size, nullptr);
    return { base.width * scale, base.height * scale };
}

Size View::convertSizeFromBacking(Size size) const
{
    const double scale = backingScaleFactor();
    return convertSizeFromView({ size.width / scale, size.height / scale }, nullptr);
}

Rect View::convertRectToBacking(const Rect& rect) const
{
    const double scale = backingScaleFactor();
    return AffineTransform::scaling(scale, scale).apply(convertRectToView(rect, nullptr));
}

Rect View::convertRectFromBacking(const Rect& rect) const
{
    const double scale = backingScaleFactor();
    return convertRectFromView(AffineTransform::scaling(1 / scale, 1 / scale).apply(rect), nullptr);
}

// Rounds outwards to whole pixels, so the result always covers the rectangle given. At scale 2, x
// from 0.6 to 1.75 is 1.2 to 3.5 in pixels, which becomes 1 to 4, or 0.5 to 2 in the view.
Rect View::centerScanRect(const Rect& rect) const
{
    const Rect pixels = convertRectToBacking(rect);
    const double x0 = std::floor(minX(pixels));
    const double y0 = std::floor(minY(pixels));
    const double x1 = std::ceil(maxX(pixels));
    const double y1 = std::ceil(maxY(pixels));
    return convertRectFromBacking(makeRect(x0, y0, x1 - x0, y1 - y0));
}

Rect View::backingAlignedRect(const Rect& rect, AlignmentOptions options) const
{
    return convertRectFromBacking(alignRectToPixels(convertRectToBacking(rect), options));
}

Point View::convertPointToLayer(Point point) const
{
    // Only the bounds origin is taken off; no scale or flip is applied.
    return { point.x - m_bounds.origin.x, point.y - m_bounds.origin.y };
}

Point View::convertPointFromLayer(Point point) const
{
    return { point.x + m_bounds.origin.x, point.y + m_bounds.origin.y };
}

// Autoresizing -----------------------------------------------------------------------------------

void View::resizeSubviewsWithOldSize(Size oldSize)
{
    // Resizing reaches hooks and notifications that may alter the subviews, so a copy is walked.
    for (const Ref<View>& sub : std::vector<Ref<View>>(m_subviews))
        sub->resizeWithOldSuperviewSize(oldSize);
}

namespace {

    // Shares `delta` among the flexible parts of one axis, in proportion to their present lengths
    // (equally when they are all zero).
    void distribute(
        double delta, bool flexMin, bool flexSize, bool flexMax, double& minMargin, double& size, double& maxMargin)
    {
        // Fixed parts get nothing. With no flexible part at all, the lengths stay as they are and
        // the margins no longer add up to the new size.
        const int count = int(flexMin) + int(flexSize) + int(flexMax);
        if (count == 0 || delta == 0)
            return;
        double total = (flexMin ? minMargin : 0) + (flexSize ? size : 0) + (flexMax ? maxMargin : 0);
        auto share = [&](bool flexible, double length) {
            if (!flexible)
                return 0.0;
            // With delta 100, a flexible margin of 20 and a flexible size of 80, the total is 100
            // and they grow by 20 and 80. If both were 0, each would get 50.
            return total > 0 ? delta * length / total : delta / count;
        };
        const double dMin = share(flexMin, minMargin);
        const double dSize = share(flexSize, size);
        const double dMax = share(flexMax, maxMargin);
        minMargin += dMin;
        size += dSize;
        maxMargin += dMax;
    }

} // namespace

void View::resizeWithOldSuperviewSize(Size oldSize)
{
    Ref<View> parent = superview();
    if (!parent || m_autoresizingMask == AutoresizingMask::NotSizable)
        return;
    const Size newSize = parent->bounds().size;
    Rect frame = m_frame;
    double left = frame.origin.x;
    double width = frame.size.width;
    // The far margin is not stored, so it is worked out from the old size. In a parent 200 wide, a
    // view at x = 20 and 100 wide has 80 to its right. If the parent grows to 300 and only the
    // width is flexible, the width becomes 200 and both margins stay.
    double right = oldSize.width - maxX(frame);
    distribute(newSize.width - oldSize.width, m_autoresizingMask & AutoresizingMask::MinXMargin,
        m_autoresizingMask & AutoresizingMask::WidthSizable, m_autoresizingMask & AutoresizingMask::MaxXMargin, left,
        width, right);
    // These names suit an unflipped parent; in a flipped one the margin at the smaller y is the
    // upper one.
    double bottom = frame.origin.y;
    double height = frame.size.height;
    double top = oldSize.height - maxY(frame);
    distribute(newSize.height - oldSize.height, m_autoresizingMask & AutoresizingMask::MinYMargin,
        m_autoresizingMask & AutoresizingMask::HeightSizable, m_autoresizingMask & AutoresizingMask::MaxYMargin, bottom,
        height, top);
    // A shrinking parent can push a length below zero, so it stops at 0. Going through `setFrame`
    // carries the resize on to the views inside.
    setFrame(makeRect(left, bottom, std::max(0.0, width), std::max(0.0, height)));
}

// Tracking, cursors, tool tips, drag types --------------------------------------------------------

void View::addTrackingArea(const Ref<TrackingArea>& area)
{
    // Null and an area already in the list are ignored, so an area appears at most once.
    if (!area || std::find(m_trackingAreas.begin(), m_trackingAreas.end(), area) != m_trackingAreas.end())
        return;
    area->m_view = selfAs<View>();
    area->m_inside = area->m_options & TrackingAreaOption::AssumeInside;
    m_trackingAreas.push_back(area);
}

void View::removeTrackingArea(const Ref<TrackingArea>& area)
{
    auto it = std::find(m_trackingAreas.begin(), m_trackingAreas.end(), area);
    if (it == m_trackingAreas.end())
        return;
    (*it)->m_view.reset();
    // `removeTrackingRect` passes a reference to the list's own element, so `area` must not be
    // read after this line.
    m_trackingAreas.erase(it);
}

void View::updateTrackingAreas()
{
}

std::int64_t View::addTrackingRect(const Rect& rect, const Ref<Responder>& owner, Value userData, bool assumeInside)
{
    static std::int64_t s_lastTag = 0;
    const std::uint64_t options = TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::ActiveAlways
        | (assumeInside ? TrackingAreaOption::AssumeInside : 0);
    Ref<TrackingArea> area = TrackingArea::create(rect, options, owner);
    // The counter is shared by all views and the first tag is 1. Zero is thus never handed out
    // here, and `removeTrackingRect` can turn it away.
    area->m_tag = ++s_lastTag;
    area->m_userData = std::move(userData);
    addTrackingArea(area);
    return area->m_tag;
}

void View::removeTrackingRect(std::int64_t tag)
{
    if (tag == 0)
        return;
    auto it = std::find_if(
        m_trackingAreas.begin(), m_trackingAreas.end(), [tag](const Ref<TrackingArea>& a) { return a->m_tag == tag; });
    if (it != m_trackingAreas.end())
        removeTrackingArea(*it);
}

void View::addCursorRect(const Rect& rect, Ref<Cursor> cursor)
{
    if (cursor && !isEmpty(rect))
        m_cursorRects.push_back({ rect, std::move(cursor) });
}

void View::removeCursorRect(const Rect& rect, const Ref<Cursor>& cursor)
{
    // Both the rectangle and the cursor must be equal; every entry that matches goes.
    std::erase_if(m_cursorRects, [&](const CursorRect& c) { return c.rect == rect && c.cursor == cursor; });
}

void View::resetCursorRects()
{
}

std::int64_t View::addToolTipRect(const Rect& rect, const Ref<Object>& owner, Value userData)
{
    // This counter belongs to the view, unlike the one for tracking rectangles, so a tag means
    // something only to the view that gave it out.
    const std::int64_t tag = m_nextToolTipTag++;
    m_toolTipRects.push_back({ tag, rect, owner, {}, std::move(userData) });
    return tag;
}

void View::removeToolTip(std::int64_t tag)
{
    std::erase_if(m_toolTipRects, [tag](const ToolTipRect& t) { return t.tag == tag; });
}

void View::registerForDraggedTypes(const std::vector<std::string>& types)
{
    // Adds to the types registered before, and leaves out repeats.
    for (const std::string& type : types) {
        if (std::find(m_draggedTypes.begin(), m_draggedTypes.end(), type) == m_draggedTypes.end())
            m_draggedTypes.push_back(type);
    }
}

// Appearance, layers, key views ------------------------------------------------------------------

void View::setAppearance(Ref<Appearance> appearance)
{
    m_appearance = std::move(appearance);
    setNeedsDisplay(true);
}

// The nearest setting wins: the view's own, then its class's preference, then the parent's answer.
// Since a parent always answers, the window is asked only by a view that has none, and the current
// appearance is the last resort.
Ref<Appearance> View::effectiveAppearance() const
{
    if (m_appearance)
        return m_appearance;
    if (Ref<Appearance> preferred = _preferredAppearance())
        return preferred;
    if (Ref<View> parent = superview())
        return parent->effectiveAppearance();
    if (Ref<Window> w = window())
        return w->effectiveAppearance();
    return Appearance::current();
}

Ref<Appearance> View::_preferredAppearance() const
{
    return nullptr;
}

// Menus and key state ----------------------------------------------------------------------------

Ref<Menu> View::menuForEvent(const Ref<Event>&)
{
    return m_menu;
}

void View::rightMouseDown(const Ref<Event>& event)
{
    // Commands chosen from the menu may remove the view, so a reference is held while the menu is
    // up.
    Ref<View> keep = selfAs<View>();
    if (Ref<Menu> menu = menuForEvent(event)) {
        Menu::popUpContextMenu(menu, event, keep);
        return;
    }
    Responder::rightMouseDown(event);
}

void View::_windowChangedKeyState()
{
    for (const Ref<View>& sub : std::vector<Ref<View>>(m_subviews))
        sub->_windowChangedKeyState();
}

void View::setWantsLayer(bool wants)
{
    m_wantsLayer = wants;
    // An existing layer is kept, and turning the setting off does not take the layer away.
    if (wants && !m_layer)
        setLayer(Layer::create());
}

Ref<ViewAnimator> View::animator()
{
    return ViewAnimator::create(selfAs<View>());
}

void View::setLayer(Ref<Layer> layer)
{
    // The old layer must let go of this view before the new one is linked, or both would name it
    // as their host.
    if (m_layer)
        m_layer->m_hostView.reset();
    m_layer = std::move(layer);
    if (m_layer) {
        m_layer->m_hostView = selfAs<View>();
        m_layer->setContentsScale(backingScaleFactor());
        layoutLayer();
    }
    setNeedsDisplay(true);
}

void View::layoutLayer()
{
    if (!m_layer)
        return;
    // The view moves its layer; that never animates.
    ScopedTransaction transaction(true);
    m_layer->setFrame(m_bounds);
}

void View::addConstraint(const Ref<LayoutConstraint>& constraint)
{
    if (!constraint)
        return;
    // Taking the constraint from its former holder may drop the last other reference, and
    // `constraint` may even refer to an element of that holder's list.
    Ref<LayoutConstraint> keep = constraint;
    // A constraint is held by one view at a time, so adding it here takes it from its former
    // holder; adding it again to the same view does nothing.
    if (Ref<View> holder = keep->holder()) {
        if (holder.get() == this)
            return;
        holder->removeConstraint(keep);
    }
    m_constraints.push_back(keep);
    keep->m_holder = selfAs<View>();
    layoutEngine(true)->setNeedsUpdateConstraints();
}

void View::addConstraints(const std::vector<Ref<LayoutConstraint>>& constraints)
{
    for (const Ref<LayoutConstraint>& constraint : constraints)
        addConstraint(constraint);
}

void View::removeConstraint(const Ref<LayoutConstraint>& constraint)
{
    auto it = std::find(m_constraints.begin(), m_constraints.end(), constraint);
    if (it == m_constraints.end())
        return;
    Ref<LayoutConstraint> keep = *it;
    m_constraints.erase(it);
    keep->m_holder.reset();
    // Removing never creates an engine: a tree without one has no layout to bring up to date.
    if (LayoutEngine* engine = layoutEngine(false))
        engine->setNeedsUpdateConstraints();
}

// Auto layout --------------------------------------------------------------------------------------

Ref<View> View::layoutRoot()
{
    Ref<View> root = selfAs<View>();
    while (Ref<View> up = root->superview())
        root = std::move(up);
    return root;
}

// Gives the engine of the whole tree, whichever view is asked. It is made when first needed, so
// with `create` false the result may be null. The pointer is borrowed from the root and must not
// be kept across a change of the tree.
LayoutEngine* View::layoutEngine(bool create)
{
    Ref<View> root = layoutRoot();
    if (!root->m_layoutEngine && create)
        root->m_layoutEngine = std::make_shared<LayoutEngine>();
    // The root outlives this call: it is this view or holds it.
    return root->m_layoutEngine.get();
}

void View::constraintConstantChanged(const LayoutConstraint& constraint)
{
    if (LayoutEngine* engine = layoutEngine(false))
        engine->constantChanged(constraint);
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (translates == m_translatesAutoresizing)
        return;
    m_translatesAutoresizing = translates;
    // A view still being made is in no tree yet; the tree it joins reads the setting then.
    if (!weak_from_this().expired())
        layoutEngine(true)->setNeedsUpdateConstraints();
}

Size View::intrinsicContentSize() const
{
    return { NoIntrinsicMetric, NoIntrinsicMetric };
}

void View::invalidateIntrinsicContentSize()
{
    if (LayoutEngine* engine = layoutEngine(false))
        engine->setNeedsUpdateConstraints();
}

float View::contentHuggingPriorityForOrientation(LayoutConstraintOrientation orientation) const
{
    // Index 0 is horizontal and 1 vertical, here and in the compression resistance array.
    return m_huggingPriority[orientation == LayoutConstraintOrientation::Vertical ? 1 : 0];
}

void View::setContentHuggingPriority(float priority, LayoutConstraintOrientation orientation)
{
    m_huggingPriority[orientation == LayoutConstraintOrientation::Vertical ? 1 : 0] = priority;
    invalidateIntrinsicContentSize();
}

float View::contentCompressionResistancePriorityForOrientation(LayoutConstraintOrientation orientation) const
{
    return m_compressionResistancePriority[orientation == LayoutConstraintOrientation::Vertical ? 1 : 0];
}

void View::setContentCompressionResistancePriority(float priority, LayoutConstraintOrientation orientation)
{
    m_compressionResistancePriority[orientation == LayoutConstraintOrientation::Vertical ? 1 : 0] = priority;
    invalidateIntrinsicContentSize();
}

void View::setNeedsLayout(bool needsLayout)
{
    m_needsLayout = needsLayout;
    // An engine is created even for a tree without constraints, because `layoutSubtreeIfNeeded`
    // returns early when there is none. Passing false clears this view's flag but does not
    // withdraw the request.
    if (needsLayout)
        layoutEngine(true)->requestLayout();
}

bool View::needsUpdateConstraints() const
{
    // Climbs by hand because `layoutRoot` is not const.
    const View* root = this;
    while (Ref<View> up = root->superview())
        root = up.get();
    return root->m_layoutEngine && root->m_layoutEngine->needsUpdateConstraints();
}

void View::setNeedsUpdateConstraints(bool needsUpdate)
{
    // The mark belongs to the whole tree, so one view cannot clear it and false does nothing.
    if (needsUpdate)
        layoutEngine(true)->setNeedsUpdateConstraints();
}

// Works on the whole tree from its root, whichever view it is called on.
void View::layoutSubtreeIfNeeded()
{
    Ref<View> root = layoutRoot();
    // Shared ownership is needed here: a `layout()` override may put the root into another tree,
    // and `insertSubview` then resets its engine.
    std::shared_ptr<LayoutEngine> engine = root->m_layoutEngine;
    if (!engine)
        return;
    // The constraint pass comes before the `layout()` calls, so an override works from its result.
    if (engine->needsPass())
        engine->layout(*root);
    if (!engine->takeLayoutRequest())
        return;
    // The queue grows while it is walked, so it is read by index and each entry is copied out.
    // Parents come before their subviews, which lets a parent's `layout()` place them before their
    // own turn.
    std::vector<Ref<View>> queue { root };
    for (std::size_t i = 0; i < queue.size(); ++i) {
        Ref<View> view = queue[i];
        if (view->m_needsLayout) {
            // Cleared before the call, so a `setNeedsLayout` made inside `layout()` is not wiped
            // out.
            view->m_needsLayout = false;
            view->layout();
        }
        // The subviews are read after `layout()`, so any it adds are visited in this same pass.
        for (const Ref<View>& sub : view->subviews())
            queue.push_back(sub);
    }
}

void View::layout()
{
}

void View::removeConstraints(const std::vector<Ref<LayoutConstraint>>& constraints)
{
    // The list must not be this view's own `m_constraints`, which shrinks as the loop runs.
    for (const Ref<LayoutConstraint>& constraint : constraints)
        removeConstraint(constraint);
}

void View::setNextKeyView(const Ref<View>& view)
{
    m_nextKeyView = view;
    // Linking both directions in one call lets `previousValidKeyView` walk back along the same
    // path.
    if (view)
        view->m_previousKeyView = selfAs<View>();
}

bool View::canBecomeKeyView() const
{
    return acceptsFirstResponder() && !isHiddenOrHasHiddenAncestor();
}

namespace {

    Ref<View> firstValidAlong(const View& start, Ref<View> (View::*step)() const)
    {
        // Key views often form a ring, so the views passed are remembered and the walk ends with
        // null on meeting one again. The whole list is checked because a path such as A, B, C, B
        // never comes back to its start. The start itself is never the result.
        std::vector<const View*> seen { &start };
        for (Ref<View> candidate = (start.*step)(); candidate; candidate = (candidate.get()->*step)()) {
            if (std::find(seen.begin(), seen.end(), candidate.get()) != seen.end())
                return nullptr;
            if (candidate->canBecomeKeyView())
                return candidate;
            seen.push_back(candidate.get());
        }
        return nullptr;
    }

} // namespace

Ref<View> View::nextValidKeyView() const
{
    return firstValidAlong(*this, &View::nextKeyView);
}

Ref<View> View::previousValidKeyView() const
{
    return firstValidAlong(*this, &View::previousKeyView);
}

std::string View::treeDescription() const
{
    std::string text;
    // A lambda cannot call itself by name, so it is held in a `std::function` that it captures by
    // reference. Each level indents by two spaces, so a view at depth 2 starts after four.
    std::function<void(const View&, int)> describe = [&](const View& view, int depth) {
        text += std::string(static_cast<std::size_t>(depth) * 2, ' ') + view.className() + " "
            + stringFromRect(view.frame());
        if (view.isHidden())
            text += " hidden";
        text += "\n";
        for (const Ref<View>& sub : view.subviews())
            describe(*sub, depth + 1);
    };
    describe(*this, 0);
    return text;
}

} // namespace plat
