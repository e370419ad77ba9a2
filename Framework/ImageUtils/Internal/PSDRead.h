#pragma once

// Reading helpers shared by the PSD reader's structures. Every position and size is 64-bit;
// every length taken from the file is checked against the bytes that can hold it before anything
// is allocated or read, and a failure is the reader's own read error.

#include "Framework/ImageUtils/HCPSDBaseComponent.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

namespace psd {

[[noreturn]] void throwReadError();
[[noreturn]] void throwOutOfMemory();

/// Runs `f`; an allocation failure inside it, containers' included, becomes the reader's
/// out-of-memory error.
template <typename F> auto guarded(F&& f)
{
    try {
        return f();
    } catch (const std::bad_alloc&) {
        throwOutOfMemory();
    }
}

/// Reads ahead for a loading operation on one file, so that a document's many small fields cost
/// one call of `ReadFile` per 64 KiB instead of one each. While it lives, the reading, position
/// and size helpers below serve that file from it; leaving, it moves the file to where reading
/// got to. Made inside another on the same thread it does nothing, so only the outermost
/// operation's counts.
class BufferedInput {
public:
    explicit BufferedInput(int file);
    ~BufferedInput();
    BufferedInput(const BufferedInput&) = delete;
    BufferedInput& operator=(const BufferedInput&) = delete;

private:
    bool m_nested;
    bool m_owner {};
};

/// The exact-count read through `ReadFile`; throws the read error when the file ends early.
void readExact(int file, void* buffer, std::uint64_t count);
std::uint8_t readU8(int file);
std::uint16_t readU16(int file);
std::int16_t readI16(int file);
std::uint32_t readU32(int file);
std::int32_t readI32(int file);
double readF64(int file);
/// Four bytes as stored, in file order.
void readCode(int file, unsigned char (&code)[4]);

/// The current position; throws the read error when it cannot be read.
std::uint64_t tell(int file);
std::uint64_t fileSize(int file);
/// Moves to an absolute position; answers false (after the seek message) on failure.
bool seekTo(int file, std::uint64_t position);
/// Moves forward; a distance never moves backwards.
bool skipForward(int file, std::uint64_t distance);
/// `seekTo` that throws the read error on failure.
void mustSeekTo(int file, std::uint64_t position);

/// The end of the readable bytes for something bounded by `limit`: min(limit, file size).
std::uint64_t boundedEnd(int file, std::uint64_t limit);
/// True when `count` bytes from the current position lie before `limit` and inside the file.
bool fits(int file, std::uint64_t count, std::uint64_t limit = UINT64_MAX);
/// `fits`, or the read error.
void requireFits(int file, std::uint64_t count, std::uint64_t limit = UINT64_MAX);

/// malloc that throws the out-of-memory error; a size of 0 allocates one byte.
void* allocate(std::uint64_t size);
void* allocateZeroed(std::uint64_t size);

/// Reads `count` bytes into a new malloc'd buffer of `count + extra` zeroed bytes, after checking
/// that the bytes lie before `limit` and in the file.
unsigned char* readNewBuffer(int file, std::uint64_t count, std::uint64_t extra, std::uint64_t limit);

std::uint64_t roundUpEven(std::uint64_t value);

/// A four-character code as text (file order).
std::string codeText(std::uint32_t code);
/// UTF-16 code units to UTF-8, at most `maxBytes` bytes.
std::string utf8FromUnits(const std::uint16_t* units, std::uint32_t length, std::size_t maxBytes);
/// The default layer name for the zero-based `index`: the framework's "HCPSDDefaultLayerName"
/// text formatted with index + 1.
std::u16string defaultLayerName(unsigned int index);

/// Source path text of the reader's assertions.
inline constexpr const char* kLoaderPath = "Framework/ImageUtils/HCPSDLoader";

} // namespace psd
