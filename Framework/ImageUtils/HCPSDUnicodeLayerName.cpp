/*
 * Holds one UTF-16 string read from big-endian file data and supplies a default when it is empty.
 * Both loads replace the old buffer, check the size against mLimit, then read and convert in place
 * to host order. The object owns the buffer, so a pointer handed out lasts only until the next
 * load or destruction.
 */
#include "Framework/ImageUtils/HCPSDUnicodeLayerName.h"

#include "Framework/ImageUtils/Internal/PSDRead.h"

#include <cstdlib>
#include <new>
#include <string>

using namespace psd;

CPSDUnicodeLayerName::CPSDUnicodeLayerName() = default;

CPSDUnicodeLayerName::~CPSDUnicodeLayerName()
{
    delete[] mUnicodeLayerName;
}

bool CPSDUnicodeLayerName::Load(int file)
{
    std::uint32_t count = readU32(file);
    // The old buffer is freed and the fields cleared before the size check and allocation, so
    // leaving early at either step leaves an empty name and no dangling pointer.
    delete[] mUnicodeLayerName;
    mUnicodeLayerName = nullptr;
    mUnicodeLayerNameLength = 0;
    // The units must lie inside the block that holds them before anything is allocated.
    requireFits(file, std::uint64_t(count) * 2, mLimit);
    // One extra zeroed unit terminates the text and is not counted in the length.
    mUnicodeLayerName = new (std::nothrow) std::uint16_t[std::size_t(count) + 1] {};
    if (!mUnicodeLayerName)
        return false;
    mUnicodeLayerNameLength = count;
    readExact(file, mUnicodeLayerName, std::uint64_t(count) * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* b = reinterpret_cast<unsigned char*>(&mUnicodeLayerName[i]);
        // Combines the two bytes by position, so it works on any host: bytes 00 41 become 0x0041.
        mUnicodeLayerName[i] = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    }
    return true;
}

// Follows the same steps as the other load. The product is widened first, since a count of
// 0x80000000 doubled in 32 bits would wrap to 0 and pass the check.
bool CPSDUnicodeLayerName::Load(int file, unsigned int count)
{
    std::fprintf(stderr, "length of unicode string: %d\n", count);
    delete[] mUnicodeLayerName;
    mUnicodeLayerName = nullptr;
    mUnicodeLayerNameLength = 0;
    requireFits(file, std::uint64_t(count) * 2, mLimit);
    mUnicodeLayerName = new (std::nothrow) std::uint16_t[std::size_t(count) + 1] {};
    if (!mUnicodeLayerName)
        return false;
    mUnicodeLayerNameLength = count;
    readExact(file, mUnicodeLayerName, std::uint64_t(count) * 2);
    for (std::uint32_t i = 0; i < count; ++i) {
        auto* b = reinterpret_cast<unsigned char*>(&mUnicodeLayerName[i]);
        mUnicodeLayerName[i] = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
    }
    return true;
}

void CPSDUnicodeLayerName::ValidateName(unsigned int index)
{
    if (mUnicodeLayerNameLength != 0 && mUnicodeLayerName)
        return;
    // The replacement is complete before the old buffer goes, so a failed allocation keeps the old
    // state. An empty loaded name still owns a one-unit buffer, hence the delete.
    std::u16string name = defaultLayerName(index);
    auto* units = new std::uint16_t[name.size() + 1] {};
    for (std::size_t i = 0; i < name.size(); ++i)
        units[i] = name[i];
    delete[] mUnicodeLayerName;
    mUnicodeLayerName = units;
    mUnicodeLayerNameLength = static_cast<std::uint32_t>(name.size());
}

const std::uint16_t* CPSDUnicodeLayerName::GetUnicodeLayerName(unsigned int* byteLength, unsigned int index)
{
    ValidateName(index);
    if (byteLength)
        *byteLength = mUnicodeLayerNameLength * 2;
    return mUnicodeLayerName;
}

void CPSDUnicodeLayerName::Dump(FILE* out)
{
    ValidateName(0);
    std::string text = utf8FromUnits(mUnicodeLayerName, mUnicodeLayerNameLength, 255);
    std::fprintf(out, "{ UnicodeLayerName: %s mUnicodeLayerNameLength=%u }\n", text.c_str(), mUnicodeLayerNameLength);
}
