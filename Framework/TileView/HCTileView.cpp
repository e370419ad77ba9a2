// The tile view's fields, delegate, background views, layout pass, fitting to the scroll view,
// resize to fit, spacing, orientation and the animation queue.
#include "Framework/TileView/HCTileView.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"

#include <cmath>

// Keeps tiles end to end along one axis, each wrapped in a background view sized as the tile's own
// view plus the spacing. The layout pass adds up the backgrounds' lengths, fits the tile view to
// them, then either sets each new frame at once or queues it for the shared view animation. A
// background whose size changes asks its tile view for a layout from that tile on, so the
// disableLayout flag stops such requests while a pass or an orientation change is under way. Calls
// to the base View::setFrame skip the overrides here where a refit or layout must not follow.
HC_DEFINE_CLASS(HCTileView)
HC_DEFINE_CLASS(HCTileBackgroundView)

namespace {

// Returns a reference so callers can assign through it: along(size, 1) = 50 sets the height. An
// orientation other than 1 counts as a row.
double& along(plat::Size& size, std::uint32_t orientation)
{
    return orientation == 1 ? size.height : size.width;
}
double& across(plat::Size& size, std::uint32_t orientation)
{
    return orientation == 1 ? size.width : size.height;
}
double& alongOrigin(plat::Point& point, std::uint32_t orientation)
{
    return orientation == 1 ? point.y : point.x;
}

// Halves rounded down after conversion to single precision, as the placement always has.
double halfDown(double value)
{
    // The floor goes towards minus infinity, so 5 gives 2 and -1 gives -1.
    return std::floor(static_cast<float>(value * 0.5));
}

} // namespace

// --- HCTileBackgroundView ---

plat::Ref<HCTileBackgroundView> HCTileBackgroundView::create(const plat::Ref<HCTile>& tile)
{
    auto view = plat::makeObject<HCTileBackgroundView>(plat::Rect {});
    view->initWithTile(tile);
    return view;
}

plat::Ref<HCTileBackgroundView> HCTileBackgroundView::createWithCoder(plat::Coder& coder)
{
    // Yields null when the archive cannot be read; the half-read view is then released.
    auto view = plat::makeObject<HCTileBackgroundView>(plat::Rect {});
    return view->initWithCoder(coder) ? view : nullptr;
}

void HCTileBackgroundView::initWithTile(const plat::Ref<HCTile>& tile)
{
    setAutoresizesSubviews(false);
    // Nothing watches these frames, and a layout moves every one of them: a notice per move
    // would make an insertion at the front cost a pass over every observer per tile.
    setPostsFrameChangedNotifications(false);
    // Held weakly, so the methods below lock it first and cope with a tile that is gone.
    m_tile = tile;
    if (!tile)
        return;
    plat::Ref<plat::View> content = tile->view();
    plat::Ref<HCTileView> owner = tile->tileView();
    if (!content)
        return;
    // Read before the view is moved in here: its origin becomes the background's origin, and its
    // size grows by the spacing. A 100 x 20 view with a spacing of (0, 2) gives a 100 x 22
    // background.
    plat::Rect frame = content->frame();
    const plat::Size spacing = owner ? owner->intertileSpacing() : plat::Size {};
    frame.size.width += spacing.width;
    frame.size.height += spacing.height;
    // A collapsed tile gives up the length of its expandable part, which is hidden. With no owner
    // the tile is measured as in a column.
    if (!tile->isExpanded()) {
        if (plat::Ref<plat::View> expandable = tile->expandableView()) {
            const std::uint32_t axis = owner ? owner->orientation() : 1;
            plat::Size extent = expandable->frame().size;
            along(frame.size, axis) -= along(extent, axis);
            expandable->setHidden(true);
        }
    }
    // The base setter is used because the override would already find the tile and its owner,
    // resize the tile's view and start a layout while the background is still being set up.
    View::setFrame(frame);
    content->removeFromSuperview();
    addSubview(content);
    content->setFrameOrigin({ 0, 0 });
}

// Separates moves from resizes. A pure move, which is what a layout mostly does, stops after the
// base call; a resize also refits the tile's view, and lays out the tiles from this one on if both
// sides are positive.
void HCTileBackgroundView::setFrame(const plat::Rect& frame)
{
    const plat::Size size = frame.size;
    // Compared before the base call, which overwrites the old size.
    const bool resized = size != this->frame().size;
    const bool changed = size.width > 0 && size.height > 0 && resized;
    View::setFrame(frame);
    plat::Ref<HCTile> tile = m_tile.lock();
    plat::Ref<HCTileView> owner = tile ? tile->tileView() : nullptr;
    plat::Ref<plat::View> content = tile ? tile->m_view : nullptr;
    // Until its size changes for the first time, the tile's view stays at (0, 0).
    if (!resized || !owner || !content)
        return;
    const plat::Size spacing = owner->intertileSpacing();
    // Centres the view in the spacing: with a spacing of (4, 2), a 104 x 22 background puts a 100
    // x 20 view at (2, 1).
    content->setFrame({ { halfDown(spacing.width), halfDown(spacing.height) },
        { size.width - spacing.width, size.height - spacing.height } });
    if (changed) {
        setNeedsDisplay(true);
        // Ignored when a layout pass made this change itself, since that pass has disableLayout
        // set.
        owner->layoutTilesStartingAtIndex(owner->indexOfTile(tile));
    }
}

// Rebuilds the size from the tile's view and the current spacing, so the owner must store the new
// spacing first. The resize then runs through setFrame, which takes the same spacing off again and
// leaves the view's size as it was.
void HCTileBackgroundView::updateSpacing()
{
    plat::Ref<HCTile> tile = m_tile.lock();
    plat::Ref<HCTileView> owner = tile ? tile->tileView() : nullptr;
    if (!owner || !tile->m_view)
        return;
    const plat::Size spacing = owner->intertileSpacing();
    const plat::Size content = tile->m_view->frame().size;
    setFrameSize({ content.width + spacing.width, content.height + spacing.height });
}

// The tile's view decides the mask. Reading it here also copies it into the background, so this
// getter can change state; with no tile or view the background's own mask is returned.
std::uint64_t HCTileBackgroundView::autoresizingMask()
{
    plat::Ref<HCTile> tile = m_tile.lock();
    if (!tile || !tile->m_view)
        return View::autoresizingMask();
    const std::uint64_t mask = tile->m_view->autoresizingMask();
    // Stored through the base class, because the override would write the mask back to the tile's
    // view.
    if (View::autoresizingMask() != mask)
        View::setAutoresizingMask(mask);
    return mask;
}

void HCTileBackgroundView::setAutoresizingMask(std::uint64_t mask)
{
    View::setAutoresizingMask(mask);
    if (plat::Ref<HCTile> tile = m_tile.lock(); tile && tile->m_view)
        tile->m_view->setAutoresizingMask(mask);
}

void HCTileBackgroundView::drawRect(const plat::Rect& dirtyRect)
{
    plat::Ref<HCTile> tile = m_tile.lock();
    if (plat::Ref<HCTileView> owner = tile ? tile->tileView() : nullptr)
        owner->drawBackgroundForTile(tile, dirtyRect);
}

// --- HCTileView: construction ---

HCTileView::HCTileView(const plat::Rect& frame)
    : View(frame)
{
}

plat::Ref<HCTileView> HCTileView::create(const plat::Rect& frame)
{
    auto view = plat::makeObject<HCTileView>(frame);
    view->_commonInit();
    return view;
}

// Creates both animations and makes this view their delegate. Methods such as setAnimationEnabled
// and the layout use them without a null check, so this has to run before those are called.
void HCTileView::_commonInit()
{
    m_flags.animationEnabled = 1;
    m_selectedTileIndexes = {};
    m_hasSelectedTileIndexes = true;
    m_selectedTileIndex = plat::NotFound;
    // The layout returns early while this holds a real index, so it has to start as NotFound.
    m_dragSourceIndexIfMoving = plat::NotFound;
    m_dropIndex = plat::NotFound;
    m_draggingSourceOperationMaskForLocal = plat::DragOperationMask::Every;
    m_draggingSourceOperationMaskForNonLocal = plat::DragOperationMask::None;
    m_pendingAnimations.reserve(10);
    m_viewAnimation = plat::ViewAnimation::create({});
    m_viewAnimation->setDuration(0.3);
    // Layout goes on while the tiles move: the animation runs on the run loop's timers.
    m_viewAnimation->setAnimationBlockingMode(plat::AnimationBlockingMode::Nonblocking);
    m_viewAnimation->setDelegate(self());
    m_slidingAnimation = HCSlidingAnimation::create();
    m_slidingAnimation->setDelegate(self());
}

HCTileView::~HCTileView()
{
    for (const plat::Ref<HCTile>& tile : m_tiles) {
        // Tiles are shared references and may outlive this view, so their link back to it is
        // cleared.
        tile->_setTileView(nullptr);
        if (tile->m_background)
            tile->m_background->removeFromSuperview();
    }
    m_scrollViewObservation.reset();
    // Absent when reading the view from an archive failed early.
    if (m_viewAnimation) {
        // Its delegate is already gone, so the stop tells nobody.
        m_viewAnimation->stop();
    }
    if (m_slidingAnimation)
        m_slidingAnimation->stop();
}

void HCTileView::awakeFromNib()
{
    layoutTiles();
    _updateOriginalNextKeyView();
}

void HCTileView::setDelegate(const plat::Ref<plat::Object>& delegate)
{
    if (delegate == m_delegate.lock())
        return;
    // The delegate is asked once which calls it implements and the answers are kept as flags.
    // Setting the same delegate again returns above and does not ask anew.
    m_delegate = delegate;
    HCTileViewDelegate* d = delegateInterface();
    // With a null delegate, or one that does not adopt the interface, d is null and the answers
    // are all false.
    auto has = [d](HCTileViewDelegateCall call) { return d && d->implementsTileViewDelegateCall(call); };
    using Call = HCTileViewDelegateCall;
    m_flags.delegateShouldSelectTile = has(Call::ShouldSelectTile);
    m_flags.delegateCanReorderTile = has(Call::CanReorderTile);
    m_flags.delegateCanMoveTile = has(Call::CanMoveTile);
    m_flags.delegateDidMoveTile = has(Call::DidMoveTile);
    m_flags.delegateDidRemoveTile = has(Call::DidRemoveTile);
    m_flags.delegateCanWriteTiles = has(Call::WriteTiles);
    m_flags.delegateSlideBackDragImage = has(Call::DragImageShouldSlideBack);
    m_flags.delegateCanValidateDrop = has(Call::ValidateDrop);
    m_flags.delegateCanAcceptDrop = has(Call::AcceptDrop);
    m_flags.delegateDraggingGap = has(Call::LengthOfDraggingGap);
    m_flags.delegateDraggingEnded = has(Call::DraggingEnded);
}

HCTileViewDelegate* HCTileView::delegateInterface() const
{
    // The raw pointer does not keep the delegate alive; a caller needs its own reference for as
    // long as it uses the pointer.
    return dynamic_cast<HCTileViewDelegate*>(m_delegate.lock().get());
}

void HCTileView::checkIndex(std::uint64_t index, std::uint64_t count) const
{
    // Valid indexes run from 0 to count - 1, so with a count of 0 any index raises.
    if (index >= count)
        plat::raiseIndexBeyondBounds(*this, index, count);
}

double HCTileView::axisExtent(const plat::Rect& rect) const
{
    return orientation() == 1 ? rect.size.height : rect.size.width;
}

void HCTileView::redisplayBackgroundOf(const plat::Ref<HCTile>& tile)
{
    if (tile && tile->m_background)
        tile->m_background->setNeedsDisplay(true);
}

// --- Layout ---

void HCTileView::setOrientation(std::uint32_t orientation)
{
    // Cut to the two bits the flag field can hold, so the comparison below sees the value that
    // would be stored.
    orientation &= 3;
    if (orientation == m_flags.tileOrientation)
        return;
    m_flags.tileOrientation = orientation;
    // Each background resized in the loop would otherwise start a layout while some tiles still
    // have their old direction. One full layout follows at the end, after the flag is cleared.
    m_flags.disableLayout = 1;
    using namespace plat::AutoresizingMask;
    for (const plat::Ref<HCTile>& tile : _allTiles()) {
        plat::Ref<HCTileBackgroundView> background = tile->_backgroundView();
        plat::Ref<plat::View> content = tile->view();
        if (!background || !content)
            continue;
        // Copied before the background changes, since resizing the background resizes this view
        // too.
        const plat::Rect v = content->frame();
        const plat::Rect f = frame();
        std::uint64_t mask = background->autoresizingMask();
        if (orientation == 1) {
            // A view that stretched across the row must now stretch across the column, so the
            // height bit is traded for the width bit. Other bits are kept.
            if (mask & HeightSizable)
                background->setAutoresizingMask((mask & ~HeightSizable) | WidthSizable);
            // The tile's width along the row becomes its height in the column: an 80 x 20 view
            // gets a background 80 high and as wide as the tile view.
            background->setFrame({ v.origin, { f.size.width, v.size.width } });
        } else {
            if (mask & WidthSizable)
                background->setAutoresizingMask((mask & ~WidthSizable) | HeightSizable);
            background->setFrame({ v.origin, { v.size.height, f.size.height } });
        }
    }
    _didChangeOrientation();
    if (plat::Ref<plat::ScrollView> scrollView = m_scrollView.lock()) {
        // The scrollers are swapped only if the one for the new direction is missing; otherwise
        // both stay as they are.
        if (orientation == 0 && !scrollView->hasHorizontalScroller()) {
            scrollView->setHasHorizontalScroller(true);
            scrollView->setHasVerticalScroller(false);
        } else if (orientation == 1 && !scrollView->hasVerticalScroller()) {
            scrollView->setHasVerticalScroller(true);
            scrollView->setHasHorizontalScroller(false);
        }
    }
    m_flags.disableLayout = 0;
    layoutTiles();
}

void HCTileView::setIntertileSpacing(plat::Size spacing)
{
    if (spacing == m_spacing)
        return;
    // Stored before the loop, because updateSpacing and the background's setFrame both read it
    // back from here.
    m_spacing = spacing;
    for (const plat::Ref<HCTile>& tile : _allTiles())
        if (tile->m_background)
            tile->m_background->updateSpacing();
}

void HCTileView::setFrame(const plat::Rect& frame)
{
    // Only a change of size refits the tiles; moving the tile view leaves them alone.
    const bool changed = frame.size != this->frame().size;
    View::setFrame(frame);
    if (changed)
        _autoresizeTiles();
}

void HCTileView::viewDidMoveToSuperview()
{
    View::viewDidMoveToSuperview();
    plat::Ref<plat::ScrollView> scrollView = enclosingScrollView();
    if (scrollView == m_scrollView.lock())
        return;
    // The old scroll view's observer is dropped first, including when the view has left a scroll
    // view and no new one follows.
    m_scrollViewObservation.reset();
    m_scrollView = scrollView;
    if (!scrollView)
        return;
    // The callback holds the view weakly: the view owns the observation, so a strong reference
    // would form a cycle and keep it alive.
    plat::Weak<HCTileView> weak = selfAs<HCTileView>();
    m_scrollViewObservation = plat::NotificationCenter::defaultCenter()->addObserver(
        plat::ViewFrameDidChangeNotification, scrollView, [weak](const plat::Notification&) {
            if (plat::Ref<HCTileView> view = weak.lock())
                view->_adjustSizeToFitSuperview();
        });
    _adjustSizeToFitSuperview();
}

void HCTileView::viewDidEndLiveResize()
{
    View::viewDidEndLiveResize();
    _adjustSizeToFitSuperview();
}

// Makes the tile view fill at least the visible area. The test against the content size also lets
// it shrink back: in a column with 300 of tiles, a view 500 high and a visible height of 400, the
// height becomes 400. With 600 of tiles in a view 600 high nothing changes and the content
// scrolls.
void HCTileView::_adjustSizeToFitSuperview()
{
    plat::Ref<plat::ScrollView> scrollView = m_scrollView.lock();
    if (!scrollView)
        return;
    const plat::Size visible = scrollView->contentSize();
    if (orientation() == 0) {
        if (visible.width > bounds().size.width || visible.width > m_contentSize.width)
            setFrameSize(visible);
    } else if (visible.height > bounds().size.height || visible.height > m_contentSize.height) {
        // The base setter keeps this change from refitting the tiles through setFrame.
        View::setFrame({ frame().origin, visible });
    }
}

void HCTileView::_autoresizeTiles()
{
    if (m_flags.tileAutoresizingStyle == 1)
        _resizeTilesToFit();
}

// Shares the visible length equally among all tiles, those being removed included, and gives each
// the full size across. A tile without a background is skipped, but its share still counts.
void HCTileView::_resizeTilesToFit()
{
    plat::Ref<plat::ScrollView> scrollView = m_scrollView.lock();
    plat::Size available = scrollView ? scrollView->contentSize() : bounds().size;
    // A running animation is brought to its end first, so it does not go on moving the frames set
    // below.
    if (m_viewAnimation->isAnimating())
        _finishAnimations();
    const std::uint32_t axis = orientation();
    // Keeps room for the gap of a dragged item, so the tiles share only what is left.
    if (m_draggedItemLength != 0)
        along(available, axis) -= m_draggedItemLength;
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    // With no tiles there is nothing to share out, but the layout and redisplay still happen.
    if (!all.empty()) {
        const double total = along(available, axis);
        const double length = std::floor(static_cast<float>(total / static_cast<double>(all.size())));
        for (std::size_t i = 0; i < all.size(); ++i) {
            plat::Ref<HCTileBackgroundView> background = all[i]->_backgroundView();
            if (!background)
                continue;
            plat::Size size = available;
            // The last tile takes what rounding down left over: 3 tiles in 100 get 33, 33 and 34.
            along(size, axis) = i + 1 == all.size() ? total - static_cast<double>(all.size() - 1) * length : length;
            if (size != background->frame().size) {
                background->setFrameSize(size);
                background->setNeedsDisplay(true);
            }
        }
    }
    layoutTiles();
    setNeedsDisplay(true);
}

// Places the tiles from index on and leaves earlier ones in place, though their lengths still
// count. Lengths of 30, 20 and 50 give positions 0, 30 and 50. NotFound means from the start.
// Nothing happens while layout is disabled or a tile is being moved.
void HCTileView::layoutTilesStartingAtIndexAnimate(std::uint64_t index, bool animate)
{
    if (m_flags.disableLayout)
        return;
    const bool animated = animate && _shouldAnimate();
    std::uint64_t start = index == plat::NotFound ? 0 : index;
    if (m_dragSourceIndexIfMoving != plat::NotFound)
        return;
    // Set before any frame is touched, because a background whose size changes asks for a layout
    // and would re-enter this method. Both early returns come before it, so neither leaves layout
    // switched off.
    m_flags.disableLayout = 1;
    m_slidingAnimation->stop();
    const std::uint32_t axis = orientation();
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    double cross = 0;
    // While tiles are being removed the view keeps its present size; it is fitted to the tiles'
    // total length only when none are left in that list.
    if (m_scrollView.lock() && m_tilesBeingRemoved.empty()) {
        double length = 0;
        for (const plat::Ref<HCTile>& tile : all)
            if (tile->m_background)
                length += axisExtent(tile->m_background->frame());
        plat::Size wanted = frame().size;
        along(wanted, axis) = length;
        if (wanted != frame().size) {
            // Uses the base setter so that setFrame does not refit the tiles in the middle of the
            // pass. As the view's size changed, all tiles are then checked from the first.
            View::setFrame({ frame().origin, wanted });
            start = 0;
        }
        // Recorded before the view is stretched to the visible area, so it holds the tiles' real
        // length: with 300 of tiles and 400 visible, this is 300 while the frame grows to 400.
        m_contentSize = frame().size;
        plat::Size size = frame().size;
        cross = across(size, axis);
    } else {
        plat::Size size = frame().size;
        cross = across(size, axis);
    }
    _adjustSizeToFitSuperview();
    double position = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const plat::Ref<HCTile>& tile = all[i];
        // A tile being removed takes no room, so the ones after it close up.
        if (std::find(m_tilesBeingRemoved.begin(), m_tilesBeingRemoved.end(), tile) != m_tilesBeingRemoved.end())
            continue;
        plat::Ref<HCTileBackgroundView> background = tile->m_background;
        if (!background)
            continue;
        plat::Rect target = background->frame();
        across(target.size, axis) = cross;
        alongOrigin(target.origin, axis) = position;
        // Advanced before the check against start, so the first tile placed lands after the
        // skipped ones.
        position += axisExtent(target);
        if (i < start)
            continue;
        if (animated) {
            // A hidden background goes straight to its place; its frame then equals the target and
            // no animation is queued for it.
            if (background->isHidden())
                background->setFrame(target);
            if (target != background->frame())
                addAnimation({ background, std::nullopt, target, plat::ViewAnimationEffect::None });
        } else if (target != background->frame()) {
            background->setFrame(target);
            setNeedsDisplayInRect(target);
        }
        // With this style a background is redrawn even if its frame did not change.
        if (m_flags.backgroundStyle == 1)
            background->setNeedsDisplay(true);
    }
    m_flags.disableLayout = 0;
    // Starts the whole queue, including animations added earlier by other callers of addAnimation.
    if (animated)
        performAnimations();
}

void HCTileView::scrollTileToVisible(const plat::Ref<HCTile>& tile)
{
    if (tile && tile->m_background)
        scrollRectToVisible(tile->m_background->frame());
}

// Tests the backgrounds, so a click in the spacing counts as a hit on the tile it belongs to.
// Tiles being removed are tested too; null means no tile was hit.
plat::Ref<HCTile> HCTileView::_tileAtPoint(plat::Point point) const
{
    for (const plat::Ref<HCTile>& tile : _allTiles())
        if (tile->m_background && mouseInRect(point, tile->m_background->frame()))
            return tile;
    return nullptr;
}

// --- Animation ---

void HCTileView::setAnimationEnabled(bool enabled)
{
    m_flags.animationEnabled = enabled;
    // Moves already running are taken to their end at once, not left to play out.
    if (!enabled && m_viewAnimation->isAnimating())
        _finishAnimations();
}

// Requires a window, no hidden ancestor and the flag; otherwise the layout sets frames directly.
bool HCTileView::_shouldAnimate() const
{
    return window() != nullptr && !isHiddenOrHasHiddenAncestor() && m_flags.animationEnabled;
}

void HCTileView::addAnimation(plat::ViewAnimationTarget description)
{
    // Only queues the move; nothing changes until performAnimations starts the queue.
    m_pendingAnimations.push_back(std::move(description));
}

void HCTileView::performAnimations()
{
    if (m_pendingAnimations.empty())
        return;
    if (!_shouldAnimate()) {
        _finishAnimations();
        return;
    }
    // The earlier moves are brought to their end frames before their list is replaced.
    if (m_viewAnimation->isAnimating())
        _finishAnimations();
    m_viewAnimation->setViewAnimations(std::move(m_pendingAnimations));
    // A moved-from vector has no specified content, so it is cleared before it is used again.
    m_pendingAnimations.clear();
    m_viewAnimation->start();
}

void HCTileView::_finishAnimations()
{
    if (!m_viewAnimation->isAnimating())
        return;
    // Progress is set to the end before stopping; a stop alone would leave the views part of the
    // way.
    m_viewAnimation->setCurrentProgress(1.0);
    m_viewAnimation->stop();
}
