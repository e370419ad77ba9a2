#pragma once

#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Animation.h"

/// An animation of a window, which it holds while it lives.
class HCWindowAnimation : public plat::Animation {
    PLAT_OBJECT(HCWindowAnimation, plat::Animation)
public:
    /// The platform's default duration and curve.
    static plat::Ref<HCWindowAnimation> create(const plat::Ref<plat::Window>& window);
    static plat::Ref<HCWindowAnimation> create(
        const plat::Ref<plat::Window>& window, double duration, plat::AnimationCurve curve);

    plat::Ref<plat::Window> window() const { return m_window; }
    void setWindow(plat::Ref<plat::Window> window) { m_window = std::move(window); }

protected:
    HCWindowAnimation() = default;
    void initWithWindow(const plat::Ref<plat::Window>& window, double duration, plat::AnimationCurve curve);

private:
    plat::Ref<plat::Window> m_window;
};

/// Fades a window in (ordering it front, made key, on the first frame) or out (ordering it out at
/// the end).
class HCWindowFadeAnimation : public HCWindowAnimation {
    PLAT_OBJECT(HCWindowFadeAnimation, HCWindowAnimation)
public:
    /// 0.1 s.
    static plat::Ref<HCWindowFadeAnimation> create(const plat::Ref<plat::Window>& window, bool fade);
    /// Linear.
    static plat::Ref<HCWindowFadeAnimation> create(const plat::Ref<plat::Window>& window, double duration, bool fade);

    /// YES fades out, NO fades in.
    bool fade() const { return m_flags.fade; }
    void setFade(bool fade) { m_flags.fade = fade; }

    /// The window's alpha follows the progress; the value is not passed to the base.
    void setCurrentProgress(float progress) override;

protected:
    HCWindowFadeAnimation() = default;

private:
    struct {
        bool fade : 1 {};
    } m_flags;
};

/// Zooms a window between its own frame and another rectangle by having the window server show
/// it warped onto the interpolated rectangle; the window's frame never changes, and the last frame
/// drops the warp and leaves the window key and front at its own frame.
class HCWindowZoomAnimation : public HCWindowAnimation {
    PLAT_OBJECT(HCWindowZoomAnimation, HCWindowAnimation)
public:
    /// 0.05 s, easing in.
    static plat::Ref<HCWindowZoomAnimation> create(
        const plat::Ref<plat::Window>& window, bool direction, const plat::Rect& frame);

    /// The rectangle zoomed from or to, in screen coordinates.
    const plat::Rect& frame() const { return m_frame; }
    void setFrame(const plat::Rect& frame) { m_frame = frame; }
    /// YES zooms from `frame` to the window's frame, NO from the window's frame to `frame`.
    bool direction() const { return m_flags.direction; }
    void setDirection(bool direction) { m_flags.direction = direction; }

    void setCurrentProgress(float progress) override;

protected:
    HCWindowZoomAnimation() = default;

private:
    plat::Rect m_frame;
    struct {
        bool direction : 1 {};
    } m_flags;
};
