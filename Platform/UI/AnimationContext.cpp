/*
 * Runs the animated property changes made through the view and window proxies and tells each group
 * when its changes are done. A proxy setter reads the current value, builds a closure that blends
 * from it to the new one, and hands that to animate, which applies it at once or queues it with
 * the innermost group's settings. One shared timer steps the queue, drops what has ended and
 * counts it off its group. Stack, queue and timer sit in one process-wide state without a lock, so
 * calls belong on the main thread.
 */
#include "Platform/UI/AnimationContext.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace plat {

PLAT_DEFINE_CLASS(ViewAnimator)
PLAT_DEFINE_CLASS(WindowAnimator)

// One group's count of animations under way, and what runs when it drops to zero once closed.
struct AnimationContext::Group {
    // Starts at 1 for the open group itself. With two animations it climbs to 3; closing takes it
    // to 2 and the two ends to 0, where the completion runs.
    int pending {};
    bool closed {};
    std::function<void()> completion;

    static void ended(const std::shared_ptr<Group>& group)
    {
        if (!group || --group->pending > 0 || !group->closed)
            return;
        // Taken out before the call, so it runs at most once even if it starts or ends animations
        // itself.
        if (auto completion = std::exchange(group->completion, nullptr))
            completion();
    }
};

namespace {

    struct Running {
        Weak<Object> target;
        std::string key;
        std::function<void(double)> apply;
        std::function<void()> finish;
        double start {};
        double duration {};
        TimingFunction timing;
        // Held as void because Group is private to AnimationContext, whose members cast it back.
        std::shared_ptr<void> group; // the AnimationContext::Group it counts in, if any
    };

    struct State {
        std::vector<std::unique_ptr<AnimationContext>> stack;
        std::vector<std::shared_ptr<Running>> running;
        Ref<Timer> ticker;
    };

    State& state()
    {
        static State s_state;
        return s_state;
    }

} // namespace

void AnimationContext::setDuration(double seconds)
{
    // Infinity, NaN and negative numbers become 0, which animate treats as a change without
    // animation.
    m_duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

void AnimationContext::setCompletionHandler(std::function<void()> completion)
{
    // The default context has no group, so a handler set outside any group is dropped.
    if (m_group)
        m_group->completion = std::move(completion);
}

AnimationContext& AnimationContext::currentContext()
{
    State& s = state();
    if (s.stack.empty()) {
        static AnimationContext s_default;
        // Reset on each call, so settings changed outside a group do not leak into later changes.
        s_default.m_duration = DefaultDuration;
        s_default.m_timing = TimingFunction::easeInEaseOut();
        return s_default;
    }
    return *s.stack.back();
}

void AnimationContext::beginGrouping()
{
    State& s = state();
    auto context = std::unique_ptr<AnimationContext>(new AnimationContext);
    // A nested group starts with the settings of the one around it.
    if (!s.stack.empty()) {
        context->m_duration = s.stack.back()->m_duration;
        context->m_timing = s.stack.back()->m_timing;
    }
    context->m_group = std::make_shared<Group>();
    // The group counts itself until it closes, so animations ending meanwhile cannot complete it.
    context->m_group->pending = 1;
    s.stack.push_back(std::move(context));
}

void AnimationContext::endGrouping()
{
    State& s = state();
    if (s.stack.empty())
        return;
    // Kept past the pop, which destroys the context. Popping first also means that animations
    // begun by a completion run here belong to the surrounding group, not to this closed one.
    std::shared_ptr<Group> group = s.stack.back()->m_group;
    s.stack.pop_back();
    group->closed = true;
    Group::ended(group);
}

void AnimationContext::runAnimationGroup(
    const std::function<void(AnimationContext&)>& changes, std::function<void()> completion)
{
    beginGrouping();
    currentContext().setCompletionHandler(std::move(completion));
    struct Closer {
        // Closes the group on return and also when changes throws, so the stack stays balanced.
        ~Closer() { endGrouping(); }
    } closer;
    if (changes)
        changes(currentContext());
}

std::size_t AnimationContext::runningAnimationCount()
{
    return state().running.size();
}

namespace {

    void stopTickerIfIdle()
    {
        State& s = state();
        if (s.running.empty() && s.ticker) {
            s.ticker->invalidate();
            s.ticker = nullptr;
        }
    }

    // Ends one animation: its last value, its finish, then its group's count.
    void end(const std::shared_ptr<Running>& animation, bool applyEnd)
    {
        // Callers take the animation off the queue before this and count its group down after it,
        // so the completion sees the final values.
        if (applyEnd && animation->apply)
            animation->apply(1);
        if (animation->finish)
            animation->finish();
    }

} // namespace

void AnimationContext::finishAllAnimations()
{
    State& s = state();
    // Takes the front entry afresh each time instead of iterating, because a finish or completion
    // may start animations, and those are brought to their end too.
    while (!s.running.empty()) {
        std::shared_ptr<Running> animation = s.running.front();
        s.running.erase(s.running.begin());
        end(animation, true);
        Group::ended(std::static_pointer_cast<Group>(animation->group));
    }
    stopTickerIfIdle();
}

void AnimationContext::animate(
    const Ref<Object>& target, std::string key, std::function<void(double)> apply, std::function<void()> finish)
{
    if (!target || !apply)
        return;
    State& s = state();
    // A newer change of the same property takes over from where the old one had got to.
    for (auto it = s.running.begin(); it != s.running.end(); ++it) {
        if ((*it)->key == key && (*it)->target.lock() == target) {
            // The old closures get no further call, not even finish; only the group is told, so
            // that it can still complete.
            std::shared_ptr<Running> old = *it;
            s.running.erase(it);
            Group::ended(std::static_pointer_cast<Group>(old->group));
            break;
        }
    }
    AnimationContext& context = currentContext();
    if (context.m_duration <= 0) {
        apply(1);
        if (finish)
            finish();
        return;
    }
    auto animation = std::make_shared<Running>();
    animation->target = target;
    animation->key = std::move(key);
    animation->apply = std::move(apply);
    animation->finish = std::move(finish);
    animation->start = Clock::current().monotonic();
    animation->duration = context.m_duration;
    animation->timing = context.m_timing;
    if (context.m_group) {
        ++context.m_group->pending;
        animation->group = context.m_group;
    }
    s.running.push_back(animation);
    if (!s.ticker) {
        s.ticker = Timer::create(1.0 / Animation::DefaultFrameRate, Repeats::Yes, [](Timer&) {
            State& st = state();
            const double now = Clock::current().monotonic();
            // Steps a copy, since the callbacks may add or remove entries. The search below skips
            // those removed earlier in this tick, and new ones wait for the next.
            for (const std::shared_ptr<Running>& a : std::vector<std::shared_ptr<Running>>(st.running)) {
                if (std::find(st.running.begin(), st.running.end(), a) == st.running.end())
                    continue;
                // With the target gone there is nothing to apply or finish, but the group must
                // still be counted down or it would never complete.
                if (a->target.expired()) {
                    std::erase(st.running, a);
                    Group::ended(std::static_pointer_cast<Group>(a->group));
                    continue;
                }
                // Queued entries have a duration above 0, so the division holds. Started at 10.0
                // with 0.25 s, a tick at 10.1 gives 0.4; one at 10.3 is clamped to 1 and ends the
                // animation.
                const double t = std::clamp((now - a->start) / a->duration, 0.0, 1.0);
                if (t < 1) {
                    a->apply(a->timing.valueAt(t));
                    continue;
                }
                // Removed before its last calls: otherwise a finish that animates the same
                // property would find it here, and its group would be counted down twice.
                std::erase(st.running, a);
                end(a, true);
                Group::ended(std::static_pointer_cast<Group>(a->group));
            }
            stopTickerIfIdle();
        });
        RunLoop::main().addTimer(s.ticker, { DefaultRunLoopMode, ModalPanelRunLoopMode, EventTrackingRunLoopMode });
    }
}

// View animator ------------------------------------------------------------------------------------

namespace {

    double mix(double a, double b, double t)
    {
        // Rounding can leave this just off b at t = 1, which is why the frame and alpha setters
        // pass the exact end value there.
        return a + (b - a) * t;
    }

    Rect mixRect(const Rect& a, const Rect& b, double t)
    {
        return makeRect(mix(a.origin.x, b.origin.x, t), mix(a.origin.y, b.origin.y, t),
            mix(a.size.width, b.size.width, t), mix(a.size.height, b.size.height, t));
    }

} // namespace

void ViewAnimator::setFrame(const Rect& frame)
{
    Ref<View> view = m_view.lock();
    if (!view)
        return;
    // Read now, possibly in the middle of an earlier frame animation, so the new one continues
    // from what is on screen.
    const Rect from = view->frame();
    Weak<View> weak = view;
    AnimationContext::animate(view, "frame", [weak, from, frame](double t) {
        if (Ref<View> v = weak.lock())
            v->setFrame(t >= 1 ? frame : mixRect(from, frame, t));
    });
}

void ViewAnimator::setFrameOrigin(Point origin)
{
    // Goes out under the frame key with the size the view has now, so it takes over from a running
    // frame animation.
    if (Ref<View> view = m_view.lock())
        setFrame({ origin, view->frame().size });
}

void ViewAnimator::setFrameSize(Size size)
{
    if (Ref<View> view = m_view.lock())
        setFrame({ view->frame().origin, size });
}

void ViewAnimator::setAlphaValue(double alpha)
{
    Ref<View> view = m_view.lock();
    if (!view)
        return;
    const double from = view->alphaValue();
    Weak<View> weak = view;
    AnimationContext::animate(view, "alphaValue", [weak, from, alpha](double t) {
        if (Ref<View> v = weak.lock())
            v->setAlphaValue(t >= 1 ? alpha : mix(from, alpha, t));
    });
}

void ViewAnimator::setHidden(bool hidden)
{
    Ref<View> view = m_view.lock();
    if (!view || view->isHidden() == hidden)
        return;
    const double alpha = view->alphaValue();
    Weak<View> weak = view;
    if (!hidden)
        view->setHidden(false);
    AnimationContext::animate(
        view, "alphaValue",
        [weak, alpha, hidden](double t) {
            if (Ref<View> v = weak.lock())
                v->setAlphaValue(hidden ? mix(alpha, 0, t) : mix(0, alpha, t));
        },
        [weak, alpha, hidden] {
            if (Ref<View> v = weak.lock()) {
                // Hidden first and then given its old alpha back, so the faded view does not
                // flash. From alpha 0.8, hiding passes 0.4 at value fraction 0.5, reaches 0, and
                // leaves a hidden view with alpha 0.8.
                v->setHidden(hidden);
                v->setAlphaValue(alpha);
            }
        });
}

void WindowAnimator::setFrame(const Rect& frame, bool display)
{
    Ref<Window> window = m_window.lock();
    if (!window)
        return;
    const Rect from = window->frame();
    Weak<Window> weak = window;
    AnimationContext::animate(window, "frame", [weak, from, frame, display](double t) {
        if (Ref<Window> w = weak.lock())
            w->setFrame(t >= 1 ? frame : mixRect(from, frame, t), display);
    });
}

void WindowAnimator::setAlphaValue(double alpha)
{
    Ref<Window> window = m_window.lock();
    if (!window)
        return;
    const double from = window->alphaValue();
    Weak<Window> weak = window;
    AnimationContext::animate(window, "alphaValue", [weak, from, alpha](double t) {
        if (Ref<Window> w = weak.lock())
            w->setAlphaValue(t >= 1 ? alpha : mix(from, alpha, t));
    });
}

} // namespace plat
