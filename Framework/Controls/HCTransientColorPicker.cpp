/*
 * Shows a borderless panel at a given location and follows the mouse over a colour well's picker
 * image until a release, key, outside click or deactivation ends it. The pop-up functions place
 * the window, configure the view and then block in the view's own event loop. Mouse events become
 * view points, then colours read back from the view's own drawing; these feed the swatch and
 * numbers and, in continuous mode, go out at once. Placement, drawing and hit testing share the
 * geometry functions. The style must be set before the default colour, which chooses the working
 * colour space by it.
 */
#include "Framework/Controls/HCTransientColorPicker.h"

#include "Framework/Controls/HCColorWell.h"
#include "Framework/Core/HCBundle.h"
#include "Framework/Core/HCClass.h"
#include "Framework/Core/HCColor.h"
#include "Framework/Core/HCCursor.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Log.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/Font.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/ColorPanel.h"
#include "Platform/UI/Screen.h"

#include <cmath>
#include <cstdio>

using namespace plat;

HC_DEFINE_CLASS(HCTransientColorPicker)
HC_DEFINE_CLASS(HCTransientColorPickerWindow)
HC_DEFINE_CLASS(HCTransientColorPickerView)

namespace {

constexpr std::string_view SourcePath = "Framework/Controls/HCTransientColorPicker";

// The picker image's size; a missing image measures nothing, so every rectangle stays finite.
Size pickerImageSize(const HCColorWell& well)
{
    Ref<Image> image = well._transientPickerImage();
    return image ? image->size() : Size {};
}

// Narrows to float before flooring, so a coordinate a hair under a whole number counts as that
// number: 10.99999999 becomes 11, not 10.
Point floorPoint(Point p)
{
    return { std::floor(float(p.x)), std::floor(float(p.y)) };
}

std::string number(const char* format, double value)
{
    // snprintf cuts off anything past 63 characters; the colour numbers formatted here take only a
    // few.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Names the view's method as text, so renaming updateColorFromCurrentMouse means changing this
// string too.
const Selector UpdateFromCurrentMouse("updateColorFromCurrentMouse:");

} // namespace

// Geometry -----------------------------------------------------------------------------------------

Rect HCTransientColorPicker::_pickerImageRectForStyle(std::uint32_t, const HCColorWell& well)
{
    const Size size = pickerImageSize(well);
    return makeRect(11, 15, size.width, size.height);
}

Rect HCTransientColorPicker::_pickerImageSeparatorRectForStyle(std::uint32_t style, const HCColorWell& well)
{
    // Only style 0 has the line. The zero rectangle lets callers fill or hit-test the result
    // without checking the style themselves.
    if (style != 0)
        return {};
    const Rect image = _pickerImageRectForStyle(style, well);
    return makeRect(image.origin.x, image.origin.y + 29, image.size.width, 1);
}

// The origin is an offset into the window, not a screen position; the caller subtracts it from the
// location. For a 100 × 60 image the result is (64, 40, 171, 84), so a location of (200, 300) puts
// the window's origin at (136, 260). The location then lies 3 points right of and 5 below the
// image's centre, which is at (61, 45) in the window.
Rect HCTransientColorPicker::popUpWindowRectForColorWell(const HCColorWell& well)
{
    const Size size = pickerImageSize(well);
    const float hx = std::floor(float(size.width / 2)) + 14;
    const float hy = std::floor(float(size.height / 2)) + 10;
    return makeRect(hx, hy, size.width + 71, size.height + 24);
}

Rect HCTransientColorPicker::borderRectForColorWell(const HCColorWell& well)
{
    return insetRect(_pickerImageRectForStyle(well.colorPickerStyle(), well), -1, -1);
}

// The swatch's top lines up with the border's top. For a 100 × 60 image the border is (10, 14,
// 102, 62), so the swatch starts at x = 112 + 11 = 123 and y = 76 - 34 = 42. drawRect repeats this
// sum, so change both together.
Rect HCTransientColorPicker::swatchRectForColorWell(const HCColorWell& well)
{
    const Rect border = borderRectForColorWell(well);
    return makeRect(maxX(border) + 11, maxY(border) - 34, 34, 34);
}

// Opening ------------------------------------------------------------------------------------------

void HCTransientColorPicker::popUpTransientColorPickerAtLocation(Point location, const Ref<Color>& defaultColor,
    const Ref<HCColorWell>& target, Selector action, bool continuously, std::uint32_t style)
{
    if (!target)
        return;
    Ref<Application> app = Application::shared();
    const Rect picker = popUpWindowRectForColorWell(*target);
    Ref<HCTransientColorPickerView> view
        = HCTransientColorPickerView::create(makeRect(0, 0, picker.size.width, picker.size.height), target);
    view->setHUD(false);
    // Reads the HUD flag set just above to choose the text colours, so the flag has to come first.
    view->initTextStyles(view->isHUD());
    view->setTarget(target);
    view->setSelector(action);
    view->setStyle(style);
    view->setDefaultColor(defaultColor);
    view->setContinuous(continuously);

    Ref<HCTransientColorPickerWindow> window = HCTransientColorPickerWindow::create(
        makeRect(location.x - picker.origin.x, location.y - picker.origin.y, picker.size.width, picker.size.height));

    // Finds the screen to keep the window on: the one holding the location, else the one under the
    // pointer, else the first in the list. The test for an unset screen makes the first match win
    // over later candidates and over the second probe. With no screens at all the window stays
    // where it was put.
    const std::vector<Ref<Screen>> screens = Screen::screens();
    Ref<Screen> screen;
    for (Point probe : { location, Event::currentMouseLocation() }) {
        for (const Ref<Screen>& candidate : screens) {
            if (!screen && containsPoint(candidate->frame(), probe))
                screen = candidate;
        }
    }
    if (!screen && !screens.empty())
        screen = screens.front();
    if (screen) {
        const Rect visible = screen->visibleFrame();
        Rect frame = window->frame();
        // Shifts the window by the least that brings it into the visible frame. With a visible
        // width of 0 to 1440, a window 171 wide at x = 1400 would end at 1571 and moves to 1269.
        // The left and bottom edges are tested first, so they win when the window is larger than
        // the screen area. After a shift the location no longer falls on the usual point of the
        // window.
        if (intersectionRect(frame, visible) != frame) {
            if (minX(visible) > minX(frame))
                frame.origin.x = minX(visible);
            else if (maxX(frame) > maxX(visible))
                frame.origin.x = maxX(visible) - frame.size.width;
            if (minY(visible) > minY(frame))
                frame.origin.y = minY(visible);
            else if (maxY(frame) > maxY(visible))
                frame.origin.y = maxY(visible) - frame.size.height;
            window->setFrame(frame, false);
        }
    }

    window->setContentView(view);
    window->setHasShadow(true);
    window->setOpaque(false);
    window->setBackgroundColor(Color::systemColorNamed("blackColor"));
    window->setLevel(WindowLevel::PopUpMenu);
    window->setAcceptsMouseMovedEvents(true);
    window->orderFront(nullptr);
    window->resetCursorRects();
    // The tracking area comes from the image rectangle, which depends on the style and the well,
    // so it is built once both are in place and before tracking begins.
    view->updateTrackingAreas();

    // Blocks until the picker closes. By the time it returns, the chosen colour has already been
    // sent, and only the fade is left.
    view->trackMouseDownFromEvent(app->currentEvent());

    window->fadeOut();
}

void HCTransientColorPicker::popUpTransientColorPickerAtLocation(
    Point location, const Ref<Color>& defaultColor, const Ref<HCColorWell>& target, Selector action, bool continuously)
{
    popUpTransientColorPickerAtLocation(location, defaultColor, target, action, continuously, 0);
}

void HCTransientColorPicker::popUpTransientColorPickerAtLocation(
    Point location, const Ref<Color>& defaultColor, const Ref<HCColorWell>& target, Selector action)
{
    popUpTransientColorPickerAtLocation(location, defaultColor, target, action, false, 0);
}

// Window -------------------------------------------------------------------------------------------

HCTransientColorPickerWindow::HCTransientColorPickerWindow(const Rect& contentRect)
    : Panel(contentRect, WindowStyleMask::Borderless, BackingStoreType::Buffered, Defer::Yes, nullptr)
{
}

Ref<HCTransientColorPickerWindow> HCTransientColorPickerWindow::create(const Rect& contentRect)
{
    Ref<HCTransientColorPickerWindow> window = makeObject<HCTransientColorPickerWindow>(contentRect);
    window->init(Defer::Yes);
    return window;
}

void HCTransientColorPickerWindow::fadeOut()
{
    Ref<ViewAnimation> fade
        = ViewAnimation::create({ { selfAs<Object>(), std::nullopt, std::nullopt, ViewAnimationEffect::FadeOut } });
    fade->setDuration(0.2);
    // Blocking keeps the caller waiting through the fade, while its local references still hold
    // the window and view.
    fade->setAnimationBlockingMode(AnimationBlockingMode::Blocking);
    fade->start();
}

// View ---------------------------------------------------------------------------------------------

HCTransientColorPickerView::HCTransientColorPickerView(const Rect& frame, const Ref<HCColorWell>& well)
    : View(frame)
    , m_colorWell(well)
{
}

Ref<HCTransientColorPickerView> HCTransientColorPickerView::create(const Rect& frame, const Ref<HCColorWell>& well)
{
    return makeObject<HCTransientColorPickerView>(frame, well);
}

void HCTransientColorPickerView::initTextStyles(bool hud)
{
    Ref<Font> font = Font::systemFontOfSize(Font::systemFontSizeForControlSize(ControlSize::Small));
    m_valueTextStyle = {};
    m_valueTextStyle.font = font;
    m_valueTextStyle.color
        = hud ? HCColor::transientColorPickerValueTextHUDColor() : HCColor::transientColorPickerValueTextColor();
    m_valueTextStyle.paragraphStyle.alignment = TextAlignment::Right;
    m_labelTextStyle = {};
    m_labelTextStyle.font = font;
    m_labelTextStyle.color
        = hud ? HCColor::transientColorPickerLabelTextHUDColor() : HCColor::transientColorPickerLabelTextColor();
    m_labelTextStyle.paragraphStyle.alignment = TextAlignment::Left;
}

void HCTransientColorPickerView::setTarget(Ref<Object> target)
{
    if (target != m_target)
        m_target = std::move(target);
}

void HCTransientColorPickerView::setColor(const Ref<Color>& color)
{
    // Skips the redraw when nothing changed, as on repeated moves outside the image, where the
    // colour stays null.
    if (color == m_color)
        return;
    m_color = color;
    setNeedsDisplay(true);
}

// A null space counts as unsupported, which sends setDefaultColor to its fallback.
bool HCTransientColorPickerView::_isSupportedColorSpace(const Ref<ColorSpace>& space)
{
    return space
        && (space == ColorSpace::genericRGB() || space == ColorSpace::sRGB() || space == ColorSpace::genericGray()
            || space == ColorSpace::grayGamma22());
}

Ref<ColorSpace> HCTransientColorPickerView::_defaultColorSpace()
{
    return ColorSpace::genericRGB();
}

void HCTransientColorPickerView::setDefaultColor(const Ref<Color>& color)
{
    // A null default on a fresh view stops here and leaves the working space null; drawRect and
    // colorFromPoint then treat null as generic RGB.
    if (color == m_defaultColor)
        return;
    m_defaultColor = color;
    m_currentColorSpace = color ? color->colorSpace() : nullptr;
    if (!_isSupportedColorSpace(m_currentColorSpace)) {
        // Being static, the guard is shared by all pickers: a second unsupported space brings no
        // further message, but still falls back to generic RGB.
        static WarnOnce s_unsupportedSpace;
        s_unsupportedSpace.warn(format("WARN ONCE: %@ not supported by the transient color picker. Using %@ instead",
            m_currentColorSpace ? m_currentColorSpace->description() : std::string("(null)"),
            _defaultColorSpace()->description()));
        m_currentColorSpace = _defaultColorSpace();
    }
    // Style 0 picks full colours, so a grey default must not reduce them to grey. Generic gray
    // becomes generic RGB and gray gamma 2.2 becomes sRGB. Other styles keep the grey space, and
    // colorFromPoint then converts its picks to grey.
    if (m_style == 0) {
        if (m_currentColorSpace == ColorSpace::genericGray())
            m_currentColorSpace = ColorSpace::genericRGB();
        else if (m_currentColorSpace == ColorSpace::grayGamma22())
            m_currentColorSpace = ColorSpace::sRGB();
    }
}

// The well is held weakly. Once it is gone the rectangle is zero, so no point hits the image and
// colorFromPoint answers null.
Rect HCTransientColorPickerView::imageRect() const
{
    Ref<HCColorWell> well = m_colorWell.lock();
    return well ? HCTransientColorPicker::_pickerImageRectForStyle(m_style, *well) : Rect {};
}

Rect HCTransientColorPickerView::separatorRect() const
{
    Ref<HCColorWell> well = m_colorWell.lock();
    return well ? HCTransientColorPicker::_pickerImageSeparatorRectForStyle(m_style, *well) : Rect {};
}

// Also runs off screen: colorFromPoint calls it with a one-pixel context current, so whatever is
// drawn over the image here becomes the colour picked there.
void HCTransientColorPickerView::drawRect(const Rect&)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    Ref<HCColorWell> well = m_colorWell.lock();
    if (!context || !well)
        return;
    const Rect image = imageRect();
    if (Ref<Image> picture = well->_transientPickerImage())
        picture->drawInRect(image);
    const Rect border = insetRect(image, -1, -1);
    Ref<Color> borderColor = m_isHUD ? HCColor::transientColorPickerImageBorderHUDColor()
                                     : HCColor::transientColorPickerImageBorderColor();
    if (borderColor) {
        context->setFillColor(*borderColor);
        context->frameRect(border);
        // In styles other than 0 this rectangle is empty, so no line appears.
        context->fillRect(separatorRect());
    }

    // The numbers are read as red, green and blue, so a grey working space is swapped for its RGB
    // counterpart. This changes a local only; the working space stays grey for picking.
    Ref<ColorSpace> display = m_currentColorSpace ? m_currentColorSpace : ColorSpace::genericRGB();
    if (display == ColorSpace::genericGray())
        display = ColorSpace::genericRGB();
    else if (display == ColorSpace::grayGamma22())
        display = ColorSpace::sRGB();
    const Ref<Color> shown = color();
    const Ref<Color> numbers = shown ? shown->colorUsingColorSpace(display) : nullptr;
    const Rect swatch = makeRect(maxX(border) + 11, maxY(border) - 34, 34, 34);
    drawColorInRect(swatch, shown);

    // One width for every value column, measured on four digits, leaves room for a leading space
    // and three figures such as 255.
    const double valueWidth = AttributedString("0000", m_valueTextStyle).size().width;
    auto drawBlock = [&](const std::string& label, double y, double height, const std::string& values) {
        const double x = maxX(border) + 7;
        const double labelWidth = AttributedString(label, m_labelTextStyle).size().width + 4;
        AttributedString(label, m_labelTextStyle).drawInRect(makeRect(x, y, labelWidth, height));
        // Labels stay visible when there is no colour to convert; only the values are left out.
        if (numbers)
            AttributedString(values, m_valueTextStyle).drawInRect(makeRect(x + labelWidth, y, valueWidth, height));
    };
    auto three = [](double a, double b, double c) {
        return number(" %.0f", a) + "\n" + number(" %.0f", b) + "\n" + number(" %.0f", c);
    };
    const std::string table = "\"Halcyon\"";
    drawBlock(_HalcyonString(table, "Transient Color Picker RGB"), swatch.origin.y - 48, 40,
        numbers ? three(numbers->redComponent() * 255, numbers->greenComponent() * 255, numbers->blueComponent() * 255)
                : std::string());
    // Hue is scaled by 359, so it runs from 0 to 359 and never shows 360; a hue of 0.5 gives
    // 179.5, printed as 180. Saturation and brightness become percentages. Without a colour the
    // zeros are formatted but not drawn.
    double hue = 0, saturation = 0, brightness = 0;
    if (numbers)
        numbers->getHSB(&hue, &saturation, &brightness);
    // Both variants end 55 points below the swatch's bottom edge (-71 + 16 and -95 + 40), 7 points
    // under the RGB block, so the second block starts at the same height in either style.
    if (m_style == 1)
        drawBlock(_HalcyonString(table, "Transient Color Picker Grayscale"), swatch.origin.y - 71, 16,
            number(" %.0f", brightness * 100));
    else
        drawBlock(_HalcyonString(table, "Transient Color Picker HSB"), swatch.origin.y - 95, 40,
            three(hue * 359, saturation * 100, brightness * 100));
}

void HCTransientColorPickerView::drawColorInRect(const Rect& rect, const Ref<Color>& color)
{
    Ref<GraphicsContext> context = GraphicsContext::current();
    if (!context)
        return;
    // For the 34-point swatch each half is 17 points high. Flooring an odd height leaves a thin
    // gap between the halves rather than an overlap.
    const double half = std::floor(float(rect.size.height / 2));
    if (m_defaultColor) {
        context->setFillColor(*m_defaultColor);
        context->fillRect(makeRect(rect.origin.x, rect.origin.y + rect.size.height / 2, rect.size.width, half));
    }
    // With no colour under the mouse both halves show the default, so the swatch looks undivided.
    // If there is no default either, only the frame is drawn.
    const Ref<Color> lower = color ? color : m_defaultColor;
    if (lower) {
        context->setFillColor(*lower);
        context->fillRect(makeRect(rect.origin.x, rect.origin.y, rect.size.width, half));
    }
    context->setFillColor(*Color::systemColorNamed("whiteColor"));
    context->frameRect(rect);
}

// Inside the image the answer is the pixel as drawn, converted to the working space. The one-point
// columns beside it give pure white on the left and pure black on the right, so the extremes are
// easy to hit: for an image 100 wide at x = 11, x = 10 is white and x = 111 is black. Everywhere
// else, and on the separator, the answer is null.
Ref<Color> HCTransientColorPickerView::colorFromPoint(Point point)
{
    const Point p = floorPoint(point);
    const Rect image = imageRect();
    if (containsPoint(image, p)) {
        // The separator's pixels belong to the picker's own drawing, not to the image, so they
        // must not be offered as a colour.
        if (m_style == 0 && containsPoint(separatorRect(), p))
            return nullptr;
        // One pixel of the view's own drawing, read through a 1 × 1 bitmap.
        Ref<Bitmap> pixel = Bitmap::create(1, 1);
        Ref<GraphicsContext> context = pixel ? GraphicsContext::create(pixel) : nullptr;
        if (!context)
            return nullptr;
        GraphicsContext::push(context);
        // Moves the wanted point to the bitmap's origin, so that the single pixel receives exactly
        // that part of the drawing. Push and pop must stay paired around it, or later drawing
        // would land in the bitmap.
        context->translate(-p.x, -p.y);
        drawRect(bounds());
        GraphicsContext::pop();
        Ref<Color> read = pixel->colorAtX(0, 0);
        Ref<Window> window = this->window();
        Ref<ColorSpace> space = window ? window->colorSpace() : ColorSpace::sRGB();
        // Into the window's space first, so the components read are that space's.
        Ref<Color> converted = read ? read->colorUsingColorSpace(space) : nullptr;
        // Passes only for a component count of 3, which the three reads below rely on. A failed
        // conversion also ends here and counts as no colour.
        if (!converted || converted->numberOfComponents() + 1 != 4) {
            AssertionHandler::current().handleFailureInMethod(
                "colorFromPoint:", this, SourcePath, __LINE__, "Expected a color with 4 components");
            return nullptr;
        }
        const std::vector<double>& c = converted->components();
        Ref<Color> rebuilt = Color::create(space, { c[0], c[1], c[2] }, converted->alphaComponent());
        // Generic RGB picks are returned in device RGB and generic gray picks in calibrated white;
        // other working spaces are used as they are.
        if (!m_currentColorSpace || m_currentColorSpace == ColorSpace::genericRGB())
            return rebuilt->colorUsingColorSpace(ColorSpace::deviceRGB());
        if (m_currentColorSpace == ColorSpace::genericGray())
            return rebuilt->colorUsingColorSpace(ColorSpace::calibratedWhite());
        return rebuilt->colorUsingColorSpace(m_currentColorSpace);
    }
    // The image itself was handled above, so only the two side columns can still match this wider
    // rectangle.
    const Rect margins = makeRect(image.origin.x - 1, image.origin.y, image.size.width + 2, image.size.height);
    if (containsPoint(margins, p))
        return Color::systemColorNamed(p.x >= maxX(image) ? "blackColor" : "whiteColor");
    return nullptr;
}

// Turns an event, or the pointer's position when there is none, into the view's current colour.
// Only mouse-moved events are thinned out; drags, releases and calls without an event go straight
// through, so a release always reads its final position.
bool HCTransientColorPickerView::updateColorFromEvent(const Ref<Event>& event)
{
    Ref<HCTransientColorPickerView> keep = selfAs<HCTransientColorPickerView>();
    const Point screenPoint = event ? HCColorWell::screenPointOfEvent(*event) : Event::currentMouseLocation();
    Ref<Window> window = this->window();
    const Point inWindow
        = window ? window->convertRectFromScreen(makeRect(screenPoint.x, screenPoint.y, 1, 1)).origin : screenPoint;
    m_lastMouseLocation = convertPointFromView(inWindow, nullptr);

    if (event && event->type() == EventType::MouseMoved) {
        // A move is dropped if it comes too soon, stays on the same whole point or lies too far
        // from the real pointer. Moves at 10.000 and 10.020 seconds are 0.020 apart, under 0.0333,
        // so the second goes. An event 3 points across and 4 up from the pointer is exactly 5 away
        // and still counts.
        const Point rounded = floorPoint(m_lastMouseLocation);
        const Point mouse = Event::currentMouseLocation();
        const float distance = std::hypot(float(mouse.x - screenPoint.x), float(mouse.y - screenPoint.y));
        const char* dropped = nullptr;
        if (event->timestamp() - m_lastMouseMovedTimestamp < MouseMovedInterval)
            dropped = "dropping for temporal proximity to last event";
        else if (rounded.x == m_lastMouseMovedPoint.x && rounded.y == m_lastMouseMovedPoint.y)
            dropped = "dropping for spatial proximity to last event (sub-pixel)";
        else if (distance > StaleDistance)
            dropped = "dropping for distance";
        if (dropped) {
            trace(dropped);
            Application::shared()->discardEvents(eventMask(EventType::MouseMoved), event.get());
            // Makes up for the dropped move by reading the pointer afresh from the run loop. The
            // mode must be event tracking, the one trackMouseDownFromEvent waits in, or the colour
            // would lag until the loop ended.
            RunLoop::current().performSelectorOrdered(
                keep, UpdateFromCurrentMouse, nullptr, 0, { EventTrackingRunLoopMode });
            return false;
        }
        // Recorded for accepted moves only, so a run of dropped events is measured against the
        // last one used and cannot hold off updates for good.
        m_lastMouseMovedTimestamp = event->timestamp();
        m_lastMouseMovedPoint = rounded;
    }

    Ref<Color> color = colorFromPoint(m_lastMouseLocation);
    // The flag makes the cursor change only on crossing between colour and no colour, not on each
    // move. It is set even if there is no eyedropper cursor, so leaving still restores the normal
    // one.
    if (color && !m_cursorSet) {
        if (Ref<HCCursor> eyedropper = HCCursor::eyedropperCursor())
            eyedropper->set();
        m_cursorSet = true;
    } else if (!color && m_cursorSet) {
        restoreCursor();
    }
    // A null colour is stored too, which makes color() fall back to the default. In continuous
    // mode, moving off the image therefore sends the default colour.
    setColor(color);
    if (m_continuous)
        updateColorWell();
    return true;
}

void HCTransientColorPickerView::updateColorFromCurrentMouse(const Ref<Object>&)
{
    updateColorFromEvent(nullptr);
}

void HCTransientColorPickerView::restoreCursor()
{
    m_cursorSet = false;
    Application::shared()->_setCursorForCurrentMouseLocation();
}

// Everything sent out is color(), so the default stands in when the mouse is over nothing. The
// view passes itself as sender, letting receivers ask it for the colour.
void HCTransientColorPickerView::updateColorWell()
{
    // The actions run other objects' code, so this reference holds the view until both have been
    // sent.
    Ref<HCTransientColorPickerView> keep = selfAs<HCTransientColorPickerView>();
    Ref<Application> app = Application::shared();
    if (m_target && !m_selector.isNull())
        app->sendAction(m_selector, m_target, keep);
    ColorPanel::sharedColorPanel()->setColor(color());
    app->sendAction(Selector("changeColor:"), nullptr, keep);
}

void HCTransientColorPickerView::trackMouseDownFromEvent(const Ref<Event>& opening)
{
    Ref<HCTransientColorPickerView> keep = selfAs<HCTransientColorPickerView>();
    Ref<Window> window = this->window();
    Ref<Application> app = Application::shared();
    // Picks the colour under the opening click first, so the picker shows one before the mouse
    // moves.
    updateColorFromEvent(opening);
    const double opened = opening ? opening->timestamp() : 0;
    while (window) {
        Ref<Event> event = window->nextEvent(TrackingEventMask, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
        if (!event)
            break;
        const EventType type = event->type();
        if (type == EventType::LeftMouseUp || type == EventType::RightMouseUp) {
            // Lets one click open the picker and leave it open. With an opening at 10.0 seconds, a
            // release at 10.2 is ignored, while one at 10.5 picks and closes. Without an opening
            // event the start counts as 0.
            if (event->timestamp() - opened < ClickInterval)
                continue;
            updateColorFromEvent(event);
            // Continuous mode has already sent this colour in the update above. Otherwise it goes
            // out now, but only if the mouse is over a colour; releasing elsewhere closes the
            // picker and sends nothing.
            if (!m_continuous && m_color)
                updateColorWell();
            break;
        }
        if (type == EventType::MouseMoved || type == EventType::LeftMouseDragged
            || type == EventType::RightMouseDragged) {
            updateColorFromEvent(event);
        } else if (type == EventType::KeyDown) {
            // Keeps just the four modifiers that matter, so Caps Lock, for instance, does not
            // spoil Command-period. Escape cancels with any modifiers.
            const ModifierFlags modifiers = event->modifierFlags()
                & (ModifierFlag::Shift | ModifierFlag::Control | ModifierFlag::Option | ModifierFlag::Command);
            const std::string& characters = event->characters();
            const bool cancel = characters == "\x1b" || (characters == "." && modifiers == ModifierFlag::Command);
            if (cancel) {
                // Only continuous mode has sent colours along the way, so only there does
                // cancelling have to send the opening colour again.
                if (m_defaultColor && m_continuous) {
                    setColor(m_defaultColor);
                    updateColorWell();
                }
                break;
            }
            app->beep();
        } else if (type == EventType::LeftMouseDown || type == EventType::RightMouseDown) {
            // A press in another window closes the picker without sending a colour. One in this
            // window is left alone, and the release that follows makes the pick.
            if (event->windowNumber() != window->windowNumber())
                break;
        } else if (type == EventType::PlatformDefined) {
            if (event->subtype() == PlatformDefinedSubtype::ApplicationDeactivated)
                break;
        } else if (type == EventType::MouseEntered || type == EventType::MouseExited) {
            // The loop has taken these events off the queue, so they are passed on for normal
            // handling.
            app->sendEvent(event);
        }
    }
    // Every way out of the loop arrives here, so the eyedropper does not outlast the picker.
    if (m_cursorSet)
        restoreCursor();
}

void HCTransientColorPickerView::updateTrackingAreas()
{
    // Works on a copy of the list, since removing areas changes the view's own. Clearing the old
    // ones first keeps repeated calls from piling up areas and reporting moves twice.
    const std::vector<Ref<TrackingArea>> areas = trackingAreas();
    for (const Ref<TrackingArea>& area : areas)
        removeTrackingArea(area);
    addTrackingArea(TrackingArea::create(imageRect(),
        TrackingAreaOption::MouseEnteredAndExited | TrackingAreaOption::MouseMoved | TrackingAreaOption::ActiveAlways,
        selfAs<Responder>()));
    View::updateTrackingAreas();
}
