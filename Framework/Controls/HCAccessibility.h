#pragma once

#include "Platform/Foundation/Value.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <string>
#include <string_view>
#include <vector>

/// Sets the spoken descriptions of the segments of the control the view stands for (its nearest
/// unignored descendant): description i to segment i, for as many as both lists have.
void HCSetSegmentDescriptionsUsingArray(
    const plat::Ref<plat::View>& view, const std::vector<std::string>& descriptions);

/// The same for descriptions given one by one; a null one ends the list, as the older callers
/// wrote it.
template <class... Descriptions>
void HCSetSegmentDescriptions(const plat::Ref<plat::View>& view, Descriptions... descriptions)
{
    std::vector<std::string> list;
    bool ended = false;
    auto add = [&](const char* text) {
        if (!text)
            ended = true;
        if (!ended)
            list.emplace_back(text);
    };
    (add(descriptions), ...);
    HCSetSegmentDescriptionsUsingArray(view, list);
}

/// The standard attributes of any element that knows its role, subrole and parent: Role,
/// RoleDescription, Subrole, Focused, Parent, Window and TopLevelUIElement; null for any other.
plat::Value HCStandardAttributeValue(const plat::Ref<plat::Object>& element, std::string_view role,
    std::string_view subrole, const plat::Ref<plat::Object>& parent, std::string_view attribute);

/// The screen rectangle of a layer shown in a view: its origin on the screen (the zero point
/// outside any window), its size in the window's coordinates.
plat::Rect HCLayerAccessibilityBounds(const plat::Ref<plat::Layer>& layer, const plat::Ref<plat::View>& view);
