/*
 * Slides views by polling the clock: each slide keeps a start point, an end point and a start
 * time, and every frame recomputes the view's place from them instead of adding steps. A frame
 * books the next one through a delayed perform, so the animation runs only while that chain goes
 * on. `updateTimer` starts or breaks the chain by comparing `m_sliding` with the paused flag and
 * the list of slides, and so has to follow every change to either. It also tells the delegate when
 * the list has run empty.
 */
#include "Framework/Controls/HCSlidingAnimation.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Foundation/AssertionHandler.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/View.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace plat;

HC_DEFINE_CLASS(HCSlidingView)
HC_DEFINE_CLASS(HCSlidingAnimation)

namespace {

constexpr std::string_view SourcePath = "Framework/HCSlidingAnimation";
const Selector ShowNextFrame("showNextFrame:");

} // namespace

// Slide records ------------------------------------------------------------------------------------

Ref<HCSlidingView> HCSlidingView::create(Point location, Point destination, double travelTime)
{
    return makeObject<HCSlidingView>(location, destination, Clock::current().now(), travelTime);
}

HCSlidingView::HCSlidingView(Point location, Point destination, double start, double duration)
    : m_startingLocation(location)
    , m_destination(destination)
    , m_startTime(start)
    , m_duration(duration)
{
}

Point HCSlidingView::position() const
{
    // Progress comes from elapsed time, so late or dropped frames don't lengthen a slide. For a
    // slide from x 0 to 100 lasting 2 seconds, 0.5 seconds in gives t = 0.25, f ≈ 0.146 and x =
    // 15.
    const double t = (Clock::current().now() - m_startTime) / m_duration;
    // Written as a negation so that a NaN progress also gives the starting point.
    if (!(t > 0))
        return m_startingLocation;
    // Gives the destination itself, unrounded. A destination with a fraction could otherwise never
    // equal the position, and `updateViewPosition` would not drop the slide.
    if (t >= 1)
        return m_destination;
    const double f = 0.5 - 0.5 * std::cos(std::numbers::pi * t);
    // Whole points, halves to even (the default rounding mode).
    return { std::nearbyint(m_startingLocation.x + f * (m_destination.x - m_startingLocation.x)),
        std::nearbyint(m_startingLocation.y + f * (m_destination.y - m_startingLocation.y)) };
}

// The animation ------------------------------------------------------------------------------------

Ref<HCSlidingAnimation> HCSlidingAnimation::create()
{
    // The run loop sends the frame by selector, so the class has to know the action before the
    // first perform is scheduled.
    staticClass().initializeOnce([] { staticClass().addAction(ShowNextFrame, &HCSlidingAnimation::showNextFrame); });
    return makeObject<HCSlidingAnimation>();
}

HCSlidingAnimation::~HCSlidingAnimation()
{
    // No view is left half-way. A frame pending on the run loop holds the animation, so none is
    // left to cancel, and nobody is told: the animation is going away.
    for (const Slide& slide : m_views)
        setFrameOriginWithRedraw(slide.view, slide.record->destination());
}

HCSlidingAnimation::Slide* HCSlidingAnimation::find(const View* view)
{
    auto it = std::find_if(m_views.begin(), m_views.end(), [view](const Slide& s) { return s.view.get() == view; });
    return it == m_views.end() ? nullptr : &*it;
}

const HCSlidingAnimation::Slide* HCSlidingAnimation::find(const View* view) const
{
    return const_cast<HCSlidingAnimation*>(this)->find(view);
}

void HCSlidingAnimation::forget(const View* view)
{
    std::erase_if(m_views, [view](const Slide& s) { return s.view.get() == view; });
}

void HCSlidingAnimation::setDelegate(const Ref<Object>& delegate)
{
    m_delegate = delegate;
    // The cast is done once here; `updateTimer` repeats it before calling, since the weak delegate
    // may be gone by then.
    m_animationFlags.delegateRepsondsToFinish = dynamic_cast<HCSlidingAnimationDelegate*>(delegate.get()) != nullptr;
}

void HCSlidingAnimation::setDestinationForView(const Ref<View>& view, Point destination, double travelTime)
{
    // Dropping the last slide can call the delegate, which may release the animation; this
    // reference keeps it alive until the method returns.
    Ref<HCSlidingAnimation> keep = selfAs<HCSlidingAnimation>();
    // Tested before the travel time, so repeating the destination with a time of 0 leaves the
    // running slide alone.
    if (const Slide* slide = find(view.get()); slide && slide->record->destination() == destination)
        return;
    // A retargeted view starts from where it is now, so it doesn't jump back to its first starting
    // point.
    const Point origin = view ? view->frame().origin : Point {};
    // The negated test also catches a NaN travel time. The slide is dropped without moving the
    // view.
    if (!(travelTime > 0) || origin == destination || !view) {
        forget(view.get());
        updateTimer();
        return;
    }
    Ref<HCSlidingView> record = HCSlidingView::create(origin, destination, travelTime);
    // Replacing the record in place keeps one entry per view, which `find` relies on by returning
    // the first match.
    if (Slide* slide = find(view.get()))
        slide->record = record;
    else
        m_views.push_back({ view, record });
    updateTimer();
}

Point HCSlidingAnimation::destinationForView(const Ref<View>& view) const
{
    if (const Slide* slide = find(view.get()))
        return slide->record->destination();
    return view ? view->frame().origin : Point {};
}

void HCSlidingAnimation::sendViewToDestination(const Ref<View>& view)
{
    if (const Slide* slide = find(view.get()))
        setFrameOriginWithRedraw(slide->view, slide->record->destination());
}

void HCSlidingAnimation::stopView(const Ref<View>& view)
{
    Ref<HCSlidingAnimation> keep = selfAs<HCSlidingAnimation>();
    // The destination is read from the record, so the move has to come before `forget`.
    sendViewToDestination(view);
    forget(view.get());
    updateTimer();
}

void HCSlidingAnimation::stop()
{
    Ref<HCSlidingAnimation> keep = selfAs<HCSlidingAnimation>();
    // Walks a copy, so the loop stays valid if moving a view leads to a change in `m_views`.
    for (const Slide& slide : std::vector<Slide>(m_views))
        sendViewToDestination(slide.view);
    m_views.clear();
    updateTimer();
}

void HCSlidingAnimation::pause()
{
    m_paused = true;
    updateTimer();
}

void HCSlidingAnimation::resume()
{
    // Records keep their start times through a pause: a 2 second slide paused at 0.5 seconds for 1
    // second goes on at t = 0.75.
    m_paused = false;
    updateTimer();
}

void HCSlidingAnimation::updateTimer()
{
    const bool shouldSlide = !m_paused && !m_views.empty();
    // Only a change of state goes further, so the delegate isn't told twice. Stopping while paused
    // is no change either and sends no message.
    if (shouldSlide == m_sliding)
        return;
    // Set before the delegate is called, so a slide begun from its callback sees the new state and
    // schedules its own frame.
    m_sliding = shouldSlide;
    RunLoop::main().cancelPreviousPerformRequests(this, ShowNextFrame, nullptr);
    if (shouldSlide) {
        RunLoop::main().performSelector(self(), ShowNextFrame, nullptr, FrameInterval, { DefaultRunLoopMode });
        return;
    }
    // With slides still listed this is a pause, not an end, and the delegate hears nothing.
    if (!m_views.empty() || !m_animationFlags.delegateRepsondsToFinish)
        return;
    Ref<Object> keep = delegate();
    if (auto* d = dynamic_cast<HCSlidingAnimationDelegate*>(keep.get()))
        d->finishedSlidingAnimation(*this);
}

void HCSlidingAnimation::showNextFrame(const Ref<Object>&)
{
    Ref<HCSlidingAnimation> keep = selfAs<HCSlidingAnimation>();
    // Misuse is reported, and then no frame is shown: a frame while paused or empty would only
    // schedule the next misused one.
    if (m_paused) {
        assertionFailureInMethod("showNextFrame", this, SourcePath, __LINE__, invalidParameterText("!_paused"));
        return;
    }
    if (m_views.empty()) {
        assertionFailureInMethod(
            "showNextFrame", this, SourcePath, __LINE__, invalidParameterText("[_views count] != 0"));
        return;
    }
    // Arrived views are erased from `m_views` during the update, so the loop runs over its own
    // list of references.
    std::vector<Ref<View>> views;
    for (const Slide& slide : m_views)
        views.push_back(slide.view);
    for (const Ref<View>& view : views)
        updateViewPosition(view);
    // While slides remain `updateTimer` sees no change and schedules nothing, so the next frame is
    // booked here. It comes first so that `updateTimer` can cancel it when the last view has
    // arrived.
    RunLoop::main().performSelector(self(), ShowNextFrame, nullptr, FrameInterval, { DefaultRunLoopMode });
    updateTimer();
}

void HCSlidingAnimation::updateViewPosition(const Ref<View>& view)
{
    const Slide* slide = find(view.get());
    if (!slide)
        return;
    // Both points are copied before the view moves, as `slide` points into `m_views` and a change
    // there could invalidate it.
    const Point position = slide->record->position();
    const Point destination = slide->record->destination();
    setFrameOriginWithRedraw(view, position);
    // Rounding can end a slide early: from 0 to 10, x becomes 10 once f passes 0.95, at about 86%
    // of the time.
    if (position == destination)
        forget(view.get());
}

void setFrameOriginWithRedraw(const Ref<View>& view, Point origin)
{
    if (!view || view->frame().origin == origin)
        return;
    // Has to come before the move, while `frame()` still gives the old area.
    if (Ref<View> superview = view->superview())
        superview->setNeedsDisplayInRect(view->frame());
    view->setFrameOrigin(origin);
    view->setNeedsDisplay(true);
}
