#include "Platform/Foundation/FileIO.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <sys/stat.h>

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
