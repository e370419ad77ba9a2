#pragma once

#include "Framework/ImageUtils/HCPSDBaseComponent.h"
#include "Platform/Foundation/Forward.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace plat {
class BitmapImage;
class ColorSpace;
}

class CPSDChannelData;
class CPSDChannelRows;
class CPSDChannelStream;
class CPSDHeader;
class CPSDLayerChannelGroup;
class CPSDLayerRecord;

/// Where the rows of a channel's data land in its buffer: the window starting `srcX` bytes into
/// each row and `srcY` rows down, `copyBytes` by `copyRows`, put at byte `destX` of row `destY`.
struct PSDChannelWindow {
    std::uint32_t srcX {};
    std::uint32_t srcY {};
    std::uint32_t copyBytes {};
    std::uint32_t copyRows {};
    std::uint32_t destX {};
    std::uint32_t destY {};
};

/// A layer, a layer cut to a slice, or the composite as planar channel buffers, one per channel
/// in the channel order of its source. Owned by its maker until a stream is made from it; the
/// stream then owns it. 16-bit samples stay big-endian in the buffers. What an image decodes,
/// buffers and the platform images made from them, stays under `mMemoryCeiling` (the document's,
/// given by the maker); beyond it, and when an allocation fails, the image's operations throw
/// the out-of-memory error.
class CPSDChannelImage {
public:
    CPSDChannelImage(unsigned int width, unsigned int height, unsigned int mode, unsigned int channels,
        unsigned int bitsPerSample, bool hasAlpha, unsigned int profileSize, const unsigned char* profile);
    virtual ~CPSDChannelImage();
    CPSDChannelImage(const CPSDChannelImage&) = delete;
    CPSDChannelImage& operator=(const CPSDChannelImage&) = delete;

    /// A new interleaving stream that owns the image. Images of layers free their buffers: the
    /// stream decodes the rows of the channels it interleaves as it makes them, so decoding
    /// errors throw `CStdException` from the stream's image making.
    virtual CPSDChannelStream* CreateChannelStream();
    /// A new mask stream over buffer `channel` that owns the image; null (the image stays the
    /// caller's) when the index is not below the channel count. Without buffers, only that
    /// channel's is made and decoded; errors throw `CStdException`, the image staying the caller's.
    virtual CPSDChannelStream* CreateAlphaStream(unsigned int channel);
    virtual unsigned int GetComponentChannels();
    virtual unsigned int GetChannelImageWidth(unsigned int channel);
    virtual unsigned int GetChannelImageHeight(unsigned int channel);
    /// Zero-filled buffers of at least 4 bytes, one per channel.
    virtual bool AllocateChannelBuffers();
    /// Decodes every buffer made.
    virtual bool FillChannelBuffers() = 0;
    virtual void Dump(FILE* out);
    bool DeAllocateChannelBuffers();

    /// The channel ID of buffer i (-1 transparency, 0, 1, 2 ... colour, -2 and -3 masks).
    virtual int GetChannelID(unsigned int channel);
    /// Bytes from one row of buffer i to the next.
    virtual std::uint64_t GetChannelRowStride(unsigned int channel);
    /// The data buffer i is decoded from; null for the composite, whose planes come decoded.
    virtual CPSDChannelData* GetChannelData(unsigned int channel);
    /// The part of channel i's data that buffer i shows, and where.
    virtual PSDChannelWindow GetChannelWindow(unsigned int channel);
    /// The buffers the interleaved image is made of, for transparency, red, green and blue: by
    /// channel ID, the first of each, only at the image's own size and row layout (so a mask or a
    /// channel of another size is never read as colour); -1 where the image has none.
    std::array<int, 4> GetInterleavedChannels();
    /// Throws the out-of-memory error unless `bytes` more fit beside the buffers held under the
    /// memory ceiling.
    void RequireMemory(std::uint64_t bytes);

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
    std::uint64_t mMemoryCeiling;

protected:
    /// The bytes of buffer i.
    virtual std::uint64_t channelBufferSize(unsigned int channel);
    /// Zero-filled buffers for the channels `wanted` names (of at least 4 bytes); the others none.
    void allocateBuffers(const std::vector<bool>& wanted);
    /// Decodes each buffer made from its channel's data, through `GetChannelWindow`.
    void fillFromChannelData();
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
    CPSDChannelData* GetChannelData(unsigned int channel) override;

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
    void Dump(FILE* out) override;
    std::uint64_t GetChannelRowStride(unsigned int channel) override;
    PSDChannelWindow GetChannelWindow(unsigned int channel) override;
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
/// Planes come from the image's buffers, or, for an image without buffers, row by row from its
/// channels' data, so that a layer is never held decoded whole beside its interleaved form.
class CPSDMeshedARGBStream : public CPSDChannelStream {
public:
    explicit CPSDMeshedARGBStream(CPSDChannelImage* image);
    ~CPSDMeshedARGBStream() override;
    /// Throws the out-of-memory error when the image would pass the memory ceiling, and the
    /// read error when a channel's data ends early.
    plat::Ref<plat::BitmapImage> CreateCGImageRef() override;
    /// Throws the read error when a channel's data ends early.
    void convert(unsigned char* out) override;
    /// The space of the embedded profile (a named space when its description matches one), or null.
    virtual plat::Ref<plat::ColorSpace> GetColorSpace();
    unsigned int GetBytes(void* buffer, unsigned int count);
    unsigned int SkipBytes(unsigned int count);

    bool mHasAlpha {};
    /// Transparency, red, green, blue: a buffer of the image, or null.
    const unsigned char* mPlanes[4] {};

private:
    /// One plane decoded a row at a time into `row`, from the channel's data through its window.
    struct RowSource {
        CPSDChannelData* data {};
        PSDChannelWindow window;
        std::unique_ptr<CPSDChannelRows> rows;
        /// Rows of the window decoded so far.
        std::uint32_t decoded {};
        std::vector<unsigned char> row;
    };
    /// The samples of plane `slot` for the current row.
    const unsigned char* planeRow(unsigned int slot);
    const unsigned char* decodedRow(RowSource& source, std::uint32_t imageRow);

    std::array<RowSource, 4> mSources;
    std::vector<unsigned char> mEmptyRow;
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
