#pragma once

#include "Platform/Foundation/Forward.h"
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>

// A coach-tip states file is a property list (XML or binary) among the resources of the host's
// main bundle: an array of states in priority order, each a dictionary with "CoachTipSet" (the
// set's name) and "Conditions" (an array, maybe empty); each condition a dictionary with
// "PredicateObjectPath" (a module identifier, optionally "." and a key path on that module) and
// "PredicateFormat" (a predicate evaluated with the object the path names). The first state whose
// conditions all hold gives the set. Traces go to standard error while debugging is on.

/// States files larger than this are not read.
inline constexpr std::uint64_t HCCoachTipStatesMaximumFileBytes = 1 << 20;

/// The states of the file at `path` when every state is valid; none otherwise. A missing file, one
/// that is too large or not a property list with an array root, and the first invalid state (the
/// reasons gathered as one line) are traced.
std::optional<plat::Array> HCValidatedCoachTipStatesAtPath(const std::string& path);

/// The path of the states file of `layout` (the layout being applied): the main bundle's resource
/// of type "plist" named after the layout's display name, without a path extension, followed by
/// "-CoachTipStates". When there is none and the layout was derived from another (its "Source
/// Name"), the source layout's display name is tried the same way, so user copies of a factory
/// layout and the save-state layout made from it find the factory's states. Names are resolved
/// only inside the bundle's resources. None (with a trace for each name looked for) when no file
/// exists.
std::optional<std::string> HCCoachTipStatesPathForLayout(const plat::Ref<plat::Object>& layout);

/// The set of the first state in `states` (none counts as empty) whose conditions all hold; the
/// empty string when none holds. Unless `quiet`, the situation and the outcome are traced.
/// Exceptions (a format that does not parse, a key path a module does not answer) pass out.
std::string HCInferredCoachTipSet(const plat::Array* states, bool quiet);
