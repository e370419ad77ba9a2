// The demo host's sections, one file each in demo/. The host starts through HCApplicationMain; at
// the end of launching, the host's application class (main.cpp) runs the sections in turn, inside
// the application's run, then quits.
#pragma once

#include <filesystem>
#include <string>

namespace demo {

// Prints one line of the demo's report.
void print(const std::string& line);

// Selects coach-tip sets from the host's states file as the workspace changes.
void coachTips();
// Workspace layout files: writing, reading, the screen check, migration with a backup, and a
// picture of the windows on the screens, in `folder`.
void layoutFiles(const std::string& folder);
// The host's commands, groups and command sets; its menus with the active set's shortcuts,
// written as a PNG into `folder`, and keys that run commands.
void commandsSection(const std::string& folder);
// The demo host's windows for a person to use, when the window server is the X11 one; with a
// `screenshot` path, the screen with them is written there instead. Without X11, how to see it.
void onScreen(const std::string& screenshot);
// A text view with a selection and a field editor with its caret, written as PNGs into `folder`.
void textSection(const std::string& folder);
// Each section writes its files (PNGs a person can look at) into `folder`; false stops the demo
// with status 1.
bool basics(const std::filesystem::path& folder);
bool application(const std::filesystem::path& folder);

// The host's main nib: its main menu, built in code and registered at start-up.
void registerMainMenuNib();
// Writes controls.png into the folder: buttons, boxes and level indicators in their states.
void controlsSheet(const std::string& folder);
// Writes segments.png into the folder: segmented controls in their modes, sizes and looks, and
// pane caps with path controls.
void segmentsSheet(const std::string& folder);
// Writes colour.png into the folder: colour wells in their styles and states, and the transient
// colour picker open over a well.
void colourSheet(const std::string& folder);

// Builds a window as a two-level module tree, routes a menu action to a target module and writes
// a picture of the window with its minimum-size wrapper.
void modules();

} // namespace demo
