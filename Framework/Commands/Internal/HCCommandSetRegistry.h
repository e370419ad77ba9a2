#pragma once

#include "Platform/Foundation/Forward.h"

#include <memory>
#include <string_view>

class HCCommand;
class HCCommandSet;

/// What a command set asks of the command registry: the command of an identifier, and whether it
/// is the active set, which is activated again when its file moves. The registry installs itself
/// as the current one when it is made (held weakly); with none installed, sets find no commands.
class HCCommandSetRegistry {
public:
    virtual ~HCCommandSetRegistry() = default;

    virtual plat::Ref<HCCommand> commandWithIdentifier(std::string_view identifier) const = 0;
    virtual plat::Ref<HCCommandSet> _activeCommandSet() const = 0;
    virtual void _setActiveCommandSet(const plat::Ref<HCCommandSet>& set) = 0;

    static std::shared_ptr<HCCommandSetRegistry> current();
    static void setCurrent(std::weak_ptr<HCCommandSetRegistry> registry);
};
