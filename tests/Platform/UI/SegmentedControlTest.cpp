// Segmented controls: the segments' geometry and hit test, selection in the three tracking modes,
// clicks, segment menus that open at once or after a press held, the revealed look, archives.
#include "Platform/UI/SegmentedControl.h"
#include "ControlTestSupport.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Internal/CellDrawing.h"
#include "Platform/UI/Menu.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace test {
namespace {

    // A cell whose segments open their menus at once.
    class ImmediateMenuCell : public SegmentedCell {
        PLAT_OBJECT(ImmediateMenuCell, SegmentedCell)
    public:
        // The cell is set up by initSegmentedCell() after construction; a subclass with its own
        // factory has to make that call itself.
        static Ref<ImmediateMenuCell> create()
        {
            auto cell = makeObject<ImmediateMenuCell>();
            cell->initSegmentedCell();
            return cell;
        }
        // The segment number is ignored, so every menu in such a cell opens without a wait. The
        // press then opens the menu directly and there is no time in which a release could still
        // count as a click.
        double _menuDelayTimeForSegment(std::int64_t) const override { return 0; }

    protected:
        ImmediateMenuCell() = default;
    };
    PLAT_DEFINE_CLASS(ImmediateMenuCell)

    std::string rgb(const Color& colour)
    {
        // The conversion may give no components, which becomes the text "none" and so fails a
        // comparison readably. Components from 0 to 1 are scaled and rounded to the nearest whole
        // number: 0.5 × 255 = 127.5 becomes 128, the grey that the drawing tests expect from the
        // background.
        auto c = colour.sRGBComponents();
        if (!c)
            return "none";
        return std::to_string(int(std::lround((*c)[0] * 255))) + " " + std::to_string(int(std::lround((*c)[1] * 255)))
            + " " + std::to_string(int(std::lround((*c)[2] * 255)));
    }

    class SegmentedControlTest : public ControlTest {
    protected:
        // Three segments of 60 points: "One", "Two", "Three", sending the recorder's action.
        Ref<SegmentedControl> threeSegments(const Rect& frame = makeRect(10, 10, 180, 24))
        {
            Ref<SegmentedControl> control = SegmentedControl::create(frame);
            // The count comes first, since setting a label, width or tag for an index outside the
            // present segments raises an exception.
            control->setSegmentCount(3);
            const char* labels[] = { "One", "Two", "Three" };
            for (std::int64_t i = 0; i < 3; ++i) {
                control->setLabel(labels[i], i);
                // Three fixed widths of 60 fill the default frame of 180 exactly, so no spare room
                // shifts the segments. Wider frames leave an empty strip at the right, which one
                // test uses.
                control->setWidth(60, i);
                control->setTag(100 + i, i);
            }
            control->setTarget(recorder);
            control->setAction(ActionRecorder::action());
            return place(control);
        }
        // The middle of a segment in the window's base coordinates.
        static Point segmentPoint(const SegmentedControl& control, std::int64_t segment)
        {
            // The segment's rectangle is laid out in the control's bounds and then converted, so
            // the point stays right when the control moves or is resized between calls.
            const Rect r = control.segmentedCell()->rectForSegment(segment, control.bounds());
            return control.convertPointToView({ midX(r), midY(r) }, nullptr);
        }
        std::vector<bool> selection(const SegmentedControl& control) const
        {
            std::vector<bool> selected;
            for (std::int64_t i = 0; i < control.segmentCount(); ++i)
                selected.push_back(control.isSelectedForSegment(i));
            return selected;
        }
        // The colour drawn at a point of the view (its own coordinates).
        std::string colourAt(const View& view, Point point)
        {
            // Drawing has to finish before the pixels are read; otherwise the colour would belong
            // to an earlier state.
            window->display();
            const Point base = view.convertPointToView(point, nullptr);
            const Ref<Bitmap>& pixels = window->backingStore();
            // Window coordinates count upwards from the bottom and bitmap rows count downwards
            // from the top, so the row is turned over. With a height of 300, y = 0.5 reads row 299
            // and y = 299.5 reads row 0.
            const auto row = static_cast<std::size_t>(pixels->height() - 1 - std::floor(base.y));
            return rgb(*pixels->colorAtX(static_cast<std::size_t>(std::floor(base.x)), row));
        }
        // Runs `look` once the loop that a press opens is waiting, then presses Escape.
        void whenTracking(double at, std::function<void()> look)
        {
            // The look runs before Escape is sent, because the menu has to be open still while it
            // is examined. Escape is what ends the menu's loop: the tests that use this send no
            // mouse release, so nothing else would let run() return.
            m_look = Timer::create(at, Repeats::No, [this, look = std::move(look)](Timer&) {
                look();
                inject().pressKey("\x1B");
            });
            // The timer is added for the event tracking mode alone, so it cannot fire in the
            // ordinary loop and does its work while a press or a menu is being tracked.
            RunLoop::main().addTimer(m_look, { EventTrackingRunLoopMode });
        }

        // Keeps the timer with the fixture after whenTracking() has returned; a further call
        // replaces it.
        Ref<Timer> m_look;
    };

} // namespace

// Fixed widths are taken first and the rest is shared among segments without one. In the third row
// 101 - 40 = 61 points go to two segments: each gets the whole part, 30, and the last also gets
// the leftover, 31. When too little is left, as with 30 points for two segments, both keep their
// content width of 18 and run past the frame.
TEST_F(SegmentedControlTest, SegmentsLieSideBySideAndShareWhatIsSpare)
{
    struct Row {
        const char* name;
        std::vector<double> widths; // 0: as wide as the (empty) content, 18 points of padding
        double frameWidth;
        std::vector<std::pair<double, double>> expected; // x and width of each segment
    };
    const Row rows[] = {
        { "fixed widths keep them", { 40, 30 }, 100, { { 0, 40 }, { 40, 30 } } },
        { "one content width takes the spare", { 40, 0, 30 }, 120, { { 0, 40 }, { 40, 50 }, { 90, 30 } } },
        { "the last sharer takes the odd point", { 40, 0, 0 }, 101, { { 0, 40 }, { 40, 30 }, { 70, 31 } } },
        { "no spare: content widths", { 0, 0 }, 30, { { 0, 18 }, { 18, 18 } } },
        { "a bad width counts as none", { -5, std::nan("") }, 36, { { 0, 18 }, { 18, 18 } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<SegmentedCell> cell = SegmentedCell::create();
        cell->setSegmentCount(static_cast<std::int64_t>(row.widths.size()));
        for (std::size_t i = 0; i < row.widths.size(); ++i)
            cell->setWidth(row.widths[i], static_cast<std::int64_t>(i));
        const Rect frame = makeRect(0, 0, row.frameWidth, 30);
        for (std::size_t i = 0; i < row.expected.size(); ++i) {
            const Rect r = cell->rectForSegment(static_cast<std::int64_t>(i), frame);
            // Height does not follow the frame: a segment is 22 points tall and centred in the 30,
            // which gives y = (30 - 22) / 2 = 4.
            EXPECT_EQ(r, makeRect(row.expected[i].first, 4, row.expected[i].second, 22)) << "segment " << i;
        }
    }
}

// Left and top edges belong to a segment, right and bottom edges do not. With the frame at x = 10
// the segments cover 10 to 50 and 50 to 80, so x = 50 finds the second and x = 80 finds none.
// Without this rule a point on a shared edge would belong to two segments.
TEST_F(SegmentedControlTest, TheHitTestFindsTheSegmentUnderAPoint)
{
    Ref<SegmentedCell> cell = SegmentedCell::create();
    cell->setSegmentCount(2);
    cell->setWidth(40, 0);
    cell->setWidth(30, 1);
    const Rect frame = makeRect(10, 0, 100, 24);
    struct Row {
        const char* name;
        Point point;
        std::uint64_t expected;
    };
    const Row rows[] = {
        { "left edge of the first", { 10, 12 }, 0 },
        { "just before the second", { 49.9, 12 }, 0 },
        { "left edge of the second", { 50, 12 }, 1 },
        { "past the last segment", { 80, 12 }, NotFound },
        { "left of the frame", { 9, 12 }, NotFound },
        { "above the frame", { 20, -1 }, NotFound },
        { "at the frame's lower edge", { 20, 24 }, NotFound },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(cell->indexOfSegmentContainingPoint(row.point, frame), row.expected);
    }
}

TEST_F(SegmentedControlTest, ASegmentIsAsWideAsItsContent)
{
    // The label is measured in the same system font that a cell of regular size uses, so the
    // expected widths follow the font in place and are not fixed numbers.
    const Ref<Font> font = Font::systemFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Regular));
    const double label = detail::lineSize("Clips", font).width;
    // The drawing block is empty because just the image's size of 10 by 10 enters the width.
    Ref<Image> image = Image::createByDrawing({ 10, 10 }, [](GraphicsContext&) {});
    struct Row {
        const char* name;
        bool withImage;
        bool indicator;
        double expected;
    };
    // The width is the sum of the parts, 4 points between neighbours and 18 points of padding,
    // rounded up once at the end: an indicator adds 4 + 7 and an image 10 + 4. Rounding each part
    // by itself could give a point more.
    const Row rows[] = {
        { "label", false, false, std::ceil(label + 18) },
        { "label and indicator", false, true, std::ceil(label + 4 + 7 + 18) },
        { "image and label", true, false, std::ceil(10 + 4 + label + 18) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<SegmentedCell> cell = SegmentedCell::create();
        cell->setSegmentCount(1);
        cell->setLabel("Clips", 0);
        if (row.withImage)
            cell->setImage(image, 0);
        cell->setShowsMenuIndicator(row.indicator, 0);
        EXPECT_EQ(cell->cellSize(), (Size { row.expected, 22 }));
    }
    // The small size is compared with the regular width and not with a figure of its own, since
    // both its font and its padding differ.
    Ref<SegmentedCell> small = SegmentedCell::create();
    small->setSegmentCount(1);
    small->setLabel("Clips", 0);
    small->setControlSize(ControlSize::Small);
    EXPECT_EQ(small->cellSize().height, 19);
    EXPECT_LT(small->cellSize().width, std::ceil(label + 18)) << "a smaller font and padding";
}

// Two things are kept in step here: which segments are on, and the one named as the selected
// segment. In the select-any mode several can be on while one is named, the one set last; when
// that one is switched off, a segment that is still on takes over the name.
TEST_F(SegmentedControlTest, SelectionFollowsTheTrackingMode)
{
    struct Row {
        const char* name;
        SegmentSwitchTracking mode;
        std::function<void(SegmentedCell&)> steps;
        std::vector<bool> selected;
        std::int64_t selectedSegment;
    };
    const Row rows[] = {
        { "select one: the last one set", SegmentSwitchTracking::SelectOne,
            [](SegmentedCell& c) {
                c.setSelected(true, 0);
                c.setSelected(true, 2);
            },
            { false, false, true }, 2 },
        { "select any: each one set", SegmentSwitchTracking::SelectAny,
            [](SegmentedCell& c) {
                c.setSelected(true, 0);
                c.setSelected(true, 2);
            },
            { true, false, true }, 2 },
        { "select any: deselecting the named one names another", SegmentSwitchTracking::SelectAny,
            [](SegmentedCell& c) {
                // Segment 2 is named after the second step. Switching it off leaves segment 0 on,
                // and the name passes to it and does not become -1.
                c.setSelected(true, 0);
                c.setSelected(true, 2);
                c.setSelected(false, 2);
            },
            { true, false, false }, 0 },
        { "-1 deselects every segment", SegmentSwitchTracking::SelectAny,
            [](SegmentedCell& c) {
                c.setSelected(true, 0);
                c.setSelected(true, 1);
                c.setSelectedSegment(-1);
            },
            { false, false, false }, -1 },
        { "by tag", SegmentSwitchTracking::SelectOne,
            [](SegmentedCell& c) { EXPECT_TRUE(c.selectSegmentWithTag(101)); }, { false, true, false }, 1 },
        { "an unknown tag changes nothing", SegmentSwitchTracking::SelectOne,
            [](SegmentedCell& c) {
                c.setSelectedSegment(0);
                EXPECT_FALSE(c.selectSegmentWithTag(7));
            },
            { true, false, false }, 0 },
        { "switching to select one keeps the named one", SegmentSwitchTracking::SelectAny,
            [](SegmentedCell& c) {
                // The order matters: segment 2 is set first and segment 0 last, so 0 is the named
                // one. Going over to select one keeps it and switches 2 off.
                c.setSelected(true, 2);
                c.setSelected(true, 0);
                c.setTrackingMode(SegmentSwitchTracking::SelectOne);
            },
            { true, false, false }, 0 },
        { "dropping the selected segment", SegmentSwitchTracking::SelectOne,
            [](SegmentedCell& c) {
                // Lowering the count from 3 to 2 removes the segment with index 2. The name must
                // go with it, or it would point past the end.
                c.setSelectedSegment(2);
                c.setSegmentCount(2);
            },
            { false, false }, -1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<SegmentedCell> cell = SegmentedCell::create();
        cell->setSegmentCount(3);
        for (std::int64_t i = 0; i < 3; ++i)
            cell->setTag(100 + i, i);
        // The mode is set before the steps because setting a selection acts differently in each
        // mode. With the same two calls, select one ends with one segment on and select any with
        // two.
        cell->setTrackingMode(row.mode);
        row.steps(*cell);
        std::vector<bool> selected;
        for (std::int64_t i = 0; i < cell->segmentCount(); ++i)
            selected.push_back(cell->isSelectedForSegment(i));
        EXPECT_EQ(selected, row.selected);
        EXPECT_EQ(cell->selectedSegment(), row.selectedSegment);
    }
}

// The reason holds the called method, the index and the count, so each of these is part of what
// callers may see. Valid indexes run from 0 to 2 for three segments. Note that -1 raises when a
// width is read but is accepted by setSelectedSegment(), where it means no selection.
TEST_F(SegmentedControlTest, ASegmentIndexOutsideTheSegmentsRaisesTheRangeException)
{
    Ref<SegmentedCell> cell = SegmentedCell::create();
    cell->setSegmentCount(3);
    struct Row {
        const char* name;
        std::function<void()> call;
        std::string reason;
    };
    const Row rows[] = {
        { "set a label past the end", [&] { cell->setLabel("x", 3); },
            "setLabel:forSegment:: index (3) beyond bounds (3)" },
        { "read a width before the start", [&] { (void)cell->widthForSegment(-1); },
            "widthForSegment:: index (-1) beyond bounds (3)" },
        { "select past the end", [&] { cell->setSelectedSegment(5); },
            "setSelectedSegment:: index (5) beyond bounds (3)" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        try {
            row.call();
            // This records a failure without throwing by default, so it does not end up in the
            // handler below.
            ADD_FAILURE() << "no exception";
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), ExceptionName::Range);
            EXPECT_EQ(e.reason(), row.reason);
        }
    }
    // Geometry is the exception to the rule: an index past the end gives an empty rectangle, so
    // layout code can ask without guarding the call.
    EXPECT_EQ(cell->rectForSegment(3, makeRect(0, 0, 100, 22)), Rect {}) << "geometry answers zero instead";
}

// The selected segment does not mean the same in every mode. Toggling 0, 2 and 0 again leaves just
// 2 on and named. A momentary control has nothing on after its clicks and still names the last one
// clicked, which is how a target learns which segment it was.
TEST_F(SegmentedControlTest, AClickSelectsAsTheModeSaysAndSendsTheAction)
{
    struct Row {
        const char* name;
        SegmentSwitchTracking mode;
        std::vector<std::int64_t> clicks;
        std::vector<bool> selected;
        std::int64_t selectedSegment;
    };
    const Row rows[] = {
        { "select one", SegmentSwitchTracking::SelectOne, { 0, 1 }, { false, true, false }, 1 },
        { "select any toggles", SegmentSwitchTracking::SelectAny, { 0, 2, 0 }, { false, false, true }, 2 },
        { "momentary names the one clicked", SegmentSwitchTracking::Momentary, { 2, 1 }, { false, false, false }, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Recorder and window are shared by the rows, so the list is emptied here and the control
        // is removed at the end; the count can then be compared with this row's clicks alone.
        recorder->received.clear();
        Ref<SegmentedControl> control = threeSegments();
        control->setTrackingMode(row.mode);
        for (std::int64_t segment : row.clicks)
            inject().click(*window, segmentPoint(*control, segment));
        run();
        EXPECT_EQ(selection(*control), row.selected);
        EXPECT_EQ(control->selectedSegment(), row.selectedSegment);
        ASSERT_EQ(recorder->received.size(), row.clicks.size());
        EXPECT_EQ(recorder->received.back().sender, control);
        // No segment may remain tracked after the release, or it would go on being drawn as
        // pressed.
        EXPECT_EQ(control->segmentedCell()->trackedSegment(), -1);
        control->removeFromSuperview();
    }
}

// A click needs a press and a release on the same enabled segment. In the three cases here the
// selection stays at -1 and no action is sent, so the rows can share one control without being
// reset.
TEST_F(SegmentedControlTest, APressThatLeavesItsSegmentOrFindsNoneClicksNothing)
{
    Ref<SegmentedControl> control = threeSegments();
    control->setEnabled(false, 2);
    struct Row {
        const char* name;
        std::function<void()> script;
    };
    const Row rows[] = {
        { "released over another segment",
            [&] {
                inject().mouseDown(*window, segmentPoint(*control, 0));
                dragTo(segmentPoint(*control, 1));
                inject().mouseUp(*window, segmentPoint(*control, 1));
            } },
        { "on a disabled segment", [&] { inject().click(*window, segmentPoint(*control, 2)); } },
        { "past the segments",
            [&] {
                // The three segments end at 3 × 60 = 180 and the control is 200 wide when this
                // runs, so x = 185 is inside the control but on no segment.
                inject().click(*window, control->convertPointToView({ 185, 12 }, nullptr));
            } },
    };
    // The widening comes after the table is built but before any script runs. The scripts work out
    // their points when they are called, so they all use the new frame.
    control->setFrame(makeRect(10, 10, 200, 24));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.script();
        run();
        EXPECT_TRUE(recorder->received.empty());
        EXPECT_EQ(control->selectedSegment(), -1);
    }
}

TEST_F(SegmentedControlTest, APressHeldOnASegmentWithAMenuOpensItBelowTheSegment)
{
    Ref<SegmentedControl> control = threeSegments();
    Ref<Menu> menu = Menu::create("Views");
    menu->addItem(MenuItem::create("List"));
    control->setMenu(menu, 1);
    // The starting value of -1 cannot be mistaken for a waiting time, so a menu that does not open
    // fails the check on the delay.
    double openedAt = -1;
    const double pressedAt = Clock::current().monotonic();
    // The observer is tied to this one menu, so another menu's opening would not set the time.
    ObserverToken opened = NotificationCenter::defaultCenter()->addObserver(MenuWillOpenNotification, menu,
        [&](const Notification&) { openedAt = Clock::current().monotonic() - pressedAt; });
    Rect menuFrame;
    // One second is well after the 0.3 seconds of waiting, so the menu is open when the look runs.
    // Its window is found by its level, as the test has no other way to reach it.
    whenTracking(1, [&] {
        for (const Ref<Window>& w : app->orderedWindows()) {
            if (w->level() == WindowLevel::PopUpMenu)
                menuFrame = w->frame();
        }
        EXPECT_EQ(control->segmentedCell()->trackedSegment(), 1) << "the segment stays pressed";
    });
    // There is a press and no release: the button counts as held until Escape closes the menu.
    inject().mouseDown(*window, segmentPoint(*control, 1));
    run();
    EXPECT_NEAR(openedAt, 0.3, 1e-6) << "after the press-and-hold wait";
    const Rect segment = control->segmentedCell()->rectForSegment(1, control->bounds());
    // The control's y grows downwards, so maxY is the segment's lower edge. On the screen y grows
    // upwards, and "below" therefore means that the menu's maxY is no greater than that edge.
    const Point bottomLeft
        = window->convertPointToScreen(control->convertPointToView({ minX(segment), maxY(segment) }, nullptr));
    EXPECT_EQ(minX(menuFrame), bottomLeft.x);
    EXPECT_LE(maxY(menuFrame), bottomLeft.y) << "the menu hangs below the segment";
    // The menu takes the press over. Neither the action nor the selection may follow once it has
    // opened, and the tracked segment is released as after a click.
    EXPECT_TRUE(recorder->received.empty()) << "a menu is no click";
    EXPECT_EQ(control->selectedSegment(), -1);
    EXPECT_EQ(control->segmentedCell()->trackedSegment(), -1);
}

// The release arrives before the press-and-hold time has passed, so the waiting is given up and
// the press ends as an ordinary click, although the segment has a menu.
TEST_F(SegmentedControlTest, AQuickClickOnASegmentWithAMenuIsAClick)
{
    Ref<SegmentedControl> control = threeSegments();
    Ref<Menu> menu = Menu::create("Views");
    menu->addItem(MenuItem::create("List"));
    control->setMenu(menu, 1);
    bool opened = false;
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(
        MenuWillOpenNotification, menu, [&](const Notification&) { opened = true; });
    inject().click(*window, segmentPoint(*control, 1));
    run();
    EXPECT_FALSE(opened);
    EXPECT_EQ(control->selectedSegment(), 1);
    EXPECT_EQ(recorder->received.size(), 1u);
}

TEST_F(SegmentedControlTest, AMenuWithoutAWaitOpensOnThePress)
{
    Ref<SegmentedControl> control = threeSegments();
    // Segments belong to the cell, so replacing the cell drops the three that were set up before.
    // The count, the widths and the menu have to be set again afterwards, and in that order, since
    // the setters need an existing index.
    control->setCell(ImmediateMenuCell::create());
    control->setSegmentCount(2);
    control->setWidth(60, 0);
    control->setWidth(60, 1);
    Ref<Menu> menu = Menu::create("Views");
    menu->addItem(MenuItem::create("List"));
    control->setMenu(menu, 0);
    double openedAt = -1;
    const double pressedAt = Clock::current().monotonic();
    ObserverToken token = NotificationCenter::defaultCenter()->addObserver(MenuWillOpenNotification, menu,
        [&](const Notification&) { openedAt = Clock::current().monotonic() - pressedAt; });
    // Nothing is examined here; the call is needed for its Escape, which closes the menu.
    whenTracking(1, [] {});
    inject().mouseDown(*window, segmentPoint(*control, 0));
    run();
    // The time is measured from just before the press, so 0 means that the menu opened while the
    // press itself was handled.
    EXPECT_NEAR(openedAt, 0, 1e-6);
    EXPECT_EQ(control->selectedSegment(), -1);
}

TEST_F(SegmentedControlTest, TheSegmentUnderThePointerIsKnownToTheCell)
{
    Ref<SegmentedControl> control = threeSegments();
    // The areas that report pointer movement are brought up to date by hand before the first move
    // is injected.
    control->updateTrackingAreas();
    inject().moveMouse(*window, segmentPoint(*control, 2));
    run();
    EXPECT_EQ(control->segmentedCell()->hoveredSegment(), 2);
    inject().moveMouse(*window, segmentPoint(*control, 0));
    run();
    EXPECT_EQ(control->segmentedCell()->hoveredSegment(), 0);
    // The control covers x from 10 to 190, so this point is outside it. Leaving must reset the
    // index to -1, or the last segment would still look hovered.
    inject().moveMouse(*window, { 250, 150 });
    run();
    EXPECT_EQ(control->segmentedCell()->hoveredSegment(), -1);
}

TEST_F(SegmentedControlTest, BorderedSegmentsShowSelectionAndPressesBorderlessOnesOnlyWhatIsRevealed)
{
    // Each part gets a colour of its own, so one pixel tells which part was drawn there. Both ends
    // of a gradient are given the same colour, which makes the fill flat and its value independent
    // of the exact height of the sample.
    const Ref<Appearance> plain = Appearance::create("PlainSegments", ColorLook::Dark,
        { { "BezelFillTopColor", "greenColor" }, { "BezelFillBottomColor", "greenColor" },
            { "BezelPressedFillColor", "blueColor" }, { "BezelEdgeColor", "blackColor" },
            { "BezelHighlightColor", "greenColor" }, { "AccentTopColor", "yellowColor" },
            { "AccentBottomColor", "yellowColor" }, { "RevealedOnRollover", true } });
    window->setAppearance(plain);
    window->setBackgroundColor(Color::sRGB(0.5, 0.5, 0.5));
    Ref<SegmentedControl> control = threeSegments();
    // Without labels no glyph can cover a sampled point; the sample is also taken 5 points off the
    // middle.
    control->setLabel("", 0);
    control->setLabel("", 1);
    control->setLabel("", 2);
    control->setSelectedSegment(1);
    const auto inSegment = [&](std::int64_t segment) {
        const Rect r = control->segmentedCell()->rectForSegment(segment, control->bounds());
        return Point { midX(r), midY(r) + 5 };
    };
    EXPECT_EQ(colourAt(*control, inSegment(0)), "0 255 0") << "the bezel's fill";
    EXPECT_EQ(colourAt(*control, inSegment(1)), "255 255 0") << "the selected segment in the accent colour";
    // The first segment ends at x = 60, so 60.5 lies in the pixel column right at the border.
    EXPECT_EQ(colourAt(*control, { 60.5, 12 }), "0 0 0") << "the divider";

    control->setBordered(false);
    EXPECT_EQ(colourAt(*control, inSegment(0)), "128 128 128") << "no bezel";
    EXPECT_EQ(colourAt(*control, inSegment(1)), "128 128 128") << "selection shows in the content only";
    // The hovered segment is set directly on the cell, which checks the drawing without pointer
    // events or tracking areas.
    control->segmentedCell()->setHoveredSegment(2);
    EXPECT_EQ(colourAt(*control, inSegment(2)), "0 255 0") << "the segment under the pointer is revealed";

    // The settings are copied and one entry is taken out, so the second appearance differs from
    // the first in nothing else. The hovered segment is still 2; the changed colour is therefore
    // due to the setting.
    Dictionary concealed = plain->settings();
    concealed.erase("RevealedOnRollover");
    window->setAppearance(Appearance::create("Concealed", ColorLook::Dark, concealed));
    EXPECT_EQ(colourAt(*control, inSegment(2)), "128 128 128") << "without the setting nothing is revealed";
}

TEST_F(SegmentedControlTest, TheMenuIndicatorSitsAfterTheContentOrAtTheEdge)
{
    // The override needs no factory and no class registration, as this cell is not archived or
    // looked up by its class in the test.
    struct EdgeCell : SegmentedCell {
        bool _useEdgeMetricsForMenuIndicator() const override { return true; }
    };
    window->setBackgroundColor(Color::sRGB(0.5, 0.5, 0.5));
    for (bool edge : { false, true }) {
        SCOPED_TRACE(edge ? "edge metrics" : "after the content");
        Ref<SegmentedControl> control = place(SegmentedControl::create(makeRect(10, 10, 80, 22)));
        if (edge) {
            auto cell = makeObject<EdgeCell>();
            cell->setBordered(false);
            control->setCell(cell);
        } else {
            control->setBordered(false);
        }
        // This follows setCell() because the count is stored in the cell; set earlier, it would be
        // lost with the replaced one.
        control->setSegmentCount(1);
        control->setShowsMenuIndicator(true, 0);
        // An empty segment: the 7-point triangle alone, centred, or 5 points from the right edge.
        const double left = edge ? 80 - 5 - 7 : 40 - 3.5;
        // The sample is in the middle of the triangle's 7 points. At the edge it starts at 80 - 12
        // = 68 and is read at 71.5; centred, it starts at 36.5, is rounded to 37 and is read at
        // 40.5.
        EXPECT_NE(colourAt(*control, { std::round(left) + 3.5, 10 }), "128 128 128");
        // The place where the other layout would put the triangle must show plain background, so
        // an indicator drawn in both places would not pass.
        EXPECT_EQ(colourAt(*control, { edge ? 40.0 : 74.0, 10 }), "128 128 128");
        control->removeFromSuperview();
    }
}

// The three segments carry different settings, so an entry restored to the wrong index is noticed
// as well as one that is lost. Segment 2 is switched on last and is therefore the named one, which
// has to survive beside the two separate on states.
TEST_F(SegmentedControlTest, ArchivesKeepTheSegmentsInBothForms)
{
    for (bool keyed : { true, false }) {
        SCOPED_TRACE(keyed ? "keyed" : "sequential");
        Ref<SegmentedCell> cell = SegmentedCell::create();
        cell->setSegmentCount(3);
        cell->setTrackingMode(SegmentSwitchTracking::SelectAny);
        cell->setLabel("In", 0);
        cell->setWidth(44, 0);
        cell->setTag(7, 1);
        cell->setToolTip("Out point", 2);
        cell->setEnabled(false, 1);
        cell->setShowsMenuIndicator(true, 2);
        cell->setImageScaling(ImageScaling::None, 2);
        cell->setSelected(true, 0);
        cell->setSelected(true, 2);
        Ref<Menu> menu = Menu::create("Marks");
        menu->addItem(MenuItem::create("Clear"));
        cell->setMenu(menu, 2);
        Error error;
        const std::optional<Data> data = keyed ? KeyedArchiver::archivedData(Value(Ref<Object>(cell)), &error)
                                               : Archiver::archivedData(Value(Ref<Object>(cell)), &error);
        ASSERT_TRUE(data) << error.localizedDescription();
        const Value decoded
            = keyed ? KeyedUnarchiver::unarchivedObject(*data, &error) : Unarchiver::unarchivedObject(*data, &error);
        Ref<SegmentedCell> back = decoded.objectAs<SegmentedCell>();
        ASSERT_TRUE(back) << error.localizedDescription();
        EXPECT_EQ(back->segmentCount(), 3);
        EXPECT_EQ(back->trackingMode(), SegmentSwitchTracking::SelectAny);
        EXPECT_EQ(back->labelForSegment(0), "In");
        EXPECT_EQ(back->widthForSegment(0), 44);
        EXPECT_EQ(back->tagForSegment(1), 7);
        EXPECT_EQ(back->toolTipForSegment(2), "Out point");
        EXPECT_FALSE(back->isEnabledForSegment(1));
        EXPECT_TRUE(back->showsMenuIndicatorForSegment(2));
        EXPECT_EQ(back->imageScalingForSegment(2), ImageScaling::None);
        EXPECT_TRUE(back->isSelectedForSegment(0));
        EXPECT_TRUE(back->isSelectedForSegment(2));
        EXPECT_EQ(back->selectedSegment(), 2);
        EXPECT_TRUE(back->isBordered());
        if (keyed) {
            // Checked with ASSERT because the title is read through the pointer on the next line.
            ASSERT_TRUE(back->menuForSegment(2));
            EXPECT_EQ(back->menuForSegment(2)->title(), "Marks");
        } else {
            EXPECT_FALSE(back->menuForSegment(2)) << "menus are archived in keyed archives only";
        }
    }
}

namespace {

    // Writes what a damaged or hostile archive might hold where a segmented cell's keys are.
    class DamagedSegments : public SegmentedCell {
        PLAT_OBJECT(DamagedSegments, SegmentedCell)
    public:
        static Ref<DamagedSegments> create() { return makeObject<DamagedSegments>(); }
        // The part that belongs to Cell is written normally through the base class, and the
        // encoder of SegmentedCell is passed over. The decoder thus gets past the general part and
        // meets the odd values just where it reads its segments.
        void encodeWithCoder(Coder& coder) const override
        {
            Cell::encodeWithCoder(coder);
            // Label, width, scaling and menu have a wrong type or range here, while the selected
            // and enabled entries are well formed. The decoder has to judge each key by itself:
            // this segment must come back disabled and selected, with defaults for the rest.
            Dictionary odd { { "Label", Value(5) }, { "Width", Value(std::string("wide")) },
                { "ImageScaling", Value(99) }, { "Menu", Value(std::string("not a menu")) },
                { "Selected", Value(true) }, { "Enabled", Value(false) } };
            // NaN has the right type but is no usable width, and the tag is a number written as
            // text, which is not converted: both must read as 0.
            Dictionary huge { { "Width", Value(std::nan("")) }, { "Tag", Value(std::string("7")) },
                { "Selected", Value(true) } };
            // The first entry is not a dictionary at all. It still counts as a segment, so that
            // the entries after it keep their indexes.
            coder.encodeObject(
                Value(Array { Value(std::string("no segment")), Value(odd), Value(huge) }), "SegmentedCellSegments");
            coder.encodeInt32(7, "SegmentedCellTrackingMode");
            // An index of 99 lies outside the three segments, so the named segment has to come
            // from the entries that are marked as selected.
            coder.encodeInt64(99, "SegmentedCellSelectedSegment");
        }

    protected:
        DamagedSegments() = default;
    };
    PLAT_DEFINE_CLASS(DamagedSegments)

} // namespace

TEST_F(SegmentedControlTest, ADamagedArchiveGivesSegmentsOfDefaults)
{
    // The class is archived under the name of the ordinary cell, so decoding creates a
    // SegmentedCell and runs its decoder, not this subclass.
    DamagedSegments::staticClass().setArchivedName("SegmentedCell");
    const std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(DamagedSegments::create())));
    // The name is shared by the whole class and is put back before the ASSERT, which could
    // otherwise leave the test early with the borrowed name still in place.
    DamagedSegments::staticClass().setArchivedName({});
    ASSERT_TRUE(data);
    Error error;
    Ref<SegmentedCell> back = KeyedUnarchiver::unarchivedObject(*data, &error).objectAs<SegmentedCell>();
    ASSERT_TRUE(back) << error.localizedDescription();
    EXPECT_FALSE(back->isKindOf<DamagedSegments>());
    ASSERT_EQ(back->segmentCount(), 3) << "one segment per entry";
    EXPECT_EQ(back->labelForSegment(1), "");
    EXPECT_EQ(back->widthForSegment(1), 0);
    EXPECT_EQ(back->widthForSegment(2), 0);
    EXPECT_EQ(back->tagForSegment(2), 0);
    EXPECT_EQ(back->imageScalingForSegment(1), ImageScaling::ProportionallyDown);
    EXPECT_FALSE(back->menuForSegment(1));
    EXPECT_FALSE(back->isEnabledForSegment(1));
    EXPECT_TRUE(back->isEnabledForSegment(0));
    EXPECT_EQ(back->trackingMode(), SegmentSwitchTracking::SelectOne);
    std::vector<bool> selected;
    for (std::int64_t i = 0; i < 3; ++i)
        selected.push_back(back->isSelectedForSegment(i));
    // Entries 1 and 2 are both marked as selected, and the unusable mode 7 has become select one,
    // which allows one. The first marked entry is kept and named, giving index 1.
    EXPECT_EQ(selected, (std::vector<bool> { false, true, false })) << "selecting one keeps one";
    EXPECT_EQ(back->selectedSegment(), 1);
}

} // namespace test
