// What controls draw, probed pixel by pixel under an appearance of plain colours, so each state's
// colour is told apart from the others.
#include "ControlTestSupport.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/Box.h"
#include "Platform/UI/Internal/PictureCache.h"
#include "Platform/UI/LevelIndicator.h"
#include "Platform/UI/TextField.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace plat;

namespace test {
namespace {

    // Each role a colour of its own.
    Ref<Appearance> plainColours()
    {
        // The top and bottom of the bezel's fill share one colour, and so do those of the accent,
        // so a probe reads the same at whatever height it meets the fill. No role is given grey:
        // that is the window's background, and reading it means nothing was drawn at that point.
        return Appearance::create("PlainColours", ColorLook::Dark,
            { { "BezelFillTopColor", "greenColor" }, { "BezelFillBottomColor", "greenColor" },
                { "BezelPressedFillColor", "blueColor" }, { "BezelDisabledFillColor", "cyanColor" },
                { "BezelEdgeColor", "blackColor" }, { "BezelHighlightColor", "greenColor" },
                { "AccentTopColor", "yellowColor" }, { "AccentBottomColor", "yellowColor" },
                { "FocusRingColor", "magentaColor" }, { "SeparatorColor", "redColor" },
                { "LevelIndicatorBackgroundColor", "whiteColor" }, { "LevelIndicatorNormalColor", "greenColor" },
                { "LevelIndicatorWarningColor", "yellowColor" }, { "LevelIndicatorCriticalColor", "redColor" },
                { "TickMarkColor", "blueColor" }, { "FocusRingWidth", 2.0 } });
    }

    // Expected and probed colours both pass through this rounding and are compared as text. A half
    // gives 0.5 * 255 = 127.5, which lround takes away from zero to 128; a stored sample of 128
    // comes back as 128 again, so grey matches.
    std::string rgb(double r, double g, double b)
    {
        return std::to_string(int(std::lround(r * 255))) + " " + std::to_string(int(std::lround(g * 255))) + " "
            + std::to_string(int(std::lround(b * 255)));
    }

    class ControlDrawingTest : public ControlTest {
    protected:
        void SetUp() override
        {
            // The base SetUp makes the window, so it has to run before the window is given its
            // appearance and background.
            ControlTest::SetUp();
            window->setAppearance(plainColours());
            window->setBackgroundColor(Color::sRGB(0.5, 0.5, 0.5));
        }
        /// The colour drawn at a point of the view (its own coordinates), as "r g b" in 0…255.
        std::string colourAt(const View& view, Point point)
        {
            // Draws first, so that a state set just before the probe is in the pixels that are
            // read.
            window->display();
            // Base y grows upwards while the rows of the store count down from the top, hence the
            // turn. For a 30-point-high flipped button at y 20, the point {50, 15} has base y 20 +
            // 30 - 15 = 35, which is row 164 of a store 200 high. The point must lie inside the
            // window, since row and column are unsigned.
            const Point base = view.convertPointToView(point, nullptr);
            const Ref<Bitmap>& pixels = window->backingStore();
            const auto row = static_cast<std::size_t>(pixels->height() - 1 - std::floor(base.y));
            Ref<Color> colour = pixels->colorAtX(static_cast<std::size_t>(std::floor(base.x)), row);
            auto c = colour->sRGBComponents();
            // A colour without sRGB components reads as "none", which equals no expected colour,
            // so the comparison fails with a readable message instead of reading an empty result.
            return c ? rgb((*c)[0], (*c)[1], (*c)[2]) : "none";
        }
        /// The largest difference of one sample between the window drawn with pictures and without.
        int largestPictureDifference()
        {
            // allPixels displays the window again on both calls, so the second set is drawn with
            // pictures off rather than read from the first drawing. The switch is shared beyond
            // this fixture and is turned on again before returning, or later tests would run
            // without pictures.
            const auto copied = allPixels(*window);
            detail::setPicturesEnabled(false);
            const auto drawn = allPixels(*window);
            detail::setPicturesEnabled(true);
            return largestSampleDifference(copied, drawn);
        }
        const std::string green = rgb(0, 1, 0), blue = rgb(0, 0, 1), cyan = rgb(0, 1, 1), yellow = rgb(1, 1, 0),
                          magenta = rgb(1, 0, 1), red = rgb(1, 0, 0), white = rgb(1, 1, 1), grey = rgb(0.5, 0.5, 0.5);
    };

    TEST_F(ControlDrawingTest, APushButtonsBezelShowsItsState)
    {
        struct Row {
            const char* name;
            std::function<void(Button&)> set;
            std::string fill;
        };
        // A Return key equivalent makes a button the default one, which takes the accent fill just
        // as an on/off button does when on. The borderless and transparent rows expect the
        // window's grey to show through.
        const Row rows[] = {
            { "normal", [](Button&) {}, green },
            { "pressed", [](Button& b) { b.setHighlighted(true); }, blue },
            { "disabled", [](Button& b) { b.setEnabled(false); }, cyan },
            { "default button", [](Button& b) { b.setKeyEquivalent("\r"); }, yellow },
            { "on/off, on",
                [](Button& b) {
                    b.setButtonType(ButtonType::OnOff);
                    b.setState(ControlStateValue::On);
                },
                yellow },
            { "on/off, off", [](Button& b) { b.setButtonType(ButtonType::OnOff); }, green },
            { "borderless", [](Button& b) { b.setBordered(false); }, grey },
            { "transparent", [](Button& b) { b.setTransparent(true); }, grey },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Ref<Button> button = pushButton(makeRect(20, 20, 100, 30));
            // The probe is the exact middle of the button, {50, 15} of 100 by 30, where a title's
            // strokes would cover the fill.
            button->setTitle("");
            row.set(*button);
            EXPECT_EQ(colourAt(*button, { 50, 15 }), row.fill);
            // The next row places its button in the same frame, so this one has to go first.
            button->removeFromSuperview();
        }
    }

    TEST_F(ControlDrawingTest, TheFocusRingShowsOnlyForTheFirstResponderOfTheKeyWindow)
    {
        Ref<Button> button = pushButton(makeRect(20, 20, 100, 30));
        button->setTitle("");
        // The bezel runs from x 2 to 98 (room for the ring on each side).
        const Point justOutside { 1, 15 };
        // At x 1 the probe lies between the view's edge and the bezel, within the two points that
        // the ring's width takes up. Before the button has the focus, the background shows there.
        EXPECT_EQ(colourAt(*button, justOutside), grey);
        ASSERT_TRUE(window->makeFirstResponder(button));
        EXPECT_EQ(colourAt(*button, justOutside), magenta);
        button->cell()->setFocusRingType(FocusRingType::None);
        EXPECT_EQ(colourAt(*button, justOutside), grey) << "no ring of type none";
        // Puts the ring back, so that the next grey can come only from the window losing key. The
        // button remains the first responder of its own window throughout.
        button->cell()->setFocusRingType(FocusRingType::Default);
        Ref<Window> other = makeWindow(makeRect(400, 100, 50, 50));
        other->makeKeyAndOrderFront(nullptr);
        EXPECT_EQ(colourAt(*button, justOutside), grey) << "no ring in a window that is not key";
        // TearDown orders out just the fixture's window, so the second one is taken away here.
        other->orderOut(nullptr);
    }

    TEST_F(ControlDrawingTest, CheckBoxesFillTheirBoxWhenOn)
    {
        Ref<Button> box = pushButton(makeRect(20, 20, 120, 20));
        box->setButtonType(ButtonType::Switch);
        box->setTitle("");
        // The 14-point box sits at the left, centred (x 1 to 15, y 3 to 17); its top middle is clear
        // of the check mark.
        const Point inside { 8, 5 };
        // When off, the box has the ordinary bezel fill; when on, it takes the accent colour at
        // the same point.
        EXPECT_EQ(colourAt(*box, inside), green);
        box->setState(ControlStateValue::On);
        EXPECT_EQ(colourAt(*box, inside), yellow);
    }

    TEST_F(ControlDrawingTest, ALevelIndicatorFillsToItsValueInTheColourOfItsLevel)
    {
        struct Row {
            const char* name;
            double warning, critical, value;
            std::string fill;
        };
        // The order of the two levels sets the direction. With warning below critical, high values
        // are bad, and a value equal to the warning already counts: 50 at a warning of 50 is
        // yellow. With warning above critical, low values are bad: 50 is under a warning of 60 but
        // over a critical of 20, so yellow, and under a critical of 60, so red. Two zeros mean no
        // levels at all.
        const Row rows[] = {
            { "no levels", 0, 0, 50, green },
            { "below the warning", 60, 80, 50, green },
            { "at the warning", 50, 80, 50, yellow },
            { "past the critical", 30, 40, 50, red },
            { "falling levels: above both", 40, 20, 50, green },
            { "falling levels: under the warning", 60, 20, 50, yellow },
            { "falling levels: under the critical", 80, 60, 50, red },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            Ref<LevelIndicator> indicator = place(LevelIndicator::create(makeRect(20, 20, 202, 16)));
            Ref<LevelIndicatorCell> cell = indicator->levelIndicatorCell();
            // The value of 50 out of 100 fills half of the 202 points, so the bar's edge is near x
            // 101. The probes at 50 and 150 stand well to either side of it, and rounding at the
            // edge can't change the answer.
            cell->setMaxValue(100);
            cell->setWarningValue(row.warning);
            cell->setCriticalValue(row.critical);
            indicator->setDoubleValue(row.value);
            EXPECT_EQ(colourAt(*indicator, { 50, 8 }), row.fill) << "a quarter of the way";
            EXPECT_EQ(colourAt(*indicator, { 150, 8 }), white) << "three quarters of the way";
            indicator->removeFromSuperview();
        }
    }

    TEST_F(ControlDrawingTest, TickMarksGoBelowTheBarAtTheirValues)
    {
        Ref<LevelIndicator> indicator = place(LevelIndicator::create(makeRect(20, 20, 203, 22)));
        Ref<LevelIndicatorCell> cell = indicator->levelIndicatorCell();
        cell->setMaxValue(100);
        cell->setNumberOfTickMarks(3);
        // Three marks divide 0 to 100 into two steps, so index 1 stands for 50 and index 2 for
        // 100. The middle of 203 points is 101.5, and a mark one point wide centred there starts
        // at the whole number 101.
        const Rect middle = cell->rectOfTickMarkAtIndex(1, indicator->bounds());
        EXPECT_EQ(middle.origin.x, 101) << "half way along the bar";
        EXPECT_GE(minY(middle), 16) << "below the bar, in the flipped control";
        EXPECT_EQ(colourAt(*indicator, { minX(middle), minY(middle) + 1 }), blue);
        EXPECT_EQ(cell->tickMarkValueAtIndex(2), 100);
        // Indexes run from 0 to 2 here; one past the end gives an empty rectangle rather than a
        // place beyond the bar.
        EXPECT_EQ(cell->rectOfTickMarkAtIndex(3, indicator->bounds()), Rect {}) << "no fourth mark";
    }

    TEST_F(ControlDrawingTest, ASeparatorBoxDrawsOneLineAlongItsLongSide)
    {
        Ref<Box> separator = place(Box::create(makeRect(20, 20, 200, 10)));
        separator->setBoxType(BoxType::Separator);
        // The box is wider than it is high, so the line runs across at half its height. The point
        // 5.5 is the centre of the pixel row from 5 to 6, and 2.5 is clear of the line.
        EXPECT_EQ(colourAt(*separator, { 100, 5.5 }), red);
        EXPECT_EQ(colourAt(*separator, { 100, 2.5 }), grey);
    }

    // Bezels, marks and titles are copied from pictures where that gives the same pixels as drawing
    // them; both ways must agree on every pixel (to a rounding step).
    TEST_F(ControlDrawingTest, PicturesGiveThePixelsDrawingWould)
    {
        // Drops the plain colours set up by the fixture, so the comparison is made with the
        // window's ordinary look.
        window->setAppearance(nullptr);
        struct Setup {
            ButtonType type;
            std::int64_t state;
            bool pressed;
            bool enabled;
        };
        const Setup setups[] = {
            { ButtonType::MomentaryPushIn, 0, false, true },
            { ButtonType::MomentaryPushIn, 0, true, true },
            { ButtonType::MomentaryPushIn, 0, false, false },
            { ButtonType::OnOff, ControlStateValue::On, false, true },
            { ButtonType::OnOff, ControlStateValue::Mixed, false, true },
            { ButtonType::Switch, ControlStateValue::On, false, true },
            { ButtonType::Switch, ControlStateValue::Mixed, true, true },
            { ButtonType::Switch, ControlStateValue::Off, false, false },
            { ButtonType::Radio, ControlStateValue::On, false, true },
        };
        // The buttons stand one point apart in a single column and are compared in one go. The
        // ninth starts at 4 + 8 * 21 = 172 and ends at 192, inside the 200-point window; a further
        // row would run past its edge.
        double y = 4;
        for (const Setup& setup : setups) {
            Ref<Button> button = pushButton(makeRect(10, y, 140, 20));
            button->setButtonType(setup.type);
            // Allowed before the state is set, because some rows ask for Mixed.
            button->setAllowsMixedState(true);
            button->setState(setup.state);
            button->setHighlighted(setup.pressed);
            button->setEnabled(setup.enabled);
            button->setTitle("Render Queue");
            y += 21;
        }
        // Samples run from 0 to 255, so a difference of 2 is a matter of rounding. Pictures of
        // unequal size give 256 and fail here too.
        EXPECT_LE(largestPictureDifference(), 2) << "the largest difference of a sample";
    }

    // The same for text fields; a title's last stroke on a field's own colour once showed where a
    // picture was cut to the text's ink rectangle.
    TEST_F(ControlDrawingTest, TextFieldPicturesGiveThePixelsDrawingWould)
    {
        window->setAppearance(nullptr);
        struct Setup {
            const char* text;
            std::function<void(TextField&)> set;
        };
        // The last row has neither bezel nor background, so its text is blended straight onto the
        // window, while the others put it on a field's own colour.
        const Setup setups[] = {
            { "Square", [](TextField&) {} },
            { "Rounded", [](TextField& f) { f.setBezelStyle(TextFieldBezelStyle::Rounded); } },
            { "Disabled", [](TextField& f) { f.setEnabled(false); } },
            { "Bordered", [](TextField& f) { f.setBordered(true); } },
            { "Own background", [](TextField& f) { f.setBackgroundColor(Color::sRGB(0.2, 0.3, 0.6)); } },
            { "Label",
                [](TextField& f) {
                    f.setBezeled(false);
                    f.setDrawsBackground(false);
                } },
        };
        // Six fields 24 points apart end at 4 + 5 * 24 + 22 = 146, so they all fit in the window
        // without touching.
        double y = 4;
        for (const Setup& setup : setups) {
            Ref<TextField> field = place(TextField::create(makeRect(10, y, 140, 22)));
            field->setStringValue(setup.text);
            setup.set(*field);
            y += 24;
        }
        EXPECT_LE(largestPictureDifference(), 2) << "the largest difference of a sample";
    }

} // namespace
} // namespace test
