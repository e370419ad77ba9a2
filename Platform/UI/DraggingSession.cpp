/*
 * Runs a drag as a nested event loop that lasts from View::dragImage until the session has ended.
 * begin checks the arguments, measures where the image was grabbed and stores the session in two
 * static slots: the current one, which keeps a second drag from starting, and the last one, which
 * outlives the drag. run turns each pointer event into moveTo, which looks up the view under the
 * pointer and tells source and destination; end settles the drop and then tells the source.
 * Destinations read the session itself through DraggingInfo, so its fields have to be up to date
 * before a destination is called.
 */
#include "Platform/UI/DraggingSession.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Threading.h"
#include "Platform/Graphics/Image.h"
#include "Platform/UI/Application.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>

namespace plat {

PLAT_DEFINE_CLASS(DraggingSession)

// Destination and source defaults ----------------------------------------------------------------

DragOperation DraggingDestination::draggingEntered(DraggingInfo&)
{
    return DragOperationMask::None;
}

DragOperation DraggingDestination::draggingUpdated(DraggingInfo& info)
{
    // A destination that answers only in draggingEntered keeps that answer while the pointer moves
    // inside it.
    return info._lastDragDestinationOperation();
}

void DraggingDestination::draggingExited(DraggingInfo&)
{
}

bool DraggingDestination::prepareForDragOperation(DraggingInfo&)
{
    // Agreeing here leaves the decision to performDragOperation.
    return true;
}

bool DraggingDestination::performDragOperation(DraggingInfo&)
{
    // The drop counts as refused, so the session calls draggingExited instead of
    // concludeDragOperation and reports no operation.
    return false;
}

void DraggingDestination::concludeDragOperation(DraggingInfo&)
{
}

void DraggingSource::draggedImageBeganAt(Image&, Point)
{
}

void DraggingSource::draggedImageMovedTo(Image&, Point)
{
}

void DraggingSource::draggedImageEndedAt(Image&, Point, DragOperation)
{
}

// The session ----------------------------------------------------------------------------------

namespace {

    Ref<DraggingSession>& currentSession()
    {
        static Ref<DraggingSession> s_current;
        return s_current;
    }

    Ref<DraggingSession>& lastSession()
    {
        static Ref<DraggingSession> s_last;
        return s_last;
    }

    std::vector<AnimationEffectRecord>& effectRecords()
    {
        static std::vector<AnimationEffectRecord> s_records;
        return s_records;
    }

    // Where the pointer of a mouse event is on the screen.
    Point screenPointOf(const Event& event)
    {
        // Without a window number, or with one that matches no window, the event's location is
        // taken to be in screen points already.
        if (event.windowNumber() != 0) {
            if (Ref<Window> window = Window::windowWithNumber(event.windowNumber()))
                return window->convertPointToScreen(event.locationInWindow());
        }
        return event.locationInWindow();
    }

    DraggingDestination* destinationInterface(const Ref<View>& view)
    {
        // A null view gives a null interface, so callers can pass the result of a failed lookup
        // and test only the pointer they get back.
        return dynamic_cast<DraggingDestination*>(view.get());
    }

} // namespace

Ref<DraggingSession> DraggingSession::current()
{
    return currentSession();
}

Ref<DraggingSession> DraggingSession::last()
{
    return lastSession();
}

Point DraggingSession::draggedImageLocation() const
{
    // The image's corner is the pointer less the grab offset: pointer (120, 90) with offset (20,
    // 10) gives (100, 80). It stays in screen points when no window is under the pointer.
    const Point screenOrigin { m_screenPoint.x - m_grabOffset.width, m_screenPoint.y - m_grabOffset.height };
    Ref<Window> window = m_destinationWindow.lock();
    return window ? window->convertPointFromScreen(screenOrigin) : screenOrigin;
}

DraggingSource* DraggingSession::sourceInterface() const
{
    // The source is held weakly, so it can go away during the drag; each caller asks again and
    // skips the callback on null.
    return dynamic_cast<DraggingSource*>(m_source.lock().get());
}

Ref<DraggingSession> DraggingSession::begin(View& sourceView, const Ref<Image>& image, Point imageLocation,
    const Ref<Event>& event, const Ref<Pasteboard>& pasteboard, const Ref<Object>& source, bool slideBack)
{
    Ref<Window> window = sourceView.window();
    auto* sourceCalls = dynamic_cast<DraggingSource*>(source.get());
    // Refused before anything is stored, so a failed begin leaves both a running drag and the last
    // session as they were.
    if (!window || !image || !event || !pasteboard || !sourceCalls || currentSession())
        return nullptr;
    static std::int64_t s_sequence = 0;
    Ref<DraggingSession> session = makeObject<DraggingSession>();
    session->m_source = source;
    session->m_pasteboard = pasteboard;
    session->m_image = image;
    session->m_slideBack = slideBack;
    session->m_sequenceNumber = ++s_sequence;
    // The image location goes from the view to the window's base coordinates and from there to the
    // screen, the space shared by all windows the drag may cross.
    const Point imageScreen = window->convertPointToScreen(sourceView.convertPointToView(imageLocation, nullptr));
    session->m_screenPoint = screenPointOf(*event);
    // Fixed for the whole drag: pointer (120, 90) and image corner (100, 80) give (20, 10), and
    // each later image position is the pointer less this.
    session->m_grabOffset = { session->m_screenPoint.x - imageScreen.x, session->m_screenPoint.y - imageScreen.y };
    session->m_startScreenPoint = imageScreen;
    session->m_endScreenPoint = imageScreen;
    // Every window here is this application's, so the mask for other applications is never asked.
    session->m_sourceMask = sourceCalls->draggingSourceOperationMaskForLocal(true);
    currentSession() = session;
    lastSession() = session;
    return session;
}

void View::dragImage(const Ref<Image>& image, Point imageLocation, Size, const Ref<Event>& event,
    const Ref<Pasteboard>& pasteboard, const Ref<Object>& source, bool slideBack)
{
    PLAT_ASSERT_MAIN_THREAD();
    // Handlers run inside the loop and may drop the last other reference to this view.
    Ref<View> keep = selfAs<View>();
    if (Ref<DraggingSession> session
        = DraggingSession::begin(*this, image, imageLocation, event, pasteboard, source, slideBack))
        session->run();
}

void DraggingSession::run()
{
    Ref<DraggingSession> keep = selfAs<DraggingSession>();
    if (auto* source = sourceInterface())
        source->draggedImageBeganAt(*m_image, m_startScreenPoint);
    // A first move at the starting point lets the view already under the pointer hear
    // draggingEntered, so a release without any movement still has a destination.
    moveTo(m_screenPoint);
    const EventMask mask = eventMask(EventType::LeftMouseDragged, EventType::LeftMouseUp, EventType::KeyDown);
    for (;;) {
        Ref<Event> event
            = Application::shared()->nextEvent(mask, DistantFuture, EventTrackingRunLoopMode, Dequeue::Yes);
        // Nothing can arrive any more (no input, no timers): the drag cannot go on.
        if (!event) {
            end(true);
            return;
        }
        if (event->type() == EventType::KeyDown) {
            if (event->charactersIgnoringModifiers() == "\x1B") {
                end(true);
                return;
            }
            // Other keys are taken from the queue and dropped while the drag runs.
            continue;
        }
        const Point screenPoint = screenPointOf(*event);
        if (event->type() == EventType::LeftMouseUp) {
            // Letting go where the pointer already was is no move.
            if (screenPoint != m_screenPoint)
                moveTo(screenPoint);
            end(false);
            return;
        }
        moveTo(screenPoint);
    }
}

Ref<View> DraggingSession::destinationAt(Point screenPoint, Ref<Window>& window) const
{
    window = nullptr;
    // Read again at each lookup, so types added to the pasteboard during the drag count from the
    // next move.
    const std::vector<std::string> offered = m_pasteboard->types();
    for (const Ref<Window>& candidate : Application::shared()->orderedWindows()) {
        if (!candidate->isVisible() || candidate->ignoresMouseEvents()
            || !containsPoint(candidate->frame(), screenPoint))
            continue;
        // The frontmost window under the pointer takes the drag, whether or not a view of it wants it.
        window = candidate;
        const Point base = candidate->convertPointFromScreen(screenPoint);
        // Climbs from the deepest view hit to its ancestors and stops at the first that both
        // registered an offered type and implements DraggingDestination. A view that meets only
        // one condition is passed over.
        for (Ref<View> view = candidate->frameView()->hitTest(base); view; view = view->superview()) {
            const auto& wanted = view->registeredDraggedTypes();
            const bool takes = std::any_of(wanted.begin(), wanted.end(), [&](const std::string& type) {
                return std::find(offered.begin(), offered.end(), type) != offered.end();
            });
            if (takes && destinationInterface(view))
                return view;
        }
        // The window stays set although no view was found, so the location is still given in its
        // coordinates.
        return nullptr;
    }
    return nullptr;
}

void DraggingSession::moveTo(Point screenPoint)
{
    m_screenPoint = screenPoint;
    Ref<Window> window;
    Ref<View> view = destinationAt(screenPoint, window);
    // Window and location are stored before the calls below, because destinations read them from
    // the info during those calls.
    m_destinationWindow = window;
    m_location = window ? window->convertPointFromScreen(screenPoint) : screenPoint;
    const Point imageScreen { screenPoint.x - m_grabOffset.width, screenPoint.y - m_grabOffset.height };
    m_endScreenPoint = imageScreen;
    if (auto* source = sourceInterface())
        source->draggedImageMovedTo(*m_image, imageScreen);

    Ref<View> previous = m_destination.lock();
    // The same view gets an update. When both are null, only the source hears the move.
    if (view == previous) {
        if (auto* destination = destinationInterface(view))
            m_lastOperation = destination->draggingUpdated(*this) & m_sourceMask;
        return;
    }
    // The old view is told while it is still the stored destination and its last answer still
    // stands; the location is already the new one.
    if (auto* old = destinationInterface(previous))
        old->draggingExited(*this);
    m_destination = view;
    // Cleared so that the new view does not inherit the old one's answer, and so that None remains
    // when there is no new view.
    m_lastOperation = DragOperationMask::None;
    // The answer is cut down to what the source allows: Copy and Move (17) against a source that
    // offers only Copy (1) is kept as 1.
    if (auto* destination = destinationInterface(view))
        m_lastOperation = destination->draggingEntered(*this) & m_sourceMask;
}

void DraggingSession::end(bool cancelled)
{
    m_cancelled = cancelled;
    Ref<View> view = m_destination.lock();
    DraggingDestination* destination = destinationInterface(view);
    DragOperation done = DragOperationMask::None;
    if (destination) {
        // A destination hears the drag end once: concluded after a drop it performed, exited otherwise.
        if (!cancelled && m_lastOperation != DragOperationMask::None && destination->prepareForDragOperation(*this)
            && destination->performDragOperation(*this)) {
            done = m_lastOperation;
            destination->concludeDragOperation(*this);
        } else {
            destination->draggingExited(*this);
        }
    }
    // The results are stored before the source's last callback, so it can read them from the
    // session.
    m_endedOperation = done;
    m_slidBack = done == DragOperationMask::None && m_slideBack;
    // Cleared after the destination's calls but before the source's: a drag started by the
    // destination while it handles the drop is refused, one started from draggedImageEndedAt can
    // begin.
    currentSession() = nullptr;
    if (auto* source = sourceInterface())
        source->draggedImageEndedAt(*m_image, m_endScreenPoint, done);
}

// Effects --------------------------------------------------------------------------------------

void showAnimationEffect(AnimationEffect effect, Point centerLocation, Size size)
{
    effectRecords().push_back({ effect, centerLocation, size });
}

const std::vector<AnimationEffectRecord>& animationEffects()
{
    // This is the live list, so effects shown later appear in it and clearing empties it for
    // whoever holds the reference.
    return effectRecords();
}

void clearAnimationEffects()
{
    effectRecords().clear();
}

} // namespace plat
