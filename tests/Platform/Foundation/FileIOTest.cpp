#include "Platform/Foundation/FileIO.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// A path that names no regular file is refused without waiting on it: opening a named pipe for
// reading would otherwise block until some writer appears.
TEST(FileIO, ReadingSomethingOtherThanAFileIsRefused)
{
    test::TempDir dir;
    std::string pipe = (dir / "pipe").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    struct Row {
        const char* name;
        std::string path;
        int code;
    };
    const Row rows[] = {
        { "named pipe", pipe, EINVAL },
        { "folder", dir.str(), EISDIR },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        errno = ENOENT; // left over from some earlier call; it must not become the answer
        plat::Error error;
        EXPECT_FALSE(plat::readFileContents(row.path, 1 << 20, &error));
        EXPECT_EQ(error.code(), row.code);
    }
}

// The umask is only ever applied by the kernel: reading it would mean setting it, for a moment,
// for every thread of the process.
TEST(FileIO, AtomicWritesKeepOrSetPermissions)
{
    test::TempDir dir;
    mode_t previous = ::umask(027);
    std::string fresh = (dir / "fresh").string(), kept = (dir / "kept").string();
    bool wroteFresh = plat::writeFileAtomically(fresh, std::string_view("new"));
    std::string keptPath = dir.write("kept", "old");
    ::chmod(keptPath.c_str(), 0604);
    bool wroteKept = plat::writeFileAtomically(kept, std::string_view("replaced"));
    ::umask(previous);
    ASSERT_TRUE(wroteFresh && wroteKept);
    struct stat info { };
    ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    ASSERT_EQ(::stat(kept.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    EXPECT_EQ(test::readFile(kept), "replaced");
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
}

namespace {

std::size_t entriesIn(const std::filesystem::path& folder)
{
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    return entries;
}

} // namespace

// A user's settings file may be a link into a folder of their own (a dotfiles checkout): the file
// linked to is replaced, beside itself, and the link goes on pointing at it.
TEST(FileIO, AtomicWritesThroughALinkReplaceTheFileLinkedTo)
{
    namespace fs = std::filesystem;
    struct Row {
        const char* name;
        const char* link; // the link written through, in "home/"
        std::vector<std::pair<const char*, const char*>> links; // link, target
        const char* file; // the file written, relative to the folder
        bool existed;
    };
    const std::vector<Row> rows = {
        { "relative link", "home/settings", { { "home/settings", "../store/settings" } }, "store/settings", true },
        { "absolute link", "home/settings", { { "home/settings", "@/store/settings" } }, "store/settings", true },
        { "link to a link", "home/settings", { { "home/settings", "../store/middle" }, { "store/middle", "settings" } },
            "store/settings", true },
        { "link to nothing yet", "home/settings", { { "home/settings", "../store/new" } }, "store/new", false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::TempDir dir;
        fs::create_directories(dir / "home");
        fs::create_directories(dir / "store");
        if (row.existed)
            dir.write(row.file, "old");
        for (auto [link, target] : row.links) {
            std::string to = target[0] == '@' ? dir.str() + (target + 1) : target;
            fs::create_symlink(to, dir / link);
        }
        plat::Error error;
        ASSERT_TRUE(plat::writeFileAtomically((dir / row.link).string(), std::string_view("new"), &error))
            << error.localizedDescription();
        EXPECT_TRUE(fs::is_symlink(dir / row.link));
        EXPECT_EQ(test::readFile((dir / row.file).string()), "new");
        EXPECT_EQ(entriesIn(dir / "home"), 1u);
        auto linksInStore = std::count_if(row.links.begin(), row.links.end(),
            [](auto& link) { return std::string_view(link.first).starts_with("store/"); });
        EXPECT_EQ(entriesIn(dir / "store"), 1u + static_cast<std::size_t>(linksInStore)) << "no temporary file is left";
    }

    test::TempDir dir;
    fs::create_symlink("b", dir / "a");
    fs::create_symlink("a", dir / "b");
    plat::Error error;
    EXPECT_FALSE(plat::writeFileAtomically((dir / "a").string(), std::string_view("new"), &error));
    EXPECT_EQ(error.code(), ELOOP);
    EXPECT_NE(error.localizedDescription().find((dir / "a").string()), std::string::npos);
    EXPECT_EQ(entriesIn(dir.path()), 2u);
}

// A save killed part-way leaves its temporary file; the next save of that file removes it, and
// only those of its own naming whose writer is gone.
TEST(FileIO, AWriteRemovesTheTemporariesLeftByWritersThatAreGone)
{
    // Process ids are below the kernel's maximum, so that one names no process.
    std::string gone = test::readFile("/proc/sys/kernel/pid_max");
    gone.erase(gone.find_last_not_of(" \n") + 1);
    ASSERT_FALSE(gone.empty());
    std::string self = std::to_string(::getpid());
    const std::string nonce = "-0123456789abcdef";
    struct Row {
        std::string name;
        bool removed;
    };
    const Row rows[] = {
        { "settings.tmp-" + gone + nonce, true },
        { "settings.tmp-" + self + nonce, false }, // this process may be writing it
        { "settings.tmp-1" + nonce, false }, // a process that runs, though not ours
        { "other.tmp-" + gone + nonce, false },
        { "settings.tmp-0123456789abcdef", false }, // no writer named
        { "settings.tmp-" + gone + "-notanonce", false },
        { "settings.tmp-" + gone + nonce + ".bak", false },
    };
    test::TempDir dir;
    for (const Row& row : rows)
        dir.write(row.name, "partial");
    std::filesystem::create_directory(dir / ("settings.tmp-" + gone + "-fedcba9876543210"));
    ASSERT_TRUE(plat::writeFileAtomically((dir / "settings").string(), std::string_view("whole")));
    for (const Row& row : rows)
        EXPECT_EQ(std::filesystem::exists(dir / row.name), !row.removed) << row.name;
    EXPECT_TRUE(std::filesystem::exists(dir / ("settings.tmp-" + gone + "-fedcba9876543210"))) << "only files go";
    EXPECT_EQ(test::readFile((dir / "settings").string()), "whole");
    EXPECT_EQ(entriesIn(dir.path()), std::size(rows) + 1);
}

// In a folder like /tmp, someone else's link could point a write at one of our own files.
TEST(FileIO, LinksOfOthersInASharedStickyFolderAreNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a link that belongs to another user takes root";
    test::TempDir dir;
    std::string shared = (dir / "shared").string();
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    std::string mine = dir.write("mine", "precious");
    std::string link = shared + "/settings";
    std::filesystem::create_symlink(mine, link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    plat::Error error;
    EXPECT_FALSE(plat::writeFileAtomically(link, std::string_view("overwritten"), &error));
    EXPECT_EQ(error.code(), EACCES);
    EXPECT_EQ(test::readFile(mine), "precious");

    // The process's own link there is followed.
    ASSERT_EQ(::lchown(link.c_str(), ::geteuid(), ::getegid()), 0);
    EXPECT_TRUE(plat::writeFileAtomically(link, std::string_view("written"), &error)) << error.localizedDescription();
    EXPECT_EQ(test::readFile(mine), "written");
}
