// The shared colour panel's component sliders: their model, and the colours they send.
#include "Platform/UI/ColorPanel.h"
#include "ControlTestSupport.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"

#include <gtest/gtest.h>

#include <vector>

using namespace plat;

namespace test {
namespace {

    // The panel is shared by the whole process, so what one test does to it is still there in the
    // next.
    class ColorPanelTest : public ControlTest {
    protected:
        void TearDown() override
        {
            // Asks first whether the panel exists, so that a test that never used it does not
            // create it just to hide it. The base class cleans up last.
            if (ColorPanel::sharedColorPanelExists())
                ColorPanel::sharedColorPanel()->orderOut(nullptr);
            ControlTest::TearDown();
        }
        // Reads the sliders in the panel's own order: the colour components first and alpha last.
        static std::vector<double> sliderValues(const ColorPanel& panel)
        {
            std::vector<double> values;
            for (const Ref<Slider>& slider : panel.componentSliders())
                values.push_back(slider->doubleValue());
            return values;
        }
        // The middle of a slider's knob, in the panel's base coordinates.
        static Point knobCentre(const Slider& slider)
        {
            // The knob's rectangle is in the slider's coordinates. Converting to a null view gives
            // window coordinates, which injected mouse events need.
            const Rect knob = slider.sliderCell()->knobRectForFrame(slider.bounds());
            return slider.convertPointToView({ midX(knob), midY(knob) }, nullptr);
        }
    };

    // One panel is given a colour of each model in turn, so every row also checks that the sliders
    // of the row before are replaced.
    TEST_F(ColorPanelTest, TheSlidersFollowTheShownColoursModel)
    {
        Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
        struct Row {
            const char* name;
            Ref<Color> color;
            Ref<ColorSpace> space;
            std::vector<double> values;
        };
        // The number of sliders is the number of components plus one for alpha: four for RGB, two
        // for grey and five for CMYK. Where no alpha is given, as in the sRGB row, 1 is expected.
        const Row rows[] = {
            { "calibrated RGB", Color::calibratedRGB(0.2, 0.4, 0.6, 0.8), ColorSpace::calibratedRGB(),
                { 0.2, 0.4, 0.6, 0.8 } },
            { "sRGB", Color::sRGB(1, 0.5, 0), ColorSpace::sRGB(), { 1, 0.5, 0, 1 } },
            { "grey", Color::genericGray(0.25, 0.5), ColorSpace::genericGray(), { 0.25, 0.5 } },
            { "CMYK", Color::create(ColorSpace::genericCMYK(), { 0.1, 0.2, 0.3, 0.4 }, 1), ColorSpace::genericCMYK(),
                { 0.1, 0.2, 0.3, 0.4, 1 } },
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_TRUE(row.color);
            panel->setColor(row.color);
            EXPECT_EQ(panel->sliderColorSpace(), row.space);
            const std::vector<double> values = sliderValues(*panel);
            // The sizes must agree before the loop, which indexes both lists by the same number.
            ASSERT_EQ(values.size(), row.values.size());
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_NEAR(values[i], row.values[i], 1e-9) << "slider " << i;
            // The position is checked for every row because the stack of sliders grows and shrinks
            // between two and five, and must fit between swatches and wheel each time.
            for (const Ref<Slider>& slider : panel->componentSliders()) {
                EXPECT_EQ(slider->superview(), panel->contentView());
                EXPECT_GE(minY(slider->frame()), maxY(panel->swatches()->frame())) << "above the swatches";
                EXPECT_LE(maxY(slider->frame()), minY(panel->colorWheel()->frame())) << "below the wheel";
            }
        }
        // Other models are shown in calibrated RGB.
        panel->setColor(Color::create(ColorSpace::genericLab(), { 50, 0, 0 }, 1));
        // The row before left five CMYK sliders, so a count of four shows that the fallback
        // rebuilt them.
        EXPECT_EQ(panel->sliderColorSpace(), ColorSpace::calibratedRGB());
        EXPECT_EQ(panel->componentSliders().size(), 4u);
    }

    TEST_F(ColorPanelTest, ASliderDraggedSendsItsColourToTheTargetWell)
    {
        Ref<ColorWell> well = place(ColorWell::create(makeRect(20, 20, 44, 23)));
        well->setTarget(recorder);
        well->setAction(ActionRecorder::action());
        // Red starts at 0, so the knob starts at the low end and a drag to the right can only
        // raise it.
        well->setColor(Color::calibratedRGB(0, 0.5, 0.5));
        // Makes this well the one the panel sends its colours to. The target and action are set by
        // then, so the recorder hears of every change.
        well->activate(true);
        Ref<ColorPanel> panel = ColorPanel::sharedColorPanel();
        ASSERT_EQ(panel->targetWell(), well);
        ASSERT_EQ(panel->componentSliders().size(), 4u);
        const Ref<Slider> red = panel->componentSliders()[0];

        // Remembered as the place of the knob for red 0; the second drag uses it as its goal.
        const Point knob = knobCentre(*red);
        inject().drag(*panel, knob, { knob.x + 120, knob.y });
        run();
        // At least three actions show that colours are sent during the drag and not just when the
        // button goes up.
        EXPECT_GE(recorder->received.size(), 3u) << "the well follows the drag";
        ASSERT_TRUE(well->color());
        EXPECT_GT(well->color()->redComponent(), 0.5);
        EXPECT_NEAR(well->color()->greenComponent(), 0.5, 1e-9) << "the other components stay";
        EXPECT_NEAR(well->color()->blueComponent(), 0.5, 1e-9);
        EXPECT_TRUE(well->color()->isEqual(*panel->color()));
        double hue = 0, saturation = 0, brightness = 0;
        well->color()->getHSB(&hue, &saturation, &brightness);
        // In HSB, brightness is the largest component. Red has passed the 0.5 of green and blue,
        // so the brightness must have risen with it.
        EXPECT_NEAR(panel->brightness(), brightness, 1e-9) << "the wheel shows the slider's colour";

        // Not continuous: one colour, at the release.
        panel->setContinuous(false);
        // Forgets the actions of the first drag, so that the count of one below belongs to the
        // second.
        recorder->received.clear();
        // The start is computed anew because the knob has moved since the first drag.
        inject().drag(*panel, knobCentre(*red), { knob.x, knob.y });
        run();
        EXPECT_EQ(recorder->received.size(), 1u);
        // Put back because the panel outlives this test.
        panel->setContinuous(true);

        // A swatch picked shows its components in the sliders.
        const Rect swatch = panel->swatches()->rectForSwatch(4);
        inject().click(*panel, panel->swatches()->convertPointToView({ midX(swatch), midY(swatch) }, nullptr));
        run();
        EXPECT_EQ(sliderValues(*panel), (std::vector<double> { 1, 0, 0, 1 }));
        EXPECT_TRUE(well->color()->isEqual(*Color::calibratedRGB(1, 0, 0)));
    }

} // namespace
} // namespace test
