#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Foundation/Selector.h"

#include <vector>

namespace plat {

// Force-touch trackpads: haptic feedback, pressure settings and the quick-look press.

/// Patterns and moments of haptic feedback, numbered as hosts expect (ours where nothing is said).
enum class HapticFeedbackPattern : int { Generic = 0, Alignment = 1, LevelChange = 2 };
enum class HapticFeedbackPerformanceTime : unsigned { Default = 0, Now = 1, DrawCompleted = 2 };

/// Plays haptic feedback on a force-touch trackpad. Linux has none, so the default performer
/// records each request (for the tests and tools that check what would have been felt).
class HapticFeedbackPerformer : public Object {
    PLAT_OBJECT(HapticFeedbackPerformer, Object)
public:
    struct Performance {
        HapticFeedbackPattern pattern {};
        HapticFeedbackPerformanceTime time {};
        friend bool operator==(const Performance&, const Performance&) = default;
    };

    static Ref<HapticFeedbackPerformer> defaultPerformer();

    void performFeedbackPattern(HapticFeedbackPattern pattern, HapticFeedbackPerformanceTime performanceTime);
    /// The requests so far, oldest first.
    const std::vector<Performance>& performances() const { return m_performances; }
    void clearPerformances() { m_performances.clear(); }

protected:
    HapticFeedbackPerformer() = default;

private:
    std::vector<Performance> m_performances;
};

/// How a force-touch press responds to pressure, numbered as hosts expect (ours where nothing is said).
enum class PressureBehavior : int {
    Unknown = -1,
    PrimaryDefault = 0,
    PrimaryClick = 1,
    PrimaryGeneric = 2,
    PrimaryAccelerator = 3,
    PrimaryDeepClick = 5,
    PrimaryDeepDrag = 6,
};

/// A view's pressure settings: kept for the view that owns it, which Linux never applies to a device.
class PressureConfiguration : public Object {
    PLAT_OBJECT(PressureConfiguration, Object)
public:
    static Ref<PressureConfiguration> create(PressureBehavior behavior)
    {
        return makeObject<PressureConfiguration>(behavior);
    }
    PressureBehavior pressureBehavior() const { return m_behavior; }

protected:
    explicit PressureConfiguration(PressureBehavior behavior)
        : m_behavior(behavior)
    {
    }

private:
    PressureBehavior m_behavior {};
};

/// Recognises a force-touch press held for a quick look and sends its action to its target (held
/// weakly). Linux trackpads report no such press, so it only keeps its target and action.
class ImmediateActionGestureRecognizer : public Object {
    PLAT_OBJECT(ImmediateActionGestureRecognizer, Object)
public:
    static Ref<ImmediateActionGestureRecognizer> create(const Ref<Object>& target, Selector action)
    {
        return makeObject<ImmediateActionGestureRecognizer>(target, action);
    }
    Ref<Object> target() const { return m_target.lock(); }
    Selector action() const { return m_action; }

protected:
    ImmediateActionGestureRecognizer(const Ref<Object>& target, Selector action)
        : m_target(target)
        , m_action(action)
    {
    }

private:
    Weak<Object> m_target;
    Selector m_action;
};

} // namespace plat
