/*
 * Keeps a window server's state in memory and paints it with cairo on demand. Windows are records
 * in m_windows, and m_order lists the numbers of those on screen, front first; a number in m_order
 * must have a record, because lookups made from it use at(). Injected events wait in m_injected
 * until the run loop polls the input source, which calls arrive() and posts one event to the
 * shared queue. Composites are painted afresh from the records at each call, with alpha and shadow
 * asked of the server's client. m_screens is never empty, and the coordinate conversions depend on
 * that.
 */
#include "Platform/Display/Headless/HeadlessDisplay.h"

#include "Platform/Display/Internal/ServerSupport.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Graphics/BitmapImage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

namespace {

    // The pointer moving, with or without a button held: what ends a hide until it moves.
    bool isPointerMotion(EventType type)
    {
        return type == EventType::MouseMoved || type == EventType::LeftMouseDragged
            || type == EventType::RightMouseDragged || type == EventType::OtherMouseDragged;
    }

} // namespace

// Holds a plain pointer back to the display, so both methods check it first: the run loop may
// share ownership of this object and outlive the display.
class HeadlessDisplay::Input final : public InputSource {
public:
    explicit Input(HeadlessDisplay& display)
        : m_display(&display)
    {
    }

    // Moves at most one event per call, so the effects of one event can be handled before the next
    // is placed against the windows.
    bool processPendingInput() override
    {
        Ref<Event> event = m_display ? m_display->arrive() : nullptr;
        if (!event)
            return false;
        EventQueue::shared().postEvent(std::move(event));
        return true;
    }

    // Ignores the timeout and returns at once.
    bool waitForInput(double) override
    {
        // Only what a test injects arrives; with nothing pending nothing ever will.
        return m_display && !m_display->m_injected->empty();
    }

    // Cleared when the display goes while the run loop still holds its input.
    HeadlessDisplay* m_display {};
};

HeadlessDisplay::HeadlessDisplay()
    : m_screens { defaultScreen() }
    , m_input(std::make_shared<Input>(*this))
    , m_injected(std::make_unique<display::InjectedEvents>())
{
}

HeadlessDisplay::~HeadlessDisplay()
{
    // The input is shared and may live on; from here it reports no input instead of reaching into
    // a destroyed display.
    m_input->m_display = nullptr;
}

ScreenConfiguration HeadlessDisplay::defaultScreen()
{
    // The second rectangle leaves out the top 25 points, as y runs up from 0 to 875 of 900.
    return { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 1, "Headless" };
}

void HeadlessDisplay::setScreens(std::vector<ScreenConfiguration> screens)
{
    // An empty list would break the front() calls in warpPointer() and composite().
    if (screens.empty())
        return;
    m_screens = std::move(screens);
    // The client is told only when this display is the installed server; otherwise the screens
    // change silently.
    if (this == WindowServer::installed())
        WindowServer::client().screensChanged();
}

std::int64_t HeadlessDisplay::createWindow(const Rect& frame, std::int64_t level)
{
    // A new window has a record but no place in m_order, so it stays off screen until
    // orderWindow() is called.
    const std::int64_t number = makeWindowNumber();
    m_windows[number] = WindowRecord { frame, level, false, 0, 0, nullptr };
    return number;
}

void HeadlessDisplay::destroyWindow(std::int64_t number)
{
    m_windows.erase(number);
    // Both containers must forget the number together, or the next walk over m_order would throw
    // from at().
    std::erase(m_order, number);
}

void HeadlessDisplay::setWindowFrame(std::int64_t number, const Rect& frame)
{
    if (auto it = m_windows.find(number); it != m_windows.end())
        it->second.frame = frame;
}

void HeadlessDisplay::setWindowLevel(std::int64_t number, std::int64_t level)
{
    auto it = m_windows.find(number);
    if (it == m_windows.end())
        return;
    it->second.level = level;
    // Reinserting puts the window at the front of its new level and keeps m_order sorted by level.
    // A window off screen just stores the level for when it is ordered in.
    if (it->second.onScreen)
        orderWindow(number, WindowOrderingMode::Above, 0);
}

void HeadlessDisplay::orderWindow(std::int64_t number, WindowOrderingMode mode, std::int64_t relativeTo)
{
    auto it = m_windows.find(number);
    if (it == m_windows.end())
        return;
    // The number is taken out first, so that it appears once at most and is not compared with
    // itself. A window ordered relative to itself therefore lands at the front or back of its
    // level.
    std::erase(m_order, number);
    it->second.onScreen = mode != WindowOrderingMode::Out;
    if (mode != WindowOrderingMode::Out)
        display::insertOrdered(
            m_order, number, mode, relativeTo, [this](std::int64_t n) { return m_windows.at(n).level; });
}

std::vector<std::int64_t> HeadlessDisplay::orderedWindowNumbers() const
{
    return m_order;
}

void HeadlessDisplay::flushWindow(std::int64_t number, const Ref<Bitmap>& backing)
{
    auto it = m_windows.find(number);
    if (it == m_windows.end())
        return;
    // Only the reference is stored, so drawing done after the flush also shows in later
    // composites.
    ++it->second.flushCount;
    it->second.flushed = backing;
}

AlertAnswer HeadlessDisplay::presentAlert(const AlertRequest& request)
{
    // Recorded before the script is consulted, so alerts that end up not shown are listed too.
    m_presentedAlerts.push_back(request);
    if (m_alertScript.empty())
        return AlertAnswer::notShown();
    const AlertAnswer answer = m_alertScript.front();
    // The answer is used up even when the checks below turn it into not shown.
    m_alertScript.pop_front();
    switch (answer.kind) {
    case AlertAnswer::Kind::Button:
        // Button indexes start at 0: with two buttons, 0 and 1 pass and 2 counts as not shown.
        return answer.button < request.buttons.size() ? answer : AlertAnswer::notShown();
    case AlertAnswer::Kind::TimedOut:
        // An alert without a positive time-out cannot time out, so the scripted answer does not
        // apply and the clock is not slept.
        if (request.timeout <= 0)
            return AlertAnswer::notShown();
        Clock::current().sleep(request.timeout);
        return answer;
    case AlertAnswer::Kind::NotShown:
        break;
    }
    return AlertAnswer::notShown();
}

void HeadlessDisplay::scriptAlertAnswers(const std::vector<AlertAnswer>& answers)
{
    m_alertScript.insert(m_alertScript.end(), answers.begin(), answers.end());
}

void HeadlessDisplay::setWindowBackgroundBlur(std::int64_t number, int radius)
{
    if (number <= 0)
        return;
    if (auto it = m_windows.find(number); it != m_windows.end())
        it->second.blurRadius = std::max(0, radius);
}

void HeadlessDisplay::injectEvent(Ref<Event> event)
{
    if (!event)
        return;
    // False marks the location as relative to the event's window; true, in the method below, marks
    // it as a screen point. The wake-up lets a sleeping main run loop poll the input source.
    m_injected->push(std::move(event), false);
    RunLoop::main().wakeUp();
}

void HeadlessDisplay::injectEventAtScreenPoint(Ref<Event> event)
{
    if (!event)
        return;
    m_injected->push(std::move(event), true);
    RunLoop::main().wakeUp();
}

void HeadlessDisplay::warpPointer(Point displayPoint)
{
    m_warps.push_back(displayPoint);
    // Display points run down from the top of the first screen while mouse locations run up, so y
    // is flipped: on a 900 point screen, display y 100 becomes 800. No event is made, so a hide
    // until the pointer moves stays in force.
    const double height = m_screens.front().frame.size.height;
    Event::setCurrentMouseLocation({ displayPoint.x, height - displayPoint.y });
}

void HeadlessDisplay::unhideCursor()
{
    // Unbalanced shows are ignored rather than letting the count go below zero.
    if (m_cursorHides > 0)
        --m_cursorHides;
}

std::int64_t HeadlessDisplay::windowNumberAtScreenPoint(Point point) const
{
    return display::windowAtScreenPoint(m_order, point, [this](std::int64_t n) { return m_windows.at(n).frame; });
}

Ref<Event> HeadlessDisplay::arrive()
{
    // Frames and the window under the point are looked up now, not at injection, so windows moved
    // or opened by earlier events count. An unknown number gives no frame.
    Ref<Event> event = m_injected->takeNext(
        [this](std::int64_t number) -> std::optional<Rect> {
            auto it = m_windows.find(number);
            return it == m_windows.end() ? std::nullopt : std::optional(it->second.frame);
        },
        [this](Point point) { return windowNumberAtScreenPoint(point); });
    if (event && isPointerMotion(event->type()))
        m_hiddenUntilMouseMoves = false;
    return event;
}

void HeadlessDisplay::setWindowWarp(
    std::int64_t number, int width, int height, const std::vector<WindowWarpPoint>& mesh)
{
    auto it = m_windows.find(number);
    if (it == m_windows.end())
        return;
    WindowRecord& record = it->second;
    // The mesh needs exactly width times height points, so 2 by 2 takes 4. Any other input,
    // including zero sizes, removes the warp and adds an empty mesh to the history.
    const bool valid = width > 0 && height > 0 && mesh.size() == static_cast<std::size_t>(width) * height;
    record.warpWidth = valid ? width : 0;
    record.warpHeight = valid ? height : 0;
    record.warp = valid ? mesh : std::vector<WindowWarpPoint> {};
    record.warpHistory.push_back(record.warp);
}

namespace {

    // A soft shadow below a window's rectangle (device pixels of the composite): layered rounded
    // rectangles of falling strength, a few pixels lower than the window.
    void paintShadow(cairo_t* cr, double x, double y, double width, double height, double scale, double alpha)
    {
        const int steps = 12;
        // Twelve layers are painted from the largest to the smallest. At scale 1 the outermost
        // grows 12 on each side with corner radius 16, the innermost 1 with radius 5. Where all
        // overlap at alpha 1, the strength builds up to about 0.42, fading outwards.
        for (int i = steps; i >= 1; --i) {
            const double grow = i * scale;
            const double r = grow + 4 * scale;
            const double left = x - grow;
            const double top = y - grow + 6 * scale;
            const double w = width + 2 * grow;
            const double h = height + 2 * grow;
            cairo_new_sub_path(cr);
            cairo_arc(cr, left + w - r, top + r, r, -std::numbers::pi / 2, 0);
            cairo_arc(cr, left + w - r, top + h - r, r, 0, std::numbers::pi / 2);
            cairo_arc(cr, left + r, top + h - r, r, std::numbers::pi / 2, std::numbers::pi);
            cairo_arc(cr, left + r, top + r, r, std::numbers::pi, 3 * std::numbers::pi / 2);
            cairo_close_path(cr);
            cairo_set_source_rgba(cr, 0, 0, 0, alpha * 0.045);
            cairo_fill(cr);
        }
    }

} // namespace

Ref<Bitmap> HeadlessDisplay::composite(std::size_t screenIndex, std::int64_t stopAt) const
{
    if (screenIndex >= m_screens.size())
        return nullptr;
    const ScreenConfiguration& screen = m_screens[screenIndex];
    const double scale = screen.backingScaleFactor > 0 ? screen.backingScaleFactor : 1;
    Ref<Bitmap> composite = Bitmap::create(static_cast<std::size_t>(std::lround(screen.frame.size.width * scale)),
        static_cast<std::size_t>(std::lround(screen.frame.size.height * scale)));
    if (!composite)
        return nullptr;
    cairo_t* cr = cairo_create(composite->cairoSurface());
    cairo_set_source_rgb(cr, 76 / 255.0, 81 / 255.0, 89 / 255.0);
    cairo_paint(cr);
    const double screenTop = screen.frame.origin.y + screen.frame.size.height;
    // Warp meshes are in the main screen's top-down coordinates.
    const double mainHeight = m_screens.front().frame.size.height;
    std::vector<std::int64_t> backToFront(m_order.rbegin(), m_order.rend());
    if (stopAt != 0) {
        // m_order is reversed here, so erasing from stopAt to the end drops that window and those
        // in front of it. If stopAt is not in the list, nothing is dropped.
        auto at = std::find(backToFront.begin(), backToFront.end(), stopAt);
        backToFront.erase(at, backToFront.end());
    }
    for (std::int64_t number : backToFront) {
        const WindowRecord& record = m_windows.at(number);
        const WindowDescription description = WindowServer::client().describeWindow(number);
        // NaN has to be replaced before the clamp, which would pass it through, and the alpha <= 0
        // test below would not catch it.
        const double alpha = std::clamp(std::isnan(description.alpha) ? 1.0 : description.alpha, 0.0, 1.0);
        if (!record.flushed || record.frame.size.width <= 0 || record.frame.size.height <= 0 || alpha <= 0)
            continue;
        // Screen points are y up; the composite's rows run down from the screen's top edge.
        double x = (record.frame.origin.x - screen.frame.origin.x) * scale;
        // On a 900 point screen at origin 0 and scale 1, a window at y 100 with height 200 has its
        // top at 300, so it starts at row 600.
        double y = (screenTop - (record.frame.origin.y + record.frame.size.height)) * scale;
        double width = record.frame.size.width * scale;
        double height = record.frame.size.height * scale;
        if (!record.warp.empty()) {
            // Only the bounding box of the mesh's screen points is used; the box replaces the
            // window's frame, and a box without area is skipped.
            double minX = record.warp.front().globalX;
            double maxX = minX;
            double minY = record.warp.front().globalY;
            double maxY = minY;
            for (const WindowWarpPoint& p : record.warp) {
                minX = std::min<double>(minX, p.globalX);
                maxX = std::max<double>(maxX, p.globalX);
                minY = std::min<double>(minY, p.globalY);
                maxY = std::max<double>(maxY, p.globalY);
            }
            x = (minX - screen.frame.origin.x) * scale;
            // mainHeight - minY turns the mesh's top-down y into a y-up screen point, which is
            // then measured from this screen's top.
            y = (screenTop - (mainHeight - minY)) * scale;
            width = (maxX - minX) * scale;
            height = (maxY - minY) * scale;
            if (width <= 0 || height <= 0)
                continue;
        }
        if (description.hasShadow)
            paintShadow(cr, x, y, width, height, scale, alpha);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        // Fits the backing pixels to the box: an 800 pixel wide backing in a 400 pixel box is
        // scaled by 0.5. The source is set after this because cairo ties a source to the
        // transformation in force at that moment.
        cairo_scale(cr, width / static_cast<double>(record.flushed->width()),
            height / static_cast<double>(record.flushed->height()));
        cairo_set_source_surface(cr, record.flushed->cairoSurface(), 0, 0);
        cairo_paint_with_alpha(cr, alpha);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    // Cairo requires a flush before a surface's pixels are read directly.
    cairo_surface_flush(composite->cairoSurface());
    return composite;
}

Ref<Bitmap> HeadlessDisplay::screenComposite(std::size_t screenIndex) const
{
    return composite(screenIndex, 0);
}

// Paints everything behind the window, then cuts out the window's frame at the screen's scale.
// Null for an unknown number or when a bitmap cannot be made.
Ref<Bitmap> HeadlessDisplay::windowBackdrop(std::int64_t number) const
{
    auto it = m_windows.find(number);
    if (it == m_windows.end())
        return nullptr;
    const Rect frame = it->second.frame;
    // The screen holding the window's middle, else the first one.
    std::size_t index = 0;
    for (std::size_t i = 0; i < m_screens.size(); ++i) {
        if (containsPoint(m_screens[i].frame, { midX(frame), midY(frame) })) {
            index = i;
            break;
        }
    }
    // A window off screen sees everything that is on it.
    Ref<Bitmap> below = composite(index, it->second.onScreen ? number : 0);
    if (!below)
        return nullptr;
    const ScreenConfiguration& screen = m_screens[index];
    const double scale = screen.backingScaleFactor > 0 ? screen.backingScaleFactor : 1;
    const auto width = static_cast<std::size_t>(std::lround(frame.size.width * scale));
    const auto height = static_cast<std::size_t>(std::lround(frame.size.height * scale));
    Ref<Bitmap> backdrop = Bitmap::create(width, height);
    if (!backdrop)
        return nullptr;
    cairo_t* cr = cairo_create(backdrop->cairoSurface());
    const double screenTop = screen.frame.origin.y + screen.frame.size.height;
    // Shifts the composite so that the window's top left corner falls on pixel 0, 0: a window 300
    // points from the screen's left edge at scale 2 shifts it by -600. Areas beyond the screen
    // stay unpainted.
    cairo_set_source_surface(cr, below->cairoSurface(), -(frame.origin.x - screen.frame.origin.x) * scale,
        -(screenTop - (frame.origin.y + frame.size.height)) * scale);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(backdrop->cairoSurface());
    return backdrop;
}

bool HeadlessDisplay::writeScreenComposite(const std::string& path, std::size_t screenIndex, Error* error) const
{
    Ref<Bitmap> composite = screenComposite(screenIndex);
    if (!composite) {
        setError(error, Error::make("UIErrorDomain", 1, "There is no screen " + std::to_string(screenIndex) + "."));
        return false;
    }
    return composite->writePNG(path, error);
}

const HeadlessDisplay::WindowRecord* HeadlessDisplay::window(std::int64_t number) const
{
    // The pointer stays valid while other windows come and go, since map nodes do not move, but
    // not past destroyWindow() for this number.
    auto it = m_windows.find(number);
    return it == m_windows.end() ? nullptr : &it->second;
}

std::shared_ptr<InputSource> HeadlessDisplay::inputSource()
{
    return m_input;
}

std::size_t HeadlessDisplay::pendingEventCount() const
{
    return m_injected->size();
}

} // namespace plat
