// The framework's split view: its divider drawing, the width it holds during a drag and the
// appearance it gives source-list tables.
#include "Framework/Controls/HCSplitView.h"
#include "ControlsTestSupport.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/LayoutConstraint.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <array>

using namespace plat;

namespace {

// A split view with dividers of a chosen thickness.
class ThicknessSplitView : public HCSplitView {
    PLAT_OBJECT(ThicknessSplitView, HCSplitView)
public:
    static Ref<ThicknessSplitView> create(const Rect& frame, double thickness)
    {
        // The constructor takes just the frame, so the thickness is set straight afterwards,
        // before a caller can add subviews and have them arranged around a divider of 0.
        auto view = makeObject<ThicknessSplitView>(frame);
        view->m_thickness = thickness;
        return view;
    }
    double dividerThickness() const override { return m_thickness; }

protected:
    explicit ThicknessSplitView(const Rect& frame)
        : HCSplitView(frame)
    {
    }

private:
    double m_thickness {};
};
PLAT_DEFINE_CLASS(ThicknessSplitView)

// Looks at the split view's constraints while a divider is dragged.
class WatchingDelegate : public Object, public SplitViewDelegate {
    PLAT_OBJECT(WatchingDelegate, Object)
public:
    static Ref<WatchingDelegate> create()
    {
        // Announces the delegate method by its selector, in addition to the override below, and
        // does so once for the class.
        staticClass().initializeOnce(
            [] { staticClass().addSelector(Selector("splitView:constrainSplitPosition:ofSubviewAt:")); });
        return makeObject<WatchingDelegate>();
    }
    // Called in the middle of a drag, the moment at which the held width can be seen. The proposed
    // position is returned unchanged, so watching does not affect where the divider goes.
    double splitViewConstrainSplitPosition(SplitView& splitView, double proposed, std::size_t) override
    {
        for (const Ref<LayoutConstraint>& c : splitView.constraints()) {
            // Picks out constraints that fix a width to a number. Inequalities and widths tied to
            // a second item are passed over.
            if (c->firstAttribute() == LayoutAttribute::Width && c->relation() == LayoutRelation::Equal
                && !c->secondItem() && c->multiplier() == 1.0)
                widths.push_back(c->constant());
        }
        return proposed;
    }
    // One entry for each fixed width found at each call, so a constraint held twice or a second
    // call would show as an extra entry.
    std::vector<double> widths;

protected:
    WatchingDelegate() = default;
};
PLAT_DEFINE_CLASS(WatchingDelegate)

class HCSplitViewTest : public controlstest::WindowedControlsTest {
protected:
    // Both panes start at 100 by 100 and adjustSubviews() shares out the real length between them.
    // The view stays in the window until a test removes it.
    Ref<ThicknessSplitView> split(Size size, double thickness, bool vertical = true)
    {
        Ref<ThicknessSplitView> view = ThicknessSplitView::create(makeRect(0, 0, size.width, size.height), thickness);
        view->setVertical(vertical);
        view->addSubview(View::create(makeRect(0, 0, 100, 100)));
        view->addSubview(View::create(makeRect(0, 0, 100, 100)));
        view->adjustSubviews();
        window->contentView()->addSubview(view);
        return view;
    }
    // The grey level of a point of a view, drawn in the window.
    int grey(const View& view, double x, double y)
    {
        // Draws the window first, so that the pixel read below reflects the view's present state.
        window->display();
        // The half point aims at the middle of a pixel rather than its edge. The backing store
        // counts rows from the top while window coordinates count from the bottom, hence the
        // height less y: in a window 300 high, y = 10.5 gives 289.5, row 289.
        const Point base = view.convertPointToView({ x + 0.5, y + 0.5 }, nullptr);
        const auto pixel = window->backingStore()->pixelAt(
            static_cast<std::size_t>(base.x), static_cast<std::size_t>(window->frame().size.height - base.y));
        // Gives -1 when the three colour components differ, a value no grey level can equal. The
        // component at index 0 is not compared.
        return pixel[1] == pixel[2] && pixel[2] == pixel[3] ? pixel[1] : -1;
    }
};

TEST_F(HCSplitViewTest, LargeDividersGetAFrameABodyAndACentredGrip)
{
    Ref<ThicknessSplitView> view = split({ 300, 200 }, 8);
    const Rect divider = view->dividerRectAtIndex(0);
    // The offsets below are meant for a divider 8 wide and 200 high, so nothing further is worth
    // checking if it has another size.
    ASSERT_EQ(divider.size, (Size { 8, 200 }));
    const double x = minX(divider);
    EXPECT_EQ(grey(*view, x, 10), 22) << "the frame";
    EXPECT_EQ(grey(*view, x + 7, 10), 22);
    EXPECT_EQ(grey(*view, x + 1, 10), 51) << "the body 1 point inside it";
    EXPECT_EQ(grey(*view, x + 6, 10), 51);
    // The grip is 4 by 30 and centred: (8 - 4) / 2 = 2 gives offsets 2 to 6 across, and (200 - 30)
    // / 2 = 85 gives 85 to 115 along the divider. Offset 3 at 100 is inside it, offset 3 at 83 is
    // below it and offset 1 at 100 is beside it.
    EXPECT_EQ(grey(*view, x + 3, 100), 22) << "the grip in the middle";
    EXPECT_EQ(grey(*view, x + 3, 86), 22) << "the grip is 30 high from 85";
    EXPECT_EQ(grey(*view, x + 3, 83), 51) << "and no higher";
    EXPECT_EQ(grey(*view, x + 1, 100), 51) << "4 wide from 2 inside the divider";

    // The same drawing with the axes swapped: the grip lies from 85 to 115 across the width and
    // from 2 to 6 within the divider's height.
    Ref<ThicknessSplitView> across = split({ 200, 300 }, 8, false);
    const Rect row = across->dividerRectAtIndex(0);
    EXPECT_EQ(grey(*across, 10, minY(row)), 22);
    EXPECT_EQ(grey(*across, 10, minY(row) + 1), 51);
    EXPECT_EQ(grey(*across, 100, minY(row) + 3), 22) << "a 30 by 4 grip";
}

TEST_F(HCSplitViewTest, ThinOrShortDividersAreThePlatforms)
{
    struct Row {
        const char* name;
        Size size;
        double thickness;
    };
    // Each row falls short in one measure. The second is as thick as the divider that got the full
    // drawing above, so its length of 30, no more than the grip's own, is what decides.
    const Row rows[] = {
        { "5 points thick", { 300, 200 }, 5 },
        { "30 points long", { 300, 30 }, 8 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<ThicknessSplitView> view = split(row.size, row.thickness);
        const double x = minX(view->dividerRectAtIndex(0));
        // The levels are only required to differ from the framework's body and frame, so the
        // platform's own drawing is not pinned down.
        EXPECT_NE(grey(*view, x + 1, 2), 51) << "no body";
        EXPECT_NE(grey(*view, x, 2), 22) << "no frame";
        // Taken out so that the next row's view is drawn in the window without this one.
        view->removeFromSuperview();
    }
}

TEST_F(HCSplitViewTest, ItsWidthIsHeldForTheDragOnly)
{
    Ref<ThicknessSplitView> view = split({ 300, 200 }, 9);
    Ref<WatchingDelegate> delegate = WatchingDelegate::create();
    view->setDelegate(delegate);
    const Rect divider = view->dividerRectAtIndex(0);
    // The middle of the divider, in window coordinates, because mouse events carry those.
    const Point press = view->convertPointToView({ midX(divider), 50 }, nullptr);
    inject().mouseDown(*window, press);
    // The move and the release are injected before handleEvents() runs, so that they are already
    // waiting when the drag is handled.
    m_server->injectEvent(Event::mouseEvent(
        EventType::LeftMouseDragged, { press.x + 20, press.y }, 0, 0, window->windowNumber(), 0, 1, 1.0f));
    inject().mouseUp(*window, { press.x + 20, press.y });
    handleEvents();
    // One entry of 300, the split view's full width: the drag asked the delegate once and found a
    // single fixed width in force.
    EXPECT_EQ(delegate->widths, (std::vector<double> { 300 }));
    EXPECT_TRUE(view->constraints().empty()) << "let go after the drag";
    // Holding the overall width must not hold the divider, which moves the full 20 points.
    EXPECT_EQ(minX(view->dividerRectAtIndex(0)), minX(divider) + 20);
}

TEST_F(HCSplitViewTest, SourceListTablesTakeTheMainAppearancesFirstPart)
{
    Ref<HCSplitView> view = HCSplitView::create(makeRect(0, 0, 100, 100));
    Ref<Appearance> main = Halcyon::mainAppearance();
    ASSERT_TRUE(main);
    // The parts can be reached through the composite type alone. The cast gives null for another
    // kind of appearance, and the assertion then ends the test before it is used.
    auto* composite = dynamic_cast<CompositeAppearance*>(main.get());
    ASSERT_TRUE(composite);
    ASSERT_FALSE(composite->appearances().empty());
    EXPECT_EQ(view->_appearanceForSourceListTableView(), composite->appearances().front());
    // The platform's own split view answers differently, which shows that the framework's class
    // overrides the choice.
    EXPECT_EQ(SplitView::create(Rect {})->_appearanceForSourceListTableView()->name(), Appearance::NameVibrantLight);
}

} // namespace
