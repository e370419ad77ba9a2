/*
 * Runs a pop-up menu and its submenus as one modal session on the caller's stack. A static entry
 * point builds a tracker, which opens the root menu, pulls events in a nested loop until the done
 * flag is set, and closes the windows; the recorded choice is acted on after that. The open menus
 * form a stack, root at 0 and deepest last, and pointer and key events move highlights in it,
 * which open and close the levels below. Level 0 stays open while the loop runs, so handlers take
 * the last level without testing for an empty stack.
 */
#include "Platform/UI/Internal/MenuTracker.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/ReleaseQueue.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Menu.h"
#include "Platform/UI/Screen.h"

#include <algorithm>
#include <limits>

namespace plat {

namespace {

    constexpr std::size_t None = static_cast<std::size_t>(NotFound);

    constexpr EventMask TrackingMask
        = eventMask(EventType::LeftMouseDown, EventType::LeftMouseUp, EventType::RightMouseDown,
              EventType::RightMouseUp, EventType::MouseMoved, EventType::LeftMouseDragged, EventType::RightMouseDragged)
        | eventMask(EventType::OtherMouseDown, EventType::OtherMouseUp, EventType::OtherMouseDragged,
            EventType::KeyDown, EventType::KeyUp, EventType::FlagsChanged, EventType::PlatformDefined)
        | eventMask(EventType::ScrollWheel);

    Point screenPointOf(const Event& event)
    {
        if (Ref<Window> window = Window::windowWithNumber(event.windowNumber()))
            return window->convertPointToScreen(event.locationInWindow());
        return event.locationInWindow();
    }

    // Narrower than isSelectable(): an item with a submenu can be highlighted but not chosen, so a
    // release on it leaves the session running.
    bool isChoosable(const MenuItem& item)
    {
        return item.isEnabled() && !item.isHidden() && !item.isSeparatorItem() && !item.hasSubmenu();
    }

    bool isSelectable(const MenuItem& item)
    {
        return item.isEnabled() && !item.isHidden() && !item.isSeparatorItem();
    }

    Rect screenVisibleFrameAt(Point point)
    {
        for (const Ref<Screen>& screen : Screen::screens()) {
            if (containsPoint(screen->frame(), point))
                return screen->visibleFrame();
        }
        Ref<Screen> main = Screen::mainScreen();
        return main ? main->visibleFrame() : Rect {};
    }

} // namespace

MenuTracker::MenuTracker()
    : m_palette(MenuPalette::current())
{
}

// After a normal session the stack is already empty. This covers leaving by an exception, where a
// menu still marked as tracking would be refused by later pop-ups.
MenuTracker::~MenuTracker()
{
    closeFrom(0);
}

bool MenuTracker::runSession(const Ref<Menu>& menu, Point topLeft, const Ref<MenuItem>& positioning)
{
    open(menu, topLeft);
    if (positioning) {
        const std::size_t index = menu->indexOfItem(*positioning);
        MenuWindow& window = *m_levels[0].window;
        const Rect row = viewOf(0).rectOfItemAtIndex(index);
        // The row's y counts down from the top while screen y counts up, so adding it raises the
        // window until the row's top meets the point: a row 40 down and a point at y 500 put the
        // window's top at 540.
        window.setFrameTopLeftPoint({ topLeft.x, topLeft.y + row.origin.y });
        confine(window);
    }
    run();
    closeFrom(0);
    return m_chosenMenu != nullptr;
}

bool MenuTracker::track(const Ref<Menu>& menu, Point topLeft, const Ref<MenuItem>& positioning)
{
    if (!menu || menu->isTracking())
        return false;
    MenuTracker tracker;
    if (!tracker.runSession(menu, topLeft, positioning))
        return false;
    // Runs after runSession() has closed the menus and cleared their tracking marks, so the action
    // may pop the same menu up again.
    tracker.m_chosenMenu->performActionForItemAtIndex(tracker.m_chosenIndex);
    return true;
}

Ref<MenuItem> MenuTracker::trackForChoice(const Ref<Menu>& menu, Point topLeft, const Ref<MenuItem>& positioning)
{
    if (!menu || menu->isTracking())
        return nullptr;
    MenuTracker tracker;
    if (!tracker.runSession(menu, topLeft, positioning))
        return nullptr;
    return tracker.m_chosenMenu->itemAtIndex(tracker.m_chosenIndex);
}

void MenuTracker::open(const Ref<Menu>& menu, Point topLeft)
{
    menu->update();
    menu->sendWillOpen();
    menu->m_tracking = true;
    // A cancel asked for before the opening would otherwise end the session at its first event.
    menu->m_cancelRequested = false;
    Ref<MenuWindow> window = MenuWindow::create(menu, topLeft, m_palette);
    m_levels.push_back({ menu, window });
    confine(*window);
    window->orderFront(nullptr);
    window->display();
}

void MenuTracker::confine(MenuWindow& window) const
{
    const Rect frame = window.frame();
    const Point topLeft { frame.origin.x, maxY(frame) };
    Ref<Screen> screen;
    for (const Ref<Screen>& s : Screen::screens()) {
        if (containsPoint(s->frame(), topLeft))
            screen = s;
    }
    std::optional<Rect> bounds;
    if (MenuDelegate* d = window.menu()->delegateInterface()) {
        Ref<Object> keep = window.menu()->delegate();
        bounds = d->confinementRectForMenu(*window.menu(), screen.get());
    }
    const Rect limit = bounds ? *bounds : screenVisibleFrameAt(topLeft);
    Rect placed = frame;
    // The left and top edges win when the menu is larger than the limit, as their clamps come
    // last. With a limit from y 0 to 800 and a menu 900 high, y becomes min(max(y, 0), -100) =
    // -100, which keeps the top at 800.
    placed.origin.x = std::max(std::min(placed.origin.x, maxX(limit) - placed.size.width), minX(limit));
    placed.origin.y = std::min(std::max(placed.origin.y, minY(limit)), maxY(limit) - placed.size.height);
    if (placed.origin.x != frame.origin.x || placed.origin.y != frame.origin.y)
        window.setFrameOrigin(placed.origin);
}

void MenuTracker::openSubmenuOf(std::size_t level)
{
    MenuView& view = viewOf(level);
    const std::size_t index = view.highlightedIndex();
    Ref<MenuItem> item = view.menu()->itemAtIndex(index);
    if (!item || !item->hasSubmenu() || !item->isEnabled())
        return;
    // hover() comes here whenever the pointer moves on the row; without this test the open submenu
    // would be closed and reopened each time.
    if (m_levels.size() > level + 1 && m_levels[level + 1].menu == item->submenu())
        return;
    closeFrom(level + 1);
    const Rect parent = m_levels[level].window->frame();
    const Rect row = view.rectOfItemAtIndex(index);
    const Point topLeft { maxX(parent) - 2, maxY(parent) - row.origin.y + MenuView::VerticalPadding };
    open(item->submenu(), topLeft);
    // A submenu that would leave the screen on the right opens to the left of its parent.
    MenuWindow& opened = *m_levels.back().window;
    // An x below the one asked for means confine() moved the window. With a parent at x 700, 200
    // wide, a submenu 150 wide and a limit ending at 1000, 898 was asked for and 850 given, so it
    // goes to 700 - 150 + 2 = 552.
    if (opened.frame().origin.x < maxX(parent) - 2)
        opened.setFrameOrigin(
            { std::max(0.0, parent.origin.x - opened.frame().size.width + 2), opened.frame().origin.y });
}

void MenuTracker::closeFrom(std::size_t level)
{
    // Deepest first. A level is off the stack and its marks are cleared before its menu announces
    // the close, so code run by the announcement finds a consistent state; the local Level keeps
    // the menu referenced meanwhile.
    while (m_levels.size() > level) {
        Level closing = std::move(m_levels.back());
        m_levels.pop_back();
        closing.window->orderOut(nullptr);
        closing.menu->m_tracking = false;
        closing.menu->m_cancelRequested = false;
        closing.menu->sendDidClose();
    }
}

void MenuTracker::run()
{
    Ref<Application> app = Application::shared();
    // The menus show their changes before each wait, after the observers that change their items
    // (an Option-revealed item) have run.
    Ref<RunLoopObserver> redraw
        = RunLoopObserver::create(Repeats::Yes, std::numeric_limits<std::int64_t>::max(), [this](RunLoopObserver&) {
              for (const Level& level : m_levels) {
                  level.window->refitIfNeeded();
                  level.window->displayIfNeeded();
              }
          });
    RunLoop::main().addObserver(redraw, { EventTrackingRunLoopMode });
    // Invalidates the observer however run() is left: its closure holds this tracker, which lives
    // on the stack and is gone after the session.
    struct Removal {
        Ref<RunLoopObserver> observer;
        ~Removal() { observer->invalidate(); }
    } removal { redraw };
    while (!m_done) {
        ReleaseQueue::Scope releaseScope;
        Ref<Event> event = app->nextEvent(TrackingMask, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
        // Tested before the event is handled, so a cancel asked for on one level ends the whole
        // session and the event just taken is dropped.
        if (std::any_of(m_levels.begin(), m_levels.end(), [](const Level& l) { return l.menu->m_cancelRequested; }))
            finish();
        if (m_done)
            break;
        if (!event) {
            // Nothing can arrive any more: waiting on would never end.
            finish();
            break;
        }
        handle(event);
    }
}

// Sets a flag and closes nothing, because callers may still be using the stack; run() sees the
// flag at its next test, and runSession() then closes the menus.
void MenuTracker::finish()
{
    m_done = true;
}

void MenuTracker::handle(const Ref<Event>& event)
{
    switch (event->type()) {
    case EventType::MouseMoved:
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged:
        hover(screenPointOf(*event));
        break;
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown:
        m_pressSeen = true;
        if (!hitAt(screenPointOf(*event)))
            finish();
        else
            hover(screenPointOf(*event));
        break;
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp: {
        const std::optional<Hit> hit = hitAt(screenPointOf(*event));
        if (!hit) {
            if (m_pointerHighlighted)
                finish();
            break;
        }
        // The release of the click that opened a menu under the pointer (a pop-up button's)
        // leaves it open, unless the pointer moved over the items first.
        if (!m_pressSeen && !m_pointerHighlighted)
            break;
        Ref<MenuItem> item = m_levels[hit->level].menu->itemAtIndex(hit->index);
        if (item && isChoosable(*item))
            choose(hit->level, hit->index);
        break;
    }
    case EventType::KeyDown:
        handleKey(*event);
        break;
    case EventType::FlagsChanged:
        // Items that follow the modifiers change through the menus' observers; the key
        // equivalents are drawn again in any case.
        for (const Level& level : m_levels)
            level.window->menuView()->setNeedsDisplay(true);
        break;
    case EventType::PlatformDefined:
        if (event->subtype() == PlatformDefinedSubtype::ApplicationDeactivated)
            finish();
        // This loop took the event off the queue, so it is passed on, a deactivation included. A
        // wake event has done its work once nextEvent() returns and run() tests the cancel flags.
        if (event->subtype() != WakeSubtype)
            Application::shared()->sendEvent(event);
        break;
    default:
        break;
    }
}

// Keys act on the deepest menu, but Escape ends the whole session, as does Return without a
// selectable highlight. U+F700 and U+F701 step up and down, U+F703 enters a submenu and U+F702
// closes the deepest one, doing nothing at the root.
void MenuTracker::handleKey(const Event& event)
{
    const std::string& key = event.charactersIgnoringModifiers();
    const std::size_t deepest = m_levels.size() - 1;
    if (key == "\x1B") {
        finish();
    } else if (key == "\r" || key == "\x03") {
        const std::size_t index = viewOf(deepest).highlightedIndex();
        Ref<MenuItem> item = m_levels[deepest].menu->itemAtIndex(index);
        if (!item || !isSelectable(*item))
            finish();
        else if (item->hasSubmenu())
            enterSubmenuOf(deepest);
        else
            choose(deepest, index);
    } else if (key == "\uF701") {
        step(1);
    } else if (key == "\uF700") {
        step(-1);
    } else if (key == "\uF703") {
        enterSubmenuOf(deepest);
    } else if (key == "\uF702") {
        if (deepest > 0)
            closeFrom(deepest);
    }
}

// openSubmenuOf() may open nothing, for a disabled item or one without a submenu; the size test
// then keeps step() from moving the parent's highlight instead.
void MenuTracker::enterSubmenuOf(std::size_t level)
{
    openSubmenuOf(level);
    if (m_levels.size() > level + 1)
        step(1);
}

void MenuTracker::step(int direction)
{
    const std::size_t deepest = m_levels.size() - 1;
    const auto& items = m_levels[deepest].menu->items();
    const auto count = static_cast<std::ptrdiff_t>(items.size());
    const std::size_t current = viewOf(deepest).highlightedIndex();
    // Without a highlight the search starts just outside the list: among five items, stepping down
    // starts at -1 and tries 0, stepping up starts at 5 and tries 4. There is no wrapping; at
    // either end the highlight stays.
    std::ptrdiff_t index = current == None ? (direction > 0 ? -1 : count) : static_cast<std::ptrdiff_t>(current);
    for (index += direction; index >= 0 && index < count; index += direction) {
        if (isSelectable(*items[static_cast<std::size_t>(index)])) {
            highlight(deepest, static_cast<std::size_t>(index));
            return;
        }
    }
}

std::optional<MenuTracker::Hit> MenuTracker::hitAt(Point screenPoint) const
{
    // Deepest first, because a submenu overlaps its parent and the shared strip belongs to the
    // submenu.
    for (std::size_t level = m_levels.size(); level-- > 0;) {
        const MenuWindow& window = *m_levels[level].window;
        if (!containsPoint(window.frame(), screenPoint))
            continue;
        const MenuView& view = *window.menuView();
        const Point inView = view.convertPointFromView(window.convertPointFromScreen(screenPoint), nullptr);
        return Hit { level, view.indexOfItemAtPoint(inView) };
    }
    return std::nullopt;
}

void MenuTracker::hover(Point screenPoint)
{
    const std::optional<Hit> hit = hitAt(screenPoint);
    if (!hit) {
        // Off the menus the deepest one lets go of its highlight; the items above that lead to it stay lit.
        const std::size_t deepest = m_levels.size() - 1;
        highlight(deepest, None);
        return;
    }
    Ref<MenuItem> item = m_levels[hit->level].menu->itemAtIndex(hit->index);
    const std::size_t index = item && isSelectable(*item) ? hit->index : None;
    highlight(hit->level, index);
    if (index == None)
        return;
    m_pointerHighlighted = true;
    // Must follow highlight(): openSubmenuOf() reads the row from the view's highlight, not from
    // the hit.
    if (item->hasSubmenu())
        openSubmenuOf(hit->level);
}

void MenuTracker::highlight(std::size_t level, std::size_t index)
{
    MenuView& view = viewOf(level);
    if (view.highlightedIndex() != index) {
        Ref<Menu> menu = m_levels[level].menu;
        if (MenuDelegate* d = menu->delegateInterface()) {
            Ref<Object> keep = menu->delegate();
            Ref<MenuItem> item = menu->itemAtIndex(index);
            d->menuWillHighlightItem(*menu, item.get());
        }
        view.setHighlightedIndex(index);
    }
    // Highlighting elsewhere closes the submenus below, except the one the new highlight leads to.
    if (m_levels.size() > level + 1) {
        // Checked even when the highlight did not change, so going back from a submenu to the row
        // that opened it keeps it open, while an empty highlight closes it.
        Ref<MenuItem> item = m_levels[level].menu->itemAtIndex(index);
        if (!item || item->submenu() != m_levels[level + 1].menu)
            closeFrom(level + 1);
    }
}

// Records the choice without performing it; the index has a meaning only while the menu is set.
void MenuTracker::choose(std::size_t level, std::size_t index)
{
    m_chosenMenu = m_levels[level].menu;
    m_chosenIndex = index;
    finish();
}

} // namespace plat
