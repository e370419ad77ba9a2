#include "Framework/Core/HCBundle.h"

#include "Framework/Core/Halcyon.h"
#include "Framework/Core/Internal/HCKept.h"

plat::Ref<plat::Bundle> HCBundle()
{
    static hccore::Kept<plat::Ref<plat::Bundle>> s_bundle;
    return s_bundle.get([] { return plat::Bundle::bundleForClass(Halcyon::staticClass()); });
}

std::string _HalcyonString(std::optional<std::string_view> table, std::string_view key)
{
    std::string_view name = table.value_or("Common");
    // Only a name quoted at both ends loses its quotes; a lone quote is both ends and stays.
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
        name = name.substr(1, name.size() - 2);
    plat::Ref<plat::Bundle> bundle = HCBundle();
    if (!bundle)
        return std::string(key);
    return bundle->localizedStringForKey(key, "", name);
}
