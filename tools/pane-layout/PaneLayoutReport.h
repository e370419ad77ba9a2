#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"

#include <optional>
#include <string>

/// Lays out a pane tree read from its property-list form in a container of `size` points and
/// describes the result: the tree's minimum and maximum, one line per pane with its frame (in
/// the container's flipped coordinates) and one line per draggable seam with its grab rectangle.
///
/// `tree` is a pane-tree dictionary, or a dictionary holding one under "root" (also nested in
/// "containersLayout" or "savedSublayout", as container modules store it). `limits` maps pane
/// identifiers to dictionaries with any of "minSize" and "maxSize" ("{w, h}"), the four
/// draggable-margin numbers ("topDraggableMargin", "bottomDraggableMargin",
/// "leftDraggableExclusionMargin", "rightDraggableExclusionMargin") and "isViewOrderedBelow";
/// panes without an entry take the module base's answers. Nullopt with an error text when the
/// input holds no tree.
std::optional<std::string> paneLayoutReport(
    const plat::Value& tree, const plat::Value& limits, plat::Size size, std::string* error = nullptr);
