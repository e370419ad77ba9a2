// The framework's sliders: the custom track and its fills, the dial knob, reversed sliders, the
// start and end messages around a gesture, archives, and the pop-up slider of a segment (open
// after a click, Return, Escape, a click outside, deactivation, the right edge of its window; its
// zoom out of the knob and its fade).
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCSegmentedControl.h"
#include "Framework/Controls/HCSlider.h"
#include "Platform/Foundation/Archive.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Notes every message a slider sends it, in order.
class SliderListener : public Object {
    PLAT_OBJECT(SliderListener, Object)
public:
    // The five actions are added to the class object, so they are registered once however many
    // listeners the tests make; each create() then returns a new listener with empty notes.
    static Ref<SliderListener> create()
    {
        staticClass().initializeOnce([] {
            for (const char* name :
                { "moved:", "startSliderAction:", "endSliderAction:", "startDialAction:", "endDialAction:" }) {
                // The trailing colon is cut off, so "moved:" is noted as "moved" and the tests
                // compare bare names. The handler below captures the result by value, because it
                // outlives this loop.
                const std::string note = std::string(name).substr(0, std::string(name).size() - 1);
                staticClass().addAction(Selector(name), [note](Object& self, const Ref<Object>&) -> Ref<Object> {
                    static_cast<SliderListener&>(self).notes.push_back(note);
                    return nullptr;
                });
            }
        });
        return makeObject<SliderListener>();
    }
    std::vector<std::string> notes;

protected:
    SliderListener() = default;
};
PLAT_DEFINE_CLASS(SliderListener)

// A pop-up background of a host's own.
class TintedBackground : public HCHUDPopUpDisplayBackgroundView {
    PLAT_OBJECT(TintedBackground, HCHUDPopUpDisplayBackgroundView)
public:
    static Ref<TintedBackground> create() { return makeObject<TintedBackground>(); }
    // The inherited initialisation runs first, so the view is fully set up around its content
    // before it is counted.
    void initWithContentView(const Ref<View>& contentView) override
    {
        HCHUDPopUpDisplayBackgroundView::initWithContentView(contentView);
        ++made;
    }
    // Shared by all instances and kept between tests, so a test that reads it has to set it to
    // zero first.
    static inline int made = 0;

protected:
    TintedBackground() = default;
};
PLAT_DEFINE_CLASS(TintedBackground)

using Pixel = std::array<std::uint8_t, 4>;

// The bytes of a pixel are alpha, red, green, blue, so the first 255 here means opaque and the
// second is full red.
constexpr Pixel Red { 255, 255, 0, 0 };
constexpr Pixel Blue { 255, 0, 0, 255 };
// The catalogue's track colours.
constexpr Pixel TrackBackground { 255, 46, 46, 46 };
constexpr Pixel TrackLightBackground { 255, 62, 62, 62 };
constexpr Pixel TrackForeground { 255, 70, 70, 70 };

// A 400 by 200 window, a message listener and pop-up effects that record what happens to them.
// Tests that inject input queue the whole gesture first and call handleEvents() once; the pop-up
// then takes its later events from that queue while it is open. That is why a test can inject the
// key that closes a pop-up before the pop-up exists.
class SlidersTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        window = makeWindow(makeRect(100, 100, 400, 200));
        window->makeKeyAndOrderFront(nullptr);
        listener = SliderListener::create();
        // The recording effects show and hide the window at once, without animation, so a test
        // that uses them does not have to account for the time an effect takes. Both capture this
        // fixture, which ties them to its lifetime.
        HCSlider::setPopUpWindowEffects({ .zoomIn =
                                              [this](const Ref<Window>& w, const Rect& from) {
                                                  popUp = w;
                                                  zoomedFrom = from;
                                                  // The level is read here, before the window is
                                                  // ordered front, so it shows what the slider had
                                                  // already set up when it handed the window over.
                                                  shownAtLevel = w->level();
                                                  w->makeKeyAndOrderFront(nullptr);
                                              },
            .fadeOut =
                [this](const Ref<Window>& w) {
                    ++fades;
                    // The fade starts while the event that ended the pop-up is still the current
                    // one, so its type names the cause. An empty reference gives "none".
                    const Ref<Event>& last = app->currentEvent();
                    closedBy = last ? std::string(eventTypeName(last->type())) : "none";
                    // Key events also note their characters, which tells Return from Escape:
                    // Return is recorded as "KeyDown \r".
                    if (last && last->type() == EventType::KeyDown)
                        closedBy += " " + last->characters();
                    w->orderOut(nullptr);
                } });
    }
    void TearDown() override
    {
        // The effects are a setting of the class and hold a pointer to this fixture. They have to
        // go before the fixture does, or a pop-up in a later test would call into a destroyed
        // object.
        HCSlider::setPopUpWindowEffects({});
        // The background class is static as well; clearing it keeps the choice of one test out of
        // the next, which expects the default.
        HCSlider::setBackgroundViewClass(HCSlider::staticClass(), nullptr);
        popUp.reset();
        window->orderOut(nullptr);
        window = nullptr;
        ControlsTest::TearDown();
    }

    // The middle row of the track the cell draws into a 104 × 11 bar.
    static std::vector<Pixel> trackRow(SliderCell& cell)
    {
        Ref<Bitmap> bitmap = Bitmap::create(104, 11);
        // Cells draw into the current context, so the bitmap's context is pushed around the call.
        // The pop has to match it, or later drawing would still land in this bitmap.
        GraphicsContext::push(GraphicsContext::create(bitmap));
        cell.drawBarInside(makeRect(0, 0, 104, 11), true);
        GraphicsContext::pop();
        // Of the rows 0 to 10, row 5 has five rows on either side, so the samples keep clear of
        // the track's upper and lower edges.
        std::vector<Pixel> row;
        for (std::size_t x = 0; x < 104; ++x)
            row.push_back(bitmap->pixelAt(x, 5));
        return row;
    }

    // A segmented control of three 80-point segments whose middle one carries a slider from 0 to
    // 100 at 50, 200 points long in a root view of its own.
    Ref<HCSegmentedControl> sliderSegments(const Rect& frame = makeRect(10, 10, 240, 24))
    {
        // Three widths of 80 fill the default frame of 240, so the middle segment covers x 80 to
        // 160 of the control and a press at x 120 hits its centre.
        Ref<HCSegmentedControl> control = HCSegmentedControl::create(frame);
        control->setSegmentCount(3);
        for (std::int64_t i = 0; i < 3; ++i)
            control->setWidth(80, i);
        window->contentView()->addSubview(control);
        // The root view is in no window, which a pop-up slider requires. The slider starts at x 10
        // and is 200 long, so at the value 50 its knob is centred at x 110 of the root.
        root = View::create(makeRect(0, 0, 220, 30));
        slider = HCSlider::create(makeRect(10, 5, 200, 21));
        slider->setMinValue(0);
        slider->setMaxValue(100);
        slider->setDoubleValue(50);
        slider->setTarget(listener);
        slider->setAction(Selector("moved:"));
        root->addSubview(slider);
        control->setSlider(slider, 1);
        return control;
    }
    // The screen point of a point of the window.
    Point onScreen(Point inWindow) const { return window->convertPointToScreen(inWindow); }
    // The middle of the slider's knob on the screen, while it pops up.
    Point knobOnScreen() const
    {
        const Rect knob = slider->sliderCell()->knobRectFlipped(slider->isFlipped());
        return slider->window()->convertPointToScreen(slider->convertPointToView({ midX(knob), midY(knob) }, nullptr));
    }
    std::size_t moves() const { return std::count(listener->notes.begin(), listener->notes.end(), "moved"); }

    Ref<Window> window;
    Ref<SliderListener> listener;
    // Empty until sliderSegments() runs. Holding it here keeps the view alive after the pop-up has
    // let go of it.
    Ref<View> root;
    Ref<HCSlider> slider;
    // Set by the zoom effect and left empty if no pop-up ever opened. The reference lets a test
    // inspect the window after it was ordered out.
    Ref<Window> popUp;
    // The knob's rectangle as handed to the zoom effect, in screen coordinates.
    Rect zoomedFrom;
    std::int64_t shownAtLevel {};
    // Counts calls of the fade effect; a pop-up that closes without fading leaves it at 0.
    int fades {};
    // The current event when the pop-up faded: what closed it.
    std::string closedBy;
};

} // namespace

TEST_F(SlidersTest, TheCustomTrackFillsTheSpanAndHalfAHeightBeyondEachEnd)
{
    // A 104 × 11 bar: the track is x 1 to 103, 9 high, so the fill reaches 4.5 beyond each end of
    // its span (102 points for the range 0 to 100).
    enum class Kind { Positive, Negative, Foreground, Background };
    // Each sample pairs an x in the drawn row with the paint expected there. The samples sit a few
    // points inside or outside the computed edges, so antialiasing at an edge cannot decide a
    // result.
    struct Row {
        const char* name;
        std::uint64_t mode;
        bool custom;
        double centre;
        double value;
        std::vector<std::pair<std::size_t, Kind>> samples;
    };
    // A value v lies at x 1 + 102 × v / 100. In the first row 50 is at 52 and 75 at 77.5; with 4.5
    // added at each end the fill runs from 47.5 to 82, so 45 and 84 are background while 49 and 80
    // are filled. In the second row 25 is at 26.5, so the fill runs from 22 to 56.5.
    const Row rows[] = {
        { "above the centre: from 50 to 75 in the positive colour", 1, false, 50, 75,
            { { 45, Kind::Background }, { 49, Kind::Positive }, { 65, Kind::Positive }, { 80, Kind::Positive },
                { 84, Kind::Background } } },
        { "below the centre: from 25 to 50 in the negative colour", 1, false, 50, 25,
            { { 20, Kind::Background }, { 24, Kind::Negative }, { 54, Kind::Negative }, { 58, Kind::Background } } },
        { "at the centre: the background only", 1, false, 50, 50,
            { { 3, Kind::Background }, { 52, Kind::Background }, { 100, Kind::Background } } },
        { "a centre below the minimum fills from the minimum", 1, false, -20, 50,
            { { 3, Kind::Positive }, { 50, Kind::Positive }, { 60, Kind::Background } } },
        { "mode 2: from the value to the maximum", 2, false, 0, 25,
            { { 20, Kind::Background }, { 30, Kind::Foreground }, { 101, Kind::Foreground } } },
        { "mode 0 drawn custom: from the value to the maximum too", 0, true, 0, 25,
            { { 20, Kind::Background }, { 30, Kind::Foreground }, { 101, Kind::Foreground } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new cell for each row keeps the mode, centre and colours of one case out of the next.
        Ref<HCSliderCell> cell = HCSliderCell::create();
        cell->setMaxValue(100);
        cell->setTrackFillMode(row.mode);
        cell->setDrawCustom(row.custom);
        cell->setTrackCenterValue(row.centre);
        cell->setDoubleValue(row.value);
        // Both delta colours are set in every row, so the rows of modes 0 and 2 also show that
        // those modes ignore them and use the standard foreground.
        cell->setPositiveDeltaTrackFillColor(Color::sRGB(1, 0, 0));
        cell->setNegativeDeltaTrackFillColor(Color::sRGB(0, 0, 1));
        const std::vector<Pixel> drawn = trackRow(*cell);
        for (const auto& [x, kind] : row.samples) {
            // Pure red and blue can be told from the greys of the standard colours, so a fill on
            // the wrong side of the centre fails by colour as well as by position.
            const Pixel expected = kind == Kind::Positive ? Red
                : kind == Kind::Negative                  ? Blue
                : kind == Kind::Foreground                ? TrackForeground
                                                          : TrackBackground;
            EXPECT_EQ(drawn[x], expected) << "at x " << x;
        }
    }
}

TEST_F(SlidersTest, TheTrackFallsBackToThePlatformBarOrItsBackground)
{
    // Gives both kinds of cell the same range and value, so any difference between two rows of
    // pixels comes from the way the track is drawn.
    auto configured = [](Ref<SliderCell> cell) {
        cell->setMaxValue(100);
        cell->setDoubleValue(75);
        return cell;
    };
    Ref<HCSliderCell> cell = objectCast<HCSliderCell>(configured(HCSliderCell::create()));
    const std::vector<Pixel> platformBar = trackRow(*configured(SliderCell::create()));
    EXPECT_EQ(trackRow(*cell), platformBar) << "mode 0 without custom drawing";

    // Mode 1 with the centre at 50 and the value at 75 would paint a fill if the cell were
    // enabled. Equality with the disabled platform bar therefore shows that the disabled state is
    // decided before the fill mode.
    cell->setTrackFillMode(1);
    cell->setTrackCenterValue(50);
    cell->setEnabled(false);
    Ref<SliderCell> disabledBar = configured(SliderCell::create());
    disabledBar->setEnabled(false);
    EXPECT_EQ(trackRow(*cell), trackRow(*disabledBar)) << "a disabled slider draws the platform's bar";

    // Enabled again first, because a disabled cell would go on drawing the platform's bar and hide
    // the cases below.
    cell->setEnabled(true);
    // The minimum now equals the maximum, so a position computed as a share of the range would
    // divide by zero.
    cell->setMinValue(100);
    const std::vector<Pixel> empty = trackRow(*cell);
    EXPECT_EQ(empty[10], TrackBackground) << "a range of no width shows the background only";
    EXPECT_EQ(empty[52], TrackBackground);

    cell->setMinValue(0);
    cell->setPositiveDeltaTrackFillColor(nullptr);
    cell->setLightBackground(true);
    // The fill starts at the centre less 4.5, at x 47.5. So x 10 shows the light background and x
    // 70 lies in the fill, which has no positive colour of its own any more.
    const std::vector<Pixel> light = trackRow(*cell);
    EXPECT_EQ(light[10], TrackLightBackground);
    EXPECT_EQ(light[70], TrackForeground) << "no positive colour: the standard foreground";
}

TEST_F(SlidersTest, TheSliderPassesItsSettingsToTheCellOnlyWhenTheyChange)
{
    Ref<HCSlider> s = HCSlider::create(makeRect(10, 10, 120, 21));
    Ref<HCSliderCell> cell = s->hcCell();
    ASSERT_TRUE(cell) << "the cell class is set for the slider class";
    s->setCentered(true);
    EXPECT_EQ(cell->trackFillMode(), 1u);
    // Changed directly in the cell, without the slider's knowledge. If the repeated
    // setCentered(true) were passed on, it would put the mode back to 1, so the 2 that survives
    // proves that nothing was sent.
    cell->setTrackFillMode(2);
    s->setCentered(true);
    EXPECT_EQ(cell->trackFillMode(), 2u) << "a repeated setting does nothing";
    // A real change is passed on and overwrites whatever the cell holds, here the 2 set directly.
    s->setCentered(false);
    EXPECT_EQ(cell->trackFillMode(), 0u);
    s->setDrawCustom(true);
    s->setLightBackground(true);
    EXPECT_TRUE(cell->drawCustom());
    EXPECT_TRUE(cell->lightBackground());
    // NaN compares unequal to every number and to itself, so a plain check for a change would let
    // it through. It is tried before and after a real value to show that neither order disturbs
    // the 3.
    s->setTrackCenterValue(std::nan(""));
    s->setTrackCenterValue(3);
    s->setTrackCenterValue(std::nan(""));
    EXPECT_EQ(s->trackCenterValue(), 3) << "NaN is kept out";

    Ref<Color> green = Color::sRGB(0, 1, 0);
    s->setPositiveDeltaTrackFillColor(green);
    ASSERT_TRUE(s->positiveDeltaTrackFillColor());
    // Compared by value, while the background colour below has to be the same object.
    EXPECT_TRUE(s->positiveDeltaTrackFillColor()->isEqual(*green));
    cell->setBackgroundColor(green);
    EXPECT_EQ(cell->backgroundColor(), green);

    // A clone takes the cell's own fill settings with it, unlike an archive, which leaves them
    // out.
    Ref<HCSliderCell> copy = objectCast<HCSliderCell>(cell->clone());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->drawCustom());
    EXPECT_EQ(copy->trackCenterValue(), 3);
}

TEST_F(SlidersTest, AReversedSliderMirrorsItsValueOnly)
{
    // The reading is minimum + maximum − the cell's value. With the range 0 to 1 of a new slider,
    // a reading of 0 puts the knob at 1.
    Ref<HCReversedSlider> s = HCReversedSlider::create(makeRect(10, 10, 120, 21));
    EXPECT_EQ(s->doubleValue(), 0) << "the value of a new slider reads as it was";
    EXPECT_EQ(s->cell()->doubleValue(), 1) << "with the knob at the other end";
    s->setMaxValue(10);
    // Set in the cell, past the slider's mirroring: 0 + 10 − 3 reads as 7. The setter below
    // mirrors the other way, so 2 is stored as 8.
    s->cell()->setDoubleValue(3);
    EXPECT_EQ(s->doubleValue(), 7);
    EXPECT_EQ(s->integerValue(), 3) << "other accessors answer the knob's place";
    s->setDoubleValue(2);
    EXPECT_EQ(s->cell()->doubleValue(), 8);

    // A value in an archive keeps its reading; the knob moves to the mirrored place.
    Ref<HCSlider> plain = HCSlider::create(makeRect(0, 0, 120, 21));
    plain->setMaxValue(10);
    plain->setDoubleValue(3);
    Error error;
    std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(plain)), &error);
    ASSERT_TRUE(data) << error.localizedDescription();
    Ref<KeyedUnarchiver> unarchiver = KeyedUnarchiver::create(*data, &error);
    ASSERT_TRUE(unarchiver) << error.localizedDescription();
    // The archive names the class HCSlider; this mapping makes the decoder build a reversed slider
    // from the same data. It has to be in place before the object is decoded.
    unarchiver->setClass(&HCReversedSlider::staticClass(), "HCSlider");
    Ref<HCReversedSlider> decoded = objectCast<HCReversedSlider>(unarchiver->decodeObjectForKey("root").object());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->maxValue(), 10);
    // The plain slider was saved with 3 in its cell. Decoding keeps 3 as the reading, so the cell
    // must now hold 0 + 10 − 3 = 7; leaving the stored 3 in the cell would make the slider read 7.
    EXPECT_EQ(decoded->doubleValue(), 3);
    EXPECT_EQ(decoded->cell()->doubleValue(), 7);
}

TEST_F(SlidersTest, TheEndMessageFollowsTheFinalActionOfAGesture)
{
    Ref<HCSlider> s = HCSlider::create(makeRect(10, 10, 120, 21));
    s->setMaxValue(100);
    s->setTarget(listener);
    s->setAction(Selector("moved:"));
    window->contentView()->addSubview(s);
    // Computed after the slider has joined the window, because converting to window coordinates
    // needs the view in its hierarchy.
    const Point start = s->convertPointToView({ 10, 10 }, nullptr);
    inject().mouseDown(*window, start);
    inject().mouseUp(*window, { start.x + 50, start.y });
    handleEvents();
    // The release still sends the action, so an end message sent as soon as tracking stops would
    // come before the last "moved". The cell holds it back with a flag, which the next check
    // expects to be cleared again.
    EXPECT_EQ(listener->notes, (std::vector<std::string> { "startSliderAction", "moved", "endSliderAction" }));
    EXPECT_FALSE(s->hcCell()->needToSendEndSliderAction());
}

TEST_F(SlidersTest, ADialSendsBothPairsInOrder)
{
    Ref<HCSlider> s = HCSlider::create(makeRect(10, 10, 40, 40));
    Ref<HCCircularSliderCell> cell = HCCircularSliderCell::create();
    // The dial cell goes in before the type and the range are set, so that those settings reach
    // this cell and not the one it replaces.
    s->setCell(cell);
    s->setSliderType(SliderType::Circular);
    s->setMaxValue(360);
    s->setTarget(listener);
    s->setAction(Selector("moved:"));
    window->contentView()->addSubview(s);
    // The point is near the right edge of the 40 by 40 dial, level with its centre at (20, 20).
    inject().click(*window, s->convertPointToView({ 38, 20 }, nullptr));
    handleEvents();
    EXPECT_EQ(listener->notes,
        (std::vector<std::string> {
            "startSliderAction", "startDialAction", "endDialAction", "moved", "endSliderAction" }))
        << "the slider's end message waits for the final action";

    listener->notes.clear();
    // Here stopTracking() is called directly, with a press as the current event. No final action
    // follows in that case, so the slider's end message is not held back and comes before the
    // dial's.
    app->setCurrentEvent(Event::mouseEvent(EventType::LeftMouseDown, {}, 0, 0, window->windowNumber(), 0, 1, 1));
    cell->stopTracking({}, {}, s.get(), true);
    EXPECT_EQ(listener->notes, (std::vector<std::string> { "endSliderAction", "endDialAction" }))
        << "with a press as the current event, at once";
    listener->notes.clear();
    // The last argument says whether the mouse went up. The current event is the same press as
    // before, so this flag alone accounts for the silence.
    cell->stopTracking({}, {}, s.get(), false);
    EXPECT_TRUE(listener->notes.empty()) << "nothing while the mouse is down";
}

TEST_F(SlidersTest, ADialKnobIsADarkDot)
{
    Ref<HCSliderCell> cell = HCSliderCell::create();
    cell->setSliderType(SliderType::Circular);
    Ref<Bitmap> bitmap = Bitmap::create(12, 12);
    GraphicsContext::push(GraphicsContext::create(bitmap));
    // The rectangle is moved down by one point inside a bitmap of its own size. The pixel at (6,
    // 6) is well inside the dot, and the corner lies outside its curve and keeps an alpha of 0.
    cell->drawKnob(makeRect(0, 1, 12, 12));
    GraphicsContext::pop();
    EXPECT_EQ(bitmap->pixelAt(6, 6), (Pixel { 255, 45, 45, 45 }));
    EXPECT_EQ(bitmap->pixelAt(0, 0)[0], 0) << "outside the dot";
}

TEST_F(SlidersTest, SegmentSlidersAreCheckedAgainstTheSegments)
{
    Ref<HCSegmentedControl> control = sliderSegments();
    EXPECT_EQ(control->sliderForSegment(1), slider);
    EXPECT_FALSE(control->sliderForSegment(0));
    // The two indexes just outside the valid range 0 to 2. The reason quotes the last valid index,
    // 2, and not the count of 3.
    for (std::int64_t bad : { std::int64_t { -1 }, std::int64_t { 3 } }) {
        // Caught by hand because the name and the reason of the exception are checked too; the
        // failure is reached when the call returns normally.
        try {
            control->sliderForSegment(bad);
            ADD_FAILURE() << "no exception for " << bad;
        } catch (const Exception& e) {
            EXPECT_EQ(e.name(), ExceptionName::Range);
            EXPECT_EQ(e.reason(), "sliderForSegment:: index (" + std::to_string(bad) + ") beyond bounds (2)");
        }
    }
    EXPECT_THROW(control->setSlider(slider, 3), Exception);
    // A null slider takes the entry out of the segment's options altogether; no empty value is
    // left under the key, as the count below shows.
    control->setSlider(nullptr, 1);
    EXPECT_FALSE(control->sliderForSegment(1));
    EXPECT_FALSE(control->hcCell()->segmentOptions()[1].count(std::string(HCSegmentItemOptions_sliderKey)));
}

TEST_F(SlidersTest, AQuickPressLeavesThePopUpOpenUntilReturn)
{
    Ref<HCSegmentedControl> control = sliderSegments();
    const Point press = control->convertPointToView({ 120, 12 }, nullptr);
    // Guards the geometry the test relies on: if the press fell on another segment, no slider
    // would pop up and the later checks would fail for a misleading reason.
    ASSERT_EQ(control->hcCell()->indexOfSegmentContainingPoint({ 120, 12 }, control->bounds()), 1u);
    // The pop-up's knob comes up under the pointer: 18 of its 180 points of travel are 10.
    const Point knob = onScreen(press);
    // The clock does not advance between press and release, so the gesture counts as a click and
    // the pop-up stays open. The 200-point slider has a 20-point knob, which leaves 180 points of
    // travel: 18 of them move the value from 50 to 60.
    inject().mouseDown(*window, press);
    inject().dragMouseToScreenPoint({ knob.x + 18, knob.y });
    inject().mouseUpAtScreenPoint({ knob.x + 18, knob.y });
    inject().pressKey(*window, "\r");
    handleEvents();
    ASSERT_TRUE(popUp);
    // Had the release closed the pop-up, the cause noted here would be a mouse-up and not the key.
    EXPECT_EQ(closedBy, "KeyDown \r") << "still open after the release";
    EXPECT_EQ(shownAtLevel, WindowLevel::PopUpMenu);
    EXPECT_EQ(popUp->styleMask(), WindowStyleMask::Borderless);
    EXPECT_FALSE(popUp->hasShadow());
    EXPECT_FALSE(popUp->isOpaque());
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_EQ(fades, 1);
    EXPECT_NEAR(slider->doubleValue(), 60, 1e-9) << "Return keeps the value";
    // The root view leaves the pop-up window, but the slider stays inside the root, so the same
    // pair can be shown again.
    EXPECT_FALSE(slider->window()) << "the root view is detached again";
    EXPECT_EQ(slider->superview(), root);
    EXPECT_EQ(control->selectedSegment(), -1) << "the segment did not track";
    EXPECT_EQ(zoomedFrom.size, (Size { 20, 20 })) << "the window zooms out of the knob";
    EXPECT_EQ(midX(zoomedFrom), knob.x);
}

TEST_F(SlidersTest, EscapeRestoresTheValueAndSendsTheActionAgain)
{
    Ref<HCSegmentedControl> control = sliderSegments();
    const Point press = control->convertPointToView({ 120, 12 }, nullptr);
    const Point knob = onScreen(press);
    inject().mouseDown(*window, press);
    // 36 of 180 points to the left are 20 of the range, so the value goes from 50 to 30 before
    // Escape brings it back.
    inject().dragMouseToScreenPoint({ knob.x - 36, knob.y });
    inject().mouseUpAtScreenPoint({ knob.x - 36, knob.y });
    inject().pressKey(*window, "\x1b");
    handleEvents();
    EXPECT_EQ(closedBy, "KeyDown \x1b");
    EXPECT_EQ(slider->doubleValue(), 50);
    // The last "moved" comes after the end message: restoring the value sends the action once
    // more, so the target does not stay at 30, but it is not part of the drag.
    EXPECT_EQ(listener->notes,
        (std::vector<std::string> { "startSliderAction", "moved", "moved", "endSliderAction", "moved" }))
        << "a move, the release, then the restored value";
    EXPECT_FALSE(popUp->isVisible());
}

TEST_F(SlidersTest, APressOnTheOpenSliderTracksAndThenCloses)
{
    Ref<HCSegmentedControl> control = sliderSegments();
    const Point press = control->convertPointToView({ 120, 12 }, nullptr);
    inject().click(*window, press);
    const Point knob = onScreen(press);
    // 45 of 180 points are 25 of the range, which takes the value from 50 to 75.
    inject().clickAtScreenPoint({ knob.x + 45, knob.y });
    // A key that should find the pop-up closed already. If the slider were still open, Escape
    // would be noted as the cause and the value would go back to 50.
    inject().pressKey(*window, "\x1b");
    handleEvents();
    EXPECT_EQ(closedBy, "LeftMouseUp") << "ended by the press on the slider, after its tracking";
    EXPECT_NEAR(slider->doubleValue(), 75, 1e-9) << "the bar press centres the knob under the pointer";
    EXPECT_EQ(fades, 1);
}

TEST_F(SlidersTest, AClickOutsideClosesThePopUpWithoutReachingTheWindow)
{
    Ref<HCSegmentedControl> control = sliderSegments();
    const Point press = control->convertPointToView({ 120, 12 }, nullptr);
    // This click opens the pop-up and leaves it open, as no time passes between its press and
    // release. The second press is addressed to the window behind the pop-up.
    inject().click(*window, press);
    // On the first segment, which the pop-up does not cover.
    inject().mouseDown(*window, control->convertPointToView({ 20, 12 }, nullptr));
    handleEvents();
    ASSERT_TRUE(popUp);
    EXPECT_EQ(closedBy, "LeftMouseDown");
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_EQ(control->selectedSegment(), -1) << "the closing press is not dispatched";
    EXPECT_EQ(slider->doubleValue(), 50);
}

TEST_F(SlidersTest, ADragLongerThanAClickClosesAtTheRelease)
{
    Ref<HCSegmentedControl> control = sliderSegments();
    const Point press = control->convertPointToView({ 120, 12 }, nullptr);
    inject().mouseDown(*window, press);
    // The clock moves between press and release, so they lie exactly one interval apart; that is
    // already too long for a click, and the release ends the pop-up.
    m_clock->advance(HCSlider::PopUpClickInterval);
    inject().dragMouseToScreenPoint(onScreen({ press.x + 18, press.y }));
    inject().mouseUpAtScreenPoint(onScreen({ press.x + 18, press.y }));
    // As a spare key it must have no effect on the slider: an Escape that reached an open pop-up
    // would restore 50 in place of 60.
    inject().pressKey(*window, "\x1b");
    handleEvents();
    EXPECT_EQ(closedBy, "LeftMouseUp");
    EXPECT_NEAR(slider->doubleValue(), 60, 1e-9);
    EXPECT_FALSE(popUp->isVisible());
}

// A deactivated application takes the pop-up down by another route than the fade effect, so the
// counter stays at 0 although the window is hidden and the slider detached.
TEST_F(SlidersTest, DeactivationClosesThePopUpWithoutTheFade)
{
    Ref<HCSegmentedControl> control = sliderSegments();
    inject().click(*window, control->convertPointToView({ 120, 12 }, nullptr));
    inject().deactivateApplication();
    handleEvents();
    ASSERT_TRUE(popUp);
    EXPECT_FALSE(popUp->isVisible());
    EXPECT_EQ(fades, 0);
    EXPECT_FALSE(slider->window());
}

TEST_F(SlidersTest, TheStandardEffectsZoomOutOfTheKnobAndFadeOutOnTheClock)
{
    // The test reads the warps that the headless platform records for each window.
    SKIP_UNLESS_HEADLESS();
    bool shownUnwarped {};
    // These wrap the standard effects to record the arguments first and then run the real
    // animation.
    HCSlider::setPopUpWindowEffects({ .zoomIn =
                                          [this](const Ref<Window>& w, const Rect& from) {
                                              popUp = w;
                                              zoomedFrom = from;
                                              HCSlider::PopUpWindowEffects::zoomInFromKnob(w, from);
                                          },
        .fadeOut =
            [&](const Ref<Window>& w) {
                // Read before the fade begins, since the fade changes the alpha value and would
                // hide whether the zoom had finished properly.
                shownUnwarped
                    = w->isVisible() && w->alphaValue() == 1 && headless()->window(w->windowNumber())->warp.empty();
                HCSlider::PopUpWindowEffects::fadeOutWindow(w);
            } });
    Ref<HCSegmentedControl> control = sliderSegments();
    const double start = Clock::current().monotonic();
    inject().click(*window, control->convertPointToView({ 120, 12 }, nullptr));
    inject().pressKey(*window, "\r");
    handleEvents();
    ASSERT_TRUE(popUp);
    // The zoom takes 0.05 and the fade 0.1 seconds on the test clock; the small allowance covers
    // rounding in the sum.
    EXPECT_GE(Clock::current().monotonic() - start, 0.05 + 0.1 - 1e-9) << "both animations ran their time";

    const auto& warps = headless()->window(popUp->windowNumber())->warpHistory;
    ASSERT_GE(warps.size(), 3u) << "the zoom warps the window frame by frame";
    // Window frames measure y from the bottom of the screen and warp points measure it from the
    // top, so the knob's upper edge becomes H − maxY.
    const double H = Screen::mainScreen()->frame().size.height;
    // A warp has one point for each corner. The first ties the window's local origin to the knob's
    // top left corner, and the last carries the window's full width as its local x.
    ASSERT_EQ(warps.front().size(), 4u);
    EXPECT_EQ(warps.front().front(), (WindowWarpPoint { 0, 0, float(minX(zoomedFrom)), float(H - maxY(zoomedFrom)) }))
        << "out of the knob";
    EXPECT_EQ(warps.front().back().localX, float(popUp->frame().size.width));
    EXPECT_TRUE(warps.back().empty()) << "the last frame drops the warp";
    EXPECT_TRUE(shownUnwarped) << "the zoom ends on screen, opaque and unwarped";

    EXPECT_FALSE(popUp->isVisible()) << "the fade ends with the window ordered out";
    EXPECT_EQ(popUp->alphaValue(), 0);
    EXPECT_FALSE(slider->window());
}

TEST_F(SlidersTest, APopUpStickingOutOfItsWindowMovesBackWithThePointer)
{
    SKIP_UNLESS_HEADLESS();
    // The slider's pop-up is 220 wide with the knob's middle at x 110, so it reaches 110 points
    // right of the press.
    Ref<HCSegmentedControl> control = sliderSegments(makeRect(158, 10, 240, 24));
    // The control starts at x 158, so the press is at window x 308. The pop-up would reach 308 +
    // 110 = 418 in a window 400 wide, which is 18 too far.
    const Point press = control->convertPointToView({ 150, 12 }, nullptr);
    const double d = press.x + 110 - 400;
    ASSERT_EQ(d, 18);
    inject().click(*window, press);
    inject().pressKey(*window, "\r");
    handleEvents();
    ASSERT_TRUE(popUp);
    const Point screenPress = onScreen(press);
    EXPECT_EQ(maxX(popUp->frame()), maxX(window->frame()));
    // Without the correction the left edge would be 110 left of the press, with the knob under the
    // pointer; the window moves left by another d.
    EXPECT_EQ(popUp->frame().origin.x, screenPress.x - 110 - d);
    // The pointer is moved once, by the same 18 points, so it stays over the knob. Otherwise the
    // drag would start with an offset. Its y is measured from the top of the screen, hence the
    // subtraction from the height.
    ASSERT_EQ(headless()->pointerWarps().size(), 1u);
    const double height = Screen::screens().front()->frame().size.height;
    EXPECT_EQ(headless()->pointerWarps().front(), (Point { screenPress.x - d, height - screenPress.y }));
}

TEST_F(SlidersTest, APopUpNeedsASliderOutsideAnyWindow)
{
    Ref<HCSlider> placed = HCSlider::create(makeRect(10, 10, 120, 21));
    window->contentView()->addSubview(placed);
    Ref<Event> press = Event::mouseEvent(EventType::LeftMouseDown, { 50, 20 }, 0, 0, window->windowNumber(), 0, 1, 1);
    // Three refusals: a slider that is in a window already, no slider, and no event. None of them
    // reaches the zoom effect, so popUp stays empty.
    HCSlider::popUpSlider(placed, press);
    HCSlider::popUpSlider(nullptr, press);
    HCSlider::popUpSlider(placed, nullptr);
    EXPECT_FALSE(popUp);
    EXPECT_EQ(placed->window(), window) << "a slider in a window stays there";
}

TEST_F(SlidersTest, TheBackgroundViewClassIsTheReceivingClasssOwn)
{
    EXPECT_EQ(&HCSlider::backgroundViewClass(), &HCHUDPopUpDisplayBackgroundView::staticClass());
    ClassRegistry::registerClass(TintedBackground::staticClass());
    // Set for HCSlider and asked for on its subclass, which has no setting of its own and so
    // answers with that of its superclass.
    HCSlider::setBackgroundViewClass(HCSlider::staticClass(), &TintedBackground::staticClass());
    EXPECT_EQ(&HCSlider::backgroundViewClass(HCReversedSlider::staticClass()), &TintedBackground::staticClass())
        << "inherited";
    Ref<HCSegmentedControl> control = sliderSegments();
    TintedBackground::made = 0;
    inject().click(*window, control->convertPointToView({ 120, 12 }, nullptr));
    inject().pressKey(*window, "\r");
    handleEvents();
    EXPECT_EQ(TintedBackground::made, 1);

    // The pop-up has closed by now, so the root view is free to be placed in another background.
    // The background takes the size of its content, which moves to the origin.
    Ref<HCHUDPopUpDisplayBackgroundView> plain = HCHUDPopUpDisplayBackgroundView::createWithContentView(root);
    EXPECT_EQ(plain->frame(), makeRect(0, 0, 220, 30));
    EXPECT_EQ(root->superview(), plain);
    EXPECT_EQ(root->frame().origin, (Point { 0, 0 }));
    ASSERT_TRUE(plain->layer());
    EXPECT_EQ(plain->layer()->cornerRadius(), 2.0);
}

TEST_F(SlidersTest, ArchivesKeepTheSliderButNotTheCellsFillSettings)
{
    Ref<HCSegmentedCell> cell = HCSegmentedCell::create();
    cell->setSegmentCount(3);
    Ref<HCSlider> gain = HCSlider::create(makeRect(0, 0, 120, 21));
    // The range is set before the value, because −6 lies outside the 0 to 1 of a new slider.
    gain->setMinValue(-96);
    gain->setMaxValue(12);
    gain->setDoubleValue(-6);
    // Both fill settings differ from their defaults, so the zeros read after decoding show that
    // they were not saved.
    gain->setCentered(true);
    gain->setTrackCenterValue(-20);
    gain->hcCell()->setNumberOfTickMarks(5);
    // Segment 0 gets a slider that can be archived, segment 1 a plain one and segment 2 none.
    // After decoding the last two look the same: the plain slider is dropped without making the
    // archive fail.
    cell->setSlider(gain, 0);
    // Sliders of other classes are no segment sliders an archive may carry.
    cell->setSlider(Slider::create(makeRect(0, 0, 120, 21)), 1);
    Error error;
    std::optional<Data> data = KeyedArchiver::archivedData(Value(Ref<Object>(cell)), &error);
    ASSERT_TRUE(data) << error.localizedDescription();
    Ref<HCSegmentedCell> back = KeyedUnarchiver::unarchivedObject(*data, &error).objectAs<HCSegmentedCell>();
    ASSERT_TRUE(back) << error.localizedDescription();
    Ref<HCSlider> decoded = objectCast<HCSlider>(back->sliderForSegment(0));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->minValue(), -96);
    EXPECT_EQ(decoded->maxValue(), 12);
    EXPECT_EQ(decoded->doubleValue(), -6);
    EXPECT_EQ(decoded->numberOfTickMarks(), 5);
    ASSERT_TRUE(decoded->hcCell());
    EXPECT_EQ(decoded->trackFillMode(), 0u) << "the cell archives nothing of its own";
    EXPECT_EQ(decoded->trackCenterValue(), 0);
    EXPECT_FALSE(back->sliderForSegment(1));
    EXPECT_FALSE(back->sliderForSegment(2));
}
