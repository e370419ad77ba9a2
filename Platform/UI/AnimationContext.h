#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Animation.h"
#include "Platform/UI/Forward.h"

#include <functional>
#include <memory>

namespace plat {

/// The settings of a group of animated changes made through animator proxies: duration, timing
/// function and a completion that runs once every animation begun in the group has ended (at
/// the group's end when none was begun). Groups nest; a change belongs to the innermost one.
/// Outside any group, changes through a proxy animate with the default duration. The animations
/// run on one 60 Hz timer of the main run loop (default, modal-panel and event-tracking modes),
/// so the virtual clock of tests drives them. Main thread only.
///
///     AnimationContext::runAnimationGroup([&](AnimationContext& context) {
///         context.setDuration(0.2);
///         view->animator()->setFrame(target);
///     }, [] { /* arrived */ });
class AnimationContext {
public:
    static constexpr double DefaultDuration = 0.25;

    /// Runs `changes` in a new group, closes it, and arranges `completion`.
    static void runAnimationGroup(
        const std::function<void(AnimationContext&)>& changes, std::function<void()> completion = {});
    static void beginGrouping();
    /// Closes the innermost group; nothing without one.
    static void endGrouping();
    /// The innermost group, or the default settings outside any.
    static AnimationContext& currentContext();

    /// Seconds; 0 makes changes at once.
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    const TimingFunction& timingFunction() const { return m_timing; }
    void setTimingFunction(TimingFunction timing) { m_timing = timing; }
    /// Runs when the group's animations have ended; replaces an earlier one.
    void setCompletionHandler(std::function<void()> completion);

    /// Animations under way, for tests and teardown.
    static std::size_t runningAnimationCount();
    /// Puts every running animation at its end now (groups complete); for teardown.
    static void finishAllAnimations();

    /// Animates one property of `target` from its current value toward the end from within the
    /// current group: `apply` takes the value fraction (0…1), `finish` runs once at the end. A
    /// running animation of the same target and key is dropped (it counts as ended), so a new
    /// change starts from where the old one had got to. With a duration of 0, `apply(1)` and
    /// `finish` run at once.
    static void animate(const Ref<Object>& target, std::string key, std::function<void(double)> apply,
        std::function<void()> finish = {});

    AnimationContext(const AnimationContext&) = delete;
    AnimationContext& operator=(const AnimationContext&) = delete;

private:
    struct Group;
    AnimationContext() = default;
    double m_duration { DefaultDuration };
    TimingFunction m_timing { TimingFunction::easeInEaseOut() };
    std::shared_ptr<Group> m_group;
};

/// Changes to a view made through it animate in the current animation group: frame, origin,
/// size, alpha and hidden (hiding fades out, then hides; showing shows, then fades in). The view
/// is held weakly.
class ViewAnimator : public Object {
    PLAT_OBJECT(ViewAnimator, Object)
public:
    static Ref<ViewAnimator> create(const Ref<View>& view) { return makeObject<ViewAnimator>(view); }
    void setFrame(const Rect& frame);
    void setFrameOrigin(Point origin);
    void setFrameSize(Size size);
    void setAlphaValue(double alpha);
    void setHidden(bool hidden);

protected:
    explicit ViewAnimator(const Ref<View>& view)
        : m_view(view)
    {
    }

private:
    Weak<View> m_view;
};

/// Changes to a window made through it animate in the current animation group: frame and alpha.
class WindowAnimator : public Object {
    PLAT_OBJECT(WindowAnimator, Object)
public:
    static Ref<WindowAnimator> create(const Ref<Window>& window) { return makeObject<WindowAnimator>(window); }
    void setFrame(const Rect& frame, bool display);
    void setAlphaValue(double alpha);

protected:
    explicit WindowAnimator(const Ref<Window>& window)
        : m_window(window)
    {
    }

private:
    Weak<Window> m_window;
};

} // namespace plat
