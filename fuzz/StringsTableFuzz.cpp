/*
 * Parses each input as a strings table and discards the result.
 */
#include "Platform/Foundation/StringsTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::Data bytes(data, data + size);
    (void)plat::StringsTable::parse(bytes);
    return 0;
}
