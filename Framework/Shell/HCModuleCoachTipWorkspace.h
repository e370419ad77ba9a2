#pragma once

#include "Framework/Shell/HCCoachTipWorkspace.h"

/// The module system as coach-tip selection asks it: modules by identifier over every context of
/// the module registry, the key window's active module, and a module's identifier and supermodule.
/// Layouts answer no display name and no source layout here; the layout manager, which knows its
/// layouts, sets a workspace that answers them. Main thread only.
class HCModuleCoachTipWorkspace : public HCCoachTipWorkspace {
public:
    plat::Ref<plat::Object> moduleWithIdentifier(const std::string& identifier) override;
    plat::Ref<plat::Object> keyWindowActiveModule() override;
    /// The identifier's text; empty for a module without one or an object that is no module.
    std::string identifierOfModule(const plat::Object& module) override;
    plat::Ref<plat::Object> supermoduleOfModule(const plat::Object& module) override;
    std::string displayNameOfLayout(const plat::Object&) override { return {}; }
    plat::Ref<plat::Object> sourceLayoutOfLayout(const plat::Object&) override { return nullptr; }
};
