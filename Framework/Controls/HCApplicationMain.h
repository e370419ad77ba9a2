#pragma once

#include <optional>
#include <string_view>

/// The host's start of the process: makes the application object of the class the main bundle's
/// "NSPrincipalClass" names (a registered application class), loads the "NSMainNibFile" nib (a
/// registered builder of the main bundle) with it as owner, keeping the nib's top-level objects,
/// and runs the event loop. Never returns: the process ends with status 0 after the loop, or with
/// status 1 after logging why it could not start. The arguments are not used.
[[noreturn]] void HCApplicationMain(int argc, char** argv);

/// At the very start of `main`: when exactly Option and Command are held (Shift and Control cancel;
/// Caps Lock and the others do not matter), asks whether to delete the host's preferences, as
/// `HCApplicationNukePreferences` does. YES when they were deleted.
bool HCApplicationCheckNukePreferences(std::optional<std::string_view> tableName, bool gatherDiagnostics);

/// Asks, in a system alert that needs no application, whether to delete the host's preferences;
/// the texts come from the host's string table `tableName`, or from the framework's
/// "HCLocalizable" table without one. On confirmation (optionally after gathering diagnostics)
/// removes the host's defaults domain, its "Layouts" and "Workspaces" folders under Application
/// Support/<executable name> and its Caches/<bundle identifier> folder; names from the bundle
/// that are not one plain folder name are skipped and logged, links are removed but never
/// followed, and removal errors are logged. YES once confirmed, NO (nothing removed) otherwise.
bool HCApplicationNukePreferences(std::optional<std::string_view> tableName, bool gatherDiagnostics);

/// Runs the framework's diagnostics script on the host (and its open documents) as a separate
/// process; every document path and the bundle path are arguments of their own. When waiting,
/// checks every quarter second for about ten seconds and never stops the script. YES when it was
/// launched and, when waiting, ended in time.
bool HCApplicationGatherDiagnostics(bool includeDocuments, bool wait, bool reveal);
