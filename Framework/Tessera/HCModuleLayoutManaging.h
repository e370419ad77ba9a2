#pragma once

#include "Framework/Tessera/HCModuleLayoutKeys.h"
#include "Framework/Tessera/HCModuleRegistry.h"
#include "Platform/Foundation/Forward.h"

#include <cstdint>
#include <functional>
#include <string>

class HCModuleLayout;
class HCModuleLayoutDisplayName;

namespace plat {
class UUID;
}

/// What layouts and the modules reading them ask of the process-wide layout manager: where a
/// layout's file is, which layout version to stamp, the reports of edits, and, for module
/// dictionaries, the document and registry context of the layout being applied. The layout
/// manager adopts it and installs a provider that answers the shared manager (making it on first
/// use, as asking for the shared manager does); tools and tests install their own. Without a
/// provider a layout has no file to re-read, stamps version 0 and reports to nobody, and modules
/// read with a reuse policy find no document and register nowhere.
class HCModuleLayoutManaging {
public:
    virtual ~HCModuleLayoutManaging() = default;

    /// The layout's file in its category's folder; empty when there is none.
    virtual std::string pathForLayout(const HCModuleLayout& layout) = 0;
    /// The layout version every written layout file carries.
    virtual std::uint64_t compatibleAppLayoutVersion() = 0;
    /// Sent after the layout's dictionary or module dictionaries were replaced.
    virtual void moduleLayoutDidChange(HCModuleLayout& layout) = 0;
    /// Sent after the layout was renamed; `originalDisplayName` is the name it had.
    virtual void moduleLayoutDidChangeName(HCModuleLayout& layout, const HCModuleLayoutDisplayName& originalDisplayName)
        = 0;

    /// The document current when the layout being applied began; none outside an apply (the
    /// default). Modules under `HCReuseExistingModuleInDocument` are found and registered there.
    virtual plat::Ref<plat::Object> layoutDocument() { return nullptr; }
    /// The registry context of the modules the manager keeps: the manager itself. New modules
    /// under `HCReuseRegisteredModule` are registered there; none (the default) registers nowhere.
    virtual HCModuleRegistryContext moduleRegistryContext() { return {}; }
    /// The extension of user and shared layout files, also accepted for sublayouts.
    virtual std::string customLayoutExtension() { return std::string(HCLayoutExtension); }
    /// The loaded layout with that identifier (user, then shared, then factory); none by default.
    virtual plat::Ref<HCModuleLayout> moduleLayoutWithIdentifier(const plat::UUID&) { return nullptr; }

    using Provider = std::function<plat::Ref<HCModuleLayoutManaging>()>;
    /// Replaces the provider (an empty one removes it); answers the previous one.
    static Provider setProvider(Provider provider);
    /// The provider's manager; null without a provider or when it answers none.
    static plat::Ref<HCModuleLayoutManaging> current();
};
