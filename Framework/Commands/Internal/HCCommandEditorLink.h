#pragma once

#include "Platform/Foundation/Forward.h"

#include <functional>
#include <optional>
#include <string>

namespace plat {
class Object;
class Window;
} // namespace plat

/// What the command registry asks of the command editor. The editor installs its answers when it
/// is registered; until then (and for each answer left empty) the registry acts as in a host
/// without an editor: nothing is loaded, opening it does nothing, and a set name asked for is the
/// name proposed. Main thread only.
struct HCCommandEditorLink {
    /// Whether the editor's controller has been made (its window shown or not).
    std::function<bool()> isLoaded;
    /// The editor's controller, made on the first request.
    std::function<plat::Ref<plat::Object>()> sharedController;
    /// The editor's window while the controller exists; never makes it.
    std::function<plat::Ref<plat::Window>()> window;
    /// Shows the editor window.
    std::function<void(const plat::Ref<plat::Object>& sender)> showWindow;
    /// Asks the user for a set name, proposing one: as a sheet on `window`, or with a free-standing
    /// modal dialog when `window` is null. None when the user cancels.
    std::function<std::optional<std::string>(const std::string& proposedName, const plat::Ref<plat::Window>& window)>
        runCommandSetRenameDialog;

    static const HCCommandEditorLink& current();
    /// Replaces the installed answers; an empty link uninstalls them.
    static void setCurrent(HCCommandEditorLink link);

    /// The answers, each falling back to the host-without-editor one.
    static bool editorIsLoaded();
    static plat::Ref<plat::Window> editorWindow();
    /// The editor window when the editor is loaded and its window is on screen; null otherwise.
    static plat::Ref<plat::Window> visibleEditorWindow();
    static void showEditor(const plat::Ref<plat::Object>& sender);
    static std::optional<std::string> askForSetName(
        const std::string& proposedName, const plat::Ref<plat::Window>& window);
};
