/*
 * Exercises HCCommandsController, the registry that turns the host's command, group and
 * command-set tables into lookups by identifier, by action and tag, by represented object and by
 * key. A typical test edits the host tables, announces the log lines it expects, calls
 * makeRegistry() and then queries the registry. That order matters, because the tables are read
 * and problems logged while the registry is being built. The controller is shared, so a test that
 * needs a second one calls hccore::resetStateForTesting() in between.
 */
#include "CommandsTestSupport.h"

#include "Framework/Commands/HCCommandGroup.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Controls/HCCaptionSupportArbitrator.h"
#include "Platform/Foundation/UserDefaults.h"

#include <gtest/gtest.h>

using namespace commandstest;
using plat::Ref;

namespace {

using HCCommandsControllerTest = CommandsTest;

// Reduces commands to their identifiers in the same order, so one comparison checks both
// membership and order, and a failure prints readable text instead of references.
std::vector<std::string> identifiers(const std::vector<Ref<HCCommand>>& commands)
{
    std::vector<std::string> names;
    for (const Ref<HCCommand>& command : commands)
        names.push_back(command->identifier());
    return names;
}

// Does the same for command sets, by name.
std::vector<std::string> names(const std::vector<Ref<HCCommandSet>>& sets)
{
    std::vector<std::string> list;
    for (const Ref<HCCommandSet>& set : sets)
        list.push_back(set->name());
    return list;
}

// A host controller that runs where captions are not supported.
class NoCaptionsController : public HCCommandsController {
    PLAT_OBJECT(NoCaptionsController, HCCommandsController)
protected:
    // Answering false here is enough to make the registry leave out caption commands, without
    // changing the shared arbitrator that other controllers consult.
    bool _captionSupportEnabled() const override { return false; }
};
PLAT_DEFINE_CLASS(NoCaptionsController)

} // namespace

TEST_F(HCCommandsControllerTest, AHostWithoutACommandListHasNoController)
{
    // Removes the list altogether, which is not the same as an empty one: the next test shows that
    // an empty dictionary still gives a controller.
    host.commands().reset();
    installHost();
    registerCommandsClasses();
    EXPECT_FALSE(HCCommandsController::_canUseCommands());
    EXPECT_EQ(HCCommandsController::sharedController(), nullptr);
    EXPECT_FALSE(HCServices::canUseCommands());
    EXPECT_EQ(HCServices::commandsController(), nullptr);
    // With no controller the service must still accept an event and report it as not handled.
    EXPECT_FALSE(HCServices::handleKeyEquivalentWithCommands(*keyDown(plat::KeyCode::S, Flag::Command)));
}

TEST_F(HCCommandsControllerTest, AnEmptyCommandListStillReadsTheGroups)
{
    host.commands() = plat::Dictionary();
    // The groups are read although no command exists, so each identifier they list produces one
    // line: Open and Save from File, Nudge and Jog from Transport, Refused from Hidden.
    m_log.expect("Could not find command with ID: Open");
    m_log.expect("Could not find command with ID: Save");
    m_log.expect("Could not find command with ID: Nudge");
    m_log.expect("Could not find command with ID: Jog");
    m_log.expect("Could not find command with ID: Refused");
    ASSERT_TRUE(makeRegistry());
    EXPECT_TRUE(registry->commands().empty());
    // Sorted by name: "File Commands" (the table's text for File) before "Transport".
    EXPECT_EQ(registry->_appGroupIdentifiers(), (std::vector<std::string> { "File", "Transport" }));
    // Hidden is missing from the identifier list above but can still be fetched by name, so it was
    // read and not skipped.
    EXPECT_TRUE(registry->_groupWithIdentifier("Hidden"));
    EXPECT_EQ(HCServices::commandsController(), registry);
}

TEST_F(HCCommandsControllerTest, ReadsCommandsAndGroupsAndJoinsEachCommandOnce)
{
    ASSERT_TRUE(makeRegistry());
    // The commands come back in alphabetical order of identifier.
    EXPECT_EQ(identifiers(registry->commands()),
        (std::vector<std::string> {
            "Import", "Jog", "Mark", "Nudge", "Open", "Play", "Refused", "Release", "Save", "ShowCaptions" }));
    // Save names File itself and File lists it: one membership, in the order the joins came.
    EXPECT_EQ(registry->commandsWithGroupIdentifier("File"), (std::vector<std::string> { "Save", "Open" }));
    EXPECT_EQ(registry->commandsWithGroupIdentifier("Transport"), (std::vector<std::string> { "Nudge", "Jog" }));
    EXPECT_EQ(registry->displayNameOfGroup("File"), "File Commands");
    // An unknown group has no display name to offer, so its identifier is returned unchanged
    // instead of an empty string.
    EXPECT_EQ(registry->displayNameOfGroup("Nowhere"), "Nowhere");
    EXPECT_EQ(command("Save")->name(), "Save Project");
    EXPECT_EQ(command("Open")->name(), "Open");
    // Selector and tag together form the key. Mark is registered as mark: with tag 7, so the same
    // selector with tag 0 finds nothing.
    EXPECT_EQ(registry->commandWithAction(plat::Selector("mark:"), 7), command("Mark"));
    EXPECT_EQ(registry->commandWithAction(plat::Selector("mark:"), 0), nullptr);
    EXPECT_EQ(registry->commandWithAction(plat::Selector(), 0), nullptr) << "an up-only command is not found by action";
    EXPECT_EQ(command("Save")->_groupNames(), (std::vector<std::string> { "File Commands" }));
}

TEST_F(HCCommandsControllerTest, InvisibleGroupsAreFoundButNotListed)
{
    ASSERT_TRUE(makeRegistry());
    Ref<HCCommandGroup> hidden = registry->_groupWithIdentifier("Hidden");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->commandIdentifiers(), (std::vector<std::string> { "Refused" }));
    EXPECT_EQ(registry->groupIdentifiers(), (std::vector<std::string> { "File", "Transport" }));
    EXPECT_TRUE(command("Refused")->_groups().empty()) << "invisible groups are not searched";

    // Extra asks for one invisible and one visible group, so a single command shows how
    // unregistering treats the two differently.
    Ref<HCCommand> extra = HCCommand::create(
        "Extra", { { "downSelector", "extra:" }, { "groupIdentifiers", plat::Array { "Hidden", "Transport" } } });
    registry->registerCommand(extra);
    EXPECT_EQ(registry->commandsWithGroupIdentifier("Hidden"), (std::vector<std::string> { "Refused", "Extra" }));
    // Unregistering removes the command from the lookups and from the groups that are searched.
    // Transport returns to Nudge, Jog, but Hidden still lists Extra even though the registry no
    // longer finds it, so an identifier in an invisible group may have no registered command.
    registry->unregisterCommand(extra);
    EXPECT_EQ(registry->commandWithIdentifier("Extra"), nullptr);
    EXPECT_EQ(registry->commandWithAction(plat::Selector("extra:"), 0), nullptr);
    EXPECT_EQ(registry->commandsWithGroupIdentifier("Transport"), (std::vector<std::string> { "Nudge", "Jog" }));
    EXPECT_EQ(registry->commandsWithGroupIdentifier("Hidden"), (std::vector<std::string> { "Refused", "Extra" }))
        << "invisible groups keep their commands";
}

TEST_F(HCCommandsControllerTest, ConflictsAndUnknownReferencesAreLoggedAndSkipped)
{
    // The five expectations follow the order of the calls below: the second Save, Loop with its
    // undefined group, the repeated File group, Late with its missing member, and Save added to
    // File again.
    m_log.expect("A conflict occurred attempting to dynamically register a new command with the id \"Save\". This "
                 "command registration will be discarded and ignored.");
    m_log.expect("Command \"Loop\" specifies an undefined group \"Nowhere\". This group will be ignored.");
    m_log.expect("A conflict occurred attempting to dynamically register a new command group with the id \"File\". "
                 "This group registration will be discarded and ignored.");
    m_log.expect("Could not find command with ID: Missing");
    m_log.expect("A conflict occurred attempting to dynamically add a command with the id \"Save\" to the group with "
                 "the id \"File\". This assignment will be discarded and ignored.");
    ASSERT_TRUE(makeRegistry());
    Ref<HCCommand> first = command("Save");
    // It has the identifier of an existing command but a different selector, so the test can tell
    // whether a refused registration left an entry in the action lookup.
    Ref<HCCommand> second = HCCommand::create("Save", { { "downSelector", "saveAs:" } });
    registry->registerCommand(second);
    EXPECT_EQ(command("Save"), first);
    EXPECT_EQ(registry->commandWithAction(plat::Selector("saveAs:"), 0), nullptr);
    // Both commands answer to "Save", so matching by identifier alone would remove the wrong one.
    // What counts is whether this very object is the registered one.
    registry->unregisterCommand(second);
    EXPECT_EQ(command("Save"), first) << "the turned-away command does not take the first one with it";

    registry->registerCommand(
        HCCommand::create("Loop", { { "downSelector", "loop:" }, { "groupIdentifiers", plat::Array { "Nowhere" } } }));
    EXPECT_TRUE(command("Loop"));
    // The repeated File comes with an empty dictionary. Had it replaced the first group, Save and
    // Open would be missing from the final check.
    registry->registerGroupWithIdentifier("File", {});
    // An unknown member costs only that entry: the group is still created and keeps Loop.
    registry->registerGroupWithIdentifier("Late", { { "commands", plat::Array { "Loop", "Missing" } } });
    EXPECT_EQ(registry->commandsWithGroupIdentifier("Late"), (std::vector<std::string> { "Loop" }));
    EXPECT_EQ(registry->_appGroupIdentifiers().back(), "Late") << "groups registered later are appended unsorted";
    registry->addCommandWithIdentifier("Save", "File");
    registry->addCommandWithIdentifier("Loop", "File");
    // An identifier without a command adds nothing, so File ends as Save, Open, Loop.
    registry->addCommandWithIdentifier("Nothing", "File");
    EXPECT_EQ(registry->commandsWithGroupIdentifier("File"), (std::vector<std::string> { "Save", "Open", "Loop" }));
}

TEST_F(HCCommandsControllerTest, HostListsAreCheckedEntryByEntry)
{
    (*host.commands())["Scalar"] = 12;
    (*host.commands())["BadTag"] = plat::Dictionary { { "downSelector", "bad:" }, { "downTag", "seven" } };
    (*host.commands())["BadGroups"]
        = plat::Dictionary { { "downSelector", "bad:" }, { "groupIdentifiers", plat::Array { "File", 3 } } };
    (*host.commands())["BadSelector"] = plat::Dictionary { { "downSelector", plat::Array {} } };
    (*host.commands())["NegativeIcon"] = plat::Dictionary { { "downSelector", "icon:" }, { "iconIndex", -1 } };
    (*host.groups())["Flat"] = "group";
    (*host.groups())["BadColor"] = plat::Dictionary { { "color index", "red" } };
    (*host.groups())["BadList"] = plat::Dictionary { { "commands", "Save" } };
    (*host.groups())["BadVisible"] = plat::Dictionary { { "visible", plat::Array {} } };
    // One bad value discards the whole entry instead of falling back to the default for that key.
    // This goes down to list elements: the number 3 beside the valid "File" is enough to drop
    // BadGroups. An iconIndex of -1 counts as the wrong kind because the index is unsigned. Each
    // line names both the entry and the key, so a host developer can find the mistake.
    for (const char* line : {
             "The command with the id \"Scalar\" is not described by a dictionary. This command will be ignored.",
             "The command with the id \"BadTag\" has a value of the wrong kind under \"downTag\". This command will be "
             "ignored.",
             "The command with the id \"BadGroups\" has a value of the wrong kind under \"groupIdentifiers\". This "
             "command will be ignored.",
             "The command with the id \"BadSelector\" has a value of the wrong kind under \"downSelector\". This "
             "command will be ignored.",
             "The command with the id \"NegativeIcon\" has a value of the wrong kind under \"iconIndex\". This command "
             "will be ignored.",
             "The command group with the id \"Flat\" is not described by a dictionary. This group will be ignored.",
             "The command group with the id \"BadColor\" has a value of the wrong kind under \"color index\". This "
             "group will be ignored.",
             "The command group with the id \"BadList\" has a value of the wrong kind under \"commands\". This group "
             "will be ignored.",
             "The command group with the id \"BadVisible\" has a value of the wrong kind under \"visible\". This group "
             "will be ignored.",
         })
        m_log.expect(line);
    ASSERT_TRUE(makeRegistry());
    for (const char* skipped : { "Scalar", "BadTag", "BadGroups", "BadSelector", "NegativeIcon" })
        EXPECT_EQ(command(skipped), nullptr) << skipped;
    for (const char* skipped : { "Flat", "BadColor", "BadList", "BadVisible" })
        EXPECT_EQ(registry->_groupWithIdentifier(skipped), nullptr) << skipped;
    // Bad entries must not stop the reading of the rest of the table.
    EXPECT_TRUE(command("Save")) << "the sound entries are all there";
    EXPECT_TRUE(registry->_groupWithIdentifier("File"));
}

TEST_F(HCCommandsControllerTest, CaptionCommandsNeedCaptionSupport)
{
    (*host.commands())["showcaptionsLower"] = plat::Dictionary { { "downSelector", "lower:" } };
    installHost();
    registerCommandsClasses();
    // This has to be the first request for the shared controller, since the class asked for then
    // decides which class is created. The host is therefore installed by hand above, without
    // makeRegistry().
    registry = HCCommandsController::sharedController<NoCaptionsController>();
    ASSERT_TRUE(registry);
    EXPECT_TRUE(registry->isKindOf<NoCaptionsController>()) << "the subclass asked first is the shared controller";
    EXPECT_EQ(command("ShowCaptions"), nullptr);
    EXPECT_TRUE(command("showcaptionsLower")) << "the word in lower case does not count";
    // A later request through the base class returns the existing object and does not build a
    // second one.
    EXPECT_EQ(HCCommandsController::sharedController(), registry);

    // Drops the shared controller so that the base class can be created from the same host tables,
    // this time with captions supported.
    hccore::resetStateForTesting();
    registry = HCCommandsController::sharedController();
    EXPECT_TRUE(command("ShowCaptions")) << "kept where captions are supported";
}

TEST_F(HCCommandsControllerTest, CaptionSupportIsTheArbitratorsAnswer)
{
    const Ref<HCCaptionSupportArbitrator>& arbitrator = HCCaptionSupportArbitrator::sharedInstance();
    // The rest of the test means something only if support starts out enabled, which is also the
    // value restored at the end.
    ASSERT_TRUE(arbitrator->captionSupportEnabled());
    arbitrator->_setCaptionSupportEnabledForTesting(false);
    // The arbitrator is shared by the whole process, so the setting would leak into later tests. A
    // destructor restores it even when a failing ASSERT_TRUE returns from the test early.
    struct Restore {
        ~Restore() { HCCaptionSupportArbitrator::sharedInstance()->_setCaptionSupportEnabledForTesting(true); }
    } restore;
    ASSERT_TRUE(makeRegistry());
    EXPECT_EQ(command("ShowCaptions"), nullptr) << "a system without captions drops them";
    EXPECT_TRUE(command("Save"));
}

TEST_F(HCCommandsControllerTest, RepresentedObjectsFindTheirCommand)
{
    ASSERT_TRUE(makeRegistry());
    Ref<HCCommand> save = command("Save");
    Ref<plat::Object> token = plat::MenuItem::create("token");
    Ref<plat::Object> other = plat::MenuItem::create("other");
    // Setting the object on the command is all that is needed: the command keeps the registry's
    // reverse lookup up to date itself.
    save->setRepresentedObject(token);
    EXPECT_EQ(registry->_commandWithRepresentedObject(token), save);
    save->setRepresentedObject(token);
    EXPECT_EQ(registry->_commandWithRepresentedObject(token), save) << "the same object again changes nothing";
    save->setRepresentedObject(other);
    EXPECT_EQ(registry->_commandWithRepresentedObject(token), nullptr) << "the old object is forgotten";
    EXPECT_EQ(registry->_commandWithRepresentedObject(other), save);
    // A null command with a null object must be accepted without disturbing the existing entries.
    registry->_cacheCommand(nullptr, nullptr);
    // Unregistering must also clear the reverse lookup, or the object would go on leading to a
    // command that is no longer registered.
    registry->unregisterCommand(save);
    EXPECT_EQ(registry->_commandWithRepresentedObject(other), nullptr);
}

TEST_F(HCCommandsControllerTest, TheLastCommandOfAnActionAndTagIsFound)
{
    ASSERT_TRUE(makeRegistry());
    // Uses the selector and tag of the existing Mark on purpose, so both commands compete for one
    // entry, and the later registration wins.
    Ref<HCCommand> again = HCCommand::create("MarkAgain", { { "downSelector", "mark:" }, { "downTag", 7 } });
    registry->registerCommand(again);
    EXPECT_EQ(registry->commandWithAction(plat::Selector("mark:"), 7), again);
    // The action entry may be removed only while it still points at the command being
    // unregistered. Clearing it by selector and tag alone would lose MarkAgain, which is still
    // registered.
    registry->unregisterCommand(command("Mark"));
    EXPECT_EQ(registry->commandWithAction(plat::Selector("mark:"), 7), again)
        << "unregistering the earlier command leaves the later one's entry";

    // The identifier stays "Open" but the selector changes, so the test sees whether the
    // identifier, group and action lookups all move to the new object.
    Ref<HCCommand> replacement = HCCommand::create("Open", { { "downSelector", "openRecent:" } });
    Ref<HCCommand> open = command("Open");
    registry->_replaceCommand(open, replacement);
    EXPECT_EQ(command("Open"), replacement);
    EXPECT_EQ(registry->commandsWithGroupIdentifier("File"), (std::vector<std::string> { "Save", "Open" }));
    // Comparing identifiers could not tell the two commands apart, as both are called Open; this
    // checks the object itself at the second position.
    EXPECT_EQ(registry->_groupWithIdentifier("File")->commands()[1], replacement) << "in the old one's place";
    EXPECT_EQ(registry->commandWithAction(plat::Selector("openRecent:"), 0), replacement);
}

TEST_F(HCCommandsControllerTest, UniqueNamesStopAtNinetyNine)
{
    ASSERT_TRUE(makeRegistry());
    // The candidates are tried in order: the desired name, then with " copy", then " copy 2" and
    // so on up to " copy 99". The second argument skips the first candidate even when it is free.
    EXPECT_EQ(registry->_uniqueCommandSetNameWithDesiredName("Mine", false), "Mine");
    EXPECT_EQ(registry->_uniqueCommandSetNameWithDesiredName("Mine", true), "Mine copy")
        << "forced never answers the desired name";
    EXPECT_EQ(registry->_uniqueCommandSetNameWithDesiredName("Standard", false), "Standard copy");
    writeUserSet("Standard copy", {});
    // Together with the plain "Standard copy" this takes every name up to "Standard copy 98",
    // which leaves 99 as the last candidate.
    for (int n = 2; n <= 98; ++n)
        writeUserSet("Standard copy " + std::to_string(n), {});
    // The files were written behind the back of the running controller, so a new one is needed to
    // read them from the folder.
    hccore::resetStateForTesting();
    registry = HCCommandsController::sharedController();
    EXPECT_EQ(registry->_uniqueCommandSetNameWithDesiredName("Standard", false), "Standard copy 99");
    writeUserSet("Standard copy 99", {});
    hccore::resetStateForTesting();
    registry = HCCommandsController::sharedController();
    // With all candidates taken the answer is an empty optional, which callers have to handle; the
    // numbering does not go on to 100.
    EXPECT_EQ(registry->_uniqueCommandSetNameWithDesiredName("Standard", false), std::nullopt);
}

TEST_F(HCCommandsControllerTest, TheStoredPathOfAUserSetMakesItActive)
{
    const std::string mine = writeUserSet("Mine", { { "Save", u"w", Flag::Command } });
    // The preference holds the full path of the set, not its name, and must be stored before the
    // registry is built, because the active set is chosen at that point.
    plat::UserDefaults::standardUserDefaults()->setObject(mine, ActiveCommandSetKey);
    ASSERT_TRUE(makeRegistry());
    ASSERT_TRUE(registry->_activeCommandSet());
    EXPECT_EQ(registry->_activeCommandSet()->path(), mine);
    EXPECT_EQ(names(registry->_userCommandSets()), (std::vector<std::string> { "Mine" }));
    EXPECT_EQ(registry->commandWithCharacter(u'w', Flag::Command), command("Save")) << "loaded as it became active";
}

TEST_F(HCCommandsControllerTest, RemovingTheActiveSetFallsBackToAHostSet)
{
    struct Row {
        const char* name;
        const char* userSet;
        const char* expected;
    };
    // The fallback first looks for a host set with the name of the removed one. Compact exists as
    // a host set and is chosen; Mine has no such counterpart, so Standard takes over.
    static constexpr Row rows[] = {
        { "a host set of the same name", "Compact", "Compact" },
        { "the default host set", "Mine", "Standard" },
    };
    host.sets()["Compact"]["en"] = commandSetFile({ { "Save", u"k", Flag::Command } });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        hccore::resetStateForTesting();
        notices.clear();
        const std::string path = writeUserSet(row.userSet, { { "Save", u"w", Flag::Command } });
        plat::UserDefaults::standardUserDefaults()->setObject(path, ActiveCommandSetKey);
        ASSERT_TRUE(makeRegistry());
        // This reference keeps the removed set alive, so it can still be compared with the object
        // carried by the first notice.
        Ref<HCCommandSet> user = registry->_activeCommandSet();
        ASSERT_TRUE(user && user->isEditable());
        // Building the registry may have posted notices of its own; clearing them here makes the
        // count below cover the removal alone.
        notices.clear();
        registry->_removeCommandSet(user);
        EXPECT_FALSE(std::filesystem::exists(path));
        // Two notices are expected, in this order: the removal, carrying the old set, and then the
        // change, carrying the new active set. The size is asserted first because the lines below
        // index into the list.
        ASSERT_EQ(notices.size(), 2u);
        EXPECT_EQ(notices[0].first, HCCommandSetWasRemovedNotification);
        EXPECT_EQ(notices[0].second, user);
        EXPECT_EQ(notices[1].first, HCActiveCommandSetDidChangeNotification);
        ASSERT_TRUE(registry->_activeCommandSet());
        EXPECT_EQ(notices[1].second, registry->_activeCommandSet());
        EXPECT_EQ(registry->_activeCommandSet()->name(), row.expected);
        EXPECT_FALSE(registry->_activeCommandSet()->isEditable());
        EXPECT_TRUE(registry->_userCommandSets().empty());
    }
}

TEST_F(HCCommandsControllerTest, OnlyUserSetsAreRemoved)
{
    ASSERT_TRUE(makeRegistry());
    Ref<HCCommandSet> standard = registry->_activeCommandSet();
    ASSERT_TRUE(standard);
    // The call is simply ignored for a host set: the file stays and the set remains active.
    registry->_removeCommandSet(standard);
    EXPECT_TRUE(std::filesystem::exists(standard->path())) << "a host set's file is never deleted";
    EXPECT_EQ(registry->_activeCommandSet(), standard);
}

TEST_F(HCCommandsControllerTest, TheKeyboardLanguagePicksTheLocalization)
{
    // One localization is named by language code and the other by the English name of the
    // language, since the lookup has to understand both forms.
    host.sets()["Standard"]["fr"] = commandSetFile({ { "Save", u"e", Flag::Command } });
    host.sets()["Standard"]["German"] = commandSetFile({ { "Save", u"g", Flag::Command } });
    struct Row {
        const char* name;
        const char* layout;
        const char* localization;
    };
    // The rows walk through the lookup order. "fr" matches directly; "de" has no localization of
    // that name but is found as "German"; "it" matches neither form and ends at "en".
    static constexpr Row rows[] = {
        { "a localization of the language code", "fr", "fr" },
        { "one of the English language name", "de", "German" },
        { "no localization of the language: the preferred one", "it", "en" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both the shared state and the stored defaults are reset, so that neither a set nor a
        // choice from the previous row decides the next one.
        hccore::resetStateForTesting();
        plat::UserDefaults::resetStandardUserDefaults();
        // The layout is switched before the registry is built, so that the set picks its
        // localization for the right language.
        ASSERT_TRUE(plat::Keyboard::setCurrentInputSource(row.layout));
        ASSERT_TRUE(makeRegistry());
        Ref<HCLocalizedCommandSet> standard = plat::objectCast<HCLocalizedCommandSet>(registry->_activeCommandSet());
        ASSERT_TRUE(standard);
        EXPECT_EQ(standard->currentLocalization(), row.localization);
    }
}

TEST_F(HCCommandsControllerTest, SetNamesBecomeFileNamesOnlyAsOneComponent)
{
    ASSERT_TRUE(makeRegistry());
    struct Row {
        const char* name;
        std::string setName;
        bool added;
    };
    // The name must work as a single visible path component. Dots are fine inside it, as in
    // "v1.2", but not at the start. The NUL row gives an explicit length of 3, because a string
    // made from the bare literal would end at the NUL and become the acceptable name "a".
    const Row rows[] = {
        { "a plain name", "Editing Keys", true },
        { "dots inside", "v1.2", true },
        { "empty", "", false },
        { "the folder itself", ".", false },
        { "its parent", "..", false },
        { "a slash", "../../escape", false },
        { "a hidden file", ".hidden", false },
        { "a NUL", std::string("a\0b", 3), false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The set starts with a path in the host folder, so it is easy to see whether adding moved
        // it: an accepted set gets a path in the user folder, a refused one keeps this path.
        Ref<HCCommandSet> set = HCCommandSet::create((m_hostFolder.path() / "Source.commandset").string());
        set->_setName(row.setName);
        if (!row.added)
            m_log.expect(plat::format("WARNING: The command set \"%@\" cannot be stored as a file of that name; it "
                                      "is not added to the user's command sets.",
                row.setName));
        EXPECT_EQ(registry->_addCommandSet(set), row.added);
        if (row.added) {
            EXPECT_EQ(std::filesystem::path(set->path()).parent_path(), userFolder());
            // The extension is appended to the whole name. Replacing whatever follows the last dot
            // would turn "v1.2" into "v1.commandset".
            EXPECT_EQ(std::filesystem::path(set->path()).filename(), row.setName + ".commandset");
            EXPECT_TRUE(set->_hasUnsavedChanges()) << "the file is written later";
        } else {
            EXPECT_EQ(set->path(), (m_hostFolder.path() / "Source.commandset").string());
        }
    }
    // Only the two accepted sets are listed, so a refusal leaves no trace in the user's list.
    EXPECT_EQ(names(registry->_userCommandSets()), (std::vector<std::string> { "Editing Keys", "v1.2" }));
}

TEST_F(HCCommandsControllerTest, HostSettingsThatCannotNameFilesAreNotUsed)
{
    // The two bad settings are handled differently. An unusable extension is replaced by
    // "commandset" with a warning, so files can still be named. For an unusable executable name
    // there is no substitute: the user folder is an empty optional, and code asking for it must be
    // ready for that.
    host.info()["CFBundleExecutable"] = "../Elsewhere";
    host.info()["HCCommandSetExtension"] = "../keys";
    m_log.expect("WARNING: The command-set extension \"../keys\" cannot be used in file names; \"commandset\" is "
                 "used instead.");
    ASSERT_TRUE(makeRegistry());
    EXPECT_EQ(registry->_commandSetExtension(), "commandset");
    EXPECT_EQ(registry->_userCommandSetsFolder(), std::nullopt);
    EXPECT_EQ(registry->_activeCommandSet()->name(), "Standard") << "the host's own sets still load";
}
