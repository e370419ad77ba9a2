#pragma once

#include "Platform/Foundation/Event.h"

#include <cstdint>

// The arithmetic of scrubbing and stepping a segment, apart from the events and views it serves,
// so each rule has one place.
namespace HCScrubbing {

enum class Sensitivity { Normal, Coarse, Fine };

/// While dragging: Shift alone is coarse, Option alone fine, neither or both normal.
Sensitivity dragSensitivity(plat::ModifierFlags modifiers);
/// While stepping with keys, buttons or the wheel: Shift is coarse, else Option fine, else normal.
Sensitivity stepSensitivity(plat::ModifierFlags modifiers);

/// The running sum of one drag: every point of movement adds the sensitivity (upwards and
/// rightwards increase), and an integral segment steps whenever the sum, rounded half to even,
/// changes. A decimal segment also moves by the fraction of a change below 0.75 (a decrease
/// always counts as such).
class DragAccumulator {
public:
    struct Change {
        /// Whether the value changes at all.
        bool applies {};
        /// By the float increment `change` rather than by `step` whole steps.
        bool small {};
        std::int64_t step {};
        double change {};
    };
    /// `delta` is the event's movement on the drag's axis (y down, as deltas come).
    Change feed(double delta, double sensitivity, bool vertical, bool decimal);

private:
    double m_sum {};
    double m_lastSum {};
    std::int64_t m_lastStep {};
};

/// The float increment of `steps` steps of a segment holding a decimal separator: the segment's
/// least digit (at most 1) when the sensitivity would move it by less, else `steps` × sensitivity.
double decimalStepIncrement(std::int64_t steps, double sensitivity, std::int64_t minimumFractionDigits);

/// The scroll delta that steps: a continuous-scrolling device's vertical one; a wheel's
/// horizontal one with Shift, else its vertical one.
double wheelDelta(bool continuous, bool shift, double deltaX, double deltaY);
/// Every nonzero delta steps at least once, away from zero; an inverted device reverses it. 0 for
/// no delta, and for one that is not a finite number.
std::int64_t wheelSteps(double delta, bool invertedFromDevice);

/// What a key does to a segmented scrubber before the typing check.
enum class KeyAction {
    /// On to the typing check (and the platform's key handling).
    None,
    StepUp,
    StepDown,
    MoveLeft,
    SelectFirstSegment,
    MoveRight,
    SelectLastSegment,
    /// Drop the segment focus; on to the typing check when there is none to drop.
    Escape,
    /// Edit the value, or the selected segment when the cell has segment focus.
    Edit,
};
/// `c` is the key's first character without modifiers; "," "." and ";" move between segments
/// when the value has two or more.
KeyAction keyAction(char16_t c, std::int64_t segmentCount, bool editable, bool segmentFocus);

/// Whether a display-style scrubber keeps its selected state when an edit ends: only with segment
/// focus, after a movement other than Return, while the selected segment is one of the segments
/// laid out during the edit.
bool keepsSelectedStateAfterEdit(bool segmentFocus, bool returnMovement, std::int64_t index, std::int64_t segmentCount);

} // namespace HCScrubbing
