#include "Platform/Foundation/FileIO.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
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
