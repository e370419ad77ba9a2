// The transient colour picker: its geometry, its own event loop and what it sends.
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCColorWell.h"
#include "Framework/Controls/HCTransientColorPicker.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/ColorPanel.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace plat;

namespace {

// Runs a step inside the picker's loop, once its window is on screen.
class Step : public Object {
    PLAT_OBJECT(Step, Object)
public:
    static Ref<Step> create(std::function<void()> body) { return makeObject<Step>(std::move(body)); }
    // The sender is ignored. Having the signature of an action is what lets the run loop perform a
    // step by selector.
    void run(const Ref<Object>&) { m_body(); }

protected:
    explicit Step(std::function<void()> body)
        : m_body(std::move(body))
    {
    }

private:
    std::function<void()> m_body;
};
PLAT_DEFINE_CLASS(Step)

// Records the colours its well sends.
class Receiver : public Object {
    PLAT_OBJECT(Receiver, Object)
public:
    static Ref<Receiver> create() { return makeObject<Receiver>(); }
    // Reads the colour at the moment of sending, so the list holds what the well showed for each
    // message, in order. Senders that are not colour wells add nothing.
    void changed(const Ref<Object>& sender)
    {
        if (auto well = objectCast<ColorWell>(sender))
            colors.push_back(well->color());
    }
    std::vector<Ref<Color>> colors;

protected:
    Receiver() = default;
};
PLAT_DEFINE_CLASS(Receiver)

class TransientColorPickerTest : public controlstest::ControlsTest {
protected:
    void SetUp() override
    {
        ControlsTest::SetUp();
        // Colour wells keep state for the whole process, so it is cleared here and again in
        // TearDown to keep tests from affecting one another.
        HCColorWell::_resetProcessState();
        // Selectors are looked up by name, so both actions must be registered before the run loop
        // or the well tries to send them.
        Step::staticClass().addAction(Selector("run:"), &Step::run);
        Receiver::staticClass().addAction(Selector("changed:"), &Receiver::changed);
        m_clock->advance(10);
        window = makeWindow(makeRect(200, 300, 200, 150));
        well = HCColorWell::create(makeRect(20, 20, 44, 23));
        window->contentView()->addSubview(well);
        receiver = Receiver::create();
        well->setTarget(receiver);
        well->setAction(Selector("changed:"));
        // Setting a colour from code sends no action: the target is already in place here, yet
        // some tests expect the receiver to be empty at the end.
        well->setColor(Color::sRGB(0, 0, 1));
        window->orderFront(nullptr);
    }
    void TearDown() override
    {
        // Asking for the shared panel could create it, so its existence is checked first.
        if (ColorPanel::sharedColorPanelExists())
            ColorPanel::sharedColorPanel()->orderOut(nullptr);
        window->orderOut(nullptr);
        well = nullptr;
        window = nullptr;
        receiver = nullptr;
        HCColorWell::_resetProcessState();
        ControlsTest::TearDown();
    }

    // The picker window while it is up.
    static Ref<Window> pickerWindow()
    {
        for (const Ref<Window>& candidate : Window::allWindows()) {
            // Visibility is part of the test because a closed picker can still be among the
            // application's windows.
            if (candidate->isKindOf<HCTransientColorPickerWindow>() && candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

    // Right-clicks the well, and runs `inside` in the picker's loop; answers when the picker closed.
    void openAndRun(std::function<void(Window& picker)> inside)
    {
        // Stays false if the step never ran or found no picker. The ASSERT inside the lambda
        // leaves only the lambda, so the check after the click is what reports this to the test.
        bool ran = false;
        Ref<Step> step = Step::create([&] {
            Ref<Window> picker = pickerWindow();
            ASSERT_TRUE(picker);
            ran = true;
            inside(*picker);
        });
        // Queued before the click because handling the click does not return until the picker
        // closes. The event-tracking mode holds the step back until the picker's own loop runs.
        // The step must make the picker close, or the call would not return.
        RunLoop::main().performSelector(step, Selector("run:"), nullptr, 0, { EventTrackingRunLoopMode });
        // The well covers 20 to 64 across and 20 to 43 up in this window, so the point lies inside
        // it.
        inject().rightClick(*window, { 40, 30 });
        handleEvents();
        EXPECT_TRUE(ran);
        EXPECT_FALSE(pickerWindow()) << "the picker is closed when the call returns";
    }

    // A point of the picker image, `x` across and `y` up from its bottom-left pixel.
    static Point imagePoint(double x, double y) { return { 11 + x + 0.5, 15 + y + 0.5 }; }

    Ref<Window> window;
    Ref<HCColorWell> well;
    Ref<Receiver> receiver;
};

// Compares in sRGB after conversion; a null or unconvertible colour matches nothing. The tolerance
// of 0.003 is below one 8-bit step, 1/255 or about 0.0039, so neighbouring levels stay distinct.
bool sameColor(const Ref<Color>& color, double r, double g, double b)
{
    Ref<Color> rgb = color ? color->colorUsingColorSpace(ColorSpace::sRGB()) : nullptr;
    return rgb && std::abs(rgb->redComponent() - r) < 0.003 && std::abs(rgb->greenComponent() - g) < 0.003
        && std::abs(rgb->blueComponent() - b) < 0.003;
}

} // namespace

TEST_F(TransientColorPickerTest, GeometryFollowsThePickerImage)
{
    ASSERT_TRUE(well->_transientPickerImage());
    EXPECT_EQ(stringFromRect(HCTransientColorPicker::popUpWindowRectForColorWell(*well)), "{{142, 74}, {327, 152}}");
    EXPECT_EQ(stringFromRect(HCTransientColorPicker::_pickerImageRectForStyle(0, *well)), "{{11, 15}, {256, 128}}");
    // The line at 44 is pixel row 29 of the image, whose bottom is at 15. Style 1 has no separator
    // and answers an empty rectangle.
    EXPECT_EQ(
        stringFromRect(HCTransientColorPicker::_pickerImageSeparatorRectForStyle(0, *well)), "{{11, 44}, {256, 1}}");
    EXPECT_EQ(stringFromRect(HCTransientColorPicker::_pickerImageSeparatorRectForStyle(1, *well)), "{{0, 0}, {0, 0}}");
    EXPECT_EQ(stringFromRect(HCTransientColorPicker::swatchRectForColorWell(*well)), "{{279, 110}, {34, 34}}");
}

TEST_F(TransientColorPickerTest, AReleaseSoonAfterTheOpeningClickKeepsThePickerOpen)
{
    openAndRun([&](Window& picker) {
        // The right-click's release came at once and was ignored; a later click picks.
        m_clock->advance(0.5);
        // Pixel 51 of the bottom strip is a light grey, in keeping with a ramp from white at the
        // left to black at the right: 1 - 51/255 = 0.8.
        inject().click(picker, imagePoint(51, 3));
    });
    ASSERT_EQ(receiver->colors.size(), 1u);
    EXPECT_TRUE(sameColor(receiver->colors[0], 0.8, 0.8, 0.8)) << receiver->colors[0]->description();
    EXPECT_TRUE(sameColor(well->color(), 0.8, 0.8, 0.8));
    EXPECT_FALSE(well->isActive()) << "the well is deactivated when the picker closes";
    EXPECT_FALSE(ColorPanel::sharedColorPanel()->isVisible()) << "the panel never came forward";
}

TEST_F(TransientColorPickerTest, EscapeInAContinuousPickerSendsTheDefaultColour)
{
    well->setContinuous(true);
    openAndRun([&](Window& picker) {
        m_clock->advance(0.5);
        // In a continuous picker hovering already sends a colour, so Escape has something to undo.
        // It does so by sending the default blue as one more message.
        inject().moveMouse(picker, imagePoint(51, 3));
        m_clock->advance(0.5);
        inject().pressKey(picker, "\x1b");
    });
    // The number of messages sent while hovering is left open; what matters is that there was at
    // least one and that the last is the default.
    ASSERT_GE(receiver->colors.size(), 2u);
    EXPECT_TRUE(sameColor(receiver->colors.back(), 0, 0, 1)) << "the default colour comes back";
    EXPECT_TRUE(sameColor(well->color(), 0, 0, 1));
}

TEST_F(TransientColorPickerTest, AClickInAnotherWindowClosesWithoutSending)
{
    openAndRun([&](Window& picker) {
        m_clock->advance(0.5);
        // This well is not continuous, so hovering changes only the picker. The press that follows
        // lands in the well's window but outside the well, and the hovered colour is dropped.
        inject().moveMouse(picker, imagePoint(51, 3));
        inject().mouseDown(*window, { 150, 100 });
    });
    EXPECT_TRUE(receiver->colors.empty());
    EXPECT_TRUE(sameColor(well->color(), 0, 0, 1));
}

TEST_F(TransientColorPickerTest, OtherKeysBeepAndTheSeparatorGivesNoColour)
{
    // The count keeps growing across the process, so only the difference is meaningful.
    const std::size_t beeps = beepCount();
    openAndRun([&](Window& picker) {
        auto* view = dynamic_cast<HCTransientColorPickerView*>(picker.contentView().get());
        ASSERT_TRUE(view);
        EXPECT_FALSE(view->colorFromPoint(imagePoint(10, 29))) << "the separator line";
        EXPECT_TRUE(view->colorFromPoint(imagePoint(10, 28)));
        // The image spans 11 to 267 across. Half a point outside either edge still gives the end
        // colour of the strip, while 6 points outside gives none.
        EXPECT_TRUE(sameColor(view->colorFromPoint({ 10.5, 20 }), 1, 1, 1)) << "white left of the image";
        EXPECT_TRUE(sameColor(view->colorFromPoint({ 267.5, 20 }), 0, 0, 0)) << "black right of it";
        EXPECT_FALSE(view->colorFromPoint({ 5, 20 }));
        inject().pressKey(picker, "a");
        // Command-period closes the picker without a beep, so the single beep counted below
        // belongs to the plain "a".
        inject().pressKey(picker, ".", ModifierFlag::Command);
    });
    EXPECT_EQ(beepCount(), beeps + 1);
    EXPECT_TRUE(receiver->colors.empty());
}

TEST_F(TransientColorPickerTest, TheArrowOpensThePickerBelowTheWellOrAboveItAtTheScreensEdges)
{
    // The expected positions rely on a known screen whose visible frame ends at 1440 on the right.
    SKIP_UNLESS_HEADLESS();
    struct Row {
        const char* name;
        Rect windowContent;
        bool above;
        bool atRightEdge;
    };
    // In the first row the well's bottom is at 410, so the picker's top is at 414. In the second
    // the bottom is at 20, which leaves no room below, and the picker stands on the well's top at
    // 45. In the third the well starts at 1320; from 1317 a picker 327 wide would reach 1644, so
    // it is moved left to end at 1440.
    const Row rows[] = {
        { "room below: the top edge at the swatch area's bottom", makeRect(300, 400, 200, 60), false, false },
        { "near the bottom: standing on the well's top edge", makeRect(300, 10, 200, 60), true, false },
        { "near the right edge: ending at the visible frame's edge", makeRect(1300, 400, 140, 60), false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Ref<Window> host = makeWindow(row.windowContent);
        Ref<HCColorWell> combo = HCColorWell::create(makeRect(20, 10, 60, 25));
        combo->setColorWellStyle(2);
        host->contentView()->addSubview(combo);
        host->makeKeyAndOrderFront(nullptr);
        const Rect wellOnScreen = host->convertRectToScreen(combo->convertRectToView(combo->bounds(), nullptr));
        // Filled in by the step. It stays empty if no picker appeared, which the assertion after
        // the click turns into a failure.
        Rect pickerFrame;
        Ref<Step> step = Step::create([&] {
            if (Ref<Window> picker = pickerWindow()) {
                pickerFrame = picker->frame();
                // Escape ends the picker's loop; without it the mouse press below would not
                // return.
                inject().pressKey(*picker, "\x1b");
            }
        });
        RunLoop::main().performSelector(step, Selector("run:"), nullptr, 0, { EventTrackingRunLoopMode });
        const Rect arrow = combo->assetBoundsForComboRightPart();
        inject().mouseDown(*host, combo->convertPointToView({ midX(arrow), midY(arrow) }, nullptr));
        handleEvents();
        ASSERT_FALSE(isEmpty(pickerFrame));
        if (row.above)
            EXPECT_EQ(minY(pickerFrame), maxY(wellOnScreen));
        else
            EXPECT_EQ(maxY(pickerFrame), minY(wellOnScreen) + 4);
        if (row.atRightEdge)
            EXPECT_EQ(maxX(pickerFrame), 1440);
        else
            EXPECT_EQ(minX(pickerFrame), minX(wellOnScreen) - 3);
        EXPECT_FALSE(combo->flags().rightButtonPressed);
        host->orderOut(nullptr);
    }
}

TEST_F(TransientColorPickerTest, UnsupportedSpacesAreWarnedOnceAndWorkedInGenericRGB)
{
    struct Row {
        const char* name;
        Ref<Color> color;
        std::uint32_t style;
        Ref<ColorSpace> working;
    };
    // A supported colour keeps its own space, and anything else is worked in generic RGB. Generic
    // grey counts as supported only in style 1, so the same grey gives two different answers.
    const Row rows[] = {
        { "sRGB stays", Color::sRGB(1, 0, 0), 0, ColorSpace::sRGB() },
        { "generic grey in the colour style", Color::genericGray(0.5), 0, ColorSpace::genericRGB() },
        { "generic grey in the greyscale style", Color::genericGray(0.5), 1, ColorSpace::genericGray() },
        { "device RGB is not supported", Color::deviceRGB(0, 1, 0), 0, ColorSpace::genericRGB() },
        { "nor is calibrated RGB", Color::calibratedRGB(0, 1, 0), 0, ColorSpace::genericRGB() },
    };
    // Capturing must be ended by the matching call after the loop. The checks in between are
    // EXPECTs, which do not return early and leave the capture running.
    testing::internal::CaptureStderr();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new view for each row keeps the working space of one colour from carrying over to the
        // next.
        Ref<HCTransientColorPickerView> view = HCTransientColorPickerView::create(makeRect(0, 0, 327, 152), well);
        view->setStyle(row.style);
        view->setDefaultColor(row.color);
        EXPECT_EQ(view->currentColorSpace(), row.working);
    }
    const std::string traced = testing::internal::GetCapturedStderr();
    std::size_t warnings = 0;
    // Each search resumes one character past the last match, so every occurrence is counted once
    // and the loop ends at npos.
    for (std::size_t at = traced.find("WARN ONCE:"); at != std::string::npos; at = traced.find("WARN ONCE:", at + 1))
        ++warnings;
    // Three rows fall back to another space, yet one warning at most may appear. None is also
    // accepted, since a once-only warning may have been given earlier in the process.
    EXPECT_LE(warnings, 1u) << traced;
    EXPECT_TRUE(m_log.lines().empty()) << "the warning goes to the trace channel";
}
