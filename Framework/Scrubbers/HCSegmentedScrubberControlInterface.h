#pragma once

#include "Platform/Graphics/Geometry.h"

#include <cstdint>

/// What the segmented scrubber cell and the hover overlay ask of the control that shows them
/// (`HCSegmentedScrubber`). The cell finds it on its control view with `dynamic_cast`; a view
/// without it (a table view, a plain control) is not a segmented scrubber.
class HCSegmentedScrubberControlInterface {
public:
    virtual ~HCSegmentedScrubberControlInterface() = default;

    /// The pointer is over the control.
    virtual bool hasMouse() const = 0;
    /// The pointer is over one of the cell's step buttons.
    virtual bool hasMouseOverArrow() const = 0;
    /// Shows the overlay's caret under the segment; -1 hides it.
    virtual void _displayCaretForSegmentIndex(std::int64_t index) = 0;
    /// Shows the overlay's arrows around the segment; -1 hides them.
    virtual void _displayScrubbingArrowsForSegmentIndex(std::int64_t index) = 0;
    /// Rebuilds the per-segment tracking areas after the cell measured its segments.
    virtual void _updateRolloverTrackingAreas() = 0;
    /// The rollover frame of a segment, in the overlay's coordinates.
    virtual plat::Rect _frameForSegmentAtIndex(std::int64_t index) const = 0;
    /// How far the overlay window reaches beyond the control, subtracted from segment frames.
    virtual double overlayWindowInset() const { return -4.0; }

protected:
    HCSegmentedScrubberControlInterface() = default;
};
