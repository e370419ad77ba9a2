// Reordering tiles by dragging along the axis, dragging tiles out, and drops from elsewhere.
#include "Framework/TileView/HCTileView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Cursor.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Pasteboard.h"
#include "Platform/UI/Window.h"

#include <cmath>

namespace {

// Orientation 1 is a column and measures along y; a row measures along x. The drag code works with
// this single coordinate so that it needs few branches on the orientation.
double alongPoint(plat::Point point, std::uint32_t orientation)
{
    return orientation == 1 ? point.y : point.x;
}
// Writable counterpart of alongPoint. The reference points into the caller's own point, so adding
// to it moves that point along the axis and leaves the other coordinate as it was.
double& alongPointRef(plat::Point& point, std::uint32_t orientation)
{
    return orientation == 1 ? point.y : point.x;
}

// The event leaves the queue, so a caller that only wants to look ahead has to post it back. A
// null result means that nothing matched before `until`.
plat::Ref<plat::Event> takeEvent(plat::EventMask mask, double until, std::string_view mode)
{
    return plat::EventQueue::shared().nextEvent(mask, until, mode, plat::Dequeue::Yes);
}

} // namespace

// Tells a click from a drag by reading mouse events until the button comes up, the pointer has
// moved far enough on either axis, or `expiration` passes. Only enough movement gives true. With
// limits of 10 and 10, a move of (9, 9) is still a click, while (10, 0) begins a drag. The events
// that matter go back to the front of the queue for whoever tracks the mouse next.
bool HCTileView::_dragShouldBeginFromMouseDown(
    const plat::Ref<plat::Event>& mouseDown, double expiration, double xHysteresis, double yHysteresis)
{
    if (!mouseDown || mouseDown->type() != plat::EventType::LeftMouseDown)
        return false;
    const plat::EventMask mask = plat::eventMask(plat::EventType::LeftMouseUp, plat::EventType::LeftMouseDragged);
    plat::Ref<plat::Event> first;
    plat::Ref<plat::Event> lastBelow;
    plat::Ref<plat::Event> deciding;
    bool begins = false;
    while (plat::Ref<plat::Event> event = takeEvent(mask, expiration, plat::EventTrackingRunLoopMode)) {
        if (!first)
            first = event;
        // A release before the limit is reached settles it as a click, and `begins` stays false.
        // On a timeout the loop ends with `deciding` still null.
        if (event->type() == plat::EventType::LeftMouseUp) {
            deciding = event;
            break;
        }
        const plat::Point a = event->locationInWindow();
        const plat::Point b = mouseDown->locationInWindow();
        if (std::abs(a.x - b.x) >= xHysteresis || std::abs(a.y - b.y) >= yHysteresis) {
            deciding = event;
            begins = true;
            break;
        }
        // Just the newest movement below the limit is kept; the ones between it and the first
        // event are dropped.
        lastBelow = event;
    }
    // Events are collected in the order they arrived, and the comparisons with `first` keep one
    // event from being posted twice. Drags A, B and C with C over the limit go back as A, C; drags
    // A and B followed by a release U go back as A, B, U.
    std::vector<plat::Ref<plat::Event>> back;
    if (first)
        back.push_back(first);
    // Once a drag begins, the deciding event carries a newer position, so the last one below the
    // limit is not needed.
    if (!begins && lastBelow && lastBelow != first)
        back.push_back(lastBelow);
    if (deciding && deciding != first)
        back.push_back(deciding);
    plat::EventQueue::shared().postEventsAtStart(back);
    // Kept for mouseDown, which takes the direction of the movement from it. It is cleared for a
    // click so that no event of an earlier drag lingers.
    m_dragBeganEvent = begins ? deciding : nullptr;
    return begins;
}

// Limits the frame along the axis only; the cross coordinate passes through. In bounds from 0 to
// 300, a tile 100 long proposed at 250 comes back at 200, and one proposed at -20 comes back at 0.
plat::Rect HCTileView::_constrainProposedTileFrame(const plat::Rect& proposed) const
{
    plat::Rect frame = proposed;
    const plat::Rect b = bounds();
    if (orientation() == 1) {
        if (frame.origin.y < b.origin.y)
            frame.origin.y = b.origin.y;
        else if (frame.origin.y + frame.size.height > b.origin.y + b.size.height)
            frame.origin.y = b.origin.y + b.size.height - frame.size.height;
    } else {
        if (frame.origin.x < b.origin.x)
            frame.origin.x = b.origin.x;
        else if (frame.origin.x + frame.size.width > b.origin.x + b.size.width)
            frame.origin.x = b.origin.x + b.size.width - frame.size.width;
    }
    return frame;
}

// Waits without a time limit for the next drag, release or periodic event. If the queue yields
// nothing, the event passed in is returned, so the caller always has one to go on with as long as
// it passed one.
plat::Ref<plat::Event> HCTileView::_lastDraggedOrUpEventFollowing(const plat::Ref<plat::Event>& event)
{
    const plat::EventMask mask
        = plat::eventMask(plat::EventType::LeftMouseUp, plat::EventType::LeftMouseDragged, plat::EventType::Periodic);
    plat::Ref<plat::Event> next = takeEvent(mask, plat::DistantFuture, plat::DefaultRunLoopMode);
    if (!next)
        return event;
    // DistantPast makes these reads return at once when no drag is queued. The mask takes drags
    // alone, so a waiting release stays queued and ends the caller's loop on the next call.
    if (next->type() == plat::EventType::LeftMouseDragged) {
        // Queued drags are merged into the last one, so a slow display does not fall behind.
        while (plat::Ref<plat::Event> more = takeEvent(plat::eventMask(plat::EventType::LeftMouseDragged),
                   plat::DistantPast, plat::EventTrackingRunLoopMode))
            next = more;
    }
    return next;
}

// Runs its own event loop until the button comes up. The tile's background follows the pointer
// while _setDropIndex and _slideTilesIntoPlace move the others aside, and the real move is made
// once, at the end. Those helpers read m_dragSourceIndexIfMoving, m_dropIndex and
// m_draggedItemLength, so the three must be set before the loop and cleared after it.
void HCTileView::_reorderTile(const plat::Ref<HCTile>& tile, const plat::Ref<plat::Event>& mouseDown)
{
    plat::Ref<HCTileBackgroundView> background = tile->_backgroundView();
    if (!background)
        return;
    const std::uint32_t axis = orientation();
    const plat::Rect start = background->frame();
    // Held for the whole loop so that cursor rects are enabled again on the same window on which
    // they were disabled.
    plat::Ref<plat::Window> win = window();
    if (win)
        win->disableCursorRects();
    plat::Cursor::arrowCursor()->set();
    m_draggedItemLength = axisExtent(start);
    // Both indexes start at the tile's own place, so the gap begins where the tile was and
    // _setDropIndex has nothing to do until the pointer reaches another slot.
    m_dragSourceIndexIfMoving = m_dropIndex = _absoluteIndexOfTile(tile);
    // Taking the background out and adding it again makes it the last subview, which draws it
    // above the tiles it passes over.
    background->removeFromSuperview();
    addSubview(background);
    // The arrow bezel of a tile depends on its neighbours, and a tile being moved is drawn without
    // its arrow, so both sides need drawing again as well.
    if (m_flags.dividerStyle == 2) {
        redisplayBackgroundOf(tile);
        redisplayBackgroundOf(_tileBeforeIndex(m_dragSourceIndexIfMoving, true));
        redisplayBackgroundOf(_tileAfterIndex(m_dragSourceIndexIfMoving, true));
    }
    // Distances are measured from this starting point and applied to the frame in `start`, not to
    // the current frame. Clamping at an edge therefore leaves no error behind when the pointer
    // comes back.
    const double s = alongPoint(convertPointFromView(mouseDown->locationInWindow(), nullptr), axis);
    // Periodic events wake the loop while the pointer rests. If autoscroll has moved the view, the
    // same window location converts to a new local point, `d` changes and the tile keeps up.
    plat::EventQueue::shared().startPeriodicEvents(0.1, 0.1);
    plat::Ref<plat::Event> current = mouseDown;
    plat::Ref<plat::Event> pointer = mouseDown;
    double previous = 0;
    while (true) {
        // A periodic event says nothing about the pointer, so the last mouse event goes on
        // supplying the location.
        if (current->type() != plat::EventType::Periodic)
            pointer = current;
        const plat::Point location = convertPointFromView(pointer->locationInWindow(), nullptr);
        const double d = alongPoint(location, axis) - s;
        if (d != previous) {
            plat::Point probe = location;
            plat::Rect proposal = start;
            alongPointRef(proposal.origin, axis) += d;
            const plat::Rect constrained = _constrainProposedTileFrame(proposal);
            const double kStart = alongPoint(constrained.origin, axis);
            const double pStart = alongPoint(proposal.origin, axis);
            // When the frame was held back at an edge, the probe moves to that edge of the tile so
            // that the end slots can be reached. With bounds from 0 to 300 and a tile 100 long, a
            // proposal at -30 probes at 0, and one at 250 probes at 300.
            if (kStart > pStart)
                alongPointRef(probe, axis) = kStart;
            else if (kStart < pStart)
                alongPointRef(probe, axis) = kStart + axisExtent(constrained);
            // The old area has to be marked before the background moves, while frame() still
            // returns it.
            setNeedsDisplayInRect(background->frame());
            setFrameOriginWithRedraw(background, constrained.origin);
            _setDropIndex(_dropIndexFromLocalPoint(probe));
            autoscroll(pointer);
        }
        current = _lastDraggedOrUpEventFollowing(pointer);
        previous = d;
        // The release ends the loop before its own location is used, so the drop index set by the
        // last event handled stands.
        if (current->type() == plat::EventType::LeftMouseUp)
            break;
    }
    plat::EventQueue::shared().stopPeriodicEvents();
    // The drop index must be read here, before it is cleared below. NotFound in both indexes is
    // what the layout and drawing code takes as no gap and no tile being moved.
    moveTileToIndex(tile, m_dropIndex);
    m_dropIndex = plat::NotFound;
    m_dragSourceIndexIfMoving = plat::NotFound;
    m_draggedItemLength = 0;
    if (win)
        win->enableCursorRects();
    layoutTiles();
    setNeedsDisplay(true);
    m_slidingAnimation->resume();
}

// Finds the first tile whose middle lies beyond the point and returns its index, or the number of
// tiles when the point is past them. A tile being moved is left out of the search, because its
// background follows the pointer.
std::uint64_t HCTileView::_dropIndexFromLocalPoint(plat::Point point) const
{
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    if (all.empty())
        return 0;
    const std::uint32_t axis = orientation();
    std::uint64_t i = 0;
    for (; i < all.size(); ++i) {
        if (i == m_dragSourceIndexIfMoving || !all[i]->m_background)
            continue;
        const plat::Rect f = all[i]->m_background->frame();
        const double middle = alongPoint(f.origin, axis) + axisExtent(f) * 0.5;
        if (middle > alongPoint(point, axis))
            break;
    }
    // The result counts as if the moved tile were already lifted out. With tile 0 moving and tiles
    // 1 and 2 centred at 150 and 250, a point at 160 stops at 2, which becomes 1: the place just
    // after tile 1.
    if (m_dragSourceIndexIfMoving != plat::NotFound && m_dragSourceIndexIfMoving < i)
        --i;
    return i;
}

std::uint64_t HCTileView::_dropIndexFromDraggingInfo(plat::DraggingInfo& info) const
{
    return _dropIndexFromLocalPoint(convertPointFromView(info.draggingLocation(), nullptr));
}

void HCTileView::redisplayNeighboursOfGap(std::uint64_t dropIndex)
{
    if (dropIndex == plat::NotFound)
        return;
    redisplayBackgroundOf(_tileBeforeIndex(dropIndex, true));
    redisplayBackgroundOf(_tileAfterIndex(dropIndex, true));
}

// Moves the gap to a new index. During a reorder the delegate may refuse, and the gap then stays
// at the last index it allowed. The delegate is asked before the index is compared, so it can be
// asked about the same index repeatedly.
void HCTileView::_setDropIndex(std::uint64_t index)
{
    if (m_dragSourceIndexIfMoving != plat::NotFound && m_flags.delegateCanMoveTile) {
        const std::vector<plat::Ref<HCTile>> all = _allTiles();
        if (HCTileViewDelegate* d = delegateInterface(); d && m_dragSourceIndexIfMoving < all.size())
            if (!d->tileViewCanMoveTileToIndex(*this, *all[m_dragSourceIndexIfMoving], index))
                return;
    }
    if (index == m_dropIndex)
        return;
    // The neighbours of the old gap are looked up from m_dropIndex, so this must come before the
    // assignment.
    if (m_flags.dividerStyle == 2) {
        redisplayNeighboursOfGap(m_dropIndex);
        redisplayNeighboursOfGap(index);
    }
    m_dropIndex = index;
    _slideTilesIntoPlace();
}

// Lays the backgrounds end to end from 0 and leaves m_draggedItemLength free at the drop index. A
// tile being moved takes no space of its own, since the gap stands in for it.
void HCTileView::_slideTilesIntoPlace()
{
    const double gap = m_draggedItemLength;
    // The logarithm lets the value grow slowly with the gap: no gap gives 0.07, and a gap of 100
    // gives about 0.35.
    const double travel = 0.07 * std::abs(std::log(1 + gap / 2) + 1);
    // Undoes the shift made in _dropIndexFromLocalPoint, because this loop counts the moved tile
    // too. With source 0 and drop index 1 the gap opens before tile 2, so tile 1 slides to the
    // start.
    std::uint64_t gapAt = m_dropIndex;
    if (gapAt != plat::NotFound && m_dragSourceIndexIfMoving != plat::NotFound && m_dragSourceIndexIfMoving < gapAt)
        ++gapAt;
    const std::uint32_t axis = orientation();
    const bool animate = _shouldAnimate();
    double offset = 0;
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    for (std::uint64_t i = 0; i < all.size(); ++i) {
        // Tested before the moved tile is skipped, so the gap still opens when it falls on that
        // tile's own index. NotFound matches no index and leaves the row closed.
        if (i == gapAt)
            offset += gap;
        plat::Ref<HCTileBackgroundView> background = all[i]->m_background;
        if (i == m_dragSourceIndexIfMoving || !background)
            continue;
        if (background->superview().get() != this)
            addSubview(background);
        const plat::Point destination = axis == 1 ? plat::Point { 0, offset } : plat::Point { offset, 0 };
        if (animate)
            m_slidingAnimation->setDestinationForView(background, destination, travel);
        else
            setFrameOriginWithRedraw(background, destination);
        offset += axisExtent(background->frame());
    }
}

bool HCTileView::canDragTilesWithIndexes(const plat::IndexSet* indexes)
{
    return indexes && !indexes->isEmpty();
}

// Draws just the first tile of the set, even when several are dragged. The offset is left
// untouched, so the caller's default stays in force unless an override changes it.
plat::Ref<plat::Image> HCTileView::dragImageForTilesWithIndexes(
    const plat::IndexSet& indexes, const plat::Ref<plat::Event>&, plat::Point&)
{
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    const std::uint64_t first = indexes.firstIndex();
    if (first >= all.size() || !all[first]->m_background)
        return nullptr;
    // The whole tile as it shows: the background view with the tile's view drawn into it.
    const plat::Ref<HCTileBackgroundView>& background = all[first]->m_background;
    const plat::Rect bounds = background->bounds();
    plat::Ref<plat::Bitmap> bitmap = background->bitmapImageRepForCachingDisplayInRect(bounds);
    if (!bitmap)
        return nullptr;
    background->cacheDisplayInRect(bounds, bitmap);
    plat::Ref<plat::Image> image = plat::Image::create(bounds.size);
    image->addRepresentation(plat::BitmapImageRep::create(bitmap->makeImage(), bounds.size));
    return image;
}

// Starts a drag that carries tiles out through the pasteboard. A tile inside the selection takes
// the whole selection along; one outside it goes alone. False means that no drag was started, and
// mouseDown then treats the press as a click.
bool HCTileView::_dragTile(const plat::Ref<HCTile>& tile, const plat::Ref<plat::Event>& mouseDown)
{
    const std::uint64_t index = _absoluteIndexOfTile(tile);
    plat::IndexSet indexes = selectionIndexes();
    if (!indexes.containsIndex(index))
        indexes = plat::IndexSet(index);
    HCTileViewDelegate* d = delegateInterface();
    plat::Ref<plat::Pasteboard> pasteboard = plat::Pasteboard::pasteboardWithName(plat::PasteboardName::Drag);
    // Writing comes last in the condition, so the delegate is not asked to fill the pasteboard for
    // a drag that is refused anyway.
    if (!m_flags.delegateCanWriteTiles || !d || !canDragTilesWithIndexes(&indexes)
        || !d->tileViewWriteTilesWithIndexes(*this, indexes, *pasteboard))
        return false;
    plat::Point offset;
    plat::Ref<plat::Image> image = dragImageForTilesWithIndexes(indexes, mouseDown, offset);
    const plat::Point p = convertPointFromView(mouseDown->locationInWindow(), nullptr);
    plat::Ref<plat::View> content = tile->view();
    const plat::Point q = content ? content->convertPointFromView(p, this) : p;
    const plat::Point corner { p.x - q.x + offset.x, p.y + q.y - offset.y };
    bool slideBack = true;
    if (m_flags.delegateSlideBackDragImage)
        slideBack = d->tileViewDragImageShouldSlideBack(*this, indexes);
    dragImage(image, corner, {}, mouseDown, pasteboard, self(), slideBack);
    // The delegate is fetched again because it may have been replaced while dragImage ran.
    if (m_flags.delegateDraggingEnded)
        if (HCTileViewDelegate* after = delegateInterface())
            after->tileViewDraggingEnded(*this, indexes, mouseDown);
    return true;
}

plat::DragOperation HCTileView::draggingSourceOperationMaskForLocal(bool isLocal)
{
    return isLocal ? m_draggingSourceOperationMaskForLocal : m_draggingSourceOperationMaskForNonLocal;
}

void HCTileView::setDraggingSourceOperationMask(plat::DragOperation mask, bool forLocal)
{
    (forLocal ? m_draggingSourceOperationMaskForLocal : m_draggingSourceOperationMaskForNonLocal) = mask;
}

// Shared by entering and updating. A drag that this view started itself is refused here, since
// reordering goes through _reorderTile. The gap moves before the delegate validates the drop, and
// without a validating delegate a found index means a copy.
plat::DragOperation HCTileView::_updateDropTarget(plat::DraggingInfo& info)
{
    if (info.draggingSource().get() == this)
        return plat::DragOperationMask::None;
    const std::uint64_t index = _dropIndexFromDraggingInfo(info);
    _setDropIndex(index);
    if (m_flags.delegateCanValidateDrop)
        if (HCTileViewDelegate* d = delegateInterface())
            return d->tileViewValidateDrop(*this, info, index);
    return index == plat::NotFound ? plat::DragOperationMask::None : plat::DragOperationMask::Copy;
}

plat::DragOperation HCTileView::draggingEntered(plat::DraggingInfo& info)
{
    const plat::DragOperation operation = _updateDropTarget(info);
    if (operation == plat::DragOperationMask::None)
        return operation;
    // With this style the incoming tile gets an equal share: a view 400 long that holds 3 tiles
    // opens a gap of 400 / 4 = 100. Otherwise the delegate's length is used, then the size of the
    // dragged image.
    if (m_flags.tileAutoresizingStyle == 1) {
        m_draggedItemLength = axisExtent(frame()) / static_cast<double>(_numberOfAllTiles() + 1);
        _autoresizeTiles();
    } else if (HCTileViewDelegate* d = m_flags.delegateDraggingGap ? delegateInterface() : nullptr) {
        m_draggedItemLength = d->tileViewLengthOfDraggingGap(*this, info);
    } else if (plat::Ref<plat::Image> image = info.draggedImage()) {
        m_draggedItemLength = orientation() == 0 ? image->size().width : image->size().height;
    }
    return operation;
}

plat::DragOperation HCTileView::draggingUpdated(plat::DraggingInfo& info)
{
    return _updateDropTarget(info);
}

void HCTileView::draggingExited(plat::DraggingInfo&)
{
    // The length is cleared first because the layout started by _setDropIndex reads it.
    m_draggedItemLength = 0;
    _autoresizeTiles();
    _setDropIndex(plat::NotFound);
}

// Closes the gap's length but leaves m_dropIndex alone, since the delegate still needs it to place
// the drop. concludeDragOperation clears it.
bool HCTileView::performDragOperation(plat::DraggingInfo& info)
{
    m_draggedItemLength = 0;
    _autoresizeTiles();
    if (m_flags.delegateCanAcceptDrop)
        if (HCTileViewDelegate* d = delegateInterface())
            return d->tileViewAcceptDrop(*this, info, m_dropIndex);
    return false;
}

void HCTileView::concludeDragOperation(plat::DraggingInfo&)
{
    m_draggedItemLength = 0;
    _autoresizeTiles();
    _setDropIndex(plat::NotFound);
}
