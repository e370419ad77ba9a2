// The demo host's sections, one file each in demo/; main.cpp runs them in turn.
#pragma once

#include <string>

namespace demo {

// Prints one line of the demo's report.
void print(const std::string& line);

// Writes controls.png into the folder: buttons, boxes and level indicators in their states.
void controlsSheet(const std::string& folder);

} // namespace demo
