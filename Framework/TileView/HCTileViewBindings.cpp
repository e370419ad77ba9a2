// The "tiles", "content" and "selectionIndexes" bindings of the tile view: bound arrays changed by
// the host add, remove and reorder tiles, and the tile view's own changes are written back.
#include "Framework/TileView/HCTileView.h"

#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/IndexSetObject.h"
#include "Platform/Foundation/Log.h"

#include <algorithm>

namespace {

// Told apart by identity.
char TilesObservationContext[] = "TilesObservationContext";
char SelectionIndexesObservationContext[] = "SelectionIndexesObservationContext";

} // namespace

// Each known binding records its object and key path, which the write-through and unbind() read
// back later. "tiles" and "selectionIndexes" also register this view as an observer, while
// "content" only has its pair stored here. Any other name goes straight to the base class.
void HCTileView::bind(const std::string& binding, const plat::Ref<plat::Object>& observable, const std::string& keyPath,
    plat::Dictionary options)
{
    using Options = plat::KeyValueObservingOptions;
    if (binding == "tiles") {
        m_boundTilesObject = observable;
        m_boundTilesKeyPath = keyPath;
        // Old and new values are both requested because the insertion and removal case compares
        // the two lists.
        observable->addObserver(self(), keyPath, Options::New | Options::Old, TilesObservationContext);
    } else if (binding == "content") {
        m_boundContentObject = observable;
        m_boundContentKeyPath = keyPath;
    } else if (binding == "selectionIndexes") {
        m_boundSelectionObject = observable;
        m_boundSelectionKeyPath = keyPath;
        // No values are requested, since the handler reads the indexes again from the object.
        observable->addObserver(self(), keyPath, Options::None, SelectionIndexesObservationContext);
    }
    View::bind(binding, observable, keyPath, std::move(options));
}

void HCTileView::unbind(std::string_view binding)
{
    if (binding == "tiles") {
        // The observer has to come off before the fields below are cleared, because the removal
        // needs the same object, key path and context that bind() registered.
        if (plat::Ref<plat::Object> bound = _boundTilesObject())
            bound->removeObserver(this, m_boundTilesKeyPath, TilesObservationContext);
        m_boundTilesObject.reset();
        m_boundTilesKeyPath.clear();
    } else if (binding == "content") {
        m_boundContentObject.reset();
        m_boundContentKeyPath.clear();
    } else if (binding == "selectionIndexes") {
        if (plat::Ref<plat::Object> bound = _boundSelectionObject())
            bound->removeObserver(this, m_boundSelectionKeyPath, SelectionIndexesObservationContext);
        m_boundSelectionObject.reset();
        m_boundSelectionKeyPath.clear();
    }
    View::unbind(binding);
}

void HCTileView::observeValueForKeyPath(
    const std::string& keyPath, plat::Object* object, const plat::KeyValueChange& change, void* context)
{
    // While tiles are fading out, each notice is dropped here, whatever its context.
    // animationDidEnd() therefore empties this list before it changes the arrays.
    if (!m_tilesBeingRemoved.empty())
        return;
    if (context == TilesObservationContext) {
        // The notice is the echo of a write made by boundInsert() or boundRemove(), and the code
        // around that write updates the tiles itself.
        if (m_writingBoundArrays)
            return;
        switch (change.kind) {
        case plat::KeyValueChangeKind::Setting:
            // The array was replaced as a whole, so it is read again and merged rather than taken
            // from the change record.
            setTiles(tilesInArrayValue(object->valueForKeyPath(keyPath)));
            break;
        case plat::KeyValueChangeKind::Insertion:
        case plat::KeyValueChangeKind::Removal: {
            std::vector<plat::Ref<HCTile>> added = tilesInArrayValue(change.newValue);
            std::vector<plat::Ref<HCTile>> removed = tilesInArrayValue(change.oldValue);
            // A tile listed as both old and new has not joined or left, so it is taken out of both
            // lists and is neither detached nor attached again.
            auto inBoth = [&](const plat::Ref<HCTile>& tile) {
                return std::find(added.begin(), added.end(), tile) != added.end()
                    && std::find(removed.begin(), removed.end(), tile) != removed.end();
            };
            std::vector<plat::Ref<HCTile>> both;
            for (const plat::Ref<HCTile>& tile : added)
                if (inBoth(tile))
                    both.push_back(tile);
            std::erase_if(added, [&](const auto& t) { return std::find(both.begin(), both.end(), t) != both.end(); });
            std::erase_if(removed, [&](const auto& t) { return std::find(both.begin(), both.end(), t) != both.end(); });
            if (!removed.empty() && change.kind == plat::KeyValueChangeKind::Removal) {
                _didRemoveTiles(removed);
                _resetSelectionBasedOnTileState();
                // Tiles in front of the first removed index keep their places, so the layout
                // starts there, or at 0 when the change carries no indexes.
                layoutTilesStartingAtIndexAnimate(change.indexes.empty() ? 0 : change.indexes.front(), true);
            }
            if (!added.empty())
                _didAddTiles(added);
            break;
        }
        case plat::KeyValueChangeKind::Replacement:
            break;
        }
        return;
    }
    if (context == SelectionIndexesObservationContext) {
        selectTileIndexes(plat::IndexSetObject::indexesIn(object->valueForKeyPath(keyPath)), false);
        return;
    }
    View::observeValueForKeyPath(keyPath, object, change, context);
}

void HCTileView::setTiles(const std::vector<plat::Ref<HCTile>>& list)
{
    if (m_writingBoundArrays)
        return;
    plat::Array working, objects;
    // The starting point is m_tiles and not _allTiles(): when a bound array has just been
    // replaced, _allTiles() already returns the new tiles and the merge would find no difference.
    for (const plat::Ref<HCTile>& tile : m_tiles)
        working.emplace_back(tile);
    for (const plat::Ref<HCTile>& tile : list)
        objects.emplace_back(tile);
    _mergeTilesOrContents(std::move(working), objects, Merging::Tiles);
}

void HCTileView::setContent(const plat::Array& content)
{
    if (m_writingBoundArrays)
        return;
    plat::Array working;
    // One data object is taken per tile, in tile order, so that an index into this list is also an
    // index into _allTiles(), as mergeSteps() needs.
    for (const plat::Ref<HCTile>& tile : _allTiles())
        working.push_back(tile->dataObject());
    _mergeTilesOrContents(std::move(working), content, Merging::Content);
}

plat::Value HCTileView::objectInContentAtIndex(std::uint64_t index) const
{
    return _tileAtAbsoluteIndex(index)->dataObject();
}

// A tile has to be made for the object, and only the delegate can do that. Without a delegate that
// implements the call a message is logged, and when it returns null nothing is inserted.
void HCTileView::insertObjectInContentAtIndex(const plat::Value& object, std::uint64_t index)
{
    HCTileViewDelegate* d = delegateInterface();
    if (!d || !d->implementsTileViewDelegateCall(HCTileViewDelegateCall::CreateTileForContent)) {
        plat::log("Binding to the \"content\" key requires the tile view's delegate to implement "
                  "tileView:createTileForContent:");
        return;
    }
    if (plat::Ref<HCTile> tile = d->tileViewCreateTileForContent(*this, object)) {
        // The data object is set before the insertion because insertTiles() reads it to update the
        // bound content array.
        tile->setDataObject(object);
        insertTile(tile, index);
    }
}

// While m_merging is set, boundInsert() and boundRemove() skip the array of that kind, which
// already holds the wanted state, and still write the other one. The previous value is put back so
// that a nested merge leaves the outer one in force.
void HCTileView::_mergeTilesOrContents(plat::Array working, const plat::Array& objects, Merging merging)
{
    const Merging outer = m_merging;
    m_merging = merging;
    mergeSteps(std::move(working), objects);
    m_merging = outer;
}

// Turns working into objects by removals or additions, then moves, repeating each step on the
// tiles. From [A, B, C] to [C, A], B goes first, leaving [A, C]; then C is found at 1 and moved to
// 0, which gives [C, A].
void HCTileView::mergeSteps(plat::Array working, const plat::Array& objects)
{
    std::vector<std::size_t> removedAt;
    for (std::size_t i = 0; i < working.size(); ++i)
        if (indexOfIdentical(objects, working[i]) == plat::NotFound)
            removedAt.push_back(i);
    std::vector<std::size_t> addedAt;
    for (std::size_t i = 0; i < objects.size(); ++i)
        if (indexOfIdentical(working, objects[i]) == plat::NotFound)
            addedAt.push_back(i);
    // Additions and removals together are refused before anything is changed: going from [A, B] to
    // [A, C] ends here.
    if (!removedAt.empty() && !addedAt.empty()) {
        plat::assertionFailureInMethod("_mergeTilesOrContents:withNewObjects:", this, "Framework/HCTileView", __LINE__,
            "Objects can not be added and removed in the same operation");
        return;
    }
    if (!removedAt.empty()) {
        const std::vector<plat::Ref<HCTile>> all = _allTiles();
        std::vector<plat::Ref<HCTile>> doomed;
        for (std::size_t i : removedAt)
            if (i < all.size())
                doomed.push_back(all[i]);
        // Their objects have already left the bound array: a fade would keep tiles that no
        // longer match it, so they are detached at once.
        _doRemoveTiles(doomed);
        // Erasing from the back keeps the remaining indexes valid: for 1 and 3, taking out 3 first
        // leaves the entry at 1 where it was.
        for (auto it = removedAt.rbegin(); it != removedAt.rend(); ++it)
            working.erase(working.begin() + static_cast<std::ptrdiff_t>(*it));
    } else {
        // Indexes rise and refer to the final list, so earlier additions are in place when a later
        // one is made. From [A, D] to [A, B, C, D], B goes in at 1 and then C at 2.
        for (std::size_t p : addedAt) {
            const plat::Value& object = objects[p];
            if (auto tile = plat::objectCast<HCTile>(object.object()))
                insertObjectInTilesAtIndex(tile, p);
            else
                insertObjectInContentAtIndex(object, p);
            working.insert(working.begin() + static_cast<std::ptrdiff_t>(std::min(p, working.size())), object);
        }
    }
    for (std::size_t i = 0; i < objects.size() && i < working.size(); ++i) {
        const std::size_t j = indexOfIdentical(working, objects[i]);
        if (j == plat::NotFound || j == i)
            continue;
        // The tile is looked up by its position in working, so it has to move before working is
        // changed to match.
        moveTileToIndex(_tileAtAbsoluteIndex(j), i);
        plat::Value moved = working[j];
        working.erase(working.begin() + static_cast<std::ptrdiff_t>(j));
        working.insert(working.begin() + static_cast<std::ptrdiff_t>(i), moved);
    }
}
