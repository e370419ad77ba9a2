#include "Platform/Foundation/FileIO.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    struct stat info {};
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

bool writeFileAtomically(const std::string& path, std::string_view bytes, Error* error)
{
    std::string temporary = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        setError(error, posixError(errno, path, "Cannot write"));
        return false;
    }
    auto fail = [&](int code) {
        ::close(fd);
        ::unlink(temporary.c_str());
        setError(error, posixError(code, path, "Cannot write"));
        return false;
    };
    // An existing file keeps its permissions; a new one gets the usual 0644 less the umask.
    struct stat existing {};
    mode_t mode = 0666;
    if (::stat(path.c_str(), &existing) == 0) {
        mode = existing.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    if (::fchmod(fd, mode) != 0)
        return fail(errno);
    std::size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        setError(error, posixError(code, path, "Cannot write"));
        return false;
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temporary.c_str());
        setError(error, posixError(code, path, "Cannot write"));
        return false;
    }
    return true;
}

bool writeFileAtomically(const std::string& path, const Data& bytes, Error* error)
{
    return writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), error);
}

} // namespace plat
