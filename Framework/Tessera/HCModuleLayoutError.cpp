/*
 * Looks up both texts when the error is made, so the error carries finished wording and not the
 * keys.
 */
#include "Framework/Tessera/HCModuleLayoutError.h"

#include "Framework/Core/HCBundle.h"

#include <string>

plat::Error HCModuleLayoutErrorWithKeys(
    HCModuleLayoutErrorCode code, std::string_view descriptionKey, std::string_view reasonKey)
{
    return plat::Error::make(std::string(kHCModuleLayoutErrorDomain), code, _HalcyonString("Tessera", descriptionKey),
        _HalcyonString("Tessera", reasonKey));
}
