// The tile view: a column of five tiles with alternating backgrounds and the arrow-bezel
// dividers, one tile selected and one collapsed; and a filmstrip of a reorder drag, three
// moments of the tiles sliding aside on the virtual clock.
#include "DemoSections.h"
#include "Framework/Core/HCColor.h"
#include "Framework/TileView/HCTileView.h"
#include "Framework/TileView/HCTileViewClasses.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/TextField.h"
#include "Platform/UI/Window.h"

#include <filesystem>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;

    // A clip's thumbnail: a rounded swatch of its colour.
    class ClipThumbnail : public plat::View {
        PLAT_OBJECT(ClipThumbnail, plat::View)
    public:
        // The constructor takes just the frame, so the colour is stored afterwards. drawRect
        // dereferences m_color without a check, so the colour passed in must not be null.
        static Ref<ClipThumbnail> create(const plat::Rect& frame, Ref<plat::Color> color)
        {
            auto view = plat::makeObject<ClipThumbnail>(frame);
            view->m_color = std::move(color);
            return view;
        }
        void drawRect(const plat::Rect&) override
        {
            m_color->setFill();
            plat::BezierPath::createWithRoundedRect(bounds(), 4, 4)->fill();
        }

    protected:
        explicit ClipThumbnail(const plat::Rect& frame)
            : View(frame)
        {
        }

    private:
        Ref<plat::Color> m_color;
    };
    PLAT_DEFINE_CLASS(ClipThumbnail)

    // A tile 60 points high: a thumbnail and a title; with `expandable`, 30 more points of details.
    Ref<HCTile> clipTile(const std::string& title, Ref<plat::Color> color, double width, bool expandable)
    {
        // The content is built at its expanded height: 90 is the plain 60 plus the 30 of the
        // details. Thumbnail and title are placed down from that top edge, so the thumbnail spans
        // y 40 to 80 in a 90-point tile and 10 to 50 in a 60-point one, 10 points below the top
        // both times.
        const double height = expandable ? 90 : 60;
        Ref<plat::View> content = plat::View::create(makeRect(0, 0, width, height));
        // The thumbnail and the title keep to the top when collapsing takes the details away.
        Ref<ClipThumbnail> thumbnail = ClipThumbnail::create(makeRect(12, height - 50, 64, 40), std::move(color));
        thumbnail->setAutoresizingMask(plat::AutoresizingMask::MinYMargin);
        content->addSubview(thumbnail);
        Ref<plat::TextField> label = plat::TextField::create(makeRect(86, height - 40, width - 96, 20));
        label->setStringValue(title);
        label->setEditable(false);
        label->setBezeled(false);
        label->setBordered(false);
        label->setDrawsBackground(false);
        label->setAutoresizingMask(plat::AutoresizingMask::MinYMargin);
        content->addSubview(label);
        Ref<HCTile> tile = HCTile::createWithView(content);
        // The title doubles as the identifier, which tileViewSection reads back after the drag to
        // print the new order.
        tile->setIdentifier(plat::Value(title));
        if (expandable) {
            // The details fit the bottom 30 points that the thumbnail and title leave free. They
            // are handed to the tile instead of being added to the content here, and x 86 lines
            // their text up with the title.
            Ref<plat::View> details = plat::View::create(makeRect(0, 0, width, 30));
            Ref<plat::TextField> info = plat::TextField::create(makeRect(86, 6, width - 96, 18));
            info->setStringValue("00:00:12:05");
            info->setEditable(false);
            info->setBezeled(false);
            info->setDrawsBackground(false);
            details->addSubview(info);
            tile->setExpandableView(details);
        }
        return tile;
    }

    // A column of tiles, each with details when `expandable`.
    Ref<HCTileView> column(plat::Window& window, double x, const std::vector<std::string>& titles, bool expandable)
    {
        const std::vector<Ref<plat::Color>> colors { plat::Color::sRGB(0.85, 0.45, 0.25),
            plat::Color::sRGB(0.3, 0.6, 0.85), plat::Color::sRGB(0.45, 0.75, 0.4), plat::Color::sRGB(0.8, 0.7, 0.3),
            plat::Color::sRGB(0.6, 0.45, 0.8) };
        Ref<HCTileView> view = HCTileView::create(makeRect(x, 20, 220, window.contentView()->frame().size.height - 40));
        // Tiles go in without animation, so a picture taken right afterwards shows the finished
        // column. A caller that wants to see tiles slide turns animation on once the column is
        // built.
        view->setAnimationEnabled(false);
        view->setBackgroundStyle(1);
        view->setDividerStyle(2);
        window.contentView()->addSubview(view);
        // The colours repeat after the fifth tile: a sixth title would get index 5 % 5 = 0 again.
        for (std::size_t i = 0; i < titles.size(); ++i)
            view->addTile(clipTile(titles[i], colors[i % colors.size()], 220, expandable));
        return view;
    }

    Ref<plat::Window> demoWindow(double width, double height)
    {
        Ref<plat::Window> window = plat::Window::create(makeRect(80, 80, width, height), plat::WindowStyleMask::Titled);
        window->setTitle("Clips");
        window->orderFront(nullptr);
        return window;
    }

    // The point is in window coordinates. The time stamp comes from the current clock, so under
    // the section's virtual clock the events share one timeline with the timers.
    plat::Ref<plat::Event> mouseEvent(plat::EventType type, plat::Window& window, plat::Point point)
    {
        return plat::Event::mouseEvent(
            type, point, 0, plat::Clock::current().monotonic(), window.windowNumber(), 0, 1, 1.0f);
    }

    // Needs at least one frame, since the first one sets the cell size for the whole strip; a
    // frame of another size would be scaled to it. Three images 260 pixels wide give a strip of
    // 780, drawn at x 0, 260 and 520.
    bool writeStrip(const std::vector<Ref<plat::BitmapImage>>& frames, const std::string& path, plat::Error* error)
    {
        const double w = static_cast<double>(frames.front()->width());
        const double h = static_cast<double>(frames.front()->height());
        Ref<plat::Bitmap> strip
            = plat::Bitmap::create(static_cast<std::size_t>(w * frames.size()), static_cast<std::size_t>(h));
        Ref<plat::GraphicsContext> context = plat::GraphicsContext::create(strip);
        for (std::size_t i = 0; i < frames.size(); ++i)
            context->drawImage(*frames[i], makeRect(w * static_cast<double>(i), 0, w, h));
        return strip->writePNG(path, error);
    }

} // namespace

void tileViewSection(const std::string& folder)
{
    print("\n== Tile view (a column of tiles; a reorder drag on the virtual clock)");
    registerTileViewClasses();
    // Installed before any window, event or timer is made, so they run on virtual time. As the
    // first local it is also destroyed last, after the timers and windows below.
    plat::ScopedVirtualClock clock;
    plat::Error error;

    // Every tile shows its details but "Drone shot", whose details are collapsed away.
    Ref<plat::Window> window = demoWindow(260, 460);
    Ref<HCTileView> tiles = column(*window, 20, { "Interview", "B-roll", "Title card", "Drone shot", "Credits" }, true);
    tiles->setSelectionIndexes(plat::IndexSet(1));
    // Index 3 is "Drone shot". The second false skips the animation, so the snapshot below shows
    // the tile already collapsed.
    tiles->tileAtIndex(3)->setExpandedAnimate(false, false);
    const std::string tilesPath = (std::filesystem::path(folder) / "tiles.png").string();
    if (window->snapshot(tilesPath, &error))
        print("five tiles, \"B-roll\" selected, \"Drone shot\" collapsed: " + tilesPath);
    else
        print("could not write the tiles: " + error.localizedDescription());
    window->orderOut(nullptr);

    // The reorder: "Interview" is taken at its middle and pulled down past "B-roll"; while the loop
    // runs, timers of the default mode photograph the slide and finally let go.
    Ref<plat::Window> dragWindow = demoWindow(260, 360);
    Ref<HCTileView> reorder = column(*dragWindow, 20, { "Interview", "B-roll", "Title card" }, false);
    reorder->setAnimationEnabled(true);
    // Without details the tiles are 60 points high and the view 220 wide, so (110, 30) is the
    // middle of the first tile. Converting to the null view gives window coordinates, which the
    // mouse events need.
    const plat::Point start = reorder->convertPointToView({ 110, 30 }, nullptr);
    const plat::Point end = reorder->convertPointToView({ 110, 100 }, nullptr);
    // Both drags are queued before the mouse goes down, because mouseDown tracks the mouse in its
    // own loop and takes them from the queue. The first is a short pull of 15 points down, y
    // pointing up in the window; the second jumps to the end point.
    plat::EventQueue::shared().postEvent(
        mouseEvent(plat::EventType::LeftMouseDragged, *dragWindow, { start.x, start.y - 15 }));
    plat::EventQueue::shared().postEvent(mouseEvent(plat::EventType::LeftMouseDragged, *dragWindow, end));
    std::vector<Ref<plat::BitmapImage>> frames;
    std::vector<Ref<plat::Timer>> timers;
    for (double at : { 0.02, 0.12, 0.4 })
        timers.push_back(plat::Timer::scheduled(at, plat::Repeats::No, [&](plat::Timer&) {
            // Drawing first brings the backing store up to the tiles' current positions; the image
            // is then taken from it.
            dragWindow->display();
            frames.push_back(dragWindow->backingStore()->makeImage());
        }));
    // The release comes after the last photograph at 0.4. It has to be scheduled before mouseDown
    // is called, as it is what ends the tracking loop.
    timers.push_back(plat::Timer::scheduled(0.5, plat::Repeats::No, [&](plat::Timer&) {
        plat::EventQueue::shared().postEvent(mouseEvent(plat::EventType::LeftMouseUp, *dragWindow, end));
    }));
    // Returns once the release has been handled, so the frames and the new tile order are complete
    // below. The timers' references to locals stay valid because they fire during this call.
    reorder->mouseDown(mouseEvent(plat::EventType::LeftMouseDown, *dragWindow, start));
    std::string order;
    for (const Ref<HCTile>& tile : reorder->tiles())
        order += (order.empty() ? "" : ", ") + tile->identifier().stringValue();
    print("after the drag: " + order);
    const std::string stripPath = (std::filesystem::path(folder) / "tiles-reorder.png").string();
    // The count is tested first, which also keeps writeStrip from an empty list.
    if (frames.size() == 3 && writeStrip(frames, stripPath, &error))
        print("the slide at 0.02, 0.12 and 0.4 seconds: " + stripPath);
    else
        print("could not write the filmstrip");
    dragWindow->orderOut(nullptr);
}

} // namespace demo
