#include "Platform/Display/Headless/HeadlessDisplay.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/EventQueue.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/UI/Window.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat {

namespace {

    // Numbers stay unique for the process, across displays, so a stale number never names a new window.
    std::int64_t s_nextWindowNumber = 1;

} // namespace

class HeadlessDisplay::Input final : public InputSource {
public:
    explicit Input(const HeadlessDisplay& display)
        : m_display(&display)
    {
    }

    bool processPendingInput() override
    {
        if (pending.empty())
            return false;
        Pending next = std::move(pending.front());
        pending.pop_front();
        if (m_display)
            next.event = m_display->arrive(std::move(next.event), next.atScreenPoint);
        EventQueue::shared().postEvent(std::move(next.event));
        return true;
    }

    bool waitForInput(double) override
    {
        // Only what a test injects arrives; with nothing pending nothing ever will.
        return !pending.empty();
    }

    struct Pending {
        Ref<Event> event;
        bool atScreenPoint {};
    };
    std::deque<Pending> pending;

    // Cleared when the display goes while the run loop still holds its input.
    const HeadlessDisplay* m_display {};
};

HeadlessDisplay::HeadlessDisplay()
    : m_screens { defaultScreen() }
    , m_input(std::make_shared<Input>(*this))
{
}

HeadlessDisplay::~HeadlessDisplay()
{
    m_input->m_display = nullptr;
}

ScreenConfiguration HeadlessDisplay::defaultScreen()
{
    return { makeRect(0, 0, 1440, 900), makeRect(0, 0, 1440, 875), 1, "Headless" };
}

void HeadlessDisplay::setScreens(std::vector<ScreenConfiguration> screens)
{
    if (screens.empty())
        return;
    m_screens = std::move(screens);
    if (this != WindowServer::installed())
        return;
    for (const Ref<Window>& window : Window::allWindows())
        window->screenConfigurationChanged();
}

std::int64_t HeadlessDisplay::createWindow(const Rect& frame, std::int64_t level)
{
    const std::int64_t number = s_nextWindowNumber++;
    m_windows[number] = WindowRecord { frame, level, false, 0, 0, nullptr };
    return number;
}

void HeadlessDisplay::destroyWindow(std::int64_t number)
{
    m_windows.erase(number);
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
    if (it->second.onScreen)
        orderWindow(number, WindowOrderingMode::Above, 0);
}

void HeadlessDisplay::orderWindow(std::int64_t number, WindowOrderingMode mode, std::int64_t relativeTo)
{
    auto it = m_windows.find(number);
    if (it == m_windows.end())
        return;
    std::erase(m_order, number);
    it->second.onScreen = mode != WindowOrderingMode::Out;
    if (mode == WindowOrderingMode::Out)
        return;
    const std::int64_t level = it->second.level;
    auto levelOf = [this](std::int64_t n) { return m_windows.at(n).level; };
    std::size_t index = 0;
    auto relative = std::find(m_order.begin(), m_order.end(), relativeTo);
    if (relativeTo != 0 && relative != m_order.end() && levelOf(relativeTo) == level) {
        index = static_cast<std::size_t>(relative - m_order.begin()) + (mode == WindowOrderingMode::Below ? 1 : 0);
    } else if (mode == WindowOrderingMode::Above) {
        // The front of its level: before the first window of the same or a lower level.
        while (index < m_order.size() && levelOf(m_order[index]) > level)
            ++index;
    } else {
        while (index < m_order.size() && levelOf(m_order[index]) >= level)
            ++index;
    }
    m_order.insert(m_order.begin() + static_cast<std::ptrdiff_t>(index), number);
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
    ++it->second.flushCount;
    it->second.flushed = backing;
}

AlertAnswer HeadlessDisplay::presentAlert(const AlertRequest& request)
{
    m_presentedAlerts.push_back(request);
    if (m_alertScript.empty())
        return AlertAnswer::notShown();
    const AlertAnswer answer = m_alertScript.front();
    m_alertScript.pop_front();
    switch (answer.kind) {
    case AlertAnswer::Kind::Button:
        return answer.button < request.buttons.size() ? answer : AlertAnswer::notShown();
    case AlertAnswer::Kind::TimedOut:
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
    m_input->pending.push_back({ std::move(event), false });
    RunLoop::main().wakeUp();
}

void HeadlessDisplay::injectEventAtScreenPoint(Ref<Event> event)
{
    if (!event)
        return;
    m_input->pending.push_back({ std::move(event), true });
    RunLoop::main().wakeUp();
}

std::int64_t HeadlessDisplay::windowNumberAtScreenPoint(Point point) const
{
    for (std::int64_t number : m_order) {
        const WindowRecord& record = m_windows.at(number);
        if (!containsPoint(record.frame, point))
            continue;
        if (Ref<Window> window = Window::windowWithNumber(number); window && window->ignoresMouseEvents())
            continue;
        return number;
    }
    return 0;
}

namespace {

    std::uint64_t buttonsAfter(EventType type, std::uint64_t buttons)
    {
        switch (type) {
        case EventType::LeftMouseDown:
            return buttons | MouseButton::Left;
        case EventType::LeftMouseUp:
            return buttons & ~MouseButton::Left;
        case EventType::RightMouseDown:
            return buttons | MouseButton::Right;
        case EventType::RightMouseUp:
            return buttons & ~MouseButton::Right;
        default:
            return buttons;
        }
    }

} // namespace

Ref<Event> HeadlessDisplay::arrive(Ref<Event> event, bool atScreenPoint) const
{
    if (atScreenPoint) {
        Event::Fields fields = event->fields();
        const Point screenPoint = fields.locationInWindow;
        fields.windowNumber = windowNumberAtScreenPoint(screenPoint);
        if (fields.windowNumber != 0) {
            const Point origin = m_windows.at(fields.windowNumber).frame.origin;
            fields.locationInWindow = { screenPoint.x - origin.x, screenPoint.y - origin.y };
        }
        event = Event::create(std::move(fields));
    }
    Event::setCurrentModifierFlags(event->modifierFlags());
    if (isMouseEventType(event->type()) || event->type() == EventType::ScrollWheel) {
        Point location = event->locationInWindow();
        if (auto it = m_windows.find(event->windowNumber()); it != m_windows.end())
            location = { location.x + it->second.frame.origin.x, location.y + it->second.frame.origin.y };
        Event::setCurrentMouseLocation(location);
        Event::setCurrentPressedMouseButtons(buttonsAfter(event->type(), Event::currentPressedMouseButtons()));
    }
    return event;
}

void HeadlessDisplay::setWindowAlpha(std::int64_t number, double alpha)
{
    if (auto it = m_windows.find(number); it != m_windows.end())
        it->second.alpha = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
}

void HeadlessDisplay::setWindowHasShadow(std::int64_t number, bool hasShadow)
{
    if (auto it = m_windows.find(number); it != m_windows.end())
        it->second.hasShadow = hasShadow;
}

void HeadlessDisplay::setWindowWarp(
    std::int64_t number, int width, int height, const std::vector<WindowWarpPoint>& mesh)
{
    auto it = m_windows.find(number);
    if (it == m_windows.end())
        return;
    WindowRecord& record = it->second;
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
        auto at = std::find(backToFront.begin(), backToFront.end(), stopAt);
        backToFront.erase(at, backToFront.end());
    }
    for (std::int64_t number : backToFront) {
        const WindowRecord& record = m_windows.at(number);
        if (!record.flushed || record.frame.size.width <= 0 || record.frame.size.height <= 0 || record.alpha <= 0)
            continue;
        // Screen points are y up; the composite's rows run down from the screen's top edge.
        double x = (record.frame.origin.x - screen.frame.origin.x) * scale;
        double y = (screenTop - (record.frame.origin.y + record.frame.size.height)) * scale;
        double width = record.frame.size.width * scale;
        double height = record.frame.size.height * scale;
        if (!record.warp.empty()) {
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
            y = (screenTop - (mainHeight - minY)) * scale;
            width = (maxX - minX) * scale;
            height = (maxY - minY) * scale;
            if (width <= 0 || height <= 0)
                continue;
        }
        if (record.hasShadow)
            paintShadow(cr, x, y, width, height, scale, record.alpha);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, width / static_cast<double>(record.flushed->width()),
            height / static_cast<double>(record.flushed->height()));
        cairo_set_source_surface(cr, record.flushed->cairoSurface(), 0, 0);
        cairo_paint_with_alpha(cr, record.alpha);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(composite->cairoSurface());
    return composite;
}

Ref<Bitmap> HeadlessDisplay::screenComposite(std::size_t screenIndex) const
{
    return composite(screenIndex, 0);
}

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
    auto it = m_windows.find(number);
    return it == m_windows.end() ? nullptr : &it->second;
}

std::shared_ptr<InputSource> HeadlessDisplay::inputSource()
{
    return m_input;
}

std::size_t HeadlessDisplay::pendingEventCount() const
{
    return m_input->pending.size();
}

} // namespace plat
