/*
 * Runs the registry's switching, importing and exporting against a headless display and scripted
 * file panels. A test queues the alert answers and panel choices first, because the registry's
 * action uses them up as it runs, and then looks at the alerts shown, the notices posted, the
 * active set and the files on disk. The list of presented alerts grows through a test, so the
 * looping tests compare it with a count taken before the action. Whether an editor window is shown
 * matters as well: questions then hang from that window, and the answer to the save question
 * arrives later, with the events.
 */
#include "CommandsTestSupport.h"

#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/UI/Alert.h"
#include "Platform/UI/PopUpButton.h"
#include "Platform/UI/Window.h"

#include <gtest/gtest.h>

using namespace commandstest;
using plat::AlertAnswer;
using plat::FilePanelAnswer;
using plat::Ref;

namespace {

// Switching, importing and exporting sets through the command-set submenu's actions, with the
// user set "Mine" active.
class HCCommandSetMenuTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        installMainMenu(*app);
        minePath = writeUserSet("Mine", { { "Save", u"w", Flag::Command } });
        // The file and this default must both be in place before the registry is made, so that it
        // starts with Mine as its active set.
        plat::UserDefaults::standardUserDefaults()->setObject(minePath, ActiveCommandSetKey);
        ASSERT_TRUE(makeRegistry());
        registry->_scanMainMenus();
        // This is the registry's own object, not a second set read from the same file, so edits
        // made through it are the unsaved changes the registry asks about.
        mine = registry->_activeCommandSet();
        ASSERT_TRUE(mine && mine->name() == "Mine");
    }
    void TearDown() override
    {
        // The window leaves the screen and is released before the base class tears down its part.
        if (editorWindow)
            editorWindow->orderOut(nullptr);
        editorWindow = nullptr;
        CommandsTest::TearDown();
    }
    // An editor whose window is on screen, which asks for set names as told.
    void showEditor(std::function<std::optional<std::string>(const std::string&, const Ref<plat::Window>&)> rename = {})
    {
        editorWindow = makeWindow();
        editorWindow->orderFront(nullptr);
        HCCommandEditorLink link;
        link.isLoaded = [] { return true; };
        // The member is read when the link is asked, not when it is made, so the link follows a
        // later change of editorWindow.
        link.window = [this] { return editorWindow; };
        link.runCommandSetRenameDialog = std::move(rename);
        HCCommandEditorLink::setCurrent(link);
    }
    // A file to import, outside the user folder.
    std::string importable(const std::string& fileName, const std::vector<Shortcut>& shortcuts = {})
    {
        std::filesystem::path path = m_outside.path() / fileName;
        // The content is a binary property list whatever the extension, so keys.txt holds a real
        // set too. Calling this again with the same name overwrites the file.
        HostBundle::writePlist(path, commandSetFile(shortcuts), plat::PropertyList::Format::Binary);
        return path.string();
    }
    std::vector<std::string> alertHeaders() const
    {
        std::vector<std::string> headers;
        for (const plat::AlertRequest& request : headless()->presentedAlerts())
            headers.push_back(request.header);
        return headers;
    }
    static std::string fileBytes(const std::string& path) { return test::readFile(path); }
    // Name and object must both match. A null object finds a notice that was posted without one.
    bool hasNotice(std::string_view name, const Ref<plat::Object>& object) const
    {
        return std::find(notices.begin(), notices.end(), std::pair<std::string, Ref<plat::Object>>(name, object))
            != notices.end();
    }

    test::TempDir m_outside;
    std::string minePath;
    Ref<HCCommandSet> mine;
    Ref<plat::Window> editorWindow;
};

} // namespace

TEST_F(HCCommandSetMenuTest, SwitchingWithUnsavedEditsAsksFirst)
{
    SKIP_UNLESS_HEADLESS();
    struct Row {
        const char* name;
        // An index into the question's buttons: 0 is Save, 1 is Cancel and 2 is Don't Save.
        std::size_t button;
        bool breakTheFile;
        const char* active;
        bool unsavedAfter;
        bool fileHasEdit;
        std::size_t alerts;
    };
    static constexpr Row rows[] = {
        { "cancel", 1, false, "Mine", true, false, 1 },
        { "don't save", 2, false, "Standard", false, false, 1 },
        { "save", 0, false, "Standard", false, true, 1 },
        { "save fails: reported, still unsaved, no switch", 0, true, "Mine", true, false, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from the same state: the file again holds just Save, the reload drops
        // the edit a former row left in memory, and Mine is made active after rows that ended on
        // Standard. Since remove_all also deletes a folder, a path broken by a row can be used
        // again.
        std::filesystem::remove_all(minePath);
        writeUserSet("Mine", { { "Save", u"w", Flag::Command } });
        mine->_reload();
        registry->_setActiveCommandSet(mine);
        mine->_addCommand(command("Open"), u'k', Flag::Command);
        ASSERT_TRUE(mine->_hasUnsavedChanges());
        if (row.breakTheFile) {
            // A folder where the file was: the set's edits cannot be written there.
            std::filesystem::remove(minePath);
            std::filesystem::create_directory(minePath);
        }
        const std::size_t alertsBefore = headless()->presentedAlerts().size();
        headless()->scriptAlertAnswers({ AlertAnswer::pressed(row.button) });
        // The failed save shows an alert of its own after the question, and that one needs an
        // answer too, which makes the two alerts of the last row.
        if (row.breakTheFile)
            headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
        notices.clear();
        registry->_changeCommandSets(registry->_commandSetWithName("Standard"));
        // With no editor window the question is answered inside the call, so nothing is pending by
        // now.
        EXPECT_FALSE(registry->_isAskingToSaveBeforeSwitching());
        EXPECT_EQ(registry->_activeCommandSet()->name(), row.active);
        EXPECT_EQ(mine->_hasUnsavedChanges(), row.unsavedAfter);
        ASSERT_EQ(headless()->presentedAlerts().size() - alertsBefore, row.alerts);
        // The index picks the question even in the row where an error alert follows it; the last
        // alert would be the wrong one there.
        const plat::AlertRequest& question = headless()->presentedAlerts()[alertsBefore];
        EXPECT_EQ(question.header, "Do you want to save the changes you made to the command set “Mine”?");
        EXPECT_EQ(question.message, "Your changes will be lost if you don’t save them.");
        EXPECT_EQ(question.buttons, (std::vector<std::string> { "Save", "Cancel", "Don’t Save" }));
        EXPECT_EQ(question.sheetParentWindowNumber, 0) << "no window to hang it from";
        // In the broken row a folder stands at the path, so there is no file to read back.
        if (!row.breakTheFile) {
            // A new set read from disk shows what was really saved, whatever mine holds in memory.
            // After "save" it finds Command-K; after "don't save" the file still has just
            // Command-W, so the lookup gives null.
            Ref<HCCommandSet> reread = HCCommandSet::create(minePath);
            ASSERT_TRUE(reread->_loadCommandSetIfNecessary());
            EXPECT_EQ(reread->commandWithCharacter(u'k', Flag::Command) != nullptr, row.fileHasEdit);
        }
        if (row.active == std::string("Mine")) {
            EXPECT_TRUE(hasNotice(HCActiveCommandSetDidChangeNotification, nullptr)) << "views show Mine again";
        }
        // An answer left over would be taken by the next row's question and shift all later
        // results.
        EXPECT_EQ(headless()->scriptedAlertAnswersLeft(), 0u);
    }
}

TEST_F(HCCommandSetMenuTest, TheQuestionHangsFromTheShownEditorAndBlocksOtherSwitches)
{
    SKIP_UNLESS_HEADLESS();
    showEditor();
    mine->_addCommand(command("Open"), u'k', Flag::Command);
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(2) });
    Ref<plat::MenuItem> standardItem = plat::MenuItem::create("Standard", plat::Selector("_changeCommandSets:"));
    // The action takes the set to switch to from the item's represented object, not from its
    // title.
    standardItem->setRepresentedObject(registry->_commandSetWithName("Standard"));
    registry->_changeCommandSets(standardItem);
    // As a sheet, the question is still open when the call returns: Mine stays active and the item
    // is disabled until handleEvents() delivers the scripted answer, button 2, which drops the
    // edit and lets the switch go through.
    EXPECT_TRUE(registry->_isAskingToSaveBeforeSwitching());
    EXPECT_FALSE(registry->validateUserInterfaceItem(standardItem)) << "no second switch meanwhile";
    EXPECT_EQ(registry->_activeCommandSet(), mine);
    handleEvents();
    EXPECT_FALSE(registry->_isAskingToSaveBeforeSwitching());
    EXPECT_TRUE(registry->validateUserInterfaceItem(standardItem));
    EXPECT_EQ(registry->_activeCommandSet()->name(), "Standard");
    EXPECT_EQ(headless()->presentedAlerts().back().sheetParentWindowNumber, editorWindow->windowNumber());
}

TEST_F(HCCommandSetMenuTest, APopUpButtonRequestsTheSetOfItsSelectedItem)
{
    SKIP_UNLESS_HEADLESS();
    Ref<plat::PopUpButton> popUp = plat::PopUpButton::create(plat::makeRect(0, 0, 160, 22));
    // "No set" is left without a represented object, and that is what makes it request nothing.
    popUp->addItemsWithTitles({ "No set", "Standard" });
    popUp->itemAtIndex(1)->setRepresentedObject(registry->_commandSetWithName("Standard"));
    popUp->setTarget(registry);
    popUp->setAction(plat::Selector("_changeCommandSets:"));

    popUp->selectItemWithTitle("No set");
    // The sender is the button itself, so the registry has to go through its selected item to find
    // the set.
    app->sendAction(popUp->action(), popUp->target(), popUp);
    EXPECT_EQ(registry->_activeCommandSet(), mine) << "an item without a set requests nothing";
    popUp->selectItemWithTitle("Standard");
    app->sendAction(popUp->action(), popUp->target(), popUp);
    EXPECT_EQ(registry->_activeCommandSet()->name(), "Standard");

    // With unsaved edits the pop-up's choice waits for the question's answer, as a menu item's does.
    registry->_setActiveCommandSet(mine);
    mine->_addCommand(command("Open"), u'k', Flag::Command);
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(1) });
    // "Standard" is still selected from before, so sending the action again asks for the same
    // switch, this time with an unsaved edit in Mine.
    app->sendAction(popUp->action(), popUp->target(), popUp);
    EXPECT_EQ(headless()->scriptedAlertAnswersLeft(), 0u) << "asked";
    EXPECT_EQ(registry->_activeCommandSet(), mine) << "cancelled";
    EXPECT_TRUE(mine->_hasUnsavedChanges());
}

TEST_F(HCCommandSetMenuTest, ImportingCopiesEachFileIntoTheUserFolder)
{
    SKIP_UNLESS_HEADLESS();
    const std::string alpha = importable("Alpha.commandset", { { "Open", u"a", Flag::Command } });
    const std::string keys = importable("keys.txt", { { "Open", u"y", Flag::Command } });
    panels().scriptAnswers({ FilePanelAnswer::chose({ alpha, keys }) });
    // One answer for each of the two files, as each import is confirmed by an alert of its own.
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0), AlertAnswer::pressed(0) });
    notices.clear();
    registry->importCommandSet(plat::MenuItem::create("Import…"));
    ASSERT_EQ(panels().presentedPanels().size(), 1u);
    EXPECT_TRUE(panels().presentedPanels()[0].allowsMultipleSelection);
    EXPECT_TRUE(panels().presentedPanels()[0].allowedFileTypes.empty()) << "files of any type";
    EXPECT_EQ(alertHeaders(),
        (std::vector<std::string> { "The command set was imported.", "The command set was imported." }));
    // The second alert belongs to the second file, and the set takes its name from the file name
    // without the extension: keys.txt becomes "keys".
    EXPECT_EQ(headless()->presentedAlerts()[1].message, "“keys” is now among your command sets.");
    EXPECT_EQ(headless()->presentedAlerts()[1].buttons, (std::vector<std::string> { "OK" }));
    Ref<HCCommandSet> imported = registry->_commandSetWithName("keys");
    ASSERT_TRUE(imported);
    // A file of another extension is copied under the command-set one, so set and file agree.
    EXPECT_EQ(imported->path(), (userFolder() / "keys.commandset").string());
    EXPECT_TRUE(std::filesystem::exists(imported->path()));
    EXPECT_FALSE(imported->_hasUnsavedChanges());
    // Equal bytes show that the import leaves the file's content unchanged; only its name differs.
    EXPECT_EQ(fileBytes(imported->path()), fileBytes(keys));
    EXPECT_TRUE(registry->_commandSetWithName("Alpha"));
    EXPECT_EQ(registry->_activeCommandSet(), mine) << "imported sets do not become active";
    EXPECT_TRUE(hasNotice(HCCommandSetWasAddedNotification, imported));
}

TEST_F(HCCommandSetMenuTest, ATakenNameIsAskedForWithADialogOrOnTheShownEditor)
{
    SKIP_UNLESS_HEADLESS();
    struct Row {
        const char* name;
        bool editorShown;
        std::optional<std::string> answer;
        bool imported;
        std::size_t alerts;
    };
    const Row rows[] = {
        { "the editor is not shown: a dialog of its own", false, "Renamed", true, 1 },
        { "the editor is shown: a sheet on it", true, "Sheet Named", true, 1 },
        { "cancelled", false, std::nullopt, false, 0 },
        { "a name with a slash is refused", false, "../Evil", false, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::pair<std::string, Ref<plat::Window>>> asked;
        // Records what the registry proposes and which window it hands over, then gives the row's
        // answer. It refers to locals of this pass, so a link is installed anew for each row.
        auto rename = [&](const std::string& proposed, const Ref<plat::Window>& window) {
            asked.emplace_back(proposed, window);
            return row.answer;
        };
        if (row.editorShown) {
            showEditor(rename);
        } else {
            // This link has neither isLoaded nor window, so the editor counts as not shown and the
            // name is asked for with a null window.
            HCCommandEditorLink link;
            link.runCommandSetRenameDialog = rename;
            HCCommandEditorLink::setCurrent(link);
        }
        const std::size_t alertsBefore = headless()->presentedAlerts().size();
        // One answer is queued for every row, but the cancelled row shows no alert and leaves it
        // unused; the loop at the end of the pass clears it away.
        headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
        // The file has the same name as the user's set but no shortcuts in it, so overwriting the
        // user's file would change its bytes.
        const bool result = registry->_importCommandSetAtPath(importable("Mine.commandset"));
        EXPECT_EQ(result, row.imported);
        ASSERT_EQ(asked.size(), 1u);
        // "Mine" is taken, so a free name is proposed. It is the same in each row, because no row
        // imports under "Mine copy".
        EXPECT_EQ(asked[0].first, "Mine copy");
        EXPECT_EQ(asked[0].second, row.editorShown ? editorWindow : nullptr);
        EXPECT_EQ(headless()->presentedAlerts().size() - alertsBefore, row.alerts);
        if (row.imported) {
            EXPECT_TRUE(std::filesystem::exists(userFolder() / (*row.answer + ".commandset")));
        }
        if (row.answer == std::optional<std::string>("../Evil")) {
            EXPECT_EQ(headless()->presentedAlerts().back().header,
                "“../Evil” cannot be the name of a command set: it may not be empty, begin with a period or hold a "
                "slash.");
            // Joined to the user folder, "../Evil" would lead to this path one level up, so
            // nothing may have been written there.
            EXPECT_FALSE(std::filesystem::exists(userFolder().parent_path() / "Evil.commandset"));
        }
        // Showing an empty alert uses up one queued answer. It also lengthens the list of
        // presented alerts, which is why each row takes its own count first.
        while (headless()->scriptedAlertAnswersLeft() > 0)
            headless()->presentAlert({});
        if (editorWindow)
            editorWindow->orderOut(nullptr);
    }
    // The expected bytes come from writing the content SetUp() gave Mine to a file outside the
    // user folder, so nothing here touches the file under test.
    EXPECT_EQ(fileBytes(minePath), fileBytes(importable("Mine.commandset", { { "Save", u"w", Flag::Command } })))
        << "the user's own set is never overwritten";
}

TEST_F(HCCommandSetMenuTest, AFailedCopyLetsTheNextFileGoOn)
{
    SKIP_UNLESS_HEADLESS();
    // The path is never written, so copying it must fail. It is chosen ahead of the good file to
    // show that the error does not end the loop over the files.
    const std::string ghost = (m_outside.path() / "Ghost.commandset").string();
    const std::string beta = importable("Beta.commandset");
    panels().scriptAnswers({ FilePanelAnswer::chose({ ghost, beta }) });
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0), AlertAnswer::pressed(0) });
    registry->importCommandSet(nullptr);
    ASSERT_EQ(headless()->presentedAlerts().size(), 2u);
    // The wording of the copy's error is left open; it just must not be the success message.
    EXPECT_NE(headless()->presentedAlerts()[0].header, "The command set was imported.") << "the copy's error";
    EXPECT_EQ(headless()->presentedAlerts()[1].header, "The command set was imported.");
    EXPECT_FALSE(registry->_commandSetWithName("Ghost"));
    EXPECT_TRUE(registry->_commandSetWithName("Beta"));
}

TEST_F(HCCommandSetMenuTest, ACancelledImportTellsViewsToShowTheActiveSetAgain)
{
    SKIP_UNLESS_HEADLESS();
    notices.clear();
    // No panel answer is scripted, and the panel then counts as cancelled. Comparing the whole
    // list also proves that no set was announced as added.
    registry->importCommandSet(nullptr);
    EXPECT_EQ(notices, (decltype(notices) { { std::string(HCActiveCommandSetDidChangeNotification), nullptr } }));
    EXPECT_TRUE(headless()->presentedAlerts().empty());
}

TEST_F(HCCommandSetMenuTest, ExportWritesACopyWithoutMovingTheSet)
{
    SKIP_UNLESS_HEADLESS();
    mine->_addCommand(command("Open"), u'k', Flag::Command);
    // The folder "out" does not exist yet and the name has no extension: the export has to make
    // the folder and append ".commandset".
    const std::string chosen = (m_outside.path() / "out" / "Exported").string();
    panels().scriptAnswers({ FilePanelAnswer::chose({ chosen }) });
    notices.clear();
    registry->exportCurrentCommandSet(plat::MenuItem::create("Export…"));
    ASSERT_EQ(panels().presentedPanels().size(), 1u);
    const plat::FilePanelRequest& request = panels().presentedPanels()[0];
    EXPECT_EQ(request.kind, plat::FilePanelRequest::Kind::Save);
    EXPECT_EQ(request.allowedFileTypes, (std::vector<std::string> { "commandset" }));
    EXPECT_EQ(request.nameFieldStringValue, "Mine");
    // The first notice carries no object and has views show the active set again, since choosing
    // Export changes nothing about which set is active.
    EXPECT_EQ(
        notices.front(), (std::pair<std::string, Ref<plat::Object>>(HCActiveCommandSetDidChangeNotification, nullptr)));
    const std::string written = chosen + ".commandset";
    plat::PropertyList::Format format {};
    // Reading the file back also fills in the format it was found in, which is checked below.
    std::optional<plat::Value> root = plat::PropertyList::readFile(written, &format);
    ASSERT_TRUE(root);
    EXPECT_EQ(format, plat::PropertyList::Format::Binary);
    EXPECT_TRUE(root->find("Open")) << "the copy holds the unsaved edit";
    // Exporting is not saving: the set keeps its own path, and the edit still counts as unsaved
    // although the copy contains it.
    EXPECT_EQ(mine->path(), minePath);
    EXPECT_TRUE(mine->_hasUnsavedChanges());
    EXPECT_TRUE(headless()->presentedAlerts().empty());
}

TEST_F(HCCommandSetMenuTest, AFailedExportIsReported)
{
    SKIP_UNLESS_HEADLESS();
    // A file where the folder should be: the folder cannot be made, then the file not written.
    const std::string blocker = importable("blocker");
    panels().scriptAnswers({ FilePanelAnswer::chose({ blocker + "/inside/Exported.commandset" }) });
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0), AlertAnswer::pressed(0) });
    registry->exportCurrentCommandSet(nullptr);
    // The first alert is about the folder and the second about the file, so both scripted answers
    // are needed. Only the second one's text is checked.
    ASSERT_EQ(headless()->presentedAlerts().size(), 2u);
    EXPECT_EQ(headless()->presentedAlerts()[1].header, "The command set could not be exported.");
    EXPECT_EQ(
        headless()->presentedAlerts()[1].message, "Make sure you may write to the folder you chose, then try again.");
    EXPECT_EQ(mine->path(), minePath);
}
