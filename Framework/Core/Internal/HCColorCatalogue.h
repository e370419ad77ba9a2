#pragma once

#include "Framework/Core/Internal/HCKept.h"
#include "Platform/Graphics/Color.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace hccore {

/// The path of the framework bundle's property list `name`.plist; empty when there is none.
std::string catalogueListPath(std::string_view name);

/// One kept colour per accessor of a catalogue of `Count` names, indexed in list order.
template <std::size_t Count> using KeptColors = std::array<Kept<plat::Ref<plat::Color>>, Count>;

} // namespace hccore

/// Declares the index of each name of a catalogue list: `enum { Prefix_name, …, Prefix_Count }`.
#define HC_CATALOGUE_INDEX(name) Index_##name,
