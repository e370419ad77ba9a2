#pragma once

#include <ostream>
#include <string>
#include <vector>

/// hc-coachtips: checks a coach-tip states file and selects from it.
///
///   hc-coachtips STATES
///       validates the states file and says how many states it holds
///   hc-coachtips STATES LAYOUT
///       validates it, builds the module tree of the layout file's top-level modules (as far as
///       their classes are registered here) and prints the coach-tip set the states select in that
///       workspace, or "(none)"
///
/// The selection's traces go to standard error, as while coach-tip debugging is on. Conditions find
/// modules as the layout manager does, among the registered modules, and, since no layout is
/// applied here, anywhere in the layout's module tree. `arguments` leave out the program name.
/// Results go to `out`, complaints to `err`. Answers the exit status: 0 when the file is valid
/// (and a set, or none, was selected), 1 when it is not or the layout cannot be read, 64 for a
/// usage error.
int runCoachTipsTool(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);
