/*
 * Exercises a module layout through its whole life: made from a name, read from a property list or
 * a cache entry, edited, cloned, migrated and written back. The helpers build window and pane
 * dictionaries and store them as XML, and they read files back without the layout class, so a test
 * can compare what is on disk with what the object says. The fixture's manager is shared state:
 * its version ends up in what is written, its paths tell a cached layout where its file lies, and
 * its lists record the reported changes. A test therefore has to set the version or path before
 * the call that uses it.
 */
#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutError.h"
#include "LayoutTestSupport.h"
#include "Platform/Display/Headless/HeadlessDisplay.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using plat::Array;
using plat::Dictionary;
using plat::Value;

// Builds a window module in its stored form. Without a screen the WindowScreen key is left out
// altogether, so a window with no screen stored stays distinct from one on screen 0. Submodules
// allow nesting, which the bounds count and the screen check ignores.
Dictionary window(const std::string& frame, std::optional<int> screen = std::nullopt, Array submodules = {})
{
    Dictionary geometry { { "Frame", frame } };
    if (screen)
        geometry["WindowScreen"] = *screen;
    return { { "Class", "HCWindowModule" }, { "Content", Dictionary { { "WindowClass", "HCWindow" } } },
        { "Geometry", geometry }, { "Submodules", submodules } };
}

// Has a frame like window(), but another class and no Content entry. The bounds test relies on
// such a module adding nothing, however large its frame is.
Dictionary pane(const std::string& frame)
{
    return { { "Class", "PaneModule" }, { "Geometry", Dictionary { { "Frame", frame } } } };
}

// Returns the full path even when the write fails. The failure is noted with EXPECT because ASSERT
// can only be used in functions returning void. The name may contain subfolders, as in the
// sublayout test.
std::string writeLayout(const test::TempDir& dir, const std::string& name, const Dictionary& root)
{
    std::string path = (dir / name).string();
    EXPECT_TRUE(plat::PropertyList::writeFile(path, root, plat::PropertyList::Format::XML));
    return path;
}

// Reads the raw file without going through HCModuleLayout. An unreadable file or a root of another
// type gives an empty dictionary, so the caller's comparison fails on the missing key instead of
// dereferencing nothing.
Dictionary readRoot(const std::string& path)
{
    std::optional<Value> root = plat::PropertyList::readFile(path);
    return root && root->isDictionary() ? *root->dictionaryIf() : Dictionary {};
}

// The name has to be one that gives a display name, since the result of create() is dereferenced
// without a check.
plat::Ref<HCModuleLayout> named(const char* name)
{
    return HCModuleLayout::create(*HCModuleLayoutDisplayName::create(name));
}

// Kept in upper case because tests compare it character by character with uuidString() and with
// the text in written files.
const std::string someIdentifier = "5B0E0C8A-3F0B-4D7E-9B43-2A8C6E1F0D11";

// Two screens side by side while a test runs.
class TwoScreens {
public:
    // The second screen starts at an x equal to the width of the first, so a default screen at the
    // origin is touched but not overlapped. Its visible frame gets the same x, or it would stay
    // behind on the first screen. setShared() hands back the former server, which is kept for the
    // destructor.
    TwoScreens()
    {
        auto display = plat::HeadlessDisplay::create();
        plat::ScreenConfiguration second = plat::HeadlessDisplay::defaultScreen();
        second.frame.origin.x = second.visibleFrame.origin.x = second.frame.size.width;
        display->setScreens({ plat::HeadlessDisplay::defaultScreen(), second });
        m_previous = plat::WindowServer::setShared(display);
    }
    // The window server is shared by the whole process, so the former one must return before the
    // next test runs.
    ~TwoScreens() { plat::WindowServer::setShared(m_previous); }

private:
    std::shared_ptr<plat::WindowServer> m_previous;
};

// GoogleTest builds a new fixture for each test, so versions, paths and recorded changes do not
// carry over. Members are destroyed in reverse order: the folder goes first and the manager last,
// after any layouts local to the test.
class HCModuleLayoutTest : public ::testing::Test {
protected:
    test::ScopedLayoutManager manager;
    test::LogCapture log;
    test::TempDir dir;
};

} // namespace

TEST_F(HCModuleLayoutTest, NewLayout)
{
    manager->version = 7;
    plat::Ref<HCModuleLayout> layout = named("Edit/Audio");
    plat::Ref<HCModuleLayout> other = named("Edit/Audio");
    // A slash in the given name becomes a colon in the stored one. Two layouts of the same name
    // still get identifiers of their own.
    EXPECT_EQ(layout->displayName()->stringValue(), "Edit:Audio");
    EXPECT_NE(layout->identifier(), other->identifier());
    EXPECT_FALSE(layout->identifier().isNil());
    EXPECT_EQ(layout->category(), HCModuleLayoutCategoryUser);
    EXPECT_TRUE(layout->canBeDeleted());
    // The layout was read from no file, so its own version is 0. The dictionary below nevertheless
    // says 7, because that entry is taken from the manager.
    EXPECT_EQ(layout->appLayoutVersion(), 0u);
    EXPECT_FALSE(layout->sourceName());
    EXPECT_TRUE(layout->layoutArray().empty());
    // Comparing the whole dictionary also proves which keys are absent: there is no Layouts,
    // Source Name or AdditionalInformations entry until one is set. With no modules to leave out,
    // the cache form is identical.
    const Dictionary expected { { "Display Name", "Edit:Audio" }, { "Identifier", layout->identifier().uuidString() },
        { "Category", 0 }, { "Auto Layout", false }, { "Bounds", "{{0, 0}, {0, 0}}" }, { "App Version", 7 } };
    EXPECT_EQ(layout->dictionary(), expected);
    EXPECT_EQ(layout->cache(), expected);
    EXPECT_EQ(layout->description(),
        plat::format("<HCModuleLayout:%p identifier='%@' displayName='Edit:Audio' sourceName='(null)'>", layout.get(),
            layout->identifier().uuidString()));
}

TEST_F(HCModuleLayoutTest, CategoryKeepsTwoBitsAndOnlyUserLayoutsCanBeDeleted)
{
    plat::Ref<HCModuleLayout> layout = named("Edit");
    // 6 is binary 110. Keeping the low two bits leaves 10, which is 2, the factory category.
    layout->setCategory(6);
    EXPECT_EQ(layout->category(), HCModuleLayoutCategoryFactory);
    EXPECT_FALSE(layout->canBeDeleted());
    layout->setCategory(HCModuleLayoutCategoryShared);
    EXPECT_FALSE(layout->canBeDeleted());
}

TEST_F(HCModuleLayoutTest, StateKeysFromAFile)
{
    struct Row {
        const char* name;
        Dictionary state;
        std::int64_t category;
        bool autoLayout;
        plat::Rect bounds;
        std::uint64_t version;
    };
    // A missing key gives zero, false or an empty rectangle. The last rows show the lenient
    // readings: 6 is cut to two bits and becomes 2, the number 1 counts as true, and the text "12"
    // becomes the version 12.
    const Row rows[] = {
        { "nothing stored", {}, 0, false, {}, 0 },
        { "all stored",
            { { "Category", 1 }, { "Auto Layout", true }, { "Bounds", "{{-10, 20}, {300, 400}}" },
                { "App Version", 9 } },
            1, true, plat::makeRect(-10, 20, 300, 400), 9 },
        { "category 6 reads as 2", { { "Category", 6 } }, 2, false, {}, 0 },
        { "auto layout as a number", { { "Auto Layout", 1 } }, 0, true, {}, 0 },
        { "version as digits", { { "App Version", "12" } }, 0, false, {}, 12 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Every row writes to the same file name, so each one replaces the file of the row before.
        std::string path = writeLayout(dir, "State.moduleLayout", row.state);
        plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(path);
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->category(), row.category);
        EXPECT_EQ(layout->autoLayout(), row.autoLayout);
        EXPECT_EQ(layout->bounds(), row.bounds);
        EXPECT_EQ(layout->appLayoutVersion(), row.version);
    }
}

// The stored "Edit" loses against the file name without its extension. Writing then puts "Colour"
// into the file, so renaming a file on disk renames the layout.
TEST_F(HCModuleLayoutTest, TheFileNameNamesTheLayout)
{
    std::string path = writeLayout(dir, "Colour.moduleLayout", { { "Display Name", "Edit" } });
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(path);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->displayName()->stringValue(), "Colour");
    ASSERT_TRUE(layout->writeToFile(path));
    EXPECT_EQ(readRoot(path)["Display Name"], Value("Colour"));
}

// An identifier made while reading exists in memory alone, which is why two reads of the same file
// disagree. Writing the first layout fixes its identifier in the file.
TEST_F(HCModuleLayoutTest, WithoutIdentifierEachReadGivesANewOneUntilWritten)
{
    std::string path = writeLayout(dir, "Edit.moduleLayout", { { "Layouts", Array {} } });
    plat::Ref<HCModuleLayout> first = HCModuleLayout::createWithContentsOfFile(path);
    plat::Ref<HCModuleLayout> second = HCModuleLayout::createWithContentsOfFile(path);
    EXPECT_NE(first->identifier(), second->identifier());
    ASSERT_TRUE(first->writeToFile(path));
    // Reading twice shows that the identifier now comes from the file and is no longer made anew
    // each time.
    EXPECT_EQ(HCModuleLayout::createWithContentsOfFile(path)->identifier(), first->identifier());
    EXPECT_EQ(HCModuleLayout::createWithContentsOfFile(path)->identifier(), first->identifier());
}

TEST_F(HCModuleLayoutTest, WrittenFilesCarryTheManagersVersionAndKeepUnknownKeys)
{
    const Dictionary root { { "Identifier", someIdentifier }, { "Host Notes", "kept" },
        { "AdditionalInformations", Dictionary { { "Rate", 25 } } },
        { "Layouts", Array { window("{{0, 0}, {10, 10}}") } } };
    std::string path = writeLayout(dir, "Edit.moduleLayout", root);
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(path);
    EXPECT_EQ(layout->appLayoutVersion(), 0u);
    // Set after the read, so the 5 found in the copy can only have been picked up while writing.
    // The file itself had no version, hence the 0 above.
    manager->version = 5;
    std::string copy = (dir / "out" / "Edit.moduleLayout").string();
    ASSERT_TRUE(layout->writeToFile(copy)) << "the folder is made first";
    Dictionary written = readRoot(copy);
    EXPECT_EQ(written["App Version"], Value(5));
    // A key the class has no accessor for in these tests must survive reading and writing, or data
    // stored by a host would be lost on the first save.
    EXPECT_EQ(written["Host Notes"], Value("kept"));
    EXPECT_EQ(written["AdditionalInformations"], root.at("AdditionalInformations"));
    EXPECT_EQ(written["Layouts"], root.at("Layouts"));
    EXPECT_EQ(written["Identifier"], Value(someIdentifier));
    EXPECT_EQ(layout->additionalLayoutInformationDictionary(), root.at("AdditionalInformations").dictionaryValue());
}

TEST_F(HCModuleLayoutTest, DeferredReadingReportsNoChange)
{
    std::string path = writeLayout(dir, "Edit.moduleLayout", {});
    // With true as the second argument the read leaves the manager's list empty. The single "Edit"
    // found further down therefore belongs to the second read, which passes false.
    ASSERT_TRUE(HCModuleLayout::createWithContentsOfFile(path, true));
    EXPECT_TRUE(manager->changed.empty());
    ASSERT_TRUE(HCModuleLayout::createWithContentsOfFile(path, false));
    EXPECT_EQ(manager->changed, (std::vector<std::string> { "Edit" }));
}

TEST_F(HCModuleLayoutTest, EditsAreReported)
{
    plat::Ref<HCModuleLayout> layout = named("Edit");
    layout->setLayoutArray({ window("{{0, 0}, {10, 10}}") });
    layout->setDictionary({ { "Layouts", Array {} } });
    layout->setAdditionalLayoutInformationDictionary(Dictionary { { "Rate", 25 } });
    // Three edits stand above, yet the list holds two entries, so not every setter reports a
    // change. Code that waits for a report cannot count on one for each edit.
    EXPECT_EQ(manager->changed, (std::vector<std::string> { "Edit", "Edit" }));
    // Passing no value removes the key. It does not leave an empty dictionary behind.
    layout->setAdditionalLayoutInformationDictionary(std::nullopt);
    EXPECT_FALSE(layout->dictionary().count("AdditionalInformations"));

    // Setting an equal name, even through a new display name object, must not count as a rename. A
    // real one is recorded as the old name followed by the new one, and the dictionary follows at
    // once.
    layout->setDisplayName(*HCModuleLayoutDisplayName::create("Edit"));
    EXPECT_TRUE(manager->renamed.empty()) << "the same name is no rename";
    layout->setDisplayName(*HCModuleLayoutDisplayName::create("Colour"));
    EXPECT_EQ(manager->renamed, (std::vector<std::string> { "Edit -> Colour" }));
    EXPECT_EQ(layout->dictionary().at("Display Name"), Value("Colour"));
}

TEST_F(HCModuleLayoutTest, BoundsOfTheWindows)
{
    struct Row {
        const char* name;
        Array modules;
        plat::Rect bounds;
    };
    // The bounds are the smallest rectangle around all windows. Two windows reaching x 0 to 100
    // and 200 to 300, y 0 to 100 and 50 to 150, give 300 by 150. In the nested case x runs from
    // -50 to 100, which gives a width of 150, while the pane of 5000 by 5000 is passed over. The
    // empty frame at 500, 500 must be skipped too, or it would stretch the result out to that
    // point.
    const Row rows[] = {
        { "no modules", {}, {} },
        { "one window", { window("{{10, 20}, {300, 200}}") }, plat::makeRect(10, 20, 300, 200) },
        { "two windows", { window("{{0, 0}, {100, 100}}"), window("{{200, 50}, {100, 100}}") },
            plat::makeRect(0, 0, 300, 150) },
        { "a window nested in submodules counts",
            { window("{{0, 0}, {100, 100}}", std::nullopt,
                { pane("{{0, 0}, {5000, 5000}}"), window("{{-50, 0}, {10, 10}}") }) },
            plat::makeRect(-50, 0, 150, 100) },
        { "panes are no windows", { pane("{{0, 0}, {100, 100}}") }, {} },
        { "an empty frame adds nothing", { window("{{500, 500}, {0, 0}}"), window("{{0, 0}, {10, 10}}") },
            plat::makeRect(0, 0, 10, 10) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Ref<HCModuleLayout> layout = named("Edit");
        layout->setLayoutArray(row.modules);
        EXPECT_EQ(layout->bounds(), row.bounds);
        // The text in the dictionary has to follow the computed rectangle, since files and the
        // cache store the bounds in that form.
        EXPECT_EQ(layout->dictionary().at("Bounds"), Value(plat::stringFromRect(row.bounds)));
    }
}

TEST_F(HCModuleLayoutTest, ScreenCheck)
{
    // Has to exist before the layouts are checked, because the number of screens decides the
    // outcome.
    TwoScreens screens;
    struct Row {
        const char* name;
        Array modules;
        bool acceptable;
    };
    // Screen numbers count from 0, so two screens allow 0 and 1, and 2 is refused. One bad window
    // is enough, even after a good one. A window without a screen passes, and neither nested
    // windows nor panes are looked at: the 5 and the 9 would otherwise fail.
    const Row rows[] = {
        { "no modules", {}, true },
        { "screen 1 of two", { window("{{0, 0}, {10, 10}}", 1) }, true },
        { "screen 2 of two", { window("{{0, 0}, {10, 10}}", 0), window("{{0, 0}, {10, 10}}", 2) }, false },
        { "no screen stored", { window("{{0, 0}, {10, 10}}") }, true },
        { "a submodule's screen plays no part",
            { window("{{0, 0}, {10, 10}}", 0, { window("{{0, 0}, {10, 10}}", 5) }) }, true },
        { "a pane is no window", { Dictionary { { "Geometry", Dictionary { { "WindowScreen", 9 } } } } }, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Ref<HCModuleLayout> layout = named("Edit");
        layout->setLayoutArray(row.modules);
        EXPECT_EQ(layout->screenArrangementIsAcceptable(), row.acceptable);
    }
}

TEST_F(HCModuleLayoutTest, CopyIsIndependentAndCarriesTheBounds)
{
    manager->version = 3;
    plat::Ref<HCModuleLayout> layout = named("Edit");
    layout->setLayoutArray({ window("{{0, 0}, {640, 480}}") });
    layout->setCategory(HCModuleLayoutCategoryShared);
    layout->setAutoLayout(true);
    layout->setAppLayoutVersion(3);
    layout->setSourceName(plat::UUID::fromString(someIdentifier));
    // clone() returns a more general type, so the cast restores the real one. It does no check at
    // run time and is right only because the source is known to be an HCModuleLayout.
    auto copy = std::static_pointer_cast<HCModuleLayout>(layout->clone());
    EXPECT_NE(copy, layout);
    EXPECT_TRUE(copy->displayName()->isEqual(*layout->displayName()));
    // The identifier is copied as well, so a clone stands for the same layout and is not a new one
    // with the same contents.
    EXPECT_EQ(copy->identifier(), layout->identifier());
    EXPECT_EQ(copy->sourceName(), layout->sourceName());
    EXPECT_EQ(copy->category(), HCModuleLayoutCategoryShared);
    EXPECT_TRUE(copy->autoLayout());
    EXPECT_EQ(copy->appLayoutVersion(), 3u);
    EXPECT_EQ(copy->dictionary(), layout->dictionary());

    copy->setLayoutArray({});
    EXPECT_EQ(layout->layoutArray().size(), 1u) << "the copy has a dictionary of its own";
    // The first copy was emptied above, so a new clone is needed. Nothing is edited on it before
    // it is written, which shows that the bounds in the file came along with the clone.
    copy = std::static_pointer_cast<HCModuleLayout>(layout->clone());
    std::string path = (dir / "Copy.moduleLayout").string();
    ASSERT_TRUE(copy->writeToFile(path));
    EXPECT_EQ(readRoot(path)["Bounds"], Value("{{0, 0}, {640, 480}}"));
    EXPECT_EQ(readRoot(path)["Source Name"], Value(someIdentifier));
}

TEST_F(HCModuleLayoutTest, CacheForm)
{
    manager->version = 4;
    std::string path = writeLayout(dir, "Edit.moduleLayout",
        { { "Identifier", someIdentifier }, { "Category", 0 }, { "Bounds", "{{0, 0}, {10, 10}}" },
            { "Layouts", Array { window("{{0, 0}, {10, 10}}") } }, { "Host Notes", "kept" } });
    // The cache form is a summary: it drops the modules and the keys the class does not know, but
    // keeps the identifier.
    plat::Dictionary cache = HCModuleLayout::createWithContentsOfFile(path)->cache();
    EXPECT_FALSE(cache.count("Layouts"));
    EXPECT_FALSE(cache.count("Host Notes"));
    EXPECT_EQ(cache["Identifier"], Value(someIdentifier));

    // A cached layout looks up its file through the manager under its display name, so the path
    // must be registered before the modules are first asked for.
    manager->paths["Edit"] = path;
    plat::Ref<HCModuleLayout> cached = HCModuleLayout::createWithCache(cache);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->displayName()->stringValue(), "Edit");
    EXPECT_EQ(cached->identifier().uuidString(), someIdentifier);
    EXPECT_EQ(cached->bounds(), plat::makeRect(0, 0, 10, 10));
    // The module dictionaries come from the file on first use.
    EXPECT_EQ(cached->layoutArray().size(), 1u);
    // This key was missing from the cache, so finding it here proves that the file has been read
    // and merged in.
    EXPECT_EQ(cached->dictionary().at("Host Notes"), Value("kept"));

    // Without a display name there is no way to find the file, so no layout is made. A missing
    // name, one of the wrong type and an empty one all end this way.
    EXPECT_FALSE(HCModuleLayout::createWithCache({ { "Identifier", someIdentifier } }));
    // The expected warning has to be announced before the call that logs it.
    log.expect("WARNING: module layout cache: ignored \"Display Name\": expected layout name, found integer.");
    EXPECT_FALSE(HCModuleLayout::createWithCache({ { "Display Name", 3 } }));
    EXPECT_FALSE(HCModuleLayout::createWithCache({ { "Display Name", "" } }));
}

TEST_F(HCModuleLayoutTest, ACachedLayoutWhoseFileIsGone)
{
    // The manager knows a path, but no file has been made there. The layout can still be created,
    // as creation from the cache does not need the file.
    manager->paths["Edit"] = (dir / "Edit.moduleLayout").string();
    plat::Ref<HCModuleLayout> cached = HCModuleLayout::createWithCache({ { "Display Name", "Edit" } });
    EXPECT_TRUE(cached->layoutArray().empty());
    // Nothing was there to lose, so the layout may be written.
    EXPECT_TRUE(cached->writeToFile(manager->paths["Edit"]));
}

TEST_F(HCModuleLayoutTest, ACachedLayoutNeverWritesOverAFileItCouldNotRead)
{
    std::string path = (dir / "Edit.moduleLayout").string();
    // The XML breaks off after the first key, so the file exists but cannot be parsed. That is the
    // difference from the missing file in the test above.
    const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>Layouts</key>";
    ASSERT_TRUE(plat::writeFileAtomically(path, damaged));
    manager->paths["Edit"] = path;
    plat::Ref<HCModuleLayout> cached = HCModuleLayout::createWithCache({ { "Display Name", "Edit" } });
    log.allowAny();
    // This first access triggers the read, which fails. The caller sees an empty array, just as
    // for a layout without modules, so the layout itself has to remember that the file was
    // unreadable.
    EXPECT_TRUE(cached->layoutArray().empty());
    plat::Error error;
    // Writing now would replace the damaged file with an empty layout. The refusal carries a
    // property list error, although the new contents could be serialised.
    EXPECT_FALSE(cached->writeToFile(path, &error));
    EXPECT_EQ(error.domain(), plat::ErrorDomain::PropertyList);
    EXPECT_EQ(test::readFile(path), damaged);
    // Both log lines end in the same text: the warning from the read and the error from the write.
    EXPECT_TRUE(
        log.contains("WARNING: module layout \"Edit\": its file could not be read: " + error.localizedDescription()));
    EXPECT_TRUE(log.contains("error writing module layout to file: " + error.localizedDescription()));
    // Elsewhere it may be written.
    EXPECT_TRUE(cached->writeToFile((dir / "Other.moduleLayout").string()));
}

TEST_F(HCModuleLayoutTest, FilesThatGiveNoLayout)
{
    struct Row {
        const char* name;
        std::string file;
        std::string contents; // empty: no file
        std::string domain;
        std::int64_t code;
    };
    // A missing file gives the system's own error code. Text that is no property list is Corrupt,
    // and so is a well-formed one whose root is not a dictionary, so callers cannot tell those two
    // apart by the code.
    const Row rows[] = {
        { "missing file", "Missing.moduleLayout", "", std::string(plat::ErrorDomain::Posix), ENOENT },
        { "not a property list", "Text.moduleLayout", "Layouts = ();", std::string(plat::ErrorDomain::PropertyList),
            plat::PropertyList::Corrupt },
        { "root is an array", "Array.moduleLayout", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>",
            std::string(plat::ErrorDomain::PropertyList), plat::PropertyList::Corrupt },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path = (dir / row.file).string();
        if (!row.contents.empty()) {
            ASSERT_TRUE(plat::writeFileAtomically(path, row.contents));
        }
        plat::Error error;
        EXPECT_FALSE(HCModuleLayout::createWithContentsOfFile(path, true, nullptr, &error));
        EXPECT_EQ(error.domain(), row.domain);
        EXPECT_EQ(error.code(), row.code);
    }
}

TEST_F(HCModuleLayoutTest, FilesOverTheSizeBoundAreNotRead)
{
    std::string path = (dir / "Huge.moduleLayout").string();
    ASSERT_TRUE(plat::writeFileAtomically(path, std::string("<?xml version=\"1.0\"?>")));
    // Growing the file adds zero bytes without building a huge string in memory. One byte over the
    // bound is enough to be refused. The answer is EFBIG and not a parse error, which shows that
    // the size is checked before the contents are judged.
    std::filesystem::resize_file(path, HCModuleLayout::MaximumFileBytes + 1);
    plat::Error error;
    EXPECT_FALSE(HCModuleLayout::createWithContentsOfFile(path, true, nullptr, &error));
    EXPECT_EQ(error.domain(), plat::ErrorDomain::Posix);
    EXPECT_EQ(error.code(), EFBIG);
}

TEST_F(HCModuleLayoutTest, AMissingPathIsACallerError)
{
    // Records the failed precondition and lets the call go on, so the value and the error it
    // returns afterwards can be checked too.
    test::ScopedAssertionRecorder recorder;
    plat::Error error;
    EXPECT_FALSE(HCModuleLayout::createWithContentsOfFile("", true, nullptr, &error));
    ASSERT_EQ(recorder.failures().size(), 1u);
    EXPECT_EQ(recorder.failures()[0].description, "Invalid parameter not satisfying: !path.empty()");
    EXPECT_EQ(recorder.failures()[0].file, "Framework/Tessera/HCModuleLayout");
    // No name, no layout: the unknown error with its texts from the table.
    EXPECT_EQ(error.domain(), kHCModuleLayoutErrorDomain);
    EXPECT_EQ(error.code(), HCModuleLayoutErrorUnknown);
    EXPECT_EQ(error.localizedDescription(), "The workspace layout could not be found or read.");
    EXPECT_EQ(error.localizedFailureReason(), error.localizedDescription());
}

TEST_F(HCModuleLayoutTest, ReadingWithAnUpdater)
{
    manager->version = 5;
    // Reads versions 3 to 5 and has one step, for version 5. The step adds a key but does not
    // touch the version, so the 5 seen after the update was stamped by the updater.
    auto updater = HCModuleLayoutUpdater::create(5, 3, { { 5, [](plat::Dictionary& layout, plat::Error*) {
                                                              layout["Migrated"] = true;
                                                              return true;
                                                          } } });
    std::string old = writeLayout(dir, "Old.moduleLayout", { { "App Version", 4 } });
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(old, updater, nullptr);
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->wasUpdatedOnInit());
    EXPECT_EQ(layout->appLayoutVersion(), 5u);
    EXPECT_EQ(layout->dictionary().at("Migrated"), Value(true));

    // A file already at version 5 passes through with no step run, so it is not marked as updated.
    std::string current = writeLayout(dir, "Current.moduleLayout", { { "App Version", 5 } });
    EXPECT_FALSE(HCModuleLayout::createWithContentsOfFile(current, updater, nullptr)->wasUpdatedOnInit());

    // 6 lies above the current 5. A layout from a newer version is refused, not opened as far as
    // it can be understood.
    std::string newer = writeLayout(dir, "Newer.moduleLayout", { { "App Version", 6 } });
    plat::Error error;
    EXPECT_FALSE(HCModuleLayout::createWithContentsOfFile(newer, updater, &error));
    EXPECT_EQ(error.code(), HCModuleLayoutErrorVersion);
}

TEST_F(HCModuleLayoutTest, AFailedWriteAnswersTheErrorAndKeepsTheOldFile)
{
    // A name as long as the file system allows leaves no room for the temporary file's suffix.
    const std::string longName = std::string(230, 'x') + ".moduleLayout";
    const std::string path = (dir / longName).string();
    std::optional<plat::Data> bytes
        = plat::PropertyList::write(Dictionary { { "Identifier", someIdentifier } }, plat::PropertyList::Format::XML);
    ASSERT_TRUE(bytes);
    // Written through a plain stream because an atomic write needs the very temporary file that
    // this name leaves no room for. The stream is a temporary, so it is flushed and closed at the
    // end of the statement.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    const std::string before = test::readFile(path);
    // Guards the comparisons below: if both were empty, an unchanged file would prove nothing.
    ASSERT_FALSE(before.empty());
    struct Row {
        const char* name;
        Dictionary dictionary;
        std::string logPrefix;
    };
    // The first dictionary holds a null value, which a property list cannot express, so it fails
    // before the disk is touched. The second serialises well and fails in the write. Each stage
    // has its own log prefix.
    const Row rows[] = {
        { "cannot be serialised", { { "Broken", Value() } }, "error serializing module layout to a property list: " },
        { "cannot be written", { { "Layouts", Array {} } }, "error writing module layout to file: " },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Lines from the row before must go, or contains() could find one of those.
        log.clear();
        log.allowAny();
        plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(path);
        ASSERT_TRUE(layout);
        layout->setDictionary(row.dictionary);
        plat::Error error;
        EXPECT_FALSE(layout->writeToFile(path, &error));
        EXPECT_FALSE(error.isNull());
        EXPECT_TRUE(log.contains(row.logPrefix + error.localizedDescription()));
        EXPECT_EQ(test::readFile(path), before);
    }
    // The folder cannot be made where a file stands: logged, and the write then fails too.
    log.clear();
    plat::Ref<HCModuleLayout> layout = named("Edit");
    plat::Error error;
    // The path treats the long-named file as a folder, so creating the parent folder has to fail.
    EXPECT_FALSE(layout->writeToFile(path + "/Edit.moduleLayout", &error));
    // The order matters: the folder error is only logged, and the error handed to the caller is
    // that of the write which follows.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_TRUE(log.lines()[0].starts_with("error building directory structure for module layout: "));
    EXPECT_EQ(log.lines()[1], "error writing module layout to file: " + error.localizedDescription());
}

TEST_F(HCModuleLayoutTest, AMigratedLayoutKeepsTheOlderFileOncePerVersion)
{
    // Makes an updater that reads versions 1 up to the given one and has a single step that
    // changes nothing but succeeds. The version number is then the one thing the migration alters.
    auto updaterTo = [](std::uint64_t current) {
        return HCModuleLayoutUpdater::create(
            current, 1, { { current, [](plat::Dictionary&, plat::Error*) { return true; } } });
    };
    const std::string path
        = writeLayout(dir, "Edit.moduleLayout", { { "Identifier", someIdentifier }, { "App Version", 4 } });
    const std::string backup = path + ".bak";
    const std::string version4 = test::readFile(path);

    manager->version = 5;
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(path, updaterTo(5), nullptr);
    ASSERT_TRUE(layout->writeToFile(path));
    // The backup holds the exact bytes of the file as it was before the migrated layout was
    // written.
    EXPECT_EQ(test::readFile(backup), version4);
    EXPECT_EQ(readRoot(path)["App Version"], Value(5));
    // Writing version 5 again keeps the copy of version 4.
    layout->setAutoLayout(true);
    // The same object is written twice. Were the backup made on every write, this one would
    // replace the copy of version 4 with version 5.
    ASSERT_TRUE(layout->writeToFile(path));
    EXPECT_EQ(test::readFile(backup), version4);
    const std::string version5 = test::readFile(path);

    // The next step keeps version 5.
    manager->version = 6;
    // Migration happens while reading, so the file has to be read again with the new updater. The
    // backup then moves on by one version.
    layout = HCModuleLayout::createWithContentsOfFile(path, updaterTo(6), nullptr);
    ASSERT_TRUE(layout->writeToFile(path));
    EXPECT_EQ(test::readFile(backup), version5);

    // When the copy cannot be made, the older file is not written over.
    std::filesystem::remove(backup);
    // A folder standing at the backup's path makes the copy fail. The write must then give up as
    // well, or the last version 6 file would be gone.
    std::filesystem::create_directory(backup);
    const std::string version6 = test::readFile(path);
    manager->version = 7;
    layout = HCModuleLayout::createWithContentsOfFile(path, updaterTo(7), nullptr);
    log.allowAny();
    plat::Error error;
    EXPECT_FALSE(layout->writeToFile(path, &error));
    EXPECT_TRUE(log.contains("error backing up module layout: " + error.localizedDescription()));
    EXPECT_EQ(test::readFile(path), version6);
}

TEST_F(HCModuleLayoutTest, SublayoutsAreFoundByTheirRelativePath)
{
    // Builds a small host bundle on disk: an Info.plist with an identifier, and a Sublayouts
    // folder with one level below it.
    std::filesystem::create_directories(dir / "Host" / "Resources" / "Sublayouts" / "Editing");
    ASSERT_TRUE(plat::PropertyList::writeFile((dir / "Host" / "Info.plist").string(),
        Dictionary { { "CFBundleIdentifier", "org.halcyon.layout-test-host" } }, plat::PropertyList::Format::XML));
    const std::filesystem::path sublayouts = dir / "Host" / "Resources" / "Sublayouts";
    const Dictionary top { { "Layouts", Array { pane("{{0, 0}, {1, 1}}") } } };
    writeLayout(dir, "Host/Resources/Sublayouts/Top.moduleLayout", top);
    writeLayout(dir, "Host/Resources/Sublayouts/Editing/Timeline.moduleLayout", { { "Which", "standard" } });
    writeLayout(dir, "Host/Resources/Sublayouts/Editing/Mixer.hostLayout", { { "Which", "custom extension" } });
    // The file name uses a plain e followed by a combining accent. The lookup below asks for the
    // single character U+00E9, so the two match only once the forms have been made equal.
    writeLayout(dir, "Host/Resources/Sublayouts/Editing/Cafe\u0301.moduleLayout", { { "Which", "decomposed" } });
    writeLayout(dir, "Host/Resources/Sublayouts/Editing/Notes.txt", {});
    ASSERT_TRUE(plat::writeFileAtomically((sublayouts / "Broken.moduleLayout").string(), std::string("garbage")));
    // Has the right extension but is a folder, so matching by name alone would find it wrongly.
    std::filesystem::create_directory(sublayouts / "Folder.moduleLayout");

    plat::Ref<plat::Bundle> bundle = plat::Bundle::bundleWithPath((dir / "Host").string());
    ASSERT_TRUE(bundle);
    struct Row {
        const char* name;
        std::string sublayout;
        std::string which; // empty: not found
    };
    // The path below Sublayouts, without its extension, is the key. "Timeline" alone fails because
    // the file lies in Editing. The row for "Top" has an empty third field but is found: it is
    // checked by its modules instead.
    const Row rows[] = {
        { "top level", "Top", "" },
        { "in a subfolder", "Editing/Timeline", "standard" },
        { "by its display name alone it is not found", "Timeline", "" },
        { "custom extension", "Editing/Mixer", "custom extension" },
        { "decomposed file name found by its composed name", "Editing/Caf\u00e9", "decomposed" },
        { "other extensions are not layouts", "Editing/Notes", "" },
        { "a folder is not a layout", "Folder", "" },
        { "nothing of that name", "Colour", "" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The extension is passed without a dot and adds to the standard one: Mixer is found by
        // it, Timeline by moduleLayout, in the same loop.
        plat::Ref<HCModuleLayout> found = HCModuleLayout::sublayoutInBundle(*bundle, row.sublayout, "hostLayout");
        if (row.sublayout == "Top") {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->layoutArray(), top.at("Layouts").arrayValue());
        } else if (row.which.empty()) {
            EXPECT_FALSE(found);
            continue;
        } else {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->dictionary().at("Which"), Value(row.which));
        }
        // Modules name the sublayout by the path it was found under, so it is found again.
        EXPECT_EQ(found->sublayoutName(), row.sublayout);
        EXPECT_TRUE(HCModuleLayout::sublayoutInBundle(*bundle, found->sublayoutName(), "hostLayout"));
    }
    // The display name is the last part of the path only, unlike sublayoutName(). An empty custom
    // extension still finds files with the standard one.
    EXPECT_EQ(
        HCModuleLayout::sublayoutInBundle(*bundle, "Editing/Timeline", "")->displayName()->stringValue(), "Timeline");
    // A match that cannot be read counts as not found.
    log.allowAny();
    // The caller gets the same empty result as for an unknown name, so the warning, logged last,
    // is the only sign that a file was there.
    EXPECT_FALSE(HCModuleLayout::sublayoutInBundle(*bundle, "Broken", ""));
    EXPECT_TRUE(log.lines().back().starts_with("WARNING: sublayout \"Broken\" could not be read: "));
}
