/*
 * Builds the display raster for a window of the image. It first gathers one source pointer per
 * file channel, then lets the number of colour channels times the depth, together with the mode,
 * pick how a pixel is composed. A combination without a case of its own leaves the pixel white.
 * The planes are released once the raster is finished, so a further call needs a new load unless
 * channel buffers still exist.
 */
#include "Framework/ImageUtils/HCPSDChannelData.h"

#include "Framework/ImageUtils/Internal/PSDRead.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace psd;

// The display raster: 3 bytes per pixel in blue, green, red order, rows padded to a multiple of 4
// and stored bottom row first. It converts from the channel buffers while a load runs, else from
// the planes held (in file channel order).
bool CPSDImageLoad::CreateBitmap(unsigned int x, unsigned int y, unsigned int width, unsigned int height)
{
    if (width == 0)
        width = mWidth;
    if (height == 0)
        height = mHeight;
    // An origin outside the canvas falls back to 0, so the subtractions below cannot wrap. With
    // mWidth 100, x 90 and width 50 the window is cut to 10 columns.
    if (x >= mWidth)
        x = 0;
    if (y >= mHeight)
        y = 0;
    width = std::min(width, mWidth - x);
    height = std::min(height, mHeight - y);

    // After a load the channel buffers are gone and a detached composite leaves nothing to read.
    if (!mChannelBuffers && !mLoadedImage)
        return false;
    // Sources in file channel order.
    std::vector<const unsigned char*> planes(mChannels, nullptr);
    // CreatePlanarBitmap stores file channel 3 as plane 0 and moves channels 0 to 2 up by one;
    // this is the inverse. Channel 3 is read from slot 0, channel 0 from slot 1, and channel 4
    // stays in slot 4. Both conditions have to stay identical.
    const bool alphaFirst = mHasTransparency && mMode == 3 && mChannels > 3;
    for (unsigned int c = 0; c < mChannels; ++c) {
        if (mChannelBuffers)
            planes[c] = mChannelBuffers[c];
        else if (mLoadedImage) {
            unsigned int slot = alphaFirst ? (c == 3 ? 0 : (c < 3 ? c + 1 : c)) : c;
            planes[c] = mLoadedImage[slot];
        }
    }

    // Transparency is taken out of the count that selects the case below: mode 3 with transparency
    // and 5 channels counts 3, which at depth 8 gives 24 bits per pixel.
    unsigned int channels = mChannels;
    if (mChannels >= 2) {
        if (mLayerChannels && mLayerChannels[0].mChannelID < 0)
            channels -= 1;
        else if (mHasTransparency) {
            if (mMode == 3 && mChannels >= 4)
                channels = 3;
            else if (mMode == 4 && mChannels >= 5)
                channels = 4;
            else
                channels -= 1;
        }
    }
    const unsigned int bitsPerPixel = channels * mDepth;
    // A width of 5 needs 15 bytes and gets 16. The fill below gives that padding byte a defined
    // value, since the pixel loop writes only 3 bytes per pixel.
    const std::uint64_t rasterRow = (std::uint64_t(width) * 3 + 3) & ~std::uint64_t(3);
    auto* raster = static_cast<unsigned char*>(allocate(rasterRow * height));
    std::memset(raster, 255, rasterRow * height);
    // Rows are read at the packed stride they were decoded with, not at PlanarRowBytes; the bytes
    // gained by rounding to 4 lie after the last row.
    const std::uint64_t rowBytes = ChannelRowBytes();
    const unsigned int sampleBytes = mDepth >= 8 ? mDepth / 8 : 1;

    auto sample = [&](unsigned int c, std::uint64_t row, std::uint64_t column) -> int {
        // Whole-byte samples only: a 1-bit document converts through its own case.
        if (c >= mChannels || !planes[c] || mDepth < 8)
            return 255;
        // Samples keep the file's big-endian order, so for 16 bits this first byte is the most
        // significant one and serves as the 8-bit value.
        return planes[c][row * rowBytes + column * sampleBytes];
    };

    for (unsigned int j = 0; j < height; ++j) {
        unsigned char* out = raster + std::uint64_t(height - 1 - j) * rasterRow;
        const std::uint64_t row = std::uint64_t(y) + j;
        for (unsigned int i = 0; i < width; ++i, out += 3) {
            const std::uint64_t column = std::uint64_t(x) + i;
            int b = 255, g = 255, r = 255;
            switch (bitsPerPixel) {
            case 1: {
                if (mDepth != 1)
                    break;
                // The leftmost pixel is the top bit of its byte: column 10 is in byte 1 and is
                // shifted down by 5.
                int bit = planes[0] ? (planes[0][row * rowBytes + column / 8] >> (7 - column % 8)) & 1 : 1;
                b = g = r = bit ? 255 : 0;
                break;
            }
            case 8: {
                int v = sample(0, row, column);
                // The palette is three tables of 256 entries, red, green and blue, one after the
                // other.
                if (mPalette) {
                    r = mPalette[v];
                    g = mPalette[256 + v];
                    b = mPalette[512 + v];
                } else {
                    b = g = r = v;
                }
                break;
            }
            case 16:
                if (mMode == 1) {
                    b = g = r = sample(0, row, column);
                } else if (mMode == 3) {
                    // One 16-bit sample, or two 8-bit channels, read as one number in host order.
                    std::uint16_t v = 0xFFFF;
                    if (mDepth == 16 && planes[0]) {
                        std::memcpy(&v, planes[0] + row * rowBytes + column * 2, 2);
                    } else if (mDepth == 8) {
                        const unsigned char bytes[2] = { static_cast<unsigned char>(sample(0, row, column)),
                            static_cast<unsigned char>(sample(1, row, column)) };
                        std::memcpy(&v, bytes, 2);
                    }
                    // Five bits per colour, widened by three zero bits, with blue lowest: 0x7FFF
                    // gives 248 for all three.
                    b = static_cast<unsigned char>(v << 3);
                    g = (v >> 2) & 0xF8;
                    r = (v >> 7) & 0xF8;
                }
                break;
            case 24:
                if (mMode == 9) {
                    b = sample(0, row, column);
                    g = sample(1, row, column);
                    r = sample(2, row, column);
                } else if (mMode == 3 || mMode == 7) {
                    b = sample(2, row, column);
                    g = sample(1, row, column);
                    r = sample(0, row, column);
                }
                break;
            case 32:
            case 40:
                if (mMode == 3) {
                    b = sample(3, row, column);
                    g = sample(2, row, column);
                    r = sample(1, row, column);
                } else if (mMode == 4) {
                    int k = sample(3, row, column);
                    int v[3];
                    for (unsigned int c = 0; c < 3; ++c) {
                        int s = sample(c, row, column);
                        v[c] = bitsPerPixel == 32 ? 255 - std::min(255, (255 - s) * k + (255 - k))
                                                  : (255 - s) * (255 - k) / 255;
                    }
                    b = v[0];
                    g = v[1];
                    r = v[2];
                }
                break;
            default:
                break;
            }
            out[0] = static_cast<unsigned char>(b);
            out[1] = static_cast<unsigned char>(g);
            out[2] = static_cast<unsigned char>(r);
        }
    }
    // Only now may the planes go, because the pixel loop reads through pointers into them. An
    // early return of false leaves the previous raster in place.
    releaseLoadedImage();
    std::free(mBitmap);
    mBitmap = raster;
    mBitmapRowBytes = rasterRow;
    return true;
}
