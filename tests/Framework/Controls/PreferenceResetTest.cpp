/*
 * Runs the preference reset on files prepared for one host and its neighbour, then checks the
 * disk, the presented alerts, the log and the clock for what it did. SetUp writes the files; a
 * test then picks the host or the held modifier keys, scripts the alert's answer where one is
 * wanted, and calls the reset. Button 0 confirms and button 1 continues without deleting. With no
 * answer scripted the alert is still recorded but confirms nothing, so the tests of texts and
 * icons can inspect it without deleting files.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCApplicationMain.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UI/Alert.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace plat;
namespace fs = std::filesystem;

namespace {

class PreferenceResetTest : public controlstest::ControlsTest {
protected:
    // The base fixture must be set up first, because the files are written into folders that come
    // from it.
    void SetUp() override
    {
        controlstest::ControlsTest::SetUp();
        fillUserFiles();
    }

    // What a host leaves behind: its defaults, layouts, workspaces and caches, and a neighbour's.
    void fillUserFiles()
    {
        // Both domains go through UserDefaults, and synchronize puts them on disk, where the tests
        // look for org.example.Editor.plist and org.example.Other.plist.
        Ref<UserDefaults> defaults = UserDefaults::standardUserDefaults();
        defaults->setPersistentDomain({ { "Volume", 7 } }, "org.example.Editor");
        defaults->setPersistentDomain({ { "Volume", 3 } }, "org.example.Other");
        ASSERT_TRUE(defaults->synchronize());
        // Keys.commandset shares the Editor folder with the layouts and workspaces, so a reset
        // that removed the whole folder would be noticed by its loss.
        for (const fs::path& file : { support() / "Editor/Layouts/Edit.moduleLayout",
                 support() / "Editor/Workspaces/Mine.plist", support() / "Editor/Command Sets/Keys.commandset",
                 caches() / "org.example.Editor/thumbs.db", caches() / "org.example.Other/keep.db" }) {
            // Folders that already exist are accepted, so the helper can run again over what an
            // earlier reset left.
            fs::create_directories(file.parent_path());
            std::ofstream(file) << "x";
        }
    }

    // Lists files and empty folders, so a folder that was emptied but left behind changes the
    // result too. Folders with content show through their entries. Paths are relative to the
    // parent of each root, so an item begins with the root's own folder name.
    std::vector<std::string> listing() const
    {
        std::vector<std::string> items;
        for (const fs::path& root : { fs::path(m_config.path()), m_data.path() }) {
            for (const auto& entry : fs::recursive_directory_iterator(root))
                if (!entry.is_directory() || fs::is_empty(entry.path()))
                    items.push_back(fs::relative(entry.path(), root.parent_path()).string());
        }
        // Directory iteration has no fixed order; without sorting, two listings of the same files
        // could differ.
        std::sort(items.begin(), items.end());
        return items;
    }
    // Compares the end of each listed path, without regard to where a folder name begins, so a
    // longer suffix is a more exact one. A suffix that names a folder matches only while that
    // folder is empty, since listing leaves out the others.
    bool has(const std::string& suffix) const
    {
        for (const std::string& item : listing()) {
            if (item.size() >= suffix.size() && item.compare(item.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
        return false;
    }
    // At least one alert must have been presented, because back() on an empty list is undefined.
    const AlertRequest& lastAlert() { return headless()->presentedAlerts().back(); }
};

} // namespace

TEST_F(PreferenceResetTest, OnlyOptionWithCommandOffersTheReset)
{
    SKIP_UNLESS_HEADLESS();
    using namespace ModifierFlag;
    struct Row {
        const char* name;
        ModifierFlags held;
        bool offered;
    };
    // Caps Lock, Function, the numeric pad and the device bits are ignored. Shift and Control are
    // not: either one withdraws the offer although Option and Command are held.
    const Row rows[] = {
        { "Option and Command", Option | Command, true },
        { "with Caps Lock", Option | Command | CapsLock, true },
        { "with Function and the device bits", Option | Command | Function | NumericPad | 0x1234, true },
        { "with Shift", Option | Command | Shift, false },
        { "with Control", Option | Command | Control, false },
        { "Option alone", Option, false },
        { "Command alone", Command, false },
        { "nothing", 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Alerts add up over the rows, so the count before the call is subtracted to get this
        // row's 1 or 0.
        const std::size_t before = headless()->presentedAlerts().size();
        Event::setCurrentModifierFlags(row.held);
        EXPECT_FALSE(HCApplicationCheckNukePreferences(std::nullopt, false)) << "nothing confirms";
        EXPECT_EQ(headless()->presentedAlerts().size() - before, row.offered ? 1u : 0u);
    }
    // The last row left no key held, so both keys must be set again before the confirming call.
    Event::setCurrentModifierFlags(ModifierFlag::Option | ModifierFlag::Command);
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
    EXPECT_TRUE(HCApplicationCheckNukePreferences(std::nullopt, false));
}

TEST_F(PreferenceResetTest, NothingIsDeletedUnlessTheUserConfirms)
{
    SKIP_UNLESS_HEADLESS();
    const std::vector<std::string> before = listing();
    struct Row {
        const char* name;
        // Without a value, no answer is scripted for the row.
        std::optional<AlertAnswer> answer;
        // How far the clock must move during the call: 120 where the alert runs into its timeout,
        // 0 where it returns at once.
        double seconds;
    };
    const Row rows[] = {
        { "Continue", AlertAnswer::pressed(1), 0 },
        { "left for two minutes", AlertAnswer::timedOut(), 120 },
        { "the alert fails", AlertAnswer::notShown(), 0 },
        { "no alert can be shown", std::nullopt, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.answer)
            headless()->scriptAlertAnswers({ *row.answer });
        const double start = m_clock->now();
        // The second argument asks for diagnostics too, so the check on launches after the loop
        // covers the refusal in every row.
        EXPECT_FALSE(HCApplicationNukePreferences(std::nullopt, true));
        EXPECT_EQ(m_clock->now() - start, row.seconds);
        EXPECT_EQ(listing(), before);
    }
    EXPECT_TRUE(launcher.launches.empty()) << "no diagnostics without confirmation";
}

TEST_F(PreferenceResetTest, AConfirmedResetRemovesTheHostsDefaultsLayoutsWorkspacesAndCaches)
{
    SKIP_UNLESS_HEADLESS();
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
    EXPECT_TRUE(HCApplicationNukePreferences(std::nullopt, false));
    EXPECT_FALSE(has("org.example.Editor.plist"));
    EXPECT_FALSE(has("Editor/Layouts/Edit.moduleLayout"));
    EXPECT_FALSE(has("Workspaces/Mine.plist"));
    EXPECT_FALSE(has("org.example.Editor/thumbs.db"));
    // Looking for thumbs.db alone would miss a cache folder that was emptied but left in place.
    EXPECT_FALSE(fs::exists(caches() / "org.example.Editor"));
    // What is not the host's, or not named, stays.
    EXPECT_TRUE(has("org.example.Other.plist"));
    EXPECT_TRUE(has("Editor/Command Sets/Keys.commandset"));
    EXPECT_TRUE(has("org.example.Other/keep.db"));
    // Asks the defaults as well as the disk, so that a domain still held in memory would be
    // noticed.
    EXPECT_FALSE(UserDefaults::standardUserDefaults()->persistentDomainForName("org.example.Editor"));

    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
    EXPECT_TRUE(HCApplicationNukePreferences(std::nullopt, false)) << "nothing left to delete is no failure";
}

TEST_F(PreferenceResetTest, GatheringFirstWaitsForTheScriptWithoutDocuments)
{
    SKIP_UNLESS_HEADLESS();
    // One open document is reported, yet the exact argument list below holds no trace of it.
    HCServices::setDocumentsService({ .documents
        = [] { return std::vector<Ref<Object>> { controlstest::FakeDocument::create("file:///d.mov") }; } });
    // The script takes 2 seconds of the test's clock, which is the difference measured at the end.
    launcher.runsFor = 2;
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
    const double start = m_clock->now();
    EXPECT_TRUE(HCApplicationNukePreferences(std::nullopt, true));
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0].arguments,
        (std::vector<std::string> { "--fromapp", "--app", Bundle::mainBundle()->bundlePath(), "--no-reveal" }));
    EXPECT_EQ(m_clock->now() - start, 2.0) << "waited for the script";
}

TEST_F(PreferenceResetTest, TheTextsComeFromTheChosenTableAsTheyAre)
{
    SKIP_UNLESS_HEADLESS();
    // The host's table holds two of the four texts, so the message and Continue must come from the
    // framework. The %@ and %n would come out changed if the prompt were used as a format string.
    useHost(hostInfo("org.example.Editor", "Editor", "<key>CFBundleIconFile</key><string>Editor</string>"),
        { { "Resources/Editor.icns", "icon" },
            { "Resources/en.lproj/Reset.strings",
                "\"HCAppNukePrefsDialogPrompt\" = \"Start over with %@ and %n?\";\n"
                "\"HCAppNukePrefsDialogDeleteButton\" = \"Reset\";\n" } });
    struct Row {
        const char* name;
        std::optional<std::string_view> table;
        std::vector<std::string> expected; // header, message, buttons
    };
    const std::string message = "Deleting the preferences will reset all application settings to their defaults.";
    const Row rows[] = {
        { "the framework's", std::nullopt,
            { "Do you want to delete the preferences?", message, "Delete Preferences", "Continue" } },
        { "the host's, where it has them", "Reset", { "Start over with %@ and %n?", message, "Reset", "Continue" } },
        { "a host table that is missing", "Missing",
            { "Do you want to delete the preferences?", message, "Delete Preferences", "Continue" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No answer is scripted, so the reset declines, but the alert it presented can still be
        // read.
        EXPECT_FALSE(HCApplicationNukePreferences(row.table, false));
        std::vector<std::string> shown { lastAlert().header, lastAlert().message };
        shown.insert(shown.end(), lastAlert().buttons.begin(), lastAlert().buttons.end());
        EXPECT_EQ(shown, row.expected);
        EXPECT_EQ(lastAlert().timeout, 120);
        EXPECT_EQ(lastAlert().level, static_cast<int>(SystemAlertLevel::Note));
        EXPECT_EQ(lastAlert().iconURL, fileURLWithPath(Bundle::mainBundle()->bundlePath() + "/Resources/Editor.icns"));
    }
}

TEST_F(PreferenceResetTest, TheIconIsLookedUpByItsOwnExtension)
{
    SKIP_UNLESS_HEADLESS();
    struct Row {
        const char* name;
        const char* iconFile;
        // Null where the alert must carry no icon.
        const char* expectedFile;
    };
    const Row rows[] = {
        { "no extension: icns", "Editor", "Editor.icns" },
        { "its own extension", "Editor.png", "Editor.png" },
        { "not in the bundle", "Missing.icns", nullptr },
        { "outside the bundle", "../../Editor.icns", nullptr },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Both Editor.icns and Editor.png are in the bundle, so the png row fails if the extension
        // is replaced by icns.
        useHost(hostInfo("org.example.Editor", "Editor",
                    std::string("<key>CFBundleIconFile</key><string>") + row.iconFile + "</string>"),
            { { "Resources/Editor.icns", "icon" }, { "Resources/Editor.png", "icon" } });
        HCApplicationNukePreferences(std::nullopt, false);
        EXPECT_EQ(lastAlert().iconURL,
            row.expectedFile ? fileURLWithPath(Bundle::mainBundle()->bundlePath() + "/Resources/" + row.expectedFile)
                             : std::string());
    }
}

TEST_F(PreferenceResetTest, NamesFromTheBundleAreUsedOnlyAsSingleFolderNames)
{
    SKIP_UNLESS_HEADLESS();
    struct Row {
        const char* name;
        const char* identifier;
        const char* executable;
        // The warnings the row must log. Without an executable name the layouts are skipped
        // silently, so that row has none.
        std::vector<std::string> logs;
        bool cachesOfTheHostGo;
        bool layoutsGo;
    };
    const std::string skipsCaches = "WARNING: HCApplicationNukePreferences skips the defaults and the caches: the "
                                    "bundle identifier ";
    const std::string skipsLayouts = "WARNING: HCApplicationNukePreferences skips the layouts and workspaces: the "
                                     "executable name ";
    // Joined to the Caches path, "org.example.Editor/.." leads back to Caches itself and ".." to
    // its parent. The executable names "..", "../Editor" and "." would likewise lead out of the
    // host's own folder. A bad identifier stops the defaults and caches, a bad executable name the
    // layouts and workspaces; the other half still runs.
    const Row rows[] = {
        { "no identifier", "", "Editor",
            { "WARNING: HCApplicationNukePreferences skips the defaults and the caches: the main bundle has no "
              "identifier" },
            false, true },
        { "an identifier with a slash", "org.example.Editor/..", "Editor",
            { skipsCaches + "\"org.example.Editor/..\" is not a single folder name" }, false, true },
        { "an identifier of dots", "..", "Editor", { skipsCaches + "\"..\" is not a single folder name" }, false,
            true },
        { "no executable name", "org.example.Editor", "", {}, true, false },
        { "an executable naming the parent", "org.example.Editor", "..",
            { skipsLayouts + "\"..\" is not a single folder name" }, true, false },
        { "an executable with a path", "org.example.Editor", "../Editor",
            { skipsLayouts + "\"../Editor\" is not a single folder name" }, true, false },
        { "an executable of one dot", "org.example.Editor", ".", { skipsLayouts + "\".\" is not a single folder name" },
            true, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The row before has deleted some of the files, so they are written again.
        fillUserFiles();
        useHost(hostInfo(row.identifier, row.executable));
        for (const std::string& line : row.logs)
            m_log.expect(line);
        headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
        // A skipped part does not count as a failure: the result is true in every row.
        EXPECT_TRUE(HCApplicationNukePreferences(std::nullopt, false));
        EXPECT_TRUE(fs::is_directory(caches())) << "the Caches folder itself never goes";
        EXPECT_TRUE(fs::is_directory(support())) << "nor Application Support";
        EXPECT_TRUE(has("org.example.Other/keep.db"));
        EXPECT_EQ(!has("org.example.Editor/thumbs.db"), row.cachesOfTheHostGo);
        EXPECT_EQ(!has("Editor/Layouts/Edit.moduleLayout"), row.layoutsGo);
        EXPECT_TRUE(has("Editor/Command Sets/Keys.commandset"));
        for (const std::string& line : row.logs)
            EXPECT_TRUE(m_log.contains(line)) << line;
        // Clears the row's lines so that they cannot satisfy the check of a later row.
        m_log.clear();
    }
}

TEST_F(PreferenceResetTest, LinksAreRemovedButNeverFollowed)
{
    SKIP_UNLESS_HEADLESS();
    test::TempDir elsewhere;
    const std::string precious = elsewhere.write("Layouts/Precious.moduleLayout", "mine");
    const std::string precious2 = elsewhere.write("Workspaces/Precious.plist", "mine");
    // Layouts is a link to a folder elsewhere; the executable's folder of a second host is a link.
    fs::remove_all(support() / "Editor/Layouts");
    // The first path is the target, the second the link. The real Layouts folder had to go first,
    // as a link cannot be created over an existing name.
    fs::create_directory_symlink(elsewhere.path() / "Layouts", support() / "Editor/Layouts");
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
    EXPECT_TRUE(HCApplicationNukePreferences(std::nullopt, false));
    // symlink_status looks at the link itself. Plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(support() / "Editor/Layouts"))) << "the link is gone";
    EXPECT_TRUE(fs::exists(precious)) << "what it pointed at is not";

    // Here the host's whole folder is the link. Its target holds both a Layouts and a Workspaces
    // folder, so following it would cost both precious files.
    fs::create_directory_symlink(elsewhere.path(), support() / "Linked");
    useHost(hostInfo("org.example.Linked", "Linked"));
    const std::string line
        = "WARNING: HCApplicationNukePreferences does not follow the link \"" + (support() / "Linked").string() + "\"";
    m_log.expect(line);
    headless()->scriptAlertAnswers({ AlertAnswer::pressed(0) });
    EXPECT_TRUE(HCApplicationNukePreferences(std::nullopt, false));
    EXPECT_TRUE(fs::exists(precious));
    EXPECT_TRUE(fs::exists(precious2));
    EXPECT_TRUE(m_log.contains(line));
}
