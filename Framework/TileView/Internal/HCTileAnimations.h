#pragma once

// The two animations the tile view drives, kept small and its own for now: the view animation
// (descriptions, duration, progress set to the end, stop, end and stop callbacks) and a linear
// slide, each run by a timer on the run loop's clock. Moving the tile view onto the platform's view
// animation and the framework's HCSlidingAnimation changes only this file's users' types.
#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Timer.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/View.h"

#include <functional>
#include <optional>
#include <vector>

enum class HCTileAnimationEffect : int { None = 0, FadeIn = 1, FadeOut = 2 };

/// One view of a view animation: its start and end frames (absent: the current frame) and a fade.
struct HCTileAnimationDescription {
    plat::Weak<plat::View> target;
    std::optional<plat::Rect> startFrame;
    std::optional<plat::Rect> endFrame;
    HCTileAnimationEffect effect { HCTileAnimationEffect::None };
};

/// Moves and fades views together, linearly over `duration` seconds. A fade-in shows the view at
/// the start and raises its alpha; a fade-out lowers it and hides the view at the end.
class HCTileViewAnimation {
public:
    explicit HCTileViewAnimation(double duration)
        : m_duration(duration)
    {
    }
    ~HCTileViewAnimation();
    HCTileViewAnimation(const HCTileViewAnimation&) = delete;
    HCTileViewAnimation& operator=(const HCTileViewAnimation&) = delete;

    double duration() const { return m_duration; }
    const std::vector<HCTileAnimationDescription>& viewAnimations() const { return m_descriptions; }
    void setViewAnimations(std::vector<HCTileAnimationDescription> descriptions);
    bool isAnimating() const { return m_timer != nullptr; }
    double currentProgress() const { return m_progress; }
    /// Every view at its state for the progress; 1.0 is the end state.
    void setCurrentProgress(double progress);
    void startAnimation();
    /// Ends a running animation where it is and tells `onStop`.
    void stopAnimation();
    std::function<void()> onEnd;
    std::function<void()> onStop;

private:
    void step();
    double m_duration;
    double m_startTime {};
    double m_progress {};
    std::vector<HCTileAnimationDescription> m_descriptions;
    std::vector<plat::Rect> m_startFrames;
    plat::Ref<plat::Timer> m_timer;
};

/// Slides views to destination origins over their travel times, on a 1/60-second timer in the
/// default run-loop mode.
class HCTileSlidingAnimation {
public:
    HCTileSlidingAnimation() = default;
    ~HCTileSlidingAnimation();
    HCTileSlidingAnimation(const HCTileSlidingAnimation&) = delete;
    HCTileSlidingAnimation& operator=(const HCTileSlidingAnimation&) = delete;

    /// Nothing when the view already slides to that very point; a slide when the time is positive
    /// and the origin differs, else any record of the view is dropped without moving it.
    void setDestinationForView(const plat::Ref<plat::View>& view, plat::Point destination, double travelTime);
    /// Every sliding view at its destination now.
    void stop();
    void pause() { m_paused = true; }
    void resume();
    bool isSliding() const { return !m_slides.empty(); }
    /// The destination recorded for the view; none when it does not slide.
    std::optional<plat::Point> destinationForView(const plat::View& view) const;

private:
    struct Slide {
        plat::Weak<plat::View> view;
        plat::Point start;
        plat::Point destination;
        double travelTime {};
        double startTime {};
    };
    void updateTimer();
    void step();
    std::vector<Slide> m_slides;
    plat::Ref<plat::Timer> m_timer;
    bool m_paused {};
};

/// The origin move with redisplay: the old frame is redisplayed in the superview, the origin set
/// and the view redisplayed, when the origin differs from the point.
void HCSetFrameOriginWithRedisplay(plat::View& view, plat::Point origin);
