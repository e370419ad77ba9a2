#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/Color.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    plat::Ref<plat::BitmapImage> image = plat::BitmapImage::createWithPNGData({data, size});
    if (image) {
        (void)image->colorAtX(image->width() - 1, image->height() - 1);
        (void)image->cairoSurface();
    }
    return 0;
}
