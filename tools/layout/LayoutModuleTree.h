#pragma once

#include "Framework/Tessera/HCModuleLayoutManaging.h"
#include "Framework/Tessera/HCViewModule.h"

#include <cstdint>
#include <memory>
#include <string>

namespace layouttool {

/// The layout manager as the layout tools stand in for it: layouts are stamped with the version
/// they are given and have no folder of their own; modules kept by the manager are registered in
/// a context of the tool's own, and no document is current.
class ToolLayoutManager : public HCModuleLayoutManaging {
public:
    std::string pathForLayout(const HCModuleLayout&) override { return {}; }
    std::uint64_t compatibleAppLayoutVersion() override { return version; }
    void moduleLayoutDidChange(HCModuleLayout&) override { }
    void moduleLayoutDidChangeName(HCModuleLayout&, const HCModuleLayoutDisplayName&) override { }
    HCModuleRegistryContext moduleRegistryContext() override { return context; }

    std::uint64_t version {};
    plat::Ref<plat::Object> context;
};

/// Installs a `ToolLayoutManager` as the layout manager for its lifetime; the modules registered
/// with it leave the registry when it goes.
class ScopedToolManager {
public:
    ScopedToolManager();
    ~ScopedToolManager();
    ScopedToolManager(const ScopedToolManager&) = delete;
    ScopedToolManager& operator=(const ScopedToolManager&) = delete;
    ToolLayoutManager* operator->() const { return m_manager.get(); }

private:
    std::shared_ptr<ToolLayoutManager> m_manager;
    HCModuleLayoutManaging::Provider m_previous;
};

/// Whether the top-level module dictionaries can be made into modules here: there is at least one,
/// every "Class" names a registered module class, and no module needs what only a host has (a
/// sublayout in its bundle, the document of an apply) or lies deeper than modules are read.
bool canBuildModuleTree(const plat::Array& modules);

/// The modules of `modules`, read as the layout manager reads a layout's top-level dictionaries,
/// as the submodules of a holder module that is answered.
plat::Ref<HCViewModule> buildModuleTree(const plat::Array& modules);

} // namespace layouttool
