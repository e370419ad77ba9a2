#pragma once

#include "Platform/Foundation/Object.h"

#include <string>

/// One thing the host can do from the keyboard, named by a unique identifier. Command sets refer
/// to commands by identifier and tell observers of a command's "keyEquivalents" key when one of
/// its shortcuts is added or removed. Owned by the command registry.
class HCCommand : public plat::Object {
    PLAT_OBJECT(HCCommand, plat::Object)
public:
    static plat::Ref<HCCommand> create(std::string identifier)
    {
        return plat::makeObject<HCCommand>(std::move(identifier));
    }

    const std::string& identifier() const { return m_identifier; }

    std::string description() const override;

protected:
    explicit HCCommand(std::string identifier)
        : m_identifier(std::move(identifier))
    {
    }

private:
    std::string m_identifier;
};
