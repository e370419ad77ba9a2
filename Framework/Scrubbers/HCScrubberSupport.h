#pragma once

#include "Platform/Foundation/Object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {
class Image;
}

inline constexpr double kHCScrubbingArrowWidth = 16.0;
inline constexpr double kNSQorScrubbingArrowWidth = 16.0;
inline constexpr double kHCScrubbingArrowHeight = 27.0;
inline constexpr double kNSQorScrubbingArrowHeight = 27.0;
inline constexpr double kHCMinimumDisplayArrowWidth = 5.0;
inline constexpr double kNSQorMinimumDisplayArrowWidth = 5.0;

inline constexpr std::string_view HCScrubberRoot = "HCScrubbers";
inline constexpr std::string_view HCScrubberControl = "/Control";
inline constexpr std::string_view HCScrubberTransient = "/Transient";
inline constexpr std::string_view HCScrubberRegular = "/Regular";
inline constexpr std::string_view HCScrubberSmall = "/Small";
inline constexpr std::string_view HCScrubberMini = "/Mini";
inline constexpr std::string_view HCScrubberNormal = "/Normal";
inline constexpr std::string_view HCScrubberPressed = "/Pressed";
inline constexpr std::string_view HCScrubberRollover = "/Rollover";
inline constexpr std::string_view HCScrubberDisabled = "/Disabled";
inline constexpr std::string_view HCScrubberUp = "/Up";
inline constexpr std::string_view HCScrubberDown = "/Down";
inline constexpr std::string_view HCScrubberLeft = "/Left";
inline constexpr std::string_view HCScrubberRight = "/Right";
inline constexpr std::string_view HCScrubberSegmentIndicator = "/SegmentIndicator";
inline constexpr std::string_view HCScrubberSegmentIndicatorShortCut = "HCScrubbers/Transient/SegmentIndicator";
inline constexpr std::string_view HCScrubberDownNormal = "HCScrubberDownNormal";
inline constexpr std::string_view HCScrubberDownRollOver = "HCScrubberDownRollOver";
inline constexpr std::string_view HCScrubberUpNormal = "HCScrubberUpNormal";
inline constexpr std::string_view HCScrubberUpRollOver = "HCScrubberUpRollOver";

/// Names and loads the scrubbers' images from the framework bundle: the control arrows of the
/// step buttons and the transient arrows and caret of the hover overlay.
///
/// A name is the root, the kind, then one part each for size, state and direction:
///
///     value   size       state       direction
///     0       /Regular   /Disabled   /Up
///     1       /Small     /Normal     /Down
///     2       /Mini      /Pressed    /Left
///     3       -          /Rollover   /Right
///
/// a value outside a column adds nothing for it.
class HCScrubberSupport {
public:
    enum State : std::uint64_t { DisabledState = 0, NormalState = 1, PressedState = 2, RolloverState = 3 };
    enum Direction : std::uint64_t { Up = 0, Down = 1, Left = 2, Right = 3 };

    static plat::Ref<plat::Image> controlArrowImageForState(
        std::uint64_t state, std::uint64_t size, std::uint64_t direction);
    static plat::Ref<plat::Image> transientArrowImageForState(
        std::uint64_t state, std::uint64_t size, std::uint64_t direction);
    static plat::Ref<plat::Image> segmentIndicatorImage();

    /// The resource name of an arrow of the kind (`HCScrubberControl` or `HCScrubberTransient`).
    static std::string arrowImageName(
        std::string_view kind, std::uint64_t state, std::uint64_t size, std::uint64_t direction);
};
