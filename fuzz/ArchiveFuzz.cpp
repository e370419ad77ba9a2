#include "Platform/Foundation/Archive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::Data bytes(data, data + size);
    (void)plat::KeyedUnarchiver::unarchivedObject(bytes);
    (void)plat::Unarchiver::unarchivedObject(bytes);
    return 0;
}
