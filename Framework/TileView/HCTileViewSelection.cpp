// Selection of tiles, and the keyboard and mouse that change it.
#include "Framework/TileView/HCTileView.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/IndexSetObject.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/ScrollView.h"
#include "Platform/UI/Window.h"

namespace {

// These are the private-use characters that the platform reports for the arrow keys.
constexpr char32_t UpArrow = 0xF700;
constexpr char32_t DownArrow = 0xF701;
constexpr char32_t LeftArrow = 0xF702;
constexpr char32_t RightArrow = 0xF703;
constexpr char32_t DeleteKey = 0x7F;

// Returns the first UTF-16 unit, which is enough for the key codes above. Empty or unconvertible
// text gives 0, which keyDown takes as no key.
char32_t firstCharacter(const std::string& text)
{
    const std::optional<std::u16string> units = plat::toUTF16(text);
    return !units || units->empty() ? 0 : units->front();
}

} // namespace

void HCTileView::setAllowsSelection(bool allows)
{
    m_flags.allowsSelection = allows;
    if (!allows)
        deselectAll(nullptr);
}

// Switching this off cuts a larger selection down to one tile: the current one if it is selected,
// otherwise the first. From {2, 5, 7} with 5 current, 5 stays; with no current tile, 2 stays.
void HCTileView::setAllowsMultipleSelection(bool allows)
{
    m_flags.allowsMultipleSelection = allows;
    if (allows || m_selectedTileIndexes.count() < 2)
        return;
    const std::uint64_t keep
        = m_selectedTileIndex != plat::NotFound && m_selectedTileIndexes.containsIndex(m_selectedTileIndex)
        ? m_selectedTileIndex
        : m_selectedTileIndexes.firstIndex();
    selectTileIndexes(plat::IndexSet(keep), false);
}

// A bound object takes precedence over the view's own set, so the two can differ until they are
// brought together again.
plat::IndexSet HCTileView::selectionIndexes() const
{
    if (selectionBound()) {
        return plat::IndexSetObject::indexesIn(_boundSelectionObject()->valueForKeyPath(m_boundSelectionKeyPath));
    }
    return m_selectedTileIndexes;
}

std::vector<plat::Ref<HCTile>> HCTileView::selectedTiles() const
{
    std::vector<plat::Ref<HCTile>> result;
    const std::vector<plat::Ref<HCTile>> visible = tiles();
    // Bound indexes come from outside the view and may reach past its tiles, so those out of range
    // are left out.
    for (std::uint64_t index : selectionIndexes().indexes())
        if (index < visible.size())
            result.push_back(visible[index]);
    return result;
}

// Works from the view's own set and not from a bound one. When the current index is out of range,
// the last selected tile stands in.
plat::Ref<HCTile> HCTileView::selectedTile() const
{
    if (m_selectedTileIndexes.isEmpty())
        return nullptr;
    const std::vector<plat::Ref<HCTile>> visible = tiles();
    if (m_selectedTileIndex < visible.size())
        return visible[m_selectedTileIndex];
    const std::uint64_t last = m_selectedTileIndexes.lastIndex();
    return last < visible.size() ? visible[last] : nullptr;
}

bool HCTileView::isTileSelected(const plat::Ref<HCTile>& tile) const
{
    return selectionIndexes().containsIndex(indexOfTile(tile));
}

void HCTileView::setSelectionIndexes(const plat::IndexSet& indexes)
{
    selectTileIndexes(indexes, false);
}

void HCTileView::selectTileIndexes(const plat::IndexSet* indexes, bool extend)
{
    _selectTileIndexes(indexes, extend, !m_flags.disableScrollToSelection);
}

void HCTileView::selectAll(const plat::Ref<plat::Object>&)
{
    const plat::IndexSet all(plat::Range { 0, numberOfTiles() });
    // Scrolling is off, so selecting everything does not move the visible area.
    _selectTileIndexes(&all, true, false);
}

void HCTileView::deselectAll(const plat::Ref<plat::Object>&)
{
    // Null differs from an empty set: _selectTileIndexes clears the selection for null even when
    // an empty selection is not allowed.
    selectTileIndexes(nullptr, false);
}

// Turns a request into a selection the flags permit, then updates the tiles, the view's set, the
// current index and a bound object, in that order. Work is done on a copy, as the request may be
// widened or cut down. Null asks for no selection at all.
void HCTileView::_selectTileIndexes(const plat::IndexSet* indexes, bool extend, bool scroll)
{
    std::optional<plat::IndexSet> wanted;
    if (indexes)
        wanted = *indexes;
    const plat::IndexSet old = m_selectedTileIndexes;
    const bool hadOld = m_hasSelectedTileIndexes;
    bool fresh = false;
    // `fresh` marks a selection that has not been set up yet. It disables the early returns for
    // unchanged or empty sets below, so observers and a bound object still hear of the result.
    if (!m_hasSelectedTileIndexes) {
        m_selectedTileIndexes = {};
        m_hasSelectedTileIndexes = true;
        fresh = true;
    }
    if (extend && wanted)
        wanted->addIndexes(m_selectedTileIndexes);
    const std::uint64_t count = numberOfTiles();
    if (count == 0)
        return;
    if (!wanted || !m_flags.allowsSelection) {
        wanted = plat::IndexSet {};
    } else {
        // Where an empty selection is not allowed, an empty request falls back to the current
        // tile, if there is one.
        if (!m_flags.allowsEmptySelection && wanted->isEmpty() && m_selectedTileIndex != plat::NotFound)
            wanted = plat::IndexSet(m_selectedTileIndex);
        // The last index wins when one tile may be selected: {1, 4} becomes {4}.
        if (!m_flags.allowsMultipleSelection && wanted->count() >= 2)
            wanted = plat::IndexSet(wanted->lastIndex());
    }
    if (m_selectedTileIndexes == *wanted && !fresh)
        return;
    if (extend && !fresh && wanted->isEmpty())
        return;
    // The indexes are checked before the change is announced and before they are used to look up
    // tiles below.
    for (std::uint64_t index : wanted->indexes())
        checkIndex(index, count);
    willChangeValueForKey("selectionIndexes");
    const std::vector<plat::Ref<HCTile>> visible = tiles();
    if (!extend && hadOld) {
        // Tiles that are also in the new set are not switched off in between. Old indexes past the
        // end are skipped, since tiles may have gone.
        for (std::uint64_t index : old.indexes())
            if (index < count && !wanted->containsIndex(index))
                visible[index]->setIsSelected(false);
        m_selectedTileIndexes.removeAllIndexes();
    }
    HCTileViewDelegate* d = m_flags.delegateShouldSelectTile ? delegateInterface() : nullptr;
    // The delegate is asked about each wanted tile, including ones already selected. A refusal
    // skips that tile and the rest still go through.
    for (std::uint64_t index : wanted->indexes()) {
        if (d && !d->tileViewShouldSelectTile(*this, *visible[index]))
            continue;
        visible[index]->setIsSelected(true);
        m_selectedTileIndexes.addIndex(index);
    }
    // The current index is kept when it belongs to the new set, otherwise it moves to the last
    // selected tile. Callers that want a certain tile to be current set m_selectedTileIndex before
    // they call.
    if (!m_selectedTileIndexes.containsIndex(m_selectedTileIndex))
        m_selectedTileIndex = m_selectedTileIndexes.lastIndex();
    if (scroll && m_selectedTileIndex < count)
        scrollTileToVisible(visible[m_selectedTileIndex]);
    // A tile's colour shows in the arrow drawn by the tile after it, so the followers of both old
    // and new selections are redrawn.
    if (m_flags.dividerStyle == 2) {
        plat::IndexSet touched = m_selectedTileIndexes;
        touched.addIndexes(old);
        for (std::uint64_t index : touched.indexes())
            if (index < count)
                redisplayBackgroundOf(_tileAfterIndex(_absoluteIndexOfTile(visible[index]), true));
    }
    // Written after the tiles were updated, so the bound object receives the set that the
    // delegate's answers left.
    if (selectionBound())
        _boundSelectionObject()->setValueForKeyPath(
            plat::Value(plat::IndexSetObject::create(m_selectedTileIndexes)), m_boundSelectionKeyPath);
    didChangeValueForKey("selectionIndexes");
}

// Removes one tile from the selection. Without `force` the last selected tile stays when an empty
// selection is not allowed.
void HCTileView::_deselectTile(const plat::Ref<HCTile>& tile, bool force)
{
    if (!tile)
        return;
    if (!force && !m_flags.allowsEmptySelection && numberOfSelectedTiles() == 1)
        return;
    willChangeValueForKey("selectionIndexes");
    const std::uint64_t index = indexOfTile(tile);
    if (selectionBound()) {
        // The bound set is edited from its own contents, so indexes found only there are kept.
        plat::IndexSet bound = selectionIndexes();
        bound.removeIndex(index);
        _boundSelectionObject()->setValueForKeyPath(
            plat::Value(plat::IndexSetObject::create(bound)), m_boundSelectionKeyPath);
    }
    m_selectedTileIndexes.removeIndex(index);
    if (index == m_selectedTileIndex)
        m_selectedTileIndex = selectionIndexes().firstIndex();
    tile->setIsSelected(false);
    didChangeValueForKey("selectionIndexes");
    if (m_flags.dividerStyle == 2)
        redisplayBackgroundOf(_tileAfterIndex(_absoluteIndexOfTile(tile), true));
}

// Rebuilds the selection from the tiles' own selected state. A bound selection that differs from
// the view's set is left alone.
void HCTileView::_resetSelectionBasedOnTileState()
{
    if (selectionBound() && !(selectionIndexes() == m_selectedTileIndexes))
        return;
    // Clearing the flag makes the call below count as fresh, so it does not return early when the
    // set comes out equal or empty.
    m_hasSelectedTileIndexes = false;
    m_selectedTileIndexes = {};
    plat::IndexSet selected;
    const std::vector<plat::Ref<HCTile>> visible = tiles();
    for (std::size_t i = 0; i < visible.size(); ++i)
        if (visible[i]->isSelected())
            selected.addIndex(i);
    // A current tile that is no longer selected is forgotten, which lets the selection call pick
    // the last index instead.
    if (!selected.containsIndex(m_selectedTileIndex))
        m_selectedTileIndex = plat::NotFound;
    selectTileIndexes(selected, false);
    m_hasSelectedTileIndexes = true;
}

// Applies a click: Command toggles the tile, Shift selects a range, and a plain click replaces the
// selection. A tile that is null or not in the view clears it.
void HCTileView::_selectTile(const plat::Ref<HCTile>& tile, const plat::Ref<plat::Event>& event)
{
    const std::uint64_t index = indexOfTile(tile);
    if (!tile || index == plat::NotFound) {
        deselectAll(nullptr);
        return;
    }
    const plat::ModifierFlags flags = event ? event->modifierFlags() : 0;
    const bool multiple = m_flags.allowsMultipleSelection;
    if (flags & plat::ModifierFlag::Command) {
        // Set before the selection calls, which keep it if the tile ends up selected. If the tile
        // is deselected instead, _deselectTile moves it to the first remaining one.
        m_selectedTileIndex = index;
        if (tile->isSelected())
            deselectTile(tile);
        else
            selectTileIndexes(plat::IndexSet(index), multiple);
    } else if (flags & plat::ModifierFlag::Shift) {
        // The range includes both ends and runs in either direction: with the anchor at 5 and a
        // click on 2 it starts at 2 and has length 4. Without a current tile it starts at 0.
        const std::uint64_t anchor = m_selectedTileIndex == plat::NotFound ? 0 : m_selectedTileIndex;
        m_selectedTileIndex = index;
        const std::uint64_t low = std::min(anchor, index);
        const std::uint64_t high = std::max(anchor, index);
        selectTileIndexes(plat::IndexSet(plat::Range { low, high - low + 1 }), multiple);
    } else {
        selectTileIndexes(plat::IndexSet(index), false);
    }
}

bool HCTileView::validateUserInterfaceItemAction(plat::Selector action) const
{
    if (action == plat::Selector("selectAll:"))
        return m_flags.allowsSelection && m_flags.allowsMultipleSelection && numberOfTiles() > 0;
    if (action == plat::Selector("deselectAll:"))
        return m_flags.allowsSelection && m_flags.allowsEmptySelection && numberOfSelectedTiles() > 0;
    return true;
}

// An empty view refuses the focus because there is no tile for the keyboard to act on.
bool HCTileView::acceptsFirstResponder() const
{
    return numberOfTiles() > 0;
}

bool HCTileView::becomeFirstResponder()
{
    return numberOfTiles() > 0;
}

// The platform's ring just inside the scroll view's bounds is the ring a focused list draws.
void HCTileView::_drawScrollViewFocusRing(
    plat::ScrollView& scrollView, const plat::Rect& clipRect, bool needsFullDisplay)
{
    View::_drawScrollViewFocusRing(scrollView, clipRect, needsFullDisplay);
}

// Sorts a press into expanding, reordering, dragging out or selecting. Selection comes last, once
// it is clear that no drag took the press, so a drag does not change the selection.
void HCTileView::mouseDown(const plat::Ref<plat::Event>& event)
{
    const plat::Point point = convertPointFromView(event->locationInWindow(), nullptr);
    plat::Ref<HCTile> tile = _tileAtPoint(point);
    if (!tile || !tile->shouldHandleMouseDown(event)) {
        deselectAll(nullptr);
        return;
    }
    if (plat::Ref<plat::Window> win = window())
        win->makeFirstResponder(selfAs<plat::Responder>());
    bool toggled = false;
    // Tested for exactly two clicks, so a third one does not toggle the tile back. Further clicks
    // go to the base class.
    if (event->clickCount() == 2 && tile->isExpandable() && m_flags.tileAutoresizingStyle == 0) {
        tile->setExpanded(!tile->isExpanded());
        toggled = true;
    }
    if (event->clickCount() >= 2) {
        if (!toggled)
            View::mouseDown(event);
        return;
    }
    // The press counts as a click unless the pointer moves 10 points on one axis within half a
    // second.
    const double expiration = plat::Clock::current().now() + 0.5;
    if (_dragShouldBeginFromMouseDown(event, expiration, 10, 10)) {
        const plat::Ref<plat::Event> began = m_dragBeganEvent;
        const plat::Point from = event->locationInWindow();
        const plat::Point to = began ? began->locationInWindow() : from;
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        // A row reorders on mainly horizontal movement, a column on mainly vertical. A move of
        // (12, 5) reorders in a row and drags out of a column; an exact diagonal counts as along
        // the axis only in a row.
        const bool alongAxis = orientation() == 0 ? std::abs(dx) >= std::abs(dy) : std::abs(dx) < std::abs(dy);
        bool delegateAllows = true;
        if (m_flags.delegateCanReorderTile)
            if (HCTileViewDelegate* d = delegateInterface())
                delegateAllows = d->tileViewCanReorderTile(*this, *tile);
        if (canReorderTiles() && delegateAllows && alongAxis) {
            _reorderTile(tile, event);
            return;
        }
        // Also reached by a drag along the axis when reordering is not allowed. If no drag starts,
        // the press falls through to selection.
        if (_dragTile(tile, event))
            return;
    }
    if (m_flags.allowsSelection)
        _selectTile(tile, event);
    else
        View::mouseDown(event);
}

// Arrow keys along the axis move the selection, and those across it collapse or expand the current
// tile. Keys with no meaning here go to the base class.
void HCTileView::keyDown(const plat::Ref<plat::Event>& event)
{
    const char32_t key = firstCharacter(event->charactersIgnoringModifiers());
    if (!key) {
        View::keyDown(event);
        return;
    }
    const bool row = orientation() == 0;
    const char32_t previousKey = row ? LeftArrow : UpArrow;
    const char32_t nextKey = row ? RightArrow : DownArrow;
    const char32_t collapseKey = row ? UpArrow : LeftArrow;
    const char32_t expandKey = row ? DownArrow : RightArrow;
    const plat::ModifierFlags flags = event->modifierFlags();
    if (key == DeleteKey) {
        // The Function flag is ignored; with any other modifier held, Delete is left to the base
        // class.
        const plat::ModifierFlags others
            = flags & plat::ModifierFlag::DeviceIndependentMask & ~plat::ModifierFlag::Function;
        if (others == 0 && numberOfSelectedTiles() > 0)
            removeTiles(selectedTiles());
        else
            View::keyDown(event);
        return;
    }
    if (key == collapseKey || key == expandKey) {
        if (plat::Ref<HCTile> tile = selectedTile())
            tile->setExpanded(key == expandKey);
        return;
    }
    if (key != previousKey && key != nextKey) {
        View::keyDown(event);
        return;
    }
    const std::uint64_t count = numberOfTiles();
    if (count == 0)
        return;
    const bool extending = (flags & plat::ModifierFlag::Shift) && m_flags.allowsMultipleSelection;
    const std::uint64_t current = indexOfTile(selectedTile());
    // NotFound stands for no move. Going back from the first tile gives it directly, while going
    // forward from the last of 5 tiles gives 5; both fail the `target < count` test below.
    std::uint64_t target = plat::NotFound;
    if (flags & plat::ModifierFlag::Option)
        target = key == previousKey ? 0 : count - 1;
    else if (current != plat::NotFound)
        target = key == previousKey ? (current == 0 ? plat::NotFound : current - 1) : current + 1;
    const plat::IndexSet selected = selectionIndexes();
    // Stepping onto a neighbour that is already selected shrinks the selection by the tile being
    // left. With {2, 3, 4} and 4 current, the previous key leaves {2, 3} with 3 current.
    if (target != plat::NotFound && selected.containsIndex(target) && selected.count() >= 2) {
        m_selectedTileIndex = target;
        plat::IndexSet shrunk = selected;
        shrunk.removeIndex(current);
        selectTileIndexes(shrunk, false);
    } else if (target < count) {
        // Made current first, so that when Shift extends the selection the next key press
        // continues from this tile and not from the last index of the set.
        m_selectedTileIndex = target;
        selectTileIndexes(plat::IndexSet(target), extending);
    }
}
