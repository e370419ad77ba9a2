#pragma once

#include "Platform/Foundation/IndexSet.h"
#include "Platform/Foundation/Object.h"
#include "Platform/UI/DraggingSession.h"

#include <cstdint>

class HCTile;
class HCTileView;

/// The optional calls of a tile view's delegate. A tile view asks `implementsTileViewDelegateCall`
/// once, when the delegate is set, for every call but `CreateTileForContent`, which it asks at
/// each use.
enum class HCTileViewDelegateCall : int {
    ShouldSelectTile,
    CanReorderTile,
    CanMoveTile,
    DidMoveTile,
    DidRemoveTile,
    WriteTiles,
    DragImageShouldSlideBack,
    ValidateDrop,
    AcceptDrop,
    LengthOfDraggingGap,
    DraggingEnded,
    CreateTileForContent,
};

/// `HCTileViewDelegate`: each call is sent only when `implementsTileViewDelegateCall` says so.
class HCTileViewDelegate {
public:
    virtual ~HCTileViewDelegate() = default;
    virtual bool implementsTileViewDelegateCall(HCTileViewDelegateCall call) const = 0;

    virtual bool tileViewShouldSelectTile(HCTileView&, HCTile&) { return true; }
    virtual bool tileViewCanReorderTile(HCTileView&, HCTile&) { return true; }
    virtual bool tileViewCanMoveTileToIndex(HCTileView&, HCTile&, std::uint64_t) { return true; }
    virtual void tileViewDidMoveTile(HCTileView&, HCTile&, std::uint64_t, std::uint64_t) { }
    virtual void tileViewDidRemoveTile(HCTileView&, HCTile&) { }
    virtual bool tileViewWriteTilesWithIndexes(HCTileView&, const plat::IndexSet&, plat::Pasteboard&) { return false; }
    virtual bool tileViewDragImageShouldSlideBack(HCTileView&, const plat::IndexSet&) { return true; }
    virtual plat::DragOperation tileViewValidateDrop(HCTileView&, plat::DraggingInfo&, std::uint64_t)
    {
        return plat::DragOperationMask::Copy;
    }
    virtual bool tileViewAcceptDrop(HCTileView&, plat::DraggingInfo&, std::uint64_t) { return false; }
    virtual double tileViewLengthOfDraggingGap(HCTileView&, plat::DraggingInfo&) { return 0; }
    virtual void tileViewDraggingEnded(HCTileView&, const plat::IndexSet&, const plat::Ref<plat::Event>&) { }
    virtual plat::Ref<HCTile> tileViewCreateTileForContent(HCTileView&, const plat::Value&) { return nullptr; }
};
