/*
 * Checks the layered defaults store against real files in a temporary folder: lookup order,
 * persistence, failure handling and change notifications. The fixture's make() builds separate
 * stores over one folder, so one can write while another shows what reached the disk. Changes stay
 * in memory until synchronize() writes the domain's plist file, and a store that has already read
 * a domain needs reload() to see them. A file that cannot be parsed is moved aside, whereas one
 * that cannot be read, or a domain name unfit for a file, leaves the domain in memory only.
 */
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/NotificationCenter.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::Dictionary;
using plat::UserDefaults;
using plat::Value;

constexpr const char* AppDomain = "com.example.host";

class UserDefaultsTest : public ::testing::Test {
protected:
    // Each call returns an independent store on the same domain and folder. Tests use a second one
    // to look at the files without the first one's memory.
    plat::Ref<UserDefaults> make(std::vector<std::string> arguments = {}) const
    {
        return UserDefaults::create(AppDomain, folder(), std::move(arguments));
    }
    std::string folder() const { return (dir / "defaults").string(); }
    std::string pathOf(std::string_view domain) const { return folder() + "/" + std::string(domain) + ".plist"; }
    // A failed ASSERT returns from this helper only, not from the calling test, which then carries
    // on without the file.
    void writeDomain(std::string_view domain, const Value& root) const
    {
        fs::create_directories(folder());
        ASSERT_TRUE(plat::PropertyList::writeFile(pathOf(domain), root, plat::PropertyList::Format::Binary));
    }
    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        for (auto& entry : fs::directory_iterator(folder()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no specified order, so the names are sorted to make results
        // comparable.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Members are destroyed in reverse order, so the folder outlives the log capture.
    test::TempDir dir;
    test::LogCapture log;
};

} // namespace

TEST_F(UserDefaultsTest, DomainsAreSearchedArgumentApplicationGlobalRegistration)
{
    // Each key is named after the domains that hold it, and each value after the domain it came
    // from, so a wrong lookup shows which domain answered.
    writeDomain(UserDefaults::GlobalDomain,
        Dictionary { { "all", "global" }, { "appGlobalReg", "global" }, { "globalReg", "global" } });
    auto defaults = make({ "-all", "argument" });
    // setObject() writes to the application domain even when an argument hides the key, so "all"
    // still reads as "argument" afterwards.
    defaults->setObject("application", "all");
    defaults->setObject("application", "appGlobalReg");
    defaults->registerDefaults({ { "all", "registration" }, { "appGlobalReg", "registration" },
        { "globalReg", "registration" }, { "reg", "registration" } });

    struct Row {
        const char* name;
        const char* key;
        const char* expected; // null: absent
    };
    static constexpr Row rows[] = {
        { "argument over every other domain", "all", "argument" },
        { "application over global and registration", "appGlobalReg", "application" },
        { "global over registration", "globalReg", "global" },
        { "registration alone", "reg", "registration" },
        { "in no domain", "none", nullptr },
    };
    Dictionary merged = defaults->dictionaryRepresentation();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null expectation becomes a null Value, which is what objectForKey() returns for a key
        // found in no domain.
        Value expected = row.expected ? Value(row.expected) : Value();
        EXPECT_EQ(defaults->objectForKey(row.key), expected);
        EXPECT_EQ(merged.contains(row.key), row.expected != nullptr);
        if (row.expected) {
            EXPECT_EQ(merged[row.key], expected) << "the merged view agrees with reads";
        }
    }

    // Removing from the application domain uncovers the next domain.
    defaults->removeObjectForKey("appGlobalReg");
    EXPECT_EQ(defaults->objectForKey("appGlobalReg"), Value("global"));
    EXPECT_FALSE(defaults->persistentDomainForName(AppDomain)->contains("appGlobalReg"));
}

TEST_F(UserDefaultsTest, ArgumentsGiveStringsForSingleDashKeysWithAValue)
{
    // Read left to right, "-Alpha" takes "1"; the double-dash argument is skipped; "-Beta" takes
    // "-two" although that starts with a dash; a lone "-" names no key, so "loose" is dropped too;
    // "-Trailing" has no value left to take.
    auto defaults = make({ "-Alpha", "1", "--gtest_filter=X", "-Beta", "-two", "-", "loose", "-Trailing" });
    Dictionary expected { { "Alpha", "1" }, { "Beta", "-two" } };
    EXPECT_EQ(defaults->dictionaryRepresentation(), expected);
    EXPECT_TRUE(defaults->objectForKey("Alpha").isString()) << "argument values stay text";
    EXPECT_EQ(defaults->integerForKey("Alpha"), 1);
}

TEST_F(UserDefaultsTest, SynchronisedValuesPersistAcrossAReload)
{
    // Covers containers inside containers, with an integer, a text and a real in one array.
    Dictionary nested { { "inner", Value(plat::Array { 1, "two", 3.5 }) } };
    const Dictionary values {
        { "string", "text" },
        { "integer", -42 },
        { "real", 0.25 },
        { "bool", true },
        { "data", plat::Data { 0, 1, 255 } },
        { "date", plat::Date { 12345.5 } },
        { "dictionary", nested },
    };
    auto writer = make();
    auto reader = make();
    // This read matters for later: it makes the reader load the domain while there is no file, so
    // the writer's values stay invisible to it until reload().
    EXPECT_FALSE(reader->persistentDomainForName(AppDomain)) << "no file yet";

    for (const auto& [key, value] : values)
        writer->setObject(value, key);
    ASSERT_TRUE(writer->synchronize());
    EXPECT_EQ(test::readFile(pathOf(AppDomain)).substr(0, 8), "bplist00");

    EXPECT_TRUE(reader->objectForKey("string").isNull()) << "what was read first stays until reload";
    reader->reload();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        EXPECT_EQ(reader->objectForKey(key), value);
        // Equality alone is too weak here, because numbers of different kinds can be equal: true
        // equals 1. Comparing types catches a bool that comes back as an integer.
        EXPECT_EQ(reader->objectForKey(key).type(), value.type());
    }

    writer->removeObjectForKey("string");
    writer->setObject(7, "integer");
    ASSERT_TRUE(writer->synchronize());
    // The unsaved "string" has to vanish, and "integer" has to go from the -42 loaded earlier to
    // the 7 now on disk, so reload() must both drop memory and read again.
    reader->setObject("unsaved", "string");
    reader->reload();
    EXPECT_TRUE(reader->objectForKey("string").isNull()) << "reload drops changes not synchronised";
    EXPECT_EQ(reader->integerForKey("integer"), 7);
}

TEST_F(UserDefaultsTest, ADomainFileThatIsALinkIsWrittenThroughIt)
{
    fs::create_directories(folder());
    fs::create_directories(dir / "kept");
    ASSERT_TRUE(plat::PropertyList::writeFile(
        (dir / "kept" / "host.plist").string(), Dictionary { { "Alpha", 1 } }, plat::PropertyList::Format::Binary));
    // A relative link target is resolved from the folder holding the link, so from "defaults" it
    // leads up and into "kept".
    fs::create_symlink("../kept/host.plist", pathOf(AppDomain));
    auto defaults = make();
    EXPECT_EQ(defaults->integerForKey("Alpha"), 1);
    defaults->setObject(2, "Alpha");
    ASSERT_TRUE(defaults->synchronize());
    // Replacing the path by a rename would leave a plain file here and the old contents in "kept".
    // The link has to survive and its target has to change.
    EXPECT_TRUE(fs::is_symlink(pathOf(AppDomain)));
    auto written = plat::PropertyList::readFile((dir / "kept" / "host.plist").string());
    ASSERT_TRUE(written);
    EXPECT_EQ((*written)["Alpha"].integerValue(), 2);

    // Damaged, the file linked to is moved aside beside itself, and the link is written through.
    ASSERT_TRUE(plat::writeFileAtomically((dir / "kept" / "host.plist").string(), std::string_view("damaged")));
    // A new store is needed, since the first one already holds the domain in memory and would not
    // look at the damaged bytes.
    auto reading = make();
    EXPECT_TRUE(reading->objectForKey("Alpha").isNull());
    ASSERT_EQ(log.lines().size(), 1u);
    log.clear();
    // The link dangles now that its target has been renamed. is_symlink() looks at the link
    // itself, so it still answers true.
    EXPECT_TRUE(fs::is_symlink(pathOf(AppDomain)));
    std::vector<std::string> kept;
    for (auto& entry : fs::directory_iterator(dir / "kept"))
        kept.push_back(entry.path().filename().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].rfind("host.plist.damaged-", 0), 0u) << kept[0];
    reading->setObject(3, "Alpha");
    // Writing has to create the missing target anew through the dangling link, not put a file in
    // the link's place.
    ASSERT_TRUE(reading->synchronize());
    EXPECT_TRUE(fs::is_symlink(pathOf(AppDomain)));
    EXPECT_EQ(
        plat::PropertyList::readFile((dir / "kept" / "host.plist").string())->dictionaryValue().at("Alpha"), Value(3));
}

TEST_F(UserDefaultsTest, PersistentDomainsAreReadSetAndRemovedByName)
{
    auto defaults = make();
    defaults->setPersistentDomain({ { "PreferredLanguages", plat::Array { "fr", "en" } } }, UserDefaults::GlobalDomain);
    ASSERT_TRUE(defaults->synchronize());
    EXPECT_TRUE(fs::exists(pathOf(UserDefaults::GlobalDomain)));
    // The application domain has no such key, so the lookup falls through to the global domain
    // just set.
    EXPECT_EQ(defaults->arrayForKey("PreferredLanguages"), (plat::Array { "fr", "en" }));

    defaults->setObject("value", "key");
    ASSERT_TRUE(defaults->synchronize());
    // Unlike setObject(), removal of a domain acts on the disk without waiting for synchronize().
    ASSERT_TRUE(defaults->removePersistentDomainForName(AppDomain));
    EXPECT_FALSE(fs::exists(pathOf(AppDomain))) << "the file goes at once";
    EXPECT_FALSE(defaults->persistentDomainForName(AppDomain));
    EXPECT_TRUE(defaults->objectForKey("key").isNull());
    EXPECT_TRUE(defaults->removePersistentDomainForName(AppDomain)) << "nothing left to remove is no failure";

    // A store without any memory of the removed domain confirms that the removal was on disk and
    // touched that domain alone.
    auto fresh = make();
    EXPECT_FALSE(fresh->persistentDomainForName(AppDomain));
    EXPECT_TRUE(fresh->persistentDomainForName(UserDefaults::GlobalDomain)) << "other domains stay";
}

TEST_F(UserDefaultsTest, DamagedFileIsMovedAsideAndNeverOverwritten)
{
    // This is a well-formed list with the wrong kind of root, so parsing succeeds and the refusal
    // has to come from the root check.
    auto arrayRoot = plat::PropertyList::write(Value(plat::Array { 1, 2 }), plat::PropertyList::Format::Binary);
    ASSERT_TRUE(arrayRoot);
    struct Row {
        const char* name;
        std::string domain;
        std::string bytes;
    };
    // The rows cover both ways to be refused: bytes that do not parse, and a root that is not a
    // dictionary. The array row is copied by iterators so that zero bytes in the binary form do
    // not cut it short.
    const Row rows[] = {
        { "not a property list", AppDomain, "this is not a property list" },
        { "truncated binary list", AppDomain, "bplist00\xd1\x01\x02" },
        { "empty file", AppDomain, "" },
        { "root is an array", AppDomain, std::string(arrayRoot->begin(), arrayRoot->end()) },
        { "global domain", std::string(UserDefaults::GlobalDomain), "<plist><dict><key>a</key>" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starting from an empty folder keeps files set aside by an earlier row out of the count
        // below.
        fs::remove_all(folder());
        fs::create_directories(folder());
        std::string path = pathOf(row.domain);
        ASSERT_TRUE(plat::writeFileAtomically(path, row.bytes));

        auto defaults = make();
        // Clearing after make() and before the first read means the warning has to come from that
        // read, not from creating the store.
        log.clear();
        EXPECT_TRUE(defaults->objectForKey("a").isNull());
        EXPECT_EQ(defaults->persistentDomainForName(row.domain), std::nullopt) << "the domain starts empty";

        auto names = filesInFolder();
        // Exactly one file shows that the damaged one was renamed rather than copied: nothing is
        // left under the original name.
        ASSERT_EQ(names.size(), 1u);
        std::string aside = folder() + "/" + names[0];
        EXPECT_EQ(names[0].rfind(row.domain + ".plist.damaged-", 0), 0u) << names[0];
        EXPECT_EQ(test::readFile(aside), row.bytes) << "kept byte for byte";

        plat::Error parseError;
        plat::Data bytes(row.bytes.begin(), row.bytes.end());
        // The same bytes are parsed here to obtain the parser's own message, so the expected line
        // does not repeat its wording. Only the array row parses, and it gets the fixed reason
        // about its root.
        auto parsed = plat::PropertyList::read(bytes, nullptr, &parseError);
        std::string reason = parsed ? "its root is array, not a dictionary" : parseError.localizedDescription();
        std::string line = "WARNING: the user defaults file \"" + path + "\" is damaged (" + reason
            + "); it was moved to \"" + aside + "\" and the domain starts empty";
        EXPECT_EQ(log.lines(), std::vector<std::string> { line }) << "logged once";
        log.expect(line);

        // After the move the domain is usable again: the new contents go to the original name, the
        // file set aside keeps its bytes, and another store reads the new value.
        defaults->setPersistentDomain({ { "a", "fresh" } }, row.domain);
        ASSERT_TRUE(defaults->synchronize());
        EXPECT_EQ(test::readFile(aside), row.bytes);
        EXPECT_EQ(make()->persistentDomainForName(row.domain), (Dictionary { { "a", "fresh" } }));
    }
}

TEST_F(UserDefaultsTest, UnreadableFileIsKeptInMemoryAndLeftAlone)
{
    // A folder where the file should be cannot be read, nor moved over without loss.
    std::string path = pathOf(AppDomain);
    fs::create_directories(fs::path(path) / "inside");
    log.expect("WARNING: the user defaults domain \"com.example.host\" is kept in memory only: "
        + plat::posixError(EISDIR, path, "Cannot read").localizedDescription());

    auto defaults = make();
    defaults->setObject("memory", "key");
    EXPECT_EQ(defaults->stringForKey("key"), "memory");
    plat::Error error;
    // The value is readable from memory, yet saving has to report the failure with the code of the
    // original read error. The folder's contents must still be there afterwards.
    EXPECT_FALSE(defaults->synchronize(&error));
    EXPECT_EQ(error.code(), EISDIR);
    EXPECT_TRUE(fs::is_directory(fs::path(path) / "inside"));
    EXPECT_EQ(log.lines().size(), 1u) << "warned once, not again at synchronize";
}

TEST_F(UserDefaultsTest, DomainNamesNeverLeaveTheFolder)
{
    struct Row {
        const char* name;
        const char* domain;
    };
    // Appending ".plist" to "../escape" inside the "defaults" folder would name "escape.plist" one
    // level up, which is why the checks below look there.
    static constexpr Row rows[] = {
        { "parent path", "../escape" },
        { "nested path", "a/b" },
        { "dot dot", ".." },
        { "empty", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        log.expect("WARNING: the user defaults domain \"" + std::string(row.domain) + "\" is kept in memory only: "
            + plat::posixError(EINVAL, row.domain, "Not usable as a file name").localizedDescription());
        // make() fixes the domain name, so the store is created directly here.
        auto defaults = UserDefaults::create(row.domain, folder());
        defaults->setObject("value", "key");
        EXPECT_EQ(defaults->stringForKey("key"), "value");
        EXPECT_FALSE(defaults->synchronize());
        EXPECT_FALSE(fs::exists(dir / "escape.plist"));
        EXPECT_FALSE(fs::exists(dir / "escape"));
    }
}

TEST_F(UserDefaultsTest, TypedReadingsOfStringsAndNumbers)
{
    // One stored value and what each typed getter makes of it; an empty text means that
    // stringForKey() has no answer, which differs from the empty string.
    struct Row {
        const char* name;
        Value value;
        bool boolean;
        std::int64_t integer;
        double real;
        std::optional<std::string> text;
    };
    // Words and digits follow separate rules: "YES" is true yet counts as 0. Text is read up to
    // the first character that does not fit, so "  42abc" gives 42, while stringForKey() returns
    // it unchanged. Reals lose their fraction toward zero, so -2.5 becomes -2. Data and arrays
    // give neutral results, even an array holding "YES".
    const Row rows[] = {
        { "YES", "YES", true, 0, 0, "YES" },
        { "NO", "NO", false, 0, 0, "NO" },
        { "true", "true", true, 0, 0, "true" },
        { "zero text", "0", false, 0, 0, "0" },
        { "leading blanks and junk", "  42abc", true, 42, 42, "  42abc" },
        { "signed text", "-7", true, -7, -7, "-7" },
        { "real text", "3.9", true, 3, 3.9, "3.9" },
        { "empty text", "", false, 0, 0, "" },
        { "real number", 2.5, true, 2, 2.5, "2.5" },
        { "negative real truncates", -2.5, true, -2, -2.5, "-2.5" },
        { "bool number", true, true, 1, 1, "1" },
        { "integer zero", 0, false, 0, 0, "0" },
        { "data", plat::Data { 1 }, false, 0, 0, std::nullopt },
        { "array", plat::Array { "YES" }, false, 0, 0, std::nullopt },
        { "absent", Value(), false, 0, 0, std::nullopt },
    };
    auto defaults = make();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        defaults->setObject(row.value, "key");
        EXPECT_EQ(defaults->boolForKey("key"), row.boolean);
        EXPECT_EQ(defaults->integerForKey("key"), row.integer);
        EXPECT_DOUBLE_EQ(defaults->doubleForKey("key"), row.real);
        EXPECT_EQ(defaults->stringForKey("key"), row.text);
    }

    // Getters for containers and data do not convert: a value of another kind gives an empty
    // optional.
    defaults->setObject(plat::Data { 9 }, "key");
    EXPECT_EQ(defaults->dataForKey("key"), plat::Data { 9 });
    EXPECT_EQ(defaults->arrayForKey("key"), std::nullopt);
    EXPECT_EQ(defaults->dictionaryForKey("key"), std::nullopt);

    auto fromArguments = make({ "-Flag", "YES", "-Count", "12" });
    EXPECT_TRUE(fromArguments->boolForKey("Flag"));
    EXPECT_EQ(fromArguments->stringForKey("Flag"), "YES");
    EXPECT_EQ(fromArguments->integerForKey("Count"), 12);
}

TEST_F(UserDefaultsTest, ChangesPostTheDidChangeNotification)
{
    auto defaults = make();
    auto other = make();
    int count = 0;
    // Registering with defaults as the object limits the count to its own posts, so the last
    // step's change to the other store must not be counted.
    auto token = plat::NotificationCenter::defaultCenter()->addObserver(
        plat::UserDefaultsDidChangeNotification, defaults, [&](const plat::Notification& n) {
            EXPECT_EQ(n.object(), defaults);
            ++count;
        });
    struct Step {
        const char* name;
        std::function<void()> change;
        int posts;
    };
    // The order matters, as steps build on the state left by earlier ones: "same value again"
    // needs the first set, and "remove what is absent" needs the removal before it. In the step
    // with 1 and true the two compare equal, yet the change of type counts, hence two posts.
    // Registering makes "key" readable again but posts nothing.
    const Step steps[] = {
        { "set", [&] { defaults->setObject("a", "key"); }, 1 },
        { "same value again", [&] { defaults->setObject("a", "key"); }, 0 },
        { "same number, other type",
            [&] {
                defaults->setObject(1, "number");
                defaults->setBool(true, "number");
            },
            2 },
        { "remove", [&] { defaults->removeObjectForKey("key"); }, 1 },
        { "remove what is absent", [&] { defaults->removeObjectForKey("key"); }, 0 },
        { "register",
            [&] {
                defaults->registerDefaults({ { "key", "registered" } });
            },
            0 },
        { "replace a domain",
            [&] {
                defaults->setPersistentDomain({ { "g", 1 } }, UserDefaults::GlobalDomain);
            },
            1 },
        { "remove a domain", [&] { defaults->removePersistentDomainForName(UserDefaults::GlobalDomain); }, 1 },
        { "another defaults object", [&] { other->setObject("b", "key"); }, 0 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Resetting per step checks posts made during change() itself, so delivery has to be
        // synchronous.
        count = 0;
        step.change();
        EXPECT_EQ(count, step.posts);
    }
}

TEST_F(UserDefaultsTest, ValuesThatAreNotPropertyListValuesAreRefused)
{
    // Collects the three refusals: a null inside an array, an object as a value, and an object
    // inside a whole domain.
    test::ScopedAssertionRecorder recorder;
    auto defaults = make();
    auto object = plat::NotificationCenter::create();
    defaults->setObject(Value(plat::Array { Value(), 1 }), "key");
    defaults->setObject(Value(object), "key");
    defaults->setPersistentDomain({ { "key", Value(object) } }, AppDomain);
    EXPECT_EQ(recorder.failures().size(), 3u);
    EXPECT_FALSE(defaults->persistentDomainForName(AppDomain));
    // With each change refused there is nothing to save, so synchronize() succeeds and creates no
    // file.
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_FALSE(fs::exists(pathOf(AppDomain)));
}

TEST_F(UserDefaultsTest, DefaultFolderFollowsXdgConfigHome)
{
    // The fallback rows build on this HOME, giving "/home/someone/.config" when XDG_CONFIG_HOME is
    // unset, empty or relative.
    test::ScopedEnv home("HOME", "/home/someone");
    struct Row {
        const char* name;
        const char* xdg;
        const char* expected;
    };
    static constexpr Row rows[] = {
        { "set", "/config/here", "/config/here/halcyon/defaults" },
        { "trailing slash", "/config/here/", "/config/here/halcyon/defaults" },
        { "unset", nullptr, "/home/someone/.config/halcyon/defaults" },
        { "empty", "", "/home/someone/.config/halcyon/defaults" },
        { "relative is ignored", "relative/config", "/home/someone/.config/halcyon/defaults" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::ScopedEnv xdg("XDG_CONFIG_HOME", row.xdg);
        EXPECT_EQ(UserDefaults::defaultFolder(), row.expected);
    }
}

TEST_F(UserDefaultsTest, StandardDefaultsUseTheMainBundleIdentifier)
{
    test::ScopedEnv xdg("XDG_CONFIG_HOME", dir.str().c_str());
    std::string bundlePath = (dir / "Host.app").string();
    dir.write("Host.app/Info.plist",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
        "<key>CFBundleIdentifier</key><string>com.example.standard</string></dict></plist>\n");
    // The main bundle is shared by the whole process, so the current one is held here and put back
    // at the end.
    plat::Ref<plat::Bundle> previous = plat::Bundle::mainBundle();
    plat::Bundle::setMainBundle(plat::Bundle::bundleWithPath(bundlePath));
    // Reset has to follow the bundle and environment changes; a shared store created before them
    // would keep its old domain and folder.
    UserDefaults::resetStandardUserDefaults();

    auto standard = UserDefaults::standardUserDefaults();
    EXPECT_EQ(standard->applicationDomain(), "com.example.standard");
    EXPECT_EQ(standard->folder(), dir.str() + "/halcyon/defaults");
    EXPECT_EQ(UserDefaults::standardUserDefaults(), standard) << "one shared object";
    standard->setObject("kept", "key");
    // No synchronize() is called here, so finding "kept" in the next shared store shows that reset
    // wrote it out.
    UserDefaults::resetStandardUserDefaults();
    // The old store is still held by this test, so its address cannot be reused and the comparison
    // really tells the two apart.
    EXPECT_NE(UserDefaults::standardUserDefaults(), standard);
    EXPECT_EQ(UserDefaults::standardUserDefaults()->stringForKey("key"), "kept") << "reset synchronises first";

    // Drops the store bound to the temporary bundle and folder, so later callers get one made for
    // the restored bundle.
    UserDefaults::resetStandardUserDefaults();
    plat::Bundle::setMainBundle(previous);
}
