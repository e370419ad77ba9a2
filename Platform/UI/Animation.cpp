/*
 * Drives animations from a repeating run loop timer and applies them to views and windows. Each
 * frame turns the time elapsed on the monotonic clock into a progress from 0 to 1, hands it to the
 * virtual `setCurrentProgress`, reports the marks passed and finishes at 1. The view animation
 * overrides that one method to set frames and opacity. The value it uses is the progress bent by a
 * timing curve, unless the delegate supplies its own. Delegates and observers run in the middle of
 * these steps and may stop the animation, so the code checks its running flag again after calling
 * them.
 */
#include "Platform/UI/Animation.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>

namespace plat {

PLAT_DEFINE_CLASS(Animation)
PLAT_DEFINE_CLASS(ViewAnimation)

// Timing functions ---------------------------------------------------------------------------------

TimingFunction TimingFunction::forCurve(AnimationCurve curve)
{
    switch (curve) {
    case AnimationCurve::EaseIn:
        return easeIn();
    case AnimationCurve::EaseOut:
        return easeOut();
    case AnimationCurve::Linear:
        return linear();
    default:
        return easeInEaseOut();
    }
}

// The curve is a cubic Bézier from (0, 0) to (1, 1) with time as x and the result as y, so the
// parameter s with x(s) = t has to be found before y can be read. With x1 = 0, x2 = 1 and t = 0.5,
// the first guess s = 0.5 gives 0.375 + 0.125 = 0.5 and is accepted at once.
double TimingFunction::valueAt(double t) const
{
    // NaN is replaced first because `clamp` would let it through.
    t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
    // The term of the start point is left out, as that point is 0 on both axes.
    auto bezier = [](double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](double s, double p1, double p2) {
        const double u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    // The curve's parameter for time t: Newton's steps from t, then halving where the slope fails.
    double s = t;
    for (int i = 0; i < 8; ++i) {
        const double error = bezier(s, x1, x2) - t;
        if (std::abs(error) < 1e-9)
            return bezier(s, y1, y2);
        const double d = slope(s, x1, x2);
        // Dividing by a nearly flat slope would throw s far off the curve.
        if (std::abs(d) < 1e-6)
            break;
        s -= error / d;
    }
    double low = 0;
    double high = 1;
    s = t;
    // Relies on x(s) rising from 0 to 1, so comparing with t tells which half to keep. About 30
    // halvings bring the interval under 1e-9; 60 is just a cap.
    for (int i = 0; i < 60 && high - low > 1e-9; ++i) {
        if (bezier(s, x1, x2) < t)
            low = s;
        else
            high = s;
        s = (low + high) / 2;
    }
    return bezier(s, y1, y2);
}

// Delegate defaults --------------------------------------------------------------------------------

bool AnimationDelegate::animationShouldStart(Animation&)
{
    return true;
}
void AnimationDelegate::animationDidStop(Animation&)
{
}
void AnimationDelegate::animationDidEnd(Animation&)
{
}
std::optional<float> AnimationDelegate::animationValueForProgress(Animation&, float)
{
    return std::nullopt;
}
void AnimationDelegate::animationDidReachProgressMark(Animation&, float)
{
}

// Animation ----------------------------------------------------------------------------------------

Animation::~Animation()
{
    if (m_timer)
        m_timer->invalidate();
}

// The raw pointer is valid as long as the caller's `keep` holds the object. The result is null
// without a delegate, and also for one that does not implement the interface.
AnimationDelegate* Animation::delegateInterface(Ref<Object>& keep) const
{
    keep = delegate();
    return dynamic_cast<AnimationDelegate*>(keep.get());
}

void Animation::setDuration(double seconds)
{
    // Negative, infinite and NaN durations become 0, which makes the first frame jump to the end.
    m_duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void Animation::setFrameRate(float rate)
{
    // `start()` divides by the rate, so it must stay above zero.
    m_frameRate = std::isfinite(rate) && rate > 0 ? rate : DefaultFrameRate;
}

void Animation::setCurrentProgress(float progress)
{
    m_progress = std::clamp(std::isnan(progress) ? 0.0f : progress, 0.0f, 1.0f);
}

float Animation::currentValue() const
{
    Ref<Object> keep;
    if (AnimationDelegate* d = delegateInterface(keep)) {
        if (std::optional<float> value = d->animationValueForProgress(const_cast<Animation&>(*this), m_progress))
            return *value;
    }
    return static_cast<float>(TimingFunction::forCurve(m_curve).valueAt(m_progress));
}

void Animation::setProgressMarks(std::vector<float> marks)
{
    // Written as a negation so that NaN, which fails both comparisons, is dropped too. The marks
    // 0.5, NaN, 0.2, 0.5, 1.5 end up as 0.2, 0.5.
    std::erase_if(marks, [](float mark) { return !(mark >= 0 && mark <= 1); });
    std::sort(marks.begin(), marks.end());
    marks.erase(std::unique(marks.begin(), marks.end()), marks.end());
    m_marks = std::move(marks);
}

void Animation::addProgressMark(float mark)
{
    std::vector<float> marks = m_marks;
    marks.push_back(mark);
    setProgressMarks(std::move(marks));
}

void Animation::removeProgressMark(float mark)
{
    // Compares exactly, so the mark must be the same float that was added.
    std::erase(m_marks, mark);
}

void Animation::start()
{
    if (m_animating)
        return;
    Ref<Animation> keep = selfAs<Animation>();
    Ref<Object> keepDelegate;
    // Asked before any state changes, so a refusal leaves the animation as it was.
    if (AnimationDelegate* d = delegateInterface(keepDelegate); d && !d->animationShouldStart(*this))
        return;
    // A finished animation starts over; a stopped one goes on from where it was.
    if (m_progress >= 1)
        m_progress = 0;
    m_animating = true;
    // Dates the start back by the part already done: with progress 0.25 and a duration of 4 the
    // start lies 1 second in the past, and the next frame continues from 0.25.
    m_startTime = Clock::current().monotonic() - m_progress * m_duration;
    // The timer holds the animation while it runs; the end lets go of both.
    m_timer = Timer::create(1.0 / m_frameRate, Repeats::Yes, [keep](Timer&) { keep->frame(); });
    const bool blocking = m_blockingMode == AnimationBlockingMode::Blocking;
    RunLoop::main().addTimer(m_timer, blocking ? RunLoopModes { AnimationBlockingRunLoopMode } : m_modes);
    // Marks equal to `from` are skipped, so it starts below 0 to let a mark at 0 count.
    reachMarks(-1, m_progress);
    // Shows the starting state now rather than one timer interval later.
    setCurrentProgress(m_progress);
    if (!blocking)
        return;
    // Holds the caller here until `finish()` clears the flag, running the loop in the animation's
    // own mode.
    while (m_animating) {
        if (RunLoop::main().runMode(AnimationBlockingRunLoopMode, DistantFuture) == RunResult::Finished)
            break;
    }
}

void Animation::stop()
{
    if (m_animating)
        finish(false);
}

void Animation::frame()
{
    if (!m_animating)
        return;
    // `finish()` releases the timer, whose block may hold the last reference to the animation.
    Ref<Animation> keep = selfAs<Animation>();
    const double elapsed = Clock::current().monotonic() - m_startTime;
    // Taken from the clock, not from a count of frames, so late frames skip ahead instead of
    // stretching the run: 0.5 seconds into a duration of 2 is 0.25.
    const float progress = m_duration > 0 ? static_cast<float>(std::clamp(elapsed / m_duration, 0.0, 1.0)) : 1.0f;
    const float previous = m_progress;
    m_progress = progress;
    setCurrentProgress(progress);
    reachMarks(previous, progress);
    // A mark's handler may have called `stop()`; without the second test the delegate would hear
    // of the end as well.
    if (progress >= 1 && m_animating)
        finish(true);
}

// Covers marks above `from` up to and including `to`, so neighbouring frames do not report one
// twice: going from 0.2 to 0.5 skips 0.2 and reports 0.5.
void Animation::reachMarks(float from, float to)
{
    // Walks a copy because handlers may change the marks. Once one of them stops the animation,
    // the remaining marks stay silent.
    for (float mark : std::vector<float>(m_marks)) {
        if (mark <= from || mark > to || !m_animating)
            continue;
        Ref<Object> keepDelegate;
        if (AnimationDelegate* d = delegateInterface(keepDelegate))
            d->animationDidReachProgressMark(*this, mark);
        Dictionary info;
        info[std::string(AnimationProgressMarkKey)] = Value(static_cast<double>(mark));
        NotificationCenter::defaultCenter()->post(
            Notification::create(std::string(AnimationProgressMarkNotification), self(), std::move(info)));
    }
}

void Animation::finish(bool reachedEnd)
{
    Ref<Animation> keep = selfAs<Animation>();
    // Cleared before the delegate is told, so the delegate can call `start()` again from its
    // callback.
    m_animating = false;
    if (m_timer) {
        m_timer->invalidate();
        m_timer = nullptr;
    }
    Ref<Object> keepDelegate;
    if (AnimationDelegate* d = delegateInterface(keepDelegate)) {
        if (reachedEnd)
            d->animationDidEnd(*this);
        else
            d->animationDidStop(*this);
    }
}

// View animation -----------------------------------------------------------------------------------

namespace {

    Rect currentFrame(const Object& target)
    {
        if (const auto* view = dynamic_cast<const View*>(&target))
            return view->frame();
        if (const auto* window = dynamic_cast<const Window*>(&target))
            return window->frame();
        return {};
    }

    // Not limited to 0 to 1: a delegate's value of 1.1 carries an edge going from 100 to 200 on to
    // 210.
    Rect interpolate(const Rect& a, const Rect& b, double t)
    {
        auto mix = [t](double x, double y) { return x + (y - x) * t; };
        return makeRect(mix(a.origin.x, b.origin.x), mix(a.origin.y, b.origin.y), mix(a.size.width, b.size.width),
            mix(a.size.height, b.size.height));
    }

} // namespace

void ViewAnimation::setViewAnimations(std::vector<ViewAnimationTarget> targets)
{
    m_targets = std::move(targets);
    // The stored frames match the old targets by index; this makes the next progress change
    // collect them anew.
    m_begun = false;
}

void ViewAnimation::setCurrentProgress(float progress)
{
    // Must come first, as `currentValue()` and `currentProgress()` below read the stored progress.
    Animation::setCurrentProgress(progress);
    Ref<ViewAnimation> keep = selfAs<ViewAnimation>();
    if (!m_begun) {
        m_begun = true;
        m_startFrames.clear();
        m_endFrames.clear();
        for (const ViewAnimationTarget& t : m_targets) {
            // A missing target still gets an entry, which keeps the frame lists in step with
            // `m_targets`.
            const Rect now = t.target ? currentFrame(*t.target) : Rect {};
            m_startFrames.push_back(t.startFrame.value_or(now));
            m_endFrames.push_back(t.endFrame.value_or(now));
            if (t.effect != ViewAnimationEffect::FadeIn)
                continue;
            if (Ref<View> view = objectCast<View>(t.target)) {
                // Made transparent before it is unhidden, so it does not appear at full opacity
                // for a moment.
                view->setAlphaValue(0);
                view->setHidden(false);
            } else if (Ref<Window> window = objectCast<Window>(t.target)) {
                window->setAlphaValue(0);
                window->orderFront(nullptr);
            }
        }
    }
    const double value = currentValue();
    // Judged by progress, not by value, since a delegate's value need not be 1 at the end.
    const bool last = currentProgress() >= 1;
    for (std::size_t i = 0; i < m_targets.size(); ++i) {
        const ViewAnimationTarget& t = m_targets[i];
        if (!t.target)
            continue;
        const Rect frame = interpolate(m_startFrames[i], m_endFrames[i], value);
        // A pure fade leaves the frame to whoever else moves the target meanwhile.
        const bool moves = t.startFrame || t.endFrame;
        // -1 marks a target whose opacity is left alone. At a value of 0.3 a fade-in gives 0.3 and
        // a fade-out 0.7.
        const double alpha = t.effect == ViewAnimationEffect::FadeIn ? value
            : t.effect == ViewAnimationEffect::FadeOut               ? 1 - value
                                                                     : -1;
        if (Ref<View> view = objectCast<View>(t.target)) {
            if (moves)
                view->setFrame(frame);
            if (alpha >= 0)
                view->setAlphaValue(alpha);
            if (last && t.effect == ViewAnimationEffect::FadeOut) {
                view->setHidden(true);
                // Opacity is restored once the view is hidden, so it is visible when someone shows
                // it again.
                view->setAlphaValue(1);
            }
        } else if (Ref<Window> window = objectCast<Window>(t.target)) {
            if (moves)
                window->setFrame(frame, true);
            if (alpha >= 0)
                window->setAlphaValue(alpha);
            if (last && t.effect == ViewAnimationEffect::FadeOut) {
                window->orderOut(nullptr);
                window->setAlphaValue(1);
            }
        }
    }
    // The next run takes its starting frames from where the targets are by then.
    if (last)
        m_begun = false;
}

} // namespace plat
