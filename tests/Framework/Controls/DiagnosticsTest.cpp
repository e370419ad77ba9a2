/*
 * Calls HCApplicationGatherDiagnostics and checks what it launches, how long it waits and how it
 * answers failure. Launches go to the fixture's recording launcher, which starts no process, so
 * waiting is measured on the virtual clock. The last test replaces that launcher with one that
 * calls HCServices::launchTask, lets the script run for real and reads back the report it leaves
 * on disk.
 */
#include "ControlsTestSupport.h"
#include "Framework/Controls/HCApplicationMain.h"
#include "Framework/Controls/HCMenu.h"
#include "Platform/Foundation/Task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace plat;
using controlstest::FakeDocument;
namespace fs = std::filesystem;

namespace {

class DiagnosticsTest : public controlstest::ControlsTest {
protected:
    // The lambda keeps its own copy of the vector, so the documents live as long as the service
    // that lists them.
    void useDocuments(std::vector<Ref<Object>> documents)
    {
        HCServices::setDocumentsService({ .documents = [documents] { return documents; } });
    }
    // Looked up in the framework bundle, so a script of the same name in the host's bundle cannot
    // satisfy the comparison.
    std::string script() const { return Bundle::frameworkBundle()->pathForResource("viddiagnose", "pl"); }
    std::string bundlePath() const { return Bundle::mainBundle()->bundlePath(); }
    // Filled by the last test's launcher, which gives the test a task to wait for after the call
    // has returned.
    std::shared_ptr<HCTaskProcess> started;
};

} // namespace

TEST_F(DiagnosticsTest, TheArgumentsNameTheDocumentsThenTheApplication)
{
    // Two of the five entries should survive: the empty URL, the menu and the https address are
    // dropped. The %20 of the first URL must arrive as a plain space.
    useDocuments({ FakeDocument::create("file:///Movies/Cut%201.mov"), FakeDocument::create(""),
        HCMenu::create("not a document"), FakeDocument::create("https://example.org/remote.mov"),
        FakeDocument::create("file:///Movies/Sound.wav") });
    struct Row {
        const char* name;
        bool documents;
        bool reveal;
        std::vector<std::string> expected;
    };
    const Row rows[] = {
        { "documents, revealed", true, true,
            { "--fromapp", "--document", "/Movies/Cut 1.mov", "--document", "/Movies/Sound.wav", "--app",
                bundlePath() } },
        { "no documents, not revealed", false, false, { "--fromapp", "--app", bundlePath(), "--no-reveal" } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(HCApplicationGatherDiagnostics(row.documents, false, row.reveal));
        ASSERT_FALSE(launcher.launches.empty());
        EXPECT_EQ(launcher.launches.back().path, script());
        EXPECT_EQ(launcher.launches.back().arguments, row.expected);
    }
}

TEST_F(DiagnosticsTest, WaitingChecksEveryQuarterSecondForTenSeconds)
{
    struct Row {
        const char* name;
        bool wait;
        double runsFor;
        bool expected;
        double secondsWaited;
        int checks;
    };
    // Checks fall at 0, 0.25, 0.5 and so on up to 10 seconds, which makes 41. A process that ends
    // at 0.1 is seen running at 0 and ended at 0.25, hence two checks. One that outlives the last
    // check costs another quarter second, 41 × 0.25 = 10.25.
    const Row rows[] = {
        { "not waiting", false, 60, true, 0, 0 },
        { "ended before the first check", true, 0, true, 0, 1 },
        { "ends within the first quarter", true, 0.1, true, 0.25, 2 },
        { "ends at the last check", true, 10, true, 10, 41 },
        { "runs on", true, 11, false, 10.25, 41 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        launcher.runsFor = row.runsFor;
        const double start = m_clock->monotonic();
        EXPECT_EQ(HCApplicationGatherDiagnostics(false, row.wait, false), row.expected);
        EXPECT_DOUBLE_EQ(m_clock->monotonic() - start, row.secondsWaited);
        // The launcher makes a new process for each launch, so the count starts from zero in every
        // row.
        EXPECT_EQ(launcher.last->checks, row.checks);
    }
}

TEST_F(DiagnosticsTest, FailuresAreLoggedAndAnswerNo)
{
    launcher.fails = true;
    m_log.expect("could not launch viddiagnostics script");
    EXPECT_FALSE(HCApplicationGatherDiagnostics(true, true, true));
    EXPECT_TRUE(m_log.contains("could not launch viddiagnostics script"));

    test::TempDir framework;
    framework.write("Info.plist",
        "<plist "
        "version=\"1.0\"><dict><key>CFBundleIdentifier</key><string>org.halcyon.Halcyon</string></dict></plist>");
    // A script of that name in the host's bundle is never run.
    useHost(hostInfo(), { { "Resources/viddiagnose.pl", "#!/bin/sh\n" } });
    // This bundle holds nothing but an Info.plist, so the lookup has to fail although the host has
    // a script of that name.
    Bundle::setFrameworkBundle(Bundle::bundleWithPath(framework.str()));
    hccore::resetStateForTesting();
    launcher.fails = false;
    m_log.expect("could not locate viddiagnostics script");
    EXPECT_FALSE(HCApplicationGatherDiagnostics(true, false, true));
    EXPECT_TRUE(m_log.contains("could not locate viddiagnostics script"));
    // The one launch is the failed one from the first half, which the launcher records before it
    // returns null.
    EXPECT_EQ(launcher.launches.size(), 1u);
}

TEST_F(DiagnosticsTest, AHostileDocumentPathReachesTheScriptAsOneArgumentAndRunsNothing)
{
    // The real script, through plat::Task, in a folder of its own.
    HCServices::setLauncherService(
        { .launch = [this](const std::string& path, const std::vector<std::string>& arguments) {
            std::shared_ptr<HCLaunchedProcess> process = HCServices::launchTask(path, arguments);
            started = std::dynamic_pointer_cast<HCTaskProcess>(process);
            return process;
        } });
    test::TempDir work;
    test::ScopedEnv cacheHome("XDG_CACHE_HOME", work.str().c_str());
    // A shell that evaluated this path would create a file with "injected" in its name. The
    // document itself is never created, since its own name would trip the scan at the end.
    const std::string hostile
        = (work / "Takes 1; touch injected-semicolon $(touch injected-subshell) `touch injected-tick`.mov").string();
    // The relative "-rf" becomes absolute here, before the directory changes, which is why the
    // expected text has the original directory in front of it.
    useDocuments({ FakeDocument::create(fileURLWithPath(hostile)), FakeDocument::create(fileURLWithPath("-rf")) });
    char* saved = ::getcwd(nullptr, 0);
    // A stray touch would write to the current directory, so it is moved to the folder that is
    // scanned afterwards.
    ASSERT_EQ(::chdir(work.str().c_str()), 0);
    const bool launched = HCApplicationGatherDiagnostics(true, false, false);
    // Restored before the result is checked, because a failing ASSERT_TRUE leaves the test at
    // once.
    ASSERT_EQ(::chdir(saved), 0);
    std::free(saved);
    ASSERT_TRUE(launched);
    ASSERT_TRUE(started);
    // The call was told not to wait, so the report may be unfinished until the task has exited.
    started->task()->waitUntilExit();
    EXPECT_EQ(started->task()->terminationStatus(), 0);

    std::vector<fs::path> reports;
    for (const auto& entry : fs::directory_iterator(work / "halcyon/Diagnostics"))
        reports.push_back(entry.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string arguments = test::readFile((reports[0] / "arguments.txt").string());
    const std::string cwd = fs::current_path().string();
    EXPECT_EQ(arguments,
        "--fromapp\n--document\n" + hostile + "\n--document\n" + cwd + "/-rf\n--app\n" + bundlePath()
            + "\n--no-reveal\n");
    for (const auto& entry : fs::recursive_directory_iterator(work.path()))
        EXPECT_EQ(entry.path().filename().string().find("injected"), std::string::npos) << entry.path();
}
