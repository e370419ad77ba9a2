/*
 * Sets up what the tile view tests share: a window on screen, tile views filled with named tiles,
 * and input events. Mouse-down and key events are returned for the test to pass to a view itself,
 * whereas drags and mouse-ups are posted to the shared event queue and wait there until something
 * reads it. A test that needs a drag therefore has to post it before the call that waits for it.
 */
#include "TileViewTestSupport.h"

#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/Text.h"

namespace tiletest {

PLAT_DEFINE_CLASS(RecordingDelegate)

plat::Ref<HCTile> RecordingDelegate::tileViewCreateTileForContent(HCTileView&, const plat::Value& object)
{
    // Recorded before the tile is made, so tests can check the order of delegate calls. The
    // content's text also becomes the tile's identifier.
    calls.push_back("create " + object.stringValue());
    return makeTile(object.stringValue());
}

plat::Ref<HCTile> makeTile(const std::string& name, plat::Size size)
{
    plat::Ref<HCTile> tile = HCTile::createWithView(plat::View::create({ {}, size }));
    tile->setIdentifier(plat::Value(name));
    return tile;
}

void TileViewTest::SetUp()
{
    // The base fixture has to be ready before classes are registered and a window is created.
    test::UITest::SetUp();
    registerTileViewClasses();
    window = makeWindow(plat::makeRect(100, 100, 400, 300));
    window->orderFront(nullptr);
}

void TileViewTest::TearDown()
{
    window->orderOut(nullptr);
    window->close();
    // Drops the reference before the base fixture takes down what the window was created on.
    window = nullptr;
    test::UITest::TearDown();
}

plat::Ref<HCTileView> TileViewTest::tileViewInWindow(
    const plat::Rect& frame, const std::vector<double>& extents, std::uint32_t orientation)
{
    plat::Ref<HCTileView> view = HCTileView::create(frame);
    // Set before any tile is added, so the tiles are laid out in the right direction from the
    // start.
    view->setOrientation(orientation);
    view->setAnimationEnabled(false);
    window->contentView()->addSubview(view);
    std::string name = "A";
    for (double extent : extents) {
        // The given extent runs along the layout direction, and the other side fills the frame.
        view->addTile(makeTile(name,
            orientation == 1 ? plat::Size { frame.size.width, extent } : plat::Size { extent, frame.size.height }));
        // Counts up a single character, so the names are letters for at most 26 tiles.
        ++name[0];
    }
    return view;
}

std::vector<std::string> TileViewTest::names(const std::vector<plat::Ref<HCTile>>& tiles) const
{
    std::vector<std::string> result;
    for (const plat::Ref<HCTile>& tile : tiles)
        result.push_back(tile->identifier().stringValue());
    return result;
}

plat::Ref<plat::Event> TileViewTest::mouseDownEvent(plat::Point point, plat::ModifierFlags flags, std::int64_t clicks)
{
    return plat::Event::mouseEvent(plat::EventType::LeftMouseDown, point, flags, plat::Clock::current().monotonic(),
        window->windowNumber(), 0, clicks, 1.0f);
}

plat::Ref<plat::Event> TileViewTest::keyEvent(char16_t character, plat::ModifierFlags flags)
{
    const std::string text = plat::fromUTF16(std::u16string(1, character));
    return plat::Event::keyEvent(plat::EventType::KeyDown, {}, flags, plat::Clock::current().monotonic(),
        window->windowNumber(), text, text, plat::KeyRepeat::No, 0);
}

void TileViewTest::dragTo(plat::Point point)
{
    plat::EventQueue::shared().postEvent(plat::Event::mouseEvent(plat::EventType::LeftMouseDragged, point, 0,
        plat::Clock::current().monotonic(), window->windowNumber(), 0, 1, 1.0f));
}

void TileViewTest::mouseUp(plat::Point point)
{
    plat::EventQueue::shared().postEvent(plat::Event::mouseEvent(plat::EventType::LeftMouseUp, point, 0,
        plat::Clock::current().monotonic(), window->windowNumber(), 0, 1, 1.0f));
}

void TileViewTest::runFor(double seconds)
{
    // The condition is constantly false, so only the time limit ends the run.
    plat::RunLoop::main().runUntil([] { return false; }, plat::DefaultRunLoopMode, seconds);
}

} // namespace tiletest
