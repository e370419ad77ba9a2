/*
 * Drives tile moves and fades from repeating 1/60-second timers, working out each frame from
 * elapsed time and not from a count of ticks, so a late tick skips ahead without lengthening the
 * animation. The view animation runs one list of descriptions over a shared duration, and every
 * change of state goes through setCurrentProgress. The sliding animation keeps a separate start
 * time and travel time per view and lets updateTimer decide whether its timer should exist. Both
 * hold their views weakly and pass over views that are gone.
 */
#include "Framework/TileView/Internal/HCTileAnimations.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"

#include <algorithm>

namespace {

// Monotonic time, so a change of the system clock cannot make an animation jump or run backwards.
double now()
{
    return plat::Clock::current().monotonic();
}

plat::Rect interpolate(const plat::Rect& from, const plat::Rect& to, double t)
{
    auto mix = [t](double a, double b) { return a + (b - a) * t; };
    return { { mix(from.origin.x, to.origin.x), mix(from.origin.y, to.origin.y) },
        { mix(from.size.width, to.size.width), mix(from.size.height, to.size.height) } };
}

plat::Ref<plat::Timer> scheduleFrames(std::function<void()> step)
{
    return plat::Timer::scheduled(1.0 / 60.0, plat::Repeats::Yes, [step = std::move(step)](plat::Timer&) { step(); });
}

} // namespace

HCTileViewAnimation::~HCTileViewAnimation()
{
    // The timer's closure holds a bare `this`, so the timer has to be stopped before the object
    // goes.
    if (m_timer)
        m_timer->invalidate();
}

void HCTileViewAnimation::setViewAnimations(std::vector<HCTileAnimationDescription> descriptions)
{
    m_descriptions = std::move(descriptions);
}

void HCTileViewAnimation::startAnimation()
{
    if (m_timer)
        return;
    // One start frame is stored per description, even for a view that is gone, because
    // setCurrentProgress pairs the two lists by index.
    m_startFrames.clear();
    for (const HCTileAnimationDescription& description : m_descriptions) {
        plat::Ref<plat::View> view = description.target.lock();
        plat::Rect start = view ? view->frame() : plat::Rect {};
        if (description.startFrame)
            start = *description.startFrame;
        m_startFrames.push_back(start);
        // Alpha goes to 0 before the view is unhidden, so it does not show opaque before the fade
        // begins.
        if (view && description.effect == HCTileAnimationEffect::FadeIn) {
            view->setAlphaValue(0);
            view->setHidden(false);
        }
    }
    m_progress = 0;
    m_startTime = now();
    m_timer = scheduleFrames([this] { step(); });
    setCurrentProgress(0);
}

void HCTileViewAnimation::step()
{
    // A duration of zero or less ends at the first tick and avoids the division.
    const double t = m_duration > 0 ? (now() - m_startTime) / m_duration : 1.0;
    setCurrentProgress(std::min(t, 1.0));
}

void HCTileViewAnimation::setCurrentProgress(double progress)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    for (std::size_t i = 0; i < m_descriptions.size(); ++i) {
        const HCTileAnimationDescription& description = m_descriptions[i];
        plat::Ref<plat::View> view = description.target.lock();
        if (!view)
            continue;
        // An index without a start frame, as when progress is set before any start, goes straight
        // to the end frame whatever the progress.
        if (description.endFrame && i < m_startFrames.size()) {
            const plat::Rect frame = interpolate(m_startFrames[i], *description.endFrame, m_progress);
            if (frame != view->frame())
                view->setFrame(frame);
        } else if (description.endFrame) {
            view->setFrame(*description.endFrame);
        }
        if (description.effect == HCTileAnimationEffect::FadeIn)
            view->setAlphaValue(m_progress);
        else if (description.effect == HCTileAnimationEffect::FadeOut) {
            view->setAlphaValue(1 - m_progress);
            // Once hidden, the view gets its full alpha back, so that unhiding it later shows it
            // opaque.
            if (m_progress >= 1.0) {
                view->setHidden(true);
                view->setAlphaValue(1);
            }
        }
    }
    // The timer is cleared before the callback, so `onEnd` sees isAnimating() false and can start
    // again. Setting progress to 1 with no timer running calls nothing.
    if (m_progress >= 1.0 && m_timer) {
        m_timer->invalidate();
        m_timer = nullptr;
        if (onEnd)
            onEnd();
    }
}

void HCTileViewAnimation::stopAnimation()
{
    if (!m_timer)
        return;
    m_timer->invalidate();
    m_timer = nullptr;
    if (onStop)
        onStop();
}

HCTileSlidingAnimation::~HCTileSlidingAnimation()
{
    if (m_timer)
        m_timer->invalidate();
}

void HCTileSlidingAnimation::setDestinationForView(
    const plat::Ref<plat::View>& view, plat::Point destination, double travelTime)
{
    auto found = std::find_if(m_slides.begin(), m_slides.end(), [&](const Slide& s) { return s.view.lock() == view; });
    // Leaving the running slide alone keeps its start time; recording it anew on every layout
    // would keep putting off the arrival.
    if (found != m_slides.end() && found->destination == destination)
        return;
    if (found != m_slides.end())
        m_slides.erase(found);
    // The positive travel time is also what lets step() divide by it.
    if (travelTime > 0 && view->frame().origin != destination)
        m_slides.push_back({ view, view->frame().origin, destination, travelTime, now() });
    updateTimer();
}

std::optional<plat::Point> HCTileSlidingAnimation::destinationForView(const plat::View& view) const
{
    for (const Slide& slide : m_slides)
        if (slide.view.lock().get() == &view)
            return slide.destination;
    return std::nullopt;
}

void HCTileSlidingAnimation::stop()
{
    // The list is emptied before the views move, so code that runs on a frame change finds no
    // slide in progress.
    std::vector<Slide> slides = std::move(m_slides);
    m_slides.clear();
    for (const Slide& slide : slides)
        if (plat::Ref<plat::View> view = slide.view.lock())
            HCSetFrameOriginWithRedisplay(*view, slide.destination);
    updateTimer();
}

void HCTileSlidingAnimation::resume()
{
    // Start times are not shifted: a 2 s slide paused at 0.5 s and resumed at 1.5 s goes on at 75%
    // of its way.
    m_paused = false;
    updateTimer();
}

void HCTileSlidingAnimation::updateTimer()
{
    const bool wanted = !m_slides.empty() && !m_paused;
    if (wanted && !m_timer)
        m_timer = scheduleFrames([this] { step(); });
    else if (!wanted && m_timer) {
        m_timer->invalidate();
        m_timer = nullptr;
    }
}

void HCTileSlidingAnimation::step()
{
    const double t0 = now();
    std::vector<Slide> remaining;
    for (const Slide& slide : m_slides) {
        plat::Ref<plat::View> view = slide.view.lock();
        if (!view)
            continue;
        const double t = std::min((t0 - slide.startTime) / slide.travelTime, 1.0);
        const plat::Point at { slide.start.x + (slide.destination.x - slide.start.x) * t,
            slide.start.y + (slide.destination.y - slide.start.y) * t };
        // The last step uses the destination itself, since the interpolated point could differ
        // from it by a rounding error.
        HCSetFrameOriginWithRedisplay(*view, t >= 1.0 ? slide.destination : at);
        if (t < 1.0)
            remaining.push_back(slide);
    }
    m_slides = std::move(remaining);
    updateTimer();
}

void HCSetFrameOriginWithRedisplay(plat::View& view, plat::Point origin)
{
    if (view.frame().origin == origin)
        return;
    // This has to come before the move, while frame() still gives the area being uncovered.
    if (plat::Ref<plat::View> superview = view.superview())
        superview->setNeedsDisplayInRect(view.frame());
    view.setFrameOrigin(origin);
    view.setNeedsDisplay(true);
}
