/*
 * Runs the file manager against a real folder tree on disk and checks results through a second
 * route, std::filesystem or test::readFile, so the manager is seldom its own witness. Each fixture
 * test starts with a newly built tree, calls an operation, then looks both at the answer and at
 * what is left on disk. Failures go through failedWith, which compares the POSIX code and the path
 * quoted in the message. Much of the work concerns links: whether an operation acts on the link or
 * on the folder behind it. The StandardPaths tests need no tree, but they change the environment
 * and process-wide path overrides.
 */
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/StandardPaths.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A temporary folder with the shared manager, and a small tree to work on:
//   tree/a.txt  tree/.hidden  tree/sub/b.txt  tree/sub/deeper/c.txt  tree/link-out -> outside
//   outside/keep.txt
class FileManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("tree/a.txt", "alpha");
        dir.write("tree/.hidden", "");
        dir.write("tree/sub/b.txt", "beta");
        dir.write("tree/sub/deeper/c.txt", "gamma");
        dir.write("outside/keep.txt", "keep");
        fs::create_directory_symlink(dir / "outside", dir / "tree/link-out");
    }

    // Joins without tidying the result: the tests rely on a trailing slash, "." or ".." reaching
    // the manager exactly as written.
    std::string at(const std::string& relative) const { return (dir / relative).string(); }

    ::testing::AssertionResult failedWith(bool answer, const plat::Error& error, int code, const std::string& path)
    {
        // The operation is itself an argument of this call, and error is bound by reference, so
        // whatever the operation stored is visible here in whichever order the arguments were
        // evaluated.
        if (answer)
            return ::testing::AssertionFailure() << "the operation succeeded";
        if (error.domain() != plat::ErrorDomain::Posix || error.code() != code)
            return ::testing::AssertionFailure() << "error " << error.domain() << " " << error.code() << " ("
                                                 << error.localizedDescription() << "), expected " << code;
        // The path must appear between curly quotes in the caller's own spelling. For an empty
        // path this looks for an opening quote directly followed by a closing one.
        if (error.localizedDescription().find("\u201C" + path + "\u201D") == std::string::npos)
            return ::testing::AssertionFailure()
                << "\"" << error.localizedDescription() << "\" does not quote " << path;
        return ::testing::AssertionSuccess();
    }

    test::TempDir dir;
    plat::Ref<plat::FileManager> files = plat::FileManager::defaultManager();
};

} // namespace

TEST_F(FileManagerTest, ExistenceFollowsLinksAndReportsFolders)
{
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    struct Row {
        const char* name;
        const char* path;
        bool exists;
        bool isDirectory;
    };
    static constexpr Row rows[] = {
        { "file", "tree/a.txt", true, false },
        { "folder", "tree/sub", true, true },
        { "folder with trailing slash", "tree/sub/", true, true },
        { "link to a folder", "tree/link-out", true, true },
        { "dangling link", "dangling", false, false },
        { "missing", "tree/missing", false, false },
        { "file used as a folder", "tree/a.txt/x", false, false },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts as the opposite of the expected answer, so a call that leaves the flag untouched
        // fails. The rows for missing items thus also require false to be written when nothing is
        // found.
        bool isDirectory = !row.isDirectory;
        EXPECT_EQ(files->fileExistsAtPath(at(row.path), &isDirectory), row.exists);
        EXPECT_EQ(isDirectory, row.isDirectory);
        EXPECT_EQ(files->fileExistsAtPath(at(row.path)), row.exists);
    }
    EXPECT_FALSE(files->fileExistsAtPath(""));
}

TEST_F(FileManagerTest, CreatingFolders)
{
    plat::Error error;
    // Three levels are missing. Without intermediates the call fails on the absent parent, yet the
    // error must name the whole requested path, not the first missing level.
    std::string deep = at("new/one/two");
    EXPECT_TRUE(
        failedWith(files->createDirectoryAtPath(deep, plat::IntermediateDirectories::No, &error), error, ENOENT, deep));

    EXPECT_TRUE(files->createDirectoryAtPath(deep + "/", plat::IntermediateDirectories::Create, &error));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_TRUE(files->createDirectoryAtPath(deep, plat::IntermediateDirectories::Create)) << "existing is fine";

    // Cleared because the ENOENT from the first call is still stored; the code checked next can
    // then only come from the next call.
    error = {};
    EXPECT_TRUE(
        failedWith(files->createDirectoryAtPath(deep, plat::IntermediateDirectories::No, &error), error, EEXIST, deep));

    std::string blocked = at("tree/a.txt/inner");
    // The obstacle is a.txt, but the path reported is the one asked for. The file in the way has
    // to keep its contents.
    EXPECT_TRUE(failedWith(
        files->createDirectoryAtPath(blocked, plat::IntermediateDirectories::Create, &error), error, ENOTDIR, blocked));
    EXPECT_EQ(test::readFile(at("tree/a.txt")), "alpha");
}

TEST_F(FileManagerTest, RemovingATreeNeverEntersLinks)
{
    ASSERT_TRUE(files->removeItemAtPath(at("tree")));
    EXPECT_FALSE(fs::exists(dir / "tree"));
    EXPECT_EQ(test::readFile(at("outside/keep.txt")), "keep") << "the link inside the tree was removed, not followed";
}

TEST_F(FileManagerTest, RemovingALinkToAFolderRemovesTheLinkOnly)
{
    // With a trailing slash, path resolution normally goes through the link to the folder behind
    // it, so this spelling is the one that could reach outside/keep.txt.
    for (const char* spelling : { "tree/link-out/", "tree/link-out" }) {
        SCOPED_TRACE(spelling);
        // The first pass uses the link from SetUp and removes it, so the second pass has to make
        // it again. is_symlink looks at the link itself, not at its target.
        if (!fs::is_symlink(dir / "tree/link-out"))
            fs::create_directory_symlink(dir / "outside", dir / "tree/link-out");
        ASSERT_TRUE(files->removeItemAtPath(at(spelling)));
        EXPECT_FALSE(fs::is_symlink(dir / "tree/link-out"));
        EXPECT_EQ(test::readFile(at("outside/keep.txt")), "keep");
    }
}

TEST_F(FileManagerTest, RemovalRefusesPathsThatWouldReachTooFar)
{
    struct Row {
        const char* name;
        std::string path;
        int code;
    };
    // "///" is another spelling of the root. "tree/sub/.." and "tree/." both name tree itself, so
    // accepting either would delete more than the last component suggests.
    const Row rows[] = {
        { "missing", at("tree/missing"), ENOENT },
        { "root", "/", EPERM },
        { "root with slashes", "///", EPERM },
        { "empty", "", ENOENT },
        { "parent reference", at("tree/sub/.."), EINVAL },
        { "current folder reference", at("tree/."), EINVAL },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        plat::Error error;
        EXPECT_TRUE(failedWith(files->removeItemAtPath(row.path, &error), error, row.code, row.path));
    }
    // These two files would be gone if the "." or ".." row had been carried out.
    EXPECT_EQ(test::readFile(at("tree/sub/b.txt")), "beta");
    EXPECT_EQ(test::readFile(at("tree/a.txt")), "alpha");
}

TEST_F(FileManagerTest, ExactErrorText)
{
    plat::Error error;
    std::string missing = at("tree/missing");
    EXPECT_FALSE(files->removeItemAtPath(missing, &error));
    EXPECT_EQ(error.localizedDescription(), "Cannot remove \u201C" + missing + "\u201D: No such file or directory");
    // The path is also kept on its own in the user info, so a caller need not cut it out of the
    // message.
    EXPECT_EQ(error.userInfo().at(std::string(plat::Error::FilePathKey)).stringValue(), missing);
}

TEST_F(FileManagerTest, CopyingATreeKeepsContentsModesAndLinks)
{
    ::chmod(at("tree/sub/b.txt").c_str(), 0640);
    ASSERT_TRUE(files->copyItemAtPath(at("tree"), at("copy")));
    EXPECT_EQ(test::readFile(at("copy/a.txt")), "alpha");
    EXPECT_EQ(test::readFile(at("copy/sub/deeper/c.txt")), "gamma");
    EXPECT_TRUE(fs::exists(dir / "copy/.hidden"));
    // 0640 differs from the 0644 that a new file commonly gets, so a copy made with default
    // permissions would be noticed. The mask limits the comparison to the mode bits.
    EXPECT_EQ(fs::status(dir / "copy/sub/b.txt").permissions() & fs::perms::mask, fs::perms(0640));
    EXPECT_EQ(fs::last_write_time(dir / "copy/sub/b.txt"), fs::last_write_time(dir / "tree/sub/b.txt"));
    ASSERT_TRUE(fs::is_symlink(dir / "copy/link-out")) << "links are copied as links";
    // The link text has to be carried over unchanged: the copied link still points to the original
    // outside folder.
    EXPECT_EQ(fs::read_symlink(dir / "copy/link-out"), dir / "outside");
    EXPECT_EQ(files->subpathsOfDirectoryAtPath(at("copy")), files->subpathsOfDirectoryAtPath(at("tree")));

    ASSERT_TRUE(files->copyItemAtPath(at("tree/a.txt"), at("single.txt")));
    EXPECT_EQ(test::readFile(at("single.txt")), "alpha");
    // The listing includes names that start with a dot, so a leftover working file beside the two
    // copies would show up here.
    auto names = files->contentsOfDirectoryAtPath(dir.str());
    ASSERT_TRUE(names);
    for (auto& name : *names)
        EXPECT_EQ(name.find(".copy-"), std::string::npos) << "temporary file left: " << name;
}

TEST_F(FileManagerTest, CopyingFailsWhenTheDestinationExists)
{
    dir.write("taken.txt", "mine");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // A file, a folder and a dangling link. fileExistsAtPath answers false for the last one, but
    // its name is taken all the same, so the copy must fail there too.
    for (const char* target : { "taken.txt", "tree/sub", "dangling" }) {
        SCOPED_TRACE(target);
        plat::Error error;
        EXPECT_TRUE(failedWith(files->copyItemAtPath(at("tree/a.txt"), at(target), &error), error, EEXIST, at(target)));
    }
    EXPECT_EQ(test::readFile(at("taken.txt")), "mine");
    EXPECT_EQ(test::readFile(at("tree/sub/b.txt")), "beta");
    EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
}

TEST_F(FileManagerTest, CopyingAFolderIntoItselfIsRefused)
{
    // The third target takes a detour: link-out leads to outside, ".." from there is the temporary
    // folder, and tree/x is then inside the folder being copied.
    for (const char* target : { "tree/sub/copy", "tree/copy", "tree/link-out/../tree/x" }) {
        SCOPED_TRACE(target);
        plat::Error error;
        std::string path = at(target);
        EXPECT_TRUE(failedWith(files->copyItemAtPath(at("tree"), path, &error), error, EINVAL, path));
        EXPECT_FALSE(fs::exists(path));
    }
    // Through a link to the folder being copied, too.
    fs::create_directory_symlink(dir / "tree", dir / "alias");
    // The text "alias/again" shares no prefix with "tree", so the refusal depends on where the
    // link leads, not on comparing the two strings.
    plat::Error error;
    EXPECT_TRUE(
        failedWith(files->copyItemAtPath(at("tree"), at("alias/again"), &error), error, EINVAL, at("alias/again")));
}

TEST_F(FileManagerTest, AFailedFolderCopyLeavesNothingBehind)
{
    // A pipe cannot be copied as a file, which makes the copy fail at an entry two levels down.
    // The error names that source entry rather than the destination, and the destination folder
    // must be gone afterwards.
    ASSERT_EQ(::mkfifo(at("tree/sub/pipe").c_str(), 0600), 0);
    plat::Error error;
    EXPECT_TRUE(failedWith(files->copyItemAtPath(at("tree"), at("copy"), &error), error, ENOTSUP, at("tree/sub/pipe")));
    EXPECT_FALSE(fs::exists(dir / "copy"));
}

TEST_F(FileManagerTest, MovingRenamesAndNeverReplaces)
{
    ASSERT_TRUE(files->moveItemAtPath(at("tree/sub"), at("moved")));
    EXPECT_FALSE(fs::exists(dir / "tree/sub"));
    EXPECT_EQ(test::readFile(at("moved/deeper/c.txt")), "gamma");

    plat::Error error;
    // A plain POSIX rename would silently replace keep.txt. Here the existing destination is an
    // error and is the path quoted; for a missing source, below, the source is quoted.
    EXPECT_TRUE(failedWith(files->moveItemAtPath(at("tree/a.txt"), at("outside/keep.txt"), &error), error, EEXIST,
        at("outside/keep.txt")));
    EXPECT_EQ(test::readFile(at("outside/keep.txt")), "keep");
    EXPECT_EQ(test::readFile(at("tree/a.txt")), "alpha");

    error = {};
    EXPECT_TRUE(failedWith(files->moveItemAtPath(at("tree/none"), at("x"), &error), error, ENOENT, at("tree/none")));
}

TEST_F(FileManagerTest, ListingAFolder)
{
    dir.write("tree/B.txt", "");
    dir.write("tree/10", "");
    auto names = files->contentsOfDirectoryAtPath(at("tree"));
    ASSERT_TRUE(names);
    // The order is by byte value: "." before digits, digits before capitals, capitals before small
    // letters. So "B.txt" precedes "a.txt", and the link is listed like any other entry.
    EXPECT_EQ(*names, (std::vector<std::string> { ".hidden", "10", "B.txt", "a.txt", "link-out", "sub" }));

    for (const char* bad : { "tree/missing", "tree/a.txt" }) {
        SCOPED_TRACE(bad);
        plat::Error error;
        EXPECT_FALSE(files->contentsOfDirectoryAtPath(at(bad), &error));
        EXPECT_NE(error.localizedDescription().find(at(bad)), std::string::npos);
    }
}

TEST_F(FileManagerTest, RecursiveListingIsDepthFirstAndDoesNotEnterLinks)
{
    // "-" sorts before "/", so sorting whole paths would put "sub-b" ahead of "sub/b.txt". The
    // expected list has everything below sub first, which shows that each folder is sorted by
    // itself and then descended into.
    dir.write("tree/sub-b/x", "");
    // The added slash must not leak into the results, which are relative to the folder asked for.
    auto paths = files->subpathsOfDirectoryAtPath(at("tree") + "/");
    ASSERT_TRUE(paths);
    EXPECT_EQ(*paths,
        (std::vector<std::string> { ".hidden", "a.txt", "link-out", "sub", "sub/b.txt", "sub/deeper",
            "sub/deeper/c.txt", "sub-b", "sub-b/x" }));
    auto throughLink = files->subpathsOfDirectoryAtPath(at("tree/link-out"));
    ASSERT_TRUE(throughLink) << "the folder asked for may itself be reached through a link";
    EXPECT_EQ(*throughLink, std::vector<std::string> { "keep.txt" });
    EXPECT_FALSE(files->subpathsOfDirectoryAtPath(at("tree/missing")));
}

TEST_F(FileManagerTest, WritingAndReadingFiles)
{
    std::string path = at("tree/new.bin");
    // The zero byte would end a C string early and 255 is not valid UTF-8, so the round trip shows
    // that contents are handled as raw bytes.
    plat::Data bytes { 0, 1, 2, 255 };
    ASSERT_TRUE(files->createFileAtPath(path, bytes));
    EXPECT_EQ(files->contentsAtPath(path), bytes);
    // Unlike copying and moving, creating a file replaces what is already there.
    ASSERT_TRUE(files->createFileAtPath(path, std::string_view("replaced")));
    EXPECT_EQ(test::readFile(path), "replaced");

    plat::Error error;
    std::string noFolder = at("no/folder/file");
    EXPECT_FALSE(files->createFileAtPath(noFolder, std::string_view("x"), &error));
    EXPECT_NE(error.localizedDescription().find(noFolder), std::string::npos);
    EXPECT_FALSE(files->contentsAtPath(at("tree/sub"), &error)) << "a folder has no contents";
    EXPECT_FALSE(files->contentsAtPath(at("tree/missing")));
}

TEST(StandardPaths, FollowTheXDGSettingsAndTheirDefaults)
{
    test::ScopedEnv home("HOME", "/home/tester");
    // Null leaves the variable unset, so the default below HOME is expected: /home/tester plus
    // .local/share.
    test::ScopedEnv data("XDG_DATA_HOME", nullptr);
    test::ScopedEnv cache("XDG_CACHE_HOME", "/var/tmp/cache/");
    test::ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
    using Folder = plat::StandardPaths::Folder;
    EXPECT_EQ(plat::StandardPaths::path(Folder::ApplicationSupport), "/home/tester/.local/share");
    EXPECT_EQ(plat::StandardPaths::path(Folder::Caches), "/var/tmp/cache");
    EXPECT_EQ(plat::StandardPaths::path(Folder::Preferences), "/home/tester/.config")
        << "relative settings are ignored";
    EXPECT_EQ(plat::StandardPaths::path(Folder::SharedApplicationSupport), "/usr/local/share");

    // ApplicationSupport was already asked for above, so the new answer shows that the variable is
    // read again and not remembered from the first call.
    test::ScopedEnv data2("XDG_DATA_HOME", "/srv/data");
    EXPECT_EQ(plat::StandardPaths::path(Folder::ApplicationSupport), "/srv/data");
}

TEST(StandardPaths, RootsCanBeReplaced)
{
    test::TempDir dir;
    using Folder = plat::StandardPaths::Folder;
    for (Folder folder :
        { Folder::ApplicationSupport, Folder::Caches, Folder::Preferences, Folder::SharedApplicationSupport }) {
        std::string path = (dir / std::to_string(static_cast<int>(folder))).string();
        plat::StandardPaths::setPath(folder, path + "/");
        EXPECT_EQ(plat::StandardPaths::path(folder), path);
        // An override outlives the test because it is kept per process. The empty path drops it,
        // and the check after the loop confirms that the environment counts again.
        plat::StandardPaths::setPath(folder, {});
    }
    test::ScopedEnv cache("XDG_CACHE_HOME", "/var/tmp/cache");
    EXPECT_EQ(plat::StandardPaths::path(Folder::Caches), "/var/tmp/cache") << "the default is back";
}

TEST_F(FileManagerTest, MovingToAnotherFileSystemCopiesThenRemoves)
{
    // mkdtemp needs a writable buffer ending in six X characters and fills in the real name in
    // place, so target may only be built after that call.
    std::string other = "/dev/shm/halcyon-move-XXXXXX";
    struct stat here {
    }, there {};
    // mkdtemp stands last so that a folder is created only when both stat calls succeed and the
    // devices differ. On one device a rename would be enough and the copying route would not be
    // exercised.
    if (::stat("/dev/shm", &there) != 0 || ::stat(dir.str().c_str(), &here) != 0 || here.st_dev == there.st_dev
        || !::mkdtemp(other.data()))
        GTEST_SKIP() << "no second file system to move to";
    std::string target = other + "/moved";
    EXPECT_TRUE(files->moveItemAtPath(at("tree/sub"), target));
    EXPECT_EQ(test::readFile(target + "/deeper/c.txt"), "gamma");
    EXPECT_FALSE(fs::exists(dir / "tree/sub"));
    // This folder lies outside dir, so the test has to remove it itself.
    EXPECT_TRUE(files->removeItemAtPath(other));
}
