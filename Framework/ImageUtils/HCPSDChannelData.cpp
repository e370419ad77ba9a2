/*
 * Decodes stored channel data in two ways. A layer channel loads its stored bytes once and then
 * hands out windows of them through a row reader, which walks the rows in order for raw, PackBits,
 * zip and predicted zip data. The planar loader instead caches the rest of the file, decodes each
 * channel into a buffer of its own, and turns those buffers into planes without copying. Both
 * compare the claimed size with what the stored bytes could yield before sizing buffers from it.
 * The loader must be initialized before it loads, and its cache position tells where the next
 * stored item starts.
 */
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

// What a channel's stored bytes can decode to at most: raw data as many bytes, a PackBits repeat
// run 128 bytes from 2, zlib's deflate near 1032 from 1, an unknown compression nothing. A
// rectangle the stored bytes cannot fill is refused before anything is sized from it; what has
// no stored rows may still claim a little.
std::uint64_t maxDecodedBytes(std::uint16_t compression, std::uint64_t stored)
{
    // For 100 stored bytes the limits are 100 raw, 6400 for PackBits and 103200 for either zip
    // form.
    switch (compression) {
    case 0:
        return stored;
    case 1:
        return 64 * stored;
    case 2:
    case 3:
        return 1032 * stored;
    default:
        return 0;
    }
}
// What a layer channel without stored rows may claim, and a composite that is not decoded.
constexpr std::uint64_t kUnfilledAllowance = 64u << 10;
// Added to the limit for every compression. For a compression above 3 the limit itself is 0, so
// such a canvas may take at most 1 MiB of planes.
constexpr std::uint64_t kUndecodedAllowance = 1u << 20;

// Built from shifts, so the result does not depend on the host's byte order: 0x12 0x34 gives
// 0x1234. The caller must have checked that the bytes are there.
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
    // The previous sample is kept between calls to apply so that a row can be split; this call is
    // what stops one row's last sample from leaking into the next row.
    void startRow() { m_first = true; }
    void apply(unsigned char* p, std::uint64_t n)
    {
        switch (m_depth) {
        case 8:
            // Sums wrap at 256: stored 250 then 10 decodes to 250 then 4.
            for (std::uint64_t i = 0; i < n; ++i) {
                if (!m_first)
                    p[i] = static_cast<unsigned char>(p[i] + m_prev8);
                m_prev8 = p[i];
                m_first = false;
            }
            break;
        case 16:
            // Samples are big-endian, so they are added as numbers and written back in the same
            // order; adding byte by byte would lose the carry. An odd last byte is left alone.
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

// One PackBits row of `srcLength` stored bytes decoded into `dest`: the runs in order, each
// written whole while it fits `capacity`, the one that does not only in part. Nothing past a
// run's decoded bytes is written.
struct PackBitsRow {
    std::uint64_t written {};
    /// Every run had its stored bytes and fitted the capacity.
    bool complete { true };
    /// A literal run or a repeat run of a non-zero byte was met.
    bool sawData {};
};

// The result keeps two questions apart: `complete` says whether the runs were intact and fitted,
// `written` how far they reached. A row whose runs end early is still complete, so a caller that
// needs a full row must compare `written` as well.
PackBitsRow unpackBitsRow(
    const unsigned char* src, std::uint64_t srcLength, unsigned char* dest, std::uint64_t capacity)
{
    PackBitsRow row;
    std::uint64_t in = 0;
    while (in < srcLength && row.written < capacity) {
        // The control byte is signed: 2 copies the next 3 bytes, -2 repeats the next byte 3 times,
        // and -128 does nothing.
        const int n = static_cast<std::int8_t>(src[in++]);
        if (n == -128)
            continue;
        const std::uint64_t room = capacity - row.written;
        if (n >= 0) {
            const std::uint64_t length = std::uint64_t(n) + 1;
            // Cut to the stored bytes left and to the room left, so neither buffer is overrun. If
            // the cut shortened the run, the row is marked incomplete and the loop stops.
            const std::uint64_t take = std::min({ length, srcLength - in, room });
            std::memcpy(dest + row.written, src + in, take);
            row.sawData = true;
            row.complete = take == length;
            row.written += take;
            in += take;
        } else {
            if (in == srcLength) {
                row.complete = false;
                break;
            }
            const unsigned char value = src[in++];
            const std::uint64_t length = std::uint64_t(1 - n);
            const std::uint64_t take = std::min(length, room);
            std::memset(dest + row.written, value, take);
            row.sawData = row.sawData || value != 0;
            row.complete = take == length;
            row.written += take;
        }
        if (!row.complete)
            break;
    }
    // Runs left over once the capacity is full do not fit either.
    if (in < srcLength && row.written == capacity) {
        // Bytes that do nothing may still follow a full row; anything else left over makes the row
        // incomplete.
        while (in < srcLength && src[in] == 0x80)
            ++in;
        row.complete = row.complete && in == srcLength;
    }
    return row;
}

} // namespace

// Takes exactly one whole row, as the predictor is new on each call and treats the first sample as
// unpredicted.
void PSDUndoPrediction(unsigned char* row, std::uint64_t rowBytes, unsigned int depth)
{
    RowPredictor predictor(depth);
    predictor.apply(row, rowBytes);
}

// ---- Layer channel ----------------------------------------------------------------------------

CPSDChannelData::CPSDChannelData() = default;

CPSDChannelData::~CPSDChannelData()
{
    // The counts come from new[] and the data from a buffer released with free, so the two must
    // not be swapped.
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

// `length` covers the 2-byte compression code, the PackBits count table if there is one, and the
// data. After success mLength and mDataSize both hold the size of the data alone. The file is read
// in exactly that order from its current position.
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
        // Checked before the table is read, so a large row count cannot make the read run past the
        // channel's own length.
        if (tableBytes > length - 2u)
            return false;
        delete[] mRowByteCounts;
        mRowByteCounts = nullptr;
        unsigned char* table = readNewBuffer(file, tableBytes, 0, UINT64_MAX);
        mRowByteCounts = new (std::nothrow) std::uint16_t[rows ? rows : 1];
        if (!mRowByteCounts) {
            // The table is a plain pointer, so it has to be released by hand before the throw.
            std::free(table);
            throwOutOfMemory();
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            mRowByteCounts[r] = loadBE16(table + 2 * r);
            stored += mRowByteCounts[r];
        }
        std::free(table);
        // Code, table and rows must account for every byte. Two rows of 10 and 12 bytes need a
        // length of 2 + 4 + 22 = 28.
        if (2 + tableBytes + stored != length)
            return false;
        break;
    }
    default:
        // With nothing counted as stored, the length check further down accepts such a channel
        // only if it consists of the compression code alone.
        stored = 0;
        break;
    }
    // A rectangle the stored bytes cannot fill is refused, so no reader of the channel sizes a
    // buffer from it.
    const unsigned short depth = mOwner && mOwner->mHeader.mDepth ? mOwner->mHeader.mDepth : 8;
    // A raw channel of 1000 by 1000 8-bit samples claims 1000000 bytes; with 10 stored bytes the
    // limit is 10 + 65536, so it is refused.
    if (std::uint64_t(rows) * RowBytes(depth) > maxDecodedBytes(mCompression, stored) + kUnfilledAllowance)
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
    // Cleared before the new read, so that the destructor does not free the old block again should
    // the read throw. A size of 0 leaves the pointer null, which goes with a data size of 0.
    mData = nullptr;
    mDataSize = 0;
    if (size == 0)
        return true;
    mData = readNewBuffer(file, size, 0, UINT64_MAX);
    mDataSize = size;
    return true;
}

// Rounds up to whole bytes: 10 columns at depth 1 take 2 bytes.
std::uint64_t CPSDChannelData::RowBytes(unsigned short depth) const
{
    return (std::uint64_t(mColumns) * depth + 7) / 8;
}

bool CPSDChannelData::UnpackImage(unsigned char* dest, unsigned short depth, unsigned int rowBytes, unsigned int rows,
    unsigned int srcX, unsigned int srcY)
{
    return UnpackImageInPosition(dest, depth, rowBytes, rows, srcX, srcY, rowBytes, rows, 0, 0);
}

// The horizontal values srcX, copyBytes and destX count bytes, not pixels, while the vertical ones
// count rows. Rows are pulled from a CPSDChannelRows in order, and bytes of the destination that
// no stored data covers keep their old value. A compression above 3 writes nothing and still
// returns true.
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
    // srcY is limited first so that the subtraction cannot wrap: with 10 rows, srcY 8 and copyRows
    // 5, two rows are copied.
    srcY = std::min(srcY, mRows);
    copyRows = std::min(copyRows, mRows - srcY);
    CPSDChannelRows rows(*this, depth, srcX, srcY, copyBytes);
    for (std::uint32_t r = 0; r < copyRows; ++r) {
        if (!rows.next(dest + (std::uint64_t(destY) + r) * destRowBytes + destX))
            return false;
    }
    // Matters when no row was asked for, since then only the reader's set-up can show that the
    // rows above were undecodable.
    return rows.isReadable();
}

bool CPSDChannelData::UnpackRowBits(
    const unsigned char* src, unsigned short srcLength, unsigned char* dest, unsigned int count, unsigned int skip)
{
    if (mCompression != 0 && mCompression != 1) {
        plat::assertionFailureInFunction("bool CPSDChannelData::UnpackRowBits(const unsigned char *, unsigned short, "
                                         "unsigned char *, unsigned int, unsigned int)",
            kLoaderPath, __LINE__, "mCompression == 0 || mCompression == 1");
        return true;
    }
    (void)unpackRow(src, srcLength, dest, count, skip);
    return true;
}

// Writes the bytes of one stored row that fall in [skip, skip + count) to the start of `dest` and
// returns how many there were. It clears mEmpty on finding data but does not set it; the row
// reader does that before the first row.
std::uint32_t CPSDChannelData::unpackRow(
    const unsigned char* src, std::uint32_t srcLength, unsigned char* dest, std::uint32_t count, std::uint32_t skip)
{
    if (mCompression == 0) {
        mEmpty = 0;
        // A skip beyond the row yields nothing, which also keeps the subtraction from wrapping.
        const std::uint32_t take = skip >= srcLength ? 0 : std::min(count, srcLength - skip);
        if (take)
            std::memcpy(dest, src + skip, take);
        return take;
    }
    if (skip == 0) {
        PackBitsRow row = unpackBitsRow(src, srcLength, dest, count);
        if (row.sawData)
            mEmpty = 0;
        return static_cast<std::uint32_t>(row.written);
    }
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
            // A literal cannot be longer than the stored bytes that remain, so the copy below
            // stays inside the source.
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
        // The input moves past a literal only after the copy, which still needs its start. It
        // moves by the full length even if the window took only part of it.
        if (literal)
            in += static_cast<std::uint32_t>(len);
        position += len;
    }
    return static_cast<std::uint32_t>(written);
}

// ---- Row reader --------------------------------------------------------------------------------

struct CPSDChannelRows::Inflating {
    Inflating(unsigned char* data, unsigned long size, unsigned int depth)
        : source(data, size)
        , predictor(depth)
    {
    }
    ZipByteSource source;
    RowPredictor predictor;
};

// Positions the reader at row srcY. PackBits rows are found by adding up the byte counts above
// them; zip rows have no index, so the rows above have to be decoded and dropped.
CPSDChannelRows::CPSDChannelRows(
    CPSDChannelData& channel, unsigned short depth, unsigned int srcX, unsigned int srcY, unsigned int copyBytes)
    : m_channel(channel)
    , m_depth(depth)
    , m_srcX(srcX)
    , m_copyBytes(copyBytes)
    , m_row(std::min(srcY, channel.mRows))
{
    const std::uint64_t rowBytes = channel.RowBytes(depth);
    switch (channel.mCompression) {
    case 0:
    case 1:
        // Assumed empty until unpackRow meets data in one of the rows actually read.
        channel.mEmpty = 1;
        for (std::uint32_t r = 0; channel.mCompression == 1 && r < m_row; ++r)
            m_offset += channel.mRowByteCounts[r];
        break;
    case 2:
    case 3: {
        // Keeps the window inside the row, because inflateRow subtracts it from the row size: with
        // 100-byte rows, srcX 90 and copyBytes 50 it becomes 10.
        m_copyBytes = m_srcX >= rowBytes
            ? 0
            : static_cast<std::uint32_t>(std::min<std::uint64_t>(copyBytes, rowBytes - m_srcX));
        m_inflating = std::make_unique<Inflating>(channel.mData, channel.mDataSize, depth);
        const std::uint64_t above = std::uint64_t(m_row) * rowBytes;
        // Skipping also works for predicted data, since prediction starts anew on each row and the
        // dropped rows need no undoing.
        m_readable = m_inflating->source.skipBytes(above) == above;
        if (m_readable)
            channel.mEmpty = 0;
        break;
    }
    default:
        break;
    }
}

CPSDChannelRows::~CPSDChannelRows() = default;

// Gives the next row's window, returning the number of bytes written, or nothing once the rows are
// used up or the stream has failed. Calls must follow row order, as each moves the stored position
// on by one row.
std::optional<std::uint32_t> CPSDChannelRows::next(unsigned char* out)
{
    CPSDChannelData& c = m_channel;
    if (!m_readable || m_row >= c.mRows)
        return std::nullopt;
    const std::uint32_t row = m_row++;
    switch (c.mCompression) {
    case 0: {
        // A raw channel's rows share its stored bytes evenly.
        const std::uint64_t srcRowBytes = c.mDataSize / c.mRows;
        const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(srcRowBytes, UINT32_MAX));
        return c.unpackRow(c.mData + row * srcRowBytes, length, out, m_copyBytes, m_srcX);
    }
    case 1: {
        const std::uint16_t length = c.mRowByteCounts[row];
        const std::uint32_t covered
            = c.unpackRow(c.mData ? c.mData + m_offset : nullptr, length, out, m_copyBytes, m_srcX);
        // Moves on by the stored length however much was decoded, so a short or damaged row does
        // not shift the ones after it.
        m_offset += length;
        return covered;
    }
    case 2:
    case 3:
        return inflateRow(out);
    default:
        return 0u;
    }
}

std::optional<std::uint32_t> CPSDChannelRows::inflateRow(unsigned char* out)
{
    const std::uint64_t rowBytes = m_channel.RowBytes(m_depth);
    ZipByteSource& source = m_inflating->source;
    if (m_channel.mCompression == 2) {
        const std::uint64_t before = std::min<std::uint64_t>(m_srcX, rowBytes);
        // The whole row is consumed, not just the window, so that the next call starts at a row
        // boundary. For a 100-byte row with srcX 20 and 30 bytes to copy, 20 are skipped before
        // and 50 after.
        const std::uint64_t after = rowBytes - m_copyBytes - before;
        if (source.skipBytes(before) != before || source.readBytes(out, m_copyBytes) != m_copyBytes
            || source.skipBytes(after) != after) {
            // Stays false for the reader's lifetime, as the stream position no longer matches a
            // row start.
            m_readable = false;
            return std::nullopt;
        }
        return m_copyBytes;
    }
    // Prediction runs along the whole row; the row is decoded in pieces of whole samples and
    // only the window's bytes are kept.
    RowPredictor& predictor = m_inflating->predictor;
    predictor.startRow();
    // 4096 is a multiple of 1, 2 and 4, so no 8, 16 or 32-bit sample is split between two pieces.
    unsigned char piece[4096];
    for (std::uint64_t position = 0; position < rowBytes;) {
        auto n = static_cast<unsigned long>(std::min<std::uint64_t>(sizeof piece, rowBytes - position));
        if (source.readBytes(piece, n) != n) {
            m_readable = false;
            return std::nullopt;
        }
        predictor.apply(piece, n);
        // The overlap of this piece with the window. With srcX 4000 and 200 bytes to copy, the
        // first piece gives out[0] to out[95] and the second the remaining 104 bytes.
        std::uint64_t from = std::max<std::uint64_t>(position, m_srcX);
        std::uint64_t to = std::min<std::uint64_t>(position + n, std::uint64_t(m_srcX) + m_copyBytes);
        if (from < to)
            std::memcpy(out + (from - m_srcX), piece + (from - position), to - from);
        position += n;
    }
    return m_copyBytes;
}

// ---- Streaming inflate -------------------------------------------------------------------------

ZipByteSource::ZipByteSource(unsigned char* data, unsigned long size)
{
    mWindow = static_cast<unsigned char*>(std::calloc(kWindowSize, 1));
    // The input is not copied, so the caller's buffer must outlive this object.
    mStream.next_in = data;
    mStream.avail_in = static_cast<uInt>(std::min<unsigned long>(size, UINT32_MAX));
    mInitialised = mWindow && data && inflateInit(&mStream) == Z_OK;
    // A null input or a failed set-up counts as a finished stream: reads then deliver 0 bytes and
    // callers see an ordinary short read.
    mFinished = !mInitialised;
}

ZipByteSource::~ZipByteSource()
{
    if (mInitialised)
        inflateEnd(&mStream);
    std::free(mWindow);
}

// Refills the window from its start, so it may be called only when every byte in it has been
// handed out. Returns false when no more bytes will come.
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

// Returns fewer bytes than asked only when the stream has ended or failed, so callers compare the
// result with the count. A null `dest` decodes and drops the bytes, which is how skipBytes works.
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

// May decode another window to find out, but loses nothing: that happens only when the current one
// is used up, and the new bytes stay there for the next read.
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

// Has to precede LoadImageData, which refuses to run otherwise. The release functions loop up to
// mChannels, so the channel count may change only while no planes or channel buffers are held.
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
    return ChannelRowBytes(mWidth, mDepth);
}

std::uint64_t CPSDImageLoad::PlanarRowBytes() const
{
    return PlanarRowBytes(mWidth, mDepth);
}

std::uint64_t CPSDImageLoad::ChannelRowBytes(std::uint32_t width, std::uint16_t depth)
{
    return (std::uint64_t(width) * depth + 7) / 8;
}

std::uint64_t CPSDImageLoad::PlanarRowBytes(std::uint32_t width, std::uint16_t depth)
{
    // The packed row rounded up to 4 bytes: width 5 at depth 8 has 5 packed bytes and 8 here.
    return (ChannelRowBytes(width, depth) + 3) & ~std::uint64_t(3);
}

std::uint64_t CPSDImageLoad::PlanesBytes(
    std::uint32_t width, std::uint32_t height, std::uint16_t channels, std::uint16_t depth)
{
    return std::uint64_t(channels) * height * PlanarRowBytes(width, depth);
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

// Ownership passes to the caller, who must free each of the mChannels planes and then the array,
// as releaseLoadedImage does. The destructor no longer sees them, and CreateBitmap has no planes
// to read.
unsigned char** CPSDImageLoad::DetachImageData()
{
    unsigned char** planes = mLoadedImage;
    mLoadedImage = nullptr;
    return planes;
}

// Reads from the current file position to the end of the file into the cache, decodes from there,
// and leaves the file just behind the bytes used. If a step throws, the cache and any channel
// buffers stay held until the next load or the destructor releases them.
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

    // Refuse a canvas the stored bytes cannot produce, or one over the document's memory
    // ceiling, before any of it is allocated.
    if (size < 2)
        throwReadError();
    // Layer channels each carry their own compression code, so there is none to read at this
    // point; 2 stands in because its limit is the most generous.
    const std::uint16_t compression = layerMode ? 2 : loadBE16(mCache);
    // Raw data has an exact size, so it is tested without the allowance that the general limit
    // below adds.
    if (!layerMode && compression == 0 && std::uint64_t(mChannels) * mHeight * rowBytes > size - 2)
        throwReadError();
    const std::uint64_t decoded = PlanesBytes(mWidth, mHeight, mChannels, mDepth);
    if (decoded > maxDecodedBytes(compression, size) + kUndecodedAllowance)
        throwReadError();
    if (decoded > mMemoryCeiling)
        throwOutOfMemory();

    // Decoding writes every packed row of a known compression whole, or fails; only what follows
    // the rows needs clearing then.
    allocateChannelBuffers(static_cast<unsigned int>(rowBytes), layerMode || compression > 3);
    if (layerMode)
        FillLayerImageChannelBuffers(static_cast<unsigned int>(rowBytes));
    else
        FillCompositeImageChannelBuffers(static_cast<unsigned int>(rowBytes));
    // The planes take over the channel buffers, so the release that follows frees only the pointer
    // array and buffers that were not taken.
    CreatePlanarBitmap();
    DeAllocateChannelBuffers();
    // The cache was read to the end of the file, so the file position must be set back to the
    // first byte that decoding did not use.
    seekTo(file, start + mCachePosition);
    releaseCache();
    return true;
}

bool CPSDImageLoad::AllocateChannelBuffers(unsigned int rowBytes)
{
    allocateChannelBuffers(rowBytes, true);
    return true;
}

void CPSDImageLoad::allocateChannelBuffers(unsigned int rowBytes, bool cleared)
{
    DeAllocateChannelBuffers();
    const std::uint64_t packed = std::uint64_t(mHeight) * rowBytes;
    // Rows are packed at the front and the rounding surplus collects at the end: 10 rows of 5
    // bytes use 50 of 80 bytes, and the last 30 are cleared.
    const std::uint64_t bufferBytes = std::uint64_t(mHeight) * ((std::uint64_t(rowBytes) + 3) & ~std::uint64_t(3));
    // The zeroed array lets DeAllocateChannelBuffers run after a failure partway, because freeing
    // a null entry does nothing.
    mChannelBuffers = static_cast<unsigned char**>(allocateZeroed(std::uint64_t(mChannels) * sizeof(unsigned char*)));
    for (unsigned int c = 0; c < mChannels; ++c) {
        if (cleared) {
            mChannelBuffers[c] = static_cast<unsigned char*>(allocateZeroed(bufferBytes));
        } else {
            mChannelBuffers[c] = static_cast<unsigned char*>(allocate(bufferBytes));
            std::memset(mChannelBuffers[c] + packed, 0, static_cast<std::size_t>(bufferBytes - packed));
        }
    }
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

// Reads one big-endian count per row from the cache and moves past the table. The caller owns the
// returned array and must release it with delete[].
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

// `buffer` must have room for ChannelRowBytes() bytes. Damaged or oversized runs throw, but a row
// that ends early only shows in the returned count, which UncompressChannelImageData checks.
unsigned short CPSDImageLoad::UncompressChannelScanLine(unsigned char* buffer, unsigned short count)
{
    if (count > cacheLeft())
        throwReadError();
    PackBitsRow row = unpackBitsRow(mCache + mCachePosition, count, buffer, ChannelRowBytes());
    if (!row.complete)
        throwReadError();
    mCachePosition += count;
    return static_cast<unsigned short>(row.written);
}

unsigned int CPSDImageLoad::UncompressChannelImageData(
    unsigned short* byteCounts, unsigned char* buffer, unsigned int rowBytes)
{
    // Takes ownership of the counts at once, so they are released on every return and throw below.
    // Callers must not use the array afterwards.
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
    // A scan line decodes at most ChannelRowBytes() bytes, so a wider row could never be filled.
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

// Inflates mHeight rows from one zlib stream at the cache position. The position itself is not
// moved; the consumed size is left in mZipConsumed for decodeCompositeChannel to add.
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
        // Undone in place, one row at a time, because each row's first sample is stored
        // unpredicted.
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

// Decodes one self-contained channel at the cache position and moves past it. Its PackBits case
// expects the count table directly before that channel's rows, so composites, where all tables
// come first, do not use it.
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
        // An empty image has no rows to decode, and the unzip functions treat a row size of 0 as
        // an assertion failure.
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
    // The buffers stay as allocated, which LoadImageData made all zero for these compressions.
    if (compression > 3)
        return true;
    if (compression == 1) {
        // All the count tables come first, then the rows of every channel.
        std::vector<std::unique_ptr<unsigned short[]>> tables(mChannels);
        for (unsigned int c = 0; c < mChannels; ++c)
            tables[c].reset(GetChannelByteCounts());
        for (unsigned int c = 0; c < mChannels; ++c) {
            // release() hands the table over, because the callee deletes it; keeping it in the
            // unique_ptr would free it twice.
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
        // Here the length still includes the 2-byte code. A shorter channel is not decoded and its
        // buffer stays zero.
        if (length >= 5) {
            std::uint16_t compression = loadBE16(mCache + mCachePosition);
            mCachePosition += 2;
            decodeCompositeChannel(c, rowBytes, compression, length - 2);
        }
        // Goes by the declared length, not by what decoding consumed, so the next channel starts
        // in the right place: start 100 and length 50 lead to 150.
        mCachePosition = start + length;
    }
    return true;
}

void CPSDImageLoad::CreatePlanarBitmap()
{
    releaseLoadedImage();
    const std::uint64_t planeBytes = std::uint64_t(mHeight) * PlanarRowBytes();
    auto** planes = static_cast<unsigned char**>(allocateZeroed(std::uint64_t(mChannels) * sizeof(unsigned char*)));
    // Plane 0 takes channel 3 and planes 1 to 3 take channels 0 to 2; further channels keep their
    // index. CreateBitmap reverses this order.
    const bool alphaFirst = mHasTransparency && mMode == 3 && mChannels > 3;
    try {
        for (unsigned int i = 0; i < mChannels; ++i) {
            unsigned int source = alphaFirst ? (i == 0 ? 3 : (i <= 3 ? i - 1 : i)) : i;
            // A channel buffer has exactly a plane's size and layout, so it becomes the plane.
            if (mChannelBuffers && mChannelBuffers[source]) {
                planes[i] = mChannelBuffers[source];
                // Cleared so that DeAllocateChannelBuffers does not free memory that is now a
                // plane.
                mChannelBuffers[source] = nullptr;
            } else {
                planes[i] = static_cast<unsigned char*>(allocateZeroed(planeBytes));
            }
        }
    } catch (...) {
        // The array started zeroed, so planes not yet reached are null and can be freed like the
        // rest. Buffers already taken over are released here too, as nothing else points to them.
        for (unsigned int i = 0; i < mChannels; ++i)
            std::free(planes[i]);
        std::free(planes);
        throw;
    }
    // Set last, so the member holds either a full set of planes or null.
    mLoadedImage = planes;
}
