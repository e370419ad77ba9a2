/*
 * Presents a layer, a slice of a layer or the composite of a PSD document as channels of one
 * raster, and makes platform bitmaps from them. A `CPSDChannelImage` answers geometry and channel
 * IDs and may hold one plane per channel; a stream made from it owns the image and deletes it.
 * `CPSDMeshedARGBStream` interleaves colours and any transparency row by row, from held planes or
 * by decoding channel data as rows are asked for, while `CPSDAlphaChannelStream` turns one held
 * plane into a grey bitmap. Large allocations are checked against the image's memory ceiling,
 * which the makers at the end copy from the document.
 */
#include "Framework/ImageUtils/HCPSDChannelImage.h"

#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/Internal/PSDRead.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/ColorSpace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

using psd::allocateZeroed;

namespace {

// Sizes taken from the file can be near the top of the range; their sums saturate.
std::uint64_t plus(std::uint64_t a, std::uint64_t b)
{
    // The test subtracts instead of adding, so it cannot wrap itself.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

// Length of a 32-bit edge pair, taken in 64 bits because the difference can exceed the signed
// range: -2147483648 to 2147483647 gives 4294967295. Equal or inverted edges give 0, which later
// code takes as an empty image.
std::uint32_t span32(std::int64_t low, std::int64_t high)
{
    return high > low ? static_cast<std::uint32_t>(std::min<std::int64_t>(high - low, UINT32_MAX)) : 0;
}

// Whole bytes only, a partial byte is dropped: 100 samples of 16 bits give 200, 10 samples of 1
// bit give 1.
std::uint32_t rowBytesFor(std::uint64_t width, unsigned int bitsPerSample)
{
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(width * bitsPerSample / 8, UINT32_MAX));
}

} // namespace

// MARK: - Channel images

CPSDChannelImage::CPSDChannelImage(unsigned int width, unsigned int height, unsigned int mode, unsigned int channels,
    unsigned int bitsPerSample, bool hasAlpha, unsigned int profileSize, const unsigned char* profile)
    : mWidth(width)
    , mHeight(height)
    , mBitsPerPixel(static_cast<std::uint16_t>(bitsPerSample * channels))
    , mBitsPerSample(static_cast<std::uint16_t>(bitsPerSample))
    , mRowBytes(rowBytesFor(width, bitsPerSample))
    , mChannelCount(static_cast<std::uint16_t>(channels))
    , mColorMode(static_cast<std::uint16_t>(mode))
    , mHasAlpha(hasAlpha)
    , mICCProfileSize(profile ? profileSize : 0)
    , mICCProfileData(profileSize ? profile : nullptr)
    , mMemoryCeiling(CPSDImageLoad::kDefaultMemoryCeiling)
{
}

// Also frees planes adopted from elsewhere, so whatever is put in `mChannelBuffers` has to come
// from the malloc family.
CPSDChannelImage::~CPSDChannelImage()
{
    DeAllocateChannelBuffers();
}

// Held planes are dropped first, so the stream's constructor finds none and takes each channel's
// data for row-by-row decoding. The stream becomes the owner of this image; the caller must not
// delete the image afterwards.
CPSDChannelStream* CPSDChannelImage::CreateChannelStream()
{
    DeAllocateChannelBuffers();
    return psd::guarded([&] { return new CPSDMeshedARGBStream(this); });
}

// Makes a stream over one channel's plane and hands it this image. With an index out of range it
// answers null and the image stays with the caller.
CPSDChannelStream* CPSDChannelImage::CreateAlphaStream(unsigned int channel)
{
    if (channel >= mChannelCount)
        return nullptr;
    return psd::guarded([&] {
        // Planes already held are used as they are. Otherwise just the requested channel is
        // allocated and decoded; the other entries stay null and the filling step passes over
        // them.
        if (!mChannelBuffers) {
            // The buffer and the mask's copy of it.
            const std::uint64_t bytes = std::max<std::uint64_t>(channelBufferSize(channel), 4);
            // Asked for before decoding, so a mask whose later copy would not fit fails early: a
            // 100 x 50 channel of 8 bits needs 5000 bytes twice, 10000 in all.
            RequireMemory(plus(bytes, bytes));
            std::vector<bool> wanted(mChannelCount);
            wanted[channel] = true;
            allocateBuffers(wanted);
            FillChannelBuffers();
        }
        return new CPSDAlphaChannelStream(this, channel);
    });
}

unsigned int CPSDChannelImage::GetComponentChannels()
{
    return mChannelCount;
}
unsigned int CPSDChannelImage::GetChannelImageWidth(unsigned int)
{
    return mWidth;
}
unsigned int CPSDChannelImage::GetChannelImageHeight(unsigned int)
{
    return mHeight;
}
int CPSDChannelImage::GetChannelID(unsigned int channel)
{
    return static_cast<int>(channel);
}
std::uint64_t CPSDChannelImage::GetChannelRowStride(unsigned int)
{
    return mRowBytes;
}
// Widened before multiplying, since a row size and a height of 32 bits each can give a product
// beyond 32 bits.
std::uint64_t CPSDChannelImage::channelBufferSize(unsigned int)
{
    return std::uint64_t(mRowBytes) * mHeight;
}

// Null means there is no stored data to decode, so `fillFromChannelData` skips the channel and a
// stream has to find its plane in `mChannelBuffers`.
CPSDChannelData* CPSDChannelImage::GetChannelData(unsigned int)
{
    return nullptr;
}

// The default window is the whole channel: no offset in source or destination, a full stride wide
// and the full height.
PSDChannelWindow CPSDChannelImage::GetChannelWindow(unsigned int channel)
{
    const auto stride = static_cast<std::uint32_t>(std::min<std::uint64_t>(GetChannelRowStride(channel), UINT32_MAX));
    return { 0, 0, stride, GetChannelImageHeight(channel), 0, 0 };
}

// Answers which channel feeds each slot of a pixel: slot 0 is transparency, slots 1 to 3 the
// colours, -1 a slot without a channel. With alpha, channels of IDs -1, 0, 1, 2, -2 give {0, 1, 2,
// 3}; IDs 0, 1, 2 without alpha give {-1, 0, 1, 2}.
std::array<int, 4> CPSDChannelImage::GetInterleavedChannels()
{
    std::array<int, 4> slots { -1, -1, -1, -1 };
    std::uint64_t stride = 0;
    for (unsigned int c = 0; c < mChannelCount; ++c) {
        const int id = GetChannelID(c);
        // Masks and extra channels fall outside the ID range. A channel of another size is left
        // out too, because the stream walks the slots with the image's width and height.
        if (id < -1 || id > 2 || GetChannelImageWidth(c) != mWidth || GetChannelImageHeight(c) != mHeight)
            continue;
        const int slot = id + 1;
        // The first channel of an ID wins; a later duplicate is ignored.
        if ((slot == 0 && !mHasAlpha) || slots[slot] >= 0)
            continue;
        // The stream keeps a single row size for all its planes, so the first channel accepted
        // fixes the stride for the rest. Zero means none has been accepted yet.
        if (stride && GetChannelRowStride(c) != stride)
            continue;
        stride = GetChannelRowStride(c);
        slots[slot] = static_cast<int>(c);
    }
    return slots;
}

// Throws the out-of-memory error unless `bytes` fits under the ceiling beside the planes already
// held. Nothing is reserved; each caller asks just before it allocates.
void CPSDChannelImage::RequireMemory(std::uint64_t bytes)
{
    std::uint64_t held = 0;
    for (unsigned int c = 0; mChannelBuffers && c < mChannelCount; ++c) {
        // The floor of 4 bytes matches what `allocateBuffers` takes for a channel, so the count
        // agrees with the real allocation.
        if (mChannelBuffers[c])
            held = plus(held, std::max<std::uint64_t>(channelBufferSize(c), 4));
    }
    // The first test keeps the subtraction from wrapping. With a ceiling of 100 and 60 held, 40
    // passes and 41 throws.
    if (held > mMemoryCeiling || bytes > mMemoryCeiling - held)
        psd::throwOutOfMemory();
}

bool CPSDChannelImage::AllocateChannelBuffers()
{
    psd::guarded([&] { allocateBuffers(std::vector<bool>(mChannelCount, true)); });
    return true;
}

// Replaces the held planes with zeroed ones for the channels marked in `wanted`, which needs an
// entry per channel. The old planes go first, so they do not count against the ceiling, and the
// whole sum is checked before anything is allocated.
void CPSDChannelImage::allocateBuffers(const std::vector<bool>& wanted)
{
    DeAllocateChannelBuffers();
    std::uint64_t total = 0;
    for (unsigned int c = 0; c < mChannelCount; ++c) {
        if (wanted[c])
            total = plus(total, std::max<std::uint64_t>(channelBufferSize(c), 4));
    }
    RequireMemory(total);
    // The pointer table starts zeroed: unwanted channels stay null, and a failure halfway leaves
    // entries that can all be passed to `free`.
    mChannelBuffers
        = static_cast<unsigned char**>(allocateZeroed(std::uint64_t(mChannelCount) * sizeof(unsigned char*)));
    try {
        for (unsigned int c = 0; c < mChannelCount; ++c) {
            // A channel of zero size still gets 4 bytes, so a non-null entry keeps meaning that
            // the channel was wanted.
            if (wanted[c])
                mChannelBuffers[c]
                    = static_cast<unsigned char*>(allocateZeroed(std::max<std::uint64_t>(channelBufferSize(c), 4)));
        }
    } catch (...) {
        // Leaves the image holding no planes instead of a partial set, then lets the error go on
        // to the caller.
        DeAllocateChannelBuffers();
        throw;
    }
}

// Decodes each allocated channel that has stored data into its plane. Bytes outside the channel's
// window are not touched and keep the zeros of the allocation.
void CPSDChannelImage::fillFromChannelData()
{
    for (unsigned int c = 0; mChannelBuffers && c < mChannelCount; ++c) {
        CPSDChannelData* data = GetChannelData(c);
        if (!mChannelBuffers[c] || !data)
            continue;
        const PSDChannelWindow w = GetChannelWindow(c);
        const auto stride = static_cast<unsigned int>(std::min<std::uint64_t>(GetChannelRowStride(c), UINT32_MAX));
        // False comes back when a zip stream ends before the window is complete, which is a read
        // error for the whole image. Short raw or run-length rows do not end up here.
        if (!data->UnpackImageInPosition(mChannelBuffers[c], mBitsPerSample, stride, GetChannelImageHeight(c), w.srcX,
                w.srcY, w.copyBytes, w.copyRows, w.destX, w.destY))
            psd::throwReadError();
    }
}

// Resets the table pointer, so a repeated call, such as the destructor's after an explicit one,
// does nothing.
bool CPSDChannelImage::DeAllocateChannelBuffers()
{
    if (!mChannelBuffers)
        return true;
    for (unsigned int c = 0; c < mChannelCount; ++c)
        std::free(mChannelBuffers[c]);
    std::free(mChannelBuffers);
    mChannelBuffers = nullptr;
    return true;
}

void CPSDChannelImage::Dump(FILE*)
{
}

// The size comes from the record's edges. Record and group are kept by reference and must outlive
// the image and any stream made from it. The base counts all channels in the pixel size; the body
// replaces that, so an 8-bit layer of five channels with transparency has 32 bits per pixel, not
// 40.
CPSDLayerImage::CPSDLayerImage(CPSDLayerRecord& record, CPSDLayerChannelGroup& group, unsigned int mode,
    unsigned int bitsPerSample, unsigned int profileSize, const unsigned char* profile)
    : CPSDChannelImage(span32(record.mLeft, record.mRight), span32(record.mTop, record.mBottom), mode,
        record.mChannelCount, bitsPerSample, record.GetTransparencyMask(), profileSize, profile)
    , mRecord(record)
    , mChannelGroup(group)
{
    // The interleaved form: transparency and three colours, whatever else the layer carries.
    mBitsPerPixel = static_cast<std::uint16_t>(bitsPerSample * (mHasAlpha ? 4 : 3));
}

// -100 lies below the IDs handled here, so an index without an entry is left out of interleaving
// and of the component count.
int CPSDLayerImage::GetChannelID(unsigned int channel)
{
    if (channel >= mRecord.mChannelCount || !mRecord.mChannelLengthInfo)
        return -100;
    return mRecord.mChannelLengthInfo[channel].mChannelID;
}

// Counts transparency and colours, leaving out IDs below -1: channels -1, 0, 1, 2, -2 give 4.
unsigned int CPSDLayerImage::GetComponentChannels()
{
    unsigned int count = mChannelCount;
    for (unsigned int c = 0; c < mChannelCount; ++c) {
        if (GetChannelID(c) < -1)
            --count;
    }
    return count;
}

// A mask has its own rectangle, which may be larger or smaller than the layer's; other channels
// share the layer's. The height follows the same rule.
unsigned int CPSDLayerImage::GetChannelImageWidth(unsigned int channel)
{
    const CPSDLayerMaskData& mask = mRecord.mLayerMaskData;
    switch (GetChannelID(channel)) {
    case -2:
        return span32(mask.mLeft, mask.mRight);
    case -3:
        return span32(mask.mRealLeft, mask.mRealRight);
    default:
        return mWidth;
    }
}

unsigned int CPSDLayerImage::GetChannelImageHeight(unsigned int channel)
{
    const CPSDLayerMaskData& mask = mRecord.mLayerMaskData;
    switch (GetChannelID(channel)) {
    case -2:
        return span32(mask.mTop, mask.mBottom);
    case -3:
        return span32(mask.mRealTop, mask.mRealBottom);
    default:
        return mHeight;
    }
}

// Derived from the channel's own width, so a mask's rows are not `mRowBytes` apart unless the
// widths agree. `channelBufferSize` has to use this same stride.
std::uint64_t CPSDLayerImage::GetChannelRowStride(unsigned int channel)
{
    return rowBytesFor(GetChannelImageWidth(channel), mBitsPerSample);
}

std::uint64_t CPSDLayerImage::channelBufferSize(unsigned int channel)
{
    return GetChannelRowStride(channel) * GetChannelImageHeight(channel);
}

// The record and the group each carry a channel count; the smaller one bounds the index. The
// answered channel still belongs to the group.
CPSDChannelData* CPSDLayerImage::GetChannelData(unsigned int channel)
{
    const unsigned int count = std::min<unsigned int>(mChannelCount, mChannelGroup.mChannelCount);
    return channel < count && mChannelGroup.mChannels ? &mChannelGroup.mChannels[channel] : nullptr;
}

// Needs the planes allocated beforehand; without them it decodes nothing and still answers true.
bool CPSDLayerImage::FillChannelBuffers()
{
    fillFromChannelData();
    return true;
}

void CPSDLayerImage::Dump(FILE* out)
{
    std::fprintf(out, "{\tLayerImage:\t{A=%d, BPS=%d, BPP=%d} {size: %d x %d x %d} = \t[%d] bytes }\n", int(mHasAlpha),
        int(mBitsPerSample), int(mBitsPerPixel), int(mRowBytes), int(mHeight), int(mChannelCount),
        int(std::uint64_t(mRowBytes) * mHeight * mChannelCount));
}

// Works out which part of the layer falls inside the slice and where it lands in an image of the
// slice's size. Slice width and height are taken from the edges as passed, before the left and top
// edges are raised to 0 in the caller's rectangle.
CPSDLayerSliceImage::CPSDLayerSliceImage(CPSDLayerRecord& record, CPSDLayerChannelGroup& group, PSDRect& slice,
    unsigned int mode, unsigned int bitsPerSample, unsigned int profileSize, const unsigned char* profile)
    : CPSDLayerImage(record, group, mode, bitsPerSample, profileSize, profile)
{
    mWidth = span32(slice.left, slice.right);
    mHeight = span32(slice.top, slice.bottom);
    mRowBytes = rowBytesFor(mWidth, bitsPerSample);
    slice.left = std::max(slice.left, 0);
    slice.top = std::max(slice.top, 0);
    const std::int64_t left = std::max<std::int64_t>(slice.left, record.mLeft);
    const std::int64_t top = std::max<std::int64_t>(slice.top, record.mTop);
    // Raising the right edge to at least `left` turns a missing overlap into a width of 0 instead
    // of a negative one; the bottom edge is treated alike.
    const std::int64_t right = std::max<std::int64_t>(std::min(record.mRight, slice.right), left);
    const std::int64_t bottom = std::max<std::int64_t>(std::min(record.mBottom, slice.bottom), top);
    // Horizontal positions are kept in bytes because the decoder's window is in bytes across and
    // in rows down.
    auto bytes = [&](std::int64_t pixels) {
        return static_cast<std::uint32_t>(std::min<std::int64_t>(pixels * bitsPerSample / 8, UINT32_MAX));
    };
    auto rows = [](std::int64_t n) { return static_cast<std::uint32_t>(std::min<std::int64_t>(n, UINT32_MAX)); };
    // On each axis at most one of the source and destination offsets is non-zero. For an 8-bit
    // layer spanning 10 to 50, a slice from 30 to 100 gives source 20, destination 0, copy 20; a
    // slice from 0 to 40 gives source 0, destination 10, copy 30. At 16 bits these double.
    mSourceX = bytes(std::max<std::int64_t>(std::int64_t(slice.left) - record.mLeft, 0));
    mSourceY = rows(std::max<std::int64_t>(std::int64_t(slice.top) - record.mTop, 0));
    mDestinationX = bytes(left - slice.left);
    mDestinationY = rows(top - slice.top);
    mCopyRowBytes = bytes(right - left);
    mCopyHeight = rows(bottom - top);
}

// One size serves every channel here, in place of the layer form's size per channel, so plane
// size, stride and height agree with the single window below.
unsigned int CPSDLayerSliceImage::GetChannelImageWidth(unsigned int)
{
    return mWidth;
}
unsigned int CPSDLayerSliceImage::GetChannelImageHeight(unsigned int)
{
    return mHeight;
}
std::uint64_t CPSDLayerSliceImage::GetChannelRowStride(unsigned int)
{
    return mRowBytes;
}
std::uint64_t CPSDLayerSliceImage::channelBufferSize(unsigned int)
{
    return std::uint64_t(mRowBytes) * mHeight;
}

PSDChannelWindow CPSDLayerSliceImage::GetChannelWindow(unsigned int)
{
    return { mSourceX, mSourceY, mCopyRowBytes, mCopyHeight, mDestinationX, mDestinationY };
}

void CPSDLayerSliceImage::Dump(FILE* out)
{
    std::fputs("LayerSliceImage ", out);
    CPSDLayerImage::Dump(out);
}

// The first channel's flag stands for the whole image. It is set while that channel is decoded, so
// ask after decoding. A layer without channels answers false.
bool CPSDLayerSliceImage::IsEmptyImage()
{
    return mChannelGroup.mChannelCount > 0 && mChannelGroup.mChannels && mChannelGroup.mChannels[0].IsEmpty();
}

// Takes ownership of `planes`, which may be null and set later; the base destructor frees them.
// Alpha counts only when there are more than three channels.
CPSDCompositeImage::CPSDCompositeImage(CPSDHeader& header, unsigned char** planes, unsigned char hasAlpha,
    unsigned int profileSize, const unsigned char* profile)
    : CPSDChannelImage(header.mWidth, header.mHeight, header.mMode, header.mChannels, header.mDepth,
        hasAlpha && header.mChannels > 3, profileSize, profile)
{
    mChannelBuffers = planes;
    // The base multiplied by all channels; extra ones are left out here for modes 1, 3 and 4. An
    // 8-bit mode 3 image of five channels has 32 bits per pixel with alpha and 24 without.
    mBitsPerPixel = static_cast<std::uint16_t>(mBitsPerSample * GetComponentChannels());
}

// Unlike the base form it keeps the held planes, since they are the decoded pixels that
// `GetCompositeImage` moved in.
CPSDChannelStream* CPSDCompositeImage::CreateChannelStream()
{
    return new CPSDMeshedARGBStream(this);
}

unsigned int CPSDCompositeImage::GetComponentChannels()
{
    // For these three modes the mode number equals the number of colour components, so it doubles
    // as the limit.
    if (mColorMode == 1 || mColorMode == 3 || mColorMode == 4)
        return std::min<unsigned int>(mChannelCount, mColorMode) + (mHasAlpha ? 1 : 0);
    return mChannelCount;
}

int CPSDCompositeImage::GetChannelID(unsigned int channel)
{
    // The reader moves an RGB composite's transparency plane in front of the colour planes.
    if (!mHasAlpha || mColorMode != 3)
        return static_cast<int>(channel);
    // With the transparency plane in front, channels 0 to 3 answer -1, 0, 1, 2. Channel 4 answers
    // 4, beyond the colour IDs, so it is not interleaved.
    if (channel == 0)
        return -1;
    return channel <= 3 ? static_cast<int>(channel) - 1 : static_cast<int>(channel);
}

// MARK: - Streams

CPSDChannelStream::CPSDChannelStream(CPSDChannelImage* image)
    : mImage(image)
    , mPlaneRowBytes(image->mRowBytes)
{
}

// The image's planes go with it, so pointers into them end with the stream.
CPSDChannelStream::~CPSDChannelStream()
{
    delete mImage;
}

// Ties each output slot to its source once, when the stream is made. Planes allocated or freed in
// the image afterwards are not noticed.
CPSDMeshedARGBStream::CPSDMeshedARGBStream(CPSDChannelImage* image)
    : CPSDChannelStream(image)
    , mHasAlpha(image->mHasAlpha)
{
    const unsigned int samples = mHasAlpha ? 4 : 3;
    // Rounded up to whole bytes: 10 pixels of four 8-bit samples take 40 bytes, 5 pixels of three
    // 1-bit samples take 2.
    mOutputRowBytes = (std::uint64_t(image->mBitsPerSample) * samples * image->mWidth + 7) / 8;
    const std::array<int, 4> channels = image->GetInterleavedChannels();
    for (unsigned int slot = 0; slot < 4; ++slot) {
        if (channels[slot] < 0)
            continue;
        const auto c = static_cast<unsigned int>(channels[slot]);
        // Overwritten for each slot without harm, as `GetInterleavedChannels` lets through one
        // stride only.
        mPlaneRowBytes = image->GetChannelRowStride(c);
        if (image->mChannelBuffers) {
            mPlanes[slot] = image->mChannelBuffers[c];
        } else if (CPSDChannelData* data = image->GetChannelData(c)) {
            mSources[slot].data = data;
            mSources[slot].window = image->GetChannelWindow(c);
        }
    }
}

CPSDMeshedARGBStream::~CPSDMeshedARGBStream() = default;

// Answers the current row of one slot, or null when the slot has no source. A decoded row stays
// valid until the next row of that slot is decoded.
const unsigned char* CPSDMeshedARGBStream::planeRow(unsigned int slot)
{
    if (mPlanes[slot])
        return mPlanes[slot] + std::uint64_t(mCurrentRow) * mPlaneRowBytes;
    if (mSources[slot].data)
        return decodedRow(mSources[slot], mCurrentRow);
    return nullptr;
}

// Answers one image row of a channel, decoding forward as needed. With a window starting at row 5,
// a first request for row 7 wants channel row 2: rows 0, 1 and 2 are decoded, `decoded` becomes 3,
// and row 8 then costs a single step.
const unsigned char* CPSDMeshedARGBStream::decodedRow(RowSource& source, std::uint32_t imageRow)
{
    const PSDChannelWindow& w = source.window;
    // Rows above, below or beside the window share one row of zeros. Testing `destY` first keeps
    // the subtraction from wrapping.
    if (imageRow < w.destY || imageRow - w.destY >= w.copyRows || w.destX >= mPlaneRowBytes) {
        mEmptyRow.resize(mPlaneRowBytes);
        return mEmptyRow.data();
    }
    // Rows are asked for in order; a rewind starts the channel's rows again, a skip decodes the
    // rows passed over.
    const std::uint32_t wanted = imageRow - w.destY;
    // `decoded` is one past the row held, so asking for the same row twice also starts again from
    // the top of the window.
    if (!source.rows || source.decoded > wanted) {
        const auto copyBytes
            = static_cast<unsigned int>(std::min<std::uint64_t>(w.copyBytes, mPlaneRowBytes - w.destX));
        // The width is cut to what remains after `destX`, so the decoder cannot write past the end
        // of the row buffer.
        source.rows
            = std::make_unique<CPSDChannelRows>(*source.data, mImage->mBitsPerSample, w.srcX, w.srcY, copyBytes);
        source.decoded = 0;
        source.row.resize(mPlaneRowBytes);
    }
    for (; source.decoded <= wanted; ++source.decoded) {
        // The bytes a short row does not give stay zero, as in a zero-filled buffer.
        std::memset(source.row.data(), 0, source.row.size());
        // `next` must run before `isReadable`, because it is the call that finds a zip stream
        // ended. Running past the last row is no error; that row stays zero.
        if (!source.rows->next(source.row.data() + w.destX) && !source.rows->isReadable())
            psd::throwReadError();
    }
    return source.row.data();
}

// Answers the space of the embedded profile, or null when there is none or it does not suit the
// document's colours; the caller then chooses a default.
plat::Ref<plat::ColorSpace> CPSDMeshedARGBStream::GetColorSpace()
{
    if (!mImage->mICCProfileSize || !mImage->mICCProfileData)
        return nullptr;
    std::size_t components;
    switch (mImage->mColorMode) {
    case 1:
        components = 1;
        break;
    case 3:
        components = 3;
        break;
    case 4:
        components = 4;
        break;
    default:
        components = mImage->mChannelCount;
        break;
    }
    // The space copies the bytes, which belong to the parse; a profile of another component
    // count than the document's colours is no space for its pixels.
    plat::Ref<plat::ColorSpace> profile = plat::ColorSpace::createWithICCProfile(
        std::span<const std::uint8_t>(mImage->mICCProfileData, mImage->mICCProfileSize), components);
    if (!profile)
        return nullptr;
    const std::string& description = profile->iccProfileDescription();
    // A profile whose description equals that of a built-in space is swapped for that space, the
    // first match winning. An empty description identifies nothing, so such a profile is used as
    // it is.
    if (!description.empty()) {
        using plat::ColorSpace;
        for (auto* named :
            { &ColorSpace::sRGB, &ColorSpace::genericRGB, &ColorSpace::genericGray, &ColorSpace::genericCMYK,
                &ColorSpace::linearRGB, &ColorSpace::wideGamutRGB1998, &ColorSpace::grayGamma22 }) {
            plat::Ref<ColorSpace> space = named();
            if (space->iccProfileDescription() == description)
                return space;
        }
    }
    return profile;
}

namespace {

// One row of `Count` planes' samples of `Bytes` bytes each, interleaved. Sample size and plane
// count are known to the compiler, so each pixel is a few plain loads and stores.
template <unsigned int Bytes, std::size_t... Plane>
void interleaveRow(
    unsigned char* out, const unsigned char* const* rows, std::uint32_t width, std::index_sequence<Plane...>)
{
    const unsigned char* const in[] = { rows[Plane]... };
    // `at` is the byte offset in each plane and `out` moves by a whole pixel. For three planes of
    // 2-byte samples, pixel 1 reads at 2 and writes at 6, 8 and 10. Samples are copied as stored,
    // so 16-bit ones stay big-endian.
    for (std::uint64_t at = 0; at < std::uint64_t(width) * Bytes; at += Bytes) {
        (std::memcpy(out + Plane * Bytes, in[Plane] + at, Bytes), ...);
        out += sizeof...(Plane) * Bytes;
    }
}

} // namespace

// Writes the current row to `out`. When a needed plane has no source, `out` is left as it was,
// which is why `CreateCGImageRef` checks the slots first.
void CPSDMeshedARGBStream::convert(unsigned char* out)
{
    const unsigned int first = mHasAlpha ? 0 : 1;
    const unsigned char* rows[4] {};
    // All row pointers are gathered before interleaving. They stay valid together because each
    // slot decodes into its own buffer and the shared empty row is only read.
    for (unsigned int slot = first; slot < 4; ++slot) {
        rows[slot] = planeRow(slot);
        if (!rows[slot])
            return;
    }
    const std::uint32_t width = mImage->mWidth;
    // Picks the sample size for the loops below; without alpha they start at `rows + 1`, past the
    // unused transparency slot.
    const bool wide = mImage->mBitsPerSample == 16;
    if (mHasAlpha && wide)
        interleaveRow<2>(out, rows, width, std::make_index_sequence<4>());
    else if (mHasAlpha)
        interleaveRow<1>(out, rows, width, std::make_index_sequence<4>());
    else if (wide)
        interleaveRow<2>(out, rows + 1, width, std::make_index_sequence<3>());
    else
        interleaveRow<1>(out, rows + 1, width, std::make_index_sequence<3>());
}

// Writes whole rows until `count` is reached or the image ends, so `count` must be a multiple of
// the row size: with 40-byte rows, 100 would write 120. `psdGetBytes` checks this before calling.
unsigned int CPSDMeshedARGBStream::GetBytes(void* buffer, unsigned int count)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::uint64_t written = 0;
    while (written < count && mCurrentRow < mImage->mHeight) {
        convert(out + written);
        written += mOutputRowBytes;
        ++mCurrentRow;
    }
    return static_cast<unsigned int>(written);
}

// Only moves the row number, stopping at the image's height; a partial row is dropped and the full
// `count` is answered regardless. Rows passed over are decoded when the next row is fetched.
unsigned int CPSDMeshedARGBStream::SkipBytes(unsigned int count)
{
    std::uint64_t rows = mOutputRowBytes ? count / mOutputRowBytes : 0;
    mCurrentRow
        = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(mCurrentRow) + rows, mImage->mHeight));
    return count;
}

// Makes an RGB bitmap of 8 or 16 bits from the whole image, or answers null when mode, depth, size
// or channels do not allow it. It reads through the stream itself, which is left at its end.
plat::Ref<plat::BitmapImage> CPSDMeshedARGBStream::CreateCGImageRef()
{
    CPSDChannelImage& image = *mImage;
    if (image.mColorMode != 3 || (image.mBitsPerSample != 8 && image.mBitsPerSample != 16) || image.mChannelCount < 3
        || image.mWidth == 0 || image.mHeight == 0)
        return nullptr;
    for (unsigned int slot = mHasAlpha ? 0 : 1; slot < 4; ++slot) {
        if (!mPlanes[slot] && !mSources[slot].data)
            return nullptr;
    }
    // The image, the row it is made through and the rows decoded for it, beside the buffers the
    // image holds, before anything is decoded.
    if (mOutputRowBytes > image.mMemoryCeiling / image.mHeight)
        psd::throwOutOfMemory();
    const std::uint64_t bytes = mOutputRowBytes * image.mHeight;
    // The five plane rows are the four slots' row buffers and the shared empty row. For 1000 x
    // 1000 pixels of 8 bits with alpha this asks for 4000000 + 4000 + 5000 bytes.
    image.RequireMemory(plus(bytes, mOutputRowBytes + 5 * mPlaneRowBytes));
    plat::Ref<plat::ColorSpace> space = GetColorSpace();
    // A profile can have three components and still not be RGB, so the model is checked as well.
    if (!space || space->model() != plat::ColorSpaceModel::RGB)
        space = plat::ColorSpace::genericRGB();

    // Rows are made in a small buffer and appended, so the image's bytes are written once
    // instead of being cleared first.
    auto pixels = psd::guarded([&] {
        auto made = std::make_shared<plat::Data>();
        made->reserve(bytes);
        std::vector<unsigned char> row(mOutputRowBytes);
        // Starts from row 0 even if the stream was read before.
        psdRewind(this);
        // The buffer holds exactly one row, so each call gives one row and the call past the last
        // gives 0, ending the loop.
        while (psdGetBytes(this, row.data(), row.size()) == row.size())
            made->insert(made->end(), row.begin(), row.end());
        return made;
    });
    if (pixels->size() != bytes)
        return nullptr;
    plat::BitmapFormat format;
    format.width = image.mWidth;
    format.height = image.mHeight;
    format.bitsPerComponent = image.mBitsPerSample;
    format.bitsPerPixel = std::size_t(image.mBitsPerSample) * (mHasAlpha ? 4 : 3);
    format.bytesPerRow = mOutputRowBytes;
    // Slot 0 is written first in each pixel, so alpha comes before the colours.
    format.alphaInfo = mHasAlpha ? plat::AlphaInfo::First : plat::AlphaInfo::None;
    format.colorSpace = std::move(space);
    return plat::BitmapImage::create(format, std::move(pixels));
}

CPSDAlphaChannelStream::CPSDAlphaChannelStream(CPSDChannelImage* image, unsigned int channel)
    : CPSDChannelStream(image)
    , mChannelIndex(channel)
{
    // Without planes or with an index out of range the buffer stays null, and `CreateCGImageRef`
    // then answers null.
    if (channel < image->mChannelCount && image->mChannelBuffers) {
        mChannelBuffer = image->mChannelBuffers[channel];
        mPlaneRowBytes = image->GetChannelRowStride(channel);
    }
    mOutputRowBytes = mPlaneRowBytes;
}

plat::Ref<plat::BitmapImage> CPSDAlphaChannelStream::CreateCGImageRef()
{
    CPSDChannelImage& image = *mImage;
    // A mask needs an 8-bit RGB document with at least one channel beyond the three colours.
    if (image.mColorMode != 3 || image.mBitsPerSample != 8 || image.mChannelCount < 4 || !mChannelBuffer
        || mChannelIndex >= image.mChannelCount)
        return nullptr;
    const unsigned int width = image.GetChannelImageWidth(mChannelIndex);
    const unsigned int height = image.GetChannelImageHeight(mChannelIndex);
    // The bitmap reads `width` bytes from each row, so a shorter stride cannot serve.
    if (width == 0 || height == 0 || mPlaneRowBytes < width)
        return nullptr;
    // The platform image keeps its own bytes; the buffer goes with the stream.
    const std::uint64_t bytes = mPlaneRowBytes * height;
    // Only the copy is asked for, because `RequireMemory` already counts the held plane.
    image.RequireMemory(bytes);
    auto pixels = psd::guarded([&] { return std::make_shared<plat::Data>(mChannelBuffer, mChannelBuffer + bytes); });
    plat::BitmapFormat format;
    format.width = width;
    format.height = height;
    format.bitsPerComponent = 8;
    format.bitsPerPixel = 8;
    format.bytesPerRow = mPlaneRowBytes;
    format.alphaInfo = plat::AlphaInfo::None;
    format.colorSpace = plat::ColorSpace::genericGray();
    return plat::BitmapImage::create(format, std::move(pixels));
}

// Byte-reading entry point taking the stream as an untyped pointer, which must be a
// `CPSDMeshedARGBStream`. Answers the bytes written: fewer than `count` at the end of the image, 0
// for a count that is not whole rows.
std::size_t psdGetBytes(void* info, void* buffer, std::size_t count)
{
    auto* stream = static_cast<CPSDMeshedARGBStream*>(info);
    if (!stream || stream->mOutputRowBytes == 0 || count % stream->mOutputRowBytes != 0) {
        std::fputs("ERROR (CPSDMeshedARGBStream): count is not a multiple of bytesPerRow.", stderr);
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t written = 0;
    while (written < count && stream->mCurrentRow < stream->mImage->mHeight) {
        // `GetBytes` takes a 32-bit count, so larger requests go in parts of whole rows. With
        // 40-byte rows a part is at most 4294967280 bytes.
        std::size_t part = std::min<std::size_t>(
            count - written, std::size_t(UINT32_MAX / stream->mOutputRowBytes) * stream->mOutputRowBytes);
        written += stream->GetBytes(out + written, static_cast<unsigned int>(part));
    }
    return written;
}

// Skips whole rows forward; negative or uneven counts are refused with 0. Past the end the
// position stops at the height, yet the full `count` is answered.
long psdSkipBytes(void* info, long count)
{
    auto* stream = static_cast<CPSDMeshedARGBStream*>(info);
    if (!stream || count < 0 || stream->mOutputRowBytes == 0 || std::uint64_t(count) % stream->mOutputRowBytes != 0) {
        std::fputs("ERROR (CPSDMeshedARGBStream): count is not a multiple of bytesPerRow.", stderr);
        return 0;
    }
    std::uint64_t rows = std::uint64_t(count) / stream->mOutputRowBytes;
    stream->mCurrentRow = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(std::uint64_t(stream->mCurrentRow) + rows, stream->mImage->mHeight));
    return count;
}

// Sets the row number alone. `decodedRow` later sees that it is ahead of the row wanted and
// restarts the channel's decoding.
void psdRewind(void* info)
{
    if (info)
        static_cast<CPSDChannelStream*>(info)->mCurrentRow = 0;
}

// Ends the stream and, through its destructor, the image it owns.
void psdRelease(void* info)
{
    delete static_cast<CPSDChannelStream*>(info);
}

// MARK: - Makers in the reader

CPSDLayerImage* CPSDLayerAndMaskInfo::CreateImageAtLayer(unsigned int index)
{
    // Null is the answer for a bad index or a missing owner, record or group. Otherwise the caller
    // owns the image until a stream takes it over.
    if (index >= mLayerCount || !mOwner)
        return nullptr;
    CPSDLayerRecord* record = mOwner->GetLayerRecord(index);
    CPSDLayerChannelGroup* group = mOwner->GetLayerChannelGroup(index);
    if (!record || !group)
        return nullptr;
    unsigned int size = 0;
    const unsigned char* profile = nullptr;
    // Only the pointer to the profile's bytes is passed on, so the document must stay alive as
    // long as the image.
    if (mOwner->IsTaggedWithICCProfile()) {
        CPSDICCProfileResourceItem* item = mOwner->GetICCProfile();
        size = item->GetProfileSize();
        profile = item->GetProfile();
    }
    auto* image = new CPSDLayerImage(*record, *group, mOwner->mHeader.mMode, mOwner->mHeader.mDepth, size, profile);
    // Replaces the default ceiling before any stream is made, so all later memory checks use the
    // document's limit.
    image->mMemoryCeiling = mOwner->mMemoryCeiling;
    return image;
}

CPSDLayerSliceImage* CPSDLayerAndMaskInfo::CreateImageAtLayerWithSlice(unsigned int index, CPSDSliceResource& slice)
{
    if (index >= mLayerCount || !mOwner)
        return nullptr;
    CPSDLayerRecord* record = mOwner->GetLayerRecord(index);
    CPSDLayerChannelGroup* group = mOwner->GetLayerChannelGroup(index);
    if (!record || !group)
        return nullptr;
    unsigned int size = 0;
    const unsigned char* profile = nullptr;
    if (mOwner->IsTaggedWithICCProfile()) {
        CPSDICCProfileResourceItem* item = mOwner->GetICCProfile();
        size = item->GetProfileSize();
        profile = item->GetProfile();
    }
    // A local copy in signed coordinates, in the order top, left, bottom, right. The constructor
    // changes the rectangle it is given, and this keeps the slice resource as it was.
    PSDRect rect { static_cast<std::int32_t>(slice.mTop), static_cast<std::int32_t>(slice.mLeft),
        static_cast<std::int32_t>(slice.mBottom), static_cast<std::int32_t>(slice.mRight) };
    auto* image
        = new CPSDLayerSliceImage(*record, *group, rect, mOwner->mHeader.mMode, mOwner->mHeader.mDepth, size, profile);
    image->mMemoryCeiling = mOwner->mMemoryCeiling;
    return image;
}

CPSDCompositeImage* CPSDFile::GetCompositeImage()
{
    // The loaded planes must have the header's geometry, since the image takes its sizes and
    // strides from the header.
    if (!HasCompositeImage() || mWidth != mHeader.mWidth || mHeight != mHeader.mHeight || mChannels != mHeader.mChannels
        || mDepth != mHeader.mDepth)
        return nullptr;
    unsigned int size = 0;
    const unsigned char* profile = nullptr;
    if (IsTaggedWithICCProfile()) {
        CPSDICCProfileResourceItem* item = GetICCProfile();
        size = item->GetProfileSize();
        profile = item->GetProfile();
    }
    // The planes were made for the header's channel count and depth.
    auto* image
        = psd::guarded([&] { return new CPSDCompositeImage(mHeader, nullptr, mHasTransparency, size, profile); });
    // Detached only once the image exists: if making it throws, the planes still belong to the
    // file. From here on the image frees them.
    image->mChannelBuffers = DetachImageData();
    image->mMemoryCeiling = mMemoryCeiling;
    return image;
}
