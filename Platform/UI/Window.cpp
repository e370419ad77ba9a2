/*
 * Joins three things: a tree of views under a frame view, the window server's numbered window, and
 * the application that holds the key and main roles. Changes of geometry or look gather into one
 * dirty rectangle through `invalidate`; `displayIfNeeded` then lays out, draws the tree into a
 * backing bitmap with `drawView`, and `flush` hands the bitmap to the server. Events enter at
 * `sendEvent` and go to the view hit, the view that took the press, or the first responder. The
 * server's number may come late, so geometry and level are kept here and sent on once it exists.
 * Screen coordinates grow upward, which is why keeping a top edge means moving the origin.
 */
#include "Platform/UI/Window.h"

#include "Platform/Display/WindowServer.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NumberText.h"
#include "Platform/Foundation/Threading.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Graphics/Appearance.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/UI/AnimationContext.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/SearchField.h"
#include "Platform/UI/TextView.h"
#include "Platform/UI/Toolbar.h"
#include "Platform/UI/ViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <unordered_map>

namespace plat {

PLAT_DEFINE_CLASS(Window)

namespace {

    // Every window that exists (creation order), the numbered ones by number, and the ones on
    // screen, which the window server's side keeps alive.
    std::vector<Weak<Window>>& allWindowList()
    {
        // Held weakly, so being listed keeps no window alive; the destructor prunes dead entries.
        // A static inside a function is built on first use, which spares callers any order of
        // static initialisation.
        static std::vector<Weak<Window>> s_windows;
        return s_windows;
    }

    std::unordered_map<std::int64_t, Weak<Window>>& numberedWindows()
    {
        // Weak as well: a number can be found while its window is already going, so
        // `windowWithNumber` may still return null.
        static std::unordered_map<std::int64_t, Weak<Window>> s_numbered;
        return s_numbered;
    }

    std::vector<Ref<Window>>& windowsOnScreen()
    {
        // Strong references: a window on screen lives on after its maker lets go of it.
        // `orderWindow` adds the entry when the window appears and drops it when it goes out.
        static std::vector<Ref<Window>> s_onScreen;
        return s_onScreen;
    }

} // namespace

// Delegate defaults --------------------------------------------------------------------------------

bool WindowDelegate::windowShouldClose(Window&)
{
    return true;
}
Size WindowDelegate::windowWillResize(Window&, Size toSize)
{
    // Agreeing to the proposed size leaves the window's own minimum and maximum as the only
    // limits.
    return toSize;
}
void WindowDelegate::windowDidResize(const Notification&)
{
}
void WindowDelegate::windowWillClose(const Notification&)
{
}
void WindowDelegate::windowDidBecomeKey(const Notification&)
{
}
void WindowDelegate::windowDidResignKey(const Notification&)
{
}
void WindowDelegate::windowDidBecomeMain(const Notification&)
{
}
void WindowDelegate::windowDidResignMain(const Notification&)
{
}

// Window: making -----------------------------------------------------------------------------------

Ref<Window> Window::create(
    const Rect& contentRect, std::uint64_t styleMask, BackingStoreType backing, Defer defer, const Ref<Screen>& screen)
{
    // Made in two steps because `init` hands out references to the window itself, which do not
    // exist until the constructor has finished and an owner holds the object.
    Ref<Window> window = makeObject<Window>(contentRect, styleMask, backing, defer, screen);
    window->init(defer);
    return window;
}

Window::Window(const Rect& contentRect, std::uint64_t styleMask, BackingStoreType, Defer, const Ref<Screen>& screen)
    : m_styleMask(styleMask)
{
    // A content rectangle given with a screen is relative to that screen's origin.
    Rect content = contentRect;
    // Content at (10, 20) given with a screen whose origin is (1440, 0) lands at (1450, 20).
    if (screen)
        content = offsetRect(content, screen->frame().origin.x, screen->frame().origin.y);
    // There is no frame view yet, so only the style mask decides the height; toolbars and
    // accessories are added later.
    m_frame = frameRectForContentRect(content, styleMask);
}

void Window::init(Defer defer)
{
    PLAT_ASSERT_MAIN_THREAD();
    // From here on the window shows up in `allWindows`, numbered or not.
    allWindowList().push_back(selfAs<Window>());
    // The window itself is the resting first responder, which is what lets the event code use
    // `firstResponder()` without testing for null.
    m_firstResponder = selfAs<Responder>();
    m_frameView = WindowFrameView::create(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
    // Ends the views' responder chain at the window, so keys that no view handles arrive at
    // `Window::keyDown`.
    m_frameView->setNextResponder(selfAs<Responder>());
    m_frameView->setWindowRecursive(selfAs<Window>());
    m_frameView->layoutTitleBar();
    m_frameView->setContentView(View::create());
    // The scale the window was last set up for; `setFrame` and `orderWindow` compare against it to
    // notice a move to a screen with another scale.
    m_lastBackingScale = backingScaleFactor();
    // Otherwise the first ordering onto the screen makes the number.
    if (defer == Defer::No)
        ensureWindowNumber();
}

Window::~Window()
{
    auto& all = allWindowList();
    // Weak references to this window have expired by the time its destructor runs, so its own
    // entry goes by the `!locked` test, along with other dead ones.
    std::erase_if(all, [this](const Weak<Window>& w) {
        Ref<Window> locked = w.lock();
        return !locked || locked.get() == this;
    });
    // A window that was never numbered has nothing in the table or at the server.
    if (m_windowNumber > 0) {
        numberedWindows().erase(m_windowNumber);
        // A window outliving its server (at process exit, after a test's teardown) has nothing
        // to tell.
        if (WindowServer* server = WindowServer::installed())
            server->destroyWindow(m_windowNumber);
    }
}

Rect Window::frameRectForContentRect(const Rect& contentRect, std::uint64_t styleMask)
{
    // The bar is added above the content, so the origin stays. Titled content 300 high gives a
    // frame of 300 plus `TitleBarHeight`; without the mask bit the two rectangles are equal.
    const double bar = (styleMask & WindowStyleMask::Titled) ? TitleBarHeight : 0;
    return { contentRect.origin, { contentRect.size.width, contentRect.size.height + bar } };
}

Rect Window::contentRectForFrameRect(const Rect& frameRect, std::uint64_t styleMask)
{
    // A frame lower than its bar yields a content height of zero, not a negative one, so
    // converting back then gives a taller frame than the one started with.
    const double bar = (styleMask & WindowStyleMask::Titled) ? TitleBarHeight : 0;
    return { frameRect.origin, { frameRect.size.width, std::max(0.0, frameRect.size.height - bar) } };
}

namespace {

    // What the toolbar and the accessories below the title add to the title bar.
    double extraTitlebarHeight(const WindowFrameView* frameView, std::uint64_t styleMask)
    {
        // Without a frame view there is nothing beyond the plain bar.
        if (!frameView)
            return 0;
        const double bar = (styleMask & WindowStyleMask::Titled) ? Window::TitleBarHeight : 0;
        // The area's height includes the plain bar, which the static conversions already count, so
        // it is taken off here to avoid adding it twice.
        return std::max(0.0, frameView->titlebarAreaHeight() - bar);
    }

} // namespace

Rect Window::frameRectForContentRect(const Rect& contentRect) const
{
    // The member conversions start from the static ones and add what this window's toolbar and
    // accessories need, so their results change whenever those do.
    Rect frame = frameRectForContentRect(contentRect, m_styleMask);
    frame.size.height += extraTitlebarHeight(m_frameView.get(), m_styleMask);
    return frame;
}

Rect Window::contentRectForFrameRect(const Rect& frameRect) const
{
    Rect content = contentRectForFrameRect(frameRect, m_styleMask);
    // Clamped a second time, since the toolbar and accessories can use up what the plain bar left.
    content.size.height = std::max(0.0, content.size.height - extraTitlebarHeight(m_frameView.get(), m_styleMask));
    return content;
}

void Window::placeContentView()
{
    // Gives the content whatever the title bar area leaves, in the window's own coordinates. The
    // title bar is laid out first because the content rectangle is computed from that area's
    // height. The window's frame stays as it is: what the bar gains, the content loses.
    m_frameView->layoutTitleBar();
    if (const Ref<View>& content = contentView())
        content->setFrame(contentRectForFrameRect(makeRect(0, 0, m_frame.size.width, m_frame.size.height)));
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
}

Ref<Window> Window::windowWithNumber(std::int64_t number)
{
    // Null for a number never given as well as for a window already destroyed.
    auto it = numberedWindows().find(number);
    return it == numberedWindows().end() ? nullptr : it->second.lock();
}

std::vector<Ref<Window>> Window::allWindows()
{
    // The caller gets owning references in a list of its own, so windows can be made or dropped
    // while it walks them.
    std::vector<Ref<Window>> windows;
    for (const Weak<Window>& w : allWindowList()) {
        if (Ref<Window> locked = w.lock())
            windows.push_back(std::move(locked));
    }
    return windows;
}

void Window::ensureWindowNumber()
{
    // May be called repeatedly: a window keeps its first number for life.
    if (m_windowNumber > 0)
        return;
    // Passes the frame and level as they stand, because `setFrame` and `setLevel` tell the server
    // nothing while there is no number.
    m_windowNumber = WindowServer::shared().createWindow(m_frame, m_level);
    numberedWindows()[m_windowNumber] = selfAs<Window>();
}

std::string Window::description() const
{
    return Object::description() + " " + std::to_string(m_windowNumber) + " \"" + m_title + "\" "
        + stringFromRect(m_frame);
}

WindowDelegate* Window::delegateInterface() const
{
    // Null both without a delegate and when the delegate does not implement the interface. The
    // pointer returned owns nothing, so `setFrame` and `performClose` hold their own reference to
    // the delegate around the call.
    Ref<Object> d = delegate();
    return dynamic_cast<WindowDelegate*>(d.get());
}

void Window::postNotice(std::string_view name)
{
    // Observers hear first, then the delegate. The delegate is looked up after posting, so an
    // observer that replaces it decides who is called. Names outside the chain below, such as the
    // move, miniaturize and sheet notices, go to the notification center only.
    Ref<Notification> notification = Notification::create(std::string(name), self());
    NotificationCenter::defaultCenter()->post(notification);
    // Keeps the delegate alive through its own callback, which might release it.
    Ref<Object> keepDelegate = delegate();
    WindowDelegate* d = dynamic_cast<WindowDelegate*>(keepDelegate.get());
    if (!d)
        return;
    if (name == WindowDidResizeNotification)
        d->windowDidResize(*notification);
    else if (name == WindowWillCloseNotification)
        d->windowWillClose(*notification);
    else if (name == WindowDidBecomeKeyNotification)
        d->windowDidBecomeKey(*notification);
    else if (name == WindowDidResignKeyNotification)
        d->windowDidResignKey(*notification);
    else if (name == WindowDidBecomeMainNotification)
        d->windowDidBecomeMain(*notification);
    else if (name == WindowDidResignMainNotification)
        d->windowDidResignMain(*notification);
}

// Geometry -----------------------------------------------------------------------------------------

void Window::setFrame(const Rect& frame, bool display)
{
    // The other geometry setters end here. The delegate is asked only when the size changes, and
    // the limits apply after its answer, so it cannot push the window past them.
    Size size = frame.size;
    if (size != m_frame.size) {
        if (WindowDelegate* d = delegateInterface()) {
            Ref<Object> keep = delegate();
            size = d->windowWillResize(*this, size);
        }
        // The upper bound is never allowed below the lower, as `std::clamp` requires. With a
        // minimum of 200 and a maximum of 100, the range becomes 200 to 200 and the minimum wins.
        size.width = std::clamp(size.width, m_minSize.width, std::max(m_minSize.width, m_maxSize.width));
        size.height = std::clamp(size.height, m_minSize.height, std::max(m_minSize.height, m_maxSize.height));
    }
    const Rect old = m_frame;
    const Rect next { frame.origin, size };
    // Compared after limiting: a request that the limits bring back to the present frame sends no
    // notices and saves nothing.
    if (next == old)
        return;
    // The notices below run foreign code that may drop the last outside reference.
    Ref<Window> keep = selfAs<Window>();
    // Stored before anyone is told, so the code called from here on reads the new frame.
    m_frame = next;
    if (m_windowNumber > 0)
        WindowServer::shared().setWindowFrame(m_windowNumber, m_frame);
    if (old.size != size) {
        m_frameView->setFrame(makeRect(0, 0, size.width, size.height));
        // The old bitmap has the wrong size; the next display makes another and redraws
        // everything.
        m_backing = nullptr;
        invalidate(makeRect(0, 0, size.width, size.height));
    }
    // Either a move or a resize can put the window on a screen with another scale.
    if (m_lastBackingScale != backingScaleFactor())
        screenConfigurationChanged();
    if (old.size != size)
        postNotice(WindowDidResizeNotification);
    if (old.origin != next.origin) {
        // Children shift by the same offset as the origin: from (100, 100) to (130, 90), a child
        // at (200, 150) goes to (230, 140). The list is copied because a child's notices may add
        // or remove children. A change of size alone leaves them where they are.
        for (const Ref<Window>& child : std::vector<Ref<Window>>(m_childWindows))
            child->setFrameOrigin({ child->frame().origin.x + next.origin.x - old.origin.x,
                child->frame().origin.y + next.origin.y - old.origin.y });
        postNotice(WindowDidMoveNotification);
    }
    // Written last, so it records the frame as it stands after the observers have had their say.
    saveAutosaveFrame();
    if (display)
        displayIfNeeded();
}

void Window::setFrame(const Rect& frame, bool display, bool animate)
{
    // A window that is not visible gets no animation; zero seconds takes the direct path.
    const double seconds = animate && m_visible ? animationResizeTime(frame) : 0;
    if (seconds <= 0) {
        setFrame(frame, display);
        return;
    }
    Ref<ViewAnimation> animation = ViewAnimation::create({ { selfAs<Window>(), std::nullopt, frame } });
    animation->setDuration(seconds);
    animation->setAnimationBlockingMode(AnimationBlockingMode::Blocking);
    animation->start();
    // Sets the exact target once the blocking animation has returned, wherever its last step
    // ended. When the frame is already there, this does nothing.
    setFrame(frame, display);
}

double Window::animationResizeTime(const Rect& newFrame) const
{
    const double moves[4] = { std::abs(minX(newFrame) - minX(m_frame)), std::abs(maxX(newFrame) - maxX(m_frame)),
        std::abs(minY(newFrame) - minY(m_frame)), std::abs(maxY(newFrame) - maxY(m_frame)) };
    // The edge that travels farthest sets the time, at 0.2 seconds for each 150 points: if the
    // right edge moves 300 points and the others less, the result is 0.4 seconds.
    return 0.2 * *std::max_element(moves, moves + 4) / 150;
}

Ref<WindowAnimator> Window::animator()
{
    return WindowAnimator::create(selfAs<Window>());
}

Rect Window::standardFrame() const
{
    // Without a screen the present frame counts as standard, cut to the maximum size like any
    // other.
    Ref<Screen> s = screen();
    Rect standard = s ? s->visibleFrame() : m_frame;
    standard.size.width = std::min(standard.size.width, m_maxSize.width);
    standard.size.height = std::min(standard.size.height, m_maxSize.height);
    // What the maximum size takes off comes off the bottom and the right.
    if (s)
        standard.origin.y = maxY(s->visibleFrame()) - standard.size.height;
    return standard;
}

bool Window::isZoomed() const
{
    // Exact comparison, so a window that was merely placed at the standard frame counts as zoomed
    // too. `zoom` therefore also checks that it has a frame to go back to.
    return m_frame == standardFrame();
}

namespace {

    // Calls the given member function on a view before its subviews, depth first. The copied list
    // owns its views, so one removed on the way still hears the notice.
    void tellTree(View& view, void (View::*notice)())
    {
        // A view may add or remove subviews as it hears: the views there when it began hear it.
        const std::vector<Ref<View>> subviews = view.subviews();
        (view.*notice)();
        for (const Ref<View>& subview : subviews)
            tellTree(*subview, notice);
    }

} // namespace

void Window::startLiveResize()
{
    // Repeated calls are ignored, so the views get one start for each end.
    if (m_inLiveResize)
        return;
    // Set before the views hear, so a view that calls back in here returns at once.
    m_inLiveResize = true;
    Ref<Window> keep = selfAs<Window>();
    tellTree(*m_frameView, &View::viewWillStartLiveResize);
}

void Window::endLiveResize()
{
    if (!m_inLiveResize)
        return;
    m_inLiveResize = false;
    Ref<Window> keep = selfAs<Window>();
    tellTree(*m_frameView, &View::viewDidEndLiveResize);
}

void Window::zoom(const Ref<Object>&)
{
    // A window that may not be resized answers with a beep and keeps its frame.
    if (!(m_styleMask & WindowStyleMask::Resizable)) {
        WindowServer::shared().beep();
        return;
    }
    // Toggles between the standard frame and the saved one. The saved frame is copied and cleared
    // first, so a later zoom saves afresh.
    if (isZoomed() && !isEmpty(m_userFrame)) {
        const Rect back = m_userFrame;
        m_userFrame = {};
        setFrame(back, true, true);
        return;
    }
    // Saved before the change, while `m_frame` still holds the user's own choice.
    m_userFrame = m_frame;
    setFrame(standardFrame(), true, true);
}

void Window::setFrameOrigin(Point origin)
{
    // The size is unchanged, so neither the delegate nor the limits come into it.
    setFrame({ origin, m_frame.size }, false);
}

void Window::setFrameTopLeftPoint(Point topLeft)
{
    // Top left (50, 700) on a window 300 high puts the origin at (50, 400).
    setFrame({ { topLeft.x, topLeft.y - m_frame.size.height }, m_frame.size }, false);
}

void Window::setContentSize(Size size)
{
    // Uses the member conversion, so the toolbar and accessories come on top of the requested
    // content size. With a top edge at 500, a new frame height of 300 gives an origin at y 200.
    const Rect content = frameRectForContentRect({ {}, size });
    // The top edge stays where it is.
    setFrame({ { m_frame.origin.x, maxY(m_frame) - content.size.height }, content.size }, false);
}

void Window::center()
{
    Ref<Screen> s = screen();
    if (!s)
        return;
    const Rect visible = s->visibleFrame();
    const double x = midX(visible) - m_frame.size.width / 2;
    // Two thirds of the spare height go below the window, one third above. In a visible area 900
    // high from y 0, a window of 300 leaves 600 spare and sits at y 400, with 200 above it. The
    // result is rounded to whole points.
    const double spare = visible.size.height - m_frame.size.height;
    setFrameOrigin({ std::round(x), std::round(minY(visible) + spare * 2 / 3) });
}

void Window::setStyleMask(std::uint64_t mask)
{
    if (mask == m_styleMask)
        return;
    // The frame keeps its size, so a title bar gained or lost is taken from or given to the
    // content.
    m_styleMask = mask;
    placeContentView();
}

void Window::setLevel(std::int64_t level)
{
    // Remembered even without a number; `ensureWindowNumber` passes it on later.
    m_level = level;
    if (m_windowNumber > 0)
        WindowServer::shared().setWindowLevel(m_windowNumber, level);
}

// Views --------------------------------------------------------------------------------------------

void Window::setContentView(const Ref<View>& view)
{
    // A first responder inside the outgoing content gives way to the window without being asked.
    // This has to happen before the swap, while the old tree still shows that the responder
    // belongs to it.
    if (const Ref<View>& old = contentView(); old && firstResponder() && old != view) {
        if (Ref<View> responder = objectCast<View>(firstResponder()); responder && responder->isDescendantOf(*old))
            _resetFirstResponder();
    }
    m_frameView->setContentView(view);
}

void Window::addTitlebarAccessoryViewController(const Ref<Object>& controller)
{
    // Objects of another class, and controllers already added, are ignored without notice.
    Ref<TitlebarAccessoryViewController> accessory = objectCast<TitlebarAccessoryViewController>(controller);
    if (!accessory || std::find(m_accessories.begin(), m_accessories.end(), controller) != m_accessories.end())
        return;
    Ref<Window> keep = selfAs<Window>();
    // The appearance notices are sent only while the window is visible; for a hidden window
    // `orderWindow` sends them when it comes on screen. "Will" comes before the accessory is in
    // the list, "did" after it is laid out.
    if (m_visible)
        accessory->viewWillAppear();
    m_accessories.push_back(controller);
    titlebarAccessoriesChanged();
    if (m_visible)
        accessory->viewDidAppear();
}

void Window::removeTitlebarAccessoryViewControllerAtIndex(std::size_t index)
{
    // An index past the end is ignored.
    if (index >= m_accessories.size())
        return;
    Ref<Window> keep = selfAs<Window>();
    // A reference of its own: erasing the list's entry may release the last other one, and the
    // controller is still needed below.
    Ref<TitlebarAccessoryViewController> accessory = objectCast<TitlebarAccessoryViewController>(m_accessories[index]);
    if (m_visible)
        accessory->viewWillDisappear();
    m_accessories.erase(m_accessories.begin() + static_cast<std::ptrdiff_t>(index));
    // Asked first so that a view which was never loaded is not loaded just to be removed.
    if (accessory->isViewLoaded())
        accessory->view()->removeFromSuperview();
    titlebarAccessoriesChanged();
    if (m_visible)
        accessory->viewDidDisappear();
}

void Window::titlebarAccessoriesChanged()
{
    // Accessories below the title take their height from the content.
    placeContentView();
}

void Window::tellAccessories(bool appearing, bool did)
{
    // `appearing` picks the pair of notices and `did` picks which half. `orderWindow` calls this
    // twice, before and after the change. The list is copied because a controller may add or
    // remove accessories as it hears.
    for (const Ref<Object>& object : std::vector<Ref<Object>>(m_accessories)) {
        Ref<TitlebarAccessoryViewController> accessory = objectCast<TitlebarAccessoryViewController>(object);
        if (appearing)
            did ? accessory->viewDidAppear() : accessory->viewWillAppear();
        else
            did ? accessory->viewDidDisappear() : accessory->viewWillDisappear();
    }
}

void Window::setToolbar(const Ref<Toolbar>& toolbar)
{
    if (toolbar == m_toolbar)
        return;
    Ref<Window> keep = selfAs<Window>();
    // Measured while the old toolbar still counts, because the conversion depends on the present
    // title bar area.
    const Rect content = contentRectForFrameRect(m_frame);
    if (m_toolbar) {
        m_toolbar->_toolbarView()->removeFromSuperview();
        m_toolbar->setWindow(nullptr);
    }
    m_toolbar = toolbar;
    if (m_toolbar) {
        // A toolbar serves one window. The other window must let go before this one is set as its
        // owner, since letting go sets the toolbar's window to null.
        if (Ref<Window> other = m_toolbar->window())
            other->setToolbar(nullptr);
        m_toolbar->setWindow(keep);
    }
    // Lays out the title bar with the new toolbar, so the conversion that follows works with the
    // new height.
    toolbarChanged();
    // The content keeps its size: the frame grows or shrinks below the title.
    const Rect frame = frameRectForContentRect(content);
    // With a toolbar that adds 40 points, the frame grows by 40 and its origin drops by 40, so the
    // top edge stays.
    setFrame({ { m_frame.origin.x, maxY(m_frame) - frame.size.height }, { m_frame.size.width, frame.size.height } },
        m_visible);
    // Places the content against the frame `setFrame` arrived at, which the limits or the delegate
    // may have altered.
    placeContentView();
}

void Window::toggleToolbarShown(const Ref<Object>&)
{
    if (!m_toolbar)
        return;
    // Taken before the visibility changes, for the same reason as in `setToolbar`: afterwards the
    // conversion may answer with another height.
    const Rect content = contentRectForFrameRect(m_frame);
    m_toolbar->setVisible(!m_toolbar->isVisible());
    const Rect frame = frameRectForContentRect(content);
    setFrame({ { m_frame.origin.x, maxY(m_frame) - frame.size.height }, { m_frame.size.width, frame.size.height } },
        m_visible);
    placeContentView();
}

void Window::toolbarChanged()
{
    placeContentView();
}

void Window::viewLeftWindow(View& view)
{
    // Drops what the window remembers of a departing subtree. A first responder in it is replaced
    // by the window without being asked.
    if (Ref<View> responder = objectCast<View>(firstResponder()); responder && responder->isDescendantOf(view))
        _resetFirstResponder();
    // Later drags and the release then find no target, so they do not reach a view that has left.
    if (Ref<View> down = m_mouseDownView.lock(); down && down->isDescendantOf(view))
        m_mouseDownView.reset();
}

// Ordering, key and main -----------------------------------------------------------------------------

void Window::orderWindow(WindowOrderingMode mode, std::int64_t relativeTo)
{
    // Ordering out can drop the on-screen list's reference, which may be the last one; this one
    // carries the window to the end of the call.
    Ref<Window> keep = selfAs<Window>();
    if (mode == WindowOrderingMode::Out) {
        // Ordering out a hidden window does nothing, so it sends no notices.
        if (!m_visible)
            return;
        tellAccessories(false, false);
        // Cleared before the server, the children and the application are told, so an order out
        // that comes back in here returns at once and `flush` sends no more pixels.
        m_visible = false;
        WindowServer::shared().orderWindow(m_windowNumber, mode, 0);
        // Children go out with their parent but stay in its list.
        for (const Ref<Window>& child : std::vector<Ref<Window>>(m_childWindows))
            child->orderOut(nullptr);
        std::erase(windowsOnScreen(), keep);
        if (Ref<Application> app = Application::sharedIfExists())
            app->windowOrderedOut(*this);
        tellAccessories(false, true);
        return;
    }
    ensureWindowNumber();
    // Any ordering onto the screen ends the miniaturized state, so `deminiaturize` need not clear
    // it.
    m_miniaturized = false;
    WindowServer::shared().orderWindow(m_windowNumber, mode, relativeTo);
    // The parent may have passed its visible children, so each is put above it again by number.
    // Hidden children stay hidden.
    for (const Ref<Window>& child : std::vector<Ref<Window>>(m_childWindows)) {
        if (child->isVisible())
            child->orderWindow(WindowOrderingMode::Above, m_windowNumber);
    }
    // Noted now because `m_visible` is set below, and the closing "did appear" still needs to
    // know.
    const bool appearing = !m_visible;
    if (appearing)
        tellAccessories(true, false);
    if (!m_visible) {
        m_visible = true;
        windowsOnScreen().push_back(keep);
        // While hidden, the window may have missed a change of the screen's scale.
        if (m_lastBackingScale != backingScaleFactor())
            screenConfigurationChanged();
        // Everything is marked dirty so that the display below ends in a `flush`, which gives the
        // server its pixels. That works only once `m_visible` is set.
        invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
    }
    displayIfNeeded();
    if (appearing)
        tellAccessories(true, true);
}

void Window::orderFront(const Ref<Object>&)
{
    orderWindow(WindowOrderingMode::Above, 0);
}

void Window::orderBack(const Ref<Object>&)
{
    orderWindow(WindowOrderingMode::Below, 0);
}

void Window::orderOut(const Ref<Object>&)
{
    orderWindow(WindowOrderingMode::Out, 0);
}

void Window::makeKeyAndOrderFront(const Ref<Object>& sender)
{
    // Has to come first: a window must be visible before `canBecomeMainWindow` agrees.
    orderFront(sender);
    makeKeyWindow();
    if (canBecomeMainWindow())
        makeMainWindow();
}

void Window::makeKeyWindow()
{
    // Key and main windows are the application's to keep: with none, no window becomes either.
    Ref<Application> app = Application::sharedIfExists();
    if (app && canBecomeKeyWindow())
        app->setKeyWindow(selfAs<Window>());
}

void Window::makeMainWindow()
{
    Ref<Application> app = Application::sharedIfExists();
    if (app && canBecomeMainWindow())
        app->setMainWindow(selfAs<Window>());
}

bool Window::isKeyWindow() const
{
    // Without an application no window is key.
    Ref<Application> app = Application::sharedIfExists();
    return app && app->keyWindow().get() == this;
}

bool Window::isMainWindow() const
{
    Ref<Application> app = Application::sharedIfExists();
    return app && app->mainWindow().get() == this;
}

bool Window::canBecomeKeyWindow() const
{
    // Either a title bar or the ability to resize is enough; a window with neither takes no keys.
    return (m_styleMask & (WindowStyleMask::Titled | WindowStyleMask::Resizable)) != 0;
}

bool Window::canBecomeMainWindow() const
{
    // Stricter than for key: a hidden window may become key but not main.
    return m_visible && canBecomeKeyWindow();
}

void Window::becomeKeyWindow()
{
    // The initial view gets the focus only when the window itself holds it. A view that had it
    // when the window stopped being key keeps it.
    if (Ref<Responder> responder = firstResponder(); !responder || responder.get() == this) {
        if (Ref<View> initial = initialFirstResponder())
            makeFirstResponder(initial);
    }
    m_frameView->_windowChangedKeyState();
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
    postNotice(WindowDidBecomeKeyNotification);
    trackPointerAtRest();
}

void Window::resignKeyWindow()
{
    m_frameView->_windowChangedKeyState();
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
    postNotice(WindowDidResignKeyNotification);
    trackPointerAtRest();
}

void Window::becomeMainWindow()
{
    postNotice(WindowDidBecomeMainNotification);
}

void Window::resignMainWindow()
{
    postNotice(WindowDidResignMainNotification);
}

void Window::miniaturize(const Ref<Object>&)
{
    if (m_miniaturized || !(m_styleMask & WindowStyleMask::Miniaturizable))
        return;
    Ref<Window> keep = selfAs<Window>();
    // Clears nothing but visibility, so the flag can be set right after it; the notice goes out
    // once the window has left the screen.
    orderOut(nullptr);
    m_miniaturized = true;
    postNotice(WindowDidMiniaturizeNotification);
}

void Window::deminiaturize(const Ref<Object>&)
{
    if (!m_miniaturized)
        return;
    Ref<Window> keep = selfAs<Window>();
    // Clears `m_miniaturized` on its way through `orderWindow`.
    makeKeyAndOrderFront(nullptr);
    postNotice(WindowDidDeminiaturizeNotification);
}

void Window::addChildWindow(const Ref<Window>& child, WindowOrderingMode place)
{
    if (!child || child.get() == this || place == WindowOrderingMode::Out)
        return;
    // Walks up from this window and refuses a child that is already an ancestor. If A holds B,
    // adding A to B would make a ring, and the walks over children when moving or ordering would
    // never end.
    for (Ref<Window> ancestor = selfAs<Window>(); ancestor; ancestor = ancestor->parentWindow()) {
        if (ancestor == child)
            return;
    }
    // A child has one parent. Adding a child this window already has takes it out first and puts
    // it at the end of the list, without a duplicate.
    if (Ref<Window> oldParent = child->parentWindow())
        oldParent->removeChildWindow(child);
    m_childWindows.push_back(child);
    child->m_parentWindow = selfAs<Window>();
    // Under a hidden parent the child is only recorded, not ordered.
    if (m_visible)
        child->orderWindow(place, m_windowNumber);
}

void Window::removeChildWindow(const Ref<Window>& child)
{
    if (!child || child->parentWindow().get() != this)
        return;
    // Only the link is cut: the child stays on screen where it is.
    child->m_parentWindow.reset();
    std::erase(m_childWindows, child);
}

void Window::performClose(const Ref<Object>&)
{
    // The way a user closes a window: it needs the closable style, and the delegate may refuse.
    // `close` asks neither.
    if (!(m_styleMask & WindowStyleMask::Closable)) {
        WindowServer::shared().beep();
        return;
    }
    if (WindowDelegate* d = delegateInterface()) {
        Ref<Object> keep = delegate();
        if (!d->windowShouldClose(*this))
            return;
    }
    close();
}

void Window::close()
{
    // Closing means a notice, sent while the window can still be on screen, and then an order out.
    // The object itself lives as long as someone holds it.
    Ref<Window> keep = selfAs<Window>();
    postNotice(WindowWillCloseNotification);
    if (m_attachedSheet)
        endSheet(m_attachedSheet, ModalResponse::Abort);
    orderOut(nullptr);
}

// First responder ----------------------------------------------------------------------------------

Ref<Responder> Window::firstResponder() const
{
    // The first responder is held weakly, so when it is destroyed the window takes its place
    // without any call.
    if (Ref<Responder> responder = m_firstResponder.lock())
        return responder;
    // Null only while the window itself is being destroyed.
    return std::static_pointer_cast<Responder>(std::const_pointer_cast<Object>(weak_from_this().lock()));
}

bool Window::makeFirstResponder(const Ref<Responder>& responder)
{
    Ref<Window> keep = selfAs<Window>();
    Ref<Responder> current = firstResponder();
    // Null asks for the window itself, which is how `endEditing` gives up the focus.
    const Ref<Responder> target = responder ? responder : selfAs<Responder>();
    if (current == target)
        return true;
    // The window holds its first responder weakly: anything else would be released under it.
    if (target.get() != this && target != m_fieldEditor) {
        // Apart from the window and its shared field editor, only a view that is in this window
        // now may take the focus.
        auto view = objectCast<View>(target);
        if (!view || view->window().get() != this)
            return false;
    }
    // Observers of "firstResponder" hear of every attempt that may change it.
    struct Notice {
        // Pairs the two change notices by scope: whichever return is taken below, the second goes
        // out once the focus has settled.
        Window& window;
        explicit Notice(Window& w)
            : window(w)
        {
            window.willChangeValueForKey("firstResponder");
        }
        ~Notice() { window.didChangeValueForKey("firstResponder"); }
    } notice(*this);
    if (current && current.get() != this) {
        current->_willAttemptResignFirstResponder();
        // A refusal leaves the old responder in place and the new one is never asked.
        if (!current->resignFirstResponder())
            return false;
    }
    if (target.get() == this) {
        _setFirstResponder(nullptr);
        return true;
    }
    // Between the old responder's resigning and the new one's becoming, the window holds the
    // focus, so a responder that hands the focus on while it becomes finds the window there.
    m_firstResponder = selfAs<Responder>();
    if (!target->acceptsFirstResponder() || !target->becomeFirstResponder()) {
        // The old one has resigned; the window takes its place.
        if (firstResponder().get() == this)
            _setFirstResponder(nullptr);
        return false;
    }
    // The target took the focus and handed it on while becoming first responder. The attempt still
    // succeeded, and setting the target now would undo its choice.
    if (firstResponder().get() != this)
        return true;
    _setFirstResponder(target);
    return true;
}

void Window::_setFirstResponder(const Ref<Responder>& responder)
{
    // Sets the focus without asking anyone; null stands for the window.
    m_firstResponder = responder ? responder : selfAs<Responder>();
}

void Window::_resetFirstResponder()
{
    m_firstResponder = selfAs<Responder>();
}

bool Window::_processKeyboardUIKey(const Ref<Event>& event)
{
    if (!event || event->type() != EventType::KeyDown)
        return false;
    const std::string& key = event->charactersIgnoringModifiers();
    const bool shift = event->modifierFlags() & ModifierFlag::Shift;
    // Going back arrives either as a character of its own or as a tab with Shift; both select the
    // previous view. A tab counts as handled even when there is nowhere to go.
    if (key == "\t" || key == "\x19") {
        if (key == "\x19" || shift)
            selectPreviousKeyView(nullptr);
        else
            selectNextKeyView(nullptr);
        return true;
    }
    if (key == " ") {
        const Selector click("performClick:");
        // Climbs from the focused view to the first responder that can be clicked, stopping short
        // of the window. When none can, the key is left unhandled.
        for (Ref<Responder> r = firstResponder(); r && r.get() != this; r = r->nextResponder()) {
            if (r->respondsToSelector(click)) {
                r->perform(click, self());
                return true;
            }
        }
    }
    return false;
}

void Window::keyDown(const Ref<Event>& event)
{
    if (!_processKeyboardUIKey(event))
        Responder::keyDown(event);
}

Ref<View> Window::currentKeyView() const
{
    // While a field editor edits for a view, the loop goes on from that view.
    Ref<View> current = objectCast<View>(firstResponder());
    if (Ref<TextView> editor = objectCast<TextView>(current); editor && editor->isFieldEditor()) {
        if (Ref<View> edited = objectCast<View>(editor->delegate()))
            return edited;
    }
    return current;
}

void Window::selectNextKeyView(const Ref<Object>&)
{
    Ref<View> current = currentKeyView();
    Ref<View> next = current ? current->nextValidKeyView() : nullptr;
    // With no view focused, the loop starts at the initial view itself, or at the next valid one
    // after it when it cannot take keys.
    if (!current) {
        Ref<View> initial = initialFirstResponder();
        next = initial && initial->canBecomeKeyView() ? initial : initial ? initial->nextValidKeyView() : nullptr;
    }
    if (next)
        makeFirstResponder(next);
}

void Window::selectPreviousKeyView(const Ref<Object>&)
{
    Ref<View> current = currentKeyView();
    Ref<View> previous = current ? current->previousValidKeyView() : nullptr;
    // Going backward starts at the view before the initial one, not at the initial one.
    if (!current) {
        Ref<View> initial = initialFirstResponder();
        previous = initial ? initial->previousValidKeyView() : nullptr;
    }
    if (previous)
        makeFirstResponder(previous);
}

void Window::selectKeyViewFollowingView(const Ref<View>& view)
{
    if (Ref<View> next = view ? view->nextValidKeyView() : nullptr)
        makeFirstResponder(next);
}

void Window::selectKeyViewPrecedingView(const Ref<View>& view)
{
    if (Ref<View> previous = view ? view->previousValidKeyView() : nullptr)
        makeFirstResponder(previous);
}

bool Window::becomesKeyOnClick(const View*) const
{
    return true;
}

bool Window::endEditing()
{
    // False when the view being edited refuses to resign, in which case it keeps the focus.
    return makeFirstResponder(nullptr);
}

void Window::endEditingFor(const Ref<Object>& object)
{
    // The focused field editor comes first, as it may be a search field's own; otherwise the
    // shared one is taken.
    Ref<TextView> editor = objectCast<TextView>(firstResponder());
    if (!editor || !editor->isFieldEditor())
        editor = m_fieldEditor;
    // A null object ends whatever session there is; any other ends it only if the editor is
    // working for that object.
    if (!editor || (object && editor->delegate() != object))
        return;
    Ref<Window> keep = selfAs<Window>();
    // Resigning ends the session after asking; when the delegate refuses, it ends all the same.
    if (firstResponder() == editor && !makeFirstResponder(nullptr))
        _setFirstResponder(nullptr);
    editor->endEditingWithoutAsking({});
}

Ref<TextView> Window::fieldEditor(bool create, const Ref<Object>& forObject)
{
    // Search fields bring their own editor; the shared one serves the rest.
    if (Ref<SearchField> field = objectCast<SearchField>(forObject))
        return field->_fieldEditor();
    // Made on first demand and then reused. With `create` false the answer may be null.
    if (!m_fieldEditor && create) {
        m_fieldEditor = TextView::create({});
        m_fieldEditor->setFieldEditor(true);
    }
    return m_fieldEditor;
}

// Events -------------------------------------------------------------------------------------------

void Window::sendEvent(const Ref<Event>& event)
{
    PLAT_ASSERT_MAIN_THREAD();
    if (!event)
        return;
    // A handler may close the window and release it while its event is still being delivered.
    Ref<Window> keep = selfAs<Window>();
    const Point location = event->locationInWindow();
    // Done before the dispatch, so it also runs for events that the cases below drop.
    trackPointer(event);
    switch (event->type()) {
    case EventType::LeftMouseDown:
    case EventType::RightMouseDown:
    case EventType::OtherMouseDown: {
        if (m_ignoresMouseEvents)
            return;
        Ref<View> hit = m_frameView->hitTest(location);
        bool deliver = true;
        if (!isKeyWindow() && canBecomeKeyWindow() && event->type() == EventType::LeftMouseDown
            && becomesKeyOnClick(hit.get())) {
            // A click that activates the window reaches the view only when it takes first mice.
            deliver = hit && hit->acceptsFirstMouse(event);
            // A view that asks for the delay, as a drag source might, gets a key window that is
            // not raised.
            if (hit && hit->shouldDelayWindowOrderingForEvent(event))
                makeKeyWindow();
            else
                makeKeyAndOrderFront(nullptr);
        }
        if (!hit)
            return;
        // The focus moves even when the click only activates the window. If the present responder
        // refuses to resign, the click is still delivered.
        if (hit != firstResponder() && hit->acceptsFirstResponder())
            makeFirstResponder(hit);
        if (!deliver)
            return;
        // Remembered before the handler runs, so drags and releases that arrive while it is
        // running already find their view.
        m_mouseDownView = hit;
        if (event->type() == EventType::LeftMouseDown)
            hit->mouseDown(event);
        else if (event->type() == EventType::RightMouseDown)
            hit->rightMouseDown(event);
        else
            hit->otherMouseDown(event);
        return;
    }
    case EventType::LeftMouseUp:
    case EventType::RightMouseUp:
    case EventType::OtherMouseUp: {
        // The release goes to the view that took the press, wherever the pointer is by now. The
        // memory is cleared before the handler runs.
        Ref<View> target = m_mouseDownView.lock();
        m_mouseDownView.reset();
        if (!target)
            return;
        if (event->type() == EventType::LeftMouseUp)
            target->mouseUp(event);
        else if (event->type() == EventType::RightMouseUp)
            target->rightMouseUp(event);
        else
            target->otherMouseUp(event);
        return;
    }
    case EventType::LeftMouseDragged:
    case EventType::RightMouseDragged:
    case EventType::OtherMouseDragged: {
        // Drags follow the pressed view too, even outside its bounds; without a delivered press
        // they are dropped.
        Ref<View> target = m_mouseDownView.lock();
        if (!target)
            return;
        if (event->type() == EventType::LeftMouseDragged)
            target->mouseDragged(event);
        else if (event->type() == EventType::RightMouseDragged)
            target->rightMouseDragged(event);
        else
            target->otherMouseDragged(event);
        return;
    }
    case EventType::MouseMoved:
        // Sent only when the window asked for moves, and to the first responder, not to the view
        // under the pointer.
        if (m_acceptsMouseMoved && !m_ignoresMouseEvents)
            firstResponder()->mouseMoved(event);
        return;
    case EventType::ScrollWheel:
        // Scrolling goes to the view under the pointer, whichever one has the focus.
        if (Ref<View> hit = m_frameView->hitTest(location))
            hit->scrollWheel(event);
        return;
    case EventType::MouseEntered:
    case EventType::MouseExited:
    case EventType::CursorUpdate: {
        // These belong to the tracking area's owner, which need not be the view under the pointer;
        // an event without an area or owner is dropped.
        Ref<TrackingArea> area = objectCast<TrackingArea>(event->trackingArea());
        Ref<Responder> owner = area ? area->owner() : nullptr;
        if (!owner)
            return;
        if (event->type() == EventType::MouseEntered)
            owner->mouseEntered(event);
        else if (event->type() == EventType::MouseExited)
            owner->mouseExited(event);
        else
            owner->cursorUpdate(event);
        return;
    }
    case EventType::KeyDown:
        firstResponder()->keyDown(event);
        return;
    case EventType::KeyUp:
        firstResponder()->keyUp(event);
        return;
    case EventType::FlagsChanged:
        firstResponder()->flagsChanged(event);
        return;
    default:
        return;
    }
}

Ref<Event> Window::nextEvent(EventMask mask, double untilDate, std::string_view mode, Dequeue dequeue)
{
    // The queue is shared and is not told which window asks, so the event returned may be meant
    // for another one.
    return EventQueue::shared().nextEvent(mask, untilDate, mode, dequeue);
}

bool Window::performKeyEquivalent(const Ref<Event>& event)
{
    return m_frameView->performKeyEquivalent(event);
}

void Window::invalidateCursorRectsForView(const Ref<View>&)
{
    // One flag covers the whole tree: a change in one view makes the next `cursorAtPoint` collect
    // the rectangles of every view again.
    m_cursorRectsValid = false;
}

void Window::resetCursorRects()
{
    // Set before the walk, so a view that invalidates during it leaves the flag down and causes
    // another round later.
    m_cursorRectsValid = true;
    std::function<void(View&)> reset = [&](View& view) {
        // The old rectangles go first, or each round would add to the last.
        view.discardCursorRects();
        view.resetCursorRects();
        for (const Ref<View>& sub : std::vector<Ref<View>>(view.subviews()))
            reset(*sub);
    };
    reset(*m_frameView);
}

Ref<Cursor> Window::cursorAtPoint(Point point)
{
    if (!m_cursorRectsEnabled)
        return nullptr;
    if (!m_cursorRectsValid)
        resetCursorRects();
    // Starts at the deepest view under the point and climbs, so a subview's cursor wins over its
    // superview's. Each view tests the point in its own coordinates.
    for (Ref<View> view = m_frameView->hitTest(point); view; view = view->superview()) {
        const Point local = view->convertPointFromView(point, nullptr);
        const std::vector<CursorRect>& rects = view->cursorRects();
        // Later rects lie on top of earlier ones.
        for (auto it = rects.rbegin(); it != rects.rend(); ++it) {
            if (containsPoint(it->rect, local))
                return it->cursor;
        }
    }
    return nullptr;
}

// Look ---------------------------------------------------------------------------------------------

void Window::setTitle(std::string title)
{
    m_title = std::move(title);
    m_frameView->layoutTitleBar();
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
}

void Window::setTitleVisibility(TitleVisibility visibility)
{
    m_titleVisibility = visibility;
    m_frameView->layoutTitleBar();
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
}

void Window::setAlphaValue(double alpha)
{
    // `std::clamp` would let a NaN through, so that becomes fully opaque; 1.5 becomes 1 and -0.2
    // becomes 0.
    m_alpha = std::clamp(std::isnan(alpha) ? 1.0 : alpha, 0.0, 1.0);
    // Servers read the alpha from the window's description when its pixels come.
    flush();
}

void Window::setHasShadow(bool shadow)
{
    m_hasShadow = shadow;
    // No pixel of the window itself changes, so the backing is sent again without a redraw.
    flush();
}

Ref<ColorSpace> Window::colorSpace() const
{
    return ColorSpace::sRGB();
}

Ref<Color> Window::backgroundColor() const
{
    if (m_backgroundColor)
        return m_backgroundColor;
    // Worked out on each call, so the default follows a change of appearance. Without any
    // appearance the light colour is used.
    const Ref<Appearance> appearance = effectiveAppearance();
    return Color::systemColorNamed(
        "windowBackgroundColor", appearance && appearance->isDark() ? ColorLook::Dark : ColorLook::Light);
}

void Window::setBackgroundColor(Ref<Color> color)
{
    m_backgroundColor = std::move(color);
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
}

void Window::setAppearance(Ref<Appearance> appearance)
{
    m_appearance = std::move(appearance);
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
}

Ref<Appearance> Window::effectiveAppearance() const
{
    return m_appearance ? m_appearance : Appearance::current();
}

// Frame autosave -----------------------------------------------------------------------------------

std::string Window::frameDefaultsKey(std::string_view name)
{
    // Saving and reading both build their key here, which keeps them on the same entry.
    return "NSWindow Frame " + std::string(name);
}

bool Window::setFrameAutosaveName(std::string name)
{
    if (name == m_autosaveName)
        return true;
    if (!name.empty()) {
        // Two windows under one name would overwrite each other's frame, so a name in use is
        // refused and the old name stays.
        for (const Ref<Window>& other : allWindows()) {
            if (other.get() != this && other->m_autosaveName == name)
                return false;
        }
    }
    m_autosaveName = std::move(name);
    // An empty name turns autosaving off and leaves stored frames alone.
    if (m_autosaveName.empty())
        return true;
    // A usable saved frame wins over the present one; only without it is the present frame stored
    // as the first entry.
    if (!setFrameUsingName(m_autosaveName))
        saveFrameUsingName(m_autosaveName);
    return true;
}

void Window::saveFrameUsingName(std::string_view name) const
{
    if (!name.empty())
        UserDefaults::standardUserDefaults()->setObject(Value(stringWithSavedFrame()), frameDefaultsKey(name));
}

void Window::saveAutosaveFrame() const
{
    // `setFrame` calls this after each real change, so a window without a name must cost nothing.
    if (!m_autosaveName.empty())
        saveFrameUsingName(m_autosaveName);
}

bool Window::setFrameUsingName(std::string_view name)
{
    if (name.empty())
        return false;
    const std::optional<std::string> saved = UserDefaults::standardUserDefaults()->stringForKey(frameDefaultsKey(name));
    return saved && setFrameFromString(*saved);
}

std::string Window::stringWithSavedFrame() const
{
    Ref<Screen> s = screen();
    const Rect screenFrame = s ? s->frame() : Rect {};
    // A window at (100, 200), 400 by 300, on a screen of 1440 by 900 at the origin gives 100, 200,
    // 400, 300, 0, 0, 1440, 900. Without a screen the last four are zero.
    const double numbers[8] = { m_frame.origin.x, m_frame.origin.y, m_frame.size.width, m_frame.size.height,
        screenFrame.origin.x, screenFrame.origin.y, screenFrame.size.width, screenFrame.size.height };
    std::string text;
    for (double n : numbers) {
        if (!text.empty())
            text += ' ';
        text += formatReal(n);
    }
    return text;
}

bool Window::setFrameFromString(std::string_view text)
{
    // Four numbers (the frame) or eight (and the screen's frame), separated by spaces; the text
    // comes from the defaults, so anything else is refused.
    std::vector<double> numbers;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    // The bound lets a ninth number in, so that too long a text fails the count below and is not
    // cut to its first eight.
    while (p < end && numbers.size() <= 8) {
        while (p < end && *p == ' ')
            ++p;
        if (p == end)
            break;
        double value {};
        // Needs no terminating zero and ignores the locale. It does accept infinities and NaN,
        // hence the test for finite values; the test for a following space refuses text such as
        // "12px".
        auto [next, ec] = std::from_chars(p, end, value);
        if (ec != std::errc {} || !std::isfinite(value) || (next < end && *next != ' '))
            return false;
        numbers.push_back(value);
        p = next;
    }
    if (numbers.size() != 4 && numbers.size() != 8)
        return false;
    // Zero and negative sizes are refused, as are sides above a million points, before they can
    // reach the backing bitmap.
    if (!(numbers[2] > 0) || !(numbers[3] > 0) || numbers[2] > 1e6 || numbers[3] > 1e6)
        return false;
    // The screen's numbers are checked for form only. The frame passes through the usual limits,
    // so the result may differ from the text.
    setFrame(makeRect(numbers[0], numbers[1], numbers[2], numbers[3]), true);
    return true;
}

// Sheets -------------------------------------------------------------------------------------------

void Window::beginSheet(const Ref<Window>& sheet, std::function<void(std::int64_t)> completion)
{
    // One sheet at a time: while one is attached, another is ignored and its completion is not
    // kept.
    if (!sheet || sheet.get() == this || m_attachedSheet)
        return;
    m_attachedSheet = sheet;
    m_sheetCompletion = std::move(completion);
    sheet->m_sheetParent = selfAs<Window>();
    postNotice(WindowWillBeginSheetNotification);
    const Rect content
        = convertRectToScreen(contentRectForFrameRect(makeRect(0, 0, m_frame.size.width, m_frame.size.height)));
    // Centres the sheet and hangs it from the top of the content, just below the title bar area.
    // Content with its middle at x 500 and its top at 700 puts a sheet of 300 by 200 at (350,
    // 500).
    sheet->setFrameOrigin(
        { midX(content) - sheet->frame().size.width / 2, maxY(content) - sheet->frame().size.height });
    sheet->orderWindow(WindowOrderingMode::Above, m_windowNumber > 0 ? m_windowNumber : 0);
    sheet->makeKeyWindow();
}

void Window::endSheet(const Ref<Window>& sheet, std::int64_t returnCode)
{
    if (!sheet || sheet != m_attachedSheet)
        return;
    Ref<Window> keep = selfAs<Window>();
    // Taken out of the member before it is called, so a completion that begins another sheet does
    // not overwrite the function being run. A moved-from function has no certain state, hence the
    // explicit null.
    auto completion = std::move(m_sheetCompletion);
    m_sheetCompletion = nullptr;
    m_attachedSheet = nullptr;
    sheet->m_sheetParent.reset();
    sheet->orderOut(nullptr);
    postNotice(WindowDidEndSheetNotification);
    if (completion)
        completion(returnCode);
    if (m_visible)
        makeKeyWindow();
}

// Screen and backing -------------------------------------------------------------------------------

Ref<Screen> Window::screen() const
{
    // A frame that lies on no screen falls back to the main one; with no screens at all the result
    // may be null, and `backingScaleFactor` then answers 1.
    if (Ref<Screen> s = Screen::screenForRect(m_frame))
        return s;
    return Screen::mainScreen();
}

double Window::backingScaleFactor() const
{
    Ref<Screen> s = screen();
    return s ? s->backingScaleFactor() : 1.0;
}

Rect Window::convertRectToScreen(const Rect& rect) const
{
    // Window coordinates start at the frame's origin: with the frame at (100, 50), the point (10,
    // 10) is (110, 60) on the screen.
    return offsetRect(rect, m_frame.origin.x, m_frame.origin.y);
}

Rect Window::convertRectFromScreen(const Rect& rect) const
{
    return offsetRect(rect, -m_frame.origin.x, -m_frame.origin.y);
}

Point Window::convertPointToScreen(Point point) const
{
    // Passed as a rectangle without size, since only the origin is shifted.
    return convertRectToScreen({ point, {} }).origin;
}

Point Window::convertPointFromScreen(Point point) const
{
    return convertRectFromScreen({ point, {} }).origin;
}

Rect Window::convertRectToBacking(const Rect& rect) const
{
    const double scale = backingScaleFactor();
    // At a scale of 2, the rectangle (1, 2, 3, 4) becomes (2, 4, 6, 8) in pixels.
    return AffineTransform::scaling(scale, scale).apply(rect);
}

Rect Window::convertRectFromBacking(const Rect& rect) const
{
    const double scale = backingScaleFactor();
    return AffineTransform::scaling(1 / scale, 1 / scale).apply(rect);
}

Rect Window::backingAlignedRect(const Rect& rect, AlignmentOptions options) const
{
    // Rounds in pixels and converts back, so results can be fractions of a point. At a scale of 2,
    // an edge at 10.3 is 20.6 pixels; rounded to 21, it comes back as 10.5.
    return convertRectFromBacking(alignRectToPixels(convertRectToBacking(rect), options));
}

void Window::screenConfigurationChanged()
{
    const double scale = backingScaleFactor();
    // An unchanged scale costs nothing, so this can be called for any change of screens.
    if (scale == m_lastBackingScale)
        return;
    m_lastBackingScale = scale;
    // Its pixels were drawn for the old scale. The layers are then told, parents before children,
    // and the whole window is marked for the next display.
    m_backing = nullptr;
    std::function<void(View&)> tellLayers = [&](View& view) {
        if (const Ref<Layer>& layer = view.layer())
            layer->windowBackingScaleChanged(*this, scale);
        for (const Ref<View>& sub : std::vector<Ref<View>>(view.subviews()))
            tellLayers(*sub);
    };
    tellLayers(*m_frameView);
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
    NotificationCenter::defaultCenter()->post(WindowDidChangeBackingPropertiesNotification, self());
}

// Drawing ------------------------------------------------------------------------------------------

void Window::invalidate(const Rect& baseRect)
{
    // Keeps one rectangle that covers all dirty parts, clipped to the window. Marks at (0, 0) and
    // (90, 90), each 10 by 10, join into one of 100 by 100, so what lies between is redrawn too.
    const Rect part = intersectionRect(baseRect, makeRect(0, 0, m_frame.size.width, m_frame.size.height));
    if (!isEmpty(part))
        m_invalidRect = isEmpty(m_invalidRect) ? part : unionRect(m_invalidRect, part);
}

void Window::display()
{
    invalidate(makeRect(0, 0, m_frame.size.width, m_frame.size.height));
    displayIfNeeded();
}

void Window::displayIfNeeded()
{
    Ref<Window> keepAlive = selfAs<Window>();
    // Layout goes first because it can itself mark parts dirty, which the test below must see.
    m_frameView->layoutSubtreeIfNeeded();
    if (isEmpty(m_invalidRect))
        return;
    Ref<Window> keep = selfAs<Window>();
    const double scale = backingScaleFactor();
    // Rounded up so that a fractional size still has pixels for its last strip: 100.5 points at a
    // scale of 1 need 101 pixels.
    const auto pixelsWide = static_cast<std::size_t>(std::ceil(m_frame.size.width * scale));
    const auto pixelsHigh = static_cast<std::size_t>(std::ceil(m_frame.size.height * scale));
    if (!m_backing || m_backing->width() != pixelsWide || m_backing->height() != pixelsHigh) {
        m_backing = Bitmap::create(pixelsWide, pixelsHigh);
        // A new bitmap holds nothing of the old drawing, so a partial redraw would leave gaps.
        m_invalidRect = makeRect(0, 0, m_frame.size.width, m_frame.size.height);
    }
    // Taken and cleared before drawing, so a view that invalidates while it draws is kept for the
    // next round and not lost.
    const Rect dirty = m_invalidRect;
    m_invalidRect = {};
    if (!m_backing)
        return;
    Ref<GraphicsContext> context = GraphicsContext::create(m_backing);
    GraphicsContext::push(context);
    // Scaled before clipping, because the dirty rectangle is in points.
    context->scale(scale, scale);
    context->clipToRect(dirty);
    drawView(*m_frameView, *context, dirty);
    GraphicsContext::pop();
    flush();
}

void Window::drawView(View& view, GraphicsContext& context, const Rect& baseDirty)
{
    // Hidden and empty views take their whole subtree with them.
    if (view.isHidden() || isEmpty(view.frame()))
        return;
    Ref<View> keep = view.selfAs<View>();
    // The dirty part arrives in window coordinates and is turned into the view's own at each
    // level.
    const Rect local = view.convertRectFromView(baseDirty, nullptr);
    const Rect part = intersectionRect(local, view.bounds());
    // Cleared before `drawRect`, so a view can ask for another round from inside it.
    view.clearNeedsDisplay();
    if (isEmpty(part))
        return;
    context.saveGraphicsState();
    // Transforms, clips and alpha add up on the way down the tree; the saved state undoes them
    // before the next sibling draws. A view at alpha 0.5 inside another at 0.5 shows at 0.25.
    context.concatCTM(view.transformToSuperview());
    context.clipToRect(view.bounds());
    context.setAlpha(context.alpha() * view.alphaValue());
    // A layer does the rendering and calls back for the view's own content at the point where it
    // belongs.
    if (const Ref<Layer>& layer = view.layer())
        layer->renderInContext(context, [&view, part] { view.drawRect(part); });
    else
        view.drawRect(part);
    // Subviews draw only what shows through this view's bounds, so a document inside a clip view
    // is asked for its visible part alone.
    const Rect childDirty = intersectionRect(baseDirty, view.convertRectToView(part, nullptr));
    // In list order, so later subviews cover earlier ones. The copy guards against views that
    // change the list while drawing.
    for (const Ref<View>& sub : std::vector<Ref<View>>(view.subviews()))
        drawView(*sub, context, childDirty);
    // Runs after the subviews but inside this view's own clip and alpha.
    view.drawAboveSubviews(part);
    context.restoreGraphicsState();
}

void Window::flush()
{
    // Does nothing while flushing is suspended, the window is hidden, or it has no number or
    // pixels. Drawing into the backing goes on in the meantime, so a later flush sends the latest
    // state.
    if (m_redrawSuspensions == 0 && m_visible && m_windowNumber > 0 && m_backing)
        WindowServer::shared().flushWindow(m_windowNumber, m_backing);
}

bool Window::snapshot(const std::string& path, Error* error)
{
    // Draws everything anew. The backing does not depend on being visible, so a window that was
    // never shown can be written too.
    display();
    if (!m_backing) {
        setError(error, Error::make("UIErrorDomain", 1, "The window \"" + m_title + "\" has no pixels to write."));
        return false;
    }
    return m_backing->writePNG(path, error);
}

Window::RedrawSuspension::RedrawSuspension(Window& window)
    : m_window(window.selfAs<Window>())
{
    // Counted, so suspensions can nest; each one also keeps the window alive until it ends.
    ++m_window->m_redrawSuspensions;
}

Window::RedrawSuspension::~RedrawSuspension()
{
    // Only the last suspension to end sends the pixels, in one flush for all that was drawn
    // meanwhile.
    if (--m_window->m_redrawSuspensions == 0)
        m_window->flush();
}

void Window::update()
{
    // Posts a notice and nothing more; drawing is left to `displayIfNeeded`.
    NotificationCenter::defaultCenter()->post(WindowDidUpdateNotification, self());
}

} // namespace plat
