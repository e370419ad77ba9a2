#pragma once

#include "Framework/Core/HCColor.h"
#include "Framework/Core/VQColorNames.h"

/// The hosts' shared colour catalogue (players, timelines, meters, scopes, inspectors …), from the
/// framework bundle's "VQColor.plist" in HCColor's format. Each accessor reads its colour once and
/// keeps it; `colorWithName` has no cache and reads the list on every call. Names this catalogue
/// shares with HCColor answer this catalogue's entries; HCColor's other accessors, inherited,
/// still answer HCColor's.
class VQColor : public HCColor {
    PLAT_OBJECT(VQColor, HCColor)
public:
    static plat::Ref<plat::Color> colorWithName(std::string_view name);
    static std::span<const std::string_view> catalogueNames();

#define VQ_COLOR_DECLARE_ACCESSOR(name) static plat::Ref<plat::Color> name();
    VQ_COLOR_NAMES(VQ_COLOR_DECLARE_ACCESSOR)
#undef VQ_COLOR_DECLARE_ACCESSOR

private:
    VQColor() = delete;
};
