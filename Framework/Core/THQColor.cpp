/*
 * Expands one list of names into an index, a text table, a set of kept colours and the accessors.
 * An accessor uses its index to reach its slot, and on the first call the slot asks
 * `colorWithName`, which finds the property list and has the entry read from it. All four
 * expansions share the list's order, which ties an index to its text and slot.
 */
#include "Framework/Core/THQColor.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCColorCatalogue.h"

HC_DEFINE_CLASS(THQColor)

namespace {

using plat::Color;
using plat::Ref;

// `Index_Count` follows the last name and so equals their number:
// `accessoryItemAudioUnSelectedColor` is 0, `unknownClipTypeColor` is 52 and the count is 53.
enum : std::size_t { THQ_COLOR_NAMES(HC_CATALOGUE_INDEX) Index_Count };

#define THQ_COLOR_NAME_TEXT(name) std::string_view(#name),
constexpr auto s_names = std::to_array<std::string_view>({ THQ_COLOR_NAMES(THQ_COLOR_NAME_TEXT) });
#undef THQ_COLOR_NAME_TEXT
// Adding or removing a name stops the build here until both numbers are changed, so the catalogue
// cannot change size unnoticed.
static_assert(s_names.size() == 53 && Index_Count == 53);

hccore::KeptColors<Index_Count>& kept()
{
    static hccore::KeptColors<Index_Count> s_kept;
    return s_kept;
}

} // namespace

Ref<Color> THQColor::colorWithName(std::string_view name)
{
    return colorWithNamePlistPath(name, hccore::catalogueListPath("THQColor"));
}

std::span<const std::string_view> THQColor::catalogueNames()
{
    return s_names;
}

// A name serves as function name, slot index and lookup text at once, so renaming it also changes
// the property list key it asks for.
#define THQ_COLOR_DEFINE_ACCESSOR(name)                                                                                \
    Ref<Color> THQColor::name()                                                                                        \
    {                                                                                                                  \
        return kept()[Index_##name].get([] { return THQColor::colorWithName(#name); });                                \
    }
THQ_COLOR_NAMES(THQ_COLOR_DEFINE_ACCESSOR)
#undef THQ_COLOR_DEFINE_ACCESSOR
