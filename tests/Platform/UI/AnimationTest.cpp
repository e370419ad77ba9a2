/*
 * Checks timed animations, view animations, animator groups, animated window frames and the
 * composited screen against the current Clock. A blocking animation runs all its frames inside
 * start(), while a nonblocking one moves on only while runFor turns the main run loop. Expected
 * positions follow from elapsed time divided by duration, with tolerances where a frame may fall
 * slightly beside the wanted moment. Animator changes are shared state of AnimationContext, so
 * each test finishes what is left of them before the fixture is torn down.
 */
#include "Platform/UI/Animation.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"
#include "Platform/UI/AnimationContext.h"
#include "Platform/UI/Window.h"
#include "Support/UITestFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace plat;

// Records the progress of each frame and what its delegate heard.
class RecordingAnimation : public Animation, public AnimationDelegate {
    PLAT_OBJECT(RecordingAnimation, Animation)
public:
    static Ref<RecordingAnimation> create(double duration)
    {
        auto a = makeObject<RecordingAnimation>();
        a->setDuration(duration);
        a->setAnimationCurve(AnimationCurve::Linear);
        // The animation is its own delegate, so frames and delegate events collect in one object.
        a->setDelegate(a);
        return a;
    }
    // Runs once per frame and does not call the base version. The value is read in the same call,
    // so frames and values stay paired by index.
    void setCurrentProgress(float progress) override
    {
        frames.push_back(progress);
        values.push_back(currentValue());
    }
    bool animationShouldStart(Animation&) override { return allowStart; }
    void animationDidStop(Animation&) override { events.push_back("stop"); }
    void animationDidEnd(Animation&) override { events.push_back("end"); }
    void animationDidReachProgressMark(Animation&, float mark) override
    {
        // The cast cuts off decimals, which loses nothing for the marks used here: 0.25 gives
        // "mark 25" and 0.5 gives "mark 50".
        events.push_back("mark " + std::to_string(static_cast<int>(mark * 100)));
    }

    std::vector<float> frames;
    std::vector<float> values;
    std::vector<std::string> events;
    // Read when start() asks the delegate, so a test must clear it before calling start().
    bool allowStart { true };

protected:
    RecordingAnimation() = default;
};
PLAT_DEFINE_CLASS(RecordingAnimation)

class AnimationTest : public test::UITest {
protected:
    void TearDown() override
    {
        // Comes before the base teardown so that no running animation or frame timer is carried
        // into the next test.
        AnimationContext::finishAllAnimations();
        test::UITest::TearDown();
    }
    double now() const { return Clock::current().monotonic(); }
    // Turns the main run loop until the clock has moved on by the given seconds. The 1e-9 of slack
    // keeps a rounding error in the summed time from costing another turn, and the limit of
    // seconds + 1 lies beyond the wanted end, so the condition is what normally ends the wait.
    void runFor(double seconds)
    {
        const double end = now() + seconds;
        RunLoop::main().runUntil([&] { return now() >= end - 1e-9; }, DefaultRunLoopMode, seconds + 1);
    }
};

TEST_F(AnimationTest, ABlockingAnimationRunsItsFramesOnTheClockAndEndsAtOne)
{
    auto animation = RecordingAnimation::create(1.0);
    animation->setFrameRate(10);
    // Given out of order and with one mark beyond the end. The marks come back sorted, and 2.0 is
    // dropped because progress stops at 1.
    animation->setProgressMarks({ 0.5f, 0.25f, 2.0f });
    EXPECT_EQ(animation->progressMarks(), (std::vector<float> { 0.25f, 0.5f }));
    std::vector<double> markTimes;
    auto token = NotificationCenter::defaultCenter()->addObserver(
        AnimationProgressMarkNotification, animation, [&](const Notification&) { markTimes.push_back(now()); });
    const double start = now();
    // No blocking mode was set, so this also pins the default: start() returns only after the full
    // second has passed and the animation has ended.
    animation->start();
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_NEAR(now() - start, 1.0, 1e-9);
    // Ten frames a second for one second give at least ten frames. The assertion also guards
    // front() and back() below against an empty list.
    ASSERT_GE(animation->frames.size(), 10u);
    EXPECT_EQ(animation->frames.front(), 0.0f);
    EXPECT_EQ(animation->frames.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(animation->frames.begin(), animation->frames.end()));
    EXPECT_EQ(animation->currentProgress(), 1.0f);
    EXPECT_EQ(animation->events, (std::vector<std::string> { "mark 25", "mark 50", "end" }));
    ASSERT_EQ(markTimes.size(), 2u);
    // Frames come every 0.1 s, so the mark at 0.25 lies between the frames at 0.2 and 0.3 and is
    // reported at 0.3.
    EXPECT_NEAR(markTimes[0] - start, 0.3, 1e-6) << "marks are reached at the first frame past them";
}

TEST_F(AnimationTest, StoppingKeepsTheProgressAndStartingAgainGoesOnFromThere)
{
    auto animation = RecordingAnimation::create(1.0);
    animation->setAnimationBlockingMode(AnimationBlockingMode::Nonblocking);
    animation->start();
    EXPECT_TRUE(animation->isAnimating());
    runFor(0.4);
    animation->stop();
    EXPECT_EQ(animation->events, (std::vector<std::string> { "stop" }));
    const float stoppedAt = animation->currentProgress();
    EXPECT_NEAR(stoppedAt, 0.4, 0.02);
    runFor(1.0);
    EXPECT_EQ(animation->currentProgress(), stoppedAt) << "a stopped animation stands still";
    animation->start();
    // From 0.4 the animation needs another 0.6 s, so 0.7 s is enough to end it. Had it begun again
    // at 0 it would need a full second and still be running.
    runFor(0.7);
    EXPECT_FALSE(animation->isAnimating());
    EXPECT_EQ(animation->events, (std::vector<std::string> { "stop", "end" }));
    animation->stop();
    EXPECT_EQ(animation->events.size(), 2u) << "stopping an ended animation says nothing";
}

TEST_F(AnimationTest, ADelegateCanRefuseTheStartAndAZeroDurationEndsAtOnce)
{
    auto refused = RecordingAnimation::create(1.0);
    refused->allowStart = false;
    // The refusal comes before the first frame, so not even progress 0 is recorded.
    refused->start();
    EXPECT_TRUE(refused->frames.empty());
    EXPECT_FALSE(refused->isAnimating());

    auto instant = RecordingAnimation::create(0);
    // A nonblocking mode is not needed to see the end: with no duration the final frame at 1 and
    // the "end" event both come within start().
    instant->start();
    EXPECT_EQ(instant->frames.back(), 1.0f);
    EXPECT_EQ(instant->events, (std::vector<std::string> { "end" }));
}

TEST_F(AnimationTest, CurvesShapeTheValue)
{
    struct Row {
        const char* name;
        AnimationCurve curve;
        double at25, at50;
    };
    static constexpr Row rows[] = {
        { "linear", AnimationCurve::Linear, 0.25, 0.5 },
        { "ease in and out", AnimationCurve::EaseInOut, 0.129, 0.5 },
        { "ease in", AnimationCurve::EaseIn, 0.093, 0.315 },
        { "ease out", AnimationCurve::EaseOut, 0.378, 0.685 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TimingFunction f = TimingFunction::forCurve(row.curve);
        // The table holds three decimals, hence the tolerance of 0.002. The ends are held tighter,
        // with exactly 0 at time 0.
        EXPECT_NEAR(f.valueAt(0.25), row.at25, 2e-3);
        EXPECT_NEAR(f.valueAt(0.5), row.at50, 2e-3);
        EXPECT_EQ(f.valueAt(0), 0);
        EXPECT_NEAR(f.valueAt(1), 1, 1e-9);
        EXPECT_NEAR(f.valueAt(7), 1, 1e-9) << "times past the end are clamped";
    }
    // Easing out is easing in backwards.
    for (double t : { 0.1, 0.3, 0.77 })
        EXPECT_NEAR(TimingFunction::easeOut().valueAt(t), 1 - TimingFunction::easeIn().valueAt(1 - t), 1e-7);
}

TEST_F(AnimationTest, AViewAnimationMovesAndFadesViewsAndWindows)
{
    Ref<Window> window = makeWindow(makeRect(100, 100, 200, 100));
    Ref<View> moving = View::create(makeRect(0, 0, 10, 10));
    Ref<View> fading = View::create(makeRect(50, 50, 10, 10));
    window->contentView()->addSubview(moving);
    window->contentView()->addSubview(fading);
    // An entry names its target, start frame, end frame and effect. A frame left empty is filled
    // in from the target when the animation starts.
    auto animation = ViewAnimation::create({ { moving, std::nullopt, makeRect(100, 40, 20, 20) },
        { fading, std::nullopt, std::nullopt, ViewAnimationEffect::FadeOut },
        { window, std::nullopt, std::nullopt, ViewAnimationEffect::FadeIn } });
    animation->setDuration(0.5);
    animation->setAnimationCurve(AnimationCurve::Linear);
    animation->setAnimationBlockingMode(AnimationBlockingMode::Nonblocking);
    animation->start();
    EXPECT_TRUE(window->isVisible()) << "a fading-in window shows at the first frame";
    // The first frame is made inside start(), before the run loop turns. The window is therefore
    // already ordered in but still fully transparent.
    EXPECT_EQ(window->alphaValue(), 0);
    // Half of the 0.5 s duration: x is half-way from 0 to 100, and both fades stand near 0.5.
    runFor(0.25);
    EXPECT_NEAR(moving->frame().origin.x, 50, 4);
    EXPECT_NEAR(fading->alphaValue(), 0.5, 0.05);
    EXPECT_NEAR(window->alphaValue(), 0.5, 0.05);
    runFor(0.3);
    EXPECT_EQ(moving->frame(), makeRect(100, 40, 20, 20));
    // A finished fade-out hides the view and puts its alpha back to 1, so that showing the view
    // again later does not leave it transparent.
    EXPECT_TRUE(fading->isHidden());
    EXPECT_EQ(fading->alphaValue(), 1);
    EXPECT_EQ(window->alphaValue(), 1);
    window->orderOut(nullptr);
}

TEST_F(AnimationTest, AViewAnimationTakesLeftOutFramesAtItsFirstFrameAndNewTargetsStartAfresh)
{
    Ref<View> growing = View::create(makeRect(0, 0, 10, 40));
    Ref<View> fading = View::create(makeRect(0, 50, 10, 10));
    // Here the start frame is given and the end is left out. The view jumps to height 0 at the
    // first frame and grows back to the 40 it had before.
    auto animation = ViewAnimation::create({ { growing, makeRect(0, 0, 10, 0), std::nullopt },
        { fading, std::nullopt, std::nullopt, ViewAnimationEffect::FadeIn } });
    animation->setDuration(0.5);
    animation->setAnimationCurve(AnimationCurve::Linear);
    animation->setAnimationBlockingMode(AnimationBlockingMode::Nonblocking);
    animation->start();
    EXPECT_EQ(growing->frame(), makeRect(0, 0, 10, 0));
    fading->setFrameOrigin({ 0, 70 }); // moved by someone else while it fades
    runFor(0.25);
    // Half-way between the height 0 that was set and the original 40.
    EXPECT_NEAR(growing->frame().size.height, 20, 2) << "a left-out end frame is the frame at the start";
    EXPECT_EQ(fading->frame().origin, (Point { 0, 70 })) << "a pure fade does not pin the frame";
    animation->stop();

    // Stopped half-way, then given more targets than before: each starts from its own frame.
    Ref<View> third = View::create(makeRect(5, 5, 5, 5));
    // The list is longer and in another order: position 0 held growing before and holds third now.
    // Start frames remembered by position from the first run would be wrong for these targets.
    animation->setViewAnimations({ { third, std::nullopt, makeRect(25, 5, 5, 5) },
        { growing, std::nullopt, makeRect(0, 0, 10, 10) }, { fading, std::nullopt, makeRect(0, 0, 10, 10) } });
    animation->start();
    // Longer than the full 0.5 s, so the new targets reach their end frames even when the run
    // begins again from 0.
    runFor(0.6);
    EXPECT_EQ(third->frame(), makeRect(25, 5, 5, 5));
    EXPECT_EQ(growing->frame(), makeRect(0, 0, 10, 10));
}

TEST_F(AnimationTest, AnimatorChangesRunInTheirGroupAndCompleteOnce)
{
    Ref<View> view = View::create(makeRect(0, 0, 10, 10));
    int completions = 0;
    // The first function runs at once and only registers the changes. The second runs when all
    // changes of the group are done.
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            context.setDuration(0.5);
            context.setTimingFunction(TimingFunction::linear());
            view->animator()->setFrameOrigin({ 100, 0 });
            view->animator()->setAlphaValue(0.2);
        },
        [&] { ++completions; });
    EXPECT_EQ(view->frame().origin.x, 0) << "the change has not begun to show";
    // Origin and alpha count as one animation each, yet the group they share must report a single
    // completion.
    EXPECT_EQ(AnimationContext::runningAnimationCount(), 2u);
    runFor(0.25);
    EXPECT_NEAR(view->frame().origin.x, 50, 4);
    EXPECT_EQ(completions, 0);
    // A new change of the same property takes over from where the first had got to.
    const double halfway = view->frame().origin.x;
    // Only the origin is taken over. The alpha change of the first group goes on undisturbed and
    // reaches 0.2, and that group still completes exactly once although one of its animations was
    // replaced.
    AnimationContext::runAnimationGroup([&](AnimationContext& context) {
        context.setDuration(0.1);
        view->animator()->setFrameOrigin({ 0, 0 });
    });
    runFor(0.05);
    // Holds only if the new change starts from the position reached, about 50, and not from the
    // old target of 100.
    EXPECT_LT(view->frame().origin.x, halfway);
    runFor(0.5);
    EXPECT_EQ(view->frame().origin, (Point { 0, 0 }));
    EXPECT_DOUBLE_EQ(view->alphaValue(), 0.2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(AnimationContext::runningAnimationCount(), 0u);
    EXPECT_EQ(RunLoop::main().timerCount(), 0u) << "the frame timer goes with the last animation";
}

TEST_F(AnimationTest, AGroupWithoutDurationChangesAtOnceAndCompletesAtItsEnd)
{
    Ref<View> view = View::create(makeRect(0, 0, 10, 10));
    std::vector<std::string> order;
    AnimationContext::runAnimationGroup(
        [&](AnimationContext& context) {
            // With a duration of 0 the animator applies each change at the call. The view is
            // already hidden inside the group function, and the completion follows without a turn
            // of the run loop.
            context.setDuration(0);
            view->animator()->setFrameSize({ 30, 30 });
            view->animator()->setHidden(true);
            order.push_back(view->isHidden() ? "changed" : "not yet");
        },
        [&] { order.push_back("completed"); });
    EXPECT_EQ(order, (std::vector<std::string> { "changed", "completed" }));
    EXPECT_EQ(view->frame().size, (Size { 30, 30 }));
    EXPECT_EQ(view->alphaValue(), 1) << "hiding restores the alpha it faded";
}

TEST_F(AnimationTest, AWindowFrameAnimationBlocksForItsResizeTimeAndRedrawsOnTheWay)
{
    SKIP_UNLESS_HEADLESS();
    Ref<Window> window = makeWindow(makeRect(100, 100, 200, 100));
    window->orderFront(nullptr);
    const Rect target = makeRect(100, 100, 500, 100);
    // The frame grows by 300 points in width, from 200 to 500, and that gives the 0.4 s expected
    // of the blocking call below.
    EXPECT_NEAR(window->animationResizeTime(target), 0.4, 1e-12);
    const std::size_t flushesBefore = headless()->window(window->windowNumber())->flushCount;
    const double start = now();
    window->setFrame(target, true, true);
    EXPECT_NEAR(now() - start, 0.4, 1e-9);
    EXPECT_EQ(window->frame(), target);
    // A single redraw at the end would add only one flush. More than ten show that the window was
    // redrawn while it grew.
    EXPECT_GT(headless()->window(window->windowNumber())->flushCount, flushesBefore + 10);
    // Off screen it jumps.
    window->orderOut(nullptr);
    // Still 0.4 s since start, so the second change of frame took no time although it asks for
    // animation as well.
    window->setFrame(makeRect(0, 0, 300, 300), true, true);
    EXPECT_NEAR(now() - start, 0.4, 1e-9);
}

TEST_F(AnimationTest, ZoomTogglesBetweenTheUsersFrameAndTheStandardFrame)
{
    SKIP_UNLESS_HEADLESS();
    Ref<Window> window = makeWindow(makeRect(100, 100, 200, 100));
    // Only the width is really limited. The height of 10000 is beyond the screen, so the 875 below
    // comes from the visible frame.
    window->setMaxSize({ 1000, 10000 });
    window->orderFront(nullptr);
    const Rect user = window->frame();
    window->zoom(nullptr);
    EXPECT_TRUE(window->isZoomed());
    EXPECT_EQ(window->frame(), makeRect(0, 0, 1000, 875)) << "the visible frame within the maximum size";
    window->zoom(nullptr);
    EXPECT_EQ(window->frame(), user);
    // Titled is its only style, and such a window does not zoom but beeps. The count of 1 also
    // shows that the two zooms above were silent.
    Ref<Window> fixed = makeWindow(makeRect(0, 0, 50, 50), WindowStyleMask::Titled);
    fixed->zoom(nullptr);
    EXPECT_EQ(beepCount(), 1u);
    window->orderOut(nullptr);
}

TEST_F(AnimationTest, TheScreenShowsWindowsAtTheirAlphaAndWarp)
{
    SKIP_UNLESS_HEADLESS();
    // No border and no shadow, so the pixels read below come from the background colour alone.
    Ref<Window> window = makeWindow(makeRect(100, 100, 100, 100), WindowStyleMask::Borderless);
    window->setBackgroundColor(Color::sRGB(1, 0, 0));
    window->setHasShadow(false);
    window->orderFront(nullptr);
    // Takes screen coordinates that count upwards and flips them for the bitmap, whose rows count
    // down from the top: y 150 reads row 900 - 150 = 750.
    auto pixel = [&](double x, double y) {
        Ref<Bitmap> screen = headless()->screenComposite(0);
        return screen->pixelAt(static_cast<std::size_t>(x), static_cast<std::size_t>(900 - y));
    };
    EXPECT_EQ(pixel(150, 150)[1], 255) << "opaque red";
    window->setAlphaValue(0.5);
    const auto half = pixel(150, 150);
    // Half of the window's 255 mixed with half of the 76 behind it, about 165. The tolerance
    // covers rounding in the blend.
    EXPECT_NEAR(half[1], (255 + 76) / 2, 2);
    window->setAlphaValue(1);
    // Warped onto the box 300…400 × 500…600 (top-down screen coordinates of the 900-point screen).
    WindowServer::shared().setWindowWarp(window->windowNumber(), 2, 2,
        { { 0, 0, 300, 300 }, { 100, 0, 400, 300 }, { 0, 100, 300, 400 }, { 100, 100, 400, 400 } });
    // The window has left its own place on the screen. Its new middle at y 550 is row 900 - 550 =
    // 350, inside the rows 300 to 400 that the mesh names.
    EXPECT_NE(pixel(150, 150)[1], 255);
    EXPECT_EQ(pixel(350, 550)[1], 255);
    // An empty mesh takes the warp off again. It is recorded like any other, which makes two
    // entries in the history.
    WindowServer::shared().setWindowWarp(window->windowNumber(), 0, 0, {});
    EXPECT_EQ(pixel(150, 150)[1], 255);
    EXPECT_EQ(headless()->window(window->windowNumber())->warpHistory.size(), 2u);
    window->orderOut(nullptr);
}

} // namespace
