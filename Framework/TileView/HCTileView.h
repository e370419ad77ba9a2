#pragma once

#include "Framework/Controls/HCSlidingAnimation.h"
#include "Framework/TileView/HCTile.h"
#include "Framework/TileView/HCTileViewDelegate.h"
#include "Platform/Foundation/IndexSet.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/DraggingSession.h"
#include "Platform/UI/View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// The first position of `object` in `array`: the very object for objects, an equal value for
/// plain values (which have no identity); `NotFound` when absent.
std::size_t indexOfIdentical(const plat::Array& array, const plat::Value& object);

/// The tiles an array value holds, in order; other elements are skipped.
std::vector<plat::Ref<HCTile>> tilesInArrayValue(const plat::Value& value);

/// Wraps one tile's view in a tile view: the tile's view plus the intertile spacing. It carries
/// the tile's background, selection colour and divider, and is what the layout moves. Not flipped;
/// it places the tile's view itself.
class HCTileBackgroundView : public plat::View {
    PLAT_OBJECT(HCTileBackgroundView, plat::View)
public:
    static plat::Ref<HCTileBackgroundView> create(const plat::Ref<HCTile>& tile);
    static plat::Ref<HCTileBackgroundView> createWithCoder(plat::Coder& coder);

    plat::Ref<HCTile> tile() const { return m_tile.lock(); }
    void setTile(const plat::Ref<HCTile>& tile) { m_tile = tile; }
    /// Every frame change comes here (the size setters too): a new size re-places the tile's view
    /// and lays out the tiles after it.
    void setFrame(const plat::Rect& frame) override;
    void updateSpacing();
    std::uint64_t autoresizingMask();
    void setAutoresizingMask(std::uint64_t mask);
    void drawRect(const plat::Rect& dirtyRect) override;

    // Accessibility: a group that stands in for its tile's view unless that view is an element.
    std::string accessibilityRole() const override;
    /// YES exactly when the tile's view is an element of its own.
    bool accessibilityIsIgnored() override;
    std::vector<std::string> accessibilityAttributeNames() override;
    /// Contents: the children; Position and Size: those of the tile's view.
    plat::Value accessibilityAttributeValue(std::string_view attribute) override;
    bool accessibilityIsAttributeSettable(std::string_view attribute) override;

protected:
    explicit HCTileBackgroundView(const plat::Rect& frame)
        : View(frame)
    {
    }
    void initWithTile(const plat::Ref<HCTile>& tile);

private:
    plat::Weak<HCTile> m_tile;
};

/// Tiles one after another along one axis: a row (orientation 0, left to right) or a column
/// (orientation 1, the default, top to bottom). Flipped. Usually the document view of a scroll
/// view, whose visible area it fills at least. Selection, keys, reordering, drags, bindings and
/// archives are documented with their operations below.
///
/// Indexes: "absolute" ones count all tiles (the bound tiles array when "tiles" is bound), the
/// public ones count the visible tiles (all tiles minus those fading out). An index beyond the
/// tiles raises a range exception "<description>: index (i) beyond bounds (n)".
///
/// Archives keep the asymmetries of their format: the keyed and sequential forms write every flag,
/// the reserved sequential value is written and never read, and tiles come back expanded.
class HCTileView : public plat::View,
                   public plat::DraggingSource,
                   public plat::DraggingDestination,
                   public plat::AnimationDelegate {
    PLAT_OBJECT(HCTileView, plat::View)
public:
    static plat::Ref<HCTileView> create(const plat::Rect& frame = {});
    static plat::Ref<HCTileView> createWithCoder(plat::Coder& coder);
    ~HCTileView() override;

    bool isFlipped() const override { return true; }
    void awakeFromNib() override;
    void encodeWithCoder(plat::Coder& coder) const override;

    // Delegate (held weakly; an object adopting `HCTileViewDelegate`).
    plat::Ref<plat::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const plat::Ref<plat::Object>& delegate);

    // Layout and geometry.
    std::uint32_t orientation() const { return m_flags.tileOrientation; }
    void setOrientation(std::uint32_t orientation);
    plat::Size intertileSpacing() const { return m_spacing; }
    void setIntertileSpacing(plat::Size spacing);
    std::uint32_t tileAutoresizingStyle() const { return m_flags.tileAutoresizingStyle; }
    void setTileAutoresizingStyle(std::uint32_t style) { m_flags.tileAutoresizingStyle = style & 7; }
    bool shouldResizeToFit() const { return m_scrollView.lock() != nullptr; }
    void layoutTiles() { layoutTilesStartingAtIndexAnimate(0, false); }
    void layoutTilesStartingAtIndex(std::uint64_t index) { layoutTilesStartingAtIndexAnimate(index, false); }
    void layoutTilesStartingAtIndexAnimate(std::uint64_t index, bool animate);
    /// A new size refits the tiles (`_autoresizeTiles`).
    void setFrame(const plat::Rect& frame) override;
    void viewDidMoveToSuperview() override;
    void viewDidEndLiveResize() override;
    void _adjustSizeToFitSuperview();
    void _autoresizeTiles();
    void _resizeTilesToFit();
    void scrollTileToVisible(const plat::Ref<HCTile>& tile);
    plat::Ref<HCTile> _tileAtPoint(plat::Point point) const;
    std::uint64_t numberOfColumns() const { return 0; }
    void setNumberOfColumns(std::uint64_t) { }
    double intertileHeight() const { return m_intertileHeight; }
    void setIntertileHeight(double height) { m_intertileHeight = height; }
    double intertileWidth() const { return m_intertileWidth; }
    void setIntertileWidth(double width) { m_intertileWidth = width; }
    plat::Size _contentSize() const { return m_contentSize; }
    /// Subclass hook, called by the orientation change.
    virtual void _didChangeOrientation() { }

    // Animation.
    bool isAnimationEnabled() const { return m_flags.animationEnabled; }
    void setAnimationEnabled(bool enabled);
    bool _shouldAnimate() const;
    void addAnimation(plat::ViewAnimationTarget description);
    void performAnimations();
    void _finishAnimations();
    const std::vector<plat::ViewAnimationTarget>& _pendingAnimations() const { return m_pendingAnimations; }
    plat::ViewAnimation& _viewAnimation() { return *m_viewAnimation; }
    HCSlidingAnimation& _slidingAnimation() { return *m_slidingAnimation; }
    void animationDidEnd(plat::Animation& animation) override;
    void animationDidStop(plat::Animation& animation) override;

    // Tiles (collection operations and lookups).
    /// The visible tiles.
    std::vector<plat::Ref<HCTile>> tiles() const;
    std::vector<plat::Ref<HCTile>> _allTiles() const;
    std::uint64_t numberOfTiles() const;
    std::uint64_t countOfTiles() const { return numberOfTiles(); }
    std::uint64_t _numberOfAllTiles() const { return _allTiles().size(); }
    plat::Ref<HCTile> tileAtIndex(std::uint64_t index) const;
    plat::Ref<HCTile> _tileAtAbsoluteIndex(std::uint64_t index) const;
    std::uint64_t indexOfTile(const plat::Ref<HCTile>& tile) const;
    std::uint64_t _absoluteIndexOfTile(const plat::Ref<HCTile>& tile) const;
    plat::Ref<HCTile> tileWithIdentifier(const plat::Value& identifier) const;
    std::vector<plat::Ref<HCTile>> _nonEmptyTiles() const;
    plat::Ref<HCTile> _tileBeforeIndex(std::uint64_t index, bool ignoreDropIndex) const;
    plat::Ref<HCTile> _tileAfterIndex(std::uint64_t index, bool ignoreDropIndex) const;
    void addTile(const plat::Ref<HCTile>& tile);
    void insertTile(const plat::Ref<HCTile>& tile, std::uint64_t index);
    void insertTiles(const std::vector<plat::Ref<HCTile>>& tiles, std::uint64_t index);
    void _didAddTiles(const std::vector<plat::Ref<HCTile>>& tiles);
    void removeTile(const plat::Ref<HCTile>& tile);
    void removeTiles(const std::vector<plat::Ref<HCTile>>& tiles);
    void _doRemoveTiles(std::vector<plat::Ref<HCTile>> tiles);
    void _didRemoveTiles(const std::vector<plat::Ref<HCTile>>& tiles);
    const std::vector<plat::Ref<HCTile>>& _tilesBeingRemoved() const { return m_tilesBeingRemoved; }
    void moveTileToIndex(const plat::Ref<HCTile>& tile, std::uint64_t index);
    void _primitiveRemoveTileAtIndex(std::uint64_t index);
    void _primitiveInsertTile(const plat::Ref<HCTile>& tile, std::uint64_t index);
    void _primitiveAddTile(const plat::Ref<HCTile>& tile);

    // Key-view chain.
    void _insertTilesInKeyLoop(const std::vector<plat::Ref<HCTile>>& tiles);
    void _removeTilesFromKeyLoop(const std::vector<plat::Ref<HCTile>>& tiles);
    void setNextKeyView(const plat::Ref<plat::View>& view) override;
    void _updateOriginalNextKeyView();
    bool _isViewValidOriginalNextKeyView(const plat::Ref<plat::View>& view) const;
    plat::Ref<plat::View> _originalNextKeyView();

    // Selection.
    bool allowsSelection() const { return m_flags.allowsSelection; }
    void setAllowsSelection(bool allows);
    bool allowsEmptySelection() const { return m_flags.allowsEmptySelection; }
    void setAllowsEmptySelection(bool allows) { m_flags.allowsEmptySelection = allows; }
    bool allowsMultipleSelection() const { return m_flags.allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    bool disableScrollToSelection() const { return m_flags.disableScrollToSelection; }
    void setDisableScrollToSelection(bool disable) { m_flags.disableScrollToSelection = disable; }
    plat::IndexSet selectionIndexes() const;
    std::uint64_t numberOfSelectedTiles() const { return selectionIndexes().count(); }
    std::vector<plat::Ref<HCTile>> selectedTiles() const;
    plat::Ref<HCTile> selectedTile() const;
    std::uint64_t _selectedTileIndex() const { return m_selectedTileIndex; }
    bool isTileSelected(const plat::Ref<HCTile>& tile) const;
    void setSelectionIndexes(const plat::IndexSet& indexes);
    void selectTileIndexes(const plat::IndexSet* indexes, bool extend);
    void selectTileIndexes(const plat::IndexSet& indexes, bool extend) { selectTileIndexes(&indexes, extend); }
    void selectAll(const plat::Ref<plat::Object>& sender);
    void deselectAll(const plat::Ref<plat::Object>& sender);
    void deselectTile(const plat::Ref<HCTile>& tile) { _deselectTile(tile, false); }
    void _deselectTile(const plat::Ref<HCTile>& tile, bool force);
    void _selectTileIndexes(const plat::IndexSet* indexes, bool extend, bool scrollLastTileToVisible);
    void _resetSelectionBasedOnTileState();
    void _selectTile(const plat::Ref<HCTile>& tile, const plat::Ref<plat::Event>& event);
    /// For `selectAll:` and `deselectAll:`; every other action is enabled.
    bool validateUserInterfaceItemAction(plat::Selector action) const;

    // Focus and events.
    bool acceptsFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override { return true; }
    void _drawScrollViewFocusRing(
        plat::ScrollView& scrollView, const plat::Rect& clipRect, bool needsFullDisplay) override;
    void mouseDown(const plat::Ref<plat::Event>& event) override;
    void keyDown(const plat::Ref<plat::Event>& event) override;

    // Reordering, drag out and drop.
    bool canReorderTiles() const { return m_flags.canReorder; }
    void setCanReorderTiles(bool can) { m_flags.canReorder = can; }
    bool _dragShouldBeginFromMouseDown(
        const plat::Ref<plat::Event>& mouseDown, double expiration, double xHysteresis, double yHysteresis);
    void _reorderTile(const plat::Ref<HCTile>& tile, const plat::Ref<plat::Event>& mouseDown);
    plat::Rect _constrainProposedTileFrame(const plat::Rect& frame) const;
    plat::Ref<plat::Event> _lastDraggedOrUpEventFollowing(const plat::Ref<plat::Event>& event);
    std::uint64_t _dropIndexFromLocalPoint(plat::Point point) const;
    std::uint64_t _dropIndexFromDraggingInfo(plat::DraggingInfo& info) const;
    void _setDropIndex(std::uint64_t index);
    void _slideTilesIntoPlace();
    std::uint64_t _dropIndex() const { return m_dropIndex; }
    std::uint64_t _dragSourceIndexIfMoving() const { return m_dragSourceIndexIfMoving; }
    double _draggedItemLength() const { return m_draggedItemLength; }
    bool _dragTile(const plat::Ref<HCTile>& tile, const plat::Ref<plat::Event>& mouseDown);
    virtual bool canDragTilesWithIndexes(const plat::IndexSet* indexes);
    virtual plat::Ref<plat::Image> dragImageForTilesWithIndexes(
        const plat::IndexSet& indexes, const plat::Ref<plat::Event>& event, plat::Point& offset);
    plat::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;
    void setDraggingSourceOperationMask(plat::DragOperation mask, bool forLocal);
    plat::DragOperation draggingEntered(plat::DraggingInfo& info) override;
    plat::DragOperation draggingUpdated(plat::DraggingInfo& info) override;
    void draggingExited(plat::DraggingInfo& info) override;
    bool performDragOperation(plat::DraggingInfo& info) override;
    void concludeDragOperation(plat::DraggingInfo& info) override;
    plat::DragOperation _updateDropTarget(plat::DraggingInfo& info);

    // Bindings: "tiles", "content" and "selectionIndexes".
    void bind(const std::string& binding, const plat::Ref<plat::Object>& observable, const std::string& keyPath,
        plat::Dictionary options = {}) override;
    void unbind(std::string_view binding) override;
    void observeValueForKeyPath(
        const std::string& keyPath, plat::Object* object, const plat::KeyValueChange& change, void* context) override;
    void setTiles(const std::vector<plat::Ref<HCTile>>& tiles);
    void setContent(const plat::Array& content);
    std::uint64_t countOfContent() const { return _numberOfAllTiles(); }
    plat::Value objectInContentAtIndex(std::uint64_t index) const;
    plat::Ref<HCTile> objectInTilesAtIndex(std::uint64_t index) const { return _tileAtAbsoluteIndex(index); }
    void insertObjectInTilesAtIndex(const plat::Ref<HCTile>& tile, std::uint64_t index) { insertTile(tile, index); }
    void removeObjectFromTilesAtIndex(std::uint64_t index) { removeTile(_tileAtAbsoluteIndex(index)); }
    void insertObjectInContentAtIndex(const plat::Value& object, std::uint64_t index);
    void removeObjectFromContentAtIndex(std::uint64_t index) { removeObjectFromTilesAtIndex(index); }
    plat::Ref<plat::Object> _boundTilesObject() const { return m_boundTilesObject.lock(); }
    const std::string& _boundTilesKeyPath() const { return m_boundTilesKeyPath; }
    plat::Ref<plat::Object> _boundContentObject() const { return m_boundContentObject.lock(); }
    const std::string& _boundContentKeyPath() const { return m_boundContentKeyPath; }
    plat::Ref<plat::Object> _boundSelectionObject() const { return m_boundSelectionObject.lock(); }
    const std::string& _boundSelectionKeyPath() const { return m_boundSelectionKeyPath; }

    // Drawing.
    virtual void drawBackgroundForTile(const plat::Ref<HCTile>& tile, const plat::Rect& clipRect);
    virtual void drawDividerForTile(const plat::Ref<HCTile>& tile, const plat::Rect& clipRect);
    plat::Ref<plat::Color> backgroundColorForTile(const plat::Ref<HCTile>& tile) const
    {
        return _backgroundColorForTile(tile);
    }
    plat::Ref<plat::Color> _backgroundColorForTile(const plat::Ref<HCTile>& tile) const;
    std::vector<plat::Ref<plat::Color>> _alternatingRowBackgroundColors() const;
    void _drawArrowBezelForTile(const plat::Ref<HCTile>& tile, const plat::Rect& clipRect);
    std::uint32_t dividerStyle() const { return m_flags.dividerStyle; }
    void setDividerStyle(std::uint32_t style);
    std::uint32_t backgroundStyle() const { return m_flags.backgroundStyle; }
    void setBackgroundStyle(std::uint32_t style);

    // Archives: subclass hooks.
    virtual bool _shouldEncodeEmptyTiles() const { return true; }
    virtual void _didInitWithCoder() { }

    // Accessibility: a list whose children are the tiles.
    std::string accessibilityRole() const override;
    bool accessibilityIsIgnored() override { return false; }
    std::vector<std::string> accessibilityAttributeNames() override;
    /// Visible children: all children; selected children: the unignored background views of the
    /// selected tiles; orientation and enabled.
    plat::Value accessibilityAttributeValue(std::string_view attribute) override;
    bool accessibilityIsAttributeSettable(std::string_view attribute) override;

protected:
    explicit HCTileView(const plat::Rect& frame);

private:
    friend class HCTile;
    friend class HCTileBackgroundView;
    enum class Merging { None, Tiles, Content };
    void _commonInit();
    bool initWithCoder(plat::Coder& coder);
    HCTileViewDelegate* delegateInterface() const;
    void checkIndex(std::uint64_t index, std::uint64_t count) const;
    bool isVisibleIndex(std::uint64_t index) const { return index < numberOfTiles(); }
    double axisExtent(const plat::Rect& rect) const;
    void redisplayBackgroundOf(const plat::Ref<HCTile>& tile);
    void redisplayNeighboursOfGap(std::uint64_t dropIndex);
    bool tilesBound() const { return _boundTilesObject() && !m_boundTilesKeyPath.empty(); }
    bool contentBound() const { return _boundContentObject() && !m_boundContentKeyPath.empty(); }
    bool selectionBound() const { return _boundSelectionObject() && !m_boundSelectionKeyPath.empty(); }
    void boundInsert(bool tiles, const plat::Value& object, std::uint64_t index);
    void boundRemove(bool tiles, const plat::Value& object, std::uint64_t index);
    void _mergeTilesOrContents(plat::Array working, const plat::Array& objects, Merging merging);
    void mergeSteps(plat::Array working, const plat::Array& objects);

    std::vector<plat::Ref<HCTile>> m_tiles;
    plat::Weak<plat::Object> m_delegate;
    plat::Weak<plat::ScrollView> m_scrollView;
    plat::ObserverToken m_scrollViewObservation;
    plat::Size m_spacing;
    plat::Size m_contentSize;
    plat::IndexSet m_selectedTileIndexes;
    bool m_hasSelectedTileIndexes {};
    std::uint64_t m_selectedTileIndex { plat::NotFound };
    std::uint64_t m_dropIndex { plat::NotFound };
    std::uint64_t m_dragSourceIndexIfMoving { plat::NotFound };
    double m_draggedItemLength {};
    // Set while the view edits a bound array itself: the binding's echo of that edit is not a
    // change to merge.
    int m_writingBoundArrays {};
    // The bound array a merge is bringing the tiles in line with: it holds the new order already,
    // so the merge's own steps are not written back to it.
    Merging m_merging { Merging::None };
    // The drag that crossed the threshold, kept for the mouse-down that asked.
    plat::Ref<plat::Event> m_dragBeganEvent;
    plat::Weak<plat::Object> m_boundTilesObject;
    std::string m_boundTilesKeyPath;
    plat::Weak<plat::Object> m_boundContentObject;
    std::string m_boundContentKeyPath;
    plat::Weak<plat::Object> m_boundSelectionObject;
    std::string m_boundSelectionKeyPath;
    plat::Ref<HCSlidingAnimation> m_slidingAnimation;
    plat::Ref<plat::ViewAnimation> m_viewAnimation;
    std::vector<plat::ViewAnimationTarget> m_pendingAnimations;
    std::vector<plat::Ref<HCTile>> m_tilesBeingRemoved;
    plat::DragOperation m_draggingSourceOperationMaskForLocal { plat::DragOperationMask::Every };
    plat::DragOperation m_draggingSourceOperationMaskForNonLocal { plat::DragOperationMask::None };
    plat::Weak<plat::View> m_originalNextKeyView;
    double m_intertileHeight {};
    double m_intertileWidth {};
    struct {
        std::uint64_t tileOrientation : 2 = 1;
        std::uint64_t canReorder : 1 = 1;
        std::uint64_t allowsSelection : 1 = 1;
        std::uint64_t allowsMultipleSelection : 1 = 1;
        std::uint64_t allowsEmptySelection : 1 = 1;
        std::uint64_t delegateCanReorderTile : 1 = 0;
        std::uint64_t delegateShouldSelectTile : 1 = 0;
        std::uint64_t delegateCanMoveTile : 1 = 0;
        std::uint64_t delegateDidMoveTile : 1 = 0;
        std::uint64_t delegateDidRemoveTile : 1 = 0;
        std::uint64_t backgroundStyle : 4 = 0;
        std::uint64_t dividerStyle : 4 = 0;
        std::uint64_t animationEnabled : 1 = 0;
        std::uint64_t tileAutoresizingStyle : 3 = 0;
        std::uint64_t delegateCanWriteTiles : 1 = 0;
        std::uint64_t delegateCanValidateDrop : 1 = 0;
        std::uint64_t delegateCanAcceptDrop : 1 = 0;
        std::uint64_t delegateDraggingGap : 1 = 0;
        std::uint64_t themeVariant : 3 = 0;
        std::uint64_t disableLayout : 1 = 0;
        std::uint64_t delegateSlideBackDragImage : 1 = 0;
        std::uint64_t delegateDraggingEnded : 1 = 0;
        std::uint64_t disableScrollToSelection : 1 = 0;
        std::uint64_t reserved : 30 = 0;
    } m_flags;
};
