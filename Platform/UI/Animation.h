#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <optional>
#include <string_view>
#include <vector>

namespace plat {

/// Pacing of an animation's value over its progress, numbered as archives expect.
enum class AnimationCurve : int { EaseInOut = 0, EaseIn = 1, EaseOut = 2, Linear = 3 };

/// How `start` runs: blocking runs the frames in a loop of its own (no events handled) and returns
/// at the end; non-blocking puts a timer on the run loop and returns at once.
enum class AnimationBlockingMode : int { Blocking = 0, Nonblocking = 1, NonblockingThreaded = 2 };

/// The run-loop mode a blocking animation runs its frames in, so nothing else runs meanwhile.
inline constexpr std::string_view AnimationBlockingRunLoopMode = "AnimationBlockingRunLoopMode";

/// Posted with the animation as object when it passes one of its progress marks; the user info
/// holds the mark under `AnimationProgressMarkKey`.
inline constexpr std::string_view AnimationProgressMarkNotification = "AnimationProgressMarkNotification";
inline constexpr std::string_view AnimationProgressMarkKey = "AnimationProgressMark";

/// A cubic Bézier from (0, 0) to (1, 1) through two control points, mapping the time fraction of
/// an animation to its value fraction.
struct TimingFunction {
    double x1 {}, y1 {}, x2 { 1 }, y2 { 1 };

    static constexpr TimingFunction linear() { return { 0, 0, 1, 1 }; }
    static constexpr TimingFunction easeIn() { return { 0.42, 0, 1, 1 }; }
    static constexpr TimingFunction easeOut() { return { 0, 0, 0.58, 1 }; }
    static constexpr TimingFunction easeInEaseOut() { return { 0.42, 0, 0.58, 1 }; }
    static TimingFunction forCurve(AnimationCurve curve);

    /// The value at time fraction `t` (clamped to 0…1), exact to 1e-7.
    double valueAt(double t) const;
    bool operator==(const TimingFunction&) const = default;
};

/// What an animation tells its delegate; each call optional.
class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    /// NO keeps `start` from starting; YES by default.
    virtual bool animationShouldStart(Animation& animation);
    /// Sent by `stop` before the end.
    virtual void animationDidStop(Animation& animation);
    /// Sent once progress reached 1.
    virtual void animationDidEnd(Animation& animation);
    /// The value for a progress, in place of the curve's; none by default.
    virtual std::optional<float> animationValueForProgress(Animation& animation, float progress);
    virtual void animationDidReachProgressMark(Animation& animation, float progress);
};

/// An animation over a duration on the main run loop's timers, so the virtual clock of tests
/// drives it like real time: every frame computes the progress (0 to 1) from the elapsed time and
/// hands it to `setCurrentProgress`, the hook subclasses override; the last frame is exactly 1.
/// Progress marks passed on the way are announced in order. A blocking animation returns from
/// `start` at its end; a non-blocking one runs while the run loop turns in its modes. The run
/// loop holds a running animation; the delegate is weak.
class Animation : public Object {
    PLAT_OBJECT(Animation, Object)
public:
    static constexpr double DefaultDuration = 0.5;
    static constexpr float DefaultFrameRate = 60;

    static Ref<Animation> create(double duration = DefaultDuration, AnimationCurve curve = AnimationCurve::EaseInOut)
    {
        auto animation = makeObject<Animation>();
        animation->setDuration(duration);
        animation->setAnimationCurve(curve);
        return animation;
    }
    ~Animation() override;

    /// Seconds; negative and NaN count as 0.
    double duration() const { return m_duration; }
    void setDuration(double seconds);
    /// Frames per second; 0 or less takes the default of 60.
    float frameRate() const { return m_frameRate; }
    void setFrameRate(float rate);
    AnimationCurve animationCurve() const { return m_curve; }
    void setAnimationCurve(AnimationCurve curve) { m_curve = curve; }
    AnimationBlockingMode animationBlockingMode() const { return m_blockingMode; }
    void setAnimationBlockingMode(AnimationBlockingMode mode) { m_blockingMode = mode; }
    /// The modes a non-blocking animation's frames run in: default, modal panel and event tracking.
    const RunLoopModes& runLoopModesForAnimating() const { return m_modes; }
    void setRunLoopModesForAnimating(RunLoopModes modes) { m_modes = std::move(modes); }
    Ref<Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const Ref<Object>& delegate) { m_delegate = delegate; }

    float currentProgress() const { return m_progress; }
    /// The per-frame hook: keeps the progress (clamped to 0…1). Subclasses draw the frame here and
    /// need not call the base, the animation keeps its clock itself.
    virtual void setCurrentProgress(float progress);
    /// The progress through the curve (or the delegate's value for it).
    float currentValue() const;

    /// Ascending; each between 0 and 1.
    const std::vector<float>& progressMarks() const { return m_marks; }
    void setProgressMarks(std::vector<float> marks);
    void addProgressMark(float mark);
    void removeProgressMark(float mark);

    /// Starts from the current progress (from 0 again once it reached 1), after asking the
    /// delegate. Nothing while running.
    void start();
    /// Stops where it is and tells the delegate; nothing when not running.
    void stop();
    bool isAnimating() const { return m_animating; }

protected:
    Animation() = default;

private:
    void frame();
    void finish(bool reachedEnd);
    void reachMarks(float from, float to);
    AnimationDelegate* delegateInterface(Ref<Object>& keep) const;

    double m_duration { DefaultDuration };
    float m_frameRate { DefaultFrameRate };
    AnimationCurve m_curve { AnimationCurve::EaseInOut };
    AnimationBlockingMode m_blockingMode { AnimationBlockingMode::Blocking };
    RunLoopModes m_modes { DefaultRunLoopMode, ModalPanelRunLoopMode, EventTrackingRunLoopMode };
    Weak<Object> m_delegate;
    std::vector<float> m_marks;
    float m_progress {};
    // Monotonic time progress 0 fell on, so a resumed animation continues where it stood.
    double m_startTime {};
    bool m_animating {};
    Ref<Timer> m_timer;
};

/// The effect a view animation applies to its target besides the frame.
enum class ViewAnimationEffect : int { None = 0, FadeIn = 1, FadeOut = 2 };

/// One target of a view animation: a view or a window, with the frames to move between (absent:
/// the current frame) and a fade.
struct ViewAnimationTarget {
    Ref<Object> target;
    std::optional<Rect> startFrame;
    std::optional<Rect> endFrame;
    ViewAnimationEffect effect { ViewAnimationEffect::None };
};

/// Moves and fades views and windows together: frames between start and end (a target with neither
/// keeps the frame others give it), a fade-in shows the
/// target at the first frame and raises its alpha, a fade-out lowers it and hides the target at the
/// end (a view is hidden, a window ordered out). 0.5 s, ease in and out, by default.
class ViewAnimation : public Animation {
    PLAT_OBJECT(ViewAnimation, Animation)
public:
    static Ref<ViewAnimation> create(std::vector<ViewAnimationTarget> targets)
    {
        auto animation = makeObject<ViewAnimation>();
        animation->m_targets = std::move(targets);
        return animation;
    }

    const std::vector<ViewAnimationTarget>& viewAnimations() const { return m_targets; }
    /// New targets start afresh: their frames are taken at the next first frame.
    void setViewAnimations(std::vector<ViewAnimationTarget> targets);

    void setCurrentProgress(float progress) override;

protected:
    ViewAnimation() = default;

private:
    std::vector<ViewAnimationTarget> m_targets;
    // Taken at the first frame: a frame left out is the target's frame then.
    std::vector<Rect> m_startFrames;
    std::vector<Rect> m_endFrames;
    bool m_begun {};
};

} // namespace plat
