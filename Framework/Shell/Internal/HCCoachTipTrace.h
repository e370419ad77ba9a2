#pragma once

#include "Framework/Shell/HCCoachTips.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Forward.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace hccoachtips {

/// Writes a trace message to standard error, as it stands.
void write(std::string_view message);

/// Formats and writes a message when debugging is on.
template <class... A> void trace(std::string_view format, const A&... arguments)
{
    if (HCCoachTipDebuggingOn())
        write(plat::format(format, arguments...));
}

/// Reads the debugging switches of class initialisation from the defaults and from `environment`
/// (a variable's value, none when it is not set), sets the flags and writes their banner.
void readDebuggingSwitches(
    const plat::UserDefaults& defaults, const std::function<std::optional<std::string>(std::string_view)>& environment);

/// The trace of `toggleCoachTips:` for a Corvex coach-tip manager class that is present or not.
std::string_view unavailableMessage(bool corvexClassPresent);

/// Adds the coach-tip key operations to `viewClass` unless its instances answer one of them.
void addCoachTipKeyOperations(const plat::Class& viewClass);

/// Puts the flags and the kept Corvex class back to their state at start; for tests.
void resetForTesting();
/// Has the core's state reset also forget the flags, the kept class and the manager's state and
/// class initialisation. Registered once, by the shell's registration or the first use.
void registerStateReset();

} // namespace hccoachtips
