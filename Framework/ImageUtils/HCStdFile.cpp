/*
 * Wraps one POSIX descriptor as a file object that keeps its failures as numbers. Opening sets the
 * descriptor, the path and the write flag together, and the reopen calls go back through it with
 * the stored path. The stream operators funnel into two helpers that move one whole value or
 * record an error. A successful open clears the stored error, but later successes leave it alone,
 * so on an open file a single check after a chain of operators shows whether a step failed.
 */
#include "Framework/ImageUtils/HCStdFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr long NoPath = 2;
constexpr long DeleteFailed = 5;
constexpr long NoFile = 6;
constexpr long PositionFailed = 25;
constexpr long WriteFailed = 29;
constexpr long ReadFailed = 30;
constexpr long OpenFailed = 110;

// New files are readable and writable by everyone the umask allows, never executable.
constexpr mode_t NewFileMode = 0666;

} // namespace

CStdFile::CStdFile() = default;

// A constructor has no result, so the caller learns the outcome from isOpen or GetLastError. The
// virtual SetLastError reached through Open is this class's own here, even when a derived object
// is being built.
CStdFile::CStdFile(const char* path, unsigned char mode)
{
    Open(path, mode);
}

CStdFile::~CStdFile()
{
    if (mFile >= 0)
        Close();
}

long CStdFile::GetLastError()
{
    return mLastError;
}

// Storing 0 is how a caller clears an old error before a chain of operators it wants to check.
void CStdFile::SetLastError(long error)
{
    mLastError = error;
}

long CStdFile::Open(const char* path, unsigned char mode)
{
    if (!path) {
        mPath.clear();
        SetLastError(NoPath);
        return NoPath;
    }
    // The copy is taken before mPath changes, because the caller may pass a pointer into mPath
    // itself, such as path().c_str().
    std::string chosen = path;
    if (mFile >= 0)
        Close();
    mPath = std::move(chosen);
    mWritable = mode != 0;
    int flags = O_RDONLY;
    // Only mode 3 omits O_TRUNC among the writable modes; modes 1 and 2, for example, empty an
    // existing file.
    if (mode == 3)
        flags = O_RDWR | O_CREAT;
    else if (mode != 0)
        flags = O_RDWR | O_CREAT | O_TRUNC;
    int fd;
    // A signal can interrupt the call before anything is opened, so EINTR means try again and not
    // failure.
    do {
        fd = ::open(mPath.c_str(), flags | O_CLOEXEC, NewFileMode);
    } while (fd < 0 && errno == EINTR);
    mFile = fd;
    // This also replaces an error that closing the previous file may have stored above.
    SetLastError(fd < 0 ? OpenFailed : 0);
    return mLastError;
}

// Answers -1 when nothing is open and leaves the stored error as it was. Otherwise answers 0 or
// the error of closing.
long CStdFile::Close()
{
    if (mFile < 0)
        return -1;
    int result = ::close(mFile);
    // The descriptor is forgotten whatever close answered. Closing the same number again could hit
    // a file opened elsewhere in the meantime.
    mFile = -1;
    if (result != 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    return 0;
}

// Does nothing when the file is already read-only. Otherwise the file is closed and opened again,
// so the position returns to 0. Without an open file the error is answered but not stored.
long CStdFile::ReopenAsReadOnly()
{
    if (mFile < 0)
        return NoFile;
    if (!mWritable)
        return 0;
    std::string path = mPath;
    return Open(path.c_str(), 0);
}

// The counterpart of ReopenAsReadOnly, with the same return to position 0. It must pass mode 3,
// since another nonzero mode would empty the file.
long CStdFile::ReopenAsReadWrite()
{
    if (mFile < 0)
        return NoFile;
    if (mWritable)
        return 0;
    std::string path = mPath;
    return Open(path.c_str(), 3);
}

// The test is an actual open for reading, so a file that exists but may not be read by this
// process answers false.
bool CStdFile::FileExists(const char* path)
{
    if (!path)
        return false;
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

bool CStdFile::DirExists(const char* path)
{
    return path && ::access(path, R_OK) == 0;
}

bool CStdFile::FileInUse(const char* path)
{
    return !FileExists(path);
}

// FileExists decides first, so a path that cannot be opened for reading answers 2 and is not
// unlinked, even where the directory would permit it. Being static, it stores no error.
long CStdFile::FileDelete(const char* path)
{
    if (!FileExists(path))
        return NoPath;
    return ::unlink(path) == 0 ? 0 : DeleteFailed;
}

unsigned long long CStdFile::GetDiskFree(const char*)
{
    return 0;
}
unsigned int CStdFile::GetNumFilesInMultiPath(const char*)
{
    return 0;
}
char* CStdFile::GetFileNameInMultiPath(const char*, unsigned int)
{
    return nullptr;
}
unsigned long long CStdFile::GetFolderSize(const char*)
{
    return 0;
}
unsigned long long CStdFile::GetCurrFolderSize()
{
    return 1;
}

// Finds the size by seeking to the end and back. At position 10 of a 100-byte file the seeks
// answer 10, 100 and 10, and size becomes 100. On failure size is not written.
long CStdFile::Size(unsigned long long& size)
{
    if (mFile < 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    off_t here = ::lseek(mFile, 0, SEEK_CUR);
    // When the position cannot be read there is nothing to return to, so the end is not sought and
    // -1 leads into the error branch.
    off_t end = here < 0 ? -1 : ::lseek(mFile, 0, SEEK_END);
    if (end < 0 || ::lseek(mFile, here, SEEK_SET) < 0) {
        SetLastError(PositionFailed);
        return PositionFailed;
    }
    size = static_cast<unsigned long long>(end);
    return 0;
}

// An answer of 0 means an empty file or a failure; the two-result form tells them apart.
unsigned long long CStdFile::Size()
{
    unsigned long long size = 0;
    return Size(size) == 0 ? size : 0;
}

long CStdFile::GetPos(unsigned long long& position)
{
    if (mFile < 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    off_t here = ::lseek(mFile, 0, SEEK_CUR);
    if (here < 0) {
        SetLastError(PositionFailed);
        return PositionFailed;
    }
    position = static_cast<unsigned long long>(here);
    return 0;
}

unsigned long long CStdFile::GetPos()
{
    unsigned long long position = 0;
    return GetPos(position) == 0 ? position : 0;
}

long CStdFile::Seek(unsigned long long position)
{
    if (mFile < 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    // A larger value would turn negative in the cast to off_t. Positions past the end are
    // accepted, as lseek allows them.
    if (position > static_cast<unsigned long long>(INT64_MAX)
        || ::lseek(mFile, static_cast<off_t>(position), SEEK_SET) < 0) {
        SetLastError(PositionFailed);
        return PositionFailed;
    }
    return 0;
}

// The distance is unsigned, so this moves only forward, and it may pass the end of the file
// without an error.
long CStdFile::Advance(unsigned int distance)
{
    if (mFile < 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    if (::lseek(mFile, static_cast<off_t>(distance), SEEK_CUR) < 0) {
        SetLastError(PositionFailed);
        return PositionFailed;
    }
    return 0;
}

// Makes one successful read call and may deliver fewer bytes than asked. The end of the file is a
// success with 0 in done, so callers needing an exact count must loop as readValue does. On
// failure done is not written.
long CStdFile::Read(void* buffer, unsigned int count, unsigned int* done)
{
    if (mFile < 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    ssize_t got;
    do {
        got = ::read(mFile, buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        SetLastError(ReadFailed);
        return ReadFailed;
    }
    if (done)
        *done = static_cast<unsigned int>(got);
    return 0;
}

// Like Read, a single transfer: a short write answers 0, and only done shows it.
long CStdFile::Write(const void* buffer, unsigned int count, unsigned int* done)
{
    if (mFile < 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    ssize_t put;
    do {
        put = ::write(mFile, buffer, count);
    } while (put < 0 && errno == EINTR);
    if (put < 0) {
        SetLastError(WriteFailed);
        return WriteFailed;
    }
    if (done)
        *done = static_cast<unsigned int>(put);
    return 0;
}

// Writes one value for the stream operators. Without an open file it does nothing and stores no
// error.
CStdFile& CStdFile::writeValue(const void* bytes, unsigned int count)
{
    if (mFile < 0)
        return *this;
    unsigned int done = 0;
    // A partial write counts as a failure here, because the operators have no way to report a
    // count.
    if (Write(bytes, count, &done) != 0 || done != count)
        SetLastError(WriteFailed);
    return *this;
}

// Collects exactly count bytes, calling Read again after short reads. On failure the bytes that
// did arrive stay in the destination, and a count of 0 succeeds at once.
CStdFile& CStdFile::readValue(void* bytes, unsigned int count)
{
    if (mFile < 0)
        return *this;
    auto* out = static_cast<unsigned char*>(bytes);
    unsigned int total = 0;
    while (total < count) {
        unsigned int done = 0;
        // Zero bytes means the file ended inside the value; without this test the loop would not
        // finish.
        if (Read(out + total, count - total, &done) != 0 || done == 0) {
            SetLastError(ReadFailed);
            return *this;
        }
        total += done;
    }
    return *this;
}

// The numeric operators store the value's bytes as they lie in memory, so a file is readable only
// on a host with the same byte order.
CStdFile& CStdFile::operator<<(std::int8_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(std::uint8_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(std::int16_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(std::uint16_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(std::int32_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(std::uint32_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(std::int64_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(std::uint64_t value)
{
    return writeValue(&value, sizeof value);
}
CStdFile& CStdFile::operator<<(float value)
{
    return writeValue(&value, sizeof value);
}

// A null text is stored like an empty one, as a length of 0. The text abc takes 7 bytes: four for
// the length 3, then the characters.
CStdFile& CStdFile::operator<<(const char* text)
{
    std::size_t length = text ? std::strlen(text) : 0;
    if (length > UINT32_MAX) {
        SetLastError(WriteFailed);
        return *this;
    }
    auto stored = static_cast<std::uint32_t>(length);
    writeValue(&stored, sizeof stored);
    return writeValue(text, stored);
}

// The length comes from the string and not from a search for a terminator, so zero bytes inside
// the text are kept.
CStdFile& CStdFile::operator<<(const std::string& text)
{
    if (text.size() > UINT32_MAX) {
        SetLastError(WriteFailed);
        return *this;
    }
    auto stored = static_cast<std::uint32_t>(text.size());
    writeValue(&stored, sizeof stored);
    return writeValue(text.data(), stored);
}

CStdFile& CStdFile::operator>>(std::int8_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(std::uint8_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(std::int16_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(std::uint16_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(std::int32_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(std::uint32_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(std::int64_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(std::uint64_t& value)
{
    return readValue(&value, sizeof value);
}
CStdFile& CStdFile::operator>>(float& value)
{
    return readValue(&value, sizeof value);
}

// Reads a stored length and tells whether this very read worked. The file must be open, since
// readValue would otherwise do nothing and the call would count as a success.
bool CStdFile::readLength(std::uint32_t& length)
{
    // The older error is set aside so that a new one can be recognised, then put back on success
    // so that a chain still ends with its earlier failure.
    long before = mLastError;
    mLastError = 0;
    readValue(&length, sizeof length);
    bool ok = mLastError == 0;
    if (ok)
        mLastError = before;
    return ok;
}

CStdFile& CStdFile::operator>>(char* text)
{
    if (mFile < 0)
        return *this;
    ReadString(text, kMaxStringLength + 1);
    return *this;
}

// The text is replaced only after every byte has arrived; on failure the caller's string keeps its
// old value.
CStdFile& CStdFile::operator>>(std::string& text)
{
    if (mFile < 0)
        return *this;
    std::uint32_t length = 0;
    if (!readLength(length))
        return *this;
    // Grow only as bytes arrive, so a huge stored length cannot claim memory the file lacks.
    std::string result;
    char chunk[4096];
    while (result.size() < length) {
        // A stored length of 10000 is fetched as 4096, 4096 and 1808 bytes.
        unsigned int want = static_cast<unsigned int>(std::min<std::size_t>(sizeof chunk, length - result.size()));
        long before = mLastError;
        mLastError = 0;
        readValue(chunk, want);
        if (mLastError != 0)
            return *this;
        mLastError = before;
        result.append(chunk, want);
    }
    text = std::move(result);
    return *this;
}

long CStdFile::ReadString(char* text, unsigned int capacity)
{
    if (mFile < 0) {
        SetLastError(NoFile);
        return NoFile;
    }
    std::uint32_t length = 0;
    if (!readLength(length))
        return mLastError;
    // The terminator needs a place too, so a capacity of 4 takes at most 3 characters. On refusal
    // the position stays just after the length, with the characters unread.
    if (!text || capacity == 0 || length >= capacity) {
        if (text && capacity > 0)
            text[0] = 0;
        SetLastError(ReadFailed);
        return ReadFailed;
    }
    long before = mLastError;
    mLastError = 0;
    readValue(text, length);
    if (mLastError != 0) {
        text[0] = 0;
        return mLastError;
    }
    // As in readLength, an earlier error survives; the answer 0 speaks for this call alone.
    mLastError = before;
    text[length] = 0;
    return 0;
}
