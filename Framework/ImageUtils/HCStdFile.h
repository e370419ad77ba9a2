#pragma once

#include <cstdint>
#include <string>

/// A small portable file over one POSIX descriptor, exported with the PSD reader for hosts.
/// Failures are kept as Win32-style error numbers in the object: 2 no path or not openable for
/// deletion, 5 deletion failed, 6 no open file or closing failed, 25 position, 29 write, 30 read,
/// 110 open failed, 0 success. The stream operators never throw and never stop a chain.
class CStdFile {
public:
    /// Longest text `operator>>(char*)` accepts (the caller's buffer holds this plus one).
    static constexpr unsigned int kMaxStringLength = 65535;

    CStdFile();
    /// Mode 0 read-only; 3 read-write keeping the contents; any other read-write and emptied.
    CStdFile(const char* path, unsigned char mode);
    virtual ~CStdFile();
    CStdFile(const CStdFile&) = delete;
    CStdFile& operator=(const CStdFile&) = delete;

    virtual long GetLastError();
    virtual void SetLastError(long error);

    long Open(const char* path, unsigned char mode);
    long Close();
    long ReopenAsReadOnly();
    long ReopenAsReadWrite();

    static bool FileExists(const char* path);
    static bool DirExists(const char* path);
    static bool FileInUse(const char* path);
    static long FileDelete(const char* path);
    static unsigned long long GetDiskFree(const char* path);
    static unsigned int GetNumFilesInMultiPath(const char* paths);
    static char* GetFileNameInMultiPath(const char* paths, unsigned int index);
    static unsigned long long GetFolderSize(const char* path);
    static unsigned long long GetCurrFolderSize();

    long Size(unsigned long long& size);
    unsigned long long Size();
    long GetPos(unsigned long long& position);
    unsigned long long GetPos();
    long Seek(unsigned long long position);
    long Advance(unsigned int distance);

    long Read(void* buffer, unsigned int count, unsigned int* done);
    long Write(const void* buffer, unsigned int count, unsigned int* done);

    CStdFile& operator<<(std::int8_t value);
    CStdFile& operator<<(std::uint8_t value);
    CStdFile& operator<<(std::int16_t value);
    CStdFile& operator<<(std::uint16_t value);
    CStdFile& operator<<(std::int32_t value);
    CStdFile& operator<<(std::uint32_t value);
    CStdFile& operator<<(std::int64_t value);
    CStdFile& operator<<(std::uint64_t value);
    CStdFile& operator<<(float value);
    /// A 32-bit length in host byte order, then the characters without terminator.
    CStdFile& operator<<(const char* text);
    CStdFile& operator<<(const std::string& text);

    CStdFile& operator>>(std::int8_t& value);
    CStdFile& operator>>(std::uint8_t& value);
    CStdFile& operator>>(std::int16_t& value);
    CStdFile& operator>>(std::uint16_t& value);
    CStdFile& operator>>(std::int32_t& value);
    CStdFile& operator>>(std::uint32_t& value);
    CStdFile& operator>>(std::int64_t& value);
    CStdFile& operator>>(std::uint64_t& value);
    CStdFile& operator>>(float& value);
    /// Stores the characters and a terminating zero; `text` must hold the stored length plus one.
    /// A stored length above `kMaxStringLength` stores the empty text and sets error 30.
    CStdFile& operator>>(char* text);
    CStdFile& operator>>(std::string& text);
    /// The bounded form: a stored length that does not fit `capacity` with its terminator stores
    /// the empty text (when `capacity` allows) and sets 30. Answers the last error.
    long ReadString(char* text, unsigned int capacity);

    const std::string& path() const { return mPath; }
    bool isOpen() const { return mFile >= 0; }

private:
    CStdFile& writeValue(const void* bytes, unsigned int count);
    CStdFile& readValue(void* bytes, unsigned int count);
    bool readLength(std::uint32_t& length);

    long mLastError {};
    int mFile { -1 };
    bool mWritable {};
    std::string mPath;
};
