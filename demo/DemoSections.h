// The demo host's sections, one file each in demo/. The host starts through HCApplicationMain; at
// the end of launching, the host's application class (main.cpp) runs the sections in turn, inside
// the application's run, then quits.
#pragma once

#include "Platform/Foundation/Object.h"
#include "Platform/Graphics/Geometry.h"
#include "Platform/UI/Forward.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace demo {

// Prints one line of the demo's report.
void print(const std::string& line);
// A line of small text in the parent view, as the sheets caption their rows.
void caption(const plat::Ref<plat::View>& parent, const plat::Rect& frame, std::string_view text);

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
// Writes sliders.png into the folder (centred fills, reversed, dials, sizes) and slider-popup.png,
// the screen with a segment's slider popped up over its segmented control.
void slidersSheet(const std::string& folder);

// Writes the windows' PNGs into the folder: title bars in both looks with a toolbar, the HUD window
// in its styles (on the screen over another window), the dial and marquee layers and a fade-in's
// frames; prints the HUD window's accessibility tree and writes it beside them.
void windowsSection(const std::string& folder);
// Writes scrubbers.png into the folder: segmented scrubbers in their four styles and states with
// timecodes and numbers, and number scrubbers at three sizes.
void scrubbersSheet(const std::string& folder);
// Writes scrubbing-hover.png and scrubbing-edit.png into the folder (the hover arrows over a
// timecode segment, the minutes segment in the field editor) and prints an Option-drag's values
// and pointer warps.
void scrubbingSection(const std::string& folder);

// Writes tiles.png and tiles-reorder.png into the folder: a column of tiles with selection, a
// collapsed tile and the arrow bezel, and three moments of a reorder drag.
void tileViewSection(const std::string& folder);
// Writes lists.png into the folder: a split view between a source-list outline and a table of
// pop-ups with overlay scrollers, a zoom scroller and a tab view.
void listsSheet(const std::string& folder);
// Writes colour.png into the folder: colour wells in their styles and states, and the transient
// colour picker open over a well.
void colourSheet(const std::string& folder);

// Builds a window as a two-level module tree, routes a menu action to a target module and writes
// a picture of the window with its minimum-size wrapper.
void modules();

} // namespace demo
