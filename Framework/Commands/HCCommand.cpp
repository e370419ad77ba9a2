#include "Framework/Commands/HCCommand.h"

#include "Platform/Foundation/Format.h"

PLAT_DEFINE_CLASS(HCCommand)

std::string HCCommand::description() const
{
    return plat::format("%@ %@", Super::description(), m_identifier);
}
