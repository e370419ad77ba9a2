/*
 * Builds slash-separated image names from numeric state, size and direction values and loads the
 * images from the framework bundle. The arrow loaders differ only in the kind they pass to
 * `arrowImageName`, and the segment indicator uses a ready-made name; all of them end in
 * `frameworkImage`.
 */
#include "Framework/Scrubbers/HCScrubberSupport.h"

#include "Framework/Core/HCHiDPIUtilities.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Graphics/Image.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 3> SizeParts { HCScrubberRegular, HCScrubberSmall, HCScrubberMini };
constexpr std::array<std::string_view, 4> StateParts { HCScrubberDisabled, HCScrubberNormal, HCScrubberPressed,
    HCScrubberRollover };
constexpr std::array<std::string_view, 4> DirectionParts { HCScrubberUp, HCScrubberDown, HCScrubberLeft,
    HCScrubberRight };

// The table's length is taken from its type, so adding an entry widens the accepted range. With
// three sizes, 2 gives `/Mini` and 3 gives an empty view.
template <std::size_t N> std::string_view part(const std::array<std::string_view, N>& parts, std::uint64_t value)
{
    return value < N ? parts[value] : std::string_view();
}

plat::Ref<plat::Image> frameworkImage(std::string_view name)
{
    return HCBundleImageForResource(plat::Bundle::frameworkBundle(), name);
}

} // namespace

std::string HCScrubberSupport::arrowImageName(
    std::string_view kind, std::uint64_t state, std::uint64_t size, std::uint64_t direction)
{
    std::string name(HCScrubberRoot);
    // Size goes before state here, though the parameters come the other way round. Transient with
    // state 3, size 1 and direction 0 gives `HCScrubbers/Transient/Small/Rollover/Up`.
    name += kind;
    name += part(SizeParts, size);
    name += part(StateParts, state);
    name += part(DirectionParts, direction);
    return name;
}

plat::Ref<plat::Image> HCScrubberSupport::controlArrowImageForState(
    std::uint64_t state, std::uint64_t size, std::uint64_t direction)
{
    return frameworkImage(arrowImageName(HCScrubberControl, state, size, direction));
}

plat::Ref<plat::Image> HCScrubberSupport::transientArrowImageForState(
    std::uint64_t state, std::uint64_t size, std::uint64_t direction)
{
    return frameworkImage(arrowImageName(HCScrubberTransient, state, size, direction));
}

plat::Ref<plat::Image> HCScrubberSupport::segmentIndicatorImage()
{
    return frameworkImage(HCScrubberSegmentIndicatorShortCut);
}
