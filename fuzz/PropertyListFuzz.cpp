/*
 * Reads each input as a property list, then writes what was read as XML and as binary and reads
 * both back.
 */
#include "Platform/Foundation/PropertyList.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::Data bytes(data, data + size);
    plat::Error error;
    if (auto value = plat::PropertyList::read(bytes, nullptr, &error)) {
        // Whatever reads must write and read back.
        for (auto format : { plat::PropertyList::Format::XML, plat::PropertyList::Format::Binary }) {
            // The reread value is not compared, so a difference goes unnoticed here.
            if (auto written = plat::PropertyList::write(*value, format))
                (void)plat::PropertyList::read(*written);
        }
    }
    return 0;
}
