/*
 * Supplies the PSD structures with checked reads of big-endian values, positions, buffers and
 * text. Reads pass through readExact, which serves them from a per-thread read-ahead while a
 * BufferedInput is alive for that file and goes straight to the file otherwise. The position
 * helpers consult the same buffer, because the descriptor's own position then runs ahead of the
 * logical one. Code that reads or seeks the descriptor directly during that time would break this
 * agreement. Failures surface as CStdException, except that seekTo and skipForward answer false.
 */
#include "Framework/ImageUtils/Internal/PSDRead.h"

#include "Framework/Core/HCBundle.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/Text.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace psd {

void throwReadError()
{
    throw CStdException(CStdException::kReadError);
}

void throwOutOfMemory()
{
    throw CStdException(CStdException::kOutOfMemory);
}

namespace {

    // The read-ahead of the loading operation running on this thread, if any. The file's own
    // position is always the end of the bytes buffered: `start + length`.
    struct ReadAhead {
        static constexpr std::size_t kSize = 64u << 10;
        int file {};
        // File offset of data[0]; the logical position is start + at.
        std::uint64_t start {};
        std::size_t length {};
        // Index of the next byte to hand out, at most length.
        std::size_t at {};
        std::uint64_t fileSize {};
        // Set once fileSize has asked the system, so the many bounds checks of a load cost one
        // fstat.
        bool knowsSize {};
        unsigned char data[kSize];

        // Leaves an empty buffer at the position, so the next read fills it. The known size is
        // dropped because the kept buffer may now serve another file.
        void reset(int readFrom, std::uint64_t position)
        {
            file = readFrom;
            start = position;
            length = at = 0;
            knowsSize = false;
        }
    };

    thread_local ReadAhead* s_readAhead;

    // A second file read during the operation gets null here and is read directly, without
    // disturbing the buffered one.
    ReadAhead* readAheadOf(int file)
    {
        return s_readAhead && s_readAhead->file == file ? s_readAhead : nullptr;
    }

    // The exact-count read, straight from the file.
    void readUnbuffered(int file, unsigned char* out, std::uint64_t count)
    {
        std::uint64_t total = 0;
        while (total < count) {
            // ReadFile takes a 32-bit count; large reads go in steps of 1 GiB.
            unsigned int want = static_cast<unsigned int>(std::min<std::uint64_t>(count - total, 1u << 30));
            unsigned int got = 0;
            if (!::ReadFile(file, out + total, want, &got, nullptr) || got == 0)
                throwReadError();
            total += got;
        }
    }

    off_t systemPosition(int file)
    {
        off_t here = ::lseek(file, 0, SEEK_CUR);
        if (here < 0)
            throwReadError();
        return here;
    }

} // namespace

BufferedInput::BufferedInput(int file)
    : m_nested(s_readAhead != nullptr)
{
    // A file without positions is read as it comes.
    const off_t here = m_nested ? -1 : ::lseek(file, 0, SEEK_CUR);
    // Either an outer object already serves this thread or the file cannot seek. This object then
    // owns nothing, and its destructor leaves everything alone.
    if (here < 0)
        return;
    // One buffer per thread, kept: made and freed around every load, it would sit among the
    // document's large blocks and keep the allocator from returning them.
    thread_local std::unique_ptr<ReadAhead> kept;
    if (!kept)
        kept = std::make_unique<ReadAhead>();
    kept->reset(file, static_cast<std::uint64_t>(here));
    // Published only after the allocation, which may throw, and after the reset, so the helpers
    // never see a stale buffer.
    s_readAhead = kept.get();
    m_owner = true;
}

BufferedInput::~BufferedInput()
{
    if (!m_owner)
        return;
    ReadAhead* readAhead = s_readAhead;
    // Unregistered first, so later calls go to the file again. With start 65536 and at 100 the
    // file is then set to 65636, although the system had already read further.
    s_readAhead = nullptr;
    // The file is left where reading got to, as if it had been read field by field.
    (void)::lseek(readAhead->file, static_cast<off_t>(readAhead->start + readAhead->at), SEEK_SET);
}

// Copies what the buffer holds, then refills or bypasses it until count is met. For 100 bytes with
// 40 buffered it copies 40, refills, and copies 60.
void readExact(int file, void* buffer, std::uint64_t count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    ReadAhead* b = readAheadOf(file);
    if (!b) {
        readUnbuffered(file, out, count);
        return;
    }
    while (count) {
        if (b->at < b->length) {
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(count, b->length - b->at));
            std::memcpy(out, b->data + b->at, take);
            b->at += take;
            out += take;
            count -= take;
            continue;
        }
        // The buffer is used up. Moving start past it keeps start + length equal to the file's own
        // position before the next read.
        b->start += b->length;
        b->length = b->at = 0;
        // What would fill the buffer anyway is read in place.
        if (count >= ReadAhead::kSize) {
            readUnbuffered(file, out, count);
            // The buffer stays empty, so start alone must follow the bytes that went directly to
            // the caller.
            b->start += count;
            return;
        }
        // A full buffer is requested, but fewer bytes are accepted, as happens near the end of the
        // file; the outer loop comes back if they do not suffice.
        unsigned int got = 0;
        if (!::ReadFile(file, b->data, ReadAhead::kSize, &got, nullptr) || got == 0)
            throwReadError();
        b->length = got;
    }
}

std::uint8_t readU8(int file)
{
    std::uint8_t value;
    readExact(file, &value, 1);
    return value;
}

// The high byte comes first: the bytes 01 02 give 258, whatever the host's byte order.
std::uint16_t readU16(int file)
{
    unsigned char b[2];
    readExact(file, b, 2);
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

// The same bits read as two's complement, so FF FE gives -2.
std::int16_t readI16(int file)
{
    return static_cast<std::int16_t>(readU16(file));
}

std::uint32_t readU32(int file)
{
    unsigned char b[4];
    readExact(file, b, 4);
    // Each byte is widened to unsigned before shifting; as an int, a first byte of 0x80 or more
    // would be shifted into the sign bit.
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
}

std::int32_t readI32(int file)
{
    return static_cast<std::int32_t>(readU32(file));
}

double readF64(int file)
{
    // Two statements fix the order of the reads; inside one expression the compiler could evaluate
    // either call first and swap the halves.
    std::uint64_t high = readU32(file);
    std::uint64_t low = readU32(file);
    return std::bit_cast<double>((high << 32) | low);
}

void readCode(int file, unsigned char (&code)[4])
{
    readExact(file, code, 4);
}

// During buffered reading the system's position lies at the end of the buffer, so it must be
// computed from the buffer instead.
std::uint64_t tell(int file)
{
    if (ReadAhead* b = readAheadOf(file))
        return b->start + b->at;
    return static_cast<std::uint64_t>(systemPosition(file));
}

// The answer is remembered for the length of a buffered operation, which assumes the file does not
// change size meanwhile.
std::uint64_t fileSize(int file)
{
    ReadAhead* b = readAheadOf(file);
    if (b && b->knowsSize)
        return b->fileSize;
    struct stat info;
    if (::fstat(file, &info) != 0 || info.st_size < 0)
        throwReadError();
    if (b) {
        b->fileSize = static_cast<std::uint64_t>(info.st_size);
        b->knowsSize = true;
    }
    return static_cast<std::uint64_t>(info.st_size);
}

bool seekTo(int file, std::uint64_t position)
{
    ReadAhead* b = readAheadOf(file);
    // A target inside the buffer, backwards included, needs no system call. The end itself counts:
    // with start 1000 and length 500, position 1500 sets at to 500 and the next read refills.
    if (b && position >= b->start && position - b->start <= b->length) {
        b->at = static_cast<std::size_t>(position - b->start);
        return true;
    }
    // Such a position would be negative as off_t.
    if (position > static_cast<std::uint64_t>(INT64_MAX)) {
        std::fprintf(stderr, "Error while seeking: [%s]\n", std::strerror(EINVAL));
        return false;
    }
    if (::lseek(file, static_cast<off_t>(position), SEEK_SET) < 0) {
        std::fprintf(stderr, "Error while seeking: [%s]\n", std::strerror(errno));
        return false;
    }
    // Reached only after the seek worked, so a failed one leaves both the buffer and the logical
    // position as they were.
    if (b) {
        b->start = position;
        b->length = b->at = 0;
    }
    return true;
}

bool skipForward(int file, std::uint64_t distance)
{
    std::uint64_t here = tell(file);
    // A sum that would wrap could land before the current position. Passing the largest value
    // makes seekTo refuse it with its usual message.
    if (distance > UINT64_MAX - here)
        return seekTo(file, UINT64_MAX);
    return seekTo(file, here + distance);
}

void mustSeekTo(int file, std::uint64_t position)
{
    if (!seekTo(file, position))
        throwReadError();
}

std::uint64_t boundedEnd(int file, std::uint64_t limit)
{
    return std::min(limit, fileSize(file));
}

bool fits(int file, std::uint64_t count, std::uint64_t limit)
{
    std::uint64_t end = boundedEnd(file, limit);
    std::uint64_t here = tell(file);
    // The first test keeps end - here from wrapping, and comparing with the difference avoids
    // overflow in here + count. With end 100 and here 90, a count of 10 fits and 11 does not.
    return here <= end && count <= end - here;
}

void requireFits(int file, std::uint64_t count, std::uint64_t limit)
{
    if (!fits(file, count, limit))
        throwReadError();
}

void* allocate(std::uint64_t size)
{
    // Matters where size_t is narrower than 64 bits: the cast would otherwise cut the size and
    // yield a block that is too small.
    if (size > SIZE_MAX)
        throwOutOfMemory();
    // malloc may answer null for 0 bytes, which would look like a failure, hence the one byte. The
    // block is released with free.
    void* p = std::malloc(size ? static_cast<std::size_t>(size) : 1);
    if (!p)
        throwOutOfMemory();
    return p;
}

void* allocateZeroed(std::uint64_t size)
{
    if (size > SIZE_MAX)
        throwOutOfMemory();
    void* p = std::calloc(size ? static_cast<std::size_t>(size) : 1, 1);
    if (!p)
        throwOutOfMemory();
    return p;
}

// The caller owns the result and releases it with free. An extra of 1, for instance, leaves a
// terminating zero after the bytes read.
unsigned char* readNewBuffer(int file, std::uint64_t count, std::uint64_t extra, std::uint64_t limit)
{
    // Checked before allocating, so a length from a damaged file cannot claim memory for bytes
    // that do not exist.
    requireFits(file, count, limit);
    if (extra > UINT64_MAX - count)
        throwOutOfMemory();
    // Only the bytes past the read ones need clearing.
    auto* buffer = static_cast<unsigned char*>(allocate(count + extra));
    if (extra)
        std::memset(buffer + count, 0, static_cast<std::size_t>(extra));
    try {
        readExact(file, buffer, count);
    } catch (...) {
        // The raw pointer has no owner yet, so a failed read must release it before the exception
        // goes on.
        std::free(buffer);
        throw;
    }
    return buffer;
}

// Adds the lowest bit: 5 becomes 6, and 6 stays 6.
std::uint64_t roundUpEven(std::uint64_t value)
{
    return value + (value & 1);
}

std::string codeText(std::uint32_t code)
{
    std::string text(4, ' ');
    // The highest byte becomes the first character: 0x38425053 gives 8BPS.
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (24 - 8 * i)) & 0xFF);
    return text;
}

// Ends at the first zero unit, at length, or before the first character that would exceed
// maxBytes. Null units give an empty text.
std::string utf8FromUnits(const std::uint16_t* units, std::uint32_t length, std::size_t maxBytes)
{
    std::string out;
    for (std::uint32_t i = 0; units && i < length && units[i]; ++i) {
        std::uint32_t c = units[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            // Each half of a surrogate pair carries ten bits: D83D DE00 gives 0x10000 + 0xF400 +
            // 0x200 = 0x1F600. The extra step of i consumes the second half.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            // A surrogate without its partner has no valid UTF-8 form, so the replacement
            // character stands in for it.
            c = 0xFFFD;
        }
        char bytes[4];
        std::size_t n;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
            n = 1;
        } else if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            n = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            n = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
            n = 4;
        }
        // Characters go in whole or not at all, so the limit cannot split a sequence: two
        // three-byte characters with a limit of 4 leave 3 bytes.
        if (out.size() + n > maxBytes)
            break;
        out.append(bytes, n);
    }
    return out;
}

std::u16string defaultLayerName(unsigned int index)
{
    std::string text
        = plat::format(_HalcyonString("Halcyon", "HCPSDDefaultLayerName").c_str(), static_cast<int>(index + 1));
    auto units = plat::toUTF16(text);
    // A name that cannot be converted to UTF-16 becomes the empty name, not an error.
    return units ? *units : std::u16string();
}

} // namespace psd

CPSDBaseComponent::~CPSDBaseComponent() = default;

void CPSDBaseComponent::Dump(FILE* out)
{
    std::fprintf(out, "Dump: BaseComponent\n");
}

// Keeps the shape of the system call but reads exactly, through the read-ahead when one is active.
// A short read throws, so a return is always true with the full count, and the last parameter is
// ignored.
bool CPSDBaseComponent::ReadFile(int file, void* buffer, unsigned int count, unsigned int* bytesRead, _OVERLAPPED*)
{
    psd::readExact(file, buffer, count);
    if (bytesRead)
        *bytesRead = count;
    return true;
}
