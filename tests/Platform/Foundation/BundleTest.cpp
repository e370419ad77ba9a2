/*
 * Builds small bundle folders on disk and checks what plat::Bundle finds in them: information
 * values, resources, string tables and the bundles known by path or identifier. The fixture writes
 * one App folder with several localizations, plus a folder beside it that lookups must not reach,
 * and steers the language through the LANGUAGE variable. Most tests run a table of rows against
 * one bundle object and change the language between rows, so the choice of localization has to be
 * made at each lookup. Main bundle, framework bundle and class identifiers are state shared by the
 * whole process; tests that change them set them back at the end.
 */
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Foundation/StringsTable.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A class of the tests' own, whose bundle identifier can be changed without touching a class that
// others use.
class BundleProbe : public plat::Object {
    PLAT_OBJECT(BundleProbe, plat::Object)
public:
    static plat::Ref<BundleProbe> create() { return plat::makeObject<BundleProbe>(); }

protected:
    BundleProbe() = default;
};

} // namespace

PLAT_DEFINE_CLASS(BundleProbe)

namespace {

void writeInfo(const fs::path& folder, plat::Dictionary info, plat::PropertyList::Format format)
{
    fs::create_directories(folder);
    // A fatal assertion returns from this function only. The calling test goes on, with the
    // failure recorded.
    ASSERT_TRUE(plat::PropertyList::writeFile((folder / "Info.plist").string(), plat::Value(std::move(info)), format));
}

// App/
//   Info.plist                 identifier, name, version; development region "en"
//   Resources/
//     Icon.png  Shared.txt  alias.txt -> Shared.txt  Commands.strings  Sub/Nested/Deep.txt
//     secret-link.txt -> ../../outside/secret.txt      escape -> ../../outside
//     Base.lproj/Menu.txt
//     de.lproj/    Greeting.txt  Icon.png  Localizable.strings  InfoPlist.strings
//     en.lproj/    Greeting.txt  EnOnly.txt  Localizable.strings  InfoPlist.strings
//     fr_CA.lproj/ Localizable.strings
// outside/secret.txt  outside/secret.strings
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeInfo(app(),
            {
                { "CFBundleIdentifier", "org.example.App" },
                { "CFBundleName", "App" },
                { "CFBundleVersion", "7" },
                { "CFBundleDevelopmentRegion", "en" },
            },
            plat::PropertyList::Format::XML);
        // Each file contains its own relative path as text.
        for (const char* file : { "Icon.png", "Shared.txt", "Sub/Nested/Deep.txt", "Base.lproj/Menu.txt",
                 "de.lproj/Greeting.txt", "de.lproj/Icon.png", "en.lproj/Greeting.txt", "en.lproj/EnOnly.txt" })
            m_dir.write(std::string("App/Resources/") + file, file);
        m_dir.write("App/Resources/Commands.strings", "\"Copy\" = \"Copy Everything\";\n");
        m_dir.write("App/Resources/de.lproj/Localizable.strings", "\"Hello\" = \"Hallo\";\n");
        m_dir.write("App/Resources/en.lproj/Localizable.strings",
            "\"Hello\" = \"Hello there\";\n\"OnlyEnglish\" = \"Only in English\";\n");
        m_dir.write("App/Resources/fr_CA.lproj/Localizable.strings", "\"Hello\" = \"Allô\";\n");
        m_dir.write("App/Resources/de.lproj/InfoPlist.strings", "\"CFBundleName\" = \"Programm\";\n");
        m_dir.write("App/Resources/en.lproj/InfoPlist.strings",
            "\"CFBundleName\" = \"App (English)\";\n\"NSHumanReadableCopyright\" = \"© Example\";\n");
        m_dir.write("outside/secret.txt", "secret");
        // Uses the key "Hello" with a text found nowhere else, so a lookup that strays here
        // answers "leaked" instead of the expected key.
        m_dir.write("outside/secret.strings", "\"Hello\" = \"leaked\";\n");
        fs::create_symlink("Shared.txt", resources() / "alias.txt");
        // A relative link target counts from the folder holding the link, so two steps up from
        // App/Resources lead to the folder beside App.
        fs::create_symlink("../../outside/secret.txt", resources() / "secret-link.txt");
        fs::create_directory_symlink("../../outside", resources() / "escape");
        setLanguage("");
    }

    fs::path app() const { return m_dir / "App"; }
    fs::path resources() const { return app() / "Resources"; }
    // Asks anew at every call; as long as the first object lives, the same one is expected back.
    plat::Ref<plat::Bundle> bundle() const { return plat::Bundle::bundleWithPath(app().string()); }
    // Paths answered are inside the canonical bundle path; tests compare them relative to it.
    std::string relative(const std::string& path) const
    {
        // An empty path means not found and stays empty, so rows can expect "" for a miss.
        if (path.empty())
            return {};
        // Works on the text of the paths alone. A path beside App comes out with a leading "..",
        // as in "../Bare/Thing.txt".
        return fs::path(path).lexically_relative(fs::canonical(app())).string();
    }
    std::vector<std::string> relative(const std::vector<std::string>& paths) const
    {
        std::vector<std::string> result;
        for (auto& path : paths)
            result.push_back(relative(path));
        return result;
    }

    /// Only LANGUAGE decides: the other locale settings say nothing.
    void setLanguage(const char* languages)
    {
        // The old ScopedEnv is destroyed before the next one is built, so two settings of LANGUAGE
        // do not overlap.
        m_language.reset();
        m_language.emplace("LANGUAGE", languages);
    }

    // Members are destroyed in reverse order, so the log capture, declared first, is in place
    // before the others and goes last.
    test::LogCapture m_log;
    test::TempDir m_dir;
    test::ScopedEnv m_all { "LC_ALL", nullptr };
    test::ScopedEnv m_messages { "LC_MESSAGES", nullptr };
    test::ScopedEnv m_lang { "LANG", "C.UTF-8" };
    // Optional because tests replace it midway, while the three settings above hold for the whole
    // test.
    std::optional<test::ScopedEnv> m_language;
};

TEST_F(BundleTest, OneObjectPerCanonicalFolder)
{
    auto made = bundle();
    ASSERT_TRUE(made);
    fs::create_directory_symlink(app(), m_dir / "link");
    // Three other spellings of one folder: a trailing slash, a detour through "..", and a symbolic
    // link. All must give the object already made.
    for (auto spelling : { app().string() + "/", app().string() + "/Resources/..", (m_dir / "link").string() })
        EXPECT_EQ(plat::Bundle::bundleWithPath(spelling), made) << spelling;
    EXPECT_EQ(made->bundlePath(), fs::canonical(app()).string());
    EXPECT_EQ(made->resourcePath(), fs::canonical(resources()).string());

    // No bundle is made for a missing folder, for a plain file or for an empty path.
    EXPECT_FALSE(plat::Bundle::bundleWithPath((m_dir / "missing").string()));
    EXPECT_FALSE(plat::Bundle::bundleWithPath((resources() / "Shared.txt").string()));
    EXPECT_FALSE(plat::Bundle::bundleWithPath(""));
}

TEST_F(BundleTest, FolderWithoutResourcesOrInfo)
{
    m_dir.write("Bare/Thing.txt", "x");
    auto bare = plat::Bundle::bundleWithPath((m_dir / "Bare").string());
    ASSERT_TRUE(bare);
    // Without a Resources folder the bundle folder itself is searched.
    EXPECT_EQ(bare->resourcePath(), bare->bundlePath());
    EXPECT_TRUE(bare->infoDictionary().empty());
    EXPECT_EQ(bare->bundleIdentifier(), "");
    EXPECT_EQ(bare->developmentLocalization(), "en");
    // The helper measures from App, hence the step up before Bare.
    EXPECT_EQ(relative(bare->pathForResource("Thing", "txt")), "../Bare/Thing.txt");
}

TEST_F(BundleTest, InformationDictionaryIsLocalised)
{
    auto made = bundle();
    EXPECT_EQ(made->bundleIdentifier(), "org.example.App");
    // infoDictionary() gives the values as they stand in Info.plist; the rows below go through
    // objectForInfoDictionaryKey(), which asks the localized tables first.
    EXPECT_EQ(made->infoDictionary().at("CFBundleVersion"), plat::Value("7"));

    struct Row {
        const char* languages;
        const char* key;
        plat::Value expected;
    };
    const Row rows[] = {
        { "de", "CFBundleName", "Programm" },
        { "de_DE", "CFBundleName", "Programm" },
        { "en", "CFBundleName", "App (English)" },
        { "ja", "CFBundleName", "App (English)" }, // development region
        { "de", "NSHumanReadableCopyright", "© Example" }, // only in a table, falls back to "en"
        { "de", "CFBundleVersion", "7" }, // not in any table
        { "de", "CFBundleExecutable", plat::Value() },
    };
    // The same bundle must answer differently as the language changes, so a localized value may
    // not be kept from one row to the next.
    for (auto& row : rows) {
        SCOPED_TRACE(std::string(row.languages) + " " + row.key);
        setLanguage(row.languages);
        EXPECT_EQ(made->objectForInfoDictionaryKey(row.key), row.expected);
    }
}

TEST_F(BundleTest, BinaryAndUnreadableInfo)
{
    writeInfo(m_dir / "Binary", { { "CFBundleIdentifier", "org.example.Binary" } }, plat::PropertyList::Format::Binary);
    EXPECT_EQ(plat::Bundle::bundleWithPath((m_dir / "Binary").string())->bundleIdentifier(), "org.example.Binary");

    // The reader's text names the file, which the bundle reads by its canonical path.
    std::string broken = fs::canonical(m_dir.write("Broken/Info.plist", "<plist><dict><key>x</key>")).string();
    plat::Error error;
    // Reads the file directly first to get the reader's own message. The expected log line is then
    // built from it, and the test does not depend on its wording.
    ASSERT_FALSE(plat::PropertyList::readFile(broken, nullptr, &error));
    ASSERT_NE(error.localizedDescription().find("Info.plist"), std::string::npos);
    m_log.expect("Bundle: " + error.localizedDescription());
    auto bundleOfBroken = plat::Bundle::bundleWithPath((m_dir / "Broken").string());
    // A broken Info.plist does not prevent the bundle; it only leaves the information dictionary
    // empty.
    ASSERT_TRUE(bundleOfBroken);
    EXPECT_TRUE(bundleOfBroken->infoDictionary().empty());

    // Serves to create the folder; the file it writes is replaced at once by the list below.
    writeInfo(m_dir / "List", {}, plat::PropertyList::Format::XML);
    // An array is a valid property list, so reading succeeds and it is the check for a dictionary
    // that has to object.
    ASSERT_TRUE(plat::PropertyList::writeFile(
        (m_dir / "List/Info.plist").string(), plat::Array { 1, 2 }, plat::PropertyList::Format::XML));
    m_log.expect("Bundle: \u201C" + fs::canonical(m_dir / "List").string() + "/Info.plist\u201D is not a dictionary");
    EXPECT_TRUE(plat::Bundle::bundleWithPath((m_dir / "List").string())->infoDictionary().empty());
    // One line for each of the two bad files, and none for the binary one.
    EXPECT_EQ(m_log.lines().size(), 2u);
}

// The order is unlocalised files, then the preferred localizations, then the development one, then
// Base. Icon.png lies both in Resources and in de.lproj, and the unlocalised one wins even for
// "de". For "fr_CA:de" the first folder has no Greeting.txt, so that of "de" answers before "en"
// gets its turn.
TEST_F(BundleTest, ResourceSearchOrder)
{
    struct Row {
        const char* name;
        const char* languages;
        const char* resource;
        const char* type;
        const char* directory;
        const char* expected;
    };
    static constexpr Row rows[] = {
        { "unlocalised before localised", "de", "Icon", "png", "", "Resources/Icon.png" },
        { "preferred localization", "de", "Greeting", "txt", "", "Resources/de.lproj/Greeting.txt" },
        { "region falls back to language", "de_DE", "Greeting", "txt", "", "Resources/de.lproj/Greeting.txt" },
        { "next preferred when the first lacks it", "fr_CA:de", "Greeting", "txt", "",
            "Resources/de.lproj/Greeting.txt" },
        { "development localization last", "fr_CA", "Greeting", "txt", "", "Resources/en.lproj/Greeting.txt" },
        { "unknown language gives development", "ja", "Greeting", "txt", "", "Resources/en.lproj/Greeting.txt" },
        { "development after preferred", "de", "EnOnly", "txt", "", "Resources/en.lproj/EnOnly.txt" },
        { "Base after all", "de", "Menu", "txt", "", "Resources/Base.lproj/Menu.txt" },
        { "extension in the name", "de", "Greeting.txt", "", "", "Resources/de.lproj/Greeting.txt" },
        { "type with a dot", "de", "Greeting", ".txt", "", "Resources/de.lproj/Greeting.txt" },
        { "nested folder", "de", "Deep", "txt", "Sub/Nested", "Resources/Sub/Nested/Deep.txt" },
        { "subfolders in the name", "de", "Sub/Nested/Deep", "txt", "", "Resources/Sub/Nested/Deep.txt" },
        { "a folder is a resource", "de", "Nested", "", "Sub", "Resources/Sub/Nested" },
        { "link inside the bundle", "de", "alias", "txt", "", "Resources/alias.txt" },
        { "missing", "de", "Missing", "txt", "", "" },
        { "wrong type", "de", "Greeting", "png", "", "" },
        { "wrong folder", "de", "Deep", "txt", "Sub", "" },
        { "empty name", "de", "", "txt", "", "" },
    };
    auto made = bundle();
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        setLanguage(row.languages);
        EXPECT_EQ(relative(made->pathForResource(row.resource, row.type, row.directory)), row.expected);
    }
    setLanguage("de");
    EXPECT_EQ(made->pathForResource("Greeting", "txt"), made->pathForResource("Greeting", "txt", ""));

    // Written after the bundle has already been searched, and still found by the next lookup.
    m_dir.write("App/Resources/Read Me#1.txt", "x");
    // The space becomes %20 and the number sign %23; left as it is, the latter would begin a URL's
    // fragment.
    EXPECT_EQ(made->URLForResource("Read Me#1", "txt"),
        "file://" + fs::canonical(resources()).string() + "/Read%20Me%231.txt");
    EXPECT_EQ(made->URLForResource("Missing", "txt"), "");
}

// Naming a localization limits the search to that one folder, whatever the language setting says.
// An empty name finds nothing; it does not mean "any localization". The last two rows name a
// folder where secret.txt does exist, so only a refusal of such names gives the empty answer.
TEST_F(BundleTest, ResourceInOneLocalization)
{
    struct Row {
        const char* resource;
        const char* type;
        const char* localization;
        const char* expected;
    };
    static constexpr Row rows[] = {
        { "Greeting", "txt", "de", "Resources/de.lproj/Greeting.txt" },
        { "Greeting", "txt", "en", "Resources/en.lproj/Greeting.txt" },
        { "EnOnly", "txt", "de", "" }, // no fallback to other localizations
        { "Shared", "txt", "en", "" }, // nor to unlocalised resources
        { "Greeting", "txt", "xx", "" },
        { "Greeting", "txt", "", "" },
        { "secret", "txt", "../../outside", "" },
        { "secret", "txt", "../../outside/", "" },
    };
    setLanguage("de");
    auto made = bundle();
    for (auto& row : rows) {
        SCOPED_TRACE(std::string(row.resource) + " in " + row.localization);
        EXPECT_EQ(relative(made->pathForResource(row.resource, row.type, "", row.localization)), row.expected);
    }
}

// Files of one name count once, and the place searched first keeps the name. Capitals sort before
// small letters, which puts Shared.txt ahead of alias.txt.
TEST_F(BundleTest, AllResourcesOfAType)
{
    setLanguage("de");
    auto made = bundle();
    // Sorted per folder; Greeting.txt of "en" is hidden by that of "de"; the escaping link is left out.
    EXPECT_EQ(relative(made->pathsForResourcesOfType("txt")),
        (std::vector<std::string> { "Resources/Shared.txt", "Resources/alias.txt", "Resources/de.lproj/Greeting.txt",
            "Resources/en.lproj/EnOnly.txt", "Resources/Base.lproj/Menu.txt" }));
    // The Icon.png of "de" is hidden by the unlocalised one.
    EXPECT_EQ(relative(made->pathsForResourcesOfType("png")), (std::vector<std::string> { "Resources/Icon.png" }));
    // A type may be written with its dot here too.
    EXPECT_EQ(relative(made->pathsForResourcesOfType(".txt", "Sub/Nested")),
        (std::vector<std::string> { "Resources/Sub/Nested/Deep.txt" }));
    // With no type, folders count as well. The listing stays at one level: Nested appears, but not
    // the Deep.txt inside it.
    EXPECT_EQ(
        relative(made->pathsForResourcesOfType("", "Sub")), (std::vector<std::string> { "Resources/Sub/Nested" }));
    EXPECT_TRUE(made->pathsForResourcesOfType("pdf").empty());

    // Every type: the .lproj folders are structure, not resources.
    for (auto& path : relative(made->pathsForResourcesOfType("")))
        EXPECT_FALSE(path.ends_with(".lproj")) << path;
    // When asked for by type, the .lproj folders are listed, all four of them and not just those
    // of the current language.
    EXPECT_EQ(relative(made->pathsForResourcesOfType("lproj")),
        (std::vector<std::string> {
            "Resources/Base.lproj", "Resources/de.lproj", "Resources/en.lproj", "Resources/fr_CA.lproj" }));
}

TEST_F(BundleTest, TraversalNeverLeavesTheBundle)
{
    struct Row {
        const char* name;
        // Views keep their length, so a NUL in the middle of a row's text reaches the bundle. A
        // plain char pointer would end there and test something else.
        std::string_view resource;
        std::string_view type;
        std::string_view directory;
    };
    using namespace std::string_view_literals;
    // Names a file that exists inside the bundle once ".txt" is added, so the empty answer comes
    // from the path being absolute and not from a missing file.
    const std::string absolute = resources().string() + "/Shared";
    // Many rows point at something that exists, such as outside/secret.txt, because a missing
    // target would give an empty answer anyway and prove nothing. "Shared" with the type "txt\0"
    // would match Shared.txt if the text were cut at the NUL.
    const Row rows[] = {
        { "parent in the name", "../../outside/secret", "txt", "" },
        { "parent after a folder", "Sub/../../../outside/secret", "txt", "" },
        { "parent alone", "..", "", "" },
        { "absolute name", "/etc/passwd", "", "" },
        { "absolute name of an existing resource", absolute, "txt", "" },
        { "NUL in the name", "Shared.txt\0../x"sv, "", "" },
        { "NUL in the type", "Shared", "txt\0"sv, "" },
        { "slash in the type", "Shared", "txt/../../../outside/secret.txt", "" },
        { "parent folder", "secret", "txt", "../../outside" },
        { "parent inside a nested folder", "secret", "txt", "Sub/../../../outside" },
        { "absolute folder", "passwd", "", "/etc" },
        { "NUL in the folder", "Deep", "txt", "Sub\0/Nested"sv },
        { "link to a file outside", "secret-link", "txt", "" },
        { "linked folder outside, in the name", "escape/secret", "txt", "" },
        { "linked folder outside, as the folder", "secret", "txt", "escape" },
        { "the resources folder itself", ".", "", "" },
    };
    setLanguage("de");
    auto made = bundle();
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(made->pathForResource(row.resource, row.type, row.directory), "");
        // The search in a named localization is a separate way in and has to refuse the same rows.
        EXPECT_EQ(made->pathForResource(row.resource, row.type, row.directory, "de"), "");
    }
    EXPECT_TRUE(made->pathsForResourcesOfType("txt", "escape").empty());
    EXPECT_TRUE(made->pathsForResourcesOfType("txt", "../../outside").empty());
    EXPECT_TRUE(made->pathsForResourcesOfType("txt", "/etc").empty());
    // Getting the key back means the table was not read; its text would have been "leaked".
    EXPECT_EQ(made->localizedStringForKey("Hello", "", "../../outside/secret"), "Hello");
    EXPECT_EQ(made->localizedStringForKey("Hello", "", "secret", "../../outside"), "Hello");
    // The name "xx" is harmless in itself. Only following the link shows that the folder lies
    // elsewhere, so checking the name for ".." would not be enough here.
    fs::create_directory_symlink("../../outside", resources() / "xx.lproj");
    EXPECT_EQ(made->localizedStringForKey("Hello", "", "secret", "xx"), "Hello");
    EXPECT_EQ(made->pathForResource("secret", "txt", "", "xx"), "");
}

TEST_F(BundleTest, ResourcesFolderLinkedOutsideIsNotUsed)
{
    m_dir.write("Linked/Thing.txt", "x");
    // The target counts from Linked, so it leads to the outside folder next to it.
    fs::create_directory_symlink("../outside", m_dir / "Linked/Resources");
    auto linked = plat::Bundle::bundleWithPath((m_dir / "Linked").string());
    // The linked folder is passed over, and the bundle folder takes its place as for a bundle
    // without Resources.
    EXPECT_EQ(linked->resourcePath(), linked->bundlePath());
    // Naming the linked folder as a subfolder must not reach it either.
    EXPECT_EQ(linked->pathForResource("secret", "txt", "Resources"), "");
    // The bundle's own files are still found.
    EXPECT_NE(linked->pathForResource("Thing", "txt"), "");
}

TEST_F(BundleTest, PreferredLocalizations)
{
    auto made = bundle();
    // Lists the .lproj folders present, sorted and including Base, whatever the language.
    EXPECT_EQ(made->localizations(), (std::vector<std::string> { "Base", "de", "en", "fr_CA" }));
    EXPECT_EQ(made->developmentLocalization(), "en");

    struct Row {
        const char* languages;
        std::vector<std::string> expected;
    };
    // Matching ignores case and takes "-" like "_". The development region appears only when
    // nothing else matches: "de" gives just "de", without "en". The lookups that fall back to "en"
    // therefore add it as a step of their own.
    const Row rows[] = {
        { "de", { "de" } }, { "de_DE", { "de" } }, { "de-DE", { "de" } }, { "fr_CA:de", { "fr_CA", "de" } },
        { "fr", { "fr_CA" } }, // another region of the language
        { "FR_ca", { "fr_CA" } }, { "ja:en", { "en" } }, { "ja", { "en" } }, // nothing matches: the development region
        { "", { "en" } }, // no setting: "en"
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.languages);
        setLanguage(row.languages);
        // Answers use the spelling of the folder, so "FR_ca" comes back as "fr_CA".
        EXPECT_EQ(made->preferredLocalizations(), row.expected);
    }
}

TEST_F(BundleTest, LanguageNamedLocalizations)
{
    // Here the folders and the development region carry language names instead of codes.
    writeInfo(m_dir / "Old", { { "CFBundleDevelopmentRegion", "English" } }, plat::PropertyList::Format::XML);
    m_dir.write("Old/Resources/English.lproj/Localizable.strings", "\"Hello\" = \"Hello\";\n");
    m_dir.write("Old/Resources/German.lproj/Localizable.strings", "\"Hello\" = \"Guten Tag\";\n");
    auto old = plat::Bundle::bundleWithPath((m_dir / "Old").string());
    // Two steps are needed: "de_AT" is reduced to "de", and that has to match the folder called
    // German.
    setLanguage("de_AT");
    EXPECT_EQ(old->preferredLocalizations(), (std::vector<std::string> { "German" }));
    EXPECT_EQ(old->localizedStringForKey("Hello", "", ""), "Guten Tag");
    // With no match the development region answers, again under its folder's name.
    setLanguage("ja");
    EXPECT_EQ(old->preferredLocalizations(), (std::vector<std::string> { "English" }));
}

// An empty table name stands for Localizable. When no table has the key, the given value is
// returned, or the key itself if that value is empty: "Nope" with "Fallback" gives "Fallback", and
// without it "Nope".
TEST_F(BundleTest, LocalizedStrings)
{
    struct Row {
        const char* name;
        const char* languages;
        const char* key;
        const char* value;
        const char* table;
        const char* expected;
    };
    static constexpr Row rows[] = {
        { "preferred localization", "de", "Hello", "", "", "Hallo" },
        { "default table by name", "de", "Hello", "", "Localizable", "Hallo" },
        { "region to language", "de_CH", "Hello", "", "", "Hallo" },
        { "first preferred", "fr_CA:de", "Hello", "", "", "Allô" },
        { "falls through to development", "de", "OnlyEnglish", "", "", "Only in English" },
        { "missing key gives the value", "de", "Nope", "Fallback", "", "Fallback" },
        { "missing key without value gives the key", "de", "Nope", "", "", "Nope" },
        { "missing table is empty", "de", "Hello", "", "Absent", "Hello" },
        { "missing table with value", "de", "Hello", "Value", "Absent", "Value" },
        { "unlocalised table", "de", "Copy", "", "Commands", "Copy Everything" },
        { "development when nothing matches", "ja", "Hello", "", "", "Hello there" },
    };
    auto made = bundle();
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before every lookup, since a table already read for one language must not answer for
        // the next.
        setLanguage(row.languages);
        EXPECT_EQ(made->localizedStringForKey(row.key, row.value, row.table), row.expected);
    }

    // One localization only: no fallback to others or to the unlocalised table.
    EXPECT_EQ(made->localizedStringForKey("Hello", "", "", "en"), "Hello there");
    EXPECT_EQ(made->localizedStringForKey("OnlyEnglish", "", "", "de"), "OnlyEnglish");
    EXPECT_EQ(made->localizedStringForKey("Copy", "x", "Commands", "de"), "x");
}

TEST_F(BundleTest, StringTablesAreReadOnce)
{
    setLanguage("de");
    auto made = bundle();
    EXPECT_EQ(made->localizedStringForKey("Hello", "", ""), "Hallo");
    // Asks for a table that does not exist yet, so that its absence is remembered as well.
    EXPECT_EQ(made->localizedStringForKey("Later", "", "Absent"), "Later");
    // Changes one table and creates the other behind the bundle's back. Both later answers must be
    // the earlier ones, "Hallo" and the bare key.
    m_dir.write("App/Resources/de.lproj/Localizable.strings", "\"Hello\" = \"Servus\";\n");
    m_dir.write("App/Resources/de.lproj/Absent.strings", "\"Later\" = \"Später\";\n");
    EXPECT_EQ(made->localizedStringForKey("Hello", "", ""), "Hallo");
    EXPECT_EQ(made->localizedStringForKey("Later", "", "Absent"), "Later");
}

TEST_F(BundleTest, UnreadableTableIsEmptyAndLoggedOnce)
{
    // The pair breaks off before its value, so the table cannot be parsed.
    std::string path = fs::canonical(m_dir.write("App/Resources/de.lproj/Broken.strings", "\"Hello\" = ")).string();
    plat::Error error;
    // Loading it here yields the exact message that the bundle is expected to log.
    ASSERT_FALSE(plat::StringsTable::load(path, &error));
    auto made = bundle();
    m_log.expect("Bundle: " + error.localizedDescription());
    setLanguage("de");
    EXPECT_EQ(made->localizedStringForKey("Hello", "", "Broken"), "Hello");
    EXPECT_EQ(made->localizedStringForKey("Hello", "Value", "Broken"), "Value");
    // Two lookups but one line: the failed table is kept as an empty one and not read again.
    EXPECT_EQ(m_log.lines().size(), 1u);
}

TEST_F(BundleTest, MainBundleAndIdentifiers)
{
    // On Linux this link leads to the running program, whose folder is the main bundle unless
    // another is set.
    auto executable = fs::canonical("/proc/self/exe");
    ASSERT_TRUE(plat::Bundle::mainBundle());
    EXPECT_EQ(plat::Bundle::mainBundle()->bundlePath(), executable.parent_path().string());

    writeInfo(m_dir / "Host", { { "CFBundleIdentifier", "org.example.MainProbe" } }, plat::PropertyList::Format::XML);
    writeInfo(
        m_dir / "Plugin", { { "CFBundleIdentifier", "org.example.PluginProbe" } }, plat::PropertyList::Format::XML);
    auto host = plat::Bundle::bundleWithPath((m_dir / "Host").string());
    // From here on host answers for the main bundle, also as the fallback in the rows below.
    plat::Bundle::setMainBundle(host);
    EXPECT_EQ(plat::Bundle::mainBundle(), host);
    EXPECT_EQ(plat::Bundle::bundleWithIdentifier("org.example.MainProbe"), host);
    EXPECT_FALSE(plat::Bundle::bundleWithIdentifier("org.example.PluginProbe")); // not made yet
    auto plugin = plat::Bundle::bundleWithPath((m_dir / "Plugin").string());
    EXPECT_EQ(plat::Bundle::bundleWithIdentifier("org.example.PluginProbe"), plugin);
    // An empty identifier matches no bundle, not even one that has none.
    EXPECT_FALSE(plat::Bundle::bundleWithIdentifier(""));
    EXPECT_FALSE(plat::Bundle::bundleWithIdentifier("org.example.Nowhere"));
    EXPECT_EQ(plat::Bundle::bundleWithIdentifier(plat::Bundle::FrameworkIdentifier), plat::Bundle::frameworkBundle());

    struct Row {
        // One row fills this from FrameworkIdentifier.data(), so that text has to end with a NUL.
        const char* identifier;
        plat::Ref<plat::Bundle> expected;
    };
    // A class with no identifier, or with one that no bundle carries, belongs to the main bundle,
    // which is host at this point.
    const Row rows[] = {
        { "", host },
        { "org.example.PluginProbe", plugin },
        { "org.example.Nowhere", host },
        { plat::Bundle::FrameworkIdentifier.data(), plat::Bundle::frameworkBundle() },
    };
    const plat::Class& cls = BundleProbe::staticClass();
    for (auto& row : rows) {
        SCOPED_TRACE(row.identifier);
        cls.setBundleIdentifier(row.identifier);
        EXPECT_EQ(plat::Bundle::bundleForClass(cls), row.expected);
    }
    // The class object outlives the test, so its identifier is cleared again.
    cls.setBundleIdentifier({});

    // Null brings back the program's own folder, and keeps host from staying the main bundle for
    // later tests.
    plat::Bundle::setMainBundle(nullptr);
    EXPECT_EQ(plat::Bundle::mainBundle()->bundlePath(), executable.parent_path().string());
}

// Of two bundles with one identifier the first made answers, also when another thread made it
// (and whatever their paths).
TEST_F(BundleTest, FirstMadeOfOneIdentifierAnswers)
{
    // The bundle made first has the name that sorts last, so an answer chosen by path order would
    // be Alpha and fail the test.
    writeInfo(m_dir / "Zeta", { { "CFBundleIdentifier", "org.example.Twin" } }, plat::PropertyList::Format::XML);
    writeInfo(m_dir / "Alpha", { { "CFBundleIdentifier", "org.example.Twin" } }, plat::PropertyList::Format::XML);
    auto probe = BundleProbe::create(); // this thread's objects come before the other thread's
    plat::Ref<plat::Bundle> first;
    // Joining at once settles the order: Zeta is complete before Alpha is begun, and first can be
    // read without a lock.
    std::thread([&] { first = plat::Bundle::bundleWithPath((m_dir / "Zeta").string()); }).join();
    auto second = plat::Bundle::bundleWithPath((m_dir / "Alpha").string());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(plat::Bundle::bundleWithIdentifier("org.example.Twin"), first);
}

TEST_F(BundleTest, FrameworkBundle)
{
    // The tests run with HALCYON_RESOURCES naming the repository's Resources folder; the source
    // tree's folder is also the last fallback.
    plat::Bundle::setFrameworkBundle(nullptr);
    auto framework = plat::Bundle::frameworkBundle();
    ASSERT_TRUE(framework);
    EXPECT_EQ(framework->bundleIdentifier(), plat::Bundle::FrameworkIdentifier);
    EXPECT_EQ(framework->objectForInfoDictionaryKey("CFBundleName"), plat::Value("Halcyon"));
    EXPECT_EQ(framework->objectForInfoDictionaryKey("CFBundleShortVersionString"), plat::Value("0.1.0"));
    // The framework's folder is itself the resources folder, with no Resources inside.
    EXPECT_EQ(framework->resourcePath(), framework->bundlePath());
    // Checked only when the variable is set and not empty; otherwise the folder came from a
    // fallback.
    if (const char* setting = std::getenv("HALCYON_RESOURCES"); setting && *setting) {
        EXPECT_EQ(framework->bundlePath(), fs::canonical(setting).string());
    }
    EXPECT_EQ(plat::Bundle::frameworkBundle(), framework); // kept

    {
        test::ScopedEnv setting("HALCYON_RESOURCES", app().c_str());
        EXPECT_EQ(plat::Bundle::frameworkBundle(), framework); // found once
        // Forgets the bundle found so far, so that the next call searches again and sees the
        // changed variable.
        plat::Bundle::setFrameworkBundle(nullptr);
        // The folder named by the variable is taken although its identifier is that of App and not
        // the framework's.
        EXPECT_EQ(plat::Bundle::frameworkBundle(), bundle());
    }
    {
        test::ScopedEnv setting("HALCYON_RESOURCES", (m_dir / "missing").c_str());
        plat::Bundle::setFrameworkBundle(nullptr);
        // A setting that leads nowhere is passed over for the next candidate, which the identifier
        // below confirms to be the real framework bundle.
        ASSERT_TRUE(plat::Bundle::frameworkBundle());
        EXPECT_EQ(plat::Bundle::frameworkBundle()->bundleIdentifier(), plat::Bundle::FrameworkIdentifier);
    }
    // Stands after the blocks, when the variable has its former value again, so the next search in
    // this process does not start from a test folder.
    plat::Bundle::setFrameworkBundle(nullptr);
}

TEST_F(BundleTest, LoadingIsRecorded)
{
    auto made = bundle();
    EXPECT_FALSE(made->isLoaded());
    // App holds nothing but resources, and loading it still succeeds.
    EXPECT_TRUE(made->load());
    EXPECT_TRUE(made->isLoaded());
    // Asking for the same path gives the same object, so the loaded state is seen by everyone who
    // holds the bundle.
    EXPECT_TRUE(bundle()->isLoaded());
}

} // namespace
