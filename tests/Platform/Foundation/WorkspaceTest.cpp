/*
 * Exercises which addresses the workspace agrees to open, what it logs when it refuses, and how
 * file paths become file URLs. The fixture replaces the opener of the shared workspace with a
 * lambda that records the URL and returns a settable answer. The tests then call openURL or
 * openFile and compare the return value with the recorded list and the log.
 */
#include "Platform/Foundation/Workspace.h"
#include "Platform/Foundation/Path.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Records what the shared workspace would open; nothing is ever launched.
class WorkspaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installing an opener returns the one it replaces, which is kept for TearDown. The lambda
        // captures this, so it must not stay installed longer than the fixture lives.
        previous = workspace->setOpener([this](const std::string& url) {
            opened.push_back(url);
            return answer;
        });
    }
    void TearDown() override { workspace->setOpener(std::move(previous)); }

    plat::Ref<plat::Workspace> workspace = plat::Workspace::sharedWorkspace();
    plat::Workspace::Opener previous;
    std::vector<std::string> opened;
    // Read when the opener is called, so a test can still change it after SetUp.
    bool answer = true;
    test::LogCapture log;
};

} // namespace

TEST_F(WorkspaceTest, OpensOnlyTheAllowedSchemes)
{
    struct Row {
        const char* name;
        const char* url;
        const char* logLine; // null: opened
    };
    // Refusals come in two kinds. A well-formed scheme outside the four is told which ones are
    // allowed; "https+x" belongs here because a plus sign is legal in a scheme. Text with no valid
    // scheme, or with a blank or control character, is "not a URL".
    static constexpr Row rows[] = {
        { "http", "http://example.org/a?b=c#d", nullptr },
        { "https", "https://example.org/", nullptr },
        { "scheme case does not matter", "HTTPS://example.org/", nullptr },
        { "mailto", "mailto:someone@example.org?subject=Hi", nullptr },
        { "file", "file:///tmp/a%20b.txt", nullptr },
        { "another scheme", "ftp://example.org/",
            "Workspace refuses to open \u201Cftp://example.org/\u201D: only http, https, mailto and file URLs are "
            "opened" },
        { "script scheme", "javascript:alert(1)",
            "Workspace refuses to open \u201Cjavascript:alert(1)\u201D: only http, https, mailto and file URLs are "
            "opened" },
        { "a scheme that merely starts like an allowed one", "https+x://example.org",
            "Workspace refuses to open \u201Chttps+x://example.org\u201D: only http, https, mailto and file URLs are "
            "opened" },
        { "no scheme", "www.example.org", "Workspace refuses to open \u201Cwww.example.org\u201D: not a URL" },
        { "an option for the opener", "--help", "Workspace refuses to open \u201C--help\u201D: not a URL" },
        { "scheme must start with a letter", "1http://x",
            "Workspace refuses to open \u201C1http://x\u201D: not a URL" },
        { "blank inside", "https://a b", "Workspace refuses to open \u201Chttps://a b\u201D: not a URL" },
        { "control characters are escaped in the log", "https://a\nforged line",
            "Workspace refuses to open \u201Chttps://a\\x0Aforged line\u201D: not a URL" },
        { "empty", "", "Workspace refuses to open \u201C\u201D: not a URL" },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one fixture, so what the previous row recorded must go first.
        opened.clear();
        log.clear();
        bool result = workspace->openURL(row.url);
        if (row.logLine) {
            log.expect(row.logLine);
            EXPECT_FALSE(result);
            EXPECT_TRUE(opened.empty());
            EXPECT_EQ(log.lines(), std::vector<std::string> { row.logLine });
        } else {
            EXPECT_TRUE(result);
            // The opener gets the text exactly as given, even with the scheme in capitals.
            EXPECT_EQ(opened, std::vector<std::string> { row.url });
            EXPECT_TRUE(log.lines().empty());
        }
    }
}

TEST_F(WorkspaceTest, TheOpenersAnswerIsPassedOn)
{
    answer = false;
    EXPECT_FALSE(workspace->openURL("https://example.org/"));
    // The recorded URL shows that false came from the opener and not from a refusal.
    EXPECT_EQ(opened.size(), 1u);
}

TEST_F(WorkspaceTest, FilesOpenByTheirFileURL)
{
    test::TempDir dir;
    // A bare # would start a fragment, so it must become %23; the accented letter is escaped as
    // its two UTF-8 bytes.
    std::string path = dir.write("Mein Ordner/a#1 é.txt", "x");
    EXPECT_TRUE(workspace->openFile(path));
    EXPECT_TRUE(workspace->openFile(dir.str() + "/Mein Ordner/"));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], plat::fileURLWithPath(path));
    EXPECT_NE(opened[0].find("/Mein%20Ordner/a%231%20%C3%A9.txt"), std::string::npos) << opened[0];
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(opened[1].rfind("file:///", 0), 0u);
    EXPECT_NE(opened[1].find("/Mein%20Ordner"), std::string::npos);

    std::string missing = dir.str() + "/none.txt";
    log.expect("Workspace cannot open \u201C" + missing + "\u201D: No such file or directory");
    EXPECT_FALSE(workspace->openFile(missing));
    // Still two: the missing file never got as far as the opener.
    EXPECT_EQ(opened.size(), 2u);
}
