// The scrubber images by name and the hover overlay's caret and arrows.
#include "ScrubbersTestSupport.h"

#include "Framework/Scrubbers/HCScrubberSupport.h"
#include "Framework/Scrubbers/HCScrubbingArrowsView.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/ImageView.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;
using namespace scrubberstest;

namespace {

using Cell = HCSegmentedScrubberCell;

// A name is the root, the kind, the size, the state and the direction, joined by slashes. The
// arguments come in another order, with the state before the size: 3, 1, 0 reads
// Small/Rollover/Up. A value past its table drops its part together with the slash, so 3, 3, 4
// leaves just Rollover.
TEST(ScrubberImagesTest, NamesJoinTheirPartsAndSkipValuesOutsideTheTable)
{
    struct Row {
        std::string_view kind;
        std::uint64_t state, size, direction;
        const char* name;
    };
    const Row rows[] = {
        { HCScrubberTransient, 3, 1, 0, "HCScrubbers/Transient/Small/Rollover/Up" },
        { HCScrubberControl, 1, 0, 3, "HCScrubbers/Control/Regular/Normal/Right" },
        { HCScrubberControl, 0, 2, 2, "HCScrubbers/Control/Mini/Disabled/Left" },
        { HCScrubberControl, 2, 1, 1, "HCScrubbers/Control/Small/Pressed/Down" },
        { HCScrubberTransient, 4, 0, 0, "HCScrubbers/Transient/Regular/Up" },
        { HCScrubberTransient, 3, 3, 4, "HCScrubbers/Transient/Rollover" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(HCScrubberSupport::arrowImageName(row.kind, row.state, row.size, row.direction), row.name);
    // The ready-made name of the caret image has to stay equal to its three parts, so changing one
    // of them means changing this constant as well.
    EXPECT_EQ(HCScrubberSegmentIndicatorShortCut,
        std::string(HCScrubberRoot) + std::string(HCScrubberTransient) + std::string(HCScrubberSegmentIndicator));
}

TEST(ScrubberImagesTest, EveryNamedImageLoadsAtBothDensities)
{
    // Indexed by the control size: 15 points for 0, 12 for 1 and 10 for 2.
    constexpr double Sides[] = { 15, 12, 10 };
    // Three sizes, four states and four directions make 48 combinations, each loaded as a control
    // and as a transient arrow. Both have to load, but the representations and the width are
    // checked for the control arrow alone.
    for (std::uint64_t size = 0; size < 3; ++size)
        for (std::uint64_t state = 0; state < 4; ++state)
            for (std::uint64_t direction = 0; direction < 4; ++direction) {
                Ref<Image> control = HCScrubberSupport::controlArrowImageForState(state, size, direction);
                Ref<Image> transient = HCScrubberSupport::transientArrowImageForState(state, size, direction);
                ASSERT_TRUE(control && transient) << size << state << direction;
                EXPECT_EQ(control->representations().size(), 2u);
                EXPECT_EQ(control->size().width, Sides[size]) << "the button side";
            }
    Ref<Image> caret = HCScrubberSupport::segmentIndicatorImage();
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->size(), (Size { 9, 5 }));
    // All three values lie outside their tables, so the name keeps nothing beyond its kind and no
    // image is found for it.
    EXPECT_FALSE(HCScrubberSupport::controlArrowImageForState(9, 9, 9)) << "no resource, no image";
}

class ScrubbingArrowsTest : public ScrubberTest {
protected:
    void SetUp() override
    {
        ScrubberTest::SetUp();
        // The formatter type is chosen before the layout is computed, and the fake control links
        // itself and the cell both ways. The last call lays the segments out, so the tests can
        // read their frames without drawing anything.
        cell = Cell::create();
        cell->setFormatterType(Cell::TimecodeFormatterType);
        control = FakeScrubber::create(makeRect(0, 0, 160, 22), cell);
        cell->updateSegmentLayoutWithFrame(control->bounds());
    }
    Ref<Cell> cell;
    Ref<FakeScrubber> control;
};

TEST_F(ScrubbingArrowsTest, TheCaretAndArrowsStandAroundTheirSegments)
{
    // A new overlay points at no segment: -1 stands for none in both indexes, and the caret stays
    // hidden until it gets one.
    Ref<HCScrubbingArrowsView> view = HCScrubbingArrowsView::create(makeRect(0, 0, 200, 60), control);
    EXPECT_EQ(view->caretIndex(), -1);
    EXPECT_EQ(view->arrowsIndex(), -1);
    EXPECT_TRUE(view->caretImageView()->isHidden());
    EXPECT_EQ(view->upArrowImageView()->frame().size, (Size { 11, 6 }));

    view->setCaretIndex(1);
    const Rect segment = cell->rolloverFrameForIndex(1);
    const Rect caret = view->caretImageView()->frame();
    EXPECT_FALSE(view->caretImageView()->isHidden());
    // The caret is 9 wide, so 4.5 centres it, and the floor keeps it on a whole point: a segment
    // at 20 with a width of 20 gives 25.5, hence 25. Being 5 high, it starts 5 below the segment
    // and touches its lower edge.
    EXPECT_EQ(caret.origin.x, std::floor(segment.origin.x + segment.size.width / 2 - 4.5));
    EXPECT_EQ(caret.origin.y, segment.origin.y - 5);
    EXPECT_EQ(view->currentCaretSegmentReferenceFrame(), segment);

    view->setArrowsIndex(2);
    Rect r = cell->rolloverFrameForIndex(2);
    // The arrows are placed around a frame raised by 4, the same amount _upPadding() gives for the
    // bezel style in the next test. The caret above uses the segment's frame as it is.
    r.origin.y += 4;
    EXPECT_EQ(view->currentScrubbingSegmentReferenceFrame(), r);
    // The up arrow starts 2 points above the top of the raised frame.
    EXPECT_EQ(view->upArrowImageView()->frame().origin.y, r.origin.y + r.size.height + 2);
    EXPECT_EQ(view->downArrowImageView()->frame().origin.y, r.origin.y - 2 - 6 + 3)
        << "3 lower outside the display style";

    // The same index again changes nothing, even after the segments moved.
    control->setFrameSize({ 260, 22 });
    // The old layout is dropped first so that the next call computes the segments for the new
    // width of 260.
    cell->invalidateLayout();
    cell->updateSegmentLayoutWithFrame(control->bounds());
    // Setting the index it already has leaves the frame recorded earlier, so r still matches.
    // After a new layout the arrows follow only once the index really changes.
    view->setArrowsIndex(2);
    EXPECT_EQ(view->currentScrubbingSegmentReferenceFrame(), r);
    // Going back to -1 both hides the two arrows and empties the recorded frame.
    view->setArrowsIndex(-1);
    EXPECT_EQ(view->currentScrubbingSegmentReferenceFrame(), Rect {});
    EXPECT_TRUE(view->upArrowImageView()->isHidden() && view->downArrowImageView()->isHidden());
    view->setCaretIndex(-1);
    EXPECT_TRUE(view->caretImageView()->isHidden());
}

TEST_F(ScrubbingArrowsTest, TheDisplayStyleTakesRegularArrowsWhateverItsSize)
{
    cell->setStyle(Cell::DisplayStyle);
    // The control stays Mini for both views, so the different arrows, 11 by 6 and then 7 by 4,
    // come from the style alone. A new view is made after each change of style.
    control->setControlSize(ControlSize::Mini);
    Ref<HCScrubbingArrowsView> display = HCScrubbingArrowsView::create(makeRect(0, 0, 200, 60), control);
    EXPECT_EQ(display->upArrowImageView()->frame().size, (Size { 11, 6 }));
    EXPECT_EQ(display->_upPadding(), 0.0);
    cell->setStyle(Cell::BezelStyle);
    Ref<HCScrubbingArrowsView> bezel = HCScrubbingArrowsView::create(makeRect(0, 0, 200, 60), control);
    EXPECT_EQ(bezel->upArrowImageView()->frame().size, (Size { 7, 4 }));
    EXPECT_EQ(bezel->_upPadding(), 4.0);
    bezel->setValueChange(7);
    // The value is cut to its two lowest bits: 7 is 111 in binary and leaves 11, which is 3.
    EXPECT_EQ(bezel->valueChange(), 3u) << "two bits";
}

TEST_F(ScrubbingArrowsTest, TheOverlayWindowNeverBecomesKeyAndLeavesItsParent)
{
    Ref<Window> parent = makeWindow(makeRect(100, 100, 300, 200));
    parent->orderFront(nullptr);
    // The overlay is made to float over a window in use. Since it can't become key, typing stays
    // with the window below it.
    Ref<HCScrubbingArrowsWindow> overlay = HCScrubbingArrowsWindow::create(makeRect(120, 120, 100, 40));
    EXPECT_FALSE(overlay->canBecomeKeyWindow());
    EXPECT_TRUE(overlay->canBecomeMainWindow());
    parent->addChildWindow(overlay, WindowOrderingMode::Above);
    ASSERT_EQ(overlay->parentWindow(), parent);
    // Ordering the overlay out also detaches it from its parent, with no separate call to remove
    // the child.
    overlay->orderOut(nullptr);
    EXPECT_FALSE(overlay->parentWindow());
    EXPECT_FALSE(overlay->isVisible());
    parent->orderOut(nullptr);
}

} // namespace
