/*
 * Allows every display mode but label-only under useMarlowAppsMode, without asking the platform's
 * toolbar.
 */
#include "Framework/Controls/HCToolbar.h"

#include "Framework/Core/HCClass.h"

HC_DEFINE_CLASS(HCToolbar)
HC_DEFINE_CLASS(HCToolbarItem)

bool HCToolbar::_allowsDisplayMode(plat::ToolbarDisplayMode mode) const
{
    return !(m_useMarlowAppsMode && mode == plat::ToolbarDisplayMode::LabelOnly);
}
