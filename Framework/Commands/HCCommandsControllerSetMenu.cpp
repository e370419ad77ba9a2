// The command-set submenu's actions: switching sets (asking first about unsaved edits), importing
// files as user sets and exporting the active set.
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommandsController.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Commands/Internal/HCCommandEditorLink.h"
#include "Framework/Commands/Internal/HCDictionaryObject.h"
#include "Framework/Core/HCBundle.h"
#include "Platform/Foundation/Error.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/UI/Alert.h"
#include "Platform/UI/PopUpButton.h"
#include "Platform/UI/SavePanel.h"
#include "Platform/UI/View.h"
#include "Platform/UI/Window.h"

#include <cerrno>
#include <filesystem>

namespace {

std::string commandsText(std::string_view key)
{
    return _HalcyonString("Commands", key);
}

// The window an object belongs to: a view's window, or a window itself.
plat::Ref<plat::Window> windowOf(const plat::Ref<plat::Object>& object)
{
    // Views and windows are told apart by cast, so an object that is neither gives a null window,
    // and the callers then fall back to a dialog of its own.
    if (plat::Ref<plat::View> view = plat::objectCast<plat::View>(object))
        return view->window();
    return plat::objectCast<plat::Window>(object);
}

// The item a sender chose with: a menu item itself, or a pop-up button's selected item.
plat::Ref<plat::MenuItem> chosenItem(const plat::Ref<plat::Object>& sender)
{
    if (plat::Ref<plat::PopUpButton> popUp = plat::objectCast<plat::PopUpButton>(sender))
        return popUp->selectedItem();
    return plat::objectCast<plat::MenuItem>(sender);
}

// Shows a message that needs no decision: OK is the single button, so the result of runModal is
// dropped.
void showModalAlert(const std::string& title, const std::string& message)
{
    plat::Ref<plat::Alert> alert = plat::Alert::create();
    alert->setMessageText(title);
    alert->setInformativeText(message);
    alert->addButtonWithTitle(commandsText("OKButton"));
    alert->runModal();
}

// Runs a panel as a sheet on the window, or on its own without one; the handler gets the answer.
void runPanel(const plat::Ref<plat::SavePanel>& panel, const plat::Ref<plat::Window>& window,
    const std::function<void(std::int64_t)>& completion)
{
    // With a window the answer comes through the sheet's handler; without one, completion has
    // already run when this function returns. A caller must therefore put everything that depends
    // on the answer into the handler.
    if (window)
        panel->beginSheetModalForWindow(window, completion);
    else
        completion(panel->runModal());
}

} // namespace

void HCCommandsController::postActiveSetShownAgain()
{
    // Posted on paths where the active set has stayed the same, such as a cancelled switch or
    // import, so that observers read it again and drop a choice that did not take effect.
    plat::NotificationCenter::defaultCenter()->post(HCActiveCommandSetDidChangeNotification, nullptr);
}

void HCCommandsController::switchTo(const plat::Ref<HCCommandSet>& set)
{
    _setActiveCommandSet(set);
}

// Switching -----------------------------------------------------------------------------------------------

void HCCommandsController::_changeCommandSets(const plat::Ref<plat::Object>& sender)
{
    // The sender may be the set itself. Otherwise the set comes from the represented object of the
    // chosen menu item, which holds either a set or a dictionary with a set and a localization.
    plat::Ref<HCCommandSet> requested = plat::objectCast<HCCommandSet>(sender);
    if (!requested) {
        plat::Ref<plat::MenuItem> item = chosenItem(sender);
        plat::Ref<plat::Object> represented = item ? item->representedObject() : nullptr;
        requested = plat::objectCast<HCCommandSet>(represented);
        // For a dictionary the cast above gave null, so the set is looked up under its key.
        // Without that entry requested stays null and the method ends below without a switch.
        if (plat::Ref<HCDictionaryObject> choice = plat::objectCast<HCDictionaryObject>(represented)) {
            const plat::Dictionary& dictionary = choice->dictionary();
            auto set = dictionary.find(HCCommandSetChoiceSetKey);
            requested = set != dictionary.end() ? set->second.objectAs<HCCommandSet>() : nullptr;
            auto localization = dictionary.find(HCCommandSetChoiceLocalizationKey);
            plat::Ref<HCLocalizedCommandSet> localized = plat::objectCast<HCLocalizedCommandSet>(requested);
            // The localization is applied before the comparison with the active set. Choosing
            // another language of the set already in use therefore takes effect, although no
            // switch follows.
            if (localized && localization != dictionary.end() && localization->second.isString()) {
                localized->setCurrentLocalization(*localization->second.stringIf());
                // The active set's new file is read at once, so its keys keep working.
                if (localized == _activeCommandSet())
                    localized->_loadCommandSetIfNecessary();
            }
        }
    }
    plat::Ref<HCCommandSet> active = _activeCommandSet();
    if (!requested || requested == active)
        return;
    // Only unsaved edits in the active set call for a question; without them, or without an active
    // set, the switch happens at once.
    if (!active || !active->_hasUnsavedChanges()) {
        switchTo(requested);
        return;
    }
    plat::Ref<plat::Alert> alert = plat::Alert::create();
    alert->setMessageText(plat::format(commandsText("ConfirmSaveAlertTitle"), active->displayName()));
    alert->setInformativeText(commandsText("ConfirmSaveAlertMessage"));
    // The order of the buttons fixes their response codes: Save is the first, Cancel the second
    // and Don't Save the third. saveAlertDidEnd decides by these positions, so both places must
    // change together.
    for (std::string_view button : { "Save", "CancelButton", "DontSave" })
        alert->addButtonWithTitle(commandsText(button));
    // The sheet goes on the window of the menu's delegate when the sender leads to one, else on
    // the visible editor window. With neither, the alert runs as a modal dialog.
    plat::Ref<plat::Window> window;
    if (plat::Ref<plat::MenuItem> item = chosenItem(sender)) {
        plat::Ref<plat::Menu> menu = item->menu();
        window = windowOf(menu ? menu->delegate() : nullptr);
    }
    if (!window)
        window = HCCommandEditorLink::visibleEditorWindow();
    // Marks the question as open. It is set before the alert appears because the modal path
    // reaches saveAlertDidEnd, which clears it, within this same call.
    m_flags.changeSetsAlert = true;
    if (window) {
        // The sheet's handler holds the controller weakly, so an open sheet does not keep it
        // alive, but holds the alert and the requested set strongly, since both are needed once
        // the answer arrives.
        plat::Weak<HCCommandsController> weakSelf = selfAs<HCCommandsController>();
        alert->beginSheetModalForWindow(window, [weakSelf, alert, requested](std::int64_t code) {
            if (plat::Ref<HCCommandsController> registry = weakSelf.lock())
                registry->saveAlertDidEnd(alert, code, requested);
        });
    } else {
        saveAlertDidEnd(alert, alert->runModal(), requested);
    }
}

void HCCommandsController::saveAlertDidEnd(
    const plat::Ref<plat::Alert>&, std::int64_t returnCode, const plat::Ref<HCCommandSet>& requested)
{
    m_flags.changeSetsAlert = false;
    // The active set is read again instead of being passed along, because it may have changed
    // while a sheet was open. Saving or reloading applies to the set active now.
    plat::Ref<HCCommandSet> active = _activeCommandSet();
    switch (returnCode) {
    case plat::AlertResponse::FirstButton: {
        plat::Error error;
        if (active && !active->_saveIfNecessary(&error)) {
            // The edits stay unsaved in the active set, which stays active: nothing is lost.
            plat::Alert::alertWithError(error)->runModal();
            postActiveSetShownAgain();
            return;
        }
        break;
    }
    // Don't Save reloads the edited set while it is still the active one, and then the switch goes
    // ahead.
    case plat::AlertResponse::ThirdButton:
        if (active)
            active->_reload();
        break;
    case plat::AlertResponse::SecondButton:
        postActiveSetShownAgain();
        return;
    default:
        break;
    }
    // Cancel and a failed save have returned by now, so the switch cannot follow either of them.
    switchTo(requested);
}

// Import --------------------------------------------------------------------------------------------------

void HCCommandsController::importCommandSet(const plat::Ref<plat::Object>& sender)
{
    plat::Ref<plat::OpenPanel> panel = plat::OpenPanel::create();
    panel->setAllowsMultipleSelection(true);
    plat::Weak<HCCommandsController> weakSelf = selfAs<HCCommandsController>();
    // The handler keeps the panel alive, because importPanelDidEnd reads the chosen paths from it
    // after the panel has closed.
    runPanel(panel, windowOf(sender), [weakSelf, panel](std::int64_t code) {
        if (plat::Ref<HCCommandsController> registry = weakSelf.lock())
            registry->importPanelDidEnd(panel, code);
    });
}

void HCCommandsController::importPanelDidEnd(const plat::Ref<plat::OpenPanel>& panel, std::int64_t returnCode)
{
    if (!panel || returnCode != plat::FileHandlingPanelResponse::OK) {
        postActiveSetShownAgain();
        return;
    }
    // The loop runs over its own copy of the paths, since each import may put up further dialogs.
    // The result of an import is not looked at, so a failed or cancelled file does not stop the
    // ones after it.
    for (const std::string& path : std::vector<std::string>(panel->paths()))
        _importCommandSetAtPath(path);
}

bool HCCommandsController::_importCommandSetAtPath(const std::string& path)
{
    const std::string name = std::filesystem::path(path).stem().string();
    // The stem is taken twice to drop a second extension: "Mine.en.plist" gives the name "Mine.en"
    // and the desired name "Mine". With a single extension both are equal.
    const std::string desired = std::filesystem::path(name).stem().string();
    std::optional<std::string> unique = _uniqueCommandSetNameWithDesiredName(desired, false);
    std::string newName = unique.value_or(desired);
    // A file is imported without a question only if the unique name is exactly its own name. A
    // name that had to be altered, or a dropped second extension, lets the user confirm or change
    // it first.
    if (!unique || *unique != name) {
        // Asked on the editor's window only while it is on screen: a sheet needs a window the
        // user sees, so otherwise the question comes as a dialog of its own.
        std::optional<std::string> chosen
            = HCCommandEditorLink::askForSetName(newName, HCCommandEditorLink::visibleEditorWindow());
        // Cancelling the question leaves the file out without an error, before anything has been
        // written.
        if (!chosen)
            return false;
        newName = *chosen;
    }
    // Whatever the chosen file's extension, the copy gets the command-set one, so the file and
    // the set's path are the same.
    std::optional<std::string> destination = _userPathForCommandSetName(newName);
    plat::Ref<plat::FileManager> files = plat::FileManager::defaultManager();
    plat::Error error;
    // A name that gives no path gets an error built here, and it reaches the user through the same
    // alert as a failed copy.
    if (!destination) {
        error = plat::Error::make(std::string(plat::ErrorDomain::File), EINVAL,
            plat::format(commandsText("InvalidCommandSetNameError"), newName));
    } else if (files->createDirectoryAtPath(*m_userFolder, plat::IntermediateDirectories::Create, &error)
        && files->copyItemAtPath(path, *destination, &error)) {
        // The set is created on the copy in the user folder and not on the chosen file, so the set
        // does not depend on the original staying where it was.
        if (!_addCommandSet(HCCommandSet::create(*destination)))
            return false;
        showModalAlert(commandsText("ImportCommandSetSuccessAlertTitle"),
            plat::format(commandsText("ImportCommandSetSuccessAlertMessage"), newName));
        return true;
    }
    plat::Alert::alertWithError(error)->runModal();
    return false;
}

// Export --------------------------------------------------------------------------------------------------

void HCCommandsController::exportCurrentCommandSet(const plat::Ref<plat::Object>& sender)
{
    plat::Ref<HCCommandSet> active = _activeCommandSet();
    if (!active)
        return;
    // The clone is taken before the panel opens, so the exported file holds the set as it was when
    // the command was given, even if another set becomes active while the sheet is up.
    plat::Ref<HCCommandSet> copy = plat::objectCast<HCCommandSet>(active->clone());
    plat::Ref<plat::SavePanel> panel = plat::SavePanel::create();
    panel->setAllowedFileTypes({ m_extension });
    panel->setNameFieldStringValue(active->name());
    plat::Weak<HCCommandsController> weakSelf = selfAs<HCCommandsController>();
    runPanel(panel, windowOf(sender), [weakSelf, panel, copy](std::int64_t code) {
        if (plat::Ref<HCCommandsController> registry = weakSelf.lock())
            registry->exportPanelDidEnd(panel, code, copy);
    });
}

void HCCommandsController::exportPanelDidEnd(
    const plat::Ref<plat::SavePanel>& panel, std::int64_t returnCode, const plat::Ref<HCCommandSet>& copy)
{
    // Posted before the answer is examined, so it goes out after a cancel, a success and a failure
    // alike.
    postActiveSetShownAgain();
    if (!panel || !copy || returnCode != plat::FileHandlingPanelResponse::OK)
        return;
    const std::string path = panel->path();
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    plat::Ref<plat::FileManager> files = plat::FileManager::defaultManager();
    // Noted before writing, so that a failure can be told apart afterwards. A bare file name has
    // an empty parent path and counts as having a folder.
    const bool folderExisted = folder.empty() || files->fileExistsAtPath(folder.string());
    plat::Error error;
    if (copy->writeToFile(path, &error))
        return;
    // The detailed error is shown only if the folder was missing before and is missing still; the
    // general failure alert follows in either case.
    if (!folderExisted && !files->fileExistsAtPath(folder.string()))
        plat::Alert::alertWithError(error)->runModal();
    showModalAlert(commandsText("ExportCommandSetFailureAlertTitle"), commandsText("VerifyPermissionsAlertMessage"));
}

void HCCommandsController::orderFrontCommandCustomizationPanel(const plat::Ref<plat::Object>& sender)
{
    // An editor already on screen is left as it is.
    if (!HCCommandEditorLink::visibleEditorWindow())
        HCCommandEditorLink::showEditor(sender);
}
