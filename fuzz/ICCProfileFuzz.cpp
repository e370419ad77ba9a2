/*
 * Builds a colour space from the input as an ICC profile and, if accepted, converts pixels and a
 * colour with it.
 */
#include "Platform/Graphics/Color.h"
#include "Platform/Graphics/ColorSpace.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::Ref<plat::ColorSpace> space = plat::ColorSpace::createWithICCProfile({ data, size });
    if (space) {
        std::vector<std::uint8_t> pixels(space->numberOfComponents() * 4, 0x80);
        // Four pixels of three bytes, matching the four pixels of the profile's own components
        // above.
        std::uint8_t rgb[12];
        (void)space->convertPixelsToSRGB(pixels.data(), rgb, 4);
        (void)space->convertPixelsFromSRGB(rgb, pixels.data(), 4);
        (void)plat::Color::sRGB(0.2, 0.4, 0.6)->colorUsingColorSpace(space);
    }
    return 0;
}
