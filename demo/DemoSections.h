// The demo host's sections, one file each in demo/; main.cpp runs them in turn.
#pragma once

#include <string>

namespace demo {

// Prints one line of the demo's report.
void print(const std::string& line);

// Selects coach-tip sets from the host's states file as the workspace changes.
void coachTips();

// Builds a window as a two-level module tree, routes a menu action to a target module and writes
// a picture of the window with its minimum-size wrapper.
void modules();

} // namespace demo
