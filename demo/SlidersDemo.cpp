// Sliders: centred fills above and below the centre, a fill to the maximum, a reversed slider,
// dials, the three sizes and the light and disabled tracks; then the pop-up slider of a segment,
// open over its segmented control, photographed from the screen.
#include "DemoSections.h"
#include "Framework/Controls/HCControlsClasses.h"
#include "Framework/Controls/HCSegmentedControl.h"
#include "Framework/Controls/HCSlider.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/Halcyon.h"
#include "Platform/Display/EventInjector.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Control.h"
#include "Platform/UI/Window.h"

#include <filesystem>

namespace demo {

namespace {

    using plat::makeRect;
    using plat::Ref;

    // The limits are set before the value, so a value such as -45 meets its final range and not
    // the default one. The result keeps its own type S, which lets a caller go on to use methods
    // of that slider class.
    template <class S>
    Ref<S> slider(const Ref<plat::View>& parent, const plat::Rect& frame, double min, double max, double value)
    {
        Ref<S> made = S::create(frame);
        made->setMinValue(min);
        made->setMaxValue(max);
        made->setDoubleValue(value);
        parent->addSubview(made);
        return made;
    }

    Ref<HCSlider> centred(const Ref<plat::View>& parent, const plat::Rect& frame, double value)
    {
        // The range is symmetrical, so the centre value 0 falls in the middle of the track. A
        // value of 60 lies at 160 / 200, or 80 percent of the range, and its fill uses the
        // positive colour between 50 and 80 percent; -45 fills on the other side in the negative
        // colour.
        Ref<HCSlider> made = slider<HCSlider>(parent, frame, -100, 100, value);
        made->setCentered(true);
        made->setTrackCenterValue(0);
        made->setPositiveDeltaTrackFillColor(HCColor::sRGBColorWithRed(0.35, 0.62, 0.95, 1));
        made->setNegativeDeltaTrackFillColor(HCColor::sRGBColorWithRed(0.95, 0.55, 0.25, 1));
        return made;
    }

    Ref<HCSlider> dial(const Ref<plat::View>& parent, const plat::Rect& frame, double value)
    {
        Ref<HCSlider> made = HCSlider::create(frame);
        // The circular cell is put in before the type, maximum and value, so that these are set
        // with the final cell in place. With a maximum of 360 the values read as degrees. The
        // minimum is left at its default.
        made->setCell(HCCircularSliderCell::create());
        made->setSliderType(plat::SliderType::Circular);
        made->setMaxValue(360);
        made->setDoubleValue(value);
        parent->addSubview(made);
        return made;
    }

    // Photographs the screen around a window each time the pop-up slider sends its action while it
    // is open; the last photograph, at the release, stays.
    class Photographer : public plat::Object {
        PLAT_OBJECT(Photographer, plat::Object)
    public:
        static Ref<Photographer> create(std::string path, Ref<plat::Window> around)
        {
            // The action belongs to the class, so it is registered once however many photographers
            // are made. Its name must stay the same as the one given to the slider in popUpScene.
            // A sender that is not a control reaches photograph as null and is turned away there.
            staticClass().initializeOnce([] {
                staticClass().addAction(plat::Selector("moved:"), [](Object& self, const Ref<Object>& sender) {
                    static_cast<Photographer&>(self).photograph(objectCast<plat::Control>(sender));
                    return Ref<Object>();
                });
            });
            return plat::makeObject<Photographer>(std::move(path), std::move(around));
        }
        std::string path;
        // The window whose frame decides what part of the screen is kept; the slider that sends
        // the action sits in another one.
        Ref<plat::Window> around;
        // Counts pictures actually written, so popUpScene can tell from zero that none was made.
        int taken {};

    protected:
        Photographer(std::string where, Ref<plat::Window> window)
            : path(std::move(where))
            , around(std::move(window))
        {
        }

    private:
        void photograph(const Ref<plat::Control>& control)
        {
            // The sender's own window is the pop-up. An action that arrives with no window, or
            // after the pop-up was hidden, leaves the earlier picture as it is.
            Ref<plat::Window> popUp = control ? control->window() : nullptr;
            if (!popUp || !popUp->isVisible())
                return;
            // The pop-up is redrawn first so that the composite shows the knob at the value just
            // sent.
            popUp->display();
            // The segmented control and the open slider are in separate windows, so the picture is
            // taken from the composite, where both appear as they overlap.
            Ref<plat::Bitmap> screen = plat::WindowServer::shared().screenComposite(0);
            if (!screen)
                return;
            // The window and a margin around it.
            constexpr double margin = 20;
            const plat::Rect frame = around->frame();
            // The margin counts twice in each direction: a window frame of 420 x 120 gives a
            // picture of 460 x 160. The casts drop any fraction.
            Ref<plat::Bitmap> picture = plat::Bitmap::create(static_cast<std::size_t>(frame.size.width + 2 * margin),
                static_cast<std::size_t>(frame.size.height + 2 * margin));
            Ref<plat::GraphicsContext> context = plat::GraphicsContext::create(picture);
            // The full screen image is drawn shifted, and what falls outside the picture is lost.
            // For a window at (160, 420) the image starts at (-140, -400), which brings the
            // window's corner to (20, 20), just inside the margin. The image keeps its own size,
            // so nothing is scaled.
            context->drawImage(*screen->makeImage(),
                makeRect(margin - frame.origin.x, margin - frame.origin.y, static_cast<double>(screen->width()),
                    static_cast<double>(screen->height())));
            plat::Error error;
            // Each picture replaces the last one at the same path.
            if (picture->writePNG(path, &error))
                ++taken;
            else
                print("could not write the pop-up slider: " + error.localizedDescription());
        }
    };
    PLAT_DEFINE_CLASS(Photographer)

    void popUpScene(const std::string& folder)
    {
        Ref<plat::Window> window = plat::Window::create(makeRect(160, 420, 420, 120), plat::WindowStyleMask::Titled);
        window->setTitle("A segment with a slider");
        window->setAppearance(Halcyon::mainAppearance());
        window->setBackgroundColor(HCColor::windowBackgroundColor());
        Ref<plat::View> content = window->contentView();
        caption(content, makeRect(20, 84, 380, 16), "Click the Gain segment: its slider pops up over it");
        Ref<HCSegmentedControl> control = HCSegmentedControl::create(makeRect(20, 44, 300, 24));
        control->setSegmentCount(3);
        // Three segments of 100 points fill the 300-point control, so Gain covers x 100 to 200.
        // The click further down relies on this.
        const char* labels[] = { "Mute", "Gain", "Pan" };
        for (std::int64_t i = 0; i < 3; ++i) {
            control->setLabel(labels[i], i);
            control->setWidth(100, i);
        }
        content->addSubview(control);

        // The slider gets a container of its own, with 8 points on each side: 8 + 164 + 8 = 180.
        Ref<plat::View> root = plat::View::create(makeRect(0, 0, 180, 28));
        Ref<HCSlider> gain = HCSlider::create(makeRect(8, 4, 164, 21));
        // This range is not symmetrical, which is why the centred helper is not used. The centre
        // value 0 lies 96 / 108, about 89 percent, of the way along, so the part for negative
        // values is much the longer.
        gain->setMinValue(-96);
        gain->setMaxValue(12);
        gain->setDoubleValue(0);
        gain->setCentered(true);
        gain->setTrackCenterValue(0);
        gain->setPositiveDeltaTrackFillColor(HCColor::sRGBColorWithRed(0.35, 0.62, 0.95, 1));
        gain->setNegativeDeltaTrackFillColor(HCColor::sRGBColorWithRed(0.95, 0.55, 0.25, 1));
        root->addSubview(gain);
        // The slider is tied to segment 1, Gain, the one that is clicked below.
        control->setSlider(gain, 1);
        Ref<Photographer> photographer
            = Photographer::create((std::filesystem::path(folder) / "slider-popup.png").string(), window);
        // Target and action are set before any event is sent, otherwise the drag would move the
        // knob without a picture being taken.
        gain->setTarget(photographer);
        gain->setAction(plat::Selector("moved:"));
        window->makeKeyAndOrderFront(nullptr);
        window->display();

        // As a person would: a click on the segment opens the slider, a drag inside it moves the
        // knob (the photograph is taken at its release), Return closes it.
        plat::ScopedVirtualClock clock;
        plat::EventInjector inject(plat::WindowServer::shared());
        // The point (150, 12) is the middle of the Gain segment in the control's coordinates:
        // halfway from 100 to 200 and half of the height of 24. Converting to a null view gives
        // window coordinates, which the click expects.
        const plat::Point press = control->convertPointToView({ 150, 12 }, nullptr);
        inject.click(*window, press);
        // The drag is given in screen coordinates, because from here on the events are meant for
        // the pop-up lying over this spot and not for the window that was clicked.
        const plat::Point knob = window->convertPointToScreen(press);
        inject.mouseDownAtScreenPoint(knob);
        // Moving 30 points left goes towards the minimum. If the whole 164-point frame were
        // travel, that would be about 20 of the 108 units; the real step depends on the track
        // inside the cell. The release uses the same point, so it adds no movement.
        inject.dragMouseToScreenPoint({ knob.x - 30, knob.y });
        inject.mouseUpAtScreenPoint({ knob.x - 30, knob.y });
        inject.pressKey(*window, "\r");
        // Whatever is still queued is handled before the count and the value are read.
        plat::Application::shared()->handlePendingEvents();
        if (photographer->taken > 0)
            print("the pop-up slider open over its segment written to " + photographer->path + " (gain "
                + std::to_string(gain->doubleValue()) + " after the drag)");
        else
            print("the pop-up slider was not photographed");
        window->orderOut(nullptr);
    }

} // namespace

// The still sheet is finished and its window hidden before popUpScene opens a window of its own.
// The scene runs even if the sheet could not be written.
void slidersSheet(const std::string& folder)
{
    print("\n== Sliders and the pop-up slider");
    // The sheet registers the classes for itself, so it does not rely on segmentsSheet having run
    // before it.
    registerControlsClasses();
    Ref<plat::Window> window = plat::Window::create(makeRect(120, 120, 560, 330), plat::WindowStyleMask::Titled);
    window->setTitle("Sliders");
    window->setAppearance(Halcyon::mainAppearance());
    // The panel grey the sliders sit on in inspectors, so the dark tracks show.
    window->setBackgroundColor(HCColor::genericGamma22GrayWithWhite(0.33, 1));
    Ref<plat::View> content = window->contentView();

    caption(
        content, makeRect(20, 296, 520, 16), "Centred fills from 0: above (blue) and below (orange); at the centre");
    // The three values cover the cases of a centred fill: above the centre, below it, and exactly
    // on it, where there is no distance to fill.
    centred(content, makeRect(20, 268, 160, 21), 60);
    centred(content, makeRect(200, 268, 160, 21), -45);
    centred(content, makeRect(380, 268, 160, 21), 0);

    caption(content, makeRect(20, 236, 520, 16), "Fill to the maximum; custom track; reversed (value 30 of 100)");
    Ref<HCSlider> toMax = slider<HCSlider>(content, makeRect(20, 208, 160, 21), 0, 100, 35);
    toMax->setTrackFillMode(2);
    Ref<HCSlider> custom = slider<HCSlider>(content, makeRect(200, 208, 160, 21), 0, 100, 70);
    custom->setDrawCustom(true);
    Ref<HCReversedSlider> reversed = slider<HCReversedSlider>(content, makeRect(380, 208, 160, 21), 0, 100, 30);
    // Centring is turned off explicitly, which leaves a plain fill for the value 30.
    reversed->setCentered(false);

    caption(content, makeRect(20, 176, 520, 16), "Regular, small and mini; the light track; disabled");
    // Sizes and heights are matched by index, so the two arrays must stay in step.
    const plat::ControlSize sizes[] = { plat::ControlSize::Regular, plat::ControlSize::Small, plat::ControlSize::Mini };
    const double heights[] = { 21, 18, 15 };
    for (int i = 0; i < 3; ++i) {
        // A step of 105 with a width of 95 leaves gaps of 10 and puts the sliders at 20, 125 and
        // 230. The light one follows at 335, the next step, and the disabled one ends at 445 + 95
        // = 540, keeping a margin of 20 in the 560-point window.
        Ref<HCSlider> sized = centred(content, makeRect(20 + 105.0 * i, 148, 95, heights[i]), 40);
        sized->setControlSize(sizes[i]);
    }
    Ref<HCSlider> light = centred(content, makeRect(335, 148, 95, 21), -30);
    light->setLightBackground(true);
    Ref<HCSlider> disabled = centred(content, makeRect(445, 148, 95, 21), 50);
    disabled->setEnabled(false);

    caption(content, makeRect(20, 116, 520, 16), "Dials with the dark knob: 0, 90, 225 and 300 degrees");
    const double angles[] = { 0, 90, 225, 300 };
    for (int i = 0; i < 4; ++i)
        dial(content, makeRect(20 + 60.0 * i, 64, 44, 44), angles[i]);
    caption(content, makeRect(20, 30, 520, 16), "The pop-up slider of a segment: slider-popup.png");

    window->orderFront(nullptr);
    const std::string file = (std::filesystem::path(folder) / "sliders.png").string();
    plat::Error error;
    if (window->snapshot(file, &error))
        print("sliders written to " + file);
    else
        print("could not write the sliders sheet: " + error.localizedDescription());
    window->orderOut(nullptr);

    popUpScene(folder);
}

} // namespace demo
