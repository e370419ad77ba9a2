#pragma once

#include "Platform/Foundation/Forward.h"

#include <cstdint>
#include <functional>
#include <string>

class HCModuleLayout;
class HCModuleLayoutDisplayName;

/// What a layout asks of the process-wide layout manager: where its file is, which layout
/// version to stamp, and the reports of its edits. The layout manager adopts it and installs a
/// provider that answers the shared manager (making it on first use, as asking for the shared
/// manager does); tools and tests install their own. Without a provider a layout has no file to
/// re-read, stamps version 0 and reports to nobody.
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

    using Provider = std::function<plat::Ref<HCModuleLayoutManaging>()>;
    /// Replaces the provider (an empty one removes it); answers the previous one.
    static Provider setProvider(Provider provider);
    /// The provider's manager; null without a provider or when it answers none.
    static plat::Ref<HCModuleLayoutManaging> current();
};
