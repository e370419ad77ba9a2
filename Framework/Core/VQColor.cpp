/*
 * Makes the accessors of a large colour catalogue from a single name list, with one lazily filled
 * slot for each. Accessors pass through their slot and keep the result, while callers with a name
 * in hand go straight to `colorWithName` and leave the slots untouched.
 */
#include "Framework/Core/VQColor.h"

#include "Framework/Core/HCClass.h"
#include "Framework/Core/Internal/HCColorCatalogue.h"

HC_DEFINE_CLASS(VQColor)

namespace {

using plat::Color;
using plat::Ref;

enum : std::size_t { VQ_COLOR_NAMES(HC_CATALOGUE_INDEX) Index_Count };

#define VQ_COLOR_NAME_TEXT(name) std::string_view(#name),
constexpr auto s_names = std::to_array<std::string_view>({ VQ_COLOR_NAMES(VQ_COLOR_NAME_TEXT) });
#undef VQ_COLOR_NAME_TEXT
static_assert(s_names.size() == 659 && Index_Count == 659);

// The first accessor call constructs the whole array, and with it registers a reset for each of
// the 659 slots, but no colour is read until its own accessor asks. The slots hold their own
// mutexes and can't be copied, so callers get a reference to the array.
hccore::KeptColors<Index_Count>& kept()
{
    static hccore::KeptColors<Index_Count> s_kept;
    return s_kept;
}

} // namespace

Ref<Color> VQColor::colorWithName(std::string_view name)
{
    return colorWithNamePlistPath(name, hccore::catalogueListPath("VQColor"));
}

// The span points into a constant table with static storage, so it stays valid for the whole
// process.
std::span<const std::string_view> VQColor::catalogueNames()
{
    return s_names;
}

// The lambda names `VQColor::colorWithName` explicitly, so the lookup uses this catalogue's list.
// A null answer fills the slot as well and is not looked up again before a reset.
#define VQ_COLOR_DEFINE_ACCESSOR(name)                                                                                 \
    Ref<Color> VQColor::name()                                                                                         \
    {                                                                                                                  \
        return kept()[Index_##name].get([] { return VQColor::colorWithName(#name); });                                 \
    }
VQ_COLOR_NAMES(VQ_COLOR_DEFINE_ACCESSOR)
#undef VQ_COLOR_DEFINE_ACCESSOR
