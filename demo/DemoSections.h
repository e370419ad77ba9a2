// The demo host's sections, one file each in demo/; main.cpp runs them in turn.
#pragma once

#include <string>

namespace demo {

// Prints one line of the demo's report.
void print(const std::string& line);

// Selects coach-tip sets from the host's states file as the workspace changes.
void coachTips();
// Workspace layout files: writing, reading, the screen check, migration with a backup, and a
// picture of the windows on the screens, in `folder`.
void layoutFiles(const std::string& folder);
// The demo host's windows for a person to use, when the window server is the X11 one; with a
// `screenshot` path, the screen with them is written there instead. Without X11, how to see it.
void onScreen(const std::string& screenshot);
// A text view with a selection and a field editor with its caret, written as PNGs into `folder`.
void textSection(const std::string& folder);

} // namespace demo
