#pragma once

#include "Framework/ImageUtils/HCPSDBaseComponent.h"
#include "Platform/Foundation/Forward.h"

#include <cstdint>
#include <cstdio>

namespace plat {
class BitmapImage;
class ColorSpace;
}

class CPSDChannelData;
class CPSDChannelStream;
class CPSDHeader;
class CPSDLayerChannelGroup;
class CPSDLayerRecord;

/// A layer, a layer cut to a slice, or the composite decoded into planar channel buffers, one per
/// channel in the channel order of its source. Owned by its maker until a stream is made from it;
/// the stream then owns it. 16-bit samples stay big-endian in the buffers.
class CPSDChannelImage {
public:
    CPSDChannelImage(unsigned int width, unsigned int height, unsigned int mode, unsigned int channels,
        unsigned int bitsPerSample, bool hasAlpha, unsigned int profileSize, const unsigned char* profile);
    virtual ~CPSDChannelImage();
    CPSDChannelImage(const CPSDChannelImage&) = delete;
    CPSDChannelImage& operator=(const CPSDChannelImage&) = delete;

    /// A new interleaving stream that owns the image (buffers decoded first where needed).
    /// Decoding errors throw `CStdException`; the image then stays the caller's.
    virtual CPSDChannelStream* CreateChannelStream();
    /// A new mask stream over buffer `channel` that owns the image; null (the image stays the
    /// caller's) when the index is not below the channel count.
    virtual CPSDChannelStream* CreateAlphaStream(unsigned int channel);
    virtual unsigned int GetComponentChannels();
    virtual unsigned int GetChannelImageWidth(unsigned int channel);
    virtual unsigned int GetChannelImageHeight(unsigned int channel);
    /// Zero-filled buffers of at least 4 bytes; throws out-of-memory for sizes no image can have.
    virtual bool AllocateChannelBuffers();
    virtual bool FillChannelBuffers() = 0;
    virtual void Dump(FILE* out);
    bool DeAllocateChannelBuffers();

    /// The channel ID of buffer i (-1 transparency, 0, 1, 2 ... colour, -2 and -3 masks).
    virtual int GetChannelID(unsigned int channel);
    /// Bytes from one row of buffer i to the next.
    virtual std::uint64_t GetChannelRowStride(unsigned int channel);

    std::uint32_t mWidth {};
    std::uint32_t mHeight {};
    std::uint16_t mBitsPerPixel {};
    std::uint16_t mBitsPerSample {};
    std::uint32_t mRowBytes {};
    std::uint16_t mChannelCount {};
    std::uint16_t mColorMode {};
    bool mHasAlpha {};
    std::uint32_t mICCProfileSize {};
    const unsigned char* mICCProfileData {};
    unsigned char** mChannelBuffers {};

protected:
    /// The bytes of buffer i.
    virtual std::uint64_t channelBufferSize(unsigned int channel);
};

/// One layer of the current parse; refers to its record and channel group without owning them.
class CPSDLayerImage : public CPSDChannelImage {
public:
    CPSDLayerImage(CPSDLayerRecord& record, CPSDLayerChannelGroup& group, unsigned int mode, unsigned int bitsPerSample,
        unsigned int profileSize, const unsigned char* profile);
    unsigned int GetComponentChannels() override;
    unsigned int GetChannelImageWidth(unsigned int channel) override;
    unsigned int GetChannelImageHeight(unsigned int channel) override;
    bool FillChannelBuffers() override;
    void Dump(FILE* out) override;
    int GetChannelID(unsigned int channel) override;
    std::uint64_t GetChannelRowStride(unsigned int channel) override;

    CPSDLayerRecord& mRecord;
    CPSDLayerChannelGroup& mChannelGroup;

protected:
    std::uint64_t channelBufferSize(unsigned int channel) override;
};

/// The part of a layer under a slice, at the slice's size; what the layer does not cover is zero.
class CPSDLayerSliceImage : public CPSDLayerImage {
public:
    /// Rewrites the rectangle's left and top to 0 when they are negative.
    CPSDLayerSliceImage(CPSDLayerRecord& record, CPSDLayerChannelGroup& group, PSDRect& slice, unsigned int mode,
        unsigned int bitsPerSample, unsigned int profileSize, const unsigned char* profile);
    unsigned int GetChannelImageWidth(unsigned int channel) override;
    unsigned int GetChannelImageHeight(unsigned int channel) override;
    bool FillChannelBuffers() override;
    void Dump(FILE* out) override;
    std::uint64_t GetChannelRowStride(unsigned int channel) override;
    /// The empty flag decoding left on the layer's first channel.
    bool IsEmptyImage();

    std::uint32_t mSourceX {};
    std::uint32_t mSourceY {};
    std::uint32_t mDestinationX {};
    std::uint32_t mDestinationY {};
    std::uint32_t mCopyRowBytes {};
    std::uint32_t mCopyHeight {};

protected:
    std::uint64_t channelBufferSize(unsigned int channel) override;
};

/// The composite: owns the planes detached from the reader. With transparency in an RGB document
/// of four or more channels the transparency plane comes first.
class CPSDCompositeImage : public CPSDChannelImage {
public:
    CPSDCompositeImage(CPSDHeader& header, unsigned char** planes, unsigned char hasAlpha, unsigned int profileSize,
        const unsigned char* profile);
    CPSDChannelStream* CreateChannelStream() override;
    unsigned int GetComponentChannels() override;
    bool AllocateChannelBuffers() override { return true; }
    bool FillChannelBuffers() override { return true; }
    int GetChannelID(unsigned int channel) override;
};

/// Turns a channel image into a platform image. Owns its image.
class CPSDChannelStream {
public:
    explicit CPSDChannelStream(CPSDChannelImage* image);
    virtual ~CPSDChannelStream();
    CPSDChannelStream(const CPSDChannelStream&) = delete;
    CPSDChannelStream& operator=(const CPSDChannelStream&) = delete;

    /// A new image holding its own pixels, or null for what the stream cannot show. The stream
    /// stays the caller's either way.
    virtual plat::Ref<plat::BitmapImage> CreateCGImageRef() = 0;
    /// Writes the current row in the output form.
    virtual void convert(unsigned char* out) = 0;

    CPSDChannelImage* mImage {};
    std::uint64_t mPlaneRowBytes {};
    std::uint64_t mOutputRowBytes {};
    std::uint32_t mCurrentRow {};
};

/// Interleaves the transparency and colour planes, picked by channel ID, into alpha-first
/// non-premultiplied ARGB (RGB without transparency) at the document's depth, one row at a time.
class CPSDMeshedARGBStream : public CPSDChannelStream {
public:
    explicit CPSDMeshedARGBStream(CPSDChannelImage* image);
    plat::Ref<plat::BitmapImage> CreateCGImageRef() override;
    void convert(unsigned char* out) override;
    /// The space of the embedded profile (a named space when its description matches one), or null.
    virtual plat::Ref<plat::ColorSpace> GetColorSpace();
    unsigned int GetBytes(void* buffer, unsigned int count);
    unsigned int SkipBytes(unsigned int count);

    bool mHasAlpha {};
    /// Transparency, red, green, blue; null when the image lacks that plane at its own size.
    const unsigned char* mPlanes[4] {};
};

/// One channel buffer as an 8-bit mask: 255 paints, 0 does not.
class CPSDAlphaChannelStream : public CPSDChannelStream {
public:
    CPSDAlphaChannelStream(CPSDChannelImage* image, unsigned int channel);
    plat::Ref<plat::BitmapImage> CreateCGImageRef() override;
    void convert(unsigned char*) override { }

    const unsigned char* mChannelBuffer {};
    unsigned int mChannelIndex {};
};

/// The sequential feed of an interleaving stream (`info`): whole rows only, else 0 and a message.
std::size_t psdGetBytes(void* info, void* buffer, std::size_t count);
/// Advances whole rows (at most to the end); answers `count`, or 0 for a part of a row.
long psdSkipBytes(void* info, long count);
void psdRewind(void* info);
/// Destroys the stream and its image.
void psdRelease(void* info);
