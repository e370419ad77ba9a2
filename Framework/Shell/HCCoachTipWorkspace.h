#pragma once

#include "Platform/Foundation/Forward.h"

#include <memory>
#include <string>

/// What coach-tip selection asks of the module system: modules by identifier, the key window's
/// active module, and the names of modules and layouts. To the selection, modules and layouts are
/// plain key-value-coding objects whose keys the conditions read. The module system adopts this
/// interface and sets it when its layout manager comes into being; until then a host or a test may
/// set its own. Without one no module is found and no layout has a states file. Main thread only.
class HCCoachTipWorkspace {
public:
    virtual ~HCCoachTipWorkspace() = default;

    /// The first module, over every context, whose identifier equals `identifier`; null when none.
    virtual plat::Ref<plat::Object> moduleWithIdentifier(const std::string& identifier) = 0;
    /// The active module of the application's key window; null without one.
    virtual plat::Ref<plat::Object> keyWindowActiveModule() = 0;
    /// A module's identifier; empty when it has none.
    virtual std::string identifierOfModule(const plat::Object& module) = 0;
    /// A module's parent; null at the root of its tree.
    virtual plat::Ref<plat::Object> supermoduleOfModule(const plat::Object& module) = 0;
    /// The text of a layout's display name.
    virtual std::string displayNameOfLayout(const plat::Object& layout) = 0;
    /// The layout named by a layout's "Source Name", the one it was derived from; null when it
    /// names none or that layout no longer exists.
    virtual plat::Ref<plat::Object> sourceLayoutOfLayout(const plat::Object& layout) = 0;

    /// The workspace the selection asks; null until one is set.
    static const std::shared_ptr<HCCoachTipWorkspace>& current();
    /// Replaces the workspace; null removes it.
    static void setCurrent(std::shared_ptr<HCCoachTipWorkspace> workspace);
};
