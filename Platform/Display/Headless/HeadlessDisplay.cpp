#include "Platform/Display/Headless/HeadlessDisplay.h"

#include "Platform/Foundation/EventQueue.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

namespace {

    // Numbers stay unique for the process, across displays, so a stale number never names a new window.
    std::int64_t s_nextWindowNumber = 1;

} // namespace

class HeadlessDisplay::Input final : public InputSource {
public:
    bool processPendingInput() override
    {
        if (pending.empty())
            return false;
        std::deque<Ref<Event>> arrived;
        arrived.swap(pending);
        for (Ref<Event>& event : arrived)
            EventQueue::shared().postEvent(std::move(event));
        return true;
    }

    bool waitForInput(double) override
    {
        // Only what a test injects arrives; with nothing pending nothing ever will.
        return !pending.empty();
    }

    std::deque<Ref<Event>> pending;
};

HeadlessDisplay::HeadlessDisplay()
    : m_screens { defaultScreen() }
    , m_input(std::make_shared<Input>())
{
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
    Event::setCurrentModifierFlags(event->modifierFlags());
    switch (event->type()) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown:
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
    case EventType::MouseMoved:
    case EventType::ScrollWheel: {
        Point location = event->locationInWindow();
        if (auto it = m_windows.find(event->windowNumber()); it != m_windows.end())
            location = { location.x + it->second.frame.origin.x, location.y + it->second.frame.origin.y };
        Event::setCurrentMouseLocation(location);
        std::uint64_t buttons = Event::currentPressedMouseButtons();
        const auto type = event->type();
        if (type == EventType::LeftMouseDown)
            buttons |= MouseButton::Left;
        else if (type == EventType::LeftMouseUp)
            buttons &= ~MouseButton::Left;
        else if (type == EventType::RightMouseDown)
            buttons |= MouseButton::Right;
        else if (type == EventType::RightMouseUp)
            buttons &= ~MouseButton::Right;
        Event::setCurrentPressedMouseButtons(buttons);
        break;
    }
    default:
        break;
    }
    m_input->pending.push_back(std::move(event));
    RunLoop::main().wakeUp();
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
