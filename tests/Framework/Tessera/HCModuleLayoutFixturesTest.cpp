/*
 * Reads layout files and checks what comes of them: a layout or an error, the lines logged, the
 * bounds and the version. The good and the hostile files share one checking function driven by
 * tables; migration, extreme nesting and writing back have tests of their own. The hostile tables
 * show the rule of the reader: a bad value inside a readable file is ignored with a warning, while
 * a file that cannot be read as a layout dictionary gives an error and no layout.
 */
#include "Framework/Tessera/HCModuleLayout.h"
#include "Framework/Tessera/HCModuleLayoutError.h"
#include "LayoutTestSupport.h"
#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/PropertyList.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds the whole log line, so that a row gives just the layout name and the text after it.
std::string warning(const std::string& layout, const std::string& text)
{
    return "WARNING: module layout \"" + layout + "\": " + text;
}

// What reading a checked-in layout gives: a layout or an error, the lines logged on the way (by
// reading, working out the bounds of its windows and the screen check, in this order), and
// never a call of the assertion handler.
struct Expected {
    // Relative to the "layouts" folder of the fixtures.
    const char* file;
    std::string errorDomain; // empty: the file reads
    // Compared as a whole: number, order and wording of the lines must match, and an empty list
    // means that nothing may be logged.
    std::vector<std::string> log;
    // Not looked at when an error is expected. A row that leaves it out expects a default
    // rectangle, meaning that no usable window frame was found.
    plat::Rect windowBounds;
    bool fitsOneScreen { true };
};

void checkFixture(const Expected& row)
{
    SCOPED_TRACE(row.file);
    // The manager, the recorder and the log capture have to be in place before the file is read,
    // since reading already logs.
    test::ScopedLayoutManager manager;
    test::ScopedAssertionRecorder recorder;
    test::LogCapture log;
    log.allowAny();
    plat::Error error;
    plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(
        test::fixturePath(std::string("layouts/") + row.file), true, nullptr, &error);
    if (!row.errorDomain.empty()) {
        EXPECT_FALSE(layout);
        EXPECT_EQ(error.domain(), row.errorDomain);
    } else if (layout) {
        // Setting the array again makes the bounds come from the windows and not from a value
        // stored in the file. This is done on a copy, so the screen check still sees the layout as
        // it was read. The bounds come first and the screen check second, because both may log and
        // the rows fix the order of the lines.
        auto copy = std::static_pointer_cast<HCModuleLayout>(layout->clone());
        copy->setLayoutArray(plat::Array(copy->layoutArray()));
        EXPECT_EQ(copy->bounds(), row.windowBounds);
        EXPECT_EQ(layout->screenArrangementIsAcceptable(), row.fitsOneScreen);
    } else {
        ADD_FAILURE() << error.localizedDescription();
    }
    // Checked for failed reads too: the rows with an error have an empty log, so the error is the
    // one report of the failure.
    EXPECT_EQ(log.lines(), row.log);
    EXPECT_TRUE(recorder.failures().empty()) << "file data reached the assertion handler";
}

} // namespace

TEST(HCModuleLayoutFixtures, GoodLayouts)
{
    // The second layout starts at y -100 and is 1180 high, so it reaches y 1080. At 3360 wide it
    // is expected to fail the check for one screen.
    const Expected rows[] = {
        { "good/Edit.moduleLayout", {}, {}, plat::makeRect(0, 0, 1440, 900) },
        { "good/Dual Screen.moduleLayout", {}, {}, plat::makeRect(0, -100, 3360, 1180), false },
    };
    for (const Expected& row : rows)
        checkFixture(row);
}

TEST(HCModuleLayoutFixtures, HostileLayouts)
{
    const std::string plist(plat::ErrorDomain::PropertyList);
    // Ends of messages shared by several rows. `frame` begins with the closing quote, so the key
    // path goes before it: "ignored \"Bounds" + frame names the key "Bounds".
    const std::string geometry = "ignored \"Layouts.0.Geometry\": expected dictionary, found array.";
    const std::string frame = "\": expected rectangle text, found string.";
    const std::string wrong = "Wrong Types";
    // A line can be expected twice, because a later step meets the same bad value again: in "Wrong
    // Types" the window class, the string module and the string content come back after the first
    // pass. In "Non-finite Frames" the modules are reported from the last to the first, and a
    // change in that order fails the test. In "Deep Modules" levels 35 to 98 are 64 levels,
    // exactly the bound named in the warning.
    const Expected rows[] = {
        // Class names are read by the modules that make them; a layout file makes no class.
        { "hostile/Non-module Class.moduleLayout", {}, {}, plat::makeRect(0, 0, 800, 600) },
        { "hostile/Layouts String.moduleLayout", {},
            { warning(
                "Layouts String", "ignored \"Layouts\": expected array of module dictionaries, found string.") } },
        { "hostile/Geometry Array.moduleLayout", {},
            { warning("Geometry Array", geometry), warning("Geometry Array", geometry) } },
        { "hostile/Non-finite Frames.moduleLayout", {},
            { warning("Non-finite Frames", "ignored \"Bounds" + frame),
                warning("Non-finite Frames", "ignored \"Layouts.2.Geometry.Frame" + frame),
                warning("Non-finite Frames", "ignored \"Layouts.1.Geometry.Frame" + frame),
                warning("Non-finite Frames", "ignored \"Layouts.0.Geometry.Frame" + frame) } },
        { "hostile/Wrong Types.moduleLayout", {},
            { warning(wrong, "ignored \"Source Name\": expected UUID text, found integer."),
                warning(wrong, "ignored \"Identifier\": expected UUID text, found string."),
                warning(wrong, "ignored \"Category\": expected integer, found string."),
                warning(wrong, "ignored \"Auto Layout\": expected boolean, found string."),
                warning(wrong, "ignored \"Bounds\": expected rectangle text, found integer."),
                warning(wrong, "ignored \"App Version\": expected layout version, found integer."),
                warning(wrong, "ignored \"AdditionalInformations\": expected dictionary, found array."),
                warning(wrong, "ignored \"Layouts.2.Content\": expected dictionary, found string."),
                warning(wrong, "ignored \"Layouts.2.Submodules\": expected array, found dictionary."),
                warning(wrong, "ignored \"Layouts.1\": expected module dictionary, found string."),
                warning(wrong, "ignored \"Layouts.0.Content.WindowClass\": expected class name, found integer."),
                warning(wrong, "ignored \"Layouts.0.Content.WindowClass\": expected class name, found integer."),
                warning(wrong, "ignored \"Layouts.1\": expected module dictionary, found string."),
                warning(wrong, "ignored \"Layouts.2.Content\": expected dictionary, found string.") } },
        // Windows 35 to 98 levels down are within the bound; deeper ones are not looked into.
        { "hostile/Deep Modules.moduleLayout", {},
            { warning("Deep Modules", "modules nested deeper than 64 levels are ignored.") },
            plat::makeRect(35, 0, 73, 10) },
        { "hostile/Root Array.moduleLayout", plist },
        { "hostile/Not a Property List.moduleLayout", plist },
        { "hostile/Truncated.moduleLayout", plist },
    };
    for (const Expected& row : rows)
        checkFixture(row);
}

TEST(HCModuleLayoutFixtures, MigratedLayouts)
{
    test::ScopedLayoutManager manager;
    manager->version = 5;
    // The step for version 5 changes nothing and reports success, so the rows test how versions
    // are judged and not what a step does.
    auto updater = HCModuleLayoutUpdater::create(5, 3, { { 5, [](plat::Dictionary&, plat::Error*) { return true; } } });
    struct Row {
        const char* file;
        bool updated;
        std::int64_t code; // 0: read
    };
    // There are two kinds of refusal. A version that reads as a number but cannot be brought to 5,
    // such as 2 or 6, gives the version error; one that is absent or not in an accepted form gives
    // the update error. Version 4 is updated, and version 5 is taken as it is, so it does not
    // count as updated.
    const Row rows[] = {
        { "Version 5", false, 0 },
        { "Version 4", true, 0 },
        { "Text Version", true, 0 },
        { "Version 2", false, HCModuleLayoutErrorVersion },
        { "Version 6", false, HCModuleLayoutErrorVersion },
        { "No Version", false, HCModuleLayoutErrorUpdateFailed },
        { "Text Version With Blank", false, HCModuleLayoutErrorUpdateFailed },
        { "Real Version", false, HCModuleLayoutErrorUpdateFailed },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        plat::Error error;
        plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(
            test::fixturePath(std::string("layouts/migrated/") + row.file + ".moduleLayout"), updater, &error);
        // A refused file has no layout, so the checks after this block, which dereference it, must
        // be skipped.
        if (row.code) {
            EXPECT_FALSE(layout);
            EXPECT_EQ(error.code(), row.code);
            continue;
        }
        ASSERT_TRUE(layout);
        EXPECT_EQ(layout->wasUpdatedOnInit(), row.updated);
        // Holds for updated files as well: the layout carries the new version, not the one in the
        // file.
        EXPECT_EQ(layout->appLayoutVersion(), 5u);
    }
}

TEST(HCModuleLayoutFixtures, NestingBeyondTheReadersBound)
{
    // Ten thousand levels of submodules: refused by the property-list reader, never a crash.
    std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>Layouts</key><array>";
    // As many levels are closed as are opened, so the XML is well formed and depth is the one
    // reason left to refuse it.
    for (int i = 0; i < 10000; ++i)
        text += "<dict><key>Submodules</key><array>";
    for (int i = 0; i < 10000; ++i)
        text += "</array></dict>";
    text += "</array></dict></plist>";
    test::TempDir dir;
    const std::string path = (dir / "Deep.moduleLayout").string();
    ASSERT_TRUE(plat::writeFileAtomically(path, text));
    plat::Error error;
    EXPECT_FALSE(HCModuleLayout::createWithContentsOfFile(path, true, nullptr, &error));
    EXPECT_EQ(error.domain(), plat::ErrorDomain::PropertyList);
    // Malformed files give the same domain; the code is what shows that the limit stopped the
    // reader.
    EXPECT_EQ(error.code(), plat::PropertyList::LimitExceeded);
}

TEST(HCModuleLayoutFixtures, WrittenLayoutsReadBackTheSame)
{
    // Reading and writing again changes nothing: the form the framework writes is a fixed point.
    test::ScopedLayoutManager manager;
    test::TempDir dir;
    for (const std::filesystem::directory_entry& entry :
        std::filesystem::directory_iterator(test::fixturePath("layouts/good"))) {
        SCOPED_TRACE(entry.path().filename().string());
        plat::Ref<HCModuleLayout> layout = HCModuleLayout::createWithContentsOfFile(entry.path().string());
        ASSERT_TRUE(layout);
        // Set to the file's own version before writing, so that the version cannot make the two
        // texts differ.
        manager->version = layout->appLayoutVersion();
        const std::string path = (dir / entry.path().filename().string()).string();
        ASSERT_TRUE(layout->writeToFile(path));
        // The comparison of the texts also catches changes in key order or spacing, which the
        // dictionaries compared below would hide.
        EXPECT_EQ(test::readFile(path), test::readFile(entry.path().string()));
        plat::Ref<HCModuleLayout> again = HCModuleLayout::createWithContentsOfFile(path);
        EXPECT_EQ(again->dictionary(), layout->dictionary());
    }
}
