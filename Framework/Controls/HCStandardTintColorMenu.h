#pragma once

#include "Platform/Graphics/Forward.h"
#include "Platform/UI/Menu.h"

#include <array>
#include <cstdint>
#include <string_view>

/// The twelve standard tints, each with a light and a dark shade, by tint number (the menu
/// item's tag): 0 grey, red, orange, yellow, lime, green, teal, cyan, blue, purple, violet, 11 pink.
namespace HCStandardTint {
inline constexpr std::size_t Count = 12;
/// The keys of the tints' names in the framework's string table "Halcyon".
inline constexpr auto Names = std::to_array<std::string_view>({ "HCStandardColorGrayTint", "HCStandardColorRedTint",
    "HCStandardColorOrangeTint", "HCStandardColorYellowTint", "HCStandardColorLimeTint", "HCStandardColorGreenTint",
    "HCStandardColorTealTint", "HCStandardColorCyanTint", "HCStandardColorBlueTint", "HCStandardColorPurpleTint",
    "HCStandardColorVioletTint", "HCStandardColorPinkTint" });
// 8-bit device-RGB components, one table per shade and component.
inline constexpr auto LightRed = std::to_array<double>({ 116, 205, 236, 254, 130, 25, 27, 33, 59, 109, 198, 234 });
inline constexpr auto LightGreen = std::to_array<double>({ 122, 54, 113, 205, 208, 189, 206, 182, 93, 67, 93, 91 });
inline constexpr auto LightBlue = std::to_array<double>({ 130, 54, 24, 29, 36, 63, 150, 214, 225, 196, 204, 132 });
inline constexpr auto DarkRed = std::to_array<double>({ 39, 51, 46, 50, 25, 2, 2, 2, 6, 20, 39, 46 });
inline constexpr auto DarkGreen = std::to_array<double>({ 39, 11, 23, 40, 41, 34, 36, 35, 15, 10, 15, 13 });
inline constexpr auto DarkBlue = std::to_array<double>({ 39, 12, 1, 0, 1, 15, 28, 44, 47, 40, 40, 23 });
static_assert(Names.size() == Count && LightRed.size() == Count && LightGreen.size() == Count
    && LightBlue.size() == Count && DarkRed.size() == Count && DarkGreen.size() == Count && DarkBlue.size() == Count);
} // namespace HCStandardTint

/// A menu of the twelve tints: each item titled with the tint's name, tagged with its number and
/// showing a small rounded swatch of its light shade, as tall as the font's cap height plus its
/// descent. Also answers the tints' colours.
class HCStandardTintColorMenu : public plat::Menu {
    PLAT_OBJECT(HCStandardTintColorMenu, plat::Menu)
public:
    /// A menu holding the twelve items, sized for the menu font at the regular size.
    static plat::Ref<HCStandardTintColorMenu> create();
    /// The archived items only: the menu `create` fills would come back beside them.
    static plat::Ref<HCStandardTintColorMenu> createWithCoder(plat::Coder& coder);

    /// Makes the menu hold exactly the twelve tint items, reusing the items it has. Without a font
    /// a menu that already holds twelve items (or is updating) is left alone.
    void _updateMenuWithStandardTintColorsForFont(const plat::Ref<plat::Font>& font);
    /// The shade (0 light, 1 dark) of the tint in device RGB; null for a tint outside 0…11 or a
    /// shade outside 0…1.
    static plat::Ref<plat::Color> standardColorWithTint(std::int64_t tint, std::int64_t shade);

protected:
    HCStandardTintColorMenu();

private:
    bool m_updatingMenu {};
};
