#pragma once

#include "Framework/ImageUtils/HCPSDBaseComponent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <zlib.h>

class CPSDLayerRecord;

/// A layer channel's entry in its record: ID and the length of its whole data.
/// IDs: 0, 1, 2 ... colour channels; -1 transparency; -2 user mask; -3 real user mask.
struct CPSDChannelLengthInfo {
    std::int16_t mChannelID {};
    std::uint32_t mLength {};
};

/// One channel of one layer: its compression and stored data, decoded on request into a window
/// of a caller's buffer. Samples of 16 and 32 bits stay big-endian in every decoded buffer.
class CPSDChannelData : public CPSDBaseComponent {
public:
    CPSDChannelData();
    ~CPSDChannelData() override;
    /// Answers false; channels load with the sized form.
    bool Load(int file) override;
    void Dump(FILE* out) override;
    /// Reads the channel of `length` bytes (compression included) for a rows x columns rectangle.
    /// False when the stored sizes do not add up to the length (or the length is below 2).
    virtual bool Load(int file, unsigned int length, unsigned int rows, unsigned int columns);
    /// Reads `size` bytes of stored data into a new buffer; 0 leaves the data null.
    virtual bool LoadChannelData(int file, unsigned int size);

    /// Decodes the window starting `srcX` bytes into each row and `srcY` rows down, `copyBytes` x
    /// `copyRows`, into `dest` (rows `destRowBytes` apart, `destRows` of them) at byte `destX` of
    /// row `destY`. The window is cut to the source and the destination. False only when a zip
    /// stream ends before the window is complete; an unknown compression leaves `dest` alone.
    bool UnpackImageInPosition(unsigned char* dest, unsigned short depth, unsigned int destRowBytes,
        unsigned int destRows, unsigned int srcX, unsigned int srcY, unsigned int copyBytes, unsigned int copyRows,
        unsigned int destX, unsigned int destY);
    bool UnpackImage(unsigned char* dest, unsigned short depth, unsigned int rowBytes, unsigned int rows,
        unsigned int srcX, unsigned int srcY);
    /// Decodes one raw or run-length row: `count` bytes of it from decoded position `skip`.
    bool UnpackRowBits(
        const unsigned char* src, unsigned short srcLength, unsigned char* dest, unsigned int count, unsigned int skip);

    /// The bytes of one decoded row of this channel at `depth`.
    std::uint64_t RowBytes(unsigned short depth) const;
    bool IsEmpty() const { return mEmpty; }

    std::uint32_t mLength {};
    std::uint32_t mRows {};
    std::uint32_t mColumns {};
    std::uint16_t mCompression {};
    std::uint16_t* mRowByteCounts {};
    unsigned char* mData {};
    unsigned char mEmpty {};

private:
    friend class CPSDChannelRows;
    /// `UnpackRowBits`, answering the bytes written from the window's start.
    std::uint32_t unpackRow(const unsigned char* src, std::uint32_t srcLength, unsigned char* dest, std::uint32_t count,
        std::uint32_t skip);

    std::uint32_t mDataSize {};
};

/// Decodes a channel's rows one after another, each cut to the same window of bytes: the one
/// decoding path of the channel's data, for whole images and for rows streamed one at a time.
/// Made for one pass; the channel must outlive it. Sets the channel's empty flag as decoding
/// goes (see `UnpackImageInPosition`).
class CPSDChannelRows {
public:
    /// Rows from `srcY` down, each from byte `srcX` of the row, `copyBytes` wide.
    CPSDChannelRows(
        CPSDChannelData& channel, unsigned short depth, unsigned int srcX, unsigned int srcY, unsigned int copyBytes);
    ~CPSDChannelRows();
    CPSDChannelRows(const CPSDChannelRows&) = delete;
    CPSDChannelRows& operator=(const CPSDChannelRows&) = delete;

    /// Writes the next row's window to `out` and answers how many bytes of it, from its start,
    /// the row's data gave (fewer when a raw or run-length row is short; the rest is not
    /// written). Nullopt past the last row, or once a zip stream has ended early.
    std::optional<std::uint32_t> next(unsigned char* out);
    /// False once a zip stream ended before the rows asked for.
    bool isReadable() const { return m_readable; }

private:
    struct Inflating;
    std::optional<std::uint32_t> inflateRow(unsigned char* out);

    CPSDChannelData& m_channel;
    unsigned short m_depth;
    std::uint32_t m_srcX;
    std::uint32_t m_copyBytes;
    std::uint32_t m_row;
    std::uint64_t m_offset {};
    std::unique_ptr<Inflating> m_inflating;
    bool m_readable { true };
};

/// The channels of one layer, in the record's channel order. Refers to its record without
/// owning it.
class CPSDLayerChannelGroup : public CPSDBaseComponent {
public:
    explicit CPSDLayerChannelGroup(CPSDLayerRecord* record = nullptr);
    ~CPSDLayerChannelGroup() override;
    bool Load(int file) override;
    void Dump(FILE* out) override;

    CPSDLayerRecord* mLayerRecord {};
    std::uint16_t mChannelCount {};
    CPSDChannelData* mChannels {};
    /// The end of the layer-and-mask section that holds the channel data.
    std::uint64_t mLimit { UINT64_MAX };
};

/// Inflates a block of zlib data in memory through a fixed window. The stream keeps being asked
/// for output after its input is used up, so the last output is never lost.
class ZipByteSource {
public:
    static constexpr unsigned int kWindowSize = 10240;

    ZipByteSource(unsigned char* data, unsigned long size);
    ~ZipByteSource();
    ZipByteSource(const ZipByteSource&) = delete;
    ZipByteSource& operator=(const ZipByteSource&) = delete;

    /// Copies up to `count` bytes (a null `dest` only advances); answers the count delivered.
    unsigned long readBytes(void* dest, unsigned long count);
    unsigned long skipBytes(unsigned long count);
    /// True when the stream has nothing more to give and the window is used up.
    bool isAllDataDecoded();
    /// Compressed bytes consumed so far.
    unsigned long consumed() const { return mStream.total_in; }

private:
    bool fill();

    z_stream mStream {};
    unsigned char* mWindow {};
    unsigned int mPosition {};
    unsigned int mEnd {};
    bool mInitialised {};
    bool mFinished {};
};

/// The planar loader of the composite image (base of `CPSDFile`): decodes the image data from
/// one read of the rest of the file into one plane per channel.
class CPSDImageLoad : public CPSDBaseComponent {
public:
    CPSDImageLoad();
    ~CPSDImageLoad() override;
    void Dump(FILE* out) override;
    virtual bool Initialize(unsigned int width, unsigned int height, unsigned short channels, unsigned short depth,
        unsigned short mode, unsigned char* palette);
    virtual bool LoadImageData(
        int file, unsigned char layerMode, unsigned int, unsigned int, unsigned int, unsigned int);

    /// The planes (one malloc'd pointer per channel) for the caller to own; null when none.
    unsigned char** DetachImageData();
    bool AllocateChannelBuffers(unsigned int rowBytes);
    void DeAllocateChannelBuffers();
    bool FillCompositeImageChannelBuffers(unsigned int rowBytes);
    bool FillLayerImageChannelBuffers(unsigned int rowBytes);
    /// Reads one table of height run-length byte counts from the cache (owned by the caller,
    /// released with `delete[]`).
    unsigned short* GetChannelByteCounts();
    unsigned int UncompressChannelImageData(unsigned short* byteCounts, unsigned char* buffer, unsigned int rowBytes);
    /// Decodes one row of `count` stored bytes from the cache; a row longer than the channel row
    /// size is the read error before anything past it is written.
    unsigned short UncompressChannelScanLine(unsigned char* buffer, unsigned short count);
    unsigned int UnzipChannelImageData(unsigned char* buffer, unsigned int compressedSize, unsigned int rowBytes);
    unsigned int UnzipWithPredictionChannelImageData(
        unsigned char* buffer, unsigned int compressedSize, unsigned int rowBytes);
    void CreatePlanarBitmap();
    bool CreateBitmap(unsigned int x, unsigned int y, unsigned int width, unsigned int height);

    /// The channel row size (whole bytes of width x depth bits) and the planar row size (that,
    /// rounded up to a multiple of 4).
    std::uint64_t ChannelRowBytes() const;
    std::uint64_t PlanarRowBytes() const;
    static std::uint64_t ChannelRowBytes(std::uint32_t width, std::uint16_t depth);
    static std::uint64_t PlanarRowBytes(std::uint32_t width, std::uint16_t depth);
    /// The bytes of the planes of a composite of that geometry.
    static std::uint64_t PlanesBytes(
        std::uint32_t width, std::uint32_t height, std::uint16_t channels, std::uint16_t depth);

    unsigned char* mCache {};
    std::uint64_t mCachePosition {};
    unsigned char mInitialized {};
    std::uint32_t mHeight {};
    std::uint32_t mWidth {};
    std::uint16_t mChannels {};
    std::uint16_t mDepth {};
    std::uint16_t mMode {};
    unsigned char* mPalette {};
    CPSDChannelLengthInfo* mLayerChannels {};
    unsigned char** mChannelBuffers {};
    unsigned char** mLoadedImage {};
    unsigned char mHasTransparency {};
    /// The raster of `CreateBitmap` (3 bytes per pixel, bottom row first) and its row size.
    unsigned char* mBitmap {};
    std::uint64_t mBitmapRowBytes {};
    /// The most decoded memory the document may take at once: the composite's planes, or a
    /// layer's channel buffers with the image made from them (what is read from the file comes
    /// on top). Beyond it decoding is the out-of-memory error.
    std::uint64_t mMemoryCeiling { kDefaultMemoryCeiling };
    static constexpr std::uint64_t kDefaultMemoryCeiling = std::uint64_t(2) << 30;

protected:
    std::uint64_t mCacheSize {};
    std::uint64_t mZipConsumed {};

private:
    /// `AllocateChannelBuffers`, leaving the rows uncleared unless `cleared`.
    void allocateChannelBuffers(unsigned int rowBytes, bool cleared);
    void releaseLoadedImage();
    void releaseCache();
    std::uint64_t cacheLeft() const { return mCachePosition <= mCacheSize ? mCacheSize - mCachePosition : 0; }
    unsigned int unzipInto(unsigned char* buffer, unsigned int compressedSize, unsigned int rowBytes, bool predict);
    void decodeCompositeChannel(
        unsigned int channel, unsigned int rowBytes, std::uint16_t compression, std::uint64_t compressedSize);
};

/// Undoes the prediction of one row in place (8, 16 and 32 bits; other depths are left alone).
void PSDUndoPrediction(unsigned char* row, std::uint64_t rowBytes, unsigned int depth);
