/*
 * Drives a window's alpha or its on-screen shape from an animation's progress. The create methods
 * make the object, then run the shared initWithWindow for window, duration and curve, and last set
 * what their own class adds. Each call of setCurrentProgress works its frame out afresh from the
 * progress, with nothing carried over from the call before, and changes nothing when there is no
 * window.
 */
#include "Framework/Controls/HCWindowAnimation.h"

#include "Framework/Core/HCClass.h"
#include "Platform/Display/WindowServer.h"
#include "Platform/UI/Screen.h"
#include "Platform/UI/Window.h"

using namespace plat;

HC_DEFINE_CLASS(HCWindowAnimation)
HC_DEFINE_CLASS(HCWindowFadeAnimation)
HC_DEFINE_CLASS(HCWindowZoomAnimation)

Ref<HCWindowAnimation> HCWindowAnimation::create(const Ref<Window>& window)
{
    return create(window, Animation::DefaultDuration, AnimationCurve::EaseInOut);
}

Ref<HCWindowAnimation> HCWindowAnimation::create(const Ref<Window>& window, double duration, AnimationCurve curve)
{
    Ref<HCWindowAnimation> animation = makeObject<HCWindowAnimation>();
    animation->initWithWindow(window, duration, curve);
    return animation;
}

void HCWindowAnimation::initWithWindow(const Ref<Window>& window, double duration, AnimationCurve curve)
{
    m_window = window;
    setDuration(duration);
    setAnimationCurve(curve);
}

// Fade ---------------------------------------------------------------------------------------------

Ref<HCWindowFadeAnimation> HCWindowFadeAnimation::create(const Ref<Window>& window, bool fade)
{
    return create(window, 0.1, fade);
}

Ref<HCWindowFadeAnimation> HCWindowFadeAnimation::create(const Ref<Window>& window, double duration, bool fade)
{
    Ref<HCWindowFadeAnimation> animation = makeObject<HCWindowFadeAnimation>();
    animation->initWithWindow(window, duration, AnimationCurve::Linear);
    animation->m_flags.fade = fade;
    return animation;
}

void HCWindowFadeAnimation::setCurrentProgress(float progress)
{
    Ref<Window> w = window();
    if (!w)
        return;
    // Fading out at progress 0.25 gives alpha 0.75, fading in gives 0.25. It is set before the
    // window is ordered front below, so the window does not flash up at its old alpha.
    w->setAlphaValue(m_flags.fade ? 1.0 - progress : progress);
    if (!m_flags.fade) {
        if (!w->isVisible())
            w->makeKeyAndOrderFront(nullptr);
    } else if (progress >= 1.0f && w->isVisible()) {
        w->orderOut(nullptr);
    }
}

// Zoom ---------------------------------------------------------------------------------------------

Ref<HCWindowZoomAnimation> HCWindowZoomAnimation::create(const Ref<Window>& window, bool direction, const Rect& frame)
{
    Ref<HCWindowZoomAnimation> animation = makeObject<HCWindowZoomAnimation>();
    animation->initWithWindow(window, 0.05, AnimationCurve::EaseIn);
    animation->m_flags.direction = direction;
    animation->m_frame = frame;
    return animation;
}

void HCWindowZoomAnimation::setCurrentProgress(float progress)
{
    Ref<Window> w = window();
    if (progress >= 1.0f) {
        if (!w)
            return;
        // A window without a number above 0 has no warp to drop; the empty 0 by 0 mesh removes
        // one.
        if (w->windowNumber() > 0)
            WindowServer::shared().setWindowWarp(w->windowNumber(), 0, 0, {});
        w->setAlphaValue(1.0);
        w->makeKeyAndOrderFront(self());
        return;
    }
    const Rect W = w ? w->frame() : Rect {};
    const Rect S = m_flags.direction ? m_frame : W;
    const Rect E = m_flags.direction ? W : m_frame;
    const double t = progress;
    // Each edge moves by itself: a left edge going from 100 to 0 is at 50 at progress 0.5, while a
    // right edge going from 200 to 400 is at 300.
    const double left = minX(S) + (minX(E) - minX(S)) * t;
    const double right = maxX(S) + (maxX(E) - maxX(S)) * t;
    const double bottom = minY(S) + (minY(E) - minY(S)) * t;
    const double top = maxY(S) + (maxY(E) - maxY(S)) * t;
    Ref<Screen> main = Screen::mainScreen();
    const double H = main ? main->frame().size.height : 0;
    auto f = [](double v) { return static_cast<float>(v); };
    // Each point ties a corner of the window, measured from its top left, to a place on the
    // screen. Screen y grows upwards and the mesh counts down from the top, so with H at 900 a top
    // edge at 700 becomes 200.
    const std::vector<WindowWarpPoint> mesh {
        { 0, 0, f(left), f(H - top) },
        { f(W.size.width), 0, f(right), f(H - top) },
        { 0, f(W.size.height), f(left), f(H - bottom) },
        { f(W.size.width), f(W.size.height), f(right), f(H - bottom) },
    };
    if (!w)
        return;
    if (w->isVisible()) {
        WindowServer::shared().setWindowWarp(w->windowNumber(), 2, 2, mesh);
        return;
    }
    // Shown first already warped.
    w->setAlphaValue(0);
    // The number is read after ordering front, as a deferred window may have none before. Alpha 0
    // hides the moment without a warp.
    w->makeKeyAndOrderFront(self());
    WindowServer::shared().setWindowWarp(w->windowNumber(), 2, 2, mesh);
    w->setAlphaValue(1.0);
}
