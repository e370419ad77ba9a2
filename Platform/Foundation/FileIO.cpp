#include "Platform/Foundation/FileIO.h"

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

Error posixError(int errnoValue, const std::string& path, std::string_view what)
{
    Error error = Error::make(std::string(ErrorDomain::Posix), errnoValue,
        std::string(what) + " \u201C" + path + "\u201D: " + std::strerror(errnoValue));
    return Error(error.domain(), error.code(), [&] {
        Dictionary info = error.userInfo();
        info[std::string(Error::FilePathKey)] = path;
        return info;
    }());
}

std::optional<Data> readFileContents(const std::string& path, std::uint64_t maxBytes, Error* error)
{
    // Non-blocking so that a named pipe is refused below instead of waiting for a writer;
    // regular files read the same either way.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        setError(error, posixError(errno, path, "Cannot open"));
        return std::nullopt;
    }
    struct stat info { };
    if (int status = ::fstat(fd, &info); status != 0 || !S_ISREG(info.st_mode)) {
        int code = status != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        setError(error, posixError(code, path, "Cannot read"));
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        ::close(fd);
        setError(error, posixError(EFBIG, path, "Too large to read"));
        return std::nullopt;
    }
    Data bytes;
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int code = errno;
            ::close(fd);
            setError(error, posixError(code, path, "Cannot read"));
            return std::nullopt;
        }
        if (n == 0)
            break;
        // The file may grow while it is read; the limit still holds.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            setError(error, posixError(EFBIG, path, "Too large to read"));
            return std::nullopt;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

namespace {

    // Temporary files are named "<file>.tmp-<pid>-<16 hex digits>" after the process writing
    // them, so one whose writer is gone (a save killed part-way) is known for what it is.
    constexpr std::string_view temporaryMark = ".tmp-";
    constexpr std::size_t nonceDigits = 16;

    // The writer of the temporary file `name` of the file named `base`; 0 when it is not one.
    pid_t temporaryWriter(std::string_view name, std::string_view base)
    {
        if (!name.starts_with(base) || !name.substr(base.size()).starts_with(temporaryMark))
            return 0;
        std::string_view rest = name.substr(base.size() + temporaryMark.size());
        std::size_t dash = rest.find('-');
        if (dash == std::string_view::npos || rest.size() - dash - 1 != nonceDigits
            || rest.find_first_not_of("0123456789abcdef", dash + 1) != std::string_view::npos)
            return 0;
        pid_t pid = 0;
        auto [end, ec] = std::from_chars(rest.data(), rest.data() + dash, pid);
        return ec == std::errc() && end == rest.data() + dash && pid > 0 ? pid : 0;
    }

    std::string folderOf(const std::string& path)
    {
        std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    }

    // As the kernel's protected links do for opening: in a sticky folder anyone may write to (such
    // as /tmp), a link is followed only when it is the process's own or the folder owner's, so no
    // one else can point a write at a file of ours elsewhere.
    bool mayFollow(const std::string& link, const struct stat& linkInfo)
    {
        struct stat folder { };
        if (::stat(folderOf(link).c_str(), &folder) != 0)
            return false;
        bool sharedSticky = (folder.st_mode & S_ISVTX) && (folder.st_mode & S_IWOTH);
        return !sharedSticky || linkInfo.st_uid == ::geteuid() || linkInfo.st_uid == folder.st_uid;
    }

    // Removes the temporary files of `file` whose writers no longer run. A process that exists but
    // is not ours to signal is alive too.
    void removeStaleTemporaries(const std::string& file)
    {
        std::string folder = folderOf(file);
        std::size_t slash = file.rfind('/');
        std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
        DIR* dir = ::opendir(folder.c_str());
        if (!dir)
            return;
        while (const dirent* entry = ::readdir(dir)) {
            pid_t writer = temporaryWriter(entry->d_name, base);
            if (writer == 0 || ::kill(writer, 0) == 0 || errno != ESRCH)
                continue;
            struct stat info { };
            if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
                ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
        ::closedir(dir);
    }

    // A new file beside `path`, made with 0666 so that the kernel applies the umask: finding the
    // umask out means setting it, which would change it for every thread for that moment.
    int openTemporary(const std::string& path, std::string& temporary)
    {
        static std::atomic<std::uint64_t> s_counter { 0 };
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::uint64_t nonce = 0;
            if (::getrandom(&nonce, sizeof nonce, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof nonce))
                nonce = (static_cast<std::uint64_t>(::getpid()) << 32) ^ s_counter.fetch_add(1);
            char suffix[64];
            std::snprintf(suffix, sizeof suffix, "%.*s%d-%016llx", static_cast<int>(temporaryMark.size()),
                temporaryMark.data(), static_cast<int>(::getpid()), static_cast<unsigned long long>(nonce));
            temporary = path + suffix;
            int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0 || errno != EEXIST)
                return fd;
        }
        errno = EEXIST;
        return -1;
    }

} // namespace

std::optional<std::string> followLinks(const std::string& path, Error* error)
{
    std::string file = path;
    // As many links as the kernel follows in one path before it gives up.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat info { };
        if (::lstat(file.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return file;
        if (!mayFollow(file, info)) {
            setError(error, posixError(EACCES, path, "Cannot follow the link"));
            return std::nullopt;
        }
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = ::readlink(file.c_str(), target.data(), target.size());
        if (length < 0) {
            setError(error, posixError(errno, path, "Cannot follow the link"));
            return std::nullopt;
        }
        // The link was replaced by a longer one since it was looked at: look again.
        if (static_cast<std::size_t>(length) >= target.size())
            continue;
        target.resize(static_cast<std::size_t>(length));
        if (!target.starts_with('/')) {
            std::size_t slash = file.rfind('/');
            target = (slash == std::string::npos ? std::string() : file.substr(0, slash + 1)) + target;
        }
        file = std::move(target);
    }
    setError(error, posixError(ELOOP, path, "Cannot follow the link"));
    return std::nullopt;
}

bool writeFileAtomically(const std::string& path, std::string_view bytes, Error* error)
{
    // Errors name the path asked for, whatever it links to.
    auto fail = [&](int code) {
        setError(error, posixError(code, path, "Cannot write"));
        return false;
    };
    std::optional<std::string> target = followLinks(path, error);
    if (!target)
        return false;
    const std::string& file = *target;
    removeStaleTemporaries(file);
    std::string temporary;
    int fd = openTemporary(file, temporary);
    if (fd < 0)
        return fail(errno);
    auto discard = [&](int failure, bool open) {
        if (open)
            ::close(fd);
        ::unlink(temporary.c_str());
        return fail(failure);
    };
    // An existing file keeps its permissions; a new one has what the kernel gave the temporary.
    struct stat existing { };
    if (::stat(file.c_str(), &existing) == 0 && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return discard(errno, true);
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return discard(errno, true);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return discard(errno, true);
    if (::close(fd) != 0)
        return discard(errno, false);
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        return discard(errno, false);
    return true;
}

bool writeFileAtomically(const std::string& path, const Data& bytes, Error* error)
{
    return writeFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

} // namespace plat
