// The space bar in a framework window with the real controls it must not click: sliders, tab
// views, segmented scrubbers and tables without a cell of their own; buttons it clicks. The
// window knows the scrubber only by class name, so this lives where every area is linked.
#include "ScrubbersTestSupport.h"

#include "Framework/Controls/HCButton.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCSlider.h"
#include "Framework/Controls/HCTabView.h"
#include "Framework/Controls/HCTableView.h"
#include "Framework/Controls/HCWindow.h"
#include "Framework/Scrubbers/HCSegmentedScrubber.h"
#include "Platform/UI/ButtonCell.h"
#include "Platform/UI/OutlineView.h"
#include "Platform/UI/Slider.h"
#include "Platform/UI/TabView.h"
#include "Platform/UI/TableView.h"

#include <gtest/gtest.h>

#include <functional>

using namespace plat;

namespace {

// Counts the actions sent to it.
class Clicks : public Object {
    PLAT_OBJECT(Clicks, Object)
public:
    static Ref<Clicks> create()
    {
        // Registered once for the class; the count belongs to each object, so two targets in one
        // test count separately.
        staticClass().initializeOnce([] {
            staticClass().addAction(Selector("clicked:"), [](Object& self, const Ref<Object>&) -> Ref<Object> {
                ++static_cast<Clicks&>(self).count;
                return nullptr;
            });
        });
        return makeObject<Clicks>();
    }
    int count {};

protected:
    Clicks() = default;
};
PLAT_DEFINE_CLASS(Clicks)

// A view inside a control that takes the focus, as the views in a table's rows do.
class Focusable : public View {
    PLAT_OBJECT(Focusable, View)
public:
    static Ref<Focusable> create() { return makeObject<Focusable>(makeRect(0, 0, 10, 10)); }
    // A row that focuses such a view depends on this: makeFirstResponder is asserted to succeed
    // before the key is sent.
    bool acceptsFirstResponder() const override { return true; }

protected:
    using View::View;
};
PLAT_DEFINE_CLASS(Focusable)

Ref<Event> space(const Window& window)
{
    // Made by hand so that a test can call the window's keyDown directly, without the application
    // passing the key to the focused view first.
    Event::Fields fields;
    fields.type = EventType::KeyDown;
    fields.windowNumber = window.windowNumber();
    fields.characters = " ";
    fields.charactersIgnoringModifiers = " ";
    fields.keyCode = 49;
    return Event::create(std::move(fields));
}

class SpaceBarTest : public scrubberstest::ScrubberTest {
protected:
    void SetUp() override
    {
        ScrubberTest::SetUp();
        registerControlsClasses();
    }
};

TEST_F(SpaceBarTest, TheSpaceBarLeavesSlidersTabViewsScrubbersAndCellLessTablesAlone)
{
    const Rect frame = makeRect(10, 10, 200, 60);
    // Puts the focus on a view within the control, so the window has to find the control from one
    // of its descendants.
    const auto inside = [](const Ref<View>& control) {
        Ref<Focusable> focus = Focusable::create();
        control->addSubview(focus);
        return Ref<View>(focus);
    };
    const auto itself = [](const Ref<View>& control) { return control; };
    // The controls are made by functions and not stored, so each is created only when its row
    // runs. The focus function returns the view that is to hold the focus, either the control or a
    // view inside it.
    struct Row {
        const char* name;
        std::function<Ref<View>()> make;
        std::function<Ref<View>(const Ref<View>&)> focus;
        bool clicks;
    };
    // The rows for tables belong together: a plain table is left alone, while the same class given
    // a button cell is clicked. It is the cell and not the class alone that decides.
    const Row rows[] = {
        { "a button", [&] { return Ref<View>(HCButton::create(frame)); }, itself, true },
        { "a button's view", [&] { return Ref<View>(HCButton::create(frame)); }, inside, true },
        { "a platform slider", [&] { return Ref<View>(Slider::create(frame)); }, itself, false },
        { "a framework slider", [&] { return Ref<View>(HCSlider::create(frame)); }, itself, false },
        { "a reversed slider", [&] { return Ref<View>(HCReversedSlider::create(frame)); }, itself, false },
        { "a segmented scrubber",
            [&] {
                Ref<HCSegmentedScrubber> scrubber = HCSegmentedScrubber::create(frame);
                scrubber->scrubberCell()->setFormatterType(HCSegmentedScrubberCell::TimecodeFormatterType);
                // Given a formatter and a value, so the scrubber has segments that a stray click
                // could act on.
                scrubber->setObjectValue(Value(scrubberstest::timecode(1, 2, 3, 4)));
                return Ref<View>(scrubber);
            },
            itself, false },
        { "a view in a platform table", [&] { return Ref<View>(TableView::create(frame)); }, inside, false },
        { "a framework table", [&] { return Ref<View>(HCTableView::create(frame)); }, itself, false },
        { "a view in an outline view", [&] { return Ref<View>(HCOutlineView::create(frame)); }, inside, false },
        { "a table given a button cell",
            [&] {
                Ref<TableView> table = TableView::create(frame);
                table->setCell(ButtonCell::create());
                return Ref<View>(table);
            },
            inside, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new window for each row, so neither focus nor controls carry over from the row before.
        Ref<HCWindow> window = HCWindow::create(makeRect(100, 100, 400, 200),
            WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::Resizable);
        Ref<View> control = row.make();
        Ref<Clicks> clicks = Clicks::create();
        Ref<Control> asControl = objectCast<Control>(control);
        // The target and action are set through Control, so every row has to produce one; a plain
        // view would stop the test here.
        ASSERT_TRUE(asControl);
        asControl->setTarget(clicks);
        asControl->setAction(Selector("clicked:"));
        window->contentView()->addSubview(control);
        Ref<View> focus = row.focus(control);
        window->makeKeyAndOrderFront(nullptr);
        ASSERT_TRUE(window->makeFirstResponder(focus));
        // The key as a responder that does not take it hands it up to the window.
        window->keyDown(space(*window));
        // Exactly one action, so a control that was clicked twice by a single key fails as well.
        EXPECT_EQ(clicks->count, row.clicks ? 1 : 0);
        window->orderOut(nullptr);
    }
}

TEST_F(SpaceBarTest, PressedThroughTheApplicationTheSpaceBarClicksAButtonAndNoSlider)
{
    Ref<HCWindow> window = HCWindow::create(makeRect(100, 100, 400, 200), WindowStyleMask::Titled);
    Ref<HCButton> button = HCButton::create(makeRect(10, 10, 80, 24));
    Ref<HCSlider> slider = HCSlider::create(makeRect(10, 50, 200, 24));
    // Two counters, so an action shows which control sent it.
    Ref<Clicks> buttonClicks = Clicks::create();
    Ref<Clicks> sliderMoves = Clicks::create();
    button->setTarget(buttonClicks);
    button->setAction(Selector("clicked:"));
    slider->setTarget(sliderMoves);
    slider->setAction(Selector("clicked:"));
    window->contentView()->addSubview(button);
    window->contentView()->addSubview(slider);
    app->activateIgnoringOtherApps(true);
    window->makeKeyAndOrderFront(nullptr);
    // The slider goes first. Its count is checked again after the button's turn, so a late action
    // from the slider or one caused by the second key would show.
    ASSERT_TRUE(window->makeFirstResponder(slider));
    inject().pressKey(*window, " ");
    handleEvents();
    EXPECT_EQ(sliderMoves->count, 0);
    ASSERT_TRUE(window->makeFirstResponder(button));
    inject().pressKey(*window, " ");
    handleEvents();
    EXPECT_EQ(buttonClicks->count, 1);
    EXPECT_EQ(sliderMoves->count, 0);
    window->orderOut(nullptr);
}

TEST_F(SpaceBarTest, ATabViewHasNothingToClickAndKeepsItsTab)
{
    Ref<HCWindow> window = HCWindow::create(makeRect(100, 100, 400, 200), WindowStyleMask::Titled);
    Ref<HCTabView> tabs = HCTabView::create(makeRect(10, 10, 300, 150));
    // Two tabs, so that there is another one to switch to; with a single tab an unwanted change of
    // selection could not show.
    for (const char* label : { "Video", "Audio" }) {
        Ref<TabViewItem> item = HCTabViewItem::create(Value(label));
        item->setLabel(label);
        tabs->addTabViewItem(item);
    }
    window->contentView()->addSubview(tabs);
    app->activateIgnoringOtherApps(true);
    window->makeKeyAndOrderFront(nullptr);
    ASSERT_TRUE(window->makeFirstResponder(tabs));
    Ref<TabViewItem> selected = tabs->selectedTabViewItem();
    // The key comes twice, once through the application with the tab view focused and once
    // directly to the window. Neither may change the selected tab or take the focus away.
    inject().pressKey(*window, " ");
    handleEvents();
    window->keyDown(space(*window));
    EXPECT_EQ(tabs->selectedTabViewItem(), selected);
    EXPECT_EQ(window->firstResponder(), tabs);
    window->orderOut(nullptr);
}

} // namespace
