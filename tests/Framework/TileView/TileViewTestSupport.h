#pragma once

#include "Framework/TileView/HCTileView.h"
#include "Framework/TileView/HCTileViewClasses.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Event.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tiletest {

/// A delegate that implements the calls it is told to and records what it hears.
class RecordingDelegate : public plat::Object, public HCTileViewDelegate {
    PLAT_OBJECT(RecordingDelegate, plat::Object)
public:
    static plat::Ref<RecordingDelegate> create() { return plat::makeObject<RecordingDelegate>(); }
    bool implementsTileViewDelegateCall(HCTileViewDelegateCall call) const override
    {
        return std::find(implemented.begin(), implemented.end(), call) != implemented.end();
    }
    bool tileViewShouldSelectTile(HCTileView&, HCTile& tile) override { return &tile != refusedSelection; }
    bool tileViewCanReorderTile(HCTileView&, HCTile&) override { return canReorder; }
    bool tileViewCanMoveTileToIndex(HCTileView&, HCTile&, std::uint64_t index) override
    {
        calls.push_back("can " + std::to_string(index));
        return index != refusedIndex;
    }
    void tileViewDidMoveTile(HCTileView&, HCTile& tile, std::uint64_t from, std::uint64_t to) override
    {
        calls.push_back(
            "move " + tile.identifier().stringValue() + " " + std::to_string(from) + " " + std::to_string(to));
    }
    void tileViewDidRemoveTile(HCTileView&, HCTile& tile) override
    {
        calls.push_back("remove " + tile.identifier().stringValue());
    }
    bool tileViewWriteTilesWithIndexes(HCTileView&, const plat::IndexSet& indexes, plat::Pasteboard&) override
    {
        calls.push_back("write " + indexes.description());
        return writes;
    }
    bool tileViewAcceptDrop(HCTileView&, plat::DraggingInfo&, std::uint64_t index) override
    {
        calls.push_back("accept " + std::to_string(index));
        return true;
    }
    void tileViewDraggingEnded(HCTileView&, const plat::IndexSet& indexes, const plat::Ref<plat::Event>&) override
    {
        calls.push_back("ended " + indexes.description());
    }
    plat::Ref<HCTile> tileViewCreateTileForContent(HCTileView&, const plat::Value& object) override;

    std::vector<HCTileViewDelegateCall> implemented;
    std::vector<std::string> calls;
    HCTile* refusedSelection {};
    std::uint64_t refusedIndex { plat::NotFound };
    bool canReorder { true };
    bool writes { true };

protected:
    RecordingDelegate() = default;
};

/// What a drag from another view tells the tile view: a pointer in window coordinates, an image
/// of a size, a source.
class FakeDraggingInfo : public plat::DraggingInfo {
public:
    plat::Ref<plat::Object> draggingSource() const override { return source; }
    plat::Ref<plat::Pasteboard> draggingPasteboard() const override { return nullptr; }
    plat::Ref<plat::Window> draggingDestinationWindow() const override { return nullptr; }
    plat::Point draggingLocation() const override { return location; }
    plat::Ref<plat::Image> draggedImage() const override { return image; }
    plat::Point draggedImageLocation() const override { return location; }
    plat::DragOperation draggingSourceOperationMask() const override { return plat::DragOperationMask::Every; }
    std::int64_t draggingSequenceNumber() const override { return 1; }
    plat::DragOperation _lastDragDestinationOperation() const override { return 0; }
    plat::Ref<plat::Object> source;
    plat::Point location;
    plat::Ref<plat::Image> image;
};

/// A tile with a plain view of the given size, named by its identifier.
plat::Ref<HCTile> makeTile(const std::string& name, plat::Size size = { 100, 50 });

/// Every tile-view test: a fresh display, the framework's classes, a window of 400 x 300 on
/// screen (not key), and helpers for tile views in it.
class TileViewTest : public test::UITest {
protected:
    void SetUp() override;
    void TearDown() override;

    /// A tile view of the frame in the window's content view, with tiles of the heights (column)
    /// or widths (row), named "A", "B", ...
    plat::Ref<HCTileView> tileViewInWindow(
        const plat::Rect& frame, const std::vector<double>& extents, std::uint32_t orientation = 1);
    std::vector<std::string> names(const std::vector<plat::Ref<HCTile>>& tiles) const;
    /// A point of the tile view in window base coordinates.
    plat::Point inWindow(const HCTileView& view, plat::Point point) const
    {
        return view.convertPointToView(point, nullptr);
    }
    plat::Ref<plat::Event> mouseDownEvent(
        plat::Point windowPoint, plat::ModifierFlags flags = 0, std::int64_t clicks = 1);
    plat::Ref<plat::Event> keyEvent(char16_t character, plat::ModifierFlags flags = 0);
    void dragTo(plat::Point windowPoint);
    void mouseUp(plat::Point windowPoint);
    /// Runs the main loop for that many virtual seconds.
    void runFor(double seconds);

    plat::Ref<plat::Window> window;
};

} // namespace tiletest
