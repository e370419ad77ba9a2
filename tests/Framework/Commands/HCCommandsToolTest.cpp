/*
 * Runs the command-line tool in-process and checks its exit status and the text on its two
 * streams. The fixture writes a host bundle to disk, then run() resets the shared command state,
 * puts the folder options in front and calls the tool. What one run leaves for the next therefore
 * has to travel through files, as a written user set or an imported file does. Further checks
 * cover round trips of exported files and the statuses for misuse and missing things.
 */
#include "CommandsTestSupport.h"

#include "tools/commands/CommandsTool.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace commandstest;

namespace {

class HCCommandsToolTest : public CommandsTest {
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        host.write();
    }
    // One run of the tool as its own process would make it: the command system starts afresh.
    int run(std::vector<std::string> arguments)
    {
        hccore::resetStateForTesting();
        // The folder options go before the caller's words: run({ "groups" }) passes --bundle, the
        // host folder, --support, the support folder, then groups.
        arguments.insert(arguments.begin(), { "--bundle", m_hostFolder.str(), "--support", m_support.str() });
        // Both streams are emptied first, so each check sees the output of the latest run only.
        out.str("");
        err.str("");
        return runCommandsTool(arguments, out, err);
    }

    std::ostringstream out;
    std::ostringstream err;
};

} // namespace

TEST_F(HCCommandsToolTest, PrintsCommandsGroupsSetsAndTheKeyMap)
{
    ASSERT_EQ(run({ "commands" }), 0) << err.str();
    EXPECT_NE(
        out.str().find("Save \"Save Project\": down save: tag 0, repeats; up none; groups File\n"), std::string::npos)
        << out.str();
    EXPECT_NE(out.str().find("Nudge \"Nudge\": down nudge: tag 0, repeats; up endNudge: tag 2\n"), std::string::npos);
    EXPECT_NE(out.str().find("Jog \"Jog\": down jog: tag 0, once; up none\n"), std::string::npos);

    ASSERT_EQ(run({ "groups" }), 0) << err.str();
    EXPECT_EQ(out.str(),
        "File \"File Commands\" (#FF7598 at 0.4): Save, Open\n"
        "Transport \"Transport\" (#66B3FF at 0.4): Nudge, Jog\n");

    writeUserSet("Mine", { { "Save", u"w", Flag::Command } });
    ASSERT_EQ(run({ "sets" }), 0) << err.str();
    EXPECT_EQ(out.str(),
        "host sets:\n  Standard [en (in use)]  *active*\nuser sets:\n  Mine  "
            + (userFolder() / "Mine.commandset").string() + "\n");

    ASSERT_EQ(run({ "keymap" }), 0) << err.str();
    EXPECT_NE(out.str().find("  \u2318S  Save\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("  \u2325\u2318I  Import\n"), std::string::npos);
    // Without a name, keymap printed the active Standard set, with Save on Command-S; naming Mine
    // shows the user set's Command-W.
    ASSERT_EQ(run({ "keymap", "Mine" }), 0) << err.str();
    EXPECT_NE(out.str().find("  \u2318W  Save\n"), std::string::npos) << out.str();
    EXPECT_EQ(run({ "keymap", "Nothing" }), 1);
    EXPECT_EQ(err.str(), "there is no command set named \"Nothing\"\n");
}

TEST_F(HCCommandsToolTest, AnExportIsByteIdenticalToAWrittenCopy)
{
    const std::string exported = (m_support.path() / "out" / "Exported.commandset").string();
    ASSERT_EQ(run({ "export", "Standard", exported }), 0) << err.str();
    EXPECT_EQ(out.str(), "exported \"Standard\" to " + exported + "\n");

    // The same set written by the set itself.
    hccore::resetStateForTesting();
    ASSERT_TRUE(makeRegistry());
    const std::string written = (m_support.path() / "Written.commandset").string();
    auto copy = plat::objectCast<HCCommandSet>(registry->_commandSetWithName("Standard")->clone());
    ASSERT_TRUE(copy->writeToFile(written));
    // The registry is let go before the next run() resets the state it was made under.
    registry = nullptr;
    EXPECT_EQ(test::readFile(exported), test::readFile(written));

    // Imported and exported again, the file comes back as it was.
    ASSERT_EQ(run({ "import", exported }), 0) << err.str();
    // The imported set takes its name from the file: Exported.commandset becomes "Exported",
    // although it was exported from "Standard".
    EXPECT_EQ(out.str(), "imported " + exported + " as \"Exported\"\n");
    const std::string again = (m_support.path() / "Again.commandset").string();
    ASSERT_EQ(run({ "export", "Exported", again }), 0) << err.str();
    EXPECT_EQ(test::readFile(again), test::readFile(exported));
}

TEST_F(HCCommandsToolTest, ComplainsAboutUsageAndMissingThings)
{
    // Status 64 answers a malformed command line; 1 answers a well-formed request for something
    // that does not exist.
    struct Row {
        const char* name;
        std::vector<std::string> arguments;
        int status;
    };
    const Row rows[] = {
        { "no command", {}, 64 },
        { "an unknown command", { "frobnicate" }, 64 },
        { "export without a file", { "export", "Standard" }, 64 },
        { "import without files", { "import" }, 64 },
        { "no such set to export", { "export", "Nothing", "/tmp/x.commandset" }, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run(row.arguments), row.status);
        EXPECT_FALSE(err.str().empty());
    }
    hccore::resetStateForTesting();
    std::ostringstream o, e;
    // Calls the tool directly because run() would already have put the valid host bundle in front.
    EXPECT_EQ(runCommandsTool({ "--bundle", (m_support.path() / "none").string(), "sets" }, o, e), 1);
    EXPECT_EQ(runCommandsTool({ "--colour", "red", "sets" }, o, e), 64);
}
