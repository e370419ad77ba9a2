/*
 * Runs the layout command-line tool inside the test process and checks the exit status, the output
 * and the error text of its check, migrate and roundtrip commands. Each test hands its arguments
 * to run(), which collects both streams as strings. Status 0 stands for success, 1 for a file that
 * is refused, unreadable or different, and 64 for arguments the tool cannot use. Fixtures are read
 * in place, while tests that write files work in a temporary folder.
 */
#include "tools/layout/LayoutTool.h"
#include "Platform/Foundation/FileIO.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ToolRun {
    int status {};
    std::string out;
    std::string err;
};

// Gives the tool string streams in place of the standard ones, so a test can compare the whole
// text, and keeps output and error text apart.
ToolRun run(const std::vector<std::string>& arguments)
{
    std::ostringstream out, err;
    ToolRun result;
    result.status = runLayoutTool(arguments, out, err);
    result.out = out.str();
    result.err = err.str();
    return result;
}

} // namespace

TEST(LayoutTool, Check)
{
    const std::string edit = test::fixturePath("layouts/good/Edit.moduleLayout");
    const std::string dual = test::fixturePath("layouts/good/Dual Screen.moduleLayout");
    ToolRun one = run({ "check", edit, dual });
    EXPECT_EQ(one.status, 0);
    // The whole report is compared, so its wording, its order and the order of the files are all
    // fixed here. Without "--screens" the fit is judged for 1 screen.
    EXPECT_EQ(one.out,
        edit
            + "\n  display name: Edit\n  identifier: 5B0E0C8A-3F0B-4D7E-9B43-2A8C6E1F0D11\n  category: user (0)\n"
              "  version: 5\n  auto layout: YES\n  bounds: {{0, 0}, {1440, 900}}\n"
              "  window bounds: {{0, 0}, {1440, 900}}\n  screens: fits on 1 screen\n"
            + dual
            + "\n  display name: Dual Screen\n  identifier: A4C3D2E1-0F9E-4D8C-8B7A-6F5E4D3C2B1A\n"
              "  category: factory (2)\n  version: 5\n  auto layout: NO\n  bounds: {{0, -100}, {3360, 1180}}\n"
              "  window bounds: {{0, -100}, {3360, 1180}}\n  screens: does not fit on 1 screen\n");
    // The same file that does not fit on 1 screen fits on 2, so the option changes the verdict and
    // not just the number in the text.
    EXPECT_NE(run({ "check", "--screens", "2", dual }).out.find("screens: fits on 2 screens"), std::string::npos);

    ToolRun unreadable = run({ "check", test::fixturePath("layouts/hostile/Root Array.moduleLayout") });
    EXPECT_EQ(unreadable.status, 1);
    EXPECT_NE(unreadable.err.find("Root Array.moduleLayout: cannot be read: "), std::string::npos);
}

TEST(LayoutTool, MigrateWritesBackAndKeepsTheOlderFile)
{
    test::TempDir dir;
    // Migration rewrites files where they are, so the test works on copies and leaves the fixtures
    // as they were.
    for (const char* name : { "Version 4", "Version 5", "Version 6" })
        std::filesystem::copy_file(test::fixturePath(std::string("layouts/migrated/") + name + ".moduleLayout"),
            dir / (std::string(name) + ".moduleLayout"));
    const std::string v4 = (dir / "Version 4.moduleLayout").string();
    const std::string v5 = (dir / "Version 5.moduleLayout").string();
    const std::string v6 = (dir / "Version 6.moduleLayout").string();
    // Read before the tool runs, to be compared afterwards with the backup of version 4 and with
    // the untouched version 5.
    const std::string original4 = test::readFile(v4);
    const std::string original5 = test::readFile(v5);

    ToolRun migrated = run({ "migrate", "--oldest", "3", "--current", "5", v4, v5, v6 });
    // One refused file sets the status of the whole run to 1, although version 4 is updated and
    // version 5 is accepted in the same run.
    EXPECT_EQ(migrated.status, 1) << "version 6 is refused";
    EXPECT_EQ(migrated.out,
        v4 + ": updated to version 5; the previous file is kept as " + v4 + ".bak\n" + v5 + ": already at version 5\n");
    EXPECT_NE(migrated.err.find(v6 + ": cannot be read: "), std::string::npos);
    EXPECT_EQ(test::readFile(v4 + ".bak"), original4);
    EXPECT_EQ(test::readFile(v5), original5);
    // A file already at the current version is not written, so it gets no backup either.
    EXPECT_FALSE(std::filesystem::exists(v5 + ".bak"));
    EXPECT_NE(test::readFile(v4).find("<key>App Version</key>\n\t<integer>5</integer>"), std::string::npos);
}

TEST(LayoutTool, Roundtrip)
{
    test::TempDir dir;
    const std::string edit = test::fixturePath("layouts/good/Edit.moduleLayout");
    ToolRun same = run({ "roundtrip", "--output", dir.str(), edit });
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, edit + ": unchanged\n");
    // The written copy must match the input byte for byte, not just hold the same values.
    EXPECT_EQ(test::readFile((dir / "Edit.moduleLayout").string()), test::readFile(edit));

    // Plain modules are made here, and the file is written from their tree; a module tree writes
    // no tag of 0, so a file that stores one comes back without it.
    const std::string plain = test::fixturePath("layouts/good/Plain Modules.moduleLayout");
    EXPECT_EQ(run({ "roundtrip", plain }).out, plain + ": unchanged through the module tree\n");
    std::string text = test::readFile(plain);
    const std::string browser = "<string>browser</string>\n";
    // Inserts a tag of 0 right after the browser entry. That is the single change to a file that
    // has just come back unchanged, so the line reported below is where the two texts first part.
    text.replace(
        text.find(browser), browser.size(), browser + "\t\t\t\t\t<key>Tag</key>\n\t\t\t\t\t<integer>0</integer>\n");
    const std::string tagged = (dir / "Plain Modules.moduleLayout").string();
    ASSERT_TRUE(plat::writeFileAtomically(tagged, text));
    EXPECT_EQ(run({ "roundtrip", tagged }).out, tagged + ": differs from line 53 through the module tree\n");

    // A file the framework did not write comes back in the framework's form.
    const std::string hostile = test::fixturePath("layouts/hostile/Layouts String.moduleLayout");
    test::LogCapture log;
    // The warnings logged while this file is read are not the subject here; the tool's verdict is.
    log.allowAny();
    ToolRun differs = run({ "roundtrip", hostile });
    EXPECT_EQ(differs.status, 1);
    EXPECT_EQ(differs.out, hostile + ": differs from line 4\n");

    // With the input's own folder as output, the result would land on the input file. The tool
    // refuses this for the file with status 1, not as a usage error with 64.
    ToolRun intoItself = run({ "roundtrip", "--output", std::filesystem::path(edit).parent_path().string(), edit });
    EXPECT_EQ(intoItself.status, 1);
    EXPECT_NE(intoItself.err.find("the output folder holds the file itself"), std::string::npos);
}

TEST(LayoutTool, UsageErrors)
{
    const std::string file = test::fixturePath("layouts/good/Edit.moduleLayout");
    // The rows cover no command, a command without files, an unknown command, a screen count of
    // zero or not a number, "--oldest" given to check, migrate without "--oldest", an oldest
    // version above the current one (6 over 5), and an option without its value.
    const std::vector<std::vector<std::string>> rows = {
        {},
        { "check" },
        { "convert", file },
        { "check", "--screens", "0", file },
        { "check", "--screens", "two", file },
        { "check", "--oldest", "1", file },
        { "migrate", "--current", "5", file },
        { "migrate", "--oldest", "6", "--current", "5", file },
        { "roundtrip", "--output" },
    };
    for (const auto& arguments : rows) {
        ToolRun result = run(arguments);
        EXPECT_EQ(result.status, 64);
        // Searching backwards from position 0 can match at the very start alone, so the result is
        // 0 just when the error text begins with the usage line.
        EXPECT_EQ(result.err.rfind("usage: hc-layout check", 0), 0u);
    }
}
