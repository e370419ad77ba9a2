/*
 * Runs command sets against real property list files in a temporary folder and checks shortcut
 * lookup, editing, saving, copying, sorting and localization. Most tests copy a fixture, load it
 * through a set, edit it with commands from an in-memory registry, then compare the mapping
 * dictionary, the lookups and the file read back from disk. The registry, the main bundle and the
 * keyboard input source are process-wide, so the test classes install them before each test and
 * put them back afterwards. Creating a set reads nothing, so a test has to trigger loading before
 * its lookups can find a shortcut.
 */
#include "Framework/Commands/HCCommandSet.h"
#include "Framework/Commands/HCCommand.h"
#include "Framework/Commands/HCLocalizedCommandSet.h"
#include "Framework/Commands/Internal/HCCommandSetRegistry.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/Text.h"
#include "Platform/UI/Keyboard.h"
#include "Support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>

namespace {

using plat::Dictionary;
using plat::Ref;
using plat::Value;

// The tests below mix these names with raw numbers. The expected masks show Shift as 0x20000,
// Control as 0x40000, Option as 0x80000 and Command as 0x100000, so Command | Shift appears as
// 0x120000 in a written file.
constexpr plat::ModifierFlags Command = plat::ModifierFlag::Command;
constexpr plat::ModifierFlags Shift = plat::ModifierFlag::Shift;
constexpr plat::ModifierFlags Option = plat::ModifierFlag::Option;
constexpr plat::ModifierFlags Control = plat::ModifierFlag::Control;

// The registry as a command set sees it: commands made on demand by identifier.
class FakeRegistry : public HCCommandSetRegistry {
public:
    Ref<HCCommand> commandWithIdentifier(std::string_view identifier) const override
    {
        // Any identifier gets a command, made on first request and kept, so two requests for "Cut"
        // return the same object. Tests rely on that identity when they observe a command and then
        // edit it through the set. It also means a null result from a set's lookup stands for a
        // missing shortcut, not an unknown command.
        auto found = m_commands.find(std::string(identifier));
        if (found != m_commands.end())
            return found->second;
        auto command = HCCommand::create(std::string(identifier));
        m_commands.emplace(std::string(identifier), command);
        return command;
    }
    Ref<HCCommandSet> _activeCommandSet() const override { return active; }
    void _setActiveCommandSet(const Ref<HCCommandSet>& set) override
    {
        // Each call is counted, even one that passes the set that is already active, so a test can
        // tell a repeated activation from none.
        active = set;
        ++activations;
    }

    Ref<HCCommandSet> active;
    int activations {};

private:
    // Mutable because the const lookup above fills it on demand.
    mutable std::map<std::string, Ref<HCCommand>> m_commands;
};

// Turns a null command into text, so a table row can expect "(none)" in the same column as real
// identifiers and a failure prints something readable.
std::string identifierOf(const Ref<HCCommand>& command)
{
    return command ? command->identifier() : "(none)";
}

std::string u8(std::u16string_view units)
{
    return plat::fromUTF16(units);
}

class HCCommandSetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Older entries hold key codes, and the character they become depends on the keyboard
        // layout. Pinning the layout keeps results independent of the machine running the tests.
        ASSERT_TRUE(plat::Keyboard::setCurrentInputSource("us"));
        m_registry = std::make_shared<FakeRegistry>();
        HCCommandSetRegistry::setCurrent(m_registry);
        // Saved before any test body or derived SetUp can replace the main bundle, because
        // TearDown restores exactly this value.
        m_previousMainBundle = plat::Bundle::mainBundle();
    }
    void TearDown() override
    {
        // These three settings outlive the test object. Left in place, a temporary bundle, this
        // test's registry or a French layout would leak into the next test in the same process.
        plat::Bundle::setMainBundle(m_previousMainBundle);
        HCCommandSetRegistry::setCurrent({});
        plat::Keyboard::setCurrentInputSource("");
    }

    // A copy of a fixture in the temporary folder, so tests may write beside it.
    std::string copyFixture(const std::string& name, const std::string& as)
    {
        // The target name may contain folders, as in "Shared/Good.commandset", and these are
        // created first because copy_file does not create them. Without an overwrite option
        // copy_file fails on an existing target, so a test must use each target name once.
        std::string path = (m_temp / as).string();
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(test::fixturePath("commandsets/" + name), path);
        return path;
    }

    Ref<HCCommandSet> loaded(const std::string& path)
    {
        // Creation does not touch the file, so the explicit load is what makes lookups on the
        // returned set work. A failed load is recorded but the set is still returned.
        auto set = HCCommandSet::create(path);
        EXPECT_TRUE(set->_loadCommandSetIfNecessary());
        return set;
    }

    Ref<HCCommand> command(const std::string& identifier) { return m_registry->commandWithIdentifier(identifier); }

    static Dictionary readBack(const std::string& path)
    {
        plat::PropertyList::Format format {};
        auto root = plat::PropertyList::readFile(path, &format);
        // A function that returns a value cannot use the ASSERT macros, so failures are recorded
        // and an empty dictionary is returned. A caller that expects an empty file still fails
        // when the file is unreadable, because of this check. Saved sets are expected in binary
        // format even when they were loaded from XML.
        EXPECT_TRUE(root);
        EXPECT_EQ(format, plat::PropertyList::Format::Binary);
        return root ? root->dictionaryValue() : Dictionary();
    }

    test::TempDir m_temp;
    std::shared_ptr<FakeRegistry> m_registry;
    Ref<plat::Bundle> m_previousMainBundle;
};

TEST_F(HCCommandSetTest, NameComesFromTheFileAndNothingIsReadAtCreation)
{
    auto set = HCCommandSet::create((m_temp / "My Keys.v2.commandset").string());
    // Only the last extension is dropped, so the inner dot survives: "My Keys.v2.commandset"
    // becomes "My Keys.v2".
    EXPECT_EQ(set->name(), "My Keys.v2");
    EXPECT_EQ(set->displayName(), "My Keys.v2");
    EXPECT_TRUE(set->isEditable());
    EXPECT_TRUE(set->_hasCommandSetAtPath(set->path()));
    // The comparison is on the whole path and needs no file on disk; one extra character is enough
    // to make it fail.
    EXPECT_FALSE(set->_hasCommandSetAtPath(set->path() + "x"));
    // The file does not exist, and nothing has asked for it yet: no log line.
    EXPECT_EQ(set->commandWithCharacter(u'x', Command), nullptr);
    EXPECT_FALSE(set->_hasUnsavedChanges());
    // Renaming changes the name alone. The path, and so the place where a save goes, stays as it
    // was.
    set->_setName("Renamed");
    EXPECT_EQ(set->name(), "Renamed");
    EXPECT_EQ(std::filesystem::path(set->path()).filename(), "My Keys.v2.commandset");
}

TEST_F(HCCommandSetTest, LooksUpByCharacterAndModifiers)
{
    auto set = loaded(copyFixture("good.commandset", "Good.commandset"));
    struct Row {
        const char* name;
        char16_t character;
        plat::ModifierFlags mask;
        const char* identifier;
    };
    // The rows cover how a lookup is normalised before matching. The function bit is ignored for a
    // letter, so Command | Function on x still finds Cut, while an extra Shift does not match.
    // Character 25 with Shift is treated as a tab with Shift, so both find NextField.
    static constexpr Row rows[] = {
        { "single shortcut", u'x', Command, "Cut" },
        { "first of two", u'c', Command, "Copy" },
        { "second of two", u'c', Command | Control, "Copy" },
        { "function bit is dropped for letters", u'x', Command | plat::ModifierFlag::Function, "Cut" },
        { "other modifiers do not match", u'x', Command | Shift, "(none)" },
        { "no modifiers", u'x', 0, "(none)" },
        { "back-tab finds tab", 25, Shift, "NextField" },
        { "tab itself", u'\t', Shift, "NextField" },
        { "delete character", 0x7F, 0, "Erase" },
        { "unknown character", u'q', Command, "(none)" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(identifierOf(set->commandWithCharacter(row.character, row.mask)), row.identifier);
    }

    // Editability is a property of a character with its modifiers, not just of the set: the same
    // editable set reports command-L as locked and command-X as free.
    EXPECT_FALSE(set->isEditableForCharacter(u'l', Command));
    EXPECT_TRUE(set->isEditableForCharacter(u'x', Command));
    EXPECT_TRUE(set->isEditableForCharacter(u'z', Command));

    // Here the mask is a filter on modifiers that must be present, not an exact match. Zero
    // accepts both mappings of c, so Copy is listed twice; Control keeps only the control-command
    // one; Option keeps none and gives an empty list. A character without mappings gives no list
    // at all, so callers can tell the two cases apart.
    EXPECT_EQ(set->_commandIdentifiersWithCharacter(u'c', 0), (std::vector<std::string> { "Copy", "Copy" }));
    EXPECT_EQ(set->_commandIdentifiersWithCharacter(u'c', Control), (std::vector<std::string> { "Copy" }));
    EXPECT_EQ(set->_commandIdentifiersWithCharacter(u'c', Option), (std::vector<std::string> {}));
    EXPECT_EQ(set->_commandIdentifiersWithCharacter(u'q', 0), std::nullopt);
}

TEST_F(HCCommandSetTest, LookupsWaitUntilSomethingHasLoadedTheSet)
{
    auto set = HCCommandSet::create(copyFixture("good.commandset", "Good.commandset"));
    EXPECT_EQ(set->commandWithCharacter(u'x', Command), nullptr);
    EXPECT_EQ(set->_commandIdentifiersWithCharacter(u'x', Command), std::nullopt);
    // Asking for the mapping dictionary loads the file, whereas the two lookups above do not. The
    // same lookup that returned null now finds Cut.
    EXPECT_NE(set->_mappingDictionary(), nullptr);
    EXPECT_EQ(identifierOf(set->commandWithCharacter(u'x', Command)), "Cut");
}

TEST_F(HCCommandSetTest, OlderEntriesAreUpgradedOnLoadAndWrittenBesideTheNewKeys)
{
    for (const char* layout : { "us", "fr" }) {
        SCOPED_TRACE(layout);
        // The layout has to be set before loading, since the key code is turned into a character
        // during the load. Changing it afterwards would not show whether the upgrade used it.
        ASSERT_TRUE(plat::Keyboard::setCurrentInputSource(layout));
        std::string source = copyFixture("legacy.xml", std::string("Legacy-") + layout + ".commandset");
        auto set = loaded(source);
        // Key code 0 is the key that types a on US keyboards and q on French ones.
        std::string character = std::string(layout) == "us" ? "a" : "q";
        EXPECT_EQ(identifierOf(set->commandWithCharacter(character[0], Command | Shift)), "Save");
        EXPECT_EQ(identifierOf(set->commandWithCharacter(plat::FunctionKey::UpArrow, 0)), "Play");
        EXPECT_EQ(identifierOf(set->commandWithCharacter(u'o', Command | Option)), "Open");
        // An entry that is locked in the older format stays locked after the upgrade.
        EXPECT_FALSE(set->isEditableForCharacter(u'o', Command | Option));

        // Nothing creates the "out" folder beforehand, so this also checks that writing makes
        // missing parent folders.
        std::string target = (m_temp / "out" / (std::string(layout) + ".commandset")).string();
        ASSERT_TRUE(set->writeToFile(target));
        Dictionary written = readBack(target);
        const Value& save = written["Save"];
        // The older keys are kept with their original text beside the upgraded ones. Key code 0
        // and "COMMAND SHIFT" remain, and the new mask is 0x100000 + 0x20000 = 0x120000. The
        // character is "a" or "q" depending on the layout in force during the load.
        EXPECT_EQ(save["keycode"].integerValue(), 0);
        EXPECT_EQ(save["modifiers"].stringValue(), "COMMAND SHIFT");
        EXPECT_EQ(save["characterString"].stringValue(), character);
        EXPECT_EQ(save["character"].stringValue(), character);
        EXPECT_EQ(save["modifierMask"].integerValue(), 0x120000);
        EXPECT_EQ(written["Play"]["character"].stringValue(), u8(u"\uF700"));
        EXPECT_TRUE(written["Open"].isArray());
    }
}

TEST_F(HCCommandSetTest, OneShortcutIsADictionaryAndTwoAreAnArray)
{
    std::string path = (m_temp / "Mine.commandset").string();
    // An empty dictionary is a valid set with no commands. A missing file would not do, because
    // loading it fails and edits on an unloaded set have no effect.
    ASSERT_TRUE(plat::PropertyList::writeFile(path, Value(Dictionary {}), plat::PropertyList::Format::Binary));
    auto set = loaded(path);
    auto undo = command("Undo");

    // The letter is stored in lower case and Shift is not added for it: 'Z' with Command becomes
    // "z" with 0x100000.
    set->_addCommand(undo, u'Z', Command);
    ASSERT_TRUE(set->_mappingDictionary()->at("Undo").isDictionary());
    const Value& first = set->_mappingDictionary()->at("Undo");
    EXPECT_EQ(first["character"].stringValue(), "z");
    EXPECT_EQ(first["characterString"].stringValue(), "z");
    EXPECT_EQ(first["modifierMask"].integerValue(), 0x100000);
    EXPECT_TRUE(set->_hasUnsavedChanges());

    // For a function key the keypad bit is dropped and the function bit is added, so the stored
    // mask is 0x100000 + 0x800000 = 0x900000. The second shortcut also turns the command's entry
    // from a dictionary into an array, so the entry is fetched again instead of using the earlier
    // reference.
    set->_addCommand(undo, plat::FunctionKey::F1, Command | plat::ModifierFlag::NumericPad);
    ASSERT_TRUE(set->_mappingDictionary()->at("Undo").isArray());
    const Value& second = set->_mappingDictionary()->at("Undo")[1];
    EXPECT_EQ(second["characterString"].stringValue(), "NSF1FunctionKey");
    EXPECT_EQ(second["modifierMask"].integerValue(), 0x900000);
    EXPECT_EQ(identifierOf(set->commandWithCharacter(plat::FunctionKey::F1, Command)), "Undo");

    // Upper case is not what was stored, so nothing is removed.
    set->_removeCommand(undo, u'Z', Command);
    EXPECT_TRUE(set->_mappingDictionary()->at("Undo").isArray());
    EXPECT_EQ(identifierOf(set->commandWithCharacter(u'z', Command)), "Undo");

    // Removal normalises the mask as adding does, so plain Command matches the stored 0x900000.
    // With one shortcut left, the entry goes back to being a dictionary.
    set->_removeCommand(undo, plat::FunctionKey::F1, Command);
    ASSERT_TRUE(set->_mappingDictionary()->at("Undo").isDictionary());
    EXPECT_EQ(set->_mappingDictionary()->at("Undo")["character"].stringValue(), "z");
    EXPECT_EQ(set->commandWithCharacter(plat::FunctionKey::F1, Command), nullptr);

    // Removing the last shortcut erases the command's key instead of leaving an empty array, so
    // the saved file ends up with no entries.
    set->_removeCommand(undo, u'z', Command);
    EXPECT_FALSE(set->_mappingDictionary()->contains("Undo"));
    EXPECT_EQ(set->commandWithCharacter(u'z', Command), nullptr);

    ASSERT_TRUE(set->writeToFile(path));
    EXPECT_TRUE(readBack(path).empty());
}

TEST_F(HCCommandSetTest, RemovingRemovesEveryIdenticalMapping)
{
    // Two equal mappings for one command can only come from a file prepared this way here. A
    // single removal has to take both, or the shortcut would still work after being removed.
    Dictionary twice { { "Mark",
        plat::Array { Dictionary { { "character", "m" }, { "characterString", "m" }, { "modifierMask", 0x100000 } },
            Dictionary { { "character", "m" }, { "characterString", "m" }, { "modifierMask", 0x100000 } } } } };
    Dictionary thrice = twice;
    // This entry has no characterString and is still expected to match, so identity rests on the
    // character and the mask.
    thrice["Mark"].arrayIf()->push_back(Dictionary { { "character", "m" }, { "modifierMask", 0x100000 } });
    thrice["Mark"].arrayIf()->push_back(Dictionary { { "character", "k" }, { "modifierMask", 0x100000 } });

    std::string path = (m_temp / "Twice.commandset").string();
    ASSERT_TRUE(plat::PropertyList::writeFile(path, Value(twice), plat::PropertyList::Format::Binary));
    auto set = loaded(path);
    set->_removeCommand(command("Mark"), u'm', Command);
    EXPECT_FALSE(set->_mappingDictionary()->contains("Mark"));

    ASSERT_TRUE(plat::PropertyList::writeFile(path, Value(thrice), plat::PropertyList::Format::Binary));
    // The file was rewritten behind the set, which still holds its own mappings. Reloading drops
    // them so that the next access reads the new contents.
    set->_reload();
    set->_removeCommand(command("Mark"), u'm', Command);
    // Of the four entries the three for m go in one call, and the single k that remains collapses
    // from an array to a dictionary.
    ASSERT_TRUE(set->_mappingDictionary()->at("Mark").isDictionary());
    EXPECT_EQ(set->_mappingDictionary()->at("Mark")["character"].stringValue(), "k");
}

TEST_F(HCCommandSetTest, EditsTellObserversAndPostTheChange)
{
    auto set = loaded(copyFixture("good.commandset", "Good.commandset"));
    auto cut = command("Cut");
    std::vector<bool> notices;
    // With the Prior option each change is reported twice, first with isPrior true before it
    // happens and then with false after it.
    auto observation = cut->observe("keyEquivalents", plat::KeyValueObservingOptions::Prior,
        [&](const std::string&, const plat::KeyValueChange& change) { notices.push_back(change.isPrior); });
    int posts = 0;
    auto token = plat::NotificationCenter::defaultCenter()->addObserver(
        HCCommandSetDidChangeNotification, set, [&](const plat::Notification& notification) {
            EXPECT_EQ(notification.object(), set);
            ++posts;
        });

    // Ignoring edits affects the unsaved mark for additions only. The shortcut is still added, and
    // observers and the notification are still told.
    set->_ignoreEdits();
    set->_addCommand(cut, u'k', Command);
    EXPECT_FALSE(set->_hasUnsavedChanges());
    // A removal marks the set unsaved even while edits are ignored, and even when nothing matched.
    set->_removeCommand(cut, u'w', Command);
    EXPECT_TRUE(set->_hasUnsavedChanges());
    set->_trackEdits();
    // One addition and one removal give a before and after pair each, so four notices but two
    // posts. The removal counts although no mapping for w was there to remove.
    EXPECT_EQ(notices, (std::vector<bool> { true, false, true, false }));
    EXPECT_EQ(posts, 2);
}

TEST_F(HCCommandSetTest, FirstShortcutAndDisplayTexts)
{
    auto set = loaded(copyFixture("good.commandset", "Good.commandset"));
    EXPECT_EQ(set->keyEquivalentForCommand(command("Cut")), "x");
    EXPECT_EQ(set->modifierMaskForCommand(command("Cut")), Command);
    // Keys without a printable character are shown as a symbol: delete gives U+232B here, and the
    // forward delete function key added below gives U+2326.
    EXPECT_EQ(set->keyEquivalentForCommand(command("Erase")), u8(u"\u232B"));
    // A command with no shortcut is an ordinary case, answered with an empty text and a zero mask.
    EXPECT_EQ(set->keyEquivalentForCommand(command("Nothing")), "");
    EXPECT_EQ(set->modifierMaskForCommand(command("Nothing")), 0u);

    set->_addCommand(command("Forward"), plat::FunctionKey::Delete, 0);
    EXPECT_EQ(set->keyEquivalentForCommand(command("Forward")), u8(u"\u2326"));

    // Command-C sorts before control-command-C.
    EXPECT_EQ(set->keyEquivalentsForCommandIdentifier("Copy", false),
        (std::vector<std::string> { u8(u"\u2318C"), u8(u"\u2303\u2318C") }));
    EXPECT_EQ(set->keyEquivalentsForCommandIdentifier("Copy", true),
        (std::vector<std::string> { "Command-C", "Control-Command-C" }));
    EXPECT_EQ(set->keyEquivalentsForCommandIdentifier("Nothing", false), std::vector<std::string> {});
    // Full upper-casing of this letter would give two letters, "SS". The expected text keeps the
    // single sharp s, whose UTF-8 bytes are C3 9F.
    set->_addCommand(command("Sharp"), 0x00DF, 0);
    EXPECT_EQ(set->keyEquivalentsForCommandIdentifier("Sharp", false), std::vector<std::string> { "\xC3\x9F" });

    auto list = set->_keyEquivalentDictionariesForCommandIdentifier("Cut");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 1u);
    // The list of raw dictionaries is absent for a command without shortcuts, whereas the list of
    // display texts above is empty.
    EXPECT_EQ(set->_keyEquivalentDictionariesForCommandIdentifier("Nothing"), std::nullopt);
}

TEST_F(HCCommandSetTest, TwoCommandsOnOneKeyFindExactlyOne)
{
    Dictionary both { { "First", Dictionary { { "character", "d" }, { "modifierMask", 0x100000 } } },
        { "Second", Dictionary { { "character", "d" }, { "modifierMask", 0x100000 } } },
        { "Arrow", Dictionary { { "character", u8(u"\uF700") }, { "modifierMask", 0 } } } };
    std::string path = (m_temp / "Both.commandset").string();
    ASSERT_TRUE(plat::PropertyList::writeFile(path, Value(both), plat::PropertyList::Format::XML));
    auto set = loaded(path);
    std::string found = identifierOf(set->commandWithCharacter(u'd', Command));
    // When two commands share a key, either may win. The test accepts both so that it does not tie
    // the set to an iteration order, but it does require one of them.
    EXPECT_TRUE(found == "First" || found == "Second") << found;
    // The up arrow stored with mask 0 normalises like a lookup with mask 0.
    EXPECT_EQ(identifierOf(set->commandWithCharacter(plat::FunctionKey::UpArrow, 0)), "Arrow");
    // The mask 0xA00000 is the function bit 0x800000 plus the keypad bit 0x200000. Neither
    // distinguishes an arrow key, so this finds the same mapping as mask 0.
    EXPECT_EQ(identifierOf(set->commandWithCharacter(plat::FunctionKey::UpArrow, 0xA00000)), "Arrow");
}

TEST_F(HCCommandSetTest, WritingToANewPathAdoptsItAndLeavesNoUnsavedChanges)
{
    auto set = loaded(copyFixture("good.commandset", "Good.commandset"));
    // Assigned directly instead of through the setter, so the activation count starts at zero and
    // counts only calls made by the set itself.
    m_registry->active = set;
    set->_addCommand(command("Paste"), u'v', Command);
    ASSERT_TRUE(set->_hasUnsavedChanges());

    std::string target = (m_temp / "Application Support" / "Host" / "Command Sets" / "Copy.commandset").string();
    plat::Error error;
    ASSERT_TRUE(set->writeToFile(target, &error)) << error.localizedDescription();
    // A successful write to another path makes that path the set's own, clears the unsaved mark
    // and registers the active set again once.
    EXPECT_EQ(set->path(), target);
    EXPECT_FALSE(set->_hasUnsavedChanges());
    EXPECT_EQ(m_registry->activations, 1);
    EXPECT_EQ(readBack(target)["Paste"]["character"].stringValue(), "v");
    // With nothing unsaved, saving has nothing to do and still reports success.
    EXPECT_TRUE(set->_saveIfNecessary());

    // Moving without writing leaves an editable set unsaved; the same path changes nothing.
    set->_setPath(target);
    EXPECT_FALSE(set->_hasUnsavedChanges());
    set->_setPath((m_temp / "Elsewhere.commandset").string());
    EXPECT_TRUE(set->_hasUnsavedChanges());
    // Two path changes, two activations: the call with the unchanged path added none.
    EXPECT_EQ(m_registry->activations, 2);
    ASSERT_TRUE(set->_saveIfNecessary());
    EXPECT_FALSE(set->_hasUnsavedChanges());
    EXPECT_TRUE(std::filesystem::exists(m_temp / "Elsewhere.commandset"));
}

TEST_F(HCCommandSetTest, ASetFileThatIsALinkIsSavedThroughIt)
{
    std::string real = copyFixture("good.commandset", "Shared/Good.commandset");
    std::string link = (m_temp / "Good.commandset").string();
    std::filesystem::create_symlink(real, link);
    auto set = loaded(link);
    set->_addCommand(command("Paste"), u'v', Command);
    ASSERT_TRUE(set->_saveIfNecessary());
    // A save that replaced the path itself would turn the link into a plain file and leave the
    // shared one without the new shortcut. Both the link and the real file are checked for that
    // reason.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(readBack(real)["Paste"]["character"].stringValue(), "v");
}

TEST_F(HCCommandSetTest, AFailedWriteKeepsTheSetUnsavedAndSaysWhy)
{
    auto set = loaded(copyFixture("good.commandset", "Good.commandset"));
    set->_addCommand(command("Paste"), u'v', Command);
    // A plain file occupies a name that the target path uses as a folder, so the folder "Sets"
    // cannot be created below it.
    std::string blocker = m_temp.write("blocker", "a file where a folder should be");

    plat::Error error;
    EXPECT_FALSE(set->writeToFile(blocker + "/Sets/New.commandset", &error));
    EXPECT_FALSE(error.isNull());
    // A failed write must change nothing in the set. It stays unsaved and keeps its old path, so a
    // later save still goes to the original file.
    EXPECT_TRUE(set->_hasUnsavedChanges());
    EXPECT_EQ(set->path(), (m_temp / "Good.commandset").string());

    // A folder that exists but cannot take the file.
    std::filesystem::create_directory(m_temp / "New.commandset");
    // Cleared so that the check below cannot pass on the error left by the first attempt. This
    // time the target name itself is taken by a directory.
    error = {};
    EXPECT_FALSE(set->writeToFile((m_temp / "New.commandset").string(), &error));
    EXPECT_FALSE(error.isNull());
    EXPECT_TRUE(set->_hasUnsavedChanges());
}

TEST_F(HCCommandSetTest, ASetInTheHostBundleIsNeverWritten)
{
    std::string file = copyFixture("good.commandset", "Host.app/Resources/Stock.commandset");
    auto before = test::readFile(file);
    // Making this folder the main bundle is what turns the fixture into one of the application's
    // own sets.
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath((m_temp / "Host.app").string()));
    auto set = loaded(file);
    // The edit is accepted in memory; the refusal comes only when something tries to write it into
    // the bundle.
    set->_addCommand(command("Paste"), u'v', Command);
    plat::Error error;
    EXPECT_FALSE(set->writeToFile(file, &error));
    EXPECT_EQ(error.localizedDescription(),
        "The command set \u201CStock\u201D belongs to the application and cannot be changed.");
    // This resolves to Host.app/Other.commandset, a file that does not exist yet. The refusal
    // therefore covers the bundle as a place, not just the file the set came from.
    EXPECT_FALSE(set->writeToFile((m_temp / "Host.app" / "Resources" / ".." / "Other.commandset").string()));
    EXPECT_FALSE(set->_saveIfNecessary());
    EXPECT_EQ(test::readFile(file), before);
    // The same set with the same edit can be written outside the bundle, so a user can keep
    // changes to a stock set under another path.
    EXPECT_TRUE(set->writeToFile((m_temp / "User.commandset").string()));
}

TEST_F(HCCommandSetTest, UnreadableFilesAreLoggedAndNeverOverwritten)
{
    struct Row {
        const char* name;
        const char* fixture;
    };
    static constexpr Row rows[] = {
        { "damaged", "damaged.commandset" },
        { "truncated", "truncated.commandset" },
        { "root is an array", "root-array.commandset" },
        { "not a property list", "not-a-plist.commandset" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = copyFixture(row.fixture, row.fixture);
        std::string before = test::readFile(path);
        plat::Error parseError;
        // The same bytes are parsed here so that the expected log line carries the parser's own
        // message. The fixture whose root is an array parses without error, so it gets the fixed
        // sentence about a dictionary instead.
        auto parsed = plat::PropertyList::read(*plat::readFileContents(path, 1 << 20), nullptr, &parseError);
        std::string reason
            = parsed ? "The command set is not a dictionary of commands." : parseError.localizedDescription();

        test::LogCapture log;
        log.expect("Could not load command set at path: " + path + "\nerror: " + reason);
        auto set = HCCommandSet::create(path);
        EXPECT_FALSE(set->_loadCommandSetIfNecessary());
        EXPECT_EQ(set->_mappingDictionary(), nullptr);
        // Edits on a set that could not be read are dropped. If they were kept, the next save
        // would replace the user's damaged but perhaps repairable file with a nearly empty one.
        set->_addCommand(command("Paste"), u'v', Command);
        set->_removeCommand(command("Paste"), u'v', Command);
        EXPECT_EQ(set->commandWithCharacter(u'v', Command), nullptr);
        EXPECT_EQ(set->_commandIdentifiersWithCharacter(u'v', Command), std::nullopt);
        plat::Error error;
        EXPECT_FALSE(set->_saveIfNecessary(&error));
        EXPECT_EQ(error.localizedDescription(),
            "The command set \u201C" + set->name() + "\u201D could not be read, so it was not saved.");
        EXPECT_FALSE(set->writeToFile(path));
        // Copying still yields a set, but one without mappings.
        auto copy = plat::objectCast<HCCommandSet>(set->clone());
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->commandWithCharacter(u'v', Command), nullptr);
        EXPECT_EQ(test::readFile(path), before);
        EXPECT_FALSE(log.lines().empty());
    }

    // The captures inside the loop ended with their rows, so the cases below need their own.
    test::LogCapture log;
    std::string missing = (m_temp / "Missing.commandset").string();
    log.expect("Could not load command set at path: " + missing + "\nerror: (null)");
    EXPECT_FALSE(HCCommandSet::create(missing)->_loadCommandSetIfNecessary());
    EXPECT_FALSE(std::filesystem::exists(missing));

    // Far larger than any command set: refused unread.
    std::string huge = copyFixture("good.commandset", "Huge.commandset");
    // Growing a valid fixture one byte past the limit makes its size the reason for refusal. No
    // parser runs, so the log shows "(null)" as it does for a missing file.
    std::filesystem::resize_file(huge, HCCommandSet::MaximumFileBytes + 1);
    log.expect("Could not load command set at path: " + huge + "\nerror: (null)");
    auto set = HCCommandSet::create(huge);
    EXPECT_FALSE(set->_loadCommandSetIfNecessary());
    EXPECT_FALSE(set->writeToFile(huge));
    EXPECT_EQ(std::filesystem::file_size(huge), HCCommandSet::MaximumFileBytes + 1);
}

TEST_F(HCCommandSetTest, WronglyTypedMappingsAreSkipped)
{
    std::string path = copyFixture("wrong-values.commandset", "Wrong.commandset");
    std::string before = test::readFile(path);
    auto set = loaded(path);
    EXPECT_EQ(identifierOf(set->commandWithCharacter(u'g', Command)), "Good");
    // A zero mask accepts any modifiers, so an absent list proves that no mapping at all was made
    // for the character.
    for (char16_t c : { u'x', u'm', u'n', u't', u'f', u'k', u'e', u'5' })
        EXPECT_EQ(set->_commandIdentifiersWithCharacter(c, 0), std::nullopt) << char(c);
    EXPECT_EQ(set->commandWithCharacter(u'a', Command), nullptr);
    // An entry of the wrong type counts as no shortcut, with empty texts instead of a failure.
    EXPECT_EQ(set->keyEquivalentForCommand(command("CharacterNumber")), "");
    EXPECT_EQ(set->keyEquivalentsForCommandIdentifier("CharacterNumber", false), std::vector<std::string> {});
    EXPECT_EQ(set->keyEquivalentsForCommandIdentifier("Good", false), std::vector<std::string> { u8(u"\u2318G") });
    // Reading is no edit: nothing is written back.
    EXPECT_FALSE(set->_hasUnsavedChanges());
    EXPECT_TRUE(set->_saveIfNecessary());
    EXPECT_EQ(test::readFile(path), before);
    // What the set does not understand stays in the file as it was.
    ASSERT_TRUE(set->writeToFile(path));
    Dictionary written = readBack(path);
    // The number 120 is the character code of x, yet it is neither used as x nor rewritten as
    // text.
    EXPECT_EQ(written["CharacterNumber"]["character"].integerValue(), 120);
    EXPECT_EQ(written["NotAMapping"].stringValue(), "x");

    // Removing the one mapping among other elements removes the command's shortcuts.
    set->_removeCommand(command("Good"), u'g', Command);
    EXPECT_FALSE(set->_mappingDictionary()->contains("Good"));
    EXPECT_EQ(set->commandWithCharacter(u'g', Command), nullptr);
}

TEST_F(HCCommandSetTest, ADeletedFileKeepsWorkingUntilReload)
{
    std::string path = copyFixture("good.commandset", "Good.commandset");
    auto set = loaded(path);
    std::filesystem::remove(path);
    // Once loaded, the mappings live in memory and the file is no longer needed.
    EXPECT_EQ(identifierOf(set->commandWithCharacter(u'x', Command)), "Cut");
    set->_addCommand(command("Paste"), u'v', Command);
    // Reloading discards the Paste edit together with the old mappings but does not read the file
    // yet. That is why the lookup below simply finds nothing.
    set->_reload();
    EXPECT_FALSE(set->_hasUnsavedChanges());
    EXPECT_EQ(set->commandWithCharacter(u'x', Command), nullptr);
    // Capture can start this late because the read, and so the log line, happens only when the
    // mapping dictionary is asked for.
    test::LogCapture log;
    log.expect("Could not load command set at path: " + path + "\nerror: (null)");
    EXPECT_EQ(set->_mappingDictionary(), nullptr);
}

TEST_F(HCCommandSetTest, CopiesAreEditableAndIndependent)
{
    auto set = HCCommandSet::create(copyFixture("good.commandset", "Good.commandset"));
    set->_setName("Original");
    auto copy = plat::objectCast<HCCommandSet>(set->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name(), "Original");
    EXPECT_EQ(copy->path(), set->path());
    EXPECT_FALSE(copy->_hasUnsavedChanges());
    // A copy can be used for lookups at once, without an explicit load, even though the set it was
    // made from has not been loaded.
    EXPECT_EQ(identifierOf(copy->commandWithCharacter(u'x', Command)), "Cut");
    // Copying is a read: the set copied has not been loaded by it.
    EXPECT_EQ(set->_commandIdentifiersWithCharacter(u'x', Command), std::nullopt);

    copy->_removeCommand(command("Cut"), u'x', Command);
    EXPECT_EQ(copy->commandWithCharacter(u'x', Command), nullptr);
    // This is the first access that loads the original. It still finds Cut, so the removal reached
    // neither the original set nor the shared file.
    EXPECT_TRUE(set->_mappingDictionary()->contains("Cut"));
    EXPECT_EQ(identifierOf(set->commandWithCharacter(u'x', Command)), "Cut");

    // A loaded set's copy takes its mappings as they are, unsaved changes included.
    set->_removeCommand(command("Cut"), u'x', Command);
    auto edited = plat::objectCast<HCCommandSet>(set->clone());
    EXPECT_EQ(edited->commandWithCharacter(u'x', Command), nullptr);
    EXPECT_FALSE(edited->_mappingDictionary()->contains("Cut"));
}

TEST_F(HCCommandSetTest, OlderModifierStrings)
{
    struct Row {
        const char* text;
        plat::ModifierFlags mask;
    };
    // Parsing ignores case and word order and needs no separators: "optioncontrol" gives 0x80000 +
    // 0x40000 = 0xC0000, and "keypad function" gives 0x200000 + 0x800000 = 0xA00000. Empty text
    // and "none" both mean no modifiers.
    static constexpr Row rows[] = {
        { "", 0 },
        { "none", 0 },
        { "Command", 0x100000 },
        { "COMMAND+SHIFT", 0x120000 },
        { "optioncontrol", 0xC0000 },
        { "keypad function", 0xA00000 },
        { "shift command option control keypad function", 0xBE0000 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(HCCommandSet::_modifierMaskFromString(row.text), row.mask);
    }
    // Going the other way uses a fixed order, lower case and single spaces, so a parsed string
    // need not come back as it was typed. A bit without a word, such as 0x10000, is left out.
    EXPECT_EQ(HCCommandSet::_stringFromModifierMask(0xBE0000), "command shift option control keypad function");
    EXPECT_EQ(HCCommandSet::_stringFromModifierMask(0x60000), "shift control");
    EXPECT_EQ(HCCommandSet::_stringFromModifierMask(0x10000), "");
}

TEST_F(HCCommandSetTest, Orderings)
{
    using plat::ComparisonResult;
    constexpr plat::ModifierFlags Function = plat::ModifierFlag::Function;
    constexpr plat::ModifierFlags Keypad = plat::ModifierFlag::NumericPad;
    struct Row {
        const char* name;
        plat::ModifierFlags a;
        plat::ModifierFlags b;
        ComparisonResult result;
    };
    // Fewer modifiers sort first, so Shift | Option comes before Command | Shift | Option. With
    // equal counts the order is Command, Shift, Option, Control. Function, keypad and caps lock
    // bits do not count.
    static constexpr Row rows[] = {
        { "command before option", Command, Option, ComparisonResult::Ascending },
        { "option after command", Option, Command, ComparisonResult::Descending },
        { "fewer first", Shift | Option, Command | Shift | Option, ComparisonResult::Ascending },
        { "function bit ignored", 0, Function, ComparisonResult::Same },
        { "keypad bit ignored", Command | Keypad, Command, ComparisonResult::Same },
        { "shift before option", Shift, Option, ComparisonResult::Ascending },
        { "option before control", Option, Control, ComparisonResult::Ascending },
        { "caps lock only", plat::ModifierFlag::CapsLock, 0, ComparisonResult::Same },
        { "none before any", 0, Control, ComparisonResult::Ascending },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(compareModifierMask(row.a, row.b), row.result);
    }

    auto mapping = [](const char* c, plat::ModifierFlags mask) {
        return Dictionary { { "character", c }, { "modifierMask", mask } };
    };
    // The modifiers decide before the character, so command-S precedes command-shift-A. The keypad
    // bit, ignored when masks alone are compared, places the keypad 1 after the plain one. A
    // missing mask is read as 0.
    EXPECT_EQ(compareMappingDict(mapping("s", Command), mapping("a", Command | Shift)), ComparisonResult::Ascending);
    EXPECT_EQ(compareMappingDict(mapping("1", Keypad), mapping("1", 0)), ComparisonResult::Descending);
    EXPECT_EQ(compareMappingDict(mapping("a", Command), mapping("b", Command)), ComparisonResult::Ascending);
    EXPECT_EQ(compareMappingDict(mapping("a", 0), Dictionary { { "character", "a" } }), ComparisonResult::Same);

    // Length decides first, so "zz" precedes "aaa"; texts of equal length are ordered by their
    // contents.
    EXPECT_EQ(compareStringLength("zz", "aaa"), ComparisonResult::Ascending);
    EXPECT_EQ(compareStringLength("b", "a"), ComparisonResult::Descending);
    EXPECT_EQ(compareStringLength(u8(u"\u2318"), "a"), ComparisonResult::Descending);
    EXPECT_EQ(compareGroupNames({ Value("b") }, { Value("a") }), ComparisonResult::Same);

    // The four modifier symbols are removed wherever they stand, including the one after the S.
    // The caps lock symbol U+21EA is not among them and stays.
    EXPECT_EQ(stringByRemovingModifiers(u8(u"\u2303\u2325\u21E7\u2318S\u2318")), "S");
    EXPECT_EQ(stringByRemovingModifiers(u8(u"\u21EAF1")), u8(u"\u21EAF1"));

    auto lower = HCCommandSet::create("/sets/alpha.commandset");
    auto upper = HCCommandSet::create("/sets/Beta.commandset");
    // A case-sensitive comparison would put "Beta" first, since B is 66 and a is 97. The files
    // need not exist, because names come from the path.
    EXPECT_EQ(lower->caseInsensitiveNameCompare(*upper), ComparisonResult::Ascending);
    EXPECT_EQ(upper->caseInsensitiveNameCompare(*lower), ComparisonResult::Descending);
}

// A host bundle with a set in two localizations.
class HCLocalizedCommandSetTest : public HCCommandSetTest {
protected:
    void SetUp() override
    {
        // Must run first, because it saves the main bundle that is replaced further down.
        HCCommandSetTest::SetUp();
        // The two localizations hold different mappings, so a lookup shows which file was read:
        // command-X finds Cut in the English one and command-O finds Open in the French one.
        m_english = copyFixture("good.commandset", "Host.app/Resources/English.lproj/Standard.commandset");
        m_french = copyFixture("legacy.xml", "Host.app/Resources/fr.lproj/Standard.commandset");
        m_temp.write("Host.app/Resources/English.lproj/Localizable.strings", "\"Standard\" = \"Standard Keys\";\n");
        m_temp.write("Host.app/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>org.example.host</string>"
            "<key>CFBundleDevelopmentRegion</key><string>English</string></dict></plist>\n");
        auto bundle = plat::Bundle::bundleWithPath((m_temp / "Host.app").string());
        ASSERT_TRUE(bundle);
        plat::Bundle::setMainBundle(bundle);
        // Replaces the paths with the bundle's own spelling, so that tests can compare them with a
        // set's path as plain strings.
        m_english = bundle->pathForResource("Standard", "commandset", "", "English");
        m_french = bundle->pathForResource("Standard", "commandset", "", "fr");
        ASSERT_FALSE(m_english.empty());
        ASSERT_FALSE(m_french.empty());
    }

    std::string m_english;
    std::string m_french;
};

TEST_F(HCLocalizedCommandSetTest, KnowsEveryLocalizationsFile)
{
    auto set = HCLocalizedCommandSet::create(m_french);
    EXPECT_FALSE(set->isEditable());
    EXPECT_EQ(set->currentLocalization(), "fr");
    EXPECT_EQ(set->name(), "Standard");
    // The display name is translated through the strings file in the English folder, although the
    // current localization is French and the French folder has no such file.
    EXPECT_EQ(set->displayName(), "Standard Keys");
    EXPECT_TRUE(set->_hasCommandSetAtPath(m_english));
    EXPECT_TRUE(set->_hasCommandSetAtPath(m_french));
    EXPECT_FALSE(set->_hasCommandSetAtPath((m_temp / "Standard.commandset").string()));
    EXPECT_EQ(set->_localizationPaths().size(), 2u);

    EXPECT_EQ(set->commandWithCharacter(u'o', Command), nullptr);
    ASSERT_TRUE(set->_loadCommandSetIfNecessary());
    EXPECT_EQ(identifierOf(set->commandWithCharacter(u'o', Command)), "Open");

    // Switching drops what was read; the next use reads the other file.
    set->setCurrentLocalization("English");
    EXPECT_EQ(set->currentLocalization(), "English");
    EXPECT_EQ(set->path(), m_english);
    EXPECT_EQ(set->commandWithCharacter(u'o', Command), nullptr);
    ASSERT_TRUE(set->_loadCommandSetIfNecessary());
    EXPECT_EQ(identifierOf(set->commandWithCharacter(u'x', Command)), "Cut");
    EXPECT_FALSE(set->_hasUnsavedChanges());

    // A localization without a file is ignored, leaving both the localization and the path
    // unchanged.
    set->setCurrentLocalization("de");
    EXPECT_EQ(set->currentLocalization(), "English");
    EXPECT_EQ(set->path(), m_english);

    // A copy is an editable user set.
    auto copy = plat::objectCast<HCCommandSet>(set->clone());
    ASSERT_TRUE(copy);
    // The copy is a plain command set, which is what makes it editable when its source is not.
    EXPECT_FALSE(plat::objectCast<HCLocalizedCommandSet>(copy));
    EXPECT_TRUE(copy->isEditable());
    EXPECT_EQ(identifierOf(copy->commandWithCharacter(u'x', Command)), "Cut");
}

TEST_F(HCLocalizedCommandSetTest, LocalizationsFollowThePreferredLanguages)
{
    auto set = HCLocalizedCommandSet::create(m_english);
    EXPECT_EQ(set->currentLocalization(), "English");
    struct Row {
        const char* languages;
        std::vector<std::string> localizations;
    };
    // The result follows the order of the preferred languages and holds only localizations that
    // exist in the bundle. The code "en" matches the folder named English, a repeated "fr" is
    // listed once, and "de:it" matches nothing and gives an empty list.
    const Row rows[] = {
        { "fr:en", { "fr", "English" } },
        { "en:fr", { "English", "fr" } },
        { "English", { "English" } },
        { "de:it", {} },
        { "fr:fr:en", { "fr", "English" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.languages);
        // LANGUAGE is a colon-separated list of preferences. The other locale variables are unset
        // so that the settings of the machine cannot influence the result.
        test::ScopedEnv language("LANGUAGE", row.languages);
        test::ScopedEnv all("LC_ALL", nullptr);
        test::ScopedEnv messages("LC_MESSAGES", nullptr);
        test::ScopedEnv lang("LANG", nullptr);
        // One set object serves each row, so the list has to be worked out again per call rather
        // than kept from the first.
        EXPECT_EQ(set->localizations(), row.localizations);
    }
}

} // namespace
