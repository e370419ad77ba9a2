#include "Framework/Commands/Internal/HCCommandsString.h"

#include "Platform/Foundation/Bundle.h"

std::string HCCommandsString(std::string_view key)
{
    // FIXME: ask _HalcyonString("Commands", key) once the framework core provides it.
    auto bundle = plat::Bundle::frameworkBundle();
    if (!bundle)
        return std::string(key);
    return bundle->localizedStringForKey(key, "", "Commands");
}
