/*
 * Pins the path functions to literal inputs and results: splitting, joining, extensions, tilde
 * expansion, standardizing and conversion to and from file URLs. Functions that take one string
 * and return one share a row type and checkRows(), which calls them through a pointer. Those with
 * two arguments or an optional result have their own rows and loop. Tests that depend on HOME or
 * the current folder set that process-wide state themselves before calling the function.
 */
#include "Platform/Foundation/Path.h"
#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

// The name only labels a failure; it takes no part in the comparison.
struct Row {
    const char* name;
    const char* path;
    const char* expected;
};

using Function = std::string (*)(std::string_view);

// Uses EXPECT and not ASSERT, so one bad row does not hide the results of the rows after it.
void checkRows(Function function, const Row* rows, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(function(rows[i].path), rows[i].expected) << "input \"" << rows[i].path << "\"";
    }
}

// Takes the row count from the array type, so a table can grow without a number to keep in step.
// The three-argument call inside selects the overload above and does not recurse.
template <std::size_t N> void checkRows(Function function, const Row (&rows)[N])
{
    checkRows(function, rows, N);
}

} // namespace

TEST(Path, LastPathComponent)
{
    // Trailing slashes are dropped before the name is taken, so "scratch///" gives "scratch". A
    // path of slashes alone gives "/", which leaves the empty result to the empty path.
    static constexpr Row rows[] = {
        { "file in folder", "/tmp/scratch.tiff", "scratch.tiff" },
        { "no extension", "/tmp/scratch", "scratch" },
        { "trailing slash", "/tmp/", "tmp" },
        { "several trailing slashes", "scratch///", "scratch" },
        { "relative single name", "scratch", "scratch" },
        { "root alone", "/", "/" },
        { "root of slashes", "///", "/" },
        { "empty", "", "" },
        { "hidden file", "/home/u/.profile", ".profile" },
        { "utf-8 name", "/tmp/Großes Bild.psd", "Großes Bild.psd" },
    };
    checkRows(plat::lastPathComponent, rows);
}

TEST(Path, PathExtension)
{
    // A dot starts an extension only if a name precedes it in the last component: ".profile" has
    // none, but ".scratch.tiff" has "tiff". Dots in parent folders do not count, and a dot with
    // nothing after it gives an empty extension.
    static constexpr Row rows[] = {
        { "simple", "/tmp/scratch.tiff", "tiff" },
        { "last of two", "/tmp/archive.tar.gz", "gz" },
        { "hidden with extension", ".scratch.tiff", "tiff" },
        { "hidden file has none", ".profile", "" },
        { "hidden file in folder has none", "/home/u/.profile", "" },
        { "no dot", "/tmp/scratch", "" },
        { "dot in folder only", "/tmp/a.b/scratch", "" },
        { "trailing slash ignored", "/tmp/scratch.bundle/", "bundle" },
        { "trailing dot", "scratch.", "" },
        { "double dot", "scratch..tiff", "tiff" },
        { "dot dot component", "/tmp/..", "" },
        { "folder only", "/tmp/", "" },
        { "root", "/", "" },
        { "empty", "", "" },
    };
    checkRows(plat::pathExtension, rows);
}

TEST(Path, DeletingPathExtension)
{
    // The last dot goes together with the extension, even when nothing follows it: "scratch."
    // becomes "scratch" and "scratch..tiff" becomes "scratch.". A trailing slash is dropped even
    // where there is no extension to delete, as "/tmp/" shows.
    static constexpr Row rows[] = {
        { "simple", "/tmp/scratch.tiff", "/tmp/scratch" },
        { "only the last", "archive.tar.gz", "archive.tar" },
        { "trailing slash", "scratch.bundle/", "scratch" },
        { "no extension, trailing slash dropped", "/tmp/", "/tmp" },
        { "double dot keeps one", "scratch..tiff", "scratch." },
        { "trailing dot", "scratch.", "scratch" },
        { "hidden file kept", ".tiff", ".tiff" },
        { "hidden file in folder kept", "/home/u/.profile", "/home/u/.profile" },
        { "hidden with extension", "/home/u/.scratch.tiff", "/home/u/.scratch" },
        { "dot in folder untouched", "/tmp/a.b/scratch", "/tmp/a.b/scratch" },
        { "dot dot untouched", "a/..", "a/.." },
        { "root", "/", "/" },
        { "empty", "", "" },
    };
    checkRows(plat::stringByDeletingPathExtension, rows);
}

TEST(Path, DeletingLastPathComponent)
{
    // The slashes before the removed name go with it, so "a//b" gives "a", but the root survives:
    // "//a" gives "/". A single relative name leaves an empty string, not ".".
    static constexpr Row rows[] = {
        { "file in folder", "/tmp/scratch.tiff", "/tmp" },
        { "folder with trailing slash", "/tmp/lock/", "/tmp" },
        { "top folder with slash", "/tmp/", "/" },
        { "top folder", "/tmp", "/" },
        { "root", "/", "/" },
        { "single relative name", "scratch.tiff", "" },
        { "relative two names", "a/b", "a" },
        { "doubled slashes before the name", "a//b", "a" },
        { "doubled leading slashes", "//a", "/" },
        { "empty", "", "" },
    };
    checkRows(plat::stringByDeletingLastPathComponent, rows);
}

TEST(Path, AppendingPathComponent)
{
    struct JoinRow {
        const char* name;
        const char* path;
        const char* component;
        const char* expected;
    };
    // The result has single slashes throughout, whichever side supplied the extra ones. A leading
    // slash in the component does not restart at the root: "/tmp" and "/scratch" give
    // "/tmp/scratch". An empty component still tidies the path, so "/tmp/" becomes "/tmp".
    static constexpr JoinRow rows[] = {
        { "plain", "/tmp", "scratch.tiff", "/tmp/scratch.tiff" },
        { "trailing slash", "/tmp/", "scratch.tiff", "/tmp/scratch.tiff" },
        { "root", "/", "scratch.tiff", "/scratch.tiff" },
        { "empty path", "", "scratch.tiff", "scratch.tiff" },
        { "empty component drops trailing slash", "/tmp/", "", "/tmp" },
        { "both empty", "", "", "" },
        { "root and empty", "/", "", "/" },
        { "component with leading slash", "/tmp", "/scratch", "/tmp/scratch" },
        { "component with several parts", "/tmp", "a//b/", "/tmp/a/b" },
        { "slashes inside the path collapse", "a//b", "c", "a/b/c" },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::stringByAppendingPathComponent(row.path, row.component), row.expected);
    }
}

TEST(Path, AppendingPathExtension)
{
    struct ExtensionRow {
        const char* name;
        const char* path;
        const char* extension;
        const char* expected; // null: refused
    };
    // The path loses its trailing slash before the extension is added, giving "/tmp.tiff" and not
    // "/tmp/.tiff". The root and the empty path are refused since they hold no name to extend, and
    // a slash in the extension is refused since it would add path components.
    static constexpr ExtensionRow rows[] = {
        { "plain", "scratch", "tiff", "scratch.tiff" },
        { "after an extension", "/tmp/scratch.old", "tiff", "/tmp/scratch.old.tiff" },
        { "trailing slash", "/tmp/", "tiff", "/tmp.tiff" },
        { "hidden file", ".profile", "bak", ".profile.bak" },
        { "empty extension", "/tmp/scratch/", "", "/tmp/scratch" },
        { "root has no name", "/", "tiff", nullptr },
        { "empty path has no name", "", "tiff", nullptr },
        { "slash in extension", "scratch", "tiff/../../etc", nullptr },
    };
    for (auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto result = plat::stringByAppendingPathExtension(row.path, row.extension);
        if (row.expected) {
            // Has to be fatal, because the next line dereferences the result.
            ASSERT_TRUE(result.has_value());
            EXPECT_EQ(*result, row.expected);
        } else {
            // The streamed value is evaluated only when the expectation fails, which is just when
            // there is a value to read.
            EXPECT_FALSE(result.has_value()) << *result;
        }
    }
}

TEST(Path, TildeExpansionUsesHome)
{
    // The trailing slash is deliberate: the expected paths show that it does not turn into a
    // doubled slash after joining.
    test::ScopedEnv home("HOME", "/home/tester/");
    // Only a path whose tilde is expanded gets tidied. "~/Documents/" loses its last slash, while
    // "relative//path/" and a path with an unknown user come back unchanged.
    static constexpr Row rows[] = {
        { "tilde alone", "~", "/home/tester" },
        { "tilde slash", "~/", "/home/tester" },
        { "under home", "~/Documents/a.txt", "/home/tester/Documents/a.txt" },
        { "trailing slash dropped", "~/Documents/", "/home/tester/Documents" },
        { "tilde not first", "/tmp/~", "/tmp/~" },
        { "no tilde is untouched", "relative//path/", "relative//path/" },
        { "unknown user is untouched", "~no-such-user-halcyon/x", "~no-such-user-halcyon/x" },
        { "empty", "", "" },
    };
    checkRows(plat::stringByExpandingTildeInPath, rows);
}

TEST(Path, TildeWithUserNameUsesThePasswordDatabase)
{
    struct passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_name || !entry->pw_dir)
        GTEST_SKIP() << "the current user has no password entry";
    // A folder that differs from the user's real one, so the results below can only come from the
    // password database.
    test::ScopedEnv home("HOME", "/elsewhere");
    // Copied out at once, because getpwuid() returns static storage that a later password lookup
    // may overwrite.
    std::string name = entry->pw_name;
    // Brought into standard form first, so a trailing or doubled slash in the password entry
    // cannot make the comparison fail.
    std::string dir = plat::stringByStandardizingPath(entry->pw_dir);
    EXPECT_EQ(plat::stringByExpandingTildeInPath("~" + name), dir);
    EXPECT_EQ(plat::stringByExpandingTildeInPath("~" + name + "/a"), plat::stringByAppendingPathComponent(dir, "a"));
}

TEST(Path, TildeWithoutHomeFallsBackToThePasswordDatabase)
{
    struct passwd* entry = ::getpwuid(::getuid());
    if (!entry || !entry->pw_dir)
        GTEST_SKIP() << "the current user has no password entry";
    test::ScopedEnv home("HOME", nullptr);
    // The expected path is built from the password entry, so the tilde has to resolve to that
    // folder without help from the environment.
    EXPECT_EQ(plat::stringByExpandingTildeInPath("~/x"), plat::stringByAppendingPathComponent(entry->pw_dir, "x"));
}

TEST(Path, Standardizing)
{
    test::ScopedEnv home("HOME", "/home/tester");
    // A ".." cancels the name before it. At the root there is none and it is dropped, but at the
    // start of a relative path it is kept: in "../../a/./b/.." only b is cancelled, leaving
    // "../../a". A relative path that cancels out entirely becomes ".", while an empty input stays
    // empty. Only the exact names "." and ".." are special, so "..x" is an ordinary name.
    static constexpr Row rows[] = {
        { "already standard", "/tmp/a", "/tmp/a" },
        { "dot components", "/tmp/./a/.", "/tmp/a" },
        { "doubled slashes", "//tmp///a", "/tmp/a" },
        { "trailing slash", "/tmp/a/", "/tmp/a" },
        { "dot dot", "/tmp/a/../b", "/tmp/b" },
        { "dot dot past the root stays at the root", "/../../a", "/a" },
        { "only dot dots to root", "/tmp/..", "/" },
        { "root", "/", "/" },
        { "tilde expanded first", "~/a/../b", "/home/tester/b" },
        { "relative dot dot resolved", "a/../b", "b" },
        { "leading dot dots of a relative path kept", "../../a/./b/..", "../../a" },
        { "relative reducing to nothing", "a/..", "." },
        { "dot alone", "./", "." },
        { "hidden names kept", "/a/.hidden/..x", "/a/.hidden/..x" },
        { "empty", "", "" },
    };
    checkRows(plat::stringByStandardizingPath, rows);
}

TEST(Path, FileURLs)
{
    // Standardizing comes before encoding. Encoding works on bytes, so the two bytes of é become
    // %C3%A9. The characters #, ? and % must be escaped, or a reader would take them for a
    // fragment, a query or an escape; slashes stay as separators.
    static constexpr Row rows[] = {
        { "plain", "/tmp/a.txt", "file:///tmp/a.txt" },
        { "space, hash, question mark and percent", "/tmp/a b#1?%", "file:///tmp/a%20b%231%3F%25" },
        { "sub-delimiters stay", "/tmp/a&b=c+d,e;f:g@h~i", "file:///tmp/a&b=c+d,e;f:g@h~i" },
        { "utf-8 bytes encoded", "/tmp/é", "file:///tmp/%C3%A9" },
        { "standardized first", "/tmp//x/../a/", "file:///tmp/a" },
        { "control characters encoded", "/tmp/a\nb", "file:///tmp/a%0Ab" },
    };
    checkRows(plat::fileURLWithPath, rows);
}

TEST(Path, FileURLOfARelativePathStartsAtTheCurrentFolder)
{
    test::TempDir dir;
    // With a null buffer getcwd() allocates the result itself, which is why it is released with
    // free() below.
    char* saved = ::getcwd(nullptr, 0);
    ASSERT_NE(saved, nullptr);
    ASSERT_EQ(::chdir(dir.str().c_str()), 0);
    // The relative path has to be resolved here, while the temporary folder is current. The folder
    // is switched back before the results are checked, so a failed comparison does not leave later
    // tests in the wrong place.
    std::string url = plat::fileURLWithPath("sub/file name");
    ASSERT_EQ(::chdir(saved), 0);
    std::free(saved);
    EXPECT_EQ(url, plat::fileURLWithPath(dir.str() + "/sub/file name"));
    EXPECT_EQ(url.rfind("file:///", 0), 0u);
    EXPECT_NE(url.find("/sub/file%20name"), std::string::npos);
}

TEST(Path, PathsFromFileURLs)
{
    // An empty optional means that the URL is refused, which differs from a URL that yields an
    // empty path.
    struct URLRow {
        const char* name;
        const char* url;
        std::optional<std::string> expected;
    };
    // Scheme and host are compared without regard to case, and the host must be absent or exactly
    // localhost, so "localhost.example" is refused. The query and fragment are recognized before
    // escapes are decoded: a plain ? ends the path, while %3F becomes a ? inside it. A cut or
    // malformed escape, or one for NUL, refuses the whole URL.
    const URLRow rows[] = {
        { "plain", "file:///tmp/a.txt", "/tmp/a.txt" },
        { "escapes decoded", "file:///tmp/a%20b%231%3F%25", "/tmp/a b#1?%" },
        { "utf-8", "file:///tmp/%C3%A9", "/tmp/é" },
        { "scheme in capitals, localhost", "FILE://LocalHost/tmp/a", "/tmp/a" },
        { "query and fragment dropped", "file:///tmp/a?x=1#top", "/tmp/a" },
        { "standardized", "file:///tmp//x/../a/", "/tmp/a" },
        { "another host", "file://server/tmp/a", std::nullopt },
        { "a longer host", "file://localhost.example/tmp/a", std::nullopt },
        { "another scheme", "https://example.org/a", std::nullopt },
        { "no path", "file://", std::nullopt },
        { "a NUL escape", "file:///tmp/a%00b", std::nullopt },
        { "a cut escape", "file:///tmp/a%4", std::nullopt },
        { "a bad escape", "file:///tmp/a%zz", std::nullopt },
        { "not a URL", "/tmp/a", std::nullopt },
    };
    for (const URLRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plat::pathFromFileURL(row.url), row.expected);
    }
    // The space has to be escaped on the way out and decoded on the way back; the rest of the path
    // must survive the round trip unchanged.
    EXPECT_EQ(plat::pathFromFileURL(plat::fileURLWithPath("/tmp/a b;$(x)")), "/tmp/a b;$(x)") << "both ways";
}
