// The tile view's tiles: lookups, adding, inserting, removing with a fade, moving, the
// write-through to bound arrays and the splicing of the tiles' key-view loops.
#include "Framework/TileView/HCTileView.h"

#include "Platform/Foundation/ArrayController.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/MutableArrayProxy.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <unordered_set>

namespace {

bool containsIdentical(const std::vector<plat::Ref<HCTile>>& list, const plat::Ref<HCTile>& tile)
{
    return std::find(list.begin(), list.end(), tile) != list.end();
}

// The first tile that is the same object or reports itself equal wins, so an equal tile earlier in
// the list hides the one passed in. A null tile gives NotFound.
std::uint64_t firstEqual(const std::vector<plat::Ref<HCTile>>& list, const plat::Ref<HCTile>& tile)
{
    if (!tile)
        return plat::NotFound;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == tile || list[i]->isEqual(*tile))
            return i;
    return plat::NotFound;
}

plat::Value dataObjectOrNull(const plat::Ref<HCTile>& tile)
{
    return tile->dataObject();
}

} // namespace

// Objects by identity; plain values (strings, numbers), which have no identity, by equality.
std::size_t indexOfIdentical(const plat::Array& array, const plat::Value& object)
{
    for (std::size_t i = 0; i < array.size(); ++i) {
        if (object.object() ? array[i].object() == object.object() : array[i] == object)
            return i;
    }
    return plat::NotFound;
}

// --- Lookups ---

std::vector<plat::Ref<HCTile>> tilesInArrayValue(const plat::Value& value)
{
    // Elements that are not tiles are skipped, so positions in the result match those in the array
    // only when it holds nothing but tiles.
    std::vector<plat::Ref<HCTile>> tiles;
    for (const plat::Value& element : value.arrayValue())
        if (auto tile = plat::objectCast<HCTile>(element.object()))
            tiles.push_back(tile);
    return tiles;
}

// While "tiles" is bound, the bound array is the authority and is read anew on each call; m_tiles
// is the view's own copy. Tiles that are fading out are still included.
std::vector<plat::Ref<HCTile>> HCTileView::_allTiles() const
{
    if (!tilesBound())
        return m_tiles;
    return tilesInArrayValue(_boundTilesObject()->valueForKeyPath(m_boundTilesKeyPath));
}

// The tiles as the host should see them: those being removed are hidden for as long as the
// animation runs, though they stay in the arrays until it ends.
std::vector<plat::Ref<HCTile>> HCTileView::tiles() const
{
    std::vector<plat::Ref<HCTile>> all = _allTiles();
    if (m_tilesBeingRemoved.empty() || !m_viewAnimation->isAnimating())
        return all;
    std::erase_if(all, [this](const plat::Ref<HCTile>& tile) { return containsIdentical(m_tilesBeingRemoved, tile); });
    return all;
}

std::uint64_t HCTileView::numberOfTiles() const
{
    return tiles().size();
}

plat::Ref<HCTile> HCTileView::tileAtIndex(std::uint64_t index) const
{
    const std::vector<plat::Ref<HCTile>> visible = tiles();
    checkIndex(index, visible.size());
    return visible[index];
}

// Counts fading tiles too, unlike tileAtIndex(). With [A, B, C] and B fading out, index 1 is B
// here and C there. Moves and merges use this numbering because it matches the arrays.
plat::Ref<HCTile> HCTileView::_tileAtAbsoluteIndex(std::uint64_t index) const
{
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    checkIndex(index, all.size());
    return all[index];
}

std::uint64_t HCTileView::indexOfTile(const plat::Ref<HCTile>& tile) const
{
    return firstEqual(tiles(), tile);
}

std::uint64_t HCTileView::_absoluteIndexOfTile(const plat::Ref<HCTile>& tile) const
{
    return firstEqual(_allTiles(), tile);
}

// The first match among the tiles not being removed is returned, or null if there is none.
plat::Ref<HCTile> HCTileView::tileWithIdentifier(const plat::Value& identifier) const
{
    for (const plat::Ref<HCTile>& tile : tiles())
        if (tile->identifier() == identifier)
            return tile;
    return nullptr;
}

std::vector<plat::Ref<HCTile>> HCTileView::_nonEmptyTiles() const
{
    std::vector<plat::Ref<HCTile>> result;
    for (const plat::Ref<HCTile>& tile : tiles())
        if (!_isTileEmpty(tile))
            result.push_back(tile);
    return result;
}

// Finds the left neighbour as it stands during a drag: the dragged tile is passed over, and an
// open drop gap counts as having no neighbour. With ignoreDropIndex set, the gap is not
// considered.
plat::Ref<HCTile> HCTileView::_tileBeforeIndex(std::uint64_t i, bool ignoreDropIndex) const
{
    const std::uint64_t source = m_dragSourceIndexIfMoving;
    if (!ignoreDropIndex && m_dropIndex != plat::NotFound) {
        // From the source onwards, the drop index counts positions with the dragged tile taken
        // out, so it is compared with i - 1. With source 1 and drop index 3, tile 4 has the gap
        // right before it and gets null.
        const std::uint64_t gapBefore = (source != plat::NotFound && m_dropIndex >= source) ? i - 1 : i;
        if (m_dropIndex == gapBefore)
            return nullptr;
    }
    if (i == 0 || i == plat::NotFound)
        return nullptr;
    std::uint64_t before = i - 1;
    // The dragged tile does not count as a neighbour: with source 1, the tile before index 2 is
    // the one at 0. If the source is at 0, nothing is left in front.
    if (before == source) {
        if (before == 0)
            return nullptr;
        --before;
    }
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    return before < all.size() ? all[before] : nullptr;
}

plat::Ref<HCTile> HCTileView::_tileAfterIndex(std::uint64_t i, bool ignoreDropIndex) const
{
    const std::uint64_t source = m_dragSourceIndexIfMoving;
    if (!ignoreDropIndex && m_dropIndex != plat::NotFound) {
        // The mirror of the test in _tileBeforeIndex(): with source 1 and drop index 3, tile 3 has
        // the gap right after it, because it stands at position 2 once the dragged tile is out.
        const std::uint64_t gapAfter = (source != plat::NotFound && source < m_dropIndex) ? i : i + 1;
        if (m_dropIndex == gapAfter)
            return nullptr;
    }
    if (i == plat::NotFound)
        return nullptr;
    std::uint64_t after = i + 1;
    // With source 3, the tile after index 2 is the one at 4; past the end the result is null.
    if (after == source)
        ++after;
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    return after < all.size() ? all[after] : nullptr;
}

// --- Writing through to bound arrays ---

namespace {

// A controller's arrangement is edited through the controller, so that its content follows.
plat::Ref<plat::ArrayController> arrangingController(const plat::Ref<plat::Object>& bound, std::string_view keyPath)
{
    return keyPath == "arrangedObjects" ? plat::objectCast<plat::ArrayController>(bound) : nullptr;
}

} // namespace

// Puts one object into the bound tiles or content array, as tilesArray selects. Callers check that
// the binding exists, since bound is used here without a test. The array now being merged is
// skipped because it already has the object.
void HCTileView::boundInsert(bool tilesArray, const plat::Value& object, std::uint64_t index)
{
    if (m_merging == (tilesArray ? Merging::Tiles : Merging::Content))
        return;
    plat::Ref<plat::Object> bound = tilesArray ? _boundTilesObject() : _boundContentObject();
    const std::string& keyPath = tilesArray ? m_boundTilesKeyPath : m_boundContentKeyPath;
    if (plat::Ref<plat::ArrayController> controller = arrangingController(bound, keyPath)) {
        // Observers run inside the write, so the counter is raised around it and makes
        // observeValueForKeyPath(), setTiles() and setContent() ignore the echo. Both lines have
        // to stay paired around the call.
        ++m_writingBoundArrays;
        // An index beyond the end becomes an append: index 5 in an arrangement of 3 objects
        // inserts at 3.
        controller->insertObjectAtArrangedObjectIndex(
            object, std::min<std::uint64_t>(index, controller->arrangedObjects().size()));
        --m_writingBoundArrays;
    } else if (plat::Ref<plat::MutableArrayProxy> proxy = bound->mutableArrayValueForKeyPath(keyPath)) {
        ++m_writingBoundArrays;
        proxy->insertObject(object, std::min<std::uint64_t>(index, proxy->count()));
        --m_writingBoundArrays;
    }
}

// Takes one object out of the bound array, with the same merge and echo rules as boundInsert(). A
// controller removes by object and ignores the index; otherwise an index of NotFound means that
// the object is to be looked up.
void HCTileView::boundRemove(bool tilesArray, const plat::Value& object, std::uint64_t index)
{
    if (m_merging == (tilesArray ? Merging::Tiles : Merging::Content))
        return;
    plat::Ref<plat::Object> bound = tilesArray ? _boundTilesObject() : _boundContentObject();
    const std::string& keyPath = tilesArray ? m_boundTilesKeyPath : m_boundContentKeyPath;
    if (plat::Ref<plat::ArrayController> controller = arrangingController(bound, keyPath)) {
        ++m_writingBoundArrays;
        controller->removeObject(object);
        --m_writingBoundArrays;
        return;
    }
    plat::Ref<plat::MutableArrayProxy> proxy = bound->mutableArrayValueForKeyPath(keyPath);
    if (!proxy)
        return;
    ++m_writingBoundArrays;
    // The lookup happens right before the removal, because earlier removals in a batch have
    // already shifted the positions. An object that is not found fails the count test below and
    // nothing is removed.
    if (index == plat::NotFound)
        index = indexOfIdentical(proxy->array(), object);
    if (index < proxy->count())
        proxy->removeObjectAtIndex(index);
    --m_writingBoundArrays;
}

// --- Adding ---

void HCTileView::addTile(const plat::Ref<HCTile>& tile)
{
    insertTile(tile, _numberOfAllTiles());
}

void HCTileView::insertTile(const plat::Ref<HCTile>& tile, std::uint64_t index)
{
    if (tile)
        insertTiles({ tile }, index);
}

// The central way in for new tiles: m_tiles is changed first, then the bound arrays, then the
// views and the key-view loop, all inside one change notice for "tiles". An index past the end of
// m_tiles raises before anything is touched; an index equal to its size appends.
void HCTileView::insertTiles(const std::vector<plat::Ref<HCTile>>& list, std::uint64_t index)
{
    if (index > m_tiles.size())
        plat::raiseIndexBeyondBounds(*this, index, m_tiles.size());
    // Null tiles, tiles already present and repeats within the list are left out. For the list A,
    // A, B with B already in the view, only A is added.
    std::vector<plat::Ref<HCTile>> added;
    for (const plat::Ref<HCTile>& tile : list)
        if (tile && !containsIdentical(m_tiles, tile) && !containsIdentical(added, tile))
            added.push_back(tile);
    // The announcement has to precede the change to m_tiles, so that observers asking for the old
    // value still get it.
    willChangeValueForKey("tiles");
    m_tiles.insert(m_tiles.begin() + static_cast<std::ptrdiff_t>(index), added.begin(), added.end());
    if (tilesBound()) {
        // When the insertion comes from a change to the bound array, that array already has the
        // tile, and this check avoids a second entry.
        const std::vector<plat::Ref<HCTile>> bound = _allTiles();
        std::uint64_t at = index;
        for (const plat::Ref<HCTile>& tile : added)
            if (!containsIdentical(bound, tile))
                boundInsert(true, plat::Value(tile), at++);
    }
    if (contentBound()) {
        const plat::Array content = _boundContentObject()->valueForKeyPath(m_boundContentKeyPath).arrayValue();
        std::uint64_t at = index;
        for (const plat::Ref<HCTile>& tile : added) {
            const plat::Value data = dataObjectOrNull(tile);
            // The same check for the data objects: one that the bound content already holds is not
            // written again.
            if (indexOfIdentical(content, data) == plat::NotFound)
                boundInsert(false, data, at++);
        }
    }
    // This comes after the array writes because it looks for the new tiles in _allTiles(), which
    // reads the bound array when there is one.
    _didAddTiles(added);
    _insertTilesInKeyLoop(added);
    didChangeValueForKey("tiles");
}

// Attaches tiles that are already in the arrays: owner, resizing mask, background view and
// fade-in, then selection, layout and scrolling. Both insertTiles() and the observer of the bound
// array call it.
void HCTileView::_didAddTiles(const std::vector<plat::Ref<HCTile>>& list)
{
    std::unordered_set<const HCTile*> fresh;
    using namespace plat::AutoresizingMask;
    const plat::Ref<HCTileView> me = selfAs<HCTileView>();
    for (const plat::Ref<HCTile>& tile : list) {
        // A tile that already belongs to this view has been attached before, so it is not set up
        // or faded in again.
        if (tile->tileView() == me)
            continue;
        fresh.insert(tile.get());
        tile->_setTileView(me);
        if (plat::Ref<plat::View> content = tile->view()) {
            std::uint64_t mask = content->autoresizingMask();
            // The content view should stretch across the run of tiles and not along it, so the
            // sizable bit is exchanged for the other one and the remaining mask bits are kept. In
            // orientation 1, height gives way to width; in orientation 0, width gives way to
            // height.
            if (orientation() == 1 && (mask & HeightSizable))
                content->setAutoresizingMask((mask & ~HeightSizable) | WidthSizable);
            else if (orientation() == 0 && (mask & WidthSizable))
                content->setAutoresizingMask((mask & ~WidthSizable) | HeightSizable);
        }
        plat::Ref<HCTileBackgroundView> background = tile->_backgroundView();
        if (!background)
            continue;
        if (_shouldAnimate()) {
            // The background is hidden first, so that it does not appear at full strength before
            // its fade-in begins.
            background->setHidden(true);
            addAnimation({ background, std::nullopt, std::nullopt, plat::ViewAnimationEffect::FadeIn });
        }
        if (background->superview().get() != this)
            addSubview(background);
    }
    const std::vector<plat::Ref<HCTile>> all = _allTiles();
    // The layout starts at the first of the new tiles.
    std::uint64_t first = plat::NotFound;
    for (std::size_t i = 0; i < all.size() && first == plat::NotFound; ++i)
        if (fresh.contains(all[i].get()))
            first = i;
    // When the last tile is one of those added, the tile in front of it now has a follower and its
    // background is drawn again. The size test protects the index two from the end.
    if (m_flags.dividerStyle == 2 && all.size() >= 2 && containsIdentical(list, all.back()))
        redisplayBackgroundOf(all[all.size() - 2]);
    if (list.empty())
        return;
    _autoresizeTiles();
    _resetSelectionBasedOnTileState();
    layoutTilesStartingAtIndexAnimate(first, true);
    scrollTileToVisible(list.front());
}

// --- Removing ---

void HCTileView::removeTile(const plat::Ref<HCTile>& tile)
{
    if (tile)
        removeTiles({ tile });
}

// With animation, the tiles are only marked and faded here; they stay in m_tiles and in the bound
// arrays until animationDidEnd() removes them. Without animation they are removed at once.
void HCTileView::removeTiles(const std::vector<plat::Ref<HCTile>>& list)
{
    if (!_shouldAnimate()) {
        _doRemoveTiles(list);
        return;
    }
    // Asking again for the same list during its fade changes nothing.
    if (list == m_tilesBeingRemoved)
        return;
    const plat::Ref<HCTileView> me = selfAs<HCTileView>();
    for (const plat::Ref<HCTile>& tile : list) {
        // Tiles of another view are passed over, and so are those already fading, which would
        // otherwise get a second animation and a second entry.
        if (tile->tileView() != me || containsIdentical(m_tilesBeingRemoved, tile))
            continue;
        addAnimation({ tile->m_background, std::nullopt, std::nullopt, plat::ViewAnimationEffect::FadeOut });
        m_tilesBeingRemoved.push_back(tile);
    }
    layoutTilesStartingAtIndexAnimate(0, true);
    _resetSelectionBasedOnTileState();
}

void HCTileView::animationDidEnd(plat::Animation&)
{
    // The list is moved out before the removal, because observeValueForKeyPath() drops notices
    // while it has entries and tiles() consults it too.
    std::vector<plat::Ref<HCTile>> removed = std::move(m_tilesBeingRemoved);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
    m_tilesBeingRemoved.clear();
    if (!removed.empty())
        _doRemoveTiles(removed);
    m_viewAnimation->setViewAnimations({});
    layoutTilesStartingAtIndexAnimate(0, false);
}

// A fade that is cut short still has to finish the pending removals, so it is handled like one
// that ran to its end.
void HCTileView::animationDidStop(plat::Animation& animation)
{
    animationDidEnd(animation);
}

// Removes the tiles from the key-view loop, the bound arrays, m_tiles and the view, in that order.
// The list is taken by value because null entries are erased from it.
void HCTileView::_doRemoveTiles(std::vector<plat::Ref<HCTile>> list)
{
    std::erase_if(list, [](const plat::Ref<HCTile>& tile) { return !tile; });
    // The position is taken while the tile is still in m_tiles, since the layout at the end starts
    // there. It stays NotFound for an empty list or an unknown first tile, and then no layout is
    // run.
    const std::uint64_t first = list.empty() ? plat::NotFound : firstEqual(m_tiles, list.front());
    // The loop is closed while the tiles' views are still linked, before _didRemoveTiles() takes
    // the backgrounds out of the view.
    _removeTilesFromKeyLoop(list);
    willChangeValueForKey("tiles");
    if (tilesBound())
        for (const plat::Ref<HCTile>& tile : list)
            boundRemove(true, plat::Value(tile), plat::NotFound);
    if (contentBound())
        for (const plat::Ref<HCTile>& tile : list)
            boundRemove(false, tile->dataObject(), plat::NotFound);
    std::erase_if(m_tiles, [&](const plat::Ref<HCTile>& tile) { return containsIdentical(list, tile); });
    _didRemoveTiles(list);
    didChangeValueForKey("tiles");
    _autoresizeTiles();
    if (!_shouldAnimate())
        _resetSelectionBasedOnTileState();
    if (first != plat::NotFound)
        layoutTilesStartingAtIndexAnimate(first, true);
}

// Detaches tiles from the view without touching any array. A tile that no longer belongs to this
// view is skipped, so a second call for the same tile does not tell the delegate twice.
void HCTileView::_didRemoveTiles(const std::vector<plat::Ref<HCTile>>& list)
{
    const plat::Ref<HCTileView> me = selfAs<HCTileView>();
    for (const plat::Ref<HCTile>& tile : list) {
        if (tile->tileView() != me)
            continue;
        tile->setIsSelected(false);
        tile->_setTileView(nullptr);
        if (tile->m_background)
            tile->m_background->removeFromSuperview();
        if (m_flags.delegateDidRemoveTile)
            if (HCTileViewDelegate* d = delegateInterface())
                d->tileViewDidRemoveTile(*this, *tile);
    }
}

// --- Moving ---

void HCTileView::moveTileToIndex(const plat::Ref<HCTile>& tile, std::uint64_t destination)
{
    // The destination is the index the tile has after the move. Moving A to 2 in [A, B, C, D]
    // first leaves [B, C, D] and then gives [B, C, A, D].
    const std::uint64_t source = _absoluteIndexOfTile(tile);
    bool allowed = true;
    // The delegate is asked before the checks below, so it can also be asked about a move that
    // turns out to change nothing. A null tile does not reach it.
    if (m_flags.delegateCanMoveTile && tile)
        if (HCTileViewDelegate* d = delegateInterface())
            allowed = d->tileViewCanMoveTileToIndex(*this, *tile, destination);
    if (source == plat::NotFound || source == destination || !allowed)
        return;
    // The local reference holds the background while it is out of the view; it is added again
    // after the delegate has been told.
    plat::Ref<HCTileBackgroundView> background = tile->m_background;
    if (background)
        background->removeFromSuperview();
    // One notice spans both the removal and the insertion, so observers of "tiles" on this view
    // see a single change and not a missing tile in between.
    willChangeValueForKey("tiles");
    _primitiveRemoveTileAtIndex(source);
    if (source < destination && !m_tiles.empty() && m_tiles.size() >= destination)
        _primitiveInsertTile(tile, destination);
    else if (source < destination)
        _primitiveAddTile(tile);
    else
        _primitiveInsertTile(tile, destination);
    _resetSelectionBasedOnTileState();
    if (m_flags.delegateDidMoveTile)
        if (HCTileViewDelegate* d = delegateInterface())
            d->tileViewDidMoveTile(*this, *tile, source, destination);
    if (background)
        addSubview(background);
    didChangeValueForKey("tiles");
    layoutTilesStartingAtIndexAnimate(std::min(source, destination), true);
}

void HCTileView::_primitiveRemoveTileAtIndex(std::uint64_t index)
{
    checkIndex(index, m_tiles.size());
    // This copy keeps the tile alive after its entry in m_tiles is erased, as the array writes
    // below still need it.
    const plat::Ref<HCTile> tile = m_tiles[index];
    _removeTilesFromKeyLoop({ tile });
    m_tiles.erase(m_tiles.begin() + static_cast<std::ptrdiff_t>(index));
    // The index is passed along, so the bound arrays are expected to be in the same order as
    // m_tiles.
    if (tilesBound())
        boundRemove(true, plat::Value(tile), index);
    if (contentBound())
        boundRemove(false, tile->dataObject(), index);
}

void HCTileView::_primitiveInsertTile(const plat::Ref<HCTile>& tile, std::uint64_t index)
{
    index = std::min<std::uint64_t>(index, m_tiles.size());
    m_tiles.insert(m_tiles.begin() + static_cast<std::ptrdiff_t>(index), tile);
    if (tilesBound())
        boundInsert(true, plat::Value(tile), index);
    if (contentBound())
        boundInsert(false, tile->dataObject(), index);
    // Linking comes last because it finds the tile's neighbours by their positions in m_tiles.
    _insertTilesInKeyLoop({ tile });
}

void HCTileView::_primitiveAddTile(const plat::Ref<HCTile>& tile)
{
    _primitiveInsertTile(tile, m_tiles.size());
}

// --- Key-view chain ---

void HCTileView::_insertTilesInKeyLoop(const std::vector<plat::Ref<HCTile>>& list)
{
    if (list.empty())
        return;
    const std::uint64_t f = firstEqual(m_tiles, list.front());
    const std::uint64_t l = firstEqual(m_tiles, list.back());
    if (f == plat::NotFound || l == plat::NotFound)
        return;
    std::uint64_t start = f;
    if (f == 0)
        setNextKeyView(m_tiles[0]->initialFirstResponder());
    else
        start = f - 1;
    std::uint64_t end = l;
    if (l + 1 == m_tiles.size()) {
        // The last tile leads out of the tile view to the remembered outside view, or to nothing
        // if there is none.
        if (plat::Ref<plat::View> last = m_tiles[l]->_lastKeyView())
            last->setNextKeyView(_originalNextKeyView());
    } else {
        end = l + 1;
    }
    // k + 1 stays in range because end is at most the index of the last tile.
    for (std::uint64_t k = start; k < end; ++k)
        if (plat::Ref<plat::View> last = m_tiles[k]->_lastKeyView())
            last->setNextKeyView(m_tiles[k + 1]->initialFirstResponder());
}

// Bridges the gap each tile leaves by linking the view before its first responder to the view
// after its last key view. A tile lacking either end is passed over.
void HCTileView::_removeTilesFromKeyLoop(const std::vector<plat::Ref<HCTile>>& list)
{
    for (const plat::Ref<HCTile>& tile : list) {
        plat::Ref<plat::View> first = tile->initialFirstResponder();
        plat::Ref<plat::View> last = tile->_lastKeyView();
        plat::Ref<plat::View> before = first ? first->previousKeyView() : nullptr;
        if (before && last)
            before->setNextKeyView(last->nextKeyView());
    }
}

void HCTileView::setNextKeyView(const plat::Ref<plat::View>& view)
{
    // The current link is saved first, as the call below overwrites it.
    _updateOriginalNextKeyView();
    View::setNextKeyView(view);
}

void HCTileView::_updateOriginalNextKeyView()
{
    // A remembered view is kept for as long as it exists, so later links into the tiles do not
    // replace it. Once it is gone, a new one can be taken.
    if (m_originalNextKeyView.lock())
        return;
    if (plat::Ref<plat::View> next = nextKeyView(); next && _isViewValidOriginalNextKeyView(next))
        m_originalNextKeyView = next;
}

// Tells whether a view lies outside the tile view, so that the loop does not lead from the last
// tile back into the tiles.
bool HCTileView::_isViewValidOriginalNextKeyView(const plat::Ref<plat::View>& view) const
{
    if (!view)
        return true;
    if (view->isDescendantOf(*this))
        return false;
    // A tile's view need not be inside this view at the moment, so each one is tested separately
    // from the check above.
    for (const plat::Ref<HCTile>& tile : _allTiles())
        if (tile->m_view && view->isDescendantOf(*tile->m_view))
            return false;
    return true;
}

// The remembered view is used only while it is still in this window's content view. If it has
// left, or the tile view has no window, it is forgotten and null is returned.
plat::Ref<plat::View> HCTileView::_originalNextKeyView()
{
    plat::Ref<plat::View> remembered = m_originalNextKeyView.lock();
    if (!remembered)
        return nullptr;
    plat::Ref<plat::Window> win = window();
    plat::Ref<plat::View> content = win ? win->contentView() : nullptr;
    if (content && (remembered == content || _HCTileIsAncestorOfViewIdenticalTo(*content, *remembered)))
        return remembered;
    m_originalNextKeyView.reset();
    return nullptr;
}
