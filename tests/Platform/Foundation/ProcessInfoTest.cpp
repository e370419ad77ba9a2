/*
 * Checks the shared process info object and the main-thread mark against the operating system
 * itself: environment variables set for the test, the test program's own arguments, getpid() and
 * gethostname(). The fixture takes the shared instance and its arguments before each test body,
 * and the teardown writes them back, since a test may override the arguments and the name. The
 * main-thread test needs no fixture, but it moves a process-wide mark and must hand it back to its
 * own thread.
 */
#include "Platform/Foundation/ProcessInfo.h"
#include "Platform/Foundation/Threading.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <unistd.h>

namespace {

// Puts the shared instance's host-set values back after each test.
class ProcessInfoTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        info->setArguments(std::vector<std::string>(original));
        info->setProcessName({});
    }

    plat::Ref<plat::ProcessInfo> info = plat::ProcessInfo::processInfo();
    std::vector<std::string> original = info->arguments();
};

} // namespace

TEST_F(ProcessInfoTest, EnvironmentIsReadAsItIsNow)
{
    test::ScopedEnv set("HALCYON_PROCESS_TEST", "a=b c");
    test::ScopedEnv empty("HALCYON_PROCESS_EMPTY", "");
    test::ScopedEnv unset("HALCYON_PROCESS_UNSET", nullptr);
    auto environment = info->environment();
    EXPECT_EQ(environment.at("HALCYON_PROCESS_TEST"), "a=b c");
    EXPECT_EQ(environment.at("HALCYON_PROCESS_EMPTY"), "");
    EXPECT_EQ(environment.count("HALCYON_PROCESS_UNSET"), 0u);
    EXPECT_EQ(info->environmentVariable("HALCYON_PROCESS_TEST"), "a=b c");
    EXPECT_EQ(info->environmentVariable("HALCYON_PROCESS_EMPTY"), "") << "set but empty is still set";
    EXPECT_EQ(info->environmentVariable("HALCYON_PROCESS_UNSET"), std::nullopt);
    EXPECT_EQ(info->environmentVariable(""), std::nullopt);
    // The stored entry reads HALCYON_PROCESS_TEST=a=b c, so a lookup that only compared the start
    // of entries would take this name as set and answer "b c".
    EXPECT_EQ(info->environmentVariable("HALCYON_PROCESS_TEST=a"), std::nullopt);
}

TEST_F(ProcessInfoTest, ArgumentsAndNameComeFromProcOrTheHost)
{
    ASSERT_FALSE(original.empty());
    EXPECT_NE(original.front().find("platform_foundation_tests"), std::string::npos) << original.front();
    // Longer than the kernel's 15-character command name, so it comes from the first argument.
    EXPECT_EQ(info->processName(), "platform_foundation_tests");

    info->setArguments({ "/opt/Host/bin/Editor Pro", "--flag" });
    EXPECT_EQ(info->arguments(), (std::vector<std::string> { "/opt/Host/bin/Editor Pro", "--flag" }));
    EXPECT_EQ(info->processName(), "Editor Pro");
    info->setProcessName("Halcyon Demo");
    EXPECT_EQ(info->processName(), "Halcyon Demo");
}

TEST_F(ProcessInfoTest, MachineFacts)
{
    EXPECT_EQ(info->processIdentifier(), ::getpid());
    char name[256] {};
    // One byte less than the buffer is offered, so the last zero stays and a cut name still ends.
    ASSERT_EQ(::gethostname(name, sizeof name - 1), 0);
    EXPECT_EQ(info->hostName(), name);
    std::string version = info->operatingSystemVersionString();
    EXPECT_EQ(version.rfind("Linux ", 0), 0u) << version;
}

TEST(MainThread, IsTheInitialThreadUnlessTheHostMarksAnother)
{
    EXPECT_TRUE(plat::isMainThread());
    bool onOther = true;
    std::thread([&] { onOther = plat::isMainThread(); }).join();
    EXPECT_FALSE(onOther);

    std::thread([] { plat::setMainThread(); }).join();
    EXPECT_FALSE(plat::isMainThread());
    // The thread marked above has ended, so this call is what makes the test's thread the main one
    // again for later tests.
    plat::setMainThread();
    EXPECT_TRUE(plat::isMainThread());
}
