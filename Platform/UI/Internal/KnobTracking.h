#pragma once

#include "Platform/Foundation/Event.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <functional>
#include <optional>

namespace plat::detail {

// Scrollers and sliders drag a knob along a track the same way: the knob keeps the place where
// the pointer took hold of it, and stops at the track's ends.
//
//     trackStart                                          trackStart + trackLength
//     |-----------[ knob (knobLength) ]---------------------|
//                  ^ grabOffset from the knob's start to the pointer

/// One knob drag along an axis.
struct KnobDrag {
    double trackStart {};
    double trackLength {};
    double knobLength {};
    /// From the knob's start to where the pointer took hold of it.
    double grabOffset {};

    /// The knob's place, 0 to 1, with the pointer at `position` along the axis; 0 when the knob
    /// fills the track.
    double valueAt(double position) const;
};

/// The nested loop of a drag that began with a mouse-down in `view`: each left-mouse drag calls
/// `moved` with the pointer in the view's coordinates, until the button goes up. Answers the
/// release point; none when the events ran out first.
std::optional<Point> trackDrag(View& view, const std::function<void(Point)>& moved);

/// The pointer of an event in a view's coordinates.
Point locationInView(const Event& event, const View& view);

} // namespace plat::detail
