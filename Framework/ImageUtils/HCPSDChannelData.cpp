#include "Framework/ImageUtils/HCPSDChannelData.h"

#include "Framework/ImageUtils/HCPSDFile.h"

#include "Framework/ImageUtils/Internal/PSDRead.h"
#include "Platform/Foundation/AssertionHandler.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using namespace psd;

namespace {

// Decoded bytes a compressed channel can claim per stored byte: zlib's deflate tops out near
// 1032:1 and PackBits at 64:1. Anything beyond is refused before it is allocated; documents
// whose image data is not decoded (unknown compression) may still claim a small canvas.
constexpr std::uint64_t kMaxExpansion = 1032;
constexpr std::uint64_t kUndecodedAllowance = 1u << 20;
// What a layer channel without stored rows may still claim.
constexpr std::uint64_t kUnfilledAllowance = 64u << 10;

std::uint16_t loadBE16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

std::uint32_t loadBE32(const unsigned char* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void storeBE16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

void storeBE32(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

// Undoes the prediction of a row that arrives in pieces: each sample after the row's first is
// replaced by itself plus the decoded sample before it. Pieces hold whole samples.
class RowPredictor {
public:
    explicit RowPredictor(unsigned int depth)
        : m_depth(depth)
    {
    }
    void startRow() { m_first = true; }
    void apply(unsigned char* p, std::uint64_t n)
    {
        switch (m_depth) {
        case 8:
            for (std::uint64_t i = 0; i < n; ++i) {
                if (!m_first)
                    p[i] = static_cast<unsigned char>(p[i] + m_prev8);
                m_prev8 = p[i];
                m_first = false;
            }
            break;
        case 16:
            for (std::uint64_t i = 0; i + 1 < n; i += 2) {
                std::uint16_t v = loadBE16(p + i);
                if (!m_first)
                    v = static_cast<std::uint16_t>(v + m_prev16);
                storeBE16(p + i, v);
                m_prev16 = v;
                m_first = false;
            }
            break;
        case 32:
            for (std::uint64_t i = 0; i + 3 < n; i += 4) {
                float v = std::bit_cast<float>(loadBE32(p + i));
                if (!m_first)
                    v = v + m_prevF;
                storeBE32(p + i, std::bit_cast<std::uint32_t>(v));
                m_prevF = v;
                m_first = false;
            }
            break;
        default:
            break;
        }
    }

private:
    unsigned int m_depth;
    bool m_first { true };
    unsigned char m_prev8 {};
    std::uint16_t m_prev16 {};
    float m_prevF {};
};

// Decodes PackBits from `src` (exactly `srcLength` bytes) into `dest` of `capacity` bytes;
// answers the decoded length, or throws the read error when the row would exceed `capacity`.
std::uint64_t decodePackBitsRow(
    const unsigned char* src, std::uint64_t srcLength, unsigned char* dest, std::uint64_t capacity)
{
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    while (in < srcLength) {
        auto n = static_cast<std::int8_t>(src[in++]);
        if (n >= 0) {
            std::uint64_t len = std::uint64_t(n) + 1;
            if (len > srcLength - in || len > capacity - out)
                throwReadError();
            // Short runs move as one fixed-size block inside the row; later runs rewrite the rest.
            if (len <= 16 && srcLength - in >= 16 && capacity - out >= 16)
                std::memcpy(dest + out, src + in, 16);
            else
                std::memcpy(dest + out, src + in, len);
            in += len;
            out += len;
        } else if (n != -128) {
            std::uint64_t len = std::uint64_t(1 - n);
            if (in >= srcLength || len > capacity - out)
                throwReadError();
            unsigned char value = src[in++];
            if (len <= 16 && capacity - out >= 16)
                std::memset(dest + out, value, 16);
            else
                std::memset(dest + out, value, len);
            out += len;
        }
    }
    return out;
}

} // namespace

void PSDUndoPrediction(unsigned char* row, std::uint64_t rowBytes, unsigned int depth)
{
    RowPredictor predictor(depth);
    predictor.apply(row, rowBytes);
}

// ---- Layer channel ----------------------------------------------------------------------------

CPSDChannelData::CPSDChannelData() = default;

CPSDChannelData::~CPSDChannelData()
{
    delete[] mRowByteCounts;
    std::free(mData);
}

bool CPSDChannelData::Load(int)
{
    return false;
}

void CPSDChannelData::Dump(FILE* out)
{
    std::fprintf(out, "[%d] bytes;", mLength);
}

bool CPSDChannelData::Load(int file, unsigned int length, unsigned int rows, unsigned int columns)
{
    mLength = length;
    mRows = rows;
    mColumns = columns;
    if (length < 2)
        return false;
    mCompression = readU16(file);
    std::uint64_t tableBytes = 0;
    std::uint64_t stored = 0;
    switch (mCompression) {
    case 0:
    case 2:
    case 3:
        stored = length - 2u;
        break;
    case 1: {
        tableBytes = std::uint64_t(rows) * 2;
        if (tableBytes > length - 2u)
            return false;
        delete[] mRowByteCounts;
        mRowByteCounts = nullptr;
        unsigned char* table = readNewBuffer(file, tableBytes, 0, UINT64_MAX);
        mRowByteCounts = new (std::nothrow) std::uint16_t[rows ? rows : 1];
        if (!mRowByteCounts) {
            std::free(table);
            throwOutOfMemory();
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            mRowByteCounts[r] = loadBE16(table + 2 * r);
            stored += mRowByteCounts[r];
        }
        std::free(table);
        if (2 + tableBytes + stored != length)
            return false;
        break;
    }
    default:
        stored = 0;
        break;
    }
    // A rectangle the stored bytes cannot fill is refused, so no reader of the channel sizes a
    // buffer from it.
    const unsigned short depth = mOwner ? mOwner->mDepth : 8;
    if (std::uint64_t(rows) * RowBytes(depth ? depth : 8) > kMaxExpansion * stored + kUnfilledAllowance)
        return false;
    if (!LoadChannelData(file, static_cast<unsigned int>(stored)))
        return false;
    if (2 + tableBytes + stored != length)
        return false;
    mDataSize = static_cast<std::uint32_t>(stored);
    mLength = mDataSize;
    return true;
}

bool CPSDChannelData::LoadChannelData(int file, unsigned int size)
{
    std::free(mData);
    mData = nullptr;
    mDataSize = 0;
    if (size == 0)
        return true;
    mData = readNewBuffer(file, size, 0, UINT64_MAX);
    mDataSize = size;
    return true;
}

std::uint64_t CPSDChannelData::RowBytes(unsigned short depth) const
{
    return (std::uint64_t(mColumns) * depth + 7) / 8;
}

bool CPSDChannelData::UnpackImage(unsigned char* dest, unsigned short depth, unsigned int rowBytes, unsigned int rows,
    unsigned int srcX, unsigned int srcY)
{
    return UnpackImageInPosition(dest, depth, rowBytes, rows, srcX, srcY, rowBytes, rows, 0, 0);
}

bool CPSDChannelData::UnpackImageInPosition(unsigned char* dest, unsigned short depth, unsigned int destRowBytes,
    unsigned int destRows, unsigned int srcX, unsigned int srcY, unsigned int copyBytes, unsigned int copyRows,
    unsigned int destX, unsigned int destY)
{
    if (mCompression > 3)
        return true;
    // Cut the window to the destination and to the channel's rows.
    if (!dest || destX >= destRowBytes || destY >= destRows) {
        copyBytes = 0;
        copyRows = 0;
    } else {
        copyBytes = std::min(copyBytes, destRowBytes - destX);
        copyRows = std::min(copyRows, destRows - destY);
    }
    srcY = std::min(srcY, mRows);
    copyRows = std::min(copyRows, mRows - srcY);

    if (mCompression == 2 || mCompression == 3)
        return unzipWindow(dest, depth, destRowBytes, srcX, srcY, copyBytes, copyRows, destX, destY);

    mEmpty = 1;
    if (mRows == 0 || copyRows == 0)
        return true;
    if (mCompression == 0) {
        std::uint64_t srcRowBytes = mDataSize / mRows;
        unsigned int count = srcX >= srcRowBytes
            ? 0
            : static_cast<unsigned int>(std::min<std::uint64_t>(copyBytes, srcRowBytes - srcX));
        for (std::uint32_t r = 0; r < copyRows; ++r) {
            const unsigned char* src = mData + (std::uint64_t(srcY) + r) * srcRowBytes;
            UnpackRowBits(src, static_cast<unsigned short>(std::min<std::uint64_t>(srcRowBytes, 0xFFFF)),
                dest + (std::uint64_t(destY) + r) * destRowBytes + destX, count, srcX);
        }
        return true;
    }
    std::uint64_t offset = 0;
    for (std::uint32_t r = 0; r < srcY; ++r)
        offset += mRowByteCounts[r];
    for (std::uint32_t r = 0; r < copyRows; ++r) {
        std::uint16_t n = mRowByteCounts[srcY + r];
        UnpackRowBits(mData ? mData + offset : nullptr, n, dest + (std::uint64_t(destY) + r) * destRowBytes + destX,
            copyBytes, srcX);
        offset += n;
    }
    return true;
}

bool CPSDChannelData::UnpackRowBits(
    const unsigned char* src, unsigned short srcLength, unsigned char* dest, unsigned int count, unsigned int skip)
{
    if (mCompression == 0) {
        mEmpty = 0;
        if (count)
            std::memcpy(dest, src + skip, count);
        return true;
    }
    if (mCompression != 1) {
        plat::assertionFailureInFunction("bool CPSDChannelData::UnpackRowBits(const unsigned char *, unsigned short, "
                                         "unsigned char *, unsigned int, unsigned int)",
            kLoaderPath, __LINE__, "mCompression == 0 || mCompression == 1");
        return true;
    }
    if (skip == 0)
        return unpackRowFromStart(src, srcLength, dest, count);
    // Only the bytes at decoded positions [skip, skip + count) are written.
    const std::uint64_t windowEnd = std::uint64_t(skip) + count;
    std::uint64_t position = 0;
    std::uint64_t written = 0;
    std::uint32_t in = 0;
    while (in < srcLength && written < count) {
        auto n = static_cast<std::int8_t>(src[in++]);
        if (n == -128)
            continue;
        std::uint64_t len;
        bool literal = n >= 0;
        unsigned char value = 0;
        if (literal) {
            len = std::min<std::uint64_t>(std::uint64_t(n) + 1, srcLength - in);
            mEmpty = 0;
        } else {
            if (in >= srcLength)
                break;
            len = std::uint64_t(1 - n);
            value = src[in++];
            if (value)
                mEmpty = 0;
        }
        std::uint64_t from = std::max<std::uint64_t>(position, skip);
        std::uint64_t to = std::min(position + len, windowEnd);
        if (from < to) {
            if (literal)
                std::memcpy(dest + (from - skip), src + in + (from - position), to - from);
            else
                std::memset(dest + (from - skip), value, to - from);
            written += to - from;
        }
        if (literal)
            in += static_cast<std::uint32_t>(len);
        position += len;
    }
    return true;
}

// The common case of a window that starts at the row's start: every run is written until
// `count` bytes are, with no window arithmetic per run.
bool CPSDChannelData::unpackRowFromStart(
    const unsigned char* src, unsigned int srcLength, unsigned char* dest, unsigned int count)
{
    const unsigned char* in = src;
    const unsigned char* const inEnd = src + srcLength;
    unsigned char* out = dest;
    unsigned char* const outEnd = dest + count;
    bool empty = mEmpty;
    while (in < inEnd && out < outEnd) {
        const int n = static_cast<std::int8_t>(*in++);
        if (n >= 0) {
            std::size_t len = std::size_t(n) + 1;
            const std::size_t room = std::min<std::size_t>(inEnd - in, outEnd - out);
            empty = false;
            if (len <= 16 && room >= 16) {
                // Short runs move as one fixed-size block inside the row and the window; the
                // bytes past the run are rewritten by the runs that follow.
                std::memcpy(out, in, 16);
                in += len;
                out += len;
                continue;
            }
            if (len > room) {
                std::memcpy(out, in, room);
                break;
            }
            std::memcpy(out, in, len);
            in += len;
            out += len;
        } else if (n != -128) {
            if (in == inEnd)
                break;
            const unsigned char value = *in++;
            const std::size_t len = std::min<std::size_t>(std::size_t(1 - n), outEnd - out);
            empty = empty && value == 0;
            if (outEnd - out >= 16 && len <= 16) {
                std::memset(out, value, 16);
            } else {
                std::memset(out, value, len);
            }
            out += len;
        }
    }
    mEmpty = empty;
    return true;
}

bool CPSDChannelData::unzipWindow(unsigned char* dest, unsigned int depth, unsigned int destRowBytes, unsigned int srcX,
    unsigned int srcY, unsigned int copyBytes, unsigned int copyRows, unsigned int destX, unsigned int destY)
{
    ZipByteSource source(mData, mDataSize);
    const std::uint64_t rowBytes = RowBytes(static_cast<unsigned short>(depth));
    if (srcX >= rowBytes)
        copyBytes = 0;
    else
        copyBytes = static_cast<unsigned int>(std::min<std::uint64_t>(copyBytes, rowBytes - srcX));
    const std::uint64_t aboveWindow = std::uint64_t(srcY) * rowBytes;
    if (source.skipBytes(aboveWindow) != aboveWindow)
        return false;
    mEmpty = 0;
    if (mCompression == 2) {
        const std::uint64_t after = rowBytes - copyBytes - std::min<std::uint64_t>(srcX, rowBytes);
        for (std::uint32_t r = 0; r < copyRows; ++r) {
            unsigned char* out = dest + (std::uint64_t(destY) + r) * destRowBytes + destX;
            if (source.skipBytes(srcX) != srcX || source.readBytes(out, copyBytes) != copyBytes
                || source.skipBytes(after) != after)
                return false;
        }
        return true;
    }
    // Prediction runs along the whole row; the row is decoded in pieces of whole samples and only
    // the window's bytes are kept.
    RowPredictor predictor(depth);
    unsigned char piece[4096];
    for (std::uint32_t r = 0; r < copyRows; ++r) {
        unsigned char* out = dest + (std::uint64_t(destY) + r) * destRowBytes + destX;
        predictor.startRow();
        std::uint64_t position = 0;
        while (position < rowBytes) {
            auto n = static_cast<unsigned long>(std::min<std::uint64_t>(sizeof piece, rowBytes - position));
            if (source.readBytes(piece, n) != n)
                return false;
            predictor.apply(piece, n);
            std::uint64_t from = std::max<std::uint64_t>(position, srcX);
            std::uint64_t to = std::min<std::uint64_t>(position + n, std::uint64_t(srcX) + copyBytes);
            if (from < to)
                std::memcpy(out + (from - srcX), piece + (from - position), to - from);
            position += n;
        }
    }
    return true;
}

// ---- Streaming inflate -------------------------------------------------------------------------

ZipByteSource::ZipByteSource(unsigned char* data, unsigned long size)
{
    mWindow = static_cast<unsigned char*>(std::calloc(kWindowSize, 1));
    mStream.next_in = data;
    mStream.avail_in = static_cast<uInt>(std::min<unsigned long>(size, UINT32_MAX));
    mInitialised = mWindow && data && inflateInit(&mStream) == Z_OK;
    mFinished = !mInitialised;
}

ZipByteSource::~ZipByteSource()
{
    if (mInitialised)
        inflateEnd(&mStream);
    std::free(mWindow);
}

bool ZipByteSource::fill()
{
    while (!mFinished) {
        mStream.next_out = mWindow;
        mStream.avail_out = kWindowSize;
        uInt inputBefore = mStream.avail_in;
        int result = inflate(&mStream, Z_SYNC_FLUSH);
        unsigned int produced = kWindowSize - mStream.avail_out;
        mPosition = 0;
        mEnd = produced;
        if (result == Z_STREAM_END)
            mFinished = true;
        else if (result != Z_OK && result != Z_BUF_ERROR)
            mFinished = true;
        else if (produced == 0 && mStream.avail_in == inputBefore)
            mFinished = true; // no progress: the input is used up or truncated
        if (produced)
            return true;
    }
    return false;
}

unsigned long ZipByteSource::readBytes(void* dest, unsigned long count)
{
    auto* out = static_cast<unsigned char*>(dest);
    unsigned long delivered = 0;
    while (delivered < count) {
        if (mPosition == mEnd && !fill())
            break;
        unsigned long take = std::min<unsigned long>(count - delivered, mEnd - mPosition);
        if (out)
            std::memcpy(out + delivered, mWindow + mPosition, take);
        mPosition += static_cast<unsigned int>(take);
        delivered += take;
    }
    return delivered;
}

unsigned long ZipByteSource::skipBytes(unsigned long count)
{
    return readBytes(nullptr, count);
}

bool ZipByteSource::isAllDataDecoded()
{
    return mPosition == mEnd && !fill();
}

// ---- Planar loader -----------------------------------------------------------------------------

CPSDImageLoad::CPSDImageLoad() = default;

CPSDImageLoad::~CPSDImageLoad()
{
    DeAllocateChannelBuffers();
    releaseLoadedImage();
    releaseCache();
    std::free(mBitmap);
}

void CPSDImageLoad::Dump(FILE* out)
{
    std::fprintf(out, "PSDImageLoad: { %dx%d x %d channels, mode = %d }\n", mHeight, mWidth, mChannels, mMode);
}

bool CPSDImageLoad::Initialize(unsigned int width, unsigned int height, unsigned short channels, unsigned short depth,
    unsigned short mode, unsigned char* palette)
{
    mWidth = width;
    mHeight = height;
    mChannels = channels;
    mDepth = depth;
    mMode = mode;
    mPalette = palette;
    mInitialized = 1;
    return true;
}

std::uint64_t CPSDImageLoad::ChannelRowBytes() const
{
    return (std::uint64_t(mWidth) * mDepth + 7) / 8;
}

std::uint64_t CPSDImageLoad::PlanarRowBytes() const
{
    return (ChannelRowBytes() + 3) & ~std::uint64_t(3);
}

void CPSDImageLoad::releaseLoadedImage()
{
    if (!mLoadedImage)
        return;
    for (unsigned int c = 0; c < mChannels; ++c)
        std::free(mLoadedImage[c]);
    std::free(mLoadedImage);
    mLoadedImage = nullptr;
}

void CPSDImageLoad::releaseCache()
{
    std::free(mCache);
    mCache = nullptr;
    mCacheSize = 0;
}

unsigned char** CPSDImageLoad::DetachImageData()
{
    unsigned char** planes = mLoadedImage;
    mLoadedImage = nullptr;
    return planes;
}

bool CPSDImageLoad::LoadImageData(
    int file, unsigned char layerMode, unsigned int, unsigned int, unsigned int, unsigned int)
{
    if (!mInitialized)
        return false;
    if (layerMode && mDepth > 8)
        return false;
    const std::uint64_t rowBytes = ChannelRowBytes();
    const std::uint64_t start = tell(file);
    const std::uint64_t end = fileSize(file);
    const std::uint64_t size = end > start ? end - start : 0;
    releaseCache();
    mCache = static_cast<unsigned char*>(allocate(size));
    mCacheSize = size;
    readExact(file, mCache, size);
    mCachePosition = 0;

    // Refuse a canvas the stored bytes cannot produce before any of it is allocated.
    const std::uint64_t decoded = std::uint64_t(mChannels) * mHeight * PlanarRowBytes();
    if (!layerMode) {
        if (size < 2)
            throwReadError();
        std::uint16_t compression = loadBE16(mCache);
        std::uint64_t packed = std::uint64_t(mChannels) * mHeight * rowBytes;
        if (compression == 0 && packed > size - 2)
            throwReadError();
        if (decoded > kMaxExpansion * size + kUndecodedAllowance)
            throwReadError();
    } else if (decoded > kMaxExpansion * size + kUndecodedAllowance) {
        throwReadError();
    }

    AllocateChannelBuffers(static_cast<unsigned int>(rowBytes));
    if (layerMode)
        FillLayerImageChannelBuffers(static_cast<unsigned int>(rowBytes));
    else
        FillCompositeImageChannelBuffers(static_cast<unsigned int>(rowBytes));
    CreatePlanarBitmap();
    DeAllocateChannelBuffers();
    seekTo(file, start + mCachePosition);
    releaseCache();
    return true;
}

bool CPSDImageLoad::AllocateChannelBuffers(unsigned int rowBytes)
{
    DeAllocateChannelBuffers();
    const std::uint64_t bufferBytes = std::uint64_t(mHeight) * ((std::uint64_t(rowBytes) + 3) & ~std::uint64_t(3));
    mChannelBuffers = static_cast<unsigned char**>(allocateZeroed(std::uint64_t(mChannels) * sizeof(unsigned char*)));
    for (unsigned int c = 0; c < mChannels; ++c)
        mChannelBuffers[c] = static_cast<unsigned char*>(allocateZeroed(bufferBytes));
    return true;
}

void CPSDImageLoad::DeAllocateChannelBuffers()
{
    if (!mChannelBuffers)
        return;
    for (unsigned int c = 0; c < mChannels; ++c)
        std::free(mChannelBuffers[c]);
    std::free(mChannelBuffers);
    mChannelBuffers = nullptr;
}

unsigned short* CPSDImageLoad::GetChannelByteCounts()
{
    const std::uint64_t bytes = std::uint64_t(mHeight) * 2;
    if (bytes > cacheLeft())
        throwReadError();
    auto* counts = new (std::nothrow) unsigned short[mHeight ? mHeight : 1];
    if (!counts)
        throwOutOfMemory();
    const unsigned char* p = mCache + mCachePosition;
    for (std::uint32_t r = 0; r < mHeight; ++r)
        counts[r] = loadBE16(p + 2 * r);
    mCachePosition += bytes;
    return counts;
}

unsigned short CPSDImageLoad::UncompressChannelScanLine(unsigned char* buffer, unsigned short count)
{
    if (count > cacheLeft())
        throwReadError();
    std::uint64_t decoded = decodePackBitsRow(mCache + mCachePosition, count, buffer, ChannelRowBytes());
    mCachePosition += count;
    return static_cast<unsigned short>(decoded);
}

unsigned int CPSDImageLoad::UncompressChannelImageData(
    unsigned short* byteCounts, unsigned char* buffer, unsigned int rowBytes)
{
    std::unique_ptr<unsigned short[]> counts(byteCounts);
    if (!byteCounts) {
        plat::assertionFailureInFunction("unsigned int CPSDImageLoad::UncompressChannelImageData(unsigned short *, "
                                         "unsigned char *, unsigned int)",
            kLoaderPath, __LINE__, "byteCounts");
        return 0;
    }
    if (!buffer) {
        plat::assertionFailureInFunction("unsigned int CPSDImageLoad::UncompressChannelImageData(unsigned short *, "
                                         "unsigned char *, unsigned int)",
            kLoaderPath, __LINE__, "buffer");
        return 0;
    }
    if (rowBytes > ChannelRowBytes())
        throwReadError();
    std::uint64_t total = 0;
    for (std::uint32_t r = 0; r < mHeight; ++r) {
        unsigned short n = UncompressChannelScanLine(buffer + std::uint64_t(r) * rowBytes, counts[r]);
        if (n != rowBytes)
            throwReadError();
        total += n;
    }
    return static_cast<unsigned int>(total);
}

unsigned int CPSDImageLoad::unzipInto(
    unsigned char* buffer, unsigned int compressedSize, unsigned int rowBytes, bool predict)
{
    const char* function = predict ? "unsigned int CPSDImageLoad::UnzipWithPredictionChannelImageData(unsigned char "
                                     "*, unsigned int, unsigned int)"
                                   : "unsigned int CPSDImageLoad::UnzipChannelImageData(unsigned char *, unsigned "
                                     "int, unsigned int)";
    if (rowBytes == 0) {
        plat::assertionFailureInFunction(function, kLoaderPath, __LINE__, "bytesPerScanline");
        return 0;
    }
    if (!buffer) {
        plat::assertionFailureInFunction(function, kLoaderPath, __LINE__, "buffer");
        return 0;
    }
    const std::uint64_t available = std::min<std::uint64_t>(compressedSize, cacheLeft());
    ZipByteSource source(mCache + mCachePosition, static_cast<unsigned long>(available));
    std::uint64_t total = 0;
    for (std::uint32_t r = 0; r < mHeight; ++r) {
        unsigned char* row = buffer + std::uint64_t(r) * rowBytes;
        if (source.readBytes(row, rowBytes) != rowBytes)
            throwReadError();
        if (predict)
            PSDUndoPrediction(row, rowBytes, mDepth);
        total += rowBytes;
    }
    mZipConsumed = source.consumed();
    return static_cast<unsigned int>(total);
}

unsigned int CPSDImageLoad::UnzipChannelImageData(
    unsigned char* buffer, unsigned int compressedSize, unsigned int rowBytes)
{
    return unzipInto(buffer, compressedSize, rowBytes, false);
}

unsigned int CPSDImageLoad::UnzipWithPredictionChannelImageData(
    unsigned char* buffer, unsigned int compressedSize, unsigned int rowBytes)
{
    return unzipInto(buffer, compressedSize, rowBytes, true);
}

void CPSDImageLoad::decodeCompositeChannel(
    unsigned int channel, unsigned int rowBytes, std::uint16_t compression, std::uint64_t compressedSize)
{
    unsigned char* buffer = mChannelBuffers[channel];
    const std::uint64_t bytes = std::uint64_t(mHeight) * rowBytes;
    switch (compression) {
    case 0:
        if (bytes > cacheLeft())
            throwReadError();
        if (bytes)
            std::memcpy(buffer, mCache + mCachePosition, bytes);
        mCachePosition += bytes;
        break;
    case 1:
        if (UncompressChannelImageData(GetChannelByteCounts(), buffer, rowBytes) != bytes)
            throwReadError();
        break;
    case 2:
    case 3: {
        if (mHeight == 0 || rowBytes == 0)
            break;
        auto size = static_cast<unsigned int>(std::min<std::uint64_t>(compressedSize, UINT32_MAX));
        unsigned int got = compression == 2 ? UnzipChannelImageData(buffer, size, rowBytes)
                                            : UnzipWithPredictionChannelImageData(buffer, size, rowBytes);
        if (got != bytes)
            throwReadError();
        mCachePosition += mZipConsumed;
        break;
    }
    default:
        break;
    }
}

bool CPSDImageLoad::FillCompositeImageChannelBuffers(unsigned int rowBytes)
{
    if (cacheLeft() < 2)
        throwReadError();
    const std::uint16_t compression = loadBE16(mCache + mCachePosition);
    mCachePosition += 2;
    if (compression > 3)
        return true;
    if (compression == 1) {
        // All the count tables come first, then the rows of every channel.
        std::vector<std::unique_ptr<unsigned short[]>> tables(mChannels);
        for (unsigned int c = 0; c < mChannels; ++c)
            tables[c].reset(GetChannelByteCounts());
        for (unsigned int c = 0; c < mChannels; ++c) {
            if (UncompressChannelImageData(tables[c].release(), mChannelBuffers[c], rowBytes)
                != std::uint64_t(mHeight) * rowBytes)
                throwReadError();
        }
        return true;
    }
    // Zip composites hold one zlib stream per channel, one after the other.
    for (unsigned int c = 0; c < mChannels; ++c)
        decodeCompositeChannel(c, rowBytes, compression, cacheLeft());
    return true;
}

bool CPSDImageLoad::FillLayerImageChannelBuffers(unsigned int rowBytes)
{
    if (!mLayerChannels)
        return true;
    for (unsigned int c = 0; c < mChannels; ++c) {
        const std::uint64_t start = mCachePosition;
        const std::uint64_t length = mLayerChannels[c].mLength;
        if (length > cacheLeft())
            throwReadError();
        if (length >= 5) {
            std::uint16_t compression = loadBE16(mCache + mCachePosition);
            mCachePosition += 2;
            decodeCompositeChannel(c, rowBytes, compression, length - 2);
        }
        mCachePosition = start + length;
    }
    return true;
}

void CPSDImageLoad::CreatePlanarBitmap()
{
    releaseLoadedImage();
    const std::uint64_t planeBytes = std::uint64_t(mHeight) * PlanarRowBytes();
    auto** planes = static_cast<unsigned char**>(allocateZeroed(std::uint64_t(mChannels) * sizeof(unsigned char*)));
    const bool alphaFirst = mHasTransparency && mMode == 3 && mChannels > 3;
    try {
        for (unsigned int i = 0; i < mChannels; ++i) {
            unsigned int source = alphaFirst ? (i == 0 ? 3 : (i <= 3 ? i - 1 : i)) : i;
            // A channel buffer has exactly a plane's size and layout, so it becomes the plane.
            if (mChannelBuffers && mChannelBuffers[source]) {
                planes[i] = mChannelBuffers[source];
                mChannelBuffers[source] = nullptr;
            } else {
                planes[i] = static_cast<unsigned char*>(allocateZeroed(planeBytes));
            }
        }
    } catch (...) {
        for (unsigned int i = 0; i < mChannels; ++i)
            std::free(planes[i]);
        std::free(planes);
        throw;
    }
    mLoadedImage = planes;
}
