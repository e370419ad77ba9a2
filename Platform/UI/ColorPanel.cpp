/*
 * Runs the shared colour panel, in which a wheel, a row of swatches and a set of sliders each turn
 * mouse input into a colour. All three hand it to takeColorFromUser, which shows it through
 * setColor and then, if the panel is continuous or the gesture has ended, passes it to the target
 * well. setColor is also the entry for colours set by code; it refreshes the brightness and alpha
 * that the wheel reads back, the sliders and the drawing, and sends nothing on. The panel lives in
 * storage owned by the application, and setUp must run before it is used, because the constructor
 * makes none of the views.
 */
#include "Platform/UI/ColorPanel.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/Application.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

PLAT_DEFINE_CLASS(ColorWheel)
PLAT_DEFINE_CLASS(ColorSwatches)
PLAT_DEFINE_CLASS(ColorPanel)

namespace {

    // Null when the view is in no window or in one that is not a ColorPanel, so callers check
    // before using it.
    Ref<ColorPanel> panelOf(const View& view)
    {
        return std::dynamic_pointer_cast<ColorPanel>(view.window());
    }

    // A hue, saturation, brightness and alpha of any colour with an RGB form.
    struct HSBA {
        double hue {}, saturation {}, brightness { 1 }, alpha { 1 };
    };

    // Alpha is read from the colour itself, before conversion. A colour with no RGB form keeps the
    // defaults of hue 0, saturation 0 and brightness 1, which is white at the centre of the wheel.
    HSBA hsbaOf(const Color& color)
    {
        HSBA hsba;
        hsba.alpha = color.alphaComponent();
        if (Ref<Color> rgb = color.colorUsingColorSpace(ColorSpace::calibratedRGB()))
            rgb->getHSB(&hsba.hue, &hsba.saturation, &hsba.brightness);
        return hsba;
    }

    // The sliders' rows, top to bottom, between the wheel and the swatches: room for the four
    // components of CMYK and the opacity.
    constexpr double SliderTop = 104;
    // Row i starts at 104 - 18 * i, so five rows sit at 104, 86, 68, 50 and 32. The lowest just
    // clears the swatches, which end at 30, and the top one ends at 120, below the wheel at 124.
    constexpr double SliderPitch = 18;
    constexpr double SliderHeight = 16;
    constexpr double SliderMargin = 16;

    const Selector& takeColorFromSlidersAction()
    {
        static const Selector s_action("takeColorFromSliders:");
        return s_action;
    }

    // The space the sliders show a colour in: its own for the models with plain components.
    Ref<ColorSpace> sliderSpaceFor(const Color& color)
    {
        // Models outside these three, and colours without a space, fall back to calibrated RGB, so
        // the result can differ from the colour's own space and the caller has to convert.
        const Ref<ColorSpace>& space = color.colorSpace();
        if (space) {
            switch (space->model()) {
            case ColorSpaceModel::Gray:
            case ColorSpaceModel::RGB:
            case ColorSpaceModel::CMYK:
                return space;
            default:
                break;
            }
        }
        return ColorSpace::calibratedRGB();
    }

    // Whether the user's gesture goes on after this event (a press or a drag of the mouse).
    bool gestureGoesOn(const Ref<Event>& event)
    {
        return event && (event->type() == EventType::LeftMouseDown || event->type() == EventType::LeftMouseDragged);
    }

    // Wheel drawing steps: fine enough that neighbouring wedges and rings do not show as bands.
    constexpr int HueSteps = 90;
    constexpr int SaturationSteps = 12;

} // namespace

// Wheel ------------------------------------------------------------------------------------------

ColorWheel::ColorWheel(const Rect& frame)
    : View(frame)
{
}

// The angle round the centre gives the hue and the distance gives the saturation. With a radius of
// 80, a point 40 away has saturation 0.5, and one 100 away is capped at 1. A view with no area
// gives null, which takeColorFromUser ignores.
Ref<Color> ColorWheel::colorAtPoint(Point point, double brightness, double alpha) const
{
    const Rect b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    if (radius <= 0)
        return nullptr;
    const double dx = point.x - midX(b);
    const double dy = point.y - midY(b);
    // atan2 covers -pi to pi, so half of the directions come out negative and are moved up a full
    // turn: dx 0 with dy -40 gives -0.25, then hue 0.75.
    double hue = std::atan2(dy, dx) / (2 * std::numbers::pi);
    if (hue < 0)
        hue += 1;
    const double saturation = std::min(1.0, std::hypot(dx, dy) / radius);
    return Color::calibratedHSB(hue, saturation, brightness, alpha);
}

Point ColorWheel::pointForColor(const Color& color) const
{
    const Rect b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    const HSBA hsba = hsbaOf(color);
    const double angle = hsba.hue * 2 * std::numbers::pi;
    return { midX(b) + std::cos(angle) * hsba.saturation * radius,
        midY(b) + std::sin(angle) * hsba.saturation * radius };
}

void ColorWheel::drawRect(const Rect&)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    Ref<ColorPanel> panel = panelOf(*this);
    if (!context)
        return;
    // Without a panel the wheel is still drawn, at full brightness and with no mark.
    const double brightness = panel ? panel->brightness() : 1;
    const Rect b = bounds();
    const double radius = std::min(b.size.width, b.size.height) / 2;
    const Point centre { midX(b), midY(b) };
    // Rings from the outside in, each of wedges; the inner rings paint over the outer ones.
    for (int ring = SaturationSteps; ring >= 1; --ring) {
        // Each wedge reaches to the centre, so the order matters: drawn from the inside out, the
        // outermost ring would cover all the others.
        const double r = radius * ring / SaturationSteps;
        for (int step = 0; step < HueSteps; ++step) {
            const double from = 360.0 * step / HueSteps;
            // A wedge spans 4 degrees; the extra half degree runs under its neighbour so that no
            // gap shows along the shared edge.
            const double to = 360.0 * (step + 1) / HueSteps + 0.5;
            Ref<BezierPath> wedge = BezierPath::create();
            wedge->moveTo(centre);
            wedge->appendArc(centre, r, from, to);
            wedge->closePath();
            // The hue is taken at the middle of the wedge and the saturation at the ring's outer
            // edge, so ring 6 of 12 is painted at 0.5.
            Color::calibratedHSB((step + 0.5) / HueSteps, double(ring) / SaturationSteps, brightness)->setFill();
            wedge->fill();
        }
    }
    if (panel && panel->color()) {
        const Point mark = pointForColor(*panel->color());
        Ref<BezierPath> ring = BezierPath::createWithOvalInRect(makeRect(mark.x - 4, mark.y - 4, 8, 8));
        // The mark has to stand out from the disc, so it is black on a bright wheel and white on
        // one at half brightness or less.
        Color::systemColorNamed(brightness > 0.5 ? "blackColor" : "whiteColor")->setStroke();
        ring->stroke();
    }
}

// Handles the press and then pulls drags and the release from the queue itself, returning only on
// the release or when no event comes. Other mouse handlers therefore do not see these drags.
void ColorWheel::mouseDown(const Ref<Event>& event)
{
    Ref<ColorPanel> panel = panelOf(*this);
    Ref<Window> window = this->window();
    if (!panel || !window)
        return;
    // Each pick can run a well's action, so the view holds itself alive until the loop is done.
    Ref<View> keep = selfAs<View>();
    for (Ref<Event> current = event; current;) {
        const bool up = current->type() == EventType::LeftMouseUp;
        const Point point = convertPointFromView(current->locationInWindow(), nullptr);
        // The release is a pick too, sent with finished set; that is the one a panel that is not
        // continuous passes to its well.
        panel->takeColorFromUser(colorAtPoint(point, panel->brightness(), panel->alpha()), up);
        if (up)
            return;
        current = window->nextEvent(eventMask(EventType::LeftMouseUp, EventType::LeftMouseDragged), DistantFuture,
            EventTrackingRunLoopMode, Dequeue::Yes);
    }
}

// Swatches ---------------------------------------------------------------------------------------

ColorSwatches::ColorSwatches(const Rect& frame)
    : View(frame)
{
}

void ColorSwatches::setColors(std::vector<Ref<Color>> colors)
{
    // Nulls are dropped here because drawRect dereferences each entry without a check.
    std::erase(colors, nullptr);
    m_colors = std::move(colors);
    setNeedsDisplay(true);
}

// Swatches repeat every 20 units, 18 of colour and 2 of gap: index 2 covers x from 40 to 58. The
// ten that setUp makes end at 198, within the row's width of 200.
Rect ColorSwatches::rectForSwatch(std::size_t index) const
{
    const double gap = 2;
    return makeRect(double(index) * (SwatchSide + gap), 0, SwatchSide, SwatchSide);
}

Ref<Color> ColorSwatches::colorAtPoint(Point point) const
{
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        if (containsPoint(rectForSwatch(i), point))
            return m_colors[i];
    }
    return nullptr;
}

void ColorSwatches::drawRect(const Rect&)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    for (std::size_t i = 0; i < m_colors.size(); ++i) {
        const Rect swatch = rectForSwatch(i);
        context->setFillColor(*m_colors[i]);
        context->fillRect(swatch);
        context->setFillColor(*Color::calibratedWhite(0.4));
        context->frameRect(swatch);
    }
}

void ColorSwatches::mouseDown(const Ref<Event>& event)
{
    Ref<ColorPanel> panel = panelOf(*this);
    Ref<Color> color = colorAtPoint(convertPointFromView(event->locationInWindow(), nullptr));
    // A click has no drag to follow, so it counts as finished at once and reaches the well whether
    // or not the panel is continuous.
    if (panel && color)
        panel->takeColorFromUser(color, true);
}

// Panel ------------------------------------------------------------------------------------------

ColorPanel::ColorPanel()
    : Panel(makeRect(0, 0, ContentWidth, ContentHeight),
        WindowStyleMask::Titled | WindowStyleMask::Closable | WindowStyleMask::UtilityWindow,
        BackingStoreType::Buffered, Defer::Yes, nullptr)
    , m_color(Color::systemColorNamed("whiteColor"))
{
}

void ColorPanel::setUp()
{
    init(Defer::Yes);
    setTitle("Colors");
    setFloatingPanel(true);
    setBecomesKeyOnlyIfNeeded(true);
    Ref<View> content = contentView();
    m_wheel = ColorWheel::create(makeRect(36, 124, 160, 160));
    m_swatches = ColorSwatches::create(makeRect(16, 12, ContentWidth - 32, ColorSwatches::SwatchSide));
    m_swatches->setColors({ Color::systemColorNamed("blackColor"), Color::calibratedWhite(0.33),
        Color::calibratedWhite(0.67), Color::systemColorNamed("whiteColor"), Color::calibratedRGB(1, 0, 0),
        Color::calibratedRGB(1, 0.5, 0), Color::calibratedRGB(1, 1, 0), Color::calibratedRGB(0, 1, 0),
        Color::calibratedRGB(0, 0, 1), Color::calibratedRGB(0.5, 0, 1) });
    content->addSubview(m_wheel);
    content->addSubview(m_swatches);
    // The action is registered once for the class, ahead of showComponents, which makes the first
    // sliders that send it.
    staticClass().initializeOnce(
        [] { staticClass().addAction(takeColorFromSlidersAction(), &ColorPanel::takeColorFromSliders); });
    showComponents(*m_color);
}

// Converts the colour to the slider space and sets one slider per component plus one for opacity:
// four for RGB, five for CMYK. If the conversion fails, the sliders keep their old values.
void ColorPanel::showComponents(const Color& color)
{
    Ref<ColorSpace> space = sliderSpaceFor(color);
    Ref<Color> shown = color.colorUsingColorSpace(space);
    if (!shown)
        return;
    const std::size_t count = shown->numberOfComponents() + 1;
    // Spaces are compared as objects, so another space of the same model also makes new sliders.
    // Colours built from the sliders use m_sliderSpace itself, so a slider being dragged is not
    // replaced under the mouse.
    if (space != m_sliderSpace || m_sliders.size() != count) {
        for (const Ref<Slider>& slider : m_sliders)
            slider->removeFromSuperview();
        m_sliders.clear();
        for (std::size_t i = 0; i < count; ++i) {
            Ref<Slider> slider = Slider::create(makeRect(
                SliderMargin, SliderTop - double(i) * SliderPitch, ContentWidth - 2 * SliderMargin, SliderHeight));
            slider->setControlSize(ControlSize::Small);
            slider->setContinuous(true);
            slider->setTarget(selfAs<Object>());
            slider->setAction(takeColorFromSlidersAction());
            contentView()->addSubview(slider);
            m_sliders.push_back(std::move(slider));
        }
        m_sliderSpace = std::move(space);
    }
    // Stops one short of the end, because the last slider holds the opacity. count is at least 1,
    // so back() below has an element.
    for (std::size_t i = 0; i + 1 < count; ++i)
        m_sliders[i]->setDoubleValue(shown->components()[i]);
    m_sliders.back()->setDoubleValue(shown->alphaComponent());
}

// Reads all sliders, not just the one that moved, and builds the colour in the space they were
// made for. The current event tells whether the drag is still under way.
void ColorPanel::takeColorFromSliders(const Ref<Object>&)
{
    if (m_sliders.empty() || !m_sliderSpace)
        return;
    std::vector<double> components;
    for (std::size_t i = 0; i + 1 < m_sliders.size(); ++i)
        components.push_back(m_sliders[i]->doubleValue());
    takeColorFromUser(Color::create(m_sliderSpace, std::move(components), m_sliders.back()->doubleValue()),
        !gestureGoesOn(currentEvent()));
}

namespace {

    Ref<Appearance>& sharedPanelAppearance()
    {
        // Allocated once and never freed, so it stays usable during program exit.
        static auto* s_appearance = new Ref<Appearance>;
        return *s_appearance;
    }

} // namespace

Ref<ColorPanel> ColorPanel::sharedColorPanel()
{
    // This is a reference to the application's own slot, so the assignment below is what stores
    // the panel. The slot is filled before setUp runs, so a nested request gets this same panel.
    Ref<ColorPanel>& shared = Application::shared()->colorPanelStorage({});
    if (!shared) {
        shared = makeObject<ColorPanel>();
        shared->setUp();
        shared->setAppearance(sharedPanelAppearance());
    }
    return shared;
}

// The appearance is remembered even when no panel exists, and the panel is not made just for this;
// sharedColorPanel applies it later.
void ColorPanel::setSharedPanelAppearance(Ref<Appearance> appearance)
{
    sharedPanelAppearance() = std::move(appearance);
    if (sharedColorPanelExists())
        sharedColorPanel()->setAppearance(sharedPanelAppearance());
}

bool ColorPanel::sharedColorPanelExists()
{
    Ref<Application> app = Application::sharedIfExists();
    return app && app->colorPanelStorage({});
}

void ColorPanel::setColor(Ref<Color> color)
{
    if (!color)
        return;
    // Brightness and alpha must follow the new colour before the redraw, since the wheel is drawn
    // at that brightness and later picks on it reuse both.
    m_color = std::move(color);
    const HSBA hsba = hsbaOf(*m_color);
    m_brightness = hsba.brightness;
    m_alpha = hsba.alpha;
    showComponents(*m_color);
    contentView()->setNeedsDisplay(true);
}

Ref<Event> ColorPanel::currentEvent() const
{
    return EventQueue::shared().currentEvent();
}

void ColorPanel::takeColorFromUser(Ref<Color> color, bool finished)
{
    if (!color)
        return;
    Ref<ColorPanel> keep = selfAs<ColorPanel>();
    setColor(std::move(color));
    // With continuous off, a drag still updates the panel at each step, but the well hears only of
    // the final colour.
    if (!m_continuous && !finished)
        return;
    if (Ref<ColorWell> well = targetWell())
        well->takeColorFromPanel({}, keep);
}

} // namespace plat
