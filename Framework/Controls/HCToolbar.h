#pragma once

#include "Platform/UI/Toolbar.h"

/// The framework's toolbar: it can refuse the label-only display mode.
class HCToolbar : public plat::Toolbar {
    PLAT_OBJECT(HCToolbar, plat::Toolbar)
public:
    static plat::Ref<HCToolbar> create(std::string identifier)
    {
        return plat::makeObject<HCToolbar>(std::move(identifier));
    }

    /// While set, the label-only mode is never offered or taken; NO by default.
    bool useMarlowAppsMode() const { return m_useMarlowAppsMode; }
    void setUseMarlowAppsMode(bool use) { m_useMarlowAppsMode = use; }

    bool _allowsDisplayMode(plat::ToolbarDisplayMode mode) const override;

protected:
    using Toolbar::Toolbar;

private:
    bool m_useMarlowAppsMode {};
};

/// The framework's toolbar item; it adds nothing to the platform's.
class HCToolbarItem : public plat::ToolbarItem {
    PLAT_OBJECT(HCToolbarItem, plat::ToolbarItem)
public:
    static plat::Ref<HCToolbarItem> create(std::string identifier)
    {
        return plat::makeObject<HCToolbarItem>(std::move(identifier));
    }

protected:
    using ToolbarItem::ToolbarItem;
};
