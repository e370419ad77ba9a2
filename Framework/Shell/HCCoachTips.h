#pragma once

#include "Platform/Foundation/Forward.h"

#include <string_view>

namespace plat {
class View;
}

/// Dictionary key a host may use for its coach-tip specifiers; the framework neither reads nor
/// writes it.
inline constexpr std::string_view HCCoachTipSpecifiersKey = "CoachTipSpecifiers";

/// Gives every view the operations `coachTipKey` (answers nil) and `setCoachTipKey:` (ignores its
/// argument) when views answer neither; when views already answer one of them (another library
/// gave them), nothing is added. Hosts call it once at start-up; calling it again adds nothing.
void HCInitializeCoachTips();

/// Whether coach-tip tracing to standard error is on. Set when `HCCoachTipManager` is first used
/// (from the "HC_DEBUG_COACH_TIPS" and "HC_DEBUG_COACH_TIP_UPDATES" defaults and environment
/// variables) and by `HCCoachTipSetDebuggingUpdatesEnabled(true)`; nothing clears it.
bool HCCoachTipDebuggingOn();
/// Whether the re-evaluations made while a set is open are traced too.
bool HCCoachTipDebuggingUpdatesEnabled();
/// Always writes "*** Coach Tip Debugging Updates Enabled" (or "Disabled") to standard error, then
/// sets update tracing; enabling also turns debugging on, disabling leaves debugging as it is.
void HCCoachTipSetDebuggingUpdatesEnabled(bool enabled);

/// The class registered as "NSQorCoachTipManager", looked up on the first call and kept; null when
/// no loaded library registers it. The framework sends it nothing: its presence only changes the
/// wording of a trace.
const plat::Class* HCCoachTipManagerCorvexClass();

/// The view extension behind the operations `HCInitializeCoachTips` installs: no key, and a setter
/// that keeps nothing.
plat::Ref<plat::Object> HCCoachTipKey(const plat::View& view);
void HCSetCoachTipKey(plat::View& view, const plat::Ref<plat::Object>& key);
