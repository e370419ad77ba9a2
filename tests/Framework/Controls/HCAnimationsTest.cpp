/*
 * Runs window fades, a window zoom, view slides and a redraw-marking move, and compares the state
 * they leave with values worked out by hand. A fade runs to its end inside start and is read back
 * from the frames a recording subclass kept, while the zoom is put at chosen progress values
 * directly. Slides advance as runFor spins the main run loop, so their tests alternate between
 * setting a destination, spinning and looking. A counting delegate tells a slide that ended from
 * one that was paused or stopped.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCSlidingAnimation.h"
#include "Framework/Controls/HCWindowAnimation.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/RunLoop.h"
#include "Platform/UI/Screen.h"

#include <gtest/gtest.h>

using namespace plat;

namespace {

// Records each frame's alpha and visibility.
class RecordingFade : public HCWindowFadeAnimation {
    PLAT_OBJECT(RecordingFade, HCWindowFadeAnimation)
public:
    // Sets a 0.4 s duration, long enough for the three or more frames the test asks for, and a
    // linear curve. A false `fade` fades in, a true one fades out.
    static Ref<RecordingFade> create(const Ref<Window>& window, bool fade)
    {
        auto animation = makeObject<RecordingFade>();
        animation->setWindow(window);
        animation->setDuration(0.4);
        animation->setAnimationCurve(AnimationCurve::Linear);
        animation->setFade(fade);
        return animation;
    }
    void setCurrentProgress(float progress) override
    {
        // The base call comes first, so the frame holds the window's state after this progress was
        // applied. Recording before it would pair each progress with the previous frame's alpha.
        HCWindowFadeAnimation::setCurrentProgress(progress);
        frames.push_back({ progress, window()->alphaValue(), window()->isVisible(), window()->isKeyWindow() });
    }
    struct Frame {
        float progress;
        double alpha;
        bool visible, key;
    };
    std::vector<Frame> frames;

protected:
    RecordingFade() = default;
};
PLAT_DEFINE_CLASS(RecordingFade)

class Finish : public Object, public HCSlidingAnimationDelegate {
    PLAT_OBJECT(Finish, Object)
public:
    static Ref<Finish> create() { return makeObject<Finish>(); }
    // The count, rather than a flag, lets a test notice a second call for the same slide.
    void finishedSlidingAnimation(HCSlidingAnimation&) override { ++finished; }
    int finished {};

protected:
    Finish() = default;
};
PLAT_DEFINE_CLASS(Finish)

class HCAnimationsTest : public controlstest::ControlsTest {
protected:
    double now() const { return Clock::current().monotonic(); }
    // Spins the main run loop until the clock has moved on by `seconds`. The 1e-9 allows for
    // rounding in summed frame times, which could otherwise leave the clock a hair short of the
    // end.
    void runFor(double seconds)
    {
        const double end = now() + seconds;
        RunLoop::main().runUntil([&] { return now() >= end - 1e-9; }, DefaultRunLoopMode, seconds + 1);
    }
};

TEST_F(HCAnimationsTest, AFadeInShowsTheWindowKeyOnTheFirstFrameWithTheProgressAsAlpha)
{
    Ref<Window> window = makeWindow();
    Ref<RecordingFade> fade = RecordingFade::create(window, false);
    fade->start();
    // Must stop the test on failure, since front() below needs a frame to exist.
    ASSERT_GE(fade->frames.size(), 3u);
    EXPECT_EQ(fade->frames.front().progress, 0);
    EXPECT_TRUE(fade->frames.front().visible) << "ordered front on the first frame";
    EXPECT_TRUE(fade->frames.front().key);
    for (const auto& frame : fade->frames)
        EXPECT_DOUBLE_EQ(frame.alpha, frame.progress);
    EXPECT_EQ(window->alphaValue(), 1);

    // Relies on the fade-in above having left the window shown. A fade-out keeps it shown through
    // every frame but the last.
    Ref<RecordingFade> out = RecordingFade::create(window, true);
    out->start();
    // Writing i + 1 < size() leaves out the last frame without computing size() - 1, which would
    // wrap round on an empty list.
    for (std::size_t i = 0; i + 1 < out->frames.size(); ++i)
        EXPECT_TRUE(out->frames[i].visible) << "still shown at " << out->frames[i].progress;
    EXPECT_FALSE(out->frames.back().visible) << "ordered out only at 1.0";
    EXPECT_EQ(window->alphaValue(), 0);
}

TEST_F(HCAnimationsTest, FadeAndZoomDefaults)
{
    Ref<Window> window = makeWindow();
    Ref<HCWindowFadeAnimation> quick = HCWindowFadeAnimation::create(window, true);
    EXPECT_EQ(quick->duration(), 0.1);
    EXPECT_EQ(quick->animationCurve(), AnimationCurve::Linear);
    EXPECT_EQ(quick->window(), window);
    Ref<HCWindowZoomAnimation> zoom = HCWindowZoomAnimation::create(window, true, makeRect(0, 0, 10, 10));
    EXPECT_EQ(zoom->duration(), 0.05);
    EXPECT_EQ(zoom->animationCurve(), AnimationCurve::EaseIn);
    // The plain window animation keeps the platform's default duration and blocks its caller,
    // where the fade and the zoom above bring durations of their own.
    Ref<HCWindowAnimation> plain = HCWindowAnimation::create(window);
    EXPECT_EQ(plain->duration(), Animation::DefaultDuration);
    EXPECT_EQ(plain->animationBlockingMode(), AnimationBlockingMode::Blocking);
}

TEST_F(HCAnimationsTest, AZoomWarpsTheWindowAlongTheInterpolatedEdgesAndEndsUnwarpedKeyAndFront)
{
    // The warp is read from the headless backend's window record, so the test has no meaning on
    // another one.
    SKIP_UNLESS_HEADLESS();
    Ref<Window> window = makeWindow(makeRect(400, 300, 200, 100));
    // The frame is read back instead of assumed, as it may differ from the rectangle asked for.
    // The expected edges are built on this value.
    const Rect own = window->frame();
    // Warp points measure y down from the top of the screen and frames measure it up from the
    // bottom, hence H - y below.
    const double H = Screen::mainScreen()->frame().size.height;
    Ref<HCWindowZoomAnimation> zoom = HCWindowZoomAnimation::create(window, true, makeRect(100, 100, 20, 10));
    zoom->setCurrentProgress(0.5f);
    ASSERT_TRUE(window->isVisible()) << "first shown already warped";
    // The pointer is kept and read again after the final frame, where the same record must show an
    // empty warp.
    const auto* record = headless()->window(window->windowNumber());
    ASSERT_EQ(record->warp.size(), 4u);
    EXPECT_EQ(record->warpWidth, 2);
    // Halfway from {100, 100, 20, 10} to the window's own frame.
    const double left = 100 + (minX(own) - 100) * 0.5;
    // Each edge moves on its own, by the plain progress and not an eased one. With a frame of
    // exactly {400, 300, 200, 100}, left is 100 + 300 * 0.5 = 250, right 120 + 480 * 0.5 = 360,
    // bottom 200 and top 255.
    const double right = 120 + (maxX(own) - 120) * 0.5;
    const double bottom = 100 + (minY(own) - 100) * 0.5;
    const double top = 110 + (maxY(own) - 110) * 0.5;
    // A two by two mesh in the order top left, top right, bottom left, bottom right. Each point
    // pairs a place in the window with its place on the screen; the values are cast to float
    // because the comparison is exact.
    const std::vector<WindowWarpPoint> expected {
        { 0, 0, float(left), float(H - top) },
        { float(own.size.width), 0, float(right), float(H - top) },
        { 0, float(own.size.height), float(left), float(H - bottom) },
        { float(own.size.width), float(own.size.height), float(right), float(H - bottom) },
    };
    EXPECT_EQ(record->warp, expected);
    EXPECT_EQ(window->frame(), own) << "only the image moves";
    EXPECT_EQ(window->alphaValue(), 1);
    zoom->setCurrentProgress(1.0f);
    EXPECT_TRUE(record->warp.empty());
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(window->alphaValue(), 1);
    window->orderOut(nullptr);
}

TEST_F(HCAnimationsTest, ASlideEasesAlongWholePointsAndLandsAtItsDestination)
{
    Ref<View> parent = View::create(makeRect(0, 0, 500, 500));
    Ref<View> tile = View::create(makeRect(0, 0, 10, 10));
    parent->addSubview(tile);
    Ref<HCSlidingAnimation> sliding = HCSlidingAnimation::create();
    Ref<Finish> delegate = Finish::create();
    sliding->setDelegate(delegate);
    sliding->setDestinationForView(tile, { 101, 0 }, 1.0);
    EXPECT_TRUE(sliding->isSliding());
    EXPECT_EQ(sliding->destinationForView(tile), (Point { 101, 0 }));
    runFor(0.5);
    // The eased factor is exactly 0.5 halfway: 50.5 rounds to the even 50.
    EXPECT_EQ(tile->frame().origin.x, 50);
    // Brings the total to 1.1 s, past the 1 s travel time, so the final frame and the delegate
    // call have happened.
    runFor(0.6);
    EXPECT_EQ(tile->frame().origin, (Point { 101, 0 }));
    EXPECT_FALSE(sliding->isSliding());
    EXPECT_EQ(delegate->finished, 1);
    EXPECT_EQ(sliding->destinationForView(tile), (Point { 101, 0 })) << "a resting view answers its origin";
    EXPECT_EQ(sliding->destinationForView(nullptr), (Point {}));
}

TEST_F(HCAnimationsTest, RetargetingZeroTravelAndDestinationsAtTheOrigin)
{
    Ref<View> parent = View::create(makeRect(0, 0, 500, 500));
    Ref<View> tile = View::create(makeRect(0, 0, 10, 10));
    parent->addSubview(tile);
    Ref<HCSlidingAnimation> sliding = HCSlidingAnimation::create();
    Ref<Finish> delegate = Finish::create();
    sliding->setDelegate(delegate);
    sliding->setDestinationForView(tile, { 100, 0 }, 1.0);
    runFor(0.5);
    const Point halfway = tile->frame().origin;
    // Asking again for the destination already under way is ignored, new travel time included, so
    // the tile keeps moving.
    sliding->setDestinationForView(tile, { 100, 0 }, 5.0);
    runFor(0.1);
    EXPECT_GT(tile->frame().origin.x, halfway.x) << "the same destination changes nothing";
    sliding->setDestinationForView(tile, { 0, 0 }, 2.0);
    const Point restart = tile->frame().origin;
    // One second is half of the new 2 s, where easing gives 0.5: a restart at 70 would now stand
    // near 35. The tolerance of 1 covers rounding to whole points.
    runFor(1.0);
    EXPECT_NEAR(tile->frame().origin.x, restart.x / 2, 1) << "restarted from where it stood, with the new time";
    // The tile neither jumps to 300 nor goes on to 0. Its slide is dropped, and being the last
    // one, that counts as finished.
    sliding->setDestinationForView(tile, { 300, 0 }, 0);
    EXPECT_EQ(sliding->slidingViewCount(), 0u);
    EXPECT_NEAR(tile->frame().origin.x, restart.x / 2, 1) << "a zero travel time stops it where it stands";
    EXPECT_EQ(delegate->finished, 1);
    // A destination at the origin records nothing, and ends a slide that was the last.
    Ref<View> other = View::create(makeRect(5, 5, 10, 10));
    parent->addSubview(other);
    sliding->setDestinationForView(other, { 50, 5 }, 1);
    // The tile is at rest and is sent to where it already stands, so the count stays at 1, for
    // `other` alone.
    sliding->setDestinationForView(tile, tile->frame().origin, 1);
    EXPECT_EQ(sliding->slidingViewCount(), 1u);
    sliding->setDestinationForView(other, other->frame().origin, 1);
    EXPECT_EQ(delegate->finished, 2);
}

TEST_F(HCAnimationsTest, PausingAndStoppingTellTheDelegateNothing)
{
    Ref<View> parent = View::create(makeRect(0, 0, 500, 500));
    Ref<View> tile = View::create(makeRect(0, 0, 10, 10));
    parent->addSubview(tile);
    Ref<HCSlidingAnimation> sliding = HCSlidingAnimation::create();
    Ref<Finish> delegate = Finish::create();
    sliding->setDelegate(delegate);
    sliding->setDestinationForView(tile, { 100, 0 }, 1.0);
    runFor(0.2);
    sliding->pause();
    const Point frozen = tile->frame().origin;
    EXPECT_EQ(RunLoop::main().performCount(), 0u) << "no frame pending";
    runFor(0.5);
    EXPECT_EQ(tile->frame().origin, frozen);
    // Unlike pause, stop puts the view at its destination at once, with no frames in between.
    sliding->stop();
    EXPECT_EQ(tile->frame().origin, (Point { 100, 0 }));
    EXPECT_EQ(delegate->finished, 0) << "a paused, then stopped animation calls nothing";
    // Stopping has cleared the slides, so resuming finds nothing to continue and must not report
    // an end either.
    sliding->resume();
    EXPECT_FALSE(sliding->isSliding());
    EXPECT_EQ(delegate->finished, 0);
}

TEST_F(HCAnimationsTest, FramesSentWhilePausedOrEmptyAreReportedAsMisuse)
{
    test::ScopedAssertionRecorder recorder;
    Ref<HCSlidingAnimation> sliding = HCSlidingAnimation::create();
    // First misuse: a frame is asked for with no view sliding. The second comes below, with a view
    // present but the animation paused.
    sliding->showNextFrame();
    Ref<View> tile = View::create(makeRect(0, 0, 10, 10));
    sliding->setDestinationForView(tile, { 10, 10 }, 1);
    sliding->pause();
    sliding->showNextFrame();
    // Both failures must be there before the list is indexed.
    ASSERT_EQ(recorder.failures().size(), 2u);
    EXPECT_EQ(recorder.failures()[0].description, "Invalid parameter not satisfying: [_views count] != 0");
    EXPECT_EQ(recorder.failures()[1].description, "Invalid parameter not satisfying: !_paused");
    EXPECT_EQ(recorder.failures()[1].file, "Framework/HCSlidingAnimation");
    EXPECT_EQ(RunLoop::main().performCount(), 0u) << "a misused frame schedules none";
    EXPECT_EQ(tile->frame().origin, (Point {}));
}

TEST_F(HCAnimationsTest, MovingWithRedrawMarksTheOldAndTheNewPlace)
{
    Ref<View> parent = View::create(makeRect(0, 0, 100, 100));
    Ref<View> tile = View::create(makeRect(10, 10, 10, 10));
    parent->addSubview(tile);
    // Both flags are cleared first, so that any mark found later comes from the move alone.
    parent->setNeedsDisplay(false);
    tile->setNeedsDisplay(false);
    // Moving a view to the origin it already has must mark nothing.
    setFrameOriginWithRedraw(tile, { 10, 10 });
    EXPECT_FALSE(parent->needsDisplay());
    setFrameOriginWithRedraw(tile, { 50, 10 });
    EXPECT_EQ(tile->frame().origin, (Point { 50, 10 }));
    EXPECT_TRUE(tile->needsDisplay());
    // The union equals the dirty rectangle just when that rectangle already contains the old
    // place, so a larger dirty area passes too.
    EXPECT_EQ(unionRect(parent->dirtyRect(), makeRect(10, 10, 10, 10)), parent->dirtyRect()) << "the place it left";
}

} // namespace
