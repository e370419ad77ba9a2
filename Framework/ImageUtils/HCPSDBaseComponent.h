#pragma once

#include "Framework/ImageUtils/HCPSDFileFunctions.h"
#include "Framework/ImageUtils/HCStdException.h"

#include <cstdint>
#include <cstdio>

class CPSDFile;

/// Rectangle of the reader's interface: left, top, right, bottom.
struct _RECT {
    std::int64_t left {};
    std::int64_t top {};
    std::int64_t right {};
    std::int64_t bottom {};
};

/// Rectangle as stored in a layer record: top, left, bottom, right.
struct PSDRect {
    std::int32_t top {};
    std::int32_t left {};
    std::int32_t bottom {};
    std::int32_t right {};
};

/// A point of a path record, as fractions of the document's width (x) and height (y).
struct PSDPoint {
    double x {};
    double y {};
};

/// Base of every structure of the PSD reader. Each structure loads itself from a file descriptor
/// at its current position (a short read throws `CStdException` with `kReadError`) and dumps
/// itself as text for diagnosis. `mOwner` is the document the structure belongs to, when it
/// needs the document's header.
class CPSDBaseComponent {
public:
    CPSDBaseComponent() = default;
    virtual ~CPSDBaseComponent();
    CPSDBaseComponent(const CPSDBaseComponent&) = delete;
    CPSDBaseComponent& operator=(const CPSDBaseComponent&) = delete;

    virtual bool Load(int file) = 0;
    virtual void Dump(FILE* out);

    /// The exact-count read: reads `count` bytes or throws; stores the total in `bytesRead`.
    bool ReadFile(int file, void* buffer, unsigned int count, unsigned int* bytesRead, _OVERLAPPED* overlapped);

    CPSDFile* mOwner {};
};

/// A four-character code as a number, first character most significant ('norm').
constexpr std::uint32_t PSDFourCC(const char (&code)[5])
{
    return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16)
        | (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}
