#pragma once

#include "Framework/ImageUtils/HCPSDBaseComponent.h"

#include <cstdint>

/// The reader's UTF-16 string: a length in code units and a zero-terminated buffer of units in
/// host order. Used for layer names and descriptor texts. `mLimit` bounds what a load may read.
class CPSDUnicodeLayerName : public CPSDBaseComponent {
public:
    CPSDUnicodeLayerName();
    ~CPSDUnicodeLayerName() override;
    /// Reads a 32-bit count and that many big-endian code units.
    bool Load(int file) override;
    /// Reads `count` code units (the count was read by the caller).
    bool Load(int file, unsigned int count);
    void Dump(FILE* out) override;
    /// An empty name becomes the default layer name for the zero-based `index`.
    void ValidateName(unsigned int index);
    /// `ValidateName(index)`, then the units; the byte length (units x 2) goes to `byteLength`.
    const std::uint16_t* GetUnicodeLayerName(unsigned int* byteLength, unsigned int index);

    std::uint32_t mUnicodeLayerNameLength {};
    std::uint16_t* mUnicodeLayerName {};
    std::uint64_t mLimit { UINT64_MAX };
};
