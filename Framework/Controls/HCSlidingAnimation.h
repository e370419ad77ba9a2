#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <unordered_map>
#include <vector>

/// The record of one sliding view: where it started, where it goes, when and for how long.
class HCSlidingView : public plat::Object {
    PLAT_OBJECT(HCSlidingView, plat::Object)
public:
    /// Starts now (absolute time), lasting `travelTime` seconds.
    static plat::Ref<HCSlidingView> create(plat::Point location, plat::Point destination, double travelTime);

    plat::Point startingLocation() const { return m_startingLocation; }
    plat::Point destination() const { return m_destination; }
    double startTime() const { return m_startTime; }
    double duration() const { return m_duration; }
    /// The eased position now: 0.5 − 0.5·cos(πt) of the way, in whole points (halves to even).
    plat::Point position() const;

protected:
    HCSlidingView(plat::Point location, plat::Point destination, double start, double duration);

private:
    plat::Point m_startingLocation;
    plat::Point m_destination;
    double m_startTime {};
    double m_duration {};
};

/// What a sliding animation tells its delegate.
class HCSlidingAnimationDelegate {
public:
    virtual ~HCSlidingAnimationDelegate() = default;
    virtual void finishedSlidingAnimation(class HCSlidingAnimation& animation) = 0;
};

/// Slides any number of views to destinations in their superviews along an eased path, one 60 Hz
/// frame timer (a delayed perform on the main run loop's default mode) for all, with pause and
/// resume; the delegate (weak) hears when the last view has arrived while sliding. It holds its
/// views and their records; going away, it puts every view at its destination first.
class HCSlidingAnimation : public plat::Object {
    PLAT_OBJECT(HCSlidingAnimation, plat::Object)
public:
    static plat::Ref<HCSlidingAnimation> create();
    ~HCSlidingAnimation() override;

    /// Starts, retargets or drops a slide: the same destination again changes nothing, a travel
    /// time of 0 or less or a destination equal to the view's origin forgets the slide.
    void setDestinationForView(const plat::Ref<plat::View>& view, plat::Point destination, double travelTime);
    /// The destination while the view slides, else its frame origin (the zero point for no view).
    plat::Point destinationForView(const plat::Ref<plat::View>& view) const;
    /// Puts a sliding view at its destination now; the slide stays recorded.
    void sendViewToDestination(const plat::Ref<plat::View>& view);
    void stopView(const plat::Ref<plat::View>& view);
    void stop();
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }
    bool isSliding() const { return m_sliding; }
    std::size_t slidingViewCount() const { return m_views.size(); }

    plat::Ref<plat::Object> delegate() const { return m_delegate.lock(); }
    void setDelegate(const plat::Ref<plat::Object>& delegate);

    void updateTimer();
    /// One frame. Sent while paused or with no view, it reports the misuse through the assertion
    /// handler and shows nothing.
    void showNextFrame(const plat::Ref<plat::Object>& sender = nullptr);
    void updateViewPosition(const plat::Ref<plat::View>& view);

    static constexpr double FrameInterval = 1.0 / 60.0;

protected:
    HCSlidingAnimation() = default;

private:
    struct Slide {
        plat::Ref<plat::View> view;
        plat::Ref<HCSlidingView> record;
    };
    Slide* find(const plat::View* view);
    const Slide* find(const plat::View* view) const;
    void forget(const plat::View* view);

    plat::Weak<plat::Object> m_delegate;
    std::vector<Slide> m_views;
    bool m_sliding {};
    bool m_paused {};
    struct {
        bool delegateRepsondsToFinish : 1 {};
    } m_animationFlags;
};

/// Moves the view to `origin` and repaints the area it leaves and the view itself; nothing when it
/// is there already.
void setFrameOriginWithRedraw(const plat::Ref<plat::View>& view, plat::Point origin);
