#pragma once

#include "Framework/Core/HCColor.h"
#include "Framework/Core/THQColorNames.h"

/// The timeline's clip and selection colours, from the framework bundle's "THQColor.plist" in
/// HCColor's format; accessors keep their colour, `colorWithName` reads the list on every call.
class THQColor : public HCColor {
    PLAT_OBJECT(THQColor, HCColor)
public:
    static plat::Ref<plat::Color> colorWithName(std::string_view name);
    static std::span<const std::string_view> catalogueNames();

#define THQ_COLOR_DECLARE_ACCESSOR(name) static plat::Ref<plat::Color> name();
    THQ_COLOR_NAMES(THQ_COLOR_DECLARE_ACCESSOR)
#undef THQ_COLOR_DECLARE_ACCESSOR

private:
    THQColor() = delete;
};
