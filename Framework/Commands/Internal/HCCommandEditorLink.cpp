/*
 * Holds one process-wide set of editor callbacks and calls them through static helpers that check
 * for an empty callback first. setCurrent replaces the whole set, so a callback left empty in the
 * new link drops the earlier one.
 */
#include "Framework/Commands/Internal/HCCommandEditorLink.h"

#include "Platform/UI/Window.h"

namespace {

HCCommandEditorLink& installed()
{
    // Built on first use, so it is ready even if called during static initialization.
    static HCCommandEditorLink s_link;
    return s_link;
}

} // namespace

const HCCommandEditorLink& HCCommandEditorLink::current()
{
    return installed();
}

void HCCommandEditorLink::setCurrent(HCCommandEditorLink link)
{
    installed() = std::move(link);
}

bool HCCommandEditorLink::editorIsLoaded()
{
    return installed().isLoaded && installed().isLoaded();
}

plat::Ref<plat::Window> HCCommandEditorLink::editorWindow()
{
    // The loaded check comes first, so the window callback is not run before the editor exists.
    return editorIsLoaded() && installed().window ? installed().window() : nullptr;
}

plat::Ref<plat::Window> HCCommandEditorLink::visibleEditorWindow()
{
    plat::Ref<plat::Window> window = editorWindow();
    return window && window->isVisible() ? window : nullptr;
}

void HCCommandEditorLink::showEditor(const plat::Ref<plat::Object>& sender)
{
    if (installed().showWindow)
        installed().showWindow(sender);
}

std::optional<std::string> HCCommandEditorLink::askForSetName(
    const std::string& proposedName, const plat::Ref<plat::Window>& window)
{
    // Without an editor there is nobody to ask; the proposed name is free, so it is taken.
    if (!installed().runCommandSetRenameDialog)
        return proposedName;
    return installed().runCommandSetRenameDialog(proposedName, window);
}
