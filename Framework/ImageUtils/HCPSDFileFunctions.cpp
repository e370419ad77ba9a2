/*
 * Wraps POSIX file calls in Win32-shaped functions: a failed call becomes a message on standard
 * error and a failure value of -1, false or 0xFFFFFFFF. The functions share nothing but the
 * descriptor, whose file position decides where the next read starts.
 */
#include "Framework/ImageUtils/HCPSDFileFunctions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int CreateFileOptionalLogging(const char* path, unsigned int access, bool log)
{
    if (access != 0) {
        if (log)
            std::fprintf(stderr, "Error: Only GENERIC_READ supported at this time\n");
        return -1;
    }
    int fd = path ? ::open(path, O_RDONLY | O_CLOEXEC) : -1;
    if (fd < 0) {
        // A null path never reaches open, so errno would say nothing about it; EFAULT supplies the
        // text instead.
        if (log)
            std::fprintf(
                stderr, "Failed to open file: %s [%s]\n", path ? path : "(null)", std::strerror(path ? errno : EFAULT));
        return -1;
    }
    return fd;
}

int CreateFile(const char* path, unsigned int access)
{
    return CreateFileOptionalLogging(path, access, true);
}

bool CloseHandle(int handle)
{
    if (::close(handle) != 0) {
        std::fprintf(stderr, "Failed to close File Stream [%s]\n", std::strerror(errno));
        return false;
    }
    return true;
}

bool ReadFile(int handle, void* buffer, unsigned int count, unsigned int* bytesRead, _OVERLAPPED*)
{
    ssize_t got;
    // A signal can interrupt a read before any data arrives; that read is repeated, not reported.
    do {
        got = ::read(handle, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        std::fprintf(stderr, "Error while reading file: [%s]\n", std::strerror(errno));
        return false;
    }
    if (bytesRead)
        *bytesRead = static_cast<unsigned int>(got);
    return true;
}

std::uint32_t SetFilePointer(int handle, std::int32_t distance, std::int64_t* distanceHigh, unsigned int method)
{
    static constexpr int whence[] = { SEEK_SET, SEEK_CUR, SEEK_END };
    off_t offset = distance;
    int error = 0;
    // The high part is shifted as an unsigned value, which keeps negative distances well defined:
    // high -1 with distance -16 gives 0xFFFFFFFFFFFFFFF0, an offset of -16.
    if (distanceHigh) {
        // The high part times 2^32 must fit a signed 64-bit offset.
        if (*distanceHigh > INT32_MAX || *distanceHigh < INT32_MIN)
            error = EINVAL;
        else
            offset = static_cast<off_t>(static_cast<std::uint64_t>(*distanceHigh) << 32)
                | static_cast<std::uint32_t>(distance);
    }
    // The whence table has three entries, so a larger method must be refused before the lookup.
    if (method > 2)
        error = EINVAL;
    off_t result = -1;
    if (!error) {
        result = ::lseek(handle, offset, whence[method]);
        if (result < 0)
            error = errno;
    }
    if (error) {
        std::fprintf(stderr, "Error while seeking: [%s]\n", std::strerror(error));
        return 0xFFFFFFFFu;
    }
    if (distanceHigh)
        *distanceHigh = static_cast<std::int64_t>(static_cast<std::uint64_t>(result) >> 32);
    return static_cast<std::uint32_t>(result);
}
