#include "Framework/ImageUtils/HCPSDChannelImage.h"

#include "Framework/ImageUtils/HCPSDFile.h"
#include "Framework/ImageUtils/Internal/PSDRead.h"
#include "Platform/Graphics/BitmapImage.h"
#include "Platform/Graphics/ColorSpace.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>

using psd::allocateZeroed;

namespace {

// No image of the reader is larger than this, in one buffer or in its interleaved form: a layer
// rectangle from the file can claim any size, and its channels cost nothing to store when zipped.
constexpr std::uint64_t kMaxImageBytes = std::uint64_t(1) << 31;

std::uint32_t span32(std::int64_t low, std::int64_t high)
{
    return high > low ? static_cast<std::uint32_t>(std::min<std::int64_t>(high - low, UINT32_MAX)) : 0;
}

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
{
}

CPSDChannelImage::~CPSDChannelImage()
{
    DeAllocateChannelBuffers();
}

CPSDChannelStream* CPSDChannelImage::CreateChannelStream()
{
    DeAllocateChannelBuffers();
    AllocateChannelBuffers();
    FillChannelBuffers();
    return new CPSDMeshedARGBStream(this);
}

CPSDChannelStream* CPSDChannelImage::CreateAlphaStream(unsigned int channel)
{
    if (channel >= mChannelCount)
        return nullptr;
    if (!mChannelBuffers) {
        AllocateChannelBuffers();
        FillChannelBuffers();
    }
    return new CPSDAlphaChannelStream(this, channel);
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
std::uint64_t CPSDChannelImage::channelBufferSize(unsigned int)
{
    return std::uint64_t(mRowBytes) * mHeight;
}

bool CPSDChannelImage::AllocateChannelBuffers()
{
    DeAllocateChannelBuffers();
    for (unsigned int c = 0; c < mChannelCount; ++c) {
        if (channelBufferSize(c) > kMaxImageBytes)
            psd::throwOutOfMemory();
    }
    mChannelBuffers
        = static_cast<unsigned char**>(allocateZeroed(std::uint64_t(mChannelCount) * sizeof(unsigned char*)));
    try {
        for (unsigned int c = 0; c < mChannelCount; ++c)
            mChannelBuffers[c]
                = static_cast<unsigned char*>(allocateZeroed(std::max<std::uint64_t>(channelBufferSize(c), 4)));
    } catch (...) {
        DeAllocateChannelBuffers();
        throw;
    }
    return true;
}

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

int CPSDLayerImage::GetChannelID(unsigned int channel)
{
    if (channel >= mRecord.mChannelCount || !mRecord.mChannelLengthInfo)
        return -100;
    return mRecord.mChannelLengthInfo[channel].mChannelID;
}

unsigned int CPSDLayerImage::GetComponentChannels()
{
    unsigned int count = mChannelCount;
    for (unsigned int c = 0; c < mChannelCount; ++c) {
        if (GetChannelID(c) < -1)
            --count;
    }
    return count;
}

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

std::uint64_t CPSDLayerImage::GetChannelRowStride(unsigned int channel)
{
    return rowBytesFor(GetChannelImageWidth(channel), mBitsPerSample);
}

std::uint64_t CPSDLayerImage::channelBufferSize(unsigned int channel)
{
    return GetChannelRowStride(channel) * GetChannelImageHeight(channel);
}

bool CPSDLayerImage::FillChannelBuffers()
{
    if (!mChannelBuffers)
        return true;
    const unsigned int count = std::min<unsigned int>(mChannelCount, mChannelGroup.mChannelCount);
    for (unsigned int c = 0; c < count && mChannelGroup.mChannels; ++c) {
        auto stride = static_cast<unsigned int>(GetChannelRowStride(c));
        unsigned int rows = GetChannelImageHeight(c);
        if (!mChannelGroup.mChannels[c].UnpackImageInPosition(
                mChannelBuffers[c], mBitsPerSample, stride, rows, 0, 0, stride, rows, 0, 0))
            psd::throwReadError();
    }
    return true;
}

void CPSDLayerImage::Dump(FILE* out)
{
    std::fprintf(out, "{\tLayerImage:\t{A=%d, BPS=%d, BPP=%d} {size: %d x %d x %d} = \t[%d] bytes }\n", int(mHasAlpha),
        int(mBitsPerSample), int(mBitsPerPixel), int(mRowBytes), int(mHeight), int(mChannelCount),
        int(std::uint64_t(mRowBytes) * mHeight * mChannelCount));
}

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
    const std::int64_t right = std::max<std::int64_t>(std::min(record.mRight, slice.right), left);
    const std::int64_t bottom = std::max<std::int64_t>(std::min(record.mBottom, slice.bottom), top);
    auto bytes = [&](std::int64_t pixels) {
        return static_cast<std::uint32_t>(std::min<std::int64_t>(pixels * bitsPerSample / 8, UINT32_MAX));
    };
    auto rows = [](std::int64_t n) { return static_cast<std::uint32_t>(std::min<std::int64_t>(n, UINT32_MAX)); };
    mSourceX = bytes(std::max<std::int64_t>(std::int64_t(slice.left) - record.mLeft, 0));
    mSourceY = rows(std::max<std::int64_t>(std::int64_t(slice.top) - record.mTop, 0));
    mDestinationX = bytes(left - slice.left);
    mDestinationY = rows(top - slice.top);
    mCopyRowBytes = bytes(right - left);
    mCopyHeight = rows(bottom - top);
}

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

bool CPSDLayerSliceImage::FillChannelBuffers()
{
    if (!mChannelBuffers)
        return true;
    const unsigned int count = std::min<unsigned int>(mChannelCount, mChannelGroup.mChannelCount);
    for (unsigned int c = 0; c < count && mChannelGroup.mChannels; ++c) {
        if (!mChannelGroup.mChannels[c].UnpackImageInPosition(mChannelBuffers[c], mBitsPerSample, mRowBytes, mHeight,
                mSourceX, mSourceY, mCopyRowBytes, mCopyHeight, mDestinationX, mDestinationY))
            psd::throwReadError();
    }
    return true;
}

void CPSDLayerSliceImage::Dump(FILE* out)
{
    std::fputs("LayerSliceImage ", out);
    CPSDLayerImage::Dump(out);
}

bool CPSDLayerSliceImage::IsEmptyImage()
{
    return mChannelGroup.mChannelCount > 0 && mChannelGroup.mChannels && mChannelGroup.mChannels[0].IsEmpty();
}

CPSDCompositeImage::CPSDCompositeImage(CPSDHeader& header, unsigned char** planes, unsigned char hasAlpha,
    unsigned int profileSize, const unsigned char* profile)
    : CPSDChannelImage(header.mWidth, header.mHeight, header.mMode, header.mChannels, header.mDepth,
        hasAlpha && header.mChannels > 3, profileSize, profile)
{
    mChannelBuffers = planes;
    mBitsPerPixel = static_cast<std::uint16_t>(mBitsPerSample * GetComponentChannels());
}

CPSDChannelStream* CPSDCompositeImage::CreateChannelStream()
{
    return new CPSDMeshedARGBStream(this);
}

unsigned int CPSDCompositeImage::GetComponentChannels()
{
    if (mColorMode == 1 || mColorMode == 3 || mColorMode == 4)
        return std::min<unsigned int>(mChannelCount, mColorMode) + (mHasAlpha ? 1 : 0);
    return mChannelCount;
}

int CPSDCompositeImage::GetChannelID(unsigned int channel)
{
    // The reader moves an RGB composite's transparency plane in front of the colour planes.
    if (!mHasAlpha || mColorMode != 3)
        return static_cast<int>(channel);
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

CPSDChannelStream::~CPSDChannelStream()
{
    delete mImage;
}

CPSDMeshedARGBStream::CPSDMeshedARGBStream(CPSDChannelImage* image)
    : CPSDChannelStream(image)
    , mHasAlpha(image->mHasAlpha)
{
    const unsigned int samples = mHasAlpha ? 4 : 3;
    mOutputRowBytes = (std::uint64_t(image->mBitsPerSample) * samples * image->mWidth + 7) / 8;
    if (!image->mChannelBuffers)
        return;
    // Planes by channel ID, each only at the image's own size and row layout, so that a mask
    // channel or a channel of another size is never read as colour.
    bool strideSet = false;
    for (unsigned int c = 0; c < image->mChannelCount; ++c) {
        int id = image->GetChannelID(c);
        if (id < -1 || id > 2 || image->GetChannelImageWidth(c) != image->mWidth
            || image->GetChannelImageHeight(c) != image->mHeight)
            continue;
        int slot = id + 1;
        if ((slot == 0 && !mHasAlpha) || mPlanes[slot])
            continue;
        std::uint64_t stride = image->GetChannelRowStride(c);
        if (strideSet && stride != mPlaneRowBytes)
            continue;
        mPlaneRowBytes = stride;
        strideSet = true;
        mPlanes[slot] = image->mChannelBuffers[c];
    }
}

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

void CPSDMeshedARGBStream::convert(unsigned char* out)
{
    const std::uint64_t offset = std::uint64_t(mCurrentRow) * mPlaneRowBytes;
    const unsigned int s = mImage->mBitsPerSample / 8;
    const unsigned int first = mHasAlpha ? 0 : 1;
    for (std::uint32_t x = 0; x < mImage->mWidth; ++x) {
        const std::uint64_t at = offset + std::uint64_t(x) * s;
        for (unsigned int p = first; p < 4; ++p) {
            const unsigned char* plane = mPlanes[p];
            std::memcpy(out, plane + at, s);
            out += s;
        }
    }
}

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

unsigned int CPSDMeshedARGBStream::SkipBytes(unsigned int count)
{
    std::uint64_t rows = mOutputRowBytes ? count / mOutputRowBytes : 0;
    mCurrentRow
        = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t(mCurrentRow) + rows, mImage->mHeight));
    return count;
}

plat::Ref<plat::BitmapImage> CPSDMeshedARGBStream::CreateCGImageRef()
{
    CPSDChannelImage& image = *mImage;
    if (image.mColorMode != 3 || (image.mBitsPerSample != 8 && image.mBitsPerSample != 16) || image.mChannelCount < 3
        || image.mWidth == 0 || image.mHeight == 0)
        return nullptr;
    if (!mPlanes[1] || !mPlanes[2] || !mPlanes[3] || (mHasAlpha && !mPlanes[0]))
        return nullptr;
    if (mOutputRowBytes * image.mHeight > kMaxImageBytes)
        return nullptr;
    plat::Ref<plat::ColorSpace> space = GetColorSpace();
    if (!space || space->model() != plat::ColorSpaceModel::RGB)
        space = plat::ColorSpace::genericRGB();

    auto pixels = std::make_shared<plat::Data>(mOutputRowBytes * image.mHeight);
    psdRewind(this);
    if (psdGetBytes(this, pixels->data(), pixels->size()) != pixels->size())
        return nullptr;
    plat::BitmapFormat format;
    format.width = image.mWidth;
    format.height = image.mHeight;
    format.bitsPerComponent = image.mBitsPerSample;
    format.bitsPerPixel = std::size_t(image.mBitsPerSample) * (mHasAlpha ? 4 : 3);
    format.bytesPerRow = mOutputRowBytes;
    format.alphaInfo = mHasAlpha ? plat::AlphaInfo::First : plat::AlphaInfo::None;
    format.colorSpace = std::move(space);
    return plat::BitmapImage::create(format, std::move(pixels));
}

CPSDAlphaChannelStream::CPSDAlphaChannelStream(CPSDChannelImage* image, unsigned int channel)
    : CPSDChannelStream(image)
    , mChannelIndex(channel)
{
    if (channel < image->mChannelCount && image->mChannelBuffers) {
        mChannelBuffer = image->mChannelBuffers[channel];
        mPlaneRowBytes = image->GetChannelRowStride(channel);
    }
    mOutputRowBytes = mPlaneRowBytes;
}

plat::Ref<plat::BitmapImage> CPSDAlphaChannelStream::CreateCGImageRef()
{
    CPSDChannelImage& image = *mImage;
    if (image.mColorMode != 3 || image.mBitsPerSample != 8 || image.mChannelCount < 4 || !mChannelBuffer
        || mChannelIndex >= image.mChannelCount)
        return nullptr;
    const unsigned int width = image.GetChannelImageWidth(mChannelIndex);
    const unsigned int height = image.GetChannelImageHeight(mChannelIndex);
    if (width == 0 || height == 0 || mPlaneRowBytes < width)
        return nullptr;
    // The platform image keeps its own bytes; the buffer goes with the stream.
    auto pixels = std::make_shared<plat::Data>(mChannelBuffer, mChannelBuffer + mPlaneRowBytes * height);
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
        std::size_t part = std::min<std::size_t>(
            count - written, std::size_t(UINT32_MAX / stream->mOutputRowBytes) * stream->mOutputRowBytes);
        written += stream->GetBytes(out + written, static_cast<unsigned int>(part));
    }
    return written;
}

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

void psdRewind(void* info)
{
    if (info)
        static_cast<CPSDChannelStream*>(info)->mCurrentRow = 0;
}

void psdRelease(void* info)
{
    delete static_cast<CPSDChannelStream*>(info);
}

// MARK: - Makers in the reader

CPSDLayerImage* CPSDLayerAndMaskInfo::CreateImageAtLayer(unsigned int index)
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
    return new CPSDLayerImage(*record, *group, mOwner->mHeader.mMode, mOwner->mHeader.mDepth, size, profile);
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
    PSDRect rect { static_cast<std::int32_t>(slice.mTop), static_cast<std::int32_t>(slice.mLeft),
        static_cast<std::int32_t>(slice.mBottom), static_cast<std::int32_t>(slice.mRight) };
    return new CPSDLayerSliceImage(*record, *group, rect, mOwner->mHeader.mMode, mOwner->mHeader.mDepth, size, profile);
}

CPSDCompositeImage* CPSDFile::GetCompositeImage()
{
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
    return new CPSDCompositeImage(mHeader, DetachImageData(), mHasTransparency, size, profile);
}
