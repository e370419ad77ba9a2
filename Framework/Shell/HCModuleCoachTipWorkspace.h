#pragma once

#include "Framework/Shell/HCCoachTipWorkspace.h"

/// The module system as coach-tip selection asks it: modules by identifier over every context of
/// the module registry, the key window's active module, a module's identifier and supermodule, and
/// of a module layout its display name and the layout its "Source Name" names, which the layout
/// manager finds among its loaded layouts. Main thread only.
class HCModuleCoachTipWorkspace : public HCCoachTipWorkspace {
public:
    plat::Ref<plat::Object> moduleWithIdentifier(const std::string& identifier) override;
    plat::Ref<plat::Object> keyWindowActiveModule() override;
    /// The identifier's text; empty for a module without one or an object that is no module.
    std::string identifierOfModule(const plat::Object& module) override;
    plat::Ref<plat::Object> supermoduleOfModule(const plat::Object& module) override;
    /// The text of an `HCModuleLayout`'s display name; empty for an object that is no layout.
    std::string displayNameOfLayout(const plat::Object& layout) override;
    /// The loaded layout whose identifier the layout's source name is; null without a source name,
    /// without a layout manager, or when the manager has no such layout.
    plat::Ref<plat::Object> sourceLayoutOfLayout(const plat::Object& layout) override;
};
