/*
 * Snaps a rectangle to whole-number coordinates, one axis at a time. The option bits are first
 * reduced to one rounding rule each for the minimum edge, the maximum edge and the size; which of
 * these are set then decides whether the length is rounded itself or follows from the two rounded
 * edges.
 */
#include "Platform/UI/BackingAlignment.h"

#include <cmath>

namespace plat {

namespace {

    enum class Rounding { None, Inward, Outward, Nearest };

    // When several bits for the same edge are set, inward wins over outward, and outward over
    // nearest.
    Rounding rounding(
        AlignmentOptions options, AlignmentOptions inward, AlignmentOptions outward, AlignmentOptions nearest)
    {
        if (options & inward)
            return Rounding::Inward;
        if (options & outward)
            return Rounding::Outward;
        if (options & nearest)
            return Rounding::Nearest;
        return Rounding::None;
    }

    // Inward is up for a minimum edge and down for a maximum edge or a size; halves of nearest
    // rounding go down in flipped spaces.
    double roundValue(double value, Rounding how, bool inwardIsUp, bool halvesDown)
    {
        switch (how) {
        case Rounding::Inward:
            return inwardIsUp ? std::ceil(value) : std::floor(value);
        case Rounding::Outward:
            return inwardIsUp ? std::floor(value) : std::ceil(value);
        // An edge without an option still has to land on a whole number, so None rounds as
        // Nearest. 2.5 becomes 2 with `halvesDown`, otherwise 3.
        case Rounding::Nearest:
        case Rounding::None:
            return halvesDown ? std::ceil(value - 0.5) : std::floor(value + 0.5);
        }
        return value;
    }

    void alignAxis(double& origin, double& length, Rounding minEdge, Rounding maxEdge, Rounding size, bool halvesDown)
    {
        double low = origin;
        double high = origin + length;
        // The minimum edge is the anchor: origin 1.2 and length 3.5, edge inward and size outward,
        // give 2 and 4.
        if (minEdge != Rounding::None && size != Rounding::None && maxEdge == Rounding::None) {
            low = roundValue(low, minEdge, true, halvesDown);
            length = std::max(0.0, roundValue(length, size, false, false));
            origin = low;
            return;
        }
        if (maxEdge != Rounding::None && size != Rounding::None && minEdge == Rounding::None) {
            high = roundValue(high, maxEdge, false, halvesDown);
            length = std::max(0.0, roundValue(length, size, false, false));
            // Both terms are already whole, so the origin is too.
            origin = high - length;
            return;
        }
        // With both edges or neither chosen, the size rule is ignored.
        low = roundValue(low, minEdge, true, halvesDown);
        high = roundValue(high, maxEdge, false, halvesDown);
        origin = low;
        // Inward rounding can cross the edges: 1.2 to 1.8 gives low 2 and high 1, hence the clamp
        // to zero.
        length = std::max(0.0, high - low);
    }

} // namespace

Rect alignRectToPixels(const Rect& pixels, AlignmentOptions options)
{
    using namespace Alignment;
    Rect aligned = pixels;
    alignAxis(aligned.origin.x, aligned.size.width, rounding(options, MinXInward, MinXOutward, MinXNearest),
        rounding(options, MaxXInward, MaxXOutward, MaxXNearest),
        rounding(options, WidthInward, WidthOutward, WidthNearest), false);
    alignAxis(aligned.origin.y, aligned.size.height, rounding(options, MinYInward, MinYOutward, MinYNearest),
        rounding(options, MaxYInward, MaxYOutward, MaxYNearest),
        rounding(options, HeightInward, HeightOutward, HeightNearest), (options & RectFlipped) != 0);
    return aligned;
}

} // namespace plat
