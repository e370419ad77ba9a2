#pragma once

#include "Framework/Core/HCColorNames.h"
#include "Framework/Core/HCSystemColorNames.h"
#include "Platform/Graphics/Color.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

/// The framework's named-colour catalogue: one class operation per colour, named like it, answers
/// the colour of that name from the framework bundle's property list "HCColor.plist", read on its
/// first call and kept for the process. What it answers are plain platform colours.
///
/// The list maps each name to a dictionary of "red", "green" and "blue" (integers 0 to 255, read
/// as unsigned 32-bit and divided by 255, not clamped) and "alpha" (0.0 to 1.0); an absent key
/// counts as 0, so an entry without "alpha" is transparent. Colours are sRGB. A name without an
/// entry (or no readable list) answers the platform's red, so a missing colour shows.
///
/// System colours the catalogue has no entry for (`controlTextColor`, `redColor`, …) are answered
/// by the platform in the current appearance's look, so callers ask HCColor for every colour.
class HCColor : public plat::Color {
    PLAT_OBJECT(HCColor, plat::Color)
public:
    /// The catalogue lookup: the cached colour for the name, else one read from the framework's
    /// "HCColor.plist" and cached, red included, for the rest of the process.
    static plat::Ref<plat::Color> colorWithName(std::string_view name);
    /// One lookup in the list at `plistPath`; no colour is cached. The file is checked on every
    /// call and parsed again whenever it changed (an unchanged list is not parsed once per name).
    static plat::Ref<plat::Color> colorWithNamePlistPath(std::string_view name, const std::string& plistPath);

    static plat::Ref<plat::Color> sRGBColorWithRed(double red, double green, double blue, double alpha);
    static plat::Ref<plat::Color> genericGamma22GrayWithWhite(double white, double alpha);

    /// The catalogue's names, in the order of the list.
    static std::span<const std::string_view> catalogueNames();
    /// The platform colours answered by name, for the names the catalogue lacks.
    static std::span<const std::string_view> systemColorNames();

#define HC_COLOR_DECLARE_ACCESSOR(name) static plat::Ref<plat::Color> name();
    HC_COLOR_NAMES(HC_COLOR_DECLARE_ACCESSOR)
    HC_SYSTEM_COLOR_NAMES(HC_COLOR_DECLARE_ACCESSOR)
#undef HC_COLOR_DECLARE_ACCESSOR
    /// The platform's alternating row backgrounds in the current look, even rows first.
    static std::vector<plat::Ref<plat::Color>> controlAlternatingRowBackgroundColors();

private:
    HCColor() = delete;
};

/// The colour in its drawing form with one more owner, who drops it when done; colours are
/// immutable, so that form is the colour itself.
plat::Ref<plat::Color> createCGColorRef(const plat::Ref<plat::Color>& color);
