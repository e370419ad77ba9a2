// The demo host's sections, one file each in demo/. The host starts through HCApplicationMain; at
// the end of launching, the host's application class (main.cpp) runs the sections in turn, inside
// the application's run, then quits.
#pragma once

#include <filesystem>
#include <string>

namespace demo {

// Prints one line of the demo's report.
void print(const std::string& line);

// Each section writes its files (PNGs a person can look at) into `folder`; false stops the demo
// with status 1.
bool basics(const std::filesystem::path& folder);
bool application(const std::filesystem::path& folder);

// The host's main nib: its main menu, built in code and registered at start-up.
void registerMainMenuNib();

} // namespace demo
