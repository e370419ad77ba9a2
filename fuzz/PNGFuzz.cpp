#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Images up to the reader's limit (2^26 pixels) are legitimate but take hundreds of megabytes
    // each, which under the sanitizers' quarantine outgrows the run's memory limit; the limit
    // itself is covered by the tests, so the fuzzer keeps to small images.
    if (size >= 24) {
        auto be32 = [&](std::size_t at) {
            return std::uint64_t(data[at]) << 24 | std::uint64_t(data[at + 1]) << 16 | std::uint64_t(data[at + 2]) << 8
                | std::uint64_t(data[at + 3]);
        };
        if (be32(16) * be32(20) > (std::uint64_t(1) << 22))
            return 0;
    }
    plat::Ref<plat::BitmapImage> image = plat::BitmapImage::createWithPNGData({ data, size });
    if (image) {
        (void)image->colorAtX(image->width() - 1, image->height() - 1);
        (void)image->cairoSurface();
    }
    return 0;
}
