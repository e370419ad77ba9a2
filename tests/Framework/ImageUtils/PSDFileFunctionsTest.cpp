/*
 * Pins down the file layer below the PSD reader: functions over plain descriptors with
 * Windows-style names and arguments, an exception class with class-wide state, and a file class
 * that reports numeric error codes. Files are made in temporary folders, and messages are compared
 * exactly by capturing stderr or stdout around the call. A capture has to be collected before the
 * next one starts, which sets the order of many steps. Some codes and handles belong to the class
 * and not to an object, so later expectations depend on earlier calls.
 */
#include "Framework/ImageUtils/HCPSDFileFunctions.h"
#include "Framework/ImageUtils/HCStdException.h"
#include "Framework/ImageUtils/HCStdFile.h"

#include "Support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(PSDFileFunctions, CreateFileOpensReadOnlyAndRefusesOtherAccess)
{
    test::TempDir dir;
    std::string path = dir.write("a.bin", "0123456789");

    testing::internal::CaptureStderr();
    // The file exists, so the failure is due to the access value alone: 0 means reading, and 1 is
    // turned down with a message of its own.
    EXPECT_EQ(CreateFile(path.c_str(), 1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error: Only GENERIC_READ supported at this time\n");

    std::string missing = (dir / "missing.psd").string();
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateFile(missing.c_str(), 0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "Failed to open file: " + missing + " [" + std::strerror(ENOENT) + "]\n");

    testing::internal::CaptureStderr();
    // With the last argument false, both kinds of failure, a missing file and an unsupported
    // access value, still return -1 but write nothing.
    EXPECT_EQ(CreateFileOptionalLogging(missing.c_str(), 0, false), -1);
    EXPECT_EQ(CreateFileOptionalLogging(path.c_str(), 2, false), -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    int fd = CreateFile(path.c_str(), 0);
    ASSERT_GE(fd, 0);
    // The buffer starts as zeros, so the four bytes read are followed by a terminator and can be
    // compared as a string.
    char buffer[16] {};
    unsigned int got = 99;
    EXPECT_TRUE(ReadFile(fd, buffer, 4, &got, nullptr));
    EXPECT_EQ(got, 4u);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(::write(fd, "x", 1), -1) << "opened read-only";
    EXPECT_TRUE(CloseHandle(fd));

    testing::internal::CaptureStderr();
    // A descriptor of -1 makes the system's close fail with EBADF, which appears as false plus a
    // message.
    EXPECT_FALSE(CloseHandle(-1));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        std::string("Failed to close File Stream [") + std::strerror(EBADF) + "]\n");
}

TEST(PSDFileFunctions, ReadFileReportsEndAndFailure)
{
    test::TempDir dir;
    int fd = CreateFile(dir.write("a.bin", "ab").c_str(), 0);
    char buffer[8];
    unsigned int got = 0;
    // Reaching the end is not a failure. Asking for 8 bytes of a two-byte file succeeds with 2,
    // then succeeds with 0, so a caller must check the count as well as the result.
    EXPECT_TRUE(ReadFile(fd, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 2u);
    EXPECT_TRUE(ReadFile(fd, buffer, 8, &got, nullptr));
    EXPECT_EQ(got, 0u) << "end of the file";
    CloseHandle(fd);

    // A folder can be opened for reading, but reading it fails with EISDIR, which gives a real
    // read error on a valid descriptor. The 7 in got shows whether the count is touched.
    int folder = ::open(dir.str().c_str(), O_RDONLY);
    got = 7;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadFile(folder, buffer, 8, &got, nullptr));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        std::string("Error while reading file: [") + std::strerror(EISDIR) + "]\n");
    ::close(folder);
    EXPECT_EQ(got, 7u) << "left alone on failure";
}

TEST(PSDFileFunctions, SetFilePointerMovesInBothWidths)
{
    test::TempDir dir;
    int fd = CreateFile(dir.write("a.bin", std::string(100, 'x')).c_str(), 0);
    // Methods 0, 1 and 2 count from the start, the current position and the end. With no high part
    // the distance is an ordinary signed number, so the steps land on 10, then 6, then 100.
    EXPECT_EQ(SetFilePointer(fd, 10, nullptr, 0), 10u);
    EXPECT_EQ(SetFilePointer(fd, -4, nullptr, 1), 6u) << "method 1 with -4 moves four bytes back";
    EXPECT_EQ(SetFilePointer(fd, 0, nullptr, 2), 100u);

    // The high part is both input and output: it supplies the upper 32 bits of the distance and
    // receives those of the new position. Positions beyond the 100 bytes are fine, since seeking
    // past the end is allowed.
    std::int64_t high = 1;
    EXPECT_EQ(SetFilePointer(fd, 5, &high, 0), 5u) << "2^32 + 5: low part";
    EXPECT_EQ(high, 1);
    high = 0;
    // Passed as -16, but joined with a high part of 0 it means 4294967280. Extending its sign
    // would turn it into a negative position.
    EXPECT_EQ(SetFilePointer(fd, static_cast<std::int32_t>(0xFFFFFFF0u), &high, 0), 0xFFFFFFF0u)
        << "the low part is taken unsigned";
    EXPECT_EQ(high, 0);
    // High -1 and low -10 together form the 64-bit value -10. Counted from 0xFFFFFFF0, where the
    // previous call left the file, that gives 0xFFFFFFE6.
    high = -1;
    EXPECT_EQ(SetFilePointer(fd, -10, &high, 1), 0xFFFFFFE6u);

    testing::internal::CaptureStderr();
    // A position before the start fails with EINVAL, and failure is answered with 0xFFFFFFFF.
    EXPECT_EQ(SetFilePointer(fd, -1000, nullptr, 0), 0xFFFFFFFFu);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(), std::string("Error while seeking: [") + std::strerror(EINVAL) + "]\n");
    CloseHandle(fd);
}

TEST(StdException, KeepsCodesAndClassWideValues)
{
    try {
        // A null file name has to be accepted here. The code must reach both the caught object and
        // the class-wide last error, which is read after the object is gone.
        CStdException::Print_N_ThrowException(CStdException::kReadError, nullptr, 12);
    } catch (CStdException& e) {
        EXPECT_EQ(e.ErrorCode(), 0xC1060015L);
        char buffer[4] = "abc";
        // ErrorString returns the buffer it was given and leaves its contents alone, so a caller
        // sees whatever text was in there before.
        EXPECT_EQ(e.ErrorString(buffer), buffer);
        EXPECT_STREQ(buffer, "abc");
        e.ErrorMessageOut();
    }
    EXPECT_EQ(CStdException::GetLastErrorCode(), 0xC1060015L);
    // Building an exception without throwing it is enough to replace the class-wide code.
    CStdException oom(CStdException::kOutOfMemory);
    EXPECT_EQ(CStdException::GetLastErrorCode(), 0xC1060005L);

    // The plus sign turns the lambda into a plain function pointer, which can then be compared.
    // The setter returns the previous callback: null at first, then this one. After it is reset to
    // null, MessageBox answers 0 and not the callback's 7.
    auto callback = +[](const char*, const char*, unsigned int, int) { return 7; };
    EXPECT_EQ(CStdException::SetMessageBoxCallback(callback, 3), nullptr);
    EXPECT_EQ(CStdException::SetMessageBoxCallback(nullptr, 0), callback);
    EXPECT_EQ(CStdException::MessageBox("t", "c", 0), 0);

    char* text = nullptr;
    // The text is allocated with new[], stored through the pointer argument and also returned.
    // Both names refer to one array, so it is deleted once.
    char* answer = CStdException::GetMessageString(1, 2, &text);
    EXPECT_EQ(answer, text);
    EXPECT_STREQ(answer, "");
    delete[] answer;

    CStdException::SetResourceHandle(9);
    EXPECT_EQ(CStdException::GetResourceHandle(), 9);
    EXPECT_TRUE(CStdException::SetMainWindowHandle(4));
    EXPECT_TRUE(CStdException::ClearMainWindowHandle(0));

    testing::internal::CaptureStdout();
    EXPECT_THROW(CStdException::Print_N_ThrowException(5, "file.cpp", 42), CStdException);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), " @ file.cpp line # 42\n");
}

TEST(StdFile, OpenModesKeepOrEmptyTheContents)
{
    test::TempDir dir;
    std::string path = dir.write("f.bin", "hello");
    {
        // The blocks close the file before the next one opens it, so the sizes seen are those left
        // behind by the previous mode.
        CStdFile file(path.c_str(), 3);
        EXPECT_EQ(file.GetLastError(), 0);
        EXPECT_EQ(file.Size(), 5u) << "mode 3 keeps the contents";
    }
    {
        CStdFile file(path.c_str(), 0);
        unsigned int done = 0;
        // Error 29 marks a refused write on a read-only file. Reopening keeps the five bytes and
        // makes the same write succeed, and doing it again on a writable file is harmless.
        EXPECT_EQ(file.Write("x", 1, &done), 29) << "read-only";
        EXPECT_EQ(file.ReopenAsReadWrite(), 0);
        EXPECT_EQ(file.Size(), 5u);
        EXPECT_EQ(file.Write("x", 1, &done), 0);
        EXPECT_EQ(file.ReopenAsReadWrite(), 0) << "already writable";
    }
    {
        CStdFile file(path.c_str(), 1);
        EXPECT_EQ(file.Size(), 0u) << "mode 1 empties";
    }
    std::string created = (dir / "new.bin").string();
    {
        CStdFile file(created.c_str(), 2);
        EXPECT_EQ(file.GetLastError(), 0);
    }
    struct stat info { };
    ASSERT_EQ(::stat(created.c_str(), &info), 0);
    // The mask 0111 covers the execute bits of owner, group and others.
    EXPECT_EQ(info.st_mode & 0111, 0u) << "new files are never executable";

    // On a file that was never opened the calls answer with error values: 2 for a null path, 6 for
    // moving or reopening, -1 for closing. A path inside a missing folder gives 110.
    CStdFile none;
    EXPECT_EQ(none.Open(nullptr, 0), 2);
    EXPECT_EQ(none.Close(), -1);
    EXPECT_EQ(none.Seek(3), 6);
    EXPECT_EQ(none.GetPos(), 0u);
    EXPECT_EQ(none.ReopenAsReadOnly(), 6);
    EXPECT_EQ(none.Open((dir / "missing/x").string().c_str(), 0), 110);
}

TEST(StdFile, StreamsValuesAndTexts)
{
    test::TempDir dir;
    std::string path = (dir / "s.bin").string();
    {
        CStdFile file(path.c_str(), 1);
        file << std::int8_t(-1) << std::uint16_t(0x1234) << std::int32_t(-5) << std::uint64_t(7) << 1.5f;
        file << "abc" << std::string("hello");
        EXPECT_EQ(file.GetLastError(), 0);
    }
    // Numbers take their own width, 1 + 2 + 4 + 8 + 4 = 19 bytes. A text is a four-byte length
    // plus its characters without a terminator, so 3 characters take 7 bytes and 5 take 9, 35 in
    // total.
    EXPECT_EQ(test::readFile(path).size(), 1 + 2 + 4 + 8 + 4 + 7 + 9u);
    // The explicit length of 7 is needed because the expected string contains zero bytes. The
    // literal has the low byte first, so it fits little-endian hosts.
    EXPECT_EQ(test::readFile(path).substr(19, 7), std::string("\x03\0\0\0abc", 7)) << "length in host order";
    {
        CStdFile file(path.c_str(), 0);
        std::int8_t a;
        std::uint16_t b;
        std::int32_t c;
        std::uint64_t d;
        float e;
        char text[8];
        std::string more;
        // The file carries no type marks, so values must be read back in the order and widths they
        // were written.
        file >> a >> b >> c >> d >> e >> text >> more;
        EXPECT_EQ(a, -1);
        EXPECT_EQ(b, 0x1234);
        EXPECT_EQ(c, -5);
        EXPECT_EQ(d, 7u);
        EXPECT_EQ(e, 1.5f);
        EXPECT_STREQ(text, "abc");
        EXPECT_EQ(more, "hello");
        EXPECT_EQ(file.GetLastError(), 0);
        std::uint32_t past;
        file >> past;
        EXPECT_EQ(file.GetLastError(), 30) << "a failed read sets 30 and the chain goes on";
    }
}

TEST(StdFile, StringReadsAreBounded)
{
    test::TempDir dir;
    std::string path = (dir / "t.bin").string();
    {
        CStdFile file(path.c_str(), 1);
        // The first text takes 4 + 6 = 10 bytes, which puts the false length at offset 10, where
        // the seeks below go.
        file << "abcdef";
        std::uint32_t huge = 0xFFFFFFF0u;
        file << huge;
    }
    CStdFile file(path.c_str(), 0);
    char small[4] = "zz";
    // Six characters plus a terminator need seven bytes. The text is refused and not cut short,
    // and the buffer is left as an empty string.
    EXPECT_EQ(file.ReadString(small, sizeof small), 30) << "six characters do not fit four bytes";
    EXPECT_STREQ(small, "");

    file.Seek(10);
    char big[16];
    file >> big;
    EXPECT_EQ(file.GetLastError(), 30) << "a stored length beyond the maximum is refused";
    file.Seek(10);
    std::string text = "kept";
    // The error code stays set until it is cleared, so without this the 30 expected below could be
    // left over from the read before.
    file.SetLastError(0);
    file >> text;
    EXPECT_EQ(file.GetLastError(), 30) << "the file ends long before the stored length";
    // The string changes only when a read succeeds, so a failed one keeps the earlier text.
    EXPECT_EQ(text, "kept");
}

TEST(StdFile, ClassWideFileTests)
{
    test::TempDir dir;
    std::string path = dir.write("d.bin", "x");
    EXPECT_TRUE(CStdFile::FileExists(path.c_str()));
    EXPECT_FALSE(CStdFile::FileInUse(path.c_str()));
    EXPECT_TRUE(CStdFile::DirExists(dir.str().c_str()));
    EXPECT_EQ(CStdFile::FileDelete(path.c_str()), 0);
    EXPECT_FALSE(CStdFile::FileExists(path.c_str()));
    EXPECT_EQ(CStdFile::FileDelete(path.c_str()), 2) << "missing path";
    // These two are expected as fixed answers, 0 and 1, whatever the disk or folder really holds.
    EXPECT_EQ(CStdFile::GetDiskFree("/"), 0u);
    EXPECT_EQ(CStdFile::GetCurrFolderSize(), 1u);
}

} // namespace
