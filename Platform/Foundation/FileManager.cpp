#include "Platform/Foundation/FileManager.h"

#include "Platform/Foundation/FileIO.h"
#include "Platform/Foundation/Path.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

PLAT_DEFINE_CLASS(FileManager)

namespace {

    // "a/" names the folder "a" for stat but "a/" would follow a link called "a"; removal and copying
    // must see the link itself, so trailing slashes go first.
    std::string withoutTrailingSlashes(const std::string& path)
    {
        std::string result = path;
        while (result.size() > 1 && result.back() == '/')
            result.pop_back();
        return result;
    }

    std::string quoted(const std::string& path)
    {
        return "\u201C" + path + "\u201D";
    }

    bool isDirectoryAt(const std::string& path)
    {
        struct stat info { };
        return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }

    // Reads a folder's names except "." and ".."; takes ownership of `fd`.
    std::optional<std::vector<std::string>> readNames(int fd)
    {
        DIR* dir = ::fdopendir(fd);
        if (!dir) {
            int code = errno;
            ::close(fd);
            errno = code;
            return std::nullopt;
        }
        std::vector<std::string> names;
        for (;;) {
            errno = 0;
            struct dirent* entry = ::readdir(dir);
            if (!entry)
                break;
            std::string_view name = entry->d_name;
            if (name != "." && name != "..")
                names.emplace_back(name);
        }
        int code = errno;
        ::closedir(dir);
        if (code != 0) {
            errno = code;
            return std::nullopt;
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // rename(2) that never replaces: the kernel's no-replace flag, or a hard link where the file
    // system lacks it. Both fail with EEXIST when the target exists.
    int renameWithoutReplacing(const std::string& from, const std::string& to)
    {
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
            return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return errno;
        struct stat info { };
        if (::lstat(from.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) {
            if (::link(from.c_str(), to.c_str()) == 0)
                return ::unlink(from.c_str()) == 0 ? 0 : errno;
            if (errno == EEXIST)
                return EEXIST;
        }
        if (::lstat(to.c_str(), &info) == 0)
            return EEXIST;
        return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    }

    // Removes `name` below `parent` (a folder descriptor or AT_FDCWD), entering folders without
    // following links. Goes on past failures so as much as possible is removed; the first failure
    // is reported.
    bool removeTree(int parent, const std::string& name, const std::string& fullPath, Error* error)
    {
        int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            // Replaced by a file or link since it was looked at: remove that instead.
            if ((errno == ENOTDIR || errno == ELOOP) && ::unlinkat(parent, name.c_str(), 0) == 0)
                return true;
            setError(error, posixError(errno, fullPath, "Cannot remove"));
            return false;
        }
        auto names = readNames(::dup(fd));
        if (!names) {
            int code = errno;
            ::close(fd);
            setError(error, posixError(code, fullPath, "Cannot remove"));
            return false;
        }
        bool ok = true;
        for (const auto& child : *names) {
            std::string childPath = fullPath + "/" + child;
            Error* childError = ok ? error : nullptr;
            struct stat info { };
            if (::fstatat(fd, child.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno != ENOENT) {
                    setError(childError, posixError(errno, childPath, "Cannot remove"));
                    ok = false;
                }
                continue;
            }
            if (S_ISDIR(info.st_mode)) {
                ok = removeTree(fd, child, childPath, childError) && ok;
            } else if (::unlinkat(fd, child.c_str(), 0) != 0 && errno != ENOENT) {
                setError(childError, posixError(errno, childPath, "Cannot remove"));
                ok = false;
            }
        }
        ::close(fd);
        if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) {
            if (ok)
                setError(error, posixError(errno, fullPath, "Cannot remove"));
            return false;
        }
        return ok;
    }

    bool copyFile(
        const std::string& source, const struct stat& sourceInfo, const std::string& destination, Error* error)
    {
        int in = ::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (in < 0) {
            setError(error, posixError(errno, source, "Cannot copy"));
            return false;
        }
        // The copy is written beside the destination under a short name of its own (the
        // destination's name may already be as long as names can be) and renamed into place.
        std::string temporary
            = stringByAppendingPathComponent(stringByDeletingLastPathComponent(destination), ".copy-XXXXXX");
        int out = ::mkstemp(temporary.data());
        if (out < 0) {
            int code = errno;
            ::close(in);
            setError(error, posixError(code, destination, "Cannot copy to"));
            return false;
        }
        auto fail = [&](int code, const std::string& path, std::string_view what) {
            ::close(in);
            ::close(out);
            ::unlink(temporary.c_str());
            setError(error, posixError(code, path, what));
            return false;
        };
        char buffer[65536];
        for (;;) {
            ssize_t n = ::read(in, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return fail(errno, source, "Cannot copy");
            if (n == 0)
                break;
            for (ssize_t written = 0; written < n;) {
                ssize_t w = ::write(out, buffer + written, static_cast<std::size_t>(n - written));
                if (w < 0 && errno == EINTR)
                    continue;
                if (w < 0)
                    return fail(errno, destination, "Cannot copy to");
                written += w;
            }
        }
        const struct timespec times[2] = { sourceInfo.st_atim, sourceInfo.st_mtim };
        if (::fchmod(out, sourceInfo.st_mode & 0777) != 0 || ::futimens(out, times) != 0)
            return fail(errno, destination, "Cannot copy to");
        ::close(in);
        if (::close(out) != 0) {
            int code = errno;
            ::unlink(temporary.c_str());
            setError(error, posixError(code, destination, "Cannot copy to"));
            return false;
        }
        if (int code = renameWithoutReplacing(temporary, destination); code != 0) {
            ::unlink(temporary.c_str());
            setError(error, posixError(code, destination, "Cannot copy to"));
            return false;
        }
        return true;
    }

    bool copyTree(const std::string& source, const std::string& destination, bool* madeDestination, Error* error)
    {
        struct stat info { };
        if (::lstat(source.c_str(), &info) != 0) {
            setError(error, posixError(errno, source, "Cannot copy"));
            return false;
        }
        if (S_ISREG(info.st_mode))
            return copyFile(source, info, destination, error);
        if (S_ISLNK(info.st_mode)) {
            std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
            ssize_t n = ::readlink(source.c_str(), target.data(), target.size());
            if (n < 0 || static_cast<std::size_t>(n) >= target.size()) {
                setError(error, posixError(n < 0 ? errno : ENAMETOOLONG, source, "Cannot copy"));
                return false;
            }
            if (::symlink(std::string(target.data(), static_cast<std::size_t>(n)).c_str(), destination.c_str()) != 0) {
                setError(error, posixError(errno, destination, "Cannot copy to"));
                return false;
            }
            return true;
        }
        if (!S_ISDIR(info.st_mode)) {
            // Devices, sockets and pipes are not copied: opening a pipe would wait for a writer.
            setError(error, posixError(ENOTSUP, source, "Cannot copy"));
            return false;
        }
        if (::mkdir(destination.c_str(), 0700) != 0) {
            setError(error, posixError(errno, destination, "Cannot copy to"));
            return false;
        }
        if (madeDestination)
            *madeDestination = true;
        int fd = ::open(source.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        auto names = fd >= 0 ? readNames(fd) : std::nullopt;
        if (!names) {
            setError(error, posixError(errno, source, "Cannot copy"));
            return false;
        }
        for (const auto& name : *names) {
            if (!copyTree(source + "/" + name, destination + "/" + name, nullptr, error))
                return false;
        }
        // Mode and times last: a read-only folder could not take its children, and adding them
        // changes the modification time.
        const struct timespec times[2] = { info.st_atim, info.st_mtim };
        if (::chmod(destination.c_str(), info.st_mode & 0777) != 0
            || ::utimensat(AT_FDCWD, destination.c_str(), times, 0) != 0) {
            setError(error, posixError(errno, destination, "Cannot copy to"));
            return false;
        }
        return true;
    }

    std::string realPath(const std::string& path)
    {
        std::string result;
        if (char* resolved = ::realpath(path.c_str(), nullptr)) {
            result = resolved;
            std::free(resolved);
        }
        return result;
    }

    // Whether `destination` (not yet existing) would lie inside the folder `source`, through links too.
    bool isInsideFolder(const std::string& destination, const std::string& source)
    {
        std::string folder = realPath(source);
        std::string parent = stringByDeletingLastPathComponent(destination);
        std::string target = realPath(parent.empty() ? "." : parent);
        if (folder.empty() || target.empty())
            return false;
        return target == folder || folder == "/" || target.rfind(folder + "/", 0) == 0;
    }

} // namespace

Ref<FileManager> FileManager::defaultManager()
{
    static Ref<FileManager> s_manager = makeObject<FileManager>();
    return s_manager;
}

bool FileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) const
{
    struct stat info { };
    bool exists = !path.empty() && ::stat(path.c_str(), &info) == 0;
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(info.st_mode);
    return exists;
}

bool FileManager::createDirectoryAtPath(
    const std::string& path, IntermediateDirectories intermediates, Error* error) const
{
    if (path.empty()) {
        setError(error, posixError(ENOENT, path, "Cannot create folder"));
        return false;
    }
    if (intermediates == IntermediateDirectories::No) {
        if (::mkdir(path.c_str(), 0777) == 0)
            return true;
        setError(error, posixError(errno, path, "Cannot create folder"));
        return false;
    }
    std::string target = withoutTrailingSlashes(path);
    if (isDirectoryAt(target))
        return true;
    for (std::size_t end = target.find('/', 1);; end = target.find('/', end + 1)) {
        std::string prefix = target.substr(0, end);
        bool last = end == std::string::npos;
        if (!prefix.empty() && prefix.back() != '/') {
            struct stat info { };
            if (::stat(prefix.c_str(), &info) == 0) {
                if (!S_ISDIR(info.st_mode)) {
                    setError(error, posixError(ENOTDIR, path, "Cannot create folder"));
                    return false;
                }
            } else if (::mkdir(prefix.c_str(), 0777) != 0 && !(errno == EEXIST && isDirectoryAt(prefix))) {
                setError(error, posixError(errno, path, "Cannot create folder"));
                return false;
            }
        }
        if (last)
            return true;
    }
}

bool FileManager::removeItemAtPath(const std::string& path, Error* error) const
{
    std::string target = withoutTrailingSlashes(path);
    if (target.empty() || target == "/") {
        setError(error, posixError(target.empty() ? ENOENT : EPERM, path, "Cannot remove"));
        return false;
    }
    std::string last = lastPathComponent(target);
    if (last == "." || last == "..") {
        setError(error, posixError(EINVAL, path, "Cannot remove"));
        return false;
    }
    struct stat info { };
    if (::lstat(target.c_str(), &info) != 0) {
        setError(error, posixError(errno, path, "Cannot remove"));
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        if (::unlink(target.c_str()) == 0)
            return true;
        setError(error, posixError(errno, path, "Cannot remove"));
        return false;
    }
    return removeTree(AT_FDCWD, target, target, error);
}

bool FileManager::copyItemAtPath(const std::string& source, const std::string& destination, Error* error) const
{
    std::string from = withoutTrailingSlashes(source);
    std::string to = withoutTrailingSlashes(destination);
    struct stat sourceInfo { };
    if (from.empty() || ::lstat(from.c_str(), &sourceInfo) != 0) {
        setError(error, posixError(from.empty() ? ENOENT : errno, source, "Cannot copy"));
        return false;
    }
    struct stat existing { };
    if (to.empty() || ::lstat(to.c_str(), &existing) == 0) {
        setError(error, posixError(to.empty() ? ENOENT : EEXIST, destination, "Cannot copy " + quoted(source) + " to"));
        return false;
    }
    if (S_ISDIR(sourceInfo.st_mode) && isInsideFolder(to, from)) {
        setError(error, posixError(EINVAL, destination, "Cannot copy " + quoted(source) + " into itself at"));
        return false;
    }
    bool made = false;
    if (copyTree(from, to, &made, error))
        return true;
    if (made)
        removeItemAtPath(to);
    return false;
}

bool FileManager::moveItemAtPath(const std::string& source, const std::string& destination, Error* error) const
{
    std::string from = withoutTrailingSlashes(source);
    std::string to = withoutTrailingSlashes(destination);
    struct stat info { };
    if (from.empty() || ::lstat(from.c_str(), &info) != 0) {
        setError(error, posixError(from.empty() ? ENOENT : errno, source, "Cannot move"));
        return false;
    }
    if (to.empty()) {
        setError(error, posixError(ENOENT, destination, "Cannot move " + quoted(source) + " to"));
        return false;
    }
    int code = renameWithoutReplacing(from, to);
    if (code == 0)
        return true;
    if (code == EXDEV) {
        // Another file system: the source goes only once its copy is complete.
        if (!copyItemAtPath(from, to, error))
            return false;
        return removeItemAtPath(from, error);
    }
    setError(error, posixError(code, destination, "Cannot move " + quoted(source) + " to"));
    return false;
}

std::optional<std::vector<std::string>> FileManager::contentsOfDirectoryAtPath(
    const std::string& path, Error* error) const
{
    int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto names = fd >= 0 ? readNames(fd) : std::nullopt;
    if (!names)
        setError(error, posixError(path.empty() ? ENOENT : errno, path, "Cannot list"));
    return names;
}

std::optional<std::vector<std::string>> FileManager::subpathsOfDirectoryAtPath(
    const std::string& path, Error* error) const
{
    auto top = contentsOfDirectoryAtPath(path, error);
    if (!top)
        return std::nullopt;
    std::vector<std::string> result;
    // Depth first with an explicit stack of (relative path) so deep trees cost no recursion.
    std::vector<std::string> pending(top->rbegin(), top->rend());
    std::string base = withoutTrailingSlashes(path);
    while (!pending.empty()) {
        std::string relative = std::move(pending.back());
        pending.pop_back();
        result.push_back(relative);
        std::string full = base == "/" ? "/" + relative : base + "/" + relative;
        struct stat info { };
        if (::lstat(full.c_str(), &info) != 0) {
            if (errno == ENOENT)
                continue;
            setError(error, posixError(errno, full, "Cannot list"));
            return std::nullopt;
        }
        if (!S_ISDIR(info.st_mode))
            continue;
        int fd = ::open(full.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        auto names = fd >= 0 ? readNames(fd) : std::nullopt;
        if (!names) {
            setError(error, posixError(errno, full, "Cannot list"));
            return std::nullopt;
        }
        for (auto it = names->rbegin(); it != names->rend(); ++it)
            pending.push_back(relative + "/" + *it);
    }
    return result;
}

std::optional<Data> FileManager::contentsAtPath(const std::string& path, Error* error) const
{
    return readFileContents(path, MaxContentsBytes, error);
}

bool FileManager::createFileAtPath(const std::string& path, const Data& contents, Error* error) const
{
    return writeFileAtomically(path, contents, error);
}

bool FileManager::createFileAtPath(const std::string& path, std::string_view contents, Error* error) const
{
    return writeFileAtomically(path, contents, error);
}

} // namespace plat
