/*
 * Keeps a yes/no setting in the cell's own locale list, with no separate flag, so reader and
 * writer must agree on the exact one-entry form.
 */
#include "Framework/Controls/Internal/HCRomanOnly.h"

bool HCIsRomanOnly(const plat::TextFieldCell& cell)
{
    const std::vector<std::string>& locales = cell.allowedInputSourceLocales();
    return locales.size() == 1 && locales.front() == plat::AllRomanInputSourcesLocaleIdentifier;
}

void HCSetRomanOnly(plat::TextFieldCell& cell, bool romanOnly)
{
    if (romanOnly)
        cell.setAllowedInputSourceLocales({ std::string(plat::AllRomanInputSourcesLocaleIdentifier) });
    else
        cell.setAllowedInputSourceLocales({});
}
