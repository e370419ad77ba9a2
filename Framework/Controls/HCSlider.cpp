/*
 * Draws slider tracks with a fill of their own, tells the target when a drag starts and ends, and
 * shows a slider in a small borderless window under the pointer. The cell holds the drawing state
 * and sends the messages, while the control forwards to it and keeps copies of three flags.
 * popUpSlider() moves the slider's view tree into a background view, replays the press on the knob
 * and, after a quick click, runs an event loop until the pop-up closes. Background classes and
 * window effects are shared by the whole process. The reversed slider mirrors its value between
 * minimum and maximum.
 */
#include "Framework/Controls/HCSlider.h"

#include "Framework/Controls/HCWindowAnimation.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCColor.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Graphics/BezierPath.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Layer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

HC_DEFINE_CLASS(HCSliderCell)
HC_DEFINE_CLASS(HCCircularSliderCell)
HC_DEFINE_CLASS(HCHUDPopUpDisplayBackgroundView)
HC_DEFINE_CLASS(HCSlider)
HC_DEFINE_CLASS(HCReversedSlider)

namespace {

constexpr std::string_view SourcePath = "Framework/HCSlider";

std::unordered_map<const plat::Class*, const plat::Class*>& backgroundViewClasses()
{
    // Created on first use, so a class can be registered even while other static objects are still
    // being set up.
    static std::unordered_map<const plat::Class*, const plat::Class*> s_classes;
    return s_classes;
}

HCSlider::PopUpWindowEffects& popUpWindowEffects()
{
    static HCSlider::PopUpWindowEffects s_effects;
    return s_effects;
}

void showPopUpWindow(const plat::Ref<plat::Window>& window, const plat::Rect& fromFrame)
{
    // An effect left empty falls back to the built-in one, so a caller of setPopUpWindowEffects()
    // may replace just one of the two.
    const auto& zoomIn = popUpWindowEffects().zoomIn;
    (zoomIn ? zoomIn : HCSlider::PopUpWindowEffects::zoomInFromKnob)(window, fromFrame);
}

void hidePopUpWindow(const plat::Ref<plat::Window>& window)
{
    const auto& fadeOut = popUpWindowEffects().fadeOut;
    (fadeOut ? fadeOut : HCSlider::PopUpWindowEffects::fadeOutWindow)(window);
}

bool sameColor(const plat::Ref<plat::Color>& a, const plat::Ref<plat::Color>& b)
{
    // Two null colours count as the same and a null never equals a colour; the null tests keep
    // isEqual() from being called through a null reference.
    return a == b || (a && b && a->isEqual(*b));
}

} // namespace

// HCSliderCell -----------------------------------------------------------------------------------

plat::Ref<HCSliderCell> HCSliderCell::create()
{
    auto cell = plat::makeObject<HCSliderCell>();
    cell->initSliderCell();
    return cell;
}

void HCSliderCell::initSliderCell()
{
    SliderCell::initSliderCell();
}

plat::Ref<HCSliderCell> HCSliderCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCSliderCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool HCSliderCell::initWithCoder(plat::Coder& coder)
{
    if (!SliderCell::initWithCoder(coder))
        return false;
    // The fill mode, centre and custom flag are not read from the archive: a decoded cell starts
    // with the platform's bar until they are set again.
    m_trackCenterValue = 0;
    m_trackFillMode = 0;
    m_drawCustom = false;
    return true;
}

void HCSliderCell::redisplay()
{
    if (plat::Ref<plat::View> view = controlView())
        view->setNeedsDisplay(true);
}

void HCSliderCell::setTrackFillMode(std::uint64_t mode)
{
    if (mode == m_trackFillMode)
        return;
    m_trackFillMode = mode;
    redisplay();
}

void HCSliderCell::setTrackCenterValue(double value)
{
    // A NaN origin would make every fill comparison false and the span meaningless.
    if (std::isnan(value))
        return;
    m_trackCenterValue = value;
    // Drawing uses the centre in mode 1 only, so in other modes the new value is stored without a
    // redraw.
    if (m_trackFillMode == 1)
        redisplay();
}

void HCSliderCell::setDrawCustom(bool drawCustom)
{
    if (drawCustom == m_drawCustom)
        return;
    m_drawCustom = drawCustom;
    redisplay();
}

void HCSliderCell::setLightBackground(bool light)
{
    if (light == m_lightBackground)
        return;
    m_lightBackground = light;
    redisplay();
}

void HCSliderCell::setPositiveDeltaTrackFillColor(const plat::Ref<plat::Color>& color)
{
    if (sameColor(color, m_positiveDeltaTrackFillColor))
        return;
    // Colours are immutable: the copy is the colour itself.
    m_positiveDeltaTrackFillColor = color;
    redisplay();
}

void HCSliderCell::setNegativeDeltaTrackFillColor(const plat::Ref<plat::Color>& color)
{
    if (sameColor(color, m_negativeDeltaTrackFillColor))
        return;
    m_negativeDeltaTrackFillColor = color;
    redisplay();
}

void HCSliderCell::sendToTarget(std::string_view selector)
{
    // The target is held in a local reference while it handles the message. A missing target, or
    // one that lacks the method, is skipped silently, so hosts implement only the messages they
    // want.
    plat::Ref<plat::Object> to = target();
    const plat::Selector message(selector);
    if (to && to->respondsToSelector(message))
        to->perform(message, self());
}

bool HCSliderCell::startTrackingAt(plat::Point startPoint, plat::View* controlView)
{
    const bool tracking = SliderCell::startTrackingAt(startPoint, controlView);
    // The start message goes out only when the platform agrees to track, so a refused press sends
    // none.
    if (tracking)
        sendToTarget("startSliderAction:");
    return tracking;
}

// Sends the end message now or leaves it for _sendActionFrom(). It goes at once while the current
// event is still the left press; otherwise the flag delays it until after the next action, so the
// target gets the value's action before it hears that the drag has ended. Tracking that stops
// without the mouse going up sends no end message.
void HCSliderCell::stopTracking(plat::Point lastPoint, plat::Point stopPoint, plat::View* controlView, bool mouseIsUp)
{
    SliderCell::stopTracking(lastPoint, stopPoint, controlView, mouseIsUp);
    plat::Ref<plat::Object> to = target();
    if (!mouseIsUp || !to || !to->respondsToSelector(plat::Selector("endSliderAction:")))
        return;
    const plat::Ref<plat::Event>& current = plat::EventQueue::shared().currentEvent();
    if (current && current->type() == plat::EventType::LeftMouseDown)
        sendToTarget("endSliderAction:");
    else
        m_needToSendEndSliderAction = true;
}

bool HCSliderCell::_sendActionFrom(const plat::Ref<plat::Object>& sender)
{
    const bool sent = SliderCell::_sendActionFrom(sender);
    if (m_needToSendEndSliderAction) {
        // Cleared before the message is sent, so an action sent from within the target's handler
        // does not deliver the end message a second time.
        m_needToSendEndSliderAction = false;
        sendToTarget("endSliderAction:");
    }
    return sent;
}

void HCSliderCell::drawBarInside(const plat::Rect& barRect, bool flipped)
{
    // A disabled slider gets the platform's bar even when custom drawing or a fill mode is set.
    if ((!m_drawCustom && m_trackFillMode == 0) || !isEnabled()) {
        SliderCell::drawBarInside(barRect, flipped);
        return;
    }
    const double v = doubleValue();
    const double lo = minValue();
    const double hi = maxValue();
    double origin = m_trackFillMode == 2 ? hi : m_trackFillMode == 1 ? m_trackCenterValue : lo;
    // A centre below the minimum is raised to it. One above the maximum is left alone, because the
    // limit on the right edge below stops the fill at the track's end.
    if (origin < lo)
        origin = lo;

    const plat::Rect track = plat::insetRect(barRect, 1, 1);
    const double r = track.size.height / 2;
    (m_lightBackground ? HCColor::centeredSliderBackgroundLightColor() : HCColor::centeredSliderBackgroundColor())
        ->setFill();
    plat::BezierPath::createWithRoundedRect(track, r, r)->fill();

    // A range of no width has no place for a fill.
    const double span = hi - lo;
    if (!(span != 0) || !std::isfinite(span))
        return;
    // Value and origin become fractions of the range. With a range of 0 to 100, a value of 25 and
    // a centre of 50, f is 0.25 and g is 0.5, so in mode 1 the fill runs from 0.25 to 0.5.
    const double f = (v - lo) / span;
    const double g = (origin - lo) / span;
    double from = f;
    double to = 1;
    if (m_trackFillMode == 1) {
        // A value exactly on the centre leaves the bare track, since the rounding radius added
        // below would otherwise still paint a small blob.
        if (f == g)
            return;
        from = std::min(f, g);
        to = std::max(f, g);
    }
    // The fill is widened by the radius on both sides so that its round ends lie beyond the two
    // points, then cut to the track. On a track 200 wide and 4 high starting at 0, fractions 0.25
    // and 0.5 give 50 - 2 = 48 and 100 + 2 = 102.
    const double left = std::max(plat::minX(track), plat::minX(track) + from * track.size.width - r);
    const double right = std::min(plat::maxX(track), plat::minX(track) + to * track.size.width + r);
    plat::Ref<plat::Color> color;
    if (m_trackFillMode == 1)
        color = f - g > 0 ? m_positiveDeltaTrackFillColor : m_negativeDeltaTrackFillColor;
    // Outside mode 1, or when the colour for that side is null, the standard foreground colour is
    // used.
    if (!color)
        color = HCColor::centeredSliderForegroundColor();
    color->setFill();
    plat::BezierPath::createWithRoundedRect(plat::makeRect(left, track.origin.y, right - left, track.size.height), r, r)
        ->fill();
}

void HCSliderCell::drawKnob(const plat::Rect& knobRect)
{
    if (sliderType() != plat::SliderType::Circular) {
        SliderCell::drawKnob(knobRect);
        return;
    }
    // A 10 by 10 knob at (0, 0) becomes an 8 by 8 dot at (1, 0): inset by one on each side, then
    // moved by one in y.
    plat::Rect dot = plat::insetRect(knobRect, 1, 1);
    dot.origin.y -= 1;
    HCColor::genericGamma22GrayWithWhite(0.1765, 1)->setFill();
    plat::BezierPath::createWithOvalInRect(dot)->fill();
}

plat::Ref<plat::Object> HCSliderCell::clone() const
{
    // The platform makes the copy; the fields added by this class are then carried over by hand,
    // so a new field must be added here as well.
    plat::Ref<HCSliderCell> copy = objectCast<HCSliderCell>(SliderCell::clone());
    if (!copy)
        return nullptr;
    copy->m_trackCenterValue = m_trackCenterValue;
    copy->m_trackFillMode = m_trackFillMode;
    copy->m_drawCustom = m_drawCustom;
    copy->m_backgroundColor = m_backgroundColor;
    copy->m_positiveDeltaTrackFillColor = m_positiveDeltaTrackFillColor;
    copy->m_negativeDeltaTrackFillColor = m_negativeDeltaTrackFillColor;
    copy->m_lightBackground = m_lightBackground;
    // A copy starts outside any gesture.
    copy->m_needToSendEndSliderAction = false;
    return copy;
}

// HCCircularSliderCell ---------------------------------------------------------------------------

plat::Ref<HCCircularSliderCell> HCCircularSliderCell::create()
{
    auto cell = plat::makeObject<HCCircularSliderCell>();
    cell->initSliderCell();
    return cell;
}

plat::Ref<HCCircularSliderCell> HCCircularSliderCell::createWithCoder(plat::Coder& coder)
{
    auto cell = plat::makeObject<HCCircularSliderCell>();
    return cell->initWithCoder(coder) ? cell : nullptr;
}

bool HCCircularSliderCell::startTrackingAt(plat::Point startPoint, plat::View* controlView)
{
    const bool tracking = HCSliderCell::startTrackingAt(startPoint, controlView);
    // The base class has already sent startSliderAction:, so a dial's target hears that message
    // first and this one second.
    if (tracking)
        sendToTarget("startDialAction:");
    return tracking;
}

void HCCircularSliderCell::stopTracking(
    plat::Point lastPoint, plat::Point stopPoint, plat::View* controlView, bool mouseIsUp)
{
    // The dial's end message is not held back. When the base class delays endSliderAction: until
    // the next action, endDialAction: reaches the target before both.
    HCSliderCell::stopTracking(lastPoint, stopPoint, controlView, mouseIsUp);
    if (mouseIsUp)
        sendToTarget("endDialAction:");
}

// HCHUDPopUpDisplayBackgroundView ----------------------------------------------------------------

plat::Ref<HCHUDPopUpDisplayBackgroundView> HCHUDPopUpDisplayBackgroundView::create()
{
    return plat::makeObject<HCHUDPopUpDisplayBackgroundView>();
}

plat::Ref<HCHUDPopUpDisplayBackgroundView> HCHUDPopUpDisplayBackgroundView::createWithContentView(
    const plat::Ref<plat::View>& contentView)
{
    auto view = create();
    view->initWithContentView(contentView);
    return view;
}

void HCHUDPopUpDisplayBackgroundView::initWithContentView(const plat::Ref<plat::View>& contentView)
{
    // The view takes the content's size, or no size at all for null content.
    setFrame(plat::makeRect(
        0, 0, contentView ? contentView->frame().size.width : 0, contentView ? contentView->frame().size.height : 0));
    // Layer backing is requested before layer() is read, and the styling is skipped if there is
    // still no layer.
    setWantsLayer(true);
    if (const plat::Ref<plat::Layer>& backing = layer()) {
        backing->setCornerRadius(2.0);
        backing->setBackgroundColor(HCColor::genericGamma22GrayWithWhite(0.1, 0.9));
    }
    if (!contentView)
        return;
    addSubview(contentView);
    // The content's former origin is dropped so that it fills the background exactly.
    contentView->setFrameOrigin({ 0, 0 });
}

// HCSlider ---------------------------------------------------------------------------------------

plat::Ref<HCSlider> HCSlider::create(const plat::Rect& frame)
{
    return makeControl<HCSlider>(frame);
}

plat::Ref<HCSlider> HCSlider::createWithCoder(plat::Coder& coder)
{
    auto slider = plat::makeObject<HCSlider>(plat::Rect {});
    return slider->initWithCoder(coder) ? slider : nullptr;
}

// The flag and the cell's mode change together or not at all: without an HCSliderCell the
// control's own flag keeps its old value too. The next two setters follow the same rule.
void HCSlider::setCentered(bool centered)
{
    plat::Ref<HCSliderCell> c = hcCell();
    if (!c || centered == m_centered)
        return;
    m_centered = centered;
    c->setTrackFillMode(centered ? 1 : 0);
}

void HCSlider::setDrawCustom(bool drawCustom)
{
    plat::Ref<HCSliderCell> c = hcCell();
    if (!c || drawCustom == m_drawCustom)
        return;
    m_drawCustom = drawCustom;
    c->setDrawCustom(drawCustom);
}

void HCSlider::setLightBackground(bool light)
{
    plat::Ref<HCSliderCell> c = hcCell();
    if (!c || light == m_lightBackground)
        return;
    m_lightBackground = light;
    c->setLightBackground(light);
}

// The mode, centre and fill colours live in the cell alone. Without an HCSliderCell the getters
// answer 0 or null and the setters do nothing.
std::uint64_t HCSlider::trackFillMode() const
{
    plat::Ref<HCSliderCell> c = hcCell();
    return c ? c->trackFillMode() : 0;
}

void HCSlider::setTrackFillMode(std::uint64_t mode)
{
    if (plat::Ref<HCSliderCell> c = hcCell())
        c->setTrackFillMode(mode);
}

double HCSlider::trackCenterValue() const
{
    plat::Ref<HCSliderCell> c = hcCell();
    return c ? c->trackCenterValue() : 0;
}

void HCSlider::setTrackCenterValue(double value)
{
    if (plat::Ref<HCSliderCell> c = hcCell())
        c->setTrackCenterValue(value);
}

plat::Ref<plat::Color> HCSlider::positiveDeltaTrackFillColor() const
{
    plat::Ref<HCSliderCell> c = hcCell();
    return c ? c->positiveDeltaTrackFillColor() : nullptr;
}

void HCSlider::setPositiveDeltaTrackFillColor(const plat::Ref<plat::Color>& color)
{
    if (plat::Ref<HCSliderCell> c = hcCell())
        c->setPositiveDeltaTrackFillColor(color);
}

plat::Ref<plat::Color> HCSlider::negativeDeltaTrackFillColor() const
{
    plat::Ref<HCSliderCell> c = hcCell();
    return c ? c->negativeDeltaTrackFillColor() : nullptr;
}

void HCSlider::setNegativeDeltaTrackFillColor(const plat::Ref<plat::Color>& color)
{
    if (plat::Ref<HCSliderCell> c = hcCell())
        c->setNegativeDeltaTrackFillColor(color);
}

const plat::Class& HCSlider::backgroundViewClass(const plat::Class& sliderClass)
{
    const auto& classes = backgroundViewClasses();
    // The search climbs from the given class, so a subclass without an entry uses its nearest
    // registered ancestor's, and the standard background serves when none is found.
    for (const plat::Class* cls = &sliderClass; cls; cls = cls->superclass()) {
        if (auto it = classes.find(cls); it != classes.end())
            return *it->second;
    }
    return HCHUDPopUpDisplayBackgroundView::staticClass();
}

void HCSlider::setBackgroundViewClass(const plat::Class& sliderClass, const plat::Class* viewClass)
{
    if (!viewClass) {
        // Null removes the class's own entry, after which an ancestor's entry or the standard
        // background applies again.
        backgroundViewClasses().erase(&sliderClass);
        return;
    }
    // The class must be checked here because popUpSlider() creates the view from it without
    // arguments. A rejected class leaves the present entry as it was.
    if (!viewClass->isSubclassOf(HCHUDPopUpDisplayBackgroundView::staticClass()) || !viewClass->canCreate()) {
        plat::assertionFailureInFunction("HCSlider::setBackgroundViewClass", SourcePath, __LINE__,
            "the pop-up background of " + sliderClass.name()
                + " must be a pop-up background class that makes views without arguments, not " + viewClass->name());
        return;
    }
    backgroundViewClasses()[&sliderClass] = viewClass;
}

void HCSlider::PopUpWindowEffects::zoomInFromKnob(const plat::Ref<plat::Window>& window, const plat::Rect& fromFrame)
{
    HCWindowZoomAnimation::create(window, true, fromFrame)->start();
}

void HCSlider::PopUpWindowEffects::fadeOutWindow(const plat::Ref<plat::Window>& window)
{
    HCWindowFadeAnimation::create(window, true)->start();
}

HCSlider::PopUpWindowEffects HCSlider::setPopUpWindowEffects(PopUpWindowEffects effects)
{
    // Returns the effects used until now, so a caller can put them back later.
    return std::exchange(popUpWindowEffects(), std::move(effects));
}

namespace {

// The top-most ancestor of a view, the view itself without a superview.
plat::Ref<plat::View> rootViewOf(const plat::Ref<plat::View>& view)
{
    plat::Ref<plat::View> root = view;
    while (plat::Ref<plat::View> up = root->superview())
        root = up;
    return root;
}

// How the pop-up's own loop ended.
enum class PopUpEnd { Closed, Deactivated };

// The loop of an open pop-up after a click: keys, clicks in the pop-up, clicks elsewhere.
PopUpEnd runOpenPopUp(
    const plat::Ref<plat::Slider>& slider, const plat::Ref<plat::Window>& window, const plat::Value& valueBefore)
{
    plat::Ref<plat::Application> app = plat::Application::shared();
    for (;;) {
        // Waits without a time limit and takes events of every type off the queue, so whatever
        // this loop does not forward is lost to the rest of the application.
        plat::Ref<plat::Event> event = app->nextEvent(
            plat::AnyEventMask, plat::DistantFuture, plat::EventTrackingRunLoopMode, plat::Dequeue::Yes);
        if (!event)
            return PopUpEnd::Closed;
        if (event->type() == plat::EventType::PlatformDefined
            && event->subtype() == plat::PlatformDefinedSubtype::ApplicationDeactivated)
            return PopUpEnd::Deactivated;
        if (event->type() == plat::EventType::KeyDown && event->charactersIgnoringModifiers().size() == 1) {
            const char key = event->charactersIgnoringModifiers()[0];
            // Return keeps the value as it stands, while Escape puts the earlier one back.
            if (key == '\r')
                return PopUpEnd::Closed;
            if (key == '\x1b') {
                slider->setObjectValue(valueBefore);
                // The target may have acted on values chosen in the pop-up, so the action is sent
                // again for the restored one.
                slider->sendAction(slider->action(), slider->target());
                return PopUpEnd::Closed;
            }
        }
        const bool ours = event->windowNumber() == window->windowNumber();
        const bool press = event->type() == plat::EventType::LeftMouseDown;
        // A press outside only closes the pop-up: it is not passed on to the window it hit. Other
        // events from elsewhere are dropped and the loop goes on.
        if (!ours) {
            if (press)
                return PopUpEnd::Closed;
            continue;
        }
        // Delivered before the hit test, so the slider handles the press first and the pop-up
        // closes afterwards. A press on another view in the pop-up leaves it open.
        window->sendEvent(event);
        if (press) {
            plat::Ref<plat::View> content = window->contentView();
            plat::Ref<plat::View> frameView = content ? content->superview() : nullptr;
            // The point is converted to the space of the content view's superview, which hitTest()
            // is given; without a superview the window location is used.
            const plat::Point point = frameView ? frameView->convertPointFromView(event->locationInWindow(), nullptr)
                                                : event->locationInWindow();
            if (content && content->hitTest(point) == slider)
                return PopUpEnd::Closed;
        }
    }
}

} // namespace

void HCSlider::popUpSlider(
    const plat::Ref<plat::Slider>& slider, const plat::Ref<plat::Event>& event, const plat::Class& sliderClass)
{
    if (!slider || !event)
        return;
    plat::Ref<plat::View> root = rootViewOf(slider);
    // A root view in a window belongs to that window; showing it here would take it away.
    if (root->window())
        return;
    plat::Ref<plat::Application> app = plat::Application::shared();
    // Action handlers run during this call, and the extra reference keeps the slider object alive
    // until it returns.
    plat::Ref<plat::Slider> keep = slider;

    plat::Ref<HCHUDPopUpDisplayBackgroundView> background
        = objectCast<HCHUDPopUpDisplayBackgroundView>(backgroundViewClass(sliderClass).createInstance());
    if (!background)
        background = HCHUDPopUpDisplayBackgroundView::create();
    // Must come before the conversions below: it places the slider's tree inside the background,
    // moves it to the origin and sets the background's size.
    background->initWithContentView(root);

    plat::Ref<plat::SliderCell> sliderCell = slider->sliderCell();
    // Without a cell the whole slider stands in for the knob.
    const plat::Rect knob = sliderCell ? sliderCell->knobRectFlipped(slider->isFlipped()) : slider->bounds();
    // Half sizes are rounded: a knob 15 wide at x = 10 has its centre at 10 + 8 = 18.
    const plat::Point knobCentre { knob.origin.x + std::round(knob.size.width / 2),
        knob.origin.y + std::round(knob.size.height / 2) };
    const plat::Point centre = background->convertPointFromView(knobCentre, slider.get());

    plat::Ref<plat::Window> eventWindow = app->windowWithWindowNumber(event->windowNumber());
    const plat::Point location = event->locationInWindow();
    // Places the window so that the knob's centre lies under the click. A click at (200, 100) with
    // the centre at (30, 12) gives an origin of (170, 88). This is in the event window's
    // coordinates until converted below; without such a window it is used as it is.
    plat::Rect content = plat::makeRect(
        location.x - centre.x, location.y - centre.y, background->frame().size.width, background->frame().size.height);
    if (eventWindow) {
        content.origin = eventWindow->convertPointToScreen(content.origin);
        // Measures how far the pop-up sticks out past the right edge of the event's window. With
        // edges at 520 and 500, d is 20: the pop-up moves left by 20 and the pointer moves with
        // it, so it stays on the knob.
        const double d = plat::maxX(content) - plat::maxX(eventWindow->frame());
        if (d > 0) {
            content.origin.x -= d;
            const plat::Point screenPoint = eventWindow->convertPointToScreen(location);
            const double height = plat::Screen::mainDisplayBounds().size.height;
            // The y coordinate is flipped for the pointer move: on a display 900 high, 300 becomes
            // 600.
            plat::WindowServer::shared().warpPointer({ screenPoint.x - d, height - screenPoint.y });
        }
    }

    plat::Ref<plat::Window> window = plat::Window::create(
        content, plat::WindowStyleMask::Borderless, plat::BackingStoreType::Buffered, plat::Defer::No);
    window->setHasShadow(false);
    window->setOpaque(false);
    window->setBackgroundColor(plat::Color::systemColorNamed("clearColor"));
    window->setContentView(background);
    window->setLevel(plat::WindowLevel::PopUpMenu);

    // Needs the background to be the window's content view already, since the knob is converted
    // through the window to the screen. The opening effect starts from this frame.
    const plat::Rect fromFrame = window->convertRectToScreen(slider->convertRectToView(knob, nullptr));
    const plat::Point pressPoint = background->convertPointToView(centre, nullptr);
    // Repeats the original press for the new window, aimed at the knob's centre. The timestamp is
    // kept so that the click test below measures from the real press.
    plat::Ref<plat::Event> press = plat::Event::mouseEvent(event->type(), pressPoint, event->modifierFlags(),
        event->timestamp(), window->windowNumber(), event->eventNumber(), event->clickCount(), event->pressure());
    app->setCurrentEvent(press);

    showPopUpWindow(window, fromFrame);
    // Read before tracking starts, because mouseDown() may already change the value that Escape
    // has to restore.
    const plat::Value valueBefore = slider->objectValue();
    slider->mouseDown(press);

    PopUpEnd end = PopUpEnd::Closed;
    const plat::Ref<plat::Event>& after = app->currentEvent();
    // Tells a click from a press and drag. If the latest event came less than PopUpClickInterval
    // after the press, the pop-up stays open in its own loop; after a longer hold the drag has
    // made the choice and the pop-up closes.
    if (after && after->timestamp() - event->timestamp() < PopUpClickInterval)
        end = runOpenPopUp(slider, window, valueBefore);
    // Without the fade the window leaves the screen as it is released.
    if (end == PopUpEnd::Deactivated)
        window->orderOut(nullptr);
    else
        hidePopUpWindow(window);
    // Takes the slider's tree out of the pop-up so that it can be shown again; a tree still in a
    // window is turned away at the top of this method.
    root->removeFromSuperview();
}

// HCReversedSlider -------------------------------------------------------------------------------

plat::Ref<HCReversedSlider> HCReversedSlider::create(const plat::Rect& frame)
{
    auto slider = makeControl<HCReversedSlider>(frame);
    // Writes the platform's initial number back through the mirroring setter, so it becomes the
    // value callers read. In a range of 0 to 100, an initial 20 is stored as 80 and doubleValue()
    // gives 20.
    slider->setDoubleValue(slider->Slider::doubleValue());
    return slider;
}

plat::Ref<HCReversedSlider> HCReversedSlider::createWithCoder(plat::Coder& coder)
{
    auto slider = plat::makeObject<HCReversedSlider>(plat::Rect {});
    if (!slider->initWithCoder(coder))
        return nullptr;
    // The decoded number is treated like the initial one in create(): it becomes the value that
    // doubleValue() reports.
    slider->setDoubleValue(slider->Slider::doubleValue());
    return slider;
}

double HCReversedSlider::doubleValue() const
{
    // Mirrors the stored value within the range: from 0 to 10, a stored 3 reads as 7. The present
    // limits are used on each read, so changing one shifts the result even if the stored value
    // stays.
    return maxValue() + minValue() - Slider::doubleValue();
}

void HCReversedSlider::setDoubleValue(double value)
{
    // The same mirroring as the getter, so a value written is read back unchanged while the limits
    // stay the same. The platform stores, and positions the knob by, the mirrored number.
    Slider::setDoubleValue(maxValue() + minValue() - value);
}
